// The eighteen brush blend modes: x = BrushBlend(p, o), the paint pixel p (the upper layer) over
// the base pixel o, byte by byte. A mode is a struct naming its alpha by its base: AlphaIncluded
// (the alpha byte is blended like the colour bytes: Normal to Screen) or ColourOnly (x.a = p.a:
// Difference on, the HLS modes too). Byte-wise modes give Channel(p, o) and, where one exists, a
// vector form over 16-bit lanes (Vector<V>); the HLS modes give Blend themselves, in floating
// point, and a vector form of the same operations.
#pragma once

#include <cstdint>

#include "pixel/common/HlsLanes.h"
#include "pixel/common/Lanes.h"
#include "pixel/common/PixelFormats.h"
#include "pixel/dab/PixelStore.h"

namespace dab {

#if PIXEL_LANES_SSE2
using pixel::lanes::Inv255V;
using pixel::lanes::Mul255V;
using pixel::lanes::Reg;
using pixel::lanes::UnpremultiplyV;
#endif

template <class Rule>
struct AlphaIncluded {
  static constexpr bool kColourOnly = false;
  static constexpr bool kHasVector = true;
  static PixelBGRA8 Blend(PixelBGRA8 p, PixelBGRA8 o) {
    return {uint8_t(Rule::Channel(p.b, o.b)), uint8_t(Rule::Channel(p.g, o.g)),
            uint8_t(Rule::Channel(p.r, o.r)), uint8_t(Rule::Channel(p.a, o.a))};
  }
};

template <class Rule>
struct ColourOnly {
  static constexpr bool kColourOnly = true;
  static constexpr bool kHasVector = true;
  static PixelBGRA8 Blend(PixelBGRA8 p, PixelBGRA8 o) {
    return {uint8_t(Rule::Channel(p.b, o.b)), uint8_t(Rule::Channel(p.g, o.g)),
            uint8_t(Rule::Channel(p.r, o.r)), p.a};
  }
};

struct Normal : AlphaIncluded<Normal> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t) { return p; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V>) {
    return p;
  }
#endif
};

struct Lighter : AlphaIncluded<Lighter> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return p > o ? p : o; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Max16(p, o);
  }
#endif
};

struct Darker : AlphaIncluded<Darker> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return p < o ? p : o; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Min16(p, o);
  }
#endif
};

struct Add : AlphaIncluded<Add> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return pixel::Min255(o + p); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Min16(V::Add16(o, p), V::Set16(255));
  }
#endif
};

// Base minus paint.
struct Subtract : AlphaIncluded<Subtract> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return o > p ? o - p : 0; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Max16(V::Sub16(o, p), V::Zero());
  }
#endif
};

struct Multiply : AlphaIncluded<Multiply> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return Mul255(o, p); }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return Mul255V<V>(o, p);
  }
#endif
};

struct Screen : AlphaIncluded<Screen> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    return 255 - Mul255(255 - o, 255 - p);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return Inv255V<V>(Mul255V<V>(Inv255V<V>(o), Inv255V<V>(p)));
  }
#endif
};

struct Difference : ColourOnly<Difference> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) { return p > o ? p - o : o - p; }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Sub16(V::Max16(p, o), V::Min16(p, o));
  }
#endif
};

struct Exclusion : ColourOnly<Exclusion> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    return pixel::Min255(Mul255(255 - o, p) + Mul255(o, 255 - p));
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return V::Min16(V::Add16(Mul255V<V>(Inv255V<V>(o), p), Mul255V<V>(o, Inv255V<V>(p))),
                    V::Set16(255));
  }
#endif
};

struct SoftLight : ColourOnly<SoftLight> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    return pixel::Min255(Mul255(o, o) + 2 * Mul255(p, Mul255(o, 255 - o)));
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    const Reg<V> t = Mul255V<V>(p, Mul255V<V>(o, Inv255V<V>(o)));
    return V::Min16(V::Add16(Mul255V<V>(o, o), V::Add16(t, t)), V::Set16(255));
  }
#endif
};

// Branches on the paint byte; 2 p o stays below 2 x 127 x 255 in the lower branch and
// 2 (255 - p)(255 - o) within the same bound in the upper one, inside Div255's range.
struct HardLight : ColourOnly<HardLight> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    return p < 128 ? Div255(2 * p * o) : 255 - Div255(2 * (255 - p) * (255 - o));
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    using pixel::lanes::Div255V;
    const Reg<V> lower = Div255V<V>(V::MulLo16(V::Add16(p, p), o));
    const Reg<V> ip = Inv255V<V>(p);
    const Reg<V> upper = Inv255V<V>(Div255V<V>(V::MulLo16(V::Add16(ip, ip), Inv255V<V>(o))));
    return V::Select(V::Lt16(p, V::Set16(128)), lower, upper);
  }
