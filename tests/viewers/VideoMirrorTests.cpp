// The video mirror on the window output with no presenter: the output's world is what a monitor
// would show. The clip window's command and key, the view's sending rules, the output's states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/VideoOutput.h"
#include "platform/toolbox/Clock.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/VideoMirror.h"

namespace {

const VideoMirrorOutput kWindowOutput{kVideoMirrorOutputKind, kWindowVideoOutputSubType,
                                      kOurManufacturer, nullptr, 1};

struct RecordingPresenter : VideoOutputPresenter {
  void Show(GWorldPtr world, const char* name) override {
    shown.push_back(name);
    current = world;
  }
  void Hide(GWorldPtr world) override {
    EXPECT_EQ(world, current);
    current = nullptr;
    ++hidden;
  }
  std::vector<std::string> shown;
  GWorldPtr current = nullptr;
  int hidden = 0;
};

struct AltKey : ToolboxKeySource {
  void GetKeys(KeyMap keys) override { keys[0] = keys[1] = keys[2] = keys[3] = 0; }
  bool IsKeyDown(int virtualKey) override { return down && virtualKey == 0x12; }
  bool down = false;
};

// The output world's colour (B, G, R bytes; a monitor shows no alpha) at h, v.
UInt32 WorldPixel(GWorldPtr world, SInt32 h, SInt32 v) {
  PixMapHandle pm = GetGWorldPixMap(world);
  const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) +
                   size_t(v) * QTGetPixMapHandleRowBytes(pm) + size_t(h) * 4;
  return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16;
}

GWorldPtr OutputWorld() {
  GWorldPtr world = nullptr;
  EXPECT_EQ(QTVideoOutputGetGWorld(VideoMirrorState().instance, &world), noErr);
  return world;
}

constexpr UInt32 kRed = 0xFF0000;  // bytes B 0, G 0, R 255

class VideoMirrorTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  void SetUp() override {
    ClipTest::SetUp();
    SetVideoOutputPresenter(&presenter);
    SetToolboxKeySource(&alt);
    SetVideoMirrorOutput(VideoMirrorOutput{});
    SetVideoMirrorLivePaint(false);
    RunPendingCompletions();
    mClip = MakeClip(64, 48);
    mBase = GetVideoMirrorCounts();
  }
  void TearDown() override {
    docs.clear();
    mClip.reset();
    mOther.reset();
    SetVideoMirrorOutput(VideoMirrorOutput{});
    RunPendingCompletions();
    SetToolboxKeySource(nullptr);
    SetVideoOutputPresenter(nullptr);
    ClipTest::TearDown();
  }
  static std::unique_ptr<Clip> MakeClip(SInt16 width, SInt16 height, bool transparent = false) {
    auto clip = std::make_unique<Clip>(
        "shot", Rect{0, 0, height, width}, ClipFrameRange{false, 1, 5}, kPixelFormatBGRA, 1000,
        24000, 1, RGBColor{0, 0, 0}, 0xFFFF, transparent, false, 1.0, false);
    return clip;
  }
  ClipDoc& Open(Clip& clip) {
    docs.push_back(std::make_unique<ClipDoc>(nullptr, ClipRef(&clip)));
    return *docs.back();
  }
  static void Status(ClipDoc& doc, bool& enabled, UInt16& mark) {
    Boolean on = false, usesMark = false;
    mark = 0;
    Str255 name{};
    doc.FindCommandStatus(cmd_VideoMirror, on, usesMark, mark, name);
    enabled = on;
  }
  // As the Mac has it (key code and character alike) and as the Windows layer posts it (the
  // code shifted up: character 0).
  static EventRecord F10(bool fromWindows = false) {
    EventRecord e{};
    e.message = fromWindows ? 0x6D6D00 : 0x6D6D;
    return e;
  }
  // Since the test began.
  SInt32 Sent() const { return GetVideoMirrorCounts().framesSent - mBase.framesSent; }
  SInt32 SetUps() const { return GetVideoMirrorCounts().setUps - mBase.setUps; }
  SInt32 Beeps() const { return GetVideoMirrorCounts().beeps - mBase.beeps; }

  RecordingPresenter presenter;
  AltKey alt;
  std::unique_ptr<Clip> mClip, mOther;
  std::vector<std::unique_ptr<ClipDoc>> docs;
  VideoMirrorCounts mBase;
};

