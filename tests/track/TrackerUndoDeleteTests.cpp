// Deleting the selected trackers, undoing and redoing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/track/TrackTestSupport.h"
#include "track/TrackerUndoDeleteAction.h"

namespace {

// Checks deletion of the selected trackers, starting each test from a fresh set of three. A test
// marks trackers as selected, builds the action on the set, calls Redo even for the first
// deletion, then Undo to restore. Outcomes are mostly compared as one string of names in set
// order, so a misplaced tracker fails just as a lost one does.
std::string Names(const MultiTrackers& set) {
  std::string out;
  for (SInt32 i = 1; i <= set.GetCount(); ++i) {
    Str255 name;
    set.FetchItemAt(i)->GetName(name);
    // A Str255 keeps its length in byte 0 and its characters from byte 1.
    out += std::string(reinterpret_cast<const char*>(name + 1), name[0]) + " ";
  }
  return out;
}

class TrackerUndoDeleteTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    MakeClip(64, 48, 1, 8);
    mSet = std::make_unique<MultiTrackers>(Ref(), true);
    for (int i = 0; i < 3; ++i) mSet->NewTracker(SInt16(10 * i), 10);
  }
  std::unique_ptr<MultiTrackers> mSet;
  int mRefreshes = 0;
};

TEST_F(TrackerUndoDeleteTest, TheMiddleTrackerGoesAndComesBackInItsPlace) {
  Tracker* b = mSet->FetchItemAt(2);
  b->SetPoint(4, 7.5f, 8.5f);
  b->SetColor(RGBColor{1, 2, 3});
  b->SetSelected(true);
  TrackerUndoDeleteAction action(*mSet, [this] { ++mRefreshes; });
  action.Redo();
  EXPECT_TRUE(action.IsDone());
  EXPECT_EQ(Names(*mSet), "Track-0 Track-2 ");
  EXPECT_TRUE(mSet->FetchItemAt(1)->IsSelected());
  ASSERT_EQ(action.GetDeleted()->size(), 1u);
  // Positions count from 1, as in FetchItemAt, so the middle of three is 2.
  EXPECT_EQ((*action.GetDeleted())[0].position, 2);
  action.Undo();
  EXPECT_EQ(Names(*mSet), "Track-0 Track-1 Track-2 ");
  // Fetched again because b was taken before the deletion and need not point to the restored
  // tracker.
  const Tracker& back = *mSet->FetchItemAt(2);
  EXPECT_EQ(back.GetFrameData(4).x, 7.5f);
  RGBColor c;
  back.GetColor(c);
  EXPECT_EQ(c.blue, 3);
  action.Redo();
  EXPECT_EQ(Names(*mSet), "Track-0 Track-2 ");
  // One refresh each for Redo, Undo and the second Redo.
  EXPECT_EQ(mRefreshes, 3);
}

TEST_F(TrackerUndoDeleteTest, NothingSelectedDeletesNothingAndSelectsTheFirst) {
  // No refresh callback is passed, so the action must also work without one.
  TrackerUndoDeleteAction action(*mSet);
  action.Redo();
  EXPECT_EQ(mSet->GetCount(), 3);
  EXPECT_TRUE(mSet->FetchItemAt(1)->IsSelected());
}

TEST_F(TrackerUndoDeleteTest, DeletingEveryTrackerLeavesAnEmptySet) {
  for (SInt32 i = 1; i <= 3; ++i) mSet->FetchItemAt(i)->SetSelected(true);
  TrackerUndoDeleteAction action(*mSet);
  action.Redo();
  EXPECT_EQ(mSet->GetCount(), 0);
  // Undo has to rebuild the order with no remaining tracker to place the others against.
  action.Undo();
  EXPECT_EQ(Names(*mSet), "Track-0 Track-1 Track-2 ");
}

}  // namespace
