// A layer parameter checked out of the host for one render and checked in again on every way out,
// whether or not it held a frame: the host counts every checkout it answered, empty ones too
// (CheckedOutParam::Release gives back only layers with pixels).
#pragma once

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"

#include <algorithm>

#include <cstring>

namespace aelib {

class LayerCheckout {
 public:
  // The parameter at the in-data's current time plus `steps` local time steps, with the in-data's
  // time step or none; a refused checkout is thrown and leaves nothing to check in.
  explicit LayerCheckout(PF_ParamIndex index, int32_t steps = 0, bool withTimeStep = true) {
    std::memset(&mDef, 0, sizeof mDef);
    PF_InData* in = InData();
    ThrowIf(in->inter.checkout_param(in->effect_ref, index,
                                     in->current_time + steps * in->local_time_step,
                                     withTimeStep ? in->time_step : 0, in->time_scale, &mDef));
    mHeld = true;
  }
  // The parameter at an absolute time with the given time step.
  LayerCheckout(PF_ParamIndex index, int32_t time, int32_t timeStep) {
    std::memset(&mDef, 0, sizeof mDef);
    PF_InData* in = InData();
    ThrowIf(in->inter.checkout_param(in->effect_ref, index, time, timeStep, in->time_scale, &mDef));
    mHeld = true;
  }
  ~LayerCheckout() {
    if (mHeld) InData()->inter.checkin_param(InData()->effect_ref, &mDef);
  }
  LayerCheckout(const LayerCheckout&) = delete;
  LayerCheckout& operator=(const LayerCheckout&) = delete;

  // The layer's frame, or null when it has none (no layer chosen, or none at that time).
  PF_EffectWorld* World() { return mDef.u.ld.data ? &mDef.u.ld : nullptr; }

 private:
  PF_ParamDef mDef;
  bool mHeld = false;
};

// One attribute of a control layer (premultiplied colours) into `out`: at the layer's own size,
// or, with `stretch` and a layer of another size than width x height, from the layer scaled onto
// a world of that size by the host's copy. Never reads past the layer's rows.
inline void ExtractControl(ChannelBuffer& out, PF_EffectWorld* layer, int32_t mode, bool stretch,
                           int32_t width, int32_t height) {
  if (!stretch || (layer->width == width && layer->height == height)) {
    out.Allocate(layer->width, layer->height);
    out.ExtractChannel(layer, mode, true);
    return;
  }
  FrameBuffer sized;
  sized.Allocate(width, height);
  sized.CopyFrom(layer, true);
  out.Allocate(width, height);
  out.ExtractChannel(sized.World(), mode, true);
}

// The control channels of the effects that mix by a layer's pixel: "Alpha|Luminance|Brightness|
// Red|Green|Blue", each weighted by the pixel's alpha.
enum ControlChannel : int32_t {
  kControlAlpha = 1,
  kControlLuminance,
  kControlBrightness,
  kControlRed,
  kControlGreen,
  kControlBlue
};

inline int32_t ControlValue(const PF_Pixel& u, int32_t channel) {
  switch (channel) {
    case kControlAlpha:
      return u.alpha;
    case kControlLuminance:
      return u.alpha * (u.red + u.green + u.blue) / 765;
    case kControlBrightness:
      return int32_t(pixel::Mul255(std::max({u.red, u.green, u.blue}), u.alpha));
    case kControlRed:
      return int32_t(pixel::Mul255(u.red, u.alpha));
    case kControlGreen:
      return int32_t(pixel::Mul255(u.green, u.alpha));
    default:
      return int32_t(pixel::Mul255(u.blue, u.alpha));
  }
}

}  // namespace aelib
