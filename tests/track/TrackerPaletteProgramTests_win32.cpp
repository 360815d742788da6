// The Motion Tracker palette's own commands in the real program under Wine, with real input: the
// "Tracker Zoom:" pop-up enlarges the selected tracker's pattern on the canvas; a path point moved
// by hand and locked with the palette's menu stays through a second track; "Math" averages two
// trackers into a new one; "Stabilize..." moves the frames so that the tracked square stays put;
// the Motion Tracking dialog's "Tracker Behavior" panel turns a lost track from a stop into a
// search that goes on, and a Track started away from the in point asks through the Tracker
// Alert; a tracker row dragged onto the list goes to the end of the set, and the expand toggle
// grows the palette. Screenshots: build/trackpal-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelTrackerPalette";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240, kFrames = 6;
// Square 1: 24 pixels with a 4-pixel checker, its top-left at (60, 80) in frame 1, moving (7, 3)
// a frame. Square 2 (in the two-square clip): at (220, 40), moving (-6, 5).
constexpr int kSquare = 24, kStartX = 60, kStartY = 80, kStepX = 7, kStepY = 3;
constexpr int kStart2X = 220, kStart2Y = 40, kStep2X = -6, kStep2Y = 5;

std::string WorkFolder() { return ShardFolder(FullPath(kShotFolder + "/trackpal")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void PaintSquareAt(std::vector<UInt8>& pixels, int width, int height, int left, int top) {
  for (int y = std::max(0, top); y < std::min(height, top + kSquare); ++y)
    for (int x = std::max(0, left); x < std::min(width, left + kSquare); ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = p[1] = p[2] = (((x - left) / 4 + (y - top) / 4) & 1) ? 250 : 170;
    }
}

std::vector<UInt8> Background(int width, int height) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 90;
    pixels[i + 3] = 255;
  }
  return pixels;
}

std::vector<UInt8> OneSquare(int width, int height, int frame) {
  std::vector<UInt8> pixels = Background(width, height);
  PaintSquareAt(pixels, width, height, kStartX + kStepX * (frame - 1),
                kStartY + kStepY * (frame - 1));
  return pixels;
}

std::vector<UInt8> TwoSquares(int width, int height, int frame) {
  std::vector<UInt8> pixels = OneSquare(width, height, frame);
  PaintSquareAt(pixels, width, height, kStart2X + kStep2X * (frame - 1),
                kStart2Y + kStep2Y * (frame - 1));
  return pixels;
}

// The square is gone from frame 5 on: a track loses it there.
std::vector<UInt8> VanishingSquare(int width, int height, int frame) {
  return frame >= 5 ? Background(width, height) : OneSquare(width, height, frame);
}

struct FoundPoint {
  bool shown = false;
  double x = 0, y = 0;
  int score = -1;
};

// "Track-0 72.000, 92.000 100%": the point after the name (which may hold blanks: "New Tracker").
FoundPoint ParseRow(const std::string& text) {
  FoundPoint p;
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
    if (std::sscanf(text.c_str() + at, " %lf, %lf %d%%", &p.x, &p.y, &p.score) >= 2) {
      p.shown = true;
      return p;
    }
  }
  return p;
}

HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

