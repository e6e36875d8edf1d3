// The child-process backend under run(), against small real programs.

#include "platform/linux/system/processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "desk/processes/run.h"
#include "platform/linux/linux_desktop.h"

namespace zandrel::linux {
namespace {

using std::chrono::steady_clock;

struct LinuxRunTest : testing::Test {
  LinuxDesktop desktop;
  RunResult sh(const std::string& script, int64_t timeoutMs = 15000) {
    return run(desktop.platform(), "/bin/sh", {"-c", script}, timeoutMs);
  }
  double seconds(steady_clock::time_point since) {
    return std::chrono::duration<double>(steady_clock::now() - since).count();
  }
};

TEST_F(LinuxRunTest, BothStreamsComeBackAsOneTrimmedTextWithTheStatus) {
  EXPECT_EQ(sh("echo '  out'; echo err >&2; printf '\\n\\n'; exit 3"), (RunResult{3, "out\nerr"}));
  EXPECT_EQ(sh("true"), (RunResult{0, ""}));
}

TEST_F(LinuxRunTest, ArgumentsArriveIntactWithoutAShell) {
  std::vector<std::string> arguments = {"[%s]\n", "two words", "\"quoted\"", "it's", "a;b", "$(id)", "`id`", "*", ""};
  RunResult result = run(desktop.platform(), "/usr/bin/printf", arguments);
  EXPECT_EQ(result, (RunResult{0, "[two words]\n[\"quoted\"]\n[it's]\n[a;b]\n[$(id)]\n[`id`]\n[*]\n[]"}));
}

TEST_F(LinuxRunTest, AProgramThatNeverExitsIsTerminatedAtTheTimeOutWithWhatItPrinted) {
  auto start = steady_clock::now();
  RunResult result = sh("echo started; exec sleep 30", 300);
  EXPECT_EQ(result, (RunResult{128 + SIGTERM, "started"}));
  // Ended at the time-out, where the program itself would run 30 s.
  EXPECT_LT(seconds(start), 10.0);
}

TEST_F(LinuxRunTest, AProgramThatIgnoresTerminationIsKilledWithEverythingItStarted) {
  auto start = steady_clock::now();
  RunResult result = sh("trap '' TERM; echo stubborn; sleep 30; echo never", 200);
  EXPECT_EQ(result, (RunResult{128 + SIGKILL, "stubborn"}));
  EXPECT_LT(seconds(start), 10.0);
}

TEST_F(LinuxRunTest, AProgramThatCannotStartGivesMinusOneAndTheReason) {
  EXPECT_EQ(run(desktop.platform(), "/no/such/program", {}),
            (RunResult{-1, "Could not start /no/such/program: No such file or directory"}));
  std::filesystem::path script = std::filesystem::temp_directory_path() / ("zandrel-run-" + std::to_string(getpid()));
  std::ofstream(script) << "echo no interpreter line\n";
  chmod(script.c_str(), 0600);
  EXPECT_EQ(run(desktop.platform(), script.string(), {}).status, -1);
  chmod(script.c_str(), 0700);
  EXPECT_EQ(run(desktop.platform(), script.string(), {}),
            (RunResult{-1, "Could not start " + script.string() + ": Exec format error"}));
  std::filesystem::remove(script);
  EXPECT_EQ(run(desktop.platform(), "/bin/echo", {std::string("a\0b", 3)}).status, -1);
  EXPECT_EQ(run(desktop.platform(), "sh", {"-c", "true"}).status, -1) << "no search of PATH";
}

TEST_F(LinuxRunTest, OutputThatIsNotUtf8IsEmpty) {
  EXPECT_EQ(sh("printf 'caf\\351'"), (RunResult{0, ""}));
  EXPECT_EQ(sh("printf 'caf\\303\\251'"), (RunResult{0, "caf\xc3\xa9"}));
}

TEST_F(LinuxRunTest, ALotOfOutputDoesNotStallTheProgram) {
  // A stalled program would be ended at the time-out, with another status and less output.
  RunResult result = sh("head -c 3000000 /dev/zero | tr '\\0' a", 60000);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.size(), 3000000u);
}

TEST_F(LinuxRunTest, SomethingLeftRunningWithTheOutputOpenDoesNotHoldTheResultBack) {
  auto start = steady_clock::now();
  RunResult result = sh("sleep 30 & echo $!", 20000);
  EXPECT_EQ(result.status, 0);
  // Back when the program ends, where the output stays open for 30 s.
  EXPECT_LT(seconds(start), 10.0);
  pid_t left = std::stoi(result.output);
  EXPECT_EQ(kill(left, 0), 0) << "a program's own children outlive it when it ends by itself";
  kill(left, SIGKILL);
}

// A wait ends when the program does, not at the end of its slice, even while something the program
// left running keeps its output open.
TEST_F(LinuxRunTest, AWaitEndsWhenTheProgramDoes) {
  for (std::string script : {"sleep 0.1; exit 4", "sleep 20 & exit 4"}) {
    auto started = desktop.platform().processes.start("/bin/sh", {"-c", script});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ChildProcess>>(started)) << script;
    ChildProcess& child = *std::get<std::unique_ptr<ChildProcess>>(started);
    auto start = steady_clock::now();
    child.waitMs(30000);
    // Back when the program ends, where what it left running ends after 20 s.
    EXPECT_LT(seconds(start), 10.0) << script;
    EXPECT_FALSE(child.running()) << script;
    child.finish();
    EXPECT_EQ(child.exitStatus(), 4) << script;
  }
}

TEST_F(LinuxRunTest, TheChildStartsCleanInItsOwnGroupWithEmptyInputAndNoInheritedDescriptors) {
  int leaked = open("/dev/null", O_RDONLY);  // not close-on-exec
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(sh("cat; echo end").output, "end");
  EXPECT_EQ(sh("ls /proc/$$/fd").output, "0\n1\n2");
  // Ignored standard signals (SIGPIPE here) are reset; glibc's own real-time signals are its business.
  std::string ignored = run(desktop.platform(), "/bin/grep", {"SigIgn", "/proc/self/status"}).output;
  EXPECT_EQ(std::stoull(ignored.substr(ignored.find('\t') + 1), nullptr, 16) & 0x7fffffffu, 0u) << ignored;
  RunResult group = sh("cut -d' ' -f1,5 /proc/$$/stat");
  std::string pid = group.output.substr(0, group.output.find(' '));
  EXPECT_EQ(group.output, pid + " " + pid);
  std::signal(SIGPIPE, SIG_DFL);
  close(leaked);
}

TEST_F(LinuxRunTest, OwnExecutableStartsAFreshCopyOfThisProgram) {
  std::string self = desktop.platform().processes.ownExecutable();
  EXPECT_EQ(self, "/proc/self/exe");
  RunResult result = run(desktop.platform(), self, {"--gtest_list_tests", "--gtest_filter=LinuxRunTest.Own*"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.output.find("OwnExecutableStartsAFreshCopyOfThisProgram"), std::string::npos);
}

}  // namespace
}  // namespace zandrel::linux
