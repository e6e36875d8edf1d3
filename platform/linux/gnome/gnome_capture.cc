#include "platform/linux/gnome/gnome_capture.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace zandrel::linux::gnome {

namespace {

// The largest picture side the image pipeline takes; also keeps the casts below in range.
constexpr double kMaxPixels = 32767;
// The first frame of a newly connected stream comes after PipeWire's negotiation; later ones are
// already there.
constexpr int kFrameMs = 3000;

}  // namespace

std::optional<PixelBuffer> GnomeCapture::region(Rect region) {
  lastError_.clear();
  MonitorLayout layout = session_.layout();
  if (layout.empty()) {
    lastError_ = "Mutter reports no monitor";
    return std::nullopt;
  }
  double density = layout.densityOver(layout.toStage(region));
  Rect want = onPixelEdges(layout.toStage(region), density);
  double wide = std::round(want.width * density), high = std::round(want.height * density);
  if (!(wide >= 1 && high >= 1 && wide <= kMaxPixels && high <= kMaxPixels)) return std::nullopt;
  std::optional<std::vector<CastStream>> streams = session_.streams(&lastError_);
  if (!streams) return std::nullopt;
  std::optional<PixelBuffer> canvas;
  try {
    for (const CastStream& stream : *streams) {
      Monitor monitor{stream.connector, stream.logical, 1, false, 0, 0};
      bool touches = monitor.logical.x < want.maxX() && want.x < monitor.logical.maxX() &&
                     monitor.logical.y < want.maxY() && want.y < monitor.logical.maxY();
      if (!touches) continue;
      PixelBuffer picture = session_.frames().frame(stream.node, kFrameMs);
      std::optional<MonitorPart> part = partOf(monitor, want, density, picture.width(), picture.height());
      if (!part) continue;
      // A region that one monitor shows whole at its own density is that monitor's picture as it came.
      if (part->width == wide && part->height == high && part->fromX == 0 && part->fromY == 0 &&
          part->fromWidth == picture.width() && part->fromHeight == picture.height() && part->width == picture.width() &&
          part->height == picture.height()) {
        return picture;
      }
      if (!canvas) canvas = PixelBuffer(static_cast<int32_t>(wide), static_cast<int32_t>(high));
      place(*canvas, picture, *part);
    }
  } catch (const std::bad_alloc&) {
    lastError_ = "out of memory";
    return std::nullopt;
  } catch (const std::runtime_error& error) {
    lastError_ = error.what();
    return std::nullopt;
  }
  if (!canvas) canvas = PixelBuffer(static_cast<int32_t>(wide), static_cast<int32_t>(high));
  return canvas;
}

std::optional<PixelBuffer> GnomeCapture::window(uint32_t window, Rect frame) {
  if (windowExists_ && !windowExists_(window)) return std::nullopt;
  return region(frame);
}

}  // namespace zandrel::linux::gnome
