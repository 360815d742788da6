// The clip window as the view reader makes it, on the headless backend: its layout, the commands
// and keys of its document, and the view list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/project/ProjectBin.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/URegistrar.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "ui/text/Captions.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/IconWindowPane.h"
#include "viewers/clip/InfoView.h"

namespace {

class ClipWindowTest : public ClipTest {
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
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 5},
                                   kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mLent.Lend(&mPlatform);
    mRoot.LendServices(&mLent);
  }
  void TearDown() override {
    delete mDoc;
    mDoc = nullptr;
    mClip.reset();
    ClipTest::TearDown();
  }
  ClipDoc& Open() {
    mDoc = new ClipDoc(&mRoot, ClipRef(mClip.get()));
    return *mDoc;
  }
  static EventRecord Key(UInt8 character) {
    EventRecord e{};
    e.message = character;
    return e;
  }

  std::unique_ptr<Clip> mClip;
  // The document's chain: its root lends what the program's platform would.
  ClipWindowPlatform mPlatform;
  ServiceSet mLent;
  LCommander mRoot;
  ClipDoc* mDoc = nullptr;
};

TEST_F(ClipWindowTest, OpensAtOneHundredPercentWithTheViewFillingTheWindow) {
  ClipDoc& doc = Open();
  ASSERT_NE(doc.GetView(), nullptr);
  ClipView& view = *doc.GetView();
  EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
  EXPECT_EQ(ClipView::GetFrontmost(), &view) << "the newest view is frontmost";
  // A 64 x 48 clip: the window at its minimum, the view beside the bars and above the strip.
  AWindow& window = *doc.GetWindow();
  EXPECT_EQ(window.GetWidth(), kMinWindowWidth);
  EXPECT_EQ(window.GetHeight(), kMinWindowHeight);
  EXPECT_EQ(view.GetWidth(), window.GetWidth() - 16);
  EXPECT_EQ(view.GetHeight(), window.GetHeight() - 32);
  EXPECT_EQ(view.GetGeometry().GetOriginH(), (view.GetWidth() - 64) / 2);
  Str255 title;
  window.GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "shot");
}

// Drops from other programs need the window registered once it exists on screen: the registrar
// sees each new window once, already shown.
std::vector<std::pair<LWindow*, bool>> gRegistered;

TEST_F(ClipWindowTest, EachNewWindowIsGivenToTheDropRegistrarOnceShown) {
  gRegistered.clear();
  mPlatform.registerDrops = [](LWindow& window) {
    gRegistered.emplace_back(&window, window.IsVisible());
  };
  ClipDoc& doc = Open();
  ASSERT_EQ(gRegistered.size(), 1u);
  EXPECT_EQ(gRegistered[0].first, doc.GetWindow());
  EXPECT_TRUE(gRegistered[0].second) << "registered before it showed";
}

TEST_F(ClipWindowTest, TheZoomPaneSitsAtTheStripsLeftEndAndKnowsItsView) {
  ClipDoc& doc = Open();
  AWindow& window = *doc.GetWindow();
  auto* zoom = dynamic_cast<InfoPane*>(window.FindPaneByID(1005));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetView(), doc.GetView());
  const Rect z = zoom->GetFrameRect(), f = window.FindPaneByID(1006)->GetFrameRect();
  EXPECT_EQ(z.left, 0);
  EXPECT_EQ(z.right, 34);
  EXPECT_EQ(z.bottom, window.GetHeight());
  EXPECT_GE(f.left, z.right) << "the frame pane beside it";
  // The hit test answers only while the pane is enabled and active.
  const SInt16 h = SInt16(z.left + 5), v = SInt16(z.top + 5);
  window.ActivateWindow();
  EXPECT_EQ(zoom->FindSubPaneHitBy(h, v), zoom);
  zoom->Disable();
  EXPECT_EQ(zoom->FindSubPaneHitBy(h, v), nullptr);
}

