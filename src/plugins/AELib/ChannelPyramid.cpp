#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"

#include <algorithm>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace aelib {

namespace {

#if defined(__SSE2__)
// floor(d w / 65536) in each 16-bit lane: d signed, w unsigned (a 16.16 weight below 1).
inline __m128i MulWeight(__m128i d, __m128i w) {
  return _mm_sub_epi16(_mm_mulhi_epu16(d, w), _mm_and_si128(_mm_srai_epi16(d, 15), w));
}
#endif

// The 2 x 2 box reduction of below into level, a missing last column or row repeating the one
// before it.
void Reduce(const ChannelBuffer& below, ChannelBuffer& level) {
  const int32_t bw = below.Width(), bh = below.Height(), w = level.Width();
  for (int32_t j = 0; j < level.Height(); ++j) {
    const uint8_t* r0 = below.Data() + intptr_t(2 * j) * bw;
    const uint8_t* r1 = below.Data() + intptr_t(std::min(2 * j + 1, bh - 1)) * bw;
    uint8_t* out = level.Data() + intptr_t(j) * w;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i even = _mm_set1_epi16(0xFF);
    for (; 2 * i + 16 <= bw; i += 8) {  // both columns of each pair present
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * i));
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(_mm_and_si128(a, even), _mm_srli_epi16(a, 8)),
                        _mm_add_epi16(_mm_and_si128(b, even), _mm_srli_epi16(b, 8)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                       _mm_packus_epi16(_mm_srli_epi16(sum, 2), _mm_setzero_si128()));
    }
#endif
    for (; i < w; ++i) {
      const int32_t x0 = 2 * i, x1 = std::min(x0 + 1, bw - 1);
      out[i] = uint8_t((r0[x0] + r0[x1] + r1[x0] + r1[x1]) >> 2);
    }
  }
}

}  // namespace

ChannelPyramid::ChannelPyramid(const ChannelBuffer& source) {
  mLevels[0] = &source;
  const int32_t longest = std::max(source.Width(), source.Height()) - 1;
  int32_t doublings = 0;
  while (doublings < 9 && (int64_t(1) << doublings) < longest) ++doublings;
  mCount = longest <= 1 ? 1 : std::min(1 + doublings, 10);
  try {
    for (int32_t k = 1; k < mCount; ++k) {
      const ChannelBuffer& below = *mLevels[k - 1];
      const int32_t w = k == 1 ? below.Width() : (below.Width() + 1) >> 1;
      const int32_t h = k == 1 ? below.Height() : (below.Height() + 1) >> 1;
      mShift[k] = k >= 2 ? k - 1 : 0;
      // Levels of 3 x 3 and more are smoothed; level 1 is the source smoothed, without a copy.
      const bool smooth = w >= 3 && h >= 3;
      if (k == 1) {
        ChannelBuffer* level = smooth ? new ChannelBuffer(w, h) : new ChannelBuffer(below);
        if (smooth) level->Smooth3x3(below);
        mLevels[k] = level;
        continue;
      }
      ChannelBuffer* level = new ChannelBuffer(w, h);
      mLevels[k] = level;
      Reduce(below, *level);
      if (smooth) {
        ChannelBuffer* smoothed = new ChannelBuffer(w, h);
        smoothed->Smooth3x3(*level);
        delete level;
        mLevels[k] = smoothed;
      }
    }
  } catch (...) {
    Release();
    throw;
  }
}

ChannelPyramid::~ChannelPyramid() { Release(); }

void ChannelPyramid::Release() {
  for (int32_t k = 1; k < 10; ++k) {
    delete mLevels[k];
    mLevels[k] = nullptr;
  }
}

namespace {

// A level's byte at a full-size position: the byte itself at shift 0, else bilinear between the
// level's cells around it.
inline int32_t LevelAt(const ChannelBuffer& l, int32_t e, int32_t x, int32_t y) {
  const int32_t w = l.Width(), h = l.Height();
  const uint8_t* d = l.Data();
  if (e == 0) return d[intptr_t(std::min(y, h - 1)) * w + std::min(x, w - 1)];
  const int32_t half = 1 << (e - 1);
  const int32_t lx = std::max(0, x - half), ly = std::max(0, y - half);
  const int32_t cx = std::min(lx >> e, w - 1), cy = std::min(ly >> e, h - 1);
  const int32_t wx = ((lx - (cx << e)) << 16) >> e, wy = ((ly - (cy << e)) << 16) >> e;
  const int32_t nx = std::min(cx + 1, w - 1), ny = std::min(cy + 1, h - 1);
  const uint8_t* r0 = d + intptr_t(cy) * w;
  const uint8_t* r1 = d + intptr_t(ny) * w;
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return (a + (((b - a) * f) >> 16)) & 255; };
  return lerp(lerp(r0[cx], r0[nx], wx), lerp(r1[cx], r1[nx], wx), wy);
}

