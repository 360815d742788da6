#include "plugins/AELib/RateHistory.h"

#include <cstring>

namespace aelib {

PF_Fixed FixedParamAt(PF_ParamIndex index, int32_t time, int32_t step) {
  PF_InData* in = InData();
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  ThrowIf(in->inter.checkout_param(in->effect_ref, index, time, step, in->time_scale, &def));
  const PF_Fixed value = def.u.fd.value;
  ThrowIf(in->inter.checkin_param(in->effect_ref, &def));
  return value;
}

}  // namespace aelib
