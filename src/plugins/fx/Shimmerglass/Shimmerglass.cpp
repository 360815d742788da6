// "Shimmerglass": a band laid over the layer from a producer point, in a direction, for a length
// and a width. Inside it the image is displaced by octaves of animated noise and cross-faded
// towards a blurred copy; a second noise frays the band's sides and far end; the noise drifts
// along the band and changes shape over time. The band's handles are drawn, and dragged, in the
// composition and layer windows.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/Matrix3x3.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/AELib/Point2D.h"
#include "plugins/AELib/RateHistory.h"
#include "plugins/AELib/UIDraw.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace aelib;

enum {
  kView = 1,
  kGain,
  kDetail,
  kScale,
  kAspect,
  kBlur,
  kVelocity,
  kRate,
  kRateOffset,
  kProducer,
  kDirection,
  kLength,
  kWidth,
  kEdgeScale,
  kEdgeAmplitude,
  kSideFeather,
  kEndFeather,
  kBend,
  kBlend,
  kParamCount
};
enum { kNormal = 1, kDistortionField = 2 };
// These values travel in the event's first refcon slot. They start at 1 so that OnClick can use 0
// for a click that hit no handle.
enum { kMoveMode = 1, kEndMode, kSideMode };
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kNotPen = 6, kCopyPen = 13;  // the device context's raster operations

// The negated test also turns NaN into 0. Render depends on that: with a Field Length of 0, v / L
// is 0 / 0 on the producer's own row.
inline double Clamp01(double v) { return !(v > 0.0) ? 0.0 : v > 1.0 ? 1.0 : v; }

// The handle values the overlay was last drawn from (16.16), so a drag can erase it.
struct Snapshot {
  // px and py are layer pixels, width and length are fractions of the layer's longer side, and
  // direction is in degrees.
  PF_Fixed px = 0, py = 0, width = 0, length = 0, direction = 0;
};
// A single snapshot serves the whole plug-in: OnDraw and OnDrag fill it, and DrawOverlay is given
// it both to paint and to erase.
Snapshot& Shown() {
  static Snapshot s;
  return s;
}

// The band's origin, end and side points in layer pixels.
struct Handles {
  Point2D origin, end, side1, side2;
};
// The points are placed around the producer in band units, then turned, scaled by the longer side
// with y flipped, and moved back. At direction 0 on a 1920 by 1080 layer, a length of 0.5 puts the
// end 960 pixels above the producer. This is the reverse of the field matrix in Render, so the two
// must change together. Bend is not part of it: the handles stay straight.
Handles HandlesOf(const Snapshot& s) {
  const PF_InData* in = InData();
  const double q = std::max(in->width, in->height);
  const double px = s.px / 65536.0, py = s.py / 65536.0;
  const Matrix3x3 m = Matrix3x3::Identity()
                          .Translate(-px, -py)
                          .Rotate(s.direction / 65536.0 * kPi / 180.0)
                          .Scale(q, -q)
                          .Translate(px, py);
  const double length = s.length / 65536.0, half = s.width / 65536.0 / 2.0;
  return {Point2D{px, py}, Point2D{px, py + length}.Transformed(m),
          Point2D{px + half, py}.Transformed(m), Point2D{px - half, py}.Transformed(m)};
}

