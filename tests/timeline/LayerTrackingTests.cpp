// Stabilize and Match Move worked through on a small composition: a synthetic tracker on a 200 x
// 100 clip (so a pixel is half a percent across and one percent down) whose point moves 4 pixels
// right and 2 down a frame, and a second tracker whose line from the first turns 0.7 radians and
// grows by a quarter of its first length each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "anim/ParameterValue.h"
#include "base/undo/UndoStack.h"
#include "comp/CompActions.h"
#include "comp/NodeGraph.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/track/TrackTestSupport.h"
#include "timeline/LayerCommands.h"
#include "timeline/LayerTracking.h"
#include "track/Tracker.h"

using namespace comptest;

namespace {

void Grey(SInt32, SInt32, SInt32, UInt8* p) { p[0] = p[1] = p[2] = p[3] = 128; }

TEST(LayerTrackingRotation, DegreesFoldOnceAndTruncateTo1616) {
  EXPECT_DOUBLE_EQ(RadiansToDegrees(1.0), 57.296083);
  const struct {
    double degrees;
    Fixed fixed;
  } cases[] = {
      {200.5, Fixed(-159.5 * 65536)},  // past 180: a turn back
      {-200.5, Fixed(159.5 * 65536)},  // past -180: a turn on
      {180, Fixed(180 * 65536)},       // the ends stay
      {-180, Fixed(-180 * 65536)},
      {540, Fixed(180 * 65536)},  // one fold only
      {-540, Fixed(-180 * 65536)},
      {600, Fixed(240 * 65536)},
      {90.25, Fixed(90.25 * 65536)},
      {-1.5 / 65536, -1},  // toward zero, not down
      {1.5 / 65536, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedRotation(c.degrees), c.fixed) << c.degrees;
}

class LayerTracking : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    RegisterKeyframedParameterClasses();
    graph.SetObjectID(ObjectID{5, 5});
    finder.graph = &graph;
    graph.SetGraphFinder(&finder);
    graph.SetParameterFinder(&parameters);
    graph.SetCompRect({0, 0, 12, 16});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&source));
    Clip& clip = MakeClip(200, 100, 1, 10);
    clip.SetCurrentFrame(1);
    first = std::make_unique<Tracker>(Ref(), 0, 0);
    second = std::make_unique<Tracker>(Ref(), 0, 0);
    for (SInt32 f = 1; f <= 10; ++f) {
      const float px = 20.0f + 4.0f * float(f - 1), py = 30.0f + 2.0f * float(f - 1);
      first->SetPoint(f, px, py);
      const double turn = -0.7 * (f - 1), length = 20.0 * (1 + 0.25 * (f - 1));
      second->SetPoint(f, px + float(length * std::cos(turn)), py + float(length * std::sin(turn)));
    }
    first->SetHasTrackedData(true);
    second->SetHasTrackedData(true);
  }
  void TearDown() override {
    first.reset();
    second.reset();
    TrackClipTest::TearDown();
  }
  GeometryNode& Geometry() { return layer->GetGeometryNode(); }
  Point2D<float> PointOf(KeyframedParameter& p, SInt64 compFrame) {
    const auto& v =
        dynamic_cast<const Point2DFloatParameterValue&>(p.GetValueAt(Frames(compFrame - 1)));
    return {v.x, v.y};
  }
  double DegreesOf(SInt64 compFrame) {
    const auto& v = dynamic_cast<const LongParameterValue&>(
        Geometry().GetRotationParameter().GetValueAt(Frames(compFrame - 1)));
    return v.GetValue() / 65536.0;
  }

  CountingIDs ids;
  IdGraph graph{ids};
  struct OneGraph : NodeGraphFinder {
    NodeGraph* FindGraph(const ObjectID& id) override {
      return graph && graph->GetGraphID() == id ? graph : nullptr;
    }
    NodeGraph* graph = nullptr;
  } finder;
  CompParameterFinder parameters{finder};
  PatternClip source{{1, 1}, 16, 12, Grey, 8};
  CompLayer* layer = nullptr;
  std::unique_ptr<Tracker> first, second;
  UndoStack undo;
};

