#include "platform/linux/x11/x11_capture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

namespace {

void blacken(PixelBuffer& picture, int32_t row, int32_t from, int32_t to) {
  if (to > from) {
    std::memset(picture.row(row) + static_cast<size_t>(from) * PixelBuffer::kBytesPerPixel, 0,
                static_cast<size_t>(to - from) * PixelBuffer::kBytesPerPixel);
  }
}

}  // namespace

void blackOutsideMonitors(PixelBuffer& picture, PixelRect area, const std::vector<Monitor>& monitors) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t row = 0; row < picture.height(); ++row) {
    int32_t y = area.y + row;
    spans.clear();
    for (const Monitor& m : monitors) {
      if (y >= m.y && y < m.y + m.height) spans.emplace_back(m.x - area.x, m.x + m.width - area.x);
    }
    std::sort(spans.begin(), spans.end());
    int32_t covered = 0;
    for (auto [from, to] : spans) {
      blacken(picture, row, covered, std::min(from, picture.width()));
      covered = std::max(covered, std::min(to, picture.width()));
    }
    blacken(picture, row, std::max(covered, 0), picture.width());
  }
}

std::optional<PixelBuffer> X11Capture::grabRoot(xcb_connection_t* c, PixelRect area) {
  if (std::optional<PixelBuffer> picture = shared_.get(c, x_.generation(), x_.root(), area)) return picture;
  return getImage(c, x_.root(), area);
}

std::optional<PixelBuffer> X11Capture::region(Rect region) {
  xcb_connection_t* c = x_.get();
  if (!c) return std::nullopt;
  xcb_get_geometry_cookie_t rootGeometry = xcb_get_geometry(c, x_.root());
  std::vector<Monitor> monitors = x_.monitors();
  auto root = xreply(awaitReply<xcb_get_geometry_reply_t>(c, rootGeometry, nullptr));
  if (!root || monitors.empty()) return std::nullopt;
  const Monitor& main = monitors[X11Connection::mainIndex(monitors)];
  PixelRect want = pixelsOf(region.x + main.x, region.y + main.y, region.width, region.height);
  if (want.empty()) return std::nullopt;
  PixelRect have = intersection(want, {0, 0, root->width, root->height});

  std::optional<PixelBuffer> picture;
  if (have == want) {
    picture = grabRoot(c, want);
  } else {
    // X refuses a GetImage that reaches beyond the root; the part on it goes onto a black canvas.
    try {
      picture = PixelBuffer(want.width, want.height);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    if (!have.empty()) {
      std::optional<PixelBuffer> part = grabRoot(c, have);
      if (!part) return std::nullopt;
      paste(*picture, *part, have.x - want.x, have.y - want.y);
    }
  }
  if (picture) blackOutsideMonitors(*picture, want, monitors);
  return picture;
}

}  // namespace zandrel::linux::x11
