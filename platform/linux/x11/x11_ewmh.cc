#include "platform/linux/x11/x11_ewmh.h"

#include <algorithm>
#include <cstring>

namespace zandrel::linux::x11 {

std::vector<uint32_t> propertyWords(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32 || reply->type == XCB_NONE) return {};
  auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
  int count = xcb_get_property_value_length(reply) / 4;
  return std::vector<uint32_t>(words, words + count);
}

std::string propertyText(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String) {
  if (!reply || reply->format != 8 || reply->type == XCB_NONE) return {};
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
  std::string raw(bytes, static_cast<size_t>(xcb_get_property_value_length(reply)));
  if (reply->type == utf8String) return raw;
  std::string utf8;
  for (unsigned char c : raw) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384);
}

xcb_connection_t* Ewmh::connection() {
  xcb_connection_t* c = x_.get();
  if (!c || x_.generation() == internedGeneration_) return c;
  struct Name {
    const char* text;
    xcb_atom_t* atom;
  };
  Atoms& a = atoms_;
  const Name names[] = {
      {"_NET_SUPPORTING_WM_CHECK", &a.netSupportingWmCheck}, {"_NET_CLIENT_LIST", &a.netClientList},
      {"_NET_CLIENT_LIST_STACKING", &a.netClientListStacking}, {"_NET_ACTIVE_WINDOW", &a.netActiveWindow},
      {"_NET_CURRENT_DESKTOP", &a.netCurrentDesktop}, {"_NET_WM_NAME", &a.netWmName},
      {"_NET_WM_PID", &a.netWmPid}, {"_NET_WM_DESKTOP", &a.netWmDesktop}, {"_NET_WM_STATE", &a.netWmState},
      {"_NET_WM_STATE_HIDDEN", &a.netWmStateHidden}, {"_NET_WM_WINDOW_TYPE", &a.netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &a.netWmWindowTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &a.netWmWindowTypeDialog},
      {"_NET_WM_WINDOW_TYPE_DESKTOP", &a.netWmWindowTypeDesktop}, {"_NET_FRAME_EXTENTS", &a.netFrameExtents},
      {"_GTK_FRAME_EXTENTS", &a.gtkFrameExtents}, {"_NET_WM_WINDOW_OPACITY", &a.netWmWindowOpacity},
      {"_NET_RESTACK_WINDOW", &a.netRestackWindow}, {"_GTK_APPLICATION_ID", &a.gtkApplicationId},
      {"UTF8_STRING", &a.utf8String}, {"WM_STATE", &a.wmState},
  };
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const Name& name : names) {
    cookies.push_back(xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name.text)), name.text));
  }
  for (size_t i = 0; i < cookies.size(); ++i) {
    auto got = xreply(awaitReply<xcb_intern_atom_reply_t>(c, cookies[i], nullptr));
    *names[i].atom = got ? got->atom : XCB_NONE;
  }
  internedGeneration_ = x_.generation();
  lastCheck_ = lastActive_ = 0;
  return c;
}

// The manager's check window rarely changes, so its self-reference is asked for at once, together
// with the root's answer, and a second round trip is needed only when the root names another one.
std::optional<xcb_get_property_cookie_t> Ewmh::askLastCheck(xcb_connection_t* c) {
  if (lastCheck_ == XCB_NONE) return std::nullopt;
  return askProperty(c, lastCheck_, atoms_.netSupportingWmCheck);
}

bool Ewmh::checkAnswered(xcb_connection_t* c, xcb_get_property_cookie_t onRoot,
                         std::optional<xcb_get_property_cookie_t> onLastCheck) {
  auto rootReply = xreply(awaitReply<xcb_get_property_reply_t>(c, onRoot, nullptr));
  std::vector<uint32_t> check = propertyWords(rootReply.get());
  xcb_window_t named = check.empty() ? XCB_NONE : check[0];
  if (onLastCheck && (named == XCB_NONE || named != lastCheck_)) {
    xcb_discard_reply(c, onLastCheck->sequence);
    onLastCheck.reset();
  }
  lastCheck_ = XCB_NONE;
  if (named == XCB_NONE) return false;
  xcb_get_property_cookie_t onCheck = onLastCheck ? *onLastCheck : askProperty(c, named, atoms_.netSupportingWmCheck);
  auto checkReply = xreply(awaitReply<xcb_get_property_reply_t>(c, onCheck, nullptr));
  std::vector<uint32_t> self = propertyWords(checkReply.get());
  if (self.empty() || self[0] != named) return false;
  lastCheck_ = named;
  return true;
}

