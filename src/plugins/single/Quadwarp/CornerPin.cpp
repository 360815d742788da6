// Corner Pin: the layer onto four corner points (or, inverted, back from them), with the
// Scrubbers control in the effect window.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/Quadwarp/QuadWarp.h"
#include "plugins/single/Quadwarp/Scrubbers.h"

#include <cstring>

namespace {

constexpr const frame::DeliverableInfo& kInfo = frame::Deliverable("Quadwarp");
constexpr const char* kDescription =
    "Warps a rectangular image to a convex quadrilateral (or the inverse). "
    "\r\r" VISTREL_MAKER_NOTICE;

PF_Err Declare(frame::ParamAdder& p) {
  using namespace quadwarp;
  if (PF_Err err = p.NoData("Scrubbers", PF_PUI_CONTROL, 256, 40, PF_ParamFlag_SUPERVISE))
    return err;
  PF_CustomUIInfo ui;
  // The structure is cleared first because only its events field is set before the host reads it.
  std::memset(&ui, 0, sizeof ui);
  ui.events = PF_CustomEFlag_EFFECT;
  PF_InData* in_data = p.InData();
  if (PF_Err err = in_data->inter.register_ui(in_data->effect_ref, &ui)) return err;
  // The four points must stay next to each other in this order, since LayerCorners finds them by
  // counting up from kTopLeft. Their defaults are 0 and 100 in 16.16.
  if (PF_Err err = p.Point("Top Left", 0, 0)) return err;
  if (PF_Err err = p.Point("Top Right", 100 << 16, 0)) return err;
  if (PF_Err err = p.Point("Bottom Left", 0, 100 << 16)) return err;
  if (PF_Err err = p.Point("Bottom Right", 100 << 16, 100 << 16)) return err;
  if (PF_Err err = p.FixedSlider("Perspective", 0, 1, 0, 1, 1, 1, PF_ValueDisplayFlag_PERCENT))
    return err;
  return p.Checkbox("", false, "Inverse");
}

// Converts the 16.16 points to doubles, x at even and y at odd places, and shifts them by an
// origin. A corner at x = -20.5 in a frame whose origin is 21 lands at 0.5 in the output.
quadwarp::Corners LayerCorners(PF_ParamList params, double ox, double oy) {
  quadwarp::Corners c;
  for (int i = 0; i < 4; ++i) {
    const PF_FixedPoint p = frame::PointValue(params, quadwarp::kTopLeft + i);
    c.v[2 * i] = p.x / 65536.0 + ox;
    c.v[2 * i + 1] = p.y / 65536.0 + oy;
  }
  return c;
}

PF_Err QuadwarpRender(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output) {
  const quadwarp::Corners corners =
      LayerCorners(params, in_data->output_origin_x, in_data->output_origin_y);
  // Low quality picks nearest-pixel sampling in both directions. The two warps take opposite
  // flags: the inverse wants true for best quality, the forward one true for draft.
  const bool draft = in_data->quality == PF_Quality_LO;
  const PF_EffectWorld* input = frame::InputWorld(params);
  if (frame::CheckboxValue(params, quadwarp::kInverse))
    return quadwarp::WarpQuadToRect(in_data, input, output, corners, !draft);
  return quadwarp::WarpRectToQuad(in_data, input, output, corners,
                                  frame::FixedValue(params, quadwarp::kPerspective) / 65536.0,
                                  draft);
}

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return frame::WriteAbout(in_data, out_data, kInfo, kDescription);
    case PF_Cmd_GLOBAL_SETUP:
      return frame::GlobalSetup(out_data, kInfo);
    case PF_Cmd_PARAMS_SETUP:
      return frame::ParamsSetup(in_data, out_data, Declare);
    // The corners go in unshifted here because this step is what derives the origin; the render
    // then adds the origin the host reports.
    case PF_Cmd_FRAME_SETUP:
      // Inverse keeps the input's size.
      if (!frame::CheckboxValue(params, quadwarp::kInverse))
        quadwarp::QuadFrameSetup(in_data, out_data, LayerCorners(params, 0, 0));
      return PF_Err_NONE;
    case PF_Cmd_RENDER:
      return QuadwarpRender(in_data, params, output);
    case PF_Cmd_EVENT:
      // The extra argument is read as event data for this command alone.
      return quadwarp::HandleScrubbersEvent(in_data, out_data, params, output,
                                            static_cast<PF_EventExtra*>(extra), nullptr);
    default:
      return PF_Err_NONE;
  }
}
