#include "platform/linux/gnome/monitors.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace zandrel::linux::gnome {

namespace {

int32_t pixel(double value) { return static_cast<int32_t>(std::lround(value)); }

// GetCurrentState's layout-mode property: in the logical mode a logical monitor's size on the stage
// is its mode divided by its scale; in the physical mode (Mutter's default) it is the mode itself.
constexpr uint32_t kLogicalLayout = 1;

struct Mode {
  int32_t width = 0, height = 0;
};

// Transforms 1, 3, 5 and 7 turn the monitor a quarter or three quarters round.
bool turned(uint32_t transform) { return transform % 2 == 1; }

}  // namespace

std::optional<std::vector<Monitor>> monitorsOfState(const std::string& printed) {
  GError* error = nullptr;
  GVariant* state = g_variant_parse(G_VARIANT_TYPE(kCurrentStateType), printed.c_str(), nullptr, nullptr, &error);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  g_variant_ref_sink(state);
  std::optional<std::vector<Monitor>> monitors = monitorsOfState(state);
  g_variant_unref(state);
  return monitors;
}

std::optional<std::vector<Monitor>> monitorsOfState(GVariant* state) {
  if (!g_variant_is_of_type(state, G_VARIANT_TYPE(kCurrentStateType))) return std::nullopt;
  GVariant* physical = g_variant_get_child_value(state, 1);
  GVariant* logical = g_variant_get_child_value(state, 2);
  GVariant* properties = g_variant_get_child_value(state, 3);
  uint32_t layoutMode = 0;
  g_variant_lookup(properties, "layout-mode", "u", &layoutMode);

  // Each connector's current mode.
  std::map<std::string, Mode> modes;
  for (gsize i = 0, n = g_variant_n_children(physical); i < n; ++i) {
    GVariant* monitor = g_variant_get_child_value(physical, i);
    const char* connector = nullptr;
    GVariant* ids = g_variant_get_child_value(monitor, 0);
    g_variant_get_child(ids, 0, "&s", &connector);
    GVariant* modeList = g_variant_get_child_value(monitor, 1);
    for (gsize m = 0, count = g_variant_n_children(modeList); m < count; ++m) {
      GVariant* mode = g_variant_get_child_value(modeList, m);
      gint32 width = 0, height = 0;
      g_variant_get_child(mode, 1, "i", &width);
      g_variant_get_child(mode, 2, "i", &height);
      GVariant* modeProperties = g_variant_get_child_value(mode, 6);
      gboolean current = FALSE;
      g_variant_lookup(modeProperties, "is-current", "b", &current);
      if (current) modes[connector] = Mode{width, height};
      g_variant_unref(modeProperties);
      g_variant_unref(mode);
    }
    g_variant_unref(modeList);
    g_variant_unref(ids);
    g_variant_unref(monitor);
  }

  std::vector<Monitor> out;
  for (gsize i = 0, n = g_variant_n_children(logical); i < n; ++i) {
    GVariant* entry = g_variant_get_child_value(logical, i);
    gint32 x = 0, y = 0;
    gdouble scale = 1;
    guint32 transform = 0;
    gboolean primary = FALSE;
    g_variant_get_child(entry, 0, "i", &x);
    g_variant_get_child(entry, 1, "i", &y);
    g_variant_get_child(entry, 2, "d", &scale);
    g_variant_get_child(entry, 3, "u", &transform);
    g_variant_get_child(entry, 4, "b", &primary);
    GVariant* members = g_variant_get_child_value(entry, 5);
    if (g_variant_n_children(members) > 0) {
      GVariant* first = g_variant_get_child_value(members, 0);
      const char* connector = nullptr;
      g_variant_get_child(first, 0, "&s", &connector);
      Monitor monitor;
      monitor.connector = connector;
      monitor.scale = scale > 0 ? scale : 1;
      monitor.primary = primary;
      Mode mode = modes.count(connector) ? modes[connector] : Mode{};
      if (turned(transform)) std::swap(mode.width, mode.height);
      monitor.pixelWidth = mode.width;
      monitor.pixelHeight = mode.height;
      double divide = layoutMode == kLogicalLayout ? monitor.scale : 1;
      monitor.logical = {static_cast<double>(x), static_cast<double>(y), std::round(mode.width / divide),
                         std::round(mode.height / divide)};
      if (mode.width > 0 && mode.height > 0) out.push_back(std::move(monitor));
      g_variant_unref(first);
    }
    g_variant_unref(members);
    g_variant_unref(entry);
  }
  g_variant_unref(properties);
  g_variant_unref(logical);
  g_variant_unref(physical);
  return out;
}

