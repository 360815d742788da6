// The per-pixel rules of the image-operation rows. A rule names its source and destination pixel
// sizes and whether it reads a matte; ImageOpRow walks a row through it. Rules work on bytes by
// position, not by channel name: the callers' frames are 'BGRA' (bytes 0 to 2 the colour, byte 3
// alpha) and every rule here keeps byte 3 of a 32-bit destination unless it names that byte.
//
// The write-back mix weighs a source byte s against a destination byte d by a matte byte m (0 takes
// the source, 255 keeps the destination), each term divided by 255 on its own:
//   blend(s, d, m) = floor(((255 - m) s + 128) / 255) + floor((m d + 128) / 255).
// This is not Div255: floor((x + 128) / 255) goes up already where the remainder of x / 255 reaches
// 127. The two terms never sum above 255.
#pragma once

#include <cstdint>

#include "pixel/common/PixelMath.h"
#include "pixel/imageops/CompositeBlendRules.h"
#include "pixel/imageops/MultiplyTable.h"

namespace imageops {

struct ImageOpParams {
  const uint8_t* table = nullptr;    // lookups: 256 entries (LookupRgb: three, for bytes 2, 1, 0)
  uint32_t byteOffset = 0;           // InvertByte, ChannelWrite*: the byte of a 32-bit pixel
  int32_t matteStep = 1;             // bytes from one matte pixel to the next (1 or 4)
  uint8_t colour[4] = {0, 0, 0, 0};  // FillMatte32: the pixel laid on, in the port's byte order
  uint32_t protect = 0;              // FillMatte32: bits of the destination word kept
};

constexpr uint32_t MaskTerm(uint32_t x) { return (x + 128) / 255; }
constexpr uint32_t MaskBlend(uint32_t s, uint32_t d, uint32_t m) {
  return MaskTerm((255 - m) * s) + MaskTerm(m * d);
}

// The grey of a 32-bit pixel: red 0.58, green 0.31, blue 0.11, summed in that order in double
// precision and truncated.
inline uint32_t GreyOf(const uint8_t* p) {
  const double v = (0.58 * p[2] + 0.31 * p[1]) + 0.11 * p[0];
  return uint32_t(v);
}

template <int kSrc, int kDst, bool kMatte>
struct RuleShape {
  static constexpr int kSrcSize = kSrc, kDstSize = kDst;
  static constexpr bool kUsesMatte = kMatte;
};

// Every byte through the table (pixels of one byte; a 32-bit row is passed as 4 x width bytes).
struct LookupBytes : RuleShape<1, 1, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams& p) {
    d[0] = p.table[s[0]];
  }
};

// Bytes 0 to 2 through one table.
struct LookupColour : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams& p) {
    const uint8_t* t = p.table;
    d[0] = t[s[0]], d[1] = t[s[1]], d[2] = t[s[2]];
  }
};

// Byte 2 through the first table, byte 1 through the second, byte 0 through the third.
struct LookupRgb : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams& p) {
    const uint8_t* t = p.table;
    d[2] = t[s[2]], d[1] = t[256 + s[1]], d[0] = t[512 + s[0]];
  }
};

struct NegateColour : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    d[0] = uint8_t(255 - s[0]), d[1] = uint8_t(255 - s[1]), d[2] = uint8_t(255 - s[2]);
  }
};

// The source pixel with one byte complemented (any byte, alpha included).
struct InvertByte : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams& p) {
    for (uint32_t k = 0; k < 4; ++k) d[k] = k == p.byteOffset ? uint8_t(255 - s[k]) : s[k];
  }
};

struct MatteWrite32 : RuleShape<4, 4, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams&) {
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(MaskBlend(s[k], d[k], m[0]));
  }
};

// All four bytes through the matte: a floating selection laid down whole, its alpha with its
// colour.
struct MatteWriteWhole32 : RuleShape<4, 4, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams&) {
    for (int k = 0; k < 4; ++k) d[k] = uint8_t(MaskBlend(s[k], d[k], m[0]));
  }
};

// No matte: the source's own alpha byte weighs it.
struct AlphaWrite32 : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(MaskBlend(s[k], d[k], s[3]));
  }
};

