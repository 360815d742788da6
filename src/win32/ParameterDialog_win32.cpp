/*
 * Shows a modal-looking effect dialog built from plain Win32 controls and keeps it in step with a
 * ParameterDialogModel. Open creates the window and Show copies the model onto the controls; from
 * then on Proc writes list and slider changes straight into the model. Buttons take a longer way:
 * Proc passes them to DeliverParameterDialogEvent as item hits, and HandleEvent turns a hit into
 * the model's result. RunEvents must be called repeatedly, since it pumps the messages and sends
 * the idle ones. A window finds its dialog through its user data, a dialog its window through
 * mWindows.
 */
#include "win32/ParameterDialog_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "platform/movie/Effects.h"

namespace {

constexpr char kClassName[] = "VistrelEffectParameters";
// The last value of the WM_USER range, which belongs to the window class, so no system message can
// have the same number.
constexpr UINT kIdleMessage = 0x7FFF;  // the dialog's null events
// Slider and value ids are a base plus the parameter's index, so Proc gets the index back by
// subtraction: slider 201 is parameter 1, whose value text is 301.
constexpr int kListID = 100, kOkID = IDOK, kCancelID = IDCANCEL, kFirstSliderID = 200;
constexpr int kFirstValueID = 300, kMaxParameters = 2;
constexpr int kWidth = 540, kHeight = 230;
// The preview of the chosen effect on the source frames, right of the parameters.
constexpr RECT kPreview{360, 12, 360 + 168, 12 + 126};

// The handles of one open dialog. The controls are children of hwnd and go when it is destroyed,
// so Close destroys nothing else.
struct Window {
  HWND hwnd = nullptr;
  HWND list = nullptr;
  HWND labels[kMaxParameters] = {};
  HWND sliders[kMaxParameters] = {};
  HWND values[kMaxParameters] = {};
  HWND owner = nullptr;  // disabled while the dialog is open
};

class NativeParameterDialog : public ParameterDialogBackend {
 public:
  void Open(QTParameterDialog dialog, ParameterDialogModel& model) override {
    RegisterOnce();
    Window w;
    // Taken before the new window exists, because showing that one changes the active window. Null
    // when this thread has no active window; Open and Close then skip the owner steps.
    w.owner = GetActiveWindow();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, kWidth, kHeight};
    // Grows the rectangle by caption and border so that the client area is the full 540 by 230 the
    // control positions are laid out for.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    w.hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME, kClassName, "Video Effect", style, x, y, width,
                             height, w.owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    // No entry reaches mWindows on this way out, so later calls for this dialog find nothing and
    // do nothing.
    if (w.hwnd == nullptr) return;
    // Until this is set Proc reads 0 and leaves messages to DefWindowProc, which covers those sent
    // during creation.
    SetWindowLongPtrA(w.hwnd, GWLP_USERDATA, LONG_PTR(dialog));
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const auto child = [&](const char* cls, const char* text, DWORD s, int cx, int cy, int cw,
                           int ch, int id) {
      HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | s, cx, cy, cw, ch, w.hwnd,
                               reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
      SendMessageA(h, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
      return h;
    };
    // LBS_NOTIFY makes the list report selection changes. It is not sorted, so a row number is
    // also the index into model.effects.
    w.list = child("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 12, 12, 150, 170, kListID);
    for (const EffectInfo* e : model.effects)
      SendMessageA(w.list, LB_ADDSTRING, 0, LPARAM(e->name));
    // Controls for both parameters are made once and Show hides the unneeded ones. Rows are 56
    // pixels apart: the labels sit at 14 and 70.
    for (int i = 0; i < kMaxParameters; ++i) {
      w.labels[i] = child("STATIC", "", 0, 176, 14 + 56 * i, 170, 16, 0);
      w.sliders[i] = child(TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS, 172, 32 + 56 * i, 140, 24,
                           kFirstSliderID + i);
      w.values[i] = child("STATIC", "", SS_RIGHT, 312, 36 + 56 * i, 36, 16, kFirstValueID + i);
    }
    child("BUTTON", "Cancel", BS_PUSHBUTTON, 188, 194, 76, 24, kCancelID);
    child("BUTTON", "OK", BS_DEFPUSHBUTTON, 272, 194, 76, 24, kOkID);
    // Stored before Show, which looks the window up here and would otherwise leave the controls
    // empty.
    mWindows[dialog] = w;
    Show(dialog, model);
    if (w.owner != nullptr) EnableWindow(w.owner, FALSE);
    ShowWindow(w.hwnd, SW_SHOW);
    SetForegroundWindow(w.hwnd);
  }

  void Close(QTParameterDialog dialog) override {
    auto it = mWindows.find(dialog);
    if (it == mWindows.end()) return;
    if (it->second.owner != nullptr) {
      // The owner is enabled before the dialog goes; were it still disabled, Windows would
      // activate some other window instead.
      EnableWindow(it->second.owner, TRUE);
      SetForegroundWindow(it->second.owner);
    }
    DestroyWindow(it->second.hwnd);
    mWindows.erase(it);
  }

  // A preview picture was set.
  void Refresh(QTParameterDialog dialog) override { InvalidatePreview(dialog); }

  // A hit that is neither button, such as the 0 sent with idle messages, leaves model.result as it
  // was.
  void HandleEvent(QTParameterDialog, ParameterDialogModel& model, const EventRecord&,
                   SInt16 itemHit) override {
    // The controls changed the model as the user used them; only the buttons remain.
    if (itemHit == kParameterDialogOK) model.result = ParameterDialogModel::kConfirmed;
    if (itemHit == kParameterDialogCancel) model.result = ParameterDialogModel::kCancelled;
  }

  void RunEvents() override {
    // Waits at most 50 ms for input, so idle messages keep flowing, about 20 a second, while the
    // user does nothing.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    for (QTParameterDialog d : OpenParameterDialogs()) {
      auto it = mWindows.find(d);
      // Sent, not posted, so the callback has run before RunEvents returns. A dialog whose window
      // could not be made is passed over.
      if (it != mWindows.end()) SendMessageA(it->second.hwnd, kIdleMessage, 0, 0);
    }
  }

