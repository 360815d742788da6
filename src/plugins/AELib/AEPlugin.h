// The spine of every framework plug-in: the entry with its re-entrancy guard, the module state the
// framework reaches the host through, the effect base class with one virtual operation per command,
// the error codes any framework or effect code throws to abandon a command, and their messages.
//
// An effect derives from AEPlugin, overrides ParamsSetup and Render (and what else it needs), and
// binds its entry:
//
//   extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out,
//                                        PF_ParamList params, PF_EffectWorld* output, void* extra)
//                                        {
//     return aelib::Main(aelib::RunEffectCommand<MyEffect>, cmd, in, out, params, output, extra);
//   }
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/ProportionalValue.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

namespace aelib {

// The codes a command is abandoned with; host results are thrown unchanged beside them.
enum : PF_Err {
  kErrOutOfMemory = 4,
  kErrAssert = 100,  // reported as kErrFatal with the assertion's unit and line
  kErrFatal = 512,
  kErrSingular = 1000,  // a matrix without an inverse; returned as it is
};

// The commands and events the interface header leaves unnamed.
enum : PF_Cmd {
  kCmdUpdateParamsUI = 14,
  kCmdGetExternalDependencies = 16,
  kCmdAudioRender = 19,
  kCmdAudioSetup = 20,
  kCmdAudioSetdown = 21,
};
enum : PF_EventType {
  kEventActivate = 1,
  kEventDeactivate = 5,
  kEventIdle = 7,
  kEventAdjustCursor = 8,
  kEventKeyDown = 9,
};

// Throws code when it is not 0.
inline void ThrowIf(PF_Err code) {
  if (code != 0) throw code;
}
[[noreturn]] inline void Throw(PF_Err code) { throw code; }

class AEPlugin;

// What the framework keeps per loaded library: the blocks of the command in progress.
struct ModuleState {
  PF_InData* in_data = nullptr;
  PF_OutData* out_data = nullptr;
  void* extra = nullptr;
  AEPlugin* current = nullptr;
  void* event_dc = nullptr;      // the device context of the event being handled
  const char* assert_unit = "";  // of the last failed assertion
  int32_t assert_line = 0;
  int32_t depth = 0;  // nesting of Main
};
ModuleState& Module();
inline PF_InData* InData() { return Module().in_data; }
inline PF_OutData* OutData() { return Module().out_data; }
inline PF_UtilCallbacks* Utils() { return Module().in_data->utils; }

class AEPlugin {
 public:
  AEPlugin(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params, PF_EffectWorld* output,
           void* extra);
  virtual ~AEPlugin();
  AEPlugin(const AEPlugin&) = delete;
  AEPlugin& operator=(const AEPlugin&) = delete;

  // Runs the command's operation, catches whatever it throws, reports it; returns the final code.
  // A thrown code is returned as it is, std::bad_alloc as out of memory, any other exception as
  // a fatal internal error with its text on a line of the message.
  virtual PF_Err DispatchCommand(PF_Cmd cmd);

  virtual void About();
  virtual void GlobalSetup();
  virtual void GlobalSetdown();
  virtual void ParamsSetup() {}
  virtual void SequenceSetup();
  virtual void SequenceResetup() { SequenceSetup(); }
  virtual void SequenceFlatten() {}
  virtual void SequenceSetdown();
  virtual void DoDialog() {}
  virtual void FrameSetup() {}
  virtual void PrepareRender();
  virtual void Render() {}
  virtual void FrameSetdown() {}
  virtual void UserChangedParam() {}
  virtual void UpdateParamsUI() {}
  virtual void HandleEvent();
  virtual void ExternalDependencies() {}
  virtual void AudioRender() {}
  virtual void AudioSetup() {}
  virtual void AudioSetdown() {}
  virtual void ArbitraryCallback() {}
  virtual void OnDraw() {}
  virtual void OnClick() {}
  virtual void OnDrag() {}
  virtual void OnNewContext() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnCloseContext() {}
  virtual void OnIdle() {}
  virtual void OnAdjustCursor() {}
  virtual void OnKeyDown() {}
  // Writes the code's message into return_msg and maps 100 to 512.
  virtual void ReportError(PF_Err* code);

