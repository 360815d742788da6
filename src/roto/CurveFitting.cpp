/*
 * Turns a list of tracked pixels into cubic segments in two separate steps: a fit into a
 * FitOutputList, then an append that reads this list into a curve's key. The fit prepares the
 * stroke, takes a normalised tangent at each end and recurses over index ranges of one shared
 * point list. A range is either written out as four control points or split at its worst point,
 * left half first, so the list stays in stroke order. Neighbouring segments repeat the point where
 * they meet. Parameters in u count from the start of the range, points in s from the start of the
 * stroke.
 */
#include "roto/CurveFitting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kThird = 1.0 / 3.0;
constexpr double kThirdF = double(1.0f / 3.0f);  // the smoothing factor, single precision
constexpr int kMaxIterations = 4;

Vec2 Sub(const Vec2& a, const Vec2& b) { return {a.x - b.x, a.y - b.y}; }
Vec2 Add(const Vec2& a, const Vec2& b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Mul(const Vec2& a, double s) { return {a.x * s, a.y * s}; }

double B0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double B1(double u) { return 3 * u * (1 - u) * (1 - u); }
double B2(double u) { return 3 * u * u * (1 - u); }
double B3(double u) { return u * u * u; }

// The greatest squared distance of the interior points from the segment; a later point wins a tie.
double MaxError(const std::vector<Vec2>& s, SInt32 first, SInt32 last, const Vec2 (&c)[4],
                const std::vector<double>& u, SInt32& split) {
  // The test below is >= against a start of 0, so an interior point is chosen even when the fit is
  // exact. The caller passes at least three points, which puts the starting middle index strictly
  // inside the range too; every split therefore leaves two shorter ranges and the recursion ends.
  double most = 0.0;
  split = (first + last) / 2;
  for (SInt32 i = 1; i <= last - first - 1; ++i) {
    const Vec2 p = EvaluateBezier(3, c, u[size_t(i)]);
    const double d = Vec2SquaredLength(Sub(p, s[size_t(first + i)]));
    if (d >= most) {
      most = d;
      split = first + i;
    }
  }
  return most;
}

void AppendSegment(const Vec2 (&c)[4], FitOutputList& out) {
  for (const Vec2& p : c) out.Append(p);
}

}  // namespace

void FitOutputList::Append(const Vec2& p) {
  // The count stops at 999, so this index stays inside the array. AppendFittedSegments then finds
  // at most 249 whole groups of four, the last one starting at 992.
  points[count] = p;
  if (count < kCapacity - 1) ++count;
}

Vec2 EvaluateBezier(SInt32 degree, const Vec2* control, double t) {
  // De Casteljau's scheme: each level blends neighbours until one point is left. The array has
  // room for degree 3 at most; NewtonParameterStep also passes 2 and 1 for the derivatives.
  Vec2 v[4];
  for (SInt32 i = 0; i <= degree; ++i) v[i] = control[i];
  for (SInt32 level = 1; level <= degree; ++level)
    for (SInt32 i = 0; i <= degree - level; ++i)
      v[i] = {(1.0 - t) * v[i].x + t * v[i + 1].x, (1.0 - t) * v[i].y + t * v[i + 1].y};
  return v[0];
}

Vec2 CentreTangent(const std::vector<Vec2>& s, SInt32 c) {
  // Both differences point back along the stroke, so the result does as well. The index needs a
  // neighbour on either side.
  const Vec2 a = Sub(s[size_t(c - 1)], s[size_t(c)]);
  const Vec2 b = Sub(s[size_t(c)], s[size_t(c + 1)]);
  Vec2 t = Mul(Add(a, b), 0.5);
  Vec2Normalize(t);
  return t;
}

