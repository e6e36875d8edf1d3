#include "platform/linux/x11_ewmh.h"

#include <algorithm>
#include <cstring>

namespace zandrel::linux_x11 {

std::vector<uint32_t> propertyWords(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32 || reply->type == XCB_NONE) return {};
  auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
  // The value length is in bytes: 12 bytes make 3 words.
  int count = xcb_get_property_value_length(reply) / 4;
  return std::vector<uint32_t>(words, words + count);
}

std::string propertyText(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String) {
  if (!reply || reply->format != 8 || reply->type == XCB_NONE) return {};
  const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
  std::string raw(bytes, static_cast<size_t>(xcb_get_property_value_length(reply)));
  // Every other 8-bit type, not just STRING, is read as Latin-1 below.
  if (reply->type == utf8String) return raw;
  std::string utf8;
  for (unsigned char c : raw) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // A Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 gives 0xC0 | 3 =
      // 0xC3, then 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  // The length counts 4-byte units, so 16384 of them are 65536 bytes; a window list is cut after
  // 16384 entries.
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
  return c;
}

bool Ewmh::wmAlive() {
  xcb_connection_t* c = connection();
  if (!c) return false;
  auto onRoot = xreply(awaitReply<xcb_get_property_reply_t>(c, askProperty(c, x_.root(), atoms_.netSupportingWmCheck), nullptr));
  std::vector<uint32_t> check = propertyWords(onRoot.get());
  if (check.empty() || check[0] == XCB_NONE) return false;
  auto onCheck = xreply(awaitReply<xcb_get_property_reply_t>(c, askProperty(c, check[0], atoms_.netSupportingWmCheck), nullptr));
  std::vector<uint32_t> self = propertyWords(onCheck.get());
  return !self.empty() && self[0] == check[0];
}

std::vector<xcb_window_t> Ewmh::rootWindows(xcb_atom_t property) {
  xcb_connection_t* c = connection();
  auto got = xreply(awaitReply<xcb_get_property_reply_t>(c, askProperty(c, x_.root(), property), nullptr));
  std::vector<uint32_t> words = propertyWords(got.get());
  return std::vector<xcb_window_t>(words.begin(), words.end());
}

// Returns front to back, as stacking() does, so its callers can treat both sources alike.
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
    // A window destroyed since the tree was read gives no attributes and is skipped.
    auto attributes = xreply(awaitReply<xcb_get_window_attributes_reply_t>(c, cookies[static_cast<size_t>(i)], nullptr));
    // Override-redirect windows are typically menus and tooltips, and input-only windows show
    // nothing, so neither counts as an application window.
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
  if (!wmAlive()) return unmanagedTopLevels();
  std::vector<xcb_window_t> list = rootWindows(atoms_.netClientListStacking);
  std::reverse(list.begin(), list.end());
  return list;
}

std::vector<xcb_window_t> Ewmh::clients() {
  if (!wmAlive()) {
    std::vector<xcb_window_t> list = unmanagedTopLevels();
    std::reverse(list.begin(), list.end());
    return list;
  }
  return rootWindows(atoms_.netClientList);
}

xcb_window_t Ewmh::activeWindow() {
  if (!wmAlive()) return 0;
  std::vector<xcb_window_t> active = rootWindows(atoms_.netActiveWindow);
  return active.empty() ? 0 : active[0];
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
  // Window managers select these two substructure masks on the root, which is how a message sent
  // there reaches them.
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
    // With PointerRoot as the revert target, the keyboard follows the pointer if this window later
    // disappears, instead of being left without a focus.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c);
    return;
  }
  // The third word is the window active now, which the manager may weigh in its decision; reading
  // it costs another round trip and refreshes lastActive_.
  sendToRoot(window, atoms_.netActiveWindow, {2, XCB_CURRENT_TIME, activeWindow(), 0, 0});
}

void Ewmh::raise(xcb_window_t window) {
  if (!wmAlive()) {
    activate(window);
    return;
  }
  // With no sibling given, Above means the top of the whole stack.
  sendToRoot(window, atoms_.netRestackWindow, {2, XCB_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
}

}  // namespace zandrel::linux_x11
