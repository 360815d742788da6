// A rotospline played as a stroke on a film canvas on the headless backend: the pixels equal the
// stroke engine's dabs along the curve's flattened outline, a closed curve's stroke comes back to
// its first point, and a tool that paints no stroke has the brush stand in for it; the super
// clone, the wire removal and the eraser's "To Saved" paint from their sources. The palette's
// Select: the visible, selected, closed curves as the canvas's selection.
#include "app/tools/RotosplineStrokes.h"
#include "app/tools/SelectionTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/project/PaintUndo.h"
#include "app/project/ProjectDoc.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/PaintTools.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "clip/PaintChannel.h"
#include "clip/RawFrameImporter.h"
#include "clip/SuperCloneSettings.h"
#include "graphics/PortUtilities.h"
#include "paint/brush/BrushRecord.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/select/CanvasSelection.h"
#include "paint/tools/CloneBrush.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/ServiceSet.h"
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
    // The canvas finds its tool options up its chain, as the program's do under the application.
    mLent.Lend(&mOptions);
    mApp.LendServices(&mLent);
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
    mApp.LendServices(nullptr);
    mOptions.LinkSlots(ToolOptionSlots{});  // its tip goes with the clips' ports
    ClipTest::TearDown();
  }
  FilmClass& Canvas() { return *mFilm->GetFilmClass(); }

  // The brush engine's stroke through the points, onto a copy of the frame as it was.
  std::vector<UInt8> EngineStroke(const std::vector<UInt8>& before,
                                  const std::vector<StrokePoint>& points,
                                  ToolId toolId = kToolBrush, Point cloneOffset = {0, 0}) {
    return EngineStroke(Canvas(), before, points, toolId,
                        [&](StrokeParams& p) { p.cloneOffset = cloneOffset; });
  }
  // The same on the canvas's frame size, the parameters adjusted (a source to sample).
  static std::vector<UInt8> EngineStroke(FilmClass& canvas, const std::vector<UInt8>& before,
                                         const std::vector<StrokePoint>& points, ToolId toolId,
                                         const std::function<void(StrokeParams&)>& adjust) {
    GrPortPtr copy = Copy(canvas.GetClip().GetFrame(canvas.GetCurrentFrame())->Bounds(), before);
    struct Quiet : StrokeHost {
      bool ButtonDown() override { return false; }
      bool StillDown() override { return false; }
      Point Mouse() override { return {0, 0}; }
      UInt32 Ticks() override { return 0; }
      void ViewToImage(Point, float&, float&) override {}
    } host;
    StrokeParams params = CanvasStrokeParams(canvas);
    params.frame = copy;
    adjust(params);
    SpecialMouseTool tool(toolId, ToolOptionsOf(canvas).GetBrushTip());
    tool.TrackStroke(host, points, params);
    return PortBytes(copy);
  }
  static GrPortPtr Copy(const Rect& bounds, const std::vector<UInt8>& bytes) {
    GrPortPtr copy;
    GraphicPort::NewOffscreen(copy, bounds, kPixelFormatBGRA, 0, 1);
    StLockPxls lock(copy, kLockWrite, kLockWait);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    return copy;
  }
  // The curve's traced outline as the stroke engine's points.
  static std::vector<StrokePoint> Traced(const CurveClass& curve) {
    std::deque<TracePoint> traced;
    TraceCurvePoints(curve, 2, kCurveStrokeTolerance, traced, 0.5f);
    std::vector<StrokePoint> points;
    for (const TracePoint& t : traced) points.push_back({t.x, t.y, 1, 0});
    return points;
  }

  ToolOptions mOptions;
  ServiceSet mLent;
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

