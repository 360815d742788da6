// Native controls over the class library's controls: created as child windows over the pane's
// frame, their state mirrored from the class library; notifications come back through the class
// window procedure (WM_COMMAND and the scroll messages).
#include <cstring>
#include <string>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"
#include "win32/EditSubclass_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/PopMenu_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

// One id per kind of control, not per control: two push buttons in a window share 4403. An id in a
// notification therefore tells the kind at most, and the pane itself is found by its window handle
// through PaneOfNativeControl.
constexpr int kIdPopup = 4400;
constexpr int kIdScrollBar = 4402;
constexpr int kIdPushButton = 4403;
constexpr int kIdRadioButton = 4404;
constexpr int kIdCheckBox = 4405;
constexpr int kIdEdit = 4410;

WNDPROC gButtonProc = nullptr;  // the button class's own procedure, for forwarding

// Turns a length-prefixed string into a NUL-terminated one. The caller's buffer must hold 256
// bytes, 255 characters and the NUL; a null text gives an empty string.
void ToCString(ConstStr255Param text, char* out) {
  const size_t length = text != nullptr ? text[0] : 0;
  if (length > 0) std::memcpy(out, text + 1, length);
  out[length] = 0;
}

// Push buttons and check boxes: no painting while the pane is hidden, and after a click the keys go
// back to the window (the commander chain) unless the window is modal.
LRESULT CALLBACK ButtonSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the button is being destroyed, because DestroyNativeControl drops the mPanes entry
  // before it calls DestroyWindow. Such messages go straight on to the button class.
  LPane* pane = PaneOfNativeControl(hwnd);
  switch (message) {
    case WM_NCPAINT:
    case WM_PAINT:
    case WM_ERASEBKGND:
      // For WM_ERASEBKGND a nonzero result tells Windows that the background is done, so the
      // button leaves no grey patch where its pane is hidden.
      if (pane != nullptr && !pane->IsVisible()) return 1;
      break;
    case WM_LBUTTONUP: {
      // The button's own procedure goes first, because it turns the release into the click
      // notification. The focus moves away after the click is complete.
      const LRESULT result = CallWindowProcA(gButtonProc, hwnd, message, wParam, lParam);
      LWindow* window = pane != nullptr ? pane->GetWindow() : nullptr;
      if (window != nullptr && !window->IsModal() && IsWindow(hwnd))
        SetFocus(NativeWindowOf(*window));
      return result;
    }
    default:
      break;
  }
  return CallWindowProcA(gButtonProc, hwnd, message, wParam, lParam);
}

// The toolbox Rect runs top, left, bottom, right and the Windows RECT left, top, right, bottom, so
// the fields are taken by name. The numbers serve unchanged as coordinates in the parent window's
// client area.
RECT FrameOf(const LPane& pane) {
  const Rect r = pane.GetFrameRect();
  return RECT{r.left, r.top, r.right, r.bottom};
}

// An edit field as the edit subclass procedure sees it. The field owns the native edit; the host
// lives as long as the backend's entry for it, and the native window's user data is cleared
// before either goes, so the procedure never reaches a field that is gone.
class EditHost : public EditFieldHost {
 public:
  EditHost(LEditText& field, HWND hwnd) : mField(field), mHwnd(hwnd) {}

