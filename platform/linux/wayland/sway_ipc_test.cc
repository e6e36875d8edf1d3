#include "platform/linux/wayland/sway_ipc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/linux/wayland/fake_ipc_server.h"

namespace zandrel::linux::wayland {
namespace {

using namespace std::chrono_literals;

std::string testdata(const std::string& name) {
  std::ifstream in(std::string(ZANDREL_WAYLAND_TESTDATA) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ids(const std::optional<std::vector<CompositorView>>& views) {
  if (!views) return {"no answer"};
  std::vector<std::string> out;
  for (const CompositorView& view : *views) out.push_back(view.id);
  return out;
}

struct Expected {
  const char* id;
  const char* appId;
  const char* title;
  int32_t pid;
  Rect frame;
  Rect client;
  bool focused;
  bool visible;
};

void expectViews(const std::optional<std::vector<CompositorView>>& views, const std::vector<Expected>& expected) {
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CompositorView& view = (*views)[i];
    const Expected& want = expected[i];
    SCOPED_TRACE(want.title);
    EXPECT_EQ(view.id, want.id);
    EXPECT_EQ(view.appId, want.appId);
    EXPECT_EQ(view.title, want.title);
    EXPECT_EQ(view.pid, want.pid);
    EXPECT_EQ(view.frame, want.frame);
    EXPECT_EQ(view.client, want.client);
    EXPECT_EQ(view.focused, want.focused);
    EXPECT_EQ(view.visible, want.visible);
    EXPECT_FALSE(view.minimized);
  }
}

// Captured from headless sway 1.7 at 1280 × 720: on workspace 1 Alpha and Beta side by side with
// title bars and Gamma floating at (100, 120) sized 400 × 300, focused in the order Alpha, Gamma,
// Beta; on workspace 2 Delta and Zeta in tabs; Epsilon in the scratchpad.
TEST(SwayViews, ComeFrontToBackByFocusWithFramesAroundTheirTitleBarsAndTheClientWithin) {
  expectViews(swayViews(testdata("sway_tree.json")),
              {{"10", "alpha", "Alpha", 21449, {0, 0, 640, 720}, {2, 25, 636, 693}, true, true},
               {"12", "gamma", "Gamma", 21514, {100, 120, 400, 300}, {102, 145, 396, 273}, false, true},
               {"11", "beta", "Beta", 21489, {640, 0, 640, 720}, {642, 25, 636, 693}, false, true},
               {"7", "zeta", "Zeta", 21416, {0, 0, 1280, 720}, {2, 25, 1276, 693}, false, false},
               {"6", "delta", "Delta", 21381, {0, 0, 1280, 720}, {2, 25, 1276, 693}, false, false},
               {"13", "epsilon", "Epsilon", 21536, {318, 76, 644, 567}, {320, 76, 640, 540}, false, false}});
}

// Captured the same way: Eta, Theta and Kappa stacked (three title bars above each; Kappa with a
// 3-pixel border and no title of its own), Iota floating and focused.
TEST(SwayViews, AStackedViewsFrameTakesInEveryTitleOfTheStack) {
  expectViews(swayViews(testdata("sway_tree_stacked.json")),
              {{"9", "iota", "Iota", 24867, {50, 60, 300, 200}, {52, 85, 296, 173}, true, true},
               {"8", "kappa", "Kappa", 24850, {0, 0, 1280, 720}, {3, 78, 1274, 642}, false, true},
               {"6", "theta", "Theta", 24816, {0, 0, 1280, 720}, {2, 75, 1276, 643}, false, false},
               {"5", "eta", "Eta", 24795, {0, 0, 1280, 720}, {2, 75, 1276, 643}, false, false}});
}

// Walks the captured tree and changes the first view found with `change`.
std::string withFirstView(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json tree = nlohmann::json::parse(testdata("sway_tree.json"));
  std::function<bool(nlohmann::json&)> visit = [&](nlohmann::json& node) {
    if (node.contains("shell")) {
      change(node);
      return true;
    }
    for (auto& child : node["nodes"]) {
      if (visit(child)) return true;
    }
    return false;
  };
  visit(tree);
  return tree.dump();
}

TEST(SwayViews, AnXwaylandViewIsNamedByItsClass) {
  std::string tree = withFirstView([](nlohmann::json& view) {
    view["app_id"] = nullptr;
    view["shell"] = "xwayland";
    view["window_properties"] = {{"class", "XTerm"}, {"instance", "xterm"}, {"title", "Alpha"}};
  });
  auto views = swayViews(tree);
  ASSERT_TRUE(views && !views->empty());
  EXPECT_EQ(views->front().appId, "XTerm");
}

TEST(SwayViews, FieldsOfAnotherTypeCostTheFactNotTheList) {
  std::string tree = withFirstView([](nlohmann::json& view) {
    view["name"] = 42;
    view["pid"] = "21449";
    view["rect"] = nlohmann::json::array({0, 0, 640, 720});
    view["focused"] = "yes";
  });
  auto views = swayViews(tree);
  ASSERT_TRUE(views);
  ASSERT_EQ(views->size(), 6u);
  EXPECT_EQ(views->front().id, "10");
  EXPECT_EQ(views->front().title, "");
  EXPECT_EQ(views->front().pid, 0);
  EXPECT_FALSE(views->front().frame);
  EXPECT_FALSE(views->front().focused);
}

TEST(SwayViews, WhatIsNotATreeIsNoAnswer) {
  for (const char* reply : {"", "not json", "[]", "{\"type\":\"output\"}", "{\"id\":1,\"type\":\"root\""}) {
    EXPECT_FALSE(swayViews(reply)) << reply;
  }
  EXPECT_EQ(ids(swayViews(R"({"type":"root","nodes":7,"focus":"x"})")), std::vector<std::string>{});
  // Containers nested far past anything sway builds: the walk stops, the parse does not recurse.
  std::string deep = R"({"type":"root","nodes":[)";
  for (int i = 0; i < 100000; ++i) deep += R"({"type":"con","nodes":[)";
  for (int i = 0; i <= 100000; ++i) deep += "]}";
  EXPECT_EQ(ids(swayViews(deep)), std::vector<std::string>{});
}

TEST(SwayCommands, SucceedOnlyWhenEveryCommandDid) {
  EXPECT_TRUE(swayCommandsSucceeded(R"([{"success":true}])"));
  EXPECT_TRUE(swayCommandsSucceeded(R"([{"success":true},{"success":true}])"));
  EXPECT_FALSE(swayCommandsSucceeded(R"([{"success":true},{"success":false,"error":"No matching node."}])"));
  EXPECT_FALSE(swayCommandsSucceeded(R"([])"));
  EXPECT_FALSE(swayCommandsSucceeded(R"({"success":true})"));
  EXPECT_FALSE(swayCommandsSucceeded("garbage"));
}

TEST(SwayFrame, IsTheMagicThenLengthAndTypeInHostOrderThenThePayload) {
  std::string frame = swayFrame(SwayMessage::RunCommand, "[con_id=7] focus");
  ASSERT_EQ(frame.size(), 14u + 16u);
  EXPECT_EQ(frame.substr(0, 6), "i3-ipc");
  uint32_t length = 0, type = 99;
  std::memcpy(&length, frame.data() + 6, 4);
  std::memcpy(&type, frame.data() + 10, 4);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(frame.substr(14), "[con_id=7] focus");
}

// A sway stand-in: reads one framed request at a time and answers with `reply(type, payload)`.
FakeIpcServer::Handler answering(std::function<std::string(uint32_t, const std::string&)> reply,
                                 std::vector<std::string>* requests = nullptr) {
  return [reply, requests](int connection) {
    for (;;) {
      std::string header = FakeIpcServer::receive(connection, 14);
      if (header.size() != 14) return;
      uint32_t length = 0, type = 0;
      std::memcpy(&length, header.data() + 6, 4);
      std::memcpy(&type, header.data() + 10, 4);
      std::string payload = length ? FakeIpcServer::receive(connection, length) : "";
      if (requests) requests->push_back(payload);
      FakeIpcServer::send(connection, reply(type, payload));
    }
  };
}

// Until the client hangs up, read and say nothing: a compositor that stopped answering.
void silent(int connection) {
  while (!FakeIpcServer::receive(connection, 4096).empty()) {
  }
}

TEST(SwayIpc, KeepsOneConnectionForItsRequests) {
  std::string tree = testdata("sway_tree.json");
  FakeIpcServer server(answering([&](uint32_t type, const std::string&) {
    return swayFrame(static_cast<SwayMessage>(type), tree);
  }));
  SwayIpc sway(server.path());
  EXPECT_EQ(ids(sway.views()), ids(swayViews(tree)));
  EXPECT_EQ(ids(sway.views()), ids(swayViews(tree)));
  EXPECT_EQ(server.connections(), 1);
}

TEST(SwayIpc, FocusesAViewByItsContainerIdAndSaysWhenSwayRefused) {
  std::vector<std::string> requests;
  FakeIpcServer server(answering(
      [](uint32_t type, const std::string& payload) {
        std::string result = payload == "[con_id=12] focus" ? R"([{"success":true}])"
                                                             : R"([{"success":false,"error":"No matching node."}])";
        return swayFrame(static_cast<SwayMessage>(type), result);
      },
      &requests));
  SwayIpc sway(server.path());
  EXPECT_TRUE(sway.focus("12"));
  EXPECT_FALSE(sway.focus("99"));
  for (const char* notAnId : {"", "12] kill", "0x1f", "-3", "12 ", "99999999999999999999"}) {
    EXPECT_FALSE(sway.focus(notAnId)) << notAnId;
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"[con_id=12] focus", "[con_id=99] focus"}));
}

TEST(SwayIpc, AnAnswerOutOfFramingIsNoAnswerAndTheNextRequestConnectsAfresh) {
  std::string tree = testdata("sway_tree.json");
  struct Case {
    const char* what;
    std::string reply;
  };
  std::string huge = swayFrame(SwayMessage::GetTree, "");
  uint32_t length = 0xfffffff0u;
  std::memcpy(huge.data() + 6, &length, 4);
  for (const Case& c : {Case{"another magic", "i3-ipx" + swayFrame(SwayMessage::GetTree, tree).substr(6)},
                        Case{"another type", swayFrame(SwayMessage::RunCommand, tree)},
                        Case{"a length past any tree", huge},
                        Case{"a reply cut short", swayFrame(SwayMessage::GetTree, tree).substr(0, 100)}}) {
    SCOPED_TRACE(c.what);
    std::atomic<int> served = 0;
    FakeIpcServer server([&](int connection) {
      answering([&](uint32_t type, const std::string&) {
        return served++ == 0 ? c.reply : swayFrame(static_cast<SwayMessage>(type), tree);
      })(connection);
    });
    SwayIpc sway(server.path(), 200ms);
    EXPECT_FALSE(sway.views());
    EXPECT_EQ(ids(sway.views()), ids(swayViews(tree)));
    EXPECT_EQ(server.connections(), 2);
  }
}

TEST(SwayIpc, ACompositorThatStopsAnsweringCostsTheTimeOutNotAHang) {
  FakeIpcServer server(silent);
  SwayIpc sway(server.path(), 100ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sway.views());
  EXPECT_FALSE(sway.focus("7"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// The first answer comes after the time-out and holds another tree: kept on a connection reused
// for the next request, it would be read as that request's answer.
TEST(SwayIpc, ALateReplyIsNeverTakenForTheNextOne) {
  std::string tree = testdata("sway_tree.json"), stale = testdata("sway_tree_stacked.json");
  std::atomic<int> served = 0;
  FakeIpcServer server(answering([&](uint32_t type, const std::string&) {
    bool first = served++ == 0;
    if (first) std::this_thread::sleep_for(300ms);
    return swayFrame(static_cast<SwayMessage>(type), first ? stale : tree);
  }));
  SwayIpc sway(server.path(), 100ms);
  EXPECT_FALSE(sway.views());
  EXPECT_EQ(ids(sway.views()), ids(swayViews(tree)));
}

TEST(SwayIpc, NoSocketIsNoAnswer) {
  EXPECT_FALSE(SwayIpc("/nonexistent/sway-ipc.sock", 100ms).views());
  EXPECT_FALSE(SwayIpc(std::string(200, 'x'), 100ms).views());
}

}  // namespace
}  // namespace zandrel::linux::wayland
