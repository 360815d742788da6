// The composition window of the real program under Wine, on a desktop of its own: a project whose
// composition holds two layers (a green one at the back, a red one in front) is written here with
// the program's own classes, opened by the program, and its composition window brought up with F8.
// Real mouse drags then scale the front layer by its corner handle and move it by its body, and
// the undo keys take both back; the screen shows each step (build/compwin-*.bmp). A clip's row
// dragged from the project window onto the composition window becomes a layer
// (build/droplayer.png). New Composite goes through the Composite Settings dialog, typed into with
// real keys; Composite Settings... changes the duration until undo; Replace Layer... gives the
// selected layer the other clip (build/compsettings-*.png, build/replacelayer-*.png); a right click
// offers a layer's or the composition's menu (build/compcontext-*.png). A layer's
// position path, an effect's point and a layer's anchor point are dragged (build/points-*.png).
// The bottom strip's view-mode, field and paint-channel buttons are clicked
// (build/compwin-strip-*.png); the arrow keys nudge the selected layer and the digits set the
// brush opacity (build/compwin-strip-keys-nudged.png, build/compwin-keys-opacity.png). Layer >
// Resolution > Half keeps the layers where they were on the screen (build/compwin-half.png).
// Layer > Stabilize... keys the selected layer on its clip's tracker (build/stabilize-*.png), and
// "Apply Tracker Data..." of its position path's menu keys its position (build/tracker-apply.png).
// A window zoomed to 200 % and closed reopens so from its saved project (build/viewer-zoom.png);
// one closed after Ctrl+S leaves the project unmodified (build/compwin-saved-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/toolbox/Files.h"
#include "tests/app/binwindow/BinRowDrag_win32.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/PictureButtonFace_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/viewers/ClipProject_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "track/ClipTrackers.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelCompWindow";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kCompWidth = 200, kCompHeight = 150;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/compwin")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/compwin-" + name + ".bmp")) << name;
}

bool WriteFootage(const std::string& path, int width, int height, UInt8 red, UInt8 green,
                  UInt8 blue = 0) {
  RawFootageHeader header;
  header.width = UInt16(width);
  header.height = UInt16(height);
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(width) * height * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = blue;
    frame[i + 1] = green;
    frame[i + 2] = red;
    frame[i + 3] = 255;
  }
  return WriteRawFootage(path, header, {frame});
}

// A file that does not exist yet still gets its specification (with fnfErr).
FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// A clip that names its footage the way a saved project does; the program opens it when it reads
// the project.
Clip* FootageClip(const std::string& path, const std::string& name, int width, int height) {
  auto* clip = new Clip();
  clip->SetName(name);
  clip->SetFootage(SpecOf(path), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, SInt16(height), SInt16(width)});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  return clip;
}

bool SaveAndClose(ProjectDoc* doc, const std::string& path) {
  doc->SetFileSpec(SpecOf(path));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The project: an 80 x 60 green clip at the back, centred at (70, 75); a 40 x 30 red clip in
// front, centred at (140, 60), unless the red clip is only in the project; paintRed makes the red
// layer the one the paint tools paint; greenOnTop puts the green layer above the red one (they do
// not overlap). Without a composition the project holds the green clip alone.
bool WriteProject(const std::string& name, bool redLayer = true, bool withComposition = true,
                  bool paintRed = false, bool greenOnTop = false) {
  const std::string folder = WorkFolder();
  if (!WriteFootage(folder + "\\green.vraw", 80, 60, 0, 255) ||
      !WriteFootage(folder + "\\red.vraw", 40, 30, 255, 0))
    return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  Clip* green = FootageClip(folder + "\\green.vraw", "green", 80, 60);
  Clip* red = FootageClip(folder + "\\red.vraw", "red", 40, 30);
  project->AddClip(ClipRef(green));
  if (!withComposition) {
    delete red;
    return SaveAndClose(doc, folder + "\\" + name);
  }
  project->AddClip(ClipRef(red));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource greenSource(*green), redSource(*red);
  CompLayer& back = graph.AddLayer(std::make_unique<CompLayer>(&greenSource));
  SetLayerPosition(back, 70, 75, graph.GetCurrentTime());
  if (redLayer) {
    CompLayer& front = graph.AddLayer(std::make_unique<CompLayer>(&redSource), greenOnTop ? 0 : -1);
    SetLayerPosition(front, 140, 60, graph.GetCurrentTime());
    if (paintRed) graph.SetPaintLayer(&front);
  }
  project->AddComposition(composition);
  return SaveAndClose(doc, folder + "\\" + name);
}

// A numbered PNG run count0001.png .. count0048.png, 40 x 30, frame n a solid of red 5 n over
// green 0x80 and blue 0x40, its clip set to 24 frames a second, the one layer of a 30 fps
// composition of 60 frames (centred in its 200 x 150).
constexpr int kRunFrames = 48;
bool WriteRateProject(const std::string& name) {
  const std::string folder = WorkFolder();
  for (int n = 1; n <= kRunFrames; ++n) {
    std::vector<UInt8> rgb;
    for (int i = 0; i < 40 * 30; ++i) rgb.insert(rgb.end(), {UInt8(5 * n), 0x80, 0x40});
    char file[32];
    std::snprintf(file, sizeof file, "\\count%04d.png", n);
    if (!SavePng(folder + file, 40, 30, rgb)) return false;
  }
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("count0001.png");
  clip->SetFootage(SpecOf(folder + "\\count0001.png"), 'PNGf');
  clip->SetFullRect(Rect{0, 0, 30, 40});
  const ClipFrameRange frames{false, 1, kRunFrames};
  clip->SetFrameRange(frames);
  clip->GetInOutRange() = frames;
  clip->GetLoadRange() = frames;
  clip->SetFrameRate(24.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  composition->SetFrameRate(30.0);
  composition->SetDuration(60);
  ClipLayerSource source(*clip);
  composition->GetNodeGraph().AddLayer(std::make_unique<CompLayer>(&source));
  project->AddComposition(composition);
  return SaveAndClose(doc, folder + "\\" + name);
}

// The number of the run's frame a window shows (red / 5 of its pixels of green 0x80 and blue
// 0x40), -1 when none shows.
int ShownRunFrame(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  int shown = -1;
  for (int y = 0; y < client.bottom && shown < 0; y += 3)
    for (int x = 0; x < client.right && shown < 0; x += 3) {
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      if (GetGValue(c) == 0x80 && GetBValue(c) == 0x40 && GetRValue(c) % 5 == 0)
        shown = GetRValue(c) / 5;
    }
  ReleaseDC(nullptr, screen);
  return shown;
}

// The screen rectangle of the pixels of one colour inside a window's client area; empty when
// none shows.
RECT FindColour(HWND window, COLORREF colour) {
  const ScreenCapture shot = CaptureClientArea(window);
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      if (ScreenCapture::ColourOf(shot.words[size_t(y) * shot.width + x]) != colour) continue;
      found.left = std::min<LONG>(found.left, shot.origin.x + x);
      found.top = std::min<LONG>(found.top, shot.origin.y + y);
      found.right = std::max<LONG>(found.right, shot.origin.x + x + 1);
      found.bottom = std::max<LONG>(found.bottom, shot.origin.y + y + 1);
    }
  if (found.left > found.right) return RECT{0, 0, 0, 0};
  return found;
}

// A real drag: the button goes down at `from`, the mouse moves there in steps, up at `to`; it
// ends once the window that took it shows what the drag did.
void Drag(POINT from, POINT to) {
  // The program has the cursor where the button goes down before it goes down, and the press
  // carries its point.
  ArriveAt(from);
  HWND under = WindowFromPoint(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  // The drag loop polls the pointer and answers messages between its polls: the press and each
  // step go on once it has answered, so it has started and seen every step.
  WaitForWindowToTake(under);
  for (int i = 1; i <= 8; ++i) {
    MoveMouse(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
    WaitForWindowToTake(under);
  }
  // Wine may hand the program a late echo of an earlier step as the last position: the pointer is
  // read back and moved again until it stays on the end, and the release carries the end too.
  SettleAt(to);
  WaitForWindowToTake(under);
  MouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForWindowToShow(under);
}

// The pointer moved onto `at` before a press there, once the window under it has taken its
// arrival: the program tracks the pointer over its layers and controls.
void PointAt(POINT at) {
  MoveMouse(at.x, at.y);
  WaitForTakerToTake(TakerAt(at));
}

// A colour's rectangle once it shows (or is gone, when `shown` is false); empty on time-out.
RECT WaitForColour(HWND window, COLORREF colour, bool shown) {
  RECT r{0, 0, 0, 0};
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
    r = FindColour(window, colour);
    if ((r.right > r.left) == shown) break;
  }
  return r;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The last time the file was written; 0 when it cannot be read.
ULONGLONG WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

class CompWindowUnderWine : public ::testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(WorkFolder().c_str(), nullptr); }
  static void ForgetPreferences() { DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str()); }
  void Start(const std::string& arguments) {
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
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
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // Quits and answers No to every question (the painted clip's, the project's).
  void QuitSavingNothing() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    for (int question = 0; question < 4; ++question) {
      HWND box = WaitForQuestion(mVistrel, 3000);
      if (box == nullptr) break;
      PostMessageA(box, WM_COMMAND, IDNO, 0);
      WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
    }
    EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
  }
  // Quits, answering No to a question; what the question said, empty when none was asked.
  std::string QuitTellingWhatItAsked() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
    std::string asked;
    if (HWND box = WaitForQuestion(mVistrel, 3000)) {
      asked = ChildTexts(box);
      PostMessageA(box, WM_COMMAND, IDNO, 0);
    }
    EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << "the program did not quit";
    return asked;
  }
  // Ctrl+S with the project window in front; false when the file in the work folder was not
  // written.
  bool SaveFromProjectWindow(HWND bin, const std::string& file) {
    RECT binFrame{};
    GetWindowRect(bin, &binFrame);
    Click(binFrame.left + 60, binFrame.top + 10);
    WaitForWindowToShow(bin);
    const std::string path = WorkFolder() + "\\" + file;
    const ULONGLONG written = WriteTime(path);
    Chord({VK_CONTROL, 'S'});
    const bool saved =
        WaitFor([&] { return WriteTime(path) != written ? bin : nullptr; }, 10000) != nullptr;
    WaitForForegroundToShow();  // done with the save
    return saved;
  }
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mFrame);
  }
  HWND WaitForDialog(const char* title, DWORD timeoutMs = 10000) {
    return WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", title); }, timeoutMs);
  }
  bool WaitUntilClosed(const char* title, DWORD timeoutMs = 10000) {
    return WaitFor(
               [&]() -> HWND {
                 return FindVisibleWindowOf(mVistrel, "LDialogClass", title) ? nullptr : mFrame;
               },
               timeoutMs) != nullptr;
  }
  // A menu item through the menu bar's keys, tried a second time when a loaded machine lost a
  // key: the dialog it opens, or null.
  HWND OpenFromMenu(WORD menuKey, WORD itemKey, const char* title) {
    for (int tries = 0; tries < 2; ++tries) {
      if (tries > 0) {
        std::printf("menu keys '%c' '%c' opened no \"%s\"; trying again\n", char(menuKey),
                    char(itemKey), title);
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      }
      Focus();
      Chord({VK_MENU, menuKey});
      WaitFor([] { return FrontPopup(); }, 3000);
      WaitForForegroundToShow();
      Chord({itemKey});
      if (HWND dialog = WaitForDialog(title)) return dialog;
    }
    return nullptr;
  }
  // Clicks a section's box until the dialog is `height` high; the pointer rests on it first.
  static void OpenSection(HWND dialog, const char* box, int height) {
    HWND control = VisibleChildTitled(dialog, box);
    ASSERT_NE(control, nullptr) << "no \"" << box << "\"";
    for (int tries = 0; tries < 4 && ClientHeight(dialog) != height; ++tries) {
      if (tries > 0) std::printf("the dialog is %d high, not %d\n", ClientHeight(dialog), height);
      RECT r{};
      GetWindowRect(control, &r);
      PointAt(POINT{r.left + 8, (r.top + r.bottom) / 2});
      ClickWindow(control);
      WaitFor([&] { return ClientHeight(dialog) == height ? dialog : nullptr; }, 3000);
    }
    EXPECT_EQ(ClientHeight(dialog), height) << box;
  }
  static int ClientHeight(HWND dialog) {
    RECT r{};
    GetClientRect(dialog, &r);
    return r.bottom - r.top;
  }
  // Return, the default button, until the dialog has closed.
  bool Confirm(const char* title) {
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) std::printf("Return left \"%s\" open\n", title);
      Chord({VK_RETURN});
      if (WaitUntilClosed(title, 3000)) return true;
    }
    return false;
  }
  // "Cancel" clicked until the dialog has closed (a section's box clicked last keeps the keys).
  bool Dismiss(const char* title) {
    HWND dialog = FindVisibleWindowOf(mVistrel, "LDialogClass", title);
    HWND cancel = dialog != nullptr ? VisibleChildTitled(dialog, "Cancel") : nullptr;
    if (cancel == nullptr) return false;
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) std::printf("\"Cancel\" left \"%s\" open\n", title);
      RECT r{};
      GetWindowRect(cancel, &r);
      PointAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      ClickWindow(cancel);
      if (WaitUntilClosed(title, 3000)) return true;
    }
    return false;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

