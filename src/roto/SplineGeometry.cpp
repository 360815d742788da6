/*
 * Finds where a point touches a Bezier or B-spline outline, and recomputes points when one is
 * inserted or one handle must follow the other. Each outline test reduces a segment to four Bezier
 * control points and hands them to SegmentHit, which walks 31 chords through the shared weight
 * table and asks ChordHitTest about each. The first chord in reach ends the search, so where
 * segments overlap the earliest along the curve wins. The index and t outputs are written on a hit
 * and left alone on a miss.
 */
#include "roto/SplineGeometry.h"

#include <cmath>

#include "platform/classlib/LException.h"

namespace {

// Thirty-two samples have 31 gaps, so this step carries t from 0 to about 1.
constexpr float kStep = 0.032258064f;  // 1/31 in single precision

// The four Bernstein weights at 32 steps, summed in single precision as the samples always were.
struct BezierWeights {
  float b0[32], b1[32], b2[32], b3[32];
};

BezierWeights MakeBezierWeights() {
  BezierWeights w{};
  float t = 0.0f;
  for (int i = 0; i < 32; ++i, t += kStep) {
    const float u = 1.0f - t;
    const float mixed = 3.0f * t * u;
    w.b0[i] = u * u * u;
    w.b1[i] = mixed * u;
    w.b2[i] = mixed * t;
    w.b3[i] = t * t * t;
  }
  return w;
}

// Filled once and constant from then on; BezierTable32::Build hands out pointers straight into it,
// which callers must not free.
const BezierWeights kWeights = MakeBezierWeights();

CurveFloatPoint Sample(const CurveFloatPoint (&p)[4], int i) {
  const BezierWeights& w = kWeights;
  return {w.b0[i] * p[0].x + w.b1[i] * p[1].x + w.b2[i] * p[2].x + w.b3[i] * p[3].x,
          w.b0[i] * p[0].y + w.b1[i] * p[1].y + w.b2[i] * p[2].y + w.b3[i] * p[3].y};
}

bool SegmentHit(const CurveFloatPoint (&p)[4], float tolerance, float& t,
                const CurveFloatPoint& point) {
  CurveFloatPoint previous = p[0];
  for (int i = 1; i < 32; ++i) {
    const CurveFloatPoint s = Sample(p, i);
    float fraction = 0.0f;
    if (ChordHitTest(previous, s, point, tolerance, fraction)) {
      // The fraction runs back from sample i, hence the subtraction: a hit on chord 10 with
      // fraction 0.25 gives t = 9.75 / 31, about 0.315.
      t = (float(i) - fraction) * kStep;
      return true;
    }
    previous = s;
  }
  return false;
}

CurveFloatPoint Lerp(const CurveFloatPoint& a, const CurveFloatPoint& b, float u, float t) {
  return {u * a.x + t * b.x, u * a.y + t * b.y};
}

}  // namespace

void BezierTable32::Build(SInt32 count, const float*& b0, const float*& b1, const float*& b2,
                          const float*& b3) {
  if (count != 32) ThrowLException(kGenericError, "Bezier table: {} samples, 32 allowed", count);
  b0 = kWeights.b0, b1 = kWeights.b1, b2 = kWeights.b2, b3 = kWeights.b3;
}

bool ChordHitTest(const CurveFloatPoint& a, const CurveFloatPoint& b, const CurveFloatPoint& p,
                  float e, float& fraction) {
  const float ax = a.x - b.x, ay = a.y - b.y;
  // A chord shorter than the tolerance on both axes gives no dependable direction, and a zero
  // length would be divided by, so it is treated as a spot: a square box around b, with the middle
  // as the answer.
  if (std::fabs(ax) < e && std::fabs(ay) < e) {
    fraction = 0.5f;
    return std::fabs(p.x - b.x) < 2.0f * e && std::fabs(p.y - b.y) < 2.0f * e;
  }
  const float px = p.x - b.x, py = p.y - b.y;
  const float length = std::sqrt(ax * ax + ay * ay);
  // The cross product over the length is the distance from the chord's line. With a = (10, 0), b =
  // (0, 0), p = (2, 1) and e = 1 it is 1, inside the limit of 2; s below is then 2 and the
  // fraction 0.2.
  const float d = std::fabs(ax * py - ay * px) / length;
  if (!(d < 2.0f * e)) return false;
  const float s = (ay * py + ax * px) / length;
  // The chord is extended by twice the tolerance at both ends, so the fraction can fall a little
  // below 0 or above 1.
  if (!(-2.0f * e < s && s < length + 2.0f * e)) return false;
  fraction = s / length;
  return true;
}

bool BezierCurveHitTest(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                        float y3, float tolerance, float& t, const CurveFloatPoint& point) {
  const CurveFloatPoint p[4] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  return SegmentHit(p, tolerance, t, point);
}

