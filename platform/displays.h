#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace zandrel {

struct Display {
  uint32_t id = 0;
  Rect bounds;  // in screen points
};

// The active displays. Abstract so that tests can place displays anywhere, or have none.
class Displays {
public:
  virtual ~Displays() = default;
  // Active displays in the platform's order; empty when there is no screen to talk to.
  virtual std::vector<Display> activeDisplays() = 0;
  // The display whose top-left corner is the origin of screen points; 0 when there is none.
  virtual uint32_t mainDisplayId() = 0;
};

}  // namespace zandrel
