#pragma once

#include <cstdint>
#include <optional>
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
  // The frontmost visible normal window whose frame holds the point, as a click would hit it.
  WindowEntry* at(Point point);
  // The server answers with no list at all.
  bool unavailable = false;
  // Front to back.
  std::vector<WindowEntry> entries;

private:
  uint32_t nextNumber_ = 100;
};

}  // namespace zandrel::sim
