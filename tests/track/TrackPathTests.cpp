// A tracker's editable path: its points per tracked frame, the mapping back with the frames of
// deleted points filled along straight lines, point selection by press and rubber band, the
// moves of every selected tracker's points, locking, and the undo that swaps the curves.
#include <gtest/gtest.h>

#include <vector>

#include "tests/track/TrackTestSupport.h"
#include "track/MultiTrackers.h"
#include "track/TrackPath.h"
#include "track/Tracker.h"

namespace {

class TrackPathTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    MakeClip(200, 200, 0, 20);
    mSet = std::make_unique<MultiTrackers>(Ref(), true);
  }
  void TearDown() override {
    mSet.reset();
    TrackClipTest::TearDown();
  }
  // A tracker tracked over first .. last with score 1, frame f at (10 f, 5 f + 1); its path built.
  Tracker& Tracked(SInt32 first, SInt32 last) {
    Tracker& t = mSet->NewTracker(100, 100);
    for (SInt32 f = first; f <= last; ++f) {
      t.SetPointAndScore(f, 10.0f * f, 5.0f * f + 1, 1.0f);
      t.GetFrameArray().At(f).valid = true;
    }
    t.SetHasTrackedData(true);
    t.UpdatePath();
    return t;
  }
  static void SelectPoints(Tracker& t, std::vector<SInt32> indices) {
    for (SInt32 i : indices) (*t.GetPath().GetCurve()->Points())[size_t(i - 1)].selected = 1;
  }
  static std::vector<SInt32> Selected(const Tracker& t) {
    std::vector<SInt32> out;
    t.GetPath().GetSelectedPointIndices(out);
    return out;
  }
  std::unique_ptr<MultiTrackers> mSet;
};

TEST_F(TrackPathTest, ThePathHasAPointForEveryTrackedFrame) {
  Tracker& t = Tracked(5, 9);
  const TrackerCurveClass* curve = t.GetPath().GetCurve();
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->CountPoints(), 5);
  EXPECT_EQ(curve->PointFrame(1), 5);
  EXPECT_EQ(t.GetPath().PointIndexToFrame(1), 5);
  EXPECT_EQ((*curve->Points())[0].anchor.x, 50.0f);
  EXPECT_EQ((*curve->Points())[4].anchor.y, 46.0f);
  EXPECT_TRUE(Selected(t).empty());
  EXPECT_FALSE(t.PathNeedsRebuilding());
  // An empty track gives a curve without points; its point frames are refused.
  Tracker& empty = mSet->NewTracker(50, 50);
  empty.UpdatePath();
  ASSERT_NE(empty.GetPath().GetCurve(), nullptr);
  EXPECT_EQ(empty.GetPath().GetCurve()->CountPoints(), 0);
  EXPECT_EQ(ThrownCode([&] { empty.GetPath().PointIndexToFrame(1); }), kGenericError);
}

TEST_F(TrackPathTest, DeletedPointsTrimTheRangeOrAreFilledAlongTheLine) {
  struct Case {
    SInt32 first, last;
    std::vector<SInt32> deleted;
    SInt32 rangeFirst, rangeLast;  // first > last: empty
    std::vector<SInt32> filled;    // frames now on the line between their neighbours, score 0
  } cases[] = {
      {5, 7, {2}, 5, 7, {6}}, {5, 9, {2, 3}, 5, 9, {6, 7}}, {5, 9, {1}, 6, 9, {}},
      {5, 9, {5}, 5, 8, {}},  {5, 9, {1, 3, 5}, 6, 8, {7}}, {5, 9, {1, 2, 3, 4, 5}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << ", deleted " << c.deleted.size()
                                    << " from point " << c.deleted[0]);
    Tracker& t = Tracked(c.first, c.last);
    t.SetSelected(true);
    SelectPoints(t, c.deleted);
    EXPECT_TRUE(t.DeleteSelectedPathPoints());
    const TrackRange& range = t.GetTrackedRange();
    if (c.rangeFirst > c.rangeLast) {
      EXPECT_TRUE(range.IsEmpty());
      EXPECT_EQ(t.GetPath().GetCurve(), nullptr);
      EXPECT_FALSE(t.HasTrackedData());
      continue;
    }
    ASSERT_FALSE(range.IsEmpty());
    EXPECT_EQ(range.First(), c.rangeFirst);
    EXPECT_EQ(range.Last(), c.rangeLast);
    for (SInt32 f = range.First(); f <= range.Last(); ++f) {
      const TrackerFrameData d = t.GetFrameData(f);
      const bool filled = std::find(c.filled.begin(), c.filled.end(), f) != c.filled.end();
      // Every frame stays on the straight track, so a filled frame lands on its own place.
      EXPECT_NEAR(d.x, 10.0f * f, 1e-4) << "frame " << f;
      EXPECT_NEAR(d.y, 5.0f * f + 1, 1e-4) << "frame " << f;
      EXPECT_EQ(d.score, filled ? 0.0f : 1.0f) << "frame " << f;
    }
    if (c.first < range.First()) {
      EXPECT_FALSE(t.GetFrameData(c.first).valid);
    }
    // The curve keeps the points left, not rebuilt.
    EXPECT_FALSE(t.PathNeedsRebuilding());
  }
}

