// Matte extraction: a weighted sum e of the source's four bytes combined with the matte held in
// the destination's alpha byte. The weights pair with the source's bytes as stored; the loop frame
// hands them over already paired with the channels by name, which gives the same sum.
#pragma once

#include "pixel/xfer/XferFrames.h"

namespace xfer {

template <class Rule>
struct MatteRule : PixelRule {
  static void Pixel(const Px& s, Px& d, const XferParams& p) {
    const Px& w = p.weights;
    // Each product rounded on its own; weights summing above 255 wrap to the low byte.
    const uint32_t e =
        (Mul255(s.a, w.a) + Mul255(s.r, w.r) + Mul255(s.g, w.g) + Mul255(s.b, w.b)) & 255u;
    const uint32_t c = Rule::Combine(d.a, e);
    d.a = p.invert ? 255 - c : c;  // inverts the combined value, not e
  }
};

struct CompositeChannelsToMatte : MatteRule<CompositeChannelsToMatte> {
  static constexpr uint32_t Combine(uint32_t, uint32_t e) { return e; }
};
struct CompositeAddMatte : MatteRule<CompositeAddMatte> {
  static constexpr uint32_t Combine(uint32_t m, uint32_t e) { return Min255(m + e); }
};
struct CompositeSubtractMatte : MatteRule<CompositeSubtractMatte> {
  static constexpr uint32_t Combine(uint32_t m, uint32_t e) { return m > e ? m - e : 0; }
};
struct CompositeSubtractFromMatte : MatteRule<CompositeSubtractFromMatte> {
  static constexpr uint32_t Combine(uint32_t m, uint32_t e) { return e > m ? e - m : 0; }
};
struct CompositeDifferenceMatte : MatteRule<CompositeDifferenceMatte> {
  static constexpr uint32_t Combine(uint32_t m, uint32_t e) { return m > e ? m - e : e - m; }
};
struct CompositeMultiplyMatte : MatteRule<CompositeMultiplyMatte> {
  static constexpr uint32_t Combine(uint32_t m, uint32_t e) { return Mul255(e, m); }
};

}  // namespace xfer
