#include "platform/linux/wayland/wayland_library.h"

#include <cstdarg>

#include "platform/loading/lazy_library.h"

namespace zandrel::linux::wayland {

namespace {

// The library reports protocol errors and broken connections on standard error, where this program
// writes nothing; the connection reads the error from the display instead.
void quiet(const char*, va_list) {}

}  // namespace

const WaylandClient& waylandClient() {
  static LazyLibrary library("Wayland client library", "libwayland-client.so.0");
  static const WaylandClient client = [] {
    WaylandClient c{
        ZANDREL_LAZY_FUNCTION(library, wl_display_connect),
        ZANDREL_LAZY_FUNCTION(library, wl_display_disconnect),
        ZANDREL_LAZY_FUNCTION(library, wl_display_get_fd),
        ZANDREL_LAZY_FUNCTION(library, wl_display_flush),
        ZANDREL_LAZY_FUNCTION(library, wl_display_dispatch_pending),
        ZANDREL_LAZY_FUNCTION(library, wl_display_prepare_read),
        ZANDREL_LAZY_FUNCTION(library, wl_display_read_events),
        ZANDREL_LAZY_FUNCTION(library, wl_display_cancel_read),
        ZANDREL_LAZY_FUNCTION(library, wl_display_get_error),
        ZANDREL_LAZY_FUNCTION(library, wl_proxy_marshal_flags),
        ZANDREL_LAZY_FUNCTION(library, wl_proxy_add_listener),
        ZANDREL_LAZY_FUNCTION(library, wl_proxy_destroy),
        ZANDREL_LAZY_FUNCTION(library, wl_proxy_get_version),
        ZANDREL_LAZY_FUNCTION(library, wl_log_set_handler_client),
    };
    c.logSetHandler(quiet);
    return c;
  }();
  return client;
}

}  // namespace zandrel::linux::wayland
