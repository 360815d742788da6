/*
 * Edits a CineonSettings in place through a modal dialog. The panes are looked up first, then
 * filled from the settings, and the message loop runs until OK or Cancel. The settings are written
 * only after OK, so leaving by Cancel or by a missing pane's exception keeps them as they were.
 */
#include "app/core/CineonDialogs.h"

#include <cstdio>
#include <string>

#include "app/base/PStrings.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/CompressionSettingsDialog.h"
#include "app/core/SmallDialogs.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/text/EditFields.h"

namespace {

template <typename Pane>
Pane& FindCineonPane(LDialogBox& dialog, PaneIDT id) {
  // The cast gives null both for a pane that is absent and for one of another class, so one test
  // covers both.
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1);
  return *pane;
}

void SetFieldText(LPane& field, const std::string& text) {
  Str255 p;
  StdStringToPStr(text, p);
  field.SetDescriptor(p);
}

// The references are shown as whole numbers, truncated as the fields hold them.
void SetFieldWhole(LPane& field, float value) {
  SetFieldText(field, std::to_string(SInt32(value)));
}

float FieldWhole(const LPane& field) {
  Str255 text;
  field.GetDescriptor(text);
  return float(ParseFieldInteger(text));
}

}  // namespace

bool RunCineonOutputDialog(CineonSettings& settings, LCommander* superCommander) {
  StKeepTarget keep;
  StDialogHandler handler(kCineonOutputDialogID, superCommander != nullptr
                                                     ? superCommander
                                                     : static_cast<LCommander*>(GetZoetropeApp()));
  LDialogBox& dialog = *handler.GetDialog();
  auto& black = FindCineonPane<LEditText>(dialog, 'BKrf');
  auto& white = FindCineonPane<LEditText>(dialog, 'WTrf');
  auto& soft = FindCineonPane<LEditText>(dialog, 'Sclp');
  auto& gamma = FindCineonPane<CFloatEditField>(dialog, 'Dgam');
  auto& values = FindCineonPane<LRadioButton>(dialog, 'VALr');
  auto& scale = FindCineonPane<LRadioButton>(dialog, 'SCLr');
  SetFieldWhole(black, settings.blackRef);
  SetFieldWhole(white, settings.whiteRef);
  SetFieldWhole(soft, settings.softClip);
  char text[32];
  // The settings hold gamma as a percentage and the field shows the factor: 60 appears as
  // "0.6000", and OK multiplies it by 100 again.
  std::snprintf(text, sizeof text, "%.4f", double(settings.gammaPercent) * 0.01);
  SetFieldText(gamma, text);
  values.SetValue(settings.scaleOnly ? 0 : 1);
  scale.SetValue(settings.scaleOnly ? 1 : 0);
  // Opened straight after the system's save dialog, which the program's window layers do not
  // know: in front, so the keys reach it.
  RaiseAboveSystemDialogs(dialog);
  black.SelectAll();
  LCommander::SwitchTarget(&black);
  // Messages other than OK and Cancel just go round again; the fields keep their state in the
  // panes until they are read below.
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
  }
  // Fields are read back as whole numbers, so a reference of 95.7 is shown as 95 and becomes 95 on
  // OK even when the user left it alone.
  settings.blackRef = FieldWhole(black);
  settings.whiteRef = FieldWhole(white);
  settings.softClip = FieldWhole(soft);
  float g = 1.0f;
  gamma.GetFloatValue(g);
  settings.gammaPercent = g * 100.0f;
  // A gamma of 0 would leave the curve flat: it stands for 1.00 here.
  if (settings.gammaPercent == 0.0f) settings.gammaPercent = 100.0f;
  // Only 'SCLr' is read: the two radio buttons were set as opposites above.
  settings.scaleOnly = scale.GetValue() != 0 ? 1 : 0;
  return true;
}
