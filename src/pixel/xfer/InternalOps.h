// Internal copy, channel, overlay and fade operations (200 to 202, 204 to 217, 224): the channel
// views, onion skin and matte overlay of the viewers and the exporters' frame preparation.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

// The source taken as opaque and faded in by the opacity. A transparent destination takes the
// source colour at full strength, which the blend formula would not give.
struct CompositeOpaqueFade : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t o = p.k;
    if (o == 0) return;
    if (o == 255) {
      d = {255, s.r, s.g, s.b};
    } else if (d.a == 0) {
      d = {o, s.r, s.g, s.b};
    } else {
      const uint32_t no = 255 - o;
      d = {Div255(d.a * no) + o, Div255(s.r * o) + Div255(d.r * no),
           Div255(s.g * o) + Div255(d.g * no), Div255(s.b * o) + Div255(d.b * no)};
    }
  }
};

struct CompositeCopy : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) { d = s; }
};

struct CompositeCopyFaded : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    d = {Mul255(s.a, p.k), s.r, s.g, s.b};
  }
};

// Source over destination by the source alpha, keeping the source alpha.
struct CompositeMixKeepAlpha : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) {
    const uint32_t a = s.a;
    if (a == 0) return;
    if (a == 255) {
      d = s;
      return;
    }
    d = {a, Mix(s.r, d.r, a), Mix(s.g, d.g, a), Mix(s.b, d.b, a)};
  }
};

// The source moved toward the colour argument by the opacity, in proportion to its alpha.
// mix(t, s, a) with t = s is s again, so opacity 0 gives the source exactly.
inline Px TintPixel(const Px& s, const XferParams& p) {
  const Px& c = p.weights;
  const uint32_t a = s.a, o = p.k;
  return {a, Mix(Mix(c.r, s.r, o), s.r, a), Mix(Mix(c.g, s.g, o), s.g, a),
          Mix(Mix(c.b, s.b, o), s.b, a)};
}

struct CompositeTintMix : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t a = s.a;
    if (a == 0) return;
    const Px u = TintPixel(s, p);
    if (a == 255) {
      d = {255, u.r, u.g, u.b};
      return;
    }
    d = {a, Mix(u.r, d.r, a), Mix(u.g, d.g, a), Mix(u.b, d.b, a)};
  }
};

// One colour channel mixed over the destination's same channel by the source alpha, as grey.
template <uint32_t Px::*kChannel>
struct ChannelMixAsGrey : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) {
    const uint32_t a = s.a;
    if (a == 0) return;
    const uint32_t g = Mix(s.*kChannel, d.*kChannel, a);
    d = {a, g, g, g};
  }
};
struct CompositeRedMixAsGrey : ChannelMixAsGrey<&Px::r> {};
struct CompositeGreenMixAsGrey : ChannelMixAsGrey<&Px::g> {};
struct CompositeBlueMixAsGrey : ChannelMixAsGrey<&Px::b> {};

struct CompositeTint : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) { d = TintPixel(s, p); }
};

struct CompositeAlphaAsGrey : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) { d = {s.a, s.a, s.a, s.a}; }
};

struct CompositeInverseAlphaAsGrey : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) {
    const uint32_t i = 255 - s.a;
    d = {s.a, i, i, i};
  }
};

template <uint32_t Px::*kChannel>
struct ChannelAsGrey : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) {
    const uint32_t g = s.*kChannel;
    d = {s.a, g, g, g};
  }
};
struct CompositeRedAsGrey : ChannelAsGrey<&Px::r> {};
struct CompositeGreenAsGrey : ChannelAsGrey<&Px::g> {};
struct CompositeBlueAsGrey : ChannelAsGrey<&Px::b> {};

// All four bytes faded toward the source by the opacity; neither alpha weighs anything.
struct CompositeCrossFade : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const uint32_t o = p.k;
    d = {Mix(s.a, d.a, o), Mix(s.r, d.r, o), Mix(s.g, d.g, o), Mix(s.b, d.b, o)};
  }
};
struct CompositeCrossFadeAll : CompositeCrossFade {};

struct CompositeClearAlpha : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) { d = {0, s.r, s.g, s.b}; }
};

struct CompositeInvertAlpha : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams&) { d = {255 - s.a, s.r, s.g, s.b}; }
};

}  // namespace xfer
