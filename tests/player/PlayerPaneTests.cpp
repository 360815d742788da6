// The player pane as the view reader makes it from the palette's view hierarchy, over a clip
// document on the headless backend: what its controls' messages do to the clip view, how it plays
// a range with an injected clock, and that a control's message during play only stops it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "player/InOutMarkers.h"
#include "player/PlaySlider.h"
#include "player/PlayerPane.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "ui/UIClasses.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"

namespace {

// The fake clock advances a millisecond on every reading: waits end, and time passes per frame.
UInt32 gClock = 0;
std::vector<SInt32> gShown;
// Called from the message drain during play: what a click on the palette would send.
std::function<void()> gOnDrain;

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
    PlayerServices services;
    services.milliseconds = [] { return ++gClock; };
    services.drainMessages = [] {
      if (gOnDrain) gOnDrain();
    };
    services.frameShown = [](SInt32 frame, UInt32) { gShown.push_back(frame); };
    SetPlayerServices(services);
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 12, 16}, ClipFrameRange{false, 1, 8},
                                   kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mDoc = new ClipDoc(nullptr, ClipRef(mClip.get()));
    mPalette.reset(UReanimator::ReadWindow(514, nullptr));
    ASSERT_NE(mPalette, nullptr);
    mPlayer = dynamic_cast<PlayerPane*>(mPalette->FindPaneByID(590));
    ASSERT_NE(mPlayer, nullptr);
  }
  void TearDown() override {
    mPalette.reset();
    delete mDoc;
    mClip.reset();
    SetPlayerServices(PlayerServices{});
    ClipTest::TearDown();
  }
  ClipView& View() { return *mDoc->GetView(); }
  LPane* Pane(PaneIDT id) { return mPalette->FindPaneByID(id); }
  void Send(MessageT message, SInt32 value = 0) { mPlayer->ListenToMessage(message, &value); }

  std::unique_ptr<Clip> mClip;
  ClipDoc* mDoc = nullptr;
  std::unique_ptr<LWindow> mPalette;
  PlayerPane* mPlayer = nullptr;
};

TEST_F(PlayerPaneTest, FollowsTheFrontViewAndMovesItsFrameByEachControl) {
  EXPECT_EQ(mPlayer->GetClipView(), &View());
  EXPECT_EQ(Text(Pane(600)), "1");
  EXPECT_EQ(Text(Pane(602)), "8");
  auto* slider = dynamic_cast<CPlaySlider*>(Pane(560));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetMaximum(), 7);
  EXPECT_DOUBLE_EQ(mPlayer->GetPlayRate(), 30.0);  // the menu starts at "30"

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

TEST_F(PlayerPaneTest, TheMarkersSetTheInOutRangeThatPlayKeepsTo) {
  TimeLinerRange range{'INOt', 3, 5};
  mPlayer->ListenToMessage(kInOutRelease, &range);
  EXPECT_EQ(mClip->GetInOutRange().first, 3);
  EXPECT_EQ(mClip->GetInOutRange().last, 5);
  EXPECT_EQ(Text(Pane(1100)), "3");
  EXPECT_EQ(Text(Pane(1101)), "5");
  auto* markers = dynamic_cast<InOutMarkers*>(Pane('INOt'));
  ASSERT_NE(markers, nullptr);
  EXPECT_EQ(markers->In(), 3);
  EXPECT_EQ(markers->Out(), 5);

  // Play once over the in/out range (the play button's value 1), from its first frame.
  Send(msg_PlayerPlayOnce, 1);
  EXPECT_EQ(gShown, (std::vector<SInt32>{3, 4, 5}));
  EXPECT_FALSE(PlayerPane::IsPlaying());
  EXPECT_EQ(View().GetCurrentFrame(), 5);
  EXPECT_EQ(Pane(504)->GetValue(), 1);
  for (PaneIDT id : {501, 503, 505, 517}) EXPECT_TRUE(Pane(id)->IsEnabled()) << id;
  EXPECT_NE(Text(Pane(603)), "0") << "the true rate is shown";

  // Reversed ends are refused with the words.
  range = TimeLinerRange{'INOt', 6, 4};
  const Thrown thrown = ThrownError([&] { mPlayer->ListenToMessage(kInOutRelease, &range); });
  EXPECT_EQ(thrown.code, -1);
  EXPECT_NE(thrown.why.find("in point 6 after out point 4"), std::string::npos) << thrown.why;
  EXPECT_EQ(mClip->GetInOutRange().first, 3);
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
  SetSplineKeyFinder(FindTestSplineKey);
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
  SetSplineKeyFinder(nullptr);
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
  SetPlayerDialogs(dialogs);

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
  SetPlayerDialogs(PlayerDialogs{});
}

}  // namespace
