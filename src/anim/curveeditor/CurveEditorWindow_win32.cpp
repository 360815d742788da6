#include "anim/curveeditor/CurveEditorWindow_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/ParameterDragFlavor.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "base/AppStrings.h"
#include "base/undo/UndoCommander.h"
#include "graphics/StLockPxls.h"
#include "graphics/draw/QDDrawContext.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/QuickDraw.h"
#include "win32/GLDrawContext_win32.h"
#include "win32/OleDragDrop_win32.h"
#include "win32/WindowProcs_win32.h"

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

COLORREF Ref(const RGBColor& c) { return RGB(c.red >> 8, c.green >> 8, c.blue >> 8); }

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Outline(HDC dc, const RECT& r, COLORREF color) {
  Line(dc, r.left, r.top, r.right - 1, r.top, color);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, color);
  Line(dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, color);
  Line(dc, r.left, r.bottom - 1, r.left, r.top, color);
}

// Empty without the program's strings (a window made outside the program).
std::string AppText(SInt32 number) {
  try {
    ConstStringPtr text = GetAppString(number);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  } catch (const LException&) {
    return std::string();
  }
}

// The bytes of a drag's 'parM' flavour, one more than an id takes at most (so that longer data
// shows as too long); empty when the drag is not the program's own or has no such flavour.
std::vector<UInt8> ParameterDragBytes(IDataObject* data) {
  const TCalvetDataObject* drag = TCalvetDataObject::FromDrag(data);
  if (drag == nullptr) return {};
  UInt8 bytes[kParameterDragSize + 1] = {};
  Size size = Size(sizeof bytes);
  if (drag->CopyData(kParameterDragFlavor, bytes, &size) != noErr || size < 0) return {};
  return std::vector<UInt8>(bytes, bytes + std::min<Size>(size, Size(sizeof bytes)));
}

