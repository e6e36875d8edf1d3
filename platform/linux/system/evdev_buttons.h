#pragma once

#include <linux/input-event-codes.h>

#include <cstdint>

#include "platform/events.h"

namespace zandrel::linux {

// The kernel's code of a mouse button, which the Wayland virtual pointer and Mutter's remote desktop
// both take.
inline uint32_t evdevButton(Button button) {
  switch (button) {
    case Button::Right: return BTN_RIGHT;
    case Button::Middle: return BTN_MIDDLE;
    case Button::Left: break;
  }
  return BTN_LEFT;
}

}  // namespace zandrel::linux