bool BezierSegmentHitTest(const CurvePoint& p, const CurvePoint& q, float tolerance, float& t,
                          const CurveFloatPoint& point) {
  const CurveFloatPoint c[4] = {p.anchor, p.outHandle, q.inHandle, q.anchor};
  return SegmentHit(c, tolerance, t, point);
}

bool SplineHitTest(const CurvePointList& points, const CurveFloatPoint& point, float tolerance,
                   SInt32& index, float& t, bool closed) {
  const size_t n = points.size();
  if (n == 0) return false;
  for (size_t i = 0; i + 1 < n; ++i)
    if (BezierSegmentHitTest(points[i], points[i + 1], tolerance, t, point)) {
      // Segment i runs from 1-based point i + 1 to point i + 2.
      index = SInt32(i + 2);
      return true;
    }
  if (closed && BezierSegmentHitTest(points[n - 1], points[0], tolerance, t, point)) {
    index = 1;
    return true;
  }
  return false;
}

void BSplineSpanToBezier(const CurvePoint& x0, const CurvePoint& x1, const CurvePoint& x2,
                         const CurvePoint& x3, CurveFloatPoint (&out)[4]) {
  const float w0 = x0.weight, w1 = x1.weight, w2 = x2.weight, w3 = x3.weight;
  // Each ratio says how far a control point sits from its own point toward a neighbour. With all
  // weights 1 they are 1/3 and out[0] becomes (p0 + 4 p1 + p2) / 6, the uniform cubic B-spline; a
  // weight of 0 puts the joint on the point itself. The 1 in the divisor keeps it above zero for
  // weights of 0 or more.
  const float a = w1 / (w0 + w1 + 1.0f), b = w1 / (w1 + w2 + 1.0f);
  const float c = w2 / (w1 + w2 + 1.0f), d = w2 / (w2 + w3 + 1.0f);
  const CurveFloatPoint &p0 = x0.anchor, &p1 = x1.anchor, &p2 = x2.anchor, &p3 = x3.anchor;
  const CurveFloatPoint q1{p1.x + b * (p2.x - p1.x), p1.y + b * (p2.y - p1.y)};
  const CurveFloatPoint q2{p2.x + c * (p1.x - p2.x), p2.y + c * (p1.y - p2.y)};
  // The joint at p1 uses the same formula as out[3] at p2, so consecutive spans meet.
  out[0] = {((p1.x + a * (p0.x - p1.x)) + q1.x) / 2.0f, ((p1.y + a * (p0.y - p1.y)) + q1.y) / 2.0f};
  out[1] = q1;
  out[2] = q2;
  out[3] = {((p2.x + d * (p3.x - p2.x)) + q2.x) / 2.0f, ((p2.y + d * (p3.y - p2.y)) + q2.y) / 2.0f};
}

bool BSplineHitTest(const CurvePointList& points, const CurveFloatPoint& point, float tolerance,
                    SInt32& index, float& t, bool closed) {
  const SInt32 n = SInt32(points.size());
  if (n < 2) return false;
  auto at = [&](SInt32 k) -> const CurvePoint& { return points[size_t(k - 1)]; };  // 1-based
  const CurvePoint* x0 = closed ? &at(n) : &at(1);
  const CurvePoint* x1 = &at(1);
  const CurvePoint* x2 = &at(2);
  SInt32 r = 2;
  for (SInt32 k = 3; k <= n + 2; ++k) {
    const CurvePoint* x3;
    if (k <= n) {
      x3 = &at(k);
    } else if (closed) {
      x3 = &at(k - n);
    } else {
      // Past the end of an open curve the last point is repeated. With 4 points r goes 2, 3, 4 and
      // stays at 4 for the extra window, which covers the tail running into the last point.
      x3 = x2;
      r = n;
    }
    CurveFloatPoint c[4];
    BSplineSpanToBezier(*x0, *x1, *x2, *x3, c);
    if (SegmentHit(c, tolerance, t, point)) {
      // On a closed curve the last window has r = n + 1, the span back to point 1.
      index = r <= n ? r : 1;
      return true;
    }
    x0 = x1, x1 = x2, x2 = x3;
    ++r;
  }
  return false;
}

void SplitBezierSegment(CurvePoint& p, CurvePoint& q, CurvePoint& n, float t) {
  const float u = 1.0f - t;
  const CurveFloatPoint a = Lerp(p.anchor, p.outHandle, u, t);
  const CurveFloatPoint m = Lerp(p.outHandle, q.inHandle, u, t);
  const CurveFloatPoint c = Lerp(q.inHandle, q.anchor, u, t);
  const CurveFloatPoint r0 = Lerp(a, m, u, t);
  const CurveFloatPoint r1 = Lerp(m, c, u, t);
  p.outHandle = a;
  q.inHandle = c;
  n.inHandle = r0;
  n.outHandle = r1;
  n.anchor = Lerp(r0, r1, u, t);
}

