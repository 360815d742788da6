// Parameter declaration at PARAMS_SETUP: each definition is started from a cleared record (through
// the frame's ParamAdder, so every plug-in names and adds its parameters with one text), given the
// effect's id, then handed to the host by Commit; Finish registers custom-UI events and sets
// num_params. Doubles become 16.16 truncated toward zero. A host error is thrown.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/frame/ParamAdder.h"

#include <cstdint>

namespace aelib {

class ParamDefBuilder {
 public:
  // count: every parameter, the input layer included.
  explicit ParamDefBuilder(int32_t count);
  // A set-up a throw unwinds still gives the host its count (the events are not registered).
  ~ParamDefBuilder();
  ParamDefBuilder(const ParamDefBuilder&) = delete;
  ParamDefBuilder& operator=(const ParamDefBuilder&) = delete;

  void AddSlider(int32_t id, const char* name, int32_t slider_min, int32_t valid_min,
                 int32_t slider_max, int32_t valid_max, int32_t dephault);
  void AddFixedSlider(int32_t id, const char* name, double slider_min, double valid_min,
                      double slider_max, double valid_max, double dephault, int16_t precision,
                      int16_t display_flags);
  // 0 to 100 % as a fraction 0 to 1, shown as a percentage.
  void AddPercentSlider(int32_t id, const char* name, double dephault, int16_t precision);
  void AddAngle(int32_t id, const char* name, double degrees);
  void AddCheckbox(int32_t id, const char* name, const char* label, bool dephault);
  void AddPoint(int32_t id, const char* name, double x, double y, bool restrict_bounds);
  void AddPopup(int32_t id, const char* name, int16_t count, int16_t dephault, const char* names);
  void AddTopic(int32_t id, const char* name);
  void AddCustom(int32_t id, const char* name, PF_ParamType type, PF_ParamUIFlags ui_flags,
                 int16_t ui_width, int16_t ui_height);
  void AddGradientRow(int32_t id, const char* name) { AddCustom(id, name, 9, 130, 64, 70); }
  void AddColor(int32_t id, const char* name, PF_Pixel dephault);
  void AddLayer(int32_t id, const char* name, int32_t dephault);

  // Custom-UI events beside those the rows ask for (PF_CustomEFlag_...), registered by Finish.
  void AddEventFlags(int32_t flags) { mEventFlags |= flags; }

  void Commit(PF_ParamFlags flags = 0);
  void Finish();

  const PF_ParamDef& Def() const { return mAdder.Def(); }

 private:
  PF_ParamDef& Start(int32_t id, PF_ParamType type, const char* name);

  frame::ParamAdder mAdder;
  int32_t mEventFlags = 0;
  int32_t mCount;
  bool mFinished = false;
};

// The 148 bytes of a definition.
void CopyParamDef(PF_ParamDef* destination, const PF_ParamDef* source);

// A checked-out layer goes back to the host when it holds pixels; the result is not examined.
struct CheckedOutParam {
  static void Release(PF_ParamDef* def);
};

}  // namespace aelib
