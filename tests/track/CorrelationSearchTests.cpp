// The correlation search: hand-worked scores and positions, the error state, the arena's
// bookkeeping, and seeded sweeps that plant a pattern at a known shift.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/GraphicPort.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "track/CorrelationSearch.h"

namespace {

// A BGRA frame in plain memory, grey unless painted.
struct Frame {
  Frame(int w, int h, uint8_t grey = 0) : width(w), height(h), bytes(size_t(w) * h * 4, grey) {}
  void Grey(int x, int y, uint8_t v) { Set(x, y, v, v, v); }
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 255;
  }
  CorrelationSurface Surface() const {
    CorrelationSurface s;
    s.base = bytes.data();
    s.rowBytes = width * 4;
    s.bounds = Rect{0, 0, SInt16(height), SInt16(width)};
    return s;
  }
  int width, height;
  std::vector<uint8_t> bytes;
};

CorrelationRect Box(SInt32 left, SInt32 top, SInt32 w, SInt32 h) {
  CorrelationRect r;
  r.left = left;
  r.right = left + w - 1;
  r.top = top;
  r.bottom = top + h - 1;
  return r;
}

// One correlator with its arena, as a tracker holds them.
struct Searcher {
  Searcher(const CorrelationRect& pattern, const CorrelationRect& search, float step,
           SInt32 channel = kTrackLuminance)
      : arena(size_t(CorrelationArenaSize(search, 0)) + 16) {
    params.pattern = pattern;
    params.search = search;
    params.step = step;
    params.arena = arena.data();
    params.channel = channel;
  }
  void Setup(const Frame& reference) { CorrelationSearchSetup(c, reference.Surface(), params); }
  CorrelationMatch Run(const Frame& frame, const CorrelationRect& search) {
    return CorrelationSearchRun(c, search, frame.Surface());
  }
  CorrelationMatch Run(const Frame& frame) { return Run(frame, params.search); }
  const float* Reference() { return GridView(c, c.referenceGrid).real; }

  TrackerCorrelator c;
  CorrelationSetupParams params;
  std::vector<uint8_t> arena;
};

class CorrelationSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCorrelationError(); }
  void TearDown() override { ClearCorrelationError(); }
};

TEST_F(CorrelationSearchTest, ArenaSizeAndAlignmentHelpers) {
  EXPECT_EQ(RoundUp16(0), 0);
  EXPECT_EQ(RoundUp16(1), 16);
  EXPECT_EQ(RoundUp16(32), 32);
  EXPECT_EQ(RoundUp16(33), 48);
  EXPECT_EQ(AlignUp16Plus8(0), 8u);
  EXPECT_EQ(AlignUp16Plus8(8), 8u);
  EXPECT_EQ(AlignUp16Plus8(9), 24u);
  EXPECT_EQ(AlignUp16Plus8(16), 24u);
  EXPECT_EQ(AlignUp16Plus8(24), 24u);
  EXPECT_TRUE(IsAligned16Plus8(40));
  EXPECT_FALSE(IsAligned16Plus8(32));
  // 70 x 70 gives a 128 x 128 grid: G = 48 + 2 * (65536 + 16), size 2G + 4.
  EXPECT_EQ(CorrelationArenaSize(Box(0, 0, 70, 70), 0), 2 * (48 + 2 * (65536 + 16)) + 4);
  // Below 2 pixels a side is 1.
  EXPECT_EQ(CorrelationArenaSize(Box(0, 0, 1, 1), 0), 2 * (48 + 2 * (16 + 16)) + 4);
}

TEST_F(CorrelationSearchTest, AbsurdSearchRectangleIsRefusedWithItsSize) {
  try {
    CorrelationArenaSize(Box(0, 0, 5000, 5000), 0);
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_STREQ(
        e.what(),
        "correlation search: search rectangle 5,000 x 5,000 pixels, at most 2,048 x 2,048");
  }
}

// Grey rows: luminance is 3 x grey - 382.5, and a score does not change under scale and offset,
// so the hand-worked scores below use the grey bytes themselves. Every row of the search is the
// same, so of equal rows the top one wins and y is the search's top.
struct RowCase {
  const char* name;
  std::vector<uint8_t> pattern;
  std::vector<uint8_t> search;
  float x;  // pattern centre
  float score;
};

