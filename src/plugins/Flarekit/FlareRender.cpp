/*
 * Draws a lens flare over a copy of the input layer. FlareRender finds the light, samples what
 * covers it, works out the colour and fills one FlareDrawContext, which carries the target, clip,
 * colour and position to the element drawing. With a zero shutter angle the elements go straight
 * into the output world. Otherwise DrawMotionBlurred sets up a second context one time step later,
 * draws blends of the two into a tile buffer, averages them and screens the mean onto the output.
 * The input must be copied first, since a later copy would overwrite the flare.
 */
#include "plugins/Flarekit/FlareRender.h"

#include <cmath>
#include <cstring>

namespace flare {

namespace {

constexpr PF_Err kOutOfMemory = -108;

// A downsample ratio below 1 scales a full-size measure.
float ScaledSize(int32_t size, const PF_RationalScale& r) {
  // A zero denominator or a ratio of 1 or more leaves the size alone. With 1/2 a size of 720
  // becomes 360, with 3/2 it stays 720.
  if (r.den > uint32_t(r.num < 0 ? 0 : r.num) && r.den != 0)
    return float(T(double(r.num) / double(r.den) * size));
  return float(size);
}
// The same rule as ScaledSize, but as a bare factor: 1/2 gives 0.5, while 3/2, a zero denominator
// or a negative numerator gives 1.
double RatioBelowOne(const PF_RationalScale& r) {
  if (r.den != 0 && r.num >= 0 && r.den > uint32_t(r.num)) return double(r.num) / double(r.den);
  return 1.0;
}

// The end of the blur interval, held to total_time so that no parameter is asked for past the end.
// At time 95 with a step of 10 and a total of 100 the result is 100.
inline int32_t LaterTime(const PF_InData* in) {
  const int32_t t = in->current_time + in->local_time_step;
  return t > in->total_time ? in->total_time : t;
}

// Progress is reported before an element is drawn, and a result whose low 16 bits are not zero
// ends the drawing and goes back to the caller. Disabled elements still count towards progress.
PF_Err DrawFlareLayout(const FlareLayout& layout, FlareDrawContext& ctx, PF_InData* in) {
  for (int32_t i = 0; i < layout.count; ++i) {
    const PF_Err p = in->inter.progress(in->effect_ref, i, layout.count);
    if (int16_t(p) != 0) return int16_t(p);
    if (layout.elements[i].enabled) DrawFlareElement(&layout.elements[i], &ctx);
  }
  return PF_Err_NONE;
}

// As DrawFlareLayout, for pass k of total, where a pass is one time sample of one tile. Progress
// runs on across passes: with 5 elements, element 2 of pass 3 reports 17 out of total * 5.
PF_Err DrawFlareLayoutSample(const FlareLayout& layout, FlareDrawContext& ctx, PF_InData* in,
                             int32_t total, int32_t k) {
  for (int32_t i = 0; i < layout.count; ++i) {
    const PF_Err p = in->inter.progress(in->effect_ref, k * layout.count + i, total * layout.count);
    if (int16_t(p) != 0) return int16_t(p);
    if (layout.elements[i].enabled) DrawFlareElement(&layout.elements[i], &ctx);
  }
  return PF_Err_NONE;
}

// Checks out one parameter at t', reads it, checks it in.
PF_Err ParamLater(PF_InData* in, PF_ParamIndex index, PF_ParamDef& def) {
  std::memset(&def, 0, sizeof def);
  if (PF_Err err = in->inter.checkout_param(in->effect_ref, index, LaterTime(in),
                                            in->local_time_step, in->time_scale, &def))
    return err;
  // A copy is checked in, so the caller's def keeps the values it is about to read, whatever the
  // check-in does to its argument.
  PF_ParamDef copy = def;
  return in->inter.checkin_param(in->effect_ref, &copy);
}

// One allocation of 9 bytes per pixel, split in two: three 16-bit sums, then three 8-bit samples.
// The sums come first so that they start at the aligned head of the block. Only block is ever
// freed.
struct MotionBuffer {
  uint8_t* block = nullptr;
  uint16_t* sums = nullptr;
  uint8_t* samples = nullptr;
  int32_t tileW = 0, tileH = 0;
  size_t pixels = 0;
};

// A is the context of the current moment and B that of one step later. A is changed in place: its
// target, row size and clip are moved to the tile buffer, so the caller can't use it to draw on
// the output afterwards.
PF_Err DrawMotionBlurred(PF_InData* in, PF_ParamList params, PF_EffectWorld* output,
                         const FlareLayout& layout, FlareDrawContext& A, const PF_Pixel& sample,
                         int16_t type, int32_t W, int32_t H) {
  const MotionTiles plan = PlanMotionTiles(W, H);
  MotionBuffer buf;
  buf.tileW = plan.tileW;
  buf.tileH = plan.tileH;
  buf.pixels = size_t(plan.tileW) * size_t(plan.tileH);
  buf.block = static_cast<uint8_t*>(MemAllocZeroed(buf.pixels * 9));
  if (!buf.block) return kOutOfMemory;
  buf.sums = reinterpret_cast<uint16_t*>(buf.block);
  buf.samples = buf.block + buf.pixels * 6;

  A.pixels = buf.samples;
  A.rowBytes = plan.tileW * 3;
  A.bytesPerPixel = 3;
  // Copied after the target was switched, so both contexts share the tile buffer, and anything not
  // read again below stays equal in A and B.
  FlareDrawContext B = A;
  PF_Err err = PF_Err_NONE;
  {
    float bx = 0, by = 0;
    err = GetLightPosition(in, params, true, bx, by);
    PF_ParamDef def;
    PF_Pixel colour{};
    float brightness = 0.0f;
    if (!err) {
      B.lightX = bx;
      B.lightY = by;
      err = ParamLater(in, kParamAngle, def);
      if (!err) B.angleValue = float(def.u.ad.value) / 65536.0f / 24.0f;
    }
    if (!err) {
      err = ParamLater(in, kParamScale, def);
      if (!err) B.scale = float(def.u.fd.value) / 65536.0f;
    }
    if (!err) {
      err = ParamLater(in, kParamColor, def);
      if (!err) colour = def.u.cd.value;
    }
    if (!err) {
      err = ParamLater(in, kParamBrightness, def);
      if (!err) brightness = float(def.u.fd.value) / 6553600.0f;
    }
    // The obscuration sample and type are those of the current moment. Only the colour and
    // brightness parameters are read at the later time.
    if (!err) SetFlareColour(colour, sample, B, type, brightness);
  }
  if (!err) {
    const float dx = B.lightX - A.lightX, dy = B.lightY - A.lightY;
    const float d2 = dx * dx + dy * dy;
    const float shutter = float(in->shutter_angle) / 65536.0f;
    // The light's travel while the shutter is open. A move of 60 pixels with a shutter of 0.5
    // gives 30, which at high quality makes 10 samples.
    const float L = d2 > 0.0f ? std::sqrt(d2) * shutter : 0.0f;
    const int32_t n = MotionSampleCount(L, in->quality != PF_Quality_LO);
    // MotionSampleCount never returns less than 3, so the divisor is at least 2. The samples run
    // from 0 to shutter inclusive: 4 samples at a shutter of 0.6 lie at 0, 0.2, 0.4 and 0.6.
    const float step = shutter / float(n - 1);
    const int32_t total = plan.cols * plan.rows * n;
    uint8_t* outBase = reinterpret_cast<uint8_t*>(output->data);
    for (int32_t tr = 0; tr < plan.rows && !err; ++tr) {
      for (int32_t tc = 0; tc < plan.cols && !err; ++tc) {
        // The clip is in frame coordinates, although the buffer holds just this tile. The last row
        // and column of tiles are cut at the frame's edge.
        A.clipTop = int16_t(tr * plan.tileH);
        A.clipBottom = int16_t((tr + 1) * plan.tileH < H ? (tr + 1) * plan.tileH : H);
        A.clipLeft = int16_t(tc * plan.tileW);
        A.clipRight = int16_t((tc + 1) * plan.tileW < W ? (tc + 1) * plan.tileW : W);
        std::memset(buf.sums, 0, buf.pixels * 6);
        FlareDrawContext S;
        for (int32_t s = 0; s < n; ++s) {
          // Cleared before each sample, because the sample is added to the sums as a whole and
          // leftovers would be counted twice.
          std::memset(buf.samples, 0, buf.pixels * 3);
          LerpDrawContext(A, B, S, float(s) * step);
          err = DrawFlareLayoutSample(layout, S, in, total, (tr * plan.cols + tc) * n + s);
          if (err) break;
          // At most 16 samples of 255 add up to 4080, so 16 bits can't overflow.
          for (size_t i = 0; i < buf.pixels * 3; ++i)
            buf.sums[i] = uint16_t(buf.sums[i] + buf.samples[i]);
        }
        if (err) break;
        // The integer division drops the remainder: a sum of 10 over 4 samples gives 2.
        for (size_t i = 0; i < buf.pixels * 3; ++i) buf.samples[i] = uint8_t(buf.sums[i] / n);
        // Screen the finished tile onto the output.
        for (int32_t i = 0; i < A.clipBottom - A.clipTop; ++i) {
          const uint8_t* t = buf.samples + size_t(i) * size_t(A.rowBytes);
          uint8_t* o =
              outBase + intptr_t(A.clipTop + i) * output->rowbytes + intptr_t(A.clipLeft) * 4;
          for (int32_t j = 0; j < A.clipRight - A.clipLeft; ++j, t += 3, o += 4) {
            // The table row is the flare's light and the column the value already in the output.
            // Byte 0, the alpha, is left as it was copied from the input.
            o[1] = A.screenTable[t[0] * 256 + o[1]];
            o[2] = A.screenTable[t[1] * 256 + o[2]];
            o[3] = A.screenTable[t[2] * 256 + o[3]];
          }
        }
      }
    }
  }
  // Errors and cancelling leave the loops by break, not by return, so the buffer is freed on those
  // ways out too.
  MemFree(buf.block);
  return err;
}

}  // namespace

// A 300 x 300 frame needs 810000 bytes and is one tile. A 640 x 480 frame needs 2764800, so it
// gets 256 x 256 tiles in 3 columns and 2 rows, rounded up to cover the remainder. An empty frame
// gives no columns or no rows.
MotionTiles PlanMotionTiles(int32_t W, int32_t H) {
  MotionTiles p;
  if (int64_t(W) * H * 9 < 1048576) {
    p.tileW = W;
    p.tileH = H;
  } else {
    p.tileW = W < 256 ? W : 256;
    p.tileH = H < 256 ? H : 256;
  }
  p.cols = p.tileW > 0 ? (W + p.tileW - 1) / p.tileW : 0;
  p.rows = p.tileH > 0 ? (H + p.tileH - 1) / p.tileH : 0;
  return p;
}

// About one sample per 8 pixels at low quality, held to 3 to 8, and one per 3 pixels otherwise,
// held to 4 to 16. DrawMotionBlurred relies on both limits: the lower for its step, the upper for
// its 16-bit sums.
int32_t MotionSampleCount(float L, bool highQuality) {
  int32_t n;
  if (!highQuality) {
    n = T(L * 0.125f);
    n = n < 3 ? 3 : n > 8 ? 8 : n;
  } else {
    n = T(L * 0.33333334f);
    n = n < 4 ? 4 : n > 16 ? 16 : n;
  }
  return n;
}

void LerpDrawContext(const FlareDrawContext& a, const FlareDrawContext& b, FlareDrawContext& r,
                     float t) {
  // Everything that is not blended below, such as target, clip, tables and profiles, comes from a.
  // A new field that varies over time needs its own line here.
  r = a;
  auto lerp = [t](float x, float y) { return x + t * (y - x); };
  r.litRed = lerp(a.litRed, b.litRed);
  r.litGreen = lerp(a.litGreen, b.litGreen);
  r.litBlue = lerp(a.litBlue, b.litBlue);
  r.brightness = lerp(a.brightness, b.brightness);
  r.hueRed = lerp(a.hueRed, b.hueRed);
  r.hueGreen = lerp(a.hueGreen, b.hueGreen);
  r.hueBlue = lerp(a.hueBlue, b.hueBlue);
  r.lightX = lerp(a.lightX, b.lightX);
  r.lightY = lerp(a.lightY, b.lightY);
  r.scale = lerp(a.scale, b.scale);
  r.angleValue = lerp(a.angleValue, b.angleValue);
}

// The light is the alpha-weighted centre of the location layer. If there is no such layer, or it
// is fully transparent, the location point is used instead. Two opaque pixels in columns 10 and 20
// of one row give x = 15.
PF_Err GetLightPosition(PF_InData* in, PF_ParamList params, bool later, float& x, float& y) {
  const int32_t t = later ? LaterTime(in) : in->current_time;
  PF_ParamDef layer;
  std::memset(&layer, 0, sizeof layer);
  PF_Err err = in->inter.checkout_param(in->effect_ref, kParamLocationLayer, t, in->local_time_step,
                                        in->time_scale, &layer);
  if (err) return err;
  bool found = false;
  const PF_EffectWorld& w = layer.u.ld;
  if (w.data) {
    float sx = 0.0f, sy = 0.0f;
    int32_t total = 0;
    for (int32_t row = 0; row < w.height; ++row) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(w.data) + intptr_t(row) * w.rowbytes;
      for (int32_t col = 0; col < w.width; ++col, p += 4) {
        const int32_t a = p[0];
        if (a > 0) {
          sx += float(a * col);
          sy += float(a * row);
          total += a;
        }
      }
    }
    if (total > 0) {
      x = sx / float(total);
      y = sy / float(total);
      found = true;
    }
  }
  if (!found) {
    if (!later) {
      x = float(params[kParamLocation]->u.td.x_value) / 65536.0f;
      y = float(params[kParamLocation]->u.td.y_value) / 65536.0f;
    } else {
      PF_ParamDef point;
      std::memset(&point, 0, sizeof point);
      err = in->inter.checkout_param(in->effect_ref, kParamLocation, t, in->local_time_step,
                                     in->time_scale, &point);
      if (!err) {
        x = float(float(point.u.td.x_value) / 65536.0f * float(in->width) *
                  float(RatioBelowOne(in->downsample_x)));
        y = float(float(point.u.td.y_value) / 65536.0f * float(in->height) *
                  float(RatioBelowOne(in->downsample_y)));
        err = in->inter.checkin_param(in->effect_ref, &point);
      }
    }
  }
  // The layer is checked in even when reading the point failed, and that earlier error takes
  // precedence over one from the check-in.
  const PF_Err checkin = in->inter.checkin_param(in->effect_ref, &layer);
  return err ? err : checkin;
}

