// Painting tools reached only lately, in the real program under Wine on a desktop of their own:
// Restore Film chosen by its key and by its Tools palette button, its source named by a real
// Alt+click, strokes dragged with the real mouse. Each frame pixel's colour tells where it lies
// (blue the column's low byte, green the row's, red their high bits), so what a stroke painted
// tells where it was taken from. The wire removal's Seam in a field view, and what the
// preferences keep of it at quit. Screenshots go to build/paintleftovers-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterValue.h"
#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/tools/ControlBrushPrefs_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelPaintLeftovers";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240;
constexpr int kWireRow = 220;

std::string WorkFolder() { return FullPath(kShotFolder + "/paintleftovers"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

std::vector<UInt8> FramePixels(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = UInt8(x & 0xFF);
      p[1] = UInt8(y & 0xFF);
      p[2] = UInt8(0x80 | (x >> 8) << 2 | (y >> 8));
      p[3] = 255;
      // A black wire across rows 220 and 221 for the wire removal.
      if (y == kWireRow || y == kWireRow + 1) p[0] = p[1] = p[2] = 0;
    }
  return pixels;
}

using Pixels = std::vector<UInt8>;  // B, G, R, A rows of kW x kH

// The frame place a pixel of the pattern came from, or false for a colour of no place.
bool PlaceOf(const UInt8* p, int& x, int& y) {
  if ((p[2] & 0xF0) != 0x80) return false;
  x = p[0] | ((p[2] >> 2) & 3) << 8;
  y = p[1] | (p[2] & 3) << 8;
  return x < kW && y < kH;
}

// The canvas's pixels as the screen shows them (at 100 % from the view's corner).
Pixels ScreenPixels(HWND window) { return CaptureClientCorner(window, kW, kH).Bytes(); }

int CountDifferences(const Pixels& got, const Pixels& want) {
  int n = 0;
  for (int i = 0; i < kW * kH; ++i)
    if (std::memcmp(&got[size_t(i) * 4], &want[size_t(i) * 4], 3) != 0) ++n;
  return n;
}

class PaintLeftoversUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteControlBrushPrefs(WorkFolder()));
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "paint.cpj", "shot.vraw",
                                              kW, kH, 2, FramePixels));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\paint.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    // Brought forward by a click on the canvas with the arrow, which changes nothing.
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    ClickWhenThere(OnCanvas(kW - 10, kH - 10));
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mWindow);
    mTools = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools");
    if (mTools == nullptr) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);  // Window > Tools
      mTools =
          WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
    }
    ASSERT_NE(mTools, nullptr) << "no Tools palette";
    SetWindowPos(mTools, nullptr, 700, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mTools);
    mOriginal = FramePixels(kW, kH, 1);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Quitting asks about the painted clip and the project: neither is saved.
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
      if (code == STILL_ACTIVE) Shot("left-running");
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  POINT OnCanvas(int x, int y) const { return ScreenPointOf(mWindow, POINT{x, y}); }
  static void ClickWhenThere(POINT aim) {
    ArriveAt(aim);
    MouseAt(aim, MOUSEEVENTF_LEFTDOWN);
    MouseAt(aim, MOUSEEVENTF_LEFTUP);
    if (HWND under = WindowFromPoint(aim)) WaitForWindowToShow(under);
  }
  // A tool's button: the buttons sit 28 pixels apart in three columns from (4, 4).
  void PickTool(int column, int row) {
    const POINT p = ScreenPointOf(mTools, POINT{4 + 28 * column + 14, 4 + 28 * row + 14});
    // The first click may only bring the palette forward; a second on the chosen tool keeps it.
    ClickWhenThere(p);
    ClickWhenThere(p);
  }
  Pixels Canvas() {
    RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(mWindow);
    return ScreenPixels(mWindow);
  }
  // The canvas once it has stopped changing (it redraws after the stroke returns).
  Pixels SettledCanvas() {
    Pixels now = Canvas();
    for (int i = 0; i < 20; ++i) {
      Sleep(200);  // a polling step
      Pixels next = Canvas();
      if (CountDifferences(next, now) == 0) break;
      now = std::move(next);
    }
    return now;
  }
  // Where the pointer really is after a move toward `aim`, in canvas coordinates.
  POINT Pointer(POINT aim) const { return PointerNear(mWindow, aim); }
  // A real drag along a row of the canvas; answers where the pointer was pressed and let go.
  std::pair<POINT, POINT> DragRow(int x0, int x1, int y) {
    const POINT from = OnCanvas(x0, y);
    ArriveAt(from);
    const POINT first = Pointer(from);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    WaitForWindowToTake(mWindow, 3000);  // the stroke loop has taken the press
    for (int x = x0 + 6; x < x1; x += 6) {
      const POINT p = OnCanvas(x, y);
      MoveMouse(p.x, p.y);
    }
    const POINT to = OnCanvas(x1, y);
    MoveMouse(to.x, to.y);
    const POINT last = Pointer(to);
    WaitForWindowToTake(mWindow, 3000);
    LetWineTakeTheMoves();
    SettleAt(to);
    MouseAt(to, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(mWindow);
    return {first, last};
  }
  void LeaveMenuMode() { ::LeaveMenuMode(mVistrel.info.dwThreadId, mFrame); }
  // A press with Alt held, sent without a point (under Wine a move lets go of the keys held
  // before it), so the pointer goes straight there first.
  void AltClickCanvas(int x, int y) {
    const POINT aim = OnCanvas(x, y);
    for (int i = 0; i < 2; ++i) {
      MoveMouse(aim.x, aim.y);
      WaitForWindowToTake(mWindow);
    }
    HeldKey alt(VK_MENU);
    WaitForWindowToTake(mWindow);
    ButtonHere(MOUSEEVENTF_LEFTDOWN);
    Sleep(150);  // a press held as a hand holds it: the tool reads the button on its own clock
    ButtonHere(MOUSEEVENTF_LEFTUP);
    WaitForWindowToTake(mWindow);  // the click read with the key still down
    alt.Release();
    LeaveMenuMode();
  }
  // The stroke along row y between the press and the release took every pixel it covers fully
  // from the original one offset from it: the offset is read at the stroke's middle and must lie
  // within two pixels of (wantDx, wantDy); rows well clear of the stroke are as they were.
  void ExpectRestoredFrom(const Pixels& got, std::pair<POINT, POINT> drag, int wantDx, int wantDy,
                          const char* what) {
    const int x0 = drag.first.x, x1 = drag.second.x, y = drag.first.y;
    ASSERT_GT(x1 - x0, 60) << what << ": the drag was too short";
    const int mid = (x0 + x1) / 2;
    int sx = 0, sy = 0;
    ASSERT_TRUE(PlaceOf(&got[(size_t(y) * kW + mid) * 4], sx, sy))
        << what << ": the stroke's middle shows no frame pixel";
    const int dx = sx - mid, dy = sy - y;
    EXPECT_LE(std::abs(dx - wantDx), 2) << what << ": taken from " << dx << ", " << dy;
    EXPECT_LE(std::abs(dy - wantDy), 2) << what << ": taken from " << dx << ", " << dy;
    int wrong = 0;
    std::string first;
    for (int v = y - 2; v <= y + 2; ++v)
      for (int h = x0 + 8; h <= x1 - 8; ++h) {
        const UInt8* g = &got[(size_t(v) * kW + h) * 4];
        const UInt8* o = &mOriginal[(size_t(v + dy) * kW + h + dx) * 4];
        if (std::memcmp(g, o, 3) == 0) continue;
        if (wrong++ == 0) first = std::to_string(h) + ", " + std::to_string(v);
      }
    EXPECT_EQ(wrong, 0) << what << ": covered pixels not the frame's at the offset, first at "
                        << first;
    int changed = 0;
    for (int v : {y - 24, y + 24})
      for (int h = 0; h < kW; ++h)
        if (std::memcmp(&got[(size_t(v) * kW + h) * 4], &mOriginal[(size_t(v) * kW + h) * 4], 3))
          ++changed;
    EXPECT_EQ(changed, 0) << what << ": pixels changed well clear of the stroke";
  }
  POINT InOptions(int x, int y) const { return ScreenPointOf(mOptions, POINT{x, y}); }
  // The Tool Options palette, below the clip window, with its options section open (a fresh
  // start shows it closed): a click on the section's triangle grows the palette to show it.
  void OpenToolOptions() {
    mOptions = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
    if (mOptions == nullptr) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1791, 0), 0);  // Window > Tool Options
      mOptions = WaitFor(
          [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
    }
    ASSERT_NE(mOptions, nullptr) << "no Tool Options palette";
    SetWindowPos(mOptions, nullptr, 40, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mOptions);
    GrowBySection(48 + 8, 90, "options");
  }
  void GrowBySection(int triangleY, int growth, const char* what) {
    RECT before;
    GetWindowRect(mOptions, &before);
    RECT now = before;
    for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < growth; ++attempt) {
      ClickWhenThere(InOptions(10, triangleY));
      WaitUntil(
          [&] {
            GetWindowRect(mOptions, &now);
            return now.bottom - before.bottom >= growth;
          },
          2000);
    }
    ASSERT_GE(now.bottom - before.bottom, growth) << "the " << what << " section did not open";
  }
  // Below the open options section the brushes section's title strip at 175 of the palette; its
  // cells start 18 below that, six to a row, 36 pixels apart.
  void ChooseBrush(int index) {
    GrowBySection(175 + 8, 200, "brushes");
    if (HasFatalFailure()) return;
    const POINT p = InOptions(8 + (index % 6) * 36 + 17, 175 + 18 + (index / 6) * 36 + 17);
    // The first click may only bring the palette forward; a second on the same cell keeps it.
    ClickWhenThere(p);
    ClickWhenThere(p);
  }
  // The strip's field button (left 154) switches between frames and the first field.
  void PressFieldButton() {
    RECT c;
    GetClientRect(mWindow, &c);
    ClickWhenThere(ScreenPointOf(mWindow, POINT{154 + 12, c.bottom - 8}));
    WaitForWindowToShow(mWindow);
  }
  // Quits, saving neither the painted clip nor the project.
  void Quit() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    for (int question = 0; question < 4; ++question) {
      HWND box = WaitForQuestion(mVistrel, 3000);
      if (box == nullptr) break;
      PostMessageA(box, WM_COMMAND, IDNO, 0);
      WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
    }
    EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
  }
  void Shot(const std::string& name) {
    RECT r{0, 0, 1024, 768};
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/paintleftovers-" + name + ".png", r))
        << name;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr, mTools = nullptr, mOptions = nullptr;
  Pixels mOriginal;
};

