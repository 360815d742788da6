/*
 * Turns a curve's shape at a frame into points along its outline by halving cubic segments.
 * TraceCurvePoints checks the type, fetches the shape and feeds one segment at a time to
 * TraceSegment; a B-spline span first goes through WeightedCornersF to get its Bezier control
 * points. Segments are traced in curve order into one growing list.
 */
#include "roto/TracePoints.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/LException.h"

namespace {

struct Piece {
  CurveFloatPoint p[4];
  int depth;
};

CurveFloatPoint Half(const CurveFloatPoint& a, const CurveFloatPoint& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// The stack of 8 in TraceSegment depends on this: going depth first, each split takes one piece
// and adds two, so after 7 levels 8 are waiting. A larger limit needs a larger stack.
constexpr int kMaxDepth = 7;

}  // namespace

void WeightedCornersF(const CurvePoint& p0, const CurvePoint& p1, const CurvePoint& p2,
                      const CurvePoint& p3, CurvePoint& a, CurvePoint& b) {
  const double w0 = p0.weight, w1 = p1.weight, w2 = p2.weight, w3 = p3.weight;
  const double ta = w1 / (w0 + w1 + 1.0);
  const double tb = float(w1 / (w1 + w2 + 1.0));
  const double tc = float(w2 / (w1 + w2 + 1.0));
  const double td = float(w2 / (w2 + w3 + 1.0));
  auto mix = [](const CurveFloatPoint& g, double wg, const CurveFloatPoint& h, double wh) {
    return CurveFloatPoint{float(g.x * wg + h.x * wh), float(g.y * wg + h.y * wh)};
  };
  a = p1;
  b = p2;
  a.inHandle = mix(p0.anchor, ta, p1.anchor, 1.0 - ta);
  a.outHandle = mix(p1.anchor, 1.0 - tb, p2.anchor, tb);
  b.inHandle = mix(p1.anchor, tc, p2.anchor, 1.0 - tc);
  b.outHandle = mix(p2.anchor, 1.0 - td, p3.anchor, td);
  a.anchor = mix(a.inHandle, 0.5, a.outHandle, 0.5);
  b.anchor = mix(b.inHandle, 0.5, b.outHandle, 0.5);
}

void TraceSegment(const CurveFloatPoint& p0, const CurveFloatPoint& p1, const CurveFloatPoint& p2,
                  const CurveFloatPoint& p3, float tolerance, std::deque<TracePoint>& out) {
  // The start is added unless the list already ends exactly there, so segments that share a joint
  // do not repeat it.
  if (out.empty() || out.back().x != p0.x || out.back().y != p0.y) out.push_back({p0.x, p0.y, 0});
  Piece stack[8];
  int top = 0;
  stack[top++] = Piece{{p0, p1, p2, p3}, 0};
  while (top > 0) {
    const Piece piece = stack[--top];
    const CurveFloatPoint* p = piece.p;
    const CurveFloatPoint l1 = Half(p[0], p[1]), m = Half(p[1], p[2]), r2 = Half(p[2], p[3]);
    const CurveFloatPoint l2 = Half(l1, m), r1 = Half(m, r2), mid = Half(l2, r1);
    // The first halving is unconditional: an S-shaped segment can have its midpoint on the chord
    // and look flat, as (0, 0), (10, 30), (20, -30), (30, 0) does with its midpoint at (15, 0).
    bool split = piece.depth == 0;
    if (!split && piece.depth < kMaxDepth) {
      const float dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
      const float len = std::sqrt(dx * dx + dy * dy);
      // A piece whose ends meet has no chord: its midpoint's offset from them stands in.
      const float flatness =
          len == 0.0f ? std::max(std::fabs(mid.x - p[0].x), std::fabs(mid.y - p[0].y))
                      : std::fabs(dx / len * (mid.y - p[0].y) - (mid.x - p[0].x) * dy / len);
      split = !(flatness < tolerance);
    }
    if (split) {
      // The second half goes on the stack first, so the first half is popped next and the points
      // come out from p0 to p3.
      stack[top++] = Piece{{mid, r1, r2, p[3]}, piece.depth + 1};
      stack[top++] = Piece{{p[0], l1, l2, mid}, piece.depth + 1};
    } else {
      out.push_back({mid.x, mid.y, 0});
      out.push_back({p[3].x, p[3].y, 0});
    }
  }
}

void TraceCurvePoints(const CurveClass& curve, SInt32 frame, float tolerance,
                      std::deque<TracePoint>& out, float) {
  const SInt32 type = curve.GetSplineType();
  if (type != kSplineBezier && type != kSplineBSpline)
    ThrowLException(kGenericError, "rotospline: spline type {}, 1 or 2 allowed", type);
  StKeyShape shape(curve, frame);
  if (!shape.Get() || shape.Get()->size() < 2) return;
  const CurvePointList& pts = *shape.Get();
  const SInt32 n = SInt32(pts.size());
  const bool closed = curve.IsClosed();
  if (type == kSplineBezier) {
    const SInt32 segments = closed ? n : n - 1;
    for (SInt32 i = 0; i < segments; ++i) {
      const CurvePoint& a = pts[size_t(i)];
      const CurvePoint& b = pts[size_t((i + 1) % n)];
      TraceSegment(a.anchor, a.outHandle, b.inHandle, b.anchor, tolerance, out);
    }
    return;
  }
  // The windows of four points: wrapped round a closed curve; on an open one the first point
  // stands in twice before the start and the last point twice after the end.
  auto at = [&](SInt32 k) -> const CurvePoint& {
    // The remainder of a negative k is negative or zero in C++, so n is added: k = -1 gives n - 1.
    if (closed) return pts[size_t(((k % n) + n) % n)];
    return pts[size_t(std::clamp(k, 0, n - 1))];
  };
  const SInt32 segments = closed ? n : n + 1;
  // An open curve of 4 points, numbered from 0, gets the windows 0001, 0012, 0123, 1233 and 2333.
  // The span runs between the middle two, so the repeats make the outline begin on the first point
  // and end on the last.
  const SInt32 first = closed ? -1 : -2;
  for (SInt32 i = 0; i < segments; ++i) {
    const SInt32 k = first + i;
    CurvePoint a, b;
    WeightedCornersF(at(k), at(k + 1), at(k + 2), at(k + 3), a, b);
    TraceSegment(a.anchor, a.outHandle, b.inHandle, b.anchor, tolerance, out);
  }
}
