// The program as a user starts it, under Wine: one instance with its frame window, menu bar, MDI
// client and the untitled project's bin window; a second start that hands its path over and ends;
// and Quit, after which the process ends with 0. Then the single-instance rule from outside: a
// start waits at most 10 s for the start-up mutex, and a second start sends its command line (the
// text and its terminator) to whatever frame window it finds, giving up after 10 s when that
// window's thread does not answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "app/shell/StartupGeometry.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kProjectFixture = std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj";

void Start(Process& process, const std::string& arguments) {
  StartProgram(process, kProgram, arguments);
}

// How many top-level windows of the frame class exist.
int CountFrameWindows() {
  int count = 0;
  for (HWND w = FindWindowExA(nullptr, nullptr, kFrameWindowClassName, nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, kFrameWindowClassName, nullptr))
    ++count;
  return count;
}

// A stand-in first instance: a window of the frame class that records what a second start sends.
struct Received {
  int count = 0;
  ULONG_PTR kind = 0;
  DWORD byteCount = 0;
  std::vector<char> bytes;
};
Received gReceived;

LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ++gReceived.count;
    gReceived.kind = data->dwData;
    gReceived.byteCount = data->cbData;
    const char* bytes = static_cast<const char*>(data->lpData);
    gReceived.bytes.assign(bytes, bytes + data->cbData);
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeStandInFrame() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingFrameProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kFrameWindowClassName;
  RegisterClassA(&wc);  // once per process; a second registration fails harmlessly
  return CreateWindowExA(0, kFrameWindowClassName, "stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

// The start-up mutex, owned by this thread (an existing one, abandoned or not, is taken over).
HANDLE TakeInstanceMutex() {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
  if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) WaitForSingleObject(mutex, 5000);
  return mutex;
}

// The mutex left behind by a thread that ended while owning it.
DWORD WINAPI TakeMutexAndEnd(void*) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);
  (void)mutex;  // the handle stays open in the process; only its owner, this thread, ends
  return 0;
}

