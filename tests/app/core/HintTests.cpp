// Tool-tip hints: when a hint shows and hides as the tracker follows the mouse, the tables the
// palettes get at start-up, and the brush-stroke toggles of the tool-options window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/Hints.h"
#include "app/shell/WindowServices.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/ExecutablePath.h"
#include "ui/buttons/SimpleControls.h"

namespace {

ConstStringPtr P(const char* text, Str255 buffer) {
  PStrFromCStr(buffer, text);
  return buffer;
}

std::string Text(ConstStringPtr text) {
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class StepClock : public ToolboxClockSource {
 public:
  UInt32 Ticks() override { return ticks; }
  UInt32 Milliseconds() override { return ticks * 1000 / 60; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
  UInt32 ticks = 1000;
};

struct RecordingDisplay : HintDisplay {
  void ShowHint(const LPane& pane, ConstStringPtr text) override {
    shownPane = &pane;
    shownText = Text(text);
    ++shows;
  }
  void HideHint() override {
    shownPane = nullptr;
    ++hides;
  }
  const LPane* shownPane = nullptr;
  std::string shownText;
  int shows = 0;
  int hides = 0;
};

// Two hinted panes and one without a hint in a plain view; the finder answers with whichever pane
// the test puts under the mouse.
class HintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToolboxClockSource(&clock);
    hints.SetHintsEnabled(true);
    root = new LView(SPaneInfo{});
    a = MakePane(1);
    b = MakePane(2);
    plain = MakePane(3);
    Str255 text;
    AttachHint(hints, a, P("Brush (B)", text));
    AttachHint(hints, b, P("Eraser (E)", text));
  }
  void TearDown() override {
    delete root;
    SetToolboxClockSource(nullptr);
  }
  LPane* MakePane(PaneIDT id) {
    SPaneInfo info;
    info.paneID = id;
    info.width = 20;
    info.height = 20;
    info.superView = root;
    return new LPane(info);
  }
  // One pass of the event loop `ticks` after the last, with `pane` under the mouse.
  void Pass(LPane* pane, UInt32 ticks = 1) {
    clock.ticks += ticks;
    under = pane;
    hints.SpendTime(EventRecord{});
  }

  StepClock clock;
  RecordingDisplay display;
  LHintMouseTracker hints{&display, [this](LHintMouseTracker&, Point) { return under; }};
  LView* root = nullptr;
  LPane* a = nullptr;
  LPane* b = nullptr;
  LPane* plain = nullptr;
  LPane* under = nullptr;
};

TEST_F(HintTest, ShowsAfterASecondOfRestHidesAfterTwoAndAHalfAndNotAgainUntilReentered) {
  Pass(a);  // entered
  Pass(a, 59);
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);  // 59 ticks: not yet
  Pass(a, 1);
  ASSERT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(a));
  EXPECT_EQ(display.shownPane, a);
  EXPECT_EQ(display.shownText, "Brush (B)");
  Pass(a, 149);
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(a));
  Pass(a, 1);  // 150 ticks after showing
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  EXPECT_EQ(display.shownPane, nullptr);
  Pass(a, 1000);  // resting on: it stays hidden
  EXPECT_EQ(display.shows, 1);

  Pass(plain);  // left; a pane without a hint counts as none
  EXPECT_EQ(hints.GetLastPane(), nullptr);
  Pass(a);
  Pass(a, 60);
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(a));
  EXPECT_EQ(display.shows, 2);
}

TEST_F(HintTest, AClickAKeyOrLeavingHidesAndMovingToAnotherPaneStartsItsOwnWait) {
  for (MessageT message : {MessageT(msg_HintClick), MessageT(msg_HintKeyPress)}) {
    Pass(a);
    Pass(a, 60);
    ASSERT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(a)) << message;
    EXPECT_TRUE(a->ExecuteAttachments(message, nullptr)) << "the pane still takes its " << message;
    EXPECT_EQ(hints.GetCurrentHint(), nullptr) << message;
    Pass(nullptr);
  }
  Pass(a);
  Pass(a, 60);
  Pass(b);  // a is left and hidden; b waits its own second
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  Pass(b, 59);
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  Pass(b, 1);
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(b));
  EXPECT_EQ(display.shownText, "Eraser (E)");
}

TEST_F(HintTest, SwitchedOffNothingShowsAndSwitchingOffHidesTheShownHint) {
  Pass(a);
  Pass(a, 60);
  ASSERT_NE(hints.GetCurrentHint(), nullptr);
  hints.SetToolTipsShown(false);
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  EXPECT_EQ(display.shownPane, nullptr);
  Pass(b);
  Pass(b, 500);
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  // On again: the pane under the mouse counts as newly entered.
  hints.SetToolTipsShown(true);
  Pass(b);
  Pass(b, 60);
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(b));
}

