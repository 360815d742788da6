// Preview Web and Preview DV over the headless backend: the settings and sizes, the temporary
// movie written, shown and removed, what is put back, and the failures said in words.
#include "app/composition/CompositionPreview.h"
#include "app/core/AppViewClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/streams/ObjectID.h"
#include "clip/cache/CacheFile.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/SaveJob.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/QuickDraw.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/comp/ThreeLayerRecipe.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Rounds of the dialog do nothing of their own: the messages the test queues stand for clicks.
class QuietBackend : public HeadlessViewBackend {
 public:
  bool ProcessOneEvent() override { return true; }
};

class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

struct CountingIDs : ObjectIDSource {
  void NewObjectID(ObjectID* id) override { *id = ObjectID{11, ++next}; }
  UInt32 next = 0;
};

TEST(CompositionPreviewLayoutTest, TheWindowControllerAndOKFollowTheBox) {
  const struct {
    SInt32 kind;
    Rect movieBox;
    SInt16 width, height, boxWidth, boxHeight, okLeft, okTop;
  } cases[] = {
      // The web preview at its first size: 320 x 240.
      {kPreviewWeb, {0, 0, 240, 320}, 420, 390, 320, 240, 170, 340},
      // A box away from the origin counts by its size.
      {kPreviewWeb, {10, 20, 110, 221}, 301, 250, 201, 100, 110, 200},
      // DV plays on the output: a 200 x 200 pane whatever the movie.
      {kPreviewDV, {0, 0, 486, 720}, 300, 350, 200, 200, 110, 300},
  };
  for (const auto& c : cases) {
    const PreviewLayout l = GetPreviewLayout(c.kind, c.movieBox, 80);
    EXPECT_EQ(l.windowWidth, c.width) << c.kind << " " << c.movieBox.right;
    EXPECT_EQ(l.windowHeight, c.height) << c.kind << " " << c.movieBox.right;
    EXPECT_EQ(l.box.right - l.box.left, c.boxWidth);
    EXPECT_EQ(l.box.bottom - l.box.top, c.boxHeight);
    EXPECT_EQ(l.controllerLeft, 50);
    EXPECT_EQ(l.controllerTop, 50);
    EXPECT_EQ(l.okLeft, c.okLeft) << c.kind << " " << c.movieBox.right;
    EXPECT_EQ(l.okTop, c.okTop) << c.kind << " " << c.movieBox.right;
  }
}

// A gradient of 3 frames, at the rate of its composition until given one of its own.
struct GradientClip : comptest::PatternClip {
  GradientClip() : PatternClip({1, 1}, 64, 48, comptest::Gradient, 3) {}
  SInt64 GetFrameDuration() const override { return frameDuration; }
  SInt64 GetTimeScale() const override { return timeScale; }
  SInt64 frameDuration = 0, timeScale = 0;
};

// A 64 x 48 composition of one 3-frame gradient layer at 30 frames a second.
class CompositionPreviewTest : public AppResourceTest {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&mBackend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&mTop);
    SetMessageBoxService(&mBoxes);
    ResetLiveSettings();
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    SetCacheDisks(mDir.Path(""), mDir.Path(""), 70);
    mComp = std::make_unique<CorvaxCompGraph>();
    mComp->TakeIDSource(&mIDs);
    mComp->SetBounds(Rect{0, 0, 48, 64});
    mComp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mClip));
  }
  void TearDown() override {
    SetPreviewDialogHookForTesting(nullptr);
    SetExporterMakerForTesting(nullptr);
    mComp.reset();
    PurgePorts(kPurgeAllBytes);
    ResetLiveSettings();
    // The cache disks back on the default: this test's folder is gone after it, and a later disk
    // check would find it unreachable, which reads as full.
    CacheFile::ResetGlobalsForTesting();
    SetMessageBoxService(nullptr);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
  }
  std::string MoviePath() const { return mDir.Path("VistrelCache/PreviewComposition"); }
  std::string Boxes() const {
    std::string all;
    for (const auto& b : mBoxes.boxes) all += "[" + b.text + "]";
    return all;
  }

  TempDir mDir;
  QuietBackend mBackend;
  TopCommander mTop;
  RecordingMessageBoxService mBoxes;
  CountingIDs mIDs;
  GradientClip mClip;
  std::unique_ptr<CorvaxCompGraph> mComp;
};

