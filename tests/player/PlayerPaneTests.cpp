// The player pane as the view reader makes it from the palette's view hierarchy, over a clip
// document on the headless backend: what its controls' messages do to the clip view, how it plays
// a range with an injected clock, and that a control's message during play only stops it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clip/cache/CacheFile.h"
#include "comp/ClipLayerSource.h"
#include "comp/NodeGraph.h"
#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "player/InOutMarkers.h"
#include "player/PlaySlider.h"
#include "player/PlayerPane.h"
#include "player/TimeLiner.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UIClasses.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/rows/ContextMenus.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/comp/CompView.h"

namespace {

// The fake clock advances a millisecond on every reading: waits end, and time passes per frame.
UInt32 gClock = 0;
std::vector<SInt32> gShown;
// Called from the message drain during play: what a click on the palette would send.
std::function<void()> gOnDrain;
// The cache disks' state the play reads after each frame, and a frame whose showing fails.
std::function<SInt32()> gDiskState;
SInt32 gFailingFrame = -1;
bool gAltDown = false;
// The hints the player gave its captions, by pane.
std::map<PaneIDT, std::string> gHints;

LPane* MakeWindow(const SViewRecord& r, const SViewContext& c) {
  return new LWindow(URegistrar::WindowInfoOf(r), c.superCommander);
}

std::string Text(const LPane* pane) {
  Str255 text;
  pane->GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class PlayerPaneTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    AppResourceTestSuite::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
    RegisterControlClasses();
    RegisterPlayerClasses();
    RegisterCompViewClasses();
    URegistrar::RegisterPaneClass('fpal', MakeWindow);
  }
  static void TearDownTestSuite() { AppResourceTestSuite::TearDownTestSuite(); }
  struct AppResourceTestSuite : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  void SetUp() override {
    ClipTest::SetUp();
    gClock = 0;
    gShown.clear();
    gOnDrain = nullptr;
    gDiskState = nullptr;
    gFailingFrame = -1;
    gHints.clear();
    PlayerServices services;
    services.milliseconds = [] { return ++gClock; };
    services.drainMessages = [] {
      if (gOnDrain) gOnDrain();
    };
    services.frameShown = [](SInt32 frame, UInt32) {
      if (frame == gFailingFrame) ThrowLException(memFullErr, "test: frame unreadable");
      gShown.push_back(frame);
    };
    services.diskState = [] { return gDiskState ? gDiskState() : SInt32(kDiskStateFine); };
    services.setHint = [](LPane& pane, ConstStr255Param text) {
      gHints[pane.GetPaneID()] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    mServices = services;
    mLent.Lend(&mServices);
    mLent.Lend(&mDialogs);
    mLent.Lend(&mSplineKeys);
    mRoot.LendServices(&mLent);
    SetMessageBoxService(&mBoxes);
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 12, 16}, ClipFrameRange{false, 1, 8},
                                   kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    // Named by the test's project, as a clip it takes in is; the test keeps the clip.
    ObjectID id;
    mProject->NewObjectID(&id);
    mClip->SetObjectID(id);
    mDoc = new ClipDoc(nullptr, ClipRef(mClip.get()));
    mPalette.reset(UReanimator::ReadWindow(514, &mRoot));
    ASSERT_NE(mPalette, nullptr);
    mPlayer = dynamic_cast<PlayerPane*>(mPalette->FindPaneByID(590));
    ASSERT_NE(mPlayer, nullptr);
  }
  void TearDown() override {
    mPalette.reset();
    delete mDoc;
    mClip.reset();
    SetMessageBoxService(nullptr);
    ClipTest::TearDown();
  }
  ClipView& View() { return *mDoc->GetView(); }
  LPane* Pane(PaneIDT id) { return mPalette->FindPaneByID(id); }
  void Send(MessageT message, SInt32 value = 0) { mPlayer->ListenToMessage(message, &value); }

  // What the palette finds up its commander chain.
  LCommander mRoot;
  ServiceSet mLent;
  PlayerServices mServices;
  PlayerDialogs mDialogs;
  SplineKeyFinder mSplineKeys;
  std::unique_ptr<Clip> mClip;
  ClipDoc* mDoc = nullptr;
  std::unique_ptr<LWindow> mPalette;
  PlayerPane* mPlayer = nullptr;
  RecordingBoxes mBoxes;
};

TEST_F(PlayerPaneTest, FollowsTheFrontViewAndMovesItsFrameByEachControl) {
  EXPECT_EQ(mPlayer->GetClipView(), &View());
  EXPECT_EQ(Text(Pane(600)), "1");
  EXPECT_EQ(Text(Pane(602)), "8");
  auto* slider = dynamic_cast<CPlaySlider*>(Pane(560));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetMaximum(), 7);
  EXPECT_DOUBLE_EQ(mPlayer->GetPlayRate(), 30.0);  // the menu starts at "30"
  EXPECT_DOUBLE_EQ(mPlayer->GetMeasuredRate(), 0.0);
  for (PaneIDT hidden : {'StrT', 'EndT'}) {
    ASSERT_NE(Pane(hidden), nullptr);
    EXPECT_FALSE(Pane(hidden)->IsVisible());
  }

  struct Step {
    MessageT message;
    SInt32 value;
    SInt32 frame;
  } steps[] = {
      {msg_PlayerStepForward, 0, 2},  {msg_PlayerStepForward, 0, 3},
      {msg_PlayerStepBackward, 0, 2}, {msg_PlayerLastFrame, 0, 8},
      {msg_PlayerFirstFrame, 0, 1},   {msg_PlayerSliderTracking, 5, 6},  // 0 is the first frame
      {msg_PlayerSliderValue, 2, 3},  {msg_PlayerStop, 0, 3},
  };
  for (const Step& s : steps) {
    Send(s.message, s.value);
    EXPECT_EQ(View().GetCurrentFrame(), s.frame) << s.message;
    EXPECT_EQ(Text(Pane(601)), std::to_string(s.frame)) << s.message;
    EXPECT_EQ(slider->GetValue(), s.frame - 1) << s.message;
    EXPECT_EQ(Pane(504)->GetValue(), 1) << "stopped after " << s.message;
  }
}

