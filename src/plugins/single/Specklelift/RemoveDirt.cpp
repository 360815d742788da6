// Remove Dirt: repairs pixels of a known dirt colour from the clean pixels around them.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/Specklelift/DirtRender.h"

namespace {

// Numbering starts at 1 because parameter 0 is the input layer; the order must match the calls in
// Declare.
enum : int { kDirtColor = 1, kTolerance, kRadius, kBlend };

// The notice follows the sentence after a carriage return in this effect.
constexpr const char* kDescription =
    "Removes dirt from a frame specified by a color and tolerance.\r" VISTREL_MAKER_NOTICE;

// Stops at the first parameter that fails and returns its error.
PF_Err Declare(frame::ParamAdder& p) {
  if (PF_Err err = p.Color("Dirt Color", PF_Pixel{0, 0, 0, 0})) return err;
  if (PF_Err err = p.FixedSlider("Tolerance", 0, 1, 0, 1, 0, 0, PF_ValueDisplayFlag_PERCENT))
    return err;
  if (PF_Err err = p.FixedSlider("Radius", 1, 128, 1, 128, 1, 1)) return err;
  // The popup's order must agree with kBlendCurrent = 1 and kBlendPrevious = 2, as the value is
  // passed on untranslated.
  return p.Popup("Blend", "Current Frame|Previous Frame", 2, 1);
}

PF_Err RenderDirtRemoval(PF_InData* in_data, PF_OutData*, PF_ParamList params,
                         PF_EffectWorld* output) {
  // Initialised by position, so the values must keep the order of the DirtSettings fields.
  const dirt::DirtSettings settings{
      frame::ColorValue(params, kDirtColor), frame::FixedValue(params, kTolerance),
      frame::FixedValue(params, kRadius), frame::PopupValue(params, kBlend)};
  // The dirt:: prefix is needed, as this function has the same name.
  return dirt::RenderDirtRemoval(in_data, frame::InputWorld(params), output, settings);
}

constexpr frame::SimpleEffect kEffect{frame::Deliverable("Specklelift"), kDescription, Declare,
                                      RenderDirtRemoval};

}  // namespace

// Hands each command to the shared dispatcher, which works from kEffect.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
