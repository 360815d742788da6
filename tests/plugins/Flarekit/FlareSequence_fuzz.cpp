// The flare's sequence data as a project hands it back: any bytes, in a handle of any size. The
// conversions and the render must stay inside the handle and the 12,008-byte block.
#include "plugins/Flarekit/Flare.h"
#include "tests/plugins/host/TestHost.h"

#include <cstring>

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 15) return 0;
  {
    flare::FlareSequenceData block;
    std::memset(&block, 0, sizeof block);
    std::memcpy(&block, data, size < sizeof block ? size : sizeof block);
    flare::FlareLayoutFromStored(&block);
    flare::FlareLayoutToStored(&block);
  }
  pftest::TestHost host(12, 9);
  if (host.SetUp(EffectMain) != PF_Err_NONE) return 0;
  host.InData().global_data = host.OutData().global_data;
  pftest::TestWorld input(12, 9), output(12, 9);
  input.Generate([](int x, int y) { return PF_Pixel{255, uint8_t(x * 20), uint8_t(y * 25), 7}; });
  host.BuildParams(input);
  host.SetPopup(6, size ? 1 + data[0] % 3 : 1);
  host.SetPopup(9, 2);
  PF_Handle seq = host.Utils().host_new_handle(PF_HandleSize(size));
  if (!seq) return 0;
  if (size) std::memcpy(*seq, data, size);
  host.InData().sequence_data = seq;
  host.OutData().sequence_data = seq;
  host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP);
  host.Call(EffectMain, PF_Cmd_RENDER, output.World());
  host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
  host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
  return 0;
}
