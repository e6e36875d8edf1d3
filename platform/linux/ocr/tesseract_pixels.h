#pragma once

#include <optional>
#include <vector>

struct Pix;

namespace zandrel::linux::ocr {

// Where a row of a grey picture has something drawn on it: how many of its pixels differ sharply from
// the pixel to their right or below, and the leftmost and rightmost of them. Flat colour (desktop
// background, empty panes) has none; text, borders and pictures have some.
// The pixels that differ from the one below tell where something begins or ends: none do between
// two lines of text, nor along the middle of a vertical border.
struct RowInk {
  int count = 0;
  int left = 0;
  int right = 0;  // exclusive
  int changesBelow = 0;
  bool operator==(const RowInk&) const = default;
};

// The ink of every row of an 8-bit picture.
std::vector<RowInk> inkPerRow(const Pix* grey);

// A rectangle of pixels, right and bottom exclusive.
struct PixelArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelArea&) const = default;
};

// The part of rows [top, bottom) of a picture width pixels wide that has ink, widened by margin on every
// side within those rows and the picture; nothing when the rows are blank.
std::optional<PixelArea> inkedArea(const std::vector<RowInk>& rows, int top, int bottom, int width, int margin);

// Turns light text on dark ground into dark text on light ground, place by place: every pixel whose
// neighbourhood (radius pixels each way) is dark on average is inverted. A dark window beside a light
// one, or a dark panel inside a light window, each comes out dark on light, which is what the
// recognizer's layout analysis and its network read best.
void darkTextOnLight(Pix* grey, int radius);

}  // namespace zandrel::linux::ocr