class TrackerPaletteUnderWine : public ::testing::Test {
 protected:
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
      if (code == STILL_ACTIVE) Shot("left-running");
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  // Writes the project with the clip the test needs and starts the program on it; answers its
  // Motion Tracker palette, open and moved clear of the clip window.
  HWND Start(const clipproject::FramePixelsFn& pixels) {
    CreateDirectoryA(FullPath(kShotFolder + "/trackpal").c_str(), nullptr);
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    if (!CopyProgramFile(kBuiltProgram, Program())) return Failed("copy");
    if (!clipproject::WriteClipProject(WorkFolder() + "\\projects", "track.cpj", "shot.vraw", kW,
                                       kH, kFrames, pixels))
      return Failed("no project written");
    if (FindWindowA(kFrameWindowClassName, nullptr) != nullptr)
      return Failed("a Vistrel is already running");
    StartProgram(mVistrel, Program(), "projects\\track.cpj", WorkFolder().c_str());
    if (!mVistrel.ok) return Failed(Program() + " did not start");
    mFrame = WaitForFrame();
    if (mFrame == nullptr) return Failed("no frame window");
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    if (mWindow == nullptr) return Failed("no clip window: " + ChildTexts(FindDialogOf(mVistrel)));
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    PressCanvasCorner();
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
    HWND palette = WaitFor([this] { return Palette(); }, 10000);
    if (palette == nullptr) return Failed("no Motion Tracker palette");
    SetWindowPos(palette, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(palette);
    mPalette = palette;
    mTrack = VisibleChildTitled(palette, "Track");
    mMath = VisibleChildTitled(palette, "Math");
    if (mTrack == nullptr || mMath == nullptr) return Failed("buttons: " + ChildTexts(palette));
    return palette;
  }
  static HWND Failed(const std::string& why) {
    ADD_FAILURE() << why;
    return nullptr;
  }
  POINT OnCanvas(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mWindow, &p);
    return p;
  }
  // The press or the release, then until the program has taken it: it follows a press in a loop
  // of its own that polls the button, and a release ends that loop.
  void Button(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForProgramIdle(mVistrel, 5000);
  }
  void ClickButton(HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    ArriveAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Button(true);
    Button(false);
  }
  // A press on the canvas away from every tracker: the clip window takes the keys, and the
  // motion tool deselects the trackers.
  void PressCanvasCorner() {
    ArriveAt(OnCanvas(kW - 10, kH - 10));
    Button(true);
    Button(false);
  }
  // A press on tracker row `row` (from 1) beside its colour button selects that tracker (with
  // shift: adds it).
  void PressRow(int row, bool shift = false) {
    POINT at{19, 28 + 20 * (row - 1) + 10};
    ClientToScreen(mPalette, &at);
    ArriveAt(at);
    // The desktop and the program take the moves first: taken late, the desktop's crossing puts
    // the pointer back where it was (the row above), where a bare press would land. Shift goes
    // down after that crossing, which puts the modifiers back up under Wine, and is held through
    // the press (sent down again if Wine put it up); the press and the release carry the point.
    WaitForMovesTaken(TakerAt(at));
    std::unique_ptr<HeldKey> held;
    if (shift) held = std::make_unique<HeldKey>(VK_SHIFT);
    SendMouseAt(at, MOUSEEVENTF_LEFTDOWN);
    WaitForProgramIdle(mVistrel, 5000);
    SendMouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitForProgramIdle(mVistrel, 5000);
  }
  void Drag(POINT from, POINT to) {
    ArriveAt(OnCanvas(from.x, from.y));
    Button(true);
    const int steps = 24;
    for (int i = 1; i <= steps; ++i) {
      const POINT p =
          OnCanvas(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
      MoveMouse(p.x, p.y);
      Sleep(40);  // the drag's pace: the program samples the pointer while the button is down
    }
    ArriveAt(OnCanvas(to.x, to.y));
    Button(false);
    WaitForWindowToShow(mWindow);
  }
  HWND Palette() const {
    for (const char* title : {"Motion Tracker"}) {
      struct Search {
        DWORD pid;
        const char* title;
        HWND found;
      } s{mVistrel.info.dwProcessId, title, nullptr};
      EnumWindows(
          [](HWND w, LPARAM data) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            char name[32] = {};
            GetClassNameA(w, name, sizeof name);
            if (pid == s->pid && IsWindowVisible(w) && std::string(name) == "LFloaterClass" &&
                WindowText(w).rfind(s->title, 0) == 0) {
              s->found = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&s));
      if (s.found != nullptr) return s.found;
    }
    return nullptr;
  }
  // The rows' captions from the top of the list down.
  std::vector<std::string> Rows() const {
    std::vector<std::pair<LONG, std::string>> rows;
    for (HWND w : VisibleChildren(mPalette, "Static")) {
      const std::string t = WindowText(w);
      if (t.rfind("Track-", 0) != 0 && t.rfind("New Tracker", 0) != 0) continue;
      RECT r{};
      GetWindowRect(w, &r);
      rows.emplace_back(r.top, t);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
  }
  std::string Row(size_t i = 0) const {
    const std::vector<std::string> rows = Rows();
    return i < rows.size() ? rows[i] : std::string();
  }
  int FrameShown() const {
    for (HWND w : VisibleChildren(mWindow, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  }
  HWND WindowTitled(const char* title) const {
    struct Search {
      DWORD pid;
      const char* title;
      HWND found;
    } s{mVistrel.info.dwProcessId, title, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == s->pid && IsWindowVisible(w) && WindowText(w) == s->title) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }
  void Shot(const std::string& name) {
    RECT r;
    GetWindowRect(mFrame, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/trackpal-" + name + ".png", r)) << name;
  }
  void ShotOf(HWND window, const std::string& name) {
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/trackpal-" + name + ".png", r)) << name;
  }
  // Page Up or Down on the canvas until the frame shows (the canvas takes the keys first).
  bool GoToFrame(int frame) {
    PressCanvasCorner();
    for (int tries = 0; tries < 3 * kFrames && FrameShown() != frame; ++tries) {
      const int now = FrameShown();
      Chord({now > frame ? WORD(VK_PRIOR) : WORD(VK_NEXT)});
      WaitFor([&] { return FrameShown() != now ? mWindow : nullptr; }, 3000);
    }
    WaitForProgramIdle(mVistrel);  // the rows follow the frame at the palette's next idle time
    return FrameShown() == frame;
  }
  // A new tracker dragged from the canvas's middle onto the point; true when a row came for it.
  bool PlaceTracker(int x, int y) {
    const size_t rows = Rows().size();
    HWND newButton = VisibleChildTitled(mPalette, "New");
    if (newButton == nullptr) return false;
    if (WaitFor([&] { return IsWindowEnabled(newButton) ? newButton : nullptr; }, 5000) == nullptr)
      return false;
    ClickButton(newButton);
    if (WaitFor([&] { return Rows().size() > rows ? mPalette : nullptr; }, 5000) == nullptr)
      return false;
    Drag(POINT{kW / 2, kH / 2}, POINT{x, y});
    return mVistrel.WaitForExit(0) == STILL_ACTIVE;
  }
  HWND OpenTrackDialog() {
    ClickButton(mTrack);
    HWND options = WaitFor([&] { return WindowTitled("Motion Tracking"); }, 10000);
    if (options != nullptr) WaitForWindowToShow(options);
    return options;
  }
  // Track with the dialog's choices as they stand; true once the run has ended on `last` with no
  // message on the way.
  bool TrackTo(int last) {
    if (OpenTrackDialog() == nullptr) return Failed("no Motion Tracking dialog") != nullptr;
    Chord({VK_RETURN});
    return WaitForRunEnd(last);
  }
  bool WaitForRunEnd(int last) {
    const HWND done = WaitFor(
        [&] {
          if (HWND box = FindVisibleWindowOf(mVistrel, "#32770")) {
            ADD_FAILURE() << "a message during the track: " << ChildTexts(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
          }
          const bool ended = WindowTitled("Motion Tracking") == nullptr &&
                             WindowTitled("Tracking") == nullptr && FrameShown() == last;
          return ended && ParseRow(Row()).shown ? mPalette : nullptr;
        },
        30000);
    WaitForProgramIdle(mVistrel);  // the palette's rows follow at the program's next idle time
    if (done == nullptr)
      ADD_FAILURE() << "the run did not end on frame " << last << ": frame " << FrameShown() << ", "
                    << Row();
    return done != nullptr;
  }
  // Opens a pop-up of the palette with a press and takes the item that `downs` Down keys reach
  // (the separators are stepped over).
  void ChooseFromPopup(HWND popup, int downs) {
    ASSERT_NE(popup, nullptr);
    ClickButton(popup);
    HWND menu = WaitFor([] { return OpenMenuWindow(); }, 5000);
    ASSERT_NE(menu, nullptr) << "the menu did not open";
    WaitForWindowToTake(menu);  // the menu's loop is taking keys
    for (int i = 0; i < downs; ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
    WaitFor([] { return OpenMenuWindow() == nullptr ? HWND(1) : nullptr; }, 5000);
  }
  // The palette's pop-ups left to right: the menu ('Mpop') and, below the list, the zoom.
  HWND PaletteMenu() const {
    HWND menu = nullptr;
    RECT best{};
    for (HWND w : VisibleChildren(mPalette, "PopMenu")) {
      RECT r{};
      GetWindowRect(w, &r);
      if (menu == nullptr || r.top < best.top) menu = w, best = r;
    }
    return menu;
  }
  HWND ZoomPopup() const {
    HWND zoom = nullptr;
    RECT best{};
    for (HWND w : VisibleChildren(mPalette, "PopMenu")) {
      RECT r{};
      GetWindowRect(w, &r);
      if (zoom == nullptr || r.top > best.top) zoom = w, best = r;
    }
    return zoom;
  }
  // The canvas's pixels as on screen (clip coordinates at 1:1), 0x00RRGGBB.
  std::vector<unsigned> CanvasPixels() const {
    const POINT from = OnCanvas(0, 0), to = OnCanvas(kW, kH);
    return ScreenAreaPixels(RECT{from.x, from.y, to.x, to.y});
  }
  // The longest run of one checker grey (170 or 250, as the frames hold them) along canvas row y
  // between x0 and x1.
  int LongestCheckerRun(int y, int x0, int x1) const {
    const std::vector<unsigned> px = CanvasPixels();
    int best = 0, run = 0;
    unsigned last = 0;
    for (int x = x0; x < x1; ++x) {
      const unsigned p = px[size_t(y) * kW + x];
      const bool checker = p == 0xAAAAAAu || p == 0xFAFAFAu || (p & 0xFFFFFF) == 0xAAAAAA ||
                           (p & 0xFFFFFF) == 0xFAFAFA;
      if (checker && (p & 0xFFFFFF) == last) {
        ++run;
      } else {
        run = checker ? 1 : 0;
      }
      last = checker ? (p & 0xFFFFFF) : 0;
      best = std::max(best, run);
    }
    return best;
  }
  // The centre of the canvas's light greys (the square's checker; the trackers draw in colour).
  bool SquareCentre(double& cx, double& cy) const {
    const std::vector<unsigned> px = CanvasPixels();
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const unsigned p = px[size_t(y) * kW + x];
        const unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (r != g || g != b || r < 130) continue;
        sx += x, sy += y, ++n;
      }
    if (n < 100) return false;
    cx = sx / n, cy = sy / n;
    return true;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr;
  HWND mPalette = nullptr, mTrack = nullptr, mMath = nullptr;
};

// "Tracker Zoom:" at 4:1 paints the pattern four times enlarged (the 4-pixel checker cells become
// 16 screen pixels); at 1:1 it is the frame again. A point of the tracked path dragged by hand and
// locked with "Lock Selected Points" keeps its place through a second Track, which finds every
// other frame as before.
TEST_F(TrackerPaletteUnderWine, ZoomEnlargesThePatternAndALockedPathPointOutlivesARetrack) {
  ASSERT_NE(Start(OneSquare), nullptr);
  ASSERT_TRUE(PlaceTracker(kStartX + kSquare / 2, kStartY + kSquare / 2));
  const int rowY = kStartY + kSquare / 2 + 6;
  EXPECT_LE(LongestCheckerRun(rowY, kStartX, kStartX + kSquare), 5) << "the frame at 1:1";
  ChooseFromPopup(ZoomPopup(), 3);  // "4:1"
  EXPECT_NE(
      WaitFor([&] { return LongestCheckerRun(rowY, 20, 130) >= 14 ? mPalette : nullptr; }, 5000),
      nullptr)
      << "4:1 did not enlarge the pattern: longest run " << LongestCheckerRun(rowY, 20, 130);
  EXPECT_EQ(SendMessageA(ZoomPopup(), CB_GETCURSEL, 0, 0), 2) << "the pop-up does not show 4:1";
  Shot("zoom-4");
  ChooseFromPopup(ZoomPopup(), 1);  // "1:1"
  EXPECT_NE(
      WaitFor([&] { return LongestCheckerRun(rowY, 20, 130) <= 5 ? mPalette : nullptr; }, 5000),
      nullptr)
      << "1:1 did not bring the frame back";
  Shot("zoom-1");

  ASSERT_TRUE(TrackTo(kFrames));
  std::vector<FoundPoint> first(kFrames + 1);
  for (int f = kFrames; f >= 1; --f) {
    ASSERT_TRUE(GoToFrame(f)) << "frame " << f << " not shown: " << FrameShown();
    first[f] = ParseRow(Row());
    ASSERT_TRUE(first[f].shown) << "frame " << f << ": " << Row();
  }
  // Frame 3's point: pressed two pixels beside it, then dragged 5 right and 4 down.
  ASSERT_TRUE(GoToFrame(3));
  const POINT point3 = OnCanvas(int(std::lround(first[3].x)) + 2, int(std::lround(first[3].y)));
  ArriveAt(point3);
  MouseAt(point3, MOUSEEVENTF_LEFTDOWN);
  MouseAt(point3, MOUSEEVENTF_LEFTUP);
  DragAt(point3, POINT{point3.x + 5, point3.y + 4});
  const auto movedAway = [&] {
    const FoundPoint p = ParseRow(Row());
    return p.shown && p.score == 0 && std::fabs(p.x - first[3].x) > 4 ? mPalette : nullptr;
  };
  ASSERT_NE(WaitFor(movedAway, 5000), nullptr) << "the dragged point: " << Row();
  const FoundPoint locked = ParseRow(Row());
  ChooseFromPopup(PaletteMenu(), 5);  // "Lock Selected Points"
  WaitForProgramIdle(mVistrel);       // the palette's rows follow at the program's next idle time
  Shot("locked");

  // Back to the in point, the tracker selected again, and Track once more.
  ASSERT_TRUE(GoToFrame(1));
  PressRow(1);
  ASSERT_TRUE(TrackTo(kFrames));
  for (int f = kFrames; f >= 1; --f) {
    ASSERT_TRUE(GoToFrame(f));
    const FoundPoint p = ParseRow(Row());
    ASSERT_TRUE(p.shown) << "frame " << f << ": " << Row();
    std::printf("frame %d: %.4f, %.4f %d%%\n", f, p.x, p.y, p.score);
    if (f == 3) {
      EXPECT_NEAR(p.x, locked.x, 0.001) << "the locked point moved: " << Row();
      EXPECT_NEAR(p.y, locked.y, 0.001) << "the locked point moved: " << Row();
      EXPECT_EQ(p.score, 0);
    } else {
      EXPECT_NEAR(p.x, first[f].x, 1.0 / 16) << "frame " << f;
      EXPECT_NEAR(p.y, first[f].y, 1.0 / 16) << "frame " << f;
    }
  }
  Shot("retracked");
}

// Two trackers on two squares; "Math" with both selected offers them in its first two pop-ups,
// and OK makes "New Tracker", whose every point is the mean of the two.
TEST_F(TrackerPaletteUnderWine, TrackerMathAveragesTwoTrackersIntoANewOne) {
  ASSERT_NE(Start(TwoSquares), nullptr);
  ASSERT_TRUE(PlaceTracker(kStartX + kSquare / 2, kStartY + kSquare / 2));
  ASSERT_TRUE(TrackTo(kFrames));
  ASSERT_TRUE(GoToFrame(1));
  ASSERT_TRUE(PlaceTracker(kStart2X + kSquare / 2, kStart2Y + kSquare / 2));
  ASSERT_TRUE(TrackTo(kFrames));
  ASSERT_EQ(Rows().size(), 2u) << ChildTexts(mPalette);
  PressRow(1);
  PressRow(2, true);
  ClickButton(mMath);
  HWND math = WaitFor([&] { return WindowTitled("Tracker Math"); }, 10000);
  ASSERT_NE(math, nullptr) << "no Tracker Math dialog";
  WaitForWindowToShow(math);
  ASSERT_NE(WaitForCaption(math,
                           "Creates a new Tracker that is a frame-by-frame average of the "
                           "x, y coordinates of up to 4 Trackers."),
            nullptr)
      << ChildTexts(math);
  // The pop-ups from the top: the operation, then trackers 1 to 4. Their texts cannot be read
  // from here, their choices can: "Average Positions"; under the clip's name Track-0; past "None",
  // the separator and the clip's name Track-1; "None", "None".
  std::vector<std::pair<LONG, HWND>> popups;
  for (HWND w : VisibleChildren(math, "PopMenu")) {
    RECT r{};
    GetWindowRect(w, &r);
    popups.emplace_back(r.top, w);
  }
  std::sort(popups.begin(), popups.end());
  ASSERT_EQ(popups.size(), 5u) << ChildTexts(math);
  const int expected[5] = {0, 1, 4, 0, 0};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(SendMessageA(popups[i].second, CB_GETCURSEL, 0, 0), expected[i]) << "pop-up " << i;
  EXPECT_EQ(SendMessageA(popups[2].second, CB_GETCOUNT, 0, 0), 5);
  ShotOf(math, "math-dialog");
  ClickButton(VisibleChildTitled(math, "OK"));
  ASSERT_NE(WaitFor([&] { return Rows().size() == 3 ? mPalette : nullptr; }, 10000), nullptr)
      << "no new tracker: " << ChildTexts(mPalette);
  EXPECT_EQ(Row(2).rfind("New Tracker", 0), 0u) << Row(2);
  for (int f = kFrames; f >= 1; --f) {
    ASSERT_TRUE(GoToFrame(f));
    const FoundPoint a = ParseRow(Row(0)), b = ParseRow(Row(1)), n = ParseRow(Row(2));
    ASSERT_TRUE(a.shown && b.shown && n.shown) << Row(0) << " | " << Row(1) << " | " << Row(2);
    std::printf("frame %d: %s | %s | %s\n", f, Row(0).c_str(), Row(1).c_str(), Row(2).c_str());
    EXPECT_NEAR(n.x, (a.x + b.x) / 2, 0.0011) << "frame " << f;
    EXPECT_NEAR(n.y, (a.y + b.y) / 2, 0.0011) << "frame " << f;
  }
  Shot("averaged");
}

// "Stabilize..." with the tracked tracker: afterwards the square sits on every frame within a
// pixel of where it sits on the first, and Ctrl+Z brings the moving square back.
TEST_F(TrackerPaletteUnderWine, StabilizeKeepsTheTrackedSquareWithinAPixel) {
  ASSERT_NE(Start(OneSquare), nullptr);
  ASSERT_TRUE(PlaceTracker(kStartX + kSquare / 2, kStartY + kSquare / 2));
  ASSERT_TRUE(TrackTo(kFrames));
  Shot("before-stabilize");
  ChooseFromPopup(PaletteMenu(), 7);  // "Stabilize..."
  HWND dialog = WaitFor([&] { return WindowTitled("Stabilize"); }, 10000);
  ASSERT_NE(dialog, nullptr) << "no Stabilize dialog";
  WaitForWindowToShow(dialog);
  ShotOf(dialog, "stabilize-dialog");
  ClickButton(VisibleChildTitled(dialog, "OK"));
  ASSERT_NE(
      WaitFor([&] { return WindowTitled("Stabilize") == nullptr ? mPalette : nullptr; }, 30000),
      nullptr)
      << "the Stabilize run did not end";
  WaitForProgramIdle(mVistrel);  // the palette's rows follow at the program's next idle time
  if (HWND box = FindVisibleWindowOf(mVistrel, "#32770")) FAIL() << ChildTexts(box);
  ASSERT_TRUE(GoToFrame(1));
  double x1 = 0, y1 = 0;
  ASSERT_TRUE(SquareCentre(x1, y1));
  for (int f = 2; f <= kFrames; ++f) {
    ASSERT_TRUE(GoToFrame(f));
    double x = 0, y = 0;
    ASSERT_TRUE(SquareCentre(x, y)) << "no square on frame " << f;
    std::printf("frame %d: square at %.3f, %.3f (frame 1: %.3f, %.3f)\n", f, x, y, x1, y1);
    EXPECT_NEAR(x, x1, 1.0) << "frame " << f;
    EXPECT_NEAR(y, y1, 1.0) << "frame " << f;
  }
  Shot("stabilized");
  // One undo step takes the whole run back: the square moves again.
  Chord({VK_CONTROL, 'Z'});
  double x = 0, y = 0;
  EXPECT_NE(WaitFor(
                [&] {
                  return SquareCentre(x, y) && std::fabs(x - x1 - kStepX * (kFrames - 1)) < 1.5
                             ? mWindow
                             : nullptr;
                },
                10000),
            nullptr)
      << "after Ctrl+Z the square is at " << x << ", " << y;
}

// The square vanishes at frame 5. With "Stop Track" (the panel's default) the run stops there
// with the tracker's message; opened under the "Tracker Behavior" triangle, "Continue Search"
// makes the next run go on to the last frame with predicted points. A Track started on a frame
// past the in point asks through the Tracker Alert first.
TEST_F(TrackerPaletteUnderWine, TheBehaviourPanelDecidesWhatALostTrackDoes) {
  ASSERT_NE(Start(VanishingSquare), nullptr);
  ASSERT_TRUE(PlaceTracker(kStartX + kSquare / 2, kStartY + kSquare / 2));
  HWND options = OpenTrackDialog();
  ASSERT_NE(options, nullptr);
  // Closed at first: the panel's controls do not show.
  EXPECT_EQ(VisibleChildTitled(options, "Continue Search"), nullptr) << ChildTexts(options);
  RECT closed{};
  GetWindowRect(options, &closed);
  ShotOf(options, "behaviour-closed");
  ArriveAt(ScreenPointOf(options, POINT{5 + 10, 126 + 8}));  // the triangle
  Button(true);
  Button(false);
  HWND stop = WaitFor([&] { return VisibleChildTitled(options, "Stop Track"); }, 5000);
  ASSERT_NE(stop, nullptr) << "the triangle did not open the panel: " << ChildTexts(options);
  RECT open{};
  GetWindowRect(options, &open);
  EXPECT_EQ((open.bottom - open.top) - (closed.bottom - closed.top), 168);
  EXPECT_EQ(SendMessageA(stop, BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_NE(VisibleChildTitled(options, "Track changing target"), nullptr);
  RECT area{};
  GetWindowRect(options, &area);
  WaitForSettledScreen(area);
  ShotOf(options, "behaviour-open");
  Chord({VK_RETURN});
  HWND lost = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "#32770"); }, 30000);
  ASSERT_NE(lost, nullptr) << "no message when the square went";
  EXPECT_NE(ChildTexts(lost).find("Tracker: Track-0 Fallen Below Tolerance.  Terminating Track."),
            std::string::npos)
      << ChildTexts(lost);
  Shot("track-lost");
  PostMessageA(lost, WM_COMMAND, IDOK, 0);
  ASSERT_NE(
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "#32770") ? nullptr : mPalette; }, 5000),
      nullptr);
  ASSERT_TRUE(GoToFrame(4));
  const FoundPoint at4 = ParseRow(Row());
  ASSERT_TRUE(at4.shown) << Row();
  ASSERT_TRUE(GoToFrame(5));
  EXPECT_FALSE(ParseRow(Row()).shown) << "a point on the frame the track was lost: " << Row();

  // From frame 5 the Track asks first; Cancel tracks nothing.
  PressRow(1);
  options = OpenTrackDialog();
  ASSERT_NE(options, nullptr);
  HWND keepOn = WaitFor([&] { return VisibleChildTitled(options, "Continue Search"); }, 5000);
  ASSERT_NE(keepOn, nullptr) << "the panel did not stay open: " << ChildTexts(options);
  ClickButton(keepOn);
  EXPECT_NE(
      WaitFor(
          [&] { return SendMessageA(keepOn, BM_GETCHECK, 0, 0) == BST_CHECKED ? keepOn : nullptr; },
          5000),
      nullptr);
  EXPECT_EQ(SendMessageA(VisibleChildTitled(options, "Stop Track"), BM_GETCHECK, 0, 0),
            BST_UNCHECKED);
  Chord({VK_RETURN});
  HWND alert = WaitFor([&] { return WindowTitled("Tracker Alert"); }, 10000);
  ASSERT_NE(alert, nullptr) << "no Tracker Alert on frame 5";
  WaitForWindowToShow(alert);
  EXPECT_NE(WaitForCaption(alert,
                           "The Frame you are viewing is not the first frame in the selection "
                           "range."),
            nullptr)
      << ChildTexts(alert);
  EXPECT_NE(VisibleChildTitled(alert, "Adjust Selection"), nullptr) << ChildTexts(alert);
  ShotOf(alert, "tracker-alert");
  ClickButton(VisibleChildTitled(alert, "Cancel"));
  ASSERT_NE(WaitFor([&] { return WindowTitled("Tracker Alert") ? nullptr : mPalette; }, 5000),
            nullptr);
  WaitForProgramIdle(mVistrel);  // the palette's rows follow at the program's next idle time
  EXPECT_FALSE(ParseRow(Row()).shown) << "Cancel tracked: " << Row();

  // From the in point with "Continue Search" kept: the run reaches the last frame, the lost
  // frames predicted along the square's line with score 0.
  ASSERT_TRUE(GoToFrame(1));
  PressRow(1);
  options = OpenTrackDialog();
  ASSERT_NE(options, nullptr);
  keepOn = WaitFor([&] { return VisibleChildTitled(options, "Continue Search"); }, 5000);
  ASSERT_NE(keepOn, nullptr);
  EXPECT_EQ(SendMessageA(keepOn, BM_GETCHECK, 0, 0), BST_CHECKED) << "the choice was not kept";
  Chord({VK_RETURN});
  ASSERT_TRUE(WaitForRunEnd(kFrames));
  for (int f : {5, 6}) {
    ASSERT_TRUE(GoToFrame(f));
    const FoundPoint p = ParseRow(Row());
    ASSERT_TRUE(p.shown) << "frame " << f << ": " << Row();
    EXPECT_EQ(p.score, 0) << Row();
    EXPECT_NEAR(p.x, at4.x + kStepX * (f - 4), 0.5) << Row();
    EXPECT_NEAR(p.y, at4.y + kStepY * (f - 4), 0.5) << Row();
  }
  Shot("track-continued");
}

// With the accelerator library's stand-in beside the program, "ICETracker" can be chosen under
// "Tracker Behavior"; the run then stores the library's answers (the pattern's centre moved
// (-4, +6) a frame), not the square's motion (7, 3). The stand-in goes when the program has quit.
class AcceleratedTrackerPaletteUnderWine : public TrackerPaletteUnderWine {
 protected:
  std::string Library() const { return WorkFolder() + "\\Plug-ins\\AEGlue.dll"; }
  void TearDown() override {
    TrackerPaletteUnderWine::TearDown();
    DeleteFileA(Library().c_str());
    RemoveDirectoryA((WorkFolder() + "\\Plug-ins").c_str());
  }
};

TEST_F(AcceleratedTrackerPaletteUnderWine, ICETrackerTracksThroughTheAcceleratorLibrary) {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA((WorkFolder() + "\\Plug-ins").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(VISTREL_FAKE_ACCELERATOR, Library().c_str(), FALSE)) << Library();
  ASSERT_NE(Start(OneSquare), nullptr);
  ASSERT_TRUE(PlaceTracker(kStartX + kSquare / 2, kStartY + kSquare / 2));
  HWND options = OpenTrackDialog();
  ASSERT_NE(options, nullptr);
  ArriveAt(ScreenPointOf(options, POINT{5 + 10, 126 + 8}));  // the triangle
  Button(true);
  Button(false);
  ASSERT_NE(WaitFor([&] { return VisibleChildTitled(options, "Stop Track"); }, 5000), nullptr)
      << "the triangle did not open the panel: " << ChildTexts(options);
  // The pop-ups of the dialog: "Track using" (2 items), "Subpixel accuracy" (9), the method (3).
  HWND method = nullptr;
  for (HWND w : VisibleChildren(options, "PopMenu"))
    if (SendMessageA(w, CB_GETCOUNT, 0, 0) == 3) method = w;
  ASSERT_NE(method, nullptr) << "no Tracking Method pop-up: " << ChildTexts(options);
  EXPECT_EQ(SendMessageA(method, CB_GETCURSEL, 0, 0), 0) << "Software first";
  ClickButton(method);
  HWND menu = WaitFor([] { return OpenMenuWindow(); }, 5000);
  ASSERT_NE(menu, nullptr) << "the menu did not open";
  WaitForWindowToTake(menu);
  Shot("icetracker-menu");                       // "ICETracker" offered, "PowerMac G4" greyed
  for (int i = 0; i < 3; ++i) Chord({VK_DOWN});  // nothing highlighted at first
  Chord({VK_RETURN});
  WaitFor([] { return OpenMenuWindow() == nullptr ? HWND(1) : nullptr; }, 5000);
  ASSERT_EQ(SendMessageA(method, CB_GETCURSEL, 0, 0), 2) << "ICETracker was not taken";
  RECT area{};
  GetWindowRect(options, &area);
  WaitForSettledScreen(area);
  ShotOf(options, "icetracker-chosen");
  Chord({VK_RETURN});
  ASSERT_TRUE(WaitForRunEnd(kFrames));
  const double cx = kStartX + kSquare / 2, cy = kStartY + kSquare / 2;
  for (int f = 1; f <= kFrames; ++f) {
    ASSERT_TRUE(GoToFrame(f));
    const FoundPoint p = ParseRow(Row());
    ASSERT_TRUE(p.shown) << "frame " << f << ": " << Row();
    EXPECT_NEAR(p.x, cx - 4 * (f - 1), 0.01) << "frame " << f << ": " << Row();
    EXPECT_NEAR(p.y, cy + 6 * (f - 1), 0.01) << "frame " << f << ": " << Row();
    EXPECT_EQ(p.score, 100) << Row();
  }
  Shot("icetracker-tracked");
}

// Three trackers made with "New"; the first row dragged below the rows with the real mouse goes
// to the end of the set. With eight the list shows seven and its scroll bar moves them; the
// expand toggle right of "Math" grows the palette, its list and the panes below it by 168 pixels
// and shows all eight; clicked again it shrinks them back.
TEST_F(TrackerPaletteUnderWine, ARowDroppedOnTheListGoesLastAndTheToggleGrowsThePalette) {
  ASSERT_NE(Start(OneSquare), nullptr);
  HWND newButton = VisibleChildTitled(mPalette, "New");
  ASSERT_NE(newButton, nullptr);
  for (size_t n = 1; n <= 3; ++n) {
    ASSERT_NE(WaitFor([&] { return IsWindowEnabled(newButton) ? newButton : nullptr; }, 5000),
              nullptr);
    ClickButton(newButton);
    ASSERT_NE(WaitFor([&] { return Rows().size() == n ? mPalette : nullptr; }, 5000), nullptr)
        << ChildTexts(mPalette);
  }
  ASSERT_EQ(Rows(), (std::vector<std::string>{"Track-0", "Track-1", "Track-2"}));
  HWND first = nullptr;
  for (HWND w : VisibleChildren(mPalette, "Static"))
    if (WindowText(w) == "Track-0") first = w;
  ASSERT_NE(first, nullptr);
  RECT r{};
  GetWindowRect(first, &r);
  const POINT from{r.left + 20, (r.top + r.bottom) / 2};
  POINT to{60, 28 + 3 * 20 + 25};  // the list below its three rows
  ClientToScreen(mPalette, &to);
  ArriveAt(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 12; ++i) {
    MouseAt(POINT{from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12});
    Sleep(60);  // a hand's pace between two moves
  }
  MouseAt(POINT{to.x + 2, to.y});
  WaitForProgramIdle(mVistrel);  // the drag loop has taken the pointer over the list
  MouseAt(POINT{to.x + 2, to.y}, MOUSEEVENTF_LEFTUP);
  const std::vector<std::string> moved{"Track-1", "Track-2", "Track-0"};
  EXPECT_NE(WaitFor([&] { return Rows() == moved ? mPalette : nullptr; }, 10000), nullptr)
      << "the rows after the drop: " << ChildTexts(mPalette);
  WaitForProgramIdle(mVistrel);
  ShotOf(mPalette, "row-dropped");

  const auto clientHeight = [&] {
    RECT c{};
    GetClientRect(mPalette, &c);
    return c.bottom - c.top;
  };
  const auto top = [](HWND w) {
    RECT t{};
    GetWindowRect(w, &t);
    return t.top;
  };
  const LONG small = clientHeight(), mathTop = top(mMath);
  EXPECT_EQ(small, 200);

  // Five more: the list shows seven whole rows, and its bar's lower arrow moves them up by one.
  for (size_t n = 4; n <= 8; ++n) {
    ClickButton(newButton);
    ASSERT_NE(
        WaitFor([&] { return Rows().size() == std::min<size_t>(n, 7) ? mPalette : nullptr; }, 5000),
        nullptr)
        << ChildTexts(mPalette);
  }
  WaitForProgramIdle(mVistrel);
  ASSERT_EQ(Rows().size(), 7u);
  EXPECT_EQ(Rows().front(), "Track-1");
  POINT arrow{204 + 8, 28 + 144 - 8};
  ClientToScreen(mPalette, &arrow);
  ArriveAt(arrow);
  Button(true);
  Button(false);
  EXPECT_NE(WaitFor([&] { return Rows().front() == "Track-2" ? mPalette : nullptr; }, 5000),
            nullptr)
      << "the rows after the arrow: " << ChildTexts(mPalette);
  EXPECT_EQ(Rows().size(), 7u);
  EXPECT_EQ(Rows().back(), "Track-7");
  WaitForProgramIdle(mVistrel);
  ShotOf(mPalette, "scrolled");
  const auto clickToggle = [&] {
    // Right of "Math", level with it.
    RECT m{};
    GetWindowRect(mMath, &m);
    POINT at{0, 0};
    ClientToScreen(mPalette, &at);
    ArriveAt(POINT{at.x + 202 + 8, m.top + 2 + 8});
    Button(true);
    Button(false);
  };
  clickToggle();
  EXPECT_NE(WaitFor([&] { return clientHeight() == small + 168 ? mPalette : nullptr; }, 5000),
            nullptr)
      << "the palette is " << clientHeight() << " high";
  EXPECT_EQ(top(mMath) - mathTop, 168) << "Math did not move with the palette's bottom";
  // Grown, every row shows from the first.
  EXPECT_NE(WaitFor([&] { return Rows().size() == 8 ? mPalette : nullptr; }, 5000), nullptr)
      << ChildTexts(mPalette);
  EXPECT_EQ(Rows().front(), "Track-1");
  WaitForProgramIdle(mVistrel);
  RECT area{};
  GetWindowRect(mPalette, &area);
  WaitForSettledScreen(area);
  ShotOf(mPalette, "expanded");
  clickToggle();
  EXPECT_NE(WaitFor([&] { return clientHeight() == small ? mPalette : nullptr; }, 5000), nullptr)
      << "the palette is " << clientHeight() << " high";
  EXPECT_EQ(top(mMath), mathTop);
  WaitForProgramIdle(mVistrel);
  ShotOf(mPalette, "shrunk");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
