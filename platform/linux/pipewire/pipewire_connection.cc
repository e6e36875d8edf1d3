#include "platform/linux/pipewire/pipewire_connection.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/linux/pipewire/pipewire_library.h"

namespace zandrel::linux::pipewire {

Connection::Connection(Opener opener) : opener_(std::move(opener)) {
  const PipeWireClient& pw = pipewireClient();
  thread_ = pw.threadLoopNew("zandrel-pipewire", nullptr);
  if (!thread_) throw std::runtime_error(std::string("PipeWire's thread could not be made: ") + std::strerror(errno) + ".");
  if (pw.threadLoopStart(thread_) < 0) {
    pw.threadLoopDestroy(thread_);
    throw std::runtime_error("PipeWire's thread could not be started.");
  }
}

Connection::~Connection() {
  const PipeWireClient& pw = pipewireClient();
  lock();
  disconnect();
  unlock();
  pw.threadLoopStop(thread_);
  if (context_) pw.contextDestroy(context_);
  pw.threadLoopDestroy(thread_);
}

pw_loop* Connection::loop() const { return pipewireClient().threadLoopGetLoop(thread_); }

void Connection::lock() { pipewireClient().threadLoopLock(thread_); }
void Connection::unlock() { pipewireClient().threadLoopUnlock(thread_); }
void Connection::wake() { pipewireClient().threadLoopSignal(thread_, false); }

bool Connection::waitUntil(Clock::time_point deadline, const std::function<bool()>& done) {
  const PipeWireClient& pw = pipewireClient();
  while (!done()) {
    int64_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0) return done();
    timespec until{};
    pw.threadLoopGetTime(thread_, &until, left);
    pw.threadLoopTimedWaitFull(thread_, &until);
  }
  return true;
}

void Connection::onCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<Connection*>(data);
  if (id == PW_ID_CORE && seq == self->syncSeq_) {
    self->answered_ = true;
    self->wake();
  }
}

void Connection::onCoreError(void* data, uint32_t id, int, int res, const char*) {
  // Errors about other objects are the streams' own (they arrive as a stream's error state). The
  // core reports more than a lost connection (a call on a node the session manager destroyed a
  // moment before is "unknown resource", -ENOENT): only a closed socket ends the connection.
  auto* self = static_cast<Connection*>(data);
  if (id != PW_ID_CORE || res != -EPIPE) return;
  self->broken_ = true;
  self->wake();
}

void Connection::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
  auto* self = static_cast<Connection*>(data);
  if (!type || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
  const char* serial = props ? spa_dict_lookup(props, PW_KEY_OBJECT_SERIAL) : nullptr;
  self->nodes_[id] = serial ? serial : std::to_string(id);
  self->wake();
}

void Connection::onGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<Connection*>(data);
  if (self->nodes_.erase(id) && self->nodeRemoved_) self->nodeRemoved_(id);
  self->wake();
}

void Connection::ensure(Clock::time_point deadline) {
  const PipeWireClient& pw = pipewireClient();
  if (connected() && ready_) return;
  // Another caller is connecting (its wait released the lock): its connection serves this one too.
  if (connecting_) {
    waitUntil(deadline, [&] { return !connecting_; });
    if (connected() && ready_) return;
    if (connecting_) throw std::runtime_error("The PipeWire daemon of this session did not answer in time: it may be frozen.");
  }
  connecting_ = true;
  struct Done {
    Connection& c;
    ~Done() {
      c.connecting_ = false;
      c.wake();
    }
  } done{*this};
  if (core_) disconnect();
  if (!context_) {
    context_ = pw.contextNew(loop(), nullptr, 0);
    if (!context_) throw std::runtime_error(std::string("PipeWire could not be set up: ") + std::strerror(errno) + ".");
  }
  if (opener_) {
    int fd = opener_();
    // The library owns the socket from here on, and closes it with the connection.
    core_ = pw.contextConnectFd(context_, fd, nullptr, 0);
    if (!core_) throw std::runtime_error("PipeWire refused the connection it was handed for the screen cast.");
  } else {
    core_ = pw.contextConnect(context_, nullptr, 0);
    if (!core_) {
      throw std::runtime_error("No PipeWire daemon answers in this session: screen cast streams need one.");
    }
  }
  static const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = onCoreDone;
    events.error = onCoreError;
    return events;
  }();
  static const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global = onGlobal;
    events.global_remove = onGlobalRemove;
    return events;
  }();
  pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  if (registry_) pw_registry_add_listener(registry_, &registryListener_, &registryEvents, this);
  // The answer to this sync comes after every global the registry announces on binding.
  if (registry_ && sync(deadline)) {
    ready_ = true;
    return;
  }
  bool closed = broken_;
  disconnect();
  if (closed) throw std::runtime_error("The PipeWire daemon closed the connection as it was made.");
  throw std::runtime_error("The PipeWire daemon of this session did not answer in time: it may be frozen.");
}

bool Connection::sync(Clock::time_point deadline) {
  if (!connected()) return false;
  answered_ = false;
  syncSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
  return waitUntil(deadline, [&] { return answered_ || broken_; }) && !broken_;
}

const std::string* Connection::node(uint32_t id) const {
  auto found = nodes_.find(id);
  return found == nodes_.end() ? nullptr : &found->second;
}

void Connection::disconnect() {
  const PipeWireClient& pw = pipewireClient();
  if (registry_) {
    spa_hook_remove(&registryListener_);
    pw.proxyDestroy(reinterpret_cast<pw_proxy*>(registry_));
    registry_ = nullptr;
  }
  if (core_) {
    spa_hook_remove(&coreListener_);
    pw.coreDisconnect(core_);
    core_ = nullptr;
  }
  nodes_.clear();
  ready_ = false;
  answered_ = false;
  broken_ = false;
  syncSeq_ = -1;
}

}  // namespace zandrel::linux::pipewire