TEST_F(CorrelationSearchTest, HandWorkedRowsGiveTheirPositionAndScore) {
  const RowCase cases[] = {
      // [0 2 3] against [0 1 3]: deviations (-5, 1, 4)/3 and (-4, -1, 5)/3, both of energy 42/9,
      // product 39/9: 39/42. The windows before it correlate negatively or are flat.
      {"thirteen fourteenths", {0, 1, 3}, {5, 5, 5, 0, 2, 3}, 3 + 1, 13.0f / 14.0f},
      {"exact copy", {10, 40, 20}, {0, 0, 10, 40, 20, 0, 0}, 2 + 1, 1.0f},
      // Every rising pair scores exactly 1: the first one wins.
      {"first of ties on a row", {0, 255}, {9, 1, 2, 3, 4, 5}, 1 + 0.5f, 1.0f},
      // Nothing correlates positively: no window is taken.
      {"none above zero", {0, 255}, {200, 100, 50, 40, 30, 0}, -999 + 0.5f, 0.0f},
  };
  for (const RowCase& k : cases) {
    SCOPED_TRACE(k.name);
    const int w = int(k.pattern.size());
    const int W = int(k.search.size());
    Frame reference(16, 8), frame(16, 8);
    for (int i = 0; i < w; ++i) reference.Grey(2 + i, 3, k.pattern[size_t(i)]);
    for (int y = 0; y < 4; ++y)
      for (int i = 0; i < W; ++i) frame.Grey(5 + i, 2 + y, k.search[size_t(i)]);
    Searcher s(Box(2, 3, w, 1), Box(5, 2, W, 4), 1.0f);
    s.Setup(reference);
    ASSERT_FALSE(CorrelationErrorPending());
    const CorrelationMatch m = s.Run(frame);
    EXPECT_EQ(m.tag, 112);
    EXPECT_FLOAT_EQ(m.x, 5 + k.x);
    EXPECT_FLOAT_EQ(m.y, k.score > 0 ? 2.0f : 2.0f - 999.0f);
    EXPECT_NEAR(m.score, k.score, 2e-7f);
  }
}

TEST_F(CorrelationSearchTest, UpperOfTwoEqualWindowsWins) {
  Frame reference(32, 32), frame(32, 32, 7);
  const uint8_t pattern[3][3] = {{10, 50, 20}, {90, 30, 60}, {0, 70, 40}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      reference.Grey(4 + c, 4 + r, pattern[r][c]);
      frame.Grey(12 + c, 16 + r, pattern[r][c]);  // lower and left
      frame.Grey(14 + c, 11 + r, pattern[r][c]);  // upper and right: wins
    }
  Searcher s(Box(4, 4, 3, 3), Box(10, 10, 10, 10), 1.0f);
  s.Setup(reference);
  const CorrelationMatch m = s.Run(frame);
  EXPECT_FLOAT_EQ(m.x, 15.0f);
  EXPECT_FLOAT_EQ(m.y, 12.0f);
  EXPECT_NEAR(m.score, 1.0f, 1e-6f);
}

TEST_F(CorrelationSearchTest, SearchOnlyTwoPixelsLargerSetsTheErrorForEveryLaterSearch) {
  Frame frame(64, 64, 100);
  frame.Grey(20, 20, 0);
  Searcher tooSmall(Box(10, 10, 20, 20), Box(9, 9, 22, 23), 1.0f);
  tooSmall.Setup(frame);
  ASSERT_TRUE(CorrelationErrorPending());
  EXPECT_STREQ(CorrelationErrorMessage(), "search window must be larger than pattern");
  EXPECT_EQ(tooSmall.c.arenaUsed, 0);  // nothing carved
  const CorrelationMatch m = tooSmall.Run(frame);
  EXPECT_EQ(m.tag, 112);
  EXPECT_EQ(m.x, -1.0f);
  EXPECT_EQ(m.y, -1.0f);
  EXPECT_EQ(m.score, -1.0f);
  // Another correlator's set-up does nothing while the error is pending, and its search fails.
  Searcher fine(Box(10, 10, 20, 20), Box(5, 5, 30, 30), 1.0f);
  fine.Setup(frame);
  EXPECT_NE(fine.c.tag, kTrackerCorrelatorTag);
  EXPECT_EQ(fine.Run(frame).score, -1.0f);
  ClearCorrelationError();
  fine.Setup(frame);
  EXPECT_EQ(fine.c.tag, kTrackerCorrelatorTag);
  EXPECT_GT(fine.Run(frame).score, 0.99f);
}

