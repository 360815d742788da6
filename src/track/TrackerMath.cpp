/*
 * Builds new trackers by arithmetic on existing ones: averages, a merge, a scale or a smoothing.
 * Each operation works out its frame range, has NewTracker add an empty tracker to the target set,
 * and fills it frame by frame through Put. The source trackers are only read. A null result means
 * that nothing was added.
 */
#include "track/TrackerMath.h"

#include <cstring>
#include <memory>

#include "platform/classlib/LException.h"

namespace {

RoundedFloatPoint At(const Tracker& t, SInt32 frame) { return t.GetFloatPoint(frame, false); }

// A result point: stored, and valid, since it is a point of the track like a tracked one.
void Put(Tracker& t, SInt32 frame, float x, float y) {
  t.SetPoint(frame, x, y);
  t.GetFrameArray().At(frame).valid = true;
}

}  // namespace

const char* TrackerMathDescription(TrackerMathOperation operation) {
  switch (operation) {
    case TrackerMathOperation::kAveragePositions:
      return "Creates a new Tracker that is a frame-by-frame average of the x, y coordinates of "
             "up to 4 Trackers.";
    case TrackerMathOperation::kAverageVelocity:
      return "Creates a new Tracker where the starting point is the first point of Tracker#1, "
             "and all points thereafter are a frame-by-frame average of the velocities of up to "
             "4 Trackers.";
    case TrackerMathOperation::kMerge:
      return "Creates a new Tracker that is Tracker#1 through the reference frame, with "
             "Tracker#2  after the reference frame, but offset to continue Tracker#1\xE2\x80\x99s "
             "path. ";
    case TrackerMathOperation::kScale:
      return "Creates a new Tracker with an x and/or y scale factor applied to Tracker#1.";
    case TrackerMathOperation::kSmooth:
      return "Creates a new Tracker that is a frame-by-frame average of the x, y coordinates of "
             "Tracker#1.  The Smoothing Factor determines how many frames in either direction "
             "are averaged together for each point.";
  }
  return "";
}

TrackerMath::TrackerMath(MultiTrackers& target, ConstStr255Param name) : mTarget(target) {
  // A Pascal string keeps its length in byte 0, so a name of 5 characters takes 6 bytes.
  std::memcpy(mName, name, size_t(name[0]) + 1);
}

Tracker& TrackerMath::NewTracker(SInt32 first, SInt32 last) {
  auto t = std::make_unique<Tracker>(mTarget.GetClipRef(), 0, 0, mTarget.GetCount());
  t->SetHasTrackedData(true);
  t->SetShowRects(false);
  t->SetShowPath(true);
  t->SetShowCrosshair(true);
  t->SetName(mName);
  t->GetFrameArray().Init(first, last);
  // Checked while the unique_ptr still owns the tracker, so a failure frees it and the target set
  // stays unchanged.
  if (!t->GetFrameArray().HasRecords())
    ThrowLException(kNilPointerError, "tracker arithmetic: no records for frames {} to {}", first,
                    last);
  Tracker& made = *t;
  mTarget.AddTracker(t.release());
  return made;
}

// Trackers of frames 10 to 40 and 25 to 60 give 10 to 60, which includes frames that one of them
// lacks; the averaging loops therefore test Contains for each frame.
void TrackerMath::GetCombinedRange(const std::vector<Tracker*>& list, SInt32& first, SInt32& last) {
  if (list.empty()) ThrowLException(kGenericError, "tracker arithmetic: no tracker chosen");
  first = list[0]->GetTrackedRange().GetFirst();
  last = list[0]->GetTrackedRange().GetLast();
  for (const Tracker* t : list) {
    if (!t->HasTrackedData() || t->GetTrackedRange().IsEmpty()) continue;
    if (t->GetTrackedRange().First() < first) first = t->GetTrackedRange().First();
    if (t->GetTrackedRange().Last() > last) last = t->GetTrackedRange().Last();
  }
}

Tracker* TrackerMath::AveragePositions(const std::vector<Tracker*>& list) {
  if (list.size() < 2) return nullptr;
  SInt32 first, last;
  GetCombinedRange(list, first, last);
  Tracker& out = NewTracker(first, last);
  for (SInt32 f = first; f <= last; ++f) {
    double sx = 0, sy = 0;
    int count = 0;
    for (const Tracker* t : list) {
      // Only trackers covering the frame count, so the divisor changes along the range: x 10 and
      // 20 average to 15, and where only the second is tracked the result is 20.
      if (!t->GetTrackedRange().Contains(f)) continue;
      const RoundedFloatPoint p = At(*t, f);
      sx += p.x;
      sy += p.y;
      ++count;
    }
    if (count > 0) Put(out, f, float(sx / count), float(sy / count));
  }
  return &out;
}

