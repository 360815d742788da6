// "Swirl Warp": two noise groups displacing the layer vertically (A) and horizontally (B), the
// displacement shown as colours in the field view, and the groups' evolutions.
#include "pixel/common/RowBands.h"
#include "plugins/AELib/NoiseRows.h"
#include "plugins/AELib/PerlinNoise.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pftest;

namespace {

enum { kA = 2, kB = 11 };  // each group's first parameter: Appearance
enum { kDetail = 1, kScale, kGain, kAspect, kPosition, kRate, kRateOffset };
enum { kView = 20, kBlend };

PF_Pixel Gradient(int x, int y) { return Px(255, uint8_t(x * 8), uint8_t(y * 8), uint8_t(x ^ y)); }

TEST(Swirlwarp, ParametersAndTheirEvents) {
  FxHarness h("Swirlwarp", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 21u);
  for (int topic : {0, 9, 18}) {
    EXPECT_EQ(d[size_t(topic)].param_type, PF_Param_NO_DATA) << topic;
    EXPECT_STREQ(d[size_t(topic)].name, "") << topic;
  }
  EXPECT_EQ(h.host.NamesText(1), "Uniform|Turbulent");
  EXPECT_EQ(h.host.NamesText(19), "Distorted Layer|Distortion Field");
  EXPECT_STREQ(d[10].name, "Appearance");
  EXPECT_STREQ(d[16].name, "Mutation Rate");
  EXPECT_EQ(d[15].u.td.x_dephault, 50 << 16) << "points default in per cent of the layer";
  EXPECT_EQ(d[8].u.fd.valid_max, 10000 << 16);
  EXPECT_EQ(h.host.RegisteredEvents(), PF_CustomEFlag_EFFECT);
}

// The field view: red is the column read minus the column written, plus 128; green the rows.
struct Field {
  FxHarness h{"Swirlwarp", 24, 20};
  Field() {
    h.input.Generate(Gradient);
    h.Set([](TestHost& host) { host.SetPopup(kView, 2); });
  }
};

TEST(Swirlwarp, AGainBelowAThousandthSwitchesItsAxisOff) {
  struct Case {
    double gainA, gainB;
    bool rowsMove, columnsMove;
  } cases[] = {
      {0.0009, 0.5, false, true},
      {0.5, 0.0009, true, false},
      {0.0009, 0.0009, false, false},
      {0.5, 0.5, true, true},
  };
  for (const Case& c : cases) {
    Field f;
    f.h.Set([&](TestHost& host) {
      host.SetFixed(kA + kGain, c.gainA);
      host.SetFixed(kB + kGain, c.gainB);
    });
    ASSERT_EQ(f.h.Render(), PF_Err_NONE);
    bool rows = false, columns = false;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        const PF_Pixel p = f.h.output.At(x, y);
        ASSERT_EQ(p.alpha, 255);
        ASSERT_EQ(p.blue, 0);
        rows |= p.green != 128;
        columns |= p.red != 128;
      }
    EXPECT_EQ(rows, c.rowsMove) << c.gainA << " " << c.gainB;
    EXPECT_EQ(columns, c.columnsMove) << c.gainA << " " << c.gainB;
  }
}

TEST(Swirlwarp, DisplacedPositionsStayOnTheLayer) {
  Field f;
  f.h.Set([](TestHost& host) {
    for (int g : {kA, kB}) host.SetFixed(g + kGain, 1.0);
  });
  ASSERT_EQ(f.h.Render(), PF_Err_NONE);
  bool edge = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const int ix = x + f.h.output.At(x, y).red - 128, iy = y + f.h.output.At(x, y).green - 128;
      ASSERT_GE(ix, 0);
      ASSERT_LE(ix, 23);
      ASSERT_GE(iy, 0);
      ASSERT_LE(iy, 19);
      edge |= ix == 0 || ix == 23 || iy == 0 || iy == 19;
    }
  EXPECT_TRUE(edge) << "a full gain reaches past the layer somewhere";
}

