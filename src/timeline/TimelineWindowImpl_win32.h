// The timeline window's inside, shared by the files it is split into: its constants and small
// helpers, the Impl with its commander and its value field's listener.
#pragma once

#include "timeline/TimelineWindow_win32.h"

#include <commdlg.h>
#include <ole2.h>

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

namespace {

// Alt as the press found it: a triangle clicked with it opens every level below its row.
inline bool AltHeld() { return (GetKeyState(VK_MENU) & 0x8000) != 0; }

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

inline bool IsGroupRow(const CRowItem& row) {
  return row.GetKind() == CMattesGroupItem::kKind || row.GetKind() == CEffectGroupItem::kKind ||
         row.GetKind() == CPropertiesGroupItem::kKind;
}

inline bool IsPointRow(const CParameterItem& row) { return row.GetControlKind() == kPointControl; }

// Whether the primary button is down now, as the hardware has it (not as the queue says).
inline bool PrimaryButtonDown() {
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) != 0;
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
  // The frame asks the commanders for the menus' states again before a menu opens.
  static void MenusMayChange();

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
