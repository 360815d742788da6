// "Opacity Slope": the layer's alpha multiplied by a ramp across a straight edge through a point,
// or across the rim of a circle when curved; narrow ramps are supersampled 4 x 4.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace aelib;

// Indices; the ids given to the host differ.
enum { kViewMode = 1, kEdgePoint, kWidth, kCurvature, kAngle, kInversion, kBlend, kParamCount };
enum { kNormal = 1, kAlpha, kRamp };

constexpr double kPi = 3.14159265358979323846;

// Weights run from 0 to 256, not 255, so that a full weight divided by 256 leaves alpha unchanged.
int32_t ClampWeight(double w) {
  const int32_t t = int32_t(w);  // truncated toward zero
  return t < 0 ? 0 : t > 256 ? 256 : t;
}

// Filled once by Render and then asked for a weight per pixel. The weight is 256 on the side
// Straight counts as positive, or inside the circle, and falls to 0 over L pixels beyond the edge.
struct Ramp {
  double xe, ye, s, c;  // the edge point; sin and cos of the angle
  double L;             // width in pixels, never below about 0.1
  bool curved;
  double cx, cy, rho;

  // The signed distance from the edge line, positive on the side (sin, -cos) points to.
  double Straight(double x, double y) const { return -c * y + s * x - (-c * ye + s * xe); }

  int32_t Weight(int32_t x, int32_t y) const {
    return curved ? CurvedWeight(x, y) : StraightWeight(x, y);
  }

  // The first two tests settle pixels clear of the ramp, with 2 pixels of margin because the
  // samples reach up to 1 pixel further on each axis. A wide ramp needs one evaluation: v = -25
  // with L = 100 gives 192.
  int32_t StraightWeight(int32_t x, int32_t y) const {
    const double v = Straight(x, y);
    if (v > 2) return 256;
    if (v < -(L + 2)) return 0;
    if (L > 5) return ClampWeight(256 + v / L * 256);
    double sum = 0;
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 4; ++k)
        sum += std::clamp(-Straight(x + i / 4.0, y + k / 4.0) / L, 0.0, 1.0);
    // Sixteen samples of 0 to 1 each, times 16, span 0 to 256; a sum of 8 gives 128.
    return ClampWeight(256 - 16 * sum);
  }

  int32_t CurvedWeight(int32_t x, int32_t y) const {
    // The sum of the two axis distances is never less than the true distance, so this cheap test
    // settles many inner pixels without a square root.
    if (std::fabs(cx - x) + std::fabs(cy - y) < rho - 2) return 256;
    const double d = std::hypot(x - cx, y - cy);
    if (d < rho - 1) return 256;
    if (d > rho + L + 1) return 0;
    const double B = 1 / L;
    // With rho 200 and L 50, a pixel at distance 210 gets 256 - 51.2, cut to 204. Just inside the
    // rim the value exceeds 256 and is clamped.
    if (L >= 5) return ClampWeight(256 - (d - rho) * B * 256);
    double sum = 0;
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 4; ++k) {
        const double di = std::hypot(x + i / 4.0 - cx, y + k / 4.0 - cy);
        sum += std::clamp((di - rho) * B, 0.0, 1.0);
      }
    return ClampWeight(256 - 16 * sum);
  }
};

class Opacityslope : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  // This is the index, 7, not the id 6 the row is declared with.
  int32_t BlendParam() const override { return kBlend; }

  // A row's place in the list gives its index and the number passed first is its id, so the rows
  // must follow the enum. kCurvature can stand for its id because both are 4. Hosts match saved
  // values by id, so the ids must not be renumbered.
  void ParamsSetup() override {
    DeclareParams({
        Popup(7, "View Mode", 3, "Normal|Alpha|Ramp").Default(kNormal),
        Point(1, "Ramp Edge Point").At(50, 50),
        FixedSlider(2, "Ramp Width").Range(0, 1000).Valid(0, 4000).Default(100),
        Percent(kCurvature, "Ramp Curvature").Default(1.0),
        Angle(3, "Ramp Angle"),
        Percent(5, "Alpha Inversion"),
        BlendWithOriginal(6),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    const int32_t view = mParams[kViewMode]->u.pd.value;
    // On opaque white, the alpha left after the multiplication is the ramp itself.
    if (view == kRamp) mOutputBuffer.Fill(PF_Pixel{255, 255, 255, 255});

    const PF_InData* in = InData();
    const double theta = mParams[kAngle]->u.ad.value / 65536.0 * kPi / 180;
    Ramp r{};
    r.xe = mParams[kEdgePoint]->u.td.x_value / 65536.0;
    r.ye = mParams[kEdgePoint]->u.td.y_value / 65536.0;
    r.s = std::sin(theta);
    r.c = std::cos(theta);
    const int64_t width = int64_t(mParams[kWidth]->u.fd.value) * in->downsample_x.num /
                          (in->downsample_x.den ? in->downsample_x.den : 1);
    // The floor keeps the divisions by L finite. A width of 0 thus becomes a hard edge smoothed by
    // the 4 x 4 samples.
    r.L = double(std::max<int64_t>(width, 6553)) / 65536.0;
    const PF_Fixed curvature = mParams[kCurvature]->u.fd.value;
    r.curved = curvature != 0;
    // Curvature 1 gives radius 0, a round ramp about the edge point. On a 1920 x 1080 layer 0.5
    // gives about 1020 pixels and 0.01 about 6170. The centre lies rho away on the straight edge's
    // positive side, so the rim passes through the edge point and both shapes agree on which side
    // is full.
    if (r.curved) {
      const double m = std::pow(curvature / 65536.0, 0.05);
      const double R0 = 10.0 * (double(mWidth) + double(mHeight));
      r.rho = (1 - m) * R0;
      r.cx = r.xe + r.rho * r.s;
      r.cy = r.ye - r.rho * r.c;
    }
    // Runs from -65536 at no inversion to 65536 at full. Below, f is then 256 - w or w, so without
    // inversion the side of weight 256 is the one cleared. At 50 percent f is 128 everywhere,
    // which halves the alpha.
    const int32_t iota = 2 * mParams[kInversion]->u.fd.value - 0x10000;

    // Only the part the host asks for is worked on, held to the buffer. An empty area still gives
    // the progress a total of 1.
    PF_Rect area = mOutput->extent_hint;
    area.left = std::max<int16_t>(area.left, 0);
    area.top = std::max<int16_t>(area.top, 0);
    area.right = int16_t(std::min<int32_t>(area.right, mWidth));
    area.bottom = int16_t(std::min<int32_t>(area.bottom, mHeight));
    mProgress.Init(std::max(1, area.bottom - area.top));
    for (int32_t y = area.top; y < area.bottom; ++y) {
      PF_Pixel* row = mOutputBuffer.Row(y);
      for (int32_t x = area.left; x < area.right; ++x) {
        PF_Pixel& p = row[x];
        const int32_t w = r.Weight(x, y);
        const int32_t f = int32_t(int64_t(iota) * (w - 128) / 65536) + 128;
        p.alpha = uint8_t(p.alpha * f / 256);
        // Both views show the alpha just computed, so they have to come after the multiplication.
        if (view == kRamp)
          p = PF_Pixel{255, p.alpha, p.alpha, p.alpha};
        else if (view == kAlpha)
          p.red = p.green = p.blue = 255;
      }
      mProgress.Advance(1);
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Opacityslope>, cmd, in_data, out_data, params, output, extra);
}
