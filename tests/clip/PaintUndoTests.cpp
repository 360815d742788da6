// The paint stroke's undo: tiles saved before the first dab that touches them, finished into the
// action's own port, and undo and redo exchanging them with the frame.
#include "app/project/PaintUndo.h"

#include <gtest/gtest.h>

#include "app/project/BinItems.h"
#include "app/project/ProjectBin.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

class PaintUndoTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    // 70 x 40: tiles of 32 make 3 across (the last cut to 6 columns) and 2 down.
    mClip = new Clip("painted", Rect{0, 0, 40, 70}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                     1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    ASSERT_TRUE(mProject->AddClip(ClipRef(mClip)));  // where paint undo finds it, by its id
    PaintPattern(mClip->GetFrame(2), 1);
  }
  // What a dab does: the saved tiles first, then new pixels in the rectangle.
  void Dab(NewUndoPaintAction& action, const Rect& r) {
    GrPortPtr frame = mClip->GetFrame(2);
    action.BackupRect(frame, r);
    GrPortPtr paint = NewPort(r.right - r.left, r.bottom - r.top);
    PaintPattern(paint, 99);
    paint->CopyTo(frame, paint->Bounds(), r, kCopyModeCopy);
  }
  Clip* mClip = nullptr;  // the bin item's
};

TEST_F(PaintUndoTest, UndoAndRedoExchangeTheTilesTheStrokeTouched) {
  const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
  SInt32 areas = 0;
  struct Counter : LListener {
    SInt32* count;
    void ListenToMessage(MessageT m, void* p) override {
      if (m != msg_ClipFramesChanged) return;
      auto* a = static_cast<ClipChangedArea*>(p);
      EXPECT_EQ(a->firstFrame, 2);
      EXPECT_LE(a->right, 70) << "a tile reported past the frame's edge";
      ++*count;
    }
  } counter;
  counter.count = &areas;
  mClip->AddListener(&counter);

  NewUndoPaintAction action(mClip, 2);
  EXPECT_EQ(NewUndoPaintAction::GetCurrent(), &action);
  ASSERT_EQ(action.GetTileCount(), 6);
  Dab(action, Rect{4, 4, 12, 12});    // tile 0
  Dab(action, Rect{8, 8, 16, 16});    // tile 0 again: saved before the first dab only
  Dab(action, Rect{34, 66, 40, 70});  // tile 5, the cut corner
  for (SInt32 tile = 0; tile < 6; ++tile)
    EXPECT_EQ(action.IsTileSaved(tile), tile == 0 || tile == 5) << tile;
  EXPECT_TRUE(action.GetBackupPortForFrame(2).IsEmpty()) << "no own port before the end";
  action.FinishStroke();
  ASSERT_FALSE(action.GetBackupPortForFrame(2).IsEmpty());
  EXPECT_TRUE(action.GetBackupPortForFrame(1).IsEmpty());
  EXPECT_EQ(action.GetMemoryCost(), 70u * 40u * 4u);

  const std::vector<UInt8> painted = PortBytes(mClip->GetFrame(2));
  ASSERT_NE(painted, before);
  action.Undo();
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), before);
  EXPECT_EQ(areas, 2);
  action.Redo();
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), painted);
  action.Undo();
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), before);
  mClip->RemoveListener(&counter);
}

TEST_F(PaintUndoTest, AStrokeThatSavedNothingChangesNothing) {
  auto action = std::make_unique<NewUndoPaintAction>(mClip, 2);
  action->FinishStroke();
  EXPECT_TRUE(action->GetBackupPortForFrame(2).IsEmpty());
  EXPECT_EQ(action->GetMemoryCost(), 0u);
  const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
  action->Undo();
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), before);
  EXPECT_TRUE(GetCurrentPaintBackupPort(2).IsEmpty());
  action.reset();
  EXPECT_EQ(NewUndoPaintAction::GetCurrent(), nullptr);
  EXPECT_EQ(NewUndoPaintAction::GetLiveCount(), 0);
}

TEST_F(PaintUndoTest, AClipOutsideTheProjectIsRefused) {
  Clip stray("stray", Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA, 1000, 24000,
             1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  EXPECT_EQ(ThrownCode([&] { NewUndoPaintAction action(&stray, 1); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { NewUndoPaintAction action(nullptr, 1); }), 'nilP');
}

// A stroke painted while recording keeps the recorded list from before it: undo and redo trade
// the two while recording is on, so the recorded stroke goes and comes back with its pixels; a
// step that does not record, or recording switched off, leaves the list alone.
TEST_F(PaintUndoTest, ARecordingStrokesStepTradesTheRecordedListWhileRecordingIsOn) {
  static std::vector<int> live;
  static bool recording = true;
  struct Copy : RecordedStrokeListCopy {
    std::vector<int> kept = live;
    void ExchangeWithList() override { kept.swap(live); }
    bool RecordingOn() const override { return recording; }
  };
  live = {1};
  recording = true;
  NewUndoPaintAction recorded(mClip, 2, 0, std::make_unique<Copy>());
  NewUndoPaintAction plain(mClip, 2);
  live.push_back(2);  // the recorder appends the stroke as it ends
  Dab(recorded, Rect{4, 4, 12, 12});
  recorded.FinishStroke();
  plain.FinishStroke();

  recorded.Undo();
  EXPECT_EQ(live, (std::vector<int>{1}));
  recorded.Redo();
  EXPECT_EQ(live, (std::vector<int>{1, 2}));
  plain.Undo();
  EXPECT_EQ(live, (std::vector<int>{1, 2})) << "a step that did not record";
  recording = false;
  recorded.Undo();
  EXPECT_EQ(live, (std::vector<int>{1, 2})) << "recording off";
}

}  // namespace