TEST_F(ClipWindowTest, TheInfoTextsFollowTheZoomAndTheFrameSize) {
  const struct {
    float zoom;
    const char* text;
  } zooms[] = {{0.333f, "33%"}, {2.0f, "200%"}, {1.0f, "100%"}, {0.125f, "12%"}, {16.0f, "1600%"}};
  for (const auto& z : zooms) EXPECT_EQ(InfoZoomText(z.zoom), z.text) << z.zoom;
  const auto lines = InfoFrameLines(640, 480, 32);
  EXPECT_EQ(lines[0], "Width:   640");
  EXPECT_EQ(lines[1], "Height:  480");
  EXPECT_EQ(lines[2], "Depth:   32");
  EXPECT_EQ(lines[3], "1200 k per frame");
  const struct {
    SInt32 width, height, depth, k;
  } frames[] = {
      {640, 480, 32, 1200},   {720, 486, 32, 1366},        {720, 486, 8, 341}, {16, 16, 8, 0},
      {1920, 1080, 16, 4050}, {30000, 30000, 64, 7031250},  // past 32 bits of bytes
  };
  for (const auto& f : frames)
    EXPECT_EQ(InfoFrameMemoryK(f.width, f.height, f.depth), f.k)
        << f.width << " x " << f.height << " x " << f.depth;
}

TEST_F(ClipWindowTest, TheInfoViewShowsANewPositionOnlyAndNeedsAllSixCaptions) {
  SPaneInfo info;
  info.width = 75;
  info.height = 110;
  info.visible = true;
  info.enabled = true;
  const unsigned char kZero[] = {1, '0'};
  InfoView view(info);
  view.SetValues(InfoValues{1, 2, 3, 4, 5, 6});  // before the captions: nothing to show
  std::vector<FastCaption*> captions;
  for (PaneIDT id = 1; id <= 6; ++id) {
    SPaneInfo c;
    c.paneID = id;
    c.width = 35;
    c.height = 13;
    c.visible = true;
    c.superView = &view;
    captions.push_back(new FastCaption(c, kZero));
  }
  view.FinishCreateSelf();
  auto texts = [&] {
    std::string all;
    for (FastCaption* caption : captions) {
      Str255 t;
      caption->GetDescriptor(t);
      all += std::string(reinterpret_cast<const char*>(t + 1), t[0]) + " ";
    }
    return all;
  };
  view.SetValues(InfoValues{0, 0, 10, 20, 30, 40});
  EXPECT_EQ(texts(), "0 0 10 20 30 40 ") << "the first call always shows";
  view.SetValues(InfoValues{0, 0, 99, 99, 99, 99});
  EXPECT_EQ(texts(), "0 0 10 20 30 40 ") << "the same pixel leaves the palette as it was";
  view.SetValues(InfoValues{-3, 1919, 255, 0, 128, 7});
  EXPECT_EQ(texts(), "-3 1919 255 0 128 7 ");

  InfoView broken(info);
  SPaneInfo c;
  c.paneID = 1;
  c.superView = &broken;
  new FastCaption(c, kZero);
  try {
    broken.FinishCreateSelf();
    ADD_FAILURE() << "a palette without caption 2 was built";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
}

TEST_F(ClipWindowTest, ZoomCommandsGrowTheWindowUpToItsLimit) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  struct Step {
    CommandT command;
    float zoom;
    SInt32 windowWidth;
  } steps[] = {
      {cmd_ZoomIn, 2.0f, 128 + 16},  // below the minimum still
      {cmd_ZoomIn, 4.0f, 256 + 16},         {cmd_ZoomOut, 2.0f, kMinWindowWidth},
      {cmd_Zoom100, 1.0f, kMinWindowWidth}, {cmd_ZoomOut, 0.5f, kMinWindowWidth},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(doc.ObeyCommand(s.command, nullptr));
    EXPECT_FLOAT_EQ(view.GetZoom(), s.zoom) << s.command;
    EXPECT_EQ(doc.GetWindow()->GetWidth(), std::max<SInt32>(s.windowWidth, kMinWindowWidth))
        << s.command;
  }
}

