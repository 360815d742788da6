// The small value dialogs, the About box and the splash window over the headless backend, with the
// program's own view hierarchies: a script stands in for the user, one step per round of the
// dialog's loop.
#include <gtest/gtest.h>

#include <tuple>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "anim/ParameterUIAttributes.h"
#include "app/composition/MotionBlurDialog.h"
#include "app/core/AppViewClasses.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/core/ProgramFilmImage.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/filmimage/FrameTimeCommand.h"
#include "app/filmimage/PulldownCommand.h"
#include "app/prefs/CineonDialogs.h"
#include "app/prefs/CompressionSettingsDialog.h"
#include "app/project/BinItems.h"
#include "app/shell/AboutBox.h"
#include "app/shell/AppState.h"
#include "app/shell/MovieFromSpec.h"
#include "app/shell/ScreenPalette.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/ToolboxHelpers.h"
#include "app/shell/WindowServices.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "imageops/filters/KernelFile.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "media/Cineon.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "roto/MotionBlurSettingsFile.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/ExecutablePath.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"
#include "tests/platform/toolbox/TempDir.h"
#include "tests/ui/UITestSupport.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/curves/CurveView3.h"
#include "ui/text/RubText.h"
#include "viewers/GWorldView.h"
#include "viewers/HistogramPane.h"

namespace {

// Drives the program's dialogs, palettes and a few window and movie helpers without a screen, and
// checks what they show and hand back. A dialog test fills backend.steps with closures and then
// calls the function that runs the dialog; that call returns once a step has pressed a closing
// button, so checks inside the steps see the open dialog and checks after the call see the result.
// The backend, the top commander, the queued file dialog answers and the message box recorder are
// shared between the steps and the test body, so they are set before the call. Fixtures further
// down build on DialogTest and call its SetUp first and its TearDown last.
std::string Text(ConstStr255Param p) {
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// A Pascal string for the length of one call. The conversion hands out a pointer into the object
// itself, so PStr("x") as an argument lasts until the call's full expression ends, while a pointer
// kept beyond that would dangle.
struct PStr {
  explicit PStr(const std::string& s) { StdStringToPStr(s, bytes); }
  operator ConstStringPtr() const { return bytes; }
  Str255 bytes;
};

// Each round of a dialog's loop takes the next step of the script, given the dialog in front.
class TopCommander : public LCommander {
 public:
  // It has no commander above it, so the chain of command ends here. Services lent to it are found
  // by windows made under it, as the cascade and palette tests below use it.
  TopCommander() : LCommander(nullptr) {}
};

// The common ground of the dialog tests. The backend and the top commander are members, so they
// exist before SetUp and outlive TearDown; TearDown therefore has to withdraw the global pointers
// to them.
class DialogTest : public AppResourceTest {
 protected:
  void SetUp() override {
    // The windows are made on the default backend, so it is set before a test opens one.
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    // The queue of dialog messages outlives a test. Without this a message left by an earlier
    // dialog could be taken for an answer by the next one.
    StDialogHandler::ClearQueuedMessages();
    // A known commander holds the keyboard at the start, so a test can tell whether a dialog gave
    // the keyboard back.
    LCommander::SwitchTarget(&top);
  }
  void TearDown() override {
    // The target goes first, while `top` still exists; otherwise the global target would point at
    // a destroyed member once the fixture is gone.
    LCommander::SwitchTarget(nullptr);
    SetDefaultViewBackend(nullptr);
  }

  // Clears the field with the keyboard and types the characters into whatever has the keys.
  static ScriptedBackend::Step Type(PaneIDT field, const std::string& keys) {
    // The step owns copies of the pane id and the text, since it runs later, inside the dialog's
    // loop, when the caller's arguments are gone. A failed ASSERT in it leaves this step and not
    // the whole test.
    return [field, keys](LDialogBox& dialog) {
      auto* edit = dynamic_cast<LEditText*>(dialog.FindPaneByID(field));
      ASSERT_NE(edit, nullptr);
      // The characters below go to whatever commander is the target, not to `edit`. Without this
      // check a wrong focus would type into another field and show up as a puzzling value later
      // on.
      ASSERT_TRUE(edit->IsTarget()) << "the field does not have the keyboard";
      // A Pascal string of length 0. The text is replaced directly and not through key presses, so
      // a field's key filter has no part in the clearing.
      static const UInt8 kEmpty[1] = {0};
      edit->SetDescriptor(kEmpty);
      // One event per character lets the field's own filter and length limit judge them one by
      // one: "12x" typed into a digit field leaves "12".
      for (char c : keys) {
        EventRecord event{};
        event.what = 3;
        // Through UInt8 first: a plain char may be signed, and a character above 127 would
        // otherwise spread its sign into the upper bits of the message.
        event.message = UInt8(c);
        LCommander::DispatchKeyPress(event);
      }
    };
  }
  // The field takes the keyboard first.
  static ScriptedBackend::Step Into(PaneIDT field, const std::string& keys) {
    return [field, keys](LDialogBox& dialog) {
      // A pane that is missing or of another class gives a null target here; Type then looks the
      // field up again and reports the failure.
      LCommander::SwitchTarget(dynamic_cast<LEditText*>(dialog.FindPaneByID(field)));
      Type(field, keys)(dialog);
    };
  }
  // Presses a control by its pane id. The click is handed to the control itself, so no pointer
  // position or window coordinate enters into it.
  static ScriptedBackend::Step Click(PaneIDT button) {
    return [button](LDialogBox& dialog) {
      auto* control = dynamic_cast<LControl*>(dialog.FindPaneByID(button));
      ASSERT_NE(control, nullptr);
      control->SimulateHotSpotClick(1);
    };
  }
  // Passes the check through unchanged; the name marks a step that reads the dialog. It still uses
  // up one round of the loop, which matters where rounds are counted.
  static ScriptedBackend::Step Look(std::function<void(LDialogBox&)> check) { return check; }
  static std::string PaneText(LDialogBox& dialog, PaneIDT id) {
    Str255 text;
    LPane* pane = dialog.FindPaneByID(id);
    // A text no pane shows, so that a comparison fails with a readable message where a null
    // pointer would end the whole run.
    if (pane == nullptr) return "<missing>";
    return Text(pane->GetDescriptor(text));
  }

  ScriptedBackend backend;
  TopCommander top;
};

// The button ids of the dialogs that name their buttons with four letters. Other dialogs below use
// 900 for the accepting button and 901 for Cancel.
constexpr PaneIDT kOK = 'OKbt';
constexpr PaneIDT kCancel = 'Cncl';

// Follows one value through the dialog and back: 25 is shown, "12x" typed, 12 stored. The dialog
// is run three times on the same variable, so the two cancelled runs also show that the 12 stored
// by the first one stays.
TEST_F(DialogTest, SingleValueShowsTheValueAndOKStoresWhatWasTyped) {
  SInt32 value = 25;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Speed");
                     EXPECT_EQ(PaneText(dialog, 'Name'), "FPS:");
                     EXPECT_EQ(PaneText(dialog, 'ValU'), "25");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID('ValU'));
                     EXPECT_TRUE(dialog.IsModal());
                   }),
                   Type('ValU', "12x"), Click(kOK)};
  // A second commander under `top` takes the keyboard before the dialog opens. The dialog is
  // started from `top`, so finding `document` as the target afterwards shows that the earlier
  // target was restored and not just the dialog's superior.
  LCommander document(&top);
  LCommander::SwitchTarget(&document);
  EXPECT_TRUE(RunSingleValueDialog(PStr("Speed"), PStr("FPS:"), value, &top));
  EXPECT_EQ(value, 12);                               // the letter never reached the field
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());  // the dialog went with its handler
  EXPECT_EQ(LCommander::GetTarget(), &document);      // the keyboard is back where it was

  // Cancel, by button or by Escape, leaves the value as it was whatever was typed.
  for (bool escape : {false, true}) {
    // Two ways to the same end: the Escape character is handed to the dialog as a key press, the
    // button is pressed by its id. The typed 777 must be dropped in both.
    backend.steps = {Type('ValU', "777"), escape ? ScriptedBackend::Step([](LDialogBox& dialog) {
                       EventRecord event{};
                       event.message = 0x1B;
                       dialog.ProcessKeyPress(event);
                     })
                                                 : Click(kCancel)};
    EXPECT_FALSE(RunSingleValueDialog(PStr("Speed"), PStr("FPS:"), value, &top));
    EXPECT_EQ(value, 12);
  }
}

// The range is applied when OK is pressed and does not refuse the answer: even an emptied field
// returns true, with the lowest value in it.
TEST_F(DialogTest, SingleValueHoldsTheFieldsRange) {
  struct Case {
    const char* typed;
    SInt32 stored;
  };
  // At most six digits reach the field; an empty field or 0 is below its range.
  const Case cases[] = {{"12345678", 123456}, {"", 1}, {"0", 1}, {"999999", 999999}};
  for (const Case& c : cases) {
    // Set afresh to 50, which is no expected result, so a stored value cannot be left over from
    // the case before.
    SInt32 value = 50;
    backend.steps = {Type('ValU', c.typed), Click(kOK)};
    EXPECT_TRUE(RunSingleValueDialog(PStr("t"), PStr("l"), value, &top));
    EXPECT_EQ(value, c.stored) << c.typed;
  }
}

// The field opens on a whole number although the value is a double, yet reads decimals on OK. The
// exact comparison with 29.97 holds the parser to the same double that the compiler makes of the
// literal.
TEST_F(DialogTest, FloatShowsTheTruncatedValueAndReadsTheDecimalText) {
  double value = 29.97;
  backend.steps = {Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'ValU'), "29"); }),
                   Type('ValU', "29.97"), Click(kOK)};
  EXPECT_TRUE(RunSingleFloatDialog(PStr("Speed"), PStr("FPS:"), value, &top));
  EXPECT_EQ(value, 29.97);

  // The fraction is cut off toward zero: -3.9 shows as -3, where rounding down would give -4.
  value = -3.9;
  backend.steps = {Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'ValU'), "-3"); }),
                   Click(kCancel)};
  EXPECT_FALSE(RunSingleFloatDialog(PStr("t"), PStr("l"), value, &top));
  EXPECT_EQ(value, -3.9);

  // Far outside the 32-bit range the field starts from the range's end (cut to its six characters)
  // rather than from an undefined conversion.
  value = 1e300;
  backend.steps = {Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'ValU'), "214748"); }),
                   Click(kCancel)};
  EXPECT_FALSE(RunSingleFloatDialog(PStr("t"), PStr("l"), value, &top));
}

// "Slider Control" with whole numbers: the limits as typed numbers; OK outside them beeps and asks
// again, an emptied field reads as 0; digits and a sign only reach the field; Cancel leaves the
// value.
TEST_F(DialogTest, IntegerValueTakesOnlyAWholeNumberWithinItsLimits) {
  // A refused OK keeps the dialog open, so one script can go through three answers: 150 is above
  // 100, the empty text reads as 0 and is below 1, and "4x.2" arrives as 42, which is taken.
  SInt32 value = 7;
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Name'), "Blur Radius");
                     EXPECT_EQ(PaneText(dialog, 'VALu'), "7");
                     EXPECT_EQ(PaneText(dialog, 'MINv'), "1");
                     EXPECT_EQ(PaneText(dialog, 'MAXv'), "100");
                     EXPECT_FALSE(dialog.FindPaneByID('%Cap')->IsVisible());
                   }),
                   Type('VALu', "150"),
                   Click(kOK),
                   Look([this](LDialogBox& dialog) {
                     // The count runs on through the test: 1 after the first refusal, 2 after the
                     // second.
                     EXPECT_EQ(backend.BeepCount(), 1);
                     EXPECT_EQ(PaneText(dialog, 'VALu'), "150") << "the refused text was lost";
                   }),
                   Type('VALu', ""),
                   Click(kOK),
                   Look([this](LDialogBox&) { EXPECT_EQ(backend.BeepCount(), 2); }),
                   Type('VALu', "4x.2"),
                   Click(kOK)};
  EXPECT_TRUE(RunIntegerValueDialog(PStr("Blur Radius"), 1, 100, value, &top));
  EXPECT_EQ(value, 42);  // the letter and the point never reached the field
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());

  backend.steps = {Type('VALu', "9"), Click(kCancel)};
  EXPECT_FALSE(RunIntegerValueDialog(PStr("Blur Radius"), 1, 100, value, &top));
  EXPECT_EQ(value, 42);
  // Shows two things at once: the minus sign passes the key filter, and a value equal to the lower
  // limit is accepted.
  backend.steps = {Type('VALu', "-10"), Click(kOK)};
  SInt32 offset = 5;
  EXPECT_TRUE(RunIntegerValueDialog(PStr("Offset"), -10, 10, offset, &top));
  EXPECT_EQ(offset, -10) << "the lowest limit is allowed";
}

// A percentage shows x 100 with two decimals fewer and its "%"; OK outside the limits shown
// beeps and asks again; Cancel leaves the value.
TEST_F(DialogTest, FixedValueShowsItsLimitsAndTakesOnlyAValueWithinThem) {
  // A Fixed holds 16 bits of fraction, so 65536 is 1.0. As a percentage that is 100, and the
  // limits 0 and 65536 show as 0.00 and 100.00.
  Fixed value = 65536;  // 100 %
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Name'), "Opacity");
                     EXPECT_EQ(PaneText(dialog, 'VALu'), "100.00");
                     EXPECT_EQ(PaneText(dialog, 'MINv'), "0.00");
                     EXPECT_EQ(PaneText(dialog, 'MAXv'), "100.00");
                     EXPECT_TRUE(dialog.FindPaneByID('%Cap')->IsVisible());
                   }),
                   Type('VALu', "120"),
                   Click(kOK),
                   Look([this](LDialogBox&) { EXPECT_EQ(backend.BeepCount(), 1); }),
                   Type('VALu', "7x0"),
                   Click(kOK)};
  // Four decimals are asked for, and the percent form uses two of them up, hence "100.00". The
  // refused 120 stands for 1.2, above the limit of 1.0; the 70 that remains of "7x0" stands for
  // 0.7.
  EXPECT_TRUE(RunFixedValueDialog(PStr("Opacity"), 0, 65536, value, 4, true, &top));
  EXPECT_EQ(value, 45875);  // 0.7 x 65536, truncated; the letter never reached the field
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());

  // 98304 / 65536 = 1.5. The value shows the four decimals asked for, while the lower limit,
  // -131072 or -2.0, shows with two.
  Fixed plain = 98304;  // 1.5, no percent: four decimals, no "%"
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'VALu'), "1.5000");
                     EXPECT_EQ(PaneText(dialog, 'MINv'), "-2.00");
                     EXPECT_FALSE(dialog.FindPaneByID('%Cap')->IsVisible());
                   }),
                   Type('VALu', "-1.25"), Click(kCancel)};
  EXPECT_FALSE(RunFixedValueDialog(PStr("Gain"), -131072, 131072, plain, 4, false, &top));
  EXPECT_EQ(plain, 98304);
  // The same text as in the cancelled run, now confirmed: -1.25 x 65536 = -81920, which a Fixed
  // holds exactly.
  backend.steps = {Type('VALu', "-1.25"), Click(kOK)};
  EXPECT_TRUE(RunFixedValueDialog(PStr("Gain"), -131072, 131072, plain, 4, false, &top));
  EXPECT_EQ(plain, -81920);
}

// Whole revolutions and degrees: 450 degrees shows as 1 + 90; whatever is typed is taken.
TEST_F(DialogTest, AngleShowsRevolutionsAndDegreesAndTakesAnyNumbers) {
  // 450 in the whole part of a Fixed. It splits into 450 = 1 x 360 + 90, the two numbers the
  // fields show.
  Fixed value = 450 << 16;
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Name'), "Rotation");
                     EXPECT_EQ(PaneText(dialog, 'VALu'), "1");
                     EXPECT_EQ(PaneText(dialog, 'Degr'), "90.0000");
                   }),
                   Type('VALu', "2"), Into('Degr', "-30.5"), Click(kOK)};
  EXPECT_TRUE(RunAngleValueDialog(PStr("Rotation"), value, 4, &top));
  // 2 x 360 - 30.5 = 689.5 degrees: 689 whole parts and 32768 for the half. The degrees may be
  // negative, and they are added to the revolutions without being brought into a range of their
  // own.
  EXPECT_EQ(value, 689 * 65536 + 32768);
  // Typing without moving the keyboard works because the revolutions field holds it when the
  // dialog opens.
  backend.steps = {Type('VALu', "7"), Click(kCancel)};
  EXPECT_FALSE(RunAngleValueDialog(PStr("Rotation"), value, 4, &top));
  EXPECT_EQ(value, 689 * 65536 + 32768);
}

// A layer's position (percent of a 200 x 100 composition) and scale, its clip 100 x 50 with its
// corner at (50, 25).
struct TransformDialogTest : DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    // A Rect is written top, left, bottom, right, so this is 200 wide and 100 high; the frames
    // below name the width first.
    graph.SetCompRect({0, 0, 100, 200});
    // The graph receives the layer as a unique_ptr and gives back a reference, so `layer` is a
    // plain pointer into the graph and valid as long as the graph keeps that layer.
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    frames.comp = {0, 0, 200, 100};
    frames.source = {0, 0, 100, 50};
    frames.sourceOrigin = {50, 25};
  }
  // Sets the pop-up's value directly, without opening a menu. The item is the value the dialog
  // reads: for 'UPop' 1 is pixels, 2 the source and 3 the composition, as the two tests below
  // show.
  static ScriptedBackend::Step Choose(PaneIDT popup, SInt32 item) {
    return [popup, item](LDialogBox& dialog) {
      auto* menu = dynamic_cast<LPopupButton*>(dialog.FindPaneByID(popup));
      ASSERT_NE(menu, nullptr);
      menu->SetValue(item);
    };
  }
  // Compares the texts and not the numbers, so the decimals count: a field still holding what was
  // typed reads "50", one the dialog wrote reads "50.00".
  static ScriptedBackend::Step Fields(const char* x, const char* y) {
    return Look([x, y](LDialogBox& dialog) {
      EXPECT_EQ(PaneText(dialog, 'VALu'), x);
      EXPECT_EQ(PaneText(dialog, 'Degr'), y);
    });
  }
  comptest::CountingIDs ids;
  comptest::IdGraph graph{ids};
  // White, opaque pixels: the dialogs tested here need the clip's size and not its picture.
  comptest::PatternClip clip{
      {1, 1}, 100, 50, [](SInt32, SInt32, SInt32, UInt8* p) { p[0] = p[1] = p[2] = p[3] = 255; }};
  CompLayer* layer = nullptr;
  DialogFrames frames;
};

