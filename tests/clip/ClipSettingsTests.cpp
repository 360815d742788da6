// Frame blending, reverting, scratch ports, and the clip's editable settings: which changes keep
// the frames, the save question before a discard, proxy files, and footage replacement.
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/project/BinItems.h"
#include "app/project/ProjectBin.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "clip/RawFrameImporter.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// Byte i is frame * 29 + i * 5, cut to 8 bits, so frame 2 starts 58, 63, 68. Tests compare the
// pixels a clip reads with this formula, which gives the expected bytes without opening the
// footage file. A frame of 8 by 4 is 128 bytes.
std::vector<UInt8> Bytes(UInt16 w, UInt16 h, SInt32 frame) {
  std::vector<UInt8> bytes(size_t(w) * h * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(frame * 29 + i * 5);
  return bytes;
}

// A solid, opaque port: blue, green, red, alpha in memory order.
GrPortPtr SolidPort(SInt16 w, SInt16 h, UInt8 r, UInt8 g, UInt8 b) {
  GrPortPtr p;
  // Rect takes top, left, bottom, right, so the height comes before the width: SolidPort(4, 2,
  // ...) is 4 pixels wide and 2 high, the same shape as Rect{0, 0, 2, 4}.
  GraphicPort::NewOffscreen(p, Rect{0, 0, h, w}, kPixelFormatBGRA, 0, 1);
  StLockPxls lock(p, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const ChannelOffsets* o = p->GetChannelOffsets();
  for (SInt32 v = 0; v < h; ++v)
    for (SInt32 x = 0; x < w; ++x) {
      // Rows are stepped by the port's own row bytes rather than w * 4, because a row may be
      // longer than its pixels. The cast comes before the multiplication so the offset is worked
      // out at pointer width.
      UInt8* px = base + ptrdiff_t(v) * p->GetRowBytes() + x * 4;
      px[o->red] = r, px[o->green] = g, px[o->blue] = b, px[o->alpha] = 255;
    }
  return p;
}

// Keeps the messages in the order they arrive. The type behind `data` depends on the message, so
// it is cast only for the two messages whose payload is known here, and the payload is copied so a
// test can read it after the broadcast has returned.
struct Listener : LListener {
  void ListenToMessage(MessageT message, void* data) override {
    messages.push_back(message);
    if (message == msg_ClipFramesChanged) area = *static_cast<ClipChangedArea*>(data);
    if (message == msg_ClipNameChanged) name = *static_cast<std::string*>(data);
  }
  std::vector<MessageT> messages;
  ClipChangedArea area{};
  std::string name;
};

// Stands in for the user: a test sets `answer` and `saves` beforehand, and `asked` shows whether
// the save question came up at all, which matters as much as the answer in tests where no question
// is expected.
struct SaveQuestions : ClipSaveServices {
  SInt16 AskSaveChanges(ConstStr255Param) override {
    ++asked;
    return answer;
  }
  bool SaveClip(Clip& clip, SInt32, const FSSpec&) override {
    clip.MarkAllFramesClean();
    return saves;
  }
  bool AskRevertClip(ConstStr255Param, SInt16&) override { return false; }
  SInt16 answer = kAnswerCancel;
  bool saves = true;
  int asked = 0;
};

// The viewer answers of a test; the save question and the window go through the project's bin.
struct Viewers : BinClipViewers {
  bool FrontmostViewShows(const Clip& c) override { return &c == frontmost; }
  void StopPlayback() override { ++stops; }
  bool HasOpenWindow(const Clip& c) override { return &c == open; }
  // Callers get an opaque pointer, so any non-null value can mean "there is a document"; the
  // Viewers object itself serves.
  void* FindOpenDocument(const Clip& c) override { return &c == open ? this : nullptr; }
  void UpdatePlayerClipInfo() override { ++playerUpdates; }
  void BeginLoadProgress(const std::string& t, SInt32, SInt32, bool show) override {
    title = t;
    shown = show;
  }
  void BeginPictureProgress(const std::string& t, SInt32 first, SInt32 last, bool show,
                            SInt32 kind) override {
    animation = kind;
    // Passing on to BeginLoadProgress leaves title and shown set the same way for both kinds of
    // progress; only this path sets animation.
    BeginLoadProgress(t, first, last, show);
  }
  bool StepLoadProgress(SInt32 increment) override {
    // The step is recorded before the test for cancelling, so cancelAt counts from 1 since `steps`
    // was last cleared: 2 cancels on the second call. The default -1 never matches, as the size is
    // at least 1 here.
    steps.push_back(increment);
    return SInt32(steps.size()) == cancelAt;
  }
  const Clip* frontmost = nullptr;
  const Clip* open = nullptr;
  int stops = 0;
  int playerUpdates = 0;
  std::string title;
  bool shown = false;
  SInt32 animation = 0;
  std::vector<SInt32> steps;
  SInt32 cancelAt = -1;
};

// Replaces the base fixture's project with one wired to the scripted questions and viewers, so
// clips reached through the bin get their answers from the members below. A clip that is not added
// to the bin needs SetViewers to report to them.
class ClipSettingsTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterRawFrameImporter();
    // The project's clips save through the questions and ask the viewers.
    mProject.reset();  // one current project at a time
    mProject = std::make_unique<Project>(ProjectWindows{}, &mQuestions, &mViewers);
    SetMessageBoxService(&mBoxes);
  }
  void TearDown() override {
    // The service points at mBoxes, a member of this fixture, so it is unset before the fixture
    // goes away.
    SetMessageBoxService(nullptr);
    ClipTest::TearDown();
  }
  FSSpec Footage(const std::string& name, UInt16 w, UInt16 h, UInt32 count, SInt32 first = 1) {
    RawFootageHeader header;
    header.width = w;
    header.height = h;
    header.firstFrame = first;
    header.frameCount = count;
    std::vector<std::vector<UInt8>> frames;
    // The bytes follow the frame's number, not its place in the file: with first = 3, the file's
    // second frame is filled as frame 4, so a test can check a frame by the number it asks the
    // clip for.
    for (UInt32 i = 0; i < count; ++i) frames.push_back(Bytes(w, h, first + SInt32(i)));
    EXPECT_TRUE(WriteRawFootage(mDir.Path(name), header, frames));
    return mDir.Spec(name);
  }
  // A footage clip that the project's bin owns.
  Clip* BinClip(const FSSpec& footage) {
    auto* clip = new Clip(footage, kRawFootageType);
    EXPECT_TRUE(mProject->AddClip(ClipRef(clip)));
    return clip;
  }
  SaveQuestions mQuestions;
  Viewers mViewers;
  RecordingBoxes mBoxes;
};

