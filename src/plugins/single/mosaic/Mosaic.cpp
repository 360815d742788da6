// "Mosaic": the input's extent divided into a grid of blocks, each block of the output filled
// with one colour: the average of its pixels, or with "Sharp Colors" its centre pixel. Channels
// the routine does not own pass through. Each block is read once per block row of output and
// the host's abort is asked once per block row.
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("mosaic");
constexpr const char* kDescription = VISTREL_ABOUT(
    "The Mosaic filter samples the pixel values of a clip and fills the clip with solid colors "
    "based on the number of "
    "samples.");

enum : unsigned { kA = 1, kR = 2, kG = 4, kB = 8 };

struct RenderState {
  PF_Err error;
  PF_InData* in_data;
};

struct Rect32 {
  int32_t top, left, bottom, right;
};

inline const uint8_t* At(const uint8_t* base, int32_t rowbytes, int32_t x, int32_t y) {
  return base + intptr_t(y) * rowbytes + intptr_t(x) * 4;
}

// Block edges: L + (R - L) * j / a, signed 32-bit division truncating toward zero.
inline int32_t Edge(int32_t origin, int32_t span, int64_t index, int32_t count) {
  return origin + int32_t(int64_t(span) * index / count);
}

// One routine per channel set and kind: Mask names the bytes that take the block value. The
// single-channel averages sum in double, the RGB and RGBA ones in single precision per channel.
template <unsigned Mask, bool Sample>
void MosaicBlocks(const uint8_t* src, uint8_t* dst, int32_t a, int32_t b, const Rect32& e,
                  const Rect32& area, int32_t srcRowbytes, int32_t dstRowbytes,
                  RenderState& state) {
  constexpr bool kFloatSums = (Mask & (kR | kG | kB)) == (kR | kG | kB);
  const int32_t w = e.right - e.left, h = e.bottom - e.top;
  int32_t y = area.top;
  int64_t k = int64_t(b) * (y - e.top) / h;
  while (y < area.bottom) {
    if ((state.error = state.in_data->inter.abort(state.in_data->effect_ref)) != PF_Err_NONE)
      return;
    const int32_t rs = Edge(e.top, h, k, b), re = Edge(e.top, h, k + 1, b);
    const int32_t rowEnd = re < area.bottom ? re : area.bottom;
    int32_t x = area.left;
    int64_t j = int64_t(a) * (x - e.left) / w;
    while (x < area.right) {
      const int32_t cs = Edge(e.left, w, j, a), ce = Edge(e.left, w, j + 1, a);
      const int32_t colEnd = ce < area.right ? ce : area.right;
      if (rs < re && cs < ce && y < rowEnd && x < colEnd) {
        uint8_t value[4] = {};
        if (Sample) {
          const uint8_t* p = At(src, srcRowbytes, cs + (ce - cs) / 2, rs + (re - rs) / 2);
          for (int c = 0; c < 4; ++c) value[c] = p[c];
        } else {
          const int64_t n = int64_t(re - rs) * (ce - cs);
          float fsum[4] = {};
          double dsum[4] = {};
          for (int32_t yy = rs; yy < re; ++yy) {
            const uint8_t* p = At(src, srcRowbytes, cs, yy);
            for (int32_t xx = cs; xx < ce; ++xx, p += 4)
              for (int c = 0; c < 4; ++c)
                if (Mask & (1u << c)) {
                  if (kFloatSums)
                    fsum[c] = fsum[c] + float(p[c]);
                  else
                    dsum[c] += p[c];
                }
          }
          for (int c = 0; c < 4; ++c)
            if (Mask & (1u << c))
              value[c] = kFloatSums ? uint8_t(fsum[c] / float(n)) : uint8_t(dsum[c] / double(n));
        }
        for (int32_t yy = y; yy < rowEnd; ++yy) {
          const uint8_t* s = At(src, srcRowbytes, x, yy);
          uint8_t* d = dst + intptr_t(yy) * dstRowbytes + intptr_t(x) * 4;
          for (int32_t xx = x; xx < colEnd; ++xx, s += 4, d += 4)
            for (int c = 0; c < 4; ++c) d[c] = (Mask & (1u << c)) ? value[c] : s[c];
        }
      }
      x = ce > x ? ce : x;  // an empty block column leaves x where it is; the next one moves it
      ++j;
    }
    y = re > y ? re : y;
    ++k;
  }
}