// Restore Film chosen with Shift+C before any source is named says so and paints nothing. The
// clone's Alt+click names the canvas and its source point; Restore Film chosen with its palette
// button (beside the pencil's) then paints, with the palette's 15-pixel square, the canvas's frame
// from the offset of the press to that point (the clone's absolute positioning), and chosen again
// with Shift+C after the brush, the same from its next press.
TEST_F(PaintLeftoversUnderWine, RestoreFilmByItsKeyAndButtonPaintsFromTheAltClickedCanvas) {
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal), 0) << "before painting";

  Chord({VK_SHIFT, 'C'});
  WaitForWindowToTake(mFrame);
  ClickWhenThere(OnCanvas(100, 60));
  HWND box = WaitFor([this] { return FindDialogOf(mVistrel); }, 5000);
  ASSERT_NE(box, nullptr) << "no word of the missing source";
  EXPECT_NE(ChildTexts(box).find("Use Option-key and Click on the Film Clip to clone from first."),
            std::string::npos)
      << ChildTexts(box);
  Shot("no-source");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitFor([this] { return FindDialogOf(mVistrel) == nullptr ? mFrame : nullptr; }, 5000);
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal), 0) << "the click without a source painted";

  Chord({'C'});
  WaitForWindowToTake(mFrame);
  AltClickCanvas(200, 150);
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal), 0) << "the Alt+click painted";

  Chord({'B'});
  WaitForWindowToTake(mFrame);
  PickTool(1, 8);
  // Restore Film paints with the brush chosen in the palette: the 15-pixel hard square.
  OpenToolOptions();
  if (HasFatalFailure()) return;
  ChooseBrush(15);
  if (HasFatalFailure()) return;
  const auto byButton = DragRow(40, 140, 60);
  const Pixels first = SettledCanvas();
  Shot("by-button");
  ExpectRestoredFrom(first, byButton, 200 - byButton.first.x, 150 - 60, "by the button");

  Chord({'B'});
  WaitForWindowToTake(mFrame);
  Chord({VK_SHIFT, 'C'});
  WaitForWindowToTake(mFrame);
  const auto byKey = DragRow(40, 140, 190);
  const Pixels second = SettledCanvas();
  Shot("by-key");
  ExpectRestoredFrom(second, byKey, 200 - byKey.first.x, 150 - 190, "by the key");
  // The first stroke stays: Restore Film makes no undo step of its own for the next to take.
  for (int v = 58; v <= 62; ++v)
    for (int h = byButton.first.x + 8; h <= byButton.second.x - 8; ++h)
      ASSERT_EQ(std::memcmp(&second[(size_t(v) * kW + h) * 4], &first[(size_t(v) * kW + h) * 4], 3),
                0)
          << "the first stroke changed at " << h << ", " << v;
}