TEST(VistrelStartTest, OneInstanceItsWindowsASecondStartAndQuit) {
  // A start that ended while holding the mutex has left it abandoned: that counts as owned.
  HANDLE thread = CreateThread(nullptr, 0, TakeMutexAndEnd, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);

  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  Process first;
  Start(first, "");
  ASSERT_TRUE(first.ok) << kProgram << " error " << GetLastError();

  HWND frame = WaitFor([] {
    HWND w = FindWindowA(kFrameWindowClassName, nullptr);
    return w != nullptr && IsWindowVisible(w) ? w : nullptr;
  });
  ASSERT_NE(frame, nullptr) << "no visible frame window of class " << kFrameWindowClassName;
  EXPECT_EQ(WindowText(frame), kFrameWindowTitle);
  // The menu bar is attached (its items are checked from the program's resources below: menu
  // handles do not cross processes here).
  EXPECT_NE(GetMenu(frame), nullptr);
  HWND client = FindChildOfClass(frame, "MDICLIENT");
  ASSERT_NE(client, nullptr);

  // The frame's first place: the screen less the task bar, inset by 5.
  {
    HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
    RECT bar;
    ScreenRect taskBar{};
    const bool hasBar = tray != nullptr && GetWindowRect(tray, &bar);
    if (hasBar) taskBar = ScreenRect{bar.left, bar.top, bar.right, bar.bottom};
    const FramePlacement expected = InitialFramePlacement(
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), hasBar ? &taskBar : nullptr);
    RECT r;
    ASSERT_TRUE(GetWindowRect(frame, &r));
    EXPECT_EQ((FramePlacement{r.left, r.top, r.right - r.left, r.bottom - r.top}), expected);
  }

  HWND bin = WaitFor([client] { return FindChildTitled(client, "Untitled Project-"); });
  ASSERT_NE(bin, nullptr) << "no bin window of the untitled project";
  EXPECT_TRUE(IsWindowVisible(bin));
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForWindowToShow(frame);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/vistrel-start.bmp"));

  // A second start with a path: it hands the path over and ends with 0; the first opens it.
  char fixture[MAX_PATH];
  GetFullPathNameA(kProjectFixture.c_str(), sizeof fixture, fixture, nullptr);
  const std::string project = kShotFolder + "/forwarded.cpj";
  ASSERT_TRUE(CopyFileA(fixture, project.c_str(), FALSE)) << fixture;
  char projectPath[MAX_PATH];
  GetFullPathNameA(project.c_str(), sizeof projectPath, projectPath, nullptr);
  {
    Process second;
    Start(second, "\"" + std::string(projectPath) + "\"");
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), 0u);
  }
  // The bin window is titled by the file's name, not by the name stored inside it ("known.cpj").
  EXPECT_NE(WaitFor([client] { return FindChildTitled(client, "forwarded.cpj"); }, 10000), nullptr)
      << "the first instance did not open the forwarded project " << projectPath
      << "; box: " << ChildTexts(FindDialogOf(first));
  EXPECT_EQ(FindChildTitled(client, "Untitled Project-"), nullptr);
  EXPECT_EQ(FindWindowA(kFrameWindowClassName, nullptr), frame);

  // New Project, then the same path forwarded as bytes without a terminator: the receiver copies
  // by the byte count (reading on would name a file that is not there, and say so in a box).
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1292, 0), 0);
  ASSERT_NE(WaitFor([client] { return FindChildTitled(client, "Untitled Project-"); }, 10000),
            nullptr);
  {
    const std::string path = "\"" + std::string(projectPath) + "\"";
    std::vector<char> bytes(path.begin(), path.end());
    bytes.push_back('X');  // beyond the count
    COPYDATASTRUCT data{kForwardDataKind, DWORD(path.size()), bytes.data()};
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                  SMTO_NORMAL, 10000, &answer),
              0);
    EXPECT_EQ(answer, TRUE);
  }
  EXPECT_NE(WaitFor([client] { return FindChildTitled(client, "forwarded.cpj"); }, 10000), nullptr);

  // A second start with an empty command line sends its one byte, ends with 0 and changes nothing.
  {
    Process second;
    Start(second, "");
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), 0u);
  }
  WaitForProgramToRest(first, frame);  // whatever the byte brought about is done, a box shown
  EXPECT_NE(FindChildTitled(client, "forwarded.cpj"), nullptr);
  EXPECT_EQ(FindDialogOf(first), nullptr)
      << "a message box is up: " << ChildTexts(FindDialogOf(first));

  // The palettes are the class library's floating windows, hidden at first; their commands show
  // and hide them.
  EXPECT_EQ(FindVisibleWindowOf(first, "LFloaterClass", "Tools"), nullptr);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);  // Tools
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(6001, 0), 0);  // Color
  HWND tools = WaitFor([&first] { return FindVisibleWindowOf(first, "LFloaterClass", "Tools"); });
  ASSERT_NE(tools, nullptr) << "the Tools palette did not show";
  EXPECT_NE(WaitFor([&first] { return FindVisibleWindowOf(first, "LFloaterClass", "Color"); }),
            nullptr);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/vistrel-palettes.bmp"));
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);
  EXPECT_NE(WaitFor([tools] { return IsWindowVisible(tools) ? nullptr : tools; }, 5000), nullptr)
      << "the Tools palette did not hide";
  EXPECT_EQ(FindWindowOf(first, "LFloaterClass", "Tools"), tools);  // hidden, not gone

  // The splash went with the start-up; About (command 101) shows the same window, modal, until a
  // click anywhere on it.
  EXPECT_EQ(FindWindowOf(first, "LDialogClass"), nullptr) << "the splash window is still there";
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(101, 0), 0);
  HWND about = WaitFor([&first] { return FindVisibleWindowOf(first, "LDialogClass"); });
  ASSERT_NE(about, nullptr) << "no About window";
  // The texts are filled in just after the window shows.
  EXPECT_NE(WaitFor(
                [about] {
                  return ChildTexts(about).find("Free: ") != std::string::npos ? about : nullptr;
                },
                5000),
            nullptr)
      << ChildTexts(about);
  EXPECT_NE(ChildTexts(about).find("[3.0    GDI]"), std::string::npos) << ChildTexts(about);
  EXPECT_FALSE(IsWindowEnabled(frame));
  RedrawWindow(about, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForWindowToShow(about);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/vistrel-about.bmp"));
  PostMessageA(about, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(270, 300));
  PostMessageA(about, WM_LBUTTONUP, 0, MAKELPARAM(270, 300));
  EXPECT_NE(
      WaitFor(
          [&first] { return FindWindowOf(first, "LDialogClass") == nullptr ? HWND(1) : nullptr; },
          10000),
      nullptr)
      << "the About window stayed after a click";
  EXPECT_NE(WaitFor([frame] { return IsWindowEnabled(frame) ? frame : nullptr; }, 5000), nullptr);

  // Quit (the Exit item's command): the process ends with 0.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  EXPECT_EQ(first.WaitForExit(kStartTimeoutMs), 0u);
  DeleteFileA(project.c_str());
}

