// The three-layer composition renders frame by frame to the bytes of the engines called by hand.
#include <gtest/gtest.h>

#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

TEST(CompRecipe, ThreeLayersMatchTheEnginesCalledByHand) {
  ThreeLayers comp(64, 48);
  for (SInt32 n = 0; n < 10; ++n) {
    CompFramePtr f = comp.Frame(n);
    ASSERT_TRUE(f) << "frame " << n;
    CompFramePtr expected = ByHand(comp, n);
    ASSERT_EQ(f->mPixels, expected->mPixels) << "frame " << n;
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
