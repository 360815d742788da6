// The tool registry over a film canvas on the headless backend: a brush drag from a scripted
// mouse against the stroke engine's replay of the same points, its undo, and the click gestures
// and temporary switches.
#include "app/tools/ToolRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/project/PaintUndo.h"
#include "app/project/ProjectDoc.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ViewTools.h"
#include "app/tools/ViewerTool.h"
#include "base/Alerts.h"
#include "base/CursorIDs.h"
#include "base/undo/UndoCommander.h"
#include "clip/SuperCloneSettings.h"
#include "graphics/PortUtilities.h"
#include "paint/brush/BrushRecord.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPreset.h"
#include "paint/tools/CloneBrush.h"
#include "paint/tools/Tablet.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/QuickDraw.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/FilmDoc.h"

namespace {

bool gControl = false, gAlt = false;
int gDragDefinitions = 0;
std::vector<ToolId> gSelectionClicks;

// The button held for a script of positions (port coordinates), one per poll.
class ScriptedMouse : public MouseSource {
 public:
  explicit ScriptedMouse(std::vector<Point> script) : mScript(std::move(script)) {}
  bool StillDown() override { return mAt < mScript.size(); }
  Point GetMouse(const LWindow*) override {
    const Point p = mScript[std::min(mAt, mScript.size() - 1)];
    ++mAt;
    return p;
  }
  UInt16 GetModifiers() override { return 0; }

 private:
  std::vector<Point> mScript;
  size_t mAt = 0;
};

class ToolRegistryTest : public ClipTest {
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
    gControl = gAlt = false;
    gDragDefinitions = 0;
    gSelectionClicks.clear();
    // The canvas finds them up its chain, as the program's do under the application.
    mToolServices =
        ToolRegistryServices{[] { return gControl; }, [] { return gAlt; }, nullptr,
                             [](FilmClass&, const SMouseDownEvent&) { ++gDragDefinitions; }};
    mToolServices.selectionClick = [](FilmClass&, ToolId tool, const SMouseDownEvent&) {
      gSelectionClicks.push_back(tool);
    };
    mLent.Lend(&mToolServices);
    mLent.Lend(&mOptions);
    mApp.LendServices(&mLent);
    SetMessageBoxService(&mBoxes);
    ToolRegistry::Get().Clear();
    ToolRegistry::Get().CreateTools();
    mProject.reset();
    mProjectDoc = new ProjectDoc(&mApp, "paint.cpj");
    mClip = new Clip("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                     1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(mClip)));
    mFilm = new FilmDoc(mProjectDoc, ClipRef(mClip));
    LCommander::SwitchTarget(mFilm);
    mFilm->GetView()->ShowFrame(2, 0);
    PaintPattern(mClip->GetFrame(2), 3);
  }
  void TearDown() override {
    mApp.LendServices(nullptr);
    // The tip the options made goes with the clips' ports.
    mOptions.LinkSlots(ToolOptionSlots{});
    SetMouseSource(nullptr);
    SetMessageBoxService(nullptr);
    ToolRegistry::Get().Clear();
    delete mFilm;
    delete mProjectDoc;
    ClipTest::TearDown();
  }
  // The canvases' presses and cursor through the registry, as the application lends them.
  void LendCanvasHooks() {
    InstallCanvasToolDispatch(mHooks);
    mLent.Lend(&mHooks);
    mApp.LendServices(&mLent);
  }
  FilmClass& Canvas() { return *mFilm->GetFilmClass(); }
  // A frame pixel's place in the canvas's frame (local coordinates) at 100 %.
  Point Local(SInt16 x, SInt16 y) {
    const ClipViewGeometry& g = Canvas().GetGeometry();
    return Point{SInt16(y + g.GetOriginV() - g.GetScrollV()),
                 SInt16(x + g.GetOriginH() - g.GetScrollH())};
  }
  Point ToPort(Point local) {
    Canvas().LocalToPortPoint(local);
    return local;
  }
  SMouseDownEvent Down(Point local) {
    SMouseDownEvent e{};
    e.whereLocal = local;
    e.whereWindow = ToPort(local);
    return e;
  }
  // A drag through local points: the click at the first, the mouse then at each of them.
  void Drag(const std::vector<Point>& locals, ToolId override = kNoTool) {
    std::vector<Point> script;
    for (Point p : locals) script.push_back(ToPort(p));
    ScriptedMouse mouse(script);
    SetMouseSource(&mouse);
    ToolRegistry::Get().Click(Canvas(), Down(locals.front()), override);
    SetMouseSource(nullptr);
  }
  std::vector<UInt8> Frame() { return PortBytes(mClip->GetFrame(2)); }

  ToolRegistryServices mToolServices;
  ToolOptions mOptions;
  ServiceSet mLent;
  LDocApplication mApp;
  FilmClass::CanvasHooks mHooks;
  // Records the texts of the image alerts too.
  struct Boxes : RecordingBoxes {
    SInt16 ShowResourceAlert(ResID, ConstStr255Param text, ConstStr255Param, ConstStr255Param,
                             ConstStr255Param) override {
      alerts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
      return 1;
    }
    std::vector<std::string> alerts;
  } mBoxes;
  ProjectDoc* mProjectDoc = nullptr;
  Clip* mClip = nullptr;  // the project's
  FilmDoc* mFilm = nullptr;
};

// The engine's replay of canvas points on a copy of the frame as it was.
// adjust: the tool's own parameters for the stroke, with the copy of the frame as it was.
std::vector<UInt8> Replay(const std::vector<UInt8>& before, FilmClass& canvas, ToolId kind,
                          const std::vector<Point>& locals,
                          const std::function<void(StrokeParams&)>& adjust = nullptr) {
  Clip& clip = canvas.GetClip();
  GrPortPtr copy;
  GraphicPort::NewOffscreen(copy, clip.GetFrame(2)->Bounds(), kPixelFormatBGRA, 0, 1);
  {
    StLockPxls lock(copy, kLockWrite, kLockWait);
    std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  std::vector<StrokePoint> points;
  for (Point p : locals) {
    float x, y;
    canvas.LocalToImageFloat(p, x, y);
    // At 100 % live points sit a quarter pixel right of and below the pointer.
    points.push_back({x + 0.25, y + 0.25, 1, 0});
  }
  struct Quiet : StrokeHost {
    bool ButtonDown() override { return false; }
    bool StillDown() override { return false; }
    Point Mouse() override { return {0, 0}; }
    UInt32 Ticks() override { return 0; }
    void ViewToImage(Point, float&, float&) override {}
  } host;
  StrokeParams params = CanvasStrokeParams(canvas);
  params.frame = copy;
  if (kind == kToolBlurSharpen || kind == kToolDodgeBurn) {
    // These tools filter the frame as the stroke found it.
    GraphicPort::NewOffscreen(params.target, copy->Bounds(), kPixelFormatBGRA, 0, 1);
    StLockPxls lock(params.target, kLockWrite, kLockWait);
    std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  if (adjust) adjust(params);
  SpecialMouseTool tool(kind, ToolOptionsOf(canvas).GetBrushTip());
  tool.TrackStroke(host, points, params);
  return PortBytes(copy);
}

TEST_F(ToolRegistryTest, ABrushDragPaintsWhatTheEngineReplaysAndUndoTakesItBack) {
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolBrush);
  EXPECT_TRUE(ToolRegistry::Get().IsPaintTool());
  const std::vector<UInt8> before = Frame();
  const std::vector<Point> drag = {Local(5, 10), Local(9, 10), Local(20, 14), Local(20, 14),
                                   Local(40, 30)};
  Drag(drag);
  const std::vector<UInt8> painted = Frame();
  ASSERT_NE(painted, before);
  std::vector<Point> moves = {drag[0], drag[1], drag[2], drag[4]};
  EXPECT_EQ(painted, Replay(before, Canvas(), kToolBrush, moves));
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before) << "Undo";
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), painted) << "Undo again redoes";
}

TEST_F(ToolRegistryTest, EachStrokeToolPaintsAsTheEngineDoes) {
  for (ToolId kind : {kToolPencil, kToolAirbrush, kToolSmudge, kToolBlurSharpen, kToolErase}) {
    PaintPattern(mClip->GetFrame(2), 5);
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(kind, nullptr);
    const std::vector<Point> drag = {Local(20, 20), Local(30, 20), Local(40, 24)};
    Drag(drag);
    EXPECT_NE(Frame(), before) << kind;
    if (kind != kToolAirbrush) {  // whose timed dabs hang on the clock
      EXPECT_EQ(Frame(), Replay(before, Canvas(), kind, drag)) << kind;
    }
  }
}

TEST_F(ToolRegistryTest, ClickGesturesComeBeforeTheTool) {
  ToolRegistry& registry = ToolRegistry::Get();
  registry.SelectTool(kToolBrush, nullptr);
  const std::vector<UInt8> before = Frame();
  // Ctrl+Alt with the brush defines the brush by a drag; no stroke.
  gControl = gAlt = true;
  Drag({Local(10, 10), Local(20, 10)});
  EXPECT_EQ(gDragDefinitions, 1);
  EXPECT_EQ(Frame(), before);
  // Ctrl alone hands the click to the undo brush, which paints nothing new.
  gAlt = false;
  Drag({Local(10, 10), Local(20, 10)});
  EXPECT_EQ(Frame(), before);
  // The bucket's mask has no Ctrl gesture: a Ctrl click stays with it.
  registry.SelectTool(kToolSelectionRect, nullptr);
  Drag({Local(10, 10)});
  EXPECT_EQ(gSelectionClicks, std::vector<ToolId>{kToolSelectionRect});
  gControl = false;
  // Without the undo brush a Ctrl click is swallowed; without the tool itself it is not taken.
  registry.Clear();
  registry.SetCurrentTool(kToolBrush);
  EXPECT_FALSE(registry.Click(Canvas(), Down({10, 10})));
}

// Ctrl and Alt held at the press count though they read up by the time the program takes it (a
// loaded machine, or Wine setting the key state back): the press's own record says so.
TEST_F(ToolRegistryTest, KeysHeldAtThePressCountWhenTheyReadUpOnceItIsTaken) {
  ToolRegistry& registry = ToolRegistry::Get();
  registry.SelectTool(kToolBrush, nullptr);
  const std::vector<UInt8> before = Frame();
  const struct {
    UInt16 record;
    int definitions;
    bool painted;
  } cases[] = {{UInt16(cmdKey | optionKey), 1, false},  // the brush defined by a drag
               {cmdKey, 0, false},                      // the undo brush
               {0, 0, true}};                           // the brush's stroke
  for (const auto& c : cases) {
    gDragDefinitions = 0;
    PaintPattern(mClip->GetFrame(2), 3);
    ScriptedMouse mouse({ToPort(Local(10, 10)), ToPort(Local(20, 10))});
    SetMouseSource(&mouse);
    SMouseDownEvent press = Down(Local(10, 10));
    press.macEvent.modifiers = c.record;
    registry.Click(Canvas(), press);
    SetMouseSource(nullptr);
    EXPECT_EQ(gDragDefinitions, c.definitions) << c.record;
    EXPECT_EQ(Frame() != before, c.painted) << c.record;
  }
}

// The brush sized by a drag: the ovals follow the pointer's distance from the press (both alike
// while Ctrl is held, the inner one alone with Alt only), and the control's round brush takes the
// outer extent in image pixels as its size and the inner's share of it as its hard core.
TEST_F(ToolRegistryTest, ADragOfTheOvalsSizesTheBrush) {
  struct KeyedMouse : MouseSource {
    struct Sample {
      Point at;
      UInt16 modifiers;
    };
    bool StillDown() override { return mAt < samples.size(); }
    Point GetMouse(const LWindow*) override {
      return samples[std::min(mAt, samples.size() - 1)].at;
    }
    UInt16 GetModifiers() override { return samples[std::min(mAt, samples.size() - 1)].modifiers; }
    void Pause() override { ++mAt; }
    std::vector<Sample> samples;
    size_t mAt = 0;
  };
  LControl mode(SPaneInfo{}, 0, 0, 0, 20), size(SPaneInfo{}, 0, 10, 1, 999),
      feather(SPaneInfo{}, 0, 50, 0, 100), spacing(SPaneInfo{}, 0, 10, 0, 100);
  mOptions.LinkSlots(ToolOptionSlots{nullptr, &size, &mode, &feather, &spacing});
  const struct {
    float zoom;
    SInt32 size, feather;
  } cases[] = {{1.0f, 30, 60}, {2.0f, 15, 60}, {0.5f, 60, 60}};
  for (const auto& c : cases) {
    Canvas().SetZoom(c.zoom, true, false, false, false);
    const Point press = Local(20, 20);
    const Point port = ToPort(press);
    KeyedMouse mouse;
    const UInt16 both = cmdKey | optionKey;
    mouse.samples = {{port, both},
                     {Point{SInt16(port.v + 5), SInt16(port.h + 15)}, both},  // 30 x 30 view pixels
                     {Point{port.v, SInt16(port.h + 6)}, optionKey}};         // the core 12 of 30
    SetMouseSource(&mouse);
    DefineBrushByDrag(Canvas(), Down(press));
    SetMouseSource(nullptr);
    EXPECT_EQ(size.GetValue(), c.size) << c.zoom;
    EXPECT_EQ(feather.GetValue(), c.feather) << c.zoom;
  }
  Canvas().SetZoom(1.0f, true, false, false, false);
  // The table's own cases: a wide outer extent measures the core across, a tall one down; an
  // outer extent of nothing is a hard brush of 1.
  const struct {
    Point outer, inner;
    SInt32 size, feather;
  } direct[] = {{{10, 40}, {5, 10}, 40, 75}, {{40, 10}, {20, 10}, 40, 50}, {{0, 0}, {0, 0}, 1, 0}};
  for (const auto& d : direct) {
    Rect extent{0, 0, d.outer.v, d.outer.h};
    if (extent.bottom <= 0 || extent.right <= 0) extent = Rect{0, 0, 1, 1};
    EXPECT_EQ(mOptions.SetBrushFromDrag(d.outer, d.inner, extent), noErr);
    EXPECT_EQ(size.GetValue(), d.size);
    EXPECT_EQ(feather.GetValue(), d.feather);
  }
  mOptions.LinkSlots(ToolOptionSlots{});
  EXPECT_EQ(mOptions.SetBrushFromDrag({10, 10}, {5, 5}, Rect{0, 0, 10, 10}), paramErr);
}

TEST_F(ToolRegistryTest, ATemporarySwitchPutsTheToolBackAndNestedGuardsChangeNothing) {
  ToolRegistry& registry = ToolRegistry::Get();
  registry.SetCurrentTool(kToolBrush);
  EXPECT_EQ(registry.GetAlternateTool(), kNoTool);
  {
    bool nested = true;
    StTemporaryTool outer(&nested);
    EXPECT_FALSE(nested);
    registry.SetCurrentTool(kToolEyeDropper);
    EXPECT_EQ(registry.GetAlternateTool(), kToolBrush);
    {
      StTemporaryTool inner(&nested);
      EXPECT_TRUE(nested);
      registry.SetCurrentTool(kToolGrab);
    }
    EXPECT_EQ(registry.GetCurrentTool(), kToolGrab);
    EXPECT_EQ(registry.GetAlternateTool(), kToolBrush);
  }
  EXPECT_EQ(registry.GetCurrentTool(), kToolBrush);
  EXPECT_EQ(registry.GetAlternateTool(), kNoTool);
}

TEST_F(ToolRegistryTest, ATooShallowClipShowsTheDeepImageAlert) {
  Clip* grey = new Clip("grey", Rect{0, 0, 16, 16}, ClipFrameRange{false, 1, 1}, 1, 1000, 24000, 1,
                        RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(grey)));
  auto* film = new FilmDoc(mProjectDoc, ClipRef(grey));
  ToolRegistry::Get().SetCurrentTool(kToolBrush);
  EXPECT_TRUE(ToolRegistry::Get().Click(*film->GetFilmClass(), Down({2, 2})));
  ASSERT_EQ(mBoxes.alerts.size(), 1u);
  EXPECT_EQ(mBoxes.alerts[0],
            "Function won't work on an image that isn't millions of colors or 256 grays");
  delete film;
}

