// The Gaussian pass of the classic blurs, along rows or along columns, for one channel set.
//
// For each position j of the area and each computed byte: when the whole kernel lies inside the
// bounds, the byte is the sum of weight x value over the taps, in double from the single-precision
// weights, truncated toward zero, with no division (so a flat 255 can come out 254 where the
// weights sum to just under 1). Near the bounds the taps outside are left out and the sum is
// divided by the kept weights. Bytes outside the set are copied from the source pixel (the
// Blur and Unsharpen Mask passes) or keep what the destination held (the Channel Blur passes).
//
// The walk is one line at a time (a row, or a column in the vertical pass), each line starting
// with the host's abort; the sums run over the taps in order, so results do not depend on how
// many lines are computed side by side. The integer rows poll the abort of every line in that
// order on the calling thread and split the lines polled clear across the plug-in's workers
// (PlugInWorkers.h); the bytes and the polls are the same whatever their count.
//
// GaussianLine is the reference. Kernels that pass the exactness check of GaussianRows.cpp take
// its integer SIMD sums: whole rows for the positions whose taps all lie inside the bounds, and
// near the bounds the same sums followed by the reference's division. They give the reference's
// bytes exactly, and gGaussianRowCap limits them for the tests that prove it.
#pragma once

#include "plugins/frame/BlurKernel.h"

#include <algorithm>

namespace classic {

enum class PassDirection { kHorizontal, kVertical };

namespace gaussian_detail {

inline uint8_t TruncateByte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return uint8_t(v);
}

// One line: positions [S, E) written, source positions [B0, B1) readable.
template <unsigned Mask, bool CopyOthers>
void GaussianLine(const uint8_t* src, intptr_t srcStep, uint8_t* dst, intptr_t dstStep, int S,
                  int E, int B0, int B1, const BlurKernel& kernel) {
  const float* w = kernel.weights;
  const int n = kernel.length;
  const int c = kernel.radius;
  for (int j = S; j < E; ++j) {
    const int first = j - c;
    const int t0 = std::max(0, B0 - first);
    const int t1 = std::min(n, B1 - first);
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    const uint8_t* p = src + intptr_t(first + t0) * srcStep;
    for (int t = t0; t < t1; ++t, p += srcStep) {
      const double wt = w[t];
      if (Mask & 1u) s[0] += wt * p[0];
      if (Mask & 2u) s[1] += wt * p[1];
      if (Mask & 4u) s[2] += wt * p[2];
      if (Mask & 8u) s[3] += wt * p[3];
    }
    const uint8_t* sp = src + intptr_t(j) * srcStep;
    uint8_t* dp = dst + intptr_t(j) * dstStep;
    if (t0 == 0 && t1 == n) {
      for (int b = 0; b < 4; ++b) {
        if (Mask & (1u << b))
          dp[b] = TruncateByte(s[b]);
        else if (CopyOthers)
          dp[b] = sp[b];
      }
    } else {
      double kept = 0.0;
      for (int t = t0; t < t1; ++t) kept += w[t];
      for (int b = 0; b < 4; ++b) {
        if (Mask & (1u << b))
          dp[b] = kept > 0.0 ? TruncateByte(s[b] / kept) : 0;
        else if (CopyOthers)
          dp[b] = sp[b];
      }
    }
  }
}

}  // namespace gaussian_detail

// A reference line, GaussianLine<Mask, CopyOthers>, for the positions the fast rows leave.
using GaussianReferenceLine = void (*)(const uint8_t* src, intptr_t srcStep, uint8_t* dst,
                                       intptr_t dstStep, int S, int E, int B0, int B1,
                                       const BlurKernel& kernel);

// Test switch: the widest rows a Gaussian byte pass may use; kReference runs the reference line
// alone. The default allows all, AVX2 being taken only where the processor has it.
enum class GaussianRowSet { kReference, kSse2, kAvx2 };
extern GaussianRowSet gGaussianRowCap;

// Whether this build and processor have the AVX2 rows.
bool HasAvx2GaussianRows();

// Whether the kernel passes the check that lets the integer rows stand in for the reference.
bool IsExactGaussianKernel(const BlurKernel& kernel);

