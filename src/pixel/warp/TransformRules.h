// Pixel formats and per-pixel rules of the transform blit. A rule is one
// struct:
//
//   template <class S, class D> static void Apply(const uint8_t* s, uint8_t*
//   d);
//       one source pixel onto the destination pixel it lands on, in place; S
//       and D are the format traits below, so every byte position is a constant
//       of the instance
//   template <class S, class D> static constexpr bool Draws();
//       false where the operation has no rule for the pair: the integral path
//       then leaves the destination alone
//   kRowCopy: the rule is a plain copy between equal formats, so rows may be
//   copied as blocks
//
// Grey is not one thing across the operations. The copy family (201, 210, 216
// to 222) treats a grey byte as 255 minus the alpha it stands for; 204 to 208
// store the alpha itself; 223 has no grey pairs. Each rule spells out its own
// grey cases for that reason.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/common/PixelFormats.h"
#include "pixel/common/PixelMath.h"

namespace warp {

// Format traits: byte positions, pixel size.
using pixel::Argb32;
using pixel::Bgra32;
using pixel::Div255;
using pixel::Grey8;
using pixel::Unpremultiply;

// The whole 32-bit pixel into the other format: unchanged, or its four bytes
// reversed.
template <class S, class D>
inline void MovePixel(const uint8_t* s, uint8_t* d) {
  if constexpr (S::kIsBgra == D::kIsBgra) {
    uint32_t w;  // through a word: s and d may be the same pixel
    std::memcpy(&w, s, 4);
    std::memcpy(d, &w, 4);
  } else {
    const uint8_t b0 = s[0], b1 = s[1], b2 = s[2], b3 = s[3];
    d[0] = b3;
    d[1] = b2;
    d[2] = b1;
    d[3] = b0;
  }
}

inline void ZeroPixel(uint8_t* d) { std::memset(d, 0, 4); }

constexpr uint8_t Not(uint32_t b) { return uint8_t(255u - b); }

struct RuleBase {
  static constexpr bool kRowCopy = false;
  // Normal's rule: the frame may run its wide rows instead (TransformFrame.h).
  static constexpr bool kSquareAlphaNormal = false;
  static constexpr bool kGreyInstances = true;  // false: the entry draws nothing with a grey side
  template <class S, class D>
  static constexpr bool Draws() {
    return true;
  }
};

// 201: the plain copy. Grey g stands for alpha 255 - g; a pixel made from grey
// is black.
struct Copy : RuleBase {
  static constexpr const char* kName = "Copy";
  static constexpr bool kRowCopy = true;
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      MovePixel<S, D>(s, d);
    } else if constexpr (!S::kGrey) {
      d[0] = Not(s[S::kA]);
    } else if constexpr (!D::kGrey) {
      ZeroPixel(d);
      d[D::kA] = Not(s[0]);
    } else {
      d[0] = s[0];
    }
  }
};

// Every code without instances of its own. Between 32-bit formats the source
// goes over the destination by its alpha: c = d(a S.c) + d((255 - a) D.c), A =
// a + d((255 - a) D.A), each term rounded on its own (so the sum stays within
// 255). With a grey side a source value of 0 is skipped and any other replaces
// the destination, converted as the copy converts it.
struct DefaultOp : RuleBase {
  static constexpr const char* kName = "Default";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      const uint32_t a = s[S::kA];
      if (a == 0) return;
      if (a == 255 || d[D::kA] == 0) {
        MovePixel<S, D>(s, d);
        return;
      }
      const uint32_t b = 255 - a;
      d[D::kR] = uint8_t(Div255(a * s[S::kR]) + Div255(b * d[D::kR]));
      d[D::kG] = uint8_t(Div255(a * s[S::kG]) + Div255(b * d[D::kG]));
      d[D::kB] = uint8_t(Div255(a * s[S::kB]) + Div255(b * d[D::kB]));
      d[D::kA] = uint8_t(a + Div255(b * d[D::kA]));
    } else if constexpr (!S::kGrey) {
      const uint32_t a = s[S::kA];
      if (a != 0) d[0] = Not(a);
    } else if constexpr (!D::kGrey) {
      const uint32_t g = s[0];
      if (g == 0) return;
      ZeroPixel(d);
      d[D::kA] = Not(g);
    } else {
      if (s[0] != 0) d[0] = s[0];
    }
  }
};

