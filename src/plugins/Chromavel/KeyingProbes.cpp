// Probe colours for "Select BG Color" and the spill-corrected colours of "Spill Sponge".
#include <cmath>

#include "plugins/Chromavel/KeyingEngine.h"

namespace chromavel {

namespace {

constexpr double kPi = 3.14159265358979311600;
constexpr double kTwoPiHigh = 6.28318530717958623200;
constexpr double kTwoPiLow = 2.44929359829470635e-16;
constexpr float kUnitScale = 1.5259022e-05f;  // close to 1/65535

// sin on [-pi, pi]: the odd series to x^31, whose next term is below 1e-20 there.
double SeriesSin(double x) {
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 15; ++n) {
    term = -term * x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double ReduceToPi(double x) {
  const double k = std::floor((x + kPi) / kTwoPiHigh);
  return (x - k * kTwoPiHigh) - k * kTwoPiLow;
}

Pixel16 Rgb(double r, double g, double b) {
  return Pixel16{ClampChannel(r), ClampChannel(g), ClampChannel(b), 0};
}

}  // namespace

double PortableSin(double x) { return SeriesSin(ReduceToPi(x)); }
double PortableCos(double x) { return SeriesSin(ReduceToPi(x + kPi / 2)); }

Hsv RgbToHsv(double r, double g, double b) {
  const double mx = std::fmax(r, std::fmax(g, b));
  const double mn = std::fmin(r, std::fmin(g, b));
  Hsv out{0.0, mx > 0.0 ? (mx - mn) / mx : 0.0, mx};
  if (out.saturation == 0.0) return out;
  const double range = mx - mn;
  const double rc = (mx - r) / range, gc = (mx - g) / range, bc = (mx - b) / range;
  if (r == mx)
    out.hue = bc - gc;
  else if (g == mx)
    out.hue = 2.0 + rc - bc;
  else
    out.hue = 4.0 + gc - rc;
  if (out.hue < 0.0) out.hue += 6.0;
  return out;
}

int BackingHueClass(const Hsv& hsv) {
  if (hsv.saturation < 0.1) return hsv.value > 0.7 ? 1 : hsv.value >= 0.3 ? 2 : 0;
  const double h = hsv.hue;
  if (h < 0.5) return 5;
  if (h < 1.5) return 8;
  if (h < 2.5) return 4;
  if (h < 3.5) return 6;
  if (h < 4.5) return 3;
  if (h < 5.5) return 7;
  return 5;
}

int BackingClassOf(const KeyingModel& model) {
  return BackingHueClass(RgbToHsv(double(model.backing[0] * kUnitScale),
                                  double(model.backing[1] * kUnitScale),
                                  double(model.backing[2] * kUnitScale)));
}

int GenerateProbeColours(Pixel16* buffer, const KeyingModel& model) {
  if (!buffer) return kProbeColours;
  const int cls = BackingClassOf(model);
  int n = 0;
  auto put = [&](double r, double g, double b) {
    if (n < kProbeColours) buffer[n++] = Rgb(r, g, b);
  };
  constexpr double kStep = 655.35;
  if (cls >= 3 && cls <= 5) {
    // The backing's own channel c, both others at least 0.9 c + 6553.5.
    for (double c = 0.0; c < 65535.0; c += kStep) {
      const float L = float(0.9 * c + 6553.5);
      if (!(L < 65535.0f)) continue;
      double e = 0.9 * c + 6553.5;
      do {
        if (cls == 3) {
          put(e, L, c);
          put(L, e, c);
        } else if (cls == 4) {
          put(e, c, L);
          put(L, c, e);
        } else {
          put(c, e, L);
          put(c, L, e);
        }
        e += kStep;
      } while (e < 65535.0);
    }
  } else if (cls >= 6) {
    // The channel opposite the hue c, the larger of the others (c - 6553.5) / 0.9.
    for (double c = 6553.5; c < 65535.0; c += kStep) {
      const float L = float((c - 6553.5) * 1.1111111111111112);
      if (!(L > 0.0f)) continue;
      double e = 0.0;
      do {
        if (cls == 6) {
          put(c, L, e);
          put(c, e, L);
        } else if (cls == 7) {
          put(e, c, L);
          put(L, c, e);
        } else {
          put(e, L, c);
          put(L, e, c);
        }
        e += kStep;
      } while (e < double(L));
    }
  } else {
    // A sphere around an unsaturated backing.
    for (int i = 0; i < 100; ++i) {
      const double theta = double(i) * 0.06283185307179587 - 1.5707963267948966;
      for (int j = 0; j < 100; ++j) {
        const double phi = double(j) * 0.06283185307179587;
        const float blue = float(double(model.backing[2]) + 32767.5 * PortableSin(theta));
        const float green =
            float(double(model.backing[1]) + 32767.5 * PortableCos(theta) * PortableSin(phi));
        const double red =
            double(model.backing[0]) + 32767.5 * PortableCos(theta) * PortableCos(phi);
        put(red, double(green), double(blue));
      }
    }
  }
  for (int i = n; i < kProbeColours; ++i) buffer[i] = Pixel16{0, 0, 0, 0};
  return kProbeColours;
}

void CorrectSpillSamples(Pixel16* out, const Pixel16* samples, int count,
                         const KeyingModel& model) {
  const int cls = BackingClassOf(model);
  const float* c = model.backing;
  for (int i = 0; i < count; ++i) {
    const Pixel16& p = samples[i];
    out[i] = p;
    if (cls < 3 || cls > 5) continue;
    const float d[3] = {float(p.red) - c[0], float(p.green) - c[1], float(p.blue) - c[2]};
    const float m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float u[3] = {d[0] / m, d[1] / m, d[2] / m};
    // Own channel o, others p and q: distances along the ray where o meets them.
    const int o = cls == 3 ? 2 : cls == 4 ? 1 : 0;
    const int p1 = cls == 5 ? 1 : 0;
    const int p2 = cls == 3 ? 1 : 2;
    const float t1 = u[p1] - u[o], t2 = u[p2] - u[o];
    if (!((t1 >= 1.0f || t1 <= -1.0f) && (t2 >= 1.0f || t2 <= -1.0f))) continue;
    const float a1 = (c[o] - c[p1]) / t1, a2 = (c[o] - c[p2]) / t2;
    const float a = (a1 > a2 ? a1 : a2) + 2550.0f;
    out[i] = Rgb(double(c[0] + a * u[0]), double(c[1] + a * u[1]), double(c[2] + a * u[2]));
  }
}

}  // namespace chromavel