using BlockFn = void (*)(const uint8_t*, uint8_t*, int32_t, int32_t, const Rect32&, const Rect32&,
                         int32_t, int32_t, RenderState&);

// By Channels value, then Sharp Colors.
constexpr BlockFn kAverage[7] = {nullptr,
                                 MosaicBlocks<kR | kG | kB, false>,
                                 MosaicBlocks<kA | kR | kG | kB, false>,
                                 MosaicBlocks<kR, false>,
                                 MosaicBlocks<kG, false>,
                                 MosaicBlocks<kB, false>,
                                 MosaicBlocks<kA, false>};
constexpr BlockFn kSample[7] = {nullptr,
                                MosaicBlocks<kR | kG | kB, true>,
                                MosaicBlocks<kA | kR | kG | kB, true>,
                                MosaicBlocks<kR, true>,
                                MosaicBlocks<kG, true>,
                                MosaicBlocks<kB, true>,
                                MosaicBlocks<kA, true>};

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Popup("Channels", kChannels6, 16, kChRGB)) return err;
  if (PF_Err err = p.Checkbox("Link Vertical", true)) return err;
  if (PF_Err err = p.Slider("Horizontal Blocks", 1, 2000, 1, 200, 15)) return err;
  if (PF_Err err = p.Slider("Vertical Blocks", 1, 2000, 1, 200, 15)) return err;
  if (PF_Err err = p.Checkbox("Sharp Colors", false)) return err;
  return p.BlendWithOriginal();
}

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld* output) {
  PF_EffectWorld* input = InputWorld(params);
  int32_t a = SliderValue(params, 3);
  int32_t b = CheckboxValue(params, 2) ? a : SliderValue(params, 4);
  if (a < 1) a = 1;
  if (b < 1) b = 1;
  int32_t channels = PopupValue(params, 1);
  if (channels < 1 || channels > 6) channels = kChRGBA;
  const BlockFn fn = CheckboxValue(params, 5) ? kSample[channels] : kAverage[channels];

  const PF_Rect& ih = input->extent_hint;
  Rect32 e{ih.top, ih.left, ih.bottom, ih.right};
  if (e.left < 0) e.left = 0;
  if (e.top < 0) e.top = 0;
  if (e.right > input->width) e.right = input->width;
  if (e.bottom > input->height) e.bottom = input->height;
  // The area written: the host's output area, kept to the grid and to the output's pixels.
  const PF_Rect& oh = in_data->extent_hint;
  Rect32 area{oh.top, oh.left, oh.bottom, oh.right};
  auto keep = [](int32_t& lo, int32_t& hi, int32_t min, int32_t max) {
    if (lo < min) lo = min;
    if (hi > max) hi = max;
  };
  keep(area.top, area.bottom, e.top, e.bottom);
  keep(area.left, area.right, e.left, e.right);
  keep(area.top, area.bottom, 0, output->height);
  keep(area.left, area.right, 0, output->width);

  RenderState state{PF_Err_NONE, in_data};
  // An extent without width or height has no grid: nothing is written.
  if (e.right > e.left && e.bottom > e.top && area.right > area.left && area.bottom > area.top) {
    fn(reinterpret_cast<const uint8_t*>(input->data), reinterpret_cast<uint8_t*>(output->data), a,
       b, e, area, input->rowbytes, output->rowbytes, state);
    if (state.error) return state.error;
  }
  return BlendWithOriginal(in_data, input, output, FixedValue(params, 6));
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, Render};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
