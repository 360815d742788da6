// The progress window over the headless backend with the program's own view hierarchy, a clock
// the test sets, and messages queued for the dialog's rounds in place of clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppViewClasses.h"
#include "app/shell/AppState.h"
#include "app/shell/OperationProgress.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/ProgressDialogs.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/CursorIDs.h"
#include "base/PStrings.h"
#include "clip/Clip.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/RecordingMessageBoxService.h"

namespace {

struct TestClock : ToolboxClockSource {
  UInt32 Ticks() override { return ticks; }
  UInt32 Milliseconds() override { return ticks * 1000 / 60; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
  UInt32 ticks = 1000;
};

TEST(ProgressMeterTest, TimesAndBarAsTheItemsGo) {
  // 1 to 10, one item per 120 ticks: after the value reaches 6 (10 s in), 4 items are left at
  // 600 / 5 ticks each, plus the half second that rounds the display.
  ProgressMeter meter(1, 10, 1, 0);
  EXPECT_EQ(meter.GetShownValue(), 0);  // min - step, shown as 0
  meter.Advance(1, 0);
  EXPECT_EQ(meter.GetValue(), 1);
  EXPECT_EQ(meter.GetElapsed(), "00:00");
  EXPECT_EQ(meter.GetRemaining(), "00:00");
  EXPECT_EQ(meter.BarFill(265), 0);
  for (UInt32 t = 120; t <= 480; t += 120) meter.Advance(1, t);
  meter.Advance(1, 600);
  EXPECT_EQ(meter.GetValue(), 6);
  EXPECT_EQ(meter.GetElapsed(), "00:10");
  EXPECT_EQ(meter.GetRemaining(), "00:08");  // 4 x 600 / 5 + 30 = 510 ticks
  EXPECT_EQ(meter.GetPerItem(), "00:02");    // 120 + 30 ticks
  for (UInt32 t = 720; t <= 1080; t += 120) meter.Advance(1, t);
  EXPECT_EQ(meter.GetValue(), 10);
  EXPECT_EQ(meter.GetRemaining(), "00:00");
  EXPECT_EQ(meter.BarFill(265), 238);  // 9/10: the items before the current one
}

TEST(ProgressMeterTest, TicksReadAsMinutesAndSeconds) {
  struct Case {
    UInt32 ticks;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00"},         {59, "00:00"},         {60, "00:01"}, {599 * 60 / 10, "00:59"},
      {3665 * 60, "61:05"}, {7200 * 60, "120:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatProgressTicks(c.ticks), c.text) << c.ticks;
}

TEST(ProgressMeterTest, ALongRunDoesNotOverflowTheEstimate) {
  // Two items done in an hour, 19998 to go: the product of the two passes 32 bits.
  ProgressMeter meter(0, 20000, 1, 0);
  meter.Advance(3, 60 * 60 * 60);
  EXPECT_EQ(meter.GetRemaining(), FormatProgressTicks(UInt32(19998ull * 216000 / 2 + 30)));
}

// Rounds of the dialog do nothing of their own: the messages the test queues stand for clicks.
class QuietBackend : public HeadlessViewBackend {
 public:
  bool ProcessOneEvent() override {
    ++rounds;
    return true;
  }
  int rounds = 0;
};

class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

struct PStr {
  explicit PStr(const std::string& s) { StdStringToPStr(s, bytes); }
  operator ConstStringPtr() const { return bytes; }
  Str255 bytes;
};

Point gMovedTo{-1, -1};
Point gWindowAt{0, 0};

class ProgressDialogTest : public AppResourceTest {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&top);
    SetToolboxClockSource(&clock);
    SetMessageBoxService(&boxes);
    SetAlertShownFlag(false);
    ResetLiveSettings();
    placement.moveWindowTo = [](LWindow&, Point at) { gMovedTo = at; };
    placement.windowTopLeft = [](const LWindow&, Point& at) {
      at = gWindowAt;
      return true;
    };
    lent.Lend(&placement);
    lent.Lend(&disk);
    top.LendServices(&lent);
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    SetToolboxClockSource(nullptr);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
    ResetLiveSettings();
  }
  static std::string PaneText(LDialogBox& dialog, PaneIDT id) {
    Str255 text;
    LPane* pane = dialog.FindPaneByID(id);
    if (pane == nullptr) return "<missing>";
    return PStrToStdString(pane->GetDescriptor(text));
  }
  static bool Shown(LDialogBox& dialog, PaneIDT id) {
    LPane* pane = dialog.FindPaneByID(id);
    return pane != nullptr && pane->IsVisible();
  }

  QuietBackend backend;
  WindowPlacementHooks placement;
  ProgressDiskSpace disk{[] { return SInt32(0); }};
  ServiceSet lent;
  TopCommander top;
  TestClock clock;
  RecordingMessageBoxService boxes;
  const PStr title{"  Clip-1  Loading Frames"};
};

TEST_F(ProgressDialogTest, EachUpdateShowsTheItemTheTimesAndTheBar) {
  StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
  ProgressModalTime* dialog = progress.GetDialog();
  ASSERT_NE(dialog, nullptr);
  LDialogBox& box = *dialog->GetDialog();
  EXPECT_TRUE(box.IsVisible());
  EXPECT_TRUE(IsWaitCursorShown());
  // While the watch is up, the panes under the pointer leave it alone.
  const SInt16 shown = GetCursorID();
  SetCursorID(shown == kCursorEyedropper ? kCursorBrush : kCursorEyedropper);
  box.AdjustCursor(Point{5, 5}, EventRecord{});
  EXPECT_EQ(GetCursorID(), shown) << "the watch was replaced";
  Str255 shownTitle;
  EXPECT_EQ(PStrToStdString(box.GetDescriptor(shownTitle)), "  Clip-1  Loading Frames");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kMinPane), "1");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kMaxPane), "10");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "0");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kStopButton), "Stop");

  const UInt32 start = clock.ticks;
  EXPECT_FALSE(progress.Update());
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "1");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kRemainingPane), "00:00");
  auto* bar = dynamic_cast<ProgressBarPane*>(box.FindPaneByID(ProgressModalTime::kBarPane));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFill(), 0);
  for (int i = 2; i <= 6; ++i) {
    clock.ticks = start + 120 * UInt32(i - 1);
    EXPECT_FALSE(progress.Update());
  }
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "6");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kElapsedPane), "00:10");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kRemainingPane), "00:08");
  EXPECT_EQ(PaneText(box, ProgressModalTime::kPerItemPane), "00:02");
  for (int i = 7; i <= 10; ++i) EXPECT_FALSE(progress.Update());
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "10");
  EXPECT_EQ(bar->GetFill(), 263 * 9 / 10);  // the bar's inside, 9/10 of it
  EXPECT_GE(backend.rounds, 10);            // each step handled the window's messages
}

