// The tracker export options dialog over the headless backend with the program's own view
// hierarchies (a script stands in for the user, one step per round of the dialog's loop), and the
// save dialog's type pop-up renaming the file.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/core/AppViewClasses.h"
#include "app/core/ProgramTracking.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/tracking/TrackerExportDialog.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"
#include "tests/track/TrackTestSupport.h"
#include "track/MultiTrackers.h"
#include "ui/text/EditFields.h"

namespace {

// A commander with no superior, so it can be the root of a command chain. The fixture makes one
// the current target, and a test hands a second one to the dialog as its super commander.
class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

template <typename Pane>
Pane& In(LDialogBox& dialog, PaneIDT id) {
  // The cast turns both an unknown id and a pane of another class into null, so one check covers
  // the two. It throws because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) throw std::runtime_error("no pane");
  return *pane;
}

ScriptedBackend::Step Click(PaneIDT id) {
  // The id is captured by value, since the step runs inside the dialog's loop, long after this
  // function has returned.
  return [id](LDialogBox& d) { In<LControl>(d, id).SimulateHotSpotClick(1); };
}
ScriptedBackend::Step Choose(PaneIDT popup, SInt32 item) {
  // Sets the value without going through a menu, so a step can also ask for an entry the dialog
  // refuses. Items count from 1.
  return [popup, item](LDialogBox& d) { In<LPopupButton>(d, popup).SetValue(item); };
}
// Works on whichever float field it is given: the tests also use it for the aspect ratio 'ASP '
// and the field of view 'FOVt'.
ScriptedBackend::Step Rate(PaneIDT field, float value) {
  return [field, value](LDialogBox& d) { In<CFloatEditField>(d, field).SetFloatValue(value); };
}

// Takes its clip from TrackClipTest and borrows the suite-wide resources of AppResourceTest
// through the nested struct. Each test fills the backend's steps first and then runs a dialog,
// which takes them in order.
class TrackerExportDialogTest : public TrackClipTest {
 protected:
  // The using declarations make the two static functions public members here, so the fixture can
  // call them without deriving from a second test base.
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };
  static void SetUpTestSuite() { Resources::SetUpTestSuite(); }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }

  void SetUp() override {
    TrackClipTest::SetUp();
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&top);
    // The default rate is program-wide and a confirmed dialog overwrites it, so it is kept here
    // and put back in TearDown.
    mSavedRate = LiveToolSettings().appliedTrackerDefault;
    MakeClip(64, 48, 1, 10);
    // The in point 3 and the current frame 5 differ on purpose: an absolute export must report 3
    // as its reference frame and a relative one 5, so the tests can tell them apart.
    mClip->SetInOutRange(ClipFrameRange{false, 3, 8});
    mClip->SetCurrentFrame(5);
    mSet = std::make_unique<MultiTrackers>(Ref(), true);
  }
  void TearDown() override {
    // The trackers go before the base class takes its clip down. Left to the member's destructor,
    // they would outlive that TearDown.
    mSet.reset();
    LiveToolSettings().appliedTrackerDefault = mSavedRate;
    // The target and the default backend both point at members of this fixture, so they are
    // cleared before the fixture is destroyed.
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
    TrackClipTest::TearDown();
  }
  // Trackers with points on frames 3 to 8 where `data` says so.
  void MakeTrackers(std::initializer_list<bool> data) {
    for (bool has : data) {
      Tracker& t = mSet->NewTracker(10, 10);
      // A tracker without data still takes its place in the set, so {true, false, true} puts the
      // second usable tracker at position 3.
      if (!has) continue;
      // The two coordinates follow from the frame: frame 3 gets 3 and 6, frame 8 gets 8 and 16.
      for (SInt32 f = 3; f <= 8; ++f) t.SetPoint(f, float(f), float(2 * f));
      t.SetHasTrackedData(true);
    }
  }
  // Every step of the script is taken.
  bool Run(AppliedTracker& a, UInt32 kind = kAppliedKeyframeExport) {
    const bool ok = RunTrackerExportDialog(a, *mSet, "Export to AfterEffects", kind);
    // Steps left over mean the dialog closed earlier than the script expected, which the return
    // value alone would not show.
    EXPECT_TRUE(backend.steps.empty()) << backend.steps.size() << " steps left";
    return ok;
  }
  static ScriptedBackend::Step Look(std::function<void(LDialogBox&)> check) { return check; }

  ScriptedBackend backend;
  TopCommander top;
  std::unique_ptr<MultiTrackers> mSet;
  float mSavedRate = 24.0f;
};

