// The keyer's tools window: its events, and the parameter changes of hosts with real sliders.
#include "plugins/Chromavel/HostKeyingEngine.h"

namespace chromavel {

PF_Err KeyerEvent(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_EffectWorld*, PF_EventExtra*) {
  return PF_Err_NONE;
}

PF_Err KeyerUserChangedParam(PF_InData*, PF_OutData*, PF_ParamDef*[], PF_EffectWorld*, void*) {
  return PF_Err_NONE;
}

void CloseKeyerHelp(PF_InData*, KeyerGlobals&) {}

}  // namespace chromavel
