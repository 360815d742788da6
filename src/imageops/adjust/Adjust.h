// The colour adjustments run over a clip's in/out range: brightness and contrast.
#pragma once

#include "imageops/driver/ApplyChangeIter.h"

namespace imageops {

// Every byte of each frame (the matte byte too) through the brightness table, then the contrast
// table.
class BrightConIter : public ApplyChangeIter {
 public:
  BrightConIter(FilmCanvas* canvas, const UInt8* brightness, const UInt8* contrast);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;

 private:
  const UInt8* mBrightness;
  const UInt8* mContrast;
};

// Brightness -255..255, contrast -128..128, after the dialog; posts the film undo step.
SInt16 BrightnessContrastCommand(FilmCanvas& canvas, SInt16 brightness, SInt16 contrast);

}  // namespace imageops
