// A long save from the real program under Wine, on a desktop of its own: File > Save A Copy As...
// of a clip long enough that writing it takes seconds, driven by real keys. The progress window
// comes up with its bar, times and picture; a real click on its Stop (or Escape, or Ctrl+.) ends
// the save with nothing left under the chosen name, and a save left to run writes every frame. A
// filter over every frame is stopped the same way: the frames done stay filtered and one Undo takes
// them back. Screenshots: build/progress*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelProgress";
constexpr char kDesktopSize[] = "1024x768";
// Large and long enough that a PNG sequence takes seconds to write under Wine.
constexpr int kWidth = 320, kHeight = 240, kFrames = 150;

std::string WorkFolder() { return FullPath(kShotFolder + "/save-progress"); }
std::string OutFolder() { return WorkFolder() + "\\out"; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// The names in the out folder that start with `prefix`.
std::vector<std::string> FilesStarting(const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((OutFolder() + "\\" + prefix + "*").c_str(), &found);
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  return names;
}

// A PNG's width and height from its header; 0, 0 when the file is no PNG.
void PngSize(const std::string& path, UInt32& width, UInt32& height) {
  width = height = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  UInt8 head[24] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4))
    return;
  width = UInt32(head[16]) << 24 | UInt32(head[17]) << 16 | UInt32(head[18]) << 8 | head[19];
  height = UInt32(head[20]) << 24 | UInt32(head[21]) << 16 | UInt32(head[22]) << 8 | head[23];
}

// The program's visible top-level window that holds a visible "Stop" button: the progress window.
HWND FindProgressWindow(const Process& process) {
  struct Search {
    DWORD pid;
    HWND found;
  } search{process.info.dwProcessId, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid || !IsWindowVisible(w) || VisibleChildTitled(w, "Stop") == nullptr)
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The time labels of the plain progress window and of the one with the picture.
const std::vector<const char*> kPlainLabels = {"Remaining Time:", "Elapsed Time:", "Per Frame:"};
const std::vector<const char*> kImageLabels = {"Remaining:", "Elapsed:", "Per Frame:"};

// Each time label's text, in the font the program's controls take at 96 dpi, ends clear of the
// value beside it on its row ("Elapsed Time:00:00" once ran together).
void ExpectTimeLabelsClearOfValues(HWND progress, const std::vector<const char*>& labels) {
  HDC dc = GetDC(progress);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    HWND caption = VisibleChildTitled(progress, label);
    ASSERT_NE(caption, nullptr) << ChildTexts(progress);
    RECT l{};
    GetWindowRect(caption, &l);
    // The value: the nearest visible child to the label's right on the same row.
    HWND value = nullptr;
    RECT v{};
    for (HWND w : VisibleChildren(progress)) {
      RECT r{};
      GetWindowRect(w, &r);
      if (w == caption || std::abs(r.top - l.top) > 4 || r.left <= l.left) continue;
      if (value == nullptr || r.left < v.left) {
        value = w;
        v = r;
      }
    }
    ASSERT_NE(value, nullptr);
    SIZE text{};
    GetTextExtentPoint32A(dc, label, int(std::strlen(label)), &text);
    EXPECT_GE(v.left - (l.left + text.cx), 5) << "the label runs into " << WindowText(value);
  }
  SelectObject(dc, old);
  ReleaseDC(progress, dc);
}