TEST(VistrelStartTest, MenuBarAndAcceleratorsCarryTheCommandNumbers) {
  HMODULE program = LoadLibraryExA(kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << kProgram;
  HMENU bar = LoadMenuA(program, "CVMenus");
  ASSERT_NE(bar, nullptr);
  const char* const titles[] = {"&File",  "&Edit",    "C&alculate", "&Composite",
                                "&Layer", "Effec&ts", "&Windows",   "&Help"};
  ASSERT_EQ(GetMenuItemCount(bar), 8);
  for (int i = 0; i < 8; ++i) {
    char title[32] = {};
    GetMenuStringA(bar, UINT(i), title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, titles[i]);
  }
  struct Item {
    UINT command;
    const char* text;
  };
  const Item items[] = {
      {101, "&About Vistrel..."},
      {102, "&New Clip...\tCtrl+N"},
      {103, "&Open\tCtrl+O"},
      {105, "&Save\tCtrl+S"},
      {106, "Save &As...\tCtrl+Shift+S"},
      {110, "E&xit\tCtrl+Q"},
      {111, "&Undo\tCtrl+Z"},
      {118, "Save A Cop&y As..."},
      {107, "&Revert...\tCtrl+R"},
      {272, "Undo &Step\tCtrl+Alt+Z"},
      {273, "&Redo Step\tCtrl+Shift+Z"},
      {1292, "New &Project"},
      {1357, "Info\tCtrl+Shift+F7"},
      {1780, "&Invert Channel(s)\tCtrl+Alt+I"},
      {2204, "D&uplicate Channel(s)..."},
      {13420, "&Average Frames"},
      {13418, "&BuildMin"},
      {1265, "Toggle Timeline\tCtrl+return"},
      {2300, "Co&mposite..."},
      {264, "&Histogram..."},
      {3102, "&Gaussian..."},
      {8400, "Normal"},
      {8424, "Luminescent Premult"},
      {1359, "&Rotospline\tCtrl+F5"},
      {1790, "Tools\tF5"},
      {1791, "Tool Options\tCtrl+Shift+F5"},
      {1904, "&Super Clone\tCtrl+Alt+F6"},
      {1905, "Motion Trac&ker\tCtrl+F7"},
      {5000, "Pla&yer\tF6"},
      {6001, "Color\tCtrl+Alt+Shift+F6"},
      {6565, "Pre&ferences...\tCtrl+;"},
      {7080, "&Purge All Caches"},
      {13300, "&Contents"},
      {13301, "&Search"},
      {13302, "&Index"},
      {1260, "&Project"},
      {1285, "&Import Footage..."},
      {7000, "&New Composite"},
      {7001, "&Make Composite\tCtrl+Alt+N"},
      {1902, "&Zoom in\tCtrl++"},
      {1903, "Zoom &out\tCtrl+-"},
      {1353, "&Variable Zoom...\tCtrl+Shift+\\"},
      {1354, "Zoom 1&00%\tCtrl+\\"},
      {1355, "&Minimize\tCtrl+Alt+\\"},
      {13116, "&Show Canvas\t~"},
      {25000, "RGB\tCtrl+`"},
      {25001, "&Red\tCtrl+1"},
      {25002, "&Green\tCtrl+2"},
      {25003, "&Blue\tCtrl+3"},
      {25004, "&Alpha\tCtrl+4"},
      {13115, "RGBA\tCtrl+5"},
      {112, "Cu&t\tCtrl+X"},
      {113, "&Copy\tCtrl+C"},
      {114, "&Paste\tCtrl+V"},
      {115, "Cl&ear"},
      {3002, "Paste Floater Ran&ge"},
      {13013, "&Fill"},
      {116, "S&elect All\tCtrl+A"},
      {3200, "Select &None\tCtrl+D"},
      {3201, "&Hide Selection\tCtrl+H"},
      {3202, "&Invert Selection\tCtrl+Shift+I"},
      {256, "Sa&ve Selection"},
      {257, "L&oad Selection"},
      {258, "&Auto Load Selection"},
      {26002, "&Onion Skin\tO"},
      {25010, "RGB\tCtrl+Alt+`"},
      {25011, "&Red\tCtrl+Alt+1"},
      {25012, "&Green\tCtrl+Alt+2"},
      {25013, "&Blue\tCtrl+Alt+3"},
      {25014, "&Alpha\tCtrl+Alt+4"},
      {25015, "RGBA\tCtrl+Alt+5"},
      {13410, "&Repeat Effect"},
      {8342, "Activate &Paint Layer\tCtrl+P"},
      {8350, "Add &Track Matte"},
      {8430, "&Duplicate"},
      {8340, "Stabili&ze..."},
      {8341, "Match Mo&ve..."},
      {8360, "&Lock"},
      {8361, "&Frame Blend"},
      {8362, "Motion &Blur"},
      {8363, "&High Quality"},
      {8365, "&Anchor Point...\tCtrl+Alt+A"},
      {8366, "Po&sition...\tCtrl+Alt+P"},
      {8367, "S&cale...\tCtrl+Alt+L"},
      {8368, "Rotat&ion...\tCtrl+Alt+R"},
      {8369, "&Opacity...\tCtrl+Alt+T"},
      {8381, "&Full\tCtrl+J"},
      {8382, "&Half\tCtrl+Shift+J"},
      {8383, "&Quarter\tCtrl+Alt+J"},
      {8384, "&Eighth\tCtrl+Alt+Shift+J"},
  };
  for (const Item& item : items) {
    char text[64] = {};
    EXPECT_GT(GetMenuStringA(bar, item.command, text, sizeof text, MF_BYCOMMAND), 0)
        << item.command;
    EXPECT_STREQ(text, item.text) << item.command;
  }
  DestroyMenu(bar);

  HACCEL table = LoadAcceleratorsA(program, "CVAccelerators");
  ASSERT_NE(table, nullptr);
  std::vector<ACCEL> keys(size_t(CopyAcceleratorTableA(table, nullptr, 0)));
  CopyAcceleratorTableA(table, keys.data(), int(keys.size()));
  struct Key {
    WORD key;
    BYTE modifiers;
    WORD command;
  };
  const BYTE ctrl = FCONTROL, shift = FSHIFT, alt = FALT;
  const Key expected[] = {
      {'N', ctrl, 102},
      {'N', BYTE(ctrl | alt), 7001},
      {'O', ctrl, 103},
      {'S', ctrl, 105},
      {'S', BYTE(ctrl | shift), 106},
      {'R', ctrl, 107},
      {'Q', ctrl, 110},
      {'K', ctrl, 7010},
      {'P', ctrl, 8342},
      {'A', BYTE(ctrl | alt), 8365},
      {'P', BYTE(ctrl | alt), 8366},
      {'L', BYTE(ctrl | alt), 8367},
      {'R', BYTE(ctrl | alt), 8368},
      {'T', BYTE(ctrl | alt), 8369},
      {'J', ctrl, 8381},
      {'J', BYTE(ctrl | shift), 8382},
      {'J', BYTE(ctrl | alt), 8383},
      {'J', BYTE(ctrl | alt | shift), 8384},
      {'Z', ctrl, 111},
      {'Z', BYTE(ctrl | alt), 272},
      {'Z', BYTE(ctrl | shift), 273},
      {VK_F5, 0, 1790},
      {VK_F5, ctrl, 1359},
      {VK_F5, BYTE(ctrl | shift), 1791},
      {VK_F6, 0, 5000},
      {VK_F6, BYTE(ctrl | alt), 1904},
      {VK_F6, BYTE(ctrl | alt | shift), 6001},
      {VK_F7, ctrl, 1905},
      {VK_F7, BYTE(ctrl | shift), 1357},
      {VK_OEM_1, ctrl, 6565},
      {VK_RETURN, ctrl, 1265},
      {'S', alt, 7050},
      {VK_OEM_PLUS, ctrl, 1902},
      {VK_OEM_PLUS, BYTE(ctrl | alt), 1902},
      {VK_ADD, ctrl, 1902},
      {VK_OEM_MINUS, ctrl, 1903},
      {VK_OEM_MINUS, BYTE(ctrl | alt), 1903},
      {VK_SUBTRACT, ctrl, 1903},
      {VK_OEM_5, ctrl, 1354},
      {VK_OEM_5, BYTE(ctrl | shift), 1353},
      {VK_OEM_5, BYTE(ctrl | alt), 1355},
      {VK_OEM_3, ctrl, 25000},
      {'1', ctrl, 25001},
      {'2', ctrl, 25002},
      {'3', ctrl, 25003},
      {'4', ctrl, 25004},
      {'5', ctrl, 13115},
      {VK_OEM_3, BYTE(ctrl | alt), 25010},
      {'1', BYTE(ctrl | alt), 25011},
      {'2', BYTE(ctrl | alt), 25012},
      {'3', BYTE(ctrl | alt), 25013},
      {'4', BYTE(ctrl | alt), 25014},
      {'5', BYTE(ctrl | alt), 25015},
      {'X', ctrl, 112},
      {'C', ctrl, 113},
      {'V', ctrl, 114},
      {'A', ctrl, 116},
      {'D', ctrl, 3200},
      {'H', ctrl, 3201},
      {'I', BYTE(ctrl | shift), 3202},
  };
  for (const Key& want : expected) {
    int found = 0;
    for (const ACCEL& a : keys) {
      if (a.key == want.key && (a.fVirt & (FCONTROL | FSHIFT | FALT)) == want.modifiers) {
        ++found;
        EXPECT_EQ(a.cmd, want.command)
            << "key " << want.key << " modifiers " << int(want.modifiers);
        EXPECT_TRUE(a.fVirt & FVIRTKEY);
      }
    }
    EXPECT_EQ(found, 1) << "key " << want.key << " modifiers " << int(want.modifiers);
  }
  EXPECT_EQ(keys.size(), sizeof expected / sizeof expected[0]);
  DestroyAcceleratorTable(table);
  FreeLibrary(program);
}

TEST(VistrelStartTest, AStartWaitsTenSecondsForTheMutexThenEndsSilently) {
  ASSERT_EQ(CountFrameWindows(), 0);
  HANDLE mutex = TakeInstanceMutex();
  ASSERT_NE(mutex, nullptr);
  Process blocked;
  const DWORD start = GetTickCount();
  Start(blocked, "");
  ASSERT_TRUE(blocked.ok);
  EXPECT_EQ(blocked.WaitForExit(8000), DWORD(STILL_ACTIVE)) << "it did not wait for the mutex";
  EXPECT_EQ(CountFrameWindows(), 0);
  EXPECT_EQ(FindDialogOf(blocked), nullptr) << "it said something while waiting";
  EXPECT_EQ(blocked.WaitForExit(kStartTimeoutMs), 0u);
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 9500u);
  EXPECT_LT(waited, 20000u);
  EXPECT_EQ(CountFrameWindows(), 0);

  // A mutex given up within the time lets the start go on.
  Process waiting;
  Start(waiting, "");
  ASSERT_TRUE(waiting.ok);
  Sleep(2000);  // the mutex held a while: the start must still be waiting at the end of it
  EXPECT_EQ(CountFrameWindows(), 0);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  HWND frame = WaitFor([] { return FindWindowA(kFrameWindowClassName, nullptr); });
  ASSERT_NE(frame, nullptr);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  EXPECT_EQ(waiting.WaitForExit(kStartTimeoutMs), 0u);
}