TEST_F(PlayerPaneTest, TheInOutBarSetsTheInOutRangeThatPlayKeepsTo) {
  auto* bar = dynamic_cast<CTimeLiner*>(Pane('INOt'));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dynamic_cast<CLoadTimeLiner*>(bar), nullptr) << "the in/out bar marks no frames";
  EXPECT_EQ(bar->GetMinFrame(), 1);
  EXPECT_EQ(bar->GetMaxFrame(), 8);
  // Each release stores the range; each drag shows it in the captions only, a marker's drag its
  // own caption alone.
  const struct {
    MessageT message;
    SInt32 first, last;
    const char *in, *out;
    SInt32 storedFirst, storedLast;
  } steps[] = {
      {msg_TimeBarStartUp, 2, 7, "2", "7", 2, 7}, {msg_TimeBarStartDrag, 4, 1, "4", "7", 2, 7},
      {msg_TimeBarEndDrag, 1, 6, "4", "6", 2, 7}, {msg_TimeBarRangeDrag, 3, 5, "3", "5", 2, 7},
      {msg_TimeBarEndUp, 2, 6, "2", "6", 2, 6},   {msg_TimeBarValue, 4, 4, "4", "4", 4, 4},
      {msg_TimeBarRangeUp, 3, 5, "3", "5", 3, 5},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&step.message), 4) + " " +
                 std::to_string(step.first) + ".." + std::to_string(step.last));
    TimeLinerRange range{'INOt', step.first, step.last};
    mPlayer->ListenToMessage(step.message, &range);
    EXPECT_EQ(Text(Pane(1100)), step.in);
    EXPECT_EQ(Text(Pane(1101)), step.out);
    EXPECT_EQ(mClip->GetInOutRange().first, step.storedFirst);
    EXPECT_EQ(mClip->GetInOutRange().last, step.storedLast);
  }
  EXPECT_EQ(bar->GetStart(), 3);
  EXPECT_EQ(bar->GetEnd(), 5);

  // Play once over the in/out range (the play button's value 1), from its first frame.
  Send(msg_PlayerPlayOnce, 1);
  EXPECT_EQ(gShown, (std::vector<SInt32>{3, 4, 5}));
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(View().GetCurrentFrame(), 5);
  EXPECT_EQ(Pane(504)->GetValue(), 1);
  for (PaneIDT id : {501, 503, 505, 517}) EXPECT_TRUE(Pane(id)->IsEnabled()) << id;
  EXPECT_NE(Text(Pane(603)), "0") << "the true rate is shown";
  EXPECT_GT(mPlayer->GetMeasuredRate(), 0.0);

  // Reversed ends are refused with the words.
  TimeLinerRange range{'INOt', 6, 4};
  const Thrown thrown = ThrownError([&] { mPlayer->ListenToMessage(msg_TimeBarRangeUp, &range); });
  EXPECT_EQ(thrown.code, -1);
  EXPECT_NE(thrown.why.find("in point 6 after out point 4"), std::string::npos) << thrown.why;
  EXPECT_EQ(mClip->GetInOutRange().first, 3);
}

// A right click on the in/out bar pops up the film's frame commands, those its document does not
// take greyed; the one chosen goes to the document of the film the palette shows. Without a view
// the click pops up nothing.
TEST_F(PlayerPaneTest, TheInOutBarsPopUpSendsTheFrameCommandsToTheFilmsDocument) {
  struct Document : LCommander {
    std::vector<CommandT> obeyed;
    bool ObeyCommand(CommandT command, void*) override {
      obeyed.push_back(command);
      return true;
    }
    void FindCommandStatus(CommandT command, Boolean& enabled, Boolean&, UInt16&,
                           StringPtr) override {
      enabled = command == 'FBln';
    }
  } document;
  ClipDoc film(&document, ClipRef(mClip.get()));
  // Lent to the palette's chain: the menu's commander stands apart from the windows.
  struct Tracker : ContextMenuTracker {
    explicit Tracker(ServiceSet& lent) : mLent(lent) { mLent.Lend<ContextMenuTracker>(this); }
    ~Tracker() override { mLent.Lend<ContextMenuTracker>(nullptr); }
    CommandT Track(const SContextMenu& menu, Point) override {
      for (const auto& item : menu.items)
        items.push_back(item.text + (item.enabled ? "" : " (grey)"));
      return 'FBln';
    }
    std::vector<std::string> items;
    ServiceSet& mLent;
  } tracker(mLent);
  LPane* bar = Pane('INOt');
  ASSERT_NE(bar, nullptr);
  auto rightClick = [&] {
    SMouseDownEvent down{};
    down.whereWindow = Point{97, 100};
    down.macEvent.modifiers = controlKey;
    bar->Click(down);
  };
  mPlayer->SetClipView(film.GetView());
  rightClick();
  EXPECT_EQ(tracker.items,
            (std::vector<std::string>{"Insert Frames... (grey)", "Delete Frames... (grey)",
                                      "Blend Frames..."}));
  EXPECT_EQ(document.obeyed, (std::vector<CommandT>{'FBln'}));

  mPlayer->SetClipView(nullptr);
  tracker.items.clear();
  rightClick();
  EXPECT_TRUE(tracker.items.empty());
  EXPECT_EQ(document.obeyed.size(), 1u);
}

// The bar's scale and what a press takes, on a bar of the palette's size (149 x 7): frames at
// 47 + (f - first) x 137 / frames, markers 5 pixels wide outside the range.
TEST(TimeLiner, MapsFramesToPixelsAndKeepsBothMarkersOfAOneFrameRange) {
  SPaneInfo info;
  info.width = 149;
  info.height = 7;
  CTimeLiner bar(info);
  bar.SetLimits(1, 8);
  bar.SetRange(2, 6);
  EXPECT_FLOAT_EQ(bar.GetScale(), 137.0f / 8);
  const struct { SInt32 frame, x; } xs[] = {{1, 6}, {2, 23}, {5, 74}, {7, 108}, {9, 143}};
  for (const auto& row : xs) EXPECT_EQ(bar.FrameX(row.frame), row.x) << row.frame;
  using Part = CTimeLiner::Part;
  const struct {
    SInt32 h;
    Part part;
  } hits[] = {{17, Part::None},   {18, Part::Start}, {22, Part::Start}, {23, Part::Range},
              {107, Part::Range}, {108, Part::End},  {112, Part::End},  {113, Part::None}};
  for (const auto& row : hits) EXPECT_EQ(bar.PartAt(row.h), row.part) << row.h;

  // One frame of 10000 is narrower than a pixel: its range part is empty, its markers are not.
  bar.SetLimits(1, 10000);
  bar.SetRange(500, 500);
  const SInt32 x = bar.FrameX(500);
  EXPECT_EQ(bar.FrameX(501), x);
  EXPECT_EQ(bar.PartAt(x - 3), Part::Start);
  EXPECT_EQ(bar.PartAt(x + 2), Part::End);
}