// The level a scale s (16.16) samples, s turned into the mix towards the next level; scales past
// the last pair of levels are held to it at the next level's full weight.
int32_t LevelOfScale(PF_Fixed& s, int32_t count) {
  int32_t i = 0;
  while (s > 65536) s >>= 1, ++i;
  if (i >= count - 1) {
    s = 65536;
    i = count - 2;
  } else if (i > 0) {
    s = 2 * s - 65536;
  }
  return i;
}

}  // namespace

uint8_t ChannelPyramid::Level(int32_t k, int32_t x, int32_t y) const {
  return uint8_t(LevelAt(*mLevels[k], mShift[k], x, y));
}

uint8_t ChannelPyramid::Sample(int32_t x, int32_t y, PF_Fixed s) const {
  if (mCount == 1) return mLevels[0]->At(x, y);
  const int32_t i = LevelOfScale(s, mCount);
  const int32_t f = LevelAt(*mLevels[i], mShift[i], x, y);
  if (s <= 0 || i >= mCount - 1) return uint8_t(f);
  const int32_t g = LevelAt(*mLevels[i + 1], mShift[i + 1], x, y);
  return uint8_t((f + (((g - f) * s) >> 16)) & 255);
}

const int16_t* ChannelPyramid::Widened(int32_t k, int32_t r, int32_t count) const {
  int16_t* out = mWide.data() + (size_t(k) * 2 + size_t(r & 1)) * size_t(mWideStride);
  if (mWideRow[k][r & 1] == r) return out;
  mWideRow[k][r & 1] = r;
  const ChannelBuffer& l = *mLevels[k];
  const int32_t e = mShift[k], w = l.Width(), half = 1 << (e - 1);
  const uint8_t* row = l.Data() + intptr_t(r) * w;
  // The row with its last byte repeated past its end: a cell's right neighbour there is itself.
  uint8_t* padded = mPadded.data();
  std::copy(row, row + w, padded);
  std::fill(padded + w, padded + mPadded.size(), row[w - 1]);
  // Left of the first cell's centre, the first byte.
  const int32_t before = std::min(half, count);
  std::fill(out, out + before, int16_t(row[0]));
  // Then position t = x - half falls in cell t >> e at weight (t mod 2^e) / 2^e.
  const int32_t across = count - before;
  int16_t* to = out + before;
  int32_t t = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  if (e <= 3) {
    // Sixteen positions cover 16 >> e cells: each cell's byte repeated 2^e times.
    const int32_t mask = (1 << e) - 1;
    const __m128i wLo =
        _mm_setr_epi16(int16_t((0 & mask) << (16 - e)), int16_t((1 & mask) << (16 - e)),
                       int16_t((2 & mask) << (16 - e)), int16_t((3 & mask) << (16 - e)),
                       int16_t((4 & mask) << (16 - e)), int16_t((5 & mask) << (16 - e)),
                       int16_t((6 & mask) << (16 - e)), int16_t((7 & mask) << (16 - e)));
    const __m128i wHi =
        _mm_setr_epi16(int16_t((8 & mask) << (16 - e)), int16_t((9 & mask) << (16 - e)),
                       int16_t((10 & mask) << (16 - e)), int16_t((11 & mask) << (16 - e)),
                       int16_t((12 & mask) << (16 - e)), int16_t((13 & mask) << (16 - e)),
                       int16_t((14 & mask) << (16 - e)), int16_t((15 & mask) << (16 - e)));
    for (; t < across; t += 16) {
      const uint8_t* c = padded + (t >> e);
      __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
      __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 1));
      for (int32_t i = 0; i < e; ++i) a = _mm_unpacklo_epi8(a, a), b = _mm_unpacklo_epi8(b, b);
      const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
      const __m128i bLo = _mm_unpacklo_epi8(b, zero), bHi = _mm_unpackhi_epi8(b, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + t),
                       _mm_add_epi16(aLo, MulWeight(_mm_sub_epi16(bLo, aLo), wLo)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + t + 8),
                       _mm_add_epi16(aHi, MulWeight(_mm_sub_epi16(bHi, aHi), wHi)));
    }
  } else {
    // A cell spans sixteen positions or more: its two bytes for all of them.
    const __m128i steps = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i eight = _mm_set1_epi16(8);
    const __m128i by = _mm_cvtsi32_si128(16 - e);
    for (; t < across; t += 16) {
      const int32_t cell = t >> e, j = t & ((1 << e) - 1);
      const __m128i a = _mm_set1_epi16(int16_t(padded[cell]));
      const __m128i d = _mm_sub_epi16(_mm_set1_epi16(int16_t(padded[cell + 1])), a);
      const __m128i jLo = _mm_add_epi16(_mm_set1_epi16(int16_t(j)), steps);
      const __m128i jHi = _mm_add_epi16(jLo, eight);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + t),
                       _mm_add_epi16(a, MulWeight(d, _mm_sll_epi16(jLo, by))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + t + 8),
                       _mm_add_epi16(a, MulWeight(d, _mm_sll_epi16(jHi, by))));
    }
  }
