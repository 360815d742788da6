// The combine steps: one small struct per operation, listed in ResampleOps.inc.
//
// A rule takes the sample s and the destination pixel d, both in A, R, G, B order (byte 0 alpha),
// and the opacity byte o, and leaves its result in d. The loop owns formats, sampling and
// clipping. Colour is straight on both sides. The shortcut cases (alpha 0, alpha 255, a transparent
// or opaque destination) are taken before the general formula because they decide the rounding:
// they are behaviour, not optimisation.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/resample/ResampleHls.h"
#include "pixel/resample/ResamplePixel.h"

namespace resample {
namespace rule {

using Px = Pixel32<Argb32>;

inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

// The four bytes of d at once: the loop loads the pixel as one word next, which a store of single
// bytes cannot forward to (a stall of the length of a division on every pixel).
inline void SetPixelBytes(Px& d, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint32_t w = (b0 & 255) | (b1 & 255) << 8 | (b2 & 255) << 16 | (b3 & 255) << 24;
  std::memcpy(d.b, &w, 4);
#else
  d.b[0] = uint8_t(b0), d.b[1] = uint8_t(b1), d.b[2] = uint8_t(b2), d.b[3] = uint8_t(b3);
#endif
}

// Over step with effective alpha a and straight colour c over d. With A = a + (255 - a) D0 / 255
// and the destination premultiplied by its own alpha:
//   T = c a / 255 + P (255 - a) / 255, colour = unpremul(T, A).
// Each product is rounded on its own, so T never exceeds A.
inline void Over(uint32_t a, uint32_t c1, uint32_t c2, uint32_t c3, Px& d) {
  if (a == 0) return;
  const uint32_t d0 = d.b[0];
  if (a == 255 || d0 == 0) {
    SetPixelBytes(d, a, c1, c2, c3);
    return;
  }
  const uint32_t i = 255 - a;
  const uint32_t outA = Div255(i * d0) + a;
  auto channel = [&](uint32_t c, uint32_t k) {
    const uint32_t p = d0 == 255 ? d.b[k] : Div255(d.b[k] * d0);
    return pixel::UnpremultiplyByReciprocal(Div255(c * a) + Div255(p * i), outA);
  };
  SetPixelBytes(d, outA, channel(c1, 1), channel(c2, 2), channel(c3, 3));
}

// Mix the mode's colour m with the sample's own colour by the destination alpha, then lay it over
// with the sample alpha scaled by the opacity: a transparent destination shows the sample
// unaltered.
template <class Mode>
inline void BlendModeCombine(const Px& s, Px& d, uint32_t o) {
  const uint32_t d0 = d.b[0];
  uint32_t m[3] = {s.b[1], s.b[2], s.b[3]};
  if (d0 != 0) {
    uint8_t f[3];
    Mode::Mix(d, s, f);
    for (int k = 0; k < 3; ++k) {
      m[k] = d0 == 255 ? f[k] : Div255(d0 * f[k]) + Div255((255 - d0) * s.b[k + 1]);
    }
  }
  Over(Div255(s.b[0] * o), m[0], m[1], m[2], d);
}

// A separable mode: one channel function f(d, s) applied to each colour channel.
template <class Channel>
struct Separable {
  static void Mix(const Px& d, const Px& s, uint8_t f[3]) {
    for (int k = 0; k < 3; ++k) f[k] = uint8_t(Channel::F(d.b[k + 1], s.b[k + 1]));
  }
};

struct Copy {
  static constexpr const char* kName = "Copy";
  static constexpr bool kReadsDest = false;
  static void Combine(const Px& s, Px& d, uint32_t) { d = s; }
};

// 204: blend by the sample's own alpha and give the pixel that alpha; the old alpha takes no part.
struct SampleAlphaBlend {
  static constexpr const char* kName = "SampleAlphaBlend";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t) {
    const uint32_t a = s.b[0];
    if (a == 0) return;
    if (a == 255) {
      d = s;
      return;
    }
    for (int k = 1; k < 4; ++k) d.b[k] = uint8_t(Div255(s.b[k] * a) + Div255(d.b[k] * (255 - a)));
    d.b[0] = uint8_t(a);
  }
};

uint32_t DrawDissolve();

// One draw per visited pixel, whatever the sample: the pattern depends only on the seed and the
// drawing rectangle. r = v * 255 / 32768 runs 0..254, so a = 255 always writes and a = 0 never.
struct Dissolve {
  static constexpr const char* kName = "Dissolve";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t a = Div255(s.b[0] * o);
    const uint32_t r = (DrawDissolve() * 255) >> 15;
    if (a > r) {
      d.b[0] = uint8_t(s.b[0] + Div255(d.b[0] * (255 - s.b[0])));
      d.b[1] = s.b[1];
      d.b[2] = s.b[2];
      d.b[3] = s.b[3];
    }
  }
};

