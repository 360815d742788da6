// The user's main road in the real program under Wine, on a desktop of its own, with real input:
// footage made by ffmpeg at build time imported through File > Import Footage..., the movie's clip
// opened by a double click on its row in the project window, stepped and played, frame 10 painted
// with the brush in two colours and sizes and the eraser, the last two steps undone and one redone,
// a rectangle selected, floated, moved and dropped, Gaussian... and Levels... from the Calculate
// menu, the project saved, the quit's questions answered with Yes and the project reopened from
// the command line; a new composition made of the two clips dragged from the project window, the
// sequence in Multiply at 70 % with its position keyed over 30 frames in the timeline and Blur
// from the Effects menu on it, rendered to a Photo - JPEG movie and to a PNG sequence; the clip
// saved as a movie and as an AVI through Save A Copy As, and the quit. The steps run in order
// against one running program; a step after a failed one is skipped, so the run stops at the first
// step that does not work. Screenshots: build/road/NN-step.png; the written files are read by
// ffprobe and ffmpeg on the host (check_road.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/StartupServices.h"
#include "app/shell/SingleInstance.h"
#include "effects/EffectsMenu.h"
#include "effects/PlugInFiles_win32.h"
#include "platform/classlib/LMenuBar.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/media/AviCompressorDialog_win32.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/viewers/ClipProject_win32.h"
#include "timeline/TimelineWindow_win32.h"
#include "win32/Menus_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kRoadFolder = VISTREL_ROAD_FOLDER;
constexpr char kDesktopName[] = "VistrelRoad";
constexpr char kDesktopSize[] = "1024x768";
constexpr char kMovie[] = "road.mov";
constexpr char kSequenceFirst[] = "seq0001.png";
constexpr char kProject[] = "road.cpj";
constexpr WORD kQuit = 110;
// The composition New Composite makes, and the timeline's rows and outline column.
constexpr int kCompWidth = 320, kCompHeight = 240;
// The timeline's names column, asked of the window once its time column shows.
int gTimelineOutline = CLayerTimelineTable::kOutlineWidth;
// The sequence's position (composition pixels) keyed in the timeline at frame 1 and frame 30.
struct Key {
  int frame, x, y;
};
// Each off where the drop put it (the frame's middle), so that each typed value shows.
constexpr Key kPositionKeys[] = {{1, 150, 110}, {30, 220, 150}};
// New Composite's first duration, which the timeline's ruler spans (the render's check counts the
// frames).
constexpr int kCompFrames = 30;
// The current time's line in the timeline as the screen capture holds it: 0xRRGGBB.
constexpr COLORREF kTimeLineScreen = COLORREF(GetRValue(TimelineWindow::kTimeLineColor)) << 16 |
                                     COLORREF(GetGValue(TimelineWindow::kTimeLineColor)) << 8 |
                                     GetBValue(TimelineWindow::kTimeLineColor);
constexpr POINT kMoviePosition{155, 115};
// The project window's table: its top, its rows' height, a point in the name column.
constexpr int kBinTableTop = 101, kBinRowHeight = 20, kBinNameX = 80;
constexpr int BinRowMiddle(int row) { return kBinTableTop + (row - 1) * kBinRowHeight + 10; }
// The part of the clip window compared after the reopen (client coordinates).
constexpr int kKeptLeft = 420, kKeptTop = 250, kKeptWidth = 280, kKeptHeight = 230;

std::string Folder() { return FullPath(kRoadFolder); }
std::string Program() { return Folder() + "\\Vistrel.exe"; }
std::string Footage(const std::string& name) { return Folder() + "\\footage\\" + name; }
std::string Out(const std::string& name) { return Folder() + "\\out\\" + name; }

bool FileThere(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Shot(const std::string& name) { SaveScreenShot(kRoadFolder + "/" + name + ".png"); }

std::string FileText(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
    std::fclose(f);
  }
  return bytes;
}

// The built program's Plug-ins folder copied beside the road's copy of the program.
bool CopyPlugIns() {
  const std::string built = kBuiltProgram.substr(0, kBuiltProgram.find_last_of("/\\") + 1);
  const std::string from = FullPath(built + "Plug-ins"), to = Folder() + "\\Plug-ins";
  CreateDirectoryA(to.c_str(), nullptr);
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  int copied = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = found.cFileName;
    if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) {
      FindClose(search);
      return false;
    }
    ++copied;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return copied > 0;
}

// A click once the pointer has arrived and stays: a press sent while the pointer is still on its
// way lands elsewhere or turns into a drag (of a caption, a window).
void MoveAndWait(int x, int y) {
  MoveMouse(x, y);
  POINT p{}, q{};
  for (int read = 0; read < 50; ++read) {
    Sleep(20);  // a polling step
    GetCursorPos(&q);
    if (q.x == x && q.y == y && p.x == q.x && p.y == q.y) break;
    p = q;
  }
  Sleep(150);  // the pointer holds still before the press (a press on a moving pointer drags)
}

void SteadyClick(int x, int y) {
  MoveAndWait(x, y);
  Click(x, y);
}

