#include "timeline/ValueFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ParameterUIAttributes.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "platform/classlib/LCommander.h"

namespace {

// The fields of each kind in a 350-pixel outline, right-bound to the stopwatch (11 wide, 5 from
// the edge) and 5 left of it: a number's one 65 x 13, a percentage's left of the 9-wide percent
// sign, the pairs' two; each centred in its row (a 16-pixel row's last line is its separator);
// the kinds with a control of another sort have none.
TEST(ValueFields, EachKindHasItsFieldsLeftOfTheStopwatch) {
  EXPECT_EQ(StopwatchLeft(350), 334);
  EXPECT_EQ(PercentSignLeft(350), 320);
  const struct {
    SInt32 kind;
    bool percent;
    SInt16 rowTop, rowHeight;
    std::vector<std::vector<SInt16>> fields;  // axis, left, top, right, bottom
  } cases[] = {
      {kFixedSliderControl, false, 40, 16, {{-1, 264, 41, 329, 54}}},
      {kFixedSliderControl, true, 40, 16, {{-1, 253, 41, 318, 54}}},
      {kIntegerSliderControl, false, 0, 16, {{-1, 264, 1, 329, 14}}},
      {kFixedSliderControl, false, 100, 32, {{-1, 264, 109, 329, 122}}},
      {kPointControl, false, 16, 16, {{0, 245, 17, 285, 30}, {1, 289, 17, 329, 30}}},
      {kAngleControl, false, 16, 16, {{0, 245, 17, 285, 30}, {1, 289, 17, 329, 30}}},
      {kLockedPairControl, false, 16, 16, {{0, 241, 17, 285, 30}, {1, 285, 17, 329, 30}}},
      {kPopupControl, false, 0, 16, {}},
      {kCheckboxControl, false, 0, 16, {}},
      {kColorControl, false, 0, 16, {}},
      {kLayerControl, false, 0, 16, {}},
      {-1, false, 0, 16, {}},
  };
  for (const auto& c : cases) {
    const std::vector<ValueFieldPlace> places =
        ValueFieldPlaces(c.kind, 350, c.rowTop, c.rowHeight, c.percent);
    ASSERT_EQ(places.size(), c.fields.size()) << "kind " << c.kind;
    for (size_t i = 0; i < places.size(); ++i) {
      const Rect& r = places[i].rect;
      EXPECT_EQ((std::vector<SInt16>{SInt16(places[i].axis), r.left, r.top, r.right, r.bottom}),
                c.fields[i])
          << "kind " << c.kind << " percent " << c.percent << " field " << i;
    }
  }
}

// A point is in a field from its left and top edges up to, not on, its right and bottom; the gap
// between a point's two fields and the row beside them are in none.
TEST(ValueFields, APointFindsTheFieldItLiesIn) {
  const std::vector<ValueFieldPlace> point = ValueFieldPlaces(kPointControl, 350, 0, 16);
  const struct {
    SInt16 h, v;
    SInt32 axis;  // -2 for none
  } cases[] = {
      {245, 1, 0}, {284, 13, 0}, {285, 5, -2}, {288, 5, -2},  {289, 5, 1},
      {328, 5, 1}, {329, 5, -2}, {265, 0, -2}, {265, 14, -2}, {100, 5, -2},
  };
  for (const auto& c : cases) {
    ValueFieldPlace found{-2, {}};
    const bool in = FindValueFieldAt(point, c.h, c.v, &found);
    EXPECT_EQ(in ? found.axis : -2, c.axis) << c.h << "," << c.v;
  }
  EXPECT_TRUE(FindValueFieldAt(ValueFieldPlaces(kFixedSliderControl, 350, 0, 16), 320, 8, nullptr));
}

TEST(ValueFields, ASecondClickIsSoonAndNearTheFirst) {
  const struct {
    UInt32 first, second;
    SInt16 dh, dv;
    bool twice;
  } cases[] = {
      {1000, 1400, 0, 0, true},  {1000, 1500, 2, -2, true},  {1000, 1501, 0, 0, false},
      {1000, 1200, 3, 0, false}, {1000, 1200, 0, -3, false}, {0xFFFFFF00u, 0x40, 0, 0, true},
      {1000, 999, 0, 0, false},  // a clock that went back is no double click
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        IsSecondClick(c.first, 50, 60, c.second, SInt16(50 + c.dh), SInt16(60 + c.dv), 500, 2, 2),
        c.twice)
        << c.first << " " << c.second << " " << c.dh << "," << c.dv;
}

// The field's typing undo: Undo puts back the text from before the run of typing, a second Undo
// the typed text; typing after an Undo starts a new run; with nothing typed the command goes on up.
struct TypingField {
  std::string text;
  CTypingUndoer undoer{[this](const std::string& t) { text = t; }};
  void Type(const std::string& after) {
    undoer.Typed(text, after);
    text = after;
  }
  // What the Edit menu asks and does through the field's commander.
  bool Undo() { return !undoer.Execute(cmd_Undo, nullptr); }
  std::string UndoItem(bool* enabled) {
    Boolean on = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    SCommandStatus status{cmd_Undo, &on, &usesMark, &mark, name};
    const bool passed = undoer.Execute(msg_CommandStatus, &status);
    *enabled = on;
    return passed ? std::string("(passed on)") : PStrToStdString(name);
  }
};

TEST(ValueFields, UndoInTheFieldTogglesItsLastRunOfTyping) {
  TypingField field{"100"};
  bool enabled = true;
  EXPECT_EQ(field.UndoItem(&enabled), "(passed on)");
  EXPECT_FALSE(field.Undo()) << "nothing typed: the project's undo answers";
  EXPECT_EQ(field.text, "100");

  field.Type("");  // the selected text replaced by the first key
  field.Type("1");
  field.Type("15");
  EXPECT_EQ(field.UndoItem(&enabled), "Undo Typing");
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(field.Undo());
  EXPECT_EQ(field.text, "100") << "the whole run goes";
  EXPECT_EQ(field.UndoItem(&enabled), "Redo Typing");
  EXPECT_TRUE(field.Undo());
  EXPECT_EQ(field.text, "15");
  EXPECT_TRUE(field.Undo());
  EXPECT_EQ(field.text, "100");

  // Typing after the Undo is a run of its own, from the text the Undo left.
  field.Type("1000");
  EXPECT_TRUE(field.Undo());
  EXPECT_EQ(field.text, "100");

  // A key that changes nothing is no typing.
  TypingField untouched{"3"};
  untouched.Type("3");
  EXPECT_FALSE(untouched.Undo());
  EXPECT_EQ(untouched.text, "3");

  // Other commands and other items' status go by.
  EXPECT_TRUE(field.undoer.Execute(cmd_UndoStep, nullptr));
  Boolean on = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name{};
  SCommandStatus status{cmd_UndoStep, &on, &usesMark, &mark, name};
  field.Type("8");
  EXPECT_TRUE(field.undoer.Execute(msg_CommandStatus, &status));
}

}  // namespace