void LeastSquaresBezier(const std::vector<Vec2>& s, SInt32 first, SInt32 last,
                        const std::vector<double>& u, const Vec2& t1, const Vec2& t2,
                        Vec2 (&out)[4]) {
  const Vec2 p = s[size_t(first)], q = s[size_t(last)];
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  // With the end points fixed, the two handle lengths along t1 and t2 are the unknowns. The sums
  // build their 2 by 2 normal equations, which Cramer's rule solves below.
  for (SInt32 i = 0; i <= last - first; ++i) {
    const double ui = u[size_t(i)];
    const Vec2 a1 = Mul(t1, B1(ui)), a2 = Mul(t2, B2(ui));
    c00 += Vec2Dot(a1, a1);
    c01 += Vec2Dot(a1, a2);
    c11 += Vec2Dot(a2, a2);
    // What is left of the stroke point when both inner control points sit on the ends; the handles
    // have to make up this rest.
    const Vec2 r = Sub(s[size_t(first + i)], Add(Mul(p, B0(ui) + B1(ui)), Mul(q, B2(ui) + B3(ui))));
    x0 += Vec2Dot(a1, r);
    x1 += Vec2Dot(a2, r);
  }
  double det = c00 * c11 - c01 * c01;
  // A zero determinant gives way to a tiny one in proportion to the matrix. With a zero tangent
  // that is zero too and the divisions give NaN, which the negated tests below catch and a plain <
  // 0 would not. Ends 9 apart then get handles of length 3.
  if (det == 0.0) det = c00 * c11 * 1e-11;
  double alpha1 = (x0 * c11 - x1 * c01) / det;
  double alpha2 = (c00 * x1 - c01 * x0) / det;
  // A degenerate system (no determinant at all) takes the same fallback as a negative handle.
  if (!(alpha1 >= 0.0) || !(alpha2 >= 0.0)) alpha1 = alpha2 = Vec2Distance(q, p) * kThird;
  out[0] = p;
  out[1] = Add(p, Mul(t1, alpha1));
  out[2] = Add(q, Mul(t2, alpha2));
  out[3] = q;
}

double NewtonParameterStep(const Vec2 (&v)[4], const Vec2& p, double u) {
  const Vec2 q = EvaluateBezier(3, v, u);
  Vec2 d1[3], d2[2];
  // Control points of the first derivative, then of the second, hence the factors 3 and 2. The
  // step seeks the u at which the offset from the stroke point is perpendicular to the curve.
  for (int i = 0; i < 3; ++i) d1[i] = Mul(Sub(v[i + 1], v[i]), 3.0);
  for (int i = 0; i < 2; ++i) d2[i] = Mul(Sub(d1[i + 1], d1[i]), 2.0);
  const Vec2 q1 = EvaluateBezier(2, d1, u), q2 = EvaluateBezier(1, d2, u);
  const Vec2 diff = Sub(q, p);
  const double numerator = Vec2Dot(diff, q1);
  const double denominator = Vec2Dot(q1, q1) + Vec2Dot(diff, q2);
  if (denominator == 0.0) return u;  // no curvature to step along
  return u - numerator / denominator;
}

void FitCubicSegments(const std::vector<Vec2>& s, SInt32 first, SInt32 last, const Vec2& t1,
                      const Vec2& t2, double e, FitOutputList& out) {
  const SInt32 count = last - first + 1;
  // Two points leave no interior error to measure, and they end the recursion.
  if (count <= 2) {
    const double d = Vec2Distance(s[size_t(last)], s[size_t(first)]) * kThird;
    const Vec2 c[4] = {s[size_t(first)], Add(s[size_t(first)], Mul(t1, d)),
                       Add(s[size_t(last)], Mul(t2, d)), s[size_t(last)]};
    AppendSegment(c, out);
    return;
  }
  std::vector<double> u(size_t(count), 0.0);
  for (SInt32 i = 1; i < count; ++i)
    u[size_t(i)] = u[size_t(i - 1)] + Vec2Distance(s[size_t(first + i)], s[size_t(first + i - 1)]);
  const double total = u.back();
  if (total == 0.0) {  // every point on one spot: one segment there
    const Vec2 c[4] = {s[size_t(first)], s[size_t(first)], s[size_t(first)], s[size_t(first)]};
    AppendSegment(c, out);
    return;
  }
  for (double& ui : u) ui /= total;
  Vec2 c[4];
  LeastSquaresBezier(s, first, last, u, t1, t2, c);
  SInt32 split = first;
  double error = MaxError(s, first, last, c, u, split);
  if (error < e) {
    AppendSegment(c, out);
    return;
  }
  // Errors are squared distances. With e of 2, a fit under 2 has been taken already, one from 2 up
  // to 4 gets at most four rounds of moving the parameters and refitting, and from 4 on the range
  // is split at once.
  if (error < e * e) {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      for (SInt32 i = 0; i < count; ++i)
        u[size_t(i)] = NewtonParameterStep(c, s[size_t(first + i)], u[size_t(i)]);
      LeastSquaresBezier(s, first, last, u, t1, t2, c);
      error = MaxError(s, first, last, c, u, split);
      if (error < e) {
        AppendSegment(c, out);
        return;
      }
    }
  }
  // Both halves contain the split point, which keeps the chain connected. The tangent points
  // backward, as an end tangent has to, so the right half takes it negated as its start and the
  // handles on both sides lie on one line.
  const Vec2 centre = CentreTangent(s, split);
  FitCubicSegments(s, first, split, t1, centre, e, out);
  FitCubicSegments(s, split, last, Mul(centre, -1.0), t2, e, out);
}

