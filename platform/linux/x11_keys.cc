#include "platform/linux/x11_keys.h"

#include <X11/keysym.h>

#include <unicode/utf8.h>

#include <unordered_map>

namespace zandrel::linux_x11 {

Keysym keysymForCode(uint16_t code) {
  static const std::unordered_map<uint16_t, Keysym> table = {
      // Letters: a s d f h g z x c v b q w e r y t o u i p l j k n m.
      {0, XK_a}, {1, XK_s}, {2, XK_d}, {3, XK_f}, {4, XK_h}, {5, XK_g}, {6, XK_z}, {7, XK_x}, {8, XK_c},
      {9, XK_v}, {11, XK_b}, {12, XK_q}, {13, XK_w}, {14, XK_e}, {15, XK_r}, {16, XK_y}, {17, XK_t},
      {31, XK_o}, {32, XK_u}, {34, XK_i}, {35, XK_p}, {37, XK_l}, {38, XK_j}, {40, XK_k}, {45, XK_n},
      {46, XK_m},
      // Digits.
      {18, XK_1}, {19, XK_2}, {20, XK_3}, {21, XK_4}, {22, XK_6}, {23, XK_5}, {25, XK_9}, {26, XK_7},
      {28, XK_8}, {29, XK_0},
      // Punctuation.
      {24, XK_equal}, {27, XK_minus}, {30, XK_bracketright}, {33, XK_bracketleft}, {39, XK_apostrophe},
      {41, XK_semicolon}, {42, XK_backslash}, {43, XK_comma}, {44, XK_slash}, {47, XK_period}, {50, XK_grave},
      // Editing; 117 is the forward delete, 114 (the Mac help key position) is Insert, 105 Print.
      {36, XK_Return}, {48, XK_Tab}, {49, XK_space}, {51, XK_BackSpace}, {117, XK_Delete}, {53, XK_Escape},
      {114, XK_Insert}, {105, XK_Print},
      // Modifiers, left then right hand. Command is Control on this desktop.
      {55, XK_Control_L}, {56, XK_Shift_L}, {57, XK_Caps_Lock}, {58, XK_Alt_L}, {59, XK_Control_L},
      {54, XK_Control_R}, {60, XK_Shift_R}, {61, XK_Alt_R}, {62, XK_Control_R},
      // Function keys.
      {122, XK_F1}, {120, XK_F2}, {99, XK_F3}, {118, XK_F4}, {96, XK_F5}, {97, XK_F6}, {98, XK_F7},
      {100, XK_F8}, {101, XK_F9}, {109, XK_F10}, {103, XK_F11}, {111, XK_F12},
      // Navigation.
      {115, XK_Home}, {116, XK_Prior}, {119, XK_End}, {121, XK_Next}, {123, XK_Left}, {124, XK_Right},
      {125, XK_Down}, {126, XK_Up},
  };
  auto it = table.find(code);
  return it != table.end() ? it->second : 0;
}

Keysym keysymForCodePoint(char32_t codePoint) {
  if (codePoint == U'\t') return XK_Tab;
  if (codePoint == U'\n' || codePoint == U'\r') return XK_Return;
  // Latin-1 keysyms equal their code points; everything else has a Unicode keysym.
  if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
  // U+65E5, for example, becomes 0x010065E5.
  return 0x01000000 + codePoint;
}

std::vector<char32_t> codePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    // Moves i past at least one byte even when the input is malformed, so the loop ends.
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace zandrel::linux_x11
