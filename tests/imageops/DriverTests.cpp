// The frame-range driver over a real clip: order, progress, broadcasts, display, cancel, result
// codes and the selection masks; the film undo step and its texts.
#include <gtest/gtest.h>

#include "base/undo/UndoCommander.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "imageops/driver/UndoFilmAction.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

// An operation that records each frame and its mask, writes the frame number into its first
// byte, and answers the code given for a frame.
class RecordingIter : public ApplyChangeIter {
 public:
  RecordingIter(FilmCanvas* canvas, SInt32 mode, bool useSelection)
      : ApplyChangeIter(canvas, mode, "Recording", useSelection) {}
  // The byte is written before the result is chosen, so a frame that answers with a failure code
  // has been changed too.
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 number, const GrPortPtr& mask) override {
    frames.push_back(number);
    masks.push_back(mask);
    // Locks the pixels for writing while the pointer is in use; the lock ends with the scope.
    StLockPxls lock(frame, kLockWrite, kLockWait);
    reinterpret_cast<UInt8*>(lock.GetBaseAddr())[0] = UInt8(number);
    return number == failOn ? failCode : 0;
  }
  std::vector<SInt32> frames;
  std::vector<GrPortPtr> masks;
  // Frames are numbered from 1, so the default of 0 matches none and every frame succeeds.
  SInt32 failOn = 0;
  SInt16 failCode = 0;
};

// Reads back the byte that RecordingIter writes. In a new clip it is 0, so a frame that was never
// processed can be told apart.
UInt8 FirstByte(Clip& clip, SInt32 frame) { return Bytes(clip.GetFrame(frame))[0]; }