void InsertBSplineKnot(const CurvePoint& x0, CurvePoint& x1, CurvePoint& x2, const CurvePoint& x3,
                       CurvePoint& n, float t) {
  const float u = 1.0f - t;
  const float w0 = x0.weight, w1 = x1.weight, w2 = x2.weight, w3 = x3.weight;
  const float a = w1 / (w0 + w1 + 1.0f), d = w2 / (w2 + w3 + 1.0f);
  const float e = w1 / (w1 + w2 + 1.0f), f = w2 / (w1 + w2 + 1.0f);
  // Copies, not references: x1 and x2 are overwritten below while later lines still need their old
  // anchors.
  const CurveFloatPoint p0 = x0.anchor, p1 = x1.anchor, p2 = x2.anchor, p3 = x3.anchor;
  auto mix = [](const CurveFloatPoint& g, float wg, const CurveFloatPoint& h, float wh) {
    return CurveFloatPoint{wg * g.x + wh * h.x, wg * g.y + wh * h.y};
  };
  const CurveFloatPoint near1 = mix(p0, a, p1, 1.0f - a);
  // x1 slides toward x0, and x2 toward x3, to make room for the new point. With all weights 1 and
  // t = 0.5, x1 becomes p0 / 6 + 5 p1 / 6 and n the midpoint of p1 and p2.
  x1.anchor = mix(near1, u, p1, t);
  n.anchor = mix(mix(p2, 1.0f - f, p1, f), t, mix(p1, 1.0f - e, p2, e), u);
  x2.anchor = mix(p2, u, mix(p3, d, p2, 1.0f - d), t);
  n.weight = u * w1 + t * w2;
}

// Turns one handle to point directly away from the other but keeps its own length. With the anchor
// at (0, 0), out at (3, 4) and in at (-10, 0), adjusting in gives (-6, -8).
void AlignOppositeHandle(CurvePoint& p, bool adjustIn) {
  const double inX = double(p.inHandle.x) - p.anchor.x, inY = double(p.inHandle.y) - p.anchor.y;
  const double outX = double(p.outHandle.x) - p.anchor.x, outY = double(p.outHandle.y) - p.anchor.y;
  if (adjustIn) {
    const double theta = std::atan2(outY, outX), length = std::sqrt(inX * inX + inY * inY);
    p.inHandle = {float(p.anchor.x - length * std::cos(theta)),
                  float(p.anchor.y - length * std::sin(theta))};
  } else {
    const double theta = std::atan2(inY, inX), length = std::sqrt(outX * outX + outY * outY);
    p.outHandle = {float(p.anchor.x - length * std::cos(theta)),
                   float(p.anchor.y - length * std::sin(theta))};
  }
}

void GetHandlePoints(const CurvePointList& points, SInt32 index, Point& in, Point& out) {
  if (index < 1 || index > SInt32(points.size())) return;
  const CurvePoint& p = points[size_t(index - 1)];
  // Limits the value to 16 bits before the cast, since converting an out-of-range float is
  // undefined in C++.
  auto whole = [](float v) {
    return SInt16(std::fmax(-32768.0f, std::fmin(32767.0f, std::trunc(v))));
  };
  in = Point{whole(p.inHandle.y), whole(p.inHandle.x)};
  out = Point{whole(p.outHandle.y), whole(p.outHandle.x)};
}

// Copies length as well as direction, unlike AlignOppositeHandle: anchor (5, 5) and out (8, 9) put
// in at (2, 1).
void MirrorHandle(CurvePoint& p, bool adjustIn) {
  if (adjustIn)
    p.inHandle = {2.0f * p.anchor.x - p.outHandle.x, 2.0f * p.anchor.y - p.outHandle.y};
  else
    p.outHandle = {2.0f * p.anchor.x - p.inHandle.x, 2.0f * p.anchor.y - p.inHandle.y};
}

double Vec2SquaredLength(const Vec2& v) { return v.x * v.x + v.y * v.y; }
void Vec2Negate(Vec2& v) { v = {-v.x, -v.y}; }
void Vec2Normalize(Vec2& v) {
  const double length = std::sqrt(Vec2SquaredLength(v));
  if (length != 0.0) v = {v.x / length, v.y / length};
}
// A negative length reverses the vector; a zero vector has no direction and stays zero.
void Vec2ScaleTo(Vec2& v, double length) {
  const double now = std::sqrt(Vec2SquaredLength(v));
  if (now != 0.0) v = {v.x * length / now, v.y * length / now};
}
void Vec2Add(const Vec2& a, const Vec2& b, Vec2& sum) { sum = {a.x + b.x, a.y + b.y}; }
double Vec2Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
double Vec2Distance(const Vec2& a, const Vec2& b) {
  return std::sqrt(Vec2SquaredLength({a.x - b.x, a.y - b.y}));
}
