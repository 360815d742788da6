// The Stabilize / Match Move dialog over the headless backend with the program's own view
// hierarchies, a script standing in for the user (one step per round of the dialog's loop), on a
// project of two clips with trackers: the tracker pop-ups, the panels' rules and the settings OK
// hands back.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/composition/CompositionCommands.h"
#include "app/core/AppViewClasses.h"
#include "app/core/ProgramTracking.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/shell/SmallDialogs.h"
#include "app/tracking/ApplyTrackerDataDialogs.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"
#include "tests/track/TrackTestSupport.h"
#include "timeline/LayerCommands.h"
#include "timeline/LayerTracking.h"
#include "track/ClipTrackers.h"
#include "track/TrackerIntegrators.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/comp/CompView.h"

namespace {

// A commander with no super-commander and no behaviour of its own. SetUp makes it the target so
// that the dialogs open with a target in place.
class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

// Finds a pane by id and casts it to the class the test needs. An unknown id and a pane of another
// class both end in the same exception: the function returns a reference, so it has nothing to
// hand back on failure, and an EXPECT alone would let the step go on with a null pointer.
template <typename Pane>
Pane& In(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) throw std::runtime_error("no pane");
  return *pane;
}

std::string Text(const LPane& pane) {
  // A Str255 holds its length in byte 0 and its characters from byte 1, with no terminating zero
  // to rely on, so the string is built from an explicit length.
  Str255 text;
  pane.GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Joins a pop-up's items with "|" so that one comparison checks their number, order and text at
// once. Items count from 1, hence the inclusive loop; a pop-up of "A" and "No Valid Trackers"
// gives "A|No Valid Trackers", and an empty one gives "".
std::string Items(LPopupButton& popup) {
  std::string out;
  for (SInt32 i = 1; i <= popup.CountItems(); ++i) {
    Str255 text;
    popup.GetItemText(i, text);
    out += (i > 1 ? "|" : "") + std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  return out;
}

// The id is captured by value because the step runs later, inside the dialog's loop, when this
// function has long returned. The pane is looked up only then, since no dialog exists while the
// script is being written.
ScriptedBackend::Step Click(PaneIDT id) {
  return [id](LDialogBox& d) { In<LControl>(d, id).SimulateHotSpotClick(1); };
}
// The item number is 1-based and counts the clip headers as well as the trackers. With clip A
// holding two trackers and clip B one, item 5 is B's tracker: header, two trackers, header,
// tracker.
ScriptedBackend::Step Choose(PaneIDT popup, SInt32 item) {
  return [popup, item](LDialogBox& d) { In<LPopupButton>(d, popup).SetValue(item); };
}
// Returns the check unchanged; the name only marks a step that examines the dialog without acting
// on it. Checks that capture a test's locals by reference rely on the dialog being run before
// those locals go out of scope.
ScriptedBackend::Step Look(std::function<void(LDialogBox&)> check) { return check; }
// A pane of one panel: the scale dialog's two panels share the fit's pane ids.
template <typename Pane>
Pane& InPanel(LDialogBox& dialog, PaneIDT panel, PaneIDT id) {
  // The search starts at the panel, not at the dialog, because a search of the whole dialog by a
  // shared id could return the other panel's pane.
  auto* pane = dynamic_cast<Pane*>(In<LView>(dialog, panel).FindPaneByID(id));
  if (pane == nullptr) throw std::runtime_error("no pane");
  return *pane;
}

// Gives each test a new backend, commander and empty project. A test fills the project with
// AddClip, sets backend.steps, then runs a dialog and compares the settings it filled in.
class ApplyTrackerDialogTest : public TrackClipTest {
 protected:
  // The fixture already derives from TrackClipTest, so it borrows the suite-wide resource setup
  // through this nested type. The using-declarations make the two static functions public here,
  // which lets the fixture's own static functions call them.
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
    project = std::make_unique<Project>();
  }
  // The order matters: the project goes while the backend and the base fixture are still up. The
  // target and the default backend are then cleared because both point at members of this object,
  // and would dangle once the test is destroyed.
  void TearDown() override {
    project.reset();  // its bin deletes the clips, and their trackers with them
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
    TrackClipTest::TearDown();
  }
  // A clip of the project with a tracker per entry of `data`, tracked where it says so.
  void AddClip(const char* name, std::initializer_list<bool> data) {
    auto* clip = new Clip(name, Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 10}, kPixelFormatBGRA,
                          1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    // A failed ASSERT returns from this helper only, not from the test that called it, so the test
    // would carry on with a project lacking the clip.
    ASSERT_TRUE(project->AddClip(ClipRef(clip)));
    for (bool has : data) {
      // A tracker is made for every entry, so a false one still takes up an item in the pop-ups
      // and an index in Nth. It merely gets no points and no data flag.
      Tracker& t = GetClipTrackers(*clip).NewTracker(10, 10);
      if (!has) continue;
      // Covers the clip's frames 1 to 10 with a point on the diagonal, so frame 7 lies at (7, 7).
      // The data flag is set separately afterwards, as its own step.
      for (SInt32 f = 1; f <= 10; ++f) t.SetPoint(f, float(f), float(f));
      t.SetHasTrackedData(true);
    }
  }
  // Counts from 0 through the trackers of all clips, in project order and without the headers.
  // Pop-up items are therefore offset from it: with A holding two trackers and B one, Nth(2) is
  // item 5.
  Tracker* Nth(size_t i) { return ProjectTrackers().at(i); }
  // Leftover steps mean that the dialog closed before the script was done, so they fail the test
  // even when the returned settings look right. The last argument is fixed at false; the AutoPaint
  // form is run by calling RunApplyTrackerDialog directly.
  bool Run(AppliedTrackerSettings& s, UInt32 mode) {
    const bool ok = RunApplyTrackerDialog(s, mode, false);
    EXPECT_TRUE(backend.steps.empty()) << backend.steps.size() << " steps left";
    return ok;
  }
  std::string Name(size_t i) {
    Str255 name;
    Nth(i)->GetName(name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
  }

  ScriptedBackend backend;
  TopCommander top;
  std::unique_ptr<Project> project;
};

// The pop-ups list clip A's trackers under its name, then clip B's; headers and a tracker never
// tracked are greyed, so they cannot be chosen, and are never chosen by default.
TEST_F(ApplyTrackerDialogTest, PopupsGroupTrackersByClipAndSkipThoseWithoutData) {
  // The resulting items are 1 "A", 2 the tracker without data, 3 A's tracked one, 4 "B" and 5 B's
  // tracker. The item numbers used below all follow from this layout.
  AddClip("A", {false, true});
  AddClip("B", {true});
  ASSERT_EQ(ProjectTrackers().size(), 3u);
  const std::string expectedItems = "A|" + Name(0) + "|" + Name(1) + "|B|" + Name(2);
  // Headers, items 1 and 4, and a number past the end, 6, map to null. Item 2 still maps to its
  // tracker although it has no data: whether an item can be used is a separate question, put to
  // IsUsableTrackerItem.
  EXPECT_EQ(TrackerFromMenuItem(1), nullptr);
  EXPECT_EQ(TrackerFromMenuItem(2), Nth(0));
  EXPECT_EQ(TrackerFromMenuItem(4), nullptr);
  EXPECT_EQ(TrackerFromMenuItem(5), Nth(2));
  EXPECT_EQ(TrackerFromMenuItem(6), nullptr);
  EXPECT_FALSE(IsUsableTrackerItem(2));
  EXPECT_TRUE(IsUsableTrackerItem(3));
  EXPECT_EQ(FirstUsableTracker(), nullptr);  // none selected in the list
  Nth(2)->SetSelected(true);
  EXPECT_EQ(FirstUsableTracker(), Nth(2));
  // The selection is taken back so that the dialog opens with none in the list; its pop-ups are
  // then expected on item 3, the first with data.
  Nth(2)->SetSelected(false);

  AppliedTrackerSettings s;
  backend.steps = {
      Look([&](LDialogBox& d) {
        EXPECT_EQ(Text(d), "Stabilize");
        EXPECT_EQ(Items(In<LPopupButton>(d, 'Trk1')), expectedItems);
        EXPECT_EQ(In<LPopupButton>(d, 'Trk1').GetValue(), 3);
        // Both pop-ups may open on the same tracker, as the second one counts only once rotation
        // or scale is switched on.
        EXPECT_EQ(In<LPopupButton>(d, 'Trk2').GetValue(), 3);
        EXPECT_EQ(Text(In<LPane>(d, 'TKnm')), Name(1));
        EXPECT_EQ(Text(In<LPane>(d, 'PCap')), "Stabilize the position about:");
        EXPECT_EQ(Text(In<LPane>(d, 'RSCp')), "Stabilize the pan or zoom motion using:");
        EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23204);
      }),
      // The headers and the tracker without data are greyed in both pop-ups.
      Look([&](LDialogBox& d) {
        for (const OSType popup : {OSType('Trk1'), OSType('Trk2')})
          for (SInt32 item = 1; item <= 5; ++item)
            EXPECT_EQ(In<LPopupButton>(d, popup).IsItemEnabled(item), item == 3 || item == 5)
                << "pop-up " << popup << ", item " << item;
      }),
      Choose('Trk1', 5),
      Look([&](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 'TKnm')), Name(2)); }), Click('YChk'),
      Click(900)};
  // Pane 900 confirms the dialog and makes it return true; pane 901, used in other tests, cancels
  // it and gives false.
  ASSERT_TRUE(Run(s, kApplyStabilize));
  EXPECT_EQ(s.positionTracker, Nth(2));
  EXPECT_TRUE(s.applyX);
  // Both axes start switched on, so the single click on 'YChk' turned Y off and left X alone.
  EXPECT_FALSE(s.applyY);
  // The second pop-up showed item 3 all along, yet its tracker is not handed back, because neither
  // rotation nor scale was asked for.
  EXPECT_EQ(s.secondTracker, nullptr);
  EXPECT_FALSE(s.applyRotation || s.applyScale);
  EXPECT_EQ(s.kind, 1u);
}

