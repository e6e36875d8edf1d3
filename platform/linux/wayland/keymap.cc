#include "platform/linux/wayland/keymap.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace zandrel::linux::wayland {

namespace {

enum class Type : uint8_t { OneLevel, TwoLevel, Alphabetic };

struct NamedKey {
  uint32_t code;
  Keysym plain;
  Keysym shifted;  // 0: the key has one level
  Type type;
};

constexpr NamedKey letter(uint32_t code, Keysym lower) { return {code, lower, lower - 0x20, Type::Alphabetic}; }
constexpr NamedKey pair(uint32_t code, Keysym plain, Keysym shifted) { return {code, plain, shifted, Type::TwoLevel}; }
constexpr NamedKey single(uint32_t code, Keysym sym) { return {code, sym, 0, Type::OneLevel}; }

// In the order of the rows of Key. Command presses Control, so the shortcuts bots send (cmd+c,
// cmd+a) are Control shortcuts here; fn has no key.
constexpr std::array<NamedKey, kKeyCount> kNamed = {
    letter(KEY_A, XKB_KEY_a), letter(KEY_B, XKB_KEY_b), letter(KEY_C, XKB_KEY_c), letter(KEY_D, XKB_KEY_d),
    letter(KEY_E, XKB_KEY_e), letter(KEY_F, XKB_KEY_f), letter(KEY_G, XKB_KEY_g), letter(KEY_H, XKB_KEY_h),
    letter(KEY_I, XKB_KEY_i), letter(KEY_J, XKB_KEY_j), letter(KEY_K, XKB_KEY_k), letter(KEY_L, XKB_KEY_l),
    letter(KEY_M, XKB_KEY_m), letter(KEY_N, XKB_KEY_n), letter(KEY_O, XKB_KEY_o), letter(KEY_P, XKB_KEY_p),
    letter(KEY_Q, XKB_KEY_q), letter(KEY_R, XKB_KEY_r), letter(KEY_S, XKB_KEY_s), letter(KEY_T, XKB_KEY_t),
    letter(KEY_U, XKB_KEY_u), letter(KEY_V, XKB_KEY_v), letter(KEY_W, XKB_KEY_w), letter(KEY_X, XKB_KEY_x),
    letter(KEY_Y, XKB_KEY_y), letter(KEY_Z, XKB_KEY_z),
    pair(KEY_0, XKB_KEY_0, XKB_KEY_parenright), pair(KEY_1, XKB_KEY_1, XKB_KEY_exclam),
    pair(KEY_2, XKB_KEY_2, XKB_KEY_at), pair(KEY_3, XKB_KEY_3, XKB_KEY_numbersign),
    pair(KEY_4, XKB_KEY_4, XKB_KEY_dollar), pair(KEY_5, XKB_KEY_5, XKB_KEY_percent),
    pair(KEY_6, XKB_KEY_6, XKB_KEY_asciicircum), pair(KEY_7, XKB_KEY_7, XKB_KEY_ampersand),
    pair(KEY_8, XKB_KEY_8, XKB_KEY_asterisk), pair(KEY_9, XKB_KEY_9, XKB_KEY_parenleft),
    pair(KEY_EQUAL, XKB_KEY_equal, XKB_KEY_plus), pair(KEY_MINUS, XKB_KEY_minus, XKB_KEY_underscore),
    pair(KEY_RIGHTBRACE, XKB_KEY_bracketright, XKB_KEY_braceright),
    pair(KEY_LEFTBRACE, XKB_KEY_bracketleft, XKB_KEY_braceleft),
    pair(KEY_APOSTROPHE, XKB_KEY_apostrophe, XKB_KEY_quotedbl), pair(KEY_SEMICOLON, XKB_KEY_semicolon, XKB_KEY_colon),
    pair(KEY_BACKSLASH, XKB_KEY_backslash, XKB_KEY_bar), pair(KEY_COMMA, XKB_KEY_comma, XKB_KEY_less),
    pair(KEY_SLASH, XKB_KEY_slash, XKB_KEY_question), pair(KEY_DOT, XKB_KEY_period, XKB_KEY_greater),
    pair(KEY_GRAVE, XKB_KEY_grave, XKB_KEY_asciitilde),
    single(KEY_ENTER, XKB_KEY_Return), single(KEY_TAB, XKB_KEY_Tab), single(KEY_SPACE, XKB_KEY_space),
    single(KEY_BACKSPACE, XKB_KEY_BackSpace), single(KEY_DELETE, XKB_KEY_Delete), single(KEY_ESC, XKB_KEY_Escape),
    single(KEY_INSERT, XKB_KEY_Insert), single(KEY_SYSRQ, XKB_KEY_Print),
    single(KEY_LEFTCTRL, XKB_KEY_Control_L), single(KEY_LEFTSHIFT, XKB_KEY_Shift_L),
    single(KEY_CAPSLOCK, XKB_KEY_Caps_Lock), single(KEY_LEFTALT, XKB_KEY_Alt_L),
    single(KEY_LEFTCTRL, XKB_KEY_Control_L), single(0, 0), single(KEY_RIGHTCTRL, XKB_KEY_Control_R),
    single(KEY_RIGHTSHIFT, XKB_KEY_Shift_R), single(KEY_RIGHTALT, XKB_KEY_Alt_R),
    single(KEY_RIGHTCTRL, XKB_KEY_Control_R),
    single(KEY_F1, XKB_KEY_F1), single(KEY_F2, XKB_KEY_F2), single(KEY_F3, XKB_KEY_F3), single(KEY_F4, XKB_KEY_F4),
    single(KEY_F5, XKB_KEY_F5), single(KEY_F6, XKB_KEY_F6), single(KEY_F7, XKB_KEY_F7), single(KEY_F8, XKB_KEY_F8),
    single(KEY_F9, XKB_KEY_F9), single(KEY_F10, XKB_KEY_F10), single(KEY_F11, XKB_KEY_F11),
    single(KEY_F12, XKB_KEY_F12),
    single(KEY_HOME, XKB_KEY_Home), single(KEY_PAGEUP, XKB_KEY_Prior), single(KEY_END, XKB_KEY_End),
    single(KEY_PAGEDOWN, XKB_KEY_Next), single(KEY_LEFT, XKB_KEY_Left), single(KEY_RIGHT, XKB_KEY_Right),
    single(KEY_DOWN, XKB_KEY_Down), single(KEY_UP, XKB_KEY_Up),
};

// XWayland and X clients read keycodes as one byte.
constexpr uint32_t kLastXkbCode = 255;
// Code points of one block share a keymap upload.
constexpr char32_t kBlock = 16;

bool named(uint32_t code) {
  return std::any_of(kNamed.begin(), kNamed.end(), [&](const NamedKey& k) { return k.code == code; });
}

std::string keyName(uint32_t code) { return "<I" + std::to_string(code + Keymap::kXkbOffset) + ">"; }

const char* typeName(Type type) {
  switch (type) {
    case Type::TwoLevel: return "TWO_LEVEL";
    case Type::Alphabetic: return "ALPHABETIC";
    case Type::OneLevel: break;
  }
  return "ONE_LEVEL";
}

// Key presses change the modifiers through these, as on any keyboard; the virtual keyboard also
// states the modifiers after each key, so both agree.
constexpr const char* kHeader = R"(xkb_types "zandrel" {
  type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; };
  type "TWO_LEVEL" { modifiers = Shift; map[Shift] = Level2; level_name[Level1] = "Base"; level_name[Level2] = "Shift"; };
  type "ALPHABETIC" { modifiers = Shift+Lock; map[Shift] = Level2; map[Lock] = Level2; level_name[Level1] = "Base"; level_name[Level2] = "Caps"; };
};
xkb_compatibility "zandrel" {
  interpret Shift_L { action = SetMods(modifiers = Shift); };
  interpret Shift_R { action = SetMods(modifiers = Shift); };
  interpret Control_L { action = SetMods(modifiers = Control); };
  interpret Control_R { action = SetMods(modifiers = Control); };
  interpret Alt_L { action = SetMods(modifiers = Mod1); };
  interpret Alt_R { action = SetMods(modifiers = Mod1); };
  interpret Caps_Lock { action = LockMods(modifiers = Lock); };
};
)";

}  // namespace

