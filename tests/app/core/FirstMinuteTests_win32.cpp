// What a new user meets in the first minute, under Wine on a 1024 x 768 desktop of its own (Wine's
// desktop window manages the frames there, as a window manager would): palettes that stay above
// the frame and inside the screen, a maximised document that can be restored, the About box and
// its keys, a second start with a relative path, the messages for files that cannot be opened, and
// the keys that quit. Input is real (SendInput) wherever the program reads the mouse or keys.
// Screenshots go to first-minute-*.bmp in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "media/SequenceName.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kProjectData = VISTREL_PROJECT_DATA;
const std::string kMediaData = VISTREL_MEDIA_DATA;
constexpr char kDesktopName[] = "VistrelFirstMinute";
constexpr char kDesktopSize[] = "1024x768";

// A folder of this test's own, with its own copy of the program: the program keeps its
// preferences beside itself, and the palettes' places must not come from another test's run.
std::string WorkFolder() { return FullPath(kShotFolder + "/first-minute"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/first-minute-" + name + ".bmp")) << name;
}

// ---- pixels on the screen

// An image as 0xRRGGBB values, top row first.
struct Pixels {
  int width = 0, height = 0;
  std::vector<UInt32> rgb;
  UInt32 At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

// What ImageMagick read from the picture (still.rgba: RGBA bytes, 12 x 6).
Pixels StillPixels() {
  const std::string bytes = FileBytes(FullPath(kMediaData + "/footage/still.rgba"));
  Pixels p{12, 6, {}};
  for (size_t i = 0; i + 3 < bytes.size() && p.rgb.size() < 72; i += 4)
    p.rgb.push_back(UInt32(UInt8(bytes[i])) << 16 | UInt32(UInt8(bytes[i + 1])) << 8 |
                    UInt8(bytes[i + 2]));
  return p;
}

// The first frame of anim.avi, which ffmpeg wrote uncompressed (BGR, its height's sign giving the
// row order) with the movie's frames: read here without the program's readers.
Pixels AviFirstFrame() {
  const std::string a = FileBytes(FullPath(kMediaData + "/footage/anim.avi"));
  auto le32 = [&a](size_t at) {
    return SInt32(UInt32(UInt8(a[at])) | UInt32(UInt8(a[at + 1])) << 8 |
                  UInt32(UInt8(a[at + 2])) << 16 | UInt32(UInt8(a[at + 3])) << 24);
  };
  Pixels p;
  const size_t format = a.find("strf"), movie = a.find("movi");
  if (format == std::string::npos || movie == std::string::npos) return p;
  const size_t chunk = a.find("00dc", movie);
  if (chunk == std::string::npos) return p;
  p.width = le32(format + 12);
  const SInt32 height = le32(format + 16);
  p.height = height < 0 ? -height : height;
  const size_t row = (size_t(p.width) * 3 + 3) / 4 * 4;
  if (chunk + 8 + row * size_t(p.height) > a.size()) return Pixels{};
  for (int y = 0; y < p.height; ++y) {
    const size_t at = chunk + 8 + row * size_t(height < 0 ? y : p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      const size_t b = at + size_t(x) * 3;
      p.rgb.push_back(UInt32(UInt8(a[b + 2])) << 16 | UInt32(UInt8(a[b + 1])) << 8 | UInt8(a[b]));
    }
  }
  return p;
}

// The screen inside a window's client area.
Pixels ClientPixels(HWND window) {
  const ScreenCapture shot = CaptureClientArea(window);
  Pixels p{shot.width, shot.height, {}};
  if (p.width <= 0 || p.height <= 0) return Pixels{};
  p.rgb.assign(shot.words.begin(), shot.words.end());
  for (UInt32& v : p.rgb) v &= 0xFFFFFF;
  return p;
}

// Where the whole image shows pixel for pixel inside the window's client area; false when nowhere.
bool FindImage(const Pixels& screen, const Pixels& image, POINT* at) {
  if (image.rgb.empty()) return false;
  for (int y = 0; y + image.height <= screen.height; ++y)
    for (int x = 0; x + image.width <= screen.width; ++x) {
      bool same = true;
      for (int v = 0; v < image.height && same; ++v)
        for (int u = 0; u < image.width && same; ++u)
          same = screen.At(x + u, y + v) == image.At(u, v);
      if (same) {
        *at = POINT{x, y};
        return true;
      }
    }
  return false;
}

// ---- real input (tests/app/core/RealInput_win32.h)

// A menu open on the screen (Windows' menu window class).
HWND OpenMenu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// ---- the program

struct PaletteRow {
  const char* title;
  WORD command;
};
const PaletteRow kPalettes[] = {
    {"Tools", 1790},        {"Player", 5000},      {"Info", 1357},           {"Rotospline", 1359},
    {"Tool Options", 1791}, {"Super Clone", 1904}, {"Motion Tracker", 1905}, {"Color", 6001},
};

class FirstMinute : public ::testing::Test {
 protected:
  // Starts the program with the arguments and waits for its frame and the MDI client.
  void StartVistrel(const std::string& arguments = std::string(),
                    StartPalettes palettes = StartPalettes::Hidden) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), arguments, WorkFolder().c_str(), palettes);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      // A menu left open by a failed step holds the program's input.
      for (int i = 0; i < 3 && OpenMenu() != nullptr; ++i) Chord({VK_ESCAPE});
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  void Command(WORD command) { PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(command, 0), 0); }
  HWND Palette(const char* title) { return FindWindowOf(mVistrel, "LFloaterClass", title); }
  HWND VisiblePalette(const char* title) {
    return FindVisibleWindowOf(mVistrel, "LFloaterClass", title);
  }
  HWND WaitForBox() { return WaitForQuestion(mVistrel, 10000); }
  HWND WaitForLoadClip() {
    return WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Load Clip"); },
                   10000);
  }
  // A button of one of the program's dialogs pressed with the pointer, again when a press under
  // load is lost; true once the dialog is gone.
  bool PressButton(HWND dialog, const char* button) {
    HWND control = VisibleChildTitled(dialog, button);
    if (control == nullptr) return false;
    for (int tries = 0; tries < 3; ++tries) {
      RECT r{};
      GetWindowRect(control, &r);
      const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ArriveAt(at);
      MouseAt(at, MOUSEEVENTF_LEFTDOWN);
      MouseAt(at, MOUSEEVENTF_LEFTUP);
      if (WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 3000))
        return true;
    }
    return false;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

