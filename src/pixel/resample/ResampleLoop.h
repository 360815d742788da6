// The one resampling loop, instantiated per (rule, sampler, destination pixel type) and in two
// forms: the scalar reference, which tests the sampler's bounds at every pixel exactly as the
// engine's contract reads, and the fast form, which solves each row's bounds once and runs the
// pixels inside without tests (SSE2 for the bilinear blend). Both visit the same pixels in the same
// order with the same positions and call the same combine step, so they agree byte for byte; the
// sweep test holds them to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixel/common/RowBands.h"
#include "pixel/resample/ResampleBlit.h"
#include "pixel/resample/ResampleRules.h"
#include "pixel/resample/ResampleSamplers.h"

namespace resample {

struct ResampleCall {
  const ResampleSurface* mSrc;
  const ResampleSurface* mDst;
  const Matrix3x3d* mMatrices;
  uint32_t mMatrixCount;
  Rect mClip;
  uint32_t mOpacity;
  uint32_t mOutsidePixel;  // memory bytes in the source's order
  ResampleInterrupt* mInterrupt;
  int32_t mBlurMode;
  double mBlurQuality;
};

using ResampleInstance = void (*)(const ResampleCall&);

// What every instance works out before the first pixel. Rows and columns count from the
// destination's top-left corner.
//
// The reachable area of the set-up is the box of the source bounds' corners carried through each
// inverse. Destination pixels are sampled at their corners, so where the matrix flips an axis
// (a quarter turn, a mirror) or enlarges, pixels whose position does sample the source lie up to
// a few pixels outside that box: the plain box would drop the image's last row or column. The
// loop therefore visits a wider rectangle: inside the box every pixel is combined (with the outside
// pixel where the source does not cover it), outside the box only pixels whose position the
// sampler accepts. Positions are stepped from the box's corner, so pixels inside it get the very
// same positions as with the box alone.
struct LoopFrame {
  Rect mDstBounds;
  Rect mSrcBounds;
  LongRect mSrcFixed;
  Rect mDrawRect;  // every pixel that may be visited
  int32_t mRowStart, mRowEnd, mColStart, mColEnd;
  Rect mBoxRect;  // the set-up's box within mDrawRect; may be empty
  int32_t mBoxRowStart, mBoxRowEnd, mBoxColStart, mBoxColEnd;
  int32_t mOriginCol, mOriginRow;  // where positions are evaluated in floating point
  const uint8_t* mSrcBase;
  int32_t mSrcRowBytes;
  uint8_t* mDstBase;
  int32_t mDstRowBytes;
};

// Clips, runs the set-up (which may throw) and fills the frame; false when nothing is to be drawn
// and the call ends without touching a pixel.
bool MakeLoopFrame(const ResampleCall& call, LoopFrame& f);

// A box that holds every destination pixel whose position can pass either sampler's bounds test,
// with room for the truncation of 16.16 steps.
Rect ResampleSampledBounds(const Rect& srcBounds, const Matrix3x3d* matrices, uint32_t matrixCount);

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Narrows [k0, k1) to the k for which lo <= x0 + k * s <= hi. The positions along a row are linear
// in k, so each bounds condition holds on one interval of the row.
inline void ClipSpan(int64_t x0, int64_t s, int64_t lo, int64_t hi, int32_t& k0, int32_t& k1) {
  if (s == 0) {
    if (x0 < lo || x0 > hi) k1 = k0;
    return;
  }
  int64_t kmin, kmax;
  if (s > 0) {
    kmin = -FloorDiv(x0 - lo, s);
    kmax = FloorDiv(hi - x0, s);
  } else {
    kmin = -FloorDiv(x0 - hi, s);
    kmax = FloorDiv(lo - x0, s);
  }
  if (kmin > k0) k0 = kmin > k1 ? k1 : int32_t(kmin);
  if (kmax + 1 < k1) k1 = kmax + 1 < k0 ? k0 : int32_t(kmax + 1);
}

template <class Rule, class Dst>
struct Combiner {
  uint32_t mOpacity;
  template <class Src>
  void operator()(const Src& sample, uint8_t* dp) const {
    const Pixel32<Argb32> s = ConvertPixel<Pixel32<Argb32>>(sample);
    Pixel32<Argb32> d = s;
    if (Rule::kReadsDest) d = ConvertPixel<Pixel32<Argb32>>(LoadPixel<Dst>(dp));
    Rule::Combine(s, d, mOpacity);
    StorePixel(dp, ConvertPixel<Dst>(d));
  }
};

inline void CheckInterrupt(const ResampleCall& call, const LoopFrame& f, int32_t r) {
  if (call.mInterrupt != nullptr && r % 10 == 0) {
    call.mInterrupt->CheckEvalInterrupt(r, int32_t(f.mDrawRect.bottom) - f.mDrawRect.top);
  }
}

// Bilinear blend of a 2x2 block that lies wholly inside the source.
template <class P>
inline P BlendInterior(const uint8_t* p0, int32_t rowBytes, uint32_t fx, uint32_t fy) {
  const BilinearWeights w = MakeBilinearWeights(fx, fy);
  const uint8_t* p1 = p0 + rowBytes;
  P r;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Lanes: top-left bytes, top-right bytes / bottom-left, bottom-right; products fit 16 bits.
  const __m128i top =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)), zero);
  const __m128i bot =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)), zero);
  // Each weight pair to four lanes apiece by two unpacks (not eight lane inserts).
  auto spread = [](uint32_t left, uint32_t right) {
    const __m128i v = _mm_cvtsi32_si128(int(left | right << 16));
    const __m128i pairs = _mm_unpacklo_epi16(v, v);
    return _mm_unpacklo_epi32(pairs, pairs);
  };
  const __m128i wt = spread(w.w00, w.w10);
  const __m128i wb = spread(w.w01, w.w11);
  const __m128i k128 = _mm_set1_epi16(128);
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(top, wt), k128);
  __m128i b = _mm_add_epi16(_mm_mullo_epi16(bot, wb), k128);
  t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  b = _mm_srli_epi16(_mm_add_epi16(b, _mm_srli_epi16(b, 8)), 8);
  __m128i s = _mm_add_epi16(t, b);
  s = _mm_add_epi16(s, _mm_srli_si128(s, 8));
  const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(s, s));
  std::memcpy(r.b, &word, 4);