TEST_F(ToolRegistryTest, FramesShownByAScaledProxyOrUnavailableFootageAreNotPainted) {
  const struct {
    const char* name;
    bool scaledProxy, offline;
    const char* warning;
  } cases[] = {
      {"scaled proxy", true, false,
       "Painting a scaled proxy is not allowed.  To paint this clip, disable the proxy."},
      {"footage unavailable", false, true, "Media not available to be painted."},
  };
  ToolRegistry::Get().SetCurrentTool(kToolBrush);
  for (const auto& c : cases) {
    mBoxes.shown.clear();
    if (c.scaledProxy) mClip->SetProxy(true, kProxyScale, Rect{0, 0, 48, 64}, 0.5f);
    mClip->SetFootageOffline(c.offline);
    EXPECT_FALSE(Canvas().CanEditFrames()) << c.name;
    const std::vector<UInt8> before = Frame();
    Drag({Local(5, 10), Local(20, 14)});
    EXPECT_EQ(Frame(), before) << c.name;
    ASSERT_EQ(mBoxes.shown.size(), 1u) << c.name;
    EXPECT_EQ(mBoxes.shown[0], c.warning) << c.name;
    // The cursor says so too.
    EXPECT_FALSE(IsPaintTargetReady(Canvas())) << c.name;
    mClip->SetProxy(false, kProxyScale, Rect{0, 0, 48, 64}, 0.5f);
    mClip->SetFootageOffline(false);
    EXPECT_TRUE(Canvas().CanEditFrames()) << c.name;
  }
}

// The canvas's cursor comes from the registry, with the keys its services read and what the
// canvas answers: a clip too shallow to paint says so.
TEST_F(ToolRegistryTest, TheCanvasCursorIsTheToolsOrTheKeys) {
  LendCanvasHooks();
  ToolRegistry& registry = ToolRegistry::Get();
  registry.SetCurrentTool(kToolBrush);
  Canvas().AdjustMouse(Point{10, 10}, EventRecord{});
  EXPECT_EQ(GetCursorID(), kCursorBrush);
  gAlt = true;
  Canvas().AdjustMouse(Point{10, 10}, EventRecord{});
  EXPECT_EQ(GetCursorID(), kCursorEyedropper);
  gAlt = false;
  registry.SetCurrentTool(kToolBucket);
  registry.AdjustCursor(Canvas(), Point{10, 10}, EventRecord{});
  EXPECT_EQ(GetCursorID(), kCursorBucket);

  Clip* grey = new Clip("grey", Rect{0, 0, 16, 16}, ClipFrameRange{false, 1, 1}, 1, 1000, 24000, 1,
                        RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(grey)));
  auto* film = new FilmDoc(mProjectDoc, ClipRef(grey));
  registry.AdjustCursor(*film->GetFilmClass(), Point{2, 2}, EventRecord{});
  EXPECT_EQ(GetCursorID(), kCursorNoPainting);
  EXPECT_TRUE(mBoxes.alerts.empty());  // asked quietly
  registry.SetCurrentTool(kToolEyeDropper);
  registry.AdjustCursor(*film->GetFilmClass(), Point{2, 2}, EventRecord{});
  EXPECT_EQ(GetCursorID(), kCursorEyedropper);
  delete film;
}

// The fill tools' frame (64 x 48): a grey ground with a blue box in x 10..29, y 5..24 and a
// green square in x 40..49, y 30..39.
void PaintFillFrame(const GrPortPtr& frame) {
  StLockPxls lock(frame, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      UInt8* p = base + y * frame->GetRowBytes() + x * 4;
      const bool box = x >= 10 && x < 30 && y >= 5 && y < 25;
      const bool square = x >= 40 && x < 50 && y >= 30 && y < 40;
      p[0] = box ? 200 : square ? 20 : 128;
      p[1] = box ? 40 : square ? 180 : 128;
      p[2] = box ? 10 : square ? 60 : 128;
      p[3] = 255;
    }
}

PaintColors gColors;
std::vector<std::pair<RGBColor, bool>> gPicks;
bool gShift = false;

class FillToolTest : public ToolRegistryTest {
 protected:
  void SetUp() override {
    ToolRegistryTest::SetUp();
    PaintFillFrame(mClip->GetFrame(2));
    gColors = PaintColors{RGBColor{0xFF00, 0x8000, 0x0000}, RGBColor{0x0000, 0x0000, 0xFFFF}};
    gPicks.clear();
    gShift = false;
    SetPaintColorSource([] { return gColors; });
    SetPaintColorSink([](const RGBColor& c, bool second) { gPicks.push_back({c, second}); });
    SetShiftKeySource([] { return gShift; });
  }
  void TearDown() override {
    SetPaintColorSource(nullptr);
    SetPaintColorSink(nullptr);
    SetShiftKeySource(nullptr);
    ToolRegistryTest::TearDown();
  }
  const UInt8* At(const std::vector<UInt8>& frame, int x, int y) {
    return &frame[size_t(y) * mClip->GetFrame(2)->GetRowBytes() + size_t(x) * 4];
  }
};

TEST_F(FillToolTest, TheBucketFillsTheClickedRegionAsOneUndoStep) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolBucket, nullptr);
  Drag({Local(15, 10)});
  const std::vector<UInt8> filled = Frame();
  int changed = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool box = x >= 10 && x < 30 && y >= 5 && y < 25;
      const UInt8* p = At(filled, x, y);
      const UInt8* o = At(before, x, y);
      if (box) {
        ASSERT_EQ(p[0], 0) << x << ", " << y;
        ASSERT_EQ(p[1], 0x80) << x << ", " << y;
        ASSERT_EQ(p[2], 0xFF) << x << ", " << y;
        ++changed;
      } else {
        ASSERT_TRUE(std::equal(p, p + 4, o)) << "outside the box at " << x << ", " << y;
      }
    }
  EXPECT_EQ(changed, 400);
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before) << "Undo";
  // A click beside the image finds no region and changes nothing.
  Drag({Local(70, 10)});
  EXPECT_EQ(Frame(), before);
}

TEST_F(FillToolTest, TheBucketKeepsToACommittedSelection) {
  Canvas().SelectRect(Rect{0, 0, 15, 64});  // rows 0 to 14: the box's upper half
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolBucket, nullptr);
  Drag({Local(15, 20)});
  const std::vector<UInt8> filled = Frame();
  EXPECT_EQ(At(filled, 15, 10)[2], 0xFF) << "inside the selection";
  EXPECT_EQ(At(filled, 15, 20)[2], At(before, 15, 20)[2]) << "outside the selection";
}

// The frame's left half see-through (alpha 0), the box half in it. A Transparent clip's bucket
// finds its region by the alpha, so it fills the see-through half, box included, and lays the
// colour over it opaque; any other clip's stops at the box's colours and keeps the alpha.
TEST_F(FillToolTest, OnATransparentClipTheBucketFillsTheSeeThroughPartOverItsAlpha) {
  struct Case {
    bool transparent;
    bool boxFilled, rightGroundFilled;
    UInt8 filledAlpha;
  } cases[] = {{true, true, false, 255}, {false, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transparent ? "Transparent" : "opaque");
    ClipParams settings;
    mClip->GetSettings(settings);
    settings.transparent = c.transparent;
    ASSERT_EQ(mClip->ApplySettings(settings), noErr);
    PaintFillFrame(mClip->GetFrame(2));
    {
      const GrPortPtr& frame = mClip->GetFrame(2);
      StLockPxls lock(frame, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) base[y * frame->GetRowBytes() + x * 4 + 3] = 0;
    }
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(kToolBucket, nullptr);
    Drag({Local(5, 40)});
    const std::vector<UInt8> filled = Frame();
    const UInt8 orange[3] = {0x00, 0x80, 0xFF};
    auto isFilled = [&](int x, int y) { return std::equal(orange, orange + 3, At(filled, x, y)); };
    EXPECT_TRUE(isFilled(5, 40)) << "the clicked ground";
    EXPECT_EQ(At(filled, 5, 40)[3], c.filledAlpha);
    EXPECT_EQ(isFilled(15, 10), c.boxFilled) << "the box in the see-through half";
    EXPECT_EQ(isFilled(40, 10), c.rightGroundFilled) << "the opaque ground";
    EXPECT_TRUE(std::equal(At(filled, 45, 35), At(filled, 45, 35) + 4, At(before, 45, 35)))
        << "the square, of other colours and opaque";
    EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    EXPECT_EQ(Frame(), before) << "Undo";
  }
}

// A lasso triangle in the box's top-left, lifted and moved 2 right: a bucket click on the canvas
// puts it back first and fills the moved triangle's part of the box alone.
TEST_F(FillToolTest, ACanvasClickWithTheBucketDropsAFloatingLassoSelectionAndKeepsToIt) {
  mToolServices.selectionClick = RunSelectionTool;
  LendCanvasHooks();
  ToolRegistry::Get().SelectTool(kToolLasso, nullptr);
  Drag({Local(10, 5), Local(30, 5), Local(10, 25)});
  ASSERT_TRUE(Canvas().PointInSelection(11, 6));
  Canvas().NudgeFloatingSelection(2, 0, false);
  ASSERT_TRUE(Canvas().HasFloatingSelection());
  ToolRegistry::Get().SelectTool(kToolBucket, nullptr);
  ScriptedMouse still({ToPort(Local(14, 7))});
  SetMouseSource(&still);
  Canvas().ClickSelf(Down(Local(14, 7)));
  SetMouseSource(nullptr);
  EXPECT_FALSE(Canvas().HasFloatingSelection());
  EXPECT_TRUE(Canvas().PointInSelection(13, 6)) << "the moved triangle stays selected";
  const std::vector<UInt8> filled = Frame();
  struct Probe {
    int x, y;
    UInt8 green;  // byte 1
    const char* what;
  } probes[] = {
      {13, 6, 0x80, "inside the moved triangle: filled"},
      {28, 20, 40, "the box outside the triangle: as it was"},
      {10, 10, 0xFF, "the source's strip left white by the lift"},
      {40, 6, 128, "the ground"},
  };
  for (const Probe& p : probes) EXPECT_EQ(At(filled, p.x, p.y)[1], p.green) << p.what;
}

TEST_F(FillToolTest, TheGradientRampsFromTheFirstColourToTheSecondAsOneUndoStep) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolGradient, nullptr);
  Drag({Local(10, 20), Local(20, 20), Local(30, 21), Local(42, 20)});
  const std::vector<UInt8> ramp = Frame();
  for (int y : {0, 20, 47}) {
    SCOPED_TRACE(y);
    // Left of the press: the first colour; from the release on: the second.
    EXPECT_EQ(At(ramp, 5, y)[2], 0xFF);
    EXPECT_EQ(At(ramp, 5, y)[1], 0x80);
    EXPECT_EQ(At(ramp, 5, y)[0], 0x00);
    EXPECT_EQ(At(ramp, 50, y)[2], 0x00);
    EXPECT_EQ(At(ramp, 50, y)[0], 0xFF);
    // In between, red falls and blue rises column by column.
    for (int x = 11; x < 42; ++x) {
      EXPECT_LE(At(ramp, x, y)[2], At(ramp, x - 1, y)[2]) << x;
      EXPECT_GE(At(ramp, x, y)[0], At(ramp, x - 1, y)[0]) << x;
    }
    // t = 16.5 / 32 at column 26: blue floor(131.48 + 0.5), red 255 + floor(-131.48 + 0.5).
    EXPECT_EQ(At(ramp, 26, y)[0], 131);
    EXPECT_EQ(At(ramp, 26, y)[2], 124);
  }
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before) << "Undo";
}

SInt32 gLineWidth = 1;

// The line: from the press to the release only (the path between does not count), as wide as
// its option, held to the frame, in the first colour; a click without a drag paints nothing.
TEST_F(FillToolTest, TheLinePaintsAStraightRunOfItsWidthFromThePressToTheRelease) {
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != "Wd07") return false;
    value = gLineWidth;
    return true;
  });
  struct Case {
    SInt32 width;
    std::vector<Point> drag;
    Rect painted;  // top, left, bottom, right
  } cases[] = {
      {1, {Local(10, 20), Local(25, 35), Local(40, 20)}, {20, 10, 21, 41}},
      {0, {Local(40, 7), Local(12, 7)}, {7, 12, 8, 41}},  // 0 draws 1 pixel wide
      {3, {Local(5, 30), Local(5, 30), Local(5, 40)}, {29, 4, 42, 7}},
      {5, {Local(50, 44), Local(90, 44)}, {42, 48, 47, 64}},  // to the frame's last column
  };
  ToolRegistry::Get().SelectTool(kToolAnchoredLine, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    gLineWidth = c.width;
    PaintFillFrame(mClip->GetFrame(2));
    const std::vector<UInt8> before = Frame();
    Drag(c.drag);
    const std::vector<UInt8> line = Frame();
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool in = x >= c.painted.left && x < c.painted.right && y >= c.painted.top &&
                        y < c.painted.bottom;
        const UInt8* p = At(line, x, y);
        const UInt8 orange[4] = {0x00, 0x80, 0xFF};
        const bool ok = in ? std::equal(p, p + 3, orange) : std::equal(p, p + 4, At(before, x, y));
        if (!ok && wrong++ == 0)
          ADD_FAILURE() << (in ? "not painted" : "painted") << " at " << x << ", " << y;
      }
    EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    EXPECT_EQ(Frame(), before) << "Undo";
  }
  // Press and release at one place: nothing painted, no undo step.
  PaintFillFrame(mClip->GetFrame(2));
  const std::vector<UInt8> before = Frame();
  Drag({Local(30, 30), Local(34, 30), Local(30, 30)});
  EXPECT_EQ(Frame(), before);
  mOptions.SetReader(nullptr);
}

TEST_F(FillToolTest, TheEyedropperPicksTheFramesColourWhereverTheButtonGoes) {
  ToolRegistry::Get().SelectTool(kToolEyeDropper, nullptr);
  const std::vector<UInt8> before = Frame();
  Drag({Local(15, 10), Local(15, 10), Local(45, 35)});
  ASSERT_EQ(gPicks.size(), 2u);
  EXPECT_EQ(gPicks[0].first.red, 10 * 257);
  EXPECT_EQ(gPicks[0].first.green, 40 * 257);
  EXPECT_EQ(gPicks[0].first.blue, 200 * 257);
  EXPECT_FALSE(gPicks[0].second);
  EXPECT_EQ(gPicks[1].first.red, 60 * 257);
  EXPECT_EQ(gPicks[1].first.green, 180 * 257);
  EXPECT_EQ(gPicks[1].first.blue, 20 * 257);
  EXPECT_EQ(Frame(), before) << "the eyedropper paints nothing";
  // With Shift the colour goes to the second paint colour; beside the image nothing is picked.
  gPicks.clear();
  gShift = true;
  Drag({Local(45, 35), Local(70, 35)});
  ASSERT_EQ(gPicks.size(), 1u);
  EXPECT_TRUE(gPicks[0].second);
}

