// The row stages of the dab loops (see DabRecord.h): the scalar reference rows, and the vector rows
// written once over the lane types of pixel/common/Lanes.h (Sse2 everywhere, Avx2 and Avx512 where
// the including file is compiled for them). A vector row does the whole row and returns its
// length, or 0 for a rule without a vector form, whose rows the loops then take from the
// reference.
//
// The chunk arrays between the stages hold one 32-bit slot per pixel; a per-pixel byte (coverage,
// weight, 255 - mask) fills all four bytes of its slot, so that the vector rows spread it to a
// pixel's lanes with the same unpack as the pixels themselves. The arrays reach kDabChunkPadding
// slots past the chunk, so that a vector row finishes its last pixels with one more register over
// them (the frames' pixels loaded and stored under a mask, or through the stack at SSE2 width)
// instead of a scalar tail; what it computes past n is never stored to a frame.
//
// The vector text has internal linkage, so the copies compiled into the AVX2 and AVX-512 files
// never stand in for the plain ones; those files use none of the scalar rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>

#include "pixel/common/Lanes.h"
#include "pixel/dab/BrushBlendModes.h"
#include "pixel/dab/PixelStore.h"

namespace dab {

constexpr int32_t kDabChunkPadding = 16;  // the widest register's pixels

inline PixelBGRA8 LoadPixel(const uint8_t* q) {
  PixelBGRA8 x;
  std::memcpy(&x, q, 4);
  return x;
}
inline void StorePixel(uint8_t* q, PixelBGRA8 x) { std::memcpy(q, &x, 4); }
// A byte in all four bytes of a chunk slot.
inline void PutSlot(uint8_t* q, uint32_t v) { std::memset(q, int(v), 4); }

// What the colour dab's paint step takes of the dab.
struct ColourPaint {
  PixelBGRA8 colour;  // the paint colour C (its alpha byte unused)
  uint32_t opacity;   // the opacity byte op
  bool replaceAlpha;  // the paint pixel's alpha byte is alphaValue, not the buffer's
  uint8_t alphaValue;
  // A colour per pixel instead of C, one chunk slot each (B, G, R, and an alpha byte of 0), for
  // the loops whose colour comes from the frame; null for C.
  const uint8_t* colours = nullptr;
};

using PaintRowFn = void (*)(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                            uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k);
using BlendRowFn = void (*)(uint8_t* paint, const uint8_t* base, int32_t n);
using StoreRowFn = void (*)(const uint8_t* paint, const uint8_t* base, uint8_t* dest,
                            const uint8_t* weight, int32_t n);
// The colour dab's paint and store stages in one, for the modes without a blend, over the rows of
// one chunk column of a dab: one call a column, so that the set-up and the choice of the walk are
// made once. fill(loop, j, cover, maskInv) writes row j's coverages, one byte per pixel (not
// slots) reaching kDabChunkPadding bytes past the chunk, and its 255 - mask slots where there is a
// mask (maskInv not null). Where the coverages can be read where they lie (coverRows not null:
// row j's at coverRows + j coverStep, padded as cover is) and there is no mask, fill is not
// called.
struct PaintStoreDab {
  uint8_t* buffer;  // the first row's first pixel in each frame
  const uint8_t* base;
  uint8_t* dest;
  int64_t rowBytes;  // from one row visited to the next, the same in the three frames
  int32_t rows, n;
  uint8_t* cover;
  uint8_t* maskInv;
  void (*fill)(const void* loop, int32_t j, uint8_t* cover, uint8_t* maskInv);
  const void* loop;
  const uint8_t* coverRows = nullptr;
  int64_t coverStep = 0;
};
using PaintStoreDabFn = void (*)(const PaintStoreDab& dab, const ColourPaint& k);

// The colour dab's paint step for one pixel: the stroke buffer b takes the colour by the coverage c
// (outright over an empty buffer pixel or at full coverage, mixed once over an opaque one, twice
// over a partly filled one) and its alpha rises toward op by c, never falling. The weight is the
// new buffer alpha, scaled by 255 - mask where there is a mask (maskInv); the paint pixel is the
// new buffer pixel with its alpha replaced where the channel asks.
inline void ColourPaintPixel(uint8_t* buffer, uint32_t c, uint32_t maskInv, bool masked,
                             uint8_t* paint, uint8_t* weight, const ColourPaint& k) {
  PixelBGRA8 b = LoadPixel(buffer);
  if (c != 0) {
    const uint32_t a = b.a;
    PixelBGRA8 x = k.colour;
    if (a != 0 && c != 255) {
      x = LerpPixelByMask(k.colour, b, c);
      if (a != 255) x = LerpPixelByMask(k.colour, x, c);
    }
    const uint32_t la = LerpByte(k.opacity, a, c);
    x.a = uint8_t(la > a ? la : a);
    b = x;
    StorePixel(buffer, b);
  }
  uint32_t w = b.a;
  if (masked) w = Div255(maskInv * w);
  PutSlot(weight, w);
  if (k.replaceAlpha) b.a = k.alphaValue;
  StorePixel(paint, b);
}

inline void ColourPaintRow(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                           uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k) {
  ColourPaint own = k;
  for (int32_t i = 0; i < n; ++i) {
    if (k.colours) own.colour = LoadPixel(k.colours + 4 * i);
    ColourPaintPixel(buffer + 4 * i, cover[4 * i], maskInv ? maskInv[4 * i] : 0, maskInv != nullptr,
                     paint + 4 * i, weight + 4 * i, own);
  }
}

template <class Mode>
void BlendRow(uint8_t* paint, const uint8_t* base, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    StorePixel(paint + 4 * i, Mode::Blend(LoadPixel(paint + 4 * i), LoadPixel(base + 4 * i)));
}

template <PixelStoreFn kStore>
void StoreRow(const uint8_t* paint, const uint8_t* base, uint8_t* dest, const uint8_t* weight,
              int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    StorePixel(dest + 4 * i, kStore(LoadPixel(paint + 4 * i), LoadPixel(base + 4 * i),
                                    LoadPixel(dest + 4 * i), weight[4 * i]));
}

// The sampled loops' own stages (SampledStages.cpp). The samples of a chunk: the sample port's
// pixels in their layout (bytes reversed in place for an A, R, G, B sample, into B, G, R, A), and
// their colour bytes with an alpha of 0 as the paint step's per-pixel colours.
using SplitRowFn = void (*)(uint8_t* samples, uint8_t* colours, int32_t n);
// The weight by the sample's alpha: w = div255(w x S.a).
using WeighRowFn = void (*)(uint8_t* weight, const uint8_t* samples, int32_t n);
// The alpha of the stored pixels from the sample's: D.a (the pixel before the store) at weight 0,
// else div255(O.a x (255 - w)) + div255(w x S.a), which is S.a at 255. baseInChunk: the base is
// a chunk array (the copy of the pixels before the store, for a base that is the frame itself),
// else a frame.
using SampleAlphaRowFn = void (*)(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                                  const uint8_t* samples, const uint8_t* weight, int32_t n,
                                  bool baseInChunk);

template <bool kReverse>
void SplitSampleRow(uint8_t* samples, uint8_t* colours, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* q = samples + 4 * i;
    if (kReverse) {
      const uint8_t a = q[0], r = q[1], g = q[2], b = q[3];
      q[0] = b, q[1] = g, q[2] = r, q[3] = a;
    }
    colours[4 * i] = q[0], colours[4 * i + 1] = q[1], colours[4 * i + 2] = q[2];
    colours[4 * i + 3] = 0;
  }
}

