// "Umbra Cast": the layer's alpha laid down along a baseline towards a height-and-slant point as a
// flat shadow in one colour, softened and faded with its distance from the baseline, drawn under
// the layer (or alone). The output can grow so the shadow is not cut off. The baseline and the
// height line are drawn, and dragged together, in the composition and layer windows.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/Matrix3x3.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/Point2D.h"
#include "plugins/AELib/UIDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace aelib;

enum {
  kColor = 1,
  kOpacity,
  kSoftness,
  kFadeout,
  kBaseStart,
  kBaseEnd,
  kHeight,
  kAvoidClipping,
  kHideLayer,
  kBlend,
  kParamCount
};
constexpr int32_t kNotPen = 6, kCopyPen = 13;  // the device context's raster operations
constexpr int32_t kMaxWidth = 4095;

// The three points in layer pixels.
struct Points {
  Point2D b1, b2, p;
};

// Coincident baseline ends are pulled apart by two pixels.
void SeparateEnds(Points& s) {
  if (s.b1.x == s.b2.x && s.b1.y == s.b2.y) {
    s.b1.x -= 1;
    s.b2.x += 1;
  }
}

// The shadow's matrix: the baseline stays, the point half the layer's height above its middle
// goes to the height-and-slant point. n: the supersampling count its shear asks for.
Matrix3x3 ShadowMatrix(Points s, double layerHeight, int32_t* n = nullptr) {
  SeparateEnds(s);
  const Point2D c{(s.b1.x + s.b2.x) / 2, (s.b1.y + s.b2.y) / 2};
  const double theta = std::atan2(s.b2.y - s.b1.y, s.b2.x - s.b1.x);
  const Matrix3x3 m = Matrix3x3::Identity().Translate(-c.x, -c.y).Rotate(theta);
  const Point2D p = s.p.Transformed(m);
  const Point2D q = Point2D{c.x, c.y - layerHeight / 2}.Transformed(m);
  const double shear = -(q.x - p.x) / q.y, k = p.y / q.y;
  if (n) *n = ClampedTrunc(std::fabs(shear) + 1, 1, 4);
  return m.Shear(shear).Scale(1, k).Rotate(-theta).Translate(c.x, c.y);
}

// The overlay's points as last drawn (16.16), so a drag can erase it.
struct Snapshot {
  PF_Fixed v[6] = {};
};
Snapshot& Shown() {
  static Snapshot s;
  return s;
}
Points PointsOf(const Snapshot& s) {
  return {Point2D::FromFixed(s.v[0], s.v[1]), Point2D::FromFixed(s.v[2], s.v[3]),
          Point2D::FromFixed(s.v[4], s.v[5])};
}

// floor(n / d) for 0 <= n < 2^60 and 0 < d < 2^40: a double's estimate, then corrected to the
// exact quotient. Two 64-bit divisions a pixel were most of the softening's time (and a library
// call each on 32-bit Windows).
struct Quotient {
  int64_t d;
  double inverse = 1.0 / double(d);
  int64_t operator()(int64_t n) const {
    int64_t q = int64_t(double(n) * inverse);
    while (q > 0 && q * d > n) --q;
    while ((q + 1) * d <= n) ++q;
    return q;
  }
};

