#include "plugins/classic/blur/BlurPasses.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

namespace classic {
namespace {

// A line of a pass: position p of the line is at base + p * step.
struct Line {
  const uint8_t* src;
  uint8_t* dst;
  intptr_t srcStep, dstStep;
  const uint8_t* Src(int p) const { return src + intptr_t(p) * srcStep; }
  uint8_t* Dst(int p) const { return dst + intptr_t(p) * dstStep; }
};

// Calls fn(line, S, E, B0, B1) for each line of the area, polling abort before each.
template <typename Fn>
void ForEachLine(PassDirection direction, const uint8_t* src, uint8_t* dst, int32_t srcRowbytes,
                 int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                 FilterStatus& status, Fn fn) {
  if (direction == PassDirection::kHorizontal) {
    for (int y = area.top; y < area.bottom; ++y) {
      if (CheckAbort(status)) return;
      fn(Line{src + intptr_t(y) * srcRowbytes, dst + intptr_t(y) * dstRowbytes, 4, 4}, area.left,
         area.right, bounds.left, bounds.right);
    }
  } else {
    for (int x = area.left; x < area.right; ++x) {
      if (CheckAbort(status)) return;
      fn(Line{src + intptr_t(x) * 4, dst + intptr_t(x) * 4, srcRowbytes, dstRowbytes}, area.top,
         area.bottom, bounds.top, bounds.bottom);
    }
  }
}

// The window geometry of a box pass: W capped at twice the bounds plus one, g its whole part,
// h and o the reach ahead and behind.
struct BoxGeometry {
  float width;
  int g, h, o;
};

BoxGeometry BoxGeometryFor(float width, int B0, int B1) {
  const float cap = float(2 * (B1 - B0) + 1);
  if (width > cap) width = cap;
  BoxGeometry geometry;
  geometry.width = width;
  geometry.g = int(gInData->utils->ansi.floor(width));
  geometry.h = geometry.g / 2;
  geometry.o = geometry.g - geometry.h - 1;
  return geometry;
}

// The line procedure shared by both box passes; Acc supplies Add, Promote, Trail and Emit.
template <typename Acc>
void BoxLine(Acc& acc, const BoxGeometry& geo, int S, int E, int B0, int B1) {
  const int g = geo.g, h = geo.h, o = geo.o;
  const int L = std::max(S - o, B0);
  const int R = std::min(E + h, B1);
  acc.Reset();
  for (int x = L; x < std::min(S + h, R); ++x) acc.Add(x);
  int j = S;
  if (g < R - L) {
    // Bounded by the area as well: a narrow area must not be written beyond its end.
    for (; j - o < L && j < E; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
    }
    for (; j + h < R; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
      acc.Trail(j + h - g + 1);
    }
  } else {
    for (; j + h < R; ++j) {
      acc.Add(j + h);
      acc.Emit(j);
      acc.Promote();
    }
    for (; j - o < L && j < E; ++j) {
      acc.Promote();
      acc.Emit(j);
    }
  }
  for (; j < E; ++j) {
    acc.Promote();
    acc.Emit(j);
    acc.Trail(j + h - g + 1);
  }
}

// Integer running sums on bytes; weights A and 256 - A in 1/256.
struct ByteBoxAccumulator {
  const Line& line;
  unsigned mask;
  uint32_t A;
  uint32_t N[4], D;
  bool leadPending, trailStarted;
  uint8_t lead[4], trail[4];

  void Reset() {
    N[0] = N[1] = N[2] = N[3] = 0;
    D = 0;
    leadPending = trailStarted = false;
  }
  void Add(int x) {
    const uint8_t* v = line.Src(x);
    Promote();
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) {
        N[b] += A * v[b];
        lead[b] = v[b];
      }
    D += A;
    leadPending = true;
  }
  void Promote() {
    if (!leadPending) return;
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) N[b] += (256 - A) * lead[b];
    D += 256 - A;
    leadPending = false;
  }
  void Trail(int x) {
    const uint8_t* t = line.Src(x);
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) {
        if (trailStarted)
          N[b] -= A * trail[b] + (256 - A) * t[b];
        else
          N[b] -= (256 - A) * t[b];
        trail[b] = t[b];
      }
    if (trailStarted)
      D -= 256;
    else
      D -= 256 - A;
    trailStarted = true;
  }
  void Emit(int j) {
    const uint8_t* s = line.Src(j);
    uint8_t* d = line.Dst(j);
    for (int b = 0; b < 4; ++b) {
      if (mask & (1u << b))
        d[b] = D != 0 ? uint8_t(N[b] / D) : 0;
      else
        d[b] = s[b];
    }
  }
};

