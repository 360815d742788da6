// Fast rows against the reference rows, byte for byte: every operation and format pair, widths 0
// to 2N + 1 around the four-pixel step, rows that start off any alignment, canary bytes after every
// row, and alpha laid out in each of the patterns the wide rows sort steps by (bytes rich in 0 and
// 255, runs of 0, 255 and soft edges as real layers have, opaque destinations, uniform bytes, and
// a clear source over an opaque destination broken by single pixels at any position).
#include <string>
#include <vector>

#include "pixel/xfer/ProgramRandom.h"
#include "tests/pixel/xfer/XferTestSupport.h"

namespace {

class SweepRandom {
 public:
  explicit SweepRandom(uint32_t seed) : mState(seed * 2654435761u + 1) {}
  uint32_t Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
  }
  // A byte that is 0 or 255 half the time, so the frames' shortcuts are all met.
  uint8_t Byte() {
    const uint32_t v = Next();
    switch (v & 3) {
      case 0:
        return 0;
      case 1:
        return 255;
      default:
        return uint8_t(v >> 8);
    }
  }
  uint8_t Uniform() { return uint8_t(Next() >> 24); }

 private:
  uint32_t mState;
};

enum class AlphaPattern { kMixed, kRuns, kOpaqueDestination, kUniform, kClearOverOpaque };
constexpr AlphaPattern kPatterns[] = {AlphaPattern::kMixed, AlphaPattern::kRuns,
                                      AlphaPattern::kOpaqueDestination, AlphaPattern::kUniform,
                                      AlphaPattern::kClearOverOpaque};
const char* PatternName(AlphaPattern p) {
  switch (p) {
    case AlphaPattern::kMixed:
      return "mixed";
    case AlphaPattern::kRuns:
      return "runs";
    case AlphaPattern::kOpaqueDestination:
      return "opaque destination";
    case AlphaPattern::kClearOverOpaque:
      return "clear over opaque";
    default:
      return "uniform";
  }
}

// Alpha bytes in runs of 1 to 12 pixels, each run 0, 255 or one random value, so that whole
// four-pixel steps of 0 or 255 start at every offset within a step.
class AlphaRuns {
 public:
  explicit AlphaRuns(SweepRandom& rng) : mRng(rng) {}
  uint8_t Next() {
    if (mLeft == 0) {
      const uint32_t v = mRng.Next();
      mLeft = 1 + int((v >> 4) % 12);
      mValue = (v & 3) == 0 ? uint8_t(v >> 24) : (v & 1) ? 255 : 0;
    }
    --mLeft;
    return mValue;
  }

 private:
  SweepRandom& mRng;
  int mLeft = 0;
  uint8_t mValue = 0;
};

class PatternPixels {
 public:
  PatternPixels(SweepRandom& rng, AlphaPattern pattern)
      : mRng(rng), mPattern(pattern), mSrcRuns(rng), mDstRuns(rng) {}
  Argb Source() {
    const uint8_t a = mPattern == AlphaPattern::kClearOverOpaque ? Rare(0) : Alpha(mSrcRuns);
    return {a, Colour(), Colour(), Colour()};
  }
  Argb Destination() {
    const uint8_t a = mPattern == AlphaPattern::kOpaqueDestination ? 255
                      : mPattern == AlphaPattern::kClearOverOpaque ? Rare(255)
                                                                   : Alpha(mDstRuns);
    return {a, Colour(), Colour(), Colour()};
  }

 private:
  uint8_t Alpha(AlphaRuns& runs) {
    switch (mPattern) {
      case AlphaPattern::kMixed:
        return mRng.Byte();
      case AlphaPattern::kUniform:
        return mRng.Uniform();
      default:
        return runs.Next();
    }
  }
  // `usual`, but one pixel in 24 a random byte: whole vector steps of the usual value with the odd
  // exception at any lane.
  uint8_t Rare(uint8_t usual) {
    const uint32_t v = mRng.Next();
    return v % 24 == 0 ? uint8_t(v >> 24) : usual;
  }
  uint8_t Colour() { return mPattern == AlphaPattern::kMixed ? mRng.Byte() : mRng.Uniform(); }

  SweepRandom& mRng;
  AlphaPattern mPattern;
  AlphaRuns mSrcRuns, mDstRuns;
};

