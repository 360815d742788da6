// The window procedures: Windows messages become the class library's events and calls. Keys reach
// the target commander only through WM_CHAR; keys Windows does not turn into characters are
// re-posted as WM_CHAR with the Mac character or the Mac key code (see PostMappedKey: the code
// then arrives shifted left by 8 bits in the event record's message).
#include "win32/WindowProcs_win32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/SystemColors.h"
#include "win32/CalvetGDI_win32.h"
#include "win32/EditSubclass_win32.h"
#include "win32/FloatingDrag_win32.h"
#include "win32/Menus_win32.h"
#include "win32/NativeWindows_win32.h"

const char kLWindowClassName[] = "LWindowClass";
const char kLDialogClassName[] = "LDialogClass";
const char kLFloaterClassName[] = "LFloaterClass";

HWND gFrameWindow = nullptr;
HWND gMDIClientWindow = nullptr;
bool gMDILayout = true;
HMENU gWindowsMenu = nullptr;
HACCEL gAcceleratorTable = nullptr;
bool gLargeFonts = false;
HFONT gUIFont = nullptr;
bool gCommandStatusDirty = false;
bool gApplicationActive = false;

namespace {

// Signed client or screen coordinates of a mouse message.
int XOf(LPARAM value) { return int(SInt16(LOWORD(value))); }
int YOf(LPARAM value) { return int(SInt16(HIWORD(value))); }

Win32AppHooks* gHooks = nullptr;
EventRecord gCurrentEvent{};
DWORD gLastFrameClickTime = 0;
POINT gLastFrameClickPoint{-10000, -10000};

// Whether Alt is down as the key messages this program's windows took left it. Under Wine a late
// focus or crossing event sets the key state back to the X server's, which never saw keys sent as
// input, between Alt's message and the press that follows it; the messages stand. A press's own
// message carries Shift and Ctrl but not Alt. Cleared when a window loses the focus and around the
// loops that take keys themselves (a menu's, a move or resize): the release then goes elsewhere.
bool gAltTaken = false;

void NoteAltMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) gAltTaken = true;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) gAltTaken = false;
      break;
    case WM_KILLFOCUS:
    case WM_ACTIVATEAPP:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
      gAltTaken = false;
      break;
    default:
      break;
  }
}

// Every key message the thread takes off its queue, whichever loop takes it (a modal dialog's, a
// menu's, a drag's) and whichever window it is for: an Alt released while a dialog's field has the
// focus must not stay noted down for the next press.
LRESULT CALLBACK NoteTakenKeys(int code, WPARAM removal, LPARAM message) {
  if (code == HC_ACTION && removal == PM_REMOVE) {
    const MSG& m = *reinterpret_cast<const MSG*>(message);
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) NoteAltMessage(m.message, m.wParam);
  }
  return CallNextHookEx(nullptr, code, removal, message);
}

constexpr int kMDIClientId = 3244;
// Common-control values (commctrl.h): tool bar notifications, the tool tip text request, and the
// tool bar's size-yourself message.
constexpr int kToolBarFirstNotify = -720, kToolBarLastNotify = -700;
constexpr int kToolTipTextRequest = -520;
constexpr UINT kToolBarAutoSize = WM_USER + 33;  // TB_AUTOSIZE
constexpr UINT kFirstMDIChildId = 502;
constexpr WORD kFirstSystemCommand = 0xF000;  // SC_SIZE, the lowest system-menu command
constexpr UINT kMsgFloatersOnTop = WM_USER + 57;

enum : UInt16 {
  kNullEvent = 0,
  kMouseDown = 1,
  kMouseUp = 2,
  kKeyDown = 3,
  kKeyUp = 4,
  kAutoKey = 5,
  kUpdateEvt = 6,
  kActivateEvt = 8,
  kOSEvt = 15
};

void FlushTabletPackets() {
  if (gHooks != nullptr) gHooks->FlushTabletPackets();
}

bool NoMouseButtonDown(WPARAM keys) { return (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0; }

void MarkCommandStatusDirty() {
  gCommandStatusDirty = true;
  LCommander::SetUpdateCommandStatus(true);
}

LCommander* TargetCommander() {
  if (LCommander* target = LCommander::GetTarget()) return target;
  return gHooks != nullptr ? gHooks->TopCommander() : nullptr;
}

// A key the program posts itself as WM_CHAR: lParam carries bits 31 and 30 (a key released, which
// no typed character has), whether wParam is a key code rather than a character, and the
// modifiers down when the key was pressed, since the key is handled later, when the user may
// have let them go.
constexpr UInt32 kPostedKey = 0xC0000000u, kPostedKeyCode = 1, kPostedShift = 2, kPostedControl = 4,
                 kPostedAlt = 8;

void DeliverChar(WPARAM wParam, LPARAM lParam) {
  EventRecord& event = gCurrentEvent;
  event.what = kKeyDown;
  const UInt32 posted = UInt32(lParam);
  if ((posted & kPostedKey) != kPostedKey) {
    event.message = UInt32(wParam);
    if (LCommander* target = TargetCommander()) target->ProcessKeyPress(event);
    return;
  }
  event.message = (posted & kPostedKeyCode) != 0 ? UInt32(wParam) << 8 : UInt32(wParam);
  const bool shift = (posted & kPostedShift) != 0, control = (posted & kPostedControl) != 0,
             alt = (posted & kPostedAlt) != 0;
  event.modifiers = UInt16((event.modifiers & ~(shiftKey | cmdKey | optionKey)) |
                           (shift ? shiftKey : 0) | (control ? cmdKey : 0) | (alt ? optionKey : 0));
  StKeyEventModifiers pressedWith(shift, control, alt);
  if (LCommander* target = TargetCommander()) target->ProcessKeyPress(event);
}

// The modifiers are read as of the key's own message (GetKeyState), Alt from its flag too.
void PostMappedKey(HWND hwnd, UInt32 code, bool alt = false) {
  UInt32 posted = kPostedKey | (code > 256 ? kPostedKeyCode : 0);
  if (GetKeyState(VK_SHIFT) < 0) posted |= kPostedShift;
  if (GetKeyState(VK_CONTROL) < 0) posted |= kPostedControl;
  if (alt || GetKeyState(VK_MENU) < 0) posted |= kPostedAlt;
  PostMessageA(hwnd, WM_CHAR, WPARAM(code), LPARAM(SInt32(posted)));
}

// Cursors that depend on the keys change at once: the modifiers' and Caps Lock's, and a tool's
// chosen by its key (the refresh is posted behind the key's character, which chooses it).
void RefreshCursorForKey() {
  POINT pt;
  GetCursorPos(&pt);
  HWND under = WindowFromPoint(pt);
  if (under == gFrameWindow && under != nullptr) {
    POINT client = pt;
    ScreenToClient(gFrameWindow, &client);
    if (HWND child = ChildWindowFromPoint(gFrameWindow, client)) under = child;
  }
  // Only the program's own windows: another program's would take it for its own.
  if (under != nullptr && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId())
    PostMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), HTCLIENT);
}

