// The resampling loop: geometry, format pairs, clipping, interrupt checks and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "pixel/common/RowBands.h"
#include "pixel/xfer/ProgramRandom.h"
#include "tests/pixel/resample/ResampleTestSupport.h"

namespace {

using namespace resample_test;

// The swap goes through memory bytes, not shifts, so it gives the same result whatever the host's
// byte order. Reversing A, R, G, B gives B, G, R, A, and a second reversal restores the word.
uint32_t Reversed(uint32_t w) {
  uint8_t b[4];
  std::memcpy(b, &w, 4);
  return Word(b[3], b[2], b[1], b[0]);
}

struct FormatPair {
  uint32_t src, dst;
};
// The two mixed pairs need their bytes reversed and the two equal pairs do not, which is why the
// tests decide on a reversal with fp.src != fp.dst alone.
const FormatPair kPairs[] = {{kResampleFormatARGB, kResampleFormatARGB},
                             {kResampleFormatARGB, kResampleFormatBGRA},
                             {kResampleFormatBGRA, kResampleFormatARGB},
                             {kResampleFormatBGRA, kResampleFormatBGRA}};

class ResampleLoop : public testing::Test {
 protected:
  // The switch is global. A failed ASSERT returns from the test body at once, perhaps with the
  // reference path still selected, but TearDown runs all the same and keeps that setting out of
  // the next test.
  void TearDown() override { SetResampleReferenceOnly(false); }
};

// 201 and every code without a rule of its own copy: through the identity, a plain copy with the
// bytes moved into the destination's order, in both samplers, fast and reference.
TEST_F(ResampleLoop, IdentityEqualsPlainCopyForEveryCopyingOperation) {
  const int32_t copying[] = {201, 0,   -1,  4,   11,  12,  13,  14,  18,    19,
                             24,  29,  32,  100, 101, 105, 199, 202, 203,   205,
                             210, 216, 217, 219, 222, 223, 224, 225, 100000};
  for (int reference = 0; reference < 2; ++reference) {
    SetResampleReferenceOnly(reference != 0);
    for (int32_t op : copying)
      for (const FormatPair& fp : kPairs)
        for (int32_t sampler : {0, 1}) {
          // MakeRect takes top, left, bottom, right, so this is rows -3 to 3 and columns 5 to 11.
          // Neither origin is zero, so code that used a coordinate directly as a buffer offset
          // would read or write the wrong place.
          TestSurface src(MakeRect(-3, 5, 4, 12), fp.src, 32, 12);
          TestSurface dst(MakeRect(-3, 5, 4, 12), fp.dst, 32, 4, true);
          // Each operation and sampler gets its own seed, for example 201 * 8 + 1 = 1609. Pixels
          // left over from another combination therefore cannot pass for a correct copy.
          src.FillRandom(uint32_t(op * 8 + sampler));
          dst.Fill(0x5A5A5A5A);
          // Opacity 0x17 is far below 255, yet the source is expected back unchanged: a copying
          // operation ignores opacity, and one that blended by mistake would let the 0x5A fill
          // show through.
          Blit(src, dst, op, Identity(), sampler, 0x17);
          const bool reverse = fp.src != fp.dst;
          for (int y = -3; y < 4; ++y)
            for (int x = 5; x < 12; ++x) {
              const uint32_t w = src.Get(x, y);
              ASSERT_EQ(reverse ? Reversed(w) : w, dst.Get(x, y))
                  << "op " << op << " pair " << fp.src << ">" << fp.dst << " sampler " << sampler
                  << " at " << x << "," << y << (reference ? " reference" : " fast");
            }
          ASSERT_TRUE(dst.CanariesIntact());
        }
  }
}

// Destination (x, y) reads source (y, H - 1 - x): every source pixel lands exactly once.
TEST_F(ResampleLoop, Rotation90IsTheExactPermutation) {
  // W and H are the source's size. The destination has them exchanged, so its rows run to W and
  // its columns to H. Destination (0, 0) reads source (0, 2) and destination (2, 4) reads source
  // (4, 0).
  const int W = 5, H = 3;
  for (int reference = 0; reference < 2; ++reference) {
    SetResampleReferenceOnly(reference != 0);
    for (const FormatPair& fp : kPairs)
      for (int32_t sampler : {0, 1}) {
        TestSurface src(MakeRect(0, 0, H, W), fp.src, 32, 8);
        TestSurface dst(MakeRect(0, 0, W, H), fp.dst, 32, 0, true);
        src.FillRandom(99);
        dst.Fill(0x01010101);
        Blit(src, dst, 201, Affine(0, 1, 0, -1, 0, H - 1), sampler);
        for (int y = 0; y < W; ++y)
          for (int x = 0; x < H; ++x) {
            const uint32_t w = src.Get(y, H - 1 - x);
            ASSERT_EQ(fp.src != fp.dst ? Reversed(w) : w, dst.Get(x, y))
                << x << "," << y << " sampler " << sampler;
          }
        EXPECT_TRUE(dst.CanariesIntact());
      }
  }
}

// Pixels are sampled at their corners, so a flipped axis puts the image's last row just outside
// the box of the inverse-mapped corners: it must still be drawn, and the box's far row, which
// reads beyond the source, takes the outside pixel.
TEST_F(ResampleLoop, QuarterTurnKeepsTheEdgeRowOutsideTheCornerBox) {
  TestSurface src(MakeRect(0, 0, 4, 6)), dst(MakeRect(-8, 0, 2, 4));
  src.FillRandom(21);
  // Byte 0 becomes 255 in every source pixel, while the destination fill has 3 there and the
  // outside pixel 0. A random source pixel can then never be mistaken for either of them.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) src.At(x, y)[0] = 255;
  dst.Fill(Word(3, 3, 3, 3));
  // Destination (x, y) reads source (-y, x): the corner box is rows -6 to -1.
  Blit(src, dst, 201, Affine(0, -1, 0, 1, 0, 0), 0, 255, Word(0, 9, 9, 9));
  // Row -5 reads source column 5 and row 0 reads column 0. Row 0 lies below the half-open box of
  // rows -6 to -1, so it is drawn only if the loop also tests sampled positions outside the box.
  for (int y = -5; y <= 0; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(src.Get(-y, x), dst.Get(x, y)) << x << "," << y;
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Word(0, 9, 9, 9), dst.Get(x, -6));  // in the box, reads source x = 6
    EXPECT_EQ(Word(3, 3, 3, 3), dst.Get(x, -7));  // outside the box and the source
    // Row 1 would read source x = -1. It is in neither the box nor the source, so the fill stays.
    EXPECT_EQ(Word(3, 3, 3, 3), dst.Get(x, 1));
  }
}

