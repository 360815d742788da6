// The trackers of one clip in their order, the iterator that walks them under a filter, and the
// tracking run: the frame loop over a range of frames and the aggregate that drives the selected
// and active trackers through each frame.
//
//   Track(from, to) --- AggregateTrackers(set) : the selected, active trackers
//        |                 Prepare(start port, start frame)  -> PrepareForTracking, SetupSearch
//        |  per frame      TrackFrame(port, frame)           -> Tracker::TrackFrame each
//        |  (tracking method 3: the accelerator library's tracker object searches every frame
//        |   for all trackers at once, and each tracker is handed its match)
//        '- at the end     ~AggregateTrackers                -> FinishTracking each
//
// The run shows nothing itself: a TrackRunObserver (the clip window's progress dialog) is told of
// each frame and may stop the run.
#pragma once

#include <memory>
#include <vector>

#include "clip/Clip.h"
#include "roto/CurveClass.h"
#include "track/PluginTrackingAlgorithm.h"
#include "track/Tracker.h"

class MultiTrackers {
 public:
  MultiTrackers(const ClipRef& clip, bool ownsTrackers);
  ~MultiTrackers();
  MultiTrackers(const MultiTrackers&) = delete;
  MultiTrackers& operator=(const MultiTrackers&) = delete;

  const ClipRef& GetClipRef() const { return mClip; }
  SInt32 GetCount() const { return SInt32(mTrackers.size()); }
  // 1-based; null outside 1 .. count.
  Tracker* FetchItemAt(SInt32 index) const;
  // 1-based position, 0 when absent.
  SInt32 FetchIndexOf(const Tracker* tracker) const;
  // Appends; an owning set takes the tracker over.
  void AddTracker(Tracker* tracker);
  // Puts the tracker at 1-based position `at` (clamped to 1 .. count + 1).
  void InsertTracker(SInt32 at, Tracker* tracker);
  // A new tracker of the set's clip at (h, v), named by the set's current count, appended.
  Tracker& NewTracker(SInt16 h, SInt16 v);
  // Takes the tracker out without deleting it; false when absent.
  bool RemoveTracker(Tracker* tracker);
  void MoveItem(SInt32 from, SInt32 to);
  // The union of the selected trackers' search rectangles (frame-port pixels); all zeros when
  // none is selected.
  void GetSelectedBounds(Rect& out) const;

  // The path edits of every selected tracker: moving their selected points, mapping their paths
  // back, deleting their selected points (true when any went).
  void MovePathPoints(float dh, float dv);
  void ApplyPaths();
  bool DeleteSelectedPathPoints();
  // Whether a selected tracker that shows its path has a selected point.
  bool HasSelectedPathPoints() const;
  // The rubber band's corners (clip coordinates) offered to every path, last to first.
  void SelectPathsInRect(CurveFloatPoint start, CurveFloatPoint end, bool shift);

 private:
  ClipRef mClip;
  bool mOwns;
  std::vector<Tracker*> mTrackers;
};

enum : UInt32 {
  kTrackerSelected = 1u << 0,
  kTrackerActive = 1u << 1,
  kTrackerHasData = 1u << 2,
  kTrackerNotSaved = 1u << 3,
  kTrackerKeepFlags = 1u << 30,
  kTrackerBackwards = 1u << 31,
};

class TrackerIterator {
 public:
  TrackerIterator(MultiTrackers* set, UInt32 flags);  // 'nilP' for a null set
  bool Next(Tracker*& out);
  SInt32 Count() const;
  void Reset(UInt32 flags);

 private:
  bool Passes(const Tracker& t) const;
  MultiTrackers* mSet;
  UInt32 mFlags;
  SInt32 mNext;  // 1-based position of the next candidate
};

// Stands between the frame loop and the trackers for one run.
class AggregateTrackers {
 public:
  explicit AggregateTrackers(MultiTrackers& set);
  virtual ~AggregateTrackers();
  AggregateTrackers(const AggregateTrackers&) = delete;
  AggregateTrackers& operator=(const AggregateTrackers&) = delete;

  void Prepare(const GrPortPtr& framePort, SInt32 startFrame);
  void TrackFrame(const GrPortPtr& framePort, SInt32 frame);
  // Ends every tracker's run; also called by the destructor, which swallows what it throws.
  void Finish();
  SInt32 GetTrackerCount() const { return SInt32(mTrackers.size()); }

 private:
  void PrepareAccelerated(const GrPortPtr& framePort);
  void SetSearchRects();

  std::vector<Tracker*> mTrackers;
  bool mFinished = false;
  // With the accelerator library: its tracker object and the trackers' records for the run.
  const PluginTrackingAlgorithm* mAccelerator = nullptr;
  void* mAcceleratorObject = nullptr;
  std::vector<AcceleratorTrackerRecord> mRecords;
};

// What a run's owner shows: each frame before and after it is tracked, and a stop button.
class TrackRunObserver {
 public:
  virtual ~TrackRunObserver() = default;
  virtual void ShowFrame(SInt32 frame, bool tracked) = 0;
  // True when the user stopped the run after this frame.
  virtual bool FrameDone(SInt32 frame) = 0;
};

enum class TrackRunResult { kDone, kStopped, kToleranceFailure, kOutOfMemory, kFailed };

// Runs a track of the set's selected, active trackers from `from` to `to` (backwards with "Track in
// Reverse"). Alerts: "There is not enough memory to Track.", "Motion Tracking Failed", and the
// search's own message once after a run that ended normally.
TrackRunResult TrackFrames(MultiTrackers& set, SInt32 from, SInt32 to,
                           TrackRunObserver* observer = nullptr);
