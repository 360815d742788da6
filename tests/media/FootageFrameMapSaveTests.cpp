// Save of a clip of a numbered PNG run whose frames were inserted or deleted: writing the painted
// frames back under the clip's numbers would overwrite run frames the clip still reads elsewhere,
// so Save asks for a new file instead; the run stays byte for byte, the new run holds the clip's
// frames in the clip's order and becomes its footage. With nothing painted, Save asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/project/BinItems.h"
#include "app/project/ClipSaveJobs.h"
#include "base/PStrings.h"
#include "clip/ClipFramesAction.h"
#include "media/SaveJob.h"
#include "media/StillSequenceImporter.h"
#include "platform/movie/StandardFile.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/media/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

class MappedSaveTest : public ClipTest {
 protected:
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    SetMessageBoxService(&mBoxes);
    RegisterImporter('PNGf', MakeStillSequenceImporter);
    mSaves = MakeClipSaveJobs(SaveDialogQuestions{}, nullptr);
    // The run: four opaque frames of their own pattern, written as a copy of a made clip.
    Clip made("run", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 4}, kPixelFormatBGRA, 1000, 30000,
              1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    made.SetLoadRange(ClipFrameRange{false, 1, 4});
    for (SInt32 n = 1; n <= 4; ++n) Opaque(made.GetFrame(n), UInt32(n));
    SaveFilm job(ClipRef(&made), kSaveKindCopy, &Spec("run0001.png"), PngRow());
    job.showDialog = false;
    ASSERT_EQ(RunSaveJob(job, nullptr), 0);
    for (int n = 1; n <= 4; ++n) mRun.push_back(FileBytes(Run(n)));
  }
  void TearDown() override {
    ClearStandardFileActions();
    SetMessageBoxService(nullptr);
    ClipTest::TearDown();
  }
  static void Opaque(const GrPortPtr& port, UInt32 seed) {
    PaintPattern(port, seed);
    StLockPxls lock(port, kLockWrite, kLockWait);
    for (SInt32 y = 0; y < port->GetHeight(); ++y)
      for (SInt32 x = 0; x < port->GetWidth(); ++x)
        reinterpret_cast<UInt8*>(lock.GetBaseAddr())[y * port->GetRowBytes() + x * 4 + 3] = 0xFF;
  }
  static IOType PngRow() {
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == 'PNGf' && row.writable) return row;
    return IOType();
  }
  const FSSpec& Spec(const std::string& name) {
    mSpec = FSSpec{};
    FSMakeFSSpecFromPath(mDir.Path(name).c_str(), &mSpec);
    return mSpec;
  }
  std::string Run(int n) { return mDir.Path("run000" + std::to_string(n) + ".png"); }
  void ExpectRunUnchanged() {
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(FileBytes(Run(n)), mRun[size_t(n - 1)]) << "run " << n;
  }

  RecordingBoxes mBoxes;
  FSSpec mSpec{};
  std::vector<std::vector<UInt8>> mRun;
  std::unique_ptr<ClipSaveServices> mSaves;
};

TEST_F(MappedSaveTest, SaveOfARenumberedRunAsksForANewFileAndLeavesTheRun) {
  Clip clip(Spec("run0001.png"), 'PNGf');
  ASSERT_EQ(clip.GetFrameRange(), (ClipFrameRange{false, 1, 4}));
  std::vector<std::vector<UInt8>> read;
  for (SInt32 n = 1; n <= 4; ++n) read.push_back(PortBytes(clip.GetFrame(n)));
  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(clip, 1, 1));
  cut->Redo();  // the clip shows the run's frames 2, 3, 4 as its 1, 2, 3

  // Nothing painted: nothing to write and nothing asked (an empty script would cancel a dialog).
  EXPECT_TRUE(mSaves->SaveClip(clip, kSaveKindInPlace, FSSpec{}));
  ExpectRunUnchanged();

  Opaque(clip.GetFrame(1), 40);  // the run's frame 2, painted
  const std::vector<UInt8> painted = PortBytes(clip.GetFrame(1));
  ASSERT_TRUE(clip.HasUnsavedFrames());
  QueueStandardFileActions(
      {SFScriptAction::TypeName(mDir.Path("new0001.png")), SFScriptAction::Confirm()});
  EXPECT_TRUE(mSaves->SaveClip(clip, kSaveKindInPlace, FSSpec{}));
  ExpectRunUnchanged();
  EXPECT_FALSE(fs::exists(mDir.Path("new0004.png")));
  EXPECT_EQ(PStrToStdString(clip.GetFootageSpec().name), mDir.Path("new0001.png"));
  EXPECT_TRUE(clip.GetFootageFrameMap().empty()) << "the new run holds the frames by number";
  EXPECT_FALSE(clip.HasUnsavedFrames());
  clip.DiscardAllFrames();
  EXPECT_EQ(PortBytes(clip.GetFrame(1)), painted);
  EXPECT_EQ(PortBytes(clip.GetFrame(2)), read[2]);
  EXPECT_EQ(PortBytes(clip.GetFrame(3)), read[3]);
}

}  // namespace