// Drags of the palette's in/out bar with a scripted mouse (port x; the bar at 41, 94, frames of
// 17.125 pixels from 47): each end follows the pointer and stops at the other end and at the
// clip's ends; the release stores the range.
TEST_F(PlayerPaneTest, TheInOutBarsDragsFollowThePointerAndNeverCrossTheOtherEnd) {
  auto* bar = dynamic_cast<CTimeLiner*>(Pane('INOt'));
  ASSERT_NE(bar, nullptr);
  TimeLinerRange given{'INOt', 2, 6};
  mPlayer->ListenToMessage(msg_TimeBarRangeUp, &given);
  uitest::Ear ear;
  bar->AddListener(&ear);
  auto drag = [&](SInt16 from, std::vector<SInt16> path) {
    std::vector<uitest::ScriptedMouse::Sample> samples;
    for (SInt16 h : path) samples.push_back({h, 97, 0});
    uitest::ScriptedMouse mouse(samples);
    SMouseDownEvent down{};
    down.whereWindow.h = from;
    down.whereWindow.v = 97;
    bar->ClickSelf(down);
  };
  const struct {
    const char* what;
    SInt16 from;
    std::vector<SInt16> path;
    MessageT drag, up;
    SInt32 wantFirst, wantLast;
  } drags[] = {
      {"the end marker right, past the clip's end",
       151,
       {160, 170, 185, 200, 230},
       msg_TimeBarEndDrag,
       msg_TimeBarEndUp,
       2,
       8},
      {"the start marker right, past the end",
       61,
       {100, 150, 200, 250},
       msg_TimeBarStartDrag,
       msg_TimeBarStartUp,
       8,
       8},
      {"the one-frame range's end marker left, past its start",
       186,
       {150, 100, 60},
       msg_TimeBarEndDrag,
       msg_TimeBarEndUp,
       8,
       8},
      {"the one-frame range's start marker left, past the clip's start",
       163,
       {120, 60, 10},
       msg_TimeBarStartDrag,
       msg_TimeBarStartUp,
       1,
       8},
      // Dropped where frame 5's handle lies (x(5) - 3) after small steps: frame 5, not one on.
      {"the start marker in small steps onto frame 5",
       44,
       {50, 60, 70, 80, 90, 100, 112},
       msg_TimeBarStartDrag,
       msg_TimeBarStartUp,
       5,
       8},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.what);
    ear.heard.clear();
    drag(d.from, d.path);
    ASSERT_FALSE(ear.heard.empty());
    EXPECT_EQ(ear.heard.back().message, d.up);
    for (size_t i = 0; i + 1 < ear.heard.size(); ++i) EXPECT_EQ(ear.heard[i].message, d.drag);
    EXPECT_EQ(bar->GetStart(), d.wantFirst);
    EXPECT_EQ(bar->GetEnd(), d.wantLast);
    EXPECT_EQ(mClip->GetInOutRange().first, d.wantFirst);
    EXPECT_EQ(mClip->GetInOutRange().last, d.wantLast);
    EXPECT_EQ(Text(Pane(1100)), std::to_string(d.wantFirst));
    EXPECT_EQ(Text(Pane(1101)), std::to_string(d.wantLast));
  }
  // The whole range keeps its length against the clip's end.
  given = TimeLinerRange{'INOt', 2, 4};
  mPlayer->ListenToMessage(msg_TimeBarRangeUp, &given);
  ear.heard.clear();
  drag(81, {116, 400});
  EXPECT_EQ(ear.heard.back().message, msg_TimeBarRangeUp);
  EXPECT_EQ(mClip->GetInOutRange().first, 6);
  EXPECT_EQ(mClip->GetInOutRange().last, 8);
  bar->RemoveListener(&ear);
}

TEST_F(PlayerPaneTest, AControlDuringPlayOnlyStopsIt) {
  // The loaded range 1 to 8 in a loop; on the third frame's drain a step click arrives.
  int drains = 0;
  gOnDrain = [&] {
    if (++drains == 3) {
      EXPECT_TRUE(PlayerPane::IsPlaying());
      for (PaneIDT id : {501, 503, 505, 517}) EXPECT_FALSE(Pane(id)->IsEnabled()) << id;
      EXPECT_EQ(Pane(516)->GetValue(), 1);
      Send(msg_PlayerStepForward);
    }
  };
  Send(msg_PlayerPlayForward, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{1, 2, 3}));
  EXPECT_EQ(View().GetCurrentFrame(), 3) << "the step did not also step";
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(Pane(516)->GetValue(), 0);
  EXPECT_EQ(Pane(504)->GetValue(), 1);
}

// A frame order (the frame-time dialog's preview) plays once in the view it is given, counted
// from the loaded range's first frame, and leaves the player stopped.
TEST_F(PlayerPaneTest, AFrameListPlaysOnceFromTheLoadedRangesFirstFrame) {
  View().SetLoadedRange(3, 8, true);
  gShown.clear();
  bool playing = false;
  gOnDrain = [&] { playing = true; };
  mPlayer->PlayFrameList(View(), {2, 0, 4, 4});
  EXPECT_EQ(gShown, (std::vector<SInt32>{5, 3, 7, 7}));
  EXPECT_FALSE(playing) << "the list play drains no messages";
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(View().GetCurrentFrame(), 7);
  EXPECT_EQ(mPlayer->GetClipView(), &View()) << "the player still follows its own view";
}

TEST_F(PlayerPaneTest, ClosingTheWindowDuringPlayEndsThePlay) {
  // The window closes in the second frame's drain (a quit, a click on its close box).
  int drains = 0;
  gOnDrain = [&] {
    if (++drains == 2) {
      delete mDoc;
      mDoc = nullptr;
    }
  };
  Send(msg_PlayerPlayForward, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{1, 2}));
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(mPlayer->GetClipView(), nullptr);
  EXPECT_EQ(Pane(504)->GetValue(), 1);
  EXPECT_TRUE(mBoxes.shown.empty()) << "a closed window is no failure: " << mBoxes.shown.front();
}

// A nearly full cache disk stops the play after the frame it was found on; the disk check's own
// idle warning is the only message, so the play adds none.
TEST_F(PlayerPaneTest, ANearlyFullDiskStopsThePlayAfterItsFrameWithoutAMessage) {
  int checks = 0;
  gDiskState = [&] { return ++checks == 1 ? SInt32(kDiskStateScratchFull) : kDiskStateFine; };
  int drains = 0;
  gOnDrain = [&] {
    if (++drains == 20) Send(msg_PlayerStop);  // a loop the disk did not stop
  };
  Send(msg_PlayerPlayForward, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{1}));
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(Pane(504)->GetValue(), 1);
  EXPECT_EQ(Pane(516)->GetValue(), 0);
  for (PaneIDT id : {501, 503, 505, 517}) EXPECT_TRUE(Pane(id)->IsEnabled()) << id;
  EXPECT_TRUE(mBoxes.shown.empty()) << mBoxes.shown.front();
}

