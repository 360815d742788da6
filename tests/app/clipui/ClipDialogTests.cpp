// The New Clip and Clip Settings dialogs and their panels over the headless backend, built from
// the program's own view hierarchies: each round of a dialog's loop takes the next step of a
// script (typing into a field, choosing a popup item, clicking a button), and the clip, the
// remembered settings and the undo history are checked afterwards.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/clipui/ClipDialogs.h"
#include "app/clipui/ClipPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/clipui/ProxyCropDialog.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "media/Cineon.h"
#include "media/FileTypes.h"
#include "media/MediaImport.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/movie/ImageCompression.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/ColorIcons.h"
#include "player/TimeLiner.h"
#include "tests/app/clipui/DialogScript.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UIClasses.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/EyedropperGetColor.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/RubText.h"
#include "viewers/clip/SubWindowFile.h"

namespace {

class ClipDialogTest : public ProjectTest {
 protected:
  void SetUp() override {
    // The order matters from here on: the backend is installed and the pane classes are registered
    // before a dialog is built, and the services are lent to the application before the document
    // that works under it is created.
    ProjectTest::SetUp();
    // Both budgets are pinned to 256 << 20, that is 268435456, so that a test does not run with
    // whatever an earlier test or the machine would have given.
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    SetDefaultViewBackend(&backend);
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    RegisterClipPanelClasses();
    UWindowLayers::SetInBackground(false);
    // The queue is static and so shared by the whole test run; a message left over from an earlier
    // test would otherwise be answered by the first dialog of this one.
    StDialogHandler::ClearQueuedMessages();
    lent.Lend<NewClipServices>(&services);
    lent.Lend<UndoFallback>(&undoFallback);
    app.LendServices(&lent);
    doc = new ProjectDoc(&app, "test.cpj");
    LCommander::SwitchTarget(doc);
  }
  void TearDown() override {
    // The target is cleared before the document is deleted, because SetUp and several tests make
    // the document the target and LCommander would be left pointing at a deleted object. The
    // backend is withdrawn after that, while the fixture member it points to still exists.
    LCommander::SwitchTarget(nullptr);
    delete ProjectDocument();
    SetDefaultViewBackend(nullptr);
    ProjectTest::TearDown();
  }
  // A clip of the project, as New Clip would make it.
  Clip* AddClip(SInt16 width, SInt16 height, PixelFormat format = kPixelFormatBGRA) {
    // Rect takes top, left, bottom, right, so the height comes before the width. Many tests count
    // on the values given here: frames 1 to 12, a frame duration of 1000 at a time scale of 30000
    // (shown as "30.00"), field dominance 1, square pixels and no footage.
    auto* clip = new Clip("shot", Rect{0, 0, height, width}, ClipFrameRange{false, 1, 12}, format,
                          1000, 30000, 1, RGBColor{0, 0, 0}, 65535, false, false, 1.0, false);
    EXPECT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    return clip;
  }
  UndoStack& Stack() { return doc->GetUndoAttachment()->GetStack(); }

  // Keeps the remembered settings in memory, so they last across the dialogs of one test and no
  // longer. MakeUntitledName counts up on every call, whether or not the dialog that asked is
  // confirmed: the first call gives "Untitled-1" and leaves next at 2.
  struct Services : NewClipServices {
    const ClipSettings& GetRememberedClipSettings() override { return remembered; }
    void SetRememberedClipSettings(const ClipSettings& s) override { remembered = s; }
    FrameSize GetDefaultNewClipSize() override { return {640, 480}; }
    std::string MakeUntitledName() override { return "Untitled-" + std::to_string(next++); }
    ClipSettings remembered;
    int next = 1;
  } services;
  // Declared before the service set and the application on purpose: members are destroyed in
  // reverse order, so the application goes first, then the backend and the set, and the services
  // they hold pointers to go last.
  ProjectDocUndoFallback undoFallback;
  ServiceSet lent;
  ScriptedBackend backend;
  LDocApplication app;
  ProjectDoc* doc = nullptr;
};

// ---- the presets of the size and aspect popups

TEST(FrameSizePresets, ItemsStandForTheirSizesAndTheFirstEqualSizeIsChosen) {
  // For an item that is no preset the size is left empty and is not compared.
  struct Row {
    SInt32 item;
    bool preset;
    FrameSize size;
  };
  // Items 11 and 15 are the separators and 16 is "Other"; 0 and 17 lie just outside the popup. All
  // five must be answered with false, so choosing them cannot set a size.
  const Row rows[] = {{1, true, {320, 240}},    {2, true, {360, 240}},    {3, true, {360, 288}},
                      {4, true, {640, 480}},    {5, true, {648, 486}},    {6, true, {720, 480}},
                      {7, true, {720, 486}},    {8, true, {720, 540}},    {9, true, {720, 576}},
                      {10, true, {768, 576}},   {11, false, {}},          {12, true, {1280, 720}},
                      {13, true, {1920, 1080}}, {14, true, {2048, 1536}}, {15, false, {}},
                      {16, false, {}},          {0, false, {}},           {17, false, {}}};
  for (const Row& row : rows) {
    // 7 x 7 is no preset, so a PresetSize that answered true without writing the size would fail
    // the two checks below.
    FrameSize size{7, 7};
    EXPECT_EQ(CSizeSettingsView::PresetSize(row.item, size), row.preset) << row.item;
    if (!row.preset) continue;
    EXPECT_EQ(size.width, row.size.width) << row.item;
    EXPECT_EQ(size.height, row.size.height) << row.item;
    // The way back: the size of a preset must choose the very item it came from, for example 720 x
    // 486 gives 7 and not 6 or 8, which share its width.
    EXPECT_EQ(CSizeSettingsView::ItemForSize(row.size), row.item);
  }
  // One line more than item 7 is already "Other": the match is exact in both directions, with no
  // nearest preset.
  EXPECT_EQ(CSizeSettingsView::ItemForSize({720, 487}), 16);
  EXPECT_EQ(CSizeSettingsView::ItemForSize({-1, -1}), 16);  // the separators are never shown
}

// The popup is matched by comparing doubles exactly, so an aspect must survive being shown as text
// and read again. That works because each preset has at most six decimals: 1.06667 becomes
// "1.066670", which strtod turns into the same double.
TEST(AspectPresets, EachPresetShowsAsSixDigitsAndReadsBackUnchanged) {
  struct Row {
    SInt32 item;
    double aspect;
    const char* text;
  };
  const Row rows[] = {{1, 1.0, "1.000000"},      {2, 0.9, "0.900000"},     {3, 1.2, "1.200000"},
                      {4, 1.06667, "1.066670"},  {5, 1.42222, "1.422220"}, {6, 2.0, "2.000000"},
                      {7, 0.948148, "0.948148"}, {8, 1.8963, "1.896300"}};
  for (const Row& row : rows) {
    EXPECT_EQ(CAspectRatioView::PresetAspect(row.item), row.aspect) << row.item;
    EXPECT_EQ(CAspectRatioView::AspectText(row.aspect), row.text);
    EXPECT_EQ(std::strtod(row.text, nullptr), row.aspect) << row.text;
    EXPECT_EQ(CAspectRatioView::ItemForAspect(row.aspect), row.item);
  }
  // The preset is the short decimal and not the exact fraction. 16/15 would be shown as
  // "1.066667", which reads back as a different double, and the popup would then fall to item 9.
  EXPECT_NE(CAspectRatioView::PresetAspect(4), 16.0 / 15.0);
  EXPECT_EQ(CAspectRatioView::ItemForAspect(1.1), 9);
  // A difference of 0.00001 is enough to leave preset 3; the comparison has no tolerance.
  EXPECT_EQ(CAspectRatioView::ItemForAspect(1.20001), 9);
  // Item 9 has no aspect of its own, and 0.0 tells the caller to leave the field alone.
  EXPECT_EQ(CAspectRatioView::PresetAspect(9), 0.0);
}

TEST(ClipInfoTexts, FileSizesAndColoursAreWordedByTheirRange) {
  // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
  // megabyte, so it stays in KB and its 1023.999 rounds to "1024.00 KB"; 2147483647 is likewise
  // just under 2 GB and rounds up to "2.00 GB".
  const std::pair<SInt64, const char*> sizes[] = {
      {0, "0 bytes"},       {1023, "1023 bytes"},    {1024, "1.00 KB"},
      {1536, "1.50 KB"},    {1048575, "1024.00 KB"}, {1048576, "1.00 MB"},
      {1572864, "1.50 MB"}, {1073741824, "1.00 GB"}, {2147483647, "2.00 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(CClipInfoView::FileSizeText(bytes), text);
  // The colour flag decides the wording at depths 4 and 8. A depth with no wording of its own,
  // here 2, falls through to plain "Millions".
  const std::tuple<SInt32, bool, const char*> colours[] = {{1, false, "Bitmap"},
                                                           {4, false, "16 Grays"},
                                                           {4, true, "16 Colors"},
                                                           {8, false, "256 Grays"},
                                                           {8, true, "256 Colors"},
                                                           {16, true, "Thousands"},
                                                           {24, true, "Millions (24-bit)"},
                                                           {32, true, "Millions (32-bit)"},
                                                           {2, true, "Millions"}};
  for (const auto& [depth, colour, text] : colours)
    EXPECT_EQ(CClipInfoView::ColorsText(depth, colour), text) << depth;
}

// The compression line names a movie's codec as its importer recorded it in the clip's compression
// settings; any other footage, none, or a codec of no name says "N/A".
TEST_F(ClipDialogTest, TheCompressionLineNamesTheCodecOfAMovieClipOnly) {
  TempDir dir;
  const OSType movie = GetIOTypeList().GetDefault()->type;
  // The first case has all that is needed for a name; each later one takes away a single
  // condition: a codec with a name, a movie as the footage type, and footage at all.
  struct Case {
    bool footage;
    OSType type, codec;
    const char* text;
  } cases[] = {{true, movie, 'rle ', "Animation"},
               {true, movie, 'zzzz', "N/A"},
               {true, 'PICT', 'rle ', "N/A"},
               {false, movie, 'rle ', "N/A"}};
  for (const Case& c : cases) {
    Clip clip;
    // Nothing is written under this name, so the text has to come from the type and the codec
    // recorded in the clip and not from opening the file.
    if (c.footage) clip.SetFootage(dir.Spec("shot.mov"), c.type);
    QTSettings settings = clip.GetCompressionSettings();
    settings.mCodecType = c.codec;
    clip.SetCompressionSettings(settings);
    EXPECT_EQ(CClipInfoView::CompressionText(clip), c.text)
        << c.footage << " " << std::hex << c.type << " " << c.codec;
  }
  // A real movie ('rle '): its importer's codec, not the new-clip default.
  RegisterMediaImporters();
  // Offers 'jpeg' as the compression for new clips. Since the movie itself is 'rle ', a line
  // reading "Animation" below can come only from what the importer found in the file.
  struct Jpeg : NewClipCompression {
    const QTSettings* Settings() const override { return &settings; }
    QTSettings settings{'jpeg', 0, 24, 512, 0, 1964113, 0};
  } jpeg;
  std::filesystem::copy_file(std::string(VISTREL_MEDIA_DATA) + "/footage/anim.mov",
                             dir.Path("anim.mov"));
  // This clip is not added to a project, so the test owns it and deletes it through the
  // unique_ptr.
  const std::unique_ptr<Clip> read(NewClipFromMediaFile(dir.Spec("anim.mov"), nullptr, &jpeg));
  ASSERT_NE(read, nullptr);
  Str255 name;
  ASSERT_TRUE(GetCodecName(read->GetCodecType(), name));
  // A Str255 holds its length in the first byte and the characters after it, hence name + 1 and
  // name[0]. This check ties the line to the clip's codec, the next one to the actual wording, so
  // a codec table and a panel that were wrong together would still be noticed.
  EXPECT_EQ(CClipInfoView::CompressionText(*read),
            std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  EXPECT_EQ(CClipInfoView::CompressionText(*read), "Animation");
}

// ---- New Clip

TEST_F(ClipDialogTest, TheFirstNewClipShowsTheDefaultsAndCancelMakesNothing) {
  // Nothing is remembered yet, so the size comes from GetDefaultNewClipSize: 640 x 480, which is
  // popup item 4. Controls that depend on another one start disabled: the field popup because
  // '32Cb' is off, the swatch and the eyedropper because 'AlpT' and not 'BGCl' is chosen.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'Name')), "Untitled-1");
                     EXPECT_EQ(Text(In<LPane>(d, 'Dura')), "10");
                     EXPECT_EQ(Text(In<LPane>(d, 'Wdth')), "640");
                     EXPECT_EQ(Text(In<LPane>(d, 'Hght')), "480");
                     EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 4);
                     EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "30.00");
                     EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "1.000000");
                     EXPECT_EQ(In<LPopupButton>(d, 'RatP').GetValue(), 1);
                     EXPECT_EQ(In<LCheckBox>(d, '32Cb').GetValue(), 0);
                     EXPECT_FALSE(In<LPopupButton>(d, 'FDom').IsEnabled());
                     EXPECT_EQ(In<LRadioButton>(d, 'AlpT').GetValue(), 1);
                     EXPECT_FALSE(In<ColorSwatch>(d, 'Pick').IsEnabled());
                     EXPECT_FALSE(In<LControl>(d, 'EyeD').IsEnabled());
                   }),
                   Click(129)};
  ClipRef made;
  EXPECT_FALSE(RunNewClipDialog(made, &app));
  EXPECT_FALSE(made.HasClip());
  // Cancel must not touch the remembered settings, or the next New Clip would start from values
  // nobody confirmed.
  EXPECT_FALSE(services.remembered.mSet);
  EXPECT_EQ(services.next, 2);  // the name's number is used up all the same
}

