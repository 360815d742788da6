// "Emboss": the worked frames, the channel sets, resolution, and the kernel's bands and spans
// against a plain per-pixel reading of the rule for offsets, contrasts and rectangles of all kinds.
#include "tests/plugins/classic/ClassicTestSupport.h"

#include <cmath>

using namespace pftest;

namespace {

enum { kChannels = 1, kDirection, kRelief, kContrast, kBlend };

// Alpha gets a value of its own so that a stray write to it shows up in the whole-pixel
// comparisons.
void Uniform(FilterHarness& f, uint8_t v, uint8_t alpha = 77) { f.input.Fill(Px(alpha, v, v, v)); }

TEST(Emboss, UniformFrameDirectionNinetyLightsTheLeftAndDarkensTheRightColumn) {
  FilterHarness f(7, 5);
  Uniform(f, 200);
  f.Set([](TestHost& h) { h.SetAngle(kDirection, 90); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      // Angle 90 turns into an offset of one pixel to the right with weight 0.5. Inside, the two
      // taps cancel and 127.5 rounds to 128. Column 0 has no left tap to subtract: 127.5 + 100 =
      // 227.5, giving 228. Column 6 has no right tap to add: 27.5, giving 28.
      const uint8_t expected = x == 0 ? 228 : x == 6 ? 28 : 128;
      ASSERT_EQ(f.output.At(x, y), Px(77, expected, expected, expected)) << x << "," << y;
    }
}

TEST(Emboss, UniformFrameDirectionZeroChangesOnlyTheTopAndBottomRows) {
  FilterHarness f(7, 5);
  Uniform(f, 200);
  f.Set([](TestHost& h) { h.SetAngle(kDirection, 0); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      // The offset is vertical here, so these two rows each lose one tap of the pair and move
      // about 100 away from the middle.
      if (y == 0 || y == 4) {
        EXPECT_NE(f.output.At(x, y).red, 128) << x << "," << y;
      } else {
        EXPECT_EQ(f.output.At(x, y).red, 128) << x << "," << y;
      }
    }
}

TEST(Emboss, DefaultsOnFlatFramesAreMidGreyInside) {
  for (uint8_t v : {0, 90, 255}) {
    FilterHarness f(8, 6);
    Uniform(f, v);
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    // The outermost pixels are skipped because a tap there can fall outside the frame. With a
    // relief of 1 the taps reach no further than one pixel.
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 7; ++x) ASSERT_EQ(f.output.At(x, y), Px(77, 128, 128, 128)) << int(v);
    // A tap outside the frame adds nothing, just as a black pixel does, so here the edge cannot
    // differ.
    if (v == 0) {
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(f.output.At(x, 0).red, 128) << "a black frame is 128 everywhere";
    }
  }
}

TEST(Emboss, ReliefOrContrastZeroGivesMidGrey) {
  // Zero relief makes both taps read the same pixel, so they cancel; zero contrast makes every
  // weight zero. Either way 127.5 is left and rounds to 128, while alpha is copied because the
  // default set is the colours.
  for (int which : {kRelief, kContrast}) {
    FilterHarness f(6, 5);
    f.input.Generate(
        [](int x, int y) { return Px(uint8_t(10 * x), uint8_t(40 * y), uint8_t(30 * x), 9); });
    f.Set([=](TestHost& h) { h.SetFixed(which, 0); });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(f.output.At(x, y), Px(uint8_t(10 * x), 128, 128, 128));
  }
}

TEST(Emboss, AlphaSetEmbossesAlphaAlone) {
  FilterHarness f(6, 5);
  // Alpha is a ramp along x, which gives the emboss a slope to act on.
  f.input.Generate(
      [](int x, int y) { return Px(uint8_t(40 * x), uint8_t(7 * y), 99, uint8_t(x + y)); });
  f.Set([](TestHost& h) { h.SetPopup(kChannels, 6); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const PF_Pixel in = f.input.At(x, y), out = f.output.At(x, y);
      EXPECT_EQ(out.red, in.red);
      EXPECT_EQ(out.green, in.green);
      EXPECT_EQ(out.blue, in.blue);
    }
  EXPECT_NE(f.output.At(3, 2).alpha, f.input.At(3, 2).alpha);
}

TEST(Emboss, PopupOutsideTheListEmbossesAllFour) {
  FilterHarness rgba(6, 5), other(6, 5);
  for (auto* f : {&rgba, &other})
    f->input.Generate(
        [](int x, int y) { return Px(uint8_t(40 * x), uint8_t(7 * y), 99, uint8_t(x * y)); });
  rgba.Set([](TestHost& h) { h.SetPopup(kChannels, 2); });
  // 9 is outside the list and must act like entry 2, all four channels.
  other.Set([](TestHost& h) { h.SetPopup(kChannels, 9); });
  ASSERT_EQ(rgba.Render(), PF_Err_NONE);
  ASSERT_EQ(other.Render(), PF_Err_NONE);
  EXPECT_EQ(rgba.output.Bytes(), other.output.Bytes());
}

TEST(Emboss, HalfResolutionReliefTwoMatchesFullResolutionReliefOne) {
  FilterHarness half(9, 7), full(9, 7);
  for (auto* f : {&half, &full})
    f->input.Generate([](int x, int y) {
      return Px(255, uint8_t(x * 29 % 256), uint8_t(y * 31), uint8_t(x * y * 5));
    });
  // A relief of 2 at half resolution is one pixel. The other frame stays at its defaults, so the
  // test also relies on a default relief of 1.
  half.Set([](TestHost& h) {
    h.SetFixed(kRelief, 2);
    h.SetDownsample(1, 2, 1, 2);
  });
  ASSERT_EQ(half.Render(), PF_Err_NONE);
  ASSERT_EQ(full.Render(), PF_Err_NONE);
  EXPECT_EQ(half.output.Bytes(), full.output.Bytes());
}

// The rule read literally, one pixel at a time: every tap tested against the source rectangle.
uint8_t ReferenceByte(const TestWorld& src, const PF_Rect& S, int x, int y, int b, float dx,
                      float dy, float c) {
  // Negating the offset swaps the forward and backward taps, and negating the contrast swaps their
  // signs back, so the result is unchanged. Afterwards dy is never negative, and the forward taps
  // lie on row y or below.
  if (dy < 0.0f) {
    dx = -dx;
    dy = -dy;
    c = -c;
  }
  // Floor rather than truncation keeps the fractions within 0 to 1 for negative offsets too: dx =
  // -1.3 gives A = -2 and fx = 0.7.
  const int A = int(std::floor(dx)), D = int(std::floor(dy));
  const float fx = float(dx - A), fy = float(dy - D);
  // Bilinear weights for the four pixels around the offset point, scaled by half the contrast.
  // Results are compared byte for byte, so the mix of float and double and the order of the
  // products matter: a tidier form could round differently.
  const float w[4] = {
      float((1.0 - fx) * (1.0 - fy) * c * 0.5), float(double(fx) * (1.0 - fy) * c * 0.5),
      float((1.0 - fx) * double(fy) * c * 0.5), float(double(fx) * double(fy) * c * 0.5)};
  // The test is against the source rectangle, not the frame, so pixels that exist but lie outside
  // the rectangle count as missing. Right and bottom are exclusive.
  auto s = [&](int i, int j, bool& in) {
    in = i >= S.left && i < S.right && j >= S.top && j < S.bottom;
    if (!in) return 0.0;
    const PF_Pixel& p = src.At(i, j);
    const uint8_t bytes[4] = {p.alpha, p.red, p.green, p.blue};
    return double(bytes[b]);
  };
  double forward = 0, backward = 0;
  const int fc[4] = {x + A, x + A + 1, x + A, x + A + 1},
            fr[4] = {y + D, y + D, y + D + 1, y + D + 1};
  // The backward taps mirror the forward ones through (x, y), so weight t belongs to the same
  // corner in both lists.
  const int bc[4] = {x - A, x - A - 1, x - A, x - A - 1},
            br[4] = {y - D, y - D, y - D - 1, y - D - 1};
  for (int t = 0; t < 4; ++t) {
    bool in;
    const double v = s(fc[t], fr[t], in);
    // A missing tap is dropped and the other weights are not scaled up to make good for it. That
    // is what produces the bright and dark borders.
    if (in) forward += double(w[t]) * v;
  }
  for (int t = 0; t < 4; ++t) {
    bool in;
    const double v = s(bc[t], br[t], in);
    if (in) backward += double(w[t]) * v;
  }
  return frame::RoundToByte(float(127.5 + forward - backward));
}

TEST(Emboss, BandsAndSpansMatchThePerPixelRuleEverywhere) {
  struct Case {
    double direction, relief, contrast;
    // Rectangles are written top, left, bottom, right: {2, 3, 9, 12} covers rows 2 to 8 and
    // columns 3 to 11.
    PF_Rect source, output;  // within a 16 x 11 frame
  };
  // The cases cover offsets in each quadrant and on the axes, a contrast high enough to clip, and
  // sources and outputs smaller than the frame. In the 180 degree case the taps lie nine or ten
  // rows away from a source of rows 4 and 5, so none of them hits it and every embossed byte is
  // 128.
  const Case cases[] = {
      {45, 1, 100, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {135, 2.6, 250, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {200, 3.3, 80, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {300, 7.9, 30, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {10, 10, 500, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {90, 0.25, 32767, {0, 0, 11, 16}, {0, 0, 11, 16}},
      {250, 4.5, 120, {2, 3, 9, 12}, {0, 0, 11, 16}},
      {60, 1.5, 100, {1, 1, 10, 15}, {3, 4, 8, 10}},
      {180, 9.5, 100, {4, 6, 6, 8}, {0, 0, 11, 16}},
      {-33, 2.2, 170, {0, 0, 11, 16}, {1, 2, 10, 13}},
  };
  for (const Case& c : cases) {
    for (int channels : {1, 2, 6}) {
      FilterHarness f(16, 11);
      f.input.Generate([](int x, int y) {
        return Px(uint8_t(255 - 11 * x), uint8_t((x * 53 + y * 17) % 256), uint8_t(x * y * 3),
                  uint8_t(250 - 20 * y));
      });
      // Marks the output so that a write outside the output rectangle can be told from an
      // untouched pixel.
      f.output.Fill(Px(1, 2, 3, 4));
      f.Set([&](TestHost& h) {
        h.SetPopup(kChannels, channels);
        h.SetAngle(kDirection, c.direction);
        h.SetFixed(kRelief, c.relief);
        h.SetFixed(kContrast, c.contrast);
        // The source rectangle belongs to the input layer and the output rectangle to the host's
        // data. They are set inside the callback because Render rebuilds the parameters before it
        // applies the settings.
        h.Param(0).u.ld.extent_hint = c.source;
        h.InData().extent_hint = c.output;
      });
      ASSERT_EQ(f.Render(), PF_Err_NONE);

      // The settings pass through 16.16 fixed point, which truncates: 3.3 becomes 216268 / 65536 =
      // 3.29999. The reference has to start from the same truncated value, or its weights drift
      // from the filter's. Taking off 90 degrees makes angle 90 point along +x.
      const double theta = (PF_Fixed(c.direction * 65536) / 65536.0 - 90.0) * double(0.017453292f);
      const double relief = PF_Fixed(c.relief * 65536) / 65536.0;
      const float dx = float(1.0 * 1.0 * double(float(relief * std::cos(theta))));
      const float dy = float(relief * std::sin(theta));
      // Scales percent in fixed point to a factor: 100 percent is 6553600 * 1.5258789e-7, about 1.
      const float k = float(PF_Fixed(c.contrast * 65536) * double(1.5258789e-7f));
      const unsigned set = classic::ChannelSetFromPopup(channels);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x) {
          const bool inside =
              y >= c.output.top && y < c.output.bottom && x >= c.output.left && x < c.output.right;
          const PF_Pixel got = f.output.At(x, y);
          if (!inside) {
            ASSERT_EQ(got, Px(1, 2, 3, 4))
                << "written outside the output rectangle at " << x << "," << y;
            continue;
          }
          const PF_Pixel in = f.input.At(x, y);
          const uint8_t inBytes[4] = {in.alpha, in.red, in.green, in.blue};
          const uint8_t gotBytes[4] = {got.alpha, got.red, got.green, got.blue};
          for (int b = 0; b < 4; ++b) {
            // Bit b of the set stands for byte b of the pixel, alpha being bit 0. Inside the
            // output rectangle a channel outside the set must be copied from the input, not left
            // as it was.
            const uint8_t expected = (set & (1u << b))
                                         ? ReferenceByte(f.input, c.source, x, y, b, dx, dy, k)
                                         : inBytes[b];
            ASSERT_EQ(gotBytes[b], expected)
                << "direction " << c.direction << " relief " << c.relief << " channels " << channels
                << " at " << x << "," << y << " byte " << b;
          }
        }
    }
  }
}

TEST(Emboss, CancelOnARowLeavesItAndTheRowsBelowUntouched) {
  FilterHarness f(6, 5);
  Uniform(f, 200);
  f.output.Fill(Px(1, 2, 3, 4));
  // The filter asks once before each row, so the third call stops it with rows 0 and 1 written and
  // row 2 not begun.
  f.Set([](TestHost& h) { h.CancelAtAbortCall(3); });
  EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
  EXPECT_NE(f.output.At(0, 1), Px(1, 2, 3, 4));
  EXPECT_EQ(f.output.At(0, 2), Px(1, 2, 3, 4));
  EXPECT_EQ(f.output.At(5, 4), Px(1, 2, 3, 4));
}

}  // namespace
