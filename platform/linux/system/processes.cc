#include "platform/linux/system/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <system_error>

extern char** environ;

namespace zandrel::linux {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A child that ignores the request to terminate gets this long before it is killed.
constexpr auto kTerminateGrace = std::chrono::milliseconds(1000);
// After the child has ended, output still held open by something it left running is read only
// for this long.
constexpr auto kLeftoverOutput = std::chrono::milliseconds(200);
// Output beyond this is read and dropped, so that a chatty child cannot exhaust memory.
constexpr size_t kMaxOutput = 64u << 20;
// How often a wait without a pidfd looks whether the child has ended.
constexpr int64_t kSliceMs = 2;

int32_t statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Through syscall(): this C library's <sys/pidfd.h> declares pidfd_open without C linkage.
int openPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

class LinuxChild : public ChildProcess {
public:
  // The pidfd becomes readable when the child ends, so a wait can end right then; without one
  // (a kernel before 5.3, or a sandbox that refuses it) waits go in short slices.
  LinuxChild(pid_t pid, int output) : pid_(pid), output_(output), ended_(openPidfd(pid)) {}
  ~LinuxChild() override {
    if (!reaped_) {
      signalAll(SIGKILL);
      wait(0);
    }
    close(output_);
    if (ended_ >= 0) close(ended_);
  }
  LinuxChild(const LinuxChild&) = delete;
  LinuxChild& operator=(const LinuxChild&) = delete;

  bool running() override {
    drain(0);
    return !wait(WNOHANG);
  }

  void waitMs(int64_t ms) override {
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!wait(WNOHANG)) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      if (left <= 0) return;
      if (ended_ < 0) {
        drain(static_cast<int>(std::min<int64_t>(left, kSliceMs)));
        if (atEnd_) sleepFor(std::min<int64_t>(left, kSliceMs));
        continue;
      }
      pollfd watched[2] = {{ended_, POLLIN, 0}, {output_, POLLIN, 0}};
      int got = poll(watched, atEnd_ ? 1 : 2, static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
      if (got < 0 && errno != EINTR) return;
      if (got > 0 && watched[1].revents != 0) drain(0);
    }
  }

  void terminate() override {
    if (!reaped_) signalAll(SIGTERM);
  }

  std::string finish() override {
    if (!reaped_) {
      terminate();
      auto deadline = SteadyClock::now() + kTerminateGrace;
      while (!wait(WNOHANG) && SteadyClock::now() < deadline) drain(20);
      if (!reaped_) {
        signalAll(SIGKILL);
        wait(0);
      }
    }
    auto deadline = SteadyClock::now() + kLeftoverOutput;
    while (!atEnd_ && SteadyClock::now() < deadline) drain(20);
    return std::move(bytes_);
  }

  int32_t exitStatus() override { return status_; }

private:
  // The child leads its own process group; what it started there ends with it.
  void signalAll(int signal) {
    kill(-pid_, signal);
    kill(pid_, signal);
  }

  // Reaps the child when it has ended; returns whether it has.
  bool wait(int options) {
    if (reaped_) return true;
    int waitStatus = 0;
    pid_t got;
    do {
      got = waitpid(pid_, &waitStatus, options);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) {
      reaped_ = true;
      status_ = statusOf(waitStatus);
    } else if (got < 0) {
      reaped_ = true;  // Someone else reaped it; its status is lost.
      status_ = -1;
    }
    return reaped_;
  }

  // Reads what the pipe holds, waiting up to timeoutMs for the first bytes. Keeping the pipe empty
  // lets a child that writes a lot go on instead of blocking on a full pipe.
  void drain(int timeoutMs) {
    if (atEnd_) return;
    pollfd ready{output_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return;
    char buffer[65536];
    for (;;) {
      ssize_t got = read(output_, buffer, sizeof buffer);
      if (got > 0) {
        size_t room = kMaxOutput - std::min(kMaxOutput, bytes_.size());
        bytes_.append(buffer, std::min(static_cast<size_t>(got), room));
        continue;
      }
      if (got == 0) atEnd_ = true;
      if (got < 0 && errno == EINTR) continue;
      return;
    }
  }

  static void sleepFor(int64_t ms) {
    timespec pause{0, static_cast<long>(ms) * 1000000L};
    nanosleep(&pause, nullptr);
  }

  pid_t pid_;
  int output_;
  int ended_;  // pidfd, or -1
  std::string bytes_;
  bool atEnd_ = false;
  bool reaped_ = false;
  int32_t status_ = -1;
};

std::string failure(const std::string& path, int error) {
  return "Could not start " + path + ": " + std::generic_category().message(error);
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Spawn settings that make the child start clean: its own process group, no blocked signals, every
// signal at its default (this process ignores SIGPIPE, and ignored signals survive exec).
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;

  explicit SpawnSettings(int output) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};

}  // namespace

std::variant<std::unique_ptr<ChildProcess>, std::string> LinuxProcesses::start(
    const std::string& path, const std::vector<std::string>& arguments) {
  // A NUL would silently cut a path or an argument short: a different command from the one asked for.
  if (holdsNul(path)) return "Could not start the program: its path holds a NUL character";
  for (const std::string& argument : arguments) {
    if (holdsNul(argument)) return "Could not start " + path + ": an argument holds a NUL character";
  }
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return failure(path, errno);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int error;
  {
    SpawnSettings settings(pipe[1]);
    error = posix_spawn(&pid, path.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
  }
  close(pipe[1]);
  if (error != 0) {
    close(pipe[0]);
    return failure(path, error);
  }
  fcntl(pipe[0], F_SETFL, fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
  return std::make_unique<LinuxChild>(pid, pipe[0]);
}

std::string LinuxProcesses::ownExecutable() {
  return access("/proc/self/exe", X_OK) == 0 ? "/proc/self/exe" : "";
}

}  // namespace zandrel::linux
