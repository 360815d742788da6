// The player palette of the real program under Wine, on a desktop of its own: a project whose
// 30-frame clip reopens its window; the palette's play and stop buttons are clicked and the ends
// of its in/out bar dragged with the real mouse. The program, started with the test switch
// VISTREL_PLAY_LOG, writes every frame playback shows ("frame milliseconds"), which the tests read
// for the order of frames and the rate. Screenshots go to build/player-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelPlayer";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 160, kH = 120;  // the 30-frame clip

std::string WorkFolder() { return FullPath(kShotFolder + "/player"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
// Each start of the program writes a log of its own: a program still ending holds the last one.
int gRun = 0;
std::string LogPath() { return WorkFolder() + "\\play-" + std::to_string(gRun) + ".log"; }

void Shot(const std::string& name) { SaveScreenShot(kPngFolder + "/player-" + name + ".png"); }

struct Shown {
  int frame;
  unsigned ms;
};

std::vector<Shown> ReadLog() {
  std::vector<Shown> shown;
  std::ifstream in(LogPath());
  Shown s{};
  while (in >> s.frame >> s.ms) shown.push_back(s);
  return shown;
}

// The frames a forward loop over [low, high] shows from `from` on: each the one after the last,
// wrapping to low after high. Empty when they follow; else where they do not.
std::string LoopOrderFault(const std::vector<Shown>& shown, size_t from, int low, int high) {
  for (size_t i = from + 1; i < shown.size(); ++i) {
    const int want = shown[i - 1].frame == high ? low : shown[i - 1].frame + 1;
    if (shown[i].frame != want)
      return "entry " + std::to_string(i) + ": frame " + std::to_string(shown[i].frame) +
             " after " + std::to_string(shown[i - 1].frame) + ", expected " + std::to_string(want);
  }
  return "";
}

// The same for ping-pong: up to high, high again, down to low, low again, up...
std::string PingPongFault(const std::vector<Shown>& shown, size_t from, int low, int high) {
  int d = 1;
  for (size_t i = from + 1; i < shown.size(); ++i) {
    const int last = shown[i - 1].frame;
    int want = last + d;
    if (want > high || want < low) {
      d = -d;
      want = last;  // the turning frame shows twice
    }
    if (i == from + 1 && shown[i].frame == last - 1) d = -1, want = last - 1;
    if (shown[i].frame != want)
      return "entry " + std::to_string(i) + ": frame " + std::to_string(shown[i].frame) +
             " after " + std::to_string(last) + ", expected " + std::to_string(want);
  }
  return "";
}

// Frames per second between two entries of the log.
double RateBetween(const std::vector<Shown>& shown, size_t a, size_t b) {
  if (b <= a || shown[b].ms == shown[a].ms) return 0;
  return double(b - a) * 1000.0 / double(shown[b].ms - shown[a].ms);
}

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

// Rests the mouse on the empty workspace for a moment, so that the hint of the control it was on
// goes and cannot take the next click (a hint window shows beside the cursor).
void RestMouse() {
  MoveMouse(900, 800);
  WaitForForegroundToShow();
}

// Drags with the real mouse from one screen point to another in small steps. The pauses at both
// ends let the program's view of the cursor catch up with the button (on a busy machine Wine can
// report the button before the last move).
void Drag(POINT from, POINT to) {
  RestMouse();
  // The press and the release carry their point: a bare press on a loaded machine can land where
  // the program last saw the pointer, off the thumb.
  ArriveAt(from, 300);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(100);  // the press held before the first move
  constexpr int kSteps = 12;
  for (int i = 1; i <= kSteps; ++i)
    MoveMouse(from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps);
  Sleep(400);  // the pointer holds still on the target before the release
  MouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForForegroundToShow();
}

class PlayerUnderWine : public ::testing::Test {
 protected:
  void Start(const std::string& project) {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    ++gRun;
    DeleteFileA(LogPath().c_str());
    SetEnvironmentVariableA("VISTREL_PLAY_LOG", LogPath().c_str());
    StartProgram(mVistrel, Program(), "projects\\" + project, WorkFolder().c_str());
    SetEnvironmentVariableA("VISTREL_PLAY_LOG", nullptr);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    ASSERT_NE(GetFileAttributesA(LogPath().c_str()), INVALID_FILE_ATTRIBUTES)
        << "the program did not open its play log " << LogPath();
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Don't Save for the project, and for the clip whose frames were blended.
      for (int i = 0; i < 3 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // The clip's window open and in front, and the player palette shown.
  void OpenClipAndPlayer(const std::string& footage) {
    HWND window = WaitFor([&] { return FindChildTitled(mClient, footage); }, 20000);
    ASSERT_NE(window, nullptr) << "the clip's window did not open; box: "
                               << ChildTexts(FindDialogOf(mVistrel));
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    WaitForWindowToShow(window);
    if (FindVisibleWindowOf(mVistrel, "LFloaterClass", "Player") == nullptr)
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(5000, 0), 0);
    mPlayer =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Player"); }, 10000);
    ASSERT_NE(mPlayer, nullptr);
    WaitForProgramIdle(mVistrel);  // the player follows the frontmost clip view at idle time
  }
  // A point of the player pane (its client coordinates) on the screen.
  POINT At(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mPlayer, &p);
    return p;
  }
  void ClickAt(int x, int y) {
    RestMouse();
    const POINT p = At(x, y);
    Click(p.x, p.y);
  }
  // The screen's pixel at a point of the player pane (client coordinates).
  COLORREF PaneColour(int x, int y) const {
    const POINT p = At(x, y);
    HDC screen = GetDC(nullptr);
    const COLORREF got = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return got;
  }
  // The screen's pixels over a rectangle of the player pane (client coordinates).
  std::vector<COLORREF> PaneArea(const RECT& r) const {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const POINT p = At(x, y);
        pixels.push_back(GetPixel(screen, p.x, p.y));
      }
    ReleaseDC(nullptr, screen);
    return pixels;
  }
  // Clicks the middle of a button until its look changes, with the pointer off it while it is
  // read (its hint would change the look too): a loaded machine can lose a click.
  bool ClickUntilItChanges(const RECT& button) {
    const std::vector<COLORREF> before = PaneArea(button);
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
      RestMouse();
      if (WaitFor([&] { return PaneArea(button) != before ? mPlayer : nullptr; }, 3000) != nullptr)
        return true;
    }
    return false;
  }
  // The red of the pixel at the clip's centre as the clip window shows it: the image is centred in
  // the view (the window's client less the bars and the bottom strip) at 100 %.
  int ShownRed() const {
    HWND window = FindChildTitled(mClient, "thirty.vraw");
    if (window == nullptr) return -1;
    RECT c;
    GetClientRect(window, &c);
    const int viewW = c.right - 16, viewH = c.bottom - 32;
    POINT p{std::max(viewW / 2 - kW / 2, 0) + kW / 2, std::max(viewH / 2 - kH / 2, 0) + kH / 2};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF got = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return GetRValue(got);
  }
  // The red the window shows once it shows `frame`, waiting a while for its paint; the last red
  // seen when it does not come.
  int WaitForShownFrame(int frame) {
    const int want = (frame * 40 + kW / 2) % 256;
    int red = -1;
    WaitUntil([&] { return (red = ShownRed()) == want; }, 3000);
    return red;
  }
  // The pixel at the middle column of the composition window's image, found from the left: the
  // first pixel across the view's middle row that is not grey (the canvas and the black line
  // around the image are; the clip's pixels never are there). Black when none is.
  COLORREF CompositionPixel() const {
    HWND window = FindChildTitled(mClient, kComposition);
    if (window == nullptr) return 0;
    RECT c;
    GetClientRect(window, &c);
    HDC screen = GetDC(nullptr);
    COLORREF pixel = 0;
    for (int x = 0; x < c.right - 16; ++x) {
      POINT p{x, (c.bottom - 32) / 2};
      ClientToScreen(window, &p);
      const COLORREF got = GetPixel(screen, p.x, p.y);
      if (GetRValue(got) == GetGValue(got) && GetGValue(got) == GetBValue(got)) continue;
      p = POINT{x + kW / 2, (c.bottom - 32) / 2};
      ClientToScreen(window, &p);
      pixel = GetPixel(screen, p.x, p.y);
      break;
    }
    ReleaseDC(nullptr, screen);
    return pixel;
  }
  // Whether the composition shows the clip's pixel of that red: the clip lies over the black
  // background with its alpha (128 to 255) applied, which scales the red as it scales the blue,
  // 240 unscaled at the middle column.
  static bool ShowsClipRed(COLORREF composition, int clipRed) {
    const double alpha = GetBValue(composition) / 240.0;
    return alpha > 0.4 && std::abs(GetRValue(composition) - clipRed * alpha) <= 3.0;
  }
  bool WaitForCompositionRed(int clipRed) {
    return WaitUntil([&] { return ShowsClipRed(CompositionPixel(), clipRed); }, 3000);
  }
  static constexpr char kComposition[] = "Composite 1";
  void ClickPlay() { ClickAt(168 + 16, 3 + 8); }
  void ClickStop() { ClickAt(106 + 8, 3 + 8); }
  // Plays for a while from its first frame and stops with a click; the entries this play added to
  // the log. A click the busy program lost (no frame comes) is made again.
  std::vector<Shown> PlayFor(DWORD ms, size_t& firstEntry) {
    firstEntry = ReadLog().size();
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      ClickPlay();
      started = WaitFor([&] { return ReadLog().size() > firstEntry ? mFrame : nullptr; }, 3000);
    }
    EXPECT_TRUE(started) << "the play button started no play";
    Sleep(ms);  // the play runs this long: the time is what is measured
    ClickStop();
    WaitForProgramIdle(mVistrel);
    return ReadLog();
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
  HWND mPlayer = nullptr;
};

