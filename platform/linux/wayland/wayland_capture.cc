#include "platform/linux/wayland/wayland_capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace zandrel::linux::wayland {

namespace {

// The largest picture side wlroots and the image pipeline take; also keeps the casts below in range.
constexpr double kMaxPixels = 32767;

int32_t pixel(double value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

Rect onPixelEdges(Rect region, double density) {
  double left = std::round(region.x * density), top = std::round(region.y * density);
  double right = std::round(region.maxX() * density), bottom = std::round(region.maxY() * density);
  return Rect{left / density, top / density, (right - left) / density, (bottom - top) / density};
}

std::optional<OutputPart> partOf(const LayoutOutput& output, Rect region, double density) {
  // The output's rectangle in the picture's pixels, cut to the picture.
  double left = (output.logical.x - region.x) * density, top = (output.logical.y - region.y) * density;
  int32_t x0 = std::max(pixel(left), 0), y0 = std::max(pixel(top), 0);
  int32_t x1 = std::min(pixel(left + output.logical.width * density), pixel(region.width * density));
  int32_t y1 = std::min(pixel(top + output.logical.height * density), pixel(region.height * density));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  // The logical pixels of the output those picture pixels show, widened to whole ones.
  double bx0 = x0 / density + region.x - output.logical.x, by0 = y0 / density + region.y - output.logical.y;
  double bx1 = x1 / density + region.x - output.logical.x, by1 = y1 / density + region.y - output.logical.y;
  OutputBox box{static_cast<int32_t>(std::floor(bx0)), static_cast<int32_t>(std::floor(by0)), 0, 0};
  box.width = std::min(static_cast<int32_t>(std::ceil(bx1)), static_cast<int32_t>(output.logical.width)) - box.x;
  box.height = std::min(static_cast<int32_t>(std::ceil(by1)), static_cast<int32_t>(output.logical.height)) - box.y;
  if (box.width <= 0 || box.height <= 0) return std::nullopt;
  return OutputPart{x0, y0, x1 - x0, y1 - y0, box};
}

void place(PixelBuffer& canvas, const PixelBuffer& from, const OutputPart& part) {
  // The picture of the box came at its own density: each canvas pixel takes the pixel of `from`
  // that shows the same place. Equal densities make this a straight copy of rows.
  double sx = static_cast<double>(from.width()) / part.box.width;
  double sy = static_cast<double>(from.height()) / part.box.height;
  double density = static_cast<double>(part.width) / part.box.width;  // canvas pixels per logical
  std::vector<int32_t> columns(static_cast<size_t>(part.width));
  bool straight = from.width() == part.width;
  for (int32_t i = 0; i < part.width; ++i) {
    double logical = (i + 0.5) / density;
    columns[static_cast<size_t>(i)] = std::clamp(static_cast<int32_t>(logical * sx), 0, from.width() - 1);
    straight = straight && columns[static_cast<size_t>(i)] == i;
  }
  for (int32_t row = 0; row < part.height; ++row) {
    double logical = (row + 0.5) * part.box.height / part.height;
    int32_t y = std::clamp(static_cast<int32_t>(logical * sy), 0, from.height() - 1);
    auto* out = reinterpret_cast<uint32_t*>(canvas.row(part.y + row)) + part.x;
    const auto* in = reinterpret_cast<const uint32_t*>(from.row(y));
    if (straight) {
      std::memcpy(out, in, static_cast<size_t>(part.width) * PixelBuffer::kBytesPerPixel);
    } else {
      for (int32_t i = 0; i < part.width; ++i) out[i] = in[columns[static_cast<size_t>(i)]];
    }
  }
}

std::optional<PixelBuffer> WaylandCapture::region(Rect region) {
  if (!wayland_.get()) return std::nullopt;
  Layout layout = Layout::of(wayland_.outputs());
  if (layout.empty()) return std::nullopt;
  double density = layout.densityOver(layout.toLayout(region));
  Rect want = onPixelEdges(layout.toLayout(region), density);
  double wide = std::round(want.width * density), high = std::round(want.height * density);
  if (!(wide >= 1 && high >= 1 && wide <= kMaxPixels && high <= kMaxPixels)) return std::nullopt;
  std::vector<std::pair<const LayoutOutput*, OutputPart>> parts;
  for (const LayoutOutput& output : layout.outputs()) {
    if (std::optional<OutputPart> part = partOf(output, want, density)) parts.emplace_back(&output, *part);
  }
  // A region that one output shows whole at its own density is that output's picture as it came.
  if (parts.size() == 1 && parts[0].second.width == wide && parts[0].second.height == high) {
    const auto& [output, part] = parts[0];
    std::optional<PixelBuffer> picture = copier_.copy(wayland_, wayland_.wlOutput(output->id), part.box);
    if (picture && picture->width() == part.width && picture->height() == part.height) return picture;
    if (!picture) return std::nullopt;
  }
  std::optional<PixelBuffer> canvas;
  try {
    canvas = PixelBuffer(static_cast<int32_t>(wide), static_cast<int32_t>(high));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (const auto& [output, part] : parts) {
    std::optional<PixelBuffer> picture = copier_.copy(wayland_, wayland_.wlOutput(output->id), part.box);
    if (!picture) return std::nullopt;
    place(*canvas, *picture, part);
  }
  return canvas;
}

std::optional<PixelBuffer> WaylandCapture::window(uint32_t window, Rect frame) {
  if (!wayland_.get() || !wayland_.toplevel(window)) return std::nullopt;
  return region(frame);
}

}  // namespace zandrel::linux::wayland