// A drag the program's own loop tracks (the marquee's), its button's events carrying their points:
// a bare press lands where the wineserver last had the pointer, which the desktop's late crossing
// of the move here can have put back at the click before (Focus's, in the empty client, whose
// second click then opens File > Open), and a bare release ends the drag wherever an echo put it.
void Drag(POINT from, POINT to) {
  const InputTaker taker = TakerAt(from);
  MouseAt(from);
  WaitForMovesTaken(taker);
  SendMouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(200);  // the press held before the first move
  for (int i = 1; i <= 8; ++i)
    MouseAt(POINT{from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  // The loop polls the button and answers sent messages between two polls: the last place held
  // until it has taken it, read back at rest there before the release.
  WaitForMovesTaken(taker);
  SettleAt(to);
  SendMouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForForegroundToShow();
}

// The window that holds the thread's capture, or null.
HWND CaptureOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

// A drag that carries something to drop (a clip's row) from one of the program's windows onto
// another, run by the program's drag loop; what went wrong when the press began no drag loop, else
// empty. The button's events carry their points: a bare press lands where the wineserver last had
// the pointer, which the desktop's late crossing of the move here can have put back at the click
// before (Focus's, in the empty client, whose second click then opens File > Open). The loop holds
// the capture in a window of its own once the first move has begun the drag, and drops where the
// button comes up: released on the target once the desktop and the program have taken the moves.
std::string DropDrag(POINT from, POINT to) {
  const InputTaker source = TakerAt(from), target = TakerAt(to);
  MouseAt(from);
  WaitForMovesTaken(source);
  SendMouseAt(from, MOUSEEVENTF_LEFTDOWN);
  WaitForTakerToTake(source);
  const HWND sourceFrame = GetAncestor(source.window, GA_ROOT);
  auto loopHolds = [&] {
    const HWND capture = CaptureOf(source.thread);
    return capture != nullptr && GetAncestor(capture, GA_ROOT) != sourceFrame;
  };
  std::string failed;
  constexpr int kSteps = 12;
  bool holds = false;
  for (int i = 1; i <= kSteps; ++i) {
    MouseAt(POINT{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
    // The program tells a drag from where it first reads the pointer after the press: a first
    // move that came before that read (a busy program) begins none, the next one does.
    if (holds || i > 2) continue;
    holds = WaitUntil(loopHolds, i == 1 ? 2000 : 5000);
    if (!holds && i == 2) {
      char held[64] = "nothing";
      if (const HWND capture = CaptureOf(source.thread)) GetClassNameA(capture, held, sizeof held);
      failed = "the press at " + std::to_string(from.x) + "," + std::to_string(from.y) +
               " began no drag loop (the capture: " + held + ")";
    }
  }
  WaitForMovesTaken(target);
  SettleAt(to);
  SendMouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForTakerToTake(target);
  WaitForForegroundToShow();
  return failed;
}

// Both presses of a double click at a point, within the double-click time.
void DoubleClickAt(POINT p) {
  MoveAndWait(p.x, p.y);
  DoubleClick(p.x, p.y);
  WaitForForegroundToShow();
}

POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// The screen's pixels of a window's client area (width x height from left, top), every `step`th
// of each row and column: one screen copy, GetPixel by GetPixel being slow under Wine.
std::vector<COLORREF> ClientPixels(HWND window, int width, int height, int left = 0, int top = 0,
                                   int step = 7) {
  const POINT origin = OnScreen(window, left, top);
  const ScreenCapture shot =
      CaptureScreenArea(RECT{origin.x, origin.y, origin.x + width, origin.y + height});
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; y += step)
    for (int x = 0; x < width; x += step)
      pixels.push_back(shot.words[size_t(y) * width + x] & 0xFFFFFF);
  return pixels;
}

int CountDifferent(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The Effects menu as the program builds it at its start: the same scan of the same Plug-ins
// folder here (read as data, nothing loaded), so the keys walk to an effect's place. An effect's
// item carries no access key: the place is reached by arrows.
class QuietPlugInFiles : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return true; }
  void SetSplashCaption(const std::string&) override {}
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return false; }
  void OfferToBrushPresets(const std::string&) override {}
};

struct EffectPlace {
  int category = -1, item = -1;  // Down presses from Repeat Effect, and within the category
};

EffectPlace FindEffectPlace(const std::string& category, const std::string& effect) {
  Win32MenuBackend::Install();
  HMENU root = CreateMenu();
  HMENU effects = CreatePopupMenu();
  AppendMenuA(effects, MF_STRING, kRepeatEffectCommand, "&Repeat Effect");
  AppendMenuA(effects, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(root, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(effects), "Effec&ts");
  LMenuBar bar(root);
  QuietPlugInFiles files;
  ScanEffectPlugins(&files, Folder() + "\\");
  EffectPlace place;
  int downs = 0;
  for (int position = 1; position < GetMenuItemCount(effects); ++position) {
    // A submenu's state holds its item count in the high byte, where MF_SEPARATOR's bit is: only
    // an item without a submenu can be a separator.
    HMENU sub = GetSubMenu(effects, position);
    if (!sub && (GetMenuState(effects, UINT(position), MF_BYPOSITION) & MF_SEPARATOR)) continue;
    ++downs;
    char text[256] = {};
    GetMenuStringA(effects, UINT(position), text, sizeof text, MF_BYPOSITION);
    std::string shown;  // "&&" stands for one '&'
    for (const char* c = text; *c; ++c) {
      if (*c == '&' && c[1] == '&') ++c;
      shown += *c;
    }
    if (shown != category) continue;
    for (int item = 0; sub != nullptr && item < GetMenuItemCount(sub); ++item) {
      GetMenuStringA(sub, UINT(item), text, sizeof text, MF_BYPOSITION);
      if (text == effect) place = EffectPlace{downs, item};
    }
  }
  return place;
}

// A menu item's text (with its '&'), found by its name without '&' and dots.
std::string Plain(const char* text) {
  std::string plain;
  for (const char* c = text; *c && *c != '\t'; ++c)
    if (*c != '&') plain += *c;
  while (!plain.empty() && plain.back() == '.') plain.pop_back();
  return plain;
}

struct MenuPath {
  std::vector<WORD> letters;  // the access keys, top menu first
  bool found = false;
  bool allLettered = true;
};

WORD AccessLetter(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c == '&' && c[1] != '\0' && c[1] != '&') return WORD(std::toupper(UInt8(c[1])));
  return 0;
}

// The menu bar as the program's resources define it: Wine keeps menus inside their process, so
// the running program's cannot be read from here.
HMENU ProgramMenus() {
  static HMENU menus = [] {
    HMODULE program = LoadLibraryExA(kBuiltProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return program != nullptr ? LoadMenuA(program, "CVMenus") : nullptr;
  }();
  return menus;
}

// Looks for `names` (top menu, submenus..., item) in the program's menus.
MenuPath FindMenuPath(const std::vector<std::string>& names) {
  MenuPath path;
  HMENU menu = ProgramMenus();
  for (size_t level = 0; level < names.size() && menu != nullptr; ++level) {
    HMENU next = nullptr;
    bool matched = false;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      char text[256] = {};
      GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      if (Plain(text) != names[level]) continue;
      const WORD letter = AccessLetter(text);
      path.allLettered = path.allLettered && letter != 0;
      path.letters.push_back(letter);
      next = GetSubMenu(menu, i);
      matched = true;
      break;
    }
    if (!matched) return MenuPath{};
    if (level + 1 == names.size()) path.found = true;
    menu = next;
  }
  return path;
}

// The menus' texts, indented by level, for a message that says what the program offers.
std::string MenuTexts(HMENU menu, int level = 0) {
  std::string texts;
  for (int i = 0, n = menu != nullptr ? GetMenuItemCount(menu) : 0; i < n; ++i) {
    char text[256] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    texts += std::string(size_t(level) * 2, ' ') + text + "\n";
    if (level < 2) texts += MenuTexts(GetSubMenu(menu, i), level + 1);
  }
  return texts;
}

// Answers each question box of the quit, Yes or No, until the program has ended; the texts seen.
std::string AnswerQuitQuestions(Process& vistrel, WORD answer) {
  std::string seen;
  for (int i = 0; i < 8 && vistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
    HWND box = WaitForQuestion(vistrel, 4000);
    if (box == nullptr) continue;
    seen += ChildTexts(box) + "\n";
    WaitForWindowToShow(box);
    // A clip whose footage cannot take its changes asks where to save them: a movie beside the
    // other outputs.
    if (answer == IDYES && ChildTexts(box).find("File &name:") != std::string::npos) {
      Chord({VK_MENU, 'N'});
      Chord({VK_HOME});
      Chord({VK_SHIFT, VK_END});
      TypeText(Out("road-kept"));
      Chord({VK_RETURN});
      WaitFor([box] { return IsWindowVisible(box) ? nullptr : HWND(1); }, 15000);
      continue;
    }
    HWND button = GetDlgItem(box, answer);
    if (button != nullptr && IsWindowVisible(button))
      ClickWindow(button);
    else
      PostMessageA(box, WM_COMMAND, answer, 0);
    WaitFor([box] { return IsWindowVisible(box) ? nullptr : HWND(1); }, 5000);
  }
  return seen;
}

// Acts again (as a user clicks again) until the act shows its effect: a click into a window that
// has just come up can be lost on a loaded machine.
template <typename Act, typename Done>
bool Until(Act act, Done done, int tries = 3) {
  for (int i = 0; i < tries; ++i) {
    act();
    if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 8000) != nullptr) return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;

// Tools: their keys and the centres of their buttons in the Tools palette (a 4-pixel margin,
// 28-pixel buttons).
struct ToolChoice {
  WORD key;
  POINT button;
};
constexpr ToolChoice kArrow{'A', {4 + 56 + 14, 4 + 196 + 14}};
constexpr ToolChoice kBrush{'B', {4 + 28 + 14, 4 + 84 + 14}};
constexpr ToolChoice kEraser{'E', {4 + 28 + 14, 4 + 112 + 14}};
constexpr ToolChoice kBucket{'K', {4 + 28 + 14, 4 + 56 + 14}};
constexpr ToolChoice kGradient{'G', {4 + 14, 4 + 112 + 14}};
constexpr ToolChoice kMarquee{'M', {4 + 28 + 14, 4 + 14}};

// What the steps share: the one program they drive.
struct Road {
  Process vistrel;
  HWND frame = nullptr, client = nullptr, movieWindow = nullptr;
  std::string clipTitle = kMovie;                  // the clip the road works on
  std::string projectTitle = "Untitled Project-";  // the start of its project window's title
  bool failed = false;
  std::vector<COLORREF> editedFrame;  // the clip's frame as shown before the save
  std::string timings;
};
Road* gRoad = nullptr;

class MainRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gRoad = new Road; }
  static void TearDownTestSuite() {
    Road& road = *gRoad;
    if (road.vistrel.ok && road.vistrel.WaitForExit(0) == STILL_ACTIVE) {
      for (int i = 0; i < 3; ++i) {
        HWND menu = FindWindowA("#32768", nullptr);
        if (menu == nullptr || !IsWindowVisible(menu)) break;
        Chord({VK_ESCAPE});
      }
      if (HWND box = FindDialogOf(road.vistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(road.frame, WM_COMMAND, MAKEWPARAM(kQuit, 0), 0);
      for (int i = 0; i < 6 && road.vistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitFor([&] { return FindVisibleWindowOf(road.vistrel, "#32770"); }, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      road.vistrel.WaitForExit(kStartTimeoutMs);
    }
    std::printf("step times:\n%s", road.timings.c_str());
    delete gRoad;
    gRoad = nullptr;
  }
  void SetUp() override {
    mStart = Clock::now();
    if (gRoad->failed) GTEST_SKIP() << "an earlier step failed";
  }
  void TearDown() override {
    if (HasFailure()) gRoad->failed = true;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const double seconds = std::chrono::duration<double>(Clock::now() - mStart).count();
    char line[160];
    std::snprintf(line, sizeof line, "  %-40s %6.1f s%s\n", info->name(), seconds,
                  IsSkipped()    ? " (skipped)"
                  : HasFailure() ? " (failed)"
                                 : "");
    gRoad->timings += line;
  }

  Road& R() { return *gRoad; }

  void Start(const std::string& arguments) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    // The earlier run has ended: its handles go before the next start fills them.
    Process& old = R().vistrel;
    if (old.info.hProcess != nullptr) {
      CloseHandle(old.info.hProcess);
      CloseHandle(old.info.hThread);
    }
    old.info = PROCESS_INFORMATION{};
    old.ok = false;
    StartProgram(R().vistrel, Program(), arguments, Folder().c_str());
    ASSERT_TRUE(R().vistrel.ok) << Program() << " error " << GetLastError();
    R().frame = WaitForFrame();
    ASSERT_NE(R().frame, nullptr);
    R().client = FindChildOfClass(R().frame, "MDICLIENT");
    ASSERT_NE(R().client, nullptr);
  }
  // The program forward with a click on the empty bottom right corner of the frame's window
  // area, and `window` the active child. (A click on a caption can turn into a move of the window
  // under Wine.) The corner is searched upwards for a point no window covers: the timeline reaches
  // into it from the sixth step on, and a click there activated the timeline after `window`.
  void Focus(HWND window = nullptr) {
    RECT r;
    GetWindowRect(R().client, &r);
    // Two quick clicks at one point of the empty client are a double click, which opens File >
    // Open: each click, in whichever step, lands 20 pixels from the last.
    static bool left = false;
    left = !left;
    auto uncovered = [&](int x, int y) {
      POINT at{x, y};
      ScreenToClient(R().client, &at);
      return ChildWindowFromPointEx(R().client, at, CWP_SKIPINVISIBLE) == R().client;
    };
    int y = r.bottom - 30;
    for (int up = 8; up < 200; up += 4)
      if (uncovered(r.right - 50, r.bottom - up) && uncovered(r.right - 30, r.bottom - up)) {
        y = r.bottom - up;
        break;
      }
    SteadyClick(r.right - (left ? 50 : 30), y);
    WaitFor([&] { return GetForegroundWindow() == R().frame ? R().frame : nullptr; }, 5000);
    if (window != nullptr)
      SendMessageA(R().client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  }
  HWND WaitForBox(DWORD ms = 10000) {
    return WaitFor([&] { return FindVisibleWindowOf(R().vistrel, "#32770"); }, ms);
  }
  HWND NoBox() { return FindVisibleWindowOf(R().vistrel, "#32770"); }
  // A menu command by its access keys, as a user picks it with Alt and the letters.
  bool Menu(const std::vector<std::string>& names) {
    const MenuPath path = FindMenuPath(names);
    if (!path.found || !path.allLettered) return false;
    // A crossing the program takes late can put Alt up before its letter: the menu is then not
    // open, and the chord is sent again once any menu mode it left is left.
    for (int tries = 0; tries < 3; ++tries) {
      Chord({VK_MENU, path.letters[0]});
      WaitForForegroundToShow();
      if (WaitFor([] { return VisibleMenus() > 0 ? HWND(1) : nullptr; }, 2000) != nullptr) break;
      Chord({VK_ESCAPE});
      Chord({VK_ESCAPE});
      WaitForForegroundToShow();
    }
    for (size_t i = 1; i < path.letters.size(); ++i) {
      Chord({path.letters[i]});
      WaitForForegroundToShow();
    }
    return true;
  }
  bool HasMenu(const std::vector<std::string>& names) { return FindMenuPath(names).found; }
  // The system's file dialog: the path typed into its name field, Enter; true once it closed.
  bool AnswerFileDialog(HWND dialog, const std::string& path) {
    WaitForWindowToShow(dialog);
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Chord({VK_RETURN});
    return WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 15000) !=
           nullptr;
  }

  // The canvas's paint area as the screen shows it, every pixel: clear of the palettes in their
  // first places.
  struct Area {
    static constexpr int kLeft = 100, kTop = 40, kWidth = 180, kHeight = 260;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const {
      return pixels[size_t(y - kTop) * kWidth + size_t(x - kLeft)];
    }
    // Rows top..bottom of column x whose pixel differs from `other`'s.
    int ChangedRows(const Area& other, int x, int top, int bottom) const {
      int n = 0;
      for (int y = top; y <= bottom; ++y) n += At(x, y) != other.At(x, y);
      return n;
    }
    UInt32 Brightest(int x, int y) const {
      const COLORREF c = At(x, y);
      return std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    UInt32 Darkest(int x, int y) const {
      const COLORREF c = At(x, y);
      return std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  };
  Area Canvas() {
    MoveMouse(2, 2);  // no pointer or hint over the canvas
    WaitForForegroundToShow();
    return Area{
        ClientPixels(R().movieWindow, Area::kWidth, Area::kHeight, Area::kLeft, Area::kTop, 1)};
  }
  // Home, then nine frames on.
  void GoToFrame10() {
    Chord({VK_HOME});
    WaitForForegroundToShow();
    for (int i = 0; i < 9; ++i) {
      Chord({'X'});
      WaitForForegroundToShow();
    }
    WaitForForegroundToShow();
  }
  // A tool chosen by its key, then by its button in the Tools palette until the button shows
  // pressed: a key or a click can go astray on a loaded machine. (A button already pressed
  // changes nothing and is clicked a few times to no effect.)
  void ChooseTool(const ToolChoice& tool) {
    HWND tools = FindVisibleWindowOf(R().vistrel, "LFloaterClass", "Tools");
    ASSERT_NE(tools, nullptr) << "no Tools palette";
    auto face = [&] {
      return ClientPixels(tools, 24, 24, tool.button.x - 12, tool.button.y - 12, 1);
    };
    const std::vector<COLORREF> before = face();
    Chord({tool.key});
    WaitForWindowToShow(tools);
    for (int click = 0; click < 3 && CountDifferent(before, face()) == 0; ++click) {
      const POINT p = OnScreen(tools, tool.button.x, tool.button.y);
      SteadyClick(p.x, p.y);
      WaitForWindowToShow(tools);
    }
  }
  // The colours swapped with Shift+X, sent again while the Tools palette shows no change: a
  // crossing the program takes late can put Shift up, and X alone swaps nothing.
  void SwapColours() {
    HWND tools = FindVisibleWindowOf(R().vistrel, "LFloaterClass", "Tools");
    ASSERT_NE(tools, nullptr) << "no Tools palette";
    RECT client{};
    GetClientRect(tools, &client);
    auto face = [&] { return ClientPixels(tools, client.right, client.bottom, 0, 0, 3); };
    const std::vector<COLORREF> before = face();
    for (int tries = 0; tries < 3; ++tries) {
      Chord({VK_SHIFT, 'X'});
      WaitForWindowToShow(tools);
      if (CountDifferent(before, face()) != 0) return;
    }
  }
  // A palette of the program by its title, shown with its key when hidden.
  bool ShowPalette(const char* title, WORD key, bool control = false, bool shift = false) {
    auto palette = [&] { return FindVisibleWindowOf(R().vistrel, "LFloaterClass", title); };
    if (palette() == nullptr) {
      if (control && shift)
        Chord({VK_CONTROL, VK_SHIFT, key});
      else
        Chord({key});
    }
    const bool shown = WaitFor(palette, 10000) != nullptr;
    if (shown) WaitForWindowToShow(palette());
    return shown;
  }
  // The brush size typed over the Tool Options palette's Size field (the field keeps at least 1,
  // so the text is selected and typed over rather than deleted), then Return. The field keeps the
  // system's keyboard focus after it: a click on the canvas with the arrow, which changes nothing,
  // gives the keys back to the clip window.
  bool SetBrushSize(int size) {
    if (!ShowPalette("Tool Options", VK_F5, true, true)) return false;
    HWND options = FindVisibleWindowOf(R().vistrel, "LFloaterClass", "Tool Options");
    ChooseTool(kArrow);
    const POINT field = OnScreen(options, 354 + 22, 4 + 9);
    SteadyClick(field.x, field.y);
    Chord({VK_END});
    Chord({VK_SHIFT, VK_HOME});
    TypeDigits(std::to_string(size));
    Chord({VK_RETURN});
    WaitForForegroundToShow();
    const POINT canvas = OnScreen(R().movieWindow, 400, 420);
    SteadyClick(canvas.x, canvas.y);
    WaitForForegroundToShow();
    // The palette's options strip names the current tool and lies over the top of the canvas:
    // it goes right of the area the canvas is read from.
    RECT r;
    GetWindowRect(options, &r);
    const POINT clear = OnScreen(R().movieWindow, Area::kLeft + Area::kWidth + 4, 0);
    if (r.left < clear.x)
      SetWindowPos(options, nullptr, clear.x, r.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(options);
    // The program takes the crossings of the clicks above before the next chord's Shift goes
    // down: a crossing it takes late puts Shift back up (see HeldKey), and Shift+X turns into X.
    WaitForProgramIdle(R().vistrel, 3000);
    return true;
  }
  // A stroke along a row of the canvas (client coordinates): pressed, moved in small steps,
  // held a moment so the program takes the last moves, released.
  void PaintRow(int x0, int x1, int y) {
    const POINT from = OnScreen(R().movieWindow, x0, y);
    MoveAndWait(from.x, from.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(300);  // the press held before the stroke moves
    for (int x = x0 + 8; x <= x1; x += 8) {
      const POINT p = OnScreen(R().movieWindow, std::min(x, x1), y);
      MoveMouse(p.x, p.y);
      Sleep(20);  // the stroke's pace
    }
    Sleep(600);  // the pointer holds still at the stroke's end before the release
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForForegroundToShow();
  }

  static std::string TypeShown(HWND dialog) {
    char text[128] = {};
    GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
    return text;
  }
  // The save dialog's type list moved by its first letter to the row that starts with `type`.
  bool ChooseSaveType(HWND dialog, const std::string& type) {
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 12 && TypeShown(dialog).rfind(type, 0) != 0; ++i) {
      Chord({WORD(type[0])});
      WaitForWindowToTake(dialog);
    }
    return TypeShown(dialog).rfind(type, 0) == 0;
  }
  // "Settings..." of the save dialog, the compressor pop-up's last item (Photo - JPEG), OK.
  void ChooseJpeg(HWND dialog) {
    HWND button = VisibleChildTitled(dialog, "Settings...");
    ASSERT_NE(button, nullptr) << "the save dialog shows no Settings...";
    HWND settings = nullptr;
    ASSERT_TRUE(Until([&] { ClickWindow(button); },
                      [&] {
                        settings = FindWindowA(nullptr, "Compression Settings");
                        return settings != nullptr && IsWindowVisible(settings);
                      }))
        << "Settings... brought no compression settings";
    WaitForWindowToShow(settings);
    const std::vector<HWND> popups = VisibleChildren(settings, "PopMenu");
    ASSERT_GE(popups.size(), 2u);
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    ASSERT_TRUE(Until([&] { ClickWindow(popups[0]); }, menuOpen)) << "the pop-up did not open";
    Chord({VK_UP});
    Chord({VK_RETURN});
    EXPECT_NE(
        WaitFor([&] { return WindowText(popups[0]) == "Photo - JPEG" ? HWND(1) : nullptr; }, 5000),
        nullptr)
        << WindowText(popups[0]);
    Shot("07-compression-settings");
    EXPECT_TRUE(Until([&] { ClickWindow(VisibleChildTitled(settings, "OK")); },
                      [&] { return !IsWindowVisible(settings); }))
        << "OK did not close the compression settings";
  }

  Clock::time_point mStart;
};

// 1. Start; the movie and the PNG sequence imported through File > Import Footage...
TEST_F(MainRoad, Step01StartsAndImportsAMovieAndAPngSequence) {
  CreateDirectoryA(Folder().c_str(), nullptr);
  CreateDirectoryA((Folder() + "\\out").c_str(), nullptr);
  DeleteFileA((Folder() + "\\Vistrel Prefs").c_str());
  for (const char* stale :
       {kProject, "road-copy.mov", "road-copy.avi", "road-kept.mov", "road-render.mov"})
    DeleteFileA(Out(stale).c_str());
  for (int frame = 1; frame <= 99; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "road-render%04d.png", frame);
    DeleteFileA(Out(name).c_str());
  }
  ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  // The program as a user gets it: its effects in the Plug-ins folder beside it.
  ASSERT_TRUE(CopyPlugIns()) << "the Plug-ins folder beside " << kBuiltProgram;
  ASSERT_TRUE(FileThere(Footage(kMovie))) << "the build made no " << Footage(kMovie);
  ASSERT_TRUE(FileThere(Footage(kSequenceFirst)));
  Start("");
  Shot("01-started");
  for (const char* name : {kMovie, kSequenceFirst}) {
    SCOPED_TRACE(name);
    Focus();
    ASSERT_TRUE(Menu({"File", "Import Footage"})) << "no File > Import Footage...; the menus:\n"
                                                  << MenuTexts(ProgramMenus());
    HWND open = WaitForBox();
    ASSERT_NE(open, nullptr) << "Import Footage brought no dialog";
    EXPECT_EQ(WindowText(open), "Import Footage") << "the dialog is titled after its command";
    ASSERT_TRUE(AnswerFileDialog(open, Footage(name))) << ChildTexts(NoBox());
    WaitForProgramIdle(R().vistrel);
    ASSERT_EQ(NoBox(), nullptr) << "after the import: " << ChildTexts(NoBox());
  }
  EXPECT_NE(FindChildTitled(R().client, "Untitled Project-"), nullptr) << "no project window";
  Shot("01-imported");
}

// 2. The movie's clip window: frames stepped, played and stopped from the player palette.
TEST_F(MainRoad, Step02OpensTheMovieStepsPlaysAndStops) {
  // The movie's row, the first (the rows follow the clips' names), double-clicked in the project
  // window: its clip window comes up. The two presses are made again when a loaded machine
  // stretched them past the double-click time.
  HWND bin = FindChildTitled(R().client, R().projectTitle);
  ASSERT_NE(bin, nullptr) << "no project window";
  Focus(bin);
  for (int attempt = 0; attempt < 3 && R().movieWindow == nullptr; ++attempt) {
    DoubleClickAt(OnScreen(bin, kBinNameX, BinRowMiddle(1)));
    R().movieWindow = WaitFor([&] { return FindChildTitled(R().client, kMovie); }, 8000);
    if (R().movieWindow == nullptr) Sleep(700);  // the next presses start a new click count
  }
  ASSERT_NE(R().movieWindow, nullptr)
      << "a double click on the movie's row opened no clip window; box: " << ChildTexts(NoBox());
  Shot("02-opened");
  HWND window = R().movieWindow;
  Focus(window);
  WaitForWindowToShow(window);
  RECT c;
  GetClientRect(window, &c);
  const int w = std::min<int>(c.right - 20, 720), h = std::min<int>(c.bottom - 40, 486);
  Chord({VK_HOME});
  WaitForWindowToShow(window);
  const std::vector<COLORREF> first = ClientPixels(window, w, h);
  Chord({'X'});
  WaitForWindowToShow(window);
  const std::vector<COLORREF> second = ClientPixels(window, w, h);
  EXPECT_GT(CountDifferent(first, second), 0) << "X showed the same frame";
  Shot("02-stepped");
  Chord({VK_HOME});
  WaitForWindowToShow(window);
  EXPECT_EQ(CountDifferent(first, ClientPixels(window, w, h)), 0) << "Home: not the first frame";

  if (FindVisibleWindowOf(R().vistrel, "LFloaterClass", "Player") == nullptr) Chord({VK_F6});
  HWND player =
      WaitFor([&] { return FindVisibleWindowOf(R().vistrel, "LFloaterClass", "Player"); }, 10000);
  ASSERT_NE(player, nullptr) << "F6 showed no player palette";
  WaitForWindowToShow(player);
  auto clickPlayer = [&](int x, int y) {
    const POINT p = OnScreen(player, x, y);
    Click(p.x, p.y);
  };
  clickPlayer(168 + 16, 3 + 8);  // play
  WaitUntil([&] { return CountDifferent(first, ClientPixels(window, w, h)) > 0; });
  Shot("02-playing");
  // Stop, clicked again when the frames still change (a click on a palette can be lost on a
  // loaded machine). The pointer off the palette: a button's hint coming up over the clip window
  // would read as a frame still changing.
  std::vector<COLORREF> stopped;
  bool still = false;
  for (int attempt = 0; attempt < 3 && !still; ++attempt) {
    clickPlayer(106 + 8, 3 + 8);
    MoveMouse(2, 2);
    WaitForWindowToShow(window);
    stopped = ClientPixels(window, w, h);
    Sleep(800);  // a span in which a clip still playing shows another frame
    still = CountDifferent(stopped, ClientPixels(window, w, h)) == 0;
  }
  EXPECT_TRUE(still) << "still playing after stop";
  EXPECT_GT(CountDifferent(first, stopped), 0) << "the play moved off no frame";
  Shot("02-stopped");
  Chord({VK_HOME});
  WaitForWindowToShow(window);
}

// 3. Painting on frame 10: the brush in black at size 10 and in white (the colours swapped) at
// size 30, the eraser, a bucket fill and a gradient; the last two steps undone, one redone. The
// canvas's pixels are read from the screen after each.
TEST_F(MainRoad, Step03PaintsOnFrame10) {
  HWND window = R().movieWindow;
  ASSERT_NE(window, nullptr);
  Focus(window);
  GoToFrame10();
  ASSERT_TRUE(ShowPalette("Tools", VK_F5)) << "F5 showed no Tools palette";
  const Area before = Canvas();
  ASSERT_TRUE(SetBrushSize(10));
  Chord({'D'});  // the default colours: black over white
  ChooseTool(kBrush);
  PaintRow(110, 260, 70);
  const Area thin = Canvas();
  Shot("03-brush-thin-black");
  const int thinBand = thin.ChangedRows(before, 180, 50, 90);
  EXPECT_GE(thinBand, 6) << "the size-10 stroke";
  EXPECT_LE(thinBand, 16) << "the size-10 stroke";
  EXPECT_LT(thin.Brightest(180, 70), 60u) << "the stroke is not black";

  ASSERT_TRUE(SetBrushSize(30));
  SwapColours();  // white over black
  ChooseTool(kBrush);
  PaintRow(110, 260, 150);
  const Area thick = Canvas();
  Shot("03-brush-thick-white");
  const int thickBand = thick.ChangedRows(thin, 180, 120, 185);
  EXPECT_GE(thickBand, 22) << "the size-30 stroke";
  EXPECT_LE(thickBand, 40) << "the size-30 stroke";
  EXPECT_GT(thick.Darkest(180, 150), 195u) << "the swapped colour is not white";
  EXPECT_EQ(thick.ChangedRows(thin, 180, 50, 90), 0) << "the second stroke changed the first";

  // A tool's first pane takes its preferences' preset: the eraser is given the round brush at 30
  // as the brush was, typed while the arrow shows.
  ASSERT_TRUE(SetBrushSize(30));
  ChooseTool(kEraser);  // the eraser paints the second colour
  PaintRow(140, 220, 150);
  const Area erased = Canvas();
  Shot("03-erased");
  EXPECT_GT(erased.ChangedRows(thick, 180, 120, 185), 10) << "the eraser changed nothing";
  EXPECT_LT(erased.Brightest(180, 150), 60u) << "the eraser did not paint the second colour";

  // The bucket in black (the default colours again) on the white stroke's piece right of the
  // erased middle: that piece alone turns black.
  Chord({'D'});
  ChooseTool(kBucket);
  {
    // Well inside the piece (235 to 275 when every move of the stroke arrived): a loaded machine
    // can lose the stroke's last moves, and a fill at the piece's end then lands on the frame.
    const POINT p = OnScreen(R().movieWindow, 250, 150);
    SteadyClick(p.x, p.y);
  }
  WaitForForegroundToShow();
  const Area bucketed = Canvas();
  Shot("03-bucket");
  EXPECT_LT(bucketed.Brightest(250, 150), 60u) << "the bucket did not fill the white piece";
  EXPECT_GT(bucketed.Darkest(115, 150), 195u) << "the bucket spread into the other white piece";
  EXPECT_EQ(bucketed.ChangedRows(erased, 180, 50, 120), 0) << "the bucket changed the thin stroke";

  // The gradient dragged along row 280 from x 130 to 250: black left of the press, white right
  // of the release, over the whole frame.
  ChooseTool(kGradient);
  PaintRow(130, 250, 280);
  const Area ramp = Canvas();
  Shot("03-gradient");
  EXPECT_LT(ramp.Brightest(110, 100), 60u) << "the gradient left of its press is not black";
  EXPECT_GT(ramp.Darkest(270, 100), 195u) << "the gradient right of its release is not white";
  EXPECT_LT(ramp.Brightest(150, 200), ramp.Brightest(230, 200)) << "the ramp does not rise";
  ChooseTool(kArrow);

  // Edit > Undo Step twice, Redo Step once, from the menus: the gradient and the bucket undone,
  // the bucket redone.
  ASSERT_TRUE(Menu({"Edit", "Undo Step"}));
  WaitForForegroundToShow();
  ASSERT_TRUE(Menu({"Edit", "Undo Step"}));
  WaitForForegroundToShow();
  EXPECT_EQ(CountDifferent(Canvas().pixels, erased.pixels), 0)
      << "two undone steps do not bring back the frame as the eraser left it";
  Shot("03-undone-two");
  ASSERT_TRUE(Menu({"Edit", "Redo Step"}));
  WaitForForegroundToShow();
  EXPECT_EQ(CountDifferent(Canvas().pixels, bucketed.pixels), 0)
      << "the redone step does not bring back the bucket's fill";
  Shot("03-redone-one");
  EXPECT_GT(CountDifferent(bucketed.pixels, before.pixels), 0);
}

// 4. A rectangle selected, floated, moved and dropped; Gaussian... from the Calculate menu.
TEST_F(MainRoad, Step04SelectsFloatsMovesDropsAndBlurs) {
  HWND window = R().movieWindow;
  ASSERT_NE(window, nullptr);
  Focus(window);
  ASSERT_TRUE(ShowPalette("Tools", VK_F5)) << "F5 showed no Tools palette";
  Focus(window);
  RECT c;
  GetClientRect(window, &c);
  const int w = std::min<int>(c.right - 20, 720), h = std::min<int>(c.bottom - 40, 486);
  const std::vector<COLORREF> before = ClientPixels(window, w, h);
  // The image lies at the view's top left at 100 % when the window is larger than the frame;
  // the selection is made inside both. Its outline, every pixel of the rectangle's surround
  // read, shows that the drag made it: a loaded machine can lose the tool's key or the press.
  const auto surround = [&] { return ClientPixels(window, 111, 91, 195, 145, 1); };
  const std::vector<COLORREF> unselected = surround();
  bool selected = false;
  for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
    ChooseTool(kMarquee);
    Drag(OnScreen(window, 200, 150), OnScreen(window, 300, 230));
    selected =
        WaitFor([&] { return CountDifferent(unselected, surround()) > 0 ? window : nullptr; },
                2000) != nullptr;
  }
  ASSERT_TRUE(selected) << "the marquee's drag made no selection";
  Shot("04-selected");
  Focus(window);  // the keys to the clip window, not to the palette the tool came from
  for (int i = 0; i < 10; ++i) Chord({VK_RIGHT});
  for (int i = 0; i < 6; ++i) Chord({VK_DOWN});
  Shot("04-floated-moved");
  Chord({VK_RETURN});
  WaitForForegroundToShow();
  Shot("04-dropped");
  const std::vector<COLORREF> dropped = ClientPixels(window, w, h);
  EXPECT_GT(CountDifferent(before, dropped), 0) << "the moved selection changed nothing";

  ASSERT_TRUE(HasMenu({"Calculate", "Blur Filters", "Gaussian"})) << "no Calculate > Gaussian...";
  ASSERT_TRUE(Menu({"Calculate", "Blur Filters", "Gaussian"}));
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Gaussian... brought no dialog; box: " << ChildTexts(NoBox());
  WaitForWindowToShow(dialog);
  Chord({'4'});
  Shot("04-gaussian-dialog");
  Chord({VK_RETURN});
  ASSERT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter") ? nullptr : HWND(1); }, 30000),
      nullptr)
      << "the Gaussian dialog stayed";
  WaitUntil([&] { return CountDifferent(dropped, ClientPixels(window, w, h)) > 0; }, 30000);
  Shot("04-blurred");
  EXPECT_GT(CountDifferent(dropped, ClientPixels(window, w, h)), 0) << "the blur changed nothing";
}

// 4b. Calculate > Adjust > Levels...: the input black raised to 60 in its dialog.
TEST_F(MainRoad, Step04bAppliesLevels) {
  HWND window = R().movieWindow;
  ASSERT_NE(window, nullptr);
  Focus(window);
  RECT c;
  GetClientRect(window, &c);
  const int w = std::min<int>(c.right - 20, 720), h = std::min<int>(c.bottom - 40, 486);
  const std::vector<COLORREF> before = ClientPixels(window, w, h);
  ASSERT_TRUE(Menu({"Calculate", "Adjust", "Levels"})) << "no Calculate > Adjust > Levels...";
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Levels"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Levels... brought no dialog; box: " << ChildTexts(NoBox());
  WaitForWindowToShow(dialog);
  TypeDigits("60");  // the input black, selected when the dialog opens
  Chord({VK_TAB});
  WaitForWindowToShow(dialog);
  Shot("04-levels-dialog");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Levels") ? nullptr : HWND(1); }, 30000),
            nullptr)
      << "the Levels dialog stayed";
  // The frames are done one by one under a progress window, which comes a moment after the
  // dialog goes, covers part of the frame and goes once the last one is done; the frame shown is
  // drawn again then.
  auto progress = [] {
    HWND w = FindWindowA(nullptr, "Levels Filter");
    return w != nullptr && IsWindowVisible(w) ? w : nullptr;
  };
  WaitFor(progress, 3000);
  EXPECT_NE(WaitFor([&] { return progress() ? nullptr : HWND(1); }, 60000), nullptr)
      << "the Levels progress stayed";
  WaitUntil([&] { return CountDifferent(before, ClientPixels(window, w, h)) > 0; }, 30000);
  Shot("04-levels");
  EXPECT_GT(CountDifferent(before, ClientPixels(window, w, h)), 0) << "Levels changed nothing";
  // What the reopened clip must show: a part of the edited frame clear of the palettes and of the
  // selection's outline.
  R().editedFrame = ClientPixels(window, kKeptWidth, kKeptHeight, kKeptLeft, kKeptTop);
}

// 5. The project saved through Save As; the quit's questions answered; the project on the command
// line brings the clip back with the frame as it was.
TEST_F(MainRoad, Step05SavesQuitsAndReopensTheProject) {
  HWND bin = FindChildTitled(R().client, R().projectTitle);
  ASSERT_NE(bin, nullptr) << "no project window";
  Focus(bin);
  ASSERT_TRUE(Menu({"File", "Save As"})) << "no File > Save As...";
  // The painted clip's question comes first: Yes, and its file (the raw clip is saved as a movie
  // beside the outputs; the clip's dialog lists movie types); then the project's file.
  std::string seen;
  for (int box = 0; box < 4 && !FileThere(Out(kProject)); ++box) {
    // The next box, or the project's file: a loaded machine writes it after its dialog has gone.
    HWND dialog = nullptr;
    WaitUntil(
        [&] {
          dialog = FindVisibleWindowOf(R().vistrel, "#32770");
          return dialog != nullptr || FileThere(Out(kProject));
        },
        10000);
    if (dialog == nullptr && FileThere(Out(kProject))) break;
    ASSERT_NE(dialog, nullptr) << "Save As: no " << Out(kProject) << "; the boxes: " << seen;
    WaitForWindowToShow(dialog);
    Shot("05-save-" + std::to_string(box + 1));
    const std::string texts = ChildTexts(dialog);
    seen += texts + "\n";
    if (texts.find("File &name:") == std::string::npos) {
      ClickWindow(GetDlgItem(dialog, IDYES));
      WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 5000);
      continue;
    }
    const bool clip = TypeShown(dialog).rfind("QuickTime Movie", 0) == 0;
    ASSERT_TRUE(AnswerFileDialog(dialog, Out(clip ? "road-kept" : kProject))) << seen;
    // The clip's save runs as a job with its progress before the project's dialog comes.
    if (clip) WaitFor([] { return FileThere(Out("road-kept.mov")) ? HWND(1) : nullptr; }, 30000);
  }
  ASSERT_NE(WaitFor([] { return FileThere(Out(kProject)) ? HWND(1) : nullptr; }, 10000), nullptr)
      << "no " << Out(kProject) << "; the boxes: " << seen << ChildTexts(NoBox());
  std::printf("the Save As asked: %s\n", seen.c_str());
  WaitForForegroundToShow();
  Shot("05-saved");
  const std::string projectOnCommandLine = "out\\" + std::string(kProject);

  Focus();
  Chord({VK_CONTROL, 'Q'});
  // Yes to each question: the painted clip saved (a raw clip as a movie beside the outputs) and the
  // project with it.
  const std::string questions = AnswerQuitQuestions(R().vistrel, IDYES);
  Shot("05-quit");
  ASSERT_EQ(R().vistrel.WaitForExit(kStartTimeoutMs), 0u) << "the quit; boxes: " << questions;
  std::printf("the quit asked: %s\n", questions.c_str());

  Start(projectOnCommandLine);
  // The clip comes back under its own name or, saved at the quit, under the movie's.
  R().movieWindow = WaitFor(
      [&] {
        HWND w = FindChildTitled(R().client, R().clipTitle);
        return w != nullptr ? w : FindChildTitled(R().client, "road-kept");
      },
      20000);
  Shot("05-reopened");
  ASSERT_NE(R().movieWindow, nullptr)
      << "the reopened project shows no clip window (the quit saved the clip "
      << (FileThere(Out("road-kept.mov")) ? "as road-kept.mov" : "nowhere")
      << "); the quit asked: " << questions << "; box: " << ChildTexts(NoBox());
  R().clipTitle = WindowText(R().movieWindow);
  HWND window = R().movieWindow;
  Focus(window);
  WaitForWindowToShow(window);
  GoToFrame10();
  WaitForWindowToShow(window);
  const std::vector<COLORREF> shown =
      ClientPixels(window, kKeptWidth, kKeptHeight, kKeptLeft, kKeptTop);
  Shot("05-reopened-frame");
  EXPECT_EQ(CountDifferent(R().editedFrame, shown), 0)
      << "the reopened clip's frame 10 differs from the one saved (of " << shown.size()
      << " samples)";
}

