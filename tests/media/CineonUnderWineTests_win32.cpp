// Cineon footage in the real program under Wine, on a desktop of its own, with real input: a
// numbered .cin run written by ImageMagick at build time imported through File > Import
// Footage..., its clip opened from the project window by a double click and shown with the
// pixels its codes convert to; its conversion changed through Clip Settings' "Cineon..." (the
// gamma typed into the set-up) and shown anew, until undo, and kept by the project saved with it;
// the clip saved through Save A Copy As... as a "Cineon Image Sequence", the "Cineon Settings"
// dialog answered OK. The saved files land in build/cineon-under-wine/out with the codes they must
// hold (expected.codes); the host check (check_saved_cineon.py) reads them with ImageMagick and
// OpenImageIO. Beside it, footage of the tests' own format plug-in (copied into the program's
// "Plug-ins"), written here, imported, shown and saved through the plug-in as a copy whose files
// must hold the footage's bytes. And an LZW-compressed TIFF and one of floating-point samples,
// written here by libtiff, imported and shown with their pixels; a movie cut short imported with
// the frames it holds. Screenshots: build/cineon-*.png.
#include <gtest/gtest.h>
#include <windows.h>

extern "C" {
#include <tiffio.h>
}

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "media/Cineon.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/media/FootageSession_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

using namespace footagesession;

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kWorkFolder = VISTREL_CINEON_FOLDER;
const std::string kFormatPlugIn = VISTREL_FORMAT_PLUGIN;
constexpr char kDesktopName[] = "VistrelCineon";
constexpr char kDesktopSize[] = "1024x768";
constexpr int kWidth = 64, kHeight = 48, kFrames = 3;

std::string WorkFolder() { return FullPath(kWorkFolder); }
std::string Footage(const std::string& name) { return WorkFolder() + "\\footage\\" + name; }
std::string OutFolder() { return WorkFolder() + "\\out"; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Frame n of the plug-in's raw format: "VRAW", width and height (16-bit, little-endian), then red,
// green, blue and alpha of each pixel, rows top first.
std::string RawFrame(int n) {
  std::string bytes = "VRAW";
  for (int v : {kWidth, kHeight}) {
    bytes += char(v & 0xFF);
    bytes += char(v >> 8);
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bytes += char((x * 4 + n * 40) & 0xFF);
      bytes += char(y * 5);
      bytes += char(255 - x * 3 - n * 20);
      bytes += char(255);
    }
  return bytes;
}

// The frame as 0x00RRGGBB.
std::vector<UInt32> RawPixels(int n) {
  const std::string bytes = RawFrame(n);
  std::vector<UInt32> frame;
  for (size_t i = 8; i + 3 < bytes.size(); i += 4)
    frame.push_back(UInt32(UInt8(bytes[i])) << 16 | UInt32(UInt8(bytes[i + 1])) << 8 |
                    UInt8(bytes[i + 2]));
  return frame;
}

// The codes of a frame as ImageMagick reads them (its 16-bit plain PPM beside the footage):
// red, green, blue of each pixel, rows top first.
std::vector<UInt32> FootageCodes(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "ramp%04d.ppm", frame);
  std::ifstream in(Footage(name));
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  std::vector<UInt32> codes;
  if (magic != "P3" || w != kWidth || h != kHeight || max != 65535) return codes;
  for (UInt32 v; in >> v;) codes.push_back((v * 1023 + 32767) / 65535);
  return codes;
}

std::string FieldText(HWND field) {
  char text[64] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 2000, &length);
  return text;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The frame as the settings convert its codes, as 0x00RRGGBB.
std::vector<UInt32> Converted(const std::vector<UInt32>& codes, const CineonSettings& settings) {
  UInt32 toByte[1024];
  BuildCineonToByteTable(toByte, settings);
  std::vector<UInt32> frame(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = (toByte[codes[3 * i]] & 0xFF) << 16 | (toByte[codes[3 * i + 1]] & 0xFF) << 8 |
               (toByte[codes[3 * i + 2]] & 0xFF);
  return frame;
}

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/cineon-" + name + ".png", screen)) << name;
}