TEST_F(CompWindowUnderWine, NewCompositeOpensAnEmptyComposition) {
  ForgetPreferences();  // the settings of the last composition made are kept there
  Start("");
  Focus();
  // Composite > New Composite, chosen from the keyboard, in the project the program starts with;
  // its settings dialog confirmed as it opens.
  HWND dialog = OpenFromMenu('C', 'N', "Composite Settings");
  ASSERT_NE(dialog, nullptr) << "New Composite showed no Composite Settings";
  ASSERT_TRUE(Confirm("Composite Settings"));
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  Shot("0-new-composite");
  ASSERT_NE(window, nullptr) << "New Composite opened no composition window";
  // The default frame, 320 x 240, black: no layer shows.
  WaitForWindowToShow(window);
  EXPECT_EQ(Width(FindColour(window, RGB(255, 0, 0))), 0);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_GE(client.right, 320);
}

TEST_F(CompWindowUnderWine, CornerDragScalesTheFrontLayerBodyDragMovesItUndoRestores) {
  ForgetPreferences();  // the overlay colours of the last run are kept there
  ASSERT_TRUE(WriteProject("two layers.cpj"));
  Start("\"two layers.cpj\"");
  Focus();
  Shot("0-project");
  // Windows > Composite, chosen from the keyboard.
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);
  WaitForForegroundToShow();
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  if (!window) Shot("0-no-window");
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  WaitForWindowToShow(window);
  WaitForColour(window, RGB(255, 0, 0), true);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  const RECT back = FindColour(window, green);
  const RECT start = FindColour(window, red);
  Shot("1-two-layers");
  ASSERT_EQ(Width(start), 40) << "the red layer is not shown whole";
  ASSERT_EQ(Height(start), 30);
  EXPECT_GT(Width(back), 40) << "the green layer does not show";
  // The red layer lies 70 composition pixels right of the green one's centre and 15 above it.
  EXPECT_EQ((start.left + start.right) / 2 - (back.left + back.right) / 2, 70);

  // A click on the window's title makes it the active one; a click inside the front layer, away
  // from its anchor, then selects it and shows its handles (the outline drawn over the layer's
  // edge takes a pixel off the red seen from here on). Its bottom-right corner handle, dragged 20
  // right and 15 down, doubles it about its centre (the scale keeps its proportions).
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  // A click a loaded machine lost (the layer shows no outline) is made again, the pointer resting
  // on the layer first: without the selection the corner drag would grab nothing.
  for (int tries = 0; tries < 3 && Width(FindColour(window, red)) == 40; ++tries) {
    if (tries > 0) std::printf("the click left the front layer unselected; clicking again\n");
    PointAt(POINT{start.left + 3, start.top + 3});
    Click(start.left + 3, start.top + 3);
    WaitFor([&] { return Width(FindColour(window, red)) < 40 ? window : nullptr; }, 3000);
  }
  ASSERT_LT(Width(FindColour(window, red)), 40) << "the front layer was not selected";
  Shot("2-selected");
  Drag(POINT{start.right, start.bottom}, POINT{start.right + 20, start.bottom + 15});
  WaitUntil([&] {  // the scaled layer drawn
    const RECT r = FindColour(window, red);
    return std::abs(Width(r) - 80) <= 3 && std::abs(Height(r) - 60) <= 3;
  });
  const RECT scaled = FindColour(window, red);
  Shot("3-scaled");
  EXPECT_NEAR(Width(scaled), 80, 3);
  EXPECT_NEAR(Height(scaled), 60, 3);
  EXPECT_NEAR((scaled.left + scaled.right) / 2, (start.left + start.right) / 2, 1);

  // A drag inside the body moves it.
  Drag(POINT{scaled.left + 15, scaled.top + 20}, POINT{scaled.left - 15, scaled.top + 30});
  WaitUntil([&] {  // the moved layer drawn
    const RECT r = FindColour(window, red);
    return std::abs(r.left - (scaled.left - 30)) <= 1 && std::abs(r.top - (scaled.top + 10)) <= 1;
  });
  const RECT moved = FindColour(window, red);
  Shot("4-moved");
  EXPECT_NEAR(moved.left, scaled.left - 30, 1);
  EXPECT_NEAR(moved.top, scaled.top + 10, 1);
  EXPECT_EQ(Width(moved), Width(scaled));

  // Ctrl+Z undoes the move in one step; Undo Step (Ctrl+Alt+Z) then the scaling.
  Chord({VK_CONTROL, 'Z'});
  WaitUntil([&] {
    const RECT r = FindColour(window, red);
    return r.left == scaled.left && r.top == scaled.top;
  });
  const RECT unmoved = FindColour(window, red);
  Shot("5-undo-move");
  EXPECT_EQ(unmoved.left, scaled.left);
  EXPECT_EQ(unmoved.top, scaled.top);
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  WaitUntil([&] { return std::abs(Width(FindColour(window, red)) - 40) <= 1; });
  const RECT restored = FindColour(window, red);
  Shot("6-undo-scale");
  EXPECT_NEAR(restored.left, start.left, 1);
  EXPECT_NEAR(restored.top, start.top, 1);
  EXPECT_NEAR(Width(restored), 40, 1);
  EXPECT_NEAR(Height(restored), 30, 1);

  // Layer > Resolution > Half from the menu's keys: the composition renders a frame of half its
  // size, which the view shows at full size, so the red layer covers the screen rectangle it
  // covered (its top and bottom edges fall inside a rendered pixel, whose row mixes with the
  // black) and the strip's resolution popup shows Half's picture: cells of 3 pixels, Full's of 2
  // (build/compwin-half.png). Full puts both back.
  auto popupShows = [&](bool half) {
    RECT c;
    GetClientRect(window, &c);
    // The picture's top-left at the popup's (180 in the strip); its first cell is dark in both,
    // the pixel 2 right of it dark in Half's only.
    const POINT at = ScreenPointOf(window, POINT{180 + 5, c.bottom - 16 + 2});
    return WaitFor(
               [&] {
                 HDC dc = GetDC(nullptr);
                 const COLORREF c2 = GetPixel(dc, at.x, at.y);
                 ReleaseDC(nullptr, dc);
                 return (c2 == RGB(0x40, 0x40, 0x40)) == half ? window : nullptr;
               },
               5000) != nullptr;
  };
  auto chooseResolution = [&](WORD item) {
    Chord({VK_MENU, 'L'});
    WaitFor([] { return FrontPopup(); }, 3000);
    WaitForForegroundToShow();
    Chord({'E'});
    WaitForForegroundToShow();  // the submenu open
    Chord({item});
    WaitForForegroundToShow();
  };
  ASSERT_TRUE(popupShows(false)) << "the resolution popup does not show Full";
  chooseResolution('H');
  EXPECT_TRUE(popupShows(true)) << "the resolution popup does not show Half";
  WaitForWindowToShow(window);
  const RECT half = FindColour(window, red);
  RECT shownWindow;
  GetWindowRect(window, &shownWindow);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/compwin-half.png", shownWindow));
  EXPECT_NEAR(half.left, restored.left, 1);
  EXPECT_NEAR(half.right, restored.right, 1);
  EXPECT_NEAR(half.top, restored.top, 2);
  EXPECT_NEAR(half.bottom, restored.bottom, 2);
  chooseResolution('F');
  EXPECT_TRUE(popupShows(false)) << "the resolution popup does not show Full again";
  WaitForWindowToShow(window);
  const RECT full = FindColour(window, red);
  EXPECT_EQ(full.left, restored.left);
  EXPECT_EQ(full.top, restored.top);
  EXPECT_EQ(Width(full), Width(restored));
  EXPECT_EQ(Height(full), Height(restored));

  // The overlay options popup at the bottom strip's right end, left of the size box: its sixth item
  // switches the action- and title-safe marker on. The action-safe frame's left edge lies 10
  // composition pixels in from the frame's (which is 120 left of the red layer), the title-safe
  // one 20.
  RECT client;
  GetClientRect(window, &client);
  POINT popup{client.right - 29, client.bottom - 8};
  ClientToScreen(window, &popup);
  // The menu opens on the button going down and is chosen from with the keys meanwhile; the keys
  // wait for it to be up, and a press a loaded machine lost is made again.
  INPUT press{};
  press.type = INPUT_MOUSE;
  press.mi.dx = LONG((popup.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  press.mi.dy = LONG((popup.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  auto menuOpen = []() -> HWND {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  auto chooseOverlay = [&](std::initializer_list<WORD> keys, const char* shot) {
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      PointAt(popup);
      press.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
      SendInput(1, &press, sizeof press);
      opened = WaitFor(menuOpen, 4000) != nullptr;
      if (opened) {
        if (shot != nullptr) Shot(shot);
        for (WORD key : keys) Chord({key});
        Chord({VK_RETURN});
      }
      press.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
      SendInput(1, &press, sizeof press);
      WaitFor([&] { return menuOpen() ? nullptr : window; }, 3000);
      WaitForWindowToShow(window);  // the choice taken
    }
    return opened;
  };
  ASSERT_TRUE(chooseOverlay({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, "7-popup"))
      << "the overlay options menu did not open";
  const int imageLeft = start.left - 120, imageTop = start.top - 45;
  WaitUntil(
      [&] {
        HDC dc = GetDC(nullptr);
        const COLORREF c = GetPixel(dc, imageLeft + 10, imageTop + 75);
        ReleaseDC(nullptr, dc);
        return c == RGB(255, 255, 255);
      },
      5000);  // the marker drawn
  Shot("8-safe-areas");
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, imageLeft + 10, imageTop + 75), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, imageLeft + 20, imageTop + 75), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, imageLeft + 15, imageTop + 75), RGB(0, 0, 0));
  ReleaseDC(nullptr, screen);

  // The popup's last item, "Set Action-Title Safe Marker Color...", asks for the marker's colour:
  // blue typed in the picker, the marker is drawn blue.
  ASSERT_TRUE(chooseOverlay({VK_UP}, nullptr)) << "the overlay options menu did not open";
  HWND picker = WaitForQuestion(mVistrel, 8000);
  ASSERT_NE(picker, nullptr) << "the colour item opened no colour picker";
  WaitForWindowToShow(picker);
  WaitUntil([&] { return IsChild(picker, FocusOf(picker)); }, 5000);  // the picker takes the keys
  const int typed[3] = {0, 0, 255};
  const WORD keys[3] = {'R', 'G', 'B'};
  const auto focusedField = [&]() -> HWND {
    HWND focus = FocusOf(picker);
    char name[16] = {};
    return focus != nullptr && GetClassNameA(focus, name, sizeof name) &&
                   lstrcmpiA(name, "Edit") == 0
               ? focus
               : nullptr;
  };
  for (int channel = 0; channel < 3; ++channel) {
    const HWND before = FocusOf(picker);
    Chord({VK_MENU, keys[channel]});
    // The channel's field has the focus: a field of its own after the first.
    HWND field = WaitFor(
        [&]() -> HWND {
          HWND f = focusedField();
          return f != nullptr && (channel == 0 || f != before) ? f : nullptr;
        },
        3000);
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeDigits(std::to_string(typed[channel]));
    if (field != nullptr)  // the digits in the field
      WaitUntil([&] { return FieldText(field) == std::to_string(typed[channel]); }, 3000);
  }
  Shot("9-marker-colour");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([picker] { return IsWindow(picker) ? nullptr : HWND(1); }, 5000), nullptr)
      << "the picker stayed up";
  const bool blue = WaitFor(
                        [&] {
                          HDC dc = GetDC(nullptr);
                          const COLORREF c = GetPixel(dc, imageLeft + 10, imageTop + 75);
                          ReleaseDC(nullptr, dc);
                          return c == RGB(0, 0, 255) ? window : nullptr;
                        },
                        5000) != nullptr;
  Shot("10-blue-marker");
  EXPECT_TRUE(blue) << "the safe-area marker is not drawn in the chosen colour";

  // The strip's mode buttons, after the frame pane as in a clip window, clicked: the view-mode
  // button shows the red channel alone (the red layer white, the green one black) and Ctrl+` puts
  // RGB back; the field button shows the first field (the even rows, the others black), then
  // frames; the paint-channel button steps to red (build/compwin-strip-*.png). The pixel looked at
  // lies inside the red layer, clear of its outline, handles and anchor.
  auto pressStrip = [&](int x) {
    RECT c;
    GetClientRect(window, &c);
    const POINT at = ScreenPointOf(window, POINT{x, c.bottom - 8});
    ArriveAt(at);
    const InputTaker taker = TakerAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitForTakerToTake(taker);
    WaitForWindowToShow(window);
  };
  auto stripShot = [&](const std::string& name) {
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/compwin-strip-" + name + ".png", r))
        << name;
  };
  auto pixel = [](int x, int y) {
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return c;
  };
  // Until the screen shows that colour there and the rest of the view with it (the view draws the
  // new mode), at most 5 s.
  auto pixelBecomes = [&](int x, int y, COLORREF colour) {
    if (WaitUntil([&] { return pixel(x, y) == colour; }, 5000)) WaitForWindowToShow(window);
  };
  constexpr int kViewModeX = 86 + 16, kPaintX = 120 + 16, kFieldX = 154 + 12;
  const int redX = restored.left + 8, redY = imageTop + 52;
  const int greenX = (back.left + back.right) / 2, greenY = (back.top + back.bottom) / 2;
  ASSERT_EQ(pixel(redX, redY), red);
  pressStrip(kViewModeX);
  pixelBecomes(redX, redY, RGB(255, 255, 255));
  stripShot("red");
  EXPECT_EQ(pixel(redX, redY), RGB(255, 255, 255)) << "the red layer in the red channel";
  EXPECT_EQ(pixel(greenX, greenY), RGB(0, 0, 0)) << "the green layer in the red channel";
  Chord({VK_CONTROL, VK_OEM_3});
  pixelBecomes(redX, redY, red);
  EXPECT_EQ(pixel(redX, redY), red) << "RGB again from the menu's key";
  pressStrip(kFieldX);
  pixelBecomes(redX, redY + 1, RGB(0, 0, 0));
  stripShot("field");
  EXPECT_EQ(pixel(redX, redY), red) << "a row of the first field";
  EXPECT_EQ(pixel(redX, redY + 1), RGB(0, 0, 0)) << "a row of the other field";
  pressStrip(kFieldX);
  pixelBecomes(redX, redY + 1, red);
  EXPECT_EQ(pixel(redX, redY + 1), red) << "frames again";
  pressStrip(kPaintX);
  stripShot("paint-red");

  // The composition's own keys (build/compwin-keys-*.png): Shift+Right nudges the selected red
  // layer ten screen pixels, Down one, each an undo step: Ctrl+Z takes Down back, Undo Step
  // (Ctrl+Alt+Z) then Shift+Right.
  auto redAt = [&](LONG left, LONG top) {
    return WaitFor(
               [&] {
                 const RECT r = FindColour(window, red);
                 return r.left == left && r.top == top ? window : nullptr;
               },
               5000) != nullptr;
  };
  const RECT unnudged = FindColour(window, red);
  Chord({VK_SHIFT, VK_RIGHT});
  EXPECT_TRUE(redAt(unnudged.left + 10, unnudged.top)) << "Shift+Right did not move the layer 10";
  Chord({VK_DOWN});
  EXPECT_TRUE(redAt(unnudged.left + 10, unnudged.top + 1)) << "Down did not move the layer 1";
  stripShot("keys-nudged");
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(redAt(unnudged.left + 10, unnudged.top)) << "Ctrl+Z did not take Down back alone";
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  EXPECT_TRUE(redAt(unnudged.left, unnudged.top)) << "Undo Step did not take Shift+Right back";

  // With the brush chosen (B), the digits set the brush's opacity in the Tool Options palette:
  // 5 gives 50, 0 gives 100.
  Chord({'B'});
  HWND options = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
  if (options == nullptr) {
    Chord({VK_CONTROL, VK_SHIFT, VK_F5});  // Window > Tool Options
    options = WaitFor(
        [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
  }
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  SetWindowPos(options, nullptr, 600, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Chord({'5'});
  EXPECT_EQ(ToolOptionsOpacity(options, "50"), "50") << "5 in the composition window";
  RECT shown{};
  GetWindowRect(options, &shown);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/compwin-keys-opacity.png", shown));
  Chord({'0'});
  EXPECT_EQ(ToolOptionsOpacity(options, "100"), "100") << "0 in the composition window";
}

TEST_F(CompWindowUnderWine, ClipRowDraggedFromTheProjectWindowBecomesALayerUndoRemovesIt) {
  ASSERT_TRUE(WriteProject("one layer.cpj", false));
  Start("\"one layer.cpj\"");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "one layer.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window titled with the project";
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  // Side by side, so the drag leaves one window for the other.
  SetWindowPos(bin, nullptr, 10, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  SetWindowPos(window, nullptr, 330, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  const RECT back = WaitForColour(window, green, true);
  ASSERT_EQ(Width(back), 80) << "the green layer is not shown whole";
  EXPECT_EQ(Width(FindColour(window, red)), 0);
  const int imageLeft = back.left - 30, imageTop = back.top - 45;

  // The rows follow their names: the composition's first, then green's and red's. Red's name
  // cell is pressed and the mouse carried to composition point (150, 50), where the layer is
  // centred.
  const POINT to{imageLeft + 150, imageTop + 50};
  DragRowOnto(bin, 3, to);
  const RECT dropped = WaitForColour(window, red, true);
  RECT both;
  GetWindowRect(bin, &both);
  RECT comp;
  GetWindowRect(window, &comp);
  UnionRect(&both, &both, &comp);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/droplayer.png", both));
  // The new layer is the selected one: its outline takes a pixel off the red.
  ASSERT_NEAR(Width(dropped), 40, 1) << "the dropped clip shows no layer";
  EXPECT_NEAR(Height(dropped), 30, 1);
  EXPECT_NEAR((dropped.left + dropped.right) / 2, to.x, 1);
  EXPECT_NEAR((dropped.top + dropped.bottom) / 2, to.y, 1);
  EXPECT_EQ(Width(FindColour(window, green)), 80) << "the drop covered the layer behind";

  // Ctrl+Z in the composition window takes the layer away.
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  Chord({VK_CONTROL, 'Z'});
  const RECT undone = WaitForColour(window, red, false);
  Shot("9-drop-undone");
  EXPECT_EQ(Width(undone), 0) << "Ctrl+Z left the dropped layer";
  EXPECT_EQ(Width(FindColour(window, green)), 80);

  // Make Composite is for a project without a composition: Composite 1's row is deleted first
  // (the bin forward by its caption), which closes its window.
  const auto removeFirstComposition = [&] {
    RECT caption{};
    GetWindowRect(bin, &caption);
    ClickAt(POINT{caption.left + 60, caption.top + 10});
    ClickAt(BinRowPoint(bin, 1));  // the compositions' rows come first
    Chord({VK_DELETE});
    return WaitFor(
               [this] {
                 return FindChildTitled(mClient, "Composite 1") == nullptr ? mClient : nullptr;
               },
               10000) != nullptr;
  };
  ASSERT_TRUE(removeFirstComposition()) << "Delete on Composite 1's row left its window";
  // Make Composite (Ctrl+Alt+N) in red's clip window: a composition of red's size and rate
  // with red as its one layer, a step of its own for Ctrl+Z.
  const POINT redRow = BinRowPoint(bin, 2);
  DoubleClick(redRow.x, redRow.y);
  HWND clipWindow = WaitFor(
      [this] {
        HWND w = FindChildTitled(mClient, "red");
        return w != nullptr ? w : FindChildTitled(mClient, "red.vraw");
      },
      10000);
  ASSERT_NE(clipWindow, nullptr) << "a double click on red's row opened no clip window";
  WaitForWindowToShow(clipWindow);
  // The Super Clone palette, shown over red's clip window, takes red as its sources' target; it
  // goes to the right, clear of the bin.
  Chord({VK_CONTROL, VK_MENU, VK_F6});
  HWND palette =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Super Clone"); }, 10000);
  ASSERT_NE(palette, nullptr) << "Ctrl+Alt+F6 showed no Super Clone palette";
  SetWindowPos(palette, nullptr, 900, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A late menu mode from the Alt's release is left: it comes as the thread takes that release,
  // and is looked for until two rounds in a row, each once the thread has taken its input, find
  // none.
  InputTaker program;
  program.thread = mVistrel.info.dwThreadId;
  GUITHREADINFO menus{};
  menus.cbSize = sizeof menus;
  for (int round = 0, clear = 0; round < 5 && clear < 2; ++round) {
    WaitForTakerToTake(program);
    if (GetGUIThreadInfo(program.thread, &menus) && (menus.flags & GUI_INMENUMODE)) {
      Chord({VK_ESCAPE});
      clear = 0;
    } else {
      ++clear;
    }
  }
  Chord({VK_CONTROL, VK_MENU, 'N'});
  HWND made = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(made, nullptr) << "Make Composite opened no composition window";
  const RECT filled = WaitForColour(made, red, true);
  Shot("makecomposite");

  // F2 and F1 in the composition window make red's super clone sources 2 and 1 the master, as
  // in a film window: their picture buttons in the palette (30 x 18 at 4, 25 and 4, 47) are
  // pressed in turn.
  {
    const int first = 25, second = 47;
    // Read off the screen: the palette goes clear of the new window meanwhile. Under Wine without
    // a window manager the frame, raised with the new window, covers the palette on the screen
    // while the palette is above it in the windows' order, and raising the palette again is a
    // no-op there; made topmost and back, the palette is restacked on the screen too.
    RECT home{};
    GetWindowRect(palette, &home);
    SetWindowPos(palette, nullptr, 600, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto checked = [palette](int top) {
      for (HWND order : {HWND_TOPMOST, HWND_NOTOPMOST})
        SetWindowPos(palette, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return PictureButtonPressed(palette, 4, top, 30, 18);
    };
    for (const auto& [key, on, off] : {std::tuple<WORD, int, int>{VK_F2, second, first},
                                       std::tuple<WORD, int, int>{VK_F1, first, second}}) {
      Chord({key});
      for (int i = 0; i < 30 && !checked(on); ++i) Sleep(100);
      EXPECT_TRUE(checked(on)) << "F" << (key - VK_F1 + 1) << " left its source's button off";
      EXPECT_FALSE(checked(off)) << "F" << (key - VK_F1 + 1) << " left the other button on";
      if (key == VK_F2) {
        // Under Wine without a window manager the new window's frame can come above its palettes.
        SetWindowPos(palette, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(palette, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Shot("makecomposite-super-clone-f2");
      }
    }
    SetWindowPos(palette, nullptr, home.left, home.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EXPECT_NEAR(Width(filled), 40, 1) << "the made composition does not show red whole";
  EXPECT_NEAR(Height(filled), 30, 1);
  EXPECT_EQ(Width(FindColour(made, green)), 0);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(Width(WaitForColour(made, red, false)), 0) << "Ctrl+Z left the made layer";

  // In the bin, Composite > Make Composite makes one from the selected row's clip, once the made
  // composition is gone too. The bin comes forward by its caption first: the new windows cover
  // its rows.
  ASSERT_TRUE(removeFirstComposition()) << "Delete on the made composition's row left its window";
  RECT binFrame{};
  GetWindowRect(bin, &binFrame);
  ClickAt(POINT{binFrame.left + 60, binFrame.top + 10});
  ClickAt(BinRowPoint(bin, 2));  // red's row, below green's
  Chord({VK_MENU, 'C'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Composite menu open
  WaitForForegroundToShow();
  Chord({'M'});
  HWND fromBin = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  Shot("makecomposite-bin");
  ASSERT_NE(fromBin, nullptr) << "Make Composite in the bin opened no composition window";
  EXPECT_NEAR(Width(WaitForColour(fromBin, red, true)), 40, 1) << "the bin's clip is not its layer";
}

// The image of a composition with nothing in it: its black background, found from the window's
// middle outwards along the middle row and column (the window's frame and bars hold other black).
RECT BlackImage(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ClientToScreen(window, &middle);
  HDC dc = GetDC(nullptr);
  auto black = [dc](int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); };
  RECT r{middle.x, middle.y, middle.x + 1, middle.y + 1};
  if (black(middle.x, middle.y)) {
    while (black(r.left - 1, middle.y)) --r.left;
    while (black(r.right, middle.y)) ++r.right;
    while (black(middle.x, r.top - 1)) --r.top;
    while (black(middle.x, r.bottom)) ++r.bottom;
  } else {
    r = RECT{0, 0, 0, 0};
  }
  ReleaseDC(nullptr, dc);
  return r;
}

void Png(const std::string& name, HWND window) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name + ".png", r)) << name;
}

constexpr int kSizeItems = 16, kRateItems = 5, kAspectItems = 9;

TEST_F(CompWindowUnderWine,
       NewCompositeTakesTheTypedSizeAndRateAndSettingsChangeTheDurationUntilUndo) {
  ForgetPreferences();
  Start("");
  HWND dialog = OpenFromMenu('C', 'N', "Composite Settings");
  ASSERT_NE(dialog, nullptr) << "New Composite showed no Composite Settings";
  // The first opening of the run: both sections folded.
  WaitFor([&] { return ClientHeight(dialog) == 258 ? dialog : nullptr; }, 3000);
  EXPECT_EQ(ClientHeight(dialog), 258);
  HWND width = WaitForField(dialog, "320");
  HWND height = FieldHolding(dialog, "240");
  HWND rate = FieldHolding(dialog, "30.00");
  ASSERT_NE(width, nullptr) << FieldTexts(dialog);
  ASSERT_NE(height, nullptr) << FieldTexts(dialog);
  ASSERT_NE(rate, nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "Composite 1"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "30"), nullptr) << FieldTexts(dialog);  // frames
  Png("compsettings-new", dialog);
  Retype(width, "720");
  Retype(height, "486");
  Retype(rate, "29.97");
  EXPECT_EQ(FieldText(rate), "29.97");
  EXPECT_EQ(PopupItem(dialog, kSizeItems), 7);    // "D1 720 x 486"
  EXPECT_EQ(PopupItem(dialog, kRateItems), 3);    // "29.97"
  EXPECT_EQ(PopupItem(dialog, kAspectItems), 2);  // "D1/DV NTSC", chosen by the size
  Png("compsettings-new-typed", dialog);
  ASSERT_TRUE(Confirm("Composite Settings")) << "Return did not close the dialog";

  // The window shows the composition's whole black frame at 100 %.
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "New Composite opened no composition window";
  RECT image{};
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(200)) {
    image = BlackImage(window);
    if (Width(image) == 720 && Height(image) == 486) break;
  }
  Png("compsettings-window", window);
  EXPECT_EQ(Width(image), 720);
  EXPECT_EQ(Height(image), 486);

  // Composite Settings... (Ctrl+K) shows what was made; 60 frames typed.
  Focus();
  Chord({VK_CONTROL, 'K'});
  dialog = WaitForDialog("Composite Settings");
  if (dialog == nullptr) dialog = OpenFromMenu('C', 'S', "Composite Settings");
  ASSERT_NE(dialog, nullptr) << "Composite Settings... opened no dialog";
  EXPECT_NE(WaitForField(dialog, "720"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "486"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "29.97"), nullptr) << FieldTexts(dialog);
  HWND duration = FieldHolding(dialog, "30");
  ASSERT_NE(duration, nullptr) << FieldTexts(dialog);
  Retype(duration, "60");
  EXPECT_EQ(FieldText(duration), "60");
  ASSERT_TRUE(Confirm("Composite Settings"));

  dialog = OpenFromMenu('C', 'S', "Composite Settings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(WaitForField(dialog, "60"), nullptr) << FieldTexts(dialog);
  Png("compsettings-changed", dialog);
  // Both sections opened: 65 and 100 pixels more, the whole dialog.
  OpenSection(dialog, "Options", 258 + 65);
  OpenSection(dialog, "Motion Blur Settings", 258 + 65 + 100);
  EXPECT_NE(FieldHolding(dialog, "360"), nullptr) << FieldTexts(dialog);  // the shutter
  Png("compsettings-open", dialog);
  ASSERT_TRUE(Dismiss("Composite Settings"));

  // One undo: the duration of before; the size stays what New Composite made.
  Focus();
  Chord({VK_CONTROL, 'Z'});
  WaitForForegroundToShow();
  dialog = OpenFromMenu('C', 'S', "Composite Settings");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(WaitForField(dialog, "30"), nullptr) << FieldTexts(dialog);
  EXPECT_EQ(FieldHolding(dialog, "60"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "720"), nullptr) << FieldTexts(dialog);
  Png("compsettings-undone", dialog);
  ASSERT_TRUE(Dismiss("Composite Settings"));
}

TEST_F(CompWindowUnderWine, ReplaceLayerGivesTheSelectedLayerTheChosenClipUndoGivesItBack) {
  ASSERT_TRUE(WriteProject("replace.cpj", false));
  Start("\"replace.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  const RECT back = WaitForColour(window, green, true);
  ASSERT_EQ(Width(back), 80) << "the green layer is not shown whole";
  ASSERT_EQ(Width(FindColour(window, red)), 0);

  // The window made the active one, then a click inside the green layer selects it.
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  PointAt(POINT{back.left + 5, back.top + 5});
  Click(back.left + 5, back.top + 5);
  WaitForWindowToShow(window);  // the layer selected

  HWND dialog = OpenFromMenu('L', 'R', "Replace Layer");
  ASSERT_NE(dialog, nullptr) << "Layer > Replace Layer... opened no dialog";
  HWND popup = WaitFor(
      [&]() -> HWND {
        for (HWND p : VisibleChildren(dialog, "PopMenu"))
          if (SendMessageA(p, CB_GETCOUNT, 0, 0) == 2) return p;
        return nullptr;
      },
      3000);
  ASSERT_NE(popup, nullptr) << "no popup of the project's two clips";
  // Centred on the screen as the program's other modal dialogs are.
  RECT placed{};
  GetWindowRect(dialog, &placed);
  EXPECT_NEAR((placed.left + placed.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR((placed.top + placed.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 20);
  Png("replacelayer-dialog", dialog);
  // The clips in bin order, green then red: the menu opened and Up takes the last, red.
  auto menuOpen = []() -> HWND {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  for (int tries = 0; tries < 3 && SendMessageA(popup, CB_GETCURSEL, 0, 0) != 1; ++tries) {
    RECT r{};
    GetWindowRect(popup, &r);
    PointAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ClickWindow(popup);
    if (!WaitFor(menuOpen, 3000)) continue;
    Chord({VK_UP});
    Chord({VK_RETURN});
    WaitFor([&] { return menuOpen() ? nullptr : popup; }, 3000);
  }
  ASSERT_EQ(SendMessageA(popup, CB_GETCURSEL, 0, 0), 1) << "red was not chosen";
  HWND ok = VisibleChildTitled(dialog, "OK");
  ASSERT_NE(ok, nullptr);
  for (int tries = 0; tries < 3 && !WaitUntilClosed("Replace Layer", tries == 0 ? 0 : 3000);
       ++tries) {
    RECT r{};
    GetWindowRect(ok, &r);
    PointAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ClickWindow(ok);
  }
  ASSERT_TRUE(WaitUntilClosed("Replace Layer")) << "OK did not close Replace Layer";

  // The layer shows the red clip where the green one was; the green is gone.
  const RECT replaced = WaitForColour(window, red, true);
  Png("replacelayer-replaced", window);
  EXPECT_NEAR(Width(replaced), 40, 1) << "the layer does not show the red clip";
  EXPECT_NEAR(Height(replaced), 30, 1);
  EXPECT_NEAR((replaced.left + replaced.right) / 2, (back.left + back.right) / 2, 1);
  EXPECT_NEAR((replaced.top + replaced.bottom) / 2, (back.top + back.bottom) / 2, 1);
  EXPECT_EQ(Width(FindColour(window, green)), 0) << "the green clip still shows";

  Focus();
  Click(frame.left + 60, frame.top + 10);
  Chord({VK_CONTROL, 'Z'});
  const RECT undone = WaitForColour(window, red, false);
  Png("replacelayer-undone", window);
  EXPECT_EQ(Width(undone), 0) << "Ctrl+Z left the red clip";
  EXPECT_NEAR(Width(FindColour(window, green)), 80, 1);

  // Render Composite's options: folded at first, 90 pixels more when opened.
  dialog = OpenFromMenu('C', 'R', "Render Composite");
  ASSERT_NE(dialog, nullptr) << "Composite > Render Composite... opened no dialog";
  WaitFor([&] { return ClientHeight(dialog) == 214 ? dialog : nullptr; }, 3000);
  EXPECT_EQ(ClientHeight(dialog), 214);
  OpenSection(dialog, "Render Options", 214 + 90);
  EXPECT_NE(VisibleChildTitled(dialog, "Use Motion Blur"), nullptr);
  EXPECT_NE(VisibleChildTitled(dialog, "Premultiplied"), nullptr);
  Png("render-options", dialog);
  ASSERT_TRUE(Dismiss("Render Composite"));

  // A right click on the green layer offers the layer's menu: its first item, "Open Layer Clip
  // Window", opens the green clip's window. On the image beside the layer it offers the
  // composition's: its first, "Composite Settings...", opens its dialog.
  auto rightClickMenu = [&](POINT at) -> HWND {
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) Chord({VK_ESCAPE});
      Focus();
      Click(frame.left + 60, frame.top + 10);
      WaitForWindowToShow(window);
      ArriveAt(at);
      MouseAt(at, MOUSEEVENTF_RIGHTDOWN);
      MouseAt(at, MOUSEEVENTF_RIGHTUP);
      if (HWND menu = WaitFor([] { return FrontPopup(); }, 4000)) return menu;
    }
    return nullptr;
  };
  HWND menu = rightClickMenu(POINT{back.left + 5, back.top + 5});
  ASSERT_NE(menu, nullptr) << "a right click on the layer opened no menu";
  WaitForWindowToShow(menu);
  Png("compcontext-layer", mFrame);
  Chord({VK_DOWN});
  Chord({VK_RETURN});
  HWND clipWindow = WaitFor([this] { return FindChildTitled(mClient, "green"); }, 10000);
  ASSERT_NE(clipWindow, nullptr) << "Open Layer Clip Window opened no window of the layer's clip";
  WaitForWindowToShow(clipWindow);
  Png("compcontext-clip-window", mFrame);
  // Its title names the layer whose rotosplines it shows; its layer popup, above the vertical bar,
  // chooses "None" (the first item), and the title names the clip alone.
  const std::string linked = "green (Composite 1, Layer-1)";
  EXPECT_NE(WaitFor([&] { return WindowText(clipWindow) == linked ? clipWindow : nullptr; }, 5000),
            nullptr)
      << WindowText(clipWindow);
  Png("paint-layer", clipWindow);
  RECT client{};
  GetClientRect(clipWindow, &client);
  POINT popupAt{client.right - 9, 7};
  ClientToScreen(clipWindow, &popupAt);
  ArriveAt(popupAt);
  MouseAt(popupAt, MOUSEEVENTF_LEFTDOWN);
  MouseAt(popupAt, MOUSEEVENTF_LEFTUP);
  if (HWND layers = WaitFor([] { return FrontPopup(); }, 4000)) {
    WaitForWindowToShow(layers);
    Png("paint-layer-popup", mFrame);
    Chord({VK_DOWN});
    Chord({VK_RETURN});
  }
  EXPECT_NE(WaitFor([&] { return WindowText(clipWindow) == "green" ? clipWindow : nullptr; }, 5000),
            nullptr)
      << "the layer popup's None left the title " << WindowText(clipWindow);
  // Out of the composition window's way.
  SetWindowPos(clipWindow, nullptr, 600, 300, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  // 200 x 150 image, the layer from (30, 45): (150, 20) of the image shows no layer.
  menu = rightClickMenu(POINT{back.left + 120, back.top - 25});
  ASSERT_NE(menu, nullptr) << "a right click beside the layer opened no menu";
  WaitForWindowToShow(menu);
  Png("compcontext-composition", mFrame);
  Chord({VK_DOWN});
  Chord({VK_RETURN});
  EXPECT_NE(
      WaitFor(
          [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings"); },
          10000),
      nullptr)
      << "Composite Settings... from the composition's menu opened no dialog";
  ASSERT_TRUE(Dismiss("Composite Settings"));
}

// The project of the point overlays: a 320 x 240 composition at its first frame holding a 40 x 30
// yellow layer whose position is keyed at (200, 40) there and at (280, 40) ten frames on, in front
// of it a 120 x 80 blue one centred at (100, 150). Numbers, the one plug-in beside the program,
// gives the blue one a point parameter.
constexpr int kPointsWidth = 320, kPointsHeight = 240;

// The green layer alone, its clip holding one tracker with its point tracked at (40, 10) on the
// clip's one frame.
bool WriteTrackedProject(const std::string& name) {
  const std::string folder = WorkFolder();
  if (!WriteFootage(folder + "\\green.vraw", 80, 60, 0, 255)) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  Clip* green = FootageClip(folder + "\\green.vraw", "green", 80, 60);
  project->AddClip(ClipRef(green));
  Tracker& tracker = GetClipTrackers(*green).NewTracker(40, 10);
  tracker.SetPoint(1, 40, 10);
  tracker.SetHasTrackedData(true);
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource greenSource(*green);
  CompLayer& back = graph.AddLayer(std::make_unique<CompLayer>(&greenSource));
  SetLayerPosition(back, 70, 75, graph.GetCurrentTime());
  project->AddComposition(composition);
  return SaveAndClose(doc, folder + "\\" + name);
}

// Layer > Stabilize... on the selected layer: the dialog offers the project's tracker, and OK
// keys the layer's anchor point and position on the tracked point, half across and a sixth down
// the clip, as percent: the anchor (40, 10) of the layer lands on (100, 25) of the composition,
// so the green layer, centred on (70, 75) before, moves 30 right and 30 up
// (build/stabilize-*.png).
TEST_F(CompWindowUnderWine, StabilizeKeysTheSelectedLayerOnTheTrackedPoint) {
  ASSERT_TRUE(WriteTrackedProject("stabilize.cpj"));
  Start("\"stabilize.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF green = RGB(0, 255, 0);
  const RECT before = WaitForColour(window, green, true);
  ASSERT_EQ(Width(before), 80) << "the green layer is not shown whole";
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  PointAt(POINT{before.left + 5, before.top + 5});
  Click(before.left + 5, before.top + 5);
  WaitForWindowToShow(window);  // the layer selected

  HWND dialog = OpenFromMenu('L', 'Z', "Stabilize");
  ASSERT_NE(dialog, nullptr) << "Layer > Stabilize... opened no dialog";
  WaitForWindowToShow(dialog);
  Png("stabilize-dialog", dialog);
  EXPECT_NE(VisibleChildTitled(dialog, "Stabilize the position about:"), nullptr)
      << ChildTexts(dialog);
  ASSERT_TRUE(Confirm("Stabilize"));

  // The wait is for the keyed place, not for the first change: under load the selecting click
  // can reach the program as a drag of a pixel, and the stabilized position is absolute.
  const auto keyed = [&](const RECT& r) {
    return std::abs(r.left - before.left - 30) <= 1 && std::abs(r.top - before.top + 30) <= 1;
  };
  WaitFor([&]() -> HWND { return keyed(FindColour(window, green)) ? window : nullptr; }, 10000);
  const RECT after = FindColour(window, green);
  Png("stabilize-moved", window);
  EXPECT_NEAR(after.left - before.left, 30, 1) << "the layer did not move by the track";
  EXPECT_NEAR(after.top - before.top, -30, 1);
  EXPECT_NEAR(Width(after), 80, 1);
}

// The tracked project again, its green clip three frames long with the tracker on (40, 10) in
// each, and the green layer's position keyed from (70, 75) at frame 1 to (110, 75) at frame 5, so
// that the selected layer shows a position path.
bool WriteTrackedPathProject(const std::string& name) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 3;
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) frame[i + 1] = frame[i + 3] = 255;
  if (!WriteRawFootage(folder + "\\green3.vraw", header, {frame, frame, frame})) return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  Clip* green = FootageClip(folder + "\\green3.vraw", "green", 80, 60);
  green->SetFrameRange(ClipFrameRange{false, 1, 3});
  green->GetInOutRange() = ClipFrameRange{false, 1, 3};
  green->GetLoadRange() = ClipFrameRange{false, 1, 3};
  project->AddClip(ClipRef(green));
  Tracker& tracker = GetClipTrackers(*green).NewTracker(40, 10);
  for (SInt32 f = 1; f <= 3; ++f) tracker.SetPoint(f, 40, 10);
  tracker.SetHasTrackedData(true);
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kCompHeight, kCompWidth});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource greenSource(*green);
  CompLayer& back = graph.AddLayer(std::make_unique<CompLayer>(&greenSource));
  back.GetGeometryNode().GetPositionParameter().SetKeyframingEnabled(true);
  SetLayerPosition(back, 70, 75, graph.FrameToTime(1));
  SetLayerPosition(back, 110, 75, graph.FrameToTime(5));
  project->AddComposition(composition);
  return SaveAndClose(doc, folder + "\\" + name);
}

// A right click on the selected layer's position path offers "Apply Tracker Data..."; its dialog,
// "Absolute point data" clicked and OK, keys the position on the tracked point (40, 10) over the
// tracked frames, so the green layer, centred on (70, 75) before, moves 30 left and 65 up (its top
// then above the composition's); Ctrl+Z puts it back (build/tracker-apply.png).
TEST_F(CompWindowUnderWine, ApplyTrackerDataKeysThePositionOnTheTrackedPoint) {
  ASSERT_TRUE(WriteTrackedPathProject("applytracker.cpj"));
  Start("\"applytracker.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF green = RGB(0, 255, 0);
  const RECT before = WaitForColour(window, green, true);
  ASSERT_EQ(Width(before), 80) << "the green layer is not shown whole";
  ASSERT_EQ(Height(before), 60);
  RECT frame;
  GetWindowRect(window, &frame);
  // The layer selected, then its path's key at frame 5, (110, 75) of the composition.
  const POINT mark{before.left + 80, before.top + 30};
  HWND menu = nullptr;
  for (int tries = 0; tries < 3 && menu == nullptr; ++tries) {
    if (tries > 0) Chord({VK_ESCAPE});
    Focus();
    Click(frame.left + 60, frame.top + 10);
    WaitForWindowToShow(window);
    ArriveAt(POINT{before.left + 5, before.top + 5});
    Click(before.left + 5, before.top + 5);
    WaitForWindowToShow(window);  // the layer selected
    ArriveAt(mark);
    MouseAt(mark, MOUSEEVENTF_RIGHTDOWN);
    MouseAt(mark, MOUSEEVENTF_RIGHTUP);
    menu = WaitFor([] { return FrontPopup(); }, 4000);
  }
  ASSERT_NE(menu, nullptr) << "a right click on the position path opened no menu";
  WaitForWindowToShow(menu);
  Png("tracker-apply-menu", mFrame);
  // The key's Hold, Linear and Spline, then the path's Select All Keyframes, Delete All Keyframes
  // and, past a line, Apply Tracker Data... (the menu's items cannot be read from another
  // process under Wine).
  for (int i = 0; i < 6; ++i) Chord({VK_DOWN});
  Chord({VK_RETURN});
  HWND dialog = WaitFor(
      [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Apply Tracker Data"); },
      10000);
  ASSERT_NE(dialog, nullptr) << "Apply Tracker Data... opened no dialog";
  WaitForWindowToShow(dialog);
  HWND absolute = VisibleChildTitled(dialog, "Absolute point data");
  ASSERT_NE(absolute, nullptr) << ChildTexts(dialog);
  ClickWindow(absolute);
  WaitForWindowToShow(dialog);  // the choice drawn
  Png("tracker-apply", dialog);
  ASSERT_TRUE(Confirm("Apply Tracker Data"));

  // Farther than the selected layer's outline, which covers its edge pixels: a program that has
  // drawn the selection but not yet the keys shows the layer a pixel off.
  const auto moved = [&]() -> HWND {
    const RECT r = FindColour(window, green);
    return Width(r) > 0 &&
                   (std::abs(r.left - before.left) > 1 || std::abs(r.bottom - before.bottom) > 1)
               ? window
               : nullptr;
  };
  const RECT after = WaitFor(moved, 10000) ? FindColour(window, green) : before;
  Png("tracker-applied", window);
  EXPECT_NEAR(after.left - before.left, -30, 1) << "the layer did not move to the tracked point";
  EXPECT_NEAR(after.bottom - before.bottom, -65, 1);
  EXPECT_NEAR(Width(after), 80, 1);

  // One undo step takes the keys back.
  Focus();
  Click(frame.left + 60, frame.top + 10);
  Chord({VK_CONTROL, 'Z'});
  const auto back = [&]() -> HWND {
    const RECT r = FindColour(window, green);
    // The selected layer's outline covers its edge pixels.
    return std::abs(r.left - before.left) <= 1 && std::abs(r.top - before.top) <= 1 ? window
                                                                                    : nullptr;
  };
  const bool undone = WaitFor(back, 10000) != nullptr;
  Png("tracker-undo", mFrame);
  EXPECT_TRUE(undone) << "Ctrl+Z did not put the layer back";
}

bool WritePointsProject(const std::string& name) {
  const std::string folder = WorkFolder();
  const std::string plugins = folder + "\\Plug-ins";
  CreateDirectoryA(plugins.c_str(), nullptr);
  const std::string built = kBuiltProgram.substr(0, kBuiltProgram.find_last_of("/\\") + 1);
  if (!CopyFileA(FullPath(built + "Plug-ins/numbers.aex").c_str(),
                 (plugins + "\\numbers.aex").c_str(), FALSE) ||
      !WriteFootage(folder + "\\yellow.vraw", 40, 30, 255, 255) ||
      !WriteFootage(folder + "\\blue.vraw", 120, 80, 0, 0, 255))
    return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  Clip* yellow = FootageClip(folder + "\\yellow.vraw", "yellow", 40, 30);
  Clip* blue = FootageClip(folder + "\\blue.vraw", "blue", 120, 80);
  project->AddClip(ClipRef(yellow));
  project->AddClip(ClipRef(blue));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, kPointsHeight, kPointsWidth});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource yellowSource(*yellow), blueSource(*blue);
  CompLayer& keyed = graph.AddLayer(std::make_unique<CompLayer>(&yellowSource));
  KeyframedParameter& position = keyed.GetGeometryNode().GetPositionParameter();
  position.SetKeyframingEnabled(true);
  position.AddKeyframe(Point2DFloatParameterValue(200.0f / kPointsWidth * 100, 40.0f / 2.4f),
                       graph.FrameToTime(1));
  position.AddKeyframe(Point2DFloatParameterValue(280.0f / kPointsWidth * 100, 40.0f / 2.4f),
                       graph.FrameToTime(11));
  CompLayer& front = graph.AddLayer(std::make_unique<CompLayer>(&blueSource));
  SetLayerPosition(front, 100, 150, graph.GetCurrentTime());
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The keyed layer, once selected, shows its path: a red dot for every frame and a square mark on
// each key. Dragging the last key's mark moves that key by the drag, and undo puts it back. On the
// blue layer, Numbers' Position shows as a green cross-hair; dragging it moves the number by the
// drag until undo. The blue layer's anchor point, dragged onto its bottom-right corner, leaves the
// image where it was, and a quarter turn by the ring then turns the layer about that corner
// (build/points-*.png).
TEST_F(CompWindowUnderWine, PathKeysEffectPointsAndTheAnchorPointAreDraggedInTheImage) {
  ASSERT_TRUE(WritePointsProject("points.cpj"));
  Start("\"points.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF yellow = RGB(255, 255, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0),
                 green = RGB(0, 255, 0), white = RGB(255, 255, 255);
  const RECT keyed = WaitForColour(window, yellow, true);
  ASSERT_EQ(Width(keyed), 40) << "the yellow layer is not shown whole";
  const RECT front = FindColour(window, blue);
  ASSERT_EQ(Width(front), 120) << "the blue layer is not shown whole";
  // Composition pixels on the screen (the window shows the composition at 100 %).
  const POINT image{keyed.left - 180, keyed.top - 25};
  EXPECT_EQ(front.left - image.x, 40);
  EXPECT_EQ(front.top - image.y, 110);
  auto at = [&](int x, int y) { return POINT{image.x + x, image.y + y}; };
  // Whether a colour shows within `slop` pixels of a composition pixel.
  auto showsAt = [&](int x, int y, COLORREF colour, int slop = 0) {
    HDC screen = GetDC(nullptr);
    bool found = false;
    for (int dy = -slop; dy <= slop && !found; ++dy)
      for (int dx = -slop; dx <= slop && !found; ++dx)
        found = GetPixel(screen, image.x + x + dx, image.y + y + dy) == colour;
    ReleaseDC(nullptr, screen);
    return found;
  };
  auto waitNear = [&](int x, int y, COLORREF colour, bool shown, int slop = 0) {
    return WaitFor([&] { return showsAt(x, y, colour, slop) == shown ? window : nullptr; },
                   10000) != nullptr;
  };
  auto png = [&](const std::string& name) {
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/points-" + name + ".png", r)) << name;
  };

  // The window made the active one; a click on the yellow layer selects it and shows its path:
  // the dot half way at (240, 40), the last key's mark framed around (280, 40).
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  PointAt(POINT{keyed.left + 4, keyed.top + 4});
  Click(keyed.left + 4, keyed.top + 4);
  EXPECT_TRUE(waitNear(240, 40, red, true)) << "no dot half way";
  EXPECT_TRUE(showsAt(277, 40, red)) << "no mark on the last key";
  EXPECT_FALSE(showsAt(280, 40, red)) << "an unselected key's mark is filled";
  png("1-path");

  // The last key's mark dragged 20 left and 40 down: the key goes to (260, 80), the mark is
  // filled now that the key is selected, and the dot half way lies at (230, 60).
  Drag(at(280, 40), at(260, 80));
  EXPECT_TRUE(waitNear(260, 80, red, true)) << "the mark did not follow the drag";
  EXPECT_TRUE(showsAt(230, 60, red, 1)) << "the path does not run to the moved key";
  EXPECT_FALSE(showsAt(277, 40, red)) << "the mark stayed";
  EXPECT_TRUE(showsAt(185, 30, yellow)) << "the layer moved with a key not at the current time";
  png("2-key-moved");
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(waitNear(277, 40, red, true)) << "Ctrl+Z left the key where it was dragged";
  EXPECT_FALSE(showsAt(260, 80, red));
  png("3-key-undone");

  // The project window's keys act on the composition window: five X's show frame 6, where the
  // keyed layer stands half way along its path (240, 40) and the blue layer's one-frame clip, a
  // still, shows as on every frame; five Z's the first frame again.
  HWND project = FindChildTitled(mClient, "points.cpj");
  ASSERT_NE(project, nullptr) << "no project window";
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(project), 0);
  WaitForWindowToShow(project);
  for (int i = 0; i < 5; ++i) Chord({'X'});
  EXPECT_TRUE(waitNear(200, 30, yellow, false)) << "X in the project window stepped nothing";
  EXPECT_TRUE(showsAt(250, 30, yellow)) << "the keyed layer is not half way at frame 6";
  EXPECT_TRUE(showsAt(100, 150, blue)) << "the still left the composition after its frame";
  png("3b-project-key-stepped");
  for (int i = 0; i < 5; ++i) Chord({'Z'});
  EXPECT_TRUE(waitNear(200, 30, yellow, true)) << "Z in the project window stepped nothing";
  EXPECT_FALSE(showsAt(250, 30, yellow));
  EXPECT_TRUE(showsAt(100, 150, blue));
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  // The blue layer selected, then Numbers from the Effects menu with its defaults: the number is
  // written about the layer's middle, where its Position's cross-hair shows.
  PointAt(POINT{front.left + 10, front.top + 12});
  Click(front.left + 10, front.top + 12);
  EXPECT_TRUE(waitNear(240, 40, red, false)) << "the path of an unselected layer shows";
  Chord({VK_MENU, 'T'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Effects menu open
  WaitForForegroundToShow();
  Chord({VK_DOWN});
  Chord({VK_RIGHT});
  WaitUntil([] { return VisibleMenus() >= 2; }, 3000);  // its submenu open
  WaitForForegroundToShow();
  Chord({VK_RETURN});
  HWND dialog = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(dialog, nullptr) << "applying Numbers opened no dialog";
  WaitForWindowToShow(dialog);
  HWND ok = GetDlgItem(dialog, IDOK);
  ASSERT_NE(ok, nullptr);
  // The pointer rests on OK before each press; a press a loaded machine lost is made again.
  for (int tries = 0; tries < 3 && IsWindow(dialog); ++tries) {
    RECT r{};
    GetWindowRect(ok, &r);
    PointAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ClickWindow(ok);
    WaitFor([&] { return IsWindow(dialog) ? nullptr : HWND(1); }, 3000);
  }
  ASSERT_FALSE(IsWindow(dialog)) << "the Numbers dialog stayed";
  // The digits' red inside the layer, found again at each look.
  const RECT inside{front.left + 10, front.top + 10, front.right - 10, front.bottom - 10};
  auto ink = [&] {
    RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    HDC screen = GetDC(nullptr);
    for (int y = inside.top; y < inside.bottom; ++y)
      for (int x = inside.left; x < inside.right; ++x)
        if (GetPixel(screen, x, y) == red) {
          found.left = std::min<LONG>(found.left, x);
          found.top = std::min<LONG>(found.top, y);
          found.right = std::max<LONG>(found.right, x + 1);
          found.bottom = std::max<LONG>(found.bottom, y + 1);
        }
    ReleaseDC(nullptr, screen);
    return found.left > found.right ? RECT{0, 0, 0, 0} : found;
  };
  RECT number{};
  WaitFor(
      [&] {
        number = ink();
        return Width(number) > 4 ? window : nullptr;
      },
      10000);
  ASSERT_GT(Width(number), 4) << "Numbers wrote no digits";
  EXPECT_TRUE(waitNear(97, 147, green, true, 1)) << "no cross-hair at the layer's middle";
  png("4-effect-point");

  // The cross-hair dragged 30 right and 20 up: the Position, and with it the number, follows.
  Drag(at(100, 150), at(130, 130));
  RECT moved{};
  WaitFor(
      [&] {
        moved = ink();
        return moved.left == number.left + 30 ? window : nullptr;
      },
      10000);
  png("5-effect-point-moved");
  EXPECT_EQ(moved.left, number.left + 30) << "the number did not follow the cross-hair";
  // Its bottom, not its top: moved up, a text face's digits reach the layer's selection frame,
  // which draws over their top row.
  EXPECT_EQ(moved.bottom, number.bottom - 20);
  EXPECT_TRUE(showsAt(127, 127, green, 1)) << "the cross-hair did not follow the drag";
  EXPECT_FALSE(showsAt(97, 147, green, 1)) << "the cross-hair stayed";

  // Ctrl+Z puts the number back; Undo Step (Ctrl+Alt+Z) then takes Numbers, which paints its
  // number alone, away, and the layer shows blue again.
  Chord({VK_CONTROL, 'Z'});
  RECT undone{};
  WaitFor(
      [&] {
        undone = ink();
        return undone.left == number.left ? window : nullptr;
      },
      10000);
  EXPECT_EQ(undone.left, number.left) << "Ctrl+Z left the number where it was dragged";
  EXPECT_EQ(undone.top, number.top);
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  const RECT before = WaitForColour(window, blue, true);
  ASSERT_GT(Width(before), 100) << "Undo Step left Numbers on the layer";

  // The anchor point dragged from the middle onto the bottom-right corner: the image stays, the
  // anchor's ring goes round the corner.
  Drag(at(100, 150), at(160, 190));
  EXPECT_TRUE(waitNear(172, 190, white, true, 2)) << "the anchor's ring is not round the corner";
  const RECT anchored = FindColour(window, blue);
  png("6-anchor-moved");
  EXPECT_EQ(anchored.left, before.left) << "the anchor drag moved the image";
  EXPECT_EQ(anchored.top, before.top);
  EXPECT_EQ(anchored.right, before.right);
  EXPECT_EQ(anchored.bottom, before.bottom);

  // The ring, grabbed 9 right of the anchor and carried 90 right, turns the layer a quarter
  // clockwise about the corner: 80 wide and 120 high, from (160, 70) to (240, 190).
  Drag(at(169, 190), at(259, 190));
  RECT turned{};
  WaitFor(
      [&] {
        turned = FindColour(window, blue);
        return Height(turned) > Width(turned) ? window : nullptr;
      },
      10000);
  png("7-turned-about-the-anchor");
  EXPECT_NEAR(turned.left - image.x, 160, 2);
  EXPECT_NEAR(turned.top - image.y, 70, 2);
  EXPECT_NEAR(turned.right - image.x, 240, 2);
  EXPECT_NEAR(turned.bottom - image.y, 190, 2);
}

// Two compositions made with New Composite from the keyboard get a row each in the bin; a double
// click on a row brings that composition's window forward; each window takes a layer dropped on
// it; Ctrl+S saves both with their open windows, which the program reopens with the project.
TEST_F(CompWindowUnderWine, TwoNewCompositesGetRowsAndWindowsOfTheirOwnAndReopen) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("multi.cpj", false, false));
  Start("\"multi.cpj\"");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "multi.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window titled with the project";
  // Wide enough for every column.
  SetWindowPos(bin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  HWND windows[2] = {};
  // Apart, each where a drop or a colour in it is its own.
  auto placeApart = [&windows] {
    for (int i = 0; i < 2; ++i)
      SetWindowPos(windows[i], nullptr, 590, 10 + 350 * i, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  };
  const char* names[2] = {"Composite 1", "Composite 2"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(OpenFromMenu('C', 'N', "Composite Settings"), nullptr)
        << "New Composite showed no Composite Settings";
    ASSERT_TRUE(Confirm("Composite Settings"));
    windows[i] = WaitFor([&] { return FindChildTitled(mClient, names[i]); }, 10000);
    ASSERT_NE(windows[i], nullptr) << "New Composite opened no window " << names[i];
  }
  placeApart();
  auto active = [this] {
    return reinterpret_cast<HWND>(SendMessageA(mClient, WM_MDIGETACTIVE, 0, 0));
  };
  EXPECT_EQ(active(), windows[1]);
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  WaitForWindowToShow(mFrame);  // the windows drawn where they were placed
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/multicomp-two-rows.png", frame));

  // The rows by name: "Composite 1", "Composite 2", then the clip "green". A double click on the
  // first brings its window forward (twice more when a loaded machine split the clicks).
  for (int attempt = 0; attempt < 3 && active() != windows[0]; ++attempt) {
    const POINT at = BinRowPoint(bin, 1);
    // A pixel aside and back: the presses below carry no point and land where the program last
    // saw the pointer.
    MoveMouse(at.x + 1, at.y);
    PointAt(at);
    INPUT input{};
    input.type = INPUT_MOUSE;
    for (int press = 0; press < 2; ++press) {
      input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      SendInput(1, &input, sizeof input);
      Sleep(60);  // the pace of a double click's presses, well inside the double-click time
      input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
      SendInput(1, &input, sizeof input);
      Sleep(60);  // the same
    }
    WaitFor([&] { return active() == windows[0] ? windows[0] : nullptr; }, 5000);
    if (active() != windows[0]) Sleep(700);  // the next presses start a new click count
  }
  Png("multicomp-forward", mFrame);
  ASSERT_EQ(active(), windows[0]) << "the double click left another window in front";
  // Composite Settings... acts on the composition in front.
  HWND settings = OpenFromMenu('C', 'S', "Composite Settings");
  ASSERT_NE(settings, nullptr) << "Composite > Composite Settings... opened no dialog";
  EXPECT_NE(FieldHolding(settings, "Composite 1"), nullptr) << FieldTexts(settings);
  ASSERT_TRUE(Dismiss("Composite Settings"));

  // The green clip's row dropped on each window's image becomes a layer of that composition.
  const COLORREF green = RGB(0, 255, 0);
  for (HWND window : windows) {
    // Once the window has drawn again where the dialog lay.
    RECT image{};
    WaitFor(
        [&] {
          image = BlackImage(window);
          return Width(image) > 100 ? window : nullptr;
        },
        5000);
    ASSERT_GT(Width(image), 100) << "no empty image in " << WindowText(window);
    DragRowOnto(bin, 3, POINT{(image.left + image.right) / 2, (image.top + image.bottom) / 2});
    EXPECT_NEAR(Width(WaitForColour(window, green, true)), 80, 1)
        << "no layer dropped in " << WindowText(window);
  }

  // Saved from the project window.
  ASSERT_TRUE(SaveFromProjectWindow(bin, "multi.cpj")) << "Ctrl+S wrote no project file";

  // The project opened again shows both windows, each with its layer.
  EXPECT_EQ(QuitTellingWhatItAsked(), "") << "quitting after the save asked";
  Start("\"multi.cpj\"");
  for (int i = 0; i < 2; ++i) {
    windows[i] = WaitFor([&] { return FindChildTitled(mClient, names[i]); }, 20000);
    ASSERT_NE(windows[i], nullptr) << names[i] << " was not reopened";
  }
  placeApart();
  for (HWND window : windows)
    EXPECT_NEAR(Width(WaitForColour(window, green, true)), 80, 1)
        << "no layer in the reopened " << WindowText(window);
  Png("multicomp-reopened", mFrame);
}

// The composition window zoomed to 200 % (Ctrl++) and closed leaves its state with the project,
// which Ctrl+S from the project window saves; quit and opened again, the composition's window
// comes back at 200 %, the red layer twice its size (build/viewer-zoom.png).
TEST_F(CompWindowUnderWine, AZoomedWindowClosedIsSavedWithTheProjectAndReopensZoomed) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("zoomed.cpj"));
  Start("\"zoomed.cpj\"");
  auto openComposite = [this] {
    Focus();
    Chord({VK_MENU, 'W'});
    WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
    WaitForForegroundToShow();
    Chord({'C'});
    return WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  };
  HWND window = openComposite();
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF red = RGB(255, 0, 0);
  ASSERT_EQ(Width(WaitForColour(window, red, true)), 40) << "the red layer is not shown whole";
  RECT frame{};
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  for (int tries = 0; tries < 3 && Width(FindColour(window, red)) != 80; ++tries) {
    if (tries > 0)
      std::printf("Ctrl++ left the view at %ld pixels\n", Width(FindColour(window, red)));
    Chord({VK_CONTROL, VK_OEM_PLUS});
    WaitFor([&] { return Width(FindColour(window, red)) == 80 ? window : nullptr; }, 3000);
  }
  ASSERT_EQ(Width(FindColour(window, red)), 80) << "Ctrl++ did not zoom the view to 200 %";
  EXPECT_EQ(Height(FindColour(window, red)), 60);
  PostMessageA(window, WM_CLOSE, 0, 0);
  // A closed composition window is only hidden: its document stays with the project.
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(window) ? nullptr : mFrame; }, 5000), nullptr)
      << "the composition window did not close";

  HWND bin = FindChildTitled(mClient, "zoomed.cpj");
  ASSERT_NE(bin, nullptr) << "no project window";
  ASSERT_TRUE(SaveFromProjectWindow(bin, "zoomed.cpj")) << "Ctrl+S wrote no project file";
  EXPECT_EQ(QuitTellingWhatItAsked(), "") << "quitting after the save asked";

  Start("\"zoomed.cpj\"");
  WaitFor([this] { return FindChildTitled(mClient, "zoomed.cpj"); }, 20000);
  window = openComposite();
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  WaitForColour(window, red, true);
  WaitFor([&] { return Width(FindColour(window, red)) == 80 ? window : nullptr; }, 5000);
  const RECT shown = FindColour(window, red);
  Png("viewer-zoom", mFrame);
  EXPECT_EQ(Width(shown), 80) << "the reopened window is not at 200 %";
  EXPECT_EQ(Height(shown), 60);
}

// The brush chosen by its key, a real drag across the red layer in the composition window paints
// the red clip's frame under it (the paint shows where the drag went, the layer stays where it
// was); Ctrl+Z takes the stroke back (build/compwin-painted.png).
TEST_F(CompWindowUnderWine, ABrushDragPaintsThePaintLayersClipAndCtrlZUndoesIt) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("paint layer.cpj", true, true, true));
  Start("\"paint layer.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF red = RGB(255, 0, 0);
  const RECT start = WaitForColour(window, red, true);
  ASSERT_EQ(Width(start), 40) << "the red layer is not shown whole";
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  Chord({'B'});
  WaitForProgramToRest(mVistrel, window);  // the brush chosen
  const int row = (start.top + start.bottom) / 2;
  HDC dc = GetDC(nullptr);
  auto redAt = [&](int x) { return GetPixel(dc, x, row) == red; };
  const int middle = (start.left + start.right) / 2;
  EXPECT_TRUE(redAt(middle));
  Drag(POINT{start.left + 8, row}, POINT{start.right - 8, row});
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 5000 && redAt(middle); Sleep(200)) {
  }
  Png("compwin-painted", window);
  EXPECT_FALSE(redAt(middle)) << "the drag painted nothing where it went";
  const RECT painted = FindColour(window, red);
  EXPECT_EQ(painted.left, start.left) << "the layer moved";
  EXPECT_EQ(painted.top, start.top) << "the layer moved";
  EXPECT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";

  Chord({VK_CONTROL, 'Z'});
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 5000 && !redAt(middle); Sleep(200)) {
  }
  EXPECT_TRUE(redAt(middle)) << "Ctrl+Z left the stroke";
  EXPECT_TRUE(redAt(start.left + 8) && redAt(start.right - 9)) << "Ctrl+Z left part of the stroke";
  ReleaseDC(nullptr, dc);
  Shot("paint-undone");
  QuitSavingNothing();
}

// The super clone chosen by its key in the composition window paints the red paint layer from the
// green layer above it: Shift+Alt clicked on the green layer picks the source, and a real drag
// across the red layer copies the green there (build/compwin-superclone.png); nothing asks.
TEST_F(CompWindowUnderWine, ASuperCloneDragPaintsTheRedLayerFromTheGreenLayerAboveIt) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("super clone.cpj", true, true, true, true));
  Start("\"super clone.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  const RECT start = WaitForColour(window, red, true);
  ASSERT_EQ(Width(start), 40) << "the red layer is not shown whole";
  // Composition pixel (x, y) on the screen: the red layer's top-left is (120, 45).
  const auto screen = [&](int x, int y) {
    return POINT{start.left + (x - 120), start.top + (y - 45)};
  };
  RECT frame;
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToShow(window);
  Chord({'S'});
  WaitForProgramToRest(mVistrel, window);  // the super clone chosen
  {
    const POINT at = screen(70, 60);  // on the green layer
    ArriveAt(at, 300);
    WaitForProgramIdle(mVistrel, 2000);
    ShiftAltClickHere(mVistrel.info.dwThreadId);
  }
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << "the pick asked something";
  HDC dc = GetDC(nullptr);
  const POINT middle = screen(140, 60);
  auto greenAt = [&] {
    const COLORREF c = GetPixel(dc, middle.x, middle.y);
    return GetGValue(c) > 200 && GetRValue(c) < 60 && GetBValue(c) < 60;
  };
  EXPECT_EQ(GetPixel(dc, middle.x, middle.y), red);
  Drag(screen(128, 60), screen(152, 60));
  for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 5000 && !greenAt(); Sleep(200)) {
  }
  Png("compwin-superclone", window);
  EXPECT_TRUE(greenAt()) << "the stroke did not copy the green layer: " << std::hex
                         << GetPixel(dc, middle.x, middle.y);
  const POINT above = screen(140, 48);
  EXPECT_EQ(GetPixel(dc, above.x, above.y), red) << "the stroke reached far above the drag";
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  const RECT greens = FindColour(window, green);
  EXPECT_EQ(greens.left, screen(30, 45).x) << "the green layer moved";
  EXPECT_EQ(greens.top, screen(30, 45).y) << "the green layer moved";
  EXPECT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  QuitSavingNothing();
}

// A composition window opened and closed with nothing changed leaves the project unmodified:
// quitting asks nothing.
TEST_F(CompWindowUnderWine, OpeningAndClosingACompositionWindowLeavesTheProjectUnmodified) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("look only.cpj"));
  Start("\"look only.cpj\"");
  ASSERT_NE(WaitFor([this] { return FindChildTitled(mClient, "look only.cpj"); }, 20000), nullptr);
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  WaitForColour(window, RGB(255, 0, 0), true);
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(window) ? nullptr : mFrame; }, 5000), nullptr)
      << "the composition window did not close";
  WaitForProgramToRest(mVistrel, mFrame);  // done with the closing before the quit
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  if (HWND box = WaitForQuestion(mVistrel, 3000)) {
    ADD_FAILURE() << "quitting asked: " << ChildTexts(box);
    PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
  EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << "the program did not quit";
}