// A twentyfold enlargement under nearest neighbour: the half source pixel left of the box still
// shows the first column; the box's right end past the last sampled position takes the outside
// pixel; beyond both nothing changes.
TEST_F(ResampleLoop, EnlargementDrawsEverySampledPixel) {
  for (int reference = 0; reference < 2; ++reference) {
    SetResampleReferenceOnly(reference != 0);
    // One source row of three pixels, and one destination row whose columns run from -20 to 69,
    // leaving room on both sides of the 60 columns that the enlarged image covers.
    TestSurface src(MakeRect(0, 0, 1, 3)), dst(MakeRect(0, -20, 1, 70));
    src.Set(0, 0, Word(255, 1, 1, 1));
    src.Set(1, 0, Word(255, 2, 2, 2));
    src.Set(2, 0, Word(255, 3, 3, 3));
    dst.Fill(Word(7, 7, 7, 7));
    Blit(src, dst, 201, Affine(0.05, 0, 0, 0, 1, 0), 0, 255, Word(0, 9, 9, 9));
    for (int x = -20; x < 70; ++x) {
      // The position is x * trunc(0.05 * 65536) = x * 3276 in 16.16.
      const int64_t pos = int64_t(x) * 3276 + 32767;
      uint32_t expected = Word(7, 7, 7, 7);
      // Adding 32767 before the shift rounds to the nearest pixel. Column -10 gives -32760 + 32767
      // = 7, still source column 0, while -11 falls below zero. Column 50 gives 196567, just under
      // 3 * 65536 = 196608, and 51 gives 199843. Columns 51 to 59 therefore take the outside
      // pixel, and columns from 60 on keep the fill.
      if (pos >= 0 && pos < 3 * 65536) {
        const uint8_t v = uint8_t(1 + (pos >> 16));
        expected = Word(255, v, v, v);
      } else if (x >= 0 && x < 60) {
        expected = Word(0, 9, 9, 9);
      }
      EXPECT_EQ(expected, dst.Get(x, 0)) << x << (reference ? " reference" : " fast");
    }
  }
}

TEST_F(ResampleLoop, HalfPixelShiftRoundsDownUnderNearest) {
  TestSurface src(MakeRect(0, 0, 2, 6));
  TestSurface dst(MakeRect(0, 0, 2, 6));
  src.FillRandom(5);
  // Each position ends in exactly one half: x * 65536 + 32768 + 32767 = x * 65536 + 65535, which
  // still shifts down to x. A rounding term of 32768 would carry into x + 1 and move the whole
  // image by a pixel.
  Blit(src, dst, 201, Affine(1, 0, 0.5, 0, 1, 0.5));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(src.Get(x, y), dst.Get(x, y));
  // samplerKind 2 and -1 are nearest too; 1 blends.
  for (int32_t kind : {2, -1}) {
    TestSurface other(MakeRect(0, 0, 2, 6));
    Blit(src, other, 201, Affine(1, 0, 0.5, 0, 1, 0.5), kind);
    EXPECT_EQ(dst.Bytes(), other.Bytes()) << kind;
  }
  TestSurface blended(MakeRect(0, 0, 2, 6));
  Blit(src, blended, 201, Affine(1, 0, 0.5, 0, 1, 0.5), 1);
  // Sampler 1 has to differ here. Without this check, the comparisons above would also pass if the
  // sampler argument were ignored.
  EXPECT_NE(dst.Bytes(), blended.Bytes());
}

