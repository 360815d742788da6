#include "plugins/classic/emboss/EmbossKernel.h"

#include <algorithm>

namespace classic {
namespace {

// The eight taps: forward (x + A, y + D) with its right and lower neighbours, backward
// (x - A, y - D) with its left and upper neighbours; weights w00, w10, w01, w11 on each side.
enum Tap { kF00, kF10, kF01, kF11, kB00, kB10, kB01, kB11, kTapCount };

struct TapPlan {
  int dcol[kTapCount];  // column offset from x
  int drow[kTapCount];  // row offset from y
};

// A tap left out of the sum gets weight 0 and reads the pixel itself: adding 0 x v to a double
// sum leaves it exactly as it was, so a span needs no test per pixel.
struct SpanTaps {
  const uint8_t* row[kTapCount];  // row base of each tap
  int dcol[kTapCount];
  float w[kTapCount];
};

template <unsigned Set>
void EmbossSpan(const uint8_t* rowY, uint8_t* outRow, const SpanTaps& taps, int first, int end) {
  for (int x = first; x < end; ++x) {
    const uint8_t* self = rowY + intptr_t(x) * 4;
    uint8_t* out = outRow + intptr_t(x) * 4;
    for (int b = 0; b < 4; ++b) {
      if (!(Set & (1u << b))) {
        out[b] = self[b];
        continue;
      }
      const uint8_t* const* r = taps.row;
      const int* dc = taps.dcol;
      const float* w = taps.w;
      const double forward = double(w[kF00]) * r[kF00][intptr_t(x + dc[kF00]) * 4 + b] +
                             double(w[kF10]) * r[kF10][intptr_t(x + dc[kF10]) * 4 + b] +
                             double(w[kF01]) * r[kF01][intptr_t(x + dc[kF01]) * 4 + b] +
                             double(w[kF11]) * r[kF11][intptr_t(x + dc[kF11]) * 4 + b];
      const double backward = double(w[kB00]) * r[kB00][intptr_t(x + dc[kB00]) * 4 + b] +
                              double(w[kB10]) * r[kB10][intptr_t(x + dc[kB10]) * 4 + b] +
                              double(w[kB01]) * r[kB01][intptr_t(x + dc[kB01]) * 4 + b] +
                              double(w[kB11]) * r[kB11][intptr_t(x + dc[kB11]) * 4 + b];
      out[b] = RoundToByte(float(127.5 + forward - backward));
    }
  }
}

template <unsigned Set>
void EmbossFrame(const uint8_t* src, uint8_t* dst, float dx, float dy, float c, const PF_Rect& S,
                 const PF_Rect& O, int32_t srcRowbytes, int32_t dstRowbytes, FilterStatus& status) {
  // Negating the offset and the contrast together changes nothing, so dy is made non-negative.
  if (dy < 0.0f) {
    dx = -dx;
    dy = -dy;
    c = -c;
  }
  const int A = int(gInData->utils->ansi.floor(dx));
  const int D = int(gInData->utils->ansi.floor(dy));
  const float fx = float(dx - A), fy = float(dy - D);
  float w[4];
  w[0] = float((1.0 - fx) * (1.0 - fy) * c * 0.5);
  w[1] = float(double(fx) * (1.0 - fy) * c * 0.5);
  w[2] = float((1.0 - fx) * double(fy) * c * 0.5);
  w[3] = float(double(fx) * double(fy) * c * 0.5);
  const TapPlan plan{{A, A + 1, A, A + 1, -A, -A - 1, -A, -A - 1},
                     {D, D, D + 1, D + 1, -D, -D, -D - 1, -D - 1}};

  // Column spans: between consecutive breakpoints each tap's column is inside or outside for
  // every pixel; the breakpoints are where a tap column enters or leaves [left, right).
  int cuts[2 * kTapCount + 2];
  int cutCount = 0;
  cuts[cutCount++] = O.left;
  cuts[cutCount++] = O.right;
  for (int t = 0; t < kTapCount; ++t) {
    for (int edge : {S.left - plan.dcol[t], S.right - plan.dcol[t]})
      if (edge > O.left && edge < O.right) cuts[cutCount++] = edge;
  }
  std::sort(cuts, cuts + cutCount);
  cutCount = int(std::unique(cuts, cuts + cutCount) - cuts);

  for (int y = O.top; y < O.bottom; ++y) {
    if (CheckAbort(status)) return;
    const uint8_t* rowY = src + intptr_t(y) * srcRowbytes;
    uint8_t* outRow = dst + intptr_t(y) * dstRowbytes;
    SpanTaps taps;
    bool rowInside[kTapCount];
    for (int t = 0; t < kTapCount; ++t) {
      const int r = y + plan.drow[t];
      rowInside[t] = r >= S.top && r < S.bottom;
    }
    for (int k = 0; k + 1 < cutCount; ++k) {
      const int first = cuts[k], end = cuts[k + 1];
      for (int t = 0; t < kTapCount; ++t) {
        const int col = first + plan.dcol[t];
        const bool inside = rowInside[t] && col >= S.left && col < S.right;
        taps.row[t] = inside ? src + intptr_t(y + plan.drow[t]) * srcRowbytes : rowY;
        taps.dcol[t] = inside ? plan.dcol[t] : 0;
        taps.w[t] = inside ? w[t % 4] : 0.0f;
      }
      EmbossSpan<Set>(rowY, outRow, taps, first, end);
    }
  }
}

}  // namespace

void EmbossKernel(unsigned set, const uint8_t* src, uint8_t* dst, float dx, float dy, float c,
                  const PF_Rect& sourceRect, const PF_Rect& outputRect, int32_t srcRowbytes,
                  int32_t dstRowbytes, FilterStatus& status) {
  switch (set) {
    case kSetRGB:
      return EmbossFrame<kSetRGB>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                  dstRowbytes, status);
    case kSetRed:
      return EmbossFrame<kSetRed>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                  dstRowbytes, status);
    case kSetGreen:
      return EmbossFrame<kSetGreen>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                    dstRowbytes, status);
    case kSetBlue:
      return EmbossFrame<kSetBlue>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                   dstRowbytes, status);
    case kSetAlpha:
      return EmbossFrame<kSetAlpha>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                    dstRowbytes, status);
    default:
      return EmbossFrame<kSetRGBA>(src, dst, dx, dy, c, sourceRect, outputRect, srcRowbytes,
                                   dstRowbytes, status);
  }
}

}  // namespace classic
