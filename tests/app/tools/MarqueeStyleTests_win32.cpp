// The marquee's styles in the real program under Wine, on a desktop of its own: "Fixed Size" and
// "Constrained Aspect Ratio" chosen in the Tool Options palette's marquee pane with real clicks,
// the width and height typed, then a click and a drag on the canvas with the real mouse; Shift and
// Alt pressed during a drag square and centre it. The
// selection is read back through Copy: the Windows clipboard's bitmap is the selection's bounding
// rectangle, and its top-left pixel tells where it lies in the frame. Screenshots go to
// build/marquee-*.png. The Edit menu's Fill and Clear, Backspace, Select All, Invert and Hide
// Selection are driven the same way on a marquee selection.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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
constexpr char kDesktopName[] = "VistrelMarquee";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240;

std::string WorkFolder() { return FullPath(kShotFolder + "/marquee"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Blue the column's low byte, green the row's, red their high bits: a pixel tells where it came
// from.
std::vector<UInt8> FramePixels(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = UInt8(x & 0xFF);
      p[1] = UInt8(y & 0xFF);
      p[2] = UInt8(0x80 | (x >> 8) << 2 | (y >> 8));
      p[3] = 255;
    }
  return pixels;
}

// The selection as Copy put it on the clipboard: its size and the frame pixel its top-left
// corner came from.
struct Copied {
  int width = 0, height = 0;
  int left = -1, top = -1;
  std::string error;
};

Copied ReadClipboardSelection() {
  Copied c;
  if (!OpenClipboard(nullptr)) {
    c.error = "the clipboard did not open";
    return c;
  }
  HANDLE dib = GetClipboardData(CF_DIB);
  const auto* header =
      dib != nullptr ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib)) : nullptr;
  if (header == nullptr) {
    c.error = "no bitmap on the clipboard";
  } else if (header->biBitCount != 32) {
    c.error = "a bitmap of " + std::to_string(header->biBitCount) + " bits";
  } else {
    c.width = header->biWidth;
    c.height = std::abs(header->biHeight);
    // The top row of a bottom-up bitmap is its last.
    const auto* bits = reinterpret_cast<const UInt8*>(header) + header->biSize;
    const int row = header->biHeight > 0 ? c.height - 1 : 0;
    const UInt8* p = bits + size_t(row) * size_t(c.width) * 4;
    c.left = p[0] | ((p[2] >> 2) & 3) << 8;
    c.top = p[1] | (p[2] & 3) << 8;
  }
  if (dib != nullptr && header != nullptr) GlobalUnlock(dib);
  CloseClipboard();
  return c;
}

// The options bar's panes sit at (2, 64) of the palette; in the marquee's pane the style pop-up
// is at (48, 50), the width field at (48, 74) and the height field at (154, 74).
constexpr int kPaneX = 2, kPaneY = 64;
constexpr POINT kStylePopup{kPaneX + 48 + 60, kPaneY + 50 + 10};
constexpr POINT kWidthField{kPaneX + 48 + 24, kPaneY + 74 + 9};
constexpr POINT kHeightField{kPaneX + 154 + 24, kPaneY + 74 + 9};

class MarqueeStylesUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "marquee.cpj",
                                              "shot.vraw", kW, kH, 2, FramePixels));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\marquee.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    // Brought forward by a click on the canvas with the arrow, which changes nothing.
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    ClickWhenThere(OnCanvas(kW - 10, kH - 10));
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForProgramIdle(mVistrel);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  POINT OnCanvas(int x, int y) const { return ScreenPointOf(mWindow, POINT{x, y}); }
  static RECT WindowArea(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  POINT InOptions(POINT p) const { return ScreenPointOf(mOptions, p); }
  static void Button(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
  }
  // A click, then until the program has done with it.
  void ClickWhenThere(POINT aim) {
    ArriveAt(aim);
    Button(MOUSEEVENTF_LEFTDOWN);
    Sleep(80);  // the press held as a hand holds it
    Button(MOUSEEVENTF_LEFTUP);
    WaitForProgramIdle(mVistrel, 5000);
  }
  // Pressed at one canvas point, moved to the other in steps with the button held, released
  // there once the program has taken the moves; the shot is taken while the button is down. A
  // key given is pressed after the last move, with the button still down (as a user squares or
  // centres a drag under way; the rubber band follows the keys with the pointer at rest), and let
  // go after the release. Under Wine a pointer move takes the modifier keys from the X server,
  // which never saw the key sent here, so no move but the release's own may follow the key.
  void DragOnCanvas(POINT from, POINT to, const char* heldShot, WORD key = 0) {
    ArriveAt(OnCanvas(from.x, from.y));
    Button(MOUSEEVENTF_LEFTDOWN);
    WaitForProgramIdle(mVistrel, 5000);  // in its loop that follows the press
    for (int i = 1; i <= 12; ++i) {
      const POINT p =
          OnCanvas(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12);
      MoveMouse(p.x, p.y);
      Sleep(60);  // the drag's pace: the program samples the pointer while the button is down
    }
    // The X server's late echo of an earlier move can put the pointer back a step, and the release
    // would then end the drag there: the pointer is held at the end before the key goes down (no
    // move may follow the key).
    SettleAt(OnCanvas(to.x, to.y));
    WaitForProgramIdle(mVistrel, 5000);
    std::optional<HeldKey> held;
    if (key != 0) {
      held.emplace(key);
      WaitForProgramIdle(mVistrel, 5000);  // the rubber band has followed the key
    }
    WaitForSettledScreen(WindowArea(mWindow));
    Shot(heldShot);
    const POINT end = OnCanvas(to.x, to.y);
    if (held) {
      // An echo later still can have put the pointer back a step: it goes to the end again (the
      // move can put the key up; it goes down again and the rubber band follows it). The release
      // carries the end too: one that went without a point landed where an echo after this last
      // look had put the pointer, and the square ended a step short. Its move can set the key state
      // back; the program takes Shift at the release from the release's own message.
      for (int round = 0; round < 5; ++round) {
        LetWineTakeTheMoves();
        POINT q{};
        GetCursorPos(&q);
        if (q.x == end.x && q.y == end.y) break;
        MouseAt(end);
        LetWineTakeTheMoves();
        if ((GetAsyncKeyState(key) & 0x8000) == 0) SendKey(key, true);
        WaitForProgramIdle(mVistrel, 5000);
      }
      SendMouseAt(end, MOUSEEVENTF_LEFTUP);
    } else {
      // The release carries the end: an echo later still cannot make it end a step short.
      MouseAt(end, MOUSEEVENTF_LEFTUP);
    }
    WaitForProgramIdle(mVistrel, 5000);  // the selection made, before the key goes up
    held.reset();
    WaitForProgramIdle(mVistrel, 5000);
    if (key == VK_MENU) LeaveMenuMode();
  }
  // Windows may take the Alt let go alone as a step into the menu bar: leave it.
  void LeaveMenuMode() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    for (int i = 0; i < 5; ++i) {
      WaitForWindowToTake(mFrame, 3000);  // the Alt let go taken, the menu bar entered or not
      if (!GetGUIThreadInfo(mVistrel.info.dwThreadId, &info) || !(info.flags & GUI_INMENUMODE))
        break;
      Chord({VK_ESCAPE});
    }
  }
  void OpenOptions() {
    mOptions = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
    if (mOptions == nullptr) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1791, 0), 0);  // Window > Tool Options
      mOptions = WaitFor(
          [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
    }
    ASSERT_NE(mOptions, nullptr) << "no Tool Options palette";
    // Beside the canvas, inside the frame's screenshot.
    SetWindowPos(mOptions, nullptr, 640, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mOptions);
    // A fresh start shows the options section closed: a click on its title strip opens it.
    RECT before, now;
    GetWindowRect(mOptions, &before);
    now = before;
    for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 90; ++attempt) {
      ClickWhenThere(InOptions(POINT{10, 48 + 8}));  // on its triangle
      WaitUntil(
          [&] {
            GetWindowRect(mOptions, &now);
            return now.bottom - before.bottom >= 90;
          },
          2000);
    }
    ASSERT_GE(now.bottom - before.bottom, 90) << "the options section did not open";
  }
  HWND ControlAt(POINT p) const {
    HWND child = ChildWindowFromPointEx(mOptions, p, CWP_SKIPINVISIBLE);
    return child == mOptions ? nullptr : child;
  }
  // The text of the palette's native control at a point, asked of the control itself (another
  // process's edit keeps it from GetWindowText).
  std::string TextAt(POINT p) const {
    HWND control = ControlAt(p);
    if (control == nullptr) return "(no control)";
    char text[64] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_BLOCK, 2000, &length);
    return std::string(text, length);
  }
  // The style pop-up's item, chosen from its menu with the keys: the menu opens with nothing
  // marked, and each Up marks the item above, from the last.
  void ChooseStyle(const std::string& item, int upsFromNone) {
    const auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
    };
    for (int attempt = 0; attempt < 3 && TextAt(kStylePopup) != item; ++attempt) {
      ClickWhenThere(InOptions(kStylePopup));
      if (WaitFor(menuOpen, 3000) == nullptr) continue;
      for (int i = 0; i < upsFromNone; ++i) Chord({VK_UP});
      Chord({VK_RETURN});
      WaitUntil([&] { return TextAt(kStylePopup) == item; }, 2000);
    }
    ASSERT_EQ(TextAt(kStylePopup), item) << "the style pop-up";
  }
  // A field retyped with real keys: clicked into, the new digits typed after the old text, the
  // old text then taken away (so that the field never holds a value below its minimum of 1).
  void Retype(POINT field, const std::string& digits) {
    ASSERT_TRUE(IsWindowEnabled(ControlAt(field))) << "the field is disabled";
    const std::string old = TextAt(field);
    ClickWhenThere(InOptions(field));
    for (int i = 0; i < 6; ++i) Chord({VK_RIGHT});
    TypeDigits(digits);
    for (size_t i = 0; i < digits.size(); ++i) Chord({VK_LEFT});
    for (size_t i = 0; i < old.size(); ++i) Chord({VK_BACK});
    WaitUntil([&] { return TextAt(field) == digits; }, 2000);
    ASSERT_EQ(TextAt(field), digits);
  }
  // Copy, then what the clipboard holds.
  Copied CopySelection() {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    // On a loaded machine the menu bar may take an Alt let go alone later than LeaveMenuMode
    // looked, and then swallows Ctrl+C: out of it, and once more if nothing came.
    Copied c;
    for (int attempt = 0; attempt < 2 && !(attempt > 0 && c.error.empty()); ++attempt) {
      LeaveMenuMode();
      Chord({VK_CONTROL, 'C'});
      WaitUntil(
          [&] {
            c = ReadClipboardSelection();
            return c.error.empty();
          },
          4000);
    }
    return c;
  }
  // The canvas's pixel as the screen shows it (the canvas shows the frame at 100 %), the pointer
  // moved off the window first.
  COLORREF PixelOnCanvas(int x, int y) {
    const POINT p = OnCanvas(x, y);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c & 0xFFFFFF;
  }
  // Waits until the canvas's pixel is the colour; its last value.
  COLORREF WaitForPixel(int x, int y, COLORREF colour) {
    MoveMouse(2, 2);
    COLORREF c = 0;
    WaitUntil([&] { return (c = PixelOnCanvas(x, y)) == colour; }, 6000);
    return c;
  }
  // The Edit menu opened by Alt and E, as a user does.
  void OpenEditMenu(const char* shot = nullptr) {
    Chord({VK_MENU, 'E'});
    HWND menu = WaitFor([] { return OpenMenu(); }, 3000);
    if (menu != nullptr) WaitForWindowToShow(menu);  // its loop takes keys, and it is drawn
    if (shot != nullptr) Shot(shot);
  }
  static HWND OpenMenu() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  }
  // An Edit menu item by its access key; until the menu has gone and the command is done.
  void EditMenuItem(WORD letter, const char* shot = nullptr) {
    OpenEditMenu(shot);
    Chord({letter});
    WaitFor([] { return OpenMenu() == nullptr ? HWND(1) : nullptr; }, 3000);
    WaitForProgramIdle(mVistrel, 5000);
  }
  void Shot(const std::string& name) {
    RECT r;
    GetWindowRect(mFrame, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/marquee-" + name + ".png", r)) << name;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr, mOptions = nullptr;
};

TEST_F(MarqueeStylesUnderWine, FixedSizeAndConstrainedRatioFromThePaneShapeTheSelection) {
  Chord({'M'});  // the marquee, by its key, while the canvas has the keys
  ASSERT_NO_FATAL_FAILURE(OpenOptions());
  WaitUntil([&] { return TextAt(kStylePopup) == "Normal"; }, 2000);
  ASSERT_EQ(TextAt(kStylePopup), "Normal") << "the marquee's pane";
  EXPECT_FALSE(IsWindowEnabled(ControlAt(kWidthField))) << "the width means nothing to Normal";

  // Fixed Size 64 x 32: a click at (40, 30) selects those pixels from there.
  ASSERT_NO_FATAL_FAILURE(ChooseStyle("Fixed Size", 1));
  ASSERT_NO_FATAL_FAILURE(Retype(kWidthField, "64"));
  ASSERT_NO_FATAL_FAILURE(Retype(kHeightField, "32"));
  Shot("options-fixed-size");
  ClickWhenThere(OnCanvas(40, 30));
  WaitForWindowToShow(mWindow);
  Shot("fixed-size");
  Copied c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.width, 64);
  EXPECT_EQ(c.height, 32);
  EXPECT_NEAR(c.left, 40, 1) << "the fixed size's top-left at the click";
  EXPECT_NEAR(c.top, 30, 1);

  // Constrained 2:1: a drag from (20, 20) to (120, 60) keeps the largest 2:1 rectangle inside,
  // 80 x 40 (the pointer may land a pixel or two off).
  ASSERT_NO_FATAL_FAILURE(ChooseStyle("Constrained Aspect Ratio", 2));
  ASSERT_NO_FATAL_FAILURE(Retype(kWidthField, "2"));
  ASSERT_NO_FATAL_FAILURE(Retype(kHeightField, "1"));
  Shot("options-constrained");
  DragOnCanvas(POINT{20, 20}, POINT{120, 60}, "constrained-held");
  Shot("constrained");
  c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.width, 2 * c.height) << c.width << " x " << c.height << ": not 2:1";
  EXPECT_NEAR(c.height, 40, 2);
  EXPECT_NEAR(c.left, 20, 2);
  EXPECT_NEAR(c.top, 20, 2);

  // Normal again: the same drag selects all it spans.
  ASSERT_NO_FATAL_FAILURE(ChooseStyle("Normal", 3));
  EXPECT_FALSE(IsWindowEnabled(ControlAt(kHeightField)));
  DragOnCanvas(POINT{150, 20}, POINT{250, 60}, "normal-held");
  c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_NEAR(c.width, 100, 2);
  EXPECT_NEAR(c.height, 40, 2);

  // Shift pressed during the drag squares it to the shorter side; Alt centres it on the press.
  DragOnCanvas(POINT{20, 100}, POINT{120, 140}, "square-held", VK_SHIFT);
  c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.width, c.height) << c.width << " x " << c.height << ": not a square";
  EXPECT_NEAR(c.width, 40, 2);
  EXPECT_NEAR(c.left, 20, 1);
  EXPECT_NEAR(c.top, 100, 1);
  DragOnCanvas(POINT{160, 150}, POINT{200, 180}, "centred-held", VK_MENU);
  c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_NEAR(c.width, 80, 4);
  EXPECT_NEAR(c.height, 60, 4);
  EXPECT_NEAR(c.left + c.width / 2, 160, 1) << "centred on the press";
  EXPECT_NEAR(c.top + c.height / 2, 150, 1);
}

