#include "effects/EffectInstance.h"

#include <algorithm>

#include "platform/classlib/LException.h"

namespace {
constexpr int32_t kKeptGlobalFlags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING |
                                     PF_OutFlag_I_DO_DIALOG | int32_t(0x2000) /* works in place */ |
                                     PF_OutFlag_I_USE_SHUTTER_ANGLE |
                                     PF_OutFlag_WRITES_WHOLE_OUTPUT;
}  // namespace

EffectInstance::~EffectInstance() {
  if (!IsBound() || !mCallable) return;
  // Data taken from a file and never set up again is a flat block, the host's alone: handed to
  // the set-down it would be read as the plug-in's live state (a keyer's engine, its destructor
  // called through the block's bytes).
  if (mHasSequenceData && !mSequenceSetUp && mHost.InData().sequence_data) {
    mHost.DisposeHeld(mHost.InData().sequence_data);
    mHost.InData().sequence_data = mHost.OutData().sequence_data = nullptr;
  }
  SequenceSetdown();
  Send(PF_Cmd_GLOBAL_SETDOWN);  // its answer changes nothing now
}

void EffectInstance::Bind(const std::string& name, const std::string& path,
                          const std::string& entryName, const EffectModuleLoader& load) {
  mName = name;
  PF_EffectEntry entry = nullptr;
  std::string why;
  // The report names the plug-in as the Effects menu shows it, then the library's failure.
  if (const int code = load(path, entryName, entry, why))
    ThrowLException(code, ErrorText("\"{}\": {}", name.c_str(), why.c_str()));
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
  Report(err);
  mCallable = false;
  mErrorText = "Couldn't Load : " + mName;
}

PF_Err EffectInstance::Send(PF_Cmd cmd, PF_EffectWorld* output, void* extra) {
  if (!IsBound() || !mCallable) return PF_Err_NONE;
  const PF_Err err = mHost.Send(mEntry, cmd, output, extra);
  if (err == kEffectCrashed) {
    // Its state may be anything now: it is sent nothing more, not even its set-downs, and the
    // node passes its input through.
    mCallable = false;
    mErrorText = "Couldn't Load : " + mName;
    mCrash = "\"" + mName.substr(0, 100) + "\" crashed at " + EffectCommandName(cmd) + " (" +
             mHost.LastCrash() + ") and is turned off";
    mReporter.ReportEffectError(mCrash.substr(0, 255));  // once: it is never called again
  }
  return err;
}

void EffectInstance::Report(PF_Err err) {
  if (err != kEffectCrashed) mReporter.ReportEffectError(ErrorReport(err));
}

std::string EffectInstance::ErrorReport(PF_Err err) const {
  if (err == PF_Err_NONE) return std::string();
  if (err == kEffectCrashed) return mCrash.substr(0, 255);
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
  mSequenceSetUp = true;
  if (mHost.OutData().out_flags & PF_OutFlag_SEND_DO_DIALOG) DoDialog();
  return true;
}

void EffectInstance::SequenceSetdown() {
  if (const PF_Err err = Send(PF_Cmd_SEQUENCE_SETDOWN)) Report(err);
  mHost.InData().sequence_data = nullptr;
  mHasSequenceData = false;
  mSequenceSetUp = false;
}

bool EffectInstance::CopySequenceData(std::vector<uint8_t>& out) {
  PF_InData& in = mHost.InData();
  if (!mHasSequenceData || !in.sequence_data) return false;
  const bool flatten =
      mSequenceSetUp && mCallable && (mKeptFlags & PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING) != 0;
  if (flatten) {
    mHost.OutData().sequence_data = in.sequence_data;
    if (const PF_Err err = Send(PF_Cmd_SEQUENCE_FLATTEN)) Report(err);
  }
  out = mHost.HandleBytes(in.sequence_data);
  if (flatten) {
    mHost.OutData().sequence_data = in.sequence_data;
    if (const PF_Err err = Send(PF_Cmd_SEQUENCE_RESETUP)) Report(err);
  }
  return true;
}

void EffectInstance::TakeSequenceData(const std::vector<uint8_t>& data) {
  if (mSequenceSetUp) SequenceSetdown();
  PF_InData& in = mHost.InData();
  // Data taken before and never worked on is the host's alone.
  if (in.sequence_data) mHost.DisposeHeld(in.sequence_data);
  PF_Handle h = mHost.NewHandleHolding(data);
  if (!h) ThrowLException(kNilPointerError, "effect {}: no memory for its sequence data", mName);
  in.sequence_data = h;
  mHost.OutData().sequence_data = h;
  mHasSequenceData = true;
  mSequenceSetUp = false;
}

bool EffectInstance::DoDialog() {
  if (!IsBound() || !mCallable) return false;
  if (Send(PF_Cmd_DO_DIALOG) != PF_Err_NONE) return false;
  ++mChangeCount;
  return true;
}

void EffectInstance::About() { Send(PF_Cmd_ABOUT); }

PF_Err EffectInstance::FrameSetup(const PF_Rect& input, const FrameTimes& times,
                                  int resolutionExponent, bool highQuality, PF_Rect& output) {
  PF_InData& in = mHost.InData();
  PF_OutData& out = mHost.OutData();
  in.current_time = times.current;
  in.time_step = in.local_time_step = times.step;
  in.time_scale = uint32_t(times.scale);
  in.total_time = times.total;
  in.shutter_angle = UsesShutterAngle() ? std::clamp<int32_t>(times.shutterAngle, 0, 65536) : 0;
  mLastInput = input;
  mHost.SetQuality(highQuality ? PF_Quality_HI : PF_Quality_LO);
  mExponent = resolutionExponent < 0 ? 0 : resolutionExponent > 3 ? 3 : resolutionExponent;
  const uint32_t den = 1u << mExponent;
  mHost.SetDownsample(1, den, 1, den);
  const int width = input.right - input.left, height = input.bottom - input.top;
  out.width = width;
  out.height = height;
  out.origin = PF_Point{0, 0};
  if (mHost.Params()) {
    mHost.Param(0).u.ld.width = width;
    mHost.Param(0).u.ld.height = height;
  }
  in.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  in.width = width * int32_t(den);
  in.height = height * int32_t(den);
  if (const PF_Err err = Send(PF_Cmd_FRAME_SETUP)) return err;
  in.output_origin_x = out.origin.h;
  in.output_origin_y = out.origin.v;
  output = PF_Rect{input.top, input.left, int16_t(input.top + out.height),
                   int16_t(input.left + out.width)};
  mLastOutput = output;
  return PF_Err_NONE;
}

PF_Err EffectInstance::Render(const PF_EffectWorld& input, PF_EffectWorld& output) {
  PF_InData& in = mHost.InData();
  PF_OutData& out = mHost.OutData();
  const int width = mLastInput.right - mLastInput.left, height = mLastInput.bottom - mLastInput.top;
  if (mHost.Params()) {
    PF_EffectWorld& layer = mHost.Param(0).u.ld;
    layer = input;
    layer.world_flags &= ~int32_t(PF_WorldFlag_WRITEABLE);  // the input is read-only
    layer.width = width;
    layer.height = height;
    layer.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  }
  in.extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
  in.width = width << mExponent;
  in.height = height << mExponent;
  out.width = mLastOutput.right - mLastOutput.left;
  out.height = mLastOutput.bottom - mLastOutput.top;
  return Send(PF_Cmd_RENDER, &output);
}

PF_Err EffectInstance::FrameSetdown() {
  const PF_Err err = Send(PF_Cmd_FRAME_SETDOWN);
  mHost.InData().frame_data = nullptr;
  return err;
}