// A pen on the tablet pressing harder at every read: one packet of the tip each time, its raw
// pressure 12 higher (on an axis of 0..255 with the press mark at 0, so raw is the scaled value).
class RisingPen : public TabletSource {
 public:
  bool Open() override { return true; }
  TabletCalibration Calibrate(UInt32) override {
    TabletCalibration c;
    c.pressureButton = 0;
    c.pressureRange = c.rangeAboveMark = 255;
    return c;
  }
  SInt32 Take(TabletPacket* out, SInt32 max) override {
    if (max < 1 || lifted) return 0;
    out[0] = Packet();
    pressure = std::min<UInt32>(pressure + 12, 255);
    return 1;
  }
  SInt32 Peek(TabletPacket* out, SInt32 max) override {
    if (max < 1 || lifted) return 0;
    out[0] = Packet();
    return 1;
  }
  TabletPacket Packet() const {
    TabletPacket p;
    p.cursor = 1;
    p.buttons = 1;
    p.pressure = pressure;
    return p;
  }
  UInt32 pressure = 20;
  bool lifted = false;
};

bool gStylusSize = false, gStylusOpacity = false;

// The Brush's "Size" and "Opacity" stylus options let the tablet's pressure scale the dabs and
// their opacity; without them, or with no packets waiting at the press, the stroke is the mouse's.
TEST_F(FillToolTest, TheBrushsDabsFollowThePensPressureOnlyThroughItsStylusOptions) {
  BrushRecord brush;
  brush.size = 12;
  brush.hardness = 99;
  MakeTipFromRecord(brush);
  mOptions.SetPaletteBrush(brush);
  mOptions.SetReader([](const char* pane, SInt32& value) {
    const std::string name = pane;
    if (name != "SS17" && name != "SO17") return false;
    value = (name == "SS17" ? gStylusSize : gStylusOpacity) ? 1 : 0;
    return true;
  });
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  std::vector<Point> drag;
  for (SInt16 x = 4; x <= 60; x += 4) drag.push_back(Local(x, 36));
  auto rows = [&](const std::vector<UInt8>& painted, const std::vector<UInt8>& before, int x) {
    int n = 0;
    for (int y = 0; y < 48; ++y)
      if (!std::equal(At(painted, x, y), At(painted, x, y) + 4, At(before, x, y))) ++n;
    return n;
  };
  enum class Follows { kNothing, kSize, kOpacity };
  struct Case {
    bool size, opacity, lifted;
    Follows follows;
  } cases[] = {{true, false, false, Follows::kSize},
               {false, true, false, Follows::kOpacity},
               {false, false, false, Follows::kNothing},
               {true, true, true, Follows::kNothing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "size " << c.size << ", opacity " << c.opacity << ", lifted " << c.lifted);
    RisingPen pen;
    pen.lifted = c.lifted;
    Tablet tablet(&pen);
    mLent.Lend(&tablet);
    ASSERT_TRUE(tablet.Open());
    gStylusSize = c.size;
    gStylusOpacity = c.opacity;
    PaintFillFrame(mClip->GetFrame(2));
    const std::vector<UInt8> before = Frame();
    Drag(drag);
    const std::vector<UInt8> painted = Frame();
    const int start = rows(painted, before, 6), end = rows(painted, before, 56);
    // The red of the stroke's middle row: the ground's 128 toward the paint's 255.
    const int startRed = At(painted, 2, 36)[2], endRed = At(painted, 56, 36)[2];
    if (c.follows == Follows::kSize) {
      EXPECT_LE(start, 3) << "the light press";
      EXPECT_GE(end, 9) << "the full press";
    } else {
      EXPECT_GE(start, 12) << "the whole brush";
      EXPECT_EQ(start, end);
    }
    if (c.follows == Follows::kOpacity) {
      // Later, harder dabs overlap the start and raise it: well short of the paint all the same.
      EXPECT_LT(startRed, 215) << "the light press";
      EXPECT_GT(endRed, 240) << "the full press";
    } else if (c.follows == Follows::kNothing) {
      EXPECT_GT(startRed, 250);
      EXPECT_GT(endRed, 250);
    }
    EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    mLent.Lend<Tablet>(nullptr);
  }
  mOptions.SetReader(nullptr);
  mOptions.UseControlBrush();
}

// The eraser's and the smudge's own "Size" boxes let the pen's pressure size their dabs: with the
// box off the stroke is the mouse's, with it on the light start lays narrower dabs.
TEST_F(FillToolTest, TheEraserAndSmudgeStylusSizeBoxesDriveTheirStrokes) {
  static const char* sBox;
  static bool sOn;
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != sBox) return false;
    value = sOn ? 1 : 0;
    return true;
  });
  BrushRecord brush;
  brush.size = 12;
  brush.hardness = 99;
  MakeTipFromRecord(brush);
  mOptions.SetPaletteBrush(brush);
  std::vector<Point> drag;
  for (SInt16 x = 4; x <= 60; x += 4) drag.push_back(Local(x, 30));
  struct Case {
    ToolId tool;
    const char* box;
  } cases[] = {{kToolErase, "SS08"}, {kToolSmudge, "SS12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    sBox = c.box;
    ToolRegistry::Get().SelectTool(c.tool, nullptr);
    std::vector<UInt8> strokes[2];
    for (bool on : {false, true}) {
      RisingPen pen;
      Tablet tablet(&pen);
      mLent.Lend(&tablet);
      struct Withdraw {
        ServiceSet& lent;
        ~Withdraw() { lent.Lend<Tablet>(nullptr); }
      } withdraw{mLent};
      ASSERT_TRUE(tablet.Open());
      sOn = on;
      PaintPattern(mClip->GetFrame(2), 3);
      const std::vector<UInt8> before = Frame();
      Drag(drag);
      strokes[on] = Frame();
      if (!on) {
        EXPECT_EQ(strokes[0], Replay(before, Canvas(), c.tool, drag)) << "the mouse's";
      }
      EXPECT_TRUE(strokes[on] != before) << "nothing painted";
      EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    }
    EXPECT_TRUE(strokes[1] != strokes[0]) << "the pressure did nothing";
  }
  mOptions.SetReader(nullptr);
  mOptions.UseControlBrush();
}

// The pen held either way up: its packets' altitude below 0 while the eraser end touches.
class TurnablePen : public RisingPen {
 public:
  SInt32 Take(TabletPacket* out, SInt32 max) override {
    return Turned(RisingPen::Take(out, max), out);
  }
  SInt32 Peek(TabletPacket* out, SInt32 max) override {
    return Turned(RisingPen::Peek(out, max), out);
  }
  SInt32 Turned(SInt32 n, TabletPacket* out) const {
    for (SInt32 i = 0; i < n; ++i) {
      out[i].cursor = eraserEnd ? 2 : 1;
      out[i].altitude = eraserEnd ? -900 : 900;
    }
    return n;
  }
  bool eraserEnd = false;
};

// The pen turned over makes the canvas's click the eraser-end tool's (the eraser until a tool is
// chosen with that end down), for that click only; the mouse alone, or the pen's tip, keeps the
// current tool.
TEST_F(FillToolTest, ThePenTurnedOverPaintsWithTheEraserEndToolForThatClickOnly) {
  LendCanvasHooks();
  ToolRegistry& registry = ToolRegistry::Get();
  const std::vector<Point> drag = {Local(12, 30), Local(30, 30), Local(50, 34)};
  auto canvasDrag = [&] {
    std::vector<Point> script;
    for (Point p : drag) script.push_back(ToPort(p));
    ScriptedMouse mouse(script);
    SetMouseSource(&mouse);
    Canvas().ClickSelf(Down(drag.front()));
    SetMouseSource(nullptr);
  };
  TurnablePen pen;
  pen.pressure = 255;
  Tablet tablet(&pen);
  mLent.Lend(&tablet);
  ASSERT_TRUE(tablet.Open());
  struct Case {
    bool eraserEnd;
    ToolId chosenWithEnd;  // chosen while the eraser end is down, or kNoTool
    ToolId paints;
  } cases[] = {{false, kNoTool, kToolBrush},
               {true, kNoTool, kToolErase},
               {true, kToolPencil, kToolPencil},
               {false, kNoTool, kToolBrush}};  // the pencil stays the eraser end's
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eraser end " << c.eraserEnd << ", paints " << c.paints);
    if (c.chosenWithEnd != kNoTool) {
      pen.eraserEnd = true;
      registry.ToolChanged(c.chosenWithEnd, &tablet);
      pen.eraserEnd = false;
      registry.ToolChanged(kToolBrush, &tablet);  // the tip's choice does not move the end's
    }
    registry.SelectTool(kToolBrush, nullptr);
    pen.eraserEnd = c.eraserEnd;
    PaintFillFrame(mClip->GetFrame(2));
    const std::vector<UInt8> before = Frame();
    canvasDrag();
    EXPECT_EQ(registry.GetCurrentTool(), kToolBrush) << "the switch outlived the click";
    EXPECT_EQ(Frame(), Replay(before, Canvas(), c.paints, drag));
  }
  EXPECT_EQ(registry.GetEraserEndTool(), kToolPencil);
  // Without a tablet lent to the canvas nothing is turned over, whatever the pen does.
  mLent.Lend<Tablet>(nullptr);
  pen.eraserEnd = true;
  registry.ToolChanged(kToolErase, nullptr);
  EXPECT_EQ(registry.GetEraserEndTool(), kToolPencil);
  registry.SelectTool(kToolBrush, nullptr);
  PaintFillFrame(mClip->GetFrame(2));
  const std::vector<UInt8> before = Frame();
  canvasDrag();
  EXPECT_EQ(Frame(), Replay(before, Canvas(), kToolBrush, drag));
}

// The super clone: a Shift+Alt click picks the source and paints nothing; the first stroke puts
// the picked pixel under its start and copies the frame as it was from there; a later stroke
// elsewhere keeps that offset. Without a source a click paints nothing.
TEST_F(FillToolTest, TheSuperCloneCopiesFromTheShiftAltClickedSourceAtTheFixedOffset) {
  ResetSuperCloneSource();
  ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
  const std::vector<UInt8> before = Frame();
  Drag({Local(15, 40), Local(25, 40)});
  EXPECT_EQ(Frame(), before) << "no source yet";
  gShift = gAlt = true;
  Drag({Local(45, 35)});  // in the square
  gShift = gAlt = false;
  EXPECT_TRUE(HasSuperCloneSource());
  EXPECT_EQ(Frame(), before) << "the pick paints nothing";
  const std::vector<Point> first = {Local(15, 40), Local(22, 40), Local(28, 42)};
  Drag(first);
  const std::vector<UInt8> painted = Frame();
  auto sampled = [&](StrokeParams& p) {
    GraphicPort::NewOffscreen(p.sample, p.frame->Bounds(), kPixelFormatBGRA, 0, 1);
    StLockPxls lock(p.sample, kLockWrite, kLockWait);
    std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
    p.cloneOffset = Point{-5, 30};  // (45, 35) - (15, 40)
    p.sampleAlpha = true;           // "Obey Source Alpha" is on at first
  };
  EXPECT_EQ(painted, Replay(before, Canvas(), kToolSuperClone, first, sampled));
  // The square's colour under the stroke's start, but for what the brush's soft edge keeps of the
  // ground.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(At(painted, 16, 40)[k], At(before, 46, 35)[k], 8) << "channel " << k;
  const std::vector<Point> second = {Local(4, 10), Local(8, 12)};
  Drag(second);
  EXPECT_EQ(Frame(), Replay(painted, Canvas(), kToolSuperClone, second, [&](StrokeParams& p) {
              sampled(p);
              StLockPxls lock(p.sample, kLockWrite, kLockWait);
              std::copy(painted.begin(), painted.end(),
                        reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
            }));
  // The source goes with its clip.
  ResetSuperCloneSource();
  EXPECT_FALSE(HasSuperCloneSource());
}

bool gCloneAligned = false;

// Restore Film brushes the frame back from the current frame of the canvas the clone's Alt-click
// named: from that click's source point (the clone's absolute positioning, its default), or at
// the same place (aligned). Without that canvas open it says so and paints nothing.
TEST_F(FillToolTest, RestoreFilmPaintsFromTheCloneSourceCanvasesFrameAndNeedsItOpen) {
  const std::string warning = "Use Option-key and Click on the Film Clip to clone from first.";
  const std::vector<UInt8> before = Frame();
  const std::vector<Point> stroke = {Local(15, 40), Local(22, 40), Local(28, 42)};
  Drag(stroke, kToolRestoreFilm);
  EXPECT_EQ(Frame(), before) << "no source canvas yet";
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0], warning);

  // A plate of its own, its frame 1 the fill frame with a red ground, Alt-clicked at (45, 35).
  Clip* plate = new Clip("plate", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA,
                         1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(plate)));
  PaintFillFrame(plate->GetFrame(1));
  FillGrPortRect(plate->GetFrame(1), Rect{30, 0, 48, 40}, RGBColor{65535, 0, 0});
  const std::vector<UInt8> plateBytes = PortBytes(plate->GetFrame(1));
  auto* film = new FilmDoc(mProjectDoc, ClipRef(plate));
  film->GetView()->ShowFrame(1, 0);
  FilmClass& source = *film->GetFilmClass();
  source.ResizeFrameTo(64, 48);
  SMouseDownEvent pick{};
  {
    const ClipViewGeometry& g = source.GetGeometry();
    pick.whereLocal = Point{SInt16(35 + g.GetOriginV() - g.GetScrollV()),
                            SInt16(45 + g.GetOriginH() - g.GetScrollH())};
    pick.whereWindow = pick.whereLocal;
    source.LocalToPortPoint(pick.whereWindow);
  }
  gAlt = true;
  ToolRegistry::Get().Click(source, pick, kToolClone);
  gAlt = false;
  ASSERT_EQ(PortBytes(plate->GetFrame(1)), plateBytes) << "the pick paints nothing";

  const auto fromPlate = [&](Point offset) {
    return [&, offset](StrokeParams& p) {
      GraphicPort::NewOffscreen(p.sample, p.frame->Bounds(), kPixelFormatBGRA, 0, 1);
      StLockPxls lock(p.sample, kLockWrite, kLockWait);
      std::copy(plateBytes.begin(), plateBytes.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
      p.cloneOffset = offset;
    };
  };
  Drag(stroke, kToolRestoreFilm);
  const std::vector<UInt8> painted = Frame();
  EXPECT_EQ(painted, Replay(before, Canvas(), kToolSuperClone, stroke, fromPlate(Point{-5, 30})))
      << "from the source point: (45, 35) - (15, 40)";
  // The plate's square under the stroke's start, but for what the soft edge keeps of the ground.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(At(painted, 16, 40)[k], At(plateBytes, 46, 35)[k], 8) << "channel " << k;

  // Aligned: the plate's red ground at the same place.
  gCloneAligned = true;
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != "B113") return false;
    value = gCloneAligned ? 0 : 1;
    return true;
  });
  Drag(stroke, kToolRestoreFilm);
  mOptions.SetReader(nullptr);
  EXPECT_EQ(Frame(), Replay(painted, Canvas(), kToolSuperClone, stroke, fromPlate(Point{0, 0})));
  EXPECT_NEAR(At(Frame(), 22, 40)[2], 255, 8) << "red at the same place";
  EXPECT_EQ(mBoxes.shown.size(), 1u) << "nothing said while the source is open";

  // The plate's window closed: the warning again, nothing painted.
  delete film;
  const std::vector<UInt8> restored = Frame();
  Drag(stroke, kToolRestoreFilm);
  EXPECT_EQ(Frame(), restored);
  ASSERT_EQ(mBoxes.shown.size(), 2u);
  EXPECT_EQ(mBoxes.shown[1], warning);
}

