#include "platform/linux/x11_windows.h"

namespace zandrel::linux_x11 {

std::optional<std::vector<WindowEntry>> X11Windows::onScreenWindows() {
  if (!x_.get()) return std::nullopt;
  return std::vector<WindowEntry>{};
}

}  // namespace zandrel::linux_x11
