#include "desk/screen/base64.h"

namespace zandrel {

std::string base64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    *o++ = kAlphabet[group >> 18];
    *o++ = kAlphabet[(group >> 12) & 63];
    *o++ = kAlphabet[(group >> 6) & 63];
    *o++ = kAlphabet[group & 63];
  }
  // One or two bytes left over make two or three characters; the "=" already in place pad the rest.
  if (size_t left = bytes.size() - i) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 | (left == 2 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0);
    *o++ = kAlphabet[group >> 18];
    *o++ = kAlphabet[(group >> 12) & 63];
    if (left == 2) *o++ = kAlphabet[(group >> 6) & 63];
  }
  return out;
}

}  // namespace zandrel
