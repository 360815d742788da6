// The clip's full stream form inside a project file: golden bytes, footage references relative to
// the project file (a moved folder keeps its clips online), offline footage, and damage.
#include <cstring>
#include <fstream>
#include <iterator>

#include "ClipTestSupport.h"
#include "BinItems.h"
#include "Clock.h"
#include "PStrings.h"
#include "ProjectDoc.h"
#include "RawFrameImporter.h"
#include "StreamClassRegistry.h"
#include "StreamableFileReader.h"
#include "StreamableFileWriter.h"

namespace {

std::vector<uint8_t> Golden(const std::string& name) {
  std::ifstream in(std::string(VISTREL_CLIP_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<UInt8> FrameBytes(SInt32 frame) {
  std::vector<UInt8> bytes(8 * 4 * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(frame * 17 + i);
  return bytes;
}

class ClipStreamTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    ClearStreamClassRegistry();
    RegisterAppClasses();
    RegisterRawFrameImporter();
    SetClipStreamWriteVersion(Clip::kFullStreamVersion);
    std::filesystem::create_directories(mDir.Path("proj") + "/Footage");
    RawFootageHeader header;
    header.width = 8;
    header.height = 4;
    header.frameCount = 4;
    header.timeScale = 24000;
    std::vector<std::vector<UInt8>> frames;
    for (SInt32 f = 1; f <= 4; ++f) frames.push_back(FrameBytes(f));
    ASSERT_TRUE(WriteRawFootage(Footage("proj"), header, frames));
  }
  void TearDown() override {
    SetClipStreamWriteVersion(Clip::kStreamVersion);
    ClearStreamClassRegistry();
    ClipTest::TearDown();
  }
  std::string ProjectFile(const char* folder) { return WithSeparator(mDir.Path(folder)) + "known.cpj"; }
  std::string Footage(const char* folder) {
    return WithSeparator(WithSeparator(mDir.Path(folder)) + "Footage") + "shot.vraw";
  }
  static FSSpec Spec(const std::string& path) {
    FSSpec fileSpec;
    FSMakeFSSpecFromPath(path.c_str(), &fileSpec);
    return fileSpec;
  }
  void Save(const std::string& path, const Clip& clip, const ClipSettings& settings) {
    StreamableFileWriter writer(Spec(path), 'ZTRP', 'cpr ', 1);
    writer.WriteObject(clip);
    writer.WriteObject(settings);
    writer.Close();
  }
  // The clip and the settings of a saved file.
  void Load(const std::string& path, std::unique_ptr<Clip>* clip, std::unique_ptr<ClipSettings>* settings) {
    StreamableFileReader reader(Spec(path), 'ZTRP', 'cpr ');
    *clip = reader.ReadNewObjectOf<Clip>();
    *settings = reader.ReadNewObjectOf<ClipSettings>();
  }
};

TEST_F(ClipStreamTest, AClipOfFootageFramesRoundTripsRelativeToTheProject) {
  std::unique_ptr<Clip> clip(new Clip(Spec(Footage("proj")), kRawFootageType));
  clip->SetObjectID(ObjectID{0x00012345, 7});
  ASSERT_EQ(PortBytes(clip->GetFrame(3)), FrameBytes(3));
  const ClipSettings settings{ClipRef(clip.get())};
  Save(ProjectFile("proj"), *clip, settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v2.cpj"));

  // The whole folder moves: the footage is found again beside the project file.
  std::filesystem::rename(mDir.Path("proj"), mDir.Path("moved"));
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> backSettings;
  Load(ProjectFile("moved"), &back, &backSettings);
  EXPECT_FALSE(back->IsFootageOffline());
  EXPECT_EQ(PStrToStdString(back->GetFootageSpec().name), Footage("moved"));
  EXPECT_EQ(back->GetName(), "shot.vraw");
  EXPECT_TRUE((back->GetFrameRange() == ClipFrameRange{false, 1, 4}));
  EXPECT_EQ(back->GetFrameRate(), 24.0);
  EXPECT_EQ(back->GetObjectID(), (ObjectID{0x00012345, 7}));
  EXPECT_EQ(back->GetFieldDominance(), 1);
  for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(PortBytes(back->GetFrame(f)), FrameBytes(f)) << f;
  EXPECT_EQ(backSettings->mName, "shot.vraw");
  EXPECT_TRUE((backSettings->mFrameRange == ClipFrameRange{false, 1, 4}));
  EXPECT_EQ(backSettings->mTimeScale, 24000);
  EXPECT_TRUE(backSettings->mSet);
  // Saved again from the moved folder, the bytes are the same.
  Save(ProjectFile("moved"), *back, *backSettings);
  EXPECT_EQ(ReadFile(ProjectFile("moved")), Golden("clip-v2.cpj"));
}

// The same clip as the only item of a whole project file, saved and opened by the project document.
TEST_F(ClipStreamTest, AProjectFileKeepsItsClipOfRealFrames) {
  struct FixedClock : ToolboxClockSource {
    UInt32 Ticks() override { return 0; }
    UInt32 Milliseconds() override { return 0; }
    UInt32 SecondsSince1904() override { return 0; }
    SInt64 UtcSecondsSince1970() override { return 1704063600; }
  } clock;
  SetToolboxClockSource(&clock);
  mProject.reset();
  auto* doc = new ProjectDoc(nullptr, "known.cpj");
  auto* clip = new Clip(Spec(Footage("proj")), kRawFootageType);
  clip->SetObjectID(ObjectID{0x00012345, 7});
  ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
  ASSERT_EQ(PortBytes(clip->GetFrame(2)), FrameBytes(2));
  doc->SetFileSpec(Spec(ProjectFile("proj")));
  doc->DoSave();
  EXPECT_FALSE(doc->IsModified());
  delete doc;
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("project-clip-v2.cpj"));

  std::filesystem::rename(mDir.Path("proj"), mDir.Path("moved"));
  ProjectDoc* opened = ProjectDoc::OpenFile(Spec(ProjectFile("moved")), nullptr);
  ASSERT_EQ(opened->GetProject()->GetRootBin().CountItems(), 1);
  auto* item = dynamic_cast<ClipBinItem*>(opened->GetProject()->GetRootBin().GetItemAt(0));
  ASSERT_NE(item, nullptr);
  Clip* back = item->GetClipRef().GetClip();
  EXPECT_FALSE(back->IsFootageOffline());
  EXPECT_EQ(PStrToStdString(back->GetFootageSpec().name), Footage("moved"));
  EXPECT_EQ(back->GetObjectID(), (ObjectID{0x00012345, 7}));
  for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(PortBytes(back->GetFrame(f)), FrameBytes(f)) << f;
  opened->GetProject()->SetSaveCount(0);  // saved once, as the golden file was
  opened->DoSave();
  delete opened;
  EXPECT_EQ(ReadFile(ProjectFile("moved")), Golden("project-clip-v2.cpj")) << "the same bytes from the new folder";
  SetToolboxClockSource(nullptr);
}

TEST_F(ClipStreamTest, MissingFootageReadsOfflineWithTheTestCard) {
  std::filesystem::remove(Footage("proj"));
  std::unique_ptr<Clip> clip;
  std::unique_ptr<ClipSettings> settings;
  std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/clip-v2.cpj", ProjectFile("proj"));
  Load(ProjectFile("proj"), &clip, &settings);
  EXPECT_TRUE(clip->IsFootageOffline());
  EXPECT_FALSE(clip->HasImporter());
  GrPortPtr card = clip->GetFrame(3);
  EXPECT_EQ(clip->GetFrame(1), card);
  EXPECT_EQ(PortBytes(card)[0], 0xBF) << "the first bar is white";
}

TEST_F(ClipStreamTest, DamagedFieldsFail) {
  const std::vector<uint8_t> good = Golden("clip-v2.cpj");
  // Offsets inside the clip's body, found from the golden layout: the alpha mode follows the
  // footage channel count, the proxy mode follows the proxy active byte.
  // The n-th occurrence of a marker, plus skip.
  auto at = [&](const char* marker, int n, size_t skip) {
    for (size_t i = 0; i + 4 <= good.size(); ++i)
      if (std::memcmp(&good[i], marker, 4) == 0 && n-- == 0) return i + skip;
    return size_t(0);
  };
  struct Row {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // A range's fields start 20 bytes after its tag: the empty flag, the low end, the high end. The
  // first 'BGRA' is the pixel format; the alpha mode, duration and aspect follow at fixed offsets.
  const size_t pixelFormat = at("BGRA", 0, 0);
  const size_t alphaMode = pixelFormat + 4 + 6 + 2 + 8 + 2 + 4 + 4;
  const size_t duration = alphaMode + 4 + 6 + 4 + 4;
  const size_t aspect = duration + 4;
  const Row rows[] = {
      {"alpha mode 3", alphaMode, {0, 0, 0, 3}},
      {"frame duration 0", duration, {0, 0, 0, 0}},
      {"pixel aspect NaN", aspect, {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}},
      {"pixel format 7", pixelFormat, {0, 0, 0, 7}},
      {"a range ending before it starts", at("TimR", 0, 21), {0, 0, 0, 9}},
      {"a frame range of 2^31 frames", at("TimR", 2, 25), {0x7F, 0xFF, 0xFF, 0xFF}},
      {"a tracker count", at("VRAW", 1, 4 + 4 + 1 + 4 + 8 + 28 + 1), {0, 0, 0, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_GT(r.offset, 0u);
    std::vector<uint8_t> damaged = good;
    std::copy(r.bytes.begin(), r.bytes.end(), damaged.begin() + SInt64(r.offset));
    {
      std::ofstream out(ProjectFile("proj"), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    }
    std::unique_ptr<Clip> clip;
    std::unique_ptr<ClipSettings> settings;
    EXPECT_EQ(ThrownCode([&] { Load(ProjectFile("proj"), &clip, &settings); }), kGenericError);
  }
}

TEST_F(ClipStreamTest, TheShortFormStillReadsForOlderProjects) {
  SetClipStreamWriteVersion(Clip::kStreamVersion);
  Clip clip;
  clip.SetName("old");
  clip.SetFrameRange(ClipFrameRange{false, 1, 5});
  clip.SetCurrentFrame(3);
  Save(ProjectFile("proj"), clip, ClipSettings());
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &back, &settings);
  EXPECT_EQ(back->GetName(), "old");
  EXPECT_EQ(back->GetCurrentFrame(), 3);
  EXPECT_EQ(settings->mName, "Untitled-1");
}

}  // namespace
