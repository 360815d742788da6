// "Min/Max": each chosen channel becomes its minimum or maximum over a rectangle around the pixel,
// separably, with running histograms so the cost does not grow with the radii.
#include "plugins/frame/FilterPass.h"
#include "plugins/frame/RankHistogram.h"

#include <algorithm>

using namespace classic;

namespace {

const char kDescription[] =
    "Min/Max assigns each pixel in your clip the minimum or maximum pixel value found within a "
    "specified radius. "
    "Vistrel effect plug-in.";

enum Param {
  kInput,
  kChannel,
  kOperation,
  kLinkVertical,
  kHorizontalRadius,
  kVerticalRadius,
  kBlend,
  kParamCount
};
enum Operation { kMinimum = 1, kMaximum = 2, kMinThenMax = 3, kMaxThenMin = 4 };

PF_Err DeclareParams(ParamAdder& p) {
  PF_Err err;
  if ((err = p.Popup("Channel", kChannels6, kChannels6Choices, 1))) return err;
  if ((err = p.Popup("Operation", "Minimum|Maximum|Minimum then Maximum|Maximum then Minimum", 10,
                     2)))
    return err;
  if ((err = p.Checkbox("Link vertical", true))) return err;
  if ((err = p.Slider("Horizontal Radius", 0, 32000, 0, 127, 0))) return err;
  if ((err = p.Slider("Vertical Radius", 0, 32000, 0, 127, 0))) return err;
  if ((err = p.BlendWithOriginal())) return err;
  return PF_Err_NONE;
}

// A window spanning the whole line already takes in every sample, so it is capped there; the cap
// goes through the host's floor as a single-precision value, as the filter always did.
int32_t CapWindow(int32_t window, int32_t lineLength) {
  const float capped = float(std::min<int64_t>(window, 2 * int64_t(lineLength) + 1));
  return int32_t(gInData->utils->ansi.floor(capped));
}

// One pass of one rank over the channels of `mask`. Lines are rows (horizontal) or columns; the
// samples of a line are the positions [lo, hi) of the bounds, the outputs [first, last) of the
// area.
template <bool Maximum>
PF_Err RankPass(bool horizontal, unsigned mask, const PF_EffectWorld& src, PF_EffectWorld& dst,
                int32_t window, const PF_Rect& bounds, const PF_Rect& area) {
  const int lo = horizontal ? bounds.left : bounds.top,
            hi = horizontal ? bounds.right : bounds.bottom;
  const int first = horizontal ? area.left : area.top, last = horizontal ? area.right : area.bottom;
  const int lineFirst = horizontal ? area.top : area.left,
            lineLast = horizontal ? area.bottom : area.right;
  const int r = (CapWindow(window, hi - lo) - 1) / 2;
  const intptr_t srcStep = horizontal ? 4 : src.rowbytes, dstStep = horizontal ? 4 : dst.rowbytes;
  RankHistogram histograms[4];
  for (int line = lineFirst; line < lineLast; ++line) {
    const PF_Err err = gInData->inter.abort(gInData->effect_ref);
    if (err) return err;
    const uint8_t* s = horizontal ? BytesAt(src, 0, line) : BytesAt(src, line, 0);
    uint8_t* d = horizontal ? BytesAt(dst, 0, line) : BytesAt(dst, line, 0);
    for (int b = 0; b < 4; ++b)
      if (mask & (1u << b)) histograms[b].Reset();
    auto add = [&](int q) {
      for (int b = 0; b < 4; ++b)
        if (mask & (1u << b)) histograms[b].Add(s[q * srcStep + b]);
    };
    for (int q = std::max(first - r, lo); q < std::min(first + r, hi); ++q) add(q);
    for (int p = first; p < last; ++p) {
      // Positions outside the bounds never enter the window, on either side.
      if (p + r < hi && p + r >= lo) add(p + r);
      const uint8_t* sp = s + p * srcStep;
      uint8_t* dp = d + p * dstStep;
      for (int b = 0; b < 4; ++b) {
        if (!(mask & (1u << b))) {
          dp[b] = sp[b];
        } else if (histograms[b].count > 0) {
          dp[b] = histograms[b].Settle(Maximum ? histograms[b].count - 1 : 0);
        } else {
          // A window with no sample in the bounds: only when the area reaches beyond the bounds
          // by more than the radius, which the host never asks. Never settle an empty histogram.
          dp[b] = 0;
        }
      }
      if (p - r >= lo && p - r < hi)
        for (int b = 0; b < 4; ++b)
          if (mask & (1u << b)) histograms[b].Remove(s[(p - r) * srcStep + b]);
    }
  }
  return PF_Err_NONE;
}

// The horizontal pass from source into temp over band P, then the vertical pass into dest over R.
template <bool Maximum>
PF_Err RankFilter(PF_InData* in_data, const PF_EffectWorld& source, PF_EffectWorld& dest,
                  PF_EffectWorld& temp, int32_t W, int32_t H, unsigned mask) {
  const PF_Rect R = in_data->extent_hint;
  const PF_Rect E = source.extent_hint;
  const int ry = (H - 1) / 2;
  const PF_Rect P = MakeRect(std::max(R.top - ry, int(E.top)), R.left,
                             std::min(R.bottom + ry, int(E.bottom)), R.right);
  PF_Err err = RankPass<Maximum>(true, mask, source, temp, W, E, P);
  if (!err) err = RankPass<Maximum>(false, mask, temp, dest, H, P, R);
  return err;
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  gInData = in_data;
  PF_EffectWorld* source = &params[kInput]->u.ld;
  const uint32_t h = uint32_t(params[kHorizontalRadius]->u.sd.value);
  const uint32_t v =
      params[kLinkVertical]->u.bd.value ? h : uint32_t(params[kVerticalRadius]->u.sd.value);
  // Unsigned 32-bit, each division truncating, in this order: the aspect scales the horizontal
  // only.
  const uint32_t rx = ((h * uint32_t(in_data->downsample_x.num)) / in_data->downsample_x.den *
                       uint32_t(in_data->pixel_aspect_ratio.num)) /
                      in_data->pixel_aspect_ratio.den;
  const uint32_t ry = (v * uint32_t(in_data->downsample_y.num)) / in_data->downsample_y.den;
  const int32_t W = int32_t(std::min<uint32_t>(rx, 0x3fffffff) * 2 + 1);
  const int32_t H = int32_t(std::min<uint32_t>(ry, 0x3fffffff) * 2 + 1);

  PF_EffectWorld temp;
  PF_Err err =
      in_data->utils->new_world(in_data->effect_ref, source->width, source->height, 0, &temp);
  if (err) return err;
  const int32_t channel = params[kChannel]->u.pd.value;
  const int32_t operation = params[kOperation]->u.pd.value;
  // Values outside the lists render nothing; the blend still runs.
  if (channel >= 1 && channel <= 6) {
    const unsigned mask = ChannelSetFromPopup(channel);
    switch (operation) {
      case kMinimum:
        err = RankFilter<false>(in_data, *source, *output, temp, W, H, mask);
        break;
      case kMaximum:
        err = RankFilter<true>(in_data, *source, *output, temp, W, H, mask);
        break;
      case kMinThenMax:
        err = RankFilter<false>(in_data, *source, *output, temp, W, H, mask);
        if (!err) err = RankFilter<true>(in_data, *output, *output, temp, W, H, mask);
        break;
      case kMaxThenMin:
        err = RankFilter<true>(in_data, *source, *output, temp, W, H, mask);
        if (!err) err = RankFilter<false>(in_data, *output, *output, temp, W, H, mask);
        break;
      default:
        break;
    }
  }
  in_data->utils->dispose_world(in_data->effect_ref, &temp);
  if (err) return err;
  return BlendWithOriginal(in_data, source, output, params[kBlend]->u.fd.value);
}

constexpr SimpleEffect kEffect{Deliverable("Extremal"), kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
