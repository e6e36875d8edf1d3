#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/capture.h"

namespace zandrel {

// Makes the journal's small pictures on a thread of its own, so that a reply waits for the capture
// and never for the scaling, encoding and writing. Keeps the folder's pictures within a budget,
// dropping the oldest first.
class PictureWriter {
public:
  // Pictures already in the folder (from earlier sessions) count against the budget from the start.
  // overBudget(pictureBytes) says whether that many bytes of pictures are more than may be kept.
  PictureWriter(std::string folder, std::function<bool(int64_t)> overBudget);
  // Writes what is waiting, then stops the thread.
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Queues the picture to be written as the JPEG `name` in the folder, at most kWidth pixels wide.
  // When the writer is this far behind, the picture is left out rather than held in memory.
  void add(std::string name, PixelBuffer picture);

  static constexpr double kWidth = 800;
  static constexpr size_t kMaxWaiting = 8;
  // The prefix and suffix of every picture's name; names sort in the order they were made.
  static constexpr const char* kPrefix = "shot-";
  static constexpr const char* kSuffix = ".jpg";

  // For tests: blocks until every queued picture is written.
  void drain();

private:
  void run();
  void write(const std::string& name, const PixelBuffer& picture);
  void keepWithinBudget();

  std::string folder_;
  std::function<bool(int64_t)> overBudget_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::pair<std::string, PixelBuffer>> waiting_;
  bool busy_ = false;
  bool stopping_ = false;
  // Pictures on disk, oldest first, with their sizes; touched by the writing thread only once it runs.
  std::deque<std::pair<std::string, int64_t>> kept_;
  int64_t keptBytes_ = 0;
  std::thread thread_;
};

}  // namespace zandrel
