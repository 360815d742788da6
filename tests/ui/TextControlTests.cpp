// Drag-to-change captions, captions, edit fields and the frame-rate control over the headless
// backend, driven with a scripted mouse and clock.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "tests/ui/UITestSupport.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"
#include "ui/UIClasses.h"
#include "ui/UIControls.h"
#include "ui/text/AnimationTimeView.h"
#include "ui/text/Captions.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/RubText.h"

using namespace uitest;

namespace {

using Sample = ScriptedMouse::Sample;
constexpr SInt16 kX = 50, kY = 10;  // where the drags start

class TextControls : public ControlsFixture {};

// ---- RubText

struct RubCase {
  const char* name;
  SInt32 start, minimum, maximum;
  float scale;
  std::vector<Sample> moves;  // relative to the click
  std::vector<SInt32> drags;  // the drag messages' values
  SInt32 released;
  SInt16 lastCursor;
};

TEST_F(TextControls, RubTextStepsClampAndReportEveryHorizontalMove) {
  const RubCase cases[] = {
      {"half a unit a pixel",
       10,
       -100,
       100,
       1,
       {{1, 0, 0}, {2, 0, 0}, {-1, 0, 0}},
       {10, 11, 9},
       9,
       kCursorRubBoth},
      {"truncated toward zero before clamping",
       0,
       -100,
       100,
       1,
       {{-1, 0, 0}, {-2, 0, 0}},
       {0, -1},
       -1,
       kCursorRubBoth},
      {"shift: a unit a pixel", 10, 0, 100, 1, {{3, 0, shiftKey}}, {13}, 13, kCursorRubBoth},
      {"scale 4", 10, 0, 100, 4, {{3, 0, 0}}, {16}, 16, kCursorRubBoth},
      {"vertical moves change nothing",
       10,
       0,
       100,
       1,
       {{0, 5, 0}, {4, 9, 0}},
       {12},
       12,
       kCursorRubBoth},
      {"past the maximum",
       95,
       0,
       100,
       1,
       {{20, 0, 0}, {30, 0, 0}},
       {100, 100},
       100,
       kCursorRubLeft},
      {"down to the minimum", 3, 0, 100, 1, {{-20, 0, 0}}, {0}, 0, kCursorRubRight},
      {"no movement: release only", 7, 0, 100, 1, {{0, 0, 0}}, {}, 7, kCursorRubBoth},
      // Shift pressed at +4 (value 12): the new anchor is the last point, so +6 gives 14.
      {"shift mid-drag re-anchors",
       10,
       0,
       100,
       1,
       {{4, 0, 0}, {6, 0, shiftKey}},
       {12, 14},
       14,
       kCursorRubBoth},
  };
  for (const RubCase& c : cases) {
    SCOPED_TRACE(c.name);
    RubText rub(Info(kX - 10, kY - 5, 60, 16), PStr("Size"));
    rub.SetLimits(c.minimum, c.maximum);
    rub.SetValue(c.start);
    rub.SetScale(c.scale);
    rub.SetDragMessage('drag');
    rub.SetReleaseMessage('done');
    Ear ear;
    rub.AddListener(&ear);
    std::vector<Sample> path;
    for (Sample s : c.moves) path.push_back({SInt16(kX + s.h), SInt16(kY + s.v), s.modifiers});
    ScriptedMouse mouse(path);
    rub.ClickSelf(Down(kX, kY));
    EXPECT_EQ(ear.ValuesOf('drag'), c.drags);
    EXPECT_EQ(ear.ValuesOf('done'), std::vector<SInt32>{c.released});
    EXPECT_EQ(rub.GetValue(), c.released);
    EXPECT_EQ(GetLastUICursor(), c.lastCursor);
  }
}

TEST_F(TextControls, RubTextOutsideItsRangeKeepsItsValue) {
  RubText rub(Info(0, 0, 60, 16), PStr("Size"));
  rub.SetLimits(0, 255);
  rub.SetValue(300);
  EXPECT_EQ(rub.GetValue(), 0);
  rub.SetValue(255);
  EXPECT_EQ(rub.GetValue(), 255);
}

TEST_F(TextControls, RubTextWritesItsLinkedFieldAndLeavesItsOwnValue) {
  RubText rub(Info(0, 0, 60, 16), PStr("Size"));
  BroadcastEditField field(SEditFieldArgs{Info(70, 0, 40, 16, 'size'), nullptr, PStr("20"), 5});
  rub.SetLinkedPane(&field);
  ScriptedMouse mouse({{kX + 4, kY, 0}});
  rub.ClickSelf(Down(kX, kY));
  Str255 text;
  field.GetDescriptor(text);
  EXPECT_EQ(Text(text), "22");
  EXPECT_EQ(rub.GetValue(), 0);
}

TEST_F(TextControls, RubTextTrackShowsAMovingRedLineAndIsRedrawnAfter) {
  RubText rub(Info(10, 10, 101, 16), PStr("Size"));
  rub.SetShowTrack(true);
  rub.SetValue(50);
  const SInt32 before = Invalidations();
  ScriptedMouse mouse({{kX + 40, kY, 0}});  // 50 + 20 = 70
  rub.ClickSelf(Down(kX, kY));
  EXPECT_EQ(PixelAt(10 + 70, 15), 0xFF0000u);
  EXPECT_NE(PixelAt(10 + 50, 15), 0xFF0000u);
  EXPECT_GT(Invalidations(), before) << "drawn normally again";
}

// ---- PointRubText

struct PointCase {
  const char* name;
  bool lockY;
  std::vector<Sample> moves;
  std::vector<SFixedPoint> drags;
  SInt16 cursor;
};

TEST_F(TextControls, PointRubTextMovesBothAxesInScaleUnits) {
  constexpr SInt32 kOne = 0x10000;
  const PointCase cases[] = {
      {"a pixel is the scale",
       false,
       {{2, 0, 0}, {2, 3, 0}},
       {{2 * kOne, 0}, {2 * kOne, 3 * kOne}},
       kCursorFourWay},
      {"shift: ten times", false, {{1, 1, shiftKey}}, {{10 * kOne, 10 * kOne}}, kCursorFourWay},
      {"y locked by equal limits", true, {{3, 4, 0}}, {{3 * kOne, 0}}, kCursorRubBoth},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    PointRubText rub(Info(0, 0, 60, 16), PStr("Rate"));
    rub.SetDragMessage('drag');
    rub.SetReleaseMessage('done');
    if (c.lockY) {
      rub.SetLimits(-100 * kOne, 100 * kOne, 0, 0);
      rub.SetLimitsOn(true);
    }
    std::vector<SFixedPoint> drags;
    struct PairEar : LListener {
      std::vector<SFixedPoint>* out;
      void ListenToMessage(MessageT m, void* p) override {
        if (m == 'drag') out->push_back(*static_cast<SFixedPoint*>(p));
      }
    } ear;
    ear.out = &drags;
    rub.AddListener(&ear);
    std::vector<Sample> path;
    for (Sample s : c.moves) path.push_back({SInt16(kX + s.h), SInt16(kY + s.v), s.modifiers});
    ScriptedMouse mouse(path);
    rub.ClickSelf(Down(kX, kY));
    ASSERT_EQ(drags.size(), c.drags.size());
    for (size_t i = 0; i < drags.size(); ++i) {
      EXPECT_EQ(drags[i].x, c.drags[i].x) << i;
      EXPECT_EQ(drags[i].y, c.drags[i].y) << i;
    }
    EXPECT_EQ(rub.GetPoint().x, c.drags.back().x);
    EXPECT_EQ(GetLastUICursor(), c.cursor);
  }
}

// ---- captions

TEST_F(TextControls, ClickCaptionSendsSingleThenDoubleUnlessShifted) {
  struct {
    const char* name;
    UInt16 modifiers;
    MessageT doubleMessage;
    std::vector<MessageT> expected;
  } const cases[] = {
      {"double click", 0, 'DBLc', {'Sngl', 'DBLc'}},
      {"shift double click", shiftKey, 'DBLc', {'Sngl', 'Sngl'}},
      {"double-click message 0", 0, 0, {'Sngl'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UMouseTracking::ResetClickCount();
    ClickCaption caption(Info(0, 0, 60, 16), PStr("12"));
    caption.SetDoubleClickMessage(c.doubleMessage);
    Ear ear;
    caption.AddListener(&ear);
    for (UInt32 when : {100u, 110u}) {
      SMouseDownEvent down = Down(5, 5, c.modifiers, when);
      window->HandleClick(down);
    }
    std::vector<MessageT> heard;
    for (const Heard& h : ear.heard) heard.push_back(h.message);
    EXPECT_EQ(heard, c.expected);
  }
}

TEST_F(TextControls, ClicksFarApartInTimeAreSingleClicks) {
  ClickCaption caption(Info(0, 0, 60, 16), PStr("12"));
  Ear ear;
  caption.AddListener(&ear);
  for (UInt32 when : {100u, 100u + UMouseTracking::kDoubleClickTicks + 1}) {
    SMouseDownEvent down = Down(5, 5, 0, when);
    window->HandleClick(down);
  }
  EXPECT_EQ(ear.Count('Sngl'), 2u);
}

TEST_F(TextControls, FastCaptionDrawsNumbersAtOnceAndErasesFirstWhenAsked) {
  FastCaption caption(Info(10, 10, 60, 16), PStr(""));
  const SInt32 drawn = caption.GetDrawCount();
  caption.SetValue(-5);
  Str255 text;
  caption.GetDescriptor(text);
  EXPECT_EQ(Text(text), "-5");
  EXPECT_EQ(caption.GetDrawCount(), drawn + 1);
  caption.SetEraseFirst(true);
  caption.SetValue(12345);
  caption.SetValue(1);
  // Right of the one digit nothing of "12345" is left: the frame shows the background.
  RGBColor face;
  GetUIColor(kUIColorButtonFace, face);
  const UInt32 back = UInt32(face.red >> 8) << 16 | UInt32(face.green >> 8) << 8 | (face.blue >> 8);
  for (SInt16 h = 30; h < 70; ++h) EXPECT_EQ(PixelAt(h, 18), back) << h;
}

TEST_F(TextControls, MovingCaptionMovesItsFrameAndRefreshesOnlyWhenAsked) {
  MovingCaption caption(Info(10, 10, 30, 16), PStr("|"));
  const SInt32 before = Invalidations();
  caption.MoveToX(80, false);
  EXPECT_EQ(caption.GetFrameRect().left, 80);
  EXPECT_EQ(Invalidations(), before);
  caption.MoveToX(90, true);
  EXPECT_GT(Invalidations(), before);
}

// ---- edit fields

// Types `text` into the field as the native edit would: the new text, then its change note.
void Type(LEditText& field, const std::string& text) {
  field.SetDescriptor(PStr(text));
  field.UserChangedText();
}

TEST_F(TextControls, BroadcastEditFieldReportsUnderItsPaneIdButNotALoneMinus) {
  BroadcastEditField field(
      SEditFieldArgs{Info(0, 0, 50, 16, 'Brsh'), nullptr, PStr(""), 8, 0, false, nullptr, 'othr'});
  EXPECT_EQ(field.GetValueMessage(), MessageT('Brsh'));
  Ear ear;
  field.AddListener(&ear);
  Type(field, "-");
  EXPECT_TRUE(ear.heard.empty());
  Type(field, "-5");
  EXPECT_EQ(ear.ValuesOf('Brsh'), std::vector<SInt32>{-5});
}

// A listener that takes the target away again while the field says goodbye.
class Switcher : public LListener {
 public:
  LCommander* other = nullptr;
  int heard = 0;
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_BroadcasterDied) return;
    ++heard;
    LCommander::SwitchTarget(other);
  }
};

TEST_F(TextControls, LosingTheTargetBroadcastsOnceEvenWhenAListenerReenters) {
  LCommander::SwitchTarget(window);
  BroadcastEditField field(SEditFieldArgs{Info(0, 0, 50, 16, 'Brsh'), window, PStr("12"), 8});
  LCommander::SwitchTarget(&field);
  Switcher switcher;
  switcher.other = window;
  field.AddListener(&switcher);
  LCommander::SwitchTarget(window);
  EXPECT_EQ(switcher.heard, 1);
}

struct LimitCase {
  const char* name;
  SInt32 minimum, maximum;
  const char* before;
  UInt8 key;
  const char* after;
  std::vector<SInt32> broadcast;
};

TEST_F(TextControls, LimitFieldClampsAfterEveryKey) {
  const LimitCase cases[] = {
      {"last digit deleted", 1, 32000, "5", 8, "1", {1}},
      {"above the maximum", 1, 32000, "3200", '1', "32000", {32000}},
      {"below the minimum", 10, 99, "", '5', "10", {10}},
      {"inside", 10, 99, "4", '2', "42", {}},
      {"minimum above maximum ends at the maximum", 50, 20, "", '5', "20", {50, 20}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    LimitLEditField field(SEditFieldArgs{Info(0, 0, 50, 16, 'Lim '), window, PStr(c.before), 8, 0,
                                         false, IntegerKeyFilter},
                          c.minimum, c.maximum);
    Ear ear;
    field.AddListener(&ear);
    EventRecord key{};
    key.what = 3;  // key down
    key.message = c.key;
    field.HandleKeyPress(key);
    Str255 text;
    field.GetDescriptor(text);
    EXPECT_EQ(Text(text), c.after);
    // The class library notes a change before the key lands; the clamps follow.
    std::vector<SInt32> clamps = ear.ValuesOf('Lim ');
    if (!clamps.empty()) clamps.erase(clamps.begin(), clamps.end() - SInt32(c.broadcast.size()));
    EXPECT_EQ(clamps, c.broadcast);
  }
}

TEST_F(TextControls, ValidatedFieldWaitsHalfASecondAfterTheLastChange) {
  ManualClock clock;
  ValidatedEditField field(SEditFieldArgs{Info(0, 0, 50, 16, 'Val '), window, PStr(""), 8});
  Ear ear;
  field.AddListener(&ear);
  const EventRecord idle{};
  Type(field, "1");
  clock.ticks += 20;
  Type(field, "12");
  clock.ticks += 29;
  field.SpendTime(idle);
  EXPECT_TRUE(ear.heard.empty()) << "29 ticks after the last change";
  clock.ticks += 1;
  field.SpendTime(idle);
  ASSERT_EQ(ear.heard.size(), 1u);
  EXPECT_EQ(ear.heard[0].message, MessageT('Val '));
  EXPECT_FALSE(ear.heard[0].hasParam);
  field.SpendTime(idle);
  EXPECT_EQ(ear.heard.size(), 1u) << "nothing pending";
}

TEST_F(TextControls, ValidatedFieldWithLimitsClampsAndBeeps) {
  ManualClock clock;
  ValidatedEditField field(SEditFieldArgs{Info(0, 0, 50, 16, 'Val '), window, PStr(""), 8});
  auto limits = std::make_unique<SEditLimits>();
  limits->minimum = 1;
  limits->maximum = 100;
  field.SetLimits(std::move(limits));
  Type(field, "250");
  clock.ticks += ValidatedEditField::kValidateDelayTicks;
  field.SpendTime(EventRecord{});
  Str255 text;
  field.GetDescriptor(text);
  EXPECT_EQ(Text(text), "100");
  EXPECT_EQ(backend.BeepCount(), 1);
}

TEST_F(TextControls, FloatFieldReadsAndWritesDecimalText) {
  struct {
    const char* text;
    float value;
  } const reads[] = {{"", 1.0f}, {".", 1.0f}, {"abc", 0.0f}, {"-", 0.0f}, {"2.5", 2.5f}};
  CFloatEditField field(SEditFieldArgs{Info(0, 0, 80, 16, 'Flt '), window, PStr(""), 20},
                        PStr("###.##"));
  for (const auto& r : reads) {
    field.SetDescriptor(PStr(r.text));
    float value = -7;
    EXPECT_FALSE(field.GetFloatValue(value));
    EXPECT_FLOAT_EQ(value, r.value) << '"' << r.text << '"';
  }
  struct {
    float value;
    const char* text;
  } const writes[] = {{1.0f, "1.000"}, {-1.5f, "-1.500"}, {12345.6789f, "12345.679"}};
  for (const auto& w : writes) {
    field.SetFloatValue(w.value);
    Str255 text;
    field.GetDescriptor(text);
    EXPECT_EQ(Text(text), w.text);
  }
}

TEST_F(TextControls, ReturnInAFloatingPaletteHandsTheTargetToTheFrontDocument) {
  SWindowInfo info;
  info.attributes = windAttr_Floating | windAttr_Enabled | windAttr_Targetable;
  info.width = 100;
  info.height = 40;
  LCommander root;
  LWindow palette(info, &root);
  LWindow document(SWindowInfo{}, nullptr);
  int switches = 0;
  FrontDocumentSwitch toDocument{[&](LCommander&) {
    ++switches;
    LCommander::SwitchTarget(&document);
  }};
  ServiceSet lent;
  lent.Lend(&toDocument);
  root.LendServices(&lent);
  SPaneInfo pane = Info(0, 0, 50, 16, 'Brsh');
  pane.superView = &palette;
  BroadcastEditField field(SEditFieldArgs{pane, &palette, PStr("7"), 8});
  Ear ear;
  field.AddListener(&ear);
  LCommander::SwitchTarget(&field);
  EventRecord key{};
  key.what = 3;  // key down
  key.message = 13;
  EXPECT_TRUE(field.HandleKeyPress(key));
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(ear.ValuesOf('Brsh'), std::vector<SInt32>{7}) << "once, as the field lost the target";
  field.Disable();
  key.message = '1';
  EXPECT_FALSE(field.HandleKeyPress(key));
  EXPECT_EQ(switches, 2);
}

// Hears what a CEditText broadcasts, with the parameter as it came.
class FieldEar : public LListener {
 public:
  std::vector<std::pair<MessageT, void*>> heard;
  std::vector<SInt32> values;
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_BroadcasterDied) return;
    heard.push_back({message, param});
    if (message != CEditText::msg_ReturnKey && param != nullptr)
      values.push_back(*static_cast<SInt32*>(param));
  }
};

