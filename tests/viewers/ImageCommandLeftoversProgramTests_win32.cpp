// The real program under Wine on a desktop of its own, a project whose clip (raw footage written
// here) reopens its window: the Composite dialog's destinations (New Clip, To Disk..., Flatten)
// and the Calculate menu's frame interpolation and frame-time adjustment, driven with real keys
// and clicks; the windows' pixels and the written movie are compared with the engines' results.
// Screenshots go to build/leftovers-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/composite/CompositeBlend.h"
#include "imageops/frameops/FrameOps.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
const std::string kFormatPlugIn = VISTREL_FORMAT_PLUGIN;
constexpr char kDesktopName[] = "VistrelLeftovers";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;

using Frame = std::vector<UInt8>;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/leftovers")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
void Shot(const std::string& name) { SaveScreenShot(kPngFolder + "/leftovers-" + name + ".png"); }

void KeyChord(std::initializer_list<WORD> keys) {
  Chord(keys);
  WaitForForegroundToShow();
}

POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

// The view's size: the window's client less the bars and the bottom strip.
SIZE ViewSize(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  return SIZE{c.right - 16, c.bottom - 32};
}

GrPortPtr PortOf(const Frame& pixels) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, SInt16(kH), SInt16(kW)}, kPixelFormatBGRA, 0, 0);
  StLockPxls lock(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < kH; ++y)
    std::memcpy(base + ptrdiff_t(y) * port->GetRowBytes(), &pixels[size_t(y) * kW * 4],
                size_t(kW) * 4);
  return port;
}

Frame PixelsOf(const GrPortPtr& port) {
  Frame pixels(size_t(kW) * kH * 4);
  StLockPxls lock(port, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < kH; ++y)
    std::memcpy(&pixels[size_t(y) * kW * 4], base + ptrdiff_t(y) * port->GetRowBytes(),
                size_t(kW) * 4);
  return pixels;
}

// Pixels of the shown area whose colour differs from the frame's (alpha is not on the screen);
// the first one described.
int WrongColours(const Frame& shown, int shownWidth, const Frame& want, std::string* first) {
  int wrong = 0;
  const int rows = int(shown.size() / 4) / shownWidth;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < shownWidth; ++x) {
      const UInt8* got = &shown[(size_t(y) * shownWidth + x) * 4];
      const UInt8* expected = &want[(size_t(y) * kW + x) * 4];
      if (std::memcmp(got, expected, 3) == 0 || wrong++ > 0) continue;
      char text[160];
      std::snprintf(text, sizeof text, "(%d, %d) shows %02x%02x%02x, expected %02x%02x%02x", x, y,
                    got[2], got[1], got[0], expected[2], expected[1], expected[0]);
      *first = text;
    }
  return wrong;
}

// The frame's alpha as the alpha display shows it: grey of the alpha byte.
Frame AlphaShown(const Frame& f) {
  Frame out(f.size());
  for (size_t i = 0; i < f.size(); i += 4) out[i] = out[i + 1] = out[i + 2] = f[i + 3];
  return out;
}

// Footage frame `frame` laid by Add at 50 % (weight 127) over itself, as the Composite dialog
// sets it up below; opaque when flattened.
Frame Composited(int frame, bool flatten) {
  const GrPortPtr source = PortOf(FramePixels(kW, kH, frame));
  const GrPortPtr target = PortOf(FramePixels(kW, kH, frame));
  imageops::CompositeRecord record;
  record.mode = imageops::kCompositeAdd;
  record.compKind = imageops::kCompAgainstClip;
  record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 127, true);
  Frame out = PixelsOf(target);
  if (flatten)
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
  struct Search {
    const char* className;
    std::vector<HWND> found;
  } s{className, {}};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM data) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[32] = {};
        if (GetClassNameA(w, name, sizeof name) && _stricmp(name, s->className) == 0)
          s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Item `item` (from 1) of the dialog's popup of `count` items, its menu opened with a click and
