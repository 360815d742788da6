// CurveClass::RenderMatte: the rasteriser settings from the curve's attributes, and the samples of
// its motion blur. Opaque inside for matte modes 0 and 3; a feather ramp toward the side of zero
// coverage moves the soft edge inside the outline, the other way outside.
#include "roto/CurveMatte.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/classlib/LException.h"

namespace {

SInt32 ToFixed(float v) {
  const double d = double(v) * 65536.0;
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return SInt32(d);
}

MatteFixedPoint ToFixed(const CurveFloatPoint& p) { return {ToFixed(p.x), ToFixed(p.y)}; }

}  // namespace

void ToMattePoints(const CurvePointList& points, SInt32 splineType, std::vector<MattePoint>& out) {
  out.clear();
  out.reserve(points.size());
  for (const CurvePoint& p : points) {
    MattePoint m{};
    m.anchor = ToFixed(p.anchor);
    if (splineType == kSplineBSpline) {
      m.weight = ToFixed(p.weight);
    } else {
      m.inHandle = ToFixed(p.inHandle);
      m.outHandle = ToFixed(p.outHandle);
    }
    out.push_back(m);
  }
}

bool GetFixedPoints(const CurveClass& curve, SInt32 frame, std::vector<MattePoint>& out) {
  StKeyShape shape(curve, frame);
  if (!shape.Get()) {
    out.clear();
    return true;
  }
  ToMattePoints(*shape.Get(), curve.GetSplineType(), out);
  return true;
}

bool GetFixedPointsBetween(const CurveClass& curve, float t, const CurveKeyFrame& a,
                           const CurveKeyFrame& b, std::vector<MattePoint>& out) {
  CurvePointList points;
  InterpolateKeys(a, b, double(t), points);
  ToMattePoints(points, curve.GetSplineType(), out);
  return true;
}

double MaxPointDistance(const CurvePointList& a, const CurvePointList& b) {
  if (a.size() != b.size()) return 0.0;
  double most = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double dx = double(a[i].anchor.x) - double(b[i].anchor.x);
    const double dy = double(a[i].anchor.y) - double(b[i].anchor.y);
    most = std::max(most, std::sqrt(dx * dx + dy * dy));
  }
  return most;
}

float MotionBlurSampleCount(const CurveClass& curve, const RotosplineMotionBlurSettings& settings,
                            float t0, float t1) {
  float n = float(settings.sampleCount);
  CurveKeyFrame a0, b0, a1, b1;
  if (settings.automaticCount && FindBracketingKeys(curve.GetKeys(), float(SInt32(t0)), a0, b0) &&
      FindBracketingKeys(curve.GetKeys(), float(SInt32(t1)), a1, b1)) {
    CurvePointList p0, p1;
    InterpolateKeys(a0, b0, double(t0), p0);
    InterpolateKeys(a1, b1, double(t1), p1);
    n = float(MaxPointDistance(p0, p1) * double(settings.sampleMultiplier));
  }
  if (!(n > 2.0f)) return 2.0f;
  return std::min(n, kMaxMotionBlurSamples);
}

bool CurveClass::RenderMotionBlur(SInt32 frame, const RotosplineMotionBlurSettings& settings,
                                  CurveRender& renderer) {
  const float t0 = float(double(frame) + (double(settings.startAngle) - 360.0) / 360.0);
  const float w = float(double(settings.shutterAngle) / 360.0);
  const float t1 = float(double(t0) + double(w));
  const float n = MotionBlurSampleCount(*this, settings, t0, t1);
  const float step = w / (n - 1.0f);
  // A closed shutter has no time to sample: no pass reaches the rasteriser.
  if (step == 0.0f) return true;
  std::vector<MattePoint> records;
  float t = t0;
  // The shutter may run backwards (a negative angle); the passes then stop at once.
  // A frame k takes the samples in [k, k + 1); frames that the step jumps over take none, so the
  // walk goes on at the frame of the next sample (a wide shutter spans millions of frames).
  const SInt64 last = SInt64(t1);
  for (SInt64 k = SInt64(t0); k <= last && t <= t1;) {
    CurveKeyFrame a, b;
    if (FindBracketingKeys(mKeys, float(k), a, b)) {
      while (t < float(k) + 1.0f && t <= t1) {
        if (!GetFixedPointsBetween(*this, t, a, b, records)) return false;
        renderer.RenderShape(records.data(), SInt32(records.size()));
        // Far from frame 0 a small step can vanish in single precision; the time would stand
        // still, so the shutter closes there.
        const float next = t + step;
        if (!(next > t)) return true;
        t = next;
      }
    }
    k = std::max(k + 1, SInt64(std::floor(double(t))));
  }
  return true;
}

bool CurveClass::RenderMatte(SInt32 frame, SInt32 combine, CurveRender& renderer,
                             const RotosplineMotionBlurSettings* settings) {
  SInt32 pathKind;
  if (mSplineType == kSplineBezier)
    pathKind = kMatteBezier;
  else if (mSplineType == kSplineBSpline)
    pathKind = kMatteBSpline;
  else
    ThrowLException(kGenericError, "rotospline: spline type {}, 1 or 2 allowed", mSplineType);
  const bool opaqueInside = mMatteMode == 0 || mMatteMode == 3;
  SInt32 ramp = NoRamp;
  std::unique_ptr<FeatherKernel> kernel;
  if (mFeather != 0) {
    switch (mFeatherMode) {
      case 0:
        ramp = NoRamp;
        break;
      case 1:
        ramp = opaqueInside ? TowardClear : TowardOpaque;
        break;
      case 2:
        ramp = opaqueInside ? TowardOpaque : TowardClear;
        break;
      default:
        ThrowLException(kGenericError, "rotospline: feather mode {}, 0 to 2 allowed", mFeatherMode);
    }
    kernel = std::make_unique<FeatherKernel>(FeatherKernel::kBox, mFeather);
  }
  const bool shown = IsShownAt(frame);
  const bool accumulate = shown && settings != nullptr && mMotionBlur;
  if (!renderer.BeginCurve(accumulate, pathKind, combine, ramp, opaqueInside, kernel.get(),
                           IsClosed()))
    return false;
  if (!shown) {
    renderer.RenderShape(nullptr, 0);
  } else if (accumulate) {
    if (!RenderMotionBlur(frame, *settings, renderer)) return false;
  } else {
    std::vector<MattePoint> records;
    if (!GetFixedPoints(*this, frame, records)) return false;
    renderer.RenderShape(records.data(), SInt32(records.size()));
  }
  renderer.EndCurve();
  return true;
}
