// The native tracker file, its damage, the adjustments after loading into another frame size, and
// the raw tracker text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/PtrString.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/track/TrackTestSupport.h"
#include "track/MultiTrackers.h"
#include "track/TrackerFiles.h"

namespace {

// Tracker names are Pascal strings: the length is in byte 0 and the characters start at byte 1.
std::string Name(const Tracker& t) {
  Str255 name;
  t.GetName(name);
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Returns all the bytes whatever the marker's position was, and leaves the marker at the end; a
// test that goes on to read from the same stream must set it back to 0 first. An empty stream is
// not read, as the vector then has no buffer to offer.
std::vector<UInt8> Bytes(LHandleStream& s) {
  std::vector<UInt8> out(size_t(s.GetLength()));
  s.SetMarker(0);
  if (!out.empty()) s.ReadBlock(out.data(), SInt32(out.size()));
  return out;
}

// Fills a fresh stream and rewinds it, so a reader can start at the first byte at once. With no
// bytes it leaves an empty stream, which the truncation test uses for its shortest file.
void Load(LHandleStream& in, const std::vector<UInt8>& bytes) {
  if (!bytes.empty()) in.WriteBlock(bytes.data(), SInt32(bytes.size()));
  in.SetMarker(0);
}

// Fixture for the native file and raw text tests. It adds the program's string resources to the
// clip fixture, because saving reports its errors through an alert.
class TrackerFileTest : public TrackClipTest {
 protected:
  // The program's strings, for the Toolbox-error alerts.
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };
  // Forwards to the resource fixture through Resources, whose using-declarations make the two
  // static functions callable from here without deriving from that class as well.
  static void SetUpTestSuite() { Resources::SetUpTestSuite(); }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }

  // Three trackers with points on frames 2 to 4 (the second without data).
  void MakeThree(MultiTrackers& set) {
    // The tracker's index is part of x, so a mix-up of trackers shows: the third one (i = 2) has x
    // = 4 * 10 + 2 = 42 at frame 4. The second stays without points to put an empty record between
    // two full ones.
    for (int i = 0; i < 3; ++i) {
      Tracker& t = set.NewTracker(SInt16(10 + 10 * i), 20);
      if (i == 1) continue;
      for (SInt32 f = 2; f <= 4; ++f)
        t.SetPointAndScore(f, float(f * 10 + i), float(f + 100), 0.5f);
      t.SetHasTrackedData(true);
    }
  }
};

// Checks the layout of the header, then a full round trip. Loading must use up the stream exactly,
// and writing the loaded set again must give the same bytes, so whatever the format stores has to
// survive, including details not compared one by one.
TEST_F(TrackerFileTest, ThreeTrackersSavedAndLoadedIntoAnEmptyClipComeBackInOrder) {
  MakeClip(64, 48, 1, 6);
  MultiTrackers set(Ref(), true);
  MakeThree(set);
  LHandleStream s;
  WriteTrackerFile(s, Rect{0, 0, 48, 64}, set);
  const std::vector<UInt8> b = Bytes(s);
  // Version 2, the reserved byte, the rectangle twice, the count.
  const std::vector<UInt8> head = {0, 0, 0, 2, 0, 0,  0, 0,  0, 0, 48, 0, 64,
                                   0, 0, 0, 0, 0, 48, 0, 64, 0, 0, 0,  3};
  EXPECT_EQ(std::vector<UInt8>(b.begin(), b.begin() + 25), head);
  MultiTrackers loaded(Ref(), true);
  // Bytes() left the marker at the end, so the reader would find nothing without this.
  s.SetMarker(0);
  const Rect saved = ReadTrackerFile(s, loaded);
  EXPECT_EQ(saved.bottom, 48);
  EXPECT_EQ(saved.right, 64);
  EXPECT_TRUE(s.AtEnd());
  ASSERT_EQ(loaded.GetCount(), 3);
  for (SInt32 i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Name(*loaded.FetchItemAt(i)), Name(*set.FetchItemAt(i)));
    EXPECT_EQ(loaded.FetchItemAt(i)->GetTrackerRect().PatternRect().left,
              set.FetchItemAt(i)->GetTrackerRect().PatternRect().left);
  }
  EXPECT_EQ(loaded.FetchItemAt(3)->GetFrameData(4).x, 42.0f);
  LHandleStream again;
  WriteTrackerFile(again, Rect{0, 0, 48, 64}, loaded);
  EXPECT_EQ(Bytes(again), b);
}

