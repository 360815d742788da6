// The colour strips of the palette's sliders: column values, the drawn frame and columns, pictures.
#include <gtest/gtest.h>

#include "graphics/StLockPxls.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "ui/color/ColorRamps.h"

namespace {

using ColorRampTest = PortTest;

TEST(ColorRamps, ColumnsStopTwoStepsShortOfTheEnd) {
  const std::vector<RGBColor> up = RampColumns(RGBColor{0, 100, 0}, RGBColor{65535, 100, 0}, 92);
  ASSERT_EQ(up.size(), 92u);
  EXPECT_EQ(up.front().red, 0);
  EXPECT_EQ(up[1].red, 704);  // 65535 / 93, truncated
  EXPECT_EQ(up.back().red, 64125);
  for (const RGBColor& c : up) EXPECT_EQ(c.green, 100);
  // Downward ramps truncate toward zero too.
  const std::vector<RGBColor> down = RampColumns(RGBColor{0, 0, 65535}, RGBColor{0, 0, 0}, 92);
  EXPECT_EQ(down.back().blue, 1409);  // 65535 - 64125.48
  // Equal ends: one colour.
  for (const RGBColor& c : RampColumns(RGBColor{7, 8, 9}, RGBColor{7, 8, 9}, 5)) {
    EXPECT_EQ(c.red, 7);
    EXPECT_EQ(c.blue, 9);
  }
  EXPECT_TRUE(RampColumns(RGBColor{0, 0, 0}, RGBColor{1, 1, 1}, 0).empty());
}

TEST(ColorRamps, HueRampRunsFromRedToJustShortOfRed) {
  const std::vector<RGBColor> hues =
      RampColumns(HSVColor{0, 65535, 65535}, HSVColor{65535, 65535, 65535}, 92);
  ASSERT_EQ(hues.size(), 92u);
  EXPECT_EQ(hues.front().red, 65535);
  EXPECT_EQ(hues.front().green, 0);
  EXPECT_EQ(hues.front().blue, 0);
  // The last column is in the magenta-to-red sector: full red, no green, some blue left.
  EXPECT_EQ(hues.back().red, 65535);
  EXPECT_EQ(hues.back().green, 0);
  EXPECT_GT(hues.back().blue, 0);
  // A third of the way along the circle is green.
  EXPECT_EQ(hues[31].green, 65535);
  EXPECT_LT(hues[31].red, 1000);
}

TEST_F(ColorRampTest, DrawnRampIsFramedInBlackAroundItsColumns) {
  GrPortPtr port = NewPort(12, 5);
  const Rect rect = MakeRect(0, 0, 5, 12);
  DrawRGBRamp(port, rect, RGBColor{0, 0, 65535}, RGBColor{65535, 0, 65535});
  StPxlReader<UInt8> reader(port);
  auto at = [&](int h, int v) {
    const UInt8* px = reader.Row(v) + 4 * h;
    return UInt32(px[2]) << 16 | UInt32(px[1]) << 8 | UInt32(px[0]);  // 0xRRGGBB
  };
  for (int h = 0; h < 12; ++h) {
    EXPECT_EQ(at(h, 0), 0u) << h;
    EXPECT_EQ(at(h, 4), 0u) << h;
  }
  for (int v = 0; v < 5; ++v) {
    EXPECT_EQ(at(0, v), 0u) << v;
    EXPECT_EQ(at(11, v), 0u) << v;
  }
  // Ten inner columns, red rising by 65535 / 11 a column, blue held.
  const std::vector<RGBColor> expected =
      RampColumns(RGBColor{0, 0, 65535}, RGBColor{65535, 0, 65535}, 10);
  for (int i = 0; i < 10; ++i) {
    for (int v = 1; v <= 3; ++v) {
      EXPECT_EQ(at(1 + i, v) >> 16, UInt32(expected[size_t(i)].red >> 8)) << i << "," << v;
      EXPECT_EQ(at(1 + i, v) & 0xFF, 0xFFu) << i << "," << v;
    }
  }
  EXPECT_GT(at(10, 2) >> 16, at(1, 2) >> 16);
}

TEST_F(ColorRampTest, PicturesOfEmptyRectsAreNullAndOthersAreMade) {
  EXPECT_EQ(MakeRGBRampPicture(MakeRect(0, 0, 0, 20), RGBColor{}, RGBColor{}), nullptr);
  EXPECT_EQ(MakeHSVRampPicture(MakeRect(5, 5, 13, 5), HSVColor{}, HSVColor{}), nullptr);
  PicHandle red = nullptr, green = nullptr, blue = nullptr;
  BuildRGBRamps(MakeRect(10, 20, 18, 124), RGBColor{100, 200, 300}, red, green, blue);
  for (PicHandle pic : {red, green, blue}) {
    ASSERT_NE(pic, nullptr);
    Rect frame{};
    ASSERT_EQ(GetPictureFrame(pic, &frame), noErr);
    EXPECT_EQ(frame.right - frame.left, 104);
    EXPECT_EQ(frame.bottom - frame.top, 8);
    KillPicture(pic);
  }
  EXPECT_TRUE(GetOffscreenPortList().empty());  // the ports are released once recorded
}

}  // namespace
