/*
 * These tests pin down small rules for fonts, screen formats, palettes, pop-up menus and screen
 * choice, mostly by running tables of cases through functions from the two toolbox headers. The
 * palette tests build their input with local helpers, so each expected colour can be worked out
 * from its index. The screen choice test instead installs a fake list of screens through a global
 * source and has to take it out again before it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolbox/Devices.h"
#include "platform/toolbox/ScreenRules.h"

namespace {

TEST(UIFontForDpi, SystemFontBelow100DpiElseMSSansSerifAt576OverDpi) {
  struct Case {
    int dpi;
    SInt16 font, size;
  };
  // From 100 dpi up, the caller's font (77) is kept and the size is 576 / dpi, truncated: 576 /
  // 120 = 4.8 gives 4. The 99 and 100 rows hold the switch between the two rules.
  const Case cases[] = {{72, -1, 12}, {96, -1, 12}, {99, -1, 12}, {100, 77, 5},
                        {120, 77, 4}, {144, 77, 4}, {192, 77, 3}};
  for (const Case& c : cases) {
    SInt16 font = 0, size = 0;
    UIFontForDpi(c.dpi, 77, &font, &size);
    EXPECT_EQ(font, c.font) << c.dpi << " dpi";
    EXPECT_EQ(size, c.size) << c.dpi << " dpi";
  }
}

TEST(AdjustScreenFormat, OnlyA15BitScreenTurns565Into555) {
  EXPECT_EQ(AdjustScreenFormat(FourCC("L565"), 15), FourCC("L555"));
  EXPECT_EQ(AdjustScreenFormat(FourCC("L565"), 16), FourCC("L565"));
  EXPECT_EQ(AdjustScreenFormat(FourCC("BGRA"), 15), FourCC("BGRA"));
  // Small numeric formats such as 8 pass through untouched, just like a four-character code other
  // than L565.
  EXPECT_EQ(AdjustScreenFormat(8, 15), OSType(8));
}

// Builds a 16-byte header, whose first two bytes hold the count high byte first, followed by
// 16-byte colour records. Keeping the declared count apart from the records present lets a test
// make the two disagree.
std::vector<UInt8> PaletteBytes(int declared, int present) {
  std::vector<UInt8> b(16 + size_t(present) * 16, 0);
  b[0] = UInt8(declared >> 8);
  b[1] = UInt8(declared);
  for (int i = 0; i < present; ++i) {
    UInt8* e = &b[16 + size_t(i) * 16];
    e[0] = UInt8(i), e[1] = 0x11;        // red  i * 256 + 0x11
    e[2] = 0x80, e[3] = 0x00;            // green 0x8000
    e[4] = UInt8(255 - i), e[5] = 0xFF;  // blue
  }
  return b;
}

TEST(ReadPaletteResource, ReadsBigEndianColoursAndRefusesShortOrNegativeCounts) {
  std::vector<RGBColor> colors;
  std::vector<UInt8> ok = PaletteBytes(3, 3);
  ASSERT_TRUE(ReadPaletteResource(ok.data(), ok.size(), &colors));
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[2].red, 0x0211);
  EXPECT_EQ(colors[2].green, 0x8000);
  // Record 2 stores 255 - 2 = 0xFD as its high blue byte, hence 0xFDFF; swapped bytes would give
  // 0xFFFD.
  EXPECT_EQ(colors[2].blue, 0xFDFF);

  struct Bad {
    int declared, present;
    size_t trim;
  };
  // In turn: four colours declared with 64 bytes present where 80 are needed, a last record one
  // byte short, a count stored as 0xFFFF, and the largest positive 16-bit count with two records.
  const Bad bad[] = {{4, 3, 0}, {3, 3, 1}, {-1, 0, 0}, {0x7FFF, 2, 0}};
  for (const Bad& c : bad) {
    std::vector<UInt8> b = PaletteBytes(c.declared, c.present);
    b.resize(b.size() - c.trim);
    // Start with one stale colour, so the emptiness check below proves that a refused read also
    // clears the output.
    colors.assign(1, RGBColor{});
    EXPECT_FALSE(ReadPaletteResource(b.data(), b.size(), &colors))
        << c.declared << "/" << c.present;
    EXPECT_TRUE(colors.empty());
  }
  // One byte less than the header, so even the count must not be trusted.
  EXPECT_FALSE(ReadPaletteResource(ok.data(), 15, &colors));
  EXPECT_FALSE(ReadPaletteResource(nullptr, 0, &colors));
}

std::vector<PaletteColor> SystemPalette() {
  std::vector<PaletteColor> sys(256);
  for (int i = 0; i < 256; ++i) sys[size_t(i)] = PaletteColor{UInt8(i), UInt8(i), UInt8(i), 0};
  return sys;
}

// The low bytes 0x7F and 0x34 are there to be dropped: narrowing to 8 bits must keep just the high
// byte, so 0x1234 becomes 0x12.
std::vector<RGBColor> ResourceColors(int n) {
  std::vector<RGBColor> c(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    c[size_t(i)] = RGBColor{UInt16(0x0100 * (i % 256) + 0x7F), 0x1234, 0xFF00};
  return c;
}

TEST(LayoutAppPalette, ReservedColoursFrameTheResourceColours) {
  struct Case {
    int resource, reserved, entries, resourceUsed;
  };
  // Reserved entries win when the total passes 256: with 250 + 20, the resource keeps 256 - 20 =
  // 236 colours and loses its last 14. A short palette is not padded, so 10 + 20 gives 30 entries.
  const Case cases[] = {{236, 20, 256, 236},
                        {250, 20, 256, 236},
                        {10, 20, 30, 10},
                        {100, 0, 100, 100},
                        {300, 0, 256, 256}};
  for (const Case& c : cases) {
    std::vector<PaletteColor> p =
        LayoutAppPalette(ResourceColors(c.resource), c.reserved, SystemPalette());
    ASSERT_EQ(int(p.size()), c.entries) << c.resource << " + " << c.reserved;
    int half = c.reserved / 2;
    for (int i = 0; i < half; ++i) {
      EXPECT_EQ(p[size_t(i)].red, i);                                  // first system entries
      // The tail comes from the end of the system palette even when the result is short: with 30
      // entries, slots 20 to 29 hold system colours 246 to 255.
      EXPECT_EQ(p[size_t(c.entries - half + i)].red, 256 - half + i);  // last system entries
      EXPECT_EQ(p[size_t(i)].flags, 0);
    }
    for (int k = 0; k < c.resourceUsed; ++k) {
      const PaletteColor& e = p[size_t(half + k)];
      EXPECT_EQ(e.red, k % 256) << "resource colour " << k;
      EXPECT_EQ(e.green, 0x12);
      EXPECT_EQ(e.blue, 0xFF);
      EXPECT_EQ(e.flags, kPaletteNoCollapse);
    }
  }
}

}  // namespace

TEST(PopMenuGeometry, EstimatedHeightAndUpwardTop) {
  // h = 13: plain items take 15, a separator ((26 / 5) = 5, down to even 4) + 1 = 5.
  EXPECT_EQ(PopMenuEstimatedHeight(3, 1, 13), 3 * 15 + 5 + 2);
  EXPECT_EQ(PopMenuEstimatedHeight(0, 0, 13), 2);
  // h = 16: 32 / 5 = 6, already even: 7 per separator.
  EXPECT_EQ(PopMenuEstimatedHeight(2, 2, 16), 2 * 18 + 2 * 7 + 2);
  struct Case {
    int top, selected, separators, itemHeight, estimated, expected;
  };
  // The first row is 500 - 52 - 1 = 447. A selection at 3 lifts the top by a further 3 * 19 = 57,
  // to 390, and one separator gives 11 back, making 401.
  const Case cases[] = {
      {500, 0, 0, 19, 52, 447},                 // no selection: straight above the control
      {500, 0, 2, 19, 52, 447},                 // separators count only with a selection
      {500, 3, 0, 19, 52, 500 - 57 - 53},       // three items up
      {500, 3, 1, 19, 52, 500 - 57 + 11 - 53},  // a separator before it moves it back down
  };
  for (const Case& c : cases)
    EXPECT_EQ(PopMenuUpwardTop(c.top, c.selected, c.separators, c.itemHeight, c.estimated),
              c.expected)
        << c.selected << " " << c.separators;
}

namespace {
// Rectangles are top, left, bottom, right, so the screens stand side by side from column 0 to
// 3104. The first flag marks a screen as active, the second as the main one.
class TwoScreens : public ScreenDeviceSource {
 public:
  std::vector<ScreenDeviceInfo> Screens() override {
    return {{{0, 0, 768, 1024}, true, true},
            {{0, 1024, 1024, 2304}, true, false},
            {{0, 2304, 600, 3104}, false, false}};
  }
};
}  // namespace

TEST(DominantDevice, LargestSharedAreaAmongActiveScreensElseTheFirst) {
  TwoScreens screens;
  SetScreenDeviceSource(&screens);
  // Fetch the handles after installing the source, since the expected values must refer to its
  // screens.
  GDHandle first = GetDeviceList();
  GDHandle second = GetNextDevice(first);
  struct Case {
    Rect r;
    GDHandle expected;
  };
  // Where a rectangle spans two screens, its 200 rows lie on both, so the column counts alone
  // decide.
  const Case cases[] = {
      {{100, 100, 300, 400}, first},      // inside the main screen
      {{100, 900, 300, 1200}, second},    // 124 columns on the first, 176 on the second
      {{100, 940, 300, 1100}, first},     // 84 columns against 76
      {{100, 2400, 300, 2600}, first},    // only on the inactive screen: the first device
      {{-500, -500, -400, -400}, first},  // on no screen
      {{0, 1024, 0, 1100}, first},        // empty
  };
  for (const Case& c : cases)
    EXPECT_EQ(DominantDevice(c.r), c.expected) << c.r.left << "," << c.r.top;
  // The source is a local object, so it must be unhooked before it goes out of scope. The EXPECT
  // checks above don't return early, so a failed case still reaches this line.
  SetScreenDeviceSource(nullptr);
}
