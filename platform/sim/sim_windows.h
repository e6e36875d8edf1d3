#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace zandrel::sim {

// The window server's list, front to back. Entries are raw so that a test can also leave fields out
// or make them malformed, as a real server sometimes does.
class SimWindows : public WindowList {
public:
  std::optional<std::vector<WindowEntry>> onScreenWindows() override;

  // Test controls.
  // Puts a normal window (layer 0, no alpha) in front of all others; returns its number.
  uint32_t open(int32_t pid, const std::string& owner, const std::string& title, Rect bounds);
  // Puts any entry in front of all others (or behind them with atBack).
  void add(WindowEntry entry, bool atBack = false);
  void close(uint32_t number);
  // Moves the window in front of all others.
  void raise(uint32_t number);
  // Moves the window in front of the other windows of its process only.
  void raiseWithinApp(uint32_t number);
  // Moves all windows of the process in front, keeping their order.
  void raiseApp(int32_t pid);
  WindowEntry* find(uint32_t number);
  // A hidden window is not shown at all (withdrawn, as an unmapped X window); a minimised one is
  // still the app's window but off the screen until the app is activated again.
  void hide(uint32_t number) { hidden_.insert(number); }
  void minimise(uint32_t number) { minimised_.insert(number); }
  void restoreApp(int32_t pid);
  // Whether the process has a normal window that activation can bring forward.
  bool hasNormalWindow(int32_t pid) const;
  // The frontmost visible normal window whose frame holds the point, as a click would hit it.
  WindowEntry* at(Point point);
  // The server answers with no list at all.
  bool unavailable = false;
  // Front to back.
  std::vector<WindowEntry> entries;

private:
  bool shown(const WindowEntry& entry) const;

  uint32_t nextNumber_ = 100;
  std::set<int64_t> hidden_;
  std::set<int64_t> minimised_;
};

}  // namespace zandrel::sim