RECT RectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The window a click at that point would reach, taken to its top-level window.
HWND TopWindowAt(int x, int y) {
  HWND w = WindowFromPoint(POINT{x, y});
  return w != nullptr ? GetAncestor(w, GA_ROOT) : nullptr;
}

int CALLBACK CountFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// Caption buttons and the system menu draw their glyphs with the Marlett font.
bool HasFont(const char* face) {
  LOGFONTA font{};
  font.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  int count = 0;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExA(screen, &font, CountFont, reinterpret_cast<LPARAM>(&count), 0);
  ReleaseDC(nullptr, screen);
  return count > 0;
}

// A user's first start: the standard palettes shown where the program puts them, the others
// shown from the Windows menu at the places it keeps for them.
TEST_F(FirstMinute, PalettesStayInsideTheScreenAboveTheFrameAndClearOfItsMenuBar) {
  EXPECT_TRUE(HasFont("Marlett")) << "no Marlett: caption buttons show letters";
  ASSERT_TRUE(CopyProgram());
  StartVistrel(std::string(), StartPalettes::AsAUser);
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); });
  ASSERT_NE(bin, nullptr) << "no project window";
  WaitForProgramIdle(mVistrel);
  for (const auto& palette : kPalettes)
    if (VisiblePalette(palette.title) == nullptr) Command(palette.command);
  for (const auto& palette : kPalettes)
    ASSERT_NE(WaitFor([&] { return VisiblePalette(palette.title); }, 10000), nullptr)
        << palette.title;
  WaitForProgramToRest(mVistrel, mFrame);  // the palettes in their places
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  POINT clientTop{0, 0};
  ClientToScreen(mFrame, &clientTop);  // the bottom of the menu bar
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  // Every palette's caption, close box included, is its own: no other window lies over it, and
  // the screen shows the palette there, not the frame's grey workspace (the desktop's stacking
  // can differ from the window list).
  HDC screen = GetDC(nullptr);
  const COLORREF workspace = GetSysColor(COLOR_APPWORKSPACE);
  // The first palette whose caption is not free, with what covers it; empty when all are.
  auto coveredCaption = [&]() -> std::string {
    for (const auto& palette : kPalettes) {
      HWND w = Palette(palette.title);
      const RECT r = RectOf(w);
      const int y = r.top + caption / 2 + 2;
      if (TopWindowAt(r.right - caption / 2 - 4, y) != w)
        return std::string(palette.title) + "'s close box is covered";
      if (TopWindowAt((r.left + r.right) / 2, y) != w)
        return std::string(palette.title) + "'s caption is covered";
      if (GetPixel(screen, (r.left + r.right) / 2, y) == workspace ||
          GetPixel(screen, r.left + 6, (r.top + r.bottom) / 2) == workspace)
        return std::string(palette.title) + " is hidden";
    }
    // The project window's caption too, from its left end to its close box.
    const RECT b = RectOf(bin);
    const int y = b.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x : {b.left + 8, (b.left + b.right) / 2, b.right - 10}) {
      HWND hit = WindowFromPoint(POINT{x, y});
      if (hit != bin && !IsChild(bin, hit))
        return "the project window's caption is covered at " + std::to_string(x) + ", " +
               std::to_string(y) + " by " + WindowText(GetAncestor(hit, GA_ROOT));
    }
    return "";
  };
  // A loaded machine may not have drawn the palettes yet, nor restacked them after a click.
  auto captionsAreFree = [&](const char* when) {
    WaitFor([&] { return coveredCaption().empty() ? mFrame : HWND(nullptr); }, 5000);
    EXPECT_EQ(coveredCaption(), "") << when;
  };
  for (const auto& palette : kPalettes) {
    const RECT r = RectOf(Palette(palette.title));
    EXPECT_GE(r.left, work.left) << palette.title;
    EXPECT_LE(r.right, work.right) << palette.title;
    EXPECT_LE(r.bottom, work.bottom) << palette.title;
    EXPECT_GE(r.top, clientTop.y) << palette.title << " covers the menu bar";
  }
  captionsAreFree("at first");
  Shot("palettes");

  // A click on the frame's empty area, then on its menu bar's, brings the frame forward under
  // the palettes, never over them.
  Click(650, 650);
  captionsAreFree("after a click on the frame");
  Click(700, clientTop.y - GetSystemMetrics(SM_CYMENU) / 2);
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  captionsAreFree("after a click on the menu bar");
  for (const auto& palette : kPalettes)
    EXPECT_TRUE(IsWindowVisible(Palette(palette.title))) << palette.title;
  Shot("after-click");
  ReleaseDC(nullptr, screen);
}

