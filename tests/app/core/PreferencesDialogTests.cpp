// The Preferences dialog over the headless backend with the program's own view hierarchies: each
// round of the dialog's loop takes the next step of a script.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

#include "app/core/AppViewClasses.h"
#include "app/prefs/PreferencesDialog.h"
#include "app/prefs/RenderSettingsPrefs.h"
#include "app/shell/AppState.h"
#include "app/shell/Hints.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "base/PStrings.h"
#include "graphics/draw/ChexPatMgr.h"
#include "media/SaveJob.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/movie/StdCompression.h"
#include "platform/movie/VideoOutput.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/clip/VideoMirror.h"

namespace {

// A commander with no super-commander above it. The tests pass it to RunPreferencesDialog and lend
// services through it, so what it is lent is what the dialog's chain can find.
class TopCommander : public LCommander {
 public:
  TopCommander() : LCommander(nullptr) {}
};

// Each test fills backend.steps before it runs the dialog, and each script ends with a click on
// 128 (OK, the run returns true) or 129 (Cancel, it returns false), since that click is what ends
// the dialog's loop. The settings are program-wide, so they are reset both before and after a
// test.
class PrefsDialogTest : public AppResourceTest {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    // The queue is shared by all dialogs, so a message left from an earlier test could otherwise
    // turn up in this one's loop.
    StDialogHandler::ClearQueuedMessages();
    LCommander::SwitchTarget(&top);
    ResetLiveSettings();
    ResetApplicationState();  // the overlay opacity the display panel shows
    // The display panel's switch, off, is clicked on: the hints lent to the dialog's chain.
    lent.Lend(&hints);
    top.LendServices(&lent);
    // Made-up drives keep the scratch disk popup the same on any machine: C is item 1, D item 2
    // and E item 3.
    SetFixedDriveRootsForTesting({"C:\\", "D:\\", "E:\\"}, true);
    // Kept for TearDown: the pattern manager is a singleton that ResetLiveSettings is not relied
    // on to restore, and a test that presses OK may leave other colours in it.
    ChexPatMgr::Instance().GetColors(&checker1, &checker2);
  }
  // The target and the default backend point at members of this fixture, so both are cleared
  // before the fixture is destroyed.
  void TearDown() override {
    ChexPatMgr::Instance().SetAllColors(checker1, checker2);
    SetFixedDriveRootsForTesting({}, false);
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
    ResetLiveSettings();
  }
  // The id is captured by value because the step runs later, inside the dialog's loop. ASSERT_NE
  // returns from the lambda alone: a missing control fails the test, but does not by itself stop
  // the script before its closing click.
  static ScriptedBackend::Step Click(PaneIDT button) {
    return [button](LDialogBox& dialog) {
      auto* control = dynamic_cast<LControl*>(dialog.FindPaneByID(button));
      ASSERT_NE(control, nullptr) << button;
      control->SimulateHotSpotClick(1);
    };
  }
  // Sets the text without a change message, which is enough for fields that are read at OK. Where
  // another control has to follow the field, use Type.
  static ScriptedBackend::Step SetText(PaneIDT field, const std::string& text) {
    return [field, text](LDialogBox& dialog) {
      LPane* pane = dialog.FindPaneByID(field);
      ASSERT_NE(pane, nullptr) << field;
      Str255 p;
      StdStringToPStr(text, p);
      pane->SetDescriptor(p);
    };
  }
  // Typed into a field: the text, then the field's own change message.
  static ScriptedBackend::Step Type(PaneIDT field, const std::string& text) {
    return [field, text](LDialogBox& dialog) {
      auto* edit = dynamic_cast<BroadcastEditField*>(dialog.FindPaneByID(field));
      ASSERT_NE(edit, nullptr) << field;
      Str255 p;
      StdStringToPStr(text, p);
      edit->SetDescriptor(p);
      edit->UserChangedText();
    };
  }
  // The id must be that of an LControl in the dialog, since the result of the cast is used
  // unchecked.
  static SInt32 Value(LDialogBox& dialog, PaneIDT id) {
    return dynamic_cast<LControl*>(dialog.FindPaneByID(id))->GetValue();
  }
  static bool Enabled(LDialogBox& dialog, PaneIDT id) {
    return dialog.FindPaneByID(id)->IsEnabled();
  }
  // Items count from 1, as GetValue reports them, while SelectionChanged takes an index from 0:
  // Choose('PpoP', 2) passes 1 and brings up panel 2.
  static ScriptedBackend::Step Choose(PaneIDT popup, SInt32 item) {
    return [popup, item](LDialogBox& dialog) {
      auto* control = dynamic_cast<LPopupButton*>(dialog.FindPaneByID(popup));
      ASSERT_NE(control, nullptr) << popup;
      control->SelectionChanged(item - 1);
    };
  }
  // Changes nothing: it marks a step of the script that checks rather than acts, and gives the
  // lambda the type of a step.
  static ScriptedBackend::Step Look(std::function<void(LDialogBox&)> check) { return check; }
  // Reads the panel view itself, not the popup 'PpoP', so it tells whether the panels really
  // followed the popup or the buttons.
  static SInt32 Shown(LDialogBox& dialog) {
    return dynamic_cast<LMultiPanelView*>(dialog.FindPaneByID('Pref'))->GetValue();
  }
  // The panel lies in the dialog where the panels show, not parked out of the window.
  static bool InPlace(LDialogBox& dialog, SInt32 panel) {
    auto* views = dynamic_cast<LMultiPanelView*>(dialog.FindPaneByID('Pref'));
    const Rect area = views->GetFrameRect();
    const Rect frame = views->GetPanel(panel)->GetFrameRect();
    // Only the left edge counts, with the area's right edge excluded: in an area from 10 to 410, a
    // panel starting at 10 is in place and one starting at 410 is not.
    return frame.left >= area.left && frame.left < area.right;
  }
  static std::string Text(LDialogBox& dialog, PaneIDT id) {
    Str255 text;
    return PStrToStdString(dialog.FindPaneByID(id)->GetDescriptor(text));
  }