TEST_F(CorrelationSearchTest, ExactlyThreeLargerGivesFourByFourPositionsAndRefinementFits) {
  Frame reference(40, 40), frame(40, 40);
  std::mt19937 random(7);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) reference.Grey(x, y, uint8_t(random() & 255));
  // The frame is the reference moved 3 right and 3 down: the last of the 4 x 4 positions.
  for (int y = 3; y < 40; ++y)
    for (int x = 3; x < 40; ++x)
      frame.Grey(x, y, reference.bytes[(size_t(y - 3) * 40 + size_t(x - 3)) * 4]);
  for (float step : {1.0f, 0.25f}) {
    SCOPED_TRACE(step);
    Searcher s(Box(10, 12, 8, 6), Box(10, 12, 11, 9), step);
    s.Setup(reference);
    ASSERT_FALSE(CorrelationErrorPending());
    const CorrelationMatch m = s.Run(frame);
    EXPECT_FLOAT_EQ(m.x, 13 + 3.5f);
    EXPECT_FLOAT_EQ(m.y, 15 + 2.5f);
    EXPECT_NEAR(m.score, 1.0f, 1e-6f);
  }
}

TEST_F(CorrelationSearchTest, PatternPartlyOutsideTheFrameReadsZeroThere) {
  Frame reference(10, 10, 200);  // luminance 217.5 inside
  // Pattern columns -2 .. 1 and rows 0 .. 1: half outside. Mean (4 x 217.5) / 8.
  Searcher s(Box(-2, 0, 4, 2), Box(-4, -2, 8, 6), 1.0f);
  s.Setup(reference);
  const float* p = s.Reference();
  const SInt32 stride = s.c.rowStride;
  EXPECT_EQ(stride, 8);
  // Values +-108.75 before scaling; energy 8 x 108.75^2, so each becomes +-1/sqrt(8).
  const float k = 0.35355339f;
  for (int r = 0; r < 2; ++r) {
    EXPECT_NEAR(p[r * stride + 0], -k, 1e-7f);
    EXPECT_NEAR(p[r * stride + 1], -k, 1e-7f);
    EXPECT_NEAR(p[r * stride + 2], k, 1e-7f);
    EXPECT_NEAR(p[r * stride + 3], k, 1e-7f);
  }
}

TEST_F(CorrelationSearchTest, FlatPatternScoresNothing) {
  Frame reference(30, 30, 80), frame(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) frame.Grey(x, y, uint8_t(x * 7 + y));
  Searcher s(Box(5, 5, 5, 5), Box(2, 3, 12, 12), 0.5f);
  s.Setup(reference);
  const CorrelationMatch m = s.Run(frame);
  EXPECT_EQ(m.score, 0.0f);
  EXPECT_FLOAT_EQ(m.x, 2 - 999 + 2.0f);
  EXPECT_FLOAT_EQ(m.y, 3 - 999 + 2.0f);
}