// The point shows in pixels first and in the unit chosen; OK stores what the fields say, in
// percent of the composition.
TEST_F(TransformDialogTest, PointShowsPixelsAndTheChosenUnits) {
  KeyframedParameter& position = layer->GetGeometryNode().GetPositionParameter();
  // In percent of the composition: 50 % of 200 and of 100 are the 100.00 and 50.00 pixels shown
  // first.
  Point2D<float> value{50, 50};
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Name'), "Position");
                     EXPECT_EQ(dialog.FindPaneByID('UPop')->GetValue(), 1);
                   }),
                   Fields("100.00", "50.00"),
                   Type('VALu', "150"),
                   Choose('UPop', 3),
                   Fields("75.00", "50.00"),
                   Choose('UPop', 2),  // the source's corner at (50, 25), 100 x 50
                   Fields("100.00", "50.00"),
                   Click(kOK)};
  EXPECT_TRUE(RunPointValueDialog(position, frames, value, &top));
  // 150 of 200 pixels is 75 %. In the source's unit the same point is (150 - 50) / 100 = 100 % and
  // (50 - 25) / 50 = 50 %, and choosing that unit before OK must not change what is stored.
  EXPECT_FLOAT_EQ(value.x, 75.0f);
  EXPECT_FLOAT_EQ(value.y, 50.0f);
  backend.steps = {Type('VALu', "10"), Click(kCancel)};
  EXPECT_FALSE(RunPointValueDialog(position, frames, value, &top));
  EXPECT_FLOAT_EQ(value.x, 75.0f);
  Point2D<float> any;
  // The scale parameter is not a point, and the dialog is expected to throw for it where it could
  // otherwise show wrong units.
  EXPECT_THROW(RunPointValueDialog(layer->GetGeometryNode().GetScaleParameter(), frames, any, &top),
               LException);
}

// Scale factors show in percent of the source; while locked the other field keeps the ratio;
// a factor beyond the limits beeps and is refused.
TEST_F(TransformDialogTest, ScaleKeepsItsRatioWhileLockedAndRefusesAFactorBeyondItsLimits) {
  KeyframedParameter& scale = layer->GetGeometryNode().GetScaleParameter();
  // A cast to a reference throws std::bad_cast if the parameter carries other attributes, so the
  // test fails here and not at the lock check further down.
  auto& attributes = dynamic_cast<FixedSliderLockedPairUIAttributes&>(*scale.GetUIAttributes());
  // Factors of 1 and 2, shown as 100 and 200 percent. The ratio 1:2 is what the lock keeps: 50
  // typed on the left puts 100.00 on the right.
  Point2D<float> value{1, 2};
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Name'), "Scale");
                     EXPECT_EQ(dialog.FindPaneByID('UPop')->GetValue(), 2);
                     EXPECT_EQ(dialog.FindPaneByID('Lock')->GetValue(), 1);
                   }),
                   Fields("100.00", "200.00"),
                   Type('VALu', "50"),
                   Fields("50", "100.00"),
                   Choose('UPop', 1),  // pixels of the 100 x 50 source
                   Fields("50.00", "50.00"),
                   Click('Lock'),  // off
                   Type('VALu', "300"),
                   Fields("300", "50.00"),
                   Click(kOK)};
  EXPECT_TRUE(RunLockedPairValueDialog(scale, frames, {-100, -100}, {100, 100}, value, &top));
  // With the lock off, 300 pixels of a source 100 wide make 3.0, while the untouched 50 pixels of
  // a source 50 high make 1.0.
  EXPECT_FLOAT_EQ(value.x, 3.0f);
  EXPECT_FLOAT_EQ(value.y, 1.0f);
  EXPECT_FALSE(attributes.IsLocked()) << "the box's state goes to the attributes";
  // 20000 percent is a factor of 200, beyond the limit of 100. The script holds no further answer
  // after this OK, and the call is expected to return false after one beep, where the number
  // dialogs above ask again.
  backend.steps = {Type('VALu', "20000"), Click(kOK)};
  EXPECT_FALSE(RunLockedPairValueDialog(scale, frames, {-100, -100}, {100, 100}, value, &top));
  EXPECT_EQ(backend.BeepCount(), 1);
}

TEST_F(DialogTest, FieldTextsBecomeNumbersTheSameOnEveryBuild) {
  struct IntCase {
    const char* text;
    SInt32 value;
  };
  // Reading stops at the first character that is no digit, and a number too large for 32 bits is
  // held at the nearest end of the range. The lowest value is written as a subtraction because
  // 2147483648 by itself is no 32-bit int.
  const IntCase ints[] = {{"", 0},
                          {"42", 42},
                          {"42abc", 42},
                          {"-17", -17},
                          {"2147483647", 2147483647},
                          {"99999999999999999999999999", 2147483647},
                          {"-99999999999999999999", SInt32(-2147483647 - 1)}};
  for (const IntCase& c : ints) EXPECT_EQ(ParseFieldInteger(PStr(c.text)), c.value) << c.text;
  struct DoubleCase {
    const char* text;
    double value;
  };
  // A second point ends the number, so "12.5.3" is 12.5, and a point without digits is 0. The
  // results are compared exactly, not within a tolerance.
  const DoubleCase doubles[] = {{"29.97", 29.97}, {"", 0.0},        {".", 0.0},  {".5", 0.5},
                                {"12.5.3", 12.5}, {"-2.25", -2.25}, {"0.1", 0.1}};
  for (const DoubleCase& c : doubles) EXPECT_EQ(ParseFieldDecimal(PStr(c.text)), c.value) << c.text;
  EXPECT_EQ(DecimalKeyFilter('.', 0), keyStatus_Input);
  // Apart from the point, the decimal filter is expected to judge a key as the whole-number filter
  // does; a refused and an accepted character stand for the two sides.
  EXPECT_EQ(DecimalKeyFilter('x', 0), IntegerKeyFilter('x', 0));
  EXPECT_EQ(DecimalKeyFilter('7', 0), IntegerKeyFilter('7', 0));
}

// The compression settings runner drives the standard compression component: without one it
// shows nothing; its dialog starts from the record, Cancel leaves the record byte for byte, OK
// takes the compressor, quality and rate chosen (the depth the compressor writes, no component).
TEST_F(DialogTest, CompressionSettingsGoThroughTheStandardCompressionComponent) {
  // The rate is a Fixed: 1964113 / 65536 is just under 29.97, shown with three decimals as
  // "29.970".
  const QTSettings before('rle ', 0, 32, 1024, 0, 1964113, 7);
  QTSettings settings = before;
  // The component is a global hook. It is removed first because an earlier test may have installed
  // one, and again at the end so that later tests start without it.
  SetStdCompressionDialog(nullptr);
  EXPECT_FALSE(RunCompressionSettingsDialog(settings));
  EXPECT_EQ(backend.rounds, 0) << "no component, no dialog";
  EXPECT_EQ(settings, before);

  InstallStandardCompressionDialog();
  // Answers -1 for a missing pane or one that is no control, a value that none of the expected
  // menu items has.
  auto value = [](LDialogBox& dialog, PaneIDT id) {
    auto* control = dynamic_cast<LControl*>(dialog.FindPaneByID(id));
    return control != nullptr ? control->GetValue() : -1;
  };
  backend.steps = {Look([&](LDialogBox& dialog) {
                     EXPECT_EQ(value(dialog, 'CmpP'), 2) << "Animation";
                     EXPECT_EQ(value(dialog, 'QalP'), 6) << "Lossless";
                     EXPECT_EQ(value(dialog, 'TmpP'), 1) << "None";
                     EXPECT_EQ(PaneText(dialog, 'FPS '), "29.970");
                     dynamic_cast<LControl*>(dialog.FindPaneByID('CmpP'))->SetValue(3);
                   }),
                   Click(kCancel)};
  EXPECT_FALSE(RunCompressionSettingsDialog(settings));
  EXPECT_EQ(settings, before);
  // The codec field is compared by itself, next to the comparison of the whole record.
  EXPECT_EQ(settings.mCodec, before.mCodec);

  backend.steps = {Look([](LDialogBox& dialog) {
                     dynamic_cast<LControl*>(dialog.FindPaneByID('CmpP'))->SetValue(7);
                     dynamic_cast<LControl*>(dialog.FindPaneByID('QalP'))->SetValue(3);
                   }),
                   Into('FPS ', "25"), Click(kOK)};
  // A value put there so that its reset shows: after OK the field is expected to be 0, the "no
  // component" of the settings.
  settings.mCodec = 99;
  EXPECT_TRUE(RunCompressionSettingsDialog(settings, 1));
  // The menu items become a JPEG compressor of depth 24 and a quality of 512, and the typed 25
  // becomes 25 << 16 as a Fixed.
  EXPECT_EQ(settings, QTSettings('jpeg', 0, 24, 512, 0, 25 << 16, 7));
  EXPECT_EQ(settings.mCodec, 0u);

  // The libavcodec compressors, each at the depth it writes.
  for (const auto& [item, codec, depth] : {std::tuple{3, 'apcn', 24}, std::tuple{4, 'ap4h', 32},
                                           std::tuple{5, 'AVdh', 24}, std::tuple{6, 'png ', 32}}) {
    // The item is copied into the closure under the same name, since a structured binding could
    // not be captured directly before C++20.
    backend.steps = {Look([item = item](LDialogBox& dialog) {
                       dynamic_cast<LControl*>(dialog.FindPaneByID('CmpP'))->SetValue(item);
                     }),
                     Click(kOK)};
    EXPECT_TRUE(RunCompressionSettingsDialog(settings, 1));
    // Quality 512 and rate 25 were chosen in the run before: the record goes from one run to the
    // next, so these checks also show that choosing another compressor leaves both alone.
    EXPECT_EQ(settings, QTSettings(codec, 0, SInt16(depth), 512, 0, 25 << 16, 7)) << item;
  }
  SetStdCompressionDialog(nullptr);
}

TEST_F(DialogTest, GetStringCopiesTheTextBackOnlyOnOK) {
  // One buffer serves as input and output: it holds the text shown at first and is written on OK,
  // so it has to be a full Str255.
  Str255 text;
  StdStringToPStr("clip one", text);
  backend.steps = {Look([this](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 2), "Name:");
                     EXPECT_EQ(PaneText(dialog, 3), "clip one");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(3));
                   }),
                   Type(3, "an entry far longer than thirty-two characters"), Click(kOK)};
  EXPECT_TRUE(RunGetStringDialog(PStr("Rename"), PStr("Name:"), text, &top));
  EXPECT_EQ(Text(text), "an entry far longer than thirty-");  // the field holds 32

  // The buffer still holds the 32 characters from the first run, and a cancelled "other" must not
  // replace them.
  backend.steps = {Type(3, "other"), Click(kCancel)};
  EXPECT_FALSE(RunGetStringDialog(PStr("Rename"), PStr("Name:"), text, &top));
  EXPECT_EQ(Text(text), "an entry far longer than thirty-");
}

// A plug-in's message: its text under the effect's name, the dialog's size and pane places as
// the plug-ins expect, held until OK; a message asked for while it is up is dropped.
TEST_F(DialogTest, PlugInMessageShowsTheTextUntilOK) {
  // Counts that the step with the inner request really ran; without it a skipped step would let
  // the test pass without having asked for a second message.
  int nested = 0;
  backend.steps = {Look([&](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'msgc'), "Motion Text needs a font.");
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Motion Text");
                     Rect frame;
                     dialog.GetFrame(frame);
                     // The sizes are fixed numbers because plug-ins rely on them, so a change to
                     // the dialog's layout has to fail here.
                     EXPECT_EQ(frame.right - frame.left, 376);
                     EXPECT_EQ(frame.bottom - frame.top, 206);
                     LPane* caption = dialog.FindPaneByID('msgc');
                     ASSERT_NE(caption, nullptr);
                     caption->GetFrame(frame);
                     EXPECT_EQ(frame.right - frame.left, 348);
                     EXPECT_EQ(frame.bottom - frame.top, 158);
                     // Asked for from inside the first message's loop. If it opened a dialog of
                     // its own, that one would take the Click meant for the outer message; it has
                     // to return at once.
                     RunPlugInMessageDialog(PStr("Other"), PStr("dropped"), &top);
                     ++nested;
                   }),
                   Click(900)};
  RunPlugInMessageDialog(PStr("Motion Text"), PStr("Motion Text needs a font."), &top);
  EXPECT_EQ(nested, 1);
  // One round for the look and one for the click: the dropped message ran no round of its own.
  EXPECT_EQ(backend.rounds, 2);
}

TEST_F(DialogTest, InOutFrameStoresBothFieldsOnOK) {
  SInt32 start = 10;
  SInt32 end = 20;
  backend.steps = {
      Look([this](LDialogBox& dialog) {
        EXPECT_EQ(PaneText(dialog, 'StrT'), "10");
        EXPECT_EQ(PaneText(dialog, 'EndT'), "20");
        EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID('StrT'));
      }),
      Type('StrT', "5"),
      [](LDialogBox& dialog) {
        // The keyboard goes to the second field by hand, because Type insists that its field
        // already has it.
        LCommander::SwitchTarget(dynamic_cast<LEditText*>(dialog.FindPaneByID('EndT')));
      },
      Type('EndT', "99999999999999"), Click(kOK)};
  EXPECT_TRUE(RunInOutFrameDialog(PStr("Frames"), start, end, &top));
  EXPECT_EQ(start, 5);
  // The start field's 5 and this limit are stored by the same OK, so a number out of range in one
  // field does not spoil the other.
  EXPECT_EQ(end, 2147483647);  // the field takes many digits; the number holds at the top

  backend.steps = {Type('StrT', "1"), Click(kCancel)};
  EXPECT_FALSE(RunInOutFrameDialog(PStr("Frames"), start, end, &top));
  EXPECT_EQ(start, 5);
}

// Frame Blending shows the start frame and asks for the end frame, which holds the keyboard with
// its text selected; Cancel keeps the end frame as it was.
TEST_F(DialogTest, FrameBlendingStoresTheEndFrameOnOK) {
  // The end frame goes in and out through this variable, while the start frame is passed as a
  // plain 4 and can be shown but not changed for the caller.
  SInt32 end = 4;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Frame Blending");
                     EXPECT_EQ(PaneText(dialog, 1), "4");
                     EXPECT_EQ(PaneText(dialog, 2), "4");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(2));
                   }),
                   Type(2, "12"), Click(kOK)};
  // Start and end both show 4 at first, so the checks on panes 1 and 2 tell them apart by the
  // focus: pane 2 is the field that holds the keyboard.
  EXPECT_TRUE(RunFrameBlendDialog(4, end, &top));
  EXPECT_EQ(end, 12);

  backend.steps = {Type(2, "7"), Click(kCancel)};
  EXPECT_FALSE(RunFrameBlendDialog(4, end, &top));
  EXPECT_EQ(end, 12);
}

// Insert Frames asks how many (the field selected, holding the keyboard): 0 beeps and asks again;
// Delete Frames mirrors Frame Blending, its start frame shown and its end frame asked for.
TEST_F(DialogTest, InsertAndDeleteFramesAskForACountAndAnEndFrame) {
  // The refused 0 leaves the dialog open, and the 12 typed after it is what the second OK stores.
  SInt32 count = 1;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Insert Frames");
                     EXPECT_EQ(PaneText(dialog, 2), "1");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(2));
                   }),
                   Into(2, "0"),
                   Click(kOK),
                   Look([this](LDialogBox&) { EXPECT_EQ(backend.BeepCount(), 1); }),
                   Into(2, "12"),
                   Click(kOK)};
  EXPECT_TRUE(RunInsertFramesDialog(count, &top));
  EXPECT_EQ(count, 12);
  backend.steps = {Into(2, "3"), Click(kCancel)};
  EXPECT_FALSE(RunInsertFramesDialog(count, &top));
  EXPECT_EQ(count, 12);

  // Delete Frames is checked with the same panes and the same order as Frame Blending above, with
  // 9 in place of 12.
  SInt32 end = 4;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Delete Frames");
                     EXPECT_EQ(PaneText(dialog, 1), "4");
                     EXPECT_EQ(PaneText(dialog, 2), "4");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(2));
                   }),
                   Type(2, "9"), Click(kOK)};
  EXPECT_TRUE(RunDeleteFramesDialog(4, end, &top));
  EXPECT_EQ(end, 9);
  backend.steps = {Into(2, "7"), Click(kCancel)};
  EXPECT_FALSE(RunDeleteFramesDialog(4, end, &top));
  EXPECT_EQ(end, 9);
}

// Frame Interpolation: the three frames and the percent as given, the first frame's field holding
// the keyboard; a percent above 100 beeps and asks again, Cancel keeps all four.
TEST_F(DialogTest, FrameInterpolationAsksAgainForAPercentAbove100) {
  // The 2 typed into the first field comes before the refused OK and is still there at the second
  // one: a refusal over the percent must not reset the other fields.
  SInt32 first = 4, target = 5, last = 6, percent = 50;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 3), "4");
                     EXPECT_EQ(PaneText(dialog, 4), "5");
                     EXPECT_EQ(PaneText(dialog, 5), "6");
                     EXPECT_EQ(PaneText(dialog, 6), "50");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(3));
                   }),
                   Type(3, "2"),
                   Into(6, "150"),
                   Click(kOK),
                   Look([this](LDialogBox&) { EXPECT_EQ(backend.BeepCount(), 1); }),
                   Into(6, "25"),
                   Click(kOK)};
  EXPECT_TRUE(RunFrameInterpolateDialog(first, target, last, percent, &top));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(target, 5);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(percent, 25);

  backend.steps = {Into(6, "10"), Click(kCancel)};
  EXPECT_FALSE(RunFrameInterpolateDialog(first, target, last, percent, &top));
  EXPECT_EQ(percent, 25);
}

