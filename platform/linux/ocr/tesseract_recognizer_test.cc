// The Tesseract backend's handling of files that are not pictures, and its silence. Recognition of
// real screens is tested on a virtual desktop (tests/test_ocr.py).

#include "platform/linux/ocr/tesseract_recognizer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace zandrel::linux::ocr {
namespace {

namespace fs = std::filesystem;

struct TesseractTest : testing::Test {
  fs::path scratch = fs::temp_directory_path() / ("zandrel-tesseract-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(scratch); }
  void TearDown() override { fs::remove_all(scratch); }
};

TEST_F(TesseractTest, WhatIsNotAReadablePictureIsNotReadAndNothingIsPrinted) {
  std::ofstream(scratch / "text.png") << "just some text";
  std::ofstream(scratch / "empty.png");
  mkfifo((scratch / "fifo.png").c_str(), 0600);
  TesseractRecognizer recognizer;
  // A reader that waited on the pipe would wait for ever; this writer opens it after 20 s, so that
  // such a fault fails below instead of hanging the tests.
  std::promise<void> done;
  std::thread unblock([&, finished = done.get_future()] {
    if (finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
    int fd = open((scratch / "fifo.png").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  for (const char* name : {"missing.png", "text.png", "empty.png", "fifo.png", ""}) {
    EXPECT_FALSE(recognizer.recognize((scratch / name).string())) << name;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "a pipe is never waited on";
  done.set_value();
  unblock.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Tesseract aborts the process on a side of 32768 pixels or more, which a tall zoom reached once
// enlarged. Tall pictures are read in bands; what cannot be read is refused by its size.
TEST_F(TesseractTest, TallPicturesAreReadInBandsAndTooWideOrHugeOnesAreRefused) {
  auto blank = [&](const char* name, int width, int height) {
    std::ofstream(scratch / name, std::ios::binary)
        << "P5\n" << width << " " << height << "\n255\n" << std::string(size_t(width) * height, '\xff');
    return (scratch / name).string();
  };
  TesseractRecognizer recognizer;
  testing::internal::CaptureStderr();
  auto tall = recognizer.recognize(blank("tall.pgm", 8, 28125));
  ASSERT_TRUE(tall);
  EXPECT_EQ((std::pair{tall->width, tall->height}), (std::pair<int64_t, int64_t>{8, 28125}));
  EXPECT_THROW(recognizer.recognize(blank("wide.pgm", 32768, 2)), PictureTooLarge);
  std::ofstream(scratch / "huge.pgm", std::ios::binary) << "P5\n100000 100000\n255\n" << std::string(64, '\0');
  EXPECT_THROW(recognizer.recognize((scratch / "huge.pgm").string()), PictureTooLarge);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TesseractTest, AMissingModelIsAQuietFailureOfRecognition) {
  // A one-pixel picture in the PGM format, which Leptonica reads.
  std::ofstream(scratch / "dot.pgm", std::ios::binary) << "P5\n1 1\n255\n" << '\xff';
  const char* before = std::getenv("TESSDATA_PREFIX");
  std::string saved = before ? before : "";
  setenv("TESSDATA_PREFIX", scratch.c_str(), 1);
  TesseractRecognizer recognizer;
  testing::internal::CaptureStderr();
  EXPECT_THROW(recognizer.recognize((scratch / "dot.pgm").string()), std::runtime_error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (before) setenv("TESSDATA_PREFIX", saved.c_str(), 1);
  else unsetenv("TESSDATA_PREFIX");
}

TEST_F(TesseractTest, APictureWithoutTextHasNoLinesAndItsSize) {
  std::ofstream(scratch / "blank.pgm", std::ios::binary) << "P5\n40 30\n255\n" << std::string(40 * 30, '\xff');
  TesseractRecognizer recognizer;
  testing::internal::CaptureStderr();
  auto seen = recognizer.recognize((scratch / "blank.pgm").string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(seen);
  EXPECT_EQ((std::pair{seen->width, seen->height}), (std::pair<int64_t, int64_t>{40, 30}));
  EXPECT_TRUE(seen->lines.empty());
}

}  // namespace
}  // namespace zandrel::linux::ocr
