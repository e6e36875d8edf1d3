// One window's own picture through Composite: the window is redirected off screen for the moment
// of the capture, so that its picture is whole even where other windows cover it.

#include <poll.h>
#include <xcb/composite.h>
#include <xcb/damage.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/linux/x11_capture.h"

namespace zandrel::linux_x11 {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A window redirected off screen gets a fresh picture that holds only what was visible; the app
// repaints the rest when the server asks it to. Its drawing is seen as damage events; the picture
// is taken once they have stopped for a moment, or when the app takes too long.
constexpr milliseconds kFirstRepaint{300};
constexpr milliseconds kQuiet{60};
constexpr milliseconds kLongest{700};

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
  return Reply<T>(raw, &std::free);
}

// The ancestor of window that is a child of the root: the frame a window manager put around it,
// or the window itself. 0 when the window does not exist.
xcb_window_t topLevel(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  for (int depth = 0; depth < 64; ++depth) {
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return 0;
    if (tree->parent == root || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
  return 0;
}

// Drops whatever events wait on the connection; counts the damage events among them.
int drainEvents(xcb_connection_t* c, uint8_t damageEvent) {
  int damage = 0;
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    if ((event->response_type & 0x7f) == damageEvent) ++damage;
    std::free(event);
  }
  return damage;
}

void waitForRepaint(xcb_connection_t* c, uint8_t damageEvent) {
  xcb_flush(c);
  auto start = steady_clock::now();
  auto last = start;
  bool seen = false;
  while (!xcb_connection_has_error(c)) {
    if (drainEvents(c, damageEvent) > 0) {
      seen = true;
      last = steady_clock::now();
    }
    auto deadline = std::min(seen ? last + kQuiet : start + kFirstRepaint, start + kLongest);
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

bool extensionsReady(xcb_connection_t* c) {
  auto composite = reply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  auto damage = reply(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  return composite && (composite->major_version > 0 || composite->minor_version >= 2) && damage;
}

}  // namespace

std::optional<PixelBuffer> X11Capture::window(uint32_t window, Rect frame) {
  xcb_connection_t* c = windowX_.get();
  if (!c) return std::nullopt;
  xcb_window_t top = topLevel(c, windowX_.root(), window);
  if (!top) return std::nullopt;
  Point origin = windowX_.mainOrigin();
  PixelRect want = pixelsOf(frame.x + origin.x, frame.y + origin.y, frame.width, frame.height);
  if (want.empty()) return std::nullopt;
  std::optional<PixelBuffer> picture = extensionsReady(c) ? composited(c, top, want) : std::nullopt;
  // Without a picture of its own the window is shown as the screen shows it, covered parts and all.
  return picture ? picture : region(frame);
}

std::optional<PixelBuffer> X11Capture::composited(xcb_connection_t* c, xcb_window_t top, PixelRect want) {
  auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
  if (!geometry) return std::nullopt;
  // The window's picture starts at the outer corner of its border.
  PixelRect outer{geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                  geometry->height + 2 * geometry->border_width};
  uint8_t damageEvent = xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
  drainEvents(c, damageEvent);

  xcb_damage_damage_t damage = xcb_generate_id(c);
  xcb_damage_create(c, damage, top, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  // A compositing manager may hold the window redirected already; then the picture is current and
  // this request fails harmlessly.
  xcb_generic_error_t* notRedirected =
      xcb_request_check(c, xcb_composite_redirect_window_checked(c, top, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
  if (!notRedirected) waitForRepaint(c, damageEvent);

  xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_generic_error_t* unnamed = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, top, pixmap));
  std::optional<PixelBuffer> picture;
  PixelRect have = intersection(want, outer);
  if (!unnamed && !have.empty()) {
    std::optional<PixelBuffer> part = getImage(c, pixmap, {have.x - outer.x, have.y - outer.y, have.width, have.height});
    if (part && have == want) {
      picture = std::move(part);
    } else if (part) {
      try {
        picture = PixelBuffer(want.width, want.height);
        paste(*picture, *part, have.x - want.x, have.y - want.y);
      } catch (const std::bad_alloc&) {
      }
    }
  }
  if (!unnamed) xcb_free_pixmap(c, pixmap);
  if (!notRedirected) xcb_composite_unredirect_window(c, top, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  xcb_damage_destroy(c, damage);
  xcb_flush(c);
  std::free(notRedirected);
  std::free(unnamed);
  return picture;
}

}  // namespace zandrel::linux_x11
