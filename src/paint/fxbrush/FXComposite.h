// Compositing the coverage canvas: the per-pixel rules of FXEngineCompositeRect, exposed for the
// engine's tests. Colours are straight (not premultiplied), channels 0..255.
#pragma once

#include <cstdint>

#include "paint/fxbrush/FXGrain.h"

enum FXBlendMode : int32_t {
  kFXBlendNormal = 0,
#define FX_BLEND_MODE(number, Rule, name) kFXBlend##Rule = number,
#include "paint/fxbrush/FXBlendModes.inc"
#undef FX_BLEND_MODE
};

// The normal rule: c with alpha a (1..255) over d.
void FXOverPixel(const FXGrainColor& c, int32_t a, FXGrainColor& d);
// Blend mode 1..17 (any other value paints s itself) of s with alpha a (1..255) onto d.
void FXBlendPixel(int32_t mode, const FXGrainColor& s, int32_t a, FXGrainColor& d);