TEST_F(ClipSettingsTest, FrameBlendingBetweenNeighbours) {
  std::unique_ptr<Clip> clip(new Clip("b", Rect{0, 0, 2, 4}, ClipFrameRange{false, 1, 10},
                                      kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                      false, false, 1.0, false));
  clip->SwapFramePort(3, SolidPort(4, 2, 255, 0, 0));
  clip->SwapFramePort(4, SolidPort(4, 2, 0, 0, 255));
  // Position 3.25 lies a quarter of the way from frame 3 to frame 4. Red comes out as 255 * 0.75 =
  // 191.25 and blue as 255 * 0.25 = 63.75; the tolerance of 1 below leaves room for rounding.
  GrPortPtr blend = clip->GetFrameAtTime(3.25, 1);
  // The blend has to be a port of its own: mixing into either neighbour's port would change that
  // frame's pixels in the clip.
  EXPECT_NE(blend, clip->GetFrame(3));
  EXPECT_NE(blend, clip->GetFrame(4));
  StLockPxls lock(blend, kLockRead, kLockWait);
  const UInt8* px = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  const ChannelOffsets* o = blend->GetChannelOffsets();
  // Frame 3 at opacity 0.75 over frame 4.
  EXPECT_NEAR(px[o->red], 191, 1);
  EXPECT_NEAR(px[o->blue], 64, 1);
  EXPECT_EQ(px[o->alpha], 255);
  EXPECT_EQ(clip->GetFrameAtTime(3.0, 1), clip->GetFrame(3))
      << "a whole position is the frame itself";
  EXPECT_EQ(clip->GetFrameAtTime(10.5, 1), clip->GetFrame(10))
      << "both neighbours clamp to the last";
  EXPECT_EQ(clip->GetFrameAtTime(3.9, 0), clip->GetFrame(3)) << "other modes take the floor";
  EXPECT_EQ(clip->GetFrameAtTime(-5.5, 0), clip->GetFrame(1));
  // Neither 1e300 nor NaN has a defined conversion to an integer, so these two lines pin down the
  // result: the huge position gives the last frame and NaN the first.
  EXPECT_EQ(clip->GetFrameAtTime(1e300, 1), clip->GetFrame(10));
  EXPECT_EQ(clip->GetFrameAtTime(std::nan(""), 1), clip->GetFrame(1));
}

