// The fast loops (block row copies for the copy, runs of fixed length) against
// the generic reference loops, byte for byte: every operation, every pair,
// whole ratios and their reciprocals, random rectangles that overhang their
// surfaces. The seed is printed on failure.

#include <gtest/gtest.h>

#include "WarpTestSupport.h"

namespace {

using namespace warp_test;

TEST(TransformSweep, FastLoopsEqualTheReference) {
  const uint32_t seed = 777;
  std::mt19937 rng(seed);
  const int ratios[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1},
                           {8, 1}, {1, 2}, {1, 3}, {1, 5}};
  std::vector<CompositeOp> ops = {200};
  size_t count = 0;
  const warp::TransformOpEntry *entries = warp::TransformOpEntries(count);
  for (size_t i = 0; i < count; ++i)
    ops.push_back(entries[i].mOp);
  for (CompositeOp op : ops) {
    for (uint32_t sf : kFormats) {
      for (uint32_t df : kFormats) {
        for (const auto &rx : ratios) {
          for (const auto &ry : ratios) {
            const int sw = 1 + int(rng() % 13) * ry[0] / ry[0],
                      sh = 1 + int(rng() % 5);
            const int srcW = sw * rx[1], srcH = sh * ry[1];
            const int dstW = sw * rx[0], dstH = sh * ry[0];
            const Rect s =
                At(int(rng() % 5) - 2, int(rng() % 3) - 1, srcW, srcH);
            const Rect d =
                At(int(rng() % 9) - 4, int(rng() % 5) - 2, dstW, dstH);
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
                << "seed " << seed << " op " << op << " " << FormatName(sf)
                << ">" << FormatName(df) << " " << rx[0] << "/" << rx[1]
                << " x " << ry[0] << "/" << ry[1];
            ASSERT_TRUE(fast.CanariesIntact() && reference.CanariesIntact() &&
                        src.CanariesIntact());
          }
        }
      }
    }
  }
}

} // namespace