  ScriptedBackend backend;
  // The hints and the service set are declared before top, which is given a pointer to the set.
  // Members are destroyed in reverse order, so top goes first.
  LHintMouseTracker hints{nullptr, nullptr};
  ServiceSet lent;
  SInt32 panel = 1;  // what the application keeps between the dialog's runs
  TopCommander top;
  RGBColor checker1{}, checker2{};
};

// There are five panels: Prev on panel 1 wraps to 5, and Next on 5 wraps back to 1.
TEST_F(PrefsDialogTest, PanelsFollowThePopupAndWrapWithPrevAndNextAndTheLastOneIsRemembered) {
  backend.steps = {
      Look([](LDialogBox& d) { EXPECT_EQ(Shown(d), 1); }), Click('Prev'), Look([](LDialogBox& d) {
        EXPECT_EQ(Shown(d), 5);
        EXPECT_TRUE(InPlace(d, 5));
        EXPECT_FALSE(InPlace(d, 1));
      }),
      Click('Next'), Look([](LDialogBox& d) { EXPECT_EQ(Shown(d), 1); }), Choose('PpoP', 2),
      // Chosen from the popup, the panel comes into the window too.
      Look([](LDialogBox& d) {
        EXPECT_EQ(Shown(d), 2);
        EXPECT_TRUE(InPlace(d, 2));
        EXPECT_FALSE(InPlace(d, 1));
      }),
      Click(129)};
  EXPECT_FALSE(RunPreferencesDialog(&top, panel));
  // Cancel drops changed settings but not the panel number, so the next run opens on panel 2.
  EXPECT_EQ(panel, 2);
  backend.steps = {Look([](LDialogBox& d) { EXPECT_EQ(Shown(d), 2); }), Click(129)};
  EXPECT_FALSE(RunPreferencesDialog(&top, panel));
}

