#include "platform/linux/wayland/window_join.h"

#include <gtest/gtest.h>

namespace zandrel::linux::wayland {
namespace {

Toplevel toplevel(uint32_t id, std::string appId, std::string title, bool activated = false) {
  Toplevel t;
  t.id = id;
  t.appId = std::move(appId);
  t.title = std::move(title);
  t.activated = activated;
  t.announced = true;
  return t;
}

CompositorView view(std::string id, std::string appId, std::string title, int32_t pid, Rect frame,
                    bool focused = false) {
  CompositorView v;
  v.id = std::move(id);
  v.appId = std::move(appId);
  v.title = std::move(title);
  v.pid = pid;
  v.frame = frame;
  v.client = frame;
  v.focused = focused;
  return v;
}

std::vector<uint32_t> ids(const std::vector<WaylandWindow>& windows) {
  std::vector<uint32_t> out;
  for (const WaylandWindow& w : windows) out.push_back(w.id);
  return out;
}

TEST(WaylandWindowJoin, ViewsGiveOrderGeometryAndPidsToTheToplevelsTheyMatch) {
  std::list<Toplevel> toplevels{toplevel(1, "foot", "shell"), toplevel(2, "org.gnome.Calculator", "Calculator", true),
                                toplevel(3, "gedit", "notes")};
  std::vector<CompositorView> views{view("7", "org.gnome.Calculator", "Calculator", 40, {0, 0, 400, 500}, true),
                                    view("5", "foot", "shell", 41, {400, 0, 800, 600})};
  std::vector<WaylandWindow> windows = joinWindows(toplevels, views);
  ASSERT_EQ(ids(windows), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(windows[0].viewId, "7");
  EXPECT_EQ(windows[0].pid, 40);
  EXPECT_TRUE(windows[0].focused);
  EXPECT_EQ(windows[1].frame, (Rect{400, 0, 800, 600}));
  // A toplevel no view describes keeps what the protocol told, and no more.
  EXPECT_EQ(windows[2].viewId, "");
  EXPECT_EQ(windows[2].pid, 0);
  EXPECT_FALSE(windows[2].frame);
}

TEST(WaylandWindowJoin, TwinWindowsAreToldApartByFocusThenTakenInTurn) {
  std::list<Toplevel> toplevels{toplevel(1, "foot", "foot"), toplevel(2, "foot", "foot", true),
                                toplevel(3, "foot", "foot")};
  std::vector<CompositorView> views{view("a", "foot", "foot", 1, {}, true), view("b", "foot", "foot", 2, {}),
                                    view("c", "foot", "foot", 3, {})};
  std::vector<WaylandWindow> windows = joinWindows(toplevels, views);
  ASSERT_EQ(ids(windows), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(windows[0].viewId, "a");
  EXPECT_EQ(windows[1].viewId, "b");
  EXPECT_EQ(windows[2].viewId, "c");
}

TEST(WaylandWindowJoin, WithoutTheCompositorsIpcTheActivatedWindowLeads) {
  std::list<Toplevel> toplevels{toplevel(1, "a", "A"), toplevel(2, "b", "B"), toplevel(3, "c", "C", true)};
  toplevels.push_back(toplevel(4, "d", "not described yet"));
  toplevels.back().announced = false;
  std::vector<WaylandWindow> windows = joinWindows(toplevels, std::nullopt);
  EXPECT_EQ(ids(windows), (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_TRUE(windows[0].focused);
  // An IPC that answered with views of other windows only (XWayland's, say) adds nothing.
  windows = joinWindows(toplevels, std::vector<CompositorView>{view("9", "xterm", "xterm", 5, {})});
  EXPECT_EQ(ids(windows), (std::vector<uint32_t>{3, 1, 2}));
}

}  // namespace
}  // namespace zandrel::linux::wayland
