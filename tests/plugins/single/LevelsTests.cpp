#include "plugins/single/levels/LevelsControl.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>

#include "effects/EffectInstance.h"

using namespace pftest;

namespace {

struct Levels {
  int32_t channels = 1;
  int32_t ib = 0, iw = 255;
  double gamma = 1.0;
  int32_t ob = 0, ow = 255;
};

void Apply(EffectHarness& h, const Levels& l) {
  h.Set([=](TestHost& host) {
    host.SetPopup(1, l.channels);
    host.SetSlider(3, l.ib);
    host.SetSlider(4, l.iw);
    host.SetFixed(5, l.gamma);
    host.SetSlider(6, l.ob);
    host.SetSlider(7, l.ow);
  });
}

// Every level in every byte of one pixel per column; returns red's table and checks the bytes
// that the channel set leaves alone.
std::vector<int> Table(const Levels& l, unsigned mapped = 0xE) {
  EffectHarness h(256, 1);
  h.input.Generate([](int x, int) { return Px(uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)); });
  Apply(h, l);
  EXPECT_EQ(h.Render(), PF_Err_NONE);
  std::vector<int> table;
  for (int x = 0; x < 256; ++x) {
    const PF_Pixel p = h.output.At(x, 0);
    const uint8_t bytes[4] = {p.alpha, p.red, p.green, p.blue};
    int value = -1;
    for (int c = 0; c < 4; ++c) {
      if (mapped & (1u << c)) {
        if (value < 0) value = bytes[c];
        EXPECT_EQ(bytes[c], value) << "one table for every mapped byte, " << x;
      } else {
        EXPECT_EQ(bytes[c], x) << "byte " << c << " not mapped";
      }
    }
    table.push_back(value);
  }
  return table;
}

TEST(Levels, DefaultsAreTheIdentity) {
  const std::vector<int> t = Table({});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[size_t(i)], i);
}

TEST(Levels, EqualInputPointsSplitWithoutDividing) {
  Levels l;
  l.ib = l.iw = 128;
  const std::vector<int> t = Table(l);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[size_t(i)], i <= 128 ? 0 : 255) << i;
}

TEST(Levels, GammaTwoLiftsTheMiddle) {
  Levels l;
  l.gamma = 2.0;
  const std::vector<int> t = Table(l);
  EXPECT_EQ(t[64], 128);
  for (int i = 1; i < 255; ++i)
    ASSERT_EQ(t[size_t(i)], int(float(std::pow(i / 255.0, 0.5) * 255.0) + 0.5f)) << i;
}

TEST(Levels, SwappedOutputPointsInvertAndSwappedInputPointsFollowTheLowerAndHigher) {
  Levels inv;
  inv.ob = 255;
  inv.ow = 0;
  const std::vector<int> t = Table(inv);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[size_t(i)], 255 - i);
  Levels swapped;
  swapped.ib = 200;
  swapped.iw = 50;
  const std::vector<int> s = Table(swapped);
  EXPECT_EQ(s[50], 0) << "at or below the lower point: Output Black";
  EXPECT_EQ(s[200], 255) << "at or above the higher: Output White";
  EXPECT_GT(s[60], s[190])
      << "between, the curve runs from white near Input White to black near Input Black";
}

TEST(Levels, ChannelSetsChooseTheMappedBytes) {
  Levels l;
  l.ob = 255;
  l.ow = 0;
  const struct {
    int32_t channels;
    unsigned mapped;
  } kSets[] = {{1, 0xE}, {2, 0xF}, {3, 0x2}, {4, 0x4}, {5, 0x8}, {6, 0x1}, {0, 0xF}, {9, 0xF}};
  for (const auto& s : kSets) {
    l.channels = s.channels;
    const std::vector<int> t = Table(l, s.mapped);
    EXPECT_EQ(t[10], 245) << s.channels;
  }
}

TEST(Levels, RenderStoresTheHistogramAndAsksForARedraw) {
  EffectHarness h(8, 4);
  h.input.Fill(Px(0, 77, 77, 77));
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  PF_Handle seq = h.host.OutData().sequence_data;
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(h.host.Utils().host_get_handle_size(seq), 1024u);
  h.host.InData().sequence_data = seq;
  h.host.OutData().out_flags = 0;
  h.host.BuildParams(h.input);
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()), PF_Err_NONE);
  EXPECT_EQ(h.host.OutData().out_flags & PF_OutFlag_REFRESH_UI, PF_OutFlag_REFRESH_UI);
  const uint8_t* bytes = static_cast<const uint8_t*>(*seq);
  for (int i = 0; i < 256; ++i) {
    const int32_t bar = int32_t(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                                bytes[4 * i + 3] << 24);
    ASSERT_EQ(bar, i == 77 ? 64 : 0) << i;
  }
  EXPECT_EQ(h.host.LockedHandles(), 0);
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(h.host.InData().sequence_data, nullptr);
  EXPECT_EQ(h.host.OutData().sequence_data, nullptr);
  EXPECT_EQ(h.host.LiveHandles(), 0);
}

TEST(Levels, SequenceSetupWithoutMemoryFails) {
  TestHost host;
  host.FailAllocation(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.OutData().sequence_data, nullptr);
}

