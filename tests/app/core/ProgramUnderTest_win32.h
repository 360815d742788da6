// The program as another process under Wine: starting it, waiting for its windows, finding them
// among the windows of the other test programs on the same desktop, and reading what they say.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/InputTaken_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"

constexpr DWORD kStartTimeoutMs = 30000;

// A path made absolute against the current folder; the path itself when that fails.
inline std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// The folder a test program works in. Each shard of a sharded test program (GoogleTest's
// GTEST_SHARD_INDEX) runs beside the others and copies the program, writes its projects and its
// files: it works in `folder`-shardN of its own.
inline std::string ShardFolder(const std::string& folder) {
  char index[16] = {};
  const DWORD length = GetEnvironmentVariableA("GTEST_SHARD_INDEX", index, sizeof index);
  if (length == 0 || length >= sizeof index) return folder;
  return folder + "-shard" + index;
}

inline std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The texts of a window's children: what a message box says.
inline std::string ChildTexts(HWND window) {
  std::string texts;
  if (window == nullptr) return texts;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    texts += "[" + WindowText(child) + "]";
  return texts;
}

// Waits until `found` answers non-null or the time is up.
template <typename F>
HWND WaitFor(F found, DWORD timeoutMs = kStartTimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = found()) return window;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);  // a polling step
  }
}

// True once `done` answers true, false when the time is up first.
template <typename F>
bool WaitUntil(F done, DWORD timeoutMs = 10000) {
  return WaitFor([&] { return done() ? HWND(1) : nullptr; }, timeoutMs) != nullptr;
}

// The pixels of a screen rectangle, one 32-bit B, G, R, x value each, row by row.
inline std::vector<unsigned> ScreenAreaPixels(const RECT& area) {
  const std::vector<uint32_t> words = CaptureScreenArea(area).words;
  return std::vector<unsigned>(words.begin(), words.end());
}

// Until two captures of `area` 40 ms apart agree, at most `timeoutMs`: Wine copies what a program
// drew to the screen after it drew it. A picture that keeps moving (a marching outline, a caret)
// still agrees between two of its steps. False when it did not settle in time.
inline bool WaitForSettledScreen(const RECT& area, DWORD timeoutMs = 3000) {
  std::vector<unsigned> last = ScreenAreaPixels(area);
  return WaitUntil(
      [&] {
        Sleep(40);  // the two captures' distance in time is what settled means
        std::vector<unsigned> now = ScreenAreaPixels(area);
        const bool same = now == last;
        last = std::move(now);
        return same;
      },
      timeoutMs);
}

// Until the picture in `area` differs from `before` (a capture of the same area), at most
// `timeoutMs`; false when it did not change in time.
inline bool WaitForScreenChange(const RECT& area, const std::vector<unsigned>& before,
                                DWORD timeoutMs = 5000) {
  return WaitUntil([&] { return ScreenAreaPixels(area) != before; }, timeoutMs);
}

// The program behind `window` has taken the input sent so far and the screen shows what it drew
// in the window: what a test waits for before it reads the window's picture or sends more.
inline void WaitForWindowToShow(HWND window, DWORD timeoutMs = 10000) {
  WaitForWindowToTake(window, timeoutMs);
  RECT area;
  if (GetWindowRect(window, &area)) WaitForSettledScreen(area, 3000);
}

// The same for the window that takes the keys now (the program's frame, a dialog): after keys.
inline void WaitForForegroundToShow(DWORD timeoutMs = 10000) {
  if (HWND front = GetForegroundWindow()) WaitForWindowToShow(front, timeoutMs);
}

// A fresh copy of the built program at `to`: the file there goes first. The disk the tests run on
// may fold identical copies of the program into hard links of one file, and a copy onto a link of
// its own source fails (a sharing violation).
inline bool CopyProgramFile(const std::string& from, const std::string& to) {
  DeleteFileA(to.c_str());
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

// Ends every process running the program file at `path`: a run that timed out leaves its copy
// running, and its file cannot be copied over for the retry.
inline void EndProgramsAt(const std::string& path) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                    entry.th32ProcessID);
    if (process == nullptr) continue;
    char image[MAX_PATH];
    DWORD length = sizeof image;
    if (QueryFullProcessImageNameA(process, 0, image, &length) &&
        lstrcmpiA(image, path.c_str()) == 0) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
    }
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

struct Process {
  PROCESS_INFORMATION info{};
  bool ok = false;
  ~Process() {
    if (info.hProcess != nullptr) {
      if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info.hProcess, 99);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
  // The exit code once the process ended within the time, else STILL_ACTIVE.
  DWORD WaitForExit(DWORD timeoutMs) {
    if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    return code;
  }
  // The same, serving this thread's windows meanwhile (a send to one of them must be answered).
  DWORD WaitForExitServingWindows(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      const DWORD spent = GetTickCount() - start;
      if (spent >= timeoutMs) return STILL_ACTIVE;
      const DWORD woke =
          MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, timeoutMs - spent, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) return WaitForExit(0);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
  }
};

