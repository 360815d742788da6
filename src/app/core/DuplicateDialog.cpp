#include "app/core/DuplicateDialog.h"

#include <algorithm>
#include <string>

#include "app/base/Alerts.h"
#include "app/base/AppStrings.h"
#include "app/base/PStrings.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/SmallDialogs.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "viewers/clip/ClipView.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr SInt32 kMsgNoEligibleFilm = 873;
constexpr ResID kDuplicateView = 21109;

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "duplicate dialog: pane {} missing", id);
  return *pane;
}

}  // namespace

std::vector<FilmClass*> DuplicateFilmViews() {
  std::vector<FilmClass*> views;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* film = dynamic_cast<FilmClass*>(view)) views.push_back(film);
  return views;
}

bool IsDuplicateEligible(FilmClass& view) {
  return dynamic_cast<CompView*>(&view) == nullptr && view.HasClip() &&
         PixelFormatDepth(view.GetClip().GetPixelFormat()) == 32;
}

bool RunDuplicateDialog(DuplicateChoice& choice) {
  const std::vector<FilmClass*> views = DuplicateFilmViews();
  if (std::none_of(views.begin(), views.end(),
                   [](FilmClass* v) { return IsDuplicateEligible(*v); })) {
    ShowAlertOnce(GetAppString(kMsgNoEligibleFilm));
    return false;
  }
  StKeepTarget keep;
  StDialogHandler handler(kDuplicateView, GetZoetropeApp());
  LDialogBox& dialog = *handler.GetDialog();
  auto& sourceFilm = FindPane<LPopupButton>(dialog, 1);
  auto& sourceChannel = FindPane<LPopupButton>(dialog, 2);
  auto& destinationFilm = FindPane<LPopupButton>(dialog, 3);
  auto& destinationChannel = FindPane<LPopupButton>(dialog, 4);
  auto& sourceFirst = FindPane<LEditText>(dialog, 'SStt');
  auto& sourceLast = FindPane<LEditText>(dialog, 'SEnd');
  auto& sourceFrames = FindPane<LPane>(dialog, 'SMax');
  auto& destinationFirst = FindPane<LEditText>(dialog, 'DStt');
  auto& destinationCaption = FindPane<LPane>(dialog, 'DStC');
  auto& newFirst = FindPane<LEditText>(dialog, 'NStt');
  auto& newCaption = FindPane<LPane>(dialog, 'NStC');

  Str255 name;
  SInt32 frontItem = 1;
  for (size_t i = 0; i < views.size(); ++i) {
    name[0] = 0;
    if (LWindow* window = views[i]->GetWindow()) window->GetDescriptor(name);
    sourceFilm.AppendItem(name);
    destinationFilm.AppendItem(name);
    if (views[i] == ClipView::GetFrontmost()) frontItem = SInt32(i + 1);
  }
  StdStringToPStr("New", name);
  destinationFilm.AppendItem(name);
  const SInt32 newItem = SInt32(views.size() + 1);

  // A film chosen as source offers its loaded frames; one chosen as destination its first frame.
  SInt32 shownSource = 0, shownDestination = 0;
  const auto follow = [&] {
    const SInt32 s = sourceFilm.GetValue();
    if (s != shownSource && s >= 1 && s <= SInt32(views.size()) &&
        views[size_t(s - 1)]->HasClip()) {
      Clip& clip = views[size_t(s - 1)]->GetClip();
      const ClipFrameRange& frames = clip.GetFrameRange();
      const ClipFrameRange& loaded = clip.GetLoadRange();
      const ClipFrameRange& use = loaded.empty ? frames : loaded;
      sourceFirst.SetValue(use.first);
      sourceLast.SetValue(use.last);
      Str255 text;
      StdStringToPStr("of " + std::to_string(frames.first) + " to " + std::to_string(frames.last),
                      text);
      sourceFrames.SetDescriptor(text);
      shownSource = s;
    }
    const SInt32 d = destinationFilm.GetValue();
    if (d != shownDestination) {
      const bool isNew = d == newItem;
      newFirst.SetVisible(isNew);
      newCaption.SetVisible(isNew);
      destinationFirst.SetVisible(!isNew);
      destinationCaption.SetVisible(!isNew);
      if (!isNew && d >= 1 && d <= SInt32(views.size()) && views[size_t(d - 1)]->HasClip())
        destinationFirst.SetValue(views[size_t(d - 1)]->GetClip().GetFrameRange().first);
      shownDestination = d;
    }
  };
  sourceFilm.SetValue(frontItem);
  destinationFilm.SetValue(newItem);
  newFirst.SetValue(1);
  follow();
  dialog.Show();
  sourceFirst.SelectAll();
  LCommander::SwitchTarget(&sourceFirst);

  for (;;) {
    const MessageT message = handler.DoDialog();
    follow();
    if (message == msg_Cancel) return false;
    if (message != msg_OK) continue;
    choice.sourceFilm = sourceFilm.GetValue();
    choice.destinationFilm = destinationFilm.GetValue();
    choice.sourceChannel = sourceChannel.GetValue();
    choice.destinationChannel = destinationChannel.GetValue();
    // The frames typed are held to the source film's own.
    SInt32 first = sourceFirst.GetValue(), last = sourceLast.GetValue();
    const SInt32 s = choice.sourceFilm;
    if (s >= 1 && s <= SInt32(views.size()) && views[size_t(s - 1)]->HasClip()) {
      const ClipFrameRange& frames = views[size_t(s - 1)]->GetClip().GetFrameRange();
      first = frames.Clamp(first);
      last = frames.Clamp(last);
    }
    choice.sourceStart = std::min(first, last);
    choice.span = std::max(first, last) - choice.sourceStart;
    choice.destinationStart =
        choice.destinationFilm == newItem ? newFirst.GetValue() : destinationFirst.GetValue();
    return true;
  }
}
