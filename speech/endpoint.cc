#include "speech/endpoint.h"

#include <charconv>
#include <string>

namespace zandrel::speech {

int64_t parseEndpointMs(std::optional<std::string_view> argument) {
  if (!argument) return 0;
  std::string_view text = *argument;
  // from_chars takes a leading "-" but not a "+"; after either sign a digit must follow, so that
  // "+-5" and "--5" are refused.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  // Parsing with the sign in place keeps the most negative value, whose magnitude has no
  // positive counterpart.
  std::string signedText = negative ? "-" + std::string(text) : std::string(text);
  int64_t value = 0;
  auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
  if (error != std::errc() || end != signedText.data() + signedText.size()) return 0;
  return value;
}

}  // namespace zandrel::speech
