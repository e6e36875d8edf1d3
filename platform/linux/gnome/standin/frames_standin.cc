// STAND-IN, to be dropped at merge (see standin/platform/linux/pipewire/pipewire_frames.h).
#include <stdexcept>

#include "platform/linux/pipewire/pipewire_frames.h"

namespace zandrel::linux::pipewire {

Frames::Frames(int idleMs) : idleMs_(idleMs) {}
Frames::~Frames() = default;

PixelBuffer Frames::frame(uint32_t, int) {
  throw std::runtime_error("This build has no PipeWire frame reader: the screen cast's pictures cannot be read.");
}

void Frames::forget(uint32_t) {}

}  // namespace zandrel::linux::pipewire
