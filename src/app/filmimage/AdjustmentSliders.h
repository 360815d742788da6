// The sliders of the adjustment dialogs (Brightness/Contrast, Hue/Saturation, Color Balance - RGB)
// and their preview on the canvas. Each setting is a row of three panes inside a value view: the
// slider, its number field and the view that keeps the two in step. The controls hold the values,
// a Preview box (where the dialog has one) switches the preview, and the owner's two functions
// show it:
//
//   slider dragged ---> value view ---> field shows the value
//                  \--> controls: value kept; with the preview on, Show(values)
//   field typed ------> value view ---> slider moved quietly
//                  \--> controls (after the view): the slider's value kept; Show(values)
//   Preview box ------> controls: on, Show(values); off, Restore()
//
// The value view moves the slider without its broadcasting, so the controls hear the field too,
// after the view, and read the value from the slider it has set.
#pragma once

#include <functional>
#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"

class CXHorzSlider;
class LDialogBox;
class LimitLEditField;
class SliderValueView;

// One setting of an adjustment dialog: its panes, the slider's message, its range and the value
// the dialog opens at.
struct AdjustmentSlider {
  PaneIDT view, slider, field;
  MessageT message;
  SInt32 minimum, maximum, start;
};

// The dialogs' rows: brightness -255..255 and contrast -128..128 (view 6003); saturation 0..200
// percent from 100 and hue -180..180 degrees (view 5044); the red, green and blue offsets
// -128..128 (view 21008). Every dialog opens at these values; none is remembered.
extern const AdjustmentSlider kBrightnessContrastSliders[2];
extern const AdjustmentSlider kHueSaturationSliders[2];
extern const AdjustmentSlider kColorBalanceSliders[3];
// The Preview boxes: pane 3 of views 6003 and 21008.
constexpr PaneIDT kAdjustmentPreviewBox = 3;
constexpr MessageT kBrightnessContrastPreviewMessage = 1315;
constexpr MessageT kColorBalancePreviewMessage = 1317;
// The sliders' track colour where the dialog sets one (light grey).
constexpr UInt16 kAdjustmentSliderGrey = 0xDDDD;

class AdjustmentSliders : public LListener {
 public:
  struct Preview {
    // Rewrites the preview from the unchanged frame for the values and draws it.
    std::function<void(const std::vector<SInt32>& values)> show;
    // The preview back to the unchanged frame, drawn.
    std::function<void()> restore;
  };

  // Finds and links each row's panes (LException -1 for one missing or of another class): the
  // slider and the field get the row's range, the slider its start value (and the grey track
  // when `grey`). `previewBox` 0: no box, the preview always on; else the box (its message set to
  // `previewMessage`) starts off. Nothing is shown until a value or the box changes.
  AdjustmentSliders(LDialogBox& dialog, const AdjustmentSlider* rows, size_t count,
                    PaneIDT previewBox, MessageT previewMessage, bool grey, Preview preview);
  AdjustmentSliders(const AdjustmentSliders&) = delete;
  AdjustmentSliders& operator=(const AdjustmentSliders&) = delete;

  const std::vector<SInt32>& Values() const { return mValues; }
  bool IsPreviewOn() const { return mPreviewOn; }
  // The first row's field, for the keyboard at opening.
  LimitLEditField& FirstField() const { return *mRows.front().field; }

  void ListenToMessage(MessageT message, void* param) override;

 private:
  struct Row {
    AdjustmentSlider layout;
    SliderValueView* view;
    CXHorzSlider* slider;
    LimitLEditField* field;
  };

  // The row's slider value into the values; a change shows itself while the preview is on.
  void TakeSlider(Row& row, size_t index);

  std::vector<Row> mRows;
  std::vector<SInt32> mValues;
  LControl* mPreviewBox = nullptr;
  MessageT mPreviewMessage = 0;
  bool mPreviewOn = true;
  Preview mPreview;
};
