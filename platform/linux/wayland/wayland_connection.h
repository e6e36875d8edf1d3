#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/wayland/wayland_library.h"

struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace zandrel::linux::wayland {

// Every wait for the compositor ends after this long. A compositor that stays silent longer is
// frozen, and counts as gone: the tools answer as with no display instead of waiting with it.
inline constexpr int kRoundTripLimitMs = 3000;

// One output as the compositor describes it: its place in the layout in logical pixels (xdg-output),
// and its mode in the pixels of its buffer.
struct Output {
  uint32_t name = 0;  // the registry's name for the global, stable while the output lives
  wl_output* output = nullptr;
  zxdg_output_v1* xdg = nullptr;
  std::string label;  // the connector ("HEADLESS-1", "DP-2"), when the compositor names it
  int32_t x = 0, y = 0, width = 0, height = 0;  // logical
  bool haveLogical = false;
  int32_t modeWidth = 0, modeHeight = 0;
  int32_t scale = 1;
  int32_t transform = 0;  // wl_output.transform
};

class Connection;

// One toplevel window of the foreign-toplevel list.
struct Toplevel {
  uint32_t id = 0;  // ours: counts the toplevels seen on this connection, never reused while it lasts
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  std::string title;
  std::string appId;
  bool activated = false;
  bool minimized = false;
  bool fullscreen = false;
  bool announced = false;  // its first done came: the facts above are complete
  std::vector<wl_output*> outputs;
  Connection* owner = nullptr;
};

// The globals this backend uses; nullptr when the compositor does not offer one.
struct Globals {
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  zxdg_output_manager_v1* xdgOutputs = nullptr;
  zwlr_screencopy_manager_v1* screencopy = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevels = nullptr;
};

// The one connection to the Wayland compositor named by WAYLAND_DISPLAY, shared by every part of the
// backend: made on first use, with the registry read and the globals bound, and made again after
// the compositor went away. Every wait is bounded by kRoundTripLimitMs; a protocol error, a closed
// socket or a silent compositor drops the connection, and the next call connects anew.
class Connection {
public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The display with the events that have arrived handled; nullptr when no compositor answers
  // (none named, the client library missing, the socket refused, the handshake not finished in time).
  wl_display* get();
  // Counts the connections made, starting at 1; whatever belongs to a connection is keyed on it.
  uint64_t generation() const { return generation_; }
  const Globals& globals() const { return globals_; }
  const std::list<Output>& outputs() const { return outputs_; }
  // The toplevels in the order the compositor announced them.
  const std::list<Toplevel>& toplevels() const { return toplevels_; }

  // The output with that registry name, the toplevel with that id; nullptr when gone.
  wl_output* wlOutput(uint32_t name) const;
  const Toplevel* toplevel(uint32_t id) const;

  // Sends what is queued and waits until the compositor has handled it and every event it sent in
  // answer is handled. False, with the connection dropped, when it did not answer in time.
  bool roundTrip();
  // Handles events until done() holds or the limit passes; false on time-out or a lost connection
  // (then dropped).
  bool waitFor(const std::function<bool()>& done, int limitMs = kRoundTripLimitMs);
  // Sends what is queued without waiting for an answer; false when the connection is lost.
  bool flush();

  // Called when the connection is dropped, before the display goes: the owner destroys the objects
  // it made on it. One hook per owner; registering again replaces it.
  void onDrop(const void* owner, std::function<void()> hook) { dropHooks_[owner] = std::move(hook); }
  void dropHook(const void* owner) { dropHooks_.erase(owner); }

  // For the event handlers.
  void addGlobal(uint32_t name, const char* interface, uint32_t version);
  void removeGlobal(uint32_t name);
  Output* outputOf(wl_output* output);
  Toplevel& newToplevel(zwlr_foreign_toplevel_handle_v1* handle);
  void closeToplevel(Toplevel* toplevel);

private:
  bool connect();
  void bindOutput(uint32_t name, uint32_t version);
  void describeOutput(Output& output);
  void drop();
  bool pump(int timeoutMs);
  bool failed();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  uint64_t generation_ = 0;
  Globals globals_;
  std::map<uint32_t, void*> globalNames_;  // registry name → bound global, for removals
  std::list<Output> outputs_;
  std::list<Toplevel> toplevels_;
  uint32_t nextToplevelId_ = 1;
  std::vector<wl_callback*> syncs_;  // round trips under way (nested ones wait inside event handlers)
  std::map<const void*, std::function<void()>> dropHooks_;
};

}  // namespace zandrel::linux::wayland
