// Parameter declaration at PARAMS_SETUP: each definition is started from a cleared record (through
// the frame's ParamAdder, so every plug-in names and adds its parameters with one text), given the
// effect's id, then handed to the host by Commit; Finish registers custom-UI events and sets
// num_params. Doubles become 16.16 truncated toward zero. A host error is thrown.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/frame/ParamAdder.h"

#include <cstdint>
#include <initializer_list>

namespace aelib {

// One parameter in one row: its kind, id and name, then by name whatever differs from the
// kind's defaults (a slider's valid range is its slider range unless Valid says otherwise):
//
//   FixedSlider(kScale, "Scale").Range(0.01, 1).Default(0.5).Precision(2).Collapsed()
struct ParamRow {
  enum Kind : int32_t {
    kSlider,
    kFixedSlider,
    kPercent,
    kAngle,
    kCheckbox,
    kPoint,
    kPopup,
    kTopic,
    kCustom,
    kColor,
    kLayer
  };
  Kind kind;
  int32_t id;
  const char* name;
  double sliderMin = 0, sliderMax = 0, validMin = 0, validMax = 0, value = 0, y = 0;
  bool validGiven = false;
  int16_t precision = 0, displayFlags = 0, count = 0;
  const char* text = nullptr;  // a checkbox's label, a pop-up's choices
  PF_ParamFlags flags = 0;
  PF_ParamType type = 0;  // of a custom control
  PF_ParamUIFlags uiFlags = 0;
  int16_t uiWidth = 0, uiHeight = 0;
  PF_Pixel colour{};

  constexpr ParamRow& Range(double lo, double hi) {
    sliderMin = lo, sliderMax = hi;
    if (!validGiven) validMin = lo, validMax = hi;
    return *this;
  }
  constexpr ParamRow& Valid(double lo, double hi) {
    validMin = lo, validMax = hi, validGiven = true;
    return *this;
  }
  constexpr ParamRow& Default(double v) {
    value = v;
    return *this;
  }
  // A checkbox ticked at first.
  constexpr ParamRow& On() {
    value = 1;
    return *this;
  }
  constexpr ParamRow& At(double px, double py) {
    value = px, y = py;
    return *this;
  }
  constexpr ParamRow& Precision(int16_t p) {
    precision = p;
    return *this;
  }
  constexpr ParamRow& Display(int16_t f) {
    displayFlags = f;
    return *this;
  }
  constexpr ParamRow& Collapsed() {
    flags |= PF_ParamFlag_COLLAPSE_TWIRLY;
    return *this;
  }
  constexpr ParamRow& Flags(PF_ParamFlags f) {
    flags |= f;
    return *this;
  }
  // A point kept inside the layer.
  constexpr ParamRow& Restricted() {
    count = 1;
    return *this;
  }
};

constexpr ParamRow Slider(int32_t id, const char* name) { return {ParamRow::kSlider, id, name}; }
constexpr ParamRow FixedSlider(int32_t id, const char* name) {
  return {ParamRow::kFixedSlider, id, name};
}
// 0 to 100 % as a fraction 0 to 1, shown as a percentage.
constexpr ParamRow Percent(int32_t id, const char* name) { return {ParamRow::kPercent, id, name}; }
// The last row of most effects: 0 to 100 %, no decimals, folded away.
constexpr ParamRow BlendWithOriginal(int32_t id, const char* name = "Blend With Original") {
  return Percent(id, name).Collapsed();
}
// The noise effects' "Mutation Offset": where the integrated "Mutation Rate" starts, 0 to 20 shown
// of 0 to 10000 allowed.
constexpr ParamRow MutationOffset(int32_t id) {
  return FixedSlider(id, "Mutation Offset").Range(0, 20).Valid(0, 10000).Precision(1);
}
constexpr ParamRow Angle(int32_t id, const char* name) { return {ParamRow::kAngle, id, name}; }
constexpr ParamRow Checkbox(int32_t id, const char* name, const char* label) {
  ParamRow r{ParamRow::kCheckbox, id, name};
  r.text = label;
  return r;
}
constexpr ParamRow Point(int32_t id, const char* name) { return {ParamRow::kPoint, id, name}; }
// Choices "A|B|C", default 1 unless Default says otherwise.
constexpr ParamRow Popup(int32_t id, const char* name, int16_t count, const char* choices) {
  ParamRow r{ParamRow::kPopup, id, name};
  r.count = count, r.text = choices, r.value = 1;
  return r;
}
constexpr ParamRow Topic(int32_t id, const char* name) { return {ParamRow::kTopic, id, name}; }
constexpr ParamRow Custom(int32_t id, const char* name, PF_ParamType type, PF_ParamUIFlags ui_flags,
                          int16_t ui_width, int16_t ui_height) {
  ParamRow r{ParamRow::kCustom, id, name};
  r.type = type, r.uiFlags = ui_flags, r.uiWidth = ui_width, r.uiHeight = ui_height;
  return r;
}
constexpr ParamRow GradientRow(int32_t id, const char* name) {
  return Custom(id, name, 9, 130, 64, 70);
}
constexpr ParamRow Color(int32_t id, const char* name, PF_Pixel dephault) {
  ParamRow r{ParamRow::kColor, id, name};
  r.colour = dephault;
  return r;
}
constexpr ParamRow Layer(int32_t id, const char* name, int32_t dephault) {
  ParamRow r{ParamRow::kLayer, id, name};
  r.value = dephault;
  return r;
}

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

  // Each row declared and committed in order.
  void Add(const ParamRow& row);
  void Add(std::initializer_list<ParamRow> rows) {
    for (const ParamRow& r : rows) Add(r);
  }

  const PF_ParamDef& Def() const { return mAdder.Def(); }

 private:
  PF_ParamDef& Start(int32_t id, PF_ParamType type, const char* name);

  frame::ParamAdder mAdder;
  int32_t mEventFlags = 0;
  int32_t mCount;
  bool mFinished = false;
};

// A whole PARAMS_SETUP of rows, the input layer before them.
void DeclareParams(std::initializer_list<ParamRow> rows);

// The 148 bytes of a definition.
void CopyParamDef(PF_ParamDef* destination, const PF_ParamDef* source);

// A checked-out layer goes back to the host when it holds pixels; the result is not examined.
struct CheckedOutParam {
  static void Release(PF_ParamDef* def);
};

}  // namespace aelib
