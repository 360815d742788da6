// Difference Matte: the layer against the reference layer, pixel by pixel.
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

// Parameter numbers as the effect registers them; they start at 1 because index 0 is the input
// layer.
enum { kMode = 1, kMinTol, kMaxTol, kLayer, kInvert, kMerge, kView };

// An effect harness with a second frame connected as the reference layer. The stored setting
// captures `this`, so a Fixture must not be copied or moved: the setting would still point at the
// old object's reference frame.
struct Fixture {
  Fixture(int w, int h) : harness(w, h), reference(w, h) {
    harness.Set([this](TestHost& host) {
      host.SetLayerFrame(kLayer, host.InData().current_time, &reference);
    });
  }
  EffectHarness harness;
  TestWorld reference;
};

TEST(DifferenceMatte, IdenticalLayersStayOpaqueAndFarOnesVanish) {
  Fixture f(2, 1);
  f.harness.input.At(0, 0) = Px(255, 10, 20, 30);
  f.harness.input.At(1, 0) = Px(255, 200, 200, 200);
  f.reference.At(0, 0) = Px(255, 10, 20, 30);
  f.reference.At(1, 0) = Px(255, 60, 60, 60);  // difference 140
  ASSERT_EQ(f.harness.Render(), PF_Err_NONE);
  EXPECT_EQ(f.harness.output.At(0, 0).alpha, 255);
  EXPECT_EQ(f.harness.output.At(1, 0).alpha, 0);
  // A checked-out layer has to be checked in again by the end of each render, whatever its
  // outcome; several tests here look at this count.
  EXPECT_EQ(f.harness.host.OutstandingCheckouts(), 0);
  // Set adds to the settings already there, so the reference layer stays connected for the second
  // render.
  f.harness.Set([](TestHost& host) { host.SetCheckbox(kInvert, true); });
  ASSERT_EQ(f.harness.Render(), PF_Err_NONE);
  EXPECT_EQ(f.harness.output.At(0, 0).alpha, 0);
  EXPECT_EQ(f.harness.output.At(1, 0).alpha, 255);
}

TEST(DifferenceMatte, RgbDifferenceIsTheMeanOfTheChannelsAndTolerancesSwap) {
  for (bool swapped : {false, true}) {
    Fixture f(1, 1);
    f.harness.input.At(0, 0) = Px(255, 100, 100, 100);
    // Absolute differences, since green falls while red and blue rise: (30 + 60 + 90) / 3 = 60.
    // With signed ones the mean would be 20.
    f.reference.At(0, 0) = Px(255, 130, 40, 190);  // 30, 60, 90: d = 60
    f.harness.Set([swapped](TestHost& host) {
      // Both orders must give the same ramp over 0 to 255, so a minimum above the maximum is
      // accepted.
      host.SetSlider(kMinTol, swapped ? 255 : 0), host.SetSlider(kMaxTol, swapped ? 0 : 255);
      host.SetPopup(kView, 2);
    });
    ASSERT_EQ(f.harness.Render(), PF_Err_NONE);
    EXPECT_EQ(f.harness.output.At(0, 0), Px(255, 195, 195, 195)) << "matte 255 - 60, opaque";
  }
}

TEST(DifferenceMatte, NoLayerCopiesTheInputWhateverTheView) {
  EffectHarness h(3, 2);
  h.input.Generate([](int x, int y) { return Px(uint8_t(x * 50), uint8_t(y * 90), 7, 9); });
  // View 4 shows the reference layer, which is not there, so the input is passed through with its
  // own alpha.
  h.Set([](TestHost& host) { host.SetPopup(kView, 4); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
  EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
}

TEST(DifferenceMatte, ViewsAndMerge) {
  Fixture f(1, 1);
  f.harness.input.At(0, 0) = Px(40, 100, 100, 100);
  f.reference.At(0, 0) = Px(255, 1, 2, 3);
  struct {
    int32_t merge, view;
    PF_Pixel expected;
  } cases[] = {
      // d = (99 + 98 + 97) / 3 = 98, below the tolerances: matte 255.
      {1, 1, Px(255, 100, 100, 100)}, {2, 1, Px(40, 100, 100, 100)},
      {3, 1, Px(255, 100, 100, 100)}, {2, 2, Px(255, 255, 255, 255)},
      {2, 3, Px(255, 100, 100, 100)}, {1, 4, Px(255, 1, 2, 3)},
  };
  for (const auto& c : cases) {
    // Keeps the first setting, the reference layer added by Fixture, and drops those of the
    // previous case. With a matte of 255, merge 2 shows the input alpha of 40 while merges 1 and 3
    // give 255; views 2 to 4 come out opaque.
    f.harness.settings.resize(1);
    f.harness.Set(
        [&c](TestHost& host) { host.SetPopup(kMerge, c.merge), host.SetPopup(kView, c.view); });
    ASSERT_EQ(f.harness.Render(), PF_Err_NONE);
    EXPECT_EQ(f.harness.output.At(0, 0), c.expected) << c.merge << "/" << c.view;
  }
}

TEST(DifferenceMatte, SmallerReferenceIsReadOnlyInsideItself) {
  EffectHarness h(4, 3);
  TestWorld small(2, 2);
  small.Fill(Px(255, 9, 9, 9));
  h.input.Fill(Px(255, 9, 9, 9));
  h.Set([&small](TestHost& host) {
    host.SetLayerFrame(kLayer, host.InData().current_time, &small), host.SetPopup(kView, 4);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 1), Px(255, 9, 9, 9));
  // Outside the 2 by 2 reference the view is opaque black rather than a read beyond the frame.
  EXPECT_EQ(h.output.At(3, 2), Px(255, 0, 0, 0));
}

TEST(DifferenceMatte, ProgressCancelStopsAndChecksIn) {
  Fixture f(2, 3);
  // Stops at the very first progress call; the reference layer must be checked in on this path
  // too.
  f.harness.host.CancelAtProgressCall(1);
  EXPECT_EQ(f.harness.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(f.harness.host.OutstandingCheckouts(), 0);
}

PF_Err PF_CALL FailingHue(PF_EffectRef, PF_Pixel*, int32_t*) { return PF_Err_INVALID_CALLBACK; }

TEST(DifferenceMatte, HsvHueFailureEndsTheRender) {
  Fixture f(2, 2);
  f.harness.host.Utils().colorCB.Hue = FailingHue;
  // Mode 2 compares in HSV and so calls the host's Hue function. Its error must become the result
  // of the render, and the layer must still be checked in.
  f.harness.Set([](TestHost& host) { host.SetPopup(kMode, 2); });
  EXPECT_EQ(f.harness.Render(), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(f.harness.host.OutstandingCheckouts(), 0);
}

}  // namespace
