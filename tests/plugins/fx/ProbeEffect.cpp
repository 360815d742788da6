#include "tests/plugins/fx/ProbeEffect.h"

namespace pftest {

ProbeScript& Script() {
  static ProbeScript script;
  return script;
}

void Probe::ParamsSetup() {
  Script().calls.push_back("ParamsSetup");
  if (Script().params) return Script().params(*this);
  aelib::ParamDefBuilder b(2);
  b.AddPopup(1, "Mode", 3, 1, "One|Two|Three");
  b.Commit();
  b.Finish();
}

void Probe::Render() {
  Script().calls.push_back("Render");
  Script().buffersBoundAtRender = mOutputBuffer.Data() && mInputBuffer.Data();
  if (Script().render) Script().render(*this);
}

void Probe::SequenceSetup() {
  Script().calls.push_back("SequenceSetup");
  if (Script().sequenceSetup) return Script().sequenceSetup(*this);
  AEPlugin::SequenceSetup();
}

void Probe::SequenceFlatten() {
  Script().calls.push_back("SequenceFlatten");
  if (Script().flatten) Script().flatten(*this);
}

}  // namespace pftest

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return aelib::Main(aelib::RunEffectCommand<pftest::Probe>, cmd, in_data, out_data, params, output,
                     extra);
}
