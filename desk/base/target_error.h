#pragma once

#include <stdexcept>
#include <string>

namespace zandrel {

// The failure of a tool, worded for the bot: the message reaches it unchanged. It is kept whole
// beside what(), which would end at the first NUL of a name quoted from the request.
class TargetError : public std::runtime_error {
public:
  explicit TargetError(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& message() const { return message_; }

private:
  std::string message_;
};

}  // namespace zandrel