// 216: colour moved, alpha 0; a grey destination gets 0; a grey source only
// clears the alpha.
struct ZeroAlphaCopy : RuleBase {
  static constexpr const char* kName = "ZeroAlphaCopy";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      MovePixel<S, D>(s, d);
      d[D::kA] = 0;
    } else if constexpr (D::kGrey) {
      d[0] = 0;
    } else {
      d[D::kA] = 0;
    }
  }
};

// 217: the copy with every alpha that arrives complemented. Into grey that is
// the alpha itself; from grey the byte itself becomes the alpha (colour kept);
// grey to grey is complemented.
struct InvertedAlphaCopy : RuleBase {
  static constexpr const char* kName = "InvertedAlphaCopy";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      const uint8_t a = s[S::kA];
      MovePixel<S, D>(s, d);
      d[D::kA] = Not(a);
    } else if constexpr (!S::kGrey) {
      d[0] = s[S::kA];
    } else if constexpr (!D::kGrey) {
      d[D::kA] = s[0];
    } else {
      d[0] = Not(s[0]);
    }
  }
};

// 218: only the alpha, as the copy delivers it; colour bytes are never written.
struct AlphaOnlyCopy : RuleBase {
  static constexpr const char* kName = "AlphaOnlyCopy";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      d[D::kA] = s[S::kA];
    } else if constexpr (!S::kGrey) {
      d[0] = Not(s[S::kA]);
    } else if constexpr (!D::kGrey) {
      d[D::kA] = Not(s[0]);
    } else {
      d[0] = s[0];
    }
  }
};

// 210: coverage as grey. Coverage is the alpha, or 255 minus a grey source
// byte; a 32-bit destination gets it in all four bytes, a grey one 255 minus
// it.
struct AlphaAsGrey : RuleBase {
  static constexpr const char* kName = "AlphaAsGrey";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    uint8_t level;
    if constexpr (S::kGrey) {
      level = Not(s[0]);
    } else {
      level = s[S::kA];
    }
    if constexpr (D::kGrey) {
      d[0] = Not(level);
    } else {
      std::memset(d, level, 4);
    }
  }
};

// The grey of 219 to 222: (R + G + B) / 3, truncated; the alpha is not read.
template <class S>
inline uint8_t MeanGrey(const uint8_t* s) {
  return uint8_t((uint32_t(s[S::kR]) + s[S::kG] + s[S::kB]) / 3u);
}

// 219: the mean grey into the alpha; a grey destination holds it as grey level
// m (255 - m); a grey source has no colour and writes 0.
struct MeanGreyToAlpha : RuleBase {
  static constexpr const char* kName = "MeanGreyToAlpha";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      d[D::kA] = MeanGrey<S>(s);
    } else if constexpr (!S::kGrey) {
      d[0] = Not(MeanGrey<S>(s));
    } else if constexpr (!D::kGrey) {
      d[D::kA] = 0;
    } else {
      d[0] = 0;
    }
  }
};

// 220, 221, 222: the mean grey into red, green or blue; with a grey side the
// target gets 0 (a grey destination's only byte included), and nothing is read.
enum class Channel { kRed, kGreen, kBlue };

template <class F, Channel C>
constexpr int ChannelByte() {
  return C == Channel::kRed ? F::kR : C == Channel::kGreen ? F::kG : F::kB;
}