// Each case on a fresh layer of 8 frames; `offset` frames later than the composition's first, so
// the layer's first frame still reads the tracker's first.
TEST_F(LayerTracking, WorkedCasesOfStabilizeAndMatchMove) {
  struct Expect {
    SInt64 compFrame;
    char what;  // 'a' anchor, 'p' position, 's' scale, 'r' rotation degrees
    double x, y;
  };
  constexpr double kOwn = 1e9;  // the parameter's own value at that frame
  const struct {
    const char* name;
    UInt32 mode;
    bool x, y, withSecond, rotation, scale;
    SInt64 offset;
    // Keys of anchor, position, scale, rotation.
    size_t keys[4];
    std::vector<Expect> expect;
  } cases[] = {
      // Rotation and scale ticked but no second tracker: neither is written.
      {"stabilize X",
       kApplyStabilize,
       true,
       false,
       false,
       true,
       true,
       0,
       {8, 1, 0, 0},
       {{1, 'p', 10, kOwn}, {1, 'a', 10, kOwn}, {3, 'a', 14, kOwn}, {8, 'a', 24, kOwn}}},
      {"stabilize Y",
       kApplyStabilize,
       false,
       true,
       false,
       false,
       false,
       0,
       {8, 1, 0, 0},
       {{1, 'p', kOwn, 30}, {3, 'a', kOwn, 34}}},
      {"match move X",
       kApplyMatchMove,
       true,
       false,
       false,
       false,
       false,
       0,
       {0, 8, 0, 0},
       {{1, 'p', 10, kOwn}, {3, 'p', 14, kOwn}}},
      {"match move Y",
       kApplyMatchMove,
       false,
       true,
       false,
       false,
       false,
       0,
       {0, 8, 0, 0},
       {{3, 'p', kOwn, 34}}},
      // Comp frames 4 to 11: frame 4 reads the tracker's frame 1, frame 6 its frame 3.
      {"stabilize later layer",
       kApplyStabilize,
       true,
       true,
       false,
       false,
       false,
       3,
       {8, 1, 0, 0},
       {{4, 'p', 10, 30}, {4, 'a', 10, 30}, {6, 'a', 14, 34}}},
      {"match move later layer",
       kApplyMatchMove,
       true,
       true,
       false,
       false,
       false,
       3,
       {0, 8, 0, 0},
       {{4, 'p', 10, 30}, {6, 'p', 14, 34}}},
      // 1.4 radians at frame 3 (no fold), 3.5 at frame 6: 200.54 degrees folds to -159.46.
      {"stabilize rotation and scale",
       kApplyStabilize,
       false,
       false,
       true,
       true,
       true,
       0,
       {0, 0, 8, 8},
       {{1, 's', 1, 1},
        {3, 's', 1 / 1.5, 1 / 1.5},
        {6, 's', 1 / 2.25, 1 / 2.25},
        {1, 'r', 0, 0},
        {3, 'r', 1.4 * 57.296083, 0},
        {6, 'r', 3.5 * 57.296083 - 360, 0}}},
      // The other way: -200.54 folds to +159.46.
      {"match move rotation and scale",
       kApplyMatchMove,
       false,
       false,
       true,
       true,
       true,
       0,
       {0, 0, 8, 8},
       {{3, 's', 1.5, 1.5},
        {6, 's', 2.25, 2.25},
        {3, 'r', -1.4 * 57.296083, 0},
        {6, 'r', 360 - 3.5 * 57.296083, 0}}},
      {"match move scale only, later layer",
       kApplyMatchMove,
       false,
       false,
       true,
       false,
       true,
       3,
       {0, 0, 8, 0},
       {{4, 's', 1, 1}, {6, 's', 1.5, 1.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    while (graph.GetLayerCount() > 0) graph.RemoveLayer(graph.GetLayer(0).GetObjectID());
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&source));
    layer->GetInputNode().SetSourceOffset(Frames(c.offset));
    const Point2D<float> anchor0 = PointOf(Geometry().GetAnchorParameter(), 1 + c.offset);
    const Point2D<float> position0 = PointOf(Geometry().GetPositionParameter(), 1 + c.offset);
    AppliedTrackerSettings settings;
    settings.positionTracker = first.get();
    settings.applyX = c.x;
    settings.applyY = c.y;
    settings.applyRotation = c.rotation;
    settings.applyScale = c.scale;
    settings.secondTracker = c.withSecond ? second.get() : nullptr;
    ASSERT_TRUE(ApplyTrackerToLayer(*layer, c.mode, settings));
    KeyframedParameter* params[] = {
        &Geometry().GetAnchorParameter(), &Geometry().GetPositionParameter(),
        &Geometry().GetScaleParameter(), &Geometry().GetRotationParameter()};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(size_t(params[i]->GetKeyframeCount()), c.keys[i]) << "parameter " << i;
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(std::string(1, e.what) + " at " + std::to_string(e.compFrame));
      if (e.what == 'r') {
        EXPECT_NEAR(DegreesOf(e.compFrame), e.x, 1e-3);
        continue;
      }
      KeyframedParameter& p = *params[e.what == 'a' ? 0 : e.what == 'p' ? 1 : 2];
      const Point2D<float> own = e.what == 'a' ? anchor0 : position0;
      const Point2D<float> v = PointOf(p, e.compFrame);
      EXPECT_NEAR(v.x, e.x == kOwn ? own.x : e.x, 1e-4);
      EXPECT_NEAR(v.y, e.y == kOwn ? own.y : e.y, 1e-4);
    }
  }
}