// the item clicked; again (at most three times) while the popup shows a lost click.
bool ChoosePopupItem(HWND dialog, int count, int item) {
  HWND popup = nullptr;
  for (HWND p : ChildrenOfClass(dialog, "PopMenu"))
    if (SendMessageA(p, CB_GETCOUNT, 0, 0) == count) popup = p;
  if (popup == nullptr) return false;
  for (int tries = 0; tries < 3 && SendMessageA(popup, CB_GETCURSEL, 0, 0) != item - 1; ++tries) {
    RECT r{};
    GetWindowRect(popup, &r);
    ArriveAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    HWND menu = WaitFor(FrontPopup, 3000);
    if (menu == nullptr) continue;
    RECT m{};
    GetWindowRect(menu, &m);
    const int itemHeight = (m.bottom - m.top) / count;
    const POINT at{(m.left + m.right) / 2, m.top + itemHeight * (item - 1) + itemHeight / 2};
    ArriveAt(at);
    Click(at.x, at.y);
    WaitFor([&] { return FrontPopup() ? nullptr : popup; }, 3000);
  }
  return SendMessageA(popup, CB_GETCURSEL, 0, 0) == item - 1;
}

class LeftoversUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGWorldBudgetForTesting(64u << 20);
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    // The tests' format plug-in, found by the program's scan of its "Plug-ins" at start, only
    // where it is used: it takes the raw footage's type code, which the other tests' clip has.
    const std::string plugIn = WorkFolder() + "\\Plug-ins\\RawFormat.8bi";
    DeleteFileA(plugIn.c_str());
    const bool withPlugIn =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .find("FormatPlugIn") != std::string::npos;
    if (withPlugIn) {
      CreateDirectoryA((WorkFolder() + "\\Plug-ins").c_str(), nullptr);
      ASSERT_TRUE(CopyFileA(kFormatPlugIn.c_str(), plugIn.c_str(), FALSE)) << kFormatPlugIn;
    }
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "leftovers.cpj", "leftovers.vraw", kW, kH, kFrames,
                                 kIn, kOut));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), withPlugIn ? "" : "projects\\leftovers.cpj",
                 WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    if (withPlugIn) return;
    mSource = WaitFor([&] { return FindChildTitled(mClient, "leftovers.vraw"); }, 20000);
    ASSERT_NE(mSource, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int i = 0; i < 8 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  void FocusOn(HWND window) {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  }
  // Alt+A and the access keys `menu` from the in point: the dialog `title` driven by `drive`,
  // shot and confirmed with Return.
  void RunCalculateDialog(const char* name, const std::vector<WORD>& menu, const char* title,
                          const std::function<void(HWND)>& drive) {
    KeyChord({VK_SHIFT, VK_HOME});
    KeyChord({VK_MENU, 'A'});
    for (WORD letter : menu) KeyChord({letter});
    HWND dialog = WaitFor([title] { return FindWindowA(nullptr, title); }, 10000);
    if (dialog == nullptr) Shot(std::string(name) + "-no-dialog");
    ASSERT_NE(dialog, nullptr) << name
                               << " brought no dialog; box: " << ChildTexts(FindDialogOf(mVistrel));
    WaitForWindowToShow(dialog);
    drive(dialog);
    WaitForWindowToShow(dialog);
    Shot(std::string(name) + "-dialog");
    KeyChord({VK_RETURN});
    ASSERT_NE(WaitFor([title] { return FindWindowA(nullptr, title) ? nullptr : HWND(1); }, 10000),
              nullptr)
        << name << ": the dialog stayed";
  }
  void WaitForCommandToEnd() {
    WaitForProgramIdle(mVistrel, 20000);
    WaitForWindowToShow(mFrame);
  }
  // A clip window not among `known`.
  HWND NewWindow(const std::vector<HWND>& known) {
    return WaitFor(
        [&]() -> HWND {
          for (HWND child : MdiChildren(mClient))
            if (std::find(known.begin(), known.end(), child) == known.end() &&
                WindowText(child).find(".cpj") == std::string::npos)
              return child;
          return nullptr;
        },
        20000);
  }
  // The frame the window shows against `want`, waited for (a loaded Wine shows it late).
  void ExpectShown(HWND window, const Frame& want, const std::string& what) {
    const SIZE view = ViewSize(window);
    const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
    std::string first;
    int wrong = 0;
    WaitUntil(
        [&] { return (wrong = WrongColours(ViewPixels(window, w, h), w, want, &first)) == 0; },
        3000);
    EXPECT_EQ(wrong, 0) << what << ": " << first;
  }
  // Frames of a window from Home on, stepped with X.
  void ExpectFrames(HWND window, int count, const std::function<Frame(int)>& want,
                    const std::string& what) {
    KeyChord({VK_HOME});
    for (int k = 1; k <= count; ++k) {
      ExpectShown(window, want(k), what + ", frame " + std::to_string(k));
      KeyChord({'X'});
    }
  }

  // The save dialog up: the type whose name starts with `type` picked by its first letter, the
  // path typed (without the extension the type gives), Return; true once the dialog closed.
  bool AnswerSaveDialog(const char* type, WORD letter, const std::string& path,
                        const std::string& shot) {
    HWND save = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "#32770"); }, 10000);
    EXPECT_NE(save, nullptr) << shot << ": no save dialog";
    if (save == nullptr) return false;
    WaitForWindowToShow(save);
    const auto typeShown = [save] {
      char text[128] = {};
      GetDlgItemTextA(save, 0x470 /* cmb1: the type list */, text, sizeof text);
      return std::string(text);
    };
    if (type != nullptr) {
      Chord({VK_MENU, 'T'});
      for (int i = 0; i < 12 && typeShown().rfind(type, 0) != 0; ++i) Chord({letter});
      EXPECT_EQ(typeShown().rfind(type, 0), 0u) << typeShown();
    }
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Shot(shot);
    Chord({VK_RETURN});
    const bool closed =
        WaitFor([save] { return IsWindowVisible(save) ? nullptr : HWND(1); }, 10000) != nullptr;
    EXPECT_TRUE(closed) << shot << ": " << ChildTexts(FindDialogOf(mVistrel));
    return closed;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mSource = nullptr;
};

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// Composite... three times on the clip, Add at 50 % over itself: New Clip opens a clip of the
// in/out range's composites and leaves the source; To Disk... writes them to the movie chosen in
// the save dialog; Flatten composites the range in place and makes it opaque (the alpha display
// white).
TEST_F(LeftoversUnderWine, TheCompositeDestinationsPutTheCompositesWhereTheySay) {
  FocusOn(mSource);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("composite-new-clip", {'M'}, "Composite", [&](HWND dialog) {
        // 50 typed over the field's selected 100, then
        // "Add": five Ups from the last item.
        KeyChord({'5'});
        KeyChord({'0'});
        const POINT mode = OnScreen(dialog, 184 + 65, 45);
        ArriveAt(mode);
        Click(mode.x, mode.y);
        ASSERT_NE(WaitFor(FrontPopup, 5000), nullptr) << "the Mode pop-up did not open";
        for (int i = 0; i < 5; ++i) KeyChord({VK_UP});
        KeyChord({VK_RETURN});
        WaitFor([] { return FrontPopup() ? nullptr : HWND(1); }, 5000);
        ASSERT_TRUE(ChoosePopupItem(dialog, 4, 3)) << "New Clip not chosen";
      }));
  WaitForCommandToEnd();
  HWND made = NewWindow({mSource});
  ASSERT_NE(made, nullptr) << "New Clip opened no clip window";
  FocusOn(made);
  Shot("composite-new-clip");
  ExpectFrames(
      made, kOut - kIn + 1, [](int k) { return Composited(kIn + k - 1, false); }, "New Clip");
  FocusOn(mSource);
  KeyChord({VK_SHIFT, VK_HOME});
  ExpectShown(mSource, FramePixels(kW, kH, kIn), "the source after New Clip");

  // To Disk...: the save dialog's type QuickTime Movie and the name typed.
  const std::string movie = WorkFolder() + "\\composite.mov";
  DeleteFileA(movie.c_str());
  ASSERT_NO_FATAL_FAILURE(RunCalculateDialog(
      "composite-to-disk", {'M'}, "Composite",
      [&](HWND dialog) { ASSERT_TRUE(ChoosePopupItem(dialog, 4, 4)) << "To Disk... not chosen"; }));
  HWND save = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "#32770"); }, 10000);
  ASSERT_NE(save, nullptr) << "To Disk... brought no save dialog";
  WaitForWindowToShow(save);
  const auto typeShown = [save] {
    char text[128] = {};
    GetDlgItemTextA(save, 0x470 /* cmb1: the type list */, text, sizeof text);
    return std::string(text);
  };
  Chord({VK_MENU, 'T'});
  for (int i = 0; i < 8 && typeShown().rfind("QuickTime Movie", 0) != 0; ++i) Chord({'Q'});
  EXPECT_EQ(typeShown().rfind("QuickTime Movie", 0), 0u) << typeShown();
  Chord({VK_MENU, 'N'});
  Chord({VK_HOME});
  Chord({VK_SHIFT, VK_END});
  TypeText(movie.substr(0, movie.size() - 4));  // the type gives the extension
  Shot("composite-save-dialog");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([save] { return IsWindowVisible(save) ? nullptr : HWND(1); }, 10000), nullptr)
      << ChildTexts(FindDialogOf(mVistrel));
  WaitForCommandToEnd();
  {
    FSSpec spec{};
    FSMakeFSSpecFromPath(movie.c_str(), &spec);
    SInt32 written = 0;
    WaitFor(
        [&]() -> HWND {
          if (GetFileAttributesA(movie.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
          TestMovieReader reader(spec);
          written = reader.Error() == noErr ? reader.CountFrames() : 0;
          return written == kOut - kIn + 1 ? HWND(1) : nullptr;
        },
        60000);
    ASSERT_EQ(written, kOut - kIn + 1) << movie;
    TestMovieReader reader(spec);
    for (int k = 1; k <= written; ++k) {
      const TestFrame got = reader.ReadFrame(k);
      ASSERT_EQ(got.width, kW);
      ASSERT_EQ(got.height, kH);
      const Frame want = Composited(kIn + k - 1, false);
      int wrong = 0;
      for (size_t i = 0; i < want.size(); i += 4)
        wrong += std::memcmp(&got.bgra[i], &want[i], 3) != 0;
      EXPECT_EQ(wrong, 0) << "the movie's frame " << k;
    }
  }
  FocusOn(mSource);
  KeyChord({VK_SHIFT, VK_HOME});
  ExpectShown(mSource, FramePixels(kW, kH, kIn), "the source after To Disk...");

  // Flatten: in place, opaque; frame 1, outside the range, keeps its colours and its alpha.
  ASSERT_NO_FATAL_FAILURE(RunCalculateDialog(
      "composite-flatten", {'M'}, "Composite",
      [&](HWND dialog) { ASSERT_TRUE(ChoosePopupItem(dialog, 4, 2)) << "Flatten not chosen"; }));
  WaitForCommandToEnd();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("composite-flatten");
  for (int frame = kIn; frame <= kOut; ++frame) {
    ExpectShown(mSource, Composited(frame, true), "Flatten, frame " + std::to_string(frame));
    KeyChord({'X'});
  }
  KeyChord({VK_CONTROL, '4'});
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("composite-flatten-alpha");
  ExpectShown(mSource, AlphaShown(Composited(kIn, true)), "Flatten's alpha");
  KeyChord({VK_HOME});
  ExpectShown(mSource, AlphaShown(FramePixels(kW, kH, 1)), "the alpha outside the range");
  KeyChord({VK_CONTROL, VK_OEM_3});
  ExpectShown(mSource, FramePixels(kW, kH, 1), "the colours outside the range");
}

// Calculate > Special Filters > Frame Interpolation... at the in point (2) with its proposal
// (frames 1 and 3, 50 %) makes frame 2 frame 1 blended over frame 3; FrameTime Adjustment... with
// its straight curve makes a new clip of the clip's frames.
TEST_F(LeftoversUnderWine, FrameInterpolationAndFrameTimeAdjustmentFromTheMenu) {
  FocusOn(mSource);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("frame-interpolation", {'S', 'I'}, "Frame Interpolation", [](HWND) {}));
  WaitForCommandToEnd();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("frame-interpolation");
  {
    const GrPortPtr first = PortOf(FramePixels(kW, kH, 1));
    const GrPortPtr target = PortOf(FramePixels(kW, kH, 3));
    const UInt16 w = FrameInterpolationWeight(50);
    CopyPortWithMode(first, target, 32, RGBColor{w, w, w});
    ExpectShown(mSource, PixelsOf(target), "Frame Interpolation's frame 2");
  }
  KeyChord({'X'});
  ExpectShown(mSource, FramePixels(kW, kH, 3), "frame 3 after Frame Interpolation");

  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("frame-time", {'S', 'A'}, "FrameTime Adjustment", [](HWND) {}));
  WaitForCommandToEnd();
  HWND retimed = NewWindow({mSource});
  ASSERT_NE(retimed, nullptr) << "FrameTime Adjustment opened no clip window";
  FocusOn(retimed);
  Shot("frame-time");
  ExpectFrames(
      retimed, 1, [](int) { return FramePixels(kW, kH, 1); }, "FrameTime Adjustment");
  KeyChord({VK_END});
  ExpectShown(retimed, FramePixels(kW, kH, kFrames), "FrameTime Adjustment's last frame");
}

