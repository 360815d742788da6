/*
 * Renders a 256 by 1 ramp through the effect and compares the output row with values worked out
 * per level. Column x holds colour level x, so an index into the returned row is also the input
 * level.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

struct TintRun {
  PF_Pixel black, white;
  double amount;
};

// Level x in every channel of column x; returns the output row.
std::vector<PF_Pixel> Tint(const TintRun& run) {
  EffectHarness h(256, 1);
  // Alpha comes first in Px and runs against the colour; 255 - x never equals x, so swapped
  // channels show.
  h.input.Generate(
      [](int x, int) { return Px(uint8_t(255 - x), uint8_t(x), uint8_t(x), uint8_t(x)); });
  h.Set([=](TestHost& host) {
    host.Param(1).u.cd.value = run.black;
    host.Param(2).u.cd.value = run.white;
    host.SetFixed(3, run.amount);
  });
  // ASSERT_ macros return void, so a helper that returns a row needs EXPECT_.
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  std::vector<PF_Pixel> row;
  for (int x = 0; x < 256; ++x) {
    row.push_back(h.output.At(x, 0));
    EXPECT_EQ(row.back().alpha, 255 - x) << "alpha kept";
  }
  return row;
}

const PF_Pixel kBlack = Px(255, 0, 0, 0), kWhite = Px(255, 255, 255, 255),
               kRed = Px(255, 255, 0, 0);

TEST(Tint, ZeroAmountAndDefaultColoursAreIdentity) {
  // At amount 0 the colours must not matter, hence the odd red and black pair.
  for (const TintRun& run : {TintRun{kRed, kBlack, 0}, TintRun{kBlack, kWhite, 100}}) {
    const std::vector<PF_Pixel> row = Tint(run);
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(row[size_t(i)], Px(uint8_t(255 - i), uint8_t(i), uint8_t(i), uint8_t(i))) << i;
  }
}

TEST(Tint, BlackToRedMakesRedFullAndLeavesGreenAndBlue) {
  const std::vector<PF_Pixel> row = Tint({kRed, kWhite, 100});
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(row[size_t(i)].red, 255) << i;
    EXPECT_EQ(row[size_t(i)].green, i) << i;
    EXPECT_EQ(row[size_t(i)].blue, i) << i;
  }
}

TEST(Tint, HalfAmountTowardBlackHalvesRoundingDown) {
  const std::vector<PF_Pixel> row = Tint({kBlack, kBlack, 50});
  // Half is 32768 in 16.16 fixed point: level 255 gives 127.5, cut to 127.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(row[size_t(i)].green, (i * 32768) >> 16) << i;
}

TEST(Tint, SwappedColoursInvert) {
  const std::vector<PF_Pixel> row = Tint({kWhite, kBlack, 100});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(row[size_t(i)].blue, 255 - i) << i;
}

TEST(Tint, ParametersAreTwoColoursAndTheAmount) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  // Stops before the indexing below; definition 0 is the host's parameter 1.
  ASSERT_EQ(host.Definitions().size(), 3u);
  EXPECT_EQ(host.Definitions()[0].param_type, PF_Param_COLOR);
  EXPECT_EQ(host.Definitions()[0].u.cd.dephault, kBlack);
  EXPECT_EQ(host.Definitions()[1].u.cd.dephault, kWhite);
  EXPECT_STREQ(host.Definitions()[2].name, "Amount to Tint");
}

}  // namespace