// The screen's pixels of a window's client area, as 0x00RRGGBB, rows top first.
std::vector<UInt32> ClientArea(HWND window, int& width, int& height) {
  const ScreenCapture shot = CaptureClientArea(window);
  width = shot.width;
  height = shot.height;
  std::vector<UInt32> pixels(shot.words.begin(), shot.words.end());
  for (UInt32& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Where the expected frame lies in the window's pixels at full size (its top-left corner), or
// {-1, -1}: the place whose every pixel is within `tolerance` of it.
POINT FindFrame(const std::vector<UInt32>& area, int width, int height,
                const std::vector<UInt32>& frame, int tolerance) {
  auto within = [tolerance](UInt32 a, UInt32 b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  };
  for (int top = 0; top + kHeight <= height; ++top)
    for (int left = 0; left + kWidth <= width; ++left) {
      bool all = true;
      for (int y = 0; all && y < kHeight; ++y)
        for (int x = 0; all && x < kWidth; ++x)
          all = within(area[size_t(top + y) * width + left + x], frame[size_t(y) * kWidth + x]);
      if (all) return POINT{left, top};
    }
  return POINT{-1, -1};
}

class CineonUnderWine : public FootageSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileThere(Footage("ramp0001.cin")))
        << "the build made no " << Footage("ramp0001.cin");
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    EndProgramsAt(Program());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    // The format plug-in is found by the program's scan of its "Plug-ins" at start.
    CreateDirectoryA((WorkFolder() + "\\Plug-ins").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(kFormatPlugIn.c_str(),
                          (WorkFolder() + "\\Plug-ins\\RawFormat.8bi").c_str(), FALSE))
        << kFormatPlugIn;
    CreateDirectoryA(OutFolder().c_str(), nullptr);
    // Emptied once a run: what one test saved stays for the host's check of the folder.
    static bool emptied = false;
    WIN32_FIND_DATAA found;
    HANDLE search =
        emptied ? INVALID_HANDLE_VALUE : FindFirstFileA((OutFolder() + "\\*").c_str(), &found);
    emptied = true;
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileA((OutFolder() + "\\" + found.cFileName).c_str());
    if (search != INVALID_HANDLE_VALUE) FindClose(search);

    StartProgramIn(Program(), WorkFolder());
  }
  void TearDown() override { Quit(); }
  // Ends the program through File > Exit, its question about unsaved changes answered No.
  void Quit() {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      // A dialog of the program's own that a failed step left up would hold off the quit.
      for (const char* title : {"Cineon Setup", "Clip Settings", "Cineon Settings"})
        if (HWND dialog = TitledWindow(mVistrel, title))
          if (HWND cancel = VisibleChildTitled(dialog, "Cancel")) {
            ClickWindow(cancel);
            WaitUntil([dialog] { return !IsWindowVisible(dialog); }, 3000);
          }
      EndProgram();
    }
  }
  // The program again, opening the project file.
  void StartWith(const std::string& project) {
    Quit();
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
    StartProgramIn(Program(), WorkFolder(), "\"" + project + "\"");
  }
  // File > Import Footage... with the keys, the run's first file typed; then its clip's window,
  // opened from the project window.
  HWND ImportAndOpen(const std::string& file = "ramp0001.cin") {
    if (ImportFootage(Footage(file)) == nullptr) return nullptr;
    Shot("imported");
    HWND clipWindow = OpenRow(mBin, 1);
    EXPECT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no window";
    if (clipWindow == nullptr) return nullptr;
    EXPECT_EQ(WindowText(clipWindow).rfind(file, 0), 0u) << WindowText(clipWindow);
    PlaceClipWindow(clipWindow);
    return clipWindow;
  }
  void PlaceClipWindow(HWND clipWindow) {
    SetWindowPos(clipWindow, HWND_TOP, 40, 40, 420, 360, 0);
    Focus(clipWindow);
    WaitForWindowToShow(clipWindow);
  }
  // The clip's window, once one is up (a new conversion closes and reopens it).
  HWND ClipWindow() {
    return WaitFor(
        [this] {
          for (HWND child : MdiChildren(mClient))
            if (child != mBin && IsWindowVisible(child) &&
                WindowText(child).rfind("ramp0001.cin", 0) == 0)
              return child;
          return HWND(nullptr);
        },
        10000);
  }
  // Whether the clip window shows the frame at full size, within one step of each channel; tried
  // a few times, as the window may still be drawing.
  bool ShowsFrame(HWND clipWindow, const std::vector<UInt32>& expected) {
    return WaitUntil([&] {
      RedrawWindow(clipWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      WaitForWindowToShow(clipWindow);
      int width = 0, height = 0;
      const std::vector<UInt32> area = ClientArea(clipWindow, width, height);
      return FindFrame(area, width, height, expected, 1).x >= 0;
    });
  }
  // A File menu item through the menu bar's keys, until its dialog is up (a key pressed under
  // load is now and then lost).
  HWND OpenFromFileMenu(HWND window, WORD key, const char* title) {
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0)
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      Focus(window);
      Chord({VK_MENU, 'F'});
      WaitFor([] { return FrontPopup(); }, 3000);  // the File menu open
      Chord({key});
      if (HWND dialog = WaitFor([&] { return TitledWindow(mVistrel, title); }, 8000)) return dialog;
    }
    return nullptr;
  }
  // A press on the point of the dialog's client area, moved `dh` pixels across in steps, and let
  // go.
  void DragAcross(HWND dialog, POINT at, int dh) {
    const POINT p = ClientPoint(dialog, at.x, at.y);
    MoveMouse(p.x, p.y);
    WaitForWindowToTake(dialog);
    // The caption's drag polls the pointer: the press held, each step and the rest at the end
    // are the hand's time.
    // The button's events carry the point: a bare one comes up wherever a late echo of an
    // earlier move has just put the pointer, and the drag ends where the button came up.
    SendMouseAt(p, MOUSEEVENTF_LEFTDOWN);
    Sleep(200);  // the press held before the moves
    for (int step = 1; step <= 5; ++step) {
      MoveMouse(p.x + dh * step / 5, p.y);
      Sleep(120);  // each step apart, for the drag's poll to see it
    }
    Sleep(300);  // the hand at rest at the end
    const POINT end{p.x + dh, p.y};
    // The last place held until the dialog's loop, which answers sent messages between two
    // samples of the pointer, has taken it; read back at rest there before the release.
    WaitForWindowToTake(dialog, 5000);
    SettleAt(end);
    SendMouseAt(end, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(dialog);
  }
  // Clicks the button until its window has gone (a click under load now and then only
  // activates).
  bool Press(HWND window, const char* button) {
    HWND control = VisibleChildTitled(window, button);
    EXPECT_NE(control, nullptr) << "no \"" << button << "\"";
    if (control == nullptr) return false;
    for (int tries = 0; tries < 3 && IsWindowVisible(window); ++tries) {
      RECT r{};
      GetWindowRect(control, &r);
      MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForWindowToTake(window);
      ClickWindow(control);
      WaitFor([window] { return IsWindowVisible(window) ? nullptr : HWND(1); }, 5000);
    }
    return !IsWindowVisible(window);
  }

  // Save A Copy As..., the type picked by its first letter, the name typed; returns once the
  // dialog closed.
  void SaveACopyAs(HWND clipWindow, const char* type, WORD letter, const std::string& path,
                   const char* shot) {
    Focus(clipWindow);
    Chord({VK_MENU, 'F'});
    WaitFor([] { return FrontPopup(); }, 3000);  // the File menu open
    Chord({'Y'});
    HWND save = Box(10000);
    ASSERT_NE(save, nullptr) << "Save A Copy As brought no dialog";
    WaitForWindowToShow(save);
    auto typeShown = [save] {
      char text[128] = {};
      GetDlgItemTextA(save, 0x470 /* cmb1: the type list */, text, sizeof text);
      return std::string(text);
    };
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 12 && typeShown().rfind(type, 0) != 0; ++i) {
      Chord({letter});
      WaitForWindowToTake(save);
    }
    ASSERT_EQ(typeShown().rfind(type, 0), 0u) << typeShown();
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Shot(shot);
    Chord({VK_RETURN});
    ASSERT_NE(WaitFor([save] { return IsWindowVisible(save) ? nullptr : HWND(1); }, 10000), nullptr)
        << ChildTexts(NoBox());
  }
};