// An Alt-click on a canvas names it as Restore Film's source whatever the tool: with Restore Film
// or another painting tool it picks the colour under it and paints nothing; with Ctrl too it is the
// brush-by-drag gesture and names nothing. Restore Film at the same place (the clone's relative
// positioning) then paints the named canvas's frame; without a source point, the clone's absolute
// positioning has nothing to start from and says so.
TEST_F(FillToolTest, AnAltClickWithAnyPaintingToolNamesRestoreFilmsSourceAndPicksAColour) {
  LendCanvasHooks();
  Clip* plate = new Clip("plate", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA,
                         1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(plate)));
  FillGrPortRect(plate->GetFrame(1), Rect{0, 0, 48, 64}, RGBColor{65535, 0, 0});
  const std::vector<UInt8> plateBytes = PortBytes(plate->GetFrame(1));
  FilmDoc* film = nullptr;
  const std::vector<UInt8> before = Frame();
  const std::vector<Point> stroke = {Local(15, 40), Local(22, 40), Local(28, 42)};
  const auto altClick = [&](FilmClass& canvas, bool ctrl) {
    const ClipViewGeometry& g = canvas.GetGeometry();
    SMouseDownEvent down{};
    down.whereLocal = Point{SInt16(20 + g.GetOriginV() - g.GetScrollV()),
                            SInt16(20 + g.GetOriginH() - g.GetScrollH())};
    down.whereWindow = down.whereLocal;
    canvas.LocalToPortPoint(down.whereWindow);
    ScriptedMouse still({down.whereWindow});
    SetMouseSource(&still);
    gAlt = true;
    gControl = ctrl;
    canvas.ClickSelf(down);
    gAlt = gControl = false;
    SetMouseSource(nullptr);
  };
  // With the clone's relative positioning Restore Film needs no source point.
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != "B113") return false;
    value = 0;
    return true;
  });
  struct Case {
    ToolId tool;
    bool ctrl;
    bool names;
  } cases[] = {
      {kToolRestoreFilm, false, true},
      {kToolBrush, false, true},
      {kToolBrush, true, false},  // Ctrl+Alt: the brush by drag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tool) + (c.ctrl ? " with Ctrl" : ""));
    delete film;  // a fresh plate window each time: the source named last is the one to paint from
    film = new FilmDoc(mProjectDoc, ClipRef(plate));
    film->GetView()->ShowFrame(1, 0);
    film->GetFilmClass()->ResizeFrameTo(64, 48);
    ToolRegistry::Get().SelectTool(c.tool, nullptr);
    gPicks.clear();
    const int drags = gDragDefinitions;
    altClick(*film->GetFilmClass(), c.ctrl);
    EXPECT_EQ(PortBytes(plate->GetFrame(1)), plateBytes) << "the Alt-click paints nothing";
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), c.tool) << "the tool comes back after it";
    if (c.ctrl) {
      EXPECT_EQ(gDragDefinitions, drags + 1);
      EXPECT_TRUE(gPicks.empty());
    } else {
      ASSERT_FALSE(gPicks.empty()) << "the eyedropper picked";
      EXPECT_EQ(gPicks.back().first.red, 65535);
      EXPECT_EQ(gPicks.back().first.green, 0);
    }
    ToolRegistry::Get().SelectTool(kToolRestoreFilm, nullptr);
    const size_t said = mBoxes.shown.size();
    Drag(stroke, kToolRestoreFilm);
    if (c.names) {
      EXPECT_EQ(mBoxes.shown.size(), said);
      EXPECT_NEAR(At(Frame(), 22, 40)[2], 255, 8) << "red from the plate at the same place";
    } else {
      // The window named before was closed above.
      EXPECT_EQ(mBoxes.shown.size(), said + 1);
    }
    // The frame back to how it was for the next case (Restore Film keeps no undo step).
    StLockPxls lock(mClip->GetFrame(2), kLockWrite, kLockWait);
    std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  // Absolute positioning (the default) without a clone source point: the warning, no paint.
  mOptions.SetReader(nullptr);
  CloneBrush::Reset();
  altClick(*film->GetFilmClass(), false);
  const size_t said = mBoxes.shown.size();
  Drag(stroke, kToolRestoreFilm);
  EXPECT_EQ(Frame(), before);
  EXPECT_EQ(mBoxes.shown.size(), said + 1);
  delete film;
}

// A Seam stroke in a field view rebuilds the rows of the field shown and leaves every byte of the
// other field's; over whole frames the same drag changes rows of both.
TEST_F(ToolRegistryTest, ASeamStrokeInAFieldViewKeepsToThatFieldsRows) {
  const std::vector<UInt8> before = Frame();
  const SInt32 rowBytes = mClip->GetFrame(2)->GetRowBytes();
  const auto changedRows = [&](const std::vector<UInt8>& after, int parity) {
    int n = 0;
    for (int y = parity; y < 48; y += 2)
      n += !std::equal(after.begin() + y * rowBytes, after.begin() + (y + 1) * rowBytes,
                       before.begin() + y * rowBytes);
    return n;
  };
  struct Case {
    SInt32 fieldMode, dominance;
    int paintedParity;  // -1: both
  } cases[] = {{kFieldFrames, kDominanceNone, -1},
               {kFieldFirst, kDominanceNone, 0},
               {kFieldSecond, kDominanceNone, 1},
               {kFieldFirst, kDominanceLower, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "field mode " << c.fieldMode << ", dominance " << c.dominance);
    mClip->SetFieldDominance(c.dominance);
    Canvas().SetFieldMode(c.fieldMode, false);
    // Seam, width 1, across the pattern's rows (the options' defaults).
    Drag({Local(10, 30), Local(50, 33)}, kToolWireRemoval);
    const std::vector<UInt8> after = Frame();
    if (c.paintedParity < 0) {
      EXPECT_GT(changedRows(after, 0), 0);
      EXPECT_GT(changedRows(after, 1), 0);
    } else {
      EXPECT_GT(changedRows(after, c.paintedParity), 0) << "the field shown";
      EXPECT_EQ(changedRows(after, 1 - c.paintedParity), 0) << "the other field";
    }
    ASSERT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    ASSERT_EQ(Frame(), before);
  }
  Canvas().SetFieldMode(kFieldFrames, false);
  mClip->SetFieldDominance(kDominanceNone);
}

// A Shift+Alt drag moves the master's offset against the pointer's movement in frame pixels from
// where it started, so the source under the pointer goes with it; it paints nothing and leaves no
// pick behind. A pointer kept within two pixels of the press is a pick, not a drag.
TEST_F(FillToolTest, AShiftAltDragMovesTheMastersOffsetWithThePointer) {
  ResetSuperCloneSource();
  ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
  SetSuperCloneTarget(mClip);
  struct XY {
    SInt16 x, y;
  };
  struct Case {
    std::vector<XY> path;  // frame pixels, the press first
    float x, y;            // the master's offset after it
  } cases[] = {
      {{{30, 30}, {40, 30}, {45, 38}}, 5.0f - 15.0f, -3.0f - 8.0f},
      {{{30, 30}, {20, 30}, {10, 20}}, 5.0f + 20.0f, -3.0f + 10.0f},  // up and left
      {{{30, 30}, {30, 40}, {30, 30}}, 5.0f, -3.0f},                  // out and back
      {{{30, 30}, {31, 32}}, 5.0f, -3.0f},                            // within the slop: a pick
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path.size() << " points to (" << c.path.back().x << ", "
                                    << c.path.back().y << ")");
    mClip->GetSuperCloneSettings().Reset();
    mClip->GetSuperCloneSettings().Master().clip.SetClip(mClip);
    SetSuperCloneOffset(5.0f, -3.0f);
    const std::vector<UInt8> before = Frame();
    std::vector<Point> locals;
    for (XY p : c.path) locals.push_back(Local(p.x, p.y));
    gShift = gAlt = true;
    Drag(locals);
    gShift = gAlt = false;
    EXPECT_FALSE(IsSuperCloneOffsetDragging());
    EXPECT_EQ(Frame(), before) << "the drag painted";
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(GetSuperCloneOffset(x, y));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // A drag leaves no pick for the next stroke to turn into an offset; a click does.
    const Point sampled = SuperCloneStrokeOffset(Point{10, 10});
    const bool picked = c.path.size() == 2;
    EXPECT_EQ(sampled.h, picked ? c.path[0].x - 10 : SInt16(c.x));
    EXPECT_EQ(sampled.v, picked ? c.path[0].y - 10 : SInt16(c.y));
  }
  ResetSuperCloneSource();
}

// The stroke on frame 2 paints from the master source's frame: its frame offset or its locked
// frame, wrapped into the source clip's frames 1 to 3, at its pixel offset (truncated). A source
// row above the master naming the same clip gives the frame settings.
TEST_F(FillToolTest, TheSuperClonePaintsFromTheMastersFrameAtItsOffset) {
  ResetSuperCloneSource();
  for (SInt32 f : {1, 3}) {
    PaintFillFrame(mClip->GetFrame(f));
    StLockPxls lock(mClip->GetFrame(f), kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int i = 0; i < 48 * 64; ++i) base[i * 4 + 1] = UInt8(f * 70 + i % 13);  // each its own
  }
  ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
  SetSuperCloneTarget(mClip);
  SuperCloneSettings& s = mClip->GetSuperCloneSettings();
  EXPECT_EQ(s.overlayOpacity, 25);
  struct Case {
    SInt32 master;
    bool locked;
    SInt32 offset, fixed;  // of the master's row
    SInt32 upperOffset;    // of row 0 when the master is row 1 (naming the same clip)
    float x, y;
    SInt32 painted;  // the frame the stroke copies
  } cases[] = {
      {0, false, 1, 1, 0, 3.0f, -2.0f, 3},  // the next frame
      {0, false, 2, 1, 0, -4.7f, 1.9f, 1},  // 4 wraps to 1; the offset truncated to (-4, 1)
      {0, true, 5, 3, 0, 0.0f, 0.0f, 3},    // locked: the fixed frame whatever the offset
      {1, false, 0, 1, -1, 2.0f, 2.0f, 1},  // row 0's frame settings for the same clip
  };
  const std::vector<Point> stroke = {Local(15, 20), Local(25, 22), Local(35, 20)};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.master << " paints frame " << c.painted);
    s.Reset();
    s.master = c.master;
    for (SuperCloneSource& row : s.sources) row.clip.SetClip(mClip);
    s.sources[0].frameOffset = c.upperOffset;
    SuperCloneSource& m = s.Master();
    m.frameLocked = c.locked;
    m.frameOffset = c.offset;
    m.fixedFrame = c.fixed;
    m.x = c.x;
    m.y = c.y;
    EXPECT_EQ(GetSuperCloneMasterFrame(2), c.painted);
    PaintFillFrame(mClip->GetFrame(2));
    const std::vector<UInt8> before = Frame();
    const std::vector<UInt8> source = PortBytes(mClip->GetFrame(c.painted));
    Drag(stroke);
    EXPECT_NE(Frame(), before) << "nothing painted";
    EXPECT_EQ(Frame(), Replay(before, Canvas(), kToolSuperClone, stroke, [&](StrokeParams& p) {
                GraphicPort::NewOffscreen(p.sample, p.frame->Bounds(), kPixelFormatBGRA, 0, 1);
                StLockPxls lock(p.sample, kLockWrite, kLockWait);
                std::copy(source.begin(), source.end(),
                          reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
                p.cloneOffset = Point{SInt16(c.y), SInt16(c.x)};
                p.sampleAlpha = true;
              }));
  }
  // A master naming no clip paints nothing, nor one naming a grey clip (its bytes are not the
  // four a pixel that the dabs sample).
  s.Reset();
  const std::vector<UInt8> before = Frame();
  Drag(stroke);
  EXPECT_EQ(Frame(), before);
  EXPECT_FALSE(HasSuperCloneSource());
  std::unique_ptr<Clip> grey(new Clip("matte", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 3},
                                      kPixelFormatGrey, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                      false, false, 1.0, false));
  s.Master().clip.SetClip(grey.get());
  ASSERT_TRUE(HasSuperCloneSource());
  Drag(stroke);
  EXPECT_EQ(Frame(), before) << "painted from a grey clip";
  s.Master().clip.SetClip(nullptr);
  ResetSuperCloneSource();
  EXPECT_EQ(GetSuperCloneTarget(), nullptr);
}

// "To Saved" erases back to the clip's footage; a clip made in the program has none: the message
// says so and nothing is painted. "To Background" paints the second colour.
// A Transparent clip whose frame is see-through (alpha 0) left of x 32, its colours patterned on
// both sides. With Preserve Transparency on, a stroke of every brush tool across both halves
// leaves each see-through pixel's four bytes as they were (the pencil, whose loop paints its
// colour without compositing there, keeps them see-through: alpha 0), while it paints the opaque
// half; the stroke replayed from its record keeps them too, the clip's setting turned off by then.
// Off, the brush paints over the see-through half.
class PreserveTransparencyTest : public FillToolTest {
 protected:
  void SetUp() override {
    FillToolTest::SetUp();
    ClipParams settings;
    mClip->GetSettings(settings);
    settings.transparent = true;
    ASSERT_EQ(mClip->ApplySettings(settings), noErr);
    ClearRecordedStrokes();
  }
  void TearDown() override {
    SetStrokeRecording(false);
    ClearRecordedStrokes();
    ResetSuperCloneSource();
    FillToolTest::TearDown();
  }
  void PaintHalfSeeThrough() {
    // Not a ramp, so that the blur and the smudge change it.
    const GrPortPtr& frame = mClip->GetFrame(2);
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        UInt8* p = base + y * frame->GetRowBytes() + x * 4;
        for (int c = 0; c < 3; ++c) p[c] = UInt8((x * 37 + y * 91 + c * 53) ^ (x * y));
        p[3] = x < 32 ? 0 : 255;
      }
  }
  void PutBack(const std::vector<UInt8>& bytes) {
    StLockPxls lock(mClip->GetFrame(2), kLockWrite, kLockWait);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  struct Kept {
    int seeThroughChanged = 0, opaqueChanged = 0;
    std::string first;
  };
  // alphaOnly: a see-through pixel need only keep its alpha 0.
  Kept Compare(const std::vector<UInt8>& before, const std::vector<UInt8>& after, bool alphaOnly) {
    Kept k;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const UInt8* b = At(before, x, y);
        const UInt8* a = At(after, x, y);
        if (b[3] != 0) {
          k.opaqueChanged += std::equal(a, a + 4, b) ? 0 : 1;
          continue;
        }
        if (alphaOnly ? a[3] == 0 : std::equal(a, a + 4, b)) continue;
        if (k.seeThroughChanged++ == 0)
          k.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                    std::to_string(a[0]) + " " + std::to_string(a[1]) + " " + std::to_string(a[2]) +
                    " " + std::to_string(a[3]);
      }
    return k;
  }
  std::vector<Point> Stroke() {
    return {Local(8, 20), Local(20, 21), Local(32, 22), Local(44, 21), Local(56, 20)};
  }
};

TEST_F(PreserveTransparencyTest, EveryBrushToolKeepsTheSeeThroughPixelsLiveAndReplayed) {
  struct Case {
    ToolId tool;
    bool alphaOnly;
    bool replays;  // a recorded stroke of the tool is replayed
  } cases[] = {{kToolBrush, false, true},      {kToolPencil, true, true},
               {kToolAirbrush, false, true},   {kToolSmudge, false, true},
               {kToolDodgeBurn, false, true},  {kToolBlurSharpen, false, true},
               {kToolErase, false, true},      {kToolClone, false, true},
               {kToolSuperClone, false, true}, {kToolRestoreFilm, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tool));
    PaintHalfSeeThrough();
    mClip->SetPreserveTransparency(true);
    // The clone tools' sources: 18 pixels right of and 10 below the stroke's start, so the opaque
    // half's pixels under the stroke take others of that half.
    gAlt = true;
    Drag({Local(26, 30)}, kToolClone);
    gAlt = false;
    ResetSuperCloneSource();
    ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
    gShift = gAlt = true;
    Drag({Local(26, 30)});
    gShift = gAlt = false;
    ClearRecordedStrokes();
    SetStrokeRecording(c.replays);
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(c.tool, nullptr);
    Drag(Stroke());
    SetStrokeRecording(false);
    const std::vector<UInt8> painted = Frame();
    const Kept live = Compare(before, painted, c.alphaOnly);
    EXPECT_EQ(live.seeThroughChanged, 0) << "live, first " << live.first;
    EXPECT_GT(live.opaqueChanged, 20) << "live: the stroke paints the opaque half";
    if (!c.replays) continue;
    ASSERT_EQ(RecordedStrokes().size(), 1u);
    EXPECT_EQ(RecordedStrokes()[0].preserve, 1);
    PutBack(before);
    mClip->SetPreserveTransparency(false);
    EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
    const Kept replayed = Compare(before, Frame(), c.alphaOnly);
    EXPECT_EQ(replayed.seeThroughChanged, 0) << "replayed, first " << replayed.first;
    EXPECT_GT(replayed.opaqueChanged, 20) << "replayed: the stroke paints the opaque half";
    if (c.tool == kToolBrush) {
      EXPECT_EQ(Frame(), painted) << "the brush's replay";
    }
  }
  // Off: the brush paints the see-through half too.
  PaintHalfSeeThrough();
  mClip->SetPreserveTransparency(false);
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  Drag(Stroke());
  EXPECT_GT(Compare(before, Frame(), false).seeThroughChanged, 20) << "Preserve Transparency off";
}