TEST_F(ImageOpsTest, RunsEveryFrameOfTheRangeInOrderAndReturnsToTheFrameBefore) {
  struct Case {
    const char* name;
    SInt32 in, out, current;
    bool progressShown;
    std::vector<std::string> log;
  };
  // Each log follows the canvas calls: the first frame is shown, then each processed frame gives a
  // "now" and a move to the next. The closing "draw" returns to the frame that was current at the
  // start. Only the ten-frame run also shows progress and invalidates the canvas.
  const Case cases[] = {
      {"ten frames", 1, 10, 5, true, {"show 1", "now", "go 2",  "now",    "go 3",      "now",
                                      "go 4",   "now", "go 5",  "now",    "go 6",      "now",
                                      "go 7",   "now", "go 8",  "now",    "go 9",      "now",
                                      "go 10",  "now", "go 10", "draw 5", "invalidate"}},
      // One frame: no progress, no final redraw of the whole canvas.
      {"one frame", 3, 3, 7, false, {"show 3", "now", "draw 7"}},
      // Three frames, the current one outside the range; the out point is the clip's last frame,
      // so the next frame after it is clamped to it and shown once more.
      {"three frames",
       8,
       10,
       2,
       false,
       {"show 8", "now", "go 9", "now", "go 10", "now", "go 10", "draw 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's progress recorder is shared by all cases. Without a fresh one, the count of
    // endings would reach 2 in the second case.
    mProgress = RecordingProgress();
    auto clip = NewClip(10);
    clip->SetInOutRange(ClipFrameRange{false, c.in, c.out});
    ChangedFrames changed;
    clip->AddListener(&changed);
    RecordingCanvas canvas(clip.get(), &mProgress);
    canvas.current = c.current;
    RecordingIter iter(&canvas, kDisplayDrawThenInvalid, false);
    EXPECT_EQ(iter.Run(), 0);
    std::vector<SInt32> expected;
    for (SInt32 f = c.in; f <= c.out; ++f) expected.push_back(f);
    EXPECT_EQ(iter.frames, expected);
    EXPECT_EQ(changed.frames, expected);
    // The frames are 6 wide and 4 high, and the rectangle lists top, left, bottom, right, so the
    // whole frame is reported as changed.
    EXPECT_TRUE(SameRect(changed.area, Rect{0, 0, 4, 6})) << RectText(changed.area);
    EXPECT_EQ(canvas.log, c.log);
    EXPECT_EQ(canvas.current, c.current);
    EXPECT_EQ(mProgress.shown, c.progressShown);
    // Title and range are handed over, and the progress is ended once, even in the short runs
    // where it is never shown.
    EXPECT_EQ(mProgress.title, "Recording");
    EXPECT_EQ(mProgress.first, c.in);
    EXPECT_EQ(mProgress.last, c.out);
    EXPECT_EQ(mProgress.ended, 1);
    for (SInt32 f : expected) EXPECT_EQ(FirstByte(*clip, f), UInt8(f));
  }
}

TEST_F(ImageOpsTest, DisplayModesDrawAsTheirTableSays) {
  const struct {
    SInt32 mode;
    // Expected calls for a two-frame clip. The second move or draw of frame 2 is the step past the
    // last frame, clamped to it; the closing "draw 1" restores the starting frame in every mode,
    // including the one that displays nothing in between.
    std::vector<std::string> log;
  } cases[] = {
      {kDisplayEachFrame, {"show 1", "draw 2", "draw 2", "draw 1"}},
      {kDisplayDrawThenInvalid, {"show 1", "now", "go 2", "now", "go 2", "draw 1"}},
      {kDisplayDrawThenDraw, {"show 1", "now", "draw 2", "now", "draw 2", "draw 1"}},
      {kDisplayNothing, {"draw 1"}},
  };
  for (const auto& c : cases) {
    auto clip = NewClip(2);
    RecordingCanvas canvas(clip.get(), &mProgress);
    RecordingIter iter(&canvas, c.mode, false);
    iter.Run();
    EXPECT_EQ(canvas.log, c.log) << "mode " << c.mode;
  }
}

TEST_F(ImageOpsTest, CancelKeepsTheFramesDoneAndReturnsZero) {
  auto clip = NewClip(10);
  RecordingCanvas canvas(clip.get(), &mProgress);
  mProgress.stopAfter = 3;
  RecordingIter iter(&canvas, kDisplayDrawThenInvalid, false);
  // A cancelled run returns the same 0 as a complete one, so the result alone doesn't tell a
  // caller that frames were left out.
  EXPECT_EQ(iter.Run(), 0);
  EXPECT_EQ(iter.frames, (std::vector<SInt32>{1, 2, 3}));
  // Frames 4 to 10 must still hold their initial 0, while the first three keep their new bytes.
  for (SInt32 f = 1; f <= 10; ++f) EXPECT_EQ(FirstByte(*clip, f), f <= 3 ? UInt8(f) : 0) << f;
  EXPECT_EQ(canvas.current, 1);
  EXPECT_TRUE(mBoxes.shown.empty());
}

TEST_F(ImageOpsTest, AFailingFrameIsBroadcastReportedOnceAndEndsTheRun) {
  const struct {
    SInt16 code;
    // The number of message boxes expected. An ordinary code is reported once by the driver; the
    // already-reported code adds no box but is still returned.
    size_t boxes;
  } cases[] = {{-108, 1}, {kVistrelAlreadyReported, 0}};
  for (const auto& c : cases) {
    // The fixture keeps the boxes across cases, so the first case's box would otherwise be counted
    // in the second.
    mBoxes.shown.clear();
    auto clip = NewClip(6);
    ChangedFrames changed;
    clip->AddListener(&changed);
    RecordingCanvas canvas(clip.get(), &mProgress);
    RecordingIter iter(&canvas, kDisplayDrawThenInvalid, false);
    iter.failOn = 2;
    iter.failCode = c.code;
    EXPECT_EQ(iter.Run(), c.code);
    EXPECT_EQ(iter.frames, (std::vector<SInt32>{1, 2}));
    // Frame 2 is broadcast although it failed, because its pixels were already written. Frames 3
    // to 6 are neither run nor broadcast.
    EXPECT_EQ(changed.frames, (std::vector<SInt32>{1, 2}));
    EXPECT_EQ(mBoxes.shown.size(), c.boxes) << c.code;
    // A returned error code still restores the starting frame, unlike an exception, which leaves
    // the canvas where it was.
    EXPECT_EQ(canvas.current, 1);
  }
}

// An exception of the operation closes the progress, leaves the frames done changed and the
// canvas on the frame last shown, and reaches the caller.
TEST_F(ImageOpsTest, AnExceptionOfTheOperationPassesThrough) {
  class ThrowingIter : public RecordingIter {
   public:
    using RecordingIter::RecordingIter;
    // Throws before calling the base version, so frame 3 is neither recorded nor written.
    SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 number, const GrPortPtr& mask) override {
      if (number == 3) ThrowLException(kGenericError, "test: frame {} refused", number);
      return RecordingIter::ApplyToFrame(frame, number, mask);
    }
  };
  auto clip = NewClip(5);
  RecordingCanvas canvas(clip.get(), &mProgress);
  // Starting on 5 separates the two outcomes at the end: 3 means the canvas stayed on the failing
  // frame, 5 would mean it was restored.
  canvas.current = 5;
  ThrowingIter iter(&canvas, kDisplayDrawThenInvalid, false);
  EXPECT_EQ(ThrownCode([&] { iter.Run(); }), SInt32(kGenericError));
  EXPECT_EQ(iter.frames, (std::vector<SInt32>{1, 2}));
  EXPECT_EQ(FirstByte(*clip, 2), 2);
  EXPECT_EQ(mProgress.ended, 1);
  EXPECT_EQ(canvas.current, 3);
}

TEST_F(ImageOpsTest, RefusesWhatItCannotRun) {
  // A null canvas is refused by the constructor, whereas a missing clip or an empty range is only
  // found by Run.
  EXPECT_EQ(ThrownCode([] { RecordingIter iter(nullptr, 1, false); }), SInt32(kNilPointerError));

  RecordingCanvas noClip(nullptr, &mProgress);
  RecordingIter withoutClip(&noClip, 1, false);
  EXPECT_EQ(ThrownCode([&] { withoutClip.Run(); }), SInt32(kNilPointerError));

  auto clip = NewClip(4);
  RecordingCanvas canvas(clip.get(), &mProgress);
  // A default-built range counts as empty. Run has to refuse it before calling the operation,
  // which the empty frame list confirms.
  clip->GetInOutRange() = ClipFrameRange{};
  RecordingIter emptyRange(&canvas, 1, false);
  EXPECT_EQ(ThrownCode([&] { emptyRange.Run(); }), SInt32(kGenericError));
  EXPECT_TRUE(emptyRange.frames.empty());

  // A display mode outside 0 to 3 fails after the first frame is done; the progress still closes.
  clip->GetInOutRange() = ClipFrameRange{false, 1, 4};
  RecordingIter badMode(&canvas, 7, false);
  // Earlier runs in this test used the same recorder, so it is reset to count this run's ending
  // alone.
  mProgress = RecordingProgress();
  // Caught by hand because the message is checked as well as the code: it has to name the rejected
  // mode.
  try {
    badMode.Run();
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kGenericError);
    EXPECT_NE(std::string(e.what()).find("display mode 7"), std::string::npos) << e.what();
  }
  EXPECT_EQ(badMode.frames, (std::vector<SInt32>{1}));
  EXPECT_EQ(mProgress.ended, 1);
}