bool AltHeld(LPARAM lParam) { return (lParam & (1 << 29)) != 0 || GetAsyncKeyState(VK_MENU) < 0; }

bool HandleAltKey(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // F10 comes as a system key (it would enter the menu bar); the program's windows take it as
  // a key of their own.
  if (wParam == VK_F10 && !AltHeld(lParam)) {
    PostMappedKey(hwnd, MapVirtualKeyToMac(VK_F10));
    return true;
  }
  if (!AltHeld(lParam)) return false;
  const UInt32 code = MapAltKeyToMac(UInt32(wParam));
  if (code == 0) return false;
  PostMappedKey(hwnd, code, true);
  return true;
}

// The menu windows this thread shows, front one first.
std::vector<HWND> OpenMenuWindows() {
  std::vector<HWND> menus;
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[16] = {};
    if (IsWindowVisible(w) && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() &&
        GetClassNameA(w, name, sizeof name) && std::strcmp(name, "#32768") == 0)
      menus.push_back(w);
  }
  return menus;
}

// Puts each visible floating window back on top, from the back one to the front one, so that
// their order among themselves stays: out of the topmost band and into it again, since a window
// already first in the list would not be stacked again. Wine keeps them above the frame in its
// own window list, but on its own desktop (no window manager) its X11 driver stacks the screen's
// windows apart from that list: every focus change raises the top-level window taking the keys,
// the frame too, over every other on the screen, while the list still has the floating windows in
// front (a click still reaches them). Not while a modal window holds the front: its rules keep the
// floating windows below it then.
void KeepFloatingWindowsOnTop() {
  static bool busy = false;  // moving them may bring the frame's own notice again
  if (busy || UWindowLayers::IsInModalPhase()) return;
  busy = true;
  ViewBackend& backend = Win32ViewBackend::Get();
  std::vector<LWindow*> windows = backend.WindowsFrontToBack();
  bool raised = false;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if ((*it)->IsFloating() && backend.IsNativeVisible(**it)) {
      backend.SetNativeTopmost(**it, false);
      backend.SetNativeTopmost(**it, true);
      raised = true;
    }
  // A menu opened by the click that raised the frame may be open now (its loop handles this
  // notice): it goes back over the palettes raised, the back one first.
  const std::vector<HWND> menus = raised ? OpenMenuWindows() : std::vector<HWND>();
  for (auto it = menus.rbegin(); it != menus.rend(); ++it)
    SetWindowPos(*it, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  busy = false;
}

// A window inside the frame (the frame, a document window, a control in one) is about to take the
// keys. The focus change itself raises the frame over the floating windows on the screen (see
// KeepFloatingWindowsOnTop), with no change of the window order and no activation to tell of it:
// Windows > Composite from the menu bar, the end of a dialog, a new document window. They go back
// on top once the change is through. A message box or a dialog taking the keys stays over them.
LRESULT CALLBACK NoteFocusChange(int code, WPARAM gaining, LPARAM lParam) {
  if (code == HCBT_SETFOCUS && gaining != 0 && gFrameWindow != nullptr &&
      GetAncestor(reinterpret_cast<HWND>(gaining), GA_ROOT) == gFrameWindow)
    PostMessageA(gFrameWindow, kMsgFloatersOnTop, 0, 0);
  return CallNextHookEx(nullptr, code, gaining, lParam);
}

LRESULT FrameDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMDILayout() && gMDIClientWindow != nullptr)
    return DefFrameProcA(hwnd, gMDIClientWindow, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The RCDATA tables, loaded once.
struct CommandPair {
  SInt32 menuId;
  SInt32 command;
};
const std::vector<CommandPair>& CommandMap() {
  static std::vector<CommandPair> table;
  static bool loaded = false;
  if (loaded) return table;
  loaded = true;
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (found == nullptr) return table;
  HGLOBAL data = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const auto* bytes = static_cast<const UInt8*>(LockResource(data));
  if (bytes == nullptr) return table;
  // Pairs of little-endian 32-bit values up to a zero id; a table cut short ends where it stops.
  for (DWORD at = 0; at + 8 <= size; at += 8) {
    SInt32 id, command;
    std::memcpy(&id, bytes + at, 4);
    std::memcpy(&command, bytes + at + 4, 4);
    if (id == 0) break;
    table.push_back({id, command});
  }
  return table;
}

struct AlternateText {
  SInt32 command;
  std::string normal;
  std::string alternate;
};
const std::vector<AlternateText>& AlternateTexts() {
  static std::vector<AlternateText> table;
  static bool loaded = false;
  if (loaded) return table;
  loaded = true;
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(129), MAKEINTRESOURCEA(10));
  if (found == nullptr) return table;
  HGLOBAL data = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const auto* bytes = static_cast<const char*>(LockResource(data));
  if (bytes == nullptr) return table;
  DWORD at = 0;
  auto readText = [&](std::string& out) {
    const DWORD start = at;
    while (at < size && bytes[at] != 0) ++at;
    if (at >= size) return false;
    out.assign(bytes + start, at - start);
    ++at;
    return true;
  };
  while (at + 4 <= size) {
    AlternateText entry;
    std::memcpy(&entry.command, bytes + at, 4);
    at += 4;
    if (entry.command == 0) break;
    if (!readText(entry.normal) || !readText(entry.alternate)) break;
    table.push_back(entry);
  }
  return table;
}

