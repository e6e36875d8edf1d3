#include "platform/linux/wayland/wayland_permissions.h"

#include <sys/stat.h>

#include <cstdlib>

namespace zandrel::linux::wayland {

namespace {

// The session bus address, without GIO's fallback of launching a new bus when there is none.
std::string sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  std::string socket = std::string(runtime) + "/bus";
  struct stat info;
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return "unix:path=" + socket;
}

}  // namespace

std::string missingProtocols(const Globals& globals) {
  std::string missing;
  auto add = [&](bool have, const char* what) {
    if (have) return;
    missing += missing.empty() ? "" : ", ";
    missing += what;
  };
  add(globals.screencopy && globals.shm, "screen copy (zwlr_screencopy_manager_v1)");
  add(globals.pointers, "virtual pointer (zwlr_virtual_pointer_manager_v1)");
  add(globals.keyboards, "virtual keyboard (zwp_virtual_keyboard_manager_v1)");
  add(globals.toplevels, "window list (zwlr_foreign_toplevel_manager_v1)");
  add(globals.xdgOutputs, "output layout (zxdg_output_manager_v1)");
  add(globals.seat, "seat (wl_seat)");
  return missing;
}

bool WaylandPermissions::screenRecording() {
  return wayland_.get() && wayland_.globals().screencopy && wayland_.globals().shm;
}

bool WaylandPermissions::inputOffered() {
  return wayland_.get() && wayland_.globals().pointers && wayland_.globals().keyboards && wayland_.globals().seat;
}

bool WaylandPermissions::accessibility() {
  if (!inputOffered()) return false;
  std::string address = sessionBusAddress();
  if (address.empty()) return false;
  return session_.session().registryAnswers(address);
}

bool WaylandPermissions::requestAccessibility() {
  std::string address = sessionBusAddress();
  if (!address.empty()) session_.session().switchAccessibilityOn(address);
  return accessibility();
}

std::string WaylandPermissions::sessionNote() {
  if (!wayland_.get()) return "The Wayland compositor does not answer: nothing of the desktop can be seen or operated.";
  std::string note;
  std::string missing = missingProtocols(wayland_.globals());
  if (!missing.empty()) note = "This Wayland compositor does not offer: " + missing + ".";
  if (!haveFacts_) {
    note += std::string(note.empty() ? "" : " ") +
            "The compositor has no IPC this program reads (sway's or Hyprland's): windows are listed without "
            "their position, size or process, so they cannot be captured, matched to their controls or told "
            "apart by application.";
  }
  return note;
}

}  // namespace zandrel::linux::wayland
