#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace zandrel {

// Where the keyboard focus is, read afresh from the system every call. These never fail: a read
// that fails gives 0 or the absent (null) element.

// The pid of the application with the keyboard focus, else of the frontmost application; 0 when none.
int32_t frontPid(Platform& platform);

// The control with the keyboard focus system-wide, or absent.
Element focusedControl(Platform& platform);

// True when both are present and denote the same control.
bool sameControl(const Element& a, const Element& b);

// How many ancestors isInside looks at.
inline constexpr int kInsideDepth = 8;

// True when the container is one of the element's first 8 ancestors ("AXParent" chain). The
// element itself is not compared.
bool isInside(Platform& platform, const Element& element, const Element& container);

}  // namespace zandrel
