#pragma once

#include <wayland-client-core.h>

#include <cstdint>

#include <wayland-client-protocol.h>

namespace zandrel::linux::wayland {

// The Wayland client library, opened the first time a Wayland session is looked for: an X11 session
// never maps it (nor libffi below it). Calls go through this table only; the generated headers'
// inline request wrappers call the library directly and would link it again, so requests are made
// with send() below, naming the opcode the generated header defines. The interface descriptions the
// requests name (wl_output_interface, ...) are compiled into this program from the protocol files.
struct WaylandClient {
  decltype(&wl_display_connect) displayConnect;
  decltype(&wl_display_disconnect) displayDisconnect;
  decltype(&wl_display_get_fd) displayGetFd;
  decltype(&wl_display_flush) displayFlush;
  decltype(&wl_display_dispatch_pending) displayDispatchPending;
  decltype(&wl_display_prepare_read) displayPrepareRead;
  decltype(&wl_display_read_events) displayReadEvents;
  decltype(&wl_display_cancel_read) displayCancelRead;
  decltype(&wl_display_get_error) displayGetError;
  decltype(&wl_proxy_marshal_flags) proxyMarshalFlags;
  decltype(&wl_proxy_add_listener) proxyAddListener;
  decltype(&wl_proxy_destroy) proxyDestroy;
  decltype(&wl_proxy_get_version) proxyGetVersion;
  decltype(&wl_log_set_handler_client) logSetHandler;
};

// Throws std::runtime_error naming the library when it cannot be loaded; a later call tries again.
const WaylandClient& waylandClient();

// One request on proxy. `created` and `version` describe the object a constructor request makes
// (nullptr and 0 for others); WL_MARSHAL_FLAG_DESTROY destroys proxy after sending a destructor.
// Returns the new object, nullptr for requests that make none.
template <typename Proxy, typename... Args>
wl_proxy* send(Proxy* proxy, uint32_t opcode, const wl_interface* created, uint32_t version, uint32_t flags,
               Args... args) {
  return waylandClient().proxyMarshalFlags(reinterpret_cast<wl_proxy*>(proxy), opcode, created, version, flags,
                                           args...);
}

template <typename Proxy>
uint32_t versionOf(Proxy* proxy) {
  return waylandClient().proxyGetVersion(reinterpret_cast<wl_proxy*>(proxy));
}

// Listens to proxy's events with a listener struct of the generated header.
template <typename Proxy, typename Listener>
void listen(Proxy* proxy, const Listener* listener, void* data) {
  waylandClient().proxyAddListener(reinterpret_cast<wl_proxy*>(proxy),
                                   reinterpret_cast<void (**)(void)>(const_cast<Listener*>(listener)), data);
}

// Destroys the client's side of an object whose interface has no destructor request.
template <typename Proxy>
void forget(Proxy* proxy) {
  if (proxy) waylandClient().proxyDestroy(reinterpret_cast<wl_proxy*>(proxy));
}

}  // namespace zandrel::linux::wayland
