#include "platform/linux/pipewire/pipewire_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zandrel::linux::pipewire {
namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// The backend makes its reader when it starts; libpipewire (and the threads it starts) come with the
// first frame, which a session that never reads a screen cast does not ask for.
TEST(PipeWireFrames, AReaderNotYetAskedForAFrameLoadsNothing) {
  Frames frames;
  frames.forget(42);
  EXPECT_FALSE(frames.warm(42));
  EXPECT_FALSE(mapped("libpipewire-0.3.so"));
}

}  // namespace
}  // namespace zandrel::linux::pipewire
