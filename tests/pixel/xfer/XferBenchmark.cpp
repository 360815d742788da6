// The compositor on a 1920 x 1080 'BGRA' frame for every user transfer mode at opacity 255 and
// 128, with pixman compositing the same picture (premultiplied, as pixman holds it) in the same
// run for the modes it has, and a memcpy of a source frame onto the destination as the floor for
// Normal. After the runs a table gives our time over pixman's (and Normal's over the memcpy).
//
// Three pictures: "Layer" (random colours, source alpha uniform 0 to 255, opaque destination: a
// layer over the composite below), "Matte" (random colours, the source an opaque disc with a soft
// edge in a transparent surround, opaque destination: the runs of alpha 0 and 255 real layers
// have) and "Random" (every byte random, so nearly every pixel divides by a result alpha, which
// pixman's premultiplied pixels never need).
//
// --xfer_rows=reference|sse2|avx2|avx512 caps the rows our side runs (default: the widest this
// processor runs), to compare the widths in one build. On a shared machine run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true: the table takes each
// run's fastest repetition.
//
// Without pixman (the win64 build) only our side runs; bench/side-by-side sets those times beside
// the host's pixman ones.
#include <benchmark/benchmark.h>
#if defined(VISTREL_BENCH_PIXMAN)
#include <pixman.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pixel/xfer/TransferModeComposite.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;

enum Picture { kLayer, kMatte, kRandom };
const char* const kPictureNames[] = {"Layer", "Matte", "Random"};

struct Frames {
  std::vector<uint8_t> src, dst;     // straight BGRA, ours
  std::vector<uint32_t> psrc, pdst;  // premultiplied a8r8g8b8, pixman's
};

uint32_t gState = 0x12345678u;
uint8_t NextByte() {
  gState ^= gState << 13;
  gState ^= gState >> 17;
  gState ^= gState << 5;
  return uint8_t(gState >> 11);
}

uint8_t Premul(uint8_t c, uint8_t a) {
  const uint32_t t = uint32_t(c) * a + 128;
  return uint8_t((t + (t >> 8)) >> 8);
}

const Frames& GetFrames(Picture picture) {
  static std::map<int, Frames> frames;
  auto it = frames.find(picture);
  if (it != frames.end()) return it->second;
  Frames& f = frames[picture];
  f.src.resize(kBytes);
  f.dst.resize(kBytes);
  for (size_t i = 0; i < kBytes; ++i) f.src[i] = NextByte(), f.dst[i] = NextByte();
  if (picture != kRandom)
    for (size_t i = 3; i < kBytes; i += 4) f.dst[i] = 255;
  if (picture == kMatte)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double dx = x - kWidth / 2, dy = y - kHeight / 2;
        const double edge = (400.0 - std::sqrt(dx * dx + dy * dy)) * 32.0 + 128.0;  // 8 pixels wide
        f.src[(size_t(y) * kWidth + size_t(x)) * 4 + 3] = uint8_t(edge < 0     ? 0
                                                                  : edge > 255 ? 255
                                                                               : edge);
      }
  auto premultiplied = [](const std::vector<uint8_t>& straight) {
    std::vector<uint32_t> out(straight.size() / 4);
    for (size_t p = 0; p < out.size(); ++p) {
      const uint8_t* q = &straight[4 * p];  // B, G, R, A
      out[p] = uint32_t(q[3]) << 24 | uint32_t(Premul(q[2], q[3])) << 16 |
               uint32_t(Premul(q[1], q[3])) << 8 | uint32_t(Premul(q[0], q[3]));
    }
    return out;
  };
  f.psrc = premultiplied(f.src);
  f.pdst = premultiplied(f.dst);
  return f;
}

XferSurface Surface(uint8_t* bytes) {
  XferSurface s;
  s.mBaseAddr = bytes;
  s.mRowBytes = kWidth * 4;
  s.mPixelFormat = kPixelFormatBgra32;
  s.mPixelSize = 32;
  s.mBounds = {0, 0, kHeight, kWidth};
  return s;
}

float OpacityOf(int k) { return k >= 255 ? 1.0f : (float(k) + 0.5f) / 255.0f; }

