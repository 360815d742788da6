// Motion tracking in the real program under Wine, on a desktop of its own: a clip whose textured
// square moves a known step each frame, a tracker made with the Motion Tracker palette's New
// button, dragged onto the square with the real mouse, and tracked with the palette's Track
// button (its options dialog taken with Enter). The palette's row shows the found point of the
// frame on screen; every frame's must differ from the first frame's by the square's motion. A
// tracker tracked with rectangles asked for in the Tracker Settings dialog (the palette's menu)
// keeps them drawn after the run, moves with the arrow keys, and comes back with its points from
// the saved project when the program starts again, and from a tracker file saved and loaded with
// the palette's menu. The tracked path's points are pressed, dragged, deleted with Backspace and
// brought back with Ctrl+Z. A recorded brush stroke played with "Autopaint with Tracker" follows
// the square (build/autopaint.png). Screenshots: build/tracking-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelTracking";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240, kFrames = 6;
// The square: 24 pixels with a 4-pixel checker inside, its top-left at (60, 80) in frame 1 and
// moving (7, 3) a frame; so its centre is at (72, 92) + (7, 3) x (frame - 1).
constexpr int kSquare = 24, kStartX = 60, kStartY = 80, kStepX = 7, kStepY = 3;

std::string WorkFolder() { return FullPath(kShotFolder + "/tracking"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

std::vector<UInt8> MovingSquare(int width, int height, int frame) {
  const int left = kStartX + kStepX * (frame - 1), top = kStartY + kStepY * (frame - 1);
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8 v = 90;
      if (x >= left && x < left + kSquare && y >= top && y < top + kSquare)
        v = (((x - left) / 4 + (y - top) / 4) & 1) ? 250 : 170;
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  return pixels;
}

struct FoundPoint {
  bool shown = false;
  double x = 0, y = 0;
};

HWND OpenMenuWindow() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// "Track-0 72.000, 92.000 100%" from the row's caption; the name alone without the point.
FoundPoint ParseRow(const std::string& text) {
  FoundPoint p;
  const size_t at = text.find(' ');
  if (at == std::string::npos) return p;
  p.shown = std::sscanf(text.c_str() + at, " %lf, %lf", &p.x, &p.y) == 2;
  return p;
}

class TrackingUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "track.cpj", "shot.vraw",
                                              kW, kH, kFrames, MovingSquare));
    Launch();
  }
  // Starts the program on the project and waits for its clip window, in front and pressed on.
  void Launch() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\track.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    const POINT corner = OnCanvas(kW - 10, kH - 10);
    Click(corner.x, corner.y);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mWindow);
  }
  // The program's own Quit with Ctrl+Q; fails when it asks anything (the project was saved).
  void QuitWithoutQuestions() {
    Chord({VK_CONTROL, 'Q'});
    const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
    if (code == STILL_ACTIVE) {
      if (HWND box = FindVisibleWindowOf(mVistrel, "#32770"))
        ADD_FAILURE() << "a question at Quit after Save: " << ChildTexts(box);
      Shot("quit-left-running");
    }
    ASSERT_EQ(code, 0u);
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
    mVistrel.ok = false;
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
      if (code == STILL_ACTIVE) Shot("left-running");
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  POINT OnCanvas(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mWindow, &p);
    return p;
  }
  static void Button(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    if (down)
      Sleep(80);  // the press held as a hand holds it
    else
      WaitForForegroundToShow();
  }
  void ClickButton(HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    ArriveAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Button(true);
    Button(false);
  }
  // A real drag on the canvas in small steps, pressed at `from` and released at `to`.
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
    WaitForProgramIdle(mVistrel);
  }
  HWND Palette() const {
    struct Search {
      DWORD pid;
      HWND found;
    } s{mVistrel.info.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          char name[32] = {};
          GetClassNameA(w, name, sizeof name);
          if (pid == s->pid && IsWindowVisible(w) && std::string(name) == "LFloaterClass" &&
              WindowText(w).rfind("Motion Tracker", 0) == 0) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }
  std::string RowText(HWND palette) const {
    for (HWND w : VisibleChildren(palette, "Static")) {
      const std::string t = WindowText(w);
      if (t.rfind("Track-", 0) == 0) return t;
    }
    return "";
  }
  // The frame pane's number at the foot of the clip window, or -1.
  int FrameShown() const {
    for (HWND w : VisibleChildren(mWindow, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  }
  // A visible top-level window of the program titled so, or null.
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
    const std::string path = kPngFolder + "/tracking-" + name + ".png";
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(path, r)) << name;
  }

  // The palette opened, a tracker made with New and dragged onto the square; answers the palette
  // and stores its Track button.
  HWND PlaceTracker() {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
    HWND palette = WaitFor([this] { return Palette(); }, 10000);
    if (palette == nullptr) return Failed("no Motion Tracker palette");
    SetWindowPos(palette, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(palette);
    HWND newButton = WaitFor([&] { return VisibleChildTitled(palette, "New"); }, 5000);
    mTrack = VisibleChildTitled(palette, "Track");
    if (newButton == nullptr || mTrack == nullptr) return Failed("buttons: " + ChildTexts(palette));
    EXPECT_FALSE(IsWindowEnabled(mTrack)) << "Track is enabled without a tracker";
    if (WaitFor([&] { return IsWindowEnabled(newButton) ? newButton : nullptr; }, 5000) == nullptr)
      return Failed("New stays disabled with the clip window in front");
    ClickButton(newButton);
    if (WaitFor([&] { return RowText(palette).empty() ? nullptr : palette; }, 5000) == nullptr)
      return Failed("no tracker row after New: " + ChildTexts(palette));
    EXPECT_NE(WaitFor([&] { return IsWindowEnabled(mTrack) ? mTrack : nullptr; }, 5000), nullptr)
        << "Track stays disabled with a tracker";
    Shot("new");
    // The new tracker sits in the middle of the canvas; its pattern is dragged onto the square.
    Drag(POINT{kW / 2, kH / 2}, POINT{kStartX + kSquare / 2, kStartY + kSquare / 2});
    if (mVistrel.WaitForExit(0) != STILL_ACTIVE) return Failed("Vistrel ended during the drag");
    Shot("placed");
    return palette;
  }
  static HWND Failed(const std::string& why) {
    ADD_FAILURE() << why;
    return nullptr;
  }
  // Clicks Track and takes the options dialog's defaults with Enter; answers the dialog seen.
  HWND StartTrack() {
    ClickButton(mTrack);
    HWND options = WaitFor([&] { return WindowTitled("Motion Tracking"); }, 10000);
    if (options == nullptr) return Failed("no Motion Tracking dialog");
    WaitForWindowToShow(options);
    return options;
  }
  // Enter takes the Motion Tracking dialog's choices; answers once the run has ended on the last
  // frame with its point in the row.
  bool FinishTrack(HWND palette) {
    Chord({VK_RETURN});
    EXPECT_NE(WaitFor([&] { return WindowTitled("Tracking"); }, 10000), nullptr)
        << "no progress window for " << kFrames << " frames";
    const HWND done = WaitFor(
        [&] {
          if (HWND box = FindVisibleWindowOf(mVistrel, "#32770")) {
            ADD_FAILURE() << "a message during the track: " << ChildTexts(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
          }
          const bool shown = ParseRow(RowText(palette)).shown && FrameShown() == kFrames;
          return shown && WindowTitled("Tracking") == nullptr ? palette : nullptr;
        },
        30000);
    EXPECT_NE(done, nullptr) << "the run did not end on frame " << kFrames << ": frame "
                             << FrameShown() << ", " << RowText(palette);
    WaitForProgramIdle(mVistrel);
    return done != nullptr;
  }
  // The canvas's pixels of a colour (not the clip's greys) more than 6 pixels below clip row y:
  // below the crosshair and the path, only the tracker's rectangles draw there.
  int ColouredPixelsBelow(int y) const {
    const POINT from = OnCanvas(0, y + 7), to = OnCanvas(kW, kH);
    const int width = to.x - from.x, height = to.y - from.y;
    if (width <= 0 || height <= 0) return -1;
    const ScreenCapture shot = CaptureScreenArea(RECT{from.x, from.y, to.x, to.y});
    int n = 0;
    for (uint32_t word : shot.words) {
      const int b = int(word & 0xFF), g = int(word >> 8 & 0xFF), r = int(word >> 16 & 0xFF);
      const int lo = std::min({b, g, r}), hi = std::max({b, g, r});
      if (hi - lo > 60) ++n;
    }
    return n;
  }
  // Opens the palette's menu with a press and chooses the item (1, or 3 and on past the
  // separator) with the arrow keys and Enter.
  void ChoosePaletteMenuItem(HWND palette, int item) {
    HWND menu = nullptr;
    for (HWND w : VisibleChildren(palette, "PopMenu")) menu = w;
    ASSERT_NE(menu, nullptr) << "no menu in the palette: " << ChildTexts(palette);
    ClickButton(menu);
    ASSERT_NE(WaitFor([] { return OpenMenuWindow(); }, 5000), nullptr) << "the menu did not open";
    WaitForForegroundToShow();
    for (int i = 0; i < (item == 1 ? 1 : item - 1); ++i) Chord({VK_DOWN});
    Chord({VK_RETURN});
  }
  // The system's file dialog: the path typed into its name field, Enter; true once it closed. A
  // loaded machine can lose the Enter: a dialog still open after a while with the path in its
  // name field gets it once more.
  static bool AnswerFileDialog(HWND dialog, const std::string& path) {
    WaitForWindowToShow(dialog);
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    Chord({VK_RETURN});
    const auto closed = [dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); };
    if (WaitFor(closed, 15000) != nullptr) return true;
    bool typed = false;
    for (HWND w : VisibleChildren(dialog)) typed = typed || WindowText(w) == path;
    if (!typed) return false;
    Chord({VK_RETURN});
    return WaitFor(closed, 15000) != nullptr;
  }
  // The save dialog's "Save as type" list (the tracker export types) set to the row with real
  // input; the name in the dialog must then end in the row's extension.
  void ChooseSaveType(HWND save, int row, const std::string& extension) {
    HWND types = GetDlgItem(save, 0x470);
    ASSERT_NE(types, nullptr) << ChildTexts(save);
    EXPECT_EQ(SendMessageA(types, CB_GETCOUNT, 0, 0), 9);
    const auto nameField = [save] {
      for (int id : {0x47c, 0x480})
        if (HWND w = GetDlgItem(save, id); w != nullptr && IsWindowVisible(w)) return w;
      return HWND(nullptr);
    };
    for (int tries = 0; tries < 3 && SendMessageA(types, CB_GETCURSEL, 0, 0) != row; ++tries) {
      ClickButton(types);
      WaitForForegroundToShow();
      Chord({VK_HOME});
      for (int i = 0; i < row; ++i) Chord({VK_DOWN});
      Chord({VK_RETURN});
      WaitForForegroundToShow();
    }
    ASSERT_EQ(SendMessageA(types, CB_GETCURSEL, 0, 0), row) << "the type was not chosen";
    EXPECT_NE(WaitFor(
                  [&] {
                    const std::string name = FieldText(nameField());
                    return name.size() > extension.size() &&
                                   name.substr(name.size() - extension.size()) == extension
                               ? save
                               : nullptr;
                  },
                  5000),
              nullptr)
        << "the name did not follow the type: \"" << FieldText(nameField()) << "\"";
  }
  HWND mTrack = nullptr;

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr;
};

TEST_F(TrackingUnderWine, ATrackerDraggedOntoTheSquareFollowsItsMotion) {
  HWND palette = PlaceTracker();
  ASSERT_NE(palette, nullptr);
  // Track asks for its options first; Enter takes the defaults.
  HWND options = StartTrack();
  ASSERT_NE(options, nullptr);
  HWND offscreen = VisibleChildTitled(options, "Continue to track offscreen objects");
  ASSERT_NE(offscreen, nullptr) << ChildTexts(options);
  // The dialog may show before its controls are set: wait for the state.
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(offscreen) ? nullptr : offscreen; }, 5000),
            nullptr)
      << "going on offscreen is offered without tracked data";
  Shot("options");
  Chord({VK_RETURN});
  // The run shows its frames in the progress window, which goes when the last one is tracked; the
  // canvas is left on the last frame, whose point the row shows.
  EXPECT_NE(WaitFor([&] { return WindowTitled("Tracking"); }, 10000), nullptr)
      << "no progress window for " << kFrames << " frames";
  const HWND done = WaitFor(
      [&] {
        if (HWND box = FindVisibleWindowOf(mVistrel, "#32770")) {
          ADD_FAILURE() << "a message during the track: " << ChildTexts(box);
          PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        const bool shown = ParseRow(RowText(palette)).shown && FrameShown() == kFrames;
        return shown && WindowTitled("Tracking") == nullptr ? palette : nullptr;
      },
      30000);
  ASSERT_NE(done, nullptr) << "the run did not end on frame " << kFrames << ": frame "
                           << FrameShown() << ", " << RowText(palette);
  WaitForProgramIdle(mVistrel);
  Shot("tracked");
  // The defaults draw no rectangles once a run has ended.
  EXPECT_EQ(ColouredPixelsBelow(int(ParseRow(RowText(palette)).y)), 0);

  // Back through the frames with Page Up on the canvas, reading each frame's point.
  std::vector<FoundPoint> found(kFrames + 1);
  // The clip window takes the keys after a press on the canvas away from the tracker (the pointer
  // settles there first: it rests on the Track button, which a stale press would hit).
  ArriveAt(OnCanvas(kW - 10, kH - 10));
  Button(true);
  Button(false);
  for (int f = kFrames; f >= 1; --f) {
    if (f != kFrames) Chord({VK_PRIOR});
    ASSERT_NE(WaitFor([&] { return FrameShown() == f ? mWindow : nullptr; }, 5000), nullptr)
        << "Page Up did not show frame " << f << ": " << FrameShown();
    WaitForProgramIdle(mVistrel);  // the row follows the frame at the palette's next idle time
    found[f] = ParseRow(RowText(palette));
    ASSERT_TRUE(found[f].shown) << "frame " << f << ": " << RowText(palette);
  }
  Shot("first-frame");
  for (int f = 1; f <= kFrames; ++f)
    std::printf("frame %d: %.4f, %.4f\n", f, found[f].x, found[f].y);
  // The drag put the pattern's centre within a few pixels of the square's.
  EXPECT_NEAR(found[1].x, kStartX + kSquare / 2, 3.0);
  EXPECT_NEAR(found[1].y, kStartY + kSquare / 2, 3.0);
  // The default search finds the motion to a sixteenth of a pixel.
  for (int f = 2; f <= kFrames; ++f) {
    EXPECT_NEAR(found[f].x - found[1].x, kStepX * (f - 1), 1.0 / 16) << "frame " << f;
    EXPECT_NEAR(found[f].y - found[1].y, kStepY * (f - 1), 1.0 / 16) << "frame " << f;
  }

  // The path: a click two pixels beside frame 2's point selects it and moves it there, a drag
  // carries it along with the mouse (the row shows the new point with score 0), Backspace deletes
  // it (frame 2 lies halfway between frames 1 and 3 again) and Ctrl+Z brings the moved point back.
  Chord({VK_NEXT});
  ASSERT_NE(WaitFor([&] { return FrameShown() == 2 ? mWindow : nullptr; }, 5000), nullptr)
      << "Page Down did not show frame 2: " << FrameShown();
  WaitForProgramIdle(mVistrel);  // the row follows the frame at the palette's next idle time
  const int clickX = int(std::lround(found[2].x)) + 2, clickY = int(std::lround(found[2].y));
  const POINT point2 = OnCanvas(clickX, clickY);
  const auto rowNear = [&](double x, double y, double tolerance) {
    const FoundPoint p = ParseRow(RowText(palette));
    return p.shown && std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance &&
                   RowText(palette).find(" 0%") != std::string::npos
               ? palette
               : nullptr;
  };
  ArriveAt(point2);
  MouseAt(point2, MOUSEEVENTF_LEFTDOWN);
  MouseAt(point2, MOUSEEVENTF_LEFTUP);
  // Under Wine the press's point can be a pixel from where the pointer was put.
  EXPECT_NE(WaitFor([&] { return rowNear(clickX, clickY, 1.01); }, 5000), nullptr)
      << "the clicked point: " << RowText(palette);
  Shot("path-point-clicked");
  const POINT moved{point2.x + 12, point2.y + 9};
  DragAt(point2, moved);
  EXPECT_NE(WaitFor([&] { return rowNear(clickX + 12, clickY + 9, 1.01); }, 5000), nullptr)
      << "the dragged point: " << RowText(palette);
  const std::string dragged = RowText(palette);
  Shot("path-point-dragged");
  Chord({VK_BACK});
  const double midX = (found[1].x + found[3].x) / 2, midY = (found[1].y + found[3].y) / 2;
  EXPECT_NE(WaitFor([&] { return rowNear(midX, midY, 0.002); }, 5000), nullptr)
      << "after Backspace, frame 2 is not halfway between " << midX << ", " << midY << ": "
      << RowText(palette);
  Shot("path-point-deleted");
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor([&] { return RowText(palette) == dragged ? palette : nullptr; }, 5000), nullptr)
      << "Ctrl+Z did not bring the dragged point back: " << RowText(palette);

  // Delete takes the selected tracker away; Ctrl+Z on the clip window brings it back with its
  // track.
  HWND deleteButton = VisibleChildTitled(palette, "Delete");
  ASSERT_NE(deleteButton, nullptr) << ChildTexts(palette);
  const std::string before = RowText(palette);
  // The press on the canvas above deselected it; a press on its row beside the colour button
  // selects it (the list sits 28 pixels down the palette, the button at the row's left).
  POINT swatch{19, 28 + 10};
  ClientToScreen(palette, &swatch);
  ArriveAt(swatch);
  Button(true);
  Button(false);
  ClickButton(deleteButton);
  EXPECT_NE(WaitFor([&] { return RowText(palette).empty() ? palette : nullptr; }, 5000), nullptr)
      << "the row stays after Delete: " << RowText(palette);
  Shot("deleted");
  ArriveAt(OnCanvas(kW - 10, kH - 10));
  Button(true);
  Button(false);
  Chord({VK_CONTROL, 'Z'});
  const auto back = [&] { return RowText(palette) == before ? palette : nullptr; };
  // A loaded machine can take the keys before the press that gives them to the clip window: with
  // the row still gone after a while, the press and the keys go once more.
  if (WaitFor(back, 10000) == nullptr && RowText(palette).empty()) {
    ArriveAt(OnCanvas(kW - 10, kH - 10));
    Button(true);
    Button(false);
    Chord({VK_CONTROL, 'Z'});
  }
  EXPECT_NE(WaitFor(back, 10000), nullptr)
      << "Ctrl+Z did not bring the tracker back: \"" << RowText(palette) << "\"";
  Shot("undeleted");
}

