#include "effects/EffectInstance.h"

#include "platform/classlib/LException.h"

namespace {
constexpr int32_t kKeptGlobalFlags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING |
                                     PF_OutFlag_I_DO_DIALOG | int32_t(0x2000) /* works in place */ |
                                     PF_OutFlag_I_USE_SHUTTER_ANGLE;
}  // namespace

EffectInstance::~EffectInstance() {
  if (!IsBound() || !mCallable) return;
  SequenceSetdown();
  Send(PF_Cmd_GLOBAL_SETDOWN);  // its answer changes nothing now
}

void EffectInstance::Bind(const std::string& name, const std::string& path,
                          const std::string& entryName, const EffectModuleLoader& load) {
  mName = name;
  PF_EffectEntry entry = nullptr;
  std::string why;
  if (const int code = load(path, entryName, entry, why))
    ThrowLException(code, ErrorText("{}", why.c_str()));
  mEntry = entry;
  SetUp();
}

void EffectInstance::Bind(const std::string& name, PF_EffectEntry entry) {
  mName = name;
  mEntry = entry;
  SetUp();
}

void EffectInstance::SetUp() {
  if (const PF_Err err = Send(PF_Cmd_GLOBAL_SETUP)) return Fail(err);
  mHost.InData().global_data = mHost.OutData().global_data;
  mKeptFlags = mHost.OutData().out_flags & kKeptGlobalFlags;
  if (const PF_Err err = Send(PF_Cmd_PARAMS_SETUP)) return Fail(err);
}

void EffectInstance::Fail(PF_Err err) {
  mReporter.ReportEffectError(ErrorReport(err));
  mCallable = false;
  mErrorText = "Couldn't Load : " + mName;
}

PF_Err EffectInstance::Send(PF_Cmd cmd, PF_EffectWorld* output, void* extra) {
  if (!IsBound() || !mCallable) return PF_Err_NONE;
  return mHost.Send(mEntry, cmd, output, extra);
}

std::string EffectInstance::ErrorReport(PF_Err err) const {
  if (err == PF_Err_NONE) return std::string();
  return mName.substr(0, 255) + " reported an error: " + EffectErrorText(err);
}

bool EffectInstance::SetupSequence() {
  if (!IsBound() || !mCallable) return false;
  PF_Cmd cmd = PF_Cmd_SEQUENCE_SETUP;
  if (mHasSequenceData) {
    mHost.OutData().sequence_data = mHost.InData().sequence_data;
    cmd = PF_Cmd_SEQUENCE_RESETUP;
  }
  if (const PF_Err err = Send(cmd)) {
    Fail(err);
    return false;
  }
  mHost.InData().sequence_data = mHost.OutData().sequence_data;
  mHasSequenceData = true;
  if (mHost.OutData().out_flags & PF_OutFlag_SEND_DO_DIALOG) DoDialog();
  return true;
}

void EffectInstance::SequenceSetdown() {
  if (const PF_Err err = Send(PF_Cmd_SEQUENCE_SETDOWN))
    mReporter.ReportEffectError(ErrorReport(err));
  mHost.InData().sequence_data = nullptr;
  mHasSequenceData = false;
}

bool EffectInstance::DoDialog() {
  if (!IsBound() || !mCallable) return false;
  if (Send(PF_Cmd_DO_DIALOG) != PF_Err_NONE) return false;
  ++mChangeCount;
  return true;
}

void EffectInstance::About() { Send(PF_Cmd_ABOUT); }
