#pragma once

namespace zandrel::linux_x11 {

// Tesseract runs its networks with OpenMP, whose runtime reads its thread limit once, when it is
// loaded, and ignores later changes. Its threads wait for each other by spinning, so as soon as
// anything else wants the cores they steal time from each other: on two busy cores a screen took
// 1.2 s with one thread, 3.9 s with two passive ones and 18 s with two spinning ones, and without
// a limit it is worse still. So, unless the environment already sets a limit, this sets
// OMP_THREAD_LIMIT to 1 and starts the same executable again in place (same pid, same standard
// streams). The restarted process takes the variable back out of its environment, so that programs
// started later do not inherit it. Returns normally when nothing needed to be done or the restart
// failed.
void limitOpenMpThreads(char** argv);

}  // namespace zandrel::linux_x11
