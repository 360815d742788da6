/*
 * Turns a tracker's frame records into an editable curve and maps the edits back. Rebuild makes
 * one point per tracked frame; selecting and moving change the curve alone, and ApplyToTracker
 * trims the tracked range and rewrites the records from the points. MoveSelectedPoints leaves that
 * mapping to its caller, while DeleteSelectedPoints runs it itself. The frames of key 1's points
 * sit in a parallel list, so the two must change together. The undo action swaps whole curves with
 * the path and maps them back the same way.
 */
#include "track/TrackPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/Alerts.h"
#include "platform/classlib/LException.h"
#include "track/MultiTrackers.h"
#include "track/Tracker.h"

namespace {

// Builds a Pascal string: a length byte, then the text without its terminator. A Str255 has room
// for 255 characters, so the text must not be longer.
void Alert(const char* text) {
  Str255 message;
  const size_t n = std::strlen(text);
  message[0] = UInt8(n);
  std::memcpy(message + 1, text, n);
  ShowAlertOnce(message);
}

// The distance from p to the segment a .. b.
float DistanceToSegment(CurveFloatPoint p, CurveFloatPoint a, CurveFloatPoint b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  // u is where p projects onto the line, 0 at a and 1 at b; the clamp keeps it on the segment. For
  // a (0, 0), b (10, 0) and p (13, 4), u is 1.3, cut to 1, and the distance is 5. When a and b
  // coincide u is 0, which avoids dividing by zero and gives the distance to a.
  float u = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0f;
  u = std::clamp(u, 0.0f, 1.0f);
  const float ex = a.x + u * dx - p.x, ey = a.y + u * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

TrackerCurveClass::TrackerCurveClass(Tracker* tracker, TrackPath* path)
    : mTracker(tracker), mPath(path) {}

// The copy refers to the same tracker and path. The frame list goes with it, or PointFrame would
// fail on a copy put back by undo.
TrackerCurveClass::TrackerCurveClass(const TrackerCurveClass& other)
    : CurveClass(other), mTracker(other.mTracker), mPath(other.mPath), mFrames(other.mFrames) {}

TrackerCurveClass::~TrackerCurveClass() = default;

void TrackerCurveClass::AddPoint(SInt32 key, SInt32 frame, float x, float y) {
  if (!HasKeyAt(key)) {
    CurveKeyFrame k = CurveKeyFrame::At(key);
    k.points = new CurvePointList;
    InsertKey(k);
  }
  CurvePoint p = CurvePoint::At(x, y);
  p.selected = 0;
  GetKey(FindKeyIndex(key))->points->push_back(p);
  // Frames are kept for key 1 alone; for another key the frame argument is ignored.
  if (key == kTrackPathKey) mFrames.push_back(frame);
}

CurvePointList* TrackerCurveClass::Points() {
  const SInt32 index = FindKeyIndex(kTrackPathKey);
  return index != 0 ? GetKey(index)->points : nullptr;
}

const CurvePointList* TrackerCurveClass::Points() const {
  return const_cast<TrackerCurveClass*>(this)->Points();
}

SInt32 TrackerCurveClass::CountPoints() const {
  const CurvePointList* points = Points();
  return points != nullptr ? SInt32(points->size()) : 0;
}

SInt32 TrackerCurveClass::PointFrame(SInt32 index) const {
  if (index < 1 || index > SInt32(mFrames.size()))
    ThrowLException(kGenericError, "track path: point {}, 1 to {} allowed", index, mFrames.size());
  return mFrames[size_t(index - 1)];
}

bool TrackerCurveClass::PointAt(SInt32 key, float t, CurveFloatPoint& out) const {
  const SInt32 index = FindKeyIndex(key);
  if (index == 0) return false;
  const CurvePointList& points = *GetKeys()[size_t(index - 1)].points;
  const SInt32 i = SInt32(std::floor(t));
  // Both neighbours must exist, so the last point itself cannot be asked for: with 5 points t =
  // 4.5 lies halfway between points 4 and 5, while t = 5 answers false.
  if (i < 1 || i + 1 > SInt32(points.size())) return false;
  const float u = t - float(i);
  const CurveFloatPoint a = points[size_t(i - 1)].anchor, b = points[size_t(i)].anchor;
  out = {LerpFloat(u, a.x, b.x), LerpFloat(u, a.y, b.y)};
  return true;
}

void TrackerCurveClass::DeleteSelectedPoints() {
  CurvePointList* points = Points();
  if (points == nullptr) return;
  // Packs the kept points to the front in place, moving their frames in step. With frames 10 to 14
  // and points 2 and 3 selected, the frames left are 10, 13 and 14. The write position never
  // passes the read position, so no unread point is overwritten.
  size_t kept = 0;
  for (size_t i = 0; i < points->size(); ++i) {
    if ((*points)[i].selected) continue;
    (*points)[kept] = (*points)[i];
    if (i < mFrames.size()) mFrames[kept] = mFrames[i];
    ++kept;
  }
  points->resize(kept);
  // The smaller of the two sizes, so that a frame list shorter than the points is not padded with
  // zeros.
  mFrames.resize(std::min(kept, mFrames.size()));
  BumpChangeCount();
}

// ---------------------------------------------------------------------------------------------

TrackPath::TrackPath(Tracker* tracker) : mTracker(tracker) {}

TrackPath::~TrackPath() = default;

std::unique_ptr<TrackerCurveClass> TrackPath::ExchangeCurve(
    std::unique_ptr<TrackerCurveClass> curve) {
  // After the swap the argument holds the former curve, which passes to the caller. Either side
  // may be null.
  mCurve.swap(curve);
  return curve;
}

void TrackPath::Rebuild() {
  // The old curve goes first and the new one is installed only when complete, so a failure leaves
  // no curve rather than a stale or partial one.
  mCurve.reset();
  try {
    auto curve = std::make_unique<TrackerCurveClass>(mTracker, this);
    RGBColor colour;
    mTracker->GetColor(colour);
    curve->SetColor(colour);
    const TrackRange& range = mTracker->GetTrackedRange();
    if (!range.IsEmpty()) {
      for (SInt32 f = range.First(); f <= range.Last(); ++f) {
        float x, y;
        // Read without clamping and without looking at the valid flag: every frame of the range
        // gets a point, so point i stands for frame first + i - 1 until points are deleted.
        mTracker->GetPoint(f, x, y, false);
        curve->AddPoint(kTrackPathKey, f, x, y);
      }
    }
    curve->SetSelected(mSelected);
    mCurve = std::move(curve);
  } catch (const LException&) {
    Alert("Error Conforming Curve to Tracker");
  } catch (const std::bad_alloc&) {
    Alert("Error Conforming Curve to Tracker");
  }
}

void TrackPath::ConformTrackerRange() {
  // A path without a curve counts as one without points, so its track is cleared too.
  const SInt32 n = mCurve != nullptr ? mCurve->CountPoints() : 0;
  if (n == 0) {
    mTracker->ClearTrack();
    mCurve.reset();
    return;
  }
  mTracker->TrimTrack(mCurve->PointFrame(1), mCurve->PointFrame(n));
}

void TrackPath::ApplyToTracker() {
  try {
    // Must come first: it makes the range start at point 1's frame, where the walk below begins.
    // It may also drop the curve, hence the check after it.
    ConformTrackerRange();
    if (mCurve == nullptr || mCurve->Points() == nullptr) return;
    const TrackRange& range = mTracker->GetTrackedRange();
    if (range.IsEmpty()) ThrowLException(kGenericError, "track path: the tracked range is empty");
    const CurvePointList& points = *mCurve->Points();
    const SInt32 last = range.Last();
    // The records a point is given are valid again (an undo may give back a trimmed frame). A
    // filled frame is no longer a tracked one: score 0 even where the line meets its old point.
    auto store = [&](SInt32 f, float x, float y, bool filled) {
      TrackerFrameData& d = mTracker->GetFrameArray().At(f);
      // SetPoint writes score 0, so a point that has not moved is skipped to keep the score of its
      // match.
      if (filled || d.x != x || d.y != y) mTracker->SetPoint(f, x, y);
      mTracker->GetFrameArray().At(f).valid = true;
    };
    // Two cursors walk together: f over the frames and i over the points, which must be in rising
    // frame order. d is the number of frames missing before point i.
    SInt32 f = range.First();
    for (SInt32 i = 1; i <= SInt32(points.size()) && f <= last;) {
      const SInt32 d = mCurve->PointFrame(i) - f;
      if (d == 0) {
        store(f, points[size_t(i - 1)].anchor.x, points[size_t(i - 1)].anchor.y, false);
        ++i;
        ++f;
        continue;
      }
      // A negative d means the points are out of order; a gap before point 1 has no earlier point
      // to draw a line from.
      if (d < 0 || i < 2)
        ThrowLException(kGenericError, "track path: point {} for frame {} out of order at {}", i,
                        mCurve->PointFrame(i), f);
      // The frames between point i - 1 and point i were deleted: along the line between them.
      // Each fraction is computed afresh: summed steps drift on a long gap far along the path.
      const CurveFloatPoint a = points[size_t(i - 2)].anchor, b = points[size_t(i - 1)].anchor;
      // With points at frame 10 (x 100) and frame 14 (x 140), f is 11 and d is 3, so u runs 1/4,
      // 2/4, 3/4 and x becomes 110, 120, 130. f ends on 14, where d is 0 and point i itself is
      // stored.
      for (SInt32 k = 1; k <= d; ++k, ++f) {
        const float u = float(double(k) / double(d + 1));
        store(f, LerpFloat(u, a.x, b.x), LerpFloat(u, a.y, b.y), true);
      }
    }
    mTracker->SetHasTrackedData(true);
    mTracker->MarkPathCurrent();
  } catch (const LException&) {
    Alert("Error Mapping Curve Back to Tracker.");
  }
}

SInt32 TrackPath::FindPointNear(float x, float y, float zoom) const {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return 0;
  // Line width 4 gives a tolerance of 2 at zoom 2; at zoom 8 the 0.5 is raised to 1. A zero or
  // negative zoom counts as 1.
  const float tolerance = std::max(float(CurveClass::GetLineWidth()) / (zoom > 0 ? zoom : 1), 1.0f);
  const CurvePointList& points = *mCurve->Points();
  SInt32 best = 0;
  float bestDistance = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const float dx = std::fabs(points[i].anchor.x - x), dy = std::fabs(points[i].anchor.y - y);
    if (dx > tolerance || dy > tolerance) continue;
    const float distance = dx * dx + dy * dy;
    // Squared distances are enough for comparing, and on a tie the lower index stays.
    if (best == 0 || distance < bestDistance) {
      best = SInt32(i + 1);
      bestDistance = distance;
    }
  }
  return best;
}

bool TrackPath::HitTestLine(float x, float y, float tolerance) const {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return false;
  const CurvePointList& points = *mCurve->Points();
  // Starts at the second point, so a path of one point has no line to hit.
  for (size_t i = 1; i < points.size(); ++i)
    if (DistanceToSegment({x, y}, points[i - 1].anchor, points[i].anchor) <= tolerance) return true;
  return false;
}

bool TrackPath::SelectInRect(CurveFloatPoint start, CurveFloatPoint end, bool shift) {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return false;
  // The corners may come in any order, as a drag can run up or to the left. Points on the edge
  // count as inside.
  const float left = std::min(start.x, end.x), right = std::max(start.x, end.x);
  const float top = std::min(start.y, end.y), bottom = std::max(start.y, end.y);
  bool any = false;
  for (CurvePoint& p : *mCurve->Points()) {
    const bool inside =
        p.anchor.x >= left && p.anchor.x <= right && p.anchor.y >= top && p.anchor.y <= bottom;
    if (inside) any = true;
    if (!shift)
      p.selected = inside;
    else if (inside)
      p.selected = 1;
  }
  if (any) {
    // This comes back to SetSelected(true) of this path, which leaves the point flags just set
    // alone.
    mTracker->SetSelected(true, true);
    return true;
  }
  if (!shift) mTracker->SetSelected(false, true);
  return false;
}

void TrackPath::MoveSelectedPoints(float dh, float dv) {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return;
  for (CurvePoint& p : *mCurve->Points()) {
    if (!p.selected) continue;
    // The handles move with their anchor, so the shape around the point is kept. The tracker's
    // records are untouched until ApplyToTracker.
    for (CurveFloatPoint* q : {&p.anchor, &p.inHandle, &p.outHandle}) {
      q->x += dh;
      q->y += dv;
    }
  }
  mCurve->BumpChangeCount();
}

void TrackPath::DeleteSelectedPoints() {
  if (mCurve == nullptr) return;
  mCurve->DeleteSelectedPoints();
  ApplyToTracker();
}

void TrackPath::SetSelected(bool on) {
  // Remembered even without a curve, so that Rebuild can pass it on to the next one.
  mSelected = on;
  // Deselecting clears the points as well, while selecting leaves them as they are. Callers that
  // deselect and then pick a point must keep to that order.
  if (!on) SelectAllPoints(false);
  if (mCurve != nullptr) mCurve->SetSelected(on);
}

void TrackPath::SetColor(const RGBColor& color) {
  if (mCurve != nullptr) mCurve->SetColor(color);
}

bool TrackPath::AllPointsSelected() const {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return false;
  const CurvePointList& points = *mCurve->Points();
  // True for an empty point list as well.
  return std::all_of(points.begin(), points.end(), [](const CurvePoint& p) { return p.selected; });
}

void TrackPath::SelectAllPoints(bool on) {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return;
  for (CurvePoint& p : *mCurve->Points()) p.selected = on;
}

void TrackPath::GetSelectedPointIndices(std::vector<SInt32>& out) const {
  if (mCurve == nullptr || mCurve->Points() == nullptr) return;
  const CurvePointList& points = *mCurve->Points();
  // Appends to out without clearing it.
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].selected) out.push_back(SInt32(i + 1));
}