// A pattern that is the mean of two neighbouring columns lies half a pixel right of the first;
// all rows equal, so of the equal vertical offsets the first (-0.5) wins.
TEST_F(CorrelationSearchTest, HalfStepFindsAHalfPixelShift) {
  const uint8_t row[] = {3, 90, 20, 200, 60, 140, 10, 250, 30, 110, 70, 5};
  Frame reference(24, 12), frame(24, 12);
  for (int y = 0; y < 12; ++y)
    for (int i = 0; i < 12; ++i) frame.Grey(6 + i, y, row[i]);
  // Pattern of 4 x 3 at columns 8 .. 11: averages of row[3 + c] and row[4 + c] (even sums).
  for (int y = 0; y < 12; ++y)
    for (int c = 0; c < 4; ++c) reference.Grey(8 + c, y, uint8_t((row[3 + c] + row[4 + c]) / 2));
  Searcher s(Box(8, 4, 4, 3), Box(6, 3, 12, 7), 0.5f);
  s.Setup(reference);
  const CorrelationMatch m = s.Run(frame);
  EXPECT_FLOAT_EQ(m.x, 6 + 3 + 0.5f + 1.5f);
  EXPECT_FLOAT_EQ(m.y, 3 - 0.5f + 1.0f);
  EXPECT_NEAR(m.score, 1.0f, 1e-6f);
}

TEST_F(CorrelationSearchTest, SaturationChannelFindsAColourPatternLuminanceCannotSee) {
  // Equal luminance everywhere (r + g + b = 300); only the chroma varies.
  Frame reference(32, 32), frame(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      reference.Set(x, y, 100, 100, 100);
      frame.Set(x, y, 100, 100, 100);
    }
  const int spots[][2] = {{0, 0}, {2, 1}, {1, 3}, {4, 4}, {3, 2}};
  for (const auto& p : spots) {
    reference.Set(10 + p[0], 10 + p[1], 200, 50, 50);
    frame.Set(14 + p[0], 12 + p[1], 200, 50, 50);
  }
  Searcher lum(Box(10, 10, 5, 5), Box(6, 6, 14, 14), 1.0f, kTrackLuminance);
  lum.Setup(reference);
  EXPECT_EQ(lum.Run(frame).score, 0.0f);  // flat in luminance
  Searcher sat(Box(10, 10, 5, 5), Box(6, 6, 14, 14), 1.0f, kTrackSaturation);
  sat.Setup(reference);
  const CorrelationMatch m = sat.Run(frame);
  EXPECT_FLOAT_EQ(m.x, 16.0f);
  EXPECT_FLOAT_EQ(m.y, 14.0f);
  EXPECT_NEAR(m.score, 1.0f, 1e-6f);
}

TEST_F(CorrelationSearchTest, UnknownChannelAndEmptyPatternAreRefusedWithTheirValues) {
  Frame frame(20, 20);
  struct Case {
    CorrelationRect pattern;
    SInt32 channel;
    const char* words;
  } cases[] = {
      {Box(2, 2, 4, 4), 2, "correlation search: channel 2, 0 or 1 allowed"},
      {Box(2, 2, 0, 4), 0, "correlation search: pattern 0 x 4 pixels, 1 x 1 or more"},
  };
  for (const Case& k : cases) {
    Searcher s(k.pattern, Box(0, 0, 12, 12), 1.0f, k.channel);
    try {
      s.Setup(frame);
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      EXPECT_STREQ(e.what(), k.words);
    }
  }
}

TEST_F(CorrelationSearchTest, ArenaDamageIsCaughtBySearch) {
  Frame frame(30, 30, 50);
  frame.Grey(8, 8, 200);
  struct Case {
    const char* name;
    int offsetFromEnd;  // byte of the arena to overwrite, counted from its end; 0: the first
                        // block's head word
  } cases[] = {{"end marker", 4}, {"reference head", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Searcher s(Box(6, 6, 5, 5), Box(3, 3, 12, 12), 1.0f);
    s.Setup(frame);
    uint8_t* target =
        k.offsetFromEnd != 0 ? s.c.arenaBase + s.c.arenaSize - k.offsetFromEnd : s.c.arenaBase;
    *target ^= 0x5A;
    try {
      s.Run(frame);
      ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    }
  }
}

class CorrelationPortTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ClearCorrelationError();
  }
};

