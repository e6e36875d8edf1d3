#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/text_recognizer.h"

namespace zandrel::sim {

// Pictures are files of the simulated disk: the recognizer reads the file named, and when its bytes
// are those of a picture the test described, it sees that picture's text. A missing file, or bytes it
// was not told about, are not a picture, just as for a real decoder.
class SimTextRecognizer : public TextRecognizer {
public:
  explicit SimTextRecognizer(Files& files) : files_(files) {}
  std::optional<Recognition> recognize(const std::string& path) override;

  // Test controls.
  void describe(const std::string& bytes, Recognition picture) { pictures_[bytes] = std::move(picture); }
  // Makes every recognition fail as a broken engine does.
  void failWith(std::string message) { failure_ = std::move(message); }
  // Pictures wider or taller than this many pixels are refused as a real engine refuses them.
  void limitSide(int64_t pixels) { maxSide_ = pixels; }
  // Paths read so far, in order.
  const std::vector<std::string>& reads() const { return reads_; }

private:
  Files& files_;
  std::map<std::string, Recognition> pictures_;
  std::optional<std::string> failure_;
  std::vector<std::string> reads_;
  std::optional<int64_t> maxSide_;
};

}  // namespace zandrel::sim