// The installed reader (the palette's box) decides over the clip's setting.
TEST_F(PreserveTransparencyTest, TheBoxsReaderDecidesWhenInstalled) {
  static bool box = false;
  SetPreserveTransparencySource([] { return box; });
  struct Restore {
    ~Restore() { SetPreserveTransparencySource(nullptr); }
  } restore;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "box on" : "box off");
    box = on;
    PaintHalfSeeThrough();
    mClip->SetPreserveTransparency(!on);
    EXPECT_EQ(PreserveTransparencyOn(Canvas()), on);
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
    Drag(Stroke());
    EXPECT_EQ(Compare(before, Frame(), false).seeThroughChanged == 0, on);
  }
}

TEST_F(FillToolTest, TheEraserToSavedWithoutFootageSaysSoAndPaintsNothing) {
  SInt32 toBackground = 0;
  static SInt32* sToBackground;
  sToBackground = &toBackground;
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != "B108") return false;
    value = *sToBackground;
    return true;
  });
  ToolRegistry::Get().SelectTool(kToolErase, nullptr);
  const std::vector<UInt8> before = Frame();
  const std::vector<Point> drag = {Local(12, 30), Local(30, 30)};
  Drag(drag);
  EXPECT_EQ(Frame(), before);
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0], "New Clip, no file to restore from.");
  toBackground = 1;
  Drag(drag);
  EXPECT_EQ(Frame(), Replay(before, Canvas(), kToolErase, drag));
  EXPECT_NE(Frame(), before);
  mOptions.SetReader(nullptr);
}

TEST(StrokeStylus, TheTabletIsInUseOnlyWithPacketsAndAnOptionAndThePencilTakesBothOrOne) {
  struct Case {
    SInt32 tool;
    bool opacity, size, waiting;
    bool inUse, drivesOpacity, drivesSize;
  } cases[] = {
      {kToolBrush, true, false, true, true, true, false},
      {kToolBrush, false, true, true, true, false, true},
      {kToolBrush, true, true, false, false, false, false},  // no packets at the press
      {kToolBrush, false, false, true, false, false, false},
      {kToolPencil, true, true, true, true, true, true},
      {kToolPencil, false, true, true, true, false, true},
      {kToolSmudge, true, false, true, true, true, false},
      {kToolSmudge, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    const StylusDynamics d = StrokeStylus(c.tool, StylusOptions{c.opacity, c.size}, c.waiting);
    EXPECT_EQ(d.inUse, c.inUse) << c.tool << " " << c.opacity << c.size << c.waiting;
    EXPECT_EQ(d.opacity, c.drivesOpacity) << c.tool << " " << c.opacity << c.size << c.waiting;
    EXPECT_EQ(d.size, c.drivesSize) << c.tool << " " << c.opacity << c.size << c.waiting;
  }
}

// Stroke recording on the same canvas: strokes recorded from live drags, then replayed.
class RecordedStrokeTest : public ToolRegistryTest {
 protected:
  void SetUp() override {
    ToolRegistryTest::SetUp();
    ClearRecordedStrokes();
    SetStrokeRecording(true);
  }
  void TearDown() override {
    SetStrokeRecording(false);
    ClearRecordedStrokes();
    ToolRegistryTest::TearDown();
  }
  void PutBack(const std::vector<UInt8>& bytes) {
    StLockPxls lock(mClip->GetFrame(2), kLockWrite, kLockWait);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  std::vector<Point> StrokeDrag() { return {Local(20, 20), Local(30, 20), Local(40, 24)}; }
  // Undoes the live stroke's pixels and leaves the list as it is: while recording, the undo of a
  // recorded stroke takes it out of the list too.
  bool UndoKeepingTheList() {
    SetStrokeRecording(false);
    const bool undone = mFilm->ObeyCommand(cmd_Undo, nullptr);
    SetStrokeRecording(true);
    return undone;
  }
};

TEST_F(RecordedStrokeTest, ARecordedStrokeReplaysAsTheLiveStrokePaintedItAsOneUndoStep) {
  for (ToolId kind :
       {kToolBrush, kToolPencil, kToolSmudge, kToolBlurSharpen, kToolDodgeBurn, kToolErase}) {
    ClearRecordedStrokes();
    PaintPattern(mClip->GetFrame(2), 5);
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(kind, nullptr);
    Drag(StrokeDrag());
    const std::vector<UInt8> painted = Frame();
    ASSERT_NE(painted, before) << kind;
    ASSERT_EQ(RecordedStrokes().size(), 1u) << kind;
    const StrokeRecord& stroke = RecordedStrokes()[0];
    EXPECT_EQ(stroke.toolId, kind);
    EXPECT_EQ(stroke.frame, 2);
    EXPECT_EQ(stroke.points.size(), StrokeDrag().size()) << kind;
    PutBack(before);
    EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0) << kind;
    EXPECT_EQ(Frame(), painted) << kind << ": the replay";
    EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    EXPECT_EQ(Frame(), before) << kind << ": the replay undone";
    EXPECT_EQ(RecordedStrokes().size(), 1u) << kind << ": the replay records nothing";
  }
}

SInt32 gWireSeam = 1;

// The tools that are not stroke-engine drags: each recorded from its live click and replayed on
// the frame as it was (and, for the clone and the wire's restore, which read other pixels, on
// another frame of the same picture) against what the live click painted there.
TEST_F(RecordedStrokeTest, CloneBucketLineAndWireRemovalReplayAsTheirLiveClickPainted) {
  SetPaintColorSource([] {
    return PaintColors{RGBColor{0xFF00, 0x8000, 0x0000}, RGBColor{0x0000, 0x0000, 0xFFFF}};
  });
  mOptions.SetReader([](const char* pane, SInt32& value) {
    if (std::string(pane) != "B209") return false;
    value = gWireSeam;
    return true;
  });
  struct Case {
    const char* what;
    ToolId tool;
    SInt32 wireSeam;
    bool boxes;  // the bucket's and line's frame of flat boxes, else the pattern
    std::vector<Point> drag;
    size_t points;
  };
  const Case cases[] = {
      {"clone", kToolClone, 1, false, {Local(20, 20), Local(30, 20), Local(40, 24)}, 3},
      {"bucket", kToolBucket, 1, true, {Local(15, 10)}, 1},
      {"line", kToolAnchoredLine, 1, true, {Local(10, 20), Local(25, 35), Local(40, 20)}, 2},
      {"wire seam", kToolWireRemoval, 1, false, {Local(10, 30), Local(50, 32)}, 2},
      {"wire restore", kToolWireRemoval, 0, false, {Local(10, 30), Local(50, 32)}, 2},
  };
  auto paint = [&](const Case& c, SInt32 frame, int seed) {
    if (c.boxes)
      PaintFillFrame(mClip->GetFrame(frame));
    else
      PaintPattern(mClip->GetFrame(frame), seed);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearRecordedStrokes();
    CloneBrush::Reset();
    CloneBrush::SetSourcePoint(Point{30, 40});  // the clone's source, (40, 30)
    gWireSeam = c.wireSeam;
    mFilm->GetView()->ShowFrame(2, 0);
    paint(c, 2, 5);
    paint(c, 3, 9);  // the wire's restore source, frame 2 + 1
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(c.tool, nullptr);
    Drag(c.drag);
    const std::vector<UInt8> painted = Frame();
    ASSERT_NE(painted, before);
    ASSERT_EQ(RecordedStrokes().size(), 1u);
    const StrokeRecord& stroke = RecordedStrokes()[0];
    EXPECT_EQ(stroke.toolId, c.tool);
    EXPECT_EQ(stroke.frame, 2);
    EXPECT_EQ(stroke.points.size(), c.points);
    EXPECT_EQ(stroke.wireMode, c.tool == kToolWireRemoval ? c.wireSeam : 0);
    ASSERT_TRUE(UndoKeepingTheList());
    ASSERT_EQ(Frame(), before);
    // The user's own clone offset and wire mode afterwards do not change the replay.
    CloneBrush::Reset();
    gWireSeam = 1 - c.wireSeam;
    EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
    EXPECT_EQ(Frame(), painted) << "the replay";
    EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
    EXPECT_EQ(Frame(), before) << "the replay undone";
    EXPECT_EQ(RecordedStrokes().size(), 1u) << "the replay records nothing";
  }
  // The clone on frame 1 of the same picture paints there what it painted on frame 2.
  ClearRecordedStrokes();
  CloneBrush::Reset();
  CloneBrush::SetSourcePoint(Point{30, 40});
  PaintPattern(mClip->GetFrame(2), 5);
  PaintPattern(mClip->GetFrame(1), 5);
  ToolRegistry::Get().SelectTool(kToolClone, nullptr);
  Drag(cases[0].drag);
  const std::vector<UInt8> cloned = Frame();
  CloneBrush::Reset();
  mFilm->GetView()->ShowFrame(1, 0);
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
  EXPECT_EQ(PortBytes(mClip->GetFrame(1)), cloned) << "the clone replayed on frame 1";
  CloneBrush::Reset();
  mOptions.SetReader(nullptr);
  SetPaintColorSource(nullptr);
}

// A super clone stroke replays from the source row it was painted from, whichever row is the
// master by then, at that row's offset; the other frame of the same picture takes the same pixels;
// with no source left the replay paints nothing.
TEST_F(RecordedStrokeTest, ASuperCloneStrokeReplaysFromItsSourceRow) {
  ResetSuperCloneSource();
  SetSuperCloneTarget(mClip);
  SuperCloneSettings& s = mClip->GetSuperCloneSettings();
  s.sources[1].clip.SetClip(mClip);
  s.master = 1;
  SetSuperCloneOffset(7, 5);
  mFilm->GetView()->ShowFrame(2, 0);
  PaintPattern(mClip->GetFrame(2), 5);
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
  Drag({Local(10, 12), Local(30, 12), Local(40, 20)});
  const std::vector<UInt8> painted = Frame();
  ASSERT_NE(painted, before);
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  const StrokeRecord& stroke = RecordedStrokes()[0];
  EXPECT_EQ(stroke.toolId, kToolSuperClone);
  EXPECT_EQ(stroke.superCloneSource, 2);
  EXPECT_EQ(stroke.sourceX, 7.0f);
  EXPECT_EQ(stroke.sourceY, 5.0f);
  ASSERT_TRUE(UndoKeepingTheList());
  ASSERT_EQ(Frame(), before);

  s.master = 0;  // a row with no clip
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
  EXPECT_EQ(Frame(), painted) << "the replay";
  EXPECT_EQ(s.master, 1) << "the stroke's row is the master again";
  ASSERT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  ASSERT_EQ(Frame(), before);

  PaintPattern(mClip->GetFrame(1), 5);
  mFilm->GetView()->ShowFrame(1, 0);
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
  EXPECT_EQ(PortBytes(mClip->GetFrame(1)), painted) << "the replay on frame 1";

  s.ClearSources();
  PaintPattern(mClip->GetFrame(1), 5);
  const std::vector<UInt8> unsourced = PortBytes(mClip->GetFrame(1));
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
  EXPECT_EQ(PortBytes(mClip->GetFrame(1)), unsourced) << "no source: nothing painted";
  ResetSuperCloneSource();
}

// A white brush stroke in Difference inverts each pixel under its core once, however many dabs
// overlap there, live and replayed alike; Normal lays white.
TEST_F(RecordedStrokeTest, ABrushStrokeInDifferenceBlendsEachPixelOnce) {
  static PaintColors white{RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{0, 0, 0}};
  SetPaintColorSource([] { return white; });
  for (SInt32 m : {dab::kBrushDifference, dab::kBrushNormal}) {
    SCOPED_TRACE(m);
    // A round brush of 10 at feather 1 and spacing 1: every pixel of the core under many dabs.
    LControl mode(SPaneInfo{}, 0, m, 1, 20), size(SPaneInfo{}, 0, 10, 1, 999),
        feather(SPaneInfo{}, 0, 1, 0, 100), spacing(SPaneInfo{}, 0, 1, 0, 100);
    mOptions.LinkSlots(ToolOptionSlots{nullptr, &size, &mode, &feather, &spacing});
    ClearRecordedStrokes();
    PaintPattern(mClip->GetFrame(2), 5);
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
    Drag({Local(10, 20), Local(40, 20)});
    const std::vector<UInt8> painted = Frame();
    const size_t rowBytes = size_t(mClip->GetFrame(2)->GetRowBytes());
    int wrong = 0;
    for (int x = 14; x <= 36; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = 20 * rowBytes + size_t(x) * 4 + size_t(c);
        const int want = m == dab::kBrushNormal ? 255 : 255 - before[i];
        if (painted[i] != want && wrong++ == 0)
          ADD_FAILURE() << "(" << x << ", 20) byte " << c << ": " << int(painted[i]) << " from "
                        << int(before[i]) << ", not " << want;
      }
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(RecordedStrokes().size(), 1u);
    EXPECT_EQ(RecordedStrokes()[0].brushMode, m);
    PutBack(before);
    EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), RecordedStrokes()[0], false, 0,
                           false, true),
              0);
    EXPECT_EQ(Frame(), painted) << "the replay";
  }
  mOptions.LinkSlots(ToolOptionSlots{});
  SetPaintColorSource(nullptr);
}

// A tracker's placement moves the replayed points: a brush stroke and a bucket seed placed 6 to
// the right and 4 down paint what the same click there paints.
TEST_F(RecordedStrokeTest, APlacedStrokePaintsWhereThePlacementMovesItsPoints) {
  TrackerSignature placement;
  placement.offsetX = 6;
  placement.offsetY = 4;
  auto moved = [](std::vector<Point> drag) {
    for (Point& p : drag) p.h += 6, p.v += 4;
    return drag;
  };
  const struct {
    ToolId tool;
    std::vector<Point> drag;
  } cases[] = {{kToolBrush, StrokeDrag()}, {kToolBucket, {Local(15, 10)}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    PaintFillFrame(mClip->GetFrame(2));
    const std::vector<UInt8> before = Frame();
    ToolRegistry::Get().SelectTool(c.tool, nullptr);
    SetStrokeRecording(false);
    Drag(moved(c.drag));
    const std::vector<UInt8> there = Frame();
    ASSERT_NE(there, before);
    PutBack(before);
    ClearRecordedStrokes();
    SetStrokeRecording(true);
    Drag(c.drag);
    ASSERT_EQ(RecordedStrokes().size(), 1u);
    PutBack(before);
    EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), RecordedStrokes()[0], false, 0,
                           false, true, &placement),
              0);
    EXPECT_EQ(Frame(), there);
  }
}

