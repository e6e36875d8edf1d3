/*
 * Checks window scoring, argument precedence and error texts. Scoring cases call windowScore on
 * hand-built windows, while the lookup tests set up a scene on a simulated desktop, go through
 * findWindow and compare the id it returns with the ids the scene gave out. Error tests compare
 * the whole message, so a change of wording shows up here. splitWords is checked directly.
 */
#include "desk/windows/window_match.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

// Only TargetError is turned into text; any other exception leaves the helper and fails the test.
// A call that throws nothing gives a text that none of the expected messages equals.
std::string errorOf(auto call) {
  try {
    call();
  } catch (const TargetError& error) {
    return error.message();
  }
  return "(no error)";
}

// GoogleTest builds a new fixture for each test, so windows and ids do not carry over. The
// platform reference points into desktop, which therefore has to be declared first.
struct WindowMatchTest : testing::Test {
  sim::SimDesktop desktop;
  Platform& platform = desktop.platform();

  // Windows are given front to back.
  std::vector<uint32_t> scene(std::vector<std::pair<std::string, std::string>> ownerAndTitle, int32_t front = 0) {
    std::vector<uint32_t> ids(ownerAndTitle.size());
    for (size_t i = ownerAndTitle.size(); i-- > 0;) {
      // Pids count from 1 in the order given, so a front argument of 1 names the first entry and
      // the default 0 names none of them.
      int32_t pid = static_cast<int32_t>(i + 1);
      desktop.apps.add(pid, ownerAndTitle[i].first);
      ids[i] = desktop.apps.openWindow(pid, ownerAndTitle[i].second, {0, 0, 800, 600})->window;
    }
    desktop.apps.setFront(front);
    // Activating would have raised the front app; put the stacking back as given.
    for (size_t i = ids.size(); i-- > 0;) desktop.windows.raise(ids[i]);
    return ids;
  }
  uint32_t find(Json args) { return findWindow(platform, args).id; }
};

TEST_F(WindowMatchTest, ScoreTable) {
  struct Case {
    const char* query;
    const char* owner;
    const char* title;
    int score;
  };
  // "rep txt" finds both words in "report.txt" and gets 50 before the squashed rule is reached,
  // while "reporttxt" is a single word and matches only the squashed title, for 45. "visual studio
  // code" gets 0 against the owner "Code" because two of its words are found nowhere.
  for (Case c : {Case{"Inbox", "Mail", "Inbox", 100}, Case{"Inbox", "Mail", "Inbox (3) - Mail", 80},
                 Case{"code", "Code", "report.txt", 90}, Case{"visualstudiocode", "Visual Studio Code", "x", 90},
                 Case{"(3)", "Mail", "Inbox (3) - Mail", 70}, Case{"stud", "Visual Studio Code", "x", 60},
                 Case{"mail -- inbox", "Mail", "Inbox (3)", 50}, Case{"inbox mail", "Notes", "Inbox mail", 100},
                 Case{"visual studio code", "Code", "report.txt", 0}, Case{"repttxt", "Code", "report.txt", 0},
                 Case{"rep txt", "Code", "report.txt", 50}, Case{"reporttxt", "Code", "report.txt", 45},
                 Case{"co", "Code", "report.txt", 0}, Case{"po", "Code", "report.txt", 70},
                 Case{"  Inbox\t", "Mail", "inbox", 100}, Case{"", "Mail", "", 100}, Case{" ", "Mail", "Inbox", 80},
                 Case{"Ärger", "Post", "ärger", 100}, Case{"日本語", "x", "資料 日本語です", 70}}) {
    // WindowInfo takes the title before the owner, the reverse of the order in Case.
    EXPECT_EQ(windowScore(c.query, {1, c.title, c.owner, 1, {}}), c.score)
        << c.query << " / " << c.owner << " / " << c.title;
  }
}

TEST_F(WindowMatchTest, TwoLetterQueriesNeverReachTheSquashedRules) {
  // "ls" is in the squashed owner "visualstudio" and "ab" in the squashed title "xaby".
  EXPECT_EQ(windowScore("ls", {1, "x", "Visual Studio", 1, {}}), 0);
  EXPECT_EQ(windowScore("ab", {1, "x.a b-y", "Q", 1, {}}), 0);
  // The count is in user-perceived characters, not bytes: "ée" is three bytes but two characters.
  EXPECT_EQ(windowScore("\u00e9e", {1, "\u00e9.e", "x", 1, {}}), 0);
  // One more character reaches the minimum of three, so the title now matches through its squashed
  // form.
  EXPECT_EQ(windowScore("\u00e9ea", {1, "\u00e9.e a", "x", 1, {}}), 45);
}

// The front window has the prefix match and totals 80 + 15 = 95, which stays below the 100 of the
// exact title behind it.
TEST_F(WindowMatchTest, ExactTitleBeatsThePrefixEvenInFront) {
  auto ids = scene({{"Mail", "Inbox (3) - Mail"}, {"Mail2", "Inbox"}}, 1);
  EXPECT_EQ(find({{"title", "Inbox"}}), ids[1]);
}

