#include "platform/linux/wayland/wayland_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/linux/system/evdev_buttons.h"
#include "platform/linux/system/text_input.h"
#include "platform/linux/wayland/layout.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace zandrel::linux::wayland {

namespace {

// One wheel step moves this far, as a mouse wheel's notch does in libinput.
constexpr double kStepDistance = 15;

// Measured on headless sway with foot: 5 ms was enough, 0 lost the first keys.
constexpr int64_t kFirstKeymapMs = 10;

int32_t fixed(double value) { return static_cast<int32_t>(std::lround(value * 256)); }

// 0 … extent: absolute motion outside the layout is carried to its edge.
uint32_t along(double value, double extent) {
  if (std::isnan(value)) return 0;
  return static_cast<uint32_t>(std::clamp(std::round(value), 0.0, std::max(extent - 1, 0.0)));
}

}  // namespace

WaylandInput::~WaylandInput() {
  if (generation_ != 0 && wayland_.generation() == generation_ && wayland_.get()) {
    restoreKeyboard();
    wayland_.flush();
  }
  wayland_.dropHook(this);
  dropDevices();
}

void WaylandInput::dropDevices() {
  if (pointer_ && wayland_.generation() == generation_ && wayland_.get()) {
    send(pointer_, ZWLR_VIRTUAL_POINTER_V1_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
    send(keyboard_, ZWP_VIRTUAL_KEYBOARD_V1_DESTROY, nullptr, 0, WL_MARSHAL_FLAG_DESTROY);
  } else {
    forget(pointer_);
    forget(keyboard_);
  }
  pointer_ = nullptr;
  keyboard_ = nullptr;
}

// The devices are made on the first event of each connection, with a fresh keymap: a compositor
// that restarted knows nothing of what was held or uploaded.
bool WaylandInput::ready() {
  if (!wayland_.get()) return false;
  if (generation_ == wayland_.generation() && pointer_ && keyboard_) return true;
  const Globals& g = wayland_.globals();
  if (!g.pointers || !g.keyboards || !g.seat) return false;
  generation_ = wayland_.generation();
  pointer_ = reinterpret_cast<zwlr_virtual_pointer_v1*>(send(g.pointers, ZWLR_VIRTUAL_POINTER_MANAGER_V1_CREATE_VIRTUAL_POINTER,
                                                             &zwlr_virtual_pointer_v1_interface, versionOf(g.pointers), 0,
                                                             g.seat, nullptr));
  keyboard_ = reinterpret_cast<zwp_virtual_keyboard_v1*>(send(g.keyboards, ZWP_VIRTUAL_KEYBOARD_MANAGER_V1_CREATE_VIRTUAL_KEYBOARD,
                                                              &zwp_virtual_keyboard_v1_interface, versionOf(g.keyboards), 0,
                                                              g.seat, nullptr));
  wayland_.onDrop(this, [this] {
    forget(pointer_);
    forget(keyboard_);
    pointer_ = nullptr;
    keyboard_ = nullptr;
  });
  keymap_ = Keymap();
  newKeyboard_ = true;
  namedDown_.clear();
  textDown_ = 0;
  capsLocked_ = false;
  placed_.reset();
  return upload();
}

uint32_t WaylandInput::now() const { return static_cast<uint32_t>(clock_.nowMs()); }

std::optional<Point> WaylandInput::pointer() {
  if (!wayland_.get() || wayland_.generation() != generation_) return std::nullopt;
  return placed_;
}

bool WaylandInput::post(const InputEvent& event) {
  bool posted = false;
  try {
    if (!ready()) return false;
    posted = std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, MouseEvent>) return postMouse(e);
          if constexpr (std::is_same_v<E, ScrollEvent>) return postScroll(e);
          if constexpr (std::is_same_v<E, KeyEvent>) return postKey(e);
          if constexpr (std::is_same_v<E, TextEvent>) return postText(e);
        },
        event);
  } catch (const std::runtime_error&) {
    return false;  // the keymap library could not be loaded
  }
  // Each event leaves at once, so that the caller's pauses separate them in the compositor.
  return wayland_.flush() && posted;
}

bool WaylandInput::postMouse(const MouseEvent& event) {
  Layout layout = Layout::of(wayland_.outputs());
  if (layout.empty()) return false;
  Rect extent = layout.extent();
  Point at = layout.toLayout(event.at);
  // Buttons act where the pointer is, so the pointer goes to the event's place first.
  send(pointer_, ZWLR_VIRTUAL_POINTER_V1_MOTION_ABSOLUTE, nullptr, 0, 0, now(), along(at.x - extent.x, extent.width),
       along(at.y - extent.y, extent.height), static_cast<uint32_t>(extent.width), static_cast<uint32_t>(extent.height));
  send(pointer_, ZWLR_VIRTUAL_POINTER_V1_FRAME, nullptr, 0, 0);
  placed_ = layout.toPoints(Point{extent.x + along(at.x - extent.x, extent.width),
                                  extent.y + along(at.y - extent.y, extent.height)});
  if (event.action == MouseAction::Down || event.action == MouseAction::Up) {
    uint32_t state = event.action == MouseAction::Down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
    send(pointer_, ZWLR_VIRTUAL_POINTER_V1_BUTTON, nullptr, 0, 0, now(), evdevButton(event.button), state);
    send(pointer_, ZWLR_VIRTUAL_POINTER_V1_FRAME, nullptr, 0, 0);
  }
  return true;
}

