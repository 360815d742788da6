// Where the wide rows' arithmetic has a domain small enough to walk, it is walked whole: the
// division by alpha for every numerator and divisor, the HLS conversions for every colour, and
// the over and add of the frames for every channel pair and alpha pair. The sweep covers the rest.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "pixel/xfer/ComponentModes.h"
#include "pixel/xfer/XferWideRows.h"
#include "tests/pixel/xfer/XferTestSupport.h"

namespace {

class Xorshift {
 public:
  explicit Xorshift(uint32_t seed) : mState(seed) {}
  uint32_t Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
  }
  uint8_t Byte() { return uint8_t(Next() >> 24); }

 private:
  uint32_t mState;
};

#if PIXEL_LANES_SSE2

using V16 = __m128i;

// Four divisors, each in every lane of its pixel, as the rows hold result alphas.
void Divisors(const uint32_t r[4], V16& r01, V16& r23) {
  r01 = _mm_setr_epi16(int16_t(r[0]), int16_t(r[0]), int16_t(r[0]), int16_t(r[0]), int16_t(r[1]),
                       int16_t(r[1]), int16_t(r[1]), int16_t(r[1]));
  r23 = _mm_setr_epi16(int16_t(r[2]), int16_t(r[2]), int16_t(r[2]), int16_t(r[2]), int16_t(r[3]),
                       int16_t(r[3]), int16_t(r[3]), int16_t(r[3]));
}