TEST_F(CorrelationPortTest, ReadsPortsInEitherByteOrder) {
  for (PixelFormat format : {kPixelFormatBGRA, kPixelFormatARGB}) {
    SCOPED_TRACE(format);
    GrPortPtr port = NewPort(24, 24, format);
    {
      StLockPxls lock(port, kLockWrite, kLockWait);
      uint8_t* base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
      const bool bgra = format == kPixelFormatBGRA;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          uint8_t* p = base + y * port->GetRowBytes() + 4 * x;
          const uint8_t red = uint8_t((x * 37 + y * 11) & 255), blue = uint8_t(x * y);
          p[bgra ? 2 : 1] = red;
          p[bgra ? 1 : 2] = 0;
          p[bgra ? 0 : 3] = blue;
          p[bgra ? 3 : 0] = 255;
        }
    }
    CorrelationSetupParams params;
    params.pattern = Box(8, 8, 5, 5);
    params.search = Box(4, 4, 14, 14);
    params.step = 1.0f;
    std::vector<uint8_t> arena(size_t(CorrelationArenaSize(params.search, 0)) + 16);
    params.arena = arena.data();
    params.channel = kTrackSaturation;
    TrackerCorrelator c;
    CorrelationSearchSetup(c, port, params);
    const CorrelationMatch m = CorrelationSearchRun(c, params.search, port);
    EXPECT_FLOAT_EQ(m.x, 10.0f);
    EXPECT_FLOAT_EQ(m.y, 10.0f);
    EXPECT_NEAR(m.score, 1.0f, 1e-6f);
  }
}

// Seeded sweep: a textured frame, its copy moved by a known whole-pixel shift, patterns of odd
// and even sizes; the search finds the shift exactly with a score of 1, at step 1 and at 1/4,
// and leaves the arena as it found it.
TEST_F(CorrelationSearchTest, SweepFindsPlantedShifts) {
  const unsigned seed = 20261217;
  std::mt19937 random(seed);
  for (int round = 0; round < 60; ++round) {
    const int w = 2 + int(random() % 11), h = 2 + int(random() % 11);
    const int margin = 3 + int(random() % 6);
    const int dx = int(random() % unsigned(2 * margin + 1)) - margin;
    const int dy = int(random() % unsigned(2 * margin + 1)) - margin;
    const float step = (round & 1) ? 1.0f : 0.25f;
    Frame reference(64, 64), frame(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        reference.Set(x, y, uint8_t(random()), uint8_t(random()), uint8_t(random()));
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int sx = x - dx, sy = y - dy;
        if (sx < 0 || sy < 0 || sx >= 64 || sy >= 64) continue;
        std::memcpy(&frame.bytes[(size_t(y) * 64 + size_t(x)) * 4],
                    &reference.bytes[(size_t(sy) * 64 + size_t(sx)) * 4], 4);
      }
    const int left = 24, top = 26;
    Searcher s(Box(left, top, w, h),
               Box(left - margin, top - margin, w + 2 * margin, h + 2 * margin), step,
               SInt32(round % 3 == 0 ? kTrackSaturation : kTrackLuminance));
    s.Setup(reference);
    ASSERT_FALSE(CorrelationErrorPending());
    const SInt32 used = s.c.arenaUsed;
    const CorrelationMatch m = s.Run(frame);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round << " pattern " << w
                                    << "x" << h << " shift " << dx << "," << dy);
    EXPECT_EQ(s.c.arenaUsed, used);
    EXPECT_FLOAT_EQ(m.x, float(left + dx) + float(w - 1) * 0.5f);
    EXPECT_FLOAT_EQ(m.y, float(top + dy) + float(h - 1) * 0.5f);
    EXPECT_NEAR(m.score, 1.0f, 1e-5f);
    // A second search of the same frame gives the same answer bit for bit.
    const CorrelationMatch again = s.Run(frame);
    EXPECT_EQ(again.x, m.x);
    EXPECT_EQ(again.y, m.y);
    EXPECT_EQ(again.score, m.score);
  }
}

}  // namespace

