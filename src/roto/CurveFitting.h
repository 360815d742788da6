// Freehand strokes as chains of cubic Bezier segments: least-squares fitting with chord-length
// parameters, Newton-Raphson reparameterisation and recursive splitting at the point of greatest
// error (Schneider's method, Graphics Gems 1990). The stroke is first smoothed and thinned; the
// fitted segments are appended to a curve as anchors with handles.
#pragma once

#include <vector>

#include "roto/CurveClass.h"
#include "roto/SplineGeometry.h"

// The fitted control points, four per segment. It holds 1000 points: once full, later points
// overwrite the last slot.
struct FitOutputList {
  static constexpr SInt32 kCapacity = 1000;
  Vec2 points[kCapacity];
  SInt32 count = 0;
  void Clear() { count = 0; }
  void Append(const Vec2& p);
};

constexpr double kFitTolerance = 2.0;  // compared with squared distances
constexpr SInt32 kStrokePoints = 1000;

Vec2 EvaluateBezier(SInt32 degree, const Vec2* control, double t);
Vec2 CentreTangent(const std::vector<Vec2>& stroke, SInt32 index);
void LeastSquaresBezier(const std::vector<Vec2>& stroke, SInt32 first, SInt32 last,
                        const std::vector<double>& u, const Vec2& t1, const Vec2& t2,
                        Vec2 (&out)[4]);
double NewtonParameterStep(const Vec2 (&control)[4], const Vec2& point, double u);
void FitCubicSegments(const std::vector<Vec2>& stroke, SInt32 first, SInt32 last, const Vec2& t1,
                      const Vec2& t2, double tolerance, FitOutputList& out);

// The tracked points (whole pixels, in order) smoothed and thinned into the points to fit: at
// least two, at most kStrokePoints of the tracked ones are used.
std::vector<Vec2> PrepareFreehandStroke(const std::vector<Point>& tracked);
// Smoothing, thinning and the fit of a whole stroke into the list (emptied first).
void FitFreehandStroke(const std::vector<Point>& tracked, FitOutputList& out);
// Each group of four points continues the curve's shape at the frame from its last point: that
// point's out-handle becomes P1, a new point at P3 gets P2 as its in-handle.
void AppendFittedSegments(CurveClass& curve, SInt32 frame, const FitOutputList& fit);
