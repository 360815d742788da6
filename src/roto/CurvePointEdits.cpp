// The point edits of CurveClass: inserting, deleting, finding and selecting points, moving,
// turning and scaling them, B-spline weights and fitting to another frame size.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/classlib/LException.h"
#include "roto/CurveClass.h"
#include "roto/SplineGeometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void Offset(CurveFloatPoint& p, float dx, float dy) { p = {p.x + dx, p.y + dy}; }

// Handles are stored as positions, not as offsets from the anchor, so they have to be moved along
// with it.
void OffsetAll(CurvePoint& p, float dx, float dy) {
  Offset(p.anchor, dx, dy);
  Offset(p.inHandle, dx, dy);
  Offset(p.outHandle, dx, dy);
}

// Turned about (cx, cy); a positive angle turns counter-clockwise on the y-down screen.
CurveFloatPoint Rotate(const CurveFloatPoint& p, float cx, float cy, double c, double s) {
  // With y growing downward the sine terms have the opposite signs of the textbook form. A quarter
  // turn (c = 0, s = 1) takes the point one to the right of the centre to the one directly above
  // it.
  const double dx = double(p.x) - cx, dy = double(p.y) - cy;
  return {float(cx + dx * c + dy * s), float(cy + dy * c - dx * s)};
}

// A handle's direction from its anchor with y growing downward.
double HandleAngle(const CurveFloatPoint& anchor, const CurveFloatPoint& handle) {
  const double dx = double(handle.x) - anchor.x, dy = double(anchor.y) - handle.y;
  // A vertical handle would divide by zero. A handle lying on its anchor also ends up here and
  // gets -kPi / 2, which does no harm while its length is 0.
  if (dx == 0.0) return dy > 0.0 ? kPi / 2 : -kPi / 2;
  const double a = std::atan(dy / dx);
  // The arctangent covers just the right half plane; a handle to the left is turned by half a
  // circle, so one pointing straight left gives kPi.
  return dx < 0.0 ? a + kPi : a;
}

// The inverse of HandleAngle and Length together: the sine is subtracted because angles are
// measured with y upward.
CurveFloatPoint HandleAt(const CurveFloatPoint& anchor, double length, double angle) {
  return {float(anchor.x + length * std::cos(angle)), float(anchor.y - length * std::sin(angle))};
}

double Length(const CurveFloatPoint& a, const CurveFloatPoint& b) {
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

}  // namespace

void CurveClass::InsertPoint(SInt32 index, float t) {
  if (IsLocked()) return;
  // The point goes into every key at the same index, which keeps point n of one key matched with
  // point n of the others. A key without that index is passed over.
  for (CurveKeyFrame& k : mKeys) {
    CurvePointList& pts = *k.points;
    const SInt32 n = SInt32(pts.size());
    if (index < 1 || index > n) continue;
    // The new point takes position index and lies between the points that were at index - 1 and
    // index. Index 1 stands for the segment from the last point back to the first.
    const size_t prev = size_t(index == 1 ? n - 1 : index - 2), next = size_t(index - 1);
    CurvePoint made = CurvePoint::At(0, 0);
    // The split works on copies of the two neighbours. They are stored back before the insertion,
    // while prev and next still name the right slots.
    CurvePoint p = pts[prev], q = pts[next];
    if (mSplineType == kSplineBSpline) {
      // The neighbours beyond: wrapped on a closed curve, the end points repeated on an open one.
      const SInt32 before = index - 2 < 1 ? (IsClosed() ? n : 1) : index - 2;
      const SInt32 after = index + 1 > n ? (IsClosed() ? 1 : n) : index + 1;
      InsertBSplineKnot(pts[size_t(before - 1)], p, q, pts[size_t(after - 1)], made, t);
      // The handles of a B-spline point are set onto the anchor, so they hold defined positions.
      made.inHandle = made.outHandle = made.anchor;
    } else {
      SplitBezierSegment(p, q, made, t);
      made.weight = 1.0f;
    }
    made.smooth = 1;
    made.selected = 1;
    pts[prev] = p;
    pts[next] = q;
    pts.insert(pts.begin() + (index - 1), made);
  }
}

