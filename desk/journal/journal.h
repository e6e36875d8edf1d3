#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desk/base/json.h"
#include "desk/base/state.h"
#include "desk/journal/journal_pictures.h"
#include "platform/platform.h"

namespace zandrel {

// A record of the session for the person who wants to see what a bot did: every request and reply
// with its start time and duration in journal.jsonl, small pictures of the screen before and after
// every tool that acts, and the trace viewer trace.html beside them. Everything it writes is for
// the user alone (folder 0700, files 0600).
struct JournalSettings {
  std::string folder;
  bool keepText = false;  // typed text is kept as its length unless this is set
  int64_t maxBytes = int64_t{200} << 20;
};

// The settings from the environment's values: ZANDREL_JOURNAL (the folder; off when unset or
// empty), ZANDREL_JOURNAL_TEXT ("1" keeps typed text) and ZANDREL_JOURNAL_MB (the budget in
// megabytes, default 200). Each argument is the variable's value or null.
std::optional<JournalSettings> journalSettings(const char* folder, const char* keepText, const char* megabytes);

class Journal {
public:
  // Creates the folder when missing and opens the record and the page for appending. Nothing when
  // the folder cannot be made or written: the server then works as without a journal.
  static std::unique_ptr<Journal> open(const JournalSettings& settings, DeskState& state, Platform& platform);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Before the tool runs: its start, and for a tool that acts the picture before and where it acts.
  void started(const std::string& op, const Json& args);
  // After the reply has been written: the record, and for a tool that acts the picture after, which
  // is encoded on the picture writer's thread.
  void answered(const std::string& op, const Json& args, const Json& reply);

  // For tests: every picture queued so far is on disk.
  void drain() { pictures_->drain(); }

private:
  Journal(const JournalSettings& settings, DeskState& state, Platform& platform, int record, int page);
  void append(int fd, const std::string& text);
  void rotateWhenFull();
  std::optional<Json> markOf(const std::string& op, const Json& args);
  std::string pictureName(const char* which) const;

  JournalSettings settings_;
  DeskState& state_;
  Platform& platform_;
  int record_;
  int page_;
  std::atomic<int64_t> textBytes_ = 0;  // the record and the page, this generation and the one before
  std::string session_;  // the start of this session, in the pictures' names
  int64_t step_ = 0;
  // The request under way.
  int64_t startMs_ = 0;
  std::string startTime_;
  std::optional<Rect> screen_;
  std::optional<Json> mark_;
  bool before_ = false;
  std::unique_ptr<PictureWriter> pictures_;
};

}  // namespace zandrel
