#include "platform/linux/wayland/wayland_words.h"

namespace zandrel::linux::wayland {

PlatformWords waylandWords() {
  return {
      "Screen capture returned nothing. The Wayland compositor gave no picture of the screen: it must offer the "
      "wlroots screen copy (sway, Hyprland, labwc, river, wayfire do) and still be running; check WAYLAND_DISPLAY "
      "and XDG_RUNTIME_DIR, then restart Zandrel Desktop.",
      "The compositor refused to bring it to the front. Click on the window (take a screenshot to find it) and "
      "try again.",
      "Its accessibility tree is not available: the session's accessibility bus must be on (call "
      "request_permissions, or turn on assistive technologies in the desktop's accessibility settings), and "
      "apps started before that must be restarted.",
      "Grant Zandrel Desktop the missing permission: screenshots need the compositor's screen copy; mouse, "
      "keyboard and controls need its virtual pointer and keyboard and the session's accessibility bus (call "
      "request_permissions to turn it on). Then call check_permissions again; if it still says missing, "
      "restart Zandrel Desktop.",
  };
}

}  // namespace zandrel::linux::wayland