// Luma mask: half the sum of the largest and smallest colour, each scaled by a; no channel weights.
inline uint32_t LumaMask(const Px& s, uint32_t a) {
  const uint32_t c1 = Div255(s.b[1] * a);
  const uint32_t c2 = Div255(s.b[2] * a);
  const uint32_t c3 = Div255(s.b[3] * a);
  uint32_t hi = c1 > c2 ? c1 : c2;
  uint32_t lo = c1 > c2 ? c2 : c1;
  if (c3 > hi) hi = c3;
  if (c3 < lo) lo = c3;
  return (hi + lo) >> 1;
}

template <bool kLuma, bool kSilhouette>
struct MaskAlpha {
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t a = Div255(s.b[0] * o);
    const uint32_t m = kLuma ? LumaMask(s, a) : a;
    d.b[0] = uint8_t(Div255(d.b[0] * (kSilhouette ? 255 - m : m)));
  }
};
struct StencilAlpha : MaskAlpha<false, false> {
  static constexpr const char* kName = "StencilAlpha";
};
struct StencilLuma : MaskAlpha<true, false> {
  static constexpr const char* kName = "StencilLuma";
};
struct SilhouetteAlpha : MaskAlpha<false, true> {
  static constexpr const char* kName = "SilhouetteAlpha";
};
struct SilhouetteLuma : MaskAlpha<true, true> {
  static constexpr const char* kName = "SilhouetteLuma";
};

// Alpha-weighted colours summed with saturation; the alpha sum takes the sample's own alpha, so the
// opacity scales the added colour but not the added alpha. The sum is not divided afterwards.
struct AlphaAdd {
  static constexpr const char* kName = "AlphaAdd";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t a = Div255(s.b[0] * o);
    if (a == 255) {
      d = s;
      return;
    }
    if (a == 0) return;
    const uint32_t d0 = d.b[0];
    for (int k = 1; k < 4; ++k) {
      const uint32_t e = d0 == 255 ? d.b[k] : Div255(d.b[k] * d0);
      d.b[k] = uint8_t(Min255(Div255(s.b[k] * a) + e));
    }
    d.b[0] = uint8_t(Min255(s.b[0] + d0));
  }
};

struct Normal {
  static constexpr const char* kName = "Normal";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    Over(Div255(s.b[0] * o), s.b[1], s.b[2], s.b[3], d);
  }
};

// Under the destination: the sample shows only as far as the destination is not opaque.
struct Behind {
  static constexpr const char* kName = "Behind";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t e = Div255(s.b[0] * (255 - d.b[0]));
    Over(Div255(e * o), s.b[1], s.b[2], s.b[3], d);
  }
};

// Whether a sample of alpha 0 leaves the destination as it was (under any opacity), so that a loop
// may pass over the source's transparent parts without sampling them.
template <class Rule>
struct KeepsOnClear {
  static constexpr bool value = false;
};
template <>
struct KeepsOnClear<Normal> {
  static constexpr bool value = true;  // Over of Div255(0 * o) = 0 returns at once
};
template <>
struct KeepsOnClear<Behind> {
  static constexpr bool value = true;  // e = 0, and Over of 0 returns at once
};

// Premultiplied colours summed with saturation under the Normal alpha: the opacity reaches only the
// result alpha, so over an opaque destination the full sum is written even at opacity 0.
struct Add {
  static constexpr const char* kName = "Add";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t s0 = s.b[0];
    const uint32_t d0 = d.b[0];
    uint32_t t[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t q = s0 == 255 ? s.b[k + 1] : Div255(s.b[k + 1] * s0);
      if (d0 == 0) {
        t[k] = q;
      } else {
        const uint32_t p = d0 == 255 ? d.b[k + 1] : Div255(d.b[k + 1] * d0);
        t[k] = Min255(q + p);
      }
    }
    const uint32_t a = Div255(s0 * o);
    const uint32_t outA = Div255(d0 * (255 - a)) + a;
    for (int k = 0; k < 3; ++k) d.b[k + 1] = uint8_t(Unpremultiply(t[k], outA));
    d.b[0] = uint8_t(outA);
  }
};

// 200: a cross-fade by the opacity byte alone; the sample's alpha is never read.
struct WeightedBlend {
  static constexpr const char* kName = "WeightedBlend";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t w = o;
    if (w == 0) return;
    const uint32_t d0 = d.b[0];
    if (w == 255 || d0 == 0) {
      d.b[0] = uint8_t(w);
      d.b[1] = s.b[1];
      d.b[2] = s.b[2];
      d.b[3] = s.b[3];
      return;
    }
    const uint32_t i = 255 - w;
    d.b[0] = uint8_t(Div255(i * d0) + w);
    for (int k = 1; k < 4; ++k) d.b[k] = uint8_t(Div255(s.b[k] * w) + Div255(d.b[k] * i));
  }
};

