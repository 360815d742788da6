// "Lens Pull": the depth of field from a control layer, gathered through a bank of irises.
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>

using namespace pftest;

namespace {

enum {
  kShow = 1,
  kMaxBlur,
  kAspect,
  kBlades,
  kAngle,
  kSoftness,
  kEdge,
  kGamma,
  kFocal,
  kDepthOfField,
  kNearGain,
  kFarGain,
  kControlLayer,
  kConform,
  kAttribute,
  kInvert,
  kObscure,
  kBlend
};
enum { kShowBlur = 1, kShowSharpZone, kShowBlurControl, kShowIris1x, kShowIris10x };
constexpr int kRound = 11;

void Pattern(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(255, uint8_t(x * 13), uint8_t(y * 17), uint8_t((x * y * 5) & 255));
  });
}

// A depth ramp across the layer, read from its red channel.
struct Pull {
  FxHarness h;
  TestWorld control;
  Pull(int w = 20, int hgt = 12) : h("Lenspull", w, hgt), control(w, hgt) {
    Pattern(h.input);
    control.Generate([w](int x, int) { return Px(255, uint8_t(x * 255 / (w - 1)), 0, 0); });
    h.Set([this](TestHost& host) {
      host.SetPopup(kAttribute, 1);
      host.SetLayerFrame(kControlLayer, 0, &control);
    });
  }
};

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
// Where a view's white coverage shows over its black.
Box Coverage(const TestWorld& w) {
  Box b;
  for (int y = 0; y < w.Height(); ++y)
    for (int x = 0; x < w.Width(); ++x)
      if (w.At(x, y).red != 0) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

TEST(Lenspull, Parameters) {
  FxHarness h("Lenspull", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 18u);
  EXPECT_EQ(h.host.NamesText(0), "Blur|Sharp Zone|Blur Control|Iris 1x|Iris 10x");
  EXPECT_EQ(d[1].u.fd.valid_max, 200 << 16);
  EXPECT_EQ(d[1].u.fd.slider_max, 50 << 16);
  EXPECT_EQ(h.host.NamesText(3), "3|4|5|6|7|8|9|10|11|12|Round");
  EXPECT_EQ(d[8].u.fd.valid_max, 255 << 16);
  EXPECT_EQ(d[9].u.fd.dephault, 0x8000);
  EXPECT_EQ(d[10].u.fd.valid_max, 256 << 16);
  EXPECT_EQ(d[12].param_type, PF_Param_LAYER);
  EXPECT_EQ(h.host.NamesText(13), "Conformed");
  EXPECT_EQ(h.host.NamesText(14), "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness");
  EXPECT_EQ(h.host.NamesText(16), "Enable Obscuration");
  EXPECT_EQ(d[16].u.bd.dephault, 1);
}

TEST(Lenspull, NothingToBlurReturnsTheInputBarTransparentPixels) {
  // Maximum blur 0, a depth of field of 100 %, and gains of 0 all keep every pixel sharp; a
  // fully transparent pixel comes out transparent black.
  struct Case {
    const char* what;
    std::function<void(TestHost&)> set;
  } cases[] = {
      {"blur 0", [](TestHost& host) { host.SetFixed(kMaxBlur, 0); }},
      {"depth of field 100 %",
       [](TestHost& host) {
         host.SetFixed(kMaxBlur, 4);
         host.SetFixed(kFocal, 200);
         host.SetFixed(kDepthOfField, 1);
       }},
      {"gains 0",
       [](TestHost& host) {
         host.SetFixed(kMaxBlur, 4);
         host.SetFixed(kFocal, 128);
         host.SetFixed(kNearGain, 0);
         host.SetFixed(kFarGain, 0);
       }},
  };
  for (const Case& c : cases) {
    Pull p;
    p.h.input.At(3, 3) = Px(0, 50, 60, 70);
    p.h.Set(c.set);
    ASSERT_EQ(p.h.Render(), PF_Err_NONE) << c.what;
    TestWorld want(20, 12);
    want.SetBytes(p.h.input.Bytes());
    want.At(3, 3) = Px(0, 0, 0, 0);
    EXPECT_EQ(p.h.output.Bytes(), want.Bytes()) << c.what;
  }
}

TEST(Lenspull, TheBlurLevelIsTheDistanceBeyondTheBandTimesTheGain) {
  // Sharp zone view: black where the level is above 0. Focal 100, band 10 % (25.6 levels).
  Pull p(256, 1);
  p.control.Generate([](int x, int) { return Px(255, uint8_t(x), 0, 0); });
  p.h.Set([](TestHost& host) {
    host.SetPopup(kShow, kShowSharpZone);
    host.SetFixed(kMaxBlur, 3);
    host.SetFixed(kFocal, 100);
    host.SetFixed(kDepthOfField, 0.1);
  });
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  // The band is 74.4 .. 125.6, and levels are truncated: less than one level beyond it is sharp.
  for (int x = 0; x < 256; ++x) {
    const bool sharp = x >= 74 && x <= 126;
    EXPECT_EQ(p.h.output.At(x, 0) == Px(255, 0, 0, 0), !sharp) << x;
  }
  // The blur control view shows the levels: (100 - 0 - 25.6) x 2 = 148 at depth 0 with a near
  // gain of 2; the far side by its own gain, capped at 255.
  p.h.Set([](TestHost& host) {
    host.SetPopup(kShow, kShowBlurControl);
    host.SetFixed(kNearGain, 2);
    host.SetFixed(kFarGain, 8);
  });
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  EXPECT_EQ(p.h.output.At(0, 0).red, 148);
  EXPECT_EQ(p.h.output.At(100, 0).red, 0);
  EXPECT_EQ(p.h.output.At(140, 0).red, 115);  // (140 - 125.6) x 8, truncated
  EXPECT_EQ(p.h.output.At(200, 0).red, 255);
}

TEST(Lenspull, TheIrisViewShowsTheLevelsKernel) {
  // A one-pixel radius opens to 1.5 pixels: whole pixels inside are 255, those beside an edge
  // take 4 x 4 subsamples of 16; the polygon's corners lie a pixel farther out. Level 255's
  // radius is 65535/65536 of a pixel, so its strength scales every value by as much and the
  // peak of 254 is stretched back to 255. Shown as white over opaque black in the middle.
  struct Case {
    int blades;
    int rows[5][5];
  } cases[] = {
      {kRound,
       {{0, 0, 0, 0, 0},
        {0, 95, 191, 143, 0},
        {0, 191, 255, 255, 0},
        {0, 143, 255, 207, 0},
        {0, 0, 0, 0, 0}}},
      {3 /* five */,
       {{0, 111, 127, 127, 15},
        {31, 255, 255, 255, 95},
        {111, 255, 255, 255, 255},
        {127, 255, 255, 255, 191},
        {0, 79, 239, 127, 0}}},
  };
  for (const Case& c : cases) {
    FxHarness h("Lenspull", 11, 9);
    Pattern(h.input);
    h.Set([&](TestHost& host) {
      host.SetPopup(kShow, kShowIris1x);
      host.SetFixed(kMaxBlur, 1);
      host.SetPopup(kBlades, c.blades);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        const bool in = x >= 3 && x < 8 && y >= 2 && y < 7;
        const int v = in ? c.rows[y - 2][x - 3] : 0;
        const int e = v ? ((v + 1) * 255) >> 8 : 0;
        const uint8_t grey = uint8_t(e ? 255 * (e + 1) / 256 : 0);
        ASSERT_EQ(h.output.At(x, y), Px(255, grey, grey, grey))
            << "blades " << c.blades << " at " << x << "," << y;
      }
  }
}

TEST(Lenspull, TheIrisViews) {
  // Round with aspect 1 is twice as wide as high; -1 twice as high as wide. The tenfold view is
  // the single view at ten times the blur and softness.
  auto view = [](int show, double blur, double soft, double aspect) {
    auto h = std::make_unique<FxHarness>("Lenspull", 64, 64);
    Pattern(h->input);
    h->Set([=](TestHost& host) {
      host.SetPopup(kShow, show);
      host.SetFixed(kMaxBlur, blur);
      host.SetFixed(kSoftness, soft);
      host.SetFixed(kAspect, aspect);
      host.SetPopup(kBlades, kRound);
    });
    EXPECT_EQ(h->Render(), PF_Err_NONE);
    return h;
  };
  for (double aspect : {1.0, -1.0}) {
    const auto h = view(kShowIris1x, 6, 0, aspect);
    const Box b = Coverage(h->output);
    const int w = b.right - b.left + 1, ht = b.bottom - b.top + 1;
    EXPECT_NEAR(aspect > 0 ? double(w) / ht : double(ht) / w, 2.0, 0.15)
        << aspect << " " << w << " x " << ht;
  }
  const auto tenfold = view(kShowIris10x, 2, 0.3, 0), single = view(kShowIris1x, 20, 3, 0);
  EXPECT_EQ(tenfold->output.Bytes(), single->output.Bytes());
  const Box b = Coverage(single->output);
  EXPECT_NEAR(b.right - b.left + 1, 47, 2);  // 2 x 20.5 and the softness of 3 each side
}

TEST(Lenspull, ATransparentNeighbourhoodIsTransparentBlack) {
  Pull p;
  p.h.input.Generate([](int x, int y) {
    return x > 5 && x < 15 && y > 2 && y < 10 ? Px(0, 9, 9, 9) : Px(255, 200, 0, 0);
  });
  p.h.Set([](TestHost& host) {
    host.SetFixed(kMaxBlur, 2);
    host.SetLayerFrame(kControlLayer, 0, nullptr);  // every pixel at the maximum
  });
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  EXPECT_EQ(p.h.output.At(10, 6), Px(0, 0, 0, 0));
  EXPECT_EQ(p.h.output.At(0, 0), Px(255, 200, 0, 0));
  EXPECT_EQ(p.h.output.At(6, 6).alpha, 0);  // the alpha stays the input's
  EXPECT_GT(p.h.output.At(6, 6).red, 0);
}

TEST(Lenspull, ObscurationKeepsASharpForegroundClear) {
  // Left half near and in focus (depth 0, level 0), right half far and at the maximum; red on the
  // left, blue on the right. With obscuration the blue does not spill onto the red; a sharp
  // source spreads onto nothing, so the far side stays blue either way.
  for (bool obscure : {true, false}) {
    FxHarness h("Lenspull", 20, 6);
    TestWorld control(20, 6);
    control.Generate([](int x, int) { return Px(255, x < 10 ? 0 : 255, 0, 0); });
    h.input.Generate([](int x, int) { return x < 10 ? Px(255, 255, 0, 0) : Px(255, 0, 0, 255); });
    h.Set([&](TestHost& host) {
      host.SetFixed(kMaxBlur, 3);
      host.SetPopup(kAttribute, 1);
      host.SetFixed(kDepthOfField, 0);
      host.SetCheckbox(kObscure, obscure);
      host.SetLayerFrame(kControlLayer, 0, &control);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    if (obscure) {
      for (int x = 0; x < 10; ++x) EXPECT_EQ(h.output.At(x, 3), Px(255, 255, 0, 0)) << x;
    } else {
      EXPECT_GT(h.output.At(9, 3).blue, 20);
    }
    EXPECT_EQ(h.output.At(10, 3), Px(255, 0, 0, 255)) << obscure;
  }
}

TEST(Lenspull, AControlOfAnotherSizeIsConformedOrReadFromTheTopLeft) {
  // A near 4 x 3 control with the focus at 255: unconformed, its area is blurred and the rest (no
  // depth there: 255) sharp; conformed it covers the whole layer. A larger one is read only over
  // the layer's area.
  for (int size : {4, 40}) {
    for (bool conform : {false, true}) {
      FxHarness h("Lenspull", 20, 12);
      Pattern(h.input);
      TestWorld control(size, size == 4 ? 3 : 30);
      control.Fill(Px(255, 0, 0, 0));
      h.Set([&](TestHost& host) {
        host.SetPopup(kShow, kShowSharpZone);
        host.SetFixed(kMaxBlur, 2);
        host.SetFixed(kFocal, 255);
        host.SetFixed(kDepthOfField, 0);
        host.SetPopup(kAttribute, 1);
        host.SetCheckbox(kConform, conform);
        host.SetLayerFrame(kControlLayer, 0, &control);
      });
      ASSERT_EQ(h.Render(), PF_Err_NONE);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
          const bool covered = conform || size == 40 || (x < 4 && y < 3);
          ASSERT_EQ(h.output.At(x, y), covered ? Px(255, 0, 0, 0) : h.input.At(x, y))
              << size << " conform " << conform << " at " << x << "," << y;
        }
    }
  }
}

TEST(Lenspull, EveryWayOutChecksTheControlBackIn) {
  Pull none;
  none.h.Set([](TestHost& host) {
    host.SetFixed(kMaxBlur, 2);
    host.SetLayerFrame(kControlLayer, 0, nullptr);
  });
  ASSERT_EQ(none.h.Render(), PF_Err_NONE);
  // Cancels while the bank is built and during the gather (the abort check of every row).
  for (int n : {2, 8}) {
    Pull cancel;
    cancel.h.Set([](TestHost& host) { host.SetFixed(kMaxBlur, 2); });
    cancel.h.host.CancelAtProgressCall(n);
    EXPECT_EQ(cancel.h.Render(), PF_Interrupt_CANCEL) << n;
  }
  for (int n : {1, 15, 30}) {
    Pull cancel;
    cancel.h.Set([](TestHost& host) { host.SetFixed(kMaxBlur, 2); });
    cancel.h.host.CancelAtAbortCall(n);
    EXPECT_EQ(cancel.h.Render(), PF_Interrupt_CANCEL) << n;
  }
  // Each allocation the render makes (the bank builds only the levels some pixel has).
  for (int n : {1, 2, 3, 4}) {
    Pull f;
    f.h.Set([](TestHost& host) { host.SetFixed(kMaxBlur, 2); });
    f.h.host.FailAllocation(n);
    EXPECT_EQ(f.h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
