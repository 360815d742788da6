// The clip's full stream form inside a project file: golden bytes, footage references relative to
// the project file (a moved folder keeps its clips online), every setting kept (the Cineon
// conversion with its lookup table too), offline footage, damage, and the older forms.
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "app/core/AppClasses.h"
#include "app/project/BinItems.h"
#include "app/project/ProjectDoc.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "clip/RawFrameImporter.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/clip/ClipTestSupport.h"
#include "track/ClipTrackers.h"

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

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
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
    ClearStreamClassRegistry();
    ClipTest::TearDown();
  }
  std::string ProjectFile(const char* folder) {
    return WithSeparator(mDir.Path(folder)) + "known.cpj";
  }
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
  void Load(const std::string& path, std::unique_ptr<Clip>* clip,
            std::unique_ptr<ClipSettings>* settings, const StreamContext* context = nullptr) {
    StreamableFileReader reader(Spec(path), 'ZTRP', 'cpr ');
    reader.SetContext(context);
    *clip = reader.ReadNewObjectOf<Clip>();
    *settings = reader.ReadNewObjectOf<ClipSettings>();
  }
  // Bytes written over a good file at an offset.
  struct Damage {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    const char* why;  // the words of the check that must catch it
  };
  // Each damaged copy of `good`, saved as the project, fails to load with the generic error and
  // the words of the check that caught it; no two rows are caught alike.
  void ExpectEveryDamageRefused(const std::vector<uint8_t>& good, const std::vector<Damage>& rows) {
    std::set<std::string> seen;
    for (const Damage& r : rows) {
      SCOPED_TRACE(r.what);
      std::vector<uint8_t> damaged = good;
      ASSERT_LE(r.offset + r.bytes.size(), damaged.size());
      std::copy(r.bytes.begin(), r.bytes.end(), damaged.begin() + SInt64(r.offset));
      {
        std::ofstream out(ProjectFile("proj"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
      }
      std::unique_ptr<Clip> clip;
      std::unique_ptr<ClipSettings> settings;
      const Thrown thrown = ThrownError([&] { Load(ProjectFile("proj"), &clip, &settings); });
      EXPECT_EQ(thrown.code, kGenericError);
      EXPECT_EQ(thrown.why, r.why);
      EXPECT_TRUE(seen.insert(thrown.why).second) << "another row ends with the same words";
    }
  }
};

TEST_F(ClipStreamTest, AClipOfFootageFramesRoundTripsRelativeToTheProject) {
  std::unique_ptr<Clip> clip(new Clip(Spec(Footage("proj")), kRawFootageType));
  clip->SetObjectID(ObjectID{0x00012345, 7});
  ASSERT_EQ(PortBytes(clip->GetFrame(3)), FrameBytes(3));
  const ClipSettings settings{ClipRef(clip.get())};
  Save(ProjectFile("proj"), *clip, settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v4.cpj"));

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
  EXPECT_EQ(ReadFile(ProjectFile("moved")), Golden("clip-v4.cpj"));
}

// The rate set in the clip's settings is the clip's: reopened, the footage's own (24 here) does
// not take its place.
TEST_F(ClipStreamTest, TheClipsOwnRateSurvivesASaveAndReopen) {
  std::unique_ptr<Clip> clip(new Clip(Spec(Footage("proj")), kRawFootageType));
  ASSERT_EQ(clip->GetFrameRate(), 24.0);
  clip->SetFrameRate(25.0);
  Save(ProjectFile("proj"), *clip, ClipSettings{ClipRef(clip.get())});
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> backSettings;
  Load(ProjectFile("proj"), &back, &backSettings);
  EXPECT_EQ(back->GetTimeScale(), 25000);
  EXPECT_EQ(back->GetFrameDuration(), 1000);
  EXPECT_FALSE(back->IsFootageOffline());
}

// A clip's tracker set saved in its record: two trackers, one with tracked points, one untouched.
// Every field of a tracker is in its saved record, so equal records are equal trackers.
namespace {

std::vector<UInt8> TrackerRecord(Tracker& t) {
  LHandleStream s;
  t.Write(s);
  std::vector<UInt8> out(size_t(s.GetLength()));
  s.SetMarker(0);
  s.ReadBlock(out.data(), SInt32(out.size()));
  return out;
}

void AddTwoTrackers(Clip& clip) {
  MultiTrackers& set = GetClipTrackers(clip);
  Tracker& a = set.NewTracker(3, 2);
  Tracker& b = set.NewTracker(5, 1);
  for (SInt32 f = 2; f <= 3; ++f) a.SetPointAndScore(f, 3.25f + f, 2.5f - f, 0.75f);
  a.SetColor(RGBColor{0xFFFF, 0x1234, 0});
  a.SetShowPath(false);
  b.SetActive(false);
}

}  // namespace

TEST_F(ClipStreamTest, TheClipsTrackersSurviveASaveAndReopen) {
  std::unique_ptr<Clip> clip(new Clip(Spec(Footage("proj")), kRawFootageType));
  clip->SetObjectID(ObjectID{0x00012345, 7});
  AddTwoTrackers(*clip);
  const ClipSettings settings{ClipRef(clip.get())};
  Save(ProjectFile("proj"), *clip, settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v4-trackers.cpj"));

  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> backSettings;
  Load(ProjectFile("proj"), &back, &backSettings);
  MultiTrackers* set = FindClipTrackers(*back);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetCount(), 2);
  MultiTrackers& before = GetClipTrackers(*clip);
  for (SInt32 i = 1; i <= 2; ++i)
    EXPECT_EQ(TrackerRecord(*set->FetchItemAt(i)), TrackerRecord(*before.FetchItemAt(i))) << i;
  float x, y;
  set->FetchItemAt(1)->GetPoint(3, x, y, false);
  EXPECT_EQ(x, 6.25f);
  EXPECT_EQ(y, -0.5f);

  // Old files (a count of 0) read without a set.
  const std::string oldFile = WithSeparator(mDir.Path("proj")) + "old.cpj";
  std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/clip-v3.cpj", oldFile);
  std::unique_ptr<Clip> old;
  Load(oldFile, &old, &backSettings);
  EXPECT_EQ(FindClipTrackers(*old), nullptr);
}

TEST_F(ClipStreamTest, DamagedTrackersFailAndLeaveNoSetBehind) {
  const std::vector<uint8_t> good = Golden("clip-v4-trackers.cpj");
  size_t count = 0;
  for (size_t i = 0, n = 0; i + 4 <= good.size(); ++i)
    if (std::memcmp(&good[i], "VRAW", 4) == 0 && n++ == 1) count = i + 4 + 4 + 1 + 4 + 8 + 28 + 1;
  ASSERT_GT(count, 0u);
  ASSERT_EQ(std::vector<uint8_t>(good.begin() + SInt64(count), good.begin() + SInt64(count) + 4),
            (std::vector<uint8_t>{0, 0, 0, 2}));
  // The first record: four fixed fields, the name "Track-0", colour, five flags, the rectangles,
  // then the tracked range and the data array's range.
  const size_t record = count + 4;
  const size_t tracked = record + 13 + 8 + 6 + 5 + 56;
  const size_t data = tracked + 8;
  // The Cineon conversion without a table (48 + 1 bytes) comes before the compression settings'
  // frame (its start mark 8 bytes before its tag).
  size_t cineon = 0;
  for (size_t i = count; i + 4 <= good.size() && cineon == 0; ++i)
    if (std::memcmp(&good[i], "qtsc", 4) == 0) cineon = i - 8 - 49;
  const std::string tooMany =
      ErrorText("clip stream: 70,000 trackers of at least 97 bytes, {} bytes left",
                good.size() - record)
          .c_str();
  const std::vector<Damage> rows = {
      {"a tracker count the file cannot hold", count, {0, 1, 0x11, 0x70}, tooMany.c_str()},
      {"tracked frames outside the data array",
       tracked,
       {0, 0, 0, 0},
       "clip stream: tracker 1 of 2: tracker record: tracked frames 0 to 3 outside the data "
       "array's 1 to 4"},
      {"a data array running backwards",
       data + 4,
       {0xFF, 0xFF, 0xFF, 0xFF},
       "clip stream: tracker 1 of 2: tracker record: data array of frames 1 to -1, 1 to "
       "1,048,576 frames allowed"},
      {"a data array of 2^31 frames",
       data,
       {0x80, 0, 0, 0},
       "clip stream: tracker 1 of 2: tracker record: data array of frames -2,147,483,648 to 4, 1 "
       "to 1,048,576 frames allowed"},
      // Caught after the trackers were read into the clip's set.
      {"a Cineon set-up of a newer version",
       cineon,
       {0, 0, 0, 2},
       "clip stream: Cineon set-up version 2, 0 or 1 allowed"},
  };
  ExpectEveryDamageRefused(good, rows);
  EXPECT_EQ(GetTrackerCount(), 0) << "no clip that failed to read keeps a set";
}

// A clip's format plug-in options go into the project (version 5, only for a clip that holds
// them) and come back byte for byte; a clip without them still writes version 4, and every older
// form reads as none. A count past the stream's end or beyond the cap is refused by its words.
TEST_F(ClipStreamTest, FormatPluginOptionsAreKeptAndOlderFilesHoldNone) {
  const std::vector<UInt8> options = {0x38, 0x42, 0x49, 0x46, 0, 1, 0, 0, 0xFF, 0x7F, 0x80, 0, 3};
  const auto optionsOf = [](Clip& clip) {
    const Handle h = *clip.GetFormatOptionsSlot();
    if (h == nullptr) return std::vector<UInt8>{0xEE};  // none, unlike any stored bytes
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
  };
  for (const char* old : {"clip-v2.cpj", "clip-v3.cpj", "clip-v4.cpj"}) {
    SCOPED_TRACE(old);
    std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/" + old, ProjectFile("proj"),
                               std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<Clip> clip;
    std::unique_ptr<ClipSettings> settings;
    Load(ProjectFile("proj"), &clip, &settings);
    EXPECT_EQ(*clip->GetFormatOptionsSlot(), nullptr);
  }

  // A clip given options by a plug-in writes the golden version-5 form; read back, it holds them.
  std::unique_ptr<Clip> clip(new Clip(Spec(Footage("proj")), kRawFootageType));
  clip->SetObjectID(ObjectID{0x00012345, 7});
  ASSERT_EQ(PortBytes(clip->GetFrame(1)), FrameBytes(1));
  Handle h = NewHandle(Size(options.size()));
  std::memcpy(*h, options.data(), options.size());
  *clip->GetFormatOptionsSlot() = h;
  const ClipSettings settings{ClipRef(clip.get())};
  Save(ProjectFile("proj"), *clip, settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v5-options.cpj"));
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> backSettings;
  Load(ProjectFile("proj"), &back, &backSettings);
  EXPECT_EQ(optionsOf(*back), options);
  Save(ProjectFile("proj"), *back, *backSettings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v5-options.cpj")) << "saved again";
  // Options let go (a save of a new file drops them): the version-4 form again.
  DisposeHandle(*back->GetFormatOptionsSlot());
  *back->GetFormatOptionsSlot() = nullptr;
  Save(ProjectFile("proj"), *back, *backSettings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v4.cpj"));

  const std::vector<uint8_t> good = Golden("clip-v5-options.cpj");
  ExpectEveryDamageRefused(
      good,
      {{"a count past the stream's end",
        565,
        {0x00, 0x00, 0x01, 0x00},
        "clip stream: format options of 256 bytes, 139 left in the stream and at most 1,048,576 "
        "allowed"},
       {"a count beyond the cap",
        565,
        {0x00, 0x20, 0x00, 0x00},
        "clip stream: format options of 2,097,152 bytes, 139 left in the stream and at most "
        "1,048,576 allowed"}});
}

// A clip saved before clips kept their Cineon conversion reads with the default one and saves in
// the form of today.
TEST_F(ClipStreamTest, AClipWithoutACineonConversionReadsWithTheDefaultAndSavesTheNewForm) {
  std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/clip-v2.cpj", ProjectFile("proj"));
  std::unique_ptr<Clip> clip;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &clip, &settings);
  EXPECT_FALSE(clip->IsFootageOffline());
  EXPECT_TRUE(CineonSettingsEqual(clip->GetCineonSettings(), CineonSettings()));
  for (SInt32 f = 1; f <= 4; ++f) EXPECT_EQ(PortBytes(clip->GetFrame(f)), FrameBytes(f)) << f;
  Save(ProjectFile("proj"), *clip, *settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("clip-v4.cpj"));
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
  EXPECT_EQ(ReadFile(ProjectFile("proj")), Golden("project-clip-v4.cpj"));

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
  EXPECT_EQ(ReadFile(ProjectFile("moved")), Golden("project-clip-v4.cpj"))
      << "the same bytes from the new folder";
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
  const std::vector<uint8_t> good = Golden("clip-v4.cpj");
  // Offsets inside the clip's body, found from the golden layout: the alpha mode follows the
  // footage channel count, the proxy mode follows the proxy active byte.
  // The n-th occurrence of a marker, plus skip.
  auto at = [&](const char* marker, int n, size_t skip) {
    for (size_t i = 0; i + 4 <= good.size(); ++i)
      if (std::memcmp(&good[i], marker, 4) == 0 && n-- == 0) return i + skip;
    return size_t(0);
  };
  // A range's fields start 20 bytes after its tag: the empty flag, the low end, the high end. The
  // first 'BGRA' is the pixel format; the alpha mode, duration and aspect follow at fixed offsets.
  const size_t pixelFormat = at("BGRA", 0, 0);
  const size_t alphaMode = pixelFormat + 4 + 6 + 2 + 8 + 2 + 4 + 4;
  const size_t duration = alphaMode + 4 + 6 + 4 + 4;
  const size_t aspect = duration + 4;
  const size_t trackers = at("VRAW", 1, 4 + 4 + 1 + 4 + 8 + 28 + 1);
  const size_t cineon = trackers + 4 + 1 + 4;
  const size_t compression = at("qtsc", 0, 20);
  // A table of 4095 entries where the clip's frame ends: what the stream still holds is the limit.
  const std::string longTable =
      ErrorText("clip stream: Cineon table of 4,095 entries, at most {} allowed",
                (good.size() - (cineon + 48 + 1 + 4)) / 4)
          .c_str();
  const std::vector<Damage> rows = {
      {"alpha mode 3", alphaMode, {0, 0, 0, 3}, "clip stream: alpha mode 3, 0 to 2 allowed"},
      {"frame duration 0",
       duration,
       {0, 0, 0, 0},
       "clip stream: frame duration 0, above 0 allowed"},
      {"pixel aspect NaN",
       aspect,
       {0x7F, 0xF8, 0, 0, 0, 0, 0, 0},
       "clip stream: pixel aspect NaN, a finite number above 0 allowed"},
      {"pixel format 7", pixelFormat, {0, 0, 0, 7}, "pixel format 7 unknown"},
      {"a range ending before it starts",
       at("TimR", 0, 21),
       {0, 0, 0, 9},
       "clip stream: frame range 9 to 4 runs backwards"},
      {"a frame range of 2^31 frames",
       at("TimR", 2, 25),
       {0x7F, 0xFF, 0xFF, 0xFF},
       "clip stream: 2,147,483,647 frames, at most 16,777,216 allowed"},
      {"a tracker count",
       trackers,
       {0, 0, 0, 1},
       "clip stream: tracker 1 of 1: tracker record: data array of frames 262,144 to 0, 1 to "
       "1,048,576 frames allowed"},
      // The Cineon conversion follows the virtual-frames flag and the field dominance.
      {"a Cineon set-up of a newer version",
       cineon,
       {0, 0, 0, 2},
       "clip stream: Cineon set-up version 2, 0 or 1 allowed"},
      {"5 Cineon table channels",
       cineon + 39,
       {0, 0, 0, 5},
       "clip stream: Cineon set-up: table channels 5, 0 to 4 allowed"},
      {"a Cineon gamma of NaN",
       cineon + 28,
       {0x7F, 0xC0, 0, 0},
       "clip stream: Cineon set-up: gamma percent NaN, a finite number allowed"},
      // Flags are 0 or 1: a damaged one reads as true only by luck.
      {"a DurudIvoze flag of 255",
       trackers - 1,
       {0xFF},
       "clip stream: DurudIvoze flag 255, 0 or 1 allowed"},
      {"a virtual frames flag of 2",
       trackers + 4,
       {2},
       "clip stream: virtual frames flag 2, 0 or 1 allowed"},
      {"a Cineon lookup table flag of 255",
       cineon + 38,
       {0xFF},
       "clip stream: Cineon set-up: lookup table flag 255, 0 or 1 allowed"},
      {"a Cineon scale only flag of 16",
       cineon + 47,
       {16},
       "clip stream: Cineon set-up: scale only flag 16, 0 or 1 allowed"},
      {"a Cineon table flag of 2",
       cineon + 48,
       {2},
       "clip stream: Cineon table flag 2, 0 or 1 allowed"},
      {"a Cineon table longer than the stream",
       cineon + 48,
       {1, 0, 0, 0x0F, 0xFF},
       longTable.c_str()},
      // The compression settings' fields follow their frame's tag, size, marks and version.
      {"a compression codec type of 0",
       compression,
       {0, 0, 0, 0},
       "clip stream: compression settings: codec type 0, a four-character code allowed"},
      {"a compression depth of 7",
       compression + 4,
       {0, 7},
       "clip stream: compression settings: depth 7, 1, 2, 4, 8, 16, 24, 32, 33, 34, 36 or 40 "
       "allowed"},
      {"a spatial quality of 1025",
       compression + 6,
       {0, 0, 4, 1},
       "clip stream: compression settings: spatial quality 1,025, 0 to 1,024 allowed"},
      {"a temporal quality of -1",
       compression + 10,
       {0xFF, 0xFF, 0xFF, 0xFF},
       "clip stream: compression settings: temporal quality -1, 0 to 1,024 allowed"},
      {"a compression frame rate of 0",
       compression + 14,
       {0, 0, 0, 0},
       "clip stream: compression settings: frame rate 0 (16.16), above 0 and at most 65,536,000 "
       "allowed"},
      {"a key-frame rate of -2",
       compression + 18,
       {0xFF, 0xFF, 0xFF, 0xFE},
       "clip stream: compression settings: key-frame rate -2, 0 or more allowed"},
  };
  for (const Damage& r : rows) ASSERT_GT(r.offset, 0u) << r.what << ": its marker is in the golden";
  ExpectEveryDamageRefused(good, rows);
}

// A clip with every setting away from its default: a second save of what the first one read is
// byte for byte the first, so no field is dropped on the way.
TEST_F(ClipStreamTest, EverySettingOfTheFullFormSurvivesASaveAndReopen) {
  std::unique_ptr<Clip> clip(
      new Clip("all", Rect{0, 0, 40, 80}, ClipFrameRange{false, 3, 9}, kPixelFormatBGRA, 1001,
               30000, 2, RGBColor{0x1000, 0x2000, 0x3000}, 0x4000, false, true, 0.9, false));
  ClipParams params;
  clip->GetSettings(params);
  params.alphaMode = kAlphaPremultiply;
  params.premultiplyColor = RGBColor{0x1111, 0x2222, 0x3333};
  params.invertAlpha = true;
  params.transparent = true;
  params.pixelAspect = 1.06667;
  params.timeScale = 25000;
  params.proxyActive = true;
  params.proxyMode = kProxyScale;
  params.proxyScale = 0.5f;
  params.durudIvoze = true;
  params.setAlphaValue = 0x8000;
  params.fieldDominance = 3;
  ASSERT_EQ(clip->ApplySettings(params), noErr);
  clip->SetVirtualFrames(true);
  clip->SetLoadRange(ClipFrameRange{false, 4, 6});
  clip->SetInOutRange(ClipFrameRange{false, 5, 8});
  Save(ProjectFile("proj"), *clip, ClipSettings{ClipRef(clip.get())});
  const std::vector<uint8_t> first = ReadFile(ProjectFile("proj"));

  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &back, &settings);
  ClipParams read;
  back->GetSettings(read);
  EXPECT_TRUE(ClipSettingsEqual(read, params));
  EXPECT_EQ(read.setAlphaValue, 0x8000);
  EXPECT_EQ(back->GetPixelAspect(), 1.06667);
  EXPECT_EQ(back->GetFieldDominance(), 3);
  EXPECT_TRUE(back->IsDurudIvoze());
  EXPECT_TRUE(back->IsProxyActive());
  EXPECT_TRUE(SameRect(back->GetFullFrameRect(), Rect{0, 0, 40, 80}));
  EXPECT_TRUE(SameRect(back->GetFrameBounds(), Rect{0, 0, 20, 40})) << "the proxy's half size";
  EXPECT_TRUE((back->GetLoadRange() == ClipFrameRange{false, 4, 6}));
  EXPECT_TRUE((back->GetInOutRange() == ClipFrameRange{false, 5, 8}));
  EXPECT_EQ(back->GetFrameDuration(), 1001);
  EXPECT_TRUE(back->GetVirtualFrames());
  EXPECT_EQ(settings->mFieldDominance, 3);
  Save(ProjectFile("proj"), *back, *settings);
  EXPECT_EQ(ReadFile(ProjectFile("proj")), first);
}

// A clip's own compression settings: a new clip's are the defaults (or what the installed source
// gives) at its rate, and follow its rate; chosen ones come back from a save; a clip saved before
// clips kept them reads with the defaults at its rate.
TEST_F(ClipStreamTest, TheClipsCompressionSettingsFollowItsRateAndSurviveASave) {
  auto newClip = [](const NewClipCompression* compression = nullptr) {
    return std::unique_ptr<Clip>(new Clip("qt", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 2},
                                          kPixelFormatBGRA, 1001, 30000, 1, RGBColor{0, 0, 0},
                                          0xFFFF, false, false, 1.0, false, compression));
  };
  std::unique_ptr<Clip> clip = newClip();
  // 30000 / 1001 frames a second in 16.16, truncated (1964115.9).
  EXPECT_EQ(clip->GetCompressionSettings(), QTSettings('rle ', 0, 32, 1024, 0, 1964115, 0));
  ClipParams params;
  clip->GetSettings(params);
  params.timeScale = 25;
  params.frameDuration = 1;
  ASSERT_EQ(clip->ApplySettings(params), noErr);
  EXPECT_EQ(clip->GetCompressionSettings().mFramesPerSecond, 25 << 16);
  // A rate no movie can time by is held at the most a record may hold, so the clip still saves.
  clip->SetFrameRate(5000.0);
  EXPECT_EQ(clip->GetCompressionSettings().mFramesPerSecond, QTSettings::kMostFramesPerSecond);

  struct Preferred : NewClipCompression {
    const QTSettings* Settings() const override { return &settings; }
    QTSettings settings{'jpeg', 0, 24, 512, 256, 10 << 16, 12};
  } preferred;
  std::unique_ptr<Clip> preferring = newClip(&preferred);
  EXPECT_EQ(preferring->GetCompressionSettings(), QTSettings('jpeg', 0, 24, 512, 256, 1964115, 12))
      << "the preferences' settings at the clip's own rate";
  EXPECT_EQ(newClip()->GetCompressionSettings().mCodecType, OSType('rle '));

  clip = newClip();
  const QTSettings chosen('raw ', 0, 24, 768, 512, 15 << 16, 30);
  clip->SetCompressionSettings(chosen);
  Save(ProjectFile("proj"), *clip, ClipSettings{ClipRef(clip.get())});
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &back, &settings);
  EXPECT_EQ(back->GetCompressionSettings(), chosen);

  const std::string oldFile = WithSeparator(mDir.Path("proj")) + "old.cpj";
  std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/clip-v3.cpj", oldFile);
  Load(oldFile, &back, &settings);
  EXPECT_EQ(back->GetCompressionSettings(), QTSettings('rle ', 0, 32, 1024, 0, 24 << 16, 0));
  // A form without compression starts on what the reader's context lends new clips.
  StreamContext lending;
  lending.Lend<NewClipCompression>(&preferred);
  Load(oldFile, &back, &settings, &lending);
  EXPECT_EQ(back->GetCompressionSettings(), QTSettings('jpeg', 0, 24, 512, 256, 24 << 16, 12));
}

// A clip read asks the viewers that what it is read into lends: a project's, or the default (no
// document, so no view and nothing asked) when the reader lends none. The viewers it was saved
// with do not travel.
TEST_F(ClipStreamTest, AClipReadAsksTheViewersItsReaderLends) {
  struct Viewers : ClipViewerServices {
    bool FrontmostViewShows(const Clip&) override { return false; }
    void StopPlayback() override {}
    bool HasOpenWindow(const Clip&) override { return true; }
    void* FindOpenDocument(const Clip&) override { return this; }
    bool HasDocument(const Clip&) override { return true; }
  } saved, reading;
  Clip clip("seen", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 2}, kPixelFormatBGRA, 1000, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetViewers(&saved);
  EXPECT_EQ(clip.FindView(), &saved);
  Save(ProjectFile("proj"), clip, ClipSettings{ClipRef(&clip)});

  mProject.reset();  // one current project at a time
  mProject = std::make_unique<Project>(ProjectWindows{}, nullptr, &reading);
  StreamContext none;
  const struct {
    const char* what;
    const StreamContext* context;
    void* view;
  } rows[] = {
      {"no context", nullptr, nullptr},
      {"a context lending none", &none, nullptr},
      {"the project's", &mProject->GetStreamContext(), &reading},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::unique_ptr<Clip> back;
    std::unique_ptr<ClipSettings> settings;
    Load(ProjectFile("proj"), &back, &settings, r.context);
    EXPECT_EQ(back->FindView(), r.view);
  }
}

// Every part of a clip's Cineon conversion comes back from a save: the curve's values, the modes,
// and a lookup table with its entries (cut after the last non-zero one); a second save of what
// was read is byte for byte the first.
TEST_F(ClipStreamTest, TheCineonConversionSurvivesASaveAndReopen) {
  const auto withTable = [](CineonSettings s, UInt32 entries, UInt32 step) {
    s.lookupTable = std::make_shared<CineonTable>();
    s.lookupTable->fill(0);
    for (UInt32 i = 0; i < entries; ++i) (*s.lookupTable)[i] = (i * step) & 0xFF;
    return s;
  };
  CineonSettings curve;
  curve.redOffset = -20;
  curve.greenOffset = 3;
  curve.blueOffset = 1024;
  curve.blackRef = 80;
  curve.whiteRef = 700;
  curve.softClip = 12;
  curve.gammaPercent = 200;
  curve.spareValue = 7;
  CineonSettings scale;
  scale.scaleOnly = 1;
  CineonSettings table;
  table.useLookupTable = 1;
  table.tableChannels = 3;
  table.tableEntries = 1024;
  CineonSettings unused = curve;
  unused.tableChannels = 1;
  unused.tableEntries = 300;
  const struct {
    const char* what;
    CineonSettings settings;
  } cases[] = {
      {"the log curve's values", curve},
      {"scale only", scale},
      {"a full table in use", withTable(table, 4096, 1)},
      {"a table not in use, ending in zeros", withTable(unused, 300, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Clip> clip(new Clip("cin", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 2},
                                        kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                        false, false, 1.0, false));
    ClipParams params;
    clip->GetSettings(params);
    params.cineonInfo = c.settings;
    ASSERT_EQ(clip->ApplySettings(params), noErr);
    Save(ProjectFile("proj"), *clip, ClipSettings{ClipRef(clip.get())});
    const std::vector<uint8_t> first = ReadFile(ProjectFile("proj"));
    std::unique_ptr<Clip> back;
    std::unique_ptr<ClipSettings> settings;
    Load(ProjectFile("proj"), &back, &settings);
    CineonSettings read = back->GetCineonSettings();
    ASSERT_EQ(read.lookupTable != nullptr, c.settings.lookupTable != nullptr);
    if (read.lookupTable) {
      EXPECT_EQ(*read.lookupTable, *c.settings.lookupTable);
    }
    read.lookupTable = c.settings.lookupTable;  // the rest compares field by field
    EXPECT_TRUE(CineonSettingsEqual(read, c.settings));
    Save(ProjectFile("proj"), *back, *settings);
    EXPECT_EQ(ReadFile(ProjectFile("proj")), first);
  }

  // A table's count: at most its 4096 entries (a shorter stream: DamagedFieldsFail).
  std::unique_ptr<Clip> clip(new Clip("cin", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 2},
                                      kPixelFormatBGRA, 1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                      false, false, 1.0, false));
  ClipParams params;
  clip->GetSettings(params);
  params.cineonInfo = withTable(table, 4096, 1);
  ASSERT_EQ(clip->ApplySettings(params), noErr);
  Save(ProjectFile("proj"), *clip, ClipSettings{ClipRef(clip.get())});
  const std::vector<uint8_t> good = ReadFile(ProjectFile("proj"));
  // The table's 4096 entries end where the compression settings' frame starts ("ohbg", 0 and
  // "qtsc"); the count comes before the entries.
  size_t compressionTag = 0;
  for (size_t i = good.size() - 4; i > 0 && compressionTag == 0; --i)
    if (std::memcmp(&good[i], "qtsc", 4) == 0) compressionTag = i;
  ASSERT_GT(compressionTag, 0u);
  const size_t tableCount = compressionTag - 8 - 4 * 4096 - 4;
  ASSERT_EQ(good[tableCount - 1], 1) << "the table flag before the count";
  ExpectEveryDamageRefused(good, {{"a table of 4097 entries",
                                   tableCount,
                                   {0, 0, 0x10, 0x01},
                                   "clip stream: Cineon table of 4,097 entries, at most 4,096 "
                                   "allowed"}});
}

// The defaults of a new clip, which also saves (its ranges are not empty) and reads back.
TEST_F(ClipStreamTest, ADefaultClipHasItsDefaultsAndSaves) {
  Clip clip;
  EXPECT_EQ(clip.GetName(), "Untitled");
  EXPECT_EQ(clip.GetTimeScale(), 29970);
  EXPECT_EQ(clip.GetFrameDuration(), 1000);
  EXPECT_EQ(clip.GetFrameRate(), 29.97);
  for (const ClipFrameRange& r : {clip.GetFrameRange(), clip.GetInOutRange(), clip.GetLoadRange()})
    EXPECT_TRUE((r == ClipFrameRange{false, 1, 1}));
  EXPECT_EQ(clip.GetCurrentFrame(), 1);
  EXPECT_EQ(clip.GetFieldDominance(), 1);
  EXPECT_EQ(clip.GetPixelAspect(), 1.0);
  bool changed = false;
  EXPECT_EQ(clip.GetResidentFrameFlags(&changed).size(), 1u);
  Save(ProjectFile("proj"), clip, ClipSettings());
  std::unique_ptr<Clip> back;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &back, &settings);
  EXPECT_EQ(back->GetName(), "Untitled");
  EXPECT_EQ(back->GetTimeScale(), 29970);
  EXPECT_TRUE((back->GetLoadRange() == ClipFrameRange{false, 1, 1}));
  EXPECT_EQ(back->GetCurrentFrame(), 1);
}

