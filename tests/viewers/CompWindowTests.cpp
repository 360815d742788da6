// The composition window as the view reader makes it, on the headless backend: the rendered frame,
// a drag of the front layer by the mouse with its one undo step, and a clip row dropped as a new
// layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anim/Keyframe.h"
#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "app/tools/PaintTools.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/undo/UndoCommander.h"
#include "clip/PaintChannel.h"
#include "clip/SuperCloneSettings.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompActions.h"
#include "graphics/PortUtilities.h"
#include "paint/tools/SpecialMouseTool.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/ColorPicker.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/undo/FixedUndoFallback.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UIClasses.h"
#include "ui/bin/BinDragFlavor.h"
#include "ui/buttons/MultiModeButton.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/Captions.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/clip/InfoView.h"
#include "viewers/comp/CompView.h"
#include "viewers/comp/CompViewState.h"
#include "viewers/comp/LayerDrag.h"
#include "viewers/comp/OverlayColors.h"

namespace {

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

struct ProjectGraph : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    return graph && graph->GetGraphID() == id ? graph : nullptr;
  }
  NodeGraph* graph = nullptr;
};

comptest::PatternClip* gDropped = nullptr;

void Red(SInt32, SInt32, SInt32, UInt8* p) {
  p[0] = 0;
  p[1] = 0;
  p[2] = 255;
  p[3] = 255;
}

class CompWindowTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
    RegisterCompViewClasses();
    RegisterControlClasses();
    RegisterParameterValueClasses();
    RegisterKeyframeClasses();
    RegisterKeyframedParameterClasses();
    RegisterUIAttributesClasses();
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  // A 160 x 100 composition: a 40 x 20 layer at the back, a 20 x 20 red one in front at (120, 50).
  void SetUp() override {
    ClipTest::SetUp();
    mComposition = std::make_unique<CorvaxCompGraph>();
    mComposition->TakeIDSource(mProject.get());  // the test keeps it out of the project's bin
    mComposition->SetName("comp");
    mComposition->SetBounds(Rect{0, 0, 100, 160});
    NodeGraph& graph = Graph();
    mFinder.graph = &graph;
    graph.SetGraphFinder(&mFinder);
    graph.SetParameterFinder(&mParameters);
    mBack = &graph.AddLayer(std::make_unique<CompLayer>(&mBackClip));
    mFront = &graph.AddLayer(std::make_unique<CompLayer>(&mFrontClip));
    SetLayerPosition(*mFront, 120, 50, graph.GetCurrentTime());
    gDropped = &mDropClip;
    mServices.clipFinder = [](const ObjectID& id) -> ClipFrameSource* {
      return id == gDropped->GetClipID() ? gDropped : nullptr;
    };
    mLent.Lend(&mServices);
    // Steps the windows' chain holds no undo commander for go to the test's document.
    mLent.Lend<UndoFallback>(&mUndoFallback);
    mRoot.LendServices(&mLent);
    mDoc = new CompViewDoc(&mRoot, *mComposition);
    mView = mDoc->GetCompView();
  }
  void TearDown() override {
    delete mDoc;
    mComposition.reset();
    ClipTest::TearDown();
  }
  NodeGraph& Graph() { return mComposition->GetNodeGraph(); }
  // The port point of a composition pixel.
  Point PortOf(double x, double y) {
    const DPoint v = mView->GetMapping().CompToView({x, y});
    const Rect frame = mView->GetFrameRect();
    const ClipViewGeometry& g = mView->GetGeometry();
    return Point{SInt16(v.y - g.GetScrollV() + frame.top),
                 SInt16(v.x - g.GetScrollH() + frame.left)};
  }
  void Drag(Point from, Point to) {
    uitest::ScriptedMouse mouse({{from.h, from.v, 0},
                                 {SInt16((from.h + to.h) / 2), SInt16((from.v + to.v) / 2), 0},
                                 {to.h, to.v, 0}});
    SMouseDownEvent event{};
    event.whereWindow = from;
    mView->ClickSelf(event);
  }
  const UInt8* Shown(SInt32 x, SInt32 y) {
    mView->RenderFrame();
    GrPortPtr port = mView->GetClip().GetFrame(1);
    pixels = std::make_unique<StPxlAccess<UInt32>>(port, kLockRead);
    return reinterpret_cast<const UInt8*>(pixels->Row(y) + x);
  }

  comptest::PatternClip mBackClip{{5, 1}, 40, 20, comptest::Solid};
  comptest::PatternClip mFrontClip{{5, 2}, 20, 20, Red};
  comptest::PatternClip mDropClip{{5, 3}, 10, 10, Red};
  // Green counts the clip's frames.
  comptest::PatternClip mCountingClip{{5, 4}, 10, 10, [](SInt32 frame, SInt32, SInt32, UInt8* p) {
                                        p[0] = 0, p[1] = UInt8(frame * 10), p[2] = 0, p[3] = 255;
                                      }};
  std::unique_ptr<CorvaxCompGraph> mComposition;
  ProjectGraph mFinder;
  CompParameterFinder mParameters{mFinder};
  UndoDocument mUndo;
  FixedUndoFallback mUndoFallback{mUndo};
  CompLayer* mBack = nullptr;
  CompLayer* mFront = nullptr;
  // The document's chain: its root lends what the application would (the fixture's clip finder
  // stays whatever else a test lends).
  void UseServices(CompViewDocServices services) {
    services.clipFinder = mServices.clipFinder;
    mServices = services;
  }
  CompViewDocServices mServices;
  ServiceSet mLent;
  LCommander mRoot;
  CompViewDoc* mDoc = nullptr;
  CompView* mView = nullptr;
  std::unique_ptr<StPxlAccess<UInt32>> pixels;
};

// The composition's frames may be painted through its paint layer only: one that is switched on
// and whose source clip the paint canvas would let be painted.
TEST_F(CompWindowTest, FramesMayBeEditedThroughAnEnabledPaintLayerOfAnEditableClip) {
  Clip clip("shot", Rect{0, 0, 20, 40}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA, 1000, 24000,
            1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ClipLayerSource source(clip);
  CompLayer& painted = Graph().AddLayer(std::make_unique<CompLayer>(&source));
  EXPECT_FALSE(mView->CanEditFrames()) << "no paint layer";
  Graph().SetPaintLayer(mFront);
  EXPECT_FALSE(mView->CanEditFrames()) << "a paint layer whose source is no clip";
  Graph().SetPaintLayer(&painted);
  EXPECT_TRUE(mView->CanEditFrames());
  painted.SetEnabled(false);
  EXPECT_FALSE(mView->CanEditFrames()) << "switched off";
  painted.SetEnabled(true);
  clip.SetProxy(true, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  EXPECT_FALSE(mView->CanEditFrames()) << "a scaled proxy of the clip";
  Graph().SetPaintLayer(nullptr);
  Graph().RemoveLayer(painted.GetObjectID());
}

TEST_F(CompWindowTest, ShowsTheCompositionFrame) {
  ASSERT_NE(mView, nullptr);
  EXPECT_EQ(FindCompViewDoc(*mComposition), mDoc);
  Str255 title;
  mDoc->GetWindow()->GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "comp");
  EXPECT_EQ(Shown(120, 50)[2], 255);  // the front layer
  EXPECT_EQ(Shown(80, 50)[1], 80);    // the back layer at the centre
  EXPECT_EQ(Shown(5, 5)[2], 0);       // the background
}

// Close (the menu's, the window's own and its close box's) only hides the window and stops its
// playing; opening the composition again shows the same window.
TEST_F(CompWindowTest, CloseHidesTheWindowAndOpeningShowsItAgain) {
  enum Way { kDocument, kWindow };
  for (Way way : {kDocument, kWindow}) {
    SCOPED_TRACE(way == kDocument ? "the document's Close" : "the window's Close");
    AWindow* window = mDoc->GetWindow();
    ASSERT_TRUE(window->IsVisible());
    mComposition->SetPlaying(true);
    if (way == kDocument)
      EXPECT_TRUE(mDoc->ObeyCommand(cmd_Close, nullptr));
    else
      EXPECT_TRUE(window->ObeyCommand(cmd_Close, nullptr));
    EXPECT_EQ(FindCompViewDoc(*mComposition), mDoc) << "the document stays";
    EXPECT_EQ(mDoc->GetWindow(), window);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(mComposition->IsPlaying());
    EXPECT_EQ(OpenCompWindow(*mComposition, nullptr), mDoc);
    EXPECT_TRUE(window->IsVisible()) << "opened again";
  }
}

// A frame rendered at its own time is what the view shows at that time, and the view's time stays
// (the difference matte's clean plate reads a composition so).
TEST_F(CompWindowTest, RendersAFrameAtItsOwnTimeLeavingTheCurrentTime) {
  CompLayer& counting = Graph().AddLayer(std::make_unique<CompLayer>(&mCountingClip));
  SetLayerPosition(counting, 20, 80, Graph().GetCurrentTime());
  const auto bytesOf = [](const GrPortPtr& port) {
    StPxlAccess<UInt32> read(port, kLockRead);
    std::vector<UInt8> bytes;
    for (SInt32 y = 0; y < port->GetHeight(); ++y) {
      const auto* row = reinterpret_cast<const UInt8*>(read.Row(y));
      bytes.insert(bytes.end(), row, row + size_t(port->GetWidth()) * 4);
    }
    return bytes;
  };
  const SInt32 now = Graph().TimeToFrame(Graph().GetCurrentTime());
  std::vector<std::vector<UInt8>> rendered;
  for (SInt32 frame : {now, now + 4}) {
    const GrPortPtr port = mView->RenderFramePort(frame);
    ASSERT_TRUE(port);
    ASSERT_EQ(port->GetWidth(), 160);
    ASSERT_EQ(port->GetHeight(), 100);
    rendered.push_back(bytesOf(port));
  }
  EXPECT_EQ(Graph().TimeToFrame(Graph().GetCurrentTime()), now);
  const size_t at = (size_t(80) * 160 + 20) * 4;
  EXPECT_NE(rendered[0][at + 1], rendered[1][at + 1]) << "the counting layer did not move on";
  for (int i = 0; i < 2; ++i) {
    Graph().SetCurrentTime(Graph().FrameToTime(now + 4 * i));
    mView->RenderFrame();
    Clip& output = mView->GetClip();
    EXPECT_EQ(output.GetCurrentFrame(), now + 4 * i) << "the window shows the composition's frame";
    EXPECT_EQ(bytesOf(output.GetFrame(output.GetCurrentFrame())), rendered[size_t(i)]) << i;
  }
}

TEST_F(CompWindowTest, DraggingACornerScalesTheFrontLayerAndTheBodyMovesItOneUndoEach) {
  // A click selects it; its handles take clicks only while it is selected.
  Drag(PortOf(125, 45), PortOf(125, 45));
  EXPECT_TRUE(mFront->IsSelected());
  EXPECT_FALSE(mBack->IsSelected());
  // The front layer's bottom-right corner (130, 60), dragged 10 further out on both axes.
  Drag(PortOf(130, 60), PortOf(140, 70));
  LayerPlacement p = PlaceLayer(*mFront, Graph().GetCurrentTime());
  EXPECT_NEAR(p.scaleX, 2, 0.05);
  EXPECT_NEAR(p.scaleY, 2, 0.05);
  EXPECT_EQ(Shown(138, 50)[2], 255);  // covered by the scaled layer only
  // Inside the body, away from the anchor and the handles.
  Drag(PortOf(105, 40), PortOf(95, 35));
  p = PlaceLayer(*mFront, Graph().GetCurrentTime());
  EXPECT_NEAR(p.position.x, 110, 0.6);
  EXPECT_NEAR(p.position.y, 45, 0.6);
  UndoStack& stack = mUndo.attachment->GetStack();
  stack.Undo();
  p = PlaceLayer(*mFront, Graph().GetCurrentTime());
  EXPECT_NEAR(p.position.x, 120, 1e-3);
  EXPECT_NEAR(p.scaleX, 2, 0.05);
  stack.Undo();
  p = PlaceLayer(*mFront, Graph().GetCurrentTime());
  EXPECT_DOUBLE_EQ(p.scaleX, 1);
  EXPECT_EQ(Shown(138, 50)[2], 0);
  EXPECT_FALSE(stack.CanUndo());
}

TEST_F(CompWindowTest, AClickWithoutMovementSelectsAndRecordsNothing) {
  Drag(PortOf(80, 45), PortOf(80, 45));
  EXPECT_TRUE(mBack->IsSelected());
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo());
}