  // Passes a key from the native edit to the field as a key-down event. The caller's record is
  // const, so a copy takes the new kind and the time of the event being processed.
  bool EditHandleKeyPress(const EventRecord& event) override {
    EventRecord key = event;
    key.what = 3;  // key down
    key.when = CurrentEventRecord().when;
    return mField.HandleKeyPress(key);
  }
  // The test for the current target keeps a repeated focus message from switching to the same
  // field again.
  void EditBecomeTarget() override {
    // The focus is already in the native edit: FocusControl sees IsFocusChanging and leaves it.
    if (!mField.IsTarget()) LCommander::SwitchTarget(&mField);
  }
  void EditStopBeingTarget() override {}
  bool EditIsExposed() override { return mField.IsVisible(); }
  // Moves the native edit to the field's frame if the two differ. The window rectangle comes in
  // screen coordinates and must be mapped to the parent's before the comparison, or it would
  // differ whenever the parent's client area is not at the screen's origin.
  void EditPlaceNativeWindow() override {
    const RECT frame = FrameOf(mField);
    RECT now;
    GetWindowRect(mHwnd, &now);
    MapWindowPoints(nullptr, GetParent(mHwnd), reinterpret_cast<POINT*>(&now), 2);
    if (std::memcmp(&now, &frame, sizeof now) != 0)
      MoveWindow(mHwnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 FALSE);
  }
  void EditDraw() override { UpdateWindow(mHwnd); }
  void EditUpdateClickCount(const EventRecord&) override {}
  // The attachments take a pointer they may write through, so they get a copy; their answer goes
  // back to the caller unchanged.
  bool EditExecuteClickAttachments(const EventRecord& mouseDown) override {
    EventRecord down = mouseDown;
    return mField.ExecuteAttachments(812, &down);
  }
  // Only the event itself is filled in; the other members of the click record stay zero through
  // the braces.
  void EditClick(const EventRecord& mouseDown) override {
    SMouseDownEvent click{};
    click.macEvent = mouseDown;
    mField.ClickSelf(click);
  }
  UInt32 EditCurrentEventTime() override { return CurrentEventRecord().when; }
  UInt16 EditCurrentModifiers() override { return CurrentModifierKeys(); }

 private:
  LEditText& mField;
  HWND mHwnd;
};

}  // namespace

// Lets window procedures, which receive a bare handle, reach the backend's reverse map.
LPane* PaneOfNativeControl(HWND control) { return Win32ViewBackend::Get().PaneOfNative(control); }

// Looks up the reverse of mControls. The two maps gain and lose their entries together, in
// CreateNativeControl and DestroyNativeControl; a handle that belongs to no pane gives null.
LPane* Win32ViewBackend::PaneOfNative(HWND control) const {
  auto it = mPanes.find(control);
  return it == mPanes.end() ? nullptr : it->second;
}

HWND Win32ViewBackend::NativeControlOf(const LPane& control) const {
  auto it = mControls.find(&control);
  return it == mControls.end() ? nullptr : it->second.hwnd;
}

