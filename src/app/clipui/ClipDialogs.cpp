/*
 * Runs the modal dialogs that make a clip or change its settings. Each settings dialog fills its
 * panels from the clip, loops until OK or Cancel, then lets the panels write into a record that
 * began as the clip's current settings. That record normally reaches the clip as a single undo
 * step, and Cancel ends before any record is made. Load Clip also keeps its foldable sections,
 * thumbnail and frame count in step while it runs, and applies its record directly while media is
 * being opened.
 */
#include "app/clipui/ClipDialogs.h"

#include <cmath>
#include <memory>

#include "app/clipui/ClipPanels.h"
#include "app/clipui/PanelSupport.h"
#include "app/project/ProjectActions.h"
#include "base/undo/UndoCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/SimpleControls.h"

namespace {

// A dynamic_cast of null is null, so a missing pane and one of the wrong class fail with the same
// exception. Callers can use the reference without a check.
template <class T>
T& Find(LDialogBox& dialog, PaneIDT id, const char* name) {
  auto* pane = dynamic_cast<T*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "{} dialog: pane {} missing or of another class", name, id);
  return *pane;
}

// Messages other than OK and Cancel are dropped, which suits dialogs whose panels need no answer
// between rounds.
MessageT RunUntilClosed(StDialogHandler& handler) {
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}

bool HasUndoCommander() { return FindUndoCommander() != nullptr; }

// The unique_ptr holds the action through the commander check, so the exception for a missing
// commander also deletes it.
void PostSettingsStep(Clip& clip, const ClipParams& record, const char* dialog) {
  auto action = std::make_unique<ClipSettingsAction>(clip, record);
  // Once a commander takes the step it owns it, also when performing it throws.
  if (!HasUndoCommander()) ThrowLException(-1, "{}: no commander takes undo steps", dialog);
  PostUndoAction(action.release());
}

// Folds or unfolds one Load Clip section: its panel, its height, what lies below it (the proxy
// section under the clip section, the buttons bound to the bottom edge) and the window.
void FoldSection(LDialogBox& dialog, LoadClipSections& sections, bool proxySection, bool fold) {
  const SInt16 by = proxySection ? kProxySectionFold : kClipSectionFold;
  // Folding is the negative of unfolding: a fold height of 90, for example, gives d = -90 and then
  // +90, so a fold and an unfold cancel out.
  const SInt16 d = fold ? SInt16(-by) : by;
  auto& section = Find<LView>(dialog, proxySection ? 'PSet' : 'CSet', "Load Clip");
  LPane& panel = Find<LPane>(dialog, proxySection ? 'Prox' : 'Clip', "Load Clip");
  if (fold)
    panel.Hide();
  else
    panel.Show();
  section.ResizeFrameBy(0, d);
  // The proxy section lies below the clip section, so it moves only when the clip section changes
  // height; its own fold leaves its top where it is.
  if (!proxySection) Find<LView>(dialog, 'PSet', "Load Clip").MoveBy(0, d);
  for (PaneIDT button : {PaneIDT(128), PaneIDT(129), PaneIDT('Cine')})
    Find<LPane>(dialog, button, "Load Clip").MoveBy(0, d);
  dialog.ResizeWindowTo(dialog.GetWidth(), SInt16(dialog.GetHeight() + d));
  // Index 0 is the clip section and 1 the proxy section. The Load Clip loop compares its triangles
  // with this record, so without the update it would fold the same section again every round.
  sections.folded[proxySection ? 1 : 0] = fold;
}

}  // namespace

// Gives the frame rectangle that the proxy settings lead to. The crop is returned as it stands,
// and an unknown mode counts as no proxy. Scaling works on each edge, not on width and height, and
// truncates towards zero: at 0.5 a right edge of 1919 becomes 959, and an edge of -5 becomes -2.
Rect ProxyFrameRect(const Rect& full, bool proxyOn, UInt32 mode, const Rect& crop, float scale) {
  if (!proxyOn || mode == kProxyNone) return full;
  if (mode == kProxyCrop) return crop;
  if (mode == kProxyScale) {
    auto scaled = [scale](SInt16 v) { return SInt16(std::trunc(double(v) * double(scale))); };
    return Rect{scaled(full.top), scaled(full.left), scaled(full.bottom), scaled(full.right)};
  }
  return full;
}