// The item last highlighted in the bar's menus and whether Alt was down at the input that
// highlighted it (its letter, an arrow, the pointer): the chosen item's command runs with Alt as it
// was then. By the time the command runs Alt can read otherwise (under Wine a late focus event puts
// the keys back up).
struct MenuChoice {
  bool set = false;
  WORD id = 0;
  bool alt = false;
};
MenuChoice gMenuChoice;

bool HasAlternateText(SInt32 command) {
  for (const AlternateText& entry : AlternateTexts())
    if (entry.command == command) return true;
  return false;
}

void ClickWith(HWND hwnd, LWindow& window, WPARAM wParam, LPARAM lParam, int which) {
  HDC dc = GetDC(hwnd);
  TCalvetGDI::Get().SetDC(hwnd, dc);
  SMouseDownEvent event{};
  event.whereWindow = Point{SInt16(YOf(lParam)), SInt16(XOf(lParam))};
  event.whereLocal = event.whereWindow;
  event.macEvent = gCurrentEvent;
  event.macEvent.what = kMouseDown;
  event.delaySelect = false;
  event.macEvent.modifiers |= PressModifiers(wParam);
  if (which == 1) event.macEvent.modifiers |= controlKey;  // only a right click sets it
  POINT cursor;
  const DWORD pos = GetMessagePos();
  cursor.x = XOf(pos);
  cursor.y = YOf(pos);
  ScreenToClient(hwnd, &cursor);
  window.AdjustCursor(Point{SInt16(cursor.y), SInt16(cursor.x)}, event.macEvent);
  MarkCommandStatusDirty();
  try {
    if (which == 0)
      window.HandleClick(event);
    else if (which == 1)
      window.HandleContextClick(event);
    else
      window.HandleMiddleClick(event);
  } catch (...) {
    TCalvetGDI::Get().ReleaseDC(dc);
    ReleaseDC(hwnd, dc);
    throw;
  }
  TCalvetGDI::Get().ReleaseDC(dc);
  ReleaseDC(hwnd, dc);
}

void PaintWindow(HWND hwnd, LWindow* window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  TCalvetGDI::Get().SetDC(hwnd, dc);
  if (window != nullptr) {
    const Rect area{SInt16(paint.rcPaint.top), SInt16(paint.rcPaint.left),
                    SInt16(paint.rcPaint.bottom), SInt16(paint.rcPaint.right)};
    // The window's port is the current Toolbox port while it draws.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    CGrafPtr port = WindowPortOf(*window);
    if (port != nullptr) SetGWorld(port, nullptr);
    try {
      window->UpdatePort(&area);
    } catch (...) {
      if (port != nullptr) SetGWorld(savedPort, savedDevice);
      TCalvetGDI::Get().ReleaseDC(dc);
      EndPaint(hwnd, &paint);
      throw;
    }
    if (port != nullptr) SetGWorld(savedPort, savedDevice);
  }
  TCalvetGDI::Get().ReleaseDC(dc);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  EndPaint(hwnd, &paint);
}

// The brush of the last WM_CTLCOLOREDIT answered with a field's own colour.
HBRUSH gEditBackBrush = nullptr;

// A field marked with the draw-colour property paints its background in its own colours: the
// focused one while the edit has the focus. Null when the system's colours stand.
HBRUSH EditBackgroundBrush(HDC dc, HWND edit) {
  if (GetPropA(edit, kEditDrawColorProp) == nullptr) return nullptr;
  auto* field = dynamic_cast<LEditText*>(PaneOfNativeControl(edit));
  LEditDrawColors* colors = field != nullptr ? field->GetDrawColorObject() : nullptr;
  if (colors == nullptr) return nullptr;
  const RGBColor* c = GetFocus() == edit ? colors->FocusedColor() : colors->UnfocusedColor();
  if (c == nullptr) return nullptr;
  const COLORREF colour = RGB(c->red >> 8, c->green >> 8, c->blue >> 8);
  if (gEditBackBrush != nullptr) DeleteObject(gEditBackBrush);
  gEditBackBrush = CreateSolidBrush(colour);
  SetBkColor(dc, colour);
  return gEditBackBrush;
}

constexpr UINT kOwnerDrawnCombo16 = 4400, kOwnerDrawnCombo12 = 4401;