std::vector<Vec2> PrepareFreehandStroke(const std::vector<Point>& tracked) {
  const size_t n = std::min(tracked.size(), size_t(kStrokePoints));
  std::vector<Vec2> p;
  p.reserve(n);
  for (size_t i = 0; i < n; ++i) p.push_back({double(tracked[i].h), double(tracked[i].v)});
  if (n >= 3)
    for (size_t i = 1; i + 1 < n; ++i) {
      // Smoothing works in place, so the left neighbour is already smoothed and a bump trails off
      // to the right: x of 0, 6, 0, 0 becomes 0, 2, 0.67, 0. The first and last points keep their
      // values.
      const double sx = p[i - 1].x + p[i].x + p[i + 1].x;
      const double sy = double(float(p[i - 1].y + p[i].y + p[i + 1].y));
      p[i] = {sx * kThirdF, sy * kThirdF};
    }
  std::vector<Vec2> kept;
  // The starting position is far from ordinary coordinates, so that the first point passes the
  // distance test and is kept.
  float lastX = -32000.0f, lastY = -32000.0f;
  for (const Vec2& q : p)
    if (std::fabs(q.x - double(lastX)) > 2.0 || std::fabs(q.y - double(lastY)) > 2.0) {
      kept.push_back(q);
      lastX = float(q.x);
      lastY = float(q.y);
    }
  if (kept.empty()) return kept;
  if (kept.size() < 2) kept.push_back(kept.front());
  return kept;
}

void FitFreehandStroke(const std::vector<Point>& tracked, FitOutputList& out) {
  out.Clear();
  const std::vector<Vec2> s = PrepareFreehandStroke(tracked);
  if (s.size() < 2) return;
  const SInt32 last = SInt32(s.size()) - 1;
  // Both end tangents point into the stroke, the direction in which the handles are laid out.
  Vec2 t1 = Sub(s[1], s[0]);
  Vec2 t2 = Sub(s[size_t(last - 1)], s[size_t(last)]);
  Vec2Normalize(t1);
  Vec2Normalize(t2);
  FitCubicSegments(s, 0, last, t1, t2, kFitTolerance, out);
}

void AppendFittedSegments(CurveClass& curve, SInt32 frame, const FitOutputList& fit) {
  for (SInt32 g = 0; g + 3 < fit.count; g += 4) {
    const Vec2* p = fit.points + g;
    // The key is looked up again for each segment, so no pointer is held across AddPoint. The key
    // must already have a point to continue from; the group's first point, p[0], is not read.
    const SInt32 index = curve.FindKeyIndex(frame);
    if (index == 0) return;
    CurvePointList* points = curve.GetKey(index)->points;
    if (points->empty()) return;
    points->back().outHandle = {float(p[1].x), float(p[1].y)};
    CurvePointList* shape = curve.AddPoint(frame, float(p[3].x), float(p[3].y));
    if (!shape) return;
    shape->back().inHandle = {float(p[2].x), float(p[2].y)};
  }
}