// Clip Settings' "Cineon..." opens the set-up on the clip's footage, where a drag across a caption
// changes its field; a gamma typed there and two OKs make the clip window show the frame as the
// new curve converts it; one undo shows the default conversion again. The project saved before
// the undo and opened anew keeps the new curve.
TEST_F(CineonUnderWine, TheCineonSetupChangesTheShownConversionUntilUndo) {
  const std::vector<UInt32> codes = FootageCodes(1);
  ASSERT_EQ(codes.size(), size_t(kWidth) * kHeight * 3);
  CineonSettings gamma2;
  gamma2.gammaPercent = 200;
  const std::vector<UInt32> before = Converted(codes, CineonSettings());
  const std::vector<UInt32> after = Converted(codes, gamma2);
  ASSERT_NE(before, after);

  HWND clipWindow = ImportAndOpen();
  ASSERT_NE(clipWindow, nullptr);
  EXPECT_TRUE(ShowsFrame(clipWindow, before)) << "the clip shows no frame of the default curve";

  HWND settings = OpenFromFileMenu(clipWindow, 'T', "Clip Settings");
  ASSERT_NE(settings, nullptr) << "File > Clip Settings... opened no dialog";
  HWND button = WaitFor([&] { return VisibleChildTitled(settings, "Cineon..."); }, 5000);
  ASSERT_NE(button, nullptr) << "no \"Cineon...\" in Clip Settings";
  // The dialog is up before the clip's footage type enables the button.
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(button) ? button : nullptr; }, 5000), nullptr)
      << "\"Cineon...\" stays disabled for Cineon footage";
  Shot("clip-settings");
  HWND setup = nullptr;
  for (int tries = 0; tries < 3 && setup == nullptr; ++tries) {
    RECT r{};
    GetWindowRect(button, &r);
    MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    WaitForWindowToTake(settings);
    ClickWindow(button);
    setup = WaitFor([this] { return TitledWindow(mVistrel, "Cineon Setup"); }, 8000);
  }
  ASSERT_NE(setup, nullptr) << "\"Cineon...\" opened no set-up; box: " << ChildTexts(NoBox());
  HWND gamma = WaitFor(
      [&] {
        for (HWND field : VisibleChildren(setup, "Edit"))
          if (FieldText(field) == "1.0000") return field;
        return HWND(nullptr);
      },
      5000);
  ASSERT_NE(gamma, nullptr) << "no gamma field holding 1.0000";
  WaitForWindowToShow(setup);
  Shot("setup");
  // A drag across "Black Ref" changes its field one unit a pixel; dragged back, the field is as
  // it was.
  HWND black = nullptr;
  for (HWND field : VisibleChildren(setup, "Edit"))
    if (FieldText(field) == "95") black = field;
  ASSERT_NE(black, nullptr) << "no black reference field holding 95";
  // The caption "Black Ref" draws itself (no window of its own) at 356, 114, 64 x 16. A click in
  // its field first: under Wine the first click in a new window now and then only activates it;
  // a press lost to a loaded machine is tried again.
  const POINT blackCaption{356 + 20, 114 + 8};
  ClickWindow(black);
  for (int tries = 0; tries < 3 && FieldText(black) == "95"; ++tries) {
    DragAcross(setup, blackCaption, 10);
    WaitFor([&] { return FieldText(black) != "95" ? black : nullptr; }, 3000);
  }
  EXPECT_EQ(FieldText(black), "105") << "after a drag of 10 pixels across \"Black Ref\"";
  Shot("setup-drag");
  // From where the first drag ended: a release that a loaded machine delivers late then changes
  // nothing.
  for (int tries = 0; tries < 3 && FieldText(black) == "105"; ++tries) {
    DragAcross(setup, POINT{blackCaption.x + 10, blackCaption.y}, -10);
    WaitFor([&] { return FieldText(black) != "105" ? black : nullptr; }, 3000);
  }
  EXPECT_EQ(FieldText(black), "95") << "after the drag back";
  for (int tries = 0; tries < 4 && FocusOf(gamma) != gamma; ++tries) {
    WaitForWindowToTake(setup);
    ClickWindow(gamma);
  }
  ASSERT_EQ(FocusOf(gamma), gamma) << "no click gave the gamma field the focus";
  Chord({VK_END});
  for (int i = 0; i < 8; ++i) Chord({VK_BACK});
  Chord({'2'});
  EXPECT_EQ(FieldText(gamma), "2");
  // Update previews the typed gamma before OK.
  if (HWND update = VisibleChildTitled(setup, "Update")) ClickWindow(update);
  WaitForProgramIdle(mVistrel);
  WaitForWindowToShow(setup);
  Shot("setup-gamma");
  ASSERT_TRUE(Press(setup, "OK")) << "OK did not close the set-up";
  ASSERT_TRUE(Press(settings, "OK")) << "OK did not close Clip Settings";
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());

  clipWindow = ClipWindow();
  ASSERT_NE(clipWindow, nullptr) << "no clip window after the new conversion";
  PlaceClipWindow(clipWindow);
  EXPECT_TRUE(ShowsFrame(clipWindow, after)) << "the clip shows no frame of the gamma 2 curve";
  Shot("gamma2");

  // The project saved now keeps the clip's conversion (checked once it is opened again below).
  const std::string project = WorkFolder() + "\\gamma2.cpj";
  DeleteFileA(project.c_str());
  Focus(mBin);
  Chord({VK_CONTROL, 'S'});
  HWND save = Box(10000);
  ASSERT_NE(save, nullptr) << "Save brought no dialog for the untitled project";
  ASSERT_TRUE(AnswerFileDialog(save, project)) << ChildTexts(NoBox());
  ASSERT_NE(WaitFor([&] { return FileThere(project) ? HWND(1) : nullptr; }, 15000), nullptr)
      << project;
  clipWindow = ClipWindow();
  ASSERT_NE(clipWindow, nullptr);
  Focus(clipWindow);

  Chord({VK_CONTROL, 'Z'});
  // The undo done: the clip window it closes is gone before the new one is looked for.
  WaitForWindowToTake(mFrame);
  WaitForProgramIdle(mVistrel);
  clipWindow = ClipWindow();
  ASSERT_NE(clipWindow, nullptr) << "no clip window after the undo";
  PlaceClipWindow(clipWindow);
  EXPECT_TRUE(ShowsFrame(clipWindow, before)) << "undo left the frame of the gamma 2 curve";
  Shot("undone");

  // Opened anew, the saved project reads the clip's frames with the gamma 2 curve.
  StartWith(project);
  mBin = WaitFor([this] { return FindChildTitled(mClient, "gamma2.cpj"); }, 20000);
  ASSERT_NE(mBin, nullptr) << "no project window for " << project
                           << "; box: " << ChildTexts(NoBox());
  SetWindowPos(mBin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  WaitForWindowToShow(mBin);
  clipWindow = OpenRow(mBin, 1);
  ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no window";
  PlaceClipWindow(clipWindow);
  EXPECT_TRUE(ShowsFrame(clipWindow, after)) << "the reopened project lost the gamma 2 curve";
  Shot("reopened");
}

