// One motion tracker of a clip: its rectangles, the tracked point of every frame it has reached,
// display switches, name and colour, and its steps of a tracking run. The clip's tracker set
// (MultiTrackers) owns its trackers; the clip's saved record, the native tracker file and the
// undo of a deletion all carry the record Write makes.
//
// Coordinates: the rectangles and the frame records are in clip (full-frame) coordinates; the
// correlation search works in the frame ports' pixels, which differ while a proxy is active, so
// the run maps between them through the clip.
#pragma once

#include <memory>
#include <vector>

#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LStream.h"
#include "track/CorrelationSearch.h"
#include "track/GuessNextPt.h"
#include "track/TrackerGeometry.h"

class LStream;
class TrackPath;

enum : MessageT { kTrackerDeletedMessage = 'TDlt' };
enum : ExceptionCode { kTrackerFrameOutOfRange = -1000 };

// Thrown by a run: a tracker fell below the tolerance (its alert already shown), or the search
// memory could not be had.
struct TrackerToleranceFailure {};
struct MemoryAllocFailure {};

// The frames holding tracked points: an empty flag, then first and last.
class TrackRange {
 public:
  bool IsEmpty() const { return mEmpty; }
  SInt32 First() const { return mFirst; }
  SInt32 Last() const { return mLast; }
  bool Contains(SInt32 f) const { return !mEmpty && mFirst <= f && f <= mLast; }
  void SetEmpty() { mEmpty = true; }
  void Set(SInt32 first, SInt32 last);  // empty when first > last
  // An empty range becomes frame .. frame; otherwise it widens to hold the frame.
  void Include(SInt32 frame);
  // Each under the order check: LException -1 when the new end would cross the other.
  void SetFirst(SInt32 first);
  void SetLast(SInt32 last);
  // The first or the last frame; LException -1 when empty.
  SInt32 GetFirst() const;
  SInt32 GetLast() const;

 private:
  bool mEmpty = true;
  SInt32 mFirst = 0;
  SInt32 mLast = 0;
};

struct TrackerFrameData {
  float x = 0.0f;
  float y = 0.0f;
  float score = 0.0f;
  bool locked = false;
  bool valid = false;
  UInt8 spare = 0;

  void Set(float px, float py, float s) {
    x = px;
    y = py;
    score = s;
    valid = true;
  }
};

// One record per frame of first .. last.
class PDArray {
 public:
  // At most this many frames: a longer array only comes from damage.
  static constexpr SInt32 kMaxFrames = 1 << 20;

  void Init(SInt32 first, SInt32 last);
  // LException -1000 outside first .. last; 'nilP' when the records could not be had.
  TrackerFrameData& At(SInt32 frame);
  const TrackerFrameData& At(SInt32 frame) const;
  SInt32 First() const { return mFirst; }
  SInt32 Last() const { return mLast; }
  bool HasRecords() const { return !mRecords.empty(); }
  std::vector<TrackerFrameData>& Records() { return mRecords; }
  // count empty records at `at` (first .. last + 1), the later ones moving up; or the records
  // first .. last taken out, the later ones moving down. LException -1 outside the array.
  void InsertRecords(SInt32 at, SInt32 count);
  void RemoveRecords(SInt32 first, SInt32 last);

 private:
  std::vector<TrackerFrameData> mRecords;
  SInt32 mFirst = 0;
  SInt32 mLast = -1;
};

class Tracker : public LBroadcaster {
 public:
  // Rectangles centred on (h, v) in clip coordinates, a record for every frame of the clip's frame
  // range, and the name "Track-" with the number of trackers the clip's set holds (given by the
  // caller, which owns the set). LException -1 when the clip's frame range is empty.
  Tracker(const ClipRef& clip, SInt16 h, SInt16 v, SInt32 trackersInSet = 0);
  ~Tracker() override;
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  const ClipRef& GetClipRef() const { return mClip; }

  bool IsActive() const { return mActive; }
  void SetActive(bool on);
  bool GetShowPath() const { return mShowPath; }
  void SetShowPath(bool on);
  bool GetShowRects() const { return mShowRects; }
  void SetShowRects(bool on);
  bool GetShowCrosshair() const { return mCrosshair; }
  void SetShowCrosshair(bool on);
  bool IsSelected() const { return mSelected; }
  void SetSelected(bool on, bool redraw = false);
  void GetName(Str255 out) const;
  void SetName(ConstStr255Param name);
  void GetColor(RGBColor& out) const { out = mColor; }
  void SetColor(const RGBColor& color);
  bool IsSaved() const { return mSaved; }
  bool HasTrackedData() const { return mHasTrackedData; }
  void SetHasTrackedData(bool on) { mHasTrackedData = on; }
  float GetMagnification() const { return mMagnification; }
  void SetMagnification(float s);