constexpr int kStep = 4;  // pixels per SSE2 step (AVX2 steps are two, AVX-512 four)
constexpr int kMaxWidth = 2 * 4 * kStep + 1;  // past two steps of every row kind
constexpr int kRows = 3;

struct Offsets {
  int32_t src, dst;
};
constexpr Offsets kOffsets[] = {{0, 0}, {1, 3}, {2, 1}, {3, 2}, {0, 2}, {3, 0}, {4, 8}};

// Runs op once with the fast rows (no wider than `widest`) and once with the reference rows on the
// same pixels and returns whether the destination bytes, canaries included, are equal.
::testing::AssertionResult FastEqualsReference(CompositeOp op, OSType sf, OSType df, int16_t width,
                                               Offsets off, AlphaPattern pattern, uint32_t seed,
                                               XferRowSet widest = XferRowSet::kAvx512) {
  SweepRandom rng(seed);
  PatternPixels pixels(rng, pattern);
  TestImage src(sf, MakeRect(0, 0, kRows, width), 4 * kStep + 3, off.src);
  TestImage fast(df, MakeRect(0, 0, kRows, width), 4 * kStep + 3, off.dst);
  TestImage reference(df, MakeRect(0, 0, kRows, width), 4 * kStep + 3, off.dst);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < width; ++x) {
      src.Set(x, y, pixels.Source());
      const Argb d = pixels.Destination();
      fast.Set(x, y, d);
      reference.Set(x, y, d);
    }
  const uint8_t weights[4] = {uint8_t(rng.Next() % 64), uint8_t(rng.Next() % 64),
                              uint8_t(rng.Next() % 64), uint8_t(rng.Next() % 64)};
  const uint32_t pick = rng.Next();
  const float opacity = (pick & 3) == 0   ? 1.0f
                        : (pick & 3) == 1 ? 0.0f
                                          : float((pick >> 8) & 255) / 255.0f;
  const bool invert = (pick & 4) != 0;
  const Rect area = MakeRect(0, 0, kRows, width);

  SetXferRowSet(widest);
  SeedProgramRandom(seed);
  TransferModeCompositeSurfaces(src.Surface(), fast.Surface(), opacity, area, weights, 0, invert,
                                nullptr, op);
  SetXferReferenceRowsOnly(true);
  SeedProgramRandom(seed);
  TransferModeCompositeSurfaces(src.Surface(), reference.Surface(), opacity, area, weights, 0,
                                invert, nullptr, op);
  SetXferReferenceRowsOnly(false);

  if (!fast.CanariesIntact()) return ::testing::AssertionFailure() << "fast rows wrote past a row";
  if (!reference.CanariesIntact())
    return ::testing::AssertionFailure() << "reference rows wrote past a row";
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < width; ++x)
      if (fast.Get(x, y) != reference.Get(x, y))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": fast " << fast.Get(x, y) << ", reference "
               << reference.Get(x, y) << "; source " << src.Get(x, y) << ", opacity " << opacity
               << ", invert " << invert << ", rows " << RowSetName(widest);
  return ::testing::AssertionSuccess();
}

// The sweep holds only the sets the build offers to the reference, so a build that silently lost
// its wide rows would still pass it: every x86 build offers AVX2 where the processor has it, and
// the 64-bit Linux host AVX-512 too.
TEST(XferRowSets, EveryBuildOffersTheWidestRowsTheProcessorRuns) {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  XferRowSet expected = XferRowSet::kSse2;
  if (__builtin_cpu_supports("avx2")) expected = XferRowSet::kAvx2;
#if !defined(_WIN32) && defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
      __builtin_cpu_supports("avx512bw"))
    expected = XferRowSet::kAvx512;
#endif
  EXPECT_STREQ(RowSetName(XferWidestRowSet()), RowSetName(expected));
#else
  GTEST_SKIP() << "no x86 row sets on this processor";
#endif
}

class XferSweep : public ::testing::TestWithParam<CompositeOp> {};

