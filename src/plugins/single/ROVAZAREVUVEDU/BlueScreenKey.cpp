// BlueScreen Key: blue against red, into alpha.
#include "plugins/single/keyer/ScreenKeyEffect.h"

namespace {

// A named array, because a string literal cannot itself be a template argument of
// DeclareScreenKeyParams.
constexpr char kSpillName[] = "Suppress Blue Spill";
constexpr const char* kDescription = VISTREL_ABOUT(
    "The BlueScreen keyer compares the blue channel to the red and green channels, and creates a "
    "matte based on the "
    "differences of these channels.");

// Supplies only the per-pixel function; the shared keyer does the rendering with it.
PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  return keyer::RenderScreenKey(in_data, params, output, keyer::BlueScreenKeyPixel, false);
}

// Ties the description, parameter declaration and Render together for frame::Dispatch.
constexpr frame::SimpleEffect kEffect{frame::Deliverable("ROVAZAREVUVEDU"), kDescription,
                                      keyer::DeclareScreenKeyParams<kSpillName>, Render};

}  // namespace

// The host's entry point; its last argument is ignored.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
