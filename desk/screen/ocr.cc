#include "desk/screen/ocr.h"

#include <cmath>
#include <limits>

#include "desk/base/args.h"
#include "desk/base/target_error.h"
#include "desk/screen/ocr_copy.h"

namespace zandrel {

namespace {

// Deletes the capture file when the tool is done with it, on every way out.
class DeleteWhenDone {
public:
  DeleteWhenDone(Files& files, std::optional<std::string> file) : files_(files), file_(std::move(file)) {}
  ~DeleteWhenDone() {
    if (file_) files_.remove(*file_);
  }
  DeleteWhenDone(const DeleteWhenDone&) = delete;
  DeleteWhenDone& operator=(const DeleteWhenDone&) = delete;

private:
  Files& files_;
  std::optional<std::string> file_;
};

struct Placement {
  double width;  // of the picture, in pixels
  double height;
  double scale;
};

// One coordinate in image pixels, rounded half away from zero. Normalised boxes carry the rounding
// noise of their division by the picture's size, so the value is first taken to a millionth of a
// pixel: a centre that lay exactly on a half pixel still rounds away from zero.
int64_t imageCoordinate(double value, const Placement& placement) {
  double snapped = std::round(value * 1e6) / 1e6;
  double rounded = std::round(snapped);
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) {
    throw TargetError("OCR failed: \"scale\" " + numberText(placement.scale) +
                      " puts the text outside the range of positions");
  }
  return static_cast<int64_t>(rounded);
}

std::pair<int64_t, int64_t> centre(const UnitRect& box, const Placement& placement) {
  // The recognizer's y grows upwards from the bottom, the image's downwards from the top.
  return {imageCoordinate(box.midX() * placement.width * placement.scale, placement),
          imageCoordinate((1 - box.midY()) * placement.height * placement.scale, placement)};
}

// The box of the bytes [begin, end) of a line: the union of the pieces that overlap them.
std::optional<UnitRect> rangeBox(const TextLine& line, size_t begin, size_t end) {
  std::optional<UnitRect> box;
  for (const TextPiece& piece : line.pieces) {
    if (piece.end <= begin || piece.begin >= end) continue;
    if (!box) {
      box = piece.box;
      continue;
    }
    double left = std::min(box->x, piece.box.x);
    double bottom = std::min(box->y, piece.box.y);
    double right = std::max(box->x + box->width, piece.box.x + piece.box.width);
    double top = std::max(box->y + box->height, piece.box.y + piece.box.height);
    box = UnitRect{left, bottom, right - left, top - bottom};
  }
  return box;
}

// The words of a line split at U+0020 only, each placed at its own occurrence: the search for a word
// starts where the previous match ended.
Json lineWords(const TextLine& line, const Placement& placement) {
  Json words = Json::array();
  const std::string& text = line.text;
  size_t searchStart = 0;
  size_t position = 0;
  while (position < text.size()) {
    size_t space = text.find(' ', position);
    if (space == std::string::npos) space = text.size();
    std::string word = text.substr(position, space - position);
    position = space + 1;
    if (word.empty()) continue;
    size_t found = text.find(word, searchStart);
    if (found == std::string::npos) continue;
    searchStart = found + word.size();
    std::optional<UnitRect> box = rangeBox(line, found, found + word.size());
    if (!box) continue;
    auto [x, y] = centre(*box, placement);
    words.push_back({{"t", word}, {"x", x}, {"y", y}});
  }
  return words;
}

Json readText(const Recognition& picture, double scale) {
  Placement placement{static_cast<double>(picture.width), static_cast<double>(picture.height), scale};
  Json lines = Json::array();
  std::string summary;
  for (const TextLine& line : picture.lines) {
    auto [x, y] = centre(line.box, placement);
    if (!lines.empty()) summary += '\n';
    summary += "\"" + line.text + "\" at (" + std::to_string(x) + "," + std::to_string(y) + ")";
    lines.push_back({{"text", line.text}, {"x", x}, {"y", y}, {"words", lineWords(line, placement)}});
  }
  return {{"text", summary}, {"lines", std::move(lines)}};
}

}  // namespace

Json ocr(DeskState&, Platform& platform, const OcrRequest& request) {
  const std::string& file = request.file;

  std::optional<std::string> capture = captureFile(platform.files, file);
  DeleteWhenDone deleteCapture(platform.files, capture);

  // A capture is read through its resolved path, so that the file deleted is the file read.
  std::optional<Recognition> picture;
  try {
    picture = platform.recognizer.recognize(capture ? *capture : file);
  } catch (const PictureTooLarge& tooLarge) {
    throw TargetError(std::string("OCR failed: ") + tooLarge.what() +
                      ". Zoom into a smaller area and read that capture instead.");
  }
  if (!picture) throw TargetError("OCR failed: could not read the capture");
  return readText(*picture, request.scale);
}

}  // namespace zandrel