// The wire removal chosen with Q (Seam, its pane's first state) in the first field's view: a line
// dragged along the wire rebuilds rows of that field (the even ones) and leaves every byte of the
// odd rows. At quit the preferences keep the settings of that stroke.
TEST_F(PaintLeftoversUnderWine, ASeamInAFieldViewKeepsToItsRowsAndThePreferencesKeepItsSettings) {
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal), 0) << "before painting";
  Chord({'Q'});
  WaitForWindowToTake(mFrame);
  PressFieldButton();
  DragRow(40, 240, kWireRow);
  Shot("seam-field");
  PressFieldButton();
  const Pixels after = SettledCanvas();
  Shot("seam-frames");
  int changed[2] = {0, 0};
  for (int v = 0; v < kH; ++v)
    for (int h = 0; h < kW; ++h)
      if (std::memcmp(&after[(size_t(v) * kW + h) * 4], &mOriginal[(size_t(v) * kW + h) * 4], 3))
        ++changed[v & 1];
  EXPECT_GT(changed[0], 100) << "the seam rebuilt too little of the field shown";
  EXPECT_EQ(changed[1], 0) << "the seam changed rows of the field not shown";

  Quit();
  ResetLiveSettings();
  PrefsNotices said;
  ASSERT_EQ(LoadPreferences(WorkFolder() + "\\Vistrel Prefs", {}, said), PrefsStart::Found);
  // Seam, the Restore frame offset 1, width 1, noise 10: the pane's first state.
  EXPECT_EQ(LiveToolSettings().wireRemoval, (std::array<SInt32, 7>{1, 1, 0, 100, 0, 1, 10}));
  ResetLiveSettings();
}

