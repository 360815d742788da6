// The key-curve views: mapping and fitting, the two readouts, the mouse's edits of keys and
// handles with their limits, the cursor, and what FrameTimeView draws smooth and in steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/LControl.h"
#include "tests/ui/UITestSupport.h"
#include "ui/UIControls.h"
#include "ui/curves/CurveView3.h"

namespace {

using uitest::ScriptedMouse;

struct K {
  SInt32 frame;
  float value, tangent, handleHeight;
};

// The view at (10, 20) of the window, 200 x 105, spanning 100 frames: two pixels a frame.
class CurveViewTest : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    view = new FrameTimeView(Info(10, 20, 200, 105));
    view->SetFrameSpan(100);
    view->SetFrameField(&frameField);
    view->SetValueField(&valueField);
  }
  // Keys, then the scale fitted to them.
  void Give(std::vector<K> given) {
    keys.RemoveAllItems();
    for (const K& k : given) {
      HermiteKey key;
      key.frame = k.frame;
      key.value = k.value;
      key.tangent = k.tangent;
      key.handleHeight = k.handleHeight;
      keys.AddItem(key);
    }
    view->SetKeys(&keys);
    view->AutoScale();
  }
  // A click at a point of the view's own coordinates, then the mouse through `drag` (also view
  // coordinates) while held.
  void ClickAt(SInt16 h, SInt16 v, UInt16 modifiers = 0, std::vector<Point> drag = {}) {
    std::vector<ScriptedMouse::Sample> samples;
    for (const Point& p : drag) samples.push_back({SInt16(p.h + 10), SInt16(p.v + 20), modifiers});
    ScriptedMouse mouse(samples);
    SMouseDownEvent event = uitest::Down(SInt16(h + 10), SInt16(v + 20), modifiers);
    view->Click(event);
  }
  std::vector<SInt32> Frames() const {
    std::vector<SInt32> frames;
    for (ArrayIndexT i = 1; i <= keys.GetCount(); ++i) frames.push_back(keys[i].frame);
    return frames;
  }
  static std::string Text(const LPane& pane) {
    Str255 text;
    pane.GetDescriptor(text);
    return uitest::Text(text);
  }
  // A pixel of the view's own coordinates.
  UInt32 ViewPixel(SInt16 h, SInt16 v) { return PixelAt(SInt16(h + 10), SInt16(v + 20)); }

  HermiteKeyList keys;
  FrameTimeView* view = nullptr;  // the window deletes it
  // Outside the window, which would delete them.
  static SPaneInfo Loose() {
    SPaneInfo info;
    info.width = 60;
    info.height = 16;
    return info;
  }
  LStaticText frameField{Loose(), uitest::PStr("")};
  LStaticText valueField{Loose(), uitest::PStr("")};
};

// Keys at (0, 102), (50, 2) and (100, 82): values 0 to 50 over the 100 pixels above the bottom
// margin, two pixels a unit.
const std::vector<K> kThreeKeys = {{1, 0, 0, 0}, {26, 50, 0, 0}, {51, 10, 0, 0}};

TEST_F(CurveViewTest, FitsTheKeysAndMapsBothWays) {
  Give(kThreeKeys);
  EXPECT_EQ(view->GetHorizontalScale(), 2.0f);
  EXPECT_EQ(view->GetVerticalScale(), 2.0f);
  EXPECT_EQ(view->GetVerticalOffset(), 0.0f);
  const CurveViewPoint p = view->MapToView(26, 50);
  EXPECT_EQ(p.h, 50.0f);
  EXPECT_EQ(p.v, 2.0f);
  const CurveViewPosition back = view->MapFromView(100, 82);
  EXPECT_EQ(back.frame, 51.0f);
  EXPECT_EQ(back.value, 10.0f);

  // A flat curve gets one unit of height and lies on the bottom line instead of dividing by 0.
  Give({{1, 7, 0, 0}, {51, 7, 0, 0}});
  EXPECT_EQ(view->GetVerticalScale(), 100.0f);
  EXPECT_EQ(view->MapToView(1, 7).v, 102.0f);

  // Values beyond 100000 are not fitted: the bottom of the scale stays at 100000.
  Give({{1, 200000, 0, 0}, {51, 300000, 0, 0}});
  EXPECT_EQ(view->GetVerticalOffset(), -100000.0f);

  // Fewer than two keys leave the scale as it was.
  Give({{1, 0, 0, 0}});
  EXPECT_EQ(view->GetVerticalOffset(), -100000.0f);
}