// The frame's pixel at (x, y) as FramePixels made it, as the screen shows it.
constexpr COLORREF FrameColour(int x, int y) { return RGB(0x80, y, x); }

// Edit > Fill lays the first colour (black) in the selection, Backspace the second (white);
// Ctrl+Shift+I turns the selection inside out, so the next fill lands outside; Ctrl+Z undoes it;
// Ctrl+A selects the whole frame and Edit > Clear whitens it all; Ctrl+H hides the outline and
// the Edit menu then offers "Show Selection".
TEST_F(MarqueeStylesUnderWine, EditCommandsFillEraseInvertAndSelectAll) {
  Chord({'M'});
  WaitForProgramIdle(mVistrel, 5000);
  DragOnCanvas(POINT{40, 40}, POINT{120, 100}, "edit-selecting");
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  ASSERT_EQ(WaitForPixel(20, 20, FrameColour(20, 20)), FrameColour(20, 20)) << "the frame shows";

  EditMenuItem('F', "edit-menu");
  EXPECT_EQ(WaitForPixel(80, 70, black), black) << "Fill: the selection takes the first colour";
  EXPECT_EQ(PixelOnCanvas(20, 20), FrameColour(20, 20)) << "Fill: outside stays";
  EXPECT_EQ(PixelOnCanvas(200, 150), FrameColour(200, 150));
  Shot("edit-filled");

  Chord({VK_BACK});
  EXPECT_EQ(WaitForPixel(80, 70, white), white) << "Backspace: erased to the second colour";
  EXPECT_EQ(PixelOnCanvas(20, 20), FrameColour(20, 20));
  Shot("edit-erased");

  Chord({VK_CONTROL, VK_SHIFT, 'I'});
  WaitForProgramIdle(mVistrel, 5000);
  EditMenuItem('F');
  EXPECT_EQ(WaitForPixel(20, 20, black), black) << "Fill after Invert Selection: outside filled";
  EXPECT_EQ(PixelOnCanvas(200, 150), black);
  EXPECT_EQ(PixelOnCanvas(80, 70), white) << "the rectangle is outside the inverted selection";
  Shot("edit-inverted-filled");

  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(WaitForPixel(20, 20, FrameColour(20, 20)), FrameColour(20, 20)) << "Ctrl+Z: unfilled";
  EXPECT_EQ(PixelOnCanvas(80, 70), white) << "Ctrl+Z undid the one fill";

  Chord({VK_CONTROL, 'A'});
  WaitForProgramIdle(mVistrel, 5000);
  Copied c = CopySelection();
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.width, kW) << "Select All";
  EXPECT_EQ(c.height, kH);
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 0);
  EditMenuItem('E');  // Cl&ear
  EXPECT_EQ(WaitForPixel(20, 20, white), white) << "Clear: the whole frame to the second colour";
  EXPECT_EQ(PixelOnCanvas(kW - 5, kH - 5), white);
  Shot("edit-cleared");

  // The outline runs round the frame's edge (marked pixels on the white frame); hidden, none.
  auto markedOnEdge = [&] {
    MoveMouse(2, 2);
    WaitForWindowToShow(mWindow);
    int marked = 0;
    for (int y = 20; y < 60; ++y) marked += PixelOnCanvas(0, y) != white;
    return marked;
  };
  EXPECT_GT(markedOnEdge(), 0) << "the selection's outline shows";
  Chord({VK_CONTROL, 'H'});
  WaitForProgramIdle(mVistrel, 5000);
  EXPECT_EQ(markedOnEdge(), 0) << "Ctrl+H: the outline hidden";
  OpenEditMenu("edit-hidden-menu");  // the item now reads "Show Selection"
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  WaitFor([] { return OpenMenu() == nullptr ? HWND(1) : nullptr; }, 3000);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