// Keeps every row it is asked about and can abort the blit at a chosen one. The row is stored
// before the throw, so the aborting row appears in mRows too. With mThrowAt at -1 it never throws,
// as rows count from 0.
class RecordingInterrupt : public ResampleInterrupt {
 public:
  void CheckEvalInterrupt(int32_t row, int32_t rowCount) override {
    mRows.push_back(row);
    mCount = rowCount;
    if (row == mThrowAt) throw EvalInterrupted();
  }
  std::vector<int32_t> mRows;
  int32_t mCount = -1;
  int32_t mThrowAt = -1;
};

TEST_F(ResampleLoop, OffsetBoundsAndInterruptRowsCountFromThePortTop) {
  for (int multi = 0; multi < 2; ++multi) {
    // Rows 50 to 74 and columns 100 to 103. The rows reported to the interrupt are relative to row
    // 50, so a loop that passed on absolute coordinates would report 50, 60 and 70.
    const Rect bounds = MakeRect(50, 100, 75, 104);
    TestSurface src(bounds), dst(bounds);
    src.FillRandomMixedAlpha(3, 0);
    for (int y = 50; y < 75; ++y)  // opaque, so two identical matrices average to the same pixel
      for (int x = 100; x < 104; ++x) src.At(x, y)[0] = 255;
    RecordingInterrupt check;
    const Matrix3x3d ms[2] = {Identity(), Identity()};
    ResampleBlit(src.Get(), dst.Get(), 0, ms, multi ? 2 : 1, &bounds, 255, 0, 0, 1, &check, 0, 0.0,
                 201);
    for (int y = 50; y < 75; ++y)
      for (int x = 100; x < 104; ++x) ASSERT_EQ(src.Get(x, y), dst.Get(x, y));
    EXPECT_EQ((std::vector<int32_t>{0, 10, 20}), check.mRows);
    EXPECT_EQ(25, check.mCount);

    // A drawing rectangle from port row 13: only row 20 is a multiple of 10.
    RecordingInterrupt lower;
    // Rows 63 to 74 are port rows 13 to 24. The check follows multiples of ten counted from the
    // port's top, not from the first drawn row, which would have given 13 and 23.
    const Rect clip = MakeRect(63, 101, 75, 103);
    ResampleBlit(src.Get(), dst.Get(), 0, ms, multi ? 2 : 1, &clip, 255, 0, 0, 1, &lower, 0, 0.0,
                 201);
    EXPECT_EQ((std::vector<int32_t>{20}), lower.mRows);
    // The count covers the drawn rows only, 75 - 63 = 12, while the row number counts from the
    // port's top. A reported row can therefore be larger than the count, as 20 is here.
    EXPECT_EQ(12, lower.mCount);
  }
}