// The same running sums on many lines at once: every line of a pass has the same geometry, so one
// BoxLine walk drives them all, and each step is a loop of SSE2 vectors across the lines. Line k's
// position p lies at base + k * lineStride + p * step. All four bytes are summed (the unused sums
// are never read); the integer sums are the ones ByteBoxAccumulator forms, so the bytes are too.
constexpr int kBoxLanes = 256 * 4;

template <bool kAdjacentLines>
struct MultiBoxAccumulator {
  const uint8_t* src;
  uint8_t* dst;
  intptr_t srcLine, dstLine, srcStep, dstStep;
  int values;  // 4 x lines
  unsigned mask;
  uint32_t A;
  uint32_t D = 0;
  bool leadPending = false, trailStarted = false;
  // Sums, and the bytes of the lead and trailing positions, one 32-bit lane each.
  __m128i N[kBoxLanes / 4], lead[kBoxLanes / 4], trail[kBoxLanes / 4];

  int Vectors() const { return values / 4; }
  // The four bytes of line i at position p as four 32-bit lanes.
  static __m128i Widen(const uint8_t* p) {
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
  }
  template <typename Fn>
  void EachPixel(int p, Fn fn) const {
    const uint8_t* s = src + intptr_t(p) * srcStep;
    const intptr_t line = kAdjacentLines ? 4 : srcLine;
    for (int i = 0; i < Vectors(); ++i, s += line) fn(i, Widen(s));
  }
  // w x bytes for 32-bit lanes of bytes: pmaddwd with the weight in the low half of each lane.
  static __m128i Times(__m128i bytes, __m128i weight) { return _mm_madd_epi16(bytes, weight); }

  void Reset() {
    for (int i = 0; i < Vectors(); ++i) N[i] = _mm_setzero_si128();
    D = 0;
    leadPending = trailStarted = false;
  }
  void Add(int x) {
    Promote();
    const __m128i w = _mm_set1_epi32(int32_t(A));
    EachPixel(x, [&](int i, __m128i v) {
      lead[i] = v;
      N[i] = _mm_add_epi32(N[i], Times(v, w));
    });
    D += A;
    leadPending = true;
  }
  void Promote() {
    if (!leadPending) return;
    const __m128i w = _mm_set1_epi32(int32_t(256 - A));
    for (int i = 0; i < Vectors(); ++i) N[i] = _mm_add_epi32(N[i], Times(lead[i], w));
    D += 256 - A;
    leadPending = false;
  }
  void Trail(int x) {
    const __m128i outer = _mm_set1_epi32(int32_t(A)), inner = _mm_set1_epi32(int32_t(256 - A));
    if (trailStarted) {
      EachPixel(x, [&](int i, __m128i t) {
        N[i] = _mm_sub_epi32(N[i], _mm_add_epi32(Times(trail[i], outer), Times(t, inner)));
        trail[i] = t;
      });
      D -= 256;
    } else {
      EachPixel(x, [&](int i, __m128i t) {
        N[i] = _mm_sub_epi32(N[i], Times(t, inner));
        trail[i] = t;
      });
      D -= 256 - A;
    }
    trailStarted = true;
  }
  // floor(N / D) for four sums at once, without a division: in double, N times the rounded
  // reciprocal is within a relative 2^-52 of the quotient, which is at most 255, and a quotient
  // that is not whole lies at least 1 / D > 2^-23 below the next whole number; adding 2^-30
  // before truncating therefore lifts every whole quotient that came out just under it and no
  // other. Needs D < 2^23, so that the sums (at most 255 D) are signed 32-bit values.
  static __m128i Quotients(__m128i n, __m128d inverse) {
    const __m128d bias = _mm_set1_pd(1.0 / 1073741824.0);
    const __m128d lo = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(n), inverse), bias);
    const __m128d hi =
        _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(n, n)), inverse), bias);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
  }
  void Emit(int j) {
    const uint8_t* s = src + intptr_t(j) * srcStep;
    uint8_t* d = dst + intptr_t(j) * dstStep;
    const intptr_t sLine = kAdjacentLines ? 4 : srcLine, dLine = kAdjacentLines ? 4 : dstLine;
    const uint32_t keep = (mask & 1u ? 0xFFu : 0u) | (mask & 2u ? 0xFF00u : 0u) |
                          (mask & 4u ? 0xFF0000u : 0u) | (mask & 8u ? 0xFF000000u : 0u);
    const bool fast = D != 0 && D < (1u << 23);
    const __m128d inverse = _mm_set1_pd(fast ? 1.0 / double(D) : 0.0);
    for (int i = 0; i < Vectors(); ++i, s += sLine, d += dLine) {
      __m128i q;
      if (fast) {
        q = Quotients(N[i], inverse);
      } else {
        alignas(16) uint32_t n[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(n), N[i]);
        for (uint32_t& v : n) v = D != 0 ? v / D : 0;
        q = _mm_load_si128(reinterpret_cast<const __m128i*>(n));
      }
      // Four quotients of at most 255 packed to the pixel's four bytes.
      const __m128i words = _mm_packs_epi32(q, q);
      uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
      uint32_t original;
      std::memcpy(&original, s, 4);
      bytes = (bytes & keep) | (original & ~keep);
      std::memcpy(d, &bytes, 4);
    }
  }
};

