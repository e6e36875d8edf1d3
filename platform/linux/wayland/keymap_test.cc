#include "platform/linux/wayland/keymap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace zandrel::linux::wayland {
namespace {

// The keymap as a client compiles it: what each key types at each level.
class Compiled {
public:
  explicit Compiled(const std::string& text)
      : context_(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
                 xkb_context_unref),
        keymap_(xkb_keymap_new_from_string(context_.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS),
                xkb_keymap_unref) {}
  bool ok() const { return keymap_ != nullptr; }
  Keysym sym(uint32_t code, uint32_t mods = 0) const {
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap_.get()), xkb_state_unref);
    xkb_state_update_mask(state.get(), mods & ~Keymap::kLock, 0, mods & Keymap::kLock, 0, 0, 0);
    return xkb_state_key_get_one_sym(state.get(), code + Keymap::kXkbOffset);
  }

private:
  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context_;
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap_;
};

TEST(WaylandKeymap, NamedKeysTypeWhatAUsKeyboardTypesAndModifiersComeFromTheirKeys) {
  Keymap keymap;
  Compiled compiled(keymap.text());
  ASSERT_TRUE(compiled.ok());
  struct Case {
    Key key;
    uint32_t mods;
    Keysym want;
  } cases[] = {
      {Key::A, 0, XKB_KEY_a},          {Key::A, Keymap::kShift, XKB_KEY_A},   {Key::A, Keymap::kLock, XKB_KEY_A},
      {Key::Digit2, Keymap::kShift, XKB_KEY_at}, {Key::Digit2, Keymap::kLock, XKB_KEY_2},
      {Key::Enter, 0, XKB_KEY_Return}, {Key::ForwardDelete, 0, XKB_KEY_Delete}, {Key::PageUp, 0, XKB_KEY_Prior},
      {Key::Command, 0, XKB_KEY_Control_L}, {Key::RightOption, 0, XKB_KEY_Alt_R}, {Key::F12, 0, XKB_KEY_F12},
      {Key::Grave, Keymap::kShift, XKB_KEY_asciitilde},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compiled.sym(Keymap::codeOf(c.key), c.mods), c.want) << keyName(c.key) << " with " << c.mods;
  }
  EXPECT_EQ(Keymap::codeOf(Key::Function), 0u);
  EXPECT_EQ(Keymap::maskOf(Key::Command), Keymap::kControl);
  EXPECT_EQ(Keymap::maskOf(Key::RightOption), Keymap::kAlt);
  EXPECT_EQ(Keymap::maskOf(Key::CapsLock), 0u);
}

TEST(WaylandKeymap, ShiftedCharactersStartOnSparesThatNoModifierChanges) {
  Keymap keymap;
  Compiled compiled(keymap.text());
  std::optional<uint32_t> at = keymap.find(XKB_KEY_at, true);
  ASSERT_TRUE(at);
  EXPECT_NE(*at, Keymap::codeOf(Key::Digit2));
  EXPECT_EQ(compiled.sym(*at), XKB_KEY_at);
  EXPECT_EQ(compiled.sym(*at, Keymap::kShift | Keymap::kLock), XKB_KEY_at);
  // Plain characters use the named key, unless Shift or Caps Lock would change what it types.
  EXPECT_EQ(keymap.find(XKB_KEY_a, true), Keymap::codeOf(Key::A));
  EXPECT_EQ(keymap.find(XKB_KEY_a, false), std::nullopt);
  EXPECT_EQ(keymap.find(XKB_KEY_Return, true), Keymap::codeOf(Key::Enter));
}

TEST(WaylandKeymap, ANewCharacterBringsItsBlockAlongAndEveryKeycodeFitsAByte) {
  Keymap keymap;
  keymap.text();
  EXPECT_FALSE(keymap.changed());
  Keysym e = keysymForCodePoint(U'é');
  std::optional<uint32_t> code = keymap.add(e, U'é', {});
  ASSERT_TRUE(code);
  EXPECT_TRUE(keymap.changed());
  Compiled compiled(keymap.text());
  ASSERT_TRUE(compiled.ok());
  EXPECT_EQ(compiled.sym(*code), e);
  // The rest of U+00E0..U+00EF came with it: typing them needs no new upload.
  for (char32_t c : {U'à', U'ï', U'ç'}) {
    std::optional<uint32_t> neighbour = keymap.find(keysymForCodePoint(c), true);
    ASSERT_TRUE(neighbour) << static_cast<uint32_t>(c);
    EXPECT_EQ(compiled.sym(*neighbour), keysymForCodePoint(c));
  }
  EXPECT_EQ(keymap.add(keysymForCodePoint(U'à'), U'à', {}), keymap.find(keysymForCodePoint(U'à'), true));
  EXPECT_FALSE(keymap.changed());
  EXPECT_EQ(keysymForCodePoint(U'😀'), 0x0101f600u);
  EXPECT_EQ(keysymForCodePoint(U'\n'), static_cast<Keysym>(XKB_KEY_Return));
  EXPECT_EQ(keysymForCodePoint(0x7), 0u);
  for (uint32_t i = 0; i < 400; ++i) {
    std::optional<uint32_t> c = keymap.add(0x01004e00 + i * 16, 0x4e00 + i * 16, {});
    ASSERT_TRUE(c);
    EXPECT_LE(*c + Keymap::kXkbOffset, 255u);
  }
}

TEST(WaylandKeymap, AFullKeymapGivesTheLeastRecentlyTypedSpareButNeverABusyOne) {
  Keymap keymap;
  std::set<uint32_t> busy;
  // Fill every spare with typed characters from a script without neighbours in the keymap yet.
  std::vector<uint32_t> codes;
  for (uint32_t i = 0; i < keymap.spareCount(); ++i) {
    std::optional<uint32_t> c = keymap.add(0x01010000 + i * 16, 0x10000 + i * 16, busy);
    ASSERT_TRUE(c);
    codes.push_back(*c);
  }
  // Type the first again: the second is now the oldest, unless it is held down.
  keymap.add(0x01010000, 0x10000, busy);
  busy.insert(codes[1]);
  EXPECT_EQ(keymap.add(0x01020000, 0x20000, busy), codes[2]);
  EXPECT_EQ(keymap.find(0x01010020, true), std::nullopt);
  EXPECT_EQ(keymap.find(0x01010000, true), codes[0]);
  std::set<uint32_t> all(codes.begin(), codes.end());
  EXPECT_EQ(keymap.add(0x01030000, 0x30000, all), std::nullopt);
}

}  // namespace
}  // namespace zandrel::linux::wayland
