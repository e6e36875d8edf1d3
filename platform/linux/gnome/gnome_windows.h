#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gnome/accessible_focus.h"
#include "platform/linux/gnome/remote_session.h"
#include "platform/linux/gnome/shell_windows.h"
#include "platform/linux/modules/display_server.h"
#include "platform/linux/system/app_names.h"
#include "platform/windows.h"
#include "platform/workspace.h"

namespace zandrel::linux::gnome {

// Mutter numbers its windows from 2^32 up, so that they never meet X window ids; the protocol's
// window handles are 32-bit, so a window is handed out by the low half of its id, which stays unique
// among the windows of a session.
inline uint32_t handleOf(uint64_t id) { return static_cast<uint32_t>(id); }

// What the window tools say when the shell's window list is out of reach, and why; the sentence
// names the step that brings it back.
std::string withoutWindowsSentence(ExtensionState state);

// The windows as listed in the platform's terms: handle, owner name, pid, title, bounds in screen
// points (the layout's origin taken off); minimized windows are left out.
std::vector<WindowEntry> windowEntries(const std::vector<ShellWindow>& windows, const MonitorLayout& layout,
                                       AppNames& names);

// The shell extension's window list as the window tools, the workspace and the accessibility layer
// see it. Without the extension no window is known: the window tools fail with a sentence that says
// how to get it (never an empty or made-up list), and the front application is found through the
// accessibility bus alone.
class GnomeWindows : public WindowList, public DisplayServer {
public:
  GnomeWindows(ShellWindows& shell, RemoteSession& session, AppNames& names, AccessibleFocus& focus)
      : shell_(shell), session_(session), names_(names), focus_(focus) {}

  // WindowList. Throws std::runtime_error with withoutWindowsSentence when the extension does not answer.
  std::optional<std::vector<WindowEntry>> onScreenWindows() override;

  // DisplayServer: window ids are the handles above; frames in screen points.
  Point mainOrigin() override { return {0, 0}; }
  bool windowRelativePositions() override { return true; }
  std::vector<ServerWindowId> stacking() override;
  void activate(ServerWindowId window) override { activateHandle(window); }
  void raise(ServerWindowId window) override;
  int32_t activeClientPid() override { return focusedPid(); }
  std::vector<ServerWindow> windows() override;
  std::vector<ServerWindow> windows(const std::vector<ServerWindowId>& ids) override;

  // The windows front to back, or nothing when the extension does not answer.
  std::optional<std::vector<ShellWindow>> list() { return shell_.list(); }
  // The list, or std::runtime_error with the sentence.
  std::vector<ShellWindow> listOrExplain();
  // The pid behind the focused window; without the shell's list, the application the accessibility
  // bus says is active. 0 when neither tells.
  int32_t focusedPid();
  bool activateHandle(uint64_t handle);
  bool exists(uint32_t handle);
  std::string ownerOf(const ShellWindow& window);
  AppNames& names() { return names_; }

private:
  std::optional<uint64_t> idOf(uint64_t handle);

  ShellWindows& shell_;
  RemoteSession& session_;
  AppNames& names_;
  AccessibleFocus& focus_;
};

// Applications are the processes behind the listed windows; the frontmost is the one behind the
// focused window; activating one activates its frontmost window. Installed applications and the
// launcher are the desktop's, as on X11.
class GnomeWorkspace : public Workspace {
public:
  explicit GnomeWorkspace(GnomeWindows& windows) : windows_(windows) {}
  std::vector<RunningApp> runningApplications() override;
  std::optional<RunningApp> application(int32_t pid) override;
  int32_t frontmostPid() override { return windows_.focusedPid(); }
  void activate(int32_t pid) override;
  std::vector<InstalledApp> installedApplications() override;
  std::string openCommand() override;

private:
  GnomeWindows& windows_;
};

}  // namespace zandrel::linux::gnome
