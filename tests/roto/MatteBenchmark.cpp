// The rotospline matte of one closed Bezier shape on a 1920 x 1080 'BGRA' frame: plain, feathered
// by 10 and by 100 pixels, and motion-blurred with 10 passes; host, run by hand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "roto/CurveMatte.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Twelve points go round the centre (960, 540), alternating between radius 420 and 300; point 0,
// for instance, is at (1380, 540). Frame 0 holds this shape and frame 10 the same shape 200 pixels
// to the right, so a matte at frame 5 falls between two keys and has movement to blur.
CurveClass MakeBlob() {
  CurveClass c;
  c.SetSplineType(kSplineBezier);
  for (int i = 0; i < 12; ++i) {
    const double a = i * 2 * 3.14159265358979 / 12;
    const float r = i % 2 ? 300.0f : 420.0f;
    c.AddPoint(0, float(960 + r * std::cos(a)), float(540 + r * std::sin(a)));
    // Taken again after each AddPoint, because a vector that grows may move its points. The
    // handles sit 60 pixels either side of the anchor along the tangent: for point 0, (1380, 480)
    // and (1380, 600).
    CurvePoint& p = c.GetKey(1)->points->back();
    p.inHandle = {p.anchor.x + 60 * float(std::sin(a)), p.anchor.y - 60 * float(std::cos(a))};
    p.outHandle = {p.anchor.x - 60 * float(std::sin(a)), p.anchor.y + 60 * float(std::cos(a))};
  }
  c.SetClosed(true);
  c.AddKeyAt(10);
  for (CurvePoint& p : *c.GetKey(2)->points) {
    p.anchor.x += 200, p.inHandle.x += 200, p.outHandle.x += 200;
  }
  return c;
}

void Run(benchmark::State& state, SInt32 feather, bool blur) {
  std::vector<UInt8> frame(size_t(kWidth) * kHeight * 4);
  CurveClass blob = MakeBlob();
  blob.SetFeather(feather);
  blob.SetMotionBlur(blur);
  RotosplineMotionBlurSettings settings;
  // With the automatic count off, the default sampleCount of 10 sets the passes.
  settings.automaticCount = 0;
  CurveRender renderer;
  for (auto _ : state) {
    // Rect takes top, left, bottom, right, hence height before width.
    renderer.Begin(kMatteFormatBgra, Rect{0, 0, kHeight, kWidth}, frame.data(), kWidth * 4);
    blob.RenderMatte(5, Replace, renderer, blur ? &settings : nullptr);
    benchmark::DoNotOptimize(frame.data());
  }
}

void BM_Matte_Plain(benchmark::State& s) { Run(s, 0, false); }
void BM_Matte_Feather10(benchmark::State& s) { Run(s, 10, false); }
void BM_Matte_Feather100(benchmark::State& s) { Run(s, 100, false); }
void BM_Matte_MotionBlur10(benchmark::State& s) { Run(s, 0, true); }

}  // namespace

BENCHMARK(BM_Matte_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matte_Feather10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matte_Feather100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matte_MotionBlur10)->Unit(benchmark::kMillisecond);
