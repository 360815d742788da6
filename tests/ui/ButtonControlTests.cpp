// The simple controls' click model and drawing, the colour-icon buttons and the tone-table shift.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/SystemColors.h"
#include "tests/ui/UITestSupport.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"
#include "ui/UIControls.h"
#include "ui/buttons/BevelButton.h"
#include "ui/buttons/DirectActionPopup.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/rows/ContextMenus.h"

using namespace uitest;

namespace {

using Sample = ScriptedMouse::Sample;

// Adds nothing to ControlsFixture and only gives the tests below their suite name.
class ButtonControls : public ControlsFixture {};

// A control whose contents are nothing, with every click message set.
class PlainControl : public CSimpleControl {
 public:
  // Each kind of click gets its own code, so the list of codes heard tells which path ClickSelf
  // took. The value message 'valu' is in none of the expected lists.
  explicit PlainControl(const SPaneInfo& info) : CSimpleControl(info, 'valu', 0, 0, 1) {
    SetPressMessage('pres');
    SetDoubleClickMessage('dblc');
    SetShiftClickMessage('shft');
    SetDragMessage('drag');
  }
  // With no contents, the pixels read back in the bevel test come from the outline, the bevel and
  // the background alone.
  void DrawContents(const Rect&) override {}
  // Makes the end of a successful tracking audible, so it lands in the same ordered list as the
  // messages.
  void HotSpotResult(SInt16) override { BroadcastMessage('rslt', nullptr); }
};

struct ClickCase {
  const char* name;
  bool pushedBefore;
  bool dragOnMove;
  UInt16 modifiers;
  bool second;                  // the second click of a double click
  std::vector<Sample> held;     // mouse while the button is down
  std::vector<MessageT> heard;  // in order
};

TEST_F(ButtonControls, ADirectActionPopupBroadcastsTheItemChosenAgainWhereAPlainOneIsSilent) {
  // The item number is the value and counts from 1: "Max" is 1, "30" is 2 and "Var" is 3, the
  // value both popups start with.
  const PStr items("Max;30;Var");
  auto* plain = new LPopupButton(Info(0, 0, 50, 20), 'rate', items, 3);
  auto* direct = new DirectActionPopup(Info(0, 30, 50, 20), 'rate', items, 3);
  Ear plainEar, directEar;
  plain->AddListener(&plainEar);
  direct->AddListener(&directEar);
  // The item chosen again, as the popup's menu reports a choice.
  plain->SelectionChanged(2);
  // SelectionChanged counts from 0, so index 2 is item 3, the current one. The plain popup sees no
  // change of value and says nothing.
  direct->SelectionChanged(2);
  EXPECT_EQ(plainEar.Count('rate'), 0u);
  EXPECT_EQ(directEar.ValuesOf('rate'), std::vector<SInt32>{3});
  // Another item: both broadcast it once; past the last item the value is clamped.
  plain->SelectionChanged(0);
  direct->SelectionChanged(0);
  EXPECT_EQ(plainEar.ValuesOf('rate'), std::vector<SInt32>{1});
  EXPECT_EQ(directEar.ValuesOf('rate'), (std::vector<SInt32>{3, 1}));
  direct->SetValue(9);
  EXPECT_EQ(direct->GetValue(), 3);
  EXPECT_EQ(directEar.ValuesOf('rate').back(), 3);
  // Silenced by its owner, it stays silent.
  direct->StopBroadcasting();
  // The value is 3 already, and this popup broadcasts even then, so only StopBroadcasting keeps it
  // quiet. The count stays at the three heard before: 3, 1 and the clamped 3.
  direct->SetValue(3);
  direct->StartBroadcasting();
  EXPECT_EQ(directEar.Count('rate'), 3u);
}

// The cases fix the precedence. A double click or a shift click on a pushed control sends its one
// message and ends there. Otherwise a control that is off sends the press message first, and then
// either a drag or the tracking result follows.
TEST_F(ButtonControls, ClickModelPicksOneMessageInItsOrder) {
  const ClickCase cases[] = {
      {"off: press, then tracking", false, false, 0, false, {{5, 5, 0}}, {'pres', 'rslt'}},
      {"released outside: no result", false, false, 0, false, {{50, 50, 0}}, {'pres'}},
      {"on and shift: shift click", true, false, shiftKey, false, {}, {'shft'}},
      {"on without shift: tracking", true, false, 0, false, {}, {'rslt'}},
      {"double click", true, false, 0, true, {}, {'dblc'}},
      {"drag on move", false, true, 0, false, {{9, 5, 0}}, {'pres', 'drag'}},
      {"drag on move, not moved", false, true, 0, false, {{5, 5, 0}}, {'pres', 'rslt'}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The click count is shared between controls. The cases all click the same point at nearly the
    // same time, so without the reset one case's click could count as the first half of the next
    // one's double click.
    UMouseTracking::ResetClickCount();
    PlainControl control(Info(0, 0, 20, 20));
    control.SetPushed(c.pushedBefore);
    control.SetDragOnMove(c.dragOnMove);
    Ear ear;
    control.AddListener(&ear);
    if (c.second) {
      // The first click is only noted, not sent to the control. At the same point and five ticks
      // before the second, it makes that one a double click.
      SMouseDownEvent first = Down(5, 5, 0, 100);
      UMouseTracking::NoteClick(window, first);
    }
    SMouseDownEvent down = Down(5, 5, c.modifiers, 105);
    UMouseTracking::NoteClick(window, down);
    // Plays the mouse while the button is down. A move from 5 to 9 is enough for a drag, while a
    // sample at the pressed point is not. An empty list leaves the mouse where it was pressed, so
    // tracking still ends in 'rslt'.
    ScriptedMouse mouse(c.held);
    control.ClickSelf(down);
    std::vector<MessageT> heard;
    for (const Heard& h : ear.heard) heard.push_back(h.message);
    EXPECT_EQ(heard, c.heard);
  }
}

// The control covers pixels 10 to 29 both ways. The outline takes 10 and 29, so the bevel is read
// one pixel further in, at 11 and 28.
TEST_F(ButtonControls, BevelIsRaisedOffAndSunkenPushedInsideTheOutline) {
  PlainControl control(Info(10, 10, 20, 20));
  // Keeps the high byte of each 16-bit channel and packs them as 0xRRGGBB, the form PixelAt
  // returns.
  auto rgb = [](SInt16 entry) {
    const RGBColor* c = GetUIColorPtr(entry);
    return UInt32(c->red >> 8) << 16 | UInt32(c->green >> 8) << 8 | UInt32(c->blue >> 8);
  };
  control.Draw(nullptr);
  EXPECT_EQ(PixelAt(10, 10), rgb(kUIColorBlack)) << "outline";
  EXPECT_EQ(PixelAt(11, 15), rgb(kUIColorWhite)) << "raised: light upper left";
  EXPECT_EQ(PixelAt(28, 15), rgb(kUIColorGreyA3)) << "raised: grey lower right";
  control.SetPushed(true);
  control.Draw(nullptr);
  EXPECT_EQ(PixelAt(11, 15), rgb(kUIColorGrey55)) << "sunken: dark upper left";
  EXPECT_EQ(PixelAt(15, 15), rgb(kUIColorPushedBack)) << "pushed background";
}

TEST_F(ButtonControls, ToggleFlipsOnClickAndSettingItsOwnValueDoesNothing) {
  CColorIconToggleButton toggle(Info(0, 0, 16, 16), 'tggl', kNoIcon, kNoIcon, 400);
  Ear ear;
  toggle.AddListener(&ear);
  ManualClock clock;
  // Moves the clock on by one tick at each pause, since a manual clock does not run by itself and
  // a wait measured in ticks would not end.
  struct Ticking : ScriptedMouse {
    ManualClock* clock;
    Ticking(ManualClock* c) : ScriptedMouse({{5, 5, 0}}), clock(c) {}
    void Pause() override {
      ++clock->ticks;
      ScriptedMouse::Pause();
    }
  } mouse(&clock);
  toggle.ClickSelf(Down(5, 5));
  EXPECT_EQ(toggle.GetValue(), 1);
  EXPECT_TRUE(toggle.IsPushed());
  EXPECT_EQ(toggle.GetTransitionCount(), 1);
  // Setting the value it already has must not broadcast either: the ear still holds the single 1
  // from the click.
  toggle.SetValue(1);
  EXPECT_EQ(toggle.GetTransitionCount(), 1) << "no flash for the value it has";
  EXPECT_EQ(ear.ValuesOf('tggl'), std::vector<SInt32>{1});
  // Quiet refers to the transition, not to the listeners: the count stays at 1, but the 0 is
  // broadcast all the same.
  toggle.SetValueQuietly(0);
  EXPECT_FALSE(toggle.IsPushed());
  EXPECT_EQ(toggle.GetTransitionCount(), 1);
  EXPECT_EQ(ear.ValuesOf('tggl'), (std::vector<SInt32>{1, 0}));
}

// Half the spare room goes to the left and top, and the offset is added after that. For a frame of
// 21 and an icon of 16, 5 / 2 gives 2, which leaves 3 on the right. An icon larger than its frame
// gets a negative margin: (10 - 16) / 2 is -3.
TEST_F(ButtonControls, IconsAreCentredWithTheOddPixelRightAndBelow) {
  struct {
    Rect frame;
    SInt16 width, height, h, v;
    Rect expected;
  } const cases[] = {
      {{0, 0, 20, 20}, 16, 16, 0, 0, {2, 2, 18, 18}},
      {{0, 0, 21, 21}, 16, 16, 0, 0, {2, 2, 18, 18}},
      {{0, 0, 20, 20}, 16, 16, 1, 1, {3, 3, 19, 19}},
      {{0, 0, 10, 10}, 16, 16, 0, 0, {-3, -3, 13, 13}},  // larger than the frame
  };
  for (const auto& c : cases) {
    const Rect r = CColorIconButton::IconRect(c.frame, c.width, c.height, c.h, c.v);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(r.right, c.expected.right);
  }
}

TEST_F(ButtonControls, AToolGroupKeepsOneButtonOnAndReportsDoubleClicks) {
  auto* group = new CToolGroupView(Info(0, 0, 90, 30));
  std::vector<TGroupButton*> tools;
  for (int i = 0; i < 3; ++i) {
    SPaneInfo info = Info(i * 30, 0, 28, 28, i + 1);
    // The group has to be the super view before the button is constructed, as that is what places
    // the button in it.
    info.superView = group;
    // The graphic's number is also the message heard on a click: tool 1 is built with 50202 and
    // reports 50202.
    tools.push_back(new TGroupButton(info, 50201 + i, 'ICN#', kNoGraphic, kNoGraphic));
  }
  // Called once all three buttons are in the group.
  group->FinishCreate();
  Ear ear;
  for (TGroupButton* tool : tools) tool->AddListener(&ear);
  // Starts from a known selection, so that the first click moves it from tool 0 to tool 1.
  // Anything heard here is dropped by the clear before each click.
  tools[0]->SelectInGroup(1);
  // The clicks run in sequence on one group, and each starts from the selection the last one left.
  // The second finds tool 1 already on, keeps it and still sends its messages, with 9876 added for
  // the double click.
  struct {
    int tool;
    bool second;  // of a double click
    std::vector<MessageT> heard;
    int on;
  } const clicks[] = {
      {1, false, {203, 50202}, 1},
      {1, true, {203, 9876, 50202}, 1},  // a click on the selected tool keeps it
      {2, false, {203, 50203}, 2},
  };
  for (const auto& c : clicks) {
    UMouseTracking::ResetClickCount();
    SMouseDownEvent down = Down(SInt16(c.tool * 30 + 5), 5, 0, 100);
    // Noting the same event twice gives a count of two at one place and one time, which makes the
    // click below a double click.
    if (c.second) UMouseTracking::NoteClick(window, down);
    UMouseTracking::NoteClick(window, down);
    ear.heard.clear();
    ScriptedMouse mouse({{SInt16(c.tool * 30 + 5), 5, 0}});
    tools[size_t(c.tool)]->ClickSelf(down);
    std::vector<MessageT> heard;
    for (const Heard& h : ear.heard) heard.push_back(h.message);
    EXPECT_EQ(heard, c.heard) << "tool " << c.tool;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tools[size_t(i)]->GetValue(), i == c.on ? 1 : 0) << i;
    EXPECT_EQ(group->GetCurrent(), tools[size_t(c.on)]);
  }
}

// Each channel is cut to its high byte, blended, and the byte then repeated in both halves. Even 0
// percent does not return the input exactly: 0x10FF becomes 0x1010. The fraction is dropped
// towards zero, so blue at 50 percent loses 127 of 127.5 and ends at 0x80. At 200 percent, green
// would be 0x80 - 0x100 and is held at 0.
TEST(PictureButtonFace, BlendTakesHighBytesAndClamps) {
  const RGBColor a{0x10FF, 0x8000, 0xFFFF}, b{0x3000, 0x0000, 0x0000};
  struct {
    SInt32 percent;
    RGBColor expected;
  } const cases[] = {
      {0, {0x1010, 0x8080, 0xFFFF}},
      {50, {0x2020, 0x4040, 0x8080}},  // 0x10 + 0x20 / 2, 0x80 - 0x40, 0xFF - 0x7F
      {100, {0x3030, 0x0000, 0x0000}},
      {200, {0x5050, 0x0000, 0x0000}},  // beyond b, clamped at 0
  };
  for (const auto& c : cases) {
    const RGBColor r = BlendColor(a, b, c.percent);
    EXPECT_EQ(r.red, c.expected.red) << c.percent;
    EXPECT_EQ(r.green, c.expected.green) << c.percent;
    EXPECT_EQ(r.blue, c.expected.blue) << c.percent;
  }
}

// Entry 223 reaches 255 by itself with a shift of 32, while entry 255 would be 287 and is clamped.
// A shift of 300 either way flattens the whole table to one end instead of wrapping round in the
// byte.
TEST(ToneTable, ShiftClampsAtBothEnds) {
  struct {
    SInt32 delta;
    int entry;
    UInt8 expected;
  } const cases[] = {{32, 0, 32},   {32, 222, 254}, {32, 223, 255}, {32, 255, 255},
                     {-8, 0, 0},    {-8, 8, 0},     {-8, 9, 1},     {-8, 255, 247},
                     {0, 128, 128}, {-300, 255, 0}, {300, 0, 255}};
  for (const auto& c : cases) {
    UInt8 table[256];
    // An identity table, so each entry's number is also its value before the shift.
    std::iota(table, table + 256, 0);
    ShiftToneTable(table, c.delta);
    EXPECT_EQ(table[c.entry], c.expected) << "delta " << c.delta << " entry " << c.entry;
  }
}

}  // namespace