// Until the program has had no work for a while (under 2 ms of processor time in a quarter
// second), at most `limitMs`: a loop of its own that is still taking input when the next comes
// would take that input as its own (it polls the button and the pointer).
inline void WaitForProgramIdle(const Process& program, int limitMs = 10000) {
  auto busy = [&] {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(program.info.hProcess, &created, &ended, &kernel, &user)) return 0ull;
    auto ticks = [](const FILETIME& t) {
      return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return ticks(kernel) + ticks(user);
  };
  unsigned long long before = busy();
  for (int waited = 0; waited < limitMs; waited += 250) {
    Sleep(250);  // the span the processor time is measured over
    const unsigned long long now = busy();
    if (now - before < 20000) return;
    before = now;
  }
}

// The program has taken everything sent so far and has no work left: the thread of `window`
// answers and then the process stays idle. What a test waits for before it asserts that something
// did not come (no message box, no further window) or reads what the program wrote.
inline void WaitForProgramToRest(const Process& program, HWND window, int limitMs = 10000) {
  WaitForWindowToTake(window, DWORD(limitMs));
  WaitForProgramIdle(program, limitMs);
  WaitForWindowToTake(window, DWORD(limitMs));
}

// Lets go of Shift, Ctrl and Alt where the system still reads one down: a key an earlier test left
// down in this Wine server would steer the next program's clicks and keys.
inline void LetGoOfModifiers() {
  for (WORD key : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU}) {
    if ((GetAsyncKeyState(key) & 0x8000) == 0) continue;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
  }
}

// The preferences file beside `program`.
inline std::string PreferencesBeside(const std::string& program) {
  const size_t slash = program.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) +
         "Vistrel Prefs";
}

// How a program under test starts as to its palettes.
enum class StartPalettes {
  Hidden,   // every palette hidden, as the tests of windows, clicks and pixels that
            // palettes would cover were written for: a folder without preferences gets
            // the program's defaults with the palettes hidden, and preferences kept from an
            // earlier start have their palettes marked hidden (all else as it was kept);
            // the frame holds no saved place either way, so it starts where the program
            // first puts it, never maximised
  AsAUser,  // as a user's start: the preferences as they are, none at a first start
};

// Marks every palette of the preferences file at `path` hidden: the visible byte of the window
// states' records 1 to 9 (the part 'wspf', 80 bytes, version 1: six bytes a record, the last one
// the visible byte); the frame's record 10 loses its place (not zoomed, width and height 0, the
// 32-bit words after the records). False when the file holds no such part.
inline bool HidePalettesInPreferences(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + got);
  bool found = false;
  static const unsigned char kPart[] = {'w', 's', 'p', 'f', 0, 0, 0, 0x50};
  for (size_t at = 0; !found && at + 88 <= bytes.size(); ++at) {
    if (std::memcmp(&bytes[at], kPart, sizeof kPart) != 0 || bytes[at + 19] != 1) continue;
    found = true;
    for (size_t record = 0; record < 9; ++record) bytes[at + 20 + record * 6 + 5] = 0;
    bytes[at + 20 + 9 * 6 + 4] = 0;
    std::fill(bytes.begin() + ptrdiff_t(at + 80), bytes.begin() + ptrdiff_t(at + 88), 0);
  }
  if (found) {
    std::fseek(file, 0, SEEK_SET);
    found = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return found;
}

// Starts `program` with the arguments, in `folder` when one is given, with no modifier down.
inline void StartProgram(Process& process, const std::string& program, const std::string& arguments,
                         const char* folder = nullptr,
                         StartPalettes palettes = StartPalettes::Hidden) {
  LetGoOfModifiers();
  const std::string prefs = PreferencesBeside(program);
  if (palettes == StartPalettes::Hidden) {
    if (GetFileAttributesA(prefs.c_str()) == INVALID_FILE_ATTRIBUTES) {
      if (!CopyFileA(FullPath(VISTREL_TEST_START_PREFS).c_str(), prefs.c_str(), TRUE))
        std::printf("no starting preferences at %s (error %lu)\n", prefs.c_str(), GetLastError());
    } else if (!HidePalettesInPreferences(prefs)) {
      std::printf("the preferences at %s hold no window states to hide\n", prefs.c_str());
    }
  }
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // A loaded Wine now and then fails a start with an internal error (1359) just after the program
  // was copied; it is tried once more after a pause.
  for (int attempt = 0; attempt < 2; ++attempt) {
    process.ok = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                                &startup, &process.info) != FALSE;
    if (process.ok) return;
    const DWORD error = GetLastError();
    std::printf("%s did not start (error %lu)\n", program.c_str(), error);
    Sleep(1000);          // a pause for the loaded Wine: nothing of the program to wait on yet
    SetLastError(error);  // for the caller's message
  }
}

