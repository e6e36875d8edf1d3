#pragma once

#include <cstdint>

#include "platform/linux/gnome/gnome_bus.h"

namespace zandrel::linux::gnome {

// Which application's window is active, as the applications themselves tell the accessibility bus
// (a top-level accessible in the active state): what tells the front application where the shell's
// window list is out of reach (plain Mutter, or the extension not running), so that guarded typing
// still knows whom it types into. Plain D-Bus calls to the registry and the applications, each bounded.
class AccessibleFocus {
public:
  explicit AccessibleFocus(Bus& session);
  // The pid of the application with an active window; 0 when none says so or the bus does not answer.
  int32_t activePid();

private:
  Bus& session_;
  Bus accessibility_;
};

}  // namespace zandrel::linux::gnome
