#include "platform/linux/x11/x11_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/linux/system/session_type.h"
#include "platform/linux/x11/x11_extensions.h"
#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

constexpr int kReconnectLimitMs = 500;

Deadline roundTripDeadline() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(kRoundTripLimitMs); }

int msUntil(Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

// Makes xcb see the connection as broken from now on, without freeing it under its users.
void giveUp(xcb_connection_t* c) { ::shutdown(xcb_get_file_descriptor(c), SHUT_RDWR); }

}  // namespace

void* awaitReplyTo(xcb_connection_t* c, unsigned int sequence, xcb_generic_error_t** error) {
  if (error) *error = nullptr;
  if (!c || xcb_connection_has_error(c)) return nullptr;
  xcb_flush(c);
  Deadline deadline = roundTripDeadline();
  for (;;) {
    void* got = nullptr;
    xcb_generic_error_t* failure = nullptr;
    // Reads whatever the socket holds without blocking, then looks for this request's answer.
    if (xcb_poll_for_reply(c, sequence, &got, &failure)) {
      if (error) *error = failure;
      else std::free(failure);
      return got;
    }
    if (xcb_connection_has_error(c)) return nullptr;
    int left = msUntil(deadline);
    pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
    if (left == 0 || (::poll(&socket, 1, left) == 0 && msUntil(deadline) == 0)) {
      giveUp(c);
      return nullptr;
    }
  }
}

xcb_generic_error_t* checkRequest(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  // A request without a reply is known to be done once a later one with a reply is answered.
  if (c) std::free(awaitReply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c), nullptr));
  void* got = nullptr;
  xcb_generic_error_t* failure = nullptr;
  if (c && !xcb_connection_has_error(c) && xcb_poll_for_reply(c, cookie.sequence, &got, &failure)) {
    std::free(got);
    return failure;
  }
  return static_cast<xcb_generic_error_t*>(std::calloc(1, sizeof(xcb_generic_error_t)));
}

// A connection attempt on a thread of its own, since xcb_connect waits for the server's greeting
// without a limit. Whoever finishes last of the attempt and its waiter closes what is left.
struct PendingConnect {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  xcb_connection_t* connection = nullptr;
  int screenNumber = 0;
};

X11Connection::~X11Connection() {
  if (connection_) xcb_disconnect(connection_);
  if (pending_) {
    std::lock_guard lock(pending_->mutex);
    if (pending_->done) xcb_disconnect(pending_->connection);
    else pending_->abandoned = true;
  }
}

xcb_connection_t* X11Connection::get() {
  if (connection_ && !xcb_connection_has_error(connection_)) return connection_;
  if (connection_) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    if (waylandSession()) throw WaylandSession();
    return nullptr;
  }
  int screenNumber = 0;
  xcb_connection_t* fresh = connect(display, screenNumber);
  if (!fresh) return nullptr;
  if (!adopt(fresh, screenNumber)) {
    xcb_disconnect(fresh);
    return nullptr;
  }
  ++generation_;
  auto version = xreply(awaitReply<xcb_randr_query_version_reply_t>(
      connection_, xRandr().queryVersion(connection_, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
  haveRandr_ = version != nullptr;
  haveMonitors_ = version && (version->major_version > 1 || version->minor_version >= 5);
  return connection_;
}

// A connected, error-free connection, or nullptr when the attempt failed or is still waiting for
// the server after the round-trip limit (it is then picked up by a later call).
xcb_connection_t* X11Connection::connect(const std::string& display, int& screenNumber) {
  if (!pending_) {
    auto attempt = std::make_shared<PendingConnect>();
    std::thread([attempt, display] {
      int screen = 0;
      xcb_connection_t* made = xcb_connect(display.c_str(), &screen);
      std::lock_guard lock(attempt->mutex);
      if (attempt->abandoned) {
        xcb_disconnect(made);
        return;
      }
      attempt->connection = made;
      attempt->screenNumber = screen;
      attempt->done = true;
      attempt->finished.notify_one();
    }).detach();
    pending_ = std::move(attempt);
  }
  // The first connection gets the whole limit. A reconnection follows a lost or frozen server,
  // which has just cost a round-trip limit: a replaced server greets within milliseconds, and a
  // frozen one must not cost a tool a second full wait.
  auto limit = std::chrono::milliseconds(generation_ == 0 ? kRoundTripLimitMs : kReconnectLimitMs);
  std::unique_lock lock(pending_->mutex);
  if (!pending_->finished.wait_for(lock, limit, [&] { return pending_->done; })) {
    return nullptr;
  }
  xcb_connection_t* made = pending_->connection;
  screenNumber = pending_->screenNumber;
  lock.unlock();
  pending_.reset();
  if (xcb_connection_has_error(made)) {
    xcb_disconnect(made);
    return nullptr;
  }
  return made;
}

bool X11Connection::adopt(xcb_connection_t* fresh, int screenNumber) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(fresh));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return false;
  connection_ = fresh;
  screen_ = it.data;
  root_ = screen_->root;
  return true;
}

