#include "platform/linux/ocr/tesseract_pixels.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zandrel::linux::ocr {

namespace {

// A step in grey between neighbours that counts as ink: faint enough for greyed-out labels (a step of
// 80 or more), well above the dithering and gradients of flat surfaces.
constexpr int kInkStep = 12;

}  // namespace

std::vector<RowInk> inkPerRow(const Pix* grey) {
  auto* pix = const_cast<Pix*>(grey);
  int width = pixGetWidth(pix), height = pixGetHeight(pix), wpl = pixGetWpl(pix);
  const l_uint32* data = pixGetData(pix);
  std::vector<RowInk> rows(static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y) {
    const l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
    const l_uint32* below = y + 1 < height ? row + wpl : row;
    RowInk& ink = rows[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      int here = GET_DATA_BYTE(row, x);
      int right = x + 1 < width ? GET_DATA_BYTE(row, x + 1) : here;
      bool changes = std::abs(here - static_cast<int>(GET_DATA_BYTE(below, x))) > kInkStep;
      ink.changesBelow += changes;
      if (changes || std::abs(here - right) > kInkStep) {
        if (ink.count++ == 0) ink.left = x;
        ink.right = x + 1;
      }
    }
  }
  return rows;
}

std::optional<PixelArea> inkedArea(const std::vector<RowInk>& rows, int top, int bottom, int width, int margin) {
  top = std::max(top, 0);
  bottom = std::min(bottom, static_cast<int>(rows.size()));
  std::optional<PixelArea> area;
  for (int y = top; y < bottom; ++y) {
    const RowInk& ink = rows[static_cast<size_t>(y)];
    if (ink.count == 0) continue;
    if (!area) area = PixelArea{ink.left, y, ink.right, y + 1};
    area->left = std::min(area->left, ink.left);
    area->right = std::max(area->right, ink.right);
    area->bottom = y + 1;
  }
  if (area) {
    *area = {std::max(area->left - margin, 0), std::max(area->top - margin, top),
             std::min(area->right + margin, width), std::min(area->bottom + margin, bottom)};
  }
  return area;
}

void darkTextOnLight(Pix* grey, int radius) {
  int width = pixGetWidth(grey), height = pixGetHeight(grey);
  // Leptonica shrinks the window to fit a small picture, and copies one too small for any window.
  std::unique_ptr<Pix, void (*)(Pix*)> mean(pixBlockconvGray(grey, nullptr, radius, radius),
                                            [](Pix* pix) { pixDestroy(&pix); });
  if (!mean) return;
  l_uint32* data = pixGetData(grey);
  const l_uint32* around = pixGetData(mean.get());
  int wpl = pixGetWpl(grey), aroundWpl = pixGetWpl(mean.get());
  for (int y = 0; y < height; ++y) {
    l_uint32* row = data + static_cast<ptrdiff_t>(y) * wpl;
    const l_uint32* aroundRow = around + static_cast<ptrdiff_t>(y) * aroundWpl;
    for (int x = 0; x < width; ++x) {
      if (GET_DATA_BYTE(aroundRow, x) < 128) SET_DATA_BYTE(row, x, 255 - GET_DATA_BYTE(row, x));
    }
  }
}

}  // namespace zandrel::linux::ocr