// No step turns to another panel. Fields are found by id on panels that are not showing, and one
// OK stores them all.
TEST_F(PrefsDialogTest, TheFieldsShowTheSettingsAndOKStoresAChangeOnEachPanel) {
  LiveDiskSettings().scratchDisk = "d:\\";  // drives match without regard to case
  // Switched on beforehand so that finding it off after OK proves a change.
  LiveGeneralSettings().undoableFilm = true;
  // Over the default scale of 1000 this is 25 frames a second, the "25" expected in 'IFps'.
  LiveSaveSettings().defaultRateValue = 25000;
  backend.steps = {Look([](LDialogBox& d) {
                     // The lower-case "d:\" is matched to the second of the three drives.
                     EXPECT_EQ(dynamic_cast<LControl*>(d.FindPaneByID(1))->GetValue(), 2);
                     EXPECT_EQ(dynamic_cast<LPopupButton*>(d.FindPaneByID(2))->CountItems(), 3);
                     EXPECT_EQ(Text(d, 'UnSt'), "10");
                     EXPECT_EQ(Text(d, 'DskE'), "70");
                     EXPECT_EQ(Text(d, 101), "40");  // 100 less the onion-skin weight
                     EXPECT_EQ(Text(d, 'Mpct'), "50");
                     EXPECT_EQ(Text(d, 'IFps'), "25");
                     EXPECT_EQ(Text(d, 'Wdth'), "320");
                     EXPECT_FALSE(d.FindPaneByID('FfnX')->IsVisible());
                   }),
                   Choose(1, 3),
                   SetText('UnSt', "250"),  // held to 0..100
                   Click('Hint'),
                   SetText(101, "25"),
                   Choose('ChkP', 3),  // Dark
                   SetText('IFps', "23.976"),
                   Click('VpLp'),
                   Click(128)};
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  // Item 3 of the made-up drives.
  EXPECT_EQ(LiveDiskSettings().scratchDisk, "E:\\");
  EXPECT_EQ(LiveDiskSettings().undoSteps, 100);
  EXPECT_FALSE(LiveGeneralSettings().undoableFilm);  // OK on the disk panel turns it off
  EXPECT_TRUE(hints.AreHintsEnabled());
  // The field shows the complement of the weight, so the 25 typed is stored as 100 - 25 = 75.
  EXPECT_EQ(LiveDisplaySettings().onionSkinWeight, 75);
  RGBColor first, second;
  ChexPatMgr::Instance().GetColors(&first, &second);
  // Dark is a fifth and two fifths of full intensity: 65535 / 5 = 13107, and twice that is 26214.
  EXPECT_EQ(first.red, 13107);
  EXPECT_EQ(second.red, 26214);
  // The rate is stored as a fraction, 23976 / 1000, which holds the three decimals typed exactly.
  EXPECT_EQ(LiveSaveSettings().defaultRateValue, 23976);
  EXPECT_EQ(LiveSaveSettings().defaultRateScale, 1000);
  EXPECT_TRUE(LiveRenderSettings().videoMirrorLivePaint);
}

// The Import/Export panel's "Settings..." edits the default compression of new clips: greyed
// while new clips do not take the defaults, it runs the standard compression dialog on a working
// copy that OK stores and Cancel drops.
TEST_F(PrefsDialogTest, TheDefaultCompressionIsEditedOnAWorkingCopyThatOKStores) {
  int asked = 0;
  // Stands in for the standard dialog: it edits both structures in place and returns true, as if
  // accepted. It captures a local by reference, so it has to be taken out again before the test
  // returns.
  SetStdCompressionDialog([&asked](SCSpatialSettings& spatial, SCTemporalSettings& temporal) {
    ++asked;
    // This holds in the second round too, which shows that the first round's 'jpeg' was dropped by
    // Cancel.
    EXPECT_EQ(spatial.codecType, OSType('rle '));
    spatial.codecType = 'jpeg';
    spatial.depth = 24;
    // Rates are 16.16 fixed point: 25 << 16 is 1638400.
    temporal.frameRate = 25 << 16;
    return true;
  });
  LiveSaveSettings().saveNewClipsWithDefaults = false;
  auto enabled = [](LDialogBox& d) { return d.FindPaneByID('DfQT')->IsEnabled(); };
  // Cancel has to come first. After an OK the stored codec would be 'jpeg' and the button would
  // start enabled, so the checks at the start of the next round would fail.
  for (PaneIDT close : {PaneIDT(129), PaneIDT(128)}) {
    SCOPED_TRACE(close == 128 ? "OK" : "Cancel");
    backend.steps = {Choose('PpoP', 4), Look([&](LDialogBox& d) { EXPECT_FALSE(enabled(d)); }),
                     Click('QTLl'),     Look([&](LDialogBox& d) { EXPECT_TRUE(enabled(d)); }),
                     Click('DfQT'),     Click(close)};
    EXPECT_EQ(RunPreferencesDialog(&top, panel), close == 128);
    const QTSettings& stored = LiveGeneralSettings().compression;
    EXPECT_EQ(stored.mCodecType, OSType(close == 128 ? 'jpeg' : 'rle '));
    EXPECT_EQ(stored.mDepth, close == 128 ? 24 : 32);
    // 1964113 is the default 29.97 in 16.16: 29.97 * 65536 = 1964113.92, cut to a whole number.
    EXPECT_EQ(stored.mFramesPerSecond, close == 128 ? 25 << 16 : 1964113);
    EXPECT_EQ(*GetSaveNewClipsWithDefaults(), close == 128);
  }
  EXPECT_EQ(asked, 2);
  SetStdCompressionDialog(nullptr);
}