inline void WeighBySampleRow(uint8_t* weight, const uint8_t* samples, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    PutSlot(weight + 4 * i, Div255(weight[4 * i] * samples[4 * i + 3]));
}

inline void SampleAlphaRow(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                           const uint8_t* samples, const uint8_t* weight, int32_t n, bool) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t w = weight[4 * i], sa = samples[4 * i + 3];
    dest[4 * i + 3] = uint8_t(w == 0     ? before[4 * i + 3]
                              : w == 255 ? sa
                                         : Div255(base[4 * i + 3] * (255 - w)) + Div255(w * sa));
  }
}

#if PIXEL_LANES_SSE2
namespace wide {
namespace {

using pixel::lanes::Div255V;
using pixel::lanes::DivideByAlpha;
using pixel::lanes::LaneMaskV;

template <class V>
PIXEL_LANES_INLINE Reg<V> Ones() {
  return V::Eq16(V::Zero(), V::Zero());
}
// The 16-bit lanes of the colour bytes in a set (store::kB, kG, kR), all ones.
template <class V, uint32_t kBytes>
PIXEL_LANES_INLINE Reg<V> BytesMask() {
  uint64_t m = 0;
  for (int k = 0; k < 3; ++k)
    if (kBytes & (1u << k)) m |= uint64_t(0xFFFF) << (16 * k);
  return V::Set64(m);
}

// The bytes of the colour bytes in a set, all ones, in pixels as they lie in memory.
template <class V, uint32_t kBytes>
PIXEL_LANES_INLINE Reg<V> ColourBytes() {
  uint32_t m = 0;
  for (int k = 0; k < 3; ++k)
    if (kBytes & (1u << k)) m |= 0xFFu << (8 * k);
  return V::Set32(m);
}

// The first r (1 to 3) pixels at p in the low lanes of a 128-bit register, the rest zero, and
// back: 64- and 32-bit moves, which neither a round trip through the stack nor a masked move
// (slow to store on some processors) beats.
PIXEL_LANES_INLINE __m128i LoadFirst4(const uint8_t* p, int32_t r) {
  uint32_t last;
  if (r == 1) {
    std::memcpy(&last, p, 4);
    return _mm_cvtsi32_si128(int32_t(last));
  }
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  if (r == 2) return lo;
  std::memcpy(&last, p + 8, 4);
  return _mm_unpacklo_epi64(lo, _mm_cvtsi32_si128(int32_t(last)));
}
PIXEL_LANES_INLINE void StoreFirst4(uint8_t* p, __m128i v, int32_t r) {
  if (r == 1) {
    const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 4);
    return;
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  if (r == 3) {
    const uint32_t x = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    std::memcpy(p + 8, &x, 4);
  }
}

// The first r < kPixels pixels at p as a register (the rest zero), and back: masked at AVX-512
// width, by 128-bit halves at AVX2 width.
template <class V>
PIXEL_LANES_INLINE Reg<V> LoadFirst(const uint8_t* p, int32_t r) {
#if defined(__AVX512F__)
  if constexpr (V::kPixels == 16) return _mm512_maskz_loadu_epi32(__mmask16((1u << r) - 1), p);
#endif
#if defined(__AVX2__)
  if constexpr (V::kPixels == 8) {
    if (r < 4) return _mm256_zextsi128_si256(LoadFirst4(p, r));
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = r > 4 ? LoadFirst4(p + 16, r - 4) : _mm_setzero_si128();
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }
#endif
  if constexpr (V::kPixels == 4) return LoadFirst4(p, r);
}
template <class V>
PIXEL_LANES_INLINE void StoreFirst(uint8_t* p, Reg<V> v, int32_t r) {
#if defined(__AVX512F__)
  if constexpr (V::kPixels == 16) return _mm512_mask_storeu_epi32(p, __mmask16((1u << r) - 1), v);
#endif
#if defined(__AVX2__)
  if constexpr (V::kPixels == 8) {
    const __m128i lo = _mm256_castsi256_si128(v);
    if (r < 4) return StoreFirst4(p, lo, r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
    if (r > 4) StoreFirst4(p + 16, _mm256_extracti128_si256(v, 1), r - 4);
    return;
  }
#endif
  if constexpr (V::kPixels == 4) StoreFirst4(p, v, r);
}

// A register's coverages, one byte per pixel (the byte layout of the fused rows): tested whole as
// an integer, spread to the pixels' slots only where a step needs them.
template <class V>
struct CoverBytes;
template <>
struct CoverBytes<pixel::lanes::Sse2> {
  uint32_t raw;
  explicit CoverBytes(const uint8_t* p) { std::memcpy(&raw, p, 4); }
  bool None() const { return raw == 0; }
  bool All() const { return raw == 0xFFFFFFFFu; }
  __m128i Slots() const {
    const __m128i x = _mm_cvtsi32_si128(int32_t(raw));
    const __m128i twice = _mm_unpacklo_epi8(x, x);
    return _mm_unpacklo_epi16(twice, twice);
  }
};
#if defined(__AVX2__)
template <>
struct CoverBytes<pixel::lanes::Avx2> {
  uint64_t raw;
  explicit CoverBytes(const uint8_t* p) { std::memcpy(&raw, p, 8); }
  bool None() const { return raw == 0; }
  bool All() const { return raw == ~uint64_t(0); }
  __m256i Slots() const {
    return _mm256_shuffle_epi8(_mm256_set1_epi64x(int64_t(raw)),
                               _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4,
                                                4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7));
  }
};
#endif
#if defined(__AVX512F__) && defined(__AVX512BW__)
template <>
struct CoverBytes<pixel::lanes::Avx512> {
  __m128i raw;
  explicit CoverBytes(const uint8_t* p)
      : raw(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) {}
  bool None() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(raw, _mm_setzero_si128())) == 0xFFFF;
  }
  bool All() const { return _mm_movemask_epi8(_mm_cmpeq_epi8(raw, _mm_set1_epi8(-1))) == 0xFFFF; }
  __m512i Slots() const {
    return _mm512_shuffle_epi8(
        _mm512_broadcast_i32x4(raw),
        _mm512_set_epi32(0x0F0F0F0F, 0x0E0E0E0E, 0x0D0D0D0D, 0x0C0C0C0C, 0x0B0B0B0B, 0x0A0A0A0A,
                         0x09090909, 0x08080808, 0x07070707, 0x06060606, 0x05050505, 0x04040404,
                         0x03030303, 0x02020202, 0x01010101, 0x00000000));
  }
};
#endif

