// The keyer's settings as a project hands them back: any bytes, of any length, read as the flat
// record, then keyed with, picked on and written again. Nothing of it may reach outside the
// record, the worlds or the engine, whatever floats it holds.
#include <cstring>
#include <vector>

#include "plugins/Chromavel/HostKeyingEngine.h"
#include "tests/plugins/host/TestHost.h"

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 12) return 0;
  using namespace chromavel;
  pftest::TestHost host(10, 7);
  if (host.SetUp(EffectMain) != PF_Err_NONE) return 0;
  host.InData().global_data = host.OutData().global_data;
  pftest::TestWorld input(10, 7), output(10, 7);
  input.Generate([data, size](int x, int y) {
    const size_t i = size ? size_t(x * 7 + y) % size : 0;
    const uint8_t v = size ? data[i] : 0;
    return PF_Pixel{uint8_t(v | 0x0F), uint8_t(v * 3), uint8_t(200 - v), uint8_t(x * 20)};
  });
  host.BuildParams(input);
  std::vector<uint8_t> flat(data, data + size);
  PF_Handle record = nullptr;
  PF_ArbParamsExtra extra{};
  extra.which_function = PF_Arbitrary_UNFLATTEN_FUNC;
  extra.refconPV = KeyerReference();
  extra.args[0] = reinterpret_cast<void*>(uintptr_t(size));
  extra.args[1] = flat.data();
  extra.args[2] = &record;
  host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra);
  if (!record) {
    host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
    return 0;
  }
  host.Param(1).u.arb_d.value = record;
  host.SetFixed(5, size ? double(data[0] % 4) : 0.0);
  host.SetFixed(6, size > 1 ? double(data[1] % 130) : 0.0);
  host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP);
  auto* settings = static_cast<KeyerSettings*>(*record);
  for (int16_t view : {int16_t(1), int16_t(2), int16_t(3), int16_t(4), settings->viewMode}) {
    settings->viewMode = view;
    host.Call(EffectMain, PF_Cmd_RENDER, output.World());
  }
  // Picks on the damaged model: every operation over a few of the input's colours.
  if (HostKeyingEngine* engine = EngineOf(host.InData().sequence_data)) {
    engine->SetEngineWorlds(nullptr, nullptr, &host.InData());
    for (int op = 0; op < 8; ++op) {
      engine->LoadModelFromSettings(*settings);
      engine->operation = op == 0 ? 1 : op;
      for (int i = 0; i < 5; ++i) {
        const PF_Pixel& p = input.At(i, i % 7);
        engine->SampleCommand(
            i ? kAddSample : kStartSamples,
            Pixel16{uint16_t(p.red << 8), uint16_t(p.green << 8), uint16_t(p.blue << 8), 0});
      }
      engine->SampleCommand(kApplyOperation, Pixel16{});
      engine->SetOuterRadiusAtSelection(1000.0f, engine->mainModel);
      engine->SaveModelToSettings(*settings);
    }
    host.Call(EffectMain, PF_Cmd_RENDER, output.World());
  }
  std::vector<uint8_t> again(kSettingsSize);
  extra = PF_ArbParamsExtra{};
  extra.which_function = PF_Arbitrary_FLATTEN_FUNC;
  extra.refconPV = KeyerReference();
  extra.args[0] = record;
  extra.args[1] = reinterpret_cast<void*>(uintptr_t(kSettingsSize));
  extra.args[2] = again.data();
  host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra);
  host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
  host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
  host.DisposeHeld(record);
  return 0;
}