// Runs three dialogs in a row on the same services: the first is filled in by hand, the second
// must open with those values, and the third must show the background choice made in the second.
TEST_F(ClipDialogTest, TypedSizeRateAndAspectMakeTheClipAndTheNextNewClipStartsFromThem) {
  backend.steps = {Type('Dura', "48"),
                   Type('Wdth', "720"),
                   Type('Hght', "486"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 7);  // "D1 720 x 486"
                   }),
                   Type('FpsE', "29.97"),
                   Type('RatE', "0.9"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LPopupButton>(d, 'RatP').GetValue(), 2);
                     EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "0.9");  // the typing stays
                   }),
                   Click('32Cb'),
                   Choose('FDom', 2),
                   Click('BGCl'),
                   Click(128)};
  ClipRef made;
  ASSERT_TRUE(RunNewClipDialog(made, &app));
  // The dialog only makes the clip and does not put it into the project, so the test deletes it.
  std::unique_ptr<Clip> clip(made.GetClip());
  EXPECT_EQ(clip->GetName(), "Untitled-1");
  EXPECT_EQ(clip->GetFullFrameRect().right, 720);
  EXPECT_EQ(clip->GetFullFrameRect().bottom, 486);
  EXPECT_EQ(clip->GetFrameRange(), (ClipFrameRange{false, 1, 48}));
  // The rate is stored as a time scale over a fixed frame duration of 1000: 29.97 frames a second
  // becomes 29970 / 1000.
  EXPECT_EQ(clip->GetTimeScale(), 29970);
  EXPECT_EQ(clip->GetFrameDuration(), 1000);
  EXPECT_EQ(clip->GetPixelAspect(), 0.9);
  // The popup's second item is stored as dominance 3. Value 1 is kept for the unchecked box, so
  // item numbers and stored values are not the same.
  EXPECT_EQ(clip->GetFieldDominance(), 3);
  EXPECT_FALSE(clip->GetTransparent());
  ASSERT_TRUE(services.remembered.mSet);

  // Everything but the name is carried over; the name is asked for anew and so counts on. The
  // aspect comes back as "0.900000" although "0.9" was typed, because what is remembered is the
  // number and the field is filled from it.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'Name')), "Untitled-2");
                     EXPECT_EQ(Text(In<LPane>(d, 'Dura')), "48");
                     EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 7);
                     EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "29.97");
                     EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "0.900000");
                     EXPECT_EQ(In<LPopupButton>(d, 'FDom').GetValue(), 2);
                     EXPECT_EQ(In<LRadioButton>(d, 'BGCl').GetValue(), 1);
                     EXPECT_TRUE(In<ColorSwatch>(d, 'Pick').IsEnabled());
                     EXPECT_TRUE(In<LControl>(d, 'EyeD').IsEnabled());
                   }),
                   Click('BGWt'), Click(128)};
  ClipRef second;
  ASSERT_TRUE(RunNewClipDialog(second, &app));
  delete second.GetClip();
  // 'BGWt' was chosen last, so the older 'BGCl' must be off: the radio buttons exclude each other
  // when they are loaded, not only when they are clicked.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LRadioButton>(d, 'BGWt').GetValue(), 1);
                     EXPECT_EQ(In<LRadioButton>(d, 'BGCl').GetValue(), 0);
                   }),
                   Click(129)};
  EXPECT_FALSE(RunNewClipDialog(second, &app));
}

// Each round puts one bad value into an otherwise valid dialog, so the refusal can only be due to
// that field. 40000 is above 32767, the most a signed 16-bit side can hold, and the last row
// leaves the aspect empty.
TEST_F(ClipDialogTest, NewClipWithValuesThatMakeNoClipClosesAndAnswersFalse) {
  const std::pair<PaneIDT, const char*> bad[] = {
      {'Dura', "0"}, {'Wdth', "0"}, {'Hght', "40000"}, {'FpsE', "0"}, {'RatE', ""}};
  for (const auto& [field, text] : bad) {
    backend.steps = {Type(field, text), Click(128)};
    ClipRef made;
    EXPECT_FALSE(RunNewClipDialog(made, &app)) << text;
    EXPECT_FALSE(made.HasClip());
    EXPECT_FALSE(services.remembered.mSet);
    // With the script used up and the call returned, OK was reached and closed the dialog; it did
    // not stay open waiting for a better value.
    EXPECT_TRUE(backend.steps.empty());
  }
}

// ---- the panels' own rules, inside New Clip

TEST_F(ClipDialogTest, TheSizePopupFollowsTheFieldsAndAPresetSetsThem) {
  // Follows the link in both directions. Typing moves the popup: 720 x 486 is item 7, and one line
  // more makes it 16. Choosing item 13 writes 1920 and 1080 into the fields, and the two items
  // without a size leave those numbers standing.
  backend.steps = {
      Type('Wdth', "720"),
      Type('Hght', "486"),
      Look([](LDialogBox& d) { EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 7); }),
      Type('Hght', "487"),
      Look([](LDialogBox& d) { EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 16); }),
      Choose('Size', 13),
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(In<LPane>(d, 'Wdth')), "1920");
        EXPECT_EQ(Text(In<LPane>(d, 'Hght')), "1080");
      }),
      Choose('Size', 15),
      Choose('Size', 16),  // a separator and "Other" change nothing
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(In<LPane>(d, 'Wdth')), "1920");
        EXPECT_EQ(Text(In<LPane>(d, 'Hght')), "1080");
        // Records each message heard, so the comparison below demands exactly one. SetSize fills
        // two fields and moves the popup, yet listeners must be told of one change and not of
        // three.
        struct Counter : LListener {
          void ListenToMessage(MessageT m, void*) override { heard.push_back(m); }
          std::vector<MessageT> heard;
        } counter;
        auto& size = In<CSizeSettingsView>(d, 'SizS');
        size.AddListener(&counter);
        size.SetSize({720, 576});
        EXPECT_EQ(counter.heard, std::vector<MessageT>{msg_SizeChanged});
        EXPECT_EQ(In<LPopupButton>(d, 'Size').GetValue(), 9);
        // The counter lives only for this step while the view stays until the dialog closes, so it
        // has to be taken off the view's list here.
        size.RemoveListener(&counter);
      }),
      Click(129)};
  ClipRef made;
  EXPECT_FALSE(RunNewClipDialog(made, &app));
}

// Three controls show one number: the field 'RatE', the popup 'RatP' and the draggable caption
// 'RAsp'. Each step changes it through one of them, or through SetAspect, and checks the others.
TEST_F(ClipDialogTest, TheAspectFieldPopupAndCaptionKeepInStep) {
  backend.steps = {
      Type('RatE', "1.2"),
      Look([](LDialogBox& d) {
        EXPECT_EQ(In<LPopupButton>(d, 'RatP').GetValue(), 3);
        EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "1.2");
      }),
      Type('RatE', "1.20001"),
      Look([](LDialogBox& d) { EXPECT_EQ(In<LPopupButton>(d, 'RatP').GetValue(), 9); }),
      Choose('RatP', 6),
      Look([](LDialogBox& d) {
        EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "2.000000");
        // The caption keeps the aspect in 16.16 fixed point, so 2.0 is 2 << 16, or 131072.
        EXPECT_EQ(In<PointRubText>(d, 'RAsp').GetPoint().x, 2 << 16);
      }),
      Choose('RatP', 9),
      Look([](LDialogBox& d) {
        // Item 9 stands for any other aspect. Choosing it by hand therefore has nothing to write,
        // and field and caption keep 2.0.
        EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "2.000000");
        EXPECT_EQ(In<PointRubText>(d, 'RAsp').GetPoint().x, 2 << 16);
        // The field accepts digits and the decimal point and rejects letters, so the text stays
        // something that reads as a number; it can still be empty, which a later step covers.
        TEKeyFilterFunc filter = In<LEditText>(d, 'RatE').GetKeyFilter();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter('.', 0), keyStatus_Input);
        EXPECT_EQ(filter('7', 0), keyStatus_Input);
        EXPECT_EQ(filter('a', 0), keyStatus_Reject);
        auto& view = In<CAspectRatioView>(d, 'AspR');
        view.SetAspect(0.9);
        EXPECT_EQ(view.GetAspect(), 0.9);
        EXPECT_EQ(In<PointRubText>(d, 'RAsp').GetPoint().x, X2Fix(0.9));
        // The drag never goes below 1.0, though two presets do.
        SInt32 xMin, xMax, yMin, yMax;
        In<PointRubText>(d, 'RAsp').GetLimits(xMin, xMax, yMin, yMax);
        EXPECT_EQ(xMin, 1 << 16);
      }),
      Type('RatE', ""),
      Look([](LDialogBox& d) {
        // An empty field counts as 0.0, which is no preset and so shows as item 9.
        EXPECT_EQ(In<CAspectRatioView>(d, 'AspR').GetAspect(), 0.0);
        EXPECT_EQ(In<LPopupButton>(d, 'RatP').GetValue(), 9);
      }),
      Click(129)};
  ClipRef made;
  EXPECT_FALSE(RunNewClipDialog(made, &app));
}