// The whole pass with the integer rows where they apply and `reference` elsewhere, with the
// reference walk's abort polls (one per line, in line order); false, having done nothing, when the
// kernel fails the check or the switch is set.
bool ExactGaussianPass(PassDirection direction, const uint8_t* src, uint8_t* dst,
                       int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds,
                       const PF_Rect& area, const BlurKernel& kernel, unsigned mask,
                       bool copyOthers, GaussianReferenceLine reference, FilterStatus& status);

// src and dst are the worlds' first pixels; both are addressed in the same coordinates.
template <unsigned Mask, bool CopyOthers>
void GaussianPass(PassDirection direction, const uint8_t* src, uint8_t* dst, int32_t srcRowbytes,
                  int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                  const BlurKernel& kernel, FilterStatus& status) {
  if (ExactGaussianPass(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, kernel, Mask,
                        CopyOthers, &gaussian_detail::GaussianLine<Mask, CopyOthers>, status))
    return;
  if (direction == PassDirection::kHorizontal) {
    for (int y = area.top; y < area.bottom; ++y) {
      if (CheckAbort(status)) return;
      gaussian_detail::GaussianLine<Mask, CopyOthers>(
          src + intptr_t(y) * srcRowbytes, 4, dst + intptr_t(y) * dstRowbytes, 4, area.left,
          area.right, bounds.left, bounds.right, kernel);
    }
  } else {
    for (int x = area.left; x < area.right; ++x) {
      if (CheckAbort(status)) return;
      gaussian_detail::GaussianLine<Mask, CopyOthers>(
          src + intptr_t(x) * 4, srcRowbytes, dst + intptr_t(x) * 4, dstRowbytes, area.top,
          area.bottom, bounds.top, bounds.bottom, kernel);
    }
  }
}

// The two passes of one channel set, as the Blur and Unsharpen Mask effects pair them: the
// horizontal pass from the source into the temporary world over the band (the output area widened
// by the vertical radius, within the source's rows), then the vertical pass into the output.
template <unsigned Mask>
PF_Err GaussianBlurChannels(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                            PF_EffectWorld* temp, const BlurKernel& horizontal,
                            const BlurKernel& vertical) {
  const PF_Rect hint = in_data->extent_hint;
  const PF_Rect& bounds = source->extent_hint;
  const PF_Rect band =
      MakeRect(std::max<int>(hint.top - vertical.radius, bounds.top), hint.left,
               std::min<int>(hint.bottom + vertical.radius, bounds.bottom), hint.right);
  FilterStatus status{PF_Err_NONE, in_data};
  GaussianPass<Mask, true>(PassDirection::kHorizontal,
                           reinterpret_cast<const uint8_t*>(source->data),
                           reinterpret_cast<uint8_t*>(temp->data), source->rowbytes, temp->rowbytes,
                           bounds, band, horizontal, status);
  if (status.error == PF_Err_NONE)
    GaussianPass<Mask, true>(PassDirection::kVertical, reinterpret_cast<const uint8_t*>(temp->data),
                             reinterpret_cast<uint8_t*>(output->data), temp->rowbytes,
                             output->rowbytes, band, hint, vertical, status);
  return status.error;
}

// The set chosen by a channel mask.
inline PF_Err GaussianBlurChannelSet(unsigned set, PF_InData* in_data, PF_EffectWorld* source,
                                     PF_EffectWorld* output, PF_EffectWorld* temp,
                                     const BlurKernel& horizontal, const BlurKernel& vertical) {
  switch (set) {
    case kSetRGB:
      return GaussianBlurChannels<kSetRGB>(in_data, source, output, temp, horizontal, vertical);
    case kSetRed:
      return GaussianBlurChannels<kSetRed>(in_data, source, output, temp, horizontal, vertical);
    case kSetGreen:
      return GaussianBlurChannels<kSetGreen>(in_data, source, output, temp, horizontal, vertical);
    case kSetBlue:
      return GaussianBlurChannels<kSetBlue>(in_data, source, output, temp, horizontal, vertical);
    case kSetAlpha:
      return GaussianBlurChannels<kSetAlpha>(in_data, source, output, temp, horizontal, vertical);
    default:
      return GaussianBlurChannels<kSetRGBA>(in_data, source, output, temp, horizontal, vertical);
  }
}

}  // namespace classic
