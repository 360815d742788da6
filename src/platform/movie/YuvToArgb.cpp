#include "platform/movie/YuvToArgb.h"
#include "platform/movie/YuvToArgbAvx2.h"

#include <algorithm>
#include <initializer_list>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Integer form of the matrix: a channel is (cy (Y - yOffset) + c (C - cOffset) + round) >> shift
// with the chroma terms below, shift = bits + 4, so the coefficients are swscale's 16.16 ones over
// 16 at every depth and each product fits 32 bits.
struct Matrix {
  int32_t cy, crv, cbu, cgu, cgv;
  int32_t yOffset, cOffset, shift, round;
  int32_t alphaScale;  // alpha to 8 bits: (a alphaScale + 32768) >> 16
};

Matrix MakeMatrix(int space, bool full, int bits) {
  const int* table = sws_getCoefficients(space);
  int64_t cy = 1 << 16, crv = table[0], cbu = table[1], cgu = table[2], cgv = table[3];
  // swscale's own scaling of its table for the range (yuv2rgb.c).
  if (!full) {
    cy = cy * 255 / 219;
  } else {
    crv = crv * 224 / 255;
    cbu = cbu * 224 / 255;
    cgu = cgu * 224 / 255;
    cgv = cgv * 224 / 255;
  }
  Matrix m;
  m.cy = int32_t((cy + 8) >> 4);
  m.crv = int32_t((crv + 8) >> 4);
  m.cbu = int32_t((cbu + 8) >> 4);
  m.cgu = int32_t((cgu + 8) >> 4);
  m.cgv = int32_t((cgv + 8) >> 4);
  m.yOffset = full ? 0 : 16 << (bits - 8);
  m.cOffset = 128 << (bits - 8);
  m.shift = bits + 4;
  m.round = 1 << (m.shift - 1);
  m.alphaScale = int32_t((255 * 65536 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1));
  return m;
}

inline uint8_t Clamp8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Byte offsets of alpha, red, green and blue in a pixel of the order.
template <bool bgra>
struct Order {
  static constexpr int a = bgra ? 3 : 0, r = bgra ? 2 : 1, g = bgra ? 1 : 2, b = bgra ? 0 : 3;
};

template <bool bgra>
inline void PixelOf(const Matrix& m, int32_t y, int32_t u, int32_t v, uint8_t a, uint8_t* p) {
  using O = Order<bgra>;
  const int32_t luma = (y - m.yOffset) * m.cy + m.round;
  u -= m.cOffset;
  v -= m.cOffset;
  p[O::a] = a;
  p[O::r] = Clamp8((luma + m.crv * v) >> m.shift);
  p[O::g] = Clamp8((luma - m.cgu * u - m.cgv * v) >> m.shift);
  p[O::b] = Clamp8((luma + m.cbu * u) >> m.shift);
}

