/*
 * Keeps the windows in one front-to-back vector where stacking is simply position: raising moves
 * entries toward the start, and a hit test takes the first match. Hidden and minimised states live
 * apart, as sets of window numbers, so a window keeps its place in the stack while it is off the
 * screen.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>

namespace zandrel::sim {

namespace {

bool isNumber(const WindowEntry& entry, uint32_t number) { return entry.number && *entry.number == number; }

}  // namespace

std::optional<std::vector<WindowEntry>> SimWindows::onScreenWindows() {
  if (unavailable) return std::nullopt;
  std::vector<WindowEntry> shownEntries;
  for (const WindowEntry& entry : entries) {
    if (shown(entry)) shownEntries.push_back(entry);
  }
  return shownEntries;
}

bool SimWindows::shown(const WindowEntry& entry) const {
  // An entry without a number cannot be in either set, so it counts as shown.
  return !entry.number || (!hidden_.contains(*entry.number) && !minimised_.contains(*entry.number));
}

void SimWindows::restoreApp(int32_t pid) {
  for (const WindowEntry& entry : entries) {
    if (entry.number && entry.ownerPid == pid) minimised_.erase(*entry.number);
  }
}

bool SimWindows::hasNormalWindow(int32_t pid) const {
  return std::any_of(entries.begin(), entries.end(), [&](const WindowEntry& e) {
    // Minimised windows count, since activation can restore them. An entry with no layer does not
    // count here, although at() treats a missing layer as 0.
    return e.ownerPid == pid && e.layer == 0 && !(e.number && hidden_.contains(*e.number));
  });
}

uint32_t SimWindows::open(int32_t pid, const std::string& owner, const std::string& title, Rect bounds) {
  uint32_t number = nextNumber_++;
  add(WindowEntry{0, number, owner, pid, title, bounds, std::nullopt});
  return number;
}

void SimWindows::add(WindowEntry entry, bool atBack) {
  // Moves the counter past a number added by hand, so that open() does not hand it out again:
  // adding 250 while the next is 100 makes the next 251. The upper bound keeps the sum within 32
  // bits.
  if (entry.number && *entry.number >= nextNumber_ && *entry.number < 0xFFFFFFFFLL) {
    nextNumber_ = static_cast<uint32_t>(*entry.number + 1);
  }
  if (atBack) {
    entries.push_back(std::move(entry));
  } else {
    entries.insert(entries.begin(), std::move(entry));
  }
}

void SimWindows::close(uint32_t number) {
  std::erase_if(entries, [&](const WindowEntry& entry) { return isNumber(entry, number); });
}

// The pointer leads into the vector, so adding, closing or reordering windows can leave it
// dangling or on another window.
WindowEntry* SimWindows::find(uint32_t number) {
  for (WindowEntry& entry : entries) {
    if (isNumber(entry, number)) return &entry;
  }
  return nullptr;
}

void SimWindows::raise(uint32_t number) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const WindowEntry& e) { return isNumber(e, number); });
  // Rotating by one puts this window first and moves those that were before it back one place,
  // their order unchanged.
  if (it != entries.end()) std::rotate(entries.begin(), it, it + 1);
}

void SimWindows::raiseWithinApp(uint32_t number) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const WindowEntry& e) { return isNumber(e, number); });
  if (it == entries.end()) return;
  // The search stops at the window itself; if none of its process is further forward, first equals
  // it and nothing moves. Windows of other processes in front of first stay there.
  auto first = std::find_if(entries.begin(), it, [&](const WindowEntry& e) { return e.ownerPid == it->ownerPid; });
  std::rotate(first, it, it + 1);
}

void SimWindows::raiseApp(int32_t pid) {
  std::stable_partition(entries.begin(), entries.end(),
                        [&](const WindowEntry& e) { return e.ownerPid && *e.ownerPid == pid; });
}

WindowEntry* SimWindows::at(Point point) {
  for (WindowEntry& entry : entries) {
    if (entry.layer.value_or(0) != 0 || entry.alpha.value_or(1) <= 0 || !entry.bounds || !entry.number) continue;
    if (!shown(entry)) continue;
    const Rect& r = *entry.bounds;
    // The right and bottom edges are outside, so touching windows do not share a point: x 0 with
    // width 100 holds 99 but not 100.
    if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) return &entry;
  }
  return nullptr;
}

}  // namespace zandrel::sim