TEST_F(WindowMatchTest, FrontBonusAndTies) {
  auto ids = scene({{"Code", "a.txt"}, {"Code", "b.txt"}, {"Code", "c.txt"}});
  EXPECT_EQ(find({{"app", "code"}}), ids[0]);  // equal scores: the frontmost wins
  desktop.apps.setFront(3);
  // Puts the first window back on top, so the third one can win only through the bonus and not
  // through its place in the stacking.
  for (size_t i = ids.size(); i-- > 0;) desktop.windows.raise(ids[i]);
  EXPECT_EQ(find({{"app", "code"}}), ids[2]);  // 105 beats 90
}

// A blank query trims to nothing: the untitled window scores 100 and the titled ones 80 each. Once
// the untitled one is closed, the front app's window wins with 95, although the other window is
// raised above it.
TEST_F(WindowMatchTest, EmptyQueryPrefersUntitledThenFront) {
  auto ids = scene({{"A", "One"}, {"B", "Two"}, {"C", ""}});
  EXPECT_EQ(find({{"title", "  "}}), ids[2]);
  desktop.apps.closeWindow(ids[2]);
  desktop.apps.setFront(2);
  desktop.windows.raise(ids[0]);
  EXPECT_EQ(find({{"title", ""}}), ids[1]);
}

// The arguments disagree on purpose, so each result shows which one decided: the handle before any
// text, then title, name and app in that order, and the front window when there are none. A handle
// written as a string of digits works as well.
TEST_F(WindowMatchTest, ArgumentPrecedence) {
  auto ids = scene({{"Mail", "Inbox"}, {"Notes", "Shopping"}, {"Code", "main.cc"}}, 1);
  EXPECT_EQ(find({{"handle", ids[1]}, {"title", "Inbox"}}), ids[1]);
  EXPECT_EQ(find({{"handle", std::to_string(ids[2])}}), ids[2]);
  EXPECT_EQ(find({{"title", "main"}, {"name", "Inbox"}, {"app", "Notes"}}), ids[2]);
  // A null title counts as not given, so the name is used.
  EXPECT_EQ(find({{"title", nullptr}, {"name", "shopping"}, {"app", "Code"}}), ids[1]);
  EXPECT_EQ(find({{"app", "notes"}}), ids[1]);
  EXPECT_EQ(find(Json::object()), ids[0]);
}

TEST_F(WindowMatchTest, StaleHandleDoesNotFallBack) {
  auto ids = scene({{"Mail", "Inbox"}});
  desktop.apps.closeWindow(ids[0]);
  // Opens a window with the same owner and title as the closed one. A fallback to the title would
  // find it, so the error shows that none takes place.
  scene({{"Mail", "Inbox"}});
  EXPECT_EQ(errorOf([&] { find({{"handle", ids[0]}, {"title", "Inbox"}}); }),
            "Window " + std::to_string(ids[0]) +
                " is not open any more (or is hidden). Call list_windows for the current ones.");
  // 4294967296 is one more than the largest 32-bit id, so the range check rejects it before any
  // window is compared.
  EXPECT_EQ(errorOf([&] { find({{"handle", 4294967296.0}}); }),
            "\"handle\" must be a number from 0 to 4294967295 (got 4294967296.0)");
  EXPECT_EQ(errorOf([&] { find({{"handle", -1}}); }), "\"handle\" must be a number from 0 to 4294967295 (got -1.0)");
}

// Twenty windows are open and fifteen are listed. The message quotes the query as it was given,
// with its spaces, although matching uses the trimmed form.
TEST_F(WindowMatchTest, NoMatchListsTheFirstFifteenWindows) {
  std::vector<std::pair<std::string, std::string>> windows;
  for (int i = 1; i <= 20; ++i) windows.push_back({"App" + std::to_string(i), "Doc " + std::to_string(i)});
  scene(windows);
  std::string expected = "No open window matches \" Zebra \". Open windows: ";
  for (int i = 1; i <= 15; ++i) expected += (i > 1 ? ", App" : "App") + std::to_string(i) + ": Doc " + std::to_string(i);
  EXPECT_EQ(errorOf([&] { find({{"title", " Zebra "}}); }), expected);

  sim::SimDesktop empty;
  // With no windows at all, a query still gives the no-match message with an empty list; only a
  // call without a query reports that no window is open.
  EXPECT_EQ(errorOf([&] { findWindow(empty.platform(), {{"name", "x"}}); }), "No open window matches \"x\". Open windows: ");
  EXPECT_EQ(errorOf([&] { findWindow(empty.platform(), Json::object()); }), "No window is open");
}

// Leading, repeated and trailing separators add no empty words, and text made only of separators
// gives no words at all.
TEST(SplitWords, DropsEmptyPieces) {
  EXPECT_EQ(splitWords("mail -- inbox", " -_."), (std::vector<std::string>{"mail", "inbox"}));
  EXPECT_EQ(splitWords("..a_b.c d.", " -_."), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(splitWords(" -", " -_.").empty());
}

}  // namespace
}  // namespace zandrel