TEST_F(CompWindowTest, APressOnNoLayerLetsGoOfTheSelectedOnesAndShiftKeepsThem) {
  Drag(PortOf(125, 45), PortOf(125, 45));
  ASSERT_TRUE(mFront->IsSelected());
  // Shift adds, so a Shift press on nothing keeps what is selected.
  uitest::ScriptedMouse mouse({{PortOf(20, 85).h, PortOf(20, 85).v, 0}});
  SMouseDownEvent event{};
  event.whereWindow = PortOf(20, 85);
  event.macEvent.modifiers = shiftKey;
  mView->ClickSelf(event);
  EXPECT_TRUE(mFront->IsSelected());
  Drag(PortOf(20, 85), PortOf(20, 85));
  EXPECT_FALSE(mFront->IsSelected());
  EXPECT_FALSE(mBack->IsSelected());
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo());
}

TEST_F(CompWindowTest, ADroppedClipRowBecomesASelectedLayerWhereItWasDropped) {
  SDragData drag;
  drag.items.push_back({kClipRowDragFlavor, {0, 0, 0, 5, 0, 0, 0, 3}});
  drag.dropWhere = PortOf(30, 70);
  ASSERT_TRUE(mView->DragIsAcceptable(drag));
  ASSERT_TRUE(mView->ReceiveDragItems(drag));
  ASSERT_EQ(Graph().GetLayerCount(), 3);
  CompLayer& dropped = Graph().GetLayer(2);
  EXPECT_EQ(dropped.GetInputNode().GetClip(), &mDropClip);
  EXPECT_EQ(Graph().GetSelectedLayers(), std::vector<CompLayer*>{&dropped});
  LayerPlacement p = PlaceLayer(dropped, Graph().GetCurrentTime());
  EXPECT_NEAR(p.position.x, 30, 0.6);
  EXPECT_NEAR(p.position.y, 70, 0.6);
  EXPECT_EQ(Shown(30, 70)[2], 255);
  mUndo.attachment->GetStack().Undo();
  EXPECT_EQ(Graph().GetLayerCount(), 2);
}

TEST_F(CompWindowTest, DropsThatNameNoClipAreRefused) {
  struct Case {
    const char* what;
    SDragItem item;
  } cases[] = {
      {"another flavour", {'rowI', {0, 0, 0, 5, 0, 0, 0, 3}}},
      {"short data", {kClipRowDragFlavor, {0, 0, 0, 5}}},
      {"an invalid id", {kClipRowDragFlavor, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"a clip the project lacks", {kClipRowDragFlavor, {0, 0, 0, 5, 0, 0, 0, 9}}},
  };
  for (const Case& k : cases) {
    SDragData drag;
    drag.items.push_back(k.item);
    EXPECT_FALSE(mView->ReceiveDragItems(drag)) << k.what;
    EXPECT_EQ(Graph().GetLayerCount(), 2) << k.what;
  }
  EXPECT_FALSE(mView->ItemIsAcceptable({'rowI', {}}));
}

// While a clip row is dragged over the view a frame of the clip's size at the zoom follows the
// pointer; it goes when the drag leaves or drops. A row that names no clip shows none.
TEST_F(CompWindowTest, ADraggedClipRowShowsWhereItWouldLandUntilItLeavesOrDrops) {
  SDragData drag;
  drag.items.push_back({kClipRowDragFlavor, {0, 0, 0, 5, 0, 0, 0, 3}});
  auto expectedAt = [&](double x, double y) {
    const DPoint v = mView->GetMapping().CompToView({x, y});
    return DropFeedbackRect(Point{SInt16(std::floor(v.y)), SInt16(std::floor(v.x))}, 10, 10,
                            mView->GetZoom());
  };
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    mView->SetZoom(zoom, true, false, true, true);
    mView->EnterDropArea(drag);
    EXPECT_FALSE(mView->IsDropFeedbackShown()) << "shown at the first position";
    mView->InsideDropArea(PortOf(30, 70));
    ASSERT_TRUE(mView->IsDropFeedbackShown());
    Rect r = mView->GetDropFeedbackRect();
    Rect expected = expectedAt(30, 70);
    EXPECT_TRUE(MacEqualRect(&r, &expected));
    EXPECT_EQ(r.right - r.left, SInt16(10 * zoom));
    mView->InsideDropArea(PortOf(60, 40));
    r = mView->GetDropFeedbackRect();
    expected = expectedAt(60, 40);
    EXPECT_TRUE(MacEqualRect(&r, &expected));
    mView->LeaveDropArea();
    EXPECT_FALSE(mView->IsDropFeedbackShown());
  }
  // A drop takes the frame away with it.
  mView->EnterDropArea(drag);
  mView->InsideDropArea(PortOf(30, 70));
  drag.dropWhere = PortOf(30, 70);
  ASSERT_TRUE(mView->ReceiveDragItems(drag));
  EXPECT_FALSE(mView->IsDropFeedbackShown());

  SDragData other;
  other.items.push_back({kClipRowDragFlavor, {0, 0, 0, 5, 0, 0, 0, 9}});
  mView->EnterDropArea(other);
  mView->InsideDropArea(PortOf(30, 70));
  EXPECT_FALSE(mView->IsDropFeedbackShown()) << "a clip the project lacks";
  mView->LeaveDropArea();
}

TEST_F(CompWindowTest, TheOverlayOptionsSwitchTheSafeAreaAndTheHandles) {
  auto* popup = dynamic_cast<CColorIconPopupButton*>(mDoc->GetWindow()->FindPaneByID('OPop'));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->CountItems(), 11);
  EXPECT_FALSE(mView->GetShowSafeArea());
  EXPECT_TRUE(mView->GetShowLayerHandles());
  // The popup's value: its menu id above the chosen item.
  struct Step {
    SInt32 item;
    bool safeArea, handles;
  } steps[] = {{kShowSafeAreaItem, true, true},
               {kShowLayerHandlesItem, true, false},
               {2, true, false},  // a separator
               {kShowSafeAreaItem, false, false},
               {kShowLayerHandlesItem, false, true}};
  for (const Step& k : steps) {
    SInt32 value = 27308 << 16 | k.item;
    popup->BroadcastMessage(msg_OverlayOptions, &value);
    EXPECT_EQ(mView->GetShowSafeArea(), k.safeArea) << "item " << k.item;
    EXPECT_EQ(mView->GetShowLayerHandles(), k.handles) << "item " << k.item;
  }
}