void BM_Xfer(benchmark::State& state, CompositeOp op, int k, Picture picture) {
  const Frames& f = GetFrames(picture);
  std::vector<uint8_t> src = f.src, dst(kBytes);
  XferSurface s = Surface(src.data()), d = Surface(dst.data());
  const Rect area = {0, 0, kHeight, kWidth};
  const uint8_t weights[4] = {0, 0, 0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst.data(), f.dst.data(), kBytes);
    state.ResumeTiming();
    TransferModeCompositeSurfaces(&s, &d, OpacityOf(k), area, weights, 0, false, nullptr, op);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

#if defined(VISTREL_BENCH_PIXMAN)
void BM_Pixman(benchmark::State& state, pixman_op_t op, int k, Picture picture) {
  const Frames& f = GetFrames(picture);
  std::vector<uint32_t> src = f.psrc, dst(f.pdst.size());
  pixman_image_t* s =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
  pixman_image_t* mask = nullptr;
  if (k < 255) {
    const pixman_color_t c = {0, 0, 0, uint16_t(k * 257)};
    mask = pixman_image_create_solid_fill(&c);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst.data(), f.pdst.data(), kBytes);
    state.ResumeTiming();
    pixman_image_composite32(op, s, mask, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  if (mask != nullptr) pixman_image_unref(mask);
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
#endif

// The floor for Normal: the destination's bytes copied from a separate source frame of the same
// size, under the same cache state as the composites (the destination reset from the stored frame
// untimed before every copy, so the source is not simply left in cache by the previous pass).
void BM_Memcpy(benchmark::State& state) {
  const Frames& f = GetFrames(kLayer);
  std::vector<uint8_t> src = f.src, dst(kBytes);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(dst.data(), f.dst.data(), kBytes);
    state.ResumeTiming();
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// pixman's operator for each of our modes that it has.
#if defined(VISTREL_BENCH_PIXMAN)
const std::map<CompositeOp, std::pair<pixman_op_t, const char*>>& PixmanPeers() {
  static const std::map<CompositeOp, std::pair<pixman_op_t, const char*>> peers = {
      {kCompositeOpNormal, {PIXMAN_OP_OVER, "OVER"}},
      {kCompositeOpAdd, {PIXMAN_OP_ADD, "ADD"}},
      {kCompositeOpMultiply, {PIXMAN_OP_MULTIPLY, "MULTIPLY"}},
      {kCompositeOpScreen, {PIXMAN_OP_SCREEN, "SCREEN"}},
      {kCompositeOpOverlay, {PIXMAN_OP_OVERLAY, "OVERLAY"}},
      {kCompositeOpDarken, {PIXMAN_OP_DARKEN, "DARKEN"}},
      {kCompositeOpLighten, {PIXMAN_OP_LIGHTEN, "LIGHTEN"}},
      {kCompositeOpColorDodge, {PIXMAN_OP_COLOR_DODGE, "COLOR_DODGE"}},
      {kCompositeOpColorBurn, {PIXMAN_OP_COLOR_BURN, "COLOR_BURN"}},
      {kCompositeOpHardLight, {PIXMAN_OP_HARD_LIGHT, "HARD_LIGHT"}},
      {kCompositeOpSoftLight, {PIXMAN_OP_SOFT_LIGHT, "SOFT_LIGHT"}},
      {kCompositeOpDifference, {PIXMAN_OP_DIFFERENCE, "DIFFERENCE"}},
      {kCompositeOpExclusion, {PIXMAN_OP_EXCLUSION, "EXCLUSION"}},
      {kCompositeOpHue, {PIXMAN_OP_HSL_HUE, "HSL_HUE"}},
      {kCompositeOpSaturation, {PIXMAN_OP_HSL_SATURATION, "HSL_SATURATION"}},
      {kCompositeOpColor, {PIXMAN_OP_HSL_COLOR, "HSL_COLOR"}},
      {kCompositeOpLuminance, {PIXMAN_OP_HSL_LUMINOSITY, "HSL_LUMINOSITY"}},
  };
  return peers;
}
#else
const std::map<CompositeOp, std::pair<int, const char*>>& PixmanPeers() {
  static const std::map<CompositeOp, std::pair<int, const char*>> none;
  return none;
}
#endif

// The user transfer modes, from the compositor's own list.
std::vector<CompositeOp> UserModes() {
  std::vector<CompositeOp> modes;
  for (CompositeOp op = 1; op <= 31; ++op)
    if (IsCompositeOp(op)) modes.push_back(op);
  return modes;
}

const int kOpacities[] = {255, 128};

std::string OurName(CompositeOp op, int k, Picture p) {
  return std::string("BM_Xfer/") + CompositeOpName(op) + "/Bgra32/Bgra32/" + std::to_string(k) +
         "/" + kPictureNames[p];
}
std::string PixmanName(const char* op, int k, Picture p) {
  return std::string("BM_Pixman/") + op + "/" + std::to_string(k) + "/" + kPictureNames[p];
}

void RegisterAll() {
  benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (Picture p : {kLayer, kMatte, kRandom})
    for (int k : kOpacities)
      for (CompositeOp op : UserModes()) {
        benchmark::RegisterBenchmark(OurName(op, k, p).c_str(), BM_Xfer, op, k, p)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#if defined(VISTREL_BENCH_PIXMAN)
        auto peer = PixmanPeers().find(op);
        if (peer != PixmanPeers().end())
          benchmark::RegisterBenchmark(PixmanName(peer->second.second, k, p).c_str(), BM_Pixman,
                                       peer->second.first, k, p)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
#endif
      }
}

// Console output as usual, plus every run's time kept for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the fastest counts: on a loaded machine the slower ones measure the load.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) {
        const double t = run.GetAdjustedRealTime();
        auto it = mTimes.find(run.run_name.function_name);
        if (it == mTimes.end() || t < it->second) mTimes[run.run_name.function_name] = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    auto time = [this](const std::string& name) {
      auto it = mTimes.find(name);
      return it == mTimes.end() ? -1.0 : it->second;
    };
    const double memcpyTime = time("BM_Memcpy");
    std::printf("\n%-20s %-7s %8s %10s %10s %8s\n", "mode", "picture", "opacity", "ours ms",
                "pixman ms", "ratio");
    for (Picture p : {kLayer, kMatte, kRandom})
      for (int k : kOpacities)
        for (CompositeOp op : UserModes()) {
          const double ours = time(OurName(op, k, p));
          if (ours < 0) continue;
          auto peer = PixmanPeers().find(op);
          const double theirs =
              peer == PixmanPeers().end() ? -1.0 : time(PixmanName(peer->second.second, k, p));
          if (theirs > 0)
            std::printf("%-20s %-7s %8d %10.3f %10.3f %8.2f\n", CompositeOpName(op),
                        kPictureNames[p], k, ours, theirs, ours / theirs);
          else
            std::printf("%-20s %-7s %8d %10.3f %10s %8s\n", CompositeOpName(op), kPictureNames[p],
                        k, ours, "-", "-");
          if (op == kCompositeOpNormal && memcpyTime > 0)
            std::printf("%-20s %-7s %8d %10.3f %10.3f %8.2f  (over memcpy)\n", "Normal/memcpy",
                        kPictureNames[p], k, ours, memcpyTime, ours / memcpyTime);
        }
  }

 private:
  std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
  // Our own flag first, out of the arguments Google Benchmark checks.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string flag = "--xfer_rows=";
    if (arg.compare(0, flag.size(), flag) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string set = arg.substr(flag.size());
    if (set == "reference") {
      SetXferRowSet(XferRowSet::kReference);
    } else if (set == "sse2") {
      SetXferRowSet(XferRowSet::kSse2);
    } else if (set == "avx2") {
      SetXferRowSet(XferRowSet::kAvx2);
    } else if (set == "avx512") {
      SetXferRowSet(XferRowSet::kAvx512);
    } else {
      std::fprintf(stderr, "unknown row set %s\n", set.c_str());
      return 1;
    }
  }
  argc = kept;
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
