#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace zandrel {

// Blocks for ms milliseconds on the platform clock; negative means 0, and more than 4294967 is
// held at 4294967.
void sleepMs(Platform& platform, int64_t ms);

}  // namespace zandrel
