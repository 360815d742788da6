// The HLS conversions of the component modes against their textbook six-row form, for every
// colour: the loops use a branch-free sector table, and the two must agree to the last bit.
#include <gtest/gtest.h>

#include "pixel/xfer/ComponentModes.h"

namespace {

using xfer::Hls;
using xfer::Px;

Hls TextbookRgbToHls(float r, float g, float b) {
  float mx, mn;
  int row;
  if (r >= g) {
    if (g >= b)
      mx = r, mn = b, row = 0;
    else if (b >= r)
      mx = b, mn = g, row = 1;
    else
      mx = r, mn = g, row = 2;
  } else {
    if (r >= b)
      mx = g, mn = b, row = 3;
    else if (b >= g)
      mx = b, mn = r, row = 4;
    else
      mx = g, mn = r, row = 5;
  }
  Hls out;
  const float sum = float(double(mx) + double(mn));
  out.l = sum * 0.5f;
  const double d = double(mx) - double(mn);
  if (d == 0) return out;
  switch (row) {
    case 0:
      out.h = 1.0 - (double(r) - double(g)) / d;
      break;
    case 1:
      out.h = 5.0 - (double(b) - double(r)) / d;
      break;
    case 2:
      out.h = 5.0 + (double(r) - double(b)) / d;
      break;
    case 3:
      out.h = 1.0 + (double(g) - double(r)) / d;
      break;
    case 4:
      out.h = 3.0 + (double(b) - double(g)) / d;
      break;
    default:
      out.h = 3.0 - (double(g) - double(b)) / d;
      break;
  }
  out.s = out.l < 0.5f ? d / double(sum) : d / (2.0 - double(sum));
  return out;
}

Px TextbookHlsToRgb(double h, float l, double s) {
  const double ld = l;
  volatile float m2 =
      float(l < 0.5f ? ld * (1.0 + s) : ld + s - ld * s);  // volatile: stored as float
  volatile float m1 = float(2.0 * ld - double(m2));
  const double lo = m1, hi = m2, w = hi - lo;
  double r, g, b;
  if (h <= 1)
    r = hi, g = lo + w * h, b = lo;
  else if (h <= 2)
    r = lo + w * (2 - h), g = hi, b = lo;
  else if (h <= 3)
    r = lo, g = hi, b = lo + w * (h - 2);
  else if (h <= 4)
    r = lo, g = lo + w * (4 - h), b = hi;
  else if (h <= 5)
    r = lo + w * (h - 4), g = lo, b = hi;
  else
    r = hi, g = lo, b = lo + w * (6 - h);
  return {0, uint32_t(r * 255.0), uint32_t(g * 255.0), uint32_t(b * 255.0)};
}

TEST(XferComponent, ConversionsEqualTheSixRowFormForEveryColour) {
  int64_t mismatches = 0;
  for (uint32_t r = 0; r < 256; ++r)
    for (uint32_t g = 0; g < 256; ++g)
      for (uint32_t b = 0; b < 256; ++b) {
        const float fr = xfer::Fraction(r), fg = xfer::Fraction(g), fb = xfer::Fraction(b);
        const Hls want = TextbookRgbToHls(fr, fg, fb);
        const Hls got = xfer::RgbToHls<true, true>(fr, fg, fb);
        const Px back = xfer::HlsToRgb(want.h, want.l, want.s);
        const Px wantBack = TextbookHlsToRgb(want.h, want.l, want.s);
        if (got.h != want.h || got.l != want.l || got.s != want.s || back.r != wantBack.r ||
            back.g != wantBack.g || back.b != wantBack.b) {
          if (++mismatches <= 5) ADD_FAILURE() << "colour " << r << ", " << g << ", " << b;
        }
        // A grey comes back from its own components exactly.
        if (r == g && g == b) {
          ASSERT_EQ(back.r, r);
        }
      }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