template <Channel C>
struct MeanGreyToChannel : RuleBase {
  static constexpr const char* kName = C == Channel::kRed     ? "MeanGreyToRed"
                                       : C == Channel::kGreen ? "MeanGreyToGreen"
                                                              : "MeanGreyToBlue";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      d[ChannelByte<D, C>()] = MeanGrey<S>(s);
    } else if constexpr (D::kGrey) {
      d[0] = 0;
    } else {
      d[ChannelByte<D, C>()] = 0;
    }
  }
};
using MeanGreyToRed = MeanGreyToChannel<Channel::kRed>;
using MeanGreyToGreen = MeanGreyToChannel<Channel::kGreen>;
using MeanGreyToBlue = MeanGreyToChannel<Channel::kBlue>;

// 204: the source over the destination by its own alpha; the destination alpha
// becomes the source alpha (never blended). Grey carries the alpha itself: into
// grey the source alpha is stored, from grey the byte becomes the destination
// alpha and the colour stays.
struct AlphaOver : RuleBase {
  static constexpr const char* kName = "AlphaOver";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      const uint32_t a = s[S::kA];
      if (a == 0) return;
      if (a == 255) {
        MovePixel<S, D>(s, d);
        return;
      }
      const uint32_t b = 255 - a;
      d[D::kR] = uint8_t(Div255(b * d[D::kR]) + Div255(a * s[S::kR]));
      d[D::kG] = uint8_t(Div255(b * d[D::kG]) + Div255(a * s[S::kG]));
      d[D::kB] = uint8_t(Div255(b * d[D::kB]) + Div255(a * s[S::kB]));
      d[D::kA] = uint8_t(a);
    } else if constexpr (!S::kGrey) {
      d[0] = s[S::kA];
    } else if constexpr (!D::kGrey) {
      d[D::kA] = s[0];
    } else {
      d[0] = s[0];
    }
  }
};

// 205, the matte overlay: each colour c becomes u = c (1 - alpha^2) in two
// rounded steps (t = (255 - a) c / 255, u = a t / 255 + (255 - a) c / 255),
// laid over the destination by a; the destination alpha becomes a. Alpha 255
// gives opaque black, alpha 0 leaves the pixel. Grey carries the alpha itself.
struct MatteOverlay : RuleBase {
  static constexpr const char* kName = "MatteOverlay";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      const uint32_t a = s[S::kA];
      if (a == 0) return;
      if (a == 255) {
        ZeroPixel(d);
        d[D::kA] = 255;
        return;
      }
      const uint32_t b = 255 - a;
      d[D::kR] = Overlay(a, b, s[S::kR], d[D::kR]);
      d[D::kG] = Overlay(a, b, s[S::kG], d[D::kG]);
      d[D::kB] = Overlay(a, b, s[S::kB], d[D::kB]);
      d[D::kA] = uint8_t(a);
    } else if constexpr (!S::kGrey) {
      d[0] = s[S::kA];
    } else if constexpr (!D::kGrey) {
      d[D::kA] = s[0];
    } else {
      d[0] = s[0];
    }
  }

 private:
  static uint8_t Overlay(uint32_t a, uint32_t b, uint32_t c, uint32_t dc) {
    const uint32_t bc = Div255(b * c);
    const uint32_t u = Div255(a * bc) + bc;
    return uint8_t(Div255(a * u) + Div255(b * dc));
  }
};

// 206, 207, 208: one colour channel c as grey over the destination by the
// source alpha A: every colour byte becomes d(c A) + d(u (255 - A)), u the
// destination's byte of that channel, and the alpha becomes A. Alpha 0 leaves
// the pixel. Grey carries the alpha itself.
template <Channel C>
struct ChannelAsGrey : RuleBase {
  static constexpr const char* kName = C == Channel::kRed     ? "RedAsGrey"
                                       : C == Channel::kGreen ? "GreenAsGrey"
                                                              : "BlueAsGrey";
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (!S::kGrey && !D::kGrey) {
      const uint32_t a = s[S::kA];
      if (a == 0) return;
      const uint32_t c = s[ChannelByte<S, C>()];
      const uint8_t g = a == 255
                            ? uint8_t(c)
                            : uint8_t(Div255(c * a) + Div255(d[ChannelByte<D, C>()] * (255 - a)));
      d[D::kR] = g;
      d[D::kG] = g;
      d[D::kB] = g;
      d[D::kA] = uint8_t(a);
    } else if constexpr (!S::kGrey) {
      d[0] = s[S::kA];
    } else if constexpr (!D::kGrey) {
      d[D::kA] = s[0];
    } else {
      d[0] = s[0];
    }
  }
};
using RedAsGrey = ChannelAsGrey<Channel::kRed>;
using GreenAsGrey = ChannelAsGrey<Channel::kGreen>;
using BlueAsGrey = ChannelAsGrey<Channel::kBlue>;

