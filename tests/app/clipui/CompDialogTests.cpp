// The Composite Settings and Replace Layer dialogs with their panels over the headless backend,
// built from the program's own view hierarchies and driven by a script; the composition, the
// undo history and the boxes shown are checked afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "app/clipui/ClipPanels.h"
#include "app/clipui/CompDialogs.h"
#include "app/clipui/CompPanels.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/undo/UndoCommander.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/clipui/DialogScript.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "ui/UIClasses.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/EyedropperGetColor.h"

namespace {

// Counts the composition's settings notices.
struct SettingsNotices : LListener {
  // Only msg_CompSettingsChanged raises the count, so other messages the composition broadcasts
  // leave it as it is. The message's data pointer is not looked at.
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_CompSettingsChanged) ++count;
  }
  int count = 0;
};

// A test fills `backend.steps`, then runs a dialog with `&app`; each round of the dialog's loop
// takes one step. Afterwards the test reads the result from `composition`, `notices`, `boxes`,
// `sections` or `Stack()`. Controls 128 and 129 are the OK and Cancel of these dialogs: a run
// ended by 129 returns false.
class CompDialogTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    // The default backend and the message box service are global settings that point at members of
    // this fixture, so TearDown sets both back to null before the members are destroyed.
    SetDefaultViewBackend(&backend);
    // Registration comes before a dialog is built: the tests look panes up by their concrete class
    // through `In<T>()`, which throws if the pane found is of another type.
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    RegisterClipPanelClasses();
    UWindowLayers::SetInBackground(false);
    // The queue is static and so shared by the tests of a run; messages left in it by an earlier
    // dialog must not reach the first dialog of this test.
    StDialogHandler::ClearQueuedMessages();
    SetMessageBoxService(&boxes);
    // The run's sections, as the application lends them.
    lent.Lend(&sections);
    lent.Lend<UndoFallback>(&undoFallback);
    app.LendServices(&lent);
    doc = new ProjectDoc(&app, "test.cpj");
    LCommander::SwitchTarget(doc);
    // The project gets the composition just below and the fixture does not delete it. The listener
    // is added last, so naming the composition and adding it to the project are not counted and
    // each test starts from a count of 0.
    composition = new CorvaxCompGraph();
    composition->SetName("Composite 1");
    doc->GetProject()->AddComposition(composition);
    composition->AddListener(&notices);
  }
  // The order matters: the command target is cleared before the document it points to is deleted,
  // and the document goes while the backend and the box service are still in place.
  void TearDown() override {
    LCommander::SwitchTarget(nullptr);
    delete ProjectDocument();
    SetMessageBoxService(nullptr);
    SetDefaultViewBackend(nullptr);
    ProjectTest::TearDown();
  }
  UndoStack& Stack() { return doc->GetUndoAttachment()->GetStack(); }
  // Puts a clip into the test's project and returns a bare pointer for comparing and for building
  // layers; callers must not delete it. Rect is top, left, bottom, right, so the clip is 40 wide
  // and 30 high.
  Clip* AddClip(const std::string& name) {
    auto* clip = new Clip(name, Rect{0, 0, 30, 40}, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA,
                          1000, 30000, 1, RGBColor{0, 0, 0}, 65535, false, false, 1.0, false);
    EXPECT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    return clip;
  }

  // Members are destroyed from the last to the first, so `app` goes before `lent`, and `lent`
  // before `sections` and `undoFallback`, whose addresses it holds. Keep this order when adding a
  // lent service.
  CompSettingsMemory sections;
  ProjectDocUndoFallback undoFallback;
  ServiceSet lent;
  ScriptedBackend backend;
  RecordingMessageBoxService boxes;
  LDocApplication app;
  ProjectDoc* doc = nullptr;
  CorvaxCompGraph* composition = nullptr;
  SettingsNotices notices;
};

// ---- the sections

