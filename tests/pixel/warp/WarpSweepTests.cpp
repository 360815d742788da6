// The fast loops (block row copies for the copy, runs of fixed length) against
// the generic reference loops, byte for byte: every operation, every pair,
// whole ratios and their reciprocals, random rectangles that overhang their
// surfaces. The seed is printed on failure.

#include <gtest/gtest.h>

#include "tests/pixel/warp/WarpTestSupport.h"

namespace {

using namespace warp_test;

TEST(TransformSweep, FastLoopsEqualTheReference) {
  const uint32_t seed = 777;
  std::mt19937 rng(seed);
  const int ratios[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {8, 1}, {1, 2}, {1, 3}, {1, 5}};
  std::vector<CompositeOp> ops = {200};
  size_t count = 0;
  const warp::TransformOpEntry* entries = warp::TransformOpEntries(count);
  for (size_t i = 0; i < count; ++i) ops.push_back(entries[i].mOp);
  for (CompositeOp op : ops) {
    for (uint32_t sf : kFormats) {
      for (uint32_t df : kFormats) {
        for (const auto& rx : ratios) {
          for (const auto& ry : ratios) {
            const int sw = 1 + int(rng() % 13) * ry[0] / ry[0], sh = 1 + int(rng() % 5);
            const int srcW = sw * rx[1], srcH = sh * ry[1];
            const int dstW = sw * rx[0], dstH = sh * ry[0];
            const Rect s = At(int(rng() % 5) - 2, int(rng() % 3) - 1, srcW, srcH);
            const Rect d = At(int(rng() % 9) - 4, int(rng() % 5) - 2, dstW, dstH);
            Port src(sf, At(0, 0, 1 + int(rng() % 40), 1 + int(rng() % 12)));
            Port fast(df, At(0, 0, 1 + int(rng() % 60), 1 + int(rng() % 20)));
            Port reference(df, fast.S().mBounds);
            src.FillRandom(rng);
            fast.FillRandom(rng);
            reference.CopyFrom(fast);
            SetTransformReferenceOnly(false);
            TransformBlit(src.P(), fast.P(), &s, &d, 0, op);
            SetTransformReferenceOnly(true);
            TransformBlit(src.P(), reference.P(), &s, &d, 0, op);
            SetTransformReferenceOnly(false);
            ASSERT_EQ(fast.Pixels(), reference.Pixels())
                << "seed " << seed << " op " << op << " " << FormatName(sf) << ">" << FormatName(df)
                << " " << rx[0] << "/" << rx[1] << " x " << ry[0] << "/" << ry[1];
            ASSERT_TRUE(fast.CanariesIntact() && reference.CanariesIntact() &&
                        src.CanariesIntact());
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

using namespace warp_test;

// A byte that is 0 or 255 half the time, so that whole registers of either meet the wide rows.
uint8_t AlphaByte(std::mt19937& rng) {
  const uint32_t v = rng();
  return (v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : uint8_t(v >> 8);
}

// Runs Normal from src onto a copy of dst with the fast and with the reference
// loops and returns whether the copies agree, canaries included.
::testing::AssertionResult NormalFastEqualsReference(Port& src, Port& dst, const Rect& s,
                                                     const Rect& d) {
  Port fast(dst.S().mPixelFormat, dst.S().mBounds);
  Port reference(dst.S().mPixelFormat, dst.S().mBounds);
  fast.CopyFrom(dst);
  reference.CopyFrom(dst);
  SetTransformReferenceOnly(false);
  TransformBlit(src.P(), fast.P(), &s, &d, 0, 1);
  SetTransformReferenceOnly(true);
  TransformBlit(src.P(), reference.P(), &s, &d, 0, 1);
  SetTransformReferenceOnly(false);
  if (!fast.CanariesIntact() || !src.CanariesIntact())
    return ::testing::AssertionFailure() << "fast loops wrote past a row";
  const std::vector<uint8_t> a = fast.Pixels(), b = reference.Pixels();
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return ::testing::AssertionFailure()
             << "byte " << i << " (row " << i / size_t(dst.Width() * 4) << "): fast " << int(a[i])
             << ", reference " << int(b[i]);
  return ::testing::AssertionSuccess();
}

TEST(TransformSweep, NormalWideRowsEqualTheReference) {
  // Whole zooms 1 and 2 across and down, every pair of 32-bit formats, rows
  // of 0 to 2N + 1 registers' worth of source pixels starting at every pixel
  // of a register, alpha rich in 0 and 255 on both sides, one destination row
  // opaque.
  const uint32_t seed = 4242;
  std::mt19937 rng(seed);
  const uint32_t formats[2] = {kTransformFormatARGB, kTransformFormatBGRA};
  for (uint32_t sf : formats)
    for (uint32_t df : formats)
      for (int zx : {1, 2})
        for (int zy : {1, 2})
          for (int w = 1; w <= 19; ++w)
            for (int off = 0; off < 4; ++off) {
              Port src(sf, At(0, 0, w + 4, 3));
              Port dst(df, At(0, 0, w * zx + 5, 3 * zy + 1));
              for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w + 4; ++x)
                  src.SetPx(x, y, {AlphaByte(rng), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
              for (int y = 0; y < 3 * zy + 1; ++y)
                for (int x = 0; x < w * zx + 5; ++x)
                  dst.SetPx(x, y,
                            {y == 1 ? uint8_t(255) : AlphaByte(rng), uint8_t(rng()), uint8_t(rng()),
                             uint8_t(rng())});
              const Rect s = At(off, 0, w, 3);
              const Rect d = At(off + 1, 1, w * zx, 3 * zy);
              ASSERT_TRUE(NormalFastEqualsReference(src, dst, s, d))
                  << "seed " << seed << " " << FormatName(sf) << ">" << FormatName(df) << " zoom "
                  << zx << "x" << zy << " width " << w << " offset " << off;
            }
}

TEST(TransformSweep, NormalWideRowsTakeEveryAlphaPair) {
  // Source column x has alpha x, destination row y alpha y: at zoom 2 every
  // source alpha lands on every destination alpha, colours random.
  std::mt19937 rng(99);
  const uint32_t formats[2] = {kTransformFormatARGB, kTransformFormatBGRA};
  for (uint32_t sf : formats)
    for (uint32_t df : formats)
      for (int zoom : {1, 2}) {
        Port src(sf, At(0, 0, 256, 256 / zoom));
        Port dst(df, At(0, 0, 256 * zoom, 256));
        for (int y = 0; y < 256 / zoom; ++y)
          for (int x = 0; x < 256; ++x)
            src.SetPx(x, y, {uint8_t(x), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < 256 * zoom; ++x)
            dst.SetPx(x, y, {uint8_t(y), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
        ASSERT_TRUE(NormalFastEqualsReference(src, dst, At(0, 0, 256, 256 / zoom),
                                              At(0, 0, 256 * zoom, 256)))
            << FormatName(sf) << ">" << FormatName(df) << " zoom " << zoom;
      }
}

}  // namespace
