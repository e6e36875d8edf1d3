#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/x11_keys.h"

namespace zandrel::linux_x11 {

// The keyboard mapping as the input backend uses it. Keys that the layout has are found in it;
// anything else is typed through a spare keycode (one the layout leaves without symbols) lent to
// the keysym for a while. Each spare keycode has two places, without and with Shift, so a server
// with 19 spare keycodes holds 38 characters. Lending takes a free place, else the least recently
// used one, and keeps a keysym where it is while it is in use: a client that reads the mapping a
// little late still reads the right symbol, and a text of few distinct characters changes the
// mapping rarely. Every change makes every client reload its keymap, so fewer is faster.
class X11Keymap {
public:
  explicit X11Keymap(Clock& clock);
  ~X11Keymap();
  X11Keymap(const X11Keymap&) = delete;
  X11Keymap& operator=(const X11Keymap&) = delete;

  // The keyboard mapping as read from the server.
  struct Mapping;

  // Forgets what it knew of a connection that went away.
  void reset();

  // A key of the current layout that types the keysym in the keyboard group (0 or 1): level 0 with
  // no modifier, level 1 with Shift. Lent keycodes are not part of the layout.
  struct LayoutKey {
    uint8_t keycode = 0;
    int level = 0;
  };
  std::optional<LayoutKey> inLayout(xcb_connection_t* c, Keysym sym, int group);
  // The keycode that types the keysym with no modifier in the group; 0 when the layout has none.
  uint8_t find(xcb_connection_t* c, Keysym sym, int group);
  // The keycode of the layout, else a lent one; 0 when neither can be had. Keycodes in `busy`
  // (pressed and not yet released) are not lent again.
  uint8_t keycodeFor(xcb_connection_t* c, Keysym sym, int group, const std::set<uint8_t>& busy);
  // A spare keycode mapped to the keysym, at level 1 (with Shift) only when withShift allows it;
  // without it the keysym fills both levels, so a Shift the user holds does not change it. Nothing
  // when there is no keycode to lend.
  std::optional<LayoutKey> lend(xcb_connection_t* c, Keysym sym, const std::set<uint8_t>& busy, bool withShift);
  // Whether any keycode is lent out right now.
  bool lentAny() const;
  // Gives every lent keycode back its empty mapping.
  void restore(xcb_connection_t* c);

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

  // The layout as read from the server at most a moment ago: typing asks for it per character, and
  // a layout switched in the middle of a word is rare enough to be seen a few characters late.
  const Mapping* layout(xcb_connection_t* c);
  bool isSpare(uint8_t keycode) const;
  void takeSpares(const Mapping& mapping);
  bool sparesIntact(const Mapping& mapping) const;
  bool map(xcb_connection_t* c, uint8_t keycode, Keysym plain, Keysym shifted);

  Clock& clock_;
  std::unique_ptr<Mapping> layout_;
  int64_t layoutReadMs_ = 0;
  bool searched_ = false;
  std::vector<Spare> spares_;
  uint64_t uses_ = 0;
};

}  // namespace zandrel::linux_x11
