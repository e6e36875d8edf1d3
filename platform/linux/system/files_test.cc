#include "platform/linux/system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zandrel::linux {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct LinuxFilesTest : testing::Test {
  // Without a folder of its own a test would write its files into the root folder.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zandrel-files-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder like " << pattern;
    tmp = pattern;
  }
  ~LinuxFilesTest() override {
    std::error_code ignored;
    if (!tmp.empty()) fs::remove_all(tmp, ignored);
  }
  LinuxFiles files;
  std::string tmp;
};

TEST_F(LinuxFilesTest, TheTemporaryDirectoryIsTmpdirElseTheRuntimeDirectoryElseTmp) {
  struct Case {
    const char* tmpdir;
    const char* runtime;
    const char* expected;
  };
  const char* savedTmp = std::getenv("TMPDIR");
  const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
  std::string keepTmp = savedTmp ? savedTmp : "", keepRuntime = savedRuntime ? savedRuntime : "";
  for (Case c : {Case{"/var/tmp/me/", "/run/user/1000", "/var/tmp/me"},
                 Case{"relative/dir", "/run/user/1000", "/run/user/1000"},
                 Case{nullptr, "/run/user/1000", "/run/user/1000"}, Case{nullptr, "", "/tmp"},
                 Case{nullptr, nullptr, "/tmp"}, Case{"/", nullptr, "/"}}) {
    c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
    c.runtime ? setenv("XDG_RUNTIME_DIR", c.runtime, 1) : unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(files.temporaryDirectory(), c.expected);
  }
  savedTmp ? setenv("TMPDIR", keepTmp.c_str(), 1) : unsetenv("TMPDIR");
  savedRuntime ? setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(LinuxFilesTest, CreatesOnlyWhereNothingIsAndNeverThroughALinkWithExactlyTheModeAsked) {
  std::string target = tmp + "/target";
  std::ofstream(target) << "keep";
  std::string link = tmp + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  std::string dangling = tmp + "/dangling";
  ASSERT_EQ(symlink((tmp + "/nowhere").c_str(), dangling.c_str()), 0);
  const uint8_t bytes[] = {'n', 'e', 'w'};

  EXPECT_EQ(files.createExclusive(target, bytes, 0600), CreateResult::kExists);
  EXPECT_EQ(files.createExclusive(link, bytes, 0600), CreateResult::kExists);
  EXPECT_EQ(files.createExclusive(dangling, bytes, 0600), CreateResult::kExists);
  EXPECT_EQ(files.createExclusive(tmp + "/missing/file", bytes, 0600), CreateResult::kFailed);
  EXPECT_EQ(contents(target), "keep");
  EXPECT_FALSE(fs::exists(tmp + "/nowhere"));

  mode_t old = umask(0);
  std::string fresh = tmp + "/fresh";
  EXPECT_EQ(files.createExclusive(fresh, bytes, 0600), CreateResult::kCreated);
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(contents(fresh), "new");
}

TEST_F(LinuxFilesTest, ResolvesListsReadsAndRemoves) {
  fs::create_directories(tmp + "/folder/sub");
  std::ofstream(tmp + "/folder/a.txt") << "hello";
  ASSERT_EQ(symlink("folder/a.txt", (tmp + "/alias").c_str()), 0);
  ASSERT_EQ(mkfifo((tmp + "/fifo").c_str(), 0600), 0);
  std::string real = fs::canonical(tmp).string();

  EXPECT_EQ(files.resolve(tmp + "/folder/sub/../a.txt"), real + "/folder/a.txt");
  EXPECT_EQ(files.resolve(tmp + "/alias"), real + "/folder/a.txt");
  EXPECT_EQ(files.resolve(tmp + "/none"), std::nullopt);
  EXPECT_EQ(files.kind(tmp + "/alias"), FileKind::kRegular);
  EXPECT_EQ(files.kind(tmp + "/folder"), FileKind::kDirectory);
  EXPECT_EQ(files.kind(tmp + "/fifo"), FileKind::kOther);
  EXPECT_EQ(files.kind(tmp + "/none"), FileKind::kMissing);

  std::optional<std::vector<std::string>> names = files.list(tmp + "/folder");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"a.txt", "sub"}));
  EXPECT_EQ(files.list(tmp + "/none"), std::nullopt);

  EXPECT_EQ(files.read(tmp + "/alias", 5), "hello");
  EXPECT_EQ(files.read(tmp + "/alias", 4), std::nullopt);
  EXPECT_EQ(files.read(tmp + "/fifo", 100), std::nullopt);  // returns at once: a FIFO is never waited on
  EXPECT_TRUE(files.modified(tmp + "/folder"));

  EXPECT_TRUE(files.remove(tmp + "/alias"));
  EXPECT_TRUE(fs::exists(tmp + "/folder/a.txt"));
  EXPECT_FALSE(files.remove(tmp + "/alias"));
}

}  // namespace
}  // namespace zandrel::linux
