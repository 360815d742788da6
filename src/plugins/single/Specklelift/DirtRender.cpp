/*
 * Replaces the colour of pixels that match the dirt colour with the mean of the non-matching
 * pixels in a square window, and copies the others unchanged. The window is read from the input,
 * or from a checked-out earlier frame that must be checked in again before returning. Progress is
 * reported after each row and can end the loop.
 */
#include "plugins/single/Specklelift/DirtRender.h"

#include <cstring>

namespace dirt {

namespace {

// The row offset is added in bytes, because rowbytes may exceed the width of the pixels.
PF_Pixel* PixelAt(const PF_EffectWorld& w, int32_t x, int32_t y) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w.data) +
                                     intptr_t(y) * w.rowbytes) +
         x;
}

struct Range {
  int32_t lo, hi;
  bool Holds(int32_t v) const { return v >= lo && v <= hi; }
};

// Clamps to byte values: c = 10 with t = 25 gives 0 to 35.
Range RangeOf(int32_t c, int32_t t) {
  return Range{c - t < 0 ? 0 : c - t, c + t > 255 ? 255 : c + t};
}

}  // namespace

PF_Err RenderDirtRemoval(PF_InData* in_data, PF_EffectWorld* input, PF_EffectWorld* output,
                         const DirtSettings& s) {
  // A tolerance of 0.1 is 6554, and 6554 * 255 / 65536 truncates to 25 levels per channel.
  const int32_t t = int32_t((int64_t(s.tolerance) * 255) / 65536);
  // Rounds to the nearest pixel, so 2.5 becomes 3.
  int32_t r = int32_t(s.radius / 65536.0 + 0.5);
  if (r < 0) r = 0;
  const Range red = RangeOf(s.dirt.red, t), green = RangeOf(s.dirt.green, t),
              blue = RangeOf(s.dirt.blue, t);
  auto isDirt = [&](const PF_Pixel& p) {
    return red.Holds(p.red) && green.Holds(p.green) && blue.Holds(p.blue);
  };

  PF_ParamDef previous;
  std::memset(&previous, 0, sizeof previous);
  bool checkedOut = false;
  const PF_EffectWorld* sample = input;
  // Before one time_step has passed there is no earlier frame, so the input serves.
  if (s.blend == kBlendPrevious && in_data->current_time >= in_data->time_step) {
    const PF_Err err = in_data->inter.checkout_param(
        in_data->effect_ref, 0, in_data->current_time - in_data->time_step, in_data->time_step,
        in_data->time_scale, &previous);
    // Nothing is checked out yet, so no check-in is owed.
    if (err) return err;
    checkedOut = true;
    if (previous.u.ld.data) sample = &previous.u.ld;
  }

  const int32_t width = output->width < input->width ? output->width : input->width;
  const int32_t height = output->height < input->height ? output->height : input->height;
  // The window stays inside the output and the sample frame.
  const int32_t sw = width < sample->width ? width : sample->width;
  const int32_t sh = height < sample->height ? height : sample->height;
  PF_Err result = PF_Err_NONE;
  for (int32_t y = 0; y < height && !result; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const PF_Pixel p = *PixelAt(*input, x, y);
      PF_Pixel* out = PixelAt(*output, x, y);
      if (!isDirt(p)) {
        *out = p;
        continue;
      }
      // Far beyond a smaller sample, x0 exceeds x1; the loops then do not run and count stays 0.
      const int32_t x0 = x - r < 0 ? 0 : x - r, x1 = x + r >= sw ? sw - 1 : x + r;
      const int32_t y0 = y - r < 0 ? 0 : y - r, y1 = y + r >= sh ? sh - 1 : y + r;
      uint32_t sr = 0, sg = 0, sb = 0, count = 0;
      for (int32_t j = y0; j <= y1; ++j) {
        for (int32_t i = x0; i <= x1; ++i) {
          const PF_Pixel& q = *PixelAt(*sample, i, j);
          if (isDirt(q)) continue;
          sr += q.red, sg += q.green, sb += q.blue, ++count;
        }
      }
      if (count) {
        out->red = uint8_t(sr / count), out->green = uint8_t(sg / count),
        out->blue = uint8_t(sb / count);
      } else {
        // With no clean neighbour the sample's own pixel is taken, or the input pixel where the
        // sample does not reach.
        const PF_Pixel q = x < sw && y < sh ? *PixelAt(*sample, x, y) : p;
        out->red = q.red, out->green = q.green, out->blue = q.blue;
      }
      // Alpha comes from the input even when the colour comes from the earlier frame.
      out->alpha = p.alpha;
    }
    result = in_data->inter.progress(in_data->effect_ref, y, output->height);
  }
  if (checkedOut) in_data->inter.checkin_param(in_data->effect_ref, &previous);
  return result;
}

}  // namespace dirt
