#pragma once

#include <optional>

#include "platform/geometry.h"
#include "platform/linux/modules/display_server.h"

namespace zandrel::linux::atspi {

// Where a toolkit that places its controls within its window measures their positions from, on the
// screen: the display server's window and the size the toolkit reports for its own window.
//  - That size is the frame's: the frame's corner (GTK 4 under a compositor that draws no decorations
//    gives its window geometry, its shadows around it).
//  - Else the client area holds the content with a border as wide on each side and below it, and the
//    rest above it: a title bar the client draws itself (Qt on GNOME), or nothing but the border (GTK
//    4's resize border when nothing composites, as wide on every side). The same size as the client
//    area is its corner (GTK 3, whose window takes in its shadows).
// The client area's corner without a size.
Point contentOrigin(const ServerWindow& window, std::optional<Size> reported);

}  // namespace zandrel::linux::atspi