// The colour dab's paint step over one half (two pixels per 128-bit quarter, 16-bit lanes).
template <class V>
PIXEL_LANES_INLINE Reg<V> ColourPaintHalf(Reg<V> b, Reg<V> c, Reg<V> colour, Reg<V> op) {
  using R = Reg<V>;
  const R zero = V::Zero(), c255 = V::Set16(255);
  const R a = V::template Broadcast16<3>(b);
  const R ic = Inv255V<V>(c);
  const R cc = Mul255V<V>(colour, c);
  const R once = V::Add16(cc, Mul255V<V>(b, ic));
  const R twice = V::Add16(cc, Mul255V<V>(once, ic));
  // At c = 0 both mixes give b, at c = 255 both give the colour: only a clear buffer pixel under
  // some coverage needs the colour outright.
  const R outright = V::And(V::Eq16(a, zero), V::Xor(V::Eq16(c, zero), Ones<V>()));
  R colourBytes = V::Select(V::Eq16(a, c255), once, twice);
  colourBytes = V::Select(outright, colour, colourBytes);
  const R alpha = V::Max16(a, V::Add16(Mul255V<V>(op, c), Mul255V<V>(a, ic)));
  return V::Select(LaneMaskV<V, 3>(), alpha, colourBytes);
}

// The emit tag of a register whose weights are its paint pixels' alphas (no mask, no replaced
// alpha) and whose paint pixels each hold the colour or are clear, which a store may then take
// from the walk: the alphas one per 32-bit lane, and the colour widened (the layout of Lo8 and
// Hi8), which is the paint's wherever the weight is not 0.
template <class V>
struct OwnAlpha {
  static constexpr bool value = false;
  Reg<V> alpha, colour;
};

// Whether every byte of a compare's mask (bytes of all ones or zeros) is set.
template <class V>
PIXEL_LANES_INLINE bool AllSet(Reg<V> m) {
  if constexpr (V::kPixels == 4)
    return _mm_movemask_epi8(m) == 0xFFFF;
  else
    return V::AllUnder(m, Ones<V>());
}

// Whether every pixel of b holds the colour (any alpha) or is clear. At SSE2 width the bytes of b
// equal to the opaque colour's, which the walk's test for it took, answer for a register of the
// colour alone (most of a stroke's edge) by a scalar test.
template <class V>
PIXEL_LANES_INLINE bool ColourOrClear(Reg<V> b, Reg<V> heldOpaque, Reg<V> colourMask,
                                      Reg<V> colourBytes) {
  if constexpr (V::kPixels == 4) {
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(b, heldOpaque)) | 0x8888) == 0xFFFF) return true;
  }
  return AllSet<V>(V::Or(V::Eq32(V::And(b, colourMask), colourBytes), V::Eq32(b, V::Zero())));
}

// A row of the walk below: its buffer pixels, coverages and 255 - mask (null without a mask).
struct WalkRow {
  uint8_t* buffer;
  const uint8_t* cover;
  const uint8_t* maskInv;
};

// The colour dab's paint step over rows of n pixels: next(j) gives row j's WalkRow (and moves
// emit's frames to it), the buffer is updated in place, and emit(x, r, p, w, full) called with each
// register of paint pixels and weights (r of them real: the register's width, or fewer in the last
// one); full is std::true_type where every paint pixel is opaque and every weight 255, which a
// store may then skip testing, and OwnAlpha where every weight is its pixel's alpha. The
// constants are built once for all the rows.
template <class V, bool kPlain, bool kCoverBytes, class Next, class Emit>
PIXEL_LANES_INLINE void ColourPaintWalkOf(int32_t rows, int32_t n, const ColourPaint& k, Next next,
                                          Emit emit) {
  using R = Reg<V>;
  constexpr int32_t kStep = V::kPixels;
  // Held apart from k, which the buffer's stores could alias, and constant in the plain walk.
  const uint8_t* const colours = kPlain ? nullptr : k.colours;
  const bool replaceAlpha = !kPlain && k.replaceAlpha;
  const R fixedColour =
      V::Set64(uint64_t(k.colour.b) | uint64_t(k.colour.g) << 16 | uint64_t(k.colour.r) << 32);
  const R fixedColourBytes =
      V::Set32(uint32_t(k.colour.b) | uint32_t(k.colour.g) << 8 | uint32_t(k.colour.r) << 16);
  const R op = V::Set16(k.opacity);
  const R alphaBytes = V::Set32(0xFF000000u), colourMask = V::Set32(0x00FFFFFFu);
  const R replacement = V::Set32(uint32_t(k.alphaValue) << 24);
  const R ones = Ones<V>();
  const R heldOpaque = V::Or(fixedColourBytes, alphaBytes), c255x32 = V::Set32(255);
  const bool fullOpacity = k.opacity == 255;
  // The alpha a under coverage c, one per 32-bit lane: max(a, op by c). At full opacity the rise
  // is c itself, and c + mul(a, 255 - c) >= a + c - c (the product rounded from a - a c / 255,
  // at least a - c), so no max is needed.
  const auto RiseAlpha = [&](R a, R cl) PIXEL_LANES_INLINE_LAMBDA {
    const R kept = Mul255V<V>(a, V::Sub16(c255x32, cl));
    if (fullOpacity) return V::Add16(cl, kept);
    return V::Max16(a, V::Add16(Mul255V<V>(op, cl), kept));
  };
  // An opaque buffer holding the colour (the inside of a stroke once a dab has passed) stays as it
  // is under any coverage: mixing the colour with itself keeps it and the alpha cannot rise above
  // 255. Its weight is 255, or 255 - mask where there is one; the store sees a constant weight
  // without a mask and folds to its full-weight case.
  const bool mayHold = colours == nullptr;
  for (int32_t j = 0; j < rows; ++j) {
    const WalkRow row = next(j);
    uint8_t* const buffer = row.buffer;
    const uint8_t* const cover = row.cover;
    const uint8_t* const maskInv = kPlain ? nullptr : row.maskInv;
    // One register of pixels from the buffer's b, to be stored with put.
    const auto step = [&](R b, int32_t x, int32_t r, auto put) PIXEL_LANES_INLINE_LAMBDA {
      R c;
      bool noCover, fullCover;
      if constexpr (kCoverBytes) {
        const CoverBytes<V> raw(cover + x);
        c = raw.Slots(), noCover = raw.None(), fullCover = raw.All();
      } else {
        c = V::Load(cover + 4 * x);
        noCover = V::NoneUnder(c, ones), fullCover = V::AllUnder(c, ones);
      }
      R colourBytes = fixedColourBytes, colour0 = fixedColour, colour1 = fixedColour;
      if (colours) {
        colourBytes = V::Load(colours + 4 * x);
        colour0 = V::Lo8(colourBytes), colour1 = V::Hi8(colourBytes);
      }
      R nb = b;
      if (noCover) {
        // No coverage: the buffer stays. A clear one weighs 0 (with a mask too), which the store
        // folds to its own case.
        if (V::NoneUnder(b, ones)) {
          emit(x, r, replaceAlpha ? replacement : b, V::Zero(), std::false_type());
          return;
        }
      } else if (kPlain && ColourOrClear<V>(b, heldOpaque, colourMask, fixedColourBytes)) {
        // Every pixel holds the colour or is clear (a stroke's buffer but where strokes of other
        // colours left theirs): the colour stays, or comes outright where covered, and the alpha
        // rises to max(a, op by c), which keeps an uncovered pixel as it is. One branch-free form
        // for the partly covered registers of a row, whose mix of held, clear and full pixels the
        // forms below would take apart by tests; the store then knows each weight is the pixel's
        // alpha.
        const R a = V::template Srl32<24>(b), cl = V::template Srl32<24>(c);
        const R na = RiseAlpha(a, cl);
        // Under no coverage na is a, so a pixel holding the colour stays as it is. At SSE2 width,
        // where every operand the select keeps costs a copy, only a clear pixel under no coverage
        // keeps its bytes (zero), and every other takes the colour.
        const R held = V::Or(fixedColourBytes, V::template Sll32<24>(na));
        if constexpr (V::kPixels == 4)
          nb = V::Select(V::Eq32(V::Or(b, cl), V::Zero()), V::Zero(), held);
        else
          nb = V::Select(V::Eq32(cl, V::Zero()), b, held);
        put(nb);
        const R t = V::Or(na, V::template Sll32<8>(na));
        emit(x, r, nb, V::Or(t, V::template Sll32<16>(t)), OwnAlpha<V>{na, fixedColour});
        return;
      } else if (fullCover) {
        // Full coverage: the colour outright and the alpha max(a, op); at full opacity that is the
        // opaque colour, of weight 255 without a mask.
        if (fullOpacity && !maskInv && !colours) {
          put(heldOpaque);
          emit(x, r, replaceAlpha ? V::Select(alphaBytes, replacement, heldOpaque) : heldOpaque,
               ones, std::bool_constant<kPlain>());
          return;
        }
        const R a = V::PackBytes(V::Max16(V::Lo8(b), op), V::Max16(V::Hi8(b), op));
        nb = V::Select(alphaBytes, a, colourBytes);
        put(nb);
      } else if (V::Equal(V::And(b, colourMask), colourBytes)) {
        // The buffer holds the colour already (a stroke's buffer mostly does once a dab has
        // passed): mixing it with itself keeps it, so only the alpha moves, max(a, op by c). The
        // alphas and coverages one per 32-bit lane, four pixels to a register.
        const R a = V::template Srl32<24>(b), cl = V::template Srl32<24>(c);
        nb = V::Or(V::And(b, colourMask), V::template Sll32<24>(RiseAlpha(a, cl)));
        put(nb);
      } else if (V::AllUnder(b, alphaBytes)) {
        // An opaque buffer mixes once and stays opaque.
        const R c0 = V::Lo8(c), c1 = V::Hi8(c);
        const R m0 = V::Add16(Mul255V<V>(colour0, c0), Mul255V<V>(V::Lo8(b), Inv255V<V>(c0)));
        const R m1 = V::Add16(Mul255V<V>(colour1, c1), Mul255V<V>(V::Hi8(b), Inv255V<V>(c1)));
        nb = V::Or(V::PackBytes(m0, m1), alphaBytes);
        put(nb);
      } else if (V::NoneUnder(b, alphaBytes)) {
        // A clear buffer takes the colour outright where covered, and the alpha op by c.
        const R a = V::PackBytes(Mul255V<V>(op, V::Lo8(c)), Mul255V<V>(op, V::Hi8(c)));
        const R covered = V::Xor(V::Eq32(c, V::Zero()), ones);
        nb = V::Select(covered, V::Select(alphaBytes, a, colourBytes), b);
        put(nb);
      } else {
        nb = V::PackBytes(ColourPaintHalf<V>(V::Lo8(b), V::Lo8(c), colour0, op),
                          ColourPaintHalf<V>(V::Hi8(b), V::Hi8(c), colour1, op));
        put(nb);
      }
      R w;
      if (maskInv) {
        const R m = V::Load(maskInv + 4 * x);
        w = V::PackBytes(Mul255V<V>(V::template Broadcast16<3>(V::Lo8(nb)), V::Lo8(m)),
                         Mul255V<V>(V::template Broadcast16<3>(V::Hi8(nb)), V::Hi8(m)));
      } else {
        // The alpha byte into all four bytes of its pixel, by shifts (the multiplier is busy).
        const R a = V::template Srl32<24>(nb);
        const R t = V::Or(a, V::template Sll32<8>(a));
        w = V::Or(t, V::template Sll32<16>(t));
      }
      emit(x, r, replaceAlpha ? V::Select(alphaBytes, replacement, nb) : nb, w, std::false_type());
    };
    int32_t x = 0;
    for (; x + kStep <= n; x += kStep) {
      uint8_t* q = buffer + 4 * x;
      const R b = V::Load(q);
      if (mayHold && V::Equal(b, heldOpaque)) {
        if constexpr (kPlain) {
          // The constant itself, which the store then folds with its own.
          emit(x, kStep, heldOpaque, ones, std::true_type());
          continue;
        }
        const R p = replaceAlpha ? V::Select(alphaBytes, replacement, b) : b;
        if (maskInv)
          emit(x, kStep, p, V::Load(maskInv + 4 * x), std::false_type());
        else
          emit(x, kStep, p, ones, std::bool_constant<kPlain>());
        continue;
      }
      step(b, x, kStep, [q](R v) { V::Store(q, v); });
    }
    if (x < n) {
      // The last pixels in one more register over the chunk arrays' padding.
      uint8_t* q = buffer + 4 * x;
      const int32_t r = n - x;
      step(LoadFirst<V>(q, r), x, r, [q, r](R v) { StoreFirst<V>(q, v, r); });
    }
  }
}