TEST_F(ClipDialogTest, TheFieldBoxSwitchesThePopupWhichKeepsItsItem) {
  backend.steps = {
      Look([](LDialogBox& d) {
        auto& fields = In<CFieldDominanceView>(d, 'FdoM');
        // Only 2 and 3 are real field orders. Any other code, too large or negative, unchecks the
        // box and reads back as 1, so a value out of range in a clip cannot reach the popup.
        const std::pair<SInt32, SInt32> codes[] = {{2, 2}, {3, 3}, {0, 1}, {1, 1}, {7, 1}, {-3, 1}};
        for (const auto& [set, read] : codes) {
          fields.SetValue(set);
          EXPECT_EQ(fields.GetValue(), read) << set;
        }
        // Leaves the box on with the popup at 3, the state the next steps switch off and on again.
        // The popup must hold its item while it is disabled: off reads 1, and on again reads 3
        // without a new choice.
        fields.SetValue(3);
      }),
      Click('32Cb'),
      Look([](LDialogBox& d) {
        EXPECT_EQ(In<CFieldDominanceView>(d, 'FdoM').GetValue(), 1);
        EXPECT_FALSE(In<LPopupButton>(d, 'FDom').IsEnabled());
      }),
      Click('32Cb'),
      Look([](LDialogBox& d) { EXPECT_EQ(In<CFieldDominanceView>(d, 'FdoM').GetValue(), 3); }),
      Click(129)};
  ClipRef made;
  EXPECT_FALSE(RunNewClipDialog(made, &app));
}

// ---- Clip Settings

TEST_F(ClipDialogTest, ClipSettingsChangesRateAspectAndFieldsOnOKAndOneUndoRestoresThem) {
  Clip* clip = AddClip(720, 486);
  // The id is kept because the pointer may not outlive the undo below; the clip is looked up again
  // by id before it is read.
  const ObjectID id = clip->GetObjectID();
  // The information panel is checked before any edit. It describes the clip made by AddClip: 12
  // frames of 720 x 486 at 32 bits, and "0 bytes" because no footage stands behind it.
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'FpsE')), "30.00");
                     EXPECT_EQ(Text(In<LPane>(d, 'RatE')), "1.000000");
                     EXPECT_EQ(Text(In<LPane>(d, 1403)), "720 x 486");
                     EXPECT_EQ(Text(In<LPane>(d, 1404)), "12");
                     EXPECT_EQ(Text(In<LPane>(d, 1402)), "Millions (32-bit)");
                     EXPECT_EQ(Text(In<LPane>(d, 1405)), "0 bytes");
                   }),
                   Type('FpsE', "25"),
                   Choose('RatP', 4),
                   Click('32Cb'),
                   Choose('FDom', 2),
                   Click(128)};
  ASSERT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(clip->GetFieldDominance(), 3);
  EXPECT_EQ(clip->GetTimeScale(), 25000);
  EXPECT_EQ(clip->GetFrameDuration(), 1000);
  EXPECT_EQ(clip->GetPixelAspect(), 1.06667);
  // Rate, aspect and field order were changed in one dialog and must form a single step, so that
  // one Undo takes all of them back.
  ASSERT_EQ(Stack().CountActions(), 1);

  // Commands are dispatched from the current target, and the dialog had its own targets while it
  // ran. Without this the undo might not start at the document, which owns the undo stack.
  LCommander::SwitchTarget(doc);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));
  clip = doc->GetProject()->FindClip(id);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetTimeScale(), 30000);
  EXPECT_EQ(clip->GetPixelAspect(), 1.0);
  EXPECT_EQ(clip->GetFieldDominance(), 1);
}

// Two halves on the same clip: edits in three panels followed by Cancel must leave clip and undo
// stack alone, then a bare OK must still add a step. Load Clip differs in the second point and
// adds none without a change.
TEST_F(ClipDialogTest, ClipSettingsCancelChangesNothingAndOKWithoutChangesStillMakesAStep) {
  Clip* clip = AddClip(320, 240);
  backend.steps = {Type('FpsE', "24"), Choose('RatP', 2), Click('32Cb'), Click(129)};
  EXPECT_FALSE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(clip->GetTimeScale(), 30000);
  EXPECT_EQ(clip->GetPixelAspect(), 1.0);
  EXPECT_EQ(clip->GetFieldDominance(), 1);
  EXPECT_EQ(Stack().CountActions(), 0);

  backend.steps = {Click(128)};
  EXPECT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(Stack().CountActions(), 1);
  EXPECT_EQ(clip->GetTimeScale(), 30000);
}

TEST_F(ClipDialogTest, TheAlphaChoiceIsStoredByTheRadioAndItsPopup) {
  // A clip's state before the dialog, the clicks made in it, and the alpha settings expected after
  // OK.
  struct Row {
    SInt16 loadedMode;
    bool loadedTransparent;
    std::vector<ScriptedBackend::Step> steps;
    UInt32 mode;
    bool transparent;
    UInt16 setAlpha;
  };
  // With 'AlpI' the popup supplies the constant alpha: item 1 is opaque, 65535, and item 2 is 0.
  // 'Tran' sets only the transparent flag and leaves the mode as it was loaded, which the two
  // 'Tran' rows show with two different modes.
  const Row rows[] = {
      {kAlphaStraight, false, {Click('AlpP')}, kAlphaPremultiply, false, 65535},
      {kAlphaStraight, false, {Click('AlpI'), Choose('AlCo', 2)}, kAlphaSetTo, false, 0},
      {kAlphaStraight, false, {Click('AlpI'), Choose('AlCo', 1)}, kAlphaSetTo, false, 65535},
      {kAlphaStraight, false, {Click('Tran')}, kAlphaStraight, true, 65535},
      {kAlphaSetTo, false, {Click('Tran')}, kAlphaSetTo, true, 65535},
      {kAlphaPremultiply, false, {Click('AlpS')}, kAlphaStraight, false, 65535},
  };
  for (const Row& row : rows) {
    // A new clip for each row, so that no row starts with what the one before it stored.
    Clip* clip = AddClip(64, 48);
    ClipParams start;
    clip->GetSettings(start);
    start.alphaMode = UInt32(row.loadedMode);
    start.transparent = row.loadedTransparent;
    // The starting state is written straight into the clip, bypassing the dialog, so the dialog
    // has to load it correctly before the clicks can lead to the expected result.
    clip->ApplySettings(start);
    backend.steps.assign(row.steps.begin(), row.steps.end());
    backend.steps.push_back(Click(128));
    ASSERT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
    ClipParams got;
    clip->GetSettings(got);
    EXPECT_EQ(got.alphaMode, row.mode) << row.loadedMode << " " << row.mode;
    EXPECT_EQ(got.transparent, row.transparent) << row.mode;
    EXPECT_EQ(got.setAlphaValue, row.setAlpha) << row.mode;
  }
}

// Footage without an alpha channel cannot be premultiplied, so the choice is disabled. A clip that
// already carries the mode must still show it: the radio is on and disabled at once, and the
// dialog does not quietly switch to another mode on loading.
TEST_F(ClipDialogTest, AClipOf24BitFootageLoadsWithPremultiplyDisabledButStillShownWhenItsMode) {
  Clip* clip = AddClip(64, 48, kPixelFormat24);
  ClipParams start;
  clip->GetSettings(start);
  start.alphaMode = kAlphaPremultiply;
  clip->ApplySettings(start);
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_FALSE(In<LRadioButton>(d, 'AlpP').IsEnabled());
                     EXPECT_EQ(In<LRadioButton>(d, 'AlpP').GetValue(), 1);
                     EXPECT_EQ(Text(In<LPane>(d, 1402)), "Millions (24-bit)");
                   }),
                   Click('Tran'),
                   Look([](LDialogBox& d) { EXPECT_FALSE(In<LCheckBox>(d, 'InvA').IsEnabled()); }),
                   Click(129)};
  EXPECT_FALSE(RunEditClipSettingsDialog(ClipRef(clip), &app));
}

// The premultiply colour's eyedropper is there with premultiplied alpha only; the colour it
// picks (its 'EDNC' message) is the swatch's, and OK stores it.
// New Clip's illustration is shown while the display preference says so, hidden otherwise.
TEST_F(ClipDialogTest, NewClipShowsItsIllustrationAsThePreferenceSays) {
  // Static, so the lambda can read it without a capture; changing it between the rounds changes
  // what the preference answers the next time it is asked.
  static bool shown = true;
  DecorativePictures pictures{[] { return shown; }};
  lent.Lend(&pictures);
  for (bool want : {true, false}) {
    shown = want;
    backend.steps = {Look([want](LDialogBox& d) {
                       EXPECT_EQ(In<LPicture>(d, 'Orvn').GetPictureID(), 23210);
                       EXPECT_EQ(In<LPicture>(d, 'Orvn').IsVisible(), want);
                     }),
                     Click(129)};
    ClipRef made;
    EXPECT_FALSE(RunNewClipDialog(made, &app));
  }
  // The lent object is local to this test, so it is withdrawn before it goes out of scope and the
  // service set would point at nothing.
  lent.Lend<DecorativePictures>(nullptr);
}

// The eyedropper and the swatch are enabled with 'AlpP' only. Switching to 'AlpS' and back checks
// as well that disabling them does not lose the picked colour, which is stored only by the final
// OK.
TEST_F(ClipDialogTest, ThePremultiplyEyedropperFollowsTheRadioAndItsColourIsStored) {
  Clip* clip = AddClip(64, 48);
  backend.steps = {Click('AlpP'),
                   Look([](LDialogBox& d) {
                     EXPECT_TRUE(In<LControl>(d, 'EyeD').IsEnabled());
                     RGBColor picked{0x1200, 0x3400, 0x5600};
                     // The message is handed to the panel directly, as the eyedropper would send
                     // it, with a pointer to the colour. This tests the panel's answer without
                     // tracking a mouse over the screen.
                     In<CClipSettingsView>(d, 'Clip').ListenToMessage(
                         EyedropperGetColor::msg_EyedropperColor, &picked);
                     EXPECT_EQ(In<ColorSwatch>(d, 'PMcl').GetColor().green, 0x3400);
                   }),
                   Click('AlpS'),
                   Look([](LDialogBox& d) {
                     EXPECT_FALSE(In<LControl>(d, 'EyeD').IsEnabled());
                     EXPECT_FALSE(In<ColorSwatch>(d, 'PMcl').IsEnabled());
                   }),
                   Click('AlpP'),
                   Click(128)};
  ASSERT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  ClipParams got;
  clip->GetSettings(got);
  EXPECT_EQ(got.alphaMode, UInt32(kAlphaPremultiply));
  EXPECT_EQ(got.premultiplyColor.red, 0x1200);
  EXPECT_EQ(got.premultiplyColor.blue, 0x5600);
}

