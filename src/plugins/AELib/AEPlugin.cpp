#include "plugins/AELib/AEPlugin.h"

#include "plugins/AELib/GlobalMgr.h"

#include <cstring>

namespace aelib {

namespace {
// The notice the About text ends with.
constexpr const char* kNotice = "Vistrel effect plug-in framework.";
}  // namespace

ModuleState& Module() {
  static ModuleState state;
  return state;
}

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

AEPlugin::~AEPlugin() {
  Module().current = nullptr;
  // Members release in reverse order: the input buffer, then the output buffer.
}

PF_Err AEPlugin::DispatchCommand(PF_Cmd cmd) {
  PF_Err code = 0;
  try {
    switch (cmd) {
      case 0:
        About();
        break;
      case 1:
        GlobalSetup();
        break;
      case 3:
        GlobalSetdown();
        break;
      case 4:
        ParamsSetup();
        break;
      case 5:
        SequenceSetup();
        break;
      case 6:
        SequenceResetup();
        break;
      case 7:
        SequenceFlatten();
        break;
      case 8:
        SequenceSetdown();
        break;
      case 9:
        DoDialog();
        break;
      case 10:
        FrameSetup();
        break;
      case 11:
        PrepareRender();
        Render();
        break;
      case 12:
        FrameSetdown();
        break;
      case 13:
        UserChangedParam();
        break;
      case 14:
        UpdateParamsUI();
        break;
      case 15:
        HandleEvent();
        break;
      case 16:
        ExternalDependencies();
        break;
      case 19:
        AudioRender();
        break;
      case 20:
        AudioSetup();
        break;
      case 21:
        AudioSetdown();
        break;
      case 22:
        ArbitraryCallback();
        break;
      default:
        break;
    }
  } catch (int32_t thrown) {
    code = thrown;
  } catch (int16_t thrown) {
    code = thrown;
  } catch (uint32_t thrown) {
    code = PF_Err(thrown);
  } catch (uint16_t thrown) {
    code = thrown;
  }
  ReportError(&code);
  return code;
}

void AEPlugin::ReportError(PF_Err* code) {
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
  FrameworkAssert(extra != nullptr, __LINE__, "AELib/AEPlugin");
  if (extra->e_type == PF_Event_DO_CLICK && extra->u.do_click.send_drag)
    extra->e_type = PF_Event_DRAG;
  switch (extra->e_type) {
    case 0:
      OnNewContext();
      break;
    case 1:
      OnActivate();
      break;
    case 2:
      AcquireEventDC(), OnClick();
      break;
    case 3:
      AcquireEventDC(), OnDrag();
      break;
    case 4:
      AcquireEventDC(), OnDraw();
      break;
    case 5:
      OnDeactivate();
      break;
    case 6:
      OnCloseContext();
      break;
    case 7:
      OnIdle();
      break;
    case 8:
      OnAdjustCursor();
      break;
    case 9:
      OnKeyDown();
      break;
    default:
      break;
  }
}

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
  if (++m.depth > 1) {
    --m.depth;
    return 0;
  }
  const PF_Err code = run(cmd, in_data, out_data, params, output, extra);
  --m.depth;
  return code;
}

}  // namespace aelib