namespace {

// The image cache belongs to the class, not to a button, so images drawn by other tests would
// upset the counts. It is emptied on both sides of each test, while the base fixture is set up.
class ImageCache : public ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    CButton::PurgeImageCache();
  }
  void TearDown() override {
    CButton::PurgeImageCache();
    ControlsFixture::TearDown();
  }
};

TEST_F(ImageCache, OneImagePerKeyWhateverTheButtonsSizeAndADiscardedOneIsMadeAgain) {
  CButton small(Info(10, 10, 20, 20), 0, 'ICN#', kNoGraphic, kNoGraphic);
  CButton large(Info(40, 10, 30, 30), 0, 'ICN#', kNoGraphic, kNoGraphic);
  CButton picture(Info(80, 10, 20, 20), 0, 'PICT', kNoGraphic, kNoGraphic);
  small.Draw(nullptr);
  EXPECT_EQ(CButton::ImageCache().Count(), 1u);
  large.Draw(nullptr);
  EXPECT_EQ(CButton::ImageCache().Count(), 1u) << "the same key";
  // The second shows the first one's 20 x 20 image at its own top-left corner.
  EXPECT_EQ(PixelAt(40 + 19, 10 + 19), PixelAt(10 + 19, 10 + 19));
  picture.Draw(nullptr);
  // The enabled state is part of the key, so the disabled button needs an image of its own beside
  // the one it used before.
  small.Disable();
  small.Draw(nullptr);
  EXPECT_EQ(CButton::ImageCache().Count(), 3u) << "another type, another enabled state";

  // Looks up the enabled 'ICN#' image, the one small and large shared before small was disabled.
  const ButtonImageCache::Entry* entry =
      CButton::ImageCache().Find(kNoGraphic, 'ICN#', false, true);
  ASSERT_NE(entry, nullptr);
  // Copied out before the discard, because the entry is not to be used once its image is gone.
  const SInt32 serial = entry->serial;
  EXPECT_TRUE(CButton::DiscardCachedImage(serial, 0));
  EXPECT_FALSE(CButton::DiscardCachedImage(serial, 0)) << "gone already";
  EXPECT_EQ(CButton::ImageCache().Count(), 2u);
  // The large button is still enabled, so drawing it misses the discarded key and fills it again,
  // which brings the count from 2 back to 3.
  large.Draw(nullptr);
  EXPECT_EQ(CButton::ImageCache().Count(), 3u) << "rendered again";
}

}  // namespace

