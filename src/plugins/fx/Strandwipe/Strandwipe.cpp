// "Strand Wipe": wire and rig removal. Inside a straight strip over the wire, with soft edges, the
// pixels are cut out, cloned from an offset place and frame of the layer, stitched across from the
// strip's two long sides, or filled with a colour; the last two get random brightness noise. The
// strip and its handles are drawn, and dragged, in the composition and layer windows.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/LayerCheckout.h"
#include "plugins/AELib/MersenneTwister.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/AELib/UIDraw.h"
#include "plugins/AELib/WireStrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using namespace aelib;

enum {
  kView = 1,
  kReplacement,
  kEnd1,
  kEnd2,
  kWidthParam,
  kFeather,
  kCloneX,
  kCloneY,
  kCloneFrame,
  kColor,
  kNoise,
  kPreview,
  kBlend,
  kParamCount
};
enum { kBefore = 1, kAfter };
enum { kMask = 1, kClone, kStitch, kColorFill };
enum { kCloneHandle = 1, kWidthMode, kMoveMode };
constexpr int32_t kNotPen = 6, kCopyPen = 13;  // the device context's raster operations

// What the overlay was last drawn from, so a drag can erase it.
struct Snapshot {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
  int32_t cloneX = 0, cloneY = 0, mode = 0;
};
Snapshot& Shown() {
  static Snapshot s;
  return s;
}

// The strip as the overlay draws it: at full resolution, 16 pixels short of each end.
WireStrip DrawnStrip(const Snapshot& s) {
  WireStrip strip;
  strip.Build(s.x1, s.y1, s.x2, s.y2, s.width);
  strip.SetLength(std::max(strip.Length() - 32, 3.0));
  return strip;
}

inline int32_t PackedX(int32_t p) { return int16_t(uint32_t(p) >> 16); }
inline int32_t PackedY(int32_t p) { return int16_t(uint32_t(p) & 0xFFFF); }

