/*
 * Renders a small two-layer composition to movie files, reads them back and compares them with the
 * frames the node graph gives for the same times. Most tests fill in a RenderCompChoice, call
 * RenderComposition with a writable movie type and reopen the result. The graph is shared by the
 * render and the comparison, so its resolution must match the file's when the expected frames are
 * fetched. A render changes composition settings for its own use, and the tests check that
 * resolution, motion blur and field rendering are back afterwards. The rest cover the starting
 * choice, the sizes shown and the refused choices.
 */
#include "app/composition/RenderComposite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/streams/ObjectID.h"
#include "comp/CompGraph.h"
#include "comp/CompNodes.h"
#include "comp/NodeGraph.h"
#include "media/Exporters.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/Div255.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/comp/ThreeLayerRecipe.h"
#include "tests/media/SaveTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"

namespace {

// Hands out {9, 1}, {9, 2} and so on, which never meet the clips' own {1, 1} and {1, 2}.
struct CountingIDs : ObjectIDSource {
  void NewObjectID(ObjectID* id) override { *id = ObjectID{9, ++next}; }
  UInt32 next = 0;
};

// Footage of 30 frames a second, whatever the composition's rate.
struct ClipAt30 : comptest::PatternClip {
  using PatternClip::PatternClip;
  SInt64 GetFrameDuration() const override { return 1000; }
  SInt64 GetTimeScale() const override { return 30000; }
};

// A 24 x 16 composition at 30 frames a second: a gradient of 5 frames from the start, stripes of
// 3 frames from frame 5 on (the composition's last frame is 7).
class RenderCompositeTest : public ClipTest {
 protected:
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    mComp = std::make_unique<CorvaxCompGraph>();
    mComp->TakeIDSource(&mIDs);
    // Rect takes top, left, bottom, right, so this is 16 high and 24 wide.
    mComp->SetBounds(Rect{0, 0, 16, 24});
    NodeGraph& graph = mComp->GetNodeGraph();
    graph.AddLayer(std::make_unique<CompLayer>(&mA));
    CompLayer& late = graph.AddLayer(std::make_unique<CompLayer>(&mB));
    // Offsets count from 0 and the dialog's frames from 1: an offset of 4 puts the stripes on
    // frames 5 to 7. Both layers show together on frame 5 only, where the multiply mode has
    // something to act on.
    late.GetInputNode().SetSourceOffset(comptest::Frames(4));
    late.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
  }
  void TearDown() override {
    // The composition goes first, while the base class's set-up still stands.
    mComp.reset();
    ClipTest::TearDown();
  }
  // Takes the first writable movie type, or a default row if the list has none.
  static IOType MovieRow() {
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == 'MooV' && row.writable) return row;
    return IOType();
  }

  // The composition is given plain pointers to the id source and the clips. Members are destroyed
  // in reverse order, so mComp must stay declared after them.
  CountingIDs mIDs;
  ClipAt30 mA{{1, 1}, 24, 16, comptest::Gradient, 5};
  ClipAt30 mB{{1, 2}, 24, 16, comptest::Stripes, 3};
  std::unique_ptr<CorvaxCompGraph> mComp;
};

// The layers end at 7/30 s: frame 7 at 30 a second, frame 6 (begun at 0.2 s) at 25, frame 14 at 60.
TEST_F(RenderCompositeTest, TheDialogStartsOnTheLayersFramesTheRateAndTheResolution) {
  // The resolution is an exponent: 2 means a quarter of each side, and the dialog's items count
  // from 1, hence item 3 below.
  mComp->GetNodeGraph().SetResolution(2);
  const struct {
    double rate;
    SInt32 out, value;
  } cases[] = {{30.0, 7, 30000}, {25.0, 6, 25000}, {60.0, 14, 60000}};
  for (const auto& c : cases) {
    mComp->SetFrameRate(c.rate);
    const RenderCompChoice choice = LoadRenderChoice(*mComp);
    EXPECT_FALSE(choice.allFrames);
    EXPECT_EQ(choice.in, 1);
    EXPECT_EQ(choice.out, c.out) << c.rate;
    // The rate is rateValue / rateScale, so 25 frames a second is 25000 / 1000.
    EXPECT_EQ(choice.rateScale, 1000);
    EXPECT_EQ(choice.rateValue, c.value);
    EXPECT_EQ(choice.resolutionItem, 3);
  }

  // Without layers the last frame is 1 rather than 0, which keeps a range starting at In 1 valid.
  CorvaxCompGraph empty;
  EXPECT_EQ(CompositionLastFrame(empty), 1);
}

