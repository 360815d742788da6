// The keyer rendering a 1920 x 1080 green-screen frame through its entry on the test host, the key
// built from scripted samples as the tools window's drags would (the screen, its noise, the
// foreground), in the composite and the matte view. After the runs it prints a checksum of each
// view's output, so a faster render can be checked to give the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "plugins/Chromavel/HostKeyingEngine.h"
#include "tests/plugins/host/TestHost.h"

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

using namespace chromavel;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A foreground block (with a soft edge of mixed colours) over a noisy green.
PF_Pixel Shot(int x, int y) {
  uint32_t s = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  s ^= s >> 13;
  const bool fg = x >= 600 && x < 1300 && y >= 200 && y < 900;
  const bool edge = !fg && x >= 590 && x < 1310 && y >= 190 && y < 910;
  if (fg) return PF_Pixel{255, uint8_t(190 + s % 20), uint8_t(130 + s % 15), 100};
  if (edge) return PF_Pixel{255, 110, 160, 70};
  return PF_Pixel{255, uint8_t(25 + s % 10), uint8_t(175 + s % 20), uint8_t(35 + s % 10)};
}

struct Keyer {
  Keyer() : host(kWidth, kHeight), input(kWidth, kHeight), output(kWidth, kHeight) {
    host.SetUp(EffectMain);
    host.InData().global_data = host.OutData().global_data;
    host.BuildParams(input);
    PF_ArbParamsExtra extra{};
    extra.which_function = PF_Arbitrary_COPY_FUNC;
    extra.id = 1234;
    extra.refconPV = KeyerReference();
    PF_Handle made = nullptr;
    extra.args[0] = nullptr;
    extra.args[1] = &made;
    host.Call(EffectMain, PF_Cmd_ARBITRARY_CALLBACK, nullptr, &extra);
    host.Param(1).u.arb_d.value = made;
    host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP);
    input.Generate(Shot);
    Render();
    HostKeyingEngine& e = *EngineOf(host.InData().sequence_data);
    e.SetEngineWorlds(nullptr, nullptr, &host.InData());
    e.LoadModelFromSettings(Settings());
    e.operation = kSelectBackground;
    e.SampleCommand(kStartSamples, Pixel16{30 << 8, 185 << 8, 40 << 8, 0});
    e.SampleCommand(kApplyOperation, Pixel16{});
    e.operation = kCleanBackgroundNoise;
    bool first = true;
    for (int g = 175; g < 195; g += 2)
      for (int r = 25; r < 35; r += 3) {
        e.SampleCommand(first ? kStartSamples : kAddSample,
                        Pixel16{uint16_t(r << 8), uint16_t(g << 8), 40 << 8, 0});
        first = false;
      }
    e.SampleCommand(kApplyOperation, Pixel16{});
    e.operation = kCleanForegroundNoise;
    e.SampleCommand(kStartSamples, Pixel16{200 << 8, 137 << 8, 100 << 8, 0});
    e.SampleCommand(kApplyOperation, Pixel16{});
    e.SaveModelToSettings(Settings());
  }
  ~Keyer() {
    host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN);
  }
  PF_Err Render() { return host.Call(EffectMain, PF_Cmd_RENDER, output.World()); }
  KeyerSettings& Settings() { return *static_cast<KeyerSettings*>(*host.Param(1).u.arb_d.value); }
  uint64_t Checksum() {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const PF_Pixel p = output.At(x, y);
        for (uint8_t b : {p.alpha, p.red, p.green, p.blue}) h = (h ^ b) * 1099511628211ull;
      }
    return h;
  }

  TestHost host;
  TestWorld input, output;
};

void Render(benchmark::State& state, int view) {
  Keyer k;
  k.Settings().viewMode = int16_t(view);
  for (auto _ : state) {
    k.Render();
    benchmark::DoNotOptimize(k.output.World()->data);
  }
  std::printf("view %d: output checksum %016llx\n", view, (unsigned long long)k.Checksum());
}
void BM_Chromavel_Composite(benchmark::State& state) { Render(state, kViewComposite); }
void BM_Chromavel_Matte(benchmark::State& state) { Render(state, kViewMatte); }
BENCHMARK(BM_Chromavel_Composite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chromavel_Matte)->Unit(benchmark::kMillisecond);

}  // namespace
