// "Blur": kernel sizes, box widths and their end weights, linking, resolution, channel sets.
#include "tests/plugins/classic/ClassicTestSupport.h"

#include <algorithm>
#include <string>

#include "effects/EffectInstance.h"

using namespace pftest;

namespace {

// Parameter indices for the host's setters, in the order of the effect's controls; they start at 1
// because index 0 is the input layer.
enum { kType = 1, kChannels, kLink, kHorizontal, kVertical, kBlend };
enum { kBox = 1, kGaussian = 2 };

// Depends only on x and y, so two harnesses filled with it hold equal input and their outputs can
// be compared byte for byte. Values past 255 wrap.
void Patterned(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(uint8_t(40 + 13 * x + 7 * y), uint8_t((x * 37 + y * 11) % 256),
              uint8_t((x * x + 3 * y) % 256), uint8_t(200 - 9 * y + x));
  });
}

// A row of zeros with one bright pixel; the blur only along rows.
struct RowImpulse {
  // Three equal rows of 15 pixels; with the impulse at column 7 there are seven columns on either
  // side for the blur to spread into.
  FilterHarness f{15, 3};
  // The link is switched off because the vertical size would otherwise follow the width; a
  // vertical size of 0 then leaves the columns unblurred for both types.
  explicit RowImpulse(int type, double width, int at = 7) {
    f.input.Fill(Px(255, 0, 0, 0));
    for (int y = 0; y < 3; ++y) f.input.At(at, y) = Px(255, 255, 255, 255);
    f.Set([=](TestHost& h) {
      h.SetPopup(kType, type);
      h.SetCheckbox(kLink, false);
      h.SetFixed(kHorizontal, width);
      h.SetFixed(kVertical, 0);
    });
  }
  // Meaningful only after f.Render(), since it reads the output; the default is the middle row.
  std::vector<int> Red(int y = 1) {
    std::vector<int> out;
    for (int x = 0; x < 15; ++x) out.push_back(f.output.At(x, y).red);
    return out;
  }
};

// Sets neither type nor size, so it rests on the values a fresh harness starts with. Channels 1 to
// 6 are blurred as they are, without a colour conversion, so the match can be exact.
TEST(Blur, SizeZeroGaussianLeavesEveryDirectSetUnchanged) {
  for (int channels : {1, 2, 3, 4, 5, 6}) {
    FilterHarness f(9, 7);
    Patterned(f.input);
    f.Set([=](TestHost& h) { h.SetPopup(kChannels, channels); });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(f.output.Bytes(), f.input.Bytes()) << "channels " << channels;
  }
}

