#include "platform/linux/wayland/compositor_facts.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>


namespace zandrel::linux::wayland {
namespace {

// Sets the session's variables for one case and puts back what was there.
class Environment {
public:
  explicit Environment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const char* name : {"SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE", "XDG_RUNTIME_DIR"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    for (const auto& [name, value] : values) ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::string nameOf(const std::unique_ptr<CompositorFacts>& facts) { return facts ? facts->name() : "none"; }

// A socket's file stays after its descriptor is closed: enough for a session that names it.
void socketFile(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
  ::close(fd);
}

TEST(ConnectCompositorFacts, ChoosesTheCompositorWhoseSocketTheSessionNames) {
  std::string runtime = (std::filesystem::temp_directory_path() / "zandrel-facts-test-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(runtime.data()));
  std::filesystem::create_directories(runtime + "/hypr/sig");
  std::string socket = runtime + "/sway-ipc.sock";
  socketFile(socket);
  socketFile(runtime + "/hypr/sig/.socket.sock");
  struct Case {
    std::initializer_list<std::pair<const char*, std::string>> values;
    const char* expected;
  };
  for (const Case& c : {
           Case{{{"SWAYSOCK", socket}}, "sway"},
           Case{{{"HYPRLAND_INSTANCE_SIGNATURE", "sig"}, {"XDG_RUNTIME_DIR", runtime}}, "Hyprland"},
           Case{{{"SWAYSOCK", socket}, {"HYPRLAND_INSTANCE_SIGNATURE", "sig"}, {"XDG_RUNTIME_DIR", runtime}}, "sway"},
           Case{{{"SWAYSOCK", runtime + "/gone.sock"}, {"HYPRLAND_INSTANCE_SIGNATURE", "sig"},
                 {"XDG_RUNTIME_DIR", runtime}},
                "Hyprland"},
           Case{{{"SWAYSOCK", runtime}}, "none"},
           Case{{{"SWAYSOCK", ""}}, "none"},
           Case{{{"HYPRLAND_INSTANCE_SIGNATURE", "other"}, {"XDG_RUNTIME_DIR", runtime}}, "none"},
           Case{{{"HYPRLAND_INSTANCE_SIGNATURE", "../hypr/sig"}, {"XDG_RUNTIME_DIR", runtime}}, "none"},
           Case{{}, "none"},
       }) {
    Environment environment(c.values);
    EXPECT_EQ(nameOf(connectCompositorFacts()), c.expected);
  }
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace zandrel::linux::wayland
