#include "desk/server/protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "desk/server/tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

// Keeps each write apart, so a reply split over two writes would be noticed; text() joins them.
struct StringSink : LineSink {
  std::vector<std::string> writes;
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::string text() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
};

struct ProtocolTest : testing::Test {
  sim::SimDesktop desktop;
  DeskState state;
  StringSink out;

  ProtocolTest() { desktop.displays.add({0, 0, 1440, 900}); }

  Json reply(std::string_view line) {
    out.writes.clear();
    handle(state, desktop.platform(), out, line);
    EXPECT_EQ(out.writes.size(), 1u) << line;
    // EXPECT_EQ does not stop the function, so this return keeps the indexing below within bounds.
    if (out.writes.size() != 1) return nullptr;
    EXPECT_EQ(out.writes[0].back(), '\n');
    return Json::parse(out.writes[0]);
  }
  bool silent(std::string_view line) {
    out.writes.clear();
    handle(state, desktop.platform(), out, line);
    return out.writes.empty();
  }
};

// Covers empty input, valid JSON that is not an object, broken or trailing text, and a byte that
// is not UTF-8.
TEST_F(ProtocolTest, MalformedLinesGetNoReply) {
  for (std::string_view line : {"", "[1,2]", "hello", "\"str\"", "42", "{\"op\":", "{\"op\":\"ping\"} x",
                                "{\"op\":\"p\xff\"}"}) {
    EXPECT_TRUE(silent(line)) << line;
  }
  // The enclosing object is level one, so the 512th '[' already reaches depth 513 and the line is
  // refused before parsing.
  std::string deep = "{\"id\":" + std::string(kMaxRequestDepth + 1, '[') + std::string(kMaxRequestDepth + 1, ']') +
                     ",\"op\":\"ping\"}";
  EXPECT_TRUE(silent(deep));
}

TEST_F(ProtocolTest, RequestFieldsAndTheirFallbacks) {
  EXPECT_EQ(reply(R"({"op":"ping"})"), (Json{{"id", nullptr}, {"ok", true}, {"result", "pong"}}));
  EXPECT_EQ(reply(R"({"id":{"a":[1]},"op":"ping"})"), (Json{{"id", {{"a", {1}}}}, {"ok", true}, {"result", "pong"}}));
  // A numeric op falls back to the empty name, which the error text shows between its quotes.
  EXPECT_EQ(reply(R"({"id":1,"op":5})"),
            (Json{{"id", 1}, {"ok", false}, {"error", "Unknown desktop tool \"\""}}));
  EXPECT_EQ(reply(R"({"id":2,"op":"Ping"})"),
            (Json{{"id", 2}, {"ok", false}, {"error", "Unknown desktop tool \"Ping\""}}));
  EXPECT_EQ(reply(R"({"id":3,"op":"ping","args":"x","extra":1})"),
            (Json{{"id", 3}, {"ok", true}, {"result", "pong"}}));
  // One object and 100 arrays make 101 levels, well within 512.
  std::string nested = "{\"id\":" + std::string(100, '[') + std::string(100, ']') + ",\"op\":\"ping\"}";
  EXPECT_EQ(reply(nested)["result"], "pong");
}

TEST_F(ProtocolTest, NulBytes) {
  using namespace std::string_literals;
  // The s suffix builds a std::string with its full length; a plain literal would be cut at the
  // NUL.
  EXPECT_TRUE(silent("{\"id\":1,\"op\":\"ping\"}\0junk"s));
  EXPECT_TRUE(silent("{\"id\":1,\"op\":\"pi\0ng\"}"s));
  Json escaped = reply(R"({"id":1,"op":"ping\u0000x"})");
  EXPECT_EQ(escaped["error"], "Unknown desktop tool \"ping\0x\""s);
  EXPECT_NE(out.writes[0].find(R"(Unknown desktop tool \"ping\u0000x\")"), std::string::npos) << out.writes[0];
}

TEST_F(ProtocolTest, NumbersAreRangeCheckedBeforeUse) {
  struct Case {
    const char* line;
    const char* error;
  };
  for (const Case& c : {
           // 9223372036854775808 is 2^63, one more than int64_t can hold, so it has to be rejected
           // before any integer conversion.
           Case{R"({"op":"zoom","args":{"x":0,"y":0,"w":9223372036854775808}})",
                "\"w\" must be a number from -1000000 to 1000000 (got 9223372036854775808.0)"},
           Case{R"({"op":"move","args":{"x":"nan","y":1}})",
                "\"x\" must be a number from -1000000 to 1000000 (got nan)"},
           Case{R"({"op":"drag","args":{"x":"-inf","y":1,"x2":1,"y2":1}})",
                "\"x\" must be a number from -1000000 to 1000000 (got -inf)"},
       }) {
    EXPECT_EQ(reply(c.line)["error"], c.error) << c.line;
  }
}

TEST_F(ProtocolTest, ExitAfterReplyIsReportedAfterWriting) {
  // Set in advance because ping does not touch the flag; handle() must still write the reply
  // before returning true.
  state.exitAfterReply = true;
  out.writes.clear();
  EXPECT_TRUE(handle(state, desktop.platform(), out, R"({"id":9,"op":"ping"})"));
  EXPECT_EQ(out.text(), "{\"id\":9,\"ok\":true,\"result\":\"pong\"}\n");
}

TEST_F(ProtocolTest, APermissionCheckThatNeedsARestartEndsTheServerRightAfterItsCompleteReply) {
  // Granted to a fresh process, not yet to this one: the server must restart to use the grant.
  desktop.processes.install("/usr/bin/zandrel-desk",
                            sim::SimProgram{R"({"screenRecording":true,"accessibility":true})"});
  out.writes.clear();
  EXPECT_TRUE(handle(state, desktop.platform(), out, R"({"id":1,"op":"check_permissions"})"));
  Json reply = Json::parse(out.text());
  EXPECT_EQ(reply["result"]["restarting"], true) << reply;
  EXPECT_EQ(out.text().back(), '\n');
}

TEST(JsonLine, BrokenUtf8IsReplacedNotDropped) {
  StringSink out;
  jsonLine(out, Json{{"title", std::string("a\xff")}});
  // The single bad byte becomes the three bytes EF BF BD, which are U+FFFD in UTF-8.
  EXPECT_EQ(out.text(), "{\"title\":\"a\xEF\xBF\xBD\"}\n");
}

TEST(ErrorTypeName, DropsNamespaces) {
  EXPECT_EQ(errorTypeName(std::runtime_error("x")), "runtime_error");
  EXPECT_EQ(errorTypeName(std::system_error(std::make_error_code(std::errc::io_error))), "system_error");
}

TEST(ToolTable, NamesAreUnique) {
  std::set<std::string_view> names;
  // insert().second is false for a repeated name; dispatch takes the first match, so a second row
  // with that name could not be reached.
  for (const Tool& tool : toolTable()) EXPECT_TRUE(names.insert(tool.name).second) << tool.name;
}

}  // namespace
}  // namespace zandrel
