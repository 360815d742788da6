// The colour adjustments run over a clip's in/out range: levels, brightness and contrast.
#pragma once

#include "imageops/driver/ApplyChangeIter.h"
#include "pixel/colour/ColorMatrix.h"
#include "pixel/colour/ColourTables.h"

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

// Levels channels: 0 RGB, 1 red, 2 green, 3 blue, 4 matte, at the byte places of a 'BGRA' port.
constexpr int kLevelsChannels = 5;
// A 32-bit port: channel 0 maps bytes 0 to 2, 1 to 3 byte 3 - channel, 4 byte 3; any other depth
// every byte of the rows, whatever the channel.
void ApplyLevelsTable(const GrPortPtr& port, const UInt8* table, SInt32 channel);

// The table of every flagged channel applied in channel order.
class LevelsIter : public ApplyChangeIter {
 public:
  // 'nilP' for a null settings or flags pointer.
  LevelsIter(FilmCanvas* canvas, const colour::LevelsSettings* settings, const bool* changed);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;

 private:
  const bool* mChanged;
  colour::ByteTable mTables[kLevelsChannels];
};

// After the dialog: posts the film undo step, then runs.
SInt16 LevelsCommand(FilmCanvas& canvas, const colour::LevelsSettings (&settings)[kLevelsChannels],
                     const bool (&changed)[kLevelsChannels]);

// The levels dialog's gamma slider, positions 0..200 on a log scale for gamma 0.10..10.00 (the
// settings keep gamma x 100): trunc(100 x 10^((s - 100) x 0.01)) and back trunc(100 x
// log10(g x 0.01) + 100). Out-of-range arguments are held to the slider's and the field's ranges.
SInt16 LevelsGammaAtSlider(SInt32 position);
SInt32 LevelsSliderAtGamma(SInt32 gamma);

// The levels dialog's gamma: a value typed, loaded or remembered is kept as it is, and the slider
// only shows it at the position below it; a position's own gamma may lie a little lower (1.99 sits
// at 129, whose gamma is 1.94), so the settings are never read back from the slider except when
// the user moved it.
class LevelsGammaControl {
 public:
  // Gamma x 100, held to 10..1000 (0.10 to 10.00).
  void Take(SInt32 gamma);
  // The user moved the slider: its position's gamma.
  void SliderMoved(SInt32 position);
  SInt16 Gamma() const { return mGamma; }
  SInt32 SliderPosition() const { return LevelsSliderAtGamma(mGamma); }

 private:
  SInt16 mGamma = 100;
};

// The input thumbs may not cross: the black one moved above the stored white takes both to the
// white, the white one moved below the stored black takes both to the black. `black` and `white`
// are the thumbs' new values; true when they were changed.
bool ConstrainLevelsInput(const colour::LevelsSettings& stored, bool blackMoved, SInt32& black,
                          SInt32& white);

// Red, green and blue of every pixel of a 32-bit port through the matrix; alpha kept.
void ApplyColorMatrix(const GrPortPtr& port, const colour::ColorMatrix& matrix);

// The hue and saturation matrix on each frame; inside the selection, through its mask, when the
// canvas held one at construction.
class HueSatIter : public ApplyChangeIter {
 public:
  HueSatIter(FilmCanvas* canvas, int32_t saturationPercent, int32_t hueDegrees);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) override;

 private:
  colour::ColorMatrix mMatrix;
  bool mThroughSelection;
  GrPortPtr mTemporary;
};

// Saturation 0..200 percent, hue 0..359 degrees (a negative hue is taken plus 360).
SInt16 HueSaturationCommand(FilmCanvas& canvas, int32_t saturationPercent, int32_t hueDegrees);

// Red, green and blue tables of entry i = i + offset, clamped: 768 bytes.
void FillColorBalanceTables(UInt8 (&tables)[768], SInt32 red, SInt32 green, SInt32 blue);

// Red, green and blue of each frame through the offset tables; inside the selection, through its
// mask, when the canvas held one at construction.
class ColorBalanceIter : public ApplyChangeIter {
 public:
  ColorBalanceIter(FilmCanvas* canvas, SInt32 red, SInt32 green, SInt32 blue);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) override;

 private:
  UInt8 mTables[768];
  bool mThroughSelection;
  GrPortPtr mTemporary;
};

// Offsets -128..128 each, after the dialog; posts the film undo step.
SInt16 ColorBalanceCommand(FilmCanvas& canvas, SInt32 red, SInt32 green, SInt32 blue);

}  // namespace imageops
