// Levels' sequence data as a project hands it back: any bytes, in a handle of any size. The event
// that draws the histogram from it and the render that writes it must stay inside the handle.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/levels/LevelsControl.h"
#include "tests/plugins/host/TestHost.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  pftest::TestHost host(6, 4);
  if (host.SetUp(EffectMain) != PF_Err_NONE) return 0;
  pftest::TestWorld input(6, 4), output(6, 4);
  input.Generate([](int x, int y) {
    return PF_Pixel{uint8_t(x * 40), uint8_t(y * 60), uint8_t(x * y), 9};
  });
  host.BuildParams(input);

  PF_Handle seq = host.Utils().host_new_handle(PF_HandleSize(size));
  if (!seq) return 0;
  if (size) std::memcpy(*seq, data, size);
  host.InData().sequence_data = seq;
  host.OutData().sequence_data = seq;

  PF_ContextRecord context{};
  context.w_type = PF_Window_EFFECT;
  PF_ContextRecord* contextPtr = &context;
  PF_EventExtra event{};
  event.contextH = &contextPtr;
  event.e_type = PF_Event_DRAW;
  event.effect_win.area = PF_EA_CONTROL;
  event.effect_win.current_frame = PF_Rect{0, 0, 96, 270};
  host.Call(EffectMain, PF_Cmd_EVENT, nullptr, &event);
  host.Call(EffectMain, PF_Cmd_RENDER, output.World());
  host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
  return 0;
}
