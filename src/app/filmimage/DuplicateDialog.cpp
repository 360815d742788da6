/*
 * Runs the dialog loop that pairs a source film's frames with a destination's, using one
 * DuplicateRanges model for both frame ranges. Each message is taken as a bar drag, then as a
 * field edit, and failing those as a possible change in the two film menus. The model is changed
 * first, then the fields and bars are set from it, so a limit met on one side shows on both. Panes
 * are set with broadcasting stopped, and the caller's choice is written only on OK.
 */
#include "app/filmimage/DuplicateDialog.h"

#include <algorithm>
#include <string>

#include "app/filmimage/DuplicateRanges.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "player/TimeLiner.h"
#include "ui/text/EditFields.h"
#include "viewers/clip/ClipView.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr SInt32 kMsgNoEligibleFilm = 873;
constexpr ResID kDuplicateView = 21109;

// A pane of another class gives a null cast just as an absent one does, so both throw here and the
// callers use the reference unchecked.
template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "duplicate dialog: pane {} missing", id);
  return *pane;
}

}  // namespace

// Views that are not a FilmClass are dropped, so an index into this list need not match one into
// ClipView's. The film menus are built in this order, and the item numbers in DuplicateChoice
// count along it from 1.
std::vector<FilmClass*> DuplicateFilmViews() {
  std::vector<FilmClass*> views;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* film = dynamic_cast<FilmClass*>(view)) views.push_back(film);
  return views;
}

// The order of the tests matters: GetClip is reached only once HasClip has said there is a clip to
// ask for its pixel format.
bool IsDuplicateEligible(FilmClass& view) {
  return dynamic_cast<CompView*>(&view) == nullptr && view.HasClip() &&
         PixelFormatDepth(view.GetClip().GetPixelFormat()) == 32;
}

