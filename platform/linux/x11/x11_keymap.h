#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/x11/x11_keys.h"

namespace zandrel::linux::x11 {

// The keyboard mapping as a plain value: `perKeycode` keysyms for each keycode from `firstKeycode`
// on. The core mapping lists group 1's two levels first, then group 2's.
struct KeyboardMapping {
  uint8_t firstKeycode = 8;
  int perKeycode = 0;
  std::vector<Keysym> keysyms;

  int count() const { return perKeycode > 0 ? static_cast<int>(keysyms.size()) / perKeycode : 0; }
  // The keysyms of a keycode; nullptr for a keycode outside the mapping.
  const Keysym* of(uint8_t keycode) const;
};

// A key of the current layout that types a keysym: level 0 with no modifier, level 1 with Shift.
struct LayoutKey {
  uint8_t keycode = 0;
  int level = 0;
  bool operator==(const LayoutKey&) const = default;
};

// Which keycodes are lent to which keysyms, decided over a mapping handed in, so that the policy
// is the same whatever server it runs against. A keycode the layout leaves without any symbol is
// spare. Each spare has two places, without and with Shift, so 18 spares hold 36 characters.
// Lending takes a free place, else the least recently used one, and a keysym stays where it is once
// lent: typing it again needs no change, and every change makes every X client reload its keymap.
// Lent keycodes are kept until they are given back all together.
class SpareKeycodes {
public:
  // Takes the keycodes without symbols as the spares, unless the spares already known still hold
  // what was lent to them. When another program replaced the mapping, what was lent is gone with it
  // and nothing of it is given back.
  void adopt(const KeyboardMapping& mapping);
  void forget() { *this = SpareKeycodes{}; }
  bool isSpare(uint8_t keycode) const;

  // The layout's own key for the keysym in the group (0 or 1), lent keycodes excepted.
  std::optional<LayoutKey> inLayout(const KeyboardMapping& mapping, Keysym sym, int group) const;

  // A place for the keysym and what to write to its keycode, when it has to change.
  struct Lending {
    LayoutKey key;
    bool changes = false;
    Keysym plain = 0;    // the keycode's new keysym without Shift
    Keysym shifted = 0;  // with Shift; 0 means the same as without
  };
  // A keycode lent to the keysym, at level 1 (with Shift) only when withShift allows it; without
  // it the keysym fills both levels, so a Shift the user holds does not change it. Keycodes in
  // `busy` (pressed, not yet released) are never changed. Nothing when every place is busy. The
  // caller writes the change to the server and then calls lent().
  std::optional<Lending> lend(Keysym sym, const std::set<uint8_t>& busy, bool withShift);
  void lent(const Lending& lending);

  bool lentAny() const;
  // The keycodes to give back their empty mapping, in ascending order; afterwards nothing is lent.
  std::vector<uint8_t> giveBack();

private:
  struct Spare {
    uint8_t keycode = 0;
    // The keysyms without and with Shift; 0 while not lent. A keysym alone at level 0 fills both.
    Keysym syms[2] = {0, 0};
    uint64_t lastUse[2] = {0, 0};
  };
  struct Place {
    Spare* spare = nullptr;
    int level = 0;
    uint64_t lastUse = 0;
  };
  Place placeFor(const std::set<uint8_t>& busy, bool withShift);
  bool intact(const KeyboardMapping& mapping) const;
  Spare* spareOf(uint8_t keycode);

  bool searched_ = false;
  std::vector<Spare> spares_;
  uint64_t uses_ = 0;
};

// The keyboard mapping of a server as the input backend uses it, with the spare keycodes lent
// through SpareKeycodes.
class X11Keymap {
public:
  explicit X11Keymap(Clock& clock) : clock_(clock) {}
  X11Keymap(const X11Keymap&) = delete;
  X11Keymap& operator=(const X11Keymap&) = delete;

  // Forgets what it knew of a connection that went away.
  void reset();

  std::optional<LayoutKey> inLayout(xcb_connection_t* c, Keysym sym, int group);
  // The keycode that types the keysym with no modifier in the group; 0 when the layout has none.
  uint8_t find(xcb_connection_t* c, Keysym sym, int group);
  // The keycode of the layout, else a lent one; 0 when neither can be had.
  uint8_t keycodeFor(xcb_connection_t* c, Keysym sym, int group, const std::set<uint8_t>& busy);
  // A spare keycode mapped to the keysym (see SpareKeycodes::lend); nothing when none can be had.
  std::optional<LayoutKey> lend(xcb_connection_t* c, Keysym sym, const std::set<uint8_t>& busy, bool withShift);
  // Gives every lent keycode back its empty mapping: one change for each run of adjacent keycodes.
  void restore(xcb_connection_t* c);

private:
  // The layout as read from the server at most a moment ago: typing asks for it per character, and
  // a layout switched in the middle of a word is rare enough to be seen a few characters late.
  const KeyboardMapping* layout(xcb_connection_t* c);
  bool map(xcb_connection_t* c, uint8_t keycode, uint8_t count, const std::vector<Keysym>& syms);

  Clock& clock_;
  std::optional<KeyboardMapping> layout_;
  int64_t layoutReadMs_ = 0;
  SpareKeycodes spares_;
};

}  // namespace zandrel::linux::x11