// Unlike the percent of Frame Interpolation, an amount that is too large is not refused: 5000
// becomes 1000, and the first OK already ends the dialog.
TEST_F(DialogTest, WiggleSettingsStoresBothAmountsOnOKHeldTo1000) {
  SInt32 horizontal = 2, vertical = 2;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Horz'), "2");
                     EXPECT_EQ(PaneText(dialog, 'Vert'), "2");
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID('Horz'));
                   }),
                   Type('Horz', "7"), Into('Vert', "5000"), Click(900)};
  EXPECT_TRUE(RunWiggleSettingsDialog(horizontal, vertical, &top));
  EXPECT_EQ(horizontal, 7);
  EXPECT_EQ(vertical, 1000);

  // 0 for the first field and then Cancel: the stored 7 shows that the record is written on OK and
  // not while typing.
  backend.steps = {Type('Horz', "0"), Click(901)};
  EXPECT_FALSE(RunWiggleSettingsDialog(horizontal, vertical, &top));
  EXPECT_EQ(horizontal, 7);
}

// The revert question names the clip under its caption and starts on the scope given (any other
// value on Current Frame), which holds the keyboard; Revert stores the radio on, Cancel nothing.
TEST_F(DialogTest, RevertClipStartsOnTheGivenScopeAndRevertStoresTheOneChosen) {
  // A row gives the scope handed in, the radio expected on, the radio to press, the button that
  // ends the dialog and the scope afterwards. The row with 5 has no radio of its own and starts on
  // the current frame; the last row presses a radio and cancels, so its scope must come back
  // unchanged.
  struct Case {
    SInt16 scope;
    PaneIDT startsOn, click;
    MessageT answer;
    SInt16 stored;
  } cases[] = {
      {kRevertAllFrames, 'AllF', 'SelF', 900, kRevertSelectionRange},
      {kRevertSelectionRange, 'SelF', 'CurF', 900, kRevertCurrentFrame},
      {5, 'CurF', 'AllF', 900, kRevertAllFrames},
      {kRevertCurrentFrame, 'CurF', 'AllF', 901, kRevertCurrentFrame},
  };
  for (const Case& c : cases) {
    // A copy for each row, because the dialog writes its answer into the variable it is given.
    SInt16 scope = c.scope;
    backend.steps = {
        Look([&](LDialogBox& dialog) {
          Str255 title;
          EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Revert");
          EXPECT_EQ(PaneText(dialog, 'Text'), "plate.mov");
          for (PaneIDT radio : {PaneIDT('AllF'), PaneIDT('SelF'), PaneIDT('CurF')})
            EXPECT_EQ(dialog.FindPaneByID(radio)->GetValue(), radio == c.startsOn ? 1 : 0)
                << c.scope;
          // The keyboard goes with the choice: it is on the radio that is on and not on the first
          // one.
          EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID(c.startsOn));
          EXPECT_EQ(PaneText(dialog, 900), "Revert");
        }),
        Click(c.click), Click(PaneIDT(c.answer))};
    EXPECT_EQ(RunRevertClipDialog(PStr("plate.mov"), scope, &top), c.answer == 900) << c.scope;
    EXPECT_EQ(scope, c.answer == 900 ? c.stored : c.scope) << c.scope;
  }
}

// The save dialog's replace question: its text over "Cancel" (item 1, the default, also Return
// and Escape) and "Replace" (item 2); only Replace answers true. Its alert of a refused frame
// range shows the message over one "OK".
TEST_F(DialogTest, ReplaceQuestionAndRangeAlertShowTheirTextsAndButtons) {
  // Builds a step that hands one character to the dialog as a key press. Return and Escape both
  // lead to the answer that keeps the existing files, so a hasty key cannot replace them.
  const auto key = [](UInt8 character) {
    return ScriptedBackend::Step([character](LDialogBox& dialog) {
      EventRecord event{};
      event.message = character;
      dialog.ProcessKeyPress(event);
    });
  };
  struct Case {
    const char* name;
    ScriptedBackend::Step answer;
    bool replace;
  } cases[] = {
      {"Replace", Click(2), true},
      {"Cancel", Click(1), false},
      {"Return", key(13), false},
      {"Escape", key(0x1B), false},
  };
  // The same look at the window runs before each of the four answers, and the empty window list
  // afterwards shows that the dialog went away whichever way it was answered.
  for (const Case& c : cases) {
    backend.steps = {Look([&](LDialogBox& dialog) {
                       Str255 title;
                       EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Replace");
                       EXPECT_EQ(PaneText(dialog, 'Text'), "Replace existing files?");
                       EXPECT_EQ(PaneText(dialog, 1), "Cancel");
                       EXPECT_EQ(PaneText(dialog, 2), "Replace");
                       EXPECT_TRUE(dialog.IsModal());
                     }),
                     c.answer};
    EXPECT_EQ(RunReplaceFilesDialog(&top), c.replace) << c.name;
    EXPECT_TRUE(backend.WindowsFrontToBack().empty()) << c.name;
  }

  // The alert takes its message from the caller, so the text is built once here and compared with
  // the pane after the trip through a Pascal string, which holds at most 255 characters.
  const std::string message =
      "Invalid Entry. Please make sure your in and out points are within the clip's frame range.";
  backend.steps = {Look([&](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Vistrel");
                     EXPECT_EQ(PaneText(dialog, 'Text'), message);
                     EXPECT_EQ(PaneText(dialog, 1), "OK");
                     EXPECT_EQ(dialog.FindPaneByID(2), nullptr);  // one button
                     EXPECT_TRUE(dialog.IsModal());
                   }),
                   Click(1)};
  RunInvalidEntryAlert(PStr(message), &top);
  EXPECT_TRUE(backend.steps.empty());
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

// Preview Options starts from the record (mode 0 Hi-con, 1 Mask Overlay, another neither) and
// OK writes the radio and the check box with confirmed; Cancel leaves the record as it was.
TEST_F(DialogTest, PreviewOptionsStartFromTheRecordAndOKWritesTheChoice) {
  // A row gives the record, the radio expected on, the presses, the closing button and the record
  // afterwards. In the last row mode 7 turns neither radio on, and OK without a press stores Mask
  // Overlay; the third row makes changes and cancels, so it must end as it began.
  struct Case {
    SInt32 mode;
    bool blur;
    PaneIDT startsOn;  // 0: neither radio
    std::vector<PaneIDT> clicks;
    MessageT answer;
    SInt32 storedMode;
    bool storedBlur;
  } cases[] = {
      {kRotoPreviewHicon, false, 1, {2, 'pmbl'}, 900, kRotoPreviewMaskOverlay, true},
      {kRotoPreviewMaskOverlay, true, 2, {1}, 900, kRotoPreviewHicon, true},
      {kRotoPreviewMaskOverlay, true, 2, {1, 'pmbl'}, 901, kRotoPreviewMaskOverlay, true},
      {7, false, 0, {}, 900, kRotoPreviewMaskOverlay, false},
  };
  for (const Case& c : cases) {
    // A fresh record for each row: `confirmed` has to start false, or a cancelled row could not
    // show that it stays so.
    RotoRenderOptions options;
    options.previewMode = c.mode;
    options.motionBlur = c.blur;
    backend.steps = {Look([&](LDialogBox& dialog) {
      Str255 title;
      EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Preview options for Splines");
      EXPECT_EQ(PaneText(dialog, 1), "Hi-con");
      EXPECT_EQ(PaneText(dialog, 2), "Mask Overlay");
      for (PaneIDT radio : {PaneIDT(1), PaneIDT(2)})
        EXPECT_EQ(dialog.FindPaneByID(radio)->GetValue(), radio == c.startsOn ? 1 : 0) << c.mode;
      EXPECT_EQ(dialog.FindPaneByID('pmbl')->GetValue(), c.blur ? 1 : 0);
    })};
    // The look was queued first, the presses follow it and the closing button comes last, so the
    // start state is read before anything changes it.
    for (PaneIDT click : c.clicks) backend.steps.push_back(Click(click));
    backend.steps.push_back(Click(PaneIDT(c.answer)));
    EXPECT_EQ(RunRotosplinePreviewOptionsDialog(&options, &top), c.answer == 900) << c.mode;
    EXPECT_EQ(options.previewMode, c.storedMode) << c.mode;
    EXPECT_EQ(options.motionBlur, c.storedBlur) << c.mode;
    EXPECT_EQ(options.confirmed, c.answer == 900) << c.mode;
  }
  // A caller without a record gets an exception and no dialog whose answer would have nowhere to
  // go.
  EXPECT_THROW(RunRotosplinePreviewOptionsDialog(nullptr, &top), LException);
}

// Render Options starts on the destination's radio and the record's Motion Blur; OK writes the
// radio on, the program-wide Motion Blur answer and the record (first flag and number cleared),
// Cancel nothing.
TEST_F(DialogTest, RenderOptionsStartOnTheDestinationAndOKWritesIt) {
  // The radio panes 1 to 3 stand for destinations 0 to 2, so pressing pane 3 stores 2. In the last
  // row no radio is pressed and none matches 5, and OK leaves the 5 as it is; in the third row
  // Cancel does the same for the 1.
  struct Case {
    SInt32 destination;
    PaneIDT click;
    MessageT answer;
    SInt32 stored;
  } cases[] = {{0, 3, 900, 2}, {2, 1, 900, 0}, {1, 3, 901, 1}, {5, 0, 900, 5}};
  for (const Case& c : cases) {
    RotoRenderOptions options;
    // Values other than 0, so that the clearing on OK can be told from fields that were 0 all
    // along.
    options.firstFlag = 1;
    options.firstNumber = 9;
    SInt32 destination = c.destination;
    // The program-wide answer is a variable apart from the record's own motionBlur. Both start
    // false, the check box is pressed in each row, and OK is expected to set both while Cancel
    // leaves both.
    bool blur = false;
    backend.steps = {
        Look([&](LDialogBox& dialog) {
          Str255 title;
          EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Render options for Splines");
          EXPECT_EQ(PaneText(dialog, 1), "New Clip");
          EXPECT_EQ(PaneText(dialog, 2), "To Disk");
          EXPECT_EQ(PaneText(dialog, 3), "To Alpha of Current Clip");
          for (SInt32 k = 0; k < 3; ++k)
            EXPECT_EQ(dialog.FindPaneByID(PaneIDT(k + 1))->GetValue(), k == c.destination ? 1 : 0)
                << c.destination;
          EXPECT_EQ(dialog.FindPaneByID('Rmbl')->GetValue(), 0);
        }),
        Click('Rmbl')};
    // A click of 0 means that the row presses no radio; 0 is not looked up as a pane.
    if (c.click != 0) backend.steps.push_back(Click(c.click));
    backend.steps.push_back(Click(PaneIDT(c.answer)));
    const bool ok = c.answer == 900;
    EXPECT_EQ(RunRotosplineRenderOptionsDialog(destination, options, blur, &top), ok);
    EXPECT_EQ(destination, c.stored) << c.destination;
    EXPECT_EQ(blur, ok) << c.destination;
    EXPECT_EQ(options.motionBlur, ok) << c.destination;
    EXPECT_EQ(options.confirmed, ok) << c.destination;
    EXPECT_EQ(options.firstFlag, ok ? 0 : 1) << c.destination;
    EXPECT_EQ(options.firstNumber, ok ? 0 : 9) << c.destination;
    EXPECT_EQ(options.previewMode, 0);
    EXPECT_EQ(options.lastNumber, 1) << "not the dialog's";
  }
}

// Motion Blur Settings: a record with the count set by hand, as the dialog's panes show it.
RotosplineMotionBlurSettings HandCount() {
  RotosplineMotionBlurSettings r;
  // Off on purpose: the dialog has no pane for this flag, and the tests below check that it comes
  // back as 0.
  r.enabled = 0;
  r.shutterAngle = 90;
  r.startAngle = 300;
  r.sampleCount = 25;
  // Together with sampleCount this selects the typed number of samples, so the count's field
  // starts enabled and the multiplier's disabled.
  r.automaticCount = 0;
  // 2.5 is exact as a float and in the field's "2.50", so a record that went through the text
  // compares equal.
  r.sampleMultiplier = 2.5f;
  return r;
}

// Adds what the dialog's Load and Save need: scripted answers for the file dialogs, a recorder in
// place of message boxes and a temporary folder for the files.
class MotionBlurDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The scripted answers sit in a global queue. One left over from another test would be taken
    // by the first file dialog opened here.
    ClearStandardFileActions();
    SetMessageBoxService(&boxes);
  }
  void TearDown() override {
    // The recorder is a member of this fixture, so its pointer is withdrawn before the fixture
    // goes; the base class then takes the backend down last.
    SetMessageBoxService(nullptr);
    ClearStandardFileActions();
    DialogTest::TearDown();
  }
  // Short forms for the steps below; a plain number is compared where a radio or a check box is
  // meant, 1 for on and 0 for off.
  static bool Enabled(LDialogBox& dialog, PaneIDT id) {
    return dialog.FindPaneByID(id)->IsEnabled();
  }
  static SInt32 Value(LDialogBox& dialog, PaneIDT id) {
    return dialog.FindPaneByID(id)->GetValue();
  }
  RecordingMessageBoxService boxes;
  TempDir dir;
};

TEST_F(MotionBlurDialogTest, ShowsTheRecordInItsPanesWithTheLabelsRangesAndLinks) {
  RotosplineMotionBlurSettings settings = HandCount();
  backend.steps = {
      Look([](LDialogBox& dialog) {
        Str255 title;
        EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Motion Blur Settings");
        // The two ids are what Return and Escape are meant to reach, so they are checked next to
        // the buttons' texts.
        EXPECT_EQ(dialog.GetDefaultButton(), 900);
        EXPECT_EQ(dialog.GetCancelButton(), 901);
        struct Item {
          PaneIDT id;
          const char* text;
        } items[] = {{'shan', "Camera Shutter Angle"},
                     {'stan', "Start Angle"},
                     {'mult', "Auto Sample Multiplier"},
                     {'maxs', "Set Number of Samples"},
                     {'shae', "90"},
                     {'stae', "300"},
                     {'mule', "2.50"},
                     {'mxse', "25"},
                     {'LodB', "Load"},
                     {'SavB', "Save"},
                     {900, "OK"},
                     {901, "Cancel"}};
        for (const Item& item : items) EXPECT_EQ(PaneText(dialog, item.id), item.text) << item.text;
        struct Label {
          PaneIDT label, field;
          SInt32 max;
        } labels[] = {{'shan', 'shae', 360}, {'stan', 'stae', 360}, {'maxs', 'mxse', 100}};
        // These captions are controls that can be dragged. Each has to be linked to the field it
        // changes and carry that field's range, or a drag would change the wrong number or run
        // past the limit.
        for (const Label& l : labels) {
          auto* rub = dynamic_cast<RubText*>(dialog.FindPaneByID(l.label));
          ASSERT_NE(rub, nullptr);
          EXPECT_EQ(rub->GetMin(), 0);
          EXPECT_EQ(rub->GetMax(), l.max);
          EXPECT_EQ(rub->GetLinkedPane(), dialog.FindPaneByID(l.field));
        }
        // The illustrations: the shutter and the samples, 64 x 56 pictures that load.
        for (auto [id, picture] : {std::pair<PaneIDT, SInt16>{10, 22320}, {11, 22321}}) {
          auto* shown = dynamic_cast<LPicture*>(dialog.FindPaneByID(id));
          ASSERT_NE(shown, nullptr) << id;
          EXPECT_EQ(shown->GetPictureID(), picture);
          // Loading the picture by its id shows that the resource exists, which the pane's stored
          // number by itself does not. The handle is released again at the end of the round.
          PicHandle handle = GetPicture(picture);
          ASSERT_NE(handle, nullptr) << picture;
          Rect frame{};
          EXPECT_EQ(GetPictureFrame(handle, &frame), noErr);
          EXPECT_EQ(frame.right - frame.left, 64) << picture;
          EXPECT_EQ(frame.bottom - frame.top, 56) << picture;
          ReleaseResource(reinterpret_cast<Handle>(handle));
        }
        // The record asks for a typed count, so that radio is on, the count's field and caption
        // can be used and the multiplier cannot.
        EXPECT_EQ(Value(dialog, 'ausR'), 0);
        EXPECT_EQ(Value(dialog, 'masR'), 1);
        EXPECT_FALSE(Enabled(dialog, 'mule'));
        EXPECT_TRUE(Enabled(dialog, 'mxse'));
        EXPECT_TRUE(Enabled(dialog, 'maxs'));
      }),
      Click(901)};
  RunRotosplineMotionBlurDialog(settings, &top);
  // The dialog's call returns nothing here, so an unchanged record is the sign that Cancel stored
  // nothing.
  EXPECT_EQ(settings, HandCount());
}

