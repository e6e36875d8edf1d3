#include "desk/waiting/wait_conditions.h"

#include <utility>
#include <vector>

#include "desk/base/mapping.h"
#include "desk/base/target_error.h"
#include "desk/base/text.h"
#include "desk/controls/element_search.h"
#include "desk/controls/element_tree.h"
#include "desk/screen/ocr.h"
#include "desk/screen/ocr_copy.h"
#include "desk/screen/png.h"
#include "desk/waiting/screen_change.h"
#include "desk/windows/window_list.h"
#include "desk/windows/window_match.h"

namespace zandrel {

namespace {

// Pauses between checks: the window and focus polls of the other tools; OCR and tree walks cost
// more than a window list, and a screen that changes is sampled at about 30 pictures a second.
constexpr int64_t kWindowPollMs = 150;
constexpr int64_t kFocusPollMs = 60;
constexpr int64_t kElementPollMs = 150;
constexpr int64_t kTextPollMs = 250;
constexpr int64_t kPicturePollMs = 33;

std::optional<Json> holds(bool met, Json matched = Json::object()) {
  if (!met) return std::nullopt;
  return matched;
}

bool isFront(Platform& platform, const WindowInfo& window) {
  try {
    return frontWindow(platform).id == window.id;
  } catch (const TargetError&) {
    return false;
  }
}

class WindowCondition : public Condition {
public:
  WindowCondition(DeskState& state, Platform& platform, Json args, bool gone)
      : state_(state), platform_(platform), args_(std::move(args)), gone_(gone) {}

  std::optional<Json> check() override {
    std::optional<WindowInfo> window;
    try {
      window = findWindow(platform_, args_);
    } catch (const TargetError&) {
    }
    if (gone_ || !window) return holds(gone_ && !window);
    return Json{{"window", describeWindow(state_, platform_, *window, isFront(platform_, *window))}};
  }
  int64_t intervalMs() const override { return kWindowPollMs; }

private:
  DeskState& state_;
  Platform& platform_;
  Json args_;
  bool gone_;
};

class ElementCondition : public Condition {
public:
  ElementCondition(DeskState& state, Platform& platform, Json args, std::string query, bool typeableOnly, bool gone)
      : state_(state), platform_(platform), args_(std::move(args)), query_(std::move(query)),
        typeableOnly_(typeableOnly), gone_(gone) {}

  std::optional<Json> check() override {
    std::vector<Element> found;
    try {
      WindowRoot window = windowRoot(state_, platform_, findWindow(platform_, args_));
      found = search(state_, platform_, window.root, query_, typeableOnly_);
      problem_.clear();
    } catch (const TargetError& error) {
      // The window may not be open yet; the bot hears why only if it never is.
      problem_ = error.message();
    }
    if (gone_ || found.empty()) return holds(gone_ && found.empty());
    std::string lines;
    for (const std::string& line : registerMatches(state_, platform_, found)) {
      lines += (lines.empty() ? "" : "\n") + line;
    }
    return Json{{"matches", lines}};
  }
  int64_t intervalMs() const override { return kElementPollMs; }
  Json notMet() const override { return problem_.empty() ? Json::object() : Json{{"note", problem_}}; }

private:
  DeskState& state_;
  Platform& platform_;
  Json args_;
  std::string query_;
  bool typeableOnly_;
  bool gone_;
  std::string problem_;
};

class FocusCondition : public Condition {
public:
  FocusCondition(DeskState& state, Platform& platform, WindowName name, bool gone)
      : state_(state), platform_(platform), name_(std::move(name)), gone_(gone) {}

  std::optional<Json> check() override {
    std::optional<WindowInfo> front;
    try {
      front = frontWindow(platform_);
    } catch (const TargetError&) {
    }
    bool named = front && (name_.handle ? front->id == *name_.handle : windowScore(name_.query, *front) > 0);
    if (gone_ || !named) return holds(gone_ && !named);
    return Json{{"window", describeWindow(state_, platform_, *front, true)}};
  }
  int64_t intervalMs() const override { return kFocusPollMs; }

private:
  DeskState& state_;
  Platform& platform_;
  WindowName name_;
  bool gone_;
};

PixelBuffer pictureOf(Platform& platform, const Rect& area) {
  std::optional<PixelBuffer> picture = platform.capture.region(area);
  if (!picture || picture->width() < 2 || picture->height() < 2) throw TargetError(platform.words.captureRefused);
  return std::move(*picture);
}

class TextCondition : public Condition {
public:
  TextCondition(DeskState& state, Platform& platform, std::string text, Rect area, bool gone)
      : state_(state), platform_(platform), text_(lowercased(text)), area_(area), gone_(gone) {}

