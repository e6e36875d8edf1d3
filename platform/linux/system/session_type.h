#pragma once

#include <stdexcept>

namespace zandrel::linux {

// Whether the user's session runs Wayland, from the variables a session sets for its programs.
// An X display may still be there (XWayland); this does not say.
bool waylandSession();

// The desktop runs Wayland and no X display is named, so nothing of it can be captured, listed or
// driven. The X11 connection throws this, so that every tool that needs the desktop says why.
class WaylandSession : public std::runtime_error {
public:
  WaylandSession();
};

// Said with the permission status: without an X display nothing works; under XWayland only X11
// apps are seen.
const char* waylandSessionNote(bool haveXDisplay);

}  // namespace zandrel::linux
