// The reference and fast rows of the image-operation family and their dispatch table.
#include "pixel/imageops/ImageOpRows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "pixel/common/RowBands.h"
#include "pixel/imageops/ImageOpRowsAvx2.h"
#include "pixel/imageops/ImageOpWideRows.h"

namespace imageops {

namespace {

ImageOpRowSet gRowSet = ImageOpRowSet::kAvx2;  // the widest the processor runs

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

using BodyFn = int32_t (*)(const uint8_t*, uint8_t*, const uint8_t*, int32_t, const ImageOpParams&);

// The pointers of a row moved on by x pixels of the rule's shape.
template <class Rule>
struct RowAt {
  RowAt(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t x, const ImageOpParams& p)
      : s(s + ptrdiff_t(x) * Rule::kSrcSize),
        d(d + ptrdiff_t(x) * Rule::kDstSize),
        m(Rule::kUsesMatte && m ? m + ptrdiff_t(x) * p.matteStep : m) {}
  const uint8_t* s;
  uint8_t* d;
  const uint8_t* m;
};

#if PIXEL_LANES_SSE2
using pixel::lanes::Sse2;

// The SSE2 row: whole registers, then the reference for the rest.
template <class Rule, BodyFn kSse2>
void WideRowSse2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                 const ImageOpParams& p) {
  const int32_t x = kSse2(s, d, m, width, p);
  const RowAt<Rule> r(s, d, m, x, p);
  ImageOpRowRef<Rule>(r.s, r.d, r.m, width - x, p);
}

#if defined(VISTREL_IMAGEOP_AVX2)
// The AVX2 row: whole AVX2 registers, then the SSE2 row for the rest.
template <class Rule, BodyFn kAvx2, BodyFn kSse2>
void WideRowAvx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                 const ImageOpParams& p) {
  const int32_t x = kAvx2(s, d, m, width, p);
  const RowAt<Rule> r(s, d, m, x, p);
  WideRowSse2<Rule, kSse2>(r.s, r.d, r.m, width - x, p);
}
#define IMAGEOP_AVX2_ROW(Rule, body) &WideRowAvx2<Rule, &body##Avx2, &wide::body##Body<Sse2>>
#else
#define IMAGEOP_AVX2_ROW(Rule, body) nullptr
#endif
#endif

struct Entry {
  const char* name;
  ImageOpRowFn reference;
  ImageOpRowFn sse2;  // null: none (the lookups' word rows count as this level)
  ImageOpRowFn avx2;  // null: none
};

template <class Rule>
constexpr Entry EntryFor(const char* name) {
  Entry e{name, &ImageOpRowRef<Rule>, nullptr, nullptr};
  if constexpr (std::is_same_v<Rule, LookupBytes>) e.sse2 = &LookupBytesFast;
  if constexpr (std::is_same_v<Rule, LookupColour>) e.sse2 = &LookupColourFast;
  if constexpr (std::is_same_v<Rule, LookupRgb>) e.sse2 = &LookupRgbFast;
#if PIXEL_LANES_SSE2
  if constexpr (std::is_same_v<Rule, NegateColour>) {
    e.sse2 = &WideRowSse2<Rule, &wide::FlipBytesBody<Sse2, true>>;
#if defined(VISTREL_IMAGEOP_AVX2)
    e.avx2 = &WideRowAvx2<Rule, &NegateColourAvx2, &wide::FlipBytesBody<Sse2, true>>;
#endif
  }
  if constexpr (std::is_same_v<Rule, InvertByte>) {
    e.sse2 = &WideRowSse2<Rule, &wide::FlipBytesBody<Sse2, false>>;
#if defined(VISTREL_IMAGEOP_AVX2)
    e.avx2 = &WideRowAvx2<Rule, &InvertByteAvx2, &wide::FlipBytesBody<Sse2, false>>;
#endif
  }
  if constexpr (std::is_same_v<Rule, MatteWrite32>) {
    e.sse2 = &WideRowSse2<Rule, &wide::MatteWrite32Body<Sse2>>;
    e.avx2 = IMAGEOP_AVX2_ROW(Rule, MatteWrite32);
  }
  if constexpr (std::is_same_v<Rule, MatteWriteWhole32>) {
    e.sse2 = &WideRowSse2<Rule, &wide::MatteWriteWhole32Body<Sse2>>;
    e.avx2 = IMAGEOP_AVX2_ROW(Rule, MatteWriteWhole32);
  }
  if constexpr (std::is_same_v<Rule, AlphaWrite32>) {
    e.sse2 = &WideRowSse2<Rule, &wide::AlphaWrite32Body<Sse2>>;
    e.avx2 = IMAGEOP_AVX2_ROW(Rule, AlphaWrite32);
  }
  if constexpr (std::is_same_v<Rule, MatteWrite8>) {
    e.sse2 = &WideRowSse2<Rule, &wide::MatteWrite8Body<Sse2>>;
    e.avx2 = IMAGEOP_AVX2_ROW(Rule, MatteWrite8);
  }
  if constexpr (std::is_same_v<Rule, FillMatte32>) {
    e.sse2 = &WideRowSse2<Rule, &wide::FillMatte32Body<Sse2>>;
    e.avx2 = IMAGEOP_AVX2_ROW(Rule, FillMatte32);
  }
#endif
  return e;
}