TEST_F(ProgressDialogTest, StopAnAlertOrACancelledDiskQuestionStopsAtTheNextUpdate) {
  {
    StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
    EXPECT_FALSE(progress.Update());
    StDialogHandler::QueueMessage(msg_OK);  // Stop (and Escape) answer 900
    EXPECT_TRUE(progress.Update());
  }
  {
    StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
    EXPECT_FALSE(progress.Update());
    Str255 text;
    StdStringToPStr("Error!", text);
    ShowAlertOnce(text);
    const size_t shown = boxes.boxes.size();
    EXPECT_TRUE(progress.Update());
    EXPECT_EQ(boxes.boxes.size(), shown);  // no second message
  }
  EXPECT_FALSE(GetAlertShownFlag());  // the dialog's end clears it
  EXPECT_FALSE(IsWaitCursorShown());
  EXPECT_FALSE(IsCursorHeld());  // the panes show their cursors again

  disk.state = [] { return SInt32(2); };
  boxes.boxes.clear();
  boxes.answer = 1;  // OK: go on, and be asked again at the next step
  StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
  EXPECT_FALSE(progress.Update());
  EXPECT_FALSE(progress.Update());
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(boxes.boxes[0].text.find("because the DurudIvoze disk is nearly full."),
            std::string::npos);
  boxes.answer = 2;  // Cancel
  EXPECT_TRUE(progress.Update());
}

