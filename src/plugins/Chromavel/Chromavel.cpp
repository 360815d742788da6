// "Chromavel Keyer": the colour-space keyer's entry, its commands, the global record and the
// engine's life in the sequence data.
#include <cstring>
#include <new>

#include "platform/pfsdk/PFInterface.h"
#include "plugins/Chromavel/HostKeyingEngine.h"

namespace chromavel {

namespace {

constexpr int32_t kVersionWord = 0x00098600;  // 1.3, release
constexpr int32_t kGlobalFlags = 0x8450;
constexpr int32_t kRegisteredEvents =
    PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;

PF_Err KeyerAbout(PF_InData* in, PF_OutData* out) {
  char text[512];
  in->utils->ansi.sprintf(text, "%s\rVersion %d.%d", "Chromavel Keyer", 1, 3);
  if (std::strlen(text) >= 255) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  std::memcpy(out->return_msg, text, std::strlen(text) + 1);
  return PF_Err_NONE;
}

PF_Err KeyerGlobalSetup(PF_InData* in, PF_OutData* out) {
  out->my_version = kVersionWord;
  out->out_flags |= kGlobalFlags;
  PF_Handle h = in->utils->host_new_handle(sizeof(KeyerGlobals));
  if (!h) return PF_Err_OUT_OF_MEMORY;
  out->global_data = h;
  auto* globals = static_cast<KeyerGlobals*>(in->utils->host_lock_handle(h));
  std::memset(globals, 0, sizeof *globals);
  BuildButtonImages(*globals);
  globals->helpFilePath[0] = 0;
  in->utils->host_unlock_handle(h);
  return PF_Err_NONE;
}

PF_Err KeyerGlobalSetdown(PF_InData* in, PF_OutData* out) {
  if (!in->global_data) return PF_Err_NONE;
  auto* globals = static_cast<KeyerGlobals*>(in->utils->host_lock_handle(in->global_data));
  if (globals) {
    FreeButtonImages(*globals);
    CloseKeyerHelp(in, *globals);
  }
  in->utils->host_unlock_handle(in->global_data);
  in->utils->host_dispose_handle(in->global_data);
  out->global_data = nullptr;
  in->global_data = nullptr;
  return PF_Err_NONE;
}

PF_ParamDef Definition(PF_InData* in, PF_ParamType type, const char* name, int32_t id) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  def.uu.id = id;
  in->utils->ansi.strcpy(def.name, name);
  return def;
}

void RegisterUI(PF_InData* in) {
  PF_CustomUIInfo ui;
  std::memset(&ui, 0, sizeof ui);
  ui.events = kRegisteredEvents;
  in->inter.register_ui(in->effect_ref, &ui);
}

PF_Err KeyerParamsSetup(PF_InData* in, PF_OutData* out) {
  constexpr PF_Fixed kOne = 1 << 16;
  {
    PF_ParamDef def = Definition(in, PF_Param_ARBITRARY_DATA, "Chromavel Tools", 1);
    def.ui_flags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
    def.ui_width = 262;
    def.ui_height = 80;
    def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
    def.u.arb_d.id = 1234;
    def.u.arb_d.refconPV = KeyerReference();
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    RegisterUI(in);
  }
  const bool sliders = in->version_major >= 12;
  const char* rows[3] = {"Spill", "Transparency", "Detail"};
  for (int i = 0; i < 3; ++i) {
    PF_ParamDef def;
    if (sliders) {
      def = Definition(in, PF_Param_FIX_SLIDER, rows[i], 2 + i);
      def.flags =
          PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_COLLAPSE_TWIRLY | PF_ParamFlag_SUPERVISE;
      def.u.fd.valid_max = def.u.fd.slider_max = kOne;
      def.u.fd.precision = 2;
    } else {
      def = Definition(in, PF_Param_NO_DATA, rows[i], 2 + i);
      def.ui_flags = PF_PUI_TOPIC | PF_PUI_CONTROL;
      def.ui_width = 262;
      def.ui_height = 26;
      def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
    }
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    if (!sliders) RegisterUI(in);
  }
  {
    PF_ParamDef def = Definition(in, PF_Param_FIX_SLIDER, "Defocus", 5);
    def.flags = PF_ParamFlag_COLLAPSE_TWIRLY;
    def.u.fd.valid_max = def.u.fd.slider_max = 20 * kOne;
    // The raw 1, shown as 0.0: the defocus step runs from the start with that tiny radius.
    def.u.fd.value = def.u.fd.dephault = 1;
    def.u.fd.precision = 1;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
  }
  {
    PF_ParamDef def = Definition(in, PF_Param_FIX_SLIDER, "Shrink Matte", 6);
    def.flags = PF_ParamFlag_COLLAPSE_TWIRLY;
    def.u.fd.valid_max = def.u.fd.slider_max = 128 * kOne;
    def.u.fd.precision = 1;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
  }
  out->num_params = 7;
  return PF_Err_NONE;
}

PF_Err KeyerSequenceSetdown(PF_InData* in, PF_OutData* out) {
  if (!in->sequence_data) return PF_Err_NONE;
  if (auto* engine =
          static_cast<HostKeyingEngine*>(in->utils->host_lock_handle(in->sequence_data))) {
    if (engine->inputCopyWorld.data)
      in->utils->dispose_world(in->effect_ref, &engine->inputCopyWorld);
    engine->~HostKeyingEngine();
  }
  in->utils->host_unlock_handle(in->sequence_data);
  in->utils->host_dispose_handle(in->sequence_data);
  out->sequence_data = nullptr;
  in->sequence_data = nullptr;
  return PF_Err_NONE;
}

}  // namespace

