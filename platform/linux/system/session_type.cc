#include "platform/linux/system/session_type.h"

#include <cstdlib>
#include <string_view>

namespace zandrel::linux {

namespace {

// Reached only when no Wayland backend took the session: WAYLAND_DISPLAY unset or unanswered, or a
// compositor that offers neither the wlroots protocols nor GNOME's remote desktop (KDE's).
constexpr const char* kWaylandOnly =
    "The desktop runs Wayland without an X11 display, and no compositor that Zandrel Desktop drives answered: it "
    "drives sway, Hyprland and other wlroots compositors and GNOME through WAYLAND_DISPLAY, and other desktops' "
    "X11 apps through XWayland. Ask the user to start Zandrel Desktop from the desktop session, with "
    "WAYLAND_DISPLAY and XDG_RUNTIME_DIR set as they are there, or with DISPLAY set to the XWayland display.";
constexpr const char* kUnderXWayland =
    "The desktop runs Wayland: only X11 apps running under XWayland are seen and operated; windows of native "
    "Wayland apps are not listed, captured or reached. On sway, Hyprland and other wlroots compositors and on "
    "GNOME, start Zandrel Desktop with WAYLAND_DISPLAY set as it is in the session to reach every window.";

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool waylandSession() { return !variable("WAYLAND_DISPLAY").empty() || variable("XDG_SESSION_TYPE") == "wayland"; }

WaylandSession::WaylandSession() : std::runtime_error(kWaylandOnly) {}

const char* waylandSessionNote(bool haveXDisplay) { return haveXDisplay ? kUnderXWayland : kWaylandOnly; }

}  // namespace zandrel::linux