// --- The super clone's overlay in a composition window ---------------------------------------

constexpr int kCompWidth = 200, kCompHeight = 150;

bool WriteSolidFootage(const std::string& path, int width, int height, UInt8 red, UInt8 green) {
  RawFootageHeader header;
  header.width = UInt16(width);
  header.height = UInt16(height);
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(width) * height * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = 0;
    frame[i + 1] = green;
    frame[i + 2] = red;
    frame[i + 3] = 255;
  }
  return WriteRawFootage(path, header, {frame});
}

Clip* FootageClip(const std::string& path, const std::string& name, int width, int height) {
  FSSpec spec{};
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  auto* clip = new Clip();
  clip->SetName(name);
  clip->SetFootage(spec, kRawFootageType);
  clip->SetFullRect(Rect{0, 0, SInt16(height), SInt16(width)});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  return clip;
}

// A 200 x 150 composition: a green 80 x 60 layer on top over composition x 110 to 190, y 45 to
// 105 (the super clone's first source), and the red 40 x 30 paint layer below it, scaled twice
// about its centre at (70, 75), so over x 30 to 110, y 45 to 105.
bool WriteOverlayProject(const std::string& folder, const std::string& name) {
  if (!WriteSolidFootage(folder + "\\green.vraw", 80, 60, 0, 255) ||
      !WriteSolidFootage(folder + "\\red.vraw", 40, 30, 255, 0))
    return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  Clip* green = FootageClip(folder + "\\green.vraw", "green", 80, 60);
  Clip* red = FootageClip(folder + "\\red.vraw", "red", 40, 30);
  project->AddClip(ClipRef(green));
  project->AddClip(ClipRef(red));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  NodeGraph& graph = composition->GetNodeGraph();
  const Time t = graph.GetCurrentTime();
  ClipLayerSource greenSource(*green), redSource(*red);
  CompLayer& painted = graph.AddLayer(std::make_unique<CompLayer>(&redSource));
  SetLayerPosition(painted, 70, 75, t);
  painted.GetGeometryNode().GetScaleParameter().SetValue(Point2DFloatParameterValue(2, 2), t);
  graph.SetPaintLayer(&painted);
  CompLayer& top = graph.AddLayer(std::make_unique<CompLayer>(&greenSource));
  SetLayerPosition(top, 150, 75, t);
  project->AddComposition(composition);
  FSSpec spec{};
  FSMakeFSSpecFromPath((folder + "\\" + name).c_str(), &spec);
  doc->SetFileSpec(spec);
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class CompOverlayUnderWine : public ::testing::Test {
 protected:
  static std::string Folder() { return FullPath(kShotFolder + "/paintleftovers-comp"); }
  void SetUp() override {
    CreateDirectoryA(Folder().c_str(), nullptr);
    ASSERT_TRUE(WriteControlBrushPrefs(Folder()));
    const std::string program = Folder() + "\\Vistrel.exe";
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, program));
    ASSERT_TRUE(WriteOverlayProject(Folder(), "overlay.cpj"));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, program, "overlay.cpj", Folder().c_str());
    ASSERT_TRUE(mVistrel.ok) << program << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  static void ClickWhenThere(POINT aim) {
    ArriveAt(aim);
    MouseAt(aim, MOUSEEVENTF_LEFTDOWN);
    MouseAt(aim, MOUSEEVENTF_LEFTUP);
    if (HWND under = WindowFromPoint(aim)) WaitForWindowToShow(under);
  }
  // The screen rectangle of a colour's pixels in the window's client area; empty when none.
  static RECT FindColour(HWND window, COLORREF colour) {
    RECT client;
    GetClientRect(window, &client);
    const POINT origin = ScreenPointOf(window, POINT{0, 0});
    const std::vector<unsigned> pixels = ScreenAreaPixels(
        RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
    RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    const unsigned want = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        if ((pixels[size_t(y) * client.right + x] & 0xFFFFFF) != want) continue;
        found.left = std::min<LONG>(found.left, origin.x + x);
        found.top = std::min<LONG>(found.top, origin.y + y);
        found.right = std::max<LONG>(found.right, origin.x + x + 1);
        found.bottom = std::max<LONG>(found.bottom, origin.y + y + 1);
      }
    return found.left > found.right ? RECT{0, 0, 0, 0} : found;
  }
  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr;
};

