#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/wayland/compositor_facts.h"

namespace zandrel::linux::wayland {

// The views in Hyprland's `j/clients` reply, front to back by focusHistoryID (0 the most recent;
// clients never focused last, in the reply's order). A client is visible when it is mapped, not
// hidden in a group, and on a workspace that `j/monitors` shows (active or an open special one);
// focused when it is `j/activewindow`. Nothing when a reply is not what Hyprland sends.
std::optional<std::vector<CompositorView>> hyprlandViews(std::string_view clientsJson, std::string_view monitorsJson,
                                                         std::string_view activeWindowJson);

// Hyprland's request socket: one command per connection ("j/clients", "dispatch …"), the reply read
// until Hyprland closes it. Hyprland serves the socket synchronously, so a connection is never kept.
class HyprlandIpc final : public CompositorFacts {
public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{1000};

  explicit HyprlandIpc(std::string socketPath, std::chrono::milliseconds timeout = kDefaultTimeout);

  std::string name() const override { return "Hyprland"; }
  std::optional<std::vector<CompositorView>> views() override;
  // `id` is a client address from views() ("0x" and hex digits); anything else is refused unasked.
  bool focus(const std::string& id) override;

  // The reply to one command; nothing when Hyprland does not answer in time.
  std::optional<std::string> request(std::string_view command);

private:
  std::string path_;
  std::chrono::milliseconds timeout_;
};

// The request socket of the Hyprland instance named by its signature: in `runtimeDir`/hypr, or in
// /tmp/hypr where releases before 0.40 put it (when `runtimeDir`/hypr does not exist).
std::string hyprlandSocketPath(const std::string& runtimeDir, const std::string& signature);

}  // namespace zandrel::linux::wayland