// The rows split across the row workers give the bytes of one thread at 2 and 7 threads: turned,
// scaled and moved between pixels, under both samplers, through one matrix and through motion
// blur's several, for a copy, blends and Dissolve (kept in order); the interrupt is asked from
// the caller's thread only.
TEST_F(ResampleLoop, EveryThreadCountGivesTheSameBytes) {
  // Built on the test's own thread, so caller holds the id that every later call is compared with.
  // It must be constructed on the thread that calls ResampleBlit.
  struct Checks : ResampleInterrupt {
    void CheckEvalInterrupt(int32_t, int32_t) override {
      ++calls;
      if (std::this_thread::get_id() != caller) ++elsewhere;
    }
    std::thread::id caller = std::this_thread::get_id();
    int calls = 0, elsewhere = 0;
  };
  // The matrices lead from destination to source, so dividing by 1.3 enlarges the image. The turn
  // and the fractional offsets put positions between pixels, where sampler 1 has to mix
  // neighbours.
  const double c = std::cos(0.5), n = std::sin(0.5);
  Matrix3x3d turned, moved;
  turned.SetRows({c / 1.3, n / 1.3, 3.25}, {-n / 1.3, c / 1.3, 40.5}, {0, 0, 1});
  moved.SetRows({1, 0, 2.375}, {0, 1, -1.625}, {0, 0, 1});
  const std::vector<std::vector<Matrix3x3d>> placements = {{turned}, {moved}, {moved, turned}};
  const Rect srcBounds = MakeRect(0, 0, 90, 70), dstBounds = MakeRect(0, 0, 131, 83);
  // Holds the one-thread results in the order the cases run. The thread count 1 must stay first in
  // the list, because the runs with 2 and 7 threads look their expected bytes up here by k.
  std::vector<std::vector<uint8_t>> single;
  for (int threads : {1, 2, 7}) {
    pixel::SetRowThreads(threads);
    size_t k = 0;
    for (const auto& m : placements)
      for (int sampler : {0, 1})
        for (int blurMode : {0, 1})
          for (int32_t op : {201, 1, 6, 20, 2}) {
            // The skip comes before anything is stored and before k moves on, so both stay in
            // step. Two one-matrix placements give 2 * 2 * 5 = 20 cases and the two-matrix
            // placement 2 * 2 * 5 = 20 more: 40 per thread count.
            if (m.size() == 1 && blurMode == 1) continue;
            TestSurface src(srcBounds), dst(dstBounds);
            src.FillRandomMixedAlpha(11, 0);
            dst.FillRandomMixedAlpha(12, 0);
            Checks checks;
            // Dissolve draws from the program-wide generator, which carries its state from one
            // blit to the next. Without a fresh seed per run, the thread counts would be compared
            // on different random sequences.
            SeedProgramRandom(3);
            ResampleBlit(src.Get(), dst.Get(), sampler, m.data(), uint32_t(m.size()), &dstBounds,
                         200, 0, Word(0, 0, 0, 0), 0, &checks, blurMode, 0.7, op);
            // Shows that the interrupt was asked at all. With no calls, the check for calls from
            // another thread would pass without proving anything.
            EXPECT_GT(checks.calls, 0);
            EXPECT_EQ(checks.elsewhere, 0);
            std::vector<uint8_t> bytes;
            // Collects Width() * 4 bytes from each row, so only pixels are compared and no bytes
            // that may lie between rows. Starting at column 0 and row 0 works because dstBounds
            // begins there.
            for (int y = 0; y < dst.Height(); ++y)
              bytes.insert(bytes.end(), dst.At(0, y), dst.At(0, y) + dst.Width() * 4);
            if (threads == 1) {
              single.push_back(bytes);
            } else {
              EXPECT_EQ(bytes, single[k]) << "op " << op << ", sampler " << sampler << ", "
                                          << m.size() << " matrices, " << threads << " threads";
            }
            ++k;
          }
  }
  // The thread count outlives the test and TearDown does not reset it. The checks above are
  // EXPECTs, which do not return early, so a mismatch still reaches this line.
  pixel::SetRowThreads(1);
}

TEST_F(ResampleLoop, InterruptLeavesRowsDrawnUpToTheCheck) {
  const Rect bounds = MakeRect(0, 0, 30, 3);
  TestSurface src(bounds), dst(bounds);
  src.Fill(Word(255, 1, 2, 3));
  dst.Fill(Word(9, 9, 9, 9));
  RecordingInterrupt check;
  // The checks come at rows 0, 10 and 20, so the second one throws.
  check.mThrowAt = 10;
  const Matrix3x3d m = Identity();
  EXPECT_THROW(
      ResampleBlit(src.Get(), dst.Get(), 1, &m, 1, &bounds, 255, 0, 0, 1, &check, 0, 0.0, 201),
      EvalInterrupted);
  // Row 10 is included: a row is drawn before its check is made. Rows 11 to 29 keep the fill, and
  // the exception reaches the caller with its own type.
  for (int y = 0; y < 30; ++y)
    EXPECT_EQ(y <= 10 ? Word(255, 1, 2, 3) : Word(9, 9, 9, 9), dst.Get(1, y)) << y;
}

TEST_F(ResampleLoop, DisjointClipTouchesNothingEvenForASingularMatrix) {
  TestSurface src(MakeRect(0, 0, 4, 4)), dst(MakeRect(0, 0, 4, 4));
  dst.FillRandom(1);
  const std::vector<uint8_t> before = dst.Bytes();
  // Has no pixel in common with the 4 by 4 destination. The call must end at this empty
  // intersection before it inverts the matrix; with an overlapping rectangle, RefusalsTouchNoPixel
  // expects a singular matrix to throw.
  const Rect clip = MakeRect(10, 10, 20, 20);
  const Matrix3x3d singular = Affine(0, 0, 0, 0, 0, 0);
  EXPECT_NO_THROW(Blit(src, dst, 201, singular, 0, 255, 0, &clip));
  EXPECT_NO_THROW(Blit(src, dst, 1, singular, 1, 255, 0, &clip));
  EXPECT_EQ(before, dst.Bytes());
}

