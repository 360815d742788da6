// ColorKey: the distance of each pixel's hue from the key colour's, into alpha.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/keyer/HueKey.h"
#include "plugins/single/keyer/MatteRamp.h"

namespace {

enum : int { kColor = 1, kMin, kMax, kInvert, kMerge, kView };

constexpr const char* kDescription = VISTREL_ABOUT(
    "The Color Key filter allows you to create a matte by keying out all the pixels in your clip "
    "that are similar to "
    "a specified color.");

PF_Err Declare(frame::ParamAdder& p) {
  if (PF_Err err = p.Color("Color", PF_Pixel{255, 0, 0, 255})) return err;
  if (PF_Err err = p.Slider("Min", 0, 255, 0, 255, 0)) return err;
  if (PF_Err err = p.Slider("Max", 0, 255, 0, 255, 32)) return err;
  if (PF_Err err = p.Checkbox("Invert Matte", false)) return err;
  if (PF_Err err = p.Popup("Merge Matte", "None|Darker|Lighter", 3, 1)) return err;
  return p.Popup("View", "Comp|Matte|Source", 3, 1);
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  keyer::MatteRamp ramp;
  keyer::BuildMatteRamp(ramp, frame::SliderValue(params, kMin), frame::SliderValue(params, kMax));
  // Unlike the other keyers, ColorKey inverts when the switch is on: by default pixels near the
  // key hue (distance 0) become transparent.
  if (frame::CheckboxValue(params, kInvert)) keyer::InvertMatteRamp(ramp);
  keyer::ColorKeyState state{in_data, &ramp, frame::PopupValue(params, kMerge),
                             frame::PopupValue(params, kView),
                             keyer::KeyHueOf(in_data, frame::ColorValue(params, kColor))};
  return frame::IterateOutput(in_data, frame::InputWorld(params), output, &state,
                              keyer::ColorKeyPixel);
}

constexpr frame::SimpleEffect kEffect{frame::Deliverable("DARODAVEVEVA"), kDescription, Declare,
                                      Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
