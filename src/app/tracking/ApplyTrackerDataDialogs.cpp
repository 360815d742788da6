#include "app/tracking/ApplyTrackerDataDialogs.h"

#include <algorithm>

#include "app/tracking/ApplyTrackerDialog.h"
#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "track/TrackerIntegrators.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/RubText.h"

namespace {

constexpr SInt32 kInverseItem = 2;
constexpr SInt16 kPicture = 23205;
constexpr MessageT msg_Relative = 'Rltv', msg_Fit = 'SclV', msg_XRadio = 'XRad',
                   msg_YRadio = 'YRad', msg_Method = 'ASpu';
constexpr SInt32 kParkDistance = 8000;

std::string IdText(PaneIDT id) {
  return std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

template <typename Pane>
Pane& Find(LView& view, PaneIDT id, const char* where) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "{}: pane '{}' missing or of another class", where, IdText(id));
  return *pane;
}

Tracker* ChosenTracker(const LPopupButton& popup, const char* where, PaneIDT id) {
  Tracker* t = TrackerFromMenuItem(popup.GetValue());
  if (t == nullptr)
    ThrowLException(kNilPointerError, "{}: item {} of '{}' is no tracker", where, popup.GetValue(),
                    IdText(id));
  return t;
}

// The picture pane shows the dialogs' picture while the dialog-picture preference is on.
void ShowPicture(LDialogBox& dialog, const char* where, const TrackingContext& context) {
  auto& picture = Find<LPicture>(dialog, 'Orvn', where);
  if (picture.GetPictureID() != kPicture) picture.SetPictureID(kPicture);
  if (context.ShowsPicture())
    picture.Show();
  else
    picture.Hide();
}

// 'Rltv' on: relative (0); else absolute (1).
UInt32 ModeOf(LDialogBox& dialog, const char* where) {
  return Find<LRadioButton>(dialog, 'Rltv', where).GetValue() != 0 ? 0 : 1;
}

bool OnlyExisting(LDialogBox& dialog, const char* where) {
  return Find<LCheckBox>(dialog, 'Only', where).GetValue() != 0;
}

void Follow(LControl& control, const std::initializer_list<LPane*>& panes) {
  for (LPane* p : panes) p->SetEnabled(control.GetValue() != 0);
}

LPane* MakeScaleView(const SViewRecord& r, const SViewContext& c) {
  return new ApplyScaleView(r.PaneInfo(c.superView));
}
LPane* MakeArbitraryView(const SViewRecord& r, const SViewContext& c) {
  return new ApplyArbitraryView(r.PaneInfo(c.superView));
}

}  // namespace

// ---- the panels

void TrackerFitPanel::FinishCreateSelf() {
  LView::FinishCreateSelf();
  const char* where = "tracker fit panel";
  mFit = &Find<LCheckBox>(*this, msg_Fit, where);
  mLow = &Find<LEditText>(*this, 'Insv', where);
  mHigh = &Find<LEditText>(*this, 'Otsv', where);
  auto& low = Find<RubText>(*this, 'InRb', where);
  auto& high = Find<RubText>(*this, 'OtRb', where);
  low.SetLinkedPane(mLow);
  high.SetLinkedPane(mHigh);
  mLowLabel = &low;
  mHighLabel = &high;
  mFit->AddListener(this);
}

void TrackerFitPanel::ListenToMessage(MessageT message, void*) {
  if (message == msg_Fit) Follow(*mFit, {mLow, mHigh, mLowLabel, mHighLabel});
}

void TrackerFitPanel::ReadFit(ScaleOrAxisSettings& settings) const {
  settings.fitToRange = mFit->GetValue() != 0;
  if (!settings.fitToRange) return;
  settings.fitLow = std::clamp<SInt32>(mLow->GetValue(), 0, 999);
  settings.fitHigh = std::clamp<SInt32>(mHigh->GetValue(), 0, 999);
}

void TrackerFitPanel::DisableFit() { mFit->Disable(); }

void ApplyScaleView::FinishCreateSelf() {
  TrackerFitPanel::FinishCreateSelf();
  const char* where = "apply scale view";
  mFirst = &Find<LPopupButton>(*this, 'STk1', where);
  mSecond = &Find<LPopupButton>(*this, 'STk2', where);
  mInvert = &Find<LCheckBox>(*this, 'InvS', where);
}