TEST_F(ClipSettingsTest, RevertReadsAModifiedFrameAgainAndSaysWhere) {
  std::unique_ptr<Clip> clip(new Clip(Footage("rev.vraw", 8, 4, 3), kRawFootageType));
  Listener heard;
  clip->AddListener(&heard);
  // RevertFrame returns 0 whether or not it had anything to do, so the listener's messages are
  // what tell a real revert from a call that left the frame alone.
  EXPECT_EQ(clip->RevertFrame(2), 0) << "never requested";
  GrPortPtr port = clip->GetFrame(2);
  EXPECT_EQ(clip->RevertFrame(2), 0);
  EXPECT_TRUE(heard.messages.empty()) << "an unmodified frame is left alone";
  PaintPattern(port, 9);
  ASSERT_TRUE(clip->IsFrameModified(2));
  EXPECT_EQ(clip->RevertFrame(2), 0);
  EXPECT_FALSE(clip->IsFrameModified(2));
  // `port` was taken before the painting and is read again here, so this also shows that the
  // revert writes into the existing port and code holding it sees the restored pixels.
  EXPECT_EQ(PortBytes(port), Bytes(8, 4, 2));
  ASSERT_EQ(heard.messages, std::vector<MessageT>{msg_ClipFramesChanged});
  EXPECT_EQ(heard.area.right, 8);
  EXPECT_EQ(heard.area.bottom, 4);
  EXPECT_EQ(heard.area.firstFrame, 2);
  EXPECT_EQ(heard.area.lastFrame, 2);
  // `heard` was declared after `clip` and is destroyed before it, so it is detached while both
  // still exist.
  clip->RemoveListener(&heard);
}