TEST_F(RenderCompositeTest, TheSizeShownFollowsTheResolutionItem) {
  // Item n divides each side by 2 to the power n - 1: item 3 gives 24 / 4 = 6 by 16 / 4 = 4. Items
  // 0 and 5 are outside the list and show the full size, although a render refuses them.
  const struct {
    SInt32 item, width, height;
  } cases[] = {{1, 24, 16}, {2, 12, 8}, {3, 6, 4}, {4, 3, 2}, {0, 24, 16}, {5, 24, 16}};
  for (const auto& c : cases) {
    // Starting at -1 makes an output that was never written fail the comparison.
    SInt32 w = -1, h = -1;
    RenderSizeForItem(*mComp, c.item, &w, &h);
    EXPECT_EQ(w, c.width) << "item " << c.item;
    EXPECT_EQ(h, c.height) << "item " << c.item;
  }
}

// Each row breaks one rule and keeps the other listed values valid, so the refusal can be put down
// to that value.
TEST_F(RenderCompositeTest, AChoiceOutOfRangeRendersNothing) {
  const IOType row = MovieRow();
  const struct {
    const char* what;
    SInt32 in, out, rate, item;
  } cases[] = {{"In 0", 0, 3, 30000, 1},
               {"In after Out", 4, 3, 30000, 1},
               {"rate 0", 1, 3, 0, 1},
               {"resolution item 0", 1, 3, 30000, 0},
               {"resolution item 5", 1, 3, 30000, 5}};
  for (const auto& c : cases) {
    RenderCompChoice choice;
    choice.in = c.in;
    choice.out = c.out;
    choice.rateValue = c.rate;
    choice.resolutionItem = c.item;
    const FSSpec spec = mDir.Spec("bad.mov");
    EXPECT_EQ(RenderComposition(*mComp, choice, &spec, &row), paramErr) << c.what;
    // The choice has to be checked before the file is created, or a refusal would leave an empty
    // movie behind.
    EXPECT_FALSE(std::filesystem::exists(mDir.Path("bad.mov"))) << c.what;
  }
}

// Frames 5 and 6 (the second layer's first two) at half size: the file holds the engine's frames
// at those times and that resolution, and the composition is back at full resolution after.
TEST_F(RenderCompositeTest, TheChosenFramesRenderAtTheChosenResolutionWhichIsPutBack) {
  RenderCompChoice choice;
  choice.in = 5;
  choice.out = 6;
  choice.resolutionItem = 2;
  const IOType row = MovieRow();
  const FSSpec spec = mDir.Spec("half.mov");
  ASSERT_EQ(RenderComposition(*mComp, choice, &spec, &row), 0);
  NodeGraph& graph = mComp->GetNodeGraph();
  // Checked before the test sets the resolution itself, which would hide a render that did not
  // restore it.
  EXPECT_EQ(graph.GetResolutionExponent(), 0);

  TestMovieReader movie(spec);
  ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
  ASSERT_EQ(movie.CountFrames(), 2);
  // The expected frames must be made at half size too, or their buffers would not match the file's
  // 12 x 8.
  graph.SetResolution(1);
  for (SInt32 n = 1; n <= 2; ++n) {
    const TestFrame got = movie.ReadFrame(n);
    EXPECT_EQ(got.width, 12);
    EXPECT_EQ(got.height, 8);
    // The file's frame 1 is the composition's frame 5, which starts at offset 4: 3 + 1 = 4, then 3
    // + 2 = 5. The bytes are compared exactly, so the default compression must lose nothing.
    const CompFramePtr want = graph.GetFrame(comptest::Frames(3 + n));
    ASSERT_TRUE(want);
    EXPECT_EQ(got.bgra, want->mPixels) << "frame " << n;
  }
  graph.SetResolution(0);
}

// The compression given in place of the dialog's Settings...: its codec and depth are written, the
// frame rate stays the render's (30 a second here, whatever the settings carried).
TEST_F(RenderCompositeTest, AGivenCompressionChoosesTheCodecAndKeepsTheRendersRate) {
  RenderCompChoice choice;
  choice.in = 1;
  choice.out = 3;
  ExportCompression jpeg;
  jpeg.codecType = kPhotoJpegCodecType;
  jpeg.depth = 24;
  // A 16.16 fixed-point rate of 12 a second, deliberately unlike the render's 30, so that using it
  // would show in the duration.
  jpeg.framesPerSecond = 12 << 16;
  const IOType row = MovieRow();
  const FSSpec spec = mDir.Spec("jpeg.mov");
  ASSERT_EQ(RenderComposition(*mComp, choice, &spec, &row, &jpeg), 0);

  TestMovieReader movie(spec);
  ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
  ASSERT_EQ(movie.CountFrames(), 3);
  Media media = GetTrackMedia(GetMovieIndTrack(movie.movie(), 1));
  EXPECT_EQ(GetMediaTimeScale(media), 3000);
  // Three frames of 100 units at 3000 a second are 1/30 s each; at 12 a second they would take 250
  // units each, 750 in all.
  EXPECT_EQ(GetMediaDuration(media), 300);
  // The initial size hardly matters, since the call resizes the handle to fit the description.
  // That may move the block, so *desc is read only after the call.
  Handle desc = NewHandle(4);
  GetMediaSampleDescription(media, 1, desc);
  EXPECT_EQ(reinterpret_cast<ImageDescription*>(*desc)->cType, kPhotoJpegCodecType);
  EXPECT_EQ(reinterpret_cast<ImageDescription*>(*desc)->depth, 24);
  DisposeHandle(desc);
}

}  // namespace

