#include "platform/linux/wayland/wayland_permissions.h"

#include <string>

#include "platform/linux/system/session_bus_address.h"

namespace zandrel::linux::wayland {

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
