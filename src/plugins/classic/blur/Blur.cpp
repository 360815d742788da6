// "Blur": a box or Gaussian blur, separable, on a chosen set of channels or of YIQ components.
#include "plugins/classic/blur/BlurPasses.h"
#include "plugins/frame/FilterPass.h"
#include "plugins/frame/GaussianPass.h"

#include <algorithm>
#include <cmath>

using namespace classic;

namespace {

const char kDescription[] = "Blur softens image detail by averaging pixel values.";

// These values index the params array in RenderBlur, so they must stay in the order DeclareParams
// adds the controls; kInput, at 0, is the source layer and is not declared there.
enum Param { kInput, kType, kChannels, kLinkVertical, kHorizontal, kVertical, kBlend, kParamCount };

// "Channels" values beyond the direct sets.
enum { kLuminance = 8, kChrominance = 9, kInPhase = 10, kQuadrature = 11 };

// Stops at the first control that fails to register and hands its error back.
PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Type of Blur", "Box|Gaussian", 16, 2))) return err;
  // Popup values count from 1 and the separator takes a place too: "-" is 7, which is why
  // Luminance is 8 and Quadrature Chrominance 11. Inserting an entry shifts the constants above.
  if ((err = p.Popup("Channels",
                     "RGB|RGBA|Red|Green|Blue|Alpha|-|Luminance|Chrominance|In Phase Chrominance|"
                     "Quadrature Chrominance",
                     16, 1)))
    return err;
  if ((err = p.Checkbox("Link Vertical", true))) return err;
  if ((err = p.FixedSlider("Horizontal", 0, 1000, 0, 50, 0, 1))) return err;
  if ((err = p.FixedSlider("Vertical", 0, 1000, 0, 50, 0, 1))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

// The YIQ components a colour-space "Channels" value computes; 0 for the direct sets.
unsigned YIQComponents(int32_t channels) {
  // The results are bit flags, so Chrominance can ask for two components at once. Callers test for
  // zero to choose the direct channel path.
  switch (channels) {
    case kLuminance:
      return kYIQ_Y;
    case kChrominance:
      return kYIQ_I | kYIQ_Q;
    case kInPhase:
      return kYIQ_I;
    case kQuadrature:
      return kYIQ_Q;
    default:
      return 0;
  }
}

// Width adjustment of the box sets: at least 1, and an odd whole part gets 1 added, so the whole
// part is even and at least 2.
float AdjustBoxWidth(float width) {
  // Written as a negated comparison so that a NaN also becomes 1.
  if (!(width >= 1.0f)) width = 1.0f;
  // For example, 3.4 becomes 4.4; the passes take the fraction of half of that, 0.2, as the weight
  // of the window's end samples. A setting of 0 becomes 1, then 2, whose end weight is 0, so each
  // pixel averages only itself.
  if (int32_t(gInData->utils->ansi.floor(width)) % 2 != 0) width += 1.0f;
  return width;
}

// The rows the vertical pass will read: the requested ones plus its reach, clipped to the source.
// Columns need no margin, because the vertical pass stays within its own column.
PF_Rect HorizontalArea(const PF_Rect& hint, const PF_Rect& bounds, int up, int down) {
  return MakeRect(std::max<int>(hint.top - up, bounds.top), hint.left,
                  std::min<int>(hint.bottom + down, bounds.bottom), hint.right);
}

PF_Err BoxBlurSet(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                  PF_EffectWorld* temp, int32_t channels, float h, float v) {
  h = AdjustBoxWidth(h);
  v = AdjustBoxWidth(v);
  const int d = int(gInData->utils->ansi.floor(v));
  const PF_Rect hint = in_data->extent_hint;
  // This split must match the one BoxGeometryFor makes: a whole width of 4 reaches 1 row up and 2
  // down. With fewer rows, the vertical pass would take the band's edge for the image's edge and
  // average fewer samples.
  const PF_Rect area = HorizontalArea(hint, source->extent_hint, (d - 1) / 2, d / 2);
  FilterStatus status{PF_Err_NONE, in_data};
  const auto* src = reinterpret_cast<const uint8_t*>(source->data);
  auto* tmp = reinterpret_cast<uint8_t*>(temp->data);
  auto* out = reinterpret_cast<uint8_t*>(output->data);
  if (const unsigned components = YIQComponents(channels)) {
    BoxBlurPassYIQ(components, PassDirection::kHorizontal, src, tmp, h, source->rowbytes,
                   temp->rowbytes, source->extent_hint, area, status);
    // After a cancel temp is only partly written, so the second pass must not run. It gets the
    // band as its bounds and so reads no row outside it.
    if (status.error == PF_Err_NONE)
      BoxBlurPassYIQ(components, PassDirection::kVertical, tmp, out, v, temp->rowbytes,
                     output->rowbytes, area, hint, status);
  } else {
    const unsigned mask = ChannelSetFromPopup(channels);
    BoxBlurPass(mask, PassDirection::kHorizontal, src, tmp, h, source->rowbytes, temp->rowbytes,
                source->extent_hint, area, status);
    if (status.error == PF_Err_NONE)
      BoxBlurPass(mask, PassDirection::kVertical, tmp, out, v, temp->rowbytes, output->rowbytes,
                  area, hint, status);
  }
  return status.error;
}

// Both line buffers are obtained before any pixel is written, and each path out releases what it
// holds.
PF_Err GaussianBlurYIQ(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                       PF_EffectWorld* temp, const BlurKernel& hk, const BlurKernel& vk,
                       unsigned components) {
  const PF_Rect hint = in_data->extent_hint;
  const PF_Rect area = HorizontalArea(hint, source->extent_hint, vk.radius, vk.radius);
  YIQLineBuffers hb, vb;
  if (!ObtainYIQLineBuffers(hb, PassDirection::kHorizontal, source->extent_hint, area, hk))
    return PF_Err_OUT_OF_MEMORY;
  // A failed obtain cleans up after itself, so only the first pair is left to release.
  if (!ObtainYIQLineBuffers(vb, PassDirection::kVertical, area, hint, vk)) {
    ReleaseYIQLineBuffers(hb);
    return PF_Err_OUT_OF_MEMORY;
  }
  FilterStatus status{PF_Err_NONE, in_data};
  GaussianBlurPassYIQ(components, PassDirection::kHorizontal,
                      reinterpret_cast<const uint8_t*>(source->data),
                      reinterpret_cast<uint8_t*>(temp->data), source->rowbytes, temp->rowbytes,
                      source->extent_hint, area, hk, hb, status);
  if (status.error == PF_Err_NONE)
    GaussianBlurPassYIQ(components, PassDirection::kVertical,
                        reinterpret_cast<const uint8_t*>(temp->data),
                        reinterpret_cast<uint8_t*>(output->data), temp->rowbytes, output->rowbytes,
                        area, hint, vk, vb, status);
  ReleaseYIQLineBuffers(vb);
  ReleaseYIQLineBuffers(hb);
  return status.error;
}

PF_Err GaussianBlurDispatch(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output,
                            PF_EffectWorld* temp, const BlurKernel& hk, const BlurKernel& vk,
                            int32_t channels) {
  if (const unsigned components = YIQComponents(channels))
    return GaussianBlurYIQ(in_data, source, output, temp, hk, vk, components);
  return GaussianBlurChannelSet(ChannelSetFromPopup(channels), in_data, source, output, temp, hk,
                                vk);
}

// Scales the settings to the render resolution, blurs through a temporary world, then blends with
// the source.
PF_Err RenderBlur(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  // Must come first: AdjustBoxWidth and the passes reach the host callbacks through this global.
  gInData = in_data;
  PF_EffectWorld* source = &params[kInput]->u.ld;
  const int32_t type = params[kType]->u.pd.value;
  const int32_t channels = params[kChannels]->u.pd.value;
  // The sliders hold 16.16 fixed point, so 327680 means 5.0.
  float h = float(params[kHorizontal]->u.fd.value / 65536.0);
  // A linked vertical copies h before it is scaled, so the pixel aspect ratio affects the
  // horizontal only.
  float v = params[kLinkVertical]->u.bd.value ? h : float(params[kVertical]->u.fd.value / 65536.0);
  h = float(h * Ratio(in_data->pixel_aspect_ratio));
  h = float(h * Ratio(in_data->downsample_x));
  v = float(v * Ratio(in_data->downsample_y));

  // The vertical pass reads of it only the band the horizontal pass wrote.
  PF_EffectWorld temp;
  // As large as the source, so both passes can address it with the source's coordinates.
  PF_Err err = in_data->utils->new_world(in_data->effect_ref, source->width, source->height,
                                         PF_NewWorldFlag_WRITTEN_BEFORE_READ, &temp);
  if (err) return err;
  // Any value other than 1 takes the Gaussian path.
  if (type == 1) {
    err = BoxBlurSet(in_data, source, output, &temp, channels, h, v);
  } else {
    BlurKernel hk, vk;
    if (!MakeGaussianKernel(hk, h * 0.5f)) {
      err = PF_Err_OUT_OF_MEMORY;
    } else if (!MakeGaussianKernel(vk, v * 0.5f)) {
      // The first kernel already exists here and would leak without this.
      ReleaseKernel(hk);
      err = PF_Err_OUT_OF_MEMORY;
    } else {
      err = GaussianBlurDispatch(in_data, source, output, &temp, hk, vk, channels);
      ReleaseKernel(hk);
      ReleaseKernel(vk);
    }
  }
  // Runs before the error check so that a failed or cancelled render frees the world too.
  in_data->utils->dispose_world(in_data->effect_ref, &temp);
  if (err) return err;
  return BlendWithOriginal(in_data, source, output, params[kBlend]->u.fd.value);
}

constexpr SimpleEffect kEffect{Deliverable("blur"), kDescription, DeclareParams, RenderBlur};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