// The strip holds the clip window's view-mode, paint-channel and field buttons before the overlay
// popup, and no onion skin: the buttons and the Windows menu's channel commands keep each other.
TEST_F(CompWindowTest, TheStripsModeButtonsSetTheViewsDisplayPaintChannelAndFields) {
  AWindow& window = *mDoc->GetWindow();
  SInt16 left = window.FindPaneByID(1006)->GetFrameRect().right;
  for (PaneIDT id : {kViewModeButton, kPaintChannelButton, kFieldButton}) {
    MultiModeButton* button = mDoc->FindModeButton(id);
    ASSERT_NE(button, nullptr) << id;
    const Rect r = button->GetFrameRect();
    EXPECT_GE(r.left, left) << id;
    EXPECT_EQ(r.bottom, window.GetHeight()) << id;
    EXPECT_TRUE(button->IsEnabled()) << id;
    EXPECT_EQ(button->GetMode(), 0) << id;
    left = r.right;
  }
  EXPECT_LT(left, window.FindPaneByID(kOverlayPopupPane)->GetFrameRect().left);
  EXPECT_EQ(window.FindPaneByID(kOnionSkinToggle), nullptr);

  auto marked = [&](CommandT command) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    mDoc->FindCommandStatus(command, enabled, usesMark, mark, name);
    return enabled && usesMark && mark != 0;
  };
  mDoc->FindModeButton(kViewModeButton)->SimulateHotSpotClick(1);
  EXPECT_EQ(mView->GetDisplayChannel(), kDisplayRed);
  EXPECT_TRUE(marked(25001));
  MultiModeButton& paint = *mDoc->FindModeButton(kPaintChannelButton);
  paint.SimulateHotSpotClick(1);
  EXPECT_EQ(mView->GetPaintChannel(), kPaintRed);
  EXPECT_TRUE(marked(cmd_PaintRed));
  EXPECT_FALSE(marked(cmd_PaintRGB));
  // Alpha chosen under the red display is the second alpha; the menu marks Alpha for it.
  EXPECT_TRUE(mDoc->ObeyCommand(cmd_PaintAlpha, nullptr));
  EXPECT_EQ(mView->GetPaintChannel(), kPaintAlphaSingle);
  EXPECT_EQ(paint.GetMode(), 6);
  EXPECT_TRUE(marked(cmd_PaintAlpha));
  mDoc->ObeyCommand(cmd_PaintBlue, nullptr);
  EXPECT_EQ(paint.GetMode(), 3);
  mDoc->FindModeButton(kFieldButton)->SimulateHotSpotClick(1);
  EXPECT_EQ(mView->GetFieldMode(), kFieldFirst);
  // Onion skin is the clip window's: neither its key nor its item is the composition's.
  EventRecord key{};
  key.message = 'o';
  mDoc->HandleKeyPress(key);
  EXPECT_FALSE(mView->IsOnionSkinShown());
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  mDoc->FindCommandStatus(cmd_OnionSkin, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
}

EventRecord Key(UInt8 character, UInt16 modifiers = 0) {
  EventRecord event{};
  event.what = 3;
  event.message = character;
  event.modifiers = modifiers;
  return event;
}

// The arrows move the selected layers by screen pixels, one undo step a press that restores every
// nudged layer; they go on up the chain unless Ctrl is held.
TEST_F(CompWindowTest, ArrowKeysNudgeTheSelectedLayersByScreenPixelsOneUndoEach) {
  struct Case {
    const char* what;
    UInt8 character;
    UInt16 modifiers;
    float zoom;
    bool both;  // the back layer selected too
    double dx, dy;
    bool handled;
  } cases[] = {
      {"left", 28, 0, 1, false, -1, 0, false},
      {"right", 29, 0, 1, false, 1, 0, false},
      {"up", 30, 0, 1, false, 0, -1, false},
      {"down", 31, 0, 1, false, 0, 1, false},
      {"Shift+right", 29, shiftKey, 1, false, 10, 0, false},
      {"Shift+up", 30, shiftKey, 1, false, 0, -10, false},
      {"Ctrl+left, taken", 28, cmdKey, 1, false, -1, 0, true},
      {"right at 200 %", 29, 0, 2, false, 0.5, 0, false},
      {"Shift+down at 200 %", 31, shiftKey, 2, false, 0, 5, false},
      {"Shift+left at 50 %", 28, shiftKey, 0.5f, false, -20, 0, false},
      {"down, both layers", 31, 0, 1, true, 0, 1, false},
  };
  UndoStack& stack = mUndo.attachment->GetStack();
  const Time t = Graph().GetCurrentTime();
  const LayerPlacement front = PlaceLayer(*mFront, t), back = PlaceLayer(*mBack, t);
  for (const Case& k : cases) {
    mView->SetZoom(k.zoom, true, false, true, false);
    Graph().SelectOnlyLayer(mFront);
    if (k.both) mBack->SetSelected(true);
    EXPECT_EQ(mDoc->HandleKeyPress(Key(k.character, k.modifiers)), k.handled) << k.what;
    LayerPlacement p = PlaceLayer(*mFront, t);
    EXPECT_NEAR(p.position.x, front.position.x + k.dx, 1e-3) << k.what;
    EXPECT_NEAR(p.position.y, front.position.y + k.dy, 1e-3) << k.what;
    p = PlaceLayer(*mBack, t);
    EXPECT_NEAR(p.position.x, back.position.x + (k.both ? k.dx : 0), 1e-3) << k.what;
    EXPECT_NEAR(p.position.y, back.position.y + (k.both ? k.dy : 0), 1e-3) << k.what;
    std::string name;
    stack.GetUndoDescription(name);
    EXPECT_EQ(name, "Multiple Parameter Change") << k.what;
    stack.Undo();
    EXPECT_NEAR(PlaceLayer(*mFront, t).position.x, front.position.x, 1e-3) << k.what;
    EXPECT_NEAR(PlaceLayer(*mFront, t).position.y, front.position.y, 1e-3) << k.what;
    EXPECT_NEAR(PlaceLayer(*mBack, t).position.y, back.position.y, 1e-3) << k.what;
    EXPECT_FALSE(stack.CanUndo()) << k.what << ": more than one step";
  }
  // The view shows the nudged layer: its left edge (110) moves one pixel right.
  mView->SetZoom(1.0f, true, false, true, false);
  Graph().SelectOnlyLayer(mFront);
  EXPECT_EQ(Shown(110, 50)[2], 255);
  mDoc->HandleKeyPress(Key(29));
  EXPECT_EQ(Shown(110, 50)[2], 0);
  EXPECT_EQ(Shown(130, 50)[2], 255);
}

TEST_F(CompWindowTest, ArrowKeysWithNoLayerSelectedChangeNothingAndPostNothing) {
  Graph().SelectOnlyLayer(nullptr);
  const Time t = Graph().GetCurrentTime();
  const LayerPlacement before = PlaceLayer(*mFront, t);
  for (UInt8 arrow : {28, 29, 30, 31}) mDoc->HandleKeyPress(Key(arrow, shiftKey));
  EXPECT_EQ(PlaceLayer(*mFront, t).position.x, before.position.x);
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo());
}

// An animated position gets a keyframe where the composition stands; the others keep theirs.
TEST_F(CompWindowTest, NudgingAnAnimatedPositionKeysItAtTheCurrentTime) {
  KeyframedParameter& position = mFront->GetGeometryNode().GetPositionParameter();
  position.SetKeyframingEnabled(true);
  const Time first = Graph().FrameToTime(1), later = Graph().FrameToTime(11);
  SetLayerPosition(*mFront, 100, 50, first);
  SetLayerPosition(*mFront, 140, 50, later);
  Graph().SetCurrentTime(Graph().FrameToTime(6));
  Graph().SelectOnlyLayer(mFront);
  mDoc->HandleKeyPress(Key(30, shiftKey));
  const Time now = Graph().GetCurrentTime();
  EXPECT_NEAR(PlaceLayer(*mFront, now).position.y, 40, 1e-3);
  EXPECT_NEAR(PlaceLayer(*mFront, first).position.y, 50, 1e-3);
  EXPECT_NEAR(PlaceLayer(*mFront, later).position.y, 50, 1e-3);
  mUndo.attachment->GetStack().Undo();
  EXPECT_NEAR(PlaceLayer(*mFront, now).position.y, 50, 1e-3);
}

SInt32 gBrushOpacity = -1;
struct Nudged {
  bool take = false;
  float dx = 0, dy = 0;
} gSuperClone;