  std::optional<Json> check() override {
    PixelBuffer picture = pictureOf(platform_, area_);
    std::optional<std::vector<uint8_t>> encoded = png(picture);
    std::optional<std::string> file = encoded ? writeOcrCopy(platform_.files, *encoded) : std::nullopt;
    if (!file) throw TargetError("Could not save the picture to read its text");
    // Read at the picture's own pixels; the centre is placed on the bot's image below.
    Json read = ocr(state_, platform_, {*file, 1.0});
    for (const Json& line : read["lines"]) {
      std::string text = line["text"].get<std::string>();
      if (lowercased(text).find(text_) == std::string::npos) continue;
      if (gone_) return std::nullopt;
      double perPixel = area_.width / picture.width();
      ImagePoint at = toImage(state_, platform_,
                              {area_.x + line["x"].get<double>() * perPixel, area_.y + line["y"].get<double>() * perPixel});
      return Json{{"text", text}, {"x", at.x}, {"y", at.y}};
    }
    return holds(gone_);
  }
  int64_t intervalMs() const override { return kTextPollMs; }

private:
  DeskState& state_;
  Platform& platform_;
  std::string text_;
  Rect area_;
  bool gone_;
};

class SettledCondition : public Condition {
public:
  SettledCondition(DeskState& state, Platform& platform, Rect area, int64_t quietMs)
      : state_(state), platform_(platform), area_(area), quietMs_(quietMs) {}

  std::optional<Json> check() override {
    PixelBuffer picture = pictureOf(platform_, area_);
    int64_t now = platform_.clock.nowMs();
    // Compared with the picture from when the screen last changed, not the previous one, so that
    // something that creeps a pixel at a time still counts once it has moved.
    std::optional<Rect> change = reference_ ? changedArea(*reference_, picture) : std::nullopt;
    if (!reference_ || (change && !isCaretBlink(*change))) {
      if (reference_) lastChange_ = inPoints(*change, picture);
      reference_ = std::move(picture);
      quietSince_ = now;
    }
    return holds(now - quietSince_ >= quietMs_, Json{{"stillMs", now - quietSince_}});
  }
  int64_t intervalMs() const override { return kPicturePollMs; }
  Json notMet() const override {
    if (!lastChange_) return Json::object();
    try {
      return Json{{"lastChange", imageRect(state_, platform_, *lastChange_)}};
    } catch (const TargetError&) {
      return Json::object();
    }
  }

private:
  Rect inPoints(const Rect& pixels, const PixelBuffer& picture) const {
    double perPixel = area_.width / picture.width();
    return {area_.x + pixels.x * perPixel, area_.y + pixels.y * perPixel, pixels.width * perPixel,
            pixels.height * perPixel};
  }

  DeskState& state_;
  Platform& platform_;
  Rect area_;
  int64_t quietMs_;
  std::optional<PixelBuffer> reference_;
  int64_t quietSince_ = 0;
  std::optional<Rect> lastChange_;
};

}  // namespace

std::unique_ptr<Condition> windowCondition(DeskState& state, Platform& platform, Json windowArgs, bool gone) {
  return std::make_unique<WindowCondition>(state, platform, std::move(windowArgs), gone);
}

std::unique_ptr<Condition> elementCondition(DeskState& state, Platform& platform, Json windowArgs,
                                            std::string query, bool typeableOnly, bool gone) {
  return std::make_unique<ElementCondition>(state, platform, std::move(windowArgs), std::move(query), typeableOnly,
                                            gone);
}

std::unique_ptr<Condition> focusCondition(DeskState& state, Platform& platform, WindowName name, bool gone) {
  return std::make_unique<FocusCondition>(state, platform, std::move(name), gone);
}

std::unique_ptr<Condition> textCondition(DeskState& state, Platform& platform, std::string text, Rect area,
                                         bool gone) {
  return std::make_unique<TextCondition>(state, platform, std::move(text), area, gone);
}

std::unique_ptr<Condition> settledCondition(DeskState& state, Platform& platform, Rect area, int64_t quietMs) {
  return std::make_unique<SettledCondition>(state, platform, area, quietMs);
}

}  // namespace zandrel