TEST_F(CineonUnderWine, ImportedRunShowsItsPixelsAndSavesAsACineonSequence) {
  std::vector<std::vector<UInt32>> codes;
  for (int f = 1; f <= kFrames; ++f) {
    codes.push_back(FootageCodes(f));
    ASSERT_EQ(codes.back().size(), size_t(kWidth) * kHeight * 3) << "frame " << f;
  }
  UInt32 toByte[1024], toCode[256];
  BuildCineonToByteTable(toByte, CineonSettings());
  BuildByteToCineonTable(toCode, CineonSettings());

  HWND clipWindow = ImportAndOpen();
  ASSERT_NE(clipWindow, nullptr);
  // The first frame on screen: each code through the default conversion.
  const bool converted = ShowsFrame(clipWindow, Converted(codes[0], CineonSettings()));
  Shot("clip");
  EXPECT_TRUE(converted) << "the clip window shows no 64 x 48 frame of the converted codes";

  SaveACopyAs(clipWindow, "Cineon Image Sequence", 'C', OutFolder() + "\\saved", "save-dialog");
  if (HasFatalFailure()) return;

  // The export settings, their defaults shown; OK with a click.
  HWND settings = WaitFor([this] { return TitledWindow(mVistrel, "Cineon Settings"); }, 15000);
  ASSERT_NE(settings, nullptr) << "no Cineon Settings dialog; box: " << ChildTexts(NoBox());
  WaitForWindowToShow(settings);
  // Another process's edit fields answer their text only to WM_GETTEXT.
  std::string shown;
  for (HWND child = GetWindow(settings, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &length);
    shown += "[" + std::string(text) + "]";
  }
  for (const char* text : {"[95]", "[685]", "[0]", "[1.0000]", "[Values]", "[Black Ref]"})
    EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
  Shot("settings");
  HWND ok = VisibleChildTitled(settings, "OK");
  ASSERT_NE(ok, nullptr);
  for (int i = 0; i < 3 && IsWindowVisible(settings); ++i) {
    ClickWindow(ok);
    WaitFor([settings] { return IsWindowVisible(settings) ? nullptr : HWND(1); }, 8000);
  }
  ASSERT_FALSE(IsWindowVisible(settings)) << "OK did not close the Cineon settings";

  for (int f = 1; f <= kFrames; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "\\saved%04d.cin", f);
    EXPECT_NE(WaitFor([&] { return FileThere(OutFolder() + name) ? HWND(1) : nullptr; }, 20000),
              nullptr)
        << name;
  }
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
  EXPECT_FALSE(FileThere(OutFolder() + "\\saved0004.cin"));
  Shot("saved");

  // The codes the saved files must hold: the clip's pixels back through the default curve.
  std::ofstream out(OutFolder() + "\\expected.codes");
  for (const std::vector<UInt32>& frame : codes)
    for (UInt32 c : frame) out << (toCode[toByte[c]] & 0x3FF) << "\n";
}

