#include "platform/linux/x11/x11_keymap.h"

#include "platform/linux/x11/x11_connection.h"
#include "platform/linux/x11/x11_reply.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zandrel::linux::x11 {

namespace {

constexpr int64_t kLayoutFreshMs = 100;

bool empty(const Keysym* syms, int count) {
  return std::all_of(syms, syms + count, [](Keysym s) { return s == 0; });
}

std::optional<KeyboardMapping> readMapping(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  int count = setup->max_keycode - setup->min_keycode + 1;
  auto reply = xreply(awaitReply<xcb_get_keyboard_mapping_reply_t>(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (!reply) return std::nullopt;
  KeyboardMapping mapping;
  mapping.firstKeycode = setup->min_keycode;
  mapping.perKeycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  mapping.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
  return mapping;
}

}  // namespace

const Keysym* KeyboardMapping::of(uint8_t keycode) const {
  int index = keycode - firstKeycode;
  if (index < 0 || index >= count()) return nullptr;
  return keysyms.data() + static_cast<size_t>(index) * perKeycode;
}

void SpareKeycodes::adopt(const KeyboardMapping& mapping) {
  if (searched_ && intact(mapping)) return;
  searched_ = true;
  spares_.clear();
  for (int i = 0; i < mapping.count(); ++i) {
    auto keycode = static_cast<uint8_t>(mapping.firstKeycode + i);
    if (empty(mapping.of(keycode), mapping.perKeycode)) spares_.push_back(Spare{keycode});
  }
}

// Whether the spare keycodes still hold what was left on them. When another program (a layout
// switch) has changed them, they are spare no more.
bool SpareKeycodes::intact(const KeyboardMapping& mapping) const {
  for (const Spare& spare : spares_) {
    const Keysym* syms = mapping.of(spare.keycode);
    if (!syms) return false;
    if (spare.syms[0] != 0 ? syms[0] != spare.syms[0] : !empty(syms, mapping.perKeycode)) return false;
  }
  return true;
}

bool SpareKeycodes::isSpare(uint8_t keycode) const {
  return std::any_of(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.keycode == keycode; });
}

SpareKeycodes::Spare* SpareKeycodes::spareOf(uint8_t keycode) {
  auto it = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.keycode == keycode; });
  return it != spares_.end() ? &*it : nullptr;
}

std::optional<LayoutKey> SpareKeycodes::inLayout(const KeyboardMapping& mapping, Keysym sym, int group) const {
  if (group < 0 || group > 1 || mapping.perKeycode < 2 * group + 2) return std::nullopt;
  std::optional<LayoutKey> shifted;
  for (int i = 0; i < mapping.count(); ++i) {
    auto keycode = static_cast<uint8_t>(mapping.firstKeycode + i);
    if (isSpare(keycode)) continue;
    const Keysym* syms = mapping.of(keycode) + 2 * group;
    if (syms[0] == sym) return LayoutKey{keycode, 0};
    if (syms[1] == sym && !shifted) shifted = LayoutKey{keycode, 1};
  }
  return shifted;
}

std::optional<SpareKeycodes::Lending> SpareKeycodes::lend(Keysym sym, const std::set<uint8_t>& busy,
                                                           bool withShift) {
  for (Spare& spare : spares_) {
    if (spare.syms[0] == sym && (withShift || spare.syms[1] == 0)) {
      spare.lastUse[0] = ++uses_;
      return Lending{{spare.keycode, 0}};
    }
    if (withShift && spare.syms[1] == sym) {
      spare.lastUse[1] = ++uses_;
      return Lending{{spare.keycode, 1}};
    }
  }
  Place place = placeFor(busy, withShift);
  if (!place.spare) return std::nullopt;
  Keysym syms[2] = {place.spare->syms[0], place.spare->syms[1]};
  syms[place.level] = sym;
  if (!withShift) syms[1] = 0;
  return Lending{{place.spare->keycode, place.level}, true, syms[0], syms[1]};
}

void SpareKeycodes::lent(const Lending& lending) {
  Spare* spare = spareOf(lending.key.keycode);
  if (!spare || !lending.changes) return;
  spare->syms[0] = lending.plain;
  spare->syms[1] = lending.shifted;
  spare->lastUse[lending.key.level] = ++uses_;
  if (lending.shifted == 0) spare->lastUse[1] = 0;
}

