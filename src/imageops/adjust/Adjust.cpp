#include "imageops/adjust/Adjust.h"

#include <algorithm>
#include <cmath>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/FrameOps.h"
#include "imageops/masks/MaskOps.h"
#include "pixel/colour/ColourTables.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {
constexpr SInt32 kTitleLevels = 154;              // "Levels Filter"
constexpr SInt32 kTitleBrightnessContrast = 155;  // "Brightness/Contrast"
constexpr SInt32 kTitleHueSat = 337;              // "Adjust Hue/Sat"
constexpr SInt32 kTitleColorBalance = 163;        // "Color Balance - RGB"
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

// pow and log10 differ in the last bit between the C libraries; the nudge keeps an exact result
// (10, 100, 1000; 0, 100, 200) from truncating to the integer below on one build only.
constexpr double kLastBitNudge = 1e-9;

SInt16 LevelsGammaAtSlider(SInt32 position) {
  const SInt32 s = std::clamp<SInt32>(position, 0, 200);
  return SInt16(100.0 * std::pow(10.0, double(s - 100) * 0.01) + kLastBitNudge);
}

SInt32 LevelsSliderAtGamma(SInt32 gamma) {
  const SInt32 g = std::clamp<SInt32>(gamma, 10, 1000);
  const double s = 100.0 * std::log10(double(g) * 0.01) + 100.0;
  return SInt32(s + (s < 0 ? -kLastBitNudge : kLastBitNudge));
}

void LevelsGammaControl::Take(SInt32 gamma) {
  mGamma = SInt16(std::clamp<SInt32>(gamma, 10, 1000));
}

void LevelsGammaControl::SliderMoved(SInt32 position) { mGamma = LevelsGammaAtSlider(position); }

bool ConstrainLevelsInput(const colour::LevelsSettings& stored, bool blackMoved, SInt32& black,
                          SInt32& white) {
  if (blackMoved && black > stored.inputWhite) {
    black = white = stored.inputWhite;
    return true;
  }
  if (!blackMoved && white < stored.inputBlack) {
    black = white = stored.inputBlack;
    return true;
  }
  return false;
}

SInt16 LevelsCommand(FilmCanvas& canvas, const colour::LevelsSettings (&settings)[kLevelsChannels],
                     const bool (&changed)[kLevelsChannels]) {
  PostUndoFilmAction(canvas, kFilmUndoLevels);
  LevelsIter iter(&canvas, settings, changed);
  return iter.Run();
}

void ApplyColorMatrix(const GrPortPtr& port, const colour::ColorMatrix& matrix) {
  if (port->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "hue and saturation: a port of {} bits, 32 needed",
                    port->GetPixelDepth());
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 y = 0; y < port->GetHeight(); ++y)
    colour::ApplyColorMatrixToRow(base + ptrdiff_t(y) * port->GetRowBytes(), matrix,
                                  port->GetWidth());
}

HueSatIter::HueSatIter(FilmCanvas* canvas, int32_t saturationPercent, int32_t hueDegrees)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleHueSat), true),
      mMatrix(colour::HueSaturationMatrix(saturationPercent, hueDegrees)),
      mThroughSelection(canvas->HasSelection()) {}

SInt16 HueSatIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  if (!mThroughSelection || !mask) {
    ApplyColorMatrix(frame, mMatrix);
    return 0;
  }
  const Rect r = GetMaskBounds(mask, 254);
  if (!mTemporary) mTemporary = GetClip().NewFramePort(kPixelFormatBGRA);
  if (!mTemporary) ThrowLException(kNilPointerError, "hue and saturation: no temporary port");
  CopyGrPort(frame, mTemporary);
  ApplyColorMatrix(mTemporary, mMatrix);
  ApplyFilterThroughMask(mTemporary, mask, frame, &r, &r, &r);
  return 0;
}

SInt16 HueSaturationCommand(FilmCanvas& canvas, int32_t saturationPercent, int32_t hueDegrees) {
  if (hueDegrees < 0) hueDegrees += 360;
  PostUndoFilmAction(canvas, kFilmUndoHueSat);
  HueSatIter iter(&canvas, saturationPercent, hueDegrees);
  return iter.Run();
}

void FillColorBalanceTables(UInt8 (&tables)[768], SInt32 red, SInt32 green, SInt32 blue) {
  const SInt32 offsets[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) tables[c * 256 + i] = UInt8(std::clamp(i + offsets[c], 0, 255));
}

ColorBalanceIter::ColorBalanceIter(FilmCanvas* canvas, SInt32 red, SInt32 green, SInt32 blue)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleColorBalance),
                      canvas && canvas->HasSelection()),
      mThroughSelection(canvas->HasSelection()) {
  FillColorBalanceTables(mTables, red, green, blue);
}

SInt16 ColorBalanceIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  if (!mThroughSelection || !mask) {
    CopyThroughRGBLookupTables(frame, frame, mTables);
    return 0;
  }
  if (!mTemporary) mTemporary = GetClip().NewFramePort(kPixelFormatBGRA);
  if (!mTemporary) ThrowLException(kNilPointerError, "color balance: no temporary port");
  const Rect r = GetMaskBounds(mask, 254);
  CopyThroughRGBLookupTables(frame, mTemporary, mTables);
  ApplyFilterThroughMask(mTemporary, mask, frame, &r, &r, &r);
  return 0;
}

SInt16 ColorBalanceCommand(FilmCanvas& canvas, SInt32 red, SInt32 green, SInt32 blue) {
  PostUndoFilmAction(canvas, kFilmUndoColorBalance);
  ColorBalanceIter iter(&canvas, red, green, blue);
  return iter.Run();
}

}  // namespace imageops
