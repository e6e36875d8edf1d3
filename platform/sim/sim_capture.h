#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/capture.h"
#include "platform/sim/sim_displays.h"
#include "platform/sim/sim_windows.h"

namespace zandrel::sim {

// A screen whose pictures are made of known colours, so that tests can check scaling and cropping
// by pixels. The displays show the desktop colour, the painted areas on top, then the windows of
// the window list, each filled with its own colour, the front one last; whatever no display covers
// is black, as on a real screen.
class SimCapture : public ScreenCapture {
public:
  // A colour for the point at the centre of a pixel, as 0xRRGGBB.
  using Pattern = std::function<uint32_t(Point)>;

  static constexpr uint32_t kDesktopColour = 0x336699;
  static constexpr uint32_t kWindowColour = 0xe0e0e0;

  SimCapture(SimDisplays& displays, SimWindows& windows) : displays_(displays), windows_(windows) {}

  std::optional<PixelBuffer> region(Rect region) override;
  std::optional<PixelBuffer> window(uint32_t window, Rect frame) override;

  // Test controls.
  // Pixels per screen point, the same on every display.
  double pixelsPerPoint = 1;
  // When set, every capture returns nothing, as when the platform does not permit capture.
  bool refuse = false;
  // Paints an area of the screen (screen points), on top of what was painted before.
  void paint(Rect area, uint32_t rgb);
  void paint(Rect area, Pattern pattern);
  // A window's picture is one colour, kWindowColour unless set here.
  void setWindowColour(uint32_t window, uint32_t rgb) { windowColours_[window] = rgb; }

  // Every capture asked for, in order.
  std::vector<Rect> regionRequests;
  std::vector<std::pair<uint32_t, Rect>> windowRequests;

private:
  struct Layer {
    Rect area;
    Pattern pattern;
  };
  void fill(PixelBuffer& picture, double originX, double originY, Rect area, const Pattern& pattern) const;
  void fillOnDisplays(PixelBuffer& picture, double originX, double originY, Rect area, const Pattern& pattern,
                      const std::vector<Display>& shown) const;
  uint32_t colourOf(uint32_t window) const;

  SimDisplays& displays_;
  SimWindows& windows_;
  std::vector<Layer> layers_;
  std::map<uint32_t, uint32_t> windowColours_;
};

}  // namespace zandrel::sim