// One row of 16-bit samples; sx the chroma's horizontal subsampling shift (0 or 1).
template <int sx, bool bgra>
void Row(const Matrix& m, const uint16_t* ys, const uint16_t* us, const uint16_t* vs,
         const uint16_t* as, int width, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i yOffset = _mm_set1_epi16(int16_t(m.yOffset));
  const __m128i cOffset = _mm_set1_epi16(int16_t(m.cOffset));
  const __m128i cy = _mm_set1_epi16(int16_t(m.cy));
  const __m128i round = _mm_set1_epi32(m.round);
  const __m128i shift = _mm_cvtsi32_si128(m.shift);
  // (u, v) pairs times these give the chroma terms of the three channels.
  const __m128i toR = _mm_set1_epi32(int32_t(uint32_t(uint16_t(m.crv)) << 16));
  const __m128i toG = _mm_set1_epi32(int32_t(uint32_t(uint16_t(-m.cgv)) << 16 | uint16_t(-m.cgu)));
  const __m128i toB = _mm_set1_epi32(int32_t(uint16_t(m.cbu)));
  const __m128i toA = _mm_set1_epi32(int32_t(uint32_t(16384) << 16 | uint16_t(m.alphaScale)));
  const __m128i two = _mm_set1_epi16(2);
  const __m128i opaque = _mm_set1_epi16(255);
  auto load8 = [](const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  auto load4 = [](const uint16_t* p) {  // in the low four lanes
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  };
  // A channel's eight values: luma terms plus chroma terms, shifted and packed to 16 bits.
  auto channel = [&](__m128i lumaLo, __m128i lumaHi, __m128i chromaLo, __m128i chromaHi) {
    const __m128i lo = _mm_sra_epi32(_mm_add_epi32(lumaLo, chromaLo), shift);
    const __m128i hi = _mm_sra_epi32(_mm_add_epi32(lumaHi, chromaHi), shift);
    return _mm_packs_epi32(lo, hi);
  };
  for (; x + 8 <= width; x += 8) {
    const __m128i y = _mm_sub_epi16(load8(ys + x), yOffset);
    const __m128i productLo = _mm_mullo_epi16(y, cy), productHi = _mm_mulhi_epi16(y, cy);
    const __m128i lumaLo = _mm_add_epi32(_mm_unpacklo_epi16(productLo, productHi), round);
    const __m128i lumaHi = _mm_add_epi32(_mm_unpackhi_epi16(productLo, productHi), round);
    __m128i rLo, rHi, gLo, gHi, bLo, bHi;
    if constexpr (sx == 1) {
      const __m128i u = _mm_sub_epi16(load4(us + x / 2), cOffset);
      const __m128i v = _mm_sub_epi16(load4(vs + x / 2), cOffset);
      const __m128i uv = _mm_unpacklo_epi16(u, v);
      const __m128i r = _mm_madd_epi16(uv, toR), g = _mm_madd_epi16(uv, toG);
      const __m128i b = _mm_madd_epi16(uv, toB);
      rLo = _mm_unpacklo_epi32(r, r), rHi = _mm_unpackhi_epi32(r, r);
      gLo = _mm_unpacklo_epi32(g, g), gHi = _mm_unpackhi_epi32(g, g);
      bLo = _mm_unpacklo_epi32(b, b), bHi = _mm_unpackhi_epi32(b, b);
    } else {
      const __m128i u = _mm_sub_epi16(load8(us + x), cOffset);
      const __m128i v = _mm_sub_epi16(load8(vs + x), cOffset);
      const __m128i uvLo = _mm_unpacklo_epi16(u, v), uvHi = _mm_unpackhi_epi16(u, v);
      rLo = _mm_madd_epi16(uvLo, toR), rHi = _mm_madd_epi16(uvHi, toR);
      gLo = _mm_madd_epi16(uvLo, toG), gHi = _mm_madd_epi16(uvHi, toG);
      bLo = _mm_madd_epi16(uvLo, toB), bHi = _mm_madd_epi16(uvHi, toB);
    }
    const __m128i r = channel(lumaLo, lumaHi, rLo, rHi);
    const __m128i g = channel(lumaLo, lumaHi, gLo, gHi);
    const __m128i b = channel(lumaLo, lumaHi, bLo, bHi);
    __m128i a = opaque;
    if (as != nullptr) {
      a = load8(as + x);
      const __m128i lo = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, two), toA), 16);
      const __m128i hi = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, two), toA), 16);
      a = _mm_packs_epi32(lo, hi);
    }
    // Bytes clamped by the packs; then the channels c0 c1 c2 c3 in memory order.
    const __m128i c02 = bgra ? _mm_packus_epi16(b, r) : _mm_packus_epi16(a, g);
    const __m128i c13 = bgra ? _mm_packus_epi16(g, a) : _mm_packus_epi16(r, b);
    const __m128i c01 = _mm_unpacklo_epi8(c02, c13), c23 = _mm_unpackhi_epi8(c02, c13);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_unpacklo_epi16(c01, c23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4 + 16), _mm_unpackhi_epi16(c01, c23));
  }
#endif
  for (; x < width; ++x) {
    uint8_t a = 255;
    if (as != nullptr) a = Clamp8((as[x] * m.alphaScale + 32768) >> 16);
    PixelOf<bgra>(m, ys[x], us[x >> sx], vs[x >> sx], a, out + x * 4);
  }
}

// The 8-bit form: every term in 16-bit lanes, in 32nds of a level, from samples scaled by 128
// and coefficients in 1/16384 (a sample times a coefficient's high half is the term). Each term
// is truncated once, so a channel is within 3/32 of a level of the 32-bit form before its
// rounding. The blue coefficient (above 2 at limited range) is split: half the sample plus the
// high half of the rest.
using Matrix8 = Yuv8Lanes;

