// The "Tracker Behavior" panel of the Motion Tracking dialog: renewing the pattern as the target
// changes ("Track changing target": every frame, or when the match falls below a percentage), the
// tolerance below which a match is lost and what a lost match does ("Stop Track" or "Continue
// Search"), and the search method. It loads the program-wide tracking options when the dialog
// opens and stores them on OK; a run reads them.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class LCheckBox;
class LRadioButton;
class LPopupButton;
class LimitLEditField;
class RubText;

enum : ResID { kTrackSettingsViewID = 28048 };

class TrackSettingsView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'TksV';
  explicit TrackSettingsView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  // Makes view 28048 inside itself; LException -1 naming a missing pane.
  void FinishCreateSelf() override;
  // Keeps the enabled states: the two pattern radios with the check box, the re-grab percentage
  // with the second radio; each pair of radios excludes itself.
  void ListenToMessage(MessageT message, void* ioParam) override;
  void LoadSettings();
  void SaveSettings() const;

 private:
  void FollowChangingTarget();
  LCheckBox* mFollow = nullptr;
  LRadioButton* mEveryFrame = nullptr;
  LRadioButton* mOnLowAccuracy = nullptr;
  RubText* mRegrabCaption = nullptr;
  LimitLEditField* mRegrab = nullptr;
  LimitLEditField* mTolerance = nullptr;
  RubText* mToleranceCaption = nullptr;
  LRadioButton* mStop = nullptr;
  LRadioButton* mContinue = nullptr;
  LPopupButton* mMethod = nullptr;
};

void RegisterTrackSettingsView();
