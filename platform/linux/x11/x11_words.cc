#include "platform/linux/x11/x11_words.h"

namespace zandrel::linux::x11 {

PlatformWords x11Words() {
  return {
      "Screen capture returned nothing. The X display gave no picture of the screen: Zandrel Desktop must run "
      "in an X11 session (or with DISPLAY set to XWayland) whose display it may read; check DISPLAY and "
      "XAUTHORITY, then restart Zandrel Desktop.",
      "The window manager refused to bring it to the front. Click on the window (take a screenshot to find it) "
      "and try again.",
      "Its accessibility tree is not available: the session's accessibility bus must be on (call "
      "request_permissions, or turn on assistive technologies in the desktop's accessibility settings), and "
      "apps started before that must be restarted.",
      "Grant Zandrel Desktop the missing permission: screenshots need an X11 display it may read (DISPLAY and "
      "XAUTHORITY); mouse, keyboard and controls need the X server's XTest extension and the session's "
      "accessibility bus (call request_permissions to turn it on). Then call check_permissions again; if it "
      "still says missing, restart Zandrel Desktop.",
  };
}

}  // namespace zandrel::linux::x11
