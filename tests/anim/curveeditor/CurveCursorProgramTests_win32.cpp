// The curve editor's tool cursors by what lies under the pointer, in the real program under Wine
// with its pane drawn without OpenGL (the preference's default): a project whose composition holds
// one layer with two opacity keys is opened and Windows > Curve Editor shows the opacity curve.
// The cursor the system shows (GetCursorInfo) over the pane is the tool's, not the window's arrow:
// the select tool's pointer; the add-keyframe tool's (key 2) remove cursor over a key, add cursor
// over the curve and pen elsewhere; the hand tool's (key 3) hand. Under Wine another program's
// cursor is told apart by its handle; the program makes one cursor per resource, so a cursor shown
// again is one handle again (build/curvecursor-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "anim/ParameterValue.h"
#include "app/core/AppClasses.h"
#include "app/core/SingleInstance.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelCurveCursor";
constexpr char kDesktopSize[] = "1280x1024";
// The keys: opacity 0.8 at frame 1, 0.3 at frame 21 (stored as 16.16 fixed point).
constexpr SInt32 kFirstValue = 52429, kSecondValue = 19661;
constexpr SInt32 kSecondFrame = 21;
// The window's client area, the pane's place and size in it, and how far up the second key is
// dragged.
constexpr int kClientWidth = 720, kClientHeight = 330;
constexpr int kPaneLeft = 220, kPaneTop = 10, kPaneWidth = 485, kPaneHeight = 305, kDragUp = 60;
// What the status caption under the pane says of the opacity curve.
constexpr char kOpacityCaption[] = "Green (Composite 1, Layer-1)\\Properties\\Opacity";

std::string WorkFolder() { return FullPath(kShotFolder + "/curvecursor"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(400);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/curvecursor-" + name + ".png", screen))
      << name;
}

FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// With `keyedRotation` the layer's rotation has keys too: 0 degrees at frame 1, 90 at frame 21.
bool WriteProject(const std::string& name, bool keyedRotation = false, long currentFrame = 1) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 1;
  std::vector<UInt8> pixels(size_t(80) * 60 * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i + 1] = 255;  // green
    pixels[i + 3] = 255;
  }
  if (!WriteRawFootage(folder + "\\green.vraw", header, {pixels})) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("green");
  clip->SetFootage(SpecOf(folder + "\\green.vraw"), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 60, 80});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  layer.SetName("Green");
  KeyframedParameter& opacity = layer.GetCombineNode().GetOpacityParameter();
  opacity.SetKeyframingEnabled(true);
  opacity.AddKeyframe(FixedParameterValue(kFirstValue), graph.FrameToTime(1));
  opacity.AddKeyframe(FixedParameterValue(kSecondValue), graph.FrameToTime(kSecondFrame));
  if (keyedRotation) {
    KeyframedParameter& rotation = layer.GetGeometryNode().GetRotationParameter();
    rotation.SetKeyframingEnabled(true);
    rotation.AddKeyframe(FixedParameterValue(0), graph.FrameToTime(1));
    rotation.AddKeyframe(FixedParameterValue(90 << 16), graph.FrameToTime(kSecondFrame));
  }
  graph.SetCurrentTime(graph.FrameToTime(currentFrame));
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The pane's pixels as the screen shows them, top row first, 4 bytes (B, G, R, 0) each.
std::vector<UInt8> PanePixels(HWND window) {
  const int width = kPaneWidth, height = kPaneHeight;
  POINT origin{kPaneLeft, kPaneTop};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const UInt8* p = static_cast<const UInt8*>(bits);
  std::vector<UInt8> pixels(p, p + size_t(width) * height * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The centres of the unselected keys' white squares in the window's pane, left to right (the
// pane's own coordinates, y down); columns within 8 pixels belong to one key.
std::vector<POINT> WhiteKeys(HWND window) {
  const int width = kPaneWidth, height = kPaneHeight;
  const std::vector<UInt8> pixels = PanePixels(window);
  struct Box {
    int left, top, right, bottom;
  };
  std::vector<Box> boxes;
  const UInt8* p = pixels.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const UInt8* q = p + (size_t(y) * width + x) * 4;
      if (q[0] != 255 || q[1] != 255 || q[2] != 255) continue;
      auto box = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) {
        return x >= b.left - 8 && x <= b.right + 8 && y >= b.top - 8 && y <= b.bottom + 8;
      });
      if (box == boxes.end()) {
        boxes.push_back(Box{x, y, x, y});
      } else {
        box->left = std::min(box->left, x);
        box->right = std::max(box->right, x);
        box->top = std::min(box->top, y);
        box->bottom = std::max(box->bottom, y);
      }
    }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  std::vector<POINT> centres;
  for (const Box& b : boxes)
    centres.push_back(POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  return centres;
}

// Waits until the window shows two unselected keys; empty on time-out.
std::vector<POINT> WaitForTwoKeys(HWND window) {
  std::vector<POINT> keys;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
    keys = WhiteKeys(window);
    if (keys.size() == 2) break;
  }
  return keys;
}

// A point of the pane (y down) on the screen.
POINT OnScreen(HWND window, POINT pane) {
  POINT client{pane.x + kPaneLeft, pane.y + kPaneTop};
  ClientToScreen(window, &client);
  return client;
}

