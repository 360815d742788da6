// The three-thumb slider: exact and integer values, positions held to the track, independent drags.
#include <gtest/gtest.h>

#include "ui/sliders/DualThumbs.h"

namespace {

// A 266-pixel track with 11-pixel thumbs: 255 pixels of travel for 0..255.
DualThumbs Levels() {
  DualThumbs s;
  s.track = Rect{0, 0, 20, 266};
  s.travel = 255;
  for (Rect& t : s.thumb) t = Rect{8, 0, 20, 11};
  s.SetRange(0, 255);
  return s;
}

TEST(DualThumbs, ExactValuesAreNotClampedButPositionsAre) {
  const struct {
    double value;
    SInt16 left;
    SInt32 integer;
    bool changed;
  } cases[] = {
      {300, 255, 300, true},  // at the right end, the value as given
      {-7.9, 0, -7, true},
      {127.6, 127, 127, true},
      {0.4, 0, 0, false},  // the integer did not change: nothing goes out
  };
  for (const auto& c : cases) {
    DualThumbs s = Levels();
    EXPECT_EQ(s.SetThumbValue(c.value, 1, false), c.changed) << c.value;
    EXPECT_EQ(s.thumb[1].left, c.left) << c.value;
    EXPECT_EQ(s.thumb[1].right - s.thumb[1].left, 11);
    EXPECT_EQ(s.GetThumbValue(1), c.integer) << c.value;
    EXPECT_DOUBLE_EQ(s.GetExactValue(1), c.value);
    EXPECT_EQ(s.GetThumbValue(0), 0);  // the other thumbs keep theirs
  }
  // While a click is tracked a listener's value is only recorded.
  DualThumbs s = Levels();
  EXPECT_FALSE(s.SetThumbValue(90, 2, true));
  EXPECT_EQ(s.thumb[2].left, 0);
  EXPECT_EQ(s.GetThumbValue(2), 0);
  EXPECT_DOUBLE_EQ(s.GetExactValue(2), 90);
}

TEST(DualThumbs, ThumbsDragPastEachOther) {
  DualThumbs s = Levels();
  s.SetThumbValue(100, 1, false);
  EXPECT_EQ(s.ThumbAt(Point{10, 105}), 1);
  EXPECT_EQ(s.ThumbAt(Point{10, 200}), 0);  // none there: thumb 0
  SInt16 anchor = 105;
  EXPECT_TRUE(s.DragStep(1, 5, anchor));  // over thumb 0 and on to the left end
  EXPECT_EQ(s.thumb[1].left, 0);
  EXPECT_EQ(s.GetThumbValue(1), 0);
  EXPECT_TRUE(s.DragStep(1, 55, anchor));
  EXPECT_EQ(s.thumb[1].left, 50);
  EXPECT_DOUBLE_EQ(s.GetExactValue(1), 50.0);
  EXPECT_EQ(s.thumb[0].left, 0);
  EXPECT_FALSE(s.DragStep(1, 55, anchor));  // no motion
}

}  // namespace
