// Numbers through its main in the test host: the texts its formats write, the timecode split, its
// parameters and a render in the built-in face.
#include "plugins/single/numbers/NumbersFormat.h"
#include "tests/plugins/single/SingleTestSupport.h"
#include "tests/plugins/single/TextEffectSupport.h"

#include <algorithm>
#include <string>

using namespace pftest;

namespace {

TEST(Numbers, FormatsNumbersAndZeroPaddedNumbers) {
  struct Case {
    int32_t format;
    double x;
    int32_t decimals;
    const char* text;
  };
  const Case cases[] = {
      {1, 12.5, 1, "12.5"},       {1, -3, 1, "-3.0"},
      {1, 2.5, 0, "2"},  // sprintf's own rounding
      {2, 12.25, 2, "00012.25"},  {2, -3.5, 2, "-00003.50"},
      {2, 7.9, 0, "00007"},       {2, 123456, 0, "123456"},  // five digits are a minimum
      {2, 12.999, 2, "00012.00"},  // the fraction reaching 1 does not carry
      {9, 1.25, 2, "1.25"},        // any other format is a number
  };
  TestHost host;
  for (const Case& c : cases) {
    char text[64];
    numbers::FormatNumbers(&host.InData(), c.format, c.x, c.decimals, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.format << " " << c.x;
  }
}

TEST(Numbers, TimecodesSplitTheCurrentTime) {
  struct Case {
    int32_t format;
    int32_t time;
    uint32_t scale;
    const char* text;
  };
  const Case cases[] = {
      {4, 7451, 2, "01:02:05:13"},    // 3725.5 s at 25 fps: 0.5 x 25 + 0.5 = 13
      {4, 90000, 1, "01:00:00:00"},   // 25 hours wrap to 1
      {3, 5999, 100, "00:00:59:29"},  // 59.99 s at 30 fps: 29, not 30
      {5, 60, 1, "00:01:00:00"},
  };
  TestHost host;
  for (const Case& c : cases) {
    host.InData().current_time = c.time;
    host.InData().time_scale = c.scale;
    char text[64];
    numbers::FormatNumbers(&host.InData(), c.format, 0, 0, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.time << "/" << c.scale;
  }
}

TEST(Numbers, DeclaresEightParametersWithUnnamedCheckboxes) {
  TextHarness h(20, 10);
  const auto& defs = h.host.Definitions();
  ASSERT_EQ(defs.size(), 8u);
  EXPECT_EQ(h.host.OutData().num_params, 9);
  EXPECT_STREQ(defs[2].name, "");
  EXPECT_EQ(h.host.NamesText(2), "Fixed-width spacing");
  EXPECT_STREQ(defs[7].name, "");
  EXPECT_EQ(h.host.NamesText(7), "Composite with original");
  EXPECT_EQ(defs[5].u.td.x_dephault, 50 << 16);
  EXPECT_EQ(defs[5].u.td.x_value, 50 << 16);
  EXPECT_EQ(defs[6].u.cd.dephault, Px(255, 255, 0, 0));
  EXPECT_EQ(defs[3].u.fd.slider_min, -500 * 65536);
  EXPECT_EQ(defs[3].u.fd.valid_min, -10000 * 65536);
  for (const PF_ParamDef& d : defs) EXPECT_EQ(d.uu.id, 0) << d.name;
}

// The number centred on Position in the built-in face (cells of size / 10, advance 6 cells).
TEST(Numbers, RendersTheNumberCentredOnThePosition) {
  TextHarness h(100, 40);
  h.SetState(std::string());
  h.host.SetFixed(2, 20);
  h.host.SetFixed(4, 1);
  h.host.Param(6).u.td.x_value = 50 << 16;
  h.host.Param(6).u.td.y_value = 30 << 16;
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  int left = -1, right = -1, top = 40, bottom = -1;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 40; ++y)
      if (h.output.At(x, y).alpha) {
        if (left < 0) left = x;
        right = x;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        EXPECT_EQ(h.output.At(x, y), Px(h.output.At(x, y).alpha, 255, 0, 0));
      }
  // "1.0": three advances of 12 px centred on 50 (the long path's float length moves it by a
  // pixel or so); the glyphs stand on the baseline at 30, 14 px high.
  EXPECT_NEAR((left + right) / 2.0, 50.0, 3.0);
  EXPECT_NEAR(right - left, 33, 2);
  EXPECT_EQ(bottom, 29);
  EXPECT_EQ(top, 16);
}

}  // namespace