Tracker* TrackerMath::AverageVelocity(const std::vector<Tracker*>& list) {
  if (list.size() < 2) return nullptr;
  SInt32 lo, hi;
  GetCombinedRange(list, lo, hi);
  Tracker& out = NewTracker(lo, hi);
  // Tracker 1's record at lo, whatever it holds (its own range may start later).
  const RoundedFloatPoint start = At(*list[0], lo);
  Put(out, lo, start.x, start.y);
  for (SInt32 f = lo + 1; f <= hi; ++f) {
    double dx = 0, dy = 0;
    int count = 0;
    for (const Tracker* t : list) {
      // A step needs both of its frames, so a tracker joins in one frame after its range begins.
      if (!t->GetTrackedRange().Contains(f) || !t->GetTrackedRange().Contains(f - 1)) continue;
      const RoundedFloatPoint a = At(*t, f - 1), b = At(*t, f);
      dx += double(b.x) - a.x;
      dy += double(b.y) - a.y;
      ++count;
    }
    if (count == 0) continue;
    // Steps accumulate on the result's own preceding point, so the frames must be run in rising
    // order: steps of 2 and 4 move it on by 3.
    const RoundedFloatPoint previous = At(out, f - 1);
    Put(out, f, float(previous.x + dx / count), float(previous.y + dy / count));
  }
  return &out;
}

Tracker* TrackerMath::MergeTrackers(SInt32 r, const std::vector<Tracker*>& list, bool* notShared) {
  if (notShared != nullptr) *notShared = false;
  if (list.size() < 2) return nullptr;
  const Tracker& one = *list[0];
  const Tracker& two = *list[1];
  // notShared tells this failure from a list of fewer than two trackers, which also returns null.
  if (!one.GetTrackedRange().Contains(r) || !two.GetTrackedRange().Contains(r)) {
    if (notShared != nullptr) *notShared = true;
    return nullptr;
  }
  const SInt32 first = one.GetTrackedRange().GetFirst(), last = two.GetTrackedRange().GetLast();
  Tracker& out = NewTracker(first, last);
  for (SInt32 f = first; f <= r; ++f) {
    const RoundedFloatPoint p = At(one, f);
    Put(out, f, p.x, p.y);
  }
  // The offset makes the two paths meet at r: with (100, 50) and (80, 60) it is (20, -10), and a
  // next point of (82, 61) lands on (102, 51).
  const RoundedFloatPoint a = At(one, r), b = At(two, r);
  const float dx = a.x - b.x, dy = a.y - b.y;
  for (SInt32 f = r; f <= last; ++f) {
    const RoundedFloatPoint p = At(two, f);
    Put(out, f, p.x + dx, p.y + dy);
  }
  return &out;
}

Tracker* TrackerMath::ScaleTracker(float sx, float sy, const std::vector<Tracker*>& list) {
  Tracker* made = nullptr;
  // Makes one new tracker for each source with tracked data and returns the last one made, or null
  // when there was none.
  for (const Tracker* t : list) {
    if (!t->HasTrackedData()) continue;
    const SInt32 first = t->GetTrackedRange().GetFirst(), last = t->GetTrackedRange().GetLast();
    Tracker& out = NewTracker(first, last);
    for (SInt32 f = first; f <= last; ++f) {
      const RoundedFloatPoint p = At(*t, f);
      Put(out, f, p.x * sx, p.y * sy);
    }
    made = &out;
  }
  return made;
}

Tracker* TrackerMath::SmoothTracker(SInt32 factor, const std::vector<Tracker*>& list) {
  Tracker* made = nullptr;
  for (const Tracker* t : list) {
    if (!t->HasTrackedData()) continue;
    const SInt32 first = t->GetTrackedRange().GetFirst(), last = t->GetTrackedRange().GetLast();
    Tracker& out = NewTracker(first, last);
    for (SInt32 f = first; f <= last; ++f) {
      // The two end frames are copied unaveraged, so the path keeps its start and finish.
      if (f == first || f == last) {
        const RoundedFloatPoint p = At(*t, f);
        Put(out, f, p.x, p.y);
        continue;
      }
      // The window is cut at the range's ends and isn't kept symmetrical: for frames 1 to 10 and a
      // factor of 3, frame 2 averages frames 1 to 5.
      const SInt32 lo = f - factor < first ? first : f - factor;
      const SInt32 hi = f + factor > last ? last : f + factor;
      double sx = 0, sy = 0;
      for (SInt32 k = lo; k <= hi; ++k) {
        // Reads the source, not the result, so points already smoothed don't feed into later ones.
        const RoundedFloatPoint p = At(*t, k);
        sx += p.x;
        sy += p.y;
      }
      const double n = double(hi - lo + 1);
      Put(out, f, float(sx / n), float(sy / n));
    }
    made = &out;
  }
  return made;
}