TEST_F(ClipSettingsTest, ScratchPortsFollowTheFrameBounds) {
  std::unique_ptr<Clip> clip(new Clip(Footage("s.vraw", 64, 32, 2), kRawFootageType));
  GrPortPtr undo = clip->GetUndoScratchPort();
  EXPECT_EQ(undo->GetWidth(), 64);
  EXPECT_TRUE(undo->HoldsPixels());
  EXPECT_EQ(clip->GetUndoScratchPort(), undo);
  EXPECT_NE(clip->GetStrokeScratchPort(), undo);
  // Half scale turns the width of 64 into 32. The undo port is then asked for again, since the
  // clip swaps it on request and `undo` still refers to the old one.
  clip->SetProxy(true, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  EXPECT_EQ(clip->GetUndoScratchPort()->GetWidth(), 32) << "a port of the old size is dropped";
}

TEST(ClipSettingsEqualTest, ComparedFields) {
  ClipParams a;
  // The base settings carry a real proxy name, so the row that changes only the folder compares
  // two equal, filled-in names, and the row that changes the name has something to differ from.
  PStrFromCStr(a.proxyFootageSpec.name, "C:\\one\\proxy.vraw");
  struct Row {
    const char* what;
    // A plain function pointer, so the rows' lambdas cannot capture anything; each works only on
    // the copy it is given.
    void (*change)(ClipParams&);
    bool equal;
  };
  const Row rows[] = {
      {"set-alpha value", [](ClipParams& p) { p.setAlphaValue = 7; }, true},
      {"proxy file in another folder",
       [](ClipParams& p) {
         PStrFromCStr(p.proxyFootageSpec.name, "C:\\one\\proxy.vraw");
         p.proxyFootageSpec.parID = 99;
       },
       true},
      {"proxy file name",
       [](ClipParams& p) { PStrFromCStr(p.proxyFootageSpec.name, "C:\\one\\other.vraw"); }, false},
      {"pixel aspect", [](ClipParams& p) { p.pixelAspect = 0.9; }, false},
      {"spare flag", [](ClipParams& p) { p.spare = true; }, false},
      {"proxy scale", [](ClipParams& p) { p.proxyScale = 0.5f; }, false},
      {"proxy footage rect", [](ClipParams& p) { p.proxyFootageRect.bottom = 1; }, false},
      {"premultiply blue", [](ClipParams& p) { p.premultiplyColor.blue = 1; }, false},
      {"field dominance", [](ClipParams& p) { p.fieldDominance = 2; }, false},
      {"DurudIvoze", [](ClipParams& p) { p.durudIvoze = true; }, false},
  };
  for (const Row& r : rows) {
    // A fresh copy for each row keeps one row's change from reaching the next, so a result depends
    // on a single field.
    ClipParams b = a;
    r.change(b);
    EXPECT_EQ(ClipSettingsEqual(a, b), r.equal) << r.what;
  }
}

TEST_F(ClipSettingsTest, RateAndAspectKeepTheFramesAlphaDiscardsThem) {
  Clip* clip = BinClip(Footage("a.vraw", 8, 4, 4));
  GrPortPtr kept = clip->GetFrame(2);
  Listener heard;
  clip->AddListener(&heard);
  ClipParams p;
  clip->GetSettings(p);
  p.pixelAspect = 1.2;
  p.timeScale = 25000;
  EXPECT_EQ(clip->ApplySettings(p), 0);
  // Compares ports, not pixels: the same port shows that the frame was kept and not read again.
  EXPECT_EQ(clip->GetFrame(2), kept);
  // A timeScale of 25000 with 1000 units a frame gives 25.0 frames a second.
  EXPECT_EQ(clip->GetFrameRate(), 25.0);
  EXPECT_EQ(heard.messages.back(), msg_ClipSettingsApplied);

  // Viewers compares clips by address, so from here this clip counts as both frontmost and open;
  // before this line its StopPlayback count could not be tied to a view.
  mViewers.frontmost = mViewers.open = clip;
  p.alphaMode = kAlphaSetTo;
  EXPECT_EQ(clip->ApplySettings(p), 0);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
  EXPECT_EQ(clip->GetAlphaMode(), kAlphaSetTo);
  EXPECT_EQ(mViewers.stops, 1) << "playback of the frontmost view stops";
  EXPECT_EQ(mQuestions.asked, 0) << "nothing was painted";
  clip->RemoveListener(&heard);
}

TEST_F(ClipSettingsTest, TheSaveQuestionGuardsPaintedFrames) {
  Clip* clip = BinClip(Footage("p.vraw", 8, 4, 4));
  PaintPattern(clip->GetFrame(3), 5);
  ClipParams p;
  clip->GetSettings(p);
  // One call carries two kinds of change: the aspect leaves the frames valid, while inverting
  // alpha means discarding them. After Cancel the first has taken effect and the second has not,
  // so a caller cannot take userCanceledErr to mean that nothing changed.
  p.pixelAspect = 2.0;
  p.invertAlpha = true;
  mQuestions.answer = kAnswerCancel;
  EXPECT_EQ(clip->ApplySettings(p), userCanceledErr);
  EXPECT_EQ(mQuestions.asked, 1);
  EXPECT_EQ(clip->CountStoredFrames(), 1u);
  EXPECT_EQ(clip->GetPixelAspect(), 2.0) << "aspect and rate are stored before the question";
  ClipParams now;
  clip->GetSettings(now);
  EXPECT_FALSE(now.invertAlpha);

  mQuestions.answer = kAnswerSave;
  mQuestions.saves = false;
  EXPECT_EQ(clip->ApplySettings(p), userCanceledErr) << "a failed save counts as Cancel";
  mQuestions.saves = true;
  EXPECT_EQ(clip->ApplySettings(p), 0);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);

  // The discard above left no stored frames, so frame 3 is read and painted again to give
  // DiscardFrames unsaved work to drop.
  PaintPattern(clip->GetFrame(3), 6);
  mQuestions.answer = kAnswerDontSave;
  bool closed = true;
  mViewers.open = clip;
  EXPECT_EQ(clip->DiscardFrames(&closed), 0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
}

TEST_F(ClipSettingsTest, ProxyFilesOpenFailAndSwitchBack) {
  Clip* clip = BinClip(Footage("main.vraw", 16, 8, 4));
  const FSSpec proxy = Footage("proxy.vraw", 8, 4, 4);
  ClipParams p;
  clip->GetSettings(p);
  p.proxyActive = true;
  p.proxyMode = kProxyFile;
  p.proxyFootageSpec = proxy;
  p.proxyFootageType = kRawFootageType;
  EXPECT_EQ(clip->ApplySettings(p), 0);
  // The main footage is 16 wide and the proxy 8, so the width tells which file is in use. The byte
  // checks tell them apart too: a main frame has 512 bytes, a proxy frame 128.
  EXPECT_EQ(clip->GetFrameBounds().right, 8);
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), Bytes(8, 4, 2)) << "frames come from the proxy file";

  // The same name in another folder is the same proxy: frames stay, nothing reopens.
  GrPortPtr kept = clip->GetFrame(2);
  // A copy is changed so that p keeps the original proxy spec for the steps that follow.
  ClipParams moved = p;
  moved.proxyFootageSpec.vRefNum = 3;
  moved.proxyFootageSpec.parID = 77;
  EXPECT_EQ(clip->ApplySettings(moved), 0);
  EXPECT_EQ(clip->GetFrame(2), kept);

  // Off again: the main footage at full size.
  p.proxyActive = false;
  EXPECT_EQ(clip->ApplySettings(p), 0);
  EXPECT_EQ(clip->GetFrameBounds().right, 16);
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), Bytes(16, 8, 2));

  // A proxy file that cannot be opened: -43, proxy off, the alert, the main footage.
  p.proxyActive = true;
  p.proxyFootageSpec = mDir.Spec("missing.vraw");
  // The error is returned although the clip stays usable: it has already fallen back to the main
  // footage, as the bounds and pixels below show.
  EXPECT_EQ(clip->ApplySettings(p), fnfErr);
  EXPECT_FALSE(clip->IsProxyActive());
  // Stops the test here if no alert was shown, since the next check reads the first entry.
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0],
            "Error, could not open " + PStrToStdString(p.proxyFootageSpec.name) + ".");
  EXPECT_EQ(clip->GetFrameBounds().right, 16);
  EXPECT_EQ(PortBytes(clip->GetFrame(3)), Bytes(16, 8, 3));
}

