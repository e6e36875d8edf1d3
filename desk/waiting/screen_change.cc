#include "desk/waiting/screen_change.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zandrel {

namespace {

// Colour differences up to this many levels are noise (dithering, a scaler's rounding).
constexpr int kNoiseLevels = 24;
// Carets are one or two pixels wide, wider on dense screens, and as tall as a line of text.
constexpr double kCaretWidth = 4;
constexpr double kCaretHeight = 64;

bool differs(const uint8_t* a, const uint8_t* b) {
  for (int channel = 0; channel < 3; ++channel) {
    if (std::abs(int{a[channel]} - int{b[channel]}) > kNoiseLevels) return true;
  }
  return false;
}

}  // namespace

std::optional<Rect> changedArea(const PixelBuffer& before, const PixelBuffer& after) {
  if (before.width() != after.width() || before.height() != after.height()) {
    return Rect{0, 0, static_cast<double>(after.width()), static_cast<double>(after.height())};
  }
  int32_t left = after.width(), top = after.height(), right = -1, bottom = -1;
  size_t rowBytes = static_cast<size_t>(after.width()) * PixelBuffer::kBytesPerPixel;
  for (int32_t y = 0; y < after.height(); ++y) {
    const uint8_t* a = before.row(y);
    const uint8_t* b = after.row(y);
    // Most rows of a still screen are equal byte for byte; only the others are looked at closely.
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    for (int32_t x = 0; x < after.width(); ++x) {
      size_t at = static_cast<size_t>(x) * PixelBuffer::kBytesPerPixel;
      if (!differs(a + at, b + at)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return std::nullopt;
  return Rect{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left + 1),
              static_cast<double>(bottom - top + 1)};
}

bool isCaretBlink(const Rect& change) { return change.width <= kCaretWidth && change.height <= kCaretHeight; }

}  // namespace zandrel