// One tracker with data: rotation and scale cannot be had; OK goes off with both axes and comes
// back with one.
TEST_F(ApplyTrackerDialogTest, OKIsOffWhileNoAxisIsOn) {
  AddClip("A", {true});
  AppliedTrackerSettings s;
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_FALSE(In<LPane>(d, 'RChk').IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'SChk').IsEnabled());
                     // The list would be the header and one tracker; the message stands in the
                     // tracker's place at item 2, since the only tracker with data is already
                     // needed for the position.
                     EXPECT_EQ(Items(In<LPopupButton>(d, 'Trk2')), "A|No Valid Trackers");
                     EXPECT_TRUE(In<LPane>(d, 900).IsEnabled());
                   }),
                   Click('XChk'),
                   Click('YChk'),
                   Look([](LDialogBox& d) {
                     EXPECT_FALSE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'Trk1').IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'XPop').IsEnabled());
                   }),
                   Click('YChk'),
                   Look([](LDialogBox& d) {
                     EXPECT_TRUE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_TRUE(In<LPane>(d, 'Trk1').IsEnabled());
                     // Each axis's pop-up follows its own check box: with only Y back on, OK and
                     // the tracker pop-up return but X's pop-up stays off.
                     EXPECT_FALSE(In<LPane>(d, 'XPop').IsEnabled());
                   }),
                   Choose('YPop', 2),
                   Click(900)};
  ASSERT_TRUE(Run(s, kApplyMatchMove));
  EXPECT_FALSE(s.applyX);
  EXPECT_TRUE(s.applyY);
  // Item 2 of an axis pop-up means inverted, so choosing it in 'YPop' sets this flag; a pop-up
  // left alone gives false.
  EXPECT_TRUE(s.invertY);
  EXPECT_EQ(s.kind, 2u);

  backend.steps = {Click(901)};
  AppliedTrackerSettings untouched;
  // An arbitrary marker that neither mode produces (they give 1 and 2), so finding it again shows
  // that cancelling wrote nothing to the settings.
  untouched.kind = 77;
  EXPECT_FALSE(Run(untouched, kApplyStabilize));
  EXPECT_EQ(untouched.kind, 77u);
}

