// The paint canvas's linked layer on the headless backend: the window's layer popup 'OPop' and
// its items, the title that names the layer in use, the choice from the popup, and the layer the
// canvas follows until one is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "ui/UIClasses.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewLayout.h"
#include "viewers/clip/ClipWindow.h"

namespace {

struct Finder : NodeGraphFinder {
  NodeGraph* FindGraph(const ObjectID& id) override {
    for (NodeGraph* g : graphs)
      if (g->GetGraphID() == id) return g;
    return nullptr;
  }
  std::vector<NodeGraph*> graphs;
};

std::vector<CompLayer*> gListed;
CompLayer* gFollowed = nullptr;
std::vector<CompLayer*> gLinked;

class Heard : public LListener {
 public:
  void ListenToMessage(MessageT message, void*) override {
    if (message == 'FmLA') ++linkChanges;
  }
  int linkChanges = 0;
};

class CanvasLayerLinkTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
    RegisterControlClasses();
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  // Two compositions: "Main" with three layers of the clip between others, "Alt" with one.
  void SetUp() override {
    ClipTest::SetUp();
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5},
                                   kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mClip->SetObjectID(ObjectID{7, 1});
    mMainGraph = std::make_unique<CorvaxCompGraph>();
    mAltGraph = std::make_unique<CorvaxCompGraph>();
    // Ids from the test's project, which does not hold them.
    mMainGraph->TakeIDSource(mProject.get());
    mAltGraph->TakeIDSource(mProject.get());
    mMainGraph->SetName("Main");
    mAltGraph->SetName("Alt");
    NodeGraph& main = mMainGraph->GetNodeGraph();
    for (int i = 0; i < 4; ++i)
      mMainLayers.push_back(
          &main.AddLayer(std::make_unique<CompLayer>(i == 1 ? &mOther : &mSource)));
    mAltLayer = &mAltGraph->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mSource));
    mFinder.graphs = {&main, &mAltGraph->GetNodeGraph()};
    // The project's order: Main's layers of the clip, then Alt's, turned round.
    gListed = {mAltLayer, mMainLayers[3], mMainLayers[2], mMainLayers[0]};
    gFollowed = nullptr;
    gLinked.clear();
    mLinks = FilmClass::LayerLinkServices{
        [](const FilmClass&) { return gListed; }, [](const FilmClass&) { return gFollowed; },
        [](FilmClass&, CompLayer* layer) { gLinked.push_back(layer); }};
    mLent.Lend(&mLinks);
    mLent.Lend(&mClipDoc);
    // The canvas finds the compositions up its window's chain, as under a project's document.
    mLent.Lend<NodeGraphFinder>(&mFinder);
    mRoot.LendServices(&mLent);
    mDoc = new ClipDoc(&mRoot, ClipRef(mClip.get()));
    mCanvas = dynamic_cast<FilmClass*>(mDoc->GetView());
    ASSERT_NE(mCanvas, nullptr);
    mCanvas->AddListener(&mHeard);
    mCanvas->SyncLayerLink();
  }
  void TearDown() override {
    delete mDoc;
    mMainGraph.reset();
    mAltGraph.reset();
    mClip.reset();
    ClipTest::TearDown();
  }
  std::string Title() const {
    Str255 title;
    mDoc->GetWindow()->GetDescriptor(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
  }
  void Choose(SInt32 item) {
    // The popup's value: its menu in the high half, the item in the low.
    SInt32 value = SInt32(27303u << 16 | UInt32(item));
    mCanvas->ListenToMessage('OPop', &value);
  }

  std::unique_ptr<Clip> mClip;
  comptest::PatternClip mSource{{7, 1}, 64, 48, comptest::Solid};
  comptest::PatternClip mOther{{7, 2}, 64, 48, comptest::Solid};
  // Made after the fixture's id source is in place.
  std::unique_ptr<CorvaxCompGraph> mMainGraph, mAltGraph;
  std::vector<CompLayer*> mMainLayers;
  CompLayer* mAltLayer = nullptr;
  Finder mFinder;
  // The document's chain: its root lends what the application would.
  ClipDocServices mClipDoc;
  FilmClass::LayerLinkServices mLinks;
  ServiceSet mLent;
  LCommander mRoot;
  ClipDoc* mDoc = nullptr;
  FilmClass* mCanvas = nullptr;
  Heard mHeard;
};

