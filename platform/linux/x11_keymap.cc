#include "platform/linux/x11_keymap.h"

#include "platform/linux/x11_connection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zandrel::linux_x11 {

namespace {

constexpr int64_t kLayoutFreshMs = 100;

}  // namespace

struct X11Keymap::Mapping {
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply{nullptr, &std::free};
  uint8_t firstKeycode = 0;
  int count = 0;

  const xcb_keysym_t* keysyms() const { return xcb_get_keyboard_mapping_keysyms(reply.get()); }
  int perKeycode() const { return reply->keysyms_per_keycode; }
};

namespace {

X11Keymap::Mapping readMapping(xcb_connection_t* c) {
  X11Keymap::Mapping mapping;
  const xcb_setup_t* setup = xcb_get_setup(c);
  mapping.firstKeycode = setup->min_keycode;
  mapping.count = setup->max_keycode - setup->min_keycode + 1;
  mapping.reply.reset(awaitReply<xcb_get_keyboard_mapping_reply_t>(
      c, xcb_get_keyboard_mapping(c, mapping.firstKeycode, static_cast<uint8_t>(mapping.count)), nullptr));
  if (mapping.reply) {
    int length = xcb_get_keyboard_mapping_keysyms_length(mapping.reply.get());
    int per = mapping.perKeycode();
    mapping.count = per > 0 ? std::min(mapping.count, length / per) : 0;
  }
  return mapping;
}

}  // namespace

X11Keymap::X11Keymap(Clock& clock) : clock_(clock) {}

X11Keymap::~X11Keymap() = default;

const X11Keymap::Mapping* X11Keymap::layout(xcb_connection_t* c) {
  int64_t now = clock_.nowMs();
  if (!layout_ || !layout_->reply || now - layoutReadMs_ > kLayoutFreshMs) {
    layout_ = std::make_unique<Mapping>(readMapping(c));
    layoutReadMs_ = now;
    if (layout_->reply && (!searched_ || !sparesIntact(*layout_))) takeSpares(*layout_);
  }
  return layout_->reply ? layout_.get() : nullptr;
}

void X11Keymap::reset() {
  layout_.reset();
  searched_ = false;
  spares_.clear();
  uses_ = 0;
}

bool X11Keymap::isSpare(uint8_t keycode) const {
  return std::any_of(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.keycode == keycode; });
}

// A keycode the layout leaves without any symbol is spare. Keycodes lent before belonged to a
// layout that has since been replaced whole, so nothing of them is given back.
void X11Keymap::takeSpares(const Mapping& mapping) {
  searched_ = true;
  spares_.clear();
  for (int i = 0; i < mapping.count; ++i) {
    const xcb_keysym_t* syms = mapping.keysyms() + i * mapping.perKeycode();
    if (std::all_of(syms, syms + mapping.perKeycode(), [](xcb_keysym_t s) { return s == 0; })) {
      spares_.push_back(Spare{static_cast<uint8_t>(mapping.firstKeycode + i)});
    }
  }
}

// Whether the spare keycodes still hold what this backend left on them. When another program (a
// layout switch) has changed them, they are spare no more.
bool X11Keymap::sparesIntact(const Mapping& mapping) const {
  for (const Spare& spare : spares_) {
    int index = spare.keycode - mapping.firstKeycode;
    if (index < 0 || index >= mapping.count) return false;
    const xcb_keysym_t* syms = mapping.keysyms() + index * mapping.perKeycode();
    if (spare.syms[0] != 0 ? syms[0] != spare.syms[0]
                           : !std::all_of(syms, syms + mapping.perKeycode(), [](xcb_keysym_t s) { return s == 0; })) {
      return false;
    }
  }
  return true;
}

