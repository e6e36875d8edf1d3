#include "platform/linux/wayland/hyprland_ipc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/linux/wayland/fake_ipc_server.h"

namespace zandrel::linux::wayland {
namespace {

using namespace std::chrono_literals;

std::string testdata(const std::string& name) {
  std::ifstream in(std::string(ZANDREL_WAYLAND_TESTDATA) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kActiveFoot = R"({"address":"0x5581b310","class":"foot","title":"~","pid":3977})";

std::vector<std::string> ids(const std::optional<std::vector<CompositorView>>& views) {
  if (!views) return {"no answer"};
  std::vector<std::string> out;
  for (const CompositorView& view : *views) out.push_back(view.id);
  return out;
}

// A hand-made sample with the fields Hyprland documents: two monitors showing workspaces 1 and 3
// and, on the second, the special workspace "scratch"; a foot window grouped over another; one
// window on workspace 2; one never focused.
TEST(HyprlandViews, ComeByFocusHistoryVisibleOnlyOnShownWorkspacesOutsideGroups) {
  struct Expected {
    const char* id;
    const char* appId;
    const char* title;
    int32_t pid;
    Rect rect;
    bool focused;
    bool visible;
  };
  auto views = hyprlandViews(testdata("hyprland_clients.json"), testdata("hyprland_monitors.json"), kActiveFoot);
  std::vector<Expected> expected = {
      {"0x5581b310", "foot", "~", 3977, {10, 50, 945, 1020}, true, true},
      {"0x5581c4e0", "xterm", "xterm", 4301, {400, 300, 640, 480}, false, true},
      {"0x5581a2c0", "org.gnome.TextEditor", "Notes", 4120, {1930, 50, 940, 1020}, false, true},
      {"0x5581d5f0", "firefox", "Mozilla Firefox", 4455, {965, 50, 945, 1020}, false, false},
      {"0x5581e700", "foot", "htop", 4502, {10, 50, 945, 1020}, false, false},
      {"0x5581f810", "pavucontrol", "Volume Control", 4610, {2200, 200, 800, 600}, false, true}};
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CompositorView& view = (*views)[i];
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(view.id, expected[i].id);
    EXPECT_EQ(view.appId, expected[i].appId);
    EXPECT_EQ(view.title, expected[i].title);
    EXPECT_EQ(view.pid, expected[i].pid);
    EXPECT_EQ(view.frame, expected[i].rect);
    EXPECT_EQ(view.client, expected[i].rect);
    EXPECT_EQ(view.focused, expected[i].focused);
    EXPECT_EQ(view.visible, expected[i].visible);
  }
}

TEST(HyprlandViews, NoActiveWindowFocusesNoneAndBadEntriesAreLeftOut) {
  std::string clients = R"([{"address":"0x1","mapped":true,"workspace":{"id":1},"focusHistoryID":0},
                            {"class":"no address"}, 7, {"address":"0x2] kill","focusHistoryID":1},
                            {"address":"0x3","mapped":"yes","at":[1],"size":"big","pid":-5,"workspace":1}])";
  auto views = hyprlandViews(clients, R"([{"activeWorkspace":{"id":1}}])", "{}");
  EXPECT_EQ(ids(views), (std::vector<std::string>{"0x1", "0x3"}));
  ASSERT_TRUE(views && views->size() == 2);
  EXPECT_FALSE((*views)[0].focused);
  EXPECT_TRUE((*views)[0].visible);
  EXPECT_FALSE((*views)[1].visible);
  EXPECT_FALSE((*views)[1].frame);
  EXPECT_EQ((*views)[1].pid, 0);
}

TEST(HyprlandViews, RepliesThatAreNotHyprlandsAreNoAnswer) {
  std::string clients = testdata("hyprland_clients.json"), monitors = testdata("hyprland_monitors.json");
  EXPECT_FALSE(hyprlandViews("unknown request", monitors, kActiveFoot));
  EXPECT_FALSE(hyprlandViews(clients, "{}", kActiveFoot));
  EXPECT_FALSE(hyprlandViews(clients, monitors, "Invalid"));
}

// A Hyprland stand-in: one command per connection, answered from `replies`, then the connection
// closed, as Hyprland does.
FakeIpcServer::Handler replying(std::map<std::string, std::string> replies, std::vector<std::string>* commands) {
  return [replies, commands](int connection) {
    std::string command = FakeIpcServer::receive(connection, 4096);
    if (commands) commands->push_back(command);
    auto found = replies.find(command);
    FakeIpcServer::send(connection, found != replies.end() ? found->second : "unknown request");
  };
}

TEST(HyprlandIpc, AsksForClientsMonitorsAndTheActiveWindowEachOnAConnectionOfItsOwn) {
  std::vector<std::string> commands;
  std::string clients = testdata("hyprland_clients.json"), monitors = testdata("hyprland_monitors.json");
  FakeIpcServer server(replying({{"j/clients", clients}, {"j/monitors", monitors}, {"j/activewindow", kActiveFoot}},
                                &commands));
  HyprlandIpc hyprland(server.path());
  EXPECT_EQ(ids(hyprland.views()), ids(hyprlandViews(clients, monitors, kActiveFoot)));
  EXPECT_EQ(commands, (std::vector<std::string>{"j/clients", "j/monitors", "j/activewindow"}));
  EXPECT_EQ(server.connections(), 3);
}

TEST(HyprlandIpc, FocusesByAddressAndSaysWhenHyprlandRefused) {
  std::vector<std::string> commands;
  FakeIpcServer server(replying({{"dispatch focuswindow address:0x5581c4e0", "ok"}}, &commands));
  HyprlandIpc hyprland(server.path());
  EXPECT_TRUE(hyprland.focus("0x5581c4e0"));
  EXPECT_FALSE(hyprland.focus("0x5581ffff"));
  for (const char* notAnAddress : {"", "0x", "5581c4e0", "0x5581c4e0;dispatch exit", "0xg1", "0x12345678901234567"}) {
    EXPECT_FALSE(hyprland.focus(notAnAddress)) << notAnAddress;
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"dispatch focuswindow address:0x5581c4e0",
                                                "dispatch focuswindow address:0x5581ffff"}));
}

TEST(HyprlandIpc, ACompositorThatStopsAnsweringCostsTheTimeOutNotAHang) {
  FakeIpcServer server([](int connection) {
    while (!FakeIpcServer::receive(connection, 4096).empty()) {
    }
  });
  HyprlandIpc hyprland(server.path(), 100ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hyprland.views());
  EXPECT_FALSE(hyprland.focus("0x1"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_FALSE(HyprlandIpc("/nonexistent/.socket.sock", 100ms).views());
}

TEST(HyprlandSocketPath, IsInTheRuntimeFolderElseInTmpWhereOlderReleasesPutIt) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-hypr-test-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  EXPECT_EQ(hyprlandSocketPath(pattern, "abc_1_2"), "/tmp/hypr/abc_1_2/.socket.sock");
  std::filesystem::create_directory(pattern + "/hypr");
  EXPECT_EQ(hyprlandSocketPath(pattern, "abc_1_2"), pattern + "/hypr/abc_1_2/.socket.sock");
  EXPECT_EQ(hyprlandSocketPath("", "abc_1_2"), "/tmp/hypr/abc_1_2/.socket.sock");
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace zandrel::linux::wayland
