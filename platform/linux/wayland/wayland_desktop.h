#pragma once

#include <memory>

#include "platform/linux/modules/server_desktop.h"
#include "platform/linux/modules/session_loader.h"
#include "platform/linux/system/app_names.h"
#include "platform/linux/wayland/compositor_facts.h"
#include "platform/linux/wayland/wayland_capture.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/linux/wayland/wayland_display_server.h"
#include "platform/linux/wayland/wayland_displays.h"
#include "platform/linux/wayland/wayland_input.h"
#include "platform/linux/wayland/wayland_permissions.h"
#include "platform/linux/wayland/wayland_windows.h"
#include "platform/linux/wayland/wayland_words.h"
#include "platform/linux/wayland/wayland_workspace.h"

namespace zandrel::linux::wayland {

// A connection to the compositor of WAYLAND_DISPLAY when it offers everything this backend drives
// the desktop with (screen copy, virtual pointer and keyboard, the toplevel list, the output layout,
// a seat); nullptr otherwise, and then the session is driven through GNOME's or X11's means if it can
// be. *answered (when given) tells whether a compositor answered at all.
std::unique_ptr<Connection> connectWlroots(bool* answered = nullptr);

// The IPC of the compositor this session runs (connectCompositorFacts), where this build has it.
std::unique_ptr<CompositorFacts> compositorFacts();

// What a wlroots desktop gives: the outputs and their pictures, the toplevels with the compositor's
// facts, input through virtual devices, the permission checks and the words that are true there.
class WaylandDesktop : public ServerDesktop {
public:
  // facts may be nullptr: a compositor without an IPC this program reads.
  WaylandDesktop(std::unique_ptr<Connection> wayland, std::unique_ptr<CompositorFacts> facts, SessionLoader& session,
                 AppNames& names, Clock& clock)
      : wayland_(std::move(wayland)), facts_(std::move(facts)), displays_(*wayland_), capture_(*wayland_),
        windows_(*wayland_, names, facts_.get()), workspace_(windows_, names), server_(windows_),
        input_(*wayland_, clock), permissions_(*wayland_, session, facts_ != nullptr) {}
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  Displays& displays() override { return displays_; }
  ScreenCapture& capture() override { return capture_; }
  WindowList& windows() override { return windows_; }
  Workspace& workspace() override { return workspace_; }
  Events& events() override { return input_; }
  Permissions& permissions() override { return permissions_; }
  DisplayServer& server() override { return server_; }
  const PlatformWords& words() const override { return words_; }

private:
  std::unique_ptr<Connection> wayland_;
  std::unique_ptr<CompositorFacts> facts_;
  WaylandDisplays displays_;
  WaylandCapture capture_;
  WaylandWindows windows_;
  WaylandWorkspace workspace_;
  WaylandDisplayServer server_;
  WaylandInput input_;
  WaylandPermissions permissions_;
  PlatformWords words_ = waylandWords();
};

}  // namespace zandrel::linux::wayland