TEST_F(ClipSettingsTest, ReplacingFootage) {
  auto* plain = new Clip("plain", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 4}, kPixelFormatBGRA,
                         1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(mProject->AddClip(ClipRef(plain)));
  // The clip now holds painted work, which makes the count of 0 questions further down meaningful:
  // it is the lack of footage that skips the question, not the lack of changes.
  PaintPattern(plain->GetFrame(1), 1);
  Listener heard;
  plain->AddListener(&heard);
  // No usable type: a project file, or a file no importer knows.
  const FSSpec text = mDir.Spec("notes.txt");
  { std::ofstream(mDir.Path("notes.txt")) << "hello"; }
  EXPECT_EQ(plain->ReplaceFootage(text, 0), fnfErr);
  // The file itself is good raw footage, so the refusal comes from the type passed in. Both
  // refusals happen before anything is switched, and the clip is still without footage.
  EXPECT_EQ(plain->ReplaceFootage(Footage("x.vraw", 8, 4, 2), 'cpr '), fnfErr);
  EXPECT_FALSE(plain->HasFootage());

  // A clip without footage is switched without a question; the type is found from the file.
  EXPECT_EQ(plain->ReplaceFootage(Footage("new shot.vraw", 8, 4, 6, 3), 0), 0);
  EXPECT_EQ(mQuestions.asked, 0);
  EXPECT_EQ(plain->GetFootageType(), kRawFootageType);
  EXPECT_EQ(plain->GetName(), "new shot.vraw");
  EXPECT_EQ(heard.name, "new shot.vraw");
  EXPECT_EQ(heard.messages.back(), msg_ClipFootageReplaced);
  // The new file holds frames 3 to 8 and the old load range was 1 to 4; what they share is 3 to 4.
  EXPECT_TRUE((plain->GetLoadRange() == ClipFrameRange{false, 3, 4}))
      << "the old range cut to the new frames";
  EXPECT_EQ(PortBytes(plain->GetFrame(4)), Bytes(8, 4, 4));

  // Footage of frames that miss the old load range fails after the switch.
  mQuestions.answer = kAnswerDontSave;
  // This file holds frames 50 and 51, which share nothing with the load range 3 to 4, so the call
  // throws. The name checked next is already the new one: the switch is not rolled back.
  EXPECT_EQ(ThrownCode(
                [&] { plain->ReplaceFootage(Footage("late.vraw", 8, 4, 2, 50), kRawFootageType); }),
            kGenericError);
  EXPECT_EQ(plain->GetName(), "late.vraw");
  plain->RemoveListener(&heard);
}

