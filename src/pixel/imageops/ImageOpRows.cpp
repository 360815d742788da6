// The reference and fast rows of the image-operation family and their dispatch table.
#include "pixel/imageops/ImageOpRows.h"

#include <cstring>
#include <type_traits>

#include "pixel/common/Lanes.h"

namespace imageops {

namespace {

bool gReferenceRows = false;

template <class Rule>
void ImageOpRowRef(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                   const ImageOpParams& p) {
  for (int32_t x = 0; x < width; ++x) {
    Rule::Pixel(s + ptrdiff_t(x) * Rule::kSrcSize, d + ptrdiff_t(x) * Rule::kDstSize,
                Rule::kUsesMatte ? m + ptrdiff_t(x) * p.matteStep : nullptr, p);
  }
}

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void StoreWord(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }

// Lookups a word at a time: the three colour bytes of a pixel are read together and written
// together with the destination's byte 3 (x86 stores bytes of a word in ascending order). In place,
// byte 3 comes from the word already read. t0, t1, t2 are the tables of bytes 0, 1 and 2.
inline uint32_t LookupWord(uint32_t w, uint32_t keep, const uint8_t* t0, const uint8_t* t1,
                           const uint8_t* t2) {
  return keep | uint32_t(t0[w & 0xFF]) | uint32_t(t1[(w >> 8) & 0xFF]) << 8 |
         uint32_t(t2[(w >> 16) & 0xFF]) << 16;
}

void LookupWords(const uint8_t* s, uint8_t* d, int32_t width, const uint8_t* t0, const uint8_t* t1,
                 const uint8_t* t2) {
  int32_t x = 0;
  if (s == d) {
    for (; x + 2 <= width; x += 2, d += 8) {
      const uint32_t a = LoadWord(d), b = LoadWord(d + 4);
      const uint32_t ra = LookupWord(a, a & 0xFF000000u, t0, t1, t2);
      const uint32_t rb = LookupWord(b, b & 0xFF000000u, t0, t1, t2);
      StoreWord(d, ra);
      StoreWord(d + 4, rb);
    }
    s = d;
  }
  for (; x < width; ++x, s += 4, d += 4)
    StoreWord(d, LookupWord(LoadWord(s), LoadWord(d) & 0xFF000000u, t0, t1, t2));
}

void LookupColourFast(const uint8_t* s, uint8_t* d, const uint8_t*, int32_t width,
                      const ImageOpParams& p) {
  LookupWords(s, d, width, p.table, p.table, p.table);
}

void LookupRgbFast(const uint8_t* s, uint8_t* d, const uint8_t*, int32_t width,
                   const ImageOpParams& p) {
  LookupWords(s, d, width, p.table + 512, p.table + 256, p.table);
}

void LookupBytesFast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                     const ImageOpParams& p) {
  const uint8_t* t = p.table;
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const uint32_t w = LoadWord(s + x);
    StoreWord(d + x, uint32_t(t[w & 0xFF]) | uint32_t(t[(w >> 8) & 0xFF]) << 8 |
                         uint32_t(t[(w >> 16) & 0xFF]) << 16 | uint32_t(t[w >> 24]) << 24);
  }
  ImageOpRowRef<LookupBytes>(s + x, d + x, m, width - x, p);
}

#if PIXEL_LANES_SSE2
using V = pixel::lanes::Sse2;
using R = V::R;

// floor((x + 128) / 255) per 16-bit lane for x <= 65025: with t = x + 128 = 255k + r (r < 255,
// k <= 255), (t + 1) 257 = 65536k + 257(r + 1) - k, and 0 < 257(r + 1) - k < 65536, so the high
// half of the product is k.
inline R MaskTermV(R x) { return V::MulHiU16(V::Add16(x, V::Set16(129)), V::Set16(257)); }

// blend(s, d, m) per 16-bit lane.
inline R MaskBlendV(R s, R d, R m) {
  return V::Add16(MaskTermV(V::MulLo16(V::Sub16(V::Set16(255), m), s)),
                  MaskTermV(V::MulLo16(m, d)));
}

