#pragma once

#include <functional>

#include "platform/linux/gnome/gnome_bus.h"
#include "platform/linux/gnome/monitors.h"

namespace zandrel::linux::gnome {

inline constexpr const char* kDisplayConfigName = "org.gnome.Mutter.DisplayConfig";

// The monitors as Mutter's display configuration tells them: read on first use, and again after its
// MonitorsChanged signal. Both kinds of remote desktop session keep one, since their streams record
// the monitors as they were when the session was made. Guarded by its owner's lock.
class DisplayConfig {
public:
  // changed runs, from Bus::pump(), when Mutter says the monitors changed.
  DisplayConfig(Bus& bus, std::function<void()> changed) : bus_(bus), changed_(std::move(changed)) {}
  ~DisplayConfig() { bus_.unsubscribe(signal_); }
  DisplayConfig(const DisplayConfig&) = delete;
  DisplayConfig& operator=(const DisplayConfig&) = delete;

  // Reads the layout when it changed since the last read; false when the display configuration does
  // not answer (Mutter or the bus went away), and then it is asked afresh next time.
  bool refresh();
  const MonitorLayout& layout() const { return layout_; }

private:
  Bus& bus_;
  std::function<void()> changed_;
  unsigned signal_ = 0;
  bool stale_ = true;
  MonitorLayout layout_;
};

}  // namespace zandrel::linux::gnome