TEST_F(FirstMinute, AMaximisedDocumentIsRestoredByTheMenuBarButtonAndBySystemMenuRestore) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); });
  ASSERT_NE(bin, nullptr);
  const RECT before = RectOf(bin);
  auto maximise = [&] {
    SendMessageA(mClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(bin), 0);
    return WaitFor([bin] { return IsZoomed(bin) ? bin : nullptr; }, 5000) != nullptr;
  };
  auto restored = [bin] {
    return WaitFor([bin] { return IsZoomed(bin) ? nullptr : bin; }, 5000) != nullptr;
  };
  ASSERT_TRUE(maximise());
  Shot("maximised");
  // The document's restore button, second from the right at the menu bar's end (buttons a little
  // narrower than the bar is high).
  POINT clientTopRight{0, 0};
  RECT client;
  GetClientRect(mFrame, &client);
  clientTopRight.x = client.right;
  ClientToScreen(mFrame, &clientTopRight);
  const int button = GetSystemMetrics(SM_CYMENU);
  const RECT frame = RectOf(mFrame);
  Click((frame.left + frame.right) / 2,
        frame.top + 12);  // the frame's caption: the program comes forward
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  WaitForWindowToShow(mFrame);
  // Wine's menu tracking now and then ends before the button comes up when the click follows
  // the frame's activation closely (the trace shows the press, then the tracking ending with no
  // release); a second click is what a user would make.
  const int restoreX = clientTopRight.x - button - 2, restoreY = clientTopRight.y - button / 2 - 1;
  Click(restoreX, restoreY);
  if (!restored()) Click(restoreX, restoreY);
  EXPECT_TRUE(restored()) << "the restore button did not restore the document";
  EXPECT_EQ(RectOf(bin).right - RectOf(bin).left, before.right - before.left);
  Shot("restored");

  // Restore, the first item of the document's system menu (its icon at the menu bar's start).
  ASSERT_TRUE(maximise());
  POINT clientTopLeft{0, 0};
  ClientToScreen(mFrame, &clientTopLeft);
  Click(clientTopLeft.x + button / 2, clientTopLeft.y - button / 2);
  ASSERT_NE(WaitFor(OpenMenu, 5000), nullptr) << "the document's system menu did not open";
  if (HWND menu = OpenMenu()) WaitForSettledScreen(RectOf(menu));
  Shot("system-menu");
  Click(clientTopLeft.x + 2 * button, clientTopLeft.y + button / 2 + 3);
  EXPECT_TRUE(restored()) << "Restore in the system menu did not restore the document";
}

TEST_F(FirstMinute, TheAboutBoxClosesOnEscapeAndOnEnter) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  struct Key {
    WORD key;
    const char* name;
  };
  for (const Key& k : {Key{VK_ESCAPE, "Escape"}, Key{VK_RETURN, "Enter"}}) {
    Command(101);
    HWND about = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 10000);
    ASSERT_NE(about, nullptr) << "no About window";
    WaitForWindowToShow(about);
    if (k.key == VK_ESCAPE) Shot("about");
    Chord({k.key});
    EXPECT_NE(WaitFor(
                  [this] {
                    return FindWindowOf(mVistrel, "LDialogClass") == nullptr ? HWND(1) : nullptr;
                  },
                  5000),
              nullptr)
        << "the About box stayed after " << k.name;
    EXPECT_NE(WaitFor([this] { return IsWindowEnabled(mFrame) ? mFrame : nullptr; }, 5000),
              nullptr);
  }
}

// A copy of a fixture project in the work folder's projects folder.
std::string CopyProject(const std::string& name) {
  const std::string folder = WorkFolder() + "\\projects";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path = folder + "\\" + name;
  EXPECT_TRUE(CopyFileA(FullPath(kProjectData + "/known-v4.cpj").c_str(), path.c_str(), FALSE))
      << path;
  return path;
}

TEST_F(FirstMinute, ASecondStartHandsOverARelativePathAndBringsAMaximisedFrameBack) {
  ASSERT_TRUE(CopyProgram());
  CopyProject("relative.cpj");
  StartVistrel();
  PostMessageA(mFrame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_NE(WaitFor([this] { return IsZoomed(mFrame) ? mFrame : nullptr; }, 5000), nullptr);
  {
    Process second;
    StartProgram(second, Program(), "relative.cpj", (WorkFolder() + "\\projects").c_str());
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), 0u);
  }
  // Opened from the second start's folder, titled by its file's name (the name inside it is
  // "known.cpj"), with the frame restored.
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "relative.cpj"); }, 10000);
  EXPECT_NE(bin, nullptr) << "box: " << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_FALSE(IsZoomed(mFrame)) << "the maximised frame was not restored";
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));

  // Save As is there for the opened project: its key brings the save dialog.
  Click((RectOf(mFrame).left + RectOf(mFrame).right) / 2,
        RectOf(mFrame).top + 12);  // the frame's caption
  // Keys reach the program only once the click has brought its frame forward.
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  Chord({VK_CONTROL, VK_SHIFT, 'S'});
  HWND save = WaitForBox();
  ASSERT_NE(save, nullptr) << "Save As brought no dialog";
  WaitForWindowToShow(save);
  Shot("save-as");
  Chord({VK_ESCAPE});
  EXPECT_NE(
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "#32770") ? nullptr : HWND(1); }, 5000),
      nullptr);
  EXPECT_NE(FindChildTitled(mClient, "relative.cpj"), nullptr);
}

