#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zandrel {

// Text helpers in user-perceived characters (extended grapheme clusters), the unit in which
// typing counts and names are cut.

std::vector<std::string> characters(const std::string& text);
size_t characterCount(const std::string& text);
// The first n characters of the text.
std::string firstCharacters(const std::string& text, size_t n);

// Full Unicode lower-casing, no locale.
std::string lowercased(const std::string& text);

// Removes space separators and tabs from both ends; line breaks stay.
std::string trimHorizontal(const std::string& text);
// Removes space separators, tabs and line breaks from both ends.
std::string trimWhitespace(const std::string& text);

}  // namespace zandrel
