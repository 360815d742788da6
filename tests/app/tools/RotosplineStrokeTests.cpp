// A rotospline played as a stroke on a film canvas on the headless backend: the pixels equal the
// stroke engine's dabs along the curve's flattened outline, a closed curve's stroke comes back to
// its first point, and a tool that paints no stroke has the brush stand in for it. The palette's
// Select: the visible, selected, closed curves as the canvas's selection.
#include "app/tools/RotosplineStrokes.h"
#include "app/tools/SelectionTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "app/project/ProjectDoc.h"
#include "app/tools/PaintTools.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "paint/brush/BrushRecord.h"
#include "paint/select/CanvasSelection.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/URegistrar.h"
#include "roto/CurveClass.h"
#include "roto/MultiCurves.h"
#include "roto/TracePoints.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"

namespace {

class RotosplineStrokeTest : public ClipTest {
 protected:
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };
  static void SetUpTestSuite() {
    Resources::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
  }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }

  void SetUp() override {
    ClipTest::SetUp();
    ToolRegistry::Get().Clear();
    ToolRegistry::Get().CreateTools();
    mProjectDoc = new ProjectDoc(&mApp, "roto.cpj");
    mClip = new Clip("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                     1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(mClip)));
    mFilm = new FilmDoc(mProjectDoc, ClipRef(mClip));
    LCommander::SwitchTarget(mFilm);
    mFilm->GetView()->ShowFrame(2, 0);
  }
  void TearDown() override {
    ToolRegistry::Get().Clear();
    delete mFilm;
    delete mProjectDoc;
    ClipTest::TearDown();
  }
  FilmClass& Canvas() { return *mFilm->GetFilmClass(); }

  // The brush engine's stroke through the points, onto a copy of the frame as it was.
  std::vector<UInt8> EngineStroke(const std::vector<UInt8>& before,
                                  const std::vector<StrokePoint>& points) {
    GrPortPtr copy;
    GraphicPort::NewOffscreen(copy, mClip->GetFrame(2)->Bounds(), kPixelFormatBGRA, 0, 1);
    {
      StLockPxls lock(copy, kLockWrite, kLockWait);
      std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    }
    struct Quiet : StrokeHost {
      bool ButtonDown() override { return false; }
      bool StillDown() override { return false; }
      Point Mouse() override { return {0, 0}; }
      UInt32 Ticks() override { return 0; }
      void ViewToImage(Point, float&, float&) override {}
    } host;
    StrokeParams params = CanvasStrokeParams(Canvas());
    params.frame = copy;
    SpecialMouseTool tool(kToolBrush, GetBrushTip());
    tool.TrackStroke(host, points, params);
    return PortBytes(copy);
  }

  LDocApplication mApp;
  ProjectDoc* mProjectDoc = nullptr;
  Clip* mClip = nullptr;
  FilmDoc* mFilm = nullptr;
};

// The set's layer: the clip's frame 2 of frames 1-3, 32 bits, no view.
struct ShotLayer : RotoLayer, RotoLayerResolver {
  SInt32 GetInputCurrentFrame() override { return 2; }
  bool GetInputFrameRange(SInt32& f, SInt32& l) override {
    f = 1, l = 3;
    return true;
  }
  SInt32 GetInputClipDepth() override { return 32; }
  float GetInputViewScale() override { return 1.0f; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
  RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
};

CurveClass Shape(const std::vector<std::pair<float, float>>& points, bool closed) {
  CurveClass c;
  c.SetSplineType(kSplineBezier);
  for (auto [x, y] : points) c.AddPoint(2, x, y);
  c.SetClosed(closed);
  return c;
}

TEST_F(RotosplineStrokeTest, TheStrokeIsTheBrushEnginesAlongTheOutline) {
  const std::vector<std::pair<float, float>> corners = {{8, 8}, {50, 10}, {44, 38}, {12, 34}};
  const struct {
    const char* name;
    ToolId current;
    bool closed;
  } cases[] = {
      {"open, the brush", kToolBrush, false},
      {"closed, the brush", kToolBrush, true},
      {"closed, the Curve tool: the brush stands in", kToolCurve, true},
  };
  for (const auto& c : cases) {
    PaintPattern(mClip->GetFrame(2), 7);
    const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
    const CurveClass curve = Shape(corners, c.closed);
    std::deque<TracePoint> traced;
    TraceCurvePoints(curve, 2, kCurveStrokeTolerance, traced, 0.5f);
    ASSERT_GT(traced.size(), 8u) << c.name;
    std::vector<StrokePoint> points;
    for (const TracePoint& t : traced) points.push_back({t.x, t.y, 1, 0});
    // A closed outline ends where it began; an open one at its last point.
    const std::pair<float, float> end = c.closed ? corners.front() : corners.back();
    EXPECT_FLOAT_EQ(float(points.back().x), end.first) << c.name;
    EXPECT_FLOAT_EQ(float(points.back().y), end.second) << c.name;

    ToolRegistry::Get().SetCurrentTool(c.current);
    StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), c.current) << c.name;
    const std::vector<UInt8> painted = PortBytes(mClip->GetFrame(2));
    ASSERT_NE(painted, before) << c.name;
    EXPECT_EQ(painted, EngineStroke(before, points)) << c.name;
  }
}