TEST_F(TrackerExportDialogTest, WithoutTrackedDataNoDialogOpens) {
  MakeTrackers({false, false});
  AppliedTracker a;
  EXPECT_FALSE(Run(a));  // a dialog would ask the empty script for a round
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0], "There are no trackers in the clip with valid data.");
}

TEST_F(TrackerExportDialogTest, OneTrackerLeavesRotationAndScaleOut) {
  MakeTrackers({true});
  AppliedTracker a;
  backend.steps = {Look([](LDialogBox& d) {
                     Str255 title;
                     d.GetDescriptor(title);
                     // A Str255 holds its length in byte 0 and its text from byte 1, so the length
                     // is passed along instead of relying on a terminator.
                     EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]),
                               "Export to AfterEffects");
                     EXPECT_EQ(In<LPopupButton>(d, 'XYGr').CountItems(), 1);
                     // With a single tracker the second list has one entry, which leaves nothing
                     // to pair with the position tracker. Three trackers give it five.
                     EXPECT_EQ(In<LPopupButton>(d, 'RSGr').CountItems(), 1);
                     for (PaneIDT id : {'Rota', 'Scal', 'RInv', 'SInv'})
                       EXPECT_FALSE(In<LPane>(d, id).IsEnabled()) << id;
                     EXPECT_TRUE(In<LPane>(d, 'PosX').IsEnabled());
                     EXPECT_EQ(In<LControl>(d, 'AE40').GetValue(), 1);
                   }),
                   Click(900)};
  ASSERT_TRUE(Run(a));
  EXPECT_EQ(a.positionTracker, mSet->FetchItemAt(1));
  EXPECT_EQ(a.secondTracker, nullptr);
  EXPECT_EQ(a.kind, kAppliedKeyframeExport);
  EXPECT_EQ(a.frameWidth, 64);
  EXPECT_EQ(a.frameHeight, 48);
  EXPECT_EQ(a.aeVersion, 4.0f);
  // Relative by default: the reference is the current frame.
  EXPECT_TRUE(a.exportRelative);
  EXPECT_EQ(a.referenceMode, kReferenceFrame);
  EXPECT_EQ(a.referenceFrame, 5);
}

TEST_F(TrackerExportDialogTest, TheChoicesReachTheAppliedTracker) {
  MakeTrackers({true, false, true});
  AppliedTracker a;
  // Differs from the 30 typed later, so the final check proves that the field's value came back.
  a.framesPerSecond = 25.0f;
  backend.steps = {Look([](LDialogBox& d) {
                     // The first tracker with data; the list: None, separator, the trackers.
                     EXPECT_EQ(In<LPopupButton>(d, 'XYGr').GetValue(), 1);
                     EXPECT_EQ(In<LPopupButton>(d, 'RSGr').GetValue(), 1);
                     EXPECT_EQ(In<LPopupButton>(d, 'RSGr').CountItems(), 5);
                     EXPECT_EQ(In<LControl>(d, 'Rota').GetValue(), 1);
                   }),
                   // A tracker without data, and the separator, cannot be chosen.
                   Choose('XYGr', 2), Choose('RSGr', 4), Choose('RSGr', 2), Look([](LDialogBox& d) {
                     // In the second list None is item 1, the separator item 2, and tracker n is
                     // item n + 2. Item 4 is therefore tracker 2, the one without data. After each
                     // refused choice the list is back at its earlier value.
                     EXPECT_EQ(In<LPopupButton>(d, 'XYGr').GetValue(), 1);
                     EXPECT_EQ(In<LPopupButton>(d, 'RSGr').GetValue(), 1);
                   }),
                   Choose('RSGr', 5),
                   Look([](LDialogBox& d) { EXPECT_TRUE(In<LPane>(d, 'Rota').IsEnabled()); }),
                   Click('XInv'), Click('Scal'), Click('ExAb'), Click('AE30'), Rate('FPS ', 30.0f),
                   Rate('ASP ', 0.9f), Click(900)};
  ASSERT_TRUE(Run(a));
  EXPECT_EQ(a.positionTracker, mSet->FetchItemAt(1));
  // Item 5 of the second list less the two leading entries gives tracker 3.
  EXPECT_EQ(a.secondTracker, mSet->FetchItemAt(3));
  EXPECT_TRUE(a.invertX);
  EXPECT_FALSE(a.invertY);
  // Rotation was on from the start and is left alone, while the one click on 'Scal' switched scale
  // off.
  EXPECT_TRUE(a.applyRotation);
  EXPECT_FALSE(a.applyScale);
  EXPECT_EQ(a.aeVersion, 3.0f);
  EXPECT_EQ(a.framesPerSecond, 30.0f);
  EXPECT_FLOAT_EQ(a.aspectRatio, 0.9f);
  EXPECT_EQ(LiveToolSettings().appliedTrackerDefault, 30.0f);
  // Absolute: the reference is the in point.
  EXPECT_FALSE(a.exportRelative);
  EXPECT_EQ(a.referenceFrame, 3);
}

