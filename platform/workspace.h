#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zandrel {

struct RunningApp {
  int32_t pid = 0;
  std::optional<std::string> name;  // the display name, when the platform knows one
  bool regular = true;              // an application with a user interface (not a helper or agent)
};

// The running applications and which one is in front. Abstract so that tests can have apps that
// refuse to come forward or take their time.
class Workspace {
public:
  virtual ~Workspace() = default;
  virtual std::vector<RunningApp> runningApplications() = 0;
  // The running application with that pid, or nothing.
  virtual std::optional<RunningApp> application(int32_t pid) = 0;
  // The frontmost application's pid; 0 when there is none.
  virtual int32_t frontmostPid() = 0;
  // Asks the system to bring the application to the front, ignoring other apps. Whether that
  // happened is found out by asking who is in front afterwards.
  virtual void activate(int32_t pid) = 0;
};

}  // namespace zandrel