bool Ewmh::wmAlive() {
  xcb_connection_t* c = connection();
  if (!c) return false;
  auto onRoot = askProperty(c, x_.root(), atoms_.netSupportingWmCheck);
  return checkAnswered(c, onRoot, askLastCheck(c));
}

std::optional<std::vector<xcb_window_t>> Ewmh::managedRootWindows(xcb_atom_t Atoms::*name) {
  xcb_connection_t* c = connection();
  if (!c) return std::nullopt;
  // The atom is looked up only now: connection() may just have interned the atoms afresh for a new
  // server, on which the old numbers name other properties.
  xcb_atom_t property = atoms_.*name;
  auto onRoot = askProperty(c, x_.root(), atoms_.netSupportingWmCheck);
  auto onLastCheck = askLastCheck(c);
  auto wanted = askProperty(c, x_.root(), property);
  if (!checkAnswered(c, onRoot, onLastCheck)) {
    xcb_discard_reply(c, wanted.sequence);
    return std::nullopt;
  }
  auto got = xreply(awaitReply<xcb_get_property_reply_t>(c, wanted, nullptr));
  std::vector<uint32_t> words = propertyWords(got.get());
  return std::vector<xcb_window_t>(words.begin(), words.end());
}

std::vector<xcb_window_t> Ewmh::unmanagedTopLevels() {
  xcb_connection_t* c = connection();
  std::vector<xcb_window_t> out;
  if (!c) return out;
  auto tree = xreply(awaitReply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, x_.root()), nullptr));
  if (!tree) return out;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(c, children[i]));
  for (int i = 0; i < count; ++i) {
    auto attributes = xreply(awaitReply<xcb_get_window_attributes_reply_t>(c, cookies[static_cast<size_t>(i)], nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect &&
        attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT) {
      out.push_back(children[i]);
    }
  }
  // The server lists children bottom to top.
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<xcb_window_t> Ewmh::stacking() {
  std::optional<std::vector<xcb_window_t>> list = managedRootWindows(&Atoms::netClientListStacking);
  if (!list) return unmanagedTopLevels();
  std::reverse(list->begin(), list->end());
  return *list;
}

std::vector<xcb_window_t> Ewmh::clients() {
  std::optional<std::vector<xcb_window_t>> list = managedRootWindows(&Atoms::netClientList);
  if (!list) {
    list = unmanagedTopLevels();
    std::reverse(list->begin(), list->end());
  }
  return *list;
}

xcb_window_t Ewmh::activeWindow() {
  std::optional<std::vector<xcb_window_t>> active = managedRootWindows(&Atoms::netActiveWindow);
  lastActive_ = active && !active->empty() ? active->front() : 0;
  return lastActive_;
}

void Ewmh::sendToRoot(xcb_window_t window, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_connection_t* c = connection();
  if (!c) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  std::copy(std::begin(data), std::end(data), event.data.data32);
  xcb_send_event(c, 0, x_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

void Ewmh::activate(xcb_window_t window) {
  // Source 2 (a pager or task bar acting for the user) is what window managers honour; a stale
  // application timestamp is what focus-stealing prevention refuses.
  if (!wmAlive()) {
    xcb_connection_t* c = connection();
    if (!c) return;
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
    return;
  }
  sendToRoot(window, atoms_.netActiveWindow, {2, XCB_CURRENT_TIME, activeWindow(), 0, 0});
}

void Ewmh::raise(xcb_window_t window) {
  if (!wmAlive()) {
    activate(window);
    return;
  }
  sendToRoot(window, atoms_.netRestackWindow, {2, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
}

}  // namespace zandrel::linux::x11
