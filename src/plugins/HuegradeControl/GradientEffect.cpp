#include "plugins/HuegradeControl/GradientEffect.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"

namespace aelib {

namespace {
constexpr int32_t kVersion = 1;
}

bool HoldsGradientVersion(PF_Handle h) {
  if (!h || Utils()->host_get_handle_size(h) < 4) return false;
  HandleReadStream r(h);
  return r.ReadLong() == kVersion;
}

void ReadGradients(PF_Handle h, HuegradeControl* const* controls, int32_t count, const char* unit) {
  FrameworkAssert(h != nullptr, __LINE__, unit);
  HandleReadStream r(h);
  FrameworkAssert(r.ReadLong() == kVersion, __LINE__, unit);
  for (int32_t k = 0; k < count; ++k) controls[k]->ReadFromStream(r);
}

int32_t WriteGradients(HuegradeControl* const* controls, int32_t count) {
  PF_OutData* out = OutData();
  HandleWriteStream w(out->sequence_data ? out->sequence_data : InData()->sequence_data);
  w.WriteLong(kVersion);
  for (int32_t k = 0; k < count; ++k) controls[k]->WriteToStream(w);
  const int32_t n = w.Length();
  out->sequence_data = w.Detach();
  return n;
}

bool ReplaceStaleSequenceData(PF_HandleSize bytes) {
  PF_InData* in = InData();
  PF_OutData* out = OutData();
  if (HoldsGradientVersion(in->sequence_data)) {
    out->sequence_data = in->sequence_data;
    return false;
  }
  if (in->sequence_data) Utils()->host_dispose_handle(in->sequence_data);
  in->sequence_data = out->sequence_data = nullptr;
  out->sequence_data = Utils()->host_new_handle(bytes);
  if (!out->sequence_data) Throw(kErrOutOfMemory);
  return true;
}

bool GradientRowEvent(PF_EventExtra* e, int32_t row, HuegradeControl& control, bool& changed) {
  changed = false;
  if (!e || (*e->contextH)->w_type != PF_Window_EFFECT || e->effect_win.area != PF_EA_CONTROL ||
      e->effect_win.index != row)
    return false;
  if (e->e_type == PF_Event_DRAW)
    control.OnDraw(e);
  else if (e->e_type == PF_Event_DO_CLICK)
    changed = control.OnClick(e);
  else if (e->e_type == PF_Event_DRAG)
    changed = control.OnDrag(e);
  return true;
}

}  // namespace aelib