TEST(PlacementTest, PointsAreScaledAndTurnedAboutTheCentreThenMoved) {
  struct Case {
    TrackerSignature t;
    double x, y;
  };
  TrackerSignature offset, scaled, turned;
  offset.offsetX = 5, offset.offsetY = -3;
  scaled.centerX = 10, scaled.centerY = 20, scaled.scaleX = 2, scaled.scaleY = 0.5f;
  turned.centerX = 10, turned.centerY = 20, turned.hasRotation = true;
  turned.minusSin = -1, turned.cosine = 0;  // a quarter turn
  turned.offsetX = 1;
  const Case cases[] = {{offset, 17, 9}, {scaled, 14, 16}, {turned, 3, 18}};
  for (const Case& c : cases) {
    std::vector<RecordedPoint> points{RecordedPoint{12, 12, 1, 0}};
    PlacePoints(points, c.t);
    EXPECT_DOUBLE_EQ(points[0].x, c.x);
    EXPECT_DOUBLE_EQ(points[0].y, c.y);
  }
}

TEST_F(RecordedStrokeTest, RecordingOffKeepsTheListAndTrashEmptiesIt) {
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  Drag(StrokeDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  SetStrokeRecording(false);
  Drag({Local(5, 5), Local(9, 6)});
  EXPECT_EQ(RecordedStrokes().size(), 1u) << "a stroke while recording is off";
  int told = 0;
  static int* gTold = nullptr;
  gTold = &told;
  SetRecordedStrokesListener([] { ++*gTold; });
  ClearRecordedStrokes();
  SetRecordedStrokesListener(nullptr);
  EXPECT_TRUE(RecordedStrokes().empty());
  EXPECT_EQ(told, 1) << "the strip hears of the empty list";
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), false, false), 0);
}

TEST_F(RecordedStrokeTest, StrokeOnlyPaintsTheRecordedPointsWithTheCurrentTool) {
  PaintPattern(mClip->GetFrame(2), 5);
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolPencil, nullptr);
  SetStrokeRecording(false);
  Drag(StrokeDrag());
  const std::vector<UInt8> pencil = Frame();
  PutBack(before);
  SetStrokeRecording(true);
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  Drag(StrokeDrag());
  ASSERT_NE(Frame(), pencil);
  PutBack(before);
  ToolRegistry::Get().SelectTool(kToolPencil, nullptr);
  EXPECT_EQ(ApplyBrushToSelection(Canvas(), true, false), 0);
  EXPECT_EQ(Frame(), pencil);
}

TEST_F(RecordedStrokeTest, TheReplayKeepsToTheSelection) {
  PaintPattern(mClip->GetFrame(2), 5);
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  Drag(StrokeDrag());
  PutBack(before);
  Canvas().SelectRect(Rect{0, 0, 48, 30});
  ApplyBrushToSelection(Canvas(), false, false);
  const std::vector<UInt8> replayed = Frame();
  const SInt32 rowBytes = mClip->GetFrame(2)->GetRowBytes();
  int inside = 0, outside = 0;
  for (size_t i = 0; i < replayed.size(); ++i) {
    if (replayed[i] == before[i]) continue;
    (SInt32(i % size_t(rowBytes)) / 4 < 30 ? inside : outside)++;
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0) << "bytes changed outside the selection";
}

TEST_F(RecordedStrokeTest, AStrokeOfAPaletteBrushThatIsGoneIsNotPainted) {
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  Drag(StrokeDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  StrokeRecord stroke = RecordedStrokes()[0];
  stroke.paletteBrushIndex = 7;  // no palette here: no brush 7
  const std::vector<UInt8> before = Frame();
  EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), stroke, false, 0, false, true), -1);
  EXPECT_EQ(Frame(), before);
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0],
            "Error: A brush referenced in this recorded brushstroke cannot be found.");
}

// The view tools over a canvas smaller than the image, so that there is room to scroll.
class ViewToolTest : public ToolRegistryTest {
 protected:
  void SetUp() override {
    ToolRegistryTest::SetUp();
    Canvas().ResizeFrameTo(40, 30);
  }
  void ZoomTo(float zoom) { Canvas().SetZoom(zoom, true, false, true, true); }
  // The canvas point (local) over the middle of an image pixel at the present zoom.
  Point Over(Point pixel) {
    const ClipViewGeometry& g = Canvas().GetGeometry();
    return Point{
        SInt16(std::floor((pixel.v + 0.5) * g.GetZoom()) + g.GetOriginV() - g.GetScrollV()),
        SInt16(std::floor((pixel.h + 0.5) * g.GetZoom()) + g.GetOriginH() - g.GetScrollH())};
  }
  Point CentrePixel() {
    const ClipViewGeometry& g = Canvas().GetGeometry();
    float x, y;
    Canvas().LocalToImageFloat(Point{SInt16(g.GetFrameHeight() / 2), SInt16(g.GetFrameWidth() / 2)},
                               x, y);
    return Point{SInt16(std::floor(y)), SInt16(std::floor(x))};
  }
};

TEST_F(ViewToolTest, AMagnifyClickZoomsByTwoAboutTheClickedPixelAndAltZoomsOut) {
  struct Case {
    float from;
    bool alt;
    Point pixel;  // v, h
    float to;
  };
  const Case cases[] = {
      {1.0f, false, {20, 30}, 2.0f},   {4.0f, false, {40, 10}, 8.0f},
      {16.0f, false, {20, 30}, 16.0f},  // at the limit: nothing moves
      {2.0f, true, {20, 30}, 1.0f},    {0.125f, true, {20, 30}, 0.125f},
      {8.0f, true, {10, 40}, 4.0f},
  };
  ToolRegistry::Get().SelectTool(kToolMagnify, nullptr);
  const std::vector<UInt8> before = Frame();
  for (const Case& c : cases) {
    ZoomTo(c.from);
    const SInt32 scrollH = Canvas().GetGeometry().GetScrollH();
    const SInt32 scrollV = Canvas().GetGeometry().GetScrollV();
    gAlt = c.alt;
    Drag({Over(c.pixel)});
    gAlt = false;
    EXPECT_EQ(Canvas().GetZoom(), c.to) << c.from << (c.alt ? " Alt" : "");
    if (c.to == c.from) {
      EXPECT_EQ(Canvas().GetGeometry().GetScrollH(), scrollH) << c.from;
      EXPECT_EQ(Canvas().GetGeometry().GetScrollV(), scrollV) << c.from;
    } else {
      EXPECT_EQ(CentrePixel().h, c.pixel.h) << c.from << (c.alt ? " Alt" : "");
      EXPECT_EQ(CentrePixel().v, c.pixel.v) << c.from << (c.alt ? " Alt" : "");
    }
  }
  EXPECT_EQ(Frame(), before);
}

TEST_F(ViewToolTest, AQuickMagnifyDragZoomsByTwoAboutThePress) {
  ToolRegistry::Get().SelectTool(kToolMagnify, nullptr);
  ZoomTo(1.0f);
  const Point press = Over(Point{20, 30});
  Drag({press, Point{SInt16(press.v + 12), SInt16(press.h + 14)},
        Point{SInt16(press.v + 20), SInt16(press.h + 24)}});
  EXPECT_EQ(Canvas().GetZoom(), 2.0f);
  EXPECT_EQ(CentrePixel().h, 30);
  EXPECT_EQ(CentrePixel().v, 20);
}

// A clock that moves on by `step` ticks at every read.
struct SteppingClock : ToolboxClockSource {
  explicit SteppingClock(UInt32 step) : step(step) {}
  UInt32 Ticks() override { return now += step; }
  UInt32 Milliseconds() override { return now * 16; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
  UInt32 step, now = 0;
};

TEST_F(ViewToolTest, ASlowMagnifyDragOverABoxZoomsTheBoxToFillTheCanvas) {
  ToolRegistry::Get().SelectTool(kToolMagnify, nullptr);
  ZoomTo(1.0f);
  SteppingClock slow(20);
  SetToolboxClockSource(&slow);
  const Point press = Over(Point{10, 10});
  // A box of 16 x 12 image pixels in a canvas of 40 x 30: 2.5 both ways, unsnapped.
  Drag({press, Point{SInt16(press.v + 6), SInt16(press.h + 8)},
        Point{SInt16(press.v + 12), SInt16(press.h + 16)}});
  SetToolboxClockSource(nullptr);
  EXPECT_FLOAT_EQ(Canvas().GetZoom(), 2.5f);
  EXPECT_EQ(CentrePixel().h, 18);
  EXPECT_EQ(CentrePixel().v, 16);
}

TEST_F(ViewToolTest, TheBoxFitIsTheSmallerOfTheTwoAxesRatios) {
  ZoomTo(2.0f);
  // A frame of 40 x 30 over a box of 10 x 5 image pixels, 20 x 10 zoomed: 2 across, 3 down.
  EXPECT_FLOAT_EQ(BoxFitFactor(Canvas(), Rect{0, 0, 5, 10}), 2.0f);
  EXPECT_FLOAT_EQ(BoxFitFactor(Canvas(), Rect{0, 0, 30, 4}), 0.5f);
}

TEST_F(ViewToolTest, TheHandScrollsTheImageWithThePointerWithinTheRange) {
  ToolRegistry::Get().SelectTool(kToolGrab, nullptr);
  ZoomTo(4.0f);
  Canvas().ScrollTo(100, 80);
  const std::vector<UInt8> before = Frame();
  Drag({Point{15, 20}, Point{15, 25}, Point{20, 30}});
  EXPECT_EQ(Canvas().GetGeometry().GetScrollH(), 90);
  EXPECT_EQ(Canvas().GetGeometry().GetScrollV(), 75);
  // Far to the right and up: pinned at the left edge, further down.
  Drag({Point{15, 20}, Point{5, 900}});
  EXPECT_EQ(Canvas().GetGeometry().GetScrollH(), 0);
  EXPECT_EQ(Canvas().GetGeometry().GetScrollV(), 85);
  EXPECT_EQ(Canvas().GetZoom(), 4.0f);
  EXPECT_EQ(Frame(), before);
}

// Ctrl with the brush: the undo brush paints the frame back as it was before the last stroke,
// where it goes only, and its dabs join that stroke's undo step.
TEST_F(ToolRegistryTest, TheUndoBrushPaintsBackTheFrameBeforeTheLastStrokeWhereItGoes) {
  BrushRecord hard;  // whose middle covers all: the old bytes come back exactly there
  hard.size = 9;
  hard.hardness = 100;
  MakeTipFromRecord(hard);
  mOptions.SetPaletteBrush(hard);
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  const std::vector<UInt8> before = Frame();
  Drag({Local(4, 20), Local(30, 20), Local(60, 20)});
  const std::vector<UInt8> painted = Frame();
  ASSERT_NE(painted, before);
  gControl = true;
  Drag({Local(30, 20), Local(34, 20)});
  gControl = false;
  const std::vector<UInt8> touched = Frame();
  const GrPortPtr frame = mClip->GetFrame(2);
  const size_t rowBytes = size_t(frame->GetRowBytes());
  const SInt32 reach = mOptions.GetBrushTip()->GetWidth() / 2 + 2;
  auto pixel = [&](const std::vector<UInt8>& f, int x, int y) {
    return std::vector<UInt8>(f.begin() + long(size_t(y) * rowBytes + size_t(x) * 4),
                              f.begin() + long(size_t(y) * rowBytes + size_t(x) * 4 + 4));
  };
  int restored = 0;
  for (int y = 0; y < frame->GetHeight(); ++y)
    for (int x = 0; x < frame->GetWidth(); ++x) {
      const bool near = x >= 30 - reach && x <= 34 + reach && y >= 20 - reach && y <= 20 + reach;
      if (!near) {
        EXPECT_EQ(pixel(touched, x, y), pixel(painted, x, y)) << x << "," << y;
      } else if (pixel(touched, x, y) == pixel(before, x, y) &&
                 pixel(painted, x, y) != pixel(before, x, y)) {
        ++restored;
      }
    }
  EXPECT_EQ(pixel(touched, 32, 20), pixel(before, 32, 20));
  EXPECT_GT(restored, 4);
  // One Undo takes the stroke and the touch-up back; the next redoes both.
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before);
  // Undone, the frame is the state the brush would paint back: nothing changes.
  gControl = true;
  Drag({Local(10, 20), Local(20, 20)});
  gControl = false;
  EXPECT_EQ(Frame(), before);
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), touched);
  // On another frame the last step saved nothing of: nothing to paint back.
  mFilm->GetView()->ShowFrame(3, 0);
  PaintPattern(mClip->GetFrame(3), 7);
  const std::vector<UInt8> third = PortBytes(mClip->GetFrame(3));
  gControl = true;
  Drag({Local(30, 20), Local(34, 20)});
  gControl = false;
  EXPECT_EQ(PortBytes(mClip->GetFrame(3)), third);
  mOptions.UseControlBrush();
}

TEST(WiggleTest, EachPointMovesByTheRandomValueOverTheAmountsStep) {
  static const SInt16 kValues[] = {-32767, 32767, 0, 16000, 10922, -10921};
  static size_t gNext = 0;
  const auto scripted = [] { return kValues[gNext++ % 6]; };
  struct Case {
    SInt32 amount;
    double dx0, dy0, dx1, dy1, dx2, dy2;
  };
  // Amounts 0 still move a point by 1 at the extremes; 2 and 2 step 10922 (32767 / 3).
  const Case cases[] = {{0, -1, 1, 0, 0, 0, 0}, {2, -3, 3, 0, 1, 1, 0}};
  for (const Case& c : cases) {
    gNext = 0;
    std::vector<RecordedPoint> points(3);
    WigglePoints(points, WiggleAmounts{c.amount, c.amount}, scripted);
    EXPECT_EQ(points[0].x, c.dx0) << c.amount;
    EXPECT_EQ(points[0].y, c.dy0) << c.amount;
    EXPECT_EQ(points[1].x, c.dx1) << c.amount;
    EXPECT_EQ(points[1].y, c.dy1) << c.amount;
    EXPECT_EQ(points[2].x, c.dx2) << c.amount;
    EXPECT_EQ(points[2].y, c.dy2) << c.amount;
  }
}

// The records of a region, as (top, left, bottom, right, add) rows.
std::vector<std::vector<SInt32>> Records(const XRegion* region) {
  std::vector<std::vector<SInt32>> rows;
  if (region == nullptr) return rows;
  for (const XRegion::Record& r : region->GetRecords())
    rows.push_back({r.rect.top, r.rect.left, r.rect.bottom, r.rect.right, r.add});
  return rows;
}

