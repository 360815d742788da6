// The Remove Dirt dialog of the real program under Wine, on a desktop of its own, driven with real
// input: the eyedropper button clicked, then the real button pressed on the clip window and
// dragged to a known pixel. The colour fields and the swatch must show that pixel's colour, OK
// must repair the in/out range as the engine repairs it with that colour, and one undo takes it
// back. Screenshots go to build/dirt-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "imageops/filters/DirtRemoval.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelDirt";
constexpr char kDesktopSize[] = "1280x1024";
constexpr char kDialogTitle[] = "Dirt Removal";

// The dialog's layout, in its client coordinates: the fields' origins, the swatch's middle and
// the buttons'.
constexpr POINT kRadiusField{196, 38}, kRedField{154, 64}, kGreenField{234, 64},
    kBlueField{308, 64};
constexpr POINT kSwatch{174, 104}, kEyedropper{218, 104}, kOKButton{312, 177};

std::string WorkFolder() { return FullPath(kShotFolder + "/dirt"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) { SaveScreenShot(kPngFolder + "/dirt-" + name + ".png"); }

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

// ---- what the screen shows

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(c));
  return text;
}

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// A real click into a field, the caret to its end, its text taken back and the new one typed.
void Retype(HWND dialog, POINT field, const std::string& text) {
  ClickAt(ScreenPointOf(dialog, POINT{field.x + 18, field.y + 9}));
  for (int i = 0; i < 4; ++i) Chord({VK_RIGHT});
  for (int i = 0; i < 4; ++i) Chord({VK_BACK});
  for (char c : text) Chord({WORD(c)});
}

// ---- the frames as the engine repairs them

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

