#include "platform/linux/x11/x11_clients.h"

#include <algorithm>
#include <climits>

#include "platform/linux/x11/x11_extensions.h"

namespace zandrel::linux::x11 {

namespace {

// What one client has been asked; the replies are collected after all questions are out.
struct Questions {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t netName, name, type, state, desktop, extents, gtkExtents, opacity, pid, wmClass, appId;
  xcb_res_query_client_ids_cookie_t resPid;
};

bool haveRes(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, xRes().id);
  return res && res->present;
}

Questions ask(xcb_connection_t* c, const Atoms& a, xcb_window_t w, xcb_window_t root, bool res) {
  Questions q{};
  q.attributes = xcb_get_window_attributes(c, w);
  q.geometry = xcb_get_geometry(c, w);
  q.origin = xcb_translate_coordinates(c, w, root, 0, 0);
  q.netName = askProperty(c, w, a.netWmName);
  q.name = askProperty(c, w, XCB_ATOM_WM_NAME);
  q.type = askProperty(c, w, a.netWmWindowType);
  q.state = askProperty(c, w, a.netWmState);
  q.desktop = askProperty(c, w, a.netWmDesktop);
  q.extents = askProperty(c, w, a.netFrameExtents);
  q.gtkExtents = askProperty(c, w, a.gtkFrameExtents);
  q.opacity = askProperty(c, w, a.netWmWindowOpacity);
  q.pid = askProperty(c, w, a.netWmPid);
  q.wmClass = askProperty(c, w, XCB_ATOM_WM_CLASS);
  q.appId = askProperty(c, w, a.gtkApplicationId);
  if (res) {
    xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    q.resPid = xRes().queryClientIds(c, 1, &spec);
  }
  return q;
}

PropertyReply take(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  return xreply(awaitReply<xcb_get_property_reply_t>(c, cookie, nullptr));
}

int32_t resPidFrom(xcb_res_query_client_ids_reply_t* reply) {
  if (!reply) return 0;
  for (auto it = xRes().queryClientIdsIdsIterator(reply); it.rem; xRes().clientIdValueNext(&it)) {
    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && xRes().clientIdValueValueLength(it.data) >= 1) {
      uint32_t pid = *xRes().clientIdValueValue(it.data);
      if (pid > 0 && pid <= INT32_MAX) return static_cast<int32_t>(pid);
    }
  }
  return 0;
}

// Normal windows and dialogs are layer 0; every other type gets a layer of its own, so that the
// logic drops docks, panels, menus, tooltips, notifications and splash screens.
int64_t layerOf(const std::vector<uint32_t>& types, const Atoms& a, bool& desktop) {
  if (types.empty()) return 0;
  for (uint32_t type : types) {
    if (type == a.netWmWindowTypeDesktop) desktop = true;
  }
  uint32_t first = types[0];
  if (first == a.netWmWindowTypeNormal || first == a.netWmWindowTypeDialog) return 0;
  return 1 + static_cast<int64_t>(first);
}

std::pair<std::string, std::string> classOf(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 8) return {};
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
  std::string raw(bytes, static_cast<size_t>(xcb_get_property_value_length(reply)));
  size_t split = raw.find('\0');
  std::string instance = raw.substr(0, split);
  std::string klass = split == std::string::npos ? "" : raw.substr(split + 1);
  if (!klass.empty() && klass.back() == '\0') klass.pop_back();
  return {instance, klass};
}