TEST_F(TrackerFileTest, VersionOneHasNeitherReservedByteNorFirstRectangle) {
  MakeClip(64, 48, 1, 6);
  MultiTrackers set(Ref(), true);
  MakeThree(set);
  LHandleStream s;
  WriteTrackerFile(s, Rect{0, 0, 48, 64}, set);
  std::vector<UInt8> b = Bytes(s);
  // Makes a version 1 file out of a version 2 one: bytes 4 to 12 are the reserved byte and the
  // first rectangle, 1 + 8 = 9 in all. The low byte of the version is at index 3, in front of the
  // cut, so it keeps its place.
  b.erase(b.begin() + 4, b.begin() + 13);
  b[3] = 1;
  LHandleStream in;
  Load(in, b);
  MultiTrackers loaded(Ref(), true);
  const Rect saved = ReadTrackerFile(in, loaded);
  EXPECT_EQ(saved.right, 64);
  EXPECT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.FetchItemAt(1)->GetFrameData(3).y, 103.0f);
}

// Overwrites single fields of a good file. A bad version or an impossible count has to be refused
// before any tracker is added, with a message that names the value found. The count starts at 4 +
// 1 + 8 + 8 = 21, and its low byte is at 24.
TEST_F(TrackerFileTest, DamagedFilesFailWithTheirFieldAndValue) {
  MakeClip(64, 48, 1, 6);
  MultiTrackers set(Ref(), true);
  MakeThree(set);
  LHandleStream s;
  WriteTrackerFile(s, Rect{0, 0, 48, 64}, set);
  const std::vector<UInt8> good = Bytes(s);
  struct Case {
    const char* name;
    // Offset in the good file at which the bytes below replace the old ones; the length of the
    // file doesn't change.
    size_t at;
    std::vector<UInt8> bytes;
    SInt32 code;
    std::string words;
  } cases[] = {
      {"version 0", 0, {0, 0, 0, 0}, -1, "tracker file: version 0, 1 or above allowed"},
      {"negative version",
       0,
       {0xFF, 0xFF, 0xFF, 0xFE},
       -1,
       "tracker file: version -2, 1 or above allowed"},
      {"count past the bytes",
       21,
       {0x10, 0, 0, 0},
       eofErr,
       "tracker file: 268,435,456 trackers of at least 97 bytes, " +
           std::to_string(good.size() - 25) + " bytes left"},
      {"a fourth tracker",
       24,
       {4},
       eofErr,
       "tracker file: 4 trackers of at least 97 bytes, " + std::to_string(good.size() - 25) +
           " bytes left"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<UInt8> b = good;
    std::copy(k.bytes.begin(), k.bytes.end(), b.begin() + std::ptrdiff_t(k.at));
    LHandleStream in;
    Load(in, b);
    MultiTrackers loaded(Ref(), true);
    std::string words;
    const SInt32 code = ThrownCode([&] { ReadTrackerFile(in, loaded); }, &words);
    // The name is compared as a string, since comparing two char pointers would compare addresses.
    // The words of this row are not checked, because the count passes the size estimate and the
    // failure comes later.
    if (k.name == std::string("a fourth tracker")) {
      // Enough bytes for four minimal records: the fourth read runs out instead.
      EXPECT_EQ(code, eofErr);
      EXPECT_EQ(loaded.GetCount(), 3);  // the trackers read stay
      continue;
    }
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(words, k.words);
    EXPECT_EQ(loaded.GetCount(), 0);
  }
  // Cuts the file at each length from 0 to one byte short of the whole. Each must throw, wherever
  // the cut falls, but the code is left open because it depends on the field that was cut.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    LHandleStream in;
    Load(in, std::vector<UInt8>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
    MultiTrackers loaded(Ref(), true);
    EXPECT_NE(ThrownCode([&] { ReadTrackerFile(in, loaded); }), 0) << cut;
  }
}

// The saved frame is 640 x 480, the clip's 720 x 486. Centring adds half the difference, 40 and 3,
// giving (140, 203). Scaling each axis by itself uses 720 / 640 = 1.125 and 486 / 480 = 1.0125;
// keeping the ratio uses the smaller of the two, 1.0125, for both, so x = 101.25.
TEST_F(TrackerFileTest, LoadedIntoALargerFrameTheTrackersAreCentredOrScaled) {
  struct Case {
    TrackerResizeChoice choice;
    float x, y;  // of the point (100, 200)
  } cases[] = {
      {TrackerResizeChoice::kKeepSize, 100.0f, 200.0f},
      {TrackerResizeChoice::kKeepSizeCentered, 140.0f, 203.0f},
      {TrackerResizeChoice::kAdjustSizeAndRatio, 112.5f, 202.5f},
      {TrackerResizeChoice::kAdjustSizeKeepRatio, 101.25f, 202.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.choice));
    MakeClip(720, 486, 1, 3);
    MultiTrackers set(Ref(), true);
    Tracker& t = set.NewTracker(100, 100);
    t.SetPoint(2, 100.0f, 200.0f);
    t.SetHasTrackedData(true);
    Tracker& empty = set.NewTracker(10, 10);  // no data: left alone
    AdjustLoadedTrackers(k.choice, Rect{0, 0, 480, 640}, Rect{0, 0, 486, 720}, set);
    // Compared with a tolerance of a few float steps, as a factor such as 1.0125 has no exact
    // binary form.
    EXPECT_FLOAT_EQ(t.GetFrameData(2).x, k.x);
    EXPECT_FLOAT_EQ(t.GetFrameData(2).y, k.y);
    EXPECT_TRUE(empty.GetTrackedRange().IsEmpty());
  }
}

