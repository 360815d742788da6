#include <gtest/gtest.h>

#include "viewers/clip/ClipViewModes.h"

namespace {

TEST(ClipViewChannels, CommandsButtonModesAndChannelIndices) {
  struct Row {
    SInt32 command, channel, buttonMode, channelIndex;
  } rows[] = {
      {25000, kDisplayRGB, 0, 0},      {25004, kDisplayMatte, 4, 0},
      {25001, kDisplayRed, 1, 1},      {25002, kDisplayGreen, 2, 2},
      {25003, kDisplayBlue, 3, 3},     {13115, kDisplayMatteOverlay, 5, 0},
      {25005, kDisplayBackdrop, 6, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DisplayChannelForCommand(r.command), r.channel) << r.command;
    EXPECT_EQ(ViewModeForChannel(r.channel), r.buttonMode) << r.channel;
    EXPECT_EQ(ChannelForViewMode(r.buttonMode), r.channel) << r.buttonMode;
    EXPECT_EQ(ChannelIndexForDisplay(r.channel), r.channelIndex) << r.channel;
  }
  EXPECT_EQ(DisplayChannelForCommand(1902), -1);
  EXPECT_EQ(ViewModeForChannel(7), -1);
  EXPECT_EQ(ViewModeForChannel(-1), -1);
}

TEST(ClipViewPaintButton, ModesMapBothWaysAndTheAlphaFollowsTheDisplay) {
  // Paint channel, its button mode, the channel a click on that mode gives.
  struct Row {
    SInt32 paint, mode, paintOfMode;
  } rows[] = {
      {0, 0, 0}, {1, 5, 1}, {2, 4, 6}, {3, 1, 3}, {4, 2, 4}, {5, 3, 5}, {6, 6, 6},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PaintButtonModeForChannel(r.paint), r.mode) << r.paint;
    EXPECT_EQ(PaintChannelForButtonMode(r.mode), r.paintOfMode) << r.mode;
  }
  EXPECT_EQ(PaintButtonModeForChannel(7), -1);
  EXPECT_EQ(PaintChannelForButtonMode(-1), -1);

  // Under RGB and RGBA the second alpha becomes the first; under one channel the reverse.
  for (SInt32 display = 0; display < kDisplayChannelCount; ++display) {
    const bool composite = display == kDisplayRGB || display == kDisplayMatteOverlay;
    EXPECT_EQ(AlphaPaintChannelForDisplay(6, display), composite ? 2 : 6) << display;
    EXPECT_EQ(AlphaPaintChannelForDisplay(2, display), composite ? 2 : 6) << display;
    for (SInt32 other : {0, 1, 3, 4, 5})
      EXPECT_EQ(AlphaPaintChannelForDisplay(other, display), other);
  }
}

TEST(ClipViewFields, StrokesPaintTheRowsTheFieldViewShows) {
  // 1 the odd rows, 2 the even ones: the first field is the odd rows only when the lower field
  // comes first.
  struct Row {
    SInt32 mode, dominance, target;
  } rows[] = {
      {kFieldFrames, kDominanceNone, 0},  {kFieldFrames, kDominanceLower, 0},
      {kFieldFirst, kDominanceNone, 2},   {kFieldFirst, kDominanceUpper, 2},
      {kFieldFirst, kDominanceLower, 1},  {kFieldSecond, kDominanceNone, 1},
      {kFieldSecond, kDominanceUpper, 1}, {kFieldSecond, kDominanceLower, 2},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PaintTargetKind(r.mode, r.dominance), r.target) << r.mode << " " << r.dominance;
}

TEST(ClipViewFields, IndicatorAndPaintTargetFollowTheDominance) {
  struct Row {
    SInt32 mode, dominance, indicator;
    bool doubled;
  } rows[] = {
      {kFieldFrames, kDominanceNone, 0, false},  {kFieldFrames, kDominanceLower, 0, false},
      {kFieldFirst, kDominanceNone, 1, false},   {kFieldFirst, kDominanceUpper, 1, false},
      {kFieldFirst, kDominanceLower, 2, true},   {kFieldSecond, kDominanceNone, 2, true},
      {kFieldSecond, kDominanceLower, 1, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FieldIndicatorValue(r.mode, r.dominance), r.indicator) << r.mode << r.dominance;
    EXPECT_EQ(FieldModeForIndicator(r.indicator, r.dominance), r.mode);
    if (r.mode != kFieldFrames) {
      EXPECT_EQ(FieldModeDoublesRows(r.mode, r.dominance), r.doubled);
    }
  }
}

TEST(ClipViewFrames, ShowFrameWrapsAboveTheLoadedRangeButNotBelow) {
  struct Row {
    SInt32 frame, expected;
  } rows[] = {
      {10, 10},
      {19, 19},
      {20, 10},
      {25, 15},
      {30, 10},
      {9, 9},  // -1 from first keeps its sign: below the range, for the in/out clamp to
               // take
      {5, 5},
      {0, 10},  // -10 from first leaves no remainder
  };
  for (const Row& r : rows) EXPECT_EQ(WrapIntoLoadedRange(r.frame, 10, 19), r.expected) << r.frame;
}

TEST(ClipViewFrames, StepsGoByFramesOrFieldsAndWrapInsideInOut) {
  struct Row {
    SInt32 current, fieldMode;
    bool backward;
    FrameStep expected;
  } rows[] = {
      {5, kFieldFrames, false, {false, 6, kFieldFrames}},
      {5, kFieldFrames, true, {false, 4, kFieldFrames}},
      {9, kFieldFrames, false, {false, 3, kFieldFrames}},  // out point to in point
      {3, kFieldFrames, true, {false, 9, kFieldFrames}},   // in point to out point
      {5, kFieldFirst, false, {true, 5, kFieldSecond}},    // n field 1 to n field 2
      {5, kFieldSecond, false, {false, 6, kFieldFirst}},   // to n + 1 field 1
      {5, kFieldSecond, true, {true, 5, kFieldFirst}},
      {5, kFieldFirst, true, {false, 4, kFieldSecond}},
      {9, kFieldSecond, false, {false, 3, kFieldFirst}},
  };
  for (const Row& r : rows) {
    const FrameStep s = NextFrameStep(r.current, r.fieldMode, r.backward, 3, 9);
    EXPECT_EQ(s.sameFrame, r.expected.sameFrame) << r.current << " " << r.fieldMode;
    EXPECT_EQ(s.frame, r.expected.frame) << r.current << " " << r.fieldMode;
    EXPECT_EQ(s.fieldMode, r.expected.fieldMode) << r.current << " " << r.fieldMode;
  }
  EXPECT_EQ(FramePaneValue(12345), 2345);
  EXPECT_EQ(FramePaneValue(9999), 9999);
}

}  // namespace
