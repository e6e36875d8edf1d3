#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/wayland/compositor_facts.h"
#include "platform/linux/wayland/unix_socket.h"

namespace zandrel::linux::wayland {

// sway's IPC: i3's framing ("i3-ipc", payload length, message type, both 32-bit in the host's byte
// order, then the payload), JSON replies of the same type.
enum class SwayMessage : uint32_t { RunCommand = 0, GetTree = 4 };

std::string swayFrame(SwayMessage type, std::string_view payload);

// The views in a get_tree reply, front to back by the focus lists; nothing when the reply is not a
// tree. Geometry: `rect` is the view without its title bar, `deco_rect` the title bar (a tab or a
// stack of titles in those layouts), `window_rect` the client's surface within `rect`.
std::optional<std::vector<CompositorView>> swayViews(std::string_view treeJson);

// A run_command reply: true when every command in it succeeded.
bool swayCommandsSucceeded(std::string_view replyJson);

class SwayIpc final : public CompositorFacts {
public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{1000};

  explicit SwayIpc(std::string socketPath, std::chrono::milliseconds timeout = kDefaultTimeout);

  std::string name() const override { return "sway"; }
  std::optional<std::vector<CompositorView>> views() override;
  // `id` is a container id from views(); anything else is refused without asking sway.
  bool focus(const std::string& id) override;

  // One request and the payload of its reply; nothing when sway does not answer in time or answers
  // out of turn. The connection is kept between requests and made afresh after a failure.
  std::optional<std::string> request(SwayMessage type, std::string_view payload);

private:
  std::string path_;
  std::chrono::milliseconds timeout_;
  std::optional<UnixSocket> socket_;
};

}  // namespace zandrel::linux::wayland
