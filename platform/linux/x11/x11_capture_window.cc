// One window's own picture through Composite: the window is redirected off screen for the moment
// of the capture, so that its picture is whole even where other windows cover it.
//
// A freshly redirected window's picture holds what was visible of it; the parts that were covered
// are drawn by the app once the server asks it to repaint them. Those parts are worked out from the
// windows stacked above, and the picture is taken as soon as the app's drawing (seen as damage on
// the window and everything inside it) has covered them, or after a bound when the app is slow.

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "platform/linux/x11/x11_capture.h"
#include "platform/linux/x11/x11_extensions.h"
#include "platform/linux/x11/x11_reply.h"

namespace zandrel::linux::x11 {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kLongestRepaint{500};
// Windows inside the captured one whose drawing is watched; deeper or further ones are rare.
constexpr size_t kMaxWatched = 256;

// The ancestor of window that is a child of the root: the frame a window manager put around it,
// or the window itself. 0 when the window does not exist.
xcb_window_t topLevel(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  for (int depth = 0; depth < 64; ++depth) {
    auto tree = xreply(awaitReply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return 0;
    if (tree->parent == root || tree->parent == XCB_NONE) return window;
    window = tree->parent;
  }
  return 0;
}

// What is left of the rectangles once cut is taken away from each.
std::vector<PixelRect> subtract(const std::vector<PixelRect>& from, PixelRect cut) {
  std::vector<PixelRect> left;
  for (const PixelRect& r : from) {
    PixelRect overlap = intersection(r, cut);
    if (overlap.empty()) {
      left.push_back(r);
      continue;
    }
    int32_t right = r.x + r.width, bottom = r.y + r.height;
    int32_t overlapRight = overlap.x + overlap.width, overlapBottom = overlap.y + overlap.height;
    if (overlap.y > r.y) left.push_back({r.x, r.y, r.width, overlap.y - r.y});
    if (overlapBottom < bottom) left.push_back({r.x, overlapBottom, r.width, bottom - overlapBottom});
    if (overlap.x > r.x) left.push_back({r.x, overlap.y, overlap.x - r.x, overlap.height});
    if (overlapRight < right) left.push_back({overlapRight, overlap.y, right - overlapRight, overlap.height});
  }
  return left;
}

// The parts of outer (root coordinates) that other windows cover or that lie off the root, in the
// coordinates of outer's corner.
std::vector<PixelRect> coveredParts(xcb_connection_t* c, xcb_window_t root, xcb_window_t top, PixelRect outer) {
  auto rootGeometry = xreply(awaitReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, root), nullptr));
  auto tree = xreply(awaitReply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, root), nullptr));
  if (!rootGeometry || !tree) return {outer};
  std::vector<PixelRect> covered = subtract({outer}, {0, 0, rootGeometry->width, rootGeometry->height});
  // Children of the root are listed bottom to top; those after ours are in front of it.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  int count = xcb_query_tree_children_length(tree.get());
  int at = 0;
  while (at < count && children[at] != top) ++at;
  std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> above;
  for (int i = at + 1; i < count; ++i) {
    above.emplace_back(xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i]));
  }
  for (auto [attributesCookie, geometryCookie] : above) {
    auto attributes = xreply(awaitReply<xcb_get_window_attributes_reply_t>(c, attributesCookie, nullptr));
    auto geometry = xreply(awaitReply<xcb_get_geometry_reply_t>(c, geometryCookie, nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
      continue;
    }
    PixelRect cover = intersection(outer, {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                           geometry->height + 2 * geometry->border_width});
    if (!cover.empty()) covered.push_back(cover);
  }
  for (PixelRect& r : covered) {
    r.x -= outer.x;
    r.y -= outer.y;
  }
  return covered;
}

// Every window from top down (top included, breadth first, bounded), with its position relative
// to top's outer corner: where its drawing lands in top's picture.
std::map<xcb_window_t, std::pair<int32_t, int32_t>> windowsInside(xcb_connection_t* c, xcb_window_t top,
                                                                  uint16_t border) {
  std::map<xcb_window_t, std::pair<int32_t, int32_t>> found{{top, {border, border}}};
  std::vector<xcb_window_t> level{top};
  while (!level.empty() && found.size() < kMaxWatched) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (xcb_window_t w : level) trees.push_back(xcb_query_tree(c, w));
    std::vector<xcb_window_t> next;
    for (xcb_query_tree_cookie_t cookie : trees) {
      auto tree = xreply(awaitReply<xcb_query_tree_reply_t>(c, cookie, nullptr));
      if (!tree) continue;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && found.size() + next.size() < kMaxWatched; ++i) {
        next.push_back(children[i]);
      }
    }
    std::vector<xcb_translate_coordinates_cookie_t> places;
    for (xcb_window_t w : next) places.push_back(xcb_translate_coordinates(c, w, top, 0, 0));
    for (size_t i = 0; i < next.size(); ++i) {
      auto place = xreply(awaitReply<xcb_translate_coordinates_reply_t>(c, places[i], nullptr));
      if (place) found[next[i]] = {place->dst_x + border, place->dst_y + border};
    }
    level = std::move(next);
  }
  return found;
}