// The window's OLE drop target. It asks the window, for the drag's data and each screen point,
// whether a drop there would be taken, and hands it the drop; no frame marks the target.
class ParameterDropTarget final : public WindowOwnedDropTarget {
 public:
  using Test = std::function<bool(IDataObject*, POINTL)>;
  ParameterDropTarget(Test accepts, Test drop)
      : mAccepts(std::move(accepts)), mDrop(std::move(drop)) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point,
                                      DWORD* effect) override {
    mData = data;
    return DragOver(0, point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    *effect = mData != nullptr && mAccepts(mData, point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    mData = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    mData = nullptr;
    *effect = mDrop(data, point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }

 private:
  Test mAccepts, mDrop;
  IDataObject* mData = nullptr;  // the drag's, between enter and leave or drop
};

// The buttons under and over the list: id, frame (left, top from the top or, with a negative top,
// from the bottom), title, tool tip and whether it toggles.
struct ButtonSpec {
  OSType id;
  int left, top, width, height;
  const char* title;
  SInt32 tip;
  bool toggles;
};
constexpr ButtonSpec kButtons[] = {
    {'fitC', 125, 4, 40, 20, "Fit", 1058, false},   {'Sync', 164, 4, 40, 20, "Sync", 1059, false},
    {'RemC', 3, -21, 50, 20, nullptr, 1062, false}, {'DecC', 125, -21, 40, 20, "Frm", 1060, true},
    {'VelC', 164, -21, 40, 20, "Vel", 1061, true},
};
constexpr SInt32 kToolTips[] = {1063, 1064, 1065, 1066};
// The list: its top and the width of its rows (the scroller's bar beside them).
constexpr int kTableTop = 29, kTableWidth = 195, kTableBottomMargin = 22;

}  // namespace

// The window's state and the OpenGL context's owner.
class CurveEditorWindow::Pane : public GLDrawContextOwner, public LListener {
 public:
  Pane(KeyframedParameter& parameter, int left, int top, int width, int height,
       std::function<void(UndoAction*)> post, bool openGL, HWND mdiClient,
       std::function<void()> changed);
  ~Pane() override;

  void GLDrawView() override;
  Point GLLocalToPortPoint(Point local) override { return local; }
  Point GLPortToGlobalPoint(Point port) override;
  // Keys go to the window, whose procedure takes them.
  void GLFocusView() override { SetFocus(mWindow); }
  // The acting tool's cursor for what a press here would do.
  void GLAdjustCursor(Point portPoint, const EventRecord& event) override {
    CurveModifiers held;
    held.command = (event.modifiers & cmdKey) != 0;
    held.shift = (event.modifiers & shiftKey) != 0;
    held.option = (event.modifiers & optionKey) != 0;
    held.blank = (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
    const CurveToolId tool = CurveToolForModifiers(mTool, held);
    const FloatPoint at{float(portPoint.h), float(mHeight - portPoint.v)};
    CurveHitRecord hit;
    Time ignored;
    KeyframedParameter* onCurve = nullptr;
    SInt32 dimension = 0;
    const bool keyHit = mView.HitTest(at, &hit);
    const bool curveHit = keyHit || mView.HitTestCurvePoint(at, &ignored, &onCurve, &dimension);
    const CurveRegion region = CurveRegionOf(at.x, at.y, mView.IsOnTimeMarker(at),
                                             CurveToolTakesCurveHits(tool), curveHit);
    SetCursorID(CurveToolCursor(tool, region, held.option, keyHit, curveHit));
  }
  // A right-button press is the context menu's, never a tool's.
  bool GLExecuteClickAttachments(Point portPoint, const EventRecord& event) override {
    if ((event.modifiers & controlKey) == 0) return true;
    ContextClick(portPoint, event);
    return false;
  }
  void GLClick(Point portPoint, const EventRecord& event) override {
    CurveModifiers held;
    held.command = (event.modifiers & cmdKey) != 0;
    held.shift = (event.modifiers & shiftKey) != 0;
    held.option = (event.modifiers & optionKey) != 0;
    Click(FloatPoint{float(portPoint.h), float(mHeight - portPoint.v)}, held);
  }

  // What the list reports: rows selected and deselected, eyes, colours, drops.
  void ListenToMessage(MessageT message, void* ioParam) override;
  void AddParameter(KeyframedParameter& parameter);
  // The one parameter whose curves and row are selected, as a click on its curve makes it.
  void SelectOnly(const KeyframedParameter& parameter);
  bool HandleKey(UInt8 character, const CurveModifiers& held);
  // A press in the client area outside the pane: the tool strip, the buttons, the list.
  void ChromeClick(POINT at, bool shift);
  void Button(OSType id, const CurveModifiers& held);
  void ChooseRowColor(int row);
  RECT ClientRectOf(const ButtonSpec& b) const;
  RECT ToolRect(int tool) const;
  RECT RowRect(int row) const;
  void PaintChrome(HDC dc);
  void Invalidate() { InvalidateRect(mWindow, nullptr, FALSE); }

  // The marker takes the composition's time before each drawing, except while it is dragged.
  void TakeCurrentTime() {
    if (mCurrentTime && !mView.IsTimeMarkerSelected()) mView.SetCurrentTime(mCurrentTime());
  }
  void TrackTimeMarker();

  std::function<double()> mCurrentTime;
  std::function<void(double)> mSetCurrentTime;
  std::function<void(double*, double*)> mTimeSpan;
  std::function<bool(double*, double*)> mTimelineSpan;
  CurveItemTable mTable;
  // Whether a drag's item would be taken at a screen point (on the list or the graph), and the
  // drop there.
  bool TakesDropAt(POINTL screen) const;
  bool AcceptsDrop(IDataObject* data, POINTL screen) const;
  bool Drop(IDataObject* data, POINTL screen);
  std::unique_ptr<ParameterDropTarget> mDropTarget;
  // The composition whose time the marker shows; it broadcasts when its time changes.
  static constexpr MessageT kFollowedTimeChanged = 17500;
  LBroadcaster* mFollowed = nullptr;
  SInt32 mNextColorIndex = 0;
  bool mFrameMarks = false, mVelocity = false;
  HWND mTips = nullptr;

  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  bool HasOpenGL() const { return mContext && mContext->GetRenderingContext() != nullptr; }
  HWND PaneWindow() const { return mContext ? mContext->GetWindow() : mWindow; }
  // Draws the pane now: through OpenGL, or into the offscreen world and onto the window.
  void Redraw();
  // The pane drawn through OpenGL (a child window) or into an offscreen world the window shows.
  void MakeDrawContext(bool openGL);
  void DisposeDrawContext();
  void ResetDrawContext(bool openGL);
  void ContextClick(Point portPoint, const EventRecord& event);

  // The caption names the parameter now selected: once per parameter, so a name changed
  // meanwhile shows when another is selected.
  void NameInCaption(const KeyframedParameter& parameter);
  // Empties the caption when it names this parameter.
  void ClearCaption(const KeyframedParameter& parameter);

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
  void Click(FloatPoint press, const CurveModifiers& held);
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
  bool mMDIChild = false;

 public:
  int mWidth = 0, mHeight = 0;  // the pane's
  int mClientWidth = 0, mClientHeight = 0;
  CurveToolId mTool = kCurveSelectTool;
};

CurveEditorWindow::Pane::Pane(KeyframedParameter& parameter, int left, int top, int width,
                              int height, std::function<void(UndoAction*)> post, bool openGL,
                              HWND mdiClient, std::function<void()> changed)
    : mPost(std::move(post)),
      mChangedElsewhere(std::move(changed)),
      mWidth(width),
      mHeight(height) {
  RegisterFrameClass(&Pane::FrameProc);
  mClientWidth = kPaneLeft + width + kRightMargin;
  mClientHeight = kPaneTop + height + kBottomMargin;
  RECT outer{0, 0, mClientWidth, mClientHeight};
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
  if (client.right != mClientWidth || client.bottom != mClientHeight)
    SetWindowPos(mWindow, nullptr, 0, 0, outer.right - outer.left + mClientWidth - client.right,
                 outer.bottom - outer.top + mClientHeight - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  mCaptionWindow = CreateWindowExA(0, "STATIC", "",
                                   WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                                   kPaneLeft + 3, mClientHeight - 13, width - 3, 13, mWindow,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
  if (mCaptionWindow != nullptr)
    SendMessageA(mCaptionWindow, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  MakeDrawContext(openGL);
  mView.SetFrameSize(float(width), float(height));
  mTable.AddListener(this);
  // The colours and the drawing preference, changed in the preferences while the window is open.
  CurveEditorColorMgr::GetInstance().AddListener(this);
  AddParameter(parameter);
  mView.SetChangeHandler([this] {
    InvalidateRect(PaneWindow(), nullptr, FALSE);
    Invalidate();  // the list's values
  });
  // Zooms asked for by the user move there in steps, each drawn.
  mView.SetAnimationStep([this] { Redraw(); });
  // The tool tips of the tools and buttons, by their rectangles in the window.
  mTips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                          0, 0, mWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (mTips != nullptr) {
    auto addTip = [&](const RECT& r, SInt32 number, UINT id) {
      std::string text = AppText(number);
      if (text.empty()) return;
      TOOLINFOA tool{};
      tool.cbSize = TTTOOLINFOA_V1_SIZE;
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = mWindow;
      tool.uId = id;
      tool.rect = r;
      tool.lpszText = text.data();
      SendMessageA(mTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    };
    for (int t = 0; t < 4; ++t) addTip(ToolRect(t), kToolTips[t], UINT(t + 1));
    for (const ButtonSpec& b : kButtons) addTip(ClientRectOf(b), b.tip, UINT(b.id));
  }
  // OLE asks the window under the pointer and then its parents: the OpenGL child's drags reach
  // this one.
  mDropTarget = std::make_unique<ParameterDropTarget>(
      [this](IDataObject* data, POINTL at) { return AcceptsDrop(data, at); },
      [this](IDataObject* data, POINTL at) { return Drop(data, at); });
  if (RegisterDragDrop(mWindow, mDropTarget.get()) != S_OK) mDropTarget.reset();
  ShowWindow(mWindow, SW_SHOW);
  UpdateWindow(mWindow);
}

void CurveEditorWindow::Pane::MakeDrawContext(bool openGL) {
  Rect bounds{0, 0, SInt16(mHeight), SInt16(mWidth)};
  const FloatRect frame{0, 0, float(mWidth), float(mHeight)};
  if (openGL) {
    mPort = NewWindowPort(mWindow, &bounds);
    mContext = std::make_unique<GLDrawContext>(frame, mPort, this);
    // The child draws in its own pixels from (0, 0); it sits where the pane goes.
    if (HWND child = mContext->GetWindow())
      MoveWindow(child, kPaneLeft, kPaneTop, mWidth, mHeight, FALSE);
  } else {
    GraphicPort::NewOffscreen(mShown, bounds, kPixelFormatBGRA, 0, 1);
    mQDContext = std::make_unique<QDDrawContext>(frame, mShown->GetColorPort(),
                                                 QDDrawContext::kOwnOffscreen, 1);
  }
}

void CurveEditorWindow::Pane::DisposeDrawContext() {
  mContext.reset();
  mQDContext.reset();
  mShown.Release();
  if (mPort) DisposeWindowPort(mPort);
  mPort = nullptr;
}

// The view keeps the world it shows; only the way it reaches the screen changes.
void CurveEditorWindow::Pane::ResetDrawContext(bool openGL) {
  DisposeDrawContext();
  MakeDrawContext(openGL);
  InvalidateRect(mWindow, nullptr, FALSE);
  Redraw();
}

CurveEditorWindow::Pane::~Pane() {
  mView.SetChangeHandler({});
  if (mDropTarget && mWindow) RevokeDragDrop(mWindow);
  if (mTips != nullptr) DestroyWindow(mTips);
  DisposeDrawContext();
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
  // Every pixel is painted in WM_PAINT: the pane by its context, the rest by PaintChrome.
  if (message == WM_ERASEBKGND) return 1;
  const bool mdiChild = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
  auto byDefault = [&] {
    return mdiChild ? DefMDIChildProcA(window, message, wParam, lParam)
                    : DefWindowProcA(window, message, wParam, lParam);
  };
  if (pane == nullptr) return byDefault();
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // The key's character as the editor's table names keys.
      UInt8 character = 0;
      if (wParam == VK_BACK)
        character = 8;
      else if (wParam == VK_DELETE)
        character = 127;
      else if (wParam == VK_SPACE)
        character = ' ';
      else if (wParam == VK_OEM_PLUS)
        character = '=';
      else if (wParam == VK_OEM_MINUS)
        character = '-';
      else if (wParam >= '0' && wParam <= '9')
        character = UInt8(wParam);
      else if (wParam >= 'A' && wParam <= 'Z')
        character = UInt8((GetKeyState(VK_SHIFT) & 0x8000) ? wParam : wParam - 'A' + 'a');
      CurveModifiers held;
      held.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      held.option = (GetKeyState(VK_MENU) & 0x8000) != 0;
      held.command = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
      if (character != 0 && pane->HandleKey(character, held)) return 0;
      break;
    }
    case WM_CLOSE:
      if (mdiChild) SendMessageA(GetParent(window), WM_MDINEXT, WPARAM(window), 0);
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      pane->PaintChrome(dc);
      if (pane->mQDContext) pane->Paint(dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      // Without OpenGL the window is the pane: over it the acting tool's cursor, as the OpenGL
      // child sets it, instead of the class's arrow.
      if (pane->mQDContext && LOWORD(lParam) == HTCLIENT && HWND(wParam) == window) {
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(window, &at);
        if (at.x >= kPaneLeft && at.y >= kPaneTop && at.x < kPaneLeft + pane->mWidth &&
            at.y < kPaneTop + pane->mHeight) {
          EventRecord event{};
          if (GetKeyState(VK_CONTROL) & 0x8000) event.modifiers |= cmdKey;
          if (GetKeyState(VK_SHIFT) & 0x8000) event.modifiers |= shiftKey;
          if (GetKeyState(VK_MENU) & 0x8000) event.modifiers |= optionKey;
          pane->GLAdjustCursor(Point{SInt16(at.y - kPaneTop), SInt16(at.x - kPaneLeft)}, event);
          return TRUE;
        }
      }
      break;
    case WM_RBUTTONDOWN:
      if (pane->mQDContext) {
        SetFocus(window);
        const POINT at{SInt16(LOWORD(lParam)) - kPaneLeft, SInt16(HIWORD(lParam)) - kPaneTop};
        if (at.x < 0 || at.y < 0 || at.x >= pane->mWidth || at.y >= pane->mHeight) return 0;
        POINT screen{SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam))};
        ClientToScreen(window, &screen);
        EventRecord event{};
        event.what = 1;  // mouse down
        event.where = Point{SInt16(screen.y), SInt16(screen.x)};
        event.modifiers = controlKey;
        pane->ContextClick(Point{SInt16(at.y), SInt16(at.x)}, event);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: {
      SetFocus(window);
      const POINT at{SInt16(LOWORD(lParam)), SInt16(HIWORD(lParam))};
      const bool inPane = at.x >= kPaneLeft && at.y >= kPaneTop &&
                          at.x < kPaneLeft + pane->mWidth && at.y < kPaneTop + pane->mHeight;
      // Without OpenGL the window is the pane and takes the press itself.
      if (inPane && pane->mQDContext) {
        CurveModifiers held;
        held.command = (wParam & MK_CONTROL) != 0;
        held.shift = (wParam & MK_SHIFT) != 0;
        held.option = (GetKeyState(VK_MENU) & 0x8000) != 0;
        pane->Click(FloatPoint{float(at.x - kPaneLeft), float(pane->mHeight - (at.y - kPaneTop))},
                    held);
        return 0;
      }
      if (!inPane) pane->ChromeClick(at, (wParam & MK_SHIFT) != 0);
      return 0;
    }
    default:
      break;
  }
  return byDefault();
}

bool CurveEditorWindow::Pane::TakesDropAt(POINTL screen) const {
  POINT at{screen.x, screen.y};
  ScreenToClient(mWindow, &at);
  const RECT list{0, kTableTop, kTableWidth + 17, mClientHeight - kTableBottomMargin};
  const RECT graph{kPaneLeft, kPaneTop, kPaneLeft + mWidth, kPaneTop + mHeight};
  return PtInRect(&list, at) || PtInRect(&graph, at);
}

bool CurveEditorWindow::Pane::AcceptsDrop(IDataObject* data, POINTL screen) const {
  if (!IsWindowVisible(mWindow) || !TakesDropAt(screen)) return false;
  const std::vector<UInt8> bytes = ParameterDragBytes(data);
  return mTable.ItemIsAcceptable(kParameterDragFlavor, bytes.data(), bytes.size());
}

// The data is read and the parameter found again at the drop: one gone meanwhile adds nothing.
bool CurveEditorWindow::Pane::Drop(IDataObject* data, POINTL screen) {
  if (!AcceptsDrop(data, screen)) return false;
  const std::vector<UInt8> bytes = ParameterDragBytes(data);
  bool taken = false;
  // Nothing may leave OLE's call.
  try {
    taken = mTable.ReceiveDragItem(kParameterDragFlavor, bytes.data(), bytes.size());
  } catch (const LException&) {
  }
  Redraw();
  Invalidate();
  return taken;
}

// The OpenGL child's pixels start at the pane; the window's own, without it, at its corner.
FloatPoint CurveEditorWindow::Pane::ScreenToPane(POINT screen) const {
  POINT client = screen;
  ScreenToClient(PaneWindow(), &client);
  if (!mContext) {
    client.x -= kPaneLeft;
    client.y -= kPaneTop;
  }
  return FloatPoint{float(client.x), float(mHeight - client.y)};
}

POINT CurveEditorWindow::Pane::PaneToScreen(FloatPoint pane) const {
  POINT screen{LONG(pane.x + 0.5f), LONG(mHeight - pane.y + 0.5f)};
  if (!mContext) {
    screen.x += kPaneLeft;
    screen.y += kPaneTop;
  }
  ClientToScreen(PaneWindow(), &screen);
  return screen;
}

void CurveEditorWindow::Pane::GLDrawView() {
  TakeCurrentTime();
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
    TakeCurrentTime();
    mView.Draw(*mQDContext);
    StLockPxls lock(mShown, kLockRead, kLockWait);
    HDC shown = static_cast<HDC>(GetPortHDC(lock.GetColorPort()));
    if (shown != nullptr) BitBlt(dc, kPaneLeft, kPaneTop, mWidth, mHeight, shown, 0, 0, SRCCOPY);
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

void CurveEditorWindow::Pane::ClearCaption(const KeyframedParameter& parameter) {
  if (!mHasCaptionID || mCaptionID != parameter.GetObjectID()) return;
  mHasCaptionID = false;
  mCaption.clear();
  if (mCaptionWindow != nullptr) SetWindowTextA(mCaptionWindow, "");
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

// A press in the pane. On the time or value axis line (unless the acting tool takes curves and
// one is under the pointer) a drag stretches that axis; elsewhere the acting tool takes it: the
// add-keyframe tool adds a key on the curve or deletes the key under the pointer, the hand tool
// pans, the magnify tool zooms, the select tool selects the key under it (Shift toggles it,
// Option all of its parameter's) and drags the selected keys or the handle, elsewhere it draws a
// marquee that selects the keys it spans (with Shift, toggles them).
void CurveEditorWindow::Pane::Click(FloatPoint press, const CurveModifiers& modifiers) {
  CurveModifiers held = modifiers;
  held.blank = (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
  const CurveToolId tool = CurveToolForModifiers(mTool, held);
  // Nothing may leave the window procedure: a failed edit ends the drag where it stands.
  try {
    CurveHitRecord hit;
    Time ignored;
    KeyframedParameter* onCurve = nullptr;
    SInt32 dimension = 0;
    const bool keyHit = mView.HitTest(press, &hit);
    const bool curveHit = keyHit || mView.HitTestCurvePoint(press, &ignored, &onCurve, &dimension);
    if (keyHit) onCurve = hit.parameter;
    TakeCurrentTime();
    const CurveRegion region = CurveRegionOf(press.x, press.y, mView.IsOnTimeMarker(press),
                                             CurveToolTakesCurveHits(tool), curveHit);
    if (region == kCurveRegionTimeMarker) {
      TrackTimeMarker();
      return;
    }
    if (region == kCurveRegionTimeAxis || region == kCurveRegionValueAxis) {
      FloatPoint last = press;
      Track([&](FloatPoint at) {
        if (region == kCurveRegionTimeAxis)
          mView.StretchTimeAxis(at.x - last.x);
        else
          mView.StretchValueAxis(at.y - last.y);
        last = at;
      });
      return;
    }
    switch (tool) {
      case kCurveAddKeyframeTool: {
        std::unique_ptr<UndoAction> action = mView.AddOrDeleteKeyframeAt(press);
        if (onCurve != nullptr && mView.IsParameterShown(*onCurve)) SelectOnly(*onCurve);
        Post(std::move(action));
        Redraw();
        return;
      }
      case kCurveHandTool: {
        // Shift keeps the pan to the axis of its first step.
        FloatPoint last = press;
        int axis = held.shift ? -1 : 2;  // -1 not chosen yet, 0 horizontal, 1 vertical, 2 both
        Track([&](FloatPoint at) {
          float dx = at.x - last.x, dy = at.y - last.y;
          if (dx == 0 && dy == 0) return;
          if (axis < 0) axis = std::abs(int(dx)) < std::abs(int(dy)) ? 1 : 0;
          if (axis == 1) dx = 0;
          if (axis == 0) dy = 0;
          mView.PanBy(dx, dy);
          last = at;
        });
        return;
      }
      case kCurveMagnifyTool: {
        if (held.option) {
          mView.ZoomAboutClick(0.5, press, true);
          Redraw();
          return;
        }
        // Held within a few pixels it is a click; dragged further, the rectangle zooms.
        bool band = false;
        FloatPoint corner = press;
        Track([&](FloatPoint at) {
          if (!band && !MagnifierDragsRect(press.x, press.y, at.x, at.y)) return;
          band = true;
          corner = at;
          mView.SetRubberBand(FloatRect{press.x, press.y, corner.x, corner.y});
        });
        mView.ClearRubberBand();
        if (band)
          mView.ZoomToRect(FloatRect{press.x, press.y, corner.x, corner.y}, true);
        else
          mView.ZoomAboutClick(2.0, press, true);
        Redraw();
        return;
      }
      case kCurveSplitterTool: {
        if (std::unique_ptr<UndoAction> action = mView.ToggleKeyframeSmoothnessAt(press)) {
          Post(std::move(action));
          Redraw();
          return;
        }
        CurveHitRecord hit;
        if (!mView.HitTest(press, &hit) ||
            (hit.part != kHitInTangent && hit.part != kHitOutTangent))
          return;
        // Held in place the press links the key's two tangents; a move splits them and drags
        // this handle alone.
        bool moved = false;
        Track([&](FloatPoint at) {
          if (!moved && at.x == press.x && at.y == press.y) return;
          if (!moved) {
            moved = true;
            mView.UnlinkHandleTangents(hit);
            mView.BeginKeyDrag(press);
          }
          mView.DragTo(at);
        });
        if (moved)
          Post(mView.EndKeyDrag());
        else
          mView.LinkHandleTangents(hit);
        Redraw();
        return;
      }
      case kCurveSelectTool:
        break;
    }
    // A plain press on a curve selects its parameter alone; with Shift or Option it joins the
    // parameters selected.
    if (onCurve != nullptr) {
      if (!held.shift && !held.option)
        SelectOnly(*onCurve);
      else if (!mView.IsParameterSelected(*onCurve))
        mTable.ClickRow(mTable.FindRow(*onCurve), true);
    }
    bool keySelected = false;
    if (mView.ClickKey(press, held, &keySelected)) {
      Redraw();
      // Slid keys stay within the composition's frames.
      if (mTimeSpan) {
        double first = 0, last = 0;
        mTimeSpan(&first, &last);
        mView.SetKeySpan(first, last);
      }
      // A key the press deselected is not dragged.
      if (keySelected && mView.BeginKeyDrag(press)) {
        Track([&](FloatPoint at) {
          // Shift as it is at each move: held, the keys slide in time.
          mView.DragTo(at, (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0);
          // The parameter's other views follow the keys as they move.
          if (mChangedElsewhere) mChangedElsewhere();
        });
        Post(mView.EndKeyDrag());
      }
      Redraw();
      return;
    }
    FloatPoint corner = press;
    Track([&](FloatPoint at) { corner = at; });
    mView.SelectKeysInRect(
        FloatRect{press.x, std::max(press.y, corner.y), corner.x, std::min(press.y, corner.y)},
        held.shift);
    Redraw();
  } catch (const LException&) {
    if (GetCapture() == PaneWindow()) ReleaseCapture();
    mView.EndKeyDrag();
  }
}

// The marker follows the pointer from frame start to frame start within the composition's
// span; the composition's time moves on release (live while Alt is held), when it moved at all.
void CurveEditorWindow::Pane::TrackTimeMarker() {
  if (!mTimeSpan || !mView.GetAxis().HasTimeBase()) return;
  double first = 0, last = 0;
  mTimeSpan(&first, &last);
  const AxisDrawObject& axis = mView.GetAxis();
  auto frameAt = [&axis](double s) { return axis.FrameAt(s); };
  auto frameStart = [&axis](long f) { return axis.FrameStart(f); };
  mView.SetTimeMarkerSelected(true);
  Redraw();
  bool moved = false;
  double t = mView.GetCurrentTime();
  float lastX = -1e9f;
  Track([&](FloatPoint at) {
    if (at.x == lastX) return;
    lastX = at.x;
    double seconds = 0, value = 0;
    mView.PixelToWorld(at, &seconds, &value);
    const double snapped = CurveMarkerTime(seconds, frameAt, frameStart, first, last);
    moved = moved || snapped != t;
    t = snapped;
    mView.SetCurrentTime(t);
    if (mSetCurrentTime && (GetAsyncKeyState(VK_MENU) & 0x8000) != 0) mSetCurrentTime(t);
  });
  mView.SetTimeMarkerSelected(false);
  if (moved && mSetCurrentTime) mSetCurrentTime(t);
  Redraw();
}

void CurveEditorWindow::Pane::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_CurveColorChanged || message == kFollowedTimeChanged) {
    Redraw();
    return;
  }
  if (message == msg_BroadcasterDied) {
    if (ioParam == mFollowed) mFollowed = nullptr;
    return;
  }
  if (message == msg_CurveDrawingChanged) {
    if (ioParam != nullptr) ResetDrawContext(*static_cast<const bool*>(ioParam));
    return;
  }
  auto* parameter = static_cast<KeyframedParameter*>(ioParam);
  switch (message) {
    case msg_CurveShowParameter:
      AddParameter(*parameter);
      break;
    case msg_ParameterDying:
      mTable.RemoveRow(*parameter);
      ClearCaption(*parameter);
      break;
    case msg_CurveRowSelected:
      mView.SelectParameterCurves(*parameter);
      mTable.SelectRow(*parameter);
      NameInCaption(*parameter);
      break;
    case msg_CurveRowDeselected:
      mView.DeselectParameterCurves(*parameter);
      mTable.DeselectRow(*parameter);
      ClearCaption(*parameter);
      break;
    case msg_CurveHideCurves:
      mView.HideParameterCurves(*parameter);
      break;
    case msg_CurveShowCurves:
      mView.ShowParameterCurves(*parameter);
      break;
    case msg_CurveRowColor: {
      const auto* record = static_cast<const CurveRowColorRecord*>(ioParam);
      mView.SetParameterCurveColor(*record->parameter, record->color);
      break;
    }
    default:
      return;
  }
  if (mWindow != nullptr) {
    Invalidate();
    InvalidateRect(PaneWindow(), nullptr, FALSE);
  }
}

// A parameter shown already is selected and fitted to; a new one gets the next colour, a row at
// the top and the only selection.
void CurveEditorWindow::Pane::AddParameter(KeyframedParameter& parameter) {
  if (mView.IsParameterShown(parameter)) {
    SelectOnly(parameter);
    NameInCaption(parameter);
    mView.ZoomToFit(CurveView::kFitBoth, true);
    return;
  }
  const RGBColor color = CurvePaletteColor(mNextColorIndex);
  mNextColorIndex = mNextColorIndex == kCurvePaletteSize - 1 ? 0 : mNextColorIndex + 1;
  mView.AddParameterCurves(parameter, color);
  mView.ZoomToFit(CurveView::kFitBoth);
  mTable.AddRow(parameter);
  mTable.SetRowColor(parameter, color);
  parameter.AddListener(this);
  NameInCaption(parameter);
}

void CurveEditorWindow::Pane::SelectOnly(const KeyframedParameter& parameter) {
  const int row = mTable.FindRow(parameter);
  if (row >= 0) mTable.ClickRow(row, false);
}

bool CurveEditorWindow::Pane::HandleKey(UInt8 character, const CurveModifiers& held) {
  const CurveKeyCommand command = CurveEditorKeyCommand(character, held);
  try {
    switch (command.action) {
      case kCurveKeyDefault:
        return false;
      case kCurveKeySwallow:
        return true;
      case kCurveKeyDeleteKeys:
        Post(mView.DeleteSelectedKeyframes());
        break;
      case kCurveKeyZoomIn:
      case kCurveKeyZoomOut:
        // About the pane's bottom-left corner, as the view's matrix scales.
        mView.ZoomBy(command.action == kCurveKeyZoomIn ? 2.0 : 0.5, FloatPoint{0, 0}, true);
        break;
      case kCurveKeyTool:
        mTool = CurveToolId(command.argument);
        Invalidate();
        return true;
      case kCurveKeyToggleFrames:
        Button('DecC', held);
        return true;
      case kCurveKeyToggleVelocity:
        Button('VelC', held);
        return true;
      case kCurveKeyFit:
        mView.ZoomToFit(command.argument, true);
        break;
      case kCurveKeyRemove: {
        CurveModifiers asHeld = held;
        asHeld.shift = command.argument == 0;
        Button('RemC', asHeld);
        return true;
      }
      case kCurveKeySync:
        Button('Sync', held);
        return true;
    }
  } catch (const LException&) {
  }
  Redraw();
  Invalidate();
  return true;
}

void CurveEditorWindow::Pane::Button(OSType id, const CurveModifiers& held) {
  try {
    switch (id) {
      case 'fitC':
        mView.ZoomToFit(CurveFitAxesFor(held), true);
        break;
      case 'DecC':
        mFrameMarks = !mFrameMarks;
        mView.SetShowFrameMarks(mFrameMarks);
        break;
      case 'VelC':
        mVelocity = !mVelocity;
        mView.SetShowVelocity(mVelocity);
        break;
      case 'RemC': {
        const bool onlySelected = !held.shift;
        std::vector<KeyframedParameter*> going;
        for (const CurveItem& row : mTable.GetRows())
          if (!onlySelected || row.selected) going.push_back(row.parameter);
        mView.RemoveCurves(onlySelected);
        mTable.RemoveRows(onlySelected);
        for (KeyframedParameter* p : going) {
          p->RemoveListener(this);
          ClearCaption(*p);
        }
        break;
      }
      case 'Sync': {
        // The time axis only, to what the timeline shows; without a timeline it stays.
        double first = 0, last = 0;
        if (mTimelineSpan && mTimelineSpan(&first, &last) && last > first) {
          double bottom = 0, top = 0, ignored = 0;
          mView.PixelToWorld(FloatPoint{0, 0}, &ignored, &bottom);
          mView.PixelToWorld(FloatPoint{0, float(mHeight)}, &ignored, &top);
          mView.AnimateWorld(first, last, bottom, top);
        }
        break;
      }
      default:
        break;
    }
  } catch (const LException&) {
  }
  Redraw();
  Invalidate();
}

RECT CurveEditorWindow::Pane::ClientRectOf(const ButtonSpec& b) const {
  const int top = b.top >= 0 ? b.top : mClientHeight + b.top;
  return RECT{b.left, top, b.left + b.width, top + b.height};
}

RECT CurveEditorWindow::Pane::ToolRect(int tool) const {
  const int left = 2 + 29 * tool;
  return RECT{left, 2, left + 30, 26};
}

RECT CurveEditorWindow::Pane::RowRect(int row) const {
  const int top = kTableTop + row * CurveItemTable::kRowHeight;
  return RECT{0, top, kTableWidth, top + CurveItemTable::kRowHeight};
}

void CurveEditorWindow::Pane::ChromeClick(POINT at, bool shift) {
  for (int t = 0; t < 4; ++t) {
    const RECT r = ToolRect(t);
    if (PtInRect(&r, at)) {
      mTool = CurveToolId(t);
      Invalidate();
      return;
    }
  }
  for (const ButtonSpec& b : kButtons) {
    const RECT r = ClientRectOf(b);
    if (!PtInRect(&r, at)) continue;
    CurveModifiers held;
    held.shift = shift;
    held.option = (GetKeyState(VK_MENU) & 0x8000) != 0;
    Button(b.id, held);
    return;
  }
  const RECT table{0, kTableTop, kTableWidth, mClientHeight - kTableBottomMargin};
  if (!PtInRect(&table, at)) return;
  const int row = mTable.RowAt(at.y - kTableTop);
  if (row < 0) {
    mTable.ClickOutsideRows();
  } else if (at.x >= CurveItemTable::kEyeLeft &&
             at.x < CurveItemTable::kEyeLeft + CurveItemTable::kBoxSize) {
    mTable.ToggleEye(row);
  } else if (at.x >= CurveItemTable::kColorLeft &&
             at.x < CurveItemTable::kColorLeft + CurveItemTable::kBoxSize) {
    ChooseRowColor(row);
  } else {
    mTable.ClickRow(row, shift);
  }
  Invalidate();
  InvalidateRect(PaneWindow(), nullptr, FALSE);
}

// The editor's 36 colours as a menu of swatches, six to a column, under the button.
void CurveEditorWindow::Pane::ChooseRowColor(int row) {
  HMENU menu = CreatePopupMenu();
  std::vector<HBITMAP> swatches;
  HDC screen = GetDC(mWindow);
  for (SInt32 i = 0; i < kCurvePaletteSize; ++i) {
    HBITMAP swatch = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, swatch);
    FillSolid(dc, RECT{0, 0, 16, 16}, RGB(0, 0, 0));
    FillSolid(dc, RECT{1, 1, 15, 15}, Ref(CurvePaletteColor(i)));
    SelectObject(dc, old);
    DeleteDC(dc);
    swatches.push_back(swatch);
    AppendMenuA(menu, MF_BITMAP | (i > 0 && i % 6 == 0 ? MF_MENUBARBREAK : 0), UINT_PTR(i + 1),
                reinterpret_cast<LPCSTR>(swatch));
  }
  ReleaseDC(mWindow, screen);
  const RECT r = RowRect(row);
  POINT at{CurveItemTable::kColorLeft, r.bottom};
  ClientToScreen(mWindow, &at);
  const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x,
                                        at.y, 0, mWindow, nullptr));
  DestroyMenu(menu);
  for (HBITMAP swatch : swatches) DeleteObject(swatch);
  if (chosen > 0) mTable.ChooseColor(row, CurvePaletteColor(chosen - 1));
}

void CurveEditorWindow::Pane::PaintChrome(HDC dc) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The face around the pane, and a black line one pixel outside it.
  const RECT all{0, 0, mClientWidth, mClientHeight};
  HRGN rest = CreateRectRgnIndirect(&all);
  HRGN paneArea = CreateRectRgn(kPaneLeft, kPaneTop, kPaneLeft + mWidth, kPaneTop + mHeight);
  CombineRgn(rest, rest, paneArea, RGN_DIFF);
  HBRUSH faceBrush = CreateSolidBrush(face);
  FillRgn(dc, rest, faceBrush);
  DeleteObject(faceBrush);
  DeleteObject(paneArea);
  DeleteObject(rest);
  Outline(dc, RECT{kPaneLeft - 1, kPaneTop - 1, kPaneLeft + mWidth + 1, kPaneTop + mHeight + 1},
          RGB(0, 0, 0));

  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // The tools: a black frame, a grey face (darker when on), light and dark edges, a glyph.
  for (int t = 0; t < 4; ++t) {
    const RECT r = ToolRect(t);
    const bool on = mTool == t;
    Outline(dc, r, RGB(0, 0, 0));
    FillSolid(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
              on ? RGB(0x99, 0x99, 0x99) : RGB(0xDD, 0xDD, 0xDD));
    const COLORREF light = on ? RGB(0x77, 0x77, 0x77) : RGB(0xFF, 0xFF, 0xFF);
    const COLORREF dark = on ? RGB(0xBB, 0xBB, 0xBB) : RGB(0x77, 0x77, 0x77);
    Line(dc, r.left + 1, r.bottom - 3, r.left + 1, r.top + 1, light);
    Line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 1, light);
    Line(dc, r.right - 2, r.top + 2, r.right - 2, r.bottom - 2, dark);
    Line(dc, r.right - 2, r.bottom - 2, r.left + 1, r.bottom - 2, dark);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const COLORREF ink = RGB(0, 0, 0);
    switch (t) {
      case kCurveSelectTool: {  // an arrow
        for (int i = 0; i < 9; ++i)
          Line(dc, cx - 4, cy - 6 + i, cx - 4 + i / 2 + 1, cy - 6 + i, ink);
        Line(dc, cx - 4, cy - 6, cx - 4, cy + 5, ink);
        Line(dc, cx - 1, cy + 1, cx + 2, cy + 6, ink);
        break;
      }
      case kCurveAddKeyframeTool:  // a key and a plus
        for (int i = -4; i <= 4; ++i)
          Line(dc, cx - 4 + std::abs(i), cy + i, cx + 5 - std::abs(i), cy + i, ink);
        Line(dc, cx + 6, cy - 6, cx + 6, cy - 1, ink);
        Line(dc, cx + 4, cy - 4, cx + 9, cy - 4, ink);
        break;
      case kCurveHandTool:  // four fingers and a palm
        for (int f = 0; f < 4; ++f)
          Line(dc, cx - 4 + 2 * f + f / 2, cy - 6, cx - 4 + 2 * f + f / 2, cy, ink);
        Rectangle(dc, cx - 5, cy, cx + 5, cy + 6);
        break;
      case kCurveMagnifyTool: {  // a lens and its handle
        HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, cx - 6, cy - 7, cx + 3, cy + 2);
        SelectObject(dc, brush);
        Line(dc, cx + 2, cy + 1, cx + 6, cy + 5, ink);
        Line(dc, cx + 3, cy + 1, cx + 7, cy + 5, ink);
        break;
      }
      default:
        break;
    }
  }
  // The bevel buttons; a toggle that is on shows pressed.
  for (const ButtonSpec& b : kButtons) {
    const RECT r = ClientRectOf(b);
    const bool on = (b.id == 'DecC' && mFrameMarks) || (b.id == 'VelC' && mVelocity);
    RECT edge = r;
    DrawEdge(dc, &edge, on ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    FillRect(dc, &edge, GetSysColorBrush(on ? COLOR_3DSHADOW : COLOR_BTNFACE));
    std::string title = b.title != nullptr ? b.title : AppText(1018);
    RECT text = r;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, title.c_str(), int(title.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The list: its rows, then the empty part under them.
  const int tableBottom = mClientHeight - kTableBottomMargin;
  const RECT listFrame{0, kTableTop - 1, kTableWidth + 17, tableBottom + 1};
  Outline(dc, listFrame, GetSysColor(COLOR_3DSHADOW));
  const std::vector<CurveItem>& rows = mTable.GetRows();
  int top = kTableTop;
  for (size_t i = 0; i < rows.size() && top < tableBottom; ++i, top += CurveItemTable::kRowHeight) {
    const CurveItem& row = rows[i];
    const RECT r{0, top, kTableWidth, std::min(top + CurveItemTable::kRowHeight, tableBottom)};
    FillSolid(dc, r, row.selected ? RGB(0xE2, 0xED, 0xF2) : RGB(0xE1, 0xE1, 0xE1));
    const bool nextSelected = i + 1 < rows.size() && rows[i + 1].selected;
    Line(dc, 0, r.bottom - 1, kTableWidth, r.bottom - 1,
         row.selected || nextSelected ? RGB(0x1D, 0x9A, 0xB5) : GetSysColor(COLOR_BTNHIGHLIGHT));
    const int boxTop = top + (CurveItemTable::kRowHeight - 1 - CurveItemTable::kBoxSize) / 2;
    const int box = CurveItemTable::kBoxSize;
    // The eye: an outline, and its pupil while on.
    const RECT eye{CurveItemTable::kEyeLeft, boxTop, CurveItemTable::kEyeLeft + box, boxTop + box};
    FillSolid(dc, eye, RGB(0xFF, 0xFF, 0xFF));
    Outline(dc, eye, RGB(0x55, 0x55, 0x55));
    if (row.eyeOn) {
      HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      Ellipse(dc, eye.left + 2, eye.top + 4, eye.right - 2, eye.bottom - 4);
      SelectObject(dc, brush);
      FillSolid(dc, RECT{eye.left + 6, eye.top + 6, eye.right - 6, eye.bottom - 6}, RGB(0, 0, 0));
    }
    const RECT swatch{CurveItemTable::kColorLeft, boxTop, CurveItemTable::kColorLeft + box,
                      boxTop + box};
    Outline(dc, swatch, RGB(0, 0, 0));
    FillSolid(dc, RECT{swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1},
              Ref(row.color));
    const int valueWidth = CurveItemValueWidth(*row.parameter);
    const int valueLeft = kTableWidth - valueWidth - 2;
    std::string name;
    if (ParameterUIAttributes* ui = row.parameter->GetUIAttributes()) name = ui->GetName();
    std::string value;
    try {
      value = CurveItemValueText(*row.parameter, row.parameter->GetCompGraph().GetCurrentTime());
    } catch (const LException&) {
      value = CurveItemValueText(*row.parameter, Time(0));  // a parameter of no composition
    }
    SetTextColor(dc, RGB(0, 0, 0));
    RECT nameRect{CurveItemTable::kNameLeft, top + 4, valueLeft, top + 17};
    DrawTextA(dc, name.c_str(), int(name.size()), &nameRect,
              DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    RECT valueRect{valueLeft, top + 4, kTableWidth - 2, top + 17};
    DrawTextA(dc, value.c_str(), int(value.size()), &valueRect,
              DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (top < tableBottom)
    FillSolid(dc, RECT{0, top, kTableWidth + 1, tableBottom}, RGB(0xE1, 0xE1, 0xE1));
  SelectObject(dc, oldFont);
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
    if (msg.message == WM_LBUTTONUP) {
      // Queued for another window (the capture was taken away): the drag still ends where the
      // button came up.
      move(ScreenToPane(msg.pt));
      Redraw();
      break;
    }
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
  mPane->mHasCaptionID = false;  // the next parameter named is named by this namer
}
const std::string& CurveEditorWindow::GetCaption() const { return mPane->mCaption; }
void CurveEditorWindow::ShowParameter(KeyframedParameter& parameter) {
  mPane->AddParameter(parameter);
  mPane->Redraw();
  mPane->Invalidate();
}
const CurveItemTable& CurveEditorWindow::GetTable() const { return mPane->mTable; }
RECT CurveEditorWindow::RowRect(int row) const { return mPane->RowRect(row); }
RECT CurveEditorWindow::ToolButtonRect(CurveToolId tool) const { return mPane->ToolRect(tool); }
RECT CurveEditorWindow::ButtonRect(OSType button) const {
  for (const ButtonSpec& b : kButtons)
    if (b.id == button) return mPane->ClientRectOf(b);
  return RECT{};
}
CurveToolId CurveEditorWindow::GetTool() const { return mPane->mTool; }
void CurveEditorWindow::FollowComposition(LBroadcaster* composition, double startSeconds,
                                          double endSeconds) {
  if (composition == mPane->mFollowed) return;
  if (mPane->mFollowed != nullptr) mPane->mFollowed->RemoveListener(mPane.get());
  mPane->mFollowed = composition;
  if (composition == nullptr) return;
  composition->AddListener(mPane.get());
  mPane->mView.ShowTimeSpan(startSeconds, endSeconds);
  mPane->Redraw();
  mPane->Invalidate();
}
LBroadcaster* CurveEditorWindow::GetFollowedComposition() const { return mPane->mFollowed; }
void CurveEditorWindow::SetParameterFinder(CurveParameterFinder finder) {
  mPane->mTable.SetParameterFinder(std::move(finder));
}
void CurveEditorWindow::SetTimelineSpan(std::function<bool(double*, double*)> visible) {
  mPane->mTimelineSpan = std::move(visible);
}
void CurveEditorWindow::SetTimeHooks(std::function<double()> current,
                                     std::function<void(double)> setCurrent,
                                     std::function<void(double*, double*)> span) {
  mPane->mCurrentTime = std::move(current);
  mPane->mSetCurrentTime = std::move(setCurrent);
  mPane->mTimeSpan = std::move(span);
  mPane->Redraw();
}
