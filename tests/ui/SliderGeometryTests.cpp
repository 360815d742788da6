// The slider's position-value mapping, its clamping, track jumps, drag pinning and the value view's
// scale between slider and field.
#include <gtest/gtest.h>

#include "ui/sliders/SliderGeometry.h"

namespace {

// A 104-pixel track with an 11-pixel thumb: 93 pixels of travel.
SliderGeometry Slider(SInt32 minimum, SInt32 maximum) {
  SliderGeometry s;
  s.track = Rect{0, 0, 16, 104};
  s.thumb = Rect{0, 0, 16, 11};
  s.travel = 93;
  s.minimum = minimum;
  s.maximum = maximum;
  return s;
}

TEST(SliderGeometry, PositionAndValueTruncateTowardZero) {
  const struct {
    SInt32 minimum, maximum;
    SInt16 left;
    SInt32 value;
  } atThumb[] = {
      {0, 255, 0, 0},     {0, 255, 93, 255},    {0, 255, 46, 126},  // 46 / 93 x 255 = 126.1
      {-100, 100, 47, 1}, {-100, 100, 10, -78},  // -78.5 truncates up, toward zero
  };
  for (const auto& c : atThumb) {
    SliderGeometry s = Slider(c.minimum, c.maximum);
    s.thumb.left = c.left;
    s.thumb.right = SInt16(c.left + 11);
    EXPECT_EQ(s.ValueAtThumb(), c.value) << c.minimum << ".." << c.maximum << " at " << c.left;
  }
  const struct {
    SInt32 minimum, maximum, value;
    SInt16 left;
  } placed[] = {{0, 255, 0, 0}, {0, 255, 255, 93}, {0, 255, 128, 46}, {5, 5, 5, 0}};
  for (const auto& c : placed) {
    SliderGeometry s = Slider(c.minimum, c.maximum);
    s.thumb.top = 3;
    s.PlaceThumb(c.value);
    EXPECT_EQ(s.thumb.left, c.left) << c.value;
    EXPECT_EQ(s.thumb.right - s.thumb.left, 11);
    EXPECT_EQ(s.thumb.top, 3);
  }
  SliderGeometry still = Slider(0, 255);
  still.travel = 0;
  still.thumb.left = 40;
  EXPECT_EQ(still.ValueAtThumb(), 0);
}

TEST(SliderGeometry, ThumbStaysInTheTrack) {
  const struct { SInt16 jumpTo, left; } jumps[] = {{3, 0}, {50, 45}, {200, 93}, {-30, 0}};
  for (const auto& c : jumps) {
    SliderGeometry s = Slider(0, 255);
    s.JumpThumbTo(c.jumpTo);
    EXPECT_EQ(s.thumb.left, c.left) << c.jumpTo;
    EXPECT_EQ(s.thumb.right, c.left + 11) << c.jumpTo;
  }
  // A thumb wider than its track ends at the track's left.
  SliderGeometry wide = Slider(0, 255);
  wide.thumb = Rect{0, 50, 16, 170};
  wide.ClampThumb();
  EXPECT_EQ(wide.thumb.left, 0);
}

TEST(SliderGeometry, DragPinsAtTheEndsAndResumesOverTheThumbsMiddle) {
  SliderGeometry s = Slider(0, 255);
  SInt16 anchor = 5;
  const struct {
    SInt16 mouse;
    bool moved;
    SInt16 left, anchor;
  } steps[] = {
      {5, false, 0, 5},      // no motion
      {2, false, 0, 5},      // pinned at the left end, over the thumb: anchor kept
      {20, true, 15, 20},    // follows relative motion
      {120, true, 93, 120},  // clamped at the right end
      {110, false, 93, 99},  // pinned: the anchor is pulled to the thumb's middle
      {100, false, 93, 99},  // still in the end zone
      {98, true, 92, 98},    // back over the middle: follows again
      {-40, true, 0, -40},   // clamped at the left end
      {-20, false, 0, 5},    // pinned, left of the thumb: anchor to its middle
  };
  for (const auto& c : steps) {
    EXPECT_EQ(DragThumbStep(s, c.mouse, anchor), c.moved) << c.mouse;
    EXPECT_EQ(s.thumb.left, c.left) << c.mouse;
    EXPECT_EQ(anchor, c.anchor) << c.mouse;
  }
  EXPECT_EQ(s.ValueAtThumb(), 0);
}

TEST(SliderScale, FieldAndSliderValues) {
  SliderScale half{true, 0.5, 0, 10};
  EXPECT_EQ(half.FieldValue(7), 4);  // 7 x 0.5 + 0.5
  const struct {
    SliderScale scale;
    SInt32 typed, slider;
    bool bounded;
    SInt32 fix;
  } cases[] = {
      {half, 4, 8, false, 0},  // 4 / 0.5 + 0.5 = 8.5
      {half, 6, 10, true, 5},  // 12.5 past the range: the bound, written back scaled
      {half, -1, 0, true, 0},  // -1.5 below the range
      {{false, 0.5, 0, 10}, 11, 10, true, 10},  // a scale not set does not apply
      {{true, 1.0, -5, 5}, -3, -3, false, 0},
  };
  for (const auto& c : cases) {
    SInt32 slider = -99, fix = 0;
    EXPECT_EQ(c.scale.SliderValue(c.typed, slider, fix), c.bounded) << c.typed;
    EXPECT_EQ(slider, c.slider) << c.typed;
    EXPECT_EQ(fix, c.fix) << c.typed;
  }
  EXPECT_EQ((SliderScale{false, 0.5, 0, 10}).FieldValue(7), 7);
}

}  // namespace

namespace {

TEST(SliderFloatMapping, LinearAndGammaBothWays) {
  const SliderFloatMapping gamma{true, 0.01, -100.0f, 0, 200};
  const SliderFloatMapping linear{false, 0.5, 10.0f, 0, 100};
  const struct {
    const SliderFloatMapping* mapping;
    SInt32 slider;
    float field;
  } shown[] = {{&gamma, 0, 0.1f},
               {&gamma, 100, 1.0f},
               {&gamma, 200, 10.0f},
               {&linear, 0, 5.0f},
               {&linear, 7, 8.5f}};
  for (const auto& c : shown) EXPECT_FLOAT_EQ(c.mapping->FieldValue(c.slider), c.field) << c.slider;

  const struct {
    const SliderFloatMapping* mapping;
    float typed;
    SInt32 slider;
    bool bounded;
    float fix;
  } typed[] = {
      {&gamma, 2.0f, 130, false, 0},   // log10 2 / 0.01 + 100 = 130.1
      {&gamma, 0.0f, 0, false, 0},     // the minimum, the field left as typed
      {&gamma, -3.0f, 0, true, 0.1f},  // no logarithm: below the range
      {&gamma, 500.0f, 200, true, 10.0f},  {&linear, 8.5f, 7, false, 0},
      {&linear, 100.0f, 100, true, 55.0f},  // 190 past the range: the bound in field units
      {&linear, 1.0f, 0, true, 5.0f},       // -8 below it
  };
  for (const auto& c : typed) {
    SInt32 slider = -99;
    float fix = 0;
    EXPECT_EQ(c.mapping->SliderValue(c.typed, slider, fix), c.bounded) << c.typed;
    EXPECT_EQ(slider, c.slider) << c.typed;
    EXPECT_FLOAT_EQ(fix, c.fix) << c.typed;
  }
}

}  // namespace