// The step takes the four parameters back to what they were, keys and all, and forward again.
TEST_F(LayerTracking, UndoRestoresTheKeyframes) {
  KeyframedParameter& anchor = Geometry().GetAnchorParameter();
  KeyframedParameter& position = Geometry().GetPositionParameter();
  const Point2D<float> anchor0 = PointOf(anchor, 3);
  AppliedTrackerSettings settings;
  settings.positionTracker = first.get();
  settings.secondTracker = second.get();
  std::unique_ptr<UndoAction> action = ApplyTrackerToLayer(*layer, kApplyStabilize, settings);
  undo.PushAction(action.release());
  EXPECT_EQ(anchor.GetKeyframeCount(), 8);
  EXPECT_EQ(position.GetKeyframeCount(), 1);
  undo.Undo();
  for (KeyframedParameter* p :
       {&anchor, &position, &Geometry().GetScaleParameter(), &Geometry().GetRotationParameter()})
    EXPECT_EQ(p->GetKeyframeCount(), 0);
  EXPECT_EQ(PointOf(anchor, 3).x, anchor0.x);
  undo.Redo();
  EXPECT_EQ(anchor.GetKeyframeCount(), 8);
  EXPECT_NEAR(PointOf(anchor, 3).x, 14, 1e-4);
}

TEST_F(LayerTracking, WithoutATrackerOrItsClipNothingIsWritten) {
  AppliedTrackerSettings settings;
  std::string words;
  EXPECT_EQ(ThrownCode([&] { ApplyTrackerToLayer(*layer, kApplyStabilize, settings); }, &words),
            SInt32('nilP'));
  EXPECT_NE(words.find("no position tracker"), std::string::npos) << words;
  // A tracker whose clip went: its reference lets go of the clip.
  auto gone = std::make_unique<Clip>("gone", Rect{0, 0, 10, 10}, ClipFrameRange{false, 1, 1},
                                     kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                     false, false, 1.0, false);
  Tracker orphan{ClipRef(gone.get()), 0, 0};
  gone.reset();
  settings.positionTracker = &orphan;
  EXPECT_EQ(ThrownCode([&] { ApplyTrackerToLayer(*layer, kApplyMatchMove, settings); }, &words),
            SInt32('nilP'));
  EXPECT_NE(words.find("the tracker's clip is gone"), std::string::npos) << words;
  EXPECT_EQ(Geometry().GetPositionParameter().GetKeyframeCount(), 0);
}

// The context message runs the installed dialog and posts one step when it is confirmed; a
// cancelled dialog posts nothing.
TEST_F(LayerTracking, TheLayerMessagesRunTheDialogAndPostOneStep) {
  LayerDialogs dialogs;
  EXPECT_FALSE(IsLayerMessageCarriedOut(dialogs, msg_StabilizeLayer));
  UInt32 askedMode = 0;
  bool confirm = false;
  dialogs.applyTracker = [&](AppliedTrackerSettings& s, UInt32 mode) {
    askedMode = mode;
    s.positionTracker = first.get();
    s.applyY = false;
    return confirm;
  };
  EXPECT_TRUE(IsLayerMessageCarriedOut(dialogs, msg_MatchMoveLayer));
  int posted = 0;
  LayerMessageCommander commander(
      graph,
      [&](std::unique_ptr<UndoAction> a) {
        ASSERT_TRUE(a);
        ++posted;
        undo.PushAction(a.release());
      },
      dialogs);
  EXPECT_TRUE(commander.ObeyCommand(msg_MatchMoveLayer, layer));
  EXPECT_EQ(askedMode, UInt32(kApplyMatchMove));
  EXPECT_EQ(posted, 0);
  confirm = true;
  EXPECT_TRUE(commander.ObeyCommand(msg_StabilizeLayer, layer));
  EXPECT_EQ(askedMode, UInt32(kApplyStabilize));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(Geometry().GetAnchorParameter().GetKeyframeCount(), 8);
}

}  // namespace