// Size 10 is sigma 5, and the kernel reaches three sigmas: radius 15, so 2 * 15 + 1 = 31 weights.
TEST(Blur, GaussianSizeTenBuildsThirtyOneWeights) {
  FilterHarness f(40, 40);
  Patterned(f.input);
  f.Set([](TestHost& h) { h.SetFixed(kHorizontal, 10); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  // Both kernels (the vertical follows the horizontal), 4 bytes a weight.
  EXPECT_EQ(f.host.HandleSizes(), (std::vector<PF_HandleSize>{31 * 4, 31 * 4}));
}

// Sigma is 0.05 here, and three sigmas are only 0.15, yet the radius is still 1: three weights of
// 4 bytes make 12. The end weights vanish, as exp(-1 / 0.0025) is exp(-400), so the picture stays
// unchanged.
TEST(Blur, GaussianSizeOneTenthHasThreeWeightsWithZeroEnds) {
  FilterHarness f(9, 7);
  Patterned(f.input);
  f.Set([](TestHost& h) { h.SetFixed(kHorizontal, 0.1); });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.host.HandleSizes(), (std::vector<PF_HandleSize>{12, 12}));
  EXPECT_EQ(f.output.Bytes(), f.input.Bytes());
}

TEST(Blur, BoxWidthsAndTheirEndWeights) {
  struct Case {
    double width;
    std::vector<int> around;  // red at columns 5 to 9, the impulse at 7
  };
  // What a width has beyond an even number is split between the two ends, in 256ths: 2.5 leaves
  // 0.5, so 0.25 * 256 = 64 each. The weights then sum to 384, and 255 * 256 / 384 = 170 while 255
  // * 64 / 384 = 42.5 is cut to 42. For 4.5 the sum is 896, giving 72 and 18.
  const Case cases[] = {
      {0, {0, 0, 255, 0, 0}},                               // raised to 1, then 2: no blur
      {1, {0, 0, 255, 0, 0}},      {2, {0, 0, 255, 0, 0}},  // weights 0, 256, 0
      {2.5, {0, 42, 170, 42, 0}},                           // weights 64, 256, 64
      {3, {0, 85, 85, 85, 0}},                              // odd: made 4
      {4, {0, 85, 85, 85, 0}},  // the end weights of an even width are 0
      {4.5, {18, 72, 72, 72, 18}},
  };
  for (const Case& c : cases) {
    RowImpulse r(kBox, c.width);
    ASSERT_EQ(r.f.Render(), PF_Err_NONE);
    const std::vector<int> red = r.Red();
    EXPECT_EQ(std::vector<int>(red.begin() + 5, red.begin() + 10), c.around) << "width " << c.width;
    EXPECT_EQ(r.f.output.At(7, 1).alpha, 255) << "RGB leaves alpha alone";
  }
}

TEST(Blur, BoxFirstOutputOfALineLeavesOutTheFarTrailingPixel) {
  // The area starts at column 4 with the bright pixel just before its reach: position j - h of the
  // first output is never added, so column 4 stays 0 where the steady state would give 42.
  FilterHarness f(15, 3);
  f.input.Fill(Px(255, 0, 0, 0));
  for (int y = 0; y < 3; ++y) f.input.At(3, y) = Px(255, 255, 255, 255);
  f.Set([](TestHost& h) {
    h.SetPopup(kType, kBox);
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 2.5);
    // PF_Rect lists top, left, bottom, right, so this area is rows 0 to 2 and columns 4 to 14.
    h.InData().extent_hint = PF_Rect{0, 4, 3, 15};
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.output.At(4, 1).red, 0);
  // Replaces the stored settings instead of adding to them. Only the area differs: it now starts
  // at column 0, so by column 4 the running sum has taken in the bright pixel at column 3 with its
  // end weight of 64.
  f.settings.back() = [](TestHost& h) {
    h.SetPopup(kType, kBox);
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 2.5);
    h.InData().extent_hint = PF_Rect{0, 0, 3, 15};
  };
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  EXPECT_EQ(f.output.At(4, 1).red, 42) << "the same pixel in the steady state";
}

// The window of 40 covers all five pixels from any column, so the results lie around their mean,
// 500 / 5 = 100.
TEST(Blur, BoxWiderThanTheLineAveragesTheWholeLine) {
  FilterHarness f(5, 1);
  const int values[] = {0, 50, 100, 150, 200};
  for (int x = 0; x < 5; ++x) f.input.At(x, 0) = Px(255, uint8_t(values[x]), 0, 0);
  f.Set([](TestHost& h) {
    h.SetPopup(kType, kBox);
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 40);
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  for (int x = 1; x < 5; ++x) EXPECT_NEAR(f.output.At(x, 0).red, 100, 25) << x;
}

TEST(Blur, GaussianSigmaOneImpulse) {
  RowImpulse r(kGaussian, 2.0);  // sigma 1: 7 weights
  ASSERT_EQ(r.f.Render(), PF_Err_NONE);
  const std::vector<int> red = r.Red();
  // The weights are exp(-d^2): 1, 0.368, 0.018 and 0.0001, with a sum of about 1.773 over all
  // seven. 255 / 1.773 is 143.8, and its products with the weights are cut to whole numbers: 143,
  // 52, 2, 0.
  EXPECT_EQ(std::vector<int>(red.begin() + 4, red.begin() + 11),
            (std::vector<int>{0, 2, 52, 143, 52, 2, 0}));
}

TEST(Blur, LinkVerticalIgnoresTheVerticalSlider) {
  FilterHarness linked(12, 12), unlinked(12, 12);
  Patterned(linked.input);
  Patterned(unlinked.input);
  // The link is on unless a test clears it, so the 40 must have no effect and the vertical size
  // must be 3.
  linked.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 3);
    h.SetFixed(kVertical, 40);
  });
  unlinked.Set([](TestHost& h) {
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 3);
    h.SetFixed(kVertical, 3);
  });
  ASSERT_EQ(linked.Render(), PF_Err_NONE);
  ASSERT_EQ(unlinked.Render(), PF_Err_NONE);
  EXPECT_EQ(linked.output.Bytes(), unlinked.output.Bytes());
}

