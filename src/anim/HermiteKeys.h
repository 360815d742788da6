// Key curves of one float value over whole frames: a list of Hermite keys (frame, value, tangent)
// turned into one value per frame in single precision, the form the key-curve views and the
// frame-time dialog draw and apply. Keyframed parameters use the double form of anim/Hermite.h.
//
// Per pair of neighbouring keys k1, k2 the cubic's coefficients come from the basis matrix
//   (a b c d) = | 2 -2  1  1 | (k1 value, k2 value, k1 tangent, k2 tangent)
//               |-3  3 -2 -1 |
//               | 0  0  1  0 |
//               | 1  0  0  0 |
// and value(t) = a t^3 + b t^2 + c t + d for t = 0, 1/n, 2/n, ... 1 over the segment's n frames.
// The tangent is a slope per unit of t, not per frame: it is not scaled by the segment's length.
#pragma once

#include <cstddef>

#include "platform/classlib/LArray.h"

// A key as the curve views keep it: 20 bytes on every build.
struct HermiteKey {
  SInt32 frame = 0;           // frame 1 is the first frame
  float value = 0.0f;         // the curve's value at the frame
  float tangent = 0.0f;       // the slope at the key; also the handle's horizontal half-length
  float handleHeight = 0.0f;  // the handle's vertical half-length in pixels (drawing only)
  UInt32 spare = 0;
};
static_assert(sizeof(HermiteKey) == 20, "a key is five 32-bit fields");

// Orders records by their first 32-bit signed field (a key's frame): negative, 0 or positive as
// a's comes before, with or after b's.
struct SimpleMotionKeyComparator {
  static SInt32 Compare(const void* a, const void* b);
};

// A list of keys kept in frame order: Sort after adding or removing keys.
class HermiteKeyList : public TArray<HermiteKey> {
 public:
  // By SimpleMotionKeyComparator; stable, so keys on one frame keep their order.
  void Sort();
};

// result = matrix (row-major 4 x 4) x vector, in single precision.
void MultiplyMatrix4ByVector(float result[4], const float matrix[16], const float vector[4]);

// The samples emptied, then one value per frame at position = frame for frames 1 to the last
// key's frame (a frame no segment reaches stays 0). Where two segments meet the later one's value
// stays; a segment running backwards is skipped; a segment of length 0 gives its value at t = 0.
void EvaluateHermiteKeys(const HermiteKeyList& keys, TArray<float>& samples);
// The same values written at index = frame into an array of `count` elements; indices outside it
// are not written.
void EvaluateHermiteKeysIntoArray(const HermiteKeyList& keys, float* array, size_t count);