// A composition window zoomed to 200 % while the project is edited (Shift+Right nudges the red
// layer), Ctrl+S from the project window, then the window closed: the save took the window's
// state in, so quitting asks nothing. Opened again the window is at 200 %; zoomed back to 100 %
// (Ctrl+-) and closed, that change marks the project and quitting asks to save it
// (build/compwin-saved-closed.png, build/compwin-saved-reopened.png).
TEST_F(CompWindowUnderWine, AWindowClosedAfterASaveLeavesTheProjectUnmodifiedAChangeMarksIt) {
  ForgetPreferences();
  ASSERT_TRUE(WriteProject("saved then closed.cpj"));
  Start("\"saved then closed.cpj\"");
  ASSERT_NE(WaitFor([this] { return FindChildTitled(mClient, "saved then closed.cpj"); }, 20000),
            nullptr);
  const COLORREF red = RGB(255, 0, 0);
  auto openComposite = [this] {
    Focus();
    Chord({VK_MENU, 'W'});
    WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
    WaitForForegroundToShow();
    Chord({'C'});
    return WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  };
  // The window in front, then its view zoomed by Ctrl++ or Ctrl+- until the red layer is
  // `width` wide.
  auto zoomTo = [&](HWND window, WORD key, LONG width) {
    RECT frame{};
    GetWindowRect(window, &frame);
    Click(frame.left + 60, frame.top + 10);
    WaitForWindowToShow(window);
    for (int tries = 0; tries < 3 && Width(FindColour(window, red)) != width; ++tries) {
      if (tries > 0)
        std::printf("the zoom key left the view at %ld pixels\n", Width(FindColour(window, red)));
      Chord({VK_CONTROL, key});
      WaitFor([&] { return Width(FindColour(window, red)) == width ? window : nullptr; }, 3000);
    }
    return Width(FindColour(window, red)) == width;
  };
  auto closeWindow = [this](HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    const bool closed =
        WaitFor([&] { return IsWindowVisible(window) ? nullptr : mFrame; }, 5000) != nullptr;
    WaitForProgramToRest(mVistrel, mFrame);  // done with the closing before the quit
    return closed;
  };

  HWND window = openComposite();
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  ASSERT_EQ(Width(WaitForColour(window, red, true)), 40) << "the red layer is not shown whole";
  ASSERT_TRUE(zoomTo(window, VK_OEM_PLUS, 80)) << "Ctrl++ did not zoom the view to 200 %";
  const RECT zoomed = FindColour(window, red);
  ArriveAt(POINT{(zoomed.left + zoomed.right) / 2, (zoomed.top + zoomed.bottom) / 2});
  const RECT around{zoomed.left - 4, zoomed.top - 4, zoomed.right + 4, zoomed.bottom + 4};
  const std::vector<unsigned> unselected = ScreenAreaPixels(around);
  Click((zoomed.left + zoomed.right) / 2, (zoomed.top + zoomed.bottom) / 2);
  // Measured once selected (the outline and handles drawn about the layer): the selection's
  // outline covers the layer's edges.
  if (WaitForScreenChange(around, unselected)) WaitForWindowToShow(window);
  const RECT selected = FindColour(window, red);
  Chord({VK_SHIFT, VK_RIGHT});
  const bool nudged =
      WaitFor([&] { return FindColour(window, red).left == selected.left + 10 ? window : nullptr; },
              5000) != nullptr;
  if (!nudged) Png("compwin-saved-not-nudged", mFrame);
  ASSERT_TRUE(nudged) << "Shift+Right did not nudge the red layer: at " << selected.left << ", now "
                      << FindColour(window, red).left;

  HWND bin = FindChildTitled(mClient, "saved then closed.cpj");
  ASSERT_NE(bin, nullptr) << "no project window";
  ASSERT_TRUE(SaveFromProjectWindow(bin, "saved then closed.cpj"))
      << "Ctrl+S wrote no project file";
  Png("compwin-saved-closed", mFrame);
  ASSERT_TRUE(closeWindow(window)) << "the composition window did not close";
  EXPECT_EQ(QuitTellingWhatItAsked(), "") << "the window closed after the save changed the project";

  Start("\"saved then closed.cpj\"");
  ASSERT_NE(WaitFor([this] { return FindChildTitled(mClient, "saved then closed.cpj"); }, 20000),
            nullptr);
  window = openComposite();
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  WaitForColour(window, red, true);
  WaitFor([&] { return Width(FindColour(window, red)) == 80 ? window : nullptr; }, 5000);
  Png("compwin-saved-reopened", mFrame);
  ASSERT_EQ(Width(FindColour(window, red)), 80) << "the saved window state is not at 200 %";
  ASSERT_TRUE(zoomTo(window, VK_OEM_MINUS, 40)) << "Ctrl+- did not zoom the view to 100 %";
  ASSERT_TRUE(closeWindow(window)) << "the composition window did not close";
  EXPECT_NE(QuitTellingWhatItAsked().find("Save saved then closed.cpj before closing?"),
            std::string::npos)
      << "zoomed after the save and closed, the project did not ask to be saved at quit";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}

