#include "win32/GLDrawContext_win32.h"

#include <GL/gl.h>

#include <vector>

#include "graphics/draw/DrawObject.h"
#include "platform/toolbox/Clock.h"

namespace {

constexpr UINT_PTR kChildID = 0xBEEF;
constexpr char kWindowClass[] = "LWindowClass";

SInt32 Truncated(float v) { return SInt32(v); }

// The busy cursor for the time the context is being made.
class StBusyCursor {
 public:
  StBusyCursor() : mOld(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~StBusyCursor() { SetCursor(mOld); }

 private:
  HCURSOR mOld;
};

}  // namespace

UInt16 GLMouseModifiers(UINT message, WPARAM keyState, bool altDown) {
  UInt16 m = 0;
  if (keyState & MK_CONTROL) m |= cmdKey;
  if (keyState & MK_SHIFT) m |= shiftKey;
  if (altDown) m |= optionKey;
  if (message == WM_RBUTTONDOWN) m |= controlKey;
  return m;
}

void GLLineEnds(FloatPoint* a, FloatPoint* b) {
  if (a->x < b->x)
    b->x += 1;
  else if (a->x > b->x)
    a->x += 1;
}

GLDrawContext::GLDrawContext(const FloatRect& frame, CGrafPtr port, GLDrawContextOwner* owner)
    : DrawContext(port, 1) {
  StBusyCursor busy;
  HWND parent = port ? static_cast<HWND>(GetPortNativeWindow(port)) : nullptr;
  int w = frame.IsEmpty() ? 0 : Truncated(frame.Width());
  int h = frame.IsEmpty() ? 0 : Truncated(frame.bottom - frame.top);
  mWindow =
      CreateWindowExA(0, kWindowClass, "GLWindow", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                      Truncated(frame.left), Truncated(frame.top), w, h, parent,
                      reinterpret_cast<HMENU>(kChildID), GetModuleHandleA(nullptr), nullptr);
  if (mWindow) {
    SetWindowLongPtrA(mWindow, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(&GLDrawContext::WindowProc));
    SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    mDeviceContext = GetDC(mWindow);
  }
  if (mDeviceContext) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(mDeviceContext, &pfd);
    if (format != 0) SetPixelFormat(mDeviceContext, format, &pfd);
    LOGFONTA font = {};
    font.lfHeight = 14;
    font.lfWeight = 400;
    font.lfClipPrecision = 1;
    SelectObject(mDeviceContext, CreateFontIndirectA(&font));
    mRenderingContext = wglCreateContext(mDeviceContext);
  }
  if (mWindow) {
    ShowWindow(mWindow, SW_SHOW);
    EnableWindow(mWindow, TRUE);
  }
  if (mRenderingContext) wglMakeCurrent(mDeviceContext, mRenderingContext);
  glLineStipple(1, 0xF0F0);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GEQUAL, 0.0f);
  SetFrame(frame);
  mAlpha = 65535;
  glColor4us(mRed, mGreen, mBlue, mAlpha);
  mFontListBase = glGenLists(128);
  if (mDeviceContext && mFontListBase) wglUseFontBitmapsA(mDeviceContext, 0, 128, mFontListBase);
}

GLDrawContext::~GLDrawContext() {
  wglMakeCurrent(nullptr, nullptr);
  if (mRenderingContext) wglDeleteContext(mRenderingContext);
  if (mDeviceContext) {
    HGDIOBJ font = SelectObject(mDeviceContext, GetStockObject(SYSTEM_FONT));
    if (font) DeleteObject(font);
    ReleaseDC(mWindow, mDeviceContext);
  }
  if (mWindow) DestroyWindow(mWindow);
}

void GLDrawContext::BeginFrame(const FloatRect&) {
  wglMakeCurrent(mDeviceContext, mRenderingContext);
  PrepareHook();
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  // Only the scale and translation of the model matrix take effect.
  glTranslatef(mModelMatrix.m[0][2], mModelMatrix.m[1][2], 0);
  glScalef(mModelMatrix.m[0][0], mModelMatrix.m[1][1], 1);
}

void GLDrawContext::EndFrame() { SwapBuffers(mDeviceContext); }

void GLDrawContext::SetDrawPort(const GrPortPtr&) { throw -1; }

void GLDrawContext::DrawPoint(FloatPoint p) {
  glBegin(GL_POINTS);
  glVertex2f(p.x, p.y);
  glEnd();
}

void GLDrawContext::DrawPolyline(const std::vector<FloatPoint>& points) {
  glBegin(GL_LINE_STRIP);
  for (const FloatPoint& p : points) glVertex2f(p.x, p.y);
  glEnd();
}