std::vector<Monitor> X11Connection::monitors() {
  std::vector<Monitor> out;
  xcb_connection_t* c = get();
  if (!c) return out;
  if (haveMonitors_) {
    auto got = xreply(awaitReply<xcb_randr_get_monitors_reply_t>(c, xRandr().getMonitors(c, root_, 1), nullptr));
    if (got) {
      for (auto it = xRandr().monitorsIterator(got.get()); it.rem; xRandr().monitorInfoNext(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        out.push_back({m->name, m->primary != 0, m->x, m->y, m->width, m->height});
      }
      if (!out.empty()) return out;
    }
  }
  if (haveRandr_) {
    out = monitorsFromCrtcs();
    if (!out.empty()) return out;
  }
  out.push_back({1, true, 0, 0, screen_->width_in_pixels, screen_->height_in_pixels});
  return out;
}

std::vector<Monitor> X11Connection::monitorsFromCrtcs() {
  std::vector<Monitor> out;
  xcb_connection_t* c = connection_;
  auto resources = xreply(awaitReply<xcb_randr_get_screen_resources_current_reply_t>(
      c, xRandr().getScreenResourcesCurrent(c, root_), nullptr));
  if (!resources) return out;
  auto primary = xreply(awaitReply<xcb_randr_get_output_primary_reply_t>(c, xRandr().getOutputPrimary(c, root_), nullptr));
  xcb_randr_output_t primaryOutput = primary ? primary->output : 0;
  const xcb_randr_crtc_t* crtcs = xRandr().screenResourcesCurrentCrtcs(resources.get());
  int count = xRandr().screenResourcesCurrentCrtcsLength(resources.get());
  for (int i = 0; i < count; ++i) {
    auto info = xreply(awaitReply<xcb_randr_get_crtc_info_reply_t>(
        c, xRandr().getCrtcInfo(c, crtcs[i], resources->config_timestamp), nullptr));
    if (!info || info->mode == 0 || info->num_outputs == 0) continue;
    const xcb_randr_output_t* outputs = xRandr().crtcInfoOutputs(info.get());
    bool holdsPrimary = false;
    for (int k = 0; k < info->num_outputs; ++k) holdsPrimary |= outputs[k] == primaryOutput && primaryOutput != 0;
    out.push_back({crtcs[i], holdsPrimary, info->x, info->y, info->width, info->height});
  }
  return out;
}

size_t X11Connection::mainIndex(const std::vector<Monitor>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) return i;
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    if (m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0) return i;
  }
  return 0;
}

Point X11Connection::mainOrigin() {
  std::vector<Monitor> all = monitors();
  if (all.empty()) return {};
  const Monitor& main = all[mainIndex(all)];
  return {static_cast<double>(main.x), static_cast<double>(main.y)};
}

}  // namespace zandrel::linux::x11