#else
  for (int i = 0; i < 4; ++i) {
    r.b[i] = uint8_t(Div255(p0[i] * w.w00) + Div255(p0[i + 4] * w.w10) + Div255(p1[i] * w.w01) +
                     Div255(p1[i + 4] * w.w11));
  }
#endif
  return r;
}

constexpr int32_t kMinBandRows = 16;  // fewer rows a thread are not worth the hand-over

// Whether the source's rows and the destination's share memory.
inline bool SharesMemory(const ResampleCall& call) {
  auto span = [](const ResampleSurface& s, const uint8_t** lo, const uint8_t** hi) {
    const uint8_t* first = static_cast<const uint8_t*>(s.mBaseAddr);
    const uint8_t* last =
        first + ptrdiff_t(int32_t(s.mBounds.bottom) - s.mBounds.top - 1) * s.mRowBytes;
    *lo = first < last ? first : last;
    *hi = (first < last ? last : first) + ptrdiff_t(int32_t(s.mBounds.right) - s.mBounds.left) * 4;
  };
  const uint8_t *srcLo, *srcHi, *dstLo, *dstHi;
  span(*call.mSrc, &srcLo, &srcHi);
  span(*call.mDst, &dstLo, &dstHi);
  return srcLo < dstHi && dstLo < srcHi;
}

// The columns of the source that a sample at a whole column c of row r may draw alpha from, as
// c - first < count (unsigned): for nearest neighbour the row's own pixels of alpha other than 0,
// for bilinear those of rows r and r + 1, widened one column left for the block's right neighbour.
// count 0 where no such pixel exists.
struct AlphaReach {
  uint32_t first, count;
};

// The source's columns [left, right) and rows [top, bottom) that hold every pixel of alpha other
// than 0; empty (all 0) when there is none.
struct AlphaBox {
  int32_t left, top, right, bottom;
};

