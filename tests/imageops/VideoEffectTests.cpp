// The film's video effect: its record and descriptions, the sequence with its data sources, the
// dialog's event routine and the run over a clip's in/out range.
#include <gtest/gtest.h>

#include "imageops/effects/VideoEffects.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace imageops {
namespace {

// Tests here paint whole clips in one colour, queue the answers to the parameter dialog, run the
// effect and compare frames byte for byte. Filled builds a frame's worth of pixels in blue, green,
// red, alpha order, and serves both to paint and to state what is expected. The effect state
// behind GetEffectState outlives a test, so the fixture resets it on both sides. Answers have to
// be queued before RunVideoEffect, which takes them from the queue and not from a user.
std::vector<UInt8> Filled(const GrPortPtr& port, UInt8 b, UInt8 g, UInt8 r, UInt8 a) {
  std::vector<UInt8> out;
  for (SInt32 i = 0; i < port->GetWidth() * port->GetHeight(); ++i)
    out.insert(out.end(), {b, g, r, a});
  return out;
}

void Fill(Clip& clip, UInt8 b, UInt8 g, UInt8 r, UInt8 a) {
  const ClipFrameRange range = clip.GetFrameRange();
  for (SInt32 f = range.first; f <= range.last; ++f) {
    GrPortPtr port = clip.GetFrame(f);
    SetBytes(port, Filled(port, b, g, r, a));
  }
}

class VideoEffectTest : public ImageOpsTest {
 protected:
  void SetUp() override {
    ImageOpsTest::SetUp();
    ResetState();
  }
  // Drops answers a test queued but did not use, which would otherwise reach the next test's
  // dialog. The base fixture goes down last, as it came up first.
  void TearDown() override {
    ClearParameterDialogActions();
    ResetState();
    ImageOpsTest::TearDown();
  }
  static void ResetState() { ResetEffectState(); }
};

TEST_F(VideoEffectTest, RecordAndDescriptions) {
  EffectRecord record;
  // The type and sequence are set to other values first, so that the checks below prove
  // InitEffectRecord writes them.
  record.effectType = kBrightnessContrastEffectType;
  record.sequence = 5;
  InitEffectRecord(record);
  EXPECT_EQ(record.effectType, kCrossFadeEffectType);
  EXPECT_EQ(record.sequence, 0);
  // The value before a run; the runs further down leave the number of frames in the range here, 4
  // and 3.
  EXPECT_EQ(GetEffectState().duration, 30);

  struct Case {
    int sources;
    SInt16 srcAtoms;
  } cases[] = {{1, 1}, {2, 2}};
  for (const Case& c : cases) {
    QTAtomContainer d =
        c.sources == 1 ? MakeOneSourceEffectDescription(kEffectSourceA, record)
                       : MakeTwoSourceEffectDescription(kEffectSourceA, kEffectSourceB, record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(QTCountChildrenOfType(d, kParentAtomIsContainer, kEffectWhatAtom), 1);
    EXPECT_EQ(QTCountChildrenOfType(d, kParentAtomIsContainer, kEffectSourceAtom), c.srcAtoms);
    for (SInt16 k = 1; k <= c.srcAtoms; ++k) {
      // Source atoms are numbered from 1: source A has ID 1 and, where there are two, source B has
      // ID 2.
      QTAtom a = QTFindChildByID(d, kParentAtomIsContainer, kEffectSourceAtom, k, nullptr);
      SInt32 size = 0;
      Ptr data = nullptr;
      ASSERT_EQ(QTGetAtomDataPtr(d, a, &size, &data), noErr);
      // The source type is stored big-endian, so it is read through ReadBE32 and not as a native
      // integer. The pointer leads into the container and is used before that is disposed of.
      EXPECT_EQ(ReadBE32(data), k == 1 ? kEffectSourceA : kEffectSourceB);
    }
    QTDisposeAtomContainer(d);
  }

  ImageDescriptionHandle h = MakeEffectImageDescription(kCrossFadeEffectType, 720, 486);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(h)), 86);
  const ImageDescription& d = **h;
  // Equal to the handle's size, so no extensions follow the fixed part of the description.
  EXPECT_EQ(d.idSize, 86);
  EXPECT_EQ(d.cType, kCrossFadeEffectType);
  EXPECT_EQ(d.vendor, 0x6170706C);
  EXPECT_EQ(d.width, 720);
  EXPECT_EQ(d.height, 486);
  // A 16.16 fixed-point number: 72 dots per inch in the upper half, no fraction.
  EXPECT_EQ(d.hRes, 72 << 16);
  EXPECT_EQ(d.spatialQuality, codecLosslessQuality);
  EXPECT_EQ(d.depth, 0);
  EXPECT_EQ(d.clutID, -1);
  DisposeHandle(reinterpret_cast<Handle>(h));

  // Nothing to draw before a sequence.
  EXPECT_EQ(RenderEffectFrame(record, 3), 0);
}

TEST_F(VideoEffectTest, DialogEventsCloseOnOkAndCancel) {
  EffectState& s = GetEffectState();
  s.record.description = MakeOneSourceEffectDescription(kEffectSourceA, s.record);
  ASSERT_EQ(QTGetEffectsList(&s.effectList, 1, 1, 0), noErr);
  for (bool ok : {false, true}) {
    ASSERT_EQ(QTCreateStandardParameterDialog(s.effectList, s.record.description, 0, &s.dialog),
              noErr);
    // Preset to the opposite of the expected answer, so the event routine has to write the flag in
    // both passes.
    s.cancelled = ok;
    QueueParameterDialogActions({ParameterDialogAction::SetValue(kBrightnessParameter, 1)});
    EventRecord null{};
    EffectDialogEventProc(&null, s.dialog, 0);  // a null event: still open
    ASSERT_NE(s.dialog, 0);
    EffectDialogEventProc(&null, s.dialog, ok ? kParameterDialogOK : kParameterDialogCancel);
    EXPECT_EQ(s.dialog, 0);
    EXPECT_EQ(s.cancelled, !ok);
  }
  EXPECT_TRUE(OpenParameterDialogs().empty());
}

