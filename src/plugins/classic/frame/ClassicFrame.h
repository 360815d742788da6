// The frame every classic filter plug-in shares: the module-wide in-data pointer, the error record
// of the passes, the About text and global set-up, parameter declaration, the blend with the
// unfiltered source, and the small numeric helpers of the filters. Each deliverable compiles its
// own copy; nothing here is shared between plug-ins at run time.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace classic {

// The in-data block of the command being answered. Set at the start of every render and read by
// the routines below it whenever they call the host; the host calls from one thread only.
extern PF_InData* gInData;

// The record every pass receives: the abort result that stopped it (0 = none) and the in-data
// block through which it polls.
struct FilterStatus {
  PF_Err error;
  PF_InData* in_data;
};

// Polls the host's abort; stores the result in the record and answers whether it was nonzero.
inline bool CheckAbort(FilterStatus& status) {
  status.error = status.in_data->inter.abort(status.in_data->effect_ref);
  return status.error != PF_Err_NONE;
}

// Pixel bytes, as the interface orders them.
enum : int { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

// Channel sets as masks of pixel bytes (bit i = byte i computed).
enum : unsigned {
  kSetRGB = 0xE,
  kSetRGBA = 0xF,
  kSetRed = 1u << kRed,
  kSetGreen = 1u << kGreen,
  kSetBlue = 1u << kBlue,
  kSetAlpha = 1u << kAlpha
};

// The six-item channel popup ("RGB|RGBA|Red|Green|Blue|Alpha"), values 1 to 6; any other value
// takes RGBA, as the filters' Parts say.
unsigned ChannelSetFromPopup(int32_t value);

// "%s, v%d.%d\r%s" through the host's sprintf into return_msg.
PF_Err WriteAbout(PF_InData* in_data, PF_OutData* out_data, const char* name, int major, int minor,
                  const char* description);

// my_version, and the flags OR-ed into out_flags.
void GlobalSetup(PF_OutData* out_data, int32_t version, PF_OutFlags flags);

// A double as 16.16, truncated toward zero.
inline PF_Fixed ToFixed(double value) { return PF_Fixed(value * 65536.0); }

// Declares parameters in order through the host's add_param, each from a cleared definition with
// its name copied by the host's strcpy. The first nonzero add_param result is returned and stops
// the declaration (callers return it at once).
class ParamAdder {
 public:
  explicit ParamAdder(PF_InData* in_data) : mInData(in_data) {}

  PF_Err Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault);
  PF_Err Checkbox(const char* name, bool dephault);
  PF_Err FixedSlider(const char* name, double valid_min, double valid_max, double slider_min, double slider_max,
                     double dephault, int16_t precision);
  PF_Err Slider(const char* name, int32_t valid_min, int32_t valid_max, int32_t slider_min, int32_t slider_max,
                int32_t dephault);
  PF_Err Angle(const char* name, double degrees);
  // The slider every classic filter ends with.
  PF_Err BlendWithOriginal();

  // Parameters added so far, the input layer not counted.
  int32_t Count() const { return mCount; }

 private:
  PF_Err Add(PF_ParamDef& def, PF_ParamType type, const char* name);

  PF_InData* mInData;
  int32_t mCount = 0;
};

// Mixes the source back into the output by "Blend With Original" (16.16 per cent) through the
// host's iterate; returns iterate's result, or 0 without touching the output when the weight is 0.
PF_Err BlendWithOriginal(PF_InData* in_data, PF_EffectWorld* source, PF_EffectWorld* output, PF_Fixed blend);

// The per-pixel routine of the blend: refcon's low byte is the weight 0..255.
PF_Err PF_CALL BlendWithOriginalPixel(void* refcon, int32_t x, int32_t y, PF_Pixel* source, PF_Pixel* output);

// A single-precision value as a byte: 0 below zero or for NaN, 255 above 255, else rounded half up.
inline uint8_t ClampToByte(float value) {
  if (!(value >= 0.0f)) return 0;
  if (value > 255.0f) return 255;
  return uint8_t(value + 0.5f);
}

// The ratio of an in-data rational, in double.
inline double Ratio(const PF_RationalScale& r) { return double(r.num) / double(r.den); }

// Rectangles are half-open, top and left included.
inline PF_Rect MakeRect(int top, int left, int bottom, int right) {
  return PF_Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

inline uint8_t* PixelAt(const PF_EffectWorld& world, int x, int y) {
  return reinterpret_cast<uint8_t*>(world.data) + intptr_t(y) * world.rowbytes + intptr_t(x) * 4;
}

}  // namespace classic

// The entry of every classic filter, exported as main.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                                     PF_EffectWorld* output, void* extra);
