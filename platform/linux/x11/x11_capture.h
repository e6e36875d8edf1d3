#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "platform/capture.h"
#include "platform/linux/x11/x11_capture_image.h"
#include "platform/linux/x11/x11_connection.h"

namespace zandrel::linux::x11 {

// Pictures of an X screen at one pixel per point. Regions come from the root window through shared
// memory (GetImage when that cannot be used); whatever lies off the root or outside every monitor
// is black. A window comes from its own off-screen picture (Composite), so that windows in front
// of it do not show.
class X11Capture : public ScreenCapture {
public:
  explicit X11Capture(X11Connection& x) : x_(x) {}

  std::optional<PixelBuffer> region(Rect region) override;
  std::optional<PixelBuffer> window(uint32_t window, Rect frame) override;

private:
  std::optional<PixelBuffer> grabRoot(xcb_connection_t* c, PixelRect area);
  std::optional<PixelBuffer> composited(xcb_connection_t* c, xcb_window_t top, PixelRect want);

  X11Connection& x_;
  SharedImage shared_;
  // Window pictures wait for the damage events of the window's repaint; a connection of their own
  // keeps those events away from the rest of the backend.
  X11Connection windowX_;
};

// Blackens the parts of picture (showing area of the root) that no monitor shows.
void blackOutsideMonitors(PixelBuffer& picture, PixelRect area, const std::vector<Monitor>& monitors);

}  // namespace zandrel::linux::x11
