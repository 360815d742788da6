/*
 * Gives a world a popup window of its own and redraws it by timer. Show makes the window, keeps
 * the world's pointer in its user data and starts the timer; from then on no call per frame is
 * needed. WM_TIMER marks the window dirty, WM_PAINT fetches the pointer, and PaintWorld copies the
 * pixels as they stand. The world is borrowed, so it must stay alive until Hide has destroyed its
 * window.
 */
#include "win32/VideoOutputWindow_win32.h"

#include <windows.h>

#include <map>
#include <string>

#include "platform/movie/VideoOutput.h"

namespace {

constexpr char kClassName[] = "VistrelVideoOutput";
constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintMs = 50;

void PaintWorld(HWND hwnd, GWorldPtr world) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without a world: they validate the window, and without them
  // WM_PAINT would come again and again.
  HDC dc = BeginPaint(hwnd, &ps);
  PixMapHandle pm = world ? GetGWorldPixMap(world) : nullptr;
  const void* base = pm ? GetPixBaseAddr(pm) : nullptr;
  if (base != nullptr) {
    const Rect& b = (**pm).bounds;
    const int width = b.right - b.left, height = b.bottom - b.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // 'BGRA' rows are a 32-bit DIB's, top down; row bytes are width x 4 for 32-bit worlds.
    info.bmiHeader.biWidth = LONG(QTGetPixMapHandleRowBytes(pm) / 4);
    // A negative height marks the rows as top down; 480 would draw the picture upside down, -480
    // draws it upright.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, base, &info, DIB_RGB_COLORS,
                  SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK OutputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages sent while CreateWindowExA is still running, before Show stores the world.
  auto world = reinterpret_cast<GWorldPtr>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_TIMER:
      if (wParam == kRepaintTimer) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintWorld(hwnd, world);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    // DefWindowProcA would destroy the window here and leave a dead handle in mWindows.
    case WM_CLOSE:
      return 0;  // a monitor is not closed from its picture: the output ends it
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

class WindowPresenter : public VideoOutputPresenter {
 public:
  void Show(GWorldPtr world, const char* modeName) override {
    RegisterOnce();
    PixMapHandle pm = GetGWorldPixMap(world);
    const Rect& b = (**pm).bounds;
    RECT frame{0, 0, b.right - b.left, b.bottom - b.top};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    const DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    // Grows the picture's size by the frame, so left and top go negative: -3 to 643 makes w 646
    // for a 640 wide picture. The styles must match those given to CreateWindowExA.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const std::string title = std::string("Video Output - ") + modeName;
    HWND hwnd = CreateWindowExA(exStyle, kClassName, title.c_str(), style, screenW - w, screenH - h,
                                w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hwnd == nullptr) return;  // the output still runs; nobody sees it
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(world));
    SetTimer(hwnd, kRepaintTimer, kRepaintMs, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    mWindows[world] = hwnd;
  }
  void Hide(GWorldPtr world) override {
    auto it = mWindows.find(world);
    // Also the way out when Show could not make a window.
    if (it == mWindows.end()) return;
    KillTimer(it->second, kRepaintTimer);
    DestroyWindow(it->second);
    mWindows.erase(it);
  }

 private:
  static void RegisterOnce() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = OutputProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    // Set only on success, so a failed registration is tried again at the next Show.
    registered = RegisterClassA(&wc) != 0;
  }
  std::map<GWorldPtr, HWND> mWindows;
};

}  // namespace

void InstallWin32VideoOutputWindow() {
  static WindowPresenter* presenter = new WindowPresenter;  // outlives every output
  SetVideoOutputPresenter(presenter);
}