// A new clip saved through the format plug-in (Save A Copy As..., "Vistrel Raw Image Sequence"),
// which answers its options ("VRAW" in a 4-byte handle) for the clip; the project saved with
// Save As... then holds the clip in the form that keeps them, the options after the compression
// settings, before the clip's end.
TEST_F(LeftoversUnderWine, AClipsFormatPlugInOptionsGoIntoTheSavedProject) {
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "Untitled Project-"); }, 20000);
  ASSERT_NE(bin, nullptr);
  // File > New Clip... (Ctrl+N) with its remembered settings.
  FocusOn(bin);
  Chord({VK_CONTROL, 'N'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "New Clip"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Ctrl+N brought no New Clip";
  WaitForWindowToShow(dialog);
  KeyChord({VK_RETURN});
  // The new clip waits in the project window: its row double-clicked (again when a loaded
  // machine took the first click as an activation).
  WaitForCommandToEnd();
  HWND clipWindow = nullptr;
  for (int attempt = 0; attempt < 4 && clipWindow == nullptr; ++attempt) {
    RECT r{};
    GetWindowRect(bin, &r);
    const POINT row{r.left + 94, r.top + 132};
    ArriveAt(row);
    DoubleClick(row.x, row.y);
    clipWindow = WaitFor(
        [&]() -> HWND {
          for (HWND child : MdiChildren(mClient))
            if (child != bin && IsWindowVisible(child) &&
                WindowText(child).rfind("Untitled-", 0) == 0)
              return child;
          return nullptr;
        },
        8000);
  }
  if (clipWindow == nullptr) Shot("options-no-clip");
  ASSERT_NE(clipWindow, nullptr) << "New Clip opened no clip window";
  const std::string copy = WorkFolder() + "\\copy";
  // Files of an earlier run would bring the question whether to replace them.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((copy + "*.vrw").c_str(), &found);
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
    DeleteFileA((WorkFolder() + "\\" + found.cFileName).c_str());
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  FocusOn(clipWindow);
  Chord({VK_MENU, 'F'});
  WaitFor(FrontPopup, 3000);
  Chord({'Y'});
  ASSERT_TRUE(AnswerSaveDialog("Vistrel Raw Image Sequence", 'V', copy, "options-copy-dialog"));
  const std::string first = copy + "0001.vrw";
  ASSERT_NE(WaitFor([&] { return FileBytes(first).size() > 8 ? HWND(1) : nullptr; }, 30000),
            nullptr)
      << first << " not written; box: " << ChildTexts(FindDialogOf(mVistrel));
  WaitForCommandToEnd();

  const std::string saved = WorkFolder() + "\\projects\\saved.cpj";
  DeleteFileA(saved.c_str());
  FocusOn(bin);
  Chord({VK_CONTROL, VK_SHIFT, 'S'});
  ASSERT_TRUE(
      AnswerSaveDialog(nullptr, 0, saved.substr(0, saved.size() - 4), "options-project-dialog"));
  std::string bytes;
  WaitFor(
      [&] {
        bytes = FileBytes(saved);
        return bytes.find("endo") != std::string::npos ? HWND(1) : nullptr;
      },
      20000);
  WaitForCommandToEnd();
  bytes = FileBytes(saved);
  Shot("options-saved");
  const size_t clip = bytes.find("clip");
  ASSERT_NE(clip, std::string::npos) << "no clip in " << saved << " (" << bytes.size() << " bytes)";
  ASSERT_GE(bytes.size(), clip + 20);
  EXPECT_EQ(bytes.substr(clip + 12, 4), "begn");
  EXPECT_EQ(bytes.substr(clip + 16, 4), std::string("\0\0\0\x05", 4)) << "the clip's form";
  const std::string options = std::string("\0\0\0\x04", 4) + "VRAW";
  const size_t qtsc = bytes.find("qtsc", clip);
  ASSERT_NE(qtsc, std::string::npos);
  const size_t at = bytes.find(options + "endo", qtsc);
  EXPECT_NE(at, std::string::npos) << "no options after the compression settings";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