TEST_F(ImageOpsTest, SelectionMasksFollowAutoLoadSelection) {
  auto clip = NewClip(3);
  // Frame alphas 10, 20, 30 in every pixel.
  for (SInt32 f = 1; f <= 3; ++f) {
    std::vector<UInt8> b = Bytes(clip->GetFrame(f));
    // Alpha is the fourth byte of each pixel. RecordingIter writes only the first byte of the
    // frame, so these values survive the repeated runs below.
    for (size_t i = 3; i < b.size(); i += 4) b[i] = UInt8(10 * f);
    SetBytes(clip->GetFrame(f), b);
  }
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.current = 2;
  // The selection's pixels are never filled in, because the checks compare which port was passed
  // and not what it contains.
  canvas.selection = NewPort(6, 4, kPixelFormatGrey);

  RecordingIter without(&canvas, kDisplayNothing, false);
  without.Run();
  for (const GrPortPtr& m : without.masks) EXPECT_FALSE(m);

  // With automatic loading off, every frame gets the canvas's own selection port.
  RecordingIter offToggle(&canvas, kDisplayNothing, true);
  offToggle.Run();
  for (const GrPortPtr& m : offToggle.masks) EXPECT_EQ(m, canvas.selection);

  // With automatic loading on, only the current frame uses the canvas selection. The others get a
  // grey port made from their own alpha, so frame 1 has a mask of 10s and frame 3 one of 30s.
  canvas.autoLoad = true;
  RecordingIter onToggle(&canvas, kDisplayNothing, true);
  onToggle.Run();
  ASSERT_EQ(onToggle.masks.size(), 3u);
  EXPECT_EQ(onToggle.masks[1], canvas.selection);  // the current frame
  for (int i : {0, 2}) {
    ASSERT_TRUE(onToggle.masks[i]);
    EXPECT_NE(onToggle.masks[i], canvas.selection);
    EXPECT_EQ(onToggle.masks[i]->GetPixelFormat(), kPixelFormatGrey);
    const std::vector<UInt8> m = Bytes(onToggle.masks[i]);
    const UInt8 alpha = UInt8(10 * (i + 1));
    // One byte for each of the 6 x 4 pixels, equal to the frame's alpha without inversion.
    EXPECT_EQ(m, std::vector<UInt8>(24, alpha));
  }

  // Automatic loading is still on, yet the current frame gets no mask, as its alpha doesn't stand
  // in for a missing selection.
  canvas.selection = GrPortPtr();
  RecordingIter noSelection(&canvas, kDisplayNothing, true);
  noSelection.Run();
  EXPECT_FALSE(noSelection.masks[1]);
}

