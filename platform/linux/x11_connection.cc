#include "platform/linux/x11_connection.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <memory>

#include "platform/linux/wayland_session.h"

namespace zandrel::linux_x11 {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
  return Reply<T>(raw, &std::free);
}

}  // namespace

X11Connection::~X11Connection() {
  if (connection_) xcb_disconnect(connection_);
}

xcb_connection_t* X11Connection::get() {
  if (connection_ && !xcb_connection_has_error(connection_)) return connection_;
  if (connection_) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    if (waylandSession()) throw WaylandSession();
    return nullptr;
  }
  int screenNumber = 0;
  xcb_connection_t* fresh = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(fresh)) {
    xcb_disconnect(fresh);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(fresh));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(fresh);
    return nullptr;
  }
  connection_ = fresh;
  screen_ = it.data;
  root_ = screen_->root;

  auto version = reply(xcb_randr_query_version_reply(
      connection_, xcb_randr_query_version(connection_, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr));
  haveRandr_ = version != nullptr;
  haveMonitors_ = version && (version->major_version > 1 || version->minor_version >= 5);
  return connection_;
}

std::vector<Monitor> X11Connection::monitors() {
  std::vector<Monitor> out;
  xcb_connection_t* c = get();
  if (!c) return out;
  if (haveMonitors_) {
    auto got = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root_, 1), nullptr));
    if (got) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(got.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        out.push_back({m->name, m->primary != 0, m->x, m->y, m->width, m->height});
      }
      if (!out.empty()) return out;
    }
  }
  if (haveRandr_) {
    out = monitorsFromCrtcs();
    if (!out.empty()) return out;
  }
  out.push_back({1, true, 0, 0, screen_->width_in_pixels, screen_->height_in_pixels});
  return out;
}

std::vector<Monitor> X11Connection::monitorsFromCrtcs() {
  std::vector<Monitor> out;
  xcb_connection_t* c = connection_;
  auto resources = reply(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, root_), nullptr));
  if (!resources) return out;
  auto primary = reply(xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root_), nullptr));
  xcb_randr_output_t primaryOutput = primary ? primary->output : 0;
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    auto info = reply(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, crtcs[i], resources->config_timestamp), nullptr));
    if (!info || info->mode == 0 || info->num_outputs == 0) continue;
    const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
    bool holdsPrimary = false;
    for (int k = 0; k < info->num_outputs; ++k) holdsPrimary |= outputs[k] == primaryOutput && primaryOutput != 0;
    out.push_back({crtcs[i], holdsPrimary, info->x, info->y, info->width, info->height});
  }
  return out;
}

size_t X11Connection::mainIndex(const std::vector<Monitor>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].primary) return i;
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    if (m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0) return i;
  }
  return 0;
}

Point X11Connection::mainOrigin() {
  std::vector<Monitor> all = monitors();
  if (all.empty()) return {};
  const Monitor& main = all[mainIndex(all)];
  return {static_cast<double>(main.x), static_cast<double>(main.y)};
}

}  // namespace zandrel::linux_x11
