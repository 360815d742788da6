#include "imageops/adjust/Adjust.h"

#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/FrameOps.h"
#include "pixel/colour/ColourTables.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {
constexpr SInt32 kTitleLevels = 154;              // "Levels Filter"
constexpr SInt32 kTitleBrightnessContrast = 155;  // "Brightness/Contrast"
}  // namespace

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

void ApplyLevelsTable(const GrPortPtr& port, const UInt8* table, SInt32 channel) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = port->GetRowBytes(), width = port->GetWidth();
  const SInt32 height = port->GetHeight();
  if (port->GetPixelDepth() != 32) {
    for (SInt32 y = 0; y < height; ++y)
      for (SInt32 x = 0; x < rowBytes; ++x)
        base[ptrdiff_t(y) * rowBytes + x] = table[base[ptrdiff_t(y) * rowBytes + x]];
    return;
  }
  const SInt32 first = channel == 0 ? 0 : channel == 4 ? 3 : 3 - channel;
  const SInt32 last = channel == 0 ? 2 : first;
  for (SInt32 y = 0; y < height; ++y) {
    UInt8* row = base + ptrdiff_t(y) * rowBytes;
    for (SInt32 x = 0; x < width; ++x)
      for (SInt32 b = first; b <= last; ++b) row[4 * x + b] = table[row[4 * x + b]];
  }
}

LevelsIter::LevelsIter(FilmCanvas* canvas, const colour::LevelsSettings* settings,
                       const bool* changed)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleLevels), false),
      mChanged(changed) {
  if (!settings || !changed) ThrowLException(kNilPointerError, "levels: no settings");
  for (int c = 0; c < kLevelsChannels; ++c)
    if (changed[c]) colour::BuildLevelsTable(settings[c], mTables[c]);
}

SInt16 LevelsIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  for (int c = 0; c < kLevelsChannels; ++c)
    if (mChanged[c]) ApplyLevelsTable(frame, mTables[c], c);
  return 0;
}

SInt16 LevelsCommand(FilmCanvas& canvas, const colour::LevelsSettings (&settings)[kLevelsChannels],
                     const bool (&changed)[kLevelsChannels]) {
  PostUndoFilmAction(canvas, kFilmUndoLevels);
  LevelsIter iter(&canvas, settings, changed);
  return iter.Run();
}

}  // namespace imageops
