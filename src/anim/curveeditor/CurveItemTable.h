// The curve editor's list of shown parameters: one row per parameter, newest first, each with an
// eye switch, a colour, its name and its value at the composition's current time. The table
// decides nothing itself: what the user does with a row goes out as a message to its listener
// (the window), which calls the row operations back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "platform/classlib/LBroadcaster.h"

enum : MessageT {
  msg_CurveShowParameter = 32000,
  msg_CurveRowSelected = 32002,
  msg_CurveRowDeselected = 32003,
  msg_CurveHideCurves = 32004,
  msg_CurveShowCurves = 32005,
  msg_CurveRowColor = 32006,
};

// The payload of msg_CurveRowColor.
struct CurveRowColorRecord {
  KeyframedParameter* parameter;
  RGBColor color;
};

// Finds a dropped parameter by its id in the composition the editor shows; null when none has it.
using CurveParameterFinder = std::function<KeyframedParameter*(const ObjectID&)>;

// The parameter a dropped item brings, when the editor can show it: the flavour 'parM' with
// exactly the bytes of a valid id, a parameter that the finder knows by it, whose attributes take
// the curve drop (custom and arbitrary-data parameters, and any without attributes, do not).
// Null otherwise.
KeyframedParameter* DroppedCurveParameter(OSType flavor, const UInt8* data, size_t size,
                                          const CurveParameterFinder& find);

struct CurveItem {
  KeyframedParameter* parameter = nullptr;
  bool eyeOn = true;
  bool selected = false;
  RGBColor color{0, 0, 0};
};

class CurveItemTable : public LBroadcaster {
 public:
  // Rows are 22 pixels high; the eye, the colour button and the name start at these x positions.
  static constexpr int kRowHeight = 22, kEyeLeft = 4, kColorLeft = 29, kNameLeft = 54,
                       kBoxSize = 15;

  // A new row goes first and becomes the only selected one; a parameter with a row already
  // changes nothing.
  void AddRow(KeyframedParameter& parameter);
  void RemoveRow(const KeyframedParameter& parameter);
  // From the last row up; after removing only the selected ones, the row now first is selected.
  void RemoveRows(bool onlySelected);
  void SelectRow(const KeyframedParameter& parameter);
  void DeselectRow(const KeyframedParameter& parameter);
  void SetRowColor(const KeyframedParameter& parameter, const RGBColor& color);
  // -1 when the parameter has no row.
  int FindRow(const KeyframedParameter& parameter) const;

  // The user's acts on row `row`: the eye switched (32004 off, 32005 on), a colour chosen
  // (32006), a click selecting only this row (Shift toggling it); a click below the rows
  // deselects all.
  void ToggleEye(int row);
  void ChooseColor(int row, const RGBColor& color);
  void ClickRow(int row, bool extend);
  void ClickOutsideRows();
  // A dropped parameter (32000); none adds nothing.
  void ReceiveParameter(KeyframedParameter* parameter);
  // Dropped items: acceptable as DroppedCurveParameter says, through the finder installed here
  // (none: nothing is); a drop of one goes on as ReceiveParameter, and true says it was taken.
  void SetParameterFinder(CurveParameterFinder finder) { mFinder = std::move(finder); }
  bool ItemIsAcceptable(OSType flavor, const UInt8* data, size_t size) const;
  bool ReceiveDragItem(OSType flavor, const UInt8* data, size_t size);

  const std::vector<CurveItem>& GetRows() const { return mRows; }
  // The row under a point of the table (pixels from its top), or -1.
  int RowAt(int v) const;

 private:
  void SetSelected(size_t row, bool selected);
  std::vector<CurveItem> mRows;
  CurveParameterFinder mFinder;
};

// The value text of a row: each dimension's value at time `t` in shown units, one decimal,
// separated by ", ".
std::string CurveItemValueText(KeyframedParameter& parameter, const Time& t);
// The width of the value caption: 35 pixels per dimension of the value at the span's start.
int CurveItemValueWidth(KeyframedParameter& parameter);