// Draft reads the pixel at the field's position; best samples between it and its neighbours.
TEST(Swirlwarp, DraftReadsThePixelTheFieldShowsBestSamplesBetween) {
  Field f;
  ASSERT_EQ(f.h.Render(), PF_Err_NONE);
  const TestWorld& field = f.h.output;
  FxHarness draft("Swirlwarp", 24, 20), best("Swirlwarp", 24, 20);
  draft.input.Generate(Gradient);
  best.input.Generate(Gradient);
  draft.host.SetQuality(PF_Quality_LO);
  best.host.SetQuality(PF_Quality_HI);
  ASSERT_EQ(draft.Render(), PF_Err_NONE);
  ASSERT_EQ(best.Render(), PF_Err_NONE);
  int between = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const int ix = x + field.At(x, y).red - 128, iy = y + field.At(x, y).green - 128;
      ASSERT_EQ(draft.output.At(x, y), Gradient(ix, iy)) << x << "," << y;
      // Red rises 8 a column: the bilinear sample lies within a column's step of the pixel (and
      // the sampler's rounding).
      const int red = best.output.At(x, y).red;
      EXPECT_GE(red, ix * 8 - 1) << x << "," << y;
      EXPECT_LE(red, std::min(ix + 1, 23) * 8 + 1) << x << "," << y;
      between += red != ix * 8;
    }
  EXPECT_GT(between, 0);
}

TEST(Swirlwarp, AStillRateKeepsThePatternAndTheOffsetMovesIt) {
  auto render = [](int32_t time, double offset) {
    Field f;
    f.h.host.InData().current_time = time;
    f.h.Set([=](TestHost& host) {
      for (int g : {kA, kB}) {
        host.SetFixed(g + kRate, 0);
        host.SetFixed(g + kRateOffset, offset);
      }
      host.SetParamTimeline(kA + kRate, [](int32_t, PF_ParamDef& d) { d.u.fd.value = 0; });
      host.SetParamTimeline(kB + kRate, [](int32_t, PF_ParamDef& d) { d.u.fd.value = 0; });
    });
    EXPECT_EQ(f.h.Render(), PF_Err_NONE);
    return f.h.output.Bytes();
  };
  EXPECT_EQ(render(0, 0), render(128 * 7, 0));
  EXPECT_NE(render(0, 0), render(0, 3));
}

TEST(Swirlwarp, TheEvolutionAtTheFirstFrameIsTwoStepsOfTheRate) {
  FxHarness h("Swirlwarp", 8, 8);
  h.host.BuildParams(h.input);
  std::vector<std::pair<int, int32_t>> sampled;
  for (int index : {kA + kRate, kB + kRate})
    h.host.SetParamTimeline(index, [&sampled, index](int32_t t, PF_ParamDef& d) {
      sampled.push_back({index, t});
      d.u.fd.value = index == kA + kRate ? 0x8000 : 0x4000;  // 50 % and 25 %
    });
  FrameworkScope scope(h.host, h.output.World());
  const PF_ParamIndex rates[2] = {kB + kRate, kA + kRate};
  const PF_Fixed current[2] = {0x4000, 0x8000}, offsets[2] = {0, 2 << 16};
  struct Case {
    int32_t time;
    double b, a;
  } cases[] = {
      {0, 0, 2},
      // One step sampled at 0 and the remainder at the current rate: two steps of 128 / 3072 s.
      {128, 2 * (std::exp(1.25) - 1) / 24, 2 + 2 * (std::exp(2.5) - 1) / 24},
      // Half a step in: the sample at 0 still counts a whole step, the remainder half of one.
      {64, (std::exp(1.25) - 1) / 16, 2 + (std::exp(2.5) - 1) / 16},
  };
  for (const Case& c : cases) {
    sampled.clear();
    h.host.InData().current_time = c.time;
    double m[2];
    fx::SwirlEvolutions(rates, current, offsets, 2, m);
    EXPECT_NEAR(m[0], c.b, 1e-12) << c.time;
    EXPECT_NEAR(m[1], c.a, 1e-12) << c.time;
    // Group B's rate is sampled before group A's, at 0 only.
    if (c.time > 0) {
      EXPECT_EQ(sampled, (std::vector<std::pair<int, int32_t>>{{kB + kRate, 0}, {kA + kRate, 0}}));
    } else {
      EXPECT_TRUE(sampled.empty());
    }
  }
  EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
  // At the full rate each further second grows the evolution by e^5 - 1, about 147.
  h.host.SetParamTimeline(kA + kRate, [](int32_t, PF_ParamDef& d) { d.u.fd.value = 0x10000; });
  const PF_ParamIndex one = kA + kRate;
  const PF_Fixed full = 0x10000, none = 0;
  double second[2];
  for (int k = 0; k < 2; ++k) {
    h.host.InData().current_time = 3072 * (k + 1);
    fx::SwirlEvolutions(&one, &full, &none, 1, &second[k]);
  }
  EXPECT_NEAR(second[1] - second[0], std::exp(5.0) - 1, 1e-9);
}

