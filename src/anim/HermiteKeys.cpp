#include "anim/HermiteKeys.h"

#include <algorithm>
#include <cstring>
#include <vector>

SInt32 SimpleMotionKeyComparator::Compare(const void* a, const void* b) {
  SInt32 fa = 0, fb = 0;
  std::memcpy(&fa, a, sizeof fa);
  std::memcpy(&fb, b, sizeof fb);
  // Compared, not subtracted: frames far apart would overflow a difference.
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

void HermiteKeyList::Sort() {
  std::vector<HermiteKey> keys(static_cast<size_t>(GetCount()));
  for (ArrayIndexT i = 1; i <= GetCount(); ++i) FetchItemAt(i, keys[size_t(i - 1)]);
  std::stable_sort(keys.begin(), keys.end(), [](const HermiteKey& a, const HermiteKey& b) {
    return SimpleMotionKeyComparator::Compare(&a, &b) < 0;
  });
  for (size_t i = 0; i < keys.size(); ++i) LArray::AssignItemsAt(1, ArrayIndexT(i + 1), &keys[i]);
}

void MultiplyMatrix4ByVector(float result[4], const float matrix[16], const float vector[4]) {
  for (int row = 0; row < 4; ++row) {
    const float* m = matrix + 4 * row;
    float sum = m[0] * vector[0];
    sum = sum + m[1] * vector[1];
    sum = sum + m[2] * vector[2];
    sum = sum + m[3] * vector[3];
    result[row] = sum;
  }
}

namespace {

constexpr float kHermiteBasis[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};

// Calls put(frame, value) for every frame of every forward segment, in key order.
template <class Put>
void ForEachHermiteSample(const HermiteKeyList& keys, Put put) {
  for (ArrayIndexT i = 1; i < keys.GetCount(); ++i) {
    const HermiteKey k1 = keys[i];
    const HermiteKey k2 = keys[i + 1];
    const float points[4] = {k1.value, k2.value, k1.tangent, k2.tangent};
    float c[4];
    MultiplyMatrix4ByVector(c, kHermiteBasis, points);
    const SInt64 n = SInt64(k2.frame) - SInt64(k1.frame);
    if (n < 0) continue;
    // A segment of length 0 never steps, so its single value is the one at t = 0.
    const float step = n > 0 ? 1.0f / float(n) : 0.0f;
    float t = 0.0f;  // accumulated like the curves were always drawn, not j / n
    for (SInt64 j = 0; j <= n; ++j) {
      const float t2 = t * t;
      const float t3 = t2 * t;
      const float value = c[0] * t3 + c[1] * t2 + c[2] * t + c[3];
      put(SInt64(k1.frame) + j, value);
      t = t + step;
    }
  }
}

}  // namespace

void EvaluateHermiteKeys(const HermiteKeyList& keys, TArray<float>& samples) {
  samples.RemoveAllItems();
  if (keys.GetCount() < 1) return;
  const SInt32 last = keys[keys.GetCount()].frame;
  if (last < 1) return;
  samples.InsertItemsAt(UInt32(last), 1, nullptr);
  ForEachHermiteSample(keys, [&](SInt64 frame, float value) {
    if (frame >= 1 && frame <= last) samples.AssignItemsAt(1, ArrayIndexT(frame), &value);
  });
}

void EvaluateHermiteKeysIntoArray(const HermiteKeyList& keys, float* array, size_t count) {
  ForEachHermiteSample(keys, [&](SInt64 frame, float value) {
    if (frame >= 0 && UInt64(frame) < count) array[frame] = value;
  });
}