// Angles are held to 0..360 at the next event, the count never; the radios switch which fields
// are enabled; OK copies every field but enabled, and an empty multiplier is 1.0.
TEST_F(MotionBlurDialogTest, RulesHoldTheAnglesAndSwitchTheFieldsAndOKCopiesThem) {
  // The steps run in a needed order: 400 is typed in one round and read as 360 in the next, since
  // the limit is applied between events. The 500 samples stay, although the caption's own range
  // ends at 100, as that range holds a drag and not the keyboard.
  RotosplineMotionBlurSettings settings = HandCount();
  backend.steps = {Into('shae', "400"),
                   Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'shae'), "360"); }),
                   Into('stae', "45"),
                   Into('mxse', "500"),
                   Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'mxse'), "500"); }),
                   Click('ausR'),
                   Look([](LDialogBox& dialog) {
                     EXPECT_EQ(Value(dialog, 'ausR'), 1);
                     EXPECT_EQ(Value(dialog, 'masR'), 0);
                     EXPECT_TRUE(Enabled(dialog, 'mule'));
                     EXPECT_FALSE(Enabled(dialog, 'mxse'));
                     EXPECT_FALSE(Enabled(dialog, 'maxs'));
                   }),
                   Into('mule', ""),
                   Click(900)};
  RunRotosplineMotionBlurDialog(settings, &top);
  EXPECT_EQ(settings.shutterAngle, 360);
  EXPECT_EQ(settings.startAngle, 45);
  EXPECT_EQ(settings.sampleCount, 500);
  EXPECT_EQ(settings.automaticCount, 1);
  // The multiplier's field was emptied, and a count of samples multiplied by 0 would be none at
  // all; the record gets 1.0.
  EXPECT_EQ(settings.sampleMultiplier, 1.0f);
  EXPECT_EQ(settings.enabled, 0) << "not the dialog's";

  // Back to a set count: the multiplier is disabled again; Cancel keeps the record.
  backend.steps = {Click('masR'), Look([](LDialogBox& dialog) {
                     EXPECT_EQ(Value(dialog, 'ausR'), 0);
                     EXPECT_FALSE(Enabled(dialog, 'mule'));
                     EXPECT_TRUE(Enabled(dialog, 'mxse'));
                   }),
                   Into('shae', "10"), Click(901)};
  // Taken after the first run, so it holds the automatic count. The second run switches to a typed
  // count and changes an angle before Cancel, and none of it may reach the record.
  const RotosplineMotionBlurSettings before = settings;
  RunRotosplineMotionBlurDialog(settings, &top);
  EXPECT_EQ(settings, before);
}

// Save writes what the fields show and Load reads it back; either one's change stays after Cancel.
TEST_F(MotionBlurDialogTest, SaveAndLoadChangeTheRecordAtOnceAndCancelKeepsIt) {
  // The name typed into the file dialog has no extension, while the file is looked for under this
  // one.
  const std::string path = dir.Path("shot.mbs");
  RotosplineMotionBlurSettings settings = HandCount();
  // Queued before the dialog opens: Save takes these answers from inside the dialog's loop, when
  // the test has no chance to add any.
  QueueStandardFileActions({SFScriptAction::TypeName(dir.Path("shot")), SFScriptAction::Confirm()});
  backend.steps = {Into('stae', "120"), Click('SavB'), Click(901)};
  RunRotosplineMotionBlurDialog(settings, &top);
  // The expected record is the starting one with the single field that was typed. It is compared
  // after a Cancel, so the change must have come from Save.
  RotosplineMotionBlurSettings saved = HandCount();
  saved.startAngle = 120;
  EXPECT_EQ(settings, saved);
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << "the extension is added";
  const std::vector<UInt8> bytes{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(bytes.size(), size_t(kMotionBlurFileBytes));
  // Closed before the dialog opens the same file again through Load.
  file.close();
  FSSpec spec{};
  FInfo info{};
  ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr);
  // The file carries its type and creator besides its bytes, so a file found by name alone would
  // not be enough.
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, kMotionBlurFileType);
  EXPECT_EQ(info.fdCreator, kMotionBlurFileCreator);

  // Starts from the defaults, so every difference found after Load came from the file; the Cancel
  // that follows must not take it back.
  RotosplineMotionBlurSettings other;
  QueueStandardFileActions({SFScriptAction::ChooseFile(path), SFScriptAction::Confirm()});
  backend.steps = {Click('LodB'), Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'stae'), "120");
                     EXPECT_EQ(PaneText(dialog, 'mule'), "2.50");
                     EXPECT_EQ(Value(dialog, 'masR'), 1);
                     EXPECT_FALSE(Enabled(dialog, 'mule'));
                   }),
                   Click(901)};
  RunRotosplineMotionBlurDialog(other, &top);
  EXPECT_EQ(other, saved);
  EXPECT_TRUE(boxes.boxes.empty());

  // A cancelled file dialog changes nothing.
  other = RotosplineMotionBlurSettings();
  // One Cancel for the Load dialog and one for the Save dialog, taken in the order of the two
  // clicks.
  QueueStandardFileActions({SFScriptAction::Cancel(), SFScriptAction::Cancel()});
  backend.steps = {Click('LodB'), Click('SavB'), Click(901)};
  RunRotosplineMotionBlurDialog(other, &top);
  EXPECT_EQ(other, RotosplineMotionBlurSettings());
}

// A damaged file is told with its words and the dialog stays with the fields as they were.
TEST_F(MotionBlurDialogTest, ADamagedFileIsToldAndTheDialogStays) {
  const std::string path = dir.Path("cut.mbs");
  // The length is given because the bytes contain zeros, at which a plain C string would end. The
  // report is expected to name version 2 and to set the 7 bytes against the 22 needed.
  std::ofstream(path, std::ios::binary).write("\0\0\0\2\1\0\0", 7);
  RotosplineMotionBlurSettings settings = HandCount();
  QueueStandardFileActions({SFScriptAction::ChooseFile(path), SFScriptAction::Confirm()});
  backend.steps = {Click('LodB'),
                   Look([](LDialogBox& dialog) { EXPECT_EQ(PaneText(dialog, 'shae'), "90"); }),
                   Click(900)};
  RunRotosplineMotionBlurDialog(settings, &top);
  // OK was pressed after the failed load, so the record was written from the fields; that it is
  // equal to the start shows that the load had changed none of them.
  EXPECT_EQ(settings, HandCount());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("\"cut.mbs\": version 2 needs 22 bytes, the file has 7"),
            std::string::npos)
      << boxes.boxes[0].text;
}

TEST_F(DialogTest, AMissingPaneThrowsMinusOne) {
  // Edit fields made as captions: the value field is there but not of its class.
  URegistrar::RegisterPaneClass(
      LEditText::class_ID, [](const SViewRecord& r, const SViewContext& c) -> LPane* {
        // Registered under the edit field's class id, this maker replaces the real one for views
        // built from now on. The fixture's SetUp registers the program's classes again before the
        // next test.
        return new LCaption(r.PaneInfo(c.superView), r.text);  // fields come out as captions
      });
  SInt32 value = 3;
  try {
    RunSingleValueDialog(PStr("t"), PStr("l"), value, &top);
    // Reached when the call returns normally; the test then fails, where an empty catch would have
    // let it pass.
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
  // The pane is looked for before the first round of the loop, and the window made for the dialog
  // is gone again although the function was left by an exception.
  EXPECT_EQ(backend.rounds, 0);
}

TEST_F(DialogTest, AboutBoxShowsVersionAndFreeMemoryAndAClickAnywhereEndsIt) {
  LoadAppStrings();
  Str255 text;
  MakeAboutVersionText(true, text);
  EXPECT_EQ(Text(text), "3.0    GDI");
  MakeAboutVersionText(false, text);
  EXPECT_EQ(Text(text), "3.0    DirectDraw");
  // 53596160 / 1024 = 52340: the text counts in units of 1024 bytes.
  MakeAboutMemoryText(53596160, text);
  EXPECT_EQ(Text(text), "Free: 52340k");
  MakeAboutMemoryText(0, text);
  EXPECT_EQ(Text(text), "Free: 0k");

  // Sets the state from which the box takes the "GDI" of its version line.
  SetDisplayPathGDI(true);
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'Vers'), "3.0    GDI");
                     Str255 expected;
                     // Worked out from the same budget when the step runs, because the memory left
                     // depends on what the process has allocated so far.
                     MakeAboutMemoryText(GetGWorldBudgetRemaining(), expected);
                     EXPECT_EQ(PaneText(dialog, 'Memy'), Text(expected));
                     EXPECT_FALSE(dialog.FindPaneByID('Proc')->IsVisible());
                     EXPECT_TRUE(dialog.IsModal());
                   }),
                   Click(1000)};
  LCommander document(&top);
  LCommander::SwitchTarget(&document);
  // Called without a superior or a mouse query; the keyboard is with `document` before and has to
  // be there again afterwards.
  RunAboutBox();
  EXPECT_EQ(LCommander::GetTarget(), &document);
  EXPECT_EQ(backend.rounds, 2);
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());

  // The mouse found down between two rounds ends it too.
  static int asked = 0;
  // A static needs no capture, so the lambda below can serve as a plain function. It is set back
  // here because it keeps its value if the test runs more than once in a process.
  asked = 0;
  backend.steps = {Look([](LDialogBox&) {}), Look([](LDialogBox&) {})};
  // The query says no the first time and yes the second. The two look steps do nothing but let
  // rounds pass, so what ends the box is the mouse and no click.
  RunAboutBox([] { return ++asked == 2; });
  EXPECT_EQ(asked, 2);
}

TEST_F(DialogTest, AboutBoxEndsOnReturnEnterAndEscapeAndIgnoresOtherKeys) {
  LoadAppStrings();
  LCommander document(&top);
  LCommander::SwitchTarget(&document);
  // The keys arrive where the window layer sends them: at the keyboard target.
  auto press = [](UInt8 character) {
    return [character](LDialogBox&) {
      EventRecord event{};
      event.message = character;
      LCommander::GetTarget()->ProcessKeyPress(event);
    };
  };
  for (UInt8 key : {UInt8(13), UInt8(3), UInt8(0x1B)}) {
    // The backend goes on counting from one box to the next, so the count starts again for each
    // key.
    backend.rounds = 0;
    // The letter takes a round and must leave the box open; the second key ends it, which makes
    // two rounds and an empty script.
    backend.steps = {press('a'), press(key)};
    RunAboutBox();
    EXPECT_EQ(backend.rounds, 2) << int(key);
    EXPECT_TRUE(backend.steps.empty()) << int(key);
    EXPECT_EQ(LCommander::GetTarget(), &document);
  }
}

// The inner block sets the splash window's lifetime: the checks inside see it open, the ones after
// the block see what its destructor put back.
TEST_F(DialogTest, SplashHidesTheAboutOnlyLinesAndOwnsTheLoadingCaption) {
  {
    SplashWindow splash(&top, false);
    // The second argument of the constructor decides the display path, and the version line is
    // expected to say DirectDraw accordingly.
    EXPECT_FALSE(IsDisplayPathGDI());
    LDialogBox* window = splash.GetWindow();
    EXPECT_TRUE(backend.StateOf(*window)->visible);
    EXPECT_FALSE(window->FindPaneByID('Memy')->IsVisible());
    EXPECT_FALSE(window->FindPaneByID('PcCp')->IsVisible());
    EXPECT_FALSE(window->FindPaneByID('Proc')->IsVisible());
    EXPECT_EQ(PaneText(*window, 'Vers'), "3.0    DirectDraw");
    // Code that loads things reaches the caption through this global function and does not know
    // the window, so both ways have to give the same pane.
    ASSERT_EQ(GetSplashLoadingCaption(), splash.GetLoadingCaption());
    splash.SetLoadingText(PStr("Loading Blur"));
    EXPECT_EQ(PaneText(*window, 'LdPi'), "Loading Blur");
    EXPECT_TRUE(UWindowLayers::IsInModalPhase());
  }
  // Null once the window is gone, so whoever asks for the caption later finds none and not a
  // destroyed pane.
  EXPECT_EQ(GetSplashLoadingCaption(), nullptr);
  EXPECT_FALSE(UWindowLayers::IsInModalPhase());
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

// ---- window services

struct Moves {
  static inline std::vector<Point> seen;
  // The desktop's size as the hook reports it, set by the test before the first window is placed.
  static inline SInt32 width = 0, height = 0;
};

TEST(WindowServicesTest, NewClipWindowsCascadeOverTheDesktop) {
  Moves::seen.clear();  // the hooks are plain functions: what they saw outlives a run
  WindowPlacementHooks hooks;
  // The hooks stand in for the real desktop: one reports a size, the other records where a window
  // was to go and does not move it.
  hooks.desktopSize = [](SInt32& w, SInt32& h) {
    w = Moves::width;
    h = Moves::height;
  };
  hooks.moveWindowTo = [](LWindow&, Point p) { Moves::seen.push_back(p); };
  ServiceSet lent;
  // The hooks are lent to the top commander and not passed to the placing function, which finds
  // them from the window up its chain.
  lent.Lend(&hooks);
  TopCommander top;
  top.LendServices(&lent);
  HeadlessViewBackend backend;
  SWindowInfo info;
  info.backend = &backend;
  info.width = 100;
  info.height = 80;
  // Made under `top`, which ties it to the lent hooks; it is declared after them and so destroyed
  // before them.
  LWindow window(info, &top);
  Moves::width = 1024;
  Moves::height = 768;
  // The counter belongs to the program and not to a window, so it may already stand anywhere when
  // this test begins.
  ResetWindowCascadeCounter();
  PlaceNewWindowCascaded(window);
  for (int i = 0; i < 96; ++i) AdvanceWindowCascadeCounter();
  PlaceNewWindowCascaded(window);
  ASSERT_EQ(Moves::seen.size(), 2u);
  EXPECT_EQ(Moves::seen[0].h, 60);
  EXPECT_EQ(Moves::seen[0].v, 30);
  EXPECT_EQ(Moves::seen[1].h, 60);   // 96 columns: back to the first
  // 24 rows further down at 20 pixels a row: 30 + 24 x 20 = 510. Across, 96 steps make one full
  // turn and the window is back at 60.
  EXPECT_EQ(Moves::seen[1].v, 510);  // 36 rows: 96 mod 36 = 24
  // With the hooks withdrawn the same call has no desktop to ask and must record no further move.
  top.LendServices(nullptr);
  PlaceNewWindowCascaded(window);  // no desktop: the window stays
  EXPECT_EQ(Moves::seen.size(), 2u);
  ResetWindowCascadeCounter();
}

// Holds the answer of the front document query in statics, since the query is set as a plain
// function and has no object to look into.
struct FrontDocument {
  static inline LCommander* document = nullptr;
  static inline LPane* view = nullptr;
  static FrontDocumentView Query() { return FrontDocumentView{view, document}; }
};

// The keys go back to the commander that had them; when a dialog's OK deleted it (applied clip
// settings close and reopen the clip's window), to the front document instead of a freed one.
TEST_F(DialogTest, KeptTargetComesBackOrTheFrontDocumentTakesTheKeys) {
  LPane view{SPaneInfo{}};
  // Stands for the commander of the window that was opened again; the fallback is expected to give
  // it the keyboard.
  TopCommander reopened;
  FrontDocument::view = &view;
  FrontDocument::document = &reopened;
  SetFrontDocumentViewQuery(&FrontDocument::Query);
  // On the heap, because the second block deletes it while the keeper still remembers it.
  auto* window = new LCommander(&top);
  LCommander::SwitchTarget(window);
  {
    // Remembers the target on construction and gives the keyboard back when the block ends. In
    // this first block the remembered commander is still alive, so the function passed in is not
    // needed.
    StKeepTarget keep(SwitchTargetToFrontDocument);
    LCommander::SwitchTarget(&top);
  }
  EXPECT_EQ(LCommander::GetTarget(), window);
  {
    StKeepTarget keep(SwitchTargetToFrontDocument);
    LCommander::SwitchTarget(&top);
    // The keeper now has a commander that no longer exists. It has to notice this at the end of
    // the block and call its fallback, which asks the query set above and ends at `reopened`.
    delete window;
  }
  EXPECT_EQ(LCommander::GetTarget(), &reopened);
  // The keyboard and the query are taken off the local objects before these go out of scope at the
  // end of the test.
  LCommander::SwitchTarget(&top);
  SetFrontDocumentViewQuery(nullptr);
}

// ---- opening a movie file

struct MovieScript {
  // The log and the scripted results are static because the movie calls below are lambdas without
  // captures.
  static inline std::vector<std::string> calls;
  static inline OSErr openErr = noErr, readErr = noErr, closeErr = noErr;
  static inline SInt32 hints = 0, mask = 0;
};
// A recognisable address and no real movie: the tests compare the pointer and do not look behind
// it.
MovieRecord* const kSomeMovie = reinterpret_cast<MovieRecord*>(&MovieScript::calls);

// On the program's resources, for the texts of the reported errors.
class MovieOpenTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetMessageBoxService(&boxes);
    MovieScript::calls.clear();
    // Statics keep their values between tests, so the log and the three results are put back
    // before each one.
    MovieScript::openErr = MovieScript::readErr = MovieScript::closeErr = noErr;
    calls.openMovieFile = [](const FSSpec&, SInt16& refNum, SInt8 permission) {
      MovieScript::calls.push_back(permission == fsRdPerm ? "open for reading" : "open");
      // A number that has to turn up again in the log as "read 7" and "close 7", which shows that
      // the opened file is the one read and closed.
      refNum = 7;
      // Changes the current resource file as opening a movie does, so the tests can tell whether
      // the caller's file was put back afterwards.
      UseResFile(0);  // the movie file's resources take over
      return MovieScript::openErr;
    };
    calls.newMovieFromFile = [](MovieRef& movie, SInt16 refNum) {
      MovieScript::calls.push_back("read " + std::to_string(refNum));
      // On a failed read the movie is null as well, so the function under test cannot hand back a
      // stale pointer.
      movie = MovieScript::readErr == noErr ? kSomeMovie : nullptr;
      return MovieScript::readErr;
    };
    calls.closeMovieFile = [](SInt16 refNum) {
      MovieScript::calls.push_back("close " + std::to_string(refNum));
      return MovieScript::closeErr;
    };
    calls.setMoviePlayHints = [](MovieRef, SInt32 hints, SInt32 mask) {
      MovieScript::calls.push_back("hints");
      MovieScript::hints = hints;
      MovieScript::mask = mask;
      return OSErr(noErr);
    };
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    DialogTest::TearDown();
  }
  RecordingMessageBoxService boxes;
  MovieCalls calls;
  FSSpec spec{};
};

