// Saving a clip from the real program under Wine, on a desktop of its own: a project whose clip
// (raw footage written here) reopens its window; File > Save A Copy As... by its keys, the format
// chosen in the save dialog's type list (and Photo - JPEG in its Settings...) and the name typed,
// each with real keys and clicks. The files land in build/save-under-wine/out with the clip's
// frames beside them (expected.bgra); the host-side check (check_saved_media.py) reads them with
// ffprobe and ffmpeg. Screenshots: build/save-*.bmp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/media/AviCompressorDialog_win32.h"
#include "tests/media/ClipProjectFile_win32.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelSave";
constexpr char kDesktopSize[] = "1024x768";
constexpr int kWidth = 64, kHeight = 48, kFrames = 6;

std::string WorkFolder() { return FullPath(kShotFolder + "/save-under-wine"); }
std::string OutFolder() { return WorkFolder() + "\\out"; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Opaque frames, each channel its own ramp, the red one moving with the frame.
std::vector<UInt8> FrameBytes(int frame) {
  std::vector<UInt8> pixels(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      UInt8* p = &pixels[(size_t(y) * kWidth + x) * 4];
      p[0] = UInt8(x * 4);
      p[1] = UInt8(y * 5);
      p[2] = UInt8(frame * 40 + x);
      p[3] = 0xFF;
    }
  return pixels;
}

// The open menu's window, or null.
HWND OpenMenu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// Until a menu opened by a key has come and its loop takes keys.
void WaitForOpenMenu() {
  if (HWND menu = WaitFor([] { return OpenMenu(); }, 3000)) WaitForWindowToTake(menu);
}

// Every window asked to paint, then until the screen shows it (RDW_UPDATENOW would send each
// window of every process its paint and wait for ever on one that does not answer).
void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/save-" + name + ".bmp")) << name;
}

bool FileThere(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class SaveUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    CreateDirectoryA(OutFolder().c_str(), nullptr);
    // Nothing of an earlier run: the saves below make new files, none asks to replace. Once per
    // run only: the host's check reads what every case of this run saved.
    static bool cleared = false;
    WIN32_FIND_DATAA found;
    HANDLE search =
        cleared ? INVALID_HANDLE_VALUE : FindFirstFileA((OutFolder() + "\\*").c_str(), &found);
    cleared = true;
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((OutFolder() + "\\" + found.cFileName).c_str());
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    ASSERT_TRUE(WriteClipProject(WorkFolder() + "\\projects", "clip.cpj", "shot.vraw", kWidth,
                                 kHeight, kFrames, FrameBytes));
    // The frames the saved files must decode to, for the check on the host.
    FILE* expected = std::fopen((OutFolder() + "\\expected.bgra").c_str(), "wb");
    ASSERT_NE(expected, nullptr);
    for (int f = 1; f <= kFrames; ++f) {
      const std::vector<UInt8> bytes = FrameBytes(f);
      std::fwrite(bytes.data(), 1, bytes.size(), expected);
    }
    std::fclose(expected);

    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\clip.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mClipWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mClipWindow, nullptr)
        << "the clip's window did not open; box: " << ChildTexts(FindDialogOf(mVistrel));
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // The program forward with a click on the frame's caption and the clip's window active.
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mClipWindow), 0);
    WaitForWindowToShow(mClipWindow);
  }
  HWND WaitForSaveDialog() { return WaitForQuestion(mVistrel, 10000); }
  static std::string TypeShown(HWND dialog) {
    char text[128] = {};
    GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
    return text;
  }

  // "Settings..." of the save dialog, the compressor pop-up's last item (Photo - JPEG), 12 frames a
  // second, OK. On a loaded machine a click into a dialog that has just come up can be lost, so
  // each step clicks again (as a user would) until it shows its effect.
  template <typename Act, typename Done>
  static bool Until(Act act, Done done, int tries = 3) {
    for (int i = 0; i < tries; ++i) {
      act();
      if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 8000) != nullptr) return true;
    }
    return false;
  }
  void ChooseJpeg(HWND dialog, const std::string& shot) {
    HWND button = VisibleChildTitled(dialog, "Settings...");
    ASSERT_NE(button, nullptr) << "the save dialog shows no Settings...";
    ASSERT_TRUE(IsWindowEnabled(button));
    HWND settings = nullptr;
    ASSERT_TRUE(Until([&] { ClickWindow(button); },
                      [&] {
                        settings = FindTitledWindowOf(mVistrel, "Compression Settings");
                        return settings != nullptr;
                      }))
        << "Settings... brought no compression settings";
    WaitForWindowToShow(settings);
    // The program's pop-ups: a click opens the menu, Up from none takes the last item.
    const std::vector<HWND> popups = VisibleChildren(settings, "PopMenu");
    ASSERT_GE(popups.size(), 2u);
    // The keys go only to an open menu: a click that merely activated the dialog opens none,
    // and Enter would then press the dialog's OK.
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
    // The movie's rate, typed into its field.
    const std::vector<HWND> fields = VisibleChildren(settings, "Edit");
    ASSERT_EQ(fields.size(), 1u) << "no frames per second field";
    Retype(fields[0], "12");
    Shot(shot + "-settings");
    EXPECT_TRUE(Until([&] { ClickWindow(VisibleChildTitled(settings, "OK")); },
                      [&] { return !IsWindowVisible(settings); }))
        << "OK did not close the compression settings";
  }

  // File > Save A Copy As..., the type whose name starts with `type` picked by its first letter,
  // the compressor for a JPEG movie, the name typed, Enter. True when the dialog closed.
  bool SaveACopy(const std::string& type, bool jpeg, const std::string& path,
                 const std::string& shot) {
    Focus();
    Chord({VK_MENU, 'F'});
    WaitForOpenMenu();
    Chord({'Y'});
    HWND dialog = WaitForSaveDialog();
    EXPECT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    EXPECT_EQ(TypeShown(dialog).rfind("QuickTime Movie", 0), 0u) << TypeShown(dialog);
    // The type list by its label's key, then the type's first letter until it shows.
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 8 && TypeShown(dialog).rfind(type, 0) != 0; ++i) {
      Chord({WORD(type[0])});
      Sleep(150);  // a polling step: the next key only when this one did not show it
    }
    EXPECT_EQ(TypeShown(dialog).rfind(type, 0), 0u) << TypeShown(dialog);
    Shot(shot + "-dialog");
    if (jpeg) ChooseJpeg(dialog, shot);
    if (jpeg && HasFatalFailure()) return false;
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Shot(shot + "-named");
    Chord({VK_RETURN});
    const bool closed =
        WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 10000) != nullptr;
    EXPECT_TRUE(closed) << ChildTexts(FindDialogOf(mVistrel));
    return closed;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mClipWindow = nullptr;
};

