// The in and out markers' scale: where each frame's marker sits and how drags clamp.
#include "player/InOutScale.h"

#include <gtest/gtest.h>

namespace {

TEST(InOutScale, MarkersSitAtTheirFramesAndStayApart) {
  // A 210-pixel strip at 10 with 10-pixel markers: 200 usable pixels for frames 1 to 100.
  InOutScale scale(10, 220, 10);
  EXPECT_FLOAT_EQ(scale.PixelsPerFrame(), 2.0f);
  EXPECT_EQ(scale.MarkerLeft(1), 12);     // one frame width right of the usable left edge
  EXPECT_EQ(scale.MarkerLeft(100), 210);  // the usable right edge
  SInt32 frame = 0;
  ASSERT_TRUE(scale.FrameAt(5 + 10 + 2 * 40, frame));
  EXPECT_EQ(frame, 40);

  struct Step {
    bool in;
    SInt32 frame;
    bool changed;
    SInt32 wantIn, wantOut;
  } steps[] = {
      {true, 20, true, 20, 100}, {false, 30, true, 20, 30},
      {true, 30, true, 29, 30},  // dragged onto the out marker: one frame before it
      {true, -5, true, 1, 30},   {false, 500, true, 1, 100},
      {false, 1, true, 1, 2},    {true, 1, false, 1, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.in ? scale.SetIn(s.frame) : scale.SetOut(s.frame), s.changed) << s.frame;
    EXPECT_EQ(scale.In(), s.wantIn) << s.frame;
    EXPECT_EQ(scale.Out(), s.wantOut) << s.frame;
  }

  // Both points at once (the player's setting from the clip): held to the same rule.
  struct Pair {
    SInt32 in, out, wantIn, wantOut;
  } pairs[] = {
      {10, 20, 10, 20}, {20, 10, 9, 10}, {-3, 500, 1, 100}, {100, 100, 99, 100}, {1, 1, 1, 2}};
  for (const Pair& p : pairs) {
    scale.SetInOut(p.in, p.out);
    EXPECT_EQ(scale.In(), p.wantIn) << p.in << ", " << p.out;
    EXPECT_EQ(scale.Out(), p.wantOut) << p.in << ", " << p.out;
  }

  // The place is the frame number itself times the step, not counted from the first frame: a
  // scale of frames 51 to 150 has the same step, frame 51 at 10 + 51 x 2, and a drag to the place
  // of 40 asks for frame 40, which the clamp raises to the first frame.
  InOutScale numbered(10, 220, 10);
  numbered.SetFrames(51, 150);
  struct Place {
    SInt32 frame, left;
  } places[] = {{51, 112}, {100, 210}, {150, 310}, {0, 10}, {-5, 0}};
  for (const Place& p : places) EXPECT_EQ(numbered.MarkerLeft(p.frame), p.left) << p.frame;
  ASSERT_TRUE(numbered.FrameAt(5 + 10 + 2 * 40, frame));
  EXPECT_EQ(frame, 40);
  numbered.SetInOut(60, 150);
  EXPECT_TRUE(numbered.SetIn(frame));
  EXPECT_EQ(numbered.In(), 51);
  ASSERT_TRUE(numbered.FrameAt(5 + 10 + 2 * 120 + 1, frame));
  EXPECT_EQ(frame, 120) << "truncated, not rounded";

  InOutScale narrow(0, 8, 10);  // no usable width: no frame under the mouse
  EXPECT_FALSE(narrow.FrameAt(4, frame));
}

}  // namespace
