#include "app/filmimage/InterlaceDialog.h"

#include "app/filmimage/FilmDialogPanes.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/StDialogHandler.h"

using filmimage::FindPane;

bool RunInterlaceDialog(bool& merge, bool& lowerField, bool& interpolate,
                        const FilmImageContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(17521, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& split = FindPane<LRadioButton>(dialog, 'Splt');
  auto& merged = FindPane<LRadioButton>(dialog, 'Merg');
  auto& upper = FindPane<LRadioButton>(dialog, 'Oddf');
  auto& lower = FindPane<LRadioButton>(dialog, 'Evef');
  auto& conversion = FindPane<LPane>(dialog, 'ConV');
  auto& duplicate = FindPane<LRadioButton>(dialog, 'Dupf');
  auto& interpolated = FindPane<LRadioButton>(dialog, 'Intf');
  (merge ? merged : split).SetValue(1);
  (lowerField ? lower : upper).SetValue(1);
  (interpolate ? interpolated : duplicate).SetValue(1);
  // Merging keeps both fields: the conversion applies to splitting only.
  SInt32 shownMerge = -1;
  const auto followMode = [&] {
    if (merged.GetValue() == shownMerge) return;
    shownMerge = merged.GetValue();
    for (LPane* pane :
         {&conversion, static_cast<LPane*>(&duplicate), static_cast<LPane*>(&interpolated)})
      pane->SetEnabled(shownMerge == 0);
  };
  followMode();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    followMode();
    if (message == msg_OK) {
      merge = merged.GetValue() != 0;
      lowerField = lower.GetValue() != 0;
      interpolate = interpolated.GetValue() != 0;
      return true;
    }
  }
}
