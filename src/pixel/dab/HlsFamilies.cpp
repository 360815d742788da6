// The HLS modes of the clone-style, dodge/burn and smudge loops. The steps are the colour loop's
// (DabDispatch.cpp); what differs is where a value is rounded to float, and each family keeps its
// own places, since a value rounded one step earlier or later moves a truncated byte by one level.
// Everything not said to be float is formed in double from its operands as they stand.
#include "pixel/dab/BrushBlendModes.h"

namespace dab {
namespace {

constexpr float kScale = 1.0f / 255.0f;  // a hair above 1/255: every byte survives * 255 truncated

// A pixel's channel fractions with the largest and smallest, found by strict less-than tests in
// their order; the case reached also fixes the hue formula (ties fall to the first case that fits).
struct Split {
  float r, g, b, hi, lo;
  int hueCase;
  double Difference() const { return double(hi) - lo; }
  double Sum() const { return double(hi) + lo; }
};

Split SplitOf(PixelBGRA8 x) {
  Split s{float(x.r) * kScale, float(x.g) * kScale, float(x.b) * kScale, 0.0f, 0.0f, 0};
  if (!(s.r < s.g)) {
    if (!(s.g < s.b))
      s.hi = s.r, s.lo = s.b, s.hueCase = 0;
    else if (!(s.b < s.r))
      s.hi = s.b, s.lo = s.g, s.hueCase = 1;
    else
      s.hi = s.r, s.lo = s.g, s.hueCase = 2;
  } else if (!(s.r < s.b)) {
    s.hi = s.g, s.lo = s.b, s.hueCase = 3;
  } else if (!(s.b < s.g)) {
    s.hi = s.b, s.lo = s.r, s.hueCase = 4;
  } else {
    s.hi = s.g, s.lo = s.r, s.hueCase = 5;
  }
  return s;
}

// The hue, 0 to 6, with the difference divided by d as the caller holds it (double or float).
double HueOf(const Split& s, double d) {
  switch (s.hueCase) {
    case 0:
      return 1.0 - (double(s.r) - s.g) / d;
    case 1:
      return 5.0 - (double(s.b) - s.r) / d;
    case 2:
      return 5.0 + (double(s.r) - s.b) / d;
    case 3:
      return 1.0 + (double(s.g) - s.r) / d;
    case 4:
      return 3.0 + (double(s.b) - s.g) / d;
    default:
      return 3.0 - (double(s.g) - s.b) / d;
  }
}

// The saturation against the lightness (the double cone); lowHalf says which side of one half.
double SaturationOf(const Split& s, double d, double sum, bool lowHalf) {
  return lowHalf ? d / sum : d / ((2.0 - s.hi) - s.lo);
}

// The rebuild: m1 and m2 in float, then per channel either rounded to float (true) or taken to the
// truncating * 255 in double. No clamp: the values lie in 0 to 1 up to rounding.
template <bool kRedFloat, bool kGreenFloat, bool kBlueFloat>
PixelBGRA8 Rebuild(double h, double l, double s, uint8_t alpha) {
  float m2, m1;
  if (s == 0.0) {
    m2 = m1 = float(l);
  } else {
    m2 = float(l < 0.5 ? (s + 1.0) * l : (l + s) - l * s);
    m1 = float((l + l) - m2);
  }
  const double e = double(m2) - m1;
  double r, g, b;
  HueSextantChannels(h, m1, m2, e, r, g, b);
  if constexpr (kRedFloat) r = float(r);
  if constexpr (kGreenFloat) g = float(g);
  if constexpr (kBlueFloat) b = float(b);
  return {uint8_t(int32_t(b * 255.0)), uint8_t(int32_t(g * 255.0)), uint8_t(int32_t(r * 255.0)),
          alpha};
}

// Clone-style: H and L held in float, S in double, a grey giving H = 0 and S = 0.
struct SourceComponents {
  float h, l;
  double s;
};

SourceComponents SourceSplit(PixelBGRA8 x) {
  const Split c = SplitOf(x);
  const double d = c.Difference();
  SourceComponents out{0.0f, float(c.Sum() * 0.5), 0.0};
  if (d == 0.0) return out;
  out.s = SaturationOf(c, d, c.Sum(), out.l < 0.5f);
  out.h = float(HueOf(c, d));
  return out;
}

}  // namespace

template <int32_t kMode>
PixelBGRA8 SourceHls<kMode>::Blend(PixelBGRA8 p, PixelBGRA8 o) {
  const SourceComponents n = SourceSplit(p), u = SourceSplit(o);
  SourceComponents x;
  if constexpr (kMode == 9) x = {n.h, u.l, u.s};
  if constexpr (kMode == 10) x = {u.h, u.l, n.s};
  if constexpr (kMode == 11) x = {u.h, n.l, u.s};
  if constexpr (kMode == 12) x = {n.h, u.l, n.s};
  return Rebuild<true, true, true>(x.h, x.l, x.s, p.a);
}

template <int32_t kMode>
PixelBGRA8 SmudgeHls<kMode>::Blend(PixelBGRA8 p, PixelBGRA8 o) {
  const Split n = SplitOf(p), b = SplitOf(o);
  if constexpr (kMode == 9) {
    // H of the brush in double, never rounded; the base's sum and lightness in float, S in double.
    const double nd = n.Difference(), bd = b.Difference();
    const double h = nd == 0.0 ? 0.0 : HueOf(n, nd);
    const float t = float(b.Sum()), l = float(t * 0.5);
    const double s = bd == 0.0 ? 0.0 : SaturationOf(b, bd, t, l < 0.5f);
    return Rebuild<true, true, false>(h, l, s, p.a);
  } else if constexpr (kMode == 10) {
    // S of the brush in double; the base's lightness and hue rounded to float.
    const double nd = n.Difference(), bd = b.Difference(), t = n.Sum();
    const double s = nd == 0.0 ? 0.0 : SaturationOf(n, nd, t, t * 0.5 < 0.5);
    const float l = float(b.Sum() * 0.5), h = bd == 0.0 ? 0.0f : float(HueOf(b, bd));
    return Rebuild<false, true, true>(h, l, s, p.a);
  } else {
    // Value: H and S of the base, L of the brush in double. Color: H and S of the brush, L of the
    // base in float. d is tested exact but divides as a float.
    const Split& hs = kMode == 11 ? b : n;
    const Split& light = kMode == 11 ? n : b;
    const double exact = hs.Difference();
    float h = 0.0f;
    double s = 0.0;
    if (exact != 0.0) {
      const float d = float(exact);
      const double t = hs.Sum();
      s = SaturationOf(hs, d, t, t * 0.5 < 0.5);
      h = float(HueOf(hs, d));
    }
    double l = light.Sum() * 0.5;
    if constexpr (kMode == 12) l = float(l);
    return Rebuild<false, true, true>(h, l, s, p.a);
  }
}

template struct SourceHls<9>;
template struct SourceHls<10>;
template struct SourceHls<11>;
template struct SourceHls<12>;
template struct SmudgeHls<9>;
template struct SmudgeHls<10>;
template struct SmudgeHls<11>;
template struct SmudgeHls<12>;

}  // namespace dab