TEST_F(TrackerExportDialogTest, OKRefusesOneTrackerForBothWhileRotationOrScaleIsOn) {
  MakeTrackers({true, true});
  mSet->FetchItemAt(2)->SetSelected(true);
  AppliedTracker a;
  backend.steps = {Look([](LDialogBox& d) {
                     // The selected tracker with data drives the position.
                     EXPECT_EQ(In<LPopupButton>(d, 'XYGr').GetValue(), 2);
                   }),
                   Choose('RSGr', 4),
                   Click(900),
                   Look([this](LDialogBox& d) {
                     // A failed ASSERT here leaves this lambda and not the test, so the dialog
                     // goes on to the next step.
                     ASSERT_EQ(mBoxes.shown.size(), 1u);
                     EXPECT_EQ(mBoxes.shown[0],
                               "Using the same tracking source for both X/Y and Rotation/Scale is "
                               "not mathematically possible.");
                     // The refused OK leaves the dialog open with its choice intact, and the
                     // script can go on to switch rotation and scale off.
                     EXPECT_EQ(In<LPopupButton>(d, 'RSGr').GetValue(), 4);
                   }),
                   Click('Rota'),
                   Click('Scal'),
                   Click(900)};
  ASSERT_TRUE(Run(a, kAppliedGenericExport));
  EXPECT_EQ(a.positionTracker, mSet->FetchItemAt(2));
  // Item 4 is tracker 2, the same as the position tracker. It is accepted now that neither
  // rotation nor scale is applied.
  EXPECT_EQ(a.secondTracker, mSet->FetchItemAt(2));
  EXPECT_FALSE(a.applyRotation || a.applyScale);
  EXPECT_EQ(a.kind, kAppliedGenericExport);
}

TEST_F(TrackerExportDialogTest, ANegativeFrameRateBecomes24AndIsRemembered) {
  MakeTrackers({true});
  AppliedTracker a;
  a.framesPerSecond = 30.0f;
  backend.steps = {Look([](LDialogBox& d) {
                     float shown = 0;
                     In<CFloatEditField>(d, 'FPS ').GetFloatValue(shown);
                     EXPECT_EQ(shown, 30.0f);
                   }),
                   Rate('FPS ', -5.0f), Click(900)};
  ASSERT_TRUE(Run(a));
  EXPECT_EQ(a.framesPerSecond, 24.0f);
  EXPECT_EQ(LiveToolSettings().appliedTrackerDefault, 24.0f);

  // Cancel keeps nothing.
  LiveToolSettings().appliedTrackerDefault = 12.0f;
  // 50 is typed but never confirmed. The preference was set to 12 just before, so either 50 or the
  // earlier 24 showing up there would fail the check.
  backend.steps = {Rate('FPS ', 50.0f), Click(901)};
  AppliedTracker b;
  EXPECT_FALSE(Run(b));
  EXPECT_EQ(LiveToolSettings().appliedTrackerDefault, 12.0f);
  // 5 is not an accepted export kind: the call throws code -1 instead of returning false as a
  // cancel does.
  EXPECT_EQ(ThrownCode([&] { Run(b, 5); }), -1);
}