void GLDrawContext::DrawLine(FloatPoint a, FloatPoint b) {
  GLLineEnds(&a, &b);
  glBegin(GL_LINE_STRIP);
  glVertex2f(a.x, a.y);
  glVertex2f(b.x, b.y);
  glEnd();
}

void GLDrawContext::DrawDashedPolyline(const std::vector<FloatPoint>& points) {
  glEnable(GL_LINE_STIPPLE);
  DrawPolyline(points);
  glDisable(GL_LINE_STIPPLE);
}

void GLDrawContext::FillRect(const FloatRect& r) { glRectf(r.left, r.top, r.right, r.bottom + 1); }

void GLDrawContext::StrokeRect(const FloatRect& r) {
  glBegin(GL_LINE_STRIP);
  glVertex2f(r.left + 1, r.top);
  glVertex2f(r.right, r.top);
  glVertex2f(r.right, r.bottom + 1);
  glVertex2f(r.left + 1, r.bottom + 1);
  glVertex2f(r.left + 1, r.top);
  glEnd();
}

void GLDrawContext::StrokeOval(const FloatRect& r) { StrokeRect(r); }
void GLDrawContext::FillOval(const FloatRect& r) { StrokeRect(r); }
void GLDrawContext::SetLineWidth(SInt32 width) { glLineWidth(GLfloat(width)); }

void GLDrawContext::SetOpacity(double opacity) {
  mAlpha = UInt16(opacity * 65535.0);
  glColor4us(mRed, mGreen, mBlue, mAlpha);
}

void GLDrawContext::SetColor(const RGBColor& c) {
  mRed = c.red;
  mGreen = c.green;
  mBlue = c.blue;
  glColor4us(mRed, mGreen, mBlue, mAlpha);
}

void GLDrawContext::SetBackColor(const RGBColor& c) {
  constexpr double k = 1.5259021896696422e-05;  // 1 / 65535
  glClearColor(GLclampf(c.red * k), GLclampf(c.green * k), GLclampf(c.blue * k), 1.0f);
}

void GLDrawContext::DrawText(FloatPoint p, ConstStr255Param text) {
  // Characters above 127 have no display list: they are left out.
  std::vector<UInt8> chars;
  if (text) {
    for (int i = 1; i <= text[0]; ++i)
      if (text[i] < 128) chars.push_back(text[i]);
  }
  glRasterPos2f(p.x, p.y - 1);
  glPushAttrib(GL_LIST_BIT);
  glListBase(mFontListBase);
  glCallLists(GLsizei(chars.size()), GL_UNSIGNED_BYTE, chars.data());
  glPopAttrib();
}

void GLDrawContext::SetFrame(const FloatRect& frame) {
  DrawContext::SetFrame(frame);
  PrepareHook();
  int w = frame.IsEmpty() ? 0 : Truncated(frame.Width());
  int h = frame.IsEmpty() ? 0 : Truncated(frame.bottom - frame.top);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (mWindow) MoveWindow(mWindow, Truncated(frame.left), Truncated(frame.top), w, h, FALSE);
}

void GLDrawContext::PushTransform(DrawObject& object) {
  DrawContext::PushTransform(object);
  glPushMatrix();
  const Matrix3x3& t = object.GetTransform();
  glTranslatef(t.m[0][2], t.m[1][2], 0);
  glScalef(t.m[0][0], t.m[1][1], 1);
}

void GLDrawContext::PopTransform() { glPopMatrix(); }

void GLDrawContext::BeginPixelSpace() {
  glPushMatrix();
  glLoadIdentity();
}

void GLDrawContext::EndPixelSpace() { glPopMatrix(); }

LRESULT CALLBACK GLDrawContext::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* owner = reinterpret_cast<GLDrawContextOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_SETCURSOR:
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      if (owner) owner->GLDrawView();
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (owner == nullptr) return 0;
      Point local{SInt16(HIWORD(lParam)), SInt16(LOWORD(lParam))};
      Point portPoint = owner->GLLocalToPortPoint(local);
      EventRecord event = {};
      event.what = 1;  // mouse down
      event.when = TickCount();
      event.where = owner->GLPortToGlobalPoint(portPoint);
      event.modifiers =
          GLMouseModifiers(message, wParam, (GetAsyncKeyState(VK_MENU) & 0x8000) != 0);
      owner->GLFocusView();
      if (message == WM_MOUSEMOVE) {
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
          owner->GLAdjustCursor(portPoint, event);
        return 0;
      }
      if (owner->GLExecuteClickAttachments(portPoint, event)) owner->GLClick(portPoint, event);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