void fill(ClientInfo& info, xcb_connection_t* c, Ewmh& ewmh, AppNames& names, Questions& q,
          std::optional<uint32_t> currentDesktop, Point mainOrigin) {
  const Atoms& a = ewmh.atoms();
  auto attributes = xreply(awaitReply<xcb_get_window_attributes_reply_t>(c, q.attributes, nullptr));
  auto geometry = xreply(awaitReply<xcb_get_geometry_reply_t>(c, q.geometry, nullptr));
  auto origin = xreply(awaitReply<xcb_translate_coordinates_reply_t>(c, q.origin, nullptr));
  auto netName = take(c, q.netName), name = take(c, q.name), type = take(c, q.type), state = take(c, q.state);
  auto desktop = take(c, q.desktop), extents = take(c, q.extents), gtkExtents = take(c, q.gtkExtents);
  auto opacity = take(c, q.opacity), pid = take(c, q.pid), wmClass = take(c, q.wmClass), appId = take(c, q.appId);
  auto resPid = xreply(q.resPid.sequence ? awaitReply<xcb_res_query_client_ids_reply_t>(c, q.resPid, nullptr) : nullptr);
  info.exists = attributes && geometry && origin;
  if (!info.exists) return;

  info.title = propertyText(netName.get(), a.utf8String);
  if (info.title.empty()) info.title = propertyText(name.get(), a.utf8String);
  info.pid = resPidFrom(resPid.get());
  std::vector<uint32_t> netPid = propertyWords(pid.get());
  if (info.pid == 0 && !netPid.empty() && netPid[0] <= INT32_MAX) info.pid = static_cast<int32_t>(netPid[0]);

  info.layer = layerOf(propertyWords(type.get()), a, info.desktop);
  std::vector<uint32_t> states = propertyWords(state.get());
  bool hidden = std::find(states.begin(), states.end(), a.netWmStateHidden) != states.end();
  std::vector<uint32_t> onDesktop = propertyWords(desktop.get());
  bool elsewhere = currentDesktop && !onDesktop.empty() && onDesktop[0] != 0xFFFFFFFF && onDesktop[0] != *currentDesktop;
  info.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden && !elsewhere;

  std::vector<uint32_t> alpha = propertyWords(opacity.get());
  if (!alpha.empty()) info.alpha = alpha[0] / 4294967295.0;

  // Client-side decorations draw a shadow inside the window; _GTK_FRAME_EXTENTS says how wide.
  Rect client{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
              static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
  info.surface = {client.x - mainOrigin.x, client.y - mainOrigin.y, client.width, client.height};
  std::vector<uint32_t> shadow = propertyWords(gtkExtents.get());
  if (shadow.size() == 4) {
    client = {client.x + shadow[0], client.y + shadow[2], std::max(0.0, client.width - shadow[0] - shadow[1]),
              std::max(0.0, client.height - shadow[2] - shadow[3])};
  }
  Rect frame = client;
  std::vector<uint32_t> border = propertyWords(extents.get());
  if (border.size() == 4) {
    frame = {client.x - border[0], client.y - border[2], client.width + border[0] + border[1],
             client.height + border[2] + border[3]};
  }
  info.client = {client.x - mainOrigin.x, client.y - mainOrigin.y, client.width, client.height};
  info.frame = {frame.x - mainOrigin.x, frame.y - mainOrigin.y, frame.width, frame.height};

  auto [instance, klass] = classOf(wmClass.get());
  info.owner = names.nameFor({propertyText(appId.get(), a.utf8String), instance, klass, info.pid});
}

// Window managers copy _NET_WM_WINDOW_OPACITY to the frame, and tools set it there too; read the
// top-level ancestor for clients that do not carry it themselves.
void readFrameOpacity(xcb_connection_t* c, Ewmh& ewmh, std::vector<ClientInfo>& infos) {
  std::vector<xcb_window_t> top(infos.size(), XCB_NONE);
  std::vector<xcb_window_t> at(infos.size(), XCB_NONE);
  for (size_t i = 0; i < infos.size(); ++i) {
    if (infos[i].exists && !infos[i].alpha) at[i] = infos[i].window;
  }
  // Decorations nest a few levels deep at most.
  for (int level = 0; level < 4; ++level) {
    std::vector<xcb_query_tree_cookie_t> cookies(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
      if (at[i] != XCB_NONE) cookies[i] = xcb_query_tree(c, at[i]);
    }
    for (size_t i = 0; i < infos.size(); ++i) {
      if (at[i] == XCB_NONE) continue;
      auto tree = xreply(awaitReply<xcb_query_tree_reply_t>(c, cookies[i], nullptr));
      if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) {
        if (tree && at[i] != infos[i].window) top[i] = at[i];
        at[i] = XCB_NONE;
      } else {
        at[i] = tree->parent;
      }
    }
  }
  std::vector<xcb_get_property_cookie_t> cookies(infos.size());
  for (size_t i = 0; i < infos.size(); ++i) {
    if (top[i] != XCB_NONE) cookies[i] = askProperty(c, top[i], ewmh.atoms().netWmWindowOpacity);
  }
  for (size_t i = 0; i < infos.size(); ++i) {
    if (top[i] == XCB_NONE) continue;
    std::vector<uint32_t> alpha = propertyWords(take(c, cookies[i]).get());
    if (!alpha.empty()) infos[i].alpha = alpha[0] / 4294967295.0;
  }
}

}  // namespace

