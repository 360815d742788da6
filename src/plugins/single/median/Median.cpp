// "Median": each chosen channel of every pixel becomes the median of that channel over a
// rectangle around it. The rectangle is taken whole (a median does not separate into passes):
// one running rank histogram per filtered channel slides along each row, taking in and giving up
// whole column segments, so a step costs one segment in, one out and a short settle walk.
#include "plugins/frame/EffectFrame.h"
#include "plugins/frame/RankHistogram.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("median");
constexpr const char* kDescription =
    VISTREL_ABOUT("Median softens the look of your clip by discarding extreme pixel values.");

// Channel sets as masks of pixel bytes, in the pixel's byte order alpha, red, green, blue.
enum : unsigned { kA = 1, kR = 2, kG = 4, kB = 8 };

struct Rect32 {
  int32_t top, left, bottom, right;
};

Rect32 RectOf(const PF_Rect& r) { return Rect32{r.top, r.left, r.bottom, r.right}; }

inline const uint8_t* PixelBytes(const uint8_t* base, int32_t rowbytes, int32_t x, int32_t y) {
  return base + intptr_t(y) * rowbytes + intptr_t(x) * 4;
}

// Each filtered channel of output (x, y) is the sample of rank n / 2 among the n source pixels of
// the window inside E; the other channels are copied from source (x, y).
template <unsigned Mask>
PF_Err MedianWindowPass(const uint8_t* src, int32_t srcRowbytes, uint8_t* dst, int32_t dstRowbytes,
                        int32_t w, int32_t h, const Rect32& e, const Rect32& r,
                        PF_InData* in_data) {
  constexpr int kChannels =
      ((Mask & kA) ? 1 : 0) + ((Mask & kR) ? 1 : 0) + ((Mask & kG) ? 1 : 0) + ((Mask & kB) ? 1 : 0);
  int channelByte[4] = {};
  int n = 0;
  for (int byte = 0; byte < 4; ++byte)
    if (Mask & (1u << byte)) channelByte[n++] = byte;

  // A window wider than twice the row already takes in every column.
  const int64_t cap = 2 * (int64_t(e.right) - e.left) + 1;
  if (w > cap) w = int32_t(cap < 1 ? 1 : cap);
  const int32_t rx = (w - 1) / 2, ry = (h - 1) / 2;
  const int32_t lo = e.left, hi = e.right;

  RankHistogram hist[kChannels];
  for (int32_t y = r.top; y < r.bottom; ++y) {
    if (const PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
    for (RankHistogram& hg : hist) hg.Reset();
    const int32_t y0 = y - ry > e.top ? y - ry : e.top;
    const int32_t y1 = y + ry < e.bottom - 1 ? y + ry : e.bottom - 1;
    auto column = [&](int32_t q, bool add) {
      for (int32_t yy = y0; yy <= y1; ++yy) {
        const uint8_t* p = PixelBytes(src, srcRowbytes, q, yy);
        for (int c = 0; c < kChannels; ++c)
          add ? hist[c].Add(p[channelByte[c]]) : hist[c].Remove(p[channelByte[c]]);
      }
    };
    const int32_t first = r.left;
    for (int32_t q = first - rx > lo ? first - rx : lo; q < hi && q < int64_t(first) + rx; ++q)
      column(q, true);
    for (int32_t x = r.left; x < r.right; ++x) {
      const int64_t in = int64_t(x) + rx, out = int64_t(x) - rx;
      if (in >= lo && in < hi) column(int32_t(in), true);
      // A window that holds no pixel of E (only when R reaches beyond E) leaves the output as it
      // was.
      if (hist[0].count > 0 && x >= e.left && x < e.right && y >= e.top && y < e.bottom) {
        uint8_t* d = dst + intptr_t(y) * dstRowbytes + intptr_t(x) * 4;
        const uint8_t* s = PixelBytes(src, srcRowbytes, x, y);
        for (int byte = 0; byte < 4; ++byte) d[byte] = s[byte];
        for (int c = 0; c < kChannels; ++c) d[channelByte[c]] = hist[c].Settle(hist[c].count / 2);
      }
      if (out >= lo && out < hi) column(int32_t(out), false);
    }
  }
  return PF_Err_NONE;
}

using PassFn = PF_Err (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t,
                          const Rect32&, const Rect32&, PF_InData*);

constexpr PassFn kPasses[7] = {nullptr,
                               MedianWindowPass<kR | kG | kB>,
                               MedianWindowPass<kA | kR | kG | kB>,
                               MedianWindowPass<kR>,
                               MedianWindowPass<kG>,
                               MedianWindowPass<kB>,
                               MedianWindowPass<kA>};

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Popup("Channel", kChannels6, kChannels6Choices, kChRGB)) return err;
  if (PF_Err err = p.Checkbox("Link vertical", true)) return err;
  if (PF_Err err = p.Slider("Horizontal Radius", 0, 10, 0, 10, 0)) return err;
  if (PF_Err err = p.Slider("Vertical Radius", 0, 10, 0, 10, 0)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  PF_EffectWorld* input = InputWorld(params);
  const uint32_t h = uint32_t(SliderValue(params, 3));
  const uint32_t v = CheckboxValue(params, 2) ? h : uint32_t(SliderValue(params, 4));
  // Unsigned 32-bit, in this order; the pixel aspect scales the horizontal radius only. A zero
  // denominator (never from the host) counts as 1.
  auto div = [](uint32_t a, uint32_t b) { return b ? a / b : a; };
  const uint32_t rx = div(div(h * uint32_t(in_data->downsample_x.num), in_data->downsample_x.den) *
                              uint32_t(in_data->pixel_aspect_ratio.num),
                          in_data->pixel_aspect_ratio.den);
  const uint32_t ry = div(v * uint32_t(in_data->downsample_y.num), in_data->downsample_y.den);
  // The radii are at most 10 by their ranges; a downsample beyond 1/1 cannot push them past this.
  const int32_t w = int32_t(2 * (rx > 4096 ? 4096 : rx) + 1),
                hh = int32_t(2 * (ry > 4096 ? 4096 : ry) + 1);

  const int32_t channel = PopupValue(params, 1);
  if (channel >= 1 && channel <= 6) {
    Rect32 e = RectOf(input->extent_hint), r = RectOf(in_data->extent_hint);
    // Never outside the worlds' pixels, whatever the rectangles say.
    if (e.right > input->width) e.right = input->width;
    if (e.bottom > input->height) e.bottom = input->height;
    if (e.left < 0) e.left = 0;
    if (e.top < 0) e.top = 0;
    if (r.right > output->width) r.right = output->width;
    if (r.bottom > output->height) r.bottom = output->height;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (e.right > e.left && e.bottom > e.top) {
      if (const PF_Err err = kPasses[channel](
              reinterpret_cast<const uint8_t*>(input->data), input->rowbytes,
              reinterpret_cast<uint8_t*>(output->data), output->rowbytes, w, hh, e, r, in_data))
        return err;
    }
  }
  return BlendWithOriginal(in_data, input, output, FixedValue(params, 5));
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
