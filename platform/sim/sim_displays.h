#pragma once

#include <vector>

#include "platform/displays.h"

namespace zandrel::sim {

// Displays that a test places where it likes: beside, left of or above the main one, or none.
class SimDisplays : public Displays {
public:
  std::vector<Display> activeDisplays() override { return displays_; }
  uint32_t mainDisplayId() override { return main_; }

  // Test controls. The first display added becomes the main one.
  uint32_t add(Rect bounds);
  void move(uint32_t id, Rect bounds);
  void remove(uint32_t id);
  void setMain(uint32_t id) { main_ = id; }

private:
  std::vector<Display> displays_;
  uint32_t main_ = 0;
  uint32_t nextId_ = 1;
};

}  // namespace zandrel::sim
