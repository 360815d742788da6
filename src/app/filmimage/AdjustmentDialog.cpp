#include "app/filmimage/AdjustmentDialog.h"

#include "app/filmimage/FilmCanvasAdapter.h"
#include "imageops/adjust/Preview.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/text/EditFields.h"

bool RunAdjustmentDialog(ResID viewID, const AdjustmentSlider* rows, size_t count,
                         MessageT previewMessage, FilmClass& canvas,
                         void (*rule)(imageops::StPreviewFrame&, const std::vector<SInt32>&),
                         std::vector<SInt32>& values, const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  imageops::StPreviewFrame shown(film);
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(viewID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  const bool hasBox = previewMessage != 0;
  AdjustmentSliders controls(dialog, rows, count, hasBox ? kAdjustmentPreviewBox : 0,
                             previewMessage, hasBox,
                             {[&](const std::vector<SInt32>& v) {
                                rule(shown, v);
                                shown.Redraw();
                              },
                              [&] { shown.Restart(); }});
  LimitLEditField& first = controls.FirstField();
  first.SelectAll();
  LCommander::SwitchTarget(&first);
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      values = controls.Values();
      return true;
    }
  }
}
