#include "imageops/adjust/Adjust.h"

#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/FrameOps.h"
#include "pixel/colour/ColourTables.h"

namespace imageops {

namespace {
constexpr SInt32 kTitleBrightnessContrast = 155;  // "Brightness/Contrast"
}

BrightConIter::BrightConIter(FilmCanvas* canvas, const UInt8* brightness, const UInt8* contrast)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleBrightnessContrast),
                      false),
      mBrightness(brightness),
      mContrast(contrast) {}

SInt16 BrightConIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  ApplyLookupTable8(frame, mBrightness);
  ApplyLookupTable8(frame, mContrast);
  return 0;
}

SInt16 BrightnessContrastCommand(FilmCanvas& canvas, SInt16 brightness, SInt16 contrast) {
  colour::ByteTable bright, steep;
  colour::BuildBrightnessTable(bright, brightness);
  colour::IdentityTable(steep);
  colour::BuildContrastTable(steep, contrast);
  PostUndoFilmAction(canvas, kFilmUndoBrightContrast);
  BrightConIter iter(&canvas, bright, steep);
  return iter.Run();
}

}  // namespace imageops
