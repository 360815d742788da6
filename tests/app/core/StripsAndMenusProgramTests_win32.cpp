// The colour palette's section title strips and Composite > Make Composite in the real program
// under Wine, on a desktop of their own, driven by real input:
// - the "Color" strip is white, a pixel past the window's left edge and top (its outline shows at
//   its foot, also over the open picker), its caption "Color" drawn on it and its
//   triangle pointing right on a fresh start (the section closed, as the fresh preferences hold
//   it); a click on the triangle opens the section (the triangle then points down) and the next
//   start shows it open again (build/strips-*.png);
// - Make Composite is on in the clip window while the project holds no composition, and greyed
//   once New Composite has made one (build/strips-menu-*.png);
// - a rotospline palette row: its eye at 8 of the row hides the curve when clicked there, a click
//   left of it does nothing, the lock at 39 shuts, and the feather field sits at 187, 24 x 13
//   (build/strips-roto-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/roto/RotosplineRowToggles_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelStripsAndMenus";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 160, kH = 120;
constexpr int kStrip = 16, kPickerHeight = 111;
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

std::string WorkFolder() { return FullPath(kShotFolder + "/stripsmenus"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

std::vector<UInt8> GreyFrame(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4, 128);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

COLORREF ScreenPixel(POINT p) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

bool Dark(COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60; }

// The open menus (Windows' menu window class), left to right.
std::vector<HWND> OpenMenus() {
  std::vector<HWND> menus;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, "#32768", nullptr))
    if (IsWindowVisible(w)) menus.push_back(w);
  return menus;
}

// An open menu's items read from the screen, top to bottom (another process cannot ask a menu of
// the program): true for an item in the text colour or white on the highlight, false for a greyed
// one; separators, a grey line across, are passed over.
std::vector<bool> ShownMenuItems(HWND menu) {
  RECT r{};
  GetWindowRect(menu, &r);
  const int width = r.right - r.left;
  const std::vector<uint32_t> px = ReadScreenPixels(r);
  const int height = width > 0 ? int(px.size()) / width : 0;
  std::vector<bool> items;
  bool inLine = false, black = false;
  int lineRows = 0;
  for (int y = 3; y < height - 3; ++y) {
    int dark = 0, grey = 0, blue = 0, white = 0, counted = 0;
    for (int x = 4; x < width - 4; ++x, ++counted) {
      const uint32_t c = px[size_t(y) * width + x];
      const int b = c & 0xFF, g = (c >> 8) & 0xFF, rr = (c >> 16) & 0xFF;
      if (rr < 70 && g < 70 && b < 70)
        ++dark;
      else if (std::abs(rr - g) < 12 && std::abs(g - b) < 12 && rr > 90 && rr < 190)
        ++grey;
      else if (b > 180 && rr < 140)
        ++blue;
      else if (rr > 240 && g > 240 && b > 240)
        ++white;
    }
    const bool highlighted = blue > counted / 2;
    const int ink = dark + grey + (highlighted ? white : 0);
    if (ink > 0 && grey <= counted * 8 / 10) {
      inLine = true;
      ++lineRows;
      black = black || dark > 0 || (highlighted && white > 0);
    } else if (inLine) {
      if (lineRows >= 4) items.push_back(black);
      inLine = black = false;
      lineRows = 0;
    }
  }
  return items;
}

class StripsAndMenusUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "strips.cpj",
                                              "shot.vraw", kW, kH, 2, GreyFrame));
  }
  void TearDown() override { Quit(); }
  void Start() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\strips.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    WaitForProgramIdle(mVistrel);
  }
  // File > Quit, nothing saved; the preferences are written.
  void Quit() {
    for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  void Shot(const std::string& name) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name + ".png", screen)) << name;
  }
  HWND ColorPalette() { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Color"); }
  // The colour palette shown by its key (Ctrl+Alt+F9 is not asked for; the Windows menu's item is
  // reached by the command itself, as its menu item sends it).
  HWND ShowColorPalette() {
    HWND palette = ColorPalette();
    for (int attempt = 0; attempt < 3 && palette == nullptr; ++attempt) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(kColorPaletteCommand, 0), 0);
      palette = WaitFor([this] { return ColorPalette(); }, 5000);
    }
    if (palette != nullptr) {
      SetWindowPos(palette, HWND_TOP, 700, 200, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      WaitForWindowToShow(palette);
    }
    return palette;
  }
  static POINT In(HWND palette, int x, int y) {
    POINT p{x, y};
    ClientToScreen(palette, &p);
    return p;
  }
  static int ClientHeight(HWND palette) {
    RECT r{};
    GetClientRect(palette, &r);
    return r.bottom - r.top;
  }
  // Whether the "Color" strip at the palette's top is drawn as a closed or an open section's:
  // the triangle's base column (closed) or base row (open) black on the white strip.
  static bool TriangleShows(HWND palette, bool open) {
    const POINT baseColumn = In(palette, 7, 8), baseRow = In(palette, 10, 5);
    return open ? Dark(ScreenPixel(baseRow)) && ScreenPixel(baseColumn) == kWhite
                : Dark(ScreenPixel(baseColumn)) && ScreenPixel(baseRow) == kWhite;
  }

  // The Windows menu's Color item sends this command.
  static constexpr WORD kColorPaletteCommand = 6001;
  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr;
};

