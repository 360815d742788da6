/*
 * Holds the rows behind the curve editor's parameter list and turns row operations into
 * broadcasts. Rows are matched by the parameter's address, and changes to the selected flag of a
 * listed row go through SetSelected, which broadcasts only on a real change. Removing, selecting
 * or colouring a parameter without a row does nothing, as does a click with an index outside the
 * list. Drops are screened by DroppedCurveParameter and then announced; the row itself appears
 * when AddRow is called. Two free functions format a parameter's value and size its caption.
 */
#include "anim/curveeditor/CurveItemTable.h"

#include <cstdio>

#include "anim/ParameterDragFlavor.h"
#include "anim/ParameterUIAttributes.h"

void CurveItemTable::AddRow(KeyframedParameter& parameter) {
  if (FindRow(parameter) >= 0) return;
  mRows.insert(mRows.begin(), CurveItem{&parameter});
  // Listeners hear the old rows being deselected before the new one is selected. The new row
  // starts with its flag off, so the final call does broadcast.
  for (size_t i = mRows.size(); i-- > 1;) SetSelected(i, false);
  SetSelected(0, true);
}

void CurveItemTable::RemoveRow(const KeyframedParameter& parameter) {
  const int row = FindRow(parameter);
  if (row >= 0) mRows.erase(mRows.begin() + row);
}

void CurveItemTable::RemoveRows(bool onlySelected) {
  // Erasing row i shifts only the rows after it, which were already visited, so none is skipped.
  // With B and C selected in A, B, C, first C goes, then B, and A ends up selected.
  for (size_t i = mRows.size(); i-- > 0;)
    if (!onlySelected || mRows[i].selected) mRows.erase(mRows.begin() + SInt32(i));
  if (onlySelected && !mRows.empty()) SetSelected(0, true);
}

void CurveItemTable::SelectRow(const KeyframedParameter& parameter) {
  const int row = FindRow(parameter);
  if (row >= 0) SetSelected(size_t(row), true);
}

void CurveItemTable::DeselectRow(const KeyframedParameter& parameter) {
  const int row = FindRow(parameter);
  if (row >= 0) SetSelected(size_t(row), false);
}

// Stores the colour without a message, unlike ChooseColor.
void CurveItemTable::SetRowColor(const KeyframedParameter& parameter, const RGBColor& color) {
  const int row = FindRow(parameter);
  if (row >= 0) mRows[size_t(row)].color = color;
}

int CurveItemTable::FindRow(const KeyframedParameter& parameter) const {
  for (size_t i = 0; i < mRows.size(); ++i)
    if (mRows[i].parameter == &parameter) return int(i);
  return -1;
}

void CurveItemTable::ToggleEye(int row) {
  if (row < 0 || size_t(row) >= mRows.size()) return;
  CurveItem& item = mRows[size_t(row)];
  item.eyeOn = !item.eyeOn;
  BroadcastMessage(item.eyeOn ? msg_CurveShowCurves : msg_CurveHideCurves, item.parameter);
}

void CurveItemTable::ChooseColor(int row, const RGBColor& color) {
  if (row < 0 || size_t(row) >= mRows.size()) return;
  CurveItem& item = mRows[size_t(row)];
  item.color = color;
  // The record lives on the stack, so a listener may use the pointer only during the broadcast and
  // must copy what it wants to keep.
  CurveRowColorRecord record{item.parameter, color};
  BroadcastMessage(msg_CurveRowColor, &record);
}

void CurveItemTable::ClickRow(int row, bool extend) {
  if (row < 0 || size_t(row) >= mRows.size()) return;
  if (extend) {
    SetSelected(size_t(row), !mRows[size_t(row)].selected);
    return;
  }
  // With rows 0 and 2 selected, a plain click on 2 sends one deselect for 0 and nothing for 2.
  for (size_t i = 0; i < mRows.size(); ++i)
    if (int(i) != row) SetSelected(i, false);
  SetSelected(size_t(row), true);
}

void CurveItemTable::ClickOutsideRows() {
  for (size_t i = 0; i < mRows.size(); ++i) SetSelected(i, false);
}

void CurveItemTable::ReceiveParameter(KeyframedParameter* parameter) {
  if (parameter != nullptr) BroadcastMessage(msg_CurveShowParameter, parameter);
}

bool CurveItemTable::ItemIsAcceptable(OSType flavor, const UInt8* data, size_t size) const {
  return DroppedCurveParameter(flavor, data, size, mFinder) != nullptr;
}

bool CurveItemTable::ReceiveDragItem(OSType flavor, const UInt8* data, size_t size) {
  KeyframedParameter* parameter = DroppedCurveParameter(flavor, data, size, mFinder);
  ReceiveParameter(parameter);
  return parameter != nullptr;
}

KeyframedParameter* DroppedCurveParameter(OSType flavor, const UInt8* data, size_t size,
                                          const CurveParameterFinder& find) {
  ObjectID id;
  // The order matters: calling an empty std::function throws, and `id` is used only after
  // ObjectIDFromBytes reports success.
  if (flavor != kParameterDragFlavor || !find || !ObjectIDFromBytes(data, size, id)) return nullptr;
  KeyframedParameter* parameter = find(id);
  if (parameter == nullptr) return nullptr;
  const ParameterUIAttributes* ui = parameter->GetUIAttributes();
  return ui != nullptr && ui->AllowsKeyframeKind(kCurveDropKind) ? parameter : nullptr;
}

int CurveItemTable::RowAt(int v) const {
  // Integer division truncates toward zero, so v = -5 would land on row 0 without this test. At 22
  // pixels a row, 43 gives row 1 and 44 gives row 2.
  if (v < 0) return -1;
  const int row = v / kRowHeight;
  return size_t(row) < mRows.size() ? row : -1;
}

// The row's flag changes first, so a listener that selects the row again finds it selected and
// the exchange between the table and the graph stops there.
void CurveItemTable::SetSelected(size_t row, bool selected) {
  CurveItem& item = mRows[row];
  if (item.selected == selected) return;
  item.selected = selected;
  BroadcastMessage(selected ? msg_CurveRowSelected : msg_CurveRowDeselected, item.parameter);
}

std::string CurveItemValueText(KeyframedParameter& parameter, const Time& t) {
  if (parameter.GetValueKind() == kNoValueKind) return std::string();
  const ParameterValue& value = parameter.GetValueAt(t);
  ParameterUIAttributes* ui = parameter.GetUIAttributes();
  std::string text;
  for (SInt32 d = 0; d < value.GetDimensionCount(); ++d) {
    double shown = value.GetDimension(d);
    if (ui != nullptr) shown = ui->ToDisplayUnits(d, shown, &parameter);
    char number[64];
    // Values 12.5 and 3 come out as "12.5, 3.0".
    std::snprintf(number, sizeof number, "%.1f", shown);
    if (d > 0) text += ", ";
    text += number;
  }
  return text;
}

int CurveItemValueWidth(KeyframedParameter& parameter) {
  // The value at time 0, as the graph counts its curves: an empty key span has no start.
  if (parameter.GetValueKind() == kNoValueKind) return 35;
  // A value with three dimensions gets 105 pixels.
  return 35 * parameter.GetValueAt(Time(0)).GetDimensionCount();
}