template <class P>
AlphaBox FindAlphaReach(const LoopFrame& f, bool bilinear, std::vector<AlphaReach>& out) {
  constexpr int kA = P::Format::kA;
  const int32_t w = int32_t(f.mSrcBounds.right) - f.mSrcBounds.left;
  const int32_t h = int32_t(f.mSrcBounds.bottom) - f.mSrcBounds.top;
  std::vector<int32_t> lo(static_cast<size_t>(h)), hi(lo);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = PixelAt(f.mSrcBase, f.mSrcRowBytes, 0, y) + kA;
    int32_t a = 0, b = w;
    // Two pixels a step through a clear row's start (most of a sprite's rows are clear).
    for (uint64_t two; a + 2 <= w; a += 2) {
      std::memcpy(&two, row - kA + ptrdiff_t(a) * 4, 8);
      if ((two & (uint64_t(0xFF) << (8 * kA) | uint64_t(0xFF) << (8 * kA + 32))) != 0) break;
    }
    while (a < w && row[ptrdiff_t(a) * 4] == 0) ++a;
    while (b > a && row[ptrdiff_t(b - 1) * 4] == 0) --b;
    lo[size_t(y)] = a, hi[size_t(y)] = b;
  }
  AlphaBox box{w, h, 0, 0};
  for (int32_t y = 0; y < h; ++y)
    if (lo[size_t(y)] < hi[size_t(y)]) {
      box.left = std::min(box.left, lo[size_t(y)]), box.right = std::max(box.right, hi[size_t(y)]);
      box.top = std::min(box.top, y), box.bottom = y + 1;
    }
  if (box.right <= box.left) box = AlphaBox{0, 0, 0, 0};
  out.resize(size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    int32_t a = lo[size_t(y)], b = hi[size_t(y)];
    if (bilinear && y + 1 < h && lo[size_t(y) + 1] < hi[size_t(y) + 1]) {
      const bool empty = a >= b;
      a = empty ? lo[size_t(y) + 1] : std::min(a, lo[size_t(y) + 1]);
      b = empty ? hi[size_t(y) + 1] : std::max(b, hi[size_t(y) + 1]);
    }
    if (a >= b)
      out[size_t(y)] = AlphaReach{0, 0};
    else if (bilinear)
      out[size_t(y)] = AlphaReach{uint32_t(a - 1), uint32_t(b - a + 1)};
    else
      out[size_t(y)] = AlphaReach{uint32_t(a), uint32_t(b - a)};
  }
  return box;
}

