// Compressed AVI footage in the real program under Wine, on a desktop of its own, with real
// input: a Cinepak file (tests/data/media/avi) imported through File > Import Footage..., its clip
// opened from the project window by a double click and shown with the pixels Video for Windows
// decodes; four X presses step to frame 5, which follows the file's second key frame. Then the clip
// saved as AVIs through File > Save A Copy As..., each save asking for its compressor in the
// system's dialog, answered with clicks and keys: Cancel writes nothing, Wine's MS-RLE (which takes
// only 8-bit frames) is refused with a message, and full frames are written uncompressed.
// Screenshots: build/avi-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "media/AviFile.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/media/FootageSession_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

using namespace footagesession;

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kWorkFolder = VISTREL_AVI_FOLDER;
const std::string kFixtures = VISTREL_AVI_FIXTURES;
constexpr char kDesktopName[] = "VistrelAvi";
constexpr char kDesktopSize[] = "1024x768";
constexpr char kFile[] = "vfw-cinepak-32x24.avi";
constexpr int kWidth = 32, kHeight = 24, kFrames = 6;
// Cinepak loses detail; this decoder and ffmpeg's differ by a few steps a channel.
constexpr int kTolerance = 14;

std::string WorkFolder() { return FullPath(kWorkFolder); }
std::string Footage() { return WorkFolder() + "\\" + kFile; }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Frame n (1-based) as ffmpeg decodes it, as 0x00RRGGBB, rows top first.
std::vector<UInt32> DecodedFrame(int n) {
  std::ifstream in(FullPath(kFixtures) + "\\vfw-cinepak-32x24.bgra", std::ios::binary);
  const std::vector<UInt8> all{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  std::vector<UInt32> frame;
  const size_t pixels = size_t(kWidth) * kHeight;
  if (all.size() != pixels * 4 * kFrames) return frame;
  const UInt8* p = all.data() + pixels * 4 * size_t(n - 1);
  for (size_t i = 0; i < pixels; ++i, p += 4)
    frame.push_back(UInt32(p[2]) << 16 | p[1] << 8 | p[0]);
  return frame;
}

// The screen's pixels of a window's client area, as 0x00RRGGBB, rows top first.
std::vector<UInt32> ClientArea(HWND window, int& width, int& height) {
  const ScreenCapture shot = CaptureClientArea(window);
  width = shot.width;
  height = shot.height;
  std::vector<UInt32> pixels(shot.words.begin(), shot.words.end());
  for (UInt32& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Where the expected frame lies in the window's pixels at full size (its top-left corner), or
// {-1, -1}: the place whose every pixel is within `tolerance` of it.
POINT FindFrame(const std::vector<UInt32>& area, int width, int height,
                const std::vector<UInt32>& frame, int tolerance) {
  auto within = [tolerance](UInt32 a, UInt32 b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  };
  for (int top = 0; top + kHeight <= height; ++top)
    for (int left = 0; left + kWidth <= width; ++left) {
      bool all = true;
      for (int y = 0; all && y < kHeight; ++y)
        for (int x = 0; all && x < kWidth; ++x)
          all = within(area[size_t(top + y) * width + left + x], frame[size_t(y) * kWidth + x]);
      if (all) return POINT{left, top};
    }
  return POINT{-1, -1};
}

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/avi-" + name + ".png", screen)) << name;
}

class AviUnderWine : public FootageSession {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((FullPath(kFixtures) + "\\" + kFile).c_str(), Footage().c_str(), FALSE))
        << Footage();
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    EndProgramsAt(Program());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    StartProgramIn(Program(), WorkFolder());
  }
  // Ends the program through File > Exit, its question about unsaved changes answered No.
  void TearDown() override { EndProgram(); }
  // Whether the clip window shows the frame at full size within the tolerance; tried a few times,
  // as the window may still be drawing.
  bool ShowsFrame(HWND clipWindow, const std::vector<UInt32>& expected) {
    return WaitUntil([&] {
      RedrawWindow(clipWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      WaitForWindowToShow(clipWindow);
      int width = 0, height = 0;
      const std::vector<UInt32> area = ClientArea(clipWindow, width, height);
      return FindFrame(area, width, height, expected, kTolerance).x >= 0;
    });
  }

  // File > Save A Copy As... of the clip window's clip, the AVI row chosen by its first letter and
  // the path typed; true once the save dialog closed.
  bool SaveACopyAsAvi(HWND clipWindow, const std::string& path) {
    Focus(clipWindow);
    Chord({VK_MENU, 'F'});
    WaitFor([] { return FrontPopup(); }, 3000);  // the File menu open
    Chord({'Y'});
    HWND dialog = Box(10000);
    EXPECT_NE(dialog, nullptr) << "Save A Copy As brought no dialog";
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    auto typeShown = [dialog] {
      char text[128] = {};
      GetDlgItemTextA(dialog, 0x470 /* cmb1: the type list */, text, sizeof text);
      return std::string(text);
    };
    Chord({VK_MENU, 'T'});
    for (int i = 0; i < 8 && typeShown().rfind("Microsoft AVI", 0) != 0; ++i) {
      Chord({'M'});
      WaitForWindowToTake(dialog);
    }
    EXPECT_EQ(typeShown().rfind("Microsoft AVI", 0), 0u) << typeShown();
    return AnswerFileDialog(dialog, path);
  }
  HWND CompressorDialog(DWORD ms) {
    return WaitFor([this] { return FindVisibleWindowOf(mVistrel, "#32770", "Video Compression"); },
                   ms);
  }
  // The item the compressor list shows (a drop-down list has no text of its own).
  static std::string ComboText(HWND dialog) {
    const std::vector<HWND> combos = VisibleChildren(dialog, "ComboBox");
    if (combos.empty()) return std::string();
    // Asked in UTF-16: Wine hands another process's list text over in it, whichever is asked.
    const LRESULT item = SendMessageW(combos[0], CB_GETCURSEL, 0, 0);
    const LRESULT length = SendMessageW(combos[0], CB_GETLBTEXTLEN, WPARAM(item), 0);
    if (item < 0 || length < 0 || length > 255) return std::string();
    wchar_t text[256] = {};
    SendMessageW(combos[0], CB_GETLBTEXT, WPARAM(item), LPARAM(text));
    std::string ascii;
    for (const wchar_t* c = text; *c != 0; ++c) ascii += *c < 128 ? char(*c) : '?';
    return ascii;
  }
  // Acts until `done` holds, a few times: on a loaded machine a click into a dialog that has just
  // come up can be lost.
  template <typename Act, typename Done>
  static bool Until(Act act, Done done, int tries = 3) {
    for (int i = 0; i < tries; ++i) {
      act();
      if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 6000) != nullptr) return true;
    }
    return false;
  }
  // The compressor list opened with a click, the item `down` steps below the first taken with
  // the keys; true when the list shows `item`.
  bool ChooseCompressor(HWND dialog, int down, const std::string& item) {
    const std::vector<HWND> combos = VisibleChildren(dialog, "ComboBox");
    if (combos.empty()) return false;
    auto listOpen = [&] { return SendMessageA(combos[0], CB_GETDROPPEDSTATE, 0, 0) != 0; };
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!Until([&] { ClickWindow(combos[0]); }, listOpen)) continue;
      Chord({VK_HOME});
      for (int i = 0; i < down; ++i) Chord({VK_DOWN});
      Chord({VK_RETURN});
      if (WaitFor([&] { return ComboText(dialog).rfind(item, 0) == 0 ? HWND(1) : nullptr; },
                  3000) != nullptr)
        return true;
    }
    return false;
  }
  // File > Import Footage... of the Cinepak file, its clip window opened from the project window.
  void ImportAndOpen(HWND& clipWindow) {
    HWND bin = ImportFootage(Footage());
    ASSERT_NE(bin, nullptr);
    Shot("imported");

    clipWindow = OpenRow(bin, 1);
    if (clipWindow == nullptr) {
      // What the screen held instead, and on which display lane: the case has failed only late in
      // a whole run.
      Shot("open-failed");
      const char* lane = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
      std::printf("lane %s; visible windows:", lane != nullptr ? lane : "-");
      EnumWindows(
          [](HWND window, LPARAM) -> BOOL CALLBACK {
            if (IsWindowVisible(window)) std::printf(" \"%s\"", WindowText(window).c_str());
            return TRUE;
          },
          0);
      std::printf("\n");
    }
    ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no window";
    EXPECT_EQ(WindowText(clipWindow).rfind(kFile, 0), 0u) << WindowText(clipWindow);
    SetWindowPos(clipWindow, HWND_TOP, 40, 40, 420, 360, 0);
    Focus(clipWindow);
    WaitForWindowToShow(clipWindow);
  }
};

