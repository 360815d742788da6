// "Pixel Shove": the input fetched at positions pushed by a map layer, directly by its red and
// green or by the slope of its brightness.
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>

using namespace pftest;

namespace {

enum { kMap = 1, kUseSlope, kBehavior, kScale, kRotation, kOffset, kAlphaMode, kBlend };
enum { kStretch = 1, kTile, kCenter };
enum { kUseAlpha = 1, kUseBlue, kIgnoreAlpha };

PF_Pixel Gradient(int x, int y) { return Px(255, uint8_t(x * 4), uint8_t(y * 4), 90); }

// An input gradient and a map, the offset at the output's centre (so only the map pushes).
struct Shove {
  FxHarness h;
  TestWorld map;
  Shove(int w, int h_, int mw, int mh, PF_Pixel fill) : h("Pixelshove", w, h_), map(mw, mh) {
    h.input.Generate(Gradient);
    map.Fill(fill);
    h.host.SetQuality(PF_Quality_HI);
    h.Set([this, w, h_](TestHost& host) {
      host.SetLayerFrame(kMap, 0, &map);
      host.Param(kOffset).u.td.x_value = w * 32768;
      host.Param(kOffset).u.td.y_value = h_ * 32768;
    });
  }
};

TEST(Pixelshove, Parameters) {
  FxHarness h("Pixelshove", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0].param_type, PF_Param_LAYER);
  EXPECT_EQ(h.host.NamesText(1), "Use Slope");
  EXPECT_EQ(d[1].u.bd.dephault, 1);
  EXPECT_EQ(h.host.NamesText(2), "Stretch|Tile|Center");
  EXPECT_EQ(h.host.NamesText(6), "Use Alpha|Use Blue Channel|Ignore Alpha");
  EXPECT_EQ(d[3].u.fd.valid_min, -100 * 65536);
  EXPECT_EQ(d[kOffset - 1].u.td.y_dephault, 50 << 16);
}

TEST(Pixelshove, NoMapCopiesTheInputWithoutTheBlend) {
  FxHarness h("Pixelshove", 12, 10);
  h.input.Generate(Gradient);
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 0.5); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

// A mid-grey opaque map pushes nothing: pixels move only by -Scale x (Offset - centre), held to
// the layer at its edges.
TEST(Pixelshove, AGreyMapMovesOnlyByTheOffset) {
  struct Case {
    double scale;
    int ox, oy;  // the offset from the centre
    int shiftX, shiftY;
  } cases[] = {{1, 2, 1, -2, -1}, {-1, 2, 1, 2, 1}, {1, 0, 0, 0, 0}, {0.5, -4, 2, 2, -1}};
  for (const Case& c : cases) {
    Shove s(16, 12, 16, 12, Px(255, 128, 128, 0));
    s.h.Set([&](TestHost& host) {
      host.SetCheckbox(kUseSlope, false);
      host.SetFixed(kScale, c.scale);
      host.Param(kOffset).u.td.x_value = (8 + c.ox) << 16;
      host.Param(kOffset).u.td.y_value = (6 + c.oy) << 16;
    });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(s.h.output.At(x, y),
                  Gradient(std::clamp(x + c.shiftX, 0, 15), std::clamp(y + c.shiftY, 0, 11)))
            << "scale " << c.scale << " at " << x << "," << y;
  }
}

// Red and green push directly: red 138 is 10 to the right, green 123 is 5 up; the alpha mode
// takes the weight from the map's alpha, its blue, or neither.
TEST(Pixelshove, TheDirectMapPushesByRedAndGreenAndWeighsByTheAlphaMode) {
  struct Case {
    PF_Pixel map;
    int mode;
    uint8_t alpha;
  } cases[] = {
      {Px(255, 138, 123, 255), kUseAlpha, 255},
      {Px(255, 138, 123, 102), kUseBlue, 102},
      {Px(255, 138, 123, 0), kIgnoreAlpha, 255},
      {Px(255, 138, 123, 0), kUseBlue, 0},
  };
  for (const Case& c : cases) {
    Shove s(40, 30, 40, 30, c.map);
    s.h.Set([&](TestHost& host) {
      host.SetCheckbox(kUseSlope, false);
      host.SetPopup(kAlphaMode, c.mode);
    });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    PF_Pixel want = c.alpha ? Gradient(20 + 10, 15 - 5) : Px(0, 0, 0, 0);
    want.alpha = c.alpha;
    EXPECT_EQ(s.h.output.At(20, 15), want) << c.mode;
  }
  // A transparent map region makes the output transparent there.
  Shove s(16, 12, 16, 12, Px(0, 128, 128, 0));
  s.h.Set([](TestHost& host) { host.SetCheckbox(kUseSlope, false); });
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  for (uint8_t b : s.h.output.Bytes()) ASSERT_EQ(b, 0);
}