TEST_F(TextControls, InPlaceFieldKeepsItsColoursAndPaintsWithTheOneItsStateAsksFor) {
  LCommander::SwitchTarget(window);
  CEditText field(SEditFieldArgs{Info(0, 0, 50, 16, 'cTxt'), window, PStr("3"), 8});
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
  auto same = [](const RGBColor* a, const RGBColor& b) {
    return a != nullptr && a->red == b.red && a->green == b.green && a->blue == b.blue;
  };
  // As made: the edit's black on white, with the keys or without.
  EXPECT_TRUE(same(field.GetDisabledTextColor(), black));
  EXPECT_TRUE(same(field.GetFocusedBackColor(), white));
  EXPECT_TRUE(same(field.GetUnfocusedBackColor(), white));
  EXPECT_EQ(field.GetDrawColorObject(), &field) << "the Windows layer asks the field itself";

  const RGBColor grey{0x8000, 0x8000, 0x8000}, yellow{0xFFFF, 0xEE00, 0x8800},
      blue{0x2200, 0x4400, 0xCC00};
  RGBColor given = grey;
  field.SetDisabledTextColor(given);
  given = yellow;
  field.SetFocusedBackColor(given);
  given = blue;
  field.SetUnfocusedBackColor(given);
  given = black;  // the field copied each colour in
  EXPECT_TRUE(same(field.GetDisabledTextColor(), grey));
  EXPECT_TRUE(same(field.GetFocusedBackColor(), yellow));
  EXPECT_TRUE(same(field.GetUnfocusedBackColor(), blue));
  EXPECT_EQ(field.GetFocusedBackColor(), field.GetFocusedBackColor()) << "the stored colour";
  EXPECT_EQ(field.FocusedColor(), field.GetFocusedBackColor());
  EXPECT_EQ(field.UnfocusedColor(), field.GetUnfocusedBackColor());

  struct Case {
    const char* state;
    bool target, enabled;
    RGBColor back, text;
  };
  for (const Case& c : {Case{"without the keys", false, true, blue, black},
                        Case{"with the keys", true, true, yellow, black},
                        Case{"disabled", false, false, blue, grey}}) {
    SCOPED_TRACE(c.state);
    LCommander::SwitchTarget(c.target ? static_cast<LCommander*>(&field) : window);
    c.enabled ? field.Enable() : field.Disable();
    const RGBColor back = field.GetDrawBackColor(), text = field.GetDrawTextColor();
    EXPECT_TRUE(same(&back, c.back));
    EXPECT_TRUE(same(&text, c.text));
  }
  LCommander::SwitchTarget(window);
}

