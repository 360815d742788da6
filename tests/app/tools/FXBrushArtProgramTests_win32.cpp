// The FX Brush Settings dialog's artwork in the real program under Wine, on a 1024 x 768 desktop
// of its own, opened with the keys F and F9 and driven with real input (SendInput): the rows'
// signs beside the rows and the try-out pad's backdrop are on the screen in their colours, and a
// stroke dragged on the pad after a size typed into the dialog is as thick as that size, thin
// for a small one, thick for a large one, over the backdrop.
// Screenshots: fxart-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelFXBrushArt";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/fxart-program")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Where the dialog puts its panes (client coordinates): the signs' picture and the pad.
constexpr POINT kSigns{7, 6};
constexpr int kSignsWidth = 64, kSignsHeight = 298;
constexpr POINT kPad{319, 8};
constexpr int kPadWidth = 192, kPadHeight = 160;

// A point of the artwork and the colour it shows there (0xRRGGBB), inside its shape by a few
// pixels either way so that no rounding of a shape's edge moves it.
struct Sample {
  const char* what;
  int h, v;
  unsigned rgb;
};

// The signs, from the picture's top left.
const Sample kSignSamples[] = {
    {"the pattern's tinted dot", 24, 20, 0x3366CC},
    {"the red swatch", 15, 51, 0xCC3333},
    {"the green swatch", 26, 51, 0x339944},
    {"the blue swatch", 37, 51, 0x3366CC},
    {"the darkest opacity square", 11, 87, 0x222222},
    {"the faintest opacity square", 41, 87, 0xDDDDDD},
    {"the largest size dot", 36, 119, 0x3366CC},
    {"the feather's middle", 27, 185, 0x333333},
    {"the diffused dab", 18, 219, 0x222222},
};

// The backdrop, from the pad's top left (the 117 x 125 picture centred on the 192 x 160 pad
// starts at 37 or 38, 17 or 18).
const Sample kPadSamples[] = {
    {"white beside the backdrop", 6, 6, 0xFFFFFF},
    {"white below it", 186, 154, 0xFFFFFF},
    {"the sky's top band", 60, 22, 0xB0D0F0},
    {"the sun", 128, 40, 0xFFD240},
    {"the roof", 110, 97, 0xB83028},
    {"the house's wall", 104, 104, 0xF4ECDC},
    {"the door", 110, 112, 0x553A22},
    {"a tree's crown", 52, 95, 0x1E5C2A},
    {"the near hill", 140, 138, 0x4C9A3C},
};

