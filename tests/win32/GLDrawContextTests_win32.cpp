// The OpenGL drawing context's state through Wine's OpenGL (software rendering is fine): the state
// it sets is checked, never pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "win32/GLDrawContext_win32.h"

namespace {

// Stands in for the view behind the context, counting callbacks and keeping the last point and
// event. Its two conversions add different amounts to v and h, so swapped axes or a skipped
// conversion show up in the numbers.
struct Owner final : GLDrawContextOwner {
  int draws = 0, adjusts = 0, clicks = 0;
  bool attachmentsAllow = true;
  Point lastPort{0, 0};
  EventRecord lastEvent = {};
  void GLDrawView() override { ++draws; }
  Point GLLocalToPortPoint(Point local) override {
    return Point{SInt16(local.v + 100), SInt16(local.h + 200)};
  }
  Point GLPortToGlobalPoint(Point port) override {
    return Point{SInt16(port.v + 1000), SInt16(port.h + 2000)};
  }
  void GLFocusView() override {}
  void GLAdjustCursor(Point p, const EventRecord& e) override {
    ++adjusts;
    lastPort = p;
    lastEvent = e;
  }
  bool GLExecuteClickAttachments(Point, const EventRecord&) override { return attachmentsAllow; }
  void GLClick(Point p, const EventRecord& e) override {
    ++clicks;
    lastPort = p;
    lastEvent = e;
  }
};

LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

class GLContextTest : public ::testing::Test {
 protected:
  // Registers the class only when the module does not have it yet, since a second registration
  // under the same name would fail. CS_OWNDC gives each window a device context of its own.
  static void SetUpTestSuite() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), "LWindowClass", &wc)) {
      wc.lpfnWndProc = Plain;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "LWindowClass";
      wc.style = CS_OWNDC;
      RegisterClassExA(&wc);
    }
  }
  void SetUp() override {
    mParent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(mParent, nullptr);
    // QuickDraw order is top, left, bottom, right: 200 high and 300 wide, like the window.
    Rect bounds{0, 0, 200, 300};
    mPort = NewWindowPort(mParent, &bounds);
    ASSERT_NE(mPort, nullptr);
    // This rectangle runs left, top, right, bottom, so the frame is 180 - 20 = 160 wide and 130 -
    // 10 = 120 high.
    mContext = std::make_unique<GLDrawContext>(FloatRect{20, 10, 180, 130}, mPort, &mOwner);
    // The tests read state with glGet, which answers for the thread's current context, so this
    // context must both exist and be current. TearDown still runs after a skip.
    if (mContext->GetRenderingContext() == nullptr ||
        wglGetCurrentContext() != mContext->GetRenderingContext())
      GTEST_SKIP() << "no OpenGL rendering context under this display (Wine's OpenGL unavailable)";
  }
  // The context goes before the port and the parent, because destroying the parent would take the
  // context's child window with it. The null checks cover a SetUp that stopped at a failed ASSERT.
  void TearDown() override {
    mContext.reset();
    if (mPort) DisposeWindowPort(mPort);
    if (mParent) DestroyWindow(mParent);
  }
  static void ExpectColor(GLenum which, float r, float g, float b, float a) {
    GLfloat c[4];
    glGetFloatv(which, c);
    EXPECT_NEAR(c[0], r, 1e-4);
    EXPECT_NEAR(c[1], g, 1e-4);
    EXPECT_NEAR(c[2], b, 1e-4);
    EXPECT_NEAR(c[3], a, 1e-4);
  }
  HWND mParent = nullptr;
  CGrafPtr mPort = nullptr;
  Owner mOwner;
  std::unique_ptr<GLDrawContext> mContext;
};

