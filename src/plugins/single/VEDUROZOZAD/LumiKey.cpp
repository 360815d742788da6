// LumiKey: the host's luminance of each pixel, into alpha.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/keyer/HueKey.h"
#include "plugins/single/keyer/MatteRamp.h"

namespace {

enum : int { kMin = 1, kMax, kInvert, kMerge, kView };

constexpr const char* kDescription =
    VISTREL_ABOUT("LumiKey creates a matte based on the luminance values of an image.");

PF_Err Declare(frame::ParamAdder& p) {
  if (PF_Err err = p.Slider("Min", 0, 255, 0, 255, 100)) return err;
  if (PF_Err err = p.Slider("Max", 0, 255, 0, 255, 140)) return err;
  if (PF_Err err = p.Checkbox("Invert Matte", false)) return err;
  if (PF_Err err = p.Popup("Merge Matte", "None|Darker|Lighter", 3, 1)) return err;
  return p.Popup("View", "Comp|Matte|Source", 3, 1);
}

PF_Err RenderLumiKey(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  keyer::MatteRamp ramp;
  keyer::BuildMatteRamp(ramp, frame::SliderValue(params, kMin), frame::SliderValue(params, kMax));
  // Off by default: bright pixels become transparent.
  if (!frame::CheckboxValue(params, kInvert)) keyer::InvertMatteRamp(ramp);
  keyer::LumiKeyState state{in_data, &ramp, frame::PopupValue(params, kMerge),
                            frame::PopupValue(params, kView)};
  return frame::IterateOutput(in_data, frame::InputWorld(params), output, &state,
                              keyer::LumiKeyPixel);
}

constexpr frame::SimpleEffect kEffect{frame::Deliverable("VEDUROZOZAD"), kDescription, Declare,
                                      RenderLumiKey};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
