#pragma once

#include "platform/words.h"

namespace zandrel::linux::x11 {

// What is true on an X11 desktop: pictures come from the X server, windows come forward when the
// window manager agrees, and controls are read over the session's accessibility bus.
PlatformWords x11Words();

}  // namespace zandrel::linux::x11