void CurveClass::DeletePoint(SInt32 index) {
  if (IsLocked()) return;
  for (CurveKeyFrame& k : mKeys) {
    CurvePointList& pts = *k.points;
    const SInt32 n = SInt32(pts.size());
    if (index < 1 || index > n) continue;
    const CurvePoint gone = pts[size_t(index - 1)];
    if (mSplineType == kSplineBezier && n > 1) {
      // The neighbours' handles stretch so that the joined segment keeps roughly its reach.
      CurvePoint& prev = pts[size_t(index == 1 ? n - 1 : index - 2)];
      CurvePoint& next = pts[size_t(index == n ? 0 : index)];
      // The ratio of the two handle lengths tells where a split would have put this point, and the
      // scaling undoes such a split. Lengths of 10 and 20 make the previous point's out-handle 3
      // times as long and the next point's in-handle 1.5 times. A handle of length 0 gives no
      // ratio, and the neighbour on that side is left alone.
      const double lin = Length(gone.inHandle, gone.anchor),
                   lout = Length(gone.outHandle, gone.anchor), l = lin + lout;
      if (lin != 0.0) {
        const double f = l / lin;
        prev.outHandle = {float(prev.anchor.x + f * (prev.outHandle.x - prev.anchor.x)),
                          float(prev.anchor.y + f * (prev.outHandle.y - prev.anchor.y))};
      }
      if (lout != 0.0) {
        const double f = l / lout;
        next.inHandle = {float(next.anchor.x + f * (next.inHandle.x - next.anchor.x)),
                         float(next.anchor.y + f * (next.inHandle.y - next.anchor.y))};
      }
    }
    // Erased last, because gone's neighbours are reached through references and old indices until
    // here.
    pts.erase(pts.begin() + (index - 1));
  }
  ++mChangeCount;
}

void CurveClass::DeleteSelectedPoints(SInt32 frame) {
  if (IsLocked()) return;
  // One point goes per pass, and the shape is fetched again because DeletePoint changes the keys
  // and shifts the indices. With points 2 and 4 selected, 2 goes first and the old 4 is then found
  // at 3.
  for (size_t before = SIZE_MAX;;) {
    StKeyShape shape(*this, frame);
    if (!shape.Get()) return;
    // Keys of unequal counts could leave the frame's shape as it was: stop rather than loop.
    if (shape.Get()->size() >= before) break;
    before = shape.Get()->size();
    const SInt32 first = FirstSelected(*shape.Get());
    if (first == 0) break;
    DeletePoint(first);
  }
  StKeyShape shape(*this, frame);
  // Fewer than two points cannot enclose anything, so the curve becomes open.
  if (shape.Get() && shape.Get()->size() < 2) mClosed = 0;
}

void CurveClass::DeleteSelectedPointsAt(SInt32 frame) {
  if (IsLocked()) return;
  // The key is added first, so that the frame has its own key before its selection is read. The
  // deletion itself still reaches every key.
  AddKeyAt(frame);
  DeleteSelectedPoints(frame);
  ++mChangeCount;
}

CurvePointList* CurveClass::FindPointNear(SInt32 frame, float zoom, float x, float y,
                                          SInt32& index) {
  index = 0;
  if (IsLocked()) return nullptr;
  bool temporary = false;
  std::unique_ptr<CurvePointList> owned;
  CurvePointList* pts = GetKeyAt(frame, temporary);
  if (!pts) return nullptr;
  // GetKeyAt reports whether the list was made just for this call. Such a list is freed here on a
  // miss and handed to a new key on a hit.
  if (temporary) owned.reset(pts);
  // The reach shrinks as the zoom grows but not below 1: a line width of 6 gives 3 at zoom 2, and
  // 1 at zoom 12.
  const float tol = std::max(float(GetLineWidth()) / zoom, 1.0f);
  float best = 99999.0f;
  SInt32 found = 0;
  for (size_t i = 0; i < pts->size(); ++i) {
    const CurvePoint& p = (*pts)[i];
    const float dx = p.anchor.x - x, dy = p.anchor.y - y;
    // A square test rules points out, then the squared distance picks the nearest. The comparison
    // is strict, so of two equally near points the earlier one wins.
    if (std::fabs(dx) > tol || std::fabs(dy) > tol) continue;
    const float d = dx * dx + dy * dy;
    if (d < best) {
      best = d;
      found = SInt32(i + 1);
    }
  }
  if (found == 0) return nullptr;
  // A hit on a frame without a key makes the shape a real key, so that the caller can edit the
  // returned list. Ownership is released after InsertSorted: if that throws, the list is still
  // freed. The callback runs once the key is in place.
  if (temporary) {
    CurveKeyFrame key = CurveKeyFrame::At(frame);
    key.points = owned.get();
    InsertSorted(key);
    owned.release();
    if (mKeyAdded) mKeyAdded();
  }
  index = found;
  return pts;
}

