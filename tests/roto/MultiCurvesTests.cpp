#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "roto/CurveRender.h"
#include "roto/MultiCurves.h"

namespace {

struct FakeLayer : RotoLayer, RotoLayerResolver {
  SInt32 frame = 5, first = 1, last = 20, depth = 24;
  bool found = true;
  SInt32 GetInputCurrentFrame() override { return frame; }
  bool GetInputFrameRange(SInt32& f, SInt32& l) override {
    f = first, l = last;
    return first <= last;
  }
  SInt32 GetInputClipDepth() override { return depth; }
  float GetInputViewScale() override { return 1.0f; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
  RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return found ? this : nullptr; }
};

class MultiCurvesTest : public testing::Test {
 protected:
  void TearDown() override { gMergeWithAlpha = false; }
  // A square curve keyed at frame 1, named by one letter.
  CurveClass* Square(char name, float x0, float y0, float x1, float y1, bool closed = true) {
    auto* c = new CurveClass;
    c->SetSplineType(kSplineBezier);
    c->AddPoint(1, x0, y0);
    c->AddPoint(1, x1, y0);
    c->AddPoint(1, x1, y1);
    c->AddPoint(1, x0, y1);
    c->SetClosed(closed);
    const UInt8 n[2] = {1, UInt8(name)};
    c->SetName(n);
    return c;
  }
  std::string Names(UInt32 filter) {
    std::string out;
    CurveIterator it(&set, filter);
    for (CurveClass* c = nullptr; it.Next(c);) {
      Str255 n;
      c->GetName(n);
      out += char(n[1]);
    }
    return out;
  }
  FakeLayer layer;
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
};

TEST_F(MultiCurvesTest, EmptySet) {
  EXPECT_EQ(set.FirstCurve(), nullptr);
  EXPECT_EQ(set.LastCurve(), nullptr);
  EXPECT_EQ(set.GetCurve(1), nullptr);
  for (UInt32 f : {0u, 1u, 2u, 4u, 64u, 511u}) EXPECT_EQ(set.CountCurves(f), 0);
  EXPECT_EQ(set.MoveCurrentToOtherSelected(), 0);
  EXPECT_EQ(set.GetCurrentCurve(), nullptr);
  EXPECT_THROW(set.GetCurrentCurve(true), LException);
  EXPECT_THROW(set.GetCurveAt(0, true), LException);
}

TEST_F(MultiCurvesTest, IteratorOrdersAndFilters) {
  for (char n : {'A', 'B', 'C', 'D'}) set.AddCurve(Square(n, 0, 0, 4, 4));
  set.GetCurve(2)->SetVisible(false);
  set.GetCurve(4)->SetSelected(false);
  set.SetCurrentCurveByIndex(3);
  struct Row {
    UInt32 filter;
    const char* names;
  };
  const Row rows[] = {
      {0, "ABCD"},
      {Reverse, "DCBA"},
      {CurrentFirst, "CABD"},
      {CurrentOnly, "C"},
      {Visible, "ACD"},
      {Visible | Selected, "AC"},
      {CurrentFirst | Reverse, "CDBA"},
  };
  for (const Row& r : rows) EXPECT_EQ(Names(r.filter), r.names) << r.filter;
  // A current curve that fails the filter is not yielded at all.
  set.SetCurrentCurveByIndex(2);
  EXPECT_EQ(Names(CurrentFirst | Visible), "ACD");
  set.SetCurrentCurve(nullptr);
  EXPECT_EQ(Names(CurrentOnly), "");
  // Shown at the layer clip's current frame.
  set.GetCurve(1)->SetKeyShownAt(1, false);
  EXPECT_EQ(Names(ShownAtCurrentFrame), "BCD");
  layer.found = false;
  EXPECT_THROW(Names(ShownAtCurrentFrame), LException);
}

TEST_F(MultiCurvesTest, ListEdits) {
  for (char n : {'A', 'B', 'C', 'D'}) set.AddCurve(Square(n, 0, 0, 4, 4));
  set.SetCurrentCurveByIndex(1);
  set.MoveCurve(1, 3);
  EXPECT_EQ(Names(0), "BCAD");
  EXPECT_EQ(set.GetCurrentCurveIndex(), 3);
  set.InsertCurveAt(0, Square('E', 0, 0, 1, 1));
  set.InsertCurveAt(set.GetCount() + 5, Square('F', 0, 0, 1, 1));
  EXPECT_EQ(Names(0), "EBCADF");
  const UInt32 stamp = set.GetChangeStamp();
  EXPECT_EQ(set.ReplaceCurveAt(99, nullptr), nullptr);
  EXPECT_EQ(set.GetChangeStamp(), stamp + 1);
  // A new order is a change, also of curves that changed as often as each other (two new ones);
  // a curve moved onto its own place is none.
  {
    MultiCurves twins{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
    twins.AddCurve(new CurveClass());
    twins.AddCurve(new CurveClass());
    const UInt32 before = twins.GetChangeStamp();
    twins.MoveCurve(1, 2);
    const UInt32 moved = twins.GetChangeStamp();
    EXPECT_NE(moved, before) << "the palette's rows would keep the old order";
    twins.MoveCurve(2, 2);
    EXPECT_EQ(twins.GetChangeStamp(), moved);
  }
  CurveClass* f = set.LastCurve();
  set.RemoveCurve(f);
  delete f;
  EXPECT_EQ(Names(0), "EBCAD");
  // The current curve leaves a multiple selection for the first other selected one.
  EXPECT_EQ(set.MoveCurrentToOtherSelected(), 1);
  CurveClass* a = set.GetCurve(4);
  set.RemoveCurve(a);
  EXPECT_EQ(set.GetCurrentCurve(), set.GetCurve(1));
  delete a;
}

TEST_F(MultiCurvesTest, CopyIsDeepAndKeepsTheCurrentPlace) {
  for (char n : {'A', 'B'}) set.AddCurve(Square(n, 0, 0, 4, 4));
  set.SetCurrentCurveByIndex(2);
  MultiCurves copy(set);
  EXPECT_EQ(copy.GetCurrentCurveIndex(), 2);
  EXPECT_NE(copy.GetCurve(2), set.GetCurve(2));
  layer.found = false;
  EXPECT_THROW(MultiCurves{set}, LException);
}

TEST_F(MultiCurvesTest, AdjacentKeys) {
  CurveClass* c = Square('A', 0, 0, 4, 4);
  c->AddKeyAt(3);
  c->AddKeyAt(12);
  set.AddCurve(c);
  SInt32 frame = 0;
  layer.frame = 12;
  EXPECT_FALSE(set.FindAdjacentKey(c, 0, 0, frame, false));
  EXPECT_TRUE(set.FindAdjacentKey(c, 0, 0, frame, true));
  EXPECT_EQ(frame, 1);
  EXPECT_TRUE(set.FindAdjacentKey(c, 1, 0, frame, false));
  EXPECT_EQ(frame, 3);
  frame = 3;
  EXPECT_TRUE(set.FindAdjacentKey(c, 0, 2, frame, false));
  EXPECT_EQ(frame, 12);
  layer.first = 5, layer.last = 4;
  EXPECT_THROW(set.FindAdjacentKey(c, 0, 0, frame, false), LException);
  // The only key found again when wrapping round to the start.
  CurveClass* lone = Square('B', 0, 0, 1, 1);
  set.AddCurve(lone);
  frame = 1;
  EXPECT_TRUE(set.FindAdjacentKey(lone, 0, 2, frame, true));
  EXPECT_EQ(frame, 1);
}

TEST_F(MultiCurvesTest, ClickOnTheFirstPointOfTheCurrentOpenCurve) {
  CurveClass* open = Square('A', 10, 10, 20, 20, false);
  set.AddCurve(open);
  set.AddCurve(Square('B', 10, 10, 20, 20, true));
  CurveClass* found = nullptr;
  set.SetCurrentCurve(open);
  EXPECT_TRUE(set.FindCurveAtPoint({11, 11}, 1, CurrentOnly, found));
  EXPECT_EQ(found, open);
  EXPECT_FALSE(set.FindCurveAtPoint({14, 11}, 1, CurrentOnly, found));
  EXPECT_EQ(found, nullptr);
  // Hidden at the clip's current frame: ignored whatever frame is asked about.
  open->SetKeyShownAt(1, false);
  EXPECT_FALSE(set.FindCurveAtPoint({11, 11}, 1, CurrentOnly, found));
  set.SetCurrentCurveByIndex(2);  // a closed curve has no first point to close on
  EXPECT_FALSE(set.FindCurveAtPoint({11, 11}, 1, CurrentOnly, found));
}

struct Grey {
  std::vector<UInt8> px = std::vector<UInt8>(16 * 8, 77);
  Rect bounds{0, 0, 8, 16};
  UInt8 At(int x, int y) const { return px[size_t(y * 16 + x)]; }
};

TEST_F(MultiCurvesTest, RenderMatteNeedsAClosedVisibleKeyedCurve) {
  set.AddCurve(Square('A', 1, 1, 5, 5, false));
  CurveClass* hidden = Square('B', 1, 1, 5, 5);
  hidden->SetVisible(false);
  set.AddCurve(hidden);
  set.AddCurve(new CurveClass);  // no keys
  Grey g;
  EXPECT_FALSE(set.RenderMatte(1, kMatteFormatGrey, g.bounds, g.px.data(), 16, false, 0));
  EXPECT_EQ(g.px, std::vector<UInt8>(16 * 8, 77));
}

TEST_F(MultiCurvesTest, FirstCurveInTheListIsRenderedLast) {
  // A cuts a hole (mode 1) in B, which fills its square: A's mode decides inside A.
  CurveClass* a = Square('A', 2, 2, 4, 4);
  a->SetMatteMode(1);
  set.AddCurve(a);
  set.AddCurve(Square('B', 0, 0, 8, 6));
  Grey g;
  ASSERT_TRUE(set.RenderMatte(1, kMatteFormatGrey, g.bounds, g.px.data(), 16, false, 0));
  EXPECT_EQ(g.At(1, 1), 0);     // B: opaque
  EXPECT_EQ(g.At(3, 3), 255);   // A's hole
  EXPECT_EQ(g.At(10, 3), 255);  // outside both
  // A curve hidden at the frame still resets the matte when it comes first.
  set.GetCurve(2)->SetKeyShownAt(1, false);
  ASSERT_TRUE(set.RenderMatte(1, kMatteFormatGrey, g.bounds, g.px.data(), 16, false, 0));
  EXPECT_EQ(g.At(1, 1), 255);
  // An unknown matte mode stops the walk.
  a->SetMatteMode(7);
  EXPECT_THROW(set.RenderMatte(1, kMatteFormatGrey, g.bounds, g.px.data(), 16, false, 0),
               LException);
}

TEST_F(MultiCurvesTest, MergeWithAlphaKeepsTheMatteUnderAThirtyTwoBitClip) {
  set.AddCurve(Square('A', 2, 2, 4, 4));
  gMergeWithAlpha = true;
  for (SInt32 depth : {24, 32}) {
    layer.depth = depth;
    Grey g;
    ASSERT_TRUE(set.RenderMatte(1, kMatteFormatGrey, g.bounds, g.px.data(), 16, false, 0));
    EXPECT_EQ(g.At(3, 3), 0);
    EXPECT_EQ(g.At(10, 6), depth == 32 ? 77 : 255) << depth;
  }
}

std::string NameOf(const CurveClass* c) {
  Str255 n;
  c->GetName(n);
  return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
}

struct Heard : LListener {
  std::vector<MessageT> messages;
  void ListenToMessage(MessageT message, void*) override { messages.push_back(message); }
};

// New curves are numbered for the run, whichever set they join or drawn with the tool; each is
// the only selected one.
TEST_F(MultiCurvesTest, NewCurvesAreNumberedForTheRunAndColouredByPosition) {
  MultiCurves other{ObjectID{1, 9}, ObjectID{1, 1}, &layer};
  CurveClass* a = set.NewCurve();
  CurveClass* b = other.NewCurve();
  // A curve drawn with the tool takes its name from the same count.
  const std::string drawn = NextNewCurveName();
  CurveClass* c = set.NewCurve();
  const int first = std::stoi(NameOf(a).substr(5));
  EXPECT_EQ(NameOf(a).substr(0, 5), "Path-");
  EXPECT_EQ(NameOf(b), "Path-" + std::to_string(first + 1));
  EXPECT_EQ(drawn, "Path-" + std::to_string(first + 2));
  EXPECT_EQ(NameOf(c), "Path-" + std::to_string(first + 3));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(c->IsSelected());
  EXPECT_EQ(set.GetCurrentCurve(), c);
  RGBColor colour;
  c->GetColor(colour);
  EXPECT_EQ(colour.blue, 0xFFFF);  // position 2: the table's third colour
  const SInt32 wraps[][2] = {{0, 0}, {35, 35}, {36, 0}, {37, 1}};
  for (const auto& w : wraps) {
    const RGBColor got = GetCurveColor(w[0]), want = GetCurveColor(w[1]);
    EXPECT_EQ(got.red, want.red);
    EXPECT_EQ(got.green, want.green) << w[0];
  }
  EXPECT_EQ(GetCurveColor(5).red, 0);
  EXPECT_EQ(GetCurveColor(35).red, 0xFFFF);
}

TEST_F(MultiCurvesTest, DuplicateNamesTheCopyAndCutsTheNameAt255) {
  CurveClass* a = Square('A', 0, 0, 4, 4);
  const std::string long250(250, 'x');
  Str255 p;
  p[0] = 250;
  std::memcpy(p + 1, long250.data(), 250);
  a->SetName(p);
  set.AddCurve(a);
  CurveClass* copy = set.DuplicateCurve(*a);
  EXPECT_EQ(NameOf(copy), ("Copy of " + long250).substr(0, 255));
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.GetCurrentCurve(), copy);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(copy->HasKeyAt(1));
}

TEST_F(MultiCurvesTest, DeleteCurvesMovesTheCurrentToTheFirstLeft) {
  Heard heard;
  set.AddListener(&heard);
  set.AddCurve(Square('A', 0, 0, 4, 4));
  set.AddCurve(Square('B', 0, 0, 4, 4));
  set.AddCurve(Square('C', 0, 0, 4, 4));
  set.SetAllSelected(false);
  EXPECT_FALSE(set.DeleteCurves(Selected)) << "nothing selected";
  set.GetCurve(3)->SetSelected(true);  // C, the current one
  heard.messages.clear();
  EXPECT_TRUE(set.DeleteCurves(Selected));
  EXPECT_EQ(Names(0), "AB");
  ASSERT_EQ(set.GetCurrentCurve(), set.GetCurve(1));
  EXPECT_TRUE(set.GetCurve(1)->IsSelected());
  EXPECT_EQ(heard.messages, std::vector<MessageT>{msg_CurvesDeleted});
  set.SetAllSelected(true);
  EXPECT_TRUE(set.DeleteCurves(Selected));
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_EQ(set.GetCurrentCurve(), nullptr);
  set.RemoveListener(&heard);
}

// The palette row clicks: position, Shift, then the selected names and the current one.
TEST_F(MultiCurvesTest, RowClicksSelectAndMoveTheCurrentCurve) {
  struct Step {
    SInt32 position;
    bool shift;
    const char* selected;
    char current;
  };
  const Step steps[] = {
      {2, false, "B", 'B'},  // alone: only B
      {3, true, "BC", 'B'},  // Shift adds C; B stays current
      {2, true, "C", 'C'},   // Shift takes the current B out: C becomes current
      {3, true, "", 'C'},    // the last selected one out: current stays, unselected
      {1, true, "A", 'A'},   // an unselected current gives way to the added curve
      {9, false, "A", 'A'},  // no such row: nothing
  };
  for (char n : {'A', 'B', 'C'}) set.AddCurve(Square(n, 0, 0, 4, 4));
  for (const Step& s : steps) {
    set.SelectFromRow(s.position, s.shift);
    EXPECT_EQ(Names(Selected), s.selected) << s.position << (s.shift ? " shift" : "");
    ASSERT_NE(set.GetCurrentCurve(), nullptr);
    EXPECT_EQ(NameOf(set.GetCurrentCurve())[0], s.current) << s.position;
  }
}

}  // namespace