TEST_F(TextControls, InPlaceFieldBroadcastsOnReturnAndOnLosingTheKeysButNotWhileTyped) {
  LCommander::SwitchTarget(window);
  CEditText field(
      SEditFieldArgs{Info(0, 0, 50, 16, 'cTxt'), window, PStr(""), 8, 0, false, nullptr, 'valu'});
  FieldEar ear;
  field.AddListener(&ear);
  // The first click takes the keys.
  SMouseDownEvent click{};
  field.ClickSelf(click);
  EXPECT_TRUE(field.IsTarget());
  Type(field, "42");
  EXPECT_TRUE(ear.heard.empty()) << "typing broadcast";
  EventRecord key{};
  key.what = 3;
  key.message = 13;
  field.HandleKeyPress(key);
  ASSERT_EQ(ear.heard.size(), 2u);
  EXPECT_EQ(ear.heard[0].first, MessageT('valu'));
  EXPECT_EQ(ear.heard[1].first, CEditText::msg_ReturnKey);
  EXPECT_EQ(ear.heard[1].second, static_cast<void*>(&field));
  EXPECT_EQ(ear.values, std::vector<SInt32>{42});
  LCommander::SwitchTarget(window);
  ASSERT_EQ(ear.heard.size(), 3u);
  EXPECT_EQ(ear.heard[2].first, MessageT('valu'));
  EXPECT_EQ(ear.values, (std::vector<SInt32>{42, 42}));
}

