#include "pixel/dab/SampledStages.h"

#include <cmath>
#include <cstring>

#include "pixel/dab/DabRowsWide.h"

namespace dab {

namespace {

// The sampled loops' own rows at a row set; a set the build lacks takes the next narrower.
struct SampleRows {
  SplitRowFn split, splitReversed;
  WeighRowFn weigh;
  SampleAlphaRowFn alpha;
};

#if PIXEL_LANES_SSE2
using pixel::lanes::Sse2;
template <bool kReverse>
void SplitRowSse2(uint8_t* s, uint8_t* c, int32_t n) {
  wide::SplitSampleRows<Sse2, kReverse>(s, c, n);
}
void WeighRowSse2(uint8_t* w, const uint8_t* s, int32_t n) {
  wide::WeighBySampleRows<Sse2>(w, s, n);
}
void AlphaRowSse2(uint8_t* d, const uint8_t* b, const uint8_t* o, const uint8_t* s,
                  const uint8_t* w, int32_t n, bool inChunk) {
  wide::SampleAlphaRows<Sse2>(d, b, o, s, w, n, inChunk);
}
#endif
#if defined(VISTREL_DAB_AVX2)
template <bool kReverse>
void SplitRowAvx2(uint8_t* s, uint8_t* c, int32_t n) {
  SplitSampleRowsAvx2<kReverse>(s, c, n);
}
void WeighRowAvx2(uint8_t* w, const uint8_t* s, int32_t n) { WeighBySampleRowsAvx2(w, s, n); }
void AlphaRowAvx2(uint8_t* d, const uint8_t* b, const uint8_t* o, const uint8_t* s,
                  const uint8_t* w, int32_t n, bool inChunk) {
  SampleAlphaRowsAvx2(d, b, o, s, w, n, inChunk);
}
#endif
#if defined(VISTREL_DAB_AVX512)
template <bool kReverse>
void SplitRowAvx512(uint8_t* s, uint8_t* c, int32_t n) {
  SplitSampleRowsAvx512<kReverse>(s, c, n);
}
void WeighRowAvx512(uint8_t* w, const uint8_t* s, int32_t n) { WeighBySampleRowsAvx512(w, s, n); }
void AlphaRowAvx512(uint8_t* d, const uint8_t* b, const uint8_t* o, const uint8_t* s,
                    const uint8_t* w, int32_t n, bool inChunk) {
  SampleAlphaRowsAvx512(d, b, o, s, w, n, inChunk);
}
#endif

SampleRows SampleRowsFor(DabRowSet set) {
#if defined(VISTREL_DAB_AVX512)
  if (set == DabRowSet::kAvx512)
    return {&SplitRowAvx512<false>, &SplitRowAvx512<true>, &WeighRowAvx512, &AlphaRowAvx512};
#endif
#if defined(VISTREL_DAB_AVX2)
  if (set >= DabRowSet::kAvx2)
    return {&SplitRowAvx2<false>, &SplitRowAvx2<true>, &WeighRowAvx2, &AlphaRowAvx2};
#endif
#if PIXEL_LANES_SSE2
  if (set >= DabRowSet::kSse2)
    return {&SplitRowSse2<false>, &SplitRowSse2<true>, &WeighRowSse2, &AlphaRowSse2};
#endif
  return {&SplitSampleRow<false>, &SplitSampleRow<true>, &WeighBySampleRow, &SampleAlphaRow};
}

// The bytes a surface's pixels span (from its first row to the end of its last), empty for empty
// bounds.
struct Span {
  uintptr_t from, to;
  bool Meets(const Span& o) const { return from < o.to && o.from < to; }
};
Span SpanOf(const DabSurface& s, int32_t bytesPerPixel) {
  const int64_t w = int64_t(s.mBounds.right) - s.mBounds.left;
  const int64_t h = int64_t(s.mBounds.bottom) - s.mBounds.top;
  if (!s.Valid() || w <= 0 || h <= 0) return {0, 0};
  const int64_t last = (h - 1) * int64_t(s.mRowBytes);
  const int64_t lo = last < 0 ? last : 0, hi = (last > 0 ? last : 0) + w * bytesPerPixel;
  const uintptr_t p = reinterpret_cast<uintptr_t>(s.mPixels);
  return {p + uintptr_t(lo), p + uintptr_t(hi)};
}

// n pixels from one row to another, neither read nor written beyond them. A chunk is short, and
// the compiler's inline copy of a length it cannot know (rep movs) starts slowly.
void CopyPixels(uint8_t* to, const uint8_t* from, int32_t n) {
  int32_t i = 0;
#if PIXEL_LANES_SSE2
  for (; i + 4 <= n; i += 4) Sse2::Store(to + 4 * i, Sse2::Load(from + 4 * i));
#endif
  for (; i < n; ++i) std::memcpy(to + 4 * i, from + 4 * i, 4);
}

bool IsWhole(double v) { return v == std::floor(v) && std::fabs(v) < 1073741824.0; }

// The sample column or row of a whole position v under the rule.
int64_t Rounded(int64_t v, SampleRule rule) {
  return rule == SampleRule::kFloor || v >= 0 ? v : v - 1;
}

// The sample under each of n pixels of row y from column x: its bytes as they lie into samples
// (0 where there is none) and whether it was found; returns the number found, and writes found
// only where that is below n.
class Gather {
 public:
  Gather(const DabSurface& sample, const Matrix3x3d& inverse, SampleRule rule)
      : mSample(sample), mBounds(sample.mBounds), b(inverse), mRule(rule) {
    // A whole shift gives whole positions x + shift exactly (the smudge's row term adds 0 to the
    // shift, the rows' go through a float exactly below 2^24), so the columns follow the rule's
    // rounding of whole values, and a row of the chunk is one run of the sample's pixels (two
    // for the truncation where it crosses 0).
    mWhole = b[0].x == 1.0 && b[0].y == 0.0 && b[1].x == 0.0 && b[1].y == 1.0 && IsWhole(b[0].z) &&
             IsWhole(b[1].z) && std::fabs(b[1].z) < 8388608.0;
    if (mWhole) mShiftX = int64_t(b[0].z), mShiftY = int64_t(b[1].z);
  }

