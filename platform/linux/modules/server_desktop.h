#pragma once

#include "platform/capture.h"
#include "platform/displays.h"
#include "platform/events.h"
#include "platform/linux/modules/display_server.h"
#include "platform/permissions.h"
#include "platform/windows.h"
#include "platform/words.h"
#include "platform/workspace.h"

namespace zandrel::linux {

// The parts of the platform that come from the display server, whichever it is (X11, Wayland).
class ServerDesktop {
public:
  virtual ~ServerDesktop() = default;
  virtual Displays& displays() = 0;
  virtual ScreenCapture& capture() = 0;
  virtual WindowList& windows() = 0;
  virtual Workspace& workspace() = 0;
  virtual Events& events() = 0;
  virtual Permissions& permissions() = 0;
  virtual DisplayServer& server() = 0;
  virtual const PlatformWords& words() const = 0;
};

}  // namespace zandrel::linux