// An empty ClipRef must be refused with the error code 'nilP', before any step is needed: no
// script is set. FAIL covers the case that the call simply returns.
TEST_F(ClipDialogTest, ClipSettingsWithoutAClipThrowsNilP) {
  try {
    RunEditClipSettingsDialog(ClipRef(), &app);
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), ExceptionCode('nilP'));
  }
}

}  // namespace

namespace {

// ---- Proxy Settings and Load Clip

TEST(ProxyFrameRect, FollowsTheModeOnlyWhileTheProxyIsOn) {
  const Rect full{0, 0, 486, 720};
  const Rect crop{10, 20, 110, 220};
  struct Row {
    bool on;
    UInt32 mode;
    float scale;
    Rect expected;
  };
  // Scaled sides are cut off and not rounded: at 0.33 the 486 lines give 160.38 and become 160,
  // and the 720 columns give 237.6 and become 237. A crop is returned where it lies, not moved to
  // the origin, and the scale has no say in it. File and none keep the full frame even while the
  // proxy is on.
  const Row rows[] = {{true, kProxyScale, 0.5f, {0, 0, 243, 360}},
                      {true, kProxyScale, 0.33f, {0, 0, 160, 237}},
                      {true, kProxyCrop, 1.0f, crop},
                      {true, kProxyFile, 0.5f, full},
                      {true, kProxyNone, 0.5f, full},
                      {false, kProxyScale, 0.5f, full},
                      {false, kProxyCrop, 1.0f, full}};
  for (const Row& row : rows) {
    const Rect r = ProxyFrameRect(full, row.on, row.mode, crop, row.scale);
    EXPECT_EQ(r.top, row.expected.top) << row.mode << " " << row.scale;
    EXPECT_EQ(r.left, row.expected.left);
    EXPECT_EQ(r.bottom, row.expected.bottom) << row.mode << " " << row.scale;
    EXPECT_EQ(r.right, row.expected.right) << row.mode << " " << row.scale;
  }
}

TEST(ProxyScaleItems, ThePopupShowsTheSixPresetsElseOther) {
  // Only an exact percentage finds its preset; 120, between items 2 and 3, shows as 7, the same as
  // 1 and 0.
  const std::pair<SInt32, SInt32> rows[] = {{200, 1}, {150, 2}, {100, 3}, {75, 4}, {50, 5},
                                            {25, 6},  {120, 7}, {1, 7},   {0, 7}};
  for (const auto& [percent, item] : rows)
    EXPECT_EQ(CProxySettingsView::ScaleItem(percent), item) << percent;
}

// Adds the memory of which sections of Load Clip are folded. It belongs to the fixture and not to
// the dialog, so it carries over between two dialogs in a test, while each test starts with fresh
// sections.
class LoadClipTest : public ClipDialogTest {
 protected:
  void SetUp() override {
    ClipDialogTest::SetUp();
    // The run's sections, as the application lends them.
    lent.Lend(&sections);
  }
  bool IsLoadClipSectionFolded(bool proxySection) const {
    // Index 0 is the clip section and index 1 the proxy section.
    return sections.folded[proxySection ? 1 : 0];
  }
  LoadClipSections sections;
  static SInt16 Height(LDialogBox& d) { return d.GetHeight(); }
};

// The window's height is the sum of its open parts: 275 with both folded, 180 more for the clip
// section (455) and 120 more for the proxy section (575). With the proxy section alone it is 395,
// so folding must take away just the height of its own section.
TEST_F(LoadClipTest, TheFirstOpenIsFoldedAndAnUnfoldedSectionStaysUnfoldedAfterCancel) {
  Clip* clip = AddClip(720, 486);
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Height(d), 275);
                     EXPECT_EQ(In<LControl>(d, 'TriC').GetValue(), 0);
                     EXPECT_EQ(In<LControl>(d, 'TriP').GetValue(), 0);
                     EXPECT_FALSE(In<LPane>(d, 'Clip').IsVisible());
                     EXPECT_FALSE(In<LPane>(d, 'Prox').IsVisible());
                     EXPECT_EQ(In<LPane>(d, 'CSet').GetHeight(), 30);
                     Rect c = In<LPane>(d, 'CSet').GetFrameRect(),
                          p = In<LPane>(d, 'PSet').GetFrameRect(),
                          ok = In<LPane>(d, 128).GetFrameRect();
                     EXPECT_EQ(p.top, c.bottom);  // the proxy section right below the title row
                     // With both sections open the buttons lie at 548. Folding both moves them up
                     // by 180 + 120 = 300, to 248.
                     EXPECT_EQ(ok.top, 548 - 300);
                   }),
                   Click('TriC'), Look([](LDialogBox& d) {
                     EXPECT_EQ(Height(d), 455);
                     EXPECT_TRUE(In<LPane>(d, 'Clip').IsVisible());
                   }),
                   Click(129)};
  EXPECT_FALSE(RunClipSettingsDialog(ClipRef(clip), &app));
  // The dialog was cancelled, yet the fold is remembered: it is a matter of how the window looks
  // and not one of the clip's settings.
  EXPECT_FALSE(IsLoadClipSectionFolded(false));
  EXPECT_TRUE(IsLoadClipSectionFolded(true));

  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Height(d), 455);
                     EXPECT_EQ(In<LControl>(d, 'TriC').GetValue(), 1);
                   }),
                   Click('TriP'),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Height(d), 575);
                     EXPECT_TRUE(In<LPane>(d, 'Prox').IsVisible());
                     EXPECT_EQ(In<LPane>(d, 128).GetFrameRect().top, 548);
                   }),
                   Click('TriC'),
                   Look([](LDialogBox& d) { EXPECT_EQ(Height(d), 395); }),
                   Click(129)};
  EXPECT_FALSE(RunClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_TRUE(IsLoadClipSectionFolded(false));
  EXPECT_FALSE(IsLoadClipSectionFolded(true));
}

// Counts only msg_ClipSettingsApplied and lets any other message of the clip pass, so unrelated
// broadcasts cannot disturb the count.
struct Heard : LListener {
  void ListenToMessage(MessageT m, void*) override {
    if (m == msg_ClipSettingsApplied) ++applied;
  }
  int applied = 0;
};

// Unlike Clip Settings, this dialog compares before it records: OK without a change adds no undo
// step. Listeners are told all the same, since the settings were confirmed.
TEST_F(LoadClipTest, OKWithoutChangesMakesNoStepButTellsAndAChangeMakesOne) {
  Clip* clip = AddClip(720, 486);
  Heard heard;
  clip->AddListener(&heard);
  backend.steps = {Click(128)};
  EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(Stack().CountActions(), 0);
  EXPECT_EQ(heard.applied, 1);

  backend.steps = {Click('TriC'), Type('FpsE', "24"), Click(128)};
  EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(Stack().CountActions(), 1);
  EXPECT_EQ(clip->GetTimeScale(), 24000);
  // The clip stays in the project after this function returns and the listener does not, so it
  // must be removed here.
  clip->RemoveListener(&heard);
}

// While a media file opens, the settings go into the clip at once and make no step of their own.
TEST_F(LoadClipTest, WhileMediaOpensAChangeIsAppliedWithoutAStep) {
  Clip* clip = AddClip(720, 486);
  {
    // The guard marks the opening for the length of this block only. The check after the closing
    // brace makes sure the mark is gone, or later changes would go on being applied without an
    // undo step.
    StOpeningMedia opening;
    EXPECT_TRUE(IsOpeningMedia());
    backend.steps = {Click('TriC'), Type('FpsE', "24"), Click(128)};
    EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  }
  EXPECT_FALSE(IsOpeningMedia());
  EXPECT_EQ(Stack().CountActions(), 0);
  EXPECT_EQ(clip->GetTimeScale(), 24000);
}

TEST_F(LoadClipTest, TheTypedRangeBecomesTheLoadAndInOutRangeClampedWithABeep) {
  Clip* clip = AddClip(320, 240);
  // Traced through a clip of 12 frames: out 8 gives 1 to 8; in 20 is held at the out frame, giving
  // 8 to 8 and a count of 1; in 3 gives 3 to 8, six frames; out 99 is held at the last frame. OK
  // therefore stores 3 to 12, and the current frame moves to the new in frame.
  backend.steps = {Type('OTxt', "8"),
                   Type('ITxt', "20"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'LdCt')), "1");   // in moved to the out frame
                     EXPECT_EQ(Text(In<LPane>(d, 'ITxt')), "20");  // the typing stays till OK
                     EXPECT_EQ(Text(In<LPane>(d, 'NumF')), "12");
                   }),
                   Type('ITxt', "3"),
                   Look([](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 'LdCt')), "6"); }),
                   Type('OTxt', "99"),
                   Click(128)};
  EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(clip->GetLoadRange(), (ClipFrameRange{false, 3, 12}));
  EXPECT_EQ(clip->GetInOutRange(), (ClipFrameRange{false, 3, 12}));
  EXPECT_EQ(clip->GetCurrentFrame(), 3);
}

