#include "platform/linux/atspi/content_origin.h"

#include <gtest/gtest.h>

namespace zandrel::linux::atspi {
namespace {

TEST(ContentOrigin, FollowsTheSizeTheToolkitReports) {
  struct Case {
    const char* what;
    ServerWindow window;  // id, exists, pid, frame, client, surface
    std::optional<Size> reported;
    Point origin;
  };
  // As GNOME Shell lists them: the client area and the buffer take in the shadows of client-side
  // decorations, the frame does not.
  ServerWindow gtk3{1, true, 10, {252, 137, 1415, 732}, {226, 114, 1467, 784}, {226, 114, 1467, 784}};
  ServerWindow gtk4{2, true, 10, {126, 87, 1666, 881}, {112, 75, 1694, 910}, {112, 75, 1694, 910}};
  ServerWindow qt{3, true, 10, {308, 166, 651, 645}, {308, 166, 651, 645}, {308, 166, 651, 645}};
  // On X11 without compositing: a 1-point window-manager border and title bar around the X window,
  // which holds GTK 4's resize border of 12 on every side.
  ServerWindow x11{4, true, 10, {99, 79, 426, 356}, {100, 100, 424, 334}, {100, 100, 424, 334}};
  for (const Case& c : std::vector<Case>{
           {"GTK 3 reports its whole window, shadows in: the client area's corner", gtk3, Size{1467, 784}, {226, 114}},
           {"GTK 4 reports its frame: the frame's corner", gtk4, Size{1666, 881}, {126, 87}},
           {"Qt draws a 30-point title bar and a border of 3 around its content", qt, Size{645, 612}, {311, 196}},
           {"a resize border as wide on every side", x11, Size{400, 310}, {112, 112}},
           {"the client area's size", x11, Size{424, 334}, {100, 100}},
           {"no size told", gtk4, std::nullopt, {112, 75}},
           {"an empty size", gtk4, Size{0, 0}, {112, 75}},
           {"larger than the client area", x11, Size{500, 400}, {100, 100}},
       }) {
    EXPECT_EQ(contentOrigin(c.window, c.reported), c.origin) << c.what;
  }
}

}  // namespace
}  // namespace zandrel::linux::atspi
