#include "app/tracking/ApplyTrackerDialog.h"

#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/tracking/TrackingContext.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "track/ClipTrackers.h"
#include "track/TrackerIntegrators.h"
#include "ui/buttons/SimpleControls.h"

namespace {

constexpr MessageT msg_XAxis = 'XChk', msg_YAxis = 'YChk', msg_RotationOn = 'RChk',
                   msg_ScaleOn = 'SChk', msg_PositionTracker = 'Trk1', msg_SecondTracker = 'Trk2';
constexpr SInt32 kInverseItem = 2;
constexpr const char* kNoValidTrackers = "No Valid Trackers";

std::string IdText(PaneIDT id) {
  return std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

template <typename Pane>
Pane* Find(LView& view, PaneIDT id, const char* where) {
  auto* pane = dynamic_cast<Pane*>(view.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "{}: pane '{}' missing or of another class", where, IdText(id));
  return pane;
}

void SetText(LPane& pane, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  pane.SetDescriptor(p);
}

std::string TrackerName(const Tracker& t) {
  Str255 name;
  t.GetName(name);
  return PStrToStdString(name);
}

// One item of a tracker pop-up: a clip's header (tracker null) or a tracker.
struct PopupItem {
  const Clip* clip;
  Tracker* tracker;
};

std::vector<PopupItem> PopupItems() {
  std::vector<PopupItem> items;
  const Clip* last = nullptr;
  for (Tracker* t : ProjectTrackers()) {
    const Clip* clip = t->GetClipRef().GetClipOrNull();
    if (items.empty() || clip != last) items.push_back({clip, nullptr});
    last = clip;
    items.push_back({clip, t});
  }
  return items;
}

void LoadInto(LView& view, ResID id, const char* where) {
  if (UReanimator::ReadObjects(id, &view, view.GetWindow()) == nullptr)
    ThrowLException('nilP', "{}: view hierarchy {} not made", where, id);
}

// An axis check box's rule: its pop-up follows it; the tracker pop-up is on while either is.
void FollowAxes(LCheckBox& box, LPopupButton& popup, const LCheckBox& other,
                LPopupButton& tracker) {
  if (box.GetValue() != 0) {
    tracker.Enable();
    popup.Enable();
  } else {
    popup.Disable();
    if (other.GetValue() == 0) tracker.Disable();
  }
}

LPane* MakePositionView(const SViewRecord& r, const SViewContext& c) {
  return new ApplyPositionView(r.PaneInfo(c.superView));
}
LPane* MakeRotationScaleView(const SViewRecord& r, const SViewContext& c) {
  return new ApplyRotationScaleView(r.PaneInfo(c.superView));
}

}  // namespace

std::vector<Tracker*> ProjectTrackers() {
  std::vector<Tracker*> out;
  Project* project = CurrentProject();
  if (project == nullptr) return out;
  std::vector<ClipBinItem*> clips;
  project->GetRootBin().CollectClipItems(clips);
  for (ClipBinItem* item : clips) {
    Clip* clip = item->GetClipRef().GetClipOrNull();
    MultiTrackers* set = clip != nullptr ? FindClipTrackers(*clip) : nullptr;
    if (set == nullptr) continue;
    for (SInt32 i = 1; i <= set->GetCount(); ++i) out.push_back(set->FetchItemAt(i));
  }
  return out;
}

Tracker* FirstUsableTracker() {
  for (Tracker* t : ProjectTrackers())
    if (t->IsSelected() && t->HasTrackedData()) return t;
  return nullptr;
}

SInt32 FillTrackerPopup(LPopupButton& popup, Tracker* preferred) {
  popup.RemoveAllItems();
  SInt32 first = 0, enabled = 0, n = 0;
  for (const PopupItem& item : PopupItems()) {
    Str255 text;
    StdStringToPStr(item.tracker == nullptr ? (item.clip != nullptr ? item.clip->GetName() : "")
                                            : TrackerName(*item.tracker),
                    text);
    popup.AppendItem(text);
    ++n;
    // The clips' names head their trackers; neither they nor a tracker without data can be
    // chosen.
    if (item.tracker == nullptr || !item.tracker->HasTrackedData()) {
      popup.DisableItem(n);
      continue;
    }
    ++enabled;
    if (item.tracker == preferred) {
      preferred = nullptr;
      if (first == 0) first = n;
    } else if (preferred == nullptr && first == 0) {
      first = n;
    }
  }
  // With items the pop-up's least value is 1: a header then, which no tracker answers.
  popup.SetValue(first);
  return enabled;
}

void ShowNoValidTrackers(LPopupButton& popup) {
  Str255 text;
  StdStringToPStr(kNoValidTrackers, text);
  if (popup.CountItems() == 0)
    popup.AppendItem(text);
  else
    popup.SetItemText(popup.GetValue(), text);
}

Tracker* TrackerFromMenuItem(SInt32 item) {
  const std::vector<PopupItem> items = PopupItems();
  if (item < 1 || item > SInt32(items.size())) return nullptr;
  return items[size_t(item - 1)].tracker;
}

bool IsUsableTrackerItem(SInt32 item) {
  const Tracker* t = TrackerFromMenuItem(item);
  return t != nullptr && t->HasTrackedData();
}

// ---- ApplyPositionView

void ApplyPositionView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  const char* where = "apply position view";
  LoadInto(*this, kApplyPositionViewID, where);
  mX = Find<LCheckBox>(*this, msg_XAxis, where);
  mY = Find<LCheckBox>(*this, msg_YAxis, where);
  mXPop = Find<LPopupButton>(*this, 'XPop', where);
  mYPop = Find<LPopupButton>(*this, 'YPop', where);
  mTracker = Find<LPopupButton>(*this, msg_PositionTracker, where);
  mCaption = Find<LCaption>(*this, 'PCap', where);
  for (LControl* c : std::initializer_list<LControl*>{mX, mY, mTracker}) c->AddListener(this);
}

