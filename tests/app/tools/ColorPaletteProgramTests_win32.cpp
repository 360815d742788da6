// The colour palette in the real program under Wine, on a desktop of its own, opened from the
// Windows menu: its two sections (closed on a fresh start) opened from their title strips, a
// swatch picked with a real click, the red slider dragged, the system colour picker from a double
// click on the foreground swatch; after each, a brush stroke dragged on a clip's canvas must paint
// in the colour chosen; the "HSV" button turns the gradient's blend to hue, saturation and value
// (build/colour-hsv.png). Each case starts the program afresh and does its palette work before its
// one stroke; the first also folds the picker, quits and starts again: the picker stays folded.
// Screenshots: build/colour*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelColorPalette";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240;
// The swatch grid inside the palette's content (the scroller at -2, 139, the grid 1, 1 in it), its
// scroll bar's arrows and the thumb's place at the top, and the foreground swatch (window
// coordinates, both sections open).
constexpr POINT kGridCorner{-1, 140};
constexpr POINT kBarUpArrow{222, 147}, kBarDownArrow{222, 240}, kBarThumbAtTop{222, 163};
// The title strips, "Color" at the top (at -1, -1, a pixel past the window's side and top) and
// "Swatch" under the picker while it is open; the picker's and the swatches' heights. Each strip
// overlaps its content by a pixel.
constexpr POINT kColorTitle{10, 8};  // on the strip's triangle
constexpr int kPickerHeight = 111, kSwatchesHeight = 109, kStrip = 16, kSwatchTitleTop = 124;
// The colour view's place in the window.
constexpr int kPickerLeft = -2, kPickerTop = 14;
constexpr POINT kForeSwatchCentre{kPickerLeft + 11 + 12, kPickerTop + 7 + 12};
// The red row's slider: its ramp strip's left end (the rows at 62, 22 in the colour view, the
// slider at 14, 0 in them, the strip 5 pixels in).
constexpr POINT kRedRampLeft{kPickerLeft + 62 + 14 + 5, kPickerTop + 22 + 4};
constexpr int kCellStep = 9;
// The "HSV" mode button and the middle of the gradient's shaded columns (the bar at 4, 82 in the
// colour view, 221 x 22, shaded 3 pixels inside its frame).
constexpr POINT kHSVRadio{kPickerLeft + 112 + 8, kPickerTop + 2 + 9},
    kGradientMiddle{kPickerLeft + 4 + 3 + 107, kPickerTop + 82 + 11};

std::string WorkFolder() { return FullPath(kShotFolder + "/colourpalette"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// A grey frame, so that any colour the brush lays down stands apart from it.
std::vector<UInt8> GreyFrame(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4, 128);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

std::string Describe(COLORREF c) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d %d", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// The item of a top-level menu of the frame whose text starts with `prefix`, or -1.
int MenuIndex(HMENU menu, const std::string& prefix) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    char text[256] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    std::string plain;
    for (const char* p = text; *p != 0 && *p != '\t'; ++p)
      if (*p != '&') plain += *p;
    if (plain.rfind(prefix, 0) == 0) return i;
  }
  return -1;
}

HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

class ColorPaletteUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "colour.cpj",
                                              "shot.vraw", kW, kH, 2, GreyFrame));
    Start();
  }
  // The program started on the project, its clip window forward.
  void Start() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\colour.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    FocusCanvas();
  }
  void TearDown() override { Quit(); }
  // File > Quit, the clip and the project not saved; the preferences are written.
  void Quit() {
    for (int i = 0; i < 3 && OpenMenuWindow() != nullptr; ++i) Chord({VK_ESCAPE});
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Quitting asks about the painted clip and the project: neither is saved.
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  POINT OnCanvas(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mWindow, &p);
    return p;
  }
  // The clip window forward with a click of the arrow on the canvas's corner, which changes
  // nothing.
  void FocusCanvas() {
    const POINT corner = OnCanvas(kW - 10, kH - 10);
    Click(corner.x, corner.y);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForProgramToRest(mVistrel, mWindow);
  }
  // Windows > Color by the keyboard, as a user without the shortcut goes: Alt+W, down the items
  // to Color (the separators are passed over), Return. The items are counted in the program's own
  // menu resource: Wine keeps the running program's menus inside its process.
  HWND OpenPaletteFromMenu() {
    HMODULE program = LoadLibraryExA(kBuiltProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMENU bar = program != nullptr ? LoadMenuA(program, "CVMenus") : nullptr;
    EXPECT_NE(bar, nullptr) << "no menus in " << kBuiltProgram;
    if (bar == nullptr) return nullptr;
    const int windows = MenuIndex(bar, "Windows");
    HMENU popup = windows >= 0 ? GetSubMenu(bar, windows) : nullptr;
    const int color = popup != nullptr ? MenuIndex(popup, "Color") : -1;
    int steps = 0;
    for (int i = 0; i < color; ++i)
      if (GetSubMenu(popup, i) || (GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) == 0)
        ++steps;  // a submenu's state holds its item count where MF_SEPARATOR's bit is
    DestroyMenu(bar);
    FreeLibrary(program);
    EXPECT_GE(color, 0) << "no Windows > Color";
    if (color < 0) return nullptr;
    Chord({VK_MENU, 'W'});
    HWND menu = WaitFor([] { return OpenMenuWindow(); }, 5000);
    EXPECT_NE(menu, nullptr) << "Alt+W opened no menu";
    if (menu != nullptr) WaitForWindowToTake(menu);
    for (int i = 0; i < steps; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    return WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Color"); },
                   10000);
  }
  POINT InPalette(HWND palette, POINT local) const {
    ClientToScreen(palette, &local);
    return local;
  }
  // Moves the pointer and waits until Wine reports it there: a press sent before then can be
  // taken at the pointer's earlier place.
  void MoveAndSettle(POINT to) {
    MoveMouse(to.x, to.y);
    POINT p{}, q{};
    GetCursorPos(&p);
    for (int read = 0; read < 100; ++read) {
      Sleep(10);  // a polling step
      GetCursorPos(&q);
      if (q.x == to.x && q.y == to.y && p.x == q.x && p.y == q.y) break;
      p = q;
    }
    if (HWND under = WindowFromPoint(to)) WaitForWindowToTake(under);  // the move taken
  }
  void WaitForIdle() { WaitForProgramIdle(mVistrel); }
  // A real drag along a row of the canvas, in small steps.
  void DragRow(int x0, int x1, int y) {
    MoveAndSettle(OnCanvas(x0, y));
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    // The stroke's loop polls the pointer and answers messages between its polls: each step goes
    // once it has answered, so it has taken the press and seen every step, the last one before
    // the release.
    WaitForWindowToTake(mWindow);
    for (int x = x0 + 6; x <= x1; x += 6) {
      const POINT p = OnCanvas(x, y);
      MoveMouse(p.x, p.y);
      WaitForWindowToTake(mWindow);
    }
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForWindowToTake(mWindow);
    WaitForIdle();
  }
  void Shot(const std::string& name) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name + ".png", screen)) << name;
  }

  static int ClientHeight(HWND palette) {
    RECT r{};
    GetClientRect(palette, &r);
    return r.bottom - r.top;
  }
  // A real click on a title strip, until the palette's height has changed by `by` (the first
  // click may only bring the palette forward).
  void ClickTitle(HWND palette, POINT strip, int by) {
    const int before = ClientHeight(palette);
    for (int attempt = 0; attempt < 3 && ClientHeight(palette) != before + by; ++attempt) {
      const POINT at = InPalette(palette, strip);
      ArriveAt(at);
      MouseAt(at, MOUSEEVENTF_LEFTDOWN);
      MouseAt(at, MOUSEEVENTF_LEFTUP);
      WaitUntil([&] { return ClientHeight(palette) == before + by; }, 3000);
    }
    EXPECT_EQ(ClientHeight(palette), before + by) << "the strip at " << strip.y;
    RedrawWindow(palette, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    WaitForWindowToShow(palette);
  }
  // The palette from the menu, both its sections opened from their strips, drawn, and the
  // foreground swatch's place on the screen. The first case shows the closed palette too.
  HWND ShowPalette(const char* closedShot = nullptr) {
    HWND palette = OpenPaletteFromMenu();
    if (palette == nullptr) return nullptr;
    EXPECT_EQ(ClientHeight(palette), 2 * kStrip) << "a fresh start shows both sections closed";
    if (closedShot != nullptr) Shot(closedShot);
    ClickTitle(palette, kColorTitle, kPickerHeight);
    ClickTitle(palette, POINT{10, kSwatchTitleTop + 8}, kSwatchesHeight);
    mFore = InPalette(palette, kForeSwatchCentre);
    return palette;
  }
  bool ForeSwatchShows(HWND palette, COLORREF colour) {
    return WaitFor([&] { return ScreenPixel(mFore.x, mFore.y) == colour ? palette : nullptr; },
                   8000) != nullptr;
  }
  // The clip window forward with a click of the arrow where the stroke will start (the pointer
  // the program knew last is then the stroke's start), the brush chosen by its key, a stroke
  // along row y, and its middle checked: every pixel of the colour, the canvas away from it grey.
  void StrokeIn(COLORREF colour, int y, const std::string& shot) {
    const POINT start = OnCanvas(40, y);
    MoveAndSettle(start);
    Click(start.x, start.y);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForProgramToRest(mVistrel, mWindow);
    Chord({'B'});
    WaitForWindowToTake(mWindow);
    DragRow(40, 240, y);
    ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
    RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    WaitForWindowToShow(mWindow);
    Shot(shot);
    int painted = 0, other = 0;
    std::string first;
    for (int x = 60; x <= 220; ++x) {
      const POINT p = OnCanvas(x, y);
      const COLORREF c = ScreenPixel(p.x, p.y);
      if (c == colour) {
        ++painted;
      } else if (other++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Describe(c);
      }
    }
    EXPECT_EQ(other, 0) << "stroke pixels not of " << Describe(colour) << ", first " << first;
    EXPECT_EQ(painted, 161);
    const POINT away = OnCanvas(150, y > 120 ? 30 : 200);
    EXPECT_EQ(ScreenPixel(away.x, away.y), RGB(128, 128, 128));
  }
  // A swatch of the standard table's cube: row 8, column 0 (index 192: no red, green 99, blue
  // full), clicked; its colour as the screen shows it.
  COLORREF PickSwatch(HWND palette) {
    const int index = 192;
    const POINT cell = InPalette(palette, POINT{kGridCorner.x + (index % 24) * kCellStep + 4,
                                                kGridCorner.y + (index / 24) * kCellStep + 4});
    const COLORREF swatch = ScreenPixel(cell.x, cell.y);
    EXPECT_NE(swatch, RGB(0, 0, 0)) << "the grid shows no swatch there";
    EXPECT_NE(swatch, RGB(255, 255, 255)) << "the grid shows no swatch there";
    MoveAndSettle(cell);
    Click(cell.x, cell.y);
    EXPECT_TRUE(ForeSwatchShows(palette, swatch))
        << "the foreground swatch shows " << Describe(ScreenPixel(mFore.x, mFore.y))
        << ", the swatch " << Describe(swatch);
    // The grid follows the mouse until it finds the button up; a press before then is its own.
    // Its loop answers messages between polls: answered, it has seen the button up.
    WaitForWindowToTake(palette);
    WaitForIdle();
    return swatch;
  }

  // The centre of the grid's cell at a column and row of the frame (not of the scrolled image).
  POINT ShownCell(HWND palette, int column, int row) const {
    return InPalette(palette, POINT{kGridCorner.x + column * kCellStep + 4,
                                    kGridCorner.y + row * kCellStep + 4});
  }
  bool CellShows(POINT cell, COLORREF colour) {
    return WaitFor([&] { return ScreenPixel(cell.x, cell.y) == colour ? HWND(1) : nullptr; },
                   8000) != nullptr;
  }
  void ClickSettled(POINT at, bool shift = false) {
    MoveAndSettle(at);
    std::optional<HeldKey> held;
    if (shift) held.emplace(VK_SHIFT);
    Click(at.x, at.y);
    held.reset();
    if (HWND under = WindowFromPoint(at)) WaitForWindowToTake(under);
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr;
  POINT mFore{};
};

TEST_F(ColorPaletteUnderWine, ASwatchClickedInThePaletteFromTheMenuIsTheBrushesColour) {
  HWND palette = ShowPalette("colour-closed");
  ASSERT_NE(palette, nullptr) << "Windows > Color did not show the colour palette";
  Shot("colour-open");
  EXPECT_EQ(ScreenPixel(mFore.x, mFore.y), RGB(0, 0, 0)) << "the foreground starts black";
  const COLORREF swatch = PickSwatch(palette);
  StrokeIn(swatch, 100, "colour");

  // The gradient from the swatch (blue, hue 217 degrees) to the white background: blended in RGB
  // its middle stays bluish; after a real click on "HSV" the hue runs down towards white's 0
  // through green, so the middle turns greenish.
  const POINT middle = InPalette(palette, kGradientMiddle);
  const COLORREF rgbMiddle = ScreenPixel(middle.x, middle.y);
  EXPECT_GT(GetBValue(rgbMiddle), GetGValue(rgbMiddle)) << "RGB blend: " << Describe(rgbMiddle);
  auto greenish = [&] {
    const COLORREF c = ScreenPixel(middle.x, middle.y);
    return GetGValue(c) > GetBValue(c) + 40 ? palette : nullptr;
  };
  const POINT hsv = InPalette(palette, kHSVRadio);
  for (int attempt = 0; attempt < 3 && greenish() == nullptr; ++attempt) {
    ArriveAt(hsv);
    MouseAt(hsv, MOUSEEVENTF_LEFTDOWN);
    MouseAt(hsv, MOUSEEVENTF_LEFTUP);
    WaitFor(greenish, 3000);
  }
  Shot("colour-hsv");
  EXPECT_NE(greenish(), nullptr) << "HSV blend: " << Describe(ScreenPixel(middle.x, middle.y));

  // The picker folded: the swatch strip and the grid move up by its height, the palette shrinks;
  // the grid's swatch under the pointer is the one that was below the picker's place.
  ClickTitle(palette, kColorTitle, -kPickerHeight);
  Shot("colour-folded");
  const POINT cell =
      InPalette(palette, POINT{kGridCorner.x + 4, kGridCorner.y - kPickerHeight + 4});
  EXPECT_EQ(ScreenPixel(cell.x, cell.y), RGB(255, 255, 255)) << "the grid's first swatch, white";
  // Kept after Quit and a new start: the palette comes back with the picker folded.
  Quit();
  ASSERT_NO_FATAL_FAILURE(Start());
  palette =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Color"); }, 10000);
  if (palette == nullptr) palette = OpenPaletteFromMenu();
  ASSERT_NE(palette, nullptr) << "no colour palette after the new start";
  RedrawWindow(palette, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForWindowToShow(palette);
  Shot("colour-folded-restarted");
  EXPECT_EQ(ClientHeight(palette), 2 * kStrip + kSwatchesHeight) << "the picker is folded";
  EXPECT_EQ(ScreenPixel(cell.x, cell.y), RGB(255, 255, 255)) << "the grid where it was";
  ClickTitle(palette, kColorTitle, kPickerHeight);
  mFore = InPalette(palette, kForeSwatchCentre);
  EXPECT_TRUE(ForeSwatchShows(palette, swatch))
      << "the picker back with the swatch kept in front, not "
      << Describe(ScreenPixel(mFore.x, mFore.y));
  Shot("colour-unfolded-restarted");
}

TEST_F(ColorPaletteUnderWine, TheRedSliderDraggedToItsEndColoursTheBrush) {
  HWND palette = ShowPalette();
  ASSERT_NE(palette, nullptr) << "Windows > Color did not show the colour palette";
  const COLORREF swatch = PickSwatch(palette);
  // From the strip's left end past its right one: full red with the swatch's green and blue.
  const POINT from = InPalette(palette, kRedRampLeft);
  MoveAndSettle(from);
  // The press carries its point: under Wine a bare one can reach the program where it last saw
  // the pointer, beside the strip.
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  // A busy program takes the press late; the moves must come after it. The slider's loop
  // answers messages between its polls: each step goes once it has answered.
  WaitForWindowToTake(palette);
  for (int dx = 10; dx <= 130; dx += 10) {
    MoveMouse(from.x + dx, from.y);
    WaitForWindowToTake(palette);
  }
  // Held until the drag has shown its colour: released early, the program could find the button
  // up before it tracked a move.
  const COLORREF redder = RGB(255, GetGValue(swatch), GetBValue(swatch));
  const bool followed = ForeSwatchShows(palette, redder);
  MouseAt(POINT{from.x + 130, from.y}, MOUSEEVENTF_LEFTUP);
  // The release ends the slider's drag; the palette draws what it settled on.
  WaitForWindowToShow(palette);
  Shot("colour-slider");
  ASSERT_TRUE(followed) << "after the red slider's drag the foreground swatch shows "
                        << Describe(ScreenPixel(mFore.x, mFore.y)) << ", not " << Describe(redder);
  StrokeIn(redder, 150, "colour-slider-stroke");
}

TEST_F(ColorPaletteUnderWine, ADoubleClickOnTheForegroundOpensThePickerWhoseColourTheBrushTakes) {
  HWND palette = ShowPalette();
  ASSERT_NE(palette, nullptr) << "Windows > Color did not show the colour palette";
  // One click first, which only keeps the foreground the target: the palette just shown may take
  // its first click as its activation.
  MoveAndSettle(mFore);
  Click(mFore.x, mFore.y);
  const DWORD clicked = GetTickCount();
  WaitForWindowToTake(palette);
  WaitForIdle();
  // Time is the input here: the double click's presses must come later than the double-click
  // time after this click, or the system counts this click among them.
  const DWORD since = GetTickCount() - clicked, apart = GetDoubleClickTime() + 100;
  if (since < apart) Sleep(apart - since);
  DoubleClick(mFore.x, mFore.y);
  HWND picker = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(picker, nullptr) << "a double click on the foreground swatch opened no colour picker";
  WaitForWindowToShow(picker);
  // The red, green and blue fields reached by their labels' keys (Alt+R, Alt+G, Alt+B), typed
  // over, and Return for OK.
  const int typed[3] = {40, 200, 90};
  const WORD keys[3] = {'R', 'G', 'B'};
  for (int channel = 0; channel < 3; ++channel) {
    ASSERT_NE(GetDlgItem(picker, 706 + channel), nullptr) << "no field " << 706 + channel;
    Chord({VK_MENU, keys[channel]});
    WaitForWindowToTake(picker);
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    for (char digit : std::to_string(typed[channel])) Chord({WORD(digit)});
    WaitForWindowToTake(picker);
  }
  Shot("colour-picker");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([picker] { return IsWindow(picker) ? nullptr : HWND(1); }, 5000), nullptr)
      << "the picker stayed up";
  const COLORREF typedColour = RGB(typed[0], typed[1], typed[2]);
  ASSERT_TRUE(ForeSwatchShows(palette, typedColour))
      << "after the picker the foreground swatch shows " << Describe(ScreenPixel(mFore.x, mFore.y));
  StrokeIn(typedColour, 150, "colour-picker-stroke");
}

// 256 standard swatches fill 11 of the 12 rows the grid shows; Shift-clicks past the end fill the
// twelfth, and the one after goes to a row only the scroll bar brings into view.
TEST_F(ColorPaletteUnderWine, TheScrollBarBringsHiddenRowsWhoseSwatchesAClickPicks) {
  HWND palette = ShowPalette();
  ASSERT_NE(palette, nullptr) << "Windows > Color did not show the colour palette";
  const COLORREF cube = PickSwatch(palette);
  // The last cell of row 11 is past the end until the 32nd Shift-click stores the foreground
  // there; the full row then adds an empty one below, out of the frame.
  const POINT lastShown = ShownCell(palette, 23, 11);
  // Under load a click is now and then lost: the Shift-clicks go on until the cell is filled, and
  // near the end each waits for the program to draw, so none lands past it.
  for (int i = 0; i < 40 && ScreenPixel(lastShown.x, lastShown.y) != cube; ++i) {
    ClickSettled(lastShown, true);
    if (i >= 28) WaitForIdle();
  }
  ASSERT_TRUE(CellShows(lastShown, cube)) << "the twelfth row is not filled";
  WaitForIdle();
  const COLORREF secondRowFirst =
      ScreenPixel(ShownCell(palette, 0, 1).x, ShownCell(palette, 0, 1).y);
  const COLORREF firstRowFirst =
      ScreenPixel(ShownCell(palette, 0, 0).x, ShownCell(palette, 0, 0).y);
  ASSERT_NE(secondRowFirst, firstRowFirst);

  // The down arrow: one row, so the top cell shows what the second row's did.
  ClickSettled(InPalette(palette, kBarDownArrow));
  ASSERT_TRUE(CellShows(ShownCell(palette, 0, 0), secondRowFirst))
      << "the down arrow did not scroll the grid";
  // A swatch picked in the scrolled grid, then stored past the end in the row that was hidden.
  const POINT picked = ShownCell(palette, 5, 0);
  const COLORREF other = ScreenPixel(picked.x, picked.y);
  ASSERT_NE(other, cube);
  ClickSettled(picked);
  ASSERT_TRUE(ForeSwatchShows(palette, other))
      << "a click in the scrolled grid left the foreground "
      << Describe(ScreenPixel(mFore.x, mFore.y)) << ", not " << Describe(other);
  WaitForIdle();
  const POINT hiddenRow = ShownCell(palette, 0, 11);
  // A loaded machine can lose the click; storing the same colour again changes nothing else.
  bool stored = false;
  for (int tries = 0; tries < 3 && !stored; ++tries) {
    ClickSettled(hiddenRow, true);
    stored = CellShows(hiddenRow, other);
  }
  ASSERT_TRUE(stored) << "no swatch stored in the hidden row";
  WaitForIdle();

  // Up arrow: back to the top; the cube's swatch becomes the foreground again.
  ClickSettled(InPalette(palette, kBarUpArrow));
  ASSERT_TRUE(CellShows(ShownCell(palette, 0, 0), firstRowFirst))
      << "the up arrow did not scroll the grid back";
  EXPECT_EQ(ScreenPixel(hiddenRow.x, hiddenRow.y), cube) << "row 11 is back in its place";
  PickSwatch(palette);

  // The thumb dragged to the track's end scrolls down again; the hidden row's swatch is picked.
  const POINT thumb = InPalette(palette, kBarThumbAtTop);
  MoveAndSettle(thumb);
  // The press and release carry their point: a bare one lands where the wineserver last had the
  // pointer, which a late echo can have left on the swatch clicked before.
  SendMouseAt(thumb, MOUSEEVENTF_LEFTDOWN);
  // The scroll bar's tracking loop answers messages: each step goes once it has answered.
  WaitForWindowToTake(palette);
  POINT end = thumb;
  for (int dy = 6; dy <= 70; dy += 6) {
    end = POINT{thumb.x, thumb.y + dy};
    MoveMouse(end.x, end.y);
    WaitForWindowToTake(palette);
  }
  SettleAt(end);
  const bool scrolled = CellShows(ShownCell(palette, 0, 0), secondRowFirst);
  POINT held{};
  GetCursorPos(&held);
  SendMouseAt(end, MOUSEEVENTF_LEFTUP);
  WaitForWindowToTake(palette);
  WaitForIdle();
  ASSERT_TRUE(scrolled) << "the thumb's drag did not scroll the grid (pressed at " << thumb.x << ","
                        << thumb.y << ", the pointer held at " << held.x << "," << held.y
                        << ", the top cell "
                        << Describe(
                               ScreenPixel(ShownCell(palette, 0, 0).x, ShownCell(palette, 0, 0).y))
                        << ")";
  ASSERT_TRUE(CellShows(hiddenRow, other));
  ClickSettled(hiddenRow);
  const bool pickedHidden = ForeSwatchShows(palette, other);
  Shot("colour-scrolled");
  EXPECT_TRUE(pickedHidden) << "the swatch of the hidden row left the foreground "
                            << Describe(ScreenPixel(mFore.x, mFore.y)) << ", not "
                            << Describe(other);
  WaitForWindowToTake(palette);
  WaitForIdle();
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