// The same tracker for both: the message, and the dialog stays until another is chosen.
TEST_F(ApplyTrackerDialogTest, OneTrackerForBothIsRefusedAndTheDialogStays) {
  AddClip("A", {true, true});
  AppliedTrackerSettings s;
  // Both pop-ups open on item 2, the first tracker. Turning on rotation and scale without touching
  // 'Trk2' therefore makes the first click on OK ask for one tracker in both roles.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(d), "Match Move");
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23203);
                     EXPECT_TRUE(In<LPane>(d, 'RChk').IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'Trk2').IsEnabled());
                   }),
                   Click('RChk'),
                   Click('SChk'),
                   Choose('SPop', 2),
                   Click(900),
                   Look([this](LDialogBox& d) {
                     // That this step runs at all shows the dialog outlived the click on OK. The
                     // ASSERT guards the indexing below it, and on failure it leaves this step
                     // only.
                     ASSERT_EQ(mBoxes.shown.size(), 1u);
                     EXPECT_EQ(mBoxes.shown[0],
                               "Using the same tracking source for both X/Y and Rotation/Scale is "
                               "not mathematically possible.");
                     EXPECT_TRUE(In<LPane>(d, 'Trk2').IsEnabled());
                   }),
                   Choose('Trk2', 3),
                   Click(900)};
  ASSERT_TRUE(Run(s, kApplyMatchMove));
  EXPECT_EQ(s.positionTracker, Nth(0));
  // Item 3 is the clip's second tracker, which differs from the first pop-up's, so the second
  // click on OK is accepted.
  EXPECT_EQ(s.secondTracker, Nth(1));
  EXPECT_TRUE(s.applyRotation);
  EXPECT_FALSE(s.invertRotation);
  EXPECT_TRUE(s.applyScale);
  EXPECT_TRUE(s.invertScale);
}