// 6. A new composition from the Composite menu.
TEST_F(MainRoad, Step06MakesANewComposition) {
  Focus(R().movieWindow);
  ASSERT_TRUE(HasMenu({"Composite", "New Composite"})) << "no Composite > New Composite";
  const size_t before = MdiChildren(R().client).size();
  ASSERT_TRUE(Menu({"Composite", "New Composite"}));
  // The Composite Settings dialog comes first; its remembered settings are taken with Return
  // (again while a loaded machine lost the key).
  auto settings = [&] {
    return FindVisibleWindowOf(R().vistrel, "LDialogClass", "Composite Settings");
  };
  ASSERT_NE(WaitFor(settings, 10000), nullptr) << "New Composite showed no Composite Settings";
  WaitForWindowToShow(settings());
  Shot("06-composite-settings");
  for (int tries = 0; tries < 3 && settings() != nullptr; ++tries) {
    Chord({VK_RETURN});
    WaitFor([&] { return settings() != nullptr ? nullptr : HWND(1); }, 4000);
  }
  ASSERT_EQ(settings(), nullptr) << "Return left Composite Settings open";
  EXPECT_NE(
      WaitFor([&] { return MdiChildren(R().client).size() > before ? HWND(1) : nullptr; }, 10000),
      nullptr)
      << "New Composite opened no window; box: " << ChildTexts(NoBox());
  WaitForForegroundToShow();
  Shot("06-composition");
}