PF_Err SampleObscuration(PF_InData* in, PF_ParamList params, float x, float y, PF_Pixel& sample,
                         int16_t& type) {
  // These defaults stand when there is no obscuration layer. Type 0 matches no case in
  // SetFlareColour, so colour and brightness pass unchanged.
  type = 0;
  sample = PF_Pixel{255, 255, 255, 255};
  // Source size 1 gives radius 0, a single pixel, and size 2 a box of 3 x 3.
  const int32_t r = params[kParamSourceSize]->u.sd.value - 1;
  PF_ParamDef layer;
  std::memset(&layer, 0, sizeof layer);
  if (PF_Err err =
          in->inter.checkout_param(in->effect_ref, kParamObscurationLayer, in->current_time,
                                   in->local_time_step, in->time_scale, &layer))
    return err;
  const PF_EffectWorld& w = layer.u.ld;
  if (w.data && w.width > 0 && w.height > 0) {
    type = int16_t(params[kParamObscurationType]->u.pd.value);
    // Clamping both ends keeps the box inside the layer with at least one pixel in it. A light
    // outside the layer takes its sample from the nearest edge.
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    const int32_t y0 = clamp(T(y - float(r)), w.height - 1),
                  y1 = clamp(T(y + float(r)), w.height - 1);
    const int32_t x0 = clamp(T(x - float(r)), w.width - 1),
                  x1 = clamp(T(x + float(r)), w.width - 1);
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t count = 0;
    for (int32_t row = y0; row <= y1; ++row) {
      const uint8_t* p =
          reinterpret_cast<const uint8_t*>(w.data) + intptr_t(row) * w.rowbytes + intptr_t(x0) * 4;
      for (int32_t col = x0; col <= x1; ++col, p += 4, ++count)
        for (int ch = 0; ch < 4; ++ch) sum[ch] += p[ch];
    }
    if (count) {
      sample.alpha = uint8_t(sum[0] / count);
      sample.red = uint8_t(sum[1] / count);
      sample.green = uint8_t(sum[2] / count);
      sample.blue = uint8_t(sum[3] / count);
    }
  }
  return in->inter.checkin_param(in->effect_ref, &layer);
}

