#include "anim/curveeditor/CurveEditorWindow_win32.h"

#include <algorithm>

#include "app/undo/UndoCommander.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/win32/GLDrawContext_win32.h"
#include "platform/win32/WindowProcs_win32.h"

namespace {

constexpr char kFrameClass[] = "VistrelCurveEditor";

void RegisterFrameClass(WNDPROC proc) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterClassLibraryWindowClasses(instance);  // the OpenGL child's class
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExA(instance, kFrameClass, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClass;
  wc.style = CS_OWNDC;
  RegisterClassExA(&wc);
}

}  // namespace

// The window's state and the OpenGL context's owner.
class CurveEditorWindow::Pane : public GLDrawContextOwner {
 public:
  Pane(KeyframedParameter& parameter, int left, int top, int width, int height,
       std::function<void(UndoAction*)> post);
  ~Pane() override;

  void GLDrawView() override;
  Point GLLocalToPortPoint(Point local) override { return local; }
  Point GLPortToGlobalPoint(Point port) override;
  void GLFocusView() override {}
  void GLAdjustCursor(Point, const EventRecord&) override {}
  bool GLExecuteClickAttachments(Point, const EventRecord&) override { return true; }
  void GLClick(Point portPoint, const EventRecord& event) override;

  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  bool HasOpenGL() const { return mContext && mContext->GetRenderingContext() != nullptr; }
  HWND PaneWindow() const { return mContext ? mContext->GetWindow() : nullptr; }

  CurveView mView;
  HWND mWindow = nullptr;

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Track(const std::function<void(FloatPoint)>& move);
  void Post(std::unique_ptr<UndoAction> action);

  std::function<void(UndoAction*)> mPost;
  CGrafPtr mPort = nullptr;
  std::unique_ptr<GLDrawContext> mContext;
  int mWidth = 0, mHeight = 0;
};