#endif
  for (; t < across; ++t) {
    const int32_t cell = t >> e, wx = (t & ((1 << e) - 1)) << (16 - e);
    const int32_t a = padded[cell], b = padded[cell + 1];
    to[t] = int16_t(a + (((b - a) * wx) >> 16));
  }
  return out;
}

void ChannelPyramid::SampleRow(int32_t y, const PF_Fixed* scales, int32_t count,
                               uint8_t* out) const {
  if (mCount == 1) {
    for (int32_t x = 0; x < count; ++x) out[x] = mLevels[0]->At(x, y);
    return;
  }
  // What depends on the row alone, per level: its two rows and the weight between them.
  struct RowOf {
    const uint8_t *r0, *r1;
    int32_t wy, e, half, w, cy, ny;
  } rows[10];
  for (int32_t k = 0; k < mCount; ++k) {
    const ChannelBuffer& l = *mLevels[k];
    const int32_t e = mShift[k], w = l.Width(), h = l.Height();
    RowOf& r = rows[k];
    r.e = e, r.w = w, r.half = e ? 1 << (e - 1) : 0;
    if (e == 0) {
      r.r0 = r.r1 = l.Data() + intptr_t(std::min(y, h - 1)) * w;
      r.wy = 0;
      continue;
    }
    const int32_t ly = std::max(0, y - r.half), cy = std::min(ly >> e, h - 1);
    r.wy = ((ly - (cy << e)) << 16) >> e;
    r.cy = cy, r.ny = std::min(cy + 1, h - 1);
    r.r0 = l.Data() + intptr_t(cy) * w;
    r.r1 = l.Data() + intptr_t(r.ny) * w;
  }
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return (a + (((b - a) * f) >> 16)) & 255; };
  auto at = [&](const RowOf& r, int32_t x) {
    if (r.e == 0) return int32_t(r.r0[std::min(x, r.w - 1)]);
    const int32_t lx = std::max(0, x - r.half), cx = std::min(lx >> r.e, r.w - 1);
    const int32_t wx = ((lx - (cx << r.e)) << 16) >> r.e, nx = std::min(cx + 1, r.w - 1);
    return lerp(lerp(r.r0[cx], r.r0[nx], wx), lerp(r.r1[cx], r.r1[nx], wx), r.wy);
  };
  auto one = [&](int32_t x) {
    PF_Fixed s = scales[x];
    const int32_t i = LevelOfScale(s, mCount);
    const int32_t f = at(rows[i], x);
    if (s <= 0) {
      out[x] = uint8_t(f);
      return;
    }
    const int32_t g = at(rows[i + 1], x);
    out[x] = uint8_t((f + (((g - f) * s) >> 16)) & 255);
  };
  int32_t x = 0;