SInt32 TrackPath::PointIndexToFrame(SInt32 index) const {
  const TrackRange& range = mTracker->GetTrackedRange();
  if (range.IsEmpty())
    ThrowLException(kGenericError, "track path: point {} of an empty tracked range", index);
  // Counts frames, so it agrees with PointFrame only while no frame lacks a point. With points at
  // 10, 13 and 14, index 2 gives 11 here and 13 from PointFrame.
  return range.First() + index - 1;
}

// ---------------------------------------------------------------------------------------------

TrackPathPress PressTrackPath(MultiTrackers& set, Tracker& tracker, float x, float y, float zoom,
                              UInt16 modifiers, SInt32& index) {
  index = 0;
  TrackPath& path = tracker.GetPath();
  if (!tracker.GetShowPath() || path.GetCurve() == nullptr) return TrackPathPress::kNone;
  index = path.FindPointNear(x, y, zoom);
  if (index == 0) return TrackPathPress::kNone;
  CurvePoint& point = (*path.GetCurve()->Points())[size_t(index - 1)];
  if ((modifiers & optionKey) != 0 && (modifiers & controlKey) == 0) {
    const bool all = path.AllPointsSelected();
    // Needed only when points are about to be selected; turning them all off leaves the tracker's
    // own selection as it is.
    if (!all) tracker.SetSelected(true, true);
    path.SelectAllPoints(!all);
    return TrackPathPress::kToggled;
  }
  if ((modifiers & shiftKey) != 0) {
    tracker.SetSelected(true, true);
    point.selected = !point.selected;
  } else if (!point.selected) {
    // Reached only for an unselected point: pressing one already selected keeps the selection, so
    // the group can be dragged. This loop deselects the pressed tracker too, which clears its
    // points, so the tracker and the point are selected afterwards.
    for (SInt32 i = 1; i <= set.GetCount(); ++i) set.FetchItemAt(i)->SetSelected(false, true);
    path.SelectAllPoints(false);
    tracker.SetSelected(true, true);
    point.selected = 1;
  }
  return TrackPathPress::kDrag;
}