TEST_F(CurveViewTest, TheFieldsShowWholeNumbersRoundedOrTwoDecimals) {
  const struct {
    float number;
    bool whole;
    const char* text;
  } cases[] = {{12.5f, true, "13"},
               {12.49f, true, "12"},
               {12.49f, false, "12.49"},
               {0.0f, false, "0.00"},
               {-2.7f, true, "-2"},
               {-2.7f, false, "-2.70"},
               {1e30f, true, "9000000000000000000"}};
  for (const auto& c : cases) {
    Str255 text;
    CurveView3::FormatFieldNumber(c.number, c.whole, text);
    EXPECT_EQ(uitest::Text(text), c.text) << c.number << (c.whole ? " whole" : "");
  }
  Give(kThreeKeys);
  view->ShowPosition(51, 3);  // frame 26.5, value 49.5
  EXPECT_EQ(Text(frameField), "26.50");
  EXPECT_EQ(Text(valueField), "49.50");
  view->SetIntegerDisplay(true);
  view->ShowPosition(51, 3);
  EXPECT_EQ(Text(frameField), "27");
  EXPECT_EQ(Text(valueField), "50");
  EXPECT_EQ(view->GetMousePosition().frame, 26.5f);
  EXPECT_EQ(view->GetMousePosition().value, 49.5f);
}

TEST_F(CurveViewTest, DraggingAKeyStaysBetweenItsNeighboursAndTheFirstKeepsItsFrame) {
  const struct {
    const char* name;
    SInt16 h, v;  // the key clicked
    Point to;     // where the mouse is dragged (v, h)
    std::vector<SInt32> frames;
    ArrayIndexT moved;
    float value;
  } cases[] = {
      {"middle, right past the next key", 50, 2, {52, 180}, {1, 51, 51}, 2, 25},
      {"middle, left past the previous key", 50, 2, {52, -40}, {1, 1, 51}, 2, 25},
      {"middle, within", 50, 2, {42, 61}, {1, 31, 51}, 2, 30},
      {"first, sideways", 0, 102, {72, 60}, {1, 26, 51}, 1, 15},
      {"last, past the frame range", 100, 82, {102, 260}, {1, 26, 131}, 3, 0},
  };
  for (const auto& c : cases) {
    Give(kThreeKeys);
    view->SetIntegerDisplay(true);
    ClickAt(c.h, c.v, 0, {Point{SInt16(c.v + 1), c.h}, c.to});
    EXPECT_EQ(Frames(), c.frames) << c.name;
    EXPECT_EQ(keys[c.moved].value, c.value) << c.name;
    EXPECT_EQ(Text(frameField), std::to_string(c.frames[size_t(c.moved - 1)])) << c.name;
    // The samples follow the keys at once: one per frame up to the last key's.
    EXPECT_EQ(view->GetSamples().GetCount(), c.frames.back()) << c.name;
  }
}

TEST_F(CurveViewTest, DeletingNeedsMoreThanTwoKeysAndAddingSortsTheNewKeyIn) {
  Give(kThreeKeys);
  ClickAt(51, 3, cmdKey);  // within 5 pixels of the middle key
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 51}));
  for (SInt16 h : {0, 100}) {
    ClickAt(h, h == 0 ? 102 : 82, cmdKey);
    EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 51})) << "two keys stay";
  }
  view->SetEditMode(kCurveEditAdd);
  ClickAt(41, 52);  // frame 21.5 whole: 21, value 25
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 21, 51}));
  EXPECT_EQ(keys[2].value, 25.0f);
  EXPECT_EQ(keys[2].tangent, 0.0f);
  EXPECT_EQ(keys[2].spare, 0u);

  view->SetEditMode(kCurveEditDelete);
  ClickAt(40, 52);
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 51}));

  // Control adds in move mode too.
  view->SetEditMode(kCurveEditMove);
  ClickAt(80, 30, controlKey);
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 41, 51}));
  // In move mode without Control a click on nothing only shows where the mouse goes.
  ClickAt(150, 30, 0, {Point{40, 160}});
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 41, 51}));
  EXPECT_EQ(Text(frameField), "81.00");
}

TEST_F(CurveViewTest, HandlesAndAltDragTheTangentAndAKeyHitComesFirst) {
  // The first key's outgoing end at (10, 96), its incoming end at (-10, 108).
  Give({{1, 0, 10, 6}, {51, 50, 0, 0}});
  ClickAt(10, 96, 0, {Point{99, 14}});
  EXPECT_EQ(keys[1].tangent, 14.0f);
  EXPECT_EQ(keys[1].handleHeight, 3.0f);
  EXPECT_EQ(Frames(), (std::vector<SInt32>{1, 51}));
  ClickAt(-14, 105, 0, {Point{105, -16}});  // the incoming end moves the same way
  EXPECT_EQ(keys[1].tangent, 12.0f);

  // Alt on a key: the tangent follows the horizontal travel, the height stays.
  ClickAt(100, 2, optionKey, {Point{30, 107}});
  EXPECT_EQ(keys[2].tangent, 7.0f);
  EXPECT_EQ(keys[2].frame, 51);
  EXPECT_EQ(keys[2].value, 50.0f);

  // A point near both a key and a handle end drags the key.
  Give({{1, 0, 3, 0}, {51, 50, 0, 0}});
  ClickAt(3, 102, 0, {Point{82, 3}});
  EXPECT_EQ(keys[1].tangent, 3.0f);
  EXPECT_EQ(keys[1].value, 10.0f);
}

