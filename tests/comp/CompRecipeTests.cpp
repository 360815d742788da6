// The three-layer composition renders frame by frame to the bytes of the engines called by hand.
#include <gtest/gtest.h>

#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

UInt64 Fnv1a(const std::vector<UInt8>& bytes) {
  UInt64 h = 14695981039346656037ull;
  for (UInt8 b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The frames' digests, the same on every build: host and win64 must give these bytes.
const UInt64 kFrameDigests[10] = {
    17566464315769262455ull, 10310781704228415176ull, 12156684450737269509ull,
    17406771386604153800ull, 8398053004834755275ull,  13332538036718672892ull,
    18298767592267841724ull, 1242101829605012815ull,  12341433243932786395ull,
    11723510151370229802ull,
};

TEST(CompRecipe, ThreeLayersMatchTheEnginesCalledByHand) {
  ThreeLayers comp(64, 48);
  for (SInt32 n = 0; n < 10; ++n) {
    CompFramePtr f = comp.Frame(n);
    ASSERT_TRUE(f) << "frame " << n;
    CompFramePtr expected = ByHand(comp, n);
    ASSERT_EQ(f->mPixels, expected->mPixels) << "frame " << n;
    EXPECT_EQ(Fnv1a(f->mPixels), kFrameDigests[n]) << "frame " << n;
    // The moving layer really moves: frames differ.
    if (n > 0) {
      EXPECT_NE(f->mPixels, comp.Frame(n - 1)->mPixels);
    }
  }
}

TEST(CompRecipe, CachedFramesAreTheSameBytes) {
  ThreeLayers comp(64, 48);
  CompFramePtr first = comp.Frame(3);
  std::vector<UInt8> bytes = first->mPixels;
  int served = comp.moving.served + comp.multiplied.served + comp.matteClip.served;
  EXPECT_EQ(comp.Frame(3)->mPixels, bytes);
  EXPECT_EQ(comp.moving.served + comp.multiplied.served + comp.matteClip.served, served);
}

}  // namespace
