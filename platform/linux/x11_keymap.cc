#include "platform/linux/x11_keymap.h"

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
  mapping.reply.reset(xcb_get_keyboard_mapping_reply(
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

void X11Keymap::findSpares(xcb_connection_t* c) {
  if (searched_) return;
  Mapping mapping = readMapping(c);
  if (!mapping.reply) return;
  searched_ = true;
  for (int i = 0; i < mapping.count; ++i) {
    const xcb_keysym_t* syms = mapping.keysyms() + i * mapping.perKeycode();
    if (std::all_of(syms, syms + mapping.perKeycode(), [](xcb_keysym_t s) { return s == 0; })) {
      spares_.push_back({static_cast<uint8_t>(mapping.firstKeycode + i), 0, 0});
    }
  }
}

// The core mapping lists group 1's two levels first, then group 2's.
std::optional<X11Keymap::LayoutKey> X11Keymap::inLayout(xcb_connection_t* c, Keysym sym, int group) {
  findSpares(c);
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
  return key && key->level == 0 ? key->keycode : 0;
}

uint8_t X11Keymap::keycodeFor(xcb_connection_t* c, Keysym sym, int group, const std::set<uint8_t>& busy) {
  uint8_t keycode = find(c, sym, group);
  return keycode != 0 ? keycode : lend(c, sym, busy);
}

uint8_t X11Keymap::lend(xcb_connection_t* c, Keysym sym, const std::set<uint8_t>& busy) {
  findSpares(c);
  for (Spare& spare : spares_) {
    if (spare.sym == sym) {
      spare.lastUse = ++uses_;
      return spare.keycode;
    }
  }
  Spare* oldest = nullptr;
  for (Spare& spare : spares_) {
    if (busy.contains(spare.keycode)) continue;
    if (!oldest || spare.lastUse < oldest->lastUse) oldest = &spare;
  }
  if (!oldest || !map(c, oldest->keycode, sym)) return 0;
  oldest->sym = sym;
  oldest->lastUse = ++uses_;
  return oldest->keycode;
}

bool X11Keymap::lentAny() const {
  return std::any_of(spares_.begin(), spares_.end(), [](const Spare& s) { return s.sym != 0; });
}

void X11Keymap::restore(xcb_connection_t* c) {
  for (Spare& spare : spares_) {
    if (spare.sym == 0) continue;
    map(c, spare.keycode, 0);
    spare.sym = 0;
  }
}

// Both levels get the symbol, so a held Shift does not change what the key types. The request is
// checked, which also makes sure the server has applied the mapping before the key is pressed.
bool X11Keymap::map(xcb_connection_t* c, uint8_t keycode, Keysym sym) {
  const xcb_keysym_t syms[2] = {sym, sym};
  xcb_generic_error_t* error = xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, keycode, 2, syms));
  if (!error) return true;
  std::free(error);
  return false;
}

}  // namespace zandrel::linux_x11
