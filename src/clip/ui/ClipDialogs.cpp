#include "clip/ui/ClipDialogs.h"

#include <memory>

#include "app/project/ProjectActions.h"
#include "app/undo/UndoCommander.h"
#include "clip/ui/ClipPanels.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"

namespace {

template <class T>
T& Find(LDialogBox& dialog, PaneIDT id, const char* name) {
  auto* pane = dynamic_cast<T*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "{} dialog: pane {} missing or of another class", name, id);
  return *pane;
}

MessageT RunUntilClosed(StDialogHandler& handler) {
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}

bool HasUndoCommander() {
  for (LCommander* c = LCommander::GetTarget(); c != nullptr; c = c->GetSuperCommander())
    if (dynamic_cast<CUndoCommander*>(c) != nullptr) return true;
  return GetFallbackUndoCommander() != nullptr;
}

}  // namespace

bool RunNewClipDialog(ClipRef& out, LCommander* superCommander) {
  try {
    StDialogHandler handler(kNewClipDialogID, superCommander);
    auto& panel = Find<CNewClipSettingsView>(*handler.GetDialog(), 'ClpS', "New Clip");
    if (RunUntilClosed(handler) != msg_OK) return false;
    panel.CreateClip(out);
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
  settings.LoadFromClip(ref);
  info.LoadFromClip(ref);
  if (RunUntilClosed(handler) != msg_OK) return false;
  Clip& clip = *ref.GetClip();
  ClipParams record;
  clip.GetSettings(record);
  settings.StoreSettings(ref, record);
  info.StoreSettings(ref, record);
  auto action = std::make_unique<ClipSettingsAction>(clip, record);
  // Once a commander takes the step it owns it, also when performing it throws.
  if (!HasUndoCommander()) ThrowLException(-1, "Clip Settings: no commander takes undo steps");
  PostUndoAction(action.release());
  return true;
}