TEST_F(AviUnderWine, ACinepakFileImportsAndShowsItsFramesInTheClipWindow) {
  const std::vector<UInt32> first = DecodedFrame(1), fifth = DecodedFrame(5);
  ASSERT_EQ(first.size(), size_t(kWidth) * kHeight) << "no ffmpeg decoding beside the file";
  ASSERT_NE(first, fifth);

  HWND clipWindow = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportAndOpen(clipWindow));
  const bool shown = ShowsFrame(clipWindow, first);
  Shot("frame1");
  EXPECT_TRUE(shown) << "the clip window shows no 32 x 24 frame 1 of the Cinepak file";

  // Home goes to frame 1 and X steps a frame on; under load a key is now and then lost, so the
  // steps start over from Home until the window shows frame 5.
  bool stepped = false;
  for (int attempt = 0; attempt < 3 && !stepped; ++attempt) {
    Focus(clipWindow);
    Chord({VK_HOME});
    WaitForWindowToShow(clipWindow);
    for (int presses = 0; presses < 4; ++presses) {
      Chord({'X'});
      WaitForWindowToShow(clipWindow);
    }
    stepped = ShowsFrame(clipWindow, fifth);
  }
  Shot("frame5");
  EXPECT_TRUE(stepped) << "four X presses did not show frame 5, decoded from key frame 4";
  EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
}