TEST(Levels, AShortSequenceHandleFromAProjectIsLeftAlone) {
  EffectHarness h(4, 4);
  PF_Handle shortHandle = h.host.Utils().host_new_handle(100);
  std::memset(*shortHandle, 0x7F, 100);
  h.host.InData().sequence_data = shortHandle;
  h.host.BuildParams(h.input);
  ASSERT_EQ(h.host.Call(EffectMain, PF_Cmd_RENDER, h.output.World()), PF_Err_NONE);
  EXPECT_EQ(h.host.LockedHandles(), 0);
  const uint8_t* bytes = static_cast<const uint8_t*>(*shortHandle);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0x7F);
  h.host.Utils().host_dispose_handle(shortHandle);
}

TEST(Levels, UserChangedParamAsksForARedraw) {
  TestHost host;
  host.OutData().out_flags = 0x40;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_USER_CHANGED_PARAM), PF_Err_NONE);
  EXPECT_EQ(host.OutData().out_flags, 0x40 | PF_OutFlag_REFRESH_UI);
}

TEST(Levels, ParametersCarryTheirFlagsAndTheControl) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  const auto& d = host.Definitions();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[1].param_type, PF_Param_NO_DATA);
  EXPECT_EQ(d[1].ui_flags, PF_PUI_CONTROL);
  EXPECT_EQ(d[1].ui_width, 270);
  EXPECT_EQ(d[1].ui_height, 96);
  EXPECT_EQ(host.RegisteredEvents(), PF_CustomEFlag_EFFECT);
  EXPECT_EQ(d[0].flags, 0);
  for (size_t i = 2; i < 8; ++i) EXPECT_EQ(d[i].flags, 32) << d[i].name;
  EXPECT_EQ(d[4].u.fd.valid_min, 655);
  EXPECT_EQ(d[4].u.fd.valid_max, 5 << 16);
  EXPECT_EQ(d[4].u.fd.dephault, 1 << 16);
  EXPECT_EQ(d[4].u.fd.precision, 2);
  EXPECT_EQ(d[3].u.sd.dephault, 255);
}

TEST(LevelsHistogram, BarsAreScaledToTheTallestAndStretchedToAMeanOfSixteen) {
  auto gather = [](const std::function<PF_Pixel(int, int)>& fill, int w, int hgt) {
    TestHost host(w, hgt);
    host.SetUp(EffectMain);
    TestWorld input(w, hgt);
    input.Generate(fill);
    host.BuildParams(input);
    levels::LevelsControl control;
    levels::GatherHistogram(&host.InData(), host.Params(), control);
    return std::vector<int32_t>(control.mBars, control.mBars + 256);
  };
  // Every level once: uniform bars of 64.
  const std::vector<int32_t> uniform =
      gather([](int x, int) { return Px(0, uint8_t(x), uint8_t(x), uint8_t(x)); }, 256, 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(uniform[size_t(i)], 64);
  // Half the samples at one level, one sample at each of 100 others: mean of the non-empty bars
  // far below a quarter, so the small bars are stretched and the big one clipped.
  const std::vector<int32_t> skewed = gather(
      [](int x, int y) {
        const uint8_t v = y == 0 ? uint8_t(x < 100 ? x + 1 : 200) : uint8_t(200);
        return Px(0, v, v, v);
      },
      200, 1);
  EXPECT_EQ(skewed[200], 64);
  // Counts 3 and 300 (three channels): h = 655 and 65536, mean 131036 / (101 x 65536) = 0.0198,
  // factor (0.25 / mean) / 1024, so the small bars are 655 x 0.01233 = 8.08 -> 8.
  EXPECT_EQ(skewed[1], 8);
  EXPECT_EQ(skewed[100], 8);
  EXPECT_EQ(skewed[0], 0);
}

// The program's node path (set-up through the command call, sequence set-up, one frame pass) gives
// the bytes of the direct render call.
TEST(Levels, NodeFramePassRendersAsTheDirectCall) {
  const Levels l{1, 20, 230, 1.6, 10, 240};
  const auto pattern = [](int x, int y) {
    return Px(uint8_t(255 - 3 * y), uint8_t(11 * x), uint8_t(7 * x + 5 * y), uint8_t(x * y));
  };
  EffectHarness direct(20, 12);
  direct.input.Generate(pattern);
  Apply(direct, l);
  ASSERT_EQ(direct.Render(), PF_Err_NONE);

  struct Reports : EffectReporter {
    void ReportEffectError(const std::string& text) override { ADD_FAILURE() << text; }
  } reports;
  TestHost host(20, 12);
  TestWorld input(20, 12), output(20, 12);
  input.Generate(pattern);
  {
    EffectInstance effect(host, reports);
    effect.Bind("Levels", EffectMain);
    host.BuildParams(input);
    for (auto& fn : direct.settings) fn(host);
    ASSERT_TRUE(effect.SetupSequence());
    PF_Rect out{};
    ASSERT_EQ(effect.FrameSetup(PF_Rect{0, 0, 12, 20}, {0, 128, 3072, 3840}, 0, true, out),
              PF_Err_NONE);
    ASSERT_EQ(effect.Render(*input.World(), *output.World()), PF_Err_NONE);
    ASSERT_EQ(effect.FrameSetdown(), PF_Err_NONE);
  }
  EXPECT_NE(output.Bytes(), input.Bytes());
  EXPECT_EQ(output.Bytes(), direct.output.Bytes());
}

}  // namespace