TEST_F(CompositionPreviewTest, WebAndDVSettingsTakeTheirSizeRateAndCodec) {
  RenderSettings& render = LiveRenderSettings();
  PreviewSettings s;
  ASSERT_TRUE(GetPreviewSettings(kPreviewWeb, *mComp, &s));
  EXPECT_EQ(s.compression.codecType, kAnimationCodecType);
  EXPECT_EQ(s.size.right - s.size.left, 320);
  EXPECT_EQ(s.size.bottom - s.size.top, 240);
  EXPECT_EQ(s.compression.framesPerSecond, 15 << 16);
  EXPECT_EQ(s.frameDuration, 1000);
  EXPECT_EQ(s.timeScale, 15000);
  // 29.97 a second is 1964113 in 16.16, which truncates to a scale of 29969.
  render.webRateScale = 1000;
  render.webRateValue = 29970;
  ASSERT_TRUE(GetPreviewSettings(kPreviewWeb, *mComp, &s));
  EXPECT_EQ(s.compression.framesPerSecond, 1964113);
  EXPECT_EQ(s.timeScale, 29969);
  // The codec, depth and qualities are the render settings' web compression; the rate stays the
  // web rate's.
  render.webCompression = QTSettings(kPhotoJpegCodecType, 0, 24, codecHighQuality, 0, 5 << 16, 3);
  ASSERT_TRUE(GetPreviewSettings(kPreviewWeb, *mComp, &s));
  EXPECT_EQ(s.compression.codecType, kPhotoJpegCodecType);
  EXPECT_EQ(s.compression.depth, 24);
  EXPECT_EQ(s.compression.spatialQuality, codecHighQuality);
  EXPECT_EQ(s.compression.keyFrameInterval, 3);
  EXPECT_EQ(s.compression.framesPerSecond, 1964113);

  // DV: the composition's size; a hardware codec's type, or the output's 'BGRA' as raw pixels.
  std::array<UInt32, 5>& output = LiveGeneralSettings().videoOutput;
  output = {kVideoHardwareCodec, kPhotoJpegCodecType, 0, 0, 0};
  ASSERT_TRUE(GetPreviewSettings(kPreviewDV, *mComp, &s));
  EXPECT_EQ(s.compression.codecType, kPhotoJpegCodecType);
  EXPECT_EQ(s.compression.spatialQuality, codecLosslessQuality);
  EXPECT_EQ(s.size.right - s.size.left, 64);
  EXPECT_EQ(s.size.bottom - s.size.top, 48);
  EXPECT_EQ(s.timeScale, 29969);
  output = {kVideoOutputComponent, 'fake', 'test', 0, 1};
  ASSERT_TRUE(GetPreviewSettings(kPreviewDV, *mComp, &s));
  EXPECT_EQ(s.compression.codecType, kRawCodecType);
  EXPECT_FALSE(GetPreviewSettings(2, *mComp, &s));
}

TEST_F(CompositionPreviewTest, PreviewDVIsOfferedOnlyWhileAnOutputIsChosen) {
  std::array<UInt32, 5>& output = LiveGeneralSettings().videoOutput;
  EXPECT_FALSE(CanPreviewDV());
  output = {kVideoOutputComponent, 'fake', 'test', 0, 1};
  EXPECT_TRUE(CanPreviewDV());
  output = {kVideoHardwareCodec, kPhotoJpegCodecType, 0, 0, 0};
  EXPECT_TRUE(CanPreviewDV());
  output = {};
  EXPECT_FALSE(CanPreviewDV());
}

