#include "platform/sim/sim_capture.h"

#include <algorithm>
#include <cmath>

namespace zandrel::sim {

namespace {

// Pixel edges are the point edges times the density, rounded half away from zero, like a real
// screen that snaps a region to its pixel grid.
int32_t pixelEdge(double points, double density) { return static_cast<int32_t>(std::round(points * density)); }

void put(PixelBuffer& picture, int32_t x, int32_t y, uint32_t rgb) {
  uint8_t* p = picture.row(y) + static_cast<size_t>(x) * PixelBuffer::kBytesPerPixel;
  p[0] = rgb & 0xff;
  p[1] = (rgb >> 8) & 0xff;
  p[2] = (rgb >> 16) & 0xff;
  p[3] = 0;
}

}  // namespace

void SimCapture::paint(Rect area, uint32_t rgb) {
  layers_.push_back({area, [rgb](Point) { return rgb; }});
}

void SimCapture::paint(Rect area, Pattern pattern) { layers_.push_back({area, std::move(pattern)}); }

// Fills the pixels of area inside a picture whose top-left pixel edge is at (originX, originY) in
// pixel units of the whole screen.
void SimCapture::fill(PixelBuffer& picture, double originX, double originY, Rect area,
                      const Pattern& pattern) const {
  double d = pixelsPerPoint;
  int32_t x0 = std::max(pixelEdge(area.x, d) - static_cast<int32_t>(originX), 0);
  int32_t x1 = std::min(pixelEdge(area.maxX(), d) - static_cast<int32_t>(originX), picture.width());
  int32_t y0 = std::max(pixelEdge(area.y, d) - static_cast<int32_t>(originY), 0);
  int32_t y1 = std::min(pixelEdge(area.maxY(), d) - static_cast<int32_t>(originY), picture.height());
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      put(picture, x, y, pattern({(originX + x + 0.5) / d, (originY + y + 0.5) / d}));
    }
  }
}

std::optional<PixelBuffer> SimCapture::region(Rect region) {
  regionRequests.push_back(region);
  if (refuse) return std::nullopt;
  double d = pixelsPerPoint;
  int32_t left = pixelEdge(region.x, d);
  int32_t top = pixelEdge(region.y, d);
  PixelBuffer picture(pixelEdge(region.maxX(), d) - left, pixelEdge(region.maxY(), d) - top);
  std::vector<Display> shown = displays_.activeDisplays();
  fillOnDisplays(picture, left, top, {-1e9, -1e9, 2e9, 2e9}, [](Point) { return kDesktopColour; }, shown);
  for (const Layer& layer : layers_) fillOnDisplays(picture, left, top, layer.area, layer.pattern, shown);
  for (auto it = windows_.entries.rbegin(); it != windows_.entries.rend(); ++it) {
    if (!it->bounds || !it->number) continue;
    uint32_t rgb = colourOf(static_cast<uint32_t>(*it->number));
    fillOnDisplays(picture, left, top, *it->bounds, [rgb](Point) { return rgb; }, shown);
  }
  return picture;
}

// Paint and windows show only where a display is.
void SimCapture::fillOnDisplays(PixelBuffer& picture, double originX, double originY, Rect area,
                                const Pattern& pattern, const std::vector<Display>& shown) const {
  for (const Display& display : shown) {
    const Rect& b = display.bounds;
    double x0 = std::max(area.x, b.x), y0 = std::max(area.y, b.y);
    double x1 = std::min(area.maxX(), b.maxX()), y1 = std::min(area.maxY(), b.maxY());
    if (x1 > x0 && y1 > y0) fill(picture, originX, originY, {x0, y0, x1 - x0, y1 - y0}, pattern);
  }
}

uint32_t SimCapture::colourOf(uint32_t window) const {
  auto it = windowColours_.find(window);
  return it == windowColours_.end() ? kWindowColour : it->second;
}

std::optional<PixelBuffer> SimCapture::window(uint32_t window, Rect frame) {
  windowRequests.emplace_back(window, frame);
  // Like a real window server, only windows that are there have a picture.
  if (refuse || !windows_.find(window)) return std::nullopt;
  uint32_t rgb = colourOf(window);
  double d = pixelsPerPoint;
  PixelBuffer picture(pixelEdge(frame.maxX(), d) - pixelEdge(frame.x, d),
                      pixelEdge(frame.maxY(), d) - pixelEdge(frame.y, d));
  for (int32_t y = 0; y < picture.height(); ++y) {
    for (int32_t x = 0; x < picture.width(); ++x) put(picture, x, y, rgb);
  }
  return picture;
}

}  // namespace zandrel::sim