// Rectangles asked for after a track in the Tracker Settings dialog stay drawn; the tracker and its
// points are back after Save, Quit and a new start on the project.
TEST_F(TrackingUnderWine, ATrackedTrackerComesBackWithTheSavedProject) {
  HWND palette = PlaceTracker();
  ASSERT_NE(palette, nullptr);
  ChoosePaletteMenuItem(palette, 1);  // "Track Options..."
  HWND settings = WaitFor([&] { return WindowTitled("Tracker Settings"); }, 10000);
  ASSERT_NE(settings, nullptr) << "no Tracker Settings dialog; palette: " << ChildTexts(palette);
  WaitForWindowToShow(settings);
  // The "Visible After Track" group is the right-hand column.
  HWND after = nullptr;
  RECT farthest{};
  for (HWND w : VisibleChildren(settings, "Button")) {
    RECT r{};
    GetWindowRect(w, &r);
    if (WindowText(w) == "Rectangles" && (after == nullptr || r.left > farthest.left)) {
      after = w;
      farthest = r;
    }
  }
  ASSERT_NE(after, nullptr) << ChildTexts(settings);
  EXPECT_EQ(SendMessageA(after, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "rectangles after by default";
  ClickButton(after);
  ASSERT_NE(
      WaitFor(
          [&] { return SendMessageA(after, BM_GETCHECK, 0, 0) == BST_CHECKED ? after : nullptr; },
          5000),
      nullptr)
      << "the press did not check Rectangles";
  Shot("settings");
  ClickButton(VisibleChildTitled(settings, "OK"));
  ASSERT_NE(WaitFor([&] { return WindowTitled("Tracker Settings") == nullptr ? palette : nullptr; },
                    5000),
            nullptr);

  ASSERT_NE(StartTrack(), nullptr);
  ASSERT_TRUE(FinishTrack(palette));
  const FoundPoint tracked = ParseRow(RowText(palette));
  Shot("tracked-with-rectangles");
  EXPECT_GT(ColouredPixelsBelow(int(tracked.y)), 20) << "no rectangles after the track";
  // A press on the pattern's centre (where the drag left it) keeps the tracker selected and gives
  // the canvas the keys: Right moves the frame's point a pixel, Shift+Down ten.
  ArriveAt(OnCanvas(kStartX + kSquare / 2, kStartY + kSquare / 2));
  Button(true);
  Button(false);
  Chord({VK_RIGHT});
  Chord({VK_SHIFT, VK_DOWN});
  const auto nudged = [&] {
    const FoundPoint p = ParseRow(RowText(palette));
    return p.shown && std::abs(p.x - (tracked.x + 1)) < 1e-3 &&
                   std::abs(p.y - (tracked.y + 10)) < 1e-3
               ? palette
               : nullptr;
  };
  EXPECT_NE(WaitFor(nudged, 5000), nullptr) << "after Right and Shift+Down: " << RowText(palette)
                                            << ", tracked " << tracked.x << ", " << tracked.y;
  const std::string last = RowText(palette);
  Shot("nudged");
  // "." grows the pattern a pixel on each side, "," shrinks it back: the rectangles below the
  // point draw more coloured pixels, then as many as before.
  const int below = int(ParseRow(last).y);
  const int colouredBefore = ColouredPixelsBelow(below);
  for (int i = 0; i < 5; ++i) Chord({VK_OEM_PERIOD});
  int grown = colouredBefore;
  WaitUntil([&] { return (grown = ColouredPixelsBelow(below)) >= colouredBefore + 10; }, 3000);
  EXPECT_GE(grown, colouredBefore + 10)
      << "the pattern did not grow: " << colouredBefore << " coloured pixels";
  Shot("pattern-grown");
  for (int i = 0; i < 5; ++i) Chord({VK_OEM_COMMA});
  int back = grown;
  WaitUntil([&] { return (back = ColouredPixelsBelow(below)) == colouredBefore; }, 3000);
  EXPECT_EQ(back, colouredBefore) << "the pattern did not shrink back";
  EXPECT_EQ(RowText(palette), last) << "the keys moved the point";
  for (int f = kFrames - 1; f >= 1; --f) {
    Chord({VK_PRIOR});
    ASSERT_NE(WaitFor([&] { return FrameShown() == f ? mWindow : nullptr; }, 5000), nullptr)
        << "Page Up did not show frame " << f;
  }
  WaitForProgramIdle(mVistrel);
  const std::string first = RowText(palette);
  ASSERT_TRUE(ParseRow(first).shown) << first;

  // The project window takes the Save: a press on its title bar brings it in front.
  HWND project = FindChildTitled(mClient, "track.cpj");
  ASSERT_NE(project, nullptr) << "no project window";
  RECT title{};
  GetWindowRect(project, &title);
  ArriveAt(POINT{(title.left + title.right) / 2, title.top + GetSystemMetrics(SM_CYCAPTION) / 2});
  Button(true);
  Button(false);
  ASSERT_NE(WaitFor(
                [&] {
                  return reinterpret_cast<HWND>(SendMessageA(mClient, WM_MDIGETACTIVE, 0, 0)) ==
                                 project
                             ? project
                             : nullptr;
                },
                5000),
            nullptr)
      << "the project window did not come in front";
  const std::string file = WorkFolder() + "\\projects\\track.cpj";
  const auto written = [&file] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data);
    return (UInt64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  };
  const UInt64 before = written();
  Sleep(1100);  // a later write gets a later time
  Chord({VK_CONTROL, 'S'});
  ASSERT_NE(WaitFor([&] { return written() != before ? project : nullptr; }, 10000), nullptr)
      << "Ctrl+S on the project window wrote nothing";
  WaitForForegroundToShow();
  Shot("saved");
  QuitWithoutQuestions();
  Launch();
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
  palette = WaitFor([this] { return Palette(); }, 10000);
  ASSERT_NE(palette, nullptr) << "no Motion Tracker palette after the new start";
  SetWindowPos(palette, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_NE(WaitFor([&] { return RowText(palette) == first ? palette : nullptr; }, 10000), nullptr)
      << "frame 1 after the new start: \"" << RowText(palette) << "\", saved \"" << first << "\"";
  for (int f = 2; f <= kFrames; ++f) {
    // The first key after the new start may go where the palette left the focus: once the frame
    // has stayed, a press on the canvas gives the keys back and the key goes again.
    for (int attempt = 0; attempt < 2 && FrameShown() != f; ++attempt) {
      if (attempt == 1 || f == 2) {
        ArriveAt(OnCanvas(kW - 10, kH - 10));
        Button(true);
        Button(false);
      }
      Chord({VK_NEXT});
      WaitFor([&] { return FrameShown() == f ? mWindow : nullptr; }, 4000);
    }
    if (FrameShown() != f) Shot("page-down-failed");
    ASSERT_EQ(FrameShown(), f) << "Page Down did not show frame " << f;
  }
  EXPECT_NE(WaitFor([&] { return RowText(palette) == last ? palette : nullptr; }, 10000), nullptr)
      << "frame " << kFrames << " after the new start: \"" << RowText(palette) << "\", saved \""
      << last << "\"";
  Shot("reopened");
}

// "Save All Trackers..." writes the clip's trackers to a tracker file through the file dialog;
// after Delete, "Load All Trackers..." brings the tracker and its points back from it.
TEST_F(TrackingUnderWine, TrackersSavedToATrackerFileLoadBack) {
  const std::string file = WorkFolder() + "\\shot.mtd";
  DeleteFileA(file.c_str());
  HWND palette = PlaceTracker();
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(StartTrack(), nullptr);
  ASSERT_TRUE(FinishTrack(palette));
  const std::string tracked = RowText(palette);

  ChoosePaletteMenuItem(palette, 3);  // "Save All Trackers..."
  HWND save = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(save, nullptr) << "no save dialog";
  ASSERT_TRUE(AnswerFileDialog(save, file));
  ASSERT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES ? palette
                                                                                     : nullptr;
                },
                10000),
            nullptr)
      << "no " << file;
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << "a message after the save";

  ClickButton(VisibleChildTitled(palette, "Delete"));
  ASSERT_NE(WaitFor([&] { return RowText(palette).empty() ? palette : nullptr; }, 5000), nullptr)
      << "the row stays after Delete";
  ChoosePaletteMenuItem(palette, 4);  // "Load All Trackers..."
  HWND open = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(open, nullptr) << "no open dialog";
  ASSERT_TRUE(AnswerFileDialog(open, file));
  EXPECT_NE(WaitFor([&] { return RowText(palette) == tracked ? palette : nullptr; }, 10000),
            nullptr)
      << "after the load: \"" << RowText(palette) << "\", saved \"" << tracked << "\"";
  Shot("loaded");

  // The file made to say its trackers were made on a clip twice this size: the load asks how to
  // fit them, "Keep same size" first; Return keeps them where they were.
  {
    HANDLE mtd = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
    ASSERT_NE(mtd, INVALID_HANDLE_VALUE);
    UInt8 rect[8] = {};
    DWORD done = 0;
    SetFilePointer(mtd, 13, nullptr, FILE_BEGIN);  // the saved rectangle, after the first one
    ASSERT_TRUE(ReadFile(mtd, rect, sizeof rect, &done, nullptr) && done == sizeof rect);
    for (int edge = 2; edge < 4; ++edge) {  // bottom and right, big-endian
      const int doubled = ((rect[edge * 2] << 8) | rect[edge * 2 + 1]) * 2;
      rect[edge * 2] = UInt8(doubled >> 8);
      rect[edge * 2 + 1] = UInt8(doubled);
    }
    SetFilePointer(mtd, 13, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(mtd, rect, sizeof rect, &done, nullptr) && done == sizeof rect);
    CloseHandle(mtd);
  }
  ClickButton(VisibleChildTitled(palette, "Delete"));
  ASSERT_NE(WaitFor([&] { return RowText(palette).empty() ? palette : nullptr; }, 5000), nullptr)
      << "the row stays after the second Delete";
  ChoosePaletteMenuItem(palette, 4);  // "Load All Trackers..."
  open = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(open, nullptr) << "no open dialog the second time";
  ASSERT_TRUE(AnswerFileDialog(open, file));
  HWND resize =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Path Resize"); }, 10000);
  ASSERT_NE(resize, nullptr) << "no frame-size question for trackers of another size";
  WaitForWindowToShow(resize);
  Shot("resize-question");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return RowText(palette) == tracked ? palette : nullptr; }, 10000),
            nullptr)
      << "after Keep same size: \"" << RowText(palette) << "\", saved \"" << tracked << "\"";

  // The row's colour button held: the pop-up of curve colours opens over it, and the release on
  // the fourth cell makes the tracker magenta.
  POINT swatch{4 + 6, 28 + 4 + 6};
  ClientToScreen(palette, &swatch);
  auto swatchColour = [&] {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, swatch.x, swatch.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  const POINT magenta{swatch.x - 6 + 3 * 17 + 8, swatch.y - 6 + 8};
  ArriveAt(swatch);
  MouseAt(swatch, MOUSEEVENTF_LEFTDOWN);
  Sleep(500);  // the press held: the swatch opens its pop-up on a held press
  MouseAt(POINT{swatch.x + 20, swatch.y + 4});
  MouseAt(magenta);
  Sleep(400);  // the pointer holds still on the item before the shot (the pop-up's loop polls it)
  Shot("colour-popup");
  MouseAt(magenta, MOUSEEVENTF_LEFTUP);
  EXPECT_NE(WaitFor([&] { return swatchColour() == RGB(255, 0, 255) ? palette : nullptr; }, 5000),
            nullptr)
      << "the tracker's colour button shows " << std::hex << swatchColour() << ", not magenta";
  Shot("coloured");
}