  ProportionalValue& Progress() { return mProgress; }

  // The "Blend With Original" step every effect with such a parameter shares, around Render: at
  // 100 % the output is the input and Render is not called; below, Render's result is mixed with
  // the input by the parameter's value unless Render returned through SkipBlend.
  void RenderBlended();

 private:
  void RunCommand(PF_Cmd cmd);

 protected:
  // The index of the effect's "Blend With Original" parameter, 0 for none.
  virtual int32_t BlendParam() const { return 0; }
  // The output at 100 %: the input, centred (CopyFrom).
  virtual void KeepOriginal();
  // The mix of Render's result with the input; ratio is never 0x10000 here.
  virtual void BlendOriginal(PF_Fixed ratio);
  // The same for an output larger than the layer, the layer at the output's origin.
  void KeepOriginalAtOrigin();
  void BlendOriginalAtOrigin(PF_Fixed ratio);
  // Render's way out with the output left as it stands, unmixed.
  void SkipBlend() { mBlendSkipped = true; }
  // Render's way out with the output the input (centred, as CopyFrom copies), unmixed.
  void LeaveInput() {
    mOutputBuffer.CopyFrom(mInputBuffer.World());
    SkipBlend();
  }

  // The event's device context, through the host's get_event_platform_data.
  void AcquireEventDC();

  // The output's extent hint within the output's pixels: the rows top..bottom and columns
  // left..right (ends excluded) Render writes.
  struct Area {
    int32_t top, left, bottom, right;
  };
  Area OutputArea() const {
    const PF_Rect& h = mOutput->extent_hint;
    return {std::max<int32_t>(h.top, 0), std::max<int32_t>(h.left, 0),
            std::min<int32_t>(h.bottom, mHeight), std::min<int32_t>(h.right, mWidth)};
  }

  PF_ParamList mParams;
  PF_EffectWorld* mOutput;
  FrameBuffer mOutputBuffer, mInputBuffer;
  ProportionalValue mProgress;
  int32_t mWidth = 0, mHeight = 0;

 private:
  bool mBlendSkipped = false;
};

// Writes the code's message into the out-data's return_msg and maps 100 to 512.
void ReportCode(PF_Err* code);
// The code an exception stands for; the text of one that is not out of memory into detail.
PF_Err CodeOfException(std::exception_ptr thrown, std::string* detail);
// Adds a line to the return_msg, cut to its room.
void AppendDetail(const std::string& detail);

// Throws the host's answer when it asks the render to stop (the user's cancel).
void PollAbort();

// A loop whose steps are uneven asks the host's abort once per `every` units of work done, so a
// render of any size stays stoppable without a callback per step.
class AbortPoll {
 public:
  explicit AbortPoll(int64_t every) : mEvery(every) {}
  void Done(int64_t units) {
    mDone += units;
    if (mDone < mEvery) return;
    mDone = 0;
    PollAbort();
  }

 private:
  int64_t mEvery, mDone = 0;
};

// The progress counter of the command's effect object (a silent one outside a command).
ProportionalValue& CurrentProgress();

// "v1.0.3b7" from a PiPL version word, into a buffer of 32 bytes.
void FormatVersion(int32_t word, char* buffer);

using RunFn = PF_Err (*)(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_EffectWorld*, void*);

// The entry: a call made from inside a host callback during a command returns 0 at once; no
// exception leaves it.
PF_Err Main(RunFn run, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
            PF_EffectWorld* output, void* extra);

// One command: the effect's object lives for it alone.
template <class Effect>
PF_Err RunEffectCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                        PF_EffectWorld* output, void* extra) {
  Effect effect(in_data, out_data, params, output, extra);
  return effect.DispatchCommand(cmd);
}

// The later entry form: the effect's object gets no extra pointer.
template <class Effect>
PF_Err RunEffectCommandNoExtra(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                               PF_ParamList params, PF_EffectWorld* output, void*) {
  Effect effect(in_data, out_data, params, output, nullptr);
  return effect.DispatchCommand(cmd);
}

}  // namespace aelib