TEST_F(ClipWindowTest, ChannelCommandsMarkTheirMenuItemAndKeysStepTheFrames) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  EXPECT_TRUE(doc.ObeyCommand(25001, nullptr));
  EXPECT_EQ(view.GetDisplayChannel(), kDisplayRed);
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  doc.FindCommandStatus(25001, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled && usesMark);
  EXPECT_NE(mark, 0);
  doc.FindCommandStatus(25000, enabled, usesMark, mark, name);
  EXPECT_EQ(mark, 0);

  struct KeyStep {
    UInt8 key;
    SInt32 frame;
  } keys[] = {{12, 2}, {'x', 3}, {4, 5}, {'x', 1}, {11, 5}, {'z', 4}, {1, 1}};
  for (const KeyStep& k : keys) {
    EXPECT_TRUE(doc.HandleKeyPress(Key(k.key))) << int(k.key);
    EXPECT_EQ(mClip->GetCurrentFrame(), k.frame) << int(k.key);
  }

  // Fields: the frame shows field 1, a step forward field 2 of the same frame, then the next.
  EXPECT_TRUE(doc.HandleKeyPress(Key('\\')));
  EXPECT_EQ(view.GetFieldMode(), kFieldFirst);
  doc.HandleKeyPress(Key('x'));
  EXPECT_EQ(mClip->GetCurrentFrame(), 1);
  EXPECT_EQ(view.GetFieldMode(), kFieldSecond);
  doc.HandleKeyPress(Key('x'));
  EXPECT_EQ(mClip->GetCurrentFrame(), 2);
  EXPECT_EQ(view.GetFieldMode(), kFieldFirst);
}

TEST_F(ClipWindowTest, ScrollBarsFollowTheZoomAndMoveTheImage) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  view.SetZoom(16.0f, true, false, true, true);  // the window keeps its size
  auto* bar = dynamic_cast<LScrollBar*>(doc.GetWindow()->FindPaneByID('SbrH'));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMaxValue(), 64 * 16 - view.GetWidth());
  EXPECT_EQ(bar->GetValue(), view.GetGeometry().GetScrollH());
  SScrollTrack track{bar, 21, 0};
  const SInt32 before = view.GetGeometry().GetScrollH();
  view.ListenToMessage(msg_ScrollTrack, &track);
  EXPECT_EQ(view.GetGeometry().GetScrollH(), before + 16);
  EXPECT_EQ(bar->GetValue(), before + 16);
}

TEST_F(ClipWindowTest, ShowCanvasKeepsTheCentredPointAndAddsTheMarginToScroll) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  view.SetZoom(8.0f, true, false, true, true);  // 512 x 384 in the 214 x 88 view
  view.ScrollToImagePoint(256, 192);
  const ClipViewGeometry& g = view.GetGeometry();
  auto centre = [&] {
    SInt32 h = g.GetScrollH() + g.GetFrameWidth() / 2, v = g.GetScrollV() + g.GetFrameHeight() / 2;
    g.ViewToImage(h, v);
    return std::pair<SInt32, SInt32>{h, v};
  };
  const auto before = centre();
  EXPECT_TRUE(doc.HandleKeyPress(Key('~')));
  EXPECT_TRUE(view.IsCanvasShown());
  EXPECT_EQ(g.GetOriginH(), kDefaultCanvasMargin);
  EXPECT_EQ(g.MaxScrollH(), 512 + 2 * kDefaultCanvasMargin - view.GetWidth());
  EXPECT_EQ(centre(), before);
  EXPECT_TRUE(doc.ObeyCommand(cmd_ShowCanvas, nullptr));
  EXPECT_FALSE(view.IsCanvasShown());
  EXPECT_EQ(centre(), before);
}

