#pragma once

#include <optional>

#include "platform/capture.h"
#include "platform/geometry.h"

namespace zandrel {

// Whether the screen has stopped changing, told from two pictures of the same area.

// The smallest rectangle (in pixels) holding every pixel that differs between the two pictures by
// more than a little in some colour (a few levels of noise are not a change). Pictures of different
// sizes differ everywhere. Nothing when they are the same.
std::optional<Rect> changedArea(const PixelBuffer& before, const PixelBuffer& after);

// A change no taller than a line of text and only a few pixels wide: a text caret blinking, which
// a screen that is otherwise still keeps doing for ever.
bool isCaretBlink(const Rect& change);

}  // namespace zandrel
