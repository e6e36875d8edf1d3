#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zandrel {

// A box in a picture as fractions of the picture's size: 0 to 1 on both axes, origin at the bottom
// left, y growing upwards.
struct UnitRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  bool operator==(const UnitRect&) const = default;
};

// A part of a line's text that the recognizer can place: the bytes [begin, end) of the text.
struct TextPiece {
  size_t begin = 0;
  size_t end = 0;
  UnitRect box;
};

// One line of recognised text: its best reading, its box, and the boxes of the pieces it was read
// from (words, or finer). The box of any range of the text is made from the pieces it overlaps.
struct TextLine {
  std::string text;
  UnitRect box;
  std::vector<TextPiece> pieces;
};

struct Recognition {
  int64_t width = 0;   // of the picture, in pixels
  int64_t height = 0;
  std::vector<TextLine> lines;  // in the recognizer's order
};

// A picture the recognizer can decode but not read: too wide for its engine, or too many pixels to
// hold in memory. what() names the picture's size and the limit it passes.
class PictureTooLarge : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads text in pictures. Abstract so that tests can say what a picture holds.
class TextRecognizer {
public:
  virtual ~TextRecognizer() = default;
  // Reads the first picture in the file and recognises its text. Returns nothing when the file
  // cannot be opened or is not a picture it can decode; throws PictureTooLarge for a picture beyond
  // its limits and std::runtime_error when the recognition itself fails.
  virtual std::optional<Recognition> recognize(const std::string& path) = 0;
};

}  // namespace zandrel