bool ApplyScaleView::Setup() {
  if (FillTrackerPopup(*mFirst, FirstUsableTracker()) == 0) {
    ShowNoValidTrackers(*mFirst);
    ShowNoValidTrackers(*mSecond);
    for (LPane* p : std::initializer_list<LPane*>{mFirst, mSecond, mInvert}) p->Disable();
    DisableFit();
  }
  mValid = FillTrackerPopup(*mSecond, nullptr) >= 2;
  if (!mValid) {
    ShowNoValidTrackers(*mSecond);
    mSecond->Disable();
    mInvert->Disable();
    DisableFit();
  }
  return mValid;
}

void ApplyScaleView::GetSettings(ScaleOrAxisSettings& settings) const {
  const char* where = "apply scale view";
  settings.scale.first = ChosenTracker(*mFirst, where, 'STk1');
  settings.scale.second = ChosenTracker(*mSecond, where, 'STk2');
  settings.scale.invert = mInvert->GetValue() != 0;
  ReadFit(settings);
}

void ApplyArbitraryView::FinishCreateSelf() {
  TrackerFitPanel::FinishCreateSelf();
  const char* where = "apply arbitrary view";
  mTracker = &Find<LPopupButton>(*this, 'ATk1', where);
  mX = &Find<LRadioButton>(*this, msg_XRadio, where);
  mY = &Find<LRadioButton>(*this, msg_YRadio, where);
  mXPop = &Find<LPopupButton>(*this, 'AXPu', where);
  mYPop = &Find<LPopupButton>(*this, 'AYPu', where);
  mX->AddListener(this);
  mY->AddListener(this);
}

void ApplyArbitraryView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_XRadio || message == msg_YRadio) {
    const bool x = mX->GetValue() != 0;
    if (!x && mY->GetValue() == 0) return;
    mXPop->SetEnabled(x);
    mYPop->SetEnabled(!x);
    return;
  }
  TrackerFitPanel::ListenToMessage(message, ioParam);
}

bool ApplyArbitraryView::Setup() {
  if (FillTrackerPopup(*mTracker, FirstUsableTracker()) == 0) {
    ShowNoValidTrackers(*mTracker);
    for (LPane* p : std::initializer_list<LPane*>{mTracker, mXPop, mYPop, mX, mY}) p->Disable();
    DisableFit();
    mValid = false;
  }
  return mValid;
}

void ApplyArbitraryView::GetSettings(ScaleOrAxisSettings& settings) const {
  settings.axis.tracker = ChosenTracker(*mTracker, "apply arbitrary view", 'ATk1');
  if (mX->GetValue() != 0) {
    settings.axis.applyX = true;
    settings.axis.applyY = false;
    settings.axis.invertX = mXPop->GetValue() == kInverseItem;
  } else if (mY->GetValue() != 0) {
    settings.axis.applyX = false;
    settings.axis.applyY = true;
    settings.axis.invertX = mYPop->GetValue() == kInverseItem;
  }
  ReadFit(settings);
}

void RegisterApplyTrackerDataViewClasses() {
  URegistrar::RegisterPaneClass(ApplyScaleView::class_ID, MakeScaleView);
  URegistrar::RegisterPaneClass(ApplyArbitraryView::class_ID, MakeArbitraryView);
}

// ---- the dialogs

bool RunStabilizePositionDialog(PointApplySettings& settings, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kPositionTrackerDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const char* where = "position tracker dialog";
  auto& position = Find<ApplyPositionView>(dialog, 'Posv', where);
  auto& ok = Find<LPane>(dialog, msg_OK, where);
  if (!position.Setup()) ok.Disable();
  ShowPicture(dialog, where, context);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == 'XChk' || message == 'YChk') ok.SetEnabled(position.HasAxisChecked());
    if (message != msg_OK) continue;
    PointApplySettings chosen = settings;
    chosen.mode = ModeOf(dialog, where);
    chosen.onlyExistingKeys = OnlyExisting(dialog, where);
    position.GetPointSettings(chosen);
    settings = chosen;
    return true;
  }
}