TEST_F(CurveViewTest, FewerThanTwoKeysOnlyShowThePosition) {
  Give({{1, 0, 0, 0}});
  view->SetEditMode(kCurveEditAdd);
  ClickAt(40, 50);
  EXPECT_EQ(keys.GetCount(), 1);
  EXPECT_NE(Text(frameField), "");
  view->SetKeys(nullptr);
  ArrayIndexT index = 0;
  EXPECT_FALSE(view->HitTestKey(0, 102, index));
  EXPECT_FALSE(view->HitTestHandle(0, 102, index));
}

TEST_F(CurveViewTest, TheCursorFollowsTheModeThenControlCommandAndAlt) {
  const struct {
    SInt32 mode;
    UInt16 modifiers;
    SInt16 cursor;
  } cases[] = {{kCurveEditMove, 0, 175},
               {kCurveEditAdd, 0, 183},
               {kCurveEditDelete, 0, 184},
               {kCurveEditMove, controlKey, 183},
               {kCurveEditAdd, cmdKey, 184},
               {kCurveEditDelete, controlKey | cmdKey, 184},
               {kCurveEditAdd, cmdKey | optionKey, 175}};
  for (const auto& c : cases) {
    view->SetEditMode(c.mode);
    EventRecord event{};
    event.modifiers = c.modifiers;
    view->AdjustMouse(Point{30, 30}, event);
    EXPECT_EQ(GetLastUICursor(), c.cursor) << c.mode << " " << c.modifiers;
  }
}

TEST_F(CurveViewTest, SmoothDrawsALineAndStepsSeparateDashesOfWholeValues) {
  // An ease from 0 to 10 over frames 1 to 11, ten pixels a unit: frame 5 is 3.52, frame 6 is 5.
  Give({{1, 0, 0, 0}, {11, 10, 0, 0}});
  view->SetCurrentFrame(90);
  const auto anyBlack = [&](SInt16 h0, SInt16 h1, SInt16 v0, SInt16 v1) {
    for (SInt16 h = h0; h <= h1; ++h)
      for (SInt16 v = v0; v <= v1; ++v)
        if (ViewPixel(h, v) == 0x000000) return true;
    return false;
  };
  view->SetSmooth(true);
  view->Draw(nullptr);
  EXPECT_TRUE(anyBlack(8, 10, 55, 65)) << "the line climbs from frame 5 to 6";
  EXPECT_EQ(ViewPixel(0, 0), 0x000000u) << "the frame";
  EXPECT_EQ(ViewPixel(178, 50), 0xFF0000u) << "the current frame";
  EXPECT_EQ(ViewPixel(-1, 50), 0xFFFFFFu) << "nothing outside the view";

  view->SetSmooth(false);
  view->Draw(nullptr);
  EXPECT_FALSE(anyBlack(8, 11, 55, 65)) << "no vertical joins";
  EXPECT_EQ(ViewPixel(9, 102 - 30), 0x000000u) << "frame 5's dash at 3";
  EXPECT_EQ(ViewPixel(11, 102 - 50), 0x000000u) << "frame 6's dash at 5";
  EXPECT_EQ(ViewPixel(9, 102 - 35), 0xFFFFFFu) << "not at 3.52";
  // The key boxes, 5 x 5 outlines round each key's point.
  EXPECT_EQ(ViewPixel(20 - 2, 2 - 2), 0x000000u);
  EXPECT_EQ(ViewPixel(20 + 2, 2 + 2), 0x000000u);
}

TEST_F(CurveViewTest, HandlesAreGreyLinesWithDotsAtBothEnds) {
  Give({{1, 0, 0, 0}, {26, 25, 20, 10}, {51, 50, 0, 0}});  // the middle key at (50, 52)
  view->SetCurrentFrame(90);
  view->Draw(nullptr);
  EXPECT_EQ(ViewPixel(60, 47), 0x7D7D7Du) << "halfway out along the handle";
  EXPECT_EQ(ViewPixel(70, 42), 0x7D7D7Du) << "the outgoing end's dot";
  EXPECT_EQ(ViewPixel(30, 62), 0x7D7D7Du) << "the incoming end's dot";
  EXPECT_EQ(ViewPixel(72, 44), 0xFFFFFFu) << "the dots are 3 x 3";
}

}  // namespace