// The colours the image progress window shows where its picture goes (128 x 64 at 15, 73): a
// picture has many, an empty pane one.
size_t PictureColours(HWND progress) {
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> seen;
  for (int y = 73; y < 73 + 64; y += 2)
    for (int x = 15; x < 15 + 128; x += 2) {
      POINT p{x, y};
      ClientToScreen(progress, &p);
      const COLORREF c = GetPixel(screen, p.x, p.y);
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
  ReleaseDC(nullptr, screen);
  return seen.size();
}

class SaveProgressUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    CreateDirectoryA(OutFolder().c_str(), nullptr);
    for (const std::string& name : FilesStarting(""))
      DeleteFileA((OutFolder() + "\\" + name).c_str());
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "clip.cpj", "long.vraw", kWidth, kHeight, kFrames));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\clip.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mClipWindow = WaitFor([&] { return FindChildTitled(mClient, "long.vraw"); }, 30000);
    ASSERT_NE(mClipWindow, nullptr)
        << "the clip's window did not open; box: " << ChildTexts(FindDialogOf(mVistrel));
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND progress = FindProgressWindow(mVistrel))
        PostMessageA(progress, WM_KEYDOWN, VK_ESCAPE, 0);
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Each changed document (a filtered clip, its project) asks whether to save it: no, to each.
      for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  static HWND OpenMenu() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  }
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mClipWindow), 0);
    WaitForWindowToShow(mClipWindow);
  }
  static std::string TypeShown(HWND dialog) {
    char text[128] = {};
    GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
    return text;
  }
  // File > Save A Copy As..., the type whose name starts with `type`, the name typed, Enter; the
  // progress window once it is up (null when none came).
  HWND StartSave(const std::string& type, const std::string& name) {
    Focus();
    Chord({VK_MENU, 'F'});
    if (HWND menu = WaitFor([] { return OpenMenu(); }, 3000)) WaitForWindowToTake(menu);
    Chord({'Y'});
    HWND dialog = WaitForQuestion(mVistrel, 10000);
    EXPECT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
    if (dialog == nullptr) return nullptr;
    WaitForWindowToShow(dialog);
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 8 && TypeShown(dialog).rfind(type, 0) != 0; ++i) {
      Chord({WORD(type[0])});
      Sleep(150);  // a polling step: the next key only when this one did not show it
    }
    EXPECT_EQ(TypeShown(dialog).rfind(type, 0), 0u) << TypeShown(dialog);
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(OutFolder() + "\\" + name);
    Chord({VK_RETURN});
    HWND progress = WaitFor([this] { return FindProgressWindow(mVistrel); }, 20000);
    EXPECT_NE(progress, nullptr) << "no progress window; box: "
                                 << ChildTexts(FindDialogOf(mVistrel));
    return progress;
  }
  // A click on the progress window's Stop, or `keys` pressed instead, until the window goes.
  static void Stop(HWND progress, const std::vector<WORD>& keys) {
    HWND stop = VisibleChildTitled(progress, "Stop");
    ASSERT_NE(stop, nullptr);
    RECT r{};
    GetWindowRect(stop, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    // A loaded machine can lose a click that comes as the window repaints: click until it goes.
    for (int i = 0; i < 5 && IsWindow(progress) && IsWindowVisible(progress); ++i) {
      MoveMouse(x + 1, y);
      MoveMouse(x, y);
      Sleep(100);  // the pointer at rest on Stop before the press, a hand's pace
      if (keys.size() == 1)
        Chord({keys[0]});
      else if (keys.size() == 2)
        Chord({keys[0], keys[1]});
      else
        Click(x, y);
      WaitFor([&] { return IsWindow(progress) && IsWindowVisible(progress) ? nullptr : HWND(1); },
              3000);
    }
  }
  // The progress window's value caption moved past `value`: the save is under way.
  static bool ValuePassed(HWND progress, int value) {
    for (HWND w : VisibleChildren(progress)) {
      char t[64] = {};
      GetWindowTextA(w, t, sizeof t);
      int shown = 0;
      char rest = 0;
      if (std::sscanf(t, "%d%c", &shown, &rest) == 1 && shown > value && shown < kFrames)
        return true;
    }
    return false;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mClipWindow = nullptr;
};

TEST_F(SaveProgressUnderWine, StopEndsASaveWithNothingWrittenAndAFullRunWritesEveryFrame) {
  struct Case {
    const char* type;
    const char* name;        // typed; every file of the save starts with it
    std::vector<WORD> keys;  // pressed instead of a click on Stop
  };
  const Case stopped[] = {{"PNG", "stopped", {}},
                          {"QuickTime Movie", "stopmovie", {}},
                          {"PNG", "escaped", {VK_ESCAPE}},
                          {"PNG", "ctrlperiod", {VK_CONTROL, VK_OEM_PERIOD}}};
  bool shot = false;
  for (const Case& c : stopped) {
    SCOPED_TRACE(c.name);
    HWND progress = StartSave(c.type, c.name);
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(WaitFor([&] { return ValuePassed(progress, 2) ? progress : nullptr; }, 20000),
              nullptr)
        << "the count did not move: " << ChildTexts(progress);
    if (!shot) {
      // A save shows the window with the picture (the mascot is on by default).
      SaveScreenShot(kShotFolder + "/progress.png");
      ExpectTimeLabelsClearOfValues(progress, kImageLabels);
      EXPECT_GT(PictureColours(progress), 3u) << "no picture in the save's progress window";
      shot = true;
    }
    Stop(progress, c.keys);
    EXPECT_FALSE(IsWindow(progress) && IsWindowVisible(progress)) << "Stop did not end the save";
    WaitForProgramIdle(mVistrel);  // the stopped save's files closed or gone
    EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
        << "a stop is no error: " << ChildTexts(FindDialogOf(mVistrel));
    const std::vector<std::string> left = FilesStarting(c.name);
    EXPECT_TRUE(left.empty()) << left.size() << " files left, the first " << left[0];
  }
  SaveScreenShot(kShotFolder + "/progress-stopped.png");

  HWND progress = StartSave("PNG", "full");
  ASSERT_NE(progress, nullptr);
  // A save whose frames must first be read shows one window for the reading and then another
  // for the writing: it has ended once none has shown for a while.
  DWORD quietSince = GetTickCount();
  EXPECT_NE(WaitFor(
                [&] {
                  if (FindProgressWindow(mVistrel) != nullptr) quietSince = GetTickCount();
                  return GetTickCount() - quietSince >= 2000 ? HWND(1) : nullptr;
                },
                120000),
            nullptr)
      << "the save did not end";
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_EQ(FilesStarting("full").size(), size_t(kFrames));
  for (int n : {1, kFrames / 2, kFrames}) {
    char name[32];
    std::snprintf(name, sizeof name, "\\full%04d.png", n);
    UInt32 width = 0, height = 0;
    PngSize(OutFolder() + name, width, height);
    EXPECT_EQ(width, UInt32(kWidth)) << name;
    EXPECT_EQ(height, UInt32(kHeight)) << name;
  }
  SaveScreenShot(kShotFolder + "/progress-done.png");
}

// A grid of the clip window's pixels as the screen shows them, once two looks agree.
std::vector<COLORREF> ShownPixels(HWND window) {
  auto look = [window] {
    RECT r{};
    GetClientRect(window, &r);
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 8; y < r.bottom - 24; y += 13)
      for (int x = 8; x < r.right - 24; x += 17) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        pixels.push_back(GetPixel(screen, p.x, p.y));
      }
    ReleaseDC(nullptr, screen);
    return pixels;
  };
  std::vector<COLORREF> last = look();
  for (int i = 0; i < 20; ++i) {
    Sleep(150);  // a polling step: two looks this far apart that agree are the settled picture
    std::vector<COLORREF> now = look();
    if (now == last) break;
    last = std::move(now);
  }
  return last;
}