TEST(ViewerRegionRules, APressAddsSubtractsReplacesOrMovesByTheKeysAndWhereItLands) {
  using K = ViewerClickKind;
  const Rect box{10, 10, 20, 30}, dragged{15, 25, 30, 40}, none{0, 0, 0, 0};
  struct Case {
    const char* name;
    bool region, shift, ctrl;
    Point at;  // v, h
    K kind;
    Rect rect;
    std::vector<std::vector<SInt32>> after;
  };
  const Case cases[] = {
      {"no region: a drag makes one",
       false,
       false,
       false,
       {5, 5},
       K::kNew,
       dragged,
       {{15, 25, 30, 40, 1}}},
      {"no region, no drag: still none", false, true, false, {5, 5}, K::kNew, none, {}},
      {"Shift adds",
       true,
       true,
       false,
       {15, 15},
       K::kAdd,
       dragged,
       {{10, 10, 20, 30, 1}, {15, 25, 30, 40, 1}}},
      {"Ctrl subtracts",
       true,
       false,
       true,
       {50, 50},
       K::kSubtract,
       dragged,
       {{10, 10, 20, 30, 1}, {15, 25, 30, 40, 0}}},
      {"Shift without a drag keeps it",
       true,
       true,
       false,
       {50, 50},
       K::kAdd,
       none,
       {{10, 10, 20, 30, 1}}},
      {"outside: the drag replaces it",
       true,
       false,
       false,
       {50, 50},
       K::kReplace,
       dragged,
       {{15, 25, 30, 40, 1}}},
      {"outside, no drag: it goes", true, false, false, {50, 50}, K::kReplace, none, {}},
      {"inside: a move", true, false, false, {19, 29}, K::kMove, none, {{10, 10, 20, 30, 1}}},
      {"right of the last column is outside", true, false, false, {15, 30}, K::kReplace, none, {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<XRegion> region;
    if (c.region) {
      region = std::make_unique<XRegion>();
      region->AddRect(box);
    }
    EXPECT_EQ(ClassifyViewerClick(region.get(), c.at, c.shift, c.ctrl), c.kind) << c.name;
    region = ApplyViewerRect(std::move(region), c.kind, c.rect);
    EXPECT_EQ(Records(region.get()), c.after) << c.name;
  }
}

TEST(ViewerRegionRules, ADraggedRegionKeepsPartOfItsBoundsOnTheInsetImage) {
  // Bounds 20 x 10 at (10, 10); the allowed area 5 ... 65 across, 5 ... 45 down.
  const Rect allowed{5, 5, 45, 65};
  struct Step {
    Point to;  // v, h
    bool moves;
    Point offset;  // v, h, from the start
  };
  const Step steps[] = {
      {{15, 25}, true, {0, 10}},    // right by 10
      {{15, 25}, false, {0, 10}},   // no move
      {{15, 64}, true, {0, 49}},    // the left edge at 59: still over the area
      {{15, 80}, false, {0, 49}},   // left edge at 75: off it, ignored
      {{15, 81}, false, {0, 49}},   // still off: the region waits
      {{16, 66}, true, {1, 51}},    // back within reach: from where it was left
      {{-40, 66}, false, {1, 51}},  // bottom edge at -35: above the area
      {{1, 20}, true, {-14, 5}},    // bottom edge at 6: its last row over the area
      {{-100, -100}, false, {-14, 5}},
  };
  XRegion region;
  region.AddRect(Rect{10, 10, 20, 30});
  ViewerRegionDrag drag(region, allowed, Point{15, 15});
  for (const Step& s : steps) {
    EXPECT_EQ(drag.MoveTo(s.to), s.moves) << s.to.h << "," << s.to.v;
    EXPECT_EQ(drag.GetOffset().h, s.offset.h) << s.to.h << "," << s.to.v;
    EXPECT_EQ(drag.GetOffset().v, s.offset.v) << s.to.h << "," << s.to.v;
  }
  Rect b;
  drag.GetRegion().GetBounds(&b);
  EXPECT_EQ(b.left, 15);
  EXPECT_EQ(b.top, -4);
  // The region given is the drag's copy's source: it stays where it was.
  region.GetBounds(&b);
  EXPECT_EQ(b.left, 10);
}

// The button held for a script of positions with keys held throughout.
class KeyedMouse : public ScriptedMouse {
 public:
  KeyedMouse(std::vector<Point> script, UInt16 keys)
      : ScriptedMouse(std::move(script)), mKeys(keys) {}
  UInt16 GetModifiers() override { return mKeys; }

 private:
  UInt16 mKeys;
};

class ViewerToolTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    Canvas().ResizeFrameTo(120, 90);
    ToolRegistry::Get().SelectTool(kToolViewerRect, nullptr);
  }
  void KeyedDrag(const std::vector<Point>& locals, UInt16 keys) {
    std::vector<Point> script;
    for (Point p : locals) script.push_back(ToPort(p));
    KeyedMouse mouse(script, keys);
    SetMouseSource(&mouse);
    ToolRegistry::Get().Click(Canvas(), Down(locals.front()));
    SetMouseSource(nullptr);
  }
  // The view rectangle of image pixels (v, h) top-left, bottom-right exclusive.
  std::vector<SInt32> ViewRow(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, SInt32 add) {
    const ClipViewGeometry& g = Canvas().GetGeometry();
    return {top + g.GetOriginV(), left + g.GetOriginH(), bottom + g.GetOriginV(),
            right + g.GetOriginH(), add};
  }
};

TEST_F(ViewerToolTest,
       AMarqueeMakesTheRegionShiftAddsCtrlSubtractsADragMovesItAndAClickOutsideEndsIt) {
  const std::vector<UInt8> before = Frame();
  // The marquee's rectangle ends before the pixel under the pointer.
  Drag({Over(Point{5, 4}), Over(Point{10, 10}), Over(Point{15, 20})});
  ASSERT_NE(Canvas().GetViewerRegion(), nullptr);
  EXPECT_EQ(Records(Canvas().GetViewerRegion()),
            (std::vector<std::vector<SInt32>>{ViewRow(5, 4, 15, 20, 1)}));
  EXPECT_TRUE(Canvas().IsViewerOutlineChanged());

  KeyedDrag({Over(Point{20, 30}), Over(Point{31, 41})}, shiftKey);
  KeyedDrag({Over(Point{6, 5}), Over(Point{9, 8})}, cmdKey);
  EXPECT_EQ(Records(Canvas().GetViewerRegion()),
            (std::vector<std::vector<SInt32>>{ViewRow(5, 4, 15, 20, 1), ViewRow(20, 30, 31, 41, 1),
                                              ViewRow(6, 5, 9, 8, 0)}));

  // Grabbed inside and moved 6 right, 3 down: every rectangle goes with it.
  Drag({Over(Point{10, 10}), Over(Point{12, 13}), Over(Point{13, 16})});
  EXPECT_EQ(Records(Canvas().GetViewerRegion()),
            (std::vector<std::vector<SInt32>>{ViewRow(8, 10, 18, 26, 1), ViewRow(23, 36, 34, 47, 1),
                                              ViewRow(9, 11, 12, 14, 0)}));

  // A click outside, without a drag: the region goes.
  Drag({Over(Point{40, 60})});
  EXPECT_EQ(Canvas().GetViewerRegion(), nullptr);
  EXPECT_FALSE(Canvas().IsViewerOutlineChanged());
  EXPECT_EQ(Frame(), before);
}

TEST_F(ViewerToolTest, TheRegionStaysOnTheSameImagePixelsAcrossAZoom) {
  Drag({Over(Point{4, 6}), Over(Point{12, 16})});
  ZoomTo(2.0f);
  const ClipViewGeometry& g = Canvas().GetGeometry();
  Rect b;
  Canvas().GetViewerRegion()->GetBounds(&b);
  EXPECT_EQ(b.left, g.GetOriginH() + 2 * 6);
  EXPECT_EQ(b.top, g.GetOriginV() + 2 * 4);
  EXPECT_EQ(b.right, g.GetOriginH() + 2 * 16);
  EXPECT_EQ(b.bottom, g.GetOriginV() + 2 * 12);
  // The cursor shows the move over it, the crosshair beside it.
  EventRecord event{};
  ToolRegistry::Get().AdjustCursor(Canvas(), ToPort(Over(Point{6, 8})), event);
  EXPECT_EQ(GetCursorID(), kCursorMoveSelection);
  ToolRegistry::Get().AdjustCursor(Canvas(), ToPort(Over(Point{30, 40})), event);
  EXPECT_EQ(GetCursorID(), kCursorCrosshair);
}

TEST_F(ViewerToolTest, TheHandHidesTheOutlineWhileItMovesTheImageAndKeepsTheRegionsFlag) {
  Drag({Over(Point{4, 6}), Over(Point{12, 16})});
  ASSERT_TRUE(Canvas().IsViewerOutlineChanged());
  ZoomTo(4.0f);
  ToolRegistry::Get().SelectTool(kToolGrab, nullptr);
  // The outline flag as the hand's loop sees it at each read of the pointer.
  struct Watching : ScriptedMouse {
    Watching(std::vector<Point> script, FilmClass& canvas)
        : ScriptedMouse(std::move(script)), canvas(canvas) {}
    Point GetMouse(const LWindow* w) override {
      shown.push_back(canvas.IsViewerOutlineShown());
      return ScriptedMouse::GetMouse(w);
    }
    FilmClass& canvas;
    std::vector<bool> shown;
  } mouse({ToPort(Point{15, 20}), ToPort(Point{15, 25}), ToPort(Point{20, 30})}, Canvas());
  SetMouseSource(&mouse);
  ToolRegistry::Get().Click(Canvas(), Down(Point{15, 20}));
  SetMouseSource(nullptr);
  EXPECT_EQ(mouse.shown, std::vector<bool>(mouse.shown.size(), false));
  EXPECT_FALSE(mouse.shown.empty());
  EXPECT_TRUE(Canvas().IsViewerOutlineShown());
  EXPECT_TRUE(Canvas().IsViewerOutlineChanged());
}

// The canvas drawn into a port of its window's size made current (the headless window has none
// of its own), read back as 0xRRGGBB at image pixels.
class ViewerDrawTest : public ViewerToolTest {
 protected:
  void SetUp() override {
    ViewerToolTest::SetUp();
    FillGrPort(mClip->GetFrame(1), kGreen);
    FillGrPort(mClip->GetFrame(2), kBlue);
    FillGrPort(mClip->GetFrame(3), kRed);
    LWindow* window = Canvas().GetWindow();
    ASSERT_NE(window, nullptr);
    const Rect bounds{0, 0, SInt16(window->GetHeight()), SInt16(window->GetWidth())};
    ASSERT_EQ(QTNewGWorld(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
  }
  void TearDown() override {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
    ViewerToolTest::TearDown();
  }
  UInt32 At(SInt16 x, SInt16 y) {
    const Point port = ToPort(Local(x, y));
    RGBColor c{};
    GetCPixel(port.h, port.v, &c);
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
  }
  static constexpr RGBColor kGreen{0, 65535, 0}, kBlue{0, 0, 65535}, kRed{65535, 0, 0};
  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

TEST_F(ViewerDrawTest, TheOutlineShowsAndANewFrameRedrawsOnlyTheRegionUnlessItIsSuppressed) {
  // The region over image pixels 4 ... 19 across, 5 ... 14 down.
  Drag({Over(Point{5, 4}), Over(Point{15, 20})});
  ASSERT_NE(Canvas().GetViewerRegion(), nullptr);
  Canvas().DrawSelf();
  struct Spot {
    const char* what;
    SInt16 x, y;
    UInt32 want;
  };
  const Spot outlined[] = {
      {"the band's outer column", 4, 10, 0xFFFF00}, {"its inner column", 5, 10, 0xFFFF00},
      {"inside the band", 6, 10, 0x0000FF},         {"left of the region", 3, 10, 0x0000FF},
      {"its last row", 12, 14, 0xFFFF00},           {"below it", 12, 15, 0x0000FF},
  };
  for (const Spot& s : outlined) EXPECT_EQ(At(s.x, s.y), s.want) << s.what;

  // Frame 3: the region shows it, the rest keeps frame 2.
  Canvas().SetCurrentFrame(3, false, false);
  Canvas().DrawSelf();
  const Spot stepped[] = {
      {"inside", 10, 10, 0xFF0000},
      {"the outline", 4, 10, 0xFFFF00},
      {"outside", 30, 30, 0x0000FF},
      {"beside", 3, 10, 0x0000FF},
  };
  for (const Spot& s : stepped) EXPECT_EQ(At(s.x, s.y), s.want) << s.what;
  // Any other redraw is whole.
  Canvas().DrawSelf();
  EXPECT_EQ(At(30, 30), 0xFF0000u) << "a plain redraw";

  // With the region switched off a new frame is drawn whole.
  Canvas().SetViewerRegionEnabled(false);
  Canvas().SetCurrentFrame(1, false, false);
  Canvas().DrawSelf();
  EXPECT_EQ(At(30, 30), 0x00FF00u);
  EXPECT_EQ(At(10, 10), 0x00FF00u);
  Canvas().SetViewerRegionEnabled(true);

  // Without the outline flag nothing is drawn over the image.
  Canvas().SetViewerOutlineShown(false);
  Canvas().DrawSelf();
  EXPECT_EQ(At(4, 10), 0x00FF00u);
}

// The FX brush: a round brush of 8 at full density, painting white.
class FXBrushToolTest : public RecordedStrokeTest {
 protected:
  void SetUp() override {
    RecordedStrokeTest::SetUp();
    SetPaintColorSource([] { return PaintColors{RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{}}; });
    mOptions.LinkSlots(ToolOptionSlots{nullptr, &mSize, &mMode, &mFeather, &mSpacing});
    EnsureFXEngineStarted();
    PaintPattern(mClip->GetFrame(2), 5);
  }
  void TearDown() override {
    // The engine's work port goes before the port system does (a static would outlive it).
    ShutdownFXBrushEngine();
    mOptions.LinkSlots(ToolOptionSlots{});
    SetPaintColorSource(nullptr);
    RecordedStrokeTest::TearDown();
  }
  // Every byte that differs from before, as (x, y, byte).
  struct Change {
    int x, y, byte;
  };
  std::vector<Change> Changes(const std::vector<UInt8>& before) {
    const std::vector<UInt8> now = Frame();
    const size_t rowBytes = size_t(mClip->GetFrame(2)->GetRowBytes());
    std::vector<Change> out;
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i] != before[i])
        out.push_back({int(i % rowBytes / 4), int(i / rowBytes), int(i % 4)});
    return out;
  }
  // A straight path of the frame painted directly, with the options' brush, as one undo step.
  void Paint(FXStrokeTarget& target, InputEmulator& input, NewUndoPaintAction& action) {
    FilmFXBrushBuffer buffer(&Canvas(), &action);
    SyncFXBrushFromOptions(mOptions, true);
    SyncFXBrushColors();
    target.canvas = &Canvas();
    target.buffer = &buffer;
    target.destination = mClip->GetFrame(2);
    RenderFXBrushStroke(target, input);
    action.FinishStroke();
  }

  // A timed stroke needs a few points: the pointer's place at the release ends it unpainted.
  std::vector<Point> PathDrag() {
    return {Local(10, 20), Local(20, 20), Local(30, 20),
            Local(40, 20), Local(50, 20), Local(50, 20)};
  }

  LControl mMode{SPaneInfo{}, 0, 1, 1, 20}, mSize{SPaneInfo{}, 0, 8, 1, 999},
      mFeather{SPaneInfo{}, 0, 0, 0, 100}, mSpacing{SPaneInfo{}, 0, 100, 0, 100};
};

TEST_F(FXBrushToolTest, ADragPaintsAlongThePathOnlyIsRecordedAndUndoPutsTheFrameBackExactly) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  Drag(PathDrag());
  const std::vector<UInt8> painted = Frame();
  const std::vector<Change> changes = Changes(before);
  ASSERT_FALSE(changes.empty()) << "the drag painted nothing";
  bool middle = false;
  for (const Change& c : changes) {
    middle = middle || (c.x == 30 && c.y == 20);
    ASSERT_TRUE(std::abs(c.y - 20) <= 6 && c.x >= 4 && c.x <= 56)
        << "(" << c.x << ", " << c.y << ") is far from the path";
  }
  EXPECT_TRUE(middle) << "the path's middle is not painted";
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  EXPECT_EQ(RecordedStrokes()[0].toolId, kToolFXBrush);
  EXPECT_GE(RecordedStrokes()[0].points.size(), 3u);
  EXPECT_EQ(RecordedStrokes()[0].points[0].pressure, 255);
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before) << "Undo";
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), painted) << "Undo again redoes";
}