struct Triple {
  PF_Fixed v[3];
};

Triple ToYIQ(const uint8_t* pixel) {
  Triple t;
  gInData->utils->colorCB.RGBtoYIQ(gInData->effect_ref,
                                   reinterpret_cast<PF_Pixel*>(const_cast<uint8_t*>(pixel)), t.v);
  return t;
}

void FromYIQ(Triple t, uint8_t* pixel) {
  gInData->utils->colorCB.YIQtoRGB(gInData->effect_ref, t.v, reinterpret_cast<PF_Pixel*>(pixel));
}

// Single-precision running sums on YIQ triples; weights f and 1 - f, every update computed in
// double and stored in single precision.
struct YIQBoxAccumulator {
  const Line& line;
  unsigned components;
  float f;
  float sum[3], weight;
  bool leadPending, trailStarted;
  Triple lead, trail;

  static void Update(float& acc, double delta) { acc = float(double(acc) + delta); }

  void Reset() {
    sum[0] = sum[1] = sum[2] = 0.0f;
    weight = 0.0f;
    leadPending = trailStarted = false;
  }
  void Add(int x) {
    Promote();
    lead = ToYIQ(line.Src(x));
    for (int k = 0; k < 3; ++k) Update(sum[k], double(f) * lead.v[k]);
    Update(weight, f);
    leadPending = true;
  }
  void Promote() {
    if (!leadPending) return;
    const float inner = 1.0f - f;
    for (int k = 0; k < 3; ++k) Update(sum[k], double(inner) * lead.v[k]);
    Update(weight, inner);
    leadPending = false;
  }
  void Trail(int x) {
    const float inner = 1.0f - f;
    if (trailStarted)
      for (int k = 0; k < 3; ++k) Update(sum[k], -double(f) * trail.v[k]);
    trail = ToYIQ(line.Src(x));
    for (int k = 0; k < 3; ++k) Update(sum[k], -double(inner) * trail.v[k]);
    Update(weight, trailStarted ? -1.0 : -double(inner));
    trailStarted = true;
  }
  void Emit(int j) {
    const uint8_t* s = line.Src(j);
    uint8_t* d = line.Dst(j);
    Triple t = ToYIQ(s);
    for (int k = 0; k < 3; ++k)
      if ((components & (1u << k)) && weight != 0.0f)
        t.v[k] = PF_Fixed(double(sum[k]) / double(weight));
    FromYIQ(t, d);
    d[kAlpha] = s[kAlpha];
  }
};

}  // namespace