TEST_F(TrackerFileTest, SavedToAFileAndLoadedBack) {
  MakeClip(64, 48, 1, 6);
  MultiTrackers set(Ref(), true);
  MakeThree(set);
  const FSSpec spec = mDir.Spec("shot.mtd");
  SaveTrackerFile(spec, Rect{0, 0, 48, 64}, set);
  EXPECT_TRUE(mBoxes.shown.empty());
  MultiTrackers loaded(Ref(), true);
  LoadTrackerFile(spec, loaded);
  EXPECT_EQ(loaded.GetCount(), 3);
  // The name is taken: the writer reports the Toolbox's error and leaves the file as it was.
  SaveTrackerFile(spec, Rect{0, 0, 10, 10}, loaded);
  // Saving onto a taken name doesn't throw, unlike the text exporters: it shows one alert and
  // returns.
  EXPECT_EQ(mBoxes.shown.size(), 1u);
  MultiTrackers again(Ref(), true);
  // The right edge is still 64 and not the 10 of the second save, which shows that the first file
  // was kept.
  EXPECT_EQ(LoadTrackerFile(spec, again).right, 64);
}

// 0.0625 and 2.5 are exact in binary, so they are true ties: 0.063 and 3, where rounding to even
// would give 0.062 and 2. The two huge values would each need 81 characters, 31 + 1 + 49 and 1 +
// 31 + 1 + 48, and a single question mark is written instead.
TEST(TrackerTextTest, FixedDecimalsRoundHalfAwayFromZero) {
  struct Case {
    float value;
    SInt16 decimals;
    const char* text;
  } cases[] = {{12.3456f, 3, "12.346"}, {-0.5f, 3, "-0.500"},    {7.0f, 0, "7"},
               {0.0625f, 3, "0.063"},   {-0.0625f, 3, "-0.063"}, {2.5f, 0, "3"},
               {0.0f, 3, "0.000"},      {1e30f, 49, "?"},        {-1e30f, 48, "?"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    PtrString text(200);
    AppendKeyframeNumber(text, k.value, k.decimals);
    EXPECT_EQ(std::string(text.GetData(), size_t(text.GetLength())), k.text);
  }
}

// Num counts the selected trackers, while the name is the tracker's own, so the third tracker is
// listed as number 2 with the name Track-2. Each tracker gets its own block with the column titles
// repeated.
TEST_F(TrackerFileTest, RawTextListsTheSelectedTrackersFrameByFrame) {
  MakeClip(64, 48, 1, 20);
  MultiTrackers set(Ref(), true);
  Tracker& a = set.NewTracker(10, 10);
  set.NewTracker(10, 10);  // not selected
  Tracker& c = set.NewTracker(10, 10);
  for (SInt32 f = 10; f <= 12; ++f) {
    a.SetPoint(f, f + 0.25f, -1.0f);
    c.SetPoint(f, 3.14159f, float(f));
  }
  a.SetSelected(true);
  c.SetSelected(true);
  PtrString text(kTrackerTextCapacity);
  BuildRawTrackerText(10, 12, set, text);
  const std::string expected =
      "# Raw Tracker Data\r\n\r\nTrackers:\t2\r\nFrames:\t3\r\n"
      "\r\n\r\nNum\tName\tFrame\tX Pos\tY Pos\r\n"
      "1\tTrack-0\t10\t10.250\t-1.000\r\n"
      "1\tTrack-0\t11\t11.250\t-1.000\r\n"
      "1\tTrack-0\t12\t12.250\t-1.000\r\n"
      "\r\n\r\nNum\tName\tFrame\tX Pos\tY Pos\r\n"
      "2\tTrack-2\t10\t3.142\t10.000\r\n"
      "2\tTrack-2\t11\t3.142\t11.000\r\n"
      "2\tTrack-2\t12\t3.142\t12.000\r\n";
  EXPECT_EQ(std::string(text.GetData(), size_t(text.GetLength())), expected);

  // With nothing selected the export still succeeds and creates a file of no bytes, without even
  // the header lines.
  a.SetSelected(false);
  c.SetSelected(false);
  const FSSpec spec = mDir.Spec("none.ttd");
  EXPECT_EQ(ExportRawTrackerText(spec, 10, 12, set), noErr);
  std::ifstream file(mDir.Path("none.ttd"), std::ios::binary);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");
}

// One selected tracker over 2000 frames is already more than the text can hold. The export must
// throw -1 and leave no file, so a truncated list can't be taken for a complete one.
TEST_F(TrackerFileTest, RawTextPastItsCapacityWritesNoFile) {
  MakeClip(64, 48, 1, 2000);
  MultiTrackers set(Ref(), true);
  Tracker& a = set.NewTracker(10, 10);
  a.SetSelected(true);
  std::string words;
  EXPECT_EQ(ThrownCode([&] { ExportRawTrackerText(mDir.Spec("big.ttd"), 1, 2000, set); }, &words),
            -1);
  std::ifstream file(mDir.Path("big.ttd"), std::ios::binary);
  EXPECT_FALSE(file.good());
}

}  // namespace