namespace {

// A push button reports and keeps its value, a sticky one only ever goes from 0 to 1, and a toggle
// changes both ways. In these cases 203 follows 'bevl' only when the value becomes 1, so a push or
// a toggle going off sends 'bevl' alone.
TEST_F(ButtonControls, BevelBehavioursDecideWhatAClickDoes) {
  enum Kind { kPush, kSticky, kToggle };
  struct {
    const char* name;
    Kind kind;
    SInt32 before;
    bool releasedInside;
    SInt32 after;
    std::vector<MessageT> heard;
  } const cases[] = {
      {"push: the message, value kept", kPush, 0, true, 0, {'bevl'}},
      {"push released outside: nothing", kPush, 0, false, 0, {}},
      {"sticky goes down and says so", kSticky, 0, true, 1, {'bevl', 203}},
      {"sticky stays down", kSticky, 1, true, 1, {}},
      {"toggle on", kToggle, 0, true, 1, {'bevl', 203}},
      {"toggle off", kToggle, 1, true, 0, {'bevl'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBevelButton button(Info(10, 10, 60, 20), 'bevl', c.before);
    if (c.kind == kPush) button.SetBehavior(std::make_unique<CPushBehavior>());
    if (c.kind == kSticky) button.SetBehavior(std::make_unique<CStickyBehavior>());
    if (c.kind == kToggle) button.SetBehavior(std::make_unique<CToggleBehavior>());
    Ear ear;
    button.AddListener(&ear);
    // The button spans 10 to 69 across. Each case starts inside at 20, and the second sample
    // either stays there or leaves for 200, where the release must not count.
    ScriptedMouse mouse({{20, 15, 0}, {c.releasedInside ? SInt16(20) : SInt16(200), 15, 0}});
    button.ClickSelf(Down(20, 15));
    EXPECT_EQ(button.GetValue(), c.after);
    std::vector<MessageT> heard;
    for (const Heard& h : ear.heard) heard.push_back(h.message);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(ButtonControls, BevelFaceIsLightUpAndDarkDown) {
  CBevelButton button(Info(10, 10, 60, 20), 0);
  button.SetTitle(PStr("Fit"));
  // The face is drawn directly in a given state, without a click. The first argument is the
  // pressed state, the only one changed here.
  button.DrawButton(false, false);
  EXPECT_EQ(PixelAt(10, 10), 0x000000u) << "outline";
  EXPECT_EQ(PixelAt(11, 15), 0xFFFFFFu) << "raised: white upper left";
  EXPECT_EQ(PixelAt(55, 20), 0xCCCCCCu) << "face";
  button.DrawButton(true, false);
  EXPECT_EQ(PixelAt(11, 15), 0x555555u) << "pressed: dark upper left";
  EXPECT_EQ(PixelAt(55, 20), 0x888888u) << "pressed face";
}

}  // namespace

namespace {

// Stands in for the screen menu: it notes where the menu was asked for and which items were
// ticked, and answers at once with a fixed choice.
class PickingTracker : public ContextMenuTracker {
 public:
  // Lent to the window the popups are in for as long as it lives.
  PickingTracker(CommandT pick, LCommander& window) : mWindow(window), mPick(pick) {
    // The set is filled before it is lent, so the window never offers an empty one.
    mLent.Lend<ContextMenuTracker>(this);
    mWindow.LendServices(&mLent);
  }
  // Taken back in the destructor's body, which runs before mLent is destroyed, so the window is
  // not left pointing at a dead set.
  ~PickingTracker() override { mWindow.LendServices(nullptr); }
  CommandT Track(const SContextMenu& menu, Point where) override {
    shownAt = where;
    // The marks are added to, not replaced, so a tracker is good for a single Track call. The test
    // makes a new one for each choice.
    for (const auto& item : menu.items) marks.push_back(item.checked);
    return mPick;
  }
  Point shownAt{0, 0};
  std::vector<bool> marks;

 private:
  LCommander& mWindow;
  ServiceSet mLent;
  CommandT mPick;
};

TEST_F(ButtonControls, IconPopupShowsItsMenuUnderItselfAndBroadcastsTheChoice) {
  CColorIconPopupButton options(Info(100, 20, 24, 16), 'OPop', kNoIcon, kNoIcon);
  options.SetMenu(27303);
  for (const char* text : {"Show Rulers", "Show Grid", "Safe Areas"})
    options.AppendItem(PStr(text));
  // Items count from 1, so this ticks "Show Grid", the second of the three marks the tracker sees.
  options.SetItemMark(2, true);
  Ear ear;
  options.AddListener(&ear);
  for (CommandT pick : {3, 0}) {
    PickingTracker tracker(pick, *window);
    SMouseDownEvent down = Down(105, 25);
    // The screen position of local (105, 25), given as v before h. The frame's left edge at 100
    // then lies at 700 on the screen, and its bottom at 20 + 16 = 36 lies at 536, wherever in the
    // button the click fell.
    down.macEvent.where = Point{SInt16(525), SInt16(705)};  // the window's origin at 600, 500
    options.ClickSelf(down);
    EXPECT_EQ(tracker.shownAt.h, 700) << "the frame's left on the screen";
    EXPECT_EQ(tracker.shownAt.v, 536) << "its bottom";
    EXPECT_EQ(tracker.marks, (std::vector<bool>{false, true, false}));
    // The value packs the menu number in the high 16 bits and the item in the low 16, so a
    // listener can read both from one number.
    EXPECT_EQ(options.GetValue(), SInt32(27303 << 16 | pick)) << "nothing chosen: item 0";
  }
  // The dismissed menu broadcasts as well, so listeners have to expect item 0.
  EXPECT_EQ(ear.Count('OPop'), 2u);
}

// The Histogram dialog's illustration from the program's resources: drawn at its own size at the
// pane's top left over the dialog face, the face alone where the picture does not reach and for a
// picture that is not there.
TEST_F(ButtonControls, PicturePaneDrawsItsPictureOverTheDialogFace) {
  std::ifstream in(std::string(VISTREL_RESOURCES) + "/pictures/dialog-pictures.rtext",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The text form is compiled to a resource fork in memory and opened as a file, so the test needs
  // no built resource file on disk.
  const std::vector<uint8_t> fork =
      rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "dialog-pictures.rtext"));
  const SInt16 file = OpenResFileFromMemory(fork.data(), fork.size());
  ASSERT_NE(file, kResFileNotOpened);
  // Makes the opened fork the current resource file, so the pane can find picture 23208 in it.
  UseResFile(file);
  const RGBColor* f = GetUIColorPtr(0);
  const UInt32 face = UInt32(f->red >> 8) << 16 | UInt32(f->green >> 8) << 8 | UInt32(f->blue >> 8);
  // The pane is larger than its picture on purpose: 55 across and 66 down are inside the pane but
  // beyond the picture, and have to show the face.
  LPicture picture(Info(20, 20, 60, 70), 23208);
  picture.Draw(nullptr);
  const struct {
    SInt16 h, v;
    UInt32 colour;
    const char* what;
  } cases[] = {
      {20 + 10, 20 + 10, 0xFFFFFF, "the card above the bars"},
      {20 + 37, 20 + 40, 0x282C34, "the tallest bar"},
      {20 + 2, 20 + 30, 0x000000, "the card's outline"},
      {20 + 5, 20 + 54, 0x000000, "the gradient's black end"},
      {20 + 42, 20 + 54, 0xFFFFFF, "the gradient's white end"},
      {20 + 1, 20 + 1, face, "outside the card"},
      {20 + 55, 20 + 30, face, "right of the picture"},
      {20 + 30, 20 + 66, face, "below the picture"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(c.h, c.v), c.colour) << c.what;
  // This number finds no picture. The pixel that was the tallest bar must turn to the face, so the
  // pane has to paint over what it drew before.
  picture.SetPictureID(23207);
  picture.Draw(nullptr);
  EXPECT_EQ(PixelAt(20 + 37, 20 + 40), face) << "a missing picture";
  // The checks after the file is opened are EXPECTs, which do not leave the test, so this line is
  // reached even when a pixel is wrong.
  CloseResFile(file);
}

// A separator is the face with one shadow and one light line along the middle of its longer side.
TEST_F(ButtonControls, SeparatorLineIsEtchedAlongItsLongerSide) {
  const RGBColor* f = GetUIColorPtr(0);
  const UInt32 face = UInt32(f->red >> 8) << 16 | UInt32(f->green >> 8) << 8 | UInt32(f->blue >> 8);
  // Six pixels high, so the two middle rows are 2 and 3 from the top: the shadow at 22 and the
  // light at 23. The samples at the far left and right show that the lines run the full width.
  LSeparatorLine across(Info(10, 20, 40, 6));
  across.Draw(nullptr);
  // Taller than wide, so the same two lines stand upright, in columns 82 and 83.
  LSeparatorLine down(Info(80, 10, 6, 30));
  down.Draw(nullptr);
  const struct {
    SInt16 h, v;
    UInt32 colour;
    const char* what;
  } cases[] = {
      {10, 20 + 2, 0x808080, "across: the shadow, at its left end"},
      {10 + 39, 20 + 3, 0xFFFFFF, "across: the light, at its right end"},
      {10 + 20, 20 + 1, face, "across: above the line"},
      {10 + 20, 20 + 4, face, "across: below the line"},
      {80 + 2, 10, 0x808080, "down: the shadow, at its top"},
      {80 + 3, 10 + 29, 0xFFFFFF, "down: the light, at its bottom"},
      {80 + 1, 10 + 15, face, "down: left of the line"},
      {80 + 4, 10 + 15, face, "down: right of the line"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(c.h, c.v), c.colour) << c.what;
}

// A masked icon's clear pixels show the dialog face, its cells their colours; the face alone once
// the pane shows no icon.
TEST_F(ButtonControls, IconPaneDrawsItsMaskedIconOverTheDialogFace) {
  std::ifstream in(std::string(VISTREL_RESOURCES) + "/icons/proxy-icons.rtext", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<uint8_t> fork =
      rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "proxy-icons.rtext"));
  const SInt16 file = OpenResFileFromMemory(fork.data(), fork.size());
  ASSERT_NE(file, kResFileNotOpened);
  UseResFile(file);
  const RGBColor* f = GetUIColorPtr(0);
  const UInt32 face = UInt32(f->red >> 8) << 16 | UInt32(f->green >> 8) << 8 | UInt32(f->blue >> 8);
  // The pane is 32 pixels square and the samples count from its corner at (20, 20).
  CColorIconPane pane(Info(20, 20, 32, 32), 24016);  // the footage: a frame of film
  pane.Draw(nullptr);
  const struct {
    SInt16 h, v;
    UInt32 colour;
    const char* what;
  } cases[] = {
      {20 + 0, 20 + 0, face, "clear, above the film"},
      {20 + 16, 20 + 30, face, "clear, below it"},
      {20 + 1, 20 + 5, 0x000000, "the film's edge"},
      {20 + 3, 20 + 6, 0xFFFFFF, "a sprocket hole"},
      {20 + 5, 20 + 9, 0x6699DD, "the sky"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(c.h, c.v), c.colour) << c.what;
  // Number 0 means no icon. The sky pixel read above must go back to the face, so the pane clears
  // itself even with nothing to draw.
  pane.SetIconID(0);
  pane.Draw(nullptr);
  EXPECT_EQ(PixelAt(20 + 5, 20 + 9), face) << "no icon";
  CloseResFile(file);
}

}  // namespace