// Each drag starts from where the one before left the range; x(f) is the place of frame f.
TEST_F(LoadClipTest, TheBarsDragsSetTheFieldsAndTheTypedFramesMoveTheBar) {
  Clip* clip = AddClip(320, 240);
  enum class Grab { Start, Range, End };
  // The range through the table: 1-12, end to 8 gives 1-8, start to 4 gives 4-8, the whole range
  // to 6 keeps its five frames as 6-10, then runs against the end as 8-12. The start marker stops
  // at the end (12-12), the end marker stops at the start (12-12), and the start pulled below
  // frame 1 gives 1-12. Reordering the rows changes the expected numbers.
  const struct {
    const char* what;
    Grab grab;
    SInt32 toFrame;  // the frame the grabbed start (or end) is dropped on; 99 is far right
    SInt32 in, out;
    bool tellsIn;  // the panel sends the new in frame for the thumbnail
  } drags[] = {
      {"the end marker left", Grab::End, 8, 1, 8, false},
      {"the start marker right", Grab::Start, 4, 4, 8, true},
      {"the range right keeps its length", Grab::Range, 6, 6, 10, true},
      {"the range past the clip's end stops there", Grab::Range, 99, 8, 12, true},
      {"the start marker past the end stops at it", Grab::Start, 99, 12, 12, true},
      {"the end marker past the start stops at it", Grab::End, 2, 12, 12, false},
      {"the start marker past the clip's start", Grab::Start, -5, 1, 12, true},
  };
  std::vector<ScriptedBackend::Step> steps;
  for (const auto& drag : drags) {
    // The step keeps a reference to its row and runs only inside RunClipSettingsDialog below, so
    // the table has to stay alive until that call returns.
    steps.push_back([&drag](LDialogBox& d) {
      SCOPED_TRACE(drag.what);
      auto& bar = In<CLoadTimeLiner>(d, 'LTMl');
      auto& panel = In<CClipRangeView>(d, 'Rnge');
      uitest::Ear ear;
      panel.AddListener(&ear);
      // The points where the markers can be gripped: 3 pixels left of the first frame's left edge,
      // and 2 pixels right of the last frame's right edge. FrameX(end + 1) is that right edge.
      const SInt32 start = bar.FrameX(bar.GetStart()) - 3, end = bar.FrameX(bar.GetEnd() + 1) + 2;
      // The range itself is taken 6 pixels right of the start marker's grip, which is 3 pixels
      // inside the first frame.
      const SInt32 from = drag.grab == Grab::Start ? start
                          : drag.grab == Grab::End ? end
                                                   : start + 6;
      // The drop point has the same offset from its frame as the grip had, so the pointer travels
      // a whole number of frames and the marker lands on the wanted one. 600 is the far right used
      // for frame 99.
      const SInt32 to = drag.toFrame == 99 ? 600
                        : drag.grab == Grab::End
                            ? bar.FrameX(drag.toFrame + 1) + 2
                            : bar.FrameX(drag.toFrame) - 3 + (drag.grab == Grab::Range ? 6 : 0);
      std::vector<uitest::ScriptedMouse::Sample> path;
      // Four samples from the grip to the drop point. Multiplying before dividing makes the last
      // one, i = 4, land exactly on the target, whatever the distance.
      for (int i = 1; i <= 4; ++i)
        path.push_back({SInt16(from + (to - from) * i / 4), SInt16(bar.GetFrameRect().top + 3), 0});
      // The scripted pointer must be in place before ClickSelf, which follows the mouse until the
      // button is released.
      uitest::ScriptedMouse mouse(path);
      SMouseDownEvent down{};
      down.whereWindow = Point{SInt16(bar.GetFrameRect().top + 3), SInt16(from)};
      bar.ClickSelf(down);
      panel.RemoveListener(&ear);
      EXPECT_EQ(bar.GetStart(), drag.in);
      EXPECT_EQ(bar.GetEnd(), drag.out);
      EXPECT_EQ(Text(In<LPane>(d, 'ITxt')), std::to_string(drag.in));
      EXPECT_EQ(Text(In<LPane>(d, 'OTxt')), std::to_string(drag.out));
      EXPECT_EQ(Text(In<LPane>(d, 'LdCt')), std::to_string(drag.out - drag.in + 1));
      // A drag passes several positions, but the in frame is announced once, with its final value.
      // Drags of the end marker announce nothing here, as they leave the first frame where it was.
      EXPECT_EQ(ear.ValuesOf(msg_RangeInChanged),
                drag.tellsIn ? std::vector<SInt32>{drag.in} : std::vector<SInt32>{});
    });
  }
  // The bar now holds 1 to 12. Typing the out frame 9 and then the in frame 3 needs no clamping,
  // so the bar must simply follow the fields to 3 to 9, seven frames.
  steps.push_back(Type('OTxt', "9"));
  steps.push_back(Type('ITxt', "3"));
  steps.push_back(Look([](LDialogBox& d) {
    auto& bar = In<CLoadTimeLiner>(d, 'LTMl');
    EXPECT_EQ(bar.GetStart(), 3);
    EXPECT_EQ(bar.GetEnd(), 9);
    EXPECT_EQ(Text(In<LPane>(d, 'LdCt')), "7");
  }));
  steps.push_back(Click(128));
  backend.steps.assign(steps.begin(), steps.end());
  EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(clip->GetLoadRange(), (ClipFrameRange{false, 3, 9}));
  EXPECT_EQ(clip->GetInOutRange(), (ClipFrameRange{false, 3, 9}));
}

// At half scale a frame has 360 x 243 = 87480 pixels in place of 349920, a quarter, so about four
// times as many frames fit. The test asks for more than three times as many, which leaves room for
// rounding. Going back to the original file must bring back the very first figure.
TEST_F(LoadClipTest, AProxyAtHalfScaleLetsMoreFramesFitInMemory) {
  Clip* clip = AddClip(720, 486);
  std::string full;
  // The first step stores the figure in a local variable that later steps read by reference; it
  // must be declared before the dialog runs and outlive it.
  backend.steps = {Look([&full](LDialogBox& d) { full = Text(In<LPane>(d, 'RamL')); }),
                   Click('TriP'),
                   Click('Scle'),
                   Type('STxt', "50"),
                   Look([&full](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'TRes')), "360 x 243");
                     EXPECT_EQ(In<LPopupButton>(d, 'SPop').GetValue(), 5);
                     EXPECT_GT(std::stol(Text(In<LPane>(d, 'RamL'))), 3 * std::stol(full));
                   }),
                   Click('OFil'),
                   Look([&full](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 'RamL')), full); }),
                   Click(129)};
  EXPECT_FALSE(RunClipSettingsDialog(ClipRef(clip), &app));
}

// The typed scale is limited to 1 to 1600 percent, but only when the field is left, so a number
// can be typed digit by digit. At 1 percent the frame is 7.2 x 4.86, cut to 7 x 4. Choosing a mode
// also turns the proxy on.
TEST_F(ClipDialogTest, ProxySettingsLoadTheClipsProxyClampTheScaleAndStoreTheChosenMode) {
  Clip* clip = AddClip(720, 486);
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LControl>(d, 'OFil').GetValue(), 1);
                     EXPECT_EQ(In<LControl>(d, 'UseP').GetValue(), 0);
                     EXPECT_FALSE(In<LControl>(d, 'UseP').IsEnabled());
                     EXPECT_EQ(Text(In<LPane>(d, 'Posi')), "0 x 0");  // no crop: the bounds
                     EXPECT_EQ(Text(In<LPane>(d, 'Size')), "720 x 486");
                   }),
                   Click('Scle'),
                   Type('STxt', "0"),
                   Leave(),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'STxt')), "1");
                     EXPECT_EQ(Text(In<LPane>(d, 'TRes')), "7 x 4");
                   }),
                   Type('STxt', "5000"),
                   Leave(),
                   Look([](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 'STxt')), "1600"); }),
                   Type('STxt', "150"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LPopupButton>(d, 'SPop').GetValue(), 2);
                     EXPECT_EQ(In<LControl>(d, 'UseP').GetValue(), 1);
                   }),
                   Choose('SPop', 7),
                   Look([](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 'STxt')), "150"); }),
                   Click(128)};
  ASSERT_TRUE(RunClipProxySettingsDialog(ClipRef(clip), &app));
  ClipParams s;
  clip->GetSettings(s);
  EXPECT_EQ(s.proxyMode, kProxyScale);
  EXPECT_TRUE(s.proxyActive);
  // 150 percent is stored as the factor 1.5, which a float holds exactly, so comparing with
  // equality is sound here.
  EXPECT_EQ(s.proxyScale, 1.5f);
  EXPECT_EQ(Stack().CountActions(), 1);

  // Crop chosen but inactive: 'Crop' shows, the box stays off.
  s.proxyMode = kProxyCrop;
  s.proxyActive = false;
  // Top 8, left 16, bottom 108, right 216. The panel writes the horizontal value first, hence "16
  // x 8" for the position and "200 x 100" for the size.
  s.proxyCropRect = Rect{8, 16, 108, 216};
  clip->ApplySettings(s);
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(In<LControl>(d, 'Crop').GetValue(), 1);
                     EXPECT_EQ(In<LControl>(d, 'UseP').GetValue(), 0);
                     EXPECT_TRUE(In<LControl>(d, 'UseP').IsEnabled());
                     EXPECT_EQ(Text(In<LPane>(d, 'Posi')), "16 x 8");
                     EXPECT_EQ(Text(In<LPane>(d, 'Size')), "200 x 100");
                   }),
                   Click(129)};
  EXPECT_FALSE(RunClipProxySettingsDialog(ClipRef(clip), &app));
}

}  // namespace

namespace {

// ---- the crop window

TEST(ProxyCrop, ScaleAndDisplayRectOfFootageInThePreview) {
  const Rect preview{6, 10, 237, 483};  // 473 x 231
  struct Row {
    Rect footage;
    float scale;
    Rect display;
  };
  // The scale is footage units per preview unit, and the larger of the two ratios wins so that
  // both sides fit. For 720 x 486 that is 486 / 231 and not 720 / 473; for 946 x 231 it is 946 /
  // 473 = 2. Sides are cut off, so 231 / 2 = 115.5 gives 115. The last row shows that small
  // footage is enlarged, to 231 x 231.
  const Row rows[] = {
      {{0, 0, 486, 720}, 486.0f / 231.0f, {0, 0, 230, 342}},  // 486 / scale falls below 231
      {{0, 0, 576, 720}, 576.0f / 231.0f, {0, 0, 231, 288}},
      {{0, 0, 231, 946}, 2.0f, {0, 0, 115, 473}},
      {{0, 0, 100, 100}, 100.0f / 231.0f, {0, 0, 231, 231}},
  };
  for (const Row& row : rows) {
    const float scale = ProxyCropScale(row.footage, preview);
    EXPECT_EQ(scale, row.scale) << row.footage.right;
    const Rect d = ProxyCropDisplayRect(row.footage, scale);
    EXPECT_EQ(d.top, row.display.top);
    EXPECT_EQ(d.left, row.display.left);
    EXPECT_EQ(d.bottom, row.display.bottom) << row.footage.right;
    EXPECT_EQ(d.right, row.display.right) << row.footage.right;
  }
  EXPECT_NEAR(ProxyCropScale({0, 0, 486, 720}, preview), 2.1038961, 1e-7);
}

// The order is X, Y, then W and H against the room that is left. A size below 1 is raised to 1,
// otherwise it is cut to the room, so one pass never does both: X 800 becomes 720 and W becomes 0,
// and only another pass raises it to 1. With X 100 a width of 700 is cut to 620.
TEST(ProxyCrop, FieldsOutsideTheFootageAreCorrectedInOrder) {
  const Rect footage{0, 0, 486, 720};
  struct Row {
    CropFields typed, expected;
    int corrections;
  };
  const Row rows[] = {{{0, 0, 720, 486}, {0, 0, 720, 486}, 0},
                      {{800, 0, 720, 486}, {720, 0, 0, 486}, 2},  // X takes W down with it
                      {{720, 0, 0, 486}, {720, 0, 1, 486}, 1},    // the next edit raises W
                      {{10, 10, 0, 0}, {10, 10, 1, 1}, 2},
                      {{-5, -5, 100, 100}, {0, 0, 100, 100}, 2},
                      {{100, 400, 700, 200}, {100, 400, 620, 86}, 2},
                      {{0, 500, 10, 10}, {0, 486, 10, 0}, 2}};
  for (const Row& row : rows) {
    // CorrectCropFields changes its argument in place, so it works on a copy and the typed values
    // stay available for the failure text.
    CropFields f = row.typed;
    EXPECT_EQ(CorrectCropFields(footage, f), row.corrections) << row.typed.x << "," << row.typed.y;
    EXPECT_EQ(f.x, row.expected.x);
    EXPECT_EQ(f.y, row.expected.y);
    EXPECT_EQ(f.w, row.expected.w) << row.typed.x << "," << row.typed.w;
    EXPECT_EQ(f.h, row.expected.h) << row.typed.y << "," << row.typed.h;
  }
}

// In this window panes 2, 3, 4 and 5 are X, Y, W and H, 900 is OK and 901 is Cancel. The same crop
// runs through all four dialogs, so each one starts from what the one before returned.
TEST_F(ClipDialogTest, TheCropWindowReturnsTheFieldsOnOKAndNothingOnCancel) {
  Clip* clip = AddClip(720, 486);
  Rect crop{0, 0, 486, 720};
  backend.steps = {Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 2)), "0");
                     EXPECT_EQ(Text(In<LPane>(d, 4)), "720");
                     EXPECT_EQ(Text(In<LPane>(d, 5)), "486");
                   }),
                   Click(900)};
  ASSERT_TRUE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  EXPECT_EQ(crop.left, 0);
  EXPECT_EQ(crop.top, 0);
  EXPECT_EQ(crop.right, 720);
  EXPECT_EQ(crop.bottom, 486);

  backend.steps = {Type(2, "800"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 2)), "800");  // typed into: kept for now
                     EXPECT_EQ(Text(In<LPane>(d, 4)), "0");    // taken down with X
                   }),
                   Leave(3),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 2)), "720");
                     EXPECT_EQ(Text(In<LPane>(d, 4)), "1");  // the next pass raises W
                   }),
                   Type(2, "16"),
                   Type(3, "8"),
                   Type(4, "200"),
                   Type(5, "100"),
                   Click(900)};
  ASSERT_TRUE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  // The fields hold a position and a size, the rectangle holds edges: 16 + 200 = 216 on the right
  // and 8 + 100 = 108 at the bottom.
  EXPECT_EQ(crop.left, 16);
  EXPECT_EQ(crop.top, 8);
  EXPECT_EQ(crop.right, 216);
  EXPECT_EQ(crop.bottom, 108);

  backend.steps = {Type(2, "40"), Click(901)};
  EXPECT_FALSE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  EXPECT_EQ(crop.left, 16);

  // A field being typed into keeps what is typed until it loses the keyboard; OK takes the
  // corrected value all the same.
  backend.steps = {Look([](LDialogBox& d) { LCommander::SwitchTarget(&In<LEditText>(d, 4)); }),
                   Type(4, "900"),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 4)), "900");
                     LCommander::SwitchTarget(&In<LEditText>(d, 5));
                   }),
                   Look([](LDialogBox& d) { EXPECT_EQ(Text(In<LPane>(d, 4)), "704"); }),
                   Type(5, "0"),
                   Click(900)};
  ASSERT_TRUE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  // The width was cut to 720 - 16 = 704, so the right edge is the footage's. The height typed as 0
  // was still being edited when OK was clicked; it is raised to 1, and the bottom becomes 8 + 1 =
  // 9.
  EXPECT_EQ(crop.right, 720);
  EXPECT_EQ(crop.bottom, 9);
}

