#include "desk/journal/journal_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "desk/screen/image_scale.h"
#include "desk/screen/jpeg.h"

namespace zandrel {

namespace {

constexpr double kQuality = 0.6;

std::optional<std::vector<uint8_t>> smallJpeg(const PixelBuffer& picture) {
  double scale = std::min(1.0, PictureWriter::kWidth / picture.width());
  Size size{std::round(picture.width() * scale), std::round(picture.height() * scale)};
  std::optional<PixelBuffer> small = scale < 1 ? scaled(picture, size) : std::optional<PixelBuffer>(picture);
  return small ? jpeg(*small, kQuality) : std::nullopt;
}

// Creates the file for the user alone; never follows a link planted under the name.
bool writeNew(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  ::close(fd);
  if (done == bytes.size()) return true;
  ::unlink(path.c_str());
  return false;
}

bool isPictureName(const std::string& name) {
  return name.starts_with(PictureWriter::kPrefix) && name.ends_with(PictureWriter::kSuffix);
}

}  // namespace

PictureWriter::PictureWriter(std::string folder, std::function<bool(int64_t)> overBudget)
    : folder_(std::move(folder)), overBudget_(std::move(overBudget)) {
  std::error_code error;
  std::vector<std::pair<std::string, int64_t>> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    std::string name = entry.path().filename().string();
    std::error_code sizeError;
    uintmax_t bytes = entry.file_size(sizeError);
    if (isPictureName(name) && !sizeError && entry.is_regular_file(sizeError)) {
      found.emplace_back(name, static_cast<int64_t>(bytes));
    }
  }
  std::sort(found.begin(), found.end());
  for (auto& picture : found) {
    keptBytes_ += picture.second;
    kept_.push_back(std::move(picture));
  }
  thread_ = std::thread([this] { run(); });
}

PictureWriter::~PictureWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PictureWriter::add(std::string name, PixelBuffer picture) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() >= kMaxWaiting) return;
    waiting_.emplace_back(std::move(name), std::move(picture));
  }
  wake_.notify_one();
}

void PictureWriter::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  drained_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void PictureWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, with everything written
    auto [name, picture] = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    lock.unlock();
    write(name, picture);
    picture = PixelBuffer();  // the capture's memory goes back before the next one is taken
    lock.lock();
    busy_ = false;
    drained_.notify_all();
  }
}

void PictureWriter::write(const std::string& name, const PixelBuffer& picture) {
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = smallJpeg(picture);
  } catch (const std::exception&) {
    return;  // the image libraries cannot be loaded: the journal goes on without pictures
  }
  if (!bytes || !writeNew(folder_ + "/" + name, *bytes)) return;
  kept_.emplace_back(name, static_cast<int64_t>(bytes->size()));
  keptBytes_ += static_cast<int64_t>(bytes->size());
  keepWithinBudget();
}

void PictureWriter::keepWithinBudget() {
  while (!kept_.empty() && overBudget_(keptBytes_)) {
    ::unlink((folder_ + "/" + kept_.front().first).c_str());
    keptBytes_ -= kept_.front().second;
    kept_.pop_front();
  }
}

}  // namespace zandrel
