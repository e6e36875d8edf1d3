#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/wayland/keysyms.h"

namespace zandrel::linux::wayland {

// The keyboard this backend types with is a virtual keyboard with a keymap of our own: the named
// keys of Key on the evdev codes of a US keyboard (so shortcuts and key names mean what they mean on
// any Linux desktop), and every other keycode spare. A spare holds one keysym at every level, so
// typing it needs no modifier and a held Shift or Caps Lock does not change it; the characters a US
// keyboard types with Shift start out on spares. A character that is not in the keymap is given a
// spare, together with its neighbours of the same block of 16 code points while free spares last
// (text tends to stay within a script), and the keymap is uploaded again: each upload makes every
// client compile it, so that happens once per new block, not once per character. A full keymap
// gives the spare used least recently.
class Keymap {
public:
  // Keycodes are the evdev codes the virtual keyboard sends; XKB's are 8 higher.
  static constexpr uint32_t kXkbOffset = 8;
  // The modifier masks of the keymap's real modifiers.
  static constexpr uint32_t kShift = 1, kLock = 2, kControl = 4, kAlt = 8;

  Keymap();

  // The key's evdev code; 0 for a key this keyboard does not have (fn).
  static uint32_t codeOf(Key key);
  // The modifier mask a key holds while it is down; 0 for other keys.
  static uint32_t maskOf(Key key);

  // The key that types sym with no modifier: a named key, else a spare; nothing when neither has it.
  // With `levelFree` false (Shift or Caps Lock active) only spares count.
  std::optional<uint32_t> find(Keysym sym, bool levelFree) const;
  // Gives sym, the keysym of codePoint, a spare (see above) and returns its code, or nothing when
  // every spare is busy (pressed and not yet let go). Call changed() afterwards to know whether to
  // upload.
  std::optional<uint32_t> add(Keysym sym, char32_t codePoint, const std::set<uint32_t>& busy);
  // Whether the keymap changed since the last text().
  bool changed() const { return changed_; }
  // The keymap in XKB's text format, as the virtual keyboard uploads it.
  std::string text();

  // How many spares there are (for tests).
  size_t spareCount() const { return spares_.size(); }

private:
  struct Spare {
    uint32_t code = 0;
    Keysym sym = 0;
    uint64_t lastUse = 0;  // 0 for a neighbour that was never typed
  };
  Spare* spareWith(Keysym sym);
  Spare* placeFor(const std::set<uint32_t>& busy);
  void addNeighbours(char32_t codePoint, const std::set<uint32_t>& busy);

  std::vector<Spare> spares_;
  uint64_t uses_ = 0;
  bool changed_ = true;
};

}  // namespace zandrel::linux::wayland
