/*
 * Starts a program in a session of its own, with an environment that asks for accessibility
 * support, and can wait a limited time for it to end. spawnDetached gives either a pid or a
 * readable reason, and waitFor takes such a pid and polls it until exit or deadline.
 * isChromiumEngine stands apart: it inspects the installed program on disk without running it.
 */
#include "launcher/spawn.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace zandrel::launcher {

namespace {

// Browser engines, Electron, GTK and Qt build their accessibility tree only when something asks
// for it; without a screen reader running, these ask.
constexpr const char* kAccessibilityEnvironment[] = {
    "ACCESSIBILITY_ENABLED=1",
    "GNOME_ACCESSIBILITY=1",
    "QT_ACCESSIBILITY=1",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
};

// Inherited values of the wanted variables are left out before the new ones are appended, so a
// child does not see two entries for the same name.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> out;
  for (char** variable = environ; variable && *variable; ++variable) {
    std::string entry = *variable;
    bool replaced = false;
    for (const char* wanted : kAccessibilityEnvironment) {
      // The name includes its "=", so a variable whose longer name merely begins the same way is
      // not taken for it.
      std::string_view name(wanted, std::strchr(wanted, '=') - wanted + 1);
      replaced = replaced || entry.starts_with(name);
    }
    // A session that switched the bridge off for its own tools must not switch it off for apps.
    if (!replaced && !entry.starts_with("NO_AT_BRIDGE=")) out.push_back(std::move(entry));
  }
  out.insert(out.end(), std::begin(kAccessibilityEnvironment), std::end(kAccessibilityEnvironment));
  return out;
}

// The pointers lead into the given strings, which must stay alive and unchanged while they are
// used. The null at the end marks the end of the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::variant<pid_t, std::string> spawnDetached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::string("nothing to start");
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attributes);
  for (int stream = 0; stream <= 2; ++stream) {
    posix_spawn_file_actions_addopen(&files, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // Closes every descriptor from 3 up, so the program inherits none of the files or sockets open
  // here.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  // A blocked signal mask and ignored signals survive an exec, so both are reset for the child.
  // The two settings take effect only through their flags below.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv = arguments;
  std::vector<std::string> envp = childEnvironment();
  std::vector<char*> argvPointers = pointers(argv), envPointers = pointers(envp);
  pid_t pid = 0;
  // Searches PATH for the program and returns the error number itself instead of setting errno.
  int error = posix_spawnp(&pid, argv[0].c_str(), &files, &attributes, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return "Could not start " + arguments[0] + ": " + std::strerror(error);
  return pid;
}

// Gives nothing when the process is still running at the deadline. The deadline is checked after
// the poll, so even a timeout of 0 looks once.
std::optional<int> waitFor(pid_t pid, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    // Death by a signal is reported as 128 plus its number, as shells do: SIGKILL, 9, gives 137.
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The pid cannot be waited for, for example because it is not a child of this process; -1
    // stays apart from any exit status.
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool isChromiumEngine(const std::string& program) {
  gchar* found = g_find_program_in_path(program.c_str());
  if (!found) return false;
  std::error_code error;
  // Follows symbolic links, because the resource file lies beside the real program and not beside
  // a link to it in a PATH directory.
  std::filesystem::path real = std::filesystem::canonical(found, error);
  g_free(found);
  return !error && std::filesystem::exists(real.parent_path() / "chrome_100_percent.pak", error);
}

}  // namespace zandrel::launcher