  int32_t Row(int32_t y, int32_t x, int32_t n, uint8_t* samples, bool* found) const {
    if (mWhole) {
      const int64_t ti = Rounded(int64_t(y) + mShiftY, mRule);
      if (ti < mBounds.top || ti >= mBounds.bottom) return None(n, samples, found);
      const uint8_t* row = mSample.mPixels + (ti - mBounds.top) * mSample.mRowBytes;
      const int64_t v0 = int64_t(x) + mShiftX, v1 = v0 + n - 1;
      const int64_t si0 = Rounded(v0, mRule), si1 = Rounded(v1, mRule);
      if (si0 >= mBounds.left && si1 < mBounds.right &&
          (mRule == SampleRule::kFloor || v0 >= 0 || v1 < 0)) {
        CopyPixels(samples, row + (si0 - mBounds.left) * 4, n);
        return n;
      }
      int32_t count = 0;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t si = Rounded(v0 + i, mRule);
        count +=
            Take(si >= mBounds.left && si < mBounds.right ? row + (si - mBounds.left) * 4 : nullptr,
                 samples + 4 * i, found[i]);
      }
      return count;
    }
    int32_t count = 0;
    const double bx = b[0].z + b[0].y * y, by = b[1].z + b[1].y * y;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t px = x + i;
      int64_t si, ti;
      bool in;
      // Each rule's expressions as its reference loop writes them, so the same roundings.
      switch (mRule) {
        case SampleRule::kFloor:
          in = FloorWithin32(b[0].x * px + b[0].y * y + b[0].z, si) &&
               FloorWithin32(b[1].x * px + b[1].y * y + b[1].z, ti);
          break;
        case SampleRule::kTruncated:
          in = TruncLessWithin32((b[0].x * px + b[0].z) + b[0].y * y, si) &&
               TruncLessWithin32(double(float((b[1].x * px + b[1].z) + b[1].y * y)), ti);
          break;
        default:
          in = TruncLessWithin32(b[0].x * px + bx, si) &&
               TruncLessWithin32(double(float(b[1].x * px + by)), ti);
          break;
      }
      in = in && si >= mBounds.left && si < mBounds.right && ti >= mBounds.top &&
           ti < mBounds.bottom;
      count += Take(
          in ? mSample.mPixels + (ti - mBounds.top) * mSample.mRowBytes + (si - mBounds.left) * 4
             : nullptr,
          samples + 4 * i, found[i]);
    }
    return count;
  }

 private:
  static int32_t Take(const uint8_t* q, uint8_t* sample, bool& found) {
    found = q != nullptr;
    if (found)
      std::memcpy(sample, q, 4);
    else
      std::memset(sample, 0, 4);
    return found ? 1 : 0;
  }
  static int32_t None(int32_t n, uint8_t* samples, bool* found) {
    std::memset(samples, 0, size_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) found[i] = false;
    return 0;
  }

  const DabSurface& mSample;
  const Rect& mBounds;
  const Matrix3x3d& b;
  SampleRule mRule;
  bool mWhole = false;
  int64_t mShiftX = 0, mShiftY = 0;
};

}  // namespace