// The walk, with a copy of its own for the common dab (no mask, no replaced alpha, one colour),
// where the compiler then drops every test of those.
template <class V, bool kCoverBytes, class Next, class Emit>
PIXEL_LANES_INLINE void ColourPaintWalk(bool masked, int32_t rows, int32_t n, const ColourPaint& k,
                                        Next next, Emit emit) {
  if (!masked && !k.replaceAlpha && !k.colours)
    ColourPaintWalkOf<V, true, kCoverBytes>(rows, n, k, next, emit);
  else
    ColourPaintWalkOf<V, false, kCoverBytes>(rows, n, k, next, emit);
}

template <class V>
int32_t ColourPaintRows(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                        uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k) {
  ColourPaintWalk<V, false>(
      maskInv != nullptr, 1, n, k,
      [&](int32_t) PIXEL_LANES_INLINE_LAMBDA {
        return WalkRow{buffer, cover, maskInv};
      },
      [&](int32_t x, int32_t, Reg<V> p, Reg<V> w, auto) PIXEL_LANES_INLINE_LAMBDA {
        V::Store(paint + 4 * x, p);
        V::Store(weight + 4 * x, w);
      });
  return n;
}

// Modes that can take the paint's part of the blend once for paint of one colour.
template <class Mode, class = void>
struct PaintOnce : std::false_type {};
template <class Mode>
struct PaintOnce<Mode, std::void_t<decltype(Mode::kPaintOnce)>>
    : std::bool_constant<Mode::kPaintOnce> {};

// Modes whose result over paint of one colour depends on the base only through its largest and
// smallest channel bytes (the hue from the paint, lightness and saturation or lightness alone from
// the base).
template <class Mode, class = void>
struct BaseByExtremes : std::false_type {};
template <class Mode>
struct BaseByExtremes<Mode, std::void_t<decltype(Mode::kBaseByExtremes)>>
    : std::bool_constant<Mode::kBaseByExtremes> {};

// For those modes, the colour bytes of the result over one paint colour by the base's largest
// (high byte of the index) and smallest channel bytes, filled in as pairs are met: an entry is
// the vector rule's own result, so the bytes are the rule's. An entry's alpha byte is the tag it
// was filled under (the result's own alpha is replaced by the paint's); a new paint colour takes
// a new tag, which empties the table without clearing it.
struct ExtremesTable {
  uint32_t paint = 0;  // the paint's colour bytes (alpha 0) the current tag's entries are for
  uint32_t tag = 0;    // 1 to 255 once in use; 0 matches the cleared entries
  uint32_t entries[1 << 16] = {};