// A frame that fails during the play ends it cleanly: the transport back, the last good frame
// shown, the failure told once and passed on as already told.
TEST_F(PlayerPaneTest, AFailingFrameEndsThePlayWithOneReportAndTheStopState) {
  gFailingFrame = 3;
  const Thrown thrown = ThrownError([&] { Send(msg_PlayerPlayForward, 0); });
  EXPECT_EQ(thrown.code, kVistrelAlreadyReported);
  EXPECT_EQ(gShown, (std::vector<SInt32>{1, 2}));
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_NE(mBoxes.shown[0].find("memory"), std::string::npos) << mBoxes.shown[0];
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(Pane(504)->GetValue(), 1);
  EXPECT_EQ(Pane(516)->GetValue(), 0);
  for (PaneIDT id : {501, 503, 505, 517}) EXPECT_TRUE(Pane(id)->IsEnabled()) << id;
  EXPECT_EQ(View().GetCurrentFrame(), 2);
  EXPECT_EQ(Text(Pane(601)), "2");

  // The next play runs again.
  gFailingFrame = -1;
  gShown.clear();
  Send(msg_PlayerPlayOnce, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(mBoxes.shown.size(), 1u);
}

// After a play the window's field indicator shows the field the play ended on (the lower field
// first: the second field is the first in time), set without broadcasting.
TEST_F(PlayerPaneTest, TheFieldIndicatorFollowsTheFieldAPlayEndsOn) {
  mClip->SetFieldDominance(kDominanceLower);
  // The clip window's own field button.
  auto* indicator = dynamic_cast<LControl*>(mDoc->GetWindow()->FindPaneByID('Vido'));
  ASSERT_NE(indicator, nullptr);
  struct Counter : LListener {
    int heard = 0;
    void ListenToMessage(MessageT, void*) override { ++heard; }
  } counter;
  indicator->AddListener(&counter);
  View().SetFieldMode(kFieldFirst, false);
  TimeLinerRange range{'INOt', 3, 4};
  mPlayer->ListenToMessage(msg_TimeBarRangeUp, &range);
  Send(msg_PlayerPlayOnce, 1);  // over the in/out range, from the first field: ends on the second
  EXPECT_EQ(View().GetFieldMode(), kFieldSecond);
  EXPECT_EQ(indicator->GetValue(), FieldIndicatorValue(kFieldSecond, kDominanceLower));
  EXPECT_EQ(indicator->GetValue(), 1);
  EXPECT_EQ(counter.heard, 0);
  indicator->RemoveListener(&counter);
}

// The range captions show four digits; their hints carry the whole number.
TEST_F(PlayerPaneTest, TheRangeCaptionsHintTheirWholeNumbers) {
  auto clip = std::make_unique<Clip>("long", Rect{0, 0, 12, 16}, ClipFrameRange{false, 9998, 10003},
                                     kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                     false, false, 1.0, false);
  auto* doc = new ClipDoc(nullptr, ClipRef(clip.get()));
  mPlayer->SetClipView(doc->GetView());
  mPlayer->UpdateClipInfo();
  mPlayer->UpdateInOutInfo();
  const struct {
    PaneIDT pane;
    const char* shown;
    const char* hint;
  } rows[] = {{600, "9998", "9998"}, {602, "3", "10003"},    {701, "9998", "9998"},
              {702, "3", "10003"},   {1100, "9998", "9998"}, {1101, "3", "10003"}};
  for (const auto& row : rows) {
    EXPECT_EQ(Text(Pane(row.pane)), row.shown) << row.pane;
    EXPECT_EQ(gHints[row.pane], row.hint) << row.pane;
  }
  mPlayer->SetClipView(nullptr);
  delete doc;
}

TEST_F(PlayerPaneTest, TheLiveRangeMovesWithinTheClipAndGivesTheInOutRange) {
  View().SetLoadedRange(2, 5, false);
  mPlayer->UpdateClipInfo();
  struct Step {
    MessageT message;
    SInt32 wantFirst, wantLast;
  } steps[] = {
      {msg_PlayerLiveEarlier, 1, 4}, {msg_PlayerLiveEarlier, 1, 4},  // at the clip's first frame
      {msg_PlayerLiveLater, 2, 5},   {msg_PlayerLiveLater, 3, 6},   {msg_PlayerLiveLater, 4, 7},
      {msg_PlayerLiveLater, 5, 8},   {msg_PlayerLiveLater, 5, 8},  // at its last
  };
  for (const Step& s : steps) {
    Send(s.message);
    EXPECT_EQ(mClip->GetLoadRange().first, s.wantFirst) << s.message;
    EXPECT_EQ(mClip->GetLoadRange().last, s.wantLast) << s.message;
    EXPECT_EQ(Text(Pane(701)), std::to_string(s.wantFirst)) << s.message;
    EXPECT_EQ(Text(Pane(702)), std::to_string(s.wantLast)) << s.message;
  }
  Send(msg_PlayerMatchInOutToLive);
  EXPECT_EQ(mClip->GetInOutRange().first, 5);
  EXPECT_EQ(mClip->GetInOutRange().last, 8);
  EXPECT_EQ(Text(Pane(1100)), "5");
  EXPECT_EQ(Text(Pane(1101)), "8");
}

// The keys a rotospline would have; empty while the Curve tool is not current.
std::vector<SInt32> gSplineKeyFrames;

bool FindTestSplineKey(ClipView& view, bool forward, SInt32& frame) {
  const SInt32 now = view.GetCurrentFrame();
  bool found = false;
  for (SInt32 k : gSplineKeyFrames)
    if (forward ? k > now && (!found || k < frame) : k < now && (!found || k > frame))
      frame = k, found = true;
  return found;
}

TEST_F(PlayerPaneTest, ShiftJAndKStepToTheSplineKeysAndMoveTheLiveRangeToThem) {
  gSplineKeyFrames = {1, 3, 7, 12};  // 12 lies past the clip's last frame
  mSplineKeys.find = FindTestSplineKey;
  View().SetLoadedRange(2, 5, false);
  mPlayer->UpdateClipInfo();
  View().ShowFrame(4, 0);
  struct Step {
    MessageT message;
    SInt32 frame, liveFirst, liveLast;
  } steps[] = {
      {msg_PlayerPreviousSplineKey, 3, 2, 5},
      {msg_PlayerPreviousSplineKey, 1, 1, 4},  // before the live range: it starts there
      {msg_PlayerPreviousSplineKey, 1, 1, 4},  // no key before the first
      {msg_PlayerNextSplineKey, 3, 1, 4},
      {msg_PlayerNextSplineKey, 7, 4, 7},  // after it: the range ends there, its length kept
      {msg_PlayerNextSplineKey, 7, 4, 7},  // the clip has no frame 12
  };
  for (const Step& s : steps) {
    Send(s.message);
    EXPECT_EQ(View().GetCurrentFrame(), s.frame) << s.message;
    EXPECT_EQ(Text(Pane(601)), std::to_string(s.frame)) << s.message;
    EXPECT_EQ(mClip->GetLoadRange().first, s.liveFirst) << s.message;
    EXPECT_EQ(mClip->GetLoadRange().last, s.liveLast) << s.message;
    EXPECT_EQ(Text(Pane(701)), std::to_string(s.liveFirst)) << s.message;
    EXPECT_EQ(Pane(504)->GetValue(), 1) << "stopped after " << s.message;
  }
  gSplineKeyFrames.clear();  // another tool: nothing happens
  Send(msg_PlayerPreviousSplineKey);
  EXPECT_EQ(View().GetCurrentFrame(), 7);
}

TEST_F(PlayerPaneTest, WithoutAViewTheControlsDoNothing) {
  delete mDoc;
  mDoc = nullptr;
  EXPECT_EQ(mPlayer->GetClipView(), nullptr) << "the closing view told the player";
  EXPECT_FALSE(mPlayer->IsEnabled());
  EXPECT_EQ(Text(Pane(600)), "0");
  EXPECT_EQ(Text(Pane(602)), "0");
  Send(msg_PlayerPlayForward, 1);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(PlayerPaneTest, LoopModesFromTheButtonAndThePreferences) {
  struct Case {
    SInt32 button;
    UInt32 mode;
  } cases[] = {{0, kPlayLoop}, {1, kPlayPingPong}, {2, kPlayOnce}, {3, kPlayLoop}, {-1, kPlayLoop}};
  for (const Case& c : cases) EXPECT_EQ(LoopModeOfButton(c.button), c.mode) << c.button;
  struct Back {
    SInt32 mode, button;
  } backs[] = {{1, 0}, {2, 1}, {4, 2}, {3, 0}, {0, 0}, {8, 0}};
  for (const Back& b : backs) EXPECT_EQ(ButtonOfLoopMode(b.mode), b.button) << b.mode;

  // The preferences: ping-pong, item 6 at 12 frames a second.
  mPlayer->ApplyPrefs(2, 6, 12);
  EXPECT_EQ(mPlayer->GetLoopMode(), UInt32(kPlayPingPong));
  EXPECT_EQ(Pane('Loop')->GetValue(), 1);
  EXPECT_DOUBLE_EQ(mPlayer->GetPlayRate(), 12.0);
  EXPECT_EQ(Pane(3042)->GetValue(), 6);

  // The button's click steps the mode: ping-pong to once. A once play over 1 to 8 from frame 6.
  View().SetCurrentFrame(6, true, false);
  Send(msg_PlayerLoopMode, 2);
  EXPECT_EQ(mPlayer->GetLoopMode(), UInt32(kPlayOnce));
  Send(msg_PlayerPlayForward, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{6, 7, 8}));

  // Ping-pong backward from 3, stopped by the eighth drain: down, turn, up.
  Send(msg_PlayerLoopMode, 1);
  View().SetCurrentFrame(3, true, false);
  gShown.clear();
  int drains = 0;
  gOnDrain = [&] {
    if (++drains == 8) mPlayer->SetStopped();
  };
  Send(msg_PlayerPlayBackward, 0);
  EXPECT_EQ(gShown, (std::vector<SInt32>{3, 2, 1, 1, 2, 3, 4}));
}

// Dialog answers for the tests: the numbers the user typed, or a cancel.
bool gAnswerOK = true;
SInt32 gAnswerFirst = 0, gAnswerLast = 0;
double gAnswerDecimal = 0;
std::string gAskedTitle;

TEST_F(PlayerPaneTest, TheCaptionsAndTheVariableRateAskAndClampWhatIsTyped) {
  PlayerDialogs dialogs;
  dialogs.askValue = [](ConstStr255Param title, ConstStr255Param, SInt32& value) {
    gAskedTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    if (gAnswerOK) value = gAnswerFirst;
    return gAnswerOK;
  };
  dialogs.askDecimal = [](ConstStr255Param title, ConstStr255Param, double& value) {
    gAskedTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    if (gAnswerOK) value = gAnswerDecimal;
    return gAnswerOK;
  };
  dialogs.askRange = [](ConstStr255Param title, SInt32& first, SInt32& last) {
    gAskedTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    if (gAnswerOK) {
      first = gAnswerFirst;
      last = gAnswerLast;
    }
    return gAnswerOK;
  };
  mDialogs = dialogs;

  struct Case {
    bool ok;
    SInt32 first, last;
    SInt32 wantIn, wantOut;
  } ranges[] = {
      {true, 2, 6, 2, 6},
      {true, 7, 3, 3, 7},    // swapped
      {true, -4, 99, 1, 8},  // held to the clip's frames
      {false, 4, 5, 1, 8},   // cancelled: unchanged
  };
  for (const Case& c : ranges) {
    gAnswerOK = c.ok;
    gAnswerFirst = c.first;
    gAnswerLast = c.last;
    Send(msg_PlayerInOutRange);
    EXPECT_EQ(gAskedTitle, "In Out Range");
    EXPECT_EQ(mClip->GetInOutRange().first, c.wantIn) << c.first << ", " << c.last;
    EXPECT_EQ(mClip->GetInOutRange().last, c.wantOut) << c.first << ", " << c.last;
    EXPECT_EQ(Text(Pane(1100)), std::to_string(c.wantIn));
  }

  // The live-range captions ask the same way.
  gAnswerOK = true;
  gAnswerFirst = 12;
  gAnswerLast = 2;
  Send(msg_PlayerLiveRange);
  EXPECT_EQ(gAskedTitle, "Live Frames");
  EXPECT_EQ(mClip->GetLoadRange().first, 2);
  EXPECT_EQ(mClip->GetLoadRange().last, 8);
  EXPECT_EQ(Text(Pane(701)), "2");

  gAnswerFirst = 50;
  Send(msg_PlayerCurrentFrame);
  EXPECT_EQ(gAskedTitle, "Current Frame");
  EXPECT_EQ(View().GetCurrentFrame(), 8) << "held to the clip's last frame";
  EXPECT_EQ(Text(Pane(601)), "8");

  // "Var...": OK takes the typed rate; a cancel keeps the one before.
  gAnswerDecimal = 7.5;
  Pane(3042)->SetValue(6);  // the menu's choice reaches the player as its message
  EXPECT_EQ(gAskedTitle, "Speed");
  EXPECT_DOUBLE_EQ(mPlayer->GetPlayRate(), 7.5);
  gAnswerOK = false;
  gAnswerDecimal = 99;
  Send(msg_PlayerRateMenu, 6);
  EXPECT_DOUBLE_EQ(mPlayer->GetPlayRate(), 7.5);
}

TEST_F(PlayerPaneTest, TheInOutKeysSetAPointAtTheShownFrameAndPushTheOther) {
  struct Case {
    SInt32 in, out, frame;
    char key;
    SInt32 wantIn, wantOut;
  } cases[] = {
      {2, 6, 4, '-', 4, 6}, {2, 6, 4, '=', 2, 4},
      {2, 6, 4, '+', 2, 4}, {2, 6, 8, '-', 8, 8},  // past the out point: both move there
      {4, 6, 1, '=', 1, 1},                        // before the in point: both move there
      {2, 6, 4, 'q', 2, 6},                        // another key stores the range unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " at " + std::to_string(c.frame));
    const ClipFrameRange got = InOutAfterKey(ClipFrameRange{false, c.in, c.out}, c.frame, c.key);
    EXPECT_EQ(got.first, c.wantIn);
    EXPECT_EQ(got.last, c.wantOut);
    // The message the film window's keys send, on the frame the view shows.
    mClip->SetInOutRange(ClipFrameRange{false, c.in, c.out});
    View().ShowFrame(c.frame, 0);
    Send(msg_PlayerInOutKey, c.key);
    EXPECT_EQ(mClip->GetInOutRange().first, c.wantIn);
    EXPECT_EQ(mClip->GetInOutRange().last, c.wantOut);
    EXPECT_EQ(Text(Pane(1100)), std::to_string(c.wantIn));
    EXPECT_EQ(Text(Pane(1101)), std::to_string(c.wantOut));
    EXPECT_EQ(Pane(504)->GetValue(), 1) << "stopped after the key";
  }
  const Thrown thrown = ThrownError([] { InOutAfterKey(ClipFrameRange{}, 3, '-'); });
  EXPECT_EQ(thrown.code, -1);
  EXPECT_NE(thrown.why.find("no in/out range"), std::string::npos) << thrown.why;
}

TEST_F(PlayerPaneTest, LiveLoadsOnlyTheFramesThatFitFromTheBarsStartAndTheBarShowsThem) {
  struct Fit {
    SInt32 start, end, fit, wantLast;
  } fits[] = {{2, 8, 3, 4}, {2, 8, 7, 8}, {2, 8, 50, 8}, {5, 5, 1, 5}, {2, 8, 0, 2}};
  for (const Fit& f : fits) {
    const ClipFrameRange got = LiveRangeToLoad(f.start, f.end, f.fit);
    EXPECT_EQ(got.first, f.start) << f.fit;
    EXPECT_EQ(got.last, f.wantLast) << f.fit;
  }

  // A budget of eight 16 x 12 frames: five kept in reserve, three fit.
  const SInt32 budget = GetReferenceBudget();
  SetReferenceBudgetForTesting(8 * 16 * 12 * 4);
  auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane('Load'));
  ASSERT_NE(bar, nullptr);
  mPlayer->UpdateClipInfo();
  EXPECT_EQ(bar->GetLoadLimit(), 3);
  EXPECT_EQ(bar->GetMinFrame(), 1);
  EXPECT_EQ(bar->GetMaxFrame(), 8);
  bar->SetRange(2, 8);  // the bar dragged longer than memory allows
  Send(msg_PlayerLoadIntoRAM);
  EXPECT_EQ(mClip->GetLoadRange().first, 2);
  EXPECT_EQ(mClip->GetLoadRange().last, 4);
  EXPECT_EQ(Text(Pane(701)), "2");
  EXPECT_EQ(Text(Pane(702)), "4");
  for (SInt32 f = 1; f <= 8; ++f)
    EXPECT_EQ(mClip->IsFrameInMemory(f), f >= 2 && f <= 4) << "frame " << f;
  EXPECT_EQ(bar->GetStart(), 2);
  EXPECT_EQ(bar->GetEnd(), 4);
  // The bar's runs: frames 2 to 4 in memory, one green run over the whole range.
  const auto runs = bar->LoadedRuns(0, 30);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].loaded);
  SetReferenceBudgetForTesting(budget);
}