// A free place if there is one, else the least recently used. Without Shift the whole keycode is
// taken, so it counts as used when either of its places was.
SpareKeycodes::Place SpareKeycodes::placeFor(const std::set<uint8_t>& busy, bool withShift) {
  Place best;
  auto consider = [&](Spare& spare, int level, uint64_t lastUse) {
    if (!best.spare || lastUse < best.lastUse) best = {&spare, level, lastUse};
  };
  for (Spare& spare : spares_) {
    if (busy.contains(spare.keycode)) continue;
    if (!withShift) {
      consider(spare, 0, std::max(spare.lastUse[0], spare.lastUse[1]));
      continue;
    }
    consider(spare, 0, spare.syms[0] == 0 ? 0 : spare.lastUse[0]);
    if (spare.syms[0] != 0) consider(spare, 1, spare.syms[1] == 0 ? 0 : spare.lastUse[1]);
  }
  return best;
}

bool SpareKeycodes::lentAny() const {
  return std::any_of(spares_.begin(), spares_.end(), [](const Spare& s) { return s.syms[0] != 0; });
}

std::vector<uint8_t> SpareKeycodes::giveBack() {
  std::vector<uint8_t> keycodes;
  for (Spare& spare : spares_) {
    if (spare.syms[0] == 0) continue;
    keycodes.push_back(spare.keycode);
    spare = Spare{spare.keycode};
  }
  std::sort(keycodes.begin(), keycodes.end());
  return keycodes;
}

void X11Keymap::reset() {
  layout_.reset();
  spares_.forget();
}

const KeyboardMapping* X11Keymap::layout(xcb_connection_t* c) {
  int64_t now = clock_.nowMs();
  if (!layout_ || now - layoutReadMs_ > kLayoutFreshMs) {
    layout_ = readMapping(c);
    layoutReadMs_ = now;
    if (layout_) spares_.adopt(*layout_);
  }
  return layout_ ? &*layout_ : nullptr;
}

std::optional<LayoutKey> X11Keymap::inLayout(xcb_connection_t* c, Keysym sym, int group) {
  const KeyboardMapping* mapping = layout(c);
  if (!mapping) return std::nullopt;
  return spares_.inLayout(*mapping, sym, group);
}

uint8_t X11Keymap::find(xcb_connection_t* c, Keysym sym, int group) {
  std::optional<LayoutKey> key = inLayout(c, sym, group);
  return key && key->level == 0 ? key->keycode : 0;
}

uint8_t X11Keymap::keycodeFor(xcb_connection_t* c, Keysym sym, int group, const std::set<uint8_t>& busy) {
  uint8_t keycode = find(c, sym, group);
  if (keycode != 0) return keycode;
  std::optional<LayoutKey> lent = lend(c, sym, busy, false);
  return lent ? lent->keycode : 0;
}

// A keysym without a shifted partner fills both levels.
std::optional<LayoutKey> X11Keymap::lend(xcb_connection_t* c, Keysym sym, const std::set<uint8_t>& busy,
                                         bool withShift) {
  if (!layout(c)) return std::nullopt;
  std::optional<SpareKeycodes::Lending> lending = spares_.lend(sym, busy, withShift);
  if (!lending) return std::nullopt;
  if (lending->changes) {
    Keysym shifted = lending->shifted != 0 ? lending->shifted : lending->plain;
    if (!map(c, lending->key.keycode, 1, {lending->plain, shifted})) return std::nullopt;
    spares_.lent(*lending);
  }
  return lending->key;
}

void X11Keymap::restore(xcb_connection_t* c) {
  std::vector<uint8_t> keycodes = spares_.giveBack();
  for (size_t start = 0; start < keycodes.size();) {
    size_t end = start + 1;
    while (end < keycodes.size() && keycodes[end] == keycodes[end - 1] + 1) ++end;
    map(c, keycodes[start], static_cast<uint8_t>(end - start), std::vector<Keysym>(2 * (end - start), 0));
    start = end;
  }
}

// The request is checked, which also makes sure the server has applied the mapping before a key
// is pressed with it.
bool X11Keymap::map(xcb_connection_t* c, uint8_t keycode, uint8_t count, const std::vector<Keysym>& syms) {
  xcb_generic_error_t* error =
      checkRequest(c, xcb_change_keyboard_mapping_checked(c, count, keycode, 2, syms.data()));
  if (!error) return true;
  std::free(error);
  return false;
}

}  // namespace zandrel::linux::x11
