// Top-level windows of the AT-SPI backend and the display server's windows they are shown in. Each
// accessible window is matched with a window of the same process (window_matcher.h), and then
// reports that window's frame, is raised and focused through the display server, and is ordered front
// to back as the display server stacks it.

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/linux/atspi/atspi_accessibility.h"
#include "platform/linux/atspi/content_origin.h"
#include "platform/linux/atspi/window_matcher.h"

namespace zandrel::linux::atspi {

namespace {

constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

}  // namespace

bool AtspiAccessibility::isTopLevel(const AtspiElement& element) {
  if (element.topLevel) return *element.topLevel;
  if (element.isApplication) return false;
  auto got = role(element);
  if (!got) return false;
  bool topLevel = false;
  if (isWindowRole(*got)) {
    auto properties = accessibleProperties(element);
    if (!properties) return false;
    auto parent = properties->objectPaths.find("Parent");
    topLevel = parent != properties->objectPaths.end() && parent->second == kRootPath;
  }
  element.topLevel = topLevel;
  return topLevel;
}

void AtspiAccessibility::matchWindows(const std::vector<Element>& windows) {
  if (windows.empty()) return;
  std::vector<AccessibleWindow> accessible;
  accessible.reserve(windows.size());
  for (const Element& window : windows) {
    const AtspiElement& element = *atspiElement(window);
    AccessibleWindow facts{pidOf(window), std::nullopt, false};
    std::optional<Extents> area = extents(element);
    if (area && area->x != INT_MIN && area->y != INT_MIN && hasState(element, ATSPI_STATE_SHOWING)) {
      Point origin = toPoints(area->x, area->y);
      facts.area = Rect{origin.x, origin.y, static_cast<double>(area->width), static_cast<double>(area->height)};
      facts.sizeOnly = placesInWindow(element);
    }
    accessible.push_back(facts);
  }
  std::vector<ServerWindowId> matched = atspi::matchWindows(accessible, display_.windows());
  for (size_t w = 0; w < windows.size(); ++w) atspiElement(windows[w])->serverWindow = matched[w];
}

ServerWindowId AtspiAccessibility::serverWindowOf(const AtspiElement& element) {
  if (element.serverWindow != 0) {
    std::vector<ServerWindow> known = display_.windows({element.serverWindow});
    if (!known.empty() && known[0].exists) return element.serverWindow;
  }
  auto self = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(element.object())),
                                             element.pid);
  self->topLevel = true;
  matchWindows({self});
  element.serverWindow = self->serverWindow;
  return element.serverWindow;
}

std::optional<Rect> AtspiAccessibility::windowFrame(const AtspiElement& element) {
  ServerWindowId window = serverWindowOf(element);
  if (window == 0) return std::nullopt;
  std::vector<ServerWindow> info = display_.windows({window});
  if (info.empty() || !info[0].exists) return std::nullopt;
  return info[0].frame;
}

std::shared_ptr<const AtspiElement> AtspiAccessibility::windowAbove(const AtspiElement& element) {
  if (element.window) return element.window;
  if (element.isApplication) return nullptr;
  if (isTopLevel(element)) {
    // A copy, so that the window's descendants can hold it without holding the window's children.
    auto self = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(element.object())),
                                               element.pid);
    self->topLevel = true;
    self->serverWindow = element.serverWindow;
    element.window = self;
    return self;
  }
  Element found = windowOf(element);
  if (!found) return nullptr;
  element.window = std::dynamic_pointer_cast<const AtspiElement>(found);
  return element.window;
}

void AtspiAccessibility::handDownWindow(const AtspiElement& parent, const std::vector<Element>& children) {
  if (children.empty() || parent.isApplication || !placesInWindow(parent)) return;
  std::shared_ptr<const AtspiElement> top = windowAbove(parent);
  if (!top) return;
  for (const Element& child : children) atspiElement(child)->window = top;
}

std::optional<AtspiAccessibility::ContentPlace> AtspiAccessibility::contentPlace(const AtspiElement& element) {
  std::shared_ptr<const AtspiElement> top = windowAbove(element);
  if (!top) return std::nullopt;
  auto place = [&]() -> std::optional<ContentPlace> {
    if (!top->contentOrigin) return std::nullopt;
    return ContentPlace{*top->contentOrigin, top->contentShown};
  };
  if (batchReads_ && top->contentOriginGeneration == generation_) return place();
  top->contentOriginGeneration = generation_;
  top->contentOrigin.reset();
  ServerWindowId window = serverWindowOf(*top);
  if (window == 0) return std::nullopt;
  std::vector<ServerWindow> info = display_.windows({window});
  if (info.empty() || !info[0].exists) return std::nullopt;
  // The client area can be larger than the window says it is (a resize border, a title bar the client
  // draws, shadows outside the frame): the size the toolkit reports tells where its content starts.
  std::optional<Extents> size = session_.ask(*top, requests::extents(true), replyExtents);
  std::optional<Size> reported;
  if (size) reported = Size{static_cast<double>(size->width), static_cast<double>(size->height)};
  top->contentOrigin = contentOrigin(info[0], reported);
  top->contentShown = info[0].client;
  return place();
}

void AtspiAccessibility::sortByStacking(std::vector<Element>& windows) {
  std::vector<ServerWindowId> matched;
  matched.reserve(windows.size());
  for (const Element& window : windows) matched.push_back(atspiElement(window)->serverWindow);
  std::vector<Element> sorted;
  sorted.reserve(windows.size());
  for (size_t i : stackingOrder(matched, display_.stacking())) sorted.push_back(std::move(windows[i]));
  windows = std::move(sorted);
}

}  // namespace zandrel::linux::atspi
