/*
 * Runs two pairs of radio buttons as a modal dialog. The caller's flags set the buttons first and
 * are written back only on OK, so a cancel leaves them as they came in.
 */
#include "app/filmimage/FieldBlendingDialog.h"

#include "app/filmimage/FilmDialogPanes.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"

using filmimage::FindPane;

bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate, const FilmImageContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(17520, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& upper = FindPane<LRadioButton>(dialog, 'Oddf');
  auto& lower = FindPane<LRadioButton>(dialog, 'Evef');
  auto& duplicate = FindPane<LRadioButton>(dialog, 'Dupf');
  auto& interpolated = FindPane<LRadioButton>(dialog, 'Intf');
  (lowerField ? lower : upper).SetValue(1);
  (interpolate ? interpolated : duplicate).SetValue(1);
  // Messages other than Cancel and OK go round again; the buttons are read while the handler still
  // holds the dialog.
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      lowerField = lower.GetValue() != 0;
      interpolate = interpolated.GetValue() != 0;
      return true;
    }
  }
}