// In the composition window the super clone's first source is the green layer on top; its offset
// typed as (35, 0) counts in the red paint layer's pixels, which the layer's scale doubles on the
// screen. "Display Source Overlay" then lays the green over the red from 70 composition pixels to
// the right: over x 40 to 110 of the red, not only from x 75 as the unscaled offset would.
TEST_F(CompOverlayUnderWine, TheSourceOverlayFollowsTheScaledPaintLayer) {
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF red = RGB(255, 0, 0);
  RECT reds{0, 0, 0, 0};
  // Its resampled edges may not be pure red: its middle is at composition (150, 75).
  WaitUntil(
      [&] {
        reds = FindColour(window, red);
        return std::abs(reds.right - reds.left - 80) <= 2;
      },
      10000);
  ASSERT_LE(std::abs(reds.right - reds.left - 80), 2) << "the scaled red layer is not shown whole";
  const POINT middle{(reds.left + reds.right) / 2, (reds.top + reds.bottom) / 2};
  const auto screen = [&](int x, int y) { return POINT{middle.x + (x - 70), middle.y + (y - 75)}; };
  RECT frame;
  GetWindowRect(window, &frame);
  ClickWhenThere(POINT{frame.left + 60, frame.top + 10});
  Chord({'S'});
  WaitForWindowToTake(mFrame);
  Chord({VK_CONTROL, VK_MENU, VK_F6});
  HWND palette =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Super Clone"); }, 10000);
  ASSERT_NE(palette, nullptr) << "Ctrl+Alt+F6 showed no Super Clone palette";
  SetWindowPos(palette, nullptr, 700, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  const auto inPalette = [&](int x, int y) { return ScreenPointOf(palette, POINT{x, y}); };
  // Row 1's offset caption opens the Clone Source dialog.
  const auto cloneSource = [this] {
    return FindVisibleWindowOf(mVistrel, "LDialogClass", "Clone Source");
  };
  HWND box = nullptr;
  for (int attempt = 0; attempt < 3 && box == nullptr; ++attempt) {
    ClickWhenThere(inPalette(241, 34));
    box = WaitFor(cloneSource, 4000);
  }
  ASSERT_NE(box, nullptr) << "no Clone Source dialog for the offset";
  HWND xField = EditAt(box, POINT{34, 10}), yField = EditAt(box, POINT{146, 10});
  ASSERT_NE(xField, nullptr) << FieldTexts(box);
  ASSERT_NE(yField, nullptr) << FieldTexts(box);
  Retype(xField, "35");
  Retype(yField, "0");
  if (HWND absolute = VisibleChildTitled(box, "Absolute")) ClickWindow(absolute);
  ClickWindow(VisibleChildTitled(box, "OK"));
  WaitFor([&] { return cloneSource() == nullptr ? mFrame : nullptr; }, 5000);

  const POINT overlayBox{4 + 8, 114 + 9};
  HWND overlay = ChildWindowFromPointEx(palette, overlayBox, CWP_SKIPINVISIBLE);
  ASSERT_NE(overlay, palette) << "no overlay check box";
  const auto isOn = [&] { return SendMessageA(overlay, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  for (int attempt = 0; attempt < 3 && !isOn(); ++attempt) {
    ClickWhenThere(inPalette(overlayBox.x, overlayBox.y));
    WaitUntil(isOn, 1000);
  }
  ASSERT_TRUE(isOn()) << "Display Source Overlay";
  // Green laid over red at 25 %: green 64.
  HDC dc = GetDC(nullptr);
  const auto greenAt = [&](int x, int y) {
    const POINT p = screen(x, y);
    return int(GetGValue(GetPixel(dc, p.x, p.y)));
  };
  WaitUntil([&] { return greenAt(50, 75) > 0; }, 5000);
  RECT shot;
  GetWindowRect(mFrame, &shot);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/paintleftovers-comp-overlay.png", shot));
  EXPECT_NEAR(greenAt(50, 75), 64, 2) << "the green from 70 composition pixels on";
  EXPECT_NEAR(greenAt(100, 75), 64, 2) << "the green from 70 composition pixels on";
  EXPECT_EQ(greenAt(35, 75), 0) << "the overlay reaches before the green's own edge";
  ReleaseDC(nullptr, dc);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
