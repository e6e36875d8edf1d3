/*
 * Pins the numbers and tie-breaks of the loose application lookup. The table tests fix how one
 * query rates against one name, and the fixture tests fix which installed entry findApp then picks
 * from a simulated desktop.
 */
#include "desk/processes/app_discovery.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

TEST(AppScore, ScoreTable) {
  struct Case {
    const char* query;
    const char* name;
    int score;
  };
  // The rows form a ladder: 100 for the whole name, 80 for its beginning, 60 for a part inside it,
  // 50 for words that match only in another order, 45 for the beginning of the initials, 0 for no
  // match.
  const Case cases[] = {
      {"Calculator", "Calculator", 100},
      {"calc", "Calculator", 80},
      {"culator", "Calculator", 60},
      {"vscode", "Visual Studio Code", 0},  // initials vsc do not start with vscode
      {"vsc", "Visual Studio Code", 45},
      {"2016 word", "Microsoft Word 2016", 50},
      {"word 2016", "Microsoft Word 2016", 60},
      {"mw2", "Microsoft Word 2016", 45},
      {"mw2016", "Microsoft Word 2016", 0},  // initials are mw22016
      {"x", "Xcode", 80},
      {"xc", "Xylophone Creator", 45},
      {"xcx", "Xcode", 0},                   // one-letter initials never count
      {"node.js", "Node.js Console", 80},
      {"--", "Calculator", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(appScore(c.query, c.name), c.score) << c.query << " / " << c.name;
}

TEST(AppScore, InitialsTakeEachWordsFirstCharacterThenEveryDigit) {
  EXPECT_EQ(appInitials("Visual Studio Code"), "vsc");
  EXPECT_EQ(appInitials("Xcode"), "x");
  // The number counts twice: m, w and 2 as first characters, then all of 2016.
  EXPECT_EQ(appInitials("Microsoft Word 2016"), "mw22016");
  // Hyphen and underscore separate words too, so the four words give ü, a, 3, ü, and the digit 3
  // follows again.
  EXPECT_EQ(appInitials("über-App_3 Ünï"), "üa3ü3");
}

struct FindAppTest : testing::Test {
  sim::SimDesktop desktop;
  std::optional<std::string> found(const std::string& query) {
    std::optional<InstalledApp> app = findApp(desktop.platform(), query);
    return app ? std::optional<std::string>(app->path) : std::nullopt;
  }
};

TEST_F(FindAppTest, TiesGoToTheShorterNameThenToTheOneFoundFirst) {
  desktop.apps.installed = {{"Notepad Plus", "/a/notepad-plus.desktop"},
                            {"Notes", "/a/notes.desktop"},
                            {"Notes", "/b/notes.desktop"},
                            {"Calculator", "/a/calculator.desktop"}};
  // Both names begin with the query and score 80, so the shorter Notes wins; its two entries tie
  // again and the first listed is taken.
  EXPECT_EQ(found("note"), "/a/notes.desktop");
  EXPECT_EQ(found("NOTES"), "/a/notes.desktop");
  EXPECT_EQ(found("notepad"), "/a/notepad-plus.desktop");  // a better score beats a shorter name
  EXPECT_EQ(found("calc"), "/a/calculator.desktop");
  EXPECT_EQ(found("spreadsheet"), std::nullopt);
  EXPECT_EQ(found(" .-"), std::nullopt);
}

TEST_F(FindAppTest, NothingInstalledFindsNothing) { EXPECT_EQ(found("calc"), std::nullopt); }

}  // namespace
}  // namespace zandrel