// clip-v1.cpj holds a clip in the short form of the first project files. It reads whole, and a
// save writes the full form, which keeps all of it but the current frame (the full form has none:
// a read clip starts at its first frame).
TEST_F(ClipStreamTest, TheShortFormOfOlderProjectsReadsAndSavesAsTheFullForm) {
  std::filesystem::copy_file(std::string(VISTREL_CLIP_DATA) + "/clip-v1.cpj", ProjectFile("proj"));
  std::unique_ptr<Clip> clip;
  std::unique_ptr<ClipSettings> settings;
  Load(ProjectFile("proj"), &clip, &settings);
  auto expectShortContent = [](Clip& c) {
    EXPECT_EQ(c.GetObjectID(), (ObjectID{0x00012345, 7}));
    EXPECT_EQ(c.GetName(), "old");
    EXPECT_FALSE(c.IsFileBacked());
    EXPECT_TRUE(SameRect(c.GetFullFrameRect(), Rect{0, 0, 4, 8}));
    EXPECT_TRUE(SameRect(c.GetFrameBounds(), Rect{0, 0, 4, 8}));
    EXPECT_TRUE((c.GetFrameRange() == ClipFrameRange{false, 1, 5}));
    EXPECT_TRUE((c.GetInOutRange() == ClipFrameRange{false, 2, 4}));
    EXPECT_TRUE((c.GetLoadRange() == ClipFrameRange{true, 0, 0}));
    EXPECT_EQ(c.GetTimeScale(), 24000);
    EXPECT_EQ(c.GetFrameDuration(), 1000);
    EXPECT_EQ(c.GetAlphaMode(), kAlphaPremultiply);
    EXPECT_EQ(c.GetFieldDominance(), 1);
  };
  expectShortContent(*clip);
  EXPECT_EQ(clip->GetCurrentFrame(), 3);
  EXPECT_EQ(settings->mName, "Untitled-1");
  EXPECT_EQ(settings->mTimeScale, 30000);

  Save(ProjectFile("proj"), *clip, *settings);
  const std::vector<uint8_t> saved = ReadFile(ProjectFile("proj"));
  const uint8_t fullVersion[] = {'b', 'e', 'g', 'n', 0, 0, 0, 4};
  EXPECT_TRUE(std::equal(std::begin(fullVersion), std::end(fullVersion), saved.begin() + 12 + 20));
  std::unique_ptr<Clip> again;
  Load(ProjectFile("proj"), &again, &settings);
  expectShortContent(*again);
  EXPECT_EQ(again->GetCurrentFrame(), 1);
}