// Any exception, from a missing pane to a failed creation, ends as false, so the caller cannot
// tell it from Cancel. The out reference is to be used only after true.
bool RunNewClipDialog(ClipRef& out, LCommander* superCommander) {
  try {
    StDialogHandler handler(kNewClipDialogID, superCommander);
    auto& panel = Find<CNewClipSettingsView>(*handler.GetDialog(), 'ClpS', "New Clip");
    ShowDecorativePicture(Find<LPicture>(*handler.GetDialog(), 'Orvn', "New Clip"),
                          kNewClipPictureID);
    if (RunUntilClosed(handler) != msg_OK) return false;
    // The compression service is looked up along the super commander's chain; without a super
    // commander CreateClip gets null.
    panel.CreateClip(out, superCommander != nullptr
                              ? superCommander->FindService<NewClipCompression>()
                              : nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

bool RunEditClipSettingsDialog(const ClipRef& ref, LCommander* superCommander) {
  StDialogHandler handler(kClipSettingsDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  auto& settings = Find<CClipSettingsView>(dialog, 'Clip', "Clip Settings");
  auto& info = Find<CClipInfoView>(dialog, 'Info', "Clip Settings");
  auto& cineon = Find<CCineonButtonView>(dialog, 'Cine', "Clip Settings");
  settings.LoadFromClip(ref);
  info.LoadFromClip(ref);
  cineon.LoadFromClip(ref);
  if (RunUntilClosed(handler) != msg_OK) return false;
  Clip& clip = *ref.GetClip();
  ClipParams record;
  // The record starts from the clip's present settings, so whatever the panels do not write keeps
  // its value when the whole record is applied.
  clip.GetSettings(record);
  settings.StoreSettings(ref, record);
  info.StoreSettings(ref, record);
  cineon.StoreSettings(ref, record);
  PostSettingsStep(clip, record, "Clip Settings");
  return true;
}

bool RunClipProxySettingsDialog(const ClipRef& ref, LCommander* superCommander) {
  StDialogHandler handler(kProxySettingsDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  auto& proxy = Find<CProxySettingsView>(dialog, 'Prox', "Proxy Settings");
  auto& info = Find<CClipInfoView>(dialog, 'Info', "Proxy Settings");
  proxy.LoadFromClip(ref);
  info.LoadFromClip(ref);
  MessageT message;
  do {
    message = handler.DoDialog();
    // Runs after every message, OK included, so a scale still being typed is taken over before
    // StoreSettings reads the panel. After Cancel it has no effect on the clip, as no record is
    // built.
    proxy.CommitTypedScale();
  } while (message != msg_OK && message != msg_Cancel);
  if (message != msg_OK) return false;
  Clip& clip = *ref.GetClip();
  ClipParams record;
  clip.GetSettings(record);
  proxy.StoreSettings(ref, record);
  info.StoreSettings(ref, record);
  PostSettingsStep(clip, record, "Proxy Settings");
  return true;
}

bool RunClipSettingsDialog(const ClipRef& ref, LCommander* superCommander) {
  constexpr const char* kName = "Load Clip";
  StDialogHandler handler(kLoadClipDialogID, superCommander);
  LDialogBox& dialog = *handler.GetDialog();
  // The sections as the run left them, lent up the chain; without them, folded as at first.
  LoadClipSections own;
  LoadClipSections* lent =
      superCommander != nullptr ? superCommander->FindService<LoadClipSections>() : nullptr;
  // With a lent record, folding writes straight into it and so outlasts this dialog; the local one
  // is lost on return.
  LoadClipSections& sections = lent != nullptr ? *lent : own;
  auto& settings = Find<CClipSettingsView>(dialog, 'Clip', kName);
  auto& info = Find<CClipInfoView>(dialog, 'Info', kName);
  auto& range = Find<CClipRangeView>(dialog, 'Rnge', kName);
  auto& proxy = Find<CProxySettingsView>(dialog, 'Prox', kName);
  auto& clipTriangle = Find<LControl>(dialog, 'TriC', kName);
  auto& proxyTriangle = Find<LControl>(dialog, 'TriP', kName);
  // The results are dropped on purpose: these two calls make a missing section fail now, before
  // the dialog runs, rather than at the first fold.
  Find<LView>(dialog, 'CSet', kName);
  Find<LView>(dialog, 'PSet', kName);
  auto& cineon = Find<CCineonButtonView>(dialog, 'Cine', kName);
  settings.LoadFromClip(ref);
  info.LoadFromClip(ref);
  proxy.LoadFromClip(ref);
  range.LoadFromClip(ref);
  cineon.LoadFromClip(ref);
  // The dialog is built with both sections open, so only those recorded as folded need work here.
  for (bool proxySection : {false, true}) {
    if (!sections.folded[proxySection ? 1 : 0]) continue;
    LControl& triangle = proxySection ? proxyTriangle : clipTriangle;
    // Keeps the triangle from broadcasting while its value is set to 0, which stands for folded,
    // since the fold is done directly below.
    StStopBroadcasting quiet(&triangle);
    triangle.SetValue(0);
    FoldSection(dialog, sections, proxySection, true);
  }
  proxy.AddListener(&handler);
  range.AddListener(&handler);
  // What the controls said while the dialog was being filled is answered by nothing below.
  SInt32 shownFrame = ref.GetClip()->GetCurrentFrame();
  MessageT message;
  for (;;) {
    message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) break;
    // The sections follow their boxes every round: a box's message may be the one of a round
    // that the handler did not keep.
    for (bool proxySection : {false, true}) {
      const bool fold = (proxySection ? proxyTriangle : clipTriangle).GetValue() == 0;
      if (fold != sections.folded[proxySection ? 1 : 0])
        FoldSection(dialog, sections, proxySection, fold);
    }
    // An idle round or a triangle's message changes neither range nor proxy, so the thumbnail and
    // count work is skipped.
    if (message == msg_Nothing || message == 'TriC' || message == 'TriP') continue;
    proxy.CommitTypedScale();
    // The handler keeps the last message of a round only: a control's own message can hide the
    // range panel's 'RngV' or the proxy panel's 'PxSt' behind it, so the thumbnail (the first
    // frame to load) and the count follow every message.
    if (range.GetInFrame() != shownFrame) {
      shownFrame = range.GetInFrame();
      info.ShowThumbnail(ref, shownFrame);
    }
    {
      Clip& clip = *ref.GetClip();
      // The count depends on the proxy's frame size as well as on the range, so it is worked out
      // from the panels' present values, which the clip itself does not have yet.
      range.UpdateRamLoadable(
          ref, ProxyFrameRect(clip.GetFullFrameRect(), proxy.IsProxyOn(), proxy.GetMode(),
                              proxy.GetCropRect(), proxy.GetScale()));
    }
  }
  if (message != msg_OK) return false;
  Clip& clip = *ref.GetClip();
  ClipParams record;
  clip.GetSettings(record);
  // Copied before any panel writes, so that the comparison below can tell an OK without changes
  // from a real edit.
  const ClipParams before = record;
  info.StoreSettings(ref, record);
  proxy.StoreSettings(ref, record);
  range.StoreSettings(ref, record);
  settings.StoreSettings(ref, record);
  cineon.StoreSettings(ref, record);
  // Three outcomes: while media is being opened the record is applied with no undo step of its
  // own; otherwise a changed record becomes one step; an unchanged one posts nothing but still
  // broadcasts that settings were applied. All three return true, so Load Frames goes on to load.
  if (IsOpeningMedia())
    clip.ApplySettings(record);  // the clip's own opening step covers them
  else if (!ClipSettingsEqual(record, before))
    PostSettingsStep(clip, record, kName);
  else
    clip.BroadcastMessage(msg_ClipSettingsApplied, &clip);
  return true;
}

namespace {
// One flag for the whole program, set only through StOpeningMedia objects and read by the Load
// Clip dialog when OK is chosen.
bool gOpeningMedia = false;
}  // namespace

bool IsOpeningMedia() { return gOpeningMedia; }
// Remembers the earlier value so that scopes can nest: an inner one finds true and puts true back,
// and only the end of the outermost returns the flag to false. The destructor also does this when
// an exception leaves the scope.
StOpeningMedia::StOpeningMedia() : mWas(gOpeningMedia) { gOpeningMedia = true; }
StOpeningMedia::~StOpeningMedia() { gOpeningMedia = mWas; }