TEST(ProxyCrop, APressTakesTheCornerHandleOrTheRectangle) {
  const float crop[4] = {20, 20, 120, 100};  // the handle is 115, 95 to 120, 100
  // With the grip grown by 2 the corner reaches from 113, 93 up to 122, 102, partly outside the
  // rectangle, and it is tested first: 117, 97 lies in both and takes the corner. The rectangle
  // includes its left and top edges but not the right one, so 20, 20 moves it and 120, 50 takes
  // nothing.
  const struct {
    SInt32 h, v;
    CropGrab grab;
  } rows[] = {{117, 97, CropGrab::Corner}, {121, 101, CropGrab::Corner},  // the grip is grown by 2
              {113, 93, CropGrab::Corner}, {112, 50, CropGrab::Move},    {20, 20, CropGrab::Move},
              {120, 50, CropGrab::None},   {10, 10, CropGrab::None},     {123, 97, CropGrab::None}};
  for (const auto& row : rows)
    EXPECT_EQ(CropGrabAt(crop, row.h, row.v), row.grab) << row.h << "," << row.v;
}

TEST(ProxyCrop, ADragIsHeldToThePictureAndToTenUnitsASide) {
  const Rect image{0, 0, 230, 342};
  // Each edge is held to the picture by itself, so a move against a side makes the rectangle
  // smaller: 200 to 300 moved by 100 would be 300 to 400 and is cut to 342. The corner keeps ten
  // units from the opposite edges: 120 - 200 and 100 - 95 both fall short and become 20 + 10 = 30.
  const struct {
    const char* what;
    CropGrab grab;
    float from[4];
    SInt32 dh, dv;
    float want[4];
  } rows[] = {
      {"a move", CropGrab::Move, {20, 20, 120, 100}, 10, 20, {30, 40, 130, 120}},
      {"a move against the right edge shrinks it",
       CropGrab::Move,
       {200, 20, 300, 100},
       100,
       0,
       {300, 20, 342, 100}},
      {"a move past the top-left", CropGrab::Move, {20, 20, 120, 100}, -50, -30, {0, 0, 70, 70}},
      {"the corner", CropGrab::Corner, {20, 20, 120, 100}, 30, -10, {20, 20, 150, 90}},
      {"the corner past the picture",
       CropGrab::Corner,
       {20, 20, 120, 100},
       500,
       500,
       {20, 20, 342, 230}},
      {"the corner past the left and top edges snaps to ten",
       CropGrab::Corner,
       {20, 20, 120, 100},
       -200,
       -95,
       {20, 20, 30, 30}},
      {"nothing taken", CropGrab::None, {20, 20, 120, 100}, 40, 40, {20, 20, 120, 100}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    float out[4];
    DragCrop(row.grab, row.from, row.dh, row.dv, image, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], row.want[i]) << "edge " << i;
  }
}

// Presses at preview coordinates, moves the pointer by dh, dv in four steps and lets go.
void DragInPreview(CropPreviewView& preview, SInt32 h, SInt32 v, SInt32 dh, SInt32 dv) {
  // Preview coordinates start at the view's own corner, while the press and the pointer samples
  // are given in window coordinates, so the frame's left and top are added to both.
  const Rect frame = preview.GetFrameRect();
  std::vector<uitest::ScriptedMouse::Sample> path;
  for (int i = 1; i <= 4; ++i)
    path.push_back({SInt16(frame.left + h + dh * i / 4), SInt16(frame.top + v + dv * i / 4), 0});
  uitest::ScriptedMouse mouse(path);
  SMouseDownEvent down{};
  // Point takes the vertical value first, whereas the samples above take the horizontal one first.
  down.whereWindow = Point{SInt16(frame.top + v), SInt16(frame.left + h)};
  preview.ClickSelf(down);
}

TEST_F(ClipDialogTest, DraggingThePreviewsRectangleAndCornerSetsTheFieldsThatOKReturns) {
  Clip* clip = AddClip(720, 486);
  Rect crop{0, 0, 486, 720};  // 342.2 x 231 in the preview (scale 2.1038961)
  // The corner handle lies at 337, 226; the fields follow once the dialog hears of the drag.
  backend.steps = {
      Look([](LDialogBox& d) { DragInPreview(In<CropPreviewView>(d, 1), 339, 228, -100, -50); }),
      Look([](LDialogBox& d) {
        // The corner moves from 342.2, 231 to 242.2, 181. Times 2.1038961 that is 509.6 x 380.8,
        // and the fields round to 510 and 381.
        EXPECT_EQ(Text(In<LPane>(d, 4)), "510");
        EXPECT_EQ(Text(In<LPane>(d, 5)), "381");
        DragInPreview(In<CropPreviewView>(d, 1), 100, 100, 50, 20);
      }),
      Look([](LDialogBox& d) {
        // The move of 50, 20 in the preview is 105.2, 42.1 in footage pixels. The size was not
        // touched, so W stays 510, and OK returns 105 + 510 = 615 on the right and 42 + 381 = 423
        // at the bottom.
        EXPECT_EQ(Text(In<LPane>(d, 2)), "105");
        EXPECT_EQ(Text(In<LPane>(d, 3)), "42");
        EXPECT_EQ(Text(In<LPane>(d, 4)), "510");
      }),
      Click(900)};
  ASSERT_TRUE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  EXPECT_EQ(crop.left, 105);
  EXPECT_EQ(crop.top, 42);
  EXPECT_EQ(crop.right, 615);
  EXPECT_EQ(crop.bottom, 423);
}

TEST_F(ClipDialogTest, SaveWritesThePreviewsRectangleAndLoadReadsItBackOrRefusesADamagedFile) {
  Clip* clip = AddClip(720, 486);
  TempDir dir;
  RecordingMessageBoxService boxes;
  // The recorder is local but installed globally, so it has to be taken out again at the end of
  // the test. Alerts are collected in boxes.boxes and do not wait for an answer.
  SetMessageBoxService(&boxes);
  // The answers for the file dialog must be queued before the button that opens it is clicked, so
  // they are always a step of their own ahead of the click.
  auto choose = [&dir](const std::string& name) {
    QueueStandardFileActions(
        {SFScriptAction::ChooseFile(dir.Path(name)), SFScriptAction::Confirm()});
  };
  auto fields = [](LDialogBox& d) {
    return Text(In<LPane>(d, 2)) + " " + Text(In<LPane>(d, 3)) + " " + Text(In<LPane>(d, 4)) + " " +
           Text(In<LPane>(d, 5));
  };
  // 16, 8, 200 x 100 footage pixels are 7.6, 3.8 to 102.7, 51.3 in the preview.
  Rect crop{8, 16, 108, 216};
  backend.steps = {Look([&](LDialogBox&) {
                     QueueStandardFileActions({SFScriptAction::TypeName(dir.Path("quarter")),
                                               SFScriptAction::Confirm()});
                   }),
                   Click(7), Click(901)};
  // Cancelling the window does not undo the save: the file is written when button 7 is clicked.
  EXPECT_FALSE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  SubWindowRecord saved;
  saved.top = 3;
  saved.left = 7;
  saved.bottom = 51;
  saved.right = 102;
  const auto savedBytes = WriteSubWindowRecord(saved);
  EXPECT_EQ(dir.Read("quarter.sbw"), std::vector<uint8_t>(savedBytes.begin(), savedBytes.end()))
      << "version 2, preview coordinates truncated, the extension added";

  // The older form of the record, which holds footage pixels. Top and left are left at their
  // defaults, so it loads as 0, 0 with 360 x 243 and is not multiplied by the scale.
  SubWindowRecord pixels;
  pixels.version = kSubWindowImagePixelsVersion;
  pixels.bottom = 243;
  pixels.right = 360;
  const auto pixelBytes = WriteSubWindowRecord(pixels);
  dir.Write("pixels.sbw", std::vector<uint8_t>(pixelBytes.begin(), pixelBytes.end()));
  SubWindowRecord newer = saved;
  newer.version = 3;
  const auto newerBytes = WriteSubWindowRecord(newer);
  dir.Write("newer.sbw", std::vector<uint8_t>(newerBytes.begin(), newerBytes.end()));
  std::vector<uint8_t> reversed(savedBytes.begin(), savedBytes.end());
  // Byte 10 is the low byte of the right edge; 102 turns into 1, which lies left of 7, so the
  // record has the proper length but makes no rectangle.
  reversed[10] = 1;  // right 1, left 7
  dir.Write("reversed.sbw", reversed);
  dir.Write("short.sbw", std::vector<uint8_t>(savedBytes.begin(), savedBytes.begin() + 7));
  dir.Write("long.sbw", std::vector<uint8_t>(40, 0));

  crop = Rect{0, 0, 486, 720};
  // "quarter" does not come back as 16 8 200 100, because saving cut the coordinates to 7, 3, 102
  // and 51. Times 2.1038961 they give 14.7 and 6.3 for the position and 199.9 x 101.0 for the
  // size, rounded to 15 6 200 101. The later files must leave these fields as they are, so the row
  // has to stay ahead of them.
  const struct {
    const char* file;
    const char* fields;  // X Y W H after the load
    const char* alert;   // "" for none
  } loads[] = {
      {"pixels.sbw", "0 0 360 243", ""},  // version 1 holds footage pixels
      {"quarter.sbw", "15 6 200 101", ""},
      {"newer.sbw", "15 6 200 101", ""},  // a newer version is ignored
      {"reversed.sbw", "15 6 200 101",
       "The crop could not be loaded: sub-window file: right 1 left of left 7"},
      {"short.sbw", "15 6 200 101",
       "The crop could not be loaded: sub-window file: 7 bytes, 12 needed"},
      {"long.sbw", "15 6 200 101",
       "The crop could not be loaded: sub-window file: more than 12 bytes"},
  };
  for (const auto& load : loads) {
    backend.steps.push_back([&choose, &load](LDialogBox&) { choose(load.file); });
    backend.steps.push_back(Click(8));
    backend.steps.push_back([&](LDialogBox& d) {
      SCOPED_TRACE(load.file);
      EXPECT_EQ(fields(d), load.fields);
      if (*load.alert == 0) {
        EXPECT_TRUE(boxes.boxes.empty());
      } else {
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, load.alert);
      }
      // Emptied after each file, so the next check sees only its own alert.
      boxes.boxes.clear();
    });
  }
  // OK still returns the last crop that loaded: refused files neither change the fields nor block
  // the window.
  backend.steps.push_back(Click(900));
  EXPECT_TRUE(RunProxyCropDialog(ClipRef(clip), crop, &app));
  EXPECT_EQ(crop.left, 15);
  EXPECT_EQ(crop.top, 6);
  EXPECT_EQ(crop.right, 215);
  EXPECT_EQ(crop.bottom, 107);
  SetMessageBoxService(nullptr);
}