// The sample's colour taken as premultiplied by the effective alpha: a little alpha still brings
// its full colour.
struct LuminescentPremult {
  static constexpr const char* kName = "LuminescentPremult";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t a = Div255(s.b[0] * o);
    if (a == 0) return;
    Over(a, Unpremultiply(s.b[1], a), Unpremultiply(s.b[2], a), Unpremultiply(s.b[3], a), d);
  }
};

struct MultiplyChannel {
  static uint32_t F(uint32_t d, uint32_t s) { return Div255(d * s); }
};
struct ScreenChannel {
  static uint32_t F(uint32_t d, uint32_t s) { return 255 - Div255((255 - d) * (255 - s)); }
};
// Light half: (2s - 255)(255 - d) / 256 truncated toward zero, so the branches do not meet exactly
// at d = 128 (overlay(128, 0) is 2).
struct OverlayChannel {
  static uint32_t F(uint32_t d, uint32_t s) {
    if (d < 128) return Div255(2 * d * s);
    const int32_t q = ((2 * int32_t(s) - 255) * (255 - int32_t(d))) / 256;
    return uint32_t(int32_t(d) + q);
  }
};
struct SoftLightChannel {
  static uint32_t F(uint32_t d, uint32_t s) {
    return Div255(d * d) + 2 * Div255(Div255(d * (255 - d)) * s);
  }
};
// The sample channel alone picks the branch: s = 127 still multiplies, 128 screens.
struct HardLightChannel {
  static uint32_t F(uint32_t d, uint32_t s) {
    return s < 128 ? Div255(2 * s * d) : 255 - Div255(2 * (255 - s) * (255 - d));
  }
};
struct DarkenChannel {
  static uint32_t F(uint32_t d, uint32_t s) { return d < s ? d : s; }
};
struct LightenChannel {
  static uint32_t F(uint32_t d, uint32_t s) { return d > s ? d : s; }
};

template <class Mode>
struct BlendModeRule {
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) { BlendModeCombine<Mode>(s, d, o); }
};

struct Multiply : BlendModeRule<Separable<MultiplyChannel>> {
  static constexpr const char* kName = "Multiply";
};
struct Screen : BlendModeRule<Separable<ScreenChannel>> {
  static constexpr const char* kName = "Screen";
};
struct Overlay : BlendModeRule<Separable<OverlayChannel>> {
  static constexpr const char* kName = "Overlay";
};
struct SoftLight : BlendModeRule<Separable<SoftLightChannel>> {
  static constexpr const char* kName = "SoftLight";
};
struct HardLight : BlendModeRule<Separable<HardLightChannel>> {
  static constexpr const char* kName = "HardLight";
};
struct Darken : BlendModeRule<Separable<DarkenChannel>> {
  static constexpr const char* kName = "Darken";
};
struct Lighten : BlendModeRule<Separable<LightenChannel>> {
  static constexpr const char* kName = "Lighten";
};

// Premultiplied absolute difference under the over alpha; no shortcut for a = 0, so every visited
// pixel goes through premultiplication and back.
struct Difference {
  static constexpr const char* kName = "Difference";
  static constexpr bool kReadsDest = true;
  static void Combine(const Px& s, Px& d, uint32_t o) {
    const uint32_t s0 = s.b[0];
    const uint32_t d0 = d.b[0];
    uint32_t x[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t q = s0 == 255 ? s.b[k + 1] : Div255(s.b[k + 1] * s0);
      if (d0 == 0) {
        x[k] = q;
      } else {
        const uint32_t p = d0 == 255 ? d.b[k + 1] : Div255(d.b[k + 1] * d0);
        x[k] = p > q ? p - q : q - p;
      }
    }
    const uint32_t a = Div255(s0 * o);
    const uint32_t outA = a + Div255((255 - a) * d0);
    for (int k = 0; k < 3; ++k) d.b[k + 1] = uint8_t(Unpremultiply(x[k], outA));
    d.b[0] = uint8_t(outA);
  }
};

// The non-separable modes: the blend colour from hue, lightness and saturation of both pixels.
template <class Precision>
struct HlsMode {
  static void Mix(const Px& d, const Px& s, uint8_t f[3]) { HlsBlend<Precision>(s, d, f); }
};

struct Hue : BlendModeRule<HlsMode<HlsHue>> {
  static constexpr const char* kName = "Hue";
};
struct Saturation : BlendModeRule<HlsMode<HlsSaturation>> {
  static constexpr const char* kName = "Saturation";
};
struct Color : BlendModeRule<HlsMode<HlsColor>> {
  static constexpr const char* kName = "Color";
};
struct Luminance : BlendModeRule<HlsMode<HlsLuminance>> {
  static constexpr const char* kName = "Luminance";
};

}  // namespace rule
}  // namespace resample
