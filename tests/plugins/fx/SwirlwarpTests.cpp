// "Swirl Warp": two noise groups displacing the layer vertically (A) and horizontally (B), the
// displacement shown as colours in the field view, and the groups' evolutions.
#include "pixel/common/RowBands.h"
#include "plugins/fx/Swirlwarp/SwirlNoise.h"
#include "tests/plugins/fx/FxTestSupport.h"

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
