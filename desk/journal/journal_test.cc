#include "desk/journal/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desk/controls/controls_test_scene.h"
#include "desk/server/protocol.h"

namespace zandrel {
namespace {

class StringSink : public LineSink {
public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

struct JournalTest : ControlsTest {
  JournalTest() {
    char pattern[] = "/tmp/journal-test-XXXXXX";
    scratch = ::mkdtemp(pattern);
    folder = scratch + "/trace";
    mailWindow->add(send);
    tree();
  }
  ~JournalTest() override { std::filesystem::remove_all(scratch); }

  std::unique_ptr<Journal> open(bool keepText = false, int64_t maxBytes = int64_t{1} << 30) {
    return Journal::open({folder, keepText, maxBytes}, state, platform());
  }
  void request(Journal& journal, const std::string& op, const Json& args) {
    handle(state, platform(), out, Json{{"id", 1}, {"op", op}, {"args", args}}.dump(), &journal);
  }
  std::string read(const std::string& name) const {
    std::ifstream file(folder + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::vector<Json> records() const {
    std::vector<Json> lines;
    std::istringstream text(read("journal.jsonl"));
    for (std::string line; std::getline(text, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  mode_t modeOf(const std::string& name) const {
    struct stat info {};
    ::stat((folder + "/" + name).c_str(), &info);
    return info.st_mode & 0777;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }

  std::string scratch;
  std::string folder;
  StringSink out;
  sim::NodePtr send = sim::button("Send")->frame({120, 110, 60, 20});
};

TEST_F(JournalTest, RecordsEveryStepWithPicturesAroundTheOnesThatAct) {
  {
    std::unique_ptr<Journal> journal = open();
    ASSERT_TRUE(journal);
    request(*journal, "screenshot", Json::object());
    request(*journal, "click", {{"x", 100}, {"y", 50}});
    request(*journal, "type_text", {{"text", "secret words"}});
    request(*journal, "click_element", {{"id", 99}});
    request(*journal, "click_element", {{"id", idOf(send)}});
  }
  std::vector<Json> lines = records();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["pid"], static_cast<int64_t>(::getpid()));
  EXPECT_TRUE(lines[1]["result"].contains("imageBytes"));
  EXPECT_FALSE(lines[1]["result"].contains("image"));
  EXPECT_FALSE(lines[1].contains("before"));
  EXPECT_EQ(lines[2]["mark"], (Json{{"x", 100.0}, {"y", 50.0}}));
  EXPECT_EQ(lines[2]["screen"], (Json{{"x", 0.0}, {"y", 0.0}, {"w", 1366.0}, {"h", 768.0}}));
  EXPECT_EQ(lines[3]["args"], (Json{{"textLength", 12}}));
  EXPECT_EQ(lines[4]["ok"], false);
  EXPECT_EQ(lines[4]["error"], "Element 99 is not in the latest accessibility tree \u2014 read the tree again");
  EXPECT_EQ(lines[5]["mark"], (Json{{"x", 120.0}, {"y", 110.0}, {"w", 60.0}, {"h", 20.0}}));
  // The durations are the tools' own, on the platform clock: a click element waits for the front.
  EXPECT_EQ(lines[5]["ms"], 60);
  for (size_t i = 2; i < lines.size(); ++i) {
    for (const char* which : {"before", "after"}) {
      std::string name = lines[i][which];
      EXPECT_TRUE(exists(name)) << name;
      EXPECT_EQ(modeOf(name), 0600u) << name;
    }
  }
  EXPECT_EQ(modeOf(""), 0700u);
  EXPECT_EQ(modeOf("journal.jsonl"), 0600u);
  EXPECT_EQ(modeOf("trace.html"), 0600u);
  EXPECT_EQ(read("journal.jsonl").find("secret"), std::string::npos);
  EXPECT_EQ(read("trace.html").find("secret"), std::string::npos);
}

TEST_F(JournalTest, KeepsTypedTextOnlyWhenAskedAndNothingEndsThePageScriptsEarly) {
  {
    std::unique_ptr<Journal> journal = open(true);
    request(*journal, "type_text", {{"text", "</script><b>hi"}});
  }
  EXPECT_EQ(records()[1]["args"]["text"], "</script><b>hi");
  std::string page = read("trace.html");
  EXPECT_EQ(page.find("</script><b>"), std::string::npos);
  EXPECT_NE(page.find("\\u003c/script>\\u003cb>hi"), std::string::npos);
  // A second session appends to the same record and page.
  { open(); }
  EXPECT_EQ(records().size(), 3u);
  EXPECT_EQ(page.find("<!doctype html>"), 0u);
  EXPECT_EQ(read("trace.html").rfind("<!doctype html>"), 0u);
}

TEST_F(JournalTest, DropsTheOldestPicturesFirstToStayWithinItsBudget) {
  std::vector<Json> lines;
  {
    std::unique_ptr<Journal> journal = open(false, 64 << 10);
    for (int i = 0; i < 8; ++i) {
      // Blocks of colours that differ from picture to picture: a few kilobytes of JPEG each.
      desktop.capture.paint({0, 0, 1366, 768}, [i](Point at) {
        return static_cast<uint32_t>(static_cast<int>(at.x) / 64 * 31 + static_cast<int>(at.y) / 64 * 17 + i * 7) *
               2654435761u & 0xffffffu;
      });
      request(*journal, "move", {{"x", 10 * i}, {"y", 10}});
      journal->drain();
    }
  }
  lines = records();
  int64_t pictureBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".jpg") pictureBytes += static_cast<int64_t>(entry.file_size());
  }
  EXPECT_LE(pictureBytes + static_cast<int64_t>(read("journal.jsonl").size() + read("trace.html").size()),
            64 << 10);
  EXPECT_FALSE(exists(lines[1]["before"]));
  EXPECT_TRUE(exists(lines.back()["after"]));
}

TEST(JournalSettingsTest, ComeFromTheEnvironment) {
  EXPECT_FALSE(journalSettings(nullptr, "1", "5"));
  EXPECT_FALSE(journalSettings("", nullptr, nullptr));
  std::optional<JournalSettings> settings = journalSettings("/d", nullptr, nullptr);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->folder, "/d");
  EXPECT_FALSE(settings->keepText);
  EXPECT_EQ(settings->maxBytes, 200 << 20);
  settings = journalSettings("/d", "1", "5");
  EXPECT_TRUE(settings->keepText);
  EXPECT_EQ(settings->maxBytes, 5 << 20);
  EXPECT_EQ(journalSettings("/d", "true", "lots")->maxBytes, 200 << 20);
}

}  // namespace
}  // namespace zandrel
