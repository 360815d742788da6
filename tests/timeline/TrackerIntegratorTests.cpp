// Tracks turned into keyframe values, worked through on a 20-frame composition of 200 x 100
// pixels (a pixel is half a percent across and one percent down) whose layer shows a clip of the
// same size. The first tracker moves 4 pixels right and 2 down a frame over frames 1 to 10; the
// line from it to the second turns 0.7 radians a frame (y down) and grows by a quarter of its first
// length a frame. The tracker clip's current frame, the rotation and scale's reference, is 1.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "anim/ParameterValue.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/track/TrackTestSupport.h"
#include "timeline/LayerTracking.h"
#include "timeline/TimelineContextMenu.h"
#include "track/Tracker.h"
#include "track/TrackerIntegrators.h"

using namespace comptest;

namespace {

void Grey(SInt32, SInt32, SInt32, UInt8* p) { p[0] = p[1] = p[2] = p[3] = 128; }

constexpr double kDegrees = 180.0 / 3.141592653589793;
constexpr const char* kOutOfRange =
    "Could not apply the tracker data because it is not within the time range of the parameter.";

class TrackerIntegrators : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    RegisterKeyframedParameterClasses();
    comp = std::make_unique<CorvaxCompGraph>();
    comp->TakeIDSource(&ids);
    comp->SetBounds(Rect{0, 0, 100, 200});
    comp->SetDuration(20);
    finder.graph = &comp->GetNodeGraph();
    comp->GetNodeGraph().SetGraphFinder(&finder);
    comp->GetNodeGraph().SetParameterFinder(&parameters);
    layer = &comp->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&source));
    Clip& clip = MakeClip(200, 100, 1, 30);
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
    layer = nullptr;
    comp.reset();
    TrackClipTest::TearDown();
  }

  // The dialogs answer OK with these settings (the rest of the record as the dialog had it).
  void AnswerPosition(PointApplySettings s) {
    mDialogs = {[s](PointApplySettings& out) {
                  out = s;
                  return true;
                },
                nullptr, nullptr};
  }
  void AnswerRotation(TrackerPairSettings s) {
    mDialogs = {nullptr,
                [s](TrackerPairSettings& out) {
                  out = s;
                  return true;
                },
                nullptr};
  }
  void AnswerScale(ScaleOrAxisSettings s, SInt32* page = nullptr) {
    mDialogs = {nullptr, nullptr, [s, page](ScaleOrAxisSettings& out, SInt32 p) {
                  if (page != nullptr) *page = p;
                  out = s;
                  return true;
                }};
  }
  KeyframedParameter& Position() { return layer->GetGeometryNode().GetPositionParameter(); }
  KeyframedParameter& Scale() { return layer->GetGeometryNode().GetScaleParameter(); }
  KeyframedParameter& Rotation() { return layer->GetGeometryNode().GetRotationParameter(); }
  KeyframedParameter& Opacity() { return layer->GetCombineNode().GetOpacityParameter(); }
  SInt64 FrameOf(const Time& t) const { return comp->GetNodeGraph().TimeToFrame(t); }

  // The questions the integrators ask, handed with each run.
  TrackerIntegratorDialogs mDialogs;
  CountingIDs ids;
  std::unique_ptr<CorvaxCompGraph> comp;
  struct OneGraph : NodeGraphFinder {
    NodeGraph* FindGraph(const ObjectID& id) override {
      return graph && graph->GetGraphID() == id ? graph : nullptr;
    }
    NodeGraph* graph = nullptr;
  } finder;
  CompParameterFinder parameters{finder};
  PatternClip source{{1, 1}, 200, 100, Grey, 30};
  CompLayer* layer = nullptr;
  std::unique_ptr<Tracker> first, second;
};

