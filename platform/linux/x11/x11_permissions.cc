#include "platform/linux/x11/x11_permissions.h"

#include <cstdlib>
#include <string>

#include "platform/linux/modules/session_loader.h"
#include "platform/linux/system/session_bus_address.h"
#include "platform/linux/system/session_type.h"
#include "platform/linux/x11/x11_extensions.h"

namespace zandrel::linux::x11 {

bool X11Permissions::screenRecording() {
  xcb_connection_t* c = x_.get();
  if (!c) return false;
  xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x_.root(), 0, 0, 1, 1, ~0u);
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* image = awaitReply<xcb_get_image_reply_t>(c, cookie, &error);
  std::free(error);
  bool captured = image != nullptr;
  std::free(image);
  return captured;
}

bool X11Permissions::haveXTest() {
  xcb_connection_t* c = x_.get();
  if (!c) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, xTest().id);
  return extension && extension->present;
}

bool X11Permissions::accessibility() {
  if (!haveXTest()) return false;
  std::string address = sessionBusAddress();
  if (address.empty()) return false;
  return session_.session().registryAnswers(address);
}

bool X11Permissions::requestAccessibility() {
  std::string address = sessionBusAddress();
  if (!address.empty()) session_.session().switchAccessibilityOn(address);
  return accessibility();
}

std::string X11Permissions::sessionNote() {
  if (!waylandSession()) return {};
  const char* display = std::getenv("DISPLAY");
  return waylandSessionNote(display && *display);
}

}  // namespace zandrel::linux::x11