bool RunApplyTrackerRotationDialog(TrackerPairSettings& settings, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kRotationTrackerDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const char* where = "rotation tracker dialog";
  auto& first = Find<LPopupButton>(dialog, 'RTk1', where);
  auto& second = Find<LPopupButton>(dialog, 'RTk2', where);
  auto& invert = Find<LCheckBox>(dialog, 'InvR', where);
  auto& ok = Find<LPane>(dialog, msg_OK, where);
  // The line needs two tracked points: with fewer, nothing to turn by.
  if (FillTrackerPopup(first, FirstUsableTracker()) < 2) {
    ShowNoValidTrackers(second);
    ok.Disable();
  } else {
    FillTrackerPopup(second, nullptr);
  }
  ShowPicture(dialog, where, context);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message != msg_OK) continue;
    TrackerPairSettings chosen = settings;
    chosen.first = ChosenTracker(first, where, 'RTk1');
    chosen.second = ChosenTracker(second, where, 'RTk2');
    chosen.invert = invert.GetValue() != 0;
    chosen.mode = ModeOf(dialog, where);
    chosen.onlyExistingKeys = OnlyExisting(dialog, where);
    settings = chosen;
    return true;
  }
}

bool RunApplyTrackerScaleDialog(ScaleOrAxisSettings& settings, SInt32 page,
                                const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kScaleTrackerDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const char* where = "scale tracker dialog";
  auto& method = Find<LPopupButton>(dialog, msg_Method, where);
  auto& panels = Find<LMultiPanelView>(dialog, 'MTkp', where);
  auto& ok = Find<LPane>(dialog, msg_OK, where);
  // Both panels are made now, so that both are set up whichever is shown first.
  for (SInt32 i = 1; i <= panels.CountPanels(); ++i) panels.SwitchToPanel(i);
  auto* scale = dynamic_cast<ApplyScaleView*>(panels.GetPanel(1));
  auto* axis = dynamic_cast<ApplyArbitraryView*>(panels.GetPanel(2));
  if (scale == nullptr || axis == nullptr)
    ThrowLException(kGenericError, "{}: panels 'Sclv' and 'Arbv' missing", where);
  // The hidden panel is moved out of the window too: a hidden panel's native controls can stay
  // on the screen and take the clicks meant for the shown one.
  bool parked[2] = {false, false};
  auto choose = [&](SInt32 shown) {
    LView* views[2] = {scale, axis};
    for (SInt32 i = 1; i <= 2; ++i) {
      if (parked[i - 1] == (i != shown)) continue;
      parked[i - 1] = i != shown;
      views[i - 1]->MoveBy(i != shown ? kParkDistance : -kParkDistance, 0);
    }
    panels.SwitchToPanel(shown);
    ok.SetEnabled(shown == kScalePage ? scale->IsValid() : axis->IsValid());
  };
  const SInt32 first = page == kScalePage ? kScalePage : kArbitraryPage;
  method.SetValue(first);
  scale->Setup();
  axis->Setup();
  choose(first);
  ShowPicture(dialog, where, context);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_Method) choose(method.GetValue());
    if (message != msg_OK) continue;
    ScaleOrAxisSettings chosen = settings;
    const UInt32 mode = ModeOf(dialog, where);
    const bool only = OnlyExisting(dialog, where);
    chosen.scale.mode = chosen.axis.mode = mode;
    chosen.scale.onlyExistingKeys = chosen.axis.onlyExistingKeys = only;
    if (method.GetValue() == kScalePage)
      scale->GetSettings(chosen);
    else
      axis->GetSettings(chosen);
    chosen.isScale = method.GetValue() == kScalePage;
    chosen.isArbitrary = method.GetValue() == kArbitraryPage;
    settings = chosen;
    return true;
  }
}

TrackerIntegratorDialogs TrackerIntegratorDialogsOf(const TrackingContext& context) {
  return {[context](PointApplySettings& s) { return RunStabilizePositionDialog(s, context); },
          [context](TrackerPairSettings& s) { return RunApplyTrackerRotationDialog(s, context); },
          [context](ScaleOrAxisSettings& s, SInt32 page) {
            return RunApplyTrackerScaleDialog(s, page, context);
          }};
}