TEST_P(XferSweep, FastRowsEqualTheReference) {
  const CompositeOp op = GetParam();
  uint32_t seed = 0x5EED0000u + uint32_t(op) * 7919u;
  // Every mode has rows at each width; every set it may run is held to the reference.
  for (XferRowSet set : WideRowSets())
    for (OSType sf : kFormats)
      for (OSType df : kFormats)
        for (AlphaPattern pattern : kPatterns)
          for (int16_t width = 0; width <= kMaxWidth; ++width)
            for (const Offsets& off : kOffsets) {
              ++seed;
              ASSERT_TRUE(FastEqualsReference(op, sf, df, width, off, pattern, seed, set))
                  << CompositeOpName(op) << " " << FormatName(sf) << ">" << FormatName(df)
                  << " width " << width << " offsets " << off.src << "/" << off.dst << " alpha "
                  << PatternName(pattern) << " rows " << RowSetName(set) << " seed " << seed;
            }
}

// Rows long enough to cross the stretches of pixels whose divisions the straight frame's rows work
// ahead (64 pixels), ending anywhere within a register.
TEST_P(XferSweep, LongRowsEqualTheReference) {
  const CompositeOp op = GetParam();
  uint32_t seed = 0x10A60000u + uint32_t(op) * 7919u;
  constexpr int16_t kWidths[] = {63, 64, 65, 128 + 17, 200};
  constexpr Offsets kLongOffsets[] = {{0, 0}, {1, 3}, {3, 0}};
  for (XferRowSet set : WideRowSets())
    for (OSType sf : kFormats)
      for (OSType df : kFormats)
        for (AlphaPattern pattern : kPatterns)
          for (int16_t width : kWidths)
            for (const Offsets& off : kLongOffsets) {
              ++seed;
              ASSERT_TRUE(FastEqualsReference(op, sf, df, width, off, pattern, seed, set))
                  << CompositeOpName(op) << " " << FormatName(sf) << ">" << FormatName(df)
                  << " width " << width << " offsets " << off.src << "/" << off.dst << " alpha "
                  << PatternName(pattern) << " rows " << RowSetName(set) << " seed " << seed;
            }
}

// A source that lies a few registers behind its destination in the same row: each pixel reads
// the source the pixels before it have already written, as the reference reads it.
TEST_P(XferSweep, SourceBehindItsDestinationReadsWhatWasWritten) {
  const CompositeOp op = GetParam();
  constexpr int32_t kWidth = 150, kRowBytes = 4 * (kWidth + 64);
  for (XferRowSet set : WideRowSets())
    for (int32_t shift : {16, 20, 40, 63}) {
      uint32_t seed = 0x5B0E0000u + uint32_t(op) * 131u + uint32_t(shift);
      SweepRandom rng(seed);
      std::vector<uint8_t> fast(size_t(kRowBytes) * kRows);
      for (uint8_t& b : fast) b = rng.Byte();
      std::vector<uint8_t> reference = fast;
      auto run = [&](std::vector<uint8_t>& bytes) {
        XferSurface src, dst;
        for (XferSurface* sf : {&src, &dst}) {
          sf->mRowBytes = kRowBytes;
          sf->mPixelFormat = kPixelFormatBgra32;
          sf->mPixelSize = 32;
          sf->mBounds = MakeRect(0, 0, kRows, kWidth);
        }
        src.mBaseAddr = bytes.data();
        dst.mBaseAddr = bytes.data() + 4 * shift;
        const uint8_t weights[4] = {3, 7, 11, 13};
        SeedProgramRandom(seed);
        TransferModeCompositeSurfaces(&src, &dst, 0.75f, MakeRect(0, 0, kRows, kWidth), weights, 0,
                                      false, nullptr, op);
      };
      SetXferRowSet(set);
      run(fast);
      SetXferReferenceRowsOnly(true);
      run(reference);
      SetXferReferenceRowsOnly(false);
      for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ(int(fast[i]), int(reference[i]))
            << CompositeOpName(op) << " shift " << shift << " byte " << i << " rows "
            << RowSetName(set) << " seed " << seed;
    }
}

std::vector<CompositeOp> AllOps() {
  std::vector<CompositeOp> ops;
  for (CompositeOp op = 1; op <= 224; ++op)
    if (IsCompositeOp(op)) ops.push_back(op);
  return ops;
}

INSTANTIATE_TEST_SUITE_P(AllOps, XferSweep, ::testing::ValuesIn(AllOps()),
                         [](const ::testing::TestParamInfo<CompositeOp>& info) {
                           return std::string(CompositeOpName(info.param));
                         });

}  // namespace