#endif
};

// Branches on the base byte. The upper branch adds (2 p - 255)(255 - o) / 256, truncated toward
// zero; the product lies within +-255 x 127, so it fits a signed 16-bit lane, and o + q stays
// within 2 to 254, so the clamp at 0 never acts.
struct Overlay : ColourOnly<Overlay> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    if (o < 128) return Div255(2 * o * p);
    const int32_t v = (2 * int32_t(p) - 255) * (255 - int32_t(o)) / 256 + int32_t(o);
    return v < 0 ? 0 : uint32_t(v);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    using pixel::lanes::Div255V;
    const Reg<V> lower = Div255V<V>(V::MulLo16(V::Add16(o, o), p));
    const Reg<V> v = V::MulLo16(V::Sub16(V::Add16(p, p), V::Set16(255)), Inv255V<V>(o));
    // Toward zero: a negative product is raised by 255 before the arithmetic shift.
    const Reg<V> bias = V::And(V::Lt16(v, V::Zero()), V::Set16(255));
    const Reg<V> upper = V::Add16(o, V::template Srai16<8>(V::Add16(v, bias)));
    return V::Select(V::Lt16(o, V::Set16(128)), lower, upper);
  }
#endif
};

// min(255, 256 o / (255 - p)) is Unpremultiply(o, 255 - p), whose divisor 0 gives 255 over o > 0
// and 0 over o = 0, the mode's own rule at p = 255; p = 0 (divisor 255) keeps o.
struct ColorDodge : ColourOnly<ColorDodge> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    if (p == 255) return o > 0 ? 255 : 0;
    if (p == 0) return o;
    return pixel::Min255((256 * o) / (255 - p));
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return UnpremultiplyV<V>(o, Inv255V<V>(p));
  }
#endif
};

// 255 - Unpremultiply(255 - o, p) likewise: divisor 0 gives 255 unless o = 255, divisor 255 keeps
// o.
struct ColorBurn : ColourOnly<ColorBurn> {
  static constexpr uint32_t Channel(uint32_t p, uint32_t o) {
    if (p == 0) return o == 255 ? 255 : 0;
    if (p == 255) return o;
    return 255 - pixel::Min255((256 * (255 - o)) / p);
  }
#if PIXEL_LANES_SSE2
  template <class V>
  static Reg<V> Vector(Reg<V> p, Reg<V> o) {
    return Inv255V<V>(UnpremultiplyV<V>(Inv255V<V>(o), p));
  }
#endif
};

// The HLS double hexcone as the colour, pencil and blur/sharpen loops compute it: hue in sixths of
// a turn (0 red, 2 green, 4 blue), lightness and saturation 0 to 1. Bytes are scaled by the float
// nearest 1/255, so that a channel passed through comes back as its own byte after the truncating
// * 255; m1 and m2 are rounded to float as well.
struct Hls {
  double h, l, s;
};
Hls RgbToHls(PixelBGRA8 x);
// The channels at hue h (0 to 6, in sextants) between the low and high levels m1 and m2, with
// e = m2 - m1 as the family computes it; one walk of the sextants for every family's HLS rules.
inline void HueSextantChannels(double h, double m1, double m2, double e, double& r, double& g,
                               double& b) {
  if (h <= 1.0) {
    r = m2, g = m1 + e * h, b = m1;
  } else if (h <= 2.0) {
    r = m1 + e * (2.0 - h), g = m2, b = m1;
  } else if (h <= 3.0) {
    r = m1, g = m2, b = m1 + e * (h - 2.0);
  } else if (h <= 4.0) {
    r = m1, g = m1 + e * (4.0 - h), b = m2;
  } else if (h <= 5.0) {
    r = m1 + e * (h - 4.0), g = m1, b = m2;
  } else {
    r = m2, g = m1, b = m1 + e * (6.0 - h);
  }
}
PixelBGRA8 HlsToRgb(Hls c, uint8_t alpha);

