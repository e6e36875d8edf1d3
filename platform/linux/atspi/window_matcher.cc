#include "platform/linux/atspi/window_matcher.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zandrel::linux::atspi {

namespace {

// Matches further apart than this are different windows, unless the process has only one.
constexpr double kMatchSlack = 100;

double apart(const AccessibleWindow& window, const Rect& r) {
  const Rect& a = *window.area;
  double sizes = std::fabs(a.width - r.width) + std::fabs(a.height - r.height);
  return window.sizeOnly ? sizes : std::fabs(a.x - r.x) + std::fabs(a.y - r.y) + sizes;
}

struct Pair {
  double distance;
  size_t window;
  size_t server;
};

}  // namespace

std::vector<ServerWindowId> matchWindows(const std::vector<AccessibleWindow>& windows,
                                         const std::vector<ServerWindow>& server) {
  std::vector<Pair> pairs;
  std::vector<int> candidates(windows.size(), 0);
  for (size_t w = 0; w < windows.size(); ++w) {
    int32_t pid = windows[w].pid;
    for (size_t s = 0; s < server.size(); ++s) {
      if (!server[s].exists || server[s].pid != pid || pid <= 0) continue;
      ++candidates[w];
      double d = 1e9;
      if (windows[w].area) {
        d = std::min({apart(windows[w], server[s].client), apart(windows[w], server[s].surface),
                      apart(windows[w], server[s].frame)});
      }
      pairs.push_back({d, w, s});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::vector<ServerWindowId> matched(windows.size(), 0);
  std::vector<bool> windowTaken(windows.size()), serverTaken(server.size());
  for (const Pair& p : pairs) {
    if (windowTaken[p.window] || serverTaken[p.server]) continue;
    bool alone = candidates[p.window] == 1 && windows.size() == 1;
    if (p.distance > kMatchSlack && !alone) continue;
    windowTaken[p.window] = serverTaken[p.server] = true;
    matched[p.window] = server[p.server].id;
  }
  return matched;
}

std::vector<size_t> stackingOrder(const std::vector<ServerWindowId>& matched,
                                  const std::vector<ServerWindowId>& stacking) {
  auto rank = [&](size_t i) {
    auto it = std::find(stacking.begin(), stacking.end(), matched[i]);
    return matched[i] == 0 || it == stacking.end() ? stacking.size() : static_cast<size_t>(it - stacking.begin());
  };
  std::vector<size_t> order(matched.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

}  // namespace zandrel::linux::atspi