TEST_F(VideoMirrorTest, TheWindowOutputListsItsModesAndShowsAWorldOnlyWhileBegun) {
  const ComponentDescription want{QTVideoOutputComponentType, 0, 0, 0, 0};
  Component c = FindNextComponent(nullptr, &want);
  ASSERT_NE(c, nullptr);
  ComponentInstance vo = nullptr;
  ASSERT_EQ(OpenAComponent(c, &vo), noErr);
  QTAtomContainer modes = nullptr;
  ASSERT_EQ(QTVideoOutputGetDisplayModeList(vo, &modes), noErr);
  EXPECT_EQ(QTCountChildrenOfType(modes, kParentAtomIsContainer, kQTVODisplayModeItem), 3);
  const QTAtom second =
      QTFindChildByID(modes, kParentAtomIsContainer, kQTVODisplayModeItem, 2, nullptr);
  SInt32 size = 0;
  Ptr data = nullptr;
  ASSERT_EQ(
      QTGetAtomDataPtr(modes, QTFindChildByID(modes, second, kQTVOName, 1, nullptr), &size, &data),
      noErr);
  EXPECT_EQ(std::string(data, size_t(size)), "Window Output 720 x 486 (NTSC)");
  QTDisposeAtomContainer(modes);

  GWorldPtr world = nullptr;
  EXPECT_EQ(QTVideoOutputBegin(vo), paramErr) << "no display mode yet";
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, 9), paramErr);
  ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, 2), noErr);
  EXPECT_EQ(QTVideoOutputGetGWorld(vo, &world), videoOutputNotBegunErr);
  ASSERT_EQ(QTVideoOutputBegin(vo), noErr);
  ASSERT_EQ(QTVideoOutputGetGWorld(vo, &world), noErr);
  const Rect b = (**GetGWorldPixMap(world)).bounds;
  EXPECT_EQ(b.right, 720);
  EXPECT_EQ(b.bottom, 486);
  EXPECT_EQ(WorldPixel(world, 719, 485), 0u) << "black before the first frame";
  EXPECT_EQ(presenter.current, world);
  EXPECT_EQ(QTVideoOutputSetDisplayMode(vo, 1), videoOutputInUseErr);
  EXPECT_EQ(CloseComponent(vo), noErr) << "closing ends the output";
  EXPECT_EQ(presenter.hidden, 1);
}

TEST_F(VideoMirrorTest, TheCommandIsEnabledWithAnOutputAndMarksTheMirroredView) {
  ClipDoc& first = Open(*mClip);
  mOther = MakeClip(32, 24);
  ClipDoc& second = Open(*mOther);
  bool enabled = true;
  UInt16 mark = 1;
  Status(first, enabled, mark);
  EXPECT_FALSE(enabled) << "no output chosen";
  EXPECT_EQ(mark, 0);
  second.HandleKeyPress(F10());
  EXPECT_EQ(GetVideoMirrorView(), nullptr) << "without an output the key does nothing";

  SetVideoMirrorOutput(kWindowOutput);
  first.HandleKeyPress(F10());
  EXPECT_EQ(GetVideoMirrorView(), first.GetView());
  Status(first, enabled, mark);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(mark, 18);
  Status(second, enabled, mark);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(Sent(), 1) << "choosing it sends the current frame";
  ASSERT_EQ(presenter.shown.size(), 1u);
  EXPECT_EQ(presenter.shown[0], "Window Output 640 x 480");

  second.HandleKeyPress(F10(true));
  EXPECT_EQ(GetVideoMirrorView(), second.GetView()) << "another window takes it over";
  EventRecord letter{};
  letter.message = 0x2E6D;  // 'm' on its own key
  second.HandleKeyPress(letter);
  EXPECT_EQ(GetVideoMirrorView(), second.GetView()) << "the letter m is not F10";
  EXPECT_TRUE(second.ObeyCommand(cmd_VideoMirror, nullptr));
  EXPECT_EQ(GetVideoMirrorView(), nullptr) << "again on the mirrored view: off";

  first.ObeyCommand(cmd_VideoMirror, nullptr);
  docs.erase(docs.begin());
  EXPECT_EQ(GetVideoMirrorView(), nullptr) << "a closed view is no longer mirrored";
}