// The comparison of the whole log checks the order as well as the calls: the file is closed before
// the hints are set, as the movie is already in memory by then.
TEST_F(MovieOpenTest, StepsRunInOrderAndTheResourceFileComesBack) {
  const SInt16 before = CurResFile();
  EXPECT_EQ(OpenMovieFromSpec(spec, calls), kSomeMovie);
  EXPECT_EQ(MovieScript::calls,
            (std::vector<std::string>{"open for reading", "read 7", "close 7", "hints"}));
  EXPECT_EQ(MovieScript::hints, kHintsHighQuality);
  // Hints and mask carry the same bit: the mask says which hint is meant, the hint that it is on.
  EXPECT_EQ(MovieScript::mask, kHintsHighQuality);
  EXPECT_EQ(CurResFile(), before);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The three rows differ in what follows the failure. A failed open leaves nothing to close; a
// failed read still closes the file but sets no hints; a failed close is reported and the movie is
// kept all the same.
TEST_F(MovieOpenTest, EachFailureIsReportedAndAFailedOpenOrReadGivesNoMovie) {
  struct Case {
    OSErr open, read, close;
    bool movie;
    std::vector<std::string> calls;
    size_t reports;
  };
  const Case cases[] = {
      {fnfErr, noErr, noErr, false, {"open for reading"}, 1},
      {noErr, -2048, noErr, false, {"open for reading", "read 7", "close 7"}, 1},
      {noErr, noErr, ioErr, true, {"open for reading", "read 7", "close 7", "hints"}, 1},
  };
  for (const Case& c : cases) {
    const SInt16 before = CurResFile();
    // Log and boxes are emptied for each row, since both would otherwise go on from the row before
    // and the counts would not match.
    MovieScript::calls.clear();
    boxes.boxes.clear();
    MovieScript::openErr = c.open;
    MovieScript::readErr = c.read;
    MovieScript::closeErr = c.close;
    EXPECT_EQ(OpenMovieFromSpec(spec, calls) != nullptr, c.movie) << c.open << " " << c.read;
    EXPECT_EQ(MovieScript::calls, c.calls);
    EXPECT_EQ(boxes.boxes.size(), c.reports);
    EXPECT_EQ(CurResFile(), before);
  }
  // Without the movie layer's calls the open fails and says so.
  boxes.boxes.clear();
  // An empty set of calls counts as a failed open: no movie and one report, without a call through
  // an empty function.
  EXPECT_EQ(OpenMovieFromSpec(spec, MovieCalls{}), nullptr);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// ---- classic dialog items

class TwoItemDialog : public ClassicDialogItems {
 public:
  // The items are numbered from 1 and kept at index item - 1. The other methods do not check the
  // number, so the helpers under test have to ask here first: item 9 would reach past the two
  // texts.
  bool HasItem(SInt16 item) const override { return item == 1 || item == 2; }
  void GetItemText(SInt16 item, Str255 out) const override { PStrCopy(out, texts[item - 1]); }
  void SetItemText(SInt16 item, ConstStr255Param text) override { PStrCopy(texts[item - 1], text); }
  // Rect order is top, left, bottom, right: item 1 is 50 wide and 20 high, with its corner at (10,
  // 10).
  Rect GetItemRect(SInt16 item) const override {
    return item == 1 ? Rect{10, 10, 30, 60} : Rect{40, 10, 50, 20};
  }
  CGrafPtr GetDialogPort() const override { return port; }
  Str255 texts[2] = {{0}, {0}};
  // Null until the test has made a port to draw in; the text helpers do not need one.
  CGrafPtr port = nullptr;
};

TEST(ClassicDialogItemsTest, ItemsAreLookedUpFirstAndTheRingIsDrawnInTheDialogsPort) {
  TwoItemDialog dialog;
  SetDialogItemString(dialog, 2, PStr("frames"));
  SetDialogItemString(dialog, 9, PStr("nowhere"));  // no such item: nothing happens
  Str255 text;
  GetDialogItemString(dialog, 2, text);
  // The text comes back through the same item, so storing and reading are checked as a pair, and
  // item 9 then reads as an empty string and not as the text left in the buffer.
  EXPECT_EQ(Text(text), "frames");
  GetDialogItemString(dialog, 9, text);
  EXPECT_EQ(Text(text), "");
  Rect r;
  GetDialogItemRect(dialog, 1, r);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 60);

  // Two ports are needed to tell the dialog's own from the caller's: the ring belongs in `world`,
  // while `other` is current when the helper is called.
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 80, 80};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &bounds, nullptr, nullptr, 0), noErr);
  MacSetPort(world);
  // Erased first, because the checks below look for black and a new port's contents are not to be
  // relied on.
  EraseRect(&bounds);
  MacSetPort(other);
  dialog.port = world;
  // A pen of 5 in the caller's port. The ring is expected to be 3 pixels thick, so its pen has to
  // be set by the helper in the dialog's port and not taken from here.
  PenSize(5, 5);
  FrameDefaultButton(dialog, 1);
  GrafPtr current = nullptr;
  GetPort(&current);
  EXPECT_EQ(current, other);  // the caller's port again
  MacSetPort(world);
  // Reads a pixel of whichever port is current, which is why `world` is made current just before.
  auto black = [](SInt16 h, SInt16 v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c.red == 0 && c.green == 0 && c.blue == 0;
  };
  // Ring: item (10,10)-(60,30) grown by 4 is (6,6)-(64,34); a 3-pixel pen along its inside.
  EXPECT_TRUE(black(35, 6));
  // The pen covers the rows 6, 7 and 8, so 8 is black and 9 is not. At the bottom the frame ends
  // at 34 without including it, so 33 is the last black row.
  EXPECT_TRUE(black(35, 8));
  EXPECT_FALSE(black(35, 9));
  EXPECT_FALSE(black(35, 5));
  EXPECT_TRUE(black(35, 33));
  EXPECT_FALSE(black(35, 34));
  EXPECT_TRUE(black(6, 20));
  EXPECT_FALSE(black(9, 20));
  EXPECT_FALSE(black(6, 6));  // the corner is rounded
  // The pen is back to normal afterwards: a 1-pixel frame.
  Rect probe{70, 70, 76, 76};
  // A frame drawn with whatever pen the helper left: column 70 is black and 71 is not, so the pen
  // is 1 pixel wide and not the ring's 3.
  MacFrameRect(&probe);
  EXPECT_TRUE(black(70, 72));
  EXPECT_FALSE(black(71, 72));
  FrameDefaultButton(dialog, 9);  // no such item: nothing drawn, no failure
  MacSetPort(other);
  DisposeGWorld(world);
  DisposeGWorld(other);
}

// ---- the 8-bit screen palette

TEST(ScreenPaletteTest, ColoursAreTheTablesHighBytesAndABadTableGivesNone) {
  CTabHandle table = GetCTable(8);  // the standard 8-bit table: white first, black last
  ASSERT_NE(table, nullptr);
  std::vector<ScreenPaletteColor> colors = ScreenPaletteColors(table);
  // 256 entries for 8 bits, with white at index 0 and black at 255.
  ASSERT_EQ(colors.size(), 256u);
  EXPECT_EQ(colors[0].red, 255);
  EXPECT_EQ(colors[0].blue, 255);
  EXPECT_EQ(colors[255].red, 0);
  EXPECT_EQ(colors[255].green, 0);
  (**table).ctTable[3].rgb = RGBColor{0x12FF, 0x3400, 0x56AB};
  colors = ScreenPaletteColors(table);
  // The components of a table are 16 bits wide and the palette takes the upper 8: 0x12FF gives
  // 0x12, cut and not rounded up to 0x13.
  EXPECT_EQ(colors[3].red, 0x12);
  EXPECT_EQ(colors[3].green, 0x34);
  EXPECT_EQ(colors[3].blue, 0x56);
  // A count beyond what the block holds, or a negative one, reads nothing.
  (**table).ctSize = 300;
  // The size field is changed while the block stays as it was. Trusting 300 would read past the
  // 256 entries, so the function has to hold the count against the size of the block.
  EXPECT_TRUE(ScreenPaletteColors(table).empty());
  (**table).ctSize = -5;
  EXPECT_TRUE(ScreenPaletteColors(table).empty());
  (**table).ctSize = 15;
  // The field holds the highest index and not the count, so 15 means 16 colours.
  EXPECT_EQ(ScreenPaletteColors(table).size(), 16u);
  DisposeCTable(table);
  EXPECT_TRUE(ScreenPaletteColors(nullptr).empty());
  // The table handed out belongs to the caller, who disposes of it below.
  CTabHandle fallback = GetScreenPaletteTable();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(ScreenPaletteColors(fallback).size(), 256u);
  DisposeCTable(fallback);
}

// ---- the palettes from their view hierarchies

class Ear : public LListener {
 public:
  // Keeps the messages for later comparison, without the one a broadcaster sends when it is
  // destroyed; the palettes die during the test and would add that one to the list.
  void ListenToMessage(MessageT message, void*) override {
    if (message != msg_BroadcasterDied) heard.push_back(message);
  }
  std::vector<MessageT> heard;
};

TEST_F(DialogTest, PalettesAreHiddenFloatingWindowsThatCloseByHidingAndLinkTheirPanes) {
  // Declared before the palettes, so the listener outlives the controls that are linked to it.
  Ear app;
  // The colour panes find the application's colours up the chain, as the application lends them.
  const std::unique_ptr<PaletteColors> colors = NewAppPaletteColors();
  ColorPaletteServices colorServices = AppColorPaletteServices(*colors);
  ServiceSet lent;
  lent.Lend(&colorServices);
  top.LendServices(&lent);
  // Goes through the program's own table of palettes, so a palette added there is checked here as
  // well without a change to this loop.
  for (const PaletteInfo& info : kPalettes) {
    std::unique_ptr<PaletteWindow> palette = MakeClassPalette(info.ppob, &top);
    ASSERT_NE(palette, nullptr) << info.title;
    LWindow* window = palette->GetClassWindow();
    ASSERT_NE(dynamic_cast<FloatingPaletteWindow*>(window), nullptr) << info.title;
    EXPECT_TRUE(window->IsFloating());
    EXPECT_FALSE(palette->IsVisible());
    Str255 title;
    EXPECT_EQ(Text(window->GetDescriptor(title)), info.title);
    // Linking looks up the panes a palette's step names and throws when one is missing, so this
    // catches a view hierarchy that no longer fits the code.
    EXPECT_NO_THROW(LinkPalettePanes(info.palette, *window, app)) << info.title;
    palette->Show();
    EXPECT_TRUE(backend.StateOf(*window)->visible);
    // The close command reaches a window that stays allocated: it is asked for its visibility
    // right afterwards, and its panes are still used below.
    window->ObeyCommand(cmd_Close, nullptr);  // closing keeps the palette
    EXPECT_FALSE(palette->IsVisible());
    if (info.palette == Palette::ToolOptions) {
      auto* record = dynamic_cast<LControl*>(window->FindPaneByID('Rcpb'));
      ASSERT_NE(record, nullptr);
      // An arbitrary number given to the control, so that hearing it proves the link from this
      // very button to the listener.
      record->SetValueMessage(4711);
      record->SimulateHotSpotClick(1);
      auto* tspb = dynamic_cast<LControl*>(window->FindPaneByID('Tspb'));
      tspb->SetValueMessage(4712);
      tspb->SimulateHotSpotClick(1);
      // The list runs on over the palettes handled before, so the comparison also shows that
      // linking and hiding those sent nothing to the application.
      EXPECT_EQ(app.heard, (std::vector<MessageT>{4711, 4712}));
    }
    if (info.palette == Palette::Rotospline) {
      EXPECT_EQ(window->FindPaneByID(10)->GetValue(), 3);
    }
  }
  // A palette without the panes its step names: -1.
  std::unique_ptr<PaletteWindow> info = MakeClassPalette(5041, &top);
  // The panes of the tools are looked for in another palette's window, which does not have them.
  try {
    LinkPalettePanes(Palette::Tools, *info->GetClassWindow(), app);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
  EXPECT_EQ(MakeClassPalette(4321, &top), nullptr);  // no such view hierarchy
  // The lent set is a local and goes before the fixture's commander does, so the loan is ended
  // here.
  top.LendServices(nullptr);
}

// The Cineon export settings: the references shown truncated and the gamma with four decimals;
// OK stores what was typed (a gamma of 0 or an empty field as 1.00) and the mode's radio; Cancel
// leaves every setting.
TEST_F(DialogTest, CineonSettingsShowTheSettingsAndOKStoresTheFields) {
  // The keys to another field, then typed there.
  const auto into = [](PaneIDT field, const std::string& keys) {
    // Copies its arguments into the step, moves the keyboard and then types through the fixture's
    // Type, which checks that the field really has it.
    return [field, keys](LDialogBox& dialog) {
      LCommander::SwitchTarget(dynamic_cast<LEditText*>(dialog.FindPaneByID(field)));
      Type(field, keys)(dialog);
    };
  };
  CineonSettings settings;
  // The fraction shows whether the field cuts or rounds: 95.7 appears as 95.
  settings.blackRef = 95.7f;
  // The record keeps the gamma in percent and the field shows the plain factor, so 150 appears as
  // 1.5000 and 2.2 typed later is stored as 220.
  settings.gammaPercent = 150.0f;
  settings.scaleOnly = 1;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'BKrf'), "95");
                     EXPECT_EQ(PaneText(dialog, 'WTrf'), "685");
                     EXPECT_EQ(PaneText(dialog, 'Sclp'), "0");
                     EXPECT_EQ(PaneText(dialog, 'Dgam'), "1.5000");
                     EXPECT_EQ(dialog.FindPaneByID('SCLr')->GetValue(), 1);
                     EXPECT_EQ(dialog.FindPaneByID('VALr')->GetValue(), 0);
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID('BKrf'));
                   }),
                   Type('BKrf', "100"),
                   into('WTrf', "60017"),
                   into('Sclp', "12"),
                   Click('VALr'),
                   Click(kOK)};
  ASSERT_TRUE(RunCineonOutputDialog(settings, &top));
  EXPECT_EQ(settings.blackRef, 100.0f);
  // 60017 has five characters and the last one is dropped by the field, which leaves 6001.
  EXPECT_EQ(settings.whiteRef, 6001.0f);  // four characters reach the field
  EXPECT_EQ(settings.softClip, 12.0f);
  // This field was not typed into: 1.5000 read back and multiplied by 100 gives the 150 it began
  // with.
  EXPECT_EQ(settings.gammaPercent, 150.0f);
  EXPECT_EQ(settings.scaleOnly, 0);

  struct Case {
    const char* typed;
    float gammaPercent;
  };
  // 0 and an empty field both come back as 100 percent, since a gamma of 0 would be of no use in
  // the export. The set-up dialog further down keeps a 0.
  for (const Case& c : {Case{"0", 100.0f}, Case{"", 100.0f}, Case{"2.2", 220.0f}}) {
    backend.steps = {into('Dgam', c.typed), Click(kOK)};
    ASSERT_TRUE(RunCineonOutputDialog(settings, &top)) << c.typed;
    EXPECT_FLOAT_EQ(settings.gammaPercent, c.gammaPercent) << c.typed;
  }

  // Both references, the gamma and the mode are at values the steps then change, so a setting
  // written before OK would show in the comparisons.
  const CineonSettings before = settings;
  backend.steps = {Type('BKrf', "7"), into('Dgam', "3"), Click('SCLr'), Click(kCancel)};
  EXPECT_FALSE(RunCineonOutputDialog(settings, &top));
  EXPECT_EQ(settings.blackRef, before.blackRef);
  EXPECT_EQ(settings.gammaPercent, before.gammaPercent);
  EXPECT_EQ(settings.scaleOnly, before.scaleOnly);
}

// ---- the Cineon set-up

class CineonSetupTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Room of 64 MB for offscreen images, set to a fixed size so that the preview does not depend
    // on what the program's budget happens to be.
    SetGWorldBudgetForTesting(64u << 20);
    SetMessageBoxService(&boxes);
    ClearStandardFileActions();
    GrPortPtr port;
    // Rect order again: 3 rows of 4 pixels, so 16 bytes a row at 4 bytes a pixel and 12 pixels in
    // all.
    GraphicPort::NewOffscreen(port, Rect{0, 0, 3, 4}, kPixelFormatBGRA, 0, 1);
    {
      StLockPxls lock(port, kLockWrite, kLockWait);
      // The bytes written below differ along a row and from row to row, and the largest is 30 x 2
      // + 13 x 15 = 255, so none wraps around. Rows are stepped by the port's own row length,
      // which may be more than 16. The lock ends with the inner block, before the picture is
      // written to the file.
      auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (SInt32 y = 0; y < 3; ++y)
        for (SInt32 i = 0; i < 16; ++i)
          base[ptrdiff_t(y) * port->GetRowBytes() + i] = UInt8(30 * y + 13 * i);
    }
    // Every test of this fixture opens this small file as its footage; an ASSERT stops the test at
    // once if it could not be made.
    ASSERT_EQ(WriteCineonImage(dir.Spec("shot.cin"), CineonSettings(), port), noErr);
  }
  void TearDown() override {
    ClearStandardFileActions();
    SetMessageBoxService(nullptr);
    DialogTest::TearDown();
  }
  // Copies the visible pixels row by row and leaves out whatever padding the port keeps at a row's
  // end, so that two ports of the same picture compare equal even if their rows are stored at
  // different lengths.
  static std::vector<UInt8> Pixels(const GrPortPtr& port) {
    StLockPxls lock(port, kLockRead, kLockWait);
    const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    std::vector<UInt8> out;
    for (SInt32 y = 0; y < port->GetHeight(); ++y)
      out.insert(out.end(), base + ptrdiff_t(y) * port->GetRowBytes(),
                 base + ptrdiff_t(y) * port->GetRowBytes() + port->GetWidth() * 4);
    return out;
  }
  // The footage as the settings convert it.
  std::vector<UInt8> Converted(const CineonSettings& settings) const {
    // Reads the file through the program's own reader with the settings given. The preview is thus
    // compared with what an import would give and not with numbers written into the test.
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, 3, 4}, kPixelFormatBGRA, 0, 1);
    EXPECT_EQ(ReadCineonImage(dir.Spec("shot.cin"), settings, port), noErr);
    return Pixels(port);
  }
  ScriptedBackend::Step Previews(const CineonSettings& settings) const {
    // The settings are copied into the step, so the step keeps comparing with the values given
    // here even if the caller's record changes before it runs.
    return [this, settings](LDialogBox& dialog) {
      auto* view = dynamic_cast<GWorldView*>(dialog.FindPaneByID('Pimg'));
      ASSERT_NE(view, nullptr);
      // An empty image is caught before its pixels are locked, so a preview that was not made
      // fails with this line.
      ASSERT_FALSE(view->GetMainImage().IsEmpty());
      EXPECT_EQ(Pixels(view->GetMainImage()), Converted(settings));
    };
  }
  static ScriptedBackend::Step ValueFieldsEnabled(bool enabled) {
    // Fields and their captions are switched together: a caption left enabled could still be
    // dragged and change a field that is meant to rest.
    return [enabled](LDialogBox& dialog) {
      for (PaneIDT id : {'REDo', 'GRNo', 'BLUo', 'BKrf', 'WTrf', 'Sclp', 'Dgam', 'RedT', 'GrnT',
                         'BluT', 'BlkT', 'WhtT', 'SofT'})
        EXPECT_EQ(dialog.FindPaneByID(id)->IsEnabled(), enabled) << id;
    };
  }
  // A press on the caption, dragged `dh` pixels across and let go.
  static ScriptedBackend::Step Drag(PaneIDT caption, SInt16 dh) {
    return [caption, dh](LDialogBox& dialog) {
      auto* rub = dynamic_cast<RubText*>(dialog.FindPaneByID(caption));
      ASSERT_NE(rub, nullptr) << caption;
      // Three positions: the press, halfway and the end. The scripted mouse exists for this step
      // alone and the press starts at the same point (100, 5), so the distance dragged is exactly
      // `dh`.
      uitest::ScriptedMouse mouse(
          {{100, 5, 0}, {SInt16(100 + dh / 2), 5, 0}, {SInt16(100 + dh), 5, 0}});
      SMouseDownEvent press{};
      press.whereWindow = Point{5, 100};
      rub->ClickSelf(press);
    };
  }
  // The three radios exclude one another, so the one named has to be on and the other two off.
  static ScriptedBackend::Step Mode(PaneIDT on) {
    return [on](LDialogBox& dialog) {
      for (PaneIDT id : {'VALr', 'SCLr', 'LUTr'})
        EXPECT_EQ(dialog.FindPaneByID(id)->GetValue(), id == on ? 1 : 0) << id;
    };
  }
  // The default settings with a red offset and a gamma in percent, for expected values that differ
  // from the defaults in few fields.
  static CineonSettings Curve(SInt32 red, float gamma) {
    CineonSettings s;
    s.redOffset = red;
    s.gammaPercent = gamma;
    return s;
  }
  // Opens the set-up on the fixture's footage. The record passed in is both the start and, on OK,
  // the result.
  bool Run(CineonSettings& settings) {
    return RunCineonSetupDialog(dir.Spec("shot.cin"), settings, &top);
  }
  TempDir dir;
  RecordingMessageBoxService boxes;
};

// The fields show the settings, the preview the footage as they convert it; Update and the mode
// follow what is typed; OK stores the fields and the mode, Cancel nothing.
TEST_F(CineonSetupTest, ShowsAndPreviewsTheSettingsAndOKStoresTheFields) {
  // The black reference shows how the preview is fed. It opens with the record's own 95.7, though
  // the field says 95; once Update has read the fields, the preview follows the 95, and that is
  // also what OK stores.
  CineonSettings settings = Curve(12, 150);
  settings.blackRef = 95.7f;
  backend.steps = {Look([this](LDialogBox& dialog) {
                     const std::pair<PaneIDT, const char*> shown[] = {
                         {'REDo', "12"},  {'GRNo', "0"}, {'BLUo', "0"},     {'BKrf', "95"},
                         {'WTrf', "685"}, {'Sclp', "0"}, {'Dgam', "1.5000"}};
                     for (const auto& [id, text] : shown) EXPECT_EQ(PaneText(dialog, id), text);
                     EXPECT_FALSE(dialog.FindPaneByID('LUTr')->IsEnabled());  // no table
                     EXPECT_EQ(backend.FocusedControl(), dialog.FindPaneByID('REDo'));
                   }),
                   Mode('VALr'),
                   Previews(settings),
                   Type('REDo', "-20"),
                   Into('Dgam', "2.2"),
                   Click('Updt'),
                   Previews([] {
                     CineonSettings s = Curve(-20, 220);
                     s.blackRef = 95;
                     return s;
                   }()),
                   Click('SCLr'),
                   ValueFieldsEnabled(false),
                   Previews([] {
                     // The switch to scale mode previews at once, without Update. The offset and
                     // the gamma keep their typed values in the disabled fields, ready for the way
                     // back to Values.
                     CineonSettings s = Curve(-20, 220);
                     s.blackRef = 95;
                     s.scaleOnly = 1;
                     return s;
                   }()),
                   Click('VALr'),
                   ValueFieldsEnabled(true),
                   Click(900)};
  // The last mode pressed is Values, so both mode flags are expected to be 0.
  ASSERT_TRUE(Run(settings));
  EXPECT_EQ(settings.redOffset, -20);
  EXPECT_EQ(settings.blackRef, 95.0f);
  EXPECT_FLOAT_EQ(settings.gammaPercent, 220.0f);
  EXPECT_EQ(settings.scaleOnly, 0);
  EXPECT_EQ(settings.useLookupTable, 0);

  // Default puts the curve's defaults back and previews them; a gamma of 0 stays 0 here.
  backend.steps = {Click('SCLr'),
                   Click('Dflt'),
                   Mode('VALr'),
                   ValueFieldsEnabled(true),
                   Previews(CineonSettings()),
                   Into('Dgam', "0"),
                   Click(900)};
  ASSERT_TRUE(Run(settings));
  EXPECT_EQ(settings.redOffset, 0);
  // In contrast to the export dialog, which turns a 0 into 100 percent.
  EXPECT_EQ(settings.gammaPercent, 0.0f);

  // Typing, a change of mode and Default all happen before Cancel, so none of the three may write
  // to the caller's record.
  const CineonSettings before = Curve(5, 130);
  settings = before;
  backend.steps = {Type('REDo', "99"), Click('SCLr'), Click('Dflt'), Click(901)};
  EXPECT_FALSE(Run(settings));
  EXPECT_TRUE(CineonSettingsEqual(settings, before));
}

// The histogram counts the preview as converted, luminance first; the popup picks the channel
// and a new conversion counts again.
TEST_F(CineonSetupTest, TheHistogramCountsThePreviewInTheChannelChosen) {
  // Counts one byte of each 4-byte pixel into 256 bins. The pixels are stored as B, G, R, A, so
  // byte 2 is red.
  auto counts = [](const std::vector<UInt8>& pixels, int byte) {
    std::vector<uint32_t> out(256);
    for (size_t i = 0; i < pixels.size(); i += 4) ++out[pixels[i + size_t(byte)]];
    return out;
  };
  // Makes a step for one channel. The picture is converted again inside the step, and the
  // histogram has to match it bin by bin for red; for the luminance the channel and the total are
  // checked.
  auto shows = [&](SInt32 channel, const CineonSettings& settings) {
    return Look([=](LDialogBox& dialog) {
      auto* pane = dynamic_cast<HistogramPane*>(dialog.FindPaneByID('HiPn'));
      ASSERT_NE(pane, nullptr);
      EXPECT_EQ(pane->GetChannel(), channel);
      const colour::HistogramChannel* h = pane->GetChannelHistogram(channel);
      ASSERT_NE(h, nullptr);
      // 4 x 3 pixels of footage: each pixel is counted once.
      EXPECT_EQ(h->total, 12);
      if (channel == HistogramPane::kRed) {
        const std::vector<uint32_t> want = counts(Converted(settings), 2);
        EXPECT_EQ(std::vector<uint32_t>(h->counts, h->counts + 256), want);
      }
    });
  };
  CineonSettings settings;
  // After the pop-up has moved to red, the last check repeats the red one with an offset of -300:
  // the channel chosen has to survive the new conversion, and the counts have to change with it.
  backend.steps = {shows(HistogramPane::kLuminance, settings),
                   Look([](LDialogBox& dialog) { dialog.FindPaneByID('POP3')->SetValue(2); }),
                   shows(HistogramPane::kRed, settings),
                   Into('REDo', "-300"),
                   Click('Updt'),
                   shows(HistogramPane::kRed, Curve(-300, 100)),
                   Click(901)};
  EXPECT_FALSE(Run(settings));
}

// A drag across a caption changes its field, one unit a pixel, held to the caption's range; OK
// stores what the fields then show.
TEST_F(CineonSetupTest, CaptionsDragTheirFieldsWithinTheirRanges) {
  // The drags start from the default fields, black 95, white 685 and the rest 0, and each goes on
  // from what the one before left. Black runs 95, 105, 95, 105 and then to 0, since 105 - 500 is
  // below its range.
  CineonSettings settings;
  const struct {
    PaneIDT caption, field;
    SInt16 dh;
    const char* shown;
  } drags[] = {
      {'BlkT', 'BKrf', 10, "105"},    {'BlkT', 'BKrf', -10, "95"}, {'BlkT', 'BKrf', 10, "105"},
      {'WhtT', 'WTrf', -85, "600"},   {'SofT', 'Sclp', 200, "50"}, {'RedT', 'REDo', -3000, "-1024"},
      {'GrnT', 'GRNo', 3000, "1024"}, {'BluT', 'BLUo', 7, "7"},    {'BlkT', 'BKrf', -500, "0"}};
  backend.steps.clear();
  // A look follows each drag in a round of its own, so a wrong step is named by its distance and
  // not found only in the final record.
  for (const auto& d : drags) {
    backend.steps.push_back(Drag(d.caption, d.dh));
    backend.steps.push_back(Look([d](LDialogBox& dialog) {
      EXPECT_EQ(PaneText(dialog, d.field), d.shown) << "after a drag of " << d.dh;
    }));
  }
  backend.steps.push_back(Click(900));
  ASSERT_TRUE(Run(settings));
  // The stored numbers are the ends of the ranges where a drag went beyond them: 50 for the soft
  // clip, -1024 and 1024 for the offsets.
  EXPECT_EQ(settings.blackRef, 0.0f);
  EXPECT_EQ(settings.whiteRef, 600.0f);
  EXPECT_EQ(settings.softClip, 50.0f);
  EXPECT_EQ(settings.redOffset, -1024);
  EXPECT_EQ(settings.greenOffset, 1024);
  EXPECT_EQ(settings.blueOffset, 7);
}

// Set-up files save what the fields show and load into them; a text table becomes the mode and,
// at OK, the caller's table; a table that does not load, or a damaged set-up, is said and the
// dialog stays open; Cancel keeps the caller's own table.
TEST_F(CineonSetupTest, SetupFilesAndTextTablesLoadAndSave) {
  CineonSettings settings;
  // The answers of the file dialog are taken when Save is clicked, so they are queued before the
  // set-up opens.
  QueueStandardFileActions({SFScriptAction::TypeName(dir.Path("mine")), SFScriptAction::Confirm()});
  backend.steps = {Into('Dgam', "3"), Click('Save'), Click(901)};
  EXPECT_FALSE(Run(settings));
  CineonSettings saved;
  // The file is read back with the program's own reader. The dialog itself was cancelled, so the
  // file is the one place the typed gamma of 3 can have gone.
  ASSERT_EQ(ReadCineonSetupFile(dir.Spec("mine.cnf"), saved), noErr);  // typed without extension
  EXPECT_FLOAT_EQ(saved.gammaPercent, 300.0f);

  // A set-up with its scale flag previews in scale mode while Values is shown; OK takes the radio.
  CineonSettings file = Curve(40, 180);
  // A second field that differs from the defaults, so the look after Load can tell that the file's
  // values reached the fields.
  file.blackRef = 100;
  file.scaleOnly = 1;
  WriteCineonSetupFile(dir.Spec("scaled.cnf"), file);
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("scaled.cnf")), SFScriptAction::Confirm()});
  // Scale mode is chosen before the load, so that finding Values on afterwards shows that Load
  // moved the radio and did not merely leave it.
  backend.steps = {Click('SCLr'),
                   Click('Load'),
                   Look([](LDialogBox& dialog) {
                     EXPECT_EQ(PaneText(dialog, 'BKrf'), "100");
                     EXPECT_EQ(PaneText(dialog, 'Dgam'), "1.8000");
                   }),
                   Mode('VALr'),
                   ValueFieldsEnabled(true),
                   Previews(file),
                   Click(900)};
  ASSERT_TRUE(Run(settings));
  EXPECT_EQ(settings.blackRef, 100.0f);
  EXPECT_EQ(settings.redOffset, 40);
  // The file's flag was 1 and the preview honoured it, but the radio on at OK was Values, and the
  // radio is what counts.
  EXPECT_EQ(settings.scaleOnly, 0);

  // The header names 3 channels of 1024 entries, so 3072 numbers have to follow.
  const std::string lut = "LUT: 3 1024\n\n";
  std::string text = lut;
  // Falls from 255 to 0 and starts over every 256 entries, so it cannot be taken for a table that
  // leaves the picture as it is.
  for (int i = 0; i < 3072; ++i) text += std::to_string(255 - i % 256) + "\n";
  dir.Write("neg.lut", std::vector<UInt8>(text.begin(), text.end()));
  CineonSettings negative;
  // The same table built in memory, so that both the preview and the table handed back can be
  // compared with it.
  negative.lookupTable = std::make_shared<CineonTable>();
  for (UInt32 i = 0; i < 3072; ++i) (*negative.lookupTable)[i] = 255 - i % 256;
  negative.useLookupTable = 1;
  negative.tableChannels = 3;
  negative.tableEntries = 1024;
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("neg.lut")), SFScriptAction::Confirm()});
  backend.steps = {
      Click('Load'),
      Mode('LUTr'),
      ValueFieldsEnabled(false),
      Look([](LDialogBox& dialog) { EXPECT_TRUE(dialog.FindPaneByID('LUTr')->IsEnabled()); }),
      Previews(negative),
      Click(900)};
  settings = CineonSettings();
  // The settings started without a table, so the one found afterwards came from the dialog; it is
  // compared entry by entry.
  ASSERT_TRUE(Run(settings));
  ASSERT_NE(settings.lookupTable, nullptr);
  EXPECT_EQ(*settings.lookupTable, *negative.lookupTable);
  EXPECT_EQ(settings.useLookupTable, 1);
  EXPECT_EQ(settings.tableChannels, 3u);
  EXPECT_EQ(settings.tableEntries, 1024u);

  // With the table: it is the mode at the start; a new load is Cancelled away.
  const std::shared_ptr<CineonTable> own = settings.lookupTable;
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("neg.lut")), SFScriptAction::Confirm()});
  backend.steps = {Mode('LUTr'), ValueFieldsEnabled(false), Click('VALr'), Click('Load'),
                   Click(901)};
  EXPECT_FALSE(Run(settings));
  // Compares the pointers and not the contents: the cancelled load read the same file, so an equal
  // table would prove nothing, while the same object shows that the caller's own was kept.
  EXPECT_EQ(settings.lookupTable, own);
  EXPECT_EQ(settings.useLookupTable, 1);

  // A file that is no table: said, no table left, and OK leaves the caller without one.
  dir.Write("bad.lut", {'1', '\n', '2', '\n'});
  dir.Write("bad.cnf", {0, 0, 0, 1, 0, 0});
  // Two loads from one queue: the first Load click takes the first pair of answers, the second
  // click the other.
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("bad.lut")), SFScriptAction::Confirm(),
       SFScriptAction::ChooseFile(dir.Path("bad.cnf")), SFScriptAction::Confirm()});
  // The dialog opens with the table from the runs above. The failed load takes that table away as
  // well, so its radio is disabled, the mode goes to Values and the preview is the plain default
  // one.
  backend.steps = {Click('Load'),
                   Look([this](LDialogBox& dialog) {
                     ASSERT_EQ(boxes.boxes.size(), 1u);
                     EXPECT_EQ(boxes.boxes[0].text, "Not a valid Flame Lookup Table file.");
                     EXPECT_FALSE(dialog.FindPaneByID('LUTr')->IsEnabled());
                   }),
                   Mode('VALr'),
                   Previews(CineonSettings()),
                   Click('Load'),
                   Look([this](LDialogBox&) {
                     // The box count tells the two reports apart: the second load adds one box,
                     // and the first is still at index 0.
                     ASSERT_EQ(boxes.boxes.size(), 2u);
                     EXPECT_EQ(boxes.boxes[1].text,
                               "Cineon set-up \"bad.cnf\": 6 bytes, version 1 needs 48");
                   }),
                   Click(900)};
  // OK still works after two failed loads, and the caller's record then carries no table and no
  // flag for one.
  ASSERT_TRUE(Run(settings));
  EXPECT_EQ(settings.lookupTable, nullptr);
  EXPECT_EQ(settings.useLookupTable, 0);
}

