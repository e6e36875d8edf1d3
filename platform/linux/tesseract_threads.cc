#include "platform/linux/tesseract_threads.h"

#include <unistd.h>

#include <cstdlib>

namespace zandrel::linux_x11 {

namespace {

constexpr const char* kLimit = "OMP_THREAD_LIMIT";
// Marks a limit that this program set itself, to be removed after the restart.
constexpr const char* kOwnLimit = "ZANDREL_OWN_OMP_THREAD_LIMIT";

}  // namespace

void limitOpenMpThreads(char** argv) {
  if (std::getenv(kOwnLimit)) {
    unsetenv(kOwnLimit);
    unsetenv(kLimit);
    return;
  }
  if (std::getenv(kLimit)) return;
  setenv(kLimit, "1", 1);
  setenv(kOwnLimit, "1", 1);
  execv("/proc/self/exe", argv);
  unsetenv(kOwnLimit);
  unsetenv(kLimit);
}

}  // namespace zandrel::linux_x11