// Makes the native twin of a pane and enters it in both maps. Without a native parent, or when
// Windows refuses the window, no entry is made, and the other calls here then find nothing and
// return. The twin starts without WS_VISIBLE, and several kinds start disabled too:
// SyncControlState shows and enables it later.
void Win32ViewBackend::CreateNativeControl(LPane& control, NativeControlKind kind) {
  LWindow* window = control.GetWindow();
  HWND parent = window != nullptr ? NativeWindowOf(*window) : nullptr;
  if (parent == nullptr) return;
  RECT frame = FrameOf(control);
  const char* className = "button";
  DWORD style = WS_CHILD;
  DWORD exStyle = 0;
  int id = 0;
  bool subclass = false;
  switch (kind) {
    case NativeControlKind::PushButton:
      style |= WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON;
      id = kIdPushButton;
      subclass = true;
      break;
    case NativeControlKind::CheckBox:
      style |= WS_DISABLED | WS_TABSTOP | BS_CHECKBOX;
      id = kIdCheckBox;
      subclass = true;
      break;
    case NativeControlKind::RadioButton:
      style |= WS_DISABLED | WS_TABSTOP | BS_RADIOBUTTON;
      id = kIdRadioButton;
      break;
    case NativeControlKind::ScrollBar:
      className = "scrollbar";
      // The longer side gives the direction: 16 wide by 200 high is vertical, 200 by 16
      // horizontal. A square one counts as vertical.
      style |= WS_DISABLED | (control.GetWidth() <= control.GetHeight() ? SBS_VERT : SBS_HORZ);
      id = kIdScrollBar;
      break;
    case NativeControlKind::EditText: {
      className = "edit";
      style |= WS_TABSTOP;
      // Wrapping, border and alignment are settled here, before creation, since an edit control
      // does not take up a change of ES_MULTILINE afterwards.
      auto* edit = dynamic_cast<LEditText*>(&control);
      if (edit != nullptr && edit->IsWordWrap())
        style |= ES_AUTOVSCROLL | ES_MULTILINE;
      else
        style |= ES_AUTOHSCROLL;
      if (edit != nullptr && edit->IsFramed()) {
        style |= WS_BORDER;
        exStyle |= WS_EX_CLIENTEDGE;
      }
      if (edit != nullptr && edit->IsRightJustified()) exStyle |= WS_EX_RIGHT;
      id = kIdEdit;
      break;
    }
    case NativeControlKind::GroupBox:
      style |= BS_GROUPBOX;
      exStyle |= WS_EX_TRANSPARENT;
      // The box starts 3 pixels above its pane. SyncControlState makes the same shift; if only one
      // of them did, the first sync would move the box.
      frame.top -= 3;
      break;
    case NativeControlKind::StaticText:
      className = "static";
      style |= SS_LEFT;
      id = 0xFFFF;
      break;
    case NativeControlKind::PopupButton:
      // The program's own drop-down: its items live in a native popup menu.
      RegisterPopMenuClass(GetModuleHandleA(nullptr));
      className = kPopMenuClassName;
      style |= WS_DISABLED | WS_TABSTOP;
      id = kIdPopup;
      break;
  }
  HWND hwnd =
      CreateWindowExA(exStyle, className, "", style, frame.left, frame.top,
                      frame.right - frame.left, frame.bottom - frame.top, parent,
                      reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleA(nullptr), nullptr);
  if (hwnd == nullptr) return;  // the control lives on without a native twin
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Win32ControlFont()), FALSE);
  if (subclass) {
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonSubclassProc)));
    // All the subclassed controls are of the class "button", so the procedure replaced at the
    // first one serves the later ones as well.
    if (gButtonProc == nullptr) gButtonProc = old;
  }
  std::shared_ptr<EditFieldHost> editHost;
  if (auto* edit =
          kind == NativeControlKind::EditText ? dynamic_cast<LEditText*>(&control) : nullptr) {
    // The subclass gets a bare pointer, while the shared pointer in the map entry keeps the host
    // alive. The entry must therefore stay until the window's user data is cleared.
    editHost = std::make_shared<EditHost>(*edit, hwnd);
    InstallEditSubclass(hwnd, editHost.get());
  }
  mControls[&control] = ControlEntry{hwnd, kind, editHost};
  mPanes[hwnd] = &control;
}

// Takes the twin apart in a fixed order: user data and property, then the map entries, then the
// window. A second call, or a call for a pane without a twin, finds no entry and does nothing.
void Win32ViewBackend::DestroyNativeControl(LPane& control) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  HWND hwnd = it->second.hwnd;
  // The user data goes first: from here every message of the native window takes the standard
  // procedure, and the host may go.
  if (IsWindow(hwnd)) {
    // The window may be gone already, since Windows destroys child windows along with their
    // parent. The maps still have to be cleaned in that case.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    RemovePropA(hwnd, kEditDrawColorProp);
  }
  // Frees the edit host along with the entry and invalidates the iterator, which is why the handle
  // was copied out beforehand.
  mControls.erase(it);
  mPanes.erase(hwnd);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

void Win32ViewBackend::ApplyControlFont(LPane& control) {
  if (HWND hwnd = NativeControlOf(control))
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(Win32ControlFont()), TRUE);
}

bool Win32ViewBackend::HasNativeControl(const LPane& control) const {
  return mControls.count(&control) != 0;
}

// Brings position, enabled state and visibility of the twin in line with the pane. Whether it is
// enabled is the caller's decision; visibility is asked of the pane here.
void Win32ViewBackend::SyncControlState(LPane& control, bool nativeEnabled) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  HWND hwnd = it->second.hwnd;
  RECT frame = FrameOf(control);
  if (it->second.kind == NativeControlKind::GroupBox) frame.top -= 3;
  RECT now;
  GetWindowRect(hwnd, &now);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&now), 2);
  // The move is skipped when nothing changed, which saves a repaint at each sync.
  if (std::memcmp(&now, &frame, sizeof now) != 0)
    MoveWindow(hwnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
  EnableWindow(hwnd, nativeEnabled);
  // SW_SHOWNA shows the control without activating it, so a sync does not disturb the active
  // window.
  ShowWindow(hwnd, control.IsVisible() ? SW_SHOWNA : SW_HIDE);
}

