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

}  // namespace
