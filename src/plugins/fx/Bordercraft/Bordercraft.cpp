// "Bordercraft": an anti-aliased rectangular frame around the rectangle two corners span, drawn in
// one colour over the layer or used as a mask that keeps only the layer under it.
#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>

namespace {

using namespace aelib;

// Render turns the two corners and the width into one Axis for x and one for y, each holding an
// outer and an inner interval in 16.16 pixels. It then visits only the pixels that touch the outer
// rectangle. A pixel's coverage is its area inside the outer rectangle less its area inside the
// inner one, worked from the per-axis overlaps. That coverage either blends the frame colour over
// a copy of the layer or scales the alpha of layer pixels written to a cleared output.
enum { kCorner1 = 1, kCorner2, kFrameWidth, kFrameColor, kMasking, kBlend, kParamCount };

constexpr int64_t kOne = 65536;

// The part of pixel j, [j, j + 1), inside [a, b), in 16.16.
int64_t Overlap(int64_t j, int64_t a, int64_t b) {
  // An empty or reversed interval gives 0, so a frame too small to have an inner rectangle needs
  // no special case.
  const int64_t lo = std::max(j * kOne, a), hi = std::min((j + 1) * kOne, b);
  return hi > lo ? hi - lo : 0;
}

// Floor of a 16.16 value, as a pixel index.
int64_t FloorPixel(int64_t v) { return v >= 0 ? v / kOne : -((-v + kOne - 1) / kOne); }

// One axis of the frame: the outer and inner intervals and the pixels that touch the outer one.
struct Axis {
  int64_t outerA, outerB, innerA, innerB;
  int64_t first, last;  // visited pixels, inside the world

  // The corners may come in either order. With corners at 10 and 20 and w = 2 (in pixels), the
  // outer interval is [9, 22) and the inner [11, 20), so both bands are 2 wide and pixels 9 to 21
  // are visited. Clamping first and last to the world keeps the row and column indices valid; a
  // frame wholly outside leaves first > last and the loops do nothing.
  Axis(int64_t c1, int64_t c2, int64_t w, int32_t size) {
    const int64_t lo = std::min(c1, c2), hi = std::max(c1, c2);
    outerA = lo - w + kOne;
    outerB = hi + w;
    innerA = lo + kOne;
    innerB = hi;
    first = std::max<int64_t>(FloorPixel(lo - w) + 1, 0);
    last = std::min<int64_t>(FloorPixel(hi + w - 1), int64_t(size) - 1);
  }
};

class Bordercraft : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Point(kCorner1, "Corner 1").At(25, 25),
        Point(kCorner2, "Corner 2").At(75, 75),
        FixedSlider(kFrameWidth, "Frame Width").Range(0, 50).Valid(0, 500).Default(4).Precision(1),
        Color(kFrameColor, "Frame Color", PF_Pixel{255, 255, 255, 255}),
        Checkbox(kMasking, "Source Masking", "Act as Mask"),
        BlendWithOriginal(kBlend, "Blend with Original"),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    const bool masking = mParams[kMasking]->u.bd.value != 0;
    if (masking)
      mOutputBuffer.Clear();
    else
      mOutputBuffer.CopyFrom(input);

    const PF_InData* in = InData();
    const int64_t width = mParams[kFrameWidth]->u.fd.value;
    const PF_RationalScale dx = in->downsample_x, dy = in->downsample_y,
                           par = in->pixel_aspect_ratio;
    // The width is in full-resolution square pixels: 4 becomes 2 at half resolution, and
    // horizontally it is also divided by the pixel aspect ratio. A zero divisor leaves the width
    // unscaled.
    const int64_t wy = dy.den ? width * dy.num / dy.den : width;
    const int64_t wxDen = int64_t(dx.den) * par.num;
    const int64_t wx = wxDen ? width * dx.num * par.den / wxDen : width;
    const PF_PointDef& p1 = mParams[kCorner1]->u.td;
    const PF_PointDef& p2 = mParams[kCorner2]->u.td;
    const Axis ax(p1.x_value, p2.x_value, wx, mWidth), ay(p1.y_value, p2.y_value, wy, mHeight);
    const PF_Pixel colour = mParams[kFrameColor]->u.cd.value;

    const int32_t rows = int32_t(std::max<int64_t>(ay.last - ay.first + 1, 0));
    mProgress.Init(std::max(rows, 1));
    for (int64_t i = ay.first; i <= ay.last; ++i) {
      const int64_t oy = Overlap(i, ay.outerA, ay.outerB), ny = Overlap(i, ay.innerA, ay.innerB);
      PF_Pixel* out = mOutputBuffer.Row(int32_t(i));
      const PF_Pixel* src = PixelIn(input, 0, int32_t(i));
      for (int64_t j = ax.first; j <= ax.last; ++j) {
        const int64_t ox = Overlap(j, ax.outerA, ax.outerB), nx = Overlap(j, ax.innerA, ax.innerB);
        if (nx == kOne && ny == kOne) continue;  // inside the inner rectangle
        // The product of two 16.16 overlaps reaches 2^32, hence 64 bits. An outer corner pixel
        // half covered on both axes gives k = 16384, a quarter, and K = 63.
        const int64_t k = (ox * oy - nx * ny) / kOne;
        const int32_t K = int32_t(std::clamp<int64_t>(k, 0, kOne) * 255 / kOne);
        const PF_Pixel s = src[j];
        PF_Pixel& o = out[j];
        if (masking) {
          // The colour is copied whole and only alpha takes the coverage.
          o = s;
          o.alpha = uint8_t(pixel::Mul255(uint32_t(K), s.alpha));
        } else {
          const int32_t Q = 255 - K;
          o.red = uint8_t((Q * o.red + K * colour.red) / 255);
          o.green = uint8_t((Q * o.green + K * colour.green) / 255);
          o.blue = uint8_t((Q * o.blue + K * colour.blue) / 255);
          o.alpha = uint8_t((K * 255 + Q * o.alpha) / 255);
        }
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Bordercraft>, cmd, in_data, out_data, params, output, extra);
}
