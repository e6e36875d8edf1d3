#include "platform/linux/pipewire/pipewire_frames.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/pipewire/pipewire_connection.h"
#include "platform/linux/pipewire/pipewire_stream.h"

namespace zandrel::linux::pipewire {

namespace {

std::runtime_error streamError(uint32_t node, const std::string& what) {
  return std::runtime_error("The screen cast stream " + std::to_string(node) + " " + what);
}

}  // namespace

// The connection, the streams by node and the timer of the idle rule; all of it is used with the
// loop locked.
struct Frames::State {
  State(int idle, Connection::Opener opener) : connection(std::move(opener)), idleMs(idle) {
    Locked locked(connection);
    connection.onNodeRemoved([this](uint32_t node) {
      auto found = streams.find(node);
      if (found != streams.end()) found->second->end();
    });
    pw_loop* loop = connection.loop();
    timer = pw_loop_add_timer(loop, onTimer, this);
    // Checked a few times per idle time, at most once a second and at least every 50 ms.
    int64_t period = std::clamp(idleMs / 4, 50, 1000) * int64_t{1000000};
    timespec every{static_cast<time_t>(period / 1000000000), static_cast<long>(period % 1000000000)};
    if (timer) pw_loop_update_timer(loop, timer, &every, &every, false);
  }

  ~State() {
    Locked locked(connection);
    if (timer) pw_loop_destroy_source(connection.loop(), timer);
    retired.clear();
    streams.clear();
  }

  static void onTimer(void* data, uint64_t) {
    auto* self = static_cast<State*>(data);
    auto now = Clock::now();
    self->retired.clear();
    auto idle = std::chrono::milliseconds(self->idleMs);
    std::erase_if(self->streams, [&](const auto& entry) {
      const Stream& s = *entry.second;
      return s.waiters == 0 && now - s.lastUsed >= idle;
    });
    // Nothing to keep warm: the daemon need not know this program until the next frame.
    if (self->streams.empty() && self->calls == 0 && self->connection.core() && now - self->lastCall >= idle) {
      self->connection.disconnect();
    }
  }

  // Streams die with the connection to a daemon that went away.
  void dropAllIfBroken() {
    if (!connection.broken()) return;
    // Closed here, not when their last holder lets go: a caller still waiting on one must not
    // destroy it after the connection it was made on.
    for (auto& [node, stream] : streams) stream->close();
    for (auto& stream : retired) stream->close();
    retired.clear();
    streams.clear();
    connection.disconnect();
  }

  std::shared_ptr<Stream> streamFor(uint32_t node, Clock::time_point deadline) {
    auto found = streams.find(node);
    if (found != streams.end()) return found->second;
    const std::string* serial = connection.node(node);
    // A node the compositor made a moment ago may not have reached this connection's list yet.
    if (!serial && connection.sync(deadline)) serial = connection.node(node);
    if (!serial) throw streamError(node, "does not exist: PipeWire has no node of that number.");
    auto stream = std::make_shared<Stream>(connection, node, *serial);
    streams[node] = stream;
    return stream;
  }

  // A stream that ended or failed on its own: the library may still be tearing down its side of it
  // (the session manager destroyed its node), so it is destroyed on a later round of the loop.
  void retire(uint32_t node, const std::shared_ptr<Stream>& stream) {
    auto found = streams.find(node);
    if (found != streams.end() && found->second == stream) streams.erase(found);
    retired.push_back(stream);
  }

  Connection connection;
  int idleMs;
  spa_source* timer = nullptr;
  std::map<uint32_t, std::shared_ptr<Stream>> streams;
  std::vector<std::shared_ptr<Stream>> retired;  // destroyed by the next tick of the timer
  int calls = 0;
  Clock::time_point lastCall = Clock::now();
};

Frames::Frames(int idleMs, std::function<int()> opener) : idleMs_(std::max(idleMs, 0)), opener_(std::move(opener)) {}

Frames::~Frames() = default;

Frames::State& Frames::state() {
  std::lock_guard lock(starting_);
  if (!state_) state_ = std::make_unique<State>(idleMs_, opener_);
  return *state_;
}

PixelBuffer Frames::frame(uint32_t nodeId, int limitMs) {
  State& s = state();
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
  Locked locked(s.connection);
  ++s.calls;
  struct Leaving {
    State& s;
    ~Leaving() {
      --s.calls;
      s.lastCall = Clock::now();
    }
  } leaving{s};

  s.dropAllIfBroken();
  s.connection.ensure(deadline);
  std::shared_ptr<Stream> stream = s.streamFor(nodeId, deadline);
  ++stream->waiters;
  s.connection.waitUntil(deadline, [&] {
    return stream->hasPicture() || stream->failed() || stream->ended() || stream->closed() || s.connection.broken();
  });
  --stream->waiters;
  stream->lastUsed = Clock::now();

  if (s.connection.broken()) {
    s.dropAllIfBroken();
    throw std::runtime_error("The PipeWire daemon went away, and the screen cast stream " + std::to_string(nodeId) +
                             " with it.");
  }
  if (stream->failed()) {
    std::string why = stream->error();
    s.retire(nodeId, stream);
    throw streamError(nodeId, "failed: " + why + ".");
  }
  if (stream->ended()) {
    s.retire(nodeId, stream);
    throw streamError(nodeId, "has ended.");
  }
  if (stream->hasPicture()) return stream->picture();
  if (stream->closed()) throw streamError(nodeId, "was closed while its picture was awaited.");
  throw std::runtime_error("No picture came from the screen cast stream " + std::to_string(nodeId) + " within " +
                           std::to_string(std::max(limitMs, 0)) + " ms.");
}

void Frames::forget(uint32_t nodeId) {
  {
    std::lock_guard lock(starting_);
    if (!state_) return;
  }
  State& s = *state_;
  Locked locked(s.connection);
  auto found = s.streams.find(nodeId);
  if (found == s.streams.end()) return;
  std::shared_ptr<Stream> stream = found->second;
  s.streams.erase(found);
  stream->close();
}

void Frames::reconnect() {
  {
    std::lock_guard lock(starting_);
    if (!state_) return;
  }
  State& s = *state_;
  Locked locked(s.connection);
  // Closed here, not when their last holder lets go (as for a broken connection).
  for (auto& [node, stream] : s.streams) stream->close();
  for (auto& stream : s.retired) stream->close();
  s.retired.clear();
  s.streams.clear();
  if (s.connection.core()) s.connection.disconnect();
}

bool Frames::warm(uint32_t nodeId) {
  {
    std::lock_guard lock(starting_);
    if (!state_) return false;
  }
  State& s = *state_;
  Locked locked(s.connection);
  auto found = s.streams.find(nodeId);
  return found != s.streams.end() && s.connection.connected() && found->second->linked() && !found->second->ended();
}

}  // namespace zandrel::linux::pipewire