TEST_F(PlayerPaneTest, TheLoadBarsDragsSetTheLiveRange) {
  auto* bar = dynamic_cast<CLoadTimeLiner*>(Pane('Load'));
  ASSERT_NE(bar, nullptr);
  TimeLinerRange range{'Load', 3, 6};
  mPlayer->ListenToMessage(msg_TimeBarRangeDrag, &range);
  EXPECT_EQ(Text(Pane(701)), "3") << "the captions follow the drag";
  EXPECT_EQ(Text(Pane(702)), "6");
  EXPECT_TRUE(mClip->GetLoadRange().empty || mClip->GetLoadRange().first != 3)
      << "nothing stored before the release";
  for (MessageT up : {msg_TimeBarStartUp, msg_TimeBarRangeUp, msg_TimeBarEndUp}) {
    range = TimeLinerRange{'Load', 3, 6 + SInt32(up == msg_TimeBarEndUp)};
    mPlayer->ListenToMessage(up, &range);
    EXPECT_EQ(mClip->GetLoadRange().first, 3);
    EXPECT_EQ(mClip->GetLoadRange().last, range.last);
    EXPECT_EQ(bar->GetEnd(), range.last);
  }
  // The in/out range is not touched by the live bar's messages.
  EXPECT_EQ(mClip->GetInOutRange().first, 1);
  EXPECT_EQ(mClip->GetInOutRange().last, 8);
}

