#include "speech/endpoint.h"

#include <charconv>
#include <limits>

namespace zandrel::speech {

int64_t parseEndpointMs(std::optional<std::string_view> argument) {
  if (!argument) return 0;
  std::string_view text = *argument;
  // from_chars takes a leading "-" but not a "+", so the sign is read here; after it a digit must
  // follow, so that "+-5" and "--5" are refused.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  // The magnitude is read unsigned: the most negative value has no positive counterpart.
  uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > kMax + (negative ? 1 : 0)) return 0;
  if (!negative) return static_cast<int64_t>(magnitude);
  // -(magnitude - 1) - 1 stays within range even for the most negative value.
  return -static_cast<int64_t>(magnitude - 1) - 1;
}

}  // namespace zandrel::speech