// A tracker exists but holds no points, which is not the same as having no tracker: its name is
// still listed, yet nothing can be applied and the script can only cancel.
TEST_F(ApplyTrackerDialogTest, WithoutTrackedDataOKIsOff) {
  AddClip("A", {false});
  AppliedTrackerSettings s;
  // Here the message takes the header's place at item 1 and the tracker without data stays listed
  // after it.
  const std::string items = "No Valid Trackers|" + Name(0);
  backend.steps = {Look([&](LDialogBox& d) {
                     EXPECT_FALSE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'XChk').IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'Trk1').IsEnabled());
                     EXPECT_EQ(Items(In<LPopupButton>(d, 'Trk1')), items);
                     EXPECT_EQ(Text(In<LPane>(d, 'TKnm')), "");
                   }),
                   Click(901)};
  EXPECT_FALSE(Run(s, kApplyStabilize));
}

// The Layer menu's Stabilize... and Match Move...: on only while the current layer shows a clip,
// the project has a tracker (with data or not) and the dialog is installed.
TEST_F(ApplyTrackerDialogTest, TheLayerMenuItemsNeedALayerWithAClipAndATracker) {
  // The empty list makes a clip without trackers, which is what the first row of the table below
  // needs.
  AddClip("A", {});
  std::vector<ClipBinItem*> items;
  project->GetRootBin().CollectClipItems(items);
  // The source refers to the project's own clip, so the project must outlive it; the fixture keeps
  // the project until TearDown.
  ClipLayerSource source(*items.at(0)->GetClipRef().GetClip());
  CorvaxCompGraph composition;
  NodeGraph& graph = composition.GetNodeGraph();
  CompLayer& withClip = graph.AddLayer(std::make_unique<CompLayer>(&source));
  CompLayer& without = graph.AddLayer(std::make_unique<CompLayer>(nullptr));
  // The composition's window in front, its selected layers the menu's.
  composition.SetBounds(Rect{0, 0, 20, 30});
  // Declared after the composition it shows, so it is destroyed first and never refers to a dead
  // composition.
  std::unique_ptr<CompViewDoc> shown(new CompViewDoc(nullptr, composition));
  // The menu's status asks the dialogs lent up the application's chain.
  LayerDialogs dialogs;
  ServiceSet lent;
  // The dialogs are lent by pointer, and the loop below changes applyTracker after this call, so
  // each status query has to see the current value through the lent object.
  lent.Lend(&dialogs);
  LCommander app;
  app.LendServices(&lent);
  auto status = [&app](CommandT command) {
    // Both start as true, so the check that the item is unmarked passes only if the call really
    // cleared the flag.
    bool enabled = true, checked = true;
    EXPECT_TRUE(FindLayerMenuStatus(&app, command, enabled, checked)) << command;
    EXPECT_FALSE(checked);
    return enabled;
  };
  // One row meets every condition and each of the others drops exactly one, so a failing row names
  // the condition at fault.
  const struct {
    const char* name;
    bool tracker, chooser;
    CompLayer* selected;
    bool enabled;
  } cases[] = {
      // A layer selected but no tracker in the project.
      {"no tracker", false, true, &withClip, false},
      {"a tracker", true, true, &withClip, true},
      {"no layer selected", true, true, nullptr, false},
      {"a layer without a clip", true, true, &without, false},
      {"no dialog", true, false, &withClip, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clip& clip = *items.at(0)->GetClipRef().GetClip();
    // The new tracker gets no points, since its mere presence has to enable the items. It stays in
    // the project for the rows that follow, hence the count check before adding.
    if (c.tracker && GetTrackerCount() == 0) GetClipTrackers(clip).NewTracker(5, 5);
    if (!c.tracker && GetTrackerCount() > 0) {
      MultiTrackers& set = GetClipTrackers(clip);
      while (set.GetCount() > 0) {
        // Items count from 1 and the set shrinks on each pass, so the first item is always the
        // next to go. Removal takes the tracker out of the set without deleting it; the delete
        // must come after, while the pointer is no longer held there.
        Tracker* t = set.FetchItemAt(1);
        set.RemoveTracker(t);
        delete t;
      }
    }
    // Only whether a function is set matters to the status; the lambda's result is not looked at
    // here.
    if (c.chooser)
      dialogs.applyTracker = [](AppliedTrackerSettings&, UInt32) { return false; };
    else
      dialogs.applyTracker = nullptr;
    // A null layer leaves nothing selected, which is the "no layer selected" row.
    graph.SelectOnlyLayer(c.selected);
    EXPECT_EQ(status(8340), c.enabled);
    EXPECT_EQ(status(8341), c.enabled);
  }
}

// Moving recorded strokes: the AutoPaint form's title, captions and wider picture.
TEST_F(ApplyTrackerDialogTest, AutoPaintFormShowsItsOwnTextsAndWiderPicture) {
  AddClip("A", {true});
  AppliedTrackerSettings s;
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(d), "Apply Track Data To AutoPaint");
                     EXPECT_EQ(Text(In<LPane>(d, 'PCap')), "Move paint stroke using");
                     EXPECT_EQ(Text(In<LPane>(d, 'RSCp')), "Rotate or scale paint stroke using:");
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23202);
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetWidth(), 48 + 64);
                   }),
                   Click(900)};
  // Called directly because Run always passes false for the last argument, the one that picks this
  // form.
  ASSERT_TRUE(RunApplyTrackerDialog(s, kApplyMatchMove, true));
  EXPECT_EQ(s.positionTracker, Nth(0));
  EXPECT_EQ(s.kind, 2u);
}

