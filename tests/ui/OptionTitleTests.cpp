// The section title strip's disclosure triangle: its looks while the button is held over it and
// away from it, the turn after a release over it, and nothing at all after a release elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/SystemColors.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UIControls.h"
#include "ui/text/OptionTitleView.h"

using namespace uitest;

namespace {

using Sample = ScriptedMouse::Sample;

// Each poll of the loop lets one tick pass, so the turn's pauses end.
class TickingMouse : public ScriptedMouse {
 public:
  TickingMouse(std::vector<Sample> samples, ManualClock& clock)
      : ScriptedMouse(std::move(samples)), mClock(clock) {}
  void Pause() override {
    ScriptedMouse::Pause();
    ++mClock.ticks;
  }

 private:
  ManualClock& mClock;
};

class RecordingTitle : public OptionTitleView {
 public:
  using OptionTitleView::OptionTitleView;
  std::vector<SInt16> looks;
  std::vector<UInt32> ticks;

 protected:
  void ShowTriangle(Triangle look) override {
    looks.push_back(look);
    ticks.push_back(TickCount());
    OptionTitleView::ShowTriangle(look);
  }
};

class DropEar : public LListener {
 public:
  std::vector<void*> drops;
  void ListenToMessage(MessageT message, void* param) override {
    if (message == OptionTitleView::kDropMessage) drops.push_back(param);
  }
};

class OptionTitle : public ControlsFixture {
 protected:
  // A strip at (10, 30): the triangle is hit from h 12 to 27 and v 32 to 43.
  SViewRecord Record(bool open) {
    SViewRecord r;
    r.classID = OptionTitleView::class_ID;
    r.paneID = 'Opts';
    r.left = 10;
    r.top = 30;
    r.width = 232;
    r.height = 16;
    r.flags = viewFlag_Visible | viewFlag_Enabled;
    r.value = open ? 1 : 0;
    const std::string title = "Brush Options";
    r.text[0] = UInt8(title.size());
    std::copy(title.begin(), title.end(), r.text + 1);
    return r;
  }
  static SMouseDownEvent PressAt(SInt16 h, SInt16 v) {
    SMouseDownEvent event = Down(h, v);
    event.whereLocal = Point{SInt16(v - 30), SInt16(h - 10)};
    return event;
  }
};

TEST_F(OptionTitle, TheTriangleFollowsTheMouseAndTurnsOnlyOnAReleaseOverIt) {
  constexpr SInt16 kBlank = OptionTitleView::kBlank;
  const struct {
    const char* what;
    bool open;
    Sample press;
    std::vector<Sample> held;  // the mouse while the button is down; the last is the release
    std::vector<SInt16> looks;
    bool openAfter;
  } cases[] = {
      {"released over it",
       false,
       {20, 38, 0},
       {{20, 38, 0}, {21, 39, 0}},
       {801, 804, kBlank, 803, kBlank, 802},
       true},
      {"open, released over it",
       true,
       {20, 38, 0},
       {{20, 38, 0}},
       {803, 804, kBlank, 801, kBlank, 800},
       false},
      {"dragged off and released there",
       false,
       {20, 38, 0},
       {{20, 38, 0}, {60, 38, 0}},
       {801, 800, 800},
       false},
      {"off to the right by one pixel",
       true,
       {26, 38, 0},
       {{26, 38, 0}, {28, 38, 0}},
       {803, 802, 802},
       true},
      {"off and back on",
       false,
       {20, 38, 0},
       {{20, 38, 0}, {20, 50, 0}, {13, 33, 0}},
       {801, 800, 801, 804, kBlank, 803, kBlank, 802},
       true},
      {"a press beside it, on the title", false, {30, 38, 0}, {{20, 38, 0}}, {}, false},
      {"a press under it", false, {20, 44, 0}, {{20, 38, 0}}, {}, false},
      {"a press above it", true, {20, 31, 0}, {{20, 38, 0}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SViewRecord record = Record(c.open);
    RecordingTitle title(record, window);
    title.SetOpen(c.open);  // as the palette sets it from its preferences
    DropEar ear;
    title.AddListener(&ear);
    ManualClock clock;
    TickingMouse mouse(c.held, clock);
    title.ClickSelf(PressAt(c.press.h, c.press.v));
    EXPECT_EQ(title.looks, c.looks);
    EXPECT_EQ(title.IsOpen(), c.openAfter);
    EXPECT_EQ(ear.drops, c.openAfter != c.open ? std::vector<void*>{&title} : std::vector<void*>{});
    const OptionTitleView::Triangle normal =
        c.openAfter ? OptionTitleView::kOpen : OptionTitleView::kClosed;
    EXPECT_EQ(title.GetShownTriangle(), normal) << "the normal look of the state at the end";
  }
}

// Each look of the turn stays 4 ticks before the square is painted white for the next.
TEST_F(OptionTitle, TheTurnPausesFourTicksOnEachLook) {
  const SViewRecord record = Record(false);
  RecordingTitle title(record, window);
  title.SetOpen(false);
  ManualClock clock;
  TickingMouse mouse({{20, 38, 0}}, clock);
  title.ClickSelf(PressAt(20, 38));
  ASSERT_EQ(title.looks.size(), 6u);
  EXPECT_EQ(title.ticks[2] - title.ticks[1], OptionTitleView::kTurnTicks) << "half-turned";
  EXPECT_EQ(title.ticks[4] - title.ticks[3], OptionTitleView::kTurnTicks) << "open, pressed";
  EXPECT_EQ(title.ticks[5], title.ticks[4]) << "the last look at once";
}

// What the port shows after a turn: the open triangle in black, no trace of the closed one, the
// strip white around it inside its black outline; the record's text is not drawn.
TEST_F(OptionTitle, TheTurnLeavesTheOpenTriangleDrawnOnTheWhiteStrip) {
  const SViewRecord record = Record(false);
  OptionTitleView title(record, window);
  title.SetOpen(false);
  title.Draw(nullptr);
  constexpr UInt32 kWhite = 0xFFFFFFu, kBlack = 0x000000u;
  EXPECT_EQ(PixelAt(17, 40), kBlack) << "closed: the triangle's base column";
  EXPECT_EQ(PixelAt(22, 35), kWhite) << "closed: right of its tip";
  ManualClock clock;
  TickingMouse mouse({{20, 38, 0}}, clock);
  title.ClickSelf(PressAt(20, 38));
  EXPECT_EQ(PixelAt(20, 35), kBlack) << "open: the base row";
  EXPECT_EQ(PixelAt(20, 40), kBlack) << "open: the tip";
  EXPECT_EQ(PixelAt(17, 40), kWhite) << "open: where the closed base was";
  EXPECT_EQ(PixelAt(12, 30), kWhite) << "the square's corner";
  // The outline: the strip's four edges (10..241, 30..45).
  for (const auto& [h, v] : {std::pair<SInt16, SInt16>{10, 38}, {241, 38}, {120, 30}, {120, 45}})
    EXPECT_EQ(PixelAt(h, v), kBlack) << "outline at " << h << ", " << v;
  // Inside, where the strip's own title was drawn before, only white: the caption is a subpane.
  for (SInt16 h = 32; h < 120; ++h)
    for (SInt16 v = 32; v < 44; ++v) ASSERT_EQ(PixelAt(h, v), kWhite) << h << ", " << v;
}

// The record's value gives no state: every strip starts open, and only a click on its triangle
// or its palette (SetOpen, from the preferences) changes that.
TEST_F(OptionTitle, StartsOpenWhateverItsRecordHolds) {
  for (const bool recorded : {false, true}) {
    SViewRecord record = Record(recorded);
    record.value = recorded ? 1 : 0;
    OptionTitleView title(record, window);
    EXPECT_TRUE(title.IsOpen()) << "record value " << record.value;
    EXPECT_EQ(title.GetShownTriangle(), OptionTitleView::kOpen);
    EXPECT_EQ(title.GetClassID(), ClassIDT('Optl'));
  }
}

}  // namespace