// The digits set the brush opacity; the paint keys choose the paint channel and its button's mode.
TEST_F(CompWindowTest, DigitsSetTheBrushOpacityAndThePaintKeysThePaintChannel) {
  UseServices(CompViewDocServices{
      [](const LCommander&, SInt32 percent) { gBrushOpacity = percent; }, nullptr});
  struct Case {
    UInt8 character;
    UInt16 modifiers;
    SInt32 opacity;  // -1: unchanged
    SInt32 paint;    // -1: unchanged
    bool handled;
  } cases[] = {
      {'5', 0, 50, -1, true},
      {'1', 0, 10, -1, true},
      {'9', 0, 90, -1, true},
      {'0', 0, 100, -1, true},
      {0xDA, 0, -1, kPaintRed, true},
      {0xDB, 0, -1, kPaintGreen, true},
      {0xDC, 0, -1, kPaintBlue, true},
      {0xDD, 0, -1, kPaintAlpha, true},
      {0xDE, 0, -1, kPaintRGBA, true},
      {'`', cmdKey | shiftKey, -1, -1, true},  // not all three: nothing, taken for Ctrl
      {'`', shiftKey | optionKey, -1, -1, false},
      {'`', cmdKey | shiftKey | optionKey, -1, kPaintRGB, true},
      {3, 0, -1, -1, true},  // Enter
  };
  MultiModeButton& button = *mDoc->FindModeButton(kPaintChannelButton);
  for (const Case& k : cases) {
    gBrushOpacity = -1;
    const SInt32 paintBefore = mView->GetPaintChannel();
    EXPECT_EQ(mDoc->HandleKeyPress(Key(k.character, k.modifiers)), k.handled) << int(k.character);
    EXPECT_EQ(gBrushOpacity, k.opacity) << int(k.character);
    const SInt32 paint = k.paint >= 0 ? k.paint : paintBefore;
    EXPECT_EQ(mView->GetPaintChannel(), paint) << int(k.character);
    EXPECT_EQ(button.GetMode(), PaintButtonModeForChannel(paint)) << int(k.character);
  }
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo()) << "a key posted an undo step";
  UseServices(CompViewDocServices{});
}

// While the super clone takes the arrows, its source moves by image pixels and no layer does.
// Home, End, Page Up and Down, Z and X go on to the project with their Shift (Shift+Home is the
// in point there): the window does not step its own frames by them.
TEST_F(CompWindowTest, FrameKeysGoOnToTheProjectWithTheirModifiers) {
  struct ProjectKeys : LCommander {
    std::vector<std::pair<UInt8, UInt16>> heard;
    bool HandleKeyPress(const EventRecord& event) override {
      heard.emplace_back(UInt8(event.message & 0xFF), event.modifiers);
      return true;
    }
  } project;
  mDoc->SetSuperCommander(&project);
  mComposition->SetDuration(20);
  mComposition->SetCurrentFrame(7);
  const std::pair<UInt8, UInt16> keys[] = {{1, shiftKey}, {4, shiftKey},  {1, 0},   {4, 0},
                                           {11, 0},       {12, 0},        {'z', 0}, {'x', 0},
                                           {'Z', 0},      {'X', shiftKey}};
  for (const auto& [character, modifiers] : keys) {
    EXPECT_TRUE(mDoc->HandleKeyPress(Key(character, modifiers))) << int(character);
    EXPECT_EQ(mComposition->GetCurrentFrame(), 7) << "the window stepped by " << int(character);
  }
  const std::vector<std::pair<UInt8, UInt16>> passed(std::begin(keys), std::end(keys));
  EXPECT_EQ(project.heard, passed);
  mDoc->SetSuperCommander(nullptr);
}

TEST_F(CompWindowTest, ArrowKeysMoveTheSuperCloneSourceWhileItTakesThem) {
  UseServices(CompViewDocServices{nullptr, [](const FilmClass&, float dx, float dy) {
                                    if (!gSuperClone.take) return false;
                                    gSuperClone.dx += dx, gSuperClone.dy += dy;
                                    return true;
                                  }});
  Graph().SelectOnlyLayer(mFront);
  const Time t = Graph().GetCurrentTime();
  const double x = PlaceLayer(*mFront, t).position.x;
  gSuperClone = Nudged{true};
  mDoc->HandleKeyPress(Key(29, shiftKey));
  mDoc->HandleKeyPress(Key(30));
  EXPECT_EQ(gSuperClone.dx, 10);
  EXPECT_EQ(gSuperClone.dy, -1);
  EXPECT_EQ(PlaceLayer(*mFront, t).position.x, x);
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo());
  gSuperClone.take = false;
  mDoc->HandleKeyPress(Key(29));
  EXPECT_NEAR(PlaceLayer(*mFront, t).position.x, x + 1, 1e-3);
  UseServices(CompViewDocServices{});
}

// F1 to F4 (their key codes) reach the super clone's source handler and are taken when it takes
// them; the other keys it leaves go on as before.
TEST_F(CompWindowTest, FunctionKeysOneToFourChooseTheSuperCloneSources) {
  static std::vector<int> offered;
  offered.clear();
  FilmKeyRoutes keys;
  keys.cloneSourceKey = [](UInt8 keyCode) {
    offered.push_back(keyCode);
    return keyCode == 0x7A || keyCode == 0x78 || keyCode == 0x63 || keyCode == 0x76;
  };
  mLent.Lend(&keys);
  auto functionKey = [](UInt8 keyCode) {
    EventRecord event = Key(0x10);  // the character of a function key
    event.message |= UInt32(keyCode) << 8;
    return event;
  };
  for (UInt8 keyCode : {0x7A, 0x78, 0x63, 0x76})
    EXPECT_TRUE(mDoc->HandleKeyPress(functionKey(keyCode))) << int(keyCode);
  UseServices(CompViewDocServices{
      [](const LCommander&, SInt32 percent) { gBrushOpacity = percent; }, nullptr});
  gBrushOpacity = -1;
  EventRecord digit = Key('5');
  digit.message |= UInt32(0x17) << 8;  // the 5 key's code
  EXPECT_TRUE(mDoc->HandleKeyPress(digit));
  EXPECT_EQ(gBrushOpacity, 50) << "a key the handler left did not go on";
  EXPECT_EQ(offered, (std::vector<int>{0x7A, 0x78, 0x63, 0x76, 0x17}));
  mLent.Lend<FilmKeyRoutes>(nullptr);
  UseServices(CompViewDocServices{});
}

// A picker that answers as told and keeps what it was asked.
struct ScriptedPicker : ColorPickerSource {
  bool Pick(Point where, ConstStr255Param prompt, const RGBColor& in, RGBColor& out) override {
    asked = std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]);
    at = where;
    start = in;
    if (confirm) out = answer;
    return confirm;
  }
  bool confirm = true;
  RGBColor answer{}, start{};
  Point at{};
  std::string asked;
};

// Each colour item asks for its slot's colour with its prompt; a confirmed colour is the slot's,
// a cancel leaves it.
TEST_F(CompWindowTest, TheColourItemsAskForTheirOverlayColours) {
  auto* popup = dynamic_cast<CColorIconPopupButton*>(mDoc->GetWindow()->FindPaneByID('OPop'));
  ASSERT_NE(popup, nullptr);
  CompViewOverlayColorMgr& colors = CompViewOverlayColorMgr::GetInstance();
  ScriptedPicker picker;
  SetColorPickerSource(&picker);
  struct Case {
    SInt32 item;
    int slot;
    const char* prompt;
  } cases[] = {{kSetEffectsColorItem, kEffectsOverlay, "Choose New Effects Color:"},
               {kSetLayerHandlesColorItem, kLayerHandlesOverlay, "Choose New Layer Handles Color:"},
               {kSetMotionPathColorItem, kMotionPathOverlay, "Choose New Motion Path Color:"},
               {kSetSafeAreaColorItem, kSafeAreaOverlay, "Choose New Safe Area Color:"}};
  for (const Case& c : cases) {
    const RGBColor before = colors.GetColor(c.slot);
    picker.answer = RGBColor{1, 2, 3};
    for (bool confirm : {false, true}) {
      picker.confirm = confirm;
      SInt32 value = 27308 << 16 | c.item;
      popup->BroadcastMessage(msg_OverlayOptions, &value);
      EXPECT_EQ(picker.asked, c.prompt) << c.item;
      EXPECT_EQ(picker.at.h, -1) << "the picker at its own place";
      EXPECT_EQ(picker.start.red, before.red) << c.item;
      EXPECT_EQ(colors.GetColor(c.slot).blue, confirm ? 3 : before.blue) << c.item;
    }
    colors.SetColor(c.slot, before);
  }
  SetColorPickerSource(nullptr);
}

