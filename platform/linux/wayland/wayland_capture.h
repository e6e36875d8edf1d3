#pragma once

#include "platform/capture.h"
#include "platform/linux/wayland/layout.h"
#include "platform/linux/wayland/screencopy.h"
#include "platform/linux/wayland/wayland_connection.h"

namespace zandrel::linux::wayland {

// Pictures of the outputs through the compositor's screen copy, at the highest pixel density of the
// outputs a region touches; whatever no output shows is black.
class WaylandCapture : public ScreenCapture {
public:
  explicit WaylandCapture(Connection& wayland) : wayland_(wayland) {}

  std::optional<PixelBuffer> region(Rect region) override;
  // wlroots copies whole outputs only, never one window's own surface: a window's picture is its
  // frame cut from the outputs, so the parts of it that other windows cover show those windows.
  std::optional<PixelBuffer> window(uint32_t window, Rect frame) override;

private:
  Connection& wayland_;
  Screencopy copier_;
};

// The part of one output's picture that falls inside a picture of the layout: the rectangle of the
// picture (its pixels) it covers, and the box of the output (its logical pixels) to copy for it.
struct OutputPart {
  int32_t x = 0, y = 0, width = 0, height = 0;  // in the picture
  OutputBox box;                                // in the output
};

// The region (layout coordinates) moved out to the nearest pixel edges at density: a picture of it
// covers the pixels from its rounded left and top edges to its rounded right and bottom ones, so two
// regions that share an edge share its pixel whatever their sizes.
Rect onPixelEdges(Rect region, double density);

// Where output shows in a picture of region (layout coordinates) taken at density; nothing when it
// does not show there.
std::optional<OutputPart> partOf(const LayoutOutput& output, Rect region, double density);

// Copies from, a picture of part.box at whatever density it came, into part's rectangle of canvas,
// scaling by the nearest pixel when the densities differ.
void place(PixelBuffer& canvas, const PixelBuffer& from, const OutputPart& part);

}  // namespace zandrel::linux::wayland