#if defined(VISTREL_YUV_AVX2)
bool gWidest = true;  // the AVX2 rows where the processor runs them
bool WideRows() {
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return gWidest && runs;
}
#endif

// False where a coefficient does not fit the 16-bit form (no table of swscale's comes near).
bool MakeMatrix8(const Matrix& m, Matrix8& m8) {
  // m's coefficients are in 1/4096 at 8 bits (shift 12); the lanes want 1/16384.
  const int32_t cy = m.cy * 4, crv = m.crv * 4, cbu = m.cbu * 4 - 32768;
  const int32_t cgu = m.cgu * 4, cgv = m.cgv * 4;
  for (int32_t c : {cy, crv, cbu, cgu, cgv})
    if (c < -32768 || c > 32767) return false;
  m8 = {int16_t(cy), int16_t(crv), int16_t(cbu), int16_t(cgu), int16_t(cgv), int16_t(m.yOffset)};
  return true;
}

// One or two rows of 8-bit samples (lines) on one chroma row, whose terms are worked out once
// for both; sx the chroma's horizontal subsampling shift (0 or 1).
template <int sx, bool bgra, bool stream>
void Row8(const Matrix& m, const Matrix8& m8, int lines, const uint8_t* const ys[2],
          const uint8_t* us, const uint8_t* vs, const uint8_t* const as[2], int width,
          uint8_t* const out[2]) {
  int x = 0;
#if defined(VISTREL_YUV_AVX2)
  if (WideRows()) x = Yuv8RowsAvx2(m8, sx, bgra, stream, lines, ys, us, vs, as, width, out);
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i yOffset = _mm_set1_epi16(m8.yOffset);
  const __m128i cOffset = _mm_set1_epi16(128);
  const __m128i cy = _mm_set1_epi16(m8.cy), crv = _mm_set1_epi16(m8.crv);
  const __m128i cbuRest = _mm_set1_epi16(m8.cbuRest), cgu = _mm_set1_epi16(m8.cgu);
  const __m128i cgv = _mm_set1_epi16(m8.cgv);
  const __m128i round = _mm_set1_epi16(16);
  const __m128i opaque = _mm_set1_epi8(char(0xFF));
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto load8 = [](const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  };
  // Samples less their offset, times 128.
  auto centred = [](__m128i bytes16, __m128i offset) {
    return _mm_slli_epi16(_mm_sub_epi16(bytes16, offset), 7);
  };
  // Eight pixels: luma terms (with the rounding) plus chroma terms, shifted to levels.
  auto channel = [&](__m128i luma, __m128i chroma) {
    return _mm_srai_epi16(_mm_adds_epi16(luma, chroma), 5);
  };
  auto put = [](__m128i* q, __m128i v) {
    if constexpr (stream)
      _mm_stream_si128(q, v);
    else
      _mm_storeu_si128(q, v);
  };
  for (; x + 16 <= width; x += 16) {
    // Chroma terms of the sixteen pixels, low eight and high eight.
    __m128i rc[2], gc[2], bc[2];
    auto terms = [&](__m128i u, __m128i v, int i) {
      rc[i] = _mm_mulhi_epi16(v, crv);
      gc[i] = _mm_sub_epi16(zero, _mm_add_epi16(_mm_mulhi_epi16(u, cgu), _mm_mulhi_epi16(v, cgv)));
      bc[i] = _mm_add_epi16(_mm_srai_epi16(u, 1), _mm_mulhi_epi16(u, cbuRest));
    };
    if constexpr (sx == 1) {
      const __m128i u = centred(_mm_unpacklo_epi8(load8(us + x / 2), zero), cOffset);
      const __m128i v = centred(_mm_unpacklo_epi8(load8(vs + x / 2), zero), cOffset);
      terms(u, v, 0);
      // Each chroma term for the two pixels it covers.
      for (__m128i* t : {rc, gc, bc}) {
        t[1] = _mm_unpackhi_epi16(t[0], t[0]);
        t[0] = _mm_unpacklo_epi16(t[0], t[0]);
      }
    } else {
      const __m128i u = load(us + x), v = load(vs + x);
      terms(centred(_mm_unpacklo_epi8(u, zero), cOffset),
            centred(_mm_unpacklo_epi8(v, zero), cOffset), 0);
      terms(centred(_mm_unpackhi_epi8(u, zero), cOffset),
            centred(_mm_unpackhi_epi8(v, zero), cOffset), 1);
    }
    for (int line = 0; line < lines; ++line) {
      const __m128i y = load(ys[line] + x);
      const __m128i lumaLo =
          _mm_adds_epi16(_mm_mulhi_epi16(centred(_mm_unpacklo_epi8(y, zero), yOffset), cy), round);
      const __m128i lumaHi =
          _mm_adds_epi16(_mm_mulhi_epi16(centred(_mm_unpackhi_epi8(y, zero), yOffset), cy), round);
      // Bytes clamped by the packs.
      const __m128i r = _mm_packus_epi16(channel(lumaLo, rc[0]), channel(lumaHi, rc[1]));
      const __m128i g = _mm_packus_epi16(channel(lumaLo, gc[0]), channel(lumaHi, gc[1]));
      const __m128i b = _mm_packus_epi16(channel(lumaLo, bc[0]), channel(lumaHi, bc[1]));
      const __m128i a = as[line] != nullptr ? load(as[line] + x) : opaque;
      // The channels c0 c1 c2 c3 in memory order.
      const __m128i c0 = bgra ? b : a, c1 = bgra ? g : r, c2 = bgra ? r : g, c3 = bgra ? a : b;
      const __m128i lo01 = _mm_unpacklo_epi8(c0, c1), hi01 = _mm_unpackhi_epi8(c0, c1);
      const __m128i lo23 = _mm_unpacklo_epi8(c2, c3), hi23 = _mm_unpackhi_epi8(c2, c3);
      __m128i* q = reinterpret_cast<__m128i*>(out[line] + x * 4);
      put(q, _mm_unpacklo_epi16(lo01, lo23));
      put(q + 1, _mm_unpackhi_epi16(lo01, lo23));
      put(q + 2, _mm_unpacklo_epi16(hi01, hi23));
      put(q + 3, _mm_unpackhi_epi16(hi01, hi23));
    }
  }
#endif
  (void)m8;
  for (int line = 0; line < lines; ++line)
    for (int xx = x; xx < width; ++xx)
      PixelOf<bgra>(m, ys[line][xx], us[xx >> sx], vs[xx >> sx],
                    as[line] != nullptr ? as[line][xx] : 255, out[line] + xx * 4);
}

