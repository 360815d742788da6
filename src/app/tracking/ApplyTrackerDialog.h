// Choosing the trackers that move a layer: the tracker pop-ups (every tracker of the project,
// grouped under its clip's name), the position panel (which tracker, X and Y, straight or
// inverse), the rotation and scale panel (the second tracker) and the Stabilize / Match Move
// dialog built from the two.
#pragma once

#include <string>
#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "track/AppliedTracker.h"

struct TrackingContext;

struct PointApplySettings;

class LCaption;
class LCheckBox;
class LControl;
class LPopupButton;

enum : ResID {
  kApplyTrackerDialogID = 30078,
  kRotosplineTrackerDialogID = 30072,
  kApplyPositionViewID = 30090,
  kApplyRotationScaleViewID = 30091,
};

// The project's trackers: the bin's clips in order, each clip's trackers in its list's order.
std::vector<Tracker*> ProjectTrackers();
// The first of them selected in the tracker list with tracked data; null for none.
Tracker* FirstUsableTracker();

// Fills the pop-up: per clip a header item (its name), then an item per tracker (its name).
// Headers and trackers without data cannot be chosen (see IsUsableTrackerItem). The pop-up shows
// the preferred tracker when it is listed with data, else the first tracker with data when none
// is preferred. Returns the number of trackers with data.
SInt32 FillTrackerPopup(LPopupButton& popup, Tracker* preferred);
// The tracker of a pop-up item so filled; null for a header or an item past the list.
Tracker* TrackerFromMenuItem(SInt32 item);
// Whether the item is a tracker with data.
bool IsUsableTrackerItem(SInt32 item);
// A pop-up without a tracker to offer: its current item (or a first one) reads "No Valid
// Trackers".
void ShowNoValidTrackers(LPopupButton& popup);

// "Position": 'XChk', 'YChk' (on), 'XPop', 'YPop' (straight or inverse), the tracker 'Trk1' and
// the caption 'PCap', made from view 30090 inside itself.
class ApplyPositionView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CapV';
  explicit ApplyPositionView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // -1 naming a pane that is missing or of another class.
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Fills 'Trk1'; false, the panel off, when no tracker has data.
  bool Setup();
  // The tracker ('nilP' for none) and the axes; with 'Trk1' off, no axis.
  void GetSettings(AppliedTrackerSettings& settings) const;
  // The same for one parameter: with 'Trk1' off, no tracker and no axis.
  void GetPointSettings(PointApplySettings& settings) const;
  bool HasAxisChecked() const;
  void SetCaption(const std::string& text);

 private:
  LCheckBox* mX = nullptr;
  LCheckBox* mY = nullptr;
  LPopupButton* mXPop = nullptr;
  LPopupButton* mYPop = nullptr;
  LPopupButton* mTracker = nullptr;
  LCaption* mCaption = nullptr;
};

// "Rotation & Scale": 'RChk', 'SChk' (off), 'RPop', 'SPop', the second tracker 'Trk2' (off) and
// the caption 'RSCp', made from view 30091 inside itself.
class ApplyRotationScaleView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CarV';
  explicit ApplyRotationScaleView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Fills 'Trk2'; false, rotation and scale off, with fewer than two trackers with data.
  bool Setup();
  // The second tracker ('nilP' for none) and rotation and scale; with 'Trk2' off, neither.
  void GetSettings(AppliedTrackerSettings& settings) const;
  bool HasAxisChecked() const;
  void SetCaption(const std::string& text);

 private:
  LCheckBox* mRotation = nullptr;
  LCheckBox* mScale = nullptr;
  LPopupButton* mRPop = nullptr;
  LPopupButton* mSPop = nullptr;
  LPopupButton* mTracker = nullptr;
  LCaption* mCaption = nullptr;
};

void RegisterApplyTrackerViewClasses();

// Stabilize (mode other than 2), Match Move (2) or, with `paintFlag` and mode 2, moving recorded
// strokes: true on OK with the settings filled (kind = mode). OK is refused with a message while
// one tracker drives both the position and rotation or scale, and is off while no axis is on.
bool RunApplyTrackerDialog(AppliedTrackerSettings& settings, UInt32 mode, bool paintFlag,
                           const TrackingContext& context);

// "Apply Tracker Data" for rotosplines: the same panels (kind 2), and whether only the points
// selected at the current frame move ("Current Selected Point(s)", else "Entire Spline") and only
// the existing keys ("Only apply data to existing keyframes"). True on OK.
bool RunRotosplineTrackerDialog(AppliedTrackerSettings& settings, bool& currentPoints,
                                bool& onlyExistingKeys, const TrackingContext& context);
