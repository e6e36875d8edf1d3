/*
 * Answers from a table keyed by file contents, so two paths with the same bytes give the same
 * text. Unreadable or unknown bytes give nothing, then a set failure throws, and only after that
 * is the size limit applied.
 */
#include "platform/sim/sim_text_recognizer.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace zandrel::sim {

std::optional<Recognition> SimTextRecognizer::recognize(const std::string& path) {
  reads_.push_back(path);
  std::optional<std::string> bytes = files_.read(path, UINT64_MAX);
  if (!bytes) return std::nullopt;
  auto picture = pictures_.find(*bytes);
  if (picture == pictures_.end()) return std::nullopt;
  if (failure_) throw std::runtime_error(*failure_);
  const Recognition& seen = picture->second;
  // A side equal to the limit passes: with a limit of 4000, 4000 by 3000 is read and 4001 by 10
  // throws.
  if (maxSide_ && std::max(seen.width, seen.height) > *maxSide_) {
    throw PictureTooLarge("the picture is " + std::to_string(seen.width) + " by " + std::to_string(seen.height) +
                          " pixels, more than " + std::to_string(*maxSide_) + " on a side");
  }
  return picture->second;
}

}  // namespace zandrel::sim