// Trackers loaded from a kept tracker file go out as After Effects keyframe data: "After Effects"
// in the save dialog's type list gives the name its extension, the options dialog takes absolute
// positions, 30 frames a second and a second tracker for rotation and scale, and the file holds
// every frame of the clip's in/out range. "Export AE Data To Clipboard.." puts such text on the
// clipboard; the Flame type goes through the generic options dialog.
TEST_F(TrackingUnderWine, TrackersExportAsAfterEffectsKeyframes) {
  const std::string fixture = WorkFolder() + "\\three.mtd", file = WorkFolder() + "\\shot.atd";
  ASSERT_TRUE(CopyFileA(VISTREL_TRACK_DATA "/three-trackers.mtd", fixture.c_str(), FALSE));
  DeleteFileA(file.c_str());
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
  HWND palette = WaitFor([this] { return Palette(); }, 10000);
  ASSERT_NE(palette, nullptr);
  SetWindowPos(palette, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  ChoosePaletteMenuItem(palette, 4);  // "Load All Trackers..."
  HWND open = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(open, nullptr) << "no open dialog";
  ASSERT_TRUE(AnswerFileDialog(open, fixture));
  // The kept file was made on a clip of another size: Keep same size.
  if (HWND resize = WaitFor(
          [&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Path Resize"); }, 5000)) {
    WaitForWindowToShow(resize);
    Chord({VK_RETURN});
    WaitFor([&] { return IsWindowVisible(resize) ? nullptr : palette; }, 5000);
  }
  ASSERT_NE(WaitFor([&] { return RowText(palette).empty() ? nullptr : palette; }, 10000), nullptr)
      << "no rows after the load";

  ChoosePaletteMenuItem(palette, 3);  // "Save All Trackers..."
  HWND save = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(save, nullptr) << "no save dialog";
  WaitForWindowToShow(save);
  // "Save as type": Vistrel, the separator, After Effects.
  ChooseSaveType(save, 2, ".atd");
  Shot("export-type");
  ASSERT_TRUE(AnswerFileDialog(save, file));

  HWND options = WaitFor([&] { return WindowTitled("Export to AfterEffects"); }, 10000);
  ASSERT_NE(options, nullptr) << "no options dialog";
  HWND rotation = WaitFor([&] { return VisibleChildTitled(options, "Rotation"); }, 5000);
  ASSERT_NE(rotation, nullptr) << ChildTexts(options);
  // No tracker is selected: the position takes the first with data, rotation/scale none.
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(rotation) ? nullptr : rotation; }, 5000), nullptr)
      << "rotation is offered without a second tracker";
  EXPECT_EQ(PopupItem(options, 3), 1);
  EXPECT_EQ(PopupItem(options, 5), 1);
  HWND second = nullptr;
  for (HWND p : VisibleChildren(options, "PopMenu"))
    if (SendMessageA(p, CB_GETCOUNT, 0, 0) == 5) second = p;
  ASSERT_NE(second, nullptr);
  // Up in the opened menu takes its last item: the third tracker.
  for (int tries = 0; tries < 3 && SendMessageA(second, CB_GETCURSEL, 0, 0) != 4; ++tries) {
    ClickButton(second);
    if (!WaitFor([] { return OpenMenuWindow(); }, 3000)) continue;
    Chord({VK_UP});
    Chord({VK_RETURN});
    WaitFor([&] { return OpenMenuWindow() ? nullptr : second; }, 3000);
  }
  ASSERT_EQ(SendMessageA(second, CB_GETCURSEL, 0, 0), 4) << "the third tracker was not chosen";
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(rotation) ? rotation : nullptr; }, 5000), nullptr)
      << "rotation stays disabled with a second tracker";
  HWND absolute = VisibleChildTitled(options, "Position (absolute)");
  ASSERT_NE(absolute, nullptr) << ChildTexts(options);
  ClickButton(absolute);
  EXPECT_NE(WaitFor(
                [&] {
                  return SendMessageA(absolute, BM_GETCHECK, 0, 0) == BST_CHECKED ? absolute
                                                                                  : nullptr;
                },
                5000),
            nullptr);
  HWND rate = WaitForField(options, "24.000");
  ASSERT_NE(rate, nullptr) << FieldTexts(options);
  Retype(rate, "30");
  WaitForWindowToShow(options);
  Shot("export-options");
  ClickButton(VisibleChildTitled(options, "OK"));
  ASSERT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES ? palette
                                                                                     : nullptr;
                },
                10000),
            nullptr)
      << "no " << file << "; " << ChildTexts(FindVisibleWindowOf(mVistrel, "#32770"));
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr) << "a message after the export";

  // The first tracker holds (10 f, f + 100) on frames 2 to 4, the third 2 pixels to its right:
  // frames 1 to 6 repeat the track's ends, the scale stays 100 and the rotation 0.
  std::string position, scale, rotationLines;
  for (int f = 1; f <= kFrames; ++f) {
    const int at = std::min(4, std::max(2, f));
    char line[96];
    std::snprintf(line, sizeof line, "\t%d\t%d.000\t%d.000\t\r\n", f, 10 * at, at + 100);
    position += line;
    std::snprintf(line, sizeof line, "\t%d\t100.000\t100.000\t\r\n", f);
    scale += line;
    std::snprintf(line, sizeof line, "\t%d\t0.000\t\r\n", f);
    rotationLines += line;
  }
  const std::string expected =
      "Adobe After Effects 4.0 Keyframe Data\r\n\r\n"
      "\tUnits Per Second\t30.000\r\n"
      "\tSource Width\t320\r\n"
      "\tSource Height\t240\r\n"
      "\tSource Pixel Aspect Ratio\t1.000\r\n"
      "\tComp Pixel Aspect Ratio\t1.000\r\n"
      "\r\n"
      "\r\nPosition\r\n\tFrame\tX pixels\tY pixels\t\r\n" +
      position + "\r\n" + "\r\nScale\r\n\tFrame\tX percent\tY percent\t\r\n" + scale +
      "\r\nRotation\r\n\tFrame\tDegrees\t\r\n" + rotationLines + "\r\n\r\nEnd of Keyframe Data\r\n";
  std::string written;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) written.append(buffer, n);
    std::fclose(in);
  }
  EXPECT_EQ(written, expected);

  // The same data for the clipboard: the dialog remembers 30 frames a second; taken with Enter,
  // relative to the current frame 1 and without a second tracker.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  ChoosePaletteMenuItem(palette, 5);  // "Export AE Data To Clipboard.."
  HWND copy = WaitFor([&] { return WindowTitled("Export tracker data"); }, 10000);
  ASSERT_NE(copy, nullptr) << "no options dialog for the clipboard";
  EXPECT_NE(WaitForField(copy, "30.000"), nullptr) << FieldTexts(copy);
  Shot("export-clipboard-options");
  ClickButton(VisibleChildTitled(copy, "OK"));
  ASSERT_NE(WaitFor([&] { return SystemClipboardText().empty() ? nullptr : palette; }, 10000),
            nullptr)
      << "nothing on the clipboard; " << ChildTexts(FindVisibleWindowOf(mVistrel, "#32770"));
  const std::string header = expected.substr(0, expected.find("\r\nPosition"));
  EXPECT_EQ(SystemClipboardText(),
            header + "\r\nAnchor Point\r\n\tFrame\tX pixels\tY pixels\t\r\n" + position + "\r\n" +
                "Position\r\n\tFrame\tX pixels\tY pixels\t\r\n"
                "\t1\t20.000\t102.000\t\r\n"
                "\r\n\r\nEnd of Keyframe Data\r\n");

  // Flame through the generic options dialog, taken as it opens: relative to frame 1, y upward,
  // in a file whose name gains ".ascii".
  const std::string flame = WorkFolder() + "\\shot.ftd";
  DeleteFileA((flame + ".ascii").c_str());
  ChoosePaletteMenuItem(palette, 3);  // "Save All Trackers..."
  save = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(save, nullptr) << "no save dialog";
  WaitForWindowToShow(save);
  ChooseSaveType(save, 4, ".ftd");
  ASSERT_TRUE(AnswerFileDialog(save, flame));
  HWND generic = WaitFor([&] { return WindowTitled("Export to Flame"); }, 10000);
  ASSERT_NE(generic, nullptr) << "no options dialog for Flame";
  EXPECT_NE(WaitForCaption(generic, "Stabilize (relative)"), nullptr) << ChildTexts(generic);
  EXPECT_EQ(FieldTexts(generic), "") << "the generic dialog has no number fields";
  WaitForWindowToShow(generic);  // the dialog and the windows under it painted
  Shot("export-generic-options");
  ClickButton(VisibleChildTitled(generic, "OK"));
  const std::string ascii = flame + ".ascii";
  ASSERT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA(ascii.c_str()) != INVALID_FILE_ATTRIBUTES ? palette
                                                                                      : nullptr;
                },
                10000),
            nullptr)
      << "no " << ascii << "; " << ChildTexts(FindVisibleWindowOf(mVistrel, "#32770"));
  WaitForProgramIdle(mVistrel);
  std::string lines;
  for (int f = 1; f <= kFrames; ++f) {
    const int at = std::min(4, std::max(2, f));
    char line[96];
    std::snprintf(line, sizeof line, "    %d.0 : +%d.000, %s%d.000\r\n", f, 10 * (at - 2),
                  at == 2 ? "+" : "-", at - 2);
    lines += line;
  }
  std::string flameText;
  if (FILE* in = std::fopen(ascii.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) flameText.append(buffer, n);
    std::fclose(in);
  }
  EXPECT_EQ(flameText, lines);
}