#if PIXEL_LANES_SSE2
namespace {

// RgbToHls and HlsToRgb for several pixels at once over the lane sets of pixel/common/HlsLanes.h,
// every operation the scalar's in the same precision. The six hue formulas are three pairs that
// are the same expression exactly (1 - (r - g) / d is 1 + (g - r) / d, negation being exact), one
// per case: blue no greater than red and green, else red at least green, else the rest.
template <class T>
struct HlsLanesD {
  typename T::D h, l, s;
};

// A paint colour's components in every lane of T; of four, also the sector of its hue.
template <class T>
struct HlsPaintLanes {
  HlsLanesD<T> c;
};
#if defined(__AVX2__)
template <>
struct HlsPaintLanes<pixel::lanes::Four> {
  HlsLanesD<pixel::lanes::Four> c;
  pixel::lanes::Sector4 sector;
};
#endif

template <class T>
PIXEL_LANES_INLINE HlsLanesD<T> RgbToHlsL(const pixel::lanes::FractionLanes& f) {
  using D = typename T::D;
  const D r = T::ToD(f.r), g = T::ToD(f.g), b = T::ToD(f.b);
  // max and min pick the same value as the comparisons (no NaN, no negative zero here).
  const D mx = T::ToD(_mm_max_ps(_mm_max_ps(f.r, f.g), f.b));
  const D mn = T::ToD(_mm_min_ps(_mm_min_ps(f.r, f.g), f.b));
  const D sum = T::Add(mx, mn), d = T::Sub(mx, mn);
  const D grey = T::Eq(d, T::Zero());
  HlsLanesD<T> c;
  c.l = T::Mul(sum, T::Set(0.5));  // (mx + mn) / 2, exact either way
  const D den = T::Select(T::Lt(c.l, T::Set(0.5)), sum, T::Sub(T::Sub(T::Set(2.0), mx), mn));
  c.s = T::AndNot(grey, T::Div(d, den));
  const D blueLeast = T::Widen(_mm_and_ps(_mm_cmple_ps(f.b, f.r), _mm_cmple_ps(f.b, f.g)));
  const D redOverGreen = T::Widen(_mm_cmpge_ps(f.r, f.g));
  const D base =
      T::Select(blueLeast, T::Set(1.0), T::Select(redOverGreen, T::Set(5.0), T::Set(3.0)));
  const D num =
      T::Select(blueLeast, T::Sub(g, r), T::Select(redOverGreen, T::Sub(r, b), T::Sub(b, g)));
  c.h = T::AndNot(grey, T::Add(base, T::Div(num, d)));
  return c;
}

// m2 and m1 rounded to single precision (s = 0 needs no case: both forms give l there), then the
// sector walk.
template <class T>
PIXEL_LANES_INLINE void HlsLevelsL(const HlsLanesD<T>& c, typename T::D& m1, typename T::D& m2) {
  using D = typename T::D;
  const D m2Lower = T::Mul(c.l, T::Add(T::Set(1.0), c.s));
  const D m2Upper = T::Sub(T::Add(c.l, c.s), T::Mul(c.l, c.s));
  m2 = T::ToD(T::ToF(T::Select(T::Lt(c.l, T::Set(0.5)), m2Lower, m2Upper)));
  m1 = T::ToD(T::ToF(T::Sub(T::Mul(T::Set(2.0), c.l), m2)));
}

// The bytes straight into a widened register of BGRA pixels.
template <class T>
PIXEL_LANES_INLINE auto HlsToRgbPackedL(const HlsLanesD<T>& c) {
  typename T::D m1, m2;
  HlsLevelsL<T>(c, m1, m2);
  return pixel::lanes::SectorPackedL<T, pixel::Bgra32>(c.h, m1, m2);
}

}  // namespace
#endif

template <class Pick>
struct HlsMode {
  static constexpr bool kColourOnly = true;
  static constexpr bool kHasVector = true;
  static PixelBGRA8 Blend(PixelBGRA8 p, PixelBGRA8 o) {
    return HlsToRgb(Pick::Take(RgbToHls(p), RgbToHls(o)), p.a);
  }
#if PIXEL_LANES_SSE2
  // Widened BGRA pixels: two at SSE2, four at AVX2, AVX-512 by halves; the alpha lanes come back
  // 0 for the row to replace.
  template <class V>
  static PIXEL_LANES_INLINE Reg<V> Vector(Reg<V> p, Reg<V> o) {
    if constexpr (V::kPixels == 4) {
      return Lanes<pixel::lanes::Pair>(p, o);
#if defined(__AVX2__)
    } else if constexpr (V::kPixels == 8) {
      return Lanes<pixel::lanes::Four>(p, o);
#if defined(__AVX512F__) && defined(__AVX512BW__)
    } else {
      const __m256i lo =
          Lanes<pixel::lanes::Four>(_mm512_castsi512_si256(p), _mm512_castsi512_si256(o));
      const __m256i hi = Lanes<pixel::lanes::Four>(_mm512_extracti64x4_epi64(p, 1),
                                                   _mm512_extracti64x4_epi64(o, 1));
      return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
#endif
#endif
    }
  }
  template <class T, class R>
  static PIXEL_LANES_INLINE R Lanes(R p, R o) {
    const HlsLanesD<T> c = Pick::Take(RgbToHlsL<T>(pixel::lanes::FractionsV<pixel::Bgra32>(p)),
                                      RgbToHlsL<T>(pixel::lanes::FractionsV<pixel::Bgra32>(o)));
    return HlsToRgbPackedL<T>(c);
  }
  // Over paint of one colour (a plain dab's): the paint's components found once, from pixels
  // of that colour in every lane, and only the base's each step; the same operations on the same
  // values, so the same bytes.
  // Where the hue is the paint's, its sector is found once too.
  static constexpr bool kPaintOnce = true;
  template <class T, class R>
  static PIXEL_LANES_INLINE HlsPaintLanes<T> PaintComponents(R p) {
    HlsPaintLanes<T> paint;
    paint.c = RgbToHlsL<T>(pixel::lanes::FractionsV<pixel::Bgra32>(p));
#if defined(__AVX2__)
    if constexpr (std::is_same_v<T, pixel::lanes::Four>)
      paint.sector = pixel::lanes::SectorOf4<pixel::Bgra32>(paint.c.h);
#endif
    return paint;
  }
  template <class T, class R>
  static PIXEL_LANES_INLINE R LanesOverPaint(const HlsPaintLanes<T>& paint, R o) {
    const HlsLanesD<T> c =
        Pick::Take(paint.c, RgbToHlsL<T>(pixel::lanes::FractionsV<pixel::Bgra32>(o)));
#if defined(__AVX2__)
    if constexpr (std::is_same_v<T, pixel::lanes::Four> && Pick::kHueOfPaint) {
      typename T::D m1, m2;
      HlsLevelsL<T>(c, m1, m2);
      return pixel::lanes::SectorLevels4(paint.sector, m1, m2);
    } else
#endif
    {
      return HlsToRgbPackedL<T>(c);
    }
  }
#endif
};