// Four pixels' colour bytes mixed by their matte bytes (each in all four bytes of its pixel);
// byte 3 from the destination.
inline R BlendPixels(R s, R d, R m) {
  const R lo = MaskBlendV(V::Lo8(s), V::Lo8(d), V::Lo8(m));
  const R hi = MaskBlendV(V::Hi8(s), V::Hi8(d), V::Hi8(m));
  const R alpha = V::Set32(0xFF000000u);
  return V::Or(V::And(d, alpha), V::And(V::PackBytes(lo, hi), V::Set32(0x00FFFFFF)));
}

// A byte in the low byte of each 32-bit lane, copied to all four bytes of the lane.
inline R SpreadLow(R x) {
  x = V::Or(x, V::template Sll32<8>(x));
  return V::Or(x, V::template Sll32<16>(x));
}

void MatteWrite32Fast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                      const ImageOpParams& p) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    R mm;
    if (p.matteStep == 1) {
      uint32_t w = LoadWord(m + x);
      R b = _mm_cvtsi32_si128(int32_t(w));
      b = _mm_unpacklo_epi8(b, b);
      mm = _mm_unpacklo_epi16(b, b);
    } else if (p.matteStep == 4) {
      mm = SpreadLow(V::And(V::Load(m + 4 * ptrdiff_t(x)), V::Set32(0xFF)));
    } else {
      break;
    }
    V::Store(d + 4 * x, BlendPixels(V::Load(s + 4 * x), V::Load(d + 4 * x), mm));
  }
  ImageOpRowRef<MatteWrite32>(s + 4 * x, d + 4 * x, m + ptrdiff_t(x) * p.matteStep, width - x, p);
}

void AlphaWrite32Fast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                      const ImageOpParams& p) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const R sv = V::Load(s + 4 * x);
    V::Store(d + 4 * x, BlendPixels(sv, V::Load(d + 4 * x), SpreadLow(V::template Srl32<24>(sv))));
  }
  ImageOpRowRef<AlphaWrite32>(s + 4 * x, d + 4 * x, m, width - x, p);
}

void MatteWrite8Fast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                     const ImageOpParams& p) {
  int32_t x = 0;
  if (p.matteStep == 1) {
    for (; x + 16 <= width; x += 16) {
      const R sv = V::Load(s + x), dv = V::Load(d + x), mv = V::Load(m + x);
      const R lo = MaskBlendV(V::Lo8(sv), V::Lo8(dv), V::Lo8(mv));
      const R hi = MaskBlendV(V::Hi8(sv), V::Hi8(dv), V::Hi8(mv));
      V::Store(d + x, V::PackBytes(lo, hi));
    }
  }
  ImageOpRowRef<MatteWrite8>(s + x, d + x, m + ptrdiff_t(x) * p.matteStep, width - x, p);
}

// The colour through the matte, four pixels a register; the word form of the protect mask is the
// register's too (bytes in memory order).
void FillMatte32Fast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                     const ImageOpParams& p) {
  int32_t x = 0;
  if (p.matteStep == 1) {
    uint32_t c;
    std::memcpy(&c, p.colour, 4);
    const R colour = V::Set32(c), keep = V::Set32(p.protect);
    const R cLo = V::Lo8(colour);
    for (; x + 4 <= width; x += 4) {
      R mm = _mm_cvtsi32_si128(int32_t(LoadWord(m + x)));
      mm = _mm_unpacklo_epi8(mm, mm);
      mm = _mm_unpacklo_epi16(mm, mm);
      const R dv = V::Load(d + 4 * x);
      const R lo = MaskBlendV(cLo, V::Lo8(dv), V::Lo8(mm));
      const R hi = MaskBlendV(cLo, V::Hi8(dv), V::Hi8(mm));
      const R n = V::PackBytes(lo, hi);
      V::Store(d + 4 * x, V::Or(V::And(dv, keep), V::And(n, V::Xor(keep, V::Set32(0xFFFFFFFFu)))));
    }
  }
  ImageOpRowRef<FillMatte32>(s + 4 * x, d + 4 * x, m + ptrdiff_t(x) * p.matteStep, width - x, p);
}