// Frames 1 to 10 (the track's), the position held at (25 %, 40 %) = (50, 40) pixels.
TEST_F(TrackerIntegrators, PointValuesInPercentOfTheLayer) {
  const struct {
    const char* name;
    bool x, y, invertX, invertY;
    UInt32 mode;
    // Expected percent at a frame f: a + b (f - 1) per axis.
    double ax, bx, ay, by;
  } cases[] = {
      {"absolute", true, true, false, false, 1, 10, 2, 30, 2},
      {"absolute X only keeps y", true, false, false, false, 1, 10, 2, 40, 0},
      {"relative moves from the first frame", true, true, false, false, 0, 25, 2, 40, 2},
      {"relative inverted X", true, true, true, false, 0, 25, -2, 40, 2},
      {"absolute inverted Y", false, true, false, true, 1, 25, 0, -30, -2},
  };
  Position().SetValue(Point2DFloatParameterValue(25, 40), Frames(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerPosition({first.get(), c.x, c.y, c.invertX, c.invertY, c.mode, false});
    std::vector<Time> times;
    std::vector<Point2DFloatParameterValue> values;
    ASSERT_TRUE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
    ASSERT_EQ(times.size(), 10u);
    ASSERT_EQ(values.size(), 10u);
    for (size_t i = 0; i < times.size(); ++i) {
      const SInt64 f = FrameOf(times[i]);
      EXPECT_EQ(f, SInt64(i) + 1);
      EXPECT_NEAR(values[i].x, c.ax + c.bx * double(f - 1), 1e-4) << "frame " << f;
      EXPECT_NEAR(values[i].y, c.ay + c.by * double(f - 1), 1e-4) << "frame " << f;
    }
  }
  EXPECT_TRUE(mBoxes.shown.empty());
}

TEST_F(TrackerIntegrators, TimesKeepToTheTrackAndToExistingKeys) {
  std::vector<Time> times;
  std::vector<Point2DFloatParameterValue> values;
  // Only existing keys, and the parameter has none: confirmed, nothing to write.
  AnswerPosition({first.get(), true, true, false, false, 1, true});
  ASSERT_TRUE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  EXPECT_TRUE(times.empty());
  EXPECT_TRUE(values.empty());

  Position().SetKeyframingEnabled(true);
  for (SInt64 f : {3, 5, 15}) Position().SetValue(Point2DFloatParameterValue(1, 1), Frames(f - 1));
  ASSERT_TRUE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  ASSERT_EQ(times.size(), 2u);  // the key at 15 lies past the track
  EXPECT_EQ(FrameOf(times[0]), 3);
  EXPECT_EQ(FrameOf(times[1]), 5);
  EXPECT_NEAR(values[1].x, 10 + 2 * 4, 1e-4);

  // A track over frames 10 to 30 of the 20-frame composition: frames 10 to 20.
  Tracker late(Ref(), 0, 0);
  for (SInt32 f = 10; f <= 30; ++f) late.SetPoint(f, 2.0f * float(f), 0);
  late.SetHasTrackedData(true);
  AnswerPosition({&late, true, true, false, false, 1, false});
  times.clear();
  values.clear();
  ASSERT_TRUE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  ASSERT_EQ(times.size(), 11u);
  EXPECT_EQ(FrameOf(times.front()), 10);
  EXPECT_EQ(FrameOf(times.back()), 20);
  EXPECT_NEAR(values.back().x, 20.0, 1e-4);  // 40 pixels
  EXPECT_TRUE(mBoxes.shown.empty());
}

TEST_F(TrackerIntegrators, FailuresLeaveTheListsAlone) {
  std::vector<Time> times{Frames(7)};
  std::vector<Point2DFloatParameterValue> values{Point2DFloatParameterValue(1, 2)};
  // Cancelled, or no dialog installed: false, no message.
  mDialogs = {[](PointApplySettings&) { return false; }, nullptr, nullptr};
  EXPECT_FALSE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  mDialogs = {};
  EXPECT_FALSE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  EXPECT_TRUE(mBoxes.shown.empty());

  // A track wholly after the composition: the warning, false.
  Tracker late(Ref(), 0, 0);
  for (SInt32 f = 25; f <= 30; ++f) late.SetPoint(f, 1, 1);
  AnswerPosition({&late, true, true, false, false, 1, false});
  EXPECT_FALSE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0], kOutOfRange);

  // Touching the composition at its last frame only is no duration either.
  Tracker touching(Ref(), 0, 0);
  for (SInt32 f = 20; f <= 30; ++f) touching.SetPoint(f, 1, 1);
  AnswerPosition({&touching, true, true, false, false, 1, false});
  EXPECT_FALSE(ApplyTrackerToPointParameter(mDialogs, &Position(), times, values));
  EXPECT_EQ(mBoxes.shown.size(), 2u);
  EXPECT_EQ(times.size(), 1u);
  EXPECT_EQ(values.size(), 1u);

  // A tracker never tracked: -1 escapes.
  Tracker empty(Ref(), 0, 0);
  AnswerPosition({&empty, true, true, false, false, 1, false});
  EXPECT_EQ(ThrownCode([&] { ApplyTrackerToPointParameter(mDialogs, &Position(), times, values); }),
            kGenericError);

  // No parameter, or one in no composition.
  std::string words;
  EXPECT_EQ(
      ThrownCode([&] { ApplyTrackerToPointParameter(mDialogs, nullptr, times, values); }, &words),
      kNilPointerError);
  EXPECT_NE(words.find("no parameter"), std::string::npos) << words;
  IdGraph loose{ids};
  CompLayer& other = loose.AddLayer(std::make_unique<CompLayer>(&source));
  EXPECT_EQ(ThrownCode(
                [&] {
                  ApplyTrackerToPointParameter(
                      mDialogs, &other.GetGeometryNode().GetPositionParameter(), times, values);
                },
                &words),
            kNilPointerError);
  EXPECT_NE(words.find("no composition"), std::string::npos) << words;
}