// Positive vertical lines scroll up, which Wayland's axis counts as negative; positive horizontal
// ones scroll left, negative on its axis too.
bool WaylandInput::postScroll(const ScrollEvent& event) {
  auto steps = [&](int32_t lines, uint32_t axis) {
    int32_t direction = lines > 0 ? -1 : 1;
    for (int64_t i = 0; i < std::abs(static_cast<int64_t>(lines)); ++i) {
      send(pointer_, ZWLR_VIRTUAL_POINTER_V1_AXIS_SOURCE, nullptr, 0, 0, WL_POINTER_AXIS_SOURCE_WHEEL);
      send(pointer_, ZWLR_VIRTUAL_POINTER_V1_AXIS_DISCRETE, nullptr, 0, 0, now(), axis,
           fixed(direction * kStepDistance), direction);
      send(pointer_, ZWLR_VIRTUAL_POINTER_V1_FRAME, nullptr, 0, 0);
    }
  };
  steps(event.vertical, WL_POINTER_AXIS_VERTICAL_SCROLL);
  steps(event.horizontal, WL_POINTER_AXIS_HORIZONTAL_SCROLL);
  return true;
}

bool WaylandInput::postKey(const KeyEvent& event) {
  uint32_t code = Keymap::codeOf(event.key);
  // A key this keyboard lacks (fn) is pressed as nothing at all.
  if (code == 0) return true;
  if (!event.down) {
    // Only a key this backend pressed is let go of: a key that was never down needs no release.
    auto down = namedDown_.find(event.key);
    if (down == namedDown_.end()) return true;
    namedDown_.erase(down);
    key(code, false);
    sendModifiers();
    return true;
  }
  namedDown_[event.key] = code;
  if (event.key == Key::CapsLock) capsLocked_ = !capsLocked_;
  key(code, true);
  sendModifiers();
  return true;
}

void WaylandInput::key(uint32_t code, bool down) {
  send(keyboard_, ZWP_VIRTUAL_KEYBOARD_V1_KEY, nullptr, 0, 0, now(), code,
       down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void WaylandInput::sendModifiers() {
  uint32_t depressed = 0;
  for (const auto& [k, code] : namedDown_) depressed |= Keymap::maskOf(k);
  send(keyboard_, ZWP_VIRTUAL_KEYBOARD_V1_MODIFIERS, nullptr, 0, 0, depressed, 0u,
       capsLocked_ ? Keymap::kLock : 0u, 0u);
}

// A character of several code points (an emoji with a skin tone) goes out as those code points in
// order; the last one stays down until the character's key-up.
bool WaylandInput::postText(const TextEvent& event) {
  releaseText();
  if (!event.down) return true;
  std::vector<char32_t> points = codePoints(event.text);
  for (size_t i = 0; i < points.size(); ++i) {
    if (!pressCodePoint(points[i], i + 1 == points.size())) return i > 0;
  }
  return true;
}

bool WaylandInput::pressCodePoint(char32_t codePoint, bool last) {
  Keysym sym = keysymForCodePoint(codePoint);
  if (sym == 0) return false;
  bool shifted = capsLocked_ || std::any_of(namedDown_.begin(), namedDown_.end(), [](const auto& held) {
                   return Keymap::maskOf(held.first) == Keymap::kShift;
                 });
  std::optional<uint32_t> code = keymap_.find(sym, !shifted);
  if (!code) code = keymap_.add(sym, codePoint, busy());
  if (!code || (keymap_.changed() && !upload())) return false;
  key(*code, true);
  textDown_ = *code;
  if (!last) releaseText();
  return true;
}

void WaylandInput::releaseText() {
  if (textDown_ != 0) key(textDown_, false);
  textDown_ = 0;
}

std::set<uint32_t> WaylandInput::busy() const {
  std::set<uint32_t> held;
  for (const auto& [k, code] : namedDown_) held.insert(code);
  if (textDown_ != 0) held.insert(textDown_);
  return held;
}

// The keymap goes to the compositor in a sealed memfd that it maps; it then hands it to the
// clients with the focus, before any key typed with it.
bool WaylandInput::upload() {
  std::string text = keymap_.text();
  int fd = memfd_create("zandrel-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  bool written = write(fd, text.c_str(), text.size() + 1) == static_cast<ssize_t>(text.size() + 1);
  if (written) {
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    send(keyboard_, ZWP_VIRTUAL_KEYBOARD_V1_KEYMAP, nullptr, 0, 0, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
         static_cast<uint32_t>(text.size() + 1));
    ++uploads_;
    sendModifiers();
  }
  close(fd);
  if (!written) return false;
  // Keys sent while the compositor and the focused client still take in a new keymap are lost (seen
  // with sway 1.7 and foot): after a round trip the compositor has it, and the first keymap of a new
  // keyboard needs a moment more before clients act on its keys.
  if (!wayland_.roundTrip()) return false;
  if (std::exchange(newKeyboard_, false)) clock_.sleepMs(kFirstKeymapMs);
  return true;
}

void WaylandInput::restoreKeyboard() {
  if (!wayland_.get() || wayland_.generation() != generation_ || !keyboard_) return;
  releaseText();
  for (const auto& [k, code] : namedDown_) key(code, false);
  namedDown_.clear();
  sendModifiers();
  wayland_.flush();
}

}  // namespace zandrel::linux::wayland
