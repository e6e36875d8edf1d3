#include "platform/linux/gnome/restore_token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zandrel::linux::gnome {
namespace {

namespace fs = std::filesystem;

class RestoreTokenFile : public ::testing::Test {
protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "zandrel-token-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }
  static mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  fs::path folder_;
};

TEST_F(RestoreTokenFile, EachTokenReplacesTheLastInAFileOnlyTheUserCanRead) {
  // The folders above it do not exist yet; a loose umask must not widen the file.
  mode_t before = ::umask(0);
  RestoreToken token((folder_ / "state" / "zandrel" / "gnome-portal-token").string());
  EXPECT_EQ(token.read(), "");
  std::string error;
  ASSERT_TRUE(token.store("first-token", &error)) << error;
  ASSERT_TRUE(token.store("second-token", &error)) << error;
  ::umask(before);
  EXPECT_EQ(token.read(), "second-token");
  EXPECT_EQ(modeOf(token.path()), 0600u);
  EXPECT_EQ(modeOf(folder_ / "state" / "zandrel"), 0700u);
  // Replaced whole: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "state" / "zandrel"), fs::directory_iterator()), 1);
  // A spent token with no successor leaves no file.
  ASSERT_TRUE(token.store("", &error)) << error;
  EXPECT_FALSE(fs::exists(token.path()));
  EXPECT_EQ(token.read(), "");
}

TEST_F(RestoreTokenFile, AFileOthersCanReadOrThatHoldsNoTokenIsNotUsed) {
  RestoreToken token((folder_ / "gnome-portal-token").string());
  struct Case {
    const char* content;
    mode_t mode;
  };
  for (Case c : {Case{"good-token", 0644}, Case{"two\nlines", 0600}, Case{"", 0600}}) {
    {
      std::ofstream file(token.path(), std::ios::trunc);
      file << c.content;
    }
    fs::permissions(token.path(), static_cast<fs::perms>(c.mode));
    EXPECT_EQ(token.read(), "") << c.content << " " << c.mode;
  }
  // A link to a token elsewhere is not followed.
  fs::remove(token.path());
  RestoreToken elsewhere((folder_ / "elsewhere").string());
  ASSERT_TRUE(elsewhere.store("real-token"));
  fs::create_symlink(elsewhere.path(), token.path());
  EXPECT_EQ(token.read(), "");
  EXPECT_FALSE(token.store("bad\ntoken"));
}

TEST(RestoreTokenPath, FollowsTheStateFolderElseTheHome) {
  struct Case {
    const char* state;
    const char* home;
    const char* path;
  };
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  std::string keepState = savedState ? savedState : "", keepHome = savedHome ? savedHome : "";
  for (Case c : {Case{"/s", "/h", "/s/zandrel/gnome-portal-token"},
                 Case{nullptr, "/h", "/h/.local/state/zandrel/gnome-portal-token"},
                 Case{"relative", "/h", "/h/.local/state/zandrel/gnome-portal-token"}, Case{nullptr, nullptr, ""}}) {
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(RestoreToken::defaultPath(), c.path);
  }
  savedState ? setenv("XDG_STATE_HOME", keepState.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
  EXPECT_EQ(RestoreToken("").store("x"), false);
}

}  // namespace
}  // namespace zandrel::linux::gnome
