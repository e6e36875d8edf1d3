#include "platform/linux/x11/x11_keys.h"

#include <X11/keysym.h>

#include <iterator>

namespace zandrel::linux::x11 {

Keysym keysymForKey(Key key) {
  // In the order of the rows of Key.
  static constexpr Keysym table[] = {
      XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l, XK_m, XK_n, XK_o, XK_p, XK_q, XK_r,
      XK_s, XK_t, XK_u, XK_v, XK_w, XK_x, XK_y, XK_z,
      XK_0, XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9,
      XK_equal, XK_minus, XK_bracketright, XK_bracketleft, XK_apostrophe, XK_semicolon, XK_backslash, XK_comma,
      XK_slash, XK_period, XK_grave,
      XK_Return, XK_Tab, XK_space, XK_BackSpace, XK_Delete, XK_Escape, XK_Insert, XK_Print,
      // Command is Control on this desktop; fn never reaches the X server.
      XK_Control_L, XK_Shift_L, XK_Caps_Lock, XK_Alt_L, XK_Control_L, 0, XK_Control_R, XK_Shift_R, XK_Alt_R,
      XK_Control_R,
      XK_F1, XK_F2, XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F9, XK_F10, XK_F11, XK_F12,
      XK_Home, XK_Prior, XK_End, XK_Next, XK_Left, XK_Right, XK_Down, XK_Up,
  };
  static_assert(std::size(table) == kKeyCount);
  return table[static_cast<size_t>(key)];
}

Keysym keysymForCodePoint(char32_t codePoint) {
  if (codePoint == U'\t') return XK_Tab;
  if (codePoint == U'\n' || codePoint == U'\r') return XK_Return;
  // Latin-1 keysyms equal their code points; everything else has a Unicode keysym.
  if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
  return 0x01000000 + codePoint;
}

}  // namespace zandrel::linux::x11