namespace {

// Half the first layer's opacity over a transparent background: the engine's frame is half
// covered, premultiplied. The file takes it premultiplied over the matte colour, or straight; the
// composition's motion blur switch is back on after a render without blur.
TEST_F(RenderCompositeTest, TheAlphaChosenIsWrittenAndTheMotionBlurSwitchIsPutBack) {
  NodeGraph& graph = mComp->GetNodeGraph();
  graph.SetBackgroundFlag(true);
  CompLayer& layer = graph.GetLayer(0);
  // 32768 is one half in 16.16 fixed point.
  layer.GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(32768),
                                                        comptest::Frames(0));
  layer.GetGeometryNode().SetMotionBlur(true);
  const CompFramePtr engine = graph.GetFrame(comptest::Frames(0));
  ASSERT_TRUE(engine);
  // Copied before the renders, so the expected bytes do not depend on what becomes of the engine's
  // frame.
  const std::vector<UInt8> want = engine->mPixels;
  // The alpha must lie strictly between 0 and 255: at 255 the matte adds nothing and straight
  // equals premultiplied, so the rows would prove nothing.
  ASSERT_GT(want[3], 0);
  ASSERT_LT(want[3], 255);

  struct Row {
    const char* what;
    bool premultiplied;
    RGBColor matte;
  };
  const Row rows[] = {{"premultiplied over black", true, {0, 0, 0}},
                      {"premultiplied over red", true, {65535, 0, 0}},
                      {"straight", false, {65535, 0, 0}}};
  const IOType row = MovieRow();
  for (const Row& r : rows) {
    RenderCompChoice choice;
    choice.in = choice.out = 1;
    choice.premultiplied = r.premultiplied;
    choice.matte = r.matte;
    choice.motionBlur = false;
    const FSSpec spec = mDir.Spec("alpha.mov");
    // Each row writes the same name, so the previous movie is removed lest it be read as this
    // row's result.
    std::filesystem::remove(mDir.Path("alpha.mov"));
    ASSERT_EQ(RenderComposition(*mComp, choice, &spec, &row), 0) << r.what;
    EXPECT_TRUE(graph.IsMotionBlurSwitchOn()) << r.what;
    TestMovieReader movie(spec);
    ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
    const TestFrame got = movie.ReadFrame(1);
    ASSERT_EQ(got.bgra.size(), want.size());
    for (size_t i = 0; i < want.size(); i += 4) {
      const UInt32 a = want[i + 3];
      // Pixels are stored blue, green, red, alpha, so the matte is put in that order and cut from
      // 16 bits to 8: 65535 >> 8 = 255.
      const UInt32 matte[3] = {UInt32(r.matte.blue >> 8), UInt32(r.matte.green >> 8),
                               UInt32(r.matte.red >> 8)};
      for (size_t c = 0; c < 3; ++c) {
        // With colour 100 and alpha 128, a matte of 255 gives 100 + 255 x 127 / 255 = 227
        // premultiplied, and straight gives (100 << 8) / 128 = 200. Straight can overshoot, as 128
        // at alpha 128 comes to 256, hence the limit of 255. Alpha 0 has its own branch because it
        // cannot be divided by.
        const UInt32 expected =
            r.premultiplied
                ? std::min<UInt32>(255, want[i + c] + pixel::Div255(matte[c] * (255 - a)))
                : (a == 255 ? want[i + c]
                   : a == 0 ? (want[i + c] != 0 ? 255 : 0)
                            : std::min<UInt32>(255, (UInt32(want[i + c]) << 8) / a));
        ASSERT_EQ(got.bgra[i + c], expected) << r.what << " byte " << i + c;
      }
      // The matte changes the colours only; the alpha is written as the engine made it in all
      // three rows.
      ASSERT_EQ(got.bgra[i + 3], a) << r.what;
    }
  }
  RenderCompChoice bad;
  bad.channelMode = 6;
  const FSSpec spec = mDir.Spec("bad.mov");
  EXPECT_EQ(RenderComposition(*mComp, bad, &spec, &row), paramErr);
}

