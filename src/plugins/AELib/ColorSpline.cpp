#include "plugins/AELib/ColorSpline.h"

#include "plugins/AELib/GlobalMgr.h"

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/ColorSpline";

uint8_t ToByte(double v) {
  const double scaled = v * 255.0;
  // Truncation first, then the clamp: a value just under 0 becomes 0, not a wrapped byte.
  if (!(scaled > -1.0)) return 0;
  if (scaled >= 255.0) return 255;
  const int32_t t = int32_t(scaled);
  return uint8_t(t < 0 ? 0 : t);
}

double CatmullRom(double p0, double p1, double p2, double p3, double t) {
  return p1 + t * (0.5 * (p2 - p0) + t * ((p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
                                          t * (-0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3)));
}
}  // namespace

void ColorSpline::Build(int32_t count, const SplinePoint* points) {
  FrameworkAssert(count >= 1, __LINE__, kUnit);
  if (count > kMaxPoints) count = kMaxPoints;
  int32_t k = 0;
  mSlots[k] = points[0];
  mSlots[k++].position = 0;
  if (points[0].position > 0) mSlots[k] = mSlots[0], ++k;
  for (int32_t i = 0; i < count; ++i) mSlots[k++] = points[i];
  // Written so that a position that is not a number still gets its end copy (one segment at least).
  if (!(mSlots[k - 1].position >= 1)) {
    mSlots[k] = mSlots[k - 1];
    mSlots[k++].position = 1;
  }
  mSlots[k] = mSlots[k - 1];  // the phantom end point
  mSegments = k - 2;
}

PF_Pixel ColorSpline::Evaluate(double x) const {
  if (!(x >= 0)) x = 0;
  if (x > 1) x = 1;
  int32_t c = 1;
  while (c <= mSegments && x > mSlots[c + 1].position) ++c;
  if (c > mSegments) c = mSegments;
  const SplinePoint &p0 = mSlots[c - 1], &p1 = mSlots[c], &p2 = mSlots[c + 1], &p3 = mSlots[c + 2];
  const double d = p2.position - p1.position;
  const double t = d >= 0.0001 ? (x - p1.position) / d : 0.0;
  return PF_Pixel{ToByte(CatmullRom(p0.alpha, p1.alpha, p2.alpha, p3.alpha, t)),
                  ToByte(CatmullRom(p0.red, p1.red, p2.red, p3.red, t)),
                  ToByte(CatmullRom(p0.green, p1.green, p2.green, p3.green, t)),
                  ToByte(CatmullRom(p0.blue, p1.blue, p2.blue, p3.blue, t))};
}

}  // namespace aelib