TEST_F(CanvasLayerLinkTest, ThePopupListsNoneAndTheClipsLayersNumberedFromTheFront) {
  const std::vector<std::string> expected = {"None", "shot (Alt, Layer-1)", "shot (Main, Layer-1)",
                                             "shot (Main, Layer-2)", "shot (Main, Layer-4)"};
  EXPECT_EQ(mCanvas->GetLayerPopupTexts(), expected);
  EXPECT_EQ(mCanvas->GetLayerPopupMark(), 1) << "no layer: None is marked";
  EXPECT_EQ(Title(), "shot");
  auto* popup = dynamic_cast<CColorIconPopupButton*>(mDoc->GetWindow()->FindPaneByID('OPop'));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->CountItems(), 5);
  EXPECT_EQ(popup->GetNormalIconID(), 27402);
}

TEST_F(CanvasLayerLinkTest, ChoosingALayerLinksItOnceAndNamesItInTheTitle) {
  const struct {
    SInt32 item;
    const char* title;
  } cases[] = {
      {4, "shot (Main, Layer-2)"},
      {5, "shot (Main, Layer-4)"},
      {2, "shot (Alt, Layer-1)"},
      {1, "shot"},
  };
  // Each item's layer (item 1: none).
  const std::vector<CompLayer*> layers = {nullptr,        nullptr,        mAltLayer,
                                          mMainLayers[3], mMainLayers[2], mMainLayers[0]};
  int changes = 0;
  for (const auto& c : cases) {
    Choose(c.item);
    ++changes;
    EXPECT_TRUE(mCanvas->IsLayerLinkChosen()) << c.item;
    EXPECT_EQ(mCanvas->GetLinkedLayer(), layers[size_t(c.item)]) << c.item;
    EXPECT_EQ(Title(), c.title) << c.item;
    EXPECT_EQ(mCanvas->GetLayerPopupMark(), c.item) << c.item;
    EXPECT_EQ(mHeard.linkChanges, changes) << c.item;
    ASSERT_EQ(gLinked.size(), size_t(changes)) << c.item;
    EXPECT_EQ(gLinked.back(), layers[size_t(c.item)]) << c.item;
  }
  // Items outside the menu and the layer in use again change and tell nothing.
  Choose(3);
  for (SInt32 item : {0, -1, 6, 3}) Choose(item);
  EXPECT_EQ(mCanvas->GetLinkedLayer(), mMainLayers[3]);
  EXPECT_EQ(mHeard.linkChanges, changes + 1);
}

TEST_F(CanvasLayerLinkTest, UntilOneIsChosenTheCanvasFollowsAndNoneStopsIt) {
  gFollowed = mMainLayers[2];
  mCanvas->SyncLayerLink();
  EXPECT_FALSE(mCanvas->IsLayerLinkChosen());
  EXPECT_EQ(mCanvas->GetLinkedLayer(), mMainLayers[2]);
  EXPECT_EQ(Title(), "shot (Main, Layer-2)");
  EXPECT_EQ(mCanvas->GetLayerPopupMark(), 4);
  // Choosing the followed layer keeps it, with nothing to tell.
  Choose(4);
  EXPECT_TRUE(mCanvas->IsLayerLinkChosen());
  EXPECT_EQ(mHeard.linkChanges, 0);
  gFollowed = mAltLayer;
  mCanvas->SyncLayerLink();
  EXPECT_EQ(mCanvas->GetLinkedLayer(), mMainLayers[2]);
  // None: no layer, whatever the follower says.
  Choose(1);
  mCanvas->SyncLayerLink();
  EXPECT_EQ(mCanvas->GetLinkedLayer(), nullptr);
  EXPECT_EQ(Title(), "shot");
  EXPECT_EQ(mCanvas->GetLayerPopupMark(), 1);
}

TEST_F(CanvasLayerLinkTest, TheItemsAndTitleFollowTheLayersAndALinkedLayerThatGoes) {
  Choose(3);  // Main's front layer
  ASSERT_EQ(Title(), "shot (Main, Layer-1)");
  // A layer of another clip in front: every number of Main's layers goes up by one.
  mMainGraph->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mOther));
  mMainGraph->SetName("Main 2");
  mCanvas->SyncLayerLink();
  EXPECT_EQ(Title(), "shot (Main 2, Layer-2)");
  EXPECT_EQ(mCanvas->GetLayerPopupTexts()[2], "shot (Main 2, Layer-2)");
  // The linked layer deleted: none is in use, the title names the clip alone.
  const ObjectID gone = mMainLayers[3]->GetObjectID();
  gListed = {mAltLayer, mMainLayers[2], mMainLayers[0]};
  std::unique_ptr<CompLayer> removed = mMainGraph->GetNodeGraph().RemoveLayer(gone);
  ASSERT_NE(removed, nullptr);
  removed.reset();
  // Its item, chosen from the menu made before, finds it no more.
  const int heard = mHeard.linkChanges;
  Choose(3);
  EXPECT_EQ(mHeard.linkChanges, heard);
  mCanvas->SyncLayerLink();
  EXPECT_EQ(mCanvas->GetLinkedLayer(), nullptr);
  EXPECT_EQ(Title(), "shot");
  EXPECT_EQ(mCanvas->GetLayerPopupMark(), 1);
  EXPECT_EQ(mCanvas->GetLayerPopupTexts().size(), 4u);
}

