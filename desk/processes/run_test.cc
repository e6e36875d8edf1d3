/*
 * Checks running a child program against simulated processes and a virtual clock, so time-outs of
 * seconds cost no real time and elapsed time can be compared exactly. Each test installs a
 * scripted program with its output, exit status and running time, then runs it through the
 * fixture.
 */
#include "desk/processes/run.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

using sim::SimProcesses;
using sim::SimProgram;

struct RunTest : testing::Test {
  sim::SimDesktop desktop;
  RunResult runAt(const std::string& path, int64_t timeoutMs = 15000) {
    return run(desktop.platform(), path, {"one arg", "two"}, timeoutMs);
  }
};

TEST_F(RunTest, WaitsUntilTheProgramEndsAndReturnsItsStatusAndTrimmedOutput) {
  // The line separator U+2028 is trimmed like the ASCII white space. The third wait ends after 20
  // ms, together with the program, so the clock shows 120 and not 150.
  desktop.processes.install("/bin/tool", SimProgram{" \n\tdone: ok\u2028\r\n", 3, 120});
  EXPECT_EQ(runAt("/bin/tool"), (RunResult{3, "done: ok"}));
  EXPECT_EQ(desktop.clock.nowMs(), 120);
  ASSERT_EQ(desktop.processes.started().size(), 1u);
  EXPECT_EQ(desktop.processes.started()[0].arguments, (std::vector<std::string>{"one arg", "two"}));
  EXPECT_FALSE(desktop.processes.started()[0].terminateRequested);
}

TEST_F(RunTest, AProgramStillRunningAtTheDeadlineIsTerminatedAndWhatItWroteIsReturned) {
  // A running time of -1 never ends by itself, so only the deadline stops this program; its
  // scripted status 0 is replaced by the terminated one.
  desktop.processes.install("/bin/hang", SimProgram{"partial\n", 0, -1});
  EXPECT_EQ(runAt("/bin/hang", 5000), (RunResult{SimProcesses::kTerminatedStatus, "partial"}));
  EXPECT_EQ(desktop.clock.nowMs(), 5000);
  EXPECT_TRUE(desktop.processes.started()[0].terminateRequested);
  EXPECT_TRUE(desktop.processes.started()[0].finished);
}

TEST_F(RunTest, AProgramThatIgnoresTheRequestToTerminateIsEndedByForce) {
  desktop.processes.install("/bin/stubborn", SimProgram{"", 0, -1, true});
  EXPECT_EQ(runAt("/bin/stubborn", 100).status, SimProcesses::kKilledStatus);
}

TEST_F(RunTest, ATimeOutOfZeroOrLessTerminatesARunningProgramWithoutWaiting) {
  desktop.processes.install("/bin/slow", SimProgram{"x", 0, 10});
  EXPECT_EQ(runAt("/bin/slow", 0).status, SimProcesses::kTerminatedStatus);
  EXPECT_EQ(runAt("/bin/slow", -5).status, SimProcesses::kTerminatedStatus);
  // With the deadline already reached at the start, the child is terminated before any wait.
  EXPECT_TRUE(desktop.clock.sleeps().empty());
}

TEST_F(RunTest, AnEndlessTimeOutStillEnds) {
  desktop.processes.install("/bin/quick", SimProgram{"x", 0, 100});
  // The time-out is capped at a day before it is added to the current time, so the sum cannot
  // overflow.
  EXPECT_EQ(runAt("/bin/quick", INT64_MAX), (RunResult{0, "x"}));
}

TEST_F(RunTest, AProgramThatCannotStartGivesMinusOneAndTheReason) {
  RunResult result = runAt("/no/such/program");
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.output, "Could not start /no/such/program: No such file or directory");
}

TEST_F(RunTest, OutputThatIsNotUtf8BecomesEmpty) {
  // In order: a lone Latin-1 byte, an encoded surrogate, an overlong form and a sequence cut
  // short. Only the output is dropped; the exit status stays.
  for (std::string bad : {"caf\xe9", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong", "cut \xe2\x82"}) {
    desktop.processes.install("/bin/latin1", SimProgram{bad, 0, 0});
    EXPECT_EQ(runAt("/bin/latin1"), (RunResult{0, ""})) << bad;
  }
  // The explicit length of 12 keeps the inner NUL and the literal's own terminator; neither is
  // invalid UTF-8, and trimming leaves both.
  desktop.processes.install("/bin/utf8", SimProgram{std::string("caf\xc3\xa9 \0 end", 12), 0, 0});
  EXPECT_EQ(runAt("/bin/utf8").output, std::string("caf\xc3\xa9 \0 end", 12));
}

}  // namespace
}  // namespace zandrel
