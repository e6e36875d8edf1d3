#include "platform/linux/gnome/gnome_keys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/linux/gnome/gnome_input.h"
#include "platform/linux/gnome/layout_keysyms.h"

namespace zandrel::linux::gnome {
namespace {

TEST(GnomeKeys, NamedKeysAreUsKeyboardCodesWithCommandOnControl) {
  struct Case {
    Key key;
    uint32_t code;
  };
  for (Case c : {Case{Key::A, KEY_A}, Case{Key::Command, KEY_LEFTCTRL}, Case{Key::RightCommand, KEY_RIGHTCTRL},
                 Case{Key::Option, KEY_LEFTALT}, Case{Key::Function, 0}, Case{Key::Enter, KEY_ENTER},
                 Case{Key::ForwardDelete, KEY_DELETE}, Case{Key::PrintScreen, KEY_SYSRQ}, Case{Key::Up, KEY_UP},
                 Case{Key::Grave, KEY_GRAVE}, Case{Key::F12, KEY_F12}}) {
    EXPECT_EQ(evdevCode(c.key), c.code) << keyName(c.key);
  }
}

TEST(GnomeKeys, CharactersGoByLegacyKeysymsElseByUnicodeOnes) {
  struct Case {
    char32_t point;
    uint32_t sym;
  };
  for (Case c : {Case{U'a', 0x61}, Case{U'é', 0xe9}, Case{U'€', 0x20ac}, Case{U'ж', 0x6d6}, Case{U'😀', 0x101f600},
                 Case{U'\n', 0xff0d}, Case{U'\t', 0xff09}, Case{0x7, 0}, Case{0xd800, 0}, Case{0x110000, 0}}) {
    EXPECT_EQ(keysymFor(c.point), c.sym) << static_cast<uint32_t>(c.point);
  }
  EXPECT_EQ(describeCodePoint(U'é'), "U+00E9 'é'");
  EXPECT_EQ(describeCodePoint(0x7), "U+0007");
}

TEST(GnomeKeys, TheLayoutsKeysymsAreEveryLevelOfItsFirstGroup) {
  constexpr const char* kKeymap = R"(xkb_keymap {
    xkb_keycodes { minimum = 8; maximum = 255; <AE01> = 10; <AC01> = 38; };
    xkb_types { type "TWO_LEVEL" { modifiers = Shift; map[Shift] = Level2; }; type "ONE_LEVEL" { modifiers = none; }; };
    xkb_compatibility { };
    xkb_symbols { key <AE01> { type = "TWO_LEVEL", symbols[Group1] = [ 1, exclam ], symbols[Group2] = [ eacute, Eacute ] };
                  key <AC01> { type = "ONE_LEVEL", symbols[Group1] = [ a ] }; };
  };)";
  std::set<uint32_t> syms = keysymsOfKeymap(kKeymap);
  EXPECT_EQ(syms, (std::set<uint32_t>{'1', '!', 'a'}));
  EXPECT_TRUE(keysymsOfKeymap("not a keymap").empty());
}

TEST(GnomeInput, MotionIsAimedAtTheMonitorsStreamInItsPixels) {
  std::vector<CastStream> streams = {{"A", "/s/a", 1, {0, 0, 1920, 1080}, 1}, {"B", "/s/b", 2, {1920, 0, 1280, 720}, 2}};
  struct Case {
    Point stage;
    std::string stream;
    double x, y;
  };
  for (const Case& c : {Case{{10, 20}, "/s/a", 10, 20}, Case{{1930, 5}, "/s/b", 20, 10},
                        // Off every monitor: the nearest edge of the nearest one.
                        Case{{-50, 2000}, "/s/a", 0, 1079}, Case{{5000, 100}, "/s/b", 1279 * 2, 200}}) {
    std::optional<StreamPoint> aim = aimAt(streams, c.stage);
    ASSERT_TRUE(aim);
    EXPECT_EQ(aim->stream, c.stream) << c.stage.x;
    EXPECT_EQ(aim->x, c.x) << c.stage.x;
    EXPECT_EQ(aim->y, c.y) << c.stage.x;
  }
  EXPECT_FALSE(aimAt({}, {0, 0}));
}

}  // namespace
}  // namespace zandrel::linux::gnome
