#include "platform/linux/wayland/keysyms.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/loading/lazy_library.h"

namespace zandrel::linux::wayland {

const XkbKeysyms& xkbKeysyms() {
  static LazyLibrary library("XKB keymap library", "libxkbcommon.so.0");
  static const XkbKeysyms table{
      ZANDREL_LAZY_FUNCTION(library, xkb_keysym_get_name),
      ZANDREL_LAZY_FUNCTION(library, xkb_utf32_to_keysym),
  };
  return table;
}

std::string keysymName(Keysym sym) {
  char name[64];
  int length = xkbKeysyms().getName(sym, name, sizeof name);
  if (length <= 0) return {};
  return std::string(name, std::min(static_cast<size_t>(length), sizeof name - 1));
}

Keysym keysymForCodePoint(char32_t codePoint) {
  if (codePoint == U'\t') return XKB_KEY_Tab;
  if (codePoint == U'\n' || codePoint == U'\r') return XKB_KEY_Return;
  if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) return 0;
  if ((codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff) return 0;
  return xkbKeysyms().fromUtf32(codePoint);
}

}  // namespace zandrel::linux::wayland