namespace {

// The wide window loops (SSE2, and AVX2 where the processor runs it) against the scalar
// reference, bit for bit in every window's score and in the match: random frames with flat
// patches (windows of no energy), patterns of odd and even sizes, search widths that leave 1 to 3
// windows at the end of a row, both channels and whole and fractional steps.
TEST_F(CorrelationSearchTest, WideWindowLoopsAgreeWithTheReferenceBitForBit) {
  std::vector<CorrelationRowSet> sets = {CorrelationRowSet::kReference, CorrelationRowSet::kSse2};
  if (CorrelationWidestRowSet() == CorrelationRowSet::kAvx2)
    sets.push_back(CorrelationRowSet::kAvx2);
  const unsigned seed = 4242;
  std::mt19937 random(seed);
  for (int round = 0; round < 80; ++round) {
    Frame reference(48, 48), frame(48, 48);
    for (Frame* f : {&reference, &frame})
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
          const bool flat = ((x / 6) + (y / 5) + round) % 4 == 0;
          f->Set(x, y, flat ? 90 : uint8_t(random()), flat ? 90 : uint8_t(random()),
                 flat ? 90 : uint8_t(random()));
        }
    const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
    const int W = w + 3 + int(random() % 12), H = h + 3 + int(random() % 12);
    const float steps[] = {1.0f, 0.5f, 0.25f, 1.0f / 16};
    const float step = steps[round % 4];
    const SInt32 channel = round % 2 ? kTrackSaturation : kTrackLuminance;
    std::vector<CorrelationMatch> results;
    std::vector<std::vector<double>> scores, refinements;
    const int refineX = 17 + int(random() % 4);
    for (CorrelationRowSet set : sets) {
      SetCorrelationRowSet(set);
      ASSERT_EQ(CorrelationRowSetInUse(), set);
      Searcher s(Box(20, 20, w, h), Box(17, 18, W, H), step, channel);
      s.Setup(reference);
      results.push_back(s.Run(frame));
      scores.push_back(CorrelationWindowScores(s.c, s.params.search, frame.Surface()));
      refinements.push_back(
          CorrelationRefinementScores(s.c, s.params.search, frame.Surface(), refineX, 18));
    }
    SetCorrelationRowSet(CorrelationWidestRowSet());
    ASSERT_EQ(scores[0].size(), size_t(W - w + 1) * size_t(H - h + 1));
    for (size_t i = 1; i < sets.size(); ++i) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << " round " << round << " row set " << int(sets[i])
                   << " pattern " << w << "x" << h << " search " << W << "x" << H);
      EXPECT_EQ(std::memcmp(&results[0], &results[i], sizeof results[0]), 0)
          << results[0].x << "," << results[0].y << " " << results[0].score << " against "
          << results[i].x << "," << results[i].y << " " << results[i].score;
      EXPECT_EQ(std::memcmp(scores[0].data(), scores[i].data(), scores[0].size() * sizeof(double)),
                0);
    }
  }
}

}  // namespace

namespace {

// Pixels of a surface whose bounds do not start at (0, 0) are read at their own coordinates, and
// nothing outside the bounds is read (under the address sanitiser an overrun would fail here).
TEST_F(CorrelationSearchTest, ASurfaceWithAnOriginIsReadInsideItsBoundsOnly) {
  Frame pixels(20, 20, 50);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixels.Grey(x, y, uint8_t((x * 37 + y * y * 11 + x * y) & 255));
  CorrelationSurface s = pixels.Surface();
  s.bounds = Rect{10, 5, 30, 25};  // pixel (5, 10) is the first byte
  Searcher outside(Box(0, 0, 4, 4), Box(-2, -2, 8, 8), 1.0f);
  outside.params.arena = outside.arena.data();
  CorrelationSearchSetup(outside.c, s, outside.params);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(outside.Reference()[r * outside.c.rowStride + c], 0.0f);
  // The same pattern found again in the same surface: at the pattern's own place.
  Searcher inside(Box(9, 14, 4, 4), Box(7, 12, 9, 9), 1.0f);
  CorrelationSearchSetup(inside.c, s, inside.params);
  const CorrelationMatch m = CorrelationSearchRun(inside.c, inside.params.search, s);
  EXPECT_FLOAT_EQ(m.x, 9 + 1.5f);
  EXPECT_FLOAT_EQ(m.y, 14 + 1.5f);
  EXPECT_NEAR(m.score, 1.0f, 1e-6f);
}

}  // namespace