std::vector<ClientInfo> readClients(Ewmh& ewmh, AppNames& names, const std::vector<xcb_window_t>& windows) {
  std::vector<ClientInfo> infos;
  xcb_connection_t* c = ewmh.connection();
  if (!c) return infos;
  bool res = haveRes(c);
  auto current = take(c, askProperty(c, ewmh.x().root(), ewmh.atoms().netCurrentDesktop));
  std::vector<uint32_t> currentWords = propertyWords(current.get());
  std::optional<uint32_t> currentDesktop;
  if (!currentWords.empty()) currentDesktop = currentWords[0];

  // Screen points are root pixels measured from the main monitor's corner.
  Point origin = ewmh.x().mainOrigin();
  std::vector<Questions> questions;
  questions.reserve(windows.size());
  for (xcb_window_t w : windows) questions.push_back(ask(c, ewmh.atoms(), w, ewmh.x().root(), res));
  infos.resize(windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    infos[i].window = windows[i];
    fill(infos[i], c, ewmh, names, questions[i], currentDesktop, origin);
  }
  readFrameOpacity(c, ewmh, infos);
  return infos;
}

int32_t clientPid(Ewmh& ewmh, xcb_window_t window) {
  xcb_connection_t* c = ewmh.connection();
  if (!c || window == XCB_NONE) return 0;
  if (haveRes(c)) {
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto reply = xreply(awaitReply<xcb_res_query_client_ids_reply_t>(c, xRes().queryClientIds(c, 1, &spec), nullptr));
    if (int32_t pid = resPidFrom(reply.get())) return pid;
  }
  std::vector<uint32_t> pid = propertyWords(take(c, askProperty(c, window, ewmh.atoms().netWmPid)).get());
  return !pid.empty() && pid[0] > 0 && pid[0] <= INT32_MAX ? static_cast<int32_t>(pid[0]) : 0;
}

int32_t activeClientPid(Ewmh& ewmh) {
  xcb_connection_t* c = ewmh.connection();
  if (!c) return 0;
  xcb_window_t guess = ewmh.lastActiveWindow();
  std::optional<xcb_res_query_client_ids_cookie_t> guessPid;
  if (guess != XCB_NONE && haveRes(c)) {
    xcb_res_client_id_spec_t spec{guess, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    guessPid = xRes().queryClientIds(c, 1, &spec);
  }
  xcb_window_t active = ewmh.activeWindow();
  if (guessPid && active != guess) xcb_discard_reply(c, guessPid->sequence);
  if (guessPid && active == guess) {
    auto reply = xreply(awaitReply<xcb_res_query_client_ids_reply_t>(c, *guessPid, nullptr));
    if (int32_t pid = resPidFrom(reply.get())) return pid;
  }
  return clientPid(ewmh, active);
}

}  // namespace zandrel::linux::x11