// The text of the message box up now, after its OK: the boxes come one after the other.
std::string TakeBoxText(Process& vistrel, const std::string& shot) {
  HWND box = WaitForQuestion(vistrel, 10000);
  if (box == nullptr) return "(no box)";
  WaitForWindowToShow(box);
  const std::string text = ChildTexts(box);
  Shot(shot);
  Chord({VK_RETURN});
  WaitFor([box] { return IsWindow(box) ? nullptr : HWND(1); }, 5000);
  return text;
}

TEST_F(FirstMinute, FilesThatCannotBeOpenedSaySoEachByName) {
  ASSERT_TRUE(CopyProgram());
  // A project whose first frame tag is damaged, and a picture while no importer exists.
  const std::string damaged = CopyProject("damaged.cpj");
  {
    FILE* file = std::fopen(damaged.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 12, SEEK_SET);
    std::fwrite("XXXX", 1, 4, file);
    std::fclose(file);
    FILE* picture = std::fopen((WorkFolder() + "\\projects\\picture.png").c_str(), "wb");
    ASSERT_NE(picture, nullptr);
    std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, picture);
    std::fclose(picture);
    // An OMF file: 8 bytes, then a big-endian container label whose table of contents is those 8.
    FILE* omf = std::fopen((WorkFolder() + "\\projects\\take.omf").c_str(), "wb");
    ASSERT_NE(omf, nullptr);
    // Magic, flags, buffer size, version 2.0, table of contents offset and size.
    const char bytes[] =
        "OMFI\0\0\0\0"
        "\xA4\x43\x4D\xA5\x48\x64\x72\xD7"
        "\0\0\0\x01\0\x02\0\0"
        "\0\0\0\0\0\0\0\x08";
    std::fwrite(bytes, 1, sizeof bytes - 1, omf);
    std::fclose(omf);
  }
  StartVistrel(
      "projects\\missing.cpj projects\\picture.png projects\\take.omf projects\\damaged.cpj");
  const std::string missing = TakeBoxText(mVistrel, "message-missing");
  EXPECT_NE(missing.find("Error! The file was not found."), std::string::npos) << missing;
  EXPECT_NE(missing.find(WorkFolder() + "\\projects\\missing.cpj"), std::string::npos) << missing;
  const std::string picture = TakeBoxText(mVistrel, "message-picture");
  EXPECT_NE(picture.find("Error, could not open picture.png"), std::string::npos) << picture;
  // The container's table of contents is damaged: the file is refused with where it fails.
  const std::string omf = TakeBoxText(mVistrel, "message-omf");
  EXPECT_NE(omf.find("Error, could not open take.omf"), std::string::npos) << omf;
  EXPECT_NE(omf.find("OMF file \"take.omf\": Bento container: table of contents: code 0x4F at "
                     "byte 0, 1 to 26 read"),
            std::string::npos)
      << omf;
  const std::string project = TakeBoxText(mVistrel, "message-damaged");
  EXPECT_NE(project.find("The project file \"damaged.cpj\" is damaged and cannot be opened."),
            std::string::npos)
      << project;
  for (const std::string& text : {missing, picture, omf, project})
    EXPECT_EQ(text.find("Warning: error detected"), std::string::npos) << text;
  WaitForProgramToRest(mVistrel, mFrame);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  // What is left is the project that was open, the first untitled one, not a new one.
  EXPECT_NE(WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 5000),
            nullptr);
  EXPECT_NE(FindChildTitled(mClient, "Untitled Project-1"), nullptr);
  EXPECT_EQ(FindChildTitled(mClient, "Untitled Project-2"), nullptr);
}

