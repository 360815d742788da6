// "Min/Max": radii and their scaling, the windows at the frame's edges, compound operations, and a
// brute-force reading of the rule for radii of all sizes.
#include "tests/plugins/classic/ClassicTestSupport.h"

#include <algorithm>

using namespace pftest;

namespace {

// Parameter indices count from 1, since index 0 is the input layer, whose extent hint a test below
// sets through Param(0). The popup values on the next line are 1-based too.
enum { kChannel = 1, kOperation, kLink, kHorizontal, kVertical, kBlend };
enum { kMinimum = 1, kMaximum, kMinThenMax, kMaxThenMin };

void Noisy(TestWorld& w) {
  // The fixed seed gives worlds of one size the same bytes, which lets RadiusScaling compare two
  // separate harnesses. The 32-bit state wraps by design, and bits 16 to 23 become the byte.
  uint32_t s = 12345;
  w.Generate([&](int, int) {
    auto n = [&] {
      s = s * 1103515245u + 12345u;
      return uint8_t(s >> 16);
    };
    // C++ leaves the order of these four calls open, so a channel's draw can differ between
    // compilers; expectations should derive from the input, not from literal bytes.
    return Px(n(), n(), n(), n());
  });
}

// Each filtered byte the extreme over the rectangle of radii (rx, ry) inside the frame.
std::vector<uint8_t> Reference(const TestWorld& in, int rx, int ry, bool maximum, unsigned set) {
  TestWorld out(in.Width(), in.Height());
  for (int y = 0; y < in.Height(); ++y)
    for (int x = 0; x < in.Width(); ++x) {
      uint8_t ext[4];
      const PF_Pixel& self = in.At(x, y);
      // The order alpha, red, green, blue ties index b to bit b of `set`, so bit 0 selects alpha.
      // The array `v` below must keep the same order.
      const uint8_t own[4] = {self.alpha, self.red, self.green, self.blue};
      for (int b = 0; b < 4; ++b) {
        // Starts from the value that any sample can replace: 0 for a maximum, 255 for a minimum.
        ext[b] = maximum ? 0 : 255;
        // Clipping shrinks the window at an edge instead of repeating border pixels: with ry = 2,
        // row 0 sees rows 0 to 2 only.
        for (int j = std::max(0, y - ry); j <= std::min(in.Height() - 1, y + ry); ++j)
          for (int i = std::max(0, x - rx); i <= std::min(in.Width() - 1, x + rx); ++i) {
            const PF_Pixel& p = in.At(i, j);
            const uint8_t v[4] = {p.alpha, p.red, p.green, p.blue};
            ext[b] = maximum ? std::max(ext[b], v[b]) : std::min(ext[b], v[b]);
          }
        if (!(set & (1u << b))) ext[b] = own[b];
      }
      out.At(x, y) = Px(ext[0], ext[1], ext[2], ext[3]);
    }
  return out.Bytes();
}

TEST(MinMax, MatchesTheExtremeOverTheClippedRectangle) {
  struct Case {
    int channel, rx, ry;
  };
  // Includes radii of zero on one axis, and radii of 40 and 500 that exceed the 13 x 10 frame,
  // where the window is cut at both sides.
  const Case cases[] = {{1, 1, 1}, {2, 2, 0},  {3, 0, 3},     {4, 4, 2},
                        {5, 6, 9}, {6, 40, 1}, {2, 500, 500}, {1, 12, 3}};
  for (const Case& c : cases)
    for (bool maximum : {false, true}) {
      FilterHarness f(13, 10);
      Noisy(f.input);
      f.Set([&](TestHost& h) {
        h.SetPopup(kChannel, c.channel);
        h.SetPopup(kOperation, maximum ? kMaximum : kMinimum);
        // With the link on, the vertical slider would be ignored and unequal radii could not be
        // tested.
        h.SetCheckbox(kLink, false);
        h.SetSlider(kHorizontal, c.rx);
        h.SetSlider(kVertical, c.ry);
      });
      ASSERT_EQ(f.Render(), PF_Err_NONE);
      EXPECT_EQ(f.output.Bytes(),
                Reference(f.input, c.rx, c.ry, maximum, classic::ChannelSetFromPopup(c.channel)))
          << "channel " << c.channel << " radii " << c.rx << "," << c.ry
          << (maximum ? " max" : " min");
    }
}

TEST(MinMax, RadiiZeroLeaveTheInput) {
  FilterHarness f(9, 7);
  Noisy(f.input);
  // No radius is set here, so the test rests on the sliders' defaults.
  f.Set([](TestHost& h) { h.SetPopup(kChannel, 2); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.output.Bytes(), f.input.Bytes());
}

TEST(MinMax, OneBrightPixel) {
  FilterHarness f(7, 7);
  f.input.Fill(Px(0, 0, 0, 0));
  f.input.At(3, 3) = Px(0, 255, 255, 255);
  // The expected 3 x 3 square also rests on defaults: the maximum as operation, and the link
  // carrying radius 1 to the vertical.
  f.Set([](TestHost& h) { h.SetSlider(kHorizontal, 1); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint8_t v = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 ? 255 : 0;
      ASSERT_EQ(f.output.At(x, y), Px(0, v, v, v)) << x << "," << y;
    }
  // Radius 1 from the earlier Set must still apply: at radius 0 the minimum would leave the centre
  // at 255.
  f.Set([](TestHost& h) { h.SetPopup(kOperation, kMinimum); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.output.At(3, 3), Px(0, 0, 0, 0));
}

TEST(MinMax, RadiusScaling) {
  struct Case {
    int h, v;
    bool link;
    PF_RationalScale dsx, dsy, par;
    int rx, ry;  // the radii expected at full resolution
  };
  // Each scaling step truncates by itself. In the second case a single division, 3 * 10 / 22,
  // would give 1 rather than 0. In the last, the vertical takes the linked 4 before the aspect
  // doubles the horizontal to 8.
  const Case cases[] = {
      {2, 50, true, {1, 1}, {1, 1}, {1, 1}, 2, 2},    // linked: vertical ignored
      {3, 0, false, {1, 2}, {1, 1}, {10, 11}, 0, 0},  // 3 * 1 / 2 = 1, then 1 * 10 / 11 = 0
      {0, 5, false, {1, 1}, {1, 2}, {1, 1}, 0, 2},
      {4, 4, true, {1, 1}, {1, 1}, {2, 1}, 8, 4},  // aspect scales the horizontal only
  };
  for (const Case& c : cases) {
    FilterHarness scaled(15, 12), plain(15, 12);
    Noisy(scaled.input);
    Noisy(plain.input);
    scaled.Set([&](TestHost& h) {
      h.SetCheckbox(kLink, c.link);
      h.SetSlider(kHorizontal, c.h);
      h.SetSlider(kVertical, c.v);
      h.SetDownsample(c.dsx.num, c.dsx.den, c.dsy.num, c.dsy.den);
      h.SetPixelAspect(c.par.num, c.par.den);
    });
    plain.Set([&](TestHost& h) {
      h.SetCheckbox(kLink, false);
      h.SetSlider(kHorizontal, c.rx);
      h.SetSlider(kVertical, c.ry);
    });
    ASSERT_EQ(scaled.Render(), PF_Err_NONE);
    ASSERT_EQ(plain.Render(), PF_Err_NONE);
    EXPECT_EQ(scaled.output.Bytes(), plain.output.Bytes()) << c.h << " " << c.v;
  }
}

TEST(MinMax, CompoundOperationsApplyTheSecondFilterToTheFirstResult) {
  for (int op : {kMinThenMax, kMaxThenMin}) {
    FilterHarness f(12, 9);
    Noisy(f.input);
    f.Set([=](TestHost& h) {
      h.SetPopup(kOperation, op);
      h.SetSlider(kHorizontal, 2);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    TestWorld first(12, 9);
    // The first filter is a maximum only for kMaxThenMin, and the second takes the opposite
    // extreme over the first's finished frame, not over the input. Alpha passes through both.
    first.SetBytes(Reference(f.input, 2, 2, op == kMaxThenMin, classic::kSetRGB));
    EXPECT_EQ(f.output.Bytes(), Reference(first, 2, 2, op == kMinThenMax, classic::kSetRGB)) << op;
  }
}

TEST(MinMax, UnknownValuesRenderNothingButStillBlend) {
  // The first pair has a channel choice past the six used above with a valid operation; the second
  // has a valid channel with an operation past kMaxThenMin.
  for (auto values : {std::pair<int, int>{7, 2}, std::pair<int, int>{1, 5}}) {
    FilterHarness f(6, 5);
    Noisy(f.input);
    // The 9s would survive if nothing wrote the output, so equality with the input shows that the
    // blend ran.
    f.output.Fill(Px(9, 9, 9, 9));
    f.Set([=](TestHost& h) {
      h.SetPopup(kChannel, values.first);
      h.SetPopup(kOperation, values.second);
      h.SetSlider(kHorizontal, 1);
      h.SetFixed(kBlend, 100);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(f.output.Bytes(), f.input.Bytes()) << "the blend of 100 % still ran";
  }
}

TEST(MinMax, AreaBeyondTheSourceNeverSettlesAnEmptyHistogram) {
  // The input's extent covers columns 0 to 3 only; the output area reaches 8 columns beyond it with
  // radius 1, so the windows of columns 5 to 11 hold no sample.
  FilterHarness f(12, 4);
  Noisy(f.input);
  f.Set([](TestHost& h) {
    h.SetPopup(kChannel, 2);
    // With the link on, the vertical radius would be 1 too, and column 4 would take its extreme
    // over neighbouring rows instead of equalling column 3 of its own row.
    h.SetCheckbox(kLink, false);
    h.SetSlider(kHorizontal, 1);
    h.Param(0).u.ld.extent_hint = PF_Rect{0, 0, 4, 4};
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int y = 0; y < 4; ++y) {
    // Column 4's window spans columns 3 to 5, of which only 3 lies in the extent. Column 5's spans
    // 4 to 6 and is empty, so red is 0 although the input holds noise there.
    EXPECT_EQ(f.output.At(4, y).red, f.input.At(3, y).red) << "column 4 still sees column 3";
    for (int x = 5; x < 12; ++x) EXPECT_EQ(f.output.At(x, y).red, 0) << x;
  }
}

TEST(MinMax, CancelOnTheFirstRowLeavesTheOutputUnwritten) {
  FilterHarness f(6, 5);
  Noisy(f.input);
  f.output.Fill(Px(9, 9, 9, 9));
  f.Set([](TestHost& h) {
    h.SetSlider(kHorizontal, 1);
    h.CancelAtAbortCall(1);
  });
  EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
  // The whole frame must keep its fill, so a cancel at the first poll has to stop the final blend
  // as well as the filter.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(f.output.At(x, y), Px(9, 9, 9, 9));
}

}  // namespace