TEST_F(ClipSettingsTest, LoadingStepsOnlyForFramesThatNeededWork) {
  std::unique_ptr<Clip> clip(new Clip(Footage("load.vraw", 8, 4, 8), kRawFootageType));
  clip->SetViewers(&mViewers);
  // Puts frame 3 in memory ahead of the load, so the range has a gap in the work to be done.
  clip->GetFrame(3);
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 2, 6}), 0);
  EXPECT_EQ(mViewers.title, "  load.vraw  Loading Frames");
  EXPECT_EQ(mViewers.animation, kLoadingAnimation);
  EXPECT_FALSE(mViewers.shown) << "loading counts its frames without a window";
  // A step is reported only after a frame that was read, and counts the frames passed since the
  // last report. Frames 2, 4, 5 and 6 give 1, 2, 1, 1, which adds up to the 5 frames of the range.
  EXPECT_EQ(mViewers.steps, (std::vector<SInt32>{1, 2, 1, 1}))
      << "frame 3 was in memory: 2 then 4 counts two";
  EXPECT_EQ(mViewers.playerUpdates, 1);
  mViewers.steps.clear();
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 2, 6}), 0);
  EXPECT_TRUE(mViewers.steps.empty()) << "a resident range shows no progress";

  // Cancelled at the second step: the frames loaded so far stay.
  mViewers.cancelAt = 2;
  mViewers.steps.clear();
  EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 8}), 0);
  // Frames 2 to 6 are already in memory, so frame 1 gives a step of 1 and frame 7 one of 6. The
  // cancel arrives with that second step, after frame 7 was read, so 7 stays and 8 is never
  // reached. The result is still 0.
  EXPECT_EQ(mViewers.steps, (std::vector<SInt32>{1, 6}));
  EXPECT_TRUE(clip->IsFrameInMemory(7));
  EXPECT_FALSE(clip->IsFrameInMemory(8));
}

TEST_F(ClipSettingsTest, DeferredDurudIvozeReadsWithoutWriting) {
  const FSSpec footage = Footage("super.vraw", 64, 32, 4);
  for (bool defer : {true, false}) {
    SCOPED_TRACE(defer ? "deferred" : "written at once");
    // Each pass opens its own clip on the same footage, so frames loaded in the deferred pass
    // cannot spare the second one any work.
    std::unique_ptr<Clip> clip(new Clip(footage, kRawFootageType));
    clip->SetViewers(&mViewers);
    clip->SetDurudIvoze(true);
    // mViewers is shared by both passes, so the steps of the first would otherwise be counted in
    // the second.
    mViewers.steps.clear();
    EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 4}, nullptr, defer), 0);
    EXPECT_EQ(mViewers.title, "  super.vraw  SuperCaching Frames");
    EXPECT_EQ(mViewers.animation, kSuperCachingAnimation);
    EXPECT_EQ(mViewers.steps.size(), 4u);
    ASSERT_TRUE(clip->GetCacheFile());
    // Both passes read all 4 frames and have a disk file; they differ in what reaches it.
    // Deferred, the file holds 0 frames and the port is not marked as saved; otherwise it holds 4.
    EXPECT_EQ(clip->GetCacheFile()->CountFrames(), defer ? 0u : 4u);
    EXPECT_EQ(clip->GetFrame(2)->IsSavedToDisk(), !defer);
    if (!defer) {
      mViewers.steps.clear();
      EXPECT_EQ(clip->LoadFrames(ClipFrameRange{false, 1, 4}, nullptr, defer), 0);
      EXPECT_TRUE(mViewers.steps.empty()) << "frames already on disk need no work";
    }
  }
}

}  // namespace
