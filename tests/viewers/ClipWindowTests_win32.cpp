// The clip window of the real program under Wine, on a desktop of its own: a project whose clip
// (raw footage written here) reopens its window, driven with real keys and menu choices; the
// window's pixels are compared with the clip's. Screenshots go to build/clipview-*.png. The second
// test times the window's drawing of a 1920 x 1080 frame against a plain StretchDIBits of the same
// frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/adjust/Spline.h"
#include "imageops/composite/CompositeBlend.h"
#include "imageops/filters/DirtRemoval.h"
#include "imageops/filters/Filters.h"
#include "imageops/filters/KernelFile.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/masks/MaskOps.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "imageops/mattes/DifferenceSettings.h"
#include "imageops/mattes/MatteBlur.h"
#include "paint/select/CanvasSelection.h"
#include "pixel/colour/ColorMatrix.h"
#include "pixel/colour/ColourTables.h"
#include "pixel/colour/DifferenceMatteRows.h"
#include "platform/toolbox/QDInternal.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelClipView";
constexpr char kDesktopSize[] = "1280x1024";

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/clipview")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool WriteProjectOf(const std::string& project, const std::vector<ClipSpec>& specs) {
  return WriteProjectOf(WorkFolder(), project, specs);
}

bool WriteProject(const std::string& project, const std::string& footage, int width, int height,
                  int frames, int inPoint = 0, int outPoint = 0) {
  return WriteClipProject(WorkFolder(), project, footage, width, height, frames, inPoint, outPoint);
}

void Shot(const std::string& name) { SaveScreenShot(kPngFolder + "/clipview-" + name + ".png"); }

// ---- real input

// A key chord, then until the program has taken it and the screen shows what it drew.
void KeyChord(std::initializer_list<WORD> keys) {
  Chord(keys);
  WaitForForegroundToShow();
}

// Until a popup menu is open and the screen shows it whole.
void WaitForMenu() {
  if (HWND menu = WaitFor(FrontPopup, 5000)) {
    RECT r;
    GetWindowRect(menu, &r);
    WaitForSettledScreen(r);
  }
}

// ---- the program

struct ChildSearch {
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND w, LPARAM data) {
  auto* s = reinterpret_cast<ChildSearch*>(data);
  char name[32] = {};
  if (GetClassNameA(w, name, sizeof name) && _stricmp(name, s->className) == 0)
    s->found.push_back(w);
  return TRUE;
}

// The view's size: the window's client less the bars and the bottom strip.
SIZE ViewSize(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  return SIZE{c.right - 16, c.bottom - 32};
}

// The items of an open popup menu as the screen shows them: one text band per item (separators,
// lines across the popup, are their own background and left out), enabled when some of its text
// is black, marked when the left margin holds ink.
struct MenuRow {
  bool enabled = false;
  bool marked = false;
};

std::vector<MenuRow> MenuRows(HWND popup) {
  std::vector<MenuRow> rows;
  if (popup == nullptr) return rows;
  RECT r;
  GetWindowRect(popup, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const std::vector<UInt8> bytes = CaptureScreenArea(r).Bytes();
  const UInt8* p = bytes.data();
  auto dark = [&](int x, int y) {
    const UInt8* q = p + (size_t(y) * width + x) * 4;
    return q[0] < 80 && q[1] < 80 && q[2] < 80;
  };
  // Ink: a pixel far from the row's own background (the highlighted item has another one).
  auto differs = [&](int x, int y, int bx) {
    const UInt8* q = p + (size_t(y) * width + x) * 4;
    const UInt8* b = p + (size_t(y) * width + bx) * 4;
    return std::abs(q[0] - b[0]) + std::abs(q[1] - b[1]) + std::abs(q[2] - b[2]) > 150;
  };
  bool inBand = false;
  int bandHeight = 0;
  MenuRow band;
  for (int y = 3; y < height - 3; ++y) {
    const int bx = width - 6;
    int ink = 0;
    bool black = false, margin = false;
    for (int x = 3; x < width - 8; ++x) {
      if (!differs(x, y, bx)) continue;
      ++ink;
      if (x < 16) margin = true;
      if (x >= 16 && dark(x, y)) black = true;
    }
    if (ink > 0) {
      inBand = true;
      ++bandHeight;
      band.enabled = band.enabled || black;
      band.marked = band.marked || margin;
    } else if (inBand) {
      if (bandHeight >= 4) rows.push_back(band);
      inBand = false;
      bandHeight = 0;
      band = MenuRow{};
    }
  }
  return rows;
}

POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

class ClipWindowUnderWine : public ::testing::Test {
 protected:
  void Start(const std::string& project) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\" + project, WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Each changed document asks whether to save it: no, to each.
      for (int i = 0; i < 8 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  HWND WaitForClipWindow(const std::string& title) {
    return WaitFor([&] { return FindChildTitled(mClient, title); }, 20000);
  }
  // The selection cases' start: the program on `name`.cpj, its clip `name`.vraw in its window at
  // (140, 10), the Marquee chosen from the Tools palette and the clip at its first frame.
  void OpenWithMarquee(const std::string& name, HWND& window) {
    Start(name + ".cpj");
    if (HasFatalFailure()) return;
    window = WaitForClipWindow(name + ".vraw");
    ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
    Focus();
    RECT outer;
    GetWindowRect(window, &outer);
    MoveWindow(window, 140, 10, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    WaitForWindowToShow(mFrame);
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);  // the Tools palette
    HWND tools =
        WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
    ASSERT_NE(tools, nullptr) << "no Tools palette";
    WaitForWindowToShow(tools);
    const POINT marquee = OnScreen(tools, 4 + 28 + 14, 4 + 14);
    Click(marquee.x, marquee.y);
    Click(marquee.x, marquee.y);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
    KeyChord({VK_SHIFT, VK_HOME});
  }
  // Brings the program forward with a click on the frame's caption, so that keys reach it.
  // A Calculate command by its access keys after Alt+A, from the first frame: its dialog
  // `title` driven by `drive`, shot as `name`-dialog and confirmed with Return.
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
    WaitForCommandToEnd();
  }
  // Until a command the program runs through (a calculation over the frames, with its progress
  // dialog taking messages meanwhile) has ended: the program has no more work and its frame shows
  // what it drew.
  void WaitForCommandToEnd() {
    WaitForProgramIdle(mVistrel, 20000);
    WaitForWindowToShow(mFrame);
  }
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mFrame);
  }
  static HWND ScrollBar(HWND window, bool horizontal) {
    ChildSearch s{"ScrollBar", {}};
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&s));
    for (HWND bar : s.found) {
      RECT r;
      GetClientRect(bar, &r);
      if ((r.right > r.bottom) == horizontal) return bar;
    }
    return nullptr;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

// What the view shows at a view pixel, for zoom z and scroll position (sh, sv): the frame's pixel
// under it as the display channel gives it (alpha ignored on the screen). Returns false outside
// the image.
struct Expected {
  int channel = 0;  // 0 RGB, 1 matte, 2 red
  int frame = 1;
  bool inverted = false;  // the colour bytes complemented
  int flipWidth = 0;      // mirrored left to right in a frame this wide
  int flipHeight = 0;     // mirrored top to bottom in a frame this high
  std::function<COLORREF(int x, int y, int frame)> colour = nullptr;  // in place of the footage's
  COLORREF At(int x, int y) const {
    if (colour) return colour(x, y, frame);
    if (flipWidth > 0) x = flipWidth - 1 - x;
    if (flipHeight > 0) y = flipHeight - 1 - y;
    if (inverted) return RGB(255 - Red(x, y, frame), 255 - Green(x, y), 255 - Blue(x, y));
    switch (channel) {
      case 1: {
        const UInt8 a = Alpha(x, y);
        return RGB(a, a, a);
      }
      case 2: {
        const UInt8 r = Red(x, y, frame);
        return RGB(r, r, r);
      }
      default:
        return RGB(Red(x, y, frame), Green(x, y), Blue(x, y));
    }
  }
};

// Compares a grid of the view's pixels with the clip's; the count of those that differ.
int CountWrongPixelsNow(HWND window, double zoom, int originH, int originV, int scrollH,
                        int scrollV, int clipWidth, int clipHeight, const Expected& expected,
                        std::string* first) {
  const SIZE view = ViewSize(window);
  HDC screen = GetDC(nullptr);
  int wrong = 0;
  for (int vy = 3; vy < view.cy - 3; vy += 17)
    for (int vx = 3; vx < view.cx - 3; vx += 23) {
      const int ix = int((vx + scrollH - originH) / zoom),
                iy = int((vy + scrollV - originV) / zoom);
      if (vx + scrollH < originH || vy + scrollV < originV || ix >= clipWidth || iy >= clipHeight)
        continue;
      POINT p{vx, vy};
      ClientToScreen(window, &p);
      const COLORREF got = GetPixel(screen, p.x, p.y), want = expected.At(ix, iy);
      if (got != want) {
        if (wrong++ == 0 && first) {
          char text[160];
          std::snprintf(text, sizeof text, "view (%d, %d) = image (%d, %d): %06lx, expected %06lx",
                        vx, vy, ix, iy, static_cast<unsigned long>(got),
                        static_cast<unsigned long>(want));
          *first = text;
        }
      }
    }
  ReleaseDC(nullptr, screen);
  return wrong;
}

// The same, once the view shows the clip's pixels or 3 s have passed: a loaded Wine copies what
// the program drew to the screen late.
int CountWrongPixels(HWND window, double zoom, int originH, int originV, int scrollH, int scrollV,
                     int clipWidth, int clipHeight, const Expected& expected, std::string* first) {
  int wrong = 0;
  WaitUntil(
      [&] {
        wrong = CountWrongPixelsNow(window, zoom, originH, originV, scrollH, scrollV, clipWidth,
                                    clipHeight, expected, first);
        return wrong == 0;
      },
      3000);
  return wrong;
}

using Frame = std::vector<UInt8>;

// The first field of frame 1 in its own rows at 100 %, the other rows black.
void ExpectFirstFieldShown(HWND window) {
  HDC screen = GetDC(nullptr);
  auto at = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return GetPixel(screen, p.x, p.y);
  };
  for (int y : {10, 40, 100}) {
    EXPECT_EQ(at(30, y), Expected{}.At(30, y)) << "row " << y << " of the field";
    EXPECT_EQ(at(30, y + 1), RGB(0, 0, 0)) << "row " << y + 1 << " of the other field";
  }
  ReleaseDC(nullptr, screen);
}

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

TEST_F(ClipWindowUnderWine, OpensAClipZoomsScrollsStepsAndShowsEachChannel) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240;
  ASSERT_TRUE(WriteProject("clip.cpj", "shot.vraw", kW, kH, 6));
  Start("clip.cpj");
  HWND window = WaitForClipWindow("shot.vraw");
  ASSERT_NE(window, nullptr) << "the clip's window did not open; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  // At 100 %: the window fits the clip, the image fills the view from its corner.
  SIZE view = ViewSize(window);
  EXPECT_EQ(view.cx, kW);
  EXPECT_EQ(view.cy, kH);
  std::string why;
  Shot("open");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // Zoom in with the key: 200 %, the window grown to show it whole.
  KeyChord({VK_CONTROL, VK_OEM_PLUS});
  view = ViewSize(window);
  EXPECT_EQ(view.cx, 2 * kW);
  EXPECT_EQ(view.cy, 2 * kH);
  Shot("zoom-200");
  EXPECT_EQ(CountWrongPixels(window, 2.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // Zoom out from the Windows menu, then with the key: 50 %, the image centred in a window that
  // keeps its least width.
  KeyChord({VK_MENU, 'W'});
  KeyChord({'O'});
  EXPECT_EQ(ViewSize(window).cx, kW) << "the menu's Zoom out did not zoom";
  KeyChord({VK_CONTROL, VK_OEM_MINUS});
  view = ViewSize(window);
  const int originH = std::max<int>(view.cx / 2 - kW / 4, 0),
            originV = std::max<int>(view.cy / 2 - kH / 4, 0);
  Shot("zoom-50");
  EXPECT_EQ(CountWrongPixels(window, 0.5, originH, originV, 0, 0, kW, kH, Expected{}, &why), 0)
      << why;

  // 400 % in a window the screen limits: the bars scroll the image.
  KeyChord({VK_CONTROL, VK_OEM_5});  // Zoom 100%
  KeyChord({VK_CONTROL, VK_OEM_PLUS});
  KeyChord({VK_CONTROL, VK_OEM_PLUS});
  view = ViewSize(window);
  EXPECT_LT(view.cx, 4 * kW) << "the window should be held to the screen";
  HWND hbar = ScrollBar(window, true), vbar = ScrollBar(window, false);
  ASSERT_NE(hbar, nullptr);
  ASSERT_NE(vbar, nullptr);
  const int h0 = GetScrollPos(hbar, SB_CTL);
  int low = 0, high = 0;
  GetScrollRange(hbar, SB_CTL, &low, &high);
  EXPECT_GT(high, h0 + 16) << "room to scroll right";
  RECT bar;
  GetWindowRect(hbar, &bar);
  // The right arrow, until the image's right edge is in view.
  for (int i = 0; i < 2 + (high - h0) / 16; ++i) Click(bar.right - 8, (bar.top + bar.bottom) / 2);
  const int h1 = GetScrollPos(hbar, SB_CTL), v1 = GetScrollPos(vbar, SB_CTL);
  EXPECT_EQ(h1, high) << "scrolled from " << h0;
  Shot("zoom-400-scrolled");
  EXPECT_EQ(CountWrongPixels(window, 4.0, 0, 0, h1, v1, kW, kH, Expected{}, &why), 0) << why;

  // Back to 100 %, then the frames: Page Down steps to frame 2, End goes to the last.
  KeyChord({VK_CONTROL, VK_OEM_5});
  KeyChord({VK_NEXT});
  Shot("frame-2");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, 2}, &why), 0) << why;
  KeyChord({VK_END});
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, 6}, &why), 0) << why;
  KeyChord({VK_NEXT});  // past the out point: back to the first
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, 1}, &why), 0) << why;

  // The channels, each from its key.
  KeyChord({VK_CONTROL, '1'});
  Shot("red");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{2, 1}, &why), 0) << why;
  KeyChord({VK_CONTROL, '4'});
  Shot("alpha");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{1, 1}, &why), 0) << why;
  KeyChord({VK_CONTROL, VK_OEM_3});
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // Show Canvas ("~"): the image keeps its place in the frame, with the canvas margin of 100
  // around it to scroll to; at the left end the grey canvas and the black line before the image.
  KeyChord({VK_SHIFT, VK_OEM_3});
  GetScrollRange(hbar, SB_CTL, &low, &high);
  EXPECT_EQ(high, 2 * 100) << "the canvas on both sides";
  EXPECT_EQ(GetScrollPos(hbar, SB_CTL), 100);
  GetWindowRect(hbar, &bar);
  for (int i = 0; i < 8; ++i) Click(bar.left + 8, (bar.top + bar.bottom) / 2);  // left arrow
  EXPECT_EQ(GetScrollPos(hbar, SB_CTL), 0);
  Shot("canvas");
  {
    HDC screen = GetDC(nullptr);
    auto at = [&](int x, int y) {
      POINT p{x, y};
      ClientToScreen(window, &p);
      return GetPixel(screen, p.x, p.y);
    };
    const int y = 100 - GetScrollPos(vbar, SB_CTL) + 20;
    EXPECT_EQ(at(50, y), RGB(40000 >> 8, 40000 >> 8, 40000 >> 8)) << "the canvas";
    EXPECT_EQ(at(99, y), RGB(0, 0, 0)) << "the line around the image";
    EXPECT_EQ(at(103, y), Expected{}.At(3, 20)) << "the image after the margin";
    ReleaseDC(nullptr, screen);
  }
  KeyChord({VK_SHIFT, VK_OEM_3});
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // Fields (the backslash key): the first field in its own rows, the other rows black; the key
  // again: frames.
  KeyChord({VK_OEM_5});
  Shot("field");
  ExpectFirstFieldShown(window);
  KeyChord({VK_OEM_5});
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // The strip's mode buttons, clicked: the view-mode button (left 86, 32 wide) steps the display
  // through red, green, blue, the matte, RGB with the matte and back to RGB; the field button
  // (left 154) shows the first field and then frames again.
  auto pressStrip = [&](int x) {
    RECT c;
    GetClientRect(window, &c);
    const POINT at = ScreenPointOf(window, POINT{x, c.bottom - 8});
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(window);
  };
  constexpr int kViewModeX = 86 + 16, kFieldX = 154 + 12;
  Shot("strip");
  pressStrip(kViewModeX);
  Shot("strip-red");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{2, 1}, &why), 0) << why;
  for (int i = 0; i < 3; ++i) pressStrip(kViewModeX);
  Shot("strip-matte");
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{1, 1}, &why), 0) << why;
  for (int i = 0; i < 2; ++i) pressStrip(kViewModeX);
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;
  pressStrip(kFieldX);
  Shot("strip-field");
  ExpectFirstFieldShown(window);
  pressStrip(kFieldX);
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{}, &why), 0) << why;

  // The paint-channel button (left 120) to red, and onion skin (left 180) on frame 2: frame 1
  // under it (the default weight: 60 % of the current frame), only red differing between the
  // two. Onion skin off again: frame 2 alone.
  constexpr int kPaintX = 120 + 16, kOnionX = 180 + 17;
  auto expectOnionOnFrame2 = [&](const char* how) {
    HDC screen = GetDC(nullptr);
    for (int y : {20, 130})
      for (int x : {10, 60, 100}) {
        POINT p{x, y};
        ClientToScreen(window, &p);
        const COLORREF got = GetPixel(screen, p.x, p.y);
        const COLORREF before = Expected{0, 1}.At(x, y), now = Expected{0, 2}.At(x, y);
        EXPECT_NEAR(GetRValue(got), GetRValue(before) + (GetRValue(now) - GetRValue(before)) * 0.6,
                    3)
            << how << ": (" << x << ", " << y << ")";
        EXPECT_NEAR(GetGValue(got), GetGValue(now), 1) << how;
        EXPECT_NEAR(GetBValue(got), GetBValue(now), 1) << how;
      }
    ReleaseDC(nullptr, screen);
  };
  pressStrip(kPaintX);
  KeyChord({VK_NEXT});
  pressStrip(kOnionX);
  Shot("strip-onion");
  expectOnionOnFrame2("the toggle");
  pressStrip(kOnionX);
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, 2}, &why), 0) << why;

  // The O key switches the same onion skin, and the Edit menu's "Onion Skin" (its 17th row) is
  // marked while it is on; O again turns it off and takes the mark away.
  auto onionRow = [&](const char* shot) {
    KeyChord({VK_MENU, 'E'});
    WaitForMenu();
    if (shot != nullptr) Shot(shot);
    const std::vector<MenuRow> rows = MenuRows(FrontPopup());
    for (int i = 0; i < 3; ++i) KeyChord({VK_ESCAPE});
    EXPECT_EQ(rows.size(), 18u) << "the Edit menu's items";
    return rows.size() > 16 ? rows[16] : MenuRow{};
  };
  KeyChord({'O'});
  Shot("onion-key");
  expectOnionOnFrame2("the O key");
  const MenuRow on = onionRow("onion-edit-menu");
  EXPECT_TRUE(on.enabled) << "Onion Skin";
  EXPECT_TRUE(on.marked) << "Onion Skin while it is on";
  KeyChord({'O'});
  EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, 2}, &why), 0) << why;
  EXPECT_FALSE(onionRow(nullptr).marked) << "Onion Skin after O turned it off";

  // Variable Zoom: 150 % typed into its dialog, not snapped; the window grows to show it.
  KeyChord({VK_CONTROL, VK_SHIFT, VK_OEM_5});
  HWND dialog = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "no Variable Zoom dialog";
  EXPECT_EQ(WindowText(dialog), "Variable Zoom");
  WaitForWindowToShow(dialog);
  KeyChord({'1'});
  KeyChord({'5'});
  KeyChord({'0'});
  Shot("variable-zoom");
  KeyChord({VK_RETURN});
  WaitFor([&] { return IsWindow(dialog) && IsWindowVisible(dialog) ? nullptr : HWND(1); }, 5000);
  WaitForWindowToShow(window);
  view = ViewSize(window);
  EXPECT_EQ(view.cx, kW * 3 / 2);
  EXPECT_EQ(view.cy, kH * 3 / 2);
  Shot("zoom-150");

  // Zoom in with Alt held ("Zoom in (Fixed Window)"): 150 % doubled snaps to 200 %, and the
  // window keeps its size, so the bars now reach across the rest. Alt is read when the command
  // is handled: the keys stay down until then.
  const RECT before = [&] {
    RECT r;
    GetWindowRect(window, &r);
    return r;
  }();
  for (WORD key : {WORD(VK_CONTROL), WORD(VK_MENU), WORD(VK_OEM_PLUS)}) SendKey(key, true);
  WaitForWindowToShow(window);
  for (WORD key : {WORD(VK_OEM_PLUS), WORD(VK_MENU), WORD(VK_CONTROL)}) SendKey(key, false);
  WaitForWindowToShow(window);
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  GetScrollRange(hbar, SB_CTL, &low, &high);
  EXPECT_EQ(high, 2 * kW - view.cx) << "200 % in the 150 % window";
  Shot("zoom-200-fixed-window");
}