template <class Rule, class Sampler, class Dst, bool kFast>
void ResampleLoop(const ResampleCall& call) {
  using Src = typename Sampler::Pixel;
  LoopFrame f;
  if (!MakeLoopFrame(call, f)) return;
  Src outside;
  std::memcpy(outside.b, &call.mOutsidePixel, 4);
  const Combiner<Rule, Dst> combine{call.mOpacity & 255};
  const LongRect& sb = f.mSrcFixed;
  auto inBoxRow = [&](int32_t r) { return r >= f.mBoxRowStart && r < f.mBoxRowEnd; };

  // Rows [r0, r1) of the visited ones, each on its own; the caller's bands alone check the
  // interrupt. Dissolve's draws run through the rows in order, and a source in the destination's
  // memory must be read before it is written: those stay on one thread.
  const bool inOrder = std::is_same_v<Rule, rule::Dissolve> || SharesMemory(call);
  auto bands = [&](auto&& band) {
    if (inOrder || pixel::RowThreads() == 1) {
      band(f.mRowStart, f.mRowEnd, true);
      return;
    }
    pixel::RowBands::Get().Run(f.mRowEnd - f.mRowStart, kMinBandRows, [&](int32_t a, int32_t b) {
      band(f.mRowStart + a, f.mRowStart + b, !pixel::RowBands::OnWorker());
    });
  };

  if (call.mMatrixCount != 1) {
    bands([&](int32_t r0, int32_t r1, bool caller) {
      for (int32_t r = r0; r < r1; ++r) {
        uint8_t* dp = f.mDstBase + ptrdiff_t(r) * f.mDstRowBytes + ptrdiff_t(f.mColStart) * 4;
        const double y = double(int32_t(f.mDstBounds.top) + r);
        const bool boxRow = inBoxRow(r);
        for (int32_t c = f.mColStart; c < f.mColEnd; ++c, dp += 4) {
          const double x = double(int32_t(f.mDstBounds.left) + c);
          const Src sample = SampleMultiMatrix<Sampler>(x, y, call.mMatrices, call.mMatrixCount,
                                                        f.mSrcBase, f.mSrcRowBytes, sb, outside,
                                                        call.mBlurMode, call.mBlurQuality);
          const bool inBox = boxRow && c >= f.mBoxColStart && c < f.mBoxColEnd;
          if (inBox || std::memcmp(sample.b, outside.b, 4) != 0) combine(sample, dp);
        }
        if (caller) CheckInterrupt(call, f, r);
      }
    });
    return;
  }

  // The destination pixel at integer (x, y) samples the source at m (x, y): its corner, not its
  // centre. Only the origin's position is evaluated in floating point; every other one adds whole
  // multiples of the truncated steps, so their rounding accumulates along and down the rows.
  const Matrix3x3d& m = call.mMatrices[0];
  const int64_t stepXPerCol = TruncFixed(m[0].x);
  const int64_t stepYPerCol = TruncFixed(m[1].x);
  const int64_t stepXPerRow = TruncFixed(m[0].y);
  const int64_t stepYPerRow = TruncFixed(m[1].y);
  const double x0 = double(int32_t(f.mDstBounds.left) + f.mOriginCol);
  const double y0 = double(int32_t(f.mDstBounds.top) + f.mOriginRow);
  const int64_t originX = TruncFixed((m[0].x * x0 + m[0].y * y0) + m[0].z);
  const int64_t originY = TruncFixed((m[1].x * x0 + m[1].y * y0) + m[1].z);
  // The position of the first visited pixel of the first visited row.
  const int64_t dc = int64_t(f.mColStart) - f.mOriginCol;
  const int64_t dr = int64_t(f.mRowStart) - f.mOriginRow;
  const int64_t firstX = originX + dr * stepXPerRow + dc * stepXPerCol;
  const int64_t firstY = originY + dr * stepYPerRow + dc * stepYPerCol;
  const int32_t width = f.mColEnd - f.mColStart;
  // Where a transparent sample changes nothing, the interior passes over the blocks whose source
  // pixels all have alpha 0 (a sprite's clear surround) and the outside pixel, if clear, is not
  // combined at all. Not for a source in the destination's memory, whose alpha the drawing
  // changes: there every block is taken (a reach no column passes over).
  constexpr bool kSkipClear = kFast && rule::KeepsOnClear<Rule>::value;
  const bool shared = kSkipClear && SharesMemory(call);
  std::vector<AlphaReach> reach;
  AlphaBox alpha{0, 0, 0, 0};
  if (kSkipClear && !shared) alpha = FindAlphaReach<Src>(f, Sampler::kBilinear, reach);
  if (shared)
    reach.assign(size_t(int32_t(f.mSrcBounds.bottom) - f.mSrcBounds.top),
                 AlphaReach{0xFFFFFFFFu, 0xFFFFFFFFu});
  const bool skipOutside = kSkipClear && !shared && outside.b[Src::Format::kA] == 0;
  // With the outside clear as well, only the positions whose sample reads a pixel of the alpha
  // box are visited: [lo, hi] in 16.16 on each axis.
  const bool anyAlpha = alpha.right > alpha.left;
  const int64_t lead = Sampler::kBilinear ? 65536 : 32767, tail = Sampler::kBilinear ? 1 : 32768;
  const int64_t reachLoX = sb.left + int64_t(alpha.left) * 65536 - lead;
  const int64_t reachHiX = sb.left + int64_t(alpha.right) * 65536 - tail;
  const int64_t reachLoY = sb.top + int64_t(alpha.top) * 65536 - lead;
  const int64_t reachHiY = sb.top + int64_t(alpha.bottom) * 65536 - tail;

  bands([&](int32_t r0, int32_t r1, bool caller) {
    // Whole steps from the first visited row: the same positions as stepping row by row.
    int64_t rowX = firstX + int64_t(r0 - f.mRowStart) * stepXPerRow;
    int64_t rowY = firstY + int64_t(r0 - f.mRowStart) * stepYPerRow;
    for (int32_t r = r0; r < r1; ++r) {
      uint8_t* dp = f.mDstBase + ptrdiff_t(r) * f.mDstRowBytes + ptrdiff_t(f.mColStart) * 4;
      // The box's columns in this row, relative to the first visited column.
      int32_t s0 = 0, s1 = 0;
      if (inBoxRow(r) && f.mBoxColEnd > f.mBoxColStart) {
        s0 = f.mBoxColStart - f.mColStart;
        s1 = f.mBoxColEnd - f.mColStart;
      }
      if (!kFast) {
        int64_t x = rowX;
        int64_t y = rowY;
        for (int32_t c = 0; c < width; ++c, dp += 4) {
          if (Sampler::InBounds64(x, y, sb)) {
            combine(Sampler::Sample64(x, y, sb, f.mSrcBase, f.mSrcRowBytes, outside), dp);
          } else if (c >= s0 && c < s1) {
            combine(outside, dp);
          }
          x += stepXPerCol;
          y += stepYPerCol;
        }
      } else {
        // In-bounds columns [a0, a1), of which [b0, b1) read a whole 2x2 block (bilinear): left to
        // right, box pixels before a0, then a0..a1 (edge, interior, edge), then box pixels after
        // a1.
        int32_t a0 = 0, a1 = width;
        if (Sampler::kBilinear) {
          ClipSpan(rowX, stepXPerCol, int64_t(sb.left) - 65534, int64_t(sb.right) - 1, a0, a1);
          ClipSpan(rowY, stepYPerCol, int64_t(sb.top) - 65534, int64_t(sb.bottom) - 1, a0, a1);
        } else {
          ClipSpan(rowX, stepXPerCol, int64_t(sb.left) - 32767, int64_t(sb.right) - 32768, a0, a1);
          ClipSpan(rowY, stepYPerCol, int64_t(sb.top) - 32767, int64_t(sb.bottom) - 32768, a0, a1);
        }
        if (a1 <= a0) a0 = a1 = width;
        int32_t b0 = a0, b1 = a1;
        if (Sampler::kBilinear) {
          // All four neighbours inside, so the block is read whole whatever the weights. (At
          // x = right - 65536 the right neighbour passes the sampler's test but has weight 0 and
          // lies outside: such positions go the edge way.)
          ClipSpan(rowX, stepXPerCol, sb.left, int64_t(sb.right) - 65537, b0, b1);
          ClipSpan(rowY, stepYPerCol, sb.top, int64_t(sb.bottom) - 65537, b0, b1);
          if (b1 <= b0) b0 = b1 = a1;
        }
        auto edge = [&](int32_t from, int32_t to) {
          for (int32_t c = from; c < to; ++c) {
            const int64_t x = rowX + int64_t(c) * stepXPerCol;
            const int64_t y = rowY + int64_t(c) * stepYPerCol;
            combine(Sampler::Sample64(x, y, sb, f.mSrcBase, f.mSrcRowBytes, outside),
                    dp + ptrdiff_t(c) * 4);
          }
        };
        if (skipOutside) {
          s1 = s0;
          int32_t t0 = a0, t1 = anyAlpha ? a1 : a0;
          ClipSpan(rowX, stepXPerCol, reachLoX, reachHiX, t0, t1);
          ClipSpan(rowY, stepYPerCol, reachLoY, reachHiY, t0, t1);
          if (t1 <= t0) t0 = t1 = width;
          a0 = t0, a1 = t1;
          b0 = b0 > a0 ? b0 : a0;
          b1 = b1 < a1 ? b1 : a1;
          if (b1 <= b0) b0 = b1 = a1;
        }
        for (int32_t c = s0, e = s1 < a0 ? s1 : a0; c < e; ++c)
          combine(outside, dp + ptrdiff_t(c) * 4);
        edge(a0, b0);
        if (b0 < b1) {
          // Offsets from the bounds' corner; inside the span they lie in [0, 2^32), so 32-bit
          // unsigned steps that wrap modulo 2^32 give the exact values.
          const int64_t x = rowX + int64_t(b0) * stepXPerCol;
          const int64_t y = rowY + int64_t(b0) * stepYPerCol;
          const uint32_t sx = uint32_t(stepXPerCol);
          const uint32_t sy = uint32_t(stepYPerCol);
          uint8_t* p = dp + ptrdiff_t(b0) * 4;
          uint8_t* const end = dp + ptrdiff_t(b1) * 4;
          if (Sampler::kBilinear) {
            uint32_t ux = uint32_t(x - sb.left);
            uint32_t uy = uint32_t(y - sb.top);
            for (; p < end; p += 4, ux += sx, uy += sy) {
              if (kSkipClear) {
                const AlphaReach& k = reach[uy >> 16];
                if ((ux >> 16) - k.first >= k.count) continue;
              }
              const uint8_t* sp = PixelAt(f.mSrcBase, f.mSrcRowBytes, ux >> 16, uy >> 16);
              combine(BlendInterior<Src>(sp, f.mSrcRowBytes, (ux >> 8) & 255, (uy >> 8) & 255), p);
            }
          } else {
            uint32_t ux = uint32_t(x - sb.left + 32767);
            uint32_t uy = uint32_t(y - sb.top + 32767);
            for (; p < end; p += 4, ux += sx, uy += sy) {
              if (kSkipClear) {
                const AlphaReach& k = reach[uy >> 16];
                if ((ux >> 16) - k.first >= k.count) continue;
              }
              combine(LoadPixel<Src>(PixelAt(f.mSrcBase, f.mSrcRowBytes, ux >> 16, uy >> 16)), p);
            }
          }
        }
        edge(b1, a1);
        for (int32_t c = s0 > a1 ? s0 : a1; c < s1; ++c) combine(outside, dp + ptrdiff_t(c) * 4);
      }
      rowX += stepXPerRow;
      rowY += stepYPerRow;
      if (caller) CheckInterrupt(call, f, r);
    }
  });
}

}  // namespace resample