MonitorLayout::MonitorLayout(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {
  auto primary = std::find_if(monitors_.begin(), monitors_.end(), [](const Monitor& m) { return m.primary; });
  if (primary == monitors_.end() && !monitors_.empty()) primary = monitors_.begin();
  if (primary != monitors_.end()) origin_ = primary->logical.origin();
}

const Monitor* MonitorLayout::monitorAt(Point stage) const {
  const Monitor* nearest = nullptr;
  double best = 0;
  for (const Monitor& m : monitors_) {
    double dx = std::max({m.logical.x - stage.x, 0.0, stage.x - (m.logical.maxX() - 1)});
    double dy = std::max({m.logical.y - stage.y, 0.0, stage.y - (m.logical.maxY() - 1)});
    double distance = dx * dx + dy * dy;
    if (!nearest || distance < best) {
      nearest = &m;
      best = distance;
    }
  }
  return nearest;
}

double MonitorLayout::densityOver(Rect stage) const {
  double density = 0;
  for (const Monitor& m : monitors_) {
    bool touches = m.logical.x < stage.maxX() && stage.x < m.logical.maxX() && m.logical.y < stage.maxY() &&
                   stage.y < m.logical.maxY();
    if (touches) density = std::max(density, m.density());
  }
  return density > 0 ? density : 1;
}

Rect onPixelEdges(Rect region, double density) {
  double left = std::round(region.x * density), top = std::round(region.y * density);
  double right = std::round(region.maxX() * density), bottom = std::round(region.maxY() * density);
  return Rect{left / density, top / density, (right - left) / density, (bottom - top) / density};
}

std::optional<MonitorPart> partOf(const Monitor& monitor, Rect region, double density, int32_t pictureWidth,
                                  int32_t pictureHeight) {
  const Rect& m = monitor.logical;
  double left = (m.x - region.x) * density, top = (m.y - region.y) * density;
  int32_t x0 = std::max(pixel(left), 0), y0 = std::max(pixel(top), 0);
  int32_t x1 = std::min(pixel(left + m.width * density), pixel(region.width * density));
  int32_t y1 = std::min(pixel(top + m.height * density), pixel(region.height * density));
  if (x1 <= x0 || y1 <= y0 || m.width <= 0 || m.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
    return std::nullopt;
  }
  // The stage units those canvas pixels show, in the monitor's picture pixels.
  double sx = pictureWidth / m.width, sy = pictureHeight / m.height;
  double ux0 = x0 / density + region.x - m.x, uy0 = y0 / density + region.y - m.y;
  double ux1 = x1 / density + region.x - m.x, uy1 = y1 / density + region.y - m.y;
  MonitorPart part{x0, y0, x1 - x0, y1 - y0, 0, 0, 0, 0};
  part.fromX = std::clamp(static_cast<int32_t>(std::floor(ux0 * sx + 1e-6)), 0, pictureWidth - 1);
  part.fromY = std::clamp(static_cast<int32_t>(std::floor(uy0 * sy + 1e-6)), 0, pictureHeight - 1);
  part.fromWidth = std::clamp(static_cast<int32_t>(std::ceil(ux1 * sx - 1e-6)), part.fromX + 1, pictureWidth) - part.fromX;
  part.fromHeight =
      std::clamp(static_cast<int32_t>(std::ceil(uy1 * sy - 1e-6)), part.fromY + 1, pictureHeight) - part.fromY;
  return part;
}

void place(PixelBuffer& canvas, const PixelBuffer& from, const MonitorPart& part) {
  bool straight = part.fromWidth == part.width && part.fromHeight == part.height;
  std::vector<int32_t> columns(static_cast<size_t>(part.width));
  for (int32_t i = 0; i < part.width; ++i) {
    int32_t column = part.fromX + static_cast<int32_t>((i + 0.5) * part.fromWidth / part.width);
    columns[static_cast<size_t>(i)] = std::clamp(column, 0, from.width() - 1);
  }
  for (int32_t row = 0; row < part.height; ++row) {
    int32_t y = part.fromY + static_cast<int32_t>((row + 0.5) * part.fromHeight / part.height);
    y = std::clamp(y, 0, from.height() - 1);
    auto* out = reinterpret_cast<uint32_t*>(canvas.row(part.y + row)) + part.x;
    const auto* in = reinterpret_cast<const uint32_t*>(from.row(y));
    if (straight && part.fromX + part.width <= from.width()) {
      std::memcpy(out, in + part.fromX, static_cast<size_t>(part.width) * PixelBuffer::kBytesPerPixel);
    } else {
      for (int32_t i = 0; i < part.width; ++i) out[i] = in[columns[static_cast<size_t>(i)]];
    }
  }
}

}  // namespace zandrel::linux::gnome
