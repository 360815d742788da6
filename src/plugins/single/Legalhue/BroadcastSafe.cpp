// "Broadcast Safe Colors": finds pixels whose chroma or composite amplitude would be too large for
// an NTSC or PAL signal and lowers their luminance or saturation, or keys them out (or keys out the
// safe ones). Each pixel is encoded to luma and two chroma components through tables of the
// signal matrix applied to gamma-corrected channels, scaled by 8192 (2^13, white's luma).
#include "plugins/frame/EffectFrame.h"

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("Legalhue");
constexpr const char* kDescription = VISTREL_ABOUT(
    "The Broadcast Safe Colors filter constrains pixel color values so that they can be accurately "
    "represented in an "
    "NTSC or PAL video signal.");

constexpr double kScale = 8192.0;

struct Standard {
  double gamma;
  double matrix[3][3];  // luma, first chroma, second chroma x red, green, blue
};

constexpr Standard kNtsc{
    2.2, {{0.2989, 0.5866, 0.1144}, {0.5959, -0.2741, -0.3218}, {0.2113, -0.5227, 0.3113}}};
constexpr Standard kPal{
    2.8, {{0.2989, 0.5866, 0.1144}, {-0.1473, -0.2891, 0.4364}, {0.6149, -0.5145, -0.1004}}};

// Per format, per component and channel, in the plug-in's static storage.
struct SignalTables {
  int32_t entry[3][3][256];
};
SignalTables gNtscTables, gPalTables;

struct SafeColorState {
  PF_InData* in_data;
  const SignalTables* tables;
  double gamma;
  double chromaLimit, compositeLimit;  // fractions of white
  int64_t chromaLimit2;                // (scaled chroma limit)^2
  int64_t compositeScaled;
  uint8_t keyR, keyG, keyB;  // the last unsafe colour corrected
  uint8_t outR, outG, outB;  // and what it became
};

double HostPow(const SafeColorState& s, double x, double y) {
  return s.in_data->utils->ansi.pow(x, y);
}

void BuildTables(SafeColorState& s, const Standard& st, SignalTables& t) {
  s.gamma = st.gamma;
  s.tables = &t;
  for (int v = 0; v < 256; ++v) {
    const double g = HostPow(s, v / 255.0, 1.0 / st.gamma) * kScale;
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) t.entry[k][c][v] = int32_t(g * st.matrix[k][c] + 0.5);
  }
}

void SetLimits(SafeColorState& s, double chroma, double composite) {
  s.chromaLimit = chroma;
  s.compositeLimit = composite;
  const int64_t c = int64_t(chroma * kScale + 0.5);
  s.chromaLimit2 = c * c;
  s.compositeScaled = int64_t(composite * kScale + 0.5);
}

void BuildPalSignalTables(SafeColorState& s, double ire) {
  BuildTables(s, kPal, gPalTables);
  SetLimits(s, 50.0 / 100.0, ire / 100.0);
}

struct Signal {
  int32_t y, c1, c2;
  bool safe;
};

Signal Encode(const SafeColorState& s, const PF_Pixel* p) {
  const SignalTables& t = *s.tables;
  Signal e;
  e.y = t.entry[0][0][p->red] + t.entry[0][1][p->green] + t.entry[0][2][p->blue];
  e.c1 = t.entry[1][0][p->red] + t.entry[1][1][p->green] + t.entry[1][2][p->blue];
  e.c2 = t.entry[2][0][p->red] + t.entry[2][1][p->green] + t.entry[2][2][p->blue];
  const int64_t chroma2 = int64_t(e.c1) * e.c1 + int64_t(e.c2) * e.c2;
  const int64_t headroom = s.compositeScaled - e.y;
  e.safe = chroma2 <= s.chromaLimit2 && chroma2 <= headroom * headroom;
  return e;
}

// (int)(x + 0.5) of a channel value 0..255, with what cannot be a byte (a negative base's NaN, a
// scale beyond the range) held to the range.
uint8_t ChannelOf(double x) {
  x += 0.5;
  if (!(x >= 0.0)) return 0;
  if (x >= 255.0) return 255;
  return uint8_t(x);
}

PF_Err PF_CALL KeyOutUnsafePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  *out = *in;
  out->alpha = Encode(*static_cast<const SafeColorState*>(refcon), in).safe ? 255 : 0;
  return PF_Err_NONE;
}

