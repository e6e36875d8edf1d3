#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zandrel::launcher {

// Starts a program (searched on PATH when it has no "/") cut loose from the one that started it: a
// session of its own, standard streams on /dev/null, no other inherited descriptor, default signal
// handling and an empty signal mask, and an environment that asks toolkits to expose their
// accessibility tree. Nothing goes through a shell. Returns the pid, or why it could not start.
std::variant<pid_t, std::string> spawnDetached(const std::vector<std::string>& arguments);

// Waits up to timeoutMs for the child to end; its exit status, or nothing while it still runs.
std::optional<int> waitFor(pid_t pid, int timeoutMs);

// Whether the program is a Chromium engine build (a browser or an Electron app), which exposes its
// pages to accessibility only when started with a flag. Such builds keep their resource packs next
// to the executable.
bool isChromiumEngine(const std::string& program);

}  // namespace zandrel::launcher
