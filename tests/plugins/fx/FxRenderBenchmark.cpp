// One framework effect rendering a 1920 x 1080 frame through its entry on the test host at its
// defaults, at best quality (the host's interpolating samplers) and at draft, one program per
// effect (each links its own EffectMain). The time-based effects render at 1 s, so Echo Corridor
// has earlier frames to draw and the rates' history is walked; layer parameters show the input.
#include "tests/plugins/fx/FxTestSupport.h"
#include "tests/plugins/host/PluginUnderTest.h"

#include <benchmark/benchmark.h>

using namespace pftest;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void FillFrame(TestWorld& w) {
  uint32_t s = 0x12345678u;
  w.Generate([&](int x, int y) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // A soft-edged disc over noise, so alpha rims and colours both vary.
    const int dx = x - 960, dy = y - 540, d2 = dx * dx + dy * dy;
    const uint8_t alpha = d2 < 160000 ? 255 : d2 < 250000 ? uint8_t((250000 - d2) / 353) : 0;
    return PF_Pixel{alpha, uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)};
  });
}

void Render(benchmark::State& state, PF_Quality quality) {
  UseDeliverablePiPL(kPluginUnderTest);
  TestHost host(kWidth, kHeight);
  TestWorld input(kWidth, kHeight), output(kWidth, kHeight);
  FillFrame(input);
  host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP);
  host.Send(EffectMain, PF_Cmd_PARAMS_SETUP);
  host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP);
  host.SetQuality(quality);
  host.InData().current_time = host.InData().time_scale;
  for (size_t i = 0; i < host.Definitions().size(); ++i)
    if (host.Definitions()[i].param_type == PF_Param_LAYER)
      for (int32_t t = 0; t <= int32_t(host.InData().time_scale); t += 128)
        host.SetLayerFrame(int(i + 1), t, &input);
  for (auto _ : state) {
    host.BuildParams(input);
    // Points at their defaults (per cent of the layer) in pixels, as a composition gives them.
    for (size_t i = 0; i < host.Definitions().size(); ++i)
      if (host.Definitions()[i].param_type == PF_Param_POINT) {
        PF_PointDef& p = host.Param(int(i + 1)).u.td;
        p.x_value = PF_Fixed(int64_t(p.x_dephault) * kWidth / 100);
        p.y_value = PF_Fixed(int64_t(p.y_dephault) * kHeight / 100);
      }
    if (host.Call(EffectMain, PF_Cmd_RENDER, output.World()) != PF_Err_NONE) {
      state.SkipWithError("the render failed");
      break;
    }
    benchmark::DoNotOptimize(output.World()->data);
  }
}
void BM_Best(benchmark::State& state) { Render(state, PF_Quality_HI); }
void BM_Draft(benchmark::State& state) { Render(state, PF_Quality_LO); }
BENCHMARK(BM_Best)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draft)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