CurveEditorWindow::Pane::Pane(KeyframedParameter& parameter, int left, int top, int width,
                              int height, std::function<void(UndoAction*)> post)
    : mPost(std::move(post)), mWidth(width), mHeight(height) {
  RegisterFrameClass(&Pane::FrameProc);
  RECT outer{0, 0, width, height};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  AdjustWindowRect(&outer, style, FALSE);
  mWindow = CreateWindowExA(0, kFrameClass, "Curve Editor", style, left, top,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (mWindow == nullptr) return;
  SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Rect bounds{0, 0, SInt16(height), SInt16(width)};
  mPort = NewWindowPort(mWindow, &bounds);
  mContext =
      std::make_unique<GLDrawContext>(FloatRect{0, 0, float(width), float(height)}, mPort, this);
  mView.SetFrameSize(float(width), float(height));
  mView.AddParameterCurves(parameter);
  mView.FitToCurves();
  mView.SetChangeHandler([this] {
    if (mContext) InvalidateRect(mContext->GetWindow(), nullptr, FALSE);
  });
  ShowWindow(mWindow, SW_SHOW);
  UpdateWindow(mWindow);
}

CurveEditorWindow::Pane::~Pane() {
  mView.SetChangeHandler({});
  mContext.reset();
  if (mPort) DisposeWindowPort(mPort);
  if (mWindow) {
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
    DestroyWindow(mWindow);
  }
}

LRESULT CALLBACK CurveEditorWindow::Pane::FrameProc(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  auto* pane = reinterpret_cast<Pane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Delete and Backspace delete the selected keys.
  if (message == WM_KEYDOWN && pane != nullptr && (wParam == VK_DELETE || wParam == VK_BACK)) {
    try {
      pane->Post(pane->mView.DeleteSelectedKeyframes());
    } catch (const LException&) {
    }
    pane->GLDrawView();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

FloatPoint CurveEditorWindow::Pane::ScreenToPane(POINT screen) const {
  POINT client = screen;
  if (mContext) ScreenToClient(mContext->GetWindow(), &client);
  return FloatPoint{float(client.x), float(mHeight - client.y)};
}

POINT CurveEditorWindow::Pane::PaneToScreen(FloatPoint pane) const {
  POINT screen{LONG(pane.x + 0.5f), LONG(mHeight - pane.y + 0.5f)};
  if (mContext) ClientToScreen(mContext->GetWindow(), &screen);
  return screen;
}

void CurveEditorWindow::Pane::GLDrawView() {
  if (HasOpenGL()) mView.Draw(*mContext);
}

Point CurveEditorWindow::Pane::GLPortToGlobalPoint(Point port) {
  POINT p{port.h, port.v};
  if (mContext) ClientToScreen(mContext->GetWindow(), &p);
  return Point{SInt16(p.y), SInt16(p.x)};
}

// A press, as the select tool takes it: Command (the Ctrl key) acts as the add-keyframe tool, the
// space bar held as the hand tool; on a key or handle it drags that, elsewhere it draws a
// marquee that selects the keys it spans.
void CurveEditorWindow::Pane::GLClick(Point portPoint, const EventRecord& event) {
  FloatPoint press{float(portPoint.h), float(mHeight - portPoint.v)};
  // Nothing may leave the window procedure: a failed edit ends the drag where it stands.
  try {
    if ((event.modifiers & 0x0100) != 0) {
      Post(mView.AddOrDeleteKeyframeAt(press));
      GLDrawView();
      return;
    }
    if ((GetAsyncKeyState(VK_SPACE) & 0x8000) != 0) {
      FloatPoint last = press;
      Track([&](FloatPoint at) {
        mView.PanBy(at.x - last.x, at.y - last.y);
        last = at;
      });
      return;
    }
    if (mView.BeginKeyDrag(press)) {
      GLDrawView();
      Track([&](FloatPoint at) { mView.DragTo(at); });
      Post(mView.EndKeyDrag());
      GLDrawView();
      return;
    }
    FloatPoint corner = press;
    Track([&](FloatPoint at) { corner = at; });
    mView.SelectKeysInRect(
        FloatRect{press.x, std::max(press.y, corner.y), corner.x, std::min(press.y, corner.y)});
    GLDrawView();
  } catch (const LException&) {
    if (GetCapture() == mContext->GetWindow()) ReleaseCapture();
    mView.EndKeyDrag();
  }
}

// The pointer is followed through the child's captured mouse messages until the button goes up
// (or the capture is taken away): each move and the release hand the pane point on, then the
// pane is drawn.
void CurveEditorWindow::Pane::Track(const std::function<void(FloatPoint)>& move) {
  HWND child = mContext->GetWindow();
  SetCapture(child);
  MSG msg;
  for (;;) {
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if ((msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) && msg.hwnd == child) {
      // The message's own point: where the pointer was when it moved or the button went up.
      POINT screen{SInt16(LOWORD(msg.lParam)), SInt16(HIWORD(msg.lParam))};
      ClientToScreen(child, &screen);
      move(ScreenToPane(screen));
      GLDrawView();
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (GetCapture() != child) break;
  }
  ReleaseCapture();
}

// Once per press, after the release.
void CurveEditorWindow::Pane::Post(std::unique_ptr<UndoAction> action) {
  if (!action) return;
  if (mPost) {
    mPost(action.release());
    return;
  }
  // Without an undo commander the edit stays made, only not undoable: nothing to report here,
  // inside the window procedure.
  try {
    PostUndoAction(action.get());
    action.release();
  } catch (const LException&) {
  }
}

CurveEditorWindow::CurveEditorWindow(KeyframedParameter& parameter, int left, int top, int width,
                                     int height, std::function<void(UndoAction*)> post)
    : mPane(std::make_unique<Pane>(parameter, left, top, width, height, std::move(post))) {}

CurveEditorWindow::~CurveEditorWindow() = default;

HWND CurveEditorWindow::GetWindow() const { return mPane->mWindow; }
HWND CurveEditorWindow::GetPaneWindow() const { return mPane->PaneWindow(); }
CurveView& CurveEditorWindow::GetView() { return mPane->mView; }
bool CurveEditorWindow::HasOpenGL() const { return mPane->HasOpenGL(); }
FloatPoint CurveEditorWindow::ScreenToPane(POINT screen) const {
  return mPane->ScreenToPane(screen);
}
POINT CurveEditorWindow::PaneToScreen(FloatPoint pane) const { return mPane->PaneToScreen(pane); }
void CurveEditorWindow::DrawPane() { mPane->GLDrawView(); }