// Splits the colour into a hue, whose largest channel is 1, and a brightness. The colour (200,
// 100, 50) gives the hue (1, 0.5, 0.25), and a brightness of 1.2 gives lit values of 1.2, 0.6 and
// 0.3. The argument c is overwritten, so callers pass a copy of the parameter.
void SetFlareColour(PF_Pixel& c, const PF_Pixel& s, FlareDrawContext& ctx, int16_t type, float b) {
  const float k = 1.0f / 255.0f;
  float I = b;
  if (type == 1 || type == 3) {
    c.red = uint8_t((c.red * s.red) >> 8);
    c.green = uint8_t((c.green * s.green) >> 8);
    c.blue = uint8_t((c.blue * s.blue) >> 8);
  }
  // Types 2 and 3 dim the flare as the cover grows more opaque: alpha 255 puts it out, alpha 0
  // leaves b whole. Type 4 does the reverse.
  if (type == 2 || type == 3) I = float(255 - s.alpha) * k * b;
  if (type == 4) I = float(s.alpha) * k * b;
  int32_t m = c.red;
  if (c.green > m) m = c.green;
  if (c.blue > m) m = c.blue;
  // Black has no hue and would divide by zero, so it is treated as white.
  if (m == 0) {
    c.red = c.green = c.blue = 255;
    m = 255;
  }
  ctx.hueRed = float(c.red) / float(m);
  ctx.hueGreen = float(c.green) / float(m);
  ctx.hueBlue = float(c.blue) / float(m);
  ctx.brightness = I;
  ctx.litRed = I * ctx.hueRed;
  ctx.litGreen = I * ctx.hueGreen;
  ctx.litBlue = I * ctx.hueBlue;
}