TEST_F(RotosplineStrokeTest, ACurveOfOnePointOrNoPortPaintsNothing) {
  PaintPattern(mClip->GetFrame(2), 3);
  const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
  ToolRegistry::Get().SetCurrentTool(kToolBrush);
  EXPECT_TRUE(CurveStrokePoints(Canvas(), Shape({{10, 10}}, false), 2).empty());
  StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), Shape({{10, 10}}, false));
  StrokeAlongRotospline(Canvas(), 2, GrPortPtr(), Shape({{10, 10}, {30, 30}}, false));
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), before);
}

TEST_F(RotosplineStrokeTest, TheStrokeToolIsTheCurrentStrokeToolElseTheBrush) {
  for (ToolId tool : {kToolPencil, kToolBrush, kToolAirbrush, kToolSmudge, kToolErase,
                      kToolBlurSharpen, kToolDodgeBurn})
    EXPECT_EQ(CurveStrokeTool(tool), tool);
  for (ToolId tool : {kToolCurve, kToolArrow, kToolSelectionRect})
    EXPECT_EQ(CurveStrokeTool(tool), kToolBrush);
}

TEST_F(RotosplineStrokeTest, SelectMakesTheVisibleSelectedClosedCurvesTheSelection) {
  auto box = [](float l, float t, float r, float b, bool closed, bool selected, bool visible) {
    auto* c = new CurveClass(Shape({{l, t}, {r, t}, {r, b}, {l, b}}, closed));
    c->SetSelected(selected);
    c->SetVisible(visible);
    return c;
  };
  ShotLayer layer;
  SetRotoLayerResolver(&layer);
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}};
  set.AddCurve(box(4, 4, 20, 20, true, true, true));     // taken
  set.AddCurve(box(30, 4, 44, 20, true, false, true));   // not selected
  set.AddCurve(box(4, 26, 20, 44, true, true, false));   // hidden
  set.AddCurve(box(30, 26, 60, 44, false, true, true));  // open: covers nothing
  // A selection there before goes: the curves' shape takes its place.
  Canvas().SelectRect(Rect{30, 30, 40, 60});
  ASSERT_TRUE(SelectFromRotosplines(Canvas(), set));
  ASSERT_TRUE(Canvas().HasSelection());
  EXPECT_FALSE(Canvas().HasFloatingSelection());
  const struct {
    SInt32 h, v;
    bool selected;
  } points[] = {{12, 12, true},  {5, 5, true},    {2, 2, false},  {37, 12, false},
                {12, 35, false}, {45, 35, false}, {50, 35, false}};
  for (const auto& p : points)
    EXPECT_EQ(Canvas().PointInSelection(p.h, p.v), p.selected) << p.h << ", " << p.v;

  // No curve qualifies: the selection stays as it is.
  MultiCurves none{ObjectID{1, 3}, ObjectID{1, 1}};
  none.AddCurve(box(30, 4, 44, 20, true, false, true));
  EXPECT_FALSE(SelectFromRotosplines(Canvas(), none));
  EXPECT_TRUE(Canvas().PointInSelection(12, 12));
  SetRotoLayerResolver(nullptr);
}

}  // namespace
