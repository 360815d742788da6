// "Depth Pull": each pixel the tent average of the input over a radius set by the control layer's
// distance from the focal level, read from a summed-area table.
#include "plugins/AELib/SummedAreaTable.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace pftest;

namespace {

enum {
  kMaxBlur = 1,
  kFocalPoint,
  kDepthOfField,
  kControlLayer,
  kStretch,
  kAttribute,
  kInvert,
  kBlend
};

void Pattern(TestWorld& w) {
  w.Generate([](int x, int y) {
    return Px(255, uint8_t((x * 37 + y * 11) & 255), uint8_t(x * 9), uint8_t(y * 17));
  });
}

// The tables' tent at every pixel by a radius of its position (16.16 pixels).
template <class Table>
TestWorld Tents(FxHarness& h, int pad, const std::function<PF_Fixed(int, int)>& radius) {
  TestWorld want(h.input.Width(), h.input.Height());
  FrameworkScope scope(h.host, want.World());
  Table table(h.input.World(), pad);
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) want.At(x, y) = table.TentAtFraction(x, y, radius(x, y));
  return want;
}

struct Pull {
  FxHarness h{"Depthpull", 12, 8};
  TestWorld control{12, 8};
  Pull() {
    Pattern(h.input);
    h.Set([this](TestHost& host) {
      host.SetPopup(kAttribute, 1);  // red: a grey's value is the depth itself
      host.SetLayerFrame(kControlLayer, 0, &control);
    });
  }
};

