// The rotospline tool's program tests under Wine, on a desktop of their own: a project whose
// composition holds one layer of a red clip (80 x 60 unless told, on a 200 x 150 black frame)
// written with the program's own classes and opened by the program, the clip's and the
// composition's windows side by side with the Curve tool chosen, and the screen read for the red
// and the curve. Needs VISTREL_PROGRAM and VISTREL_SHOT_FOLDER.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "comp/RotoMatteNode.h"
#include "platform/toolbox/Files.h"
#include "roto/CurveRender.h"
#include "roto/MultiCurves.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace rotosession {

inline const std::string kBuiltProgram = VISTREL_PROGRAM;
inline const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kClipWidth = 80, kClipHeight = 60;
// The project window's clip rows, in its client area.
// The bin's rows go by name: the composition's first, the clip's second.
constexpr int kBinNameX = 80, kBinRowHeight = 20, kBinClipRowMiddle = 111 + kBinRowHeight;
// The Curve tool's button in the Tools palette (a 4-pixel margin, 28-pixel buttons).
constexpr POINT kCurveButton{4 + 28 + 14, 4 + 28 + 14};
inline const COLORREF kRed = RGB(255, 0, 0);

// The suite's name: its work folder under the shot folder and its screenshots' prefix.
inline std::string& SessionName() {
  static std::string name = "rotospline";
  return name;
}
inline std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/" + SessionName())); }
inline std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

inline void Png(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForForegroundToShow();
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_TRUE(
      pngshot::SaveScreenAreaPng(kShotFolder + "/" + SessionName() + "-" + name + ".png", screen))
      << name;
}

inline FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// A frame's pixels ('BGRA', row after row) by its number.
using FramePixels = std::function<std::vector<UInt8>(int width, int height, int frame)>;

inline std::vector<UInt8> RedFrame(int width, int height, int) {
  std::vector<UInt8> frame(size_t(width) * height * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 2] = 255;
    frame[i + 3] = 255;
  }
  return frame;
}

// The red clip (or other pixels) of that many frames as the only layer, centred on the
// composition's frame.
// `curves` adds rotosplines to the layer's set.
using AddCurves = std::function<void(MultiCurves& set)>;
inline bool WriteProject(const std::string& name, SInt32 frames = 1, int width = kClipWidth,
                         int height = kClipHeight, const FramePixels& pixels = RedFrame,
                         const AddCurves& curves = {}) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = UInt16(width);
  header.height = UInt16(height);
  header.frameCount = frames;
  std::vector<std::vector<UInt8>> all;
  for (int f = 1; f <= frames; ++f) all.push_back(pixels(width, height, f));
  if (!WriteRawFootage(folder + "\\red.vraw", header, all)) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("red");
  clip->SetFootage(SpecOf(folder + "\\red.vraw"), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, SInt16(height), SInt16(width)});
  clip->SetFrameRange(ClipFrameRange{false, 1, frames});
  clip->GetInOutRange() = ClipFrameRange{false, 1, frames};
  clip->GetLoadRange() = ClipFrameRange{false, 1, frames};
  // At the composition's rate, one clip frame a composition frame.
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  if (curves) curves(layer.GetRotoMatteNode().GetMultiCurves());
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The screen pixels of a window's client area.
struct Pixels {
  POINT origin{0, 0};
  int width = 0, height = 0;
  std::vector<COLORREF> at;
  COLORREF Get(int x, int y) const { return at[size_t(y - origin.y) * width + (x - origin.x)]; }
};

inline Pixels ClientPixels(HWND window) {
  const ScreenCapture shot = CaptureClientArea(window);
  Pixels p;
  p.origin = shot.origin;
  p.width = shot.width;
  p.height = shot.height;
  p.at.reserve(shot.words.size());
  for (uint32_t word : shot.words) p.at.push_back(ScreenCapture::ColourOf(word));
  return p;
}

// The screen rectangle of one colour's pixels in a window's client area; empty when none shows.
inline RECT FindColour(HWND window, COLORREF colour) {
  const Pixels p = ClientPixels(window);
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.at[size_t(y) * p.width + x] != colour) continue;
      found.left = std::min<LONG>(found.left, p.origin.x + x);
      found.top = std::min<LONG>(found.top, p.origin.y + y);
      found.right = std::max<LONG>(found.right, p.origin.x + x + 1);
      found.bottom = std::max<LONG>(found.bottom, p.origin.y + y + 1);
    }
  if (found.left > found.right) return RECT{0, 0, 0, 0};
  return found;
}

inline LONG Width(const RECT& r) { return r.right - r.left; }
inline LONG Height(const RECT& r) { return r.bottom - r.top; }