TEST(VistrelStartTest, ASecondStartSendsItsCommandLineWithItsTerminator) {
  ASSERT_EQ(CountFrameWindows(), 0);
  HWND standIn = MakeStandInFrame();
  ASSERT_NE(standIn, nullptr);
  struct Case {
    std::string arguments;
    std::string received;  // what the first instance is sent
  };
  // The paths go over made absolute against the second start's folder, which is this one's.
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  std::string base = folder;
  if (base.back() != '\\') base += '\\';
  const Case cases[] = {
      {"", ""},
      {"a.cpj   \"b c.avi\"", "\"" + base + "a.cpj\" \"" + base + "b c.avi\""},
  };
  for (const Case& c : cases) {
    gReceived = Received();
    Process second;
    Start(second, c.arguments);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.WaitForExitServingWindows(kStartTimeoutMs), 0u) << c.arguments;
    EXPECT_EQ(gReceived.count, 1) << c.arguments;
    EXPECT_EQ(gReceived.kind, ULONG_PTR(0x7A617A20)) << "'zaz '";
    EXPECT_EQ(gReceived.byteCount, DWORD(c.received.size() + 1)) << c.arguments;
    std::string expected = c.received;
    expected.push_back('\0');
    EXPECT_EQ(std::string(gReceived.bytes.begin(), gReceived.bytes.end()), expected) << c.arguments;
    EXPECT_EQ(CountFrameWindows(), 1) << "the second start made a frame of its own";
  }
  DestroyWindow(standIn);
}

