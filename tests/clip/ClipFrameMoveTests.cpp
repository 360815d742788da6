// Frames inserted into and deleted from a clip: the frames that follow move, the ranges keep their
// frames, the undo step gives everything back exactly (painted ports too), redo brings the change
// back, a DurudIvoze clip's frames keep their own pixels through the slots of its disk file, and
// the new length survives a save.
#include <cstring>
#include <functional>
#include <set>

#include "app/core/AppClasses.h"
#include "app/project/BinItems.h"
#include "app/project/PaintUndo.h"
#include "app/project/ProjectBin.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "clip/ClipFramesAction.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

constexpr Rect kBounds{0, 0, 4, 6};
const RGBColor kFill{0x2000, 0x4000, 0x6000};

class ClipFrameMoveTest : public ClipTest {
 protected:
  // Frames 1..10, frame k painted with seed k; in/out 3..8, current 5.
  std::unique_ptr<Clip> PaintedClip(SInt32 frames = 10, const Rect& bounds = kBounds,
                                    bool durudIvoze = false) {
    auto clip =
        std::make_unique<Clip>("moves", bounds, ClipFrameRange{false, 1, frames}, kPixelFormatBGRA,
                               1000, 30000, 1, kFill, 0xFFFF, false, false, 1.0, durudIvoze);
    for (SInt32 k = 1; k <= frames; ++k) PaintPattern(clip->GetFrame(k), UInt32(k));
    clip->SetInOutRange(ClipFrameRange{false, 3, 8});
    clip->SetLoadRange(ClipFrameRange{false, 2, 9});
    clip->SetCurrentFrame(5);
    return clip;
  }
  // The seed each frame's bytes were painted with, 0 for the clip's blank frame, -1 for others.
  static std::vector<SInt32> Seeds(Clip& clip) {
    const Rect& bounds = clip.GetFrameBounds();
    Clip fresh("fresh", bounds, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA, 1000, 30000, 1,
               kFill, 0xFFFF, false, false, 1.0, false);
    const std::vector<UInt8> blank = PortBytes(fresh.GetFrame(1));
    std::vector<SInt32> seeds;
    for (SInt32 k = clip.GetFrameRange().first; k <= clip.GetFrameRange().last; ++k) {
      const std::vector<UInt8> bytes = PortBytes(clip.GetFrame(k));
      SInt32 seed = bytes == blank ? 0 : -1;
      for (UInt32 s = 1; s <= 40 && seed < 0; ++s) {
        GrPortPtr p = NewPort(bounds.right - bounds.left, bounds.bottom - bounds.top);
        PaintPattern(p, s);
        if (PortBytes(p) == bytes) seed = SInt32(s);
      }
      seeds.push_back(seed);
    }
    return seeds;
  }
  struct Shape {
    ClipFrameRange frames, inOut, load;
    SInt32 current;
    bool operator==(const Shape& o) const {
      return frames == o.frames && inOut == o.inOut && load == o.load && current == o.current;
    }
  };
  static Shape ShapeOf(Clip& clip) {
    return Shape{clip.GetFrameRange(), clip.GetInOutRange(), clip.GetLoadRange(),
                 clip.GetCurrentFrame()};
  }
  static ClipFrameRange R(SInt32 a, SInt32 b) { return ClipFrameRange{false, a, b}; }
};

