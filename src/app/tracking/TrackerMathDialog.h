// The "Tracker Math" dialog of the motion-tracker palette: an operation (averages, merge, scale,
// smooth), up to four source trackers chosen among the project's, the reference frame or the
// smoothing factor, the scale factors and the new tracker's name. OK appends the result to the
// clip's tracker set; the sources stay as they are. The operation, the factors and the value are
// remembered for the next opening.
#pragma once

#include <vector>

#include "clip/Clip.h"
#include "track/TrackerMath.h"

class LCaption;
class LEditText;
class LPopupButton;
class LPicture;
class LimitLEditField;
class RubText;
class CFloatEditField;
class StDialogHandler;
struct TrackingContext;

enum : ResID { kTrackerMathDialogID = 30074, kTrackerMathDescriptions = 1100 };

class TrackerMathDialog {
 public:
  explicit TrackerMathDialog(const ClipRef& clip) : mClip(clip) {}
  // The whole dialog over the clip's set; "There are no trackers in the clip with valid data."
  // without a tracker that holds data.
  void Run(MultiTrackers& set, const TrackingContext& context);

 private:
  void UpdateForOperation();
  void UpdateReferenceFrameField();
  // Pop-up 1's tracker, then those of the visible pop-ups 2 to 4 that show one.
  void CollectChosenTrackers(std::vector<Tracker*>& out) const;
  void Execute(TrackerMathOperation operation, const std::vector<Tracker*>& list);
  Tracker* TrackerOfPopup(SInt32 k) const;

  LCaption* mCaptions[4] = {};
  LPopupButton* mPopups[4] = {};
  LPopupButton* mOperation = nullptr;
  LEditText* mName = nullptr;
  LimitLEditField* mValue = nullptr;
  RubText* mValueCaption = nullptr;
  MultiTrackers* mSet = nullptr;
  ClipRef mClip;
  LCaption* mDescription = nullptr;
  CFloatEditField* mXScale = nullptr;
  CFloatEditField* mYScale = nullptr;
  LCaption* mXScaleCaption = nullptr;
  LCaption* mYScaleCaption = nullptr;
  // The trackers of pop-up 1's items (null for a clip's name); pop-ups 2 to 4 put "None" and a
  // separator before the same items.
  std::vector<Tracker*> mItems;
  SInt32 mShownPopups = 4;  // the tracker pop-ups the operation shows
};
