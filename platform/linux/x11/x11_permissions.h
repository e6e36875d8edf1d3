#pragma once

#include "platform/linux/modules/session_loader.h"
#include "platform/linux/x11/x11_connection.h"
#include "platform/permissions.h"

#include <string>

namespace zandrel::linux::x11 {

// X11 has no per-process permissions, so each permission is what it takes to work:
// - screen recording: the X display answers a capture of one pixel of the root window;
// - accessibility: the display has XTest, and the AT-SPI registry answers on the accessibility bus.
// Checks never start a service that is not running. The only thing a request can change is the
// session's accessibility switch (org.a11y.Status IsEnabled), which tells toolkits to expose their
// controls; there is nothing to ask for screen capture. The bus calls are the session module's, which
// the first check that gets as far as the session bus loads.
class X11Permissions : public Permissions {
public:
  X11Permissions(X11Connection& x, SessionLoader& session) : x_(x), session_(session) {}
  bool screenRecording() override;
  bool accessibility() override;
  bool requestScreenRecording() override { return screenRecording(); }
  bool requestAccessibility() override;
  std::string sessionNote() override;

private:
  bool haveXTest();
  X11Connection& x_;
  SessionLoader& session_;
};

}  // namespace zandrel::linux::x11