PF_Err PF_CALL KeyOutSafePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  *out = *in;
  out->alpha = Encode(*static_cast<const SafeColorState*>(refcon), in).safe ? 0 : 255;
  return PF_Err_NONE;
}

template <bool Saturation>
PF_Err PF_CALL ReducePixel(void* refcon, int32_t, int32_t, PF_Pixel* in, PF_Pixel* out) {
  SafeColorState& s = *static_cast<SafeColorState*>(refcon);
  const Signal e = Encode(s, in);
  *out = *in;
  if (e.safe) return PF_Err_NONE;
  if (in->red == s.keyR && in->green == s.keyG && in->blue == s.keyB) {
    out->red = s.outR, out->green = s.outG, out->blue = s.outB;
    return PF_Err_NONE;
  }
  s.keyR = in->red, s.keyG = in->green, s.keyB = in->blue;
  const double chroma = s.in_data->utils->ansi.hypot(e.c1 / kScale, e.c2 / kScale);
  const double y = e.y / kScale;
  const double r = in->red / 255.0, g = in->green / 255.0, b = in->blue / 255.0;
  if (!Saturation) {
    // Scaling the linear channels by scale^gamma scales the gamma-corrected signal by scale.
    const double a = s.chromaLimit / chroma, c = s.compositeLimit / (y + chroma);
    const double k = HostPow(s, a < c ? a : c, s.gamma);
    out->red = ChannelOf(k * r * 255.0);
    out->green = ChannelOf(k * g * 255.0);
    out->blue = ChannelOf(k * b * 255.0);
  } else {
    // The gamma-corrected colour's chroma moves toward its luma by scale.
    const double a = s.chromaLimit / chroma, c = (s.compositeLimit - y) / chroma;
    const double scale = a < c ? a : c;
    const double er = HostPow(s, r, 1.0 / s.gamma), eg = HostPow(s, g, 1.0 / s.gamma),
                 eb = HostPow(s, b, 1.0 / s.gamma);
    const double ye = 0.1144 * eb + 0.5866 * eg + 0.2989 * er;
    out->red = ChannelOf(HostPow(s, ye + (er - ye) * scale, s.gamma) * 255.0);
    out->green = ChannelOf(HostPow(s, ye + (eg - ye) * scale, s.gamma) * 255.0);
    out->blue = ChannelOf(HostPow(s, ye + (eb - ye) * scale, s.gamma) * 255.0);
  }
  s.outR = out->red, s.outG = out->green, s.outB = out->blue;
  return PF_Err_NONE;
}

PF_Err DeclareParams(ParamAdder& p) {
  if (PF_Err err = p.Popup("Format", "NTSC|PAL", 10, 1)) return err;
  if (PF_Err err = p.Popup(
          "Method", "Reduce Luminance|Reduce Saturation|-|Key Out Unsafe|Key Out Safe", 10, 1))
    return err;
  return p.FixedSlider("Max Amplitude (IRE)", 100, 120, 100, 120, 110, 1);
}

PF_Err RenderBroadcastSafe(PF_InData* in_data, PF_OutData*, PF_ParamList params,
                           PF_EffectWorld* output) {
  SafeColorState state{};
  state.in_data = in_data;
  const double ire = FixedValue(params, 3) / 65536.0;
  if (PopupValue(params, 1) == 2) {
    BuildPalSignalTables(state, ire);
  } else {
    BuildTables(state, kNtsc, gNtscTables);
    SetLimits(state, 50.0 / (100.0 - 7.5), (ire - 7.5) / (100.0 - 7.5));
  }
  // Black is always safe, so the cache's first key never matches.
  state.keyR = state.keyG = state.keyB = 0;
  PF_IteratePixelFunc fn;
  switch (PopupValue(params, 2)) {
    case 2:
      fn = ReducePixel<true>;
      break;
    case 4:
      fn = KeyOutUnsafePixel;
      break;
    case 5:
      fn = KeyOutSafePixel;
      break;
    default:
      fn = ReducePixel<false>;
      break;
  }
  return IterateOutput(in_data, InputWorld(params), output, &state, fn);
}

constexpr SimpleEffect kEffect{kInfo, kDescription, DeclareParams, RenderBroadcastSafe};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  return Dispatch(kEffect, cmd, in_data, out_data, params, output);
}