  void Take(uint32_t colour) {
    if (tag != 0 && paint == colour) return;
    if (++tag == 256) {
      std::fill(std::begin(entries), std::end(entries), 0u);
      tag = 1;
    }
    paint = colour;
  }
};

// The calling thread's tables for Mode, fetched once a row: two, since a dab's rows alternate
// between the paint and the blank buffer's black where the tip leaves no paint; one set a thread,
// since rows run wherever their loop runs.
struct ExtremesTables {
  ExtremesTable table[2];
  int last = 0;

  ExtremesTable& For(uint32_t colour) {
    ExtremesTable& recent = table[last];
    if (recent.tag != 0 && recent.paint == colour) return recent;
    last = 1 - last;
    table[last].Take(colour);
    return table[last];
  }
};

template <class Mode>
ExtremesTables& ExtremesTablesFor() {
  static thread_local std::unique_ptr<ExtremesTables> tables;
  if (!tables) tables = std::make_unique<ExtremesTables>();
  return *tables;
}

// Whether the first n pixels (a multiple of 4) have one colour, whatever their alphas.
inline bool OneColour(const uint8_t* pixels, int32_t n) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i first = _mm_set1_epi32(
      int32_t(uint32_t(pixels[0]) | uint32_t(pixels[1]) << 8 | uint32_t(pixels[2]) << 16));
  __m128i differ = _mm_setzero_si128();
  for (int32_t x = 0; x < n; x += 4)
    differ = _mm_or_si128(
        differ,
        _mm_xor_si128(first, _mm_and_si128(colour, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                       pixels + 4 * x)))));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
}

// Whether the pixels of p have one colour, whatever their alphas, and that colour (alpha 0).
template <class V>
PIXEL_LANES_INLINE bool OneColourRegister(Reg<V> p, uint32_t& colour) {
  if constexpr (V::kPixels == 4) {
    const __m128i c = _mm_and_si128(p, _mm_set1_epi32(0x00FFFFFF));
    colour = uint32_t(_mm_cvtsi128_si32(c));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(c, _mm_shuffle_epi32(c, 0))) == 0xFFFF;
#if defined(__AVX2__)
  } else {
    const __m256i c = _mm256_and_si256(p, _mm256_set1_epi32(0x00FFFFFF));
    const __m128i first = _mm256_castsi256_si128(c);
    colour = uint32_t(_mm_cvtsi128_si32(first));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(c, _mm256_broadcastd_epi32(first))) == -1;
#endif
  }
}

// The entries of the base pixels o by their extremes (alpha bytes the tag); pairs not yet met
// under the tag take compute()'s pixels, which fill their entries.
template <class V, class Compute>
PIXEL_LANES_INLINE Reg<V> ExtremesLookup(ExtremesTable& table, Reg<V> o, Compute compute) {
  using R = Reg<V>;
  uint32_t* entries = table.entries;
  uint32_t index[V::kPixels];
  R got;
  if constexpr (V::kPixels == 4) {
    const __m128i g = _mm_srli_epi32(o, 8), r = _mm_srli_epi32(o, 16), low = _mm_set1_epi32(0xFF);
    const __m128i mx = _mm_and_si128(_mm_max_epu8(_mm_max_epu8(o, g), r), low);
    const __m128i mn = _mm_and_si128(_mm_min_epu8(_mm_min_epu8(o, g), r), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm_or_si128(_mm_slli_epi32(mx, 8), mn));
    got = _mm_setr_epi32(int(entries[index[0]]), int(entries[index[1]]), int(entries[index[2]]),
                         int(entries[index[3]]));
    const __m128i stale = _mm_xor_si128(_mm_srli_epi32(got, 24), _mm_set1_epi32(int(table.tag)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(stale, _mm_setzero_si128())) == 0xFFFF) return got;
#if defined(__AVX2__)
  } else {
    const __m256i g = _mm256_srli_epi32(o, 8), r = _mm256_srli_epi32(o, 16),
                  low = _mm256_set1_epi32(0xFF);
    const __m256i mx = _mm256_and_si256(_mm256_max_epu8(_mm256_max_epu8(o, g), r), low);
    const __m256i mn = _mm256_and_si256(_mm256_min_epu8(_mm256_min_epu8(o, g), r), low);
    const __m256i at = _mm256_or_si256(_mm256_slli_epi32(mx, 8), mn);
    got = _mm256_i32gather_epi32(reinterpret_cast<const int*>(entries), at, 4);
    const __m256i stale =
        _mm256_xor_si256(_mm256_srli_epi32(got, 24), _mm256_set1_epi32(int(table.tag)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(stale, _mm256_setzero_si256())) == -1) return got;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index), at);
#endif
  }
  got = V::Or(V::And(compute(), V::Set32(0x00FFFFFFu)), V::Set32(table.tag << 24));
  uint32_t made[V::kPixels];
  V::Store(reinterpret_cast<uint8_t*>(made), got);
  for (int i = 0; i < V::kPixels; ++i) entries[index[i]] = made[i];
  return got;
}

// The blend over the chunk, in place in the paint pixels. Colour-only modes keep the paint's alpha.
template <class V, class Mode>
int32_t BlendRows(uint8_t* paint, const uint8_t* base, int32_t n) {
  using R = Reg<V>;
  constexpr int32_t kStep = V::kPixels;
  int32_t x = 0;
  if constexpr (Mode::kHasVector) {
    const R alphaBytes = V::Set32(0xFF000000u);
    if constexpr (BaseByExtremes<Mode>::value && (V::kPixels == 4 || V::kPixels == 8)) {
      // A register of paint of one colour takes its results from that colour's table; a register
      // of several colours (the edge of the paint) the rule itself.
      ExtremesTables& tables = ExtremesTablesFor<Mode>();
      const int32_t whole = n / kStep * kStep;
      for (; x < whole; x += kStep) {
        const R p = V::Load(paint + 4 * x), o = V::Load(base + 4 * x);
        auto rule = [&]() PIXEL_LANES_INLINE_LAMBDA {
          return V::PackBytes(Mode::template Vector<V>(V::Lo8(p), V::Lo8(o)),
                              Mode::template Vector<V>(V::Hi8(p), V::Hi8(o)));
        };
        uint32_t colour;
        const R r = OneColourRegister<V>(p, colour) ? ExtremesLookup<V>(tables.For(colour), o, rule)
                                                    : rule();
        V::Store(paint + 4 * x, V::Select(alphaBytes, p, r));
      }
    } else if constexpr (PaintOnce<Mode>::value && (V::kPixels == 4 || V::kPixels == 8)) {
      static_assert(Mode::kColourOnly, "the paint's alpha is kept");
      const int32_t whole = n / kStep * kStep;
      // T: the lane set of half a register's pixels.
      auto overPaint = [&](auto lanes) PIXEL_LANES_INLINE_LAMBDA {
        using T = decltype(lanes);
        const auto components = Mode::template PaintComponents<T>(V::Lo8(V::Load(paint)));
        for (; x < whole; x += kStep) {
          const R p = V::Load(paint + 4 * x), o = V::Load(base + 4 * x);
          const R r = V::PackBytes(Mode::template LanesOverPaint<T>(components, V::Lo8(o)),
                                   Mode::template LanesOverPaint<T>(components, V::Hi8(o)));
          V::Store(paint + 4 * x, V::Select(alphaBytes, p, r));
        }
      };
      if (whole > 0 && OneColour(paint, whole)) {
        if constexpr (V::kPixels == 4) {
          overPaint(pixel::lanes::Pair{});
#if defined(__AVX2__)
        } else {
          overPaint(pixel::lanes::Four{});
#endif
        }
      }
    }
    const auto step = [&](uint8_t* pp, const uint8_t* op) {
      const R p = V::Load(pp), o = V::Load(op);
      R r = V::PackBytes(Mode::template Vector<V>(V::Lo8(p), V::Lo8(o)),
                         Mode::template Vector<V>(V::Hi8(p), V::Hi8(o)));
      if constexpr (Mode::kColourOnly) r = V::Select(alphaBytes, p, r);
      V::Store(pp, r);
    };
    for (; x + kStep <= n; x += kStep) step(paint + 4 * x, base + 4 * x);
    if (x < n) {
      const R p = V::Load(paint + 4 * x), o = LoadFirst<V>(base + 4 * x, n - x);
      R r = V::PackBytes(Mode::template Vector<V>(V::Lo8(p), V::Lo8(o)),
                         Mode::template Vector<V>(V::Hi8(p), V::Hi8(o)));
      if constexpr (Mode::kColourOnly) r = V::Select(alphaBytes, p, r);
      V::Store(paint + 4 * x, r);
      x = n;
    }
  }
  return x;
}

