#pragma once

#include <string_view>
#include <vector>

namespace zandrel::linux {

// The code points of UTF-8 text in order, as the input backends type them one at a time; a byte
// that does not decode stands for U+FFFD.
std::vector<char32_t> codePoints(std::string_view utf8);

}  // namespace zandrel::linux