#if defined(__SSE2__)
  // Eight pixels at a time while they share a level: the levels' rows widened once for the rows
  // they serve, then only the vertical step and the blend per row.
  if (count <= mLevels[0]->Width()) {
    const int32_t stride = count + 32;
    if (mWideCount != count) {
      mWideCount = count, mWideStride = stride;
      mWide.assign(size_t(mCount) * 2 * size_t(stride), 0);
      int32_t widest = 0;
      for (int32_t k = 2; k < mCount; ++k) widest = std::max(widest, mLevels[k]->Width());
      mPadded.assign(size_t(widest) + 48, 0);
      for (auto& r : mWideRow) r[0] = r[1] = -1;
    }
    struct Vertical {
      const uint8_t* bytes;  // shift 0: the row's bytes
      const int16_t *h0, *h1;
      __m128i wy;
    } vertical[10];
    bool ready[10] = {};
    auto prepare = [&](int32_t k) {
      if (ready[k]) return;
      ready[k] = true;
      Vertical& v = vertical[k];
      const RowOf& r = rows[k];
      v.bytes = r.e == 0 ? r.r0 : nullptr;
      if (r.e == 0) return;
      v.h0 = Widened(k, r.cy, count);
      v.h1 = Widened(k, r.ny, count);
      v.wy = _mm_set1_epi16(int16_t(r.ny == r.cy ? 0 : r.wy));
    };
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    // Eight values of a level at x: its row's bytes at shift 0, else the vertical step between
    // its widened rows.
    auto values = [&](auto bytes, const Vertical& v, int32_t at8) {
      if constexpr (decltype(bytes)::value) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v.bytes + at8)),
                                 zero);
      } else {
        const __m128i h0 = load(v.h0 + at8), h1 = load(v.h1 + at8);
        return _mm_add_epi16(h0, MulWeight(_mm_sub_epi16(h1, h0), v.wy));
      }
    };
    // Level i (of the pixels' scales, the last one for all beyond it) holds for scales from
    // 65537 << (i - 1) to below 65537 << i.
    int32_t level = 0;
    __m128i low = zero, high = zero;
    bool lowBound = false, highBound = false;
    auto fits = [&](__m128i a, __m128i b) {
      __m128i bad = zero;
      if (lowBound) bad = _mm_or_si128(_mm_cmpgt_epi32(low, a), _mm_cmpgt_epi32(low, b));
      if (highBound) {
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(high, a), _mm_cmpgt_epi32(high, b));
        bad = _mm_or_si128(bad, _mm_xor_si128(in, _mm_set1_epi32(-1)));
      }
      return _mm_movemask_epi8(bad) == 0;
    };
    const __m128i half = _mm_set1_epi32(32768), flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i whole = _mm_set1_epi32(65536), unit = _mm_set1_epi32(65536);
    // The weights of eight scales between the level and the next, and which of them take the
    // next level whole.
    auto weigh = [&](__m128i a, __m128i b, __m128i& weight, __m128i& full) {
      const __m128i by = _mm_cvtsi32_si128(level);
      __m128i sa = _mm_sra_epi32(a, by), sb = _mm_sra_epi32(b, by);
      if (level > 0) {
        sa = _mm_sub_epi32(_mm_add_epi32(sa, sa), unit);
        sb = _mm_sub_epi32(_mm_add_epi32(sb, sb), unit);
      }
      // Scales at or below 0 give the level itself; a whole weight the next level.
      sa = _mm_andnot_si128(_mm_srai_epi32(sa, 31), sa);
      sb = _mm_andnot_si128(_mm_srai_epi32(sb, 31), sb);
      full = _mm_packs_epi32(_mm_cmpeq_epi32(sa, whole), _mm_cmpeq_epi32(sb, whole));
      weight =
          _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(sa, half), _mm_sub_epi32(sb, half)), flip);
    };
    // Groups of eight from x while their scales stay on the level, the weights worked out again
    // only where the scales differ from the group before.
    auto between = [&](auto fBytes, auto gBytes) {
      const Vertical f = vertical[level], g = vertical[level + 1];
      __m128i pa = zero, pb = zero, weight = zero, full = zero;
      bool weighed = false, anyFull = false;
      for (; x + 8 <= count; x += 8) {
        const __m128i a = load(scales + x), b = load(scales + x + 4);
        if (!weighed || _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a, pa),
                                                        _mm_cmpeq_epi32(b, pb))) != 0xFFFF) {
          if (!fits(a, b)) return;
          weigh(a, b, weight, full);
          anyFull = _mm_movemask_epi8(full) != 0;
          pa = a, pb = b, weighed = true;
        }
        const __m128i fv = values(fBytes, f, x), gv = values(gBytes, g, x);
        __m128i result = _mm_add_epi16(fv, MulWeight(_mm_sub_epi16(gv, fv), weight));
        if (anyFull) result = _mm_or_si128(_mm_and_si128(full, gv), _mm_andnot_si128(full, result));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(result, zero));
      }
    };
    // The last level alone, for every scale that reaches it.
    auto last = [&](auto bytes) {
      const Vertical v = vertical[level];
      for (; x + 8 <= count; x += 8) {
        if (!fits(load(scales + x), load(scales + x + 4))) return;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(values(bytes, v, x), zero));
      }
    };
    const std::true_type shift0;
    const std::false_type shifted;
    while (x + 8 <= count) {
      PF_Fixed s = scales[x];
      level = 0;
      while (s > 65536 && level < mCount - 1) s >>= 1, ++level;
      lowBound = level > 0, highBound = level < mCount - 1;
      if (lowBound) low = _mm_set1_epi32(int32_t(65537) << (level - 1));
      if (highBound) high = _mm_set1_epi32(int32_t(65537) << level);
      if (!fits(load(scales + x), load(scales + x + 4))) {
        for (int32_t i = 0; i < 8; ++i) one(x + i);
        x += 8;
        continue;
      }
      prepare(level);
      if (level == mCount - 1) {
        if (rows[level].e == 0)
          last(shift0);
        else
          last(shifted);
        continue;
      }
      prepare(level + 1);
      if (rows[level + 1].e == 0)
        between(shift0, shift0);
      else if (rows[level].e == 0)
        between(shift0, shifted);
      else
        between(shifted, shifted);
    }
  }
#endif
  for (; x < count; ++x) one(x);
}

}  // namespace aelib