// Mirrors a value in the form the kind needs. For boxes 1 is checked, 2 is mixed and other values
// are unchecked; push buttons, edits and captions have no value and ignore the call.
void Win32ViewBackend::SetControlValue(LPane& control, SInt32 value) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  HWND hwnd = it->second.hwnd;
  switch (it->second.kind) {
    case NativeControlKind::CheckBox:
    case NativeControlKind::RadioButton:
      SendMessageA(hwnd, BM_SETCHECK,
                   value == 1   ? BST_CHECKED
                   : value == 2 ? BST_INDETERMINATE
                                : BST_UNCHECKED,
                   0);
      break;
    case NativeControlKind::ScrollBar: {
      // The mask names the position alone, so the zeros for range and page are not applied.
      SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, int(value), 0};
      SetScrollInfo(hwnd, SB_CTL, &info, TRUE);
      break;
    }
    case NativeControlKind::PopupButton:
      // Values count from 1 and list positions from 0: value 3 selects position 2.
      SendMessageA(hwnd, CB_SETCURSEL, WPARAM(value - 1), 0);
      break;
    default:
      break;
  }
}

void Win32ViewBackend::SetControlRange(LPane& control, SInt32 minimum, SInt32 maximum) {
  auto it = mControls.find(&control);
  if (it == mControls.end() || it->second.kind != NativeControlKind::ScrollBar) return;
  SCROLLINFO info{sizeof info, SIF_RANGE, int(minimum), int(maximum), 0, 0, 0};
  SetScrollInfo(it->second.hwnd, SB_CTL, &info, TRUE);
}

// Sets the page and leaves range and position to their own calls. Once a page is set, Windows
// stops the position at maximum - page + 1: with a range of 0 to 100 and a page of 10 that is 91.
void Win32ViewBackend::SetControlPageSize(LPane& control, SInt32 pageSize) {
  auto it = mControls.find(&control);
  if (it == mControls.end() || it->second.kind != NativeControlKind::ScrollBar) return;
  SCROLLINFO info{sizeof info, SIF_PAGE, 0, 0, UINT(pageSize), 0, 0};
  SetScrollInfo(it->second.hwnd, SB_CTL, &info, TRUE);
}

// Any nonzero part code draws the button pressed, and zero releases it; the code itself is not
// passed on.
void Win32ViewBackend::SetControlHilite(LPane& control, SInt16 hilite) {
  if (HWND hwnd = NativeControlOf(control)) SendMessageA(hwnd, BM_SETSTATE, hilite != 0, 0);
}

// Scroll bars and popups are left out, as neither shows a title here. An edit takes the text as it
// is, because there '&' has no special meaning.
void Win32ViewBackend::SetControlText(LPane& control, ConstStr255Param text) {
  auto it = mControls.find(&control);
  if (it == mControls.end() || it->second.kind == NativeControlKind::ScrollBar ||
      it->second.kind == NativeControlKind::PopupButton)
    return;
  char buffer[256];
  ToCString(text, buffer);
  if (it->second.kind == NativeControlKind::EditText) {
    SetWindowTextA(it->second.hwnd, buffer);
    return;
  }
  // A class-library title has no access keys: a button, box or caption shows its '&' as written,
  // not as an underline under the next letter.
  std::string shown;
  // "Cut & Paste" goes to Windows as "Cut && Paste" and is shown with a single '&'.
  for (const char* c = buffer; *c != 0; ++c) shown += *c == '&' ? "&&" : std::string(1, *c);
  SetWindowTextA(it->second.hwnd, shown.c_str());
}

// Reads the text back from an edit; for other kinds it returns false and leaves outText untouched.
// The 256-byte buffer makes Windows cut longer text to 255 characters, the most that the length
// byte can state.
bool Win32ViewBackend::GetControlText(const LPane& control, Str255 outText) {
  auto it = mControls.find(&control);
  if (it == mControls.end() || it->second.kind != NativeControlKind::EditText) return false;
  char buffer[256];
  const int length = GetWindowTextA(it->second.hwnd, buffer, sizeof buffer);
  outText[0] = UInt8(length < 0 ? 0 : length > 255 ? 255 : length);
  std::memcpy(outText + 1, buffer, outText[0]);
  return true;
}