// The composite rule of the Over family (PixelStore.h) over a register of pixels.
template <class V, uint32_t kBytes, store::AlphaFrom kFrom, store::Outright kOut>
PIXEL_LANES_INLINE Reg<V> OverStep(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w) {
  using R = Reg<V>;
  if (V::NoneUnder(w, Ones<V>())) return o;
  const R alphaBytes = V::Set32(0xFF000000u);
  const R f = kFrom == store::AlphaFrom::kPaint ? p : kFrom == store::AlphaFrom::kBase ? o : d;
  if (V::AllUnder(w, Ones<V>()) && V::AllUnder(f, alphaBytes)) {
    // Full weight under an opaque alpha source: K from the paint, alpha 255 (all of the paint
    // where K is every colour byte).
    if constexpr (kBytes == store::kRgb) return V::Or(p, alphaBytes);
    return V::Or(V::Select(ColourBytes<V, kBytes>(), p, o), alphaBytes);
  }
  const R zero = V::Zero(), c255 = V::Set16(255);
  const R p0 = V::Lo8(p), p1 = V::Hi8(p), o0 = V::Lo8(o), o1 = V::Hi8(o);
  // The effective alpha a = mul(f.a, w) once per pixel (a weight fills its slot, so its low byte
  // is w), then in every lane of its pixel.
  R a0, a1;
  V::SpreadLow(Mul255V<V>(V::template Srl32<24>(f), V::And(w, V::Set32(0xFF))), a0, a1);
  if (kOut != store::Outright::kClearPaint && V::AllUnder(o, alphaBytes)) {
    // Over an opaque base A is 255, the premultiply keeps O and t is the byte: mul(P, a) +
    // mul(O, 255 - a), which gives O at a = 0 and P at a = 255 by itself.
    const R t = V::PackBytes(V::Add16(Mul255V<V>(p0, a0), Mul255V<V>(o0, Inv255V<V>(a0))),
                             V::Add16(Mul255V<V>(p1, a1), Mul255V<V>(o1, Inv255V<V>(a1))));
    return V::Or(V::Select(ColourBytes<V, kBytes>(), t, o), alphaBytes);
  }
  const R oa0 = V::template Broadcast16<3>(o0), oa1 = V::template Broadcast16<3>(o1);
  const R inv0 = Inv255V<V>(a0), inv1 = Inv255V<V>(a1);
  const R rA0 = V::Add16(a0, Mul255V<V>(oa0, inv0)), rA1 = V::Add16(a1, Mul255V<V>(oa1, inv1));
  R t0 = V::Add16(Mul255V<V>(p0, a0), Mul255V<V>(Mul255V<V>(o0, oa0), inv0));
  R t1 = V::Add16(Mul255V<V>(p1, a1), Mul255V<V>(Mul255V<V>(o1, oa1), inv1));
  // Over an opaque base the result alpha is 255 and t is the byte itself.
  if (!(V::Equal(rA0, c255) && V::Equal(rA1, c255))) DivideByAlpha<V>(t0, t1, rA0, rA1);
  const R bytes = BytesMask<V, kBytes>(), alpha = LaneMaskV<V, 3>();
  R r0 = V::Select(alpha, rA0, V::Select(bytes, t0, o0));
  R r1 = V::Select(alpha, rA1, V::Select(bytes, t1, o1));
  if constexpr (kOut != store::Outright::kNone) {
    const R g0 = kOut == store::Outright::kClearPaint ? p0 : o0;
    const R g1 = kOut == store::Outright::kClearPaint ? p1 : o1;
    const R c0 = V::Eq16(V::template Broadcast16<3>(g0), zero);
    const R c1 = V::Eq16(V::template Broadcast16<3>(g1), zero);
    r0 = V::Select(c0, V::Select(alpha, a0, V::Select(bytes, p0, o0)), r0);
    r1 = V::Select(c1, V::Select(alpha, a1, V::Select(bytes, p1, o1)), r1);
  }
  r0 = V::Select(V::Eq16(a0, zero), o0, r0);
  r1 = V::Select(V::Eq16(a1, zero), o1, r1);
  return V::PackBytes(r0, r1);
}

// OverStep where each weight is its paint pixel's alpha: over an opaque base its form needs no
// test of the weights, as it gives O at alpha 0 and P at 255 by itself. The alphas and the colour
// come from the walk (OwnAlpha): where a pixel is clear its alpha is 0, which gives O whatever
// its colour.
template <class V, uint32_t kBytes, store::AlphaFrom kFrom, store::Outright kOut>
PIXEL_LANES_INLINE Reg<V> OverOwnAlpha(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w, OwnAlpha<V> own) {
  using R = Reg<V>;
  const R alphaBytes = V::Set32(0xFF000000u);
  if (kFrom == store::AlphaFrom::kPaint && kOut != store::Outright::kClearPaint &&
      V::AllUnder(o, alphaBytes)) {
    R a0, a1;
    V::SpreadLow(Mul255V<V>(own.alpha, own.alpha), a0, a1);
    const R t =
        V::PackBytes(V::Add16(Mul255V<V>(own.colour, a0), Mul255V<V>(V::Lo8(o), Inv255V<V>(a0))),
                     V::Add16(Mul255V<V>(own.colour, a1), Mul255V<V>(V::Hi8(o), Inv255V<V>(a1))));
    if constexpr (kBytes == store::kRgb) return V::Or(t, alphaBytes);
    return V::Or(V::Select(ColourBytes<V, kBytes>(), t, o), alphaBytes);
  }
  return OverStep<V, kBytes, kFrom, kOut>(p, o, d, w);
}