TEST_F(HintTest, APaneDeletedUnderTheMouseIsForgottenWithItsShownHint) {
  Pass(a);
  Pass(a, 60);
  ASSERT_EQ(hints.GetLastPane(), a);
  delete a;
  a = nullptr;
  EXPECT_EQ(hints.GetCurrentHint(), nullptr);
  EXPECT_EQ(hints.GetLastPane(), nullptr);
  Pass(b);  // no leave message to the deleted pane (ASan would see it)
  Pass(b, 60);
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(b));
}

TEST_F(HintTest, ANewHintDoesNotTakeOverTheOneShowingAndANullPaneGetsNone) {
  Pass(a);
  Pass(a, 60);
  Str255 text;
  AttachHint(hints, b, P("Second", text));
  EXPECT_EQ(hints.GetCurrentHint(), hints.GetPaneHint(a));
  EXPECT_EQ(display.shownText, "Brush (B)");
  EXPECT_EQ(AttachHint(hints, nullptr, text), nullptr);
  EXPECT_EQ(AttachHintByID(hints, *root, 99, text), nullptr);
  // A text changed while showing is seen at once.
  hints.GetPaneHint(a)->SetHintText(P("Brush (B) again", text));
  hints.GetPaneHint(a)->UpdateShownHint(false);
  EXPECT_EQ(display.shownText, "Brush (B) again");
}

// A caption's hint retold: the pane keeps one hint, its new text seen at once while it shows; a
// pane without one gets one, and another pane's hint showing stays.
TEST_F(HintTest, SettingAPanesHintTextKeepsOneHintAndShowsTheNewTextInPlace) {
  Pass(a);
  Pass(a, 60);
  LHintAttachment* hint = hints.GetPaneHint(a);
  Str255 text;
  SetPaneHintText(hints, *a, P("10003", text));
  EXPECT_EQ(hints.GetPaneHint(a), hint);
  EXPECT_EQ(a->CountAttachments(), 1u);
  EXPECT_EQ(display.shownText, "10003");
  SetPaneHintText(hints, *plain, P("9998", text));
  ASSERT_NE(hints.GetPaneHint(plain), nullptr);
  EXPECT_EQ(Text(hints.GetPaneHint(plain)->GetHintText()), "9998");
  EXPECT_EQ(hints.GetCurrentHint(), hint);
  EXPECT_EQ(display.shownText, "10003");
}

// ---- start-up ---------------------------------------------------------------------------------

class ClassPalettePlatform : public HeadlessAppPlatform {
 public:
  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char*) override {
    return MakeClassPalette(ppob, GetZoetropeApp()->GetFloatingWindowCommander());
  }
};

class AppHintTest : public AppResourceTest {
 protected:
  void SetUp() override { RegisterAppClasses(); }
  void TearDown() override {
    LCommander::SwitchTarget(nullptr);
    ClearStreamClassRegistry();
  }
  ClassPalettePlatform platform;
};

std::string HintOf(LWindow* window, PaneIDT id) {
  // The palette's hints are the application's, lent up the window's chain.
  LHintMouseTracker* hints = FindHints(*window);
  LHintAttachment* hint = hints != nullptr ? hints->GetPaneHint(window->FindPaneByID(id)) : nullptr;
  return hint != nullptr ? Text(hint->GetHintText()) : std::string("(none)");
}

TEST_F(AppHintTest, PalettesGetTheirHintsAndTheTrackerRunsOnEveryPassWhileTheAppLives) {
  const size_t idlers = LPeriodical::CountIdlers(), repeaters = LPeriodical::CountRepeaters();
  {
    CZoetropeApp app(platform, std::string());
    LWindow* options = app.GetPalette(Palette::ToolOptions)->GetClassWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(HintOf(options, 'Rcpb'), "Record Stroke/Pause Recording");
    EXPECT_EQ(HintOf(options, 'BsPu'), Text(GetAppString(721)));
    LWindow* roto = app.GetPalette(Palette::Rotospline)->GetClassWindow();
    EXPECT_EQ(HintOf(roto, 'TrkC'), Text(GetAppString(673)));
    // The info and super-clone palettes have no table.
    LWindow* info = app.GetPalette(Palette::Info)->GetClassWindow();
    EXPECT_EQ(HintOf(info, 7), "(none)");
    EXPECT_TRUE(app.GetHints().IsIdling());
    EXPECT_TRUE(app.GetHints().IsRepeating());
  }
  // Gone with the application, it follows the mouse no more.
  EXPECT_EQ(LPeriodical::CountIdlers(), idlers);
  EXPECT_EQ(LPeriodical::CountRepeaters(), repeaters);
}