namespace {

// A 24 fps clip in a 30 fps composition plays at its own speed: stepped frame by frame with X in
// the composition window, composition frame n shows the clip's frame 1 + (n - 1) x 0.8 (rounded
// down), so frame 30 shows clip frame 24 and frame 31, one second in, frame 25
// (build/rate-frame30.png).
TEST_F(CompWindowUnderWine, A24FpsClipInA30FpsCompositionPlaysAtItsOwnSpeed) {
  ASSERT_TRUE(WriteRateProject("rate.cpj"));
  Start("\"rate.cpj\"");
  Focus();
  Chord({VK_MENU, 'W'});
  WaitFor([] { return FrontPopup(); }, 3000);  // the Windows menu open
  Chord({'C'});
  HWND window = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(window, nullptr) << "Windows > Composite opened no composition window";
  auto waitShows = [&](int number) {
    WaitFor([&] { return ShownRunFrame(window) == number ? window : nullptr; }, 10000);
    return ShownRunFrame(window);
  };
  ASSERT_EQ(waitShows(1), 1) << "frame 1 does not show the clip's first frame";
  RECT frame{};
  GetWindowRect(window, &frame);
  Click(frame.left + 60, frame.top + 10);
  WaitForWindowToTake(window);
  for (int n = 2; n <= 31; ++n) {
    Chord({'X'});
    const int expected = 1 + (n - 1) * 4 / 5;
    ASSERT_EQ(waitShows(expected), expected) << "composition frame " << n;
    if (n == 30) {
      GetWindowRect(window, &frame);
      EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/rate-frame30.png", frame));
    }
  }
  QuitSavingNothing();
}

}  // namespace