TEST_F(PlayerUnderWine, PlaysEveryFrameInOrderAtTheRateStopsOnAClickAndKeepsToTheMarkers) {
  ASSERT_TRUE(CopyProgram());
  ASSERT_TRUE(WriteClipProject(WorkFolder(), "play.cpj", "thirty.vraw", kW, kH, 30));
  Start("play.cpj");
  OpenClipAndPlayer("thirty.vraw");
  if (HasFatalFailure()) return;
  Shot("ready");

  // "Load Into RAM" ('Live', 172, 27): the live-frames bar (41, 82, 149 x 7) turns from orange
  // (frames on disk) to green (in memory) over the whole range, 30 frames fitting in memory.
  auto isGreen = [](COLORREF c) { return GetRValue(c) < 0x40 && GetGValue(c) > 0xC0; };
  auto isOrange = [](COLORREF c) { return GetRValue(c) > 0xC0 && GetGValue(c) < 0xE0; };
  const int barY = 82 + 3;
  const std::vector<int> barXs = {41 + 40, 41 + 75, 41 + 140};
  for (int x : barXs)
    EXPECT_TRUE(isOrange(PaneColour(x, barY))) << "frames not yet read are orange, at " << x;
  bool loaded = false;
  for (int attempt = 0; attempt < 3 && !loaded; ++attempt) {
    ClickAt(172 + 8, 27 + 8);
    RestMouse();
    loaded = WaitFor(
                 [&] {
                   for (int x : barXs)
                     if (!isGreen(PaneColour(x, barY))) return HWND(nullptr);
                   return mPlayer;
                 },
                 10000) != nullptr;
  }
  EXPECT_TRUE(loaded) << "the bar does not show the frames in memory";
  Shot("loaded");

  // Play at the palette's starting rate, 30: every frame in order, looping, within 10 %.
  size_t first = 0;
  std::vector<Shown> shown = PlayFor(2500, first);
  ASSERT_GE(shown.size(), first + 40) << "the play showed too few frames";
  EXPECT_EQ(LoopOrderFault(shown, first, 1, 30), "");
  std::vector<bool> seen(31, false);
  for (size_t i = first; i < shown.size(); ++i) seen[size_t(shown[i].frame)] = true;
  for (int f = 1; f <= 30; ++f) EXPECT_TRUE(seen[size_t(f)]) << "frame " << f << " never shown";
  const double rate = RateBetween(shown, first, shown.size() - 1);
  std::printf("160 x 120 at 30 fps: %zu frames, %.2f fps\n", shown.size() - first, rate);
  EXPECT_NEAR(rate, 30.0, 3.0);

  // The click on stop ended it: no frame comes after, and the window shows the last one shown.
  Sleep(600);  // a span in which a play still running would show frames
  EXPECT_EQ(ReadLog().size(), shown.size()) << "frames were shown after the stop click";
  EXPECT_EQ(WaitForShownFrame(shown.back().frame), (shown.back().frame * 40 + kW / 2) % 256)
      << "the window does not show frame " << shown.back().frame;
  Shot("stopped");

  // The play slider (41, 60, 149 wide; the 7-pixel thumb's left edge at value / 29 x 142) dragged
  // with the mouse past either end shows the first and the last frame.
  auto thumbCentre = [&](int frame) { return At(41 + (frame - 1) * 142 / 29 + 3, 60 + 8); };
  Drag(thumbCentre(shown.back().frame), At(41 - 30, 68));
  EXPECT_EQ(WaitForShownFrame(1), (1 * 40 + kW / 2) % 256)
      << "the slider at its left end shows frame 1";
  Drag(thumbCentre(1), At(41 + 149 + 30, 68));
  EXPECT_EQ(WaitForShownFrame(30), (30 * 40 + kW / 2) % 256)
      << "the slider at its right end shows frame 30";
  Shot("slider");

  // The in/out bar (41, 94, 149 x 7): frame f's pixel x(f) = 47 + (f - 1) x 137 / 30, the start
  // marker the 5 pixels left of x(in), the end marker the 5 from x(out + 1). A dragged marker's
  // middle follows the pointer: in dragged from 1 to 10, out from 30 to 20.
  auto barX = [](int frame) { return 47 + int((frame - 1) * (137.0f / 30)); };
  constexpr int kBarY = 94 + 3;
  auto startHandle = [&](int in) { return At(barX(in) - 3, kBarY); };
  auto endHandle = [&](int out) { return At(barX(out + 1) + 2, kBarY); };
  // Each drag again while the handle's old place looks as before: a loaded machine can lose the
  // press.
  auto moveHandle = [&](bool start, int from, int to) {
    const int left = start ? barX(from) - 5 : barX(from + 1);
    const RECT place{left, 95, left + 5, 100};
    const std::vector<COLORREF> before = PaneArea(place);
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (start)
        Drag(startHandle(from), startHandle(to));
      else
        Drag(endHandle(from), endHandle(to));
      RestMouse();
      if (WaitFor([&] { return PaneArea(place) != before ? mPlayer : nullptr; }, 2000) != nullptr)
        return true;
    }
    return false;
  };
  // The handles are dark, the range between them light grey.
  auto dark = [](COLORREF c) { return GetRValue(c) < 0x60 && GetGValue(c) < 0x60; };
  auto light = [](COLORREF c) { return GetRValue(c) > 0x90 && GetGValue(c) > 0x90; };
  auto inMarkerAt = [&](int frame) {
    return dark(PaneColour(barX(frame) - 4, kBarY)) && light(PaneColour(barX(frame) + 2, kBarY))
               ? mPlayer
               : nullptr;
  };
  auto outMarkerAt = [&](int frame) {
    return dark(PaneColour(barX(frame + 1) + 3, kBarY)) &&
                   light(PaneColour(barX(frame + 1) - 3, kBarY))
               ? mPlayer
               : nullptr;
  };
  EXPECT_TRUE(moveHandle(true, 1, 10)) << "the in handle did not move";
  EXPECT_TRUE(moveHandle(false, 30, 20)) << "the out handle did not move";
  EXPECT_NE(WaitFor([&] { return inMarkerAt(10); }, 3000), nullptr) << "the in point is not 10";
  EXPECT_NE(WaitFor([&] { return outMarkerAt(20); }, 3000), nullptr) << "the out point is not 20";
  Shot("markers");

  // The out caption (194, 92, 26 x 11) hints its whole frame number.
  auto hintText = [] {
    HWND hint = FindWindowA("VistrelHint", nullptr);
    char text[64] = {};
    if (hint != nullptr && IsWindowVisible(hint)) GetWindowTextA(hint, text, sizeof text);
    return std::string(text);
  };
  bool hinted = false;
  for (int attempt = 0; attempt < 3 && !hinted; ++attempt) {
    ArriveAt(At(207, 109));  // below it, so resting on it is entering it
    ArriveAt(At(207, 97));
    hinted = WaitFor([&] { return hintText() == "20" ? mPlayer : nullptr; }, 5000) != nullptr;
  }
  EXPECT_TRUE(hinted) << "no hint on the out caption: \"" << hintText() << "\"";
  Shot("out-caption-hint");
  RestMouse();

  shown = PlayFor(1500, first);
  ASSERT_GE(shown.size(), first + 20) << "the play showed too few frames";
  for (size_t i = first; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].frame, 10) << "entry " << i;
    EXPECT_LE(shown[i].frame, 20) << "entry " << i;
  }
  EXPECT_EQ(LoopOrderFault(shown, first, 10, 20), "");
  Shot("in-out-play");

  // The in caption's click opens the range dialog, its first field (the in point) taking the
  // keys: 5 typed over the 10 there. (Its second field does not take the keyboard from a click or
  // Tab under Wine yet, so the out point stays.)
  // Clicked again when no dialog came: a loaded machine can lose the press.
  HWND box = nullptr;
  for (int attempt = 0; attempt < 3 && box == nullptr; ++attempt) {
    ClickAt(10 + 8, 92 + 6);
    box = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 5000);
  }
  ASSERT_NE(box, nullptr) << "no range dialog";
  EXPECT_EQ(WindowText(box), "In Out Range");
  WaitForWindowToShow(box);
  Chord({VK_END});
  for (int k = 0; k < 4; ++k) Chord({VK_BACK});
  TypeDigits("5");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(box) ? nullptr : mFrame; }, 5000), nullptr)
      << "the range dialog stayed";
  WaitForForegroundToShow();

  // The loop-mode button's click: ping-pong, over 5 to 20.
  ASSERT_TRUE(ClickUntilItChanges(RECT{193, 27, 193 + 32, 27 + 16}))
      << "the loop-mode button did not change";
  shown = PlayFor(2500, first);
  ASSERT_GE(shown.size(), first + 20) << "the play showed too few frames";
  for (size_t i = first; i < shown.size(); ++i) {
    EXPECT_GE(shown[i].frame, 5) << "entry " << i;
    EXPECT_LE(shown[i].frame, 20) << "entry " << i;
  }
  EXPECT_EQ(PingPongFault(shown, first, 5, 20), "");
  Shot("ping-pong");

  // The film window's keys: '-' on frame 8 sets the in point there, '=' on frame 14 the out
  // point; the bar's handles move there.
  HWND clipWindow = FindChildTitled(mClient, "thirty.vraw");
  ASSERT_NE(clipWindow, nullptr);
  RECT cw;
  GetWindowRect(clipWindow, &cw);
  Click((cw.left + cw.right) / 2, cw.top + 8);  // its caption: the window takes the keys
  WaitForForegroundToShow();
  // Shift+Home goes to the in point, 5; pressed again when the window did not get there (the
  // first key after the activating click can be lost on a loaded machine). Page Down steps on
  // within the in/out range.
  bool home = false;
  for (int attempt = 0; attempt < 3 && !home; ++attempt) {
    Chord({VK_SHIFT, VK_HOME});
    home = WaitForShownFrame(5) == (5 * 40 + kW / 2) % 256;
  }
  ASSERT_TRUE(home) << "Shift+Home did not show frame 5";
  for (int k = 0; k < 3; ++k) Chord({VK_NEXT});
  EXPECT_EQ(WaitForShownFrame(8), (8 * 40 + kW / 2) % 256) << "Page Down from 5: frame 8";
  Chord({VK_OEM_MINUS});
  EXPECT_NE(WaitFor([&] { return inMarkerAt(8); }, 3000), nullptr) << "'-' set no in point at 8";
  for (int k = 0; k < 6; ++k) Chord({VK_NEXT});
  EXPECT_EQ(WaitForShownFrame(14), (14 * 40 + kW / 2) % 256) << "frame 14";
  Chord({VK_OEM_PLUS});  // '=' (the key without Shift)
  EXPECT_NE(WaitFor([&] { return outMarkerAt(14); }, 3000), nullptr)
      << "'=' set no out point at 14";
  EXPECT_NE(inMarkerAt(8), nullptr) << "the in point stayed";
  Shot("in-out-keys");

  // The end handle dragged from 14 to 25 with the real mouse; the in point stays.
  EXPECT_TRUE(moveHandle(false, 14, 25)) << "the out handle did not move";
  EXPECT_NE(WaitFor([&] { return outMarkerAt(25); }, 3000), nullptr)
      << "the out point is not at 25";
  EXPECT_NE(inMarkerAt(8), nullptr) << "the in point stayed";
  Shot("out-marker-dragged");

  // Make Composite (Ctrl+Alt+N) in the clip's window: a 30-frame composition of the clip, whose
  // window the player follows. Play on the palette plays the composition: the log has its frames
  // in order and its window shows the clip's frame of the composition's last frame.
  GetWindowRect(clipWindow, &cw);
  Click((cw.left + cw.right) / 2, cw.top + 8);
  WaitForForegroundToShow();
  HWND composition = nullptr;
  for (int attempt = 0; attempt < 3 && composition == nullptr; ++attempt) {
    Chord({VK_CONTROL, VK_MENU, 'N'});
    composition = WaitFor([this] { return FindChildTitled(mClient, kComposition); }, 10000);
  }
  ASSERT_NE(composition, nullptr) << "Make Composite opened no composition window";
  // Below the player, where the clip's window covers none of it.
  SetWindowPos(composition, nullptr, 320, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RestMouse();
  WaitForProgramIdle(mVistrel);  // the player follows the frontmost view at idle time
  Shot("composition");
  shown = PlayFor(1500, first);
  ASSERT_GE(shown.size(), first + 10) << "the composition's play showed too few frames";
  // The loop mode is still the ping-pong of above.
  EXPECT_EQ(PingPongFault(shown, first, 1, 30), "");
  EXPECT_GT(shown[first + 5].frame, shown[first].frame)
      << "the composition's frame did not advance";
  EXPECT_TRUE(WaitForCompositionRed((shown.back().frame * 40 + kW / 2) % 256))
      << "the composition's window does not show its frame " << shown.back().frame;
  Sleep(600);  // a span in which a play still running would show frames
  EXPECT_EQ(ReadLog().size(), shown.size()) << "frames were shown after the stop click";
  Shot("composition-played");

  // Composite > Preview Selected plays what the player shows, the composition; chosen again
  // (the menu works while the play runs) it stops.
  auto previewSelected = [&] {
    Chord({VK_MENU, 'C'});
    WaitForForegroundToShow();
    Chord({'P'});
  };
  first = ReadLog().size();
  bool previewing = false;
  for (int attempt = 0; attempt < 3 && !previewing; ++attempt) {
    previewSelected();
    previewing =
        WaitFor([&] { return ReadLog().size() > first + 5 ? mFrame : nullptr; }, 5000) != nullptr;
  }
  EXPECT_TRUE(previewing) << "Preview Selected started no play";
  Shot("preview-selected");
  previewSelected();
  size_t stopped = 0;
  EXPECT_NE(WaitFor(
                [&] {
                  const size_t now = ReadLog().size();
                  Sleep(400);  // a span in which a play still running logs frames
                  stopped = ReadLog().size();
                  return stopped == now ? mFrame : nullptr;
                },
                5000),
            nullptr)
      << "Preview Selected chosen again did not stop the play";
  Sleep(600);  // a span in which a play still running would show frames
  EXPECT_EQ(ReadLog().size(), stopped) << "frames were shown after the second Preview Selected";

  // Match Comp To Clip ('WthC', 133, 27) over the clip's window, then Page Down steps the clip:
  // each time the composition's window shows the clip's new frame.
  GetWindowRect(clipWindow, &cw);
  Click((cw.left + cw.right) / 2, cw.top + 8);
  RestMouse();
  WaitForProgramIdle(mVistrel);
  ASSERT_TRUE(ClickUntilItChanges(RECT{133, 27, 133 + 16, 27 + 16}))
      << "Match Comp To Clip did not switch on";
  EXPECT_TRUE(WaitForCompositionRed(ShownRed()))
      << "switching Match Comp To Clip on did not move the composition to the clip's frame";
  Click((cw.left + cw.right) / 2, cw.top + 8);  // the clip's window takes the keys
  WaitForForegroundToShow();
  for (int k = 0; k < 3; ++k) {
    const int before = ShownRed();
    Chord({VK_NEXT});
    WaitFor([&] { return ShownRed() != before ? mFrame : nullptr; }, 3000);
    EXPECT_NE(ShownRed(), before) << "Page Down " << k << " did not step the clip";
    EXPECT_TRUE(WaitForCompositionRed(ShownRed()))
        << "the composition did not follow the clip's step " << k;
  }
  Shot("composition-follows");

  // Blend Frames from the in/out bar's pop-up (a right click on the bar): on frame 8 (Shift+Home,
  // the in point) with 12 typed as the end frame, frames 8 and 12 stay and 9 to 11 cross-fade
  // between them: frame 9 three quarters of 8's red (144) and a quarter of 12's (48), frame 10
  // half of each.
  Click((cw.left + cw.right) / 2, cw.top + 8);
  WaitForForegroundToShow();
  bool atIn = false;
  for (int attempt = 0; attempt < 3 && !atIn; ++attempt) {
    Chord({VK_SHIFT, VK_HOME});
    atIn = WaitForShownFrame(8) == (8 * 40 + kW / 2) % 256;
  }
  ASSERT_TRUE(atIn) << "Shift+Home did not show frame 8";
  RestMouse();
  HWND popup = nullptr;
  for (int attempt = 0; attempt < 3 && popup == nullptr; ++attempt) {
    const POINT p = At(barX(16), kBarY);
    ArriveAt(p);
    MouseAt(p, MOUSEEVENTF_RIGHTDOWN);
    MouseAt(p, MOUSEEVENTF_RIGHTUP);
    popup = WaitFor(FrontPopup, 3000);
  }
  ASSERT_NE(popup, nullptr) << "a right click on the in/out bar opened no pop-up";
  Shot("blend-popup");
  Chord({VK_UP});  // the last item, "Blend Frames..."
  Chord({VK_RETURN});
  HWND blend = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 5000);
  ASSERT_NE(blend, nullptr) << "Blend Frames... opened no dialog";
  EXPECT_EQ(WindowText(blend), "Frame Blending");
  WaitForWindowToShow(blend);
  Chord({VK_END});
  for (int k = 0; k < 4; ++k) Chord({VK_BACK});
  TypeDigits("12");
  WaitForWindowToShow(blend);
  Shot("blend-dialog");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(blend) ? nullptr : mFrame; }, 5000), nullptr)
      << "the Frame Blending dialog stayed";
  Click((cw.left + cw.right) / 2, cw.top + 8);
  WaitForForegroundToShow();
  auto redNear = [&](int want) {
    int red = -1;
    WaitUntil([&] { return std::abs((red = ShownRed()) - want) <= 1; }, 3000);
    return red;
  };
  const struct { int frame, red; } blended[] = {{9, 120}, {10, 96}, {11, 72}, {12, 48}};
  for (const auto& b : blended) {
    Chord({VK_NEXT});
    EXPECT_NEAR(redNear(b.red), b.red, 1) << "frame " << b.frame << " after the blend";
    if (b.frame == 10) Shot("blended-frame-10");
  }

  // The "FPS:" popup: "Var\x85" (its last item) asks for the rate in the "Speed" dialog, and
  // chosen again while it is the popup's item it asks again.
  for (int choice = 1; choice <= 2; ++choice) {
    SCOPED_TRACE(choice);
    HWND speed = nullptr;
    for (int attempt = 0; attempt < 3 && speed == nullptr; ++attempt) {
      const POINT popup = At(5 + 26, 24 + 10);
      ArriveAt(popup);
      MouseAt(popup, MOUSEEVENTF_LEFTDOWN);
      MouseAt(popup, MOUSEEVENTF_LEFTUP);
      if (WaitFor([] { return FrontPopup(); }, 5000) == nullptr) continue;
      WaitForForegroundToShow();
      Chord({VK_UP});  // from no item: the last
      Chord({VK_RETURN});
      speed = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Speed"); }, 5000);
      for (int i = 0; i < 3 && FrontPopup() != nullptr; ++i) Chord({VK_ESCAPE});
    }
    ASSERT_NE(speed, nullptr) << "Var... did not ask for the rate";
    if (choice == 2) Shot("rate-var-again");
    Chord({VK_ESCAPE});
    EXPECT_NE(WaitFor(
                  [&] {
                    return FindVisibleWindowOf(mVistrel, "LDialogClass", "Speed") ? nullptr
                                                                                  : mPlayer;
                  },
                  5000),
              nullptr)
        << "Escape left the Speed dialog";
    WaitForForegroundToShow();
  }
}