bool RunDuplicateDialog(DuplicateChoice& choice, const FilmImageContext& context) {
  const std::vector<FilmClass*> views = DuplicateFilmViews();
  // This also holds for an empty list, so with no film open the alert is shown too and the dialog
  // is never built.
  if (std::none_of(views.begin(), views.end(),
                   [](FilmClass* v) { return IsDuplicateEligible(*v); })) {
    ShowAlertOnce(GetAppString(kMsgNoEligibleFilm));
    return false;
  }
  // Declared ahead of the handler, so it is destroyed after it, on the exits by return and by
  // exception alike.
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kDuplicateView, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& sourceFilm = FindPane<LPopupButton>(dialog, 1);
  auto& sourceChannel = FindPane<LPopupButton>(dialog, 2);
  auto& destinationFilm = FindPane<LPopupButton>(dialog, 3);
  auto& destinationChannel = FindPane<LPopupButton>(dialog, 4);
  LimitLEditField* fields[4] = {
      &FindPane<LimitLEditField>(dialog, 'SStt'), &FindPane<LimitLEditField>(dialog, 'SEnd'),
      &FindPane<LimitLEditField>(dialog, 'DStt'), &FindPane<LimitLEditField>(dialog, 'DEnd')};
  auto& sourceFrames = FindPane<LPane>(dialog, 'SMax');
  auto& destinationFrames = FindPane<LPane>(dialog, 'DMax');
  CTimeLiner* bars[2] = {&FindPane<CTimeLiner>(dialog, 'SRng'),
                         &FindPane<CTimeLiner>(dialog, 'DRng')};
  LPane* destinationPanes[] = {fields[2],
                               fields[3],
                               &destinationFrames,
                               &FindPane<LPane>(dialog, 'DStC'),
                               &FindPane<LPane>(dialog, 'DTo '),
                               bars[1]};
  auto& newFirst = FindPane<LEditText>(dialog, 'NStt');
  auto& newCaption = FindPane<LPane>(dialog, 'NStC');

  Str255 name;
  // Stays at the first item when the frontmost view is not in the list.
  SInt32 frontItem = 1;
  for (size_t i = 0; i < views.size(); ++i) {
    // Emptied on each turn: a view without a window would otherwise be listed under the title of
    // the one before it.
    name[0] = 0;
    if (LWindow* window = views[i]->GetWindow()) window->GetDescriptor(name);
    sourceFilm.AppendItem(name);
    destinationFilm.AppendItem(name);
    // A composition or a film that is not 32 bits deep is listed greyed: its channels cannot be
    // copied.
    if (!IsDuplicateEligible(*views[i])) {
      sourceFilm.DisableItem(SInt32(i + 1));
      destinationFilm.DisableItem(SInt32(i + 1));
    }
    if (views[i] == ClipView::GetFrontmost()) frontItem = SInt32(i + 1);
  }
  StdStringToPStr("New", name);
  destinationFilm.AppendItem(name);
  // One past the last view: with three films listed, "New" is item 4, and the caller finds that
  // number in destinationFilm.
  const SInt32 newItem = SInt32(views.size() + 1);

  DuplicateRanges ranges;
  // The field being typed into keeps what is typed; the others show the ranges.
  LimitLEditField* edited = nullptr;
  // Copies the model to the panes. Broadcasting is stopped around each setting, so a value placed
  // here does not come back as though the user had typed or dragged it. A bar that already shows
  // its range is left alone and not redrawn.
  const auto showRanges = [&] {
    const SInt32 values[4] = {ranges.Source().first, ranges.Source().last,
                              ranges.Destination().first, ranges.Destination().last};
    for (int i = 0; i < 4; ++i) {
      if (fields[i] == edited) continue;
      StStopBroadcasting quiet(fields[i]);
      fields[i]->SetValue(values[i]);
    }
    for (int i = 0; i < 2; ++i) {
      if (bars[i]->GetStart() == values[2 * i] && bars[i]->GetEnd() == values[2 * i + 1]) continue;
      StStopBroadcasting quiet(bars[i]);
      bars[i]->SetRange(values[2 * i], values[2 * i + 1]);
      bars[i]->Refresh();
    }
  };
  // Null stands for "New", for an item out of range and for a view without a clip, so the result
  // must be tested before use.
  const auto clipOf = [&](SInt32 item) -> Clip* {
    if (item < 1 || item > SInt32(views.size()) || !views[size_t(item - 1)]->HasClip())
      return nullptr;
    return &views[size_t(item - 1)]->GetClip();
  };
  // A film's frames for its side: the ranges placed, the fields' limits, "of first to last".
  const auto takeFilm = [&](Clip& clip, bool source) {
    const ClipFrameRange& frames = clip.GetFrameRange();
    if (frames.empty) ThrowLException(kGenericError, "duplicate dialog: a film without frames");
    // With nothing marked as loaded, the whole film counts as loaded.
    const ClipFrameRange& loaded = clip.GetLoadRange().empty ? frames : clip.GetLoadRange();
    const FrameSpan all{frames.first, frames.last}, load{loaded.first, loaded.last};
    source ? ranges.ChooseSource(all, load) : ranges.ChooseDestination(all, load);
    CTimeLiner* bar = bars[source ? 0 : 1];
    bar->SetLimits(frames.first, frames.last);
    bar->Refresh();
    for (int i = source ? 0 : 2, end = i + 2; i < end; ++i) {
      StStopBroadcasting quiet(fields[i]);
      // The lower limit reaches down to 0 even when the film starts later: frames 5 to 20 give
      // limits 0 to 20. A number below the first frame is then left to the model, which holds the
      // range at 5.
      fields[i]->SetLimits(std::min<SInt32>(0, frames.first), frames.last);
    }
    Str255 text;
    StdStringToPStr("of " + std::to_string(frames.first) + " to " + std::to_string(frames.last),
                    text);
    (source ? sourceFrames : destinationFrames).SetDescriptor(text);
  };
  // Menu items start at 1, so 0 matches neither menu and the first followFilms takes both sides.
  SInt32 shownSource = 0, shownDestination = 0;
  const auto followFilms = [&] {
    const SInt32 s = sourceFilm.GetValue(), d = destinationFilm.GetValue();
    if (s == shownSource && d == shownDestination) return;
    // A new film moves the ranges, so no field may hold on to what was typed for the old one.
    edited = nullptr;
    const auto deep = [](const Clip* clip) {
      return clip != nullptr && PixelFormatDepth(clip->GetPixelFormat()) >= 32;
    };
    if (s != shownSource) {
      Clip* clip = clipOf(s);
      if (clip != nullptr) takeFilm(*clip, true);
      // The front film is taken even when greyed: its channel cannot be chosen then.
      sourceChannel.SetEnabled(deep(clip));
      shownSource = s;
    }
    if (d != shownDestination) {
      Clip* clip = clipOf(d);
      const bool isNew = d == newItem || clip == nullptr;
      if (isNew)
        ranges.ChooseNewDestination();
      else
        takeFilm(*clip, false);
      // A new film has no depth to test yet, so its channel menu is always open to choice.
      destinationChannel.SetEnabled(isNew || deep(clip));
      for (LPane* pane : destinationPanes) pane->SetVisible(!isNew);
      newFirst.SetVisible(isNew);
      newCaption.SetVisible(isNew);
      shownDestination = d;
    }
    showRanges();
  };
  // A bar dragged already shows its new range; the model says where both ranges go.
  const auto barDragged = [&](MessageT message) {
    const DuplicateRanges::BarPart part =
        message == msg_TimeBarStartDrag ? DuplicateRanges::kBarStart
        : message == msg_TimeBarEndDrag ? DuplicateRanges::kBarEnd
                                        : DuplicateRanges::kBarRange;
    edited = nullptr;
    // Copied before the loop because Drag can move both ranges. Compared with the changed model,
    // the bar that was not touched would look dragged as well.
    const FrameSpan current[2] = {ranges.Source(), ranges.Destination()};
    for (int i = 0; i < 2; ++i) {
      const FrameSpan shown{bars[i]->GetStart(), bars[i]->GetEnd()};
      if (!(shown == current[i])) ranges.Drag(i == 0, part, shown);
    }
    showRanges();
  };
  // Returns true when the message is the ID of one of the four fields, which tells the loop that
  // the film menus need no look.
  const auto fieldEdited = [&](MessageT message) {
    for (int i = 0; i < 4; ++i) {
      if (PaneIDT(message) != fields[i]->GetPaneID()) continue;
      if (edited != fields[i]) {
        edited = nullptr;
        showRanges();  // the field left shows its range's frame again
        edited = fields[i];
      }
      const SInt32 typed = fields[i]->GetValue();
      // The model may refuse the number: 80 typed as the first frame of a film ending at 50 comes
      // back as 50, and the field is corrected. The other fields then follow through showRanges,
      // which passes over this one.
      const SInt32 shown = ranges.Edit(DuplicateRanges::Field(i), typed);
      if (shown != typed) {
        StStopBroadcasting quiet(fields[i]);
        fields[i]->SetValue(shown);
      }
      showRanges();
      return true;
    }
    return false;
  };

  sourceFilm.SetValue(frontItem);
  destinationFilm.SetValue(newItem);
  newFirst.SetValue(1);
  // Called by hand before the dialog is shown, so the ranges, limits and visible panes are already
  // set when it appears.
  followFilms();
  dialog.Show();
  fields[0]->SelectAll();
  LCommander::SwitchTarget(fields[0]);

  for (;;) {
    const MessageT message = handler.DoDialog();
    // Leaves before anything is written, so the caller's choice is untouched.
    if (message == msg_Cancel) return false;
    if (message == msg_TimeBarStartDrag || message == msg_TimeBarRangeDrag ||
        message == msg_TimeBarEndDrag)
      barDragged(message);
    else if (!fieldEdited(message))
      followFilms();
    if (message != msg_OK) continue;
    choice.sourceFilm = sourceFilm.GetValue();
    choice.destinationFilm = destinationFilm.GetValue();
    choice.sourceChannel = sourceChannel.GetValue();
    choice.destinationChannel = destinationChannel.GetValue();
    // Taken from the model and not from the fields, since the field being typed into may still
    // show a number the model has clamped.
    choice.sourceStart = ranges.Source().first;
    // The distance from first to last frame, not a count of frames: 10 to 14 gives 4.
    choice.span = ranges.Source().Length();
    // The model places no range in a film that does not exist yet, so its first frame comes from
    // the separate field.
    choice.destinationStart =
        ranges.IsNewDestination() ? newFirst.GetValue() : ranges.Destination().first;
    return true;
  }
}