TEST_F(AppHintTest, TheFourStrokeTogglesSitLeftToRightWithTheirHintsAndFlipOnEachClick) {
  CZoetropeApp app(platform, std::string());
  LWindow* options = app.GetPalette(Palette::ToolOptions)->GetClassWindow();
  ASSERT_NE(options, nullptr);
  LPane* strokes = options->FindPaneByID('BRvw');
  ASSERT_NE(strokes, nullptr);
  const char* const texts[] = {"Autopaint with Tracker", "Stroke Only", "Cycle Frames", "Wiggle"};
  const Rect area = strokes->GetFrameRect();
  SInt32 lastLeft = -1;
  for (size_t i = 0; i < kStrokeToggleCount; ++i) {
    CColorIconToggleButton* toggle = app.GetStrokeToggle(StrokeToggle(i));
    ASSERT_NE(toggle, nullptr) << i;
    EXPECT_EQ(options->FindPaneByID(kStrokeToggles[i].paneID), toggle) << i;
    EXPECT_EQ(toggle->GetSuperView(), strokes) << i;
    EXPECT_EQ(Text(app.GetHints().GetPaneHint(toggle)->GetHintText()), texts[i]);
    const Rect frame = toggle->GetFrameRect();
    EXPECT_GT(frame.left, lastLeft) << i;
    lastLeft = frame.left;
    EXPECT_EQ(frame.top, area.top + 2) << i;
    EXPECT_EQ(frame.left, area.left + kStrokeToggles[i].left) << i;
    EXPECT_EQ(frame.right - frame.left, 16) << i;
    EXPECT_EQ(frame.bottom - frame.top, 16) << i;
    EXPECT_TRUE(toggle->HasListener(&app)) << i;
    EXPECT_EQ(toggle->GetValue(), 0) << i;
    EXPECT_EQ(toggle->GetValueMessage(), MessageT(kStrokeToggles[i].paneID)) << i;
    toggle->SimulateHotSpotClick(1);
    EXPECT_EQ(toggle->GetValue(), 1) << i;
    toggle->SimulateHotSpotClick(1);
    EXPECT_EQ(toggle->GetValue(), 0) << i;
  }
}

TEST_F(AppHintTest, ForgetProjectDocLeavesTheDocumentButNoLongerHoldsIt) {
  CZoetropeApp app(platform, std::string());
  ProjectDoc* doc = ProjectDocument();
  ASSERT_NE(doc, nullptr);
  app.ForgetProjectDoc();
  EXPECT_EQ(ProjectDocument(), nullptr);
  app.SpendTime(EventRecord{});  // the bin window goes with it
  EXPECT_EQ(platform.binDocument, nullptr);
  delete doc;  // its own deletion does not bring it back
  EXPECT_EQ(ProjectDocument(), nullptr);
}

}  // namespace

// ---- coming back to the front -----------------------------------------------------------------

namespace {

FrontDocumentView gFrontView;
LCommander* gFrontRegular = nullptr;
FrontDocumentView QueryFrontView() { return gFrontView; }
LCommander* QueryFrontRegular() { return gFrontRegular; }

class ModalClassPalettePlatform : public ClassPalettePlatform {
 public:
  bool IsInModalState() const override { return modalNow; }
  bool modalNow = false;
};

}  // namespace

TEST_F(AppHintTest, ResumingGivesTheKeyboardBackToTheFrontDocumentOnlyWhenItsWindowIsInFront) {
  ModalClassPalettePlatform windows;
  CZoetropeApp app(windows, std::string());
  // The info palette's window and view stand in for a clip window and its view.
  LWindow* window = app.GetPalette(Palette::Info)->GetClassWindow();
  ASSERT_NE(window, nullptr);
  LCommander* document = ProjectDocument();
  gFrontView = FrontDocumentView{window->FindPaneByID(7), document};
  SetFrontDocumentViewQuery(QueryFrontView);
  FloatingWindowCommander::SetFrontRegularWindowQuery(QueryFrontRegular);

  struct Case {
    const char* name;
    bool modal;
    LCommander* frontRegular;
    bool takesTarget;
  };
  const Case cases[] = {
      {"a modal dialog is up", true, window, false},
      {"another window is in front", false, app.GetPalette(Palette::Tools)->GetClassWindow(),
       false},
      {"its window is in front", false, window, true},
  };
  for (const Case& c : cases) {
    LCommander::SwitchTarget(&app);
    windows.modalNow = c.modal;
    gFrontRegular = c.frontRegular;
    app.EventResume(EventRecord{});
    EXPECT_EQ(LCommander::GetTarget() == document, c.takesTarget) << c.name;
  }
  EXPECT_TRUE(window->IsWindowActive());

  gFrontView = FrontDocumentView{};  // no document view: nothing moves
  LCommander::SwitchTarget(&app);
  app.EventResume(EventRecord{});
  EXPECT_EQ(LCommander::GetTarget(), &app);
  SetFrontDocumentViewQuery(nullptr);
  FloatingWindowCommander::SetFrontRegularWindowQuery(nullptr);
}