// Footage made by ffmpeg and ImageMagick, named on the command line or chosen through File > Import
// Footage..., becomes clips of the project: no message, and the saved project holds each clip with
// its footage's size, frame count, rate and type.
TEST_F(FirstMinute, ImportedFootageBecomesClipsOfTheSavedProject) {
  ASSERT_TRUE(CopyProgram());
  const std::string folder = WorkFolder() + "\\footage";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> names = {"anim.mov", "anim.avi", "still.pict"};
  for (int n = 1; n <= 10; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "seq%04d.png", n);
    names.push_back(name);
  }
  for (const std::string& name : names)
    ASSERT_TRUE(CopyFileA(FullPath(kMediaData + "/footage/" + name).c_str(),
                          (folder + "\\" + name).c_str(), FALSE))
        << name;
  const std::string saved = folder + "\\imported.cpj";
  DeleteFileA(saved.c_str());
  StartVistrel("footage\\anim.mov footage\\anim.avi footage\\seq0004.png footage\\still.pict");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 10000);
  ASSERT_NE(bin, nullptr);
  // Each opens in its window once its load dialog is confirmed.
  for (const char* name : {"anim.mov", "anim.avi", "seq0004.png", "still.pict"}) {
    HWND load = WaitForLoadClip();
    ASSERT_NE(load, nullptr) << "no load dialog for " << name << "; box "
                             << ChildTexts(FindDialogOf(mVistrel));
    if (std::string(name) == "anim.mov") Shot("load-clip");
    ASSERT_TRUE(PressButton(load, "OK")) << name;
    EXPECT_NE(WaitFor([&] { return FindChildTitled(mClient, name); }, 10000), nullptr)
        << "no window of " << name;
  }
  WaitForProgramToRest(mVistrel, mFrame);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Shot("imported-footage");

  // The clip windows of the movie and of the picture show their first frames pixel for pixel:
  // the picture as ImageMagick reads it, the movie as the uncompressed AVI ffmpeg made with it.
  const struct {
    const char* name;
    Pixels image;
  } shown[] = {{"still.pict", StillPixels()}, {"anim.mov", AviFirstFrame()}};
  for (const auto& c : shown) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.image.rgb.size(), size_t(c.image.width) * size_t(c.image.height));
    ASSERT_FALSE(c.image.rgb.empty());
    HWND window = FindChildTitled(mClient, c.name);
    ASSERT_NE(window, nullptr);
    SendMessageA(mClient, WM_MDIACTIVATE, WPARAM(window), 0);
    POINT at{-1, -1};
    WaitFor(
        [&] {
          RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          return FindImage(ClientPixels(window), c.image, &at) ? window : nullptr;
        },
        8000);
    EXPECT_GE(at.x, 0) << "the frame's pixels are nowhere in the window";
    if (std::string(c.name) == "anim.mov") {
      RECT frame = RectOf(mFrame);
      EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/import-pixels.png", frame));
    }
  }

  // File > Open of a picture with alpha: its load dialog's Invert Alpha, and the alpha channel
  // (Ctrl+4) shows the file's alpha inverted: the solid left half clear, the right half's 64
  // as 191. The copy's own digit numbers its one frame 1 (the work folder's digits would
  // otherwise), so the window's frame caption reads as before.
  ASSERT_TRUE(CopyFileA(FullPath(kMediaData + "/footage/matte.png").c_str(),
                        (folder + "\\matte1.png").c_str(), FALSE));
  Click((RectOf(mFrame).left + RectOf(mFrame).right) / 2, RectOf(mFrame).top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  Chord({VK_CONTROL, 'O'});
  HWND opened = WaitForBox();
  ASSERT_NE(opened, nullptr) << "Open brought no dialog";
  WaitForWindowToShow(opened);
  const std::string matte = folder + "\\matte1.png";
  if (!SetDlgItemTextA(opened, 0x47C, matte.c_str())) SetDlgItemTextA(opened, 0x480, matte.c_str());
  Chord({VK_RETURN});
  HWND load = WaitForLoadClip();
  ASSERT_NE(load, nullptr) << "Open of footage brought no load dialog; box "
                           << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(load);
  HWND invert = nullptr;
  for (int tries = 0; tries < 3 && invert == nullptr; ++tries) {
    HWND section = VisibleChildTitled(load, "Clip Settings");
    ASSERT_NE(section, nullptr) << ChildTexts(load);
    RECT r{};
    GetWindowRect(section, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    invert = WaitFor([load] { return VisibleChildTitled(load, "Invert Alpha"); }, 3000);
  }
  ASSERT_NE(invert, nullptr) << "the clip section did not open: " << ChildTexts(load);
  for (int tries = 0; tries < 3 && SendMessageA(invert, BM_GETCHECK, 0, 0) != BST_CHECKED;
       ++tries) {
    RECT r{};
    GetWindowRect(invert, &r);
    const POINT at{r.left + 8, (r.top + r.bottom) / 2};
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitFor([invert] { return SendMessageA(invert, BM_GETCHECK, 0, 0) ? invert : nullptr; }, 2000);
  }
  EXPECT_EQ(SendMessageA(invert, BM_GETCHECK, 0, 0), BST_CHECKED);
  Shot("load-clip-invert-alpha");
  ASSERT_TRUE(PressButton(load, "OK"));
  HWND matteWindow = WaitFor([this] { return FindChildTitled(mClient, "matte1.png"); }, 10000);
  ASSERT_NE(matteWindow, nullptr) << "OK opened no window; box "
                                  << ChildTexts(FindDialogOf(mVistrel));
  WaitForProgramToRest(mVistrel, mFrame);  // the clip window opened and active
  Chord({VK_CONTROL, '4'});
  // Counted over the window's client area: the canvas around the image has neither grey.
  auto countGreys = [matteWindow](int& clear, int& inverted, int& asRead) {
    clear = inverted = asRead = 0;
    RECT c{};
    GetClientRect(matteWindow, &c);
    HDC screen = GetDC(nullptr);
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) {
        POINT p{x, y};
        ClientToScreen(matteWindow, &p);
        const COLORREF got = GetPixel(screen, p.x, p.y);
        if (got == RGB(191, 191, 191)) ++inverted;
        if (got == RGB(64, 64, 64)) ++asRead;
        if (got == RGB(0, 0, 0)) ++clear;
      }
    ReleaseDC(nullptr, screen);
  };
  int clear = 0, inverted = 0, asRead = 0;
  WaitFor(
      [&] {
        countGreys(clear, inverted, asRead);
        return inverted >= 32 * 32 ? matteWindow : nullptr;
      },
      5000);
  Shot("matte-alpha-inverted");
  EXPECT_EQ(inverted, 32 * 32) << "the right half's alpha 64, inverted";
  EXPECT_EQ(asRead, 0) << "alpha shown as the file has it";
  EXPECT_GE(clear, 32 * 32) << "the left half's solid alpha, inverted";

  // File > Import Footage... by its keys, and a picture named as a PNG chosen in the system's
  // open dialog as "PICT" from its type list (the "Open File As :" format): read as a PNG it
  // would be refused with a message.
  ASSERT_TRUE(CopyFileA(FullPath(kMediaData + "/footage/still.pict").c_str(),
                        (folder + "\\picked.png").c_str(), FALSE));
  Click((RectOf(mFrame).left + RectOf(mFrame).right) / 2, RectOf(mFrame).top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  Chord({VK_MENU, 'F'});
  WaitFor(OpenMenu, 5000);
  Chord({'I'});
  HWND open = WaitForBox();
  ASSERT_NE(open, nullptr) << "Import Footage brought no dialog";
  WaitForWindowToShow(open);
  HWND types = GetDlgItem(open, 0x470);  // cmb1, the dialog's type list
  ASSERT_NE(types, nullptr);
  int pict = -1;
  std::string entries;
  const int typeCount = int(SendMessageA(types, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < typeCount; ++i) {
    // Wide: the dialog is another program's, and its list keeps its texts as UTF-16.
    wchar_t text[256] = {0};
    if (SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 255)
      SendMessageW(types, CB_GETLBTEXT, i, LPARAM(text));
    std::string entry;
    for (const wchar_t* c = text; *c != 0; ++c) entry += char(*c < 128 ? *c : '?');
    if (entry.rfind("PICT", 0) == 0) pict = i;
    entries += entry + "; ";
  }
  ASSERT_GT(pict, 0) << "type list: " << entries;
  EXPECT_EQ(SendMessageA(types, CB_GETCURSEL, 0, 0), 0) << "the box starts off: All files";
  // A click that was lost leaves the list closed: Enter would then press Open.
  HWND dropped = nullptr;
  for (int attempt = 0; attempt < 3 && dropped == nullptr; ++attempt) {
    Click((RectOf(types).left + RectOf(types).right) / 2,
          (RectOf(types).top + RectOf(types).bottom) / 2);
    dropped = WaitFor(
        [types] { return SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0) ? types : nullptr; }, 3000);
  }
  ASSERT_NE(dropped, nullptr) << "the type list did not open";
  Chord({VK_HOME});
  for (int i = 0; i < pict; ++i) Chord({VK_DOWN});
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor(
                [types, pict] {
                  return SendMessageA(types, CB_GETCURSEL, 0, 0) == pict &&
                                 !SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0)
                             ? types
                             : nullptr;
                },
                5000),
            nullptr);
  Shot("import-dialog");
  const std::string picked = folder + "\\picked.png";
  if (!SetDlgItemTextA(open, 0x47C, picked.c_str())) SetDlgItemTextA(open, 0x480, picked.c_str());
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([open] { return IsWindow(open) ? nullptr : HWND(1); }, 5000), nullptr);
  WaitForProgramToRest(mVistrel, mFrame);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(mVistrel));

  // The project's Save As: its window in front, not a clip's, whose Save As would save the clip.
  {
    const POINT caption{RectOf(bin).left + 60, RectOf(bin).top + 10};
    ArriveAt(caption);
    MouseAt(caption, MOUSEEVENTF_LEFTDOWN);
    MouseAt(caption, MOUSEEVENTF_LEFTUP);
    EXPECT_NE(WaitFor(
                  [this, bin] {
                    return HWND(SendMessageA(mClient, WM_MDIGETACTIVE, 0, 0)) == bin ? bin
                                                                                     : nullptr;
                  },
                  5000),
              nullptr)
        << "the project's window did not come to the front";
  }
  Chord({VK_CONTROL, VK_SHIFT, 'S'});
  HWND save = WaitForBox();
  ASSERT_NE(save, nullptr) << "Save As brought no dialog";
  WaitForWindowToShow(save);
  // The file name box of the system's save dialog (cmb13, or edt1 in the older style).
  if (!SetDlgItemTextA(save, 0x47C, saved.c_str())) SetDlgItemTextA(save, 0x480, saved.c_str());
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES ? HWND(1)
                                                                                      : nullptr;
                },
                10000),
            nullptr)
      << ChildTexts(FindDialogOf(mVistrel));
  WaitForProgramToRest(mVistrel, mFrame);  // the file written whole
  std::string bytes;
  {
    FILE* file = std::fopen(saved.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      bytes.append(buffer, got);
    std::fclose(file);
  }
  // Each clip's record in the object stream: its name, three time ranges (loaded, in and out,
  // frames), the port's pixel format and four words, the frame rectangle, ..., the time scale
  // and a frame's duration; its footage type follows in its file-type row.
  auto u32 = [&bytes](size_t at) {
    UInt32 v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | UInt8(bytes[at + i]);
    return v;
  };
  auto u16 = [&bytes](size_t at) { return UInt16(UInt8(bytes[at]) << 8 | UInt8(bytes[at + 1])); };
  const struct {
    const char* name;
    OSType type;
    UInt32 frames;
    UInt16 width, height;
    UInt32 fps;
  } clips[] = {{"anim.mov", 'MooV', 10, 16, 8, 10},    {"anim.avi", 'VfW ', 10, 16, 8, 10},
               {"seq0004.png", 'PNGf', 10, 16, 8, 30}, {"still.pict", 'PICT', 1, 12, 6, 30},
               {"picked.png", 'PICT', 1, 12, 6, 30},   {"matte1.png", 'PNGf', 1, 64, 32, 30}};
  // A still's one frame is numbered by the last digits of its path, here a folder's (the build's
  // "win64"); the other clips' first frame is 1.
  const auto stillNumber = [&](const std::string& name) {
    const std::string path = folder + "\\" + name;
    Str255 spelled;
    spelled[0] = UInt8(std::min<size_t>(path.size(), 255));
    std::memcpy(spelled + 1, path.data(), spelled[0]);
    NameBreakdownRecord parts;
    return NameBreakdownRecord::Parse(spelled, parts, 0) ? UInt32(parts.number) : 1u;
  };
  for (const auto& c : clips) {
    const std::string name(c.name);
    const UInt32 first = c.frames == 1 ? stillNumber(name) : 1u;
    std::string key(4, '\0');
    key[3] = char(name.size());
    key += name;
    const size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos) << name << " is not in the saved project";
    const size_t p = at + key.size();
    ASSERT_LT(p + 140, bytes.size());
    ASSERT_EQ(bytes.substr(p + 8, 4), "TimR") << name;
    EXPECT_EQ(u32(p + 82 + 29), first) << name;
    EXPECT_EQ(u32(p + 82 + 33), first + c.frames - 1) << name;
    const size_t rect = p + 135;
    EXPECT_EQ(u16(rect + 6), c.width) << name;
    EXPECT_EQ(u16(rect + 4), c.height) << name;
    const UInt32 duration = u32(rect + 36);
    ASSERT_NE(duration, 0u) << name;
    EXPECT_EQ(u32(rect + 32) / duration, c.fps) << name;
    const size_t row = bytes.find("ioty", p);
    ASSERT_NE(row, std::string::npos) << name;
    EXPECT_EQ(u32(row + 20), c.type) << name;
  }
}

