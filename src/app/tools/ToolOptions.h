// The tool options every painting tool reads: opacity, blend mode and the brush. They live in
// program-wide slots that the application fills when it links the Tool Options palette; before
// that (and in tests) the getters answer fixed defaults.
#pragma once

#include "graphics/GraphicPort.h"
#include "pixel/dab/DabRecord.h"

class LControl;

struct ToolOptionSlots {
  LControl* opacity = nullptr;  // 0 to 100
  LControl* size = nullptr;     // brush size, 1 to 999
  LControl* mode = nullptr;     // the brush blend mode pop-up
};
// Also drops the brush tip made for the old slots (the application empties the slots before its
// palettes and ports go).
void SetToolOptionSlots(const ToolOptionSlots& slots);

SInt32 GetToolOpacity();  // 100 without the palette
void SetToolOpacity(SInt32 percent);
dab::BrushBlendMode GetBrushMode();  // Normal without the palette
SInt32 GetBrushSize();               // 1
SInt32 GetBrushFeather();            // 1
SInt32 GetBrushSpacing();            // percent; 1
// Size x spacing / 100, truncated, at least 1.
SInt32 GetDabSpacing();
// A round tip of the brush's size and feather; remade when either changes.
GrPortPtr GetBrushTip();

// The bucket's region test; fixed until the bucket's options pane is linked.
struct BucketOptions {
  bool rgb = true;  // per-channel tolerances, else hue, saturation and value
  bool antialias = false;
  SInt16 red = 32, green = 32, blue = 32;  // or hue degrees, saturation and value percent
};
BucketOptions GetBucketOptions();
// The gradient's shape: linear, else radial; linear until its options pane is linked.
bool IsGradientLinear();
