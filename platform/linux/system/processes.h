#pragma once

#include "platform/processes.h"

namespace zandrel::linux {

// Child programs through posix_spawn: no shell and no PATH search, standard input from /dev/null,
// both output streams into one pipe, no other descriptor inherited, default signal handling, and a
// process group of their own so that a time-out also ends what they started.
class LinuxProcesses : public Processes {
public:
  std::variant<std::unique_ptr<ChildProcess>, std::string> start(
      const std::string& path, const std::vector<std::string>& arguments) override;
  // /proc/self/exe: the very image this process runs, even when its file was replaced since.
  std::string ownExecutable() override;
};

}  // namespace zandrel::linux