TEST_F(CompDialogTest, TheFirstOpeningIsFoldedAndEachSectionStaysAsItWasLeftAlsoOnCancel) {
  backend.steps = {Look([](LDialogBox& d) {
                     // The heights add up: 258 with both sections folded, 100 more for the 'TriM'
                     // section (358) and 65 more for the 'TriO' section (423).
                     EXPECT_EQ(d.GetHeight(), 258);
                     EXPECT_EQ(In<LControl>(d, 'TriO').GetValue(), 0);
                     EXPECT_EQ(In<LControl>(d, 'TriM').GetValue(), 0);
                     EXPECT_FALSE(In<LPane>(d, 'Copt').IsVisible());
                     EXPECT_FALSE(In<LPane>(d, 'MblR').IsVisible());
                     // 397 is the button's place with both sections open; folding both takes away
                     // 100 + 65 = 165, which leaves 232.
                     EXPECT_EQ(In<LPane>(d, 128).GetFrameLocation().v, 397 - 165);
                     // The illustration follows the buttons.
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetFrameLocation().v, 357 - 165);
                     EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23211);
                   }),
                   Click('TriM'), Look([](LDialogBox& d) {
                     EXPECT_EQ(d.GetHeight(), 358);
                     EXPECT_TRUE(In<LPane>(d, 'MblR').IsVisible());
                   }),
                   Click(129)};
  EXPECT_FALSE(RunCompSettingsDialog(*composition, &app));
  // Index 1 belongs to 'TriM' and index 0 to 'TriO'. The dialog reaches this object through the
  // services lent to `app`, and the state is kept although the dialog was cancelled.
  EXPECT_FALSE(sections.folded[1]);
  EXPECT_TRUE(sections.folded[0]);

  // The second run builds a new dialog, so the open 'TriM' section can only come from the
  // remembered state.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(d.GetHeight(), 358);
                     EXPECT_EQ(In<LControl>(d, 'TriM').GetValue(), 1);
                   }),
                   Click('TriO'), Look([](LDialogBox& d) {
                     EXPECT_EQ(d.GetHeight(), 423);
                     EXPECT_EQ(In<LPane>(d, 'MSet').GetFrameLocation().v, 224);
                     EXPECT_EQ(In<LPane>(d, 128).GetFrameLocation().v, 397);
                   }),
                   Click(129)};
  EXPECT_FALSE(RunCompSettingsDialog(*composition, &app));
  EXPECT_FALSE(sections.folded[0]);
  // Folding and cancelling are no change of the composition, so neither run sends a notice.
  EXPECT_EQ(notices.count, 0);
}

// ---- the settings panel

// A rate the user typed stays when a size with another usual rate is typed after it.
TEST_F(CompDialogTest, ATypedRateIsKeptWhenTheSizeChanges) {
  composition->SetBounds(Rect{0, 0, 240, 320});
  // The order of the steps is the point: the rate is typed before the size. With no rate typed,
  // 720 x 486 brings 29.97; here only the pixel aspect follows the size.
  backend.steps = {Type('FpsE', "30.00"), Type('Wdth', "720"), Type('Hght', "486"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "0.900000");
                     EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "30.00");
                   }),
                   Click(128)};
  ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
  SInt64 frameDuration = 0, timeScale = 0;
  composition->GetTimeBase(&frameDuration, &timeScale);
  // The quotient is compared, not the two numbers, since 30 frames a second can be written as more
  // than one pair of scale and duration.
  EXPECT_EQ(double(timeScale) / double(frameDuration), 30.0);
}