PF_Err KeyerSequenceSetup(PF_InData* in, PF_OutData* out) {
  // What is still here is a block left from a flatten, never a live engine.
  if (in->sequence_data) in->utils->host_dispose_handle(in->sequence_data);
  in->sequence_data = out->sequence_data = nullptr;
  PF_Handle h = in->utils->host_new_handle(sizeof(HostKeyingEngine));
  if (!h) return PF_Err_OUT_OF_MEMORY;
  out->sequence_data = h;
  void* block = in->utils->host_lock_handle(h);
  auto* engine = new (block) HostKeyingEngine();
  engine->ResetKeyingModel();
  engine->frameWidth = 640;
  engine->SetEngineWorlds(nullptr, nullptr, in);
  engine->inputCopyWorld = PF_EffectWorld{};
  engine->samplingInProgress = 0;
  in->utils->host_unlock_handle(h);
  in->sequence_data = h;
  return PF_Err_NONE;
}

}  // namespace chromavel

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  using namespace chromavel;
  // Nothing is thrown across the entry.
  try {
    switch (cmd) {
      case PF_Cmd_ABOUT:
        return KeyerAbout(in_data, out_data);
      case PF_Cmd_GLOBAL_SETUP:
        return KeyerGlobalSetup(in_data, out_data);
      case PF_Cmd_GLOBAL_SETDOWN:
        return KeyerGlobalSetdown(in_data, out_data);
      case PF_Cmd_PARAMS_SETUP:
        return KeyerParamsSetup(in_data, out_data);
      case PF_Cmd_SEQUENCE_SETUP:
      case PF_Cmd_SEQUENCE_RESETUP:
        return KeyerSequenceSetup(in_data, out_data);
      case PF_Cmd_SEQUENCE_FLATTEN:
      case PF_Cmd_SEQUENCE_SETDOWN:
        return KeyerSequenceSetdown(in_data, out_data);
      case PF_Cmd_RENDER:
        return RenderKey(in_data, out_data, params, output);
      case PF_Cmd_USER_CHANGED_PARAM:
        return KeyerUserChangedParam(in_data, out_data, params, output, extra);
      case PF_Cmd_EVENT:
        return KeyerEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
      case PF_Cmd_ARBITRARY_CALLBACK:
        return KeyerArbitraryCallback(in_data, out_data, static_cast<PF_ArbParamsExtra*>(extra));
      default:
        return PF_Err_NONE;
    }
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}
