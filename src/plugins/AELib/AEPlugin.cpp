/*
 * Carries one host command from the C entry to an effect's virtual operation and turns what is
 * thrown on the way into an error code and a message. Main turns nested calls away and invokes the
 * run function; with RunEffectCommand that builds an effect object, whose constructor stores the
 * command's blocks in the shared ModuleState, and DispatchCommand then routes the command. Free
 * functions reach the host through that state, so they work only once the blocks are there. For a
 * render, the frame buffers are bound before the blend step wraps Render.
 */
#include "plugins/AELib/AEPlugin.h"

#include "plugins/AELib/GlobalMgr.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace aelib {

namespace {
// The notice the About text ends with.
constexpr const char* kNotice = "Vistrel effect plug-in framework.";
}  // namespace

ModuleState& Module() {
  static ModuleState state;
  return state;
}

void PollAbort() {
  PF_InData* in = InData();
  ThrowIf(in->inter.abort(in->effect_ref));
}

// The silent counter is shared and handed out by mutable reference, so it is suppressed again on
// each call, whatever its previous user did to it.
ProportionalValue& CurrentProgress() {
  static ProportionalValue silent;
  silent.Suppress(true);
  AEPlugin* p = Module().current;
  return p ? p->Progress() : silent;
}

AEPlugin::AEPlugin(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                   PF_EffectWorld* output, void* extra)
    : mParams(params), mOutput(output) {
  ModuleState& m = Module();
  m.in_data = in_data;
  m.out_data = out_data;
  m.extra = extra;
  m.current = this;
}

// With current cleared, CurrentProgress falls back to the silent counter instead of an object
// being destroyed; the host blocks stay in place.
AEPlugin::~AEPlugin() {
  Module().current = nullptr;
  // Members release in reverse order: the input buffer, then the output buffer.
}

PF_Err AEPlugin::DispatchCommand(PF_Cmd cmd) {
  PF_Err code = 0;
  std::string detail;
  try {
    RunCommand(cmd);
  } catch (int32_t thrown) {
    // A catch clause for an integer matches that exact type without conversion, so each width and
    // sign has its own handler; otherwise the code would fall to the last one and become
    // kErrFatal.
    code = thrown;
  } catch (int16_t thrown) {
    code = thrown;
  } catch (uint32_t thrown) {
    code = PF_Err(thrown);
  } catch (uint16_t thrown) {
    code = thrown;
  } catch (...) {
    code = CodeOfException(std::current_exception(), &detail);
  }
  ReportError(&code);
  // This follows ReportError because the messages there are written from the start of return_msg
  // and would overwrite the detail.
  AppendDetail(detail);
  return code;
}

void AEPlugin::RunCommand(PF_Cmd cmd) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return About();
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup();
    case PF_Cmd_GLOBAL_SETDOWN:
      return GlobalSetdown();
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup();
    case PF_Cmd_SEQUENCE_SETUP:
      return SequenceSetup();
    case PF_Cmd_SEQUENCE_RESETUP:
      return SequenceResetup();
    case PF_Cmd_SEQUENCE_FLATTEN:
      return SequenceFlatten();
    case PF_Cmd_SEQUENCE_SETDOWN:
      return SequenceSetdown();
    case PF_Cmd_DO_DIALOG:
      return DoDialog();
    case PF_Cmd_FRAME_SETUP:
      return FrameSetup();
    case PF_Cmd_RENDER:
      // This has to come first: it binds both buffers that KeepOriginal, BlendOriginal and
      // LeaveInput use and sets the size that bounds OutputArea.
      PrepareRender();
      return RenderBlended();
    case PF_Cmd_FRAME_SETDOWN:
      return FrameSetdown();
    case PF_Cmd_USER_CHANGED_PARAM:
      return UserChangedParam();
    case kCmdUpdateParamsUI:
      return UpdateParamsUI();
    case PF_Cmd_EVENT:
      return HandleEvent();
    case kCmdGetExternalDependencies:
      return ExternalDependencies();
    case kCmdAudioRender:
      return AudioRender();
    case kCmdAudioSetup:
      return AudioSetup();
    case kCmdAudioSetdown:
      return AudioSetdown();
    case PF_Cmd_ARBITRARY_CALLBACK:
      return ArbitraryCallback();
    default:
      return;
  }
}

