/*
 * Bounds the wait before handing it to the platform clock.
 */
#include "desk/base/sleep.h"

#include <algorithm>

namespace zandrel {

void sleepMs(Platform& platform, int64_t ms) {
  platform.clock.sleepMs(std::clamp<int64_t>(ms, 0, 4294967));
}

}  // namespace zandrel
