// Frames inserted into and deleted from a clip whose frames are read from footage by number: each
// clip frame keeps reading its own footage frame (a frame put in reads blank), through a purge
// too; undo and redo give back the map and the trackers' points; the map goes into the project
// (golden bytes) and comes back; damage to it is refused by its words.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/core/AppClasses.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "clip/ClipFramesAction.h"
#include "clip/RawFrameImporter.h"
#include "tests/clip/ClipTestSupport.h"
#include "track/ClipTrackers.h"
#include "track/Tracker.h"

namespace {

constexpr SInt32 kBlank = Clip::kNoFootageFrame;
constexpr int kFootageFrames = 6;

std::vector<UInt8> FrameBytes(SInt32 frame) {
  std::vector<UInt8> bytes(8 * 4 * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(frame * 17 + i);
  return bytes;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FootageFrameMapTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    ClearStreamClassRegistry();
    RegisterAppClasses();
    RegisterRawFrameImporter();
    InstallClipTrackerFrameFollowing();
    std::filesystem::create_directories(mDir.Path("proj") + "/Footage");
    RawFootageHeader header;
    header.width = 8;
    header.height = 4;
    header.frameCount = kFootageFrames;
    header.timeScale = 24000;
    std::vector<std::vector<UInt8>> frames;
    for (SInt32 f = 1; f <= kFootageFrames; ++f) frames.push_back(FrameBytes(f));
    ASSERT_TRUE(WriteRawFootage(Footage(), header, frames));
  }
  void TearDown() override {
    RegisterClipFrameFollowers(ClipFrameFollowers{});
    ClearStreamClassRegistry();
    ClipTest::TearDown();
  }
  std::string Footage() {
    return WithSeparator(WithSeparator(mDir.Path("proj")) + "Footage") + "shot.vraw";
  }
  std::string Project() { return WithSeparator(mDir.Path("proj")) + "mapped.cpj"; }
  static FSSpec Spec(const std::string& path) {
    FSSpec fileSpec;
    FSMakeFSSpecFromPath(path.c_str(), &fileSpec);
    return fileSpec;
  }
  std::unique_ptr<Clip> FootageClip() {
    auto clip = std::make_unique<Clip>(Spec(Footage()), kRawFootageType);
    clip->SetObjectID(ObjectID{0x00012345, 7});
    return clip;
  }
  void Save(const Clip& clip) {
    StreamableFileWriter writer(Spec(Project()), 'ZTRP', 'cpr ', 1);
    writer.WriteObject(clip);
    writer.Close();
  }
  std::unique_ptr<Clip> Load() {
    StreamableFileReader reader(Spec(Project()), 'ZTRP', 'cpr ');
    return reader.ReadNewObjectOf<Clip>();
  }
  // The footage frame each clip frame shows by its bytes (0: a put-in frame showing its blank,
  // what reading it gives; -1: neither).
  static std::vector<SInt32> Shown(Clip& clip) {
    std::vector<SInt32> shown;
    for (SInt32 k = clip.GetFrameRange().first; k <= clip.GetFrameRange().last; ++k) {
      const std::vector<UInt8> bytes = PortBytes(clip.GetFrame(k));
      SInt32 found = -1;
      for (SInt32 f = 1; f <= kFootageFrames && found < 0; ++f)
        if (bytes == FrameBytes(f)) found = f;
      if (found < 0 && clip.FootageFrameOf(k) == kBlank) {
        GrPortPtr read = clip.NewFramePort();
        EXPECT_EQ(clip.ReadFootageFrame(k, read, false), 0);
        if (PortBytes(read) == bytes && std::equal(bytes.begin() + 4, bytes.end(), bytes.begin()))
          found = 0;
      }
      shown.push_back(found);
    }
    return shown;
  }
};

// Insert and delete on footage: every frame keeps its footage frame, a purge reads the same ones
// again, and undo / redo move between the maps exactly (an undone clip holds no map at all).
TEST_F(FootageFrameMapTest, InsertAndDeleteKeepEveryFrameOnItsFootageFrameThroughUndo) {
  auto clip = FootageClip();
  clip->SetInOutRange(ClipFrameRange{false, 2, 5});
  const std::vector<SInt32> identity{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(Shown(*clip), identity);

  std::unique_ptr<ClipFramesAction> insert(ClipFramesAction::Insert(*clip, 3, 2));
  insert->Redo();
  EXPECT_EQ(clip->GetFootageFrameMap(), (std::vector<SInt32>{1, 2, kBlank, kBlank, 3, 4, 5, 6}));
  EXPECT_EQ(clip->GetFrameRange(), (ClipFrameRange{false, 1, 8}));
  EXPECT_EQ(clip->GetInOutRange(), (ClipFrameRange{false, 2, 7}));
  const std::vector<SInt32> inserted{1, 2, 0, 0, 3, 4, 5, 6};
  EXPECT_EQ(Shown(*clip), inserted);
  // The ports dropped and read again (as paging does) come from the same footage frames.
  clip->DiscardAllFrames();
  EXPECT_EQ(Shown(*clip), inserted) << "read again after the frames were let go";
  EXPECT_FALSE(clip->HasUnsavedFrames()) << "the footage itself is unchanged";

  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(*clip, 1, 3));
  cut->Redo();
  EXPECT_EQ(clip->GetFootageFrameMap(), (std::vector<SInt32>{kBlank, 3, 4, 5, 6}));
  EXPECT_EQ(Shown(*clip), (std::vector<SInt32>{0, 3, 4, 5, 6}));

  cut->Undo();
  EXPECT_EQ(Shown(*clip), inserted);
  EXPECT_EQ(clip->GetInOutRange(), (ClipFrameRange{false, 2, 7}));
  insert->Undo();
  EXPECT_TRUE(clip->GetFootageFrameMap().empty());
  EXPECT_EQ(Shown(*clip), identity);
  EXPECT_EQ(clip->GetInOutRange(), (ClipFrameRange{false, 2, 5}));
  insert->Redo();
  cut->Redo();
  EXPECT_EQ(Shown(*clip), (std::vector<SInt32>{0, 3, 4, 5, 6})) << "redone";

  // A range cut short keeps the entries of the frames it keeps; one made longer again reads the
  // frames it gains by their own numbers.
  clip->SetFrameSpan(ClipFrameRange{false, 1, 3});
  EXPECT_EQ(clip->GetFootageFrameMap(), (std::vector<SInt32>{kBlank, 3, 4}));
  clip->SetFrameSpan(ClipFrameRange{false, 1, 5});
  EXPECT_EQ(clip->GetFootageFrameMap(), (std::vector<SInt32>{kBlank, 3, 4, 4, 5}));

  // Taking the put-in frame out again leaves each frame on its own number: no map.
  auto plain = FootageClip();
  std::unique_ptr<ClipFramesAction> in(ClipFramesAction::Insert(*plain, 4, 1));
  in->Redo();
  std::unique_ptr<ClipFramesAction> out(ClipFramesAction::Delete(*plain, 4, 4));
  out->Redo();
  EXPECT_TRUE(plain->GetFootageFrameMap().empty());
  EXPECT_EQ(Shown(*plain), identity);
}

// The same on a DurudIvoze clip, every frame paged out to the clip's disk file after each step and
// read back from it: a frame keeps its footage frame's pixels, a put-in one its blank.
TEST_F(FootageFrameMapTest, ADiskPlayClipsFramesComeBackFromItsDiskFileAfterAnInsertOrDelete) {
  constexpr UInt16 w = 64, h = 48;  // 12 KB a frame: large enough to be paged
  const auto bytesOf = [&](SInt32 f) {
    std::vector<UInt8> bytes(size_t(w) * h * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = UInt8(f * 29 + i * 7 + i / 256);
    return bytes;
  };
  RawFootageHeader header;
  header.width = w;
  header.height = h;
  header.frameCount = 4;
  header.timeScale = 24000;
  std::vector<std::vector<UInt8>> frames;
  for (SInt32 f = 1; f <= 4; ++f) frames.push_back(bytesOf(f));
  const std::string path = WithSeparator(mDir.Path("proj")) + "large.vraw";
  ASSERT_TRUE(WriteRawFootage(path, header, frames));
  auto clip = std::make_unique<Clip>(Spec(path), kRawFootageType);
  clip->SetDurudIvoze(true);
  // The footage frame each clip frame shows once read back from disk; 0: a blank, -1: neither.
  const auto fromDisk = [&] {
    PurgePorts(kPurgeAllBytes);
    std::vector<SInt32> shown;
    for (SInt32 k = clip->GetFrameRange().first; k <= clip->GetFrameRange().last; ++k) {
      EXPECT_FALSE(clip->IsFrameInMemory(k)) << "frame " << k << " stayed in memory";
      const std::vector<UInt8> bytes = PortBytes(clip->GetFrame(k));
      SInt32 found = -1;
      for (SInt32 f = 1; f <= 4 && found < 0; ++f)
        if (bytes == bytesOf(f)) found = f;
      if (found < 0 && std::equal(bytes.begin() + 4, bytes.end(), bytes.begin())) found = 0;
      shown.push_back(found);
    }
    return shown;
  };
  using V = std::vector<SInt32>;
  ASSERT_EQ(fromDisk(), (V{1, 2, 3, 4}));
  std::unique_ptr<ClipFramesAction> insert(ClipFramesAction::Insert(*clip, 2, 2));
  insert->Redo();
  EXPECT_EQ(fromDisk(), (V{1, 0, 0, 2, 3, 4}));
  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(*clip, 1, 2));
  cut->Redo();
  EXPECT_EQ(fromDisk(), (V{0, 2, 3, 4}));
  cut->Undo();
  EXPECT_EQ(fromDisk(), (V{1, 0, 0, 2, 3, 4}));
  insert->Undo();
  EXPECT_EQ(fromDisk(), (V{1, 2, 3, 4}));
  EXPECT_GT(clip->GetCacheFile()->CountFrames(), 0u) << "the frames went to the clip's own file";
}

// A tracker's points stay on their frames in the same step: inserted frames push them on, deleted
// frames take theirs away, and undo puts back every record.
TEST_F(FootageFrameMapTest, TrackerPointsMoveWithTheirFramesAndComeBackOnUndo) {
  auto clip = FootageClip();
  auto* tracker = new Tracker(ClipRef(clip.get()), 4, 2, 0);
  GetClipTrackers(*clip).AddTracker(tracker);
  for (SInt32 f = 2; f <= 5; ++f) tracker->SetPoint(f, float(f * 10), float(f));
  ASSERT_EQ(tracker->GetTrackedRange().First(), 2);
  ASSERT_EQ(tracker->GetTrackedRange().Last(), 5);
  const auto pointAt = [&](SInt32 f) { return tracker->GetFrameData(f).x; };

  const struct {
    const char* what;
    bool insert;
    SInt32 first, second;  // at and count, or first and last
    SInt32 trackedFirst, trackedLast;
    std::vector<std::pair<SInt32, float>> points;  // frame, x
  } rows[] = {
      {"insert inside", true, 4, 3, 2, 8, {{2, 20}, {3, 30}, {7, 40}, {8, 50}}},
      {"insert at the start", true, 2, 1, 3, 6, {{3, 20}, {6, 50}}},
      {"delete over the start", false, 1, 3, 1, 2, {{1, 40}, {2, 50}}},
      {"delete inside", false, 3, 4, 2, 3, {{2, 20}, {3, 50}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::unique_ptr<ClipFramesAction> step(
        r.insert ? ClipFramesAction::Insert(*clip, r.first, r.second)
                 : ClipFramesAction::Delete(*clip, r.first, r.second));
    step->Redo();
    EXPECT_EQ(tracker->GetTrackedRange().First(), r.trackedFirst);
    EXPECT_EQ(tracker->GetTrackedRange().Last(), r.trackedLast);
    EXPECT_EQ(tracker->GetFrameArray().Last(), clip->GetFrameRange().last);
    for (const auto& [frame, x] : r.points) EXPECT_EQ(pointAt(frame), x) << "frame " << frame;
    step->Undo();
    EXPECT_EQ(tracker->GetTrackedRange().First(), 2);
    EXPECT_EQ(tracker->GetTrackedRange().Last(), 5);
    EXPECT_EQ(tracker->GetFrameArray().Last(), kFootageFrames);
    for (SInt32 f = 2; f <= 5; ++f) EXPECT_EQ(pointAt(f), float(f * 10)) << "undone, frame " << f;
  }
  // Every tracked frame deleted: the track is empty, and back on undo.
  std::unique_ptr<ClipFramesAction> all(ClipFramesAction::Delete(*clip, 2, 5));
  all->Redo();
  EXPECT_TRUE(tracker->GetTrackedRange().IsEmpty());
  all->Undo();
  EXPECT_EQ(pointAt(3), 30.0f);
}

// The map goes into the project as version 6 (golden bytes), comes back with the clip's range over
// the footage's, and saves the same again; once undone, the clip writes the version-4 form.
TEST_F(FootageFrameMapTest, TheMapSurvivesASaveAndReopenAndOnlyAMappedClipWritesIt) {
  auto clip = FootageClip();
  std::unique_ptr<ClipFramesAction> insert(ClipFramesAction::Insert(*clip, 2, 1));
  insert->Redo();
  std::unique_ptr<ClipFramesAction> cut(ClipFramesAction::Delete(*clip, 5, 6));
  cut->Redo();
  const std::vector<SInt32> map{1, kBlank, 2, 3, 6};
  ASSERT_EQ(clip->GetFootageFrameMap(), map);
  Save(*clip);
  const std::vector<uint8_t> golden =
      ReadFile(std::string(VISTREL_CLIP_DATA) + "/clip-v6-frame-map.cpj");
  EXPECT_EQ(ReadFile(Project()), golden);

  std::unique_ptr<Clip> back = Load();
  EXPECT_EQ(back->GetFrameRange(), (ClipFrameRange{false, 1, 5}));
  EXPECT_EQ(back->GetFootageFrameMap(), map);
  EXPECT_EQ(Shown(*back), (std::vector<SInt32>{1, 0, 2, 3, 6}));
  Save(*back);
  EXPECT_EQ(ReadFile(Project()), golden) << "saved again";

  Save(*FootageClip());
  const std::vector<uint8_t> unmapped = ReadFile(Project());
  cut->Undo();
  insert->Undo();
  Save(*clip);
  EXPECT_EQ(ReadFile(Project()), unmapped) << "an undone clip keeps the form earlier builds read";
}

TEST_F(FootageFrameMapTest, ADamagedMapIsRefusedByItsWords) {
  const std::vector<uint8_t> good =
      ReadFile(std::string(VISTREL_CLIP_DATA) + "/clip-v6-frame-map.cpj");
  // The map: a count of 5, then 1, the blank mark, 2, 3, 6.
  const std::vector<uint8_t> entries{0, 0, 0, 5, 0, 0, 0, 1, 0x80, 0, 0, 0};
  const auto at = std::search(good.begin(), good.end(), entries.begin(), entries.end());
  ASSERT_NE(at, good.end());
  const size_t count = size_t(at - good.begin());
  const struct {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    const char* why;
  } rows[] = {
      {"fewer entries than frames",
       count,
       {0, 0, 0, 4},
       "clip stream: frame map of 4 entries, 5 frames in the clip"},
      {"no entries",
       count,
       {0, 0, 0, 0},
       "clip stream: frame map of 0 entries, 5 frames in the clip"},
      {"a count past the stream's end",
       count,
       {0, 0, 1, 0},
       "clip stream: frame map of 256 entries needs 1,024 bytes, 24 left in the stream"},
      {"an options flag of 2",
       count - 1,
       {2},
       "clip stream: format options flag 2, 0 or 1 allowed"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<uint8_t> damaged = good;
    std::copy(r.bytes.begin(), r.bytes.end(), damaged.begin() + SInt64(r.offset));
    {
      std::ofstream out(Project(), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    }
    const Thrown thrown = ThrownError([&] { Load(); });
    EXPECT_EQ(thrown.code, kGenericError);
    EXPECT_EQ(thrown.why, r.why);
  }
}

}  // namespace