// A window that closes leaves its state with the project (merged beside the other compositions');
// the next window of its composition opens as it was left, another composition's as new. A save
// while windows are open writes their states as they are then.
TEST_F(CompWindowTest, AClosingWindowKeepsItsStateAndItsCompositionsNextWindowTakesItOn) {
  static Handle kept = nullptr;
  kept = nullptr;
  CompViewDocServices services;
  services.keepViewState = [](const CompViewState& state) {
    Handle next = MergeCompViewState(kept, state);
    if (kept != nullptr) DisposeHandle(kept);
    kept = next;
  };
  services.savedViewStates = [] { return kept; };
  UseServices(services);

  mView->SetZoom(2.0f, true, false, true, true);
  mView->SetDisplayChannel(kDisplayRed, false);
  mView->SetPaintChannel(kPaintGreen);
  mView->SetCanvasColor(RGBColor{1000, 2000, 3000});
  const SInt16 width = mDoc->GetWindow()->GetWidth(), height = mDoc->GetWindow()->GetHeight();
  {
    Handle saved = MergeOpenCompViewStates(nullptr);
    ASSERT_NE(saved, nullptr);
    CompViewState state;
    ASSERT_TRUE(FindCompViewState(saved, mComposition->GetObjectID(), state));
    EXPECT_EQ(state.layout.zoom, 2.0f);
    EXPECT_EQ(state.composition, mComposition->GetObjectID());
    DisposeHandle(saved);
  }
  delete mDoc;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(MergeOpenCompViewStates(kept), nullptr) << "no window open: the kept block as it is";

  mDoc = new CompViewDoc(&mRoot, *mComposition);
  mView = mDoc->GetCompView();
  EXPECT_EQ(mView->GetZoom(), 2.0f);
  EXPECT_EQ(mView->GetDisplayChannel(), kDisplayRed);
  EXPECT_EQ(mView->GetPaintChannel(), kPaintGreen);
  EXPECT_EQ(mDoc->FindModeButton(kPaintChannelButton)->GetMode(), 2);
  EXPECT_EQ(mDoc->FindModeButton(kViewModeButton)->GetMode(), ViewModeForChannel(kDisplayRed));
  EXPECT_EQ(mView->GetCanvasColor().blue, 3000);
  EXPECT_EQ(mDoc->GetWindow()->GetWidth(), width);
  EXPECT_EQ(mDoc->GetWindow()->GetHeight(), height);

  CorvaxCompGraph other;
  other.SetName("other");
  other.SetBounds(Rect{0, 0, 100, 160});
  auto* second = new CompViewDoc(&mRoot, other);
  EXPECT_EQ(second->GetCompView()->GetZoom(), 1.0f);
  EXPECT_EQ(second->GetCompView()->GetPaintChannel(), kPaintRGB);
  // Changed, its state goes beside the first composition's (closed unchanged it would keep none).
  second->GetCompView()->SetZoom(0.5f, true, false, true, true);
  delete second;
  EXPECT_EQ(ReadCompViewStates(kept).size(), 2u);

  UseServices(CompViewDocServices{});
  DisposeHandle(kept);
  kept = nullptr;
}

// A window opened and closed (or hidden) without a change hands the project nothing, whether it
// opened as new or from a kept state: the project is no more modified than before. A real change
// is handed over, once.
TEST_F(CompWindowTest, AWindowClosedUnchangedHandsTheProjectNoState) {
  static Handle kept = nullptr;
  static int handed = 0;
  kept = nullptr;
  handed = 0;
  CompViewDocServices services;
  services.keepViewState = [](const CompViewState& state) {
    ++handed;
    Handle next = MergeCompViewState(kept, state);
    if (kept != nullptr) DisposeHandle(kept);
    kept = next;
  };
  services.savedViewStates = [] { return kept; };
  UseServices(services);
  delete mDoc;
  const auto reopen = [this] {
    mDoc = new CompViewDoc(&mRoot, *mComposition);
    mView = mDoc->GetCompView();
    mView->Draw(nullptr);
  };
  reopen();
  delete mDoc;
  EXPECT_EQ(handed, 0) << "a new window closed unchanged";
  EXPECT_EQ(kept, nullptr);

  reopen();
  mView->SetZoom(2.0f, true, false, true, true);
  mDoc->AllowSubRemoval(mDoc->GetWindow());  // the close box hides it
  EXPECT_EQ(handed, 1) << "the zoom is a change";
  mDoc->GetWindow()->Show();
  mDoc->AllowSubRemoval(mDoc->GetWindow());
  EXPECT_EQ(handed, 1) << "shown and hidden again unchanged";
  delete mDoc;
  EXPECT_EQ(handed, 1) << "closed unchanged since it was hidden";

  reopen();
  EXPECT_EQ(mView->GetZoom(), 2.0f);
  delete mDoc;
  EXPECT_EQ(handed, 1) << "opened from the kept state and closed unchanged";
  reopen();
  mView->SetZoom(1.0f, true, false, true, true);
  delete mDoc;
  EXPECT_EQ(handed, 2) << "a change of the kept state";
  mDoc = new CompViewDoc(&mRoot, *mComposition);
  mView = mDoc->GetCompView();
  UseServices(CompViewDocServices{});
  DisposeHandle(kept);
  kept = nullptr;
}

// A kept state that is damaged is said, naming what is wrong, and the window opens as new.
TEST_F(CompWindowTest, ADamagedKeptStateIsSaidAndTheWindowOpensAsNew) {
  static Handle damaged = nullptr;
  damaged = NewHandle(4);
  const UInt8 bytes[4] = {0, 0, 0, 99};  // a table offset past the block's 4 bytes
  std::memcpy(*damaged, bytes, 4);
  CompViewDocServices services;
  services.savedViewStates = [] { return damaged; };
  UseServices(services);
  RecordingBoxes boxes;
  SetMessageBoxService(&boxes);
  delete mDoc;
  mDoc = new CompViewDoc(&mRoot, *mComposition);
  mView = mDoc->GetCompView();
  SetMessageBoxService(nullptr);
  UseServices(CompViewDocServices{});
  DisposeHandle(damaged);
  damaged = nullptr;
  EXPECT_EQ(mView->GetZoom(), 1.0f);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].find("composition view states: table offset 99, 4 to 4 allowed"),
            std::string::npos)
      << boxes.shown[0];
}

// A composition window enters Hide Screen as a clip window does: its command, the bars and the
// strip's buttons hidden, the canvas in the Hide Screen colour; the overlay popup stays. Leaving
// puts the canvas colour and the panes back.
TEST_F(CompWindowTest, HideScreenHidesTheStripButKeepsTheOverlayPopup) {
  AWindow& window = *mDoc->GetWindow();
  const RGBColor before = mView->GetCanvasColor();
  HideScreenCanvas canvas{RGBColor{0x1111, 0x2222, 0x3333}};
  mLent.Lend(&canvas);
  EXPECT_TRUE(mDoc->ObeyCommand(cmd_HideScreen, nullptr));
  EXPECT_TRUE(mView->IsScreenHidden());
  for (PaneIDT id :
       {PaneIDT('SbrH'), PaneIDT('SbrV'), PaneIDT(1005), PaneIDT(1006), PaneIDT(kViewModeButton),
        PaneIDT(kPaintChannelButton), PaneIDT(kFieldButton), PaneIDT(kResolutionPopupPane)})
    EXPECT_FALSE(window.FindPaneByID(id)->IsVisible()) << id;
  EXPECT_TRUE(window.FindPaneByID(kOverlayPopupPane)->IsVisible());
  EXPECT_EQ(mView->GetCanvasColor().green, 0x2222);
  EXPECT_EQ(mView->GetWidth(), window.GetWidth()) << "the image over the vertical bar's place";
  EXPECT_TRUE(mDoc->ObeyCommand(cmd_HideScreen, nullptr));
  EXPECT_FALSE(mView->IsScreenHidden());
  EXPECT_TRUE(window.FindPaneByID(kViewModeButton)->IsVisible());
  EXPECT_EQ(mView->GetCanvasColor().green, before.green);
  EXPECT_EQ(mView->GetWidth(), window.GetWidth() - 16);
  mLent.Lend<HideScreenCanvas>(nullptr);
}

void Blue(SInt32, SInt32, SInt32, UInt8* p) {
  p[0] = 255;
  p[1] = 0;
  p[2] = 0;
  p[3] = 255;
}

