#include "desk/windows/ax_access.h"

#include <cmath>

#include "desk/base/args.h"
#include "desk/base/sleep.h"

namespace zandrel {

namespace {

// How long an application that has just switched its accessibility tree on gets to build it.
constexpr int64_t kManualAccessibilityPauseMs = 300;

std::vector<Element> elementList(Platform& platform, const Element& element, const std::string& attribute) {
  AxValue value = platform.accessibility.read(element, attribute);
  // get_if gives null for any other alternative, so an unreadable attribute and an empty list look
  // the same to the caller.
  auto* list = std::get_if<std::vector<Element>>(&value);
  if (!list) return {};
  return std::move(*list);
}

}  // namespace

std::string axNumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  return shortestNumberText(value);
}

Element axApplication(DeskState& state, Platform& platform, int32_t pid) {
  Element app = platform.accessibility.application(pid);
  if (state.axEnabledPids.count(pid)) return app;
  // Recorded before asking, so an application that refuses is never asked again.
  state.axEnabledPids.insert(pid);
  // Only an accepted write costs the pause; a refusal returns at once.
  if (platform.accessibility.write(app, "AXManualAccessibility", true)) {
    sleepMs(platform, kManualAccessibilityPauseMs);
  }
  return app;
}

// The first call for a pid may therefore block for the 300 ms pause.
std::vector<Element> axWindows(DeskState& state, Platform& platform, int32_t pid) {
  return elementList(platform, axApplication(state, platform, pid), "AXWindows");
}

std::optional<std::string> axString(Platform& platform, const Element& element, const std::string& attribute) {
  AxValue value = platform.accessibility.read(element, attribute);
  if (auto* text = std::get_if<std::string>(&value)) return std::move(*text);
  if (auto* number = std::get_if<double>(&value)) return axNumberText(*number);
  // Matches the text of the numbers 1 and 0, so callers can compare flags whichever way an
  // application reports them.
  if (auto* boolean = std::get_if<bool>(&value)) return std::string(*boolean ? "1" : "0");
  return std::nullopt;
}

std::optional<bool> axBool(Platform& platform, const Element& element, const std::string& attribute) {
  AxValue value = platform.accessibility.read(element, attribute);
  if (auto* boolean = std::get_if<bool>(&value)) return *boolean;
  // Any non-zero number counts as true, including negative ones; text such as "1" is absent
  // instead.
  if (auto* number = std::get_if<double>(&value)) return *number != 0;
  return std::nullopt;
}

std::optional<Point> axPoint(Platform& platform, const Element& element, const std::string& attribute) {
  AxValue value = platform.accessibility.read(element, attribute);
  if (auto* point = std::get_if<Point>(&value)) return *point;
  return std::nullopt;
}

std::optional<Size> axSize(Platform& platform, const Element& element, const std::string& attribute) {
  AxValue value = platform.accessibility.read(element, attribute);
  if (auto* size = std::get_if<Size>(&value)) return *size;
  return std::nullopt;
}

std::vector<Element> axChildren(Platform& platform, const Element& element) {
  return elementList(platform, element, "AXChildren");
}

// Takes two separate reads; without a position the size is not asked for, which saves a call to
// the other application.
std::optional<Rect> axFrame(Platform& platform, const Element& element) {
  std::optional<Point> origin = axPoint(platform, element, "AXPosition");
  if (!origin) return std::nullopt;
  std::optional<Size> size = axSize(platform, element, "AXSize");
  if (!size) return std::nullopt;
  return Rect{origin->x, origin->y, size->width, size->height};
}

}  // namespace zandrel