// Render and the event handlers meet only in the parameters: a drag writes producer, length,
// direction or width and flags the change, and Render reads them back. The handlers also share
// Shown(), which must match what is on screen.
class Shimmerglass : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    // The handles live in the composition and layer windows.
    b.AddEventFlags(PF_CustomEFlag_EFFECT | PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER);
    b.Add({
        Popup(2, "View Mode", 2, "Normal|Distortion Field").Default(kNormal),
        FixedSlider(3, "Gain").Range(0, 1).Valid(0, 100).Default(0.25).Precision(2),
        Percent(1, "Detail").Precision(1),
        Percent(kScale, "Scale").Default(0.8).Precision(1),
        Percent(kAspect, "Aspect Ratio").Default(0.5).Precision(1),
        FixedSlider(kBlur, "Blur").Range(0, 20).Valid(0, 1000).Default(5).Precision(1),
        Percent(kVelocity, "Velocity").Default(0.1).Precision(1),
        Percent(kRate, "Mutation Rate").Default(0.1).Precision(1),
        MutationOffset(kRateOffset).Collapsed(),
        Point(kProducer, "Producer Point").At(50, 80),
        Angle(kDirection, "Direction").Collapsed(),
        FixedSlider(kLength, "Field Length")
            .Range(0, 1)
            .Valid(0, 5)
            .Default(0.5)
            .Precision(2)
            .Collapsed(),
        FixedSlider(kWidth, "Field Width")
            .Range(0, 1)
            .Valid(0, 5)
            .Default(0.5)
            .Precision(2)
            .Collapsed(),
        Percent(kEdgeScale, "Field Edge Scale").Default(0.5).Precision(1).Collapsed(),
        Percent(kEdgeAmplitude, "Field Edge Amplitude").Default(0.25).Precision(1).Collapsed(),
        Percent(kSideFeather, "Field Side Feather").Default(0.5).Precision(1).Collapsed(),
        Percent(kEndFeather, "Field End Feather").Default(0.5).Precision(1).Collapsed(),
        FixedSlider(kBend, "Bend").Range(-1, 1).Valid(-10, 10).Precision(1).Collapsed(),
        BlendWithOriginal(kBlend),
    });
    b.Finish();
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    // Pixels outside the output area are not visited below and keep this copy.
    mOutputBuffer.CopyFrom(input);
    PF_InData* in = InData();

    // Travel and mutation: the rates' history from time 0.
    const double scale = double(in->time_scale);
    // Both are sums of rate times step length in seconds. Multiplying the current rate by the time
    // instead would make the noise jump or run backwards whenever the rate is animated: a rate
    // falling from 1 to 0.5 at two seconds would throw the sum from 2 back to 1.
    double Vt = 0, Mt = 0;
    const int32_t last = WalkRateHistory([&](int32_t t, int32_t s) {
      Mt += FixedParamAt(kRate, t, s) / 65536.0 * s / scale;
      Vt += FixedParamAt(kVelocity, t, s) / 65536.0 * s / scale;
    });
    // The time since the last whole step is added at the current rate; the offset is added once
    // and does not grow with time.
    const double rest = (double(in->current_time) - last) / scale;
    Mt += rest * (Fixed(kRate) / 65536.0) + Fixed(kRateOffset) / 65536.0;
    Vt += rest * (Fixed(kVelocity) / 65536.0);

    const double W = mWidth, H = mHeight, Q = std::max(W, H);
    const double dsx = double(in->downsample_x.num) / double(in->downsample_x.den);
    const double dsy = double(in->downsample_y.num) / double(in->downsample_y.den);
    // Lengths given in full-resolution pixels shrink with the preview: at half resolution a blur
    // of 5 becomes 2.5.
    const double ds = std::min(dsx, dsy);
    const double par = double(in->pixel_aspect_ratio.num) / double(in->pixel_aspect_ratio.den);
    const double g = Value(kGain) * 0.15, hw = Value(kWidth) * 0.5, L = Value(kLength);
    const double bend = Value(kBend), amp = Value(kEdgeAmplitude);
    // Feather sets the slope of the edge: 0 gives 32, so the side is complete 1/32 of the longer
    // side inside the band; 0.5 gives 4, and 1 gives 0.5.
    const double Fs = std::pow(2.0, (1.0 - Value(kSideFeather)) * 6.0) * 0.5;
    const double Fe = std::pow(2.0, (1.0 - Value(kEndFeather)) * 6.0) * 0.5;
    const double d = Value(kDirection) * kPi / 180.0;
    const PF_Fixed radius = PF_Fixed(Fixed(kBlur) * ds);
    // The exponential spreads the slider evenly over the octaves: Scale 0 gives about 0.01, 0.8
    // about 0.405 and 1 about 1.
    const double S1 = (std::exp(6.93147181 * (0.65 * Value(kScale) + 0.35)) - 1.0) / 1024.0;
    const double E =
        (std::exp(6.93147181 * (0.65 * Value(kEdgeScale) + 0.35)) - 1.0) / 32.0 * ds / Q * 5000.0;
    const double m = Mt * 250.0 * ds / Q;
    const double p = Value(kDetail) * 0.75, Lq = Q / 128.0;
    // A runs from 0.2 through 1 at the slider's middle to 5. Only one axis has its frequency
    // raised at a time, by up to five: across the band for low values, along it for high ones.
    const double A = 0.2 * std::pow(25.0, Value(kAspect));
    const double ax = A < 1.0 ? 1.0 / A : 1.0, ay = A > 1.0 ? A : 1.0;

    double weights[64];
    int32_t octaves = 0;
    // Octaves stop when their weight drops below 0.01 or the frequency passes what the frame size
    // allows. At Q = 1920, Scale 0.8 and Detail 1, the frequency doubles from 0.405 to 12.96,
    // under the limit of 15, which makes six octaves; Detail 0 leaves one. A very small frame can
    // leave none, and then nothing is displaced.
    if (S1 <= Lq) {
      double w = 1.0, f = S1;
      while (octaves <= 63 && w >= 0.01 && f <= Lq) {
        weights[octaves++] = w;
        w *= p;
        f *= 2.0;
      }
    }

    const double px = mParams[kProducer]->u.td.x_value / 65536.0;
    const double py = mParams[kProducer]->u.td.y_value / 65536.0;
    // Maps a pixel to band coordinates in units of the longer side, with y along the band and x
    // across it. The pixel aspect is applied before the rotation so that the turn happens in
    // square pixels.
    const Matrix3x3 field =
        Matrix3x3::Identity().Translate(-px, -py).Scale(par, -1).Rotate(-d).Scale(1.0 / Q, 1.0 / Q);

    mProgress.Init(mWidth + 2 * mHeight);
    FrameBuffer blurred;
    blurred.Allocate(mWidth, mHeight);
    blurred.TentBlur(radius, input);

    const bool high = in->quality == PF_Quality_HI;
    const bool fieldView = mParams[kView]->u.pd.value == kDistortionField;
    PF_SampPB blurSamp{}, inputSamp{};
    blurSamp.src = blurred.World();
    inputSamp.src = input;
    const auto [top, left, bottom, right] = OutputArea();
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* out = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        const Point2D uv = Point2D{double(x), double(y)}.Transformed(field);
        // The centre line is a parabola: with a bend of 1 it lies 0.25 to the side at v = 0.5.
        const double v = uv.y, w = uv.x - bend * v * v;
        // Subtracting the travel from v carries the pattern away from the producer as Vt grows.
        const double ne = PerlinNoise3(w * E, (v - Vt) * E, m * E);
        // The fraying of the sides grows with v / L, from nothing at the producer to its full
        // amount at the far end.
        const double side =
            Clamp01((hw - std::fabs(w) + 0.2 * amp * ne * std::min(v / L, 1.0)) * Fs);
        // Nothing shows behind the producer, and the band is at full strength after 1/24 of the
        // longer side, 80 pixels at 1920.
        const double start = Clamp01(24.0 * v);
        const double end = Clamp01((L - v) * Fe + 0.2 * amp * ne);
        const double mask = side * start * end;
        double dx = 0.0, dy = 0.0;
        if (g > 0.001 && octaves > 0) {
          double f = 100.0 * S1;
          for (int32_t i = 0; i < octaves; ++i, f *= 2.0) {
            // dx and dy sample the same noise at spots far apart. Without the added constants they
            // would be equal, and every displacement would lie on one diagonal.
            dx += weights[i] * PerlinNoise3(f * w * ax, f * (v - Vt) * ay, f * m);
            dy +=
                weights[i] * PerlinNoise3(f * w * ax + 53.241, f * (v - Vt) * ay + 171.932, f * m);
          }
          dx *= g;
          dy *= g;
        }
        // The cross-fade is complete once the mask reaches 0.1, whereas the displacement keeps
        // growing with the mask up to 1.
        const int32_t amount = int32_t(Clamp01(mask * 10.0) * 65536.0);
        // Clamping to the first and last pixel, in 16.16, keeps ix and iy valid as direct indices
        // below.
        auto position = [](double at, int32_t size) {
          const double p16 = at * 65536.0, hi = double(size - 1) * 65536.0;
          return PF_Fixed(!(p16 > 0.0) ? 0.0 : p16 > hi ? hi : p16);
        };
        // A gain of 0.25 makes g 0.0375; a noise sum of 0.5 with a full mask at Q = 1920 then
        // moves the sample by 72 pixels.
        const PF_Fixed sx = position(x + 2.0 * dx * mask * Q, mWidth);
        const PF_Fixed sy = position(y + 2.0 * dy * mask * Q, mHeight);
        const int32_t ix = sx >> 16, iy = sy >> 16;
        PF_Pixel a, b;
        if (high) {
          ThrowIf(in->utils->subpixel_sample(in->effect_ref, sx, sy, &blurSamp, &a));
          ThrowIf(in->utils->subpixel_sample(in->effect_ref, sx, sy, &inputSamp, &b));
        } else {
          a = blurred.Row(iy)[ix];
          b = *PixelIn(input, ix, iy);
        }
        // The field view replaces only the blurred side of the mix. 128 means no shift, and a
        // sample taken 10 pixels to the right gives a red of 118.
        if (fieldView)
          a = PF_Pixel{255, uint8_t(std::clamp(x - ix + 128, 0, 255)),
                       uint8_t(std::clamp(y - iy + 128, 0, 255)), 0};
        auto mix = [amount](uint8_t bc, uint8_t ac) {
          return uint8_t(int32_t(bc) + (int32_t(ac) - int32_t(bc)) * amount / 65536);
        };
        // Where the mask is 0 the shift and the amount are both 0, so the input pixel comes
        // through unchanged.
        out[x] = PF_Pixel{mix(b.alpha, a.alpha), mix(b.red, a.red), mix(b.green, a.green),
                          mix(b.blue, a.blue)};
      }
      mProgress.Advance(1);
    }
    blurred.Release();
  }

  void OnDraw() override {
    if (!InLayerView()) return;
    // During a drag the snapshot is left to OnDrag, which needs the values last drawn in order to
    // erase them.
    if (!Dragging()) Shown() = FromParams();
    DrawOverlay(Shown());
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void OnClick() override {
    if (!InLayerView()) return;
    PF_EventExtra* e = CurrentEvent();
    const Point2D mouse = Mouse();
    const Handles h = HandlesOf(FromParams());
    int32_t mode = 0;
    // The end and side points lie on the lines themselves, so they are tested first; otherwise a
    // click on one would count as a move of the whole band.
    if (mouse.DistanceTo(h.end) <= 4)
      mode = kEndMode;
    else if (mouse.DistanceTo(h.side1) <= 4 || mouse.DistanceTo(h.side2) <= 4)
      mode = kSideMode;
    else if (NearLine(h.side1, h.side2, mouse) || NearLine(h.origin, h.end, mouse))
      mode = kMoveMode;
    if (!mode) return;
    e->u.do_click.continue_refcon[0] = mode;
    // The position is handed over in 16.16, the form in which OnDrag reads the previous mouse
    // position from refcon slots 1 and 2.
    StartDrag(PF_Fixed(mouse.x * 65536.0), PF_Fixed(mouse.y * 65536.0));
  }

  void OnDrag() override {
    if (!InLayerView()) return;
    PF_DoClickEventInfo& c = CurrentEvent()->u.do_click;
    // The old overlay has to go before any parameter or the snapshot changes, as drawing it
    // inverted removes it only at the same place.
    const bool mayDraw = RemoveDragOverlay([&] { DrawOverlay(Shown()); });
    const Point2D mouse = Mouse();
    const Point2D before =
        Point2D::FromFixed(int32_t(c.continue_refcon[1]), int32_t(c.continue_refcon[2]));
    const double dx = mouse.x - before.x, dy = mouse.y - before.y;
    const Snapshot now = FromParams();
    const Handles h = HandlesOf(now);
    const double q = std::max(InData()->width, InData()->height);
    switch (c.continue_refcon[0]) {
      case kMoveMode: {
        PF_ParamDef& p = *mParams[kProducer];
        // Moving by the mouse's step, not to its position, keeps the band from jumping when it is
        // grabbed away from the producer.
        p.u.td.x_value += PF_Fixed(dx * 65536.0);
        p.u.td.y_value += PF_Fixed(dy * 65536.0);
        p.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        break;
      }
      case kEndMode: {
        const Point2D end{h.end.x + dx, h.end.y + dy};
        PF_ParamDef& length = *mParams[kLength];
        length.u.fd.value = PF_Fixed(end.DistanceTo(h.origin) / q * 65536.0);
        length.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        // The stored angle stays continuous across whole turns.
        const double current = now.direction / 65536.0;
        // An end straight above the producer gives 90 - 90 = 0 degrees, matching HandlesOf.
        const double angle =
            std::atan2(h.origin.y - end.y, h.origin.x - end.x) * 180.0 / kPi - 90.0;
        // The shorter way round is added to the stored angle: from 350 to a measured 10 the
        // difference of -340 becomes 20, and 370 is stored.
        double turn = std::fmod(angle - current, 360.0);
        if (turn > 180.0) turn -= 360.0;
        if (turn < -180.0) turn += 360.0;
        PF_ParamDef& direction = *mParams[kDirection];
        direction.u.ad.value = PF_Fixed((current + turn) * 65536.0);
        direction.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        break;
      }
      default: {
        PF_ParamDef& width = *mParams[kWidth];
        // The mouse's distance from the producer is half the width, so both sides move together:
        // 240 pixels on a 1920 layer give 0.25.
        width.u.fd.value = PF_Fixed(2.0 * mouse.DistanceTo(h.origin) / q * 65536.0);
        width.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        break;
      }
    }
    // The snapshot takes the new values before the overlay is redrawn, so that the next drag step
    // erases exactly these lines.
    Shown() = FromParams();
    ContinueDrag(mayDraw, PF_Fixed(mouse.x * 65536.0), PF_Fixed(mouse.y * 65536.0),
                 [&] { DrawOverlay(Shown()); });
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

 private:
  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }
  // Angles live in a different member of the parameter union than sliders, so the type decides
  // which one is read; Fixed reads the slider member alone.
  double Value(int32_t index) const {
    const PF_ParamDef& p = *mParams[index];
    return (p.param_type == PF_Param_ANGLE ? p.u.ad.value : p.u.fd.value) / 65536.0;
  }

  static bool Dragging() { return CurrentEvent()->e_type == PF_Event_DRAG; }

  Snapshot FromParams() const {
    return {mParams[kProducer]->u.td.x_value, mParams[kProducer]->u.td.y_value, Fixed(kWidth),
            Fixed(kLength), mParams[kDirection]->u.ad.value};
  }

  // The mouse in layer pixels: through the composition in its window, the source in the layer's.
  static Point2D Mouse() {
    const PF_FixedPoint fixed = MouseOnLayer();
    return Point2D::FromFixed(fixed.x, fixed.y);
  }

  static bool NearLine(const Point2D& a, const Point2D& b, const Point2D& m) {
    const Segment2D s = Segment2D::FromPoints(a, b);
    // Coinciding points, as with a length or width of 0, have no direction to measure a distance
    // from.
    if (s.dx == 0 && s.dy == 0) return false;
    return s.DistanceToLine(m.x, m.y) <= 2;
  }

  // Drawn inverted, so drawing it again removes it.
  static void DrawOverlay(const Snapshot& s) {
    const Handles h = HandlesOf(s);
    SetDrawMode(kNotPen);
    DrawLayerLine(h.side1, h.side2);
    DrawLayerLine(h.origin, h.end);
    for (const Point2D& p : {h.side1, h.side2, h.end}) DrawLayerCircle(p, 3);
    // The ordinary pen is put back so that later drawing in the same context is not inverted.
    SetDrawMode(kCopyPen);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  // Unlike the effects without handles, this one passes extra on, since the window events arrive
  // through it.
  return Main(RunEffectCommand<Shimmerglass>, cmd, in_data, out_data, params, output, extra);
}
