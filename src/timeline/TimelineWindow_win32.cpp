#include "timeline/TimelineWindow_win32.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "anim/ParameterDragFlavor.h"
#include "anim/ParameterUIAttributes.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/SystemColors.h"
#include "timeline/LayerCommands.h"
#include "timeline/LayerTracking.h"
#include "timeline/TimeRuler.h"
#include "timeline/TimeSpanSlider.h"
#include "timeline/TimelineContextMenu.h"
#include "timeline/TimelineStrip.h"
#include "timeline/TransferModeMenu.h"
#include "track/ClipTrackers.h"
#include "track/TrackerDragFlavor.h"
#include "ui/bin/BinDragFlavor.h"
#include "ui/text/EditFields.h"
#include "win32/OleDragDrop_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

// Alt as the press found it: a triangle clicked with it opens every level below its row.
bool AltHeld() { return (GetKeyState(VK_MENU) & 0x8000) != 0; }

constexpr char kWindowClass[] = "VistrelTimeline";
constexpr int kRowHeight = CLayerTimelineTable::kRowHeight;
// The height of a line of the rows' text, for centring it in a row.
constexpr int kTextHeight = 13;
constexpr UINT_PTR kFollowTimer = 1;
// While the ruler's thumb is dragged: a pass every so often, so that a pointer resting past an
// end keeps the frames scrolling.
constexpr UINT_PTR kRulerTimer = 2;
constexpr UINT kRulerPassMs = 30;
// Posted by the value field: Return goes to its in-place field (which commits the text), Escape
// drops it, a lost focus commits it as the field losing the keys does; a double click in it opens
// the row's value dialog.
constexpr UINT kMsgReturnValue = WM_APP + 1;
constexpr UINT kMsgFieldDialog = WM_APP + 7;
constexpr UINT kMsgCancelValue = WM_APP + 2;
constexpr UINT kMsgLeaveValue = WM_APP + 5;
// The in-place field of an edit that ended, deleted once its own key handling is over.
constexpr UINT kMsgDropField = WM_APP + 6;
// Tab in a value field (wParam 1 with Shift): the field ends and the next one opens.
constexpr UINT kMsgTabValue = WM_APP + 3;
// Runs the queued tracker drops once the drag's loop is over (their dialogs are modal).
constexpr UINT kMsgApplyTrackers = WM_APP + 4;
// The value fields (kValueWidth, kValueMargin and the fields' sizes) are timeline/ValueFields.h's.
constexpr int kSwatchWidth = TimelineWindow::kSwatchWidth;
constexpr int kSwatchHeight = TimelineWindow::kSwatchHeight;
constexpr int kCheckboxSize = TimelineWindow::kCheckboxSize;
constexpr int kEffectTriangleOffset = TimelineWindow::kEffectTriangleOffset;
// Pixels the pointer goes up or down before a press on a layer row becomes a drag of it.
constexpr int kDragSlop = 3;
// Where the drop marker of an effect or a matte starts: inside the layer's block.
constexpr int kDropInset = 54;

const COLORREF kOutlineBack = RGB(236, 236, 236);
// The value field's UI colours: its text while inactive or disabled, its back with the keys.
constexpr SInt16 kFieldInactiveTextColor = 46, kFieldFocusedBackColor = 32;
constexpr COLORREF kArrowColor = TimelineWindow::kArrowColor;
constexpr COLORREF kNoArrowColor = TimelineWindow::kNoArrowColor;
constexpr COLORREF kMarqueeColor = TimelineWindow::kMarqueeColor;
const COLORREF kGroupBack = RGB(233, 233, 233);
const COLORREF kStripBack = RGB(250, 250, 250);
const COLORREF kSelectedBack = RGB(200, 215, 240);
const COLORREF kSeparator = RGB(200, 200, 200);
const COLORREF kDividerColor = RGB(150, 150, 150);
const COLORREF kRulerBack = RGB(228, 228, 228);
const COLORREF kSourceColor = RGB(170, 190, 225);
const COLORREF kPopupBack = RGB(0xE1, 0xE1, 0xE1);
const COLORREF kPopupFrame = RGB(0xBE, 0xBE, 0xBE);

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Text(HDC dc, int x, int y, const std::string& text, COLORREF color, UINT align = TA_LEFT) {
  SetTextColor(dc, color);
  SetTextAlign(dc, align | TA_TOP);
  TextOutA(dc, x, y, text.c_str(), int(text.size()));
}

// A colour icon ('cicn') of id at left, top, drawn through its mask; nothing when it is missing.
void ColourIcon(HDC dc, int left, int top, SInt16 id) {
  CIconHandle icon = GetCIcon(id);
  if (icon == nullptr) return;
  const CIcon header = **icon;
  const auto* pixels = reinterpret_cast<const UInt8*>(*icon + 1);
  const UInt8* mask = pixels + size_t(header.width) * size_t(header.height) * 4;
  const int maskRow = (header.width + 7) / 8;
  for (int y = 0; y < header.height; ++y)
    for (int x = 0; x < header.width; ++x) {
      if (header.hasMask && (mask[y * maskRow + x / 8] & (0x80 >> (x % 8))) == 0) continue;
      const UInt8* p = pixels + (size_t(y) * header.width + x) * 4;  // B, G, R, A
      SetPixelV(dc, left + x, top + y, RGB(p[2], p[1], p[0]));
    }
  DisposeCIcon(icon);
}