// The rate reached at "Max" from memory for a frame size: the second pass on, once every frame has
// been read.
class PlayerRate : public PlayerUnderWine, public ::testing::WithParamInterface<SIZE> {};

TEST_P(PlayerRate, MaxRateFromMemory) {
  const SIZE size = GetParam();
  constexpr int kFrames = 20;
  ASSERT_TRUE(CopyProgram());
  const std::string footage = "rate" + std::to_string(size.cx) + ".vraw";
  ASSERT_TRUE(WriteClipProject(WorkFolder(), "rate.cpj", footage, size.cx, size.cy, kFrames));
  Start("rate.cpj");
  OpenClipAndPlayer(footage);
  if (HasFatalFailure()) return;
  // The FPS menu: its popup opened with a click, then its first item, "Max", clicked. A click
  // while the program is still busy drawing the new window's frame can be lost: try again.
  HWND menu = nullptr;
  for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt) {
    ClickAt(5 + 26, 24 + 10);
    menu = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "#32768"); }, 3000);
  }
  ASSERT_NE(menu, nullptr) << "the FPS menu did not open";
  RECT r;
  GetWindowRect(menu, &r);
  Click(r.left + 16, r.top + 3 + GetSystemMetrics(SM_CYMENUSIZE) / 2);
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(menu) ? nullptr : mFrame; }, 3000), nullptr)
      << "the FPS menu stayed open";

  size_t first = 0;
  const std::vector<Shown> shown = PlayFor(6000, first);
  ASSERT_GE(shown.size(), first + 2 * kFrames + 2) << "fewer than two passes";
  EXPECT_EQ(LoopOrderFault(shown, first, 1, kFrames), "");
  const size_t fromMemory = first + kFrames;
  const double rate = RateBetween(shown, fromMemory, shown.size() - 1);
  std::printf("%ld x %ld at Max from memory: %.1f fps (%zu frames; first pass %.1f fps)\n", size.cx,
              size.cy, rate, shown.size() - fromMemory, RateBetween(shown, first, fromMemory));
  RecordProperty("fps", std::to_string(rate));
  EXPECT_GT(rate, 30.0) << "slower than the clip's own rate";
  Shot("rate-" + std::to_string(size.cx));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayerRate, ::testing::Values(SIZE{720, 486}, SIZE{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