// Footage of the format plug-in: a two-frame run written here, imported through File > Import
// Footage..., shown with its pixels, and saved through Save A Copy As... as the plug-in's type;
// each saved file holds the bytes of its footage frame.
TEST_F(CineonUnderWine, FormatPlugInFootageShowsItsPixelsAndSavesThroughThePlugIn) {
  for (int n : {1, 2}) {
    std::ofstream out(Footage("plug000" + std::to_string(n) + ".vrw"), std::ios::binary);
    out << RawFrame(n);
  }
  const auto started = GetTickCount();
  HWND clipWindow = ImportAndOpen("plug0001.vrw");
  ASSERT_NE(clipWindow, nullptr);
  const bool shown = ShowsFrame(clipWindow, RawPixels(1));
  Shot("plugin-clip");
  EXPECT_TRUE(shown) << "the clip window shows no 64 x 48 frame of the plug-in's pixels";

  SaveACopyAs(clipWindow, "Vistrel Raw Image Sequence", 'V', OutFolder() + "\\plugsaved",
              "plugin-save-dialog");
  if (HasFatalFailure()) return;
  for (int n : {1, 2}) {
    const std::string file = OutFolder() + "\\plugsaved000" + std::to_string(n) + ".vrw";
    const std::string expected = RawFrame(n);
    EXPECT_NE(WaitFor([&] { return FileBytes(file).size() == expected.size() ? HWND(1) : nullptr; },
                      20000),
              nullptr)
        << file << " holds " << FileBytes(file).size() << " bytes, " << expected.size()
        << " expected; box: " << ChildTexts(NoBox());
    EXPECT_TRUE(FileBytes(file) == expected) << file << " differs from its footage frame";
  }
  EXPECT_FALSE(FileThere(OutFolder() + "\\plugsaved0003.vrw"));
  EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
  Shot("plugin-saved");
  std::printf("format plug-in import and save: %lu ms\n", GetTickCount() - started);
}

