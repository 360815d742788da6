// The multi-curve view: the data range and the fit, the frame count, what it draws of each curve
// (colour, visibility, the current curve's boxes and handles, the frame mark) and which curve
// the mouse edits.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/toolbox/QuickDraw.h"
#include "tests/ui/UITestSupport.h"
#include "ui/curves/MultiCurveView.h"

namespace {

using uitest::ScriptedMouse;

struct K {
  SInt32 frame;
  float value, tangent, handleHeight;
};

constexpr RGBColor kBlue{0, 0, 0xFFFF}, kGreen{0, 0xFFFF, 0}, kCyan{0, 0xFFFF, 0xFFFF},
    kMagenta{0xFFFF, 0, 0xFFFF};

// The view at (10, 20) of the window, 200 x 105: 100 pixels of height above the bottom margin.
class MultiCurveViewTest : public uitest::ControlsFixture {
 protected:
  void SetUp() override {
    ControlsFixture::SetUp();
    view = new MultiCurveView(Info(10, 20, 200, 105));
  }
  HermiteKeyList& Curve(std::vector<K> given) {
    lists.push_back(std::make_unique<HermiteKeyList>());
    for (const K& k : given) {
      HermiteKey key;
      key.frame = k.frame;
      key.value = k.value;
      key.tangent = k.tangent;
      key.handleHeight = k.handleHeight;
      lists.back()->AddItem(key);
    }
    view->AddCurve(lists.back().get());
    return *lists.back();
  }
  UInt32 ViewPixel(SInt16 h, SInt16 v) { return PixelAt(SInt16(h + 10), SInt16(v + 20)); }
  bool AnyPixel(UInt32 colour) {
    for (SInt16 v = 0; v < 105; ++v)
      for (SInt16 h = 0; h < 200; ++h)
        if (ViewPixel(h, v) == colour) return true;
    return false;
  }
  void DragFrom(SInt16 h, SInt16 v, std::vector<Point> drag) {
    std::vector<ScriptedMouse::Sample> samples;
    for (const Point& p : drag) samples.push_back({SInt16(p.h + 10), SInt16(p.v + 20), 0});
    ScriptedMouse mouse(samples);
    SMouseDownEvent event = uitest::Down(SInt16(h + 10), SInt16(v + 20));
    view->Click(event);
  }

