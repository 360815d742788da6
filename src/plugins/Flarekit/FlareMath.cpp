// The portable functions, the hash noise, the distance measure, the screen table and the soft
// line every streak is drawn with.
#include "plugins/Flarekit/Flare.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace flare {

namespace {

constexpr double kPi = 3.14159265358979311600;
constexpr double kHalfPi = 1.57079632679489655800;
// pi/2 split so that k * kPio2Hi is exact for the k a 16-bit frame can need.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;

// sin and cos on [-pi/4, pi/4] by their series, Horner in double.
double SinKernel(double r) {
  const double z = r * r;
  return r * (1.0 + z * (-1.0 / 6 +
                         z * (1.0 / 120 +
                              z * (-1.0 / 5040 + z * (1.0 / 362880 +
                                                      z * (-1.0 / 39916800 +
                                                           z * (1.0 / 6227020800.0 +
                                                                z * (-1.0 / 1307674368000.0))))))));
}
double CosKernel(double r) {
  const double z = r * r;
  return 1.0 + z * (-0.5 + z * (1.0 / 24 +
                                z * (-1.0 / 720 +
                                     z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                             z * (1.0 / 479001600.0 +
                                                                  z * (-1.0 / 87178291200.0)))))));
}

// x = k * pi/2 + r with |r| <= pi/4; huge or non-finite arguments give 0 (never met in drawing).
bool Reduce(double x, int64_t& k, double& r) {
  // Negated so that NaN, which fails any comparison, is refused too. k and r are then left unset,
  // so callers must test the result before using them.
  if (!(x > -1e9 && x < 1e9)) return false;
  // Rounds to the nearest quarter turn: x = 2 gives k = 1 and r = 0.4292, and PSin then returns
  // cos(0.4292) = 0.909.
  const double kf = std::floor(x * (2.0 / kPi) + 0.5);
  k = int64_t(kf);
  r = (x - kf * kPio2Hi) - kf * kPio2Lo;
  return true;
}

// atan on [0, 1] after two halvings, atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))).
double AtanUnit(double t) {
  t = t / (1.0 + std::sqrt(1.0 + t * t));
  t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double z = t * t;
  double sum = 0.0;
  // The halvings bring t = 1 down to 0.199, so z stays under 0.04 and twelve terms are enough. The
  // loop starts at the highest term and subtracts to alternate the signs; the factor 4 below
  // undoes the two halvings.
  for (int n = 23; n >= 1; n -= 2) sum = 1.0 / n - z * sum;
  return 4.0 * t * sum;
}

uint16_t gDistanceTable[257];
uint16_t gCurveTable[4097];

// Fills both tables during static initialisation. Until then they hold zeros, so static
// initialisers in other source files must not rely on ApproxDistance or the table getters.
struct TablesInit {
  TablesInit() {
    for (int i = 0; i <= 256; ++i) {
      const double f = double(i) / 256.0;
      gDistanceTable[i] = uint16_t(std::floor(16384.0 * std::sqrt(1.0 + f * f) + 0.5));
    }
    // Entry 0 would need a division by zero and gets the maximum instead; the rest fall from 60495
    // at k = 1 to 5041 at 2048 and 0 at 4096.
    gCurveTable[0] = 65535;
    for (int k = 1; k <= 4096; ++k)
      gCurveTable[k] = uint16_t(std::floor(7272.9586 * PLog(4096.0 / k) + 0.5));
  }
};
const TablesInit gTablesInit;

}  // namespace

namespace {
// sin(q x 90 degrees + r) from the kernels, q taken modulo 4.
double SinQuadrant(int64_t q, double r) {
  // The mask also works for negative q: -1 gives 3, and sin(r - 90 degrees) is -cos r.
  switch (q & 3) {
    case 0:
      return SinKernel(r);
    case 1:
      return CosKernel(r);
    case 2:
      return -SinKernel(r);
    default:
      return -CosKernel(r);
  }
}
}  // namespace

double PSin(double x) {
  int64_t k;
  double r;
  return Reduce(x, k, r) ? SinQuadrant(k, r) : 0.0;
}

// cos x = sin(x + 90 degrees).
double PCos(double x) {
  int64_t k;
  double r;
  return Reduce(x, k, r) ? SinQuadrant(k + 1, r) : 1.0;
}

double PAtan2(double y, double x) {
  if (!(x == x) || !(y == y)) return 0.0;
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  // Dividing the smaller by the larger keeps the argument in 0..1. The quadrant is restored
  // afterwards: for y = -1 and x = -1, a goes from pi/4 to 3pi/4 to -3pi/4.
  double a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
  if (x < 0.0) a = kPi - a;
  return y < 0.0 ? -a : a;
}

