// Parameter declaration of every effect plug-in, classic and single-file alike.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace frame {

// A double as 16.16, truncated toward zero.
constexpr PF_Fixed ToFixed(double value) { return PF_Fixed(value * 65536.0); }

// Declares parameters in order through the host's add_param. Every call fills one record: cleared
// whole first (unless clearing is switched off, for the effects that keep the previous record's
// other fields), then param_type, the name through the host's strcpy, flags, then the type's
// fields. The first nonzero add_param result is returned; callers return it at once:
//
//   if (PF_Err err = p.Popup("Channels", kChannels17, kChannels17Choices, 1)) return err;
class ParamAdder {
 public:
  explicit ParamAdder(PF_InData* in_data) : mInData(in_data) {}

  PF_Err Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault,
               PF_ParamFlags flags = 0);
  // The label beside the box is label, or the parameter's own name when label is null.
  PF_Err Checkbox(const char* name, bool dephault, const char* label = nullptr,
                  PF_ParamFlags flags = 0);
  // Ranges and default in the slider's units (per cent, degrees ...), stored as 16.16.
  PF_Err FixedSlider(const char* name, double valid_min, double valid_max, double slider_min,
                     double slider_max, double dephault, int16_t precision,
                     int16_t display_flags = 0, PF_ParamFlags flags = 0);
  // The same with the 16.16 values given raw (for a bound like 655, the form given for 0.01).
  PF_Err FixedSliderRaw(const char* name, PF_Fixed valid_min, PF_Fixed valid_max,
                        PF_Fixed slider_min, PF_Fixed slider_max, PF_Fixed dephault,
                        int16_t precision, int16_t display_flags = 0, PF_ParamFlags flags = 0);
  PF_Err Slider(const char* name, int32_t valid_min, int32_t valid_max, int32_t slider_min,
                int32_t slider_max, int32_t dephault, PF_ParamFlags flags = 0);
  PF_Err Angle(const char* name, double degrees, PF_ParamFlags flags = 0);
  PF_Err Color(const char* name, PF_Pixel dephault, PF_ParamFlags flags = 0);
  // Point defaults are per cent of the layer (16.16).
  PF_Err Point(const char* name, PF_Fixed x_dephault, PF_Fixed y_dephault,
               bool restrict_bounds = false, PF_ParamFlags flags = 0);
  // A layer parameter; dephault PF_LayerDefault_MYSELF or 0 (none).
  PF_Err Layer(const char* name, int32_t dephault, PF_ParamFlags flags = 0);
  // A drawn control area (PF_Param_NO_DATA) of ui_width x ui_height with the given ui_flags.
  PF_Err NoData(const char* name, PF_ParamUIFlags ui_flags, int16_t ui_width, int16_t ui_height,
                PF_ParamFlags flags = 0);
  // The common last slider: 0 to 100 per cent, default 0, one decimal.
  PF_Err BlendWithOriginal(PF_ParamFlags flags = 0);

  // For anything the typed calls do not cover: fill Def() after Begin, then Add.
  PF_ParamDef& Begin(PF_ParamType type, const char* name, PF_ParamFlags flags = 0);
  PF_Err Add();
  PF_ParamDef& Def() { return mDef; }
  const PF_ParamDef& Def() const { return mDef; }

  // The identifier the next record carries (0 unless set; Motion Text numbers its parameters).
  void SetNextId(int32_t id) { mNextId = id; }

  // Off: the next records are not cleared before filling (the keyers' and Corner Pin's habit).
  void SetClearing(bool clear) { mClear = clear; }
  // Parameters added so far, the input layer not counted.
  int32_t Count() const { return mCount; }
  PF_InData* InData() const { return mInData; }

 private:
  PF_InData* mInData;
  PF_ParamDef mDef{};
  bool mClear = true;
  int32_t mCount = 0;
  int32_t mNextId = 0;
};

}  // namespace frame
