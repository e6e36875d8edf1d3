#pragma once

// STAND-IN, to be dropped at merge: the frame reader's interface as agreed with the PipeWire folder
// (platform/linux/pipewire/pipewire_frames.h), so that this module builds before that folder exists.
// The build uses it only when no zandrel_linux_pipewire target is defined.

#include <cstdint>

#include "platform/capture.h"

namespace zandrel::linux::pipewire {

class Frames {
public:
  explicit Frames(int idleMs = 10000);
  ~Frames();
  PixelBuffer frame(uint32_t nodeId, int limitMs);
  void forget(uint32_t nodeId);

private:
  int idleMs_;
};

}  // namespace zandrel::linux::pipewire