// "Hardware codec:" offers "None" and the window output's three modes; OK gives the chosen one to
// the video mirror and to the stored general settings, Cancel nothing.
TEST_F(PrefsDialogTest, HardwareCodecListsTheWindowOutputsModesAndOKChoosesTheMirrorsOutput) {
  SetVideoMirrorOutput(VideoMirrorOutput{});
  backend.steps = {Look([](LDialogBox& d) {
                     auto* popup = dynamic_cast<LPopupButton*>(d.FindPaneByID('Dpop'));
                     ASSERT_NE(popup, nullptr);
                     EXPECT_EQ(popup->CountItems(), 4);
                     EXPECT_EQ(popup->GetValue(), 1) << "None while no output is chosen";
                     Str255 text;
                     popup->GetItemText(3, text);
                     // A Pascal string: the length is in byte 0 and the characters start at byte
                     // 1.
                     EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
                               "Window Output 720 x 486 (NTSC)");
                   }),
                   Choose('Dpop', 3), Click(129)};
  EXPECT_FALSE(RunPreferencesDialog(&top, panel));
  EXPECT_EQ(VideoMirrorState().kind, 0u) << "Cancel";
  backend.steps = {Choose('Dpop', 3), Click(128)};
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  const VideoMirrorOutput& chosen = VideoMirrorState();
  EXPECT_EQ(chosen.kind, kVideoMirrorOutputKind);
  EXPECT_EQ(chosen.typeCode, kWindowVideoOutputSubType);
  EXPECT_EQ(chosen.thirdCode, kOurManufacturer);
  // "None" takes item 1, so the modes begin at item 2 with index 1, and item 3 gives index 2.
  EXPECT_EQ(chosen.index, 2u);
  EXPECT_EQ(LiveGeneralSettings().videoOutput, chosen.ToWords());
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(dynamic_cast<LControl*>(d.FindPaneByID('Dpop'))->GetValue(), 3)
                         << "the chosen output shows again";
                   }),
                   Choose('Dpop', 1), Click(128)};
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  EXPECT_EQ(VideoMirrorState().kind, 0u) << "None";
}