// 6b. The composition from the two clips: their rows dragged from the project window onto the
// composition window (the movie, then the sequence over it); in the timeline (Windows >
// Timeline) the sequence's transfer mode popup set to Multiply from the keyboard, its opacity
// typed as 70, its position keyed at frame 1 and frame 30 with typed pixels, the movie's position
// typed; Effects > Blur & Sharpen > Blur on the sequence's layer, selected by a click in the
// composition window. The composition window's pixels change at each step; the project saved.
TEST_F(MainRoad, Step06bLayersTheClipsWithAModeKeyframesAndAnEffect) {
  HWND comp = FindChildTitled(R().client, "Composite 1");
  HWND bin = WaitFor(
      [&] {
        HWND w = FindChildTitled(R().client, kProject);
        return w != nullptr ? w : FindChildTitled(R().client, R().projectTitle);
      },
      5000);
  ASSERT_NE(comp, nullptr) << "no composition window";
  ASSERT_NE(bin, nullptr) << "no project window";
  // Side by side at the top, in front of the clip window, so a drag leaves one for the other.
  SetWindowPos(bin, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
  SetWindowPos(comp, HWND_TOP, 360, 0, 0, 0, SWP_NOSIZE);  // clear of the Effects menu too
  // The palettes out of the composition's way, at the screen's bottom right.
  for (const char* palette : {"Player", "Tools", "Tool Options"})
    if (HWND w = FindVisibleWindowOf(R().vistrel, "LFloaterClass", palette))
      SetWindowPos(w, nullptr, 1024 - 260, 768 - 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  WaitForForegroundToShow();
  // The image at 100 % at the window's top left: 320 x 240, the new composition's frame.
  auto image = [&] { return ClientPixels(comp, kCompWidth, kCompHeight, 0, 0, 4); };
  std::vector<COLORREF> shown = image();
  auto changes = [&](const char* what) {
    const bool changed =
        WaitFor([&] { return CountDifferent(shown, image()) > 0 ? comp : nullptr; }, 10000) !=
        nullptr;
    WaitForWindowToShow(comp);
    shown = image();
    EXPECT_TRUE(changed) << what << " did not change the composition window";
    return changed;
  };
  // Rows by name: the composition's first, then the movie's and the sequence's.
  for (int row = 2; row <= 3; ++row) {
    Focus(bin);
    const std::vector<COLORREF> before = image();
    const std::string failed = DropDrag(OnScreen(bin, kBinNameX, BinRowMiddle(row)),
                                        OnScreen(comp, kCompWidth / 2, kCompHeight / 2));
    ASSERT_EQ(failed, "") << "row " << row;
    const bool dropped =
        WaitFor([&] { return CountDifferent(before, image()) > 0 ? comp : nullptr; }, 5000) !=
        nullptr;
    // A box in front changes the pixels too.
    ASSERT_EQ(NoBox(), nullptr) << "the drop of row " << row
                                << " brought up a box: " << ChildTexts(NoBox());
    ASSERT_TRUE(dropped) << "row " << row << " dropped on the composition made no layer";
    WaitForWindowToShow(comp);
    shown = image();
    Shot(row == 2 ? "06b-movie-layer" : "06b-sequence-layer");
  }

  ASSERT_TRUE(Menu({"Windows", "Timeline"})) << "no Windows > Timeline";
  HWND timeline =
      WaitFor([&] { return FindChildTitled(R().client, "Timeline: Composite 1"); }, 10000);
  ASSERT_NE(timeline, nullptr) << "Windows > Timeline opened no timeline";
  ASSERT_TRUE(ExpandTimeline(timeline)) << "Expand/Contract View showed no time column";
  gTimelineOutline = TimelineNamesWidth(timeline);
  auto at = [&](int x, int row) { return OnScreen(timeline, x, TimelineRowMiddle(timeline, row)); };
  auto click = [&](int x, int row) {
    const POINT p = at(x, row);
    SteadyClick(p.x, p.y);
  };
  // The row's value as the timeline shows it.
  auto valueShown = [&](int row) {
    const TimelineRowBand band = TimelineRowAt(timeline, row);
    return ClientPixels(timeline, 110, band.height - 2, gTimelineOutline - 116, band.top + 1, 1);
  };
  // A coordinate typed into a point row's x or y field (axis 0, 1), or a number into a row's one
  // (a percentage's with `percent`); typed again when the row's value did not change (a click
  // lost on a loaded machine). True once the value shown changed.
  auto type = [&](int row, int axis, const std::string& value, bool percent = false) {
    const std::vector<ValueFieldPlace> fields =
        TimelineFieldPlaces(timeline, row, axis < 0 ? kFixedSliderControl : kPointControl, percent);
    const Rect& field = fields.at(size_t(axis < 0 ? 0 : axis)).rect;
    const int x = (field.left + field.right) / 2;
    const std::vector<COLORREF> before = valueShown(row);
    for (int attempt = 0; attempt < 3; ++attempt) {
      const POINT p = at(x, row);
      SteadyClick(p.x, p.y);
      WaitForForegroundToShow();
      TypeDigits(value);
      Chord({VK_RETURN});
      if (WaitFor([&] { return CountDifferent(before, valueShown(row)) > 0 ? timeline : nullptr; },
                  3000) != nullptr)
        return true;
      Chord({VK_ESCAPE});  // a field left open drops its text
      Sleep(700);          // the next presses start a new click count
    }
    return false;
  };
  // The ruler as the timeline scales it: the composition's frames, 1 to kCompFrames, from 5
  // pixels into the time column to the client's last pixel, each frame at its nearest pixel.
  const int rulerLeft = gTimelineOutline + CLayerTimelineTable::kNavigatorWidth + 5,
            rulerRight = TimelineClientWidth(timeline) - 1;
  auto pixelOf = [&](int f) {
    return rulerLeft +
           int(std::lround(double(rulerRight - rulerLeft) * (f - 1) / (kCompFrames - 1)));
  };
  // Where the current time's line stands across the rows, -1 while none shows.
  auto timeLineX = [&] {
    const int width = rulerRight + 1 - (rulerLeft - 2);
    const std::vector<COLORREF> strip =
        ClientPixels(timeline, width, 1, rulerLeft - 2, TimelineWindow::kRulerHeight + 1, 1);
    for (size_t i = 0; i < strip.size(); ++i)
      if (strip[i] == kTimeLineScreen) return rulerLeft - 2 + int(i);
    return -1;
  };
  // A click on the ruler at the frame (the last frame a quarter frame in from the window's edge,
  // which still rounds to it), and until the current time's line stands at that frame.
  auto frame = [&](int f) {
    const int quarter = (rulerRight - rulerLeft) / (kCompFrames - 1) / 4;
    const POINT p = OnScreen(timeline, f == kCompFrames ? pixelOf(f) - quarter : pixelOf(f), 10);
    SteadyClick(p.x, p.y);
    WaitForWindowToShow(timeline);
    WaitUntil([&] { return timeLineX() == pixelOf(f); }, 5000);
    EXPECT_EQ(timeLineX(), pixelOf(f)) << "the ruler's frame " << f << " not current";
  };
  click(200, 3);  // below the two layer rows: the timeline forward, nothing selected
  Shot("06b-timeline");

  // Multiply: the popup of the top row (the sequence) pressed and let go in place, its menu open;
  // Multiply is its fifth item.
  {
    const POINT p =
        at(gTimelineOutline - CLayerItem::kModePopupInset + CLayerItem::kModePopupWidth / 2, 1);
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    ASSERT_TRUE(Until([&] { SteadyClick(p.x, p.y); }, menuOpen)) << "the mode popup opened no menu";
    WaitForForegroundToShow();
    for (int i = 0; i < 5; ++i) Chord({VK_DOWN});
    Shot("06b-mode-menu");
    Chord({VK_RETURN});
    changes("Multiply");
  }
  // Rows once the sequence's row is open: sequence, its Mattes, Effects and Properties groups,
  // Anchor Point, Position (6), Scale, Rotation, Opacity (9), movie (10).
  click(6, 1);
  WaitForWindowToShow(timeline);
  EXPECT_TRUE(type(9, -1, "70", true)) << "the opacity's row does not show the typed value";
  changes("Opacity 70");
  // The movie's row opened with the sequence's closed, so that its rows show above the span
  // slider: under its three groups its Position is row 7, typed (unkeyed) off the middle where
  // the drop put it; the movie still covers the frame. The sequence's row then opens again (its
  // groups as they were), the movie's rows under it.
  click(6, 1);
  WaitForWindowToShow(timeline);
  click(6, 2);
  WaitForWindowToShow(timeline);
  EXPECT_TRUE(type(7, 0, std::to_string(kMoviePosition.x))) << "the movie's x";
  EXPECT_TRUE(type(7, 1, std::to_string(kMoviePosition.y))) << "the movie's y";
  changes("the movie's position");
  click(6, 1);
  WaitForWindowToShow(timeline);
  // The sequence's position keyed at frame 1 (the navigator), typed there and at frame 30.
  frame(1);
  click(gTimelineOutline + CLayerTimelineTable::kNavigatorWidth / 2, 6);
  for (const Key& key : kPositionKeys) {
    frame(key.frame);
    EXPECT_TRUE(type(6, 0, std::to_string(key.x))) << "x at frame " << key.frame;
    EXPECT_TRUE(type(6, 1, std::to_string(key.y))) << "y at frame " << key.frame;
  }
  changes("the position at frame 30");
  Shot("06b-keyed");
  frame(1);
  WaitForWindowToShow(comp);
  shown = image();

  // Blur on the sequence's layer, the selected one since its drop (a click on the image to select
  // it could move it: a late motion under Wine makes a drag of it); the composition window in
  // front takes the Effects menu, walked by arrows to Blur & Sharpen > Blur. The effect's default
  // amounts (0 pixels) leave the image as it is; its row in the timeline, opened, shows its
  // parameters, and its horizontal radius typed as 4 pixels (the vertical linked to it) blurs the
  // image. The saved project shows the effect, by its kind's name, which the project had not held
  // before.
  const EffectPlace blur = FindEffectPlace("Blur & Sharpen", "Blur");
  ASSERT_GE(blur.item, 0) << "no Blur & Sharpen > Blur among the plug-ins beside the program";
  const std::string project = Out(kProject);
  ASSERT_TRUE(FileThere(project)) << "no " << project << " from the save before";
  EXPECT_EQ(FileText(project).find("Blur"), std::string::npos) << project << " holds a Blur";
  Focus(comp);
  WaitForWindowToShow(comp);
  Chord({VK_MENU, 'T'});
  WaitForForegroundToShow();
  for (int i = 0; i < blur.category; ++i) Chord({VK_DOWN});
  Chord({VK_RIGHT});
  WaitForForegroundToShow();
  for (int i = 0; i < blur.item; ++i) Chord({VK_DOWN});
  WaitForForegroundToShow();
  Shot("06b-effects-menu");
  Chord({VK_RETURN});
  auto menuOpen = [] {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
  };
  EXPECT_NE(WaitFor([&] { return menuOpen() ? nullptr : HWND(1); }, 5000), nullptr)
      << "the Effects menu stayed open";
  EXPECT_EQ(NoBox(), nullptr) << "Blur: " << ChildTexts(NoBox());
  WaitForForegroundToShow();
  Shot("06b-blur-applied");
  // Rows: the sequence, its Mattes and Effects groups, Blur under Effects (4), Properties with
  // its five, the movie. Blur's row opened by its triangle: Type of Blur, Channels, Link
  // Vertical, Horizontal (row 8), Vertical, Blend.
  constexpr int kBlurRow = 4, kHorizontalRow = kBlurRow + 4;
  const std::vector<COLORREF> closed = valueShown(kHorizontalRow);
  const int triangle = TimelineWindow::RowIndent(3) + TimelineWindow::kEffectTriangleOffset + 4;
  ASSERT_TRUE(Until([&] { click(triangle, kBlurRow); },
                    [&] { return CountDifferent(closed, valueShown(kHorizontalRow)) > 0; }))
      << "Blur's row did not open in the timeline";
  WaitForWindowToShow(timeline);
  Shot("06b-blur-rows");
  EXPECT_TRUE(type(kHorizontalRow, -1, "4")) << "Blur's Horizontal row does not show 4";
  changes("Blur's radius of 4");
  Shot("06b-blurred");

  // The project saved with its composition; the render's check reads it.
  Focus(bin);
  FILETIME before{};
  {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
    before = data.ftLastWriteTime;
  }
  Chord({VK_CONTROL, 'S'});  // File > Save reads "Save Project" then, without an access key
  const bool saved =
      WaitFor(
          [&] {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            GetFileAttributesExA(project.c_str(), GetFileExInfoStandard, &data);
            return CompareFileTime(&data.ftLastWriteTime, &before) != 0 && NoBox() == nullptr
                       ? HWND(1)
                       : nullptr;
          },
          15000) != nullptr;
  ASSERT_TRUE(saved) << "Ctrl+S did not write " << project << "; box: " << ChildTexts(NoBox());
  WaitForForegroundToShow();
  EXPECT_NE(FileText(project).find("Blur"), std::string::npos)
      << "the saved project holds no Blur effect";
}

// 7. The clip saved through File > Save A Copy As... as a movie and as an AVI, read back by
// ffprobe on the host.
TEST_F(MainRoad, Step07SavesTheClipAsAMovieAndAnAvi) {
  HWND window = FindChildTitled(R().client, R().clipTitle);
  ASSERT_NE(window, nullptr) << "no " << R().clipTitle << " window";
  struct Copy {
    const char* type;  // the start of the type list's row
    const char* file;
  } copies[] = {{"QuickTime Movie", "road-copy.mov"}, {"Microsoft AVI", "road-copy.avi"}};
  for (const Copy& copy : copies) {
    SCOPED_TRACE(copy.file);
    Focus(window);
    ASSERT_TRUE(Menu({"File", "Save A Copy As"})) << "no File > Save A Copy As...";
    HWND dialog = WaitForBox();
    ASSERT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
    WaitForWindowToShow(dialog);
    ASSERT_TRUE(ChooseSaveType(dialog, copy.type)) << TypeShown(dialog);
    Shot(std::string("07-save-copy-dialog-") + (copy.file + std::strlen(copy.file) - 3));
    const auto begun = Clock::now();
    ASSERT_TRUE(AnswerFileDialog(dialog, Out("road-copy"))) << ChildTexts(NoBox());
    if (copy.type == std::string("Microsoft AVI")) {
      EXPECT_TRUE(AcceptAviCompressorDialog(R().vistrel)) << "no compressor dialog to answer";
    }
    EXPECT_NE(WaitFor([&] { return FileThere(Out(copy.file)) ? HWND(1) : nullptr; }, 30000),
              nullptr)
        << "no " << copy.file << "; box: " << ChildTexts(NoBox());
    // The save job has finished once no progress or message box is left.
    WaitFor([&] { return NoBox() == nullptr ? HWND(1) : nullptr; }, 30000);
    std::printf("the 30-frame save as %s took %.1f s\n", copy.file,
                std::chrono::duration<double>(Clock::now() - begun).count());
    EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
  }
  Shot("07-saved-copy");
}

// 7b. Composite > Render Composite...: the composition of step 6b, its 30 frames, rendered to a
// Photo - JPEG movie and to a PNG sequence, read back by ffprobe and ffmpeg on the host.
TEST_F(MainRoad, Step07bRendersTheComposition) {
  struct Render {
    const char* type;
    bool jpeg;
    const char* firstFile;
  } renders[] = {{"QuickTime Movie", true, "road-render.mov"},
                 {"PNG", false, "road-render0001.png"}};
  for (const Render& render : renders) {
    SCOPED_TRACE(render.firstFile);
    Focus();
    ASSERT_TRUE(Menu({"Composite", "Render Composite"})) << "no Composite > Render Composite...";
    HWND settings = WaitFor([] { return FindWindowA(nullptr, "Render Composite"); }, 10000);
    ASSERT_NE(settings, nullptr) << "Render Composite brought no dialog; box: "
                                 << ChildTexts(NoBox());
    WaitForWindowToShow(settings);
    Shot(std::string("07-render-dialog-") + (render.jpeg ? "movie" : "png"));
    HWND renderButton = VisibleChildTitled(settings, "Render...");
    ASSERT_NE(renderButton, nullptr) << ChildTexts(settings);
    HWND dialog = nullptr;
    ASSERT_TRUE(
        Until([&] { ClickWindow(renderButton); }, [&] { return (dialog = NoBox()) != nullptr; }))
        << "Render... brought no save dialog";
    WaitForWindowToShow(dialog);
    ASSERT_TRUE(ChooseSaveType(dialog, render.type)) << TypeShown(dialog);
    if (render.jpeg) {
      ASSERT_NO_FATAL_FAILURE(ChooseJpeg(dialog));
    }
    const auto begun = Clock::now();
    ASSERT_TRUE(AnswerFileDialog(dialog, Out("road-render"))) << ChildTexts(NoBox());
    EXPECT_NE(WaitFor([&] { return FileThere(Out(render.firstFile)) ? HWND(1) : nullptr; }, 30000),
              nullptr)
        << "no " << render.firstFile << "; box: " << ChildTexts(NoBox());
    WaitFor([&] { return NoBox() == nullptr ? HWND(1) : nullptr; }, 60000);
    std::printf("the render to %s took %.1f s\n", render.firstFile,
                std::chrono::duration<double>(Clock::now() - begun).count());
    EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
    Shot(std::string("07-rendered-") + (render.jpeg ? "movie" : "png"));
  }
}

// 8. The quit, answering the save question; the program ends cleanly.
TEST_F(MainRoad, Step08Quits) {
  Focus();
  Chord({VK_CONTROL, 'Q'});
  const std::string questions = AnswerQuitQuestions(R().vistrel, IDNO);
  EXPECT_EQ(R().vistrel.WaitForExit(kStartTimeoutMs), 0u) << "the quit; boxes: " << questions;
  std::printf("the quit asked: %s\n", questions.c_str());
  Shot("08-quit");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
