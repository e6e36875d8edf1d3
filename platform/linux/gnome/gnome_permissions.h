#pragma once

#include <string>

#include "platform/linux/gnome/portal_session.h"
#include "platform/linux/gnome/remote_session.h"
#include "platform/linux/gnome/shell_windows.h"
#include "platform/linux/modules/gnome_module.h"
#include "platform/permissions.h"

namespace zandrel::linux::gnome {

// GNOME 43 and 44 grant their screen cast and remote desktop to every client of the session bus
// without asking (Mutter's own interfaces; the portal's dialog is not used):
// - screen recording: the screen cast answers;
// - accessibility: the remote desktop answers, the AT-SPI registry answers on the accessibility bus,
//   and the desk-windows shell extension answers (controls are placed through its window frames).
// Requesting accessibility turns the accessibility bus on and installs and enables the extension.
// Where the screen sharing portal stands in for Mutter's interfaces (portal non-null), the screen and
// input count as granted when the user's approval is kept (PortalSession::granted), and requesting
// the screen makes a portal session, which asks the user when none is kept.
class GnomePermissions : public Permissions {
public:
  GnomePermissions(RemoteSession& session, PortalSession* portal, ShellWindows& shell, GnomeHost& host)
      : session_(session), portal_(portal), shell_(shell), host_(host) {}
  bool screenRecording() override { return session_.screenCastAnswers(); }
  bool accessibility() override;
  bool requestScreenRecording() override;
  bool requestAccessibility() override;
  std::string sessionNote() override;

private:
  bool registryAnswers();
  void askPortal();
  std::string portalNote();
  RemoteSession& session_;
  PortalSession* portal_;
  std::string portalFailure_;  // why the last portal session asked for could not be made
  ShellWindows& shell_;
  GnomeHost& host_;
  std::string installFailure_;  // why the last request could not install the extension
  bool installed_ = false;      // the last request installed it
};

}  // namespace zandrel::linux::gnome
