// Continuous curve drawing with the rotospline tool on the headless backend: one press starts a
// run in which each further press adds a point on a whole image pixel, a last point follows the
// mouse between presses, a press on the first point closes the curve, and Escape ends the run
// keeping the points placed so far.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/rotosplines/RotosplineTool.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "roto/CurveClass.h"
#include "roto/MultiCurves.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/undo/FixedUndoFallback.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "ui/UIClasses.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"

namespace {

constexpr int kEscape = 0x1B;

// The mouse and the Escape key follow a script, one step per pause; the curve's points are
// read at each step, so what the following point did between presses can be seen.
class ScriptedInput : public MouseSource, public ToolboxKeySource {
 public:
  struct Step {
    SInt16 h, v;  // port coordinates
    bool down, escape;
  };
  explicit ScriptedInput(std::vector<Step> steps) : mSteps(std::move(steps)) {
    SetMouseSource(this);
    SetToolboxKeySource(this);
  }
  ~ScriptedInput() override {
    SetMouseSource(nullptr);
    SetToolboxKeySource(nullptr);
  }
  bool StillDown() override { return Now().down; }
  Point GetMouse(const LWindow*) override { return Point{Now().v, Now().h}; }
  UInt16 GetModifiers() override { return 0; }
  void Pause() override {
    if (watch) watch();
    if (mAt + 1 < mSteps.size())
      ++mAt;
    else
      ended = true;
  }
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int key) override { return key == kEscape && Now().escape; }
  bool GetReleasePoint(const LWindow*, Point& outWhere) override {
    if (!release) return false;
    outWhere = Point{release->v, release->h};
    return true;
  }

  std::function<void()> watch;
  bool ended = false;           // the script ran out: a run that never ended
  std::optional<Step> release;  // where the button came up, past the last step polled

 private:
  const Step& Now() const { return mSteps[mAt]; }
  std::vector<Step> mSteps;
  size_t mAt = 0;
};

struct Finder : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph != nullptr && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

class RotosplineDrawTest : public ClipTest {
 protected:
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };
  static void SetUpTestSuite() {
    Resources::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
    RegisterControlClasses();
  }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }

  void SetUp() override {
    ClipTest::SetUp();
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 1},
                                   kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mGraph = std::make_unique<CorvaxCompGraph>();
    // Ids from the test's project, as a composition in it takes them; not in its bin, so that the
    // test keeps the composition.
    mGraph->TakeIDSource(mProject.get());
    mLayer = &mGraph->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mSource));
    mFinder.graph = &mGraph->GetNodeGraph();
    mGraph->GetNodeGraph().SetGraphFinder(&mFinder);
    // The canvas finds its linked layer's composition up its window's chain.
    mLent.Lend<NodeGraphFinder>(&mFinder);
    // Steps the windows' chain holds no undo commander for go to the test's document.
    mLent.Lend<UndoFallback>(&mUndoFallback);
    mRoot.LendServices(&mLent);
    mDoc = new ClipDoc(&mRoot, ClipRef(mClip.get()));
    mCanvas = dynamic_cast<FilmClass*>(mDoc->GetView());
    ASSERT_NE(mCanvas, nullptr);
    mCanvas->LinkLayer(mLayer);
    mTool.SetContinuousDrawing(true);
  }
  void TearDown() override {
    delete mDoc;
    mGraph.reset();
    mClip.reset();
    ClipTest::TearDown();
  }
  // The port point showing the image point (x, y), a quarter pixel in.
  ScriptedInput::Step At(double x, double y, bool down, bool escape = false) {
    const ClipViewGeometry& g = mCanvas->GetGeometry();
    const Rect frame = mCanvas->GetFrameRect();
    const double zoom = g.GetZoom();
    return {SInt16(x * zoom + g.GetOriginH() - g.GetScrollH() + frame.left),
            SInt16(y * zoom + g.GetOriginV() - g.GetScrollV() + frame.top), down, escape};
  }
  void Press(const ScriptedInput::Step& first) {
    SMouseDownEvent event{};
    event.whereWindow = Point{first.v, first.h};
    const Rect frame = mCanvas->GetFrameRect();
    event.whereLocal = Point{SInt16(first.v - frame.top), SInt16(first.h - frame.left)};
    mTool.Click(*mCanvas, event);
  }
  CurveClass* Curve() { return mLayer->GetRotoMatteNode().GetMultiCurves().GetCurrentCurve(); }
  std::vector<CurveFloatPoint> Anchors() {
    std::vector<CurveFloatPoint> out;
    if (CurveClass* c = Curve()) {
      StKeyShape shape(*c, 1);
      if (shape.Get() != nullptr)
        for (const CurvePoint& p : *shape.Get()) out.push_back(p.anchor);
    }
    return out;
  }

  std::unique_ptr<Clip> mClip;
  comptest::PatternClip mSource{{7, 1}, 64, 48, comptest::Solid};
  std::unique_ptr<CorvaxCompGraph> mGraph;
  CompLayer* mLayer = nullptr;
  Finder mFinder;
  ServiceSet mLent;
  LCommander mRoot;
  UndoDocument mUndo;
  FixedUndoFallback mUndoFallback{mUndo};
  ClipDoc* mDoc = nullptr;
  FilmClass* mCanvas = nullptr;
  RotosplineTool mTool;
};