// Waits until the app's drawing has covered every covered part, or the bound has passed.
void waitForRepaint(xcb_connection_t* c, uint8_t damageEvent, std::vector<PixelRect> covered,
                    const std::map<xcb_window_t, std::pair<int32_t, int32_t>>& watched) {
  xcb_flush(c);
  auto deadline = steady_clock::now() + kLongestRepaint;
  while (!covered.empty() && !xcb_connection_has_error(c)) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7f) == damageEvent) {
        auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        auto offset = watched.find(damage->drawable);
        if (offset != watched.end()) {
          covered = subtract(covered, {damage->area.x + offset->second.first, damage->area.y + offset->second.second,
                                       damage->area.width, damage->area.height});
        }
      }
      std::free(event);
    }
    auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (covered.empty() || left <= 0) return;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

bool extensionsReady(xcb_connection_t* c) {
  auto composite = xreply(awaitReply<xcb_composite_query_version_reply_t>(c, xComposite().queryVersion(c, 0, 4), nullptr));
  auto damage = xreply(awaitReply<xcb_damage_query_version_reply_t>(c, xDamage().queryVersion(c, 1, 1), nullptr));
  return composite && (composite->major_version > 0 || composite->minor_version >= 2) && damage;
}

std::optional<PixelBuffer> cropped(xcb_connection_t* c, xcb_pixmap_t pixmap, PixelRect outer, PixelRect want) {
  PixelRect have = intersection(want, outer);
  if (have.empty()) return std::nullopt;
  std::optional<PixelBuffer> part = getImage(c, pixmap, {have.x - outer.x, have.y - outer.y, have.width, have.height});
  if (!part || have == want) return part;
  try {
    PixelBuffer canvas(want.width, want.height);
    paste(canvas, *part, have.x - want.x, have.y - want.y);
    return canvas;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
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
  auto geometry = xreply(awaitReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, top), nullptr));
  if (!geometry) return std::nullopt;
  // The window's picture starts at the outer corner of its border.
  PixelRect outer{geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                  geometry->height + 2 * geometry->border_width};
  std::vector<PixelRect> covered = coveredParts(c, windowX_.root(), top, outer);
  uint8_t damageEvent = xcb_get_extension_data(c, xDamage().id)->first_event + XCB_DAMAGE_NOTIFY;
  while (xcb_generic_event_t* stale = xcb_poll_for_event(c)) std::free(stale);

  // Damage is watched before the redirect, which is what makes the app repaint.
  std::map<xcb_window_t, std::pair<int32_t, int32_t>> watched;
  std::vector<xcb_damage_damage_t> damages;
  if (!covered.empty()) {
    watched = windowsInside(c, top, geometry->border_width);
    for (const auto& [w, offset] : watched) {
      damages.push_back(xcb_generate_id(c));
      xDamage().create(c, damages.back(), w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }
  }
  // A compositing manager may hold the window redirected already; then its picture is current and
  // this request fails harmlessly.
  xcb_generic_error_t* notRedirected =
      checkRequest(c, xComposite().redirectWindowChecked(c, top, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
  if (!notRedirected && !covered.empty()) waitForRepaint(c, damageEvent, covered, watched);

  xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_generic_error_t* unnamed = checkRequest(c, xComposite().nameWindowPixmapChecked(c, top, pixmap));
  std::optional<PixelBuffer> picture = unnamed ? std::nullopt : cropped(c, pixmap, outer, want);
  if (!unnamed) xcb_free_pixmap(c, pixmap);
  if (!notRedirected) xComposite().unredirectWindow(c, top, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  for (xcb_damage_damage_t damage : damages) xDamage().destroy(c, damage);
  xcb_flush(c);
  std::free(notRedirected);
  std::free(unnamed);
  return picture;
}

}  // namespace zandrel::linux::x11
