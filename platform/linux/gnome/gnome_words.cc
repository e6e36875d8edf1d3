#include "platform/linux/gnome/gnome_words.h"

namespace zandrel::linux::gnome {

PlatformWords gnomeWords() {
  return {
      "Screen capture returned nothing. GNOME's screen cast (Mutter's org.gnome.Mutter.ScreenCast, read through "
      "PipeWire) gave no picture: Mutter and the session's PipeWire must be running; check "
      "DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR, then restart Zandrel Desktop.",
      "GNOME Shell did not bring it to the front. Click on the window (take a screenshot to find it) and try again.",
      "Its accessibility tree is not available, or its window cannot be placed on screen: the session's "
      "accessibility bus must be on and GNOME Shell must run Zandrel Desktop's desk-windows extension (call "
      "request_permissions for both; after the extension is installed, log out and back in once), and apps started "
      "before the accessibility bus came on must be restarted.",
      "Grant Zandrel Desktop the missing permission: screenshots need GNOME's screen cast; mouse and keyboard need "
      "its remote desktop; windows and controls need the session's accessibility bus and the desk-windows GNOME "
      "Shell extension (call request_permissions to turn the one on and install the other, then log out and back "
      "in if it says so). Then call check_permissions again; if it still says missing, restart Zandrel Desktop.",
  };
}

}  // namespace zandrel::linux::gnome