bool RunSampledStages(DabRecord& record, const DabLoopSetup& s, const SampledPass& pass,
                      DabRowSet set) {
  const bool smudge = pass.work != nullptr;
  const DabSurface& target = smudge ? *pass.work : record.destPort;
  const Rect& targetBounds = smudge ? pass.workBounds : s.destBounds;
  if (s.left >= s.right || s.top >= s.bottom) return true;

  // The sample must share no byte with a frame the dab writes; frames that share bytes must do so
  // pixel for pixel (the base being the destination or the working port itself).
  const Span sample = SpanOf(record.samplePort, 4), dest = SpanOf(record.destPort, 4),
             buffer = SpanOf(record.bufferPort, 4), base = SpanOf(record.basePort, 4),
             work = smudge ? SpanOf(target, 4) : Span{0, 0};
  if (sample.Meets(dest) || sample.Meets(buffer) || sample.Meets(work)) return false;
  if (buffer.Meets(dest) || buffer.Meets(base) || buffer.Meets(work)) return false;
  const uint8_t* basePixel = s.Row(record.basePort, s.baseBounds, s.left, s.top);
  const uint8_t* destPixel = s.Row(record.destPort, s.destBounds, s.left, s.top);
  const uint8_t* targetPixel = s.Row(target, targetBounds, s.left, s.top);
  if (base.Meets(dest) && basePixel != destPixel) return false;
  if (smudge && base.Meets(work) && basePixel != targetPixel) return false;
  if (smudge && dest.Meets(work) && destPixel != targetPixel) return false;
  const bool baseIsTarget = basePixel == targetPixel;

  const PaintRowFn paintRow = ColourPaintRowFor(set);
  const StoreRowFn storeRow = StoreRowFor(record.storeKind, set);
  const SampleRows rows = SampleRowsFor(set);
  const SplitRowFn split = pass.reversed ? rows.splitReversed : rows.split;
  const Gather gather(record.samplePort, pass.sampleInverse, pass.rule);
  const DabSurface& mask = record.maskPort;
  ColourPaint k = pass.paint;

  constexpr size_t kSlots = 4 * size_t(kDabChunk + kDabChunkPadding);
  alignas(64) uint8_t cover[kSlots] = {}, maskInv[kSlots] = {}, paint[kSlots] = {},
                      weight[kSlots] = {}, samples[kSlots] = {}, colours[kSlots] = {},
                      before[kSlots] = {};
  bool found[kDabChunk];
  k.colours = colours;
  // The smudge visits every row and paints the field's; the clone-style loops visit the field's.
  const int32_t firstY = smudge ? s.top : s.firstRow, stepY = smudge ? 1 : s.rowStep;
  for (int32_t y = firstY; y < s.bottom; y += stepY) {
    const bool painted = !smudge || s.rowStep == 1 || ((y - s.firstRow) & 1) == 0;
    for (int32_t x = s.left; x < s.right; x += kDabChunk) {
      const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
      const int32_t count = gather.Row(y, x, n, samples, found);
      if (count == 0) continue;
      if (pass.bgraTip)
        pass.bgraTip->RowFast(y, x, n, cover);
      else
        pass.tip->RowFast(y, x, n, cover);
      if (count < n)
        for (int32_t i = 0; i < n; ++i)
          if (!found[i]) PutSlot(cover + 4 * i, 0);
      split(samples, colours, n);
      if (mask.Valid()) {
        // The clone-style and smudge loops address the mask from the destination's origin.
        const uint8_t* m = mask.mPixels + int64_t(y) * mask.mRowBytes + x;
        for (int32_t i = 0; i < n; ++i) PutSlot(maskInv + 4 * i, 255u - m[i]);
      }
      uint8_t* buf = s.Row(record.bufferPort, s.bufferBounds, x, y);
      const uint8_t* o = s.Row(record.basePort, s.baseBounds, x, y);
      uint8_t* t = s.Row(target, targetBounds, x, y);
      paintRow(buf, cover, mask.Valid() ? maskInv : nullptr, paint, weight, n, k);
      if (pass.weighBySample) rows.weigh(weight, samples, n);
      if (pass.blend) pass.blend(paint, o, n);
      CopyPixels(before, t, n);
      storeRow(paint, o, t, weight, n);
      if (pass.alphaFromSample)
        rows.alpha(t, before, baseIsTarget ? before : o, samples, weight, n, baseIsTarget);
      if (count < n)
        for (int32_t i = 0; i < n; ++i)
          if (!found[i]) std::memcpy(t + 4 * i, before + 4 * i, 4);
      if (smudge && painted) {
        uint8_t* d = s.Row(record.destPort, s.destBounds, x, y);
        if (d == t) continue;
        if (count == n) {
          CopyPixels(d, t, n);
        } else {
          for (int32_t i = 0; i < n; ++i)
            if (found[i]) std::memcpy(d + 4 * i, t + 4 * i, 4);
        }
      }
    }
  }
  return true;
}

}  // namespace dab
