#include "platform/linux/wayland/compositor_facts.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/linux/wayland/hyprland_ipc.h"
#include "platform/linux/wayland/sway_ipc.h"

namespace zandrel::linux::wayland {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool isSocket(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

// sway names its socket in SWAYSOCK for every client it starts; Hyprland names its instance. A
// variable whose socket is gone (a session that ended) counts as no IPC.
std::unique_ptr<CompositorFacts> connectCompositorFacts() {
  std::string sway = environment("SWAYSOCK");
  if (isSocket(sway)) return std::make_unique<SwayIpc>(sway);
  std::string signature = environment("HYPRLAND_INSTANCE_SIGNATURE");
  if (!signature.empty() && signature.find('/') == std::string::npos) {
    std::string hyprland = hyprlandSocketPath(environment("XDG_RUNTIME_DIR"), signature);
    if (isSocket(hyprland)) return std::make_unique<HyprlandIpc>(hyprland);
  }
  return nullptr;
}

}  // namespace zandrel::linux::wayland