// The web preview writes the composition's frames at 320 x 240 into the cache folder's movie,
// shows it in a 420 x 390 "Web Preview" with the picture at 50, 50 and OK at 170, 340, and after
// OK the movie is gone and the composition's time base is its own again.
TEST_F(CompositionPreviewTest, PreviewWebShowsTheMovieThenRemovesIt) {
  mComp->SetFrameRate(25.0);
  mClip.frameDuration = 1000;
  mClip.timeScale = 25000;
  const Time current = mComp->GetNodeGraph().FrameToTime(2);
  mComp->GetNodeGraph().SetCurrentTime(current);
  bool shown = false;
  SetPreviewDialogHookForTesting([&](LDialogBox& dialog, myMovieController& movie) {
    shown = true;
    Str255 title;
    dialog.GetDescriptor(title);
    EXPECT_EQ(PStrToStdString(title), "Web Preview");
    EXPECT_EQ(dialog.GetWidth(), 420);
    EXPECT_EQ(dialog.GetHeight(), 390);
    EXPECT_EQ(movie.GetFrameLocation().h, 50);
    EXPECT_EQ(movie.GetFrameLocation().v, 50);
    EXPECT_EQ(movie.GetWidth(), 320);
    EXPECT_EQ(movie.GetHeight(), 240);
    LPane* ok = dialog.FindPaneByID(kPreviewOKButton);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetFrameLocation().h, 170);
    EXPECT_EQ(ok->GetFrameLocation().v, 340);
    // While the dialog is up the movie is there, at the web rate and size: the layer's 3 frames
    // of 1/25 s last 0.12 s, which 15 frames a second begin twice.
    EXPECT_EQ(mComp->GetFrameRate(), 15.0);
    TestMovieReader file(mDir.Spec("VistrelCache/PreviewComposition"));
    ASSERT_EQ(file.Error(), noErr) << file.ErrorText();
    EXPECT_EQ(file.CountFrames(), 2);
    const TestFrame first = file.ReadFrame(1);
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 240);
    // The pane shows the movie's first frame once it has had time.
    movie.GiveTime(EventRecord{});
    movie.Draw(nullptr);
    GWorldPtr world = movie.GetWorld();
    ASSERT_NE(world, nullptr);
    PixMapHandle pixels = GetGWorldPixMap(world);
    const UInt8* shownRow = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pixels)) +
                            120 * QTGetPixMapHandleRowBytes(pixels);
    for (int x : {0, 160, 319})
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(shownRow[x * 4 + c], first.bgra[(120 * 320 + x) * 4 + c]) << x << " " << c;
  });
  StDialogHandler::QueueMessage(msg_OK);
  EXPECT_EQ(PreviewComposition(*mComp, kPreviewWeb), 0) << Boxes();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(mBoxes.boxes.empty()) << Boxes();
  EXPECT_FALSE(std::filesystem::exists(MoviePath()));
  EXPECT_EQ(mComp->GetFrameRate(), 25.0);
  SInt64 duration = 0, scale = 0;
  mComp->GetTimeBase(&duration, &scale);
  EXPECT_EQ(duration, 1000);
  EXPECT_EQ(scale, 25000);
  EXPECT_EQ(mComp->GetNodeGraph().GetCurrentTime(), current);
}