bool CurveClass::HitTestOutline(SInt32 frame, const CurveFloatPoint& point, float tolerance) const {
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return false;
  // The test reports the segment and the position on it; this query needs neither.
  SInt32 index = 0;
  float t = 0;
  return mSplineType == kSplineBSpline
             ? BSplineHitTest(*shape.Get(), point, tolerance, index, t, IsClosed())
             : SplineHitTest(*shape.Get(), point, tolerance, index, t, IsClosed());
}

bool CurveClass::InsertPointOnOutline(SInt32 frame, const CurveFloatPoint& point, float tolerance) {
  if (IsLocked()) return false;
  SInt32 index = 0;
  float t = 0;
  {
    StKeyShape shape(*this, frame);
    if (!shape.Get()) return false;
    const bool hit = mSplineType == kSplineBSpline
                         ? BSplineHitTest(*shape.Get(), point, tolerance, index, t, IsClosed())
                         : SplineHitTest(*shape.Get(), point, tolerance, index, t, IsClosed());
    if (!hit) return false;
  }
  if (HasKeyAt(frame)) {
    // InsertPoint marks the new point as selected, so clearing the old selection first leaves it
    // as the one selected point of this key.
    DeselectAll(*mKeys[size_t(FindKeyIndex(frame) - 1)].points);
  } else {
    AddKeyAt(frame);
    if (CurveKeyFrame* key = GetKey(FindKeyIndex(frame))) key->interpolation = kInterpolateLinear;
  }
  // The index and t found on this frame's shape are applied to every key.
  InsertPoint(index, t);
  return true;
}

bool CurveClass::HitTestFirstPoint(const CurveFloatPoint& point, SInt32 frame, float zoom) const {
  if (IsClosed()) return false;
  StKeyShape shape(*this, frame);
  if (!shape.Get() || shape.Get()->empty()) return false;
  const CurveFloatPoint a = shape.Get()->front().anchor;
  // Half the line width in curve units, tested on each axis with a strict comparison: a width of 6
  // at zoom 1 reaches just under 3.
  const float half = float(GetLineWidth() / 2) / zoom;
  return std::fabs(point.x - a.x) < half && std::fabs(point.y - a.y) < half;
}

bool CurveClass::IsNearAnyPoint(SInt32 frame, float zoom, const CurveFloatPoint& point) const {
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return false;
  // Unlike FindPointNear, this has no lower limit of 1 and adds no key; a line width of 6 at zoom
  // 2 reaches just under 1.5.
  const float half = float(GetLineWidth()) / zoom / 2.0f;
  for (const CurvePoint& p : *shape.Get())
    if (std::fabs(p.anchor.x - point.x) < half && std::fabs(p.anchor.y - point.y) < half)
      return true;
  return false;
}

bool CurveClass::SelectAllPoints(SInt32 frame) {
  if (IsLocked()) return false;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return false;
  bool changed = false;
  // The old flag is looked at before it is overwritten, so the result tells whether any point
  // really changed.
  for (CurvePoint& p : *shape.Get()) changed |= p.selected == 0, p.selected = 1;
  return changed;
}

bool CurveClass::DeselectAllPoints(SInt32 frame) {
  // A locked curve can be deselected too, unlike SelectAllPoints, which refuses.
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return false;
  bool changed = false;
  for (CurvePoint& p : *shape.Get()) changed |= p.selected != 0, p.selected = 0;
  return changed;
}

void CurveClass::SelectAllPointsAt(SInt32 frame, bool nearestKey) {
  // Two ways to reach a key: use the nearest existing one, or add one at the frame so that the
  // flags are set there.
  if (nearestKey) {
    SelectAllPoints(NearestKeyFrame(frame));
  } else {
    AddKeyAt(frame);
    SelectAllPoints(frame);
  }
}

