// The "Crashes" test effect: a point parameter and controls in the composition like "Mark", a
// render that inverts the layer, and a crash at the command the environment variable
// VISTREL_CRASH_AT names, read at every call: "render" (a write through a null structure),
// "params" (the same at parameter set-up), "event" (the same in an event), "overflow" (endless
// recursion at render), "abort" (abort() at render), "throw" (a C++ exception out of render),
// "loop" (a render that never ends but asks the host's abort between steps, and gives up when
// told), "thread" (a thread of its own started at render that writes through a null structure a
// second later), "exit" (ExitProcess at render), "cexit" (the C runtime's exit at render) and
// "_exit" (its _exit). Unset, it never crashes.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/pfsdk/PFInterface.h"

namespace {

bool CrashesAt(const char* mode) {
  char value[16] = {};
  const DWORD n = GetEnvironmentVariableA("VISTREL_CRASH_AT", value, sizeof value);
  return n > 0 && n < sizeof value && std::strcmp(value, mode) == 0;
}

// A field of a null structure; volatile, so the compiler sees no fixed address.
volatile uintptr_t gWild = 16;

__attribute__((noinline)) int Recurse(volatile int* depth) {
  volatile char pad[512];
  pad[0] = char(*depth);
  if (++*depth == 0x7FFFFFFF) return 0;  // never: the stack ends long before
  return Recurse(depth) + pad[0];
}

void Crash(const char* mode) {
  if (!CrashesAt(mode)) return;
  *reinterpret_cast<volatile int*>(gWild) = 1;
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  Crash("params");
  PF_ParamDef def{};
  def.param_type = PF_Param_POINT;
  std::strcpy(def.name, "Point");
  def.u.td.x_dephault = def.u.td.x_value = 10 << 16;
  def.u.td.y_dephault = def.u.td.y_value = 10 << 16;
  if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
  PF_CustomUIInfo ui{};
  ui.events = PF_CustomEFlag_COMP;
  if (PF_Err err = in_data->inter.register_ui(in_data->effect_ref, &ui)) return err;
  out_data->num_params = 2;
  return PF_Err_NONE;
}

DWORD WINAPI FaultLater(void*) {
  Sleep(1000);  // the fault comes a second after the render that started it has returned
  *reinterpret_cast<volatile int*>(gWild) = 1;
  return 0;
}

PF_Err Render(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output) {
  Crash("render");
  if (CrashesAt("overflow")) {
    volatile int depth = 0;
    Recurse(&depth);
  }
  if (CrashesAt("abort")) std::abort();
  if (CrashesAt("throw")) throw std::runtime_error("no particles left");
  // A throw as other compilers' runtimes raise it, with no handler of the library's to take it.
  if (CrashesAt("raise-cxx")) RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  if (CrashesAt("loop")) {
    for (;;) {
      if (PF_Err err = in_data->inter.abort(in_data->effect_ref)) return err;
      Sleep(10);
    }
  }
  if (CrashesAt("thread")) {
    static bool started = false;
    if (!started) {
      started = true;
      CreateThread(nullptr, 0, &FaultLater, nullptr, 0, nullptr);
    }
  }
  if (CrashesAt("exit")) ExitProcess(3);
  if (CrashesAt("cexit")) std::exit(3);
  if (CrashesAt("_exit")) _exit(3);
  const PF_EffectWorld& input = params[0]->u.ld;
  for (int32_t y = 0; y < output->height && y < input.height; ++y) {
    const auto* from = reinterpret_cast<const uint8_t*>(input.data) + y * input.rowbytes;
    auto* to = reinterpret_cast<uint8_t*>(output->data) + y * output->rowbytes;
    for (int32_t x = 0; x < output->width && x < input.width; ++x) {
      to[4 * x] = from[4 * x];  // alpha kept
      for (int c = 1; c < 4; ++c) to[4 * x + c] = uint8_t(255 - from[4 * x + c]);
    }
  }
  return PF_Err_NONE;
}

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void*) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      out_data->my_version = 0x80000;
      out_data->out_flags = PF_OutFlag_CUSTOM_UI;
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return ParamsSetup(in_data, out_data);
    case PF_Cmd_RENDER:
      return Render(in_data, params, output);
    case PF_Cmd_EVENT:
      Crash("event");
      return PF_Err_NONE;
    default:
      return PF_Err_NONE;
  }
}
