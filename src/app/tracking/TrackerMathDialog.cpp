/*
 * Makes a new tracker out of up to four existing ones through a modal dialog. Run looks up the
 * panes, fills the pop-ups from the project's trackers and then handles messages. A new operation
 * rearranges the dialog through UpdateForOperation, and a new tracker choice recomputes the
 * reference frame's limits. OK remembers the settings, collects the chosen trackers and passes
 * them to Execute, which calls TrackerMath on the clip's set. The helpers rely on the pane
 * pointers, mItems and mShownPopups that Run sets up, so they make sense only during a Run.
 */
#include "app/tracking/TrackerMathDialog.h"

#include <string>

#include "app/tools/ToolRegistry.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "app/tracking/MotionTrackPalette.h"
#include "app/tracking/TrackingContext.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/toolbox/Resources.h"
#include "track/ClipTrackers.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/text/EditFields.h"
#include "ui/text/RubText.h"
#include "viewers/clip/ClipView.h"

namespace {

constexpr SInt32 kLeadingItems = 2;  // "None" and the separator of pop-ups 2 to 4

// Kept for the next opening; stored on OK.
struct Remembered {
  SInt32 operation = 1;
  float xScale = 1.0f, yScale = 1.0f;
  // Holds either the merge's reference frame or the smoothing factor, since both are typed into
  // the same field.
  SInt32 value = 1;
};
Remembered& Last() {
  // One static record serves every dialog object, so the values outlast each of them.
  static Remembered r;
  return r;
}

template <typename Pane>
Pane* Find(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(kGenericError, "Tracker Math dialog: pane '{}' missing or of another class",
                    std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)});
  return pane;
}

void SetText(LPane& pane, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  pane.SetDescriptor(p);
}

void ShowIf(LPane* pane, bool on) { on ? pane->Show() : pane->Hide(); }

std::string NameOf(const Tracker& t) {
  Str255 name;
  t.GetName(name);
  return PStrToStdString(name);
}

}  // namespace

// k counts from 0. Pop-up 0 maps straight onto mItems, while the others first drop their two
// leading items: item 5 of pop-up 2 becomes 3 and gives mItems[2]. The result is null for "None",
// the separator, a clip's name or an item out of range.
Tracker* TrackerMathDialog::TrackerOfPopup(SInt32 k) const {
  SInt32 item = mPopups[k]->GetValue();
  if (k > 0) {
    if (item <= kLeadingItems) return nullptr;
    item -= kLeadingItems;
  }
  return item >= 1 && item <= SInt32(mItems.size()) ? mItems[size_t(item - 1)] : nullptr;
}

void TrackerMathDialog::CollectChosenTrackers(std::vector<Tracker*>& out) const {
  if (Tracker* first = TrackerOfPopup(0)) out.push_back(first);
  // Hidden pop-ups are left out, so a choice made under another operation does not count. Empty
  // ones are skipped and the list closes up, and a tracker chosen twice appears twice.
  for (SInt32 k = 1; k < mShownPopups; ++k)
    if (Tracker* t = TrackerOfPopup(k)) out.push_back(t);
}

void TrackerMathDialog::UpdateForOperation() {
  // The item number doubles as the index of the description string and, on OK, as the
  // TrackerMathOperation.
  const SInt32 operation = mOperation->GetValue();
  Str255 description;
  GetIndString(description, kTrackerMathDescriptions, SInt16(operation));
  mDescription->SetDescriptor(description);
  // All four pairs are shown before the surplus is hidden; otherwise, going from smooth back to an
  // average would leave pop-ups 2 to 4 hidden.
  for (SInt32 k = 0; k < 4; ++k) {
    mPopups[k]->Show();
    mCaptions[k]->Show();
  }
  const bool value = operation == 3 || operation == 5, scale = operation == 4;
  ShowIf(mValue, value);
  ShowIf(mValueCaption, value);
  for (LPane* p : {static_cast<LPane*>(mXScale), static_cast<LPane*>(mYScale),
                   static_cast<LPane*>(mXScaleCaption), static_cast<LPane*>(mYScaleCaption)})
    ShowIf(p, scale);
  if (operation == 3) SetText(*mValueCaption, "Reference Frame");
  if (operation == 5) SetText(*mValueCaption, "Smoothing Factor");
  // Merge takes two trackers; scale and smooth one.
  mShownPopups = operation == 3 ? 2 : operation >= 4 ? 1 : 4;
  for (SInt32 k = mShownPopups; k < 4; ++k) {
    mPopups[k]->Hide();
    mCaptions[k]->Hide();
  }
  // Must come after mShownPopups is set, because it collects the trackers of the visible pop-ups.
  UpdateReferenceFrameField();
}