// A note the plug-in read at the footage's import (as its resource) is the plug-in's again when
// the clip is saved through it: each saved frame ends with the footage's note.
TEST_F(CineonUnderWine, FormatPlugInKeepsItsNoteFromTheReadToTheSave) {
  const std::string note = "NOTEshot on the roof, take 3";
  for (int n : {1, 2}) {
    std::ofstream out(Footage("noted000" + std::to_string(n) + ".vrw"), std::ios::binary);
    out << RawFrame(n) << note;
  }
  HWND clipWindow = ImportAndOpen("noted0001.vrw");
  ASSERT_NE(clipWindow, nullptr);
  EXPECT_TRUE(ShowsFrame(clipWindow, RawPixels(1)));
  SaveACopyAs(clipWindow, "Vistrel Raw Image Sequence", 'V', OutFolder() + "\\notesaved",
              "note-save-dialog");
  if (HasFatalFailure()) return;
  for (int n : {1, 2}) {
    const std::string file = OutFolder() + "\\notesaved000" + std::to_string(n) + ".vrw";
    const std::string expected = RawFrame(n) + note;
    WaitFor([&] { return FileBytes(file).size() == expected.size() ? HWND(1) : nullptr; }, 20000);
    const std::string saved = FileBytes(file);
    EXPECT_EQ(saved.size(), expected.size()) << file << "; box: " << ChildTexts(NoBox());
    EXPECT_TRUE(saved == expected)
        << file << " ends with \"" << saved.substr(std::min(saved.size(), RawFrame(n).size()))
        << "\", not the footage's note";
  }
  EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
  Shot("plugin-note-saved");
}

}  // namespace