double PLog(double x) {
  if (!(x > 0.0)) return -1e300;
  int e = 0;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1): exact
  // Moving m into 0.707..1.414 keeps s within about 0.172, so the series converges fast. For x =
  // 8, m = 0.5 and e = 4 become 1 and 3, s is 0 and the result is 3 ln 2.
  if (m < 0.70710678118654752) {
    m *= 2.0;
    --e;
  }
  const double s = (m - 1.0) / (m + 1.0), z = s * s;
  double sum = 0.0;
  for (int n = 29; n >= 1; n -= 2) sum = 1.0 / n + z * sum;
  return e * 0.69314718055994530942 + 2.0 * s * sum;
}

uint16_t DistanceTableEntry(int i) { return gDistanceTable[i < 0 ? 0 : i > 256 ? 256 : i]; }
uint16_t CurveTableEntry(int k) { return gCurveTable[k < 0 ? 0 : k > 4096 ? 4096 : k]; }

float HashNoise(int32_t n) {
  const uint32_t u = uint32_t(n);
  const uint32_t x = (u << 13) ^ u;
  // Unsigned arithmetic wraps by definition, so large n cannot overflow. m keeps 31 bits, which
  // makes the result run from 1 down to -1; n = 0 gives about -0.282.
  const uint32_t m = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  return float(1.0 - double(m) * (1.0 / 1073741824.0));
}

float SmoothNoise(float x) {
  const int32_t i0 = T(x), i1 = T(x + 1.0f);
  const float t = x - float(i0);
  const float n0 = HashNoise(i0);
  return n0 + (HashNoise(i1) - n0) * t;
}

float TriangleWave(float x) { return (0.5f - FloatAbs(x - float(T(x)) - 0.5f)) * 2.0f; }

float TentWeight(int16_t pos, int16_t width) {
  const float half = float(width) * 0.5f;
  const float t = FloatAbs((half - float(pos)) / half);
  const float w = 1.0f - t;
  // The negated test also returns 0 for the NaN that width 0 with pos 0 produces. With width 10,
  // pos 5 weighs 1, pos 2 weighs 0.4 and both ends weigh 0.
  if (!(w > 0.0f)) return 0.0f;
  return w > 1.0f ? 1.0f : w;
}

// Scales the longer side by a table entry for sqrt(1 + (b/a)^2), held times 16384. For 3 and 4, i
// is 192, the entry is 20480, and 20480 * 4 >> 14 is 5. Just the low 16 bits of each input count,
// and a length above 32767 does not fit the result.
int16_t ApproxDistance(int32_t dx, int32_t dy) {
  int32_t a = int16_t(uint16_t(uint32_t(dx))), b = int16_t(uint16_t(uint32_t(dy)));
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  if (a < b) {
    const int32_t t = a;
    a = b;
    b = t;
  }
  if (a == 0) return 0;
  const int32_t i = (b * 256) / a;
  return int16_t(uint16_t(uint32_t((int32_t(gDistanceTable[i]) * a) >> 14)));
}