void TrackerMathDialog::UpdateReferenceFrameField() {
  mValue->Enable();
  mValueCaption->Enable();
  if (mOperation->GetValue() != 3) {
    // Outside a merge the field serves as the smoothing factor, from 1 to 10.
    mValue->SetLimits(1, 10);
    mValueCaption->SetLimits(1, 10);
    return;
  }
  std::vector<Tracker*> list;
  CollectChosenTrackers(list);
  // A merge needs two different trackers, each with a tracked range that is not empty.
  const bool usable = list.size() >= 2 && list[0] != list[1] &&
                      !list[0]->GetTrackedRange().IsEmpty() &&
                      !list[1]->GetTrackedRange().IsEmpty();
  const TrackRange* one = usable ? &list[0]->GetTrackedRange() : nullptr;
  const TrackRange* two = usable ? &list[1]->GetTrackedRange() : nullptr;
  // The first tracker must start no later than the second, and the second must start before the
  // first has ended. Ranges 10-50 and 30-80 allow frames 30 to 50; chosen the other way round,
  // they disable the field. The pointers are null when usable is false, so that test has to stay
  // first.
  if (!usable || one->First() > two->First() || two->First() > one->Last()) {
    mValue->Disable();
    mValueCaption->Disable();
    return;
  }
  mValue->SetLimits(two->First(), one->Last());
  mValueCaption->SetLimits(two->First(), one->Last());
  // Starts at the first shared frame, since the number shown before may lie outside the new
  // limits.
  mValue->SetValue(two->First());
}

void TrackerMathDialog::Execute(TrackerMathOperation operation, const std::vector<Tracker*>& list) {
  // Clears the selection in this clip's set only; sources taken from other clips keep theirs.
  for (SInt32 i = 1; i <= mSet->GetCount(); ++i) mSet->FetchItemAt(i)->SetSelected(false);
  Str255 name;
  mName->GetDescriptor(name);
  TrackerMath math(*mSet, name);
  switch (operation) {
    case TrackerMathOperation::kAveragePositions:
      math.AveragePositions(list);
      break;
    case TrackerMathOperation::kAverageVelocity:
      math.AverageVelocity(list);
      break;
    case TrackerMathOperation::kMerge: {
      bool notShared = false;
      math.MergeTrackers(mValue->GetValue(), list, &notShared);
      if (notShared) AlertText("The reference frame is not shared by the two trackers.");
      break;
    }
    case TrackerMathOperation::kScale: {
      float sx = 1.0f, sy = 1.0f;
      mXScale->GetFloatValue(sx);
      mYScale->GetFloatValue(sy);
      // Only tracker 1 is offered; a listed tracker without data makes nothing.
      math.ScaleTracker(sx, sy, list);
      break;
    }
    case TrackerMathOperation::kSmooth:
      math.SmoothTracker(mValue->GetValue(), list);
      break;
  }
}