class CurveCursorProgram : public ::testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(WorkFolder().c_str(), nullptr); }
  void Start(const std::string& arguments) {
    ASSERT_TRUE(CopyFileA(kBuiltProgram.c_str(), Program().c_str(), FALSE));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), arguments, WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND prefs = FindWindowOf(mVistrel, "LDialogClass", "Preferences"))
        if (HWND cancel = VisibleChildTitled(prefs, "Cancel")) ClickWindow(cancel);
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
    // A preference a test changed is not the next test's: the next start makes the defaults.
    if (mPrefsChanged) DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  }
  // The frame active: a click on its caption.
  void FocusFrame() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    Sleep(300);
  }
  HWND CurveEditor() const {
    HWND window = FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "Curve Editor");
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
  }
  // Windows > Curve Editor from the menu bar's keys, or its key; asked again (as a user asks
  // again) when a loaded machine lost a key.
  HWND OpenCurveEditor(bool byMenu) {
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      FocusFrame();
      if (byMenu) {
        Chord({VK_MENU, 'W'});
        Sleep(400);
        Chord({'U'});
      } else {
        Chord({VK_CONTROL, VK_SHIFT, VK_F8});
      }
      if (HWND window = WaitFor([this] { return CurveEditor(); }, 5000)) return window;
    }
    return nullptr;
  }
  Process mVistrel;
  HWND mFrame = nullptr;
  bool mPrefsChanged = false;
};

// The cursor the system shows now.
HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// The cursor once the pointer rests at `at` and the program has taken the moves.
HCURSOR CursorAt(POINT at) {
  MoveMouse(at.x + 2, at.y + 2);
  MoveMouse(at.x, at.y);
  if (HWND under = WindowFromPoint(at)) WaitForWindowToTake(under);
  HCURSOR shown = ShownCursor();
  for (int steady = 0, tries = 0; steady < 3 && tries < 60; ++tries) {
    Sleep(50);
    const HCURSOR now = ShownCursor();
    steady = now == shown ? steady + 1 : 0;
    shown = now;
  }
  return shown;
}

TEST_F(CurveCursorProgram, ToolCursorsFollowWhatLiesUnderThePointerWithoutOpenGL) {
  // The composition at frame 11, so that the time marker is clear of the first key.
  ASSERT_TRUE(WriteProject("cursor.cpj", false, 11));
  Start("cursor.cpj");
  ASSERT_NE(
      WaitFor(
          [this] { return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "cursor.cpj"); },
          20000),
      nullptr)
      << "the project did not open";
  HWND editor = OpenCurveEditor(true);
  ASSERT_NE(editor, nullptr) << "Windows > Curve Editor opened no curve editor";
  const std::vector<POINT> keys = WaitForTwoKeys(editor);
  ASSERT_EQ(keys.size(), 2u) << "the curve editor does not show the two keys";
  // Frame 6, a quarter of the way from the first key (frame 1) to the second (frame 21), lies on
  // the straight curve; the editor takes a point at the start of the frame it is in, so it goes
  // 2 pixels into that frame. Well above or below it is the bare pane.
  const POINT onCurve{keys[0].x + (keys[1].x - keys[0].x) / 4 + 2,
                      keys[0].y + (keys[1].y - keys[0].y) / 4};
  const POINT bare{onCurve.x, onCurve.y > kPaneHeight / 2 ? onCurve.y - 70 : onCurve.y + 70};
  // The window's own arrow, over its list beside the pane.
  POINT list{40, 60};
  ClientToScreen(editor, &list);
  const HCURSOR arrow = CursorAt(list);

  const HCURSOR pointer = CursorAt(OnScreen(editor, bare));
  EXPECT_NE(pointer, arrow) << "the select tool shows the window's arrow over the pane";
  EXPECT_EQ(CursorAt(OnScreen(editor, keys[0])), pointer) << "the select tool over a key";

  Chord({'2'});
  const HCURSOR overKey = CursorAt(OnScreen(editor, keys[1]));
  const HCURSOR overCurve = CursorAt(OnScreen(editor, onCurve));
  const HCURSOR pen = CursorAt(OnScreen(editor, bare));
  Shot("add-keyframe");
  EXPECT_NE(overKey, overCurve)
      << "the add-keyframe tool shows one cursor over a key and the curve";
  EXPECT_NE(overCurve, pen) << "the add-keyframe tool shows one cursor over the curve and off it";
  EXPECT_NE(overKey, pen);
  for (HCURSOR c : {overKey, overCurve, pen}) {
    EXPECT_NE(c, arrow);
    EXPECT_NE(c, pointer);
  }
  EXPECT_EQ(CursorAt(OnScreen(editor, keys[0])), overKey) << "the other key";

  Chord({'3'});
  const HCURSOR hand = CursorAt(OnScreen(editor, onCurve));
  for (HCURSOR c : {arrow, pointer, overKey, overCurve, pen}) EXPECT_NE(hand, c);
  EXPECT_EQ(CursorAt(OnScreen(editor, bare)), hand) << "the hand tool's cursor is one everywhere";
  EXPECT_EQ(CursorAt(list), arrow) << "off the pane the window's arrow again";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