// Each mode's components, from the paint (p) or the base (o); the same for the scalar Hls and
// the lanes.
struct Hue : HlsMode<Hue> {
  static constexpr bool kHueOfPaint = true;
  static constexpr bool kBaseByExtremes = true;
  template <class H>
  static H Take(H p, H o) {
    return {p.h, o.l, o.s};
  }
};
struct Saturation : HlsMode<Saturation> {
  static constexpr bool kHueOfPaint = false;
  template <class H>
  static H Take(H p, H o) {
    return {o.h, o.l, p.s};
  }
};
struct Value : HlsMode<Value> {
  static constexpr bool kHueOfPaint = false;
  template <class H>
  static H Take(H p, H o) {
    return {o.h, p.l, o.s};
  }
};
struct Color : HlsMode<Color> {
  static constexpr bool kHueOfPaint = true;
  static constexpr bool kBaseByExtremes = true;
  template <class H>
  static H Take(H p, H o) {
    return {p.h, o.l, p.s};
  }
};

// The same four modes as the clone-style and dodge/burn loops and the smudge loops compute them:
// one model, but each family rounds to float at its own steps, and a level moves where they differ.
// The clone-style loops hold H, L and every rebuilt channel in float (S in double); the smudge
// loops round per mode. kMode is the mode's value, 9 to 12.
template <int32_t kMode>
struct SourceHls {
  static constexpr bool kColourOnly = true;
  static constexpr bool kHasVector = false;
  static PixelBGRA8 Blend(PixelBGRA8 p, PixelBGRA8 o);
};
template <int32_t kMode>
struct SmudgeHls {
  static constexpr bool kColourOnly = true;
  static constexpr bool kHasVector = false;
  static PixelBGRA8 Blend(PixelBGRA8 p, PixelBGRA8 o);
};
extern template struct SourceHls<9>;
extern template struct SourceHls<10>;
extern template struct SourceHls<11>;
extern template struct SourceHls<12>;
extern template struct SmudgeHls<9>;
extern template struct SmudgeHls<10>;
extern template struct SmudgeHls<11>;
extern template struct SmudgeHls<12>;

// A loop family's rule for a mode: the byte-wise modes are one rule everywhere; the HLS modes take
// the family's own.
template <class Mode, template <int32_t> class Family>
struct FamilyRuleOf {
  using Rule = Mode;
};
template <template <int32_t> class Family>
struct FamilyRuleOf<Hue, Family> {
  using Rule = Family<9>;
};
template <template <int32_t> class Family>
struct FamilyRuleOf<Saturation, Family> {
  using Rule = Family<10>;
};
template <template <int32_t> class Family>
struct FamilyRuleOf<Value, Family> {
  using Rule = Family<11>;
};
template <template <int32_t> class Family>
struct FamilyRuleOf<Color, Family> {
  using Rule = Family<12>;
};
template <class Mode>
using SourceRule = typename FamilyRuleOf<Mode, SourceHls>::Rule;
template <class Mode>
using SmudgeRule = typename FamilyRuleOf<Mode, SmudgeHls>::Rule;

}  // namespace dab