TEST_F(ProgressDialogTest, AnOperationsProgressStepsItsNewestRunAndStopsOnStop) {
  OperationProgress progress(&top);
  EXPECT_FALSE(progress.Update()) << "no run: nothing to stop";
  progress.Begin(true, "clip.mov", 1, 10);
  ProgressModalTime* save = progress.Current()->GetDialog();
  ASSERT_NE(save, nullptr);
  LDialogBox& box = *save->GetDialog();
  EXPECT_FALSE(progress.Update());
  // A run inside it (frames loaded for the save) without a window: its steps do not move the
  // save's count, and its end leaves the save's window up.
  progress.Begin(false, "  clip  Loading Frames", 1, 4);
  EXPECT_EQ(progress.Current()->GetDialog(), nullptr);
  EXPECT_FALSE(progress.Advance(3));
  progress.End();
  ASSERT_EQ(progress.Current()->GetDialog(), save);
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "1");
  EXPECT_FALSE(progress.Advance(2));
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "3");
  StDialogHandler::QueueMessage(msg_Cancel);  // Escape
  EXPECT_TRUE(progress.Advance(3));
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "4") << "stopped at the first item";
  progress.End();
  EXPECT_EQ(progress.Current(), nullptr);
  EXPECT_FALSE(IsWaitCursorShown());
}

// The loads, saves, renders and tracking ask for the image window with their picture; it comes
// while the display preference shows the mascot, else the plain one, and the image window stops
// on Stop like the plain one. The other operations keep the plain window.
TEST_F(ProgressDialogTest, AnOperationAskingForAPictureGetsTheImageWindowWhileTheMascotShows) {
  struct Case {
    bool mascot;
    SInt32 animation;  // 0: the plain Begin
    bool image;
  } cases[] = {{true, kRenderAnimation, true},
               {true, kTrackingAnimation, true},
               {false, kTrackingAnimation, false},
               {true, 0, false}};
  const bool kept = LiveDisplaySettings().showMascot;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mascot << " " << c.animation);
    LiveDisplaySettings().showMascot = c.mascot;
    OperationProgress progress(&top);
    if (c.animation == 0)
      progress.Begin(true, "Gaussian", 1, 10);
    else
      progress.BeginWithPicture(true, "Tracking", 1, 10, c.animation);
    auto* image = dynamic_cast<OrvaneImageProgressModalTime*>(progress.Current());
    EXPECT_EQ(image != nullptr, c.image);
    ProgressModalTime* dialog = progress.Current()->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDialog()->FindPaneByID('AniP') != nullptr, c.image);
    if (image != nullptr) {
      ASSERT_NE(image->GetAnimationView(), nullptr);
      EXPECT_EQ(image->GetAnimationView()->GetShownPicture(),
                ProgressAnimationPictures(c.animation)[0]);
    }
    EXPECT_TRUE(dialog->GetDialog()->IsVisible());
    EXPECT_FALSE(progress.Update());
    StDialogHandler::QueueMessage(ProgressModalTime::kStopButton);
    EXPECT_TRUE(progress.Update()) << "Stop";
    progress.End();
  }
  LiveDisplaySettings().showMascot = kept;
}

TEST_F(ProgressDialogTest, OptionsChooseWhenAndWhatTheWindowShows) {
  {
    StProgressModalTime none(false, title, 1, 100, 1, &top, kProgressShowTimes);
    EXPECT_EQ(none.GetDialog(), nullptr);
    EXPECT_FALSE(none.Update());
    EXPECT_FALSE(none.UpdateWithText(1, 1));
    EXPECT_EQ(none.GetDialog(), nullptr);
  }
  {
    StProgressModalTime deferred(true, title, 1, 100, 1, &top,
                                 kProgressShowTimes | kProgressDeferred);
    EXPECT_EQ(deferred.GetDialog(), nullptr);
    EXPECT_FALSE(deferred.Update());  // made and stepped at once
    ASSERT_NE(deferred.GetDialog(), nullptr);
    EXPECT_EQ(PaneText(*deferred.GetDialog()->GetDialog(), ProgressModalTime::kValuePane), "1");
  }
  {
    StProgressModalTime hidden(true, title, 1, 100, 1, &top,
                               kProgressShowTimes | kProgressDontShow);
    EXPECT_FALSE(hidden.GetDialog()->GetDialog()->IsVisible());
    EXPECT_FALSE(hidden.Update());  // a hidden window counts nothing
    EXPECT_EQ(hidden.GetDialog()->GetMeter().GetValue(), 0);
  }
  {
    StProgressModalTime full(true, title, 1, 100, 1, &top, kProgressShowTimes);
    StProgressModalTime bare(true, title, 1, 100, 1, &top, 0);
    LDialogBox& a = *full.GetDialog()->GetDialog();
    LDialogBox& b = *bare.GetDialog()->GetDialog();
    EXPECT_EQ(a.GetFrameRect().bottom - a.GetFrameRect().top -
                  (b.GetFrameRect().bottom - b.GetFrameRect().top),
              60);
    for (PaneIDT id : {6, 7, 8, 9, 10, 11, 900}) {
      EXPECT_TRUE(Shown(a, id)) << id;
      EXPECT_FALSE(Shown(b, id)) << id;
    }
  }
  {
    StProgressModalTime cancel(true, title, 1, 100, 1, &top,
                               kProgressShowTimes | kProgressStopSaysCancel | kProgressNoPerItem);
    LDialogBox& box = *cancel.GetDialog()->GetDialog();
    EXPECT_EQ(PaneText(box, 900), "Cancel");
    EXPECT_FALSE(Shown(box, 8));
    EXPECT_FALSE(Shown(box, 11));
    EXPECT_TRUE(Shown(box, 7));
    StProgressModalTime noStop(true, title, 1, 100, 1, &top, kProgressShowTimes | kProgressNoStop);
    EXPECT_FALSE(Shown(*noStop.GetDialog()->GetDialog(), 900));
  }
}