// The web size panel's fields and presets follow each other; the rate panel shows hundredths and
// leaves what is typed as typed.
TEST_F(PrefsDialogTest, RenderPanelsWebPresetsFollowTheFields) {
  // The dialog opens on the panel number it is given, so no step is needed to turn to this one.
  panel = int(PrefsPanelKind::RenderSettings);
  // The caption carries the rate as a 16.16 number in the x of its point.
  auto caption = [](LDialogBox& d) {
    return dynamic_cast<PointRubText*>(d.FindPaneByID('RFPS'))->GetPoint().x;
  };
  backend.steps = {
      Look([](LDialogBox& d) {
        auto* sizes = dynamic_cast<LPopupButton*>(d.FindPaneByID('Size'));
        // Five sizes, then the separator as item 6 and, as item 7, the entry for a size that is
        // not in the list, which a width of 321 selects.
        ASSERT_EQ(sizes->CountItems(), 7);
        Str255 text;
        sizes->GetItemText(1, text);
        EXPECT_EQ(PStrToStdString(text), "120 x 90");
        EXPECT_EQ(Value(d, 'Size'), 4) << "320 x 240 stored";
        EXPECT_EQ(Text(d, 'FpsE'), "15.00");
        EXPECT_EQ(Value(d, 'FpsP'), 6);
        EXPECT_EQ(dynamic_cast<LPopupButton*>(d.FindPaneByID('FpsP'))->CountItems(), 7);
        EXPECT_EQ(Value(d, 'Wpop'), 1);
        EXPECT_EQ(dynamic_cast<LPopupButton*>(d.FindPaneByID('Wpop'))->CountItems(), 1);
      }),
      Type('Wdth', "321"),
      Look([](LDialogBox& d) { EXPECT_EQ(Value(d, 'Size'), 7); }),
      Type('Wdth', "400"),
      Type('Hght', "300"),
      Look([](LDialogBox& d) { EXPECT_EQ(Value(d, 'Size'), 5); }),
      Choose('Size', 2),
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(d, 'Wdth'), "160");
        EXPECT_EQ(Text(d, 'Hght'), "120");
      }),
      Choose('Size', 6),  // the separator changes nothing
      Look([](LDialogBox& d) { EXPECT_EQ(Text(d, 'Wdth'), "160"); }),
      Type('FpsE', "12.345"),
      Look([&](LDialogBox& d) {
        EXPECT_EQ(Text(d, 'FpsE'), "12.345");
        EXPECT_EQ(Value(d, 'FpsP'), 7) << "Other";
        // The typed text keeps its three decimals, but the caption takes the rate rounded to
        // hundredths: 12.345 becomes 12.35, or 809369 in 16.16.
        EXPECT_EQ(caption(d), SInt32(12.35 * 65536));
      }),
      Type('FpsE', "12"),
      Look([](LDialogBox& d) { EXPECT_EQ(Value(d, 'FpsP'), 5); }),
      Choose('FpsP', 2),
      Look([&](LDialogBox& d) {
        // A rate chosen from the popup is written into the field with two decimals, unlike a typed
        // one.
        EXPECT_EQ(Text(d, 'FpsE'), "6.00");
        EXPECT_EQ(caption(d), 6 << 16);
      }),
      Click(128)};
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  const RenderSettings& r = LiveRenderSettings();
  EXPECT_EQ(r.webMovieBounds.right, 160);
  EXPECT_EQ(r.webMovieBounds.bottom, 120);
  // The stored rate started as 15 / 1. A changed rate is stored over 1000, so 6.00 becomes 6000 /
  // 1000.
  EXPECT_EQ(r.webRateValue, 6000);
  EXPECT_EQ(r.webRateScale, 1000);
  EXPECT_EQ(r.webCompression.mFramesPerSecond, 6 << 16) << "the compression keeps the rate";
  EXPECT_EQ(r.webSettingsKind, 1);
}

// "Settings..." edits a working copy of each stream's compression; the web dialog starts at the
// panel's rate and its rate comes back into the panel. OK stores them, Cancel neither.
TEST_F(PrefsDialogTest, RenderPanelsSettingsEditTheStreamsCompression) {
  panel = int(PrefsPanelKind::RenderSettings);
  std::vector<ExportCompression> opened;
  CompressionSettingsDialog dialog{[&](ExportCompression& c) {
    // Copied before the changes below, so opened holds what each dialog started with: the web
    // stream first, then the DV stream.
    opened.push_back(c);
    c.codecType = opened.size() == 1 ? kPhotoJpegCodecType : kRawCodecType;
    c.spatialQuality = codecHighQuality;
    c.framesPerSecond = 1964113;  // 29.97
    return true;
  }};
  // Hides the fixture's set of the same name: in this test top is lent the compression dialog in
  // place of the hints.
  ServiceSet lent;
  lent.Lend(&dialog);
  top.LendServices(&lent);
  // Built afresh for each run, so that both runs take the same steps and differ only in the
  // closing click.
  const auto steps = [&] {
    return std::deque<ScriptedBackend::Step>{Type('FpsE', "10"), Click('WBst'),
                                             Look([](LDialogBox& d) {
                                               EXPECT_EQ(Text(d, 'FpsE'), "29.97");
                                               EXPECT_EQ(Value(d, 'FpsP'), 7);
                                             }),
                                             Click('DVst')};
  };
  backend.steps = steps();
  backend.steps.push_back(Click(129));
  EXPECT_FALSE(RunPreferencesDialog(&top, panel));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].framesPerSecond, 10 << 16) << "the web dialog opens at the panel's rate";
  EXPECT_EQ(opened[0].codecType, kAnimationCodecType);
  EXPECT_EQ(LiveRenderSettings().webCompression, RenderSettings{}.webCompression) << "Cancel";
  EXPECT_EQ(LiveRenderSettings().dvCompression, RenderSettings{}.dvCompression) << "Cancel";

  // The dialog picks its codec by the number of entries, so without this the web stream would get
  // the raw codec in the second run.
  opened.clear();
  backend.steps = steps();
  backend.steps.push_back(Click(128));
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  const RenderSettings& r = LiveRenderSettings();
  EXPECT_EQ(r.webCompression.mCodecType, kPhotoJpegCodecType);
  EXPECT_EQ(r.webCompression.mSpatialQuality, SInt32(codecHighQuality));
  // 1964113 / 65536 shows as 29.97 in the panel and is stored from there as 29970 / 1000.
  EXPECT_EQ(r.webRateValue, 29970);
  EXPECT_EQ(r.webRateScale, 1000);
  EXPECT_EQ(r.webCompression.mFramesPerSecond, 1964113);
  EXPECT_EQ(r.dvCompression.mCodecType, kRawCodecType);
  // The local set is destroyed before the fixture's top, so top must let go of it here.
  top.LendServices(nullptr);
}

