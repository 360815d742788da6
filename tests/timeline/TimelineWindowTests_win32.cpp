// The timeline of the real program under Wine, on a desktop of its own: a project whose
// composition holds two layers of a clip (built and saved here with the program's own classes)
// reopens its timeline, which is driven with the real mouse and keys: a layer's time bar dragged
// in time, a key added at the current time, copied and pasted onto the other layer and dragged
// there, and every step undone with Undo Step, then a value typed and undone. The window's pixels
// show each state; build/timeline.png is the window after the paste and the key's drag.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelTimeline";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kRow = CLayerTimelineTable::kRowHeight;
constexpr int kOutline = CLayerTimelineTable::kOutlineWidth;
constexpr int kNavigator = kOutline + CLayerTimelineTable::kNavigatorWidth / 2;

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

std::string WorkFolder() { return FullPath(kShotFolder + "/timeline"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
std::string ProjectPath() { return WorkFolder() + "\\projects\\timeline.cpj"; }

// A project of one 60-frame clip and a composition of two layers of it: "Plate" from the first
// frame, "Overlay" over it from the 21st. Saved with its composition's window open.
bool WriteProject(std::string* why) {
  const std::string folder = WorkFolder() + "\\projects";
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  RawFootageHeader header;
  header.width = 64;
  header.height = 48;
  header.frameCount = 60;
  header.timeScale = 30000;
  std::vector<std::vector<UInt8>> pixels;
  for (int f = 0; f < 60; ++f) pixels.push_back(std::vector<UInt8>(64 * 48 * 4, UInt8(f * 4)));
  const std::string footage = folder + "\\plate.raw";
  if (!WriteRawFootage(footage, header, pixels)) return *why = "footage", false;

  *why = "ports";
  InitPortSystem();
  *why = "classes";
  RegisterAppClasses();
  RegisterRawFrameImporter();
  *why = "spec";
  FSSpec spec;
  if (FSMakeFSSpecFromPath(footage.c_str(), &spec) != noErr) return *why = "footage spec", false;
  // The project first: it issues the ids.
  auto* doc = new ProjectDoc(nullptr, "timeline.cpj");
  auto* clip = new Clip();
  clip->SetName("plate.raw");
  clip->SetFootage(spec, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 48, 64});
  clip->SetFrameRange(ClipFrameRange{false, 1, 60});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 60};
  clip->SetFrameRate(30.0);
  *why = "clip";
  doc->GetProject()->AddClip(ClipRef(clip));
  *why = "composition";
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  comp->SetBounds(Rect{0, 0, 48, 64});
  doc->GetProject()->AddComposition(comp);
  ClipFrameSource* source = GetClipResolver()->FindClip(clip->GetObjectID());
  if (source == nullptr) return *why = "clip source", false;
  NodeGraph& graph = comp->GetNodeGraph();
  graph.AddLayer(std::make_unique<CompLayer>(source)).SetName("Plate");
  CompLayer& overlay = graph.AddLayer(std::make_unique<CompLayer>(source));
  overlay.SetName("Overlay");
  overlay.GetInputNode().SetSourceOffset(graph.FrameToTime(21));
  *why = "save";
  SetCompositionWindowHooks(nullptr, [] { return true; });
  FSSpec project;
  FSMakeFSSpecFromPath(ProjectPath().c_str(), &project);
  doc->SetFileSpec(project);
  doc->DoSave();
  delete doc;
  SetCompositionWindowHooks(nullptr, nullptr);
  return true;
}

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyFileA(kBuiltProgram.c_str(), Program().c_str(), FALSE) != FALSE;
}

// A button event at a screen point, moved there in the same input: a button sent after a separate
// move may still land where the pointer was while the desktop is busy.
void ButtonAt(int x, int y, DWORD button) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  SendInput(1, &input, sizeof input);
}

void Press(int x, int y) {
  MoveMouse(x, y);
  Sleep(100);
  ButtonAt(x, y, MOUSEEVENTF_LEFTDOWN);
  Sleep(150);
}

void DragTo(int x, int y) {
  ButtonAt(x, y, 0);
  Sleep(80);
}

void Release(int x, int y) {
  ButtonAt(x, y, MOUSEEVENTF_LEFTUP);
  Sleep(400);
}

