/*
 * Blurs a layer and restores its sharp colours inside the matte, leaving the softened alpha alone.
 * Soften scales the widths to the current resolution, blurs into the output and hands it to
 * MixRim, which works in place. The rim channel is built from the input, or the output's own alpha
 * serves instead.
 */
#include "plugins/fx/Rimsoften/RimSoften.h"

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"

namespace rimsoften {

void MixRim(aelib::FrameBuffer& blurred, const PF_EffectWorld* sharp,
            const aelib::ChannelBuffer* rim, aelib::ProportionalValue& progress) {
  for (int32_t y = 0; y < blurred.Height(); ++y) {
    PF_Pixel* out = blurred.Row(y);
    const PF_Pixel* in = aelib::PixelIn(sharp, 0, y);
    for (int32_t x = 0; x < blurred.Width(); ++x) {
      const uint32_t c = rim ? rim->At(x, y) : out[x].alpha;
      if (c <= 128) continue;
      // The weights add up to 255 and start at 1 sharp to 254 blurred for c = 128, so skipping 128
      // and below leaves no visible step; c = 255 is fully sharp.
      const uint32_t ws = 2 * c - 255, wb = 510 - 2 * c;
      auto mix = [&](uint8_t s, uint8_t b) { return uint8_t(pixel::Div255(ws * s + wb * b)); };
      out[x].red = mix(in[x].red, out[x].red);
      out[x].green = mix(in[x].green, out[x].green);
      out[x].blue = mix(in[x].blue, out[x].blue);
    }
    progress.Advance(1);
  }
}

bool Soften(aelib::FrameBuffer& output, const PF_EffectWorld* input, PF_Fixed amount,
            PF_Fixed edgeWidth, bool alphaOnly, aelib::ProportionalValue& progress) {
  // With the preview on, even a zero blur has to go on, since the colours still need whitening.
  if (amount == 0 && !alphaOnly) return false;
  const PF_RationalScale k = aelib::InData()->downsample_x;
  auto scaled = [&](PF_Fixed v) { return PF_Fixed(int64_t(v) * uint32_t(k.num) / k.den); };
  const int32_t w = output.Width(), h = output.Height();
  if (edgeWidth < 0) {
    progress.Init(w + h);
    output.TentBlur(scaled(amount), input);
    MixRim(output, input, nullptr, progress);
  } else {
    progress.Init(3 * h + 2 * w);
    aelib::ChannelBuffer rim(input);
    rim.Blur(PF_Fixed(2 * int64_t(scaled(edgeWidth))));
    output.TentBlur(scaled(amount), input);
    MixRim(output, input, &rim, progress);
  }
  if (alphaOnly) output.FillRGB(PF_Pixel{255, 255, 255, 255});
  return true;
}

}  // namespace rimsoften
