// The curve editor's program tests under Wine, on a desktop of their own: a project whose
// composition holds one green layer with two opacity keys (and, when asked, two rotation keys),
// written with the program's own classes and opened by the program; Windows > Curve Editor opened
// by its keys; the pane's keys found on the screen. Needs VISTREL_PROGRAM and VISTREL_SHOT_FOLDER.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace curvesession {

inline const std::string kBuiltProgram = VISTREL_PROGRAM;
inline const std::string kShotFolder = VISTREL_SHOT_FOLDER;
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

// The suite's name: its work folder under the shot folder and its screenshots' prefix.
inline std::string& SessionName() {
  static std::string name = "curveed";
  return name;
}
inline std::string WorkFolder() { return FullPath(kShotFolder + "/" + SessionName()); }
inline std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

inline void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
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

// With `keyedRotation` the layer's rotation has keys too: 0 degrees at frame 1, 90 at frame 21.
inline bool WriteProject(const std::string& name, bool keyedRotation = false,
                         long currentFrame = 1) {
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
inline std::vector<UInt8> PanePixels(HWND window) {
  const int width = kPaneWidth, height = kPaneHeight;
  POINT origin{kPaneLeft, kPaneTop};
  ClientToScreen(window, &origin);
  const ScreenCapture shot =
      CaptureScreenArea(RECT{origin.x, origin.y, origin.x + width, origin.y + height});
  std::vector<UInt8> pixels(shot.words.size() * 4);
  for (size_t i = 0; i < shot.words.size(); ++i)
    for (int k = 0; k < 4; ++k) pixels[i * 4 + k] = UInt8(shot.words[i] >> (8 * k));
  return pixels;
}

// The centres of the unselected keys' white squares in the window's pane, left to right (the
// pane's own coordinates, y down); columns within 8 pixels belong to one key.
inline std::vector<POINT> WhiteKeys(HWND window) {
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
inline std::vector<POINT> WaitForTwoKeys(HWND window) {
  std::vector<POINT> keys;
  WaitUntil([&] {
    keys = WhiteKeys(window);
    return keys.size() == 2;
  });
  return keys;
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

// A point of the pane (y down) on the screen.
inline POINT OnScreen(HWND window, POINT pane) {
  POINT client{pane.x + kPaneLeft, pane.y + kPaneTop};
  ClientToScreen(window, &client);
  return client;
}

class CurveEditorSession : public ::testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(WorkFolder().c_str(), nullptr); }
  void Start(const std::string& arguments) {
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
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
    WaitForWindowToTake(mFrame);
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
        WaitFor(FrontPopup, 3000);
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

}  // namespace curvesession
