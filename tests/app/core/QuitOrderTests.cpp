// Quitting the program with a composition window open whose paint layer was painted, in the
// order the program goes down: the project's documents, then the port system. The window's
// document goes before the composition it shows (its destructor wrote into the freed composition
// when the project document deleted it only after the project), and the port system's shutdown
// finds nothing left that points into freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/core/AppPlatform.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/StartupServices.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/KeyState.h"
#include "app/shell/StartupPreferences.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LDocument.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "viewers/comp/CompView.h"

namespace {

// Every save question answered Don't Save.
class DontSave : public LDocumentQuestions {
 public:
  SInt16 AskSaveChanges(ConstStr255Param) override { return kSaveChangesDontSave; }
  bool AskSaveFile(ConstStr255Param, ConstStr255Param, FSSpec&) override { return false; }
  bool AskRevert(ConstStr255Param) override { return false; }
};

// Whether a composition window still showed the composition when the composition died.
class DeathWatch : public LListener {
 public:
  explicit DeathWatch(CorvaxCompGraph& composition) : mComposition(&composition) {
    composition.AddListener(this);
  }
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_BroadcasterDied || ioParam != static_cast<LBroadcaster*>(mComposition))
      return;
    died = true;
    windowOpen = FindCompViewDoc(*mComposition) != nullptr;
  }
  bool died = false;
  bool windowOpen = false;

 private:
  CorvaxCompGraph* mComposition;
};

// No key down and none toggled, whatever the real keyboard of the test's desktop holds (a key
// another program's test left down would make the press a pick or a straight line).
struct NoKeys : ToolboxKeySource {
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int) override { return false; }
};

// The mouse held down along composition pixels, read once per position.
struct DragScript : MouseSource {
  std::vector<Point> points;
  size_t next = 0;
  bool StillDown() override { return next < points.size(); }
  Point GetMouse(const LWindow*) override { return points[std::min(next++, points.size() - 1)]; }
  UInt16 GetModifiers() override { return 0; }
};

std::vector<UInt8> FrameBytes(Clip& clip, SInt32 frame) {
  GrPortPtr port = clip.GetFrame(frame);
  StLockPxls lock(port, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  return std::vector<UInt8>(base, base + size_t(port->GetRowBytes()) * size_t(port->GetHeight()));
}

class QuitOrder : public AppResourceTest {
 protected:
  void SetUp() override {
    RegisterAppClasses();
    SetDocumentQuestions(&questions);
    SetMessageBoxService(&boxes);
    ResetStartupServicesForTesting();
    SetGWorldBudgetForTesting(64u << 20);
    SetReferenceBudgetForTesting(64 << 20);
    SetToolboxKeySource(&keys);
  }
  void TearDown() override {
    SetMouseSource(nullptr);
    app.reset();
    LCommander::SwitchTarget(nullptr);
    SetMessageBoxService(nullptr);
    SetDocumentQuestions(nullptr);
    ClearStreamClassRegistry();
    SetToolboxKeySource(nullptr);
  }

  NoKeys keys;
  DontSave questions;
  RecordingMessageBoxService boxes;
  HeadlessAppPlatform platform;
  std::unique_ptr<CZoetropeApp> app;
};

TEST_F(QuitOrder, ACompositionWindowGoesBeforeItsCompositionAndThePortsShutDownAfter) {
  app = std::make_unique<CZoetropeApp>(platform, std::string());
  Project& project = *ProjectDocument()->GetProject();
  auto* shot = new Clip("shot", Rect{0, 0, 20, 40}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                        1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(project.AddClip(ClipRef(shot)));
  for (SInt32 frame = 1; frame <= 3; ++frame) {
    GrPortPtr port = shot->GetFrame(frame);
    StLockPxls lock(port, kLockWrite, kLockWait);
    std::memset(lock.GetBaseAddr(), 0x80, size_t(port->GetRowBytes()) * size_t(port->GetHeight()));
  }
  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 100, 160});
  composition->SetDuration(3);
  project.AddComposition(composition);
  NodeGraph& graph = composition->GetNodeGraph();
  // The layer over the project's own source of the clip, as a dropped clip row makes it.
  ClipFrameSource* source = composition->GetClips()->FindClip(shot->GetObjectID());
  ASSERT_NE(source, nullptr);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(source));
  graph.SetPaintLayer(&layer);
  DeathWatch watch(*composition);

  // Windows > Composite's way: a document under the project's.
  project.GetRootBin().OpenCompositionWindow(*composition);
  CompViewDoc* doc = FindCompViewDoc(*composition);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetSuperCommander(), ProjectDocument());
  CompView& view = *doc->GetCompView();
  ClipView::MakeFrontmost(&view);
  view.RenderFrame();

  // A brush stroke across the layer (centred in the composition, over x 60 to 100, y 40 to 60).
  ToolRegistry::Get().SelectTool(kToolBrush, app.get());
  const std::vector<UInt8> before = FrameBytes(*shot, 1);
  DragScript drag;
  for (DPoint c : std::vector<DPoint>{{70, 45}, {75, 46}, {82, 50}, {90, 52}}) {
    const DPoint v = view.GetMapping().CompToView(c);
    const Rect frame = view.GetFrameRect();
    const ClipViewGeometry& g = view.GetGeometry();
    drag.points.push_back(
        Point{SInt16(v.y - g.GetScrollV() + frame.top), SInt16(v.x - g.GetScrollH() + frame.left)});
  }
  SetMouseSource(&drag);
  SMouseDownEvent press{};
  press.whereWindow = press.whereLocal = drag.points.front();
  view.PortToLocalPoint(press.whereLocal);
  view.ClickSelf(press);
  SetMouseSource(nullptr);
  ASSERT_NE(FrameBytes(*shot, 1), before) << "the stroke painted nothing";
  view.RenderFrame();

  // File > Exit, saving nothing.
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Quit));
  ASSERT_TRUE(app->IsQuitting());
  ASSERT_TRUE(watch.died);
  EXPECT_FALSE(watch.windowOpen) << "the composition went while its window still showed it";
  app.reset();

  ShutdownPortSystem();
  EXPECT_TRUE(GetOffscreenPortList().empty());
  InitPortSystem();
}

}  // namespace
