#include "platform/linux/atspi/window_matcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zandrel::linux::atspi {
namespace {

using testing::ElementsAre;

// A window whose frame has a 30-point title bar above its client area, and a shadow of 20 around.
ServerWindow decorated(ServerWindowId id, int32_t pid, Rect client, bool exists = true) {
  return {id, exists, pid, {client.x, client.y - 30, client.width, client.height + 30}, client,
          {client.x - 20, client.y - 20, client.width + 40, client.height + 40}};
}

TEST(WindowMatcher, PairsEachWindowWithTheClosestWindowOfItsProcess) {
  std::vector<ServerWindow> server{decorated(1, 10, {0, 30, 400, 300}), decorated(2, 10, {500, 30, 400, 300}),
                                   decorated(3, 20, {500, 30, 400, 300})};
  struct Case {
    const char* what;
    std::vector<AccessibleWindow> windows;
    std::vector<ServerWindowId> matched;
  };
  for (const Case& c : std::vector<Case>{
           {"by client area", {{10, Rect{500, 30, 400, 300}}, {10, Rect{0, 30, 400, 300}}}, {2, 1}},
           {"by frame", {{10, Rect{0, 0, 400, 330}}}, {1}},
           {"by surface with shadows", {{20, Rect{480, 10, 440, 340}}}, {3}},
           {"another process's window is never taken", {{30, Rect{0, 30, 400, 300}}}, {0}},
           {"too far apart, with another window of the process",
            {{10, Rect{0, 30, 400, 300}}, {10, Rect{900, 900, 50, 50}}},
            {1, 0}},
           {"a lone window of a process with one candidate is taken however far", {{20, Rect{0, 0, 10, 10}}}, {3}},
           {"a window not placed is taken only alone", {{20, std::nullopt}}, {3}},
           {"by size alone where the toolkit places at its own origin",
            {{10, Rect{0, 0, 400, 300}, true}, {10, Rect{0, 0, 400, 330}, true}},
            {1, 2}},
       }) {
    EXPECT_EQ(matchWindows(c.windows, server), c.matched) << c.what;
  }
}

TEST(WindowMatcher, AWindowThatWentAwayIsNotMatched) {
  EXPECT_THAT(matchWindows({{10, Rect{0, 30, 400, 300}}}, {decorated(1, 10, {0, 30, 400, 300}, false)}),
              ElementsAre(0u));
}

TEST(WindowMatcher, StackingOrderPutsUnmatchedAndUnknownWindowsLast) {
  EXPECT_THAT(stackingOrder({5, 0, 7, 9, 6}, {6, 7, 5}), ElementsAre(4u, 2u, 0u, 1u, 3u));
}

}  // namespace
}  // namespace zandrel::linux::atspi