// The picture, at its width in each form (the AutoPaint one wider), leaves every other pane of
// the dialog clear: the caption beside it above all.
TEST_F(ApplyTrackerDialogTest, ThePictureOverlapsNoOtherPaneInAnyForm) {
  AddClip("A", {true});
  const struct {
    const char* form;
    UInt32 mode;
    bool paint;
  } forms[] = {{"stabilize", kApplyStabilize, false},
               {"match move", kApplyMatchMove, false},
               {"autopaint", kApplyMatchMove, true}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    // The steps are set anew for each form, because a run uses them up.
    backend.steps = {Look([](LDialogBox& d) {
                       const Rect picture = In<LPicture>(d, 'Orvn').GetFrameRect();
                       for (const LPane* pane : d.GetSubPanes()) {
                         // The picture is itself among the dialog's panes and would always overlap
                         // itself.
                         if (pane->GetPaneID() == 'Orvn') continue;
                         const Rect r = pane->GetFrameRect();
                         // Two rectangles are clear of each other when one lies wholly to one side
                         // of the other. Shared edges count as clear, since right and bottom lie
                         // just outside a Rect: a picture ending at 100 and a caption starting at
                         // 100 have no pixel in common.
                         const bool apart = r.left >= picture.right || r.right <= picture.left ||
                                            r.top >= picture.bottom || r.bottom <= picture.top;
                         EXPECT_TRUE(apart)
                             << "the picture (" << picture.left << ", " << picture.top << ", "
                             << picture.right << ", " << picture.bottom << ") overlaps \""
                             << Text(*pane) << "\" (" << r.left << ", " << r.top << ", " << r.right
                             << ", " << r.bottom << ")";
                       }
                     }),
                     Click(901)};
    AppliedTrackerSettings s;
    EXPECT_FALSE(RunApplyTrackerDialog(s, f.mode, f.paint));
  }
}

