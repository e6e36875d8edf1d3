#include "desk/screen/ocr_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desk/screen/screen_test_scene.h"

namespace zandrel {
namespace {

using OcrCopyTest = ScreenScene;

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(OcrCopyTest, TheTemporaryDirectoryIsTmpdirElseTheRuntimeDirectoryElseTmp) {
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  setenv("TMPDIR", "/var/tmp/me/", 1);
  EXPECT_EQ(temporaryDirectory(), "/var/tmp/me");
  setenv("TMPDIR", "relative/dir", 1);
  EXPECT_EQ(temporaryDirectory(), "/run/user/1000");
  unsetenv("TMPDIR");
  EXPECT_EQ(temporaryDirectory(), "/run/user/1000");
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(temporaryDirectory(), "/tmp");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(temporaryDirectory(), "/tmp");
}

TEST_F(OcrCopyTest, UuidsAreFreshAndUpperCase) {
  std::string a = newUuid(), b = newUuid();
  EXPECT_NE(a, b);
  EXPECT_TRUE(isUpperUuid(a)) << a;
  EXPECT_FALSE(isUpperUuid("0a1b2c3d-0000-4000-8000-000000000000"));  // lower case is not it
}

TEST_F(OcrCopyTest, NeverWritesThroughAnExistingFileOrLink) {
  std::string target = tmp + "/target";
  std::ofstream(target) << "keep";
  std::string link = tmp + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  std::string dangling = tmp + "/dangling";
  ASSERT_EQ(symlink((tmp + "/nowhere").c_str(), dangling.c_str()), 0);
  const uint8_t bytes[] = {'n', 'e', 'w'};

  EXPECT_FALSE(writeExclusive(target, bytes));
  EXPECT_FALSE(writeExclusive(link, bytes));
  EXPECT_FALSE(writeExclusive(dangling, bytes));
  EXPECT_EQ(contents(target), "keep");
  EXPECT_FALSE(std::filesystem::exists(tmp + "/nowhere"));

  mode_t old = umask(0);
  std::string fresh = tmp + "/fresh";
  EXPECT_TRUE(writeExclusive(fresh, bytes));
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(contents(fresh), "new");
}

TEST_F(OcrCopyTest, WritesIntoTheDirectoryGiven) {
  const uint8_t bytes[] = {1, 2, 3};
  std::optional<std::string> path = writeOcrCopy(bytes, tmp + "/");
  ASSERT_TRUE(path);
  EXPECT_EQ(std::filesystem::path(*path).parent_path(), tmp);
  EXPECT_EQ(contents(*path), "\x01\x02\x03");
  EXPECT_FALSE(writeOcrCopy(bytes, tmp + "/missing"));
}

}  // namespace
}  // namespace zandrel
