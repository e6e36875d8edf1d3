#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/linux/wayland/keymap.h"
#include "platform/linux/wayland/wayland_connection.h"

struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_v1;

namespace zandrel::linux::wayland {

// Synthetic input through a virtual pointer and a virtual keyboard of our own, which the compositor
// treats as devices of its seat. The pointer moves absolutely over the layout's extent; the wheel
// turns in whole steps; buttons act where the pointer is. The keyboard has the keymap of Keymap;
// after every key it states the modifiers its held keys make, so clients and the compositor agree.
// Wayland never tells a client where the pointer is: pointer() is where this backend last put it.
class WaylandInput : public Events {
public:
  WaylandInput(Connection& wayland, Clock& clock) : wayland_(wayland), clock_(clock) {}
  ~WaylandInput() override;
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  std::optional<Point> pointer() override;
  bool post(const InputEvent& event) override;
  void restoreKeyboard() override;

  // How many keymaps were uploaded (for the benchmarks).
  uint64_t uploads() const { return uploads_; }

private:
  bool ready();
  void dropDevices();
  uint32_t now() const;
  bool postMouse(const MouseEvent& event);
  bool postScroll(const ScrollEvent& event);
  bool postKey(const KeyEvent& event);
  bool postText(const TextEvent& event);
  bool pressCodePoint(char32_t codePoint, bool last);
  void key(uint32_t code, bool down);
  void sendModifiers();
  bool upload();
  void releaseText();
  std::set<uint32_t> busy() const;

  Connection& wayland_;
  Clock& clock_;
  uint64_t generation_ = 0;  // the connection the devices belong to
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  Keymap keymap_;
  uint64_t uploads_ = 0;
  bool newKeyboard_ = false;  // its first keymap is still to go
  std::map<Key, uint32_t> namedDown_;
  uint32_t textDown_ = 0;  // the code of the typed character whose key-up is still to come
  bool capsLocked_ = false;
  std::optional<Point> placed_;
};

}  // namespace zandrel::linux::wayland
