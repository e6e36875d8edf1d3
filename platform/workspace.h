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

// An application the user can launch: the name people know it by, and the path that opens it.
struct InstalledApp {
  std::string name;
  std::string path;
  bool operator==(const InstalledApp&) const = default;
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

  // The installed applications, in the order of the application folders and, within a folder, in
  // the order it lists them. The same name may occur twice; unreadable folders give nothing.
  virtual std::vector<InstalledApp> installedApplications() = 0;
  // The program that opens things: "-a" NAME, or a URL or path, then optionally a file or "--args"
  // and one argument. It exits 0 when the request was accepted, else non-zero with the reason on its
  // output. Empty when the platform has none.
  virtual std::string openCommand() = 0;
};

}  // namespace zandrel
