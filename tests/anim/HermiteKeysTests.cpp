// The single-precision Hermite evaluation of key curves: worked values per frame in both forms,
// the order of segments, and the key list's sort.
#include <gtest/gtest.h>

#include <vector>

#include "anim/HermiteKeys.h"

namespace {

struct K {
  SInt32 frame;
  float value, tangent;
};

HermiteKeyList Keys(std::vector<K> keys) {
  HermiteKeyList list;
  for (const K& k : keys) {
    HermiteKey key;
    key.frame = k.frame;
    key.value = k.value;
    key.tangent = k.tangent;
    list.AddItem(key);
  }
  return list;
}

std::vector<float> ListSamples(const HermiteKeyList& keys) {
  TArray<float> samples;
  samples.AddItem(99.0f);  // emptied first
  EvaluateHermiteKeys(keys, samples);
  std::vector<float> out;
  for (ArrayIndexT i = 1; i <= samples.GetCount(); ++i) out.push_back(samples[i]);
  return out;
}

// What the steps of t add up to in single precision: 1/n added n times is not always 1.
float AccumulatedT(int n, int steps) {
  const float step = 1.0f / float(n);
  float t = 0.0f;
  for (int i = 0; i < steps; ++i) t = t + step;
  return t;
}

TEST(HermiteKeys, TheBasisMatrixTimesTheKeysGivesTheCubicsCoefficients) {
  const float basis[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
  const float keys[4] = {0.0f, 10.0f, 3.0f, -1.0f};
  float c[4];
  MultiplyMatrix4ByVector(c, basis, keys);
  EXPECT_EQ(c[0], -18.0f);  // 2 p0 - 2 p1 + m0 + m1
  EXPECT_EQ(c[1], 25.0f);   // -3 p0 + 3 p1 - 2 m0 - m1
  EXPECT_EQ(c[2], 3.0f);    // m0
  EXPECT_EQ(c[3], 0.0f);    // p0
}

TEST(HermiteKeys, WorkedValuesPerFrame) {
  const struct Case {
    const char* name;
    std::vector<K> keys;
    std::vector<float> samples;  // frames 1 to the last key's frame
  } cases[] = {
      // Flat tangents ease in and out: -20 t^3 + 30 t^2.
      {"ease", {{1, 0, 0}, {3, 10, 0}}, {0.0f, 5.0f, 10.0f}},
      // 3 t (1 - t)^2 over three frames, the tangent not scaled by the length.
      {"tangent per unit t", {{1, 0, 3}, {4, 0, 0}}, {0.0f, 0.4444444f, 0.2222222f, 0.0f}},
      // Two segments: the shared frame takes the later one's value at t = 0 (its first key).
      {"two segments", {{1, 0, 0}, {2, 4, 0}, {4, 0, 0}}, {0.0f, 4.0f, 2.0f, 0.0f}},
      // A segment of length 0 gives its value at t = 0 and does not blow up.
      {"zero length", {{1, 0, 0}, {2, 6, 0}, {2, 9, 0}}, {0.0f, 6.0f}},
      // A segment running backwards is skipped: frames past the last key are cut off.
      {"backwards", {{1, 0, 0}, {5, 8, 0}, {3, 2, 0}}, {0.0f, 1.25f, 4.0f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = ListSamples(Keys(c.keys));
    ASSERT_EQ(got.size(), c.samples.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.samples[i], 1e-6f) << c.name << " frame " << i + 1;
  }
}

TEST(HermiteKeys, TIsAccumulatedNotDividedSoTheLastFrameCarriesTheRoundingOfTheSteps) {
  // value = 10 t: ten steps of 0.1f make t = 1.0000001, not the 1 that 10 / 10 would give.
  const std::vector<float> got = ListSamples(Keys({{1, 0, 10}, {11, 10, 10}}));
  ASSERT_EQ(got.size(), 11u);
  const float t = AccumulatedT(10, 10);
  ASSERT_NE(t, 1.0f);
  EXPECT_EQ(got[10], 10.0f * t);
  EXPECT_NE(got[10], 10.0f);
}

TEST(HermiteKeys, TheArrayFormWritesTheSameValuesAtIndexFrameAndNothingPastItsEnd) {
  const HermiteKeyList keys = Keys({{1, 0, 0}, {3, 10, 0}, {5, 2, 1}});
  const std::vector<float> list = ListSamples(keys);
  std::vector<float> array(7, -1.0f);
  EvaluateHermiteKeysIntoArray(keys, array.data(), 6);  // index 6 stays the canary
  EXPECT_EQ(array[0], -1.0f) << "frame numbers start at 1";
  for (size_t f = 1; f <= 5; ++f) EXPECT_EQ(array[f], list[f - 1]) << "frame " << f;
  EXPECT_EQ(array[6], -1.0f);

  std::vector<float> shorter(3, -1.0f);
  EvaluateHermiteKeysIntoArray(keys, shorter.data(), 3);  // frames 3 to 5 do not fit
  EXPECT_EQ(shorter[2], list[1]);
}

TEST(HermiteKeys, FewerThanTwoKeysGiveNoCurve) {
  EXPECT_TRUE(ListSamples(Keys({})).empty());
  // One key: the list is sized to its frame but no segment writes into it.
  EXPECT_EQ(ListSamples(Keys({{3, 5, 0}})), (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST(HermiteKeys, TheListSortsByFrameKeepingTheOrderOfKeysOnOneFrame) {
  HermiteKeyList keys = Keys({{9, 1, 0}, {2, 2, 0}, {9, 3, 0}, {-4, 4, 0}, {2, 5, 0}});
  keys.Sort();
  const SInt32 frames[] = {-4, 2, 2, 9, 9};
  const float values[] = {4, 2, 5, 1, 3};
  for (ArrayIndexT i = 1; i <= 5; ++i) {
    EXPECT_EQ(keys[i].frame, frames[i - 1]);
    EXPECT_EQ(keys[i].value, values[i - 1]);
  }
  // Frames far apart compare by sign, not by an overflowing difference.
  const SInt32 low = -2000000000, high = 2000000000;
  EXPECT_LT(SimpleMotionKeyComparator::Compare(&low, &high), 0);
  EXPECT_GT(SimpleMotionKeyComparator::Compare(&high, &low), 0);
  EXPECT_EQ(SimpleMotionKeyComparator::Compare(&low, &low), 0);
}

}  // namespace