bool Same(const std::vector<CurveFloatPoint>& a, const std::vector<CurveFloatPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(RotosplineDrawTest, PressesAddPointsTheLastFollowsTheMouseAndTheFirstPointCloses) {
  // Four presses on the corners of a rectangle, the mouse moving between them, then a press
  // on the first corner. Points land on whole pixels: the presses are a quarter pixel in.
  ScriptedInput input({
      At(10.25, 8.25, true),
      At(10.25, 8.25, false),
      At(30.5, 9.5, false),  // between presses the last point follows
      At(40.25, 8.25, false),
      At(40.25, 8.25, true),
      At(40.25, 8.25, false),
      At(40.25, 30.25, false),
      At(40.25, 30.25, true),
      At(40.25, 30.25, false),
      At(10.25, 30.25, false),
      At(10.25, 30.25, true),
      At(10.25, 30.25, false),
      At(10.25, 8.25, false),
      At(10.25, 8.25, true),
      At(10.25, 8.25, false),
  });
  std::vector<std::vector<CurveFloatPoint>> seen;
  input.watch = [&] { seen.push_back(Anchors()); };
  Press(At(10.25, 8.25, true));
  ASSERT_FALSE(input.ended) << "the run did not end at the first point";
  ASSERT_NE(Curve(), nullptr);
  EXPECT_TRUE(Curve()->IsClosed());
  EXPECT_TRUE(Same(Anchors(), {{10, 8}, {40, 8}, {40, 30}, {10, 30}}));
  EXPECT_EQ(mTool.GetMode(), kRotoMovePoint);
  // While the mouse was at (30.5, 9.5) between the first two presses, a second point stood
  // there, on its pixel.
  bool followed = false;
  for (const auto& points : seen) followed |= Same(points, {{10, 8}, {30, 9}});
  EXPECT_TRUE(followed);
  // The run was one undo step: undone, the curve is gone.
  UndoStack& stack = mUndo.attachment->GetStack();
  ASSERT_TRUE(stack.CanUndo());
  stack.Undo();
  EXPECT_EQ(mLayer->GetRotoMatteNode().GetMultiCurves().GetCount(), 0);
  EXPECT_FALSE(stack.CanUndo());
}

// A point dragged with Move Point ends where the button came up, though the last moves and the
// release came between two polls (a quick drag on a busy machine).
TEST_F(RotosplineDrawTest, AMovedPointEndsWhereTheButtonCameUpPastTheLastPoll) {
  {
    ScriptedInput draw({At(10.25, 8.25, true), At(10.25, 8.25, false), At(40.25, 8.25, true),
                        At(40.25, 8.25, false), At(40.25, 30.25, true), At(40.25, 30.25, false),
                        At(10.25, 8.25, true), At(10.25, 8.25, false)});
    Press(At(10.25, 8.25, true));
    ASSERT_FALSE(draw.ended);
  }
  ASSERT_EQ(mTool.GetMode(), kRotoMovePoint);
  ASSERT_TRUE(Same(Anchors(), {{10, 8}, {40, 8}, {40, 30}}));
  ScriptedInput drag({At(41.25, 8.25, true), At(41.25, 8.25, false)});
  drag.release = At(46.25, 12.25, false);
  Press(At(40.25, 8.25, true));
  EXPECT_TRUE(Same(Anchors(), {{10, 8}, {46, 12}, {40, 30}}))
      << "the point stopped at the last poll, not at the release";
}

TEST_F(RotosplineDrawTest, EscapeEndsTheRunWithoutThePointThatFollowed) {
  ScriptedInput input({
      At(10.25, 8.25, true),
      At(10.25, 8.25, false),
      At(40.25, 8.25, true),
      At(40.25, 8.25, false),
      At(20, 20, false),
      At(20, 20, false, true),
      At(20, 20, false, true),
  });
  Press(At(10.25, 8.25, true));
  ASSERT_FALSE(input.ended) << "Escape did not end the run";
  ASSERT_NE(Curve(), nullptr);
  EXPECT_FALSE(Curve()->IsClosed());
  EXPECT_TRUE(Same(Anchors(), {{10, 8}, {40, 8}}));
  EXPECT_EQ(mTool.GetMode(), kRotoDrawPath);
}

TEST_F(RotosplineDrawTest, APressOutsideTheCanvasEndsTheRun) {
  const Rect frame = mCanvas->GetFrameRect();
  const SInt16 outside = SInt16(frame.right + 5);
  ScriptedInput input({
      At(10.25, 8.25, true),
      At(10.25, 8.25, false),
      At(40.25, 8.25, true),
      At(40.25, 8.25, false),
      {outside, 10, false, false},
      {outside, 10, true, false},
      {outside, 10, false, false},
  });
  Press(At(10.25, 8.25, true));
  ASSERT_FALSE(input.ended) << "the press outside did not end the run";
  EXPECT_TRUE(Same(Anchors(), {{10, 8}, {40, 8}}));
  EXPECT_FALSE(Curve()->IsClosed());
}

}  // namespace