// The FX brush strokes the outline's float points through its own engine: the frame equals the
// engine's stroke along the same path (open or closed) over the frame as it was, nothing is
// painted far from the outline, and the FX brush stays the current tool.
TEST_F(RotosplineStrokeTest, TheFXBrushStrokesTheOutlineThroughItsEngine) {
  struct StopEngine {
    ~StopEngine() { ShutdownFXBrushEngine(); }  // before the port system goes
  } stop;
  SetPaintColorSource([] { return PaintColors{RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{}}; });
  const std::vector<std::pair<float, float>> corners = {{8, 8}, {50, 10}, {44, 38}, {12, 34}};
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    PaintPattern(mClip->GetFrame(2), 7);
    const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
    const CurveClass curve = Shape(corners, closed);
    ToolRegistry::Get().SetCurrentTool(kToolFXBrush);
    StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolFXBrush);
    const std::vector<UInt8> painted = PortBytes(mClip->GetFrame(2));
    ASSERT_NE(painted, before);
    // Nothing in the middle of the shape, far from every side.
    const size_t rowBytes = size_t(mClip->GetFrame(2)->GetRowBytes());
    for (size_t i = 22 * rowBytes + 4 * 26; i < 22 * rowBytes + 4 * 34; ++i)
      EXPECT_EQ(painted[i], before[i]) << "byte " << i;

    GrPortPtr frame = Copy(mClip->GetFrame(2)->Bounds(), before);
    NewUndoPaintAction action(mClip, 2);
    std::vector<StrokeInput::PathPoint> path;
    for (const RecordedPoint& p : CurveStrokePoints(Canvas(), curve, 2))
      path.push_back({float(p.x), float(p.y), 0});
    StrokeInput input(path, closed);
    {
      // The reference paints the copy over the same unpainted frame.
      GrPortPtr kept = mClip->GetFrame(2);
      frame->CopyTo(kept, frame->Bounds(), kept->Bounds(), kCopyModeCopy);
    }
    FilmFXBrushBuffer buffer(&Canvas(), &action);
    FXStrokeTarget target;
    target.canvas = &Canvas();
    target.buffer = &buffer;
    target.destination = mClip->GetFrame(2);
    target.paintChannel = Canvas().GetPaintChannel();
    target.brushMode = mOptions.GetBrushMode();
    SyncFXBrushFromOptions(mOptions, true);
    SyncFXBrushColors();
    RenderFXBrushStroke(target, input);
    EXPECT_EQ(PortBytes(mClip->GetFrame(2)), painted);
    action.FinishStroke();
  }
  SetPaintColorSource(nullptr);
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

// The clone along a curve samples from its source point, the curve's first pixel taking the
// source's; without a source it paints nothing.
TEST_F(RotosplineStrokeTest, TheCloneStrokesFromItsSourcePointAtTheCurvesStart) {
  ToolRegistry::Get().SetCurrentTool(kToolClone);
  const CurveClass curve = Shape({{10.5f, 30.5f}, {40.5f, 28.5f}}, false);
  CloneBrush::Reset();
  PaintPattern(mClip->GetFrame(2), 5);
  const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
  StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), before) << "no source";

  CloneBrush::SetSourcePoint(Point{6, 12});  // v 6, h 12
  StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
  const std::vector<UInt8> painted = PortBytes(mClip->GetFrame(2));
  ASSERT_NE(painted, before);
  std::deque<TracePoint> traced;
  TraceCurvePoints(curve, 2, kCurveStrokeTolerance, traced, 0.5f);
  std::vector<StrokePoint> points;
  for (const TracePoint& t : traced) points.push_back({t.x, t.y, 1, 0});
  // Source (12, 6) minus the first pixel (10, 30).
  EXPECT_EQ(painted, EngineStroke(before, points, kToolClone, Point{-24, 2}));
  EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolClone);
  CloneBrush::Reset();
}

// The options the retouch tools read, by pane; a pane not named answers its default.
std::map<std::string, SInt32> gOptions;
void UseOptions(ToolOptions& lent, std::map<std::string, SInt32> options) {
  gOptions = std::move(options);
  lent.SetReader([](const char* pane, SInt32& value) {
    const auto it = gOptions.find(pane);
    if (it == gOptions.end()) return false;
    value = it->second;
    return true;
  });
}