TEST_F(ProgressDialogTest, CountingItsOwnProgressIgnoresStepsBelowTheFloor) {
  StProgressModalTime progress(true, title, 1, 3, 0, &top, kProgressShowTimes);
  LDialogBox& box = *progress.GetDialog()->GetDialog();
  EXPECT_FALSE(progress.UpdateWithText(1, 1));
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "2");
  StDialogHandler::QueueMessage(msg_OK);
  EXPECT_FALSE(progress.UpdateWithText(0, 1));  // the Stop of this call is dropped
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "2");
  EXPECT_FALSE(progress.UpdateWithText(1, 1));
  EXPECT_TRUE(progress.UpdateWithText(1, 1));  // past the last item
}

TEST_F(ProgressDialogTest, TheWindowOpensWhereTheLastOneWasLeftAndOnTheScreen) {
  LiveWindowState(WindowSlot::ProgressCorner) = WindowStateRecord{120, 340, false, false};
  {
    StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
    EXPECT_EQ(gMovedTo.v, 120);
    EXPECT_EQ(gMovedTo.h, 340);
    gWindowAt = Point{77, 66};  // the user moved it
  }
  EXPECT_EQ(LiveWindowState(WindowSlot::ProgressCorner), (WindowStateRecord{77, 66, false, false}));
  // Saved on a larger screen than this 1024 x 768 one.
  LiveWindowState(WindowSlot::ProgressCorner) = WindowStateRecord{1500, 2500, false, false};
  StProgressModalTime progress(true, title, 1, 10, 1, &top, kProgressShowTimes);
  EXPECT_LE(gMovedTo.h, 1024 - 100);
  EXPECT_LE(gMovedTo.v, 768 - 60);
}