inline HWND FindChildOfClass(HWND parent, const char* className) {
  return FindWindowExA(parent, nullptr, className, nullptr);
}

// The MDI children of the client, with their titles.
inline std::vector<HWND> MdiChildren(HWND client) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(client, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

inline HWND FindChildTitled(HWND client, const std::string& prefix) {
  for (HWND child : MdiChildren(client))
    if (WindowText(child).rfind(prefix, 0) == 0) return child;
  return nullptr;
}

// A top-level window of that process, of a class and, when given, a title: other test programs
// run beside this one on the same desktop and have palettes and dialogs of their own, so a search
// of the whole desktop would find theirs.
struct WindowSearch {
  DWORD pid;
  const char* className;
  const char* title;
  HWND found;
};

inline BOOL CALLBACK FindWindowOfProcess(HWND w, LPARAM data) {
  auto* s = reinterpret_cast<WindowSearch*>(data);
  char name[32] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && GetClassNameA(w, name, sizeof name) &&
      std::strcmp(name, s->className) == 0 && (s->title == nullptr || WindowText(w) == s->title)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

inline HWND FindWindowOf(const Process& process, const char* className,
                         const char* title = nullptr) {
  WindowSearch search{process.info.dwProcessId, className, title, nullptr};
  EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND FindDialogOf(const Process& process) { return FindWindowOf(process, "#32770"); }

inline HWND FindVisibleWindowOf(const Process& process, const char* className,
                                const char* title = nullptr) {
  HWND w = FindWindowOf(process, className, title);
  return w != nullptr && IsWindowVisible(w) ? w : nullptr;
}

// A visible top-level window of the process with that title, whatever its class.
inline HWND FindTitledWindowOf(const Process& process, const char* title) {
  struct Search {
    DWORD pid;
    const char* title;
    HWND found;
  } search{process.info.dwProcessId, title, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != s->pid || !IsWindowVisible(w) || WindowText(w) != s->title) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A question (a message box, a dialog) of the program, or null once the program has ended or the
// time is up: a quit asks nothing when nothing changed, and the program then ends at once.
inline HWND WaitForQuestion(const Process& program, DWORD timeoutMs) {
  HWND box = WaitFor(
      [&]() -> HWND {
        if (HWND found = FindVisibleWindowOf(program, "#32770")) return found;
        return WaitForSingleObject(program.info.hProcess, 0) == WAIT_OBJECT_0 ? HWND(1) : nullptr;
      },
      timeoutMs);
  return box == HWND(1) ? nullptr : box;
}

// Quits the program by File > Exit (110) on its frame and answers No to each question whether to
// save a changed document, at most `questions` of them; the program's exit code
// (STILL_ACTIVE when it did not end within the start timeout).
inline DWORD QuitAnsweringNo(Process& process, HWND frame, int questions) {
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  for (int i = 0; i < questions && process.WaitForExit(0) == STILL_ACTIVE; ++i) {
    HWND box = WaitFor(
        [&]() -> HWND {
          if (process.WaitForExit(0) != STILL_ACTIVE) return HWND(1);  // ended: stop waiting
          return FindVisibleWindowOf(process, "#32770");
        },
        3000);
    if (box == nullptr || box == HWND(1)) break;
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    // The box gone before the next is looked for.
    WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
  }
  return process.WaitForExit(kStartTimeoutMs);
}

// The program's visible frame window, once it is up.
inline HWND WaitForFrame(DWORD timeoutMs = kStartTimeoutMs) {
  return WaitFor(
      [] {
        HWND w = FindWindowA(kFrameWindowClassName, nullptr);
        return w != nullptr && IsWindowVisible(w) ? w : nullptr;
      },
      timeoutMs);
}

// The system clipboard's text (CF_TEXT), empty when it holds none or cannot be opened.
inline std::string SystemClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// What the Tool Options palette's opacity field ("Opac", at 376, 35 of the palette) reads; given
// `want`, it waits up to 3 s for the field to read that.
inline std::string ToolOptionsOpacity(HWND options, const std::string& want = std::string()) {
  auto read = [options] {
    HWND edit = ChildWindowFromPointEx(options, POINT{354 + 22, 26 + 9}, CWP_SKIPINVISIBLE);
    if (edit == nullptr || edit == options) return std::string("(no field)");
    char text[16] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        2000, &length);
    return std::string(text, length);
  };
  std::string text = read();
  for (int i = 0; i < 30 && !want.empty() && text != want; ++i) {
    Sleep(100);  // a polling step
    text = read();
  }
  return text;
}
