/*
 * Links the rows of slider, value view and number field in an adjustment dialog and turns their
 * messages into preview calls. The constructor finds the panes, sets ranges and start values and
 * then registers the listeners; after that ListenToMessage matches a message to the Preview box or
 * to a row. TakeSlider copies the slider's value into mValues, which show receives whole, in row
 * order. The rows hold plain pointers to the dialog's panes, so the dialog has to outlive their
 * use.
 */
#include "app/filmimage/AdjustmentSliders.h"

#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "ui/sliders/HorzSlider.h"
#include "ui/sliders/SliderValueView.h"
#include "ui/text/EditFields.h"

const AdjustmentSlider kBrightnessContrastSliders[2] = {
    {'svw1', 'sld1', 'edt1', 1313, -255, 255, 0},
    {'svw2', 'sld2', 'edt2', 1314, -128, 128, 0},
};
// Pane 3 is a slider here, so kAdjustmentPreviewBox cannot name a check box in this dialog.
const AdjustmentSlider kHueSaturationSliders[2] = {
    {'svw1', 3, 'edt1', 50343, 0, 200, 100},
    {'svw2', 4, 'edt2', 50344, -180, 180, 0},
};
// Message 1315 is the green slider here and the Preview box in Brightness/Contrast; the numbers
// need to be distinct only within one dialog.
const AdjustmentSlider kColorBalanceSliders[3] = {
    {'svw1', 'sld1', 'edt1', 1314, -128, 128, 0},
    {'svw2', 'sld2', 'edt2', 1315, -128, 128, 0},
    {'svw3', 'sld3', 'edt3', 1316, -128, 128, 0},
};

namespace {

template <typename Pane>
Pane& FindAdjustmentPane(LDialogBox& dialog, PaneIDT id) {
  // The cast gives null both for a missing pane and for one of another class, so one test covers
  // both.
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr)
    ThrowLException(-1, "adjustment dialog {}: pane {} missing or of another class",
                    SInt32(dialog.GetPaneID()), SInt32(id));
  return *pane;
}

}  // namespace

AdjustmentSliders::AdjustmentSliders(LDialogBox& dialog, const AdjustmentSlider* rows, size_t count,
                                     PaneIDT previewBox, MessageT previewMessage, bool grey,
                                     Preview preview)
    : mPreview(std::move(preview)) {
  // Every pane first, so that a layout missing one changes nothing.
  for (size_t i = 0; i < count; ++i)
    mRows.push_back(Row{rows[i], &FindAdjustmentPane<SliderValueView>(dialog, rows[i].view),
                        &FindAdjustmentPane<CXHorzSlider>(dialog, rows[i].slider),
                        &FindAdjustmentPane<LimitLEditField>(dialog, rows[i].field)});
  if (previewBox != 0) {
    mPreviewBox = &FindAdjustmentPane<LCheckBox>(dialog, previewBox);
    mPreviewMessage = previewMessage;
    mPreviewOn = false;
  }
  const RGBColor light{kAdjustmentSliderGrey, kAdjustmentSliderGrey, kAdjustmentSliderGrey};
  for (Row& row : mRows) {
    const AdjustmentSlider& s = row.layout;
    row.slider->SetLiveMessage(s.message);
    row.slider->SetValueRange(s.minimum, s.maximum);
    row.slider->SetValue(s.start);
    if (grey) row.slider->SetBackColor(light);
    row.field->SetLimits(s.minimum, s.maximum);
    row.field->SetValue(s.start);
    row.view->SetSlider(row.slider);
    row.view->SetEditField(row.field);
    row.view->SetRange(s.minimum, s.maximum);
    // The view hears both first: the field's text follows a drag, and a typed number has moved
    // the slider before the value is read from it.
    row.slider->AddListener(row.view);
    row.field->AddListener(row.view);
    row.slider->AddListener(this);
    row.field->AddListener(this);
    mValues.push_back(row.slider->GetValue());
  }
  if (mPreviewBox != nullptr) {
    mPreviewBox->SetValue(0);
    mPreviewBox->SetValueMessage(mPreviewMessage);
    mPreviewBox->AddListener(this);
  }
}

void AdjustmentSliders::TakeSlider(Row& row, size_t index) {
  const SInt32 value = row.slider->GetValue();
  // Slider and field can both report one change; the second report finds the value already kept
  // and draws nothing.
  if (value == mValues[index]) return;
  mValues[index] = value;
  if (mPreviewOn && mPreview.show) mPreview.show(mValues);
}

void AdjustmentSliders::ListenToMessage(MessageT message, void* param) {
  (void)param;
  // A dying broadcaster may be one of the panes, so nothing is read from them here.
  if (message == msg_BroadcasterDied) return;
  if (mPreviewBox != nullptr && message == mPreviewMessage) {
    const bool on = mPreviewBox->GetValue() != 0;
    if (on == mPreviewOn) return;
    mPreviewOn = on;
    if (on) {
      // Values changed while the box was off are already in mValues, so they show at once.
      if (mPreview.show) mPreview.show(mValues);
    } else if (mPreview.restore) {
      mPreview.restore();
    }
    return;
  }
  for (size_t i = 0; i < mRows.size(); ++i) {
    Row& row = mRows[i];
    // A row answers to two numbers: its slider's message and its field's pane ID.
    if (message == row.layout.message || message == MessageT(row.field->GetPaneID())) {
      TakeSlider(row, i);
      return;
    }
  }
}
