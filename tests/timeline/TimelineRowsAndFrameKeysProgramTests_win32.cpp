// The real program under Wine on a desktop of its own, on a project of one layer of a clip in a
// 100-frame composition: the layer's row opened shows its transform as anchor point, position,
// scale (the row with the padlock) and rotation under it (build/rows-transform.png); the
// rotation's degrees field, clicked, takes digits and refuses a letter, shows the field's
// background while it has the keys (build/rows-field.png), and a click elsewhere commits what
// was typed, one undo step. In the composition window Home and End go to the ends of its loaded
// frames and with Shift to the in and out points that '-' and '+' set, read from the window's frame
// pane (build/rows-frame-keys.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/timeline/PlateProject_win32.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelTimelineRows";
constexpr char kDesktopSize[] = "1280x1024";
// The names column's width, asked of the window once its time column shows.
int gOutline = CLayerTimelineTable::kOutlineWidth;
constexpr SInt32 kDuration = 100;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/timelinerows")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

class TimelineRowsUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    std::string why;
    try {
      ASSERT_TRUE(WritePlateProject(WorkFolder(), "rows.cpj", kDuration, &why)) << why;
    } catch (const LException& e) {
      FAIL() << why << ": " << e.what();
    }
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\rows.cpj", WorkFolder().c_str(), mPalettes);
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mComp = WaitFor([&] { return FindChildTitled(mClient, "Comp 1"); }, 20000);
    ASSERT_NE(mComp, nullptr) << "no composition window";
    mTimeline = WaitFor([&] { return FindChildTitled(mClient, "Timeline: Comp 1"); }, 20000);
    ASSERT_NE(mTimeline, nullptr) << "no timeline window";
    // The saved layout is put back after the window opens.
    RECT placed{}, current{};
    for (int still = 0; still < 4; Sleep(250)) {  // polling steps until it stays put
      GetWindowRect(mTimeline, &current);
      still = EqualRect(&current, &placed) ? still + 1 : 0;
      placed = current;
    }
    ASSERT_TRUE(ExpandTimeline(mTimeline)) << "Expand/Contract View showed no time column";
    gOutline = TimelineNamesWidth(mTimeline);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      if (mFrame) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }

  // Rows have heights of their own: their places are read from the window.
  int Middle(int row) const { return TimelineRowMiddle(mTimeline, row); }
  COLORREF At(int x, int y) const {
    const POINT p = ScreenPointOf(mTimeline, POINT{x, y});
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  }
  // Where the row's value text has ink: a sum that changes with what it says.
  long ValueSignature(int row) const {
    long sum = 0;
    const int middle = Middle(row);
    for (int y = middle - 6; y < middle + 6; ++y)
      for (int x = gOutline - 90; x < gOutline - 6; ++x) {
        const COLORREF c = At(x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100) sum += long(x) * 64 + y;
      }
    return sum;
  }
  // A locked pair's padlock, shut, at the pixel the row draws its body with.
  bool PadlockShut(int row) const {
    const int x = gOutline - TimelineWindow::kValueMargin - 2 * TimelineWindow::kPairFieldWidth -
                  TimelineWindow::kLockGap - TimelineWindow::kLockSize / 2;
    return At(x, Middle(row) + 2) == RGB(50, 50, 50);
  }
  HWND ValueField() const {
    HWND field = FindWindowExA(mTimeline, nullptr, "EDIT", nullptr);
    return field != nullptr && IsWindowVisible(field) ? field : nullptr;
  }
  void ClickTimeline(int x, int y) {
    ClickAt(ScreenPointOf(mTimeline, POINT{x, y}));
    WaitForWindowToShow(mTimeline);
  }
  void Shot(HWND window, const std::string& name) {
    WaitForWindowToShow(window);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + name, r)) << name;
  }
  // The frame pane's number at the foot of the composition window, or -1.
  int FrameShown() const {
    for (HWND w : VisibleChildren(mComp, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  }
  // The composition window in front, with the keys.
  void FrontComp() {
    SetForegroundWindow(mFrame);
    RECT r{};
    GetWindowRect(mComp, &r);
    ClickAt(POINT{r.left + 40, r.top + 8});  // its title bar, as a user brings it forward
    WaitForWindowToTake(mComp);
  }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mComp = nullptr, mTimeline = nullptr;
  StartPalettes mPalettes = StartPalettes::Hidden;
};

// The in and out keys reach the player palette: it is there, as at a user's first start.
class FrameKeysUnderWine : public TimelineRowsUnderWine {
 protected:
  FrameKeysUnderWine() { mPalettes = StartPalettes::AsAUser; }
};

// Rows once the layer's row is open: Plate, Mattes, Effects, Properties, Anchor Point, Position,
// Scale (7), Rotation (8), Opacity (9).
constexpr int kScaleRow = 7, kRotationRow = 8, kOpacityRow = 9;

TEST_F(TimelineRowsUnderWine, TheScaleRowLiesAboveTheRotationsWhoseFieldTakesDigitsAndCommits) {
  const long closed = ValueSignature(kOpacityRow);
  for (int attempt = 0; attempt < 3 && ValueSignature(kOpacityRow) == closed; ++attempt) {
    ClickTimeline(6, Middle(1));
    WaitUntil([&] { return ValueSignature(kOpacityRow) != closed; }, 3000);
  }
  ASSERT_NE(ValueSignature(kOpacityRow), closed) << "the layer's row did not open";
  Shot(mTimeline, "rows-transform.png");
  EXPECT_TRUE(PadlockShut(kScaleRow)) << "row 7, under the position, is not the locked scale";
  EXPECT_FALSE(PadlockShut(kRotationRow)) << "row 8 shows a padlock";
  EXPECT_FALSE(PadlockShut(kScaleRow - 1)) << "the position's row shows a padlock";

  // The rotation's degrees field (the right one of its two), made the keyboard target by a click.
  const int degrees = gOutline - TimelineWindow::kValueMargin - 10;
  const long before = ValueSignature(kRotationRow);
  HWND field = nullptr;
  for (int attempt = 0; attempt < 3 && field == nullptr; ++attempt) {
    ClickTimeline(degrees, Middle(kRotationRow));
    field = WaitFor([&] { return ValueField(); }, 3000);
  }
  ASSERT_NE(field, nullptr) << "a click on the rotation's degrees opened no field";
  RECT box{};
  GetWindowRect(field, &box);
  POINT top{box.left, box.top};
  ScreenToClient(mTimeline, &top);
  const TimelineRowBand band = TimelineRowAt(mTimeline, kRotationRow);
  EXPECT_EQ(top.y, band.top + (band.height - 1 - TimelineWindow::kValueFieldHeight) / 2)
      << "the field is not on its row";
  EXPECT_EQ(FieldText(field), "0.0");
  // The decimal key filter: a letter is refused (the selected text stays), digits go in.
  Chord({'A'});
  WaitForWindowToTake(mTimeline);
  EXPECT_EQ(FieldText(field), "0.0") << "the field took a letter";
  TypeDigits("45");
  WaitForWindowToShow(mTimeline);
  EXPECT_EQ(FieldText(field), "45");
  // With the keys the field is white (UI colour 32) left of its right-aligned text.
  {
    const POINT inside{box.left + 3, (box.top + box.bottom) / 2};
    HDC screen = GetDC(nullptr);
    const COLORREF back = GetPixel(screen, inside.x, inside.y);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(back, RGB(255, 255, 255)) << "the field's background with the keys";
  }
  Shot(mTimeline, "rows-field.png");

  // A click below the rows takes the keys from the field: the typed 45 degrees go in.
  ClickTimeline(200, Middle(12));
  EXPECT_EQ(ValueField(), nullptr) << "the field stayed open";
  EXPECT_TRUE(WaitUntil([&] { return ValueSignature(kRotationRow) != before; }, 5000))
      << "leaving the field did not commit the typed rotation";
  const long turned = ValueSignature(kRotationRow);
  SetForegroundWindow(mTimeline);
  WaitForWindowToTake(mTimeline);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return ValueSignature(kRotationRow) == before; }, 5000))
      << "Ctrl+Z did not take the rotation back";
  EXPECT_NE(turned, before);
}