void RightClick(int x, int y) {
  MoveMouse(x, y);
  Sleep(100);
  ButtonAt(x, y, MOUSEEVENTF_RIGHTDOWN);
  Sleep(80);
  ButtonAt(x, y, MOUSEEVENTF_RIGHTUP);
  Sleep(500);
}

class TimelineUnderWine : public ::testing::Test {
 protected:
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      if (mFrame) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "#32770"); }, 3000))
        PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // Client point to screen.
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mTimeline, &p);
    return p;
  }
  int Middle(int row) const { return TimelineWindow::kRulerHeight + (row - 1) * kRow + kRow / 2; }
  COLORREF At(int x, int y) const {
    const POINT p = Screen(x, y);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  // The first column of the row's time bar, -1 without one.
  int BarLeft(int row) const {
    RECT c;
    GetClientRect(mTimeline, &c);
    for (int x = kOutline + CLayerTimelineTable::kNavigatorWidth; x < c.right; ++x) {
      const COLORREF got = At(x, Middle(row));
      if (got == TimelineWindow::kBarColor || got == RGB(170, 190, 225)) return x;
    }
    return -1;
  }
  // The column of the current-time line.
  int NowColumn() const {
    RECT c;
    GetClientRect(mTimeline, &c);
    const int y = c.bottom - 3;
    for (int x = 0; x < c.right; ++x)
      if (At(x, y) == TimelineWindow::kTimeLineColor) return x;
    return -1;
  }
  // The row's value text as pixels: where its ink lies (the row's background, selected or not,
  // left out), a sum that changes with what the text says.
  long ValueSignature(int row) const {
    long sum = 0;
    for (int y = Middle(row) - 6; y < Middle(row) + 6; ++y)
      for (int x = kOutline - 90; x < kOutline - 6; ++x) {
        const COLORREF c = At(x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100) sum += long(x) * 64 + y;
      }
    return sum;
  }
  // The middle column of the first key mark in the row, -1 without one.
  int KeyColumn(int row) const {
    RECT c;
    GetClientRect(mTimeline, &c);
    for (int x = kOutline + CLayerTimelineTable::kNavigatorWidth; x < c.right; ++x) {
      const COLORREF got = At(x, Middle(row));
      if (got == TimelineWindow::kKeyColor || got == TimelineWindow::kSelectedKeyColor)
        return x + 4;  // the mark reaches 4 pixels either side of its time
    }
    return -1;
  }
  bool KeyShown(int row, int x) const {
    const COLORREF got = At(x + 2, Middle(row));
    return got == TimelineWindow::kKeyColor || got == TimelineWindow::kSelectedKeyColor;
  }
  void ClickAt(int x, int y) {
    const POINT p = Screen(x, y);
    Press(p.x, p.y);
    Release(p.x, p.y);
  }
  void Shot(const std::string& name) {
    RedrawWindow(mTimeline, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(400);
    RECT r;
    GetWindowRect(mTimeline, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, r)) << name;
  }
  void UndoStep() {
    Chord({VK_CONTROL, VK_MENU, 'Z'});
    Sleep(800);  // the window looks at the composition four times a second
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mTimeline = nullptr;
};

TEST_F(TimelineUnderWine, LayersMoveKeysCopyAndPasteAndEveryStepUndoes) {
  ASSERT_TRUE(CopyProgram());
  std::string why;
  try {
    ASSERT_TRUE(WriteProject(&why)) << why;
  } catch (const LException& e) {
    FAIL() << why << ": " << e.what();
  }
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  StartProgram(mVistrel, Program(), "projects\\timeline.cpj", WorkFolder().c_str());
  ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  mTimeline = WaitFor([&] { return FindChildTitled(client, "Timeline: Comp 1"); }, 20000);
  ASSERT_NE(mTimeline, nullptr) << "no timeline window";
  EXPECT_EQ(WindowText(mTimeline), "Timeline: Comp 1");
  // The program places its documents once they are up: wait until the window stays put.
  RECT placed{}, current{};
  for (int still = 0; still < 4; Sleep(250)) {
    GetWindowRect(mTimeline, &current);
    still = EqualRect(&current, &placed) ? still + 1 : 0;
    placed = current;
  }

  // The timeline comes forward with a click below its rows, as a person would start.
  ClickAt(200, 250);

  // Two layer rows, the top layer first; the overlay starts 20 frames after the plate.
  const int plateLeft = BarLeft(2), overlayLeft = BarLeft(1);
  ASSERT_GT(plateLeft, 0);
  ASSERT_GT(overlayLeft, plateLeft + 60);

  // Drag the overlay's bar 90 pixels to the right, as a person does.
  POINT from = Screen(overlayLeft + 30, Middle(1));
  Press(from.x, from.y);

  for (int dx = 10; dx <= 90; dx += 10) DragTo(from.x + dx, from.y);
  Release(from.x + 90, from.y);
  const int moved = BarLeft(1);
  EXPECT_NEAR(moved, overlayLeft + 90, 7);
  EXPECT_EQ(BarLeft(2), plateLeft);

  // Open the overlay's row, go to a time, key its opacity there.
  ClickAt(6, Middle(1));
  ClickAt(700, 10);
  const int now = NowColumn();
  ASSERT_NEAR(now, 700, 1);
  EXPECT_FALSE(KeyShown(5, now));  // rows: Overlay, Position, Rotation, Scale, Opacity, Plate
  ClickAt(kNavigator, Middle(5));
  EXPECT_TRUE(KeyShown(5, now));

  // Select the key, copy it, paste it onto the plate at a later time.
  ClickAt(now, Middle(5));
  EXPECT_EQ(At(now + 2, Middle(5)), TimelineWindow::kSelectedKeyColor);
  RightClick(Screen(200, Middle(5)).x, Screen(200, Middle(5)).y);
  Chord({'C'});
  Sleep(300);
  ClickAt(100, Middle(6));  // the plate's row
  ClickAt(850, 10);
  const int later = NowColumn();
  ASSERT_NEAR(later, 850, 1);
  const POINT menuAt = Screen(200, Middle(6));
  RightClick(menuAt.x, menuAt.y);
  Chord({'P'});
  Sleep(300);
  ClickAt(6, Middle(6));  // open the plate's row: Position 7, Rotation 8, Scale 9, Opacity 10
  EXPECT_TRUE(KeyShown(10, later));
  EXPECT_FALSE(KeyShown(10, now));
  EXPECT_TRUE(KeyShown(5, now));

  // Drag the pasted key 60 pixels earlier.
  const POINT key = Screen(later, Middle(10));
  Press(key.x, key.y);
  for (int dx = 10; dx <= 60; dx += 10) DragTo(key.x - dx, key.y);
  Release(key.x - 60, key.y);
  EXPECT_NEAR(KeyColumn(10), later - 60, 7);
  EXPECT_FALSE(KeyShown(10, later));
  Shot("timeline.png");

  // Undo Step takes back the key's drag, the paste, then the key, then the move.
  SetForegroundWindow(mTimeline);
  UndoStep();
  EXPECT_EQ(KeyColumn(10), later);
  UndoStep();
  EXPECT_FALSE(KeyShown(10, later));
  EXPECT_TRUE(KeyShown(5, now));
  UndoStep();
  EXPECT_FALSE(KeyShown(5, now));
  UndoStep();
  EXPECT_EQ(BarLeft(1), overlayLeft);
  Shot("timeline-undone.png");

  // A typed value: a double click on the plate's opacity, 50 and Return; Undo Step takes it back.
  const long shown = ValueSignature(10);
  const POINT value = Screen(kOutline - 30, Middle(10));
  MoveMouse(value.x, value.y);
  Sleep(100);
  for (int click = 0; click < 2; ++click) {  // within the double-click time
    ButtonAt(value.x, value.y, MOUSEEVENTF_LEFTDOWN);
    Sleep(40);
    ButtonAt(value.x, value.y, MOUSEEVENTF_LEFTUP);
    Sleep(40);
  }
  Sleep(400);
  TypeDigits("50");
  Chord({VK_RETURN});
  Sleep(800);
  EXPECT_NE(ValueSignature(10), shown);
  Shot("timeline-typed.png");
  UndoStep();
  EXPECT_EQ(ValueSignature(10), shown);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
