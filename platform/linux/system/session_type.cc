#include "platform/linux/system/session_type.h"

#include <cstdlib>
#include <string_view>

namespace zandrel::linux {

namespace {

constexpr const char* kWaylandOnly =
    "The desktop runs Wayland without an X11 display, so the desktop tools cannot see or operate it: they work "
    "with X11 apps, including apps running under XWayland. Ask the user to start Zandrel Desktop with DISPLAY "
    "set to the XWayland display, or to sign in to an X11 session.";
constexpr const char* kUnderXWayland =
    "The desktop runs Wayland: only X11 apps running under XWayland are seen and operated; windows of native "
    "Wayland apps are not listed, captured or reached.";

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool waylandSession() { return !variable("WAYLAND_DISPLAY").empty() || variable("XDG_SESSION_TYPE") == "wayland"; }

WaylandSession::WaylandSession() : std::runtime_error(kWaylandOnly) {}

const char* waylandSessionNote(bool haveXDisplay) { return haveXDisplay ? kUnderXWayland : kWaylandOnly; }

}  // namespace zandrel::linux
