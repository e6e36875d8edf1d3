#pragma once

#include <stdexcept>
#include <string>

namespace zandrel {

// The failure of a tool, worded for the bot: the message reaches it unchanged.
class TargetError : public std::runtime_error {
public:
  explicit TargetError(const std::string& message) : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

}  // namespace zandrel
