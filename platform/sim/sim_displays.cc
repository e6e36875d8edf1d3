/*
 * Adds, moves and removes simulated displays, numbering them from 1 so that 0 can mean no main
 * display.
 */
#include "platform/sim/sim_displays.h"

#include <algorithm>

namespace zandrel::sim {

uint32_t SimDisplays::add(Rect bounds) {
  uint32_t id = nextId_++;
  displays_.push_back({id, bounds});
  if (main_ == 0) main_ = id;
  return id;
}

void SimDisplays::move(uint32_t id, Rect bounds) {
  for (Display& display : displays_) {
    if (display.id == id) display.bounds = bounds;
  }
}

void SimDisplays::remove(uint32_t id) {
  std::erase_if(displays_, [&](const Display& display) { return display.id == id; });
  // No remaining display takes over; main stays 0 until the next add or setMain.
  if (main_ == id) main_ = 0;
}

}  // namespace zandrel::sim