struct MatteWrite8 : RuleShape<1, 1, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams&) {
    d[0] = uint8_t(MaskBlend(s[0], d[0], m[0]));
  }
};

// An 8-bit value v stands for the intensity 255 - v where it meets a 32-bit pixel.
struct MatteWrite8To32 : RuleShape<1, 4, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams&) {
    const uint32_t v = 255u - s[0];
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(MaskBlend(v, d[k], m[0]));
  }
};

struct MatteWrite32To8 : RuleShape<4, 1, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams&) {
    d[0] = uint8_t(MaskBlend(255u - GreyOf(s), d[0], m[0]));
  }
};

// A colour laid on through a selection matte (0 takes the colour, 255 keeps the pixel), the
// destination's bits under the protect mask kept (the word in memory order).
struct FillMatte32 : RuleShape<4, 4, true> {
  static void Pixel(const uint8_t*, uint8_t* d, const uint8_t* m, const ImageOpParams& p) {
    uint8_t n[4];
    for (int k = 0; k < 4; ++k) n[k] = uint8_t(MaskBlend(p.colour[k], d[k], m[0]));
    for (int k = 0; k < 4; ++k) {
      const uint8_t keep = uint8_t(p.protect >> (8 * k));
      d[k] = uint8_t((n[k] & ~keep) | (d[k] & keep));
    }
  }
};

// The lifting of a selection out of its frame: every byte, alpha too, goes to the background
// colour by the selection's strength s = 255 - m. Each term is rounded to nearest (Div255), not by
// the write-back's MaskTerm: s 255 must give the colour exactly and s 0 the pixel exactly, and
// between them the lifted pixels and the cleared frame are each within half a step.
struct ClearMatte32 : RuleShape<4, 4, true> {
  static void Pixel(const uint8_t*, uint8_t* d, const uint8_t* m, const ImageOpParams& p) {
    const uint32_t keep = m[0], s = 255 - keep;
    for (int k = 0; k < 4; ++k)
      d[k] = uint8_t(pixel::Div255(keep * d[k]) + pixel::Div255(s * p.colour[k]));
  }
};

// One byte of a 32-bit source into the same byte of a 32-bit destination, or into an 8-bit one.
struct ChannelWrite32 : RuleShape<4, 4, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams& p) {
    const uint32_t k = p.byteOffset;
    d[k] = uint8_t(MaskBlend(s[k], d[k], m[0]));
  }
};
struct ChannelWrite8 : RuleShape<4, 1, true> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t* m, const ImageOpParams& p) {
    d[0] = uint8_t(MaskBlend(s[p.byteOffset], d[0], m[0]));
  }
};

// The Math commands: the frame's pixel d against an operand pixel s (another clip's frame or a
// flat colour), exact per colour byte with no opacity mix, byte 3 kept. The effects are the
// composite's (CompositeBlend.h) with the frame in the source's place: Subtract is d - s.
template <class E>
struct MathEffect : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(E::Effect(d[k], s[k]));
  }
};
struct MathAdd : MathEffect<BlendAdd> {};
struct MathSubtract : MathEffect<BlendSubtract> {};
struct MathDifference : MathEffect<BlendDifference> {};
struct MathLighter : MathEffect<BlendLighter> {};
struct MathDarker : MathEffect<BlendDarker> {};
struct MathScreen : MathEffect<BlendScreen> {};
// The mean of the two, truncated.
struct MathBlend : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] + s[k]) >> 1);
  }
};
// The multiply table's product, the operand as its row.
struct MathMultiply : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    for (int k = 0; k < 3; ++k) d[k] = MultiplyTable[s[k] * 256u + d[k]];
  }
};
// The frame laid over the operand by the frame's alpha a, premultiplied: each byte, byte 3 too,
// becomes d + s (255 - a) / 255, held to 255. An opaque pixel keeps itself; a clear one takes the
// operand whole.
struct MathAddOver : RuleShape<4, 4, false> {
  static void Pixel(const uint8_t* s, uint8_t* d, const uint8_t*, const ImageOpParams&) {
    const uint32_t under = 255u - d[3];
    for (int k = 0; k < 4; ++k) d[k] = uint8_t(pixel::Min255(d[k] + pixel::Div255(s[k] * under)));
  }
};

}  // namespace imageops
