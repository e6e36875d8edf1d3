/*
 * Finds a picture by the bytes of the file, not by its path, after logging the path; a set failure
 * throws only for bytes that match a described picture.
 */
#include "platform/sim/sim_recognizer.h"

#include <cstdint>
#include <stdexcept>

namespace zandrel::sim {

std::optional<Recognition> SimRecognizer::recognize(const std::string& path) {
  reads_.push_back(path);
  std::optional<std::string> bytes = files_.read(path, UINT64_MAX);
  if (!bytes) return std::nullopt;
  auto picture = pictures_.find(*bytes);
  if (picture == pictures_.end()) return std::nullopt;
  if (failure_) throw std::runtime_error(*failure_);
  return picture->second;
}

}  // namespace zandrel::sim