// At draft quality the host's draft sampler reads the input layer in place of the map: the
// input's own red and green push.
TEST(Pixelshove, ADraftMapSampleReadsTheInputAsTheHostDoes) {
  Shove s(16, 12, 16, 12, Px(255, 128, 128, 0));
  s.h.input.Fill(Px(255, 131, 126, 0));  // +3 across, -2 down
  s.h.input.At(11, 3) = Px(255, 1, 2, 3);
  s.h.host.SetQuality(PF_Quality_LO);
  s.h.Set([](TestHost& host) { host.SetCheckbox(kUseSlope, false); });
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  EXPECT_EQ(s.h.output.At(8, 5), Px(255, 1, 2, 3));
}

// The slope of a brightness ramp of 30 a column: the 5 x 5 kernel weighs it 506 x 30, the 7 x 7
// one 514 x 30, over the divisor 350; a half-resolution preview quarters the push.
TEST(Pixelshove, TheSlopeOfARampPushesAcross) {
  struct Case {
    PF_Quality quality;
    int ds;
    double shift;
  } cases[] = {
      {PF_Quality_LO, 1, 0.1 * 15180 / 350},
      {PF_Quality_HI, 1, 0.1 * 15420 / 350},
      {PF_Quality_LO, 2, 0.1 * 15180 / 350 / 4},
  };
  for (const Case& c : cases) {
    Shove s(24, 10, 24, 10, Px(0, 0, 0, 0));
    s.map.Generate(
        [](int x, int) { return Px(255, uint8_t(10 * x), uint8_t(10 * x), uint8_t(10 * x)); });
    s.h.host.SetQuality(c.quality);
    s.h.host.SetDownsample(1, uint32_t(c.ds), 1, uint32_t(c.ds));
    s.h.Set([](TestHost& host) { host.SetFixed(kScale, 0.1); });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    for (int x = 3; x + 5 < 24; ++x) {
      const double want = 4 * (x + c.shift * (6553 / 6553.6));
      EXPECT_NEAR(s.h.output.At(x, 5).red, want, c.quality == PF_Quality_HI ? 1.0 : 4.0)
          << "quality " << c.quality << " ds " << c.ds << " x " << x;
      EXPECT_EQ(s.h.output.At(x, 5).green, 20) << "a ramp across pushes nothing down";
    }
  }
}

// A uniform map has no slope anywhere, its edges included: reads past the map are held to it.
TEST(Pixelshove, AUniformMapHasNoSlopeAtItsEdges) {
  for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
    Shove s(16, 12, 16, 12, Px(255, 200, 90, 10));
    s.h.host.SetQuality(quality);
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    EXPECT_EQ(s.h.output.Bytes(), s.h.input.Bytes()) << quality;
  }
}

// A map of the output's size is read one to one whatever the behaviour; a smaller one is
// stretched, tiled or centred, and centred it leaves the outside transparent (or the input).
TEST(Pixelshove, TheMapBehaviour) {
  auto render = [](int mw, int mh, int behavior, int mode) {
    Shove s(16, 12, mw, mh, Px(0, 0, 0, 0));
    s.map.Generate([](int x, int y) {
      return Px(255, uint8_t(128 + (x & 1) * 2), uint8_t(128 + (y & 1)), 0);
    });
    s.h.Set([=](TestHost& host) {
      host.SetCheckbox(kUseSlope, false);
      host.SetPopup(kBehavior, behavior);
      host.SetPopup(kAlphaMode, mode);
    });
    EXPECT_EQ(s.h.Render(), PF_Err_NONE);
    return s.h.output.Bytes();
  };
  auto at = [](const std::vector<uint8_t>& bytes, int x, int y) {
    const uint8_t* p = &bytes[size_t(y * 16 + x) * 4];
    return Px(p[0], p[1], p[2], p[3]);
  };
  const auto oneToOne = render(16, 12, kStretch, kUseAlpha);
  EXPECT_EQ(render(16, 12, kTile, kUseAlpha), oneToOne);
  EXPECT_EQ(render(16, 12, kCenter, kUseAlpha), oneToOne);
  // A 4 x 4 map tiled repeats the push of the same place of a full-size map of that pattern.
  EXPECT_EQ(at(render(4, 4, kTile, kUseAlpha), 9, 7), at(oneToOne, 9, 7));
  // Centred, the 4 x 4 map covers columns 6 to 10 and rows 4 to 8.
  for (int mode : {kUseAlpha, kUseBlue, kIgnoreAlpha}) {
    const auto out = render(4, 4, kCenter, mode);
    EXPECT_EQ(at(out, 2, 2), mode == kIgnoreAlpha ? Gradient(2, 2) : Px(0, 0, 0, 0)) << mode;
    EXPECT_EQ(at(out, 8, 6).alpha, mode == kUseBlue ? 0 : 255) << mode;
  }
}

// A cancel during the iteration leaves a copy of the input and reports nothing.
TEST(Pixelshove, ACancelLeavesTheInput) {
  Shove s(16, 12, 16, 12, Px(255, 150, 100, 0));
  s.h.Set([](TestHost& host) { host.SetCheckbox(kUseSlope, false); });
  s.h.host.CancelAtProgressCall(3);
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  EXPECT_EQ(s.h.output.Bytes(), s.h.input.Bytes());
  EXPECT_EQ(s.h.host.OutstandingCheckouts(), 0);
}

}  // namespace
