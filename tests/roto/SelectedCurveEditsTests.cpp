/*
 * Checks rotating, scaling and nudging of selected curve points against positions worked out by
 * hand. The fixture holds a set with one keyed rectangle and a fake layer that supplies the
 * current frame and the frame range. Tests select points or curves, edit through CollectedPoints
 * or NudgeSelected, and read the shape back at a frame. Curve numbers start at 1, while indexes
 * into a point list start at 0. Later tests cover which curves qualify, when a key is made and
 * what throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/classlib/LException.h"
#include "roto/SelectedCurveEdits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Plays both the layer and the resolver that finds it: every id pair leads back to this object.
// Tests change `frame`, `first` and `last` directly to move the current frame or the range.
struct FakeLayer : RotoLayer, RotoLayerResolver {
  SInt32 frame = 1, first = 1, last = 20;
  SInt32 GetInputCurrentFrame() override { return frame; }
  bool GetInputFrameRange(SInt32& f, SInt32& l) override {
    f = first, l = last;
    // Setting first above last makes the range unavailable, though both outputs are still written.
    return first <= last;
  }
  SInt32 GetInputClipDepth() override { return 32; }
  float GetInputViewScale() override { return 1.0f; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
  RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
};

// The pivot the Rotate and Scale nudges turn about: the rectangle's centre.
constexpr Point kPivot{15, 20};

// A 20 x 10 rectangle (10, 10) to (30, 20), centre (20, 15), keyed at frame 1 and, moved 100
// to the right, at frame 11; a handle beside the first point shows that handles follow.
class SelectedCurveEditsTest : public testing::Test {
 protected:
  void SetUp() override { set.AddCurve(Rectangle(0)); }
  // Gives the key's own points, so writing through the reference changes the curve. There must be
  // a key at exactly this frame; use Points for frames between keys.
  static CurvePointList& Key(CurveClass& c, SInt32 frame) {
    return *c.GetKey(c.FindKeyIndex(frame))->points;
  }
  static CurveClass* Rectangle(float dx) {
    auto* c = new CurveClass;
    c->SetSplineType(kSplineBezier);
    for (SInt32 frame : {1, 11}) {
      const float x = frame == 1 ? dx : dx + 100;
      c->AddPoint(frame, x + 10, 10);
      c->AddPoint(frame, x + 30, 10);
      c->AddPoint(frame, x + 30, 20);
      c->AddPoint(frame, x + 10, 20);
      // The handle lies 4 to the right of its anchor, so an edit that moved only anchors would
      // show up.
      Key(*c, frame).front().outHandle = {x + 14, 10};
    }
    c->SetClosed(true);
    // Starts with no point selected at either key, leaving each test to make its own selection.
    c->DeselectAllPoints(1);
    c->DeselectAllPoints(11);
    return c;
  }
  // Returns a copy of the shape at any frame, between keys too, or an empty list when there is
  // none. Copies taken before and after an edit can therefore be compared.
  CurvePointList Points(SInt32 frame, SInt32 curve = 1) {
    StKeyShape shape(*set.GetCurve(curve), frame);
    return shape.Get() ? *shape.Get() : CurvePointList{};
  }
  FakeLayer layer;
  // Declared after `layer`, whose address it takes.
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
};

using Map = std::function<CurveFloatPoint(CurveFloatPoint)>;

TEST_F(SelectedCurveEditsTest, WorkedValuesOfEachEdit) {
  struct Row {
    const char* what;
    std::function<void(MultiCurves&)> edit;
    Map where;  // where a point of the untouched rectangle goes
  };
  const Row rows[] = {
      {"rotate 90 degrees about the centre",
       [](MultiCurves& s) { CollectedPoints(s, 1).Rotate(20, 15, float(kPi / 2)); },
       [](CurveFloatPoint p) {
         // The corner (30, 10) goes to (15, 5). As y grows downward, a positive angle turns
         // counter-clockwise on the screen.
         return CurveFloatPoint{20 + (p.y - 15), 15 - (p.x - 20)};
       }},
      {"rotate back to the start",
       [](MultiCurves& s) {
         CollectedPoints c(s, 1);
         c.Rotate(20, 15, float(kPi));
         // Angles count from the collected positions and do not add up: after half a turn, angle 0
         // restores the start. Were they added, the shape would stay turned by 180 degrees.
         c.Rotate(20, 15, 0);
       },
       [](CurveFloatPoint p) { return p; }},
      {"scale 200% about the centre",
       [](MultiCurves& s) { CollectedPoints(s, 1).Scale(20, 15, 2, 2); },
       [](CurveFloatPoint p) {
         return CurveFloatPoint{20 + 2 * (p.x - 20), 15 + 2 * (p.y - 15)};
       }},
      {"scale 150% across, 50% down about a corner",
       [](MultiCurves& s) { CollectedPoints(s, 1).Scale(10, 10, 1.5f, 0.5f); },
       [](CurveFloatPoint p) {
         // The corner (10, 10) is the fixed point and stays, while (30, 20) goes to (40, 15).
         return CurveFloatPoint{10 + 1.5f * (p.x - 10), 10 + 0.5f * (p.y - 10)};
       }},
      {"nudge right 1", [](MultiCurves& s) { s.NudgeSelected(29, 1, 0, NudgeKind::Move, kPivot); },
       [](CurveFloatPoint p) {
         return CurveFloatPoint{p.x + 1, p.y};
       }},
      {"nudge left 10",
       [](MultiCurves& s) { s.NudgeSelected(28, -10, 0, NudgeKind::Move, kPivot); },
       [](CurveFloatPoint p) {
         return CurveFloatPoint{p.x - 10, p.y};
       }},
      {"nudge up 1 at zoom 2",
       [](MultiCurves& s) { s.NudgeSelected(30, 0, -0.5f, NudgeKind::Move, kPivot); },
       [](CurveFloatPoint p) {
         return CurveFloatPoint{p.x, p.y - 0.5f};
       }},
      {"nudge down 10 in Rotate mode",
       [](MultiCurves& s) { s.NudgeSelected(31, 0, 10, NudgeKind::Rotate, kPivot); },
       [](CurveFloatPoint p) {
         // Only left and right turn the shape in Rotate mode; down still moves it.
         return CurveFloatPoint{p.x, p.y + 10};
       }},
      {"left in Rotate mode: 1 degree counter-clockwise about the pivot",
       [](MultiCurves& s) { s.NudgeSelected(28, -1, 0, NudgeKind::Rotate, kPivot); },
       [](CurveFloatPoint p) {
         // One degree in radians. kPivot lists the vertical value first, so the centre is x 20, y
         // 15. The corner (30, 10) goes to about (29.911, 9.826).
         const double a = 0.0174532, dx = p.x - 20, dy = p.y - 15;
         return CurveFloatPoint{float(20 + dx * std::cos(a) + dy * std::sin(a)),
                                float(15 + dy * std::cos(a) - dx * std::sin(a))};
       }},
      {"Shift-left in Scale mode: 90%",
       [](MultiCurves& s) { s.NudgeSelected(28, -10, 0, NudgeKind::Scale, kPivot); },
       [](CurveFloatPoint p) {
         // The factor is 1 + dx / 100, here 1 - 10 / 100 = 0.9, for both axes. The corner (30, 10)
         // goes to (29, 10.5).
         return CurveFloatPoint{20 + 0.9f * (p.x - 20), 15 + 0.9f * (p.y - 15)};
       }},
      {"right at zoom 2 in Scale mode: 100.5%",
       [](MultiCurves& s) { s.NudgeSelected(29, 0.5f, 0, NudgeKind::Scale, kPivot); },
       [](CurveFloatPoint p) {
         return CurveFloatPoint{20 + 1.005f * (p.x - 20), 15 + 1.005f * (p.y - 15)};
       }},
  };
  for (const Row& row : rows) {
    // Each row begins with a fresh rectangle as curve 1, so one edit's result never feeds the
    // next.
    set.DeleteCurves(0);
    set.AddCurve(Rectangle(0));
    // Selects at frame 1 only; the key at frame 11 must still start at 110 after the edit.
    set.GetCurve(1)->SelectAllPoints(1);
    const CurvePointList before = Points(1);
    row.edit(set);
    const CurvePointList after = Points(1);
    ASSERT_EQ(after.size(), before.size()) << row.what;
    for (size_t i = 0; i < before.size(); ++i) {
      for (auto pick : {&CurvePoint::anchor, &CurvePoint::outHandle}) {
        const CurveFloatPoint want = row.where(before[i].*pick);
        EXPECT_NEAR((after[i].*pick).x, want.x, 1e-4) << row.what << " point " << i;
        EXPECT_NEAR((after[i].*pick).y, want.y, 1e-4) << row.what << " point " << i;
      }
    }
    EXPECT_EQ(Points(11)[0].anchor.x, 110.0f) << row.what << ": the other key moved";
  }
}

TEST_F(SelectedCurveEditsTest, OnlyTheSelectedPointsOfEditedCurvesMove) {
  set.AddCurve(Rectangle(200));  // selected, none of its points: it stays
  set.AddCurve(Rectangle(400));  // locked
  set.AddCurve(Rectangle(600));  // not selected
  set.GetCurve(1)->SetSelected(true);
  // Point 1 is (30, 10). Scaling by 2 about x 20 takes it to 40, and the nudge by 10 then takes it
  // to 50, while its unselected neighbour stays at 10.
  Key(*set.GetCurve(1), 1)[1].selected = 1;
  set.GetCurve(3)->SetLocked(true);
  set.GetCurve(3)->SelectAllPoints(1);
  set.GetCurve(4)->SetSelected(false);
  set.GetCurve(4)->SelectAllPoints(1);
  CollectedPoints(set, 1).Scale(20, 15, 2, 2);
  EXPECT_EQ(Points(1)[1].anchor.x, 40.0f);
  EXPECT_EQ(Points(1)[0].anchor.x, 10.0f);
  EXPECT_TRUE(set.NudgeSelected(29, 10, 0, NudgeKind::Move, kPivot));
  EXPECT_EQ(Points(1)[1].anchor.x, 50.0f);
  for (SInt32 c : {2, 3, 4})
    EXPECT_EQ(Points(1, c)[1].anchor.x, 200.0f * float(c - 1) + 30) << "curve " << c;
}

TEST_F(SelectedCurveEditsTest, WithoutSelectedPointsTheWholeShapesTurnAndStaySelected) {
  set.AddCurve(Rectangle(200));
  set.SetAllSelected(true);
  // Half a turn about x 20 maps x to 40 - x, so curve 2's first point goes from 210 to -170. Both
  // curves turn about the one given centre, not about their own.
  CollectedPoints(set, 1).Rotate(20, 15, float(kPi));
  for (SInt32 c : {1, 2}) {
    EXPECT_EQ(CurveClass::CountSelected(Points(1, c)), 4) << "curve " << c;
    EXPECT_NEAR(Points(1, c)[0].anchor.x, 40.0f - (10 + 200.0f * float(c - 1)), 1e-4);
  }
}

TEST_F(SelectedCurveEditsTest, BetweenKeysAKeyIsMadeAtTheFirstChangeOnly) {
  // Frame 6 is half-way between the keys, so the rectangle runs from x 60 to 80 there and its
  // centre is (70, 15).
  layer.frame = 6;
  set.GetCurve(1)->SelectAllPoints(1);
  {
    // Collecting alone must leave the curve at two keys. The first Rotate makes the third and the
    // second Rotate reuses it.
    CollectedPoints collected(set, 6);
    EXPECT_EQ(set.GetCurve(1)->CountKeys(), 2) << "collecting made a key";
    collected.Rotate(70, 15, float(kPi / 2));
    collected.Rotate(70, 15, 0);
  }
  ASSERT_EQ(set.GetCurve(1)->CountKeys(), 3);
  EXPECT_TRUE(set.GetCurve(1)->HasKeyAt(6));
  EXPECT_NEAR(Points(6)[0].anchor.x, 60.0f, 1e-4);  // half-way between the keys, back in place
  // This nudge changes the new key alone; the shapes at frames 1 and 11 keep their y of 10.
  EXPECT_TRUE(set.NudgeSelected(31, 0, 1, NudgeKind::Move, kPivot));
  EXPECT_NEAR(Points(6)[0].anchor.y, 11.0f, 1e-4);
  EXPECT_EQ(Points(1)[0].anchor.y, 10.0f);
  EXPECT_EQ(Points(11)[0].anchor.y, 10.0f);
}

TEST_F(SelectedCurveEditsTest, GlobalModeMovesEveryKeyOfTheRangeAndMakesNoKey) {
  layer.frame = 6;
  layer.last = 10;  // frame 11 lies outside the in/out range
  set.GetCurve(1)->SelectAllPoints(1);
  set.GetCurve(1)->SelectAllPoints(11);
  // The current frame 6 has no key and gets none. The key at 1 moves from 10 to 20, and the one at
  // 11 stays although its points are selected too.
  EXPECT_TRUE(set.NudgeSelected(29, 10, 0, NudgeKind::AllKeys, kPivot));
  EXPECT_EQ(set.GetCurve(1)->CountKeys(), 2);
  EXPECT_EQ(Points(1)[0].anchor.x, 20.0f);
  EXPECT_EQ(Points(11)[0].anchor.x, 110.0f);
  // With first above last the fake layer reports no range, which this mode can't work without.
  layer.first = 2, layer.last = 1;
  EXPECT_THROW(set.NudgeSelected(29, 10, 0, NudgeKind::AllKeys, kPivot), LException);
}

TEST_F(SelectedCurveEditsTest, NoQualifyingCurveChangesNothing) {
  set.GetCurve(1)->SetVisible(false);
  set.GetCurve(1)->SelectAllPoints(1);
  // A hidden curve doesn't qualify even with all its points selected, and the false result tells
  // the caller that nothing changed.
  EXPECT_FALSE(set.NudgeSelected(29, 1, 0, NudgeKind::Move, kPivot));
  EXPECT_TRUE(CollectedPoints(set, 1).IsEmpty());
  EXPECT_EQ(Points(1)[0].anchor.x, 10.0f);
  // The arrows are 28 left, 29 right, 30 up and 31 down. Any other code, such as 13, throws even
  // when there is no curve to move.
  EXPECT_THROW(set.NudgeSelected(13, 1, 0, NudgeKind::Move, kPivot), LException);
}

}  // namespace