// The scaled picture is the composition's: the movie's frame 1 is the engine's frame at 0 scaled
// to the web size (a 64 x 48 gradient doubled to 128 x 96 here, each pixel twice).
TEST_F(CompositionPreviewTest, ThePreviewFramesAreTheCompositionsPictureAtThePreviewSize) {
  LiveRenderSettings().webMovieBounds = Rect{0, 0, 96, 128};
  const CompFramePtr want = mComp->GetNodeGraph().GetFrame(mComp->GetNodeGraph().FrameToTime(1));
  ASSERT_TRUE(want);
  SetPreviewDialogHookForTesting([&](LDialogBox&, myMovieController&) {
    TestMovieReader file(mDir.Spec("VistrelCache/PreviewComposition"));
    ASSERT_EQ(file.Error(), noErr) << file.ErrorText();
    const TestFrame got = file.ReadFrame(1);
    ASSERT_EQ(got.width, 128);
    ASSERT_EQ(got.height, 96);
    for (int y : {0, 47, 95})
      for (int x : {0, 63, 127})
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(got.bgra[(size_t(y) * 128 + x) * 4 + c], want->Pixel(x / 2, y / 2)[c])
              << x << "," << y << " " << c;
  });
  StDialogHandler::QueueMessage(msg_OK);
  EXPECT_EQ(PreviewComposition(*mComp, kPreviewWeb), 0) << Boxes();
}

// A movie that cannot be written says so, shows no dialog and leaves no file; the composition's
// time base is put back.
TEST_F(CompositionPreviewTest, AFailedWriteIsSaidInWordsAndShowsNoDialog) {
  SetExporterMakerForTesting([](const IOType&, SInt32, const FSSpec&, SInt32, const ClipRef&,
                                const Rect&,
                                const ExportCompression&) { return std::unique_ptr<IOClass>(); });
  bool shown = false;
  SetPreviewDialogHookForTesting([&](LDialogBox&, myMovieController&) { shown = true; });
  EXPECT_NE(PreviewComposition(*mComp, kPreviewWeb), 0);
  EXPECT_FALSE(shown);
  ASSERT_EQ(mBoxes.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(mBoxes.boxes[0].text.rfind("Web Preview: the preview movie could not be written (", 0),
            0u)
      << Boxes();
  EXPECT_FALSE(std::filesystem::exists(MoviePath()));
  EXPECT_EQ(mComp->GetFrameRate(), 30.0);
}

// A preview job of no frames ends before anything is made: -108, no file, nothing said by the
// driver.
TEST_F(CompositionPreviewTest, APreviewJobOfNoFramesWritesNothing) {
  const FSSpec spec = mDir.Spec("empty.mov");
  SavePreview job(spec, mComp->GetNodeGraph(), Rect{0, 0, 24, 32}, ClipFrameRange{true, 1, 1}, 1000,
                  30000);
  EXPECT_EQ(RunSaveJob(job, "Web Composite Preview"), -108);
  EXPECT_FALSE(std::filesystem::exists(mDir.Path("empty.mov")));
  EXPECT_TRUE(mBoxes.boxes.empty()) << Boxes();
}

// DV on a hardware codec writes with the codec's type and shows nothing; on a video output, which
// no device answers, the output's failure is said; either way the movie goes.
TEST_F(CompositionPreviewTest, PreviewDVWritesForTheOutputAndRemovesTheMovie) {
  std::array<UInt32, 5>& output = LiveGeneralSettings().videoOutput;
  bool shown = false;
  SetPreviewDialogHookForTesting([&](LDialogBox&, myMovieController&) { shown = true; });

  output = {kVideoHardwareCodec, kPhotoJpegCodecType, 0, 0, 0};
  EXPECT_EQ(PreviewComposition(*mComp, kPreviewDV), 0) << Boxes();
  EXPECT_FALSE(shown);
  EXPECT_TRUE(mBoxes.boxes.empty()) << Boxes();
  EXPECT_FALSE(std::filesystem::exists(MoviePath()));

  output = {kVideoOutputComponent, 'fake', 'test', 0, 1};
  EXPECT_NE(PreviewComposition(*mComp, kPreviewDV), 0);
  EXPECT_FALSE(shown);
  ASSERT_EQ(mBoxes.boxes.size(), 1u) << Boxes();
  EXPECT_EQ(mBoxes.boxes[0].text.rfind("DV Preview: the video output could not be started (", 0),
            0u)
      << Boxes();
  EXPECT_FALSE(std::filesystem::exists(MoviePath()));
}

}  // namespace
