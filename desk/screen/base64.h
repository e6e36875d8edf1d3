#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

// Standard base64 (the RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64(std::span<const uint8_t> bytes);

}  // namespace zandrel