// ---- the frame-rate view, from the program's own view resources

class FrameRate : public TextControls {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(std::string(VISTREL_RESOURCES) + "/views/controls.rtext", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<uint8_t> fork =
        rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "controls.rtext"));
    sResFile = OpenResFileFromMemory(fork.data(), fork.size());
    ASSERT_NE(sResFile, kResFileNotOpened);
  }
  static void TearDownTestSuite() { CloseResFile(sResFile); }
  void SetUp() override {
    TextControls::SetUp();
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    view = new CFrameRateView(Info(0, 0, 262, 22));
    view->FinishCreate();
    for (LBroadcaster* b : std::initializer_list<LBroadcaster*>{view->GetPopup(), view->GetField(),
                                                                view->GetCaption()})
      b->AddListener(&ear);
  }
  std::string FieldText() const {
    Str255 text;
    view->GetField()->GetDescriptor(text);
    return Text(text);
  }
  SInt32 RateValue() const {
    SInt32 scale = 0, value = 0;
    view->GetRate(scale, value);
    EXPECT_EQ(scale, 1000);
    return value;
  }
  static SInt16 sResFile;
  CFrameRateView* view = nullptr;  // the window owns it
  Ear ear;
};
SInt16 FrameRate::sResFile = kResFileNotOpened;