TEST(Swirlwarp, OctavesFitBelowTheFrequencyLimit) {
  struct Case {
    double scale, detail;
    bool turbulent;
    int count;
    double norm, offset;
  } cases[] = {
      {0.5, 0, false, 1, 0.7, 0},
      {0.5, 0, true, 1, 1.3, -0.3},
      // S = 31 / 1024: six doublings stay at most 1; weights 1, 0.5 ... 0.03125.
      {0.5, 0.5, false, 6, 0.7 / std::sqrt(4 * (1 - std::pow(0.25, 6)) / 3), 0},
      // S near 1: the first doubling passes the limit.
      {1.0, 0.9, false, 1, 0.7, 0},
      // Detail 10 % as 16.16: the third weight falls short of 0.01.
      {0.01, 6553 / 65536.0, false, 2, 0.7 / std::sqrt(1 + std::pow(6553 / 65536.0, 2)), 0},
  };
  for (const Case& c : cases) {
    const fx::SwirlOctaves o = fx::MakeSwirlOctaves(c.scale, c.detail, c.turbulent);
    EXPECT_EQ(o.count, c.count) << c.scale << " " << c.detail;
    EXPECT_NEAR(o.norm, c.norm, 1e-12) << c.scale << " " << c.detail;
    EXPECT_EQ(o.offset, c.offset);
    EXPECT_DOUBLE_EQ(o.frequency, 100 * (std::exp(6.93147181 * c.scale) - 1) / 1024);
  }
}

TEST(Swirlwarp, TurbulentPushesDownwardWhereUniformPushesBothWays) {
  // Turbulent sums magnitudes and shifts them by -0.3: at 1.3 / sum's root over one octave
  // the rows read lie above those written wherever |noise| < 0.3 / 1.3.
  auto rows = [](int appearance) {
    Field f;
    f.h.Set([=](TestHost& host) {
      host.SetPopup(kA, appearance);
      host.SetFixed(kB + kGain, 0);
    });
    EXPECT_EQ(f.h.Render(), PF_Err_NONE);
    int up = 0, down = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        const int g = f.h.output.At(x, y).green;
        up += g<128, down += g> 128;
      }
    return std::pair{up, down};
  };
  const auto turbulent = rows(2);
  EXPECT_GT(turbulent.first, 0);
  const auto uniform = rows(1);
  EXPECT_NE(uniform, turbulent);
}

TEST(Swirlwarp, AFullBlendCopiesAndOnlyTheExtentHintIsWritten) {
  FxHarness h("Swirlwarp", 24, 20);
  h.input.Generate(Gradient);
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
  EXPECT_EQ(h.host.ProgressCalls(), 0);

  Field f;
  f.h.output.World()->extent_hint = PF_Rect{0, 0, 10, 24};
  ASSERT_EQ(f.h.Render(), PF_Err_NONE);
  EXPECT_EQ(f.h.output.At(5, 9).alpha, 255);
  EXPECT_EQ(f.h.output.At(5, 9).blue, 0);
  EXPECT_EQ(f.h.output.At(5, 10), Gradient(5, 10)) << "below the hint the copy of the input stays";
}