TEST_F(ResampleLoop, ClipLimitsTheWrittenArea) {
  TestSurface src(MakeRect(0, 0, 8, 8)), dst(MakeRect(0, 0, 8, 8));
  src.Fill(Word(255, 200, 100, 50));
  dst.Fill(Word(1, 2, 3, 4));
  const Rect clip = MakeRect(-5, 3, 5, 20);  // reaches beyond the destination on three sides
  Blit(src, dst, 201, Affine(1, 0, 0.25, 0, 1, -0.25), 1, 255, 0, &clip);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // After clipping, rows 0 to 4 and columns 3 to 7 may be written. They are skipped here, and
      // every other pixel must still hold the fill.
      if (y < 5 && x >= 3) continue;
      EXPECT_EQ(Word(1, 2, 3, 4), dst.Get(x, y)) << x << "," << y;
    }
  // Proves that something was drawn. The loop above looks only at untouched pixels and would also
  // pass for a blit that did nothing.
  EXPECT_NE(Word(1, 2, 3, 4), dst.Get(4, 2));
  EXPECT_TRUE(dst.CanariesIntact());
}

// Inside the rotated image's box, pixels that map outside the source take the outside pixel;
// outside the box nothing takes it.
TEST_F(ResampleLoop, Rotation45FillsTheBoxWithSampleOrOutside) {
  // The angle is a quarter of pi. The constant terms of the matrix keep (20, 20) in place: source
  // x there is 20c + 20s + 20 - 20c - 20s = 20.
  const double c = std::cos(0.78539816339744830962), s = std::sin(0.78539816339744830962);
  // Destination to source: rotate by -45 degrees about (20, 20).
  const Matrix3x3d m = Affine(c, s, 20 - c * 20 - s * 20, -s, c, 20 + s * 20 - c * 20);
  for (int reference = 0; reference < 2; ++reference) {
    SetResampleReferenceOnly(reference != 0);
    TestSurface src(MakeRect(10, 10, 30, 30)), dst(MakeRect(0, 0, 40, 40));
    src.Fill(Word(255, 7, 7, 7));
    dst.Fill(Word(0x11, 0x11, 0x11, 0x11));
    Blit(src, dst, 201, m);
    const Rect box = ResampleDestBounds(src.Get().mBounds, &m, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t w = dst.Get(x, y);
        if (y >= box.top && y < box.bottom && x >= box.left && x < box.right) {
          // The source is one opaque colour and the outside pixel is 0, so under nearest sampling
          // each pixel in the box has to be exactly one of the two. A third value would mean a
          // blend or a gap.
          ASSERT_TRUE(w == Word(255, 7, 7, 7) || w == 0) << x << "," << y;
          (w == 0 ? outside : inside) += 1;
        } else {
          // Outside the box only pixels whose position samples the source change.
          ASSERT_TRUE(w == Word(0x11, 0x11, 0x11, 0x11) || w == Word(255, 7, 7, 7))
              << x << "," << y;
        }
      }
    // The box's corner is the point farthest from the turned square. It maps almost 20 pixels from
    // the centre along one source axis, and the source reaches only 10.
    EXPECT_EQ(0u, dst.Get(box.left, box.top));
    EXPECT_EQ(Word(255, 7, 7, 7), dst.Get(20, 20));
    // The limits are loose on purpose of counting: turning keeps the area at 20 * 20 = 400 pixels,
    // and the box's side is the diagonal, about 28.3, so some 800 pixels in all, of which about
    // 400 lie outside the image.
    EXPECT_GT(inside, 300);
    EXPECT_GT(outside, 100);
  }
}

TEST_F(ResampleLoop, MotionBlurOfIdenticalMatricesMatchesOneMatrix) {
  const Matrix3x3d shift = Affine(1, 0, -2, 0, 1, 1);
  for (int32_t sampler : {0, 1})
    for (const Matrix3x3d& m : {Identity(), shift}) {
      TestSurface src(MakeRect(0, 0, 12, 12)), one(MakeRect(0, 0, 12, 12)),
          two(MakeRect(0, 0, 12, 12));
      src.FillRandom(7);
      // Alpha runs from 1 at (0, 0) to 1 + 220 = 221 at (11, 11) and is never 0. A transparent
      // sample has no weight in the blur's average, so its colour would be lost and could not
      // match the single-matrix copy.
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) src.At(x, y)[0] = uint8_t(1 + (x * 13 + y * 7) % 255);
      // Both destinations start from the same random pixels, so the comparison also holds outside
      // the clip, where neither blit writes.
      one.FillRandom(8);
      two.FillRandom(8);
      // Rows 3 to 10 and columns 2 to 9. Under the shift, column 2 reads source column 0 and row
      // 10 reads source row 11, so the clip reaches the source's edges without leaving it.
      const Rect clip = MakeRect(3, 2, 11, 10);
      const Matrix3x3d pair[2] = {m, m};
      ResampleBlit(src.Get(), one.Get(), sampler, &m, 1, &clip, 255, 0, 0, 1, nullptr, 0, 0.0, 201);
      ResampleBlit(src.Get(), two.Get(), sampler, pair, 2, &clip, 255, 0, 0, 1, nullptr, 0, 0.0,
                   201);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          if (one.At(x, y)[0] == 0) continue;  // a transparent sample's colour is not averaged
          ASSERT_EQ(one.Get(x, y), two.Get(x, y)) << x << "," << y << " sampler " << sampler;
        }
    }
}