TEST_F(FrameRate, PresetsFieldAndCaptionAgreeWithoutEchoes) {
  view->GetPopup()->SetValue(3);  // "29.97"
  EXPECT_EQ(FieldText(), "29.97");
  EXPECT_EQ(view->GetCaption()->GetPoint().x, SInt32(29.97 * 65536));
  EXPECT_EQ(RateValue(), 29970);
  EXPECT_EQ(ear.heard.size(), 1u) << "only the popup's own choice";

  ear.heard.clear();
  Type(*view->GetField(), "23.976");
  EXPECT_EQ(view->GetPopup()->GetValue(), kFrameRateOtherItem);
  EXPECT_EQ(FieldText(), "23.976");
  EXPECT_EQ(RateValue(), 23976);
  EXPECT_EQ(ear.heard.size(), 1u) << "only the field's own note";

  view->SetRateFromScale(1000, 30000);
  EXPECT_EQ(view->GetPopup()->GetValue(), 4);
  EXPECT_EQ(FieldText(), "30.00");

  view->GetPopup()->SetValue(kFrameRateOtherItem);
  EXPECT_EQ(FieldText(), "30.00") << "Other changes nothing";
}

TEST_F(FrameRate, DraggingTheCaptionStopsAtOneAndTheMenuFollowsPresets) {
  view->SetRate(30.0);
  ScriptedMouse left({{kX - 5, kY, 0}});  // 30 - 5 = 25, a preset
  view->GetCaption()->ClickSelf(Down(kX, kY));
  EXPECT_EQ(FieldText(), "25.00");
  EXPECT_EQ(view->GetPopup()->GetValue(), 2);
  ScriptedMouse far({{kX - 100, kY, 0}});
  view->GetCaption()->ClickSelf(Down(kX, kY));
  EXPECT_EQ(FieldText(), "1.00");
  EXPECT_EQ(view->GetPopup()->GetValue(), kFrameRateOtherItem);
}

}  // namespace