TEST(Blur, HalfResolutionSizeTenActsAsFive) {
  for (int type : {kBox, kGaussian}) {
    FilterHarness half(20, 16), full(20, 16);
    Patterned(half.input);
    Patterned(full.input);
    half.Set([=](TestHost& h) {
      h.SetPopup(kType, type);
      h.SetFixed(kHorizontal, 10);
      // Half resolution in both directions; the vertical size follows through the link and is
      // halved as well.
      h.SetDownsample(1, 2, 1, 2);
    });
    full.Set([=](TestHost& h) {
      h.SetPopup(kType, type);
      h.SetFixed(kHorizontal, 5);
    });
    ASSERT_EQ(half.Render(), PF_Err_NONE);
    ASSERT_EQ(full.Render(), PF_Err_NONE);
    EXPECT_EQ(half.output.Bytes(), full.output.Bytes()) << "type " << type;
  }
}

TEST(Blur, PixelAspectStretchesOnlyTheHorizontalSize) {
  FilterHarness aspect(20, 16), plain(20, 16);
  Patterned(aspect.input);
  Patterned(plain.input);
  aspect.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 4);
    // The aspect of 2 / 1 doubles the horizontal size to 8. The linked vertical size takes the
    // slider's 4, not the stretched value, which is why the plain harness needs the link off.
    h.SetPixelAspect(2, 1);
  });
  plain.Set([](TestHost& h) {
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 8);
    h.SetFixed(kVertical, 4);
  });
  ASSERT_EQ(aspect.Render(), PF_Err_NONE);
  ASSERT_EQ(plain.Render(), PF_Err_NONE);
  EXPECT_EQ(aspect.output.Bytes(), plain.output.Bytes());
}

TEST(Blur, SeparatorAndUnknownChannelValuesRenderAsRGBA) {
  FilterHarness rgba(10, 8);
  Patterned(rgba.input);
  rgba.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 3);
    h.SetPopup(kChannels, 2);
  });
  ASSERT_EQ(rgba.Render(), PF_Err_NONE);
  // 7 lies between the direct sets, 1 to 6, and the colour space sets from 8 on. Such values must
  // still render, not fail.
  for (int value : {7, 0, 16}) {
    FilterHarness f(10, 8);
    Patterned(f.input);
    f.Set([=](TestHost& h) {
      h.SetFixed(kHorizontal, 3);
      h.SetPopup(kChannels, value);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    EXPECT_EQ(f.output.Bytes(), rgba.output.Bytes()) << value;
  }
}

TEST(Blur, SingleChannelSetsBlurOnlyTheirByte) {
  // Indexed by the popup value itself, so the first three entries are only filler. Pixels lie in
  // memory as alpha, red, green, blue.
  const int byteOf[] = {0, 0, 0, 1, 2, 3, 0};  // "Channels" 3 to 6: red, green, blue, alpha
  for (int channels : {3, 4, 5, 6}) {
    FilterHarness f(10, 8);
    Patterned(f.input);
    f.Set([=](TestHost& h) {
      h.SetFixed(kHorizontal, 4);
      h.SetPopup(kChannels, channels);
    });
    ASSERT_EQ(f.Render(), PF_Err_NONE);
    const int blurred = channels == 6 ? 0 : byteOf[channels];
    const std::vector<uint8_t> in = f.input.Bytes(), out = f.output.Bytes();
    // Without this flag a render that merely copied its input would pass.
    bool changed = false;
    for (size_t i = 0; i < in.size(); ++i) {
      if (int(i % 4) == blurred) {
        changed |= in[i] != out[i];
      } else {
        ASSERT_EQ(in[i], out[i]) << "channels " << channels << " byte " << i;
      }
    }
    EXPECT_TRUE(changed) << channels;
  }
}

TEST(Blur, ColourSpaceSetsWithoutBlurOnlyPassThroughTheConversions) {
  for (int channels : {8, 9, 10, 11}) {
    for (int type : {kBox, kGaussian}) {
      FilterHarness f(8, 6);
      Patterned(f.input);
      f.Set([=](TestHost& h) {
        h.SetPopup(kType, type);
        h.SetPopup(kChannels, channels);
        // Box width 2 and Gaussian size 0 both leave pixels as they are, so any difference from
        // the input comes from the conversions.
        h.SetFixed(kHorizontal, type == kBox ? 2 : 0);
      });
      ASSERT_EQ(f.Render(), PF_Err_NONE);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          // Once through the conversions in each of the two passes.
          PF_Pixel expected = f.input.At(x, y);
          for (int pass = 0; pass < 2; ++pass) {
            PF_YIQ_Pixel yiq;
            // Uses the host's own callbacks, so the rounding is the same as the effect's. The
            // result goes back into the same pixel, which carries the first pass's rounding into
            // the second.
            f.host.Utils().colorCB.RGBtoYIQ(nullptr, &expected, yiq);
            f.host.Utils().colorCB.YIQtoRGB(nullptr, yiq, &expected);
          }
          ASSERT_EQ(f.output.At(x, y), expected)
              << channels << " " << type << " at " << x << "," << y;
        }
    }
  }
}

