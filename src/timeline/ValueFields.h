// The value fields of the timeline's parameter rows. Every row of a typed value (a fixed-point or
// whole number, an angle, a point, a locked pair) shows its fields all the time with the value at
// the current time; the window draws them with the row and opens its one edit over a field that
// is clicked. Here: where the fields lie, and the typing undo of the edit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/classlib/LAttachment.h"
#include "platform/toolbox/MacTypes.h"

// A parameter row's right end: its stopwatch, kStopwatchSize square, kStopwatchMargin from the
// outline's edge; the row's other controls are laid out leftwards from it, each kControlGap left
// of the one before. A percentage's field has the percent sign (kPercentSignWidth) between it
// and the stopwatch, overlapping the sign's gap by kPercentSignOverlap.
constexpr SInt16 kStopwatchSize = 11, kStopwatchMargin = 5, kControlGap = 5;
constexpr SInt16 kPercentSignWidth = 9, kPercentSignOverlap = 3;
constexpr SInt16 StopwatchLeft(SInt16 outlineWidth) {
  return SInt16(outlineWidth - kStopwatchMargin - kStopwatchSize);
}
constexpr SInt16 PercentSignLeft(SInt16 outlineWidth) {
  return SInt16(StopwatchLeft(outlineWidth) - kControlGap - kPercentSignWidth);
}
// The value controls end kValueMargin from the outline's edge, one gap left of the stopwatch: a
// popup kValueWidth wide; a number's field kNumberFieldWidth wide; a point's or an angle's two
// fields kPointFieldWidth each with the rest of kValueWidth between them; a locked pair's two
// kPairFieldWidth each, side by side. Every field is kValueFieldHeight high, centred in its row.
constexpr SInt16 kValueMargin = kStopwatchMargin + kStopwatchSize + kControlGap;
constexpr SInt16 kValueWidth = 84;
constexpr SInt16 kNumberFieldWidth = 65, kValueFieldHeight = 13;
constexpr SInt16 kPointFieldWidth = 40, kPointFieldGap = kValueWidth - 2 * kPointFieldWidth;
constexpr SInt16 kPairFieldWidth = 44;

// A parameter row's drag handle: a kDragHandleSize square colour icon kDragHandleInset past the
// row's indent, centred in the row (its last line the separator); a press on it drags the
// parameter as a press on the name does. Its icon: one of the layer's five transform properties'
// own, the target for every other parameter.
constexpr SInt16 kDragHandleSize = 13, kDragHandleInset = 4;
enum : SInt16 {
  kAnchorPointIcon = 27360,
  kPositionIcon = 27361,
  kScaleIcon = 27362,
  kRotationIcon = 27363,
  kOpacityIcon = 27364,
  kParameterTargetIcon = 27365,
};
constexpr Rect DragHandleRect(SInt16 indent, SInt16 rowTop, SInt16 rowHeight) {
  return Rect{SInt16(rowTop + (rowHeight - 1 - kDragHandleSize) / 2),
              SInt16(indent + kDragHandleInset),
              SInt16(rowTop + (rowHeight - 1 - kDragHandleSize) / 2 + kDragHandleSize),
              SInt16(indent + kDragHandleInset + kDragHandleSize)};
}

struct ValueFieldPlace {
  SInt32 axis;  // -1 for a row's one field; 0 and 1 for the left and the right of two
  Rect rect;    // in the row table's columns, from the row's top as `rowTop` gives it
};

// The fields of a row of the control kind (ParameterControlKind), for an outline column
// `outlineWidth` wide and a row at `rowTop` `rowHeight` high (its last line the separator);
// none for a kind without typed fields. `percent`: a number shown as a percentage, its field
// left of the percent sign.
std::vector<ValueFieldPlace> ValueFieldPlaces(SInt32 controlKind, SInt16 outlineWidth,
                                              SInt16 rowTop, SInt16 rowHeight,
                                              bool percent = false);
// The field holding the point; false for none.
bool FindValueFieldAt(const std::vector<ValueFieldPlace>& places, SInt16 h, SInt16 v,
                      ValueFieldPlace* found);

// Two clicks make a double click within `limitMs` of each other and `slop` pixels either way.
bool IsSecondClick(UInt32 firstMs, SInt16 firstH, SInt16 firstV, UInt32 secondMs, SInt16 secondH,
                   SInt16 secondV, UInt32 limitMs, SInt16 slopH, SInt16 slopV);

// The typing undo of one edit field, hung on the field's commander: the Edit menu's Undo
// (cmd_Undo) while the field has the keys puts back the text from before the last run of typing,
// a second Undo the typed text again; the project's undo is not reached meanwhile. A run of
// typing ends when it is undone; with nothing typed, Undo goes on up the chain.
class CTypingUndoer : public LAttachment {
 public:
  // `write` puts a text into the field.
  explicit CTypingUndoer(std::function<void(const std::string&)> write);
  // A key (or a paste, a cut) changed the field's text from `before` to `after`.
  void Typed(const std::string& before, const std::string& after);
  // Undo, or Redo after an Undo; false with nothing typed.
  bool Toggle();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  enum State { kNothing, kTyped, kUndone };
  std::function<void(const std::string&)> mWrite;
  std::string mBefore, mAfter;
  State mState = kNothing;
};