// An item of an owner-drawn combo box: "-" is a line through the middle; a selected item is the
// highlight colour with white text, any other white with text in RGB 8, 0, 0.
void DrawComboItem(const DRAWITEMSTRUCT& item) {
  char text[256] = {};
  const LRESULT length = SendMessageA(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
  if (length >= 0 && length < LRESULT(sizeof text))
    SendMessageA(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HBRUSH fill = CreateSolidBrush(selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255));
  FillRect(dc, &r, fill);
  DeleteObject(fill);
  if (std::strcmp(text, "-") == 0) {
    const int middle = (r.top + r.bottom) / 2;
    MoveToEx(dc, r.left, middle, nullptr);
    LineTo(dc, r.right, middle);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(8, 0, 0));
  r.left += 5;
  DrawTextA(dc, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool HandleControlCommand(LWindow& window, WORD id, WORD code, HWND control) {
  LPane* pane = PaneOfNativeControl(control);
  switch (id) {
    case 4400:
    case 4401:
      if (code == CBN_SELCHANGE)
        if (auto* popup = dynamic_cast<LPopupButton*>(pane)) {
          popup->SelectionChanged(SInt32(SendMessageA(control, CB_GETCURSEL, 0, 0)));
          return true;
        }
      break;
    case 4403:
      if (code == BN_CLICKED)
        if (auto* button = dynamic_cast<LPushButton*>(pane)) {
          LPane::SetLastPaneClicked(button);
          button->SimulateHotSpotClick(1);
          return true;
        }
      break;
    case 4404:
      if (code == BN_CLICKED)
        if (auto* radio = dynamic_cast<LRadioButton*>(pane)) {
          radio->SetValue(1);
          return true;
        }
      break;
    case 4405:
      if (code == BN_CLICKED)
        if (auto* box = dynamic_cast<LCheckBox*>(pane)) {
          box->Toggle();
          return true;
        }
      break;
    case 4410:
      if (code == EN_UPDATE)
        if (auto* edit = dynamic_cast<LEditText*>(pane)) {
          edit->UserChangedText();
          return true;
        }
      break;
    default:
      break;
  }
  if ((id == IDOK || id == IDCANCEL) && (code == 0 || code == 1)) {
    EventRecord key = gCurrentEvent;
    key.what = kKeyDown;
    key.message = id == IDOK ? 13 : (0x35 << 8) | 0x1B;
    window.ProcessKeyPress(key);
    return true;
  }
  (void)window;
  return false;
}

// Restore in a maximised document's system menu, which sits in the frame's menu bar, comes to the
// frame; a frame that is neither maximised nor minimised has nothing to restore of its own, so it
// is the document's. True when a document was restored.
bool RestoreMaximisedDocumentFor(HWND hwnd) {
  if (IsZoomed(hwnd) || IsIconic(hwnd) || gMDIClientWindow == nullptr) return false;
  BOOL maximised = FALSE;
  const auto active = reinterpret_cast<HWND>(
      SendMessageA(gMDIClientWindow, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
  if (active == nullptr || !maximised) return false;
  SendMessageA(gMDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
  return true;
}

LRESULT ClassWindowProcInner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  NoteAltMessage(message, wParam);
  LWindow* window = WindowOfNative(hwnd);
  switch (message) {
    case WM_CHAR:
      DeliverChar(wParam, lParam);
      return 0;
    case WM_KEYDOWN: {
      if (wParam >= 33 && wParam <= 186)
        if (const UInt32 code = MapVirtualKeyToMac(UInt32(wParam))) PostMappedKey(hwnd, code);
      RefreshCursorForKey();
      break;
    }
    case WM_SYSKEYDOWN:
      RefreshCursorForKey();
      if (HandleAltKey(hwnd, wParam, lParam)) return 0;
      break;
    case WM_SYSKEYUP:
      RefreshCursorForKey();
      if (wParam == VK_F10) return 0;  // taken on the way down: no menu bar
      break;
    case WM_KEYUP:
      RefreshCursorForKey();
      break;
    case WM_LBUTTONDOWN:
      if (window == nullptr) break;
      SetCapture(hwnd);
      ClickWith(hwnd, *window, wParam, lParam, 0);
      return 0;
    case WM_RBUTTONDOWN:
      if (window == nullptr || !window->HasAttribute(windAttr_Enabled)) break;
      ClickWith(hwnd, *window, wParam, lParam, 1);
      return 0;
    case WM_MBUTTONDOWN:
      if (window == nullptr || !window->HasAttribute(windAttr_Enabled)) break;
      ClickWith(hwnd, *window, wParam, lParam, 2);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) {
        ReleaseCapture();
        FlushTabletPackets();
      }
      FlushTabletPackets();
      if (LPane* pane = LPane::GetLastPaneClicked()) {
        EventRecord up = gCurrentEvent;
        up.what = kMouseUp;
        pane->EventMouseUp(up);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (NoMouseButtonDown(wParam)) FlushTabletPackets();
      break;
    case WM_SETCURSOR:
      if (window != nullptr && LOWORD(lParam) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        HWND child = ChildWindowFromPointEx(
            hwnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if ((child == hwnd || child == nullptr) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) &&
            window->IsWindowActive() && window->PointIsInFrame(pt.x, pt.y)) {
          window->AdjustCursor(Point{SInt16(pt.y), SInt16(pt.x)}, gCurrentEvent);
          return 1;
        }
      }
      break;
    case WM_NCHITTEST:
      if (window != nullptr && window->HasAttribute(windAttr_SizeBox)) {
        POINT pt{XOf(lParam), YOf(lParam)};
        ScreenToClient(hwnd, &pt);
        RECT client;
        GetClientRect(hwnd, &client);
        if (pt.x >= client.right - 15 && pt.x < client.right && pt.y >= client.bottom - 15 &&
            pt.y < client.bottom)
          return HTBOTTOMRIGHT;
      }
      break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (window != nullptr && window->IsFloating() && wParam == HTCAPTION) {
        DragFloatingWindow(hwnd, lParam);
        return 0;
      }
      break;
    case WM_PAINT:
      PaintWindow(hwnd, window);
      return 0;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (window != nullptr &&
          HandleControlCommand(*window, id, code, reinterpret_cast<HWND>(lParam)))
        return 0;
      if (code == 0 || code == 1) {
        MarkCommandStatusDirty();
        if (LCommander* target = TargetCommander())
          target->ProcessCommand(CommandT(MenuIdOfCommandWord(id)), nullptr);
        return 0;
      }
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (auto* bar =
              dynamic_cast<LScrollBar*>(PaneOfNativeControl(reinterpret_cast<HWND>(lParam)))) {
        HDC dc = GetDC(hwnd);
        TCalvetGDI::Get().SetDC(hwnd, dc);
        bar->HandleNativeScroll(SInt16(LOWORD(wParam)), SInt32(SInt16(HIWORD(wParam))));
        TCalvetGDI::Get().ReleaseDC(dc);
        ReleaseDC(hwnd, dc);
        return 0;
      }
      break;
    case WM_SYSCOMMAND: {
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_RESTORE && RestoreMaximisedDocumentFor(hwnd)) return 0;
      if (command == SC_KEYMENU && lParam >= '0' && lParam <= '9') return 0;
      if (command == SC_KEYMENU && GetParent(hwnd) != gMDIClientWindow &&
          gMDIClientWindow != nullptr) {
        SetFocus(gMDIClientWindow);
        PostMessageA(gMDIClientWindow, WM_SYSCOMMAND, wParam, lParam);
        return 0;
      }
      if (window != nullptr) {
        if (command == SC_MINIMIZE)
          window->MinimizeWindow();
        else if (command == SC_MAXIMIZE)
          window->MaximizeWindow();
        else if (command == SC_RESTORE)
          window->RestoreWindow();
      }
      break;
    }
    case WM_INITMENU:
      if (gHooks != nullptr && gCommandStatusDirty) gHooks->UpdateMenus();
      break;
    case WM_NCACTIVATE:
      return 1;  // the caption follows the class library's activity, drawn by kMsgCaptionActivity
    case kMsgCaptionActivity: {
      const bool active = wParam != 0 && IsWindowVisible(hwnd);
      return DefaultWindowProcFor(hwnd, WM_NCACTIVATE, active, 0);
    }
    case WM_MDIACTIVATE:
      if (window != nullptr && !window->IsFloating()) {
        if (reinterpret_cast<HWND>(lParam) == hwnd) {
          window->ActivateWindow();
          MarkCommandStatusDirty();
          PostMessageA(hwnd, kMsgCaptionActivity, 1, 0);
        } else if (reinterpret_cast<HWND>(wParam) == hwnd) {
          window->DeactivateWindow();
          PostMessageA(hwnd, kMsgCaptionActivity, 0, 0);
        }
      }
      break;
    case WM_ACTIVATE:
      if (window != nullptr && (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE)) {
        UWindowLayers::ActivateWindowInLayer(*window);
        MarkCommandStatusDirty();
      }
      break;
    case WM_SHOWWINDOW:
      if (wParam && gMDIClientWindow != nullptr && GetParent(hwnd) == gMDIClientWindow)
        SetFocus(hwnd);
      break;
    case WM_SIZE:
      if (window != nullptr) {
        if (HWND bar = static_cast<HWND>(window->GetNativeBottomBar())) {
          RECT r;
          GetWindowRect(bar, &r);
          const int barHeight = r.bottom - r.top;
          MoveWindow(bar, 0, HIWORD(lParam) - barHeight, LOWORD(lParam), barHeight, TRUE);
        }
        if (HWND bar = static_cast<HWND>(window->GetNativeToolBar()))
          SendMessageA(bar, kToolBarAutoSize, 0, 0);
        if (wParam != SIZE_MINIMIZED) {
          // The port follows the client area first, so drawing in the resize reaches all of it.
          if (CGrafPtr port = GetNativeWindowPort(hwnd))
            ResizeWindowPort(port, SInt16(std::max<int>(LOWORD(lParam), 1)),
                             SInt16(std::max<int>(HIWORD(lParam), 1)));
          window->NativeResized(SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam)));
        }
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<NMHDR*>(lParam);
      const int code = header != nullptr ? int(header->code) : 0;
      if (window != nullptr && ((code >= kToolBarFirstNotify && code <= kToolBarLastNotify) ||
                                code == kToolTipTextRequest))
        return LRESULT(window->HandleNativeNotify(code, reinterpret_cast<void*>(lParam)));
      break;
    }
    case WM_GETMINMAXINFO:
      if (window != nullptr && window->HasAttribute(windAttr_Resizable)) {
        // A document's maximized size and place come from the MDI default: the frame's client
        // area, the caption and borders outside it.
        if (IsMDIChildKind(hwnd)) DefaultWindowProcFor(hwnd, message, wParam, lParam);
        RECT probe{0, 0, 50, 50};
        AdjustWindowRectEx(&probe, DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
        const LONG extraW = (probe.right - probe.left) - 50,
                   extraH = (probe.bottom - probe.top) - 50;
        Rect limits;
        window->GetMinMaxSize(limits);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{limits.left + extraW, limits.top + extraH};
        info->ptMaxTrackSize = POINT{limits.right + extraW, limits.bottom + extraH};
        if (IsMDIChildKind(hwnd)) {
          // Maximized, it keeps the MDI default's size and place: the window's own limits (16000
          // pixels for a picture's) would make it far larger than the screen, its port with it.
          info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, info->ptMaxSize.x);
          info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, info->ptMaxSize.y);
        } else {
          info->ptMaxSize = info->ptMaxTrackSize;
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      if (window != nullptr) {
        window->ObeyCommand(cmd_Close, nullptr);
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!IsMDIChildKind(hwnd) && pos->hwndInsertAfter == nullptr &&
          (pos->flags & SWP_NOZORDER) == 0)
        return 0;
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_COMBOBOX &&
          (item->CtlID == kOwnerDrawnCombo16 || item->CtlID == kOwnerDrawnCombo12)) {
        item->itemHeight = item->CtlID == kOwnerDrawnCombo16 ? 16 : 12;
        return 1;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_COMBOBOX && item->itemID != UINT(-1)) {
        DrawComboItem(*item);
        return 1;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
      if (HBRUSH brush =
              EditBackgroundBrush(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
        return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_SYSCOLORCHANGE:
      LoadSystemColors();
      break;
    case WM_DISPLAYCHANGE:
      LoadSystemColors();
      ForgetNativeScreenFormat();
      RealizeAppPalette(hwnd, true);
      break;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(wParam) != hwnd) RealizeAppPalette(hwnd, true);
      break;
    case WM_QUERYNEWPALETTE:
      return RealizeAppPalette(hwnd, false) ? 1 : 0;
    default:
      break;
  }
  return DefaultWindowProcFor(hwnd, message, wParam, lParam);
}

LRESULT FrameWindowProcInner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  NoteAltMessage(message, wParam);
  switch (message) {
    case WM_CREATE:
      if (IsMDILayout()) {
        CLIENTCREATESTRUCT client{};
        // No menu lists the document windows: the Windows menu holds the palettes and views.
        client.hWindowMenu = nullptr;
        client.idFirstChild = kFirstMDIChildId;
        gMDIClientWindow = CreateWindowExA(
            0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 0,
            0, hwnd, reinterpret_cast<HMENU>(INT_PTR(kMDIClientId)), GetModuleHandleA(nullptr),
            &client);
        if (gMDIClientWindow != nullptr) ShowWindow(gMDIClientWindow, SW_SHOW);
      }
      gFrameWindow = hwnd;
      SetFloatingDragFrameWindow(hwnd);
      return 0;
    case WM_CHAR:
      DeliverChar(wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      RefreshCursorForKey();
      break;
    case WM_SYSKEYDOWN:
      RefreshCursorForKey();
      if (HandleAltKey(hwnd, wParam, lParam)) return 0;
      break;
    case WM_SYSKEYUP:
      RefreshCursorForKey();
      if (wParam == VK_F10) return 0;  // taken on the way down: no menu bar
      break;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (code != 0 && code != 1 && code != 0xFFFF) break;
      if (id == 500 && gMDIClientWindow != nullptr) {
        SendMessageA(gMDIClientWindow, WM_MDICASCADE, 0, 0);
        return 0;
      }
      if (id == 501 && gMDIClientWindow != nullptr) {
        SendMessageA(gMDIClientWindow, WM_MDITILE, 0, 0);
        return 0;
      }
      if (id == 550) {
        gCurrentEvent.modifiers = cmdKey | shiftKey;
        PostMessageA(hwnd, WM_CHAR, 0x60, 0);
        return 0;
      }
      if (id >= kFirstMDIChildId && id < kFirstMDIChildId + 100) break;  // the MDI window list
      // The system menu and the buttons of a maximised document in the menu bar: the MDI frame
      // hands them to that document.
      if (id >= kFirstSystemCommand) break;
      MarkCommandStatusDirty();
      const MenuChoice choice = gMenuChoice;
      gMenuChoice = MenuChoice{};
      const SInt32 command = MapMenuCommandNumber(MenuIdOfCommandWord(id));
      LCommander* target = TargetCommander();
      if (target == nullptr) return 0;
      if (code == 0 && lParam == 0 && choice.set && choice.id == id && HasAlternateText(command)) {
        StKeyEventModifiers asChosen(IsVirtualKeyDown(VK_SHIFT), IsVirtualKeyDown(VK_CONTROL),
                                     choice.alt);
        target->ProcessCommand(command, nullptr);
        return 0;
      }
      target->ProcessCommand(command, nullptr);
      return 0;
    }
    case WM_INITMENU:
      // Every opening of the bar's menus comes here, Alt and a letter pressed in a document
      // window too (its default handling opens the bar without a SC_KEYMENU to the frame).
      gMenuChoice = MenuChoice{};
      if (wParam != 0 && reinterpret_cast<HMENU>(wParam) == GetMenu(hwnd))
        SetAlternateMenuTexts(reinterpret_cast<HMENU>(wParam));
      break;
    case WM_MENUCHAR:
      if (lParam != 0 && (HIWORD(wParam) & MF_SYSMENU) == 0) {
        const LRESULT kept =
            KeptLetterMenuChar(reinterpret_cast<HMENU>(lParam), char(LOWORD(wParam)));
        if (HIWORD(kept) == MNC_EXECUTE) return kept;
      }
      break;
    case WM_MENUSELECT: {
      const UINT flags = HIWORD(wParam);
      if (lParam != 0 && flags != 0xFFFF && (flags & (MF_POPUP | MF_SYSMENU)) == 0)
        gMenuChoice = MenuChoice{true, LOWORD(wParam), GetKeyState(VK_MENU) < 0};
      break;
    }
    case WM_SYSCOMMAND: {
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_RESTORE && RestoreMaximisedDocumentFor(hwnd)) return 0;
      if (command == SC_KEYMENU && lParam >= '0' && lParam <= '9') return 0;
      if (command == SC_MOUSEMENU || command == SC_KEYMENU) {
        if (gHooks != nullptr) gHooks->UpdateMenus();
        HMENU menu = GetMenu(hwnd);
        if (menu != nullptr && gMDIClientWindow != nullptr &&
            GetWindow(gMDIClientWindow, GW_CHILD) != nullptr)
          for (UINT id = 500; id <= 512; ++id) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
        gMenuChoice = MenuChoice{};
        if (menu != nullptr) SetAlternateMenuTexts(menu);
      }
      break;
    }
    case WM_ACTIVATEAPP:
      if (wParam) {
        gApplicationActive = true;
        if (gHooks != nullptr && gHooks->IsApplicationRunning())
          gHooks->ResumeApplication(gCurrentEvent);
        if (IsMDILayout()) FrameDefault(hwnd, WM_NCACTIVATE, 1, 0);
      } else {
        gApplicationActive = false;
        if (gHooks != nullptr) gHooks->SuspendApplication(gCurrentEvent);
        if (IsMDILayout()) FrameDefault(hwnd, WM_NCACTIVATE, 0, 0);
      }
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case kMsgCaptionActivity:
      if (IsMDILayout()) return FrameDefault(hwnd, WM_NCACTIVATE, wParam, 0);
      return DefWindowProcA(hwnd, WM_NCACTIVATE, wParam, 0);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) return 0;
      // The frame active again after a dialog or another program: the desktop raises it over
      // the palettes once the activation is through, and they go back on top after it.
      PostMessageA(hwnd, kMsgFloatersOnTop, 0, 0);
      break;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      PostMessageA(hwnd, WM_COMMAND, cmd_Quit, 0);
      return 0;
    case WM_COPYDATA: {
      // Answered with true whatever it carries.
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (copy == nullptr || copy->dwData != kSecondInstanceCopyData) return 1;
      // The bit of value 2 is set for a minimised frame and for a maximised one.
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      if (GetWindowPlacement(hwnd, &placement) && (placement.showCmd & 2) != 0)
        ShowWindow(hwnd, SW_RESTORE);
      if (gHooks != nullptr) gHooks->OpenFromSecondInstance(copy->lpData, copy->cbData);
      return 1;
    }
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_LBUTTONDOWN || LOWORD(wParam) == WM_RBUTTONDOWN)
        PostMessageA(hwnd, kMsgFloatersOnTop, 0, 0);
      if ((LOWORD(wParam) == WM_LBUTTONDOWN || LOWORD(wParam) == WM_RBUTTONDOWN) &&
          gApplicationActive) {
        POINT pt{XOf(lParam), YOf(lParam)};
        ClientToScreen(hwnd, &pt);
        const DWORD now = GetMessageTime();
        const bool onClient =
            gMDIClientWindow != nullptr && WindowFromPoint(pt) == gMDIClientWindow;
        const bool quick = now - gLastFrameClickTime <= GetDoubleClickTime();
        const bool close =
            std::abs(pt.x - gLastFrameClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
            std::abs(pt.y - gLastFrameClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
        gLastFrameClickTime = now;
        gLastFrameClickPoint = pt;
        if (onClient && quick && close) {
          gLastFrameClickTime = 0;
          gLastFrameClickPoint = POINT{-10000, -10000};
          if (LCommander* target = TargetCommander()) target->ProcessCommand(cmd_Open, nullptr);
        }
      }
      break;
    case WM_MOUSEMOVE:
      if (NoMouseButtonDown(wParam)) FlushTabletPackets();
      break;
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = FrameDefault(hwnd, message, wParam, lParam);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos != nullptr && (pos->flags & SWP_NOZORDER) == 0)
        PostMessageA(hwnd, kMsgFloatersOnTop, 0, 0);
      return result;
    }
    case WM_MOUSEACTIVATE:
    case WM_NCLBUTTONDOWN:
      // The desktop raises the frame once the click is through: put the palettes back after it.
      PostMessageA(hwnd, kMsgFloatersOnTop, 0, 0);
      break;
    case kMsgFloatersOnTop:
      KeepFloatingWindowsOnTop();
      return 0;

    default:
      break;
  }
  return FrameDefault(hwnd, message, wParam, lParam);
}

}  // namespace