// The point's dialog: which tracker and axes, and the two choices of the values.
TEST_F(ApplyTrackerDialogTest, PositionDialogFillsThePointSettings) {
  AddClip("A", {true, true});
  PointApplySettings s;
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23205);
                     // Absolute values are the choice on opening, so the later click on 'Rltv' is
                     // a real change; it shows up as mode 0.
                     EXPECT_EQ(In<LControl>(d, 'Absl').GetValue(), 1);
                   }),
                   Choose('Trk1', 3),
                   Click('Rltv'),
                   Click('Only'),
                   Choose('XPop', 2),
                   Click(900)};
  ASSERT_TRUE(RunStabilizePositionDialog(s));
  EXPECT_TRUE(backend.steps.empty());
  // Item 3 is the second tracker, as the clip's header takes item 1.
  EXPECT_EQ(s.tracker, Nth(1));
  EXPECT_TRUE(s.applyX && s.applyY);
  EXPECT_TRUE(s.invertX);
  EXPECT_FALSE(s.invertY);
  EXPECT_EQ(s.mode, 0u);
  EXPECT_TRUE(s.onlyExistingKeys);

  backend.steps = {Click(901)};
  PointApplySettings untouched;
  // A marker outside the modes the dialogs give in these tests, 0 and 1, to show that cancelling
  // leaves the settings alone.
  untouched.mode = 7;
  EXPECT_FALSE(RunStabilizePositionDialog(untouched));
  EXPECT_EQ(untouched.mode, 7u);
}

// The angle's dialog needs two tracked trackers; "Absolute point data" is mode 1.
TEST_F(ApplyTrackerDialogTest, RotationDialogNeedsTwoTrackers) {
  AddClip("A", {true});
  TrackerPairSettings s;
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_FALSE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_EQ(Items(In<LPopupButton>(d, 'RTk2')), "No Valid Trackers");
                   }),
                   Click(901)};
  EXPECT_FALSE(RunApplyTrackerRotationDialog(s));

  // The second clip brings the second tracked tracker, and the dialog opened next must list the
  // project as it is now. Its items are "A", a tracker, "B", a tracker, so item 4 is B's.
  AddClip("B", {true});
  backend.steps = {Look([](LDialogBox& d) { EXPECT_TRUE(In<LPane>(d, 900).IsEnabled()); }),
                   Choose('RTk2', 4), Click('InvR'), Click(900)};
  ASSERT_TRUE(RunApplyTrackerRotationDialog(s));
  // The first pop-up was never touched, so this is its opening choice, the first tracker with
  // data.
  EXPECT_EQ(s.first, Nth(0));
  EXPECT_EQ(s.second, Nth(1));
  EXPECT_TRUE(s.invert);
  EXPECT_EQ(s.mode, 1u);
  EXPECT_FALSE(s.onlyExistingKeys);
}