class DirtDialogUnderWine : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 120, kFrames = 4, kIn = 2, kOut = 3;

  void SetUp() override {
    ASSERT_TRUE(CopyProgram());
    ASSERT_TRUE(
        WriteClipProject(WorkFolder(), "dirt.cpj", "dirt.vraw", kW, kH, kFrames, kIn, kOut));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\dirt.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([this] { return FindChildTitled(mClient, "dirt.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << ChildTexts(FindDialogOf(mVistrel));
    Activate();
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindWindowA(nullptr, kDialogTitle)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      EXPECT_EQ(QuitAnsweringNo(mVistrel, mFrame, 4), 0u);
    }
  }

  // The program in front with the clip window active, so that keys reach it.
  void Activate() {
    RECT r;
    GetWindowRect(mFrame, &r);
    ClickAt(POINT{(r.left + r.right) / 2, r.top + 12});
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    WaitForWindowToShow(mWindow);
  }

  // Calculate > Noise Filters > Remove Dirt... on the in point.
  HWND OpenDirtDialog() {
    // Each key waits for the menu it opens.
    Chord({VK_SHIFT, VK_HOME});
    WaitForProgramIdle(mVistrel, 5000);
    Chord({VK_MENU, 'A'});
    WaitForProgramIdle(mVistrel, 5000);
    Chord({'N'});
    WaitForProgramIdle(mVistrel, 5000);
    Chord({'D'});
    HWND dialog = WaitFor([] { return FindWindowA(nullptr, kDialogTitle); }, 10000);
    if (dialog != nullptr) WaitForWindowToShow(dialog);
    return dialog;
  }

  // The canvas's pixels that differ from the frame as wanted (a canvas pixel is an image pixel
  // at zoom 1); the first one described.
  int WrongPixels(const Frame& want, std::string* first) {
    RECT c;
    GetClientRect(mWindow, &c);
    const int w = std::min<int>(kW, c.right - 16), h = std::min<int>(kH, c.bottom - 32);
    HDC screen = GetDC(nullptr);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const POINT s = ScreenPointOf(mWindow, POINT{x, y});
        const UInt8* p = &want[(size_t(y) * kW + x) * 4];
        const COLORREF got = GetPixel(screen, s.x, s.y), expected = RGB(p[2], p[1], p[0]);
        if (got != expected && wrong++ == 0)
          *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(got) +
                   ", expected " + Hex(expected);
      }
    ReleaseDC(nullptr, screen);
    return wrong;
  }
  int WaitForCanvas(const Frame& want, std::string* first) {
    int wrong = 0;
    WaitFor(
        [&] {
          wrong = WrongPixels(want, first);
          return wrong == 0 ? mWindow : nullptr;
        },
        8000);
    return wrong;
  }
  // Home and End show the frames outside the in/out range as the footage; Shift+Home goes to the
  // in point and X steps through the range, which must show `inside`.
  void CheckFrames(const std::function<Frame(int)>& inside, const std::string& what) {
    auto check = [&](int frame, const Frame& want) {
      std::string first;
      EXPECT_EQ(WaitForCanvas(want, &first), 0) << what << ", frame " << frame << ": " << first;
    };
    Chord({VK_HOME});
    check(1, FramePixels(kW, kH, 1));
    Chord({VK_SHIFT, VK_HOME});
    for (int frame = kIn; frame <= kOut; ++frame) {
      check(frame, inside(frame));
      Chord({'X'});
    }
    Chord({VK_END});
    check(kFrames, FramePixels(kW, kH, kFrames));
  }

  // The dialog's red, green and blue fields and its swatch show the colour.
  static void ExpectColourShown(HWND dialog, const UInt16 rgb[3], const std::string& what) {
    const POINT kFields[3] = {kRedField, kGreenField, kBlueField};
    for (int i = 0; i < 3; ++i) {
      const std::string want = std::to_string(rgb[i]);
      WaitFor([&] { return FieldTextAt(dialog, kFields[i]) == want ? dialog : nullptr; }, 8000);
      EXPECT_EQ(FieldTextAt(dialog, kFields[i]), want) << what << ": the field at " << kFields[i].x;
    }
    const COLORREF swatch = RGB(rgb[0], rgb[1], rgb[2]);
    WaitFor(
        [&] { return ScreenPixel(ScreenPointOf(dialog, kSwatch)) == swatch ? dialog : nullptr; },
        8000);
    EXPECT_EQ(Hex(ScreenPixel(ScreenPointOf(dialog, kSwatch))), Hex(swatch))
        << what << ": the swatch";
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
  HWND mWindow = nullptr;
};

// The tolerance (selected when the dialog opens) and the radius typed; a colour chosen in the
// picker the swatch opens, then the eyedropper button clicked, the real button pressed on the
// canvas away from the wanted pixel and dragged onto it: the colour fields and the swatch show the
// in point's pixel there, and OK repairs both frames of the in/out range as the engine's Blend does
// with that colour (a block of dirt in one frame, a column in the other); one Ctrl+Z brings the
// footage back.
TEST_F(DirtDialogUnderWine, TheEyedropperTakesTheDirtColourFromTheCanvas) {
  constexpr SInt32 kTolerance = 30, kRadius = 3;
  constexpr POINT kPicked{40, 30};
  SetGWorldBudgetForTesting(64u << 20);
  const imageops::DirtColour colour{Red(kPicked.x, kPicked.y, kIn), Green(kPicked.x, kPicked.y),
                                    Blue(kPicked.x, kPicked.y)};
  const auto repaired = [&](int frame) {
    const GrPortPtr port = PortOf(FramePixels(kW, kH, frame), kW, kH);
    const GrPortPtr copy = PortOf(FramePixels(kW, kH, frame), kW, kH);
    imageops::RepairDirtBlend32(copy, copy, port, kRadius, kTolerance, colour);
    return PixelsOf(port);
  };
  for (int frame = kIn; frame <= kOut; ++frame)
    ASSERT_NE(repaired(frame), FramePixels(kW, kH, frame)) << "frame " << frame << " keeps it";

  HWND dialog = OpenDirtDialog();
  ASSERT_NE(dialog, nullptr) << "Remove Dirt... brought no dialog";
  for (char c : std::to_string(kTolerance)) Chord({WORD(c)});
  Retype(dialog, kRadiusField, std::to_string(kRadius));

  // The swatch's click opens the colour picker; its red, green and blue fields typed over (reached
  // by their labels' keys) and Return: the dialog's fields and its swatch show the chosen colour.
  const UInt16 kChosen[3] = {40, 200, 90};
  ClickAt(ScreenPointOf(dialog, kSwatch));
  HWND picker = WaitFor(
      [&] {
        HWND box = FindVisibleWindowOf(mVistrel, "#32770");
        return box != dialog ? box : nullptr;
      },
      10000);
  ASSERT_NE(picker, nullptr) << "a click on the swatch opened no colour picker";
  WaitForWindowToShow(picker);
  const WORD kLabelKeys[3] = {'R', 'G', 'B'};
  for (int channel = 0; channel < 3; ++channel) {
    ASSERT_NE(GetDlgItem(picker, 706 + channel), nullptr) << "no field " << 706 + channel;
    Chord({VK_MENU, kLabelKeys[channel]});
    WaitForWindowToTake(picker);
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    for (char digit : std::to_string(kChosen[channel])) Chord({WORD(digit)});
    WaitForWindowToTake(picker);
  }
  Shot("picker");
  Chord({VK_RETURN});
  ASSERT_NE(WaitFor([picker] { return IsWindow(picker) ? nullptr : HWND(1); }, 5000), nullptr)
      << "the picker stayed up";
  ExpectColourShown(dialog, kChosen, "after the picker");

  ClickAt(ScreenPointOf(dialog, kEyedropper));
  const POINT start = ScreenPointOf(mWindow, POINT{kPicked.x + 30, kPicked.y + 20});
  const POINT target = ScreenPointOf(mWindow, kPicked);
  ASSERT_EQ(ScreenPixel(target), RGB(colour.red, colour.green, colour.blue))
      << "the canvas does not show the in point there";
  // The eyedropper's loop polls the button and the pointer and takes no messages: the pauses are
  // the hand's time, the pointer at rest before the press, the press held before it moves, the
  // last place held before the release.
  MouseAt(start);
  Sleep(300);  // the pointer at rest before the press
  MouseAt(start, MOUSEEVENTF_LEFTDOWN);
  Sleep(200);  // the press held before the moves
  for (int i = 1; i <= 10; ++i)
    MouseAt(
        POINT{start.x + (target.x - start.x) * i / 10, start.y + (target.y - start.y) * i / 10});
  Sleep(400);  // the last place held for the loop's poll before the release
  MouseAt(target, MOUSEEVENTF_LEFTUP);
  WaitForProgramIdle(mVistrel, 5000);

  const UInt16 kPickedColour[3] = {colour.red, colour.green, colour.blue};
  ExpectColourShown(dialog, kPickedColour, "after the eyedropper");
  Shot("picked");

  ClickAt(ScreenPointOf(dialog, kOKButton));
  ASSERT_NE(WaitFor([] { return FindWindowA(nullptr, kDialogTitle) ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "OK left the dialog open";
  WaitForProgramIdle(mVistrel);
  WaitForWindowToShow(mWindow);
  Activate();
  Chord({VK_SHIFT, VK_HOME});
  Shot("repaired");
  CheckFrames(repaired, "after OK");
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  WaitForWindowToShow(mWindow);
  CheckFrames([](int frame) { return FramePixels(kW, kH, frame); }, "after one undo");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