// Milliseconds per draw: the least over five batches of `count` draws, after three to warm up
// (the frame is read from its footage once). The machine is shared: the least is the batch the
// other programs disturbed least.
template <typename Draw>
double TimeDraws(int count, Draw draw) {
  for (int i = 0; i < 3; ++i) draw();
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < count; ++i) draw();
    QueryPerformanceCounter(&t1);
    best = std::min(best, double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(f.QuadPart) / count);
  }
  return best;
}

// A window of another process repainted through its WM_PAINT, sent and answered: with the window
// invalidated it draws, without it only the paint cycle runs (message, BeginPaint, EndPaint). The
// difference is what the drawing costs, the window system's share taken out alike for both.
struct RepaintTimes {
  double invalid = 0, valid = 0;
  double Drawing() const { return invalid - valid; }
};
RepaintTimes TimeRepaints(HWND window, const RECT& area, int count) {
  RepaintTimes t;
  t.invalid = TimeDraws(count, [&] {
    InvalidateRect(window, &area, FALSE);
    SendMessageA(window, WM_PAINT, 0, 0);
  });
  t.valid = TimeDraws(count, [&] { SendMessageA(window, WM_PAINT, 0, 0); });
  return t;
}

// The plain way, painted the same way: a window of another process (this program started again
// with --stretch-window) whose paint is one StretchDIBits of the 1920 x 1080 frame onto the area.
struct StretchBench {
  std::vector<UInt8> pixels = FramePixels(1920, 1080, 1);
  BITMAPINFO info{};
  int destWidth = 0, destHeight = 0, srcWidth = 0, srcHeight = 0;
};
StretchBench* gBench = nullptr;
constexpr char kBenchClass[] = "ClipViewStretchBench";

LRESULT CALLBACK BenchProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && gBench != nullptr) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(w, &paint);
    StretchDIBits(dc, 0, 0, gBench->destWidth, gBench->destHeight, 0, 0, gBench->srcWidth,
                  gBench->srcHeight, gBench->pixels.data(), &gBench->info, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(w, &paint);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(w, message, wParam, lParam);
}

