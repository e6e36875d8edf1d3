#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/linux/gnome/gnome_bus.h"

namespace zandrel::linux::gnome {

// One window as the shell extension lists it; rectangles in the stage's coordinates.
struct ShellWindow {
  uint64_t id = 0;  // the shell's window id (MetaWindow's)
  std::string title, wmClass, appId;
  int32_t pid = 0;  // 0 when unknown
  bool focused = false, minimized = false, skipTaskbar = false;
  Rect frame, client, buffer;
  int32_t monitor = -1;
  std::string type;  // "normal", "dialog", "modal_dialog", "utility", …
};

// The windows of the extension's List() reply (a JSON array, front to back). Entries without an id or
// a frame are left out; other missing fields keep their defaults. Nothing when the text is not an array.
std::optional<std::vector<ShellWindow>> parseWindowList(const std::string& json);

// Whether the extension answers, and if not, why not.
enum class ExtensionState {
  Answers,
  NoShell,       // no GNOME Shell on the session bus (plain Mutter, or another compositor)
  NotRunning,    // the shell answers but the extension's object does not (not installed, not enabled, or
                 // installed while the shell was running: it is loaded at the next login)
  WrongVersion,  // an extension of another interface version answers
};

// What the shell itself says about the extension when it does not answer (org.gnome.Shell.Extensions).
struct ExtensionInfo {
  bool known = false;  // false: the shell has not seen it (not installed, or installed since login)
  bool enabled = false;
  std::string error;   // why the shell could not run it, "" when it did not fail
};

// The extension's interface org.zandrel.Desk.Windows1 on the shell's bus name: reads and activation.
class ShellWindows {
public:
  explicit ShellWindows(Bus& bus) : bus_(bus) {}
  // The windows front to back; nothing when the extension does not answer.
  std::optional<std::vector<ShellWindow>> list();
  bool activate(uint64_t id);
  bool raise(uint64_t id);
  ExtensionState state();
  // The shell's version ("43.9"), "" without a shell.
  std::string shellVersion();
  ExtensionInfo extensionInfo();

private:
  Bus& bus_;
};

}  // namespace zandrel::linux::gnome
