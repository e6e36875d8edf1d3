#pragma once

#include "platform/linux/modules/server_desktop.h"
#include "platform/linux/modules/session_loader.h"
#include "platform/linux/system/app_names.h"
#include "platform/linux/x11/x11_capture.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_display_server.h"
#include "platform/linux/x11/x11_displays.h"
#include "platform/linux/x11/x11_ewmh.h"
#include "platform/linux/x11/x11_input.h"
#include "platform/linux/x11/x11_permissions.h"
#include "platform/linux/x11/x11_windows.h"
#include "platform/linux/x11/x11_words.h"
#include "platform/linux/x11/x11_workspace.h"

namespace zandrel::linux::x11 {

// What an X11 desktop gives: the screen and its pictures, the window manager's windows, input
// through XTest, the permission checks and the words that are true there. One connection serves all.
class X11Desktop : public ServerDesktop {
public:
  X11Desktop(SessionLoader& session, AppNames& names, Clock& clock)
      : displays_(x_), capture_(x_), ewmh_(x_), windows_(ewmh_, names), workspace_(ewmh_, names),
        server_(ewmh_, windows_), input_(x_, clock), permissions_(x_, session) {}
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  Displays& displays() override { return displays_; }
  ScreenCapture& capture() override { return capture_; }
  WindowList& windows() override { return windows_; }
  Workspace& workspace() override { return workspace_; }
  Events& events() override { return input_; }
  Permissions& permissions() override { return permissions_; }
  DisplayServer& server() override { return server_; }
  const PlatformWords& words() const override { return words_; }

private:
  X11Connection x_;
  X11Displays displays_;
  X11Capture capture_;
  Ewmh ewmh_;
  X11Windows windows_;
  X11Workspace workspace_;
  X11DisplayServer server_;
  X11Input input_;
  X11Permissions permissions_;
  PlatformWords words_ = x11Words();
};

}  // namespace zandrel::linux::x11
