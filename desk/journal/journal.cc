#include "desk/journal/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "desk/base/args.h"
#include "desk/base/mapping.h"
#include "desk/journal/journal_record.h"
#include "desk/journal/trace_page.h"
#include "desk/windows/ax_access.h"

namespace zandrel {

namespace {

constexpr const char* kRecord = "journal.jsonl";
constexpr const char* kPage = "trace.html";
constexpr const char* kOldRecord = "journal.1.jsonl";
constexpr const char* kOldPage = "trace.1.html";

int openForAppending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int64_t sizeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // a full disk loses journal lines, never replies
    done += static_cast<size_t>(wrote);
  }
}

// The wall-clock time as 2026-12-18T13:38:26.123Z, and as milliseconds since 1970.
std::pair<std::string, int64_t> wallClock() {
  auto now = std::chrono::system_clock::now();
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
  return {text, ms};
}

std::string zeroPadded(int64_t value, int width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, '0') + text;
}

bool aimsAtPoint(const std::string& op) {
  return op == "click" || op == "double_click" || op == "right_click" || op == "move" || op == "scroll" ||
         op == "drag";
}

}  // namespace

std::optional<JournalSettings> journalSettings(const char* folder, const char* keepText, const char* megabytes) {
  if (!folder || !*folder) return std::nullopt;
  JournalSettings settings;
  settings.folder = folder;
  settings.keepText = keepText && std::string(keepText) == "1";
  if (megabytes) {
    std::optional<double> value = parseNumber(megabytes);
    if (value && *value >= 1 && *value <= 1048576) settings.maxBytes = static_cast<int64_t>(*value * 1048576);
  }
  return settings;
}

std::unique_ptr<Journal> Journal::open(const JournalSettings& settings, DeskState& state, Platform& platform) {
  if (::mkdir(settings.folder.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
  int record = openForAppending(settings.folder + "/" + kRecord);
  int page = openForAppending(settings.folder + "/" + kPage);
  if (record < 0 || page < 0) {
    if (record >= 0) ::close(record);
    if (page >= 0) ::close(page);
    return nullptr;
  }
  return std::unique_ptr<Journal>(new Journal(settings, state, platform, record, page));
}

Journal::Journal(const JournalSettings& settings, DeskState& state, Platform& platform, int record, int page)
    : settings_(settings), state_(state), platform_(platform), record_(record), page_(page) {
  for (const char* name : {kRecord, kPage, kOldRecord, kOldPage}) textBytes_ += sizeOf(settings_.folder + "/" + name);
  if (sizeOf(settings_.folder + "/" + kPage) == 0) append(page_, tracePageHead());
  auto [time, ms] = wallClock();
  session_ = zeroPadded(ms, 13);
  Json start{{"session", time}, {"pid", static_cast<int64_t>(::getpid())}};
  append(record_, start.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  append(page_, traceRecord(start));
  int64_t maxBytes = settings_.maxBytes;
  pictures_ = std::make_unique<PictureWriter>(
      settings_.folder, [this, maxBytes](int64_t pictureBytes) { return pictureBytes + textBytes_ > maxBytes; });
}

Journal::~Journal() {
  pictures_.reset();
  ::close(record_);
  ::close(page_);
}

void Journal::append(int fd, const std::string& text) {
  writeAll(fd, text);
  textBytes_ += static_cast<int64_t>(text.size());
}

// The record and the page grow for as long as the server runs; at half the budget they are moved
// aside (replacing the generation before) and begun again, after the pictures have gone first.
void Journal::rotateWhenFull() {
  std::string folder = settings_.folder + "/";
  int64_t current = sizeOf(folder + kRecord) + sizeOf(folder + kPage);
  if (current <= settings_.maxBytes / 2) return;
  ::rename((folder + kRecord).c_str(), (folder + kOldRecord).c_str());
  ::rename((folder + kPage).c_str(), (folder + kOldPage).c_str());
  int record = openForAppending(folder + kRecord);
  int page = openForAppending(folder + kPage);
  if (record < 0 || page < 0) {
    if (record >= 0) ::close(record);
    if (page >= 0) ::close(page);
    return;  // keep appending to the generation just moved aside
  }
  ::close(record_);
  ::close(page_);
  record_ = record;
  page_ = page;
  textBytes_ = current;
  append(page_, tracePageHead());
}

std::optional<Json> Journal::markOf(const std::string& op, const Json& args) {
  try {
    if (aimsAtPoint(op) && has(args, "x") && has(args, "y")) {
      Point at = toScreen(state_, platform_, num(args, "x"), num(args, "y"));
      return Json{{"x", at.x}, {"y", at.y}};
    }
    if ((op == "click_element" || op == "type_into" || op == "set_value") && has(args, "id")) {
      auto found = state_.elements.find(whole(args, "id"));
      if (found == state_.elements.end()) return std::nullopt;
      std::optional<Rect> frame = axFrame(platform_, found->second);
      if (frame) return Json{{"x", frame->x}, {"y", frame->y}, {"w", frame->width}, {"h", frame->height}};
    }
  } catch (const std::exception&) {
    // Where a tool acts is read from its arguments as the tool reads them; the tool says what is wrong.
  }
  return std::nullopt;
}

std::string Journal::pictureName(const char* which) const {
  return std::string(PictureWriter::kPrefix) + session_ + "-" + zeroPadded(step_, 6) + "-" + which +
         PictureWriter::kSuffix;
}

void Journal::started(const std::string& op, const Json& args) {
  ++step_;
  screen_.reset();
  mark_.reset();
  before_ = false;
  if (actsOnDesktop(op)) {
    Rect screen = mainBounds(platform_);
    if (std::optional<PixelBuffer> picture = platform_.capture.region(screen)) {
      pictures_->add(pictureName("before"), std::move(*picture));
      before_ = true;
    }
    screen_ = screen;
    mark_ = markOf(op, args);
  }
  startTime_ = wallClock().first;
  startMs_ = platform_.clock.nowMs();
}

void Journal::answered(const std::string& op, const Json& args, const Json& reply) {
  int64_t ms = platform_.clock.nowMs() - startMs_;
  Json record{{"step", step_}, {"t", startTime_}, {"ms", ms}, {"op", op},
              {"args", recordedArgs(op, args, settings_.keepText)}};
  record["ok"] = reply.value("ok", false);
  if (record["ok"] == true) record["result"] = recordedResult(reply.value("result", Json()), settings_.keepText);
  else record["error"] = reply.value("error", "");
  if (screen_) {
    if (before_) record["before"] = pictureName("before");
    if (std::optional<PixelBuffer> picture = platform_.capture.region(*screen_)) {
      pictures_->add(pictureName("after"), std::move(*picture));
      record["after"] = pictureName("after");
    }
    record["screen"] = {{"x", screen_->x}, {"y", screen_->y}, {"w", screen_->width}, {"h", screen_->height}};
    if (mark_) record["mark"] = *mark_;
  }
  append(record_, record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  append(page_, traceRecord(record));
  rotateWhenFull();
}

}  // namespace zandrel
