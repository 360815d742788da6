// Difference Matte: the layer against a clean plate, the difference into alpha.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/VOZODIVOVIRAREREDAR/DifferenceRender.h"

namespace {

enum : int { kMode = 1, kMinTol, kMaxTol, kLayer, kInvert, kMerge, kView };

constexpr const char* kDescription = VISTREL_ABOUT("Create a matte using DifferenceMatte.");

PF_Err Declare(frame::ParamAdder& p) {
  if (PF_Err err = p.Popup("Diff Mode", "RGB|HSV", 2, 1)) return err;
  if (PF_Err err = p.Slider("Min Tolerance", 0, 255, 0, 255, 100)) return err;
  if (PF_Err err = p.Slider("Max Tolerance", 0, 255, 0, 255, 140)) return err;
  if (PF_Err err = p.Layer("Layer to Match", 0)) return err;
  if (PF_Err err = p.Checkbox("Invert Matte", false)) return err;
  if (PF_Err err = p.Popup("Merge Matte", "None|Darker|Lighter", 3, 1)) return err;
  return p.Popup("View", "Comp|Matte|Source|Reference", 4, 1);
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  const keyer::DifferenceSettings settings{
      frame::PopupValue(params, kMode),    frame::SliderValue(params, kMinTol),
      frame::SliderValue(params, kMaxTol), frame::CheckboxValue(params, kInvert),
      frame::PopupValue(params, kMerge),   frame::PopupValue(params, kView)};
  return keyer::RenderDifferenceMatte(in_data, frame::InputWorld(params), output, settings);
}

constexpr frame::SimpleEffect kEffect{frame::Deliverable("VOZODIVOVIRAREREDAR"), kDescription,
                                      Declare, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