TEST(Depthpull, Parameters) {
  FxHarness h("Depthpull", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_STREQ(d[0].name, "Max Blur");
  EXPECT_EQ(d[0].u.fd.dephault, 10 << 16);
  EXPECT_EQ(d[0].u.fd.valid_max, 200 << 16);
  EXPECT_EQ(d[0].u.fd.slider_max, 50 << 16);
  EXPECT_STREQ(d[1].name, "Focal Point");
  EXPECT_EQ(d[1].u.fd.display_flags, PF_ValueDisplayFlag_PERCENT);
  EXPECT_EQ(d[2].u.fd.dephault, 1 << 16);
  EXPECT_EQ(d[3].param_type, PF_Param_LAYER);
  EXPECT_EQ(h.host.NamesText(4), "Stretch On");
  EXPECT_EQ(d[5].u.pd.dephault, 5);
  EXPECT_EQ(h.host.NamesText(6), "Invert Control");
}

TEST(Depthpull, MaxBlurZeroReturnsTheInput) {
  Pull p;
  p.h.Set([](TestHost& host) { host.SetFixed(kMaxBlur, 0); });
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  EXPECT_EQ(p.h.output.Bytes(), p.h.input.Bytes());
}

TEST(Depthpull, WithoutAControlLayerTheWholeLayerTakesTheMaximum) {
  struct Case {
    double maxBlur, gain;
    PF_Fixed radius;
  } cases[] = {
      {3, 1, 3 << 16},                            // 255 x 1: the full maximum
      {3, 0.5, PF_Fixed(3 * 65536 * 127 / 255)},  // 127 of 255
      {3, 0, 0},                                  // no gain: sharp
      {4.5, 4, PF_Fixed(4.5 * 65536)},            // capped at 255
  };
  for (const Case& c : cases) {
    FxHarness h("Depthpull", 12, 8);
    Pattern(h.input);
    h.Set([&](TestHost& host) {
      host.SetFixed(kMaxBlur, c.maxBlur);
      host.SetFixed(kDepthOfField, c.gain);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const TestWorld want = Tents<aelib::SummedAreaTable>(h, 10, [&](int, int) { return c.radius; });
    EXPECT_EQ(h.output.Bytes(), want.Bytes()) << c.maxBlur << " gain " << c.gain;
    if (c.radius == 0) {
      EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
    }
  }
}

TEST(Depthpull, ADepthRampBlursByTheDistanceFromTheFocalLevel) {
  // Depth 0 .. 253 across the row; a focal point of 50 % is level 127.
  for (bool invert : {false, true}) {
    Pull p;
    p.control.Generate([](int x, int) { return Px(255, uint8_t(x * 23), 0, 0); });
    p.h.Set([&](TestHost& host) {
      host.SetFixed(kMaxBlur, 6);
      host.SetFixed(kFocalPoint, 0.5);
      host.SetCheckbox(kInvert, invert);
    });
    ASSERT_EQ(p.h.Render(), PF_Err_NONE);
    const TestWorld want = Tents<aelib::SummedAreaTable>(p.h, 10, [&](int x, int) {
      const int v = invert ? 255 - x * 23 : x * 23;
      return PF_Fixed(int64_t(6 << 16) * std::abs(127 - v) / 255);
    });
    EXPECT_EQ(p.h.output.Bytes(), want.Bytes()) << "invert " << invert;
  }
}

TEST(Depthpull, PixelsAtTheFocalLevelStaySharp) {
  Pull p;
  p.control.Generate([](int x, int) { return Px(255, x < 6 ? 127 : 255, 0, 0); });
  p.h.Set([](TestHost& host) { host.SetFixed(kFocalPoint, 0.5); });  // level 127
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(p.h.output.At(x, y), p.h.input.At(x, y)) << x << "," << y;
  EXPECT_NE(p.h.output.At(9, 4), p.h.input.At(9, 4));
}

TEST(Depthpull, AboveFiftyPixelsTheFloatTableTakesOver) {
  std::vector<std::vector<uint8_t>> outputs;
  for (double maxBlur : {50.5, 51.0, 80.0}) {
    FxHarness h("Depthpull", 12, 8);
    Pattern(h.input);
    h.Set([&](TestHost& host) { host.SetFixed(kMaxBlur, maxBlur); });
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    const PF_Fixed r = PF_Fixed(maxBlur * 65536);
    const TestWorld want =
        maxBlur < 51
            ? Tents<aelib::SummedAreaTable>(h, 54, [&](int, int) { return r; })
            : Tents<aelib::FloatSummedAreaTable>(h, int(maxBlur) + 5, [&](int, int) { return r; });
    EXPECT_EQ(h.output.Bytes(), want.Bytes()) << maxBlur;
    outputs.push_back(h.output.Bytes());
  }
  // Either side of the switch the result is the same kind: within a level or two.
  for (size_t k = 0; k < outputs[0].size(); ++k) ASSERT_NEAR(outputs[0][k], outputs[1][k], 2) << k;
}

TEST(Depthpull, AnUnstretchedSmallControlCoversTheTopLeftOnly) {
  // A focal-level 4 x 3 control keeps its area sharp; the rest has no depth and takes the full
  // blur. A control larger than the layer is read only over the layer's area.
  for (int size : {4, 20}) {
    Pull p;
    TestWorld control(size, size == 4 ? 3 : 20);
    control.Fill(Px(255, 0, 0, 0));
    p.h.Set([&](TestHost& host) {
      host.SetCheckbox(kStretch, false);
      host.SetLayerFrame(kControlLayer, 0, &control);
    });
    ASSERT_EQ(p.h.Render(), PF_Err_NONE);
    const TestWorld want = Tents<aelib::SummedAreaTable>(p.h, 14, [&](int x, int y) {
      return x < size && y < (size == 4 ? 3 : 20) ? 0 : PF_Fixed(10 << 16);
    });
    EXPECT_EQ(p.h.output.Bytes(), want.Bytes()) << size;
  }
}

TEST(Depthpull, AStretchedControlCoversTheWholeLayer) {
  Pull p;
  TestWorld control(3, 2);
  control.Fill(Px(255, 0, 0, 0));
  p.h.Set([&](TestHost& host) { host.SetLayerFrame(kControlLayer, 0, &control); });
  ASSERT_EQ(p.h.Render(), PF_Err_NONE);
  EXPECT_EQ(p.h.output.Bytes(), p.h.input.Bytes());
}

TEST(Depthpull, EveryWayOutChecksTheControlBackIn) {
  // Render checks the balance after each: no layer chosen, a cancel, each allocation refused.
  Pull none;
  none.h.Set([](TestHost& host) { host.SetLayerFrame(kControlLayer, 0, nullptr); });
  ASSERT_EQ(none.h.Render(), PF_Err_NONE);
  Pull cancel;
  cancel.h.host.CancelAtProgressCall(2);
  EXPECT_EQ(cancel.h.Render(), PF_Interrupt_CANCEL);
  Pull good;
  TestWorld small(3, 2);
  good.h.Set([&](TestHost& host) { host.SetLayerFrame(kControlLayer, 0, &small); });
  const int before = good.h.host.Allocations();
  ASSERT_EQ(good.h.Render(), PF_Err_NONE);
  const int count = good.h.host.Allocations() - before;
  EXPECT_GE(count, 4);
  for (int n = 1; n <= count; ++n) {
    Pull f;
    f.h.Set([&](TestHost& host) { host.SetLayerFrame(kControlLayer, 0, &small); });
    f.h.host.FailAllocation(n);
    EXPECT_EQ(f.h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