  // The chosen effect's parameters shown on the controls.
  void Show(QTParameterDialog dialog, const ParameterDialogModel& model) {
    auto it = mWindows.find(dialog);
    if (it == mWindows.end()) return;
    const Window& w = it->second;
    // Setting the selection from code raises no LBN_SELCHANGE, so this does not come back through
    // Proc.
    SendMessageA(w.list, LB_SETCURSEL, WPARAM(model.chosen), 0);
    const EffectInfo& e = model.Chosen();
    for (int i = 0; i < kMaxParameters; ++i) {
      // With a parameterCount of 1, row 0 is shown and filled while row 1 is hidden and left with
      // its old contents.
      const bool used = i < e.parameterCount;
      ShowWindow(w.labels[i], used ? SW_SHOW : SW_HIDE);
      ShowWindow(w.sliders[i], used ? SW_SHOW : SW_HIDE);
      ShowWindow(w.values[i], used ? SW_SHOW : SW_HIDE);
      if (!used) continue;
      const EffectParameterInfo& p = e.parameters[i];
      SetWindowTextA(w.labels[i], p.name);
      SendMessageA(w.sliders[i], TBM_SETRANGEMIN, FALSE, p.minimum);
      SendMessageA(w.sliders[i], TBM_SETRANGEMAX, TRUE, p.maximum);
      // Wine places the thumb anew only when the position changes, so a value equal to the old
      // position (0 in a fresh slider) would keep the thumb where the old range put it.
      const SInt32 value = model.values[size_t(i)];
      // In a range of 0 to 100, value 0 travels by way of 100 and value 30 by way of 0, so the
      // second call is a real move.
      SendMessageA(w.sliders[i], TBM_SETPOS, FALSE, value == p.minimum ? p.maximum : p.minimum);
      SendMessageA(w.sliders[i], TBM_SETPOS, TRUE, value);
      SetWindowTextA(w.values[i], std::to_string(model.values[size_t(i)]).c_str());
    }
    InvalidatePreview(dialog);
  }