  std::vector<std::unique_ptr<HermiteKeyList>> lists;
  MultiCurveView* view = nullptr;  // the window deletes it
};

TEST_F(MultiCurveViewTest, TheDataRangeCountsEveryCurveOfTwoKeysOrMore) {
  EXPECT_EQ(view->GetDataRange().maxFrame, 100.0f) << "no curves: 0 to 100";
  EXPECT_EQ(view->GetDataRange().maxValue, 100.0f);
  EXPECT_EQ(view->GetDataRange().minFrame, 0.0f);
  EXPECT_EQ(view->GetDataRange().minValue, 0.0f);

  Curve({{3, -500, 0, 0}});  // one key: not counted
  CurveDataRange range = view->GetDataRange();
  EXPECT_EQ(range.minFrame, 1000000.0f);
  EXPECT_EQ(range.maxValue, -1000000.0f);

  Curve({{5, 2, 0, 0}, {40, 9, 0, 0}});
  Curve({{2, 4, 0, 0}, {30, -3, 0, 0}});
  Curve({{10, 1, 0, 0}, {12, 1, 0, 0}, {70, 6, 0, 0}});
  view->SetCurveVisible(2, false);  // hidden curves still count
  range = view->GetDataRange();
  EXPECT_EQ(range.minFrame, 2.0f);
  EXPECT_EQ(range.maxFrame, 70.0f);
  EXPECT_EQ(range.minValue, -3.0f);
  EXPECT_EQ(range.maxValue, 9.0f);
}

TEST_F(MultiCurveViewTest, FittingScalesTheValuesToTheHeightAndTheFramesToTheWidth) {
  struct Case {
    const char* what;
    std::vector<std::vector<K>> curves;
    SInt32 frames;
    float verticalScale, verticalOffset, horizontalScale;
  } cases[] = {
      {"no curves", {}, 100, 1.0f, 0.0f, 2.0f},
      {"values 0 to 50", {{{1, 0, 0, 0}, {51, 50, 0, 0}}}, 50, 2.0f, 0.0f, 4.0f},
      {"values -10 to 40 over two curves",
       {{{1, 40, 0, 0}, {9, 0, 0, 0}}, {{4, -10, 0, 0}, {8, 5, 0, 0}}},
       400,
       2.0f,
       10.0f,
       0.5f},
      // Kept finite: a flat range has one unit of height, no frames spans one.
      {"flat at 7", {{{1, 7, 0, 0}, {51, 7, 0, 0}}}, 0, 100.0f, -7.0f, 200.0f},
      {"one-key curves only", {{{1, 7, 0, 0}}, {{4, 9, 0, 0}}}, 100, 1.0f, 0.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view = new MultiCurveView(Info(10, 20, 200, 105));
    for (const auto& keys : c.curves) Curve(keys);
    const SInt32 before = Invalidations();
    view->SetFrameCount(c.frames);
    EXPECT_GT(Invalidations(), before) << "refreshed";
    EXPECT_EQ(view->GetFrameCount(), c.frames);
    view->FitToData();
    EXPECT_EQ(view->GetVerticalScale(), c.verticalScale);
    EXPECT_EQ(view->GetVerticalOffset(), c.verticalOffset);
    EXPECT_EQ(view->GetHorizontalScale(), c.horizontalScale);
    EXPECT_EQ(view->GetHorizontalOffset(), -1.0f) << "frame 1 stays at the left edge";
  }
}

// Over frames 1 to 100, two pixels a frame and two a unit (values 0 to 50): curve 1 blue, flat
// at 0 (v 102), its last key's handle 6 pixels up and down; curve 2 green and hidden; curve 3 cyan
// from 30 at frame 21 to 50 at frame 51; curve 4 magenta with one key.
TEST_F(MultiCurveViewTest, DrawsTheShownCurvesInTheirColoursAndMarksOnlyTheCurrentOne) {
  Curve({{1, 0, 0, 0}, {51, 0, 0, 6}});  // a handle straight up and down
  Curve({{1, 25, 0, 0}, {51, 25, 0, 0}});
  Curve({{21, 30, 0, 0}, {51, 50, 0, 0}});
  Curve({{1, 10, 0, 0}});
  const RGBColor colours[] = {kBlue, kGreen, kCyan, kMagenta};
  for (SInt32 j = 1; j <= 4; ++j) view->SetCurveColor(j, colours[j - 1]);
  view->SetCurveVisible(2, false);
  view->SetFrameCount(100);
  view->FitToData();
  view->SetCurrentFrame(90);  // the frame mark, drawn at once
  EXPECT_EQ(ViewPixel(50, 102), 0x0000FFu) << "curve 1";
  EXPECT_EQ(ViewPixel(100, 2), 0x00FFFFu) << "curve 3 at its last key";
  EXPECT_EQ(ViewPixel(8, 42), 0x00FFFFu) << "curve 3 before its first key holds its value";
  EXPECT_FALSE(AnyPixel(0x00FF00u)) << "the hidden curve";
  EXPECT_FALSE(AnyPixel(0xFF00FFu)) << "the curve of one key";
  EXPECT_EQ(ViewPixel(178, 50), 0xFF0000u) << "the frame mark";
  EXPECT_EQ(ViewPixel(0, 0), 0x000000u) << "the frame";
  // Curve 1 is current: its boxes and its second key's handle; curve 3 has neither.
  EXPECT_EQ(ViewPixel(100 + 2, 102 - 2), 0x000000u) << "curve 1's box";
  EXPECT_EQ(ViewPixel(100, 96), 0x7D7D7Du) << "curve 1's handle end";
  EXPECT_EQ(ViewPixel(40 + 2, 42 - 2), 0xFFFFFFu) << "no box on curve 3";

  view->SetActiveCurve(3);
  view->DrawNow();
  EXPECT_EQ(ViewPixel(40 + 2, 42 - 2), 0x000000u) << "curve 3's box";
  EXPECT_EQ(ViewPixel(100 + 2, 102 - 2), 0xFFFFFFu) << "none on curve 1";
  EXPECT_EQ(ViewPixel(100, 96), 0xFFFFFFu) << "nor its handle";
  EXPECT_EQ(ViewPixel(50, 102), 0x0000FFu) << "curve 1 is still drawn";

  view->SetCurveVisible(1, false);
  view->DrawNow();
  EXPECT_FALSE(AnyPixel(0x0000FFu)) << "curve 1 hidden";
}

// A press on a key drags it in the current curve, whichever curve was drawn last.
TEST_F(MultiCurveViewTest, TheMouseEditsTheCurrentCurve) {
  HermiteKeyList& first = Curve({{1, 0, 0, 0}, {51, 50, 0, 0}});
  HermiteKeyList& second = Curve({{1, 50, 0, 0}, {51, 0, 0, 0}});
  view->SetFrameCount(100);
  view->FitToData();
  view->SetActiveCurve(1);
  view->DrawNow();
  DragFrom(100, 2, {Point{3, 100}, Point{22, 100}});  // curve 1's last key, down 20 pixels
  EXPECT_EQ(first[2].value, 40.0f);
  EXPECT_EQ(second[2].value, 0.0f);
  EXPECT_EQ(second[1].value, 50.0f);
}

TEST_F(MultiCurveViewTest, TheHandlesLeaveThePenAndColoursAsTheyWere) {
  Curve({{1, 0, 5, 5}, {51, 50, 5, 5}});
  view->FitToData();
  const RGBColor fore{0x1111, 0x2222, 0x3333}, back{0x4444, 0x5555, 0x6666};
  RGBForeColor(&fore);
  RGBBackColor(&back);
  PenSize(4, 2);
  view->DrawHandles();
  PenState pen;
  GetPenState(&pen);
  RGBColor nowFore, nowBack;
  GetForeColor(&nowFore);
  GetBackColor(&nowBack);
  EXPECT_EQ(pen.pnSize.h, 4);
  EXPECT_EQ(pen.pnSize.v, 2);
  EXPECT_EQ(nowFore.green, fore.green);
  EXPECT_EQ(nowBack.blue, back.blue);
}

}  // namespace