// The custom kernel dialog over the program's one kernel record.
class CustomKernelTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ClearStandardFileActions();
    // Even places hold their index and odd ones its negative: 0, -1, 2, -3 up to 24. No two are
    // equal, so a cell shown in the wrong place is noticed.
    for (size_t i = 0; i < 25; ++i) kernel.weights[i] = int16_t(i % 2 == 0 ? i : -int(i));
    // Not the 1 and 0 that the dialog opens with, so the tests can tell the record's values from
    // those.
    kernel.scale = 9;
    kernel.offset = 10;
  }
  void TearDown() override {
    ClearStandardFileActions();
    DialogTest::TearDown();
  }
  // Cells 1..25 show the weights row by row, 26 the scale and 27 the offset.
  static ScriptedBackend::Step Shows(const imageops::KernelFileRecord& want) {
    // The expected record is copied into the step. The weights are stored from index 0 and the
    // cells numbered from 1, so cell 13 is weights[12].
    return [want](LDialogBox& dialog) {
      for (PaneIDT n = 1; n <= 25; ++n)
        EXPECT_EQ(PaneText(dialog, n), std::to_string(want.weights[size_t(n - 1)])) << "cell " << n;
      EXPECT_EQ(PaneText(dialog, 26), std::to_string(want.scale));
      EXPECT_EQ(PaneText(dialog, 27), std::to_string(want.offset));
    };
  }
  imageops::KernelFileRecord kernel;
  TempDir dir;
};

// Every opening shows the weights last confirmed with scale 1 and offset 0; OK stores the cells
// (an empty one as 0), Cancel after editing leaves the record.
TEST_F(CustomKernelTest, OpensOnTheConfirmedWeightsWithScaleOneAndOffsetZero) {
  // What the dialog should show is the record with scale and offset replaced: the stored 9 and 10
  // are not offered again.
  imageops::KernelFileRecord shown = kernel;
  shown.scale = 1;
  shown.offset = 0;
  backend.steps = {Look([](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "Custom Kernel");
                     EXPECT_TRUE(dynamic_cast<LEditText*>(dialog.FindPaneByID(1))->IsTarget());
                   }),
                   Shows(shown),
                   Into(13, "-12"),
                   Into(25, ""),
                   Into(26, "16"),
                   Into(27, "-3"),
                   Click(900)};
  ASSERT_TRUE(RunCustomKernelDialog(kernel));
  // Built from what was shown and not from the record, so cells that were not typed into are also
  // held to what they displayed.
  imageops::KernelFileRecord confirmed = shown;
  confirmed.weights[12] = -12;
  confirmed.weights[24] = 0;
  confirmed.scale = 16;
  confirmed.offset = -3;
  EXPECT_EQ(kernel.weights, confirmed.weights);
  EXPECT_EQ(kernel.scale, 16);
  EXPECT_EQ(kernel.offset, -3);

  // The next opening: the same weights, scale and offset back to 1 and 0.
  shown = confirmed;
  // The record now holds 16 and -3 from the run before, and the dialog must open on 1 and 0 all
  // the same.
  shown.scale = 1;
  shown.offset = 0;
  backend.steps = {Shows(shown), Into(1, "77"), Click(901)};
  EXPECT_FALSE(RunCustomKernelDialog(kernel));
  // Cell 1 was changed to 77 before Cancel; the weights are still those confirmed in the first
  // run.
  EXPECT_EQ(kernel.weights, confirmed.weights);
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

// Save writes the 54 bytes of the fields as shown (negative values too) and Load puts a file's
// kernel into the fields only: the record changes at OK, not at Cancel. A cancelled file dialog
// keeps the kernel dialog open and unchanged; a short file ends it with the end-of-file error, a
// longer one loads its first 54 bytes.
TEST_F(CustomKernelTest, KernelFilesSaveTheFieldsAndLoadIntoThemOnly) {
  QueueStandardFileActions({SFScriptAction::TypeName(dir.Path("edge")), SFScriptAction::Confirm()});
  // Pane 29 saves and 28 loads. The Cancel after Save shows that the file is written at once and
  // does not wait for OK.
  backend.steps = {Into(7, "-99"), Into(26, "4"), Click(29), Click(901)};
  EXPECT_FALSE(RunCustomKernelDialog(kernel));
  imageops::KernelFileRecord saved = kernel;
  saved.weights[6] = -99;
  saved.scale = 4;
  // The file gets the 0 shown in the cell and not the 10 of the record.
  saved.offset = 0;
  const std::vector<uint8_t> bytes = dir.Read("edge.8BCK");  // the extension added
  // An ASSERT, because the comparison below runs over as many bytes as the file has and needs the
  // expected ones to be as many.
  ASSERT_EQ(bytes.size(), imageops::kKernelFileSize);
  const auto expected = imageops::WriteKernelFile(saved);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
  EXPECT_EQ(kernel.weights[6], 6);  // saving changed only the file

  imageops::KernelFileRecord other;
  // Runs from 100 down to 100 - 24 x 7 = -68, so both signs are read back from the file.
  for (size_t i = 0; i < 25; ++i) other.weights[i] = int16_t(100 - int(i) * 7);
  other.scale = -2;
  other.offset = 300;
  const auto otherBytes = imageops::WriteKernelFile(other);
  std::vector<uint8_t> longer(otherBytes.begin(), otherBytes.end());
  // Three bytes more than a kernel takes; they are to be ignored.
  longer.insert(longer.end(), {1, 2, 3});
  dir.Write("long.8BCK", longer);
  const imageops::KernelFileRecord before = kernel;
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("long.8BCK")), SFScriptAction::Confirm()});
  backend.steps = {Click(28), Shows(other), Click(901)};
  EXPECT_FALSE(RunCustomKernelDialog(kernel));
  EXPECT_EQ(kernel.weights, before.weights);

  // A single Cancel is queued for the file dialog; the OK that follows belongs to the kernel
  // dialog, which has to be still open for it.
  QueueStandardFileActions({SFScriptAction::Cancel()});
  imageops::KernelFileRecord shown = before;
  shown.scale = 1;
  shown.offset = 0;
  backend.steps = {Click(28), Shows(shown), Click(900)};
  EXPECT_TRUE(RunCustomKernelDialog(kernel));
  // Weights only: with the fields unchanged, OK stores the scale 1 and offset 0 that were shown.
  EXPECT_EQ(kernel.weights, before.weights);

  // One byte short of the 54 needed.
  dir.Write("short.8BCK", std::vector<uint8_t>(53, 1));
  QueueStandardFileActions(
      {SFScriptAction::ChooseFile(dir.Path("short.8BCK")), SFScriptAction::Confirm()});
  // No closing step is queued, since the exception from the load is expected to end the dialog.
  backend.steps = {Click(28)};
  try {
    RunCustomKernelDialog(kernel);
    ADD_FAILURE() << "a 53-byte kernel file loaded";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), eofErr);
  }
  // The window is gone although the call was left by an exception, and the weights are as they
  // were.
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
  EXPECT_EQ(kernel.weights, before.weights);
}

// Field Blending: the radios start from the flags; OK stores them, Cancel does not.
TEST_F(DialogTest, FieldBlendingShowsTheFlagsAndOKStoresTheRadios) {
  struct Case {
    bool lower, interpolate;
    PaneIDT fieldClick, conversionClick;
    bool wantLower, wantInterpolate;
  };
  // The first two rows change both radios, one in each direction. The third presses a field radio
  // that is already on, which has to stay on.
  const Case cases[] = {
      {false, false, 'Evef', 'Intf', true, true},
      {true, true, 'Oddf', 'Dupf', false, false},
      {true, false, 'Evef', 'Intf', true, true},
  };
  for (const Case& c : cases) {
    bool lower = c.lower, interpolate = c.interpolate;
    backend.steps = {Look([&c](LDialogBox& dialog) {
                       EXPECT_EQ(dialog.FindPaneByID('Evef')->GetValue(), c.lower ? 1 : 0);
                       EXPECT_EQ(dialog.FindPaneByID('Oddf')->GetValue(), c.lower ? 0 : 1);
                       EXPECT_EQ(dialog.FindPaneByID('Intf')->GetValue(), c.interpolate ? 1 : 0);
                       EXPECT_EQ(dialog.FindPaneByID('Dupf')->GetValue(), c.interpolate ? 0 : 1);
                     }),
                     Click(c.fieldClick), Click(c.conversionClick), Click(901)};
    // The cancelled run comes first and uses the same clicks, so the variables still hold the
    // row's start for the run that ends with OK.
    EXPECT_FALSE(RunFieldBlendingDialog(lower, interpolate));
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(interpolate, c.interpolate);
    backend.steps = {Click(c.fieldClick), Click(c.conversionClick), Click(900)};
    EXPECT_TRUE(RunFieldBlendingDialog(lower, interpolate));
    EXPECT_EQ(lower, c.wantLower);
    EXPECT_EQ(interpolate, c.wantInterpolate);
  }
}

// 3:2 Pulldown opens on the state the canvas remembers: a clip made by removal is offered
// insertion, anything else removal, at the remembered phase and field.
TEST(PulldownProposal, AClipMadeByRemovalIsOfferedInsertionAtItsPhaseAndField) {
  struct Case {
    SInt32 mode, phase, field, direction, format, wantField;
  } cases[] = {{0, 3, 1, 1, 1, 0}, {1, 0, 0, 1, 1, 0}, {1, 4, 1, 1, 5, 1}, {2, 2, 1, 0, 3, 1}};
  for (const Case& c : cases) {
    // The format counts from 1, so a remembered phase 4 gives format 5. The row with mode 0 shows
    // that its phase 3 and field 1 are not taken over: it proposes format 1 and the lower field.
    const PulldownChoice choice = ProposePulldown(c.mode, c.phase, c.field);
    EXPECT_EQ(choice.direction, c.direction) << "mode " << c.mode;
    EXPECT_EQ(choice.format, c.format) << "mode " << c.mode;
    EXPECT_EQ(choice.field, c.wantField) << "mode " << c.mode;
  }
}

// The format buttons draw pictures into ports of their own.
class PulldownDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The pictures' ports come out of this budget; a fixed 64 MB keeps the drawing independent of
    // what is set elsewhere.
    SetGWorldBudgetForTesting(64u << 20);
    SetMessageBoxService(&boxes);
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    DialogTest::TearDown();
  }
  RecordingMessageBoxService boxes;
};

// A picture button draws its picture at the picture's own size, centred on its face (the frame
// read from the picture's big-endian bytes): phase 0's selected button shows A whole in its first
// frame and B|C striped in its third.
TEST_F(PulldownDialogTest, AFormatButtonDrawsItsPictureAtItsOwnSize) {
  PulldownChoice choice;
  backend.steps = {
      Look([](LDialogBox& dialog) {
        const Rect face = dialog.FindPaneByID(6)->GetFrameRect();
        // The image is taken from the buttons' cache and not from a screen: the headless window
        // shows nothing, but drawing the button has left its picture there. An empty entry means
        // the button was not drawn.
        const auto* drawn = CButton::ImageCache().Find(23005, 'PICT', true, true);
        ASSERT_NE(drawn, nullptr);
        StLockPxls lock(drawn->image, kLockRead, kLockWait);
        const Rect bounds = drawn->image->Bounds();
        // Addresses the image by the dialog's coordinates: the image's own corner is subtracted
        // first, and byte 2 of a B, G, R, A pixel is red.
        auto red = [&](int x, int y) {
          return int(reinterpret_cast<const UInt8*>(
              lock.GetBaseAddr())[size_t(y - bounds.top) * drawn->image->GetRowBytes() +
                                  size_t(x - bounds.left) * 4 + 2]);
        };
        // The picture (60 x 22) centred on the 62 x 28 face.
        const int left = face.left + 1, top = face.top + 3;
        // A frame in the picture is 12 pixels wide, so 6 lies in the first and 30 in the third.
        // Rows 2 and 4 belong to the two different stripes of a mixed frame.
        EXPECT_EQ(red(left + 6, top + 2), 220) << "A, whole";
        EXPECT_EQ(red(left + 30, top + 2), 40) << "B's rows of B|C";
        EXPECT_EQ(red(left + 30, top + 4), 50) << "C's rows of B|C";
      }),
      Click(901)};
  EXPECT_FALSE(RunPulldownDialog(PulldownAnalyzer(), choice));
}

// The format buttons' pictures draw whole at their size: in phase k's picture the frames from
// position k of the cycle A, A|B, B|C, C, D, a mixed frame striped in its two frames' colours,
// pale while off (23000 + k) and full while on (23005 + k).
TEST_F(PulldownDialogTest, EachFormatPictureShowsTheCycleFromItsPhase) {
  const Rect frame{0, 0, 22, 60};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &frame, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  // The current port and device are kept, because the drawing needs `world` as the target and
  // later tests expect the earlier one.
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  // The red byte of each film frame's colour, pale and full.
  const int kRed[2][4] = {{241, 169, 173, 245}, {220, 40, 50, 230}};
  // For each frame of the cycle the two film frames whose rows it shows, with A to D as 0 to 3; a
  // whole frame names the same one twice.
  const int kCycle[5][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 3}};
  for (int on = 0; on < 2; ++on)
    for (int phase = 0; phase < 5; ++phase) {
      const SInt16 id = SInt16(23000 + 5 * on + phase);
      PicHandle picture = GetPicture(id);
      ASSERT_NE(picture, nullptr) << id;
      Rect got{};
      EXPECT_EQ(GetPictureFrame(picture, &got), noErr);
      EXPECT_EQ(got.right - got.left, 60) << id;
      EXPECT_EQ(got.bottom - got.top, 22) << id;
      // Drawn into the same port each time without erasing; the picture has the port's size and
      // covers what the one before left.
      DrawPicture(picture, &frame);
      EXPECT_EQ(QDError(), noErr) << id;
      ReleaseResource(reinterpret_cast<Handle>(picture));
      PixMapPtr pixels = *GetGWorldPixMap(world);
      auto red = [&](int x, int y) {
        return int(reinterpret_cast<const UInt8*>(
            pixels->baseAddr)[y * size_t(QTGetPixMapPtrRowBytes(pixels)) + size_t(x) * 4 + 2]);
      };
      for (int cell = 0; cell < 5; ++cell) {
        // The middle of a 12-pixel frame after a border of 1: the third one, cell 2, is read at x
        // = 30.
        const int x = 1 + cell * 12 + 5;
        // The cycle starts at the phase and wraps around: phase 3 shows C, D, A, A|B, B|C.
        const int* shown = kCycle[(phase + cell) % 5];
        EXPECT_EQ(red(x, 2), kRed[on][shown[0]]) << id << " cell " << cell;
        EXPECT_EQ(red(x, 4), kRed[on][shown[1]]) << id << " cell " << cell;
      }
    }
  // The old port is made current again before the one drawn into is disposed of.
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

// The dialog shows the choice (the format button of phase k is pane 6 + k, phase 4's pane 5);
// OK reads the buttons back, Cancel keeps the choice.
TEST_F(PulldownDialogTest, ShowsTheChoiceAndOKReadsTheButtons) {
  struct Case {
    PulldownChoice start;
    std::vector<PaneIDT> clicks;
    PulldownChoice want;
  };
  // The three numbers are direction, format and field. The second row changes all three, the third
  // changes them back to other values, and the last presses one format button and must keep
  // direction and field.
  const Case cases[] = {
      {{1, 1, 0}, {}, {1, 1, 0}},
      {{1, 1, 0}, {2, 5, 'UppF'}, {0, 5, 1}},
      {{0, 5, 1}, {1, 9, 'LowF'}, {1, 4, 0}},
      {{0, 3, 0}, {6}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Format 5 has pane 5, while the formats 1 to 4 follow from pane 6 on, so 5 + format works for
    // those four.
    const PaneIDT shownButton = c.start.format == 5 ? 5 : 5 + c.start.format;
    PulldownChoice choice = c.start;
    backend.steps = {Look([&](LDialogBox& dialog) {
                       EXPECT_EQ(dialog.FindPaneByID(1)->GetValue(), c.start.direction);
                       EXPECT_EQ(dialog.FindPaneByID(2)->GetValue(), 1 - c.start.direction);
                       for (PaneIDT id = 5; id <= 9; ++id)
                         EXPECT_EQ(dialog.FindPaneByID(id)->GetValue(), id == shownButton ? 1 : 0)
                             << "format button " << id;
                       // Field 1 is the upper one; the two radios have to show opposite values.
                       EXPECT_EQ(dialog.FindPaneByID('UppF')->GetValue(), c.start.field);
                       EXPECT_EQ(dialog.FindPaneByID('LowF')->GetValue(), 1 - c.start.field);
                     }),
                     Click(901)};
    // A cancelled run comes first with no change made; the second run then starts from the same
    // choice.
    EXPECT_FALSE(RunPulldownDialog(PulldownAnalyzer(), choice));
    EXPECT_EQ(choice.format, c.start.format);
    backend.steps.clear();
    for (PaneIDT id : c.clicks) backend.steps.push_back(Click(id));
    backend.steps.push_back(Click(900));
    EXPECT_TRUE(RunPulldownDialog(PulldownAnalyzer(), choice));
    EXPECT_EQ(choice.direction, c.want.direction);
    EXPECT_EQ(choice.format, c.want.format);
    EXPECT_EQ(choice.field, c.want.field);
  }
}

// Analyze runs only for Video to Film: it selects the phase and field found, or says it could
// not and proposes phase 0 and the lower field.
TEST_F(PulldownDialogTest, AnalyzeSelectsWhatItFoundOrSaysItCouldNot) {
  bool found = true;
  int asked = 0;
  // Stands in for the analysis of a clip. It fills in phase 4 and the upper field even when it
  // answers false, so the second half of the test can show that these are not used after a
  // failure.
  const PulldownAnalyzer analyze = [&](SInt32& phase, SInt32& field) {
    ++asked;
    phase = 4;
    field = 1;
    return found;
  };
  // Direction 1, Video to Film, for which Analyze is enabled; format and field differ from what
  // the analysis will find.
  PulldownChoice choice{1, 2, 0};
  backend.steps = {
      Look([](LDialogBox& dialog) { EXPECT_TRUE(dialog.FindPaneByID(4)->IsEnabled()); }),
      Click(4),
      Look([](LDialogBox& dialog) {
        EXPECT_EQ(dialog.FindPaneByID(5)->GetValue(), 1) << "phase 4's button";
        EXPECT_EQ(dialog.FindPaneByID(7)->GetValue(), 0);
        EXPECT_EQ(dialog.FindPaneByID('UppF')->GetValue(), 1);
      }),
      Click(2),
      Look([](LDialogBox& dialog) {
        EXPECT_FALSE(dialog.FindPaneByID(4)->IsEnabled()) << "Analyze with Film to Video";
      }),
      Click(1),
      Click(900)};
  EXPECT_TRUE(RunPulldownDialog(analyze, choice));
  // One click, one analysis: opening the dialog and switching the direction back and forth must
  // not start another.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(choice.format, 5);
  EXPECT_EQ(choice.field, 1);

  found = false;
  // Starts from format 3 and the upper field, so that the fallback to format 1 and the lower field
  // is a visible change.
  choice = PulldownChoice{1, 3, 1};
  backend.steps = {Click(4), Click(900)};
  EXPECT_TRUE(RunPulldownDialog(analyze, choice));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Couldn't analyze clip properly.");
  EXPECT_EQ(choice.format, 1);
  EXPECT_EQ(choice.field, 0);
}

// FrameTime Adjustment: the graph of view 22017 takes the keys, spans the film and shows whole
// numbers; the mode buttons and Blend drive it; OK hands back what the mouse made of the keys.
class FrameTimeDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetGWorldBudgetForTesting(64u << 20);
  }
  // Hands out a reference, so a missing graph is answered with an exception; an ASSERT could not
  // be used in a function that returns something.
  static FrameTimeView& Graph(LDialogBox& dialog) {
    auto* graph = dynamic_cast<FrameTimeView*>(dialog.FindPaneByID('FTvw'));
    if (graph == nullptr) throw std::runtime_error("no 'FTvw' graph in the dialog");
    return *graph;
  }
  // A press on the graph at the point of (frame, value), dragged to another and let go.
  static ScriptedBackend::Step DragKey(float frame, float value, float toFrame, float toValue) {
    return [=](LDialogBox& dialog) {
      FrameTimeView& graph = Graph(dialog);
      const auto port = [&](float f, float v) {
        // Frame and value become a point in the graph, then whole pixels with v before h, then a
        // point in the window, which is what a press is given in.
        const CurveViewPoint p = graph.MapToView(f, v);
        Point q{SInt16(p.v), SInt16(p.h)};
        graph.LocalToPortPoint(q);
        return q;
      };
      const Point from = port(frame, value), to = port(toFrame, toValue);
      // The first polled position is one pixel beside the press and the second is the goal. The
      // scripted mouse lasts for this step, as long as Click follows the button.
      uitest::ScriptedMouse mouse({{SInt16(from.h + 1), from.v, 0}, {to.h, to.v, 0}});
      SMouseDownEvent press{};
      press.whereWindow = from;
      graph.Click(press);
    };
  }
};