// A Gaussian filter over every frame of the clip shows the progress window; a real click on its
// Stop ends the run: the frames done stay filtered, the last frame is as it was, and one Undo
// takes the whole run back.
TEST_F(SaveProgressUnderWine, StopEndsAFilterRunWithTheFramesDoneKeptAndOneUndoTakesThemBack) {
  Focus();
  // The view at `key` (Home: the first frame, End: the last) once the program has shown it.
  auto viewAt = [&](WORD key) {
    Chord({key});
    WaitForProgramIdle(mVistrel);
    return ShownPixels(mClipWindow);
  };
  // Waits for the view at `key` to be (or not be) `shown`.
  auto becomes = [&](WORD key, const std::vector<COLORREF>& shown, bool same) {
    Chord({key});
    return WaitFor([&] { return (ShownPixels(mClipWindow) == shown) == same ? HWND(1) : nullptr; },
                   8000) != nullptr;
  };
  const std::vector<COLORREF> lastBefore = viewAt(VK_END);
  const std::vector<COLORREF> firstBefore = viewAt(VK_HOME);

  Chord({VK_MENU, 'A'});
  Chord({'B'});
  Chord({'G'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Gaussian... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForProgramIdle(mVistrel);
  TypeDigits("20");  // a wide radius: each frame takes a while
  Chord({VK_RETURN});
  HWND progress = WaitFor([this] { return FindProgressWindow(mVistrel); }, 20000);
  ASSERT_NE(progress, nullptr) << "no progress window; box: " << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_NE(WaitFor([&] { return ValuePassed(progress, 2) ? progress : nullptr; }, 20000), nullptr)
      << "the count did not move: " << ChildTexts(progress);
  SaveScreenShot(kShotFolder + "/progress-filter.png");
  // A filter keeps the plain window.
  ExpectTimeLabelsClearOfValues(progress, kPlainLabels);
  EXPECT_EQ(VisibleChildTitled(progress, "Remaining:"), nullptr);
  Stop(progress, {});
  ASSERT_FALSE(IsWindow(progress) && IsWindowVisible(progress)) << "Stop did not end the filter";
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "a stop is no error: " << ChildTexts(FindDialogOf(mVistrel));
  SaveScreenShot(kShotFolder + "/progress-filter-stopped.png");
  Focus();
  EXPECT_TRUE(becomes(VK_HOME, firstBefore, false)) << "the first frame was not filtered";
  EXPECT_TRUE(becomes(VK_END, lastBefore, true)) << "the last frame was filtered after Stop";
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  EXPECT_TRUE(becomes(VK_HOME, firstBefore, true)) << "one Undo did not restore the first frame";
  EXPECT_TRUE(becomes(VK_END, lastBefore, true));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
