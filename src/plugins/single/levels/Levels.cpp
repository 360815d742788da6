// "Levels": the channels the popup selects remapped through one table built from an input black
// and white point, a gamma and an output black and white point. Every render also gathers the
// input's histogram into the sequence data, where the drawn "Histogram" control reads it.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/levels/LevelsControl.h"

#include <cstring>

namespace {

using namespace frame;
using namespace levels;

constexpr const DeliverableInfo& kInfo = Deliverable("levels");
constexpr const char* kDescription = VISTREL_ABOUT(
    "Levels allows you to change the distribution of colors in a clip by remapping the black "
    "point, mid-point "
    "(gamma) and white point of the image.");

constexpr PF_ParamFlags kFlags = 32;
constexpr PF_Fixed kGammaMin = 655;  // 0.00999, the form given for 0.01

// The table is flat outside the two input points and follows pow(t, 1 / gamma) between them. With
// ib 0, iw 200, gamma 2.0 and outputs 0 and 255, input 50 gives t = 0.25, pow 0.5, f = 127.5 and,
// after rounding, entry 128.
void BuildLevelsTable(PF_InData* in_data, int32_t ib, int32_t iw, int32_t ob, int32_t ow,
                      PF_Fixed g, uint8_t table[256]) {
  const float dIn = float(iw - ib), dOut = float(ow - ob);
  double gamma = g / 65536.0;
  // The slider's minimum, 655 / 65536, is a little under 0.01, so it is raised here; the exponent
  // therefore stops at 100 and a zero gamma cannot divide.
  if (gamma < 0.01) gamma = 0.01;
  const double e = 1.0 / gamma;
  // Ordering the points keeps t strictly between 0 and 1 in the last branch even when ib is above
  // iw. When they are equal that branch is not reached, so dIn is not a zero divisor there, and
  // the table becomes a hard step from ob to ow.
  const int32_t lo = ib < iw ? ib : iw, hi = ib < iw ? iw : ib;
  for (int32_t i = 0; i < 256; ++i) {
    if (i <= lo) {
      table[i] = uint8_t(ob);
    } else if (i >= hi) {
      table[i] = uint8_t(ow);
    } else {
      const double t = double(i - ib) / double(dIn);
      const double v = in_data->utils->ansi.pow(t, e);
      const float f = float(v * double(dOut) + double(ob));
      table[i] = f < 0.0f ? 0 : f > 255.0f ? 255 : uint8_t(f + 0.5f);
    }
  }
}

// The refcon of the pixel function: per byte (alpha, red, green, blue) the table it goes through.
struct ChannelTables {
  // Borrowed pointers: the arrays behind them must outlive the iteration, as the locals of Render
  // do.
  const uint8_t* table[4];
};

PF_Err PF_CALL LevelsPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const ChannelTables& t = *static_cast<const ChannelTables*>(refcon);
  out->alpha = t.table[0][in->alpha];
  out->red = t.table[1][in->red];
  out->green = t.table[2][in->green];
  out->blue = t.table[3][in->blue];
  return PF_Err_NONE;
}

// The order of the calls fixes the parameter indices, so it must match the kParam values that
// Render and the control read by. A parameter inserted in the middle shifts all those after it.
PF_Err DeclareParams(PF_InData* in_data, PF_OutData* out_data) {
  ParamAdder p(in_data);
  if (PF_Err err = p.Popup("Channels", kChannels6, kChannels6Choices, kChRGB)) return err;
  if (PF_Err err = p.NoData("Histogram", PF_PUI_CONTROL, kControlWidth, kControlHeight)) return err;
  // Without this registration for the effect window the host has no reason to send the events that
  // LevelsEvent draws and tracks from.
  PF_CustomUIInfo ui{};
  ui.events = PF_CustomEFlag_EFFECT;
  if (PF_Err err = in_data->inter.register_ui(in_data->effect_ref, &ui)) return err;
  if (PF_Err err = p.Slider("Input Black", 0, 255, 0, 255, 0, kFlags)) return err;
  if (PF_Err err = p.Slider("Input White", 0, 255, 0, 255, 255, kFlags)) return err;
  if (PF_Err err =
          p.FixedSliderRaw("Gamma", kGammaMin, 5 << 16, kGammaMin, 5 << 16, 1 << 16, 2, 0, kFlags))
    return err;
  if (PF_Err err = p.Slider("Output Black", 0, 255, 0, 255, 0, kFlags)) return err;
  if (PF_Err err = p.Slider("Output White", 0, 255, 0, 255, 255, kFlags)) return err;
  if (PF_Err err = p.BlendWithOriginal(kFlags)) return err;
  // The extra one is the input layer at index 0.
  out_data->num_params = p.Count() + 1;
  return PF_Err_NONE;
}

PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
  PF_Handle h = in_data->utils->host_new_handle(kSequenceBytes);
  if (!h) return PF_Err_OUT_OF_MEMORY;
  out_data->sequence_data = h;
  void* bytes = in_data->utils->host_lock_handle(h);
  // Zeroed bytes load as empty bars, so a control drawn before the first render shows no histogram
  // instead of leftover memory.
  if (bytes) std::memset(bytes, 0, kSequenceBytes);
  in_data->utils->host_unlock_handle(h);
  return PF_Err_NONE;
}

PF_Err Render(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
              PF_EffectWorld* output) {
  uint8_t table[256], identity[256];
  BuildLevelsTable(in_data, SliderValue(params, kParamInputBlack),
                   SliderValue(params, kParamInputWhite), SliderValue(params, kParamOutputBlack),
                   SliderValue(params, kParamOutputWhite), FixedValue(params, kParamGamma), table);
  for (int i = 0; i < 256; ++i) identity[i] = uint8_t(i);
  // All four bytes start out remapped, which RGBA and unlisted popup values keep. The other cases
  // put identity in the places that must pass unchanged, so LevelsPixel needs no test per channel.
  ChannelTables tables{{table, table, table, table}};
  switch (PopupValue(params, kParamChannels)) {
    case kChRGB:
      tables.table[0] = identity;
      break;
    case kChRGBA:
      break;
    case kChRed:
      tables = ChannelTables{{identity, table, identity, identity}};
      break;
    case kChGreen:
      tables = ChannelTables{{identity, identity, table, identity}};
      break;
    case kChBlue:
      tables = ChannelTables{{identity, identity, identity, table}};
      break;
    case kChAlpha:
      tables = ChannelTables{{table, identity, identity, identity}};
      break;
    default:
      break;
  }
  PF_Err err = IterateOutput(in_data, InputWorld(params), output, &tables, LevelsPixel);
  // Blending works on the finished output, so it is skipped when the iteration failed.
  if (err == PF_Err_NONE)
    err = BlendWithOriginal(in_data, InputWorld(params), output, FixedValue(params, kParamBlend));

  // The bars come from the input, so neither the remapping nor the blend affects them, and they
  // are gathered whatever err holds. Nothing is drawn here, so the control needs no sink.
  LevelsControl control;
  GatherHistogram(in_data, params, control);
  SequenceBytes seq(in_data);
  if (seq.mBytes) control.StoreBars(seq.mBytes);
  // Asks the host to redraw the control, which then loads the bars just stored.
  out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  return err;
}

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return WriteAbout(in_data, out_data, kInfo, kDescription);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(out_data, kInfo);
    case PF_Cmd_PARAMS_SETUP:
      return DeclareParams(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP:
      return SequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN:
      return SequenceSetdown(in_data, out_data);
    case PF_Cmd_RENDER:
      return Render(in_data, out_data, params, output);
    // The markers are placed from the parameters, so a value changed elsewhere has to trigger a
    // redraw too.
    case PF_Cmd_USER_CHANGED_PARAM:
      out_data->out_flags |= PF_OutFlag_REFRESH_UI;
      return PF_Err_NONE;
    case PF_Cmd_EVENT:
      return LevelsEvent(in_data, out_data, params, static_cast<PF_EventExtra*>(extra), nullptr);
    default:
      return PF_Err_NONE;
  }
}