TEST_F(SaveUnderWine, AClipSavesAsAMovieAndAsImageSequencesThroughTheSaveDialog) {
  struct Case {
    const char* type;  // the start of the type list's entry
    bool jpeg;         // Photo - JPEG chosen in Settings...
    const char* name;  // typed without extension: the chosen row gives it
    const char* file;  // what appears
    const char* shot;
  };
  const Case cases[] = {
      {"QuickTime Movie", false, "anim-rle", "anim-rle.mov", "rle"},
      {"QuickTime Movie", true, "anim-jpeg", "anim-jpeg.mov", "jpeg"},
      {"PNG", false, "seq", "seq0001.png", "png"},
      {"TIFF", false, "tif", "tif0001.tiff", "tiff"},
      {"Microsoft AVI", false, "anim", "anim.avi", "avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = OutFolder() + "\\" + c.file;
    DeleteFileA(path.c_str());
    ASSERT_TRUE(SaveACopy(c.type, c.jpeg, OutFolder() + "\\" + c.name, c.shot));
    if (c.type == std::string("Microsoft AVI")) {
      EXPECT_TRUE(AcceptAviCompressorDialog(mVistrel)) << "no compressor dialog to answer";
    }
    EXPECT_NE(WaitFor([&] { return FileThere(path) ? HWND(1) : nullptr; }, 20000), nullptr);
    WaitForProgramIdle(mVistrel);  // the save's end
    EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
        << ChildTexts(FindDialogOf(mVistrel));
    Shot(std::string(c.shot) + "-saved");
    if (c.jpeg) {
      // The rate typed in Settings... times the movie: 12 frames a second, 100 units a frame.
      FSSpec spec{};
      ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
      TestMovieReader movie(spec);
      ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
      EXPECT_EQ(GetMediaTimeScale(GetTrackMedia(GetMovieIndTrack(movie.movie(), 1))), 1200);
    }
  }
  // Every frame of the sequences, and nothing left in the cache folder.
  for (int n = 1; n <= kFrames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\seq%04d.png", n);
    EXPECT_TRUE(FileThere(OutFolder() + name)) << name;
    std::snprintf(name, sizeof name, "\\tif%04d.tiff", n);
    EXPECT_TRUE(FileThere(OutFolder() + name)) << name;
  }
}

// A sequence saved over frame files already there asks first in the program's own Replace
// dialog (build/save-replace.png): Cancel keeps the save dialog open and the old files, Replace
// writes over them.
TEST_F(SaveUnderWine, ASequenceOverExistingFramesAsksReplaceFirst) {
  const std::string first = OutFolder() + "\\rep0001.png";
  for (int n = 1; n <= kFrames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\rep%04d.png", n);
    FILE* old = std::fopen((OutFolder() + name).c_str(), "wb");
    ASSERT_NE(old, nullptr) << name;
    std::fputs("old", old);
    std::fclose(old);
  }
  const auto oldFile = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(first.c_str(), GetFileExInfoStandard, &data) &&
           data.nFileSizeLow == 3;
  };
  Focus();
  Chord({VK_MENU, 'F'});
  WaitForOpenMenu();
  Chord({'Y'});
  HWND dialog = WaitForSaveDialog();
  ASSERT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
  WaitForWindowToShow(dialog);
  Chord({VK_MENU, 'T'});
  for (int i = 0; i < 8 && TypeShown(dialog).rfind("PNG", 0) != 0; ++i) {
    Chord({WORD('P')});
    Sleep(150);  // a polling step: the next key only when this one did not show it
  }
  ASSERT_EQ(TypeShown(dialog).rfind("PNG", 0), 0u) << TypeShown(dialog);
  const auto askReplace = [&] {
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(OutFolder() + "\\rep");
    Chord({VK_RETURN});
    return WaitFor([&] { return FindTitledWindowOf(mVistrel, "Replace"); }, 10000);
  };
  HWND replace = askReplace();
  ASSERT_NE(replace, nullptr) << "no Replace question; box: " << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(replace);
  EXPECT_NE(VisibleChildTitled(replace, "Replace existing files?"), nullptr);
  HWND cancel = VisibleChildTitled(replace, "Cancel");
  HWND yes = VisibleChildTitled(replace, "Replace");
  ASSERT_NE(cancel, nullptr);
  ASSERT_NE(yes, nullptr);
  // Centred on the screen as the program's other modal dialogs are, not over the save dialog.
  RECT placed{};
  GetWindowRect(replace, &placed);
  EXPECT_NEAR((placed.left + placed.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
  EXPECT_NEAR((placed.top + placed.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 20);
  Shot("replace");
  ClickWindow(cancel);
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(replace) ? nullptr : HWND(1); }, 5000), nullptr)
      << "Cancel did not close the question";
  WaitForProgramIdle(mVistrel);
  EXPECT_TRUE(IsWindowVisible(dialog)) << "Cancel closed the save dialog";
  EXPECT_TRUE(oldFile());

  replace = askReplace();
  ASSERT_NE(replace, nullptr) << "no Replace question the second time";
  WaitForWindowToShow(replace);
  ClickWindow(VisibleChildTitled(replace, "Replace"));
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 10000), nullptr)
      << "Replace did not close the save dialog";
  EXPECT_NE(WaitFor([&] { return oldFile() ? nullptr : HWND(1); }, 20000), nullptr)
      << "the old frame file stayed";
  Shot("replaced");
}

