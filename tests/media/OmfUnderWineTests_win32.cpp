// OMF footage in the real program under Wine, on a desktop of its own, with real input: an OMF file
// (made by the tests' OMF writer) whose composition mob plays a sequence of three clips of one
// master mob's four stored frames, imported through File > Import Footage.... The importer makes
// the sequence one clip of its frames in the sequence's order: the project window gets that one
// clip (omf-imported.png), its clip window shows the sequence's frames in turn as X steps through
// them (omf-frame-*.png), and the project saved holds the one clip of four frames of the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/SingleInstance.h"
#include "graphics/ImageMemoryBudget.h"
#include "media/MediaImport.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/media/FootageSession_win32.h"
#include "tests/media/OmfTestWriter.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

using namespace footagesession;

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kDesktopName[] = "VistrelOmf";
constexpr char kDesktopSize[] = "1024x768";
constexpr char kFile[] = "edit.omf";
constexpr SInt32 kWidth = 40, kHeight = 30;
// The colour of each stored frame, 0xRRGGBB.
constexpr uint32_t kStored[4] = {0xC82828u, 0x28C828u, 0x2828C8u, 0xC8C828u};
// The sequence: stored frame 3, then 1 and 2, then 4 (each clip's start and length, from 0).
const std::vector<std::pair<SInt32, SInt32>> kSequence = {{2, 1}, {0, 2}, {3, 1}};
constexpr int kShown[4] = {3, 1, 2, 4};

std::string WorkFolder() { return ShardFolder(FullPath(kShotFolder + "/omf-under-wine")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// Version 2, RGBA: four frames of one colour each.
bool WriteEditFile(const std::string& path) {
  OmfFixture fx;
  fx.version = 2;
  fx.codec = "RGBA";
  fx.order = "RGBA";
  fx.width = kWidth;
  fx.height = kHeight;
  fx.mobName = "edit take";
  for (uint32_t colour : kStored) {
    std::vector<UInt8> frame;
    for (SInt32 i = 0; i < kWidth * kHeight; ++i)
      frame.insert(frame.end(),
                   {UInt8(colour >> 16), UInt8(colour >> 8), UInt8(colour), UInt8(255)});
    fx.frames.push_back(frame);
  }
  fx.sequence = kSequence;
  const std::vector<UInt8> bytes = WriteOmfFile(fx);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The screen box of a colour in a window's client area; empty when none shows.
RECT BoxIn(HWND window, uint32_t colour) {
  RECT area;
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  const std::vector<uint32_t> pixels = ReadScreenPixels(area);
  const int width = area.right - area.left, height = area.bottom - area.top;
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (pixels[size_t(y) * size_t(width) + size_t(x)] != colour) continue;
      found.left = std::min<LONG>(found.left, area.left + x);
      found.top = std::min<LONG>(found.top, area.top + y);
      found.right = std::max<LONG>(found.right, area.left + x + 1);
      found.bottom = std::max<LONG>(found.bottom, area.top + y + 1);
    }
  return found.left > found.right ? RECT{0, 0, 0, 0} : found;
}

// Whether the window, drawn afresh, shows a whole frame of the colour and nothing else of it.
bool ShowsColour(HWND window, uint32_t colour) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT box = BoxIn(window, colour);
  return box.right - box.left == kWidth && box.bottom - box.top == kHeight;
}

class OmfUnderWine : public FootageSession {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteEditFile(WorkFolder() + "\\" + kFile));
    EndProgramsAt(Program());
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    DeleteFileA((WorkFolder() + "\\edit.cpj").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    StartProgramIn(Program(), WorkFolder());
  }
  // Ends the program through File > Exit, a question about unsaved changes answered No.
  void TearDown() override { EndProgram(); }
  void Shot(const std::string& name) {
    RECT r;
    GetWindowRect(mFrame, &r);
    WaitForSettledScreen(r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/omf-" + name + ".png", r)) << name;
  }
};

TEST_F(OmfUnderWine, AThreeClipSequenceImportsAsOneClipOfItsFramesInTheSequencesOrder) {
  HWND bin = ImportFootage(WorkFolder() + "\\" + kFile);
  ASSERT_NE(bin, nullptr);
  Shot("imported");

  HWND clipWindow = OpenRow(bin, 1);
  if (clipWindow == nullptr) Shot("no-clip-window");
  ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no window";
  EXPECT_EQ(WindowText(clipWindow).rfind(kFile, 0), 0u) << WindowText(clipWindow);
  SetWindowPos(clipWindow, HWND_TOP, 40, 340, 300, 260, 0);
  WaitForWindowToTake(clipWindow);
  // Home shows the first frame, each X the next: stored frames 3, 1, 2, 4. A key lost under load
  // is pressed again while the window still shows the frame before.
  std::vector<int> shown;
  for (int step = 0; step < 4; ++step) {
    const uint32_t want = kStored[kShown[step] - 1];
    for (int attempt = 0; attempt < 3 && !ShowsColour(clipWindow, want); ++attempt) {
      Focus(clipWindow);
      if (step == 0) Chord({VK_HOME});
      if (step > 0 && ShowsColour(clipWindow, kStored[kShown[step - 1] - 1])) Chord({'X'});
      WaitUntil([&] { return ShowsColour(clipWindow, want); }, 5000);
    }
    int seen = 0;
    for (int f = 1; f <= 4; ++f)
      if (ShowsColour(clipWindow, kStored[f - 1])) seen = f;
    shown.push_back(seen);
    Shot("frame-" + std::to_string(step + 1));
  }
  EXPECT_EQ(shown, (std::vector<int>{3, 1, 2, 4})) << "the stored frame each clip frame shows";

  // Saved from the project window: one clip of the file's four frames.
  const std::string saved = WorkFolder() + "\\edit.cpj";
  Focus(bin);
  Chord({VK_CONTROL, 'S'});
  HWND save = Box(10000);
  ASSERT_NE(save, nullptr) << "Ctrl+S brought no save dialog";
  ASSERT_TRUE(AnswerFileDialog(save, saved)) << ChildTexts(NoBox());
  ASSERT_TRUE(WaitUntil(
      [&] { return GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000))
      << ChildTexts(NoBox());
  WaitForProgramIdle(mVistrel, 5000);
  SetGWorldBudgetForTesting(64u << 20);  // the clip's frames are loaded as the program loads them
  RegisterAppClasses();
  RegisterMediaImporters();
  FSSpec spec{};
  FSMakeFSSpecFromPath(saved.c_str(), &spec);
  std::unique_ptr<ProjectDoc> doc;
  try {
    doc.reset(ProjectDoc::OpenFile(spec, nullptr));
  } catch (const LException& e) {
    FAIL() << saved << ": " << e.what();
  }
  std::vector<ClipBinItem*> clips;
  doc->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u) << "the bin's clips";
  Clip* clip = clips[0]->GetClipRef().GetClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetFootageType(), OSType('OMFI'));
  char path[1024] = {};
  FSSpecToPath(&clip->GetFootageSpec(), path, sizeof path);
  EXPECT_NE(std::string(path).find(kFile), std::string::npos) << path;
  const ClipFrameRange& frames = clip->GetFrameRange();
  EXPECT_FALSE(frames.empty);
  EXPECT_EQ(frames.last - frames.first + 1, 4) << "the sequence's four frames";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