// A brush stroke recorded on frame 1 below the square, played over the in/out range with the
// Tool Options strip's "Autopaint with Tracker" on: the AutoPaint form ("Apply Track Data To
// AutoPaint") takes the tracked tracker with Enter, and each frame's stroke follows the square:
// on the last frame it lies (35, 15) from where it was drawn (build/autopaint.png).
TEST_F(TrackingUnderWine, AutopaintWithTrackerMovesTheRecordedStrokeWithTheSquare) {
  HWND palette = PlaceTracker();
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(StartTrack(), nullptr);
  ASSERT_TRUE(FinishTrack(palette));
  const auto floater = [this](const char* title, int command, int x, int y) {
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    HWND w = WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", title); }, 10000);
    if (w != nullptr)
      SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w != nullptr) WaitForWindowToShow(w);
    return w;
  };
  HWND tools = floater("Tools", 1790, 1100, 400);
  ASSERT_NE(tools, nullptr) << "no Tools palette";
  HWND options = floater("Tool Options", 1791, 640, 420);
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  const auto inWindow = [](HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
  };
  const auto clickAt = [](POINT p) {
    ArriveAt(p);
    MouseAt(p, MOUSEEVENTF_LEFTDOWN);
    MouseAt(p, MOUSEEVENTF_LEFTUP);
    WaitForForegroundToShow();
  };
  // The brush (column 1, row 3 of the Tools palette), pressed twice: the first click may only
  // bring the palette forward.
  clickAt(inWindow(tools, 4 + 28 + 14, 4 + 28 * 3 + 14));
  clickAt(inWindow(tools, 4 + 28 + 14, 4 + 28 * 3 + 14));
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
  WaitForWindowToShow(mWindow);
  for (int tries = 0; tries < 3 && FrameShown() != 1; ++tries) {
    Chord({VK_HOME});
    WaitFor([&] { return FrameShown() == 1 ? mWindow : nullptr; }, 3000);
  }
  ASSERT_EQ(FrameShown(), 1) << "Home did not go to the first frame";

  // The canvas's dark pixels below the square's path: the stroke's box there.
  const auto strokeBox = [this] {
    RECT box{kW, kH, -1, -1};
    const POINT from = OnCanvas(0, 160);
    HDC screen = GetDC(nullptr);
    for (int y = 0; y < kH - 160; y += 1)
      for (int x = 0; x < kW; ++x) {
        const COLORREF c = GetPixel(screen, from.x + x, from.y + y);
        if (std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 40) {
          box.left = std::min<LONG>(box.left, x);
          box.right = std::max<LONG>(box.right, x + 1);
          box.top = std::min<LONG>(box.top, y + 160);
          box.bottom = std::max<LONG>(box.bottom, y + 161);
        }
      }
    ReleaseDC(nullptr, screen);
    return box;
  };
  Chord({VK_SHIFT, 'R'});  // recording on
  WaitForForegroundToShow();
  Drag(POINT{40, 190}, POINT{120, 190});
  Chord({VK_SHIFT, 'R'});  // and off
  WaitForForegroundToShow();
  const RECT drawn = strokeBox();
  ASSERT_GT(drawn.right - drawn.left, 60) << "the brush painted no stroke";

  // "Autopaint with Tracker" (the first toggle, at (125, 2) of the strip's view at (104, 4)), then
  // "P".
  clickAt(inWindow(options, 104 + 125 + 8, 4 + 2 + 8));
  HWND form = nullptr;
  for (int tries = 0; tries < 3 && form == nullptr; ++tries) {
    clickAt(inWindow(options, 52 + 11, 4 + 10));
    form = WaitFor([this] { return WindowTitled("Apply Track Data To AutoPaint"); }, 4000);
  }
  if (form == nullptr) Shot("autopaint-no-form");
  ASSERT_NE(form, nullptr) << "P with Autopaint with Tracker on showed no AutoPaint form";
  WaitForWindowToShow(form);
  {
    RECT r{};
    GetWindowRect(form, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/autopaint.png", r));
  }
  Chord({VK_RETURN});
  ASSERT_NE(
      WaitFor([&] { return WindowTitled("Apply Track Data To AutoPaint") ? nullptr : mFrame; },
              10000),
      nullptr)
      << "the form stayed";
  WaitForProgramIdle(mVistrel, 30000);
  // The strokes are brushed through the frames under a progress window, which answers input
  // meanwhile (the program reads as idle): done once it has gone.
  ASSERT_NE(WaitFor([&] { return WindowTitled("Brushing") ? nullptr : mFrame; }, 60000), nullptr)
      << "the brushing did not end";
  WaitForProgramIdle(mVistrel, 30000);
  SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
  for (int tries = 0; tries < 3 && FrameShown() != kFrames; ++tries) {
    Chord({VK_END});
    WaitFor([&] { return FrameShown() == kFrames ? mWindow : nullptr; }, 3000);
  }
  ASSERT_EQ(FrameShown(), kFrames);
  WaitForWindowToShow(mWindow);
  Shot("autopainted-last-frame");
  const RECT last = strokeBox();
  EXPECT_NEAR(last.left - drawn.left, kStepX * (kFrames - 1), 1) << "the stroke did not follow";
  EXPECT_NEAR(last.top - drawn.top, kStepY * (kFrames - 1), 1);
  EXPECT_NEAR(last.right - last.left, drawn.right - drawn.left, 1);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
