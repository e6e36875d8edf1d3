#include "platform/linux/gnome/gnome_words.h"

namespace zandrel::linux::gnome {

namespace {

constexpr const char* kActivationRefused =
    "GNOME Shell did not bring it to the front. Click on the window (take a screenshot to find it) and try again.";
constexpr const char* kControlsUnreadable =
    "Its accessibility tree is not available, or its window cannot be placed on screen: the session's "
    "accessibility bus must be on and GNOME Shell must run Zandrel Desktop's desk-windows extension (call "
    "request_permissions for both; after the extension is installed, log out and back in once), and apps started "
    "before the accessibility bus came on must be restarted.";

}  // namespace

PlatformWords gnomeWords() {
  return {
      "Screen capture returned nothing. GNOME's screen cast (Mutter's org.gnome.Mutter.ScreenCast, read through "
      "PipeWire) gave no picture: Mutter and the session's PipeWire must be running; check "
      "DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR, then restart Zandrel Desktop.",
      kActivationRefused,
      kControlsUnreadable,
      "Grant Zandrel Desktop the missing permission: screenshots need GNOME's screen cast; mouse and keyboard need "
      "its remote desktop; windows and controls need the session's accessibility bus and the desk-windows GNOME "
      "Shell extension (call request_permissions to turn the one on and install the other, then log out and back "
      "in if it says so). Then call check_permissions again; if it still says missing, restart Zandrel Desktop.",
  };
}

PlatformWords gnomePortalWords() {
  return {
      "Screen capture returned nothing. GNOME's screen sharing (its portal, read through PipeWire) gave no "
      "picture: if GNOME asked, approve the screen sharing request that GNOME shows (call request_permissions to "
      "be asked again); the session's PipeWire must be running.",
      kActivationRefused,
      kControlsUnreadable,
      "Grant Zandrel Desktop the missing permission: screenshots, mouse and keyboard need GNOME's screen sharing "
      "(call request_permissions and approve the screen sharing request that GNOME shows); windows and controls "
      "need the session's accessibility bus and the desk-windows GNOME Shell extension (request_permissions turns "
      "the one on and installs the other; log out and back in if it says so). Then call check_permissions again; "
      "if it still says missing, restart Zandrel Desktop.",
  };
}

std::string portalFailed(const std::string& why) {
  return "GNOME's screen sharing portal would not start a session (" + why +
         "): call request_permissions and approve the screen sharing request that GNOME shows.";
}

std::string portalNotKept(const std::string& why) {
  return "GNOME's screen sharing approval could not be kept for later sessions (" + why +
         "): GNOME will ask again after Zandrel Desktop restarts.";
}

}  // namespace zandrel::linux::gnome
