// "Invert": inverts the components the Channels popup names, either stored bytes or the hue,
// lightness and saturation or luminance and chrominance the host's colour callbacks compute.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("invert");
constexpr const char* kDescription =
    VISTREL_ABOUT("This effect inverts the color information of a layer.");

// Byte functions: 255 - v is the byte's complement.
template <bool A, bool R, bool G, bool B>
PF_Err PF_CALL InvertBytes(void*, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  out->alpha = A ? uint8_t(~in->alpha) : in->alpha;
  out->red = R ? uint8_t(~in->red) : in->red;
  out->green = G ? uint8_t(~in->green) : in->green;
  out->blue = B ? uint8_t(~in->blue) : in->blue;
  return PF_Err_NONE;
}

constexpr PF_Fixed kHalfTurn = 180 << 16;
constexpr PF_Fixed kOne = 1 << 16;

template <bool Hue, bool Lightness, bool Saturation>
PF_Err PF_CALL InvertHLS(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  PF_InData* in_data = static_cast<PF_InData*>(refcon);
  PF_HLS_Pixel hls;
  if (const PF_Err err = in_data->utils->colorCB.RGBtoHLS(in_data->effect_ref, in, hls)) return err;
  if (Hue) hls[0] = hls[0] < kHalfTurn ? hls[0] + kHalfTurn : hls[0] - kHalfTurn;
  if (Lightness) hls[1] = kOne - hls[1];
  if (Saturation) hls[2] = kOne - hls[2];
  const PF_Err err = in_data->utils->colorCB.HLStoRGB(in_data->effect_ref, hls, out);
  out->alpha = in->alpha;
  return err;
}

template <bool Y, bool I, bool Q>
PF_Err PF_CALL InvertYIQ(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  PF_InData* in_data = static_cast<PF_InData*>(refcon);
  PF_YIQ_Pixel yiq;
  if (const PF_Err err = in_data->utils->colorCB.RGBtoYIQ(in_data->effect_ref, in, yiq)) return err;
  if (Y) yiq[0] = kOne - yiq[0];
  if (I) yiq[1] = -yiq[1];
  if (Q) yiq[2] = -yiq[2];
  const PF_Err err = in_data->utils->colorCB.YIQtoRGB(in_data->effect_ref, yiq, out);
  out->alpha = in->alpha;
  return err;
}

// Indexed by the Channels value; the separators (and any value the menu cannot give) copy the
// input unchanged.
constexpr PF_IteratePixelFunc kCopy = InvertBytes<false, false, false, false>;
constexpr PF_IteratePixelFunc kFunctions[kChannels17Count + 1] = {
    kCopy,
    InvertBytes<false, true, true, true>,    // RGB
    InvertBytes<true, true, true, true>,     // RGBA
    InvertBytes<false, true, false, false>,  // Red
    InvertBytes<false, false, true, false>,  // Green
    InvertBytes<false, false, false, true>,  // Blue
    InvertBytes<true, false, false, false>,  // Alpha
    kCopy,
    InvertHLS<true, true, true>,    // HLS
    InvertHLS<true, false, false>,  // Hue
    InvertHLS<false, true, false>,  // Lightness
    InvertHLS<false, false, true>,  // Saturation
    kCopy,
    InvertYIQ<true, true, true>,    // YIQ
    InvertYIQ<true, false, false>,  // Luminance
    InvertYIQ<false, true, true>,   // Chrominance
    InvertYIQ<false, true, false>,  // In Phase Chrominance
    InvertYIQ<false, false, true>,  // Quadrature Chrominance
};

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Popup("Channels", kChannels17, kChannels17Choices, kChRGB)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  const int32_t channels = PopupValue(params, 1);
  const PF_IteratePixelFunc fn =
      channels >= 1 && channels <= kChannels17Count ? kFunctions[channels] : kCopy;
  return IterateAndBlend(in_data, params, output, in_data, fn, 2);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