void SetWin32AppHooks(Win32AppHooks* hooks) { gHooks = hooks; }
Win32AppHooks* GetWin32AppHooks() { return gHooks; }

HFONT Win32ControlFont() {
  return gUIFont != nullptr ? gUIFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

EventRecord& CurrentEventRecord() { return gCurrentEvent; }
bool CurrentEventIsPress() { return gCurrentEvent.what == kMouseDown; }

void FillEventRecordFromMSG(const MSG& msg, EventRecord& out) {
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      out.what = kMouseDown;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      out.what = kMouseUp;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
      out.what = (msg.lParam & (1 << 30)) != 0 ? kAutoKey : kKeyDown;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      out.what = kKeyUp;
      break;
    case WM_PAINT:
      out.what = kUpdateEvt;
      break;
    case WM_ACTIVATE:
      out.what = kActivateEvt;
      break;
    case WM_ACTIVATEAPP:
      out.what = kOSEvt;
      break;
    default:
      out.what = kNullEvent;
      break;
  }
  out.message = UInt32(msg.wParam);
  out.when = UInt32(UInt64(msg.time) * 60 / 1000);
  out.where = Point{SInt16(msg.pt.y), SInt16(msg.pt.x)};
  out.modifiers = CurrentModifierKeys();
}

UInt16 CurrentModifierKeys() {
  UInt16 modifiers = 0;
  const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (GetKeyState(primary) < 0) modifiers |= btnState;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= cmdKey;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= shiftKey;
  if ((GetKeyState(VK_CAPITAL) & 1) != 0 || GetKeyState(VK_CAPITAL) < 0) modifiers |= alphaLock;
  if (GetKeyState(VK_MENU) < 0) modifiers |= optionKey;
  return modifiers;
}

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return FrameWindowProcInner(window, message, wParam, lParam);
  } catch (const LException&) {
    return 0;
  }
}

LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return ClassWindowProcInner(window, message, wParam, lParam);
  } catch (const LException&) {
    return 0;
  }
}

bool RegisterClassLibraryWindowClasses(HINSTANCE instance) {
  struct ClassRow {
    const char* name;
    int background;
  };
  const ClassRow rows[] = {{kLWindowClassName, COLOR_WINDOW},
                           {kLDialogClassName, COLOR_BTNFACE},
                           {kLFloaterClassName, COLOR_BTNFACE}};
  bool ok = true;
  for (const ClassRow& row : rows) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(instance, row.name, &existing)) continue;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = ClassWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(128));
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(150));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(row.background + 1));
    wc.lpszClassName = row.name;
    ok = RegisterClassExA(&wc) != 0 && ok;
  }
  return ok;
}

UInt32 MapVirtualKeyToMac(UInt32 virtualKey) {
  static const UInt32 kFunctionKeys[12] = {0x7A7A, 0x7878, 0x6363, 0x7676, 0x6060, 0x6161,
                                           0x6262, 0x6464, 0x6565, 0x6D6D, 0x6767, 0x6F6F};
  if (virtualKey < 33 || virtualKey > 186) return 0;
  switch (virtualKey) {
    case VK_PRIOR:
      return 11;
    case VK_NEXT:
      return 12;
    case VK_END:
      return 4;
    case VK_HOME:
      return 1;
    case VK_LEFT:
      return 28;
    case VK_UP:
      return 30;
    case VK_RIGHT:
      return 29;
    case VK_DOWN:
      return 31;
    case VK_DELETE:
      return 8;
    case 185:
      return 58;
    case VK_OEM_1:
      return 59;
    default:
      break;
  }
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return kFunctionKeys[virtualKey - VK_F1];
  if (virtualKey == VK_F15) return 0x7171;  // the rotospline preview's second key
  return 0;
}

