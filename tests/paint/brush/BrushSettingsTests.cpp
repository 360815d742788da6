/*
 * Checks the arithmetic that turns brush settings into drawing values, one table of inputs and
 * expected results per function.
 */
#include "paint/brush/BrushSettings.h"

#include <gtest/gtest.h>

namespace {

// Opacity is clamped to 0..100, then (100 - opacity) * 65535 / 100 is truncated: opacity 1 gives
// 64879, not 64880.
TEST(BrushSettings, TransparencyFromOpacity) {
  struct Case {
    SInt32 opacity, transparency;
  } cases[] = {{100, 0}, {1, 64879}, {0, 65535}, {50, 32767}, {99, 655}, {-5, 65535}, {140, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TransparencyFromOpacity(c.opacity), c.transparency) << c.opacity;
}

// The hot spot is minus half of each side, rounded toward zero: 7 x 9 gives -3 and -4. Width comes
// from the rectangle's right edge.
TEST(BrushSettings, TipHotSpotAndPressureScale) {
  struct Case {
    Rect bounds;
    bool tablet;
    SInt16 hotV, hotH;
    SInt32 width;
    float scale;
  } cases[] = {
      {{0, 0, 32, 32}, false, -16, -16, 32, 1.0f},
      {{0, 0, 7, 9}, false, -3, -4, 9, 1.0f},
      {{0, 0, 1, 1}, false, 0, 0, 1, 1.0f},
      {{0, 0, 20, 51}, true, -10, -25, 51, 0.2f},
  };
  for (const Case& c : cases) {
    const BrushTipGeometry g = TipGeometryFor(c.bounds, c.tablet);
    EXPECT_EQ(g.hotSpot.v, c.hotV);
    EXPECT_EQ(g.hotSpot.h, c.hotH);
    EXPECT_EQ(g.width, c.width);
    EXPECT_FLOAT_EQ(g.pressureScale, c.scale);
  }
}

// Width is clamped to 1..100 before the square bounds and hot spot are derived, so 150 gives a
// 100-pixel tip with its hot spot at -50.
TEST(BrushSettings, LineTipComesFromTheClampedWidth) {
  struct Case {
    SInt32 width, clamped;
  } cases[] = {{150, 100}, {100, 100}, {99, 99}, {2, 2}, {1, 1}, {0, 1}, {-7, 1}};
  for (const Case& c : cases) {
    const LineTipSetup s = AnchoredLineTip(c.width);
    EXPECT_EQ(s.width, c.clamped) << c.width;
    EXPECT_EQ(s.tipBounds.right, c.clamped) << c.width;
    EXPECT_EQ(s.tipBounds.bottom, c.clamped) << c.width;
    EXPECT_EQ(s.hotSpot.h, -(c.clamped / 2)) << c.width;
  }
}

}  // namespace