TEST_F(GLContextTest, ConstructionSetsStippleAlphaTestAndAYUpPixelProjection) {
  GLint pattern = 0, repeat = 0, func = 0, viewport[4] = {};
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(pattern, 0xF0F0);
  EXPECT_EQ(repeat, 1);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_EQ(func, GL_GEQUAL);
  EXPECT_EQ(viewport[2], 160);
  EXPECT_EQ(viewport[3], 120);
  GLfloat p[16];
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  // The matrix is column-major, so 0 and 5 are the scales, 12 and 13 the translation. Pixel x = 80
  // gives 80 * 2 / 160 - 1 = 0, the middle; a positive scale at 5 makes y grow upward.
  EXPECT_NEAR(p[0], 2.0f / 160, 1e-6);
  EXPECT_NEAR(p[5], 2.0f / 120, 1e-6);
  EXPECT_NEAR(p[12], -1, 1e-6);
  EXPECT_NEAR(p[13], -1, 1e-6);
  ExpectColor(GL_CURRENT_COLOR, 0, 0, 0, 1);
  RECT r;
  GetWindowRect(mContext->GetWindow(), &r);
  EXPECT_EQ(r.right - r.left, 160);
  EXPECT_EQ(GetDlgCtrlID(mContext->GetWindow()), 0xBEEF);
  EXPECT_EQ(GetParent(mContext->GetWindow()), mParent);
}

TEST_F(GLContextTest, ColourOpacityAndBackColourReachOpenGL) {
  mContext->SetColor(RGBColor{1000, 2000, 3000});
  mContext->SetOpacity(0.5);
  // 0.5 * 65535 is 32767.5, and the fraction is dropped, not rounded up.
  EXPECT_EQ(mContext->GetAlpha(), 32767);
  ExpectColor(GL_CURRENT_COLOR, 1000 / 65535.0f, 2000 / 65535.0f, 3000 / 65535.0f,
              32767 / 65535.0f);
  RGBColor c = mContext->GetColor();
  EXPECT_EQ(c.green, 2000);
  mContext->SetColor(RGBColor{65535, 0, 0});  // keeps the opacity
  ExpectColor(GL_CURRENT_COLOR, 1, 0, 0, 32767 / 65535.0f);
  // The clear colour's alpha is 1 although the drawing opacity is still one half: the opacity
  // applies to the drawing colour alone.
  mContext->SetBackColor(RGBColor{65535, 32768, 0});
  ExpectColor(GL_COLOR_CLEAR_VALUE, 1, 32768 / 65535.0f, 0, 1);
  mContext->SetLineWidth(3);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 3.0f);
}

TEST_F(GLContextTest, LinesReachOnePixelFurtherAtTheirRightEnd) {
  // Feedback mode returns the window coordinates of what is drawn.
  struct Case {
    FloatPoint a, b;
    float ax, bx;
  };
  // The extra pixel goes to whichever end has the larger x, so 10 becomes 11 in either drawing
  // direction. The vertical line has no right end and stays at x = 3.
  const Case cases[] = {{{10, 5}, {2, 5}, 11, 2}, {{2, 5}, {10, 5}, 2, 11}, {{3, 0}, {3, 9}, 3, 3}};
  for (const Case& c : cases) {
    GLfloat buffer[64] = {};
    // The buffer must be set before feedback mode is entered. A GL_2D line takes five values, a
    // token and two x, y pairs, so the x coordinates sit at 1 and 3.
    glFeedbackBuffer(64, GL_2D, buffer);
    glRenderMode(GL_FEEDBACK);
    mContext->DrawLine(c.a, c.b);
    GLint n = glRenderMode(GL_RENDER);
    ASSERT_GE(n, 5);
    EXPECT_TRUE(buffer[0] == GL_LINE_RESET_TOKEN || buffer[0] == GL_LINE_TOKEN);
    EXPECT_NEAR(buffer[1], c.ax, 1e-3);
    EXPECT_NEAR(buffer[3], c.bx, 1e-3);
  }
  GLfloat buffer[64] = {};
  glFeedbackBuffer(64, GL_2D, buffer);
  glRenderMode(GL_FEEDBACK);
  mContext->FillOval(FloatRect{10, 20, 30, 40});  // an outline, not a filled shape
  glRenderMode(GL_RENDER);
  EXPECT_TRUE(buffer[0] == GL_LINE_RESET_TOKEN || buffer[0] == GL_LINE_TOKEN);
  mContext->DrawDashedPolyline({{0, 0}, {5, 5}});
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
}

