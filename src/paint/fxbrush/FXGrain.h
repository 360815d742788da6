// Grain rendering: a ribbon segment becomes cross lines of small round grains, each with a colour
// from the pattern images, deposited into the coverage canvas. Shared by the stroke renderer and
// the brush sample; the pieces are exposed for the engine's tests.
#pragma once

#include <cstdint>

#include "paint/fxbrush/FXEngineState.h"

// Straight colour channels 0..255.
struct FXGrainColor {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
  int32_t a = 0;
};

FXGrainColor FXColorFromArgb(uint32_t argb);
uint32_t FXArgbFromColor(const FXGrainColor& c);

// Texel at u, v (24.8 texel coordinates, u and v at least 0). alongU / acrossV pick the
// interpolation; an empty image reads as transparent black.
FXGrainColor FXSamplePattern(const FXImage& image, int32_t u, int32_t v, bool alongU, bool acrossV);
// Maps the texel's luminance onto black - c - white; alpha stays.
FXGrainColor FXTint(const FXGrainColor& texel, const FXGrainColor& c);

// x, y in 1/8 pixel, colour 0xAARRGGBB. Throws CxMemoryException when a tile cannot be had.
void FXDepositGrain(FXCanvas& canvas, int32_t x, int32_t y, uint32_t argb);

// Covers the segment with grain lines. The renderer's pattern u carries on from segment to
// segment; size (24.8) scales diffuse.
void RenderFXSegment(FXStrokeRenderer& r, const FXBrush& brush, const FXSegment& s, int32_t size,
                     FXCanvas& canvas);
