#pragma once

#include <cstdint>
#include <string>

#include "platform/linux/system/desktop_entries.h"

namespace zandrel::linux {

// What a window says about the application behind it.
struct AppHints {
  std::string gtkApplicationId;  // _GTK_APPLICATION_ID, or ""
  std::string wmInstance;        // WM_CLASS, first string
  std::string wmClass;           // WM_CLASS, second string
  int32_t pid = 0;
};

// The display name of an application, as a dock would show it: the Name of the desktop entry that
// belongs to it where one matches, else the window class, else the process name. The kernel's
// process name is cut to 15 bytes, so it is used only when nothing better is known.
class AppNames {
public:
  explicit AppNames(DesktopEntries::Reader read) : entries_(std::move(read)) {}
  std::string nameFor(const AppHints& hints);
  DesktopEntries& entries() { return entries_; }

private:
  const DesktopEntry* entryFor(const AppHints& hints);

  DesktopEntries entries_;
};

// The base name of the process's executable, or "" when it cannot be read.
std::string executableName(int32_t pid);

}  // namespace zandrel::linux