TEST_F(TrackPathTest, AFilledFrameIsTheMidpointOfItsNeighbours) {
  Tracker& t = mSet->NewTracker(100, 100);
  t.SetPointAndScore(5, 10, 20, 1);
  t.SetPointAndScore(6, 90, -40, 1);
  t.SetPointAndScore(7, 30, 40, 1);
  t.UpdatePath();
  t.SetSelected(true);
  SelectPoints(t, {2});
  ASSERT_TRUE(t.DeleteSelectedPathPoints());
  const TrackerFrameData d = t.GetFrameData(6);
  EXPECT_FLOAT_EQ(d.x, 20.0f);
  EXPECT_FLOAT_EQ(d.y, 30.0f);
  EXPECT_EQ(d.score, 0.0f);
  EXPECT_EQ(t.GetFrameData(5).score, 1.0f);
}

TEST_F(TrackPathTest, ALongGapFarAlongThePathIsFilledEvenly) {
  mSet.reset();
  MakeClip(200, 200, 0, 3000);
  mSet = std::make_unique<MultiTrackers>(Ref(), true);
  Tracker& t = mSet->NewTracker(100, 100);
  for (SInt32 f = 0; f <= 3000; ++f) t.SetPointAndScore(f, float(f), 1000.0f, 1);
  t.UpdatePath();
  t.SetSelected(true);
  for (CurvePoint& p : *t.GetPath().GetCurve()->Points())
    p.selected = p.anchor.x >= 1500 && p.anchor.x < 3000;
  ASSERT_TRUE(t.DeleteSelectedPathPoints());
  for (SInt32 f = 1500; f < 3000; f += 7) ASSERT_NEAR(t.GetFrameData(f).x, float(f), 1e-2) << f;
  // Points 1500 (frame 1499) and 1501 (frame 3000) are left around the gap.
  CurveFloatPoint p{};
  ASSERT_TRUE(t.GetPath().GetCurve()->PointAt(kTrackPathKey, 1500.25f, p));
  EXPECT_NEAR(p.x, 1499.0f + 0.25f * 1501.0f, 1e-2);
  EXPECT_FALSE(t.GetPath().GetCurve()->PointAt(kTrackPathKey, 1501.0f, p));
}

TEST_F(TrackPathTest, OnlyASelectedTrackerShowingItsPathDeletesPoints) {
  Tracker& t = Tracked(5, 9);
  SelectPoints(t, {2});
  EXPECT_FALSE(t.DeleteSelectedPathPoints());  // not selected
  t.SetSelected(true);
  SelectPoints(t, {2});
  t.SetShowPath(false);
  EXPECT_FALSE(t.DeleteSelectedPathPoints());
  t.SetShowPath(true);
  EXPECT_TRUE(t.DeleteSelectedPathPoints());
  EXPECT_EQ(t.GetPath().GetCurve()->CountPoints(), 4);
}

