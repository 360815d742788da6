/*
 * Builds effect parameters one at a time in a single reused record and passes each to the host.
 * Each typed call runs Begin for the common fields, fills the part of the union for its type, and
 * ends in Add, whose error it returns. Because the record is shared, the reference from Begin
 * always points to the same storage, and the next Begin overwrites it.
 */
#include "plugins/frame/ParamAdder.h"

#include <cstring>

namespace frame {

PF_ParamDef& ParamAdder::Begin(PF_ParamType type, const char* name, PF_ParamFlags flags) {
  // With clearing off, fields that the next call does not write keep their earlier contents,
  // including the id and the ui_ fields set by NoData.
  if (mClear) std::memset(&mDef, 0, sizeof mDef);
  mDef.param_type = type;
  mInData->utils->ansi.strcpy(mDef.name, name);
  mDef.flags = flags;
  // An id is used once: after SetNextId(7) the next record carries 7, and the one after it gets no
  // new id.
  if (mNextId) {
    mDef.uu.id = mNextId;
    mNextId = 0;
  }
  return mDef;
}

PF_Err ParamAdder::Add() {
  // Index -1 appends the parameter at the end of the list, so the order of calls is the order of
  // parameters. The count rises only when the host accepts the record.
  const PF_Err err = mInData->inter.add_param(mInData->effect_ref, -1, &mDef);
  if (err == PF_Err_NONE) ++mCount;
  return err;
}

PF_Err ParamAdder::Popup(const char* name, const char* items, int16_t num_choices, int16_t dephault,
                         PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_POPUP, name, flags);
  d.u.pd.value = dephault;
  d.u.pd.num_choices = num_choices;
  d.u.pd.dephault = dephault;
  // Only the pointer is stored, so the item text must stay valid at least until Add has returned.
  // The name, by contrast, is copied into the record.
  d.u.pd.namesptr = items;
  return Add();
}

PF_Err ParamAdder::Checkbox(const char* name, bool dephault, const char* label,
                            PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_CHECKBOX, name, flags);
  d.u.bd.value = dephault ? 1 : 0;
  d.u.bd.dephault = dephault ? 1 : 0;
  d.u.bd.nameptr = label ? label : name;
  return Add();
}

PF_Err ParamAdder::FixedSliderRaw(const char* name, PF_Fixed valid_min, PF_Fixed valid_max,
                                  PF_Fixed slider_min, PF_Fixed slider_max, PF_Fixed dephault,
                                  int16_t precision, int16_t display_flags, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_FIX_SLIDER, name, flags);
  d.u.fd.value = dephault;
  // Emptied explicitly because with clearing off these bytes could hold leftovers from an earlier
  // record, even one of another type sharing the union.
  d.u.fd.value_str[0] = 0;
  d.u.fd.value_desc[0] = 0;
  d.u.fd.valid_min = valid_min;
  d.u.fd.valid_max = valid_max;
  d.u.fd.slider_min = slider_min;
  d.u.fd.slider_max = slider_max;
  d.u.fd.dephault = dephault;
  d.u.fd.precision = precision;
  d.u.fd.display_flags = display_flags;
  return Add();
}

PF_Err ParamAdder::FixedSlider(const char* name, double valid_min, double valid_max,
                               double slider_min, double slider_max, double dephault,
                               int16_t precision, int16_t display_flags, PF_ParamFlags flags) {
  // Each bound is scaled by 65536 and truncated: 100 becomes 6553600 and 0.01 becomes 655. The
  // precision and display flags pass through unscaled.
  return FixedSliderRaw(name, ToFixed(valid_min), ToFixed(valid_max), ToFixed(slider_min),
                        ToFixed(slider_max), ToFixed(dephault), precision, display_flags, flags);
}

PF_Err ParamAdder::Slider(const char* name, int32_t valid_min, int32_t valid_max,
                          int32_t slider_min, int32_t slider_max, int32_t dephault,
                          PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_SLIDER, name, flags);
  d.u.sd.value = dephault;
  d.u.sd.value_str[0] = 0;
  d.u.sd.value_desc[0] = 0;
  d.u.sd.valid_min = valid_min;
  d.u.sd.valid_max = valid_max;
  d.u.sd.slider_min = slider_min;
  d.u.sd.slider_max = slider_max;
  d.u.sd.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::Angle(const char* name, double degrees, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_ANGLE, name, flags);
  // Whole and fractional degrees share the 16.16 form, so 45 is stored as 2949120.
  d.u.ad.value = ToFixed(degrees);
  d.u.ad.dephault = ToFixed(degrees);
  return Add();
}

PF_Err ParamAdder::Color(const char* name, PF_Pixel dephault, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_COLOR, name, flags);
  d.u.cd.value = dephault;
  d.u.cd.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::Point(const char* name, PF_Fixed x_dephault, PF_Fixed y_dephault,
                         bool restrict_bounds, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_POINT, name, flags);
  // The coordinates are taken as already scaled, unlike the degrees in Angle: 50 per cent must
  // arrive as 3276800.
  d.u.td.x_value = x_dephault;
  d.u.td.y_value = y_dephault;
  d.u.td.restrict_bounds = restrict_bounds ? 1 : 0;
  d.u.td.x_dephault = x_dephault;
  d.u.td.y_dephault = y_dephault;
  return Add();
}

PF_Err ParamAdder::Layer(const char* name, int32_t dephault, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_LAYER, name, flags);
  d.u.ld.dephault = dephault;
  return Add();
}

PF_Err ParamAdder::NoData(const char* name, PF_ParamUIFlags ui_flags, int16_t ui_width,
                          int16_t ui_height, PF_ParamFlags flags) {
  PF_ParamDef& d = Begin(PF_Param_NO_DATA, name, flags);
  // These fields lie in the record itself, outside the union, so the typed calls for other
  // parameters leave them alone.
  d.ui_flags = ui_flags;
  d.ui_width = ui_width;
  d.ui_height = ui_height;
  return Add();
}

PF_Err ParamAdder::BlendWithOriginal(PF_ParamFlags flags) {
  return FixedSlider("Blend With Original", 0, 100, 0, 100, 0, 1, 0, flags);
}

}  // namespace frame