// An operation that polls the interrupt check as its rows go: the run stops after that frame.
class BandIter : public ApplyChangeIter {
 public:
  explicit BandIter(FilmCanvas* canvas)
      : ApplyChangeIter(canvas, kDisplayNothing, "Bands", false) {}
  SInt16 ApplyToFrame(const GrPortPtr&, SInt32, const GrPortPtr&) override {
    ++frames;
    // 35 rows split into bands of 10, 10, 10 and 5, recorded as first row and row count.
    ForEachRowBand(35, [&](SInt32 first, SInt32 count) { bands.push_back({first, count}); });
    return 0;
  }
  SInt32 frames = 0;
  std::vector<std::pair<SInt32, SInt32>> bands;
};

TEST_F(ImageOpsTest, RowLoopsPollTheInterruptEveryTenRows) {
  auto clip = NewClip(5);
  RecordingCanvas canvas(clip.get(), &mProgress);
  BandIter all(&canvas);
  all.Run();
  EXPECT_EQ(all.frames, 5);
  // Polls fall between bands, so four bands give three polls per frame and 15 for the five frames.
  EXPECT_EQ(mProgress.polls, 5 * 3);
  EXPECT_EQ(all.bands.size(), 5u * 4);
  EXPECT_EQ(all.bands[3], (std::pair<SInt32, SInt32>{30, 5}));

  mProgress = RecordingProgress();
  // Frame 1 uses polls 1 to 3. Poll 5 then comes after the second band of frame 2, leaving 4 + 2
  // bands in total.
  mProgress.interruptAt = 5;  // the second poll of the second frame
  BandIter stopped(&canvas);
  EXPECT_EQ(stopped.Run(), 0);
  EXPECT_EQ(stopped.frames, 2);
  // The operation itself returned 0, so this flag is what sets an interrupted run apart from a
  // finished one.
  EXPECT_TRUE(stopped.WasInterrupted());
  EXPECT_EQ(stopped.bands.size(), 4u + 2);
}