// What a field of the program holds: asked of the field itself, as another process's edit text
// is not among the window texts the system keeps.
std::string FieldText(HWND field) {
  char text[256] = {};
  SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

unsigned Rgb(unsigned screenPixel) { return screenPixel & 0xFFFFFF; }

std::string Hex(unsigned rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

// Channels each within 8 of the wanted one: the screen may be of fewer bits a channel.
bool Near(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
  return true;
}

class FXBrushArtUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program())) << GetLastError();
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), std::string(), WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    WaitForProgramIdle(mVistrel, 5000);
  }
  void TearDown() override {
    if (mDialog != nullptr && IsWindowVisible(mDialog))
      PostMessageA(mDialog, WM_COMMAND, MAKEWPARAM(901, 0), 0);
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (mVistrel.WaitForExit(kStartTimeoutMs) == STILL_ACTIVE)
        TerminateProcess(mVistrel.info.hProcess, 1);
    }
  }

  // F makes the FX brush current; F9 asks for its options. A lost key is pressed again.
  HWND OpenSettings() {
    RECT frame{};
    GetWindowRect(mFrame, &frame);
    Click((frame.left + frame.right) / 2, frame.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    auto dialog = [this] {
      return FindVisibleWindowOf(mVistrel, "LDialogClass", "FX Brush Settings");
    };
    for (int i = 0; i < 3 && dialog() == nullptr; ++i) {
      Chord({'F'});
      WaitForProgramIdle(mVistrel, 3000);
      Chord({VK_F9});
      WaitFor(dialog, 5000);
    }
    mDialog = dialog();
    if (mDialog != nullptr) WaitForWindowToShow(mDialog);
    return mDialog;
  }

  RECT ScreenRect(POINT clientTopLeft, int width, int height) const {
    const POINT at = ScreenPointOf(mDialog, clientTopLeft);
    return RECT{at.x, at.y, at.x + width, at.y + height};
  }
  RECT Pad() const { return ScreenRect(kPad, kPadWidth, kPadHeight); }
  std::vector<unsigned> PadPixels() const { return ScreenAreaPixels(Pad()); }

  void Shot(const std::string& name) {
    WaitForWindowToShow(mDialog);
    RECT r{};
    GetWindowRect(mDialog, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/fxart-" + name + ".png", r)) << name;
  }

  // The dialog's edit field whose frame holds `client`, enabled or not; null for none.
  HWND FieldAt(POINT client) const {
    HWND w = ChildWindowFromPointEx(mDialog, client, CWP_SKIPINVISIBLE);
    char name[32] = {};
    if (w != nullptr) GetClassNameA(w, name, sizeof name);
    return lstrcmpiA(name, "Edit") == 0 ? w : nullptr;
  }
  // Types `digits` over what the dialog's field at `client` (its middle) holds.
  void TypeInto(POINT client, const std::string& digits) {
    HWND field = FieldAt(client);
    ASSERT_NE(field, nullptr) << "no field at " << client.x << ", " << client.y;
    ClickAt(ScreenPointOf(mDialog, client));
    WaitForWindowToTake(mDialog);
    Chord({VK_END});
    for (int i = 0; i < 4; ++i) Chord({VK_BACK});
    TypeDigits(digits);
    WaitForWindowToTake(mDialog);
    EXPECT_TRUE(WaitUntil([&] { return FieldText(field) == digits; }, 3000))
        << "the field at " << client.x << ", " << client.y << " reads " << FieldText(field);
  }
  // Both ends of a row's number when its end B takes one (its source is not constant).
  void SetRow(int top, const std::string& digits) {
    TypeInto(POINT{128 + 17, top + 7}, digits);
    HWND endB = FieldAt(POINT{180 + 17, top + 7});
    if (endB != nullptr && IsWindowEnabled(endB)) TypeInto(POINT{180 + 17, top + 7}, digits);
  }

  // A stroke dragged along the pad's row 60 from h 40 to h 150 with the size typed first; the
  // rows of the pad's column 95 it changed.
  int StrokeThickness(const std::string& size) {
    SetRow(93, "100");  // opacity
    SetRow(123, size);
    const std::vector<unsigned> before = PadPixels();
    const POINT left = ScreenPointOf(mDialog, POINT{kPad.x + 40, kPad.y + 60});
    const POINT right = ScreenPointOf(mDialog, POINT{kPad.x + 150, kPad.y + 60});
    DragAt(left, right);
    EXPECT_TRUE(WaitForScreenChange(Pad(), before, 8000)) << "the drag left the pad as it was";
    WaitForWindowToTake(mDialog);
    WaitForSettledScreen(Pad(), 4000);
    const std::vector<unsigned> after = PadPixels();
    int rows = 0;
    for (int v = 0; v < kPadHeight; ++v)
      rows += after[size_t(v) * kPadWidth + 95] != before[size_t(v) * kPadWidth + 95];
    // The stroke goes over the backdrop: far from it the backdrop is as it was.
    EXPECT_EQ(after[size_t(150) * kPadWidth + 95], before[size_t(150) * kPadWidth + 95]);
    return rows;
  }

  void ClearPad(const std::vector<unsigned>& backdrop) {
    for (int i = 0; i < 3 && PadPixels() != backdrop; ++i) {
      ClickAt(ScreenPointOf(mDialog, POINT{458 + 26, 176 + 8}));
      WaitForWindowToTake(mDialog);
      WaitUntil([&] { return PadPixels() == backdrop; }, 4000);
    }
    EXPECT_TRUE(PadPixels() == backdrop) << "Clear did not bring the backdrop back";
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mDialog = nullptr;
};

TEST_F(FXBrushArtUnderWine, TheSignsAndTheBackdropShowAndAStrokeFollowsTheTypedSize) {
  ASSERT_NE(OpenSettings(), nullptr) << "F9 with the FX brush opened no FX Brush Settings";
  Shot("dialog");

  const std::vector<unsigned> signs =
      ScreenAreaPixels(ScreenRect(kSigns, kSignsWidth, kSignsHeight));
  ASSERT_EQ(signs.size(), size_t(kSignsWidth) * kSignsHeight);
  for (const Sample& s : kSignSamples) {
    const unsigned got = Rgb(signs[size_t(s.v) * kSignsWidth + s.h]);
    EXPECT_TRUE(Near(got, s.rgb)) << s.what << " at " << s.h << ", " << s.v << ": " << Hex(got)
                                  << ", " << Hex(s.rgb) << " wanted";
  }
  // Beside the signs (right of the swatches, above the labels' column) the dialog face shows.
  const unsigned face = Rgb(signs[size_t(70) * kSignsWidth + 50]);
  size_t drawn = 0;
  for (unsigned p : signs) drawn += Rgb(p) != face;
  EXPECT_GT(drawn, 1500u) << "the signs' column is nearly blank";

  const std::vector<unsigned> backdrop = PadPixels();
  ASSERT_EQ(backdrop.size(), size_t(kPadWidth) * kPadHeight);
  for (const Sample& s : kPadSamples) {
    const unsigned got = Rgb(backdrop[size_t(s.v) * kPadWidth + s.h]);
    EXPECT_TRUE(Near(got, s.rgb)) << s.what << " at " << s.h << ", " << s.v << ": " << Hex(got)
                                  << ", " << Hex(s.rgb) << " wanted";
  }

  const int thin = StrokeThickness("4");
  Shot("thin-stroke");
  ClearPad(backdrop);
  const int thick = StrokeThickness("40");
  Shot("thick-stroke");
  EXPECT_GE(thin, 2) << "a size 4 stroke changed " << thin << " rows of the pad's column";
  EXPECT_LE(thin, 12) << "a size 4 stroke changed " << thin << " rows of the pad's column";
  EXPECT_GE(thick, 28) << "a size 40 stroke changed " << thick << " rows of the pad's column";
  ClearPad(backdrop);

  for (int i = 0; i < 3 && IsWindowVisible(mDialog); ++i) {
    Chord({VK_ESCAPE});
    WaitUntil([this] { return !IsWindowVisible(mDialog); }, 4000);
  }
  EXPECT_FALSE(IsWindowVisible(mDialog)) << "Escape left the FX Brush Settings up";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