const Entry kTable[] = {
#define IMAGE_OP(Name, Rule) EntryFor<Rule>(#Name),
#include "pixel/imageops/ImageOps.inc"
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == size_t(kImageOpCount));

const Entry& EntryOf(ImageOp op) { return kTable[int(op)]; }

}  // namespace

#if defined(VISTREL_IMAGEOP_AVX2)
bool ImageOpAvx2Runs() {
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
}
#endif

const char* ImageOpName(ImageOp op) { return EntryOf(op).name; }
ImageOpRowFn ImageOpReferenceRow(ImageOp op) { return EntryOf(op).reference; }
bool ImageOpHasFastRow(ImageOp op) { return EntryOf(op).sse2 != nullptr; }

ImageOpRowSet ImageOpWidestRowSet() {
#if defined(VISTREL_IMAGEOP_AVX2)
  if (ImageOpAvx2Runs()) return ImageOpRowSet::kAvx2;
#endif
  return PIXEL_LANES_SSE2 ? ImageOpRowSet::kSse2 : ImageOpRowSet::kReference;
}
void SetImageOpRowSet(ImageOpRowSet widest) { gRowSet = widest; }
ImageOpRowSet ImageOpRowSetInUse() {
  const ImageOpRowSet widest = ImageOpWidestRowSet();
  return int(gRowSet) < int(widest) ? gRowSet : widest;
}
void SetImageOpReferenceRows(bool on) {
  SetImageOpRowSet(on ? ImageOpRowSet::kReference : ImageOpRowSet::kAvx2);
}

ImageOpRowFn ImageOpRow(ImageOp op) {
  const Entry& e = EntryOf(op);
  const ImageOpRowSet set = ImageOpRowSetInUse();
  if (set == ImageOpRowSet::kAvx2 && e.avx2) return e.avx2;
  if (set != ImageOpRowSet::kReference && e.sse2) return e.sse2;
  return e.reference;
}

void RunImageOpRows(ImageOp op, const ImageOpPlanes& planes, int32_t first, int32_t count,
                    const ImageOpParams& params) {
  if (count <= 0) return;
  const ImageOpRowFn row = ImageOpRow(op);
  auto rows = [&](int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y) {
      const uint8_t* matte =
          planes.matte ? planes.matte + ptrdiff_t(y) * planes.matteStride : nullptr;
      row(planes.source + ptrdiff_t(y) * planes.sourceStride,
          planes.destination + ptrdiff_t(y) * planes.destinationStride, matte, planes.width,
          params);
    }
  };
  // A row reads its own source and matte row alone, so the rows may go to the row workers unless
  // the source shares memory with other rows of the destination (a pixel is four bytes at most).
  auto span = [&](const uint8_t* base, ptrdiff_t stride, uintptr_t& lo, uintptr_t& hi) {
    const uintptr_t a = uintptr_t(base + ptrdiff_t(first) * stride);
    const uintptr_t b = uintptr_t(base + ptrdiff_t(first + count - 1) * stride);
    lo = std::min(a, b), hi = std::max(a, b) + uintptr_t(planes.width) * 4;
  };
  uintptr_t sLo, sHi, dLo, dHi;
  span(planes.source, planes.sourceStride, sLo, sHi);
  span(planes.destination, planes.destinationStride, dLo, dHi);
  bool crossRows =
      sLo < dHi && dLo < sHi &&
      (planes.source != planes.destination || planes.sourceStride != planes.destinationStride);
  if (planes.matte != nullptr) {
    uintptr_t mLo, mHi;
    span(planes.matte, planes.matteStride, mLo, mHi);
    crossRows = crossRows || (mLo < dHi && dLo < mHi);
  }
  if (crossRows || pixel::RowThreads() == 1) {
    rows(first, first + count);
    return;
  }
  constexpr int32_t kMinBandRows = 16;  // fewer rows a thread are not worth the hand-over
  pixel::RowBands::Get().Run(count, kMinBandRows,
                             [&](int32_t a, int32_t b) { rows(first + a, first + b); });
}

}  // namespace imageops