TEST(XferExhaustive, LaneDivisionEqualsUnpremultiplyForEveryPair) {
  // The division with a divisor per 16-bit lane (Color Dodge and Color Burn): every byte against
  // every divisor, r = 0 and 255 included, the eight lanes of a register with different divisors
  // so that a divisor cannot land in another lane.
  using V = pixel::lanes::Sse2;
  int failures = 0;
  for (uint32_t r = 0; r <= 255; ++r) {
    alignas(16) uint16_t rs[8];
    for (uint32_t i = 0; i < 8; ++i) rs[i] = uint16_t((r + 67 * i) & 255);
    const __m128i rv = _mm_load_si128(reinterpret_cast<const __m128i*>(rs));
    for (uint32_t p = 0; p <= 255; ++p) {
      alignas(16) uint16_t lanes[8];
      for (int i = 0; i < 8; ++i) lanes[i] = uint16_t((p + 37 * uint32_t(i)) & 255);
      const __m128i q = pixel::lanes::UnpremultiplyV<V>(
          _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)), rv);
      alignas(16) uint16_t out[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), q);
      for (int i = 0; i < 8; ++i) {
        const uint32_t want = xfer::Unpremultiply(lanes[i], rs[i]);
        if (out[i] != want && ++failures <= 5)
          ADD_FAILURE() << "p " << lanes[i] << " r " << rs[i] << ": " << out[i] << ", want "
                        << want;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(XferExhaustive, WideDivisionEqualsUnpremultiplyForEveryPair) {
  // The division of the blend rows, a divisor per pixel: every byte against every result alpha (0
  // and 255 included), the pixels of a step with different divisors so that a multiplier cannot
  // land in another pixel's lanes; after the byte pack that clamps it, as the rows store it.
  using V = pixel::lanes::Sse2;
  int failures = 0;
  for (uint32_t r = 0; r <= 255; ++r) {
    uint32_t rs[4];
    for (uint32_t i = 0; i < 4; ++i) rs[i] = (r + 61 * i) & 255;
    V16 r01, r23;
    Divisors(rs, r01, r23);
    for (uint32_t p = 0; p <= 255; ++p) {
      alignas(16) uint16_t lanes[16];
      for (int i = 0; i < 16; ++i) lanes[i] = uint16_t((p + 29 * uint32_t(i)) & 255);
      V16 p01 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
      V16 p23 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
      pixel::lanes::DivideByAlpha<V>(p01, p23, r01, r23);
      alignas(16) uint8_t out[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), V::PackBytes(p01, p23));
      for (int i = 0; i < 16; ++i) {
        const uint32_t want = xfer::Unpremultiply(lanes[i], rs[i / 4]);
        if (out[i] != want && ++failures <= 5)
          ADD_FAILURE() << "p " << lanes[i] << " r " << rs[i / 4] << ": " << int(out[i])
                        << ", want " << want;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(XferExhaustive, WideDivisionByAlphaLanesEqualsUnpremultiplyForEveryPair) {
  // The division as the rows run it, the divisors one per 32-bit lane: with the clamp for every
  // byte and divisor; without it (Normal's form) for every byte up to its divisor, after the byte
  // pack, the four pixels of a step with different divisors.
  using V = pixel::lanes::Sse2;
  int failures = 0;
  for (const bool clamp : {true, false})
    for (uint32_t r = 0; r <= 255; ++r) {
      uint32_t rs[4];
      for (uint32_t i = 0; i < 4; ++i) rs[i] = (r + 61 * i) & 255;
      const __m128i lanes32 = _mm_setr_epi32(int(rs[0]), int(rs[1]), int(rs[2]), int(rs[3]));
      for (uint32_t p = 0; p <= 255; ++p) {
        alignas(16) uint16_t lanes[16];
        for (int i = 0; i < 16; ++i) {
          uint32_t v = (p + 29 * uint32_t(i)) & 255;
          if (!clamp && v > rs[i / 4]) v = rs[i / 4];
          lanes[i] = uint16_t(v);
        }
        V16 p01 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
        V16 p23 = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
        if (clamp) {
          pixel::lanes::DivideByAlphaLanes<V, true>(p01, p23, lanes32);
        } else {
          pixel::lanes::DivideByAlphaLanes<V, false>(p01, p23, lanes32);
        }
        alignas(16) uint8_t out[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(out), V::PackBytes(p01, p23));
        for (int i = 0; i < 16; ++i) {
          const uint32_t want = xfer::Unpremultiply(lanes[i], rs[i / 4]);
          if (out[i] != want && ++failures <= 5)
            ADD_FAILURE() << "p " << lanes[i] << " r " << rs[i / 4] << (clamp ? " clamped" : "")
                          << ": " << int(out[i]) << ", want " << want;
        }
      }
    }
  EXPECT_EQ(failures, 0);
}

TEST(XferExhaustive, PairDivisionEqualsUnpremultiplyForEveryByteUpToItsDivisor) {
  // Normal's division at AVX2 and AVX-512 width, a pixel's channels in pairs in its 32-bit lane
  // and its divisor in both 16-bit lanes: the multiplier from the paired divisor is the one from
  // the plain divisor for every r >= 1, and every byte up to its divisor divides as the scalar
  // does after the byte pack, the four pixels of a register with different divisors.
  using V = pixel::lanes::Sse2;
  const pixel::lanes::Ops<V> ops;
  int failures = 0;
  for (uint32_t r = 1; r <= 255; ++r) {
    uint32_t rs[4];
    for (uint32_t i = 0; i < 4; ++i) rs[i] = 1 + (r - 1 + 61 * i) % 255;
    const V16 plain = _mm_setr_epi32(int(rs[0]), int(rs[1]), int(rs[2]), int(rs[3]));
    const V16 paired = _mm_setr_epi32(int(rs[0] * 65537), int(rs[1] * 65537), int(rs[2] * 65537),
                                      int(rs[3] * 65537));
    const V16 m = ops.MultiplierOfPairs(paired);
    if (!V::Same(m, ops.Multiplier(plain)) && ++failures <= 5)
      ADD_FAILURE() << "multipliers of " << r << " differ";
    for (uint32_t p = 0; p <= 255; ++p) {
      alignas(16) uint16_t lanes[16];
      // Lanes 2k and 2k + 1 of each register are pixel k's.
      for (int i = 0; i < 16; ++i)
        lanes[i] = uint16_t(((p + 29 * uint32_t(i)) & 255) % (rs[(i % 8) / 2] + 1));
      V16 even = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
      V16 odd = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8));
      ops.DividePairsByMultipliers(even, odd, m);
      alignas(16) uint8_t out[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(out), V::PackBytes(even, odd));
      for (int i = 0; i < 16; ++i) {
        const uint32_t divisor = rs[(i % 8) / 2], want = xfer::Unpremultiply(lanes[i], divisor);
        if (out[i] != want && ++failures <= 5)
          ADD_FAILURE() << "p " << lanes[i] << " r " << divisor << ": " << int(out[i]) << ", want "
                        << want;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two colours (as bytes) into the fraction lanes the vector conversions take.
void Fractions(const uint32_t c[2][3], __m128& r, __m128& g, __m128& b) {
  r = _mm_setr_ps(xfer::Fraction(c[0][0]), xfer::Fraction(c[1][0]), 0, 0);
  g = _mm_setr_ps(xfer::Fraction(c[0][1]), xfer::Fraction(c[1][1]), 0, 0);
  b = _mm_setr_ps(xfer::Fraction(c[0][2]), xfer::Fraction(c[1][2]), 0, 0);
}

TEST(XferExhaustive, VectorHlsConversionsEqualTheScalarForEveryColour) {
  int64_t failures = 0;
  for (uint32_t v = 0; v < (1u << 24); v += 2) {
    // The second colour of the pair is another part of the cube, so lanes differ in sector.
    const uint32_t w = (v + 1) ^ 0xA5C3E1u;
    const uint32_t c[2][3] = {{v >> 16, (v >> 8) & 255, v & 255},
                              {w >> 16, (w >> 8) & 255, w & 255}};
    __m128 r, g, b;
    Fractions(c, r, g, b);
    const xfer::HlsPairV got = xfer::RgbToHlsV<true, true>(r, g, b);
    alignas(16) double h[2], s[2];
    alignas(16) float l[4];
    _mm_store_pd(h, got.h);
    _mm_store_pd(s, got.s);
    _mm_store_ps(l, got.l);
    xfer::Hls want[2];
    for (int i = 0; i < 2; ++i) {
      want[i] = xfer::RgbToHls<true, true>(xfer::Fraction(c[i][0]), xfer::Fraction(c[i][1]),
                                           xfer::Fraction(c[i][2]));
      if (!SameBits(h[i], want[i].h) || !SameBits(l[i], want[i].l) || !SameBits(s[i], want[i].s)) {
        if (++failures <= 5)
          ADD_FAILURE() << "to HLS, colour " << c[i][0] << ", " << c[i][1] << ", " << c[i][2];
      }
    }
    // And back, from the colours' own components.
    const xfer::RgbPairV back =
        xfer::HlsToRgbV(_mm_setr_pd(want[0].h, want[1].h), _mm_setr_ps(want[0].l, want[1].l, 0, 0),
                        _mm_setr_pd(want[0].s, want[1].s));
    alignas(16) int32_t br[4], bg[4], bb[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(br), back.r);
    _mm_store_si128(reinterpret_cast<__m128i*>(bg), back.g);
    _mm_store_si128(reinterpret_cast<__m128i*>(bb), back.b);
    for (int i = 0; i < 2; ++i) {
      const xfer::Px p = xfer::HlsToRgb(want[i].h, want[i].l, want[i].s);
      if (uint32_t(br[i]) != p.r || uint32_t(bg[i]) != p.g || uint32_t(bb[i]) != p.b) {
        if (++failures <= 5)
          ADD_FAILURE() << "to RGB, colour " << c[i][0] << ", " << c[i][1] << ", " << c[i][2];
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(XferExhaustive, VectorHlsToRgbEqualsTheScalarOnMixedComponents) {
  // The modes put hue, lightness and saturation of different colours together; those triples are
  // too many to walk, so a seeded sweep takes each from its own random colour.
  Xorshift rng(0x4A11C0DEu);
  int64_t failures = 0;
  for (int n = 0; n < (1 << 21); ++n) {
    double h[2], s[2];
    float l[2];
    for (int i = 0; i < 2; ++i) {
      auto colour = [&] {
        return xfer::RgbToHls<true, true>(xfer::Fraction(rng.Byte()), xfer::Fraction(rng.Byte()),
                                          xfer::Fraction(rng.Byte()));
      };
      h[i] = colour().h;
      l[i] = colour().l;
      s[i] = colour().s;
    }
    const xfer::RgbPairV got = xfer::HlsToRgbV(
        _mm_setr_pd(h[0], h[1]), _mm_setr_ps(l[0], l[1], 0, 0), _mm_setr_pd(s[0], s[1]));
    alignas(16) int32_t gr[4], gg[4], gb[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(gr), got.r);
    _mm_store_si128(reinterpret_cast<__m128i*>(gg), got.g);
    _mm_store_si128(reinterpret_cast<__m128i*>(gb), got.b);
    for (int i = 0; i < 2; ++i) {
      const xfer::Px want = xfer::HlsToRgb(h[i], l[i], s[i]);
      if ((uint32_t(gr[i]) != want.r || uint32_t(gg[i]) != want.g || uint32_t(gb[i]) != want.b) &&
          ++failures <= 5)
        ADD_FAILURE() << "h " << h[i] << " l " << l[i] << " s " << s[i] << " (pass " << n << ")";
    }
  }
  EXPECT_EQ(failures, 0);
}

// The premise of the levels table: a colour's lightness and saturation, and so the levels of the
// conversion back, depend on its largest and smallest bytes alone; for every colour of the cube
// the entry at its extremes holds the levels of its own components.
TEST(XferExhaustive, ExtremesLevelsHoldEveryColoursOwnLevels) {
  xfer::PrepareExtremesLevels();
  int64_t failures = 0;
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    const uint32_t r = v >> 16, g = (v >> 8) & 255, b = v & 255;
    const xfer::Hls c =
        xfer::RgbToHls<true, true>(xfer::Fraction(r), xfer::Fraction(g), xfer::Fraction(b));
    const xfer::HlsLevels want = xfer::LevelsOf(c.l, c.s);
    const uint32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const uint64_t entry = xfer::gExtremesLevels[xfer::ExtremesIndex(mx, mn)];
    float m1, m2;
    const uint32_t lo = uint32_t(entry), hi = uint32_t(entry >> 32);
    std::memcpy(&m1, &lo, 4);
    std::memcpy(&m2, &hi, 4);
    if ((!SameBits(m1, want.m1) || !SameBits(m2, want.m2)) && ++failures <= 5)
      ADD_FAILURE() << "colour " << r << ", " << g << ", " << b;
  }
  EXPECT_EQ(failures, 0);
}

// The wide rows work three steps of the conversions in single precision where the scalar rules
// work double then narrow; each is walked over every value it can meet. The saturation's
// denominator (sum, or 2 - sum above half lightness) for every pair of extremes; the lowest level
// m1 = 2l - m2 for every lightness a colour has and every saturation one has (the modes put one
// colour's lightness with another's saturation), which also finds the levels' range (a saturation
// can lie just above 1, so m1 just below 0 and m2 just above 1); the bytes of the levels,
// trunc(255 m), for every float of that range (from 257 / 255 on they differ).
TEST(XferExhaustive, SinglePrecisionStepsEqualTheDoubleOnesOverTheirDomains) {
  std::vector<float> lightnesses;
  std::vector<double> saturations;
  int64_t failures = 0;
  for (uint32_t mx = 0; mx < 256; ++mx)
    for (uint32_t mn = 0; mn <= mx; ++mn) {
      const float fx = xfer::Fraction(mx), fn = xfer::Fraction(mn);
      const float sum = float(double(fx) + double(fn));
      const bool lower = sum * 0.5f < 0.5f;
      const float den = lower ? sum : 2.0f - sum;
      if (!SameBits(double(den), lower ? double(sum) : 2.0 - double(sum)) && ++failures <= 5)
        ADD_FAILURE() << "denominator, extremes " << mx << ", " << mn;
      const xfer::Hls c = xfer::RgbToHls<false, true>(fx, fn, fn);
      lightnesses.push_back(c.l);
      saturations.push_back(c.s);
    }
  auto unique = [](auto& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  unique(lightnesses);
  unique(saturations);
  float lowest = 0, highest = 0;
  for (const float l : lightnesses)
    for (const double s : saturations) {
      const xfer::HlsLevels want = xfer::LevelsOf(l, s);
      if (!SameBits((l + l) - want.m2, want.m1) && ++failures <= 5)
        ADD_FAILURE() << "m1, lightness " << l << " saturation " << s;
      lowest = std::min(lowest, want.m1);
      highest = std::max(highest, want.m2);
    }
  // Below 0 both products lie within (-1, 0] and truncate to 0.
  EXPECT_LT(highest, 1.001f);
  EXPECT_GT(lowest, -1e-5f);
  for (float m = 0; m <= highest; m = std::nextafter(m, 2.0f)) {
    if (int32_t(m * 255.0f) != int32_t(double(m) * 255.0) && ++failures <= 5)
      ADD_FAILURE() << "byte of level " << m;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(lightnesses.size(), 500u) << saturations.size();
  EXPECT_GT(saturations.size(), 10000u);
}

// The AVX2 rows take the sector walk's sector from comparisons of the colour's fractions (base - 1,
// one more where the hue's quotient is above 0, one less where it is -1, at least 0) in place of
// comparing the rounded hue with 1 .. 5; for every colour both give the same sector, and so the
// same ramp offset and sign.
TEST(XferExhaustive, HueSectorFromTheFractionsEqualsTheSectorOfTheRoundedHue) {
  int64_t failures = 0;
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    const float r = xfer::Fraction(v >> 16), g = xfer::Fraction((v >> 8) & 255),
                b = xfer::Fraction(v & 255);
    const xfer::Hls c = xfer::RgbToHls<true, false>(r, g, b);
    const int want = int(c.h > 1) + int(c.h > 2) + int(c.h > 3) + int(c.h > 4) + int(c.h > 5);
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const bool minIsR = r < g && r < b, minIsG = !minIsR && r >= g && g < b;
    const float base = minIsR ? 3.0f : minIsG ? 5.0f : 1.0f;
    const float first = minIsR ? b : minIsG ? r : g, second = minIsR ? g : minIsG ? b : r;
    const int got =
        std::max(int(base) - 1 + int(first > second) - int(second == mx && first == mn), 0);
    if (got != want && ++failures <= 5)
      ADD_FAILURE() << "colour " << (v >> 16) << ", " << ((v >> 8) & 255) << ", " << (v & 255)
                    << ": sector " << got << " for " << want;
  }
  EXPECT_EQ(failures, 0);
}

// The AVX2 rows take the ramp's t as |h - c|, c the even whole number nearest h, worked as
// 2 |h/2 - round(h/2)| in place of the sector's offset + sign x h; for every colour's hue both
// give the same double.
TEST(XferExhaustive, RampFromTheNearestEvenEqualsTheSectorsRampForEveryColour) {
  int64_t failures = 0;
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    const double h =
        xfer::RgbToHls<true, false>(xfer::Fraction(v >> 16), xfer::Fraction((v >> 8) & 255),
                                    xfer::Fraction(v & 255))
            .h;
    const xfer::HlsSector& sector =
        xfer::kHlsSectors[int(h > 1) + int(h > 2) + int(h > 3) + int(h > 4) + int(h > 5)];
    const double want = sector.offset + sector.sign * h;
    const double half = h * 0.5;
    const double got = 2.0 * std::fabs(half - std::nearbyint(half));
    if (!SameBits(got, want) && ++failures <= 5)
      ADD_FAILURE() << "colour " << (v >> 16) << ", " << ((v >> 8) & 255) << ", " << (v & 255)
                    << ": t " << got << " for " << want;
  }
  EXPECT_EQ(failures, 0);
}

#endif  // PIXEL_LANES_SSE2

// Composites one image with the reference rows and, for each of `sets`, one with the fast rows no
// wider than it, and compares them.
::testing::AssertionResult SameAsReference(CompositeOp op, OSType sf, OSType df, int16_t width,
                                           int16_t height, const std::vector<Argb>& source,
                                           const std::vector<Argb>& destination, float opacity,
                                           const std::vector<XferRowSet>& sets = {
                                               XferRowSet::kAvx512}) {
  TestImage src(sf, MakeRect(0, 0, height, width));
  TestImage start(df, MakeRect(0, 0, height, width));
  TestImage reference(df, MakeRect(0, 0, height, width));
  for (int16_t y = 0; y < height; ++y)
    for (int16_t x = 0; x < width; ++x) {
      src.Set(x, y, source[size_t(y) * size_t(width) + size_t(x)]);
      start.Set(x, y, destination[size_t(y) * size_t(width) + size_t(x)]);
    }
  reference.Bytes() = start.Bytes();
  const Rect area = MakeRect(0, 0, height, width);
  const uint8_t weights[4] = {0, 0, 0, 0};
  SetXferReferenceRowsOnly(true);
  TransferModeCompositeSurfaces(src.Surface(), reference.Surface(), opacity, area, weights, 0,
                                false, nullptr, op);
  for (XferRowSet set : sets) {
    TestImage fast(df, MakeRect(0, 0, height, width));
    fast.Bytes() = start.Bytes();
    SetXferRowSet(set);
    TransferModeCompositeSurfaces(src.Surface(), fast.Surface(), opacity, area, weights, 0, false,
                                  nullptr, op);
    SetXferReferenceRowsOnly(false);
    if (fast.Bytes() == reference.Bytes()) continue;
    for (int16_t y = 0; y < height; ++y)
      for (int16_t x = 0; x < width; ++x)
        if (fast.Get(x, y) != reference.Get(x, y))
          return ::testing::AssertionFailure()
                 << "source " << src.Get(x, y) << " over "
                 << destination[size_t(y) * size_t(width) + size_t(x)] << ": fast "
                 << fast.Get(x, y) << ", reference " << reference.Get(x, y) << " ("
                 << RowSetName(set) << " rows)";
    return ::testing::AssertionFailure() << RowSetName(set) << " rows wrote past a row";
  }
  SetXferReferenceRowsOnly(false);
  return ::testing::AssertionSuccess();
}

struct FrameCase {
  CompositeOp op;
  int opacity;
};
// Normal (the plain straight frame), Multiply (a straight blend) and Add (the premultiplied frame,
// with its saturating path), at full opacity and at one that scales the source alpha.
constexpr FrameCase kFrameCases[] = {
    {kCompositeOpNormal, 255}, {kCompositeOpNormal, 128}, {kCompositeOpMultiply, 255},
    {kCompositeOpAdd, 255},    {kCompositeOpAdd, 128},    {kCompositeOpBehind, 200},
};

class XferFrameDomain : public ::testing::TestWithParam<FrameCase> {};

TEST_P(XferFrameDomain, EveryChannelPairAndSourceAlphaOverAnOpaqueDestination) {
  // One image per source alpha: pixel (x, y) lays channel x over channel y (green and blue take
  // the pair in other arrangements), every step of four pixels sharing its source alpha.
  const FrameCase c = GetParam();
  std::vector<Argb> source(65536), destination(65536);
  for (uint32_t a = 0; a <= 255; ++a) {
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x) {
        source[y * 256 + x] = {uint8_t(a), uint8_t(x), uint8_t(255 - x), uint8_t(y)};
        destination[y * 256 + x] = {255, uint8_t(y), uint8_t(y), uint8_t(x)};
      }
    ASSERT_TRUE(SameAsReference(c.op, kPixelFormatBgra32, kPixelFormatBgra32, 256, 256, source,
                                destination, OpacityFor(c.opacity), WideRowSets()))
        << CompositeOpName(c.op) << " opacity " << c.opacity << " source alpha " << a;
  }
}

TEST_P(XferFrameDomain, EverySourceAndDestinationAlphaPair) {
  // Every (source alpha, destination alpha) pair with random colours, in both format pairings:
  // image row y is destination alpha y, column x source alpha x, four times over with new colours.
  const FrameCase c = GetParam();
  Xorshift rng(0xA1FA0000u + uint32_t(c.op) * 131u + uint32_t(c.opacity));
  std::vector<Argb> source(65536), destination(65536);
  for (OSType sf : kFormats)
    for (int pass = 0; pass < 4; ++pass) {
      for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
          source[y * 256 + x] = {uint8_t(x), rng.Byte(), rng.Byte(), rng.Byte()};
          destination[y * 256 + x] = {uint8_t(y), rng.Byte(), rng.Byte(), rng.Byte()};
        }
      ASSERT_TRUE(SameAsReference(c.op, sf, kPixelFormatBgra32, 256, 256, source, destination,
                                  OpacityFor(c.opacity), WideRowSets()))
          << CompositeOpName(c.op) << " opacity " << c.opacity << " source " << FormatName(sf)
          << " pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, XferFrameDomain, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                           return std::string(CompositeOpName(info.param.op)) + "_" +
                                  std::to_string(info.param.opacity);
                         });

// The component modes on large random images, with the alpha of both sides a mix of 0, 255 and
// random values, against the reference.
class XferComponentSweep : public ::testing::TestWithParam<CompositeOp> {};

TEST_P(XferComponentSweep, LargeImagesEqualTheReference) {
  const CompositeOp op = GetParam();
  Xorshift rng(0xC0105000u + uint32_t(op));
  constexpr int16_t kSide = 256;
  std::vector<Argb> source(size_t(kSide) * kSide), destination(source.size());
  auto alpha = [&] {
    const uint32_t v = rng.Next();
    return (v & 3) == 0 ? uint8_t(0) : (v & 3) == 1 ? uint8_t(255) : uint8_t(v >> 24);
  };
  for (OSType sf : kFormats)
    for (OSType df : kFormats) {
      for (size_t i = 0; i < source.size(); ++i) {
        source[i] = {alpha(), rng.Byte(), rng.Byte(), rng.Byte()};
        destination[i] = {(i / kSide) % 2 == 0 ? uint8_t(255) : alpha(), rng.Byte(), rng.Byte(),
                          rng.Byte()};
      }
      for (int opacity : {255, 77})
        ASSERT_TRUE(
            SameAsReference(op, sf, df, kSide, kSide, source, destination, OpacityFor(opacity)))
            << CompositeOpName(op) << " " << FormatName(sf) << ">" << FormatName(df) << " opacity "
            << opacity;
    }
}

// Every row set against the reference, on destinations that hold every pair of largest and
// smallest colour bytes (the key of the levels table Hue reads), each with a random middle byte in
// a random channel, under random sources; one row of every two is opaque, the others carry mixed
// alphas. Then larger seeded images of random colours at every row set.
TEST_P(XferComponentSweep, EveryRowSetEqualsTheReferenceOverEveryExtremesPair) {
  const CompositeOp op = GetParam();
  Xorshift rng(0xE7E3E5u + uint32_t(op));
  constexpr int16_t kWidth = 257, kHeight = 128;  // 256 x 257 / 2 pixels
  std::vector<Argb> source, destination;
  auto alpha = [&] {
    const uint32_t v = rng.Next();
    return (v & 3) == 0 ? uint8_t(0) : (v & 3) == 1 ? uint8_t(255) : uint8_t(v >> 24);
  };
  for (uint32_t mx = 0; mx < 256; ++mx)
    for (uint32_t mn = 0; mn <= mx; ++mn) {
      uint8_t c[3] = {uint8_t(mx), uint8_t(mn), uint8_t(mn + rng.Next() % (mx - mn + 1))};
      for (int i = 2; i > 0; --i) std::swap(c[i], c[rng.Next() % uint32_t(i + 1)]);
      const size_t at = destination.size();
      destination.push_back({(at / kWidth) % 2 == 0 ? uint8_t(255) : alpha(), c[0], c[1], c[2]});
      source.push_back({alpha(), rng.Byte(), rng.Byte(), rng.Byte()});
    }
  ASSERT_EQ(destination.size(), size_t(kWidth) * kHeight);
  for (OSType sf : kFormats)
    for (OSType df : kFormats)
      for (int opacity : {255, 77})
        ASSERT_TRUE(SameAsReference(op, sf, df, kWidth, kHeight, source, destination,
                                    OpacityFor(opacity), WideRowSets()))
            << CompositeOpName(op) << " " << FormatName(sf) << ">" << FormatName(df) << " opacity "
            << opacity;
}

TEST_P(XferComponentSweep, SeededImagesEqualTheReferenceAtEveryRowSet) {
  const CompositeOp op = GetParam();
  for (uint32_t seed : {0x5EED0001u, 0x5EED0002u}) {
    Xorshift rng(seed + uint32_t(op));
    constexpr int16_t kWidth = 1021, kHeight = 256;
    std::vector<Argb> source(size_t(kWidth) * kHeight), destination(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
      const uint32_t v = rng.Next();
      source[i] = {(v & 7) == 0 ? uint8_t(0) : uint8_t(v >> 24), rng.Byte(), rng.Byte(),
                   rng.Byte()};
      destination[i] = {(v & 0x30) == 0 ? uint8_t(v >> 8) : uint8_t(255), rng.Byte(), rng.Byte(),
                        rng.Byte()};
    }
    for (OSType sf : kFormats)
      ASSERT_TRUE(SameAsReference(op, sf, kPixelFormatBgra32, kWidth, kHeight, source, destination,
                                  1.0f, WideRowSets()))
          << CompositeOpName(op) << " " << FormatName(sf) << ">BGRA seed " << seed;
  }
}

// Normal and Add over the whole cube of opacity byte, source alpha and destination alpha, with
// random colours, against the reference, for every wide row set. Rows are 259 pixels (an odd width
// with a tail at every step size) starting off alignment; the source alpha lies along the row
// (every step mixed) or down the image (whole steps of one source alpha, so the runs of 0 and 255
// take their shortcuts, and a row of opaque destination under every source alpha). Format pair,
// layout and inverted source alpha change with the opacity, each layout meeting every opacity
// parity.
class XferWideCube : public ::testing::TestWithParam<CompositeOp> {};

TEST_P(XferWideCube, EveryOpacityAndAlphaPairEqualsTheReference) {
  const CompositeOp op = GetParam();
  constexpr int16_t kWidth = 259, kHeight = 256;
  const Rect area = MakeRect(0, 0, kHeight, kWidth);
  const uint8_t weights[4] = {0, 0, 0, 0};
  Xorshift rng(0xC0BE0000u + uint32_t(op));
  // The pictures, one per format pair and alpha layout, made once.
  struct Pictures {
    std::unique_ptr<TestImage> src, start;
  };
  Pictures pictures[2][2][2];
  for (int sf = 0; sf < 2; ++sf)
    for (int df = 0; df < 2; ++df)
      for (int down = 0; down < 2; ++down) {
        Pictures& p = pictures[sf][df][down];
        p.src = std::make_unique<TestImage>(kFormats[sf], area, 5, 1 + down);
        p.start = std::make_unique<TestImage>(kFormats[df], area, 7, 2 + sf);
        for (int16_t y = 0; y < kHeight; ++y)
          for (int16_t x = 0; x < kWidth; ++x) {
            const uint8_t along = x < 256 ? uint8_t(x) : rng.Byte(), across = uint8_t(y);
            p.src->Set(x, y, {down ? across : along, rng.Byte(), rng.Byte(), rng.Byte()});
            p.start->Set(x, y, {down ? along : across, rng.Byte(), rng.Byte(), rng.Byte()});
          }
      }
  for (uint32_t k = 0; k <= 255; ++k) {
    const int sf = int(k & 1), df = int((k >> 1) & 1), down = int((k >> 3) & 1) ^ int(k & 1);
    const bool invert = (k & 4) != 0;
    Pictures& p = pictures[sf][df][down];
    auto run = [&](XferRowSet set, TestImage& dst) {
      dst.Bytes() = p.start->Bytes();
      SetXferRowSet(set);
      TransferModeCompositeSurfaces(p.src->Surface(), dst.Surface(), OpacityFor(int(k)), area,
                                    weights, 0, invert, nullptr, op);
      SetXferReferenceRowsOnly(false);
    };
    TestImage reference(kFormats[df], area, 7, 2 + sf);
    run(XferRowSet::kReference, reference);
    for (XferRowSet set : WideRowSets()) {
      TestImage fast(kFormats[df], area, 7, 2 + sf);
      run(set, fast);
      if (fast.Bytes() == reference.Bytes()) continue;
      ASSERT_TRUE(fast.CanariesIntact())
          << RowSetName(set) << " rows wrote past a row, opacity " << k;
      for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x)
          if (fast.Get(x, y) != reference.Get(x, y))
            FAIL() << CompositeOpName(op) << " " << RowSetName(set) << " rows, opacity " << k
                   << ", " << FormatName(kFormats[sf]) << ">" << FormatName(kFormats[df])
                   << (invert ? " inverted" : "") << ": source " << p.src->Get(x, y) << " over "
                   << p.start->Get(x, y) << " gives " << fast.Get(x, y) << ", reference "
                   << reference.Get(x, y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WideRows, XferWideCube,
                         ::testing::Values(kCompositeOpNormal, kCompositeOpAdd),
                         [](const ::testing::TestParamInfo<CompositeOp>& info) {
                           return std::string(CompositeOpName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(ComponentModes, XferComponentSweep,
                         ::testing::Values(kCompositeOpHue, kCompositeOpSaturation,
                                           kCompositeOpColor, kCompositeOpLuminance),
                         [](const ::testing::TestParamInfo<CompositeOp>& info) {
                           return std::string(CompositeOpName(info.param));
                         });

}  // namespace
