#pragma once

#include <string>

#include "platform/words.h"

namespace zandrel::linux::gnome {

// What is true on GNOME: pictures come from Mutter's screen cast, windows from the desk-windows shell
// extension, and controls are read over the session's accessibility bus.
PlatformWords gnomeWords();
// The same where screen sharing goes through GNOME's portal (GNOME 45 and later): the user approves
// it once in GNOME's dialog.
PlatformWords gnomePortalWords();

// What the user does on the portal's path, said by the permission note and the tools.
inline constexpr const char* kPortalNotApproved =
    "Screenshots, mouse and keyboard need the user's approval through GNOME's screen sharing: call "
    "request_permissions and approve the screen sharing request that GNOME shows (Zandrel Desktop keeps the "
    "approval, so it is asked once).";
inline constexpr const char* kPortalRefused =
    "The screen sharing request that GNOME showed was refused, so nothing was captured, clicked or typed: call "
    "request_permissions and approve the screen sharing request that GNOME shows.";
inline constexpr const char* kPortalUnanswered =
    "GNOME's screen sharing request got no answer in time: call request_permissions and approve the screen "
    "sharing request that GNOME shows.";
inline constexpr const char* kPortalSilent =
    "GNOME's screen sharing portal (org.freedesktop.portal.Desktop) does not answer on the session bus: no "
    "screenshots, mouse or keyboard input.";
// The portal failed otherwise; why is its own reason.
std::string portalFailed(const std::string& why);
// The approval works now but could not be kept for later sessions; why is the file's reason.
std::string portalNotKept(const std::string& why);

}  // namespace zandrel::linux::gnome