template <int sx, bool bgra, bool stream>
void StoredRows8(const Matrix& m, const Matrix8& m8, const AVFrame& f, int sy, bool alpha,
                 uint8_t* out, size_t rowBytes) {
  auto row = [&](int plane, int y) { return f.data[plane] + ptrdiff_t(y) * f.linesize[plane]; };
  // The rows of each chroma row together: two at 4:2:0 (the last alone at an odd height).
  for (int y = 0; y < f.height; y += 1 << sy) {
    const int lines = std::min(1 << sy, f.height - y);
    const uint8_t* ys[2] = {row(0, y), lines > 1 ? row(0, y + 1) : nullptr};
    const uint8_t* as[2] = {alpha ? row(3, y) : nullptr,
                            alpha && lines > 1 ? row(3, y + 1) : nullptr};
    uint8_t* outs[2] = {out + size_t(y) * rowBytes, out + size_t(y + lines - 1) * rowBytes};
#if defined(__SSE2__)
    // The next rows' samples asked for ahead: the decoder's picture is mostly out of the caches
    // by now, and the rows' reads otherwise wait on memory for most of their time.
    const int next = y + (2 << sy);
    if (next < f.height) {
      const size_t chromaBytes = size_t(f.width) >> sx;
      for (int line = 0; line < 1 << sy && next + line < f.height; ++line)
        for (size_t i = 0; i < size_t(f.width); i += 64)
          _mm_prefetch(reinterpret_cast<const char*>(row(0, next + line) + i), _MM_HINT_T0);
      for (int plane : {1, 2})
        for (size_t i = 0; i < chromaBytes; i += 64)
          _mm_prefetch(reinterpret_cast<const char*>(row(plane, next >> sy) + i), _MM_HINT_T0);
    }
#endif
    Row8<sx, bgra, stream>(m, m8, lines, ys, row(1, y >> sy), row(2, y >> sy), as, f.width, outs);
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();  // the streamed rows seen by whichever thread reads the frame next
#endif
}

// Frames larger than this, in rows 16-byte aligned, are written past the caches: at 1080p the
// frame is twice a core's cache, and reading each line in before overwriting it costs a third of
// the conversion.
constexpr size_t kStreamBytes = size_t(4) << 20;

template <int sx, bool bgra>
void Rows8(const Matrix& m, const Matrix8& m8, const AVFrame& f, int sy, bool alpha, uint8_t* out,
           size_t rowBytes) {
  if (size_t(f.height) * rowBytes >= kStreamBytes && reinterpret_cast<uintptr_t>(out) % 16 == 0 &&
      rowBytes % 16 == 0)
    StoredRows8<sx, bgra, true>(m, m8, f, sy, alpha, out, rowBytes);
  else
    StoredRows8<sx, bgra, false>(m, m8, f, sy, alpha, out, rowBytes);
}

template <int sx, bool bgra>
void Rows(const Matrix& m, const AVFrame& f, int sy, bool alpha, uint8_t* out, size_t rowBytes) {
  auto row = [&](int plane, int y) {
    return reinterpret_cast<const uint16_t*>(f.data[plane] + ptrdiff_t(y) * f.linesize[plane]);
  };
  for (int y = 0; y < f.height; ++y)
    Row<sx, bgra>(m, row(0, y), row(1, y >> sy), row(2, y >> sy), alpha ? row(3, y) : nullptr,
                  f.width, out + size_t(y) * rowBytes);
}

}  // namespace