TEST_F(StripsAndMenusUnderWine, TheColourStripIsWhiteWithItsCaptionAndOpensByItsTriangleForGood) {
  Start();
  HWND palette = ShowColorPalette();
  ASSERT_NE(palette, nullptr) << "the colour palette did not show";
  ASSERT_TRUE(WaitUntil([&] { return ClientHeight(palette) == 2 * kStrip; }, 5000))
      << "a fresh start: both sections closed, the palette " << ClientHeight(palette) << " high";
  ASSERT_TRUE(WaitUntil([&] { return TriangleShows(palette, false); }, 5000))
      << "the closed triangle is not drawn on the strip";
  Shot("strips-fresh");
  // The strip lies a pixel past the window's left edge and top, so its outline shows only at its
  // foot, where the closed Swatch strip (moved up by the picker's height) draws its top line over
  // it; white inside right of the caption, and the caption's letters dark on white between the
  // triangle and there.
  EXPECT_EQ(ScreenPixel(In(palette, 0, 8)), kWhite) << "an outline at the left edge";
  EXPECT_EQ(ScreenPixel(In(palette, 150, 0)), kWhite) << "an outline at the top";
  EXPECT_TRUE(Dark(ScreenPixel(In(palette, 120, kStrip - 3)))) << "no line between the strips";
  EXPECT_EQ(ScreenPixel(In(palette, 120, kStrip - 2)), kWhite) << "the Swatch strip is not white";
  EXPECT_EQ(ScreenPixel(In(palette, 150, 8)), kWhite) << "the strip is not white";
  int letters = 0, white = 0;
  for (int x = 21; x < 60; ++x)
    for (int y = 2; y < kStrip - 2; ++y) {
      const COLORREF c = ScreenPixel(In(palette, x, y));
      letters += Dark(c) ? 1 : 0;
      white += c == kWhite ? 1 : 0;
    }
  EXPECT_GE(letters, 20) << "no caption \"Color\" on the strip";
  EXPECT_GE(white, 200) << "the caption lies on no white";

  // A real click on the triangle: the picker opens below it and the triangle turns down.
  const POINT triangle = In(palette, 10, 8);
  for (int attempt = 0; attempt < 3 && ClientHeight(palette) != 2 * kStrip + kPickerHeight;
       ++attempt) {
    ArriveAt(triangle);
    MouseAt(triangle, MOUSEEVENTF_LEFTDOWN);
    MouseAt(triangle, MOUSEEVENTF_LEFTUP);
    WaitUntil([&] { return ClientHeight(palette) == 2 * kStrip + kPickerHeight; }, 3000);
  }
  ASSERT_EQ(ClientHeight(palette), 2 * kStrip + kPickerHeight) << "the click opened no picker";
  RedrawWindow(palette, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_TRUE(WaitUntil([&] { return TriangleShows(palette, true); }, 5000))
      << "the open triangle is not drawn";
  // The picker overlaps the strip by its top row and leaves the strip's bottom line showing.
  EXPECT_TRUE(Dark(ScreenPixel(In(palette, 120, kStrip - 2)))) << "no outline under the strip";
  EXPECT_FALSE(Dark(ScreenPixel(In(palette, 120, kStrip - 1)))) << "a line under the outline";
  Shot("strips-opened");

  // The next start: the palette (shown at quit) comes back with the section open.
  Quit();
  Start();
  palette = WaitFor([this] { return ColorPalette(); }, 10000);
  if (palette == nullptr) palette = ShowColorPalette();
  ASSERT_NE(palette, nullptr) << "the colour palette did not show at the next start";
  EXPECT_TRUE(WaitUntil([&] { return ClientHeight(palette) == 2 * kStrip + kPickerHeight; }, 5000))
      << "the next start shows the palette " << ClientHeight(palette) << " high";
  SetWindowPos(palette, HWND_TOP, 700, 200, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  EXPECT_TRUE(WaitUntil([&] { return TriangleShows(palette, true); }, 5000))
      << "the strip does not show the section open at the next start";
  Shot("strips-next-start");
}

TEST_F(StripsAndMenusUnderWine, MakeCompositeIsGreyedOnceTheProjectHoldsAComposition) {
  Start();
  // The Composite menu opened from the keyboard with the clip window in front, read again until
  // its seven items are painted.
  const auto compositeItems = [&](const std::string& shot) {
    std::vector<bool> items;
    for (int attempt = 0; attempt < 3 && items.size() != 7; ++attempt) {
      for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
      SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
      WaitForProgramIdle(mVistrel);
      Chord({VK_MENU, 'C'});
      WaitUntil([] { return !OpenMenus().empty(); }, 3000);
      WaitForForegroundToShow();
      const std::vector<HWND> menus = OpenMenus();
      if (menus.empty()) continue;
      for (int read = 0; read < 20 && items.size() != 7; ++read, Sleep(150))
        items = ShownMenuItems(menus.back());
    }
    Shot(shot);
    for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
    return items;
  };
  std::vector<bool> items = compositeItems("strips-menu-no-composition");
  ASSERT_EQ(items.size(), 7u) << "the Composite menu's items were not read";
  EXPECT_TRUE(items[0]) << "New Composite";
  EXPECT_TRUE(items[1]) << "Make Composite with the clip in front and no composition";

  // New Composite, its settings taken with Return.
  Chord({VK_MENU, 'C'});
  WaitUntil([] { return !OpenMenus().empty(); }, 3000);
  Chord({'N'});
  HWND settings = WaitFor(
      [&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings"); }, 10000);
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  for (int i = 0; i < 3 && IsWindowVisible(settings); ++i) {
    Chord({VK_RETURN});
    WaitUntil([&] { return !IsWindowVisible(settings); }, 3000);
  }
  ASSERT_NE(WaitFor([&] { return FindChildTitled(mClient, "Composite 1"); }, 10000), nullptr)
      << "New Composite opened no composition window";

  items = compositeItems("strips-menu-one-composition");
  ASSERT_EQ(items.size(), 7u) << "the Composite menu's items were not read";
  EXPECT_FALSE(items[1]) << "Make Composite while the project holds a composition";
  // Its key does nothing then: no second composition window.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
  WaitForProgramIdle(mVistrel);
  Chord({VK_CONTROL, VK_MENU, 'N'});
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(FindChildTitled(mClient, "Composite 2"), nullptr) << "Ctrl+Alt+N made another";
}

// A 200 x 150 composition with one layer, an 80 x 60 green clip of one frame in its middle.
bool WriteLayerProject(const std::string& folder, const std::string& name) {
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = 1;
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 1] = 255;
    frame[i + 3] = 255;
  }
  if (!WriteRawFootage(folder + "\\green.vraw", header, {frame})) return false;
  const auto spec = [](const std::string& path) {
    FSSpec made{};
    FSMakeFSSpecFromPath(path.c_str(), &made);
    return made;
  };
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("green");
  clip->SetFootage(spec(folder + "\\green.vraw"), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 60, 80});
  clip->SetFrameRange(ClipFrameRange{false, 1, 1});
  clip->GetInOutRange() = ClipFrameRange{false, 1, 1};
  clip->GetLoadRange() = ClipFrameRange{false, 1, 1};
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  project->AddComposition(composition);
  doc->SetFileSpec(spec(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The rotospline palette's list in its client area; rows 20 apart.
constexpr int kListLeft = 8, kListTop = 230, kRowStep = 20;

TEST_F(StripsAndMenusUnderWine, TheRotosplineRowsEyeLockAndFeatherFieldAreAtTheirPlaces) {
  ASSERT_TRUE(WriteLayerProject(WorkFolder(), "roto.cpj"));
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr);
  StartProgram(mVistrel, Program(), "roto.cpj", WorkFolder().c_str());
  ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  mClient = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(mClient, nullptr);
  WaitForProgramIdle(mVistrel);
  // Windows > Composite, its layer clicked: the palette shows the layer.
  HWND composition = nullptr;
  for (int attempt = 0; attempt < 3 && composition == nullptr; ++attempt) {
    for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
    Chord({VK_MENU, 'W'});
    WaitUntil([] { return !OpenMenus().empty(); }, 3000);
    Chord({'C'});
    composition = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 8000);
  }
  ASSERT_NE(composition, nullptr) << "Windows > Composite opened no composition window";
  WaitForWindowToShow(composition);
  const auto palette = [this] {
    return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Rotosplines: green");
  };
  RECT client{};
  GetClientRect(composition, &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ClientToScreen(composition, &middle);
  // The palette (hidden at the start) takes the layer's name once the layer is clicked; Windows >
  // Rotospline then shows it.
  HWND roto = nullptr;
  for (int attempt = 0; attempt < 3 && roto == nullptr; ++attempt) {
    ArriveAt(middle);
    MouseAt(middle, MOUSEEVENTF_LEFTDOWN);
    MouseAt(middle, MOUSEEVENTF_LEFTUP);
    HWND named = WaitFor(
        [this] { return FindWindowOf(mVistrel, "LFloaterClass", "Rotosplines: green"); }, 5000);
    if (named != nullptr && !IsWindowVisible(named))
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1359, 0), 0);
    roto = WaitFor(palette, 5000);
  }
  ASSERT_NE(roto, nullptr) << "the rotospline palette does not show the layer";
  SetWindowPos(roto, HWND_TOP, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  WaitForWindowToShow(roto);

  // New: one row, its eye drawn at 8, its lock (open) at 39.
  HWND newButton = VisibleChildTitled(roto, "New");
  ASSERT_NE(newButton, nullptr) << ChildTexts(roto);
  const POINT firstRow = In(roto, kListLeft, kListTop);
  const auto toggles = [&] { return RowToggles(firstRow, kRowStep); };
  for (int attempt = 0; attempt < 3 && toggles().size() != 2; ++attempt) {
    RECT r{};
    GetWindowRect(newButton, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitUntil([&] { return toggles().size() == 2; }, 4000);
  }
  ASSERT_EQ(toggles().size(), 2u) << "New made no row with its eye and lock at their places";
  const RowToggle eye = toggles()[0], lock = toggles()[1];
  EXPECT_TRUE(ToggleDrawn(eye)) << "a new curve's eye";
  EXPECT_FALSE(LockShut(lock)) << "a new curve's lock";
  Shot("strips-roto-row");

  // The feather field: a window of its own, 24 x 13 at 187, 4 of the row.
  HWND feather = nullptr;
  for (HWND w : VisibleChildren(roto, "Edit")) {
    RECT r{};
    GetWindowRect(w, &r);
    if (r.top >= firstRow.y - 2 && r.top < firstRow.y + kRowStep) feather = w;
  }
  ASSERT_NE(feather, nullptr) << "no feather field in the row";
  RECT field{};
  GetWindowRect(feather, &field);
  // The native edit carries its border outside the pane's frame (2 pixels a side, 3 above): its
  // middle is the frame's, 187 + 12 across and 4 + 6 down.
  EXPECT_EQ((field.left + field.right) / 2 - firstRow.x, 187 + 12);
  EXPECT_EQ((field.top + field.bottom) / 2 - firstRow.y, 4 + 6);
  EXPECT_EQ(field.right - field.left, 24 + 2 * 2);
  EXPECT_EQ(field.bottom - field.top, 13 + 3 + 2);

  const auto clickAway = [&](POINT at) {
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    RECT r{};
    GetWindowRect(roto, &r);
    MouseAt(POINT{(r.left + r.right) / 2, r.top + 6});  // the hint off the row
  };
  // Left of the eye (where it sat before, 4 to 18 of the row): nothing happens.
  clickAway(POINT{firstRow.x + 5, firstRow.y + 10});
  WaitForProgramIdle(mVistrel);
  EXPECT_TRUE(ToggleDrawn(eye)) << "a click left of the eye hid the curve";
  // On the eye: the curve hidden, the eye blank.
  clickAway(eye.Centre());
  EXPECT_TRUE(WaitUntil([&] { return !ToggleDrawn(eye); }, 5000)) << "the eye did not turn off";
  // On the lock: shut.
  clickAway(lock.Centre());
  EXPECT_TRUE(WaitUntil([&] { return LockShut(lock); }, 5000)) << "the lock did not shut";
  Shot("strips-roto-hidden-locked");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