void TrackerMathDialog::Run(MultiTrackers& set, const TrackingContext& context) {
  // Only this clip's set is tested, although the pop-ups offer trackers from the whole project.
  TrackerIterator withData(&set, kTrackerHasData);
  if (withData.Count() == 0) {
    AlertText("There are no trackers in the clip with valid data.");
    return;
  }
  mSet = &set;
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kTrackerMathDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  static const PaneIDT kCaptions[4] = {'cap1', 'cap2', 'cap3', 'cap4'};
  static const PaneIDT kPopups[4] = {'trp1', 'trp2', 'trp3', 'trp4'};
  for (SInt32 k = 0; k < 4; ++k) {
    mCaptions[k] = Find<LCaption>(dialog, kCaptions[k]);
    mPopups[k] = Find<LPopupButton>(dialog, kPopups[k]);
  }
  mOperation = Find<LPopupButton>(dialog, 'troP');
  mName = Find<LEditText>(dialog, 'trED');
  mValue = Find<LimitLEditField>(dialog, 'smED');
  mValueCaption = Find<RubText>(dialog, 'smRT');
  mDescription = Find<LCaption>(dialog, 'desC');
  mXScale = Find<CFloatEditField>(dialog, 'xsED');
  mYScale = Find<CFloatEditField>(dialog, 'ysED');
  mXScaleCaption = Find<LCaption>(dialog, 'xsCP');
  mYScaleCaption = Find<LCaption>(dialog, 'ysCP');
  auto& picture = *Find<LPicture>(dialog, 'Orvn');
  if (picture.GetPictureID() != 23205) picture.SetPictureID(23205);
  ShowIf(&picture, context.ShowsPicture());

  // The project's trackers under their clips' names; the names cannot be chosen.
  mItems.clear();
  std::vector<std::string> texts;
  const Clip* lastClip = nullptr;
  // A clip's name is inserted whenever the clip differs from the previous tracker's, so trackers
  // of one clip must be adjacent to share a heading. The empty test gives a heading even when the
  // first tracker has no clip. Clip A with T1 and T2, then clip B with T3, gives A, T1, T2, B, T3.
  // texts grows in step with mItems.
  for (Tracker* t : ProjectTrackers()) {
    const Clip* clip = t->GetClipRef().GetClipOrNull();
    if (mItems.empty() || clip != lastClip) {
      mItems.push_back(nullptr);
      texts.push_back(clip != nullptr ? clip->GetName() : "");
    }
    lastClip = clip;
    mItems.push_back(t);
    texts.push_back(NameOf(*t));
  }
  for (SInt32 k = 0; k < 4; ++k) {
    LPopupButton& popup = *mPopups[k];
    popup.RemoveAllItems();
    Str255 p;
    if (k > 0) {
      StdStringToPStr("None", p);
      popup.AppendItem(p);
      StdStringToPStr("-", p);
      popup.AppendItem(p);
    }
    for (size_t i = 0; i < mItems.size(); ++i) {
      StdStringToPStr(texts[i], p);
      popup.AppendItem(p);
      // CountItems is the number of the item just added, with or without the two leading ones.
      if (mItems[i] == nullptr) popup.DisableItem(popup.CountItems());
    }
  }
  // Pop-up k shows the set's k-th tracker that is selected and holds data.
  std::vector<Tracker*> chosen;
  TrackerIterator selected(&set, kTrackerSelected | kTrackerHasData);
  for (Tracker* t = nullptr; selected.Next(t);) chosen.push_back(t);
  // Gives the 1-based position in mItems, or 0 for a tracker that is not listed.
  const auto itemOf = [&](const Tracker* t) {
    for (size_t i = 0; i < mItems.size(); ++i)
      if (mItems[i] == t) return SInt32(i + 1);
    return SInt32(0);
  };
  for (SInt32 k = 0; k < 4; ++k) {
    const SInt32 item = k < SInt32(chosen.size()) ? itemOf(chosen[size_t(k)]) : 0;
    if (k == 0)
      mPopups[0]->SetValue(item > 0 ? item : 2);
    else
      mPopups[k]->SetValue(item > 0 ? item + kLeadingItems : 1);
  }

  Remembered& last = Last();
  mOperation->SetValue(last.operation);
  mValue->SetValue(last.value);
  mXScale->SetFloatValue(last.xScale);
  mYScale->SetFloatValue(last.yScale);
  {
    std::vector<Tracker*> all;
    for (SInt32 i = 1; i <= set.GetCount(); ++i)
      if (set.FetchItemAt(i)->HasTrackedData()) all.push_back(set.FetchItemAt(i));
    SInt32 first = 0, lastFrame = 0;
    // These limits survive only for a merge without a usable pair, where the field is disabled; in
    // the other cases UpdateForOperation sets its own.
    TrackerMath::GetCombinedRange(all, first, lastFrame);
    mValue->SetLimits(first, lastFrame);
    mValueCaption->SetLimits(first, lastFrame);
  }
  mValueCaption->SetLinkedPane(mValue);
  // Reads the operation and the tracker pop-ups, so both must be filled and set by now.
  UpdateForOperation();
  dialog.Show();

  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return;
    if (message == 'troP') {
      UpdateForOperation();
    } else if (message == 'trp1' || message == 'trp2' || message == 'trp3' || message == 'trp4') {
      UpdateReferenceFrameField();
    } else if (message == msg_OK) {
      // last refers to the static record, so these assignments are what the next opening shows;
      // Cancel returns without touching it.
      last.operation = mOperation->GetValue();
      mXScale->GetFloatValue(last.xScale);
      mYScale->GetFloatValue(last.yScale);
      last.value = mValue->GetValue();
      std::vector<Tracker*> list;
      CollectChosenTrackers(list);
      // The dialog goes before the work, as the merge's message comes after it.
      dialog.Hide();
      Execute(TrackerMathOperation(last.operation), list);
      // The palette may not exist. If it does, its rows are rebuilt because the set and its
      // selection have changed.
      if (MotionTrackListView* palette = MotionTrackListView::Get()) {
        palette->RebuildRows();
        palette->UpdateButtons();
        if (FilmClass* canvas = palette->GetCanvas()) canvas->DrawNowInWindow();
      }
      return;
    }
  }
}