TEST_F(FXBrushToolTest, TheChannelTheFieldAndTheSelectionLimitWhatAStrokeChanges) {
  GrPortPtr leftKept;
  GraphicPort::NewOffscreen(leftKept, mClip->GetFrame(2)->Bounds(), kPixelFormatGrey, 0, 1);
  {
    StLockPxls lock(leftKept, kLockWrite, kLockWait);
    UInt8* m = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < leftKept->GetHeight(); ++y)
      for (SInt32 x = 0; x < leftKept->GetWidth(); ++x)
        m[y * leftKept->GetRowBytes() + x] = x < 32 ? 255 : 0;
  }
  struct Case {
    const char* name;
    SInt32 channel, kind;
    bool mask;
    std::function<bool(const Change&)> allowed;
  };
  const std::vector<Case> cases = {
      {"RGB", 0, 0, false, [](const Change& c) { return c.byte != 3; }},
      {"Red", 3, 0, false, [](const Change& c) { return c.byte == 2; }},
      {"odd rows", 0, 1, false, [](const Change& c) { return c.y % 2 == 1 && c.byte != 3; }},
      {"even rows", 0, 2, false, [](const Change& c) { return c.y % 2 == 0 && c.byte != 3; }},
      {"right of the selection", 0, 0, true, [](const Change& c) { return c.x >= 32; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintPattern(mClip->GetFrame(2), 5);
    const std::vector<UInt8> before = Frame();
    NewUndoPaintAction action(mClip, 2);
    StrokeInput path({{10, 10, 0}, {54, 30, 0}}, false);
    FXStrokeTarget target;
    target.paintChannel = c.channel;
    target.paintTargetKind = c.kind;
    if (c.mask) target.selectionMask = leftKept;
    Paint(target, path, action);
    const std::vector<Change> changes = Changes(before);
    EXPECT_GT(changes.size(), 20u);
    int wrong = 0;
    for (const Change& ch : changes)
      if (!c.allowed(ch) && wrong++ == 0)
        ADD_FAILURE() << "(" << ch.x << ", " << ch.y << ") byte " << ch.byte << " changed";
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(FXBrushToolTest, BadSettingsFailBeforeAPixelChangesAndAnEmptyInputOnlyBeeps) {
  const std::vector<UInt8> before = Frame();
  struct Case {
    SInt32 channel, kind;
    const char* words;
  };
  for (const Case& c : {Case{7, 0, "paint channel 7, 0 to 6 allowed"},
                        Case{0, 3, "paint target kind 3, 0 to 2 allowed"}}) {
    SCOPED_TRACE(c.words);
    NewUndoPaintAction action(mClip, 2);
    StrokeInput path({{10, 10, 0}, {54, 30, 0}}, false);
    FXStrokeTarget target;
    target.paintChannel = c.channel;
    target.paintTargetKind = c.kind;
    try {
      Paint(target, path, action);
      ADD_FAILURE() << "no failure";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
    EXPECT_EQ(Frame(), before);
  }
  HeadlessViewBackend backend;
  SetDefaultViewBackend(&backend);
  NewUndoPaintAction action(mClip, 2);
  StrokeInput nothing({}, false);
  FXStrokeTarget target;
  Paint(target, nothing, action);
  SetDefaultViewBackend(nullptr);
  EXPECT_EQ(backend.BeepCount(), 1);
  EXPECT_EQ(Frame(), before);
  for (SInt32 tile = 0; tile < action.GetTileCount(); ++tile)
    EXPECT_FALSE(action.IsTileSaved(tile)) << tile;
  StrokeRecord stroke;
  stroke.points.resize(3);
  StSaveFXBrushState saved;
  try {
    ReplayFXBrushStroke(&Canvas(), mClip->GetFrame(2), GrPortPtr(), stroke, 4, nullptr, false,
                        &action, false, false);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("point count 4, 0 to 3 allowed"), std::string::npos)
        << e.what();
  }
}

TEST_F(FXBrushToolTest, ARecordedStrokeReplaysAlongItsPoints) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  Drag(PathDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  PutBack(before);
  NewUndoPaintAction action(mClip, 2);
  {
    StSaveFXBrushState saved;
    ReplayFXBrushStroke(&Canvas(), mClip->GetFrame(2), GrPortPtr(), RecordedStrokes()[0], 0,
                        nullptr, false, &action, false, false);
  }
  const std::vector<Change> changes = Changes(before);
  ASSERT_FALSE(changes.empty());
  for (const Change& c : changes)
    ASSERT_TRUE(std::abs(c.y - 20) <= 6) << "(" << c.x << ", " << c.y << ")";
  action.FinishStroke();
  const std::vector<UInt8> replayed = Frame();
  action.Undo();
  EXPECT_EQ(Frame(), before);
  // The recorded list's replay: its own undo step, or inside a command's step over the frame as
  // it found it.
  for (bool undoStep : {true, false}) {
    SCOPED_TRACE(undoStep);
    PutBack(before);
    EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), RecordedStrokes()[0], false, 0,
                           false, undoStep),
              0);
    EXPECT_EQ(Frame(), replayed);
  }
  PutBack(replayed);
  EXPECT_TRUE(mFilm->ObeyCommand(cmd_Undo, nullptr));
  EXPECT_EQ(Frame(), before) << "Undo of the list's replay";
}

// On a Transparent clip see-through left of x 30, Preserve Transparency keeps the see-through
// pixels see-through under the FX brush, live and replayed with the clip's setting off by then:
// the engine paints their colour as over an opaque ground and keeps their alpha 0. Off, the
// stroke makes them opaque.
TEST_F(FXBrushToolTest, PreserveTransparencyKeepsTheSeeThroughPixelsSeeThroughLiveAndReplayed) {
  ClipParams settings;
  mClip->GetSettings(settings);
  settings.transparent = true;
  ASSERT_EQ(mClip->ApplySettings(settings), noErr);
  {
    const GrPortPtr& frame = mClip->GetFrame(2);
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) base[y * frame->GetRowBytes() + x * 4 + 3] = x < 30 ? 0 : 255;
  }
  const std::vector<UInt8> before = Frame();
  // The see-through pixels' alpha bytes the stroke changed.
  const auto seeThroughChanged = [&] {
    int n = 0;
    for (const Change& c : Changes(before)) n += c.x < 30 && c.byte == 3 ? 1 : 0;
    return n;
  };
  const auto opaqueChanged = [&] {
    int n = 0;
    for (const Change& c : Changes(before)) n += c.x >= 30 ? 1 : 0;
    return n;
  };
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  mClip->SetPreserveTransparency(true);
  Drag(PathDrag());
  EXPECT_EQ(seeThroughChanged(), 0) << "live";
  EXPECT_GT(opaqueChanged(), 20) << "live";
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  PutBack(before);
  mClip->SetPreserveTransparency(false);
  EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), RecordedStrokes()[0], false, 0, false,
                         false),
            0);
  EXPECT_EQ(seeThroughChanged(), 0) << "replayed";
  EXPECT_GT(opaqueChanged(), 20) << "replayed";
  PutBack(before);
  Drag(PathDrag());
  EXPECT_GT(seeThroughChanged(), 20) << "Preserve Transparency off";
}

// The engine's brush field by field (the snapshot's padding is not the brush's).
std::vector<UInt8> EngineBrush() {
  FXBrushSnapshot s;
  TakeFXBrushSnapshot(&s);
  std::vector<UInt8> out;
  const auto put = [&](const auto& v) {
    const UInt8* b = reinterpret_cast<const UInt8*>(&v);
    out.insert(out.end(), b, b + sizeof v);
  };
  for (const FXBrushSnapshot::End& e : s.ends) {
    put(e.color), put(e.size), put(e.spacing), put(e.opacity), put(e.feather);
    put(e.effectAmount[0]), put(e.effectAmount[1]), put(e.tint);
  }
  put(s.tracked), put(s.angle), put(s.featherType), put(s.effectType[0]), put(s.effectType[1]);
  put(s.borderOn), put(s.borderWidth), put(s.borderColor);
  for (int32_t d : s.dynamics) put(d);
  return out;
}

FSSpec SpecOf(const std::string& path) {
  FSSpec f = {0, 0, {0}};
  f.name[0] = UInt8(path.size());
  std::memcpy(f.name + 1, path.data(), path.size());
  return f;
}

TEST_F(FXBrushToolTest, ARecordedStrokeCarriesTheBrushTheOptionsShaped) {
  mSize.SetValue(12);
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  Drag(PathDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  const StrokeRecord& stroke = RecordedStrokes()[0];
  EXPECT_EQ(stroke.hasFxBrush, 1);
  EXPECT_EQ(stroke.fxBrushFile.name[0], 0) << "no preset chosen";
  FXBrushSettings engine;
  CaptureFXBrushSettings(engine);
  EXPECT_EQ(stroke.fxSettings.sizeA, 12.0f);
  EXPECT_EQ(stroke.fxSettings.sizeA, engine.sizeA);
  EXPECT_EQ(stroke.fxSettings.featherType, engine.featherType);
}

// The replay paints with the recorded brush (size 8 stays near the path where the engine's 40
// would not) and leaves the user's brush exactly as it was; with the current settings the
// options' brush (24) paints.
TEST_F(FXBrushToolTest, AReplayPaintsWithTheRecordedBrushAndGivesTheUsersBack) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  Drag(PathDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  const StrokeRecord stroke = RecordedStrokes()[0];
  mSize.SetValue(40);
  SyncFXBrushFromOptions(mOptions, true);
  const std::vector<UInt8> users = EngineBrush();
  // The options move on without the engine: the current settings' replay takes them, and the
  // engine's brush must still come back as it was.
  mSize.SetValue(24);
  struct Case {
    const char* name;
    bool useCurrent, list;
    int reach;  // rows from the path, at most (recorded) or at least (current)
  } cases[] = {{"recorded", false, false, 6},
               {"recorded, from the list", false, true, 6},
               {"current settings", true, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutBack(before);
    const SInt16 result = c.list ? RenderRecordedStrokes(Canvas(), GrPortPtr(), GrPortPtr(),
                                                         {stroke}, c.useCurrent, 0, false, true)
                                 : ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), stroke,
                                                c.useCurrent, 0, false, true);
    EXPECT_EQ(result, 0);
    int reach = 0;
    for (const Change& ch : Changes(before)) reach = std::max(reach, std::abs(ch.y - 20));
    if (c.useCurrent)
      EXPECT_GE(reach, c.reach);
    else
      EXPECT_LE(reach, c.reach);
    EXPECT_GT(reach, 0);
    EXPECT_EQ(EngineBrush(), users) << "the user's brush changed";
  }
  EXPECT_TRUE(mBoxes.shown.empty());
}

// A preset that loads is taken without a word; a missing one warns once per outermost saved
// state, paints nothing and fails; outside any saved state the replay refuses.
TEST_F(FXBrushToolTest, TheRecordedPresetIsLoadedAndAMissingOneWarnsOncePerScope) {
  const std::vector<UInt8> before = Frame();
  ToolRegistry::Get().SelectTool(kToolFXBrush, nullptr);
  Drag(PathDrag());
  ASSERT_EQ(RecordedStrokes().size(), 1u);
  PutBack(before);
  StrokeRecord stroke = RecordedStrokes()[0];
  const std::string saved = ::testing::TempDir() + "fxrec-replay.fxb";
  ASSERT_EQ(FXEngineSavePreset(saved.c_str(), 0, 0), 0);
  stroke.fxBrushFile = SpecOf(saved);
  EXPECT_EQ(ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), stroke, false, 0, false, true), 0);
  EXPECT_FALSE(Changes(before).empty());
  EXPECT_TRUE(mBoxes.shown.empty());
  std::remove(saved.c_str());

  PutBack(before);
  stroke.fxBrushFile = SpecOf(saved);  // gone now
  const auto failing = [&] {
    try {
      ReplayStroke(Canvas(), GrPortPtr(), GrPortPtr(), stroke, false, 0, false, true);
      ADD_FAILURE() << "no failure";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_NE(std::string(e.what()).find("could not be loaded"), std::string::npos) << e.what();
    }
  };
  {
    StSaveFXBrushState scope;
    failing();
    failing();
  }
  failing();
  EXPECT_EQ(Frame(), before);
  ASSERT_EQ(mBoxes.shown.size(), 2u);
  EXPECT_EQ(mBoxes.shown[0],
            "Error: One or more saved FXBrush files referenced in this recorded brushstroke cannot "
            "be found.");

  NewUndoPaintAction action(mClip, 2);
  try {
    ReplayFXBrushStroke(&Canvas(), mClip->GetFrame(2), GrPortPtr(), RecordedStrokes()[0], 0,
                        nullptr, false, &action, false, false);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("no saved brush state"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Frame(), before);
}

TEST_F(FXBrushToolTest, APatchPreviewLeavesTheFrameAndAnAppliedPatchIsUndoneWithTheStroke) {
  const std::vector<UInt8> before = Frame();
  GrPortPtr green;
  GraphicPort::NewOffscreen(green, mClip->GetFrame(2)->Bounds(), kPixelFormatBGRA, 0, 1);
  {
    StLockPxls lock(green, kLockWrite, kLockWait);
    UInt8* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 i = 0; i < green->GetRowBytes() * green->GetHeight(); ++i)
      p[i] = i % 4 == 1 ? 200 : 7;
  }
  const Rect area{4, 8, 12, 20};  // top, left, bottom, right
  FilmFXBrushBuffer noUndo(&Canvas(), nullptr);
  GrPortPtr base;
  noUndo.GetBasePort(&base);
  EXPECT_FALSE(base) << "no undo step, no unpainted copy";
  noUndo.PreviewPatch(&area, &green, -1);
  EXPECT_EQ(Frame(), before) << "the preview kept the patch";
  try {
    noUndo.ApplyPatch(&area, &green, -1);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), 678);
    EXPECT_NE(std::string(e.what()).find("no undo step"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Frame(), before);

  NewUndoPaintAction action(mClip, 2);
  FilmFXBrushBuffer buffer(&Canvas(), &action);
  buffer.ApplyPatch(&area, &green, 0);  // the blue bytes only
  const std::vector<Change> changes = Changes(before);
  ASSERT_FALSE(changes.empty());
  for (const Change& c : changes)
    ASSERT_TRUE(c.byte == 0 && c.x >= 8 && c.x < 20 && c.y >= 4 && c.y < 12)
        << "(" << c.x << ", " << c.y << ") byte " << c.byte;
  action.FinishStroke();
  action.Undo();
  EXPECT_EQ(Frame(), before);
  try {
    FilmFXBrushBuffer none(nullptr, &action);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
  }
}

// The engine's work port needs the image memory a clip test sets up: without it, run alone, the
// engine could not start.
class FXBrushOptions : public ClipTest {};

TEST_F(FXBrushOptions, AnOptionSetsTheLargerEndAndTheOtherKeepsItsProportion) {
  EnsureFXEngineStarted();
  ToolOptions options;
  struct Stop {
    ~Stop() { ShutdownFXBrushEngine(); }
  } stop;
  struct Case {
    const char* name;
    int32_t source;
    float a, b;
    SInt32 option;
    double wantA, wantB;
  };
  const std::vector<Case> cases = {
      {"constant", 0, 20, 40, 50, 50, 40},
      {"pressure, B larger", 1, 20, 40, 80, 40, 80},
      {"pressure, A larger", 1, 60, 30, 80, 80, 40},
      {"equal ends", 1, 30, 30, 80, 80, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LControl size(SPaneInfo{}, 0, c.option, 1, 999);
    options.LinkSlots(ToolOptionSlots{nullptr, &size, nullptr, nullptr, nullptr});
    FXEngineSetDynamics(2, c.source);
    FXEngineSetSize(c.a, 0);
    FXEngineSetSize(c.b, 1);
    SyncFXBrushFromOptions(options, false);
    EXPECT_DOUBLE_EQ(FXEngineGetSize(0), c.wantA);
    EXPECT_DOUBLE_EQ(FXEngineGetSize(1), c.wantB);
  }
  LControl spacing(SPaneInfo{}, 0, 25, 0, 100);
  options.LinkSlots(ToolOptionSlots{nullptr, nullptr, nullptr, nullptr, &spacing});
  FXEngineSetDynamics(3, 0);
  SyncFXBrushSpacingFromOptions(options);
  EXPECT_NEAR(FXEngineGetSpacing(0), 749.25, 1e-3);
  FXEngineSetDynamics(2, 0);
}

}  // namespace
