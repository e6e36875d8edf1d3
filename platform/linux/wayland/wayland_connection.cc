#include "platform/linux/wayland/wayland_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace zandrel::linux::wayland {

namespace {

using Clock = std::chrono::steady_clock;

Connection& self(void* data) { return *static_cast<Connection*>(data); }

void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
  self(data).addGlobal(name, interface, version);
}
void onGlobalRemove(void* data, wl_registry*, uint32_t name) { self(data).removeGlobal(name); }
const wl_registry_listener kRegistry{onGlobal, onGlobalRemove};

// wl_output: the mode and scale; the layout position comes from xdg-output.
void onGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t transform) {
  static_cast<Output*>(data)->transform = transform;
}
void onMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  static_cast<Output*>(data)->modeWidth = width;
  static_cast<Output*>(data)->modeHeight = height;
}
void onOutputDone(void*, wl_output*) {}
void onScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = factor; }
void onOutputName(void* data, wl_output*, const char* name) { static_cast<Output*>(data)->label = name; }
void onOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutput{onGeometry, onMode, onOutputDone, onScale, onOutputName, onOutputDescription};

void onLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* output = static_cast<Output*>(data);
  output->x = x;
  output->y = y;
}
void onLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* output = static_cast<Output*>(data);
  output->width = width;
  output->height = height;
  output->haveLogical = true;
}
void onXdgDone(void*, zxdg_output_v1*) {}
void onXdgName(void* data, zxdg_output_v1*, const char* name) { static_cast<Output*>(data)->label = name; }
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutput{onLogicalPosition, onLogicalSize, onXdgDone, onXdgName, onXdgDescription};

Toplevel& toplevel(void* data) { return *static_cast<Toplevel*>(data); }
void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) { toplevel(data).title = title; }
void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id) { toplevel(data).appId = id; }
void onOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
  toplevel(data).outputs.push_back(output);
}
void onOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
  std::erase(toplevel(data).outputs, output);
}
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  Toplevel& t = toplevel(data);
  t.activated = t.minimized = t.fullscreen = false;
  const auto* values = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
    if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t.activated = true;
    if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t.minimized = true;
    if (values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN) t.fullscreen = true;
  }
}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) { toplevel(data).announced = true; }
void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*) { toplevel(data).owner->closeToplevel(&toplevel(data)); }
const zwlr_foreign_toplevel_handle_v1_listener kToplevel{onTitle, onAppId, onOutputEnter, onOutputLeave,
                                                         onState,  onDone,  onClosed,      onParent};

void onNewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  Toplevel& t = self(data).newToplevel(handle);
  listen(handle, &kToplevel, &t);
}
void onFinished(void*, zwlr_foreign_toplevel_manager_v1*) {}
const zwlr_foreign_toplevel_manager_v1_listener kToplevels{onNewToplevel, onFinished};

void onSynced(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSync{onSynced};

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t version) {
  return reinterpret_cast<T*>(send(registry, WL_REGISTRY_BIND, interface, version, 0, name, interface->name,
                                   version, nullptr));
}

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<int64_t>(left, 0));
}

}  // namespace

Connection::~Connection() { drop(); }

wl_display* Connection::get() {
  if (display_ && failed()) drop();
  if (!display_ && !connect()) return nullptr;
  // What the compositor sent since the last call (a window opened, the focus moved) is read without
  // waiting.
  if (!pump(0)) {
    drop();
    return nullptr;
  }
  return display_;
}

// Only a display named by the session counts: without WAYLAND_DISPLAY the library would try
// "wayland-0", which may be another user's compositor or a stale socket.
bool Connection::connect() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return false;
  try {
    display_ = waylandClient().displayConnect(name);
  } catch (const std::runtime_error&) {
    return false;
  }
  if (!display_) return false;
  ++generation_;
  registry_ = reinterpret_cast<wl_registry*>(
      send(display_, WL_DISPLAY_GET_REGISTRY, &wl_registry_interface, versionOf(display_), 0, nullptr));
  listen(registry_, &kRegistry, this);
  // The first round trip brings the globals; the second what the bound ones tell at once (each
  // output's layout, the toplevels open now).
  if (!roundTrip() || !roundTrip()) return false;
  return true;
}

bool Connection::failed() { return waylandClient().displayGetError(display_) != 0; }

void Connection::addGlobal(uint32_t name, const char* interface, uint32_t version) {
  std::string_view kind = interface;
  auto take = [&](auto*& slot, const wl_interface* described, uint32_t ours) {
    if (slot) return;
    slot = bind<std::remove_reference_t<decltype(*slot)>>(registry_, name, described, std::min(version, ours));
    globalNames_[name] = slot;
  };
  if (kind == wl_output_interface.name) return bindOutput(name, version);
  if (kind == wl_shm_interface.name) take(globals_.shm, &wl_shm_interface, 1);
  if (kind == wl_seat_interface.name) take(globals_.seat, &wl_seat_interface, 1);
  if (kind == zxdg_output_manager_v1_interface.name) {
    take(globals_.xdgOutputs, &zxdg_output_manager_v1_interface, 3);
    for (Output& output : outputs_) describeOutput(output);
  }
  if (kind == zwlr_screencopy_manager_v1_interface.name) {
    take(globals_.screencopy, &zwlr_screencopy_manager_v1_interface, 3);
  }
  if (kind == zwlr_virtual_pointer_manager_v1_interface.name) {
    take(globals_.pointers, &zwlr_virtual_pointer_manager_v1_interface, 2);
  }
  if (kind == zwp_virtual_keyboard_manager_v1_interface.name) {
    take(globals_.keyboards, &zwp_virtual_keyboard_manager_v1_interface, 1);
  }
  if (kind == zwlr_foreign_toplevel_manager_v1_interface.name && !globals_.toplevels) {
    take(globals_.toplevels, &zwlr_foreign_toplevel_manager_v1_interface, 3);
    listen(globals_.toplevels, &kToplevels, this);
  }
}

