#pragma once

#include <memory>

#include "platform/linux/gnome/gnome_bus.h"
#include "platform/linux/gnome/gnome_capture.h"
#include "platform/linux/gnome/gnome_displays.h"
#include "platform/linux/gnome/gnome_input.h"
#include "platform/linux/gnome/gnome_permissions.h"
#include "platform/linux/gnome/gnome_windows.h"
#include "platform/linux/gnome/gnome_words.h"
#include "platform/linux/gnome/mutter_session.h"
#include "platform/linux/gnome/portal_session.h"
#include "platform/linux/gnome/remote_session.h"
#include "platform/linux/gnome/shell_windows.h"
#include "platform/linux/modules/gnome_module.h"
#include "platform/linux/pipewire/pipewire_frames.h"

namespace zandrel::linux::gnome {

// Whether the session bus has Mutter's remote desktop: the mark of a GNOME session.
bool mutterAnswers(Bus& bus);
// Mutter's own remote desktop when it makes sessions without asking the user (GNOME 43 and 44), else
// the screen sharing portal's when it keeps approvals (GNOME 45 and later), else Mutter's (whose
// sentences then say what is missing).
std::unique_ptr<RemoteSession> chooseSession(Bus& bus, pipewire::Frames& frames);

// What a GNOME session gives: Mutter's monitors, their screen cast pictures and its remote desktop's
// input (or the screen sharing portal's); the shell extension's windows; the permission checks and
// the words that are true there.
class GnomeDesktop : public ServerDesktop {
public:
  explicit GnomeDesktop(GnomeHost& host);
  GnomeDesktop(const GnomeDesktop&) = delete;
  GnomeDesktop& operator=(const GnomeDesktop&) = delete;

  Displays& displays() override { return displays_; }
  ScreenCapture& capture() override { return capture_; }
  WindowList& windows() override { return windows_; }
  Workspace& workspace() override { return workspace_; }
  Events& events() override { return input_; }
  Permissions& permissions() override { return permissions_; }
  DisplayServer& server() override { return windows_; }
  const PlatformWords& words() const override { return words_; }

private:
  Bus bus_;
  pipewire::Frames frames_;
  std::unique_ptr<RemoteSession> session_;
  PortalSession* portal_;  // session_ when it is the portal's, else nullptr
  ShellWindows shell_;
  AccessibleFocus focus_;
  AppNames names_;
  GnomeWindows windows_;
  GnomeWorkspace workspace_;
  GnomeDisplays displays_;
  GnomeCapture capture_;
  GnomeInput input_;
  GnomePermissions permissions_;
  PlatformWords words_;
};

}  // namespace zandrel::linux::gnome
