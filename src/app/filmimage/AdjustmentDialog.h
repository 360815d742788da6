// The adjustment dialogs (Brightness/Contrast, Hue/Saturation, Color Balance - RGB): a slider and
// a field per setting, each opening at its row's start, previewed on the canvas through a copy of
// the current frame that the clip shows while the dialog is open (while the Preview box is on,
// where the dialog has one).
#pragma once

#include <cstddef>
#include <vector>

#include "app/filmimage/AdjustmentSliders.h"
#include "app/filmimage/FilmImageContext.h"

class FilmClass;
namespace imageops {
class StPreviewFrame;
}

// True on OK with the sliders' values in `values`.
bool RunAdjustmentDialog(ResID viewID, const AdjustmentSlider* rows, size_t count,
                         MessageT previewMessage, FilmClass& canvas,
                         void (*rule)(imageops::StPreviewFrame&, const std::vector<SInt32>&),
                         std::vector<SInt32>& values, const FilmImageContext& context);
