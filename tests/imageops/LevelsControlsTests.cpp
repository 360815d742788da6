// The levels dialog's rules between its controls and the settings: the gamma slider's log scale
// both ways, and the input thumbs kept from crossing.
#include <gtest/gtest.h>

#include "imageops/adjust/Adjust.h"
#include "imageops/adjust/LevelsFiles.h"

namespace {

using namespace imageops;

TEST(LevelsControls, TheGammaSliderRunsALogScaleBothWays) {
  // Position to gamma x 100: trunc(100 x 10^((s - 100) / 100)).
  const struct {
    SInt32 position;
    SInt16 gamma;
  } toGamma[] = {
      {0, 10}, {100, 100}, {200, 1000}, {130, 199}, {129, 194}, {50, 31}, {-20, 10}, {250, 1000},
  };
  for (const auto& c : toGamma) EXPECT_EQ(LevelsGammaAtSlider(c.position), c.gamma) << c.position;
  // Gamma x 100 back to a position: trunc(100 x log10(g / 100) + 100).
  const struct {
    SInt32 gamma;
    SInt32 position;
  } toPosition[] = {
      {10, 0}, {100, 100}, {1000, 200}, {199, 129}, {200, 130}, {50, 69}, {5, 0}, {2000, 200},
  };
  for (const auto& c : toPosition) EXPECT_EQ(LevelsSliderAtGamma(c.gamma), c.position) << c.gamma;
  // A remembered 1.99 reopens at 129 and reads back as 1.94; 1.00 stays.
  EXPECT_EQ(LevelsGammaAtSlider(LevelsSliderAtGamma(199)), 194);
  EXPECT_EQ(LevelsGammaAtSlider(LevelsSliderAtGamma(100)), 100);
  // A position read back through its gamma lands on it or a little below: at the low end, where
  // a whole step of the field spans several positions, up to 4 below.
  for (SInt32 s = 0; s <= 200; ++s) {
    const SInt32 back = LevelsSliderAtGamma(LevelsGammaAtSlider(s));
    EXPECT_LE(back, s) << s;
    EXPECT_GE(back, s - 4) << s;
  }
}

// The dialog's gamma keeps a typed, loaded or remembered value as it is; the slider shows it at the
// position below and gives its own position's value only when moved. A loaded 1.99 goes back into
// a saved file as 1.99.
TEST(LevelsControls, TheGammaKeepsItsValueAndTheSliderOnlyShowsIt) {
  const struct {
    SInt32 taken;
    SInt16 gamma;
    SInt32 position;
  } cases[] = {{199, 199, 129}, {194, 194, 128},   {100, 100, 100}, {56, 56, 74},
               {10, 10, 0},     {1000, 1000, 200}, {5, 10, 0},      {2500, 1000, 200}};
  for (const auto& c : cases) {
    LevelsGammaControl gamma;
    gamma.Take(c.taken);
    EXPECT_EQ(gamma.Gamma(), c.gamma) << c.taken;
    EXPECT_EQ(gamma.SliderPosition(), c.position) << c.taken;
  }
  LevelsGammaControl gamma;
  EXPECT_EQ(gamma.Gamma(), 100);
  gamma.Take(199);
  gamma.SliderMoved(gamma.SliderPosition());  // the thumb moved onto its own place
  EXPECT_EQ(gamma.Gamma(), 194);
  gamma.SliderMoved(130);
  EXPECT_EQ(gamma.Gamma(), 199);

  LevelsFileRecord stored;
  stored[0].gamma = 199;
  stored[1].gamma = 56;
  const auto bytes = WriteLevelsFile(stored);
  LevelsFileRecord back = ReadLevelsFile(bytes.data(), bytes.size());
  for (colour::LevelsSettings& channel : back) {
    LevelsGammaControl shown;
    shown.Take(channel.gamma);
    channel.gamma = shown.Gamma();
  }
  EXPECT_EQ(WriteLevelsFile(back), bytes);
}

TEST(LevelsControls, TheInputThumbsDoNotCross) {
  const colour::LevelsSettings stored{40, 200, 0, 255, 100};
  const struct {
    const char* what;
    bool blackMoved;
    SInt32 black, white;  // the thumbs after the move
    bool held;
    SInt32 heldBlack, heldWhite;
  } cases[] = {
      {"black below white", true, 120, 200, false, 120, 200},
      {"black onto white", true, 200, 200, false, 200, 200},
      {"black past white", true, 230, 200, true, 200, 200},
      {"white above black", false, 40, 90, false, 40, 90},
      {"white onto black", false, 40, 40, false, 40, 40},
      {"white past black", false, 40, 10, true, 40, 40},
      // Only the moved thumb is judged, against the other's stored place.
      {"black moved, white below the stored black", true, 40, 10, false, 40, 10},
  };
  for (const auto& c : cases) {
    SInt32 black = c.black, white = c.white;
    EXPECT_EQ(ConstrainLevelsInput(stored, c.blackMoved, black, white), c.held) << c.what;
    EXPECT_EQ(black, c.heldBlack) << c.what;
    EXPECT_EQ(white, c.heldWhite) << c.what;
  }
}

}  // namespace