void Connection::bindOutput(uint32_t name, uint32_t version) {
  Output& output = outputs_.emplace_back();
  output.name = name;
  output.output = bind<wl_output>(registry_, name, &wl_output_interface, std::min(version, 4u));
  listen(output.output, &kOutput, &output);
  describeOutput(output);
}

void Connection::describeOutput(Output& output) {
  if (output.xdg || !globals_.xdgOutputs) return;
  output.xdg = reinterpret_cast<zxdg_output_v1*>(send(globals_.xdgOutputs, ZXDG_OUTPUT_MANAGER_V1_GET_XDG_OUTPUT,
                                                      &zxdg_output_v1_interface, versionOf(globals_.xdgOutputs), 0,
                                                      nullptr, output.output));
  listen(output.xdg, &kXdgOutput, &output);
}

// Outputs come and go with monitors; a manager that goes is treated as a compositor change, which
// the next connection sees afresh.
void Connection::removeGlobal(uint32_t name) {
  auto output = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.name == name; });
  if (output != outputs_.end()) {
    for (Toplevel& t : toplevels_) std::erase(t.outputs, output->output);
    if (output->xdg) send(output->xdg, ZXDG_OUTPUT_V1_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
    if (versionOf(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      send(output->output, WL_OUTPUT_RELEASE, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
    } else {
      forget(output->output);
    }
    outputs_.erase(output);
  }
}

Output* Connection::outputOf(wl_output* output) {
  for (Output& o : outputs_) {
    if (o.output == output) return &o;
  }
  return nullptr;
}

wl_output* Connection::wlOutput(uint32_t name) const {
  for (const Output& o : outputs_) {
    if (o.name == name) return o.output;
  }
  return nullptr;
}

const Toplevel* Connection::toplevel(uint32_t id) const {
  for (const Toplevel& t : toplevels_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

Toplevel& Connection::newToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
  Toplevel& t = toplevels_.emplace_back();
  t.id = nextToplevelId_++;
  t.handle = handle;
  t.owner = this;
  return t;
}

void Connection::closeToplevel(Toplevel* toplevel) {
  send(toplevel->handle, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
  toplevels_.remove_if([&](const Toplevel& t) { return &t == toplevel; });
}

bool Connection::flush() {
  if (!display_) return false;
  const WaylandClient& wl = waylandClient();
  auto deadline = Clock::now() + std::chrono::milliseconds(kRoundTripLimitMs);
  while (wl.displayFlush(display_) < 0) {
    pollfd fd{wl.displayGetFd(display_), POLLOUT, 0};
    if (errno != EAGAIN || poll(&fd, 1, remainingMs(deadline)) <= 0) {
      drop();
      return false;
    }
  }
  return true;
}

// Reads and handles what arrives within timeoutMs; false when the connection is lost.
bool Connection::pump(int timeoutMs) {
  const WaylandClient& wl = waylandClient();
  while (wl.displayPrepareRead(display_) != 0) {
    if (wl.displayDispatchPending(display_) < 0) return false;
  }
  if (!flush()) {
    if (display_) wl.displayCancelRead(display_);
    return false;
  }
  pollfd fd{wl.displayGetFd(display_), POLLIN, 0};
  int ready = poll(&fd, 1, timeoutMs);
  if (ready > 0) {
    if (wl.displayReadEvents(display_) < 0) return false;
  } else {
    wl.displayCancelRead(display_);
    if (ready < 0 && errno != EINTR) return false;
  }
  return wl.displayDispatchPending(display_) >= 0;
}

bool Connection::waitFor(const std::function<bool()>& done, int limitMs) {
  if (!display_) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    int left = remainingMs(deadline);
    if (left == 0 || !pump(left)) {
      drop();
      return false;
    }
  }
  return true;
}

bool Connection::roundTrip() {
  if (!display_) return false;
  bool synced = false;
  auto* callback = reinterpret_cast<wl_callback*>(
      send(display_, WL_DISPLAY_SYNC, &wl_callback_interface, versionOf(display_), 0, nullptr));
  listen(callback, &kSync, &synced);
  syncs_.push_back(callback);
  bool answered = waitFor([&] { return synced; });
  if (answered) {
    std::erase(syncs_, callback);
    forget(callback);
  }
  return answered;
}

void Connection::drop() {
  if (!display_) return;
  auto hooks = std::move(dropHooks_);
  dropHooks_.clear();
  for (auto& [owner, hook] : hooks) hook();
  for (wl_callback* callback : syncs_) forget(callback);
  syncs_.clear();
  for (Toplevel& t : toplevels_) forget(t.handle);
  toplevels_.clear();
  for (Output& output : outputs_) {
    forget(output.xdg);
    forget(output.output);
  }
  outputs_.clear();
  for (auto& [name, proxy] : globalNames_) forget(static_cast<wl_proxy*>(proxy));
  globalNames_.clear();
  globals_ = {};
  forget(registry_);
  registry_ = nullptr;
  waylandClient().displayDisconnect(display_);
  display_ = nullptr;
}

}  // namespace zandrel::linux::wayland
