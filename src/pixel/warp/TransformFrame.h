// The one frame of every transform instance: TransformBlitInstance<Rule, S, D>.
// Everything but the rule's Apply is shared: the path choice
// (TransformChoosePath), the Toolbox copy and the resample path are plain
// functions in TransformBlit.cpp; the integral path is planned once per call
// (PlanIntegral, no floating point after it) and walked here with the rule
// compiled in.
//
// Integral path, per axis: a ratio r >= 1 repeats each source pixel (row)
// trunc(r) times, r < 1 takes every trunc(1 / r)-th one. Both rectangles are
// clipped to their surfaces, carried to the finer grid of the two, intersected
// and carried back, truncating toward zero. Across a row the rule runs once per
// kept source pixel and the rest of its run are copies of the finished
// destination pixel (also where the rule left it unchanged). Down, at a
// horizontal ratio of 1 or more every destination row of a group is computed
// afresh against its own pixels; below 1 the first row is computed and the
// others are block copies of its ceil(W / step) pixels.
//
// A destination rectangle cut at its left or top edge inside a run or group
// starts the runs at the cut; the last run or group is then cut short at the
// far edge of the destination rectangle clipped to its surface, so nothing
// outside that rectangle is ever written. A run cut by the far edge alone is
// left out, as the clip carried back by truncation leaves it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pixel/common/RowBands.h"
#include "pixel/warp/TransformBlit.h"
#include "pixel/warp/TransformRules.h"
#if defined(__SSE2__)
#include "pixel/xfer/XferWideRows.h"
#endif

