#include "plugins/AELib/PerlinNoise.h"

#include "plugins/AELib/MersenneTwister.h"

#include <cmath>
#include <utility>

namespace aelib {

namespace {
NoiseTables gTables{};
bool gToBuild = true;

void Build() {
  gToBuild = false;
  MersenneTwister mt;
  mt.Seed(0xFABE77D1u);
  auto r = [&] { return double(mt.Next()) / 2147483648.0 - 1.0; };
  NoiseTables& t = gTables;
  for (int i = 0; i < 256; ++i) {
    t.permutation[i] = i;
    t.g1[i] = r();
    // Each component in order, as the generator gives them.
    const double a = r(), b = r();
    const double l2 = std::sqrt(a * a + b * b);
    t.g2[i][0] = a / l2, t.g2[i][1] = b / l2;
    const double c = r(), d = r(), e = r();
    const double l3 = std::sqrt(c * c + d * d + e * e);
    t.g3[i][0] = c / l3, t.g3[i][1] = d / l3, t.g3[i][2] = e / l3;
  }
  for (int i = 256; i >= 1; --i) {
    const int j = int(mt.Next() % uint32_t(i + 1));
    std::swap(t.permutation[i], t.permutation[j]);
  }
  for (int i = 0; i < 258; ++i) {
    t.permutation[256 + i] = t.permutation[i];
    t.g1[256 + i] = t.g1[i];
    t.g2[256 + i][0] = t.g2[i][0], t.g2[256 + i][1] = t.g2[i][1];
    for (int k = 0; k < 3; ++k) t.g3[256 + i][k] = t.g3[i][k];
  }
}

inline double SCurve(double t) { return t * t * (3.0 - 2.0 * t); }
inline double Lerp(double t, double p, double q) { return p + t * (q - p); }
}  // namespace

const NoiseTables& Noise() {
  if (gToBuild) Build();
  return gTables;
}

double PerlinNoise3(double x, double y, double z) {
  const NoiseTables& t = Noise();
  auto setup = [](double c, int& i0, int& i1, double& r0, double& r1) {
    double v = c + 100000.0;
    // The lattice repeats every 256: a coordinate past int's range (or not finite) is taken
    // modulo it, the same cell and fraction as far as a double still has them.
    if (!(v > -2147483648.0 && v < 2147483647.0)) {
      v = std::fmod(v, 256.0);
      if (!(v == v)) v = 0.0;
      if (v < 0.0) v += 256.0;
    }
    const int iv = int(v);
    i0 = iv & 255;
    i1 = (i0 + 1) & 255;
    r0 = v - iv;
    r1 = r0 - 1.0;
  };
  int bx0, bx1, by0, by1, bz0, bz1;
  double rx0, rx1, ry0, ry1, rz0, rz1;
  setup(x, bx0, bx1, rx0, rx1);
  setup(y, by0, by1, ry0, ry1);
  setup(z, bz0, bz1, rz0, rz1);
  const int* p = t.permutation;
  const int a = p[bx0], b = p[bx1];
  const int b00 = p[a + by0], b10 = p[b + by0], b01 = p[a + by1], b11 = p[b + by1];
  const double sx = SCurve(rx0), sy = SCurve(ry0), sz = SCurve(rz0);
  auto dot = [&](int k, double u, double v, double w) {
    return u * t.g3[k][0] + v * t.g3[k][1] + w * t.g3[k][2];
  };
  const double c = Lerp(sy, Lerp(sx, dot(b00 + bz0, rx0, ry0, rz0), dot(b10 + bz0, rx1, ry0, rz0)),
                        Lerp(sx, dot(b01 + bz0, rx0, ry1, rz0), dot(b11 + bz0, rx1, ry1, rz0)));
  const double d = Lerp(sy, Lerp(sx, dot(b00 + bz1, rx0, ry0, rz1), dot(b10 + bz1, rx1, ry0, rz1)),
                        Lerp(sx, dot(b01 + bz1, rx0, ry1, rz1), dot(b11 + bz1, rx1, ry1, rz1)));
  return Lerp(sz, c, d);
}

double Noise1D(double x) {
  const NoiseTables& t = gTables;
  const double v = x + 100000.0;
  const int a = int(v);
  const double f = v - a;
  const int i0 = t.permutation[a & 255], i1 = t.permutation[(a + 1) & 255];
  const double u = f * t.g1[i0], w = (f - 1.0) * t.g1[i1];
  return u + (w - u) * f * f * (3.0 - 2.0 * f);
}

}  // namespace aelib