TEST_F(ResampleLoop, UnsupportedFormatsEndSilently) {
  struct Case {
    int32_t op;
    uint32_t srcFormat;
    int16_t srcDepth;
    uint32_t dstFormat;
    int16_t dstDepth;
  };
  // Each case pairs one usable 32-bit surface with one unusable surface, on the source side in
  // some and on the destination side in others. Both formats therefore have to be checked, for
  // copies and for blends alike.
  const Case cases[] = {
      {201, kResampleFormatGrey, 8, kResampleFormatARGB, 32},
      {201, kResampleFormatARGB, 32, kResampleFormatGrey, 8},
      {13, kResampleFormatGrey, 8, kResampleFormatARGB, 32},
      {204, kResampleFormatARGB, 32, 24, 24},
      {201, 'RGBA', 32, kResampleFormatARGB, 32},
      {1, kResampleFormatARGB, 32, kResampleFormatGrey, 8},
      {6, 16, 16, kResampleFormatBGRA, 32},
  };
  for (const Case& c : cases) {
    TestSurface src(MakeRect(0, 0, 4, 4), c.srcFormat, c.srcDepth);
    TestSurface dst(MakeRect(0, 0, 4, 4), c.dstFormat, c.dstDepth);
    src.FillRandom(2);
    dst.FillRandom(3);
    const std::vector<uint8_t> before = dst.Bytes();
    // Even a singular matrix raises nothing: the format check comes first.
    Blit(src, dst, c.op, Affine(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(before, dst.Bytes()) << "op " << c.op;
  }
}

TEST_F(ResampleLoop, ColorBurnDrawsWhatTheCopyDraws) {
  for (const FormatPair& fp : kPairs) {
    TestSurface src(MakeRect(0, 0, 9, 9), fp.src), a(MakeRect(0, 0, 9, 9), fp.dst),
        b(MakeRect(0, 0, 9, 9), fp.dst);
    src.FillRandom(11);
    // Scale, shear and fractional offsets bring interpolated pixels into the comparison, and the
    // non-zero outside pixel makes samples beyond the source count too. The identity test covers
    // neither for operation 13.
    const Matrix3x3d m = Affine(0.8, 0.3, -1.2, -0.25, 1.1, 0.7);
    Blit(src, a, 201, m, 1, 255, Word(1, 2, 3, 4));
    Blit(src, b, 13, m, 1, 255, Word(1, 2, 3, 4));
    EXPECT_EQ(a.Bytes(), b.Bytes());
  }
}

TEST_F(ResampleLoop, OtherOperationsReadByteZeroAsAlphaInAnyFormat) {
  TestSurface src(MakeRect(0, 0, 1, 1), kResampleFormatBGRA),
      dst(MakeRect(0, 0, 1, 1), kResampleFormatBGRA);
  src.Set(0, 0, Word(0, 200, 200, 255));  // opaque as BGRA, transparent when byte 0 is alpha
  dst.Set(0, 0, Word(255, 100, 100, 100));
  Blit(src, dst, 6, Identity());
  EXPECT_EQ(Word(255, 100, 100, 100), dst.Get(0, 0));
  // The reverse of the first case: byte 0 is 255 and the last byte 0. If the last byte were taken
  // as alpha, this blit would change nothing.
  src.Set(0, 0, Word(255, 200, 200, 0));
  Blit(src, dst, 6, Identity());
  // The colours multiply: 100 * 200 / 255 = 78.4, stored as 78, and 100 * 0 = 0.
  EXPECT_EQ(Word(255, 78, 78, 0), dst.Get(0, 0));
}

TEST_F(ResampleLoop, OnlyTheLowByteOfOpacityCounts) {
  TestSurface src(MakeRect(0, 0, 1, 1)), a(MakeRect(0, 0, 1, 1)), b(MakeRect(0, 0, 1, 1));
  src.Set(0, 0, Word(200, 10, 20, 30));
  a.Set(0, 0, Word(128, 0, 0, 255));
  b.Set(0, 0, Word(128, 0, 0, 255));
  Blit(src, a, 1, Identity(), 0, 255);
  Blit(src, b, 1, Identity(), 0, 0xFFFFFF00u | 255u);
  EXPECT_EQ(a.Get(0, 0), b.Get(0, 0));
  // The low byte is 0, so this blit must leave the result of the previous one in place. Any use of
  // the upper bytes would blend the source in a second time.
  Blit(src, b, 1, Identity(), 0, 0x12345600u);
  EXPECT_EQ(a.Get(0, 0), b.Get(0, 0));
}

TEST_F(ResampleLoop, OutsidePixelIsInTheSourcesByteOrder) {
  for (const FormatPair& fp : kPairs) {
    TestSurface src(MakeRect(0, 0, 2, 2), fp.src), dst(MakeRect(0, 0, 2, 4), fp.dst);
    // Four different bytes make the order visible: between unlike formats Word(1, 2, 3, 4) must
    // arrive as Word(4, 3, 2, 1), reversed like any sampled pixel.
    const uint32_t outside = Word(1, 2, 3, 4);
    src.FillRandom(6);
    // Column 0 reads x = -0.75, outside the source but inside the reachable area (columns 0 to 2).
    Blit(src, dst, 201, Affine(1, 0, -0.75, 0, 1, 0), 0, 255, outside);
    EXPECT_EQ(fp.src != fp.dst ? Reversed(outside) : outside, dst.Get(0, 0));
    EXPECT_EQ(src.Get(0, 0), fp.src != fp.dst ? Reversed(dst.Get(1, 0)) : dst.Get(1, 0));
    // Column 3 reads x = 2.25, past the two source columns. The source's right edge lands at 2 +
    // 0.75 = 2.75, so the reachable area ends with column 2.
    EXPECT_EQ(0u, dst.Get(3, 0));  // outside the reachable area: untouched
  }
}

struct DissolveRun {
  std::vector<uint8_t> pixels;
  uint32_t stateAfter;
};

// Source and destination are uniform and the source is opaque, so a pixel's outcome depends on
// opacity and the random draw alone. There is a single matrix behind the pointer, so matrixCount
// may only be 0 or 1. With seedIt false, the run goes on from the state the previous blit left.
DissolveRun RunDissolve(uint32_t seed, bool seedIt, int32_t sampler, uint32_t opacity,
                        const Rect& clip, uint32_t matrixCount = 1) {
  TestSurface src(MakeRect(0, 0, 6, 9)), dst(MakeRect(0, 0, 6, 9));
  src.Fill(Word(255, 40, 50, 60));
  dst.Fill(Word(128, 1, 2, 3));
  if (seedIt) SeedProgramRandom(seed);
  const Matrix3x3d m = Identity();
  ResampleBlit(src.Get(), dst.Get(), sampler, &m, matrixCount, &clip, opacity, 0, 0, 1, nullptr, 0,
               0.0, 2);
  return DissolveRun{dst.Bytes(), ProgramRandomState()};
}

// Predicts the generator's state after n draws. The state is passed by value, so the caller's
// number is unchanged.
uint32_t Advance(uint32_t state, int n) {
  for (int i = 0; i < n; ++i) NextProgramRandom(state);
  return state;
}

TEST_F(ResampleLoop, DissolveDrawsOncePerVisitedPixel) {
  const Rect all = MakeRect(0, 0, 6, 9);
  const DissolveRun opaque = RunDissolve(42, true, 0, 255, all);
  TestSurface expect(MakeRect(0, 0, 6, 9));
  expect.Fill(Word(255, 40, 50, 60));
  EXPECT_EQ(expect.Bytes(), opaque.pixels);
  // The 6 rows of 9 columns make 54 draws. Full opacity needs no chance, yet the draws are still
  // made, so the sequence moves on by the same amount whatever the opacity.
  EXPECT_EQ(Advance(42, 54), opaque.stateAfter);

  TestSurface untouched(MakeRect(0, 0, 6, 9));
  untouched.Fill(Word(128, 1, 2, 3));
  const DissolveRun none = RunDissolve(42, true, 0, 0, all);
  EXPECT_EQ(untouched.Bytes(), none.pixels);
  EXPECT_EQ(Advance(42, 54), none.stateAfter);

  // A one-pixel-wide rectangle: one draw per row.
  EXPECT_EQ(Advance(7, 5), RunDissolve(7, true, 0, 128, MakeRect(1, 4, 6, 5)).stateAfter);
  // Nothing to draw: the generator stays where it was.
  EXPECT_EQ(7u, RunDissolve(7, true, 0, 128, MakeRect(20, 20, 30, 30)).stateAfter);
  EXPECT_EQ(7u, RunDissolve(7, true, 0, 128, all, 0).stateAfter);

  // Seeded runs repeat; an unseeded run continues the sequence; both samplers draw alike.
  const DissolveRun a = RunDissolve(1234, true, 0, 128, all);
  const DissolveRun b = RunDissolve(1234, true, 1, 128, all);
  // Relies on running straight after b. That run was seeded with 1234 and made 54 draws, so this
  // one starts at draw 55 and gives another pattern than a.
  const DissolveRun c = RunDissolve(0, false, 0, 128, all);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, c.pixels);
  EXPECT_NE(a.pixels, untouched.Bytes());
}

// Everything refused leaves every byte of the destination, canaries included, as it was.
TEST_F(ResampleLoop, RefusalsTouchNoPixel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Rect srcBounds;
    Rect dstBounds;
    Rect clip;
    bool nullClip;
    std::vector<Matrix3x3d> matrices;
    int32_t code;
  };
  const Rect ok = MakeRect(0, 0, 6, 6);
  // The NaN is the middle element of row 1, so it is met as a pivot only after the first column
  // has been eliminated.
  Matrix3x3d nanPivot = Identity();
  nanPivot[1].Set(0, nan, 0);
  // The last case has its bad matrix between two good ones: all matrices must be accepted before
  // the first pixel is written, or the first identity would already have drawn. The 1e12 scale can
  // be inverted and is refused all the same.
  const std::vector<Case> cases = {
      {"EmptySource", MakeRect(0, 0, 0, 6), ok, ok, false, {Identity()}, -2},
      {"InvertedSource", MakeRect(0, 6, 6, 0), ok, ok, false, {Identity()}, -2},
      {"EmptyDestination", ok, MakeRect(3, 0, 3, 6), ok, false, {Identity()}, -2},
      {"EmptyClip", ok, ok, MakeRect(2, 2, 2, 5), false, {Identity()}, -2},
      {"InvertedClip", ok, ok, MakeRect(5, 5, 1, 1), false, {Identity()}, -2},
      {"NullClip", ok, ok, ok, true, {Identity()}, -2},
      {"Singular", ok, ok, ok, false, {Affine(1, 2, 0, 2, 4, 0)}, -2},
      {"NaNPivot", ok, ok, ok, false, {nanPivot}, -2},
      {"NaNTranslation", ok, ok, ok, false, {Affine(1, 0, nan, 0, 1, 0)}, -2},
      {"InfiniteScale", ok, ok, ok, false, {Affine(inf, 0, 0, 0, 1, 0)}, -2},
      {"HugeScale", ok, ok, ok, false, {Affine(1e12, 0, 0, 0, 1e12, 0)}, -2},
      {"SecondOfThreeSingular",
       ok,
       ok,
       ok,
       false,
       {Identity(), Affine(0, 0, 0, 0, 1, 0), Identity()},
       -2},
  };
  for (const Case& c : cases)
    for (int32_t op : {201, 1, 23}) {
      TestSurface src(c.srcBounds), dst(c.dstBounds);
      src.FillRandom(4);
      dst.FillRandom(5);
      const std::vector<uint8_t> before = dst.Bytes();
      // ADD_FAILURE records a call that returned normally. The byte comparison after the catch
      // then runs either way, so one case can report both a missing exception and a changed
      // destination.
      try {
        ResampleBlit(src.Get(), dst.Get(), 1, c.matrices.data(), uint32_t(c.matrices.size()),
                     c.nullClip ? nullptr : &c.clip, 255, 0, Word(9, 9, 9, 9), 1, nullptr, 1, 1.0,
                     op);
        ADD_FAILURE() << c.name << " op " << op << ": no exception";
      } catch (const LException& e) {
        EXPECT_EQ(c.code, e.GetErrorCode()) << c.name;
      }
      EXPECT_EQ(before, dst.Bytes()) << c.name << " op " << op;
    }
}