// OverStep at weight 255 of opaque paint pixels: where the effective alpha is the paint's, it is
// 255 and K comes from the paint.
template <class V, uint32_t kBytes, store::AlphaFrom kFrom, store::Outright kOut>
PIXEL_LANES_INLINE Reg<V> OverFull(Reg<V> p, Reg<V> o, Reg<V> d) {
  if constexpr (kFrom != store::AlphaFrom::kPaint) {
    return OverStep<V, kBytes, kFrom, kOut>(p, o, d, Ones<V>());
  } else {
    const Reg<V> alphaBytes = V::Set32(0xFF000000u);
    if constexpr (kBytes == store::kRgb) return V::Or(p, alphaBytes);
    return V::Or(V::Select(ColourBytes<V, kBytes>(), p, o), alphaBytes);
  }
}

// The Mix family: the bytes of kBytes (and alpha, from P.a or 255 - P.a, when kAlpha is 1 or 2)
// mixed from the base toward the paint by the weight, the rest from D; weight 0 keeps D.
template <class V, uint32_t kBytes, int kAlpha>
PIXEL_LANES_INLINE Reg<V> MixStep(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w) {
  using R = Reg<V>;
  if (V::NoneUnder(w, Ones<V>())) return d;
  const R alphaBytes = V::Set32(0xFF000000u);
  if (V::AllUnder(w, Ones<V>())) {
    const R q = kAlpha == 1 ? V::Xor(p, alphaBytes) : p;  // 255 - P.a
    const R bytes = ColourBytes<V, kBytes>();
    return V::Select(kAlpha != 0 ? V::Or(bytes, alphaBytes) : bytes, q, d);
  }
  const R zero = V::Zero();
  const R alpha = LaneMaskV<V, 3>();
  const R write = kAlpha != 0 ? V::Or(BytesMask<V, kBytes>(), alpha) : BytesMask<V, kBytes>();
  auto half = [&](R ph, R oh, R dh, R wh) {
    if constexpr (kAlpha == 1) ph = V::Select(alpha, Inv255V<V>(ph), ph);
    const R m = V::Add16(Mul255V<V>(ph, wh), Mul255V<V>(oh, Inv255V<V>(wh)));
    return V::Select(V::Eq16(wh, zero), dh, V::Select(write, m, dh));
  };
  return V::PackBytes(half(V::Lo8(p), V::Lo8(o), V::Lo8(d), V::Lo8(w)),
                      half(V::Hi8(p), V::Hi8(o), V::Hi8(d), V::Hi8(w)));
}

// MixStep where each weight is its paint pixel's alpha and the walk gives the alphas and the
// colour (OwnAlpha): for the modes that keep D's alpha, the weights widened from the alphas, the
// colour taken as it is, and D kept by one select of bytes (where the weight is 0 and outside
// kBytes), so that D is never widened.
template <class V, uint32_t kBytes, int kAlpha>
PIXEL_LANES_INLINE Reg<V> MixOwnAlpha(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w, OwnAlpha<V> own) {
  if constexpr (kAlpha != 0) {
    return MixStep<V, kBytes, kAlpha>(p, o, d, w);
  } else {
    using R = Reg<V>;
    const R zero = V::Zero();
    const R clear = V::Eq32(own.alpha, zero);
    if (AllSet<V>(clear)) return d;
    const R bytes = ColourBytes<V, kBytes>();
    if (AllSet<V>(V::Eq32(own.alpha, V::Set32(255)))) return V::Select(bytes, p, d);
    R w0, w1;
    V::SpreadLow(own.alpha, w0, w1);
    const R m =
        V::PackBytes(V::Add16(Mul255V<V>(own.colour, w0), Mul255V<V>(V::Lo8(o), Inv255V<V>(w0))),
                     V::Add16(Mul255V<V>(own.colour, w1), Mul255V<V>(V::Hi8(o), Inv255V<V>(w1))));
    return V::Select(V::Select(clear, zero, bytes), m, d);
  }
}

// The vector step of each store kind that has one.
template <class V, PixelStore kKind>
struct StoreVector {
  static constexpr bool kHas = false;
  static Reg<V> Step(Reg<V>, Reg<V>, Reg<V> d, Reg<V>) { return d; }
  static Reg<V> Full(Reg<V>, Reg<V>, Reg<V> d) { return d; }
  static Reg<V> Own(Reg<V>, Reg<V>, Reg<V> d, Reg<V>, OwnAlpha<V>) { return d; }
};
#define DAB_OVER_VECTOR(kind, bytes, from, out)                                               \
  template <class V>                                                                          \
  struct StoreVector<V, PixelStore::kind> {                                                   \
    static constexpr bool kHas = true;                                                        \
    PIXEL_LANES_INLINE static Reg<V> Step(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w) {           \
      return OverStep<V, bytes, store::AlphaFrom::from, store::Outright::out>(p, o, d, w);    \
    }                                                                                         \
    PIXEL_LANES_INLINE static Reg<V> Full(Reg<V> p, Reg<V> o, Reg<V> d) {                     \
      return OverFull<V, bytes, store::AlphaFrom::from, store::Outright::out>(p, o, d);       \
    }                                                                                         \
    PIXEL_LANES_INLINE static Reg<V> Own(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w,              \
                                         OwnAlpha<V> own) {                                   \
      return OverOwnAlpha<V, bytes, store::AlphaFrom::from, store::Outright::out>(p, o, d, w, \
                                                                                  own);       \
    }                                                                                         \
  };
DAB_OVER_VECTOR(kOverRgb, store::kRgb, kPaint, kNone)
DAB_OVER_VECTOR(kOverRgbPreserve, store::kRgb, kDestination, kClearPaint)
DAB_OVER_VECTOR(kOverRed, store::kR, kPaint, kClearBase)
DAB_OVER_VECTOR(kOverGreen, store::kG, kPaint, kClearBase)
DAB_OVER_VECTOR(kOverBlue, store::kB, kPaint, kClearBase)
DAB_OVER_VECTOR(kOverRedPreserve, store::kR, kBase, kNone)
DAB_OVER_VECTOR(kOverGreenPreserve, store::kG, kBase, kNone)
DAB_OVER_VECTOR(kOverBluePreserve, store::kB, kBase, kNone)
#undef DAB_OVER_VECTOR
#define DAB_MIX_VECTOR(kind, bytes, alpha)                                          \
  template <class V>                                                                \
  struct StoreVector<V, PixelStore::kind> {                                         \
    static constexpr bool kHas = true;                                              \
    PIXEL_LANES_INLINE static Reg<V> Step(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w) { \
      return MixStep<V, bytes, alpha>(p, o, d, w);                                  \
    }                                                                               \
    PIXEL_LANES_INLINE static Reg<V> Full(Reg<V> p, Reg<V> o, Reg<V> d) {           \
      return MixStep<V, bytes, alpha>(p, o, d, Ones<V>());                          \
    }                                                                               \
    PIXEL_LANES_INLINE static Reg<V> Own(Reg<V> p, Reg<V> o, Reg<V> d, Reg<V> w,    \
                                         OwnAlpha<V> own) {                         \
      return MixOwnAlpha<V, bytes, alpha>(p, o, d, w, own);                         \
    }                                                                               \
  };
DAB_MIX_VECTOR(kMixRgb, store::kRgb, 0)
DAB_MIX_VECTOR(kMixRgba, store::kRgb, 1)
DAB_MIX_VECTOR(kMixRgbaErase, store::kRgb, 2)
DAB_MIX_VECTOR(kMixRed, store::kR, 0)
DAB_MIX_VECTOR(kMixGreen, store::kG, 0)
DAB_MIX_VECTOR(kMixBlue, store::kB, 0)
DAB_MIX_VECTOR(kMixAlpha, 0, 2)
#undef DAB_MIX_VECTOR