void ApplyPositionView::ListenToMessage(MessageT message, void*) {
  if (message == msg_XAxis)
    FollowAxes(*mX, *mXPop, *mY, *mTracker);
  else if (message == msg_YAxis)
    FollowAxes(*mY, *mYPop, *mX, *mTracker);
}

bool ApplyPositionView::Setup() {
  const SInt32 usable = FillTrackerPopup(*mTracker, FirstUsableTracker());
  if (usable > 0) return true;
  ShowNoValidTrackers(*mTracker);
  for (LPane* p : std::initializer_list<LPane*>{mTracker, mX, mY, mXPop, mYPop}) p->Disable();
  return false;
}

void ApplyPositionView::GetSettings(AppliedTrackerSettings& settings) const {
  settings.positionTracker = TrackerFromMenuItem(mTracker->GetValue());
  if (settings.positionTracker == nullptr)
    ThrowLException('nilP', "apply position view: item {} of 'Trk1' is no tracker",
                    mTracker->GetValue());
  if (!mTracker->IsEnabled()) {
    settings.applyX = settings.applyY = false;
    return;
  }
  settings.applyX = mX->GetValue() != 0;
  if (settings.applyX) settings.invertX = mXPop->GetValue() == kInverseItem;
  settings.applyY = mY->GetValue() != 0;
  if (settings.applyY) settings.invertY = mYPop->GetValue() == kInverseItem;
}

void ApplyPositionView::GetPointSettings(PointApplySettings& settings) const {
  if (!mTracker->IsEnabled()) {
    settings.tracker = nullptr;
    settings.applyX = settings.applyY = false;
    return;
  }
  settings.tracker = TrackerFromMenuItem(mTracker->GetValue());
  if (settings.tracker == nullptr)
    ThrowLException('nilP', "apply position view: item {} of 'Trk1' is no tracker",
                    mTracker->GetValue());
  settings.applyX = mX->GetValue() != 0;
  if (settings.applyX) settings.invertX = mXPop->GetValue() == kInverseItem;
  settings.applyY = mY->GetValue() != 0;
  if (settings.applyY) settings.invertY = mYPop->GetValue() == kInverseItem;
}