TEST_F(FrameTimeDialogTest, OpensOnTheKeysAndOKHandsBackTheDraggedCurve) {
  // Two keys, at frame 1 and frame 50, that leave the film as it is. The list is numbered from 1,
  // as keys[1] and keys[2] below show.
  HermiteKeyList keys = IdentityFrameTimeKeys(50);
  bool blend = true;
  backend.steps = {Look([](LDialogBox& dialog) {
                     Str255 title;
                     EXPECT_EQ(Text(dialog.GetDescriptor(title)), "FrameTime Adjustment");
                     FrameTimeView& graph = Graph(dialog);
                     const Rect frame = graph.GetFrameRect();
                     const Rect outer = dialog.GetFrameRect();
                     EXPECT_EQ(frame.left - outer.left, 25);
                     EXPECT_EQ(frame.top - outer.top, 13);
                     EXPECT_EQ(graph.GetWidth(), 334);
                     EXPECT_EQ(graph.GetHeight(), 196);
                     EXPECT_EQ(graph.GetFrameSpan(), 50);
                     ASSERT_NE(graph.GetKeys(), nullptr);
                     EXPECT_EQ(graph.GetKeys()->GetCount(), 2);
                     EXPECT_TRUE(graph.IsSmooth());
                     EXPECT_EQ(graph.GetEditMode(), kCurveEditMove);
                     // Fitted: key 1 on the bottom margin, key 2 at the top, the width 50 frames.
                     EXPECT_EQ(graph.MapToView(1, 1).v, 193.0f);
                     // The width of 334 pixels stands for 50 frames from frame 1, so its right
                     // edge is frame 51 and a frame takes 6.68 pixels.
                     EXPECT_FLOAT_EQ(graph.MapToView(51, 50).h, 334.0f);
                     EXPECT_EQ(graph.GetSamples().GetCount(), 50);
                     EXPECT_EQ(dialog.FindPaneByID('BLND')->GetValue(), 1);
                   }),
                   // The last key, to output frame 40 showing source frame 30: the new length
                   // (a little past frame 40, as the pixel under it truncates to a frame).
                   DragKey(50, 50, 40.2f, 30), Look([](LDialogBox& dialog) {
                     // At 6.68 pixels a frame, 40.2 lies at 261.9 and is cut to 261, which is
                     // frame 40.07 and so 40. Aiming at 40.0 would be cut from 260.5 to 260, frame
                     // 39.9, and give 39.
                     EXPECT_EQ(PaneText(dialog, 'CVfr'), "40");
                     EXPECT_EQ(PaneText(dialog, 'CVvl'), "30");
                   }),
                   Click('BLND'), Look([](LDialogBox& dialog) {
                     EXPECT_FALSE(Graph(dialog).IsSmooth()) << "steps without Blend";
                   }),
                   Click(kOK)};
  EXPECT_TRUE(RunFrameTimeDialog(50, keys, blend, &top));
  ASSERT_EQ(keys.GetCount(), 2);
  EXPECT_EQ(keys[1].frame, 1);
  EXPECT_EQ(keys[1].value, 1.0f);
  EXPECT_EQ(keys[2].frame, 40);
  // The graph is 196 pixels high for 49 values, about a quarter of a frame per pixel, so the value
  // dragged to can be met only within that.
  EXPECT_NEAR(keys[2].value, 30.0f, 0.3f);
  EXPECT_FALSE(blend);
  EXPECT_TRUE(backend.WindowsFrontToBack().empty());
}

TEST_F(FrameTimeDialogTest, TheModeButtonsSetTheEditModeAndCancelKeepsTheKeys) {
  HermiteKeyList keys = IdentityFrameTimeKeys(20);
  bool blend = false;
  // Makes a step that reads the edit mode, one round after the button that sets it was pressed.
  const auto mode = [](SInt32 expected) {
    return Look(
        [expected](LDialogBox& dialog) { EXPECT_EQ(Graph(dialog).GetEditMode(), expected); });
  };
  backend.steps = {Look([](LDialogBox& dialog) {
                     EXPECT_FALSE(Graph(dialog).IsSmooth()) << "Blend off shows steps";
                     EXPECT_EQ(dialog.FindPaneByID('BLND')->GetValue(), 0);
                   }),
                   Click('CVad'), mode(kCurveEditAdd),
                   // An added key, and one taken away again in delete mode.
                   Look([](LDialogBox& dialog) {
                     FrameTimeView& graph = Graph(dialog);
                     const CurveViewPoint p = graph.MapToView(10, 4);
                     Point at{SInt16(p.v), SInt16(p.h)};
                     graph.LocalToPortPoint(at);
                     SMouseDownEvent press{};
                     press.whereWindow = at;
                     graph.Click(press);
                     // The press falls on a place between the two keys, far from either, so add
                     // mode puts a third key there. Cancel later has to keep this one from the
                     // caller.
                     EXPECT_EQ(graph.GetKeys()->GetCount(), 3);
                   }),
                   Click('CVsb'), mode(kCurveEditDelete), Click('CVmv'), mode(kCurveEditMove),
                   Click(kCancel)};
  EXPECT_FALSE(RunFrameTimeDialog(20, keys, blend, &top));
  ASSERT_EQ(keys.GetCount(), 2) << "Cancel leaves the caller's keys";
  EXPECT_EQ(keys[2].frame, 20);
  EXPECT_FALSE(blend);
}

TEST_F(FrameTimeDialogTest, TheCurveGivesEachNewFrameItsSourceFrameHeldToTheFilm) {
  // Two keys with flat tangents make an eased curve, which passes the middle frame at the mean of
  // both ends: between 1.0 and 2.0 that is 1.5. The last two rows have keys outside the film, and
  // 9 is held to 4 and -5 to 1.
  const struct {
    const char* name;
    std::vector<HermiteKey> keys;
    SInt32 sourceCount;
    std::vector<float> sources;  // output frames 1 to the last key's
  } cases[] = {
      {"unchanged", {{1, 1.0f, 0, 0, 0}, {3, 3.0f, 0, 0, 0}}, 3, {1.0f, 2.0f, 3.0f}},
      {"eased to half speed", {{1, 1.0f, 0, 0, 0}, {3, 2.0f, 0, 0, 0}}, 3, {1.0f, 1.5f, 2.0f}},
      {"reversed", {{1, 3.0f, 0, 0, 0}, {3, 1.0f, 0, 0, 0}}, 3, {3.0f, 2.0f, 1.0f}},
      {"past the last frame", {{1, 1.0f, 0, 0, 0}, {2, 9.0f, 0, 0, 0}}, 4, {1.0f, 4.0f}},
      {"before the first frame", {{1, -5.0f, 0, 0, 0}, {2, 2.0f, 0, 0, 0}}, 4, {1.0f, 2.0f}},
  };
  for (const auto& c : cases) {
    HermiteKeyList keys;
    for (const HermiteKey& k : c.keys) keys.AddItem(k);
    const std::vector<float> got = RetimedSourceFrames(keys, c.sourceCount);
    // The result is indexed by the output frame, which counts from 1, so it has one entry more
    // than there are frames and the loop starts at 1.
    ASSERT_EQ(got.size(), c.sources.size() + 1) << c.name;
    for (size_t f = 1; f < got.size(); ++f) EXPECT_EQ(got[f], c.sources[f - 1]) << c.name << f;
  }
  HermiteKeyList none;
  // A curve without keys makes no frames and not even the unused first entry.
  EXPECT_TRUE(RetimedSourceFrames(none, 5).empty());
}

// Preview plays the whole source frame below the curve at each output frame, counted from 0.
TEST_F(FrameTimeDialogTest, ThePreviewOrderTakesTheWholeSourceFrameBelowTheCurve) {
  // The offsets count from 0, so source frame 1 is offset 0: the eased row has 1.0, 1.5 and 2.0
  // and gives 0, 0, 1. The last row has its only key at frame 0, so there is no output frame to
  // play.
  const struct {
    const char* name;
    std::vector<HermiteKey> keys;
    SInt32 sourceCount;
    std::vector<SInt32> offsets;
  } cases[] = {
      {"unchanged", {{1, 1.0f, 0, 0, 0}, {3, 3.0f, 0, 0, 0}}, 3, {0, 1, 2}},
      {"half speed: 1.5 shows frame 1", {{1, 1.0f, 0, 0, 0}, {3, 2.0f, 0, 0, 0}}, 3, {0, 0, 1}},
      {"reversed", {{1, 3.0f, 0, 0, 0}, {3, 1.0f, 0, 0, 0}}, 3, {2, 1, 0}},
      {"held to the film", {{1, -5.0f, 0, 0, 0}, {2, 9.0f, 0, 0, 0}}, 4, {0, 3}},
      {"no frames", {{0, 1.0f, 0, 0, 0}}, 4, {}},
  };
  for (const auto& c : cases) {
    HermiteKeyList keys;
    for (const HermiteKey& k : c.keys) keys.AddItem(k);
    EXPECT_EQ(FrameTimePreviewOffsets(keys, c.sourceCount), c.offsets) << c.name;
  }
}

// The Preview button hands the edited curve's order over and the dialog stays; without a
// preview the button is disabled.
TEST_F(FrameTimeDialogTest, PreviewPlaysTheEditedCurveAndTheDialogStays) {
  HermiteKeyList keys;
  keys.AddItem(HermiteKey{1, 3.0f, 0, 0, 0});
  keys.AddItem(HermiteKey{3, 1.0f, 0, 0, 0});
  bool blend = true;
  std::vector<std::vector<SInt32>> played;
  // Records the orders in place of playing them, so the test sees what was handed over and how
  // often.
  const FrameListPreview preview = [&](const std::vector<SInt32>& offsets) {
    played.push_back(offsets);
  };
  backend.steps = {Look([](LDialogBox& dialog) {
                     LPane* button = dialog.FindPaneByID('AniS');
                     ASSERT_NE(button, nullptr);
                     EXPECT_TRUE(button->IsEnabled());
                     EXPECT_EQ(PaneText(dialog, 'AniS'), "Preview");
                   }),
                   Click('AniS'), Look([&](LDialogBox&) {
                     // Checked from inside the dialog, which shows that the order was played while
                     // it was still open. Three frames of a reversed curve give 2, 1, 0.
                     EXPECT_EQ(played, (std::vector<std::vector<SInt32>>{{2, 1, 0}}));
                   }),
                   Click(kCancel)};
  EXPECT_FALSE(RunFrameTimeDialog(3, keys, blend, &top, preview));
  EXPECT_EQ(played.size(), 1u);

  backend.steps = {
      Look([](LDialogBox& dialog) { EXPECT_FALSE(dialog.FindPaneByID('AniS')->IsEnabled()); }),
      Click(kCancel)};
  // The same call without a preview: the missing argument is what disables the button.
  EXPECT_FALSE(RunFrameTimeDialog(3, keys, blend, &top));

  // The film's document hears the button too (it stops playback), before the order plays.
  struct Heard : LListener {
    std::vector<MessageT> messages;
    const std::vector<std::vector<SInt32>>* played = nullptr;
    // A number that no list of orders here reaches, so a message that was not heard cannot pass
    // for one heard before the first order.
    size_t playedBefore = 99;
    void ListenToMessage(MessageT message, void*) override {
      if (message == msg_BroadcasterDied) return;  // the dialog going
      messages.push_back(message);
      // The number of orders played at the moment of the message; 0 means that the listener was
      // told before the preview was called.
      playedBefore = played->size();
    }
  } heard;
  heard.played = &played;
  // Emptied before the run, because the order recorded by the first dialog would otherwise be
  // counted as played already.
  played.clear();
  backend.steps = {Click('AniS'), Click(kCancel)};
  EXPECT_FALSE(RunFrameTimeDialog(3, keys, blend, &top, preview, &heard));
  // The Cancel that closes the dialog does not reach this listener: the preview button is the one
  // message it gets.
  EXPECT_EQ(heard.messages, (std::vector<MessageT>{'AniS'}));
  EXPECT_EQ(heard.playedBefore, 0u) << "heard before the order played";
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(FrameTimeDialogTest, ANewFrameCopiesItsSourceFrameOrBlendsTheNextOneIn) {
  // Three 1 x 1 source frames of grey 0, 100 and 200.
  std::vector<GrPortPtr> frames;
  // The lock of each port ends with its round of the loop; the port itself is kept in the list for
  // the retiming below.
  for (UInt8 grey : {0, 100, 200}) {
    GrPortPtr port;
    GraphicPort::NewOffscreen(port, Rect{0, 0, 1, 1}, kPixelFormatBGRA, 0, 1);
    StLockPxls lock(port, kLockWrite, kLockWait);
    auto* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    p[0] = p[1] = p[2] = grey, p[3] = 255;
    frames.push_back(port);
  }
  // Source frames count from 1 and the list from 0. at() throws outside the list, so a request for
  // a fourth frame would fail the test: source 3.0 has to do without a next frame to blend in.
  const RetimeFrameAccess access = [&](SInt32 f) { return frames.at(size_t(f - 1)); };
  // Blending weights the next frame by the fraction: 2.25 gives 100 + 0.25 x 100 = 125. Without it
  // the fraction is dropped and not rounded, so 2.9 copies frame 2 with its grey of 100.
  const struct {
    float source;
    bool blend;
    UInt8 grey;
  } cases[] = {{1.0f, true, 0},    {1.5f, true, 50},  {1.5f, false, 0},
               {2.25f, true, 125}, {3.0f, true, 200}, {2.9f, false, 100}};
  for (const auto& c : cases) {
    GrPortPtr out;
    GraphicPort::NewOffscreen(out, Rect{0, 0, 1, 1}, kPixelFormatBGRA, 0, 1);
    RetimeOneFrame(c.source, 3, c.blend, access, out);
    StLockPxls lock(out, kLockRead, kLockWait);
    // One byte is enough, as the three colour bytes of a grey pixel are equal.
    EXPECT_EQ(reinterpret_cast<const UInt8*>(lock.GetBaseAddr())[1], c.grey)
        << c.source << (c.blend ? " blended" : "");
  }
}

// The second-source dialog of the film's video effect: None keeps the selection, OK takes the
// pop-up.
TEST_F(DialogTest, SecondEffectSourceNoneKeepsTheSelectionAndOkTakesThePopup) {
  // None is pressed in the first round and OK in the second; the closures take `ok` by value, as
  // each belongs to one round.
  for (bool ok : {false, true}) {
    SInt32 selection = 2;
    backend.steps.push_back([ok](LDialogBox& d) {
      auto* popup = dynamic_cast<LPopupButton*>(d.FindPaneByID('FPop'));
      ASSERT_NE(popup, nullptr);
      auto* button = dynamic_cast<LControl*>(d.FindPaneByID(ok ? 900 : 901));
      ASSERT_NE(button, nullptr);
      Str255 text;
      button->GetDescriptor(text);
      // The refusing button reads "None" here and not "Cancel", although it has the usual pane
      // 901, so the text is checked as well as the id.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), ok ? "OK" : "None");
      button->SimulateHotSpotClick(1);
    });
    const bool chose = ChooseSecondEffectSource(selection, {});
    EXPECT_EQ(chose, ok);
    // The selection is compared after None alone; after OK it is the pop-up's value, which the
    // empty list of sources passed in leaves out of this check.
    if (!ok) {
      EXPECT_EQ(selection, 2);
    }
    EXPECT_TRUE(backend.steps.empty());
  }
}

}  // namespace