namespace {

// The file of MakeThree's trackers as this writer made it first, kept as a fixture (and the fuzz
// target's seed): a change of the layout shows here.
TEST_F(TrackerFileTest, WritesTheKeptFixtureByteForByte) {
  MakeClip(64, 48, 1, 6);
  MultiTrackers set(Ref(), true);
  MakeThree(set);
  LHandleStream s;
  WriteTrackerFile(s, Rect{0, 0, 48, 64}, set);
  const std::vector<UInt8> written = Bytes(s);
  const std::string path = std::string(VISTREL_TRACK_DATA) + "/three-trackers.mtd";
  // Setting this environment variable rewrites both fixtures from the current writer. The
  // comparison below then reads back what was just written, so such a run proves nothing about the
  // layout; it has to be repeated without the variable.
  if (std::getenv("VISTREL_WRITE_FIXTURES") != nullptr) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened again for reading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    // The version 1 fixture is cut from the same bytes as in the version 1 test. It is written
    // here but not compared below.
    std::vector<UInt8> v1 = written;
    v1.erase(v1.begin() + 4, v1.begin() + 13);
    v1[3] = 1;
    std::ofstream(std::string(VISTREL_TRACK_DATA) + "/version-1.mtd", std::ios::binary)
        .write(reinterpret_cast<const char*>(v1.data()), std::streamsize(v1.size()));
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file.good()) << path;
  const std::vector<UInt8> kept{std::istreambuf_iterator<char>(file), {}};
  // Compares all the bytes, so even a change that the reader would still accept fails here.
  EXPECT_EQ(written, kept);
}

}  // namespace
