#include "plugins/HuegradeControl/GradientEffect.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"

namespace aelib {

namespace {
constexpr int32_t kVersion = 1;
constexpr PF_HandleSize kOneGradientBytes = 4280;
}  // namespace

void OneGradientEffect::SequenceSetup() {
  if (!ReplaceStaleSequenceData(kOneGradientBytes)) return;
  Gradient().makeDefault(*Gradient().control);
  WriteSequence();
}

void OneGradientEffect::HandleEvent() {
  if (InData()->sequence_data) LoadGradient();
  AEPlugin::HandleEvent();
}

void OneGradientEffect::KeepOriginal() { mOutputBuffer.CopyFrom(mInputBuffer.World(), true); }

void OneGradientEffect::LoadGradient() {
  const OneGradient& g = Gradient();
  ReadGradients(InData()->sequence_data, &g.control, 1, g.unit);
}

void OneGradientEffect::WriteSequence() {
  const OneGradient& g = Gradient();
  WriteGradients(&g.control, 1);
  if (g.flatSize)
    OutData()->flat_sdata_size = int32_t(Utils()->host_get_handle_size(OutData()->sequence_data));
}

void OneGradientEffect::GradientEvent() {
  const OneGradient& g = Gradient();
  auto* e = static_cast<PF_EventExtra*>(Module().extra);
  bool changed = false;
  if (!GradientRowEvent(e, g.row, *g.control, changed)) return;
  if (e->e_type != PF_Event_DRAW) {
    mParams[g.row]->uu.change_flags = 0;
    if (changed || g.markEveryEdit)
      mParams[g.blendRow]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
  }
  WriteSequence();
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
