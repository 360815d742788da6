// The About box under Wine, on a desktop of its own: it shows the program's picture 401 over the
// whole window, as its SVG source renders, with the version and memory texts on the picture's
// light band, and a real click on it closes it.
// Screenshot: about-picture.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/PictureButtonFace_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kArtFolder = VISTREL_ART_FOLDER;
constexpr char kDesktopName[] = "VistrelAboutPicture";
constexpr char kDesktopSize[] = "1024x768";
constexpr WORD kAbout = 101;
constexpr int kWidth = 541, kHeight = 399, kBandTop = 273;

std::string WorkFolder() { return FullPath(kShotFolder + "/about-picture"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

TEST(AboutPicture, ShowsPicture401AndAClickClosesIt) {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  const Art picture = Rendered(kArtFolder, "pict", 401, kWidth, kHeight);
  ASSERT_FALSE(picture.rgba.empty()) << "no rendering of picture 401's source";
  Process vistrel;
  StartProgram(vistrel, Program(), "", WorkFolder().c_str());
  ASSERT_TRUE(vistrel.ok) << Program();
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);

  // The splash is the same window: it goes when the start-up is over.
  ASSERT_NE(
      WaitFor([&] { return FindWindowOf(vistrel, "LDialogClass") == nullptr ? HWND(1) : nullptr; },
              20000),
      nullptr)
      << "the splash window stays";
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(kAbout, 0), 0);
  HWND about = WaitFor([&] { return FindVisibleWindowOf(vistrel, "LDialogClass"); }, 10000);
  ASSERT_NE(about, nullptr) << "no About window";
  ASSERT_NE(WaitFor(
                [about] {
                  return ChildTexts(about).find("Free: ") != std::string::npos ? about : nullptr;
                },
                5000),
            nullptr)
      << ChildTexts(about);
  RECT r{};
  GetWindowRect(about, &r);
  WaitForSettledScreen(r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/about-picture.png", r));
  RECT client{};
  GetClientRect(about, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  // The picture's drawn part above the texts' band shows as its source renders; no caption
  // takes the name's place.
  Art top = picture;
  top.height = kBandTop;
  top.rgba.resize(size_t(kWidth) * kBandTop * 4);
  EXPECT_GE(ArtShown(about, top, POINT{0, 0}, 0), 0.97)
      << "the About box does not show picture 401";
  EXPECT_EQ(ChildTexts(about).find("[Vistrel]"), std::string::npos) << ChildTexts(about);
  EXPECT_NE(ChildTexts(about).find("[3.0    GDI]"), std::string::npos) << ChildTexts(about);

  // A real click on the picture closes the box.
  POINT at{270, 100};
  ClientToScreen(about, &at);
  Click(at.x, at.y);
  EXPECT_NE(
      WaitFor([&] { return FindWindowOf(vistrel, "LDialogClass") == nullptr ? HWND(1) : nullptr; },
              10000),
      nullptr)
      << "the About window stayed after a click";
  EXPECT_NE(WaitFor([frame] { return IsWindowEnabled(frame) ? frame : nullptr; }, 5000), nullptr);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  EXPECT_EQ(vistrel.WaitForExit(kStartTimeoutMs), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
