/*
 * Keeps an ordered list of tracker pointers, addressed by 1-based positions, and runs motion
 * tracking over a clip's frames with the selected, active ones. TrackFrames fetches each frame's
 * port and passes it to an aggregate, which copies the pointers at its construction and must be
 * prepared before it tracks. The aggregate either lets each tracker search for itself or has the
 * accelerator search for all of them and deals out the matches. Its destructor finishes the
 * trackers however the run ends.
 */
#include "track/MultiTrackers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Alerts.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "track/TrackPath.h"
#include "track/TrackerOptions.h"

namespace {

void Alert(const char* text) {
  Str255 message;
  // A Str255 holds its length in byte 0 and at most 255 characters after it, so longer text is
  // cut.
  const size_t n = std::strlen(text) > 255 ? 255 : std::strlen(text);
  message[0] = UInt8(n);
  std::memcpy(message + 1, text, n);
  ShowAlertOnce(message);
}

}  // namespace

MultiTrackers::MultiTrackers(const ClipRef& clip, bool ownsTrackers)
    : mClip(clip), mOwns(ownsTrackers) {}

MultiTrackers::~MultiTrackers() {
  if (!mOwns) return;
  // Last first, each out of the list before it is deleted, so its 'TDlt' listeners see a set
  // without it.
  while (!mTrackers.empty()) {
    Tracker* t = mTrackers.back();
    mTrackers.pop_back();
    delete t;
  }
}

Tracker* MultiTrackers::FetchItemAt(SInt32 index) const {
  if (index < 1 || index > GetCount()) return nullptr;
  return mTrackers[size_t(index - 1)];
}

SInt32 MultiTrackers::FetchIndexOf(const Tracker* tracker) const {
  auto it = std::find(mTrackers.begin(), mTrackers.end(), tracker);
  return it == mTrackers.end() ? 0 : SInt32(it - mTrackers.begin()) + 1;
}

void MultiTrackers::AddTracker(Tracker* tracker) {
  ThrowIfNil(tracker);
  mTrackers.push_back(tracker);
}

void MultiTrackers::InsertTracker(SInt32 at, Tracker* tracker) {
  ThrowIfNil(tracker);
  if (at < 1) at = 1;
  if (at > GetCount() + 1) at = GetCount() + 1;
  mTrackers.insert(mTrackers.begin() + (at - 1), tracker);
}

Tracker& MultiTrackers::NewTracker(SInt16 h, SInt16 v) {
  // The unique_ptr keeps hold until push_back has succeeded, so a failed append deletes the new
  // tracker instead of leaking it.
  auto t = std::make_unique<Tracker>(mClip, h, v, GetCount());
  mTrackers.push_back(t.get());
  return *t.release();
}

bool MultiTrackers::RemoveTracker(Tracker* tracker) {
  auto it = std::find(mTrackers.begin(), mTrackers.end(), tracker);
  if (it == mTrackers.end()) return false;
  mTrackers.erase(it);
  return true;
}

void MultiTrackers::MoveItem(SInt32 from, SInt32 to) {
  if (from < 1 || from > GetCount() || to < 1 || to > GetCount() || from == to) return;
  Tracker* t = mTrackers[size_t(from - 1)];
  mTrackers.erase(mTrackers.begin() + (from - 1));
  // `to` is the final position, counted after the removal: moving 1 to 3 in A B C D leaves B C D,
  // then gives B C A D.
  mTrackers.insert(mTrackers.begin() + (to - 1), t);
}

void MultiTrackers::GetSelectedBounds(Rect& out) const {
  out = Rect{0, 0, 0, 0};
  bool any = false;
  for (const Tracker* t : mTrackers) {
    if (!t->IsSelected()) continue;
    Rect r;
    t->GetSearchRect(r);
    // The first selected rectangle replaces the zeros; a union with them would stretch the result
    // to the origin.
    if (!any) {
      out = r;
      any = true;
      continue;
    }
    if (r.top < out.top) out.top = r.top;
    if (r.left < out.left) out.left = r.left;
    if (r.bottom > out.bottom) out.bottom = r.bottom;
    if (r.right > out.right) out.right = r.right;
  }
}

// ---------------------------------------------------------------------------------------------

TrackerIterator::TrackerIterator(MultiTrackers* set, UInt32 flags) : mSet(set), mFlags(flags) {
  if (set == nullptr) ThrowLException(kNilPointerError, "tracker iterator: no tracker set");
  Reset(flags);
}

bool TrackerIterator::Passes(const Tracker& t) const {
  if ((mFlags & kTrackerSelected) && !t.IsSelected()) return false;
  if ((mFlags & kTrackerActive) && !t.IsActive()) return false;
  if ((mFlags & kTrackerHasData) && !t.HasTrackedData()) return false;
  if ((mFlags & kTrackerNotSaved) && t.IsSaved()) return false;
  return true;
}