TEST(Swirlwarp, TopicRowsDrawTheirHeaderInTheEffectWindowOnly) {
  FxHarness h("Swirlwarp", 4, 4);
  for (int32_t window : {PF_Window_EFFECT, PF_Window_COMP}) {
    for (int32_t area : {PF_EA_PARAM_TITLE, PF_EA_CONTROL}) {
      PF_ContextRecord context{};
      context.w_type = window;
      PF_ContextRecord* contextPtr = &context;
      PF_EventExtra event{};
      event.contextH = &contextPtr;
      event.e_type = PF_Event_DRAW;
      event.effect_win.index = 10;
      event.effect_win.area = area;
      h.host.BuildParams(h.input);
      ASSERT_EQ(h.host.Send(EffectMain, PF_Cmd_EVENT, nullptr, &event), PF_Err_NONE);
      EXPECT_EQ(event.evt_out_flags,
                window == PF_Window_EFFECT && area == PF_EA_PARAM_TITLE ? PF_EO_HANDLED_EVENT : 0)
          << window << " " << area;
    }
  }
}

}  // namespace

namespace {

// The displacement runs on the plug-in workers: every view and quality gives the same bytes on
// one thread and on several, and the host is called from the calling thread only.
TEST(Swirlwarp, TheSameBytesOnAnyCountOfThreads) {
  struct Case {
    PF_Quality quality;
    int32_t view;
  } cases[] = {{PF_Quality_HI, 1}, {PF_Quality_LO, 1}, {PF_Quality_HI, 2}};
  for (const Case& c : cases) {
    std::vector<std::vector<uint8_t>> rendered;
    for (int threads : {1, 3}) {
      pixel::SetRowThreads(threads);
      FxHarness h("Swirlwarp", 61, 37);
      h.input.Generate([](int x, int y) { return Px(255, uint8_t(x * 4), uint8_t(y * 6), 77); });
      h.host.SetQuality(c.quality);
      h.Set([&](TestHost& host) {
        host.SetPopup(kView, c.view);
        host.SetFixed(kA + kGain, 0.4);
        host.SetFixed(kB + kGain, 0.3);
      });
      EXPECT_EQ(h.Render(), PF_Err_NONE);
      EXPECT_EQ(h.host.AbortCallsFromOtherThreads(), 0);
      rendered.push_back(h.output.Bytes());
    }
    pixel::SetRowThreads(1);
    EXPECT_EQ(rendered[0], rendered[1]) << "quality " << c.quality << " view " << c.view;
  }
}

}  // namespace

namespace {

// The effect as it was computed a pixel at a time: each group's displacement through
// PerlinNoise3, the source position through SourcePosition, and best quality through the host's
// sampler. The rows must give these bytes for every setting, and with either sampler at best
// quality (the host's draft one too, as a host may hand it).
struct ScalarGroup {
  fx::SwirlOctaves octaves;
  bool on = false, turbulent = false;
  double gain = 0, k = 1, px = 0, py = 0, m = 0, dx = 0, dy = 0, dz = 0;

