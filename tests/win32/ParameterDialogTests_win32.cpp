// The effect parameter dialog's preview as a real window under Wine: the picture of the source
// frame shown through the chosen effect, and shown anew as the user moves a slider with real input.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/movie/Components.h"
#include "platform/movie/Effects.h"
#include "platform/toolbox/Pictures.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "win32/ParameterDialog_win32.h"

namespace {

OSErr gResult = noErr;

void Callback(EventRecord* event, QTParameterDialog dialog, SInt16 item) {
  QTParamDialogEventRecord r{event, dialog, item};
  QTStandardParameterDialogDoAction(dialog, pdActionModelessCallback, &r);
  gResult = QTIsStandardParameterDialogEvent(event, dialog);
}

// A 64 x 48 picture: red on the left, green on the right.
PicHandle SourcePicture() {
  std::vector<UInt8> pixels(64 * 48 * 4);
  const Rect all{0, 0, 48, 64};
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  GWorldPtr world = nullptr;
  NewGWorldFromPtr(&world, k32BGRAPixelFormat, &all, nullptr, nullptr, 0,
                   reinterpret_cast<Ptr>(pixels.data()), 64 * 4);
  SetGWorld(world, nullptr);
  PicHandle pic = OpenPicture(&all);
  const RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0};
  const Rect left{0, 0, 48, 32}, right{0, 32, 48, 64};
  RGBForeColor(&red);
  PaintRect(&left);
  RGBForeColor(&green);
  PaintRect(&right);
  ClosePicture();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  return pic;
}

// The screen colour (0xRRGGBB) at a point of the dialog's client area.
uint32_t ShownAt(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  const RECT one{p.x, p.y, p.x + 1, p.y + 1};
  const std::vector<uint32_t> pixel = ReadScreenPixels(one);
  return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
}

// Null events until `done` holds or the time is up.
template <typename Done>
bool RunUntil(Done done, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    RunParameterDialogEvents();
    if (done()) return true;
  }
  return done();
}

TEST(ParameterDialogUnderWine, PreviewShowsTheEffectOnTheSourceAsTheSliderMoves) {
  InstallWin32ParameterDialog();
  QTAtomContainer list = nullptr, description = nullptr;
  ASSERT_EQ(QTGetEffectsList(&list, 1, 1, 0), noErr);
  ASSERT_EQ(QTNewAtomContainer(&description), noErr);
  QTParameterDialog dialog = 0;
  ASSERT_EQ(QTCreateStandardParameterDialog(list, description, 0, &dialog), noErr);
  ASSERT_EQ(SetParameterDialogCallback(dialog, Callback), noErr);
  PicHandle source = SourcePicture();
  QTParamPreviewRecord preview{1, source};
  ASSERT_EQ(QTStandardParameterDialogDoAction(dialog, pdActionSetPreviewPicture, &preview), noErr);

  HWND window = nullptr;
  RunUntil([&] { return (window = FindWindowA(nullptr, "Video Effect")) != nullptr; }, 5000);
  ASSERT_NE(window, nullptr) << "no dialog";
  // The preview (168 x 126 from (360, 12)) holds the 64 x 48 picture scaled to 168 x 126: its
  // left half red, its right half green, unchanged by Brightness and Contrast at 0 and 0.
  constexpr int kLeftX = 360 + 40, kRightX = 360 + 128, kY = 12 + 63;
  EXPECT_TRUE(RunUntil([&] { return ShownAt(window, kLeftX, kY) == 0xFF0000u; }, 5000))
      << std::hex << ShownAt(window, kLeftX, kY);
  EXPECT_EQ(ShownAt(window, kRightX, kY), 0x00FF00u);

  // Brightness to its end with a click on its slider and End: red and green go white.
  // A loaded machine may give the dialog the keys after the End went by: the click goes again.
  bool white = false;
  for (int attempt = 0; attempt < 3 && !white; ++attempt) {
    ClickAt(ScreenPointOf(window, POINT{242, 44}));
    RunUntil([] { return false; }, 300);
    Chord({VK_END});
    white = RunUntil([&] { return ShownAt(window, kLeftX, kY) == 0xFFFFFFu; }, 5000);
  }
  EXPECT_TRUE(white) << std::hex << ShownAt(window, kLeftX, kY);
  EXPECT_EQ(ShownAt(window, kRightX, kY), 0xFFFFFFu);
  // A page back: the value shown beside the slider lifts the other channels by 255 x value / 100.
  Chord({VK_PRIOR});
  char shown[16] = {};
  RunUntil(
      [&] {
        GetWindowTextA(GetDlgItem(window, 300), shown, sizeof shown);
        return std::string(shown) != "100";
      },
      5000);
  const int brightness = std::atoi(shown);
  ASSERT_GT(brightness, 0) << shown;
  ASSERT_LT(brightness, 100) << shown;
  const uint32_t lift = uint32_t((255 * brightness + 50) / 100);
  EXPECT_TRUE(
      RunUntil([&] { return ShownAt(window, kLeftX, kY) == (0xFF0000u | lift << 8 | lift); }, 5000))
      << std::hex << ShownAt(window, kLeftX, kY) << " at brightness " << std::dec << brightness;
  EXPECT_EQ(ShownAt(window, kRightX, kY), lift << 16 | 0x00FF00u | lift);
  EXPECT_TRUE(SaveScreenBmp(std::string(VISTREL_SHOT_FOLDER) + "/effects-preview.bmp"));

  ClickAt(ScreenPointOf(window, POINT{310, 206}));  // OK
  EXPECT_TRUE(RunUntil([] { return gResult != noErr; }, 5000));
  EXPECT_EQ(gResult, codecParameterDialogConfirm);
  QTDismissStandardParameterDialog(dialog);
  KillPicture(source);
  QTDisposeAtomContainer(description);
  QTDisposeAtomContainer(list);
}

}  // namespace