bool ApplyPositionView::HasAxisChecked() const {
  return mX->GetValue() == 1 || mY->GetValue() == 1;
}

void ApplyPositionView::SetCaption(const std::string& text) { SetText(*mCaption, text); }

// ---- ApplyRotationScaleView

void ApplyRotationScaleView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  const char* where = "apply rotation scale view";
  LoadInto(*this, kApplyRotationScaleViewID, where);
  mRotation = Find<LCheckBox>(*this, msg_RotationOn, where);
  mScale = Find<LCheckBox>(*this, msg_ScaleOn, where);
  mRPop = Find<LPopupButton>(*this, 'RPop', where);
  mSPop = Find<LPopupButton>(*this, 'SPop', where);
  mTracker = Find<LPopupButton>(*this, msg_SecondTracker, where);
  mCaption = Find<LCaption>(*this, 'RSCp', where);
  for (LControl* c : std::initializer_list<LControl*>{mRotation, mScale, mTracker})
    c->AddListener(this);
}

void ApplyRotationScaleView::ListenToMessage(MessageT message, void*) {
  if (message == msg_RotationOn)
    FollowAxes(*mRotation, *mRPop, *mScale, *mTracker);
  else if (message == msg_ScaleOn)
    FollowAxes(*mScale, *mSPop, *mRotation, *mTracker);
}

bool ApplyRotationScaleView::Setup() {
  const SInt32 usable = FillTrackerPopup(*mTracker, FirstUsableTracker());
  if (usable >= 2) return true;
  ShowNoValidTrackers(*mTracker);
  mRotation->Disable();
  mScale->Disable();
  return false;
}

void ApplyRotationScaleView::GetSettings(AppliedTrackerSettings& settings) const {
  if (!mTracker->IsEnabled()) {
    settings.secondTracker = nullptr;
    settings.applyRotation = settings.applyScale = false;
    return;
  }
  settings.secondTracker = TrackerFromMenuItem(mTracker->GetValue());
  if (settings.secondTracker == nullptr)
    ThrowLException('nilP', "apply rotation scale view: item {} of 'Trk2' is no tracker",
                    mTracker->GetValue());
  settings.applyRotation = mRotation->GetValue() != 0;
  if (settings.applyRotation) settings.invertRotation = mRPop->GetValue() == kInverseItem;
  settings.applyScale = mScale->GetValue() != 0;
  if (settings.applyScale) settings.invertScale = mSPop->GetValue() == kInverseItem;
}

bool ApplyRotationScaleView::HasAxisChecked() const {
  return mRotation->GetValue() == 1 || mScale->GetValue() == 1;
}

void ApplyRotationScaleView::SetCaption(const std::string& text) { SetText(*mCaption, text); }

void RegisterApplyTrackerViewClasses() {
  URegistrar::RegisterPaneClass(ApplyPositionView::class_ID, MakePositionView);
  URegistrar::RegisterPaneClass(ApplyRotationScaleView::class_ID, MakeRotationScaleView);
}

// ---- the dialog