void Diamond(HDC dc, int x, int y, int r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  POINT points[] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
  Polygon(dc, points, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// A line between keys on row y in its style: solid (linear), 3 on 1 off (hold), a zigzag of
// 2-pixel rises and falls (eased).
void Segment(HDC dc, int x0, int x1, int y, CParameterItem::SegmentStyle style, COLORREF color) {
  if (style == CParameterItem::kHoldSegment) {
    for (int x = x0; x < x1; ++x)
      if ((x & 3) != 3) Fill(dc, x, y, x + 1, y + 1, color);
    return;
  }
  if (style != CParameterItem::kEasedSegment) {
    Fill(dc, x0, y, x1, y + 1, color);
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  const int end = x1 - 3;
  for (int x = x0 + 3; x < end; x += 8) {
    MoveToEx(dc, x - 1, y + 1, nullptr);
    LineTo(dc, x + 3, y - 1);
    if (x + 4 >= end) break;
    MoveToEx(dc, x + 4, y - 1, nullptr);
    LineTo(dc, x + 8, y + 1);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A padlock in r: its body filled and the shackle closed while locked, the body framed and the
// shackle lifted open else.
void Padlock(HDC dc, const RECT& r, bool locked, bool enabled) {
  const COLORREF ink = enabled ? RGB(50, 50, 50) : RGB(0x99, 0x99, 0x99);
  const int l = int(r.left), t = int(r.top) + (locked ? 0 : -1);
  // The shackle: two legs and the bar over them; open, the right leg stops short.
  Fill(dc, l + 3, t + 1, l + 8, t + 2, ink);
  Fill(dc, l + 3, t + 1, l + 4, t + 5, ink);
  Fill(dc, l + 7, t + 1, l + 8, t + (locked ? 5 : 3), ink);
  const int bodyTop = int(r.top) + 5;
  if (locked) {
    Fill(dc, l + 1, bodyTop, l + 10, bodyTop + 6, ink);
    return;
  }
  Fill(dc, l + 1, bodyTop, l + 10, bodyTop + 1, ink);
  Fill(dc, l + 1, bodyTop + 5, l + 10, bodyTop + 6, ink);
  Fill(dc, l + 1, bodyTop, l + 2, bodyTop + 6, ink);
  Fill(dc, l + 9, bodyTop, l + 10, bodyTop + 6, ink);
}

// The frame asks the commanders for the menus' states again before a menu opens.
void MenusMayChange() {
  gCommandStatusDirty = true;
  LCommander::SetUpdateCommandStatus(true);
}

bool IsGroupRow(const CRowItem& row) {
  return row.GetKind() == CMattesGroupItem::kKind || row.GetKind() == CEffectGroupItem::kKind ||
         row.GetKind() == CPropertiesGroupItem::kKind;
}

bool IsPointRow(const CParameterItem& row) { return row.GetControlKind() == kPointControl; }

// A stopwatch: a round face with its crown and hand; filled while on.
// A layer row's switch in its 15-pixel box: the eye and the paint brush show only while on; the
// three render switches show both states (a greyed one while the composition overrides it).
void LayerSwitchGlyph(HDC dc, int l, int t, CLayerItem::Switch which, bool on, bool enabled) {
  const COLORREF ink = enabled ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
  const COLORREF lit = enabled ? RGB(0x1D, 0x9A, 0xB5) : RGB(0xAA, 0xAA, 0xAA);
  switch (which) {
    case CLayerItem::kVisibilitySwitch: {
      if (!on) return;
      // The eye: its outline as two arcs meeting at the corners, the iris and the pupil.
      for (int x = 1; x < 14; ++x) {
        const int d = x < 7 ? x : 14 - x;
        const int lift = d >= 4 ? 3 : d - 1 + (d > 1);
        Fill(dc, l + x, t + 7 - lift, l + x + 1, t + 8 - lift, ink);
        Fill(dc, l + x, t + 7 + lift, l + x + 1, t + 8 + lift, ink);
      }
      Fill(dc, l + 5, t + 5, l + 10, t + 10, lit);
      Fill(dc, l + 6, t + 6, l + 9, t + 9, RGB(0, 0, 0));
      return;
    }
    case CLayerItem::kPaintSwitch:
      if (!on) return;
      // A brush: the handle going up to the right, the tip at the bottom left.
      for (int i = 0; i < 7; ++i) Fill(dc, l + 7 + i, t + 7 - i, l + 9 + i, t + 8 - i, ink);
      Fill(dc, l + 3, t + 9, l + 8, t + 13, lit);
      Fill(dc, l + 2, t + 12, l + 4, t + 14, lit);
      return;
    case CLayerItem::kFrameBlendSwitch:
      // Two frames overlapping; blended, the overlap is filled.
      Fill(dc, l + 2, t + 3, l + 10, t + 4, ink);
      Fill(dc, l + 2, t + 3, l + 3, t + 10, ink);
      Fill(dc, l + 5, t + 11, l + 13, t + 12, ink);
      Fill(dc, l + 12, t + 6, l + 13, t + 12, ink);
      if (on) Fill(dc, l + 5, t + 6, l + 10, t + 10, lit);
      return;
    case CLayerItem::kMotionBlurSwitch:
      // A ball; blurred, trails behind it.
      Fill(dc, l + 8, t + 5, l + 13, t + 10, ink);
      if (on) {
        Fill(dc, l + 2, t + 5, l + 7, t + 6, lit);
        Fill(dc, l + 1, t + 7, l + 7, t + 8, lit);
        Fill(dc, l + 2, t + 9, l + 7, t + 10, lit);
      }
      return;
    case CLayerItem::kQualitySwitch:
      // A diagonal edge: stepped in low quality, smooth in high.
      for (int i = 0; i < 11; ++i) {
        const int y = on ? 12 - i : 12 - (i / 3) * 3;
        Fill(dc, l + 2 + i, t + y, l + 3 + i, t + y + 1, on ? lit : ink);
      }
      return;
    case CLayerItem::kSwitchCount:
      return;
  }
}

void Stopwatch(HDC dc, int left, int top, bool on, bool enabled) {
  const int size = TimelineWindow::kStopwatchSize;
  const COLORREF ink = enabled ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HBRUSH brush = CreateSolidBrush(on ? TimelineWindow::kStopwatchOnColor : RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Ellipse(dc, left, top + 1, left + size, top + size + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  const int c = left + size / 2, m = top + 1 + size / 2;
  Fill(dc, c - 1, top - 1, c + 2, top, ink);
  Fill(dc, c, m - 3, c + 1, m + 1, ink);
  Fill(dc, c, m, c + 3, m + 1, ink);
}

void Box(HDC dc, int left, int top, int size, bool checked, bool enabled) {
  const COLORREF frame = enabled ? RGB(60, 60, 60) : RGB(150, 150, 150);
  Fill(dc, left, top, left + size, top + size, frame);
  Fill(dc, left + 1, top + 1, left + size - 1, top + size - 1, RGB(255, 255, 255));
  if (!checked) return;
  // A check mark: down to the lower third, then up to the top right.
  HPEN pen = CreatePen(PS_SOLID, 2, frame);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, left + 2, top + size / 2, nullptr);
  LineTo(dc, left + size / 2 - 1, top + size - 3);
  LineTo(dc, left + size - 2, top + 2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A popup button: frame, face, its text and the arrow at its right end.
void PopupButton(HDC dc, const RECT& popup, const std::string& text) {
  Fill(dc, popup.left, popup.top, popup.right, popup.bottom, kPopupFrame);
  Fill(dc, popup.left + 1, popup.top + 1, popup.right - 1, popup.bottom - 1, kPopupBack);
  const int arrowX = popup.right - 8, arrowY = (popup.top + popup.bottom) / 2 - 1;
  for (int i = 0; i < 3; ++i)
    Fill(dc, arrowX - 2 + i, arrowY + i, arrowX + 3 - i, arrowY + i + 1, RGB(0, 0, 0));
  RECT label{popup.left + 3, popup.top, popup.right - 12, popup.bottom};
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  DrawTextA(dc, text.c_str(), int(text.size()), &label,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// A small bevelled button with its glyph: the effect row's reset, about and options.
void GlyphButton(HDC dc, const RECT& r, const char* glyph, bool enabled) {
  Fill(dc, r.left, r.top, r.right, r.bottom, kPopupFrame);
  Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, kPopupBack);
  Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 2, RGB(255, 255, 255));
  RECT label = r;
  SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
  DrawTextA(dc, glyph, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

class TimelineWindow::Impl {
 public:
  Impl(NodeGraph& graph, const std::string& title, int left, int top, int width, int height,
       std::function<void(UndoAction*)> post, std::function<void()> changed, HWND mdiClient);
  ~Impl();

  void Paint(HDC dc);
  void Press(int x, int y, WPARAM keys);
  // The menu of what lies under the point: a key's and its parameter's, a layer's or the
  // composition's.
  void ContextMenu(int x, int y);
  // The layer row's transfer mode popup: where it lies, and its menu opened under it.
  RECT ModePopupRect(SInt32 row) const;
  void PopUpTransferModes(CLayerItem& layer, const RECT& button);
  // A menu of items (counted from 1, `checked` marked) opened under the button, or above it in
  // the screen's lower half; the item chosen, 0 for none.
  UINT PopUpMenu(const RECT& button, const std::vector<std::string>& items, SInt32 checked,
                 bool separators, const std::function<bool(SInt32 item)>& enabled = {});
  // Where a parameter row's value control lies: the field, popup or swatch at the outline's right
  // end; a checkbox row's box at the left.
  RECT ValueRect(const CParameterItem& row) const;
  // The stopwatch's box, at the outline's right end.
  RECT StopwatchRect(const CParameterItem& row) const;
  RECT LockRect(const CParameterItem& row) const;
  // A press on a stopwatch: it turns over, and so does every other the pointer reaches before
  // the button goes up.
  void DragStopwatches(CParameterItem& row);
  void DragEyes(const CLayerItem& row);
  // A press on a parameter row's own control (box, popup, swatch); false when it lies elsewhere.
  bool PressValueControl(CParameterItem& row, int x, int y);
  // The system's colour picker from `start`; false when cancelled.
  bool ChooseColour(const RGBColor& start, RGBColor* picked);
  // A colour row's eyedropper, left of its swatch, and its pick: after the press's release the
  // swatch shows the screen pixel under the pointer until the next press, which takes it (one
  // undo step when it changed) and does nothing else.
  RECT EyedropperRect(const CParameterItem& row) const;
  void PickColour(CParameterItem& row);
  // A press on a number's text: dragged sideways (and up and down for a point) it scrubs the
  // value, with Shift faster, with Alt the composition following; one undo step on release.
  // False where the row's value does not scrub or the press lies beside the text.
  // A press that does not move (and changes nothing) is a click: `clicked` then says so.
  bool ScrubValueText(CParameterItem& row, int x, int y, bool shift, bool* clicked = nullptr);
  // The row's value fields in client pixels (timeline/ValueFields.h).
  std::vector<ValueFieldPlace> FieldPlaces(const CParameterItem& row) const;
  // Each field as the row shows it: framed, the value at the current time right-aligned, grey
  // (UI colour 46) while the row takes no edits or the window is not the active one, on the
  // row's background.
  void DrawValueFields(HDC dc, const CParameterItem& row, COLORREF back);
  // Whether the window is the one the user works in: the program in front with no modal dialog
  // up and, as an MDI child, the frame's active child.
  bool IsActiveWindow() const;
  // Typing a value: the edit over the row's field, its text committed with Return.
  // axis -1 for a number's row, 0 or 1 for a point row's x or y field.
  void BeginValueEdit(CParameterItem& row, SInt32 axis = -1);
  // A double click in a field: any edit dropped, the row's value dialog at the current time,
  // then the keys to the table.
  void RunFieldDialog(CParameterItem& row);
  // With `giveBackKeys` the field hands the keyboard target to the table's commander; without,
  // it is losing the target already (its broadcast from DontBeTarget ended the edit).
  void EndValueEdit(bool commit, bool giveBackKeys = true);
  // What the in-place field broadcasts: its value message (Return, or losing the keys) commits the
  // text; 'RTky' gives the keys to the table.
  void FieldMessage(MessageT message, void* param);
  // The field's background as it asks for it now (the focused colour while it has the keys).
  HBRUSH FieldBrush(HDC dc);
  static LRESULT CALLBACK ValueFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
  void Post(std::unique_ptr<UndoAction> action);
  // The layers' order, transfer modes, opacities at the current time, effects and track mattes,
  // folded together.
  UInt64 BlendStamp() const;
  void Sync();
  // Follows the pointer until the button goes up; each position (client x) goes to `move`.
  void Track(const std::function<void(int)>& move);
  void TrackPoint(const std::function<void(int x, int y)>& move);
  // The same, until `move` answers false.
  void TrackPointWhile(const std::function<bool(int x, int y)>& move);
  // A press on a layer row's outline: selects it, and a vertical drag moves the selected layers.
  void PressLayerRow(CLayerItem& layer, int y, bool shift);
  // The track matte row's controls, and a press on them; false when it lies elsewhere.
  RECT MattePopupRect(SInt32 row, int left, int width) const;
  RECT MatteInvertRect(SInt32 row) const;
  bool PressMatteRow(CChannelMatteItem& matte, int x, int y);
  void DrawMatteRow(HDC dc, CChannelMatteItem& matte);
  // A matte row's on/off switch and its label after it; whether column x is on the switch.
  void DrawMatteSwitch(HDC dc, const CLayerTimelineItem& matte, bool on);
  bool OnMatteSwitch(const CLayerTimelineItem& matte, int x) const;
  // The rotosplines' matte row: its switch as the track matte's, the motion blur box where the
  // track matte's invert box is.
  void DrawRotoMatteRow(HDC dc, CRotoMatteItem& matte);
  bool PressRotoMatteRow(CRotoMatteItem& matte, int x, int y);
  // An effect row's buttons at the outline's right end; -1 for none under the point.
  RECT EffectButtonRect(const CEffectItem& effect, CEffectItem::Button button) const;
  SInt32 EffectButtonAt(const CEffectItem& effect, int x, int y) const;
  void PressEffectButton(CEffectItem& effect, SInt32 button);
  // A press on an effect's or a track matte's name: the row is selected and a vertical drag
  // carries it (by its id) to the drop row under the pointer.
  void DragEffectRow(CEffectItem& effect, int y);
  void DragMatteRow(CChannelMatteItem& matte, int y);
  // A press on a parameter row's name, the row selected: once the pointer leaves the slop around
  // the press with the button held, the row's parameter goes out as a drag between windows
  // (flavour 'parM', its id), which the curve editor takes.
  void DragParameterRow(CParameterItem& row, int x, int y);
  // Follows a row drag until the button goes up: the drop row for each client y; true when it
  // became a drag. The drop row stays in mDropRow until `finish`.
  bool TrackRowDrag(int y, int lineLeft, const std::function<SInt32(SInt16 v)>& dropRow);
  // Clips dragged from the project's bin: the drop marker follows the pointer, the drop makes a
  // layer there.
  bool AcceptsDrag(IDataObject* data);
  void DragOverAt(POINTL screen);
  bool DropAt(IDataObject* data, POINTL screen);
  // Trackers dragged from the palette: the parameter row under a client y that takes their data,
  // null for none; the drop queues the row's parameter by id and posts kMsgApplyTrackers.
  CParameterItem* TrackerRowAt(int y) const;
  bool DropTrackerAt(IDataObject* data, POINTL screen);
  void ApplyQueuedTrackers();
  void Redraw() {
    InvalidateRect(mWindow, nullptr, FALSE);
    UpdateWindow(mWindow);
  }
  // Rows have heights of their own (a layer's is twice a parameter's): every y goes through
  // the table's geometry.
  int RowTop(SInt32 row) const { return kRulerHeight + mTable->GetRowTop(row); }
  int RowHeight(SInt32 row) const { return mTable->GetRowHeight(row); }
  // The row under a client y; 0 over the ruler or below the rows.
  SInt32 RowAtY(int y) const { return y < kRulerHeight ? 0 : mTable->RowAtV(y - kRulerHeight); }
  // Where a line of text starts in a row, centred as the controls are.
  int TextTop(SInt32 row) const { return RowTop(row) + (RowHeight(row) - 1 - kTextHeight) / 2; }
  // The layer's clip extent, its span and its in and out handles, between the columns left and
  // right.
  void DrawTimeBar(HDC dc, const CLayerItem& layer, int left, int right, int middle);
  // The strip's switches over the names and the band under the rows.
  void DrawStrip(HDC dc, int height);
  void DrawSpanBand(HDC dc, int width, int height);
  void PressStrip(StripButton button);
  void SetExpanded(bool expanded);
  // The divider between the names and the time column: a few pixels either side of the names'
  // edge over the rows, while the time column shows; a press there drags it.
  bool OnDivider(int x, int y) const;
  void DragDivider(int x);
  SInt16 TopShift() const { return StripTopShift(*mTable); }
  // The span slider as the table is: its frame, the span, the shown frames, the current frame.
  void SyncSpanSlider();
  void DragSpanSlider(int x, int y);
  int ClientHeight() const {
    RECT client;
    GetClientRect(mWindow, &client);
    return client.bottom;
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // A press in the time column beside every key: the rectangle from the press to the pointer
  // selects the keys inside it (Shift adds them to those selected before), drawn while it runs.
  void TrackKeyframeMarquee(int x, int y, bool shift);
  // The navigator column's parts: the previous arrow left of its middle, the mark, the next
  // arrow right of it; an arrow without a key on its side is no part.
  enum NavigatorPart { kNoPart, kMarkPart, kPreviousPart, kNextPart };
  NavigatorPart FindNavigatorPart(const CParameterItem& row, int x) const;
  // The table's keys (Backspace and Delete clear, E, M, P show a group); false for other keys.
  bool HandleTableKey(UInt16 character, bool shift);
  // The table takes the Edit menu and the keys while the window has the focus: its commander
  // becomes the target, under `super` (the project's document, whose undo it posts to).
  class Commander;
  void SetSuperCommander(LCommander* super);
  void BecomeTarget();

  HWND mWindow = nullptr;
  Commander* mCommander = nullptr;  // owned by its super commander
  std::function<LCommander*()> mSuperCommander;
  std::unique_ptr<StCommanderWatch> mCommanderWatch;
  bool mMarquee = false;
  RECT mMarqueeRect{};
  std::unique_ptr<CLayerTimelineTable> mTable;
  std::function<void(UndoAction*)> mPost;
  std::function<void()> mChanged;
  HFONT mFont = nullptr;
  bool mMDIChild = false;
  HWND mValueField = nullptr;
  // The value field's class-library side: its key filter, its colours, what it broadcasts; the
  // native edit above is what shows it. A subcommander of the table's commander (deleted with it,
  // hence held by watches); an ended one waits for kMsgDropField.
  CEditText* mFieldPane = nullptr;
  std::unique_ptr<StCommanderWatch> mFieldWatch;
  std::vector<std::unique_ptr<StCommanderWatch>> mEndedPanes;
  void DropEndedFields();
  class FieldEar;
  std::unique_ptr<FieldEar> mFieldEar;
  HBRUSH mFieldBrush = nullptr;
  CParameterItem* mEditing = nullptr;
  // While the eyedropper picks: its row and the colour its swatch shows.
  const CParameterItem* mPicking = nullptr;
  COLORREF mPicked = 0;
  SInt32 mEditingAxis = -1;
  WNDPROC mFieldProc = nullptr;
  // The typing undo of the open field (owned by its pane), and the click that opened the field:
  // a second one on the field soon after is a double click.
  CTypingUndoer* mTypingUndoer = nullptr;
  DWORD mOpenClickTime = 0;
  POINT mOpenClick{-1000, -1000};
  UInt64 mShownBlend = 0;
  // The drop row the marker shows while layer rows are dragged; -1 for none. The marker starts
  // mDropLineLeft pixels in (effects and mattes drop inside a layer's block).
  SInt32 mDropRow = -1;
  int mDropLineLeft = 0;
  // The drag over the window brings a tracker; the row whose value is framed while it is over
  // one that takes it (-1 for none); the parameters dropped on, by id, until they are keyed.
  bool mTrackerDrag = false;
  SInt32 mTrackerDropRow = -1;
  std::vector<ObjectID> mTrackerDrops;
  class DropTarget;
  DropTarget* mDropTarget = nullptr;
  CTimeSpanSlider mSpan;
  bool mExpanded = true;
  std::function<void()> mNewLayer;
  std::function<void()> mPressed;
  // The layer rows' pictures, by layer, made again when the layer's clip or its first frame
  // changes (a new source, painting); empty pixels for a layer with no picture to show.
  struct Thumbnail {
    const ClipFrameSource* clip = nullptr;
    UInt32 change = 0;
    std::vector<UInt8> pixels;
  };
  std::map<std::pair<UInt32, UInt32>, Thumbnail> mThumbnails;
  void DrawThumbnail(HDC dc, CLayerItem& layer, int left, int top);
};

// The window's OLE drop target: only the program's own clip rows are taken.
class TimelineWindow::Impl::DropTarget final : public WindowOwnedDropTarget {
 public:
  explicit DropTarget(Impl& window) : mImpl(window) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) override {
    mAccepted = mImpl.AcceptsDrag(data);
    return Over(point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    return Over(point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    mImpl.mDropRow = -1;
    mImpl.mTrackerDropRow = -1;
    mImpl.Redraw();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    const bool taken = mAccepted && (mImpl.mTrackerDrag ? mImpl.DropTrackerAt(data, point)
                                                        : mImpl.DropAt(data, point));
    *effect = taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    mAccepted = false;
    return S_OK;
  }

 private:
  HRESULT Over(POINTL point, DWORD* effect) {
    *effect = mAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (mAccepted) mImpl.DragOverAt(point);
    return S_OK;
  }
  Impl& mImpl;
  bool mAccepted = false;
};

class TimelineWindow::Impl::FieldEar final : public LListener {
 public:
  explicit FieldEar(Impl& window) : mImpl(window) {}
  void ListenToMessage(MessageT message, void* param) override {
    if (message != msg_BroadcasterDied) mImpl.FieldMessage(message, param);
  }

 private:
  Impl& mImpl;
};

class TimelineWindow::Impl::Commander final : public LCommander {
 public:
  Commander(Impl& window, LCommander* super) : LCommander(super), mImpl(window) {}
  bool ObeyCommand(CommandT command, void* ioParam) override {
    CLayerTimelineTable& table = *mImpl.mTable;
    mImpl.EndValueEdit(false);
    switch (command) {
      case kCutCommand:
        mImpl.Post(table.Cut());
        return true;
      case kCopyCommand:
        if (table.CanCopy()) table.Copy();
        MenusMayChange();
        return true;
      case kPasteCommand:
        mImpl.Post(table.Paste());
        return true;
      case kClearCommand:
        if (table.CanClear()) mImpl.Post(table.Clear());
        return true;
      case kSelectAllCommand:
        table.SelectAll();
        MenusMayChange();
        mImpl.Redraw();
        return true;
      default:
        return LCommander::ObeyCommand(command, ioParam);
    }
  }
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override {
    const CLayerTimelineTable& table = *mImpl.mTable;
    switch (command) {
      case kCutCommand:
        outEnabled = table.CanCut();
        return;
      case kCopyCommand:
        outEnabled = table.CanCopy();
        return;
      case kPasteCommand:
        outEnabled = table.CanPaste();
        return;
      case kClearCommand:
        outEnabled = table.CanClear();
        return;
      case kSelectAllCommand:
        outEnabled = table.CanSelectAll();
        return;
      default:
        LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
    }
  }
  bool HandleKeyPress(const EventRecord& event) override {
    if ((event.modifiers & (cmdKey | optionKey)) == 0 &&
        mImpl.HandleTableKey(UInt16(event.message & 0xFF), (event.modifiers & shiftKey) != 0))
      return true;
    return LCommander::HandleKeyPress(event);
  }

 private:
  // The program's Edit menu.
  enum : CommandT {
    kCutCommand = 112,
    kCopyCommand = 113,
    kPasteCommand = 114,
    kClearCommand = 115,
    kSelectAllCommand = 116
  };
  Impl& mImpl;
};

void TimelineWindow::Impl::SetSuperCommander(LCommander* super) {
  if (mCommanderWatch && mCommanderWatch->Get() != nullptr) {
    mCommander->SetSuperCommander(super);
    return;
  }
  mCommander = new Commander(*this, super);
  mCommanderWatch = std::make_unique<StCommanderWatch>(mCommander);
}

void TimelineWindow::Impl::BecomeTarget() {
  LCommander* super = mSuperCommander ? mSuperCommander() : nullptr;
  if (super == nullptr) return;
  if (!mCommanderWatch || mCommanderWatch->Get() == nullptr ||
      mCommander->GetSuperCommander() != super)
    SetSuperCommander(super);
  if (!mCommander->IsTarget()) LCommander::SwitchTarget(mCommander);
  MenusMayChange();
}

bool TimelineWindow::Impl::HandleTableKey(UInt16 character, bool shift) {
  CLayerTimelineTable& table = *mTable;
  switch (character) {
    case 8:     // Backspace
    case 0x7F:  // Delete
      if (table.CanClear()) Post(table.Clear());
      return true;
    case 'E':
    case 'e':
      table.ShowGroupOfKind(CEffectGroupItem::kKind, !shift);
      break;
    case 'M':
    case 'm':
      table.ShowGroupOfKind(CMattesGroupItem::kKind, !shift);
      break;
    case 'P':
    case 'p':
      table.ShowGroupOfKind(CPropertiesGroupItem::kKind, !shift);
      break;
    default:
      return false;
  }
  Redraw();
  return true;
}

TimelineWindow::Impl::NavigatorPart TimelineWindow::Impl::FindNavigatorPart(
    const CParameterItem& row, int x) const {
  const int left = mTable->GetColWidth(1), right = left + mTable->GetColWidth(2);
  if (x < left || x >= right) return kNoPart;
  const int c = left + (right - left) / 2;
  if (x >= c - 5 && x <= c + 6) return kMarkPart;
  if (x < c - 5) return row.HasKeyframeBefore() ? kPreviousPart : kNoPart;
  return row.HasKeyframeAfter() ? kNextPart : kNoPart;
}

void TimelineWindow::Impl::TrackKeyframeMarquee(int x, int y, bool shift) {
  CLayerTimelineTable& table = *mTable;
  const CLayerTimelineTable::KeySelection before =
      shift ? table.GetKeySelection() : CLayerTimelineTable::KeySelection();
  auto select = [&](int atX, int atY) {
    // The press's pixel and the pointer's both inside.
    mMarqueeRect =
        RECT{std::min(x, atX), std::min(y, atY), std::max(x, atX) + 1, std::max(y, atY) + 1};
    const Rect r{SInt16(std::clamp<int>(mMarqueeRect.top - kRulerHeight, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.left, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.bottom - kRulerHeight, -32000, 32000)),
                 SInt16(std::clamp<int>(mMarqueeRect.right, -32000, 32000))};
    table.SelectKeyframesInRect(r, shift, before);
  };
  select(x, y);
  mMarquee = true;
  Redraw();
  TrackPoint(select);
  mMarquee = false;
  MenusMayChange();
  Redraw();
}

TimelineWindow::Impl::Impl(NodeGraph& graph, const std::string& title, int left, int top, int width,
                           int height, std::function<void(UndoAction*)> post,
                           std::function<void()> changed, HWND mdiClient)
    : mPost(std::move(post)), mChanged(std::move(changed)) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(instance, kWindowClass, &wc)) {
    wc.lpfnWndProc = &Impl::Proc;
    wc.style = CS_DBLCLKS;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);
  }
  SPaneInfo info{};
  info.width = SInt16(width);
  info.height = SInt16(height - kRulerHeight - kSpanBandHeight);
  info.visible = true;
  info.enabled = true;
  mTable = std::make_unique<CLayerTimelineTable>(info);
  // The window keeps its keys under the project's chain, where its rows find their dialogs.
  mTable->SetDialogCommander([this] { return mSuperCommander ? mSuperCommander() : nullptr; });
  mTable->SetCompGraph(&graph);
  mTable->BuildLayerRows();
  mFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");

  RECT outer{0, 0, width, height};
  // Inside the program's frame, among its documents, when it has an MDI client; else on its own.
  const bool child = mdiClient != nullptr;
  mMDIChild = child;
  const DWORD style =
      child ? WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_THICKFRAME | WS_MAXIMIZEBOX
            : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME |
                  WS_MAXIMIZEBOX;
  const DWORD exStyle = child ? WS_EX_MDICHILD : 0;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  mWindow = CreateWindowExA(exStyle, kWindowClass, title.c_str(), style, left, top,
                            outer.right - outer.left, outer.bottom - outer.top, mdiClient, nullptr,
                            instance, nullptr);
  if (mWindow == nullptr) ThrowLException(kGenericError, "timeline window: {}", GetLastError());
  SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Edits made elsewhere (Undo and Redo of the Edit menu) announce nothing the window hears:
  // it looks at the composition a few times a second.
  SetTimer(mWindow, kFollowTimer, 250, nullptr);
  mDropTarget = new DropTarget(*this);
  if (RegisterDragDrop(mWindow, mDropTarget) != S_OK) {
    delete mDropTarget;
    mDropTarget = nullptr;
  }
  ShowWindow(mWindow, SW_SHOW);
  UpdateWindow(mWindow);
}

TimelineWindow::Impl::~Impl() {
  // The fields go first: they are the commander's subcommanders.
  if (mFieldWatch) mEndedPanes.push_back(std::move(mFieldWatch));
  DropEndedFields();
  if (mFieldBrush) DeleteObject(mFieldBrush);
  if (mCommanderWatch && mCommanderWatch->Get() != nullptr) delete mCommander;
  mCommanderWatch.reset();
  if (mWindow) {
    KillTimer(mWindow, kFollowTimer);
    if (mDropTarget) RevokeDragDrop(mWindow);
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
    if (mMDIChild)
      SendMessageA(GetParent(mWindow), WM_MDIDESTROY, reinterpret_cast<WPARAM>(mWindow), 0);
    else
      DestroyWindow(mWindow);
  }
  if (mFont) DeleteObject(mFont);
  delete mDropTarget;
}

void TimelineWindow::Impl::Paint(HDC dc) {
  RECT client;
  GetClientRect(mWindow, &client);
  CLayerTimelineTable& table = *mTable;
  const int width = client.right, height = client.bottom;
  const int outline = table.GetColWidth(1);
  const int timeLeft = table.GetTimeColumnLeft();
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, mFont);

  // The ruler: ticks and labels of the visible frames, the current frame's thumb. Contracted,
  // the time column lies beyond the right edge and the ruler with it.
  Fill(dc, 0, 0, width, kRulerHeight, mExpanded ? kRulerBack : kOutlineBack);
  std::vector<SInt32> ticks, labels;
  CollectRulerMarks(table.GetStart(), table.GetEnd(), ticks, labels);
  if (!mExpanded) {
    ticks.clear();
    labels.clear();
  }
  for (SInt32 f : ticks) {
    const int x = table.ValueToPixel(f);
    Fill(dc, x, kRulerHeight - 6, x + 1, kRulerHeight - 1, RGB(90, 90, 90));
  }
  for (SInt32 f : labels)
    Text(dc, table.ValueToPixel(f) + 2, 1, RulerLabelText(f), RGB(60, 60, 60));
  // The composition's first and last frames, where the time marker stops, when they show.
  if (mExpanded)
    for (SInt32 f : {table.GetMinimum(), table.GetMaximum()})
      if (f >= table.GetStart() && f <= table.GetEnd()) {
        const int x = table.ValueToPixel(f);
        Fill(dc, x, 0, x + 2, kRulerHeight, kEndMarkColor);
      }
  // The thumb over the labels it covers.
  const int now = table.ValueToPixel(table.GetCurrentFrame());
  if (mExpanded) {
    Fill(dc, now - 15, 1, now + 16, 15, RGB(255, 255, 255));
    Text(dc, now, 2, ThumbLabelText(table.GetCurrentFrame()), kTimeLineColor, TA_CENTER);
  }

  // The band first: the layer buttons lie on it.
  DrawSpanBand(dc, width, height);
  DrawStrip(dc, height);

  // The rows, above the band.
  IntersectClipRect(dc, 0, kRulerHeight, width, height - kSpanBandHeight);
  Fill(dc, 0, kRulerHeight, outline, height, kOutlineBack);
  Fill(dc, outline, kRulerHeight, width, height, kStripBack);
  for (SInt32 row = 1; row <= table.CountRows(); ++row) {
    auto* item = static_cast<CLayerTimelineItem*>(table.GetItemAt(row));
    const int rowHeight = RowHeight(row), top = RowTop(row), bottom = top + rowHeight,
              middle = top + rowHeight / 2, textTop = TextTop(row);
    if (item->IsSelected()) Fill(dc, 0, top, outline, bottom - 1, kSelectedBack);
    if (IsGroupRow(*item)) Fill(dc, 0, top, outline, bottom - 1, kGroupBack);
    const int indent = TimelineWindow::RowIndent(item->GetLevel());
    if (item->GetKind() == CEffectItem::kKind) {
      // The switch, then the triangle and the name; a switched-off effect's name greys.
      auto* effect = static_cast<CEffectItem*>(item);
      Box(dc, indent + CEffectItem::kSwitchInset,
          top + (rowHeight - 1 - CEffectItem::kSwitchSize) / 2, CEffectItem::kSwitchSize,
          effect->IsEffectEnabled(), true);
      const int t = indent + kEffectTriangleOffset;
      HBRUSH brush = CreateSolidBrush(RGB(80, 80, 80));
      HGDIOBJ old = SelectObject(dc, brush);
      POINT open[] = {{t, middle - 3}, {t + 8, middle - 3}, {t + 4, middle + 2}};
      POINT closed[] = {{t + 2, middle - 4}, {t + 7, middle}, {t + 2, middle + 4}};
      Polygon(dc, item->IsExpanded() ? open : closed, 3);
      SelectObject(dc, old);
      DeleteObject(brush);
      Text(dc, t + 14, textTop, item->GetName(),
           effect->IsEffectEnabled() ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
      const char* glyphs[] = {"R", "i", "O"};
      for (SInt32 b = CEffectItem::kResetButton; b <= CEffectItem::kOptionsButton; ++b) {
        const RECT button = EffectButtonRect(*effect, CEffectItem::Button(b));
        if (button.right > button.left)
          GlyphButton(dc, button, glyphs[b], effect->IsEffectEnabled());
      }
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->GetKind() == CRotoMatteItem::kKind) {
      DrawRotoMatteRow(dc, *static_cast<CRotoMatteItem*>(item));
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->GetKind() == CChannelMatteItem::kKind) {
      DrawMatteRow(dc, *static_cast<CChannelMatteItem*>(item));
      Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
      continue;
    }
    if (item->CanExpand()) {
      HBRUSH brush = CreateSolidBrush(RGB(80, 80, 80));
      HGDIOBJ old = SelectObject(dc, brush);
      POINT open[] = {{indent, middle - 3}, {indent + 8, middle - 3}, {indent + 4, middle + 2}};
      POINT closed[] = {{indent + 2, middle - 4}, {indent + 7, middle}, {indent + 2, middle + 4}};
      Polygon(dc, item->IsExpanded() ? open : closed, 3);
      SelectObject(dc, old);
      DeleteObject(brush);
    }
    auto* parameterRow =
        item->GetKind() == CParameterItem::kKind ? static_cast<CParameterItem*>(item) : nullptr;
    const SInt32 control = parameterRow ? parameterRow->GetControlKind() : -1;
    const bool active = parameterRow == nullptr || parameterRow->IsActive();
    const COLORREF ink = active ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77);
    if (parameterRow != nullptr) {
      const Rect handle = DragHandleRect(SInt16(indent), SInt16(top), SInt16(rowHeight));
      ColourIcon(dc, handle.left, handle.top, parameterRow->GetIconID());
      const RECT watch = StopwatchRect(*parameterRow);
      Stopwatch(dc, watch.left, watch.top, parameterRow->IsAnimated(), active);
    }
    if (control == kLockedPairControl)
      Padlock(dc, LockRect(*parameterRow), parameterRow->IsLocked(), active);
    if (control == kCheckboxControl) {
      const RECT box = ValueRect(*parameterRow);
      Box(dc, box.left, box.top, box.right - box.left, parameterRow->GetCheckboxValue(), active);
      Text(dc, box.right + 5, textTop, parameterRow->GetCheckboxLabel(), ink);
    } else if (item->GetKind() == CLayerItem::kKind) {
      auto* layer = static_cast<CLayerItem*>(item);
      const int switchTop = top + (rowHeight - 1 - CLayerItem::kSwitchSize) / 2;
      for (SInt32 s = 0; s < CLayerItem::kSwitchCount; ++s) {
        const auto which = CLayerItem::Switch(s);
        LayerSwitchGlyph(dc, CLayerItem::GetSwitchLeft(which, SInt16(indent), SInt16(outline)),
                         switchTop, which, layer->IsSwitchOn(which), layer->IsSwitchEnabled(which));
      }
      DrawThumbnail(dc, *layer, indent + CLayerItem::kThumbnailInset,
                    top + (rowHeight - 1 - CLayerItem::kThumbnailHeight) / 2);
      // The name stops at the frame blend switch.
      const int nameRight =
          CLayerItem::GetSwitchLeft(CLayerItem::kFrameBlendSwitch, SInt16(indent), SInt16(outline));
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, indent + CLayerItem::kNameInset, top, nameRight, bottom);
      Text(dc, indent + CLayerItem::kNameInset, textTop, item->GetName(), ink);
      RestoreDC(dc, saved);
    } else {
      Text(dc, indent + (parameterRow ? TimelineWindow::kParameterNameInset : 14), textTop,
           item->GetName(), ink);
    }
    if (control == kPopupControl || control == kLayerControl) {
      PopupButton(dc, ValueRect(*parameterRow), item->GetValueText());
    } else if (control == kColorControl) {
      const RECT swatch = ValueRect(*parameterRow);
      const RGBColor c = parameterRow->GetColor();
      Fill(dc, swatch.left, swatch.top, swatch.right, swatch.bottom, RGB(60, 60, 60));
      Fill(dc, swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1,
           mPicking == parameterRow ? mPicked : RGB(c.red >> 8, c.green >> 8, c.blue >> 8));
      // The eyedropper: a pipette leaning right, its bulb at the top.
      const RECT dropper = EyedropperRect(*parameterRow);
      const int cx = (dropper.left + dropper.right) / 2, cy = (dropper.top + dropper.bottom) / 2;
      const COLORREF pen = active ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
      for (int i = -4; i <= 3; ++i) Fill(dc, cx - i, cy + i, cx - i + 2, cy + i + 1, pen);
      Fill(dc, cx + 3, cy - 6, cx + 7, cy - 2, pen);
    } else if (parameterRow != nullptr && !FieldPlaces(*parameterRow).empty()) {
      DrawValueFields(dc, *parameterRow, item->IsSelected() ? kSelectedBack : kOutlineBack);
      if (parameterRow->ShowsPercent())
        Text(dc, PercentSignLeft(SInt16(outline)) + TimelineWindow::kPercentSignWidth / 2, textTop,
             "%", ink, TA_CENTER);
    } else {
      const std::string value = item->GetValueText();
      // A parameter's text ends left of its stopwatch.
      const int right = parameterRow ? outline - TimelineWindow::kValueMargin : outline - 8;
      if (!value.empty())
        Text(dc, right, textTop, value, active ? RGB(0, 0, 140) : RGB(0x77, 0x77, 0x77), TA_RIGHT);
    }

    if (item->GetKind() == CLayerItem::kKind) {
      auto* layer = static_cast<CLayerItem*>(item);
      PopupButton(dc, ModePopupRect(row), TransferModeLabel(layer->GetTransferMode()));
      DrawTimeBar(dc, *layer, timeLeft, width, middle);
    } else if (item->GetKind() == CParameterItem::kKind) {
      auto* parameter = static_cast<CParameterItem*>(item);
      // The navigator: a key at the current time shows filled.
      KeyPosition at = 0;
      Time t = table.GetCompGraph()->GetCurrentTime();
      const bool keyed = parameter->GetParameter().FindKeyframeAtTime(t, &at);
      const int navigator = outline + table.GetColWidth(2) / 2;
      Diamond(dc, navigator, middle, 4, RGB(90, 90, 90));
      if (!keyed) Diamond(dc, navigator, middle, 2, kOutlineBack);
      // The arrows: dark where a key lies on their side.
      const COLORREF before = parameter->HasKeyframeBefore() ? kArrowColor : kNoArrowColor;
      const COLORREF after = parameter->HasKeyframeAfter() ? kArrowColor : kNoArrowColor;
      for (int i = 0; i < 4; ++i) {
        Fill(dc, navigator - 11 + i, middle - i, navigator - 10 + i, middle + i + 1, before);
        Fill(dc, navigator + 11 - i, middle - i, navigator + 12 - i, middle + i + 1, after);
      }
      std::vector<CParameterItem::KeyframeSegment> segments;
      parameter->GetKeyframeSegments(table.ValueToPixel(table.GetStart()),
                                     table.ValueToPixel(table.GetEnd()), segments);
      const COLORREF line = active && parameter->IsAnimated() ? TimelineWindow::kSegmentColor
                                                              : TimelineWindow::kPlainSegmentColor;
      for (const CParameterItem::KeyframeSegment& segment : segments)
        Segment(dc, segment.left, segment.right, middle, segment.style, line);
      std::vector<std::pair<SInt16, Keyframe*>> marks;
      parameter->GetKeyframePixels(marks);
      for (const auto& mark : marks)
        Diamond(dc, mark.first, middle, 4,
                mark.second->IsSelected() ? kSelectedKeyColor : kKeyColor);
    }
    Fill(dc, 0, bottom - 1, width, bottom, kSeparator);
  }
  // The current time across the table.
  if (mExpanded) Fill(dc, now, kRulerHeight, now + 1, height, kTimeLineColor);
  if (mMarquee) {
    // A dotted frame, as a rubber band is drawn.
    const RECT& r = mMarqueeRect;
    for (int x = r.left; x < r.right; x += 2) {
      Fill(dc, x, r.top, x + 1, r.top + 1, kMarqueeColor);
      Fill(dc, x, r.bottom - 1, x + 1, r.bottom, kMarqueeColor);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
      Fill(dc, r.left, y, r.left + 1, y + 1, kMarqueeColor);
      Fill(dc, r.right - 1, y, r.right, y + 1, kMarqueeColor);
    }
  }
  // Where dragged layer rows would drop: a dashed line between triangles pointing inwards.
  if (mDropRow >= 0) {
    const int y = kRulerHeight + table.GetInsertionLineY(mDropRow);
    const int left = mDropLineLeft;
    for (int x = left + 6; x < width - 6; x += 4) Fill(dc, x, y - 1, x + 2, y + 1, kInsertionColor);
    for (int i = 0; i < 4; ++i) {
      Fill(dc, left + i, y - 4 + i, left + i + 1, y + 4 - i, kInsertionColor);
      Fill(dc, width - 1 - i, y - 4 + i, width - i, y + 4 - i, kInsertionColor);
    }
  }
  // The value of the row a dragged tracker would key: framed.
  if (mTrackerDropRow >= 1) {
    const int top = RowTop(mTrackerDropRow), outline = table.GetColWidth(1),
              bottom = top + RowHeight(mTrackerDropRow);
    const int right = outline - TimelineWindow::kValueMargin + 2;
    const int left = right - TimelineWindow::kValueWidth - 4;
    Fill(dc, left, top, right, top + 2, kInsertionColor);
    Fill(dc, left, bottom - 2, right, bottom, kInsertionColor);
    Fill(dc, left, top, left + 2, bottom, kInsertionColor);
    Fill(dc, right - 2, top, right, bottom, kInsertionColor);
  }
  // The divider between the names and the time column, which a press drags.
  if (mExpanded)
    Fill(dc, outline - 1, kRulerHeight, outline, height - kSpanBandHeight, kDividerColor);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldFont);
}

void TimelineWindow::Impl::DrawThumbnail(HDC dc, CLayerItem& row, int left, int top) {
  constexpr int w = CLayerItem::kThumbnailWidth, h = CLayerItem::kThumbnailHeight;
  Fill(dc, left, top, left + w, top + h, RGB(0, 0, 0));
  const CompLayer& layer = row.GetLayer();
  const ClipFrameSource* clip = layer.GetInputNode().GetClip();
  const UInt32 change = clip ? clip->GetChangeCount(0) : 0;
  Thumbnail& cached = mThumbnails[{layer.GetObjectID().stamp, layer.GetObjectID().serial}];
  if (cached.pixels.empty() || cached.clip != clip || cached.change != change) {
    cached.clip = clip;
    cached.change = change;
    cached.pixels.clear();
    try {
      cached.pixels = row.MakeThumbnail(w - 2, h - 2)->mPixels;
    } catch (const LException&) {
      // No clip or no frames: the frame around the row's background.
    }
  }
  if (cached.pixels.empty()) {
    Fill(dc, left + 1, top + 1, left + w - 1, top + h - 1, kOutlineBack);
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w - 2;
  info.bmiHeader.biHeight = -(h - 2);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, left + 1, top + 1, w - 2, h - 2, 0, 0, 0, h - 2, cached.pixels.data(),
                    &info, DIB_RGB_COLORS);
}

void TimelineWindow::Impl::DrawStrip(HDC dc, int height) {
  const SInt16 timeLeft = mTable->GetTimeColumnLeft();
  // Left of the ruler's thumb at the first frame; contracted, the whole width.
  const int stripRight = mExpanded ? timeLeft - 15 : timeLeft;
  Fill(dc, 0, 0, stripRight, kRulerHeight, kOutlineBack);
  Fill(dc, 0, kRulerHeight - 1, stripRight, kRulerHeight, kSeparator);
  const NodeGraph& graph = *mTable->GetCompGraph();
  for (const StripButtonPlace& p : StripButtonPlaces(timeLeft, SInt16(height), TopShift())) {
    const RECT r{p.left, p.top, p.left + p.width, p.top + p.height};
    const bool enabled = IsStripButtonEnabled(graph, p.button);
    const bool on = IsStripButtonOn(graph, p.button);
    const char* glyph = nullptr;
    switch (p.button) {
      case StripButton::kViewOptions:
        glyph = "v";
        break;
      case StripButton::kQuality:
        glyph = "Q";
        break;
      case StripButton::kMotionBlur:
        glyph = "M";
        break;
      case StripButton::kFrameBlend:
        glyph = "F";
        break;
      case StripButton::kDeleteLayer:
        glyph = "x";
        break;
      case StripButton::kNewLayer:
        glyph = "+";
        break;
      case StripButton::kExpandView:
        // Grow Window while contracted, Shrink Window while expanded.
        glyph = mExpanded ? "<" : ">";
        break;
      default:
        break;
    }
    if (glyph == nullptr) {
      // An override: a small bar, filled while on.
      Fill(dc, r.left, r.top, r.right, r.bottom, RGB(110, 110, 110));
      Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1,
           on ? TimelineWindow::kOverrideOnColor : RGB(250, 250, 250));
      continue;
    }
    if (p.button == StripButton::kDeleteLayer || p.button == StripButton::kViewOptions ||
        p.button == StripButton::kNewLayer || p.button == StripButton::kExpandView) {
      GlyphButton(dc, r, glyph, true);
      continue;
    }
    // A switch: pushed in and lit while on, its letter grey while its override is off.
    Fill(dc, r.left, r.top, r.right, r.bottom, RGB(110, 110, 110));
    Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1,
         on ? TimelineWindow::kSwitchOnColor : RGB(245, 245, 245));
    SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(0xA0, 0xA0, 0xA0));
    RECT label = r;
    DrawTextA(dc, glyph, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void TimelineWindow::Impl::SyncSpanSlider() {
  const CLayerTimelineTable& table = *mTable;
  const RECT r = SpanSliderRect(table.GetTimeColumnLeft(), table.GetColWidth(3), ClientHeight());
  mSpan.SetFrame(SInt16(r.left), SInt16(r.top), SInt16(r.right), SInt16(r.bottom));
  mSpan.SetRange(table.GetMinimum(), table.GetMaximum(), table.GetStart(), table.GetEnd());
  mSpan.SetValue(std::clamp(table.GetCurrentFrame(), table.GetMinimum(), table.GetMaximum()));
}

void TimelineWindow::Impl::DrawSpanBand(HDC dc, int width, int height) {
  Fill(dc, 0, height - kSpanBandHeight, width, height, kRulerBack);
  Fill(dc, 0, height - kSpanBandHeight, width, height - kSpanBandHeight + 1, kSeparator);
  if (!mExpanded) return;
  SyncSpanSlider();
  const SInt16 top = mSpan.GetTop(), bottom = mSpan.GetBottom();
  Fill(dc, mSpan.GetLeft(), top, mSpan.GetRight(), bottom, RGB(205, 205, 205));
  SInt16 left = 0, right = 0;
  mSpan.GetBarRect(left, right);
  Fill(dc, left, top + 1, right, bottom - 1, TimelineWindow::kSpanBarColor);
  const int middle = top + (bottom - top) / 2;
  Fill(dc, mSpan.GetLeft(), middle, mSpan.GetRight(), middle + 1, RGB(120, 120, 120));
  // The grips: a line at each end of the bar with its ridge inside.
  for (const int x : {int(left), right - 1})
    Fill(dc, x, top + 1, x + 1, bottom - 1, RGB(40, 40, 40));
  Fill(dc, left + 3, top + 3, left + 4, bottom - 3, RGB(40, 40, 40));
  Fill(dc, right - 4, top + 3, right - 3, bottom - 3, RGB(40, 40, 40));
  const SInt16 now = mSpan.ValueToPixel(mSpan.GetValue());
  if (now >= mSpan.GetLeft() && now < mSpan.GetRight())
    Fill(dc, now, top, now + 1, bottom, kTimeLineColor);
}

void TimelineWindow::Impl::PressStrip(StripButton button) {
  NodeGraph& graph = *mTable->GetCompGraph();
  switch (button) {
    case StripButton::kDeleteLayer:
      Post(DeleteSelectedLayersAction(*mTable));
      return;
    case StripButton::kNewLayer:
      // The command posts its own steps (the clip, then the layer); the rows follow.
      if (mNewLayer) mNewLayer();
      Sync();
      return;
    case StripButton::kExpandView:
      SetExpanded(!mExpanded);
      return;
    case StripButton::kViewOptions: {
      const int left = std::max(4, 4 + TopShift());
      const RECT r{left, 4, left + 15, 19};
      const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const UINT item = PopUpMenu(r, ViewOptionItems(), 0, true);
      if (item != 0) {
        DoViewOption(*mTable, SInt32(item), shift);
        Redraw();
      }
      return;
    }
    default:
      Post(StripToggleAction(graph, button));
      Redraw();
      return;
  }
}

void TimelineWindow::Impl::SetExpanded(bool expanded) {
  if (expanded == mExpanded) return;
  // Set first: the window's least width during the resize is the new layout's.
  mExpanded = expanded;
  RECT r{}, area{};
  GetWindowRect(mWindow, &r);
  if (HWND parent = GetParent(mWindow)) {
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(parent, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  // Expanded, the window grows no further than the frame's edge (moved left first), so the time
  // column shows whole on a wide window too.
  const int width = r.right - r.left;
  const SInt16 room = SInt16(std::clamp<int>(area.right - area.left - width, 0, 0x7FFF));
  const SInt16 change = expanded ? ExpandTimeColumn(*mTable, room) : ContractTimeColumn(*mTable);
  const int left = expanded ? std::clamp<int>(r.left, area.left,
                                              std::max<int>(area.left, area.right - width - change))
                            : r.left;
  // The table already has its new width: the size message that follows leaves it as it is.
  SetWindowPos(mWindow, nullptr, left, r.top, width + change, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw();
}

bool TimelineWindow::Impl::OnDivider(int x, int y) const {
  if (!mExpanded || y < kRulerHeight || y >= ClientHeight() - kSpanBandHeight) return false;
  // Clear of a parameter's stopwatch on the left and of its navigator's arrow on the right.
  const int edge = mTable->GetColWidth(1);
  return x >= edge - 4 && x < edge + 2;
}

void TimelineWindow::Impl::DragDivider(int x) {
  const int from = x, names = mTable->GetColWidth(1);
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
  SInt16 shown = SInt16(names);
  Track([&](int at) {
    const int wanted = names + std::clamp(at, -32000, 32000) - from;
    const SInt16 now = MoveTimeDivider(*mTable, SInt16(std::clamp(wanted, 0, 0x7FFF)));
    if (now == shown) return;
    shown = now;
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    Redraw();
  });
  SetCursor(before);
  Redraw();
}

void TimelineWindow::Impl::DragSpanSlider(int x, int y) {
  SyncSpanSlider();
  const auto spot = mSpan.FindHotSpot(SInt16(x), SInt16(y));
  if (spot == CTimeSpanSlider::kNoSpot) return;
  mSpan.BeginDrag(spot, SInt16(x));
  // Followed within 100 pixels above and below the slider, at any column.
  const int top = mSpan.GetTop() - 100, bottom = mSpan.GetBottom() + 100;
  TrackPoint([&](int px, int py) {
    if (py < top || py >= bottom) return;
    if (!mSpan.DragTo(SInt16(std::clamp(px, -32000, 32000)))) return;
    mTable->SetVisibleSpan(mSpan.GetStart(), mSpan.GetEnd());
    Redraw();
  });
  if (mSpan.EndDrag() && mChanged) mChanged();
}

RECT TimelineWindow::Impl::MattePopupRect(SInt32 row, int left, int width) const {
  const int top = RowTop(row) + (RowHeight(row) - 1 - CLayerItem::kModePopupHeight) / 2;
  return RECT{left, top, left + width, top + CLayerItem::kModePopupHeight};
}

RECT TimelineWindow::Impl::MatteInvertRect(SInt32 row) const {
  const int left = mTable->GetColWidth(1) - TimelineWindow::kMatteInvertInset;
  const int top = RowTop(row) + (RowHeight(row) - 1 - CEffectItem::kSwitchSize) / 2;
  return RECT{left, top, left + CEffectItem::kSwitchSize, top + CEffectItem::kSwitchSize};
}

void TimelineWindow::Impl::DrawMatteSwitch(HDC dc, const CLayerTimelineItem& matte, bool on) {
  const int top = RowTop(matte.GetRow());
  const int indent = TimelineWindow::RowIndent(matte.GetLevel());
  Box(dc, indent + CEffectItem::kSwitchInset,
      top + (RowHeight(matte.GetRow()) - 1 - CEffectItem::kSwitchSize) / 2,
      CEffectItem::kSwitchSize, on, true);
  Text(dc, indent + kEffectTriangleOffset, TextTop(matte.GetRow()), matte.GetName(),
       on ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
}

bool TimelineWindow::Impl::OnMatteSwitch(const CLayerTimelineItem& matte, int x) const {
  const int indent = TimelineWindow::RowIndent(matte.GetLevel());
  return x >= indent && x < indent + CEffectItem::kSwitchInset + CEffectItem::kSwitchSize + 2;
}

void TimelineWindow::Impl::DrawMatteRow(HDC dc, CChannelMatteItem& matte) {
  const SInt32 row = matte.GetRow();
  const bool on = matte.IsMatteEnabled();
  DrawMatteSwitch(dc, matte, on);
  const std::vector<std::string> layers = matte.GetLayerItems();
  const SInt32 layerItem = matte.GetLayerItem();
  PopupButton(dc,
              MattePopupRect(row, TimelineWindow::kMatteLayerPopupLeft,
                             TimelineWindow::kMatteLayerPopupWidth),
              layers[size_t(layerItem - 1)]);
  PopupButton(dc,
              MattePopupRect(row, TimelineWindow::kMatteChannelPopupLeft,
                             TimelineWindow::kMatteChannelPopupWidth),
              CChannelMatteItem::GetChannelItems()[size_t(matte.GetChannelItem() - 1)]);
  const RECT invert = MatteInvertRect(row);
  Box(dc, invert.left, invert.top, invert.right - invert.left, matte.IsInverted(), on);
  PopupButton(dc, ModePopupRect(row),
              CChannelMatteItem::GetCombineItems()[size_t(matte.GetCombineItem() - 1)]);
}

bool TimelineWindow::Impl::PressMatteRow(CChannelMatteItem& matte, int x, int y) {
  const SInt32 row = matte.GetRow();
  const POINT at{x, y};
  if (OnMatteSwitch(matte, x)) {
    Post(matte.ToggleEnabled());
    return true;
  }
  // A switched-off matte keeps its settings until it is on again.
  if (!matte.IsMatteEnabled()) return false;
  RECT invert = MatteInvertRect(row);
  InflateRect(&invert, 2, 2);
  if (PtInRect(&invert, at)) {
    Post(matte.ToggleInvert());
    return true;
  }
  const RECT layer = MattePopupRect(row, TimelineWindow::kMatteLayerPopupLeft,
                                    TimelineWindow::kMatteLayerPopupWidth);
  const RECT channel = MattePopupRect(row, TimelineWindow::kMatteChannelPopupLeft,
                                      TimelineWindow::kMatteChannelPopupWidth);
  const RECT combine = ModePopupRect(row);
  if (PtInRect(&layer, at)) {
    const UINT chosen = PopUpMenu(layer, matte.GetLayerItems(), matte.GetLayerItem(), false,
                                  [&](SInt32 item) { return matte.IsLayerItemEnabled(item); });
    if (chosen != 0) Post(matte.ChooseLayerItem(SInt32(chosen)));
  } else if (PtInRect(&channel, at)) {
    const UINT chosen =
        PopUpMenu(channel, CChannelMatteItem::GetChannelItems(), matte.GetChannelItem(), false);
    if (chosen != 0) Post(matte.ChooseChannelItem(SInt32(chosen)));
  } else if (PtInRect(&combine, at)) {
    const UINT chosen =
        PopUpMenu(combine, CChannelMatteItem::GetCombineItems(), matte.GetCombineItem(), false);
    if (chosen != 0) Post(matte.ChooseCombineItem(SInt32(chosen)));
  } else {
    return false;
  }
  Redraw();
  return true;
}

void TimelineWindow::Impl::DrawRotoMatteRow(HDC dc, CRotoMatteItem& matte) {
  const SInt32 row = matte.GetRow();
  const bool on = matte.IsMatteEnabled();
  DrawMatteSwitch(dc, matte, on);
  const RECT blur = MatteInvertRect(row);
  Box(dc, blur.left, blur.top, blur.right - blur.left, matte.GetMotionBlur(), on);
  Text(dc, blur.right + 5, TextTop(row), "Motion Blur", on ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
}

bool TimelineWindow::Impl::PressRotoMatteRow(CRotoMatteItem& matte, int x, int y) {
  if (OnMatteSwitch(matte, x)) {
    Post(matte.ToggleEnabled());
    return true;
  }
  RECT blur = MatteInvertRect(matte.GetRow());
  InflateRect(&blur, 2, 2);
  if (!matte.IsMatteEnabled() || !PtInRect(&blur, POINT{x, y})) return false;
  Post(matte.ToggleMotionBlur());
  return true;
}

RECT TimelineWindow::Impl::EffectButtonRect(const CEffectItem& effect,
                                            CEffectItem::Button button) const {
  const SInt16 left = effect.GetButtonLeft(button, mTable->GetColWidth(1));
  if (left < 0) return RECT{0, 0, 0, 0};
  const int top = RowTop(effect.GetRow()) + 1;
  return RECT{left, top, left + CEffectItem::kButtonWidth, top + RowHeight(effect.GetRow()) - 3};
}

SInt32 TimelineWindow::Impl::EffectButtonAt(const CEffectItem& effect, int x, int y) const {
  for (SInt32 b = CEffectItem::kResetButton; b <= CEffectItem::kOptionsButton; ++b) {
    const RECT button = EffectButtonRect(effect, CEffectItem::Button(b));
    if (PtInRect(&button, POINT{x, y})) return b;
  }
  return -1;
}

void TimelineWindow::Impl::PressEffectButton(CEffectItem& effect, SInt32 button) {
  switch (button) {
    case CEffectItem::kResetButton:
      Post(effect.ResetParameters());
      return;
    case CEffectItem::kAboutButton:
      effect.ShowAbout();
      return;
    case CEffectItem::kOptionsButton:
      // The plug-in's own settings, not undone; the image follows them.
      if (effect.RunOptionsDialog()) Sync();
      return;
    default:
      return;
  }
}

bool TimelineWindow::Impl::TrackRowDrag(int y, int lineLeft,
                                        const std::function<SInt32(SInt16 v)>& dropRow) {
  bool dragging = false;
  mDropLineLeft = lineLeft;
  TrackPoint([&](int, int at) {
    if (!dragging && std::abs(at - y) < kDragSlop) return;
    dragging = true;
    mDropRow = dropRow(SInt16(std::clamp(at - kRulerHeight, -32000, 32000)));
  });
  return dragging;
}

void TimelineWindow::Impl::DragEffectRow(CEffectItem& effect, int y) {
  CLayerTimelineTable& table = *mTable;
  // An effect belongs to its layer: selecting it selects the layer with it.
  table.SelectOnlyItem(&effect.GetLayerRow());
  effect.Select();
  Redraw();
  // The drag carries the effect's id; the row may be rebuilt while it runs.
  const ObjectID dragged = effect.GetEffectID();
  const bool dragging =
      TrackRowDrag(y, kDropInset, [&](SInt16 v) { return table.GetEffectDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  // Alt at the drop copies the effect instead of moving it.
  if (dragging) Post(table.DropEffect(dragged, dropRow, (GetKeyState(VK_MENU) & 0x8000) != 0));
  Redraw();
}

void TimelineWindow::Impl::DragMatteRow(CChannelMatteItem& matte, int y) {
  CLayerTimelineTable& table = *mTable;
  // A matte belongs to its layer: a press beside its controls selects the layer.
  table.SelectOnlyItem(&matte.GetLayerRow());
  Redraw();
  const ObjectID dragged = matte.GetMatteID();
  const bool dragging =
      TrackRowDrag(y, kDropInset, [&](SInt16 v) { return table.GetMatteDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  Redraw();
  if (!dragging) return;
  // Alt at the drop copies the matte instead of moving it.
  const bool duplicate = (GetKeyState(VK_MENU) & 0x8000) != 0;
  std::string refusal;
  std::unique_ptr<UndoAction> drop = table.DropMatte(dragged, dropRow, duplicate, &refusal);
  if (drop) {
    Post(std::move(drop));
  } else if (!refusal.empty()) {
    Str255 text;
    StdStringToPStr(refusal, text);
    ShowWarningBox(text);
  }
  Redraw();
}

namespace {
std::function<bool(const ObjectID&, SInt32)> gTrackerFinder;
}  // namespace

void TimelineWindow::SetTrackerFinder(std::function<bool(const ObjectID&, SInt32)> finder) {
  gTrackerFinder = std::move(finder);
}

bool TimelineWindow::Impl::AcceptsDrag(IDataObject* data) {
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  mTrackerDrag = drag != nullptr && drag->GetFlavorType() == kTrackerDragFlavor;
  if (mTrackerDrag) return gTrackerFinder != nullptr;
  return drag != nullptr && drag->GetFlavorType() == kClipRowDragFlavor;
}

CParameterItem* TimelineWindow::Impl::TrackerRowAt(int y) const {
  auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
  if (item == nullptr || item->GetKind() != CParameterItem::kKind) return nullptr;
  auto* row = static_cast<CParameterItem*>(item);
  // A switched-off effect's parameters take no drops, as they take no clicks.
  return row->IsActive() && TakesTrackerData(row->GetParameter()) ? row : nullptr;
}

bool TimelineWindow::Impl::DropTrackerAt(IDataObject* data, POINTL screen) {
  POINT at{screen.x, screen.y};
  ScreenToClient(mWindow, &at);
  mTrackerDropRow = -1;
  Redraw();
  CParameterItem* row = TrackerRowAt(at.y);
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  UInt8 bytes[kTrackerDragSize] = {};
  Size size = Size(sizeof bytes);
  ObjectID clip;
  SInt32 index = 0;
  // Read again at the drop: unreadable data, or a tracker gone since the drag began, is refused.
  if (row == nullptr || drag == nullptr ||
      drag->CopyData(kTrackerDragFlavor, bytes, &size) != noErr ||
      !DecodeTrackerDrag(bytes, size_t(size), clip, index) || gTrackerFinder == nullptr ||
      !gTrackerFinder(clip, index))
    return false;
  mTrackerDrops.push_back(row->GetParameter().GetObjectID());
  PostMessageA(mWindow, kMsgApplyTrackers, 0, 0);
  return true;
}

void TimelineWindow::Impl::ApplyQueuedTrackers() {
  std::vector<ObjectID> drops;
  drops.swap(mTrackerDrops);
  // Found again by id: a row (or its layer) may have gone since the drop.
  NodeGraph* graph = mTable->GetCompGraph();
  for (const ObjectID& id : drops) {
    auto* parameter = graph != nullptr
                          ? dynamic_cast<KeyframedParameter*>(graph->FindParameterByID(id))
                          : nullptr;
    if (parameter == nullptr) continue;
    try {
      Post(ApplyTrackerToParameter(*parameter, mTable->GetDialogs().trackerIntegrators));
    } catch (const LException& e) {
      Str255 text;
      StdStringToPStr(e.what(), text);
      ShowWarningBox(text);
    }
  }
  Sync();
}

void TimelineWindow::Impl::DragOverAt(POINTL screen) {
  POINT at{screen.x, screen.y};
  ScreenToClient(mWindow, &at);
  if (mTrackerDrag) {
    const CParameterItem* row = TrackerRowAt(at.y);
    const SInt32 over = row != nullptr ? RowAtY(at.y) : -1;
    if (over == mTrackerDropRow) return;
    mTrackerDropRow = over;
    Redraw();
    return;
  }
  const SInt32 row =
      mTable->GetLayerDropRow(SInt16(std::clamp<LONG>(at.y - kRulerHeight, -32000, 32000)));
  if (row == mDropRow && mDropLineLeft == 0) return;
  mDropRow = row;
  mDropLineLeft = 0;
  Redraw();
}

bool TimelineWindow::Impl::DropAt(IDataObject* data, POINTL screen) {
  DragOverAt(screen);
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  Redraw();
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  UInt8 bytes[kClipRowDragSize] = {};
  Size size = Size(sizeof bytes);
  ObjectID clip;
  // The data is read again at the drop: a drag whose data cannot be read changes nothing.
  if (drag == nullptr || drag->CopyData(kClipRowDragFlavor, bytes, &size) != noErr ||
      !DecodeClipRowDrag(bytes, size_t(size), clip))
    return false;
  try {
    std::unique_ptr<UndoAction> action = mTable->DropClip(clip, dropRow);
    if (!action) return false;
    Post(std::move(action));
  } catch (const LException&) {
    Sync();
    return false;
  }
  return true;
}

// Whether the primary button is down now, as the hardware has it (not as the queue says).
static bool PrimaryButtonDown() {
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) != 0;
}

void TimelineWindow::Impl::Track(const std::function<void(int)>& move) {
  TrackPoint([&](int x, int) { move(x); });
}

void TimelineWindow::Impl::TrackPoint(const std::function<void(int, int)>& move) {
  TrackPointWhile([&](int x, int y) {
    move(x, y);
    return true;
  });
}

void TimelineWindow::Impl::TrackPointWhile(const std::function<bool(int, int)>& move) {
  // The button counts as held until its release is taken from the queue: the hardware state is up
  // as soon as the button is, while the moves before the release and the release with its point
  // may still wait in the queue (a quick drag, a busy machine). Stopping at the hardware state
  // would end the drag at an earlier move.
  // (The messages name the logical button: the primary one is "left" whether or not swapped.)
  const UINT up = WM_LBUTTONUP;
  auto held = [&] {
    MSG release;
    return PrimaryButtonDown() || PeekMessageA(&release, nullptr, up, up, PM_NOREMOVE) != 0;
  };
  // A press whose release was already taken tracks nothing.
  if (!held()) return;
  SetCapture(mWindow);
  POINT last{};
  GetCursorPos(&last);
  ScreenToClient(mWindow, &last);
  MSG msg;
  for (;;) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // A pass with the pointer where it last was (the ruler's timer).
    if (msg.message == WM_TIMER && msg.hwnd == mWindow && msg.wParam == kRulerTimer) {
      const bool goOn = move(last.x, last.y);
      Redraw();
      if (!goOn || !held()) break;
      continue;
    }
    const bool release = msg.message == up;
    if ((msg.message == WM_MOUSEMOVE && msg.hwnd == mWindow) || release) {
      // The release ends the drag where it happened, whichever window it was queued for.
      POINT at{SInt16(LOWORD(msg.lParam)), SInt16(HIWORD(msg.lParam))};
      if (release) {
        at = msg.pt;
        ScreenToClient(mWindow, &at);
      }
      last = at;
      const bool goOn = move(at.x, at.y);
      Redraw();
      if (!goOn || release || !held()) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (GetCapture() != mWindow || !held()) break;
  }
  ReleaseCapture();
}

void TimelineWindow::Impl::DragParameterRow(CParameterItem& row, int x, int y) {
  // The id, taken now: the row may be rebuilt while the drag runs.
  const ObjectID dragged = row.GetParameter().GetObjectID();
  bool left = false;
  TrackPointWhile([&](int atX, int atY) {
    left = std::abs(atX - x) >= kDragSlop || std::abs(atY - y) >= kDragSlop;
    return !left;
  });
  // A release outside the slop is a click that ended there, not a drag.
  if (!left || !PrimaryButtonDown()) return;
  const auto bytes = ObjectIDToBytes(dragged);
  TCalvetDataObject data;
  TDragDropSource source;
  data.StartDrag(&source, kParameterDragFlavor, bytes.data(), Size(bytes.size()), 0);
  Redraw();
}

std::vector<ValueFieldPlace> TimelineWindow::Impl::FieldPlaces(const CParameterItem& row) const {
  return ValueFieldPlaces(row.GetControlKind(), mTable->GetColWidth(1),
                          SInt16(RowTop(row.GetRow())), SInt16(RowHeight(row.GetRow())),
                          row.ShowsPercent());
}

void TimelineWindow::Impl::DrawValueFields(HDC dc, const CParameterItem& row, COLORREF back) {
  const RGBColor grey = *GetUIColorPtr(kFieldInactiveTextColor);
  const COLORREF ink = row.IsActive() && IsActiveWindow()
                           ? RGB(0, 0, 0)
                           : RGB(grey.red >> 8, grey.green >> 8, grey.blue >> 8);
  for (const ValueFieldPlace& place : FieldPlaces(row)) {
    const Rect& r = place.rect;
    Fill(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, kPopupFrame);
    Fill(dc, r.left, r.top, r.right, r.bottom, back);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    Text(dc, r.right - 2, r.top + (kValueFieldHeight - kTextHeight) / 2,
         row.GetFieldText(place.axis), ink, TA_RIGHT);
    RestoreDC(dc, saved);
  }
}

bool TimelineWindow::Impl::IsActiveWindow() const {
  const HWND active = GetActiveWindow();
  // The program in the background, or a modal dialog up (it disables the frame).
  if (active == nullptr || !IsWindowEnabled(GetAncestor(mWindow, GA_ROOT))) return false;
  if (mMDIChild)
    return reinterpret_cast<HWND>(SendMessageA(GetParent(mWindow), WM_MDIGETACTIVE, 0, 0)) ==
           mWindow;
  // A floating palette in front leaves the document window active.
  return active == mWindow || (GetWindowLongPtrA(active, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

void TimelineWindow::Impl::BeginValueEdit(CParameterItem& row, SInt32 axis) {
  EndValueEdit(false);
  // A locked pair's first value follows its second: the second's field opens.
  if (axis == 0 && !row.TakesValueField(0)) axis = 1;
  ValueFieldPlace place{};
  bool found = false;
  for (const ValueFieldPlace& p : FieldPlaces(row))
    if (p.axis == axis) place = p, found = true;
  if (!found) return;
  const int left = place.rect.left, top = place.rect.top;
  const int width = place.rect.right - place.rect.left, height = place.rect.bottom - top;
  const bool pair = row.GetControlKind() == kLockedPairControl;
  const std::string text = row.GetFieldText(axis);
  // Borderless: the row draws the field's frame around it.
  mValueField = CreateWindowExA(0, "EDIT", text.c_str(),
                                WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_AUTOHSCROLL, left, top, width,
                                height, mWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (mValueField == nullptr) return;
  mEditing = &row;
  mEditingAxis = axis;
  // The in-place field: the table's commander above it, the decimal key filter, its row's value
  // message. Black text (grey while inactive or disabled), white while it has the keys, else the
  // row's background.
  const MessageT message = axis < 0          ? MessageT('EDch')
                           : IsPointRow(row) ? MessageT(axis == 0 ? 'XFch' : 'YFch')
                           : pair            ? MessageT(axis == 0 ? 'XFch' : 'YFch')
                                             : MessageT(axis == 0 ? 'RVch' : 'ANch');
  Str255 initial;
  StdStringToPStr(text, initial);
  SPaneInfo info;
  info.width = SInt16(width);
  info.height = SInt16(height);
  info.left = left;
  info.top = top;
  LCommander* super =
      mCommanderWatch != nullptr && mCommanderWatch->Get() != nullptr ? mCommander : nullptr;
  mFieldPane =
      new CEditText(SEditFieldArgs{info, super, initial, 255, 0, false, FloatKeyFilter, message});
  mFieldWatch = std::make_unique<StCommanderWatch>(mFieldPane);
  mFieldPane->SetDisabledTextColor(*GetUIColorPtr(kFieldInactiveTextColor));
  mFieldPane->SetFocusedBackColor(*GetUIColorPtr(kFieldFocusedBackColor));
  mFieldPane->SetUnfocusedBackColor(
      RGBColorFromSysColor(row.IsSelected() ? kSelectedBack : kOutlineBack));
  if (!mFieldEar) mFieldEar = std::make_unique<FieldEar>(*this);
  mFieldPane->AddListener(mFieldEar.get());
  // Ctrl+Z (the Edit menu's Undo) while the field has the keys undoes its typing.
  HWND edit = mValueField;
  mTypingUndoer = new CTypingUndoer([edit](const std::string& undone) {
    SetWindowTextA(edit, undone.c_str());
    SendMessageA(edit, EM_SETSEL, WPARAM(undone.size()), LPARAM(undone.size()));
  });
  mFieldPane->AddAttachment(mTypingUndoer);
  SendMessageA(mValueField, WM_SETFONT, reinterpret_cast<WPARAM>(mFont), FALSE);
  mFieldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      mValueField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Impl::ValueFieldProc)));
  SendMessageA(mValueField, EM_SETSEL, 0, -1);
  SetFocus(mValueField);
  LCommander::SwitchTarget(mFieldPane);
}

void TimelineWindow::Impl::DropEndedFields() {
  for (auto& watch : mEndedPanes)
    if (LCommander* field = watch->Get()) delete field;
  mEndedPanes.clear();
}

void TimelineWindow::Impl::FieldMessage(MessageT message, void* param) {
  if (message == CEditText::msg_ReturnKey) {
    // The value message before it committed the text and ended the edit; the field, still
    // alive, gives the keys to the table.
    auto* field = static_cast<CEditText*>(param);
    if (field != nullptr && field->IsTarget() && field->GetSuperCommander() != nullptr)
      LCommander::SwitchTarget(field->GetSuperCommander());
    return;
  }
  if (mFieldPane == nullptr || mFieldWatch == nullptr || mFieldWatch->Get() == nullptr) return;
  if (message == mFieldPane->GetValueMessage()) EndValueEdit(true, false);
}

HBRUSH TimelineWindow::Impl::FieldBrush(HDC dc) {
  const RGBColor back = mFieldPane != nullptr ? mFieldPane->GetDrawBackColor() : RGBColor{};
  const RGBColor text = mFieldPane != nullptr ? mFieldPane->GetDrawTextColor() : RGBColor{};
  const COLORREF backRef = RGB(back.red >> 8, back.green >> 8, back.blue >> 8);
  if (mFieldBrush) DeleteObject(mFieldBrush);
  mFieldBrush = CreateSolidBrush(backRef);
  SetBkColor(dc, backRef);
  SetTextColor(dc, RGB(text.red >> 8, text.green >> 8, text.blue >> 8));
  return mFieldBrush;
}

void TimelineWindow::Impl::EndValueEdit(bool commit, bool giveBackKeys) {
  if (mValueField == nullptr) return;
  char text[256] = {};
  GetWindowTextA(mValueField, text, sizeof text);
  HWND field = mValueField;
  CParameterItem* row = mEditing;
  const SInt32 axis = mEditingAxis;
  mValueField = nullptr;
  mEditing = nullptr;
  mEditingAxis = -1;
  // The field gives the keys back to the table (what it broadcasts then finds the edit over) and
  // is deleted once the key or the broadcast that ended it has run.
  CEditText* pane = mFieldWatch != nullptr ? mFieldPane : nullptr;
  if (pane != nullptr && mFieldWatch->Get() != nullptr) {
    Str255 typed;
    StdStringToPStr(text, typed);
    pane->SetDescriptor(typed);
    if (giveBackKeys && pane->IsTarget() && pane->GetSuperCommander() != nullptr)
      LCommander::SwitchTarget(pane->GetSuperCommander());
  }
  mFieldPane = nullptr;
  mTypingUndoer = nullptr;  // goes with its pane
  if (mFieldWatch) mEndedPanes.push_back(std::move(mFieldWatch));
  PostMessageA(mWindow, kMsgDropField, 0, 0);
  DestroyWindow(field);
  SetFocus(mWindow);
  if (commit && row != nullptr) {
    if (axis < 0)
      Post(row->CommitValueText(text));
    else if (IsPointRow(*row))
      Post(row->CommitPointText(axis, text));
    else if (row->GetControlKind() == kLockedPairControl)
      Post(row->CommitPairText(axis, text));
    else  // an angle: the other field as it shows
      Post(row->CommitAngleText(axis == 0 ? std::string(text) : row->GetAngleFieldText(0),
                                axis == 1 ? std::string(text) : row->GetAngleFieldText(1)));
  }
  Redraw();
}

LRESULT CALLBACK TimelineWindow::Impl::ValueFieldProc(HWND field, UINT message, WPARAM wParam,
                                                      LPARAM lParam) {
  HWND window = GetParent(field);
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(field, message, wParam, lParam);
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    PostMessageA(window, wParam == VK_RETURN ? kMsgReturnValue : kMsgCancelValue, 0, 0);
    return 0;
  }
  // The field's key filter judges each printing character: digits, "." and "-" go in, the rest
  // are refused with the beep. Editing and control keys stay the edit's.
  if (message == WM_CHAR && wParam >= 32 && wParam != 127 && self->mFieldPane != nullptr &&
      self->mFieldWatch != nullptr && self->mFieldWatch->Get() != nullptr) {
    TEKeyFilterFunc filter = self->mFieldPane->GetKeyFilter();
    if (filter != nullptr && filter(UInt16(wParam), 0) == keyStatus_Reject) {
      MessageBeep(MB_OK);
      return 0;
    }
  }
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    PostMessageA(window, kMsgTabValue, (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? 1 : 0, 0);
    return 0;
  }
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27 || wParam == '\t'))
    return 0;  // no beep
  const bool open = self->mValueField == field;
  // A double click takes the row's value dialog; the field does not get its click. Its first
  // click may have been the one that opened the field (the window's, not the edit's).
  if (open && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
    POINT at{SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam))};
    MapWindowPoints(field, window, &at, 1);
    const bool second =
        message == WM_LBUTTONDBLCLK ||
        IsSecondClick(self->mOpenClickTime, SInt16(self->mOpenClick.x), SInt16(self->mOpenClick.y),
                      DWORD(GetMessageTime()), SInt16(at.x), SInt16(at.y), GetDoubleClickTime(),
                      SInt16(GetSystemMetrics(SM_CXDOUBLECLK) / 2),
                      SInt16(GetSystemMetrics(SM_CYDOUBLECLK) / 2));
    self->mOpenClickTime = DWORD(GetMessageTime());
    self->mOpenClick = at;
    if (second) {
      PostMessageA(window, kMsgFieldDialog, 0, 0);
      return 0;
    }
  }
  // The field's own undo (Ctrl+Z, its menu) is its typing undo's.
  if (open && (message == WM_UNDO || message == EM_UNDO)) {
    if (self->mTypingUndoer != nullptr) self->mTypingUndoer->Toggle();
    return TRUE;
  }
  // Only a field still open lost the focus to the user: one being closed is already let go of.
  // Losing the keys commits what was typed.
  if (message == WM_KILLFOCUS && open) PostMessageA(window, kMsgLeaveValue, 0, 0);
  const bool edits = message == WM_CHAR || message == WM_KEYDOWN || message == WM_PASTE ||
                     message == WM_CUT || message == WM_CLEAR;
  if (!open || !edits || self->mTypingUndoer == nullptr)
    return CallWindowProcA(self->mFieldProc, field, message, wParam, lParam);
  auto textOf = [field] {
    char text[256] = {};
    GetWindowTextA(field, text, sizeof text);
    return std::string(text);
  };
  const std::string before = textOf();
  const LRESULT result = CallWindowProcA(self->mFieldProc, field, message, wParam, lParam);
  if (self->mValueField == field && self->mTypingUndoer != nullptr)
    self->mTypingUndoer->Typed(before, textOf());
  return result;
}

void TimelineWindow::Impl::RunFieldDialog(CParameterItem& row) {
  const ObjectID id = row.GetParameter().GetObjectID();
  EndValueEdit(false);
  // Ending the edit may rebuild the rows: the row is found again by its parameter.
  CParameterItem* again = nullptr;
  for (SInt32 r = 1; r <= mTable->CountRows() && again == nullptr; ++r) {
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(r));
    if (item->GetKind() == CParameterItem::kKind &&
        static_cast<CParameterItem*>(item)->GetParameter().GetObjectID() == id)
      again = static_cast<CParameterItem*>(item);
  }
  if (again != nullptr && again->IsActive())
    Post(again->RunValueDialog(mTable->GetCompGraph()->GetCurrentTime()));
  SetFocus(mWindow);
  BecomeTarget();
  Redraw();
}

void TimelineWindow::Impl::Press(int x, int y, WPARAM keys) {
  const DWORD pressTime = DWORD(GetMessageTime());
  EndValueEdit(true);  // a click elsewhere takes the keys: the typed value goes in
  CLayerTimelineTable& table = *mTable;
  const bool shift = (keys & MK_SHIFT) != 0;
  const int clientHeight = ClientHeight();
  if (StripButton button; (y < kRulerHeight || y >= clientHeight - kSpanBandHeight) &&
                          StripButtonAt(table.GetTimeColumnLeft(), SInt16(clientHeight), SInt16(x),
                                        SInt16(y), &button, TopShift())) {
    PressStrip(button);
    return;
  }
  if (OnDivider(x, y)) {
    DragDivider(x);
    return;
  }
  // Contracted, the ruler and the span slider are folded away with the time column.
  if (!mExpanded && (y < kRulerHeight || y >= clientHeight - kSpanBandHeight)) return;
  if (y >= clientHeight - kSpanBandHeight) {
    DragSpanSlider(x, y);
    return;
  }
  if (y < kRulerHeight && x < table.GetTimeColumnLeft() - 15) return;
  if (y < kRulerHeight) {
    auto scrub = [&](int at) { table.DragRulerTo(SInt16(std::clamp(at, -32000, 32000))); };
    scrub(x);
    Redraw();
    SetTimer(mWindow, kRulerTimer, kRulerPassMs, nullptr);
    Track(scrub);
    KillTimer(mWindow, kRulerTimer);
    if (mChanged) mChanged();
    return;
  }
  const SInt32 row = RowAtY(y);
  auto* item = static_cast<CLayerTimelineItem*>(table.GetItemAt(row));
  if (item == nullptr) {
    table.UnselectAllItems();
    Redraw();
    return;
  }
  const int outline = table.GetColWidth(1);
  const int indent = TimelineWindow::RowIndent(item->GetLevel());
  if (item->GetKind() == CEffectItem::kKind && x < outline) {
    auto* effect = static_cast<CEffectItem*>(item);
    if (x < indent + CEffectItem::kSwitchInset + CEffectItem::kSwitchSize + 2) {
      Post(effect->ToggleEnabled());
      return;
    }
    if (x < indent + kEffectTriangleOffset + 12) {
      effect->ToggleExpander(AltHeld());
    } else if (const SInt32 button = EffectButtonAt(*effect, x, y); button >= 0) {
      PressEffectButton(*effect, button);
    } else {
      DragEffectRow(*effect, y);
      return;
    }
    Redraw();
    return;
  }
  if (item->GetKind() == CChannelMatteItem::kKind && x < outline) {
    auto* matte = static_cast<CChannelMatteItem*>(item);
    if (!PressMatteRow(*matte, x, y)) DragMatteRow(*matte, y);
    return;
  }
  if (item->GetKind() == CRotoMatteItem::kKind && x < outline) {
    auto* matte = static_cast<CRotoMatteItem*>(item);
    // It is neither dragged nor selected: a press beside its switches selects its layer.
    if (!PressRotoMatteRow(*matte, x, y)) table.SelectOnlyItem(&matte->GetLayerRow());
    Redraw();
    return;
  }
  if (item->GetKind() == CParameterItem::kKind) {
    auto* parameter = static_cast<CParameterItem*>(item);
    // A switched-off effect's parameters wait until it is on again.
    if (!parameter->IsActive()) return;
    const RECT watch = StopwatchRect(*parameter);
    if (x >= watch.left && x < watch.right + 1) {
      DragStopwatches(*parameter);
      return;
    }
    if (parameter->GetControlKind() == kColorControl) {
      const RECT dropper = EyedropperRect(*parameter);
      const POINT at{x, y};
      if (PtInRect(&dropper, at)) {
        PickColour(*parameter);
        return;
      }
    }
    if (x < outline && PressValueControl(*parameter, x, y)) return;
    if (parameter->GetControlKind() == kLockedPairControl) {
      RECT lock = LockRect(*parameter);
      InflateRect(&lock, 2, 2);
      const POINT at{x, y};
      if (PtInRect(&lock, at)) {
        // The lock is the parameter's setting, not an edit: no undo step.
        parameter->ToggleLock();
        Redraw();
        return;
      }
    }
    // A press on a field that is let go of where it was makes the field the keyboard target;
    // dragged, it scrubs the value.
    bool clicked = false;
    if (x < outline && ScrubValueText(*parameter, x, y, shift, &clicked)) {
      ValueFieldPlace place{};
      if (clicked && FindValueFieldAt(FieldPlaces(*parameter), SInt16(x), SInt16(y), &place)) {
        mOpenClickTime = pressTime;
        mOpenClick = POINT{x, y};
        BeginValueEdit(*parameter, place.axis);
      }
      return;
    }
  }
  if (item->GetKind() == CLayerItem::kKind && x < outline) {
    // A switch posts the opposite of its layer's state, with Alt for every layer; it shows the
    // change when the row follows the composition. A greyed one takes no clicks.
    auto* layer = static_cast<CLayerItem*>(item);
    const CLayerItem::Switch which =
        CLayerItem::SwitchAt(SInt16(x), SInt16(indent), SInt16(outline));
    if (which != CLayerItem::kSwitchCount) {
      // Without Alt a press on an eye goes on over the eyes the drag reaches.
      if (which == CLayerItem::kVisibilitySwitch && !AltHeld())
        DragEyes(*layer);
      else if (layer->IsSwitchEnabled(which))
        Post(layer->ClickSwitch(which, AltHeld()));
      return;
    }
  }
  if (item->GetKind() == CLayerItem::kKind) {
    const RECT popup = ModePopupRect(row);
    const POINT at{x, y};
    if (PtInRect(&popup, at)) {
      PopUpTransferModes(*static_cast<CLayerItem*>(item), popup);
      return;
    }
  }
  if (IsGroupRow(*item) && x < outline) {
    // A heading: its triangle opens or closes it (closed by the user, it stays closed); it
    // selects nothing.
    auto* group = static_cast<CGroupItem*>(item);
    if (x < indent + 12) {
      group->ToggleExpander(AltHeld());
      Redraw();
    }
    return;
  }
  if (x < outline) {
    if (item->CanExpand() && x < indent + 12) {
      item->ToggleExpander(AltHeld());
    } else if (item->GetKind() == CLayerItem::kKind) {
      PressLayerRow(*static_cast<CLayerItem*>(item), y, shift);
      return;
    } else if (shift) {
      if (item->IsSelected())
        item->Unselect();
      else
        item->Select();
    } else {
      table.SelectOnlyItem(item);
      if (item->GetKind() == CParameterItem::kKind) {
        Redraw();
        DragParameterRow(*static_cast<CParameterItem*>(item), x, y);
        return;
      }
    }
    Redraw();
    return;
  }
  if (item->GetKind() == CParameterItem::kKind) {
    auto* parameter = static_cast<CParameterItem*>(item);
    // Keys belong to their layer: working on them selects it.
    if (!shift) table.SelectOnlyItem(&parameter->GetLayerRow());
    if (x < table.GetTimeColumnLeft()) {
      switch (FindNavigatorPart(*parameter, x)) {
        case kMarkPart:
          Post(parameter->ToggleKeyframeAtCurrentTime());
          break;
        case kPreviousPart:
        case kNextPart:
          if (parameter->GoToNeighbourKeyframe(FindNavigatorPart(*parameter, x) == kNextPart) &&
              mChanged)
            mChanged();
          break;
        case kNoPart:
          break;
      }
    } else if (parameter->BeginKeyframeDrag(SInt16(x), shift, AltHeld())) {
      // Every selected key of the composition goes along, each within its layer's span (with
      // Alt the composition's); far above or below the row they show unmoved.
      Redraw();
      const int top = RowTop(row) - CParameterItem::kKeyframeDragReach;
      const int bottom = RowTop(row) + RowHeight(row) + CParameterItem::kKeyframeDragReach;
      TrackPoint([&](int at, int v) {
        mTable->DragKeyframesTo(SInt16(std::clamp(at, -32000, 32000)), v < top || v >= bottom);
      });
      Post(mTable->EndKeyframeDrag());
    } else {
      TrackKeyframeMarquee(x, y, shift);
    }
    Redraw();
    return;
  }
  if (item->GetKind() != CLayerItem::kKind && x >= table.GetTimeColumnLeft()) {
    TrackKeyframeMarquee(x, y, shift);
    return;
  }
  if (item->GetKind() == CLayerItem::kKind && x >= table.GetTimeColumnLeft()) {
    auto* layer = static_cast<CLayerItem*>(item);
    // Handles are taken on the bar's middle line only; above or below it the press moves.
    const bool onBarLine = std::abs(y - (RowTop(row) + RowHeight(row) / 2)) < 4;
    if (!layer->BeginTimeBarDrag(SInt16(x), onBarLine)) return;
    Redraw();
    Track([&](int at) { layer->DragTimeBarTo(SInt16(std::clamp(at, -32000, 32000))); });
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    Post(layer->EndTimeBarDrag(alt));
    Redraw();
  }
}

void TimelineWindow::Impl::DrawTimeBar(HDC dc, const CLayerItem& layer, int left, int right,
                                       int middle) {
  SInt16 in = 0, out = 0, start = 0, end = 0;
  layer.GetShownPixels(&in, &out, &start, &end);
  const int l = std::max<int>(start, left), r = std::min<int>(end, right);
  if (l > r) return;
  // A hidden layer's bar is one flat grey, its handles a darker one, even while dragged.
  const bool on = layer.GetLayer().IsEnabled();
  const COLORREF handle = on ? TimelineWindow::kHandleColor : RGB(100, 100, 100);
  // The clip's frames outside the span, thin; the span full height between its handles.
  Fill(dc, l, middle - 2, r + 1, middle + 2, on ? kSourceColor : RGB(150, 150, 150));
  const int spanLeft = std::max<int>(in, l), spanRight = std::min<int>(out, r);
  if (spanLeft <= spanRight)
    Fill(dc, spanLeft, middle - 4, spanRight + 1, middle + 4, on ? kBarColor : RGB(150, 150, 150));
  const CLayerItem::DragMode mode = layer.GetDragMode();
  // A handle outside the window is not drawn; a grabbed one shows in the grab colour.
  auto mark = [&](int x0, int x1, bool grabbed) {
    if (x1 < left || x0 > right) return;
    Fill(dc, std::max(x0, left), middle - 6, std::min(x1, right) + 1, middle + 6,
         grabbed ? TimelineWindow::kGrabbedHandleColor : handle);
  };
  if (in >= left) mark(in, in + 1, mode == CLayerItem::kInHandleDrag);
  if (out <= right) mark(out - 1, out, mode == CLayerItem::kOutHandleDrag);
}

void TimelineWindow::Impl::PressLayerRow(CLayerItem& layer, int y, bool shift) {
  CLayerTimelineTable& table = *mTable;
  // A press on a selected row keeps the selection, so that the selected rows drag together; it
  // becomes the only one when the press ends where it began.
  const bool wasSelected = layer.IsSelected();
  // A layer newly chosen leaves no key selected: a key drag after it moves only what it picks.
  if (!wasSelected) table.DeselectAllKeyframes();
  if (shift) {
    if (wasSelected)
      layer.Unselect();
    else
      layer.Select();
  } else if (!wasSelected) {
    table.SelectOnlyItem(&layer);
  }
  Redraw();
  if (!layer.IsSelected()) return;
  // The drag carries the layer's id; the row may be rebuilt while it runs.
  const ObjectID dragged = layer.GetLayerID();
  const bool dragging = TrackRowDrag(y, 0, [&](SInt16 v) { return table.GetLayerDropRow(v); });
  const SInt32 dropRow = mDropRow;
  mDropRow = -1;
  if (!dragging) {
    if (!shift) table.SelectOnlyItem(&layer);
    Redraw();
    return;
  }
  // Alt at the drop: copies go there, the dragged layers stay.
  Post(table.DropLayers(dragged, dropRow, AltHeld()));
  Redraw();
}

RECT TimelineWindow::Impl::ModePopupRect(SInt32 row) const {
  const int left = mTable->GetColWidth(1) - CLayerItem::kModePopupInset;
  const int top = RowTop(row) + (RowHeight(row) - 1 - CLayerItem::kModePopupHeight) / 2;
  return RECT{left, top, left + CLayerItem::kModePopupWidth, top + CLayerItem::kModePopupHeight};
}

void TimelineWindow::Impl::PopUpTransferModes(CLayerItem& layer, const RECT& button) {
  std::vector<std::string> items;
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position) {
    // The item's command is its position, which is the mode's code.
    const char* name = TransferModeItemName(position);
    items.push_back(name != nullptr ? name : std::string());
  }
  const UINT chosen = PopUpMenu(button, items, layer.GetTransferMode(), true);
  if (chosen != 0) Post(layer.ChooseTransferMode(SInt32(chosen)));
  Redraw();
}

UINT TimelineWindow::Impl::PopUpMenu(const RECT& button, const std::vector<std::string>& items,
                                     SInt32 checked, bool separators,
                                     const std::function<bool(SInt32)>& enabled) {
  HMENU menu = CreatePopupMenu();
  for (size_t i = 0; i < items.size(); ++i) {
    const UINT position = UINT(i + 1);
    if (separators && items[i].empty()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Item texts are taken literally: an ampersand is no access key.
    std::string text;
    for (char c : items[i]) text += c == '&' ? std::string("&&") : std::string(1, c);
    const bool greyed = enabled && !enabled(SInt32(position));
    AppendMenuA(
        menu, MF_STRING | (SInt32(position) == checked ? MF_CHECKED : 0) | (greyed ? MF_GRAYED : 0),
        position, text.c_str());
  }
  // Below the button in the screen's upper half, above it in the lower half: where the menu has
  // the most room, so that the system need not shift it over the button (a release there would
  // choose whatever item then lies under the press).
  RECT onScreen = button;
  MapWindowPoints(mWindow, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(mWindow, MONITOR_DEFAULTTONEAREST), &monitor);
  const bool above = onScreen.top > (monitor.rcWork.top + monitor.rcWork.bottom) / 2;
  const UINT chosen = UINT(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_LEFTBUTTON | (above ? TPM_BOTTOMALIGN : TPM_TOPALIGN),
      onScreen.left, above ? onScreen.top : onScreen.bottom, 0, mWindow, nullptr));
  DestroyMenu(menu);
  return chosen;
}

RECT TimelineWindow::Impl::ValueRect(const CParameterItem& row) const {
  const int top = RowTop(row.GetRow()), rowHeight = RowHeight(row.GetRow());
  const int right = mTable->GetColWidth(1) - kValueMargin;
  switch (row.GetControlKind()) {
    case kCheckboxControl: {
      const int left =
          TimelineWindow::RowIndent(row.GetLevel()) + TimelineWindow::kParameterNameInset;
      const int boxTop = top + (rowHeight - 1 - kCheckboxSize) / 2;
      return RECT{left, boxTop, left + kCheckboxSize, boxTop + kCheckboxSize};
    }
    case kPopupControl:
    case kLayerControl: {
      const int popupTop = top + (rowHeight - 1 - CLayerItem::kModePopupHeight) / 2;
      return RECT{right - kValueWidth, popupTop, right, popupTop + CLayerItem::kModePopupHeight};
    }
    case kColorControl: {
      const int swatchTop = top + (rowHeight - 1 - kSwatchHeight) / 2;
      return RECT{right - kSwatchWidth, swatchTop, right, swatchTop + kSwatchHeight};
    }
    default:
      return RECT{right - kValueWidth, top, right, top + rowHeight};
  }
}

RECT TimelineWindow::Impl::LockRect(const CParameterItem& row) const {
  const int right = mTable->GetColWidth(1) - kValueMargin - 2 * TimelineWindow::kPairFieldWidth -
                    TimelineWindow::kLockGap;
  const int top =
      RowTop(row.GetRow()) + (RowHeight(row.GetRow()) - 1 - TimelineWindow::kLockSize) / 2;
  return RECT{right - TimelineWindow::kLockSize, top, right, top + TimelineWindow::kLockSize};
}

RECT TimelineWindow::Impl::StopwatchRect(const CParameterItem& row) const {
  const int left = TimelineWindow::StopwatchLeft(mTable->GetColWidth(1));
  const int top =
      RowTop(row.GetRow()) + (RowHeight(row.GetRow()) - 1 - TimelineWindow::kStopwatchSize) / 2;
  return RECT{left, top, left + TimelineWindow::kStopwatchSize,
              top + TimelineWindow::kStopwatchSize};
}

void TimelineWindow::Impl::DragStopwatches(CParameterItem& row) {
  CStopwatchDrag drag((GetKeyState(VK_CONTROL) & 0x8000) != 0,
                      (GetKeyState(VK_MENU) & 0x8000) != 0);
  Post(drag.Reach(&row));
  // Posting may have rebuilt the rows: each point looks its row up again.
  TrackPoint([&](int x, int y) {
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
    if (item == nullptr || item->GetKind() != CParameterItem::kKind) return;
    auto* reached = static_cast<CParameterItem*>(item);
    const RECT watch = StopwatchRect(*reached);
    if (x >= watch.left && x < watch.right + 1) Post(drag.Reach(reached));
  });
  Redraw();
}

void TimelineWindow::Impl::DragEyes(const CLayerItem& row) {
  CEyeDrag drag;
  Post(drag.Reach(&row));
  const SInt16 outline = mTable->GetColWidth(1);
  // Posting may have made the rows again: each point looks its row up afresh.
  TrackPoint([&](int x, int y) {
    if (x >= outline) return;
    auto* item = static_cast<CLayerTimelineItem*>(mTable->GetItemAt(RowAtY(y)));
    if (item == nullptr || item->GetKind() != CLayerItem::kKind) return;
    const SInt16 indent = SInt16(TimelineWindow::RowIndent(item->GetLevel()));
    if (CLayerItem::SwitchAt(SInt16(x), indent, outline) == CLayerItem::kVisibilitySwitch)
      Post(drag.Reach(static_cast<CLayerItem*>(item)));
  });
  Redraw();
}

RECT TimelineWindow::Impl::EyedropperRect(const CParameterItem& row) const {
  const RECT swatch = ValueRect(row);
  const int top = RowTop(row.GetRow());
  return RECT{swatch.left - 5 - 22, top + 1, swatch.left - 5, top + RowHeight(row.GetRow()) - 2};
}

void TimelineWindow::Impl::PickColour(CParameterItem& row) {
  mTable->SelectOnlyItem(&row.GetLayerRow());
  while (PrimaryButtonDown()) Sleep(10);  // the press on the eyedropper ends first
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_CROSS));
  SetCapture(mWindow);
  mPicking = &row;
  bool sampled = false;
  // Nothing else is handled until the picking press: only this window's painting goes on.
  while (!PrimaryButtonDown()) {
    POINT at{};
    GetCursorPos(&at);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    if (c != CLR_INVALID && (!sampled || c != mPicked)) {
      mPicked = c;
      sampled = true;
      Redraw();
    }
    MSG msg;
    while (PeekMessageA(&msg, mWindow, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(15);
  }
  while (PrimaryButtonDown()) Sleep(10);
  ReleaseCapture();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  SetCursor(before);
  mPicking = nullptr;
  if (sampled) Post(row.PickColor(GetRValue(mPicked), GetGValue(mPicked), GetBValue(mPicked)));
  Redraw();
}

bool TimelineWindow::Impl::PressValueControl(CParameterItem& row, int x, int y) {
  const SInt32 control = row.GetControlKind();
  if (control != kCheckboxControl && control != kPopupControl && control != kLayerControl &&
      control != kColorControl)
    return false;
  RECT hit = ValueRect(row);
  InflateRect(&hit, 2, 2);
  const POINT at{x, y};
  if (!PtInRect(&hit, at)) return false;
  // Working on a parameter selects its layer.
  mTable->SelectOnlyItem(&row.GetLayerRow());
  if (control == kCheckboxControl) {
    Post(row.ToggleCheckbox());
  } else if (control == kPopupControl) {
    const UINT chosen = PopUpMenu(ValueRect(row), row.GetPopupItems(), row.GetPopupItem(), false);
    if (chosen != 0) Post(row.ChoosePopupItem(SInt32(chosen)));
  } else if (control == kLayerControl) {
    const UINT chosen = PopUpMenu(ValueRect(row), row.GetLayerItems(), row.GetLayerItem(), false);
    if (chosen != 0) Post(row.ChooseLayerItem(SInt32(chosen)));
  } else {
    RGBColor picked{};
    if (ChooseColour(row.GetColor(), &picked)) Post(row.SetColor(picked));
  }
  Redraw();
  return true;
}

bool TimelineWindow::Impl::ChooseColour(const RGBColor& start, RGBColor* picked) {
  static COLORREF custom[16] = {};
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = mWindow;
  choose.rgbResult = RGB(start.red >> 8, start.green >> 8, start.blue >> 8);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&choose)) return false;
  *picked = WidenColor(GetRValue(choose.rgbResult), GetGValue(choose.rgbResult),
                       GetBValue(choose.rgbResult));
  return true;
}

bool TimelineWindow::Impl::ScrubValueText(CParameterItem& row, int x, int y, bool shift,
                                          bool* clicked) {
  const RECT place = ValueRect(row);
  if (x < place.left || x >= place.right) return false;
  if (!row.BeginValueScrub(SInt16(x), SInt16(y), SInt16(place.right - place.left))) return false;
  // As a press elsewhere on the row, it selects the row.
  if (shift)
    row.Select();
  else
    mTable->SelectOnlyItem(&row);
  Redraw();
  // The modifiers as the keyboard has them now: the loop polls them as it polls the button.
  auto held = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  bool moved = false;
  TrackPoint([&](int atX, int atY) {
    moved = moved || std::abs(atX - x) > kDragSlop || std::abs(atY - y) > kDragSlop;
    const bool live = held(VK_MENU);
    row.ScrubValueTo(SInt16(std::clamp(atX, -32000, 32000)), SInt16(std::clamp(atY, -32000, 32000)),
                     held(VK_SHIFT), live);
    if (live && mChanged) mChanged();
  });
  std::unique_ptr<UndoAction> scrubbed = row.EndValueScrub();
  if (clicked != nullptr) *clicked = scrubbed == nullptr && !moved;
  Post(std::move(scrubbed));
  Redraw();
  return true;
}

namespace {

// Hands what the timeline does not carry out (the composition's commands) to the program's
// commander chain, as the frame's menu would.
class UpTheChain : public LCommander {
 public:
  bool ObeyCommand(CommandT command, void* ioParam) override {
    LCommander* target = LCommander::GetTarget();
    return target != nullptr && target->ProcessCommand(command, ioParam);
  }
};

}  // namespace

void TimelineWindow::Impl::ContextMenu(int x, int y) {
  EndValueEdit(true);
  if (y < kRulerHeight) return;
  auto post = [this](std::unique_ptr<UndoAction> a) { Post(std::move(a)); };
  UpTheChain up;
  const LayerDialogs& dialogs = mTable->GetDialogs();
  LayerMessageCommander layers(*mTable->GetCompGraph(), post, dialogs, &up);
  CLayerTimelineCommander commander(*mTable, post, dialogs, &layers);
  CLayerTimelineCMAttachment attachment(*mTable, &commander, GetTrackerCount() > 0);
  POINT at{x, y};
  ClientToScreen(mWindow, &at);
  SMouseDownEvent event{};
  event.whereLocal.h = SInt16(x);
  event.whereLocal.v = SInt16(y - kRulerHeight);
  event.macEvent.where.h = SInt16(at.x);
  event.macEvent.where.v = SInt16(at.y);
  event.macEvent.modifiers = controlKey;  // the right button's click is a context click
  attachment.ShowContextMenu(event);
  Redraw();
}

UInt64 TimelineWindow::Impl::BlendStamp() const {
  NodeGraph& graph = *mTable->GetCompGraph();
  const Time t = graph.GetCurrentTime();
  UInt64 stamp = 1469598103934665603ull;
  auto mix = [&](UInt64 v) { stamp = (stamp ^ v) * 1099511628211ull; };
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    CombineNode& combine = graph.GetLayer(i).GetCombineNode();
    mix(UInt32(combine.GetTransferMode()));
    const auto* opacity =
        dynamic_cast<const LongParameterValue*>(&combine.GetOpacityParameter().GetValueAt(t));
    mix(opacity ? UInt32(opacity->GetValue()) : 0);
    // The effects' switches and values: an undo of one from the menu shows in the composition.
    const CompLayer& layer = graph.GetLayer(i);
    // The order and the track mattes: a move or a matte undone from the menu shows too.
    mix(layer.GetObjectID().stamp);
    mix(layer.GetObjectID().serial);
    mix(UInt32(layer.GetMatteCount()));
    for (SInt32 m = 0; m < layer.GetMatteCount(); ++m) {
      const ChannelMatteNode& matte = layer.GetMatte(m);
      const CompLayer* source = layer.GetMatteSource(m);
      mix(matte.GetObjectID().serial);
      mix(source ? source->GetObjectID().serial : 0);
      mix(UInt32(matte.GetChannel()));
      mix(UInt32(matte.GetCombineMode()));
      mix((matte.GetInvert() ? 2 : 0) + (matte.IsEnabled() ? 1 : 0));
    }
    const RotoMatteNode& roto = layer.GetRotoMatteNode();
    mix((roto.IsEnabled() ? 1 : 0) + (roto.GetMotionBlur() ? 2 : 0));
    // The row's switches that change the frame: a hidden layer put back by undo shows again.
    mix((layer.IsEnabled() ? 1 : 0) + (layer.IsFrameBlend() ? 2 : 0) +
        (layer.GetGeometryNode().GetMotionBlur() ? 4 : 0) + (layer.IsHighQuality() ? 8 : 0));
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
      const CompNode& effect = layer.GetEffect(e);
      mix(effect.GetObjectID().serial);
      mix(effect.IsEnabled() ? 1 : 2);
      for (SInt32 p = 0; p < effect.GetParameterCount(); ++p) {
        const ParameterValue& value = effect.GetParameter(p).GetValueAt(t);
        // A layer chosen and a plug-in's data have no dimensions that show them.
        if (const auto* layerValue = dynamic_cast<const LayerParameterValue*>(&value)) {
          mix(layerValue->GetLayerRef().GetLayerID().stamp);
          mix(layerValue->GetLayerRef().GetLayerID().serial);
        } else if (const auto* data = dynamic_cast<const AEArbitraryParameterValue*>(&value)) {
          for (UInt8 byte : data->GetFlatData()) mix(byte);
        }
        for (SInt32 d = 0; d < value.GetDimensionCount(); ++d) {
          const double v = value.GetDimension(d);
          UInt64 bits = 0;
          std::memcpy(&bits, &v, sizeof bits);
          mix(bits);
        }
      }
    }
  }
  return stamp;
}

void TimelineWindow::Impl::Post(std::unique_ptr<UndoAction> action) {
  if (!action) return;
  mPost(action.release());
  Sync();
}

void TimelineWindow::Impl::Sync() {
  MenusMayChange();
  mTable->SyncLayerRows();
  Redraw();
  mShownBlend = BlendStamp();
  if (mChanged) mChanged();
}

LRESULT CALLBACK TimelineWindow::Impl::Proc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  auto byDefault = [&] {
    return self != nullptr && self->mMDIChild ? DefMDIChildProcA(window, message, wParam, lParam)
                                              : DefWindowProcA(window, message, wParam, lParam);
  };
  if (self == nullptr)
    return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0
               ? DefMDIChildProcA(window, message, wParam, lParam)
               : DefWindowProcA(window, message, wParam, lParam);
  // The selection and the layers' modes decide the Layer menu's items: a press or a right click
  // here may change them, and the frame's menu bar knows nothing of this window's clicks.
  const bool click =
      message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONUP;
  if (click) MenusMayChange();
  if ((click || message == WM_KEYDOWN) && self->mPressed) self->mPressed();
  // Nothing may leave the window procedure: a failed edit leaves the composition as it was and
  // the window as the composition is.
  try {
    // Nor may a click reach the row of an effect (or a layer) gone since the last look: the row
    // would touch a node that is no longer there.
    if (click && GetCapture() != window && self->mValueField == nullptr)
      self->mTable->SyncLayerRows();
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
          const int width = LOWORD(lParam), height = HIWORD(lParam);
          self->mTable->ResizeFrameTo(SInt16(width),
                                      SInt16(std::max(0, height - kRulerHeight - kSpanBandHeight)));
          InvalidateRect(window, nullptr, FALSE);
        }
        break;
      case WM_GETMINMAXINFO: {
        // The names, the switches and a time column of some width; the strip and a row or two.
        RECT least{0, 0, MinimumViewWidth(*self->mTable, self->mExpanded),
                   kRulerHeight + kSpanBandHeight + CLayerItem::kRowHeight + kRowHeight};
        AdjustWindowRectEx(&least, DWORD(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE)));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = least.right - least.left;
        info->ptMinTrackSize.y = least.bottom - least.top;
        break;
      }
      case WM_PAINT: {
        // Rows of layers gone since the last look go before anything draws them.
        if (GetCapture() != window && self->mValueField == nullptr) self->mTable->SyncLayerRows();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        self->Paint(memory);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_LBUTTONDBLCLK: {
        const int x = SInt16(LOWORD(lParam)), y = SInt16(HIWORD(lParam));
        auto* item = static_cast<CLayerTimelineItem*>(self->mTable->GetItemAt(self->RowAtY(y)));
        auto* row = item != nullptr && item->GetKind() == CParameterItem::kKind
                        ? static_cast<CParameterItem*>(item)
                        : nullptr;
        if (row != nullptr && !row->IsActive()) return 0;
        // A double click on a key opens the row's value dialog at the key's time (the first
        // click selected the key).
        const SInt32 kind = row != nullptr ? row->GetControlKind() : -1;
        const bool dialog = kind == kIntegerSliderControl || kind == kFixedSliderControl ||
                            kind == kAngleControl || kind == kPointControl ||
                            kind == kLockedPairControl;
        if ((dialog || kind == kColorControl) && x >= self->mTable->GetTimeColumnLeft()) {
          if (const Keyframe* key = row->KeyframeAtPixel(SInt16(x))) {
            const Time at = key->GetTime();
            RGBColor picked{};
            if (kind != kColorControl)
              self->Post(row->RunValueDialog(at));
            else if (self->ChooseColour(row->GetColorAt(at), &picked))
              self->Post(row->SetColorAt(picked, at));
            self->Redraw();
            return 0;
          }
        }
        // A double click on a layer's name or picture opens its clip (the first click selected
        // the layer); on its switches, triangle or popup it is a second click.
        if (item != nullptr && item->GetKind() == CLayerItem::kKind &&
            x < self->mTable->GetColWidth(1)) {
          auto* layer = static_cast<CLayerItem*>(item);
          const SInt16 indent = SInt16(TimelineWindow::RowIndent(item->GetLevel()));
          const SInt16 outline = self->mTable->GetColWidth(1);
          const RECT popup = self->ModePopupRect(item->GetRow());
          const POINT at{x, y};
          if (x >= indent + 12 &&
              CLayerItem::SwitchAt(SInt16(x), indent, outline) == CLayerItem::kSwitchCount &&
              !PtInRect(&popup, at) && layer->DoubleClick())
            return 0;
        }
        // In a value field: the row's value dialog at the current time.
        if (row != nullptr && row->GetValueFieldCount() > 0 &&
            FindValueFieldAt(self->FieldPlaces(*row), SInt16(x), SInt16(y), nullptr)) {
          self->RunFieldDialog(*row);
          return 0;
        }
        self->Press(x, y, wParam);
        return 0;
      }
      case kMsgFieldDialog:
        if (self->mEditing != nullptr) self->RunFieldDialog(*self->mEditing);
        return 0;
      case kMsgApplyTrackers:
        self->ApplyQueuedTrackers();
        return 0;
      case kMsgReturnValue:
        // The field's Return: its value message (the commit), then 'RTky'.
        if (self->mValueField != nullptr && self->mFieldWatch != nullptr &&
            self->mFieldWatch->Get() != nullptr) {
          char text[256] = {};
          GetWindowTextA(self->mValueField, text, sizeof text);
          Str255 typed;
          StdStringToPStr(text, typed);
          self->mFieldPane->SetDescriptor(typed);
          EventRecord event{};
          event.what = 3;  // a key down
          event.message = 13;
          self->mFieldPane->HandleKeyPress(event);
        }
        self->EndValueEdit(true);  // the field gone (or never there): committed here
        return 0;
      case kMsgCancelValue:
        self->EndValueEdit(false);
        return 0;
      case kMsgLeaveValue:
        self->EndValueEdit(true);
        return 0;
      case kMsgDropField:
        self->DropEndedFields();  // never the open field's: that one is not in the list
        return 0;
      case WM_CTLCOLOREDIT:
        if (self->mValueField != nullptr && reinterpret_cast<HWND>(lParam) == self->mValueField)
          return reinterpret_cast<LRESULT>(self->FieldBrush(reinterpret_cast<HDC>(wParam)));
        break;
      case kMsgTabValue: {
        // The typed value is kept, as Return keeps it, before the next field opens.
        if (self->mEditing == nullptr) return 0;
        CLayerTimelineTable::ValueField to;
        if (!self->mTable->FindTabField({self->mEditing->GetRow(), self->mEditingAxis}, wParam != 0,
                                        &to))
          return 0;
        self->EndValueEdit(true);
        if (to.row > self->mTable->CountRows()) return 0;
        auto* item = static_cast<CLayerTimelineItem*>(self->mTable->GetItemAt(to.row));
        if (item->GetKind() == CParameterItem::kKind &&
            static_cast<CParameterItem*>(item)->GetValueFieldCount() > 0)
          self->BeginValueEdit(*static_cast<CParameterItem*>(item), to.axis);
        return 0;
      }
      case WM_SETFOCUS:
        self->BecomeTarget();
        break;
      case WM_NCACTIVATE:
      case WM_MDIACTIVATE:
        // The value fields' text greys while the window is not the active one.
        InvalidateRect(window, nullptr, FALSE);
        break;
      case WM_KEYDOWN:
        // Delete makes no character; the other keys come as WM_CHAR.
        if (wParam == VK_DELETE && self->mValueField == nullptr &&
            (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
          self->HandleTableKey(0x7F, false);
          return 0;
        }
        break;
      case WM_CHAR: {
        if (self->mValueField != nullptr) break;
        self->BecomeTarget();
        EventRecord event{};
        event.what = 3;  // a key down
        event.message = UInt32(wParam) & 0xFF;
        event.modifiers = CurrentModifierKeys();
        if (self->mCommanderWatch != nullptr && self->mCommanderWatch->Get() != nullptr)
          self->mCommander->ProcessKeyPress(event);
        else
          self->HandleTableKey(UInt16(wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 0;
      }
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && GetCapture() != window) {
          POINT at{};
          GetCursorPos(&at);
          ScreenToClient(window, &at);
          if (self->OnDivider(at.x, at.y)) {
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
          }
        }
        break;
      case WM_LBUTTONDOWN:
        SetFocus(window);
        self->Press(SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam)), wParam);
        return 0;
      case WM_TIMER:
        if (wParam == kFollowTimer && GetCapture() != window && self->mValueField == nullptr) {
          self->mTable->SyncLayerRows();
          InvalidateRect(window, nullptr, FALSE);
          // A mode or opacity undone from the menu: the composition's other views follow too.
          const UInt64 blend = self->BlendStamp();
          if (blend != self->mShownBlend) {
            self->mShownBlend = blend;
            if (self->mChanged) self->mChanged();
          }
        }
        return 0;
      case WM_RBUTTONUP:
        self->ContextMenu(SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam)));
        return 0;
      case WM_CLOSE:
        // It lives as long as the composition's windows: the close box hides it, and Windows >
        // Timeline brings it back.
        if (self->mMDIChild) SendMessageA(GetParent(window), WM_MDINEXT, WPARAM(window), 0);
        ShowWindow(window, SW_HIDE);
        return 0;
      default:
        break;
    }
  } catch (const LException&) {
    if (GetCapture() == window) ReleaseCapture();
    self->mTable->SyncLayerRows();
    InvalidateRect(window, nullptr, FALSE);
    return 0;
  }
  return byDefault();
}

