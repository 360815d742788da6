/*
 * Builds the tracking options panel from its view resource and moves values between its controls
 * and the program-wide TrackerOptions. FinishCreateSelf must run first, because the other methods
 * use the pane pointers it looks up without checking them. From then on ListenToMessage keeps the
 * radio pairs and enabled states in step with clicks. LoadSettings and SaveSettings share one
 * encoding of the options, so a change to one needs the matching change in the other.
 */
#include "app/tracking/TrackSettingsView.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/AppStrings.h"
#include "effects/GlueLibrary.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "track/PluginTrackingAlgorithm.h"
#include "track/TrackerOptions.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"

namespace {

enum : SInt32 { kSoftwareString = 529, kPowerMacString = 530, kAcceleratorString = 762 };

template <typename Pane>
Pane* Find(LView& view, PaneIDT id) {
  // The cast fails both for a missing pane and for one of another class, so one null test covers
  // both.
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "tracker settings panel: pane '{}' missing or of another class",
                    std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
  return pane;
}

}  // namespace

void TrackSettingsView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  if (UReanimator::ReadObjects(kTrackSettingsViewID, this, GetWindow()) == nullptr)
    ThrowLException(kGenericError, "tracker settings panel: view hierarchy {} not made",
                    kTrackSettingsViewID);
  mFollow = Find<LCheckBox>(*this, 'AUTo');
  mEveryFrame = Find<LRadioButton>(*this, 'ateR');
  mOnLowAccuracy = Find<LRadioButton>(*this, 'aacR');
  mRegrabCaption = Find<RubText>(*this, 'acuR');
  mRegrab = Find<LimitLEditField>(*this, 'acuE');
  mTolerance = Find<LimitLEditField>(*this, 'tlED');
  mToleranceCaption = Find<RubText>(*this, 'thrR');
  mStop = Find<LRadioButton>(*this, 'stpR');
  mContinue = Find<LRadioButton>(*this, 'conS');
  mMethod = Find<LPopupButton>(*this, 'algM');
  mRegrabCaption->SetLinkedPane(mRegrab);
  mToleranceCaption->SetLinkedPane(mTolerance);
  // Listening starts after all the lookups, so ListenToMessage does not meet a null member.
  for (LControl* c :
       std::initializer_list<LControl*>{mFollow, mEveryFrame, mOnLowAccuracy, mStop, mContinue})
    c->AddListener(this);
}

void TrackSettingsView::FollowChangingTarget() {
  const bool on = mFollow->GetValue() != 0;
  mEveryFrame->SetEnabled(on);
  mOnLowAccuracy->SetEnabled(on);
  // The percentage needs both the check box and the second radio; disabled controls keep their
  // values.
  const bool regrab = on && mOnLowAccuracy->GetValue() != 0;
  mRegrabCaption->SetEnabled(regrab);
  mRegrab->SetEnabled(regrab);
}

void TrackSettingsView::ListenToMessage(MessageT message, void* ioParam) {
  // ioParam is read as the control's new value, null counting as on. Without this test, a message
  // from the radio being turned off would turn its partner off too.
  const bool turnedOn = ioParam == nullptr || *static_cast<SInt32*>(ioParam) != 0;
  switch (message) {
    case 'AUTo':
      FollowChangingTarget();
      break;
    case 'ateR':
    case 'aacR':
      // The panel's radios stand alone: the one turned on turns its partner off.
      if (turnedOn) (message == 'ateR' ? mOnLowAccuracy : mEveryFrame)->SetValue(0);
      if (mFollow->GetValue() != 0) FollowChangingTarget();
      break;
    case 'stpR':
    case 'conS':
      if (turnedOn) (message == 'stpR' ? mContinue : mStop)->SetValue(0);
      break;
    default:
      break;
  }
}

void TrackSettingsView::LoadSettings() {
  const TrackerOptions& options = GetTrackerOptions();
  mFollow->SetValue(options.changingTarget != 0 ? 1 : 0);
  mRegrab->SetValue(options.retargetPercent);
  // For 0 neither branch runs, and the radios keep what they showed.
  if (options.changingTarget == 1) {
    mEveryFrame->SetValue(1);
    mOnLowAccuracy->SetValue(0);
  } else if (options.changingTarget == 2) {
    mOnLowAccuracy->SetValue(1);
    mEveryFrame->SetValue(0);
  }
  FollowChangingTarget();
  // A new binding each time, so a library put in place since the last time is found; "PowerMac
  // G4" is never offered.
  auto algorithm = std::make_unique<PluginTrackingAlgorithm>();
  // The lambda resolves each name to its index in the glue table and gives null for an unknown
  // one; Bind's result decides whether item 3 stays enabled.
  const bool accelerated = algorithm->Bind([](const char* name) -> void* {
    for (int n = 0; n < kGlueEntryCount; ++n)
      if (std::strcmp(GlueEntryName(n), name) == 0) return LoadGlueEntry(n);
    return nullptr;
  });
  SetPluginTrackingAlgorithm(std::move(algorithm));
  mMethod->RemoveAllItems();
  for (SInt32 s : {SInt32(kSoftwareString), SInt32(kPowerMacString), SInt32(kAcceleratorString)})
    mMethod->AppendItem(GetAppString(s));
  mMethod->DisableItem(2);
  if (!accelerated) mMethod->DisableItem(3);
  // The option is stored as the 1-based item number, so the order of the strings appended above is
  // part of its meaning.
  mMethod->SetValue(options.trackingMethod);
  mToleranceCaption->SetLinkedPane(mTolerance);
  mStop->SetValue(options.continueSearch == 0 ? 1 : 0);
  mContinue->SetValue(options.continueSearch == 0 ? 0 : 1);
  mTolerance->SetValue(options.tolerancePercent);
}

void TrackSettingsView::SaveSettings() const {
  TrackerOptions& options = GetTrackerOptions();
  // The check box outranks the radios: when it is off the result is 0 even with "every frame" on.
  // When it is on, the result is 1 or, for any other radio state, 2.
  options.changingTarget = mFollow->GetValue() == 0 ? 0 : (mEveryFrame->GetValue() != 0 ? 1 : 2);
  options.retargetPercent = mRegrab->GetValue();
  options.trackingMethod = mMethod->GetValue();
  options.continueSearch = mStop->GetValue() != 0 ? 0 : 1;
  options.tolerancePercent = mTolerance->GetValue();
}

void RegisterTrackSettingsView() {
  // Has to run before a view resource containing this class is read, since the reader makes panes
  // by class ID.
  URegistrar::RegisterPaneClass(TrackSettingsView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new TrackSettingsView(r.PaneInfo(c.superView));
                                });
}