bool TrackerIterator::Next(Tracker*& out) {
  const bool backwards = (mFlags & kTrackerBackwards) != 0;
  while (mNext >= 1 && mNext <= mSet->GetCount()) {
    Tracker* t = mSet->FetchItemAt(mNext);
    // Steps on before the filter, so the next call resumes past this tracker. Positions are live:
    // removing the returned tracker leaves the remaining ones in place on a backwards walk, but on
    // a forward walk the following tracker slides into the passed position and is skipped.
    mNext += backwards ? -1 : 1;
    if (Passes(*t)) {
      out = t;
      return true;
    }
  }
  return false;
}

SInt32 TrackerIterator::Count() const {
  SInt32 n = 0;
  for (SInt32 i = 1; i <= mSet->GetCount(); ++i)
    if (Passes(*mSet->FetchItemAt(i))) ++n;
  return n;
}

void TrackerIterator::Reset(UInt32 flags) {
  if (flags != kTrackerKeepFlags) mFlags = flags;
  // Backwards over an empty set starts at 0 and forwards at 1; both lie outside 1 .. count, so
  // Next returns false at once.
  mNext = (mFlags & kTrackerBackwards) ? mSet->GetCount() : 1;
}

// ---------------------------------------------------------------------------------------------

AggregateTrackers::AggregateTrackers(MultiTrackers& set) {
  // The choice is fixed here: selecting or deselecting trackers later does not change the run. The
  // pointers are borrowed, so the trackers must outlive this object.
  TrackerIterator it(&set, kTrackerSelected | kTrackerActive);
  Tracker* t;
  while (it.Next(t)) mTrackers.push_back(t);
}

AggregateTrackers::~AggregateTrackers() {
  try {
    Finish();
  } catch (...) {
    // A tracker's end failed (a damaged record): the others are already finished.
  }
}

void AggregateTrackers::Prepare(const GrPortPtr& framePort, SInt32 startFrame) {
  const TrackerOptions& options = GetTrackerOptions();
  const float step = 1.0f / float(SubpixelDivisions(options.subpixelChoice));
  const SInt32 normalised = options.changingTarget != 0 ? 1 : 0;
  const SInt32 reference = options.continueOffscreen ? startFrame : -1;
  const PluginTrackingAlgorithm* accelerator = GetPluginTrackingAlgorithm();
  // Method 3 without a bound accelerator falls back to the trackers' own search, set up in the
  // loop below.
  const bool accelerated =
      options.trackingMethod == 3 && accelerator != nullptr && accelerator->IsBound();
  for (Tracker* t : mTrackers) {
    t->PrepareForTracking(step, normalised, false, reference);
    if (!accelerated) t->SetupSearch(framePort, options.channel);
  }
  if (accelerated) {
    mAccelerator = accelerator;
    PrepareAccelerated(framePort);
  }
}

void AggregateTrackers::PrepareAccelerated(const GrPortPtr& framePort) {
  const TrackerOptions& options = GetTrackerOptions();
  // Record i belongs to tracker i for the whole run. The records must be sized before
  // SetSearchRects, which writes into them by index.
  mRecords.assign(mTrackers.size(), AcceleratorTrackerRecord{});
  for (size_t i = 0; i < mTrackers.size(); ++i) {
    const RoundedFloatRect& p = mTrackers[i]->GetStartPatternRect();
    const float sides[4] = {p.top, p.left, p.bottom, p.right};
    // Order is top, left, bottom, right. lround takes halves away from zero: 10.5 becomes 11, -2.5
    // becomes -3.
    for (int k = 0; k < 4; ++k) mRecords[i].pattern[k] = SInt16(std::lround(sides[k]));
  }
  SetSearchRects();
  AcceleratorTrackerSettings settings{};
  settings.trackUsing = options.channel;
  settings.patternUpdate = options.changingTarget;
  settings.regrabPercent = options.retargetPercent;
  settings.subpixelDivisor = SubpixelDivisions(options.subpixelChoice);
  StLockPxls lock(framePort, kLockRead, kLockWait);
  mAcceleratorObject = mAccelerator->NewTrackerObject(mRecords.data(), SInt32(mRecords.size()),
                                                      lock.GetBaseAddr(), settings);
}

void AggregateTrackers::SetSearchRects() {
  for (size_t i = 0; i < mTrackers.size(); ++i) {
    Rect r;
    mTrackers[i]->GetSearchRect(r);
    const SInt16 sides[4] = {r.top, r.left, r.bottom, r.right};
    std::memcpy(mRecords[i].search, sides, sizeof sides);
  }
}

void AggregateTrackers::TrackFrame(const GrPortPtr& framePort, SInt32 frame) {
  if (mAccelerator == nullptr) {
    for (Tracker* t : mTrackers) t->TrackFrame(framePort, frame, nullptr);
    return;
  }
  // The library sees only the records, so the current search rectangles are copied in before each
  // call.
  SetSearchRects();
  bool found;
  {
    // The inner scope ends the pixel lock before the trackers are handed the same port.
    StLockPxls lock(framePort, kLockRead, kLockWait);
    found = mAccelerator->DoCorrelate(mAcceleratorObject, lock.GetBaseAddr(), mRecords.data(),
                                      SInt32(mRecords.size()));
  }
  for (size_t i = 0; i < mTrackers.size(); ++i) {
    // A failed call matched nothing: every tracker falls below its tolerance.
    CorrelationMatch given;
    if (found) given.x = mRecords[i].x, given.y = mRecords[i].y, given.score = mRecords[i].score;
    mTrackers[i]->TrackFrame(framePort, frame, &given);
  }
}