// The view drawn into a port of the window's size: where a layer's pixels land on the screen.
class CompWindowResolutionTest : public CompWindowTest {
 protected:
  void SetUp() override {
    CompWindowTest::SetUp();
    // Edges on multiples of 8, so that every resolution renders the square in whole pixels.
    mSquare = &Graph().AddLayer(std::make_unique<CompLayer>(&mSquareClip));
    SetLayerPosition(*mSquare, 104, 40, Graph().GetCurrentTime());
    const Rect bounds{0, 0, mDoc->GetWindow()->GetHeight(), mDoc->GetWindow()->GetWidth()};
    ASSERT_EQ(QTNewGWorld(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
  }
  void TearDown() override {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
    CompWindowTest::TearDown();
  }
  // The port rectangle of the pure blue pixels after the view drew; empty for none.
  Rect BlueInPort() {
    mView->DrawSelf();
    GrPortPtr port(kCurrentPortPtr);
    Rect found{32767, 32767, -32768, -32768};
    for (SInt16 y = 0; y < port->GetHeight(); ++y)
      for (SInt16 x = 0; x < port->GetWidth(); ++x) {
        UInt32 pixel = 0;
        port->GetPixel32(x, y, &pixel);
        UInt8 b[4];
        std::memcpy(b, &pixel, 4);
        if (b[0] != 255 || b[1] != 0 || b[2] != 0) continue;
        found.left = std::min(found.left, x);
        found.top = std::min(found.top, y);
        found.right = std::max<SInt16>(found.right, SInt16(x + 1));
        found.bottom = std::max<SInt16>(found.bottom, SInt16(y + 1));
      }
    return found.left > found.right ? Rect{0, 0, 0, 0} : found;
  }

  comptest::PatternClip mSquareClip{{5, 6}, 16, 16, Blue};
  CompLayer* mSquare = nullptr;
  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

// At every resolution and zoom the 16 x 16 square at composition (96, 32) covers the screen
// rectangle it covers at full resolution: the reduced frame is shown at full size.
TEST_F(CompWindowResolutionTest, AReducedFrameShowsTheLayerWhereFullResolutionDoes) {
  for (float zoom : {1.0f, 2.0f, 0.5f}) {
    mView->SetZoom(zoom, true, false, true, true);
    const Point topLeft = PortOf(96, 32), bottomRight = PortOf(112, 48);
    for (SInt32 exponent = 0; exponent <= 3; ++exponent) {
      Graph().SetResolution(exponent);
      Graph().MarkDirty();
      EXPECT_FLOAT_EQ(mView->GetDisplayScale(), float(1 << exponent));
      const Rect blue = BlueInPort();
      EXPECT_EQ(blue.left, topLeft.h) << "zoom " << zoom << ", exponent " << exponent;
      EXPECT_EQ(blue.top, topLeft.v) << "zoom " << zoom << ", exponent " << exponent;
      EXPECT_EQ(blue.right, bottomRight.h) << "zoom " << zoom << ", exponent " << exponent;
      EXPECT_EQ(blue.bottom, bottomRight.v) << "zoom " << zoom << ", exponent " << exponent;
    }
  }
}

// The strip's resolution popup: a choice is one undo step the composition takes (the same
// choice again posts nothing); a resolution set elsewhere moves the popup without it answering.
TEST_F(CompWindowResolutionTest, TheResolutionPopupAndTheCompositionKeepEachOther) {
  auto* popup =
      dynamic_cast<CPicturePopupButton*>(mDoc->GetWindow()->FindPaneByID(kResolutionPopupPane));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->CountItems(), 4);
  EXPECT_EQ(popup->GetItemText(3), "Quarter");
  EXPECT_EQ(popup->GetValue(), 1);
  EXPECT_EQ(popup->GetPictureID(), 22240);
  // In the strip after the field button, clear of the overlay popup in a window of the least width.
  AWindow& window = *mDoc->GetWindow();
  EXPECT_EQ(window.GetWidth(), kMinWindowWidth);
  EXPECT_EQ(popup->GetFrameRect().left,
            window.FindPaneByID(kFieldButton)->GetFrameRect().right + 2);
  EXPECT_LE(popup->GetFrameRect().right,
            window.FindPaneByID(kOverlayPopupPane)->GetFrameRect().left);
  popup->SetValue(3);
  EXPECT_EQ(Graph().GetResolutionExponent(), 2);
  EXPECT_FLOAT_EQ(mView->GetDisplayScale(), 4.0f);
  EXPECT_EQ(popup->GetPictureID(), 22242);
  UndoStack& stack = mUndo.attachment->GetStack();
  ASSERT_TRUE(stack.CanUndo());
  stack.Undo();
  EXPECT_EQ(Graph().GetResolutionExponent(), 0);
  stack.Redo();
  EXPECT_EQ(Graph().GetResolutionExponent(), 2);
  // Broadcast again with the value the composition has: nothing is posted, so one undo goes back
  // to full resolution.
  SInt32 same = 3;
  popup->BroadcastMessage(msg_ResolutionChoice, &same);
  stack.Undo();
  EXPECT_EQ(Graph().GetResolutionExponent(), 0) << "the same choice posted a step";
  // The menu's Eighth (or an undo) sets the composition; the next idle call shows it.
  Graph().SetResolution(3);
  mView->SpendTime(EventRecord{});
  EXPECT_EQ(popup->GetValue(), 4);
  EXPECT_EQ(Graph().GetResolutionExponent(), 3);
  EXPECT_TRUE(stack.CanRedo()) << "the popup answered with a step of its own";
}

bool gCapsLock = false;

// Caps Lock holds the rendering back: a change shows only as the red frame 10 pixels inside the
// view until Caps Lock is released, when the frame is rendered and the red frame goes.
TEST_F(CompWindowResolutionTest, CapsLockHoldsTheRenderingBackAndFramesAPendingChangeInRed) {
  UseServices(CompViewDocServices{nullptr, nullptr, [] { return gCapsLock; }});
  const Rect frame = mView->GetFrameRect();
  auto markerShown = [&] {
    mView->DrawSelf();
    GrPortPtr port(kCurrentPortPtr);
    for (Point at : {Point{SInt16(frame.top + 10), SInt16(frame.left + 10)},
                     Point{SInt16(frame.top + 10), SInt16(frame.left + 100)},
                     Point{SInt16(frame.bottom - 11), SInt16(frame.right - 11)}}) {
      UInt32 pixel = 0;
      port->GetPixel32(at.h, at.v, &pixel);
      UInt8 b[4];
      std::memcpy(b, &pixel, 4);
      if (b[0] != 0 || b[1] != 0 || b[2] != 255) return false;
    }
    return true;
  };
  const Rect before = BlueInPort();
  gCapsLock = true;
  mView->SpendTime(EventRecord{});
  EXPECT_TRUE(mView->IsRenderSuspended());
  EXPECT_FALSE(markerShown()) << "nothing has changed yet";
  SetLayerPosition(*mSquare, 24, 72, Graph().GetCurrentTime());
  mView->SpendTime(EventRecord{});
  EXPECT_TRUE(markerShown());
  const Rect held = BlueInPort();
  EXPECT_EQ(held.left, before.left) << "the change was rendered";
  EXPECT_EQ(held.top, before.top) << "the change was rendered";
  gCapsLock = false;
  mView->SpendTime(EventRecord{});
  EXPECT_FALSE(mView->IsRenderSuspended());
  EXPECT_FALSE(markerShown());
  const Rect moved = BlueInPort();
  EXPECT_EQ(moved.left, PortOf(16, 64).h);
  EXPECT_EQ(moved.top, PortOf(16, 64).v);
  UseServices(CompViewDocServices{});
}

// The Info palette reads the pixel under the mouse where the reduced frame keeps it: at half
// resolution composition (50, 20) is background, though the port's pixel (50, 20) is the square's.
TEST_F(CompWindowResolutionTest, TheInfoPaletteReadsTheReducedFramesPixelUnderTheMouse) {
  SPaneInfo info;
  info.width = 75;
  info.height = 110;
  info.visible = true;
  info.enabled = true;
  const unsigned char kZero[] = {1, '0'};
  InfoView palette(info);
  std::vector<FastCaption*> captions;
  for (PaneIDT id = 1; id <= 6; ++id) {
    SPaneInfo c;
    c.paneID = id;
    c.width = 35;
    c.height = 13;
    c.visible = true;
    c.superView = &palette;
    captions.push_back(new FastCaption(c, kZero));
  }
  palette.FinishCreateSelf();
  InfoPaletteLink link{&palette};
  mLent.Lend(&link);
  auto shown = [&](double x, double y) {
    mView->ShowPixelInInfo(PortOf(x, y));
    std::string all;
    for (FastCaption* caption : captions) {
      Str255 t;
      caption->GetDescriptor(t);
      all += std::string(reinterpret_cast<const char*>(t + 1), t[0]) + " ";
    }
    return all;
  };
  Graph().SetResolution(1);
  Graph().MarkDirty();
  mView->RenderFrame();
  EXPECT_EQ(shown(50, 20), "50 20 0 0 0 255 ");
  EXPECT_EQ(shown(100, 40), "100 40 0 0 255 255 ");
  mLent.Lend<InfoPaletteLink>(nullptr);
}

// A 40 x 20 shot of three frames behind a layer at composition (60, 40), its centre anchored
// there, made the paint layer; the program's tools take the view's presses.
class CompPaintTest : public CompWindowTest {
 protected:
  void SetUp() override {
    CompWindowTest::SetUp();
    SetMessageBoxService(&mBoxes);
    ToolRegistry::Get().Clear();
    ToolRegistry::Get().CreateTools();
    InstallCanvasToolDispatch(mHooks);
    mLent.Lend(&mHooks);
    SetPaintColorSource([] { return PaintColors{RGBColor{0xFFFF, 0, 0}, RGBColor{0, 0, 0}}; });
    // At the composition's rate: a clip frame a composition frame.
    mShotClip = new Clip("shot", Rect{0, 0, 20, 40}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA,
                         1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    // The paint undo finds its clip in the current project.
    ASSERT_TRUE(mProject->AddClip(ClipRef(mShotClip)));
    mShotSource = std::make_unique<ClipLayerSource>(*mShotClip);
    for (SInt32 frame = 1; frame <= 3; ++frame) Fill(mShotClip->GetFrame(frame), UInt8(frame * 40));
    mPainted = &Graph().AddLayer(std::make_unique<CompLayer>(mShotSource.get()));
    SetLayerPosition(*mPainted, 60, 40, Graph().GetCurrentTime());
    Graph().SetPaintLayer(mPainted);
  }
  void TearDown() override {
    mLent.Lend<FilmClass::CanvasHooks>(nullptr);
    SetPaintColorSource(nullptr);
    ToolRegistry::Get().Clear();
    SetMessageBoxService(nullptr);
    CompWindowTest::TearDown();
    mShotSource.reset();
  }
  // Opaque, each pixel its own colour.
  static void Fill(const GrPortPtr& port, UInt8 seed) {
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 y = 0; y < port->GetHeight(); ++y)
      for (SInt32 x = 0; x < port->GetWidth(); ++x) {
        UInt8* p = base + ptrdiff_t(y) * port->GetRowBytes() + x * 4;
        p[0] = UInt8(seed + x * 5), p[1] = UInt8(seed + y * 9), p[2] = UInt8(x + y), p[3] = 255;
      }
  }
  Point LocalOf(double x, double y) {
    Point p = PortOf(x, y);
    mView->PortToLocalPoint(p);
    return p;
  }
  // A press at the first composition pixel, the button held over each of them (the mouse read
  // once per position).
  void Drag(const std::vector<DPoint>& at) {
    struct Script : MouseSource {
      std::vector<Point> points;
      size_t next = 0;
      bool StillDown() override { return next < points.size(); }
      Point GetMouse(const LWindow*) override {
        return points[std::min(next++, points.size() - 1)];
      }
      UInt16 GetModifiers() override { return 0; }
    } script;
    for (DPoint c : at) script.points.push_back(PortOf(c.x, c.y));
    SetMouseSource(&script);
    SMouseDownEvent event{};
    event.whereWindow = script.points.front();
    event.whereLocal = LocalOf(at.front().x, at.front().y);
    mView->ClickSelf(event);
    SetMouseSource(nullptr);
  }
  std::vector<UInt8> ShotFrame(SInt32 frame) { return PortBytes(mShotClip->GetFrame(frame)); }

  RecordingBoxes mBoxes;
  Clip* mShotClip = nullptr;  // the project's
  std::unique_ptr<ClipLayerSource> mShotSource;
  CompLayer* mPainted = nullptr;
  FilmClass::CanvasHooks mHooks;
};

// A point of the view finds the shot's pixel back through the layer's place at the current time
// and the view's zoom and resolution; the frame painted is the one the layer shows then.
TEST_F(CompPaintTest, APointOfTheViewIsThePaintLayersPixelUnderItInTheFrameItShows) {
  struct Case {
    const char* name;
    double scale, degrees;
    float zoom;
    SInt32 exponent;
    DPoint comp, shot;
  };
  const Case cases[] = {
      {"the anchor", 1, 0, 1, 0, {60, 40}, {20, 10}},
      {"the top-left corner", 1, 0, 1, 0, {40, 30}, {0, 0}},
      {"zoomed in", 1, 0, 2, 0, {45, 35}, {5, 5}},
      {"at half resolution", 1, 0, 1, 1, {45, 35}, {5, 5}},
      {"scaled twice", 2, 0, 1, 0, {70, 44}, {25, 12}},
      {"turned 90 degrees", 1, 90, 1, 0, {60, 45}, {25, 10}},
      {"turned, then left of the anchor", 1, 90, 1, 0, {56, 40}, {20, 14}},
  };
  const Time t = Graph().GetCurrentTime();
  GeometryNode& geometry = mPainted->GetGeometryNode();
  for (const Case& c : cases) {
    geometry.GetScaleParameter().SetValue(
        Point2DFloatParameterValue(float(c.scale), float(c.scale)), t);
    geometry.GetRotationParameter().SetValue(FixedParameterValue(SInt32(c.degrees * 65536)), t);
    Graph().SetResolution(c.exponent);
    mView->SetZoom(c.zoom, true, false, true, true);
    float x = -1, y = -1;
    mView->LocalToPaintImage(LocalOf(c.comp.x, c.comp.y), x, y);
    EXPECT_NEAR(x, c.shot.x, 1e-3) << c.name;
    EXPECT_NEAR(y, c.shot.y, 1e-3) << c.name;
  }
  EXPECT_EQ(mView->GetPaintClip(), mShotClip);

  struct FrameCase {
    SInt32 compFrame, offsetFrames, shotFrame;
  };
  // The layer's first frame at composition frame 1 + offset; before and after it the nearest.
  const FrameCase frames[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {9, 0, 3}, {1, 4, 1}, {6, 4, 2}};
  for (const FrameCase& f : frames) {
    mPainted->GetInputNode().SetSourceOffset(Graph().FrameToTime(1 + f.offsetFrames));
    mComposition->SetCurrentFrame(f.compFrame);
    EXPECT_EQ(mView->GetCurrentFrameNumber(), f.shotFrame)
        << "composition frame " << f.compFrame << ", offset " << f.offsetFrames;
  }

  Graph().SetPaintLayer(nullptr);
  EXPECT_EQ(mView->GetPaintClip(), nullptr);
}

// With the brush a drag across the composition paints the paint layer's source frame, at the
// pixels under the drag and exactly as the stroke engine paints those points there, shows in the
// composition, and one undo puts the frame back; the other frames and the layers' places stay.
TEST_F(CompPaintTest, ABrushDragPaintsTheLayersSourceFrameThroughItsPlaceAndUndoTakesItBack) {
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  const std::vector<UInt8> before = ShotFrame(1), second = ShotFrame(2);
  const LayerPlacement placed = PlaceLayer(*mPainted, Graph().GetCurrentTime());
  const std::vector<DPoint> drag = {{45, 35}, {50, 36}, {62, 42}, {70, 44}};
  Drag(drag);
  const std::vector<UInt8> painted = ShotFrame(1);
  ASSERT_NE(painted, before);
  EXPECT_EQ(ShotFrame(2), second) << "frame 2 untouched";

  // The engine's own stroke through the same shot pixels (a quarter pixel in, as live points lie
  // at 100 %) on a copy of the frame as it was.
  GrPortPtr copy = NewGrPortLike(mShotClip->GetFrame(1));
  {
    StLockPxls lock(copy, kLockWrite, kLockWait);
    std::copy(before.begin(), before.end(), reinterpret_cast<UInt8*>(lock.GetBaseAddr()));
  }
  std::vector<StrokePoint> points;
  for (DPoint c : drag) points.push_back({c.x - 40 + 0.25, c.y - 30 + 0.25, 1, 0});
  struct Quiet : StrokeHost {
    bool ButtonDown() override { return false; }
    bool StillDown() override { return false; }
    Point Mouse() override { return {0, 0}; }
    UInt32 Ticks() override { return 0; }
    void ViewToImage(Point, float&, float&) override {}
  } host;
  StrokeParams params = CanvasStrokeParams(*mView);
  params.frame = copy;
  SpecialMouseTool(kToolBrush, ToolOptionsOf(*mView).GetBrushTip())
      .TrackStroke(host, points, params);
  EXPECT_EQ(painted, PortBytes(copy));

  // The composition shows the painted pixel where the drag went.
  const UInt8* shown = Shown(50, 36);
  const UInt8* source = &painted[(size_t(6) * 40 + 10) * 4];
  EXPECT_EQ(std::vector<UInt8>(shown, shown + 4), std::vector<UInt8>(source, source + 4));
  pixels.reset();

  const LayerPlacement after = PlaceLayer(*mPainted, Graph().GetCurrentTime());
  EXPECT_EQ(after.position.x, placed.position.x);
  EXPECT_EQ(after.position.y, placed.position.y);
  UndoStack& stack = mUndo.attachment->GetStack();
  ASSERT_TRUE(stack.CanUndo());
  stack.Undo();
  EXPECT_EQ(ShotFrame(1), before) << "undo";
  EXPECT_FALSE(stack.CanUndo()) << "one step for the stroke";
  const UInt8* restored = Shown(50, 36);
  EXPECT_EQ(restored[0], before[(size_t(6) * 40 + 10) * 4]) << "the composition shows the undo";
  pixels.reset();
}

// Painted in a composition's window, the super clone's sources are its layers, the top one first
// (a row naming none, or a layer gone, takes the top one); the master gives its layer's own image
// at the frame its settings give, nothing outside the composition's frames or its clip's. The
// composition is let go of when it goes.
TEST_F(CompPaintTest, TheSuperClonesSourcesInACompositionAreItsLayers) {
  struct DropTarget {
    ~DropTarget() { ResetSuperCloneSource(); }
  } drop;
  SetSuperCloneTargetCanvas(*mView);
  ASSERT_EQ(GetSuperCloneTarget(), mShotClip);
  EXPECT_EQ(GetSuperCloneComposition(), mComposition.get());
  SuperCloneSettings& s = *GetTargetSuperCloneSettings();
  EXPECT_TRUE(s.composition);
  EXPECT_EQ(SuperCloneLayers(), (std::vector<CompLayer*>{mPainted, mFront, mBack}));
  EXPECT_EQ(SuperCloneSourceLayer(0), mPainted) << "a row naming none takes the top layer";
  EXPECT_EQ(GetSuperCloneSourceClip(), mShotClip);
  EXPECT_EQ(SuperCloneCurrentFrame(), 1);
  EXPECT_EQ(GetSuperCloneMasterFrame(1), 1);

  s.sources[0].layer = mFront;
  GrPortPtr frame = SuperCloneSourceFrame(1);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetWidth(), 160);
  EXPECT_EQ(frame->GetHeight(), 100);
  const std::vector<UInt8> bytes = PortBytes(frame);
  const auto at = [&](int x, int y) { return &bytes[(size_t(y) * 160 + size_t(x)) * 4]; };
  EXPECT_EQ(at(120, 50)[2], 255) << "the front layer's red where it lies";
  EXPECT_EQ(at(120, 50)[3], 255);
  EXPECT_EQ(at(80, 50)[3], 0) << "not the back layer below it";
  EXPECT_EQ(at(60, 40)[3], 0) << "nor the painted layer above it";

  const struct {
    const char* name;
    CompLayer* layer;
    SInt32 frameOffset;
    bool gives;
  } cases[] = {
      {"the painted layer's frame 3", mPainted, 2, true},
      {"past the painted layer's 3 frames", mPainted, 3, false},
      {"before the composition's first frame", mFront, -1, false},
      {"past the composition's last frame", mFront, mComposition->GetDuration(), false},
  };
  for (const auto& c : cases) {
    s.sources[0].layer = c.layer;
    s.sources[0].frameOffset = c.frameOffset;
    EXPECT_EQ(bool(SuperCloneSourceFrame(1)), c.gives) << c.name;
  }
  s.sources[0].frameOffset = 0;

  // A layer taken out of the composition is never followed.
  s.sources[1].layer = mFront;
  SInt32 index = -1;
  std::unique_ptr<CompLayer> removed = Graph().RemoveLayer(mFront->GetObjectID(), &index);
  EXPECT_EQ(SuperCloneSourceLayer(1), mPainted);
  Graph().AddLayer(std::move(removed), index);

  // A composition that goes lets go of its clip's target as a composition's.
  {
    CorvaxCompGraph other;
    SetSuperCloneTarget(mShotClip, &other);
    EXPECT_EQ(GetSuperCloneComposition(), &other);
  }
  EXPECT_EQ(GetSuperCloneComposition(), nullptr);
}

// A super clone drag in the composition's window paints the painted layer's frame with another
// layer's pixels as they show on the canvas, at the master's offset (in the painted frame's
// pixels); cloning the painted layer at the painted frame is refused with its message.
TEST_F(CompPaintTest, ASuperCloneDragPaintsFromAnotherLayerOfTheComposition) {
  struct DropTarget {
    ~DropTarget() { ResetSuperCloneSource(); }
  } drop;
  ToolRegistry::Get().SelectTool(kToolSuperClone, nullptr);
  SetSuperCloneTargetCanvas(*mView);
  SuperCloneSettings& s = *GetTargetSuperCloneSettings();
  const std::vector<UInt8> before = ShotFrame(1);

  s.sources[0].layer = mPainted;
  Drag({{45, 35}, {55, 38}});
  EXPECT_EQ(ShotFrame(1), before) << "the painted frame itself";
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_NE(mBoxes.shown[0].find("Can't SuperClone from same clip and frame in a composite"),
            std::string::npos)
      << mBoxes.shown[0];

  // The red layer lies over composition (110, 40) to (130, 60); shot pixel (10, 6) shows at
  // composition (50, 36): an offset of (70, 14) takes it from (120, 50).
  s.sources[0].layer = mFront;
  s.sources[0].x = 70;
  s.sources[0].y = 14;
  Drag({{45, 35}, {50, 36}, {55, 38}});
  EXPECT_EQ(mBoxes.shown.size(), 1u) << "nothing more said";
  const std::vector<UInt8> painted = ShotFrame(1);
  const UInt8* p = &painted[(size_t(6) * 40 + 10) * 4];
  EXPECT_TRUE(p[2] > 200 && p[1] < 60 && p[0] < 60)
      << "not the red layer's: " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
  const UInt8* far = &painted[(size_t(18) * 40 + 35) * 4];
  EXPECT_EQ(std::vector<UInt8>(far, far + 4),
            std::vector<UInt8>(&before[(size_t(18) * 40 + 35) * 4],
                               &before[(size_t(18) * 40 + 35) * 4] + 4))
      << "away from the drag";
  UndoStack& stack = mUndo.attachment->GetStack();
  ASSERT_TRUE(stack.CanUndo());
  stack.Undo();
  ASSERT_EQ(ShotFrame(1), before);

  // Scaled twice about its anchor (shot (20, 10) at composition (60, 40)), shot pixel (30, 15)
  // shows at composition (81, 51); at an offset of (20, 0) shot pixels it takes the pixel that shot
  // point (50.5, 15.5) shows over: composition (121, 51), the red layer's (unscaled it would be the
  // back layer's at (90.5, 45.5)).
  const Time t = Graph().GetCurrentTime();
  mPainted->GetGeometryNode().GetScaleParameter().SetValue(Point2DFloatParameterValue(2, 2), t);
  s.sources[0].x = 20;
  s.sources[0].y = 0;
  Drag({{79, 51}, {81, 51}, {83, 51}});
  const std::vector<UInt8> scaled = ShotFrame(1);
  const UInt8* q = &scaled[(size_t(15) * 40 + 30) * 4];
  EXPECT_TRUE(q[2] > 200 && q[1] < 60 && q[0] < 60)
      << "not the red layer's: " << int(q[0]) << " " << int(q[1]) << " " << int(q[2]);
}

// The super clone's overlay over a canvas pixel shows the composition pixel that a stroke painting
// the paint layer's pixel under it copies: through the layer's scale and turn, the offset counted
// in the layer's own pixels (shot pixel (h, v) at an offset of (20, 0) takes shot point
// (h + 20.5, v + 0.5)'s place); off the layer it shows nothing.
TEST_F(CompPaintTest, TheSuperCloneOverlayLiesWhereTheStrokeTakesItsPixels) {
  struct Case {
    const char* name;
    double scale, degrees;
    DPoint comp;  // a point over the layer
    // The composition place of shot point (x, y) (the anchor, shot (20, 10), at (60, 40)).
    DPoint (*place)(double x, double y);
  } cases[] = {
      {"unscaled",
       1,
       0,
       {55, 45},
       [](double x, double y) {
         return DPoint{x + 40, y + 30};
       }},
      {"scaled twice",
       2,
       0,
       {81, 51},
       [](double x, double y) {
         return DPoint{60 + 2 * (x - 20), 40 + 2 * (y - 10)};
       }},
      {"turned 90 degrees",
       1,
       90,
       {55, 45},
       [](double x, double y) {
         return DPoint{60 - (y - 10), 40 + (x - 20)};
       }},
  };
  const Time t = Graph().GetCurrentTime();
  GeometryNode& geometry = mPainted->GetGeometryNode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    geometry.GetScaleParameter().SetValue(
        Point2DFloatParameterValue(float(c.scale), float(c.scale)), t);
    geometry.GetRotationParameter().SetValue(FixedParameterValue(SInt32(c.degrees * 65536)), t);
    const SuperCloneOverlayMap map(*mView, Point{0, 20});
    const Point local = LocalOf(c.comp.x, c.comp.y);
    float x = 0, y = 0;
    mView->LocalToPaintImage(local, x, y);
    const double h = std::floor(x), v = std::floor(y);
    const DPoint want = c.place(h + 20.5, v + 0.5);
    SInt32 sh = -1, sv = -1;
    ASSERT_TRUE(map.SourcePixel(local.h, local.v, sh, sv));
    EXPECT_EQ(sh, SInt32(std::floor(want.x)));
    EXPECT_EQ(sv, SInt32(std::floor(want.y)));
    const Point off = LocalOf(10, 10);  // the back layer's, clear of the painted one
    EXPECT_FALSE(map.SourcePixel(off.h, off.v, sh, sv));
  }
}