TEST_F(ResampleLoop, BadSurfacesAreRefused) {
  TestSurface src(MakeRect(0, 0, 4, 4)), dst(MakeRect(0, 0, 4, 4));
  const std::vector<uint8_t> before = dst.Bytes();
  // A copy of the descriptor, so clearing its address leaves src usable for the calls below.
  ResampleSurface nullBase = src.Get();
  nullBase.mBaseAddr = nullptr;
  const Rect clip = dst.Get().mBounds;
  const Matrix3x3d m = Identity();
  try {
    ResampleBlit(nullBase, dst.Get(), 0, &m, 1, &clip, 255, 0, 0, 1, nullptr, 0, 0.0, 201);
    ADD_FAILURE();
  } catch (const LException& e) {
    EXPECT_EQ(kResampleNilPointerError, e.GetErrorCode());
  }
  ResampleSurface shortRows = src.Get();
  shortRows.mRowBytes = 12;  // rows of four pixels need 16
  EXPECT_THROW(
      ResampleBlit(shortRows, dst.Get(), 0, &m, 1, &clip, 255, 0, 0, 1, nullptr, 0, 0.0, 201),
      LException);
  // A count of 1 with no matrix array behind it: the pointer has to be checked before the first
  // matrix is read.
  EXPECT_THROW(
      ResampleBlit(src.Get(), dst.Get(), 0, nullptr, 1, &clip, 255, 0, 0, 1, nullptr, 0, 0.0, 1),
      LException);
  EXPECT_EQ(before, dst.Bytes());
}

}  // namespace
