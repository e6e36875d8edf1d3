#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desk/base/state.h"
#include "platform/platform.h"

namespace zandrel {

// The thin layer every tool uses to read other applications' controls. Reads never fail: a value
// of the asked-for kind, or absent (the empty list for lists). A value of another kind is absent
// too, never an error.

// The application element of the process. The first time a pid is seen, the application is also
// asked to expose its accessibility tree ("AXManualAccessibility"); when it accepts, it gets 300 ms
// to build it. A pid is asked at most once for the life of the server, whatever the answer.
Element axApplication(DeskState& state, Platform& platform, int32_t pid);

// The application's "AXWindows", in its order; empty when unreadable.
std::vector<Element> axWindows(DeskState& state, Platform& platform, int32_t pid);

// A string unchanged; a number or boolean as its text ("1", "0.5"; true is "1").
std::optional<std::string> axString(Platform& platform, const Element& element, const std::string& attribute);
// A number or boolean: true when non-zero.
std::optional<bool> axBool(Platform& platform, const Element& element, const std::string& attribute);
std::optional<Point> axPoint(Platform& platform, const Element& element, const std::string& attribute);
std::optional<Size> axSize(Platform& platform, const Element& element, const std::string& attribute);
// "AXChildren" in the application's order; empty when unreadable.
std::vector<Element> axChildren(Platform& platform, const Element& element);
// "AXPosition" and "AXSize" as one rectangle; absent unless both are readable.
std::optional<Rect> axFrame(Platform& platform, const Element& element);

// The text form of a number as axString gives it: integers without a fraction, others shortest.
std::string axNumberText(double value);

}  // namespace zandrel