TEST_F(ClipWindowTest, TheNewestOrLastActivatedViewIsFrontmostAndAClosedOneLeavesTheList) {
  ClipDoc& first = Open();
  ClipView* a = first.GetView();
  auto other = std::make_unique<Clip>("other", Rect{0, 0, 10, 10}, ClipFrameRange{false, 1, 1},
                                      kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                      false, false, 1.0, false);
  auto* second = new ClipDoc(nullptr, ClipRef(other.get()));
  ClipView* b = second->GetView();
  EXPECT_EQ(ClipView::GetFrontmost(), b);
  EXPECT_EQ(FindClipDoc(*other), second);
  // Its window activated again (a click on it) brings the view forward.
  first.GetWindow()->DeactivateWindow();
  first.GetWindow()->ActivateWindow();
  EXPECT_EQ(ClipView::GetFrontmost(), a);
  b->Activate();
  EXPECT_EQ(ClipView::GetFrontmost(), b);
  a->Activate();
  EXPECT_EQ(ClipView::GetFrontmost(), a);
  delete second;
  EXPECT_EQ(FindClipDoc(*other), nullptr);
  const auto& list = ClipView::GetViewList();
  EXPECT_EQ(std::count(list.begin(), list.end(), b), 0);
  EXPECT_EQ(ClipView::GetFrontmost(), a);
}

TEST_F(ClipWindowTest, UpdatesWaitForTheLastLockAndRunOnce) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  const LongRect empty{0, 0, -1, -1};
  view.AddDamage(LongRect{2, 3, 10, 12});
  view.AddDamage(LongRect{5, 1, 20, 4});
  EXPECT_EQ(view.GetPendingDamage(), (LongRect{2, 1, 20, 12}));
  {
    ClipViewUpdateLock outer(&view);
    {
      ClipViewUpdateLock inner(&view);
      view.Update(false);
      EXPECT_TRUE(view.IsUpdatePending());
      EXPECT_EQ(view.GetPendingDamage(), (LongRect{2, 1, 20, 12})) << "nothing drawn yet";
    }
    EXPECT_TRUE(view.IsUpdatePending()) << "one lock still held";
    EXPECT_EQ(view.GetUpdateLockCount(), 1);
  }
  EXPECT_FALSE(view.IsUpdatePending());
  EXPECT_EQ(view.GetPendingDamage(), empty) << "the last release drew it";

  // A live update is not held back; damage outside the 16-bit range is cut, not wrapped.
  ClipViewUpdateLock lock(&view);
  view.AddDamage(LongRect{-100000, -5, 100000, 40});
  view.Update(true);
  EXPECT_FALSE(view.IsUpdatePending());
  EXPECT_EQ(view.GetPendingDamage(), empty);
  ClipViewUpdateLock none(nullptr);
}

TEST_F(ClipWindowTest, LoadedRangeMustRunForward) {
  ClipDoc& doc = Open();
  ClipView& view = *doc.GetView();
  view.SetLoadedRange(2, 4, false);
  EXPECT_EQ(mClip->GetLoadRange(), (ClipFrameRange{false, 2, 4}));
  const Thrown t = ThrownError([&] { view.SetLoadedRange(4, 2, false); });
  EXPECT_EQ(t.code, kGenericError);
  EXPECT_NE(t.why.find("loaded range 4 to 2"), std::string::npos) << t.why;
  EXPECT_EQ(mClip->GetLoadRange(), (ClipFrameRange{false, 2, 4}));
}

TEST_F(ClipWindowTest, TheBinClosesAClipsWindowThroughTheCloserItIsGiven) {
  Open();
  EXPECT_TRUE(FrontmostViewShows(*mClip));
  ProjectWindows windows;
  windows.closeClip = [](const ClipRef& clip) { return CloseClipWindow(*clip.GetClip()); };
  ProjectBin bin(windows);
  EXPECT_EQ(bin.CloseClipWindow(ClipRef(mClip.get())), noErr);
  mDoc = nullptr;  // gone with its window
  EXPECT_EQ(FindClipDoc(*mClip), nullptr);
  EXPECT_FALSE(FrontmostViewShows(*mClip));
  EXPECT_EQ(bin.CloseClipWindow(ClipRef(mClip.get())), noErr) << "nothing left to close";
}