TimelineWindow::TimelineWindow(NodeGraph& graph, const std::string& title, int left, int top,
                               int width, int height, std::function<void(UndoAction*)> post,
                               std::function<void()> changed, HWND mdiClient)
    : mImpl(std::make_unique<Impl>(graph, title, left, top, width, height, std::move(post),
                                   std::move(changed), mdiClient)) {}

TimelineWindow::~TimelineWindow() = default;

HWND TimelineWindow::GetWindow() const { return mImpl->mWindow; }
void TimelineWindow::SetSuperCommander(std::function<LCommander*()> super) {
  mImpl->mSuperCommander = std::move(super);
}
CLayerTimelineTable& TimelineWindow::GetTable() { return *mImpl->mTable; }
void TimelineWindow::Sync() { mImpl->Sync(); }
void TimelineWindow::FollowUndo() {
  if (IsWindow(mImpl->mWindow) && GetCapture() != mImpl->mWindow && mImpl->mValueField == nullptr)
    mImpl->Sync();
}
bool TimelineWindow::IsExpanded() const { return mImpl->mExpanded; }
void TimelineWindow::SetExpanded(bool expanded) { mImpl->SetExpanded(expanded); }
void TimelineWindow::SetNewLayerCommand(std::function<void()> command) {
  mImpl->mNewLayer = std::move(command);
}
void TimelineWindow::SetPressListener(std::function<void()> listener) {
  mImpl->mPressed = std::move(listener);
}

SInt32 TimelineWindow::HintAt(int x, int y) const {
  const CLayerTimelineTable& table = *mImpl->mTable;
  const SInt16 height = SInt16(mImpl->ClientHeight());
  for (const StripButtonPlace& p :
       StripButtonPlaces(table.GetTimeColumnLeft(), height, StripTopShift(table)))
    if (x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height) return p.hint;
  return 0;
}

void TimelineWindow::GetVisibleSpan(SInt32* first, SInt32* last) const {
  *first = mImpl->mTable->GetStart();
  *last = mImpl->mTable->GetEnd();
}

void TimelineWindow::SetVisibleSpan(SInt32 first, SInt32 last) {
  mImpl->mTable->SetVisibleSpan(first, last);
  mImpl->Redraw();
}

void TimelineWindow::GetLayerAreaCentre(SInt32* h, SInt32* v) const {
  RECT client;
  GetClientRect(mImpl->mWindow, &client);
  *h = client.right / 2;
  *v = std::max(0, int(client.bottom) - kRulerHeight - kSpanBandHeight) / 2;
}