TEST(ProxyIcons, TheFootageIsGreyedWhileAProxyIsOnAndTheModeWhileItIsOff) {
  struct Row {
    UInt32 mode;
    bool on;
    SInt16 source, proxy;
  };
  // The footage's icon depends on the switch alone, the proxy's on mode and switch together, and
  // the two are greyed in turn: whichever is not in use is the grey one. With no mode the second
  // icon is the plain footage's, and the panel hides that pane.
  const Row rows[] = {
      {kProxyCrop, true, kOriginalFileDisabledIcon, kCropProxyIcon},
      {kProxyCrop, false, kOriginalFileIcon, kCropProxyDisabledIcon},
      {kProxyScale, true, kOriginalFileDisabledIcon, kScaleProxyIcon},
      {kProxyScale, false, kOriginalFileIcon, kScaleProxyDisabledIcon},
      {kProxyFile, true, kOriginalFileDisabledIcon, kFileProxyIcon},
      {kProxyFile, false, kOriginalFileIcon, kFileProxyDisabledIcon},
      {kProxyNone, false, kOriginalFileIcon, kOriginalFileIcon},
      {7, true, kOriginalFileDisabledIcon, kOriginalFileIcon},  // a damaged mode: as none
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CProxySettingsView::SourceIconFor(row.on), row.source) << row.mode << row.on;
    EXPECT_EQ(CProxySettingsView::ProxyIconFor(row.mode, row.on), row.proxy) << row.mode << row.on;
  }
}

TEST_F(ClipDialogTest, EachProxyIconIsInTheResourcesAt32By32WithItsMask) {
  // The loop counts through the identifiers, so it relies on the icons being numbered without a
  // gap between these two constants; each number in between must have a resource.
  for (SInt16 id = kOriginalFileIcon; id <= kFileProxyDisabledIcon; ++id) {
    CIconHandle icon = GetCIcon(id);
    // An assertion and not an expectation, because the handle is dereferenced right below.
    ASSERT_NE(icon, nullptr) << id;
    EXPECT_EQ((*icon)->width, 32) << id;
    EXPECT_EQ((*icon)->height, 32) << id;
    EXPECT_NE((*icon)->hasMask, 0) << id;
    DisposeCIcon(icon);
  }
}

// The footage's icon and the mode's, with whether the mode's shows.
void ExpectIcons(LDialogBox& d, SInt16 source, SInt16 proxy, bool proxyShown) {
  auto& sourcePane = In<CColorIconPane>(d, 'SrcC');
  auto& proxyPane = In<CColorIconPane>(d, 'PrxC');
  EXPECT_EQ(sourcePane.GetIconID(), source);
  EXPECT_TRUE(sourcePane.IsVisible());
  // Whether the mode's pane shows is checked first; its icon is compared only when it does, so
  // callers can pass 0 for a hidden one.
  EXPECT_EQ(proxyPane.IsVisible(), proxyShown);
  if (proxyShown) {
    EXPECT_EQ(proxyPane.GetIconID(), proxy);
  }
}

TEST_F(ClipDialogTest, TheProxyPanelsIconsFollowTheModeAndTheActiveBox) {
  Clip* clip = AddClip(720, 486);
  using Icons = std::array<SInt16, 2>;
  // The wanted icons are captured by value: the step runs long after this call has returned and
  // its parameters are gone.
  auto icons = [](Icons want, bool shown) {
    return Look([want, shown](LDialogBox& d) { ExpectIcons(d, want[0], want[1], shown); });
  };
  // Clicking a mode turns the proxy on, and 'UseP' then switches it off without leaving the mode.
  // Clicking 'Scle' while the proxy is off turns it on again, so the colours swap back. 'OFil'
  // means no proxy and hides the second icon.
  backend.steps = {icons({kOriginalFileIcon, 0}, false),
                   Click('Crop'),
                   icons({kOriginalFileDisabledIcon, kCropProxyIcon}, true),
                   Click('UseP'),
                   icons({kOriginalFileIcon, kCropProxyDisabledIcon}, true),
                   Click('Scle'),
                   icons({kOriginalFileDisabledIcon, kScaleProxyIcon}, true),
                   Click('UseP'),
                   icons({kOriginalFileIcon, kScaleProxyDisabledIcon}, true),
                   Click('OFil'),
                   icons({kOriginalFileIcon, 0}, false),
                   Click(129)};
  EXPECT_FALSE(RunClipProxySettingsDialog(ClipRef(clip), &app));

  // As the clip has it: a file proxy, which no radio offers, shows its icon all the same.
  struct Row {
    UInt32 mode;
    bool active;
    SInt16 source, proxy;
  };
  const Row rows[] = {{kProxyFile, false, kOriginalFileIcon, kFileProxyDisabledIcon},
                      {kProxyCrop, false, kOriginalFileIcon, kCropProxyDisabledIcon},
                      {kProxyScale, true, kOriginalFileDisabledIcon, kScaleProxyIcon}};
  for (const Row& row : rows) {
    ClipParams s;
    clip->GetSettings(s);
    s.proxyMode = row.mode;
    s.proxyActive = row.active;
    clip->ApplySettings(s);
    backend.steps = {icons({row.source, row.proxy}, true), Click(129)};
    EXPECT_FALSE(RunClipProxySettingsDialog(ClipRef(clip), &app)) << row.mode << row.active;
  }
}

// 'SetC' opens the crop window from inside the proxy dialog, and both take their steps from the
// same script: the steps up to 900 are consumed by the inner loop, the rest by the outer one. The
// crop reaches the clip only with the outer OK.
TEST_F(ClipDialogTest, SetCropInTheProxyPanelChangesTheCropThatOKStores) {
  Clip* clip = AddClip(720, 486);
  backend.steps = {Click('Crop'),
                   Click('SetC'),
                   Type(2, "360"),
                   Type(4, "360"),
                   Click(900),
                   Look([](LDialogBox& d) {
                     EXPECT_EQ(Text(In<LPane>(d, 'Posi')), "360 x 0");
                     EXPECT_EQ(Text(In<LPane>(d, 'Size')), "360 x 486");
                   }),
                   Click(128)};
  ASSERT_TRUE(RunClipProxySettingsDialog(ClipRef(clip), &app));
  ClipParams s;
  clip->GetSettings(s);
  EXPECT_EQ(s.proxyMode, kProxyCrop);
  EXPECT_TRUE(s.proxyActive);
  // Typing X first already cuts the width to the 720 - 360 = 360 columns left, so the width typed
  // afterwards fits and the right edge is 720.
  EXPECT_EQ(s.proxyCropRect.left, 360);
  EXPECT_EQ(s.proxyCropRect.right, 720);
}

}  // namespace

namespace {

// The colour at the middle of a port, as red, green, blue bytes.
std::array<UInt8, 3> Middle(const GrPortPtr& port) {
  // Locked for reading while the address is in use. Rows are stepped by GetRowBytes, since a row
  // in memory may be longer than its pixels, and the channels are found through the port's
  // offsets, so the result does not depend on their order in memory.
  StLockPxls lock(port, kLockRead, kLockWait);
  const Rect& b = port->Bounds();
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  const UInt8* px =
      base + ptrdiff_t((b.bottom - b.top) / 2) * port->GetRowBytes() + ((b.right - b.left) / 2) * 4;
  const ChannelOffsets* o = port->GetChannelOffsets();
  return {px[o->red], px[o->green], px[o->blue]};
}

// Paints every pixel of the port in one opaque colour, so a scaled copy has the same colour at its
// middle and no filtering between pixels can change it.
void Fill(const GrPortPtr& port, UInt8 r, UInt8 g, UInt8 b) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  const Rect& bounds = port->Bounds();
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const ChannelOffsets* o = port->GetChannelOffsets();
  for (SInt32 y = 0; y < bounds.bottom - bounds.top; ++y)
    for (SInt32 x = 0; x < bounds.right - bounds.left; ++x) {
      UInt8* px = base + ptrdiff_t(y) * port->GetRowBytes() + x * 4;
      px[o->red] = r, px[o->green] = g, px[o->blue] = b, px[o->alpha] = 255;
    }
}

// Frame 1 is painted red and frame 5 blue. The thumbnail starts with the current frame, and typing
// 5 as the in frame must replace it at once, before OK. Only frames 1 and 5 are painted, so any
// other frame would not give these colours.
TEST_F(LoadClipTest, TheThumbnailShowsTheCurrentFrameThenTheFirstFrameToLoad) {
  Clip* clip = AddClip(720, 486);
  Fill(clip->GetFrame(1), 200, 0, 0);
  Fill(clip->GetFrame(5), 0, 0, 200);
  using RGB = std::array<UInt8, 3>;
  backend.steps = {
      Look([](LDialogBox& d) {
        const GrPortPtr& thumb = In<CClipInfoView>(d, 'Info').GetThumbnail();
        EXPECT_EQ(Middle(thumb), (RGB{200, 0, 0}));
        StLockPxls lock(thumb, kLockRead, kLockWait);
        // 720 x 486 fits the 124 x 94 well as 124 x 84: the top rows stay black.
        const UInt8* top = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
        // The picture's 84 rows are centred in 94, leaving 5 black rows above it, so the first
        // bytes of the thumbnail must be 0.
        EXPECT_EQ(top[0] + top[1] + top[2], 0);
      }),
      Type('ITxt', "5"), Look([](LDialogBox& d) {
        EXPECT_EQ(Middle(In<CClipInfoView>(d, 'Info').GetThumbnail()), (RGB{0, 0, 200}));
      }),
      Click(129)};
  EXPECT_FALSE(RunClipSettingsDialog(ClipRef(clip), &app));
}

}  // namespace