TEST_F(FirstMinute, CtrlQAndAltF4Quit) {
  ASSERT_TRUE(CopyProgram());
  for (const bool altF4 : {false, true}) {
    StartVistrel();
    WaitForWindowToShow(mFrame);
    Click((RectOf(mFrame).left + RectOf(mFrame).right) / 2, RectOf(mFrame).top + 12);
    if (!altF4) {
      // The File menu as the keyboard opens it: commands without their dialogs yet are greyed.
      Chord({VK_MENU, 'F'});
      if (HWND menu = WaitFor(OpenMenu, 5000)) WaitForSettledScreen(RectOf(menu));
      Shot("file-menu");
      Chord({VK_ESCAPE});
      Chord({VK_ESCAPE});
      Chord({VK_CONTROL, 'Q'});
    } else {
      Chord({VK_MENU, VK_F4});
    }
    EXPECT_EQ(mVistrel.WaitForExit(10000), 0u) << (altF4 ? "Alt+F4" : "Ctrl+Q") << " did not quit";
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
    mVistrel.ok = false;
  }
}

// The client point (x, y) of a palette, on the screen.
POINT OnScreen(HWND palette, int x, int y) {
  POINT p{x, y};
  ClientToScreen(palette, &p);
  return p;
}

// An edit's text, asked of the edit itself (another process's edit keeps it from GetWindowText).
std::string EditText(HWND edit) {
  char text[256] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                      2000, &length);
  return std::string(text, length);
}