// 1, Normal, between 32-bit formats. The weight is the source alpha applied
// twice, w = d(A A); the destination colour is premultiplied by its alpha,
// mixed, and divided out again by the new alpha N = w + d((255 - w) D.A) with
// the factor 256. Weight 0, weight 255 and a transparent destination are
// settled first and exactly. No rule for a grey side.
struct Normal : RuleBase {
  static constexpr const char* kName = "Normal";
  static constexpr bool kSquareAlphaNormal = true;
  template <class S, class D>
  static constexpr bool Draws() {
    return !S::kGrey && !D::kGrey;
  }
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (Draws<S, D>()) {
      const uint32_t sa = s[S::kA];
      const uint32_t w = Div255(sa * sa);
      if (w == 0) return;
      const uint32_t da = d[D::kA];
      if (w == 255 || da == 0) {
        MovePixel<S, D>(s, d);
        d[D::kA] = uint8_t(w);
        return;
      }
      const uint32_t v = 255 - w;
      const uint32_t n = w + Div255(v * da);
      uint32_t pr = d[D::kR], pg = d[D::kG], pb = d[D::kB];
      if (da != 255) {
        pr = Div255(pr * da);
        pg = Div255(pg * da);
        pb = Div255(pb * da);
      }
      const uint32_t tr = Div255(s[S::kR] * w) + Div255(v * pr);
      const uint32_t tg = Div255(s[S::kG] * w) + Div255(v * pg);
      const uint32_t tb = Div255(s[S::kB] * w) + Div255(v * pb);
      if (n == 255) {
        d[D::kR] = uint8_t(tr);
        d[D::kG] = uint8_t(tg);
        d[D::kB] = uint8_t(tb);
      } else {
        d[D::kR] = uint8_t(Unpremultiply(tr, n));
        d[D::kG] = uint8_t(Unpremultiply(tg, n));
        d[D::kB] = uint8_t(Unpremultiply(tb, n));
      }
      d[D::kA] = uint8_t(n);
    }
  }
};

// 223: colour premultiplied against the source's background colour back to
// straight colour, by the destination's own alpha. m = (C.d 255 - C.s (255 -
// A)) / 255 truncated (0 when negative), then m 256 / A truncated and capped
// for 0 < A < 255. The destination alpha is kept. The entry never calls it with
// a grey side.
struct UnpremultiplyWithColor : RuleBase {
  static constexpr const char* kName = "UnpremultiplyWithColor";
  static constexpr bool kGreyInstances = false;
  template <class S, class D>
  static constexpr bool Draws() {
    return !S::kGrey && !D::kGrey;
  }
  template <class S, class D>
  static void Apply(const uint8_t* s, uint8_t* d) {
    if constexpr (Draws<S, D>()) {
      const uint32_t da = d[D::kA];
      d[D::kR] = Channel1(s[S::kR], d[D::kR], da);
      d[D::kG] = Channel1(s[S::kG], d[D::kG], da);
      d[D::kB] = Channel1(s[S::kB], d[D::kB], da);
    }
  }

 private:
  static uint8_t Channel1(uint32_t background, uint32_t stored, uint32_t da) {
    const uint32_t p = stored * 255;
    const uint32_t q = background * (255 - da);
    const uint32_t m = p > q ? (p - q) / 255 : 0;
    if (da == 0 || da == 255) return uint8_t(m);
    return uint8_t(Unpremultiply(m, da));
  }
};

}  // namespace warp