class Strandwipe : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.Add({
        Popup(kView, "View", 2, "Before|After").Default(kBefore),
        Popup(kReplacement, "Replacement", 4, "Mask|Clone|Stitch|Color").Default(kStitch),
        Point(kEnd1, "End 1").At(40, 40),
        Point(kEnd2, "End 2").At(60, 60),
        FixedSlider(kWidthParam, "Width").Range(1, 100).Valid(1, 1000).Default(8).Precision(1),
        FixedSlider(kFeather, "Feather").Range(0, 100).Valid(0, 1000).Default(4).Precision(1),
        Slider(kCloneX, "Clone X Offset").Range(-500, 500).Valid(-10000, 10000),
        Slider(kCloneY, "Clone Y Offset").Range(-500, 500).Valid(-10000, 10000),
        Slider(kCloneFrame, "Clone Frame Offset").Range(-10, 10).Valid(-100, 100),
        Color(kColor, "Replacement Color", PF_Pixel{255, 113, 143, 56}),
        Percent(kNoise, "Replacement Noise").Precision(1),
        Checkbox(kPreview, "Preview", "Alpha Only"),
        BlendWithOriginal(kBlend),
    });
    // The effect window's events, and those of the composition and layer windows the strip is
    // dragged in.
    b.AddEventFlags(PF_CustomEFlag_EFFECT | PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER);
    b.Finish();
  }

  void Render() override {
    PF_InData* in = InData();
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    PF_PointDef e1 = mParams[kEnd1]->u.td, e2 = mParams[kEnd2]->u.td;
    if (std::abs(int64_t(e1.x_value) - e2.x_value) < 0x10000 &&
        std::abs(int64_t(e1.y_value) - e2.y_value) < 0x10000)
      return SkipBlend();
    mProgress.Init(mHeight);
    if (e2.x_value < e1.x_value || (e2.x_value == e1.x_value && e2.y_value < e1.y_value))
      std::swap(e1, e2);
    const double ds = double(in->downsample_x.num) / double(in->downsample_x.den);
    const PF_Fixed halfWidth = PF_Fixed(mParams[kWidthParam]->u.fd.value * ds);
    const double feather = mParams[kFeather]->u.fd.value / 65536.0 * ds;
    const int32_t cloneX = int32_t(mParams[kCloneX]->u.sd.value * ds);
    const int32_t cloneY = int32_t(mParams[kCloneY]->u.sd.value * ds);
    WireStrip strip;
    strip.BuildFixed(e1.x_value, e1.y_value, e2.x_value, e2.y_value, halfWidth);
    const double shortened = strip.Length() - 32 * ds;
    strip.SetLength(shortened > 3 ? shortened : 3);
    const PF_Rect bounds = strip.Bounds();
    const PF_Rect hint = mOutput->extent_hint;
    const int32_t top = std::max({int32_t(bounds.top), int32_t(hint.top), 0});
    const int32_t left = std::max({int32_t(bounds.left), int32_t(hint.left), 0});
    const int32_t bottom = std::min({int32_t(bounds.bottom), int32_t(hint.bottom), mHeight});
    const int32_t right = std::min({int32_t(bounds.right), int32_t(hint.right), mWidth});

    if (mParams[kView]->u.pd.value == kAfter && strip.Width() * strip.Length() >= 1)
      Replace(strip, feather, cloneX, cloneY, top, left, bottom, right);
    if (mParams[kPreview]->u.bd.value) mOutputBuffer.FillRGB(PF_Pixel{255, 255, 255, 255});
  }

  void OnDraw() override {
    if (!InLayerView()) return;
    if (CurrentEvent()->e_type != PF_Event_DRAG) Shown() = FromParams();
    DrawOverlay(Shown());
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

  void OnClick() override {
    if (!InLayerView()) return;
    PF_EventExtra* e = CurrentEvent();
    const PF_Point mouse = Mouse();
    const Snapshot s = FromParams();
    const double midX = (s.x1 + s.x2) / 2, midY = (s.y1 + s.y2) / 2;
    const WireStrip strip = DrawnStrip(s);
    int32_t mode = 0;
    if (s.mode == kClone && std::abs(int32_t(midX + s.cloneX) - mouse.h) < 6 &&
        std::abs(int32_t(midY + s.cloneY) - mouse.v) < 6)
      mode = kCloneHandle;
    else if (strip.NearEdge(mouse.h, mouse.v, 2))
      mode = kWidthMode;
    else if (strip.Inside(mouse.h, mouse.v))
      mode = kMoveMode;
    if (!mode) return;
    e->u.do_click.continue_refcon[0] = mode;
    StartDrag(mouse.h, mouse.v);
  }

  void OnDrag() override {
    if (!InLayerView()) return;
    PF_DoClickEventInfo& c = CurrentEvent()->u.do_click;
    const bool mayDraw = RemoveDragOverlay([&] { DrawOverlay(Shown()); });
    const PF_Point mouse = Mouse();
    const Snapshot now = FromParams();
    const double midX = (now.x1 + now.x2) / 2, midY = (now.y1 + now.y2) / 2;
    switch (c.continue_refcon[0]) {
      case kCloneHandle:
        Change(kCloneX).u.sd.value = mouse.h - int32_t(midX);
        Change(kCloneY).u.sd.value = mouse.v - int32_t(midY);
        break;
      case kWidthMode:
        Change(kWidthParam).u.fd.value =
            PF_Fixed(DrawnStrip(now).DistanceFromAxis(mouse.h, mouse.v) * 65536.0);
        break;
      default: {
        const PF_Fixed dx = PF_Fixed(mouse.h - int32_t(c.continue_refcon[1])) * 65536;
        const PF_Fixed dy = PF_Fixed(mouse.v - int32_t(c.continue_refcon[2])) * 65536;
        for (int32_t index : {kEnd1, kEnd2}) {
          PF_ParamDef& p = Change(index);
          p.u.td.x_value += dx;
          p.u.td.y_value += dy;
        }
        break;
      }
    }
    Shown() = FromParams();
    ContinueDrag(mayDraw, mouse.h, mouse.v, [&] { DrawOverlay(Shown()); });
    // Where the host says the mouse is: horizontal in the high half.
    int32_t at = 0;
    InData()->utils->get_event_platform_data(InData()->effect_ref, nullptr, PF_EventPlatData_MOUSE,
                                             &at);
    char text[48];
    std::snprintf(text, sizeof text, "x: %i, y: %i", int(int16_t(uint32_t(at) >> 16)),
                  int(int16_t(uint32_t(at) & 0xFFFF)));
    ShowInfoText(text);
    CurrentEvent()->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }

 private:
  PF_ParamDef& Change(int32_t index) {
    mParams[index]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    return *mParams[index];
  }

  Snapshot FromParams() const {
    Snapshot s;
    s.x1 = mParams[kEnd1]->u.td.x_value / 65536.0;
    s.y1 = mParams[kEnd1]->u.td.y_value / 65536.0;
    s.x2 = mParams[kEnd2]->u.td.x_value / 65536.0;
    s.y2 = mParams[kEnd2]->u.td.y_value / 65536.0;
    s.width = mParams[kWidthParam]->u.fd.value / 65536.0;
    s.cloneX = mParams[kCloneX]->u.sd.value;
    s.cloneY = mParams[kCloneY]->u.sd.value;
    s.mode = mParams[kReplacement]->u.pd.value;
    return s;
  }

  void Replace(const WireStrip& strip, double feather, int32_t cloneX, int32_t cloneY, int32_t top,
               int32_t left, int32_t bottom, int32_t right) {
    const int32_t mode = mParams[kReplacement]->u.pd.value;
    const PF_EffectWorld* input = mInputBuffer.World();
    std::unique_ptr<LayerCheckout> cloned;
    const PF_EffectWorld* source = nullptr;
    if (mode == kClone) {
      cloned = std::make_unique<LayerCheckout>(0, mParams[kCloneFrame]->u.sd.value);
      source = cloned->World();
      // A frame without pixels (an offset past the layer's frames) leaves the strip as it is.
      if (!source) return;
    }
    MersenneTwister random;
    random.Seed(0);  // from the tick count: the noise changes from render to render
    const uint32_t spread = uint32_t(mParams[kNoise]->u.fd.value) >> 2;
    const PF_Pixel fill = mParams[kColor]->u.cd.value;
    // One generator word per pixel: a brightness factor around 1.0 (65536).
    auto noisy = [&] { return uint32_t(random.Next() % (2 * spread + 1)) - spread + 65536u; };
    auto times = [](int32_t v, uint32_t m) {
      return int32_t(std::min<int64_t>((int64_t(v) * m) >> 16, 255));
    };
    for (int32_t y = top; y < bottom; ++y) {
      PF_Pixel* row = mOutputBuffer.Row(y);
      for (int32_t x = left; x < right; ++x) {
        const double w = strip.Weight(x, y, feather);
        if (w < 0.01) continue;
        const int32_t c = int32_t(std::clamp(256 * w * w * (3 - 2 * w), 0.0, 256.0));
        const int32_t k = 256 - c;
        PF_Pixel& K = row[x];
        switch (mode) {
          case kMask:
            K.alpha = uint8_t((K.alpha * k) >> 8);
            break;
          case kClone: {
            const PF_Pixel& S = *PixelIn(source, std::clamp(x + cloneX, 0, source->width - 1),
                                         std::clamp(y + cloneY, 0, source->height - 1));
            K.red = uint8_t((K.red * k + S.red * c) >> 8);
            K.green = uint8_t((K.green * k + S.green * c) >> 8);
            K.blue = uint8_t((K.blue * k + S.blue * c) >> 8);
            break;
          }
          case kStitch: {
            int32_t a = 0, b = 0;
            const double wa = strip.Project(x, y, a, b);
            const int32_t q = int32_t(std::clamp(wa * 256, 0.0, 256.0));
            const PF_Pixel& A = *PixelIn(input, std::clamp(PackedX(a), 0, input->width - 1),
                                         std::clamp(PackedY(a), 0, input->height - 1));
            const PF_Pixel& B = *PixelIn(input, std::clamp(PackedX(b), 0, input->width - 1),
                                         std::clamp(PackedY(b), 0, input->height - 1));
            const uint32_t m = noisy();
            const int32_t red = times((B.red * (256 - q) + A.red * q) >> 8, m);
            const int32_t green = times((B.green * (256 - q) + A.green * q) >> 8, m);
            const int32_t blue = times((B.blue * (256 - q) + A.blue * q) >> 8, m);
            K.red = uint8_t((c * red + k * K.red) >> 8);
            K.green = uint8_t((c * green + k * K.green) >> 8);
            K.blue = uint8_t((c * blue + k * K.blue) >> 8);
            break;
          }
          case kColorFill: {
            const uint32_t m = noisy();
            K.red = uint8_t((c * times(fill.red, m) + k * K.red) >> 8);
            K.green = uint8_t((c * times(fill.green, m) + k * K.green) >> 8);
            K.blue = uint8_t((c * times(fill.blue, m) + k * K.blue) >> 8);
            break;
          }
          default:
            break;
        }
      }
      mProgress.Advance(1);
    }
  }

  // The mouse in layer pixels: through the composition in its window, the source in the layer's.
  static PF_Point Mouse() {
    PF_Point p;
    MouseOnLayer(&p);
    return p;
  }

  static void Outline(const WireStrip& strip) {
    int32_t corners[4];
    strip.Corners(corners);
    PF_Point p[4];
    for (int32_t k = 0; k < 4; ++k) {
      p[k] = PF_Point{int16_t(PackedY(corners[k])), int16_t(PackedX(corners[k]))};
      LayerToScreen(p[k]);
    }
    MoveToPoint(p[3].h, p[3].v);
    for (int32_t k = 0; k < 4; ++k) LineToPoint(p[k].h, p[k].v);
  }

  // Drawn inverted, so drawing it again removes it.
  static void DrawOverlay(const Snapshot& s) {
    const WireStrip strip = DrawnStrip(s);
    SetDrawMode(kNotPen);
    Outline(strip);
    if (s.mode == kClone) {
      WireStrip moved = strip;
      moved.Move(s.cloneX, s.cloneY);
      const Point2D centre = moved.Centre();
      PF_Point c{int16_t(int32_t(centre.y)), int16_t(int32_t(centre.x))};
      LayerToScreen(c);
      DrawHollowCircle(
          PF_Rect{int16_t(c.v - 6), int16_t(c.h - 6), int16_t(c.v + 6), int16_t(c.h + 6)});
      DrawFilledCircle(
          PF_Rect{int16_t(c.v - 2), int16_t(c.h - 2), int16_t(c.v + 2), int16_t(c.h + 2)});
      if (s.cloneX != 0 || s.cloneY != 0) {
        SetDottedPen(true);
        Outline(moved);
        SetDottedPen(false);
      }
    }
    SetDrawMode(kCopyPen);
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Strandwipe>, cmd, in_data, out_data, params, output, extra);
}