TEST_F(ClipFrameMoveTest, InsertedBlankFramesPushTheLaterOnesAndUndoRedoExactly) {
  auto clip = PaintedClip();
  const Shape before = ShapeOf(*clip);
  const std::vector<SInt32> seedsBefore = Seeds(*clip);
  std::unique_ptr<ClipFramesAction> step(ClipFramesAction::Insert(*clip, 5, 3));
  step->Redo();
  EXPECT_EQ(Seeds(*clip), (std::vector<SInt32>{1, 2, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10}));
  // The in point before the insertion stays, the out point after it moves with its frame; the
  // current frame shows the first new frame.
  EXPECT_EQ(ShapeOf(*clip), (Shape{R(1, 13), R(3, 11), R(2, 12), 5}));
  EXPECT_TRUE(clip->HasUnsavedFrames());
  std::string name;
  step->GetDescription(name);
  EXPECT_EQ(name, "Insert Frames");

  // Paint on an inserted frame is kept by the step across undo and redo.
  PaintPattern(clip->GetFrame(6), 33);
  step->Undo();
  EXPECT_EQ(ShapeOf(*clip), before);
  EXPECT_EQ(Seeds(*clip), seedsBefore);
  step->Redo();
  EXPECT_EQ(Seeds(*clip), (std::vector<SInt32>{1, 2, 3, 4, 0, 33, 0, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ShapeOf(*clip), (Shape{R(1, 13), R(3, 11), R(2, 12), 5}));
}

TEST_F(ClipFrameMoveTest, InsertingAtARangesStartTakesTheFramesIntoItAndAtTheEndAppends) {
  const struct {
    SInt32 at;
    ClipFrameRange inOut;
  } rows[] = {{3, R(3, 10)}, {1, R(5, 10)}, {9, R(3, 8)}, {11, R(3, 8)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.at);
    auto clip = PaintedClip();
    clip->InsertFrames(r.at, std::vector<GrPortPtr>(2));
    EXPECT_EQ(clip->GetFrameRange(), R(1, 12));
    EXPECT_EQ(clip->GetInOutRange(), r.inOut);
  }
}

TEST_F(ClipFrameMoveTest, DeletedFramesCloseTheGapAndUndoPutsTheSamePortsBack) {
  auto clip = PaintedClip();
  const Shape before = ShapeOf(*clip);
  const GrPortPtr fifth = clip->GetFrame(5);
  std::unique_ptr<ClipFramesAction> step(ClipFramesAction::Delete(*clip, 4, 6));
  step->Redo();
  EXPECT_EQ(Seeds(*clip), (std::vector<SInt32>{1, 2, 3, 7, 8, 9, 10}));
  EXPECT_EQ(ShapeOf(*clip), (Shape{R(1, 7), R(3, 5), R(2, 6), 4}));
  step->Undo();
  EXPECT_EQ(ShapeOf(*clip), before);
  EXPECT_EQ(Seeds(*clip), (std::vector<SInt32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(clip->GetFrame(5).Get(), fifth.Get()) << "the frame's own port, not a copy";
  step->Redo();
  EXPECT_EQ(Seeds(*clip), (std::vector<SInt32>{1, 2, 3, 7, 8, 9, 10}));
  EXPECT_EQ(ShapeOf(*clip), (Shape{R(1, 7), R(3, 5), R(2, 6), 4}));
}

TEST_F(ClipFrameMoveTest, RangesCutByADeleteKeepTheirFramesOrTheOneAtTheirPlace) {
  // In/out 3..8, current 5, on frames 1..10.
  const struct {
    SInt32 first, last;
    ClipFrameRange inOut;
    SInt32 current;
  } rows[] = {
      {1, 2, R(1, 6), 3},   // before the range: it moves down
      {9, 10, R(3, 8), 5},  // after it: it stays
      {2, 4, R(2, 5), 2},   // over its start: it starts on the frame after the gap
      {7, 10, R(3, 6), 5},  // over its end: it ends on the frame before
      {3, 8, R(3, 3), 3},   // the whole range: the one frame now at its place
      {1, 9, R(1, 1), 1},   // all but the last frame
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.first << " to " << r.last);
    auto clip = PaintedClip();
    clip->RemoveFrames(r.first, r.last);
    EXPECT_EQ(clip->GetFrameRange(), R(1, 10 - (r.last - r.first + 1)));
    EXPECT_EQ(clip->GetInOutRange(), r.inOut);
    EXPECT_EQ(clip->GetCurrentFrame(), r.current);
  }
}

TEST_F(ClipFrameMoveTest, BadRangesAreRefused) {
  auto plain = PaintedClip();
  auto full =
      std::make_unique<Clip>("full", kBounds, R(1, SInt32(Clip::kMaxFrames)), kPixelFormatBGRA,
                             1000, 30000, 1, kFill, 0xFFFF, false, false, 1.0, false);

  const struct {
    const char* what;
    std::function<void()> call;
    const char* why;
  } rows[] = {
      {"insert past the end", [&] { plain->InsertFrames(12, std::vector<GrPortPtr>(1)); },
       "clip: frames inserted at 12, outside 1 to 10 + 1"},
      {"delete outside", [&] { plain->RemoveFrames(9, 11); },
       "clip: frames 9 to 11 deleted, outside 1 to 10"},
      {"delete everything", [&] { plain->RemoveFrames(1, 10); },
       "clip: all 10 frames deleted, one at least stays"},
      {"too many", [&] { full->InsertFrames(1, std::vector<GrPortPtr>(1)); },
       "clip: 1 frames inserted, above the 16,777,216 frames a clip holds"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const Thrown thrown = ThrownError(r.call);
    EXPECT_EQ(thrown.code, kGenericError);
    EXPECT_EQ(thrown.why, r.why);
  }
  EXPECT_EQ(ShapeOf(*plain), (Shape{R(1, 10), R(3, 8), R(2, 9), 5})) << "refusals change nothing";
  EXPECT_EQ(Seeds(*plain), (std::vector<SInt32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// A DurudIvoze clip keeps its frames in slots of its own disk file. Each step below pages every
// port out to its slot and reads the frames back from there: the frames an insert or delete moves
// keep their slots, a new frame takes a slot no port holds (its own number's while free), a
// deleted frame keeps its slot while its undo step holds it and frees it after, and a paint step's
// undo on a renumbered frame gives back its pixels.
TEST_F(ClipFrameMoveTest, DiskPlayFramesKeepTheirOwnPixelsInTheirSlotsWhenRenumbered) {
  Clip* clip = PaintedClip(6, Rect{0, 0, 48, 64}, true).release();  // 12 KB: large enough to page
  ASSERT_TRUE(mProject->AddClip(ClipRef(clip)));  // paint undo finds its clip there
  ASSERT_TRUE(clip->GetCacheFile());
  const auto slots = [&] {
    std::vector<SInt32> out;
    for (SInt32 k = clip->GetFrameRange().first; k <= clip->GetFrameRange().last; ++k) {
      auto* tag = dynamic_cast<CacheFileTag*>(clip->GetFrame(k)->GetTag(kPortFileTagKind));
      EXPECT_NE(tag, nullptr) << "frame " << k;
      out.push_back(tag != nullptr ? tag->GetSlot() : -1);
    }
    return out;
  };
  // Every port out to disk, then the frames' seeds as read back.
  const auto fromDisk = [&] {
    PurgePorts(kPurgeAllBytes);
    for (SInt32 k = clip->GetFrameRange().first; k <= clip->GetFrameRange().last; ++k)
      EXPECT_FALSE(clip->IsFrameInMemory(k)) << "frame " << k << " stayed in memory";
    return Seeds(*clip);
  };
  using V = std::vector<SInt32>;
  ASSERT_EQ(fromDisk(), (V{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(slots(), (V{0, 1, 2, 3, 4, 5})) << "slots numbered from the first frame";

  std::unique_ptr<ClipFramesAction> insert(ClipFramesAction::Insert(*clip, 2, 2));
  insert->Redo();
  EXPECT_EQ(fromDisk(), (V{1, 0, 0, 2, 3, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 6, 7, 1, 2, 3, 4, 5}));
  PaintPattern(clip->GetFrame(2), 20);
  PaintPattern(clip->GetFrame(3), 21);
  EXPECT_EQ(fromDisk(), (V{1, 20, 21, 2, 3, 4, 5, 6}));

  // A paint step on frame 5 (the third frame before the insert), undone and redone from disk.
  {
    NewUndoPaintAction paint(clip, 5);
    GrPortPtr frame = clip->GetFrame(5);
    paint.BackupRect(frame, frame->Bounds());
    PaintPattern(frame, 30);
    paint.FinishStroke();
    EXPECT_EQ(fromDisk(), (V{1, 20, 21, 2, 30, 4, 5, 6}));
    paint.Undo();
    EXPECT_EQ(fromDisk(), (V{1, 20, 21, 2, 3, 4, 5, 6}));
    paint.Redo();
    EXPECT_EQ(fromDisk(), (V{1, 20, 21, 2, 30, 4, 5, 6}));
    paint.Undo();
  }

  insert->Undo();
  EXPECT_EQ(fromDisk(), (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 1, 2, 3, 4, 5}));
  insert->Redo();
  EXPECT_EQ(fromDisk(), (V{1, 20, 21, 2, 3, 4, 5, 6})) << "the inserted frames' paint, redone";
  insert->Undo();
  insert.reset();  // a new step drops the undone one, and its ports' slots with it
  EXPECT_EQ(clip->GetCacheFile()->CountHeldSlots(), 6u);

  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(*clip, 2, 3));
  cut->Redo();
  EXPECT_EQ(fromDisk(), (V{1, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 3, 4, 5}));
  EXPECT_EQ(clip->GetCacheFile()->CountHeldSlots(), 6u) << "the deleted frames' kept by the step";
  std::unique_ptr<ClipFramesAction> filler(ClipFramesAction::Insert(*clip, 2, 1));
  filler->Redo();
  EXPECT_EQ(fromDisk(), (V{1, 0, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 6, 3, 4, 5})) << "not a slot a deleted frame keeps";
  filler->Undo();
  filler.reset();
  cut->Undo();
  EXPECT_EQ(fromDisk(), (V{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 1, 2, 3, 4, 5}));
  cut->Redo();
  cut.reset();  // done for good: the deleted frames' ports go, and their slots are free
  EXPECT_EQ(clip->GetCacheFile()->CountHeldSlots(), 4u);
  std::unique_ptr<ClipFramesAction> reuse(ClipFramesAction::Insert(*clip, 2, 1));
  reuse->Redo();
  PaintPattern(clip->GetFrame(2), 22);
  EXPECT_EQ(fromDisk(), (V{1, 22, 4, 5, 6}));
  EXPECT_EQ(slots(), (V{0, 1, 3, 4, 5})) << "the freed slot taken again";
  EXPECT_EQ(clip->GetCacheFile()->CountRetired(), 3u) << "slots 2, 6 and 7, each once";
}

TEST_F(ClipFrameMoveTest, TheNewLengthAndRangesSurviveASaveAndReopen) {
  ClearStreamClassRegistry();
  RegisterAppClasses();
  auto clip = PaintedClip();
  std::unique_ptr<ClipFramesAction> insert(ClipFramesAction::Insert(*clip, 4, 5));
  insert->Redo();
  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(*clip, 12, 13));
  cut->Redo();
  const Shape saved = ShapeOf(*clip);
  EXPECT_EQ(saved, (Shape{R(1, 13), R(3, 11), R(2, 12), 10}));
  const std::string path = mDir.Path("moves.cpj");
  FSSpec spec;
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  {
    StreamableFileWriter writer(spec, 'ZTRP', 'cpr ', 1);
    writer.WriteObject(*clip);
    writer.Close();
  }
  StreamableFileReader reader(spec, 'ZTRP', 'cpr ');
  std::unique_ptr<Clip> back = reader.ReadNewObjectOf<Clip>();
  EXPECT_EQ(back->GetFrameRange(), saved.frames);
  EXPECT_EQ(back->GetInOutRange(), saved.inOut);
  EXPECT_EQ(back->GetLoadRange(), saved.load);
  ClearStreamClassRegistry();
}

}  // namespace