void AggregateTrackers::Finish() {
  if (mFinished) return;
  // Set before the work, so that after a throw from here the destructor's call does nothing rather
  // than finishing trackers twice.
  mFinished = true;
  if (mAccelerator != nullptr && mAcceleratorObject != nullptr)
    mAccelerator->DisposeTrackerObject(mAcceleratorObject, mRecords.data(),
                                       SInt32(mRecords.size()));
  mAcceleratorObject = nullptr;
  bool failed = false;
  for (Tracker* t : mTrackers) {
    try {
      // When Prepare threw partway, the trackers it never reached may be unprepared and are passed
      // over. A failure is only noted, so the rest still get finished before the single throw
      // below.
      if (t->IsPrepared()) t->FinishTracking();
    } catch (...) {
      failed = true;
    }
  }
  if (failed) ThrowLException(kGenericError, "tracking run: a tracker could not be finished");
}

// ---------------------------------------------------------------------------------------------

TrackRunResult TrackFrames(MultiTrackers& set, SInt32 from, SInt32 to, TrackRunObserver* observer) {
  Clip* clip = set.GetClipRef().GetClip();
  // Thrown outside the try block, so an empty range reaches the caller as an exception, not as a
  // result.
  if (clip->GetFrameRange().empty)
    ThrowLException(kGenericError, "tracking run: the clip's frame range is empty");
  const bool reverse = GetTrackerOptions().trackReverse;
  // Frames 10 to 20 in reverse run 20, 19 .. 10. `from` must not exceed `to`, since without a stop
  // or an exception the loop ends only on reaching `last`.
  const SInt32 start = reverse ? to : from, last = reverse ? from : to;
  const SInt32 step = reverse ? -1 : 1;
  TrackRunResult result = TrackRunResult::kDone;
  try {
    GrPortPtr port = clip->GetFrame(start);
    // Lives inside the try block, so the trackers are finished before a handler shows its alert
    // and before the pending search error is examined.
    AggregateTrackers aggregate(set);
    aggregate.Prepare(port, start);
    for (SInt32 f = start;; f += step) {
      if (observer != nullptr) observer->ShowFrame(f, false);
      // The start frame was fetched for Prepare and is reused, then tracked like the others.
      if (f != start) port = set.GetClipRef().GetClip()->GetFrame(f);
      aggregate.TrackFrame(port, f);
      if (observer != nullptr) {
        observer->ShowFrame(f, true);
        if (observer->FrameDone(f)) {
          // A stop on the last frame still counts as done, because nothing was left to track.
          result = f == last ? TrackRunResult::kDone : TrackRunResult::kStopped;
          break;
        }
      }
      if (f == last) break;
    }
  } catch (const TrackerToleranceFailure&) {
    // No alert here; the result alone tells the caller.
    result = TrackRunResult::kToleranceFailure;
  } catch (const MemoryAllocFailure&) {
    Alert("There is not enough memory to Track.");
    result = TrackRunResult::kOutOfMemory;
  } catch (...) {
    Alert("Motion Tracking Failed");
    result = TrackRunResult::kFailed;
  }
  if (result == TrackRunResult::kDone || result == TrackRunResult::kStopped) {
    if (CorrelationErrorPending()) Alert(CorrelationErrorMessage());
  }
  // The state is process-wide and a pending error makes the next search set-up do nothing, so it
  // is cleared after failed runs too.
  ClearCorrelationError();
  return result;
}

void MultiTrackers::MovePathPoints(float dh, float dv) {
  for (Tracker* t : mTrackers)
    if (t->IsSelected()) t->MovePathPoints(dh, dv);
}

void MultiTrackers::ApplyPaths() {
  for (Tracker* t : mTrackers)
    if (t->IsSelected()) t->ApplyPath();
}

bool MultiTrackers::DeleteSelectedPathPoints() {
  // Every tracker is asked, even after one has reported a deletion.
  bool any = false;
  for (Tracker* t : mTrackers)
    if (t->DeleteSelectedPathPoints()) any = true;
  return any;
}

bool MultiTrackers::HasSelectedPathPoints() const {
  for (const Tracker* t : mTrackers) {
    // Points on a hidden path do not count, even if they are selected.
    if (!t->IsSelected() || !t->GetShowPath()) continue;
    std::vector<SInt32> selected;
    t->GetPath().GetSelectedPointIndices(selected);
    if (!selected.empty()) return true;
  }
  return false;
}

void MultiTrackers::SelectPathsInRect(CurveFloatPoint start, CurveFloatPoint end, bool shift) {
  // Needs an active tracker with a visible path; the tracker itself need not be selected.
  for (auto it = mTrackers.rbegin(); it != mTrackers.rend(); ++it)
    if ((*it)->IsActive() && (*it)->GetShowPath()) (*it)->GetPath().SelectInRect(start, end, shift);
}