// The super clone and the wire removal along a curve: the engine's stroke through the whole
// outline, sampling the master's frame at its offset or the frame at the wire's offset (held to
// the clip's frames); the wire's Seam rebuilds along the outline. Without a source the super clone
// paints nothing.
TEST_F(RotosplineStrokeTest, TheSuperCloneAndTheWireRemovalStrokeTheirSourcesAlongTheOutline) {
  const CurveClass curve = Shape({{8, 20}, {30, 12}, {56, 26}}, false);
  const std::vector<StrokePoint> points = Traced(curve);
  for (SInt32 f : {1, 3}) PaintPattern(mClip->GetFrame(f), UInt32(f) * 11);
  const std::vector<UInt8> frame1 = PortBytes(mClip->GetFrame(1));
  const std::vector<UInt8> frame3 = PortBytes(mClip->GetFrame(3));
  const auto sampling = [&](const std::vector<UInt8>& source, Point offset, bool alpha) {
    return [&, source, offset, alpha](StrokeParams& p) {
      p.sample = Copy(p.frame->Bounds(), source);
      p.cloneOffset = offset;
      p.sampleAlpha = alpha;
    };
  };
  // The seam along each stretch of the outline between points on different pixels (a stretch
  // within one pixel rebuilds nothing and joins the next).
  const auto seam = [&](const std::vector<UInt8>& before) {
    GrPortPtr copy = Copy(mClip->GetFrame(2)->Bounds(), before);
    size_t from = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      if (SInt16(points[i].x) == SInt16(points[from].x) &&
          SInt16(points[i].y) == SInt16(points[from].y))
        continue;
      wire::SeamLine(float(points[from].x), float(points[from].y), float(points[i].x),
                     float(points[i].y), copy, GrPortPtr(),
                     PaintChannelMask(Canvas().GetPaintChannel()), wire::Settings(), nullptr);
      from = i;
    }
    return PortBytes(copy);
  };

  const struct {
    const char* name;
    ToolId tool;
    std::map<std::string, SInt32> options;
    bool superSource;  // the master names the clip, one frame on, at offset (-4, 3)
    const CurveClass* curve;
    std::function<std::vector<UInt8>(const std::vector<UInt8>&)> expected;
  } cases[] = {
      {"super clone",
       kToolSuperClone,
       {},
       true,
       &curve,
       [&](const std::vector<UInt8>& before) {
         return EngineStroke(Canvas(), before, points, kToolSuperClone,
                             sampling(frame3, Point{3, -4}, true));
       }},
      {"super clone, not obeying the source's alpha",
       kToolSuperClone,
       {{"SCoa", 0}},
       true,
       &curve,
       [&](const std::vector<UInt8>& before) {
         return EngineStroke(Canvas(), before, points, kToolSuperClone,
                             sampling(frame3, Point{3, -4}, false));
       }},
      {"super clone without a source",
       kToolSuperClone,
       {},
       false,
       &curve,
       [](const std::vector<UInt8>& before) { return before; }},
      {"wire restore from the frame before",
       kToolWireRemoval,
       {{"B209", 0}, {"Fr09", -1}},
       false,
       &curve,
       [&](const std::vector<UInt8>& before) {
         return EngineStroke(Canvas(), before, points, kToolWireRemoval,
                             sampling(frame1, Point{0, 0}, false));
       }},
      {"wire restore past the last frame: the last frame",
       kToolWireRemoval,
       {{"B209", 0}, {"Fr09", 5}},
       false,
       &curve,
       [&](const std::vector<UInt8>& before) {
         return EngineStroke(Canvas(), before, points, kToolWireRemoval,
                             sampling(frame3, Point{0, 0}, false));
       }},
      {"wire seam", kToolWireRemoval, {{"B209", 1}, {"Wd09", 3}}, false, &curve, seam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseOptions(mOptions, c.options);
    ResetSuperCloneSource();
    if (c.superSource) {
      SetSuperCloneTarget(mClip);
      SuperCloneSettings& s = mClip->GetSuperCloneSettings();
      s.Reset();
      s.Master().clip.SetClip(mClip);
      s.Master().frameOffset = 1;
      s.Master().x = -4.0f;
      s.Master().y = 3.0f;
    }
    PaintPattern(mClip->GetFrame(2), 7);
    const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
    ToolRegistry::Get().SetCurrentTool(c.tool);
    StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), *c.curve);
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), c.tool);
    const std::vector<UInt8> expected = c.expected(before);
    if (c.name != std::string("super clone without a source")) {
      ASSERT_NE(expected, before) << "the case paints nothing";
    }
    EXPECT_EQ(PortBytes(mClip->GetFrame(2)), expected);
    EXPECT_EQ(PortBytes(mClip->GetFrame(1)), frame1) << "the source frame stays";
  }
  // A source picked (Shift+Alt) just before: the outline's first pixel, (8, 20), takes the
  // picked pixel's, (30, 24), and the master keeps that offset.
  mOptions.SetReader(nullptr);
  ResetSuperCloneSource();
  ToolRegistry::Get().SetCurrentTool(kToolSuperClone);
  SuperCloneSettings& s = mClip->GetSuperCloneSettings();
  s.Reset();
  s.Master().frameOffset = 1;
  PickSuperCloneSource(*mClip, Point{24, 30});
  PaintPattern(mClip->GetFrame(2), 7);
  const std::vector<UInt8> before = PortBytes(mClip->GetFrame(2));
  StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)), EngineStroke(Canvas(), before, points, kToolSuperClone,
                                                        sampling(frame3, Point{4, 22}, true)))
      << "picked";
  EXPECT_EQ(SuperCloneMasterOffset().h, 22);
  EXPECT_EQ(SuperCloneMasterOffset().v, 4);
  s.Reset();
  ResetSuperCloneSource();
}