TEST_F(TrackPathTest, APressSelectsPointsAsTheModifiersSay) {
  Tracker& a = Tracked(5, 9);
  Tracker& b = Tracked(5, 9);
  b.SetSelected(true);
  SInt32 index = 0;
  // Beside every point: not taken.
  EXPECT_EQ(PressTrackPath(*mSet, a, 75, 10, 1, 0, index), TrackPathPress::kNone);
  // Within the line width (7) of frame 6's point (60, 31): that point alone, this tracker alone.
  EXPECT_EQ(PressTrackPath(*mSet, a, 64, 28, 1, 0, index), TrackPathPress::kDrag);
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(a.IsSelected());
  EXPECT_FALSE(b.IsSelected());
  EXPECT_EQ(Selected(a), std::vector<SInt32>{2});
  // At 2:1 the tolerance is half as wide.
  EXPECT_EQ(PressTrackPath(*mSet, a, 64, 28, 2, 0, index), TrackPathPress::kNone);
  // Shift toggles the point and keeps the others; a plain press on a selected point keeps all.
  EXPECT_EQ(PressTrackPath(*mSet, a, 80, 41, 1, shiftKey, index), TrackPathPress::kDrag);
  EXPECT_EQ(Selected(a), (std::vector<SInt32>{2, 4}));
  EXPECT_EQ(PressTrackPath(*mSet, a, 80, 41, 1, 0, index), TrackPathPress::kDrag);
  EXPECT_EQ(Selected(a), (std::vector<SInt32>{2, 4}));
  EXPECT_EQ(PressTrackPath(*mSet, a, 60, 31, 1, shiftKey, index), TrackPathPress::kDrag);
  EXPECT_EQ(Selected(a), std::vector<SInt32>{4});
  // Option selects every point, then deselects them all; with control it is a plain press.
  EXPECT_EQ(PressTrackPath(*mSet, a, 50, 26, 1, optionKey, index), TrackPathPress::kToggled);
  EXPECT_EQ(Selected(a), (std::vector<SInt32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(PressTrackPath(*mSet, a, 50, 26, 1, optionKey, index), TrackPathPress::kToggled);
  EXPECT_TRUE(Selected(a).empty());
  EXPECT_EQ(PressTrackPath(*mSet, a, 50, 26, 1, optionKey | controlKey, index),
            TrackPathPress::kDrag);
  EXPECT_EQ(Selected(a), std::vector<SInt32>{1});
  // A hidden path takes nothing; deselecting the tracker deselects its points.
  a.SetShowPath(false);
  EXPECT_EQ(PressTrackPath(*mSet, a, 50, 26, 1, 0, index), TrackPathPress::kNone);
  a.SetSelected(false);
  EXPECT_TRUE(Selected(a).empty());
}

TEST_F(TrackPathTest, ARubberBandSelectsThePointsInsideIt) {
  Tracker& t = Tracked(5, 9);  // points at x 50 .. 90, y 26 .. 46
  t.SetSelected(true);
  SelectPoints(t, {1});
  // Frames 7 and 8, corners given in either order.
  EXPECT_TRUE(t.GetPath().SelectInRect({85, 45}, {65, 30}, false));
  EXPECT_EQ(Selected(t), (std::vector<SInt32>{3, 4}));
  EXPECT_TRUE(t.IsSelected());
  // Shift adds to the selection.
  EXPECT_TRUE(t.GetPath().SelectInRect({45, 20}, {55, 30}, true));
  EXPECT_EQ(Selected(t), (std::vector<SInt32>{1, 3, 4}));
  // With shift a band over nothing changes nothing; without, it deselects path, points and
  // tracker.
  EXPECT_FALSE(t.GetPath().SelectInRect({0, 100}, {20, 120}, true));
  EXPECT_EQ(Selected(t).size(), 3u);
  EXPECT_FALSE(t.GetPath().SelectInRect({0, 100}, {20, 120}, false));
  EXPECT_TRUE(Selected(t).empty());
  EXPECT_FALSE(t.IsSelected());
  EXPECT_FALSE(t.GetPath().IsSelected());
  // A band over an unselected tracker's points selects it.
  mSet->SelectPathsInRect({0, 0}, {200, 200}, false);
  EXPECT_TRUE(t.IsSelected());
  EXPECT_EQ(Selected(t).size(), 5u);
}

TEST_F(TrackPathTest, TwoSelectedTrackersMoveTogetherAndOneUndoPutsBothBack) {
  Tracker& a = Tracked(5, 9);
  Tracker& b = Tracked(2, 4);
  Tracker& other = Tracked(5, 9);
  SInt32 index = 0;
  ASSERT_EQ(PressTrackPath(*mSet, a, 60, 31, 1, shiftKey, index), TrackPathPress::kDrag);
  ASSERT_EQ(PressTrackPath(*mSet, b, 30, 16, 1, shiftKey, index), TrackPathPress::kDrag);
  SelectPoints(other, {2});  // not selected: stays
  int refreshed = 0;
  TrackPathUndoAction undo(mSet.get(), [&] { ++refreshed; });
  EXPECT_EQ(undo.CountSaved(), 2);
  EXPECT_TRUE(undo.IsDone());
  mSet->MovePathPoints(3, -2);
  mSet->MovePathPoints(1, 0);
  mSet->ApplyPaths();
  auto at = [](const Tracker& t, SInt32 f) { return t.GetFrameData(f); };
  EXPECT_EQ(at(a, 6).x, 64.0f);
  EXPECT_EQ(at(a, 6).y, 29.0f);
  EXPECT_EQ(at(a, 6).score, 0.0f);
  EXPECT_EQ(at(a, 5).x, 50.0f);
  EXPECT_EQ(at(b, 3).x, 34.0f);
  EXPECT_EQ(at(b, 3).y, 14.0f);
  EXPECT_EQ(at(other, 6).x, 60.0f);
  undo.Undo();
  EXPECT_EQ(at(a, 6).x, 60.0f);
  EXPECT_EQ(at(a, 6).y, 31.0f);
  EXPECT_EQ(at(b, 3).x, 30.0f);
  EXPECT_EQ(at(b, 3).y, 16.0f);
  undo.Redo();
  EXPECT_EQ(at(a, 6).x, 64.0f);
  EXPECT_EQ(at(b, 3).y, 14.0f);
  EXPECT_EQ(refreshed, 2);
}

TEST_F(TrackPathTest, UndoBringsDeletedPointsBackAsValidFrames) {
  for (const std::vector<SInt32>& deleted :
       {std::vector<SInt32>{1}, std::vector<SInt32>{1, 2, 3, 4, 5}}) {
    SCOPED_TRACE(deleted.size());
    Tracker& t = Tracked(5, 9);
    for (SInt32 i = 1; i < mSet->GetCount(); ++i) mSet->FetchItemAt(i)->SetSelected(false);
    t.SetSelected(true);
    SelectPoints(t, deleted);
    TrackPathUndoAction undo(mSet.get());
    ASSERT_TRUE(mSet->DeleteSelectedPathPoints());
    undo.Undo();
    ASSERT_FALSE(t.GetTrackedRange().IsEmpty());
    EXPECT_EQ(t.GetTrackedRange().First(), 5);
    EXPECT_EQ(t.GetTrackedRange().Last(), 9);
    EXPECT_TRUE(t.HasTrackedData());
    for (SInt32 f = 5; f <= 9; ++f) {
      EXPECT_TRUE(t.GetFrameData(f).valid) << f;
      EXPECT_EQ(t.GetFrameData(f).x, 10.0f * f) << f;
    }
    undo.Redo();
    EXPECT_EQ(t.GetTrackedRange().IsEmpty(), deleted.size() == 5);
  }
}

TEST_F(TrackPathTest, UndoForgetsATrackerThatLeftTheSet) {
  Tracker& t = Tracked(5, 9);
  t.SetSelected(true);
  TrackPathUndoAction undo(mSet.get());
  ASSERT_EQ(undo.CountSaved(), 1);
  ASSERT_TRUE(mSet->RemoveTracker(&t));
  delete &t;
  undo.Undo();
  EXPECT_EQ(undo.CountSaved(), 0);
  EXPECT_EQ(ThrownCode([] { TrackPathUndoAction none(nullptr); }), kNilPointerError);
}

TEST_F(TrackPathTest, LockingMarksTheFramesOfTheSelectedPoints) {
  Tracker& t = Tracked(0, 4);
  SelectPoints(t, {2});
  t.SetSelectedPointsLocked(true);
  for (SInt32 f = 0; f <= 4; ++f) EXPECT_EQ(t.GetFrameData(f).locked, f == 1) << f;
  // After a deletion the point keeps its own frame: the last point is frame 4, not 3.
  t.SetSelected(true);
  SelectPoints(t, {3});
  (*t.GetPath().GetCurve()->Points())[1].selected = 0;
  ASSERT_TRUE(t.DeleteSelectedPathPoints());
  SelectPoints(t, {4});
  t.SetSelectedPointsLocked(true);
  EXPECT_TRUE(t.GetFrameData(4).locked);
  EXPECT_FALSE(t.GetFrameData(3).locked);
  SelectPoints(t, {2});
  t.SetSelectedPointsLocked(false);
  EXPECT_FALSE(t.GetFrameData(1).locked);
}

}  // namespace