// The core mapping lists group 1's two levels first, then group 2's.
std::optional<X11Keymap::LayoutKey> X11Keymap::inLayout(xcb_connection_t* c, Keysym sym, int group) {
  if (group < 0 || group > 1) return std::nullopt;
  const Mapping* found = layout(c);
  if (!found || found->perKeycode() < 2 * group + 2) return std::nullopt;
  const Mapping& mapping = *found;
  std::optional<LayoutKey> shifted;
  for (int i = 0; i < mapping.count; ++i) {
    auto keycode = static_cast<uint8_t>(mapping.firstKeycode + i);
    if (isSpare(keycode)) continue;
    const xcb_keysym_t* syms = mapping.keysyms() + i * mapping.perKeycode() + 2 * group;
    if (syms[0] == sym) return LayoutKey{keycode, 0};
    if (syms[1] == sym && !shifted) shifted = LayoutKey{keycode, 1};
  }
  return shifted;
}

uint8_t X11Keymap::find(xcb_connection_t* c, Keysym sym, int group) {
  std::optional<LayoutKey> key = inLayout(c, sym, group);
  // A key that types the keysym only with Shift counts as not found, since the caller gets a bare
  // keycode with no level. keycodeFor() then lends a spare instead.
  return key && key->level == 0 ? key->keycode : 0;
}

uint8_t X11Keymap::keycodeFor(xcb_connection_t* c, Keysym sym, int group, const std::set<uint8_t>& busy) {
  uint8_t keycode = find(c, sym, group);
  if (keycode != 0) return keycode;
  std::optional<LayoutKey> lent = lend(c, sym, busy, false);
  return lent ? lent->keycode : 0;
}

std::optional<X11Keymap::LayoutKey> X11Keymap::lend(xcb_connection_t* c, Keysym sym, const std::set<uint8_t>& busy,
                                                    bool withShift) {
  if (!layout(c)) return std::nullopt;
  for (Spare& spare : spares_) {
    if (spare.syms[0] == sym && (withShift || spare.syms[1] == 0)) {
      spare.lastUse[0] = ++uses_;
      return LayoutKey{spare.keycode, 0};
    }
    if (withShift && spare.syms[1] == sym) {
      spare.lastUse[1] = ++uses_;
      return LayoutKey{spare.keycode, 1};
    }
  }
  Place place = placeFor(busy, withShift);
  if (!place.spare) return std::nullopt;
  Spare& spare = *place.spare;
  Keysym syms[2] = {spare.syms[0], spare.syms[1]};
  syms[place.level] = sym;
  if (!withShift) syms[1] = 0;
  if (!map(c, spare.keycode, syms[0], syms[1])) return std::nullopt;
  spare.syms[0] = syms[0];
  spare.syms[1] = syms[1];
  spare.lastUse[place.level] = ++uses_;
  if (!withShift) spare.lastUse[1] = 0;
  return LayoutKey{spare.keycode, place.level};
}

// A free place if there is one, else the least recently used. Without Shift the whole keycode is
// taken, so it counts as used when either of its places was.
X11Keymap::Place X11Keymap::placeFor(const std::set<uint8_t>& busy, bool withShift) {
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

bool X11Keymap::lentAny() const {
  return std::any_of(spares_.begin(), spares_.end(), [](const Spare& s) { return s.syms[0] != 0; });
}

void X11Keymap::restore(xcb_connection_t* c) {
  for (Spare& spare : spares_) {
    if (spare.syms[0] == 0) continue;
    map(c, spare.keycode, 0, 0);
    spare = Spare{spare.keycode};
  }
}

// A keysym without a shifted partner fills both levels. The request is checked, which also makes
// sure the server has applied the mapping before the key is pressed.
bool X11Keymap::map(xcb_connection_t* c, uint8_t keycode, Keysym plain, Keysym shifted) {
  const xcb_keysym_t syms[2] = {plain, shifted != 0 ? shifted : plain};
  xcb_generic_error_t* error = checkRequest(c, xcb_change_keyboard_mapping_checked(c, 1, keycode, 2, syms));
  if (!error) return true;
  std::free(error);
  return false;
}

}  // namespace zandrel::linux_x11