// ---------------------------------------------------------------------------------------------

TrackPathUndoAction::TrackPathUndoAction(MultiTrackers* set, std::function<void()> refresh)
    : LAction(150, 2, true), mSet(set), mRefresh(std::move(refresh)) {
  ThrowIfNil(set);
  // The curves are copied as they stand now, so the action has to be made before the edit it is to
  // undo.
  for (SInt32 i = 1; i <= set->GetCount(); ++i) {
    Tracker* t = set->FetchItemAt(i);
    if (!t->IsSelected() || t->GetPath().GetCurve() == nullptr) continue;
    mSaved.push_back({t, std::make_unique<TrackerCurveClass>(*t->GetPath().GetCurve())});
  }
}

TrackPathUndoAction::~TrackPathUndoAction() = default;

void TrackPathUndoAction::Exchange() {
  for (auto it = mSaved.begin(); it != mSaved.end();) {
    // A tracker deleted since is gone: its pair with it.
    if (mSet->FetchIndexOf(it->tracker) == 0) {
      it = mSaved.erase(it);
      continue;
    }
    TrackPath& path = it->tracker->GetPath();
    // The swap leaves the replaced curve in the pair, which is why undo and redo can share this
    // one method.
    it->curve = path.ExchangeCurve(std::move(it->curve));
    path.ApplyToTracker();
    ++it;
  }
  if (mRefresh) mRefresh();
}

void TrackPathUndoAction::RedoSelf() { Exchange(); }
void TrackPathUndoAction::UndoSelf() { Exchange(); }