// The dialog remembers its rate where the context it is handed says, under the commander that
// context names, and leaves the program's preference alone.
TEST_F(TrackerExportDialogTest, TheContextsRateAndCommanderAreTheDialogsOwn) {
  MakeTrackers({true});
  float rate = 25.0f;
  TopCommander other;
  TrackingContext context;
  context.exportFrameRate = &rate;
  context.superCommander = [&other]() -> LCommander* { return &other; };
  // 12 matches neither the context's 25 nor the typed 50, so a stray write to the preference would
  // be noticed.
  LiveToolSettings().appliedTrackerDefault = 12.0f;
  backend.steps = {Look([&other](LDialogBox& d) { EXPECT_EQ(d.GetSuperCommander(), &other); }),
                   Rate('FPS ', 50.0f), Click(900)};
  AppliedTracker a;
  ASSERT_TRUE(
      RunTrackerExportDialog(a, *mSet, "Export to AfterEffects", kAppliedKeyframeExport, context));
  EXPECT_TRUE(backend.steps.empty());
  EXPECT_EQ(a.framesPerSecond, 50.0f);
  EXPECT_EQ(rate, 50.0f);
  EXPECT_EQ(LiveToolSettings().appliedTrackerDefault, 12.0f);
  // The dialog ran under the other commander, yet the target is again the one set in SetUp.
  EXPECT_EQ(LCommander::GetTarget(), &top);
  // Without a place to remember it the rate is the dialog's alone.
  context.exportFrameRate = nullptr;
  backend.steps = {Rate('FPS ', 40.0f), Click(900)};
  AppliedTracker b;
  ASSERT_TRUE(
      RunTrackerExportDialog(b, *mSet, "Export to AfterEffects", kAppliedKeyframeExport, context));
  EXPECT_EQ(b.framesPerSecond, 40.0f);
  // Still the 50 of the first run: once the pointer is null, the confirmed 40 reaches the applied
  // tracker and not this variable.
  EXPECT_EQ(rate, 50.0f);
}

TEST_F(TrackerExportDialogTest, TheFieldOfViewKeepsTheLastConfirmedValue) {
  // A reference to storage that outlives the test, so it is zeroed here for a known start and
  // again at the end for whatever runs next.
  float& fov = Last3DFieldOfView();
  fov = 0.0f;
  auto shows = [](float expected) {
    return Look([expected](LDialogBox& d) {
      // Starts at -1 so that a read that stores nothing cannot pass for the expected 0.
      float shown = -1;
      In<CFloatEditField>(d, 'FOVt').GetFloatValue(shown);
      EXPECT_EQ(shown, expected);
    });
  };
  backend.steps = {shows(0.0f), Rate('FOVt', 45.5f), Click(900)};
  EXPECT_TRUE(Run3DExportDialog(fov));
  EXPECT_EQ(fov, 45.5f);
  backend.steps = {shows(45.5f), Rate('FOVt', 10.0f), Click(901)};
  EXPECT_FALSE(Run3DExportDialog(fov));
  EXPECT_EQ(fov, 45.5f);
  EXPECT_TRUE(backend.steps.empty());
  fov = 0.0f;
}

TEST_F(TrackerExportDialogTest, TheTypePopupRenamesTheFile) {
  // Flame turns .mtd into .ftd; the separator leaves the name and the type; After Effects then.
  QueueStandardFileActions({SFScriptAction::TypeName(mDir.Path("shot.mtd")),
                            SFScriptAction::SetItemValue(kTrackerTypePopupItem, 5),
                            SFScriptAction::UseItem(kTrackerTypePopupItem),
                            SFScriptAction::SetItemValue(kTrackerTypePopupItem, 2),
                            SFScriptAction::UseItem(kTrackerTypePopupItem),
                            SFScriptAction::Confirm()});
  FSSpec spec{};
  OSType type = 0;
  ASSERT_TRUE(ChooseTrackerExportFile("shot", spec, type));
  // The name is a length-prefixed string like the dialog's title, and it carries the whole path.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]),
            mDir.Path("shot.ftd"));
  // The type code is four characters long, so the three-letter extension is padded with a space.
  EXPECT_EQ(type, OSType('ftd '));

  QueueStandardFileActions({SFScriptAction::Cancel()});
  EXPECT_FALSE(ChooseTrackerExportFile("shot", spec, type));
}

}  // namespace