// Changes the default mark within the button's current style, so its other bits survive.
// BM_SETSTYLE takes the low 16 bits, where the button styles lie. A new default button also gets
// the focus; removing the mark leaves the focus where it is.
void Win32ViewBackend::SetDefaultButton(LPane& control, bool isDefault) {
  HWND hwnd = NativeControlOf(control);
  if (hwnd == nullptr) return;
  LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  style = isDefault ? (style | BS_DEFPUSHBUTTON) : (style & ~LONG_PTR(BS_DEFPUSHBUTTON));
  SendMessageA(hwnd, BM_SETSTYLE, WPARAM(style & 0xFFFF), TRUE);
  if (isDefault) SetFocus(hwnd);
}

void Win32ViewBackend::FocusControl(LPane& control) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  // A focus change that comes from the native edit itself is not repeated.
  if (it->second.editHost != nullptr && it->second.editHost->IsFocusChanging()) return;
  if (GetFocus() != it->second.hwnd) SetFocus(it->second.hwnd);
}

void Win32ViewBackend::SelectAllText(LPane& control) {
  if (HWND hwnd = NativeControlOf(control)) SendMessageA(hwnd, EM_SETSEL, 0, -1);
}

// A limit of zero or less becomes 255, which is as much as GetControlText can return.
void Win32ViewBackend::SetMaxChars(LPane& control, SInt16 maxChars) {
  if (HWND hwnd = NativeControlOf(control))
    SendMessageA(hwnd, EM_LIMITTEXT, WPARAM(maxChars > 0 ? maxChars : 255), 0);
}

// An edit with a host has the subclass installed, and a WM_CHAR sent to it would enter that
// subclass first. The character therefore takes the separate route to the standard edit; controls
// without a host get a plain WM_CHAR.
void Win32ViewBackend::SendCharToEdit(LPane& control, UInt8 character) {
  auto it = mControls.find(&control);
  if (it == mControls.end()) return;
  if (it->second.editHost != nullptr)
    ForwardCharToStandardEdit(it->second.hwnd, character);
  else
    SendMessageA(it->second.hwnd, WM_CHAR, character, 0);
}

void Win32ViewBackend::SetEditDrawColors(LPane& control, bool hasColors) {
  HWND hwnd = NativeControlOf(control);
  if (hwnd == nullptr) return;
  // The property only marks the field; WM_CTLCOLOREDIT asks the field itself for its colours.
  if (hasColors)
    SetPropA(hwnd, kEditDrawColorProp, reinterpret_cast<HANDLE>(1));
  else
    RemovePropA(hwnd, kEditDrawColorProp);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the whole list. The loop deletes position 0 as many times as there were items, since
// the rest move up after each deletion; an error result below zero ends it at once.
void Win32ViewBackend::SetPopupItems(LPane& control, const std::vector<std::vector<UInt8>>& items) {
  HWND hwnd = NativeControlOf(control);
  if (hwnd == nullptr) return;
  for (LRESULT count = SendMessageA(hwnd, CB_GETCOUNT, 0, 0); count > 0; --count)
    SendMessageA(hwnd, CB_DELETESTRING, 0, 0);
  // One item per call: the items were split at ';' already, and a NUL inside one would end it.
  for (const auto& item : items) {
    std::string text(item.begin(), item.end());
    // Without a NUL, find gives npos and the text is kept whole.
    text = text.substr(0, text.find('\0'));
    SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

// The index goes out as it came, without the shift by one that SetControlValue makes.
void Win32ViewBackend::SetPopupItemEnabled(LPane& control, SInt32 index, bool enabled) {
  if (HWND hwnd = NativeControlOf(control))
    SendMessageA(hwnd, kPopMenuEnableItem, WPARAM(index), enabled ? 1 : 0);
}

void Win32ViewBackend::Beep() { MessageBeep(MB_OK); }