// The brush paints nothing without a paint layer, nor through one switched off (the user is told
// why), and moves no layer; with the Arrow a press on the layer drags it as before.
TEST_F(CompPaintTest, WithoutAPaintableLayerTheBrushPaintsNothingAndTheArrowStillDragsLayers) {
  ToolRegistry::Get().SelectTool(kToolBrush, nullptr);
  const std::vector<UInt8> before = ShotFrame(1);
  const Time t = Graph().GetCurrentTime();
  for (bool enabled : {true, false}) {
    mBoxes.shown.clear();
    mPainted->SetEnabled(enabled);
    Graph().SetPaintLayer(enabled ? nullptr : mPainted);
    Drag({{45, 35}, {55, 38}});
    EXPECT_EQ(ShotFrame(1), before) << (enabled ? "no paint layer" : "switched off");
    EXPECT_EQ(mBoxes.shown.size(), 1u) << (enabled ? "no paint layer" : "switched off");
    EXPECT_EQ(PlaceLayer(*mPainted, t).position.x, 60);
  }
  EXPECT_FALSE(mUndo.attachment->GetStack().CanUndo());

  mPainted->SetEnabled(true);
  Graph().SetPaintLayer(mPainted);
  ToolRegistry::Get().SelectTool(kToolArrow, nullptr);
  // Inside the body, clear of the handles and the rotation ring.
  Drag({{48, 46}, {53, 48}, {58, 50}});
  EXPECT_EQ(ShotFrame(1), before) << "the Arrow paints nothing";
  EXPECT_EQ(PlaceLayer(*mPainted, t).position.x, 70);
  EXPECT_EQ(PlaceLayer(*mPainted, t).position.y, 44);
}

}  // namespace
