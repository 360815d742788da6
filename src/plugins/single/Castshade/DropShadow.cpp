// Drop Shadow: grows the output at frame set-up, then renders the shadow under the layer.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/Castshade/ShadowRender.h"

namespace {

enum : int { kColor = 1, kOpacity, kDirection, kDistance, kSoftness };

// The notice follows the sentence after a carriage return in this effect.
constexpr const char* kDescription = "Adds a drop shadow to the image.\r" VISTREL_MAKER_NOTICE;
constexpr const frame::DeliverableInfo& kInfo = frame::Deliverable("Castshade");

PF_Err Declare(frame::ParamAdder& p) {
  if (PF_Err err = p.Color("Shadow Color", PF_Pixel{0, 0, 0, 0})) return err;
  if (PF_Err err = p.FixedSlider("Opacity", 0, 1, 0, 1, 0.5, 0, PF_ValueDisplayFlag_PERCENT))
    return err;
  if (PF_Err err = p.Angle("Direction", 130)) return err;
  if (PF_Err err = p.FixedSlider("Distance", 0, 4000, 0, 120, 10, 1)) return err;
  return p.FixedSlider("Softness", 0, 50, 0, 50, 2, 1);
}

shadow::ShadowSettings SettingsOf(PF_ParamList params) {
  return shadow::ShadowSettings{
      frame::ColorValue(params, kColor), frame::FixedValue(params, kOpacity),
      frame::AngleValue(params, kDirection), frame::FixedValue(params, kDistance),
      frame::FixedValue(params, kSoftness)};
}

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return frame::WriteAbout(in_data, out_data, kInfo, kDescription);
    case PF_Cmd_GLOBAL_SETUP:
      return frame::GlobalSetup(out_data, kInfo);
    case PF_Cmd_GLOBAL_SETDOWN:
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return frame::ParamsSetup(in_data, out_data, Declare);
    case PF_Cmd_FRAME_SETUP: {
      const PF_EffectWorld* input = frame::InputWorld(params);
      shadow::ExpandShadowFrame(in_data, out_data, SettingsOf(params), input->width, input->height);
      return PF_Err_NONE;
    }
    case PF_Cmd_RENDER:
      return shadow::RenderShadow(in_data, frame::InputWorld(params), output, SettingsOf(params));
    default:
      return PF_Err_NONE;
  }
}