// The complements: the source with some bytes of each pixel flipped, byte 3 of the destination
// kept unless it is flipped.
template <class Rule>
void FlipBytesFast(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                   const ImageOpParams& p) {
  R flip, keep;
  if constexpr (std::is_same_v<Rule, NegateColour>) {
    flip = V::Set32(0x00FFFFFF), keep = V::Set32(0xFF000000u);
  } else {
    flip = V::Set32(0xFFu << (8 * (p.byteOffset & 3))), keep = V::Zero();
  }
  const R take = V::Xor(keep, V::Set32(0xFFFFFFFFu));
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const R v = V::And(V::Xor(V::Load(s + 4 * x), flip), take);
    V::Store(d + 4 * x, V::Or(v, V::And(V::Load(d + 4 * x), keep)));
  }
  ImageOpRowRef<Rule>(s + 4 * x, d + 4 * x, m, width - x, p);
}
#endif

struct Entry {
  const char* name;
  ImageOpRowFn reference;
  ImageOpRowFn fast;  // null: none
};

template <class Rule>
constexpr ImageOpRowFn FastRowOf() {
  if constexpr (std::is_same_v<Rule, LookupBytes>) return &LookupBytesFast;
  if constexpr (std::is_same_v<Rule, LookupColour>) return &LookupColourFast;
  if constexpr (std::is_same_v<Rule, LookupRgb>) return &LookupRgbFast;
#if PIXEL_LANES_SSE2
  if constexpr (std::is_same_v<Rule, NegateColour> || std::is_same_v<Rule, InvertByte>)
    return &FlipBytesFast<Rule>;
  if constexpr (std::is_same_v<Rule, MatteWrite32>) return &MatteWrite32Fast;
  if constexpr (std::is_same_v<Rule, AlphaWrite32>) return &AlphaWrite32Fast;
  if constexpr (std::is_same_v<Rule, MatteWrite8>) return &MatteWrite8Fast;
  if constexpr (std::is_same_v<Rule, FillMatte32>) return &FillMatte32Fast;
#endif
  return nullptr;
}

const Entry kTable[] = {
#define IMAGE_OP(Name, Rule) {#Name, &ImageOpRowRef<Rule>, FastRowOf<Rule>()},
#include "pixel/imageops/ImageOps.inc"
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == size_t(kImageOpCount));

const Entry& EntryOf(ImageOp op) { return kTable[int(op)]; }

}  // namespace

const char* ImageOpName(ImageOp op) { return EntryOf(op).name; }
ImageOpRowFn ImageOpReferenceRow(ImageOp op) { return EntryOf(op).reference; }
bool ImageOpHasFastRow(ImageOp op) { return EntryOf(op).fast != nullptr; }
ImageOpRowFn ImageOpRow(ImageOp op) {
  const Entry& e = EntryOf(op);
  return gReferenceRows || !e.fast ? e.reference : e.fast;
}
void SetImageOpReferenceRows(bool on) { gReferenceRows = on; }

void RunImageOpRows(ImageOp op, const ImageOpPlanes& planes, int32_t first, int32_t count,
                    const ImageOpParams& params) {
  const ImageOpRowFn row = ImageOpRow(op);
  for (int32_t y = first; y < first + count; ++y) {
    const uint8_t* matte =
        planes.matte ? planes.matte + ptrdiff_t(y) * planes.matteStride : nullptr;
    row(planes.source + ptrdiff_t(y) * planes.sourceStride,
        planes.destination + ptrdiff_t(y) * planes.destinationStride, matte, planes.width, params);
  }
}

}  // namespace imageops
