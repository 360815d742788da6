#include "anim/curveeditor/CurveEditorWindow_win32.h"

#include <algorithm>

#include "app/undo/UndoCommander.h"
#include "graphics/StLockPxls.h"
#include "graphics/draw/QDDrawContext.h"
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
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kFrameClass;
  wc.style = CS_OWNDC;
  RegisterClassExA(&wc);
}

}  // namespace

// The window's state and the OpenGL context's owner.
class CurveEditorWindow::Pane : public GLDrawContextOwner {
 public:
  Pane(KeyframedParameter& parameter, int left, int top, int width, int height,
       std::function<void(UndoAction*)> post, bool openGL, HWND mdiClient,
       std::function<void()> changed);
  ~Pane() override;

  void GLDrawView() override;
  Point GLLocalToPortPoint(Point local) override { return local; }
  Point GLPortToGlobalPoint(Point port) override;
  void GLFocusView() override {}
  void GLAdjustCursor(Point, const EventRecord&) override {}
  // A right-button press is the context menu's, never a tool's.
  bool GLExecuteClickAttachments(Point portPoint, const EventRecord& event) override {
    if ((event.modifiers & controlKey) == 0) return true;
    ContextClick(portPoint, event);
    return false;
  }
  void GLClick(Point portPoint, const EventRecord& event) override {
    Click(FloatPoint{float(portPoint.h), float(mHeight - portPoint.v)},
          (event.modifiers & 0x0100) != 0);
  }

  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  bool HasOpenGL() const { return mContext && mContext->GetRenderingContext() != nullptr; }
  HWND PaneWindow() const { return mContext ? mContext->GetWindow() : mWindow; }
  // Draws the pane now: through OpenGL, or into the offscreen world and onto the window.
  void Redraw();
  void ContextClick(Point portPoint, const EventRecord& event);

  // The caption names the parameter now selected: once per parameter, so a name changed
  // meanwhile shows when another is selected.
  void NameInCaption(const KeyframedParameter& parameter);

  std::function<void(const SMouseDownEvent&)> mContextClick;
  std::function<std::string(const KeyframedParameter&)> mCaptionNamer;
  std::string mCaption;
  HWND mCaptionWindow = nullptr;  // a static text under the pane, the window's child
  ObjectID mCaptionID{};
  bool mHasCaptionID = false;

  CurveView mView;
  HWND mWindow = nullptr;

 private:
  static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Click(FloatPoint press, bool addKeyTool);
  void Track(const std::function<void(FloatPoint)>& move);
  void Post(std::unique_ptr<UndoAction> action);
  void Paint(HDC dc);

  std::function<void(UndoAction*)> mPost;
  std::function<void()> mChangedElsewhere;
  CGrafPtr mPort = nullptr;
  std::unique_ptr<GLDrawContext> mContext;
  // Without OpenGL: the world the context copies each drawn frame into, which WM_PAINT shows.
  GrPortPtr mShown;
  std::unique_ptr<QDDrawContext> mQDContext;
  int mWidth = 0, mHeight = 0;
  bool mMDIChild = false;

 public:
  enum Tool { kSelectTool, kAddKeyframeTool, kHandTool };
  Tool mTool = kSelectTool;
};