PF_Err FlareRender(PF_InData* in, PF_OutData* out, PF_ParamList params, PF_EffectWorld* output) {
  if (!out->sequence_data || !in->global_data) {
    in->utils->ansi.strcpy(out->return_msg, kNoSequenceMessage);
    out->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  float lx = 0.0f, ly = 0.0f;
  if (PF_Err err = GetLightPosition(in, params, false, lx, ly)) return err;
  PF_Pixel sample;
  int16_t type = 0;
  SampleObscuration(in, params, lx, ly, sample, type);

  // The work copy: whatever the handle holds, at most one block of it, converted with every
  // count held to the block.
  FlareSequenceData* work =
      static_cast<FlareSequenceData*>(MemAllocZeroed(sizeof(FlareSequenceData)));
  if (!work) return kOutOfMemory;
  // A shorter handle is copied only as far as it goes, and the rest of the work block stays zero.
  // A longer one is cut to the block.
  size_t have = sizeof(FlareSequenceData);
  if (in->utils->host_get_handle_size) {
    const PF_HandleSize size = in->utils->host_get_handle_size(out->sequence_data);
    if (size < have) have = size;
  }
  MemCopy(*out->sequence_data, work, have);
  FlareLayoutFromStored(work);

  // The frame: the layer's size, scaled by a downsampling below 1, and never more than the
  // input and output worlds hold.
  const PF_EffectWorld* input = &params[0]->u.ld;
  int32_t W = T(ScaledSize(in->width, in->downsample_x));
  int32_t H = T(ScaledSize(in->height, in->downsample_y));
  if (W > output->width) W = output->width;
  if (H > output->height) H = output->height;
  if (W > input->width) W = input->width;
  if (H > input->height) H = input->height;
  // The context keeps width, height and clip in 16 bits.
  if (W > 32767) W = 32767;
  if (H > 32767) H = 32767;
  if (W < 0) W = 0;
  if (H < 0) H = 0;
  for (int32_t row = 0; row < H; ++row)
    std::memcpy(reinterpret_cast<uint8_t*>(output->data) + intptr_t(row) * output->rowbytes,
                reinterpret_cast<const uint8_t*>(input->data) + intptr_t(row) * input->rowbytes,
                size_t(W) * 4);

  FlareDrawContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.scale = float(params[kParamScale]->u.fd.value) / 65536.0f;
  // Four arrays of this size share one block. A width of 720 at scale 1 gives 43200 bytes for each
  // and a profileLength of 43190.
  const int32_t n = T(float(W) * 60.0f * ctx.scale);
  // Arrays of at least 16 bytes, so that the builders' four-sample minimum stays inside them
  // however small the frame.
  const int32_t spacing = n < 16 ? 16 : n;
  uint8_t* profile = static_cast<uint8_t*>(MemAlloc(size_t(spacing) * 4));
  if (!profile) {
    MemFree(work);
    return kOutOfMemory;
  }
  ctx.profileRed = profile;
  ctx.profileGreen = profile + spacing;
  ctx.profileBlue = profile + 2 * spacing;
  ctx.profileScratch = profile + 3 * spacing;
  ctx.profileLength = n - 10;

  ctx.height = int16_t(H);
  ctx.width = int16_t(W);
  ctx.pixels = reinterpret_cast<uint8_t*>(output->data);
  ctx.rowBytes = output->rowbytes;
  ctx.bytesPerPixel = 4;
  ctx.clipTop = 0;
  ctx.clipBottom = int16_t(H);
  ctx.clipLeft = 0;
  ctx.clipRight = int16_t(W);
  PF_Pixel colour = params[kParamColor]->u.cd.value;
  SetFlareColour(colour, sample, ctx, type,
                 float(params[kParamBrightness]->u.fd.value) / 6553600.0f);
  ctx.lightX = lx;
  ctx.lightY = ly;
  ctx.angleValue = float(params[kParamAngle]->u.ad.value) / 65536.0f / 24.0f;
  // Locked only after the last early return, so the one unlock below matches it on the remaining
  // path.
  ctx.screenTable = static_cast<const uint8_t*>(in->utils->host_lock_handle(in->global_data));

  BuildPresetFlare(&work->layout, int16_t(params[kParamFlareType]->u.pd.value));

  PF_Err err = PF_Err_NONE;
  if (W > 0 && H > 0) {
    if (in->shutter_angle == 0) {
      // A dark still frame needs no drawing. The blurred path makes no such test, since the
      // brightness may be higher one step later.
      if (ctx.brightness > 0.0f) err = DrawFlareLayout(work->layout, ctx, in);
    } else {
      err = DrawMotionBlurred(in, params, output, work->layout, ctx, sample, type, W, H);
    }
  }
  MemFree(profile);
  EndFlareElements(&ctx);
  in->utils->host_unlock_handle(in->global_data);
  MemFree(work);
  return err;
}

}  // namespace flare
