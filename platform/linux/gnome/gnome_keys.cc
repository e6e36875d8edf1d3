#include "platform/linux/gnome/gnome_keys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdio>

namespace zandrel::linux::gnome {

namespace {

// In the order of the rows of Key.
constexpr std::array<uint32_t, kKeyCount> kCodes = {
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_EQUAL, KEY_MINUS, KEY_RIGHTBRACE, KEY_LEFTBRACE, KEY_APOSTROPHE, KEY_SEMICOLON, KEY_BACKSLASH, KEY_COMMA,
    KEY_SLASH, KEY_DOT, KEY_GRAVE,
    KEY_ENTER, KEY_TAB, KEY_SPACE, KEY_BACKSPACE, KEY_DELETE, KEY_ESC, KEY_INSERT, KEY_SYSRQ,
    KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_CAPSLOCK, KEY_LEFTALT, KEY_LEFTCTRL, 0, KEY_RIGHTCTRL, KEY_RIGHTSHIFT,
    KEY_RIGHTALT, KEY_RIGHTCTRL,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_HOME, KEY_PAGEUP, KEY_END, KEY_PAGEDOWN, KEY_LEFT, KEY_RIGHT, KEY_DOWN, KEY_UP,
};

}  // namespace

uint32_t evdevCode(Key key) { return kCodes[static_cast<size_t>(key)]; }

uint32_t keysymFor(char32_t codePoint) {
  if (codePoint == U'\t') return XKB_KEY_Tab;
  if (codePoint == U'\n' || codePoint == U'\r') return XKB_KEY_Return;
  if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) return 0;
  if ((codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff) return 0;
  return xkb_utf32_to_keysym(codePoint);
}

std::string describeCodePoint(char32_t codePoint) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
  std::string text;
  // The character itself in UTF-8, where it prints.
  if (codePoint >= 0x20 && codePoint != 0x7f) {
    char32_t c = codePoint;
    if (c < 0x80) {
      text = static_cast<char>(c);
    } else if (c < 0x800) {
      text = {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
    } else if (c < 0x10000) {
      text = {static_cast<char>(0xe0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
              static_cast<char>(0x80 | (c & 0x3f))};
    } else {
      text = {static_cast<char>(0xf0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3f)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3f)), static_cast<char>(0x80 | (c & 0x3f))};
    }
  }
  return text.empty() ? std::string(code) : std::string(code) + " '" + text + "'";
}

}  // namespace zandrel::linux::gnome