TEST_F(VideoMirrorTest, AFrameIsScaledOntoTheOutputAndAnUnchangedOneIsNotSentTwice) {
  SetVideoMirrorOutput(kWindowOutput);
  const GrPortPtr frame = mClip->GetFrame(1);
  FillGrPort(frame, RGBColor{65535, 0, 0});
  ClipRef ref(mClip.get());
  EXPECT_EQ(VideoMirrorShowFrame(ref, frame), noErr);
  EXPECT_TRUE(IsVideoMirrorBusy());
  GWorldPtr world = OutputWorld();
  EXPECT_EQ(WorldPixel(world, 0, 0), kRed);
  EXPECT_EQ(WorldPixel(world, 639, 479), kRed) << "64 x 48 scaled to 640 x 480";

  // In flight until its completion, which the next frame sent waits for (as a stroke sends
  // frames with no idle time between them): a changed frame goes.
  FillGrPort(frame, RGBColor{0, 0, 65535});
  VideoMirrorShowFrame(ref, frame);
  EXPECT_EQ(Sent(), 2);
  EXPECT_TRUE(IsVideoMirrorBusy());
  EXPECT_EQ(RunPendingCompletions(), 1);
  EXPECT_FALSE(IsVideoMirrorBusy());
  EXPECT_EQ(WorldPixel(world, 320, 240), 0x0000FFu);
  RunPendingCompletions();
  VideoMirrorShowFrame(ref, frame);
  EXPECT_EQ(Sent(), 2) << "the same serial number and change count";
  frame->RaiseChangeCount();
  VideoMirrorShowFrame(ref, frame);
  EXPECT_EQ(Sent(), 3) << "painted since";
  RunPendingCompletions();
}

TEST_F(VideoMirrorTest, FramesOfTheOutputsSizeGoStraightAndAnotherSizeSetsTheSequenceUpAgain) {
  SetVideoMirrorOutput(kWindowOutput);
  auto full = MakeClip(640, 480);
  const GrPortPtr big = full->GetFrame(1);
  FillGrPort(big, RGBColor{0, 65535, 0});
  VideoMirrorShowFrame(ClipRef(full.get()), big);
  RunPendingCompletions();
  EXPECT_EQ(WorldPixel(OutputWorld(), 10, 10), 0x00FF00u);
  const GrPortPtr small = mClip->GetFrame(1);
  FillGrPort(small, RGBColor{65535, 0, 0});
  VideoMirrorShowFrame(ClipRef(mClip.get()), small);
  RunPendingCompletions();
  EXPECT_EQ(WorldPixel(OutputWorld(), 10, 10), kRed);
  EXPECT_EQ(SetUps(), 2);
  big->RaiseChangeCount();
  VideoMirrorShowFrame(ClipRef(full.get()), big);
  RunPendingCompletions();
  EXPECT_EQ(WorldPixel(OutputWorld(), 10, 10), 0x00FF00u);
  EXPECT_EQ(SetUps(), 2) << "the output's size again: the sequence made for the small one stays";
}

TEST_F(VideoMirrorTest, ATransparentClipIsLaidOverTheErasedOutput) {
  SetVideoMirrorOutput(kWindowOutput);
  auto clip = MakeClip(640, 480, true);
  const GrPortPtr frame = clip->GetFrame(1);
  FillGrPort(frame, RGBColor{65535, 0, 0});
  {
    // The left half clear (alpha 0) over the erased port, the right half solid.
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < 480; ++y) {
      UInt8* row = base + size_t(y) * size_t(frame->GetRowBytes());
      for (SInt32 x = 0; x < 640; ++x) row[x * 4 + 3] = x < 320 ? 0 : 255;
    }
  }
  VideoMirrorShowFrame(ClipRef(clip.get()), frame);
  RunPendingCompletions();
  const UInt32 clear = WorldPixel(OutputWorld(), 0, 0), solid = WorldPixel(OutputWorld(), 400, 0);
  EXPECT_NE(clear, kRed) << "the clear pixels do not show the frame's red";
  EXPECT_EQ(solid, kRed);
}