void AEPlugin::RenderBlended() {
  const int32_t index = BlendParam();
  if (index == 0) return Render();
  const PF_Fixed ratio = mParams[index]->u.fd.value;
  if (ratio == 0x10000) return KeepOriginal();
  // Reset before Render, since SkipBlend and LeaveInput set the flag from inside it.
  mBlendSkipped = false;
  Render();
  if (!mBlendSkipped) BlendOriginal(ratio);
}

void AEPlugin::KeepOriginal() { mOutputBuffer.CopyFrom(mInputBuffer.World()); }

void AEPlugin::BlendOriginal(PF_Fixed ratio) {
  mOutputBuffer.BlendWith(mInputBuffer.World(), ratio);
}

void AEPlugin::KeepOriginalAtOrigin() {
  const PF_InData* in = InData();
  mOutputBuffer.CopyFromOffset(mInputBuffer.World(), in->output_origin_x, in->output_origin_y);
}

void AEPlugin::BlendOriginalAtOrigin(PF_Fixed ratio) {
  const PF_InData* in = InData();
  mOutputBuffer.BlendFromOffset(mInputBuffer.World(), ratio, in->output_origin_x,
                                in->output_origin_y);
}

void AEPlugin::ReportError(PF_Err* code) { ReportCode(code); }

void ReportCode(PF_Err* code) {
  PF_InData* in = InData();
  PF_OutData* out = OutData();
  if (!in || !out) return;
  auto sprintf = in->utils->ansi.sprintf;
  const char* name = reinterpret_cast<const char*>(Globals().name);
  switch (*code) {
    case kErrFatal:
      sprintf(out->return_msg, "Fatal Internal Error in %#s", name);
      break;
    case kErrAssert:
      sprintf(out->return_msg, "Assert Failed in %#s\rFile: %s, Line %d", name,
              Module().assert_unit, int(Module().assert_line));
      *code = kErrFatal;
      break;
    case kErrOutOfMemory:
      sprintf(out->return_msg, "Out of memory", name);
      break;
    default:
      break;
  }
}

// Rethrowing is how the type behind an exception_ptr is found. Detail is filled only on the
// kErrFatal paths, so out of memory adds no line.
PF_Err CodeOfException(std::exception_ptr thrown, std::string* detail) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  } catch (const std::exception& e) {
    *detail = e.what();
  } catch (...) {
    *detail = "an exception of no known type";
  }
  return kErrFatal;
}

void AppendDetail(const std::string& detail) {
  PF_OutData* out = OutData();
  if (detail.empty() || !out) return;
  char* msg = out->return_msg;
  const size_t room = sizeof out->return_msg;
  // Stopping at room - 1 keeps the last byte for the zero: with 10 bytes of room and a 6-character
  // message, the carriage return and two characters of detail fit.
  size_t at = strnlen(msg, room - 1);
  for (char c : std::string("\r") + detail) {
    if (at + 1 >= room) break;
    msg[at++] = c;
  }
  msg[at] = 0;
}

void AEPlugin::About() {
  GlobalRecord& g = Globals();
  // The host asks ABOUT before GLOBAL_SETUP too: the version then comes from the resource.
  if (!g.loaded) {
    if (InData()->global_data) {
      LoadGlobals();
    } else {
      try {
        ReadOwnPiPL();
      } catch (PF_Err) {
      }
    }
  }
  char version[32];
  FormatVersion(GlobalVersion(), version);
  InData()->utils->ansi.sprintf(OutData()->return_msg, "%s\r%s", version, kNotice);
}

void AEPlugin::GlobalSetup() {
  ReadOwnPiPL();
  GlobalRecord& g = Globals();
  g.loaded = 1;
  PF_Handle h = Utils()->host_new_handle(PF_HandleSize(sizeof g));
  if (!h) Throw(kErrOutOfMemory);
  // The copy is made after loaded is set, so the host's handle carries a record already marked as
  // loaded.
  std::memcpy(*h, &g, sizeof g);
  PF_OutData* out = OutData();
  out->global_data = h;
  out->my_version = GlobalVersion();
  out->out_flags = GlobalFlags();
}

void AEPlugin::GlobalSetdown() {
  if (InData()->global_data) {
    Utils()->host_dispose_handle(InData()->global_data);
    OutData()->global_data = nullptr;
  }
}

void AEPlugin::SequenceSetup() { OutData()->sequence_data = nullptr; }

