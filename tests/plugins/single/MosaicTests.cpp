/*
 * Checks the mosaic effect's block grid on small generated frames. Each test gives a Grid to
 * Apply, renders through an EffectHarness and compares pixels with values worked out from the
 * block edges, or two renders with each other. A block is filled with its truncated average, or
 * with its centre pixel when sharp is set.
 */
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

// With link set, across also sets the number of blocks down.
struct Grid {
  int32_t channels;
  bool link;
  int32_t across, down;
  bool sharp;
};

void Apply(EffectHarness& m, const Grid& g) {
  m.Set([=](TestHost& host) {
    host.SetPopup(1, g.channels);
    host.SetCheckbox(2, g.link);
    host.SetSlider(3, g.across);
    host.SetSlider(4, g.down);
    host.SetCheckbox(5, g.sharp);
  });
}

// Red is 0 in the upper row and 255 in the lower, so the average is 4 * 255 / 8 = 127.5, cut to
// 127. The centre sample is in the lower row and gives 255. Entry 3 is red alone, so the other
// bytes must stay.
TEST(Mosaic, OneBlockAveragesTruncatingOrSamplesTheCentre) {
  for (bool sharp : {false, true}) {
    EffectHarness m(4, 2);
    m.input.Generate(
        [](int x, int y) { return Px(uint8_t(x), uint8_t(y ? 255 : 0), uint8_t(x * 10), 7); });
    Apply(m, {3, true, 1, 1, sharp});
    ASSERT_EQ(m.Render(), PF_Err_NONE);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(m.output.At(x, y), Px(uint8_t(x), sharp ? 255 : 127, uint8_t(x * 10), 7))
            << sharp << x << y;
  }
}

// Edge i lies at i * 10 / 3 rounded down, which leaves the last block four pixels wide; its centre
// is (6 + 10) / 2 = 8.
TEST(Mosaic, BlockEdgesFollowTruncatedDivision) {
  EffectHarness m(10, 1);
  m.input.Generate([](int x, int) { return Px(255, uint8_t(x * 10), 0, 0); });
  Apply(m, {1, true, 3, 3, true});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  // Boundaries 0, 3, 6, 10; centres 1, 4, 8.
  const uint8_t expected[10] = {10, 10, 10, 40, 40, 40, 80, 80, 80, 80};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(m.output.At(x, 0).red, expected[x]) << x;
}

TEST(Mosaic, MoreBlocksThanPixelsGivesTheInput) {
  EffectHarness m(72, 48);
  m.input.Generate([](int x, int y) {
    return Px(uint8_t(x * y), uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y));
  });
  for (int32_t channels = 1; channels <= 6; ++channels) {
    // One harness serves all six entries, so the previous entry's settings are dropped first.
    m.settings.clear();
    Apply(m, {channels, true, 2000, 1, false});
    ASSERT_EQ(m.Render(), PF_Err_NONE);
    EXPECT_EQ(m.output.Bytes(), m.input.Bytes()) << channels;
  }
}

TEST(Mosaic, LinkVerticalIgnoresVerticalBlocks) {
  auto render = [](bool link, int32_t down) {
    EffectHarness m(12, 12);
    m.input.Generate(
        [](int x, int y) { return Px(255, uint8_t(x * 20), uint8_t(y * 20), uint8_t(x * y)); });
    Apply(m, {2, link, 3, down, false});
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this lambda
    // returns the bytes.
    EXPECT_EQ(m.Render(), PF_Err_NONE);
    return m.output.Bytes();
  };
  EXPECT_EQ(render(true, 1), render(false, 3));
  // Without this the equality above would also hold if the vertical count never had an effect.
  EXPECT_NE(render(false, 1), render(false, 3));
}

TEST(Mosaic, AlphaChannelLeavesColoursAndRGBAveragesInSinglePrecision) {
  EffectHarness m(6, 6);
  m.input.Generate([](int x, int y) {
    return Px(uint8_t(x * 40), uint8_t(y * 40), uint8_t(x + y), uint8_t(200));
  });
  Apply(m, {6, true, 2, 2, false});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(m.output.At(x, y).red, m.input.At(x, y).red);
      EXPECT_EQ(m.output.At(x, y).alpha, x < 3 ? 40 : 160);  // (0+40+80)*3/9, (120+160+200)*3/9
    }
}

// Five blocks down over 20 rows give five calls: neither one per pixel row nor one per block,
// which would be 20 and 10.
TEST(Mosaic, AbortIsAskedOncePerBlockRow) {
  EffectHarness m(20, 20);
  Apply(m, {1, false, 2, 5, false});
  ASSERT_EQ(m.Render(), PF_Err_NONE);
  EXPECT_EQ(m.host.AbortCalls(), 5);
}

}  // namespace