namespace {

class TimingStrip : public TextControls {};

TEST_F(TimingStrip, MarksSitByTheirFrameAndDragOnlyBetweenTheirNeighbours) {
  // 102 wide, frames 1 to 100: a frame is 1.0 pixels; frame t at x = left + t (rounded).
  AnimationTimeView strip(Info(10, 10, 102, 25));
  strip.SetMarks({{10, 1.0f}, {20, 2.0f}, {30, 3.0f}});
  EXPECT_EQ(strip.MarkX(20), 30);
  struct {
    SInt16 h;
    SInt32 mark;
  } const hits[] = {{28, -1}, {29, 1}, {32, 1}, {33, -1}};
  for (const auto& h : hits) EXPECT_EQ(strip.HitMark(h.h), h.mark) << h.h;

  struct {
    const char* name;
    SInt32 mark;
    std::vector<SInt16> path;  // port h
    std::vector<SInt32> frames;
  } const drags[] = {
      {"right, stops a frame before the next", 1, {35, 45, 60}, {10, 29, 30}},
      {"left, stops a frame after the previous", 1, {25, 12}, {10, 11, 30}},
      {"the first mark stops at the first frame", 0, {5, 0}, {1, 20, 30}},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.name);
    strip.SetMarks({{10, 1.0f}, {20, 2.0f}, {30, 3.0f}});
    std::vector<Sample> path;
    for (SInt16 h : d.path) path.push_back({h, 15, 0});
    ScriptedMouse mouse(path);
    strip.ClickSelf(Down(SInt16(strip.MarkX(strip.GetMarks()[size_t(d.mark)].frame)), 15));
    std::vector<SInt32> frames;
    for (const STimingMark& m : strip.GetMarks()) frames.push_back(m.frame);
    EXPECT_EQ(frames, d.frames);
  }
}

TEST_F(TimingStrip, CaptionsFollowTheMouseWithTheFrameAndTheValue) {
  AnimationTimeView strip(Info(10, 10, 102, 25));
  MovingCaption frame(Info(0, 40, 30, 16), PStr(""));
  MovingCaption value(Info(0, 60, 30, 16), PStr(""));
  strip.SetCaptions(&frame, &value);
  strip.SetMarks({{20, 7.9f}});
  ScriptedMouse mouse({{50, 15, 0}});
  strip.ClickSelf(Down(30, 15));
  Str255 text;
  frame.GetDescriptor(text);
  EXPECT_EQ(Text(text), "40");
  value.GetDescriptor(text);
  EXPECT_EQ(Text(text), "7");
  EXPECT_EQ(frame.GetFrameRect().left, 50 - 15) << "centred under the mouse";
}

}  // namespace