  TrackerRect& GetTrackerRect() { return mRects; }
  const TrackerRect& GetTrackerRect() const { return mRects; }
  const TrackRange& GetTrackedRange() const { return mTracked; }
  PDArray& GetFrameArray() { return mData; }
  const PDArray& GetFrameArray() const { return mData; }
  bool PathNeedsRebuilding() const { return mPathDirty; }

  // The editable path through the tracked points (TrackPath.h).
  TrackPath& GetPath() { return *mPath; }
  const TrackPath& GetPath() const { return *mPath; }
  // Rebuilds the path when the records changed since it was made.
  void UpdatePath();
  // The path already shows the records (it was just mapped onto them).
  void MarkPathCurrent() { mPathDirty = false; }
  void MovePathPoints(float dh, float dv);
  void ApplyPath();
  // Only for a selected tracker that shows its path; true when a point went.
  bool DeleteSelectedPathPoints();
  // The locked flag of the record of every selected path point's frame.
  void SetSelectedPointsLocked(bool locked);

  // With clamp the frame is first clamped into the tracked range.
  void GetPoint(SInt32 frame, float& x, float& y, bool clamp) const;
  RoundedFloatPoint GetFloatPoint(SInt32 frame, bool clamp) const;
  TrackerFrameData GetFrameData(SInt32 frame) const { return mData.At(frame); }
  // Stores the point with score 0 and widens the tracked range.
  void SetPoint(SInt32 frame, float x, float y);
  void SetPointAndScore(SInt32 frame, float x, float y, float score);
  void SetLocked(SInt32 frame, bool locked) { mData.At(frame).locked = locked; }
  void ClearTrack();
  // The clip's frames from `at` moved up by count, or first .. last taken out: the tracked points
  // stay with their frames (a deleted frame's goes with it) and the tracked range follows them.
  void InsertFrames(SInt32 at, SInt32 count);
  void RemoveFrames(SInt32 first, SInt32 last);
  // What those change, to put back for undo.
  struct FrameState {
    TrackRange tracked;
    PDArray data;
  };
  FrameState GetFrameState() const { return FrameState{mTracked, mData}; }
  void SetFrameState(const FrameState& state);
  void TrimTrack(SInt32 first, SInt32 last);
  void MoveRects(float dh, float dv);
  // The pattern grown by d on every side (negative: shrunk) when it stays valid at this zoom.
  bool GrowPattern(float d, float zoom);
  // During a run the search box; otherwise the search rectangle in frame-port pixels.
  void GetSearchRect(Rect& out) const;

  // The steps of a tracking run (the tracker set drives them).
  void PrepareForTracking(float searchStep, SInt32 normalised, bool adaptivePattern,
                          SInt32 referenceFrame);
  void SetupSearch(const GrPortPtr& port, SInt32 trackUsing);
  void TrackFrame(const GrPortPtr& port, SInt32 frame, const CorrelationMatch* given);
  void FinishTracking();
  bool IsPrepared() const { return mPrepared; }
  const CorrelationRect& GetSearchBox() const { return mSearchBox; }
  // The pattern at the run's start, frame-port pixels.
  const RoundedFloatRect& GetStartPatternRect() const { return mStartPatternRect; }
  // Interpolates the first run of invalid records inside the tracked range.
  void FillFirstGap();

  // The saved record (big-endian through the stream; no object framing).
  void Write(LStream& stream);
  // A frame budget, when given, bounds the data arrays of all the records one reader reads: each
  // record's array is taken from it before it is allocated (LException -1 when it runs out).
  void Read(LStream& stream, SInt64* frameBudget = nullptr);

 private:
  void MarkChanged() { mSaved = false; }
  void StorePoint(SInt32 frame, float x, float y, float score);
  CorrelationRect ToBox(const RoundedFloatRect& clipRect, bool truncate) const;

  ClipRef mClip;
  float mMagnification = 1.0f;
  TrackRange mTracked;
  SInt32 mReserved = 0;
  TrackerRect mRects;
  bool mHasTrackedData = false;
  TrackerCorrelator mCorrelator;
  CorrelationRect mSearchBox;
  RoundedFloatRect mPatternRect;       // the run's current pattern, frame-port pixels
  RoundedFloatRect mStartPatternRect;  // at the start of the run
  std::unique_ptr<uint8_t[]> mWorkBuffer;
  bool mAdaptivePattern = false;
  float mSearchStep = 1.0f;
  SInt32 mNormalised = 0;
  PDArray mData;
  bool mPathDirty = true;
  std::unique_ptr<GuessNextPt> mPredictor;
  SInt32 mReferenceFrame = -1;
  RoundedFloatPoint mReferencePoint;
  bool mPrepared = false;
  bool mSaved = true;
  RGBColor mColor{0xFFFF, 0, 0};
  Str255 mName{0};
  bool mActive = true;
  bool mShowPath = true;
  bool mShowRects = true;
  bool mCrosshair = true;
  bool mSelected = false;
  std::unique_ptr<TrackPath> mPath;
};

// The bytes of one frame record in the saved form.
enum : SInt32 { kTrackerFrameRecordBytes = 19 };
