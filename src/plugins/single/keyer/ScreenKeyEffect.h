// The command switch and parameters the two screen keyers share; each deliverable instantiates it
// with its own row, spill name, per-pixel function and area rule.
#pragma once

#include "plugins/frame/EffectFrame.h"
#include "plugins/single/keyer/MatteRamp.h"
#include "plugins/single/keyer/ScreenKey.h"

namespace keyer {

enum : int { kMin = 1, kMax, kSpill, kInvert, kMerge, kView };

constexpr const char* kMergeItems = "None|Darker|Lighter";
constexpr const char* kViewItems = "Comp|Matte|Source";

template <const char* SpillName>
PF_Err DeclareScreenKeyParams(frame::ParamAdder& p) {
  if (PF_Err err = p.Slider("Min", 0, 255, 0, 255, 50)) return err;
  if (PF_Err err = p.Slider("Max", 0, 255, 0, 255, 100)) return err;
  if (PF_Err err = p.Checkbox(SpillName, true, "")) return err;
  if (PF_Err err = p.Checkbox("Invert Matte", false, "")) return err;
  if (PF_Err err = p.Popup("Merge Matte", kMergeItems, 3, 1)) return err;
  return p.Popup("View", kViewItems, 3, 1);
}

// useExtent: iterate over the output's extent_hint (GreenScreen) or the whole output (BlueScreen).
inline PF_Err RenderScreenKey(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output,
                              PF_IteratePixelFunc fn, bool useExtent) {
  MatteRamp ramp;
  BuildMatteRamp(ramp, frame::SliderValue(params, kMin), frame::SliderValue(params, kMax));
  // Off by default, so a strong key makes a transparent pixel.
  if (!frame::CheckboxValue(params, kInvert)) InvertMatteRamp(ramp);
  KeyerRenderState state{&ramp, frame::CheckboxValue(params, kSpill) ? 1 : 0,
                         frame::PopupValue(params, kMerge), frame::PopupValue(params, kView)};
  const PF_Rect& extent = output->extent_hint;
  return in_data->utils->iterate(in_data, 0, extent.bottom - extent.top, frame::InputWorld(params),
                                 useExtent ? &output->extent_hint : nullptr, &state, fn, output);
}

}  // namespace keyer
