// A tracker's editable path: a rotospline curve with one point per tracked frame, all in the
// curve's single key. The tracker's frame records stay the data of record; the curve is built
// from them and every edit is mapped back onto them.
//
//   Tracker records --Rebuild--> TrackerCurveClass (key 1: a point per frame, first .. last)
//          ^                              | select, move, delete points
//          '---------ApplyToTracker-------'  the range trimmed to the first and last point, the
//                                            frames of deleted points filled along straight lines
//
// TrackPathUndoAction keeps copies of the curves of the selected trackers; undo and redo swap
// them with the current ones and map them back.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/LAction.h"
#include "roto/CurveClass.h"

class MultiTrackers;
class Tracker;
class TrackPath;

enum : SInt32 { kTrackPathKey = 1 };

class TrackerCurveClass : public CurveClass {
 public:
  TrackerCurveClass(Tracker* tracker, TrackPath* path);
  TrackerCurveClass(const TrackerCurveClass& other);
  ~TrackerCurveClass() override;

  Tracker* GetTracker() const { return mTracker; }
  TrackPath* GetPath() const { return mPath; }
  // Appends a point for the frame to the key, made with an empty point list when missing.
  void AddPoint(SInt32 key, SInt32 frame, float x, float y);
  // Key 1's points; null when the key is missing.
  CurvePointList* Points();
  const CurvePointList* Points() const;
  SInt32 CountPoints() const;
  // The frame point index (from 1) stands for; follows deletions, unlike the index.
  SInt32 PointFrame(SInt32 index) const;
  // With i the integer part of t: (x, y) along the straight line from point i to point i + 1 at
  // the fraction t - i. False when point i or i + 1 is missing.
  bool PointAt(SInt32 key, float t, CurveFloatPoint& out) const;
  // Removes the selected points of key 1 and their frames; the change count is bumped.
  void DeleteSelectedPoints();

 private:
  Tracker* mTracker;
  TrackPath* mPath;
  // Beside key 1's points, which have no room for their frame.
  std::vector<SInt32> mFrames;
};

class TrackPath {
 public:
  explicit TrackPath(Tracker* tracker);
  virtual ~TrackPath();
  TrackPath(const TrackPath&) = delete;
  TrackPath& operator=(const TrackPath&) = delete;

  TrackerCurveClass* GetCurve() const { return mCurve.get(); }
  // The curve given in place of the current one, which is answered (undo's exchange).
  std::unique_ptr<TrackerCurveClass> ExchangeCurve(std::unique_ptr<TrackerCurveClass> curve);
  bool IsSelected() const { return mSelected; }

  // A new curve from the tracker's points, none selected. On failure the path has no curve and
  // the alert "Error Conforming Curve to Tracker" shows.
  void Rebuild();
  // The curve back onto the tracker's records; each changed frame gets score 0. On failure the
  // alert "Error Mapping Curve Back to Tracker." shows and the records changed so far stay.
  void ApplyToTracker();
  // The tracked range trimmed to the first and last point's frames; cleared (and the curve
  // dropped) when there is no point.
  void ConformTrackerRange();

  // The nearest point within the curve's line width (divided by zoom) of the clip point; 0 when
  // none.
  SInt32 FindPointNear(float x, float y, float zoom) const;
  // On the line between two neighbouring points within the tolerance.
  bool HitTestLine(float x, float y, float tolerance) const;
  // Rubber band: the points inside the rectangle of the two corners become the selection (are
  // added to it with shift). True when any was inside; with none and no shift the path, its
  // points and the tracker are deselected.
  bool SelectInRect(CurveFloatPoint start, CurveFloatPoint end, bool shift);
  void MoveSelectedPoints(float dh, float dv);
  void DeleteSelectedPoints();
  void SetSelected(bool on);
  void SetColor(const RGBColor& color);
  bool AllPointsSelected() const;
  void SelectAllPoints(bool on);
  // The index (from 1) of every selected point.
  void GetSelectedPointIndices(std::vector<SInt32>& out) const;
  // The first tracked frame + index - 1; LException -1 when the tracked range is empty.
  SInt32 PointIndexToFrame(SInt32 index) const;

 private:
  Tracker* mTracker;
  std::unique_ptr<TrackerCurveClass> mCurve;
  bool mSelected = false;
};

// What a press on a path point did (PressTrackPath).
enum class TrackPathPress {
  kNone,     // no point of this path there
  kToggled,  // option-click: every point selected or deselected; taken, nothing to drag
  kDrag,     // a point is under the press and selected: the drag follows
};

// A press at the clip point on the tracker's path, when it shows and has a curve: with option
// (and not control) all points toggled; with shift the tracker selected and the point toggled;
// otherwise an unselected point becomes the only selected point of the only selected tracker.
// `index` answers the point pressed.
TrackPathPress PressTrackPath(MultiTrackers& set, Tracker& tracker, float x, float y, float zoom,
                              UInt16 modifiers, SInt32& index);

class TrackPathUndoAction : public LAction {
 public:
  // Copies the curve of every selected tracker of the set that has one; already done. refresh:
  // what redraws the canvas and the list after undo and redo.
  explicit TrackPathUndoAction(MultiTrackers* set, std::function<void()> refresh = {});
  ~TrackPathUndoAction() override;

  SInt32 CountSaved() const { return SInt32(mSaved.size()); }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  void Exchange();
  struct Saved {
    Tracker* tracker;
    std::unique_ptr<TrackerCurveClass> curve;
  };
  MultiTrackers* mSet;
  std::function<void()> mRefresh;
  std::vector<Saved> mSaved;
};