bool gBoxBlurReferenceOnly = false;

namespace {

// Lines [l, l + count) of a box pass, side by side.
template <bool kAdjacentLines>
void BoxLines(MultiBoxAccumulator<kAdjacentLines>& acc, const BoxGeometry& geo,
              PassDirection direction, const uint8_t* src, uint8_t* dst, int32_t srcRowbytes,
              int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area, int l, int count) {
  acc.values = 4 * count;
  if (direction == PassDirection::kHorizontal) {
    acc.src = src + intptr_t(l) * srcRowbytes;
    acc.dst = dst + intptr_t(l) * dstRowbytes;
    BoxLine(acc, geo, area.left, area.right, bounds.left, bounds.right);
  } else {
    acc.src = src + intptr_t(l) * 4;
    acc.dst = dst + intptr_t(l) * 4;
    BoxLine(acc, geo, area.top, area.bottom, bounds.top, bounds.bottom);
  }
}

}  // namespace

// 32-bit Windows callers may hand over a stack aligned to 4 only; the vectors spilled here need 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
void BoxBlurPass(unsigned mask, PassDirection direction, const uint8_t* src, uint8_t* dst, float width,
                 int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds, const PF_Rect& area,
                 FilterStatus& status) {
  if (gBoxBlurReferenceOnly) {
    ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
                [&](const Line& line, int S, int E, int B0, int B1) {
                  const BoxGeometry geo = BoxGeometryFor(width, B0, B1);
                  const float half = geo.width * 0.5f;
                  const uint32_t A =
                      uint32_t((double(half) - gInData->utils->ansi.floor(half)) * 256.0);
                  ByteBoxAccumulator acc{line, mask, A, {}, 0, false, false, {}, {}};
                  BoxLine(acc, geo, S, E, B0, B1);
                });
    return;
  }
  // Every line of the pass has the same geometry and end weights.
  const bool horizontal = direction == PassDirection::kHorizontal;
  const BoxGeometry geo = horizontal ? BoxGeometryFor(width, bounds.left, bounds.right)
                                     : BoxGeometryFor(width, bounds.top, bounds.bottom);
  const float half = geo.width * 0.5f;
  const uint32_t A = uint32_t((double(half) - gInData->utils->ansi.floor(half)) * 256.0);
  // Rows go eight at a time, columns as many as fill the lanes (adjacent in memory).
  MultiBoxAccumulator<false> rows;
  MultiBoxAccumulator<true> columns;
  rows.srcLine = srcRowbytes, rows.dstLine = dstRowbytes, rows.srcStep = rows.dstStep = 4;
  columns.srcLine = columns.dstLine = 4, columns.srcStep = srcRowbytes,
  columns.dstStep = dstRowbytes;
  rows.mask = columns.mask = mask;
  rows.A = columns.A = A;
  const int first = horizontal ? area.top : area.left, end = horizontal ? area.bottom : area.right;
  const int block = horizontal ? 8 : kBoxLanes / 4;
  for (int l = first; l < end; l += block) {
    const int count = std::min(block, end - l);
    // The abort of each line first, in line order, so a cancel leaves exactly the lines before it
    // done, as the line-by-line walk would.
    int done = 0;
    while (done < count && !CheckAbort(status)) ++done;
    if (done > 0) {
      if (horizontal)
        BoxLines(rows, geo, direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, l, done);
      else
        BoxLines(columns, geo, direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, l,
                 done);
    }
    if (done < count) return;
  }
}

void BoxBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src, uint8_t* dst,
                    float width, int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds,
                    const PF_Rect& area, FilterStatus& status) {
  ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
              [&](const Line& line, int S, int E, int B0, int B1) {
                const BoxGeometry geo = BoxGeometryFor(width, B0, B1);
                const float half = geo.width * 0.5f;
                const float f = float(double(half) - gInData->utils->ansi.floor(half));
                YIQBoxAccumulator acc{line, components, f, {}, 0.0f, false, false, {}, {}};
                BoxLine(acc, geo, S, E, B0, B1);
              });
}

