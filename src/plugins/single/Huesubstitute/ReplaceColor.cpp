// Replace Color: select the colours near a key colour, then recolour, key or show the selection.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/Huesubstitute/RecolorRender.h"

namespace {

// The values follow the order in which DeclareRecolorParams adds the controls, with kBlend for the
// one from BlendWithOriginal. A control inserted in one place has to be inserted in the other, or
// Render reads its neighbour's value.
enum : int {
  kView = 1,
  kKeySelection,
  kKeyColor,
  kHueTol,
  kLightTol,
  kSatTol,
  kSoftness,
  kInvert,
  kHueTransform,
  kLightTransform,
  kSatTransform,
  kBlend
};
// Popup values count from 1, so 2 is the second item, the mask.
enum : int32_t { kViewMask = 2 };

constexpr const char* kDescription = VISTREL_ABOUT(
    "The Replace Color filter replaces one color with another, or keys out the selected color to "
    "make those areas "
    "transparent.");

// Stops at the first control that fails to register and returns its error.
PF_Err DeclareRecolorParams(frame::ParamAdder& p) {
  // Two items, ten declared choices: the host takes the items from the text.
  if (PF_Err err = p.Popup("View", "Corrected Layer|Color Correction Mask", 10, 1)) return err;
  if (PF_Err err = p.Checkbox("Key Selection", false)) return err;
  if (PF_Err err = p.Color("Source/Key Color", PF_Pixel{255, 0, 0, 255})) return err;
  if (PF_Err err = p.FixedSlider("Hue Tolerance", 0, 100, 0, 100, 20, 1)) return err;
  if (PF_Err err = p.FixedSlider("Lightness Tolerance", 0, 100, 0, 100, 20, 1)) return err;
  if (PF_Err err = p.FixedSlider("Saturation Tolerance", 0, 100, 0, 100, 20, 1)) return err;
  if (PF_Err err = p.FixedSlider("Match Softness", 0, 100, 0, 100, 50, 1)) return err;
  if (PF_Err err = p.Checkbox("Invert Selection", false)) return err;
  if (PF_Err err = p.Angle("Hue Transform", 0)) return err;
  if (PF_Err err = p.FixedSlider("Lightness Transform", -100, 100, -100, 100, 0, 1)) return err;
  if (PF_Err err = p.FixedSlider("Saturation Transform", -100, 100, -100, 100, 0, 1)) return err;
  return p.BlendWithOriginal();
}

// Prepares the selection state once per call, picks one pixel function and leaves the loop over
// the image and the final blend to IterateAndBlend.
PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  // The initialisers are positional and have to keep the field order of RecolorSettings; several
  // neighbours share the type PF_Fixed, so the compiler would not notice a swap.
  const recolor::RecolorSettings settings{
      frame::ColorValue(params, kKeyColor),     frame::FixedValue(params, kHueTol),
      frame::FixedValue(params, kLightTol),     frame::FixedValue(params, kSatTol),
      frame::FixedValue(params, kSoftness),     frame::CheckboxValue(params, kInvert),
      frame::AngleValue(params, kHueTransform), frame::FixedValue(params, kLightTransform),
      frame::FixedValue(params, kSatTransform)};
  // Built on the heap would cost an allocation per frame; the tables are under 2 KB.
  recolor::RecolorState state{};
  PF_Pixel key{0, settings.key.red, settings.key.green, settings.key.blue};
  PF_HLS_Pixel keyHls = {0, 0, 0};
  in_data->utils->colorCB.RGBtoHLS(in_data->effect_ref, &key, keyHls);
  // FillRecolorState leaves these three fields alone, so they are set here.
  state.keyH = keyHls[0], state.keyL = keyHls[1], state.keyS = keyHls[2];
  recolor::FillRecolorState(state, in_data, settings);
  // Has to come after FillRecolorState, whose tolerances, softness and invert flag it reads.
  recolor::BuildSelectionTables(state);

  PF_IteratePixelFunc fn = recolor::RecolorPixel;
  // The mask view wins over Key Selection: with both chosen, the grey mask is shown and alpha is
  // not keyed.
  if (frame::PopupValue(params, kView) == kViewMask)
    fn = recolor::SelectionMaskPixel;
  else if (frame::CheckboxValue(params, kKeySelection))
    fn = recolor::SelectionAlphaPixel;
  // The pixel function gets the address of the local state as its refcon and casts it back to
  // RecolorState, so the type passed here has to match.
  return frame::IterateAndBlend(in_data, params, output, &state, fn, kBlend);
}

constexpr frame::SimpleEffect kEffect{frame::Deliverable("Huesubstitute"), kDescription,
                                      DeclareRecolorParams, Render};

}  // namespace

// C linkage keeps the exported name free of C++ mangling, so it can be looked up by its plain
// name.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return frame::Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