// The platform's part, recorded: each call with the mode, and the window grown as a screen
// would be while hidden.
struct HideScreenCalls {
  static inline std::vector<bool> calls;
  static void Place(LWindow& window, bool enter, HideScreenFrame& saved) {
    calls.push_back(enter);
    if (enter) {
      saved.right = window.GetWidth();
      saved.bottom = window.GetHeight();
      saved.saved = true;
      window.ResizeWindowTo(640, 480);
    } else {
      window.ResizeWindowTo(SInt16(saved.right), SInt16(saved.bottom));
    }
  }
};

// Hide Screen (2201): the image takes the bars' place, the strip's controls go, the canvas turns
// the Hide Screen colour; a second switch on does nothing; leaving puts the size, the panes and
// the canvas colour back.
TEST_F(ClipWindowTest, HideScreenShowsTheImageAloneAndComesBackAsItWas) {
  HideScreenCalls::calls.clear();
  mPlatform.hideScreen = HideScreenCalls::Place;
  HideScreenCanvas canvas{RGBColor{0, 0, 0x8000}};
  mLent.Lend(&canvas);
  ClipDoc& doc = Open();
  AWindow& window = *doc.GetWindow();
  ClipView& view = *doc.GetView();
  const RGBColor grey{1000, 2000, 3000};
  view.SetCanvasColor(grey);
  const SInt16 width = window.GetWidth(), height = window.GetHeight();
  const PaneIDT strip[] = {'SbrH', 'SbrV', 1005, 1006, 'VewB', 'PntB', 'Vido', 'Onon'};

  EXPECT_FALSE(view.IsScreenHidden());
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  doc.FindCommandStatus(cmd_HideScreen, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(doc.ObeyCommand(cmd_HideScreen, nullptr));
  EXPECT_TRUE(view.IsScreenHidden());
  EXPECT_EQ(window.GetWidth(), 640);
  EXPECT_EQ(view.GetWidth(), 640) << "the image takes the vertical bar's place";
  EXPECT_EQ(view.GetHeight(), 480 - 16) << "and the horizontal one's, above the strip";
  for (PaneIDT id : strip) EXPECT_FALSE(window.FindPaneByID(id)->IsVisible()) << id;
  EXPECT_EQ(view.GetCanvasColor().blue, 0x8000);
  window.SetHideScreen(true);
  EXPECT_EQ(HideScreenCalls::calls, std::vector<bool>{true}) << "on twice switches once";

  EXPECT_TRUE(doc.ObeyCommand(cmd_HideScreen, nullptr));
  EXPECT_FALSE(view.IsScreenHidden());
  EXPECT_EQ(HideScreenCalls::calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(window.GetWidth(), width);
  EXPECT_EQ(window.GetHeight(), height);
  EXPECT_EQ(view.GetWidth(), width - 16);
  EXPECT_EQ(view.GetHeight(), height - 32);
  for (PaneIDT id : strip) EXPECT_TRUE(window.FindPaneByID(id)->IsVisible()) << id;
  EXPECT_EQ(view.GetCanvasColor().blue, grey.blue);

  // A document closed in the mode gives the screen back first.
  window.SetHideScreen(true);
  delete mDoc;
  mDoc = nullptr;
  EXPECT_EQ(HideScreenCalls::calls, (std::vector<bool>{true, false, true, false}));
  mLent.Lend<HideScreenCanvas>(nullptr);
}

}  // namespace

namespace {

std::string ItemName(ClipDoc& doc, CommandT command) {
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name{};
  doc.FindCommandStatus(command, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

TEST_F(ClipWindowTest, MinimizeShowsTheIconWindowWhoseClickBringsTheClipWindowBack) {
  ClipDoc& doc = Open();
  AWindow& window = *doc.GetWindow();
  EXPECT_EQ(doc.GetIconWindow(), nullptr) << "no icon window before the first minimise";
  EXPECT_EQ(ItemName(doc, cmd_MinimizeExpand), "Minimize\tCtrl+Alt+\\");
  const SInt32 before = IconWindowPane::CountInstances();

  ASSERT_TRUE(doc.ObeyCommand(cmd_MinimizeExpand, nullptr));
  LWindow* icon = doc.GetIconWindow();
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_EQ(icon->GetWidth(), 75);
  EXPECT_EQ(icon->GetHeight(), 55);
  Str255 title;
  icon->GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Icon");
  EXPECT_EQ(IconWindowPane::CountInstances(), before + 1);
  EXPECT_EQ(ItemName(doc, cmd_MinimizeExpand), "Expand");
  auto* pane = dynamic_cast<IconWindowPane*>(icon->FindPaneByID(kIconWindowPaneID));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetSourceView(), doc.GetView());

  // Any click on the pane, whatever its count, expands.
  pane->ClickSelf(SMouseDownEvent{});
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(icon->IsVisible());
  EXPECT_EQ(ItemName(doc, cmd_MinimizeExpand), "Minimize\tCtrl+Alt+\\");

  // The icon window is kept and used again; the command toggles both ways.
  ASSERT_TRUE(doc.ObeyCommand(cmd_MinimizeExpand, nullptr));
  EXPECT_EQ(doc.GetIconWindow(), icon);
  EXPECT_TRUE(icon->IsVisible());
  EXPECT_EQ(IconWindowPane::CountInstances(), before + 1);
  ASSERT_TRUE(doc.ObeyCommand(cmd_MinimizeExpand, nullptr));
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(icon->IsVisible());

  // Closed on its own (Ctrl+W while it is in front), the icon window is forgotten and the clip
  // window comes back; the next minimise makes a new one.
  ASSERT_TRUE(doc.ObeyCommand(cmd_MinimizeExpand, nullptr));
  icon->ObeyCommand(cmd_Close, nullptr);
  EXPECT_EQ(doc.GetIconWindow(), nullptr);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(IconWindowPane::CountInstances(), before);
  ASSERT_TRUE(doc.ObeyCommand(cmd_MinimizeExpand, nullptr));
  ASSERT_NE(doc.GetIconWindow(), nullptr);
  EXPECT_FALSE(window.IsVisible());

  // The icon window goes with its document.
  delete mDoc;
  mDoc = nullptr;
  EXPECT_EQ(IconWindowPane::CountInstances(), before);
}

TEST(IconWindowTileTest, TilesFromTheLeftEdgeBelowTheMenuBarAndWrapsColumnsThenRows) {
  // A 75 x 55 icon on a 400 x 130 screen with a 20-pixel menu bar: (400 - 75) / 75 = 4 columns,
  // 130 / 55 = 2 rows.
  struct Case {
    SInt32 n;
    SInt16 left, top;
  } const cases[] = {
      {0, 75, 35}, {1, 155, 35},  {3, 315, 35},  // along the first row
      {4, 75, 95}, {7, 315, 95},                 // the second row
      {8, 75, 35}, {13, 155, 95},                // past the last row: the first again
  };
  for (const Case& c : cases) {
    const Point p = IconWindowTile(c.n, 75, 55, 400, 130, 20);
    EXPECT_EQ(p.h, c.left) << "icon " << c.n;
    EXPECT_EQ(p.v, c.top) << "icon " << c.n;
  }
  // A screen narrower than one column, or a window without size, still has one place.
  EXPECT_EQ(IconWindowTile(3, 75, 55, 100, 40, 0).h, 75);
  EXPECT_EQ(IconWindowTile(3, 0, 0, 400, 130, 0).h, 90);
  EXPECT_EQ(IconWindowTile(3, 0, 0, 400, 130, 0).v, 15);
}

}  // namespace
