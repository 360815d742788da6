/*
 * Lists the titles of the open films in a pop-up, runs the dialog until OK or Cancel, and on OK
 * hands the chosen 1-based item back through the selection.
 */
#include "app/filmimage/SecondEffectSourceDialog.h"

#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "viewers/clip/ClipView.h"

bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views,
                              const FilmImageContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kSecondEffectSourceDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto* clips = dynamic_cast<LPopupButton*>(dialog.FindPaneByID('FPop'));
  if (clips == nullptr) ThrowLException(kGenericError, "second effect source: no pop-up 'FPop'");
  Str255 name;
  for (FilmClass* view : views) {
    // A view without a window keeps this empty title and is still appended. Skipping it would
    // shift the items after it, and item n must stay views[n - 1].
    name[0] = 0;
    if (LWindow* window = view->GetWindow()) window->GetDescriptor(name);
    clips->AppendItem(name);
  }
  clips->SetValue(selection);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK) {
      selection = clips->GetValue();
      return true;
    }
    if (message == msg_Cancel) return false;  // "None"
  }
}