TEST_F(CompDialogTest, ThePanelsShowTheCompositionAndOkWritesWhatWasTyped) {
  // Top, left, bottom, right: 240 is the height and 320 the width, as the fields below show them.
  composition->SetBounds(Rect{0, 0, 240, 320});
  composition->SetDuration(45);
  backend.steps = {
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(In<LPane>(d, 'Name')), "Composite 1");
        EXPECT_EQ(Text(In<LPane>(d, 'Dura')), "45");
        EXPECT_EQ(Text(In<LPane>(d, 'Wdth')), "320");
        EXPECT_EQ(Text(In<LPane>(d, 'Hght')), "240");
        EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "30.00");
        EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "1.000000");
        EXPECT_EQ(In<LRadioButton>(d, 'BGCl').GetValue(), 1);
        EXPECT_EQ(Text(In<LPane>(d, 'OffE')), "360");  // an offset of 0: the frame's end
        EXPECT_EQ(Text(In<LPane>(d, 'DurE')), "360");  // one frame open
      }),
      Type('Name', "Shot 4"), Type('Dura', "60"), Type('Wdth', "720"), Type('Hght', "486"),
      // The size chosen brings its aspect and rate.
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "0.900000");
        EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "29.97");
      }),
      Click('TriM'), Click('Flow'), Type('OffE', "180"), Type('DurE', "90"), Click('TriO'),
      Click('BGTr'), Look([](LDialogBox& d) {
        EXPECT_FALSE(In<ColorSwatch>(d, 'Pick').IsEnabled());
        EXPECT_FALSE(In<LControl>(d, 'EyeD').IsEnabled());
      }),
      Click('Flds'), Click(128)};
  ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
  EXPECT_EQ(composition->GetName(), "Shot 4");
  EXPECT_EQ(composition->GetDuration(), 60);
  EXPECT_EQ(composition->GetBounds().right, 720);
  EXPECT_EQ(composition->GetBounds().bottom, 486);
  // The node graph has a rectangle of its own, which must follow the composition's bounds.
  EXPECT_EQ(composition->GetNodeGraph().GetCompRect().right, 720);
  SInt64 frameDuration = 0, timeScale = 0;
  composition->GetTimeBase(&frameDuration, &timeScale);
  EXPECT_EQ(frameDuration, 1000);
  // 29970 / 1000 = 29.97 frames a second.
  EXPECT_EQ(timeScale, 29970);
  EXPECT_DOUBLE_EQ(composition->GetFrameRate(), 29.97);
  EXPECT_EQ(composition->GetPixelAspect(), 0.9);
  EXPECT_EQ(composition->GetMotionBlurMode(), 1);
  // Degrees of the frame of then (1000 units): start 180 is half a frame early.
  EXPECT_EQ(composition->GetShutterOffset(), -500);
  // 90 of 360 degrees of a 1000 unit frame is 250. The offset above counts from the frame's end:
  // (180 - 360) / 360 * 1000 = -500, which is also why an offset of 0 shows as 360.
  EXPECT_EQ(composition->GetShutterDuration(), 250);
  EXPECT_TRUE(composition->GetNodeGraph().IsBackgroundTransparent());
  // 'Flds' was checked without choosing an order, which gives 2, the value the render options
  // panel shows as 'Uppr'; 'Lowr' is 3.
  EXPECT_EQ(composition->GetFieldRendering(), 2);
  // Name, duration, size, rate, shutter, background and fields all changed, yet listeners hear of
  // it once.
  EXPECT_EQ(notices.count, 1);
  EXPECT_TRUE(boxes.boxes.empty());

  // The shutter typed is what the next dialog shows, for any composition.
  auto other = std::make_unique<CorvaxCompGraph>();
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'OffE')), "180");
                     EXPECT_EQ(Text(In<LPane>(d, 'DurE')), "90");
                     // The duration is this composition's own 30, not the 60 typed before: unlike
                     // the shutter, it does not carry over.
                     EXPECT_EQ(Text(In<LPane>(d, 'Dura')), "30");
                   }),
                   Click(129)};
  EXPECT_FALSE(RunCompSettingsDialog(*other, &app));
}