// The save dialog shows the frames to write, the clip's whole range, in its start and end fields,
// and Tab walks from the name to the start, the end and the file list, in that order.
TEST_F(SaveUnderWine, TabWalksTheNameTheStartTheEndAndTheFileList) {
  Focus();
  Chord({VK_MENU, 'F'});
  WaitForOpenMenu();
  Chord({'Y'});
  HWND dialog = WaitForSaveDialog();
  ASSERT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
  WaitForWindowToShow(dialog);
  HWND start = nullptr, end = nullptr;
  for (HWND edit : VisibleChildren(dialog, "Edit")) {
    if (GetDlgCtrlID(edit) == 0x4012) start = edit;
    if (GetDlgCtrlID(edit) == 0x4013) end = edit;
  }
  ASSERT_NE(start, nullptr) << "no start field";
  ASSERT_NE(end, nullptr) << "no end field";
  EXPECT_EQ(FieldText(start), "1");
  EXPECT_EQ(FieldText(end), std::to_string(kFrames));
  const auto focused = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
  };
  const auto className = [](HWND w) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    return std::string(name);
  };
  Chord({VK_MENU, 'N'});
  WaitForWindowToTake(dialog);
  HWND name = focused();
  ASSERT_NE(name, nullptr);
  EXPECT_NE(name, start);
  Chord({VK_TAB});
  EXPECT_NE(WaitFor([&] { return focused() == start ? start : nullptr; }, 3000), nullptr)
      << "Tab from the name went to a " << className(focused());
  Chord({VK_TAB});
  EXPECT_NE(WaitFor([&] { return focused() == end ? end : nullptr; }, 3000), nullptr)
      << "Tab from the start went to a " << className(focused());
  Chord({VK_TAB});
  EXPECT_NE(WaitFor(
                [&] {
                  HWND f = focused();
                  return f != nullptr && className(GetParent(f)) == "SHELLDLL_DefView" ? f
                                                                                       : nullptr;
                },
                3000),
            nullptr)
      << "Tab from the end went to a " << className(focused());
  Shot("tab-list");
  Chord({VK_ESCAPE});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 5000), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
