#include "platform/linux/system/text_input.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace zandrel::linux {

std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace zandrel::linux
