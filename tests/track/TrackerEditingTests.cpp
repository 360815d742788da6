// The canvas's edits of a tracker's rectangles, the Track command's run range, and the clips'
// tracker sets.
#include <gtest/gtest.h>

#include "tests/track/TrackTestSupport.h"
#include "track/ClipTrackers.h"
#include "track/TrackerEditing.h"

namespace {

// Made at (100, 100): pattern 80..120, search 65..135.
TrackerRect At100() { return TrackerRect(100, 100); }

TEST(TrackerEditingTest, APressTakesTheFirstPartThatHoldsIt) {
  struct Case {
    float x, y, zoom;
    TrackerGrab grab;
    SInt32 corner;
  } cases[] = {
      {65.5f, 65.5f, 1, TrackerGrab::kSearchCorner, 0},
      {134.0f, 136.0f, 1, TrackerGrab::kSearchCorner, 2},
      {119.0f, 81.0f, 1, TrackerGrab::kPatternCorner, 1},
      {100.0f, 100.0f, 1, TrackerGrab::kMove, -1},
      {123.5f, 100.0f, 1, TrackerGrab::kMove, -1},        // inside the pattern's 4-pixel slop
      {125.0f, 100.0f, 1, TrackerGrab::kSearchArea, -1},  // past it
      {138.9f, 100.0f, 1, TrackerGrab::kSearchArea, -1},
      {139.0f, 100.0f, 1, TrackerGrab::kNone, -1},  // the search's slop is strict
      // At 4:1 a handle is 1.5 clip pixels across: a pixel off the corner misses it.
      {66.0f, 66.0f, 4, TrackerGrab::kSearchArea, -1},
      {65.5f, 65.5f, 4, TrackerGrab::kSearchCorner, 0},
  };
  const TrackerRect r = At100();
  for (const Case& c : cases) {
    const TrackerPick pick = PickTrackerRects(r, RoundedFloatPoint(c.x, c.y), c.zoom);
    EXPECT_EQ(pick.grab, c.grab) << c.x << ", " << c.y << " at " << c.zoom;
    if (c.corner >= 0) {
      EXPECT_EQ(pick.corner, c.corner) << c.x << ", " << c.y;
    }
  }
}

// Zoomed 4:1 the 160-pixel magnified pattern (20..180) is the tracker: its corners and inside are
// taken, the search rectangle's corners and area are not.
TEST(TrackerEditingTest, AZoomedPatternTakesThePressesOfItsMagnifiedRectangle) {
  struct Case {
    float x, y;
    TrackerGrab grab;
  } cases[] = {
      {20.5f, 20.5f, TrackerGrab::kPatternCorner}, {179.0f, 179.0f, TrackerGrab::kPatternCorner},
      {150.0f, 150.0f, TrackerGrab::kMove},        {65.5f, 65.5f, TrackerGrab::kMove},
      {183.5f, 100.0f, TrackerGrab::kMove},        {184.0f, 100.0f, TrackerGrab::kNone},
  };
  TrackerRect r = At100();
  r.UpdateMagnifiedRect(4);
  for (const Case& c : cases)
    EXPECT_EQ(PickTrackerRects(r, RoundedFloatPoint(c.x, c.y), 1).grab, c.grab)
        << c.x << ", " << c.y;
}

TEST(TrackerEditingTest, CornerDragsKeepThePatternInsideTheSearch) {
  TrackerRect r = At100();
  // A search corner dragged into the pattern stops 4 pixels outside the pattern's corner.
  DragTrackerRects(r, {TrackerGrab::kSearchCorner, 0}, {65, 65}, {100, 90}, 1);
  EXPECT_EQ(r.SearchRect().left, 76.0f);
  EXPECT_EQ(r.SearchRect().top, 76.0f);
  EXPECT_EQ(r.SearchRect().right, 135.0f);
  // A pattern corner moves its opposite the other way: the centre stays.
  r = At100();
  DragTrackerRects(r, {TrackerGrab::kPatternCorner, 2}, {120, 120}, {125, 122}, 1);
  EXPECT_EQ(r.PatternRect().left, 75.0f);
  EXPECT_EQ(r.PatternRect().top, 78.0f);
  EXPECT_EQ(r.PatternRect().right, 125.0f);
  EXPECT_EQ(r.PatternRect().bottom, 122.0f);
  EXPECT_EQ(r.MagnifiedRect().right, 125.0f);
  // Past 4 pixels inside the search the step is refused, and so is a pattern under 4 wide.
  DragTrackerRects(r, {TrackerGrab::kPatternCorner, 2}, {125, 122}, {132, 122}, 1);
  EXPECT_EQ(r.PatternRect().right, 125.0f);
  r = At100();
  DragTrackerRects(r, {TrackerGrab::kPatternCorner, 2}, {120, 120}, {101, 120}, 1);
  EXPECT_EQ(r.PatternRect().right, 120.0f);
  DragTrackerRects(r, {TrackerGrab::kPatternCorner, 2}, {120, 120}, {102.5f, 120}, 1);
  EXPECT_EQ(r.PatternRect().right, 102.5f);
}

TEST(TrackerEditingTest, TheSearchAreaMovesOnlyWhileItHoldsThePattern) {
  TrackerRect r = At100();
  DragTrackerRects(r, {TrackerGrab::kSearchArea, -1}, {130, 100}, {140, 100}, 1);
  EXPECT_EQ(r.SearchRect().left, 75.0f);  // 5 pixels left of the pattern: more than 4
  DragTrackerRects(r, {TrackerGrab::kSearchArea, -1}, {140, 100}, {141, 100}, 1);
  EXPECT_EQ(r.SearchRect().left, 75.0f);  // 4 would touch the pattern's margin
  EXPECT_EQ(r.PatternRect().left, 80.0f);
  DragTrackerRects(r, {TrackerGrab::kMove, -1}, {100, 100}, {90.5f, 103}, 1);
  EXPECT_EQ(r.PatternRect().left, 70.5f);
  EXPECT_EQ(r.SearchRect().top, 68.0f);
  EXPECT_EQ(r.MagnifiedRect().left, 70.5f);
}

// The "," "." keys' growth: kept while the pattern stays 4 screen pixels inside the search and at
// least 4 across; the magnified rectangle grows with it.
TEST(TrackerEditingTest, ThePatternGrowsAndShrinksOnlyWhileItStaysInsideTheSearch) {
  const struct {
    float d, zoom;
    bool kept;
  } cases[] = {
      {1, 1, true},    {10, 1, true},    {11, 1, false},  // the right edge would touch 131
      {-18, 1, true},  {-19, 1, false},                   // 4 wide, then 2
      {12, 2, true},   {13, 2, false},                    // a 2-pixel margin at 2:1
      {6, 0.5f, true}, {7, 0.5f, false}, {-16, 0.5f, true}, {-17, 0.5f, false},
  };
  for (const auto& c : cases) {
    TrackerRect r = At100();
    EXPECT_EQ(GrowTrackerPattern(r, c.d, c.zoom), c.kept) << c.d << " at " << c.zoom;
    const float shown = c.kept ? c.d : 0;
    EXPECT_EQ(r.PatternRect().left, 80 - shown) << c.d << " at " << c.zoom;
    EXPECT_EQ(r.PatternRect().bottom, 120 + shown) << c.d << " at " << c.zoom;
    EXPECT_EQ(r.MagnifiedRect().right, 120 + shown) << c.d << " at " << c.zoom;
    EXPECT_EQ(r.SearchRect().left, 65.0f);
  }
}

TEST(TrackerEditingTest, TheRunStartsAtTheInPointOrAsksToStartAtTheCurrentFrame) {
  struct Case {
    ClipFrameRange inOut, loaded;
    SInt32 current;
    bool reverse;
    bool ask;
    SInt32 first, last;  // the adjusted range when asked
  } cases[] = {
      {{false, 2, 8}, {false, 0, 9}, 2, false, false, 2, 8},
      {{false, 2, 8}, {false, 0, 9}, 8, true, false, 2, 8},
      {{false, 2, 8}, {false, 0, 9}, 5, false, true, 5, 8},
      {{false, 2, 8}, {false, 0, 9}, 5, true, true, 2, 5},
      // Loaded frames wholly past the out point: the out point goes to the loaded end first.
      {{false, 2, 8}, {false, 10, 20}, 12, false, true, 12, 20},
      {{false, 12, 18}, {false, 0, 9}, 4, true, true, 0, 4},
  };
  for (const Case& c : cases) {
    const TrackRunRange r = ChooseTrackRunRange(c.inOut, c.loaded, c.current, c.reverse);
    EXPECT_EQ(r.from, c.inOut.first);
    EXPECT_EQ(r.to, c.inOut.last);
    EXPECT_EQ(r.mustAsk, c.ask) << c.current << (c.reverse ? " reverse" : "");
    EXPECT_EQ(r.adjusted.first, c.first) << c.current;
    EXPECT_EQ(r.adjusted.last, c.last) << c.current;
  }
  std::string words;
  EXPECT_EQ(ThrownCode(
                [] {
                  ChooseTrackRunRange({true, 0, 0}, {false, 0, 9}, 0, false);
                },
                &words),
            -1);
  EXPECT_EQ(words, "Track: the clip's in/out range is empty");
}

using ClipTrackersTest = TrackClipTest;

TEST_F(ClipTrackersTest, EachClipHasOneSetThatGoesWithTheClip) {
  Clip& clip = MakeClip(64, 48, 1, 10);
  EXPECT_EQ(FindClipTrackers(clip), nullptr);
  const SInt32 before = GetTrackerCount();
  MultiTrackers& set = GetClipTrackers(clip);
  EXPECT_EQ(&GetClipTrackers(clip), &set);
  EXPECT_EQ(FindClipTrackers(clip), &set);
  set.NewTracker(20, 20);
  set.NewTracker(30, 30);
  EXPECT_EQ(GetTrackerCount(), before + 2);
  const Clip* gone = &clip;
  mClip.reset();  // the set and its trackers go with the clip (ASan sees a leak or a late use)
  EXPECT_EQ(GetTrackerCount(), before);
  Clip& next = MakeClip(64, 48, 1, 10);
  if (&next == gone) {
    EXPECT_EQ(FindClipTrackers(next), nullptr);
  }
}

}  // namespace