  ScalarGroup(TestHost& host, int first, double m, double H) : m(m) {
    auto fixed = [&](int i) { return host.Param(first + i).u.fd.value / 65536.0; };
    turbulent = host.Param(first).u.pd.value == 2;
    octaves = fx::MakeSwirlOctaves(fixed(kScale), fixed(kDetail), turbulent);
    gain = fixed(kGain);
    on = gain >= 0.001;
    const PF_RationalScale par = host.InData().pixel_aspect_ratio;
    k = std::pow(10.0, 2.0 * fixed(kAspect) - 1.0) / std::sqrt(double(par.num) / double(par.den));
    px = host.Param(first + kPosition).u.td.x_value / 65536.0 / H;
    py = host.Param(first + kPosition).u.td.y_value / 65536.0 / H;
  }
  double At(double X, double Y) const {
    if (!on) return 0.0;
    double sum = 0.0, f = octaves.frequency;
    for (int32_t i = 0; i < octaves.count; ++i, f *= 2.0) {
      const double n = octaves.weights[i] *
                       aelib::PerlinNoise3(f * X / k + dx, f * Y * k + dy, f * 0.05 * m + dz);
      sum += turbulent ? std::fabs(n) : n;
    }
    return (sum * octaves.norm + octaves.offset) * gain * 2.0;
  }
};

std::vector<uint8_t> ScalarRender(FxHarness& h, PF_Quality quality, int32_t view) {
  h.host.BuildParams(h.input);
  for (auto& fn : h.settings) fn(h.host);
  FrameworkScope scope(h.host, h.output.World());
  const PF_ParamIndex rates[2] = {kB + kRate, kA + kRate};
  const PF_Fixed current[2] = {h.host.Param(kB + kRate).u.fd.value,
                               h.host.Param(kA + kRate).u.fd.value};
  const PF_Fixed offsets[2] = {h.host.Param(kB + kRateOffset).u.fd.value,
                               h.host.Param(kA + kRateOffset).u.fd.value};
  double m[2];
  fx::SwirlEvolutions(rates, current, offsets, 2, m);
  const PF_EffectWorld* in = h.input.World();
  const double H = in->height;
  ScalarGroup a(h.host, kA, m[1], H), b(h.host, kB, m[0], H);
  b.dx = 37.2, b.dy = 65.232, b.dz = 47.1234;
  PF_SampPB samp{};
  samp.src = h.input.World();
  TestWorld out(in->width, in->height);
  for (int y = 0; y < in->height; ++y)
    for (int x = 0; x < in->width; ++x) {
      const double dA = a.At(x / H - a.px, 1.0 - y / H + a.py);
      const double dB = b.At(x / H - b.px, 1.0 - y / H + b.py);
      const PF_Fixed sy = fx::SourcePosition(y + H * dA, in->height);
      const PF_Fixed sx = fx::SourcePosition(x + H * dB, in->width);
      const int ix = sx >> 16, iy = sy >> 16;
      PF_Pixel& p = out.At(x, y);
      if (view == 2) {
        p = PF_Pixel{255, uint8_t(std::clamp(ix - x + 128, 0, 255)),
                     uint8_t(std::clamp(iy - y + 128, 0, 255)), 0};
      } else if (quality != PF_Quality_HI) {
        p = h.input.At(ix, iy);
      } else {
        PF_InData& d = h.host.InData();
        EXPECT_EQ(d.utils->subpixel_sample(d.effect_ref, sx, sy, &samp, &p), PF_Err_NONE);
      }
    }
  return out.Bytes();
}

TEST(Swirlwarp, TheRowsGiveTheBytesOfThePixelAtATimeForm) {
  struct Restore {
    ~Restore() { aelib::AllowNoiseRowsAvx2(true); }
  } restore;
  for (bool avx2 : {true, false}) {
    aelib::AllowNoiseRowsAvx2(avx2);
    uint32_t seed = 0x5EED1234u;
    auto next = [&] {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      return seed;
    };
    auto unit = [&] { return (next() & 0xFFFF) / 65536.0; };
    for (int trial = 0; trial < 40; ++trial) {
      // Sizes from one column or row up, odd widths for the vector tails; sub-pixel aspects.
      const int width = 1 + int(next() % 97), height = 1 + int(next() % 61);
      FxHarness h("Swirlwarp", width, height);
      uint32_t pixels = next();
      h.input.Generate([&](int, int) {
        pixels = pixels * 1664525u + 1013904223u;
        return PF_Pixel{uint8_t(pixels >> 24), uint8_t(pixels >> 16), uint8_t(pixels >> 8),
                        uint8_t(pixels)};
      });
      const PF_Quality quality = trial % 6 == 1 || next() & 1 ? PF_Quality_HI : PF_Quality_LO;
      const int32_t view = next() % 4 == 0 ? 2 : 1;
      h.host.SetQuality(quality);
      if (trial % 6 == 1) {
        // Best quality with the host's draft sampler.
        h.host.SetQuality(PF_Quality_LO);
        const auto draft = h.host.InData().utils->subpixel_sample;
        h.host.SetQuality(PF_Quality_HI);
        h.host.InData().utils->subpixel_sample = draft;
      }
      h.host.InData().pixel_aspect_ratio =
          trial % 5 == 0 ? PF_RationalScale{10, 11} : PF_RationalScale{1, 1};
      h.host.InData().current_time = int32_t(next() % 4000);
      struct Group {
        int appearance;
        double detail, scale, gain, aspect, x, y, rate, offset;
      } g[2];
      for (Group& s : g)
        s = Group{int(1 + next() % 2), unit(), 0.01 + 0.99 * unit(),
                  1.5 * unit(),        unit(), 200 * unit() - 50,
                  200 * unit() - 50,   unit(), 20 * unit() - 10};
      if (trial % 7 == 3) g[trial & 1].gain = 0.0005;  // one axis off
      h.Set([&](TestHost& host) {
        host.SetPopup(kView, view);
        for (int k = 0; k < 2; ++k) {
          const int first = k == 0 ? kA : kB;
          host.SetPopup(first, g[k].appearance);
          host.SetFixed(first + kDetail, g[k].detail);
          host.SetFixed(first + kScale, g[k].scale);
          host.SetFixed(first + kGain, g[k].gain);
          host.SetFixed(first + kAspect, g[k].aspect);
          host.Param(first + kPosition).u.td.x_value = PF_Fixed(g[k].x * width / 100 * 65536);
          host.Param(first + kPosition).u.td.y_value = PF_Fixed(g[k].y * height / 100 * 65536);
          host.SetFixed(first + kRate, g[k].rate);
          host.SetFixed(first + kRateOffset, g[k].offset);
        }
      });
      const std::vector<uint8_t> expected = ScalarRender(h, quality, view);
      ASSERT_EQ(h.Render(), PF_Err_NONE);
      ASSERT_EQ(h.output.Bytes(), expected)
          << "trial " << trial << ": " << width << "x" << height << " quality " << quality
          << " view " << view << (avx2 ? " AVX2 rows" : " SSE2 rows");
    }
  }
}

}  // namespace