void CurveClass::DeselectAllPointsAt(SInt32 frame, bool nearestKey) {
  if (nearestKey) {
    DeselectAllPoints(NearestKeyFrame(frame));
  } else {
    AddKeyAt(frame);
    DeselectAllPoints(frame);
  }
}

bool CurveClass::AllPointsSelectedAt(SInt32 frame) const {
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return false;
  // A shape without points counts as fully selected, since 0 equals 0.
  return CountSelected(*shape.Get()) == SInt32(shape.Get()->size());
}

SInt32 CurveClass::CountSelected(const CurvePointList& points) {
  return SInt32(std::count_if(points.begin(), points.end(),
                              [](const CurvePoint& p) { return p.selected != 0; }));
}

// Indices count from 1, as in InsertPoint and DeletePoint, which leaves 0 free to mean none.
SInt32 CurveClass::FirstSelected(const CurvePointList& points) {
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].selected) return SInt32(i + 1);
  return 0;
}

// An index of 0, or one past the end, clears the whole selection.
void CurveClass::SelectOnly(CurvePointList& points, SInt32 index) {
  for (size_t i = 0; i < points.size(); ++i) points[i].selected = SInt32(i + 1) == index;
}

void CurveClass::DeselectAll(CurvePointList& points) {
  for (CurvePoint& p : points) p.selected = 0;
}

bool CurveClass::SelectPointsInRect(CurvePointList& points, float left, float top, float right,
                                    float bottom, bool toggle, CurvePointList* mirror) {
  // Points on the edge are outside, and the sides have to be in order: with left beyond right
  // nothing is inside.
  auto inside = [&](const CurvePoint& p) {
    return left < p.anchor.x && p.anchor.x < right && top < p.anchor.y && p.anchor.y < bottom;
  };
  // The mirror list receives the same flag at the same index; points it does not have are skipped.
  auto set = [&](size_t i, UInt8 v) {
    points[i].selected = v;
    if (mirror && i < mirror->size()) (*mirror)[i].selected = v;
  };
  bool any = false;
  // With no point inside, the function leaves before it touches a flag, so an empty rectangle
  // keeps the selection even without toggle.
  for (const CurvePoint& p : points) any |= inside(p);
  if (!any) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    // Toggling flips the points inside and leaves the rest; otherwise the points inside become the
    // whole selection.
    if (toggle) {
      if (inside(points[i])) set(i, points[i].selected ? 0 : 1);
    } else {
      set(i, inside(points[i]) ? 1 : 0);
    }
  }
  return true;
}

void CurveClass::OffsetSelectedPoints(SInt32 frame, float dx, float dy) {
  if (IsLocked()) return;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  for (CurvePoint& p : *shape.Get())
    if (p.selected) {
      OffsetAll(p, dx, dy);
      // The change count moves once for each point moved, and not at all when none is selected.
      ++mChangeCount;
    }
}

void CurveClass::OffsetPointInRange(const SInt32* skipFrame, SInt32 index, float dx, float dy,
                                    SInt32 first, SInt32 last) {
  if (IsLocked()) return;
  for (CurveKeyFrame& k : mKeys) {
    // Both ends of the range are included. A null skipFrame skips no key.
    if (k.frame < first || k.frame > last || (skipFrame && k.frame == *skipFrame)) continue;
    if (index < 1 || index > SInt32(k.points->size())) continue;
    OffsetAll((*k.points)[size_t(index - 1)], dx, dy);
    ++mChangeCount;
  }
}

void CurveClass::MoveSelectedPointsInRange(SInt32 frame, float dx, float dy, bool skipThisFrame,
                                           SInt32 first, SInt32 last) {
  if (IsLocked()) return;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  // The selection is copied before the moves, which write to the keys' own lists. This frame's
  // flags decide which indices move in every key of the range; the flags of the other keys do not
  // matter.
  const CurvePointList selection = *shape.Get();
  for (size_t i = 0; i < selection.size(); ++i)
    if (selection[i].selected)
      OffsetPointInRange(skipThisFrame ? &frame : nullptr, SInt32(i + 1), dx, dy, first, last);
}