UInt32 MapAltKeyToMac(UInt32 virtualKey) {
  switch (virtualKey) {
    case '1':
      return 0xC1;
    case '2':
      return 0xAA;
    case '3':
      return 0xA3;
    case '4':
      return 0xA2;
    case '5':
      return 0xB0;
    case '6':
      return 0xA4;
    case '7':
      return 0xA0;
    case 'O':
      return 0xAF;
    case 'S':
      return 0xA7;
    case VK_F9:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return MapVirtualKeyToMac(virtualKey);
    default:
      return 0;
  }
}

SInt32 MenuIdOfCommandWord(WORD id) {
  return id >= 0x8000 && id < kFirstSystemCommand ? SInt32(SInt16(id)) : SInt32(id);
}

SInt32 MapMenuCommandNumber(SInt32 menuId) {
  SInt32 command = menuId;
  for (const CommandPair& pair : CommandMap())
    if (pair.menuId == menuId) command = pair.command;  // the last match wins
  return command;
}

void SetAlternateMenuTexts(HMENU menu) {
  // Alt as of the message that opens the menu too: Alt+E's own Alt can read up already.
  const bool alt = GetAsyncKeyState(VK_MENU) < 0 || GetKeyState(VK_MENU) < 0;
  for (const AlternateText& entry : AlternateTexts()) {
    const std::string& text = alt ? entry.alternate : entry.normal;
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text.c_str());
    SetMenuItemInfoA(menu, UINT(entry.command), FALSE, &info);
  }
}

