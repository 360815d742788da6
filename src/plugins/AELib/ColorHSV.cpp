#include "plugins/AELib/ColorHSV.h"

#include "plugins/AELib/FixedMath.h"

#include <algorithm>

namespace aelib {

namespace {
constexpr int32_t kTurn = 360 * 65536;
inline int32_t MD(int32_t a, int32_t b) { return MulDiv(a, b, 65536); }
inline uint8_t Byte(int32_t x) { return uint8_t(int64_t(x) * 255 / 65536); }
}  // namespace

HSVFixed RGBToHSVFixed(const PF_Pixel& p) {
  HSVFixed r;
  const int32_t R = p.red, G = p.green, B = p.blue;
  const int32_t mx = std::max({R, G, B}), mn = std::min({R, G, B});
  if (mx == 0) return r;
  r.value = mx * 257;
  r.saturation = (mx - mn) * 65536 / mx;
  if (r.saturation == 0) return r;
  const int32_t d = mx - mn;
  int32_t h;
  if (R == mx)
    h = (G - B) * 65536 / d;
  else if (G == mx)
    h = (B - R) * 65536 / d + 2 * 65536;
  else
    h = (R - G) * 65536 / d + 4 * 65536;
  h *= 60;
  if (h < 0) h += kTurn;
  r.hue = h;
  return r;
}

void HSVFixedToRGB(const HSVFixed& c, PF_Pixel& p) {
  if (c.saturation == 0) {
    p.red = p.green = p.blue = Byte(c.value);
    return;
  }
  int32_t h = c.hue % kTurn;
  if (h < 0) h += kTurn;
  const int32_t q = h / 60, sector = q >> 16, f = q & 65535;
  const int32_t P = MD(c.value, 65536 - c.saturation);
  const int32_t Q = MD(c.value, 65536 - MD(c.saturation, f));
  const int32_t T = MD(c.value, 65536 - MD(c.saturation, 65536 - f));
  const int32_t v = c.value;
  const int32_t rgb[6][3] = {{v, T, P}, {Q, v, P}, {P, v, T}, {P, Q, v}, {T, P, v}, {v, P, Q}};
  const int32_t* s = rgb[std::clamp(sector, 0, 5)];
  p.red = Byte(s[0]);
  p.green = Byte(s[1]);
  p.blue = Byte(s[2]);
}

}  // namespace aelib