TEST_F(ClipStreamTest, DamagedFieldsOfTheShortFormFail) {
  const std::vector<uint8_t> good = Golden("clip-v1.cpj");
  // The clip's fields start after the file header (12 bytes) and the frame's 28.
  const size_t body = 12 + 28;
  const size_t frameRange = body + 8 + 4 + 1 + 1 + 4 + 8;
  const size_t current = frameRange + 3 * 9;
  const std::vector<Damage> rows = {
      {"a frame range ending before it starts",
       frameRange + 5,
       {0, 0, 0, 0},
       "clip stream: frame range 1 to 0 runs backwards"},
      {"a load range ending before it starts",
       frameRange + 18,
       {0, 0, 0, 0, 2, 0, 0, 0, 1},
       "clip stream: frame range 2 to 1 runs backwards"},
      {"a frame range of 2^31 frames",
       frameRange + 1,
       {0x80, 0, 0, 0},
       "clip stream: 2,147,483,654 frames, at most 16,777,216 allowed"},
      {"a current frame outside the frame range",
       current,
       {0, 0, 0, 6},
       "clip stream: current frame 6 outside frames 1 to 5"},
      {"a rate of 0",
       current + 4,
       {0, 0, 0, 0, 0, 0, 0, 0},
       "clip stream: frame rate 0, 0.0005 up to 2,147,483 allowed"},
      {"a rate of NaN",
       current + 4,
       {0x7F, 0xF8, 0, 0, 0, 0, 0, 0},
       "clip stream: frame rate NaN, 0.0005 up to 2,147,483 allowed"},
      {"alpha mode 3", current + 12, {0, 3}, "clip stream: alpha mode 3, 0 to 2 allowed"},
      {"a frame size turned inside out",
       body + 8 + 4 + 1 + 1 + 4 + 4,
       {0xFF, 0xFF},
       "clip stream: frame rect 0, 0, -1, 8 is inside out"},
  };
  ExpectEveryDamageRefused(good, rows);
}

}  // namespace