// An RGB TIFF in LZW with the horizontal predictor, in strips of 5 rows (as other programs write
// it), through File > Import Footage...: its clip window shows the pixels written.
TEST_F(CineonUnderWine, LzwTiffFootageShowsItsPixels) {
  std::vector<UInt32> frame;  // 0x00RRGGBB
  TIFF* tif = TIFFOpen(Footage("lzw.tif").c_str(), "w");
  ASSERT_NE(tif, nullptr) << Footage("lzw.tif");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 5);
  for (int y = 0; y < kHeight; ++y) {
    UInt8 row[kWidth * 3];
    for (int x = 0; x < kWidth; ++x) {
      const UInt8 rgb[3] = {UInt8(x * 4), UInt8(200 - y * 3), UInt8((x * y) & 0xFF)};
      std::memcpy(row + 3 * x, rgb, 3);
      frame.push_back(UInt32(rgb[0]) << 16 | UInt32(rgb[1]) << 8 | rgb[2]);
    }
    ASSERT_EQ(TIFFWriteScanline(tif, row, UInt32(y), 0), 1);
  }
  TIFFClose(tif);

  HWND clipWindow = ImportAndOpen("lzw.tif");
  ASSERT_NE(clipWindow, nullptr);
  Shot("tiff-lzw");
  EXPECT_TRUE(ShowsFrame(clipWindow, frame)) << "the clip window does not show the TIFF's pixels";

  // The same file with the first strip's codes damaged (libtiff writes the strips right after
  // the header): one box, a plain sentence first, then the file's name and the row that failed,
  // with OK alone.
  std::string bytes = FileBytes(Footage("lzw.tif"));
  for (size_t i = 8; i < 14; ++i) bytes[i] = '\xFF';
  std::ofstream(Footage("damaged.tif"), std::ios::binary) << bytes;
  HWND open = OpenImportDialog();
  ASSERT_NE(open, nullptr) << "Import Footage brought no dialog";
  ASSERT_TRUE(AnswerFileDialog(open, Footage("damaged.tif")));
  HWND box = Box(15000);
  ASSERT_NE(box, nullptr) << "the damaged TIFF brought no message";
  WaitForWindowToShow(box);
  Shot("tiff-damaged");
  const std::string text = ChildTexts(box);
  EXPECT_NE(text.find("[This file is not a picture Vistrel can read.\r\rError, could not open "
                      "damaged.tif\r\r"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("TIFF: row 1: "), std::string::npos) << text;
  EXPECT_EQ(VisibleChildTitled(box, "Cancel"), nullptr) << "OK alone: " << text;
  EXPECT_NE(VisibleChildTitled(box, "OK"), nullptr) << text;
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([box] { return IsWindow(box) ? nullptr : HWND(1); }, 5000), nullptr);
}

