#include "desk/input/exit_gate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

// Each case ends the process, so each runs in a child; what let go, and on which thread, is told on
// standard error. A typing main thread gets a grace time that no loaded machine keeps it from the
// processor for, so that which thread lets go is decided by what the main thread does, not by when it
// runs; the idle case keeps the real grace time.
void typeUntilTerminated(bool mainThreadBusy) {
  sim::SimDesktop desktop;
  const auto mainThread = std::this_thread::get_id();
  auto grace = mainThreadBusy ? std::chrono::milliseconds(20000) : ExitGate::kMainThreadGrace;
  ExitGate gate(desktop.events, desktop.clock, [&] {
    desktop.events.post(KeyEvent{Key::Shift, false, {}});
    std::fprintf(stderr, "let go on the %s thread", std::this_thread::get_id() == mainThread ? "main" : "other");
  }, grace);
  std::thread([&gate] { gate.exitOnSignal(SIGTERM); }).detach();
  if (mainThreadBusy) {
    for (;;) {
      gate.post(TextEvent{"a", true});
      gate.sleepMs(4);
      gate.post(TextEvent{"a", false});
      gate.sleepMs(4);
    }
  }
  // Busy elsewhere: no input and no pause for far longer than the other thread waits.
  for (;;) pause();
}

TEST(ExitGateTest, TheMainThreadLetsGoWhenItIsTyping) {
  EXPECT_EXIT(typeUntilTerminated(true), testing::KilledBySignal(SIGTERM), "^let go on the main thread$");
}

TEST(ExitGateTest, AnotherThreadLetsGoWhenTheMainThreadIsNotPostingInput) {
  EXPECT_EXIT(typeUntilTerminated(false), testing::KilledBySignal(SIGTERM), "^let go on the other thread$");
}

}  // namespace
}  // namespace zandrel