TEST_F(CompDialogTest, QualityShowsAsTheSliderPositionAndComesBackUnchanged) {
  // The slider position is the quality times 4, so 0.75 shows as 3. Quarters are exact in a
  // double, which lets the value be compared with EXPECT_EQ after the round trip.
  const double qualities[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (int position = 0; position < 5; ++position) {
    composition->SetMotionBlurQuality(qualities[position]);
    backend.steps = {Look([position](LDialogBox& d) {
                       EXPECT_EQ(In<LControl>(d, 'Qual').GetValue(), position);
                     }),
                     Click(128)};
    ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
    EXPECT_EQ(composition->GetMotionBlurQuality(), qualities[position]);
  }
}

TEST_F(CompDialogTest, DurationsOutsideTheFieldsRangeArePutBackWithABeep) {
  struct Row {
    const char* typed;
    const char* kept;
    int beeps;
  };
  // A number out of range is replaced by the nearest limit while the dialog is still open: "0"
  // becomes "1" and "10000" becomes "9999". An empty field is left empty without a beep; it is
  // refused only when OK is clicked, as the next test shows.
  const Row rows[] = {{"0", "1", 1}, {"10000", "9999", 1}, {"9999", "9999", 0}, {"", "", 0}};
  for (const Row& row : rows) {
    // The backend's beep count runs on through the rows, so each row compares with the count
    // before it.
    const SInt32 before = backend.BeepCount();
    backend.steps = {Type('Dura', row.typed), Look([&row](LDialogBox& d) {
                       EXPECT_EQ(Text(In<LPane>(d, 'Dura')), row.kept) << row.typed;
                     }),
                     Click(129)};
    EXPECT_FALSE(RunCompSettingsDialog(*composition, &app));
    EXPECT_EQ(backend.BeepCount() - before, row.beeps) << row.typed;
  }
}

TEST_F(CompDialogTest, RefusedValuesAreSaidAndTheDialogStaysOpenUntilCancel) {
  struct Row {
    PaneIDT field;
    const char* typed;
    const char* words;
  };
  // Each row spoils one field and leaves the others at the composition's 320 x 240, 30 frames and
  // aspect 1, so the text names exactly one refused value.
  const Row rows[] = {
      {'Dura', "", "Composite Settings: duration 0 frames, 1 to 9999 allowed"},
      {'Wdth', "0", "Composite Settings: frame size 0 x 240, 1 to 32767 allowed"},
      {'Hght', "40000", "Composite Settings: frame size 320 x 40000, 1 to 32767 allowed"},
      {'RatE', "0", "Composite Settings: pixel aspect 0, above 0 allowed"},
  };
  for (const Row& row : rows) {
    boxes.boxes.clear();
    // The steps after Click(128) are taken only if the loop goes on, so they also prove that the
    // refused OK did not close the dialog.
    backend.steps = {Type(row.field, row.typed), Click(128),
                     Look([](LDialogBox& d) { EXPECT_TRUE(d.IsVisible()); }), Click(129)};
    EXPECT_FALSE(RunCompSettingsDialog(*composition, &app)) << row.typed;
    ASSERT_EQ(boxes.boxes.size(), 1u) << row.typed;
    EXPECT_EQ(boxes.boxes[0].text, row.words);
  }
  EXPECT_EQ(composition->GetBounds().right, 320);
  EXPECT_EQ(composition->GetDuration(), 30);
  EXPECT_EQ(notices.count, 0);
}

TEST_F(CompDialogTest, ShorteningKeepsTheCurrentFrameInsideAndARateChangeKeepsItsNumber) {
  NodeGraph& graph = composition->GetNodeGraph();
  graph.SetCurrentTime(graph.FrameToTime(10));
  backend.steps = {Type('FpsE', "25"), Click(128)};
  ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
  // The position is stored as a time, so keeping frame 10 when the rate goes from 30 to 25 means
  // converting it to the new time base.
  EXPECT_EQ(graph.TimeToFrame(graph.GetCurrentTime()), 10);
  backend.steps = {Type('Dura', "5"), Click(128)};
  ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
  EXPECT_EQ(graph.TimeToFrame(graph.GetCurrentTime()), 6);
}

// ---- the undo step the command makes around the dialog

TEST_F(CompDialogTest, OneUndoStepPutsTheSettingsOfBeforeBackAndRedoThoseOfAfter) {
  // The action is made before the dialog runs, while the graph still has the old settings, and
  // posted only after OK. Made later, it would have no old settings to go back to.
  auto action = std::make_unique<ChangeCompSettingsAction>(&composition->GetNodeGraph());
  backend.steps = {Type('Dura', "90"), Type('Wdth', "720"), Type('Hght', "486"), Click(128)};
  ASSERT_TRUE(RunCompSettingsDialog(*composition, &app));
  PostUndoAction(action.release());
  // One action in all: the dialog itself posts none, so the step is up to the caller.
  ASSERT_EQ(Stack().CountActions(), 1);
  std::string description;
  Stack().GetActionAt(0)->GetDescription(description);
  EXPECT_EQ(description, "Composition Settings Change");
  EXPECT_EQ(composition->GetDuration(), 90);  // posting changed nothing
  EXPECT_EQ(notices.count, 1);

  // Commands start at the current target, so the document is made the target again before Undo is
  // dispatched.
  LCommander::SwitchTarget(doc);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));
  EXPECT_EQ(composition->GetDuration(), 30);
  EXPECT_EQ(composition->GetBounds().right, 320);
  // The aspect and the rate were not typed but came with the size; undo has to put them back as
  // well.
  EXPECT_EQ(composition->GetPixelAspect(), 1.0);
  EXPECT_EQ(composition->GetFrameRate(), 30.0);
  EXPECT_EQ(notices.count, 2);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));  // the Undo item redoes after an undo
  EXPECT_EQ(composition->GetDuration(), 90);
  EXPECT_EQ(composition->GetBounds().bottom, 486);
  EXPECT_EQ(composition->GetFrameRate(), 29.97);
  EXPECT_EQ(notices.count, 3);
}