TEST(LoadTimeLiner, ClampsItsWayAndDrawsOneRunPerStretchOfTheMap) {
  SPaneInfo info;
  info.width = 149;
  info.height = 7;
  CLoadTimeLiner bar(info);
  bar.SetLimits(1, 10);
  EXPECT_FLOAT_EQ(bar.GetScale(), float(147 - 10) / 10);
  struct Step {
    const char* what;
    void (CLoadTimeLiner::*op)(SInt32);
    SInt32 arg, wantStart, wantEnd;
  } steps[] = {
      {"start past the end stops at it", &CLoadTimeLiner::SetStart, 9, 6, 6},
      {"end below the start stops at it", &CLoadTimeLiner::SetEnd, 2, 6, 6},
      {"end past the limit", &CLoadTimeLiner::SetEnd, 40, 6, 10},
      {"start below the limit", &CLoadTimeLiner::SetStart, -3, 1, 10},
  };
  bar.SetRange(6, 6);
  for (const Step& s : steps) {
    (bar.*s.op)(s.arg);
    EXPECT_EQ(bar.GetStart(), s.wantStart) << s.what;
    EXPECT_EQ(bar.GetEnd(), s.wantEnd) << s.what;
  }
  // A moved range keeps its length against either limit.
  bar.SetRange(2, 4);
  bar.MoveRangeTo(9);
  EXPECT_EQ(bar.GetStart(), 8);
  EXPECT_EQ(bar.GetEnd(), 10);
  bar.MoveRangeTo(-5);
  EXPECT_EQ(bar.GetStart(), 1);
  EXPECT_EQ(bar.GetEnd(), 3);

  // Five frames whose map reads 1, 1, 0, 0, 1: green, orange, green, over 50 pixels.
  const UInt8 map[] = {0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  bar.SetLoadedMap(map, sizeof map);
  bar.SetRange(2, 6);
  const auto runs = bar.LoadedRuns(0, 50);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].left, 0);
  EXPECT_EQ(runs[0].right, 20);
  EXPECT_TRUE(runs[0].loaded);
  EXPECT_EQ(runs[1].right, 40);
  EXPECT_FALSE(runs[1].loaded);
  EXPECT_EQ(runs[2].right, 50);
  EXPECT_TRUE(runs[2].loaded);
  EXPECT_TRUE(bar.SameLoadedMap(map, sizeof map));
  bar.SetLoadedMap(nullptr, 0);
  EXPECT_FALSE(bar.HasLoadedMap());
}

// The clip messages a listener heard, with their frame.
struct FollowEar : LListener {
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_ClipFollowFrame) frames.push_back(*static_cast<SInt32*>(ioParam));
  }
  std::vector<SInt32> frames;
};