// The pictures of each animation number; every one is in the resource file and draws whole (a
// picture the reader refuses would leave the view blank).
TEST_F(ProgressDialogTest, EachAnimationsPicturesAreInTheResourcesAndDraw) {
  const std::vector<SInt16> five = ProgressAnimationPictures(5);
  ASSERT_EQ(five.size(), 13u);
  EXPECT_EQ(five.front(), 23350);
  EXPECT_EQ(five.back(), 23357);
  for (SInt32 other : {0, 7, -1}) EXPECT_EQ(ProgressAnimationPictures(other), five) << other;
  EXPECT_EQ(ProgressAnimationPictures(4).size(), 29u);
  EXPECT_EQ(ProgressAnimationPictures(6).size(), 16u);
  EXPECT_EQ(ProgressAnimationPictures(2), std::vector<SInt16>{23312});
  const Rect view{0, 0, 64, 128};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &view, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  for (SInt32 number = 1; number <= 6; ++number)
    for (SInt16 id : ProgressAnimationPictures(number)) {
      PicHandle picture = GetPicture(id);
      ASSERT_NE(picture, nullptr) << "picture " << id << " of animation " << number;
      Rect frame{};
      EXPECT_EQ(GetPictureFrame(picture, &frame), noErr);
      EXPECT_EQ(frame.right - frame.left, 2 * (frame.bottom - frame.top)) << id;  // as the view
      DrawPicture(picture, &view);
      EXPECT_EQ(QDError(), noErr) << "picture " << id;
      ReleaseResource(reinterpret_cast<Handle>(picture));
    }
  // The film strip drawn four times as large: a frame of it blue, through its colour table.
  PicHandle strip = GetPicture(23302);
  ASSERT_NE(strip, nullptr);
  DrawPicture(strip, &view);
  ReleaseResource(reinterpret_cast<Handle>(strip));
  PixMapPtr pixels = *GetGWorldPixMap(world);
  const UInt8* at = reinterpret_cast<const UInt8*>(pixels->baseAddr) +
                    29 * size_t(QTGetPixMapPtrRowBytes(pixels)) + 29 * 4;  // B, G, R, A
  EXPECT_EQ(at[0], 0xFF);
  EXPECT_EQ(at[1], 0x40);
  EXPECT_EQ(at[2], 0x40);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

// The image window shows its picture from the start and changes it only as the operation steps,
// at most every 15 ticks, round the loop; a still picture never changes.
TEST_F(ProgressDialogTest, TheImageWindowsPictureChangesAtMostEveryFifteenTicksRoundItsLoop) {
  OrvaneImageProgressModalTime progress(true, title, 1, 100, 1, &top, kProgressShowTimes, 5);
  ASSERT_NE(progress.GetDialog(), nullptr);
  LDialogBox& box = *progress.GetDialog()->GetDialog();
  EXPECT_TRUE(box.IsVisible());
  EXPECT_EQ(PaneText(box, ProgressModalTime::kRemainingLabel), "Remaining:");
  OrvaneAnimationView* view = progress.GetAnimationView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsRunning());
  EXPECT_EQ(view->GetShownPicture(), 23350);
  const std::vector<SInt16> loop = ProgressAnimationPictures(5);
  std::vector<SInt16> shown;
  for (size_t i = 0; i <= loop.size(); ++i) {
    EXPECT_FALSE(progress.Update());
    shown.push_back(view->GetShownPicture());
    clock.ticks += 5;
    EXPECT_FALSE(progress.Update());  // too soon: the same picture
    EXPECT_EQ(view->GetShownPicture(), shown.back());
    clock.ticks += 10;
  }
  std::vector<SInt16> expected = loop;
  expected.push_back(loop.front());  // after 23357 the first again
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), std::to_string(2 * loop.size() + 2));

  OrvaneImageProgressModalTime still(true, title, 1, 100, 1, &top, kProgressShowTimes, 2);
  ASSERT_NE(still.GetAnimationView(), nullptr);
  EXPECT_FALSE(still.GetAnimationView()->IsRunning());
  for (int i = 0; i < 3; ++i, clock.ticks += 20) EXPECT_FALSE(still.Update());
  EXPECT_EQ(still.GetAnimationView()->GetShownPicture(), 23312);
}

// Made at the first update, the window is made hidden, so that step counts nothing; it shows
// with its picture and counts from the second update.
TEST_F(ProgressDialogTest, AMadeLaterImageWindowCountsFromTheSecondUpdate) {
  OrvaneImageProgressModalTime progress(true, title, 1, 100, 1, &top,
                                        kProgressShowTimes | kProgressDeferred, 3);
  EXPECT_EQ(progress.GetDialog(), nullptr);
  EXPECT_EQ(progress.GetAnimationView(), nullptr);
  EXPECT_FALSE(progress.Update());
  ASSERT_NE(progress.GetDialog(), nullptr);
  LDialogBox& box = *progress.GetDialog()->GetDialog();
  EXPECT_TRUE(box.IsVisible());
  ASSERT_NE(progress.GetAnimationView(), nullptr);
  EXPECT_EQ(progress.GetAnimationView()->GetShownPicture(), 23320);
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "0");
  EXPECT_FALSE(progress.Update());
  EXPECT_EQ(PaneText(box, ProgressModalTime::kValuePane), "1");
}

// A window without the animation pane is refused with the pane named.
TEST_F(ProgressDialogTest, AnImageWindowWithoutItsPictureIsRefused) {
  try {
    OrvaneImageProgressModalTime progress(true, title, 1, 100, 1, &top, kProgressShowTimes, 5,
                                          kProgressTimeDialogID);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("'AniP'"), std::string::npos) << e.what();
  }
}

}  // namespace