TEST_F(AviUnderWine, AnAviSaveAsksForItsCompressorInTheSystemsDialog) {
  HWND clipWindow = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportAndOpen(clipWindow));
  const std::string fullFrames = "Full Frames (Uncompressed)", rle = "Wine MS-RLE";
  struct Step {
    const char* name;     // of the file and the screenshots
    int down;             // the compressor taken: steps below the list's first item
    const char* chosen;   // the start of its name
    bool ok;              // OK, else Cancel
    const char* refusal;  // the start of the message that follows, or null
  };
  const Step steps[] = {
      {"cancelled", 1, rle.c_str(), false, nullptr},
      {"rle", 1, rle.c_str(), true, "Sorry, Could not compress using selected format."},
      {"full", 0, fullFrames.c_str(), true, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string path = WorkFolder() + "\\copy-" + step.name + ".avi";
    DeleteFileA(path.c_str());
    ASSERT_TRUE(SaveACopyAsAvi(clipWindow, path)) << ChildTexts(NoBox());
    HWND dialog = CompressorDialog(20000);
    ASSERT_NE(dialog, nullptr) << "no compressor dialog; box: " << ChildTexts(NoBox());
    WaitForWindowToShow(dialog);
    // Wine's dialog opens on its first item, whatever compressor it is preset with.
    EXPECT_EQ(ComboText(dialog), fullFrames);
    EXPECT_TRUE(ChooseCompressor(dialog, step.down, step.chosen)) << ComboText(dialog);
    Shot(std::string("compressor-") + step.name);
    HWND button = VisibleChildTitled(dialog, step.ok ? "OK" : "Cancel");
    ASSERT_NE(button, nullptr) << ChildTexts(dialog);
    EXPECT_TRUE(Until([&] { ClickWindow(button); }, [&] { return !IsWindowVisible(dialog); }))
        << "the compressor dialog did not close";
    if (step.refusal != nullptr) {
      HWND box = Box(15000);
      ASSERT_NE(box, nullptr) << "no message after a compressor that cannot take the frames";
      WaitForWindowToShow(box);
      const std::string words = ChildTexts(box);
      EXPECT_NE(words.find(step.refusal), std::string::npos) << words;
      EXPECT_NE(words.find("compressor 'mrle' refused the frame format"), std::string::npos)
          << words;
      Shot(std::string("refused-") + step.name);
      EXPECT_TRUE(Until([&] { Chord({VK_RETURN}); }, [&] { return !IsWindowVisible(box); }))
          << "the message did not close";
    }
    if (std::string(step.chosen) == fullFrames && step.ok) {
      EXPECT_NE(WaitFor(
                    [&] {
                      return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? HWND(1)
                                                                                         : nullptr;
                    },
                    20000),
                nullptr)
          << "no " << path;
      WaitFor([&] { return NoBox() == nullptr ? HWND(1) : nullptr; }, 15000);
      const AviReader saved(path, "copy.avi");
      EXPECT_EQ(saved.Info().compression, 0u);
      EXPECT_EQ(saved.Info().bitCount, 32);
      EXPECT_EQ(saved.Info().width, kWidth);
      EXPECT_EQ(saved.Info().frames.size(), size_t(kFrames));
    } else {
      // The save given up: once the program is done with it, no file was written.
      WaitForWindowToTake(mFrame);
      WaitForProgramIdle(mVistrel);
      EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    }
    EXPECT_EQ(NoBox(), nullptr) << ChildTexts(NoBox());
  }
  Shot("saved-copies");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