TEST_F(ImageOpsTest, FilmUndoNamesFromBothLists) {
  // Redo and undo texts are looked up separately and can differ in more than their first word, as
  // index 17 shows, so neither can be derived from the other. Indexes outside the lists, such as 0
  // and 46, give empty text, as do 4 and 7 within them.
  const struct {
    SInt16 index;
    const char* redo;
    const char* undo;
  } cases[] = {
      {1, "Redo Negate", "Undo Negate"},
      {4, "", ""},
      {7, "", ""},
      {12, "Redo Lookup", "Undo Lookup"},
      {17, "Redo Specklelift", "Undo Remove Dirt"},
      {18, "Rdo Fill", "Undo Fill"},
      {25, "Redo Flip Horz", "Undo Flip Horz"},
      {26, "Redo Flip Vert", "Undo Flip Vert"},
      {32, "Redo Bright/Contrast", "Undo Bright/Contrast"},
      {43, "Redo Fill Path", "Undo Fill Path"},
      {0, "", ""},
      {44, "Redo Render Mattes", "Undo Render Mattes"},
      {45, "Redo Stabilize", "Undo Stabilize"},
      {46, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFilmRedoText(c.index), c.redo) << c.index;
    EXPECT_EQ(GetFilmUndoText(c.index), c.undo) << c.index;
  }
}

TEST_F(ImageOpsTest, FilmUndoTakesBackAndRedoesTheWholeRange) {
  auto clip = NewClip(10);
  std::vector<std::vector<UInt8>> before;
  for (SInt32 f = 1; f <= 10; ++f) {
    Pattern(clip->GetFrame(f), UInt32(f));
    before.push_back(Bytes(clip->GetFrame(f)));
  }
  // Kept to show that undo puts the pixels back into the frame's existing port, so port pointers
  // held elsewhere still refer to the frame.
  const GrPortPtr ownPort = clip->GetFrame(4);
  UndoStack stack;
  auto* action = new UndoFilmAction(*clip, 1, 10, kFilmUndoRotate, false);
  std::string text;
  action->GetDescription(text);
  // The description is the bare name, without "Undo" or "Redo" in front.
  EXPECT_EQ(text, "Rotate");
  // This has to happen before the run below; pushed afterwards, the step would keep pixels that
  // had already changed.
  stack.PushAction(action);  // its first performance keeps the frames
  RecordingCanvas canvas(clip.get(), &mProgress);
  mProgress.stopAfter = 6;  // a cancelled run: frames 7 to 10 stay as they were
  RecordingIter iter(&canvas, kDisplayNothing, false);
  iter.Run();
  std::vector<std::vector<UInt8>> after;
  for (SInt32 f = 1; f <= 10; ++f) after.push_back(Bytes(clip->GetFrame(f)));

  stack.Undo();
  for (SInt32 f = 1; f <= 10; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), before[f - 1]) << f;
  EXPECT_EQ(clip->GetFrame(4), ownPort);
  // The step was pushed before the frames changed, and Undo was the first stack call after the
  // run, so the pixels for redo have to be picked up during the undo.
  stack.Redo();
  for (SInt32 f = 1; f <= 10; ++f) EXPECT_EQ(Bytes(clip->GetFrame(f)), after[f - 1]) << f;
  // A step past the clip's last frame keeps that frame once.
  auto four = NewClip(4, 1, 1);
  for (SInt32 f = 1; f <= 4; ++f) SetBytes(four->GetFrame(f), std::vector<UInt8>(4, UInt8(f)));
  UndoStack past;
  // The range 3 to 6 exceeds the four frames, so only 3 and 4 are kept. The first bytes go from 1,
  // 2, 3, 4 to 1, 2, 99, 99, back on undo and forward again on redo.
  past.PushAction(new UndoFilmAction(*four, 3, 6, kFilmUndoNegate, false));
  for (SInt32 f = 3; f <= 4; ++f) SetBytes(four->GetFrame(f), std::vector<UInt8>(4, 99));
  past.Undo();
  for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(Bytes(four->GetFrame(f))[0], f) << f;
  past.Redo();
  for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(Bytes(four->GetFrame(f))[0], f >= 3 ? 99 : f) << f;

  // A range whose last frame comes before its first is refused on construction, before any step
  // reaches a stack.
  EXPECT_EQ(ThrownCode([&] { UndoFilmAction bad(*clip, 5, 4, 1, false); }), SInt32(kGenericError));
}

}  // namespace