// An RGB TIFF of 32-bit floating-point samples, Deflate with the floating-point predictor (as
// high-range work is written), through File > Import Footage...: levels 0 to 1 show as bytes,
// those above 1 white and below 0 black.
TEST_F(CineonUnderWine, FloatingPointTiffFootageShowsItsLevels) {
  std::vector<UInt32> frame;  // 0x00RRGGBB
  TIFF* tif = TIFFOpen(Footage("float.tif").c_str(), "w");
  ASSERT_NE(tif, nullptr) << Footage("float.tif");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
  for (int y = 0; y < kHeight; ++y) {
    float row[kWidth * 3];
    for (int x = 0; x < kWidth; ++x) {
      const UInt8 rgb[3] = {UInt8(x * 4), UInt8(200 - y * 3), UInt8((x * y) & 0xFF)};
      for (int k = 0; k < 3; ++k) row[3 * x + k] = rgb[k] / 255.0f;
      row[3 * x] = x == 1 ? 1.75f : x == 2 ? -0.5f : row[3 * x];  // out of range: clipped
      const UInt32 red = x == 1 ? 255 : x == 2 ? 0 : rgb[0];
      frame.push_back(red << 16 | UInt32(rgb[1]) << 8 | rgb[2]);
    }
    ASSERT_EQ(TIFFWriteScanline(tif, row, UInt32(y), 0), 1);
  }
  TIFFClose(tif);

  HWND clipWindow = ImportAndOpen("float.tif");
  ASSERT_NE(clipWindow, nullptr);
  Shot("tiff-float");
  EXPECT_TRUE(ShowsFrame(clipWindow, frame)) << "the clip window does not show the TIFF's levels";
}

// A movie whose file ends inside its last frame, through File > Import Footage...: one box says
// it is cut short after frame 11, OK alone, and the clip comes with those frames.
TEST_F(CineonUnderWine, AMovieCutShortImportsTheFramesItHolds) {
  std::string bytes = FileBytes(Footage("whole.mov"));
  ASSERT_GT(bytes.size(), 1000u) << "the build made no " << Footage("whole.mov");
  bytes.resize(bytes.size() - 10);
  std::ofstream(Footage("short.mov"), std::ios::binary) << bytes;
  HWND open = OpenImportDialog();
  ASSERT_NE(open, nullptr) << "Import Footage brought no dialog";
  ASSERT_TRUE(AnswerFileDialog(open, Footage("short.mov")));
  HWND box = Box(20000);
  ASSERT_NE(box, nullptr) << "the movie cut short brought no message";
  WaitForWindowToShow(box);
  Shot("movie-cut-short");
  const std::string text = ChildTexts(box);
  EXPECT_NE(text.find("[The movie is cut short after frame 11: the 11 frames it holds are "
                      "imported.\r\rmovie \""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("short.mov\": the file ends inside frame 12]"), std::string::npos) << text;
  EXPECT_EQ(VisibleChildTitled(box, "Cancel"), nullptr) << "OK alone: " << text;
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([box] { return IsWindow(box) ? nullptr : HWND(1); }, 5000), nullptr);
  mBin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 15000);
  ASSERT_NE(mBin, nullptr) << "no project window; box: " << ChildTexts(NoBox());
  SetWindowPos(mBin, nullptr, 10, 10, 560, 300, SWP_NOZORDER);
  WaitForProgramIdle(mVistrel);
  Shot("movie-cut-short-imported");
  HWND clipWindow = OpenRow(mBin, 1);
  ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no window";
  EXPECT_EQ(WindowText(clipWindow).rfind("short.mov", 0), 0u) << WindowText(clipWindow);
}

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
