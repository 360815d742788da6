// The geometry rotosplines share: the sampled cubic Bernstein table, the hit tests of Bezier and
// B-spline outlines (31 chords a segment, made on the fly), the B-spline span as a Bezier segment,
// splitting a segment where a point is inserted, the tool's handle alignments and the small 2-D
// vector helpers of the curve fitter. Point arrays are 0-based here; the indices the hit tests
// report are 1-based, the point at the end of the hit segment.
#pragma once

#include "roto/CurveClass.h"

// The four program-wide tables of 32 samples, t = i x 1/31 accumulated in single precision.
struct BezierTable32 {
  // Answers the tables (count must be 32, else -1 thrown).
  static void Build(SInt32 count, const float*& b0, const float*& b1, const float*& b2,
                    const float*& b3);
};

// Whether the point lies within twice the tolerance of the chord from a to b; the fraction is
// measured from b back toward a.
bool ChordHitTest(const CurveFloatPoint& a, const CurveFloatPoint& b, const CurveFloatPoint& point,
                  float tolerance, float& fraction);
bool BezierCurveHitTest(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                        float y3, float tolerance, float& t, const CurveFloatPoint& point);
bool BezierSegmentHitTest(const CurvePoint& p, const CurvePoint& q, float tolerance, float& t,
                          const CurveFloatPoint& point);
bool SplineHitTest(const CurvePointList& points, const CurveFloatPoint& point, float tolerance,
                   SInt32& index, float& t, bool closed);
bool BSplineHitTest(const CurvePointList& points, const CurveFloatPoint& point, float tolerance,
                    SInt32& index, float& t, bool closed);
// The span between x1 and x2 of a weighted B-spline as a Bezier segment p0, q1, q2, p3.
void BSplineSpanToBezier(const CurvePoint& x0, const CurvePoint& x1, const CurvePoint& x2,
                         const CurvePoint& x3, CurveFloatPoint (&out)[4]);
// De Casteljau at t: p keeps its half, n gets the new anchor and handles, q the rest.
void SplitBezierSegment(CurvePoint& p, CurvePoint& q, CurvePoint& n, float t);
void InsertBSplineKnot(const CurvePoint& x0, CurvePoint& x1, CurvePoint& x2, const CurvePoint& x3,
                       CurvePoint& n, float t);
// The handles of point index (1-based) as whole QuickDraw points, truncated toward zero; nothing
// written for an index outside the array.
void GetHandlePoints(const CurvePointList& points, SInt32 index, Point& inPoint, Point& outPoint);
void AlignOppositeHandle(CurvePoint& point, bool adjustIn);
void MirrorHandle(CurvePoint& point, bool adjustIn);

struct Vec2 {
  double x;
  double y;
};
double Vec2SquaredLength(const Vec2& v);
void Vec2Negate(Vec2& v);
void Vec2Normalize(Vec2& v);
void Vec2ScaleTo(Vec2& v, double length);
void Vec2Add(const Vec2& a, const Vec2& b, Vec2& sum);
double Vec2Dot(const Vec2& a, const Vec2& b);
double Vec2Distance(const Vec2& a, const Vec2& b);