void CurveClass::RotateScaleHandleInRange(SInt32 skipFrame, SInt32 index, bool handleIsIn,
                                          bool bothHandles, float angleDelta, float lengthRatio,
                                          SInt32 first, SInt32 last) {
  if (IsLocked()) return;
  for (CurveKeyFrame& k : mKeys) {
    if (k.frame < first || k.frame > last || k.frame == skipFrame) continue;
    if (index < 1 || index > SInt32(k.points->size())) continue;
    CurvePoint& p = (*k.points)[size_t(index - 1)];
    // The drag arrives as a change of angle in radians and a ratio of lengths, so each key's
    // handle changes relative to its own state. A handle 10 long pointing right, turned by kPi / 2
    // with a ratio of 1.5, ends 15 above the anchor.
    CurveFloatPoint& dragged = handleIsIn ? p.inHandle : p.outHandle;
    CurveFloatPoint& other = handleIsIn ? p.outHandle : p.inHandle;
    dragged = HandleAt(p.anchor, Length(dragged, p.anchor) * lengthRatio,
                       HandleAngle(p.anchor, dragged) + angleDelta);
    // The opposite handle follows the turn but keeps its own length. When it does not follow, the
    // two sides no longer line up, so the point stops being smooth.
    if (bothHandles)
      other =
          HandleAt(p.anchor, Length(other, p.anchor), HandleAngle(p.anchor, other) + angleDelta);
    p.smooth = bothHandles ? p.smooth : 0;
  }
  ++mChangeCount;
}

void CurveClass::RotatePoints(SInt32 frame, float cx, float cy, float angle,
                              const CurvePointList& start, bool selectedOnly) {
  if (IsLocked()) return;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  CurvePointList& pts = *shape.Get();
  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  // Positions and selection flags are read from start and results written to the frame's shape.
  // The angle is therefore the whole turn since start was taken, and repeated calls during a drag
  // do not add up. Points beyond the shorter list are left alone.
  for (size_t i = 0; i < start.size() && i < pts.size(); ++i) {
    const CurvePoint& p = start[i];
    if (selectedOnly && !p.selected) continue;
    pts[i].anchor = Rotate(p.anchor, cx, cy, c, s);
    pts[i].inHandle = Rotate(p.inHandle, cx, cy, c, s);
    pts[i].outHandle = Rotate(p.outHandle, cx, cy, c, s);
  }
  ++mChangeCount;
}

void CurveClass::ScalePoints(SInt32 frame, float cx, float cy, float sx, float sy,
                             const CurvePointList& start) {
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  CurvePointList& pts = *shape.Get();
  // Like RotatePoints, this works from start, so the factors are totals. About a cx of 10 with an
  // sx of 2, an x of 15 goes to 20; a negative factor mirrors the point.
  auto scale = [&](const CurveFloatPoint& q) {
    return CurveFloatPoint{cx + (q.x - cx) * sx, cy + (q.y - cy) * sy};
  };
  for (size_t i = 0; i < start.size() && i < pts.size(); ++i) {
    if (!start[i].selected) continue;
    pts[i].anchor = scale(start[i].anchor);
    pts[i].inHandle = scale(start[i].inHandle);
    pts[i].outHandle = scale(start[i].outHandle);
  }
  ++mChangeCount;
}

void CurveClass::TransformPoints(SInt32 frame, bool selectedOnly, const PointTransform& m) {
  if (IsLocked()) return;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  const double c = std::cos(double(m.angle)), s = std::sin(double(m.angle));
  auto apply = [&](CurveFloatPoint& q) {
    // Scaling about the centre comes first, then the turn, then the shift; with unequal factors
    // another order would give another shape. For cx = 10, sx = 2, tx = 5 and no turn, an x of 12
    // becomes 5 + 10 + 4 = 19.
    double dx = (double(q.x) - m.cx) * m.sx, dy = (double(q.y) - m.cy) * m.sy;
    if (m.rotate) {
      const double rx = dx * c + dy * s, ry = dy * c - dx * s;
      dx = rx, dy = ry;
    }
    q = {float(m.tx + m.cx + dx), float(m.ty + m.cy + dy)};
  };
  // The current points are changed in place, so repeated calls add up, unlike RotatePoints and
  // ScalePoints.
  for (CurvePoint& p : *shape.Get()) {
    if (selectedOnly && !p.selected) continue;
    apply(p.anchor);
    // Handles carry shape on a Bezier curve; on other curves they stay where they are.
    if (mSplineType == kSplineBezier) {
      apply(p.inHandle);
      apply(p.outHandle);
    }
  }
  ++mChangeCount;
}