// "None" under "Hardware codec:" greys the live-paint box; an output brings it back. A rate or
// size the preview cannot use is not stored.
TEST_F(PrefsDialogTest, RenderPanelsNoneGreysLivePaintAndUnusableValuesAreNotStored) {
  panel = int(PrefsPanelKind::RenderSettings);
  SetVideoMirrorOutput(VideoMirrorOutput{});
  LiveRenderSettings().videoMirrorLivePaint = true;
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_TRUE(Enabled(d, 'Dpop'));
                     EXPECT_TRUE(Enabled(d, 'DVst'));
                     // The box opens enabled even with no output chosen. The greying comes with a
                     // choice in the popup, so the script goes to item 2 and then back to 1.
                     EXPECT_TRUE(Enabled(d, 'VpLp'));
                     EXPECT_EQ(Value(d, 'VpLp'), 1);
                   }),
                   Choose('Dpop', 2),
                   Choose('Dpop', 1),
                   Look([](LDialogBox& d) { EXPECT_FALSE(Enabled(d, 'VpLp')); }),
                   Choose('Dpop', 3),
                   Look([](LDialogBox& d) { EXPECT_TRUE(Enabled(d, 'VpLp')); }),
                   Choose('Dpop', 1),
                   Type('FpsE', "0"),
                   Type('Wdth', "0"),
                   Click(128)};
  EXPECT_TRUE(RunPreferencesDialog(&top, panel));
  const RenderSettings& r = LiveRenderSettings();
  EXPECT_EQ(VideoMirrorState().kind, 0u);
  EXPECT_TRUE(r.videoMirrorLivePaint) << "the box's state is stored whatever the output";
  // The fraction stays 15 / 1 and is not rewritten over 1000, so the stored pair was left
  // untouched.
  EXPECT_EQ(r.webRateValue, 15) << "0 frames a second keeps the stored rate";
  EXPECT_EQ(r.webRateScale, 1);
  // Unlike the rate, a width of 0 is not passed over in favour of the old 320 but raised to 1.
  EXPECT_EQ(r.webMovieBounds.right, 1) << "a side is at least 1";
}

TEST_F(PrefsDialogTest, CancelStoresNothing) {
  // 55 is within 0..100, so it is Cancel and not the limit that keeps the 10.
  backend.steps = {SetText('UnSt', "55"), Click('CUnM'), Click(129)};
  EXPECT_FALSE(RunPreferencesDialog(&top, panel));
  EXPECT_EQ(LiveDiskSettings().undoSteps, 10);
  EXPECT_FALSE(LiveDiskSettings().cacheUnmodified);
}

// Needs no fixture, as both functions work on the colours and item numbers passed to them.
TEST(CheckerPresetTest, ThePopupItemMatchesBothColoursOrIsOther) {
  const RGBColor white{65535, 65535, 65535}, grey{52428, 52428, 52428};
  EXPECT_EQ(CheckerPresetItem(white, grey), 1);                           // Light
  EXPECT_EQ(CheckerPresetItem(white, RGBColor{65535, 52428, 52428}), 5);  // Red, past the separator
  // The order of the pair matters: the same two colours the other way round are no preset.
  EXPECT_EQ(CheckerPresetItem(grey, white), 11);                          // swapped: Other
  RGBColor a, b;
  EXPECT_TRUE(CheckerPresetColors(9, a, b));  // Purple
  EXPECT_EQ(b.red, 56540);
  // Item 4 is the separator and 11 is Other. Neither these nor item 10 stand for a pair of
  // colours, so the call returns false.
  EXPECT_FALSE(CheckerPresetColors(4, a, b));
  EXPECT_FALSE(CheckerPresetColors(10, a, b));
  EXPECT_FALSE(CheckerPresetColors(11, a, b));
}

}  // namespace