namespace {

struct OperationTexts {
  const char* title;
  const char* position;
  const char* rotationScale;
  SInt16 picture;
};

const OperationTexts& TextsFor(UInt32 mode, bool paintFlag) {
  static const OperationTexts stabilize{"Stabilize", "Stabilize the position about:",
                                        "Stabilize the pan or zoom motion using:", 23204};
  static const OperationTexts matchMove{"Match Move", "Match Move the motion about:",
                                        "Match Move the rotation or scale using:", 23203};
  static const OperationTexts autoPaint{"Apply Track Data To AutoPaint", "Move paint stroke using",
                                        "Rotate or scale paint stroke using:", 23202};
  if (mode != 2) return stabilize;
  return paintFlag ? autoPaint : matchMove;
}

// The two panels' dialog once set up: the tracker's name follows the position pop-up, OK needs an
// axis, one source for both panels is refused. True on OK, with `settings` as the panels hold
// them and of kind `kind`.
bool RunTrackerPanels(StDialogHandler& handler, const char* where, ApplyPositionView& position,
                      ApplyRotationScaleView& rotationScale, LCaption& trackerName, LPane& ok,
                      bool positionOK, UInt32 kind, AppliedTrackerSettings& settings) {
  auto showTrackerName = [&] {
    Tracker* t =
        TrackerFromMenuItem(Find<LPopupButton>(position, msg_PositionTracker, where)->GetValue());
    SetText(trackerName, t != nullptr ? TrackerName(*t) : "");
  };
  if (positionOK)
    showTrackerName();
  else {
    ok.Disable();
    SetText(trackerName, "");
  }
  handler.GetDialog()->Show();

  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_PositionTracker) {
      showTrackerName();
    } else if (message == msg_XAxis || message == msg_YAxis || message == msg_RotationOn ||
               message == msg_ScaleOn) {
      ok.SetEnabled(position.HasAxisChecked() || rotationScale.HasAxisChecked());
    } else if (message == msg_OK) {
      AppliedTrackerSettings chosen = settings;
      chosen.kind = kind;
      position.GetSettings(chosen);
      rotationScale.GetSettings(chosen);
      if (chosen.positionTracker == chosen.secondTracker) {
        AlertText(
            "Using the same tracking source for both X/Y and Rotation/Scale is not "
            "mathematically possible.");
        continue;
      }
      settings = chosen;
      return true;
    }
  }
}

}  // namespace

bool RunApplyTrackerDialog(AppliedTrackerSettings& settings, UInt32 mode, bool paintFlag,
                           const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kApplyTrackerDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const char* where = "apply tracker dialog";
  auto& position = *Find<ApplyPositionView>(dialog, 'PosV', where);
  auto& rotationScale = *Find<ApplyRotationScaleView>(dialog, 'RoSv', where);
  auto& trackerName = *Find<LCaption>(dialog, 'TKnm', where);
  auto& ok = *Find<LPane>(dialog, msg_OK, where);
  auto& picture = *Find<LPicture>(dialog, 'Orvn', where);

  const bool positionOK = position.Setup();
  rotationScale.Setup();
  const OperationTexts& texts = TextsFor(mode, paintFlag);
  if (picture.GetPictureID() != texts.picture) picture.SetPictureID(texts.picture);
  if (paintFlag && mode == 2) picture.ResizeFrameBy(64, 0);
  if (context.ShowsPicture())
    picture.Show();
  else
    picture.Hide();
  position.SetCaption(texts.position);
  rotationScale.SetCaption(texts.rotationScale);
  SetText(dialog, texts.title);
  return RunTrackerPanels(handler, where, position, rotationScale, trackerName, ok, positionOK,
                          mode, settings);
}

bool RunRotosplineTrackerDialog(AppliedTrackerSettings& settings, bool& currentPoints,
                                bool& onlyExistingKeys, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kRotosplineTrackerDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const char* where = "rotospline tracker dialog";
  auto& position = *Find<ApplyPositionView>(dialog, 'PosV', where);
  auto& rotationScale = *Find<ApplyRotationScaleView>(dialog, 'RoSv', where);
  auto& trackerName = *Find<LCaption>(dialog, 'TKnm', where);
  auto& ok = *Find<LPane>(dialog, msg_OK, where);
  auto& picture = *Find<LPicture>(dialog, 'Orvn', where);
  auto& current = *Find<LControl>(dialog, 'CurP', where);
  auto& existing = *Find<LControl>(dialog, 'ExFr', where);

  const bool positionOK = position.Setup();
  rotationScale.Setup();
  if (context.ShowsPicture())
    picture.Show();
  else
    picture.Hide();
  position.SetCaption("Move path using:");
  rotationScale.SetCaption("Rotate or scale path using:");
  if (!RunTrackerPanels(handler, where, position, rotationScale, trackerName, ok, positionOK,
                        kAppliedRotationOrScale, settings))
    return false;
  currentPoints = current.GetValue() != 0;
  onlyExistingKeys = existing.GetValue() != 0;
  return true;
}
