#include "platform/linux/gnome/gnome_input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/linux/gnome/gnome_keys.h"
#include "platform/linux/system/evdev_buttons.h"
#include "platform/linux/system/text_input.h"

namespace zandrel::linux::gnome {

namespace {

// NotifyPointerAxisDiscrete's axes.
constexpr uint32_t kVertical = 0, kHorizontal = 1;

}  // namespace

std::optional<StreamPoint> aimAt(const std::vector<CastStream>& streams, Point stage) {
  const CastStream* nearest = nullptr;
  double best = 0;
  for (const CastStream& s : streams) {
    const Rect& m = s.logical;
    double dx = std::max({m.x - stage.x, 0.0, stage.x - (m.maxX() - 1)});
    double dy = std::max({m.y - stage.y, 0.0, stage.y - (m.maxY() - 1)});
    double distance = dx * dx + dy * dy;
    if (!nearest || distance < best) {
      nearest = &s;
      best = distance;
    }
  }
  if (!nearest || std::isnan(stage.x) || std::isnan(stage.y)) return std::nullopt;
  const Rect& m = nearest->logical;
  double x = std::clamp(stage.x, m.x, m.maxX() - 1) - m.x, y = std::clamp(stage.y, m.y, m.maxY() - 1) - m.y;
  return StreamPoint{nearest->path, x * nearest->density, y * nearest->density};
}

GnomeInput::~GnomeInput() {
  try {
    restoreKeyboard();
  } catch (const std::exception&) {
  }
}

bool GnomeInput::post(const InputEvent& event) {
  return std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, MouseEvent>) return postMouse(e);
        if constexpr (std::is_same_v<E, ScrollEvent>) return postScroll(e);
        if constexpr (std::is_same_v<E, KeyEvent>) return postKey(e);
        if constexpr (std::is_same_v<E, TextEvent>) return postText(e);
      },
      event);
}

bool GnomeInput::postMouse(const MouseEvent& event) {
  uint32_t button = evdevButton(event.button);
  // Only a button this backend pressed is let go of: letting go of everything on the way
  // out must not move the pointer (to the screen's corner, where GNOME Shell opens its overview, when
  // this backend never placed it).
  if (event.action == MouseAction::Up && !buttonsDown_.contains(button)) return true;
  MonitorLayout layout = session_.layout();
  std::optional<std::vector<CastStream>> streams = session_.streams(nullptr);
  if (layout.empty() || !streams) return false;
  std::optional<StreamPoint> aim = aimAt(*streams, layout.toStage(event.at));
  if (!aim) return false;
  auto s = std::find_if(streams->begin(), streams->end(), [&](const CastStream& c) { return c.path == aim->stream; });
  // Buttons act where the pointer is, so the pointer goes to the event's place first.
  if (s == streams->end() || !session_.pointerMotion(*s, aim->x, aim->y)) return false;
  placed_ = layout.toPoints(Rect{s->logical.x + aim->x / s->density, s->logical.y + aim->y / s->density, 0, 0}).origin();
  if (event.action == MouseAction::Down || event.action == MouseAction::Up) {
    bool down = event.action == MouseAction::Down;
    if (!session_.pointerButton(static_cast<int32_t>(button), down)) return false;
    if (down) {
      buttonsDown_.insert(button);
    } else {
      buttonsDown_.erase(button);
    }
  }
  return true;
}

// Positive vertical lines scroll up, which the remote desktop's discrete axis counts as negative
// steps; positive horizontal ones scroll left, negative on its axis too.
bool GnomeInput::postScroll(const ScrollEvent& event) {
  // Mutter 43 can bring the pointer into a window with an enter alone, no motion, and then gives that
  // window no wheel events at all (seen in the client's protocol log); a motion where the pointer
  // already is, right before the wheel, makes it take them.
  if (placed_) {
    MouseEvent here;
    here.at = *placed_;
    postMouse(here);
  }
  bool ok = true;
  if (event.vertical != 0) {
    ok = session_.pointerAxis(kVertical, -event.vertical) && ok;
  }
  if (event.horizontal != 0) {
    ok = session_.pointerAxis(kHorizontal, -event.horizontal) && ok;
  }
  return ok;
}

bool GnomeInput::postKey(const KeyEvent& event) {
  uint32_t code = evdevCode(event.key);
  // A key this keyboard lacks (fn) is pressed as nothing at all.
  if (code == 0) return true;
  if (!event.down) {
    // Only a key this backend pressed is let go of: a key that was never down needs no release.
    auto down = namedDown_.find(event.key);
    if (down == namedDown_.end()) return true;
    namedDown_.erase(down);
    session_.keycode(code, false);
    return true;
  }
  if (!session_.keycode(code, true)) return false;
  namedDown_[event.key] = code;
  return true;
}

bool GnomeInput::keysym(uint32_t sym, bool down) {
  return session_.keysym(sym, down);
}

// A character of several code points (an emoji with a skin tone) goes out as those code points in
// order; the last one stays down until the character's key-up. A code point the layout lacks stops
// the typing with a sentence: Mutter would drop it without a word and the text would come out short.
bool GnomeInput::postText(const TextEvent& event) {
  if (textDown_ != 0) keysym(std::exchange(textDown_, 0), false);
  if (!event.down) return true;
  std::vector<char32_t> points = codePoints(event.text);
  for (char32_t point : points) {
    uint32_t sym = keysymFor(point);
    std::optional<bool> typable = sym != 0 ? layout_.has(sym) : std::optional<bool>(false);
    if (typable && !*typable) {
      throw std::runtime_error(std::string(kLayoutLimit) + ", and " + describeCodePoint(point) +
                               " is not on it; nothing from it on was typed. Put such text into a control with set_value "
                               "instead.");
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    uint32_t sym = keysymFor(points[i]);
    if (!keysym(sym, true)) return i > 0;
    if (i + 1 < points.size()) {
      keysym(sym, false);
    } else {
      textDown_ = sym;
    }
  }
  return true;
}

void GnomeInput::restoreKeyboard() {
  if (textDown_ != 0) keysym(std::exchange(textDown_, 0), false);
  for (const auto& [k, code] : namedDown_) session_.keycode(code, false);
  namedDown_.clear();
}

}  // namespace zandrel::linux::gnome