Keymap::Keymap() {
  for (uint32_t code = 1; code + kXkbOffset <= kLastXkbCode; ++code) {
    if (!named(code)) spares_.push_back({code});
  }
  // The characters of Shift's level start on spares, so that typing them needs no modifier.
  size_t next = 0;
  for (const NamedKey& k : kNamed) {
    if (k.shifted != 0 && next < spares_.size()) spares_[next++].sym = k.shifted;
  }
}

uint32_t Keymap::codeOf(Key key) { return kNamed[static_cast<size_t>(key)].code; }

uint32_t Keymap::maskOf(Key key) {
  switch (modifierOf(key).value_or(Modifier::Function)) {
    case Modifier::Shift: return kShift;
    case Modifier::Command:
    case Modifier::Control: return kControl;
    case Modifier::Option: return kAlt;
    case Modifier::Function: break;
  }
  return 0;
}

Keymap::Spare* Keymap::spareWith(Keysym sym) {
  auto it = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.sym == sym; });
  return it != spares_.end() ? &*it : nullptr;
}

std::optional<uint32_t> Keymap::find(Keysym sym, bool levelFree) const {
  if (sym == 0) return std::nullopt;
  if (levelFree) {
    for (const NamedKey& k : kNamed) {
      if (k.code != 0 && k.plain == sym) return k.code;
    }
  }
  auto it = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.sym == sym; });
  if (it == spares_.end()) return std::nullopt;
  return it->code;
}