int RunStretchWindow(int destWidth, int destHeight, int srcWidth, int srcHeight) {
  StretchBench bench;
  bench.info.bmiHeader.biSize = sizeof bench.info.bmiHeader;
  bench.info.bmiHeader.biWidth = 1920;
  bench.info.bmiHeader.biHeight = -1080;
  bench.info.bmiHeader.biPlanes = 1;
  bench.info.bmiHeader.biBitCount = 32;
  bench.destWidth = destWidth;
  bench.destHeight = destHeight;
  bench.srcWidth = srcWidth;
  bench.srcHeight = srcHeight;
  gBench = &bench;
  WNDCLASSA wc{};
  wc.lpfnWndProc = BenchProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kBenchClass;
  RegisterClassA(&wc);
  CreateWindowExA(WS_EX_TOPMOST, kBenchClass, "", WS_POPUP | WS_VISIBLE, 0, 0, destWidth,
                  destHeight, nullptr, nullptr, wc.hInstance, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

RepaintTimes TimeStretchDIBits(int destWidth, int destHeight, int srcWidth, int srcHeight,
                               int count) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  Process bench;
  StartProgram(bench, self,
               "--stretch-window " + std::to_string(destWidth) + " " + std::to_string(destHeight) +
                   " " + std::to_string(srcWidth) + " " + std::to_string(srcHeight));
  if (!bench.ok) return RepaintTimes{};
  HWND w = WaitFor([] { return FindWindowA(kBenchClass, nullptr); }, 10000);
  if (w == nullptr) return RepaintTimes{};
  const RepaintTimes t = TimeRepaints(w, RECT{0, 0, destWidth, destHeight}, count);
  PostMessageA(w, WM_CLOSE, 0, 0);
  bench.WaitForExit(5000);
  return t;
}

// A film: its keys go to the in and out points and step with Page Up and Down (Control reversing
// them), and its Edit and Windows menus follow the display and the paint channel.
bool ChoosePopupItem(HWND dialog, int count, int item);

TEST_F(ClipWindowUnderWine, AFilmTakesItsKeysAndItsMenusFollowTheDisplayAndPaintChannel) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240;
  ASSERT_TRUE(WriteProject("film.cpj", "film.vraw", kW, kH, 6, 2, 5));  // in/out 2 to 5
  Start("film.cpj");
  HWND window = WaitForClipWindow("film.vraw");
  ASSERT_NE(window, nullptr) << "the film's window did not open; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  struct Step {
    std::vector<WORD> keys;
    int frame;
    const char* what;
  };
  const Step steps[] = {
      {{VK_SHIFT, VK_END}, 5, "Shift+End: the out point"},
      {{VK_END}, 6, "End: the last frame"},
      {{VK_SHIFT, VK_HOME}, 2, "Shift+Home: the in point"},
      {{VK_PRIOR}, 5, "Page Up on the in point wraps to the out point"},
      {{'Z'}, 4, "Z steps back"},
      {{'X'}, 5, "X steps forward"},
      {{VK_CONTROL, VK_NEXT}, 4, "Control+Page Down steps back"},
      {{VK_CONTROL, VK_PRIOR}, 5, "Control+Page Up steps forward"},
      {{VK_HOME}, 1, "Home: the first frame"},
  };
  std::string why;
  for (const Step& step : steps) {
    Chord(step.keys);
    WaitForWindowToShow(window);
    EXPECT_EQ(CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, Expected{0, step.frame}, &why), 0)
        << step.what << ": " << why;
  }
  Shot("film-frame-1");

  // The menus, as the user opens them. Menus belong to the program's process, so their state is
  // read from the screen: each item's text band in the open popup, black when enabled, grey when
  // not, with the check mark in the left margin.
  auto openMenu = [](WORD letter) {
    KeyChord({VK_MENU, letter});
    WaitForMenu();
  };
  auto closeMenus = [] {
    for (int i = 0; i < 3; ++i) KeyChord({VK_ESCAPE});
  };
  auto editRows = [&]() -> std::vector<MenuRow> {
    std::vector<MenuRow> rows = MenuRows(FrontPopup());
    EXPECT_EQ(rows.size(), 18u) << "Undo, Undo Step, Redo Step, Cut, Copy, Paste, Clear, Paste "
                                   "Floater Range, Fill, Select All, Select None, Hide Selection, "
                                   "Invert Selection, Save, Load and Auto Load Selection, Onion "
                                   "Skin, Purge";
    rows.resize(18);
    return rows;
  };
  openMenu('E');
  Shot("film-edit-rgb");
  std::vector<MenuRow> rows = editRows();
  EXPECT_TRUE(rows[3].enabled) << "Cut on a 32-bit film shown in RGB";
  EXPECT_TRUE(rows[4].enabled) << "Copy";
  EXPECT_FALSE(rows[5].enabled) << "Paste without a picture";
  EXPECT_TRUE(rows[6].enabled) << "Clear";
  EXPECT_FALSE(rows[8].enabled) << "Fill without a selection";
  EXPECT_TRUE(rows[9].enabled) << "Select All";
  EXPECT_FALSE(rows[10].enabled) << "Select None without a selection";
  closeMenus();
  KeyChord({VK_CONTROL, '5'});  // the RGBA display
  openMenu('E');
  Shot("film-edit-rgba");
  rows = editRows();
  EXPECT_FALSE(rows[3].enabled) << "Cut while the film shows RGBA";
  EXPECT_FALSE(rows[4].enabled) << "Copy while the film shows RGBA";
  closeMenus();
  KeyChord({VK_CONTROL, VK_OEM_3});  // back to RGB

  // The paint channel from its keys, checked in the Windows menu's Paint submenu (its last item:
  // Up from the first item, then Right opens it).
  auto paintMarks = [&](const char* shot) {
    openMenu('W');
    KeyChord({VK_UP});
    KeyChord({VK_RIGHT});
    WaitForMenu();
    Shot(shot);
    std::vector<MenuRow> paint = MenuRows(FrontPopup());
    std::string marks;
    for (const MenuRow& row : paint) marks += row.marked ? 'x' : '-';
    closeMenus();
    return marks;  // RGB, Red, Green, Blue, Alpha, RGBA
  };
  EXPECT_EQ(paintMarks("film-paint-rgb"), "x-----") << "a new film paints RGB";
  KeyChord({VK_CONTROL, VK_MENU, '1'});
  EXPECT_EQ(paintMarks("film-paint-red"), "-x----") << "Ctrl+Alt+1 paints red";
  KeyChord({VK_CONTROL, VK_MENU, '4'});
  EXPECT_EQ(paintMarks("film-paint-alpha"), "----x-") << "Ctrl+Alt+4 paints alpha";
  KeyChord({VK_CONTROL, VK_MENU, VK_OEM_3});
  EXPECT_EQ(paintMarks("film-paint-rgb-again"), "x-----") << "Ctrl+Alt+` paints RGB again";

  // The digits set the brush's opacity, as the Tool Options palette shows: 3 gives 30, 0 gives
  // 100.
  KeyChord({'B'});
  HWND options = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
  if (options == nullptr) {
    KeyChord({VK_CONTROL, VK_SHIFT, VK_F5});  // Window > Tool Options
    options = WaitFor(
        [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
  }
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  KeyChord({'3'});
  EXPECT_EQ(ToolOptionsOpacity(options, "30"), "30") << "3 in the film window";
  Shot("film-opacity");
  KeyChord({'0'});
  EXPECT_EQ(ToolOptionsOpacity(options, "100"), "100") << "0 in the film window";

  // The video mirror: the window output chosen under "Hardware codec:" with live paint updating,
  // F10 in the film window shows its frame in the "Video Output" window at 640 x 480 (twice the
  // film's size), a brush stroke shows there as in the film window, and F10 again stops it.
  KeyChord({VK_CONTROL, VK_OEM_1});
  HWND prefs =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Preferences"); }, 10000);
  ASSERT_NE(prefs, nullptr) << "Ctrl+; opened no Preferences dialog";
  // The render panel is made last; its box exists, hidden, once it is.
  auto madeChild = [](HWND parent, const char* text) {
    struct Find {
      const char* text;
      HWND found;
    } find{text, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM p) CALLBACK -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          char title[128] = {};
          GetWindowTextA(w, title, sizeof title);
          if (std::strcmp(title, f->text) != 0) return TRUE;
          f->found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  };
  ASSERT_NE(WaitFor([&] { return madeChild(prefs, "Video mirror live paint updating"); }, 15000),
            nullptr)
      << "the render panel was not made";
  WaitForWindowToShow(prefs);  // the panels come up one after another
  ASSERT_TRUE(ChoosePopupItem(prefs, 5, 5))
      << "the Preferences: pop-up did not take Render Settings";
  ASSERT_NE(
      WaitFor([&] { return VisibleChildTitled(prefs, "Video mirror live paint updating"); }, 6000),
      nullptr)
      << "the render panel did not show";
  ASSERT_TRUE(ChoosePopupItem(prefs, 4, 2)) << "Hardware codec: None, then the three modes";
  HWND live = VisibleChildTitled(prefs, "Video mirror live paint updating");
  ASSERT_NE(live, nullptr);
  for (int i = 0; i < 3 && SendMessageA(live, BM_GETCHECK, 0, 0) != BST_CHECKED; ++i) {
    ClickWindow(live);
    WaitForWindowToTake(live);
  }
  EXPECT_EQ(SendMessageA(live, BM_GETCHECK, 0, 0), BST_CHECKED);
  Shot("mirror-render-settings");
  HWND ok = VisibleChildTitled(prefs, "OK");
  ASSERT_NE(ok, nullptr);
  for (int i = 0; i < 3 && IsWindowVisible(prefs); ++i) {
    ClickWindow(ok);
    WaitFor([&] { return IsWindowVisible(prefs) ? nullptr : window; }, 5000);
  }
  ASSERT_FALSE(IsWindowVisible(prefs)) << "OK did not close the Preferences";

  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_F10});
  HWND mirror = WaitFor(
      [] {
        HWND w = FindWindowA("VistrelVideoOutput", nullptr);
        return w != nullptr && IsWindowVisible(w) ? w : nullptr;
      },
      10000);
  if (mirror == nullptr) {
    openMenu('F');
    const std::vector<MenuRow> rows = MenuRows(FrontPopup());
    closeMenus();
    const bool item = rows.size() == 13u;
    FAIL() << "F10 showed no video output; the File menu's Video Mirror is "
           << (!item              ? "not found"
               : rows[10].enabled ? "enabled"
                                  : "disabled")
           << (item && rows[10].marked ? " and checked" : "");
  }
  RECT inside{};
  GetClientRect(mirror, &inside);
  EXPECT_EQ(inside.right, 640);
  EXPECT_EQ(inside.bottom, 480);
  // A mirror pixel at (2x, 2y) is the film's (x, y), or a neighbour's where the scaling blends.
  auto alike = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 6 &&
           std::abs(GetGValue(a) - GetGValue(b)) <= 6 && std::abs(GetBValue(a) - GetBValue(b)) <= 6;
  };
  auto mirrorPixel = [&](int x, int y) {
    HDC screen = GetDC(nullptr);
    const POINT p = ScreenPointOf(mirror, POINT{x, y});
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  auto wrongInMirror = [&](const std::function<COLORREF(int, int)>& want, std::string* first) {
    int wrong = 0;
    for (int y = 5; y < kH - 1; y += 19)
      for (int x = 5; x < kW - 1; x += 23) {
        const COLORREF got = mirrorPixel(2 * x, 2 * y);
        bool fits = false;
        for (int dy = -1; dy <= 1 && !fits; ++dy)
          for (int dx = -1; dx <= 1 && !fits; ++dx) fits = alike(got, want(x + dx, y + dy));
        if (!fits && wrong++ == 0) {
          char text[120];
          std::snprintf(text, sizeof text, "mirror (%d, %d) = %06lx, film (%d, %d) = %06lx", 2 * x,
                        2 * y, static_cast<unsigned long>(got), x, y,
                        static_cast<unsigned long>(want(x, y)));
          *first = text;
        }
      }
    return wrong;
  };
  const Expected frame1{0, 1};
  const bool shown = WaitUntil(
      [&] { return wrongInMirror([&](int x, int y) { return frame1.At(x, y); }, &why) == 0; });
  EXPECT_TRUE(shown) << "the mirror does not show frame 1: " << why;
  Shot("mirror-frame");

  // A stroke along a row with the brush (black at 100 %): the film window forward with a click
  // where the stroke starts (the pointer the program knew last is then the stroke's start), the
  // brush chosen by its key, then the drag.
  auto stroke = [&](int y) {
    const POINT from = ScreenPointOf(window, POINT{60, y}),
                to = ScreenPointOf(window, POINT{260, y});
    ArriveAt(from);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    MouseAt(from, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(window);
    KeyChord({'B'});
    ArriveAt(from);
    MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    // The brush samples the held button and the pointer in a loop that answers messages between
    // its samples: answered, it has seen the press, and after the steps the last place.
    WaitForWindowToTake(window);
    for (int i = 1; i <= 10; ++i) MouseAt(POINT{from.x + (to.x - from.x) * i / 10, to.y});
    WaitForWindowToTake(window);
    MouseAt(to, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(window);
  };
  auto filmPixel = [&](int x, int y) {
    HDC screen = GetDC(nullptr);
    const POINT p = ScreenPointOf(window, POINT{x, y});
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  const COLORREF before = mirrorPixel(320, 240);
  stroke(120);
  const COLORREF painted = filmPixel(160, 120);
  EXPECT_NE(painted, frame1.At(160, 120)) << "the stroke did not paint the film";
  const bool followed = WaitUntil([&] {
    return alike(mirrorPixel(320, 240), painted) &&
           alike(mirrorPixel(200, 240), filmPixel(100, 120));
  });
  EXPECT_TRUE(followed) << "the mirror shows " << std::hex << mirrorPixel(320, 240)
                        << " where the film shows " << painted << " (before the stroke " << before
                        << ")";
  Shot("mirror-stroke");

  // F10 again: no longer mirrored; a second stroke stays in the film window.
  KeyChord({VK_F10});
  WaitUntil(
      [] {
        HWND w = FindWindowA("VistrelVideoOutput", nullptr);
        return w == nullptr || !IsWindowVisible(w);
      },
      5000);
  const COLORREF still = mirrorPixel(320, 120);
  stroke(60);
  EXPECT_NE(filmPixel(160, 60), frame1.At(160, 60)) << "the second stroke did not paint the film";
  // The mirror is to stay as it was: the program is let finish all it does after the stroke.
  WaitForProgramToRest(mVistrel, window);
  EXPECT_EQ(mirrorPixel(320, 120), still) << "the mirror followed a film no longer mirrored";
  // The menus last: an Alt chord's menu mode could take the strokes' presses.
  openMenu('F');
  const std::vector<MenuRow> file = MenuRows(FrontPopup());
  Shot("mirror-file-menu");
  closeMenus();
  ASSERT_EQ(file.size(), 14u) << "New to Exit, Video Mirror the twelfth";
  EXPECT_TRUE(file[11].enabled && !file[11].marked)
      << "Video Mirror enabled with an output, unchecked after F10 again";
  Shot("mirror-off");
}

bool ChoosePopupItem(HWND dialog, int count, int item);
COLORREF ScreenAt(HWND window, int x, int y);

// The Calculate menu from the keyboard: each command runs over the in/out range only, and one
// Ctrl+Z takes the whole range back; Average Frames and Duplicate Channel(s)... write new films.

TEST_F(ClipWindowUnderWine, CalculateMenuCommandsRunOverTheInOutRangeAndUndoAsOneStep) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240, kIn = 3, kOut = 8;
  ASSERT_TRUE(WriteProject("calc.cpj", "calc.vraw", kW, kH, 10, kIn, kOut));
  Start("calc.cpj");
  HWND window = WaitForClipWindow("calc.vraw");
  ASSERT_NE(window, nullptr) << "the film's window did not open; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  auto press = [](std::initializer_list<WORD> keys) {
    Chord(keys);
    WaitForForegroundToShow();
  };
  // Alt+A opens Calculate; then the items' letters.
  auto calculate = [&](std::initializer_list<WORD> letters) {
    press({VK_MENU, 'A'});
    for (WORD letter : letters) press({letter});
    WaitForCommandToEnd();
  };
  std::string why;
  // The wrong pixels of the view after `keys`, waited for: a loaded Wine shows the frame late and
  // can drop a chord's modifier (see HeldKey), so a key that goes to one place (`again`) is
  // pressed once more when the view is still wrong after a while. A step key is only waited for.
  auto wrongAfter = [&](std::initializer_list<WORD> keys, const Expected& e, bool again) {
    int wrong = 0;
    for (int attempt = 0; attempt < (again ? 2 : 1); ++attempt) {
      if (attempt > 0)
        std::printf("the view still wrong after a key (%s): pressed again\n", why.c_str());
      press(keys);
      WaitUntil(
          [&] {
            wrong = CountWrongPixels(window, 1.0, 0, 0, 0, 0, kW, kH, e, &why);
            return wrong == 0;
          },
          3000);
      if (wrong == 0) break;
    }
    return wrong;
  };
  // Every frame of the clip as shown after Home / Shift+Home and X: inside in/out as `inside`,
  // the others as the footage.
  auto checkFrames = [&](Expected inside, const char* what) {
    for (int frame = kIn; frame <= kOut; ++frame) {
      inside.frame = frame;
      EXPECT_EQ(frame == kIn ? wrongAfter({VK_SHIFT, VK_HOME}, inside, true)
                             : wrongAfter({'X'}, inside, false),
                0)
          << what << ", frame " << frame << ": " << why;
    }
    for (int frame : {1, 10}) {
      EXPECT_EQ(wrongAfter({WORD(frame == 1 ? VK_HOME : VK_END)}, Expected{0, frame}, true), 0)
          << what << ": frame " << frame << " lies outside in/out: " << why;
    }
  };

  calculate({'I'});  // Invert Channel(s)
  Expected inverted;
  inverted.inverted = true;
  checkFrames(inverted, "Invert Channel(s)");
  press({VK_SHIFT, VK_HOME});
  Shot("calc-inverted");
  press({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(Expected{}, "after undo");

  calculate({'F', 'H'});  // Flip > Horizontal
  Expected flipped;
  flipped.flipWidth = kW;
  checkFrames(flipped, "Flip Horizontal");
  press({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(Expected{}, "after the flip's undo");

  // The other geometric commands and Number Frames (each waited for: keys sent while it runs go
  // to its progress dialog), each checked on the in and out points (the
  // first also on frame 1, outside the range) and after Ctrl+Z on the in point (the first also on
  // the out point).
  auto checkEnds = [&](const Expected& inside, const std::string& what, bool both, bool outside) {
    for (WORD key : {VK_HOME, VK_END}) {
      if (key == VK_END && !both) break;
      Expected e = inside;
      e.frame = key == VK_HOME ? kIn : kOut;
      EXPECT_EQ(wrongAfter({VK_SHIFT, key}, e, true), 0)
          << what << ", frame " << e.frame << ": " << why;
    }
    if (!outside) return;
    EXPECT_EQ(wrongAfter({VK_HOME}, Expected{0, 1}, true), 0)
        << what << ": frame 1 lies outside in/out: " << why;
  };
  const struct {
    const char* name;
    std::vector<WORD> letters;  // after Alt+A; Return takes a submenu's first item
    bool horizontal, vertical;
  } geometric[] = {
      {"Flip Vertical", {'F', 'V'}, false, true},
      {"Flip Both", {'F', 'B'}, true, true},
      {"Rotate 180", {'R', VK_RETURN}, true, true},
  };
  for (const auto& g : geometric) {
    const bool first = &g == &geometric[0];
    press({VK_MENU, 'A'});
    for (WORD letter : g.letters) press({letter});
    WaitForProgramIdle(mVistrel);
    Expected turned;
    turned.flipWidth = g.horizontal ? kW : 0;
    turned.flipHeight = g.vertical ? kH : 0;
    checkEnds(turned, g.name, true, first);
    if (&g == &geometric[1]) Shot("calc-flip-both");
    press({VK_CONTROL, 'Z'});
    WaitForProgramIdle(mVistrel);
    checkEnds(Expected{}, std::string(g.name) + " undone", first, false);
  }

  // Number Frames: the frame's number in the first colour (black) in a box whose right edge is at
  // x = 40 and bottom 5 above the frame's; the footage's green there is 148 or more.
  auto inkInNumberBox = [&] {
    const Frame shown = ViewPixels(window, 44, kH);
    int ink = 0;
    for (int y = kH - 22; y < kH - 3; ++y)
      for (int x = 4; x < 44; ++x) ink += shown[(size_t(y) * 44 + x) * 4 + 1] < 100;
    return ink;
  };
  press({VK_MENU, 'A'});
  press({'S'});
  press({VK_RETURN});  // Number Frames, the first item
  WaitForProgramIdle(mVistrel);
  for (WORD key : {VK_END, VK_HOME}) {
    press({VK_SHIFT, key});
    EXPECT_GT(inkInNumberBox(), 5)
        << "Number Frames: no number on frame " << (key == VK_HOME ? kIn : kOut);
  }
  Shot("calc-numbered");
  press({VK_HOME});
  EXPECT_EQ(inkInNumberBox(), 0) << "Number Frames: frame 1 lies outside in/out";
  press({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  press({VK_SHIFT, VK_HOME});
  EXPECT_EQ(inkInNumberBox(), 0) << "Number Frames undone";

  // Blur Filters > Gaussian...: the radius typed into its dialog. The blue ramp wraps from 255 to
  // 2 between columns 85 and 86; the blur mixes the two there.
  press({VK_SHIFT, VK_HOME});
  press({VK_MENU, 'A'});
  press({'B'});
  press({'G'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter"); }, 10000);
  if (dialog == nullptr) Shot("calc-no-dialog");
  ASSERT_NE(dialog, nullptr) << "Gaussian... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(dialog);
  press({'4'});
  Shot("calc-gaussian-dialog");
  press({VK_RETURN});
  ASSERT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "the dialog stayed";
  WaitForCommandToEnd();
  POINT wrap{86, 40};
  ClientToScreen(window, &wrap);
  HDC screen = GetDC(nullptr);
  const COLORREF blurred = GetPixel(screen, wrap.x, wrap.y);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(GetBValue(blurred), 40) << "column 86 keeps its blue of 2 unblurred";
  EXPECT_LT(GetBValue(blurred), 220);
  Shot("calc-gaussian");
  press({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(Expected{}, "after the blur's undo");

  // Noise Filters > BuildMin: each frame after the in point the darkest of the range so far (only
  // red differs from frame to frame), one undo step.
  calculate({'N', 'B'});
  Expected runningMin;
  runningMin.colour = [](int x, int y, int frame) {
    UInt8 red = Red(x, y, kIn);
    for (int f = kIn + 1; f <= frame; ++f) red = std::min(red, Red(x, y, f));
    return RGB(red, Green(x, y), Blue(x, y));
  };
  checkFrames(runningMin, "BuildMin");
  press({VK_SHIFT, VK_HOME});
  Shot("calc-buildmin");
  press({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(Expected{}, "after BuildMin's undo");

  // Noise Filters > Average Frames: the mean of the six frames in a new clip's window, each sum
  // scaled by 1/6 in single precision and truncated; the film's own frames stay.
  calculate({'N', 'A'});
  HWND mean = WaitFor(
      [&]() -> HWND {
        for (HWND child : MdiChildren(mClient))
          if (child != window && WindowText(child).find(".cpj") == std::string::npos) return child;
        return nullptr;
      },
      20000);
  ASSERT_NE(mean, nullptr) << "Average Frames opened no window; box: "
                           << ChildTexts(FindDialogOf(mVistrel));
  WaitForCommandToEnd();
  Expected average;
  average.colour = [](int x, int y, int) {
    const float scale = float(1.0 / (kOut - kIn + 1));
    const auto meanOf = [&](int sum) { return UInt8(UInt32(float(sum) * scale)); };
    int red = 0, green = 0, blue = 0;
    for (int f = kIn; f <= kOut; ++f) red += Red(x, y, f), green += Green(x, y), blue += Blue(x, y);
    return RGB(meanOf(red), meanOf(green), meanOf(blue));
  };
  EXPECT_EQ(CountWrongPixels(mean, 1.0, 0, 0, 0, 0, kW, kH, average, &why), 0)
      << "Average Frames: " << why;
  Shot("calc-average");
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  // Math > Difference: each frame of in/out against the film window behind, the mean's one
  // frame, byte by byte; one undo takes the range back.
  calculate({'T', 'D'});
  Expected difference;
  difference.colour = [&](int x, int y, int frame) {
    const COLORREF m = average.colour(x, y, 0);
    const auto apart = [](int a, int b) { return UInt8(a > b ? a - b : b - a); };
    return RGB(apart(Red(x, y, frame), GetRValue(m)), apart(Green(x, y), GetGValue(m)),
               apart(Blue(x, y), GetBValue(m)));
  };
  checkFrames(difference, "Math > Difference against the mean");
  press({VK_SHIFT, VK_HOME});
  Shot("calc-math-difference");
  press({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(Expected{}, "after the difference's undo");

  // Duplicate Channel(s)...: the film's frames (its loaded range, all ten) as the mean of their
  // red, green and blue into the red of a new film; the dialog opens on the film in front and
  // "New".
  press({VK_HOME});
  calculate({'U'});
  HWND duplicate = WaitFor([] { return FindWindowA(nullptr, "Duplicate"); }, 10000);
  if (duplicate == nullptr) Shot("calc-no-duplicate");
  ASSERT_NE(duplicate, nullptr) << "Duplicate Channel(s)... brought no dialog; box: "
                                << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(duplicate);
  EXPECT_EQ(PopupItem(duplicate, 3), 3) << "the destination film: \"New\" after the two films";
  EXPECT_TRUE(ChoosePopupItem(duplicate, 5, 2)) << "the destination channel: Red";
  WaitForWindowToShow(duplicate);
  Shot("calc-duplicate-dialog");
  press({VK_RETURN});
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Duplicate") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the Duplicate dialog stayed";
  HWND copied = WaitFor(
      [&]() -> HWND {
        for (HWND child : MdiChildren(mClient))
          if (child != window && child != mean &&
              WindowText(child).find(".cpj") == std::string::npos)
            return child;
        return nullptr;
      },
      20000);
  ASSERT_NE(copied, nullptr) << "Duplicate Channel(s)... made no film";
  WaitForCommandToEnd();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(copied), 0);
  press({VK_HOME});
  Shot("calc-duplicated");
  int wrongRed = 0;
  for (int y = 5; y < 120; y += 29)
    for (int x = 5; x < 200; x += 37) {
      const int want = (Red(x, y, 1) + Green(x, y) + Blue(x, y)) / 3;
      const COLORREF got = ScreenAt(copied, x, y);
      if (GetRValue(got) != want && wrongRed++ == 0)
        ADD_FAILURE() << "the new film's (" << x << ", " << y << ") shows red "
                      << int(GetRValue(got)) << ", the mean " << want;
    }
  EXPECT_EQ(wrongRed, 0);

  // Edit > Fill with Alt held ("Fill Range"): Select All, then the first colour (black) on every
  // frame of the range, each frame its own paint step: Ctrl+Z gives the out point back, Undo Step
  // the frames before it.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  press({VK_SHIFT, VK_HOME});
  press({VK_CONTROL, 'A'});
  Expected black;
  black.colour = [](int, int, int) { return RGB(0, 0, 0); };
  // Wine puts Alt back up whenever the X server reports a crossing or a focus change to one of
  // its windows (X never sees SendInput's keys), and Alt pressed again inside an open menu closes
  // it. So Alt goes down once the program has taken what X sent it so far; the menu opens; once
  // the program has taken the events of the menu's opening, Alt is read back before F chooses the
  // item. Found up at either point, nothing has been chosen yet: the menu is left and opened
  // again, and the retry is printed.
  auto menuOpen = [] {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  auto altDown = [] { return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0; };
  // Escape while the frame's thread is in menu mode (Alt let go alone can put it there once the
  // program takes it) or a menu shows, until neither; nothing sent otherwise.
  auto leaveMenuMode = [&] {
    for (int round = 0; round < 3; ++round) {
      WaitForWindowToTake(mFrame);
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      const bool inMenu = GetGUIThreadInfo(GetWindowThreadProcessId(mFrame, nullptr), &info) &&
                          (info.flags & GUI_INMENUMODE) != 0;
      if (!inMenu && menuOpen() == nullptr) return;
      press({VK_ESCAPE});
    }
  };
  // The run's progress dialog, in front while it fills and taking the keys: an Escape it takes
  // stops the run short of the out point.
  auto filling = [] {
    HWND dialog = FindWindowA(nullptr, "Filling");
    return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
  };
  auto fillRange = [&] {
    for (int attempt = 1;; ++attempt) {
      ASSERT_LE(attempt, 3) << "Fill Range: Alt did not stay down while the Edit menu opened";
      LetWineTakeTheMoves();
      SendKey(VK_MENU, true);
      LetWineTakeTheMoves();
      if (!altDown()) SendKey(VK_MENU, true);
      WaitForWindowToTake(mFrame);
      const bool beforeE = altDown();
      SendKey('E', true);
      SendKey('E', false);
      const bool opened = WaitFor(menuOpen, 5000) != nullptr;
      if (opened) {
        WaitForMenu();
        Shot("calc-fill-range-menu");
      }
      LetWineTakeTheMoves();
      const bool beforeF = altDown();
      if (opened && beforeF) break;
      POINT at{};
      GetCursorPos(&at);
      std::printf(
          "Fill Range, attempt %d: Alt %s before E, the menu %s, Alt %s before F "
          "(pointer at %ld, %ld); the menu left and opened again\n",
          attempt, beforeE ? "down" : "up", opened ? "open" : "not open", beforeF ? "down" : "up",
          at.x, at.y);
      SendKey(VK_MENU, false);
      leaveMenuMode();
      WaitForProgramToRest(mVistrel, mFrame);
    }
    SendKey('F', true);
    SendKey('F', false);
    // Until the run has ended: its dialog seen and gone (a run over before the first look, 5 s
    // without it, counts as gone). Under load the program can look idle part way through.
    if (WaitFor(filling, 5000) != nullptr) WaitUntil([&] { return filling() == nullptr; }, 30000);
    WaitForProgramToRest(mVistrel, mFrame);
    SendKey(VK_MENU, false);
    WaitForWindowToShow(window);
    // A late menu mode from the Alt's release is left before the next keys.
    leaveMenuMode();
  };
  fillRange();
  if (HasFatalFailure()) return;
  checkEnds(black, "Fill Range", true, true);
  press({VK_SHIFT, VK_END});
  Shot("calc-fill-range");
  press({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(wrongAfter({VK_SHIFT, VK_END}, Expected{0, kOut}, true), 0)
      << "Ctrl+Z after Fill Range: the out point " << why;
  EXPECT_EQ(wrongAfter({VK_SHIFT, VK_HOME}, black, true), 0)
      << "Ctrl+Z after Fill Range undid only the out point's step: " << why;
  for (int step = kIn; step < kOut; ++step) press({VK_CONTROL, VK_MENU, 'Z'});
  WaitForProgramIdle(mVistrel);
  checkEnds(Expected{}, "Fill Range undone step by step", false, false);
  press({VK_CONTROL, 'D'});
}

// A mouse drag with the real cursor and button: pressed at the first point, moved in steps,
// released at the last.
void Drag(POINT from, POINT to) {
  auto move = [](int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    Sleep(40);  // the hand's pace between two moves
  };
  // A bare press lands where the program last saw the pointer, which under load can still be
  // the pixel beside it that ArriveAt passed through: the program takes the arrival first, and the
  // press carries its point.
  ArriveAt(from, 300);
  WaitForWindowToTake(WindowFromPoint(from), 5000);
  {
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dx = LONG((from.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
    press.mi.dy = LONG((from.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
    press.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    Sleep(80);  // the press held as a hand holds it
  }
  for (int i = 1; i <= 8; ++i)
    move(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
  // The last place held until the program, which samples the pointer while the button is down,
  // has taken it: its loop answers sent messages between two samples.
  WaitForWindowToTake(WindowFromPoint(to), 5000);
  // The pointer read back at rest there (a late X echo of an earlier move can put it back), and
  // the release carries its point all the same: the program ends the drag where the button came
  // up, and a bare release comes up wherever an echo after that read has just put the pointer.
  SettleAt(to);
  SendMouseAt(to, MOUSEEVENTF_LEFTUP);
  if (HWND front = GetForegroundWindow()) WaitForWindowToShow(front);
}

COLORREF ScreenAt(HWND window, int x, int y) {
  HDC screen = GetDC(nullptr);
  const POINT p = OnScreen(window, x, y);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(c));
  return text;
}

// The canvas's selection in the real program: the marquee chosen in the Tools palette selects a
// rectangle with a real drag; the arrows lift it and move it; Return drops it; Undo Step and Redo
// Step go back and forth over the drop and the lift; Copy puts it on the Windows clipboard as a
// bitmap (read here with the clipboard calls), and Paste in the second clip's window floats it
// there, to be dropped.
TEST_F(ClipWindowUnderWine, SelectsFloatsNudgesDropsUndoesAndPastesBetweenWindows) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 240, kH = 160;
  ASSERT_TRUE(WriteProjectOf("select.cpj", {ClipSpec{"left.vraw", kW, kH, 2, 1, 2, 1},
                                            ClipSpec{"right.vraw", kW, kH, 2, 1, 2, 4}}));
  Start("select.cpj");
  HWND left = WaitForClipWindow("left.vraw");
  HWND right = WaitForClipWindow("right.vraw");
  ASSERT_NE(left, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_NE(right, nullptr);
  Focus();
  // Side by side, clear of the Tools palette at the screen's left.
  RECT outer;
  GetWindowRect(left, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  MoveWindow(left, 140, 10, width, height, TRUE);
  MoveWindow(right, 160 + width, 10, width, height, TRUE);
  WaitForWindowToShow(mFrame);

  // The marquee: button 6 of the Tools palette, the second of its first row.
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);
  HWND tools =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
  ASSERT_NE(tools, nullptr) << "no Tools palette";
  WaitForWindowToShow(tools);
  // The first click may only bring the palette forward; a second on the chosen tool keeps it.
  const POINT marquee = OnScreen(tools, 4 + 28 + 14, 4 + 14);
  Click(marquee.x, marquee.y);
  Click(marquee.x, marquee.y);

  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(left), 0);
  WaitForWindowToShow(left);
  const Expected leftFrame{0, 1}, rightFrame{0, 4};
  // Image (40, 30) to (100, 70) at 100 %: the view's pixels are the image's.
  Drag(OnScreen(left, 40, 30), OnScreen(left, 100, 70));
  Shot("select-rectangle");
  EXPECT_EQ(ScreenAt(left, 60, 50), leftFrame.At(60, 50)) << "inside the selection: the frame";
  {
    const COLORREF edge = ScreenAt(left, 41, 30);
    EXPECT_TRUE(edge == RGB(0, 0, 0) || edge == RGB(255, 255, 255))
        << "the outline on the selection's top edge: " << Hex(edge);
    EXPECT_EQ(ScreenAt(left, 60, 28), leftFrame.At(60, 28)) << "above the selection";
  }
  {
    // The outline marches: a later capture differs from the first, and only on the outline (the
    // left and top edges on the selection's first pixels, the right and bottom on the first
    // past it). Captured again until a step shows: how many steps a wait holds varies here.
    const Frame first = ViewPixels(left, kW, kH);
    auto onOutline = [](int x, int y) {
      return ((x == 40 || x == 100) && y >= 30 && y < 70) ||
             ((y == 30 || y == 70) && x >= 40 && x < 100);
    };
    int changed = 0, elsewhere = 0;
    std::string where;
    for (int attempt = 0; attempt < 20 && changed == 0; ++attempt) {
      Sleep(60);  // the outline marches on the program's clock: time is what is waited for
      const Frame later = ViewPixels(left, kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t at = (size_t(y) * kW + x) * 4;
          if (std::memcmp(&first[at], &later[at], 3) == 0) continue;
          if (onOutline(x, y)) {
            ++changed;
          } else if (elsewhere++ == 0) {
            where = std::to_string(x) + ", " + std::to_string(y);
          }
        }
    }
    Shot("select-marched");
    EXPECT_GT(changed, 0) << "the outline did not move";
    EXPECT_EQ(elsewhere, 0) << "pixels off the outline changed, the first at " << where;
  }

  // Arrows: lifted, then 5 right and 3 down.
  for (int i = 0; i < 5; ++i) KeyChord({VK_RIGHT});
  for (int i = 0; i < 3; ++i) KeyChord({VK_DOWN});
  Shot("select-nudged");
  struct Probe {
    int x, y;
    COLORREF expected;
    const char* what;
  };
  const COLORREF white = RGB(255, 255, 255);
  const Probe moved[] = {
      {65, 53, leftFrame.At(60, 50), "a moved pixel"},
      {103, 71, leftFrame.At(98, 68), "inside the moved bottom-right corner"},
      {42, 50, white, "the source strip the move uncovered: the background colour"},
      {60, 31, white, "the source strip above"},
      {120, 90, leftFrame.At(120, 90), "outside: the frame"},
  };
  // The probes waited for first: the program takes keys sent together one after another, and a
  // loaded Wine copies what it drew to the screen late.
  auto check = [&](HWND window, const Probe* probes, size_t n, const char* when) {
    WaitUntil(
        [&] {
          for (size_t i = 0; i < n; ++i)
            if (ScreenAt(window, probes[i].x, probes[i].y) != probes[i].expected) return false;
          return true;
        },
        3000);
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(Hex(ScreenAt(window, probes[i].x, probes[i].y)), Hex(probes[i].expected))
          << when << ": " << probes[i].what << " at " << probes[i].x << ", " << probes[i].y;
  };
  check(left, moved, std::size(moved), "nudged");

  KeyChord({VK_RETURN});  // drop
  Shot("select-dropped");
  check(left, moved, std::size(moved), "dropped");

  const Probe original[] = {
      {65, 53, leftFrame.At(65, 53), "the frame before the lift"},
      {42, 50, leftFrame.At(42, 50), "the source before the lift"},
  };
  KeyChord({VK_CONTROL, VK_MENU, 'Z'});  // Undo Step: the drop
  KeyChord({VK_CONTROL, VK_MENU, 'Z'});  // Undo Step: the lift
  Shot("select-undone");
  check(left, original, std::size(original), "undone");
  KeyChord({VK_CONTROL, VK_SHIFT, 'Z'});  // Redo Step: the lift
  KeyChord({VK_CONTROL, VK_SHIFT, 'Z'});  // Redo Step: the drop
  Shot("select-redone");
  check(left, moved, std::size(moved), "redone");

  // Copy: the Windows clipboard holds the selected pixels as a bitmap.
  KeyChord({VK_CONTROL, 'C'});
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr) << "no bitmap on the clipboard";
  {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 60);
    EXPECT_EQ(std::abs(header->biHeight), 40);
    EXPECT_EQ(header->biBitCount, 32);
    const auto* bits = reinterpret_cast<const UInt8*>(header) + header->biSize;
    // The top-left pixel of a bottom-up bitmap is its last row's first; the selection's top-left
    // now holds what was lifted from (40, 30).
    const int row = header->biHeight > 0 ? header->biHeight - 1 : 0;
    const UInt8* p = bits + size_t(row) * size_t(header->biWidth) * 4;
    const COLORREF got = RGB(p[2], p[1], p[0]);
    EXPECT_EQ(Hex(got), Hex(leftFrame.At(40, 30))) << "the clipboard bitmap's top-left pixel";
    GlobalUnlock(dib);
  }
  CloseClipboard();

  // Paste in the other window: a floating selection where it was copied from; Return drops it.
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(right), 0);
  WaitForWindowToShow(right);
  KeyChord({VK_CONTROL, 'V'});
  Shot("select-pasted");
  // Dragged with the mouse from inside it, 10 right and 5 down, then dropped. Once more when the
  // float did not move: a loaded machine can hand the press to the program's reactivation (the
  // palettes coming back) instead of the canvas.
  // The float is given time to show where it went first: a second drag after a late redraw
  // would move it twice.
  Drag(OnScreen(right, 70, 50), OnScreen(right, 80, 55));
  const auto followed = [&] {
    return ScreenAt(right, 75, 58) == leftFrame.At(60, 50) ? right : nullptr;
  };
  if (WaitFor(followed, 3000) == nullptr) {
    std::printf("the pasted float did not follow the first drag; dragging again\n");
    Drag(OnScreen(right, 70, 50), OnScreen(right, 80, 55));
  }
  Shot("select-pasted-dragged");
  KeyChord({VK_RETURN});
  Shot("select-pasted-dropped");
  const Probe pasted[] = {
      {75, 58, leftFrame.At(60, 50), "a pasted pixel of the first clip, dragged"},
      {52, 40, rightFrame.At(52, 40), "where the paste began: the second clip's own frame"},
      {130, 100, rightFrame.At(130, 100), "outside: the second clip's own frame"},
  };
  check(right, pasted, std::size(pasted), "pasted");
  // Both clips now have changed frames: the quit asks for each (the teardown answers no).
}

// The footage's frame through a median of (2 r + 1) x (2 r + 1) pixels, each colour ranked on its
// own, the window held to the frame at its edges; written out here rather than taken from the
// program's engine.
COLORREF MedianAt(int x, int y, int frame, int r, int width, int height) {
  std::vector<UInt8> red, green, blue;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int sx = std::clamp(x + dx, 0, width - 1), sy = std::clamp(y + dy, 0, height - 1);
      red.push_back(Red(sx, sy, frame));
      green.push_back(Green(sx, sy));
      blue.push_back(Blue(sx, sy));
    }
  auto middle = [](std::vector<UInt8>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  return RGB(middle(red), middle(green), middle(blue));
}

// The footage's frame through the hue and saturation matrix the program's engine builds, applied
// here as the row vector (r, g, b, 1) times the matrix in double precision, truncated, clamped.
COLORREF HueSatAt(int x, int y, int frame, const colour::ColorMatrix& m) {
  const double r = Red(x, y, frame), g = Green(x, y), b = Blue(x, y);
  auto out = [&](int c) {
    const double v =
        r * double(m.m[0][c]) + g * double(m.m[1][c]) + b * double(m.m[2][c]) + double(m.m[3][c]);
    return UInt8(std::clamp(int(v), 0, 255));
  };
  return RGB(out(0), out(1), out(2));
}

// Types into the field at a dialog's pane position: a real click into it, the caret to its end,
// the old text taken back, the new typed.
void RetypeField(HWND dialog, int x, int y, const char* text) {
  POINT p{x, y};
  ClientToScreen(dialog, &p);
  // The cursor is brought there first: a press right after the move can reach the dialog at the
  // cursor's former place.
  SetCursorPos(p.x, p.y);
  WaitForWindowToTake(dialog);
  Click(p.x, p.y);
  for (int i = 0; i < 5; ++i) KeyChord({VK_RIGHT});
  for (int i = 0; i < 5; ++i) KeyChord({VK_BACK});
  for (const char* c = text; *c; ++c)
    KeyChord({*c == '-' ? WORD(VK_OEM_MINUS) : *c == '.' ? WORD(VK_OEM_PERIOD) : WORD(*c)});
}

// A slider of the adjustment dialogs dragged with real input: its thumb pressed at the tip (`tip`,
// dialog client coordinates), moved `dh` pixels across with the button held, let go there. The
// thumb's left edge follows the mouse from where the start value puts it, trunc((start - min) /
// (max - min) x travel) with travel = width - 11, and its value is trunc(left / travel x (max -
// min) + min): the field whose top left is at `field` shows it.
void DragSlider(HWND dialog, POINT tip, int dh, POINT field, int width, int minimum, int maximum,
                int start) {
  const int travel = width - 11;
  const int from = int(double(start - minimum) / double(maximum - minimum) * travel);
  const int left = std::clamp(from + dh, 0, travel);
  const std::string want =
      std::to_string(int(double(left) / travel * double(maximum - minimum) + minimum));
  const POINT press = ScreenPointOf(dialog, tip);
  ArriveAt(press);
  MouseAt(press, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 8; ++i) MouseAt(POINT{press.x + dh * i / 8, press.y});
  WaitForWindowToShow(dialog);
  MouseAt(POINT{press.x + dh, press.y}, MOUSEEVENTF_LEFTUP);
  WaitFor([&] { return FieldTextAt(dialog, field) == want ? dialog : nullptr; }, 5000);
  EXPECT_EQ(FieldTextAt(dialog, field), want) << "the field did not follow the thumb by " << dh;
}

// A real click on a dialog's control at client coordinates.
void ClickDialogAt(HWND dialog, POINT at) {
  const POINT p = ScreenPointOf(dialog, at);
  ArriveAt(p);
  MouseAt(p, MOUSEEVENTF_LEFTDOWN);
  MouseAt(p, MOUSEEVENTF_LEFTUP);
  WaitForWindowToShow(dialog);
}

// The footage's frame with its red, green and blue bytes each through the table.
COLORREF TableAt(int x, int y, int frame, const UInt8* table) {
  return RGB(table[Red(x, y, frame)], table[Green(x, y)], table[Blue(x, y)]);
}

// Median..., Levels..., Hue/Sat..., Brightness/Contrast... and Color Balance... from the keyboard,
// each dialog's fields typed into and the adjustments' sliders dragged: the in/out range changed as
// the operation written out here (with the program's tables and matrix) gives it, the frames
// outside kept, one Ctrl+Z undoing it. While Brightness/Contrast and Color Balance are open the
// canvas shows the frame as it is until their Preview box is on, and again once it is off.
TEST_F(ClipWindowUnderWine, FilterAndAdjustmentDialogsChangeTheInOutRangeAndUndoAsOneStep) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240, kIn = 2, kOut = 4;
  ASSERT_TRUE(WriteProject("dialogs.cpj", "dialogs.vraw", kW, kH, 5, kIn, kOut));
  Start("dialogs.cpj");
  HWND window = WaitForClipWindow("dialogs.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  using Want = std::function<COLORREF(int x, int y, int frame)>;
  const Want footage = [](int x, int y, int frame) {
    return RGB(Red(x, y, frame), Green(x, y), Blue(x, y));
  };
  // A frame as the window shows it: each pixel of the rows and columns where the ramps wrap
  // (blue at x 85/86, green at y 85/86, red where frame x 40 + x passes 255) and the edges.
  auto wrongPixels = [&](int frame, const Want& want, std::string* first) {
    const SIZE view = ViewSize(window);
    const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
    const int redWrap = 256 - frame * 40;
    std::vector<POINT> probes;
    for (int x = 0; x < w; ++x)
      for (int y : {0, 40, 84, 86, h - 1}) probes.push_back(POINT{x, y});
    for (int y = 0; y < h; ++y)
      for (int x : {0, 83, 85, 86, 88, redWrap - 1, redWrap, w - 1}) probes.push_back(POINT{x, y});
    int wrong = 0;
    for (const POINT& p : probes) {
      const COLORREF expected = want(p.x, p.y, frame), got = ScreenAt(window, p.x, p.y);
      if (got != expected && wrong++ == 0)
        *first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " + Hex(got) +
                 ", expected " + Hex(expected);
    }
    return wrong;
  };
  // Home and End show the frames outside in/out; Shift+Home goes to the in point, X steps on.
  auto checkFrames = [&](const Want& inside, const std::string& what) {
    auto check = [&](int frame, const Want& want) {
      std::string first;
      int wrong = 0;
      WaitUntil([&] { return (wrong = wrongPixels(frame, want, &first)) == 0; }, 3000);
      EXPECT_EQ(wrong, 0) << what << ", frame " << frame << ": " << first;
    };
    KeyChord({VK_HOME});
    check(1, footage);
    KeyChord({VK_SHIFT, VK_HOME});
    for (int frame = kIn; frame <= kOut; ++frame) {
      check(frame, inside);
      KeyChord({'X'});
    }
    KeyChord({VK_END});
    check(5, footage);
  };
  checkFrames(footage, "the footage");

  // The dragged saturation (65), brightness (44) and red offset (26): see the drags below.
  const colour::ColorMatrix hueSat = colour::HueSaturationMatrix(65, 270);
  colour::ByteTable levels, brightness, contrast, brightCon, brightConShown;
  // The typed gamma 2.00 is kept as typed, whatever its slider's place stands for.
  colour::BuildLevelsTable(colour::LevelsSettings{40, 200, 0, 255, 200}, levels);
  colour::BuildBrightnessTable(brightness, 44);
  colour::IdentityTable(contrast);  // the contrast gathers the table's entries
  colour::BuildContrastTable(contrast, -40);
  // The command takes brightness first, the preview contrast first.
  for (int i = 0; i < 256; ++i) {
    brightCon[i] = contrast[brightness[i]];
    brightConShown[i] = brightness[contrast[i]];
  }
  auto balanced = [](int red, int green, int blue) {
    return Want([red, green, blue](int x, int y, int frame) {
      auto offset = [](int v, int by) { return UInt8(std::clamp(v + by, 0, 255)); };
      return RGB(offset(Red(x, y, frame), red), offset(Green(x, y), green),
                 offset(Blue(x, y), blue));
    });
  };
  // The canvas while a dialog is open: the in point's frame as `want` gives it.
  auto canvasShows = [&](const Want& want, const std::string& what) {
    std::string first;
    int wrong = 0;
    WaitUntil([&] { return (wrong = wrongPixels(kIn, want, &first)) == 0; }, 3000);
    EXPECT_EQ(wrong, 0) << what << ": " << first;
  };
  // The sliders: Brightness/Contrast and Hue/Saturation's 241 wide at (11, 24) and (11, 66), the
  // fields' top left at (215, 6) and (215, 48); Color Balance's 200 wide at (11, 24), (11, 62)
  // and (11, 100), the fields at (173, 6), (173, 44) and (173, 82). The tips are 14 below the
  // slider's top and 5 right of the thumb's left edge, where the start value puts it.
  struct Operation {
    const char* name;
    std::vector<WORD> menu;  // after Alt+A
    const char* title;
    std::function<void(HWND dialog)> type;
    Want want;
  } operations[] = {
      {"median",
       {'N', 'M'},
       "Median Filter",
       [](HWND dialog) {
         KeyChord({'2'});
         // The preview (200 x 200 at 12, 12) zoomed in by its button (28 x 28 at 226, 162).
         const auto previewPixels = [&] {
           std::vector<COLORREF> pixels;
           for (int y = 16; y < 208; y += 12)
             for (int x = 16; x < 208; x += 12) pixels.push_back(ScreenAt(dialog, x, y));
           return pixels;
         };
         const std::vector<COLORREF> fitted = previewPixels();
         ClickAt(OnScreen(dialog, 240, 176));
         EXPECT_NE(WaitFor([&] { return previewPixels() != fitted ? dialog : nullptr; }, 3000),
                   nullptr)
             << "the median preview did not change when zoomed in";
       },
       [](int x, int y, int frame) { return MedianAt(x, y, frame, 2, kW, kH); }},
      {"hue-sat",
       {'A', 'H'},
       "Hue/Saturation",
       [](HWND dialog) {
         DragSlider(dialog, POINT{131, 38}, -40, POINT{215, 6}, 241, 0, 200, 100);
         RetypeField(dialog, 234, 57, "-90");  // taken as 270
       },
       [&](int x, int y, int frame) { return HueSatAt(x, y, frame, hueSat); }},
      {"levels",
       {'A', 'L'},
       "Levels",
       [](HWND dialog) {
         KeyChord({'4'});
         KeyChord({'0'});
         RetypeField(dialog, 195, 42, "2.00");
         RetypeField(dialog, 249, 42, "200");
       },
       [&](int x, int y, int frame) { return TableAt(x, y, frame, levels); }},
      {"bright-contrast",
       {'A', 'B'},
       "Brightness/Contrast",
       [&](HWND dialog) {
         DragSlider(dialog, POINT{131, 38}, 20, POINT{215, 6}, 241, -255, 255, 0);
         ClickDialogAt(dialog, POINT{275, 75});  // Preview
         RetypeField(dialog, 234, 57, "-40");
         canvasShows([&](int x, int y, int frame) { return TableAt(x, y, frame, brightConShown); },
                     "Brightness/Contrast with Preview on");
       },
       [&](int x, int y, int frame) { return TableAt(x, y, frame, brightCon); }},
      {"color-balance",
       {'A', 'C'},
       "Color Balance - RGB",
       [&](HWND dialog) {
         DragSlider(dialog, POINT{110, 38}, 20, POINT{173, 6}, 200, -128, 128, 0);
         RetypeField(dialog, 192, 53, "-30");
         canvasShows(footage, "Color Balance with Preview off");
         ClickDialogAt(dialog, POINT{236, 75});  // Preview on
         canvasShows(balanced(26, -30, 0), "Color Balance with Preview on");
         ClickDialogAt(dialog, POINT{236, 75});  // and off
         canvasShows(footage, "Color Balance with Preview off again");
         RetypeField(dialog, 192, 91, "300");  // held to 128
       },
       balanced(26, -30, 128)},
  };
  for (const Operation& op : operations) {
    ASSERT_NO_FATAL_FAILURE(RunCalculateDialog(op.name, op.menu, op.title, op.type));
    // The keys that step the frames go to the clip window again, wherever the clicks in the
    // dialog left the activation.
    Focus();
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
    KeyChord({VK_SHIFT, VK_HOME});
    Shot(std::string(op.name) + "-done");
    checkFrames(op.want, op.name);
    KeyChord({VK_CONTROL, 'Z'});
    WaitForCommandToEnd();
    checkFrames(footage, std::string("after the undo of ") + op.name);
  }
}

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
  ChildSearch s{className, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The dialog's static text at a pane position (its client coordinates), or null.
HWND ChildAt(HWND dialog, int left, int top) {
  for (HWND child : ChildrenOfClass(dialog, "Static")) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dialog, &at);
    if (at.x == left && at.y == top) return child;
  }
  return nullptr;
}

// Dark pixels of a dialog's client rectangle on the screen.
int DarkPixels(HWND dialog, int left, int top, int width, int height) {
  HDC screen = GetDC(nullptr);
  int dark = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) {
      POINT p{x, y};
      ClientToScreen(dialog, &p);
      const COLORREF c = GetPixel(screen, p.x, p.y);
      dark += GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60;
    }
  ReleaseDC(nullptr, screen);
  return dark;
}

// The left button pressed or released at a screen point, the point carried in the same event:
// under Wine the program's process can still take the pointer at an earlier place (after a popup
// menu, where the menu was opened) for a button event that carries none.
void SendButton(POINT at, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((at.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags =
      MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendInput(1, &input, sizeof input);
  Sleep(100);  // a press held, a release apart from it, as a hand makes them
}

void MovePointer(int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  Sleep(60);  // the hand's pace between two moves
}

// Item `item` (from 1) of the dialog's popup of `count` items: its menu opened with a click, the
// item clicked; made again (at most three times) while the popup shows that a loaded machine lost
// a click. False when there is no such popup or the item was not chosen.
bool ChoosePopupItem(HWND dialog, int count, int item) {
  HWND popup = nullptr;
  for (HWND p : ChildrenOfClass(dialog, "PopMenu"))
    if (SendMessageA(p, CB_GETCOUNT, 0, 0) == count) popup = p;
  if (popup == nullptr) return false;
  for (int tries = 0; tries < 3 && SendMessageA(popup, CB_GETCURSEL, 0, 0) != item - 1; ++tries) {
    RECT r{};
    GetWindowRect(popup, &r);
    MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    WaitForWindowToTake(dialog);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    HWND menu = WaitFor(FrontPopup, 3000);
    if (menu == nullptr) continue;
    RECT m{};
    GetWindowRect(menu, &m);
    const int itemHeight = (m.bottom - m.top) / count;
    const int x = (m.left + m.right) / 2, y = m.top + itemHeight * (item - 1) + itemHeight / 2;
    MovePointer(x, y);
    WaitForWindowToTake(menu);
    Click(x, y);
    WaitFor([&] { return FrontPopup() ? nullptr : popup; }, 3000);
  }
  return SendMessageA(popup, CB_GETCURSEL, 0, 0) == item - 1;
}

// Duplicate Channel(s)... with a film and a composition open: the composition, whose channels
// it cannot copy, is greyed in both film menus (as the open menus show on the screen); the film
// and "New" are not, and a click on the greyed item leaves the destination at "New".
TEST_F(ClipWindowUnderWine, TheDuplicateDialogGreysTheCompositionItCannotCopy) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 160, kH = 120;
  ASSERT_TRUE(WriteProject("dup.cpj", "dup.vraw", kW, kH, 3));
  Start("dup.cpj");
  HWND window = WaitForClipWindow("dup.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  KeyChord({VK_MENU, 'C'});
  KeyChord({'N'});
  HWND settings = WaitFor([] { return FindWindowA(nullptr, "Composite Settings"); }, 10000);
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  KeyChord({VK_RETURN});
  ASSERT_NE(WaitForClipWindow("Composite 1"), nullptr) << "New Composite opened no window";
  // The film in front: the menus list the composition first, then the film (the views in the
  // order they were last brought forward), then "New".
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_MENU, 'A'});
  KeyChord({'U'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Duplicate"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Duplicate Channel(s)... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(dialog);
  EXPECT_EQ(PopupItem(dialog, 2), 2) << "the source: the film in front";
  EXPECT_EQ(PopupItem(dialog, 3), 3) << "the destination: \"New\"";
  // The rows of a film popup's open menu, as the screen shows them.
  const auto rowsOf = [&](int count, const char* shot) {
    HWND popup = nullptr;
    for (HWND p : ChildrenOfClass(dialog, "PopMenu"))
      if (SendMessageA(p, CB_GETCOUNT, 0, 0) == count) popup = p;
    std::vector<MenuRow> rows;
    if (popup == nullptr) return rows;
    RECT r{};
    GetWindowRect(popup, &r);
    for (int tries = 0; tries < 3 && FrontPopup() == nullptr; ++tries) {
      MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForWindowToTake(dialog);
      Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForMenu();
    }
    HWND menu = FrontPopup();
    if (menu == nullptr) return rows;
    RECT m{};
    GetWindowRect(menu, &m);
    // The pointer off the menu, so no row shows highlighted.
    MovePointer(m.right + 40, m.bottom + 40);
    WaitForSettledScreen(m);
    Shot(shot);
    rows = MenuRows(menu);
    KeyChord({VK_ESCAPE});
    WaitFor([&] { return FrontPopup() ? nullptr : dialog; }, 3000);
    return rows;
  };
  const std::vector<MenuRow> source = rowsOf(2, "duplicate-source-menu");
  ASSERT_EQ(source.size(), 2u) << "the source film menu's rows";
  EXPECT_FALSE(source[0].enabled) << "the composition in the source menu";
  EXPECT_TRUE(source[1].enabled) << "the film in the source menu";
  const std::vector<MenuRow> destination = rowsOf(3, "duplicate-destination-menu");
  ASSERT_EQ(destination.size(), 3u) << "the destination film menu's rows";
  EXPECT_FALSE(destination[0].enabled) << "the composition in the destination menu";
  EXPECT_TRUE(destination[1].enabled) << "the film in the destination menu";
  EXPECT_TRUE(destination[2].enabled) << "\"New\"";
  EXPECT_FALSE(ChoosePopupItem(dialog, 3, 1)) << "the greyed composition was chosen";
  if (FrontPopup() != nullptr) KeyChord({VK_ESCAPE});
  EXPECT_EQ(PopupItem(dialog, 3), 3) << "the destination left \"New\"";
  EXPECT_TRUE(ChoosePopupItem(dialog, 3, 2)) << "the film as destination";
  Shot("duplicate-film-chosen");
  KeyChord({VK_ESCAPE});
  EXPECT_NE(WaitFor([] { return FindWindowA(nullptr, "Duplicate") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the Duplicate dialog stayed after Escape";
}

// Calculate > Histogram... on the first frame: the luminance statistics first; Green chosen in
// the popup shows the green statistics; the button held on the bars reads the level under the
// pointer, its count and the percent at or below it, as counted here from the footage's pattern.
// Calculate > Adjust > Levels... shows the bars too.
TEST_F(ClipWindowUnderWine, HistogramReadsTheFrameUnderThePointerAndLevelsShowsIt) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240;
  ASSERT_TRUE(WriteProject("histo.cpj", "histo.vraw", kW, kH, 3));
  Start("histo.cpj");
  HWND window = WaitForClipWindow("histo.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_HOME});

  // The green channel of frame 1 as the footage has it.
  std::vector<long long> green(256);
  for (int y = 0; y < kH; ++y) green[Green(0, y)] += kW;
  const long long total = static_cast<long long>(kW) * kH;
  double sum = 0;
  for (int level = 0; level < 256; ++level) sum += double(level) * double(green[level]);
  const float mean = float(sum / double(total));
  int median = 0;
  for (long long half = total / 2, level = 0; level < 256; ++level)
    if ((half -= green[size_t(level)]) < 0) {
      median = int(level);
      break;
    }
  auto percentAtOrBelow = [&](int level) {
    long long below = 0;
    for (int i = 0; i <= level; ++i) below += green[size_t(i)];
    return int(double(float(double(below) / double(total))) * 100.0);
  };

  KeyChord({VK_MENU, 'A'});
  KeyChord({'H'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Histogram"); }, 10000);
  if (dialog == nullptr) Shot("histogram-no-dialog");
  ASSERT_NE(dialog, nullptr) << "Histogram... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(dialog);
  // The statistics and readouts at their panes' places.
  HWND meanText = ChildAt(dialog, 87, 198), medianText = ChildAt(dialog, 88, 235),
       pixelsText = ChildAt(dialog, 87, 254), levelText = ChildAt(dialog, 235, 198),
       countText = ChildAt(dialog, 235, 217), percentText = ChildAt(dialog, 235, 235);
  for (HWND w : {meanText, medianText, pixelsText, levelText, countText, percentText})
    ASSERT_NE(w, nullptr) << ChildTexts(dialog);
  EXPECT_EQ(WindowText(pixelsText), std::to_string(total));
  EXPECT_EQ(WindowText(levelText) + "/" + WindowText(countText) + "/" + WindowText(percentText),
            "0/0/0");
  Shot("histogram-rgb");

  // Green, the third of the popup's five items.
  const bool chosen = ChoosePopupItem(dialog, 5, 3);
  Shot("histogram-chosen");
  ASSERT_TRUE(chosen) << "green was not chosen";
  char meanWanted[32];
  std::snprintf(meanWanted, sizeof meanWanted, "%.2f", double(mean));
  EXPECT_NE(WaitFor([&] { return WindowText(meanText) == meanWanted ? meanText : nullptr; }, 5000),
            nullptr)
      << "mean " << WindowText(meanText) << ", expected " << meanWanted;
  EXPECT_EQ(WindowText(medianText), std::to_string(median));
  WaitForWindowToShow(dialog);
  Shot("histogram-green");
  // The bars stand on the pane's bottom: the frame's two lines and the bars are dark.
  EXPECT_GT(DarkPixels(dialog, 23, 44, 256, 128), 256 * 2 + 128 * 2) << "no bars in the histogram";

  // The button held on the bars: pressed at level 10, the pointer then at the levels below.
  auto screenOf = [dialog](int x, int y) {
    POINT p{x, y};
    ClientToScreen(dialog, &p);
    return p;
  };
  const POINT press = screenOf(23 + 10, 44 + 64);
  MovePointer(press.x, press.y);
  WaitForWindowToTake(dialog);
  SendButton(press, true);
  WaitForWindowToShow(dialog);
  // The press reaches the pane: no menu of the popup's opens.
  if (FrontPopup() != nullptr) Shot("histogram-press-opened-the-popup");
  ASSERT_EQ(FrontPopup(), nullptr) << "the press on the bars opened the popup's menu";
  for (int level : {100, 31, 200}) {
    const POINT at = screenOf(23 + level, 44 + 70);
    MovePointer(at.x - 2, at.y);
    MovePointer(at.x, at.y);
    const std::string wanted = std::to_string(level) + "/" + std::to_string(green[level]) + "/" +
                               std::to_string(percentAtOrBelow(level));
    std::string shown;
    WaitFor(
        [&]() -> HWND {
          shown =
              WindowText(levelText) + "/" + WindowText(countText) + "/" + WindowText(percentText);
          return shown == wanted ? levelText : nullptr;
        },
        5000);
    EXPECT_EQ(shown, wanted) << "the readout with the pointer at level " << level;
    Shot("histogram-held-" + std::to_string(level));
  }
  // Out past the right edge: the last level read once.
  const POINT out = screenOf(23 + 256 + 30, 44 + 70);
  MovePointer(out.x, out.y);
  std::string shown;
  WaitFor(
      [&]() -> HWND {
        shown = WindowText(levelText) + "/" + WindowText(countText);
        return shown == "255/" + std::to_string(green[255]) ? levelText : nullptr;
      },
      5000);
  EXPECT_EQ(shown, "255/" + std::to_string(green[255])) << "leaving the pane past its right edge";
  SendButton(out, false);
  WaitForWindowToShow(dialog);
  KeyChord({VK_RETURN});
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Histogram") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the Histogram dialog stayed";

  // Levels shows the luminance bars of the frame.
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_MENU, 'A'});
  KeyChord({'A'});
  KeyChord({'L'});
  HWND levels = WaitFor([] { return FindWindowA(nullptr, "Levels"); }, 10000);
  ASSERT_NE(levels, nullptr) << "Levels... brought no dialog";
  WaitForWindowToShow(levels);
  Shot("histogram-levels");
  EXPECT_GT(DarkPixels(levels, 28, 57, 258, 128), 258 * 2 + 128 * 2)
      << "no bars in the Levels dialog's histogram";
  KeyChord({VK_ESCAPE});
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Levels") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the Levels dialog stayed";
}

// ---- the frames as the program's engine makes them

using Frame = std::vector<UInt8>;  // 'BGRA' rows, width x 4 bytes each

GrPortPtr PortOf(const Frame& pixels, int width, int height) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, SInt16(height), SInt16(width)}, kPixelFormatBGRA, 0,
                            0);
  StLockPxls lock(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < height; ++y)
    std::memcpy(base + ptrdiff_t(y) * port->GetRowBytes(), &pixels[size_t(y) * width * 4],
                size_t(width) * 4);
  return port;
}

Frame PixelsOf(const GrPortPtr& port) {
  const int width = port->GetWidth(), height = port->GetHeight();
  Frame pixels(size_t(width) * height * 4);
  StLockPxls lock(port, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[size_t(y) * width * 4], base + ptrdiff_t(y) * port->GetRowBytes(),
                size_t(width) * 4);
  return pixels;
}

// A footage frame convolved as the film's convolution runs each frame: a work copy convolved
// through the padded scratch port, written back with no selection.
Frame ConvolvedFrame(const convolve::ConvolutionKernel& kernel, SInt32 channel, int width,
                     int height, int frame) {
  const GrPortPtr port = PortOf(FramePixels(width, height, frame), width, height);
  const Rect r = port->Bounds();
  const GrPortPtr scratch = imageops::NewPaddedPort(port, kernel.width / 2, kernel.height / 2, &r,
                                                    kernel.kind == convolve::kCustomKernel);
  const GrPortPtr work = PortOf(FramePixels(width, height, frame), width, height);
  imageops::ConvolveGWorld(work, kernel, channel, &r, scratch);
  ApplyFilterThroughMask(work, GrPortPtr(), port, &r, &r, &r);
  return PixelsOf(port);
}

// Pixels of the shown area (shownWidth wide, as many rows as it holds) whose colour differs from
// the frame's (alpha is not on the screen); the first one described.
int WrongColours(const Frame& shown, int shownWidth, const Frame& want, int width,
                 std::string* first) {
  int wrong = 0;
  const int rows = int(shown.size() / 4) / shownWidth;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < shownWidth; ++x) {
      const UInt8* got = &shown[(size_t(y) * shownWidth + x) * 4];
      const UInt8* expected = &want[(size_t(y) * width + x) * 4];
      if (std::memcmp(got, expected, 3) == 0 || wrong++ > 0) continue;
      char text[160];
      std::snprintf(text, sizeof text, "(%d, %d) shows %02x%02x%02x, expected %02x%02x%02x", x, y,
                    got[2], got[1], got[0], expected[2], expected[1], expected[0]);
      *first = text;
    }
  return wrong;
}

// Home and End show the frames outside in/out, Shift+Home goes to the in point and X steps on:
// each frame the window shows is checked against `inside` within in/out, `outside` elsewhere.
void CheckInOutFrames(HWND window, int width, int height, int frames, int in, int out,
                      const std::function<Frame(int frame)>& outside,
                      const std::function<Frame(int frame)>& inside, const std::string& what) {
  const SIZE view = ViewSize(window);
  const int w = std::min<int>(width, view.cx), h = std::min<int>(height, view.cy);
  // Each frame waited for: a loaded Wine copies what the program drew to the screen late.
  auto check = [&](int frame, const std::function<Frame(int frame)>& want) {
    std::string first;
    const Frame wanted = want(frame);
    int wrong = 0;
    WaitUntil(
        [&] {
          return (wrong = WrongColours(ViewPixels(window, w, h), w, wanted, width, &first)) == 0;
        },
        3000);
    EXPECT_EQ(wrong, 0) << what << ", frame " << frame << ": " << first;
  };
  KeyChord({VK_HOME});
  check(1, outside);
  KeyChord({VK_SHIFT, VK_HOME});
  for (int frame = in; frame <= out; ++frame) {
    check(frame, inside);
    KeyChord({'X'});
  }
  KeyChord({VK_END});
  check(frames, outside);
}

// Characters as the keyboard sends them (VK_PACKET), for a path.
void TypeCharacters(const std::string& text) {
  for (char c : text) {
    INPUT input[2]{};
    for (INPUT& i : input) {
      i.type = INPUT_KEYBOARD;
      i.ki.wScan = WORD(static_cast<unsigned char>(c));
      i.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(15);  // the pace of a typing hand
  }
  if (HWND front = GetForegroundWindow()) WaitForWindowToTake(front);
}

// A real click at a dialog's client point, the cursor brought there first.
void ClickIn(HWND dialog, int x, int y) {
  const POINT p = OnScreen(dialog, x, y);
  SetCursorPos(p.x, p.y);
  WaitForWindowToTake(dialog);
  Click(p.x, p.y);
}

// The view's pixels (at 100 %) against a frame, leaving out the band of the marching outline of a
// rectangular selection from (left, top) to (right, bottom); until they agree or 3 s have passed.
// The count of those that differ, the first one described.
int WrongOffOutline(HWND window, int width, int height, const Frame& want, int left, int top,
                    int right, int bottom, std::string* first) {
  auto onOutline = [&](int x, int y) {
    return ((std::abs(x - left) <= 1 || std::abs(x - right) <= 1) && y >= top - 2 &&
            y <= bottom + 2) ||
           ((std::abs(y - top) <= 1 || std::abs(y - bottom) <= 1) && x >= left - 2 &&
            x <= right + 2);
  };
  const SIZE view = ViewSize(window);
  const int w = std::min<int>(width, view.cx), h = std::min<int>(height, view.cy);
  int wrong = 0;
  WaitUntil(
      [&] {
        const Frame shown = ViewPixels(window, w, h);
        wrong = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            if (onOutline(x, y)) continue;
            const UInt8* got = &shown[(size_t(y) * w + x) * 4];
            const UInt8* expected = &want[(size_t(y) * width + x) * 4];
            if (std::memcmp(got, expected, 3) == 0 || wrong++ > 0) continue;
            char text[160];
            std::snprintf(text, sizeof text, "(%d, %d) shows %02x%02x%02x, expected %02x%02x%02x",
                          x, y, got[2], got[1], got[0], expected[2], expected[1], expected[0]);
            *first = text;
          }
        return wrong == 0;
      },
      3000);
  return wrong;
}

// Gaussian... while a selection floats (lifted and nudged by the arrows, not yet dropped): the
// float is put down first, still selected, and the blur keeps to the selection where it now lies
// on every frame of the in/out range; the frame under the float and the rest of each frame are
// not blurred. The dialog's preview keeps to the selection too: rows outside it keep the sharp
// step where the blue ramp wraps, rows inside it show it blurred. One Ctrl+Z takes the blur back
// and leaves the drop.
TEST_F(ClipWindowUnderWine, GaussianWhileASelectionFloatsKeepsToTheSelectionWhereItLies) {
  ASSERT_TRUE(CopyProgram());
  SetGWorldBudgetForTesting(64u << 20);
  constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(WriteProject("floatblur.cpj", "floatblur.vraw", kW, kH, kFrames, kIn, kOut));
  HWND window = nullptr;
  OpenWithMarquee("floatblur", window);
  if (HasFatalFailure()) return;

  // Image (40, 30) to (100, 70), over the blue ramp's wrap between columns 85 and 86; lifted and
  // moved 5 right.
  Drag(OnScreen(window, 40, 30), OnScreen(window, 100, 70));
  for (int i = 0; i < 5; ++i) KeyChord({VK_RIGHT});
  Shot("floatblur-floating");

  // The frames as the canvas's selection and the convolution engine make them.
  const Rect bounds{0, 0, SInt16(kH), SInt16(kW)};
  CanvasSelection selection;
  const GrPortPtr dropped = PortOf(FramePixels(kW, kH, kIn), kW, kH);
  selection.SelectRect(bounds, Rect{30, 40, 70, 100});
  const UInt8 white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(selection.Float(dropped, false, white));
  selection.MoveFloating(5, 0);
  selection.Drop(dropped);
  const GrPortPtr mask = selection.GetMask();
  convolve::ConvolutionKernel gauss;
  convolve::BuildGaussianKernel(gauss, 4, 4, 5, 0, 0, convolve::kGaussian);
  auto blurred = [&](const Frame& pixels) {
    const GrPortPtr port = PortOf(pixels, kW, kH), work = PortOf(pixels, kW, kH);
    const Rect r = port->Bounds();
    const GrPortPtr scratch =
        imageops::NewPaddedPort(port, gauss.width / 2, gauss.height / 2, &r, false);
    imageops::ConvolveGWorld(work, gauss, 0, &r, scratch);
    ApplyFilterThroughMask(work, mask, port, &r, &r, &r);
    return PixelsOf(port);
  };
  const Frame droppedPixels = PixelsOf(dropped);
  // The outline marches on the moved selection, (45, 30) to (105, 70): its band is not compared.
  auto check = [&](int frame, const Frame& want, const std::string& what) {
    std::string first;
    EXPECT_EQ(WrongOffOutline(window, kW, kH, want, 45, 30, 105, 70, &first), 0)
        << what << ", frame " << frame << ": " << first;
  };

  KeyChord({VK_MENU, 'A'});
  KeyChord({'B'});
  KeyChord({'G'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter"); }, 10000);
  if (dialog == nullptr) Shot("floatblur-no-dialog");
  ASSERT_NE(dialog, nullptr) << "Gaussian... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(dialog);
  KeyChord({'4'});
  // The preview (200 x 200 at 12, 12) shows the whole frame: the blue ramp wraps twice across
  // it (columns 85/86 and 170/171), each a fall from 200 or more to 40 or less between two
  // neighbours while sharp. A row outside the selection shows both falls; a row through it, whose
  // first wrap is blurred, only the second.
  auto sharpAndSoftRows = [dialog] {
    const Frame all = ViewPixels(dialog, 212, 212);
    int sharp = 0, soft = 0;
    for (int y = 14; y < 210; ++y) {
      int falls = 0;
      for (int x = 14; x < 209; ++x) {
        const UInt8 b = all[(size_t(y) * 212 + x) * 4], next = all[(size_t(y) * 212 + x + 1) * 4];
        falls += b >= 200 && next <= 40;
      }
      sharp += falls == 2;
      soft += falls == 1;
    }
    return std::pair<int, int>(sharp, soft);
  };
  std::pair<int, int> rows;
  WaitUntil(
      [&] {
        rows = sharpAndSoftRows();
        return rows.first > 0 && rows.second > 0;
      },
      5000);
  Shot("floatblur-dialog");
  EXPECT_GT(rows.first, 0) << "the preview blurred the wrap outside the selection too";
  EXPECT_GT(rows.second, 0) << "the preview shows no blurred wrap inside the selection";
  KeyChord({VK_RETURN});
  ASSERT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "the dialog stayed";
  WaitForCommandToEnd();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);

  KeyChord({VK_SHIFT, VK_HOME});
  Shot("floatblur-blurred");
  check(kIn, blurred(droppedPixels), "the dropped frame blurred through the moved selection");
  KeyChord({'X'});
  check(kOut, blurred(FramePixels(kW, kH, kOut)), "the next frame blurred through the selection");
  KeyChord({VK_HOME});
  check(1, FramePixels(kW, kH, 1), "before the in point");
  KeyChord({VK_END});
  check(kFrames, FramePixels(kW, kH, kFrames), "after the out point");

  KeyChord({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("floatblur-undone");
  check(kIn, droppedPixels, "the blur undone: the drop stays");
  KeyChord({'X'});
  check(kOut, FramePixels(kW, kH, kOut), "the blur undone on the next frame");
}

// Invert Channel(s) and Levels... change whole frames of the in/out range whatever the selection
// (they are built to take no selection mask), unlike the filters and Hue/Sat: with a rectangle
// selected, every pixel of each in-range frame is inverted, then mapped by the levels table, and
// the frames outside the range are kept; Ctrl+Z takes each back. Hue/Sat... then changes only the
// selected rectangle of each in-range frame.
TEST_F(ClipWindowUnderWine, InvertAndLevelsChangeWholeFramesWhateverTheSelection) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(WriteProject("wholeframes.cpj", "wholeframes.vraw", kW, kH, kFrames, kIn, kOut));
  HWND window = nullptr;
  OpenWithMarquee("wholeframes", window);
  if (HasFatalFailure()) return;
  Drag(OnScreen(window, 40, 30), OnScreen(window, 100, 70));

  using Want = std::function<Frame(int frame)>;
  const Want footage = [](int frame) { return FramePixels(kW, kH, frame); };
  auto checkFrames = [&](const Want& inside, const std::string& what) {
    auto check = [&](int frame, const Frame& want) {
      std::string first;
      EXPECT_EQ(WrongOffOutline(window, kW, kH, want, 40, 30, 100, 70, &first), 0)
          << what << ", frame " << frame << ": " << first;
    };
    KeyChord({VK_HOME});
    check(1, footage(1));
    KeyChord({VK_SHIFT, VK_HOME});
    for (int frame = kIn; frame <= kOut; ++frame) {
      check(frame, inside(frame));
      KeyChord({'X'});
    }
    KeyChord({VK_END});
    check(kFrames, footage(kFrames));
  };
  auto mapped = [](const std::function<UInt8(UInt8)>& f) {
    return Want([f](int frame) {
      Frame pixels = FramePixels(kW, kH, frame);
      for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = f(pixels[i + c]);
      return pixels;
    });
  };

  KeyChord({VK_MENU, 'A'});
  KeyChord({'I'});  // Invert Channel(s)
  WaitForCommandToEnd();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("wholeframes-inverted");
  checkFrames(mapped([](UInt8 v) { return UInt8(255 - v); }), "Invert Channel(s)");
  KeyChord({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(footage, "Invert Channel(s) undone");

  colour::ByteTable levels;
  colour::BuildLevelsTable(colour::LevelsSettings{40, 255, 0, 255, 100}, levels);
  ASSERT_NO_FATAL_FAILURE(RunCalculateDialog("wholeframes-levels", {'A', 'L'}, "Levels", [](HWND) {
    KeyChord({'4'});  // the input black
    KeyChord({'0'});
  }));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("wholeframes-levels");
  checkFrames(mapped([&levels](UInt8 v) { return levels[v]; }), "Levels");
  KeyChord({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(footage, "Levels undone");

  // Hue/Sat..., by contrast, keeps to the selection: the hue turned by -90 (270) inside it only.
  const colour::ColorMatrix hueSat = colour::HueSaturationMatrix(100, 270);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("wholeframes-huesat", {'A', 'H'}, "Hue/Saturation",
                         [](HWND dialog) { RetypeField(dialog, 234, 57, "-90"); }));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("wholeframes-huesat");
  checkFrames(
      [&hueSat](int frame) {
        Frame pixels = FramePixels(kW, kH, frame);
        for (int y = 30; y < 70; ++y)
          for (int x = 40; x < 100; ++x) {
            const COLORREF c = HueSatAt(x, y, frame, hueSat);
            UInt8* p = &pixels[(size_t(y) * kW + x) * 4];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
          }
        return pixels;
      },
      "Hue/Sat inside the selection");
}

// Gaussian... over an in/out range of more than three frames, started on a frame outside it: the
// run shows its progress dialog ("Gaussian Filter", the command's title) while it goes over the
// range, and afterwards the window shows the frame it was on, unchanged.
TEST_F(ClipWindowUnderWine, GaussianOverALongRangeShowsItsProgressAndComesBackToTheFrameShown) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 720, kH = 486, kFrames = 40, kIn = 3, kOut = 38;
  ASSERT_TRUE(WriteProject("longblur.cpj", "longblur.vraw", kW, kH, kFrames, kIn, kOut));
  Start("longblur.cpj");
  HWND window = WaitForClipWindow("longblur.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_HOME});  // frame 1, before the in point
  KeyChord({VK_MENU, 'A'});
  KeyChord({'B'});
  KeyChord({'G'});
  HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Gaussian Filter"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "Gaussian... brought no dialog; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(dialog);
  KeyChord({'5'});
  KeyChord({'0'});
  WaitForWindowToShow(dialog);
  Chord({VK_RETURN});
  // The run's dialog: another window of the same title, once the settings have gone.
  auto progress = [dialog]() -> HWND {
    HWND w = FindWindowA(nullptr, "Gaussian Filter");
    return w != nullptr && w != dialog && IsWindowVisible(w) ? w : nullptr;
  };
  HWND shown = WaitFor(progress, 20000);
  std::string texts;
  if (shown != nullptr) {
    texts = ChildTexts(shown);
    Shot("longblur-progress");
  }
  EXPECT_NE(shown, nullptr) << "no progress dialog over the " << kOut - kIn + 1 << " frames";
  EXPECT_NE(texts.find("Stop"), std::string::npos) << "the progress dialog reads: " << texts;
  WaitUntil([&] { return progress() == nullptr; }, 120000);
  WaitForCommandToEnd();
  Shot("longblur-done");
  std::string first;
  const Frame footage = FramePixels(kW, kH, 1);
  const SIZE view = ViewSize(window);
  const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
  int wrong = 0;
  WaitUntil(
      [&] { return (wrong = WrongColours(ViewPixels(window, w, h), w, footage, kW, &first)) == 0; },
      3000);
  EXPECT_EQ(wrong, 0) << "the window after the run, on frame 1 (outside in/out): " << first;
  KeyChord({VK_SHIFT, VK_HOME});
  WaitForWindowToShow(window);
  // The in point blurred: the blue ramp's wrap between columns 85 and 86 is no longer a step.
  const COLORREF wrap = ScreenAt(window, 86, 40);
  EXPECT_GT(GetBValue(wrap), 40) << "the in point's column 86 keeps its blue of 2 unblurred";
}

// Blur..., Sharpen... and Custom Kernel... (its kernel loaded from a file through Load...) from the
// keyboard, their dialogs driven with real keys and clicks: every frame of the in/out range shows
// what the program's convolution engine makes of the footage, the others the footage, and one
// Ctrl+Z takes it back. Blur White... likewise against the matte engine, Lookup Table... with its
// master table drawn with a real drag and then shaped by a curve's point dragged, and Noise...
// against the footage. Then Reverse Field Order and Field Blending (Lower, Duplicate Fields),
// which keep no undo step: each in-range row shows the footage's row of its pair's upper field.
TEST_F(ClipWindowUnderWine, ConvolutionAndFieldCommandsChangeTheInOutRangeAsTheEngineDoes) {
  ASSERT_TRUE(CopyProgram());
  SetGWorldBudgetForTesting(64u << 20);
  constexpr int kW = 320, kH = 240, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(WriteProject("convolve.cpj", "convolve.vraw", kW, kH, kFrames, kIn, kOut));
  imageops::KernelFileRecord file;
  file.weights = {-1, 0, 0, 0, -1, 0, 1, 2, 1, 0, 0, 2, 20, 2, 0, 0, 1, 2, 1, 0, -1, 0, 0, 0, -1};
  file.scale = 28;
  file.offset = 5;
  const std::string kernelPath = WorkFolder() + "\\soft.8BCK";
  {
    const auto bytes = imageops::WriteKernelFile(file);
    FILE* out = std::fopen(kernelPath.c_str(), "wb");
    ASSERT_NE(out, nullptr) << kernelPath;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  Start("convolve.cpj");
  HWND window = WaitForClipWindow("convolve.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  auto focusFilm = [&] {
    Focus();
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  };
  focusFilm();

  using Want = std::function<Frame(int frame)>;
  const Want footage = [](int frame) { return FramePixels(kW, kH, frame); };
  // Home and End show the frames outside in/out; Shift+Home goes to the in point, X steps on.
  auto checkFrames = [&](const Want& inside, const std::string& what) {
    CheckInOutFrames(window, kW, kH, kFrames, kIn, kOut, footage, inside, what);
  };
  checkFrames(footage, "the footage");

  convolve::ConvolutionKernel blur, sharpen, custom;
  convolve::BuildGaussianKernel(blur, 3, 3, 10, 0, 0, convolve::kBoxBlur);
  convolve::BuildGaussianKernel(sharpen, 2, 2, 8, 0, 0, convolve::kSharpen);
  custom.custom = {};
  std::copy(file.weights.begin(), file.weights.end(), custom.custom.weights);
  convolve::BuildGaussianKernel(custom, 2, 2, 0, file.scale, file.offset, convolve::kCustomKernel);
  auto convolved = [](const convolve::ConvolutionKernel& kernel) {
    return Want([&kernel](int frame) { return ConvolvedFrame(kernel, 0, kW, kH, frame); });
  };
  struct Operation {
    const char* name;
    std::vector<WORD> menu;  // after Alt+A
    const char* title;
    std::function<void(HWND dialog)> drive;
    Want want;
  } operations[] = {
      {"blur", {'B', 'B'}, "Blur Filter", [](HWND) { KeyChord({'3'}); }, convolved(blur)},
      {"sharpen",
       {'S', 'S'},
       "Sharpen Filter",
       [&](HWND dialog) {
         KeyChord({'2'});
         // The strength slider's pointer (under the baseline of the track at 286, 136, 90 wide:
         // 79 pixels of travel for 1..10) dragged past the track's left end: the field follows
         // to 1 as the thumb goes and the preview sharpens less.
         auto fieldText = [dialog] { return FieldTextAt(dialog, POINT{382, 134}); };
         const int strength = std::atoi(fieldText().c_str());
         ASSERT_GE(strength, 2) << "the strength field reads \"" << fieldText() << "\"";
         auto preview = [dialog] {
           const Frame all = ViewPixels(dialog, 212, 212);
           Frame inside;
           for (int y = 12; y < 212; ++y)
             inside.insert(inside.end(), all.begin() + (y * 212 + 12) * 4,
                           all.begin() + (y * 212 + 212) * 4);
           return inside;
         };
         const Frame before = preview();
         const int tip = 286 + (strength - 1) * 79 / 9 + 5;
         const POINT from = OnScreen(dialog, tip, 147), to = OnScreen(dialog, 240, 150);
         ArriveAt(from);
         MouseAt(from, MOUSEEVENTF_LEFTDOWN);
         for (int i = 1; i <= 8; ++i)
           MouseAt(POINT{from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
         WaitForWindowToShow(dialog);
         MouseAt(to, MOUSEEVENTF_LEFTUP);
         WaitFor([&] { return fieldText() == "1" ? dialog : nullptr; }, 5000);
         EXPECT_EQ(fieldText(), "1") << "the field did not follow the thumb from " << strength;
         WaitFor([&] { return preview() != before ? dialog : nullptr; }, 5000);
         EXPECT_NE(preview(), before) << "the preview did not follow the strength";
         Shot("sharpen-strength-dragged");
         RetypeField(dialog, 399, 143, "8");  // the strength field; the slider follows
         WaitForWindowToShow(dialog);
         Shot("sharpen-strength-typed");
       },
       convolved(sharpen)},
      {"custom-kernel",
       {'S', 'C'},
       "Custom Kernel",
       [&](HWND dialog) {
         ClickIn(dialog, 242, 75);  // Load...
         HWND open = WaitFor(
             [&] {
               HWND box = FindVisibleWindowOf(mVistrel, "#32770");
               return box != dialog ? box : nullptr;
             },
             10000);
         ASSERT_NE(open, nullptr) << "Load... brought no file dialog";
         WaitForWindowToShow(open);
         KeyChord({VK_MENU, 'N'});
         KeyChord({VK_HOME});
         KeyChord({VK_SHIFT, VK_END});
         TypeCharacters(kernelPath);
         KeyChord({VK_RETURN});
         ASSERT_NE(WaitFor([open] { return IsWindowVisible(open) ? nullptr : HWND(1); }, 15000),
                   nullptr)
             << "the file dialog stayed";
         WaitForWindowToShow(dialog);
         ClickIn(dialog, 36, 21);  // the first cell takes the keys again
       },
       convolved(custom)},
      {"blur-white",
       {'B', 'W'},
       "Blur White",
       [](HWND dialog) {
         // "Radius:" dragged 4 pixels right, half a step a pixel: the field goes from 1 to 3.
         const POINT from = OnScreen(dialog, 134, 22);
         DragAt(from, POINT{from.x + 4, from.y});
         EXPECT_NE(WaitFor(
                       [&] {
                         return FieldTextAt(dialog, POINT{196, 12}) == "3" ? dialog : nullptr;
                       },
                       3000),
                   nullptr)
             << "the radius field after the caption's drag: " << FieldTextAt(dialog, {196, 12});
         // The preview (98 x 82 at 12, 12) zoomed in twice by its button shows a magnified
         // part of the frame: other pixels than the whole frame fitted.
         const auto previewPixels = [&] {
           std::vector<COLORREF> pixels;
           for (int y = 14; y < 92; y += 6)
             for (int x = 14; x < 108; x += 6) pixels.push_back(ScreenAt(dialog, x, y));
           return pixels;
         };
         const std::vector<COLORREF> fitted = previewPixels();
         const POINT zoomIn = OnScreen(dialog, 26, 116);
         ClickAt(zoomIn);
         ClickAt(zoomIn);
         EXPECT_NE(WaitFor([&] { return previewPixels() != fitted ? dialog : nullptr; }, 3000),
                   nullptr)
             << "the preview did not change when zoomed in";
       },
       [](int frame) {
         const GrPortPtr port = PortOf(FramePixels(kW, kH, frame), kW, kH);
         imageops::BlurMatteWhite(port, 3, ProtectMaskForPaintChannel(0, port));
         return PixelsOf(port);
       }},
      {"composite",
       {'M'},
       "Composite",
       [&](HWND dialog) {
         // Opacity 50 typed over the field's selected 100, then "Add" from the Mode pop-up with
         // the keys: the menu opens with nothing marked and each Up marks the item above, from
         // the last ("Difference", 11), so five reach "Add". Comp Against "Clip": the frame shown.
         KeyChord({'5'});
         KeyChord({'0'});
         const auto menuOpen = [] {
           HWND menu = FindWindowA("#32768", nullptr);
           return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
         };
         const POINT popup = OnScreen(dialog, 184 + 65, 34 + 11);
         ArriveAt(popup);
         MouseAt(popup, MOUSEEVENTF_LEFTDOWN);
         MouseAt(popup, MOUSEEVENTF_LEFTUP);
         ASSERT_NE(WaitFor(menuOpen, 5000), nullptr) << "the Mode pop-up did not open";
         for (int i = 0; i < 5; ++i) KeyChord({VK_UP});
         KeyChord({VK_RETURN});
         WaitFor([&] { return menuOpen() ? nullptr : dialog; }, 5000);
         WaitForWindowToShow(dialog);
       },
       [](int frame) {
         // Comp Against "Clip" on the clip itself: each frame of the range laid by Add at 50 %
         // (weight 127) over the frame that goes with it, itself.
         const GrPortPtr source = PortOf(FramePixels(kW, kH, frame), kW, kH);
         const GrPortPtr target = PortOf(FramePixels(kW, kH, frame), kW, kH);
         imageops::CompositeRecord record;
         record.mode = imageops::kCompositeAdd;
         record.compKind = imageops::kCompAgainstClip;
         record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 127, true);
         return PixelsOf(target);
       }},
      {"lookup-table",
       {'A', 'T'},
       "Lookup Table",
       [&](HWND dialog) {
         // The master table drawn from output 255 at input 0 down to output 0 at input 255; once
         // more while the canvas's preview does not show it inverted: a loaded machine can lose
         // the press or take it late along the way, and the same line drawn again sets the same
         // table.
         const POINT from = OnScreen(dialog, 28, 58), to = OnScreen(dialog, 28 + 255, 58 + 255);
         const COLORREF before = ScreenAt(window, 5, 5);
         const COLORREF inverted =
             RGB(255 - GetRValue(before), 255 - GetGValue(before), 255 - GetBValue(before));
         for (int attempt = 0; attempt < 3 && ScreenAt(window, 5, 5) != inverted; ++attempt) {
           if (attempt > 0) std::printf("the table's line not shown inverted: drawn again\n");
           SetCursorPos(from.x, from.y);
           WaitForWindowToTake(dialog);
           Drag(from, to);
           WaitForProgramToRest(mVistrel, dialog);
           WaitFor([&] { return ScreenAt(window, 5, 5) == inverted ? window : nullptr; }, 3000);
         }
       },
       [](int frame) {
         Frame f = FramePixels(kW, kH, frame);
         for (size_t i = 0; i < f.size(); ++i)
           if (i % 4 != 3) f[i] = UInt8(255 - f[i]);
         return f;
       }},
      {"lookup-curve",
       {'A', 'T'},
       "Lookup Table",
       [&](HWND dialog) {
         // "Curve", then the diagonal's middle dragged up by 100: a point added at (128, 128)
         // and moved to (128, 228). Once more when a loaded machine lost the press: the press
         // then takes the point within 4 in x, and the drag ends at the same place.
         ClickIn(dialog, 330, 221);
         const POINT from = OnScreen(dialog, 28 + 128, 58 + 127);
         const POINT to = OnScreen(dialog, 28 + 128, 58 + 27);
         const COLORREF before = ScreenAt(window, 5, 5);
         for (int attempt = 0; attempt < 3 && ScreenAt(window, 5, 5) == before; ++attempt) {
           if (attempt > 0) std::printf("the curve's point not dragged: dragged again\n");
           SetCursorPos(from.x, from.y);
           WaitForWindowToTake(dialog);
           Drag(from, to);
           // A drag taken late must show before another is tried: a second one would add a point.
           WaitForProgramToRest(mVistrel, dialog);
           WaitFor([&] { return ScreenAt(window, 5, 5) != before ? window : nullptr; }, 3000);
         }
       },
       [](int frame) {
         const Spline curve = [] {
           Spline s(0, 0, 255, 255, 4);
           s.AddPoint(128, 228);
           return s;
         }();
         Frame f = FramePixels(kW, kH, frame);
         for (size_t i = 0; i < f.size(); ++i)
           if (i % 4 != 3) f[i] = UInt8(std::clamp<SInt32>(curve.Evaluate(f[i]), 0, 255));
         return f;
       }},
  };
  for (const Operation& op : operations) {
    ASSERT_NO_FATAL_FAILURE(RunCalculateDialog(op.name, op.menu, op.title, op.drive));
    focusFilm();
    KeyChord({VK_SHIFT, VK_HOME});
    Shot(std::string(op.name) + "-done");
    ASSERT_NE(op.want(kIn), footage(kIn)) << op.name << " would leave the footage as it is";
    ASSERT_NE(op.want(kIn), footage(kIn)) << op.name << " would leave the footage as it is";
    checkFrames(op.want, op.name);
    KeyChord({VK_CONTROL, 'Z'});
    WaitForCommandToEnd();
    checkFrames(footage, std::string("after the undo of ") + op.name);
  }

  // Noise Filters > Noise... at 50 percent: every frame of the range takes fresh noise, nearly
  // every pixel changed; the others keep the footage; one Ctrl+Z takes it back.
  KeyChord({VK_SHIFT, VK_HOME});
  KeyChord({VK_MENU, 'A'});
  KeyChord({'N'});
  KeyChord({'N'});
  HWND noise = WaitFor([] { return FindWindowA(nullptr, "Add Noise"); }, 10000);
  ASSERT_NE(noise, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(noise);
  KeyChord({'5'});
  KeyChord({'0'});
  Shot("noise-dialog");
  KeyChord({VK_RETURN});
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Add Noise") ? nullptr : HWND(1); }, 10000),
            nullptr);
  WaitForCommandToEnd();
  focusFilm();
  {
    const SIZE view = ViewSize(window);
    const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
    std::string first;
    KeyChord({VK_SHIFT, VK_HOME});
    Shot("noise-done");
    for (int frame = kIn; frame <= kOut; ++frame) {
      EXPECT_GT(WrongColours(ViewPixels(window, w, h), w, footage(frame), kW, &first),
                w * h * 9 / 10)
          << "frame " << frame << " took too little noise";
      KeyChord({'X'});
    }
    KeyChord({VK_HOME});
    EXPECT_EQ(WrongColours(ViewPixels(window, w, h), w, footage(1), kW, &first), 0) << first;
  }
  KeyChord({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(footage, "after the undo of the noise");

  // Fields > Reverse Field Order: each frame one row down, the top row zero bytes.
  KeyChord({VK_SHIFT, VK_HOME});
  KeyChord({VK_MENU, 'A'});
  KeyChord({'D'});
  KeyChord({'R'});
  WaitForCommandToEnd();
  const Want reversed = [](int frame) {
    Frame f = FramePixels(kW, kH, frame), out(f.size(), 0);
    std::memcpy(&out[size_t(kW) * 4], f.data(), size_t(kW) * 4 * (kH - 1));
    return out;
  };
  focusFilm();
  checkFrames(reversed, "Reverse Field Order");
  // Fields > Field Blending with "Lower" clicked and Return pressed: each upper row becomes the
  // lower row under it, so row y shows the reversed frame's row y | 1, the footage's row y & ~1.
  KeyChord({VK_SHIFT, VK_HOME});
  KeyChord({VK_MENU, 'A'});
  KeyChord({'D'});
  KeyChord({'B'});
  HWND blending = WaitFor([] { return FindWindowA(nullptr, "Field Blending"); }, 10000);
  ASSERT_NE(blending, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(blending);
  ClickIn(blending, 40, 61);  // "Lower"
  WaitForWindowToShow(blending);
  Shot("field-blending-dialog");
  KeyChord({VK_RETURN});  // at the radio button just clicked: OK
  ASSERT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Field Blending") ? nullptr : HWND(1); }, 10000),
      nullptr);
  WaitForCommandToEnd();
  focusFilm();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("field-blending-done");
  const Want blended = [](int frame) {
    const Frame f = FramePixels(kW, kH, frame);
    Frame out(f.size());
    for (int y = 0; y < kH; ++y)
      std::memcpy(&out[size_t(y) * kW * 4], &f[size_t(y & ~1) * kW * 4], size_t(kW) * 4);
    return out;
  };
  checkFrames(blended, "Field Blending after Reverse Field Order");

  // Special Filters > QuickTime Effects...: with one film open the parameter dialog offers the
  // one-source effect; its Brightness slider, clicked and taken to its end with End, then OK:
  // every in/out frame turns white and keeps its alpha (no undo step here either).
  KeyChord({VK_SHIFT, VK_HOME});
  KeyChord({VK_MENU, 'A'});
  KeyChord({'S'});
  KeyChord({'Q'});
  HWND effect = WaitFor([] { return FindWindowA(nullptr, "Video Effect"); }, 10000);
  if (effect == nullptr) Shot("video-effect-no-dialog");
  ASSERT_NE(effect, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  WaitForWindowToShow(effect);
  ClickIn(effect, 242, 44);  // the Brightness slider's track
  KeyChord({VK_END});
  SaveScreenShot(kPngFolder + "/video-effects.png");
  ClickIn(effect, 310, 206);  // OK
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, "Video Effect") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the effect dialog stayed";
  WaitForCommandToEnd();
  focusFilm();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("video-effect-done");
  checkFrames(
      [&](int frame) {
        Frame f = blended(frame);
        for (size_t i = 0; i < f.size(); ++i)
          if (i % 4 != 3) f[i] = 255;
        return f;
      },
      "Brightness +100 after Field Blending");
}

// The file dialog that the button at (x, y) of the dialog opens, given the path typed.
void ChooseInFileDialog(const Process& program, HWND dialog, int x, int y,
                        const std::string& path) {
  ClickIn(dialog, x, y);
  HWND box = WaitFor(
      [&] {
        HWND found = FindVisibleWindowOf(program, "#32770");
        return found != dialog ? found : nullptr;
      },
      10000);
  ASSERT_NE(box, nullptr) << "the button at " << x << ", " << y << " brought no file dialog";
  WaitForWindowToShow(box);
  KeyChord({VK_MENU, 'N'});
  KeyChord({VK_HOME});
  KeyChord({VK_SHIFT, VK_END});
  TypeCharacters(path);
  KeyChord({VK_RETURN});
  ASSERT_NE(WaitFor([box] { return IsWindowVisible(box) ? nullptr : HWND(1); }, 15000), nullptr)
      << "the file dialog stayed";
  WaitForWindowToShow(dialog);
}

// A number typed over a field's text: a click in the field, End, the old digits away. (Right
// arrows would step the clips in the Difference Matte dialog.)
void TypeIntoField(HWND dialog, int x, int y, int value) {
  ClickIn(dialog, x, y);
  KeyChord({VK_END});
  for (int i = 0; i < 4; ++i) KeyChord({VK_BACK});
  for (char c : std::to_string(value)) KeyChord({WORD(c)});
}

// Keys > Difference... with the other clip as clean plate (the popup's first entry): its
// thresholds and HSV loaded from a settings file through Load..., "RGB" clicked, the softness
// typed, the settings saved again through Save... (the file's 22 bytes checked); the alpha of
// every frame of the in/out range, shown as the matte channel, is the engine's RGB matte of the
// plate's frame against the frame, the others keep theirs, and one Ctrl+Z takes it back.
TEST_F(ClipWindowUnderWine, DifferenceMattesTheInOutRangeAgainstTheCleanPlate) {
  ASSERT_TRUE(CopyProgram());
  SetGWorldBudgetForTesting(64u << 20);
  constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(
      WriteProjectOf("difference.cpj", {ClipSpec{"plate.vraw", kW, kH, kFrames, 1, 4, 2},
                                        ClipSpec{"fore.vraw", kW, kH, kFrames, kIn, kOut, 1}}));
  imageops::DifferenceSettings loaded;
  loaded.thresholds[0] = 100;  // the red bytes differ by 40, or by 216 where they wrap
  loaded.thresholds[1] = 10;
  loaded.thresholds[2] = 10;
  loaded.softness = 0;
  loaded.rgb = 0;  // HSV, until "RGB" is clicked
  const std::string loadPath = WorkFolder() + "\\keys.Diff", savePath = WorkFolder() + "\\saved";
  {
    const auto bytes = imageops::WriteDifferenceSettings(loaded);
    FILE* out = std::fopen(loadPath.c_str(), "wb");
    ASSERT_NE(out, nullptr) << loadPath;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  std::remove((savePath + ".Diff").c_str());
  Start("difference.cpj");
  HWND plate = WaitForClipWindow("plate.vraw");
  HWND window = WaitForClipWindow("fore.vraw");
  ASSERT_NE(plate, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_NE(window, nullptr);
  auto focusFilm = [&] {
    Focus();
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  };
  focusFilm();
  KeyChord({VK_CONTROL, '4'});  // the matte channel: alpha as grey

  using Want = std::function<Frame(int frame)>;
  const auto alphaShown = [](Frame f) {
    for (size_t i = 0; i < f.size(); i += 4) f[i] = f[i + 1] = f[i + 2] = f[i + 3];
    return f;
  };
  const Want footage = [&](int frame) { return alphaShown(FramePixels(kW, kH, frame)); };
  auto checkFrames = [&](const Want& inside, const std::string& what) {
    CheckInOutFrames(window, kW, kH, kFrames, kIn, kOut, footage, inside, what);
  };
  checkFrames(footage, "the footage");

  constexpr SInt32 kSoftness = 200;
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("difference", {'K', 'D'}, "Difference Matte", [&](HWND dialog) {
        ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, 156, 191, loadPath));
        ClickIn(dialog, 368, 21);  // "RGB"
        TypeIntoField(dialog, 348, 155, kSoftness);
        ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, 228, 191, savePath));
        ClickIn(dialog, 348, 155);
      }));
  {
    imageops::DifferenceSettings saved = loaded;
    saved.softness = kSoftness;
    saved.rgb = 1;
    const auto want = imageops::WriteDifferenceSettings(saved);
    std::vector<UInt8> got(64);
    FILE* in = std::fopen((savePath + ".Diff").c_str(), "rb");
    ASSERT_NE(in, nullptr) << "Save... wrote no " << savePath << ".Diff";
    got.resize(std::fread(got.data(), 1, got.size(), in));
    std::fclose(in);
    EXPECT_EQ(got, std::vector<UInt8>(want.begin(), want.end())) << "the saved settings";
  }
  // The engine's RGB matte of the plate's frame against the footage's, as the matte channel shows.
  const auto engineMatte = [&](const Frame& plateFrame, int frame, const UInt16(&thresholds)[3],
                               SInt32 softness) {
    const GrPortPtr fore = PortOf(FramePixels(kW, kH, frame), kW, kH);
    UInt8 tables[768];
    for (int k = 0; k < 3; ++k)
      colour::BuildDifferenceTable(*reinterpret_cast<UInt8(*)[256]>(tables + 256 * k),
                                   thresholds[k], softness);
    imageops::DifferenceMatte(PortOf(plateFrame, kW, kH), fore, fore, thresholds, tables, false);
    return alphaShown(PixelsOf(fore));
  };
  // The range as the canvas shows it once the dialog closed, then after one Ctrl+Z.
  const auto checkMattedThenUndone = [&](const Want& matted, const std::string& what) {
    focusFilm();
    KeyChord({VK_SHIFT, VK_HOME});
    Shot(what + "-done");
    checkFrames(matted, what);
    KeyChord({VK_CONTROL, 'Z'});
    WaitForCommandToEnd();
    checkFrames(footage, "after the undo of " + what);
  };
  const UInt16 loadedThresholds[3] = {loaded.thresholds[0], loaded.thresholds[1],
                                      loaded.thresholds[2]};
  const Want matted = [&](int frame) {
    return engineMatte(FramePixels(kW, kH, frame + 1), frame, loadedThresholds, kSoftness);
  };
  {
    // Opaque where the red bytes wrap, partly clear (the softness's ramp) elsewhere: the test
    // tells the plate from the canvas and the loaded threshold from the default.
    const Frame f = matted(kIn);
    size_t opaque = 0, partial = 0;
    for (size_t i = 3; i < f.size(); i += 4)
      opaque += f[i] == 255, partial += f[i] > 0 && f[i] < 64;
    ASSERT_GT(opaque, 0u);
    ASSERT_GT(partial, 0u);
  }
  checkMattedThenUndone(matted, "difference");

  // A composition as clean plate: Composite > New Composite of the clips' size, empty and black,
  // is the popup's second entry (the plate clip, the composition, then the canvas brought to the
  // front); all three thresholds typed: alpha 0 where green and blue stay under 100, else 255.
  KeyChord({VK_MENU, 'C'});
  KeyChord({'N'});
  HWND settings = WaitFor([] { return FindWindowA(nullptr, "Composite Settings"); }, 10000);
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  HWND width = WaitForField(settings, "320"), height = FieldHolding(settings, "240");
  ASSERT_NE(width, nullptr) << FieldTexts(settings);
  ASSERT_NE(height, nullptr) << FieldTexts(settings);
  Retype(width, std::to_string(kW));
  Retype(height, std::to_string(kH));
  KeyChord({VK_RETURN});
  ASSERT_NE(
      WaitFor([] { return FindWindowA(nullptr, "Composite Settings") ? nullptr : HWND(1); }, 10000),
      nullptr)
      << "Composite Settings stayed";
  ASSERT_NE(WaitForClipWindow("Composite 1"), nullptr) << "New Composite opened no window";
  WaitForWindowToShow(mFrame);
  focusFilm();
  const UInt16 compThresholds[3] = {255, 100, 100};
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("difference-comp", {'K', 'D'}, "Difference Matte", [&](HWND dialog) {
        ASSERT_TRUE(ChoosePopupItem(dialog, 3, 2)) << "the composition was not chosen";
        TypeIntoField(dialog, 348, 77, compThresholds[0]);
        TypeIntoField(dialog, 348, 103, compThresholds[1]);
        TypeIntoField(dialog, 348, 129, compThresholds[2]);
        ClickIn(dialog, 348, 155);
      }));
  const Frame black(size_t(kW) * kH * 4, 0);
  checkMattedThenUndone([&](int frame) { return engineMatte(black, frame, compThresholds, 0); },
                        "difference-comp");
}

// Noise Filters > Remove Dirt... with its fields typed (tolerance, radius, the dirt colour):
// each frame of the in/out range is what the engine's Blend makes of the footage (a blob of
// dirt-coloured pixels in one frame, a line in the other), the frames outside keep their
// footage, and one Ctrl+Z takes it back.
TEST_F(ClipWindowUnderWine, RemoveDirtRepairsTheInOutRangeAsTheEngineDoes) {
  ASSERT_TRUE(CopyProgram());
  SetGWorldBudgetForTesting(64u << 20);
  constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(WriteProject("dirt.cpj", "dirt.vraw", kW, kH, kFrames, kIn, kOut));
  Start("dirt.cpj");
  HWND window = WaitForClipWindow("dirt.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  auto focusFilm = [&] {
    Focus();
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  };
  focusFilm();
  using Want = std::function<Frame(int frame)>;
  const Want footage = [](int frame) { return FramePixels(kW, kH, frame); };
  auto checkFrames = [&](const Want& inside, const std::string& what) {
    CheckInOutFrames(window, kW, kH, kFrames, kIn, kOut, footage, inside, what);
  };
  checkFrames(footage, "the footage");

  constexpr SInt32 kTolerance = 30, kRadius = 3;
  const imageops::DirtColour colour{130, 120, 150};
  const Want repaired = [&](int frame) {
    const GrPortPtr port = PortOf(FramePixels(kW, kH, frame), kW, kH);
    const GrPortPtr copy = PortOf(FramePixels(kW, kH, frame), kW, kH);
    imageops::RepairDirtBlend32(copy, copy, port, kRadius, kTolerance, colour);
    return PixelsOf(port);
  };
  for (int frame = kIn; frame <= kOut; ++frame)
    ASSERT_NE(repaired(frame), footage(frame)) << "frame " << frame << " would keep its footage";
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("remove-dirt", {'N', 'D'}, "Dirt Removal", [&](HWND dialog) {
        for (char c : std::to_string(kTolerance)) KeyChord({WORD(c)});  // the tolerance, selected
        TypeIntoField(dialog, 216, 47, kRadius);
        TypeIntoField(dialog, 172, 73, colour.red);
        TypeIntoField(dialog, 252, 73, colour.green);
        TypeIntoField(dialog, 326, 73, colour.blue);
      }));
  focusFilm();
  KeyChord({VK_SHIFT, VK_HOME});
  Shot("remove-dirt-done");
  checkFrames(repaired, "Remove Dirt");
  KeyChord({VK_CONTROL, 'Z'});
  WaitForCommandToEnd();
  checkFrames(footage, "after the undo of Remove Dirt");
}

// Fields > Interlace/Deinterlace...: Deinterlace (Upper, Duplicate) makes a new clip of twice the
// in/out range's frames, each source frame giving its upper field doubled, then its lower field
// doubled; Interlace (Merge Fields) with "Lower Field" clicked makes one of half as many, whose
// odd rows are the first frame's and even rows the second's; 3:2 Pulldown (Film to Video) makes
// five frames of the four, Hide Screen shows that clip alone and puts its window back, and 3:2
// Pulldown (Video to Film) on it gives the four back. The source keeps its footage.
TEST_F(ClipWindowUnderWine, InterlaceAndDeinterlaceMakeNewClipsOfTheRangesFields) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 240, kH = 160, kFrames = 4, kIn = 2, kOut = 3;
  ASSERT_TRUE(WriteProject("fields.cpj", "fields.vraw", kW, kH, kFrames, kIn, kOut));
  Start("fields.cpj");
  HWND source = WaitForClipWindow("fields.vraw");
  ASSERT_NE(source, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  auto focusOn = [&](HWND window) {
    Focus();
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
  };
  // A clip window the test did not know of yet.
  auto newWindow = [&](const std::vector<HWND>& known) {
    return WaitFor(
        [&]() -> HWND {
          for (HWND child : MdiChildren(mClient))
            if (std::find(known.begin(), known.end(), child) == known.end() &&
                WindowText(child).find(".cpj") == std::string::npos)
              return child;
          return nullptr;
        },
        20000);
  };
  using Want = std::function<Frame(int frame)>;
  // Frames 1 ... count of a window, from Home on with X.
  auto checkClip = [&](HWND window, int count, const Want& want, const std::string& what) {
    const SIZE view = ViewSize(window);
    const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
    KeyChord({VK_HOME});
    for (int frame = 1; frame <= count; ++frame) {
      std::string first;
      EXPECT_EQ(WrongColours(ViewPixels(window, w, h), w, want(frame), kW, &first), 0)
          << what << ", frame " << frame << ": " << first;
      KeyChord({'X'});
    }
  };
  // The rows of footage frame `frame`, row y taken from row pick(y).
  auto rowsOf = [](int frame, int (*pick)(int)) {
    const Frame f = FramePixels(kW, kH, frame);
    Frame out(f.size());
    for (int y = 0; y < kH; ++y)
      std::memcpy(&out[size_t(y) * kW * 4], &f[size_t(pick(y)) * kW * 4], size_t(kW) * 4);
    return out;
  };
  focusOn(source);

  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("deinterlace", {'D', 'I'}, "Interlace/Deinterlace", [](HWND) {}));
  HWND split = newWindow({source});
  ASSERT_NE(split, nullptr) << "Deinterlace opened no clip window";
  focusOn(split);
  Shot("deinterlace-done");
  checkClip(
      split, 2 * (kOut - kIn + 1),
      [&](int frame) {
        const int from = kIn + (frame - 1) / 2;
        return frame % 2 == 1 ? rowsOf(from, [](int y) { return y & ~1; })
                              : rowsOf(from, [](int y) { return y | 1; });
      },
      "Deinterlace");

  focusOn(source);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("interlace", {'D', 'I'}, "Interlace/Deinterlace", [](HWND dialog) {
        ClickIn(dialog, 40, 37);   // "Interlace (Merge Fields)"
        ClickIn(dialog, 40, 109);  // "Lower Field"
      }));
  HWND merged = newWindow({source, split});
  ASSERT_NE(merged, nullptr) << "Interlace opened no clip window";
  focusOn(merged);
  Shot("interlace-done");
  checkClip(
      merged, (kOut - kIn + 1) / 2,
      [&](int) {
        const Frame odd = FramePixels(kW, kH, kIn), even = FramePixels(kW, kH, kIn + 1);
        Frame out(odd.size());
        for (int y = 0; y < kH; ++y)
          std::memcpy(&out[size_t(y) * kW * 4], &(y % 2 == 1 ? odd : even)[size_t(y) * kW * 4],
                      size_t(kW) * 4);
        return out;
      },
      "Interlace");

  // Fields > 3:2 Pulldown... with "Film to Video (Insert 3:2)" clicked, at phase 0 with the lower
  // field leading: the four frames become A, A|B, B|C, C, D in a new clip, the even rows of a
  // mixed frame the earlier frame's, the odd rows the later one's.
  focusOn(source);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("pulldown", {'D', 'P'}, "3:2 Pulldown", [](HWND dialog) {
        ClickIn(dialog, 40, 39);  // "Film to Video (Insert 3:2)"
      }));
  HWND pulled = newWindow({source, split, merged});
  ASSERT_NE(pulled, nullptr) << "3:2 Pulldown opened no clip window";
  focusOn(pulled);
  Shot("pulldown-done");
  checkClip(
      pulled, 5,
      [&](int frame) {
        static constexpr int kEarlier[] = {1, 1, 2, 3, 4}, kLater[] = {1, 2, 3, 3, 4};
        const Frame even = FramePixels(kW, kH, kEarlier[frame - 1]),
                    odd = FramePixels(kW, kH, kLater[frame - 1]);
        Frame out(even.size());
        for (int y = 0; y < kH; ++y)
          std::memcpy(&out[size_t(y) * kW * 4], &(y % 2 == 0 ? even : odd)[size_t(y) * kW * 4],
                      size_t(kW) * 4);
        return out;
      },
      "3:2 Pulldown");

  // Windows > Hide Screen: the new clip's window loses its caption and covers the MDI client,
  // black around the image; chosen again, it is back where it was, with its caption.
  auto placeOf = [&](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, mClient, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto captioned = [](HWND window) {
    return (GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  };
  const RECT before = placeOf(pulled);
  KeyChord({VK_MENU, 'W'});
  KeyChord({'H'});
  ASSERT_NE(WaitFor([&] { return captioned(pulled) ? nullptr : HWND(1); }, 10000), nullptr)
      << "Hide Screen left the caption";
  WaitForWindowToShow(mFrame);
  Shot("hide-screen");
  RECT area, hidden = placeOf(pulled);
  GetClientRect(mClient, &area);
  EXPECT_EQ(hidden.left, area.left);
  EXPECT_EQ(hidden.top, area.top);
  EXPECT_EQ(hidden.right, area.right);
  EXPECT_EQ(hidden.bottom, area.bottom);
  {
    HDC screen = GetDC(nullptr);
    const POINT margin = OnScreen(pulled, area.right - area.left - 8, 8);
    EXPECT_EQ(GetPixel(screen, margin.x, margin.y), RGB(0, 0, 0)) << "the canvas beside the image";
    ReleaseDC(nullptr, screen);
  }
  KeyChord({VK_MENU, 'W'});
  KeyChord({'H'});
  ASSERT_NE(WaitFor([&] { return captioned(pulled) ? HWND(1) : nullptr; }, 10000), nullptr)
      << "leaving Hide Screen brought no caption back";
  WaitForWindowToShow(mFrame);
  Shot("hide-screen-off");
  const RECT after = placeOf(pulled);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);

  // 3:2 Pulldown on the new clip as it opens (Video to Film, phase 0, lower field) takes the
  // pulldown out again: four frames, the footage's.
  focusOn(pulled);
  ASSERT_NO_FATAL_FAILURE(
      RunCalculateDialog("pulldown-back", {'D', 'P'}, "3:2 Pulldown", [](HWND) {}));
  HWND film = newWindow({source, split, merged, pulled});
  ASSERT_NE(film, nullptr) << "3:2 Pulldown (Video to Film) opened no clip window";
  focusOn(film);
  Shot("pulldown-back-done");
  checkClip(
      film, 4, [&](int frame) { return FramePixels(kW, kH, frame); }, "Video to Film");

  // The source keeps its footage: Home and End, and the in point on to the out point with X.
  focusOn(source);
  const SIZE view = ViewSize(source);
  const int w = std::min<int>(kW, view.cx), h = std::min<int>(kH, view.cy);
  const std::pair<std::vector<WORD>, int> steps[] = {
      {{VK_HOME}, 1}, {{VK_SHIFT, VK_HOME}, kIn}, {{'X'}, kOut}, {{VK_END}, kFrames}};
  for (const auto& [keys, frame] : steps) {
    Chord(keys);
    WaitForWindowToShow(source);
    std::string first;
    EXPECT_EQ(WrongColours(ViewPixels(source, w, h), w, FramePixels(kW, kH, frame), kW, &first), 0)
        << "the source, frame " << frame << ": " << first;
  }
}

// ---- reading the program's text off the screen: its own 5 x 9 face on a 6-pixel advance

struct Ink {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x];
  }
};

// The dark pixels of a client rectangle of `window` on the screen.
Ink InkOf(HWND window, int left, int top, int width, int height) {
  Ink ink;
  ink.width = width;
  ink.height = height;
  ink.on.assign(size_t(width) * height, false);
  HDC screen = GetDC(nullptr);
  const POINT origin = OnScreen(window, left, top);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      ink.on[size_t(y) * width + x] = GetRValue(c) + GetGValue(c) + GetBValue(c) < 240;
    }
  ReleaseDC(nullptr, screen);
  return ink;
}

bool GlyphAt(const Ink& ink, int x0, int top, const qd::Glyph& glyph) {
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 6; ++c) {
      const bool set = c < 5 && ((glyph.rows[r] >> (4 - c)) & 1) != 0;
      if (ink.At(x0 + c, top + r) != set) return false;
    }
  return true;
}

// The one line of text in `ink` (every dark pixel must belong to a glyph); "?" when none fits.
std::string ReadLine(const Ink& ink) {
  int minX = ink.width, maxX = -1, minY = ink.height, maxY = -1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  if (maxX < 0) return "";
  for (int top = minY - 8; top <= minY; ++top) {
    if (maxY >= top + 9) continue;
    for (int left = minX - 4; left <= minX; ++left) {
      std::string text;
      for (int x0 = left; x0 <= maxX; x0 += 6) {
        char found = 0;
        for (int ch = 32; ch < 127 && found == 0; ++ch)
          if (GlyphAt(ink, x0, top, qd::GlyphFor(UInt8(ch)))) found = char(ch);
        if (found == 0) {
          text.clear();
          break;
        }
        text += found;
      }
      if (!text.empty()) return text;
    }
  }
  return "?";
}

// The lines of text in `ink`, split at blank rows.
std::vector<std::string> ReadLines(const Ink& ink) {
  std::vector<std::string> lines;
  int start = -1;
  for (int y = 0; y <= ink.height; ++y) {
    bool any = false;
    for (int x = 0; x < ink.width && y < ink.height; ++x) any = any || ink.At(x, y);
    if (any && start < 0) start = y;
    if (!any && start >= 0) {
      Ink band;
      band.width = ink.width;
      band.height = y - start;
      band.on.assign(ink.on.begin() + ptrdiff_t(start) * ink.width,
                     ink.on.begin() + ptrdiff_t(y) * ink.width);
      lines.push_back(ReadLine(band));
      start = -1;
    }
  }
  return lines;
}

void MoveMouseTo(POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((at.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  Sleep(50);  // the hand's pace between two moves
}

// The point travels in the button's event too: under Wine a bare press can land where the
// program last saw the pointer.
void MouseButton(POINT at, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((at.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((at.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags =
      MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendInput(1, &input, sizeof input);
  Sleep(80);  // a press held, a release apart from it, as a hand makes them
}

// Polls `read` until it answers `want` (up to ten seconds); the last answer. `again`, when given,
// runs after each second without it (a loaded machine can lose a lone pointer move).
std::string WaitForText(const std::function<std::string()>& read, const std::string& want,
                        const std::function<void()>& again = nullptr) {
  std::string got;
  for (int i = 1; i <= 100; ++i) {
    got = read();
    if (got == want) break;
    Sleep(100);  // a polling step
    if (again && i % 10 == 0) again();
  }
  return got;
}

// The Info palette from the Windows menu shows the image position under the real pointer and
// that pixel's colour; the zoom pane at the left of the clip window's strip shows the zoom, and
// while the button is held on it, the frame's size, depth and memory over the view's corner,
// gone again when the button is up.
TEST_F(ClipWindowUnderWine, TheInfoPaletteFollowsThePointerAndTheZoomPaneShowsTheFrame) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 320, kH = 240;
  ASSERT_TRUE(WriteProject("info.cpj", "info.vraw", kW, kH, 2));
  Start("info.cpj");
  HWND window = WaitForClipWindow("info.vraw");
  ASSERT_NE(window, nullptr) << "the clip's window did not open; box: "
                             << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  ASSERT_EQ(ViewSize(window).cx, kW);

  // Windows > Info: the ninth item.
  ASSERT_EQ(FindVisibleWindowOf(mVistrel, "LFloaterClass", "Info"), nullptr);
  KeyChord({VK_MENU, 'W'});
  for (int i = 0; i < 8; ++i) KeyChord({VK_DOWN});
  KeyChord({VK_RETURN});
  HWND info =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Info"); }, 10000);
  if (info == nullptr) Shot("info-no-palette");
  ASSERT_NE(info, nullptr) << "Windows > Info showed no palette";
  auto value = [info](int row) {
    return [info, row] { return ReadLine(InkOf(info, 22, 6 + 16 * row, 35, 13)); };
  };

  const struct { int x, y; } points[] = {{37, 21}, {250, 200}, {3, 130}};
  for (const auto& p : points) {
    const POINT at = OnScreen(window, p.x, p.y);
    MoveMouseTo(at);
    const std::string wantX = std::to_string(p.x);
    auto wiggle = [at] {
      MoveMouseTo(POINT{at.x + 1, at.y});
      MoveMouseTo(at);
    };
    EXPECT_EQ(WaitForText(value(0), wantX, wiggle), wantX) << "x at " << p.x << ", " << p.y;
    EXPECT_EQ(WaitForText(value(1), std::to_string(p.y), wiggle), std::to_string(p.y));
    const int want[] = {p.y, UInt8(40 + p.x), UInt8(p.y * 3), UInt8(p.x * 3), 128 + (p.y & 127)};
    for (int row = 1; row < 6; ++row)
      EXPECT_EQ(value(row)(), std::to_string(want[row - 1]))
          << "row " << row << " at " << p.x << ", " << p.y;
    if (p.x == 37) Shot("info-palette");
  }

  // The zoom pane: 100 %, then 200 % after Zoom in.
  auto zoomText = [window] {
    RECT c;
    GetClientRect(window, &c);
    return ReadLine(InkOf(window, 2, c.bottom - 15, 30, 14));
  };
  EXPECT_EQ(WaitForText(zoomText, "100%"), "100%");
  KeyChord({VK_CONTROL, VK_OEM_PLUS});
  EXPECT_EQ(WaitForText(zoomText, "200%"), "200%");

  // Held on the zoom pane: the frame's box at the view's bottom-left corner.
  RECT c;
  GetClientRect(window, &c);
  const int viewBottom = c.bottom - 32;
  const std::vector<std::string> lines = {"Width:   320", "Height:  240", "Depth:   32",
                                          "300 k per frame"};
  const int boxWidth = 6 * 15 + 10, boxHeight = 4 * 10 + 4;
  auto boxLines = [&] {
    return ReadLines(InkOf(window, 1, viewBottom - boxHeight + 1, boxWidth - 2, boxHeight - 2));
  };
  auto wrongInBox = [&](std::string* first) {
    int wrong = 0;
    HDC screen = GetDC(nullptr);
    for (int y = viewBottom - boxHeight; y < viewBottom; y += 3)
      for (int x = 0; x < boxWidth; x += 3) {
        const POINT p = OnScreen(window, x, y);
        const COLORREF got = GetPixel(screen, p.x, p.y), want = Expected{}.At(x / 2, y / 2);
        if (got != want && wrong++ == 0)
          *first = Hex(got) + " at " + std::to_string(x) + ", " + std::to_string(y) +
                   ", expected " + Hex(want);
      }
    ReleaseDC(nullptr, screen);
    return wrong;
  };
  // The zoomed frame drawn there first: the press must not race its update.
  std::string why;
  int wrong = 1;
  WaitUntil([&] { return (wrong = wrongInBox(&why)) == 0; });
  ASSERT_EQ(wrong, 0) << "before the press: " << why;
  const POINT pane = OnScreen(window, 17, c.bottom - 8);
  MoveMouseTo(pane);
  WaitForWindowToTake(window);
  std::vector<std::string> shown;
  // A loaded machine can lose a press: up to three, each held until the box shows or 4 s pass.
  for (int press = 0; press < 3 && shown != lines; ++press) {
    if (press > 0) {
      MouseButton(pane, false);
      WaitForWindowToShow(window);
    }
    MouseButton(pane, true);
    WaitUntil([&] { return (shown = boxLines()) == lines; }, 4000);
  }
  SaveScreenShot(kPngFolder + "/clipview-info-zoom-held.png", false);
  MouseButton(pane, false);
  EXPECT_EQ(shown, lines);
  // Released: the frame shows again where the box was.
  wrong = 1;
  WaitUntil([&] { return (wrong = wrongInBox(&why)) == 0; }, 5000);
  EXPECT_EQ(wrong, 0) << why;
  Shot("info-zoom-released");
}

TEST_F(ClipWindowUnderWine, DrawsAFullHDFrameWithinTwiceAPlainStretchDIBits) {
  ASSERT_TRUE(CopyProgram());
  ASSERT_TRUE(WriteProject("hd.cpj", "hd.vraw", 1920, 1080, 1));
  Start("hd.cpj");
  HWND window = WaitForClipWindow("hd.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  constexpr int kDraws = 10;
  struct Step {
    const char* name;
    WORD key;
    double zoom;
  } steps[] = {{"100", 0, 1.0}, {"50", VK_OEM_MINUS, 0.5}};
  for (const Step& s : steps) {
    if (s.key) KeyChord({VK_CONTROL, s.key});
    const SIZE view = ViewSize(window);
    // The plain copy of the same pixels: what the view shows of the frame, at the view's size.
    const int shownW = std::min<int>(view.cx, int(1920 * s.zoom)),
              shownH = std::min<int>(view.cy, int(1080 * s.zoom));
    // Seven other programs build and test on this machine: up to three rounds, each timing both
    // windows; one round within the bound is the answer.
    bool within = false;
    for (int round = 0; round < 3 && !within; ++round) {
      // The view's area only: the bars and the strip around it are the window's, not the frame's.
      const RepaintTimes program = TimeRepaints(window, RECT{0, 0, view.cx, view.cy}, kDraws);
      const RepaintTimes plain =
          TimeStretchDIBits(shownW, shownH, int(shownW / s.zoom), int(shownH / s.zoom), kDraws);
      std::printf(
          "clip window at %s %% (%ld x %ld view): repaint %.2f ms, paint cycle alone %.2f ms, "
          "drawing %.2f ms; StretchDIBits window: repaint %.2f ms, cycle %.2f ms, drawing %.2f "
          "ms\n",
          s.name, view.cx, view.cy, program.invalid, program.valid, program.Drawing(),
          plain.invalid, plain.valid, plain.Drawing());
      ASSERT_GT(plain.invalid, 0.0) << "the StretchDIBits window did not come up";
      // A drawing below half a millisecond is within what the machine's noise leaves.
      within = program.Drawing() <= std::max(2.0 * plain.Drawing(), 0.5);
    }
    Shot(std::string("hd-") + s.name);
    EXPECT_TRUE(within) << "at " << s.name << " %: more than twice the StretchDIBits drawing";
  }
}

// The clip window's layout stays with its clip: zoomed to 200 %, showing red and moved, then
// closed, the window that a double click on the clip's bin row opens is in the same place, at
// 200 % and in red (build/clip-layout.png).
TEST_F(ClipWindowUnderWine, AClosedClipWindowReopensFromTheBinAsItWasLeft) {
  ASSERT_TRUE(CopyProgram());
  constexpr int kW = 160, kH = 120;
  ASSERT_TRUE(WriteProject("layout.cpj", "layout.vraw", kW, kH, 3));
  Start("layout.cpj");
  HWND window = WaitForClipWindow("layout.vraw");
  ASSERT_NE(window, nullptr) << ChildTexts(FindDialogOf(mVistrel));
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "layout.cpj"); }, 10000);
  ASSERT_NE(bin, nullptr) << "no bin window";
  Focus();
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  WaitForWindowToShow(window);
  KeyChord({VK_CONTROL, VK_OEM_PLUS});
  ASSERT_NE(WaitFor([&] { return ViewSize(window).cx == 2 * kW ? window : nullptr; }, 5000),
            nullptr)
      << "Ctrl+= did not zoom to 200 %";
  KeyChord({VK_CONTROL, '1'});
  std::string why;
  EXPECT_EQ(CountWrongPixels(window, 2.0, 0, 0, 0, 0, kW, kH, Expected{2, 1}, &why), 0) << why;
  // Beside the bin, whose first row is double-clicked below.
  SetWindowPos(window, nullptr, 330, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  WaitForWindowToShow(mFrame);
  const auto placeOf = [this](HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, mClient, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT placed = placeOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_NE(WaitFor([&] { return IsWindow(window) ? nullptr : bin; }, 5000), nullptr)
      << "the clip window stayed";
  WaitForWindowToShow(mFrame);

  // The clip's row: the name cell of the bin's first row.
  POINT row{20 + 60, 101 + 10};
  ClientToScreen(bin, &row);
  const auto opened = [&] {
    for (HWND child : MdiChildren(mClient))
      if (child != bin && IsWindowVisible(child) && WindowText(child) == "layout.vraw")
        return child;
    return HWND(nullptr);
  };
  window = nullptr;
  for (int attempt = 0; attempt < 3 && window == nullptr; ++attempt) {
    ArriveAt(row);
    DoubleClick(row.x, row.y);
    window = WaitFor(opened, 6000);
    if (window == nullptr) Sleep(700);  // the next presses start a new click count
  }
  ASSERT_NE(window, nullptr) << "a double click on the clip's row opened no window";
  WaitForWindowToShow(window);
  SaveScreenShot(kPngFolder + "/clip-layout.png");
  const RECT back = placeOf(window);
  EXPECT_EQ(back.left, placed.left);
  EXPECT_EQ(back.top, placed.top);
  EXPECT_EQ(back.right - back.left, placed.right - placed.left);
  EXPECT_EQ(back.bottom - back.top, placed.bottom - placed.top);
  EXPECT_EQ(ViewSize(window).cx, 2 * kW) << "not at 200 %";
  EXPECT_EQ(CountWrongPixels(window, 2.0, 0, 0, 0, 0, kW, kH, Expected{2, 1}, &why), 0) << why;
}

}  // namespace

int main(int argc, char** argv) {
  // The plain StretchDIBits window the speed test compares with runs as a second process.
  if (argc == 6 && std::strcmp(argv[1], "--stretch-window") == 0)
    return RunStretchWindow(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                            std::atoi(argv[5]));
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
