#include "platform/linux/modules/ocr_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zandrel::linux {
namespace {

namespace fs = std::filesystem;

// The module is built beside the test program, as it is installed beside the server.
TEST(TesseractLoader, LoadsTheModuleBesideTheProgramAndLeavesNoThreadLimitForChildren) {
  fs::path blank = fs::temp_directory_path() / ("zandrel-loader-" + std::to_string(getpid()) + ".pgm");
  std::ofstream(blank, std::ios::binary) << "P5\n4 4\n255\n" << std::string(16, '\xff');
  unsetenv("OMP_THREAD_LIMIT");
  LoadedTextRecognizer recognizer;
  auto seen = recognizer.recognize(blank.string());
  fs::remove(blank);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->width, 4);
  EXPECT_EQ(std::getenv("OMP_THREAD_LIMIT"), nullptr);
}

TEST(TesseractLoader, AMissingModuleIsAFailureNamingIt) {
  LoadedTextRecognizer recognizer("/nonexistent-folder");
  try {
    recognizer.recognize("any.png");
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("zandrel-desk-ocr.so"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zandrel::linux