// ---- the Render Composite dialog's options panel

TEST_F(CompDialogTest, RenderOptionsStartFromTheCompositionAndOfferAlphaOnlyForRgba) {
  composition->SetFieldRendering(2);
  composition->GetNodeGraph().SetBackgroundColor(RGBColor{100, 200, 300});
  // The dialog is built but its loop is not run: no script is needed, and the panel's methods and
  // controls are called directly.
  StDialogHandler handler(24068, &app);
  auto& options = In<CRenderCompOptionsView>(*handler.GetDialog(), 'CroP');
  options.LoadFromGraph(*composition);
  LDialogBox& d = *handler.GetDialog();
  EXPECT_EQ(In<LCheckBox>(d, 'Flds').GetValue(), 1);
  EXPECT_EQ(In<LRadioButton>(d, 'Uppr').GetValue(), 1);
  EXPECT_FALSE(options.GetMotionBlur());
  EXPECT_EQ(options.GetChannelCode(), 0);
  EXPECT_TRUE(options.IsPremultiplied());
  EXPECT_EQ(options.GetMatteColor().blue, 300);

  // Straight alpha needs no matte colour; RGB has no alpha to choose.
  // The eyedropper's colour (its 'EDNC' message) is the matte colour.
  RGBColor picked{1000, 2000, 3000};
  options.ListenToMessage(EyedropperGetColor::msg_EyedropperColor, &picked);
  EXPECT_EQ(options.GetMatteColor().green, 2000);
  In<LControl>(d, 'StrA').SimulateHotSpotClick(1);
  EXPECT_FALSE(options.IsPremultiplied());
  EXPECT_FALSE(In<ColorSwatch>(d, 'Pick').IsEnabled());
  EXPECT_FALSE(In<LControl>(d, 'EyeD').IsEnabled());
  // SelectionChanged counts from 0, so 1 is the popup's second item, whose channel code is 1.
  In<LPopupButton>(d, 'ChaN').SelectionChanged(1);
  EXPECT_EQ(options.GetChannelCode(), 1);
  EXPECT_FALSE(In<LRadioButton>(d, 'PreA').IsEnabled());
  In<LPopupButton>(d, 'ChaN').SelectionChanged(0);
  EXPECT_TRUE(In<LRadioButton>(d, 'PreA').IsEnabled());
  // Items count from 1. Items 1 and 3 both give code 0, so from item 4 on the code is the item
  // less 2: item 7 gives 5.
  const SInt32 codes[] = {0, 1, 0, 2, 3, 4, 5};
  for (SInt32 item = 1; item <= 7; ++item)
    EXPECT_EQ(CRenderCompOptionsView::ChannelCodeForItem(item), codes[item - 1]) << item;

  In<LControl>(d, 'Lowr').SimulateHotSpotClick(1);
  // This local listener hides the fixture's `notices` and counts only what StoreToGraph sends. It
  // is removed again below because the composition outlives it.
  SettingsNotices notices;
  composition->AddListener(&notices);
  options.StoreToGraph(*composition);
  EXPECT_EQ(composition->GetFieldRendering(), 3);
  // Windows showing the composition hear of it: its frames are rendered by the fields.
  EXPECT_EQ(notices.count, 1);
  composition->RemoveListener(&notices);
  // A layer that blurs checks the box.
  ClipLayerSource source(*AddClip("A"));
  composition->GetNodeGraph()
      .AddLayer(std::make_unique<CompLayer>(&source))
      .GetGeometryNode()
      .SetMotionBlur(true);
  options.LoadFromGraph(*composition);
  EXPECT_TRUE(options.GetMotionBlur());
}