// The chosen link goes with the window's kept layout (and so with the project) and comes back
// when the clip's window opens again; a canvas that followed goes on following.
Handle gKeptLayout = nullptr;

TEST_F(CanvasLayerLinkTest, TheChosenLinkIsKeptWithTheLayoutAndBackWhenTheWindowOpens) {
  const struct {
    const char* name;
    SInt32 item;  // 0: nothing chosen
    ClipViewLayout::LayerLink kept;
    bool chosen;
    int layer;  // index into mMainLayers, -1 none, -2 the followed
  } cases[] = {
      {"nothing chosen", 0, ClipViewLayout::LayerLink::kFollows, false, -2},
      {"a layer", 4, ClipViewLayout::LayerLink::kLayer, true, 2},
      {"None", 1, ClipViewLayout::LayerLink::kNone, true, -1},
  };
  gFollowed = mMainLayers[0];
  mClipDoc =
      ClipDocServices{nullptr, nullptr, nullptr, [](const Clip&) -> Handle { return gKeptLayout; }};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.item != 0) Choose(c.item);
    Handle block = mDoc->CaptureWindowState();
    ASSERT_NE(block, nullptr);
    ClipViewLayout layout;
    ReadClipViewLayoutBlock(block, layout);
    EXPECT_EQ(layout.layerLink, c.kept);
    delete mDoc;
    gKeptLayout = block;
    mDoc = new ClipDoc(&mRoot, ClipRef(mClip.get()));
    mCanvas = dynamic_cast<FilmClass*>(mDoc->GetView());
    ASSERT_NE(mCanvas, nullptr);
    mCanvas->SyncLayerLink();
    EXPECT_EQ(mCanvas->IsLayerLinkChosen(), c.chosen);
    CompLayer* expected = c.layer == -2   ? gFollowed
                          : c.layer == -1 ? nullptr
                                          : mMainLayers[size_t(c.layer)];
    EXPECT_EQ(mCanvas->GetLinkedLayer(), expected);
    if (c.layer >= 0) {
      EXPECT_EQ(Title(), "shot (Main, Layer-2)");
    }
    gKeptLayout = nullptr;
    DisposeHandle(block);
  }
  // A kept layer deleted since: the window opens linked to none.
  Choose(3);
  Handle block = mDoc->CaptureWindowState();
  delete mDoc;
  std::unique_ptr<CompLayer> removed =
      mMainGraph->GetNodeGraph().RemoveLayer(mMainLayers[3]->GetObjectID());
  gKeptLayout = block;
  mDoc = new ClipDoc(&mRoot, ClipRef(mClip.get()));
  mCanvas = dynamic_cast<FilmClass*>(mDoc->GetView());
  ASSERT_NE(mCanvas, nullptr);
  EXPECT_TRUE(mCanvas->IsLayerLinkChosen());
  EXPECT_EQ(mCanvas->GetLinkedLayer(), nullptr);
  EXPECT_EQ(Title(), "shot");
  gKeptLayout = nullptr;
  DisposeHandle(block);
}

TEST_F(CanvasLayerLinkTest, ThePopupStandsAboveTheVerticalBar) {
  AWindow& window = *mDoc->GetWindow();
  LPane* popup = window.FindPaneByID('OPop');
  LPane* bar = window.FindPaneByID('SbrV');
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(bar, nullptr);
  const Rect p = popup->GetFrameRect(), b = bar->GetFrameRect();
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(p.left, b.left);
  EXPECT_EQ(p.right - p.left, 15);
  EXPECT_EQ(b.top, 16) << "the bar starts below the popup";
  EXPECT_EQ(b.bottom, window.GetHeight() - 32);
}

}  // namespace