namespace warp {

// The walk of one integral copy, in bytes and counts.
struct IntegralPlan {
  const uint8_t* mSrc;   // first kept source pixel
  intptr_t mSrcRowStep;  // bytes from one kept source row to the next
  intptr_t mSrcPixStep;  // bytes from one kept source pixel to the next
  uint8_t* mDst;         // first destination pixel
  intptr_t mDstStride;   // bytes from one destination row to the next
  int32_t mSamples;      // kept source pixels per row
  int32_t mRepeatX;      // destination pixels per kept source pixel
  int32_t mLastRunX;     // 1 to mRepeatX: the last run, cut short at the clip's edge
  int32_t mRows;         // kept source rows
  int32_t mRepeatY;      // destination rows per kept source row
  int32_t mLastRunY;     // 1 to mRepeatY
  bool mNarrowing;       // horizontal ratio below 1: repeated rows are copies
  bool mUnitX;           // horizontal ratio exactly 1
};

// False when nothing is to be drawn (an empty clip, a ratio that gives no whole
// step or repeat).
bool PlanIntegral(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                  const Rect& dstRect, double sx, double sy, int srcSize, int dstSize,
                  IntegralPlan& plan);

double TransformRatio(int16_t dstLow, int16_t dstHigh, int16_t srcLow, int16_t srcHigh);
TransformPath ChoosePath(const TransformSurface& dst, double sx, double sy,
                         TransformCopyMode copyMode);
void ToolboxCopy(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                 const Rect& dstRect, TransformCopyMode copyMode);
void ResamplePath(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                  const Rect& dstRect, double sx, double sy, CompositeOp op);

extern std::atomic<bool> gReferenceOnly;

// Normal between 32-bit formats at runs of one or two pixels has SSE2 rows
// (XferWideRows.h, the compositor's Normal with the squared alpha): whole
// registers of kept source pixels there, the rest through the rule. They read a
// register's pixels before writing any, so they run only where the source row
// and the destination run do not share bytes.
template <class Rule, class S, class D, int kRepeat>
inline int32_t WideRowPass(const uint8_t* s, uint8_t* d, int32_t whole, const IntegralPlan& p) {
#if defined(__SSE2__)
  if constexpr (Rule::kSquareAlphaNormal && !S::kGrey && !D::kGrey &&
                (kRepeat == 1 || kRepeat == 2)) {
    const uintptr_t s0 = uintptr_t(s), d0 = uintptr_t(d);
    const uintptr_t s1 = s0 + uintptr_t(whole) * 4, d1 = d0 + uintptr_t(whole) * 4 * kRepeat;
    if (p.mSrcPixStep == S::kSize && (s1 <= d0 || d1 <= s0))
      return xfer::wide::SquareAlphaNormalRun<pixel::lanes::Sse2, S, D, kRepeat>(s, d, whole);
  }
#endif
  (void)s, (void)d, (void)whole, (void)p;
  return 0;
}

// One destination row from one source row. kRepeat > 0 fixes the run length at
// compile time.
template <class Rule, class S, class D, int kRepeat>
inline void RowPass(const uint8_t* s, uint8_t* d, const IntegralPlan& p) {
  const int32_t repeat = kRepeat > 0 ? kRepeat : p.mRepeatX;
  const intptr_t run = intptr_t(repeat) * D::kSize;
  const int32_t whole = p.mLastRunX == repeat ? p.mSamples : p.mSamples - 1;
  const int32_t done = WideRowPass<Rule, S, D, kRepeat>(s, d, whole, p);
  s += intptr_t(done) * p.mSrcPixStep;
  d += intptr_t(done) * run;
  for (int32_t i = done; i < whole; ++i) {
    Rule::template Apply<S, D>(s, d);
    for (int32_t k = 1; k < repeat; ++k) std::memcpy(d + k * D::kSize, d, D::kSize);
    d += run;
    s += p.mSrcPixStep;
  }
  if (whole < p.mSamples) {
    Rule::template Apply<S, D>(s, d);
    for (int32_t k = 1; k < p.mLastRunX; ++k) std::memcpy(d + k * D::kSize, d, D::kSize);
  }
}

// Whether the bytes the plan reads and those it writes may overlap (a surface
// drawn onto itself): such a walk stays on one thread, in its order.
template <class S, class D>
bool PlanSharesMemory(const IntegralPlan& p) {
  // The bytes from the first row's start to the last row's end, whichever way the rows go.
  auto span = [](const uint8_t* first, intptr_t rowStep, int32_t rows, intptr_t rowBytes,
                 uintptr_t& lo, uintptr_t& hi) {
    const uintptr_t a = uintptr_t(first), b = uintptr_t(first + intptr_t(rows - 1) * rowStep);
    lo = std::min(a, b);
    hi = std::max(a, b) + uintptr_t(rowBytes);
  };
  const int32_t dstRows = (p.mRows - 1) * p.mRepeatY + p.mLastRunY;
  uintptr_t sLo, sHi, dLo, dHi;
  span(p.mSrc, p.mSrcRowStep, p.mRows, intptr_t(p.mSamples - 1) * p.mSrcPixStep + S::kSize, sLo,
       sHi);
  span(p.mDst, p.mDstStride, dstRows, intptr_t(p.mSamples) * p.mRepeatX * D::kSize, dLo, dHi);
  return sLo < dHi && dLo < sHi;
}

// The kept source rows [first, last) of the plan, each with its destination
// rows; every band's rows are its own, so the bands may run on the row workers
// (pixel/common/RowBands.h) unless the plan reads what it writes.
template <class S, class D, class Band>
void PlanBands(const IntegralPlan& p, Band&& band) {
  constexpr int32_t kMinBandRows = 16;  // destination rows; fewer are not worth the hand-over
  if (p.mRows <= 1 || pixel::RowThreads() == 1 || PlanSharesMemory<S, D>(p)) {
    band(0, p.mRows);
    return;
  }
  const int32_t minRows = std::max(1, kMinBandRows / std::max(1, p.mRepeatY));
  pixel::RowBands::Get().Run(p.mRows, minRows, band);
}

template <class Rule, class S, class D, int kRepeat>
void WalkRows(const IntegralPlan& p) {
  const size_t copied = size_t(p.mSamples) * D::kSize;  // the narrowing row, rounded up
  PlanBands<S, D>(p, [&](int32_t first, int32_t last) {
    const uint8_t* s = p.mSrc + intptr_t(first) * p.mSrcRowStep;
    uint8_t* d = p.mDst + intptr_t(first) * p.mRepeatY * p.mDstStride;
    for (int32_t r = first; r < last; ++r) {
      const int32_t rows = r + 1 == p.mRows ? p.mLastRunY : p.mRepeatY;
      if (p.mNarrowing) {
        RowPass<Rule, S, D, kRepeat>(s, d, p);
        for (int32_t k = 1; k < rows; ++k) std::memcpy(d + k * p.mDstStride, d, copied);
        d += rows * p.mDstStride;
      } else {
        for (int32_t k = 0; k < rows; ++k) {
          RowPass<Rule, S, D, kRepeat>(s, d, p);
          d += p.mDstStride;
        }
      }
      s += p.mSrcRowStep;
    }
  });
}

// The copy between equal formats at a horizontal ratio of 1: each kept row as
// one block.
template <class D>
void CopyRows(const IntegralPlan& p) {
  const size_t bytes = size_t(p.mSamples) * D::kSize;
  PlanBands<D, D>(p, [&](int32_t first, int32_t last) {
    const uint8_t* s = p.mSrc + intptr_t(first) * p.mSrcRowStep;
    uint8_t* d = p.mDst + intptr_t(first) * p.mRepeatY * p.mDstStride;
    for (int32_t r = first; r < last; ++r) {
      const int32_t rows = r + 1 == p.mRows ? p.mLastRunY : p.mRepeatY;
      for (int32_t k = 0; k < rows; ++k) {
        std::memmove(d, s, bytes);  // a surface may be copied onto itself
        d += p.mDstStride;
      }
      s += p.mSrcRowStep;
    }
  });
}

template <class Rule, class S, class D>
void RunIntegral(const IntegralPlan& p) {
  if (gReferenceOnly.load(std::memory_order_relaxed)) {
    WalkRows<Rule, S, D, 0>(p);
    return;
  }
  if constexpr (Rule::kRowCopy && std::is_same<S, D>::value) {
    if (p.mUnitX) {
      CopyRows<D>(p);
      return;
    }
  }
  switch (p.mRepeatX) {
    case 1:
      WalkRows<Rule, S, D, 1>(p);
      break;
    case 2:
      WalkRows<Rule, S, D, 2>(p);
      break;
    default:
      WalkRows<Rule, S, D, 0>(p);
      break;
  }
}

// One instance per operation and format pair; the arguments are
// TransformBlit's, unchanged.
template <class Rule, class S, class D>
void TransformBlitInstance(const TransformSurface& src, const TransformSurface& dst,
                           const Rect& srcRect, const Rect& dstRect, TransformCopyMode copyMode,
                           CompositeOp op) {
  const double sx = TransformRatio(dstRect.left, dstRect.right, srcRect.left, srcRect.right);
  const double sy = TransformRatio(dstRect.top, dstRect.bottom, srcRect.top, srcRect.bottom);
  switch (ChoosePath(dst, sx, sy, copyMode)) {
    case TransformPath::kToolbox:
      ToolboxCopy(src, dst, srcRect, dstRect, copyMode);
      return;
    case TransformPath::kResample:
      ResamplePath(src, dst, srcRect, dstRect, sx, sy, op);
      return;
    case TransformPath::kIntegral:
      break;
  }
  if constexpr (Rule::template Draws<S, D>()) {
    IntegralPlan plan;
    if (PlanIntegral(src, dst, srcRect, dstRect, sx, sy, S::kSize, D::kSize, plan))
      RunIntegral<Rule, S, D>(plan);
  }
}

}  // namespace warp