// The native edit of a palette whose client rectangle starts at (left, top).
HWND EditAt(HWND palette, int left, int top) {
  for (HWND child = FindWindowExA(palette, nullptr, "Edit", nullptr); child != nullptr;
       child = FindWindowExA(palette, child, "Edit", nullptr)) {
    RECT r = RectOf(child);
    MapWindowPoints(nullptr, palette, reinterpret_cast<POINT*>(&r), 2);
    if (std::abs(r.left - left) <= 3 && std::abs(r.top - top) <= 3) return child;
  }
  return nullptr;
}

TEST_F(FirstMinute, PalettesShowTheirControlsAndHints) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  Command(1790);  // Tools
  Command(1791);  // Tool Options
  HWND tools = WaitFor([&] { return VisiblePalette("Tools"); }, 10000);
  HWND options = WaitFor([&] { return VisiblePalette("Tool Options"); }, 10000);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(options, nullptr);
  WaitForWindowToShow(tools);
  WaitForWindowToShow(options);

  // Dragging the size caption (client 318, 6 in the tool options) rubs its field from 10 to 20.
  HWND size = EditAt(options, 354, 4);
  ASSERT_NE(size, nullptr) << ChildTexts(options);
  EXPECT_EQ(EditText(size), "10");
  const POINT rub = OnScreen(options, 318 + 14, 6 + 8);
  // A press a loaded machine lost (or the palette took as its activation) leaves the field as it
  // was once the button is up: the drag is made again then.
  for (int attempt = 0; attempt < 3 && EditText(size) == "10"; ++attempt) {
    if (attempt > 0) std::printf("the rub took no drag; dragging again\n");
    ArriveAt(rub);
    MouseAt(rub, MOUSEEVENTF_LEFTDOWN);
    // The program follows the held button in a loop of its own that still answers messages:
    // each step goes once that loop has answered, so it has started and seen the step before.
    WaitForWindowToTake(options);
    for (int dx = 4; dx <= 20; dx += 4) {
      MoveMouse(rub.x + dx, rub.y);
      WaitForWindowToTake(options);
    }
    // The field follows the drag while the button is held; a loaded machine can leave the last
    // step unseen, so it is sent again until the field shows it, before the button comes up.
    for (int tries = 0; tries < 3 && EditText(size) != "20"; ++tries) {
      WaitFor([&] { return EditText(size) == "20" ? size : nullptr; }, 1500);
      if (EditText(size) != "20") {
        MoveMouse(rub.x + 19, rub.y);
        WaitForWindowToTake(options);
        MoveMouse(rub.x + 20, rub.y);
      }
    }
    WaitForWindowToTake(options);  // its loop has seen the last step
    MouseAt(POINT{rub.x + 20, rub.y}, MOUSEEVENTF_LEFTUP);
    WaitForWindowToTake(options);
  }
  EXPECT_NE(WaitFor([&] { return EditText(size) == "20" ? size : nullptr; }, 3000), nullptr)
      << EditText(size);

  // The brush tool (the second button of the fourth row) is chosen by a click; resting on it
  // brings up its hint a second later, 18 pixels below the pointer.
  const POINT brush = OnScreen(tools, 4 + 28 + 14, 4 + 3 * 28 + 14);
  Click(brush.x, brush.y);
  {
    // Chosen, the brush shows a sunken face in the highlight colour; the arrow is raised again.
    HDC screen = GetDC(nullptr);
    const POINT arrow = OnScreen(tools, 4 + 56 + 3, 4 + 7 * 28 + 3);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_NE(WaitFor(
                  [&] {
                    return GetPixel(screen, brush.x - 11, brush.y - 11) == highlight &&
                                   GetPixel(screen, arrow.x, arrow.y) != highlight
                               ? tools
                               : nullptr;
                  },
                  3000),
              nullptr)
        << "the brush was not chosen";
    ReleaseDC(nullptr, screen);
  }
  // A hint that came up before a loaded program took the click was hidden by it and comes again
  // only once the pointer has left the tool (its caption, inside the palette, carries no hint)
  // and rested on it again: so the rest starts from an entry, as a user's second look does. Both
  // moves wait until the pointer reads where they aimed: under load the X server's echo of an
  // earlier move can put it back where it was, off the tool, where no hint comes.
  // The program finds the pane under the pointer where the input put it, which a read of the
  // pointer under Wine can lag (PointerHeldOff: a run has seen it far off the palettes through
  // the whole case, every press still landing); the log says so when it does.
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  const RECT toolsFrame = RectOf(tools);
  const POINT rest{brush.x + 1, brush.y + 1};
  HWND hint = nullptr;
  for (int attempt = 0; attempt < 3 && hint == nullptr; ++attempt) {
    if (attempt > 0) {
      POINT at{};
      GetCursorPos(&at);
      std::printf(
          "no hint after the rest (pointer at %ld, %ld; aimed at %ld, %ld); leaving the "
          "tool and resting again\n",
          at.x, at.y, rest.x, rest.y);
    }
    ArriveAt(POINT{(toolsFrame.left + toolsFrame.right) / 2, toolsFrame.top + caption / 2 + 2});
    WaitForWindowToTake(tools);
    ArriveAt(rest, 0);
    if (PointerHeldOff(rest)) {
      POINT at{};
      GetCursorPos(&at);
      std::printf("the pointer reads %ld, %ld, not the rest's %ld, %ld\n", at.x, at.y, rest.x,
                  rest.y);
    }
    hint = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "VistrelHint"); }, 4000);
  }
  ASSERT_NE(hint, nullptr) << "no hint over the brush tool";
  const RECT at = RectOf(hint);
  EXPECT_EQ(at.top, rest.y + 18);
  EXPECT_EQ(at.left, rest.x);
  RECT area = RectOf(tools);
  const RECT right = RectOf(options);
  area.right = std::max(area.right, std::max(right.right, at.right)) + 4;
  area.top = std::min(area.top, right.top) - 4;
  area.bottom = std::max(area.bottom, at.bottom) + 4;
  WaitForSettledScreen(area);
  EXPECT_TRUE(SaveScreenAreaBmp(kShotFolder + "/palettes-hint.bmp", area));
  // It goes by itself two and a half seconds later, the pointer still on the tool.
  EXPECT_NE(
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "VistrelHint") ? nullptr : tools; }, 5000),
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
