// " Glintworks Mini": the lens-flare generator's entry, its commands, the render driver and the
// motion-blurred render.
#include "platform/pfsdk/PFInterface.h"
#include "plugins/Flarekit/Flare.h"
#include "plugins/Flarekit/FlareRender.h"

#include <cstring>

namespace flare {

namespace {

constexpr PF_Err kOutOfMemory = -108;
// One byte for each pair of 8-bit values, 256 x 256, which is how the render indexes the screen
// table.
constexpr int32_t kGlobalSize = 65536;

PF_Err FlareAbout(PF_InData* in, PF_OutData* out) {
  in->utils->ansi.sprintf(out->return_msg, "%s, v%d.%d\r%s", "Glintworks", 2, 0,
                          "Vistrel effect plug-in.\rSynthetic Lens Flare generator");
  return PF_Err_NONE;
}

// The screen table is built once and kept in the global handle. FlareRender locks that handle and
// refuses to run without it, so this command must come before a render.
PF_Err FlareGlobalSetup(PF_InData* in, PF_OutData* out) {
  if (!out->global_data) {
    PF_Handle h = in->utils->host_new_handle(kGlobalSize);
    if (!h) return kOutOfMemory;
    out->global_data = h;
    BuildScreenTable(static_cast<uint8_t*>(*h));
  }
  in->utils->ansi.strcpy(out->name, "Glintworks");
  out->my_version = 0x100600;
  out->out_flags = 0x80403;
  return PF_Err_NONE;
}

PF_Err FlareGlobalSetdown(PF_InData* in) {
  if (in->global_data) {
    in->utils->host_dispose_handle(in->global_data);
    // Clearing the pointer keeps a repeated setdown from disposing of the handle twice.
    in->global_data = nullptr;
  }
  return PF_Err_NONE;
}

PF_Err AddParam(PF_InData* in, PF_ParamDef& def) {
  return in->inter.add_param(in->effect_ref, -1, &def);
}

// Starts from a zeroed definition, so a field the caller does not set reaches the host as 0.
PF_ParamDef Begin(PF_InData* in, PF_ParamType type, const char* name, PF_ParamFlags flags) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  in->utils->ansi.strcpy(def.name, name);
  def.flags = flags;
  return def;
}

// The limits and the default are 16.16 fixed point, and the slider starts at its default.
PF_Err FixSlider(PF_InData* in, const char* name, PF_Fixed validMin, PF_Fixed validMax,
                 PF_Fixed sliderMin, PF_Fixed sliderMax, PF_Fixed dephault, int16_t precision) {
  PF_ParamDef d = Begin(in, PF_Param_FIX_SLIDER, name, 0);
  d.u.fd.value = dephault;
  d.u.fd.valid_min = validMin;
  d.u.fd.valid_max = validMax;
  d.u.fd.slider_min = sliderMin;
  d.u.fd.slider_max = sliderMax;
  d.u.fd.dephault = dephault;
  d.u.fd.precision = precision;
  return AddParam(in, d);
}

// The choices count must equal the number of entries in items, which are separated by bars.
PF_Err Popup(PF_InData* in, const char* name, const char* items, int16_t choices,
             int16_t dephault) {
  PF_ParamDef d = Begin(in, PF_Param_POPUP, name, 0);
  d.u.pd.num_choices = choices;
  d.u.pd.dephault = dephault;
  d.u.pd.namesptr = items;
  return AddParam(in, d);
}

PF_Err Layer(PF_InData* in, const char* name) {
  PF_ParamDef d = Begin(in, PF_Param_LAYER, name, 0x10);
  d.u.ld.dephault = 0;
  return AddParam(in, d);
}

// The order of these calls fixes the parameter indices and must match FlareParam. FlareRender
// reads its input from index 0, so Brightness, added first, is index 1. Inserting a control in the
// middle shifts those behind it.
PF_Err FlareParamsSetup(PF_InData* in, PF_OutData* out) {
  constexpr PF_Fixed kOne = 1 << 16;
  // The default of 100 is stored as 6553600, the number FlareRender divides by, so it means a
  // brightness of 1.
  if (PF_Err err = FixSlider(in, "Brightness", 0, 300 * kOne, 0, 200 * kOne, 100 * kOne, 1))
    return err;
  // The minimum 0x1999 is just under 0.1 in 16.16, which keeps the scale above zero.
  if (PF_Err err = FixSlider(in, "Scale", 0x1999, 5 * kOne, 0x1999, 5 * kOne, kOne, 2)) return err;
  {
    PF_ParamDef d = Begin(in, PF_Param_POINT, "Light Source Location", 0);
    d.u.td.x_value = d.u.td.x_dephault = 30 * kOne;
    d.u.td.y_value = d.u.td.y_dephault = 30 * kOne;
    d.u.td.restrict_bounds = 0;
    if (PF_Err err = AddParam(in, d)) return err;
  }
  {
    PF_ParamDef d = Begin(in, PF_Param_COLOR, "Color", 0);
    d.u.cd.value = d.u.cd.dephault = PF_Pixel{50, 255, 255, 255};
    if (PF_Err err = AddParam(in, d)) return err;
  }
  {
    PF_ParamDef d = Begin(in, PF_Param_ANGLE, "Angle", 0x20);
    if (PF_Err err = AddParam(in, d)) return err;
  }
  if (PF_Err err = Popup(in, "Flare Type", kFlareTypeChoices, 3, 1)) return err;
  if (PF_Err err = Layer(in, "Location layer:")) return err;
  if (PF_Err err = Layer(in, "Obscuration layer:")) return err;
  // SetFlareColour compares the choice with 1 to 4, so the entries can't be reordered without
  // changing it. The default 2 is Alpha.
  if (PF_Err err = Popup(in, "Obscuration Type", kObscurationChoices, 4, 2)) return err;
  {
    PF_ParamDef d = Begin(in, PF_Param_SLIDER, "Source size:", 0x20);
    // Size 2 makes SampleObscuration average a box of 3 x 3 pixels.
    d.u.sd.value = d.u.sd.dephault = 2;
    d.u.sd.valid_min = d.u.sd.slider_min = 1;
    d.u.sd.valid_max = d.u.sd.slider_max = 100;
    if (PF_Err err = AddParam(in, d)) return err;
  }
  // The ten controls above plus the input layer at index 0.
  out->num_params = 11;
  return PF_Err_NONE;
}

// Writes the most significant byte first whatever the machine's own byte order, so 0x01020304 is
// stored as 01 02 03 04.
void WriteStoredVersion(uint8_t* block) {
  block[0] = uint8_t(kFlareDataVersion >> 24);
  block[1] = uint8_t(kFlareDataVersion >> 16);
  block[2] = uint8_t(kFlareDataVersion >> 8);
  block[3] = uint8_t(kFlareDataVersion);
}

// Makes the sequence block that FlareRender requires. A handle that already exists keeps its
// layout and has only its version rewritten.
PF_Err FlareSequenceSetup(PF_InData* in, PF_OutData* out) {
  if (!out->sequence_data) {
    PF_Handle h = in->utils->host_new_handle(kSequenceDataSize);
    if (!h) return kOutOfMemory;
    out->sequence_data = h;
    FlareSequenceData* block = static_cast<FlareSequenceData*>(*h);
    std::memset(block, 0, sizeof *block);
    block->version = kFlareDataVersion;
    BuildDefaultFlare(&block->layout);
    // Must come last: version and layout are filled in as the program uses them, then converted in
    // place to the stored form, which FlareRender converts back in its work copy.
    FlareLayoutToStored(block);
  } else if (!in->utils->host_get_handle_size ||
             in->utils->host_get_handle_size(out->sequence_data) >= 4) {
    WriteStoredVersion(static_cast<uint8_t*>(*out->sequence_data));
  }
  out->flat_sdata_size = kSequenceDataSize;
  return PF_Err_NONE;
}

// An existing block is left as it is, already in stored form. Only a missing one is created.
PF_Err FlareSequenceResetup(PF_InData* in, PF_OutData* out) {
  if (!in->sequence_data) return FlareSequenceSetup(in, out);
  return PF_Err_NONE;
}

PF_Err FlareSequenceSetdown(PF_InData* in, PF_OutData* out) {
  if (in->sequence_data) {
    in->utils->host_dispose_handle(in->sequence_data);
    // Both structures drop the handle, so neither a later setdown nor a render can reach the
    // disposed block.
    out->sequence_data = nullptr;
    in->sequence_data = nullptr;
  }
  return PF_Err_NONE;
}

}  // namespace

}  // namespace flare

// The host's single entry point, with C linkage so that its name is not mangled. Only the render
// command uses params and output.
extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  using namespace flare;
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return FlareAbout(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
      return FlareGlobalSetup(in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN:
      return FlareGlobalSetdown(in_data);
    case PF_Cmd_PARAMS_SETUP:
      return FlareParamsSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP:
      return FlareSequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP:
      return FlareSequenceResetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN:
      return FlareSequenceSetdown(in_data, out_data);
    case PF_Cmd_RENDER:
      return FlareRender(in_data, out_data, params, output);
    // Commands without a handler here report success and change nothing.
    default:
      return PF_Err_NONE;
  }
}
