/*
 * Builds small ports whose rows carry a frame tag and a row number, runs the pulldown conversions
 * over them, and reads the tags back to learn which source frame and row each output row came
 * from. The arithmetic and single-field helpers are tested first, since the clip conversions are
 * then checked as a chain. A chain inserts frames, compares every row with a table, lets the
 * analysis name phase and field, and removes the extra frames again. Frames reach the conversions
 * by number, counted from 1, through a callback, and output ports must exist before a conversion
 * starts.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "viewers/clip/Pulldown.h"

namespace {

class PulldownTest : public PortTest {
 protected:
  // A frame whose every row carries its own tag: byte 1 = frame tag, byte 2 = row, byte 3 = 1.
  GrPortPtr Frame(UInt8 tag, SInt16 width = 4, SInt16 height = 4) {
    GrPortPtr p = NewPort(width, height);
    StPxlAccess<UInt32> px(p, kLockWrite);
    for (SInt32 y = 0; y < height; ++y)
      for (SInt32 x = 0; x < width; ++x) {
        UInt8* b = reinterpret_cast<UInt8*>(&px.Pixel(x, y));
        // Bytes 0 and 3 are the same in every frame, so only the tag and the row number can add to
        // a field difference.
        b[0] = 0xEE;
        b[1] = tag;
        b[2] = UInt8(y);
        b[3] = 1;
      }
    return p;
  }
  // The (tag, row) each row of a port came from; (0, 0) for a cleared row.
  static std::vector<std::pair<int, int>> Rows(const GrPortPtr& p) {
    StPxlAccess<UInt32> px(p, kLockRead);
    std::vector<std::pair<int, int>> rows;
    for (SInt32 y = 0; y < p->GetHeight(); ++y) {
      // One pixel stands for the row, because Frame() fills a row with equal pixels.
      const UInt8* b = reinterpret_cast<const UInt8*>(&px.Pixel(0, y));
      rows.emplace_back(b[1], b[2]);
    }
    return rows;
  }
  using Rows_t = std::vector<std::pair<int, int>>;
};

TEST(PulldownCounts, FilmToVideoAndBack) {
  struct Row {
    SInt32 length, phase, mode, inserted, removed;
  } rows[] = {
      {24, 0, 0, 30, 19}, {30, 0, 0, 38, 24}, {30, 1, 0, 38, 25}, {30, 3, 2, 37, 25},
      {30, 4, 2, 38, 24}, {1, 0, 0, 1, 1},    {0, 0, 0, 1, 0},
  };
  // Five video frames stand for four film frames: 24 gives 30, and 30 gives 37.5, which the table
  // expects as 38 or 37 depending on phase and mode. Removal from 30 frames gives 24 or 25 by
  // phase. The counts are not inverses at the low end: a length of 0 expects 1 inserted frame but
  // 0 removed.
  for (const Row& r : rows) {
    EXPECT_EQ(InsertedFrameCount(r.length, r.phase, r.mode), r.inserted) << r.length << r.phase;
    EXPECT_EQ(RemovedFrameCount(r.length, r.phase), r.removed) << r.length << r.phase;
  }
}

TEST_F(PulldownTest, CopyFieldTakesEveryRowOfTheParityAndNoMore) {
  struct Case {
    SInt16 height;
    SInt32 ps, pd;
  } cases[] = {{4, 0, 0}, {4, 1, 0}, {5, 0, 0}, {5, 0, 1}, {1, 0, 0}, {1, 1, 1}, {3, 1, 1}};
  for (const Case& c : cases) {
    const GrPortPtr src = Frame(7, 4, c.height), dst = Frame(9, 4, c.height);
    CopyField(src, dst, c.ps, c.pd);
    const Rows_t rows = Rows(dst);
    for (SInt32 y = 0; y < c.height; ++y) {
      // Destination rows start at pd and step by two, each fed from row y - pd + ps. With height
      // 5, ps 0 and pd 1, rows 1 and 3 take source rows 0 and 2, while rows 0, 2 and 4 keep tag 9.
      // For y 0 and pd 1 the remainder is -1, which also counts as not copied.
      const bool copied = (y - c.pd) % 2 == 0 && y - c.pd + c.ps < c.height;
      const std::pair<int, int> expected =
          copied ? std::pair<int, int>{7, y - c.pd + c.ps} : std::pair<int, int>{9, y};
      EXPECT_EQ(rows[size_t(y)], expected) << "height " << c.height << " row " << y;
    }
  }
  const GrPortPtr a = Frame(1), b = Frame(2);
  try {
    CopyField(a, b, 2, 0);
    ADD_FAILURE() << "parity 2 copied";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kGenericError);
    EXPECT_NE(std::string(e.what()).find("source parity 2, 0 or 1 allowed"), std::string::npos)
        << e.what();
  }
}

TEST_F(PulldownTest, FieldDifferenceSumsTheColourBytesOfEveryOtherRow) {
  // In the second comparison a's tag is 4 lower than b's and its row number 1 higher. Only
  // absolute differences add up to 5 a pixel; signed ones would partly cancel to 3.
  const GrPortPtr a = Frame(10, 3, 4), b = Frame(14, 3, 4);
  // Rows 0 and 2: byte 1 differs by 4 in each of 3 pixels; the rows (byte 2) are equal.
  EXPECT_EQ(FieldDifference(a, b, 0, 0), 2u * 3u * 4u);
  // a's odd rows against b's even: the row byte differs by 1 as well.
  EXPECT_EQ(FieldDifference(a, b, 1, 0), 2u * 3u * (4u + 1u));
  EXPECT_EQ(ThrownCode([&] { FieldDifference(a, b, 0, 2); }), kGenericError);
}

TEST(PulldownAnalysis, TheTwoSmallestDifferencesNameThePhaseAndField) {
  struct Row {
    SInt32 lo, hi;
    bool found;
    SInt32 phase, field;
  } rows[] = {
      {0, 5, true, 0, 0}, {0, 7, true, 2, 1}, {1, 6, true, 2, 0},    {1, 4, true, 0, 1},
      {2, 7, true, 4, 0}, {2, 9, true, 1, 1}, {3, 8, true, 1, 0},    {3, 6, true, 4, 1},
      {4, 9, true, 3, 0}, {5, 8, true, 3, 1}, {0, 1, false, -1, -1}, {4, 5, false, -1, -1},
  };
  for (const Row& r : rows) {
    // Ten candidates, with all but two set far too high to be chosen. The first ten rows reach
    // each of the five phases once with each field; the last two are pairs that fit no phase, and
    // both outputs must then still read -1.
    UInt32 d[10];
    for (UInt32& v : d) v = 1000;
    d[r.lo] = 3;
    d[r.hi] = 5;
    SInt32 phase = -1, field = -1;
    EXPECT_EQ(AnalyzePulldownDifferences(d, &phase, &field), r.found) << r.lo << "," << r.hi;
    EXPECT_EQ(phase, r.phase) << r.lo << "," << r.hi;
    EXPECT_EQ(field, r.field) << r.lo << "," << r.hi;
  }
}

// A store of frames by number, as the conversions see a clip.
struct FrameStore {
  // The callback holds a pointer to its store, so the store must outlive the conversion. Lookup by
  // at() throws for a number that was never added, so a request outside the prepared range fails
  // the test and creates no empty entry.
  std::map<SInt32, GrPortPtr> frames;
  PulldownFrameAccess Access() {
    return [this](SInt32 f) { return frames.at(f); };
  }
};

TEST_F(PulldownTest, FourFilmFramesBecomeFiveAndComeBackUnchanged) {
  for (SInt32 field : {0, 1}) {
    FrameStore film, video, back;
    for (SInt32 f = 1; f <= 8; ++f) film.frames[f] = Frame(UInt8(f * 10));
    const SInt32 videoCount = InsertedFrameCount(8, 0, 0);
    ASSERT_EQ(videoCount, 10);
    for (SInt32 f = 1; f <= videoCount; ++f) video.frames[f] = Frame(0);
    InsertPulldownFrames(film.Access(), {1, 8}, video.Access(), {1, videoCount}, 0, field);

    // A, A|B, B|C, C, D: in a mixed frame the rows of parity `field` are the earlier frame's.
    const SInt32 earlier[] = {1, 1, 2, 3, 4, 5, 5, 6, 7, 8};
    const SInt32 later[] = {1, 2, 3, 3, 4, 5, 6, 7, 7, 8};
    for (SInt32 f = 1; f <= videoCount; ++f) {
      const Rows_t rows = Rows(video.frames[f]);
      for (SInt32 y = 0; y < 4; ++y) {
        // For field 0, video frame 2 has rows 0 and 2 from film frame 1 and rows 1 and 3 from film
        // frame 2; field 1 swaps the two sets.
        const SInt32 from = y % 2 == field ? earlier[f - 1] : later[f - 1];
        EXPECT_EQ(rows[size_t(y)].first, from * 10)
            << "field " << field << " frame " << f << " row " << y;
      }
    }

    SInt32 phase = -1, found = -1;
    EXPECT_TRUE(AnalyzePulldown(video.Access(), {1, videoCount}, &phase, &found));
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(found, field);

    const SInt32 filmCount = RemovedFrameCount(videoCount, 0);
    ASSERT_EQ(filmCount, 8);
    for (SInt32 f = 1; f <= filmCount; ++f) back.frames[f] = Frame(0);
    // Film frame 2 is never whole in the video: one field lies in video frame 2, the other in
    // frame 3. Equality below therefore shows that removal joined the right halves, with each row
    // back in its place.
    RemovePulldownFrames(video.Access(), {1, videoCount}, back.Access(), {1, filmCount}, 0, field);
    for (SInt32 f = 1; f <= filmCount; ++f)
      EXPECT_EQ(Rows(back.frames[f]), Rows(film.frames[f])) << "field " << field << " frame " << f;
  }
}

// A clip that starts elsewhere in the cycle: eight film frames into ten video frames at each
// later phase, with either field leading; Analyze names the phase and field, and removal at that
// phase gives back every film frame the video holds whole (0: a frame made of one field only).
TEST_F(PulldownTest, EveryPhaseMixesTheRightNeighboursAndComesBack) {
  // Where the cycle runs past the eighth film frame, the tables repeat that frame. At phase 1
  // video frames 6 to 10 are frames 1 to 5 moved on by four, so frame 10 would need film frame 9
  // and takes 8 for both fields. At the start of that phase, film frame 1 gives only one field to
  // video frame 1, hence the leading 0 in back.
  struct Case {
    SInt32 phase;
    SInt32 earlier[10], later[10];
    SInt32 backCount;
    SInt32 back[9];
  } cases[] = {
      {1,
       {1, 2, 3, 4, 5, 5, 6, 7, 8, 8},
       {2, 3, 3, 4, 5, 6, 7, 7, 8, 8},
       9,
       {0, 2, 3, 4, 5, 6, 7, 8, 8}},
      {2,
       {1, 2, 3, 4, 4, 5, 6, 7, 8, 8},
       {2, 2, 3, 4, 5, 6, 6, 7, 8, 8},
       9,
       {0, 2, 3, 4, 5, 6, 7, 8, 0}},
      {3,
       {1, 2, 3, 3, 4, 5, 6, 7, 7, 8},
       {1, 2, 3, 4, 5, 5, 6, 7, 8, 8},
       9,
       {1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {4,
       {1, 2, 2, 3, 4, 5, 6, 6, 7, 8},
       {1, 2, 3, 4, 4, 5, 6, 7, 8, 8},
       8,
       {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases)
    for (SInt32 field : {0, 1}) {
      FrameStore film, video, back;
      for (SInt32 f = 1; f <= 8; ++f) film.frames[f] = Frame(UInt8(f * 10));
      const SInt32 videoCount = InsertedFrameCount(8, c.phase, 0);
      // The tables hold ten entries, so a different count has to end the test before the loops
      // index them.
      ASSERT_EQ(videoCount, 10);
      for (SInt32 f = 1; f <= videoCount; ++f) video.frames[f] = Frame(0);
      InsertPulldownFrames(film.Access(), {1, 8}, video.Access(), {1, videoCount}, c.phase, field);
      for (SInt32 f = 1; f <= videoCount; ++f) {
        const Rows_t rows = Rows(video.frames[f]);
        for (SInt32 y = 0; y < 4; ++y)
          EXPECT_EQ(rows[size_t(y)].first,
                    10 * (y % 2 == field ? c.earlier[f - 1] : c.later[f - 1]))
              << "phase " << c.phase << " field " << field << " frame " << f << " row " << y;
      }

      SInt32 phase = -1, found = -1;
      EXPECT_TRUE(AnalyzePulldown(video.Access(), {1, videoCount}, &phase, &found));
      EXPECT_EQ(phase, c.phase) << "field " << field;
      EXPECT_EQ(found, field) << "phase " << c.phase;

      // Ten video frames give nine film frames at phases 1 to 3 and eight at phase 4, because a
      // cycle cut at the start or end can leave a partial group.
      ASSERT_EQ(RemovedFrameCount(videoCount, c.phase), c.backCount) << "phase " << c.phase;
      for (SInt32 f = 1; f <= c.backCount; ++f) back.frames[f] = Frame(0);
      RemovePulldownFrames(video.Access(), {1, videoCount}, back.Access(), {1, c.backCount},
                           c.phase, field);
      for (SInt32 f = 1; f <= c.backCount; ++f) {
        if (c.back[f - 1] != 0) {
          EXPECT_EQ(Rows(back.frames[f]), Rows(film.frames[c.back[f - 1]]))
              << "phase " << c.phase << " field " << field << " frame " << f;
        }
      }
    }
}

TEST_F(PulldownTest, AnalysisNeedsSixFramesAndAStopEndsTheLoop) {
  FrameStore few;
  for (SInt32 f = 1; f <= 5; ++f) few.frames[f] = Frame(UInt8(f));
  // 7 is no valid phase, so finding it afterwards shows that the refused analysis left the output
  // alone.
  SInt32 phase = 7, field = 7;
  EXPECT_FALSE(AnalyzePulldown(few.Access(), {1, 5}, &phase, &field));
  EXPECT_EQ(phase, 7);

  FrameStore film, video;
  for (SInt32 f = 1; f <= 4; ++f) film.frames[f] = Frame(UInt8(f * 10));
  for (SInt32 f = 1; f <= 5; ++f) video.frames[f] = Frame(0);
  // The callback returns true on its second call, which must end the loop with two frames written.
  // Film tags start at 10 and the video ports at 0, so a 0 in frame 3 means it was not touched.
  SInt32 written = 0;
  InsertPulldownFrames(film.Access(), {1, 4}, video.Access(), {1, 5}, 0, 0,
                       [&] { return ++written == 2; });
  EXPECT_EQ(written, 2);
  EXPECT_EQ(Rows(video.frames[3])[0].first, 0) << "frame 3 written after the stop";
}

}  // namespace