TEST_F(GLContextTest, PixelSpaceAndFramesPairOnTheModelViewStack) {
  GLint depth = 0;
  mContext->BeginPixelSpace();
  // The stack starts at depth 1, so a Begin without its End would leave 2 behind.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 2);
  mContext->EndPixelSpace();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  // Scale applies first, then translation: the point (1, 1) goes to (2 + 7, 3 + 9) = (9, 12). In
  // the other order the translation would read 14 and 27.
  Matrix3x3 zoom = Matrix3x3::Translation(7, 9) * Matrix3x3::Scale(2, 3);
  mContext->SetObjectTransform(zoom);
  mContext->BeginFrame(FloatRect{});
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_NEAR(m[0], 2, 1e-6);
  EXPECT_NEAR(m[5], 3, 1e-6);
  EXPECT_NEAR(m[12], 7, 1e-6);
  EXPECT_NEAR(m[13], 9, 1e-6);
  mContext->EndFrame();
  mContext->SetFrame(FloatRect{0, 0, 50, 40});
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 50);
  EXPECT_EQ(viewport[3], 40);
  RECT r;
  GetWindowRect(mContext->GetWindow(), &r);
  EXPECT_EQ(r.bottom - r.top, 40);
  // Only an int is caught; an exception of another type would fail the test, and no exception
  // leaves 0.
  int thrown = 0;
  try {
    mContext->SetDrawPort(GrPortPtr());
  } catch (int code) {
    thrown = code;
  }
  EXPECT_EQ(thrown, -1);
}

TEST_F(GLContextTest, ChildWindowHandsClicksAndFreeMovesToTheView) {
  HWND w = mContext->GetWindow();
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 6));
  EXPECT_EQ(mOwner.adjusts, 0);  // a drag in progress is not the view's to see
  SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  EXPECT_EQ(mOwner.adjusts, 1);
  EXPECT_EQ(mOwner.lastPort.h, 205);
  EXPECT_EQ(mOwner.lastPort.v, 106);
  // The right button is reported as a mouse-down with the control key. Local (1, 2) becomes port
  // (201, 102), then global (2201, 1102), so the event carries the global point while GLClick gets
  // its point separately.
  SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(1, 2));
  EXPECT_EQ(mOwner.clicks, 1);
  EXPECT_EQ(mOwner.lastEvent.what, 1);
  EXPECT_EQ(mOwner.lastEvent.modifiers & (shiftKey | controlKey), shiftKey | controlKey);
  EXPECT_EQ(mOwner.lastEvent.where.h, 2201);
  EXPECT_EQ(mOwner.lastEvent.where.v, 1102);
  mOwner.attachmentsAllow = false;
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
  EXPECT_EQ(mOwner.clicks, 1);
  EXPECT_EQ(SendMessageA(w, WM_ERASEBKGND, 0, 0), 0);
}

TEST(GLMouseModifiers, KeyStateAndButtonGiveTheEventBits) {
  struct Case {
    UINT message;
    WPARAM keys;
    bool alt;
    UInt16 expected;
  };
  // Ctrl maps to the command key, Alt to option, and the right button to control. Alt comes as its
  // own argument because the mouse message's key state has no bit for it.
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, false, 0},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, false, cmdKey},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, true, shiftKey | optionKey},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, false, shiftKey | controlKey},
      {WM_MOUSEMOVE, MK_CONTROL, false, cmdKey},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GLMouseModifiers(c.message, c.keys, c.alt), c.expected) << c.message;
}

}  // namespace