class Umbracast : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }
  // The output may be larger than the layer: the layer sits at the output's origin.
  void KeepOriginal() override { KeepOriginalAtOrigin(); }
  void BlendOriginal(PF_Fixed ratio) override { BlendOriginalAtOrigin(ratio); }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    // The lines live in the composition and layer windows, whose events must be asked for.
    b.AddEventFlags(PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER);
    b.Add({
        Color(kColor, "Color", PF_Pixel{255, 0, 0, 0}),
        Percent(kOpacity, "Opacity").Default(0.75).Precision(2),
        FixedSlider(kSoftness, "Softness").Range(0, 100).Valid(0, 1000).Precision(2),
        FixedSlider(kFadeout, "Fadeout").Range(0, 1).Valid(0, 100).Precision(2),
        Point(kBaseStart, "Baseline Start").At(25, 75),
        Point(kBaseEnd, "Baseline End").At(75, 75),
        Point(kHeight, "Height & Slant").At(50, 25),
        Checkbox(9, "Avoid Clipping", "Clipping Avoided"),
        Checkbox(10, "Hide Layer", "Shadow only"),
        BlendWithOriginal(8),
    });
    b.Finish();
  }

  void FrameSetup() override {
    // Without parameters (a host that sends none here) the output keeps the layer's size.
    if (!mParams || Fixed(kBlend) >= 0x10000 || !mParams[kAvoidClipping]->u.bd.value) return;
    PF_InData* in = InData();
    PF_OutData* out = OutData();
    const PF_EffectWorld& layer = mParams[0]->u.ld;
    const int32_t w = layer.width, h = layer.height;
    const double margin = DownsampleMin() * Fixed(kSoftness) / 65536.0 * 3;
    const Matrix3x3 m = ShadowMatrix(FromParams(0, 0), h);
    const PF_Rect e = in->extent_hint;
    const double xs[2] = {e.left - margin, e.right + margin};
    const double ys[2] = {e.top - margin, e.bottom + margin};
    double lox = 1e300, loy = 1e300, hix = -1e300, hiy = -1e300;
    for (double x : xs)
      for (double y : ys) {
        const Point2D q = Point2D{x, y}.Transformed(m);
        lox = std::min(lox, q.x), hix = std::max(hix, q.x);
        loy = std::min(loy, q.y), hiy = std::max(hiy, q.y);
      }
    // Far-flung corners are held to what 16-bit rectangles can carry.
    auto limit = [](double v) { return std::clamp(v, -30000.0, 30000.0); };
    int32_t xMin = std::min(int32_t(limit(lox)), 0), yMin = std::min(int32_t(limit(loy)), 0);
    int32_t xMax = std::max(int32_t(std::ceil(limit(hix))), w - 1);
    const int32_t yMax = std::max(int32_t(std::ceil(limit(hiy))), h - 1);
    int32_t width = xMax - xMin + 1;
    if (width > kMaxWidth) {
      int32_t excess = width - kMaxWidth;
      const int32_t left = -xMin, right = xMax - w;
      if (left - excess >= right) {
        xMin += excess;
      } else if (right - excess >= left) {
        xMax -= excess;
      } else {
        const int32_t moved = std::min(xMin + excess, 0);
        excess -= moved - xMin;
        xMin = moved;
        xMax = std::max(xMax - excess, w);
      }
      width = xMax - xMin;
    }
    out->width = width;
    out->height = std::min(yMax - yMin + 1, 30000);
    out->origin = PF_Point{int16_t(-yMin), int16_t(-xMin)};
  }

  void Render() override {
    PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    const int32_t ox = in->output_origin_x, oy = in->output_origin_y;
    mOutputBuffer.CopyFromOffset(input, ox, oy);
    PF_Pixel colour = mParams[kColor]->u.cd.value;
    colour.alpha = uint8_t(int64_t(Fixed(kOpacity)) * 255 / 65536);
    mProgress.Init(2 * mHeight);
    ChannelBuffer alpha(mWidth, mHeight);
    alpha.CopyFromAlpha(mOutput);
    const Points points = FromParams(ox, oy);
    const PF_Fixed r = PF_Fixed(Fixed(kSoftness) * DownsampleMin());
    const PF_Fixed f = Fixed(kFadeout);
    if (r > 0 || f > 0)
      SoftenAndFade(alpha, points, r, f, input->height);
    else
      mProgress.Advance(mHeight);
    int32_t n = 1;
    const Matrix3x3 m = ShadowMatrix(points, input->height, &n);
    const bool high = in->quality == PF_Quality_HI;
    ChannelBuffer shadow(mWidth, mHeight);
    try {
      shadow.TransformFrom(alpha, m, high, high ? n : 1, true);
    } catch (PF_Err code) {
      // A height point on the baseline's line lays the shadow flat: it covers nothing.
      if (code != kErrSingular) throw;
      shadow.Clear();
      mProgress.Advance(mHeight);
    }
    mOutputBuffer.CompositeChannel(shadow, colour, 0, 0,
                                   mParams[kHideLayer]->u.bd.value ? kPlotReplace : kPlotUnder);
  }

  void OnDraw() override {
    if (!InLayerView()) return;
    if (CurrentEvent()->e_type != PF_Event_DRAG) Shown() = SnapshotOfParams();
    DrawOverlay(Shown());
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void OnClick() override {
    if (!InLayerView()) return;
    const PF_FixedPoint mouse = MouseOnLayer();
    Points s = PointsOf(SnapshotOfParams());
    SeparateEnds(s);
    const Point2D c{(s.b1.x + s.b2.x) / 2, (s.b1.y + s.b2.y) / 2};
    const Segment2D baseline = Segment2D::FromPoints(s.b1, s.b2);
    const Segment2D height = Segment2D::FromPoints(c, s.p);
    const bool hit =
        baseline.DistanceToLineFixed(mouse.x, mouse.y) <= 2 ||
        ((height.dx != 0 || height.dy != 0) && height.DistanceToLineFixed(mouse.x, mouse.y) <= 2);
    if (!hit) return;
    StartDrag(mouse.x, mouse.y);
  }

  void OnDrag() override {
    if (!InLayerView()) return;
    PF_DoClickEventInfo& click = CurrentEvent()->u.do_click;
    const bool mayDraw = RemoveDragOverlay([&] { DrawOverlay(Shown()); });
    const PF_FixedPoint mouse = MouseOnLayer();
    const PF_Fixed dx = mouse.x - PF_Fixed(click.continue_refcon[1]);
    const PF_Fixed dy = mouse.y - PF_Fixed(click.continue_refcon[2]);
    for (int32_t index : {kBaseStart, kBaseEnd, kHeight}) {
      PF_ParamDef& p = *mParams[index];
      p.u.td.x_value += dx;
      p.u.td.y_value += dy;
      p.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    }
    Shown() = SnapshotOfParams();
    ContinueDrag(mayDraw, mouse.x, mouse.y, [&] { DrawOverlay(Shown()); });
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

 private:
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }

  static double DownsampleMin() {
    const PF_InData* in = InData();
    return std::min(double(in->downsample_x.num) / double(in->downsample_x.den),
                    double(in->downsample_y.num) / double(in->downsample_y.den));
  }

  Points FromParams(int32_t ox, int32_t oy) const {
    auto at = [&](int32_t index) {
      const PF_PointDef& p = mParams[index]->u.td;
      return Point2D{p.x_value / 65536.0 + ox, p.y_value / 65536.0 + oy};
    };
    return {at(kBaseStart), at(kBaseEnd), at(kHeight)};
  }

  Snapshot SnapshotOfParams() const {
    Snapshot s;
    int32_t k = 0;
    for (int32_t index : {kBaseStart, kBaseEnd, kHeight}) {
      s.v[k++] = mParams[index]->u.td.x_value;
      s.v[k++] = mParams[index]->u.td.y_value;
    }
    return s;
  }

  // The alpha blurred by a radius and faded by an amount that both grow with the distance from the
  // baseline: at half the layer's height from it, the radius is r and the opacity 1 - f.
  void SoftenAndFade(ChannelBuffer& alpha, Points s, PF_Fixed r, PF_Fixed f, int32_t layerHeight) {
    SeparateEnds(s);
    const Segment2D line = Segment2D::FromPoints(s.b1, s.b2);
    const double length = line.Length();
    // Signed, positive on the side of the pixel (0, 0).
    const double side = (0 - line.ox) * line.dy - (0 - line.oy) * line.dx >= 0 ? 1 : -1;
    auto distance = [&](double x, double y) {
      return side * ((x - line.ox) * line.dy - (y - line.oy) * line.dx) / length;
    };
    // 64 bits: an output enlarged to 30,000 pixels puts its corners past 2^31 in 16.16.
    const int64_t d0 = int64_t(distance(0, 0) * 65536.0);
    const int64_t stepX = int64_t(distance(1, 0) * 65536.0) - d0;
    const int64_t stepY = int64_t(distance(0, 1) * 65536.0) - d0;
    const int64_t h = std::max(layerHeight, 1);
    const Quotient radiusOf{h * 65536}, fadeOf{h * 65536};
    ChannelBuffer result(alpha.Width(), alpha.Height());
    {
      const ChannelPyramid pyramid(alpha);
      const int32_t w = alpha.Width();
      std::vector<PF_Fixed> radii(size_t(w) + 1);
      std::vector<int32_t> keep(size_t(w) + 1);
      int64_t rowStart = d0;
      for (int32_t y = 0; y < alpha.Height(); ++y, rowStart += stepY) {
        int64_t d = rowStart;
        for (int32_t x = 0; x < w; ++x, d += stepX) {
          // r 2 dist / h / 65536 and f 2 dist / h / 65536, truncated.
          const int64_t dist = d > 0 ? d : 0;
          radii[size_t(x)] =
              PF_Fixed(std::min<int64_t>(radiusOf(int64_t(r) * 2 * dist), INT32_MAX));
          keep[size_t(x)] =
              65536 - int32_t(std::min<int64_t>(fadeOf(int64_t(f) * 2 * dist), 65536));
        }
        uint8_t* out = result.Data() + intptr_t(y) * w;
        pyramid.SampleRow(y, radii.data(), w, out);
        for (int32_t x = 0; x < w; ++x) out[x] = uint8_t(int64_t(out[x]) * keep[size_t(x)] >> 16);
        mProgress.Advance(1);
      }
    }
    alpha = result;
  }

  // The baseline and the height line, inverted, so drawing them again removes them.
  static void DrawOverlay(const Snapshot& s) {
    const PF_Fixed cx = PF_Fixed((int64_t(s.v[0]) + s.v[2]) / 2);
    const PF_Fixed cy = PF_Fixed((int64_t(s.v[1]) + s.v[3]) / 2);
    SetDrawMode(kNotPen);
    DrawLayerLine(s.v[0], s.v[1], s.v[2], s.v[3]);
    DrawLayerLine(cx, cy, s.v[4], s.v[5]);
    SetDrawMode(kCopyPen);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Umbracast>, cmd, in_data, out_data, params, output, extra);
}
