// "Multi Soften": the fixed blur mixed with the sharp input by a control layer's attribute.
#include "plugins/AELib/FrameBuffer.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum {
  kBlurType = 1,
  kBlurAmount,
  kBlurAlpha,
  kControlLayer,
  kStretch,
  kAttribute,
  kGain,
  kInvert,
  kBlend
};

// A red line in an opaque row: the box of radius 1 gives 85 beside and on it.
void Line(TestWorld& w) {
  w.Generate([&](int x, int) { return Px(255, x == w.Width() / 2 ? 255 : 0, 0, 0); });
}

// The control is read from its red channel, so a grey's value is the control value itself.
struct Soften {
  FxHarness h;
  TestWorld control;
  Soften(int width, int cw, int ch) : h("Multisoften", width, 1), control(cw, ch) {
    Line(h.input);
    h.Set([this](TestHost& host) {
      host.SetPopup(kBlurType, 1);
      host.SetFixed(kBlurAmount, 1);
      host.SetPopup(kAttribute, 1);
      host.SetLayerFrame(kControlLayer, 0, &control);
    });
  }
};

// The framework's box blur of radius 1 of the harness's input.
TestWorld Blurred(FxHarness& h) {
  TestWorld want(h.input.Width(), h.input.Height());
  FrameworkScope scope(h.host, want.World());
  aelib::FrameBuffer w(*want.World());
  w.BoxBlur(1 << 16, h.input.World());
  return want;
}

TEST(Multisoften, Parameters) {
  FxHarness h("Multisoften", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 9u);
  EXPECT_EQ(h.host.NamesText(0), "Faster|Better");
  EXPECT_EQ(d[0].u.pd.dephault, 2);
  EXPECT_EQ(d[1].u.fd.valid_max, 100 << 16);
  EXPECT_EQ(d[1].u.fd.slider_max, 10 << 16);
  EXPECT_EQ(d[3].param_type, PF_Param_LAYER);
  EXPECT_STREQ(d[3].name, "Control Layer");
  EXPECT_EQ(h.host.NamesText(4), "Stretch On");
  EXPECT_EQ(h.host.NamesText(5), "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness");
  EXPECT_EQ(d[5].u.pd.dephault, 5);
  EXPECT_EQ(d[6].u.fd.dephault, 1 << 16);
  EXPECT_EQ(d[6].u.fd.valid_max, 10 << 16);
  EXPECT_EQ(h.host.NamesText(7), "Invert Control");
}

TEST(Multisoften, AmountZeroReturnsTheInputWhateverTheOtherSettings) {
  Soften s(5, 5, 1);
  s.control.Fill(Px(255, 255, 255, 255));
  s.h.Set([](TestHost& host) {
    host.SetFixed(kBlurAmount, 0);
    host.SetFixed(kGain, 3);
    host.SetCheckbox(kInvert, true);
    host.SetFixed(kBlend, 0.5);
  });
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  EXPECT_EQ(s.h.output.Bytes(), s.h.input.Bytes());
}

TEST(Multisoften, TheControlMixesSharpAndBlurred) {
  // The line's pixel is 255 sharp and 85 blurred.
  struct Case {
    uint8_t control;
    double gain;
    bool invert;
    uint8_t red;
  } cases[] = {
      {255, 1, false, 85},                           // full control: the blur
      {0, 1, false, 255},                            // none: the sharp input
      {128, 1, false, 169},                          // u = 129: (126 x 255 + 129 x 85) / 255
      {128, 2, false, 85},                           // the gain saturates 128 and above
      {64, 2, false, 169},                           // u = 129
      {255, 0.5, false, 170}, {0, 1, true, 85},      // inverted: black is blurred
      {255, 1, true, 255},    {255, 0, false, 255},  // no gain: sharp
  };
  for (const Case& c : cases) {
    Soften s(5, 5, 1);
    s.control.Fill(Px(255, c.control, c.control, c.control));
    s.h.Set([&](TestHost& host) {
      host.SetFixed(kGain, c.gain);
      host.SetCheckbox(kInvert, c.invert);
    });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    EXPECT_EQ(s.h.output.At(2, 0), Px(255, c.red, 0, 0))
        << int(c.control) << " gain " << c.gain << " invert " << c.invert;
  }
}

TEST(Multisoften, WithoutAControlLayerTheWholeLayerIsBlurred) {
  FxHarness h("Multisoften", 7, 1);
  Line(h.input);
  h.Set([](TestHost& host) {
    host.SetPopup(kBlurType, 1);
    host.SetFixed(kBlurAmount, 1);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), Blurred(h).Bytes());
}

TEST(Multisoften, AnUnstretchedControlIsCentredAndNeverReadPastItsEdges) {
  // Smaller: a black 3 x 1 control over 7 pixels covers x = 2..4, which stay sharp; the border
  // is fully blurred. Larger: the 11 x 5 control's centre row, columns 2..8, is the one read.
  for (bool larger : {false, true}) {
    Soften s(7, larger ? 11 : 3, larger ? 5 : 1);
    s.control.Generate([&](int x, int y) {
      const bool read = !larger || (y == 2 && x >= 4 && x <= 6);
      return read ? Px(255, 0, 0, 0) : Px(255, 255, 255, 255);
    });
    s.h.Set([](TestHost& host) { host.SetCheckbox(kStretch, false); });
    ASSERT_EQ(s.h.Render(), PF_Err_NONE);
    const TestWorld blurred = Blurred(s.h);
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(s.h.output.At(x, 0), x >= 2 && x <= 4 ? s.h.input.At(x, 0) : blurred.At(x, 0))
          << "larger " << larger << " x " << x;
  }
}

TEST(Multisoften, AStretchedControlCoversTheWholeLayer) {
  Soften s(7, 1, 1);
  s.control.Fill(Px(255, 0, 0, 0));
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  EXPECT_EQ(s.h.output.Bytes(), s.h.input.Bytes());
}

TEST(Multisoften, BlurAlphaOffKeepsTheInputsAlphaUnderTheMix) {
  Soften s(5, 5, 1);
  s.h.input.Generate([](int x, int) { return Px(x == 2 ? 255 : 0, 255, 0, 0); });
  s.control.Fill(Px(255, 255, 255, 255));
  s.h.Set([](TestHost& host) { host.SetCheckbox(kBlurAlpha, false); });
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(s.h.output.At(x, 0).alpha, x == 2 ? 255 : 0) << x;
}

TEST(Multisoften, EveryWayOutChecksTheControlBackIn) {
  // Render checks the balance after each: no layer chosen, a cancel, a refused allocation while
  // the control is extracted.
  Soften s(7, 3, 1);
  s.h.Set([](TestHost& host) { host.SetLayerFrame(kControlLayer, 0, nullptr); });
  ASSERT_EQ(s.h.Render(), PF_Err_NONE);
  Soften c(7, 3, 1);
  c.h.host.CancelAtProgressCall(3);
  EXPECT_EQ(c.h.Render(), PF_Interrupt_CANCEL);
  // Every allocation of a stretched control's render refused in turn.
  Soften good(7, 3, 1);
  const int before = good.h.host.Allocations();
  ASSERT_EQ(good.h.Render(), PF_Err_NONE);
  const int count = good.h.host.Allocations() - before;
  EXPECT_GE(count, 3);
  for (int n = 1; n <= count; ++n) {
    Soften f(7, 3, 1);
    f.h.host.FailAllocation(n);
    EXPECT_EQ(f.h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