namespace {

// Both builds of the run (SSE2 and, where the processor has it, AVX2) give weight x PerlinNoise3
// to the bit for columns of one lattice cell, at every count (the vector tails), as the first
// octave's sum or added to one, at any weight and at 1.
TEST(Swirlwarp, EachBuildOfTheRunIsPerlinNoiseToTheBit) {
  const aelib::NoiseTables& t = aelib::Noise();
  uint32_t seed = 0xC0FFEE11u;
  auto unit = [&] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return (seed & 0xFFFFFF) / 16777216.0;
  };
  for (int trial = 0; trial < 200; ++trial) {
    const double cellX = std::floor(400 * unit() - 200), y = 400 * unit() - 200;
    // A weight of 1 (a first octave's) is a run of its own.
    const double z = 400 * unit() - 200, weight = trial % 4 < 2 ? 1.0 : unit();
    const bool turbulent = trial & 1, first = trial % 3 == 0;
    const int32_t count = 1 + trial % 13;
    std::vector<double> x(static_cast<size_t>(count)), r0(x.size()), r1(x.size()), s(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] = cellX + (i + unit()) / double(count + 1);
      const aelib::NoiseAxis a = aelib::MakeNoiseAxis(x[i]);
      r0[i] = a.r0, r1[i] = a.r1, s[i] = a.s;
    }
    const aelib::NoiseAxis ax = aelib::MakeNoiseAxis(x[0]);
    const aelib::NoiseAxis ay = aelib::MakeNoiseAxis(y), az = aelib::MakeNoiseAxis(z);
    for (bool avx2 : {false, true}) {
      aelib::AllowNoiseRowsAvx2(avx2);
      if (avx2 && !aelib::NoiseRowsAvx2()) continue;
      std::vector<double> sum(x.size(), 0.25);
      aelib::NoiseRun(t, ax.i0, ax.i1, ay, az, r0.data(), r1.data(), s.data(), weight, turbulent,
                      first, count, sum.data());
      for (size_t i = 0; i < x.size(); ++i) {
        const double n = weight * aelib::PerlinNoise3(x[i], y, z),
                     term = turbulent ? std::fabs(n) : n;
        EXPECT_EQ(sum[i], first ? term : 0.25 + term)
            << "trial " << trial << " column " << i << (avx2 ? " AVX2" : " SSE2");
      }
    }
  }
}

}  // namespace
