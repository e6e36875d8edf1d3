#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gnome/monitors.h"
#include "platform/linux/gnome/remote_session.h"

namespace zandrel::linux::gnome {

// The screen sharing portal's names (xdg-desktop-portal's RemoteDesktop and ScreenCast).
inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kPortalRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
inline constexpr const char* kPortalScreenCast = "org.freedesktop.portal.ScreenCast";
inline constexpr const char* kPortalRequest = "org.freedesktop.portal.Request";
inline constexpr const char* kPortalSession = "org.freedesktop.portal.Session";
// The RemoteDesktop version that keeps an approval for later sessions (persist_mode, restore_token).
inline constexpr uint32_t kPortalPersistVersion = 2;

// The object the portal makes for a request with this handle_token from the connection of this
// unique name (":1.42" -> /org/freedesktop/portal/desktop/request/1_42/TOKEN): known before the call,
// so that its Response is listened for before it can come.
std::string requestPath(const std::string& uniqueName, const std::string& token);

// The parameters of each call, floating. restoreToken "" asks the user; the approval is kept until
// revoked (persist_mode 2) either way.
GVariant* createSessionParams(const std::string& token, const std::string& sessionToken);
GVariant* selectDevicesParams(const std::string& session, const std::string& token, const std::string& restoreToken);
GVariant* selectSourcesParams(const std::string& session, const std::string& token);
GVariant* startParams(const std::string& session, const std::string& token);

// What a Response's results (a{sv}) carry.
std::string sessionHandleOf(GVariant* results);
std::string restoreTokenOf(GVariant* results);
// The PipeWire node of each stream Start shared, with its place on the stage when the portal told it.
struct PortalStream {
  uint32_t node = 0;
  std::optional<Rect> place;
};
std::vector<PortalStream> portalStreamsOf(GVariant* results);

// The streams as monitors: each stream goes with the monitor at its place (its connector and pixel
// density), the n-th stream without a place with the n-th monitor; a stream no monitor matches keeps
// the place the portal told (density 1). Streams are named for input by their node.
std::vector<CastStream> castStreams(const std::vector<PortalStream>& streams, const MonitorLayout& layout);

}  // namespace zandrel::linux::gnome
