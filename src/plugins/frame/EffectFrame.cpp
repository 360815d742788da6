/*
 * Routes host commands to an effect's record and supplies the steps that effects share. Set-up
 * commands fill out_data from the deliverable's row and the effect's declare function; RENDER goes
 * straight to the effect's own function. That function can then use the iterate and blend
 * routines, where the blend must come last because it mixes the source into pixels already
 * written. Host errors are passed back unchanged.
 */
#include "plugins/frame/EffectFrame.h"

namespace frame {

PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const DeliverableInfo& info,
                  const char* description, const char* format) {
  // The arguments follow the order name, major, minor, description, so a custom format must
  // consume them in that order and with those types.
  in_data->utils->ansi.sprintf(out_data->return_msg, format, info.aboutName, int(info.aboutMajor),
                               int(info.aboutMinor), description);
  return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_OutData* out_data, const DeliverableInfo& info) {
  out_data->my_version = info.myVersion;
  switch (info.flagsMode) {
    case FlagsMode::kOr:
      out_data->out_flags |= info.outFlags;
      break;
    case FlagsMode::kSet:
      out_data->out_flags = info.outFlags;
      break;
    case FlagsMode::kNone:
      break;
  }
  return PF_Err_NONE;
}

PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) {
    in_data->utils->host_dispose_handle(in_data->sequence_data);
    in_data->sequence_data = nullptr;
    // Both records are cleared so that neither keeps the disposed handle.
    out_data->sequence_data = nullptr;
  }
  return PF_Err_NONE;
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, DeclareParamsFn declare) {
  ParamAdder adder(in_data);
  if (const PF_Err err = declare(adder)) return err;
  // The extra one is the input layer, which the adder does not count.
  out_data->num_params = adder.Count() + 1;
  return PF_Err_NONE;
}

PF_Err IterateOutput(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                     void* refcon, PF_IteratePixelFunc fn) {
  const int32_t rows = output->extent_hint.bottom - output->extent_hint.top;
  return in_data->utils->iterate(in_data, 0, rows, input, nullptr, refcon, fn, output);
}

PF_Err IterateAndBlend(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output,
                       void* refcon, PF_IteratePixelFunc fn, int blendIndex) {
  PF_EffectWorld* input = InputWorld(params);
  if (const PF_Err err = IterateOutput(in_data, input, output, refcon, fn)) return err;
  return BlendWithOriginal(in_data, input, output, FixedValue(params, blendIndex));
}

int32_t BlendWeight(PF_Fixed amount) {
  // Signed 32-bit arithmetic as the interface's own; the product wraps for values far beyond the
  // slider's range, computed unsigned so that the wrap is defined.
  const int32_t product = int32_t(uint32_t(amount) * 255u);
  // Half, 3276800, gives 835584000, then 8355840, then 127; the full 100 per cent gives exactly
  // 255. Multiplying before dividing keeps the fraction until the shift.
  return (product / 100) >> 16;
}

PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                         PF_Fixed amount) {
  const int32_t a = BlendWeight(amount);
  // Truncation makes amounts below about 0.39 per cent weigh 0, so they skip the pass, as do
  // negative weights.
  if (a <= 0) return PF_Err_NONE;
  // The weight travels in the pointer value itself, so there is no storage to outlive the call and
  // the callback must not dereference it.
  return IterateOutput(in_data, source, output, reinterpret_cast<void*>(intptr_t(a)),
                       BlendWithOriginalPixel);
}

PF_Err PF_CALL BlendWithOriginalPixel(void* refcon, int32_t, int32_t, PF_Pixel* source,
                                      PF_Pixel* output) {
  // With a weight of 127, source 200 and output 100 give (25400 + 12800) / 255 = 149. The two
  // weights sum to 255, so the result stays within a byte.
  const uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(refcon)) & 0xff;
  const uint32_t b = 255 - a;
  output->red = uint8_t((source->red * a + output->red * b) / 255);
  output->green = uint8_t((source->green * a + output->green * b) / 255);
  output->blue = uint8_t((source->blue * a + output->blue * b) / 255);
  output->alpha = uint8_t((source->alpha * a + output->alpha * b) / 255);
  return PF_Err_NONE;
}

PF_Err Dispatch(const SimpleEffect& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                PF_ParamList params, PF_EffectWorld* output) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return WriteAbout(in_data, out_data, effect.info, effect.description);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(out_data, effect.info);
    case PF_Cmd_GLOBAL_SETDOWN:
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup(in_data, out_data, effect.declare);
    case PF_Cmd_RENDER:
      return effect.render(in_data, out_data, params, output);
    default:
      return PF_Err_NONE;
  }
}

}  // namespace frame