namespace {

// The field render panel alone, as a composition's options would hold it.
TEST_F(ClipDialogTest, FieldRenderReadsTheBoxAndTheRadiosAndKeepsThemForOtherCodes) {
  SPaneInfo info;
  info.width = 160;
  info.height = 58;
  CFieldRenderView view(info);
  // The panel is used without a dialog around it, so the test finishes its creation itself before
  // looking up the controls inside.
  view.FinishCreate();
  auto& box = *dynamic_cast<LCheckBox*>(view.FindPaneByID('Flds'));
  auto& upper = *dynamic_cast<LRadioButton*>(view.FindPaneByID('Uppr'));
  // Made fresh: upper on, box off; checking the box by hand reads upper.
  view.SetValue(1);
  EXPECT_EQ(view.GetValue(), 1);
  EXPECT_FALSE(upper.IsEnabled());
  // SetValue(1) unchecked the box but did not move the radios, so checking it again yields the one
  // that was on, upper, which is 2.
  box.SetValue(1);
  EXPECT_TRUE(upper.IsEnabled());
  EXPECT_EQ(view.GetValue(), 2);
  // 2 is upper and 3 is lower, and any other code only unchecks the box and reads as 1. The 3
  // directly before the 7 and the 0 matters: it leaves lower on, which the last check of this test
  // then finds again.
  const std::pair<SInt32, SInt32> codes[] = {{3, 3}, {2, 2}, {3, 3}, {7, 1}, {0, 1}};
  for (const auto& [set, read] : codes) {
    view.SetValue(set);
    EXPECT_EQ(view.GetValue(), read) << set;
  }
  // 7 and 0 left the radios: lower is still on under the unchecked box.
  box.SetValue(1);
  EXPECT_EQ(view.GetValue(), 3);
}

}  // namespace

// ---- the Cineon button

class CineonButtonTest : public ClipDialogTest {
 protected:
  // Writes two small Cineon files and replaces the set-up dialog with a function that plays back
  // gammas. Each run notes the gamma it was opened with in shown and takes the next entry as its
  // answer, 0 meaning Cancel.
  void SetUp() override {
    ClipDialogTest::SetUp();
    RegisterMediaImporters();
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, 2, 3}, kPixelFormatBGRA, 0, 1);
    {
      StLockPxls lock(port, kLockWrite, kLockWait);
      auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      // Three pixels of four bytes in each of two rows. The largest value is 40 + 15 * 11 = 205,
      // so nothing wraps around, and the bytes differ widely enough for a change of gamma to show.
      for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 i = 0; i < 12; ++i)
          base[ptrdiff_t(y) * port->GetRowBytes() + i] = UInt8(40 * y + 15 * i);
    }
    for (const char* name : {"shot1.cin", "shot2.cin"})
      ASSERT_EQ(WriteCineonImage(dir.Spec(name), CineonSettings(), port), noErr);
    SetCineonSetupDialog([this](const FSSpec& footage, CineonSettings& s, LCommander*) {
      shown.push_back(s.gammaPercent);
      footageName = PStrToStdString(footage.name);
      // Checked before front(), which must not be called on an empty deque; the exception also
      // tells which mistake was made in the script.
      if (gammas.empty()) throw std::runtime_error("the set-up opened more often than scripted");
      const float gamma = gammas.front();
      gammas.pop_front();
      if (gamma == 0) return false;  // Cancel, after editing
      s.gammaPercent = gamma;
      return true;
    });
  }
  void TearDown() override {
    // The installed function holds a pointer to this fixture, so it must be gone before the
    // fixture is.
    SetCineonSetupDialog(nullptr);
    ClipDialogTest::TearDown();
  }
  Clip* AddCineonClip() {
    Clip* clip = NewClipFromMediaFile(dir.Spec("shot1.cin"));
    EXPECT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    return clip;
  }
  // Frame 1's pixels as the conversion makes them from the footage.
  std::vector<UInt8> Converted(const CineonSettings& settings) {
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, 2, 3}, kPixelFormatBGRA, 0, 1);
    // Reads the file directly, past the clip and its frame cache, so the result is an independent
    // measure of what the clip's frame should hold under the given settings.
    EXPECT_EQ(ReadCineonImage(dir.Spec("shot1.cin"), settings, port), noErr);
    return Pixels(port);
  }
  // Copies only the pixels of each row and leaves out padding at the row's end. Two ports with
  // different row lengths can therefore be compared, as the clip's frame and the one from
  // Converted are.
  static std::vector<UInt8> Pixels(const GrPortPtr& port) {
    StLockPxls lock(port, kLockRead, kLockWait);
    const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    std::vector<UInt8> out;
    for (SInt32 y = 0; y < port->GetHeight(); ++y)
      out.insert(out.end(), base + ptrdiff_t(y) * port->GetRowBytes(),
                 base + ptrdiff_t(y) * port->GetRowBytes() + port->GetWidth() * 4);
    return out;
  }
  // Only the gamma differs from the default settings, so pixels that differ from the default
  // conversion differ because of it.
  static CineonSettings WithGamma(float gamma) {
    CineonSettings s;
    s.gammaPercent = gamma;
    return s;
  }
  TempDir dir;
  std::deque<float> gammas;  // what each run of the set-up confirms; 0: it is cancelled
  std::vector<float> shown;  // the gamma each run started from
  std::string footageName;
};

// Both clips are in the same project, and the dialog is opened on each in turn, so the state of
// the button has to come from the clip's own footage.
TEST_F(CineonButtonTest, TheButtonIsEnabledForCineonFootageOnly) {
  Clip* plain = AddClip(320, 240);
  Clip* cineon = AddCineonClip();
  for (Clip* clip : {plain, cineon}) {
    const bool enabled = clip == cineon;
    backend.steps = {Look([enabled](LDialogBox& d) {
                       EXPECT_EQ(In<LControl>(d, 'CBtn').IsEnabled(), enabled);
                       EXPECT_EQ(Text(In<LControl>(d, 'CBtn')), "Cineon...");
                     }),
                     Click(129)};
    EXPECT_FALSE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  }
}

// The second run starts from the first one's result, a cancelled third keeps it, and OK makes
// the clip read its frames with it as the one settings step, which undo takes back.
TEST_F(CineonButtonTest, TheLastConfirmedSetupIsAppliedAtOKAsOneUndoableStep) {
  Clip* clip = AddCineonClip();
  const ObjectID id = clip->GetObjectID();
  // Establishes the starting point: before the set-up, the clip shows the default conversion.
  // Without it the comparison after the undo would prove little.
  ASSERT_EQ(Pixels(clip->GetFrame(1)), Converted(CineonSettings()));
  gammas = {150, 220, 0};
  backend.steps = {Click('CBtn'), Click('CBtn'), Click('CBtn'), Click(128)};
  ASSERT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  // 100 is the clip's own gamma, 150 the first answer, 220 the second. The third run opens with
  // 220 and is cancelled, so 220 is what OK applies.
  EXPECT_EQ(shown, (std::vector<float>{100, 150, 220}));
  // Only the last nine characters, the length of "shot1.cin", are compared, so the name may have a
  // path in front.
  EXPECT_EQ(footageName.substr(footageName.size() - 9), "shot1.cin");
  EXPECT_EQ(clip->GetCineonSettings().gammaPercent, 220.0f);
  // Makes sure that this gamma changes the pixels at all; if both conversions were equal, the next
  // check would pass even with the old frame still in the cache.
  ASSERT_NE(Converted(WithGamma(220)), Converted(CineonSettings()));
  EXPECT_EQ(Pixels(clip->GetFrame(1)), Converted(WithGamma(220)));
  ASSERT_EQ(Stack().CountActions(), 1);

  LCommander::SwitchTarget(doc);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));
  clip = doc->GetProject()->FindClip(id);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetCineonSettings().gammaPercent, 100.0f);
  EXPECT_EQ(Pixels(clip->GetFrame(1)), Converted(CineonSettings()));
  // Redo must bring back the pixels and not only the setting, so the clip is looked up once more
  // and its frame read anew.
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_RedoStep));
  EXPECT_EQ(Pixels(doc->GetProject()->FindClip(id)->GetFrame(1)), Converted(WithGamma(220)));
}

// A confirmed set-up is held by the clip dialog until its own OK. Cancelling there drops it: the
// clip keeps gamma 100, no step is made, and the next dialog opens the set-up with 100 and not
// with 180.
TEST_F(CineonButtonTest, CancellingTheClipDialogDropsAConfirmedSetup) {
  Clip* clip = AddCineonClip();
  gammas = {180};
  backend.steps = {Click('CBtn'), Click(129)};
  EXPECT_FALSE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(clip->GetCineonSettings().gammaPercent, 100.0f);
  EXPECT_EQ(Stack().CountActions(), 0);
  // A new dialog starts again from the clip's own conversion.
  gammas = {0};
  backend.steps = {Click('CBtn'), Click(128)};
  EXPECT_TRUE(RunEditClipSettingsDialog(ClipRef(clip), &app));
  EXPECT_EQ(shown.back(), 100.0f);
  EXPECT_EQ(clip->GetCineonSettings().gammaPercent, 100.0f);
}

// Load Clip makes a step only for a change: a confirmed set-up is one, and its button moves with
// the buttons when the sections fold.
TEST_F(LoadClipTest, AConfirmedCineonSetupIsAChangeAndTheButtonFollowsTheFolds) {
  TempDir dir;
  RegisterMediaImporters();
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, 2, 2}, kPixelFormatBGRA, 0, 1);
  ASSERT_EQ(WriteCineonImage(dir.Spec("a1.cin"), CineonSettings(), port), noErr);
  Clip* clip = NewClipFromMediaFile(dir.Spec("a1.cin"));
  ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
  SetCineonSetupDialog([](const FSSpec&, CineonSettings& s, LCommander*) {
    s.blackRef = 120;
    return true;
  });
  // The button's pane is compared with OK's and not with a number, once with both sections folded
  // and once with the proxy section open, which moves the buttons down by 120.
  backend.steps = {
      Look([](LDialogBox& d) {
        EXPECT_EQ(In<LPane>(d, 'Cine').GetFrameRect().top, In<LPane>(d, 128).GetFrameRect().top);
      }),
      Click('TriP'), Look([](LDialogBox& d) {
        EXPECT_EQ(In<LPane>(d, 'Cine').GetFrameRect().top, In<LPane>(d, 128).GetFrameRect().top);
      }),
      Click('CBtn'), Click(128)};
  EXPECT_TRUE(RunClipSettingsDialog(ClipRef(clip), &app));
  // This test uses LoadClipTest, whose TearDown knows nothing of the set-up function, so it is
  // removed here or it would stay installed for later tests.
  SetCineonSetupDialog(nullptr);
  EXPECT_EQ(clip->GetCineonSettings().blackRef, 120.0f);
  EXPECT_EQ(Stack().CountActions(), 1);
}