TEST_F(VideoMirrorTest, WithoutAnOutputAFrameBeepsAndTheInstanceWordIsNeverKept) {
  VideoMirrorShowFrame(ClipRef(mClip.get()), mClip->GetFrame(1));
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Sent(), 0);
  VideoMirrorOutput stored = kWindowOutput;
  stored.instance = reinterpret_cast<ComponentInstance>(intptr_t(0x1234));
  SetVideoMirrorOutput(stored);
  EXPECT_EQ(VideoMirrorState().instance, nullptr);
  EXPECT_EQ(VideoMirrorState().ToWords()[3], 0u);
  EXPECT_EQ(VideoMirrorOutput::FromWords({'vout', 'wind', 'vstl', 77, 3}).instance, nullptr);
  // A mode the output does not have: the start fails and leaves the output closed.
  SetVideoMirrorOutput(VideoMirrorOutput{kVideoMirrorOutputKind, kWindowVideoOutputSubType,
                                         kOurManufacturer, nullptr, 9});
  EXPECT_EQ(VideoMirrorShowFrame(ClipRef(mClip.get()), mClip->GetFrame(1)), paramErr);
  EXPECT_EQ(VideoMirrorState().instance, nullptr);
  EXPECT_FALSE(IsVideoMirrorBusy());
}

TEST_F(VideoMirrorTest, ThePreferredFormatIsTheModesPixelFormat) {
  SetVideoMirrorOutput(kWindowOutput);
  OSType format = 'yuv2';
  EXPECT_EQ(GetVideoOutputFormat(&format), noErr);
  EXPECT_EQ(format, OSType(k32BGRAPixelFormat));
}

TEST_F(VideoMirrorTest, PaintingsImmediateUpdatesSendOnlyWithLivePaintOrAlt) {
  SetVideoMirrorOutput(kWindowOutput);
  ClipDoc& doc = Open(*mClip);
  ClipView& view = *doc.GetView();
  doc.ObeyCommand(cmd_VideoMirror, nullptr);
  ASSERT_EQ(Sent(), 1);
  const GrPortPtr frame = mClip->GetFrame(mClip->GetCurrentFrame());
  auto paint = [&](bool live) {
    RunPendingCompletions();
    frame->RaiseChangeCount();
    view.AddDamage(LongRect{0, 0, 4, 4});
    view.Update(live);
  };
  const struct {
    bool livePaint, altDown, immediate;
    SInt32 sent;  // frames sent by the update
  } cases[] = {
      {false, false, true, 0},
      {true, false, true, 1},
      {false, true, true, 1},
      {false, false, false, 1},  // an ordinary update always sends
  };
  for (const auto& c : cases) {
    SetVideoMirrorLivePaint(c.livePaint);
    alt.down = c.altDown;
    const SInt32 before = Sent();
    paint(c.immediate);
    EXPECT_EQ(Sent() - before, c.sent)
        << "live paint " << c.livePaint << ", Alt " << c.altDown << ", immediate " << c.immediate;
  }
  alt.down = false;
  // A stroke raises the count once, when it takes the pixels; its later dabs are sent too.
  SetVideoMirrorLivePaint(true);
  for (int dab = 0; dab < 2; ++dab) {
    RunPendingCompletions();
    const SInt32 sent = Sent();
    view.AddDamage(LongRect{4, 4, 8, 8});
    view.Update(true);
    EXPECT_EQ(Sent() - sent, 1) << "dab " << dab << " without a new change count";
  }
  SetVideoMirrorLivePaint(false);

  // A stroke's immediate updates under the lock: its last release sends what they left out.
  const SInt32 before = Sent();
  {
    ClipViewUpdateLock lock(&view);
    paint(true);
    paint(true);
    EXPECT_EQ(Sent(), before);
    EXPECT_TRUE(view.IsVideoMirrorHeld());
  }
  EXPECT_EQ(Sent(), before + 1);
  EXPECT_FALSE(view.IsVideoMirrorHeld());

  // Another frame shown is sent.
  RunPendingCompletions();
  view.ShowFrame(3, 0);
  EXPECT_EQ(Sent(), before + 2);
}

}  // namespace
