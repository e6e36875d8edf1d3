#include "platform/linux/gnome/gnome_permissions.h"

#include <filesystem>
#include <stdexcept>

#include "platform/linux/gnome/extension_install.h"
#include "platform/linux/gnome/gnome_words.h"
#include "platform/linux/system/session_bus_address.h"

namespace zandrel::linux::gnome {

bool GnomePermissions::registryAnswers() {
  std::string address = sessionBusAddress();
  if (address.empty()) return false;
  return host_.session().registryAnswers(address);
}

bool GnomePermissions::accessibility() {
  return session_.remoteDesktopAnswers() && shell_.state() == ExtensionState::Answers && registryAnswers();
}

void GnomePermissions::askPortal() {
  if (!portal_ || portal_->granted()) return;
  portalFailure_.clear();
  portal_->start(&portalFailure_);
}

bool GnomePermissions::requestScreenRecording() {
  askPortal();
  return screenRecording();
}

std::string GnomePermissions::portalNote() {
  if (!portal_->portalAnswers()) return kPortalSilent;
  if (portal_->granted()) return portal_->storeFailure().empty() ? "" : portalNotKept(portal_->storeFailure());
  if (portal_->refused()) return kPortalRefused;
  return portalFailure_.empty() ? kPortalNotApproved : portalFailure_;
}

// The portal's one approval covers input too, and the screen is asked for first: asking the portal
// again here would stack a second dialog on one the user just refused.
bool GnomePermissions::requestAccessibility() {
  std::string address = sessionBusAddress();
  if (!address.empty()) host_.session().switchAccessibilityOn(address);
  ExtensionState state = shell_.state();
  if (state == ExtensionState::NotRunning || state == ExtensionState::WrongVersion) {
    installFailure_ = installExtension(shell_.shellVersion());
    installed_ = installFailure_.empty();
  }
  return accessibility();
}

std::string GnomePermissions::sessionNote() {
  std::string note;
  auto add = [&](const std::string& sentence) { note += (note.empty() ? "" : " ") + sentence; };
  if (portal_) {
    if (std::string sentence = portalNote(); !sentence.empty()) add(sentence);
  } else if (!session_.screenCastAnswers()) {
    add("GNOME's screen cast (org.gnome.Mutter.ScreenCast) does not answer on the session bus: no screenshots.");
  }
  if (!portal_ && !session_.remoteDesktopAnswers()) {
    add("GNOME's remote desktop (org.gnome.Mutter.RemoteDesktop) does not answer on the session bus: no mouse or "
        "keyboard input.");
  }
  switch (shell_.state()) {
    case ExtensionState::Answers: break;
    case ExtensionState::NoShell:
      add("This session runs Mutter without GNOME Shell: windows cannot be listed or focused and controls cannot "
          "be placed on screen; screenshots, mouse and keyboard work.");
      break;
    case ExtensionState::WrongVersion:
    case ExtensionState::NotRunning: {
      std::error_code error;
      bool there = std::filesystem::exists(userExtensionFolder() + "/metadata.json", error);
      ExtensionInfo info = shell_.extensionInfo();
      if (!installFailure_.empty()) {
        add("The desk-windows GNOME Shell extension could not be installed: " + installFailure_ + ".");
      } else if (!info.error.empty()) {
        add("GNOME Shell could not run the desk-windows extension (" + info.error +
            "): call request_permissions to install the one that comes with Zandrel Desktop, then log out and "
            "back in once.");
      } else if (info.known && !info.enabled) {
        add("The desk-windows GNOME Shell extension is turned off: call request_permissions to turn it on.");
      } else if (installed_ || there) {
        add("The desk-windows GNOME Shell extension is installed and enabled but GNOME Shell has not loaded it yet: "
            "log out and back in once (GNOME Shell on Wayland loads a newly installed extension at login).");
      } else {
        add("Windows and controls need Zandrel Desktop's desk-windows GNOME Shell extension: call "
            "request_permissions to install and enable it, then log out and back in once.");
      }
      break;
    }
  }
  return note;
}

}  // namespace zandrel::linux::gnome
