#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

struct InvertCase {
  int32_t channels;
  PF_Pixel in, out;
};

// Worked values through main: the byte entries, and the colour entries through the host's
// conversions (which truncate on the way back).
const InvertCase kCases[] = {
    {frame::kChRGB, Px(200, 10, 20, 30), Px(200, 245, 235, 225)},
    {frame::kChRGBA, Px(200, 10, 20, 30), Px(55, 245, 235, 225)},
    {frame::kChRed, Px(200, 10, 20, 30), Px(200, 245, 20, 30)},
    {frame::kChGreen, Px(200, 10, 20, 30), Px(200, 10, 235, 30)},
    {frame::kChBlue, Px(200, 10, 20, 30), Px(200, 10, 20, 225)},
    {frame::kChAlpha, Px(200, 10, 20, 30), Px(55, 10, 20, 30)},
    // A grey of 128 under Hue: 0.50196 as 16.16 and back, times 255, truncated.
    {frame::kChHue, Px(90, 128, 128, 128), Px(90, 127, 127, 127)},
    // Saturation on grey: S' = 1, the full colour of hue 0 (red) at lightness 0.50196.
    {frame::kChSaturation, Px(90, 128, 128, 128), Px(90, 255, 0, 0)},
    // Lightness mirrored: black becomes white.
    {frame::kChLightness, Px(7, 0, 0, 0), Px(7, 255, 255, 255)},
    // HLS on pure red: hue 180 (cyan), lightness 0.5 mirrored to 0.5 (one unit below), S 1 to 0.
    {frame::kChHLS, Px(1, 255, 0, 0), Px(1, 127, 127, 127)},
    // Luminance mirrored on black: Y 1, no chrominance.
    {frame::kChLuminance, Px(3, 0, 0, 0), Px(3, 255, 255, 255)},
    {frame::kChYIQ, Px(3, 255, 255, 255), Px(3, 0, 0, 0)},
    // Separators and values beyond the list leave the pixel alone.
    {7, Px(1, 2, 3, 4), Px(1, 2, 3, 4)},
    {12, Px(1, 2, 3, 4), Px(1, 2, 3, 4)},
    {0, Px(1, 2, 3, 4), Px(1, 2, 3, 4)},
    {40, Px(1, 2, 3, 4), Px(1, 2, 3, 4)},
};

class InvertTest : public ::testing::TestWithParam<InvertCase> {};

TEST_P(InvertTest, WritesTheEntrysComponents) {
  const InvertCase& c = GetParam();
  EffectHarness h(1, 1);
  h.Set([&](TestHost& host) { host.SetPopup(1, c.channels); });
  EXPECT_EQ(h.RenderPixel(c.in), c.out) << "channels " << c.channels;
}

INSTANTIATE_TEST_SUITE_P(Entries, InvertTest, ::testing::ValuesIn(kCases));

TEST(Invert, ChannelsPopupIsTheSeventeenEntryList) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  const PF_ParamDef& channels = host.Definitions().at(0);
  EXPECT_STREQ(channels.name, "Channels");
  EXPECT_EQ(channels.u.pd.num_choices, 20);
  EXPECT_EQ(channels.u.pd.dephault, 1);
  EXPECT_EQ(host.NamesText(0), frame::kChannels17);
}

TEST(Invert, RGBTwiceGivesTheInputBack) {
  EffectHarness h(7, 3);
  h.input.Generate([](int x, int y) {
    return Px(uint8_t(x * 40), uint8_t(x * 17 + y), uint8_t(255 - x), uint8_t(y * 90));
  });
  const std::vector<uint8_t> original = h.input.Bytes();
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  h.input.SetBytes(h.output.Bytes());
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), original);
}

}  // namespace
