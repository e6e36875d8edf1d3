// Top-level windows of the AT-SPI backend and the X windows they are shown in. AT-SPI knows a
// window's client area only; the window list knows X windows with their decorations. Each
// accessible window is matched with the X client of the same process whose area lies closest to
// it, and then reports that client's frame, is raised and focused through the window manager,
// and is ordered front to back as the window manager stacks it.

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/linux/atspi_accessibility.h"

namespace zandrel::linux_x11 {

namespace {

constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// Matches further apart than this are different windows, unless the process has only one.
constexpr double kMatchSlack = 100;

double distance(const Extents& e, const Rect& r) {
  return std::fabs(e.x - r.x) + std::fabs(e.y - r.y) + std::fabs(e.width - r.width) + std::fabs(e.height - r.height);
}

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
  std::vector<ClientInfo> clients = x11_.clients();
  struct Pair {
    double distance;
    size_t window;
    size_t client;
  };
  std::vector<Pair> pairs;
  std::vector<int> candidates(windows.size(), 0);
  for (size_t w = 0; w < windows.size(); ++w) {
    const AtspiElement* element = atspiElement(windows[w]);
    element->xWindow = XCB_NONE;
    int32_t pid = pidOf(windows[w]);
    std::optional<Extents> area = extents(*element);
    bool placed = area && area->x != INT_MIN && area->y != INT_MIN && hasState(*element, ATSPI_STATE_SHOWING);
    // A window that places itself at its own origin can be told from others by its size alone.
    bool sizeOnly = placed && isGtk4(*element);
    for (size_t c = 0; c < clients.size(); ++c) {
      if (!clients[c].exists || clients[c].pid != pid || pid <= 0) continue;
      ++candidates[w];
      double d = 1e9;
      if (placed) {
        Point origin = toPoints(area->x, area->y);
        Extents local{static_cast<int32_t>(origin.x), static_cast<int32_t>(origin.y), area->width, area->height};
        auto apart = [&](const Rect& r) {
          return sizeOnly ? std::fabs(local.width - r.width) + std::fabs(local.height - r.height) : distance(local, r);
        };
        d = std::min({apart(clients[c].client), apart(clients[c].surface), apart(clients[c].frame)});
      }
      pairs.push_back({d, w, c});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<bool> windowTaken(windows.size()), clientTaken(clients.size());
  for (const Pair& p : pairs) {
    if (windowTaken[p.window] || clientTaken[p.client]) continue;
    bool alone = candidates[p.window] == 1 && windows.size() == 1;
    if (p.distance > kMatchSlack && !alone) continue;
    windowTaken[p.window] = clientTaken[p.client] = true;
    atspiElement(windows[p.window])->xWindow = clients[p.client].window;
  }
}

xcb_window_t AtspiAccessibility::xWindowOf(const AtspiElement& element) {
  if (element.xWindow != XCB_NONE) {
    std::vector<ClientInfo> known = x11_.clients({element.xWindow});
    if (!known.empty() && known[0].exists) return element.xWindow;
  }
  auto self = std::make_shared<AtspiElement>(static_cast<AtspiAccessible*>(g_object_ref(element.object())),
                                             element.pid);
  self->topLevel = true;
  matchWindows({self});
  element.xWindow = self->xWindow;
  return element.xWindow;
}

std::optional<Rect> AtspiAccessibility::windowFrame(const AtspiElement& element) {
  xcb_window_t window = xWindowOf(element);
  if (window == XCB_NONE) return std::nullopt;
  std::vector<ClientInfo> info = x11_.clients({window});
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
    self->xWindow = element.xWindow;
    element.window = self;
    return self;
  }
  Element found = windowOf(element);
  if (!found) return nullptr;
  element.window = std::dynamic_pointer_cast<const AtspiElement>(found);
  return element.window;
}

void AtspiAccessibility::handDownWindow(const AtspiElement& parent, const std::vector<Element>& children) {
  if (children.empty() || parent.isApplication || !isGtk4(parent)) return;
  std::shared_ptr<const AtspiElement> top = windowAbove(parent);
  if (!top) return;
  for (const Element& child : children) atspiElement(child)->window = top;
}

std::optional<Point> AtspiAccessibility::contentOrigin(const AtspiElement& element) {
  std::shared_ptr<const AtspiElement> top = windowAbove(element);
  if (!top) return std::nullopt;
  if (batchReads_ && top->contentOriginGeneration == generation_) return top->contentOrigin;
  top->contentOriginGeneration = generation_;
  top->contentOrigin.reset();
  xcb_window_t window = xWindowOf(*top);
  if (window == XCB_NONE) return std::nullopt;
  std::vector<ClientInfo> info = x11_.clients({window});
  if (info.empty() || !info[0].exists) return std::nullopt;
  const Rect& area = info[0].client;
  Point origin{area.x, area.y};
  // The client area can be larger than the window says it is: GTK 4 keeps a resize border around
  // its content when nothing composites, as wide on every side.
  std::optional<Extents> size = ask(*top, requests::extents(true), replyExtents);
  if (size && size->width > 0 && size->height > 0) {
    origin.x += std::floor(std::max(0.0, (area.width - size->width) / 2));
    origin.y += std::floor(std::max(0.0, (area.height - size->height) / 2));
  }
  top->contentOrigin = origin;
  return origin;
}

void AtspiAccessibility::sortByStacking(std::vector<Element>& windows) {
  std::vector<xcb_window_t> stacking = x11_.stacking();
  auto rank = [&](const Element& e) {
    auto it = std::find(stacking.begin(), stacking.end(), atspiElement(e)->xWindow);
    return it == stacking.end() ? stacking.size() : static_cast<size_t>(it - stacking.begin());
  };
  std::stable_sort(windows.begin(), windows.end(),
                   [&](const Element& a, const Element& b) { return rank(a) < rank(b); });
}

}  // namespace zandrel::linux_x11