TEST_F(RenderCompositeTest, TheOptionsStartFromTheCompositionsFieldsBlurAndBackground) {
  NodeGraph& graph = mComp->GetNodeGraph();
  mComp->SetFieldRendering(3);
  graph.SetBackgroundColor(RGBColor{1000, 2000, 3000});
  RenderCompChoice choice = LoadRenderChoice(*mComp);
  EXPECT_EQ(choice.fieldRendering, 3);
  EXPECT_FALSE(choice.motionBlur);
  EXPECT_EQ(choice.matte.blue, 3000);
  EXPECT_TRUE(choice.premultiplied);
  EXPECT_EQ(choice.channelMode, 0);
  // One blurred layer is enough to turn the option on.
  graph.GetLayer(1).GetGeometryNode().SetMotionBlur(true);
  graph.SetBackgroundFlag(true);
  // The choice is a snapshot, so it has to be loaded again to see the changes. With a transparent
  // background the matte starts at blue 0 instead of the background colour's 3000.
  choice = LoadRenderChoice(*mComp);
  EXPECT_TRUE(choice.motionBlur);
  EXPECT_EQ(choice.matte.blue, 0);
}

}  // namespace

namespace {

// The first layer moves across the frame: each field of a written frame is the engine's whole
// frame at its time, the frame's own or half a frame of the render's rate later (at 15 frames a
// second a whole frame of the composition's 30). The composition's field rendering is back after.
TEST_F(RenderCompositeTest, FieldsAreWrittenAsTheRowsOfTheTwoFieldTimes) {
  NodeGraph& graph = mComp->GetNodeGraph();
  KeyframedParameter& position = graph.GetLayer(0).GetGeometryNode().GetPositionParameter();
  // The position changes during both rendered frames, so two moments half a frame apart give
  // different pictures.
  position.SetKeyframingEnabled(true);
  position.AddKeyframe(Point2DFloatParameterValue(0, 20), comptest::Frames(0));
  position.AddKeyframe(Point2DFloatParameterValue(100, 80), comptest::Frames(3));
  const struct {
    const char* what;
    SInt32 fields, rateValue;
  } cases[] = {{"upper first", 2, 30000}, {"lower first", 3, 30000}, {"lower at 15", 3, 15000}};
  const IOType row = MovieRow();
  for (const auto& c : cases) {
    RenderCompChoice choice;
    choice.in = 1;
    choice.out = 2;
    choice.rateValue = c.rateValue;
    choice.fieldRendering = c.fields;
    const FSSpec spec = mDir.Spec("fields.mov");
    std::filesystem::remove(mDir.Path("fields.mov"));
    ASSERT_EQ(RenderComposition(*mComp, choice, &spec, &row), 0) << c.what;
    // 1 is the composition's own setting, which none of these cases chooses, so a value left over
    // from the render would show.
    EXPECT_EQ(mComp->GetFieldRendering(), 1) << c.what;
    TestMovieReader movie(spec);
    ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
    ASSERT_EQ(movie.CountFrames(), 2) << c.what;
    for (SInt32 n = 1; n <= 2; ++n) {
      const TestFrame got = movie.ReadFrame(n);
      // Times are in units of 1 / rateValue second with 1000 units a frame, so the later field
      // lies 500 units on: 1/60 s at 30 frames a second, 1/30 s at 15.
      const SInt64 at = (n - 1) * 1000;
      const CompFramePtr own = graph.GetFrame(Time(at, 1000, c.rateValue));
      // Copied before the second frame is asked for, so the comparison holds even if the engine
      // reuses its buffer.
      const std::vector<UInt8> ownPixels = own->mPixels;
      const CompFramePtr late = graph.GetFrame(Time(at + 500, 1000, c.rateValue));
      ASSERT_EQ(got.bgra.size(), ownPixels.size()) << c.what;
      const size_t rowBytes = size_t(got.width) * 4;
      SInt32 differing = 0;
      for (SInt32 y = 0; y < got.height; ++y) {
        // Rows count from 0: upper first gives the even rows the frame's own time, lower first
        // gives it to the odd ones, and the remaining rows come from the later time.
        const bool dominant = y % 2 == (c.fields == 2 ? 0 : 1);
        const UInt8* want = (dominant ? ownPixels.data() : late->mPixels.data()) + y * rowBytes;
        EXPECT_TRUE(std::equal(want, want + rowBytes, got.bgra.data() + y * rowBytes))
            << c.what << ", frame " << n << ", row " << y;
        // Dominant rows are compared with themselves and add 0, so only the later field's rows, 8
        // of the 16, can raise the count.
        differing += !std::equal(want, want + rowBytes, ownPixels.data() + y * rowBytes);
      }
      // Without this a picture that stood still would pass the row checks even if both fields were
      // taken at the same time.
      EXPECT_GT(differing, 2) << c.what << ": the two fields show the same";
    }
  }
}

}  // namespace
