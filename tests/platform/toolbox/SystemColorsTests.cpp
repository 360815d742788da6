/*
 * These tests check a table of interface colours in which some entries follow a system colour and
 * others are fixed. The fixture swaps in a fake scheme whose colours can be told apart by their
 * red value, then reads the table by copy and by pointer. Changes to the fake scheme reach the
 * table through LoadSystemColors, so tests that override a colour call it before expecting the new
 * value. The last test runs without the fixture, on the system's own colours.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/toolbox/SystemColors.h"

namespace {

// Red sits in the lowest byte, the layout that the Windows GetSysColor call returns.
constexpr UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b) { return r | (g << 8) | (b << 16); }

// Every system colour distinct (red = its number), and a count of reads per colour.
struct NumberedScheme : SystemColorSource {
  // Counts go up on each call, overridden or not, so they show how often the table asked.
  std::map<int, int> reads;
  std::map<int, UInt32> overrides;
  UInt32 GetSysColor(int index) override {
    ++reads[index];
    auto it = overrides.find(index);
    return it != overrides.end() ? it->second : Rgb(UInt32(index), 0x40, 0x80);
  }
};

class SystemColorsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSystemColorSource(&scheme); }
  // Unhook the scheme while it still exists, as the fixture destroys it after this.
  void TearDown() override { SetSystemColorSource(nullptr); }
  NumberedScheme scheme;
};

// Multiplying by 257 repeats a byte in both halves of 16 bits: 15 becomes 0x0F0F, and the scheme's
// 0x40 and 0x80 become 0x4040 and 0x8080.
RGBColor Sys(int index) { return RGBColor{UInt16(index * 257), 0x4040, 0x8080}; }
RGBColor Grey(UInt16 v) { return RGBColor{v, v, v}; }

::testing::AssertionResult Same(const RGBColor& a, const RGBColor& b) {
  if (a.red == b.red && a.green == b.green && a.blue == b.blue)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.red << ", " << a.green << ", " << a.blue << ") vs (" << b.red << ", "
         << b.green << ", " << b.blue << ")";
}

TEST_F(SystemColorsTest, EntriesFollowTheirSystemColourOrFixedValue) {
  struct Case {
    SInt16 entry;
    RGBColor expected;
  };
  // Left is the table entry, inside Sys the system colour number; the two numberings are
  // unrelated. Fixed values are widened bytes too, for example 163 * 257 = 41891.
  const Case cases[] = {
      {0, Sys(15)},
      {1, Sys(24)},
      {2, Sys(23)},
      {3, Sys(20)},
      {4, Sys(20)},
      {5, Sys(16)},
      {6, Sys(21)},
      {7, Sys(15)},
      {8, Sys(20)},
      {9, Sys(15)},
      {10, Sys(0)},
      {12, Sys(2)},
      {19, Sys(9)},
      {28, Sys(18)},
      {29, {65535, 0, 0}},
      {30, {0, 0, 65535}},
      {31, Grey(0)},
      {32, Grey(65535)},
      {38, Grey(41891)},
      {48, Grey(51143)},
      {56, Grey(43176)},
      {57, Sys(18)},
      {58, Grey(43176)},
      {59, Sys(20)},
      {62, Sys(16)},
      {63, {65021, 38293, 38293}},
      {64, Grey(65535)},
      {65, Sys(18)},
      {66, Sys(0)},
      {67, Sys(18)},
      {68, Sys(18)},
      {69, Grey(49858)},
      {72, Grey(16962)},
      {73, Sys(15)},
      {74, Sys(20)},
      {75, {7453, 39578, 46517}},
      {77, {58082, 60909, 62194}},
      {85, {59881, 60652, 61423}},
      {86, Grey(52685)},
      {90, Grey(46260)},
      {93, Grey(54998)},
      {94, {53199, 57311, 59110}},
  };
  for (const Case& c : cases) {
    RGBColor got;
    GetUIColor(c.entry, got);
    EXPECT_TRUE(Same(got, c.expected)) << "entry " << c.entry;
    EXPECT_TRUE(Same(*GetUIColorPtr(c.entry), c.expected)) << "entry " << c.entry;
  }
}

TEST_F(SystemColorsTest, ButtonFaceWidensEachByteTo16Bits) {
  scheme.overrides[15] = Rgb(0x12, 0x34, 0x56);
  LoadSystemColors();
  // These entries all follow system colour 15, so a single override must reach each of them: 0x12
  // = 18 gives 18 * 257 = 4626.
  for (SInt16 entry : {0, 7, 9, 25, 73})
    EXPECT_TRUE(Same(*GetUIColorPtr(entry), RGBColor{4626, 13364, 22102})) << "entry " << entry;
}

TEST_F(SystemColorsTest, FillReadsEachSystemColourOnceAndReloadChangesInPlace) {
  const RGBColor* caption = GetUIColorPtr(12);
  // Several entries share a colour, such as 0, 7 and 9 with colour 15, yet one fill may ask for it
  // just once.
  for (const auto& [index, count] : scheme.reads) EXPECT_EQ(count, 1) << "system colour " << index;
  EXPECT_EQ(scheme.reads.count(19), 0u);  // not in the table

  // A scheme change shows only after the notice reloads the table, at the same address.
  scheme.overrides[2] = Rgb(1, 2, 3);
  // Still the old colour: a pointer already handed out sees the override only after the reload.
  EXPECT_TRUE(Same(*caption, Sys(2)));
  LoadSystemColors();
  EXPECT_EQ(GetUIColorPtr(12), caption);
  EXPECT_TRUE(Same(*caption, RGBColor{257, 514, 771}));
}

TEST_F(SystemColorsTest, EntriesOutsideTheTableAreClamped) {
  // Comparing addresses proves that both calls land on the same slot, not merely on equal colours.
  // The last entry is 94.
  EXPECT_EQ(GetUIColorPtr(-5), GetUIColorPtr(0));
  EXPECT_EQ(GetUIColorPtr(95), GetUIColorPtr(94));
  EXPECT_EQ(GetUIColorPtr(32767), GetUIColorPtr(94));
}

TEST(SystemColorsDefault, SystemSourceAnswersEveryTableColour) {
  SetSystemColorSource(nullptr);
  RGBColor face;
  GetUIColor(0, face);
  RGBColor black;
  GetUIColor(31, black);
  EXPECT_TRUE(Same(black, Grey(0)));
  // Whatever the scheme, the face colour is a widened byte triple.
  EXPECT_EQ(face.red % 257, 0);
  EXPECT_EQ(face.green % 257, 0);
  EXPECT_EQ(face.blue % 257, 0);
}

}  // namespace
