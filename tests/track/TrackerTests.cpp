// A tracker as a model object: its rectangles, frame data and saved record, the predictor, and
// tracking runs over a clip whose frames move a texture by known steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "tests/track/TrackTestSupport.h"
#include "track/GuessNextPt.h"
#include "track/MultiTrackers.h"
#include "track/TrackPath.h"
#include "track/Tracker.h"
#include "track/TrackerFiles.h"

namespace {

// A texture without repeats inside a search area.
int Texture(int x, int y) {
  // The arithmetic is unsigned, so it wraps instead of overflowing, and the negative coordinates
  // that shifted frames pass in still hash to a definite value. Equal coordinates give equal
  // values, which makes a shifted frame an exact copy.
  UInt32 h = UInt32(x) * 374761393u + UInt32(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The mask keeps the result in 0 to 255, one grey level.
  return int((h >> 16) & 255);
}

// A Str255 keeps its length in byte 0 and its characters from byte 1 on, with no terminator, so
// the length must be passed to the string.
std::string Name(const Tracker& t) {
  Str255 name;
  t.GetName(name);
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// Takes the whole stream wherever its marker stands, and moves the marker doing so. A test that
// then reads a record from the same stream has to set the marker to 0 again.
std::vector<UInt8> Bytes(LHandleStream& s) {
  std::vector<UInt8> out(size_t(s.GetLength()));
  s.SetMarker(0);
  if (!out.empty()) s.ReadBlock(out.data(), SInt32(out.size()));
  return out;
}

// Reads a big-endian word, the byte order of the record. There is no bounds check: at + 3 must lie
// inside the vector, so tests assert the size before they look at offsets.
UInt32 WordAt(const std::vector<UInt8>& b, size_t at) {
  return UInt32(b[at]) << 24 | UInt32(b[at + 1]) << 16 | UInt32(b[at + 2]) << 8 | b[at + 3];
}

class TrackerTest : public TrackClipTest {};

TEST(TrackerRectTest, MadeAtAPointGivesTheFortyPixelPatternAndSeventyPixelSearch) {
  // The halves are 20 and 35 pixels: 100 - 20 = 80 and 80 - 20 = 60 for the pattern, 100 - 35 = 65
  // and 80 - 35 = 45 for the search.
  TrackerRect r(100, 80);
  EXPECT_EQ(r.PatternRect().left, 80.0f);
  EXPECT_EQ(r.PatternRect().top, 60.0f);
  EXPECT_EQ(r.PatternRect().right, 120.0f);
  EXPECT_EQ(r.PatternRect().bottom, 100.0f);
  EXPECT_EQ(r.SearchRect().left, 65.0f);
  EXPECT_EQ(r.SearchRect().top, 45.0f);
  EXPECT_EQ(r.SearchRect().right, 135.0f);
  EXPECT_EQ(r.SearchRect().bottom, 115.0f);
  const RoundedFloatRect m = TrackerRect::Magnify(r.PatternRect(), 4.0f);
  EXPECT_EQ(m.Width(), 160);
  EXPECT_EQ(m.left, 20.0f);  // 40 x 3 / 2 further out on each side, about the same centre
  EXPECT_EQ(m.bottom, 160.0f);
  RoundedFloatRect p, s;
  // Uses the sizes of r but not its place: 10.5 - 20 = -9.5 for the pattern's left, 7 + 35 = 42
  // for the search's bottom. Negative and fractional edges are kept, not clamped or rounded.
  r.RectsAroundPoint(10.5f, 7.0f, p, s);
  EXPECT_EQ(p.left, -9.5f);
  EXPECT_EQ(p.top, -13.0f);
  EXPECT_EQ(s.left, -24.5f);
  EXPECT_EQ(s.bottom, 42.0f);
  std::string words;
  EXPECT_EQ(ThrownCode([&] { r.PatternRect().GetCorner(4); }, &words), 4);
  EXPECT_EQ(words, "float rectangle: corner 4, 0 to 3 allowed");
}

TEST_F(TrackerTest, NamesCountTheSetAndFramesStartEmpty) {
  MakeClip(64, 48, 1, 10);
  MultiTrackers set(Ref(), true);
  Tracker& a = set.NewTracker(20, 20);
  Tracker& b = set.NewTracker(30, 30);
  EXPECT_EQ(Name(a), "Track-0");
  EXPECT_EQ(Name(b), "Track-1");
  EXPECT_TRUE(a.IsActive() && a.GetShowPath() && a.GetShowRects() && a.GetShowCrosshair());
  EXPECT_FALSE(a.IsSelected());
  EXPECT_TRUE(a.IsSaved());
  EXPECT_TRUE(a.GetTrackedRange().IsEmpty());
  EXPECT_EQ(a.GetFrameArray().First(), 1);
  EXPECT_EQ(a.GetFrameArray().Last(), 10);
  // Removing takes the tracker out of the set without destroying it, so the caller deletes it, in
  // this order. One tracker is left, and the next name is built from that count, repeating the
  // name b already has.
  set.RemoveTracker(&a);
  delete &a;
  EXPECT_EQ(Name(set.NewTracker(0, 0)), "Track-1");  // the count, not a free number
}

// Trackers 1 to 4: selected 1 and 3, inactive 2, data in 3 and 4, 4 saved.
TEST_F(TrackerTest, TheIteratorVisitsOnlyTrackersPassingEveryFlag) {
  MakeClip(64, 48, 1, 10);
  MultiTrackers set(Ref(), true);
  for (int i = 0; i < 4; ++i) set.NewTracker(SInt16(10 * i), 10);
  // Positions in the set start at 1, unlike the loop index above, so tracker 1 is the one made at
  // (0, 10).
  set.FetchItemAt(1)->SetSelected(true);
  set.FetchItemAt(3)->SetSelected(true);
  set.FetchItemAt(2)->SetActive(false);
  set.FetchItemAt(3)->SetHasTrackedData(true);
  set.FetchItemAt(4)->SetHasTrackedData(true);
  // Only the side effect of writing matters here: it marks tracker 4 as saved, which takes it out
  // of the not-saved case. The bytes are never looked at.
  LHandleStream sink;
  set.FetchItemAt(4)->Write(sink);  // saved again
  set.FetchItemAt(1)->SetShowPath(true);
  set.FetchItemAt(3)->SetShowPath(true);
  set.FetchItemAt(2)->SetShowPath(true);
  // Filter flags combine as conditions that must all hold: selected {1, 3} with data {3, 4} leaves
  // {3}. Flags of 0 filter nothing. kTrackerBackwards changes only the order, so active {1, 3, 4}
  // comes out as {4, 3, 1}.
  struct Case {
    UInt32 flags;
    std::vector<SInt32> visited;
  } cases[] = {
      {0, {1, 2, 3, 4}},
      {kTrackerSelected, {1, 3}},
      {kTrackerActive, {1, 3, 4}},
      {kTrackerHasData, {3, 4}},
      {kTrackerNotSaved, {1, 2, 3}},
      {kTrackerSelected | kTrackerHasData, {3}},
      {kTrackerBackwards | kTrackerActive, {4, 3, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    TrackerIterator it(&set, k.flags);
    std::vector<SInt32> visited;
    Tracker* t;
    while (it.Next(t)) visited.push_back(set.FetchIndexOf(t));
    EXPECT_EQ(visited, k.visited);
    // Count gives the number of matches, not what is left to visit: the walk has already reached
    // its end here.
    EXPECT_EQ(it.Count(), SInt32(k.visited.size()));
    // Starting over must keep both filter and direction. Without the filter the selected-with-data
    // case would give tracker 1 instead of 3, and without the direction the backwards case would
    // not start at 4.
    it.Reset(kTrackerKeepFlags);
    ASSERT_TRUE(it.Next(t));
    EXPECT_EQ(set.FetchIndexOf(t), k.visited.front());
  }
  EXPECT_EQ(ThrownCode([] { TrackerIterator(nullptr, 0); }), kNilPointerError);
  Rect bounds;
  set.GetSelectedBounds(bounds);
  // Search rectangles of the trackers at (0, 10) and (20, 10): 70 x 70 around each.
  EXPECT_EQ(bounds.left, -35);
  // The bounds are the union of both rectangles: the left edge comes from the tracker at 0, 0 -
  // 35, and the right edge from the one at 20, 20 + 35.
  EXPECT_EQ(bounds.right, 55);
  EXPECT_EQ(bounds.top, -25);
  EXPECT_EQ(bounds.bottom, 45);
}

TEST_F(TrackerTest, PointsClampIntoTheTrackedRangeAndWidenIt) {
  MakeClip(64, 48, 1, 10);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(20, 20);
  // The first point of an empty track starts the range at its own frame, 4. The next two points
  // extend it to 6.
  t.SetPointAndScore(4, 10, 11, 0.5f);
  EXPECT_FALSE(t.IsSaved());
  EXPECT_EQ(t.GetTrackedRange().First(), 4);
  t.SetPoint(5, 12, 13);
  t.SetPoint(6, 14, 15);
  EXPECT_EQ(t.GetFrameData(4).score, 0.5f);
  // SetPoint takes no score, and the frame's score reads as 0.
  EXPECT_EQ(t.GetFrameData(5).score, 0.0f);
  // With the tracked range at 4 to 6, clamping answers frame 1 with the point of 4 and frame 9
  // with that of 6. Without clamping, an untracked frame inside the data array gives (0, 0).
  struct Case {
    SInt32 frame;
    bool clamp;
    float x, y;
  } cases[] = {{1, true, 10, 11}, {9, true, 14, 15}, {5, true, 12, 13},
               {1, false, 0, 0},  {9, false, 0, 0},  {6, false, 14, 15}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.frame << (k.clamp ? " clamped" : ""));
    const RoundedFloatPoint p = t.GetFloatPoint(k.frame, k.clamp);
    EXPECT_EQ(p.x, k.x);
    EXPECT_EQ(p.y, k.y);
  }
  std::string words;
  // Frame 11 lies outside the data array itself, not just outside the tracked range, so the call
  // throws instead of giving (0, 0).
  EXPECT_EQ(ThrownCode([&] { t.GetFloatPoint(11, false); }, &words), -1000);
  EXPECT_EQ(words, "tracker data: frame 11 outside 1 to 10");
  // The requested last frame 9 is cut to the tracked 6 before the order is checked, which is why
  // the message names 6. The refused call leaves the track usable for the next trim.
  EXPECT_EQ(ThrownCode([&] { t.TrimTrack(7, 9); }, &words), -1);
  EXPECT_EQ(words, "tracked range: first frame 7 after the last, 6");
  t.TrimTrack(5, 6);
  // Trimming also wipes the data of the frames it drops: frame 4 held x 10 before.
  EXPECT_EQ(t.GetFrameData(4).x, 0.0f);
  EXPECT_EQ(t.GetTrackedRange().First(), 5);
  t.ClearTrack();
  EXPECT_TRUE(t.GetTrackedRange().IsEmpty());
  EXPECT_FALSE(t.GetFrameData(5).valid);
}

TEST_F(TrackerTest, FirstGapIsInterpolatedAndTheNextStays) {
  MakeClip(64, 48, 1, 30);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(20, 20);
  // Sets the valid flag by hand along with the point, because gaps are told by that flag and not
  // by whether a point was stored.
  auto valid = [&](SInt32 f, float x, float y) {
    t.SetPoint(f, x, y);
    t.GetFrameArray().At(f).valid = true;
  };
  for (SInt32 f = 10; f <= 12; ++f) valid(f, 12, 30);
  valid(15, 18, 0);
  for (SInt32 f = 16; f <= 20; ++f) valid(f, 20, 20);
  // The point of frame 18 stays in place, and only its flag goes, which is enough to make it a
  // gap.
  t.GetFrameArray().At(18).valid = false;  // a second gap
  // Frames 13 and 14 lie between (12, 30) and (18, 0), three steps apart. Each step is (2, -10),
  // giving (14, 20) and (16, 10). Filled frames become valid but keep score 0, since nothing was
  // measured there.
  t.FillFirstGap();
  EXPECT_FLOAT_EQ(t.GetFrameData(13).x, 14.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(13).y, 20.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(14).x, 16.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(14).y, 10.0f);
  EXPECT_TRUE(t.GetFrameData(14).valid);
  EXPECT_EQ(t.GetFrameData(14).score, 0.0f);
  EXPECT_FALSE(t.GetFrameData(18).valid);
}

TEST(GuessNextPtTest, WalksTheFittedLineAtTheMeanStep) {
  struct Case {
    const char* name;
    std::vector<PredictedPoint> points;
    std::vector<PredictedPoint> expected;
  } cases[] = {
      {"line", {{0, 0, 0}, {1, 2, 0}, {2, 4, 0}}, {{3, 6, 0}, {4, 8, 0}, {5, 10, 0}}},
      {"third value ignored", {{0, 0, 99}, {1, 2, -5}, {2, 4, 7}}, {{3, 6, 0}, {4, 8, 0}}},
      // Sx 6, Sy 6, Sxy 18, Sxx 20: slope 18 / 24, intercept (6 - 4.5) / 3, step 2.
      {"least squares", {{0, 1, 0}, {2, 1, 0}, {4, 4, 0}}, {{6, 5, 0}, {8, 6.5f, 0}}},
      // No line through one x: y walks by its own mean step; one point stays put.
      {"straight down", {{5, 0, 0}, {5, 3, 0}, {5, 6, 0}}, {{5, 9, 0}, {5, 12, 0}}},
      {"one point", {{7, 8, 0}}, {{7, 8, 0}, {7, 8, 0}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The predictor keeps its place, so each call goes one step beyond the last prediction. In the
    // least squares case the line is y = 0.75x + 0.5, so x 6 gives 5 and x 8 gives 6.5. The walk
    // starts on the fitted line, not at the last point's own y of 4.
    GuessNextPt guess(k.points);
    for (const PredictedPoint& e : k.expected) {
      const PredictedPoint p = guess.NextPoint();
      EXPECT_FLOAT_EQ(p.x, e.x);
      EXPECT_FLOAT_EQ(p.y, e.y);
    }
  }
}

// The record of one tracker with two tracked frames, field by field at its offsets.
TEST_F(TrackerTest, SavedRecordHasItsFieldsAtTheirOffsetsAndReadsBack) {
  MakeClip(64, 48, 3, 9);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(20, 24);
  // These values are exact in binary floating point, so the stored bits can be compared directly,
  // with no tolerance.
  t.SetPointAndScore(5, 1.5f, -2.0f, 0.75f);
  t.SetPoint(6, 3.0f, 4.0f);
  t.SetLocked(6, true);
  t.GetFrameArray().At(5).valid = true;
  t.SetHasTrackedData(true);
  t.SetColor(RGBColor{0x1234, 0x5678, 0x9ABC});
  t.SetSelected(true);
  t.SetShowPath(false);
  LHandleStream s;
  t.Write(s);
  EXPECT_TRUE(t.IsSaved());
  const std::vector<UInt8> b = Bytes(s);
  // The name has a length byte and no padding, so everything after it shifts with its length. The
  // later offsets are therefore built up from here.
  const size_t name = 13, nameLength = 7;  // "Track-0"
  // A length byte and 7 characters, 6 bytes of colour as three 16-bit parts, then 5 flag bytes: 13
  // + 1 + 7 + 6 + 5 = 32.
  const size_t rects = name + 1 + nameLength + 6 + 5;
  const size_t ranges = rects + kTrackerRectRecordBytes;
  // Four words of ranges take 16 bytes, then each tracked frame takes 19. Only frames 5 and 6 are
  // stored, although the data array runs from 3 to 9.
  ASSERT_EQ(b.size(), ranges + 16 + 2 * 19);
  EXPECT_EQ(WordAt(b, 0), 1u);
  EXPECT_EQ(b[8], 1);  // has data
  EXPECT_EQ(WordAt(b, 9), 1u);
  EXPECT_EQ(b[name], nameLength);
  EXPECT_EQ(std::string(b.begin() + name + 1, b.begin() + name + 1 + nameLength), "Track-0");
  // The colour parts are stored high byte first: 0x12 opens red, and 0xBC closes blue five bytes
  // later.
  EXPECT_EQ(b[name + 1 + nameLength], 0x12);
  EXPECT_EQ(b[name + 1 + nameLength + 5], 0xBC);
  const size_t flags = name + 1 + nameLength + 6;
  EXPECT_EQ(std::vector<UInt8>(b.begin() + flags, b.begin() + flags + 5),
            (std::vector<UInt8>{1, 1, 1, 0, 1}));  // selected, active, rects, path, crosshair
  EXPECT_EQ(WordAt(b, rects), 1u);
  EXPECT_EQ(WordAt(b, rects + 4), 1u);
  // The tracker stands at v 24 and the pattern reaches 20 up from it, so its top is 4.0, stored as
  // raw float bits.
  EXPECT_EQ(WordAt(b, rects + 12), 0x40800000u);  // pattern top 4.0
  EXPECT_EQ(WordAt(b, rects + 44), 20u);          // origin h
  // The tracked range comes first, 5 to 6, then the range of the data array, 3 to 9.
  EXPECT_EQ(WordAt(b, ranges), 5u);
  EXPECT_EQ(WordAt(b, ranges + 4), 6u);
  EXPECT_EQ(WordAt(b, ranges + 8), 3u);
  EXPECT_EQ(WordAt(b, ranges + 12), 9u);
  // A frame record opens with a word, then holds the floats x, y and score at 4, 8 and 12, and the
  // locked and valid bytes at 16 and 17.
  const size_t frame5 = ranges + 16;
  EXPECT_EQ(WordAt(b, frame5), 1u);
  EXPECT_EQ(WordAt(b, frame5 + 4), 0x3FC00000u);   // 1.5
  EXPECT_EQ(WordAt(b, frame5 + 12), 0x3F400000u);  // 0.75
  EXPECT_EQ(b[frame5 + 16], 0);                    // locked
  EXPECT_EQ(b[frame5 + 17], 1);                    // valid
  EXPECT_EQ(b[frame5 + 19 + 16], 1);               // frame 6 locked

  MultiTrackers other(Ref(), true);
  Tracker& back = other.NewTracker(0, 0);
  s.SetMarker(0);
  back.Read(s);
  // Unlike writing, reading leaves the tracker marked as not saved.
  EXPECT_FALSE(back.IsSaved());
  EXPECT_EQ(Name(back), "Track-0");
  RGBColor c;
  back.GetColor(c);
  EXPECT_EQ(c.blue, 0x9ABC);
  EXPECT_TRUE(back.IsSelected());
  EXPECT_FALSE(back.GetShowPath());
  EXPECT_EQ(back.GetTrackerRect().PatternRect().top, 4.0f);
  EXPECT_EQ(back.GetTrackedRange().First(), 5);
  EXPECT_EQ(back.GetTrackedRange().Last(), 6);
  EXPECT_EQ(back.GetFrameData(5).score, 0.75f);
  EXPECT_TRUE(back.GetFrameData(6).locked);
  // Writing the restored tracker must give the same bytes, which also covers the fields that have
  // no check of their own above.
  LHandleStream again;
  back.Write(again);
  EXPECT_EQ(Bytes(again), b);
}

TEST_F(TrackerTest, EmptyTrackedRangeSavesOneAndZeroAndNoFrames) {
  MakeClip(64, 48, 1, 4);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(20, 24);
  LHandleStream s;
  t.Write(s);
  const std::vector<UInt8> b = Bytes(s);
  // The minimum size covers a record with an empty name and no frames, so only the 7 characters of
  // the name are added.
  ASSERT_EQ(b.size(), size_t(kMinTrackerRecordBytes + 7));
  // With no frame records the four range words end the record. An empty range is stored as first
  // 1, last 0, a count of 0 - 1 + 1 = 0.
  EXPECT_EQ(WordAt(b, b.size() - 16), 1u);
  EXPECT_EQ(WordAt(b, b.size() - 12), 0u);
  Tracker& back = set.NewTracker(0, 0);
  s.SetMarker(0);
  back.Read(s);
  EXPECT_TRUE(back.GetTrackedRange().IsEmpty());
}

// Damaged records: each named by the field, never a read past the bytes there.
TEST_F(TrackerTest, DamagedRecordsFailWithTheirFieldAndValue) {
  MakeClip(64, 48, 1, 8);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(20, 24);
  for (SInt32 f = 2; f <= 4; ++f) t.SetPoint(f, float(f), 1.0f);
  LHandleStream s;
  t.Write(s);
  const std::vector<UInt8> good = Bytes(s);
  // Frames 2 to 4 give three 19-byte records at the end, with the 16 bytes of ranges just before
  // them.
  const size_t ranges = good.size() - 3 * 19 - 16;
  // Overwrites one word in the order WordAt reads it, leaving the rest of the record intact, so a
  // single damaged field causes the failure.
  auto put = [](std::vector<UInt8>& b, size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = UInt8(v >> (24 - 8 * i));
  };
  // Offsets from ranges are 0 and 4 for the tracked frames, 8 and 12 for the data array. The value
  // 0u - 5u wraps to the bits of -5, and 0x80000000 reads as -2,147,483,648, where the number of
  // frames up to 8 no longer fits a signed 32-bit integer.
  struct Case {
    const char* name;
    size_t at;
    UInt32 value;
    SInt32 code;
    const char* words;
  } cases[] = {
      {"data array reversed", ranges + 12, 0u - 5u, -1,
       "tracker record: data array of frames 1 to -5, 1 to 1,048,576 frames allowed"},
      {"data array of four billion frames", ranges + 8, 0x80000000u, -1,
       "tracker record: data array of frames -2,147,483,648 to 8, 1 to 1,048,576 frames allowed"},
      {"tracked past the data array", ranges + 4, 9, -1000,
       "tracker record: tracked frames 2 to 9 outside the data array's 1 to 8"},
      {"tracked before the data array", ranges, 0, -1000,
       "tracker record: tracked frames 0 to 4 outside the data array's 1 to 8"},
      {"more records than bytes", ranges + 12, 100, eofErr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<UInt8> b = good;
    put(b, k.at, k.value);
    // The data array was widened to 1 to 100, so tracked frames 2 to 60 pass the range check and
    // the record reaches the byte count: 59 x 19 = 1,121 bytes needed, 57 there.
    if (k.code == eofErr) put(b, ranges + 4, 60);  // 59 records, 57 bytes there
    LHandleStream in;
    in.WriteBlock(b.data(), SInt32(b.size()));
    in.SetMarker(0);
    Tracker& back = set.NewTracker(0, 0);
    std::string words;
    EXPECT_EQ(ThrownCode([&] { back.Read(in); }, &words), k.code);
    if (k.words != nullptr)
      EXPECT_EQ(words, k.words);
    else
      EXPECT_EQ(words, "tracker record: 59 frame records of 19 bytes, 57 bytes left");
  }
  // Cut anywhere: a failure, never a read past the end.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    LHandleStream in;
    // A cut of 0 leaves the stream empty. The full length is not tried, as that record is whole
    // and would read without failing.
    if (cut > 0) in.WriteBlock(good.data(), SInt32(cut));
    in.SetMarker(0);
    // Each cut gets a new tracker, so nothing a failed read left behind can affect the next one.
    Tracker& back = set.NewTracker(0, 0);
    EXPECT_NE(ThrownCode([&] { back.Read(in); }), 0) << cut;
  }
}

// A clip whose texture moves (+2, +1) per frame from frame 1.
class TrackRunTest : public TrackClipTest {
 protected:
  void MakeMovingClip(SInt32 frames) {
    MakeClip(120, 100, 1, frames);
    for (SInt32 f = 1; f <= frames; ++f) {
      // Subtracting the shift when sampling moves the picture the other way: in frame 3, dx is 4
      // and dy is 2, so what was at (40, 40) in frame 1 appears at (44, 42).
      const int dx = 2 * (f - 1), dy = f - 1;
      PaintFrame(f, [dx, dy](int x, int y) { return Texture(x - dx, y - dy); });
    }
  }
};

TEST_F(TrackRunTest, FollowsTheTextureForwardsAndBackwards) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "forward");
    MakeMovingClip(6);
    GetTrackerOptions().trackReverse = reverse;
    MultiTrackers set(Ref(), true);
    Tracker& t = set.NewTracker(40, 40);
    t.SetSelected(true);
    if (reverse) t.MoveRects(10, 5);  // placed on frame 6's copy of the same feature
    EXPECT_EQ(TrackFrames(set, 1, 6), TrackRunResult::kDone);
    EXPECT_TRUE(mBoxes.shown.empty());
    ASSERT_FALSE(t.GetTrackedRange().IsEmpty());
    EXPECT_EQ(t.GetTrackedRange().First(), 1);
    EXPECT_EQ(t.GetTrackedRange().Last(), 6);
    for (SInt32 f = 1; f <= 6; ++f) {
      SCOPED_TRACE(f);
      const TrackerFrameData d = t.GetFrameData(f);
      EXPECT_FLOAT_EQ(d.x, 40.0f + 2 * (f - 1));
      EXPECT_FLOAT_EQ(d.y, 40.0f + (f - 1));
      // The frames are exact shifted copies, so the match is perfect up to rounding.
      EXPECT_NEAR(d.score, 1.0f, 1e-5f);
      EXPECT_TRUE(d.valid);
    }
    EXPECT_TRUE(t.HasTrackedData());
    EXPECT_FALSE(t.IsPrepared());
    // The after-track visibility: crosshair and path, no rectangles.
    EXPECT_FALSE(t.GetShowRects());
    EXPECT_TRUE(t.GetShowPath());
    // The options are global and outlive the clip and the set, so they are put back before the
    // next pass.
    ResetTrackerOptions();
  }
}

TEST_F(TrackRunTest, OnlySelectedActiveTrackersMoveAndALockedFrameKeepsItsPoint) {
  MakeMovingClip(4);
  MultiTrackers set(Ref(), true);
  Tracker& idle = set.NewTracker(40, 40);
  Tracker& off = set.NewTracker(40, 40);
  off.SetSelected(true);
  off.SetActive(false);
  Tracker& t = set.NewTracker(40, 40);
  t.SetSelected(true);
  // The texture is at (42, 41) in frame 2, so this point is plainly not one the search would have
  // produced.
  t.SetPointAndScore(2, 50.0f, 45.0f, 0.25f);  // a hand-set point, locked
  t.SetLocked(2, true);
  t.GetFrameArray().At(2).valid = true;
  EXPECT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  EXPECT_TRUE(idle.GetTrackedRange().IsEmpty());
  EXPECT_TRUE(off.GetTrackedRange().IsEmpty());
  EXPECT_EQ(t.GetFrameData(2).x, 50.0f);
  // The old score survives too: the run neither moves a locked frame nor scores it again.
  EXPECT_EQ(t.GetFrameData(2).score, 0.25f);
  // The search went on from the locked point and found the texture again.
  EXPECT_FLOAT_EQ(t.GetFrameData(3).x, 44.0f);
  // The search area reaches 15 pixels beyond the pattern on each side. The texture in frame 3 is
  // (-6, -3) from the locked point, within reach, so the run is back on it and frame 4 gives 40 +
  // 3 = 43.
  EXPECT_FLOAT_EQ(t.GetFrameData(4).y, 43.0f);
}

// The palette's lock: a path point moved by hand and locked through the path's selection stays
// through a second run, which tracks the other frames again; unlocked, the next run finds the
// texture there too.
TEST_F(TrackRunTest, APathPointLockedThroughThePathSurvivesARetrackUntilUnlocked) {
  MakeMovingClip(4);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(40, 40);
  t.SetSelected(true);
  ASSERT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  t.SetPoint(3, 47.0f, 45.0f);  // the texture is at (44, 42)
  t.SetPoint(2, 30.0f, 30.0f);  // moved too, but not locked
  // Brings the path up to the points just moved before one is selected on it. Its points count
  // from 0 and the track starts at frame 1, so index 2 is frame 3.
  t.UpdatePath();
  (*t.GetPath().GetCurve()->Points())[2].selected = 1;  // frame 3's point
  t.SetSelectedPointsLocked(true);
  EXPECT_TRUE(t.GetFrameData(3).locked);
  EXPECT_FALSE(t.GetFrameData(2).locked);
  ASSERT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  EXPECT_EQ(t.GetFrameData(3).x, 47.0f);
  EXPECT_EQ(t.GetFrameData(3).y, 45.0f);
  // Frame 2 was moved but not locked, so the run replaces (30, 30) with the texture's place, 40 +
  // 2 and 40 + 1.
  EXPECT_FLOAT_EQ(t.GetFrameData(2).x, 42.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(2).y, 41.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(4).x, 46.0f);  // searched from the locked point
  EXPECT_FLOAT_EQ(t.GetFrameData(4).y, 43.0f);

  // The second run wrote new points, so the path is refreshed and the point selected again before
  // it is unlocked.
  t.UpdatePath();
  (*t.GetPath().GetCurve()->Points())[2].selected = 1;
  t.SetSelectedPointsLocked(false);
  EXPECT_FALSE(t.GetFrameData(3).locked);
  ASSERT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  EXPECT_FLOAT_EQ(t.GetFrameData(3).x, 44.0f);
  EXPECT_FLOAT_EQ(t.GetFrameData(3).y, 42.0f);
}

TEST_F(TrackRunTest, FallingBelowToleranceStopsWithTheTrackersNameOrPredicts) {
  // Action 0 stops the run with a message, and 1 goes on with a predicted point.
  for (SInt32 action : {0, 1}) {
    SCOPED_TRACE(action);
    MakeMovingClip(5);
    PaintFrame(4, [](int, int) { return 128; });  // the feature is gone: flat, score 0
    GetTrackerOptions().continueSearch = action;
    // Both passes share one fixture object, so messages of an earlier pass must not be counted in
    // this one.
    mBoxes.shown.clear();
    MultiTrackers set(Ref(), true);
    Tracker& t = set.NewTracker(40, 40);
    t.SetSelected(true);
    const TrackRunResult result = TrackFrames(set, 1, 5);
    if (action == 0) {
      EXPECT_EQ(result, TrackRunResult::kToleranceFailure);
      ASSERT_EQ(mBoxes.shown.size(), 1u);
      EXPECT_EQ(mBoxes.shown[0], "Tracker: Track-0 Fallen Below Tolerance.  Terminating Track.");
      // The failing frame does not enter the track: the range ends at the last frame that was
      // found.
      EXPECT_EQ(t.GetTrackedRange().Last(), 3);
      EXPECT_FALSE(t.GetFrameData(4).valid);
      EXPECT_FALSE(t.IsPrepared());  // finished on the way out
    } else {
      EXPECT_EQ(result, TrackRunResult::kDone);
      EXPECT_TRUE(mBoxes.shown.empty());
      // Frames 1 to 3 on the line y = x / 2 + 20, walked 2 further.
      EXPECT_FLOAT_EQ(t.GetFrameData(4).x, 46.0f);
      EXPECT_FLOAT_EQ(t.GetFrameData(4).y, 43.0f);
      EXPECT_EQ(t.GetFrameData(4).score, 0.0f);
      EXPECT_FLOAT_EQ(t.GetFrameData(5).x, 48.0f);
      // The texture is at (48, 44) in frame 5, only (2, 1) from the predicted point, so the
      // ordinary search reaches it.
      EXPECT_GT(t.GetFrameData(5).score, 0.99f);  // found again from the predicted place
    }
    ResetTrackerOptions();
  }
}

// Through a cropping proxy the frames are the crop, the tracker stays in full-frame coordinates:
// the search maps its rectangles into the crop and the found points back out of it.
TEST_F(TrackRunTest, ThroughACroppingProxyPointsStayInFullFrameCoordinates) {
  MakeClip(120, 100, 1, 4);
  // A Rect lists top, left, bottom, right: the crop starts at x 20, y 10, which takes the
  // tracker's (60, 50) to (40, 40).
  mClip->SetProxy(true, kProxyCrop, Rect{10, 20, 90, 110}, 1.0f);
  for (SInt32 f = 1; f <= 4; ++f) {
    const int dx = 2 * (f - 1), dy = f - 1;
    PaintFrame(f, [dx, dy](int x, int y) { return Texture(x - dx, y - dy); });
  }
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(60, 50);  // (40, 40) in the crop
  t.SetSelected(true);
  EXPECT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  for (SInt32 f = 1; f <= 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_FLOAT_EQ(t.GetFrameData(f).x, 60.0f + 2 * (f - 1));
    EXPECT_FLOAT_EQ(t.GetFrameData(f).y, 50.0f + (f - 1));
    EXPECT_NEAR(t.GetFrameData(f).score, 1.0f, 1e-5f);
  }
}

// Frame 1 holds the texture averaged with its right neighbour, frame 2 the texture itself: the
// pattern of frame 1 lies half a pixel right in frame 2. "1/1" finds whole pixels only; "1/2"
// and the default "1/16" find the half.
TEST_F(TrackRunTest, TheSubpixelChoiceSetsTheSearchStep) {
  // Each choice halves the step of the one before: choice 1 is a whole pixel, 2 is a half, and 5
  // is 1/16.
  struct Case {
    SInt32 choice;
    float x;
  } cases[] = {{1, 40.0f}, {2, 40.5f}, {5, 40.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.choice);
    MakeClip(120, 100, 1, 2);
    PaintFrame(1, [](int x, int y) { return (Texture(x, y) + Texture(x + 1, y)) / 2; });
    PaintFrame(2, [](int x, int y) { return Texture(x, y); });
    GetTrackerOptions().subpixelChoice = k.choice;
    MultiTrackers set(Ref(), true);
    Tracker& t = set.NewTracker(40, 40);
    t.SetSelected(true);
    EXPECT_EQ(TrackFrames(set, 1, 2), TrackRunResult::kDone);
    const float x2 = t.GetFrameData(2).x;
    // At whole-pixel steps the true place, 40.5, lies midway between 40 and 41, so either may win.
    // The test asks only for a whole number and leaves the table's x unused.
    if (k.choice == 1)
      EXPECT_EQ(x2, std::floor(x2));
    else
      EXPECT_FLOAT_EQ(x2, k.x);
    EXPECT_FLOAT_EQ(t.GetFrameData(2).y, 40.0f);
    ResetTrackerOptions();
  }
}

// The stored point of the start frame anchors a continued track: the feature is found 3 pixels
// right of it, so every point of the run moves 3 pixels left.
TEST_F(TrackRunTest, AContinuedTrackKeepsPassingThroughTheStoredPoint) {
  MakeMovingClip(4);
  GetTrackerOptions().continueOffscreen = true;
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(40, 40);
  t.SetSelected(true);
  // The stored point is set apart from the rectangles, which still surround (40, 40). That
  // difference of -3 in x is what the run must carry along.
  t.SetPoint(1, 37.0f, 40.0f);
  t.GetFrameArray().At(1).valid = true;
  t.SetHasTrackedData(true);
  EXPECT_EQ(TrackFrames(set, 1, 4), TrackRunResult::kDone);
  for (SInt32 f = 1; f <= 4; ++f) {
    SCOPED_TRACE(f);
    // The texture is at 40 + 2 * (f - 1), and the offset of -3 holds throughout: frame 4 gives 46
    // - 3 = 43.
    EXPECT_FLOAT_EQ(t.GetFrameData(f).x, 37.0f + 2 * (f - 1));
    EXPECT_FLOAT_EQ(t.GetFrameData(f).y, 40.0f + (f - 1));
    EXPECT_EQ(t.GetFrameData(f).score, 0.0f);
  }
  ResetTrackerOptions();
}

TEST_F(TrackRunTest, TooSmallASearchAreaFailsTheFirstFrameAndDropsTheSearchMessage) {
  MakeMovingClip(3);
  MultiTrackers set(Ref(), true);
  Tracker& t = set.NewTracker(40, 40);
  t.SetSelected(true);
  RoundedFloatRect search = t.GetTrackerRect().PatternRect();
  // A negative inset grows the rectangle, here by one pixel a side, so a 40-pixel pattern gets a
  // 42-pixel search area.
  search.Inset(-1, -1);
  t.GetTrackerRect().SetSearchRect(search);
  EXPECT_EQ(TrackFrames(set, 1, 3), TrackRunResult::kToleranceFailure);
  EXPECT_EQ(mBoxes.shown.size(), 1u);
  // The only box shown is the run's own. The search's error must not stay pending either, or it
  // could surface in a later, unrelated call.
  EXPECT_FALSE(CorrelationErrorPending());
  EXPECT_TRUE(t.GetTrackedRange().IsEmpty());
}

}  // namespace
