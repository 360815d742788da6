// Remove Dirt: dirt pixels take the mean of the clean pixels around them.
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

// Parameter indices start at 1; index 0 is the input layer, which the previous-frame tests supply
// through SetLayerFrame.
enum { kDirt = 1, kTolerance, kRadius, kBlend };
// Px takes alpha, red, green, blue. The alpha of 200 differs from the 255 of the clean pixels, so
// an averaged or replaced alpha would be noticed.
const PF_Pixel kBlack = Px(200, 0, 0, 0);

TEST(RemoveDirt, SingleSpeckTakesTheMeanOfItsNeighbours) {
  EffectHarness h(3, 3);
  h.input.Generate([](int x, int y) {
    // The + 1 and the constant green keep every generated pixel away from the black dirt colour.
    return Px(255, uint8_t(10 * x + 30 * y + 1), 50, uint8_t(9 * (x + y) + 1));
  });
  h.input.At(1, 1) = kBlack;
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  int r = 0, b = 0;
  // The eight neighbours sum to 328 in red and 152 in blue, so the speck becomes 41, 50, 19.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      if (x != 1 || y != 1) r += h.input.At(x, y).red, b += h.input.At(x, y).blue;
  EXPECT_EQ(h.output.At(1, 1), Px(200, uint8_t(r / 8), 50, uint8_t(b / 8))) << "alpha kept";
  EXPECT_EQ(h.output.At(0, 0), h.input.At(0, 0));
}

TEST(RemoveDirt, BlockKeepsItsCentreAndEdgesUseTheFrameOnly) {
  EffectHarness h(5, 5);
  h.input.Fill(Px(255, 100, 100, 100));
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) h.input.At(x, y) = kBlack;
  // One odd corner makes the mean at (1, 1) depend on exactly which pixels are counted: five clean
  // ones there, since three of its eight neighbours are dirt.
  h.input.At(0, 0) = Px(255, 40, 40, 40);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(2, 2), kBlack) << "no clean pixel in the centre's window";
  EXPECT_EQ(h.output.At(1, 1), Px(200, 88, 88, 88)) << "(40 + 4 * 100) / 5 clean neighbours";
  // The clean neighbours here are the three pixels of row 0 from x 1 to 3, all 100; the 40 at the
  // corner is out of reach.
  EXPECT_EQ(h.output.At(2, 1), Px(200, 100, 100, 100));
}

TEST(RemoveDirt, ToleranceWidensTheDirtRange) {
  EffectHarness h(3, 1);
  h.input.At(0, 0) = Px(255, 90, 90, 90);
  // Off black by at most 3 levels: outside tolerance 0 but within 5. Once it counts as dirt it
  // takes (90 + 30) / 2 = 60.
  h.input.At(1, 0) = Px(255, 3, 0, 2);
  h.input.At(2, 0) = Px(255, 30, 30, 30);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 0), h.input.At(1, 0)) << "tolerance 0: exactly the dirt colour only";
  h.Set([](TestHost& host) { host.SetFixed(kTolerance, 0.02); });  // 5 levels
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 0), Px(255, 60, 60, 60));
}

TEST(RemoveDirt, PreviousFrameGivesTheMeansAndTheFirstFrameUsesTheCurrent) {
  EffectHarness h(3, 1);
  TestWorld previous(3, 1);
  previous.Fill(Px(255, 20, 20, 20));
  h.input.Fill(Px(255, 60, 60, 60));
  h.input.At(1, 0) = kBlack;
  h.host.InData().time_step = 10;
  // previous is captured by reference, so it must outlive the renders that use it.
  h.Set([&previous](TestHost& host) {
    host.SetPopup(kBlend, 2);
    host.SetLayerFrame(0, host.InData().current_time - host.InData().time_step, &previous);
  });
  // At time 10 with a step of 10 the previous frame lies at time 0, where the layer of 20s is
  // registered.
  h.host.InData().current_time = 10;
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 0), Px(200, 20, 20, 20));
  EXPECT_EQ(h.output.At(0, 0), Px(255, 60, 60, 60)) << "clean pixels come from the current frame";
  // Each layer frame checked out during the render has to be checked in again.
  EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
  // Time 5 is less than one step, so there is no earlier frame and the mean comes from the current
  // 60s.
  h.host.InData().current_time = 5;
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 0), Px(200, 60, 60, 60));
}

TEST(RemoveDirt, AllDirtInThePreviousWindowTakesThePreviousPixel) {
  EffectHarness h(3, 1);
  TestWorld previous(3, 1);
  previous.Fill(kBlack);
  // The centre is black like its neighbours but has its own alpha. The expected alpha of 9 shows
  // that only the colour comes from the previous frame.
  previous.At(1, 0) = Px(255, 0, 0, 0);
  h.input.Fill(Px(255, 60, 60, 60));
  h.input.At(1, 0) = Px(9, 0, 0, 0);
  h.host.InData().time_step = 1;
  h.host.InData().current_time = 1;
  h.Set([&previous](TestHost& host) {
    host.SetPopup(kBlend, 2), host.SetLayerFrame(0, 0, &previous);
  });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(1, 0), Px(9, 0, 0, 0));
}

TEST(RemoveDirt, ProgressCancelStops) {
  EffectHarness h(2, 4);
  // The four rows leave room for a second progress call; the cancel code it returns must come back
  // from the render unchanged.
  h.host.CancelAtProgressCall(2);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
}

}  // namespace