template <class V, PixelStore kKind>
int32_t StoreRows(const uint8_t* paint, const uint8_t* base, uint8_t* dest, const uint8_t* weight,
                  int32_t n) {
  constexpr int32_t kStep = V::kPixels;
  int32_t x = 0;
  if constexpr (StoreVector<V, kKind>::kHas) {
    for (; x + kStep <= n; x += kStep)
      V::Store(dest + 4 * x,
               StoreVector<V, kKind>::Step(V::Load(paint + 4 * x), V::Load(base + 4 * x),
                                           V::Load(dest + 4 * x), V::Load(weight + 4 * x)));
    if (x < n) {
      const int32_t r = n - x;
      StoreFirst<V>(
          dest + 4 * x,
          StoreVector<V, kKind>::Step(V::Load(paint + 4 * x), LoadFirst<V>(base + 4 * x, r),
                                      LoadFirst<V>(dest + 4 * x, r), V::Load(weight + 4 * x)),
          r);
      x = n;
    }
  }
  return x;
}

// The paint and store stages in one pass over a dab's rows, for a mode without a blend (Normal):
// each register of paint pixels and weights goes to the store while still in registers. The base
// and destination of a register are read before it is written, as in the store row, so a base
// that is the destination itself gives the same bytes. Nothing for a store without a vector form.
template <class V, PixelStore kKind>
void ColourPaintStoreDabOf(const PaintStoreDab& dab, const ColourPaint& k) {
  if constexpr (StoreVector<V, kKind>::kHas) {
    // Held apart from dab, which the frames' stores could alias.
    uint8_t* const buffer = dab.buffer;
    const uint8_t* const base = dab.base;
    uint8_t* const dest = dab.dest;
    const int64_t rowBytes = dab.rowBytes;
    uint8_t* const cover = dab.cover;
    uint8_t* const maskInv = dab.maskInv;
    const auto fill = dab.fill;
    const void* const loop = dab.loop;
    const uint8_t* const coverRows = maskInv ? nullptr : dab.coverRows;
    const int64_t coverStep = dab.coverStep;
    int64_t at = 0;  // the row's first byte in the frames
    ColourPaintWalk<V, true>(
        maskInv != nullptr, dab.rows, dab.n, k,
        [&](int32_t j) PIXEL_LANES_INLINE_LAMBDA {
          at = j * rowBytes;
          if (coverRows) return WalkRow{buffer + at, coverRows + j * coverStep, nullptr};
          fill(loop, j, cover, maskInv);
          return WalkRow{buffer + at, cover, maskInv};
        },
        [&](int32_t x, int32_t r, Reg<V> p, Reg<V> w, auto full) PIXEL_LANES_INLINE_LAMBDA {
          using Store = StoreVector<V, kKind>;
          uint8_t* d = dest + at + 4 * x;
          const uint8_t* o = base + at + 4 * x;
          constexpr bool kOwn = std::is_same_v<decltype(full), OwnAlpha<V>>;
          if (r == V::kPixels) {
            if constexpr (kOwn)
              V::Store(d, Store::Own(p, V::Load(o), V::Load(d), w, full));
            else if constexpr (decltype(full)::value)
              V::Store(d, Store::Full(p, V::Load(o), V::Load(d)));
            else
              V::Store(d, Store::Step(p, V::Load(o), V::Load(d), w));
          } else if constexpr (kOwn) {
            StoreFirst<V>(d, Store::Own(p, LoadFirst<V>(o, r), LoadFirst<V>(d, r), w, full), r);
          } else {
            StoreFirst<V>(d, Store::Step(p, LoadFirst<V>(o, r), LoadFirst<V>(d, r), w), r);
          }
        });
  } else {
    (void)dab, (void)k;
  }
}

// The sampled loops' rows. The samples, colours and weights are chunk arrays, whose padding takes
// the last register whole; the frames are read and written under a mask there.
template <class V, bool kReverse>
int32_t SplitSampleRows(uint8_t* samples, uint8_t* colours, int32_t n) {
  const Reg<V> colourBytes = V::Set32(0x00FFFFFFu);
  for (int32_t x = 0; x < n; x += V::kPixels) {
    Reg<V> v = V::Load(samples + 4 * x);
    if constexpr (kReverse) {
      v = V::ReverseBytes(v);
      V::Store(samples + 4 * x, v);
    }
    V::Store(colours + 4 * x, V::And(v, colourBytes));
  }
  return n;
}

template <class V>
int32_t WeighBySampleRows(uint8_t* weight, const uint8_t* samples, int32_t n) {
  for (int32_t x = 0; x < n; x += V::kPixels) {
    const Reg<V> w = V::Load(weight + 4 * x), s = V::Load(samples + 4 * x);
    V::Store(weight + 4 * x,
             V::PackBytes(Mul255V<V>(V::Lo8(w), V::template Broadcast16<3>(V::Lo8(s))),
                          Mul255V<V>(V::Hi8(w), V::template Broadcast16<3>(V::Hi8(s)))));
  }
  return n;
}

// Every lane as the alpha's: mul(O, 255 - w) + mul(S, w) gives S at w = 255 by itself, so only
// w = 0 (D's alpha) needs a select.
template <class V>
PIXEL_LANES_INLINE Reg<V> SampleAlphaStep(Reg<V> r, Reg<V> d, Reg<V> o, Reg<V> s, Reg<V> w) {
  using R = Reg<V>;
  const R w0 = V::Lo8(w), w1 = V::Hi8(w);
  const R m0 = V::Add16(Mul255V<V>(V::Lo8(o), Inv255V<V>(w0)), Mul255V<V>(V::Lo8(s), w0));
  const R m1 = V::Add16(Mul255V<V>(V::Hi8(o), Inv255V<V>(w1)), Mul255V<V>(V::Hi8(s), w1));
  const R a = V::SelectZero32(w, d, V::PackBytes(m0, m1));
  return V::Select(V::Set32(0xFF000000u), a, r);
}

template <class V>
int32_t SampleAlphaRows(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                        const uint8_t* samples, const uint8_t* weight, int32_t n,
                        bool baseInChunk) {
  constexpr int32_t kStep = V::kPixels;
  int32_t x = 0;
  for (; x + kStep <= n; x += kStep)
    V::Store(dest + 4 * x, SampleAlphaStep<V>(V::Load(dest + 4 * x), V::Load(before + 4 * x),
                                              V::Load(base + 4 * x), V::Load(samples + 4 * x),
                                              V::Load(weight + 4 * x)));
  if (x < n) {
    const int32_t r = n - x;
    const Reg<V> o = baseInChunk ? V::Load(base + 4 * x) : LoadFirst<V>(base + 4 * x, r);
    StoreFirst<V>(dest + 4 * x,
                  SampleAlphaStep<V>(LoadFirst<V>(dest + 4 * x, r), V::Load(before + 4 * x), o,
                                     V::Load(samples + 4 * x), V::Load(weight + 4 * x)),
                  r);
  }
  return n;
}

}  // namespace
}  // namespace wide
#endif

}  // namespace dab
