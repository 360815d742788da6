/*
 * Turns the motion of one or two tracked points into an offset, a rotation and a scale relative to
 * a reference frame, and applies them to the keys of curves. ComputeTransform gathers the three
 * into a TrackerSignature centred on the position tracker's point at the reference frame, and
 * ApplyToCurve hands that to the curve. The position tracker is required. Without the second one
 * the rotation is 0 and the scale 1. Angles are in radians, y offsets and rotation senses follow
 * the trackers' own coordinates.
 */
#include "track/AppliedTracker.h"

#include <algorithm>
#include <cmath>

#include "comp/Angles.h"
#include "platform/classlib/LException.h"

namespace {

// The turn from a->b to c->d between -pi and pi (the sum of these runs past +-pi).
double SegmentAngleDelta(const RoundedFloatPoint& a, const RoundedFloatPoint& b,
                         const RoundedFloatPoint& c, const RoundedFloatPoint& d) {
  constexpr double kPi = 3.141592653589793;
  const double t1 = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
  const double t2 = std::atan2(double(d.y) - c.y, double(d.x) - c.x);
  const double delta = t2 - t1;
  if (-kPi <= delta && delta <= kPi) return delta;
  // From 3.0 to -3.0 the raw difference is -6.0, and adding a full turn gives the short way round,
  // about 0.28.
  return t1 < t2 ? delta - 2 * kPi : delta + 2 * kPi;
}

double Distance(const RoundedFloatPoint& a, const RoundedFloatPoint& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void TrackerSignature::Set(float ox, float oy, float r, float sx, float sy, float cx, float cy,
                           bool wrap, bool whole) {
  offsetX = ox;
  offsetY = oy;
  rotation = r;
  scaleX = sx;
  scaleY = sy;
  centerX = cx;
  centerY = cy;
  wrapEdges = wrap;
  wholePixels = whole;
  valid = true;
  // Lets Map skip the rotation when it is exactly zero.
  hasRotation = r != 0.0f;
  // One sine and cosine on every build (the C libraries' differ in the last bit).
  double s, c;
  SinCosDegrees(double(r) * (180.0 / 3.141592653589793), &s, &c);
  minusSin = float(-s);
  cosine = float(c);
}

// Scales about the centre, then rotates about it, then adds the offset. With centre (10, 10),
// scale 2, a quarter turn and offset (5, 0), the point (11, 10) becomes (2, 0), then (0, -2), and
// ends at (15, 8).
void TrackerSignature::Map(float x, float y, float& outX, float& outY) const {
  float a = (x - centerX) * scaleX, b = (y - centerY) * scaleY;
  if (hasRotation) {
    // Both results need the unrotated a and b, so neither is overwritten until both are computed.
    const float ra = a * cosine - b * minusSin;
    const float rb = a * minusSin + b * cosine;
    a = ra;
    b = rb;
  }
  outX = a + centerX + offsetX;
  outY = b + centerY + offsetY;
}

void AppliedTracker::TakeSettings(const AppliedTrackerSettings& s) {
  positionTracker = s.positionTracker;
  applyX = s.applyX;
  applyY = s.applyY;
  invertX = s.invertX;
  invertY = s.invertY;
  applyRotation = s.applyRotation;
  applyScale = s.applyScale;
  secondTracker = s.secondTracker;
  invertRotation = s.invertRotation;
  invertScale = s.invertScale;
  kind = s.kind;
  exportRelative = false;
}

AppliedTracker::AppliedTracker(const AppliedTrackerSettings& settings) { TakeSettings(settings); }

AppliedTracker::AppliedTracker(const AppliedTrackerSettings& settings, const ClipRef& clip) {
  TakeSettings(settings);
  clipRef = clip;
}

AppliedTracker::AppliedTracker(Pair which, const TrackerPairSettings& s, const ClipRef& clip) {
  positionTracker = s.first;
  secondTracker = s.second;
  if (which == Pair::kRotation)
    invertRotation = s.invert;
  else
    invertScale = s.invert;
  kind = kAppliedRotationOrScale;
  exportRelative = false;
  clipRef = clip;
  referenceMode = kReferenceFrame;
  // The frame is read once, here, so moving the clip's current frame later does not shift the
  // reference.
  referenceFrame = clipRef.GetClip()->GetCurrentFrame();
}

// The mode is not checked here: GetReferenceFrame throws on one it does not know. The stored frame
// stays as it was unless the mode is kReferenceFrame.
void AppliedTracker::SetReferenceFrame(UInt32 mode, SInt32 frame) {
  referenceMode = mode;
  if (mode == kReferenceFrame) referenceFrame = frame;
}

SInt32 AppliedTracker::GetReferenceFrame() const {
  if (referenceMode == kReferenceInPoint) {
    // The range is read on each call, so in this mode the reference follows changes to the clip's
    // in point.
    const ClipFrameRange& inOut = clipRef.GetClip()->GetInOutRange();
    if (inOut.empty)
      ThrowLException(kGenericError, "applied tracker: the clip's in/out range is empty");
    return inOut.first;
  }
  if (referenceMode == kReferenceFrame) return referenceFrame;
  ThrowLException(kGenericError, "applied tracker: reference mode {}, 0 or 1 allowed",
                  referenceMode);
}

RoundedFloatPoint AppliedTracker::P(SInt32 frame) const {
  if (positionTracker == nullptr)
    ThrowLException(kNilPointerError, "applied tracker: no position tracker");
  return positionTracker->GetFloatPoint(frame, true);
}

// Has no null check of its own: ComputeRotation and ComputeScale return early when there is no
// second tracker.
RoundedFloatPoint AppliedTracker::Q(SInt32 frame) const {
  return secondTracker->GetFloatPoint(frame, true);
}

float AppliedTracker::GetTrackerX(SInt32 frame) const { return P(frame).x; }
float AppliedTracker::GetTrackerY(SInt32 frame) const { return P(frame).y; }

float AppliedTracker::ComputeOffsetX(SInt32 frame, bool honourInvert) const {
  if (!applyX) return 0.0f;
  // A tracker at x 100 on the reference frame and 112 now gives 12, or -12 inverted.
  const float d = P(frame).x - P(GetReferenceFrame()).x;
  return honourInvert && invertX ? -d : d;
}

float AppliedTracker::ComputeOffsetY(SInt32 frame, bool honourInvert) const {
  if (!applyY) return 0.0f;
  const float d = P(frame).y - P(GetReferenceFrame()).y;
  return honourInvert && invertY ? -d : d;
}

// Adds up the turn of the line between the two trackers frame by frame, walking from the reference
// frame in either direction. Comparing only the end frames would lose turns beyond half a circle:
// three steps of 100 degrees sum to 300, where the ends alone give -60. The cost grows with the
// distance from the reference.
float AppliedTracker::ComputeRotation(SInt32 frame, bool honourInvert) const {
  if (secondTracker == nullptr || !applyRotation) return 0.0f;
  const SInt32 r = GetReferenceFrame();
  if (r == frame) return 0.0f;
  const SInt32 step = frame > r ? 1 : -1;
  double sum = 0.0;
  for (SInt32 f = r; f != frame;) {
    const RoundedFloatPoint a = P(f), b = Q(f);
    // a and b hold the line before the step, so they must be read before f moves.
    f += step;
    sum += SegmentAngleDelta(a, b, P(f), Q(f));
  }
  // The signature maps (1, 0) to (cos, -sin), so the negated sum turns points the way the trackers
  // turned, and the plain sum turns them back.
  return float(honourInvert && invertRotation ? sum : -sum);
}

float AppliedTracker::ComputeScale(SInt32 frame, bool honourInvert) const {
  if (secondTracker == nullptr || !applyScale) return 1.0f;
  const SInt32 r = GetReferenceFrame();
  const double dR = Distance(P(r), Q(r)), dF = Distance(P(frame), Q(frame));
  // Coinciding trackers give no usable ratio, and a zero reference distance would divide by zero.
  // Otherwise a distance growing from 50 to 75 gives 1.5, or about 0.67 inverted.
  if (dR == 0.0 || dF == 0.0) return 1.0f;
  return float(honourInvert && invertScale ? dR / dF : dF / dR);
}

void AppliedTracker::ApplyToCurve(CurveClass& curve, SInt32 frame, bool selectedOnly) const {
  TrackerSignature t;
  ComputeTransform(frame, t);
  // The curve's transform turns by the same sense as the signature's (both map (1, 0) to
  // (cos, -sin)).
  CurveClass::PointTransform m{};
  m.tx = t.offsetX;
  m.ty = t.offsetY;
  m.cx = t.centerX;
  m.cy = t.centerY;
  m.sx = t.scaleX;
  m.sy = t.scaleY;
  m.rotate = t.hasRotation;
  m.angle = t.rotation;
  curve.TransformPoints(frame, selectedOnly, m);
}

void AppliedTracker::ComputeTransform(SInt32 frame, TrackerSignature& out) const {
  if (positionTracker == nullptr)
    ThrowLException(kNilPointerError, "applied tracker: no position tracker");
  const float scale = ComputeScale(frame, true);
  const SInt32 r = GetReferenceFrame();
  // The point at the reference frame is both the pivot for rotation and scale and the origin of
  // the offset, so at the reference frame itself the offset is zero.
  const RoundedFloatPoint center = P(r), now = P(frame);
  const float offsetY = applyY ? (invertY ? -(now.y - center.y) : now.y - center.y) : 0.0f;
  const float offsetX = applyX ? (invertX ? -(now.x - center.x) : now.x - center.x) : 0.0f;
  const float rotation = ComputeRotation(frame, true);
  out.Set(offsetX, offsetY, rotation, scale, scale, center.x, center.y, wrapEdges, wholePixels);
}

// Copies the selection flags by point index from the shape at the reference frame to the keys in
// the range. Without a shape there, nothing changes.
void CopyPointSelectionToKeys(CurveClass& curve, SInt32 first, SInt32 last, SInt32 reference) {
  std::vector<UInt8> selected;
  {
    StKeyShape shape(curve, reference);
    if (shape.Get() == nullptr) return;
    if (shape.Get()->size() > 2500)
      ThrowLException(kGenericError, "apply tracker: {} points at frame {}, at most 2500",
                      shape.Get()->size(), reference);
    for (const CurvePoint& p : *shape.Get()) selected.push_back(p.selected);
  }
  // The 64-bit counter lets the loop end even when last is the largest SInt32.
  for (SInt64 f = first; f <= last; ++f) {
    StKeyShape shape(curve, SInt32(f));
    if (shape.Get() == nullptr || shape.IsTemporary()) continue;
    CurvePointList& points = *shape.Get();
    // Where the counts differ only the common points are set: four flags on a six-point key leave
    // its last two points as they were.
    for (size_t i = 0; i < std::min(points.size(), selected.size()); ++i)
      points[i].selected = selected[i];
  }
}

// For each curve the order matters: keys are added over the whole range before the first one is
// transformed, and the selection is copied once they exist, because the copy skips temporary
// shapes, and before the transform that is limited by it. With onlyExistingKeys, frames without a
// key are passed over.
void ApplyTrackerToCurves(const AppliedTracker& applied, const std::vector<CurveClass*>& curves,
                          SInt32 first, SInt32 last, SInt32 reference, bool selectedPoints,
                          bool onlyExistingKeys) {
  for (CurveClass* curve : curves) {
    if (!onlyExistingKeys)
      for (SInt64 f = first; f <= last; ++f) curve->AddKeyAt(SInt32(f));
    if (selectedPoints) CopyPointSelectionToKeys(*curve, first, last, reference);
    for (SInt64 f = first; f <= last; ++f)
      if (curve->HasKeyAt(SInt32(f))) applied.ApplyToCurve(*curve, SInt32(f), selectedPoints);
  }
}
