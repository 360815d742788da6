// The pane under the mouse for the hint tracker: the class-library window whose native window (or
// one of whose native controls) is under the cursor, searched down through its views; and the
// hint window that shows the current hint 18 pixels below the pointer.
#include <windows.h>

#include <string>

#include "app/shell/Hints.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/SystemColors.h"
#include "win32/NativeWindows_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

// The pointer as the hints see it: over this program's windows, where it was when the thread's
// last message was posted, the place the input put it. A read of the pointer itself can lag it:
// under Wine, once the input is a tenth of a second old, the read answers with the X server's
// pointer, which stays where it was while another X client holds the pointer grabbed. Over
// another program's window no message comes here, and the read is the one to go by.
POINT HintPointer() {
  POINT read{};
  GetCursorPos(&read);
  const DWORD last = GetMessagePos();
  const POINT posted{SHORT(LOWORD(last)), SHORT(HIWORD(last))};
  DWORD process = 0;
  const HWND under = WindowFromPoint(read);
  if (under != nullptr) GetWindowThreadProcessId(under, &process);
  return under == nullptr || process == GetCurrentProcessId() ? posted : read;
}

LPane* FindPaneUnderCursor(LHintMouseTracker& hints, const NativeHintFinder& drawnByItself) {
  // The event loop's records carry no mouse position here: ask for the pointer itself.
  POINT cursor = HintPointer();
  LWindow* window = nullptr;
  const HWND under = WindowFromPoint(cursor);
  for (HWND hwnd = under; hwnd != nullptr && window == nullptr; hwnd = GetParent(hwnd))
    window = WindowOfNative(hwnd);
  if (window == nullptr && under != nullptr && drawnByItself) {
    POINT client = cursor;
    if (!ScreenToClient(under, &client)) return nullptr;
    return drawnByItself(hints, under, client.x, client.y);
  }
  if (window == nullptr || !window->IsVisible()) return nullptr;
  HWND native = NativeWindowOf(*window);
  if (native == nullptr || !ScreenToClient(native, &cursor)) return nullptr;
  LPane* hit = window->FindSubPaneHitBy(cursor.x, cursor.y);
  return hit != nullptr ? hit : window;
}

}  // namespace

HintPaneFinder Win32HintPaneFinder(NativeHintFinder native) {
  return [native = std::move(native)](LHintMouseTracker& hints, Point) {
    return FindPaneUnderCursor(hints, native);
  };
}

// ---- the hint window

namespace {

constexpr SInt16 kHintBackColor = 1;  // the system's tool-tip background
constexpr SInt16 kHintTextColor = 2;  // and text
constexpr int kBelowPointer = 18;

COLORREF RefOf(const RGBColor& c) { return RGB(c.red >> 8, c.green >> 8, c.blue >> 8); }

// One popup for every hint, made on the first one and kept: it never takes the activation, so
// the palette under the pointer stays as it is.
class Win32HintWindow : public HintDisplay {
 public:
  ~Win32HintWindow() override {
    if (mWindow == nullptr || !IsWindow(mWindow)) return;
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
    DestroyWindow(mWindow);
  }
  void ShowHint(const LPane&, ConstStringPtr text) override {
    if (!Ensure()) return;
    mText.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    // Its title is its text, for screen readers and tests.
    SetWindowTextA(mWindow, mText.c_str());
    HDC dc = GetDC(mWindow);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SIZE extent{};
    GetTextExtentPoint32A(dc, mText.c_str(), int(mText.size()), &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(mWindow, dc);
    const int width = (extent.cx + 1 + 1) & ~1;  // plus one, rounded up to even
    const int height = metrics.tmHeight + metrics.tmExternalLeading;
    const POINT mouse = HintPointer();
    SetWindowPos(mWindow, HWND_TOPMOST, mouse.x, mouse.y + kBelowPointer, width + 4, height + 4,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(mWindow, nullptr, TRUE);
    UpdateWindow(mWindow);
  }
  // Hidden without any window being activated in its place.
  void HideHint() override {
    if (mWindow != nullptr && IsWindowVisible(mWindow))
      SetWindowPos(mWindow, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  HWND Window() const { return mWindow; }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32HintWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self != nullptr) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      self->Paint(hwnd, dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

 private:
  static HFONT Font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

  bool Ensure() {
    if (mWindow != nullptr) return true;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "VistrelHint";
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass);
    // Owned by the frame, as the palettes are, so it stays with the program's windows.
    mWindow = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "VistrelHint",
                              "", WS_POPUP, 0, 0, 89, 19, gFrameWindow, nullptr, instance, nullptr);
    if (mWindow != nullptr)
      SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return mWindow != nullptr;
  }

  // The tool-tip colours; when both read as black, grey with a shadow along the bottom and right.
  void Paint(HWND hwnd, HDC dc) {
    RGBColor back, fore;
    GetUIColor(kHintBackColor, back);
    GetUIColor(kHintTextColor, fore);
    const bool shadow = RefOf(back) == 0 && RefOf(fore) == 0;
    if (shadow) back = RGBColor{57070, 57070, 57070};
    RECT frame;
    GetClientRect(hwnd, &frame);
    HBRUSH erase = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &frame, erase);
    DeleteObject(erase);
    RECT textRect{frame.left + 2, frame.top + 1, frame.right - 2, frame.bottom - 1};
    RECT face = frame;
    if (shadow) {
      face.right -= 1;
      face.bottom -= 1;
    } else {
      textRect.top += 1;
      textRect.bottom -= 1;
    }
    HBRUSH fill = CreateSolidBrush(RefOf(back));
    HPEN edge = CreatePen(PS_SOLID, 1, RefOf(back));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, edge);
    RoundRect(dc, face.left, face.top, face.right, face.bottom, 4, 4);
    SelectObject(dc, oldPen);
    DeleteObject(edge);
    if (shadow) {
      HPEN grey = CreatePen(PS_SOLID, 1, RGB(0x6F, 0x6F, 0x6F));
      SelectObject(dc, grey);
      MoveToEx(dc, face.left + 1, face.bottom, nullptr);
      LineTo(dc, face.right - 1, face.bottom);
      LineTo(dc, face.right - 1, face.bottom - 1);
      LineTo(dc, face.right, face.bottom - 1);
      LineTo(dc, face.right, face.top);
      SelectObject(dc, oldPen);
      DeleteObject(grey);
    }
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RefOf(fore));
    DrawTextA(dc, mText.c_str(), int(mText.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
  }

  HWND mWindow = nullptr;
  std::string mText;
};

}  // namespace

std::unique_ptr<HintDisplay> MakeWin32HintDisplay() { return std::make_unique<Win32HintWindow>(); }