// A cross fade from black to white over four frames: frame f gets round(255 (f - 1) / 4), and the
// data sources made at the start serve every frame.
TEST_F(VideoEffectTest, CrossFadeOverTheRange) {
  auto film = NewClip(4, 3, 2);
  // Two frames longer than the film, to show that the film's range sets the length of the run.
  auto other = NewClip(6, 3, 2);
  Fill(*film, 0, 0, 0, 0);
  Fill(*other, 255, 255, 255, 255);
  RecordingCanvas canvas(film.get(), &mProgress), second(other.get(), &mProgress);
  ChangedFrames changed;
  film->AddListener(&changed);
  QueueParameterDialogActions({ParameterDialogAction::Confirm()});
  RunVideoEffect(canvas, &second);
  EXPECT_TRUE(mBoxes.shown.empty()) << mBoxes.shown.front();
  // The unrounded values are 0, 63.75, 127.5 and 191.25. White is not reached, since the last
  // frame stands at 3/4 of the fade. Alpha runs from 0 to 255 too, so one value serves all four
  // channels.
  const UInt8 expected[] = {0, 64, 128, 191};
  for (SInt32 f = 1; f <= 4; ++f) {
    const UInt8 e = expected[f - 1];
    GrPortPtr port = film->GetFrame(f);
    EXPECT_EQ(Bytes(port), Filled(port, e, e, e, e)) << f;
  }
  EXPECT_EQ(changed.frames, (std::vector<SInt32>{1, 2, 3, 4}));
  EXPECT_EQ(GetEffectState().duration, 4);
  EXPECT_EQ(GetEffectState().record.effectType, kCrossFadeEffectType);
  EXPECT_TRUE(mProgress.shown);
  EXPECT_EQ(mProgress.title, "QuickTime Effect");
  EXPECT_EQ(GetEffectState().record.sequence, 0);  // ended with its destination
  // The listener is a local destroyed before the film, so it has to be taken off first.
  film->RemoveListener(&changed);
}

// A filter on the film alone, at times 0 to 2 of 3 over frames 2 to 4; fewer than four frames
// show no progress dialog.
TEST_F(VideoEffectTest, FilterOnTheInOutRange) {
  auto film = NewClip(5, 2, 2);
  Fill(*film, 0, 100, 200, 77);
  film->SetInOutRange(ClipFrameRange{false, 2, 4});
  RecordingCanvas canvas(film.get(), &mProgress);
  // The expected bytes fit a doubling of the distance from 128: 100 gives 128 - 56 = 72, 200 gives
  // 272, held to 255, and 0 stays at 0 after going negative. Alpha keeps its 77.
  QueueParameterDialogActions(
      {ParameterDialogAction::SetValue(kContrastParameter, 100), ParameterDialogAction::Confirm()});
  RunVideoEffect(canvas, nullptr);
  EXPECT_TRUE(mBoxes.shown.empty()) << mBoxes.shown.front();
  for (SInt32 f = 1; f <= 5; ++f) {
    GrPortPtr port = film->GetFrame(f);
    const bool inRange = f >= 2 && f <= 4;
    EXPECT_EQ(Bytes(port), inRange ? Filled(port, 0, 72, 255, 77) : Filled(port, 0, 100, 200, 77))
        << f;
  }
  EXPECT_EQ(GetEffectState().record.effectType, kBrightnessContrastEffectType);
  EXPECT_FALSE(mProgress.shown);
  EXPECT_EQ(GetEffectState().duration, 3);
}

TEST_F(VideoEffectTest, CancelAndRefusalsChangeNoFrame) {
  auto film = NewClip(3, 2, 2);
  Fill(*film, 1, 2, 3, 4);
  RecordingCanvas canvas(film.get(), &mProgress);
  // The brightness is changed before cancelling, so a run that went ahead would show in the
  // pixels.
  QueueParameterDialogActions(
      {ParameterDialogAction::SetValue(kBrightnessParameter, 50), ParameterDialogAction::Cancel()});
  RunVideoEffect(canvas, nullptr);
  EXPECT_TRUE(GetEffectState().cancelled);
  GrPortPtr port = film->GetFrame(2);
  EXPECT_EQ(Bytes(port), Filled(port, 1, 2, 3, 4));

  RecordingCanvas empty(nullptr, &mProgress);
  EXPECT_EQ(ThrownCode([&] { RunVideoEffect(empty, nullptr); }), kNilPointerError);
}

// A clip whose frames are not 'BGRA' pixels: the sequence refuses the source, reported once, and
// no frame changes.
TEST_F(VideoEffectTest, SourceErrorsAreReportedAndEndTheRun) {
  auto film = NewClip(3, 2, 2, kPixelFormatGrey);
  RecordingCanvas canvas(film.get(), &mProgress);
  GrPortPtr port = film->GetFrame(1);
  const std::vector<UInt8> before = Bytes(port);
  // The dialog is confirmed, so the unchanged frame comes from the refused source and not from a
  // cancel.
  QueueParameterDialogActions({ParameterDialogAction::Confirm()});
  RunVideoEffect(canvas, nullptr);
  EXPECT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(Bytes(port), before);
}

}  // namespace
}  // namespace imageops