// The eraser's "To Saved" along a curve brings back the footage of the frame; a clip made in the
// program has none to go back to, so the stroke erases; footage that cannot be read (offline)
// leaves the frame as it was.
TEST_F(RotosplineStrokeTest, TheEraserToSavedRestoresTheFootageAlongTheOutline) {
  RegisterRawFrameImporter();
  RawFootageHeader header;
  header.width = 64;
  header.height = 48;
  header.frameCount = 3;
  std::vector<std::vector<UInt8>> footage(3, std::vector<UInt8>(64 * 48 * 4));
  for (size_t f = 0; f < 3; ++f)
    for (size_t i = 0; i < footage[f].size(); ++i)
      footage[f][i] = i % 4 == 3 ? 255 : UInt8(f * 40 + i % 97);
  ASSERT_TRUE(WriteRawFootage(mDir.Path("shot.vraw"), header, footage));
  auto* clip = new Clip(mDir.Spec("shot.vraw"), kRawFootageType);
  ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(clip)));
  auto* film = new FilmDoc(mProjectDoc, ClipRef(clip));
  film->GetView()->ShowFrame(2, 0);
  FilmClass& canvas = *film->GetFilmClass();
  ASSERT_EQ(canvas.GetCurrentFrame(), 2);
  UseOptions(mOptions, {{"B108", 0}});  // "To Saved"
  ToolRegistry::Get().SetCurrentTool(kToolErase);
  const CurveClass curve = Shape({{8, 20}, {30, 12}, {56, 26}, {20, 40}}, true);
  const std::vector<StrokePoint> points = Traced(curve);
  // The footage's frame 2 as the clip reads it.
  GrPortPtr saved = NewGrPortLike(clip->GetFrame(2));
  ASSERT_EQ(clip->ReadFootageFrame(2, saved, false), 0);
  const std::vector<UInt8> savedBytes = PortBytes(saved);

  PaintPattern(clip->GetFrame(2), 13);
  const std::vector<UInt8> before = PortBytes(clip->GetFrame(2));
  ASSERT_NE(before, savedBytes);
  StrokeAlongRotospline(canvas, 2, clip->GetFrame(2), curve);
  const std::vector<UInt8> restored =
      EngineStroke(canvas, before, points, kToolSuperClone,
                   [&](StrokeParams& p) { p.sample = Copy(p.frame->Bounds(), savedBytes); });
  ASSERT_NE(restored, before);
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), restored) << "footage";

  clip->SetFootageOffline(true);
  PaintPattern(clip->GetFrame(2), 13);
  StrokeAlongRotospline(canvas, 2, clip->GetFrame(2), curve);
  EXPECT_EQ(PortBytes(clip->GetFrame(2)), before) << "offline";
  clip->SetFootageOffline(false);

  // The shot made in the program: erased to the second colour.
  PaintPattern(mClip->GetFrame(2), 13);
  StrokeAlongRotospline(Canvas(), 2, mClip->GetFrame(2), curve);
  EXPECT_EQ(PortBytes(mClip->GetFrame(2)),
            EngineStroke(Canvas(), before, points, kToolErase, [](StrokeParams&) {}))
      << "no footage";
  delete film;
  mOptions.SetReader(nullptr);
}

TEST_F(RotosplineStrokeTest, TheStrokeToolIsTheCurrentStrokeToolElseTheBrush) {
  for (ToolId tool :
       {kToolPencil, kToolBrush, kToolAirbrush, kToolSmudge, kToolErase, kToolBlurSharpen,
        kToolDodgeBurn, kToolClone, kToolSuperClone, kToolWireRemoval, kToolFXBrush})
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
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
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
  MultiCurves none{ObjectID{1, 3}, ObjectID{1, 1}, &layer};
  none.AddCurve(box(30, 4, 44, 20, true, false, true));
  EXPECT_FALSE(SelectFromRotosplines(Canvas(), none));
  EXPECT_TRUE(Canvas().PointInSelection(12, 12));
}

}  // namespace
