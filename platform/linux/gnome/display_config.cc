#include "platform/linux/gnome/display_config.h"

#include <optional>
#include <vector>

namespace zandrel::linux::gnome {

namespace {

constexpr const char* kDisplayConfigPath = "/org/gnome/Mutter/DisplayConfig";
// Answered by Mutter's own main loop; a call that takes longer has hung.
constexpr int kCallMs = 3000;

}  // namespace

bool DisplayConfig::refresh() {
  if (signal_ == 0) {
    signal_ = bus_.subscribe(kDisplayConfigName, kDisplayConfigName, "MonitorsChanged", kDisplayConfigPath,
                             [this](GVariant*) {
                               stale_ = true;
                               changed_();
                             });
  }
  bus_.pump();
  if (!stale_) return true;
  Variant state = bus_.call(kDisplayConfigName, kDisplayConfigPath, kDisplayConfigName, "GetCurrentState", nullptr,
                            kCurrentStateType, kCallMs);
  std::optional<std::vector<Monitor>> monitors = state ? monitorsOfState(state.get()) : std::nullopt;
  if (!monitors) {
    signal_ = (bus_.unsubscribe(signal_), 0);
    stale_ = true;
    return false;
  }
  layout_ = MonitorLayout(std::move(*monitors));
  stale_ = false;
  return true;
}

}  // namespace zandrel::linux::gnome
