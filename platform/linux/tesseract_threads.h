#pragma once

namespace zandrel::linux_x11 {

// Tesseract runs its networks with OpenMP, whose runtime reads its thread limit once, when it is
// loaded, and ignores later changes. Without a limit its thread teams outnumber the cores and spin
// against each other (measured five times slower on two cores). So, unless the environment already
// sets a limit, this sets OMP_THREAD_LIMIT to the cores this process may use and starts the same
// executable again in place (same pid, same standard streams). In the restarted process it takes
// the variable back out of the environment, so that programs started later do not inherit it.
// Returns normally when nothing needed to be done or the restart failed.
void limitOpenMpThreads(char** argv);

}  // namespace zandrel::linux_x11
