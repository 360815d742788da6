/*
 * Places the value fields of a parameter row, finds the one under a point, tells a double click
 * from two single ones and keeps a one-step undo of typing. The layout works leftwards from the
 * outline's right edge and returns plain rectangles, which the hit test then searches. The typing
 * undo holds two texts and a state: Typed records, Toggle swaps, and ExecuteSelf ties Toggle to
 * the Undo command.
 */
#include "timeline/ValueFields.h"

#include <cstdlib>
#include <utility>

#include "anim/ParameterUIAttributes.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "platform/classlib/LCommander.h"

std::vector<ValueFieldPlace> ValueFieldPlaces(SInt32 controlKind, SInt16 outlineWidth,
                                              SInt16 rowTop, SInt16 rowHeight, bool percent) {
  const SInt16 right = SInt16(outlineWidth - kValueMargin);
  // With an outline 200 wide, a plain number's field spans 114 to 179, a percentage's 103 to 168.
  const SInt16 numberRight =
      percent ? SInt16(PercentSignLeft(outlineWidth) + kPercentSignOverlap - kControlGap) : right;
  const SInt16 top = SInt16(rowTop + (rowHeight - 1 - kValueFieldHeight) / 2);
  const SInt16 bottom = SInt16(top + kValueFieldHeight);
  auto place = [&](SInt32 axis, int left, int width) {
    return ValueFieldPlace{axis, Rect{top, SInt16(left), bottom, SInt16(left + width)}};
  };
  switch (controlKind) {
    case kFixedSliderControl:
    case kIntegerSliderControl:
      return {place(-1, numberRight - kNumberFieldWidth, kNumberFieldWidth)};
    case kPointControl:
    case kAngleControl:
      return {place(0, right - kValueWidth, kPointFieldWidth),
              place(1, right - kPointFieldWidth, kPointFieldWidth)};
    case kLockedPairControl:
      return {place(0, right - 2 * kPairFieldWidth, kPairFieldWidth),
              place(1, right - kPairFieldWidth, kPairFieldWidth)};
    default:
      return {};
  }
}

bool FindValueFieldAt(const std::vector<ValueFieldPlace>& places, SInt16 h, SInt16 v,
                      ValueFieldPlace* found) {
  // Right and bottom edges are exclusive, so on the edge shared by a locked pair's fields the
  // right one is found.
  for (const ValueFieldPlace& p : places)
    if (h >= p.rect.left && h < p.rect.right && v >= p.rect.top && v < p.rect.bottom) {
      if (found != nullptr) *found = p;
      return true;
    }
  return false;
}

// A first click at 0xFFFFFFF0 and a second at 0x10 are 32 ms apart.
bool IsSecondClick(UInt32 firstMs, SInt16 firstH, SInt16 firstV, UInt32 secondMs, SInt16 secondH,
                   SInt16 secondV, UInt32 limitMs, SInt16 slopH, SInt16 slopV) {
  // The tick count wraps: the difference is taken unsigned.
  return UInt32(secondMs - firstMs) <= limitMs && std::abs(secondH - firstH) <= slopH &&
         std::abs(secondV - firstV) <= slopV;
}

CTypingUndoer::CTypingUndoer(std::function<void(const std::string&)> write)
    : mWrite(std::move(write)) {}

void CTypingUndoer::Typed(const std::string& before, const std::string& after) {
  if (before == after) return;
  // Only the first change of a run sets mBefore: typing "a", then "ab", undoes to the text before
  // "a". After an undo the next change starts a new run, and the undone text can no longer be
  // redone.
  if (mState != kTyped) mBefore = before;
  mAfter = after;
  mState = kTyped;
}

bool CTypingUndoer::Toggle() {
  if (mState == kNothing) return false;
  const bool undo = mState == kTyped;
  mState = undo ? kUndone : kTyped;
  if (mWrite) mWrite(undo ? mBefore : mAfter);
  return true;
}

void CTypingUndoer::ExecuteSelf(MessageT message, void* ioParam) {
  // The host handles the message unless this attachment took it, so Undo with nothing typed goes
  // on.
  SetExecuteHost(true);
  if (message == cmd_Undo) {
    if (Toggle()) SetExecuteHost(false);
    return;
  }
  if (message != msg_CommandStatus || ioParam == nullptr) return;
  auto* status = static_cast<SCommandStatus*>(ioParam);
  if (status->command != cmd_Undo || mState == kNothing) return;
  *status->enabled = true;
  if (status->name != nullptr)
    StdStringToPStr(mState == kTyped ? "Undo Typing" : "Redo Typing", status->name);
  SetExecuteHost(false);
}
