/*
 * Holds one tracker: its rectangles, frame records, tracked range, display switches and editable
 * path, and carries it through a run. PrepareForTracking comes first, SetupSearch grabs the
 * pattern, TrackFrame handles one frame at a time, and FinishTracking frees the search and
 * corrects the result. Searching works in proxy coordinates, while points are stored in clip
 * coordinates, and each point places the boxes for the next frame. Storing a point raises
 * mPathDirty, and UpdatePath then rebuilds the curve on demand. Write and Read must keep the same
 * field order.
 */
#include "track/Tracker.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "base/Alerts.h"
#include "platform/classlib/LException.h"
#include "track/TrackPath.h"
#include "track/TrackerEditing.h"
#include "track/TrackerOptions.h"

namespace {

SInt32 TruncToward0(float v) {
  const double t = std::trunc(double(v));
  // Written as a negated comparison so that NaN lands here too; converting NaN or an out-of-range
  // value to an integer is undefined.
  if (!(t > -2147483648.0)) return SInt32(-2147483647 - 1);
  if (t > 2147483647.0) return 2147483647;
  return SInt32(t);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Negative values are mirrored because
// floor alone would take -2.5 + 0.5 to -2.
SInt32 RoundAway(float v) {
  return TruncToward0(v < 0 ? float(-std::floor(-double(v) + 0.5))
                            : float(std::floor(double(v) + 0.5)));
}

// Copies the length byte and as many characters as it states; out must have room for them.
void CopyPString(StringPtr out, ConstStr255Param in) { std::memcpy(out, in, size_t(in[0]) + 1); }

void SetPString(StringPtr out, const std::string& text) {
  // The length must fit in one byte, so longer text is cut at 255 characters.
  const size_t n = text.size() > 255 ? 255 : text.size();
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}

void ApplyVisibility(const TrackerVisibility& v, bool& rects, bool& crosshair, bool& path) {
  rects = v.rectangles;
  crosshair = v.crosshair;
  path = v.path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TrackRange::Set(SInt32 first, SInt32 last) {
  mFirst = first;
  mLast = last;
  // A reversed pair makes the range empty; Read relies on this for a saved range of 1 to 0.
  mEmpty = first > last;
}

void TrackRange::Include(SInt32 frame) {
  if (mEmpty) {
    mFirst = mLast = frame;
    mEmpty = false;
    return;
  }
  // The range has no holes: including 12 in 5 to 8 gives 5 to 12, and frames 9 to 11 count as
  // tracked without having been stored. Their valid flag tells them apart.
  if (frame < mFirst) mFirst = frame;
  if (frame > mLast) mLast = frame;
}

void TrackRange::SetFirst(SInt32 first) {
  // An empty range first becomes the single frame given, so SetFirst followed by SetLast can build
  // a range from nothing.
  if (mEmpty) {
    mLast = first;
    mEmpty = false;
  }
  if (first > mLast)
    ThrowLException(kGenericError, "tracked range: first frame {} after the last, {}", first,
                    mLast);
  mFirst = first;
}

void TrackRange::SetLast(SInt32 last) {
  if (mEmpty) {
    mFirst = last;
    mEmpty = false;
  }
  if (last < mFirst)
    ThrowLException(kGenericError, "tracked range: last frame {} before the first, {}", last,
                    mFirst);
  mLast = last;
}

SInt32 TrackRange::GetFirst() const {
  if (mEmpty) ThrowLException(kGenericError, "tracked range: the first frame of an empty range");
  return mFirst;
}

SInt32 TrackRange::GetLast() const {
  if (mEmpty) ThrowLException(kGenericError, "tracked range: the last frame of an empty range");
  return mLast;
}

// ---------------------------------------------------------------------------------------------

void PDArray::Init(SInt32 first, SInt32 last) {
  mRecords.clear();
  // The bounds are kept even when no records can be made, so callers have to ask HasRecords
  // whether Init succeeded.
  mFirst = first;
  mLast = last;
  // Counted in 64 bits, since the difference of two 32-bit frame numbers can overflow.
  const int64_t count = int64_t(last) - int64_t(first) + 1;
  if (count < 1 || count > kMaxFrames) return;
  try {
    mRecords.assign(size_t(count), TrackerFrameData{});
  } catch (const std::bad_alloc&) {
    mRecords.clear();
  }
}

const TrackerFrameData& PDArray::At(SInt32 frame) const {
  // A frame outside the bounds and bounds without records are separate errors. Otherwise the index
  // counts from the first frame: frame 12 of an array starting at 10 is record 2.
  if (frame < mFirst || frame > mLast)
    ThrowLException(kTrackerFrameOutOfRange, "tracker data: frame {} outside {} to {}", frame,
                    mFirst, mLast);
  if (mRecords.empty()) ThrowLException(kNilPointerError, "tracker data: no frame records");
  return mRecords[size_t(int64_t(frame) - mFirst)];
}

TrackerFrameData& PDArray::At(SInt32 frame) {
  // Shares the checks of the const version; casting const away is sound because this object is not
  // const here.
  return const_cast<TrackerFrameData&>(static_cast<const PDArray&>(*this).At(frame));
}

void PDArray::InsertRecords(SInt32 at, SInt32 count) {
  // One past the last frame is allowed and appends: at = 10 for frames 0 to 9.
  if (count < 0 || at < mFirst || SInt64(at) > SInt64(mLast) + 1 ||
      SInt64(mLast) - mFirst + 1 + count > kMaxFrames)
    ThrowLException(kGenericError, "tracker data: {} frames inserted at {}, {} to {} + 1 allowed",
                    count, at, mFirst, mLast);
  if (!mRecords.empty())
    mRecords.insert(mRecords.begin() + (SInt64(at) - mFirst), size_t(count), TrackerFrameData{});
  // The bounds grow even when there are no records, and the first frame keeps its number.
  mLast += count;
}

void PDArray::RemoveRecords(SInt32 first, SInt32 last) {
  if (first > last || first < mFirst || last > mLast)
    ThrowLException(kGenericError, "tracker data: frames {} to {} deleted, outside {} to {}", first,
                    last, mFirst, mLast);
  if (!mRecords.empty()) {
    const auto from = mRecords.begin() + (SInt64(first) - mFirst);
    mRecords.erase(from, from + (SInt64(last) - first + 1));
  }
  // Later frames move down: removing 3 to 5 from 0 to 9 leaves 0 to 6, and the old frame 6 is now
  // 3. Removing everything leaves the last frame below the first, so At throws for any frame.
  mLast -= last - first + 1;
}

// ---------------------------------------------------------------------------------------------

Tracker::Tracker(const ClipRef& clip, SInt16 h, SInt16 v, SInt32 trackersInSet)
    : mClip(clip), mRects(h, v), mPath(std::make_unique<TrackPath>(this)) {
  Clip* c = mClip.GetClip();
  const ClipFrameRange& range = c->GetFrameRange();
  // Checked before Init, which needs a real first and last frame.
  if (range.empty) ThrowLException(kGenericError, "tracker: the clip's frame range is empty");
  mData.Init(range.first, range.last);
  ClearTrack();
  SetPString(mName, "Track-" + std::to_string(trackersInSet));
  mRects.UpdateMagnifiedRect(mMagnification);
}

// Sent while the members still exist, so a listener can still look at the tracker during the
// message but must not keep the pointer.
Tracker::~Tracker() { BroadcastMessage(kTrackerDeletedMessage, this); }

void Tracker::SetActive(bool on) {
  mActive = on;
  // An inactive tracker does not stay selected; this also deselects its path and points.
  if (!on) SetSelected(false, true);
  MarkChanged();
}
void Tracker::SetShowPath(bool on) {
  mShowPath = on;
  MarkChanged();
}
void Tracker::SetShowRects(bool on) {
  mShowRects = on;
  MarkChanged();
}
void Tracker::SetShowCrosshair(bool on) {
  mCrosshair = on;
  MarkChanged();
}
void Tracker::SetSelected(bool on, bool /*redraw*/) {
  mSelected = on;
  // The path follows the tracker's selection, and deselecting clears its selected points.
  mPath->SetSelected(on);
}
void Tracker::GetName(Str255 out) const { CopyPString(out, mName); }
void Tracker::SetName(ConstStr255Param name) {
  CopyPString(mName, name);
  MarkChanged();
}
void Tracker::SetColor(const RGBColor& color) {
  mColor = color;
  mPath->SetColor(color);
  MarkChanged();
}
void Tracker::SetMagnification(float s) {
  mMagnification = s;
  // The magnified rectangle depends on this factor, so it is worked out again at once.
  mRects.UpdateMagnifiedRect(s);
}

void Tracker::GetPoint(SInt32 frame, float& x, float& y, bool clamp) const {
  // With clamp, frames outside the tracked range answer its first or last point. Without it, or
  // when nothing is tracked, the frame is used as given, and At throws if it lies outside the
  // data.
  if (clamp && !mTracked.IsEmpty()) {
    if (frame < mTracked.First()) frame = mTracked.First();
    if (frame > mTracked.Last()) frame = mTracked.Last();
  }
  const TrackerFrameData& d = mData.At(frame);
  x = d.x;
  y = d.y;
}

RoundedFloatPoint Tracker::GetFloatPoint(SInt32 frame, bool clamp) const {
  RoundedFloatPoint p;
  GetPoint(frame, p.x, p.y, clamp);
  return p;
}

void Tracker::SetPoint(SInt32 frame, float x, float y) { SetPointAndScore(frame, x, y, 0.0f); }

void Tracker::SetPointAndScore(SInt32 frame, float x, float y, float score) {
  // The valid flag is not touched here; TrackPath::ApplyToTracker sets it itself after storing a
  // point.
  TrackerFrameData& d = mData.At(frame);
  d.x = x;
  d.y = y;
  d.score = score;
  mTracked.Include(frame);
  mPathDirty = true;
  MarkChanged();
}

void Tracker::UpdatePath() {
  if (!mPathDirty) return;
  mPath->Rebuild();
  // Cleared even when Rebuild failed, so its alert does not come back on each call until a record
  // changes again.
  mPathDirty = false;
}

void Tracker::MovePathPoints(float dh, float dv) {
  // Moves the curve's points only; ApplyPath carries them to the records.
  mPath->MoveSelectedPoints(dh, dv);
  MarkChanged();
}

void Tracker::ApplyPath() { mPath->ApplyToTracker(); }

bool Tracker::DeleteSelectedPathPoints() {
  if (!mSelected || !mShowPath || mPath->GetCurve() == nullptr) return false;
  std::vector<SInt32> selected;
  mPath->GetSelectedPointIndices(selected);
  // Stops before TrackPath::DeleteSelectedPoints, which would rewrite the records even with
  // nothing to delete.
  if (selected.empty()) return false;
  mPath->DeleteSelectedPoints();
  MarkChanged();
  return true;
}

void Tracker::SetSelectedPointsLocked(bool locked) {
  const TrackerCurveClass* curve = mPath->GetCurve();
  if (curve == nullptr) return;
  std::vector<SInt32> selected;
  mPath->GetSelectedPointIndices(selected);
  // By the point's own frame: after a deletion the indices no longer count frames.
  for (SInt32 index : selected) SetLocked(curve->PointFrame(index), locked);
  if (!selected.empty()) MarkChanged();
}

void Tracker::ClearTrack() {
  mHasTrackedData = false;
  mTracked.SetEmpty();
  // Position, score and validity are reset, while the locked flag of each record stays.
  for (TrackerFrameData& d : mData.Records()) {
    d.x = d.y = d.score = 0.0f;
    d.valid = false;
  }
}

void Tracker::TrimTrack(SInt32 first, SInt32 last) {
  if (first > last) mHasTrackedData = false;
  // The first frame is set before the last, so it must not lie after the current last frame or
  // SetFirst throws. On an empty range the two calls simply build the new one.
  mTracked.SetFirst(first);
  mTracked.SetLast(last);
  SInt32 frame = mData.First();
  for (TrackerFrameData& d : mData.Records()) {
    // Frames cut off are blanked just as in ClearTrack, so widening the range later brings back
    // zeros and not their old points.
    if (frame < first || frame > last) {
      d.x = d.y = d.score = 0.0f;
      d.valid = false;
    }
    ++frame;
  }
  MarkChanged();
}

void Tracker::MoveRects(float dh, float dv) {
  mRects.Move(dh, dv);
  MarkChanged();
}

bool Tracker::GrowPattern(float d, float zoom) {
  if (!GrowTrackerPattern(mRects, d, zoom)) return false;
  MarkChanged();
  return true;
}

CorrelationRect Tracker::ToBox(const RoundedFloatRect& clipRect, bool truncate) const {
  // The order is left, top, right, bottom, unlike Rect, which starts with top.
  const float in[4] = {clipRect.left, clipRect.top, clipRect.right, clipRect.bottom};
  float out[4];
  mClip.GetClip()->FullToProxyFloatRect(in, out);
  CorrelationRect box;
  // The two modes differ by up to a pixel: 10.7 becomes 10 when truncated and 11 when rounded.
  // PrepareForTracking rounds the first search box and TrackFrame truncates the later ones.
  auto whole = [truncate](float v) { return truncate ? TruncToward0(v) : RoundAway(v); };
  box.left = whole(out[0]);
  box.top = whole(out[1]);
  box.right = whole(out[2]);
  box.bottom = whole(out[3]);
  return box;
}

void Tracker::GetSearchRect(Rect& out) const {
  // During a run the search box is already in proxy pixels and may be ahead of mRects, which
  // TrackFrame moves only when rectangles are shown.
  if (mPrepared) {
    out = Rect{SInt16(mSearchBox.top), SInt16(mSearchBox.left), SInt16(mSearchBox.bottom),
               SInt16(mSearchBox.right)};
    return;
  }
  RoundedFloatRect search = mRects.SearchRect();
  const Rect rounded = search.Round();
  mClip.GetClip()->FullToProxyRect(rounded, out);
}

// ---------------------------------------------------------------------------------------------
// The run

void Tracker::PrepareForTracking(float searchStep, SInt32 normalised, bool adaptivePattern,
                                 SInt32 referenceFrame) {
  const TrackerOptions& options = GetTrackerOptions();
  ApplyVisibility(options.duringTrack, mShowRects, mCrosshair, mShowPath);
  mSearchStep = searchStep;
  mNormalised = normalised;
  mAdaptivePattern = adaptivePattern;
  mSearchBox = ToBox(mRects.SearchRect(), false);
  const RoundedFloatRect& pattern = mRects.PatternRect();
  const float in[4] = {pattern.left, pattern.top, pattern.right, pattern.bottom};
  float out[4];
  // The pattern stays fractional here; SetupSearch rounds it when it grabs the pixels.
  mClip.GetClip()->FullToProxyFloatRect(in, out);
  mPatternRect.left = out[0];
  mPatternRect.top = out[1];
  mPatternRect.right = out[2];
  mPatternRect.bottom = out[3];
  mStartPatternRect = mPatternRect;
  // -1 stands for no reference frame, and FinishTracking then leaves the new points where they
  // are.
  mReferenceFrame = -1;
  if (referenceFrame >= 0 && mHasTrackedData && mTracked.Contains(referenceFrame)) {
    mReferenceFrame = referenceFrame;
    // Remembered now because the run may overwrite this frame; FinishTracking needs the old
    // position to line the new track up with it.
    mReferencePoint = GetFloatPoint(referenceFrame, false);
  }
  mPrepared = true;
  MarkChanged();
}

void Tracker::SetupSearch(const GrPortPtr& port, SInt32 trackUsing) {
  CorrelationSetupParams params;
  params.pattern.left = RoundAway(mPatternRect.left);
  params.pattern.top = RoundAway(mPatternRect.top);
  params.pattern.right = RoundAway(mPatternRect.right);
  params.pattern.bottom = RoundAway(mPatternRect.bottom);
  params.search = mSearchBox;
  params.step = mSearchStep;
  params.spectrumFlag = mNormalised;
  params.channel = trackUsing;
  // The size depends on the search box and on the normalised setting, so the arena is made anew at
  // each set-up.
  const SInt32 bytes = CorrelationArenaSize(mSearchBox, mNormalised);
  // The correlator lets go of the old arena before it is freed (a set-up skipped while the search
  // error is pending would otherwise leave it pointing there).
  mCorrelator = TrackerCorrelator{};
  // The old arena is freed before the new one is requested, so the two never take up memory
  // together.
  mWorkBuffer.reset();
  mWorkBuffer.reset(new (std::nothrow) uint8_t[size_t(bytes) + 16]);
  // The nothrow allocation answers null on failure, which is turned into the run's own exception
  // type.
  if (mWorkBuffer == nullptr) throw MemoryAllocFailure{};
  // The correlator gets a bare pointer into mWorkBuffer, so the buffer must live as long as the
  // correlator uses it.
  params.arena = mWorkBuffer.get();
  CorrelationSearchSetup(mCorrelator, port, params);
}

void Tracker::StorePoint(SInt32 frame, float x, float y, float score) {
  mHasTrackedData = true;
  MarkChanged();
  mData.At(frame).Set(x, y, score);
  mTracked.Include(frame);
  mPathDirty = true;
}

void Tracker::TrackFrame(const GrPortPtr& port, SInt32 frame, const CorrelationMatch* given) {
  const TrackerOptions& options = GetTrackerOptions();
  TrackerFrameData& record = mData.At(frame);
  float x, y;  // clip coordinates
  // A locked frame is neither searched nor stored again; its existing point only places the boxes
  // for the next frame.
  if (record.locked) {
    x = record.x;
    y = record.y;
  } else {
    // A match handed in by the caller replaces the search, so the correlator is not used for this
    // frame.
    const CorrelationMatch match =
        given != nullptr ? *given : CorrelationSearchRun(mCorrelator, mSearchBox, port);
    // The score is a fraction and the tolerance a percentage: 0.62 fails a tolerance of 70.
    if (match.score * 100.0f < float(options.tolerancePercent)) {
      if (options.continueSearch == 0) {
        // The rectangles are shown whatever the options say, and the throw below leaves this frame
        // without a new point.
        mShowRects = true;
        MarkChanged();
        const std::string text =
            "Tracker: " + std::string(reinterpret_cast<const char*>(mName + 1), mName[0]) +
            " Fallen Below Tolerance.  Terminating Track.";
        Str255 message;
        SetPString(message, text);
        ShowAlertOnce(message);
        throw TrackerToleranceFailure{};
      }
      // Made at the first failed match of the run and kept until FinishTracking, so later failures
      // carry on from the same predictor.
      if (mPredictor == nullptr) {
        // The points of the run so far, in its direction, up to the frame before this one.
        const SInt32 first = mTracked.GetFirst(), last = mTracked.GetLast();
        std::vector<PredictedPoint> points;
        if (options.trackReverse) {
          // The points are listed in the order they were tracked. In reverse, with 10 to 20
          // tracked and frame 12 failing, that is 20 down to 13, ending next to the missing frame.
          for (SInt32 f = last; f > frame && f >= first; --f) {
            const RoundedFloatPoint p = GetFloatPoint(f, false);
            points.push_back({p.x, p.y, 0.0f});
          }
        } else {
          for (SInt32 f = first; f < frame && f <= last; ++f) {
            const RoundedFloatPoint p = GetFloatPoint(f, false);
            points.push_back({p.x, p.y, 0.0f});
          }
        }
        mPredictor = std::make_unique<GuessNextPt>(std::move(points));
      }
      const PredictedPoint p = mPredictor->NextPoint();
      x = p.x;
      y = p.y;
      // Score 0 marks the point as guessed and not matched.
      StorePoint(frame, x, y, 0.0f);
    } else {
      x = match.x;
      y = match.y;
      // The match is in proxy coordinates and has to be converted before it is stored.
      mClip.GetClip()->ProxyToFullFloatPoint(x, y);
      StorePoint(frame, x, y, match.score);
    }
  }

  RoundedFloatRect pattern, search;
  mRects.RectsAroundPoint(x, y, pattern, search);
  // The next frame is searched around this frame's point, whether it was matched, guessed or
  // locked.
  mSearchBox = ToBox(search, true);
  const float in[4] = {pattern.left, pattern.top, pattern.right, pattern.bottom};
  float out[4];
  mClip.GetClip()->FullToProxyFloatRect(in, out);
  mPatternRect.left = out[0];
  mPatternRect.top = out[1];
  mPatternRect.right = out[2];
  mPatternRect.bottom = out[3];
  // Only the displayed rectangles depend on this option; the search goes by mSearchBox and
  // mPatternRect, which are already updated.
  if (options.duringTrack.rectangles) {
    mRects.SetPatternRect(pattern, mMagnification);
    mRects.SetSearchRect(search);
  }
  if (options.duringTrack.path) mPathDirty = true;

  // Every-frame retargeting grabs the pattern anew from this frame, always by luminance.
  if (options.changingTarget == 1 && given == nullptr) SetupSearch(port, kTrackLuminance);
}

void Tracker::FinishTracking() {
  // The correlator is reset before the buffer is freed, because it points into it.
  mCorrelator = TrackerCorrelator{};
  mWorkBuffer.reset();
  mPredictor.reset();
  // Done before the shift below, so that filled frames are moved along with the rest.
  FillFirstGap();
  if (mReferenceFrame >= 0) {
    const RoundedFloatPoint now = GetFloatPoint(mReferenceFrame, false);
    // If the reference point was (100, 50) and the run put it at (103, 49), the offset is (-3, 1).
    // It is added from the reference frame to the end of the range in the tracking direction, so
    // the new part joins the old track there.
    const float dx = mReferencePoint.x - now.x, dy = mReferencePoint.y - now.y;
    const bool reverse = GetTrackerOptions().trackReverse;
    const SInt32 end = reverse ? mTracked.GetFirst() : mTracked.GetLast();
    const SInt32 step = reverse ? -1 : 1;
    for (SInt32 f = mReferenceFrame;; f += step) {
      TrackerFrameData& d = mData.At(f);
      d.x += dx;
      d.y += dy;
      d.score = 0.0f;
      mTracked.Include(f);
      // Tested after the body, so both the reference frame and the end frame are shifted, even
      // when they are the same.
      if (f == end) break;
    }
    mPathDirty = true;
    MarkChanged();
    mReferenceFrame = -1;
  }
  ApplyVisibility(GetTrackerOptions().afterTrack, mShowRects, mCrosshair, mShowPath);
  mPathDirty = true;
  // From here GetSearchRect works from mRects again.
  mPrepared = false;
}

void Tracker::FillFirstGap() {
  if (mTracked.IsEmpty()) return;
  const SInt32 first = mTracked.First(), last = mTracked.Last();
  // g0 is the first invalid frame and q the next valid one after it. Only this first gap is
  // filled, and a gap that runs to the end of the range is left, having no far point.
  SInt32 g0 = first;
  while (g0 <= last && mData.At(g0).valid) ++g0;
  if (g0 > last || g0 <= 0) return;
  SInt32 q = g0 + 1;
  while (q <= last && !mData.At(q).valid) ++q;
  if (q > last) return;
  const TrackerFrameData p = mData.At(g0 - 1);
  const TrackerFrameData end = mData.At(q);
  const SInt32 g1 = q - 1;
  // The number of steps between the two valid neighbours. With frames 4 (x 10) and 8 (x 18) valid,
  // the gap is 5 to 7, n is 4, and x becomes 12, 14 and 16.
  const double n = double(g1 - g0 + 2);
  for (SInt32 k = 0; k <= g1 - g0; ++k) {
    const double t = double(k + 1) / n;
    TrackerFrameData& d = mData.At(g0 + k);
    d.Set(float(p.x + (double(end.x) - p.x) * t), float(p.y + (double(end.y) - p.y) * t), 0.0f);
  }
  mPathDirty = true;
}

// ---------------------------------------------------------------------------------------------
// The saved record

void Tracker::InsertFrames(SInt32 at, SInt32 count) {
  if (count <= 0) return;
  if (at >= mData.First() && SInt64(at) <= SInt64(mData.Last()) + 1) mData.InsertRecords(at, count);
  if (!mTracked.IsEmpty()) {
    // A bound moves only if it is at or after the insertion point. Inserting 3 frames at 15 turns
    // 10 to 20 into 10 to 23, at 10 into 13 to 23, and at 21 changes nothing.
    const SInt32 first = mTracked.First() >= at ? mTracked.First() + count : mTracked.First();
    const SInt32 last = mTracked.Last() >= at ? mTracked.Last() + count : mTracked.Last();
    mTracked.Set(first, last);
  }
  mPathDirty = true;
}

void Tracker::RemoveFrames(SInt32 first, SInt32 last) {
  if (first > last) return;
  const SInt32 n = last - first + 1;
  if (first >= mData.First() && last <= mData.Last()) mData.RemoveRecords(first, last);
  if (!mTracked.IsEmpty()) {
    // The first tracked frame left, and the last, under their new numbers.
    const SInt32 tf = mTracked.First(), tl = mTracked.Last();
    // With 10 to 20 tracked, removing 5 to 12 (n = 8) gives 5 to 12, and removing 15 to 25 gives
    // 10 to 14. Removing 8 to 25 gives 8 to 7, which means nothing tracked is left.
    const SInt32 newFirst = tf < first ? tf : tf > last ? tf - n : first;
    const SInt32 newLast = tl > last ? tl - n : tl < first ? tl : first - 1;
    if (newLast < newFirst)
      mTracked.SetEmpty();
    else
      mTracked.Set(newFirst, newLast);
  }
  mPathDirty = true;
}

void Tracker::SetFrameState(const FrameState& state) {
  mTracked = state.tracked;
  mData = state.data;
  // The curve still shows the replaced records, so it has to be built again.
  mPathDirty = true;
}

void Tracker::Write(LStream& s) {
  s.WriteInt32(1);
  s.WriteInt32(mReserved);
  s.WriteBoolean(mHasTrackedData);
  s.WriteInt32(1);
  s.WritePString(mName);
  s.WriteRGBColor(mColor);
  s.WriteBoolean(mSelected);
  s.WriteBoolean(mActive);
  s.WriteBoolean(mShowRects);
  s.WriteBoolean(mShowPath);
  s.WriteBoolean(mCrosshair);
  mRects.Write(s);
  const bool empty = mTracked.IsEmpty();
  // An empty range is written as 1 to 0, which Read turns back into an empty one.
  s.WriteInt32(empty ? 1 : mTracked.First());
  s.WriteInt32(empty ? 0 : mTracked.Last());
  s.WriteInt32(mData.First());
  s.WriteInt32(mData.Last());
  if (!empty) {
    // Only tracked frames are written; after Read the other frames have blank records.
    for (SInt32 f = mTracked.First(); f <= mTracked.Last(); ++f) {
      const TrackerFrameData& d = mData.At(f);
      // Each record takes 19 bytes: four 4-byte values and three single bytes. Read counts on this
      // size when it checks the bytes left.
      s.WriteInt32(1);
      s.WriteFloat32(d.x);
      s.WriteFloat32(d.y);
      s.WriteFloat32(d.score);
      s.WriteBoolean(d.locked);
      s.WriteBoolean(d.valid);
      s.WriteUInt8(d.spare);
    }
  }
  mSaved = true;
}

void Tracker::Read(LStream& s, SInt64* frameBudget) {
  mSaved = false;
  s.ReadInt32();
  mReserved = s.ReadInt32();
  mHasTrackedData = s.ReadBoolean();
  s.ReadInt32();
  s.ReadPString(mName);
  mColor = s.ReadRGBColor();
  const bool selected = s.ReadBoolean();
  // Goes through SetSelected so that the path follows, and only on a change, since deselecting
  // also clears the path's points.
  if (selected != mSelected) SetSelected(selected, false);
  mActive = s.ReadBoolean();
  if (!mActive) mSelected = false;
  mShowRects = s.ReadBoolean();
  mShowPath = s.ReadBoolean();
  mCrosshair = s.ReadBoolean();
  mRects.Read(s, mMagnification);
  const SInt32 trackedFirst = s.ReadInt32();
  const SInt32 trackedLast = s.ReadInt32();
  const SInt32 dataFirst = s.ReadInt32();
  const SInt32 dataLast = s.ReadInt32();
  // Counted in 64 bits and checked before Init, so damaged bounds cannot overflow or ask for a
  // huge array.
  const int64_t dataFrames = int64_t(dataLast) - int64_t(dataFirst) + 1;
  if (dataFrames < 1 || dataFrames > PDArray::kMaxFrames)
    ThrowLException(kGenericError,
                    "tracker record: data array of frames {} to {}, 1 to 1,048,576 frames allowed",
                    dataFirst, dataLast);
  // The budget belongs to the caller and shrinks by this record's frames, so several records read
  // with the same budget share one limit. Null means no such limit.
  if (frameBudget != nullptr) {
    if (dataFrames > *frameBudget)
      ThrowLException(kGenericError,
                      "tracker record: data array of {} frames, {} left of the reader's budget",
                      dataFrames, *frameBudget);
    *frameBudget -= dataFrames;
  }
  mTracked.Set(trackedFirst, trackedLast);
  mData.Init(dataFirst, dataLast);
  // Init reports a failed allocation only by having no records.
  if (!mData.HasRecords())
    ThrowLException(kNilPointerError, "tracker record: no memory for {} frames", dataFrames);
  if (!mTracked.IsEmpty()) {
    if (trackedFirst < dataFirst || trackedLast > dataLast)
      ThrowLException(kTrackerFrameOutOfRange,
                      "tracker record: tracked frames {} to {} outside the data array's {} to {}",
                      trackedFirst, trackedLast, dataFirst, dataLast);
    const int64_t records = int64_t(trackedLast) - trackedFirst + 1;
    const int64_t bytes = records * kTrackerFrameRecordBytes;
    // Checked before the first record is read: frames 10 to 20 are 11 records and need 209 bytes,
    // so a stream cut short fails here and not halfway through.
    if (bytes > s.GetBytesRemaining())
      ThrowLException(eofErr, "tracker record: {} frame records of 19 bytes, {} bytes left",
                      records, s.GetBytesRemaining());
    for (SInt32 f = trackedFirst; f <= trackedLast; ++f) {
      TrackerFrameData& d = mData.At(f);
      s.ReadInt32();
      d.x = s.ReadFloat32();
      d.y = s.ReadFloat32();
      d.score = s.ReadFloat32();
      d.locked = s.ReadBoolean();
      d.valid = s.ReadBoolean();
      d.spare = s.ReadUInt8();
    }
  }
  // The curve is not part of the saved record; UpdatePath builds it from the points just read.
  mPathDirty = true;
  mSaved = false;
}