// A first instance whose thread is busy: its window exists but nothing answers it.
DWORD WINAPI BusyFirstInstance(void* release) {
  HWND window = MakeStandInFrame();
  WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);  // no message is served meanwhile
  DestroyWindow(window);
  return 0;
}

TEST(VistrelStartTest, ASecondStartGivesUpOnABusyFirstInstanceAfterTenSeconds) {
  ASSERT_EQ(CountFrameWindows(), 0);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE busy = CreateThread(nullptr, 0, BusyFirstInstance, release, 0, nullptr);
  ASSERT_NE(busy, nullptr);
  ASSERT_NE(WaitFor([] { return FindWindowA(kFrameWindowClassName, nullptr); }), nullptr);
  Process second;
  const DWORD start = GetTickCount();
  Start(second, "x.cpj");
  ASSERT_TRUE(second.ok);
  const DWORD code = second.WaitForExit(40000);
  const DWORD waited = GetTickCount() - start;
  SetEvent(release);
  WaitForSingleObject(busy, 10000);
  CloseHandle(busy);
  CloseHandle(release);
  EXPECT_EQ(code, 0u) << "the second start hung on the busy first instance";
  EXPECT_GE(waited, 9500u);
  EXPECT_LT(waited, 25000u);
}

}  // namespace
