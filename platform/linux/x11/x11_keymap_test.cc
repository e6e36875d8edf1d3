#include "platform/linux/x11/x11_keymap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace zandrel::linux::x11 {
namespace {

constexpr Keysym kEAcute = 0xe9;
constexpr Keysym kKanji = 0x01000000 + 0x65e5;
constexpr Keysym kThumb = 0x01000000 + 0x1f44d;

// Keycodes 8 to 15, two keysyms each: a, b and Shift on 8 to 10; 11, 12 and 14 without symbols.
KeyboardMapping smallLayout() {
  return {8, 2, {XK_a, XK_A, XK_b, XK_B, XK_Shift_L, 0, 0, 0, 0, 0, XK_c, XK_C, 0, 0, XK_d, XK_D}};
}

struct SpareKeycodesTest : testing::Test {
  SpareKeycodesTest() { spares.adopt(mapping); }

  // Lends as the backend does: the change is written, then recorded.
  std::optional<LayoutKey> lend(Keysym sym, std::set<uint8_t> busy = {}, bool withShift = false) {
    auto lending = spares.lend(sym, busy, withShift);
    if (!lending) return std::nullopt;
    if (lending->changes) {
      ++changes;
      spares.lent(*lending);
      Keysym* syms = mapping.keysyms.data() + (lending->key.keycode - mapping.firstKeycode) * 2;
      syms[0] = lending->plain;
      syms[1] = lending->shifted != 0 ? lending->shifted : lending->plain;
    }
    return lending->key;
  }

  KeyboardMapping mapping = smallLayout();
  SpareKeycodes spares;
  int changes = 0;
};

TEST_F(SpareKeycodesTest, KeycodesWithoutSymbolsAreSpareAndNotPartOfTheLayout) {
  for (uint8_t keycode : {11, 12, 14}) EXPECT_TRUE(spares.isSpare(keycode)) << int(keycode);
  EXPECT_FALSE(spares.isSpare(8));
  EXPECT_EQ(spares.inLayout(mapping, XK_b, 0), (LayoutKey{9, 0}));
  EXPECT_EQ(spares.inLayout(mapping, XK_C, 0), (LayoutKey{13, 1}));
  EXPECT_EQ(spares.inLayout(mapping, XK_b, 1), std::nullopt);  // this mapping has one group
  lend(kEAcute);
  EXPECT_EQ(spares.inLayout(mapping, kEAcute, 0), std::nullopt);
}

TEST_F(SpareKeycodesTest, ALentKeysymStaysWhereItIsAndCostsNoFurtherChange) {
  EXPECT_EQ(lend(kEAcute), (LayoutKey{11, 0}));
  EXPECT_EQ(lend(kKanji), (LayoutKey{12, 0}));
  EXPECT_EQ(lend(kEAcute), (LayoutKey{11, 0}));
  EXPECT_EQ(lend(kKanji), (LayoutKey{12, 0}));
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(spares.lentAny());
}

TEST_F(SpareKeycodesTest, WithShiftEachKeycodeHoldsTwoKeysyms) {
  EXPECT_EQ(lend(kEAcute, {}, true), (LayoutKey{11, 0}));
  EXPECT_EQ(lend(kKanji, {}, true), (LayoutKey{11, 1}));
  EXPECT_EQ(lend(kThumb, {}, true), (LayoutKey{12, 0}));
  EXPECT_EQ(lend(kEAcute, {}, true), (LayoutKey{11, 0}));
  EXPECT_EQ(changes, 3);
  // A keysym that shares its keycode cannot be typed without Shift: it is lent again, whole.
  EXPECT_EQ(lend(kEAcute, {}, false), (LayoutKey{14, 0}));
}

TEST_F(SpareKeycodesTest, WhenAllAreLentTheLeastRecentlyUsedIdleOneGoes) {
  lend(kEAcute);
  lend(kKanji);
  lend(kThumb);
  lend(kEAcute);
  // 12 is the least recently used, but it is still down.
  EXPECT_EQ(lend(XK_oslash, {12}), (LayoutKey{14, 0}));
  EXPECT_EQ(lend(XK_ssharp), (LayoutKey{12, 0}));
  EXPECT_EQ(lend(XK_ae, {11, 12, 14}), std::nullopt);
}

TEST_F(SpareKeycodesTest, GivingBackReturnsEveryLentKeycodeOnce) {
  lend(kThumb);
  lend(kEAcute);
  EXPECT_EQ(spares.giveBack(), (std::vector<uint8_t>{11, 12}));
  EXPECT_FALSE(spares.lentAny());
  EXPECT_TRUE(spares.giveBack().empty());
}

TEST_F(SpareKeycodesTest, AMappingReplacedByAnotherProgramIsAdoptedAfresh) {
  lend(kEAcute);
  spares.adopt(mapping);  // still what was left on the spares
  EXPECT_TRUE(spares.lentAny());
  KeyboardMapping other = smallLayout();
  other.keysyms[2 * (12 - 8)] = XK_x;  // a layout switch filled keycode 12
  spares.adopt(other);
  EXPECT_FALSE(spares.isSpare(12));
  EXPECT_TRUE(spares.isSpare(11));
  EXPECT_FALSE(spares.lentAny());
  EXPECT_TRUE(spares.giveBack().empty());
}

}  // namespace
}  // namespace zandrel::linux::x11
