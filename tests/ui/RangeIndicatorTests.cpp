// The range indicator's value-pixel conversions and its window scrolling.
#include <gtest/gtest.h>

#include "ui/sliders/RangeIndicator.h"

namespace {

// Stands in for a drawn indicator: the pixel span is fixed at 10 to 110, so results can be worked
// out by hand, and the overrides only record calls.
class FakeIndicator : public CRangeIndicator {
 public:
  SInt16 left = 10, right = 110;
  int moves = 0, changes = 0;
  SInt16 lastPixel = -1;

  // The range goes in before the window because SetStart and SetEnd clamp to it.
  FakeIndicator(SInt32 minimum, SInt32 maximum, SInt32 start, SInt32 end) {
    SetMinimum(minimum);
    SetMaximum(maximum);
    SetStart(start);
    SetEnd(end);
  }
  // Keeps the pixel here only; the base's own indicator pixel is not touched.
  void MoveIndicator(SInt16 pixel) override {
    ++moves;
    lastPixel = pixel;
  }
  void GetPixelRange(SInt16& l, SInt16& r) const override {
    l = left;
    r = right;
  }
  void WindowChanged() override { ++changes; }
  void DrawIndicator(SInt16) override {}
};

// The negative half tells the rule apart from floor(x + 0.5), which would turn -2.5 into -2.
TEST(RangeIndicator, RoundingGoesAwayFromZero) {
  const struct {
    double x;
    SInt32 rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {-2.3, -2}, {2.49, 2}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfAwayFromZero(c.x), c.rounded) << c.x;
}

// Rounding comes after the left edge is added: value -1 gives 10 - 2.5 = 7.5, hence 8, where
// rounding -2.5 first would give 7. Back again, pixel 12 is 2 / 2.5 = 0.8, hence 1.
TEST(RangeIndicator, ValuesAndPixelsConvertWithoutClamping) {
  FakeIndicator ind(0, 1000, 0, 40);  // 40 values over 100 pixels: 2.5 pixels a value
  const struct {
    SInt32 value;
    SInt16 pixel;
  } cases[] = {{0, 10}, {40, 110}, {1, 13}, {3, 18}, {20, 60}, {-1, 8}, {-2, 5}, {50, 135}};
  for (const auto& c : cases) EXPECT_EQ(ind.ValueToPixel(c.value), c.pixel) << c.value;
  const struct {
    SInt16 pixel;
    SInt32 value;
  } back[] = {{10, 0}, {110, 40}, {60, 20}, {11, 0}, {12, 1}, {135, 50}, {0, -4}};
  for (const auto& c : back) EXPECT_EQ(ind.PixelToValue(c.pixel), c.value) << c.pixel;

  ind.SetValue(20);
  EXPECT_EQ(ind.GetValue(), 20);
  EXPECT_EQ(ind.lastPixel, 60);
  // ShowValue moves the indicator but leaves the stored value at 20.
  ind.ShowValue(40);
  EXPECT_EQ(ind.GetValue(), 20);
  EXPECT_EQ(ind.lastPixel, 110);
}

// ScrollBy returns the distance really moved, without its sign: from 10..50, -30 is cut to the 10
// left before the minimum. WindowChanged is called only if the window moved.
TEST(RangeIndicator, ScrollingKeepsTheWindowInsideTheRange) {
  const struct {
    SInt32 start, end, delta, scrolled, newStart, newEnd;
    int changes;
  } cases[] = {
      {0, 40, -5, 0, 0, 40, 0},  // at the left end: nothing
      {0, 40, 0, 0, 0, 40, 0},      {10, 50, -30, 10, 0, 40, 1},
      {10, 50, 30, 30, 40, 80, 1},  {60, 100, 10, 0, 60, 100, 0},  // at the right end
      {50, 90, 30, 10, 60, 100, 1}, {0, 100, 5, 0, 0, 100, 0},     // the whole range: nowhere to go
  };
  for (const auto& c : cases) {
    FakeIndicator ind(0, 100, c.start, c.end);
    EXPECT_EQ(ind.ScrollBy(c.delta), c.scrolled) << c.start << " by " << c.delta;
    EXPECT_EQ(ind.GetStart(), c.newStart) << c.start << " by " << c.delta;
    EXPECT_EQ(ind.GetEnd(), c.newEnd) << c.start << " by " << c.delta;
    EXPECT_EQ(ind.changes, c.changes) << c.start << " by " << c.delta;
  }
  // The setters hold the window to the range.
  FakeIndicator ind(0, 100, -20, 300);
  EXPECT_EQ(ind.GetStart(), 0);
  EXPECT_EQ(ind.GetEnd(), 100);
}

// The shift is signed here, and the window keeps its width of 40 even past the maximum: 150 gives
// 110..150. A value already inside shifts nothing and leaves the indicator pixel at its initial 0.
TEST(RangeIndicator, ScrollToValuePutsTheValueAtTheNearerEdge) {
  const struct {
    SInt32 value, shift, start, end;
    SInt16 pixel;
  } cases[] = {
      {20, 0, 10, 50, 0}, {70, 20, 30, 70, 110}, {4, -6, 4, 44, 10}, {150, 100, 110, 150, 110}};
  for (const auto& c : cases) {
    FakeIndicator ind(0, 100, 10, 50);
    ind.SetValue(c.value);
    // Counted after SetValue, which moves the indicator itself.
    const int moves = ind.moves;
    EXPECT_EQ(ind.ScrollToValue(), c.shift) << c.value;
    EXPECT_EQ(ind.GetStart(), c.start) << c.value;  // unclamped
    EXPECT_EQ(ind.GetEnd(), c.end) << c.value;
    EXPECT_EQ(ind.GetIndicatorPixel(), c.pixel) << c.value;
    EXPECT_EQ(ind.moves, moves);  // the caller redraws
    EXPECT_EQ(ind.changes, 0);
  }
}

}  // namespace
