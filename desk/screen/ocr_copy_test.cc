/*
 * Checks the copy's writer and its recogniser against the simulated file system of the shared
 * screen scene. The writer's tests look at the name, contents, mode and leftovers of what it
 * creates. The recogniser's test sets up look-alike files, a folder and links, then compares the
 * resolved path for each spelling.
 */
#include "desk/screen/ocr_copy.h"

#include <gtest/gtest.h>

#include "desk/screen/screen_test_scene.h"

namespace zandrel {
namespace {

using OcrCopyTest = ScreenScene;

TEST_F(OcrCopyTest, UuidsAreFreshAndUpperCase) {
  std::string a = newUuid(), b = newUuid();
  EXPECT_NE(a, b);
  EXPECT_TRUE(isUpperUuid(a)) << a;
  EXPECT_FALSE(isUpperUuid("0a1b2c3d-0000-4000-8000-000000000000"));  // lower case is not it
}

TEST_F(OcrCopyTest, ACopyIsTheUsersAloneUnderAFreshNameInTheTemporaryDirectory) {
  desktop.files.setTemporaryDirectory("/run/user/1000");
  desktop.files.addFolder("/run/user/1000");
  const uint8_t bytes[] = {1, 2, 3};
  std::optional<std::string> path = writeOcrCopy(desktop.files, bytes);
  ASSERT_TRUE(path);
  ASSERT_TRUE(path->starts_with("/run/user/1000/"));
  // "/run/user/1000/" is 15 characters long, so the rest is the bare file name.
  EXPECT_TRUE(isFreshCopyName(path->substr(15))) << *path;
  EXPECT_EQ(desktop.files.contents(*path), "\x01\x02\x03");
  EXPECT_EQ(desktop.files.mode(*path), 0600u);
}

// Covers two ways to fail: creation refused outright, and a temporary directory that was not added
// to the simulated files.
TEST_F(OcrCopyTest, AFailedWriteLeavesNothingBehind) {
  const uint8_t bytes[] = {1};
  desktop.files.refuseCreations(true);
  EXPECT_FALSE(writeOcrCopy(desktop.files, bytes));
  desktop.files.refuseCreations(false);
  desktop.files.setTemporaryDirectory("/missing");
  EXPECT_FALSE(writeOcrCopy(desktop.files, bytes));
  EXPECT_TRUE(desktop.files.created.empty());
  EXPECT_EQ(filesInTmp(), 0u);
}

TEST_F(OcrCopyTest, ACaptureFileIsARegularFileNamedLikeACopyDirectlyInTheTemporaryDirectory) {
  sim::SimFiles& files = desktop.files;
  // Its name has the right form, so the check of the file kind is what turns it down.
  files.addFolder("/tmp/zandrel-ocr-folder.png");
  for (std::string name : {"zandrel-ocr-A.png", "zandrel-ocr-.png", "zandrel-ocr-A.PNG", "zandrel-ocr.png",
                           "x-zandrel-ocr-A.png"}) {
    files.addFile("/tmp/" + name, "x");
  }
  files.addFile("/home/me/zandrel-ocr-B.png", "x");
  files.addLink("/tmp/zandrel-ocr-alias.png", "zandrel-ocr-A.png");
  // The link lies in the temporary directory but resolves to /home/me, so the parent comparison
  // rejects it, while the alias above resolves to a file in /tmp and is accepted under that file's
  // path.
  files.addLink("/tmp/zandrel-ocr-outside.png", "/home/me/zandrel-ocr-B.png");
  struct Case {
    std::string path;
    std::optional<std::string> capture;
  };
  // The third case climbs from /home/me to the root and back down into /tmp, which shows that the
  // comparison uses the resolved path and not the spelling. Names are matched case-sensitively, so
  // ".PNG" does not count.
  for (const Case& c : {Case{"/tmp/zandrel-ocr-A.png", "/tmp/zandrel-ocr-A.png"},
                        Case{"/tmp/zandrel-ocr-.png", "/tmp/zandrel-ocr-.png"},
                        Case{"/home/me/../../tmp/./zandrel-ocr-A.png", "/tmp/zandrel-ocr-A.png"},
                        Case{"/tmp/zandrel-ocr-alias.png", "/tmp/zandrel-ocr-A.png"},
                        Case{"/tmp/zandrel-ocr-A.PNG", std::nullopt},
                        Case{"/tmp/zandrel-ocr.png", std::nullopt},
                        Case{"/tmp/x-zandrel-ocr-A.png", std::nullopt},
                        Case{"/tmp/zandrel-ocr-folder.png", std::nullopt},
                        Case{"/tmp/zandrel-ocr-missing.png", std::nullopt},
                        Case{"/home/me/zandrel-ocr-B.png", std::nullopt},
                        Case{"/tmp/zandrel-ocr-outside.png", std::nullopt}}) {
    EXPECT_EQ(captureFile(files, c.path), c.capture) << c.path;
  }
}

}  // namespace
}  // namespace zandrel
