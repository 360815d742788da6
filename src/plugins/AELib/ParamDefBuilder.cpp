/*
 * Turns descriptions of an effect's parameters into definitions added to the host. Each typed
 * method starts one definition in the shared mAdder and fills the union member of its type; Commit
 * must follow before the next one starts. Custom rows also collect event flags, which Finish
 * registers before it reports the parameter count. DeclareParams runs the whole sequence from a
 * table of rows. Two helpers at the end copy a definition and give a checked-out layer back.
 */
#include "plugins/AELib/ParamDefBuilder.h"

#include "plugins/AELib/AEPlugin.h"

#include <cstring>

namespace aelib {

using frame::ToFixed;

ParamDefBuilder::ParamDefBuilder(int32_t count) : mAdder(InData()), mCount(count) {}

ParamDefBuilder::~ParamDefBuilder() {
  // Reports the count even when Finish was not reached, as when Commit throws partway through the
  // rows.
  if (!mFinished && OutData()) OutData()->num_params = mCount;
}

// Leaves the definition open in mAdder: the caller fills in the part for its type, and nothing is
// added until Commit.
PF_ParamDef& ParamDefBuilder::Start(int32_t id, PF_ParamType type, const char* name) {
  mAdder.SetClearing(true);
  PF_ParamDef& d = mAdder.Begin(type, name, 0);
  d.uu.id = id;
  return d;
}

void ParamDefBuilder::AddSlider(int32_t id, const char* name, int32_t slider_min, int32_t valid_min,
                                int32_t slider_max, int32_t valid_max, int32_t dephault) {
  PF_SliderDef& s = Start(id, PF_Param_SLIDER, name).u.sd;
  s.slider_min = slider_min, s.valid_min = valid_min;
  s.slider_max = slider_max, s.valid_max = valid_max;
  s.value = s.dephault = dephault;
}

void ParamDefBuilder::AddFixedSlider(int32_t id, const char* name, double slider_min,
                                     double valid_min, double slider_max, double valid_max,
                                     double dephault, int16_t precision, int16_t display_flags) {
  PF_FixedSliderDef& s = Start(id, PF_Param_FIX_SLIDER, name).u.fd;
  // The host stores these as 16.16 fixed point, so a limit of 1.0 becomes 65536.
  s.slider_min = ToFixed(slider_min), s.valid_min = ToFixed(valid_min);
  s.slider_max = ToFixed(slider_max), s.valid_max = ToFixed(valid_max);
  s.value = s.dephault = ToFixed(dephault);
  s.precision = precision;
  s.display_flags = display_flags;
}

void ParamDefBuilder::AddPercentSlider(int32_t id, const char* name, double dephault,
                                       int16_t precision) {
  // The values are fractions, not whole percents: the range is 0 to 1, so a default of half is
  // passed as 0.5, not 50.
  AddFixedSlider(id, name, 0, 0, 1, 1, dephault, precision, PF_ValueDisplayFlag_PERCENT);
}

void ParamDefBuilder::AddAngle(int32_t id, const char* name, double degrees) {
  PF_AngleDef& a = Start(id, PF_Param_ANGLE, name).u.ad;
  a.value = a.dephault = ToFixed(degrees);
}

void ParamDefBuilder::AddCheckbox(int32_t id, const char* name, const char* label, bool dephault) {
  PF_CheckBoxDef& c = Start(id, PF_Param_CHECKBOX, name).u.bd;
  c.dephault = dephault ? 1 : 0;
  // Only the pointer is stored, so the label must stay alive at least until Commit.
  c.nameptr = label;
}

void ParamDefBuilder::AddPoint(int32_t id, const char* name, double x, double y,
                               bool restrict_bounds) {
  PF_PointDef& p = Start(id, PF_Param_POINT, name).u.td;
  p.x_dephault = ToFixed(x);
  p.y_dephault = ToFixed(y);
  p.restrict_bounds = restrict_bounds ? 1 : 0;
}

void ParamDefBuilder::AddPopup(int32_t id, const char* name, int16_t count, int16_t dephault,
                               const char* names) {
  PF_PopupDef& p = Start(id, PF_Param_POPUP, name).u.pd;
  // The host takes the choices as one string divided by '|' and numbers them from 1. The count
  // must match that string: "Red|Green|Blue" needs 3, and a default of 2 selects Green.
  p.num_choices = count;
  p.dephault = dephault;
  p.namesptr = names;
}

void ParamDefBuilder::AddTopic(int32_t id, const char* name) {
  PF_ParamDef& d = Start(id, PF_Param_NO_DATA, name);
  d.ui_flags = PF_PUI_TOPIC;
  d.ui_width = 64;
  d.ui_height = 8;
  // A non-zero mask is what makes Finish register the custom UI; without this the row would be
  // added but no events asked for.
  mEventFlags |= PF_CustomEFlag_EFFECT;
}

void ParamDefBuilder::AddCustom(int32_t id, const char* name, PF_ParamType type,
                                PF_ParamUIFlags ui_flags, int16_t ui_width, int16_t ui_height) {
  PF_ParamDef& d = Start(id, type, name);
  d.ui_flags = ui_flags;
  d.ui_width = ui_width;
  d.ui_height = ui_height;
  mEventFlags |= PF_CustomEFlag_EFFECT;
}

void ParamDefBuilder::AddColor(int32_t id, const char* name, PF_Pixel dephault) {
  Start(id, PF_Param_COLOR, name).u.cd.dephault = dephault;
}

void ParamDefBuilder::AddLayer(int32_t id, const char* name, int32_t dephault) {
  Start(id, PF_Param_LAYER, name).u.ld.dephault = dephault;
}

void ParamDefBuilder::Commit(PF_ParamFlags flags) {
  PF_ParamDef& d = mAdder.Def();
  // Added to the flags with OR, so any already set in the definition survive.
  d.flags |= flags;
  // Add keeps the id the definition was started with.
  ThrowIf(mAdder.Add());
}

void ParamDefBuilder::Add(const ParamRow& r) {
  switch (r.kind) {
    case ParamRow::kSlider:
      AddSlider(r.id, r.name, int32_t(r.sliderMin), int32_t(r.validMin), int32_t(r.sliderMax),
                int32_t(r.validMax), int32_t(r.value));
      break;
    case ParamRow::kFixedSlider:
      AddFixedSlider(r.id, r.name, r.sliderMin, r.validMin, r.sliderMax, r.validMax, r.value,
                     r.precision, r.displayFlags);
      break;
    case ParamRow::kPercent:
      AddPercentSlider(r.id, r.name, r.value, r.precision);
      break;
    case ParamRow::kAngle:
      AddAngle(r.id, r.name, r.value);
      break;
    case ParamRow::kCheckbox:
      AddCheckbox(r.id, r.name, r.text, r.value != 0);
      break;
    case ParamRow::kPoint:
      AddPoint(r.id, r.name, r.value, r.y, r.count != 0);
      break;
    case ParamRow::kPopup:
      AddPopup(r.id, r.name, r.count, int16_t(r.value), r.text);
      break;
    case ParamRow::kTopic:
      AddTopic(r.id, r.name);
      break;
    case ParamRow::kCustom:
      AddCustom(r.id, r.name, r.type, r.uiFlags, r.uiWidth, r.uiHeight);
      break;
    case ParamRow::kColor:
      AddColor(r.id, r.name, r.colour);
      break;
    case ParamRow::kLayer:
      AddLayer(r.id, r.name, int32_t(r.value));
      break;
  }
  // Shared by all the kinds, so each row handled above is added exactly once, with its own flags.
  Commit(r.flags);
}

void ParamDefBuilder::Finish() {
  // Set before the registration: if register_ui fails and throws, the destructor leaves num_params
  // alone.
  mFinished = true;
  if (mEventFlags) {
    PF_CustomUIInfo info{};
    info.events = mEventFlags;
    ThrowIf(InData()->inter.register_ui(InData()->effect_ref, &info));
  }
  OutData()->num_params = mCount;
}

void DeclareParams(std::initializer_list<ParamRow> rows) {
  // One more than the rows, because the host counts the effect's input layer as parameter 0 though
  // no row declares it: three rows give num_params = 4.
  ParamDefBuilder b(int32_t(rows.size()) + 1);
  b.Add(rows);
  b.Finish();
}

void CopyParamDef(PF_ParamDef* destination, const PF_ParamDef* source) {
  // A copy of the bytes alone: pointers inside, such as a layer's pixel data, end up shared by
  // both definitions.
  std::memcpy(destination, source, sizeof(PF_ParamDef));
}

void CheckedOutParam::Release(PF_ParamDef* def) {
  // The type is tested first because u is a union, and u.ld.data means something only for a layer.
  if (def->param_type == PF_Param_LAYER && def->u.ld.data)
    InData()->inter.checkin_param(InData()->effect_ref, def);
}

}  // namespace aelib