TEST(Blur, LuminanceBlurKeepsChrominanceOfAGreyStep) {
  // Greys have I = Q = 0, so a luminance blur of a grey step stays grey and softens the step.
  FilterHarness f(12, 4);
  f.input.Generate([](int x, int) { return x < 6 ? Px(200, 40, 40, 40) : Px(200, 220, 220, 220); });
  f.Set([](TestHost& h) {
    h.SetPopup(kChannels, 8);
    h.SetFixed(kHorizontal, 4);
  });
  ASSERT_EQ(f.Render(), PF_Err_NONE);
  // Column 6 is the first bright one, so the blur must pull it below 220 while it stays above 40.
  const PF_Pixel edge = f.output.At(6, 1);
  EXPECT_GT(edge.red, 40);
  EXPECT_LT(edge.red, 220);
  // The way through YIQ rounds, so the channels of a grey may drift slightly apart.
  EXPECT_NEAR(edge.green, edge.red, 2);
  EXPECT_EQ(edge.alpha, 200);
}

TEST(Blur, CancelInTheVerticalPassLeavesTheOutputUnblended) {
  FilterHarness f(10, 8);
  Patterned(f.input);
  // A marker colour: pixels that still hold it were never written. The horizontal pass must leave
  // it alone too, as its result goes elsewhere than the output.
  f.output.Fill(Px(1, 2, 3, 4));
  // Eight rows of the horizontal pass, then two columns of the vertical pass.
  f.Set([](TestHost& h) {
    h.SetFixed(kHorizontal, 2);
    h.SetFixed(kBlend, 50);
    // Abort is asked once before each line: 8 rows and 2 columns use ten calls, and the eleventh
    // stops the render ahead of column 2.
    h.CancelAtAbortCall(11);
  });
  EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
  EXPECT_NE(f.output.At(1, 4), Px(1, 2, 3, 4)) << "column 1 was done";
  EXPECT_EQ(f.output.At(2, 4), Px(1, 2, 3, 4)) << "column 2 was not";
  // The blend of 50 would go through the host's iterate callback after both passes, so a count of
  // 0 shows that it was never reached.
  EXPECT_EQ(f.host.IterateCalls(), 0) << "no blend";
}

// The program's node path (set-up through the command call, sequence set-up, one frame pass) gives
// the bytes of the direct render call.
TEST(Blur, NodeFramePassRendersAsTheDirectCall) {
  // Shared by both renders, so that only the path to the plug-in differs.
  const auto settings = [](TestHost& h) {
    h.SetPopup(kType, kGaussian);
    h.SetCheckbox(kLink, false);
    h.SetFixed(kHorizontal, 3.5);
    h.SetFixed(kVertical, 2);
  };
  FilterHarness direct(24, 18);
  Patterned(direct.input);
  direct.Set(settings);
  ASSERT_EQ(direct.Render(), PF_Err_NONE);

  // Turns any error the instance reports into a test failure, even where the return codes look
  // fine.
  struct Reports : EffectReporter {
    void ReportEffectError(const std::string& text) override { ADD_FAILURE() << text; }
  } reports;
  TestHost host(24, 18);
  TestWorld input(24, 18), output(24, 18);
  Patterned(input);
  {
    // Lives in a block of its own so that it is destroyed before the count of live worlds is
    // checked at the end.
    EffectInstance effect(host, reports);
    effect.Bind("Blur", EffectMain);
    // Comes after Bind, whose set-up makes the parameters known, and before the settings, which
    // change the values built here.
    host.BuildParams(input);
    settings(host);
    ASSERT_TRUE(effect.SetupSequence());
    PF_Rect out{};
    ASSERT_EQ(effect.FrameSetup(PF_Rect{0, 0, 18, 24}, {0, 128, 3072, 3840}, 0, true, out),
              PF_Err_NONE);
    EXPECT_EQ(out.right, 24);
    EXPECT_EQ(out.bottom, 18);
    ASSERT_EQ(effect.Render(*input.World(), *output.World()), PF_Err_NONE);
    ASSERT_EQ(effect.FrameSetdown(), PF_Err_NONE);
  }
  // Rules out that both paths agree merely because neither blurred.
  EXPECT_NE(output.Bytes(), input.Bytes());
  EXPECT_EQ(output.Bytes(), direct.output.Bytes());
  EXPECT_EQ(host.LiveWorlds(), 0);
}

}  // namespace
