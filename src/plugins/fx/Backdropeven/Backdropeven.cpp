// "Backdrop Even": pixels near the screen colour in hue, lightness and saturation are moved
// towards it in HLS, the more the closer they are, so shading and wrinkles of the screen flatten.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FixedMath.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <cstdlib>

namespace {

using namespace aelib;

// Render fills a Settings block on the stack and passes it as refcon to the host's iterate call,
// which runs EvenPixel over the extent. EvenPixel converts the screen colour and the pixel to HLS
// through the host's callbacks and leaves pixels outside the tolerances as they were. For the
// others it scales one strength down with the distance in lightness and hue, then moves the three
// components by that share. It only reads Settings, so no pixel's result depends on another's.
// Degrees, fractions and strengths are in 16.16.
enum { kScreen = 1, kHueTolerance, kLightnessTolerance, kFlattening, kBlend, kParamCount };

constexpr PF_Fixed kOne = 65536;
constexpr PF_Fixed kHalfTurn = 180 * kOne, kTurn = 360 * kOne;
constexpr PF_Fixed kFar = 1000 * kOne;       // a side that is not there: never within tolerance
constexpr PF_Fixed kSaturationBand = 21626;  // 0.33

struct Settings {
  PF_InData* in_data;
  PF_Err(PF_CALL* rgb_to_hls)(PF_EffectRef, PF_Pixel*, PF_HLS_Pixel);
  PF_Err(PF_CALL* hls_to_rgb)(PF_EffectRef, PF_HLS_Pixel, PF_Pixel*);
  PF_Pixel screen;
  PF_Fixed hue_tolerance;  // degrees
  PF_Fixed lightness_tolerance, flattening;
};

// a x (1 - part / whole), in 16.16.
inline PF_Fixed Attenuate(PF_Fixed a, PF_Fixed part, PF_Fixed whole) {
  // A part of 0 leaves a unchanged and a part equal to whole gives 0; whole must not be 0.
  return MulDiv(a, kOne - MulDiv(part, kOne, whole), kOne);
}

PF_Err PF_CALL EvenPixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  const Settings& s = *static_cast<const Settings*>(refcon);
  const PF_EffectRef ref = s.in_data->effect_ref;
  *out = *in;
  PF_Pixel screen = s.screen;
  PF_HLS_Pixel hs, hp;
  if (const PF_Err err = s.rgb_to_hls(ref, &screen, hs)) return err;
  if (const PF_Err err = s.rgb_to_hls(ref, in, hp)) return err;
  PF_Fixed dh = hs[0] - hp[0];
  // Hue is a circle: a screen at 350 degrees and a pixel at 10 differ by 340, which becomes -20,
  // the short way round.
  if (dh > kHalfTurn) dh -= kTurn;
  if (dh < -kHalfTurn) dh += kTurn;
  PF_Fixed darker = hs[1] - hp[1], lighter = hp[1] - hs[1];
  if (darker < 0) darker = kFar;
  if (lighter < 0) lighter = kFar;
  const PF_Fixed ds = std::abs(hs[2] - hp[2]);
  const PF_Fixed T = s.lightness_tolerance, h = s.hue_tolerance;
  // The comparisons are strict, so a hue or lightness tolerance of 0 accepts no pixel at all.
  if (!(std::abs(dh) < h && (darker < T || lighter < 3 * T) && ds < kSaturationBand))
    return PF_Err_NONE;
  PF_Fixed a = s.flattening;
  if (T > 0) {
    if (darker <= T) a = Attenuate(a, darker, T);
    if (lighter <= 2 * T) a = Attenuate(a, lighter, 3 * T);
  }
  if (h > 0) a = Attenuate(a, std::abs(dh), h);
  // With flattening 1, tolerance 0.25, equal hue and a pixel 0.1 darker than the screen, a is 1 -
  // 0.1 / 0.25 = 0.6 and the lightness rises by 0.06.
  const PF_Fixed moveH = MulDiv(dh, a, kOne), moveL = MulDiv(hs[1] - hp[1], a, kOne),
                 moveS = MulDiv(hs[2] - hp[2], a, kOne);
  // No move keeps the pixel's own bytes: the way back through HLS truncates.
  if (moveH == 0 && moveL == 0 && moveS == 0) return PF_Err_NONE;
  // The move can carry the hue past either end of the circle, so it is brought back into [0, 360)
  // degrees before the conversion.
  hp[0] += moveH;
  if (hp[0] < 0) hp[0] += kTurn;
  if (hp[0] >= kTurn) hp[0] -= kTurn;
  hp[1] += moveL;
  hp[2] += moveS;
  return s.hls_to_rgb(ref, hp, out);
}

class Backdropeven : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Color(kScreen, "Screen Color", PF_Pixel{255, 113, 143, 56}),
        Percent(kHueTolerance, "Hue Tolerance").Default(0.15),
        Percent(kLightnessTolerance, "Lightness Tolerance").Default(0.25),
        Percent(kFlattening, "Flattening").Default(1.0),
        BlendWithOriginal(kBlend),
    });
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.Clear();
    PF_InData* in = InData();
    Settings s{in,
               in->utils->colorCB.RGBtoHLS,
               in->utils->colorCB.HLStoRGB,
               mParams[kScreen]->u.cd.value,
               MulDiv(mParams[kHueTolerance]->u.fd.value, 180, 1),
               mParams[kLightnessTolerance]->u.fd.value,
               mParams[kFlattening]->u.fd.value};
    // Only the extent is iterated; output pixels outside it stay as Clear left them.
    const PF_Rect area = in->extent_hint;
    ThrowIf(in->utils->iterate(in, 0, area.bottom - area.top, input, &area, &s, EvenPixel,
                               mOutputBuffer.World()));
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Backdropeven>, cmd, in_data, out_data, params, output, extra);
}