// The red's rectangle once it has the size (within a pixel); what shows at the time-out else.
inline RECT WaitForRed(HWND window, LONG width, LONG height) {
  RECT r{0, 0, 0, 0};
  WaitUntil([&] {
    r = FindColour(window, kRed);
    return std::abs(Width(r) - width) <= 1 && std::abs(Height(r) - height) <= 1;
  });
  return r;
}

// Until the program behind the window at a screen point has taken the input sent so far; with
// `shown`, until the screen shows what it drew there too.
inline void WaitForWindowAt(POINT p, bool shown) {
  HWND under = WindowFromPoint(p);
  if (under == nullptr) return;
  if (shown)
    WaitForWindowToShow(under);
  else
    WaitForWindowToTake(under);
}

// The pointer moved there and left still, then a press and a release.
inline void SteadyClick(int x, int y) {
  MoveMouse(x + 1, y);
  MoveMouse(x, y);
  WaitForWindowAt(POINT{x, y}, false);
  Click(x, y);
  WaitForWindowAt(POINT{x, y}, true);
}

inline void DoubleClickAt(POINT p) {
  MoveMouse(p.x, p.y);
  WaitForWindowAt(p, false);
  DoubleClick(p.x, p.y);
}

class RotosplineSession : public ::testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(WorkFolder().c_str(), nullptr); }
  void Start(const std::string& arguments) {
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    // Each case starts from the defaults: an earlier case's tool options, saved as it quit, would
    // steer this one's strokes (a super clone's tip, a palette's mode).
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), arguments, WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Don't Save for the project, and for a clip whose frames were painted.
      for (int box = 0; box < 3 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++box) {
        HWND asked = WaitForQuestion(mVistrel, 3000);
        if (asked == nullptr) break;
        PostMessageA(asked, WM_COMMAND, IDNO, 0);
        WaitUntil([asked] { return !IsWindowVisible(asked); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // A click on the window's title bar area makes it the active one.
  void Activate(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    SteadyClick(r.left + 60, r.top + 10);
  }

  // The project opened, the clip's and the composition's windows side by side, the Curve tool
  // chosen and the clip's window active.
  void OpenWindowsWithTheCurveTool(SInt32 frames = 1, int width = kClipWidth,
                                   int height = kClipHeight, const FramePixels& pixels = RedFrame,
                                   const AddCurves& curves = {}) {
    ASSERT_TRUE(WriteProject("roto.cpj", frames, width, height, pixels, curves));
    Start("\"roto.cpj\"");
    HWND bin = WaitFor([this] { return FindChildTitled(mClient, "roto.cpj"); }, 20000);
    ASSERT_NE(bin, nullptr) << "no project window";

    // The clip's window from a double click on its row (again when a loaded machine stretched the
    // presses past the double-click time).
    clipWindow = nullptr;
    for (int attempt = 0; attempt < 3 && clipWindow == nullptr; ++attempt) {
      Activate(bin);
      POINT row{kBinNameX, kBinClipRowMiddle};
      ClientToScreen(bin, &row);
      DoubleClickAt(row);
      clipWindow = WaitFor([this] { return FindChildTitled(mClient, "red"); }, 8000);
      if (clipWindow == nullptr) WaitForProgramIdle(mVistrel);
    }
    ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no clip window";

    // The composition window (Windows > Composite), the whole layer in it.
    Activate(clipWindow);
    Chord({VK_MENU, 'W'});
    WaitFor(FrontPopup, 3000);
    Chord({'C'});
    compWindow = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
    ASSERT_NE(compWindow, nullptr) << "Windows > Composite opened no composition window";
    // Side by side, clear of the palettes, each showing its whole frame: a layout only, which the
    // program takes no input from.
    SetWindowPos(clipWindow, nullptr, 200, 10, 300, 240, SWP_NOZORDER);
    SetWindowPos(compWindow, nullptr, 200, 300, 420, 340, SWP_NOZORDER);
    WaitForWindowToShow(mFrame);
    image = WaitForRed(clipWindow, width, height);
    ASSERT_EQ(Width(image), width) << "the clip's window does not show the whole clip";
    whole = WaitForRed(compWindow, width, height);
    ASSERT_EQ(Width(whole), width) << "the composition does not show the layer whole";

    // The Curve tool: its key in the clip's window, its button when the key was lost.
    Activate(clipWindow);
    Chord({VK_F5});
    HWND tools =
        WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
    ASSERT_NE(tools, nullptr) << "F5 showed no Tools palette";
    Activate(clipWindow);
    Chord({'P'});
    POINT button = kCurveButton;
    ClientToScreen(tools, &button);
    SteadyClick(button.x, button.y);
    Activate(clipWindow);
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
  HWND clipWindow = nullptr, compWindow = nullptr;
  RECT image{}, whole{};  // the clip in its window, the layer in the composition's
};
}  // namespace rotosession