// The scale dialog with one tracked tracker: the scale page cannot be confirmed, the axis page
// can; its fit is read only with 'SclV' on.
TEST_F(ApplyTrackerDialogTest, ScaleDialogPagesAndTheirValidity) {
  AddClip("A", {true});
  ScaleOrAxisSettings s;
  // OK is judged by the page in front: scale needs two tracked trackers and stays off, while the
  // axis page makes do with one. Switching the page alone brings OK back.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LPopupButton>(d, 'ASpu').GetValue(), kScalePage);
                     EXPECT_FALSE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'Insv').IsEnabled());
                   }),
                   Choose('ASpu', kArbitraryPage),
                   Look([](LDialogBox& d) {
                     EXPECT_TRUE(In<LPane>(d, 900).IsEnabled());
                     EXPECT_TRUE(In<LPane>(d, 'AXPu').IsEnabled());
                     EXPECT_FALSE(In<LPane>(d, 'AYPu').IsEnabled());
                   }),
                   Click('YRad'),
                   Look([](LDialogBox& d) {
                     // The axis choice is exclusive, so picking Y disables X's pop-up as it
                     // enables Y's, unlike the check boxes of the stabilize dialog, where both
                     // axes can be on.
                     EXPECT_FALSE(In<LPane>(d, 'AXPu').IsEnabled());
                     EXPECT_TRUE(In<LPane>(d, 'AYPu').IsEnabled());
                   }),
                   Choose('AYPu', 2),
                   Click('Rltv'),
                   Click(900)};
  ASSERT_TRUE(RunApplyTrackerScaleDialog(s, kScalePage));
  EXPECT_TRUE(backend.steps.empty());
  EXPECT_TRUE(s.isArbitrary);
  EXPECT_FALSE(s.isScale);
  EXPECT_EQ(s.axis.tracker, Nth(0));
  EXPECT_FALSE(s.axis.applyX);
  // Y was picked with its radio button, and its pop-up's item 2 sets the invert flag checked next.
  EXPECT_TRUE(s.axis.applyY);
  EXPECT_TRUE(s.axis.invertX);  // the axis's invert flag, whichever axis
  EXPECT_EQ(s.axis.mode, 0u);
  EXPECT_EQ(s.scale.mode, 0u);
  EXPECT_FALSE(s.fitToRange);

  // Opened on the axis page (any command but the scale's), with a fit of 10 to 250.
  ScaleOrAxisSettings fitted;
  // The fit's ids occur in both panels, so these steps go through InPanel; Click would look the id
  // up in the whole dialog and might reach the scale panel's pane.
  backend.steps = {
      Look(
          [](LDialogBox& d) { EXPECT_EQ(In<LPopupButton>(d, 'ASpu').GetValue(), kArbitraryPage); }),
      [](LDialogBox& d) { InPanel<LControl>(d, 'Arbv', 'SclV').SimulateHotSpotClick(1); },
      [](LDialogBox& d) {
        EXPECT_TRUE(InPanel<LPane>(d, 'Arbv', 'Insv').IsEnabled());
        // Turning the fit on in one panel must not enable the other panel's fields.
        EXPECT_FALSE(InPanel<LPane>(d, 'Sclv', 'Insv').IsEnabled());
        InPanel<LControl>(d, 'Arbv', 'Insv').SetValue(10);
        InPanel<LControl>(d, 'Arbv', 'Otsv').SetValue(250);
      },
      Click(900)};
  ASSERT_TRUE(RunApplyTrackerScaleDialog(fitted, kArbitraryPage));
  EXPECT_TRUE(fitted.fitToRange);
  EXPECT_EQ(fitted.fitLow, 10);
  EXPECT_EQ(fitted.fitHigh, 250);
  // No axis or value choice was touched in this run, so X and absolute values, mode 1, are the
  // dialog's defaults.
  EXPECT_TRUE(fitted.axis.applyX);
  EXPECT_EQ(fitted.axis.mode, 1u);
}

}  // namespace