TEST_F(PlayerPaneTest, MatchCompToClipSetsTheFollowFlagAndTellsTheFrame) {
  auto* follow = dynamic_cast<CColorIconToggleButton*>(Pane('WthC'));
  ASSERT_NE(follow, nullptr) << "the player makes the button";
  EXPECT_TRUE(follow->IsEnabled()) << "enabled over a clip's canvas";
  EXPECT_EQ(follow->GetValue(), 0);
  FollowEar ear;
  mClip->AddListener(&ear);
  View().ShowFrame(5, 0);
  follow->SetValue(1);  // the click's value reaches the player as its message
  EXPECT_TRUE(mClip->FollowsComposition());
  EXPECT_EQ(ear.frames, std::vector<SInt32>{5});
  Send(msg_PlayerFollowComposition, 0);
  EXPECT_FALSE(mClip->FollowsComposition());
  EXPECT_EQ(ear.frames.size(), 1u) << "switching off tells nothing";
  mClip->RemoveListener(&ear);
}

// A layer's frames: green counts them (frame 0 is 0); a frame from `failFrom` on cannot be read.
struct CountingSource : ClipFrameSource {
  SInt32 GetFrameCount() const override { return 100; }
  void GetFrameSize(SInt32* width, SInt32* height) const override { *width = *height = 4; }
  CompFramePtr GetClipFrame(SInt32 frame) override {
    if (frame >= failFrom) ThrowLException(-108, "test clip: frame {} not in memory", frame);
    auto f = std::make_shared<CompFrame>(Rect{0, 0, 4, 4});
    for (SInt32 y = 0; y < 4; ++y)
      for (SInt32 x = 0; x < 4; ++x) {
        UInt8* p = f->Pixel(x, y);
        p[0] = 0, p[1] = UInt8(frame * 10), p[2] = 0, p[3] = 255;
      }
    return f;
  }
  ObjectID GetClipID() const override { return ObjectID{8, 1}; }
  SInt32 failFrom = 1000;
};

// The player stops when a composition window cannot render its frame.
struct StoppingViewers : ClipViewerServices {
  bool FrontmostViewShows(const Clip&) override { return false; }
  void StopPlayback() override {
    ++stops;
    if (PlayerPane* player = PlayerPane::GetPlayer()) player->SetStopped();
  }
  bool HasOpenWindow(const Clip&) override { return false; }
  void* FindOpenDocument(const Clip&) override { return nullptr; }
  int stops = 0;
};

class PlayerCompositionTest : public PlayerPaneTest {
 protected:
  void SetUp() override {
    PlayerPaneTest::SetUp();
    PlayerServices services;
    services.milliseconds = [] { return ++gClock; };
    services.drainMessages = [] {
      if (gOnDrain) gOnDrain();
    };
    services.frameShown = [](SInt32 frame, UInt32) { gShown.push_back(frame); };
    // The window paints what was made current at once, as the program's paint does.
    services.paintNow = [](LWindow& window) { window.Draw(nullptr); };
    gAltDown = false;
    services.altKeyDown = [] { return gAltDown; };
    mServices = services;
    mLent.Lend<ClipViewerServices>(&mViewers);
    mComposition = std::make_unique<CorvaxCompGraph>();
    mComposition->TakeIDSource(mProject.get());
    mComposition->SetBounds(Rect{0, 0, 4, 4});
    mComposition->SetDuration(6);
    mComposition->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&mSource));
    mCompDoc = new CompViewDoc(&mRoot, *mComposition);
    mCompView = mCompDoc->GetCompView();
    ASSERT_NE(mCompView, nullptr);
    Follow(mCompView);
  }
  void TearDown() override {
    gOnDrain = nullptr;
    delete mCompDoc;
    mComposition.reset();
    mLent.Lend<ClipViewerServices>(nullptr);
    PlayerPaneTest::TearDown();
  }
  // The view becomes the front one, which the player follows.
  void Follow(ClipView* view) {
    ClipView::MakeFrontmost(view);
    mPlayer->SetClipView(view);
  }
  // The green of the frame the window shows.
  int ShownGreen() {
    Clip& output = mCompView->GetClip();
    StPxlAccess<UInt32> pixels(output.GetFrame(output.GetCurrentFrame()), kLockRead);
    return reinterpret_cast<const UInt8*>(pixels.Row(1))[1];
  }
  std::string FrameCaption() { return Text(mCompDoc->GetWindow()->FindPaneByID(1006)); }

  CountingSource mSource;
  StoppingViewers mViewers;
  std::unique_ptr<CorvaxCompGraph> mComposition;
  CompViewDoc* mCompDoc = nullptr;
  CompView* mCompView = nullptr;
};

// The slider's drag over a composition moves only the frame number, unless Alt is down; the
// release shows the frame.
TEST_F(PlayerCompositionTest, TheSlidersDragShowsOnlyTheNumberUnlessAltIsDown) {
  auto* slider = dynamic_cast<CPlaySlider*>(Pane(560));
  ASSERT_NE(slider, nullptr);
  const struct {
    bool alt;
    MessageT message;
    SInt32 value;
    const char* caption;
    SInt32 wantFrame;
    int wantGreen;
  } steps[] = {
      {false, msg_PlayerSliderTracking, 3, "4", 1, 0},
      {false, msg_PlayerSliderTracking, 4, "5", 1, 0},
      {false, msg_PlayerSliderValue, 4, "5", 5, 40},
      {true, msg_PlayerSliderTracking, 1, "2", 2, 10},
      {true, msg_PlayerSliderValue, 2, "3", 3, 20},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.value) + (step.alt ? " with Alt" : ""));
    gAltDown = step.alt;
    Send(step.message, step.value);
    EXPECT_EQ(Text(Pane(601)), step.caption);
    EXPECT_EQ(mComposition->GetCurrentFrame(), step.wantFrame);
    mCompDoc->GetWindow()->Draw(nullptr);
    EXPECT_EQ(ShownGreen(), step.wantGreen);
  }
  gAltDown = false;
}