  // Asks for no background erase: PaintPreview covers the whole rectangle, and erasing first would
  // flicker.
  void InvalidatePreview(QTParameterDialog dialog) {
    auto it = mWindows.find(dialog);
    if (it != mWindows.end()) InvalidateRect(it->second.hwnd, &kPreview, FALSE);
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto dialog = QTParameterDialog(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    ParameterDialogModel* model = dialog != 0 ? FindParameterDialog(dialog) : nullptr;
    if (model == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    EventRecord null{};
    switch (message) {
      case kIdleMessage:
        DeliverParameterDialogEvent(dialog, null, 0);
        return 0;
      // The window is not destroyed here. Closing counts as Cancel, and the window lives until
      // Close is called for the dialog.
      case WM_CLOSE:
        DeliverParameterDialogEvent(dialog, null, kParameterDialogCancel);
        return 0;
      case WM_PAINT:
        PaintPreview(hwnd, *model);
        return 0;
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kOkID || id == kCancelID) {
          DeliverParameterDialogEvent(dialog, null,
                                      id == kOkID ? kParameterDialogOK : kParameterDialogCancel);
          return 0;
        }
        if (id == kListID && HIWORD(wParam) == LBN_SELCHANGE) {
          const LRESULT sel = SendMessageA(HWND(lParam), LB_GETCURSEL, 0, 0);
          // LB_GETCURSEL answers -1 without a selection, which must not become a huge size_t. Show
          // then refits the sliders to the newly chosen effect.
          if (sel >= 0 && model->Choose(size_t(sel))) Instance().Show(dialog, *model);
          return 0;
        }
        break;
      }
      case WM_HSCROLL: {
        const int id = GetDlgCtrlID(HWND(lParam));
        if (id >= kFirstSliderID && id < kFirstSliderID + kMaxParameters) {
          const size_t i = size_t(id - kFirstSliderID);
          // The position is asked of the slider because wParam carries it only for thumb drags,
          // not for keys or clicks on the track.
          const LRESULT pos = SendMessageA(HWND(lParam), TBM_GETPOS, 0, 0);
          if (model->SetValue(i, SInt32(pos))) {
            SetWindowTextA(GetDlgItem(hwnd, kFirstValueID + int(i)),
                           std::to_string(model->values[i]).c_str());
            InvalidateRect(hwnd, &kPreview, FALSE);
          }
          return 0;
        }
        break;
      }
      default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  // The effect as it stands over the source frames; a grey frame while there is no picture.
  static void PaintPreview(HWND hwnd, const ParameterDialogModel& model) {
    // BeginPaint also marks the area as painted; without it Windows would send WM_PAINT over and
    // over.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int w = kPreview.right - kPreview.left, h = kPreview.bottom - kPreview.top;
    std::vector<UInt8> bgra;
    if (RenderParameterDialogPreview(model, w, h, bgra)) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = -h;  // top-down rows
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      // The pixels are read as rows without padding: 168 pixels of 4 bytes make 672 bytes a row,
      // 126 rows in all.
      SetDIBitsToDevice(dc, kPreview.left, kPreview.top, DWORD(w), DWORD(h), 0, 0, 0, UINT(h),
                        bgra.data(), &info, DIB_RGB_COLORS);
    } else {
      FillRect(dc, &kPreview, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    EndPaint(hwnd, &ps);
  }

  static void RegisterOnce() {
    static bool registered = false;
    if (registered) return;
    // Registers the trackbar class, without which the sliders in Open could not be created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    // Set only on success, so a failed registration is tried again at the next Open.
    registered = RegisterClassA(&wc) != 0;
  }

 public:
  // Proc is a static callback without an object, and reaches Show through this single instance.
  static NativeParameterDialog& Instance() {
    static NativeParameterDialog instance;
    return instance;
  }

 private:
  std::map<QTParameterDialog, Window> mWindows;
};

}  // namespace

void InstallWin32ParameterDialog() {
  SetParameterDialogBackend(&NativeParameterDialog::Instance());
}
