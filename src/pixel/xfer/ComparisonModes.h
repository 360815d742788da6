// Darken, Lighten, Difference and Exclusion: channel by channel, never by brightness.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

struct Darken : StraightBlend<Darken> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return s < d ? s : d; }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return _mm_min_epi16(s, d); }
#endif
};

struct Lighten : StraightBlend<Lighten> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) { return s > d ? s : d; }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return _mm_max_epi16(s, d); }
#endif
};

// On premultiplied bytes, so a transparent destination adds nothing to the difference.
struct Difference : PremultipliedBlend<Difference> {
  static constexpr uint32_t Premul(uint32_t s, uint32_t d) { return s > d ? s - d : d - s; }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return _mm_sub_epi16(_mm_max_epi16(s, d), _mm_min_epi16(s, d)); }
#endif
};

// s + d - 2sd/255 as two separately rounded products; rounding once would differ for about half
// of all byte pairs.
struct Exclusion : StraightBlend<Exclusion> {
  static constexpr uint32_t Channel(uint32_t s, uint32_t d) {
    return Mul255(255 - s, d) + Mul255(s, 255 - d);
  }
#if XFER_HAVE_SSE2
  static V16 Vector(V16 s, V16 d) { return _mm_add_epi16(Mul255V(Inv255V(s), d), Mul255V(s, Inv255V(d))); }
#endif
};

}  // namespace xfer