// Reference frame 1; the turn at frame f is 0.7 (f - 1) radians with y up.
TEST_F(TrackerIntegrators, RotationDegreesFromTheTurnOfTheLine) {
  Rotation().SetValue(FixedParameterValue(Fixed(30 * 65536)), Frames(0));
  const struct {
    const char* name;
    bool invert;
    UInt32 mode;
    double base, sign;
  } cases[] = {
      {"absolute", false, 1, 0, -1},
      {"absolute inverted", true, 1, 0, 1},
      {"relative to 30 degrees", false, 0, 30, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerRotation({first.get(), second.get(), c.invert, c.mode, false});
    std::vector<Time> times;
    std::vector<FixedParameterValue> values;
    ASSERT_TRUE(ApplyTrackerToRotationParameter(mDialogs, &Rotation(), times, values));
    ASSERT_EQ(values.size(), 10u);
    for (size_t i = 0; i < values.size(); ++i) {
      const double want = c.base + c.sign * 0.7 * double(i) * kDegrees;
      EXPECT_NEAR(values[i].GetValue() / 65536.0, want, 1e-3) << "frame " << i + 1;
    }
    EXPECT_EQ(values[0].GetValue(), Fixed(c.base * 65536));
  }
  // The second tracker narrows the span: frames 1 to 6.
  Tracker shortSecond(Ref(), 0, 0);
  for (SInt32 f = 1; f <= 6; ++f) shortSecond.SetPoint(f, 200, 30.0f + 2.0f * float(f - 1));
  AnswerRotation({first.get(), &shortSecond, false, 1, false});
  std::vector<Time> times;
  std::vector<FixedParameterValue> values;
  ASSERT_TRUE(ApplyTrackerToRotationParameter(mDialogs, &Rotation(), times, values));
  EXPECT_EQ(times.size(), 6u);
}

// Scale factors 1 + 0.25 (f - 1): 1 to 3.25 over frames 1 to 10.
TEST_F(TrackerIntegrators, ScaleValuesAndTheirFit) {
  Scale().SetValue(Point2DFloatParameterValue(2, 2), Frames(0));
  auto s = [](size_t i) { return 1 + 0.25 * double(i); };
  const struct {
    const char* name;
    UInt32 mode;
    bool fit;
    std::function<double(size_t)> want;
  } cases[] = {
      {"absolute", 1, false, s},
      {"relative to 2", 0, false, [&](size_t i) { return 2 * s(i); }},
      {"absolute fitted to 0 .. 100", 1, true, [&](size_t i) { return (s(i) - 1) * 100 / 2.25; }},
      // The first value, 2, becomes the low end; 6.5 the high one.
      {"relative fitted", 0, true, [&](size_t i) { return (2 * s(i) - 2) * 100 / 4.5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleOrAxisSettings settings;
    settings.scale = {first.get(), second.get(), false, c.mode, false};
    settings.isScale = true;
    settings.fitToRange = c.fit;
    settings.fitLow = 0;
    settings.fitHigh = 100;
    SInt32 page = 0;
    AnswerScale(settings, &page);
    std::vector<Time> times;
    std::vector<Point2DFloatParameterValue> values;
    ASSERT_TRUE(
        ApplyTrackerScaleOrAxisPoint2D(mDialogs, &Scale(), kTrackerScaleCommand, times, values));
    EXPECT_EQ(page, kScalePage);
    ASSERT_EQ(values.size(), 10u);
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_NEAR(values[i].x, c.want(i), 1e-3) << "frame " << i + 1;
      EXPECT_NEAR(values[i].y, c.want(i), 1e-3) << "frame " << i + 1;
    }
  }
}

// The axis: the tracker's own coordinate, not its change; 16.16 truncated toward zero.
TEST_F(TrackerIntegrators, AxisValuesOfOneNumber) {
  Opacity().SetValue(FixedParameterValue(Fixed(65536 / 2)), Frames(0));
  const struct {
    const char* name;
    bool useX, invert;
    UInt32 mode;
    bool fit;
    SInt32 low, high;
    double a, b;  // a + b (f - 1)
  } cases[] = {
      {"absolute x", true, false, 1, false, 0, 0, 20, 4},
      {"absolute y inverted", false, true, 1, false, 0, 0, -30, -2},
      {"relative y", false, false, 0, false, 0, 0, 30.5, 2},
      // x from 20 to 56 spread over 10 .. 46: the same steps.
      {"absolute x fitted", true, false, 1, true, 10, 46, 10, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleOrAxisSettings settings;
    settings.axis = {first.get(), c.useX, !c.useX, c.invert, false, c.mode, false};
    settings.isArbitrary = true;
    settings.fitToRange = c.fit;
    settings.fitLow = c.low;
    settings.fitHigh = c.high;
    SInt32 page = 0;
    AnswerScale(settings, &page);
    std::vector<Time> times;
    std::vector<FixedParameterValue> values;
    ASSERT_TRUE(
        ApplyTrackerScaleOrAxisFixed(mDialogs, &Opacity(), kTrackerAxisCommand, times, values));
    EXPECT_EQ(page, kArbitraryPage);
    ASSERT_EQ(values.size(), 10u);
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(values[i].GetValue() / 65536.0, c.a + c.b * double(i), 1e-4) << i + 1;
  }
}

// The whole command on the layer's parameters: values written as keys at their times, held to
// the attributes' ranges, and one action that takes them back.
TEST_F(TrackerIntegrators, ApplyTrackerToParameterWritesClampedKeys) {
  ScaleOrAxisSettings axis;
  axis.axis = {first.get(), true, false, false, false, 1, false};
  axis.isArbitrary = true;
  AnswerScale(axis);
  // Opacity runs 0 to 1: every tracked x (20 and more) is written as 1.
  std::unique_ptr<UndoAction> action = ApplyTrackerToParameter(Opacity(), mDialogs);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Opacity().GetKeyframeCount(), 10);
  for (SInt64 f : {1, 5, 10})
    EXPECT_EQ(
        dynamic_cast<const LongParameterValue&>(Opacity().GetValueAt(Frames(f - 1))).GetValue(),
        65536)
        << f;
  action->Undo();
  EXPECT_EQ(Opacity().GetKeyframeCount(), 0);

  // Angles are written unclamped: frame 10 turns past -360 degrees.
  AnswerRotation({first.get(), second.get(), false, 1, false});
  action = ApplyTrackerToParameter(Rotation(), mDialogs);
  ASSERT_EQ(Rotation().GetKeyframeCount(), 10);
  EXPECT_NEAR(dynamic_cast<const LongParameterValue&>(Rotation().GetValueAt(Frames(9))).GetValue() /
                  65536.0,
              -6.3 * kDegrees, 1e-3);

  // Cancelled: an action all the same, nothing written.
  mDialogs = {[](PointApplySettings&) { return false; }, nullptr, nullptr};
  action = ApplyTrackerToParameter(Position(), mDialogs);
  EXPECT_NE(action, nullptr);
  EXPECT_EQ(Position().GetKeyframeCount(), 0);
}

// The context menu's "Apply Tracker Data..." is carried out only with the dialogs installed, and
// then posts one step even when the dialog is cancelled.
TEST_F(TrackerIntegrators, TheParameterMessagePostsOneStep) {
  LayerDialogs dialogs;
  EXPECT_FALSE(IsKeyframeMessageCarriedOut(dialogs, msg_ApplyTrackerData));
  bool asked = false;
  dialogs.trackerIntegrators = {[&asked](PointApplySettings&) { return !(asked = true); },
                                [](TrackerPairSettings&) { return false; },
                                [](ScaleOrAxisSettings&, SInt32) { return false; }};
  EXPECT_TRUE(IsKeyframeMessageCarriedOut(dialogs, msg_ApplyTrackerData));
  std::vector<std::unique_ptr<UndoAction>> posted;
  KeyframeMessageCommander commander(
      [&posted](std::unique_ptr<UndoAction> a) { posted.push_back(std::move(a)); }, dialogs);
  EXPECT_TRUE(commander.ObeyCommand(msg_ApplyTrackerData, &Position()));
  EXPECT_TRUE(asked);
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(Position().GetKeyframeCount(), 0);
}

}  // namespace