CurveEditorWindow::Pane::Pane(KeyframedParameter& parameter, int left, int top, int width,
                              int height, std::function<void(UndoAction*)> post, bool openGL,
                              HWND mdiClient, std::function<void()> changed)
    : mPost(std::move(post)),
      mChangedElsewhere(std::move(changed)),
      mWidth(width),
      mHeight(height) {
  RegisterFrameClass(&Pane::FrameProc);
  RECT outer{0, 0, width, height + kCaptionHeight};
  // Inside the program's frame, among its documents, when it has an MDI client; else on its own.
  mMDIChild = mdiClient != nullptr;
  const DWORD style = mMDIChild
                          ? WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
                          : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = mMDIChild ? WS_EX_MDICHILD : 0;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  mWindow = CreateWindowExA(exStyle, kFrameClass, "Curve Editor", style, left, top,
                            outer.right - outer.left, outer.bottom - outer.top, mdiClient, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (mWindow == nullptr) return;
  // An MDI client may give its child a frame of its own: the pane keeps the size asked for.
  RECT client{};
  GetClientRect(mWindow, &client);
  if (client.right != width || client.bottom != height + kCaptionHeight)
    SetWindowPos(mWindow, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height + kCaptionHeight - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  mCaptionWindow = CreateWindowExA(0, "STATIC", "",
                                   WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                                   4, height + 1, width - 8, kCaptionHeight - 2, mWindow, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  if (mCaptionWindow != nullptr)
    SendMessageA(mCaptionWindow, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  Rect bounds{0, 0, SInt16(height), SInt16(width)};
  const FloatRect frame{0, 0, float(width), float(height)};
  if (openGL) {
    mPort = NewWindowPort(mWindow, &bounds);
    mContext = std::make_unique<GLDrawContext>(frame, mPort, this);
  } else {
    GraphicPort::NewOffscreen(mShown, bounds, kPixelFormatBGRA, 0, 1);
    mQDContext = std::make_unique<QDDrawContext>(frame, mShown->GetColorPort(),
                                                 QDDrawContext::kOwnOffscreen, 1);
  }
  mView.SetFrameSize(float(width), float(height));
  mView.AddParameterCurves(parameter);
  mView.FitToCurves();
  mView.SetChangeHandler([this] { InvalidateRect(PaneWindow(), nullptr, FALSE); });
  ShowWindow(mWindow, SW_SHOW);
  UpdateWindow(mWindow);
}

CurveEditorWindow::Pane::~Pane() {
  mView.SetChangeHandler({});
  mContext.reset();
  mQDContext.reset();
  mShown.Release();
  if (mPort) DisposeWindowPort(mPort);
  if (mWindow) {
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, 0);
    if (mMDIChild)
      SendMessageA(GetParent(mWindow), WM_MDIDESTROY, reinterpret_cast<WPARAM>(mWindow), 0);
    else
      DestroyWindow(mWindow);
  }
}

LRESULT CALLBACK CurveEditorWindow::Pane::FrameProc(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  auto* pane = reinterpret_cast<Pane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_ERASEBKGND) {
    // The pane draws all of its own pixels: only the caption's strip is erased.
    if (pane != nullptr) {
      RECT strip{0, pane->mHeight, pane->mWidth, pane->mHeight + kCaptionHeight};
      FillRect(reinterpret_cast<HDC>(wParam), &strip, GetSysColorBrush(COLOR_BTNFACE));
    }
    return 1;
  }
  const bool mdiChild = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
  auto byDefault = [&] {
    return mdiChild ? DefMDIChildProcA(window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
  };
  if (pane == nullptr) return byDefault();
  switch (message) {
    case WM_KEYDOWN:
      // 1, 2 and 3 choose the select, add-keyframe and hand tools.
      if (wParam >= '1' && wParam <= '3') {
        pane->mTool = Tool(wParam - '1');
        return 0;
      }
      // Delete and Backspace delete the selected keys.
      if (wParam != VK_DELETE && wParam != VK_BACK) break;
      try {
        pane->Post(pane->mView.DeleteSelectedKeyframes());
      } catch (const LException&) {
      }
      pane->Redraw();
      return 0;
    case WM_CLOSE:
      if (mdiChild) SendMessageA(GetParent(window), WM_MDINEXT, WPARAM(window), 0);
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_PAINT:
      if (pane->mQDContext) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        pane->Paint(dc);
        EndPaint(window, &ps);
        return 0;
      }
      break;
    case WM_RBUTTONDOWN:
      if (pane->mQDContext) {
        SetFocus(window);
        POINT screen{SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam))};
        ClientToScreen(window, &screen);
        EventRecord event{};
        event.what = 1;  // mouse down
        event.where = Point{SInt16(screen.y), SInt16(screen.x)};
        event.modifiers = controlKey;
        pane->ContextClick(Point{SInt16(HIWORD(lParam)), SInt16(LOWORD(lParam))}, event);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // Without OpenGL the window is the pane and takes the press itself.
      if (pane->mQDContext) {
        SetFocus(window);
        if (SInt16(HIWORD(lParam)) >= pane->mHeight) return 0;  // on the caption
        const FloatPoint press{float(SInt16(LOWORD(lParam))),
                               float(pane->mHeight - SInt16(HIWORD(lParam)))};
        pane->Click(press, (wParam & MK_CONTROL) != 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return byDefault();
}

FloatPoint CurveEditorWindow::Pane::ScreenToPane(POINT screen) const {
  POINT client = screen;
  ScreenToClient(PaneWindow(), &client);
  return FloatPoint{float(client.x), float(mHeight - client.y)};
}

POINT CurveEditorWindow::Pane::PaneToScreen(FloatPoint pane) const {
  POINT screen{LONG(pane.x + 0.5f), LONG(mHeight - pane.y + 0.5f)};
  ClientToScreen(PaneWindow(), &screen);
  return screen;
}

void CurveEditorWindow::Pane::GLDrawView() {
  if (HasOpenGL()) mView.Draw(*mContext);
}

void CurveEditorWindow::Pane::Redraw() {
  if (mContext) {
    GLDrawView();
    return;
  }
  RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CurveEditorWindow::Pane::Paint(HDC dc) {
  // A failed drawing shows the last frame drawn; nothing may leave the window procedure.
  try {
    mView.Draw(*mQDContext);
    StLockPxls lock(mShown, kLockRead, kLockWait);
    HDC shown = static_cast<HDC>(GetPortHDC(lock.GetColorPort()));
    if (shown != nullptr) BitBlt(dc, 0, 0, mWidth, mHeight, shown, 0, 0, SRCCOPY);
  } catch (const LException&) {
  }
}

void CurveEditorWindow::Pane::NameInCaption(const KeyframedParameter& parameter) {
  if (mHasCaptionID && mCaptionID == parameter.GetObjectID()) return;
  mCaptionID = parameter.GetObjectID();
  mHasCaptionID = true;
  mCaption = mCaptionNamer ? mCaptionNamer(parameter) : std::string();
  if (mCaptionWindow != nullptr) SetWindowTextA(mCaptionWindow, mCaption.c_str());
}

void CurveEditorWindow::Pane::ContextClick(Point portPoint, const EventRecord& event) {
  if (!mContextClick || mView.IsDragging()) return;
  SMouseDownEvent down{};
  down.whereWindow = portPoint;
  down.whereLocal = portPoint;
  down.macEvent = event;
  // Nothing may leave the window procedure: a failed command leaves the keys as it found them.
  try {
    mContextClick(down);
  } catch (const LException&) {
  }
  Redraw();
}

Point CurveEditorWindow::Pane::GLPortToGlobalPoint(Point port) {
  POINT p{port.h, port.v};
  if (mContext) ClientToScreen(mContext->GetWindow(), &p);
  return Point{SInt16(p.y), SInt16(p.x)};
}

// A press, as the current tool takes it: the add-keyframe tool adds a key on the curve or deletes
// the key under the pointer, the hand tool pans; the select tool drags a key or handle under it,
// elsewhere it draws a marquee that selects the keys it spans. With the select tool, Command (the
// Ctrl key) acts as the add-keyframe tool and the space bar held as the hand tool.
void CurveEditorWindow::Pane::Click(FloatPoint press, bool addKeyTool) {
  // Nothing may leave the window procedure: a failed edit ends the drag where it stands.
  try {
    if (addKeyTool || mTool == kAddKeyframeTool) {
      Time ignored;
      KeyframedParameter* onCurve = nullptr;
      SInt32 dimension = 0;
      CurveHitRecord hit;
      if (mView.HitTest(press, &hit))
        NameInCaption(*hit.parameter);
      else if (mView.HitTestCurvePoint(press, &ignored, &onCurve, &dimension))
        NameInCaption(*onCurve);
      Post(mView.AddOrDeleteKeyframeAt(press));
      Redraw();
      return;
    }
    if (mTool == kHandTool || (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0) {
      FloatPoint last = press;
      Track([&](FloatPoint at) {
        mView.PanBy(at.x - last.x, at.y - last.y);
        last = at;
      });
      return;
    }
    CurveHitRecord hit;
    if (mView.HitTest(press, &hit)) NameInCaption(*hit.parameter);
    if (mView.BeginKeyDrag(press)) {
      Redraw();
      Track([&](FloatPoint at) {
        mView.DragTo(at);
        // The parameter's other views follow the key as it moves.
        if (mChangedElsewhere) mChangedElsewhere();
      });
      Post(mView.EndKeyDrag());
      Redraw();
      return;
    }
    FloatPoint corner = press;
    Track([&](FloatPoint at) { corner = at; });
    mView.SelectKeysInRect(
        FloatRect{press.x, std::max(press.y, corner.y), corner.x, std::min(press.y, corner.y)});
    Redraw();
  } catch (const LException&) {
    if (GetCapture() == PaneWindow()) ReleaseCapture();
    mView.EndKeyDrag();
  }
}

// The pointer is followed through the child's captured mouse messages until the button goes up
// (or the capture is taken away): each move and the release hand the pane point on, then the
// pane is drawn.
void CurveEditorWindow::Pane::Track(const std::function<void(FloatPoint)>& move) {
  HWND child = PaneWindow();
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
      Redraw();
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (GetCapture() != child) {
      // The activation a first press brings can take the capture away while the button is
      // still held: the drag goes on. Taken by anything once the button is up, it ends.
      if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) break;
      SetCapture(child);
    }
  }
  ReleaseCapture();
}

// Once per press, after the release.
void CurveEditorWindow::Pane::Post(std::unique_ptr<UndoAction> action) {
  if (!action) return;
  if (mPost) {
    mPost(action.release());
    if (mChangedElsewhere) mChangedElsewhere();
    return;
  }
  // Without an undo commander the edit stays made, only not undoable: nothing to report here,
  // inside the window procedure.
  try {
    PostUndoAction(action.get());
    action.release();
  } catch (const LException&) {
  }
  if (mChangedElsewhere) mChangedElsewhere();
}

CurveEditorWindow::CurveEditorWindow(KeyframedParameter& parameter, int left, int top, int width,
                                     int height, std::function<void(UndoAction*)> post, bool openGL,
                                     HWND mdiClient, std::function<void()> changed)
    : mPane(std::make_unique<Pane>(parameter, left, top, width, height, std::move(post), openGL,
                                   mdiClient, std::move(changed))) {}

CurveEditorWindow::~CurveEditorWindow() = default;

HWND CurveEditorWindow::GetWindow() const { return mPane->mWindow; }
HWND CurveEditorWindow::GetPaneWindow() const { return mPane->PaneWindow(); }
CurveView& CurveEditorWindow::GetView() { return mPane->mView; }
bool CurveEditorWindow::HasOpenGL() const { return mPane->HasOpenGL(); }
FloatPoint CurveEditorWindow::ScreenToPane(POINT screen) const {
  return mPane->ScreenToPane(screen);
}
POINT CurveEditorWindow::PaneToScreen(FloatPoint pane) const { return mPane->PaneToScreen(pane); }
void CurveEditorWindow::DrawPane() { mPane->Redraw(); }
void CurveEditorWindow::SetContextClickHandler(
    std::function<void(const SMouseDownEvent&)> handler) {
  mPane->mContextClick = std::move(handler);
}
void CurveEditorWindow::SetCaptionNamer(
    std::function<std::string(const KeyframedParameter&)> namer) {
  mPane->mCaptionNamer = std::move(namer);
}
const std::string& CurveEditorWindow::GetCaption() const { return mPane->mCaption; }
void CurveEditorWindow::ShowParameter(KeyframedParameter& parameter) {
  mPane->mView.AddParameterCurves(parameter);
  mPane->NameInCaption(parameter);
  mPane->mView.FitToCurves();
  mPane->Redraw();
}