TEST_F(FrameKeysUnderWine, HomeAndEndGoToTheLoadedEndsAndWithShiftToTheInAndOutPoints) {
  FrontComp();
  const auto shows = [&](int frame) { return WaitUntil([&] { return FrameShown() == frame; }); };
  // Home first: wherever the project left it, frame 1 of the loaded frames (all of them).
  Chord({VK_HOME});
  ASSERT_TRUE(shows(1)) << "Home shows frame " << FrameShown();
  Chord({VK_END});
  EXPECT_TRUE(shows(kDuration)) << "End shows frame " << FrameShown();
  // The in point at frame 5 and the out point at frame 9, set by '-' and '+' on the way there.
  Chord({VK_HOME});
  ASSERT_TRUE(shows(1));
  for (int step = 0; step < 4; ++step) Chord({'X'});
  ASSERT_TRUE(shows(5)) << "four X from frame 1 show frame " << FrameShown();
  Chord({VK_OEM_MINUS});
  for (int step = 0; step < 4; ++step) Chord({'X'});
  ASSERT_TRUE(shows(9)) << "four X from frame 5 show frame " << FrameShown();
  Chord({VK_OEM_PLUS});  // "=", the out point as "+"
  const struct {
    std::vector<WORD> keys;
    int frame;
  } cases[] = {
      {{VK_HOME}, 1},
      {{VK_SHIFT, VK_END}, 9},
      {{VK_END}, kDuration},
      {{VK_SHIFT, VK_HOME}, 5},
  };
  for (const auto& c : cases) {
    Chord(c.keys);
    EXPECT_TRUE(shows(c.frame)) << c.keys.size() << " keys ending " << c.keys.back() << ": frame "
                                << FrameShown() << ", not " << c.frame;
  }
  // Clear of the palettes, so the screenshot shows its frame pane.
  SetWindowPos(mComp, nullptr, 600, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Shot(mComp, "rows-frame-keys.png");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
