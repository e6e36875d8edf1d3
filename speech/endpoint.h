#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zandrel::speech {

// The silence end-point from the first command-line argument: an optional single "+" or "-", then
// one or more ASCII digits and nothing else, within the 64-bit signed range. A missing argument and
// anything else give 0.
int64_t parseEndpointMs(std::optional<std::string_view> argument);

}  // namespace zandrel::speech