bool IsMDIChildKind(HWND window) {
  if (GetPropA(window, "pdwindowkind") == nullptr)
    return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
  switch (WindowKindOf(window)) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 1985:
    case 1987:
    case 1989:
    case 1991:
    case 1993:
    case 1995:
    case 1997:
    case 1999:
    case 2048:
    case 2050:
    case 2064:
    case 2066:
      return false;
    default:
      return true;
  }
}

LRESULT DefaultWindowProcFor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMDIChildKind(window)) return DefMDIChildProcA(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void MaximizeAndTileRequest(HWND window) {
  if (gFrameWindow != nullptr) SendMessageA(gFrameWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
}

bool NoteKeyMessagesTaken() {
  static const HHOOK hook =
      SetWindowsHookExA(WH_GETMESSAGE, &NoteTakenKeys, nullptr, GetCurrentThreadId());
  return hook != nullptr;
}

bool KeepFloatingWindowsOverFocusChanges() {
  static const HHOOK hook =
      SetWindowsHookExA(WH_CBT, &NoteFocusChange, nullptr, GetCurrentThreadId());
  return hook != nullptr;
}

// Its message's own Shift and Ctrl are the state when the press came, however late the program
// takes it.
UInt16 PressModifiers(WPARAM wParam) {
  UInt16 modifiers = gAltTaken ? optionKey : 0;
  if ((wParam & MK_SHIFT) != 0) modifiers |= shiftKey;
  if ((wParam & MK_CONTROL) != 0) modifiers |= cmdKey;
  return modifiers;
}
