// The clip window as the view reader makes it, on the headless backend: its layout, the commands
// and keys of its document, and the view list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/project/ProjectBin.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/URegistrar.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/ClipWindow.h"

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
  }
  void TearDown() override {
    delete mDoc;
    mDoc = nullptr;
    mClip.reset();
    ClipTest::TearDown();
  }
  ClipDoc& Open() {
    mDoc = new ClipDoc(nullptr, ClipRef(mClip.get()));
    return *mDoc;
  }
  static EventRecord Key(UInt8 character) {
    EventRecord e{};
    e.message = character;
    return e;
  }

  std::unique_ptr<Clip> mClip;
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
  ProjectBin bin;
  SetClipWindowCloser([](const ClipRef& clip) { return CloseClipWindow(*clip.GetClip()); });
  EXPECT_EQ(bin.CloseClipWindow(ClipRef(mClip.get())), noErr);
  SetClipWindowCloser(nullptr);
  mDoc = nullptr;  // gone with its window
  EXPECT_EQ(FindClipDoc(*mClip), nullptr);
  EXPECT_FALSE(FrontmostViewShows(*mClip));
  EXPECT_EQ(bin.CloseClipWindow(ClipRef(mClip.get())), noErr) << "nothing left to close";
}

}  // namespace
