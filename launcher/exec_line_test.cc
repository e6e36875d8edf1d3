/*
 * Runs execArguments over a table of Exec values, items and expected arguments with one fixed
 * entry, then checks an entry without an icon separately.
 */
#include "launcher/exec_line.h"

#include <gtest/gtest.h>

namespace zandrel::launcher {
namespace {

using Args = std::vector<std::string>;

struct Case {
  const char* exec;
  Args items;
  // Empty when no command line can be made, which differs from a list that holds an empty
  // argument.
  std::optional<Args> expected;
};

// In "app %u --then %f" the item goes to %u, so the word %f is left out. The codes %d and %m stand
// for nothing and vanish too.
TEST(ExecArguments, FieldCodesQuotingAndItemsKeptWhole) {
  const std::string hostile = "a b; $(rm -rf ~) \"q\" 'x'";
  const Case cases[] = {
      {"gedit %U", {"/tmp/a b.txt"}, Args{"gedit", "/tmp/a b.txt"}},
      {"gedit %U", {}, Args{"gedit"}},
      {"app %F", {"one", "two"}, Args{"app", "one", "two"}},
      {"app %f", {"one", "two"}, Args{"app", "one"}},
      {"app %u --then %f", {"x"}, Args{"app", "x", "--then"}},
      {"zenity", {hostile}, Args{"zenity", hostile}},
      {"app --file=%f", {"x y"}, Args{"app", "--file=x y"}},
      {"app %i %c %k", {}, Args{"app", "--icon", "calc-icon", "Calculator", "/apps/calc.desktop"}},
      {"app 100%% %d %m", {}, Args{"app", "100%"}},
      {"\"/opt/My App/run\" \"say \\\"hi\\\" \\$HOME\" %u", {"u"}, Args{"/opt/My App/run", "say \"hi\" $HOME", "u"}},
      {"env A=1  prog  ", {}, Args{"env", "A=1", "prog"}},
      {"app \"\"", {}, Args{"app", ""}},
      {"app \"unclosed", {}, std::nullopt},
      {"", {"x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(execArguments({c.exec, "Calculator", "calc-icon", "/apps/calc.desktop"}, c.items), c.expected)
        << c.exec;
  }
}

TEST(ExecArguments, AnEmptyIconGivesNoIconFlag) {
  // The whole %i word goes, so the program does not get an "--icon" flag without its value.
  EXPECT_EQ(execArguments({"app %i", "A", "", "/a.desktop"}, {}), (Args{"app"}));
}

}  // namespace
}  // namespace zandrel::launcher
