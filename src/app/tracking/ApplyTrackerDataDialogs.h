// The dialogs that ask how tracker data goes into one parameter ("Apply Tracker Data..."): a point
// (which tracker, which axes), an angle (the turn of the line between two trackers), and a scale
// (the distance between two trackers) or one number (one tracker's x or y), with the scale and
// axis panels. Each asks for absolute or relative values and whether only existing keyframes
// change, returns false on Cancel and fills its settings on OK.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

struct TrackingContext;

struct PointApplySettings;
struct ScaleOrAxisSettings;
struct TrackerPairSettings;
struct TrackerIntegratorDialogs;

class LCheckBox;
class LControl;
class LEditText;
class LPopupButton;
class LRadioButton;

enum : ResID {
  kPositionTrackerDialogID = 29050,
  kRotationTrackerDialogID = 29051,
  kScaleTrackerDialogID = 29052,
  kApplyScaleViewID = 29061,
  kApplyArbitraryViewID = 29062,
};

// The fit fields both panels share: 'SclV' on enables 'Insv', 'Otsv' and their labels.
class TrackerFitPanel : public LView, public LListener {
 public:
  explicit TrackerFitPanel(const SPaneInfo& info) : LView(info) {}
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  bool IsValid() const { return mValid; }

 protected:
  void ReadFit(ScaleOrAxisSettings& settings) const;
  void DisableFit();

  LCheckBox* mFit = nullptr;
  LEditText* mLow = nullptr;
  LEditText* mHigh = nullptr;
  LPane* mLowLabel = nullptr;
  LPane* mHighLabel = nullptr;
  bool mValid = false;
};

// The scale page: the two trackers whose distance gives the scale, 'InvS' and the fit.
class ApplyScaleView : public TrackerFitPanel {
 public:
  static constexpr ClassIDT class_ID = 'AslV';
  using TrackerFitPanel::TrackerFitPanel;
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  // Valid with two trackers holding data.
  bool Setup();
  void GetSettings(ScaleOrAxisSettings& settings) const;

 private:
  LPopupButton* mFirst = nullptr;
  LPopupButton* mSecond = nullptr;
  LCheckBox* mInvert = nullptr;
};

// The axis page: one tracker, x or y (each straight or inverse) and the fit.
class ApplyArbitraryView : public TrackerFitPanel {
 public:
  static constexpr ClassIDT class_ID = 'AarV';
  explicit ApplyArbitraryView(const SPaneInfo& info) : TrackerFitPanel(info) { mValid = true; }
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Invalid without a tracker holding data.
  bool Setup();
  void GetSettings(ScaleOrAxisSettings& settings) const;

 private:
  LPopupButton* mTracker = nullptr;
  LRadioButton* mX = nullptr;
  LRadioButton* mY = nullptr;
  LPopupButton* mXPop = nullptr;
  LPopupButton* mYPop = nullptr;
};

void RegisterApplyTrackerDataViewClasses();

bool RunStabilizePositionDialog(PointApplySettings& settings, const TrackingContext& context);
bool RunApplyTrackerRotationDialog(TrackerPairSettings& settings, const TrackingContext& context);
// Page 1 the scale, 2 the axis.
bool RunApplyTrackerScaleDialog(ScaleOrAxisSettings& settings, SInt32 page,
                                const TrackingContext& context);

// The three as the integrators' questions.
TrackerIntegratorDialogs TrackerIntegratorDialogsOf(const TrackingContext& context);
