#pragma once

#include <string>

#include "platform/linux/gnome/mutter_session.h"
#include "platform/linux/gnome/shell_windows.h"
#include "platform/linux/modules/gnome_module.h"
#include "platform/permissions.h"

namespace zandrel::linux::gnome {

// GNOME grants its screen cast and remote desktop to every client of the session bus without asking
// (Mutter's own interfaces; the portal's dialog is not used):
// - screen recording: the screen cast answers;
// - accessibility: the remote desktop answers, the AT-SPI registry answers on the accessibility bus,
//   and the desk-windows shell extension answers (controls are placed through its window frames).
// Requesting accessibility turns the accessibility bus on and installs and enables the extension.
class GnomePermissions : public Permissions {
public:
  GnomePermissions(MutterSession& session, ShellWindows& shell, GnomeHost& host)
      : session_(session), shell_(shell), host_(host) {}
  bool screenRecording() override { return session_.screenCastAnswers(); }
  bool accessibility() override;
  bool requestScreenRecording() override { return screenRecording(); }
  bool requestAccessibility() override;
  std::string sessionNote() override;

private:
  bool registryAnswers();
  MutterSession& session_;
  ShellWindows& shell_;
  GnomeHost& host_;
  std::string installFailure_;  // why the last request could not install the extension
  bool installed_ = false;      // the last request installed it
};

}  // namespace zandrel::linux::gnome