void CurveClass::CycleWeight(CurvePointList& points) {
  for (CurvePoint& p : points) {
    if (!p.selected) continue;
    // The cycle runs 0, 1, 5 and back to 0. The limits catch values in between: 0.3 goes to 1, 2
    // goes to 5, and 3 goes to 0.
    p.weight = p.weight < 0.5f ? 1.0f : p.weight < 2.5f ? 5.0f : 0.0f;
  }
}

void CurveClass::SetWeight(CurvePointList& points, float weight) {
  for (CurvePoint& p : points)
    if (p.selected) p.weight = std::max(weight, 0.0f);
}

void CurveClass::SetWeightOfSelected(SInt32 frame, float weight) {
  if (IsLocked()) return;
  StKeyShape shape(*this, frame);
  if (!shape.Get()) return;
  for (CurvePoint& p : *shape.Get())
    if (p.selected) p.weight = weight;
}

void CurveClass::SetWeightAt(CurveClass* curve, float weight, SInt32 frame) {
  if (!curve) return;
  // A key at the frame comes first, so that the weight is set in that key.
  curve->AddKeyAt(frame);
  curve->SetWeightOfSelected(frame, weight);
}

namespace {

// Applies one mapping to the anchor and both handles of every point in every key, selected or not,
// so the handles stay in step with their anchors.
template <class F>
void MoveEveryPoint(std::vector<CurveKeyFrame>& keys, F f) {
  for (CurveKeyFrame& k : keys)
    for (CurvePoint& p : *k.points) {
      p.anchor = f(p.anchor);
      p.inHandle = f(p.inHandle);
      p.outHandle = f(p.outHandle);
    }
}

// Just the sizes of the two frames are kept; where the rectangles lie plays no part in the
// mappings below.
struct Sizes {
  SInt32 sw, sh, dw, dh;
  explicit Sizes(const Rect& s, const Rect& d)
      : sw(s.right - s.left), sh(s.bottom - s.top), dw(d.right - d.left), dh(d.bottom - d.top) {}
};

}  // namespace

void CurveClass::RecentrePoints(const Rect& source, const Rect& destination) {
  const Sizes z(source, destination);
  MoveEveryPoint(mKeys, [&](const CurveFloatPoint& q) {
    // The middle of the old frame goes to the middle of the new one with no scaling: from a width
    // of 720 to 1920, x grows by 960 - 360 = 600. The halves are whole numbers, so a width of 5
    // has its middle at 2.
    return CurveFloatPoint{q.x - float(z.sw / 2) + float(z.dw / 2),
                           q.y - float(z.sh / 2) + float(z.dh / 2)};
  });
}

void CurveClass::FitPoints(const Rect& source, const Rect& destination) {
  const Sizes z(source, destination);
  if (z.sw == 0 || z.sh == 0) return;  // nothing to scale from
  // The smaller ratio keeps the proportions and makes the whole source fit inside. From 100 by 100
  // to 200 by 300 the factor is 2, and the corner (0, 0) lands on (0, 50).
  const float k = std::min(float(z.dw) / float(z.sw), float(z.dh) / float(z.sh));
  MoveEveryPoint(mKeys, [&](const CurveFloatPoint& q) {
    return CurveFloatPoint{(q.x - float(z.sw / 2)) * k + float(z.dw / 2),
                           (q.y - float(z.sh / 2)) * k + float(z.dh / 2)};
  });
}

void CurveClass::StretchPoints(const Rect& source, const Rect& destination) {
  const Sizes z(source, destination);
  // Without a width or a height there is no ratio to form, and the points stay as they are.
  if (z.sw == 0 || z.sh == 0) return;
  // Each axis has its own ratio, so the source fills the destination and its proportions may
  // change. From 100 by 100 to 200 by 300 the factors are 2 and 3, and (0, 0) stays at (0, 0).
  const float kx = float(z.dw) / float(z.sw), ky = float(z.dh) / float(z.sh);
  MoveEveryPoint(mKeys, [&](const CurveFloatPoint& q) {
    return CurveFloatPoint{(q.x - float(z.sw / 2)) * kx + float(z.dw / 2),
                           (q.y - float(z.sh / 2)) * ky + float(z.dh / 2)};
  });
}