void SetYuvToArgbWidestRows(bool widest) {
#if defined(VISTREL_YUV_AVX2)
  gWidest = widest;
#else
  (void)widest;
#endif
}

bool IsJpegRangeFormat(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

bool YuvToArgb(const AVFrame& f, int space, bool fullRange, uint8_t* out, size_t rowBytes,
               PixelOrder order) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f.format));
  if (d == nullptr || f.width < 1 || f.height < 1) return false;
  const uint64_t refused = AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                           AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_FLOAT;
  if (!(d->flags & AV_PIX_FMT_FLAG_PLANAR) || (d->flags & refused) ||
      (d->nb_components != 3 && d->nb_components != 4) || d->log2_chroma_w > 1 ||
      d->log2_chroma_h > 1)
    return false;
  const int bits = d->comp[0].depth;
  if (bits != 8 && bits != 9 && bits != 10 && bits != 12) return false;
  for (int i = 0; i < d->nb_components; ++i) {
    const AVComponentDescriptor& c = d->comp[i];
    if (c.plane != i || c.shift != 0 || c.offset != 0 || c.depth != bits ||
        c.step != (bits == 8 ? 1 : 2) || f.data[i] == nullptr)
      return false;
  }
  const Matrix m = MakeMatrix(space, fullRange, bits);
  const bool alpha = d->nb_components == 4;
  const int sx = d->log2_chroma_w, sy = d->log2_chroma_h;
  if (bits == 8) {
    // 8-bit 4:2:2 stays with swscale: its fast path for it, which ffmpeg's own decode takes,
    // gives chroma unlike its general path's (and ours) in places, tens of levels apart.
    if (sx == 1 && sy == 0) return false;
    Matrix8 m8;
    if (!MakeMatrix8(m, m8)) return false;
    using Rows8Of =
        void (*)(const Matrix&, const Matrix8&, const AVFrame&, int, bool, uint8_t*, size_t);
    const bool bgra = order == PixelOrder::kBGRA;
    const Rows8Of rows = sx == 1 ? (bgra ? Rows8Of(Rows8<1, true>) : Rows8Of(Rows8<1, false>))
                                 : (bgra ? Rows8Of(Rows8<0, true>) : Rows8Of(Rows8<0, false>));
    rows(m, m8, f, sy, alpha, out, rowBytes);
    return true;
  }
  using RowsOf = void (*)(const Matrix&, const AVFrame&, int, bool, uint8_t*, size_t);
  const bool bgra = order == PixelOrder::kBGRA;
  const RowsOf rows = sx == 1 ? (bgra ? RowsOf(Rows<1, true>) : RowsOf(Rows<1, false>))
                              : (bgra ? RowsOf(Rows<0, true>) : RowsOf(Rows<0, false>));
  rows(m, f, sy, alpha, out, rowBytes);
  return true;
}