bool ObtainYIQLineBuffers(YIQLineBuffers& buffers, PassDirection direction, const PF_Rect& bounds,
                          const PF_Rect& area, const BlurKernel& kernel) {
  const bool horizontal = direction == PassDirection::kHorizontal;
  const int S = horizontal ? area.left : area.top, E = horizontal ? area.right : area.bottom;
  const int B0 = horizontal ? bounds.left : bounds.top,
            B1 = horizontal ? bounds.right : bounds.bottom;
  const int inputCount =
      std::max(0, std::min(E + kernel.radius, B1) - std::max(S - kernel.radius, B0));
  const int outputCount = std::max(0, E - S);
  PF_UtilCallbacks* utils = gInData->utils;
  buffers.input_handle = utils->host_new_handle(PF_HandleSize(std::max(inputCount, 1)) * 12);
  if (buffers.input_handle)
    buffers.input = static_cast<PF_Fixed*>(utils->host_lock_handle(buffers.input_handle));
  if (buffers.input) {
    buffers.output_handle = utils->host_new_handle(PF_HandleSize(std::max(outputCount, 1)) * 12);
    if (buffers.output_handle)
      buffers.output = static_cast<PF_Fixed*>(utils->host_lock_handle(buffers.output_handle));
  }
  if (buffers.input && buffers.output) return true;
  ReleaseYIQLineBuffers(buffers);
  return false;
}

void ReleaseYIQLineBuffers(YIQLineBuffers& buffers) {
  PF_UtilCallbacks* utils = gInData->utils;
  if (buffers.input_handle) {
    if (buffers.input) utils->host_unlock_handle(buffers.input_handle);
    utils->host_dispose_handle(buffers.input_handle);
  }
  if (buffers.output_handle) {
    if (buffers.output) utils->host_unlock_handle(buffers.output_handle);
    utils->host_dispose_handle(buffers.output_handle);
  }
  buffers = YIQLineBuffers();
}

void GaussianBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src,
                         uint8_t* dst, int32_t srcRowbytes, int32_t dstRowbytes,
                         const PF_Rect& bounds, const PF_Rect& area, const BlurKernel& kernel,
                         YIQLineBuffers& buffers, FilterStatus& status) {
  const float* w = kernel.weights;
  const int n = kernel.length, c = kernel.radius;
  ForEachLine(direction, src, dst, srcRowbytes, dstRowbytes, bounds, area, status,
              [&](const Line& line, int S, int E, int B0, int B1) {
                const int first = std::max(S - c, B0);
                const int last = std::min(E + c, B1);
                for (int p = first; p < last; ++p) {
                  const Triple t = ToYIQ(line.Src(p));
                  for (int k = 0; k < 3; ++k) buffers.input[3 * (p - first) + k] = t.v[k];
                }
                for (int j = S; j < E; ++j) {
                  PF_Fixed* out = buffers.output + 3 * (j - S);
                  const int t0 = std::max(0, B0 - (j - c)), t1 = std::min(n, B1 - (j - c));
                  for (int k = 0; k < 3; ++k) {
                    // Area positions lie within the bounds, so the centre is in the buffer.
                    const bool inside = j >= first && j < last;
                    out[k] = inside ? buffers.input[3 * (j - first) + k] : 0;
                    if (!(components & (1u << k))) continue;
                    double sum = 0.0, kept = 0.0;
                    for (int t = t0; t < t1; ++t) {
                      sum += double(w[t]) * buffers.input[3 * (j - c + t - first) + k];
                      kept += w[t];
                    }
                    if (t0 == 0 && t1 == n)
                      out[k] = PF_Fixed(sum);
                    else if (kept > 0.0)
                      out[k] = PF_Fixed(sum / kept);
                  }
                }
                for (int j = S; j < E; ++j) {
                  Triple t;
                  for (int k = 0; k < 3; ++k) t.v[k] = buffers.output[3 * (j - S) + k];
                  uint8_t* d = line.Dst(j);
                  FromYIQ(t, d);
                  // The colour-space passes keep the source's alpha, as the box passes do.
                  d[kAlpha] = line.Src(j)[kAlpha];
                }
              });
}

}  // namespace classic