// Play on a hidden composition window shows the window, then renders each of the composition's
// frames as it is shown, the composition marked playing until the play ends.
TEST_F(PlayerCompositionTest, PlayShowsTheWindowAndRendersEachFrameWhileMarkedPlaying) {
  EXPECT_EQ(Text(Pane(602)), "6") << "the player shows the composition's frames";
  mCompDoc->GetWindow()->Hide();
  Follow(mCompView);  // a hidden window's view stays the player's
  std::vector<bool> playing;
  std::vector<int> green;
  gOnDrain = [&] {
    playing.push_back(mComposition->IsPlaying());
    green.push_back(ShownGreen());
  };
  Send(msg_PlayerPlayOnce, 0);
  EXPECT_TRUE(mCompDoc->GetWindow()->IsVisible());
  EXPECT_EQ(gShown, (std::vector<SInt32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(playing, std::vector<bool>(playing.size(), true));
  EXPECT_EQ(green, (std::vector<int>{0, 10, 20, 30, 40, 50, 50}));  // the last drain ends the pass
  EXPECT_FALSE(mComposition->IsPlaying());
  EXPECT_EQ(mComposition->GetCurrentFrame(), 6);
  EXPECT_EQ(FrameCaption(), "6");
  EXPECT_EQ(Text(Pane(601)), "6");

  // Stepping the window moves the composition the same way.
  Send(msg_PlayerStepBackward);
  EXPECT_EQ(mComposition->GetCurrentFrame(), 5);
  EXPECT_EQ(FrameCaption(), "5");
}

TEST_F(PlayerCompositionTest, AFrameThatCannotRenderStopsThePlayAndClearsPlaying) {
  mSource.failFrom = 2;  // the composition's frame 3
  Send(msg_PlayerPlayOnce, 0);
  EXPECT_GE(mViewers.stops, 1);  // the play's last redraw of the frame fails again
  EXPECT_EQ(gShown, (std::vector<SInt32>{1, 2, 3}));
  EXPECT_FALSE(mComposition->IsPlaying());
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(Pane(504)->GetValue(), 1);
}

// With Match Comp To Clip on, the clip's frame moves the compositions made of it; the composition
// window's caption follows.
TEST_F(PlayerCompositionTest, AFollowedClipsStepMovesItsCompositionsTime) {
  // At the composition's rate, one clip frame a composition frame.
  mClip->SetFrameRate(30.0);
  ClipLayerSource shot(*mClip);
  CompLayer& layer = mComposition->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&shot));
  Follow(&View());
  View().StepFrame(false, false);
  EXPECT_EQ(mComposition->GetCurrentFrame(), 1) << "not followed yet";
  Send(msg_PlayerFollowComposition, 1);
  EXPECT_EQ(mComposition->GetCurrentFrame(), 2) << "switching on tells the shown frame";
  for (SInt32 frame : {3, 4}) {
    View().StepFrame(false, false);
    EXPECT_EQ(mComposition->GetCurrentFrame(), frame);
    EXPECT_EQ(FrameCaption(), std::to_string(frame));
  }
  View().ShowFrame(8, 0);
  EXPECT_EQ(mComposition->GetCurrentFrame(), 4) << "frame 8 lies past the composition's 6";
  mComposition->GetNodeGraph().RemoveLayer(layer.GetObjectID());
}

// The marker view that no view hierarchy places, linked to the player as the bar is.
TEST_F(PlayerPaneTest, ADoubleClickOnAMarkerAsksItsFrameHeldWithinTheOther) {
  mClip->SetInOutRange(ClipFrameRange{false, 2, 6});
  mPlayer->UpdateInOutInfo();
  SPaneInfo info;
  info.paneID = 'INOm';
  info.left = 41;
  info.top = 92;
  info.width = 149;
  info.height = 12;
  info.visible = true;
  info.enabled = true;
  info.superView = mPlayer;
  auto* markers = new InOutMarkers(info);
  markers->AddListener(mPlayer);
  markers->SetActive(true);
  markers->SetFrames(1, 8, 2, 6);
  static std::string label;
  PlayerDialogs dialogs;
  dialogs.askValue = [](ConstStr255Param title, ConstStr255Param caption, SInt32& value) {
    gAskedTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    label.assign(reinterpret_cast<const char*>(caption + 1), caption[0]);
    gAnswerLast = value;  // what the dialog started at
    if (gAnswerOK) value = gAnswerFirst;
    return gAnswerOK;
  };
  mDialogs = dialogs;
  auto doubleClick = [&](bool inMarker) {
    const Rect frame = markers->GetFrameRect();
    SMouseDownEvent down{};
    down.whereWindow.h =
        SInt16(frame.left + (inMarker ? markers->InLeft() : markers->OutLeft()) + 3);
    down.whereWindow.v = SInt16(frame.top + 4);
    down.macEvent.when = 100;
    UMouseTracking::ResetClickCount();
    UMouseTracking::NoteClick(mPalette.get(), down);
    UMouseTracking::NoteClick(mPalette.get(), down);
    markers->ClickSelf(down);
  };
  struct Case {
    bool in, ok;
    SInt32 typed;
    const char* title;
    SInt32 startedAt, wantIn, wantOut;
  } cases[] = {
      {true, true, 4, "Set In Marker", 2, 4, 6},
      {true, true, 9, "Set In Marker", 4, 5, 6},  // held a frame before the out point
      {false, true, 8, "Set Out Marker", 6, 5, 8},
      {false, true, 1, "Set Out Marker", 8, 5, 6},  // held a frame after the in point
      {true, false, 1, "Set In Marker", 5, 5, 6},   // cancelled: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.typed));
    gAnswerOK = c.ok;
    gAnswerFirst = c.typed;
    doubleClick(c.in);
    EXPECT_EQ(gAskedTitle, c.title);
    EXPECT_EQ(label, "Frame:");
    EXPECT_EQ(gAnswerLast, c.startedAt);
    EXPECT_EQ(mClip->GetInOutRange().first, c.wantIn);
    EXPECT_EQ(mClip->GetInOutRange().last, c.wantOut);
    EXPECT_EQ(Text(Pane(1100)), std::to_string(c.wantIn));
    // As its owner would give it the clip's new range.
    markers->SetFrames(1, 8, mClip->GetInOutRange().first, mClip->GetInOutRange().last);
  }
  // A single click asks nothing.
  gAskedTitle.clear();
  const Rect frame = markers->GetFrameRect();
  SMouseDownEvent down{};
  down.whereWindow.h = SInt16(frame.left + markers->InLeft() + 3);
  down.whereWindow.v = SInt16(frame.top + 4);
  UMouseTracking::ResetClickCount();
  UMouseTracking::NoteClick(mPalette.get(), down);
  markers->ClickSelf(down);
  EXPECT_EQ(gAskedTitle, "");
  EXPECT_EQ(mClip->GetInOutRange().first, 5);
  EXPECT_EQ(mClip->GetInOutRange().last, 6);

  // A one-frame range (the '-' key past the out point makes one) survives a click on the markers
  // that moves nothing: before, the click stored the markers' clamped 6 to 7.
  View().ShowFrame(7, 0);
  Send(msg_PlayerInOutKey, '-');
  ASSERT_EQ(mClip->GetInOutRange().first, 7);
  ASSERT_EQ(mClip->GetInOutRange().last, 7);
  markers->SetFrames(1, 8, 7, 7);               // as its owner would give it the clip's new range
  down.whereWindow.h = SInt16(frame.left + 1);  // beside both markers
  UMouseTracking::ResetClickCount();
  UMouseTracking::NoteClick(mPalette.get(), down);
  markers->ClickSelf(down);
  EXPECT_EQ(mClip->GetInOutRange().first, 7);
  EXPECT_EQ(mClip->GetInOutRange().last, 7);
  gAnswerOK = true;
}

}  // namespace
