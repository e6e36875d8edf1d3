#pragma once

#include "platform/words.h"

namespace zandrel::linux::wayland {

// What is true on a wlroots Wayland desktop: pictures come from the compositor's screen copy, windows
// come forward when the compositor agrees, and controls are read over the session's accessibility bus.
PlatformWords waylandWords();

}  // namespace zandrel::linux::wayland