// A request for 0 bytes becomes 1, so null means failure and not an empty block.
void* MemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* MemAllocZeroed(size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void MemFree(void* block) { std::free(block); }
void MemCopy(const void* source, void* destination, size_t bytes) {
  std::memcpy(destination, source, bytes);
}

void BuildScreenTable(uint8_t* table) {
  for (int32_t i = 0; i < 65535; ++i) {
    const int32_t a = i % 256, e = i / 256;
    // Screen blend of a and e, indexed as e * 256 + a; the caller supplies 65536 bytes. For 128
    // and 128, q is 63 and the entry 192.
    const int32_t q = ((255 - a) * (255 - e)) / 255;
    int32_t v = 255 - q;
    table[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  table[65535] = 255;
}

namespace {

inline float Coverage(float k) { return k < 0.0f ? 0.0f : k > 255.0f ? 255.0f : k; }

inline int32_t Amount(float k, float strength) {
  const int32_t v = T(k * strength);
  return v > 255 ? 255 : v < 0 ? 0 : v;
}

inline void Put(const FlareDrawContext& c, int32_t col, int32_t row, float k, float r, float g,
                float b) {
  if (!InClip(c, col, row)) return;
  AddLight(c, col, row, Amount(k, r), Amount(k, g), Amount(k, b));
}

// The last whole column or row a loop up to `end` visits, held to the 16-bit range.
inline int32_t LoopEnd(float end) {
  if (!(end < 32767.0f)) return 32767;
  const int32_t t = T(end);
  // Cutting a negative end towards zero lands too high: -2.5 gives -2, which is stepped back to
  // -3.
  return float(t) > end ? t - 1 : t;
}
inline int32_t LoopStart(float start) {
  const int32_t t = T(start);
  return t < -32768 ? -32768 : t;
}

}  // namespace

// Steps one pixel at a time along the longer axis and adds light to two or three pixels across it,
// weighted by coverage, so a width above 3 cannot show. Strength falls linearly with distance from
// (x0, y0), or in fade mode 2 from the midpoint towards both ends.
void DrawSoftLine(const SoftLine& L, const FlareDrawContext& c) {
  const float h = L.width * 0.5f;
  float dx = L.x1 - L.x0, dy = L.y1 - L.y0;
  const float ax = FloatAbs(dx), ay = FloatAbs(dy);
  int32_t cx = T(L.x0), cy = T(L.y0);
  float A = float(ApproxDistance(T(ay), T(ax)));
  if (A == 0.0f) A = 0.1f;
  if (L.fadeMode == 2) {
    cx = T((L.x0 + L.x1) * 0.5f);
    cy = T((L.y0 + L.y1) * 0.5f);
    A = A * 0.5f;
  }
  float sx = L.x0, sy = L.y0, ex = L.x1, ey = L.y1;
  const bool xMajor = ax > ay;
  // The loops count upwards, so the ends are swapped when needed. cx and cy were set before this
  // and still mark where the line is brightest.
  if ((xMajor && L.x0 > L.x1) || (!xMajor && L.y0 > L.y1)) {
    sx = L.x1, sy = L.y1, ex = L.x0, ey = L.y0;
  }
  dx = ex - sx;
  dy = ey - sy;
  const float slopeY = dx != 0.0f ? dy / dx : 0.0f;
  const float slopeX = dy != 0.0f ? dx / dy : 0.0f;

  if (xMajor) {
    float cc = sy;
    const int32_t last = LoopEnd(ex);
    for (int32_t col = LoopStart(sx + 1.0f); col <= last; ++col) {
      cc = cc + slopeY;
      // A column outside the clip writes nothing; the centre still advances.
      if (col >= c.clipRight) break;
      if (col < c.clipLeft) continue;
      const int32_t near = T(cc);  // the rows written lie within near - 1 .. near + 2
      if (near + 3 < c.clipTop || near - 3 >= c.clipBottom) continue;
      const float d = float(ApproxDistance(cy - T(cc), cx - col));
      const float f = (A - d) / A;
      float R = f * L.red, G = f * L.green, B = f * L.blue;
      if (R < 0.0f) R = 0.0f;
      if (G < 0.0f) G = 0.0f;
      if (B < 0.0f) B = 0.0f;
      const float lo = cc - h, hi = cc + h;
      const float edge = Coverage(((1.0f + hi) - float(T(1.0f + hi))) * 255.0f);
      if (T(lo) == T(cc)) {
        const int32_t n = T(cc);
        Put(c, col, n, Coverage((float(n + 2) - (1.0f + lo)) * 255.0f), R, G, B);
        Put(c, col, n + 1, edge, R, G, B);
      } else {
        // With cc = 10.4 and h = 0.9 the band is 9.5 to 11.3: row 9 gets half coverage, row 10
        // full and row 11 0.3, which adds up to the width of 1.8.
        const int32_t r = T(cc - 1.0f);
        Put(c, col, r, Coverage((float(T(1.0f + cc)) - (1.0f + lo)) * 255.0f), R, G, B);
        if (T(hi) == T(cc)) {
          Put(c, col, r + 1, edge, R, G, B);
        } else {
          Put(c, col, r + 1, 255.0f, R, G, B);
          Put(c, col, r + 2, edge, R, G, B);
        }
      }
    }
  } else {
    float cc = sx;
    const int32_t last = LoopEnd(ey);
    for (int32_t row = LoopStart(sy + 1.0f); row <= last; ++row) {
      cc = cc + slopeX;
      if (row >= c.clipBottom) break;
      if (row < c.clipTop) continue;
      const int32_t near = T(cc);
      if (near + 3 < c.clipLeft || near - 3 >= c.clipRight) continue;
      const float d = float(ApproxDistance(cy - row, cx - T(cc)));
      const float f = (A - d) / A;
      float R = f * L.red, G = f * L.green, B = f * L.blue;
      if (R < 0.0f) R = 0.0f;
      if (G < 0.0f) G = 0.0f;
      if (B < 0.0f) B = 0.0f;
      const float lo = cc - h, hi = cc + h;
      const float edge = Coverage((hi - float(T(hi))) * 255.0f);
      if (T(lo) == T(cc)) {
        const int32_t n = T(cc);
        Put(c, n, row, Coverage((float(n + 1) - lo) * 255.0f), R, G, B);
        Put(c, n + 1, row, edge, R, G, B);
      } else {
        const int32_t r = T(cc - 1.0f);
        Put(c, r, row, Coverage((float(T(cc)) - lo) * 255.0f), R, G, B);
        if (T(hi) == T(cc)) {
          Put(c, r + 1, row, edge, R, G, B);
        } else {
          Put(c, r + 1, row, 255.0f, R, G, B);
          Put(c, r + 2, row, edge, R, G, B);
        }
      }
    }
  }
}

void Streak(const FlareDrawContext& ctx, float x0, float y0, float x1, float y1, float r, float g,
            float b, int16_t fadeMode) {
  // The 1.8 is the width. Aggregate values follow SoftLine's declaration order, so reordering its
  // fields would silently mix up width and colours.
  SoftLine line{x0, y0, x1, y1, r, 1.8f, g, b, fadeMode};
  DrawSoftLine(line, ctx);
}

}  // namespace flare