// ---- Replace Layer

TEST_F(CompDialogTest, ReplaceLayerOffersTheProjectsClipsInBinOrderByTheirNamesAsWritten) {
  AddClip("A");
  // The semicolon and the parenthesis are control characters in classic Mac menu item strings.
  // Added unescaped, this name could be split in two or disabled; a count of 3 and the unchanged
  // text show it was taken literally.
  Clip* b = AddClip("B; (take 2)");
  AddClip("C");
  backend.steps = {Look([](LDialogBox& d) {
                     auto& popup = In<LPopupButton>(d, 'CliP');
                     // ASSERT_EQ returns only from this lambda; the script goes on to its next
                     // step even when it fails.
                     ASSERT_EQ(popup.CountItems(), 3);
                     Str255 text;
                     popup.GetItemText(2, text);
                     EXPECT_EQ(PStrToStdString(text), "B; (take 2)");
                   }),
                   Choose('CliP', 2), Click(128)};
  ClipRef chosen;
  ASSERT_TRUE(RunChooseClipDialog(*composition, chosen, &app));
  EXPECT_EQ(chosen.GetClipOrNull(), b);

  backend.steps = {Choose('CliP', 3), Click(129)};
  EXPECT_FALSE(RunChooseClipDialog(*composition, chosen, &app));
  // `chosen` still held the second clip from the first run, so Cancel must empty it, not just
  // leave it alone.
  EXPECT_FALSE(chosen.HasClip());
}

TEST_F(CompDialogTest, ReplaceLayerWithoutClipsOrWithoutAProjectGivesNoClip) {
  // OK is clicked, not Cancel: with an empty popup the answer is still false and no clip.
  backend.steps = {Click(128)};
  ClipRef chosen;
  EXPECT_FALSE(RunChooseClipDialog(*composition, chosen, &app));
  EXPECT_FALSE(chosen.HasClip());
  // This composition is not added to a project, so there are no clips to list, and the call throws
  // instead of returning false.
  CorvaxCompGraph loose;
  try {
    RunChooseClipDialog(loose, chosen, &app);
    ADD_FAILURE() << "no error";
  } catch (const LException& e) {
    // The error code is checked too, which is why the exception is caught by hand.
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
  }
}

}  // namespace
