#include "platform/linux/tesseract_threads.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zandrel::linux_x11 {

namespace {

constexpr const char* kLimit = "OMP_THREAD_LIMIT";
// Marks a limit that this program set itself, to be removed after the restart.
constexpr const char* kOwnLimit = "ZANDREL_OWN_OMP_THREAD_LIMIT";

int usableCores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace

void limitOpenMpThreads(char** argv) {
  if (std::getenv(kOwnLimit)) {
    unsetenv(kOwnLimit);
    unsetenv(kLimit);
    return;
  }
  if (std::getenv(kLimit)) return;
  setenv(kLimit, std::to_string(usableCores()).c_str(), 1);
  setenv(kOwnLimit, "1", 1);
  execv("/proc/self/exe", argv);
  unsetenv(kOwnLimit);
  unsetenv(kLimit);
}

}  // namespace zandrel::linux_x11