std::optional<uint32_t> Keymap::add(Keysym sym, char32_t codePoint, const std::set<uint32_t>& busy) {
  if (sym == 0) return std::nullopt;
  Spare* spare = spareWith(sym);
  if (!spare) {
    spare = placeFor(busy);
    if (!spare) return std::nullopt;
    spare->sym = sym;
    changed_ = true;
    addNeighbours(codePoint, busy);
  }
  spare->lastUse = ++uses_;
  return spare->code;
}

// A free spare, else the one typed least recently (a neighbour never typed counts as oldest).
Keymap::Spare* Keymap::placeFor(const std::set<uint32_t>& busy) {
  Spare* best = nullptr;
  for (Spare& s : spares_) {
    if (busy.contains(s.code)) continue;
    if (s.sym == 0) return &s;
    if (!best || s.lastUse < best->lastUse) best = &s;
  }
  return best;
}

// Neighbours take free spares only: they never push out a character that was typed.
void Keymap::addNeighbours(char32_t codePoint, const std::set<uint32_t>& busy) {
  if (codePoint < 0x80) return;
  char32_t first = codePoint - codePoint % kBlock;
  for (char32_t c = first; c < first + kBlock; ++c) {
    Keysym sym = keysymForCodePoint(c);
    if (sym == 0 || spareWith(sym) || find(sym, true)) continue;
    auto free = std::find_if(spares_.begin(), spares_.end(),
                             [&](const Spare& s) { return s.sym == 0 && !busy.contains(s.code); });
    if (free == spares_.end()) return;
    free->sym = sym;
  }
}

std::string Keymap::text() {
  changed_ = false;
  std::string out = "xkb_keymap {\nxkb_keycodes \"zandrel\" {\n  minimum = 8;\n  maximum = 255;\n";
  for (uint32_t code = 1; code + kXkbOffset <= kLastXkbCode; ++code) {
    out += "  " + keyName(code) + " = " + std::to_string(code + kXkbOffset) + ";\n";
  }
  out += "};\n";
  out += kHeader;
  out += "xkb_symbols \"zandrel\" {\n";
  for (size_t i = 0; i < kNamed.size(); ++i) {
    const NamedKey& k = kNamed[i];
    // Command shares Control's key; fn has none.
    if (k.code == 0 || (i > 0 && std::any_of(kNamed.begin(), kNamed.begin() + static_cast<long>(i),
                                             [&](const NamedKey& e) { return e.code == k.code; }))) {
      continue;
    }
    out += "  key " + keyName(k.code) + " { type = \"" + typeName(k.type) + "\", [ " + keysymName(k.plain);
    if (k.shifted != 0) out += ", " + keysymName(k.shifted);
    out += " ] };\n";
  }
  for (const Spare& s : spares_) {
    if (s.sym != 0) out += "  key " + keyName(s.code) + " { type = \"ONE_LEVEL\", [ " + keysymName(s.sym) + " ] };\n";
  }
  out += "  modifier_map Shift { " + keyName(KEY_LEFTSHIFT) + ", " + keyName(KEY_RIGHTSHIFT) + " };\n";
  out += "  modifier_map Lock { " + keyName(KEY_CAPSLOCK) + " };\n";
  out += "  modifier_map Control { " + keyName(KEY_LEFTCTRL) + ", " + keyName(KEY_RIGHTCTRL) + " };\n";
  out += "  modifier_map Mod1 { " + keyName(KEY_LEFTALT) + ", " + keyName(KEY_RIGHTALT) + " };\n};\n};\n";
  return out;
}

}  // namespace zandrel::linux::wayland