void AEPlugin::SequenceSetdown() {
  if (InData()->sequence_data) {
    Utils()->host_dispose_handle(InData()->sequence_data);
    OutData()->sequence_data = nullptr;
  }
}

void AEPlugin::PrepareRender() {
  LoadGlobals();
  mOutputBuffer.Bind(*mOutput);
  mInputBuffer.Bind(mParams[0]->u.ld);
  mWidth = mOutput->width;
  mHeight = mOutput->height;
}

void AEPlugin::AcquireEventDC() {
  auto* extra = static_cast<PF_EventExtra*>(Module().extra);
  void* dc = nullptr;
  Utils()->get_event_platform_data(InData()->effect_ref, (*extra->contextH)->cgrafptr,
                                   PF_EventPlatData_CONTEXT, &dc);
  Module().event_dc = dc;
}

void AEPlugin::HandleEvent() {
  auto* extra = static_cast<PF_EventExtra*>(Module().extra);
  // RunEffectCommandNoExtra passes a null extra, so an event reaching such an effect fails this
  // assertion.
  FrameworkAssert(extra != nullptr, __LINE__, "AELib/AEPlugin");
  // The event record itself is rewritten: a click that asks for drags goes to OnDrag instead of
  // OnClick, and a handler reading extra sees a drag.
  if (extra->e_type == PF_Event_DO_CLICK && extra->u.do_click.send_drag)
    extra->e_type = PF_Event_DRAG;
  switch (extra->e_type) {
    case PF_Event_NEW_CONTEXT:
      OnNewContext();
      break;
    case kEventActivate:
      OnActivate();
      break;
    case PF_Event_DO_CLICK:
      AcquireEventDC(), OnClick();
      break;
    case PF_Event_DRAG:
      AcquireEventDC(), OnDrag();
      break;
    case PF_Event_DRAW:
      AcquireEventDC(), OnDraw();
      break;
    case kEventDeactivate:
      OnDeactivate();
      break;
    case PF_Event_CLOSE_CONTEXT:
      OnCloseContext();
      break;
    case kEventIdle:
      OnIdle();
      break;
    case kEventAdjustCursor:
      OnAdjustCursor();
      break;
    case kEventKeyDown:
      OnKeyDown();
      break;
    default:
      break;
  }
}

// From bit 21 down the word holds 3 bits of major, 4 of minor, 4 of fix, 2 of stage and 9 of
// build. 0x81C07 splits into 1, 0, 3, 2 and 7, giving v1.0.3b7. Stage 3 prints no suffix and a fix
// of 0 is dropped, so 0x80600 gives v1.0.
void FormatVersion(int32_t word, char* buffer) {
  const uint32_t w = uint32_t(word);
  const int build = int(w & 0x1FF), stage = int((w >> 9) & 3), fix = int((w >> 11) & 0xF);
  const int minor = int((w >> 15) & 0xF), major = int((w >> 19) & 7);
  char suffix[16] = "";
  auto sprintf = Utils()->ansi.sprintf;
  if (stage < 3) sprintf(suffix, stage == 0 ? "d%d" : stage == 1 ? "a%d" : "b%d", build);
  if (fix)
    sprintf(buffer, "v%d.%d.%d%s", major, minor, fix, suffix);
  else
    sprintf(buffer, "v%d.%d%s", major, minor, suffix);
}

PF_Err Main(RunFn run, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
            PF_EffectWorld* output, void* extra) {
  ModuleState& m = Module();
  // A nested call leaves before it can replace the outer command's blocks in the module state, and
  // takes back its own count.
  if (++m.depth > 1) {
    --m.depth;
    return 0;
  }
  // Nothing thrown leaves through the C entry: what the effect's object let pass (its
  // construction, its destruction) is reported here as the dispatch reports the rest.
  PF_Err code = 0;
  std::string detail;
  try {
    code = run(cmd, in_data, out_data, params, output, extra);
  } catch (...) {
    code = CodeOfException(std::current_exception(), &detail);
    // The blocks are stored again because the exception may come from before the constructor's
    // body ran, for instance from building a member. The effect object is gone by now, hence the
    // cleared current and the free ReportCode instead of the virtual ReportError.
    m.in_data = in_data;
    m.out_data = out_data;
    m.current = nullptr;
    ReportCode(&code);
    AppendDetail(detail);
  }
  // Reached on both paths, since the handler above takes everything; a count left at 1 would make
  // later calls return 0 unrun.
  --m.depth;
  return code;
}

}  // namespace aelib
