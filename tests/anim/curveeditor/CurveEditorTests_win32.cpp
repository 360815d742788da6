// The curve editor window under Wine with Wine's software OpenGL: it opens on a keyframed
// parameter and shows its curve, and a drag of a key with real input (SendInput: the cursor
// moves, the button goes down and up; the window tracks the mouse itself in its own loop) moves
// the key and posts one undo action. The test runs on a Wine desktop of its own, whose
// screen a screenshot can read. Screenshots: curves.bmp and curves-dragged.bmp in the build
// folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "anim/curveeditor/CurveEditorWindow_win32.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/app/core/OwnDesktop_win32.h"

namespace {

using animtest::Frames;
using animtest::Seconds;

const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelCurves";
constexpr char kDesktopSize[] = "1024x768";

void Pump(DWORD milliseconds) {
  DWORD end = GetTickCount() + milliseconds;
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);  // rounds apart for the time asked: the input reaches this queue on Wine's clock
  }
}

void MouseTo(POINT p) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((p.x * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
  input.mi.dy = LONG((p.y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

void Key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
}

// A press or release where the pointer is, carried in the same event: Wine may read the cursor
// for a button event before it has taken a move sent just before.
void ButtonAt(POINT p, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((p.x * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
  input.mi.dy = LONG((p.y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
  input.mi.dwFlags =
      MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendInput(1, &input, sizeof input);
}

// The window as the screen shows it, with the OpenGL pane read back from OpenGL: Wine renders a
// child window's OpenGL apart from the screen that a screen copy reads. The software renderer
// keeps the drawn frame in the back buffer after the swap.
bool SaveWindowBmp(const CurveEditorWindow& editor, const std::string& path) {
  RECT area;
  GetWindowRect(editor.GetWindow(), &area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up rows, as OpenGL reads them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const int rowBytes = (width * 3 + 3) & ~3;
  HWND pane = editor.GetPaneWindow();
  RECT paneRect;
  GetClientRect(pane, &paneRect);
  POINT origin{0, 0};
  ClientToScreen(pane, &origin);
  const int pw = paneRect.right, ph = paneRect.bottom;
  std::vector<unsigned char> pixels(size_t(pw) * ph * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, pw, ph, 0x80E0 /* GL_BGR */, GL_UNSIGNED_BYTE, pixels.data());
  const int left = origin.x - area.left, top = origin.y - area.top;
  for (int y = 0; y < ph; ++y) {
    const int row = height - (top + ph) + y;  // the pane's bottom row first
    if (row < 0 || row >= height) continue;
    for (int x = 0; x < pw && left + x < width; ++x)
      std::memcpy(static_cast<unsigned char*>(bits) + size_t(row) * rowBytes + (left + x) * 3,
                  &pixels[(size_t(y) * pw + x) * 3], 3);
  }
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + DWORD(rowBytes) * height;
  bool ok = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
         std::fwrite(bits, 1, size_t(rowBytes) * height, out) == size_t(rowBytes) * height;
    ok = std::fclose(out) == 0 && ok;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

void Shot(CurveEditorWindow& editor, const std::string& name) {
  RedrawWindow(editor.GetWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(200);
  editor.DrawPane();
  EXPECT_TRUE(SaveWindowBmp(editor, kShotFolder + "/" + name + ".bmp")) << name;
}

class CurveEditorWindowTest : public animtest::ParameterTest {
 protected:
  void SetUp() override {
    ParameterTest::SetUp();
    parameter = MakeParameter(new FixedSliderUIAttributes("Opacity", 0, 100, 50),
                              FixedParameterValue(DoubleToFixed(50)));
    parameter->SetKeyframingEnabled(true);
    parameter->SetValue(FixedParameterValue(DoubleToFixed(10)), Seconds(0));
    parameter->SetValue(FixedParameterValue(DoubleToFixed(90)), Seconds(1));
    parameter->SetValue(FixedParameterValue(DoubleToFixed(40)), Seconds(2));
    parameter->ChangeKeyframeKind(1, kSCurveKeyframe);
    window = std::make_unique<CurveEditorWindow>(
        *parameter, 40, 40, 600, 300, [this](UndoAction* action) {
          action->Redo();  // as the undo stack does when an action is posted
          posted.emplace_back(action);
        });
    ASSERT_NE(window->GetWindow(), nullptr);
    if (!window->HasOpenGL()) GTEST_SKIP() << "no OpenGL rendering context under this display";
    SetForegroundWindow(window->GetWindow());
    Pump(300);
  }
  void TearDown() override {
    window.reset();
    posted.clear();
    parameter.reset();
    ParameterTest::TearDown();
  }

  POINT KeyOnScreen(const Keyframe& key) {
    CurveView& view = window->GetView();
    return window->PaneToScreen(
        view.WorldToPixel(key.GetTime().GetSeconds(), key.GetValue().GetDimension(0)));
  }

  std::unique_ptr<KeyframedParameter> parameter;
  std::unique_ptr<CurveEditorWindow> window;
  std::vector<std::unique_ptr<UndoAction>> posted;
};

TEST_F(CurveEditorWindowTest, ARealDragMovesAKeyAndPostsOneUndoAction) {
  Shot(*window, "curves");
  Keyframe& middle = *parameter->GetKeyframes()[1];
  POINT from = KeyOnScreen(middle);
  // Half a second later and 30 lower: a drag of about 125 pixels right and 80 down, of which
  // only the vertical part counts.
  CurveView& view = window->GetView();
  POINT to = window->PaneToScreen(view.WorldToPixel(1.5, 60));

  MouseTo(from);
  Pump(100);
  ButtonAt(from, true);
  for (int step = 1; step <= 10; ++step) {
    MouseTo(POINT{from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10});
    Sleep(15);  // a hand's pace between two moves of the drag
  }
  ButtonAt(to, false);
  Pump(200);

  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(parameter->GetKeyframeCount(), 3);
  const Keyframe& moved = *parameter->GetKeyframes()[1];
  EXPECT_EQ(&moved, &middle);
  // Near the value 60 (a pixel is about 0.33); without Shift the key keeps its time.
  EXPECT_EQ(moved.GetTime().GetValue(), 30000);
  EXPECT_NEAR(moved.GetValue().GetDimension(0), 60, 1.0);
  Shot(*window, "curves-dragged");

  posted[0]->Undo();
  EXPECT_EQ(parameter->GetKeyframes()[1]->GetTime().GetValue(), 30000);
  EXPECT_NEAR(parameter->GetKeyframes()[1]->GetValue().GetDimension(0), 90, 1e-4);
}

TEST_F(CurveEditorWindowTest, ACtrlClickOnTheCurveAddsAKeyThere) {
  CurveView& view = window->GetView();
  POINT on = window->PaneToScreen(view.WorldToPixel(0.5, 50));  // the linear segment's middle
  MouseTo(on);
  Pump(100);
  // A press without a drag runs no loop of its own: the window gets each step as it comes.
  Key(VK_CONTROL, true);
  Pump(100);
  ButtonAt(on, true);
  Pump(100);
  ButtonAt(on, false);
  Pump(100);
  Key(VK_CONTROL, false);
  Pump(200);
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(parameter->GetKeyframeCount(), 4);
  const Keyframe& added = *parameter->GetKeyframes()[1];
  EXPECT_NEAR(added.GetTime().GetSeconds(), 0.5, 1.0 / 30);
  EXPECT_NEAR(added.GetValue().GetDimension(0), 50, 2.0);
  Shot(*window, "curves-added");
  posted[0]->Undo();
  EXPECT_EQ(parameter->GetKeyframeCount(), 3);
}

TEST_F(CurveEditorWindowTest, AClickSelectsAKeyAndDeleteRemovesIt) {
  POINT key = KeyOnScreen(*parameter->GetKeyframes()[2]);
  MouseTo(key);
  Pump(100);
  ButtonAt(key, true);
  ButtonAt(key, false);
  Pump(200);
  EXPECT_TRUE(parameter->GetKeyframes()[2]->IsSelected());
  EXPECT_TRUE(posted.empty());  // a click without a move changes nothing to undo
  Key(VK_DELETE, true);
  Key(VK_DELETE, false);
  Pump(300);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(parameter->GetKeyframeCount(), 2);
  posted[0]->Undo();
  EXPECT_EQ(parameter->GetKeyframeCount(), 3);
}

// A colour changed in the preferences while the window is open draws its pane again (each
// drawing reads the composition's time). The switch of the pane between OpenGL and the window's
// own drawing needs the program's offscreen worlds: the program test turns it on.
TEST_F(CurveEditorWindowTest, AColourChangeDrawsAnOpenWindowsPaneAgain) {
  int reads = 0;
  window->SetTimeHooks([&] { return ++reads, 1.0; }, {}, {});
  reads = 0;
  CurveEditorColorMgr& colors = CurveEditorColorMgr::GetInstance();
  const RGBColor grid = colors.GetColor(kCurveGridLine);
  colors.SetColor(kCurveGridLine, RGBColor{0, 0, 0});
  EXPECT_GT(reads, 0);
  colors.SetColor(kCurveGridLine, grid);
}

// A followed composition: its span shows on the time axis (half a second at least), each time
// change it broadcasts draws the marker again, and one destroyed is followed no more.
TEST_F(CurveEditorWindowTest, AFollowedCompositionsTimeChangesDrawTheMarker) {
  int reads = 0;
  window->SetTimeHooks([&] { return ++reads, 1.0; }, {}, {});
  auto composition = std::make_unique<LBroadcaster>();
  window->FollowComposition(composition.get(), 1.0, 1.2);
  EXPECT_EQ(window->GetFollowedComposition(), composition.get());
  double s = 0, v = 0;
  window->GetView().PixelToWorld(FloatPoint{0, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(s, 1.0);
  window->GetView().PixelToWorld(FloatPoint{600, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(s, 1.5);
  reads = 0;
  composition->BroadcastMessage(17500);
  EXPECT_GT(reads, 0);
  composition.reset();
  EXPECT_EQ(window->GetFollowedComposition(), nullptr);
  // None followed: nothing listened to, the view as it was.
  window->FollowComposition(nullptr, 0, 0);
  window->GetView().PixelToWorld(FloatPoint{0, 0}, &s, &v);
  EXPECT_DOUBLE_EQ(s, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
