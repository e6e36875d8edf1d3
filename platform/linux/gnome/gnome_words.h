#pragma once

#include "platform/words.h"

namespace zandrel::linux::gnome {

// What is true on GNOME: pictures come from Mutter's screen cast, windows from the desk-windows shell
// extension, and controls are read over the session's accessibility bus.
PlatformWords gnomeWords();

}  // namespace zandrel::linux::gnome
