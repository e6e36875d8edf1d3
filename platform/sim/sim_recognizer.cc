#include "platform/sim/sim_recognizer.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zandrel::sim {

std::optional<Recognition> SimRecognizer::recognize(const std::string& path) {
  reads_.push_back(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  auto picture = pictures_.find(bytes);
  if (picture == pictures_.end()) return std::nullopt;
  if (failure_) throw std::runtime_error(*failure_);
  return picture->second;
}

}  // namespace zandrel::sim
