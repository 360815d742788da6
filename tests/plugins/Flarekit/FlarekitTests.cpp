// The plug-in through its entry: commands, parameters, the stored sequence block, the render
// driver (light source, obscuration, colour), motion blur, and one golden frame per preset.
#include "tests/plugins/Flarekit/FlareTestSupport.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace flare;
using flaretest::FlareHarness;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

std::vector<uint8_t> Bytes(TestHost& host, PF_Handle h) { return host.HandleBytes(h); }

}  // namespace

TEST(FlarekitEntry, AboutGlobalsAndParameters) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_ABOUT), PF_Err_NONE);
  EXPECT_EQ(std::string(host.OutData().return_msg).rfind("Glintworks, v2.0\r", 0), 0u);
  EXPECT_NE(std::string(host.OutData().return_msg).find("\rSynthetic Lens Flare generator"),
            std::string::npos);
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
  EXPECT_STREQ(host.OutData().name, "Glintworks");
  EXPECT_EQ(host.OutData().my_version, 0x100600);
  EXPECT_EQ(host.OutData().out_flags, 0x80403);
  const std::vector<uint8_t> table = Bytes(host, host.OutData().global_data);
  ASSERT_EQ(table.size(), 65536u);
  EXPECT_EQ(table[128 * 256 + 128], 192);

  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().num_params, 11);
  const auto& defs = host.Definitions();
  ASSERT_EQ(defs.size(), 10u);
  const char* names[] = {"Brightness",
                         "Scale",
                         "Light Source Location",
                         "Color",
                         "Angle",
                         "Flare Type",
                         "Location layer:",
                         "Obscuration layer:",
                         "Obscuration Type",
                         "Source size:"};
  for (size_t i = 0; i < 10; ++i) EXPECT_STREQ(defs[i].name, names[i]);
  EXPECT_EQ(defs[5].u.pd.num_choices, 3);
  EXPECT_EQ(defs[5].u.pd.dephault, 1);
  EXPECT_EQ(host.NamesText(5), "Warm Sun Flare|Blimp Flare|Basic Lens");
  EXPECT_EQ(defs[8].u.pd.num_choices, 4);
  EXPECT_EQ(defs[8].u.pd.dephault, 2);
  EXPECT_EQ(host.NamesText(8), "RGB|Alpha|RGB + Alpha|Inverse Alpha");
  EXPECT_EQ(defs[1].u.fd.valid_min, 0x1999);
  EXPECT_EQ(defs[2].u.td.x_dephault, 30 << 16);
  EXPECT_EQ(defs[3].u.cd.dephault.alpha, 50);
  EXPECT_EQ(defs[4].flags, 0x20);
  EXPECT_EQ(defs[6].flags, 0x10);
  EXPECT_EQ(defs[9].u.sd.dephault, 2);

  // Global setdown frees the table; again without global data it does nothing.
  host.InData().global_data = host.OutData().global_data;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.InData().global_data, nullptr);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  for (PF_Cmd other : {2, 7, 9, 10, 12, 13, 15, 22})
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd(other)), PF_Err_NONE) << other;
}

TEST(FlarekitEntry, OutOfMemoryAtSetUp) {
  TestHost host;
  host.FailAllocation(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), -108);
  EXPECT_EQ(host.OutData().global_data, nullptr);
  host.FailAllocation(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), -108);
  EXPECT_EQ(host.OutData().sequence_data, nullptr);
}

TEST(FlarekitSequence, FreshBlockIsBigEndianAndSurvivesConversions) {
  TestHost host;
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
  EXPECT_EQ(host.OutData().flat_sdata_size, 12008);
  const std::vector<uint8_t> stored = Bytes(host, host.OutData().sequence_data);
  ASSERT_EQ(stored.size(), 12008u);
  const uint8_t head[] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 12),
            std::vector<uint8_t>(head, head + 12));
  // Record 0 is the GlowBall: kind 0 at record byte 28, name count 9 ("GlowBall" + 1).
  EXPECT_EQ(stored[8 + 28], 0);
  EXPECT_EQ(stored[8 + 53], 9);
  EXPECT_EQ(stored[8 + 120 + 29], kPolySpread);
  EXPECT_EQ(stored[8 + 240 + 53], 11);  // "StarFilter"

  FlareSequenceData block;
  std::memcpy(&block, stored.data(), sizeof block);
  FlareLayoutFromStored(&block);
  EXPECT_EQ(block.version, kFlareDataVersion);
  EXPECT_EQ(block.layout.count, 3);
  EXPECT_EQ(block.layout.elements[0].brightness, 1.0f);
  EXPECT_EQ(block.layout.elements[1].paramA, 291);
  EXPECT_EQ(block.layout.elements[0].name[53 - 53], 112);
  FlareLayoutToStored(&block);
  const uint8_t* back = reinterpret_cast<const uint8_t*>(&block);
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 42; ++b)
      ASSERT_EQ(back[8 + 120 * r + b], stored[size_t(8 + 120 * r + b)]) << r << ":" << b;
  EXPECT_EQ(std::memcmp(back, stored.data(), 8), 0);

  // Resetup with sequence data changes nothing; setdown frees it, and again does nothing.
  host.InData().sequence_data = host.OutData().sequence_data;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(Bytes(host, host.InData().sequence_data), stored);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.InData().sequence_data, nullptr);
  EXPECT_EQ(host.OutData().sequence_data, nullptr);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETDOWN), PF_Err_NONE);
  EXPECT_EQ(host.LiveHandles(), 0);
  // Resetup without data makes a fresh block.
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_RESETUP), PF_Err_NONE);
  EXPECT_EQ(Bytes(host, host.OutData().sequence_data), stored);
}

TEST(FlarekitSequence, ConversionsStayInsideTheBlockWhateverTheCounts) {
  std::vector<uint8_t> bytes(sizeof(FlareSequenceData) + 64, 0xEE);
  FlareSequenceData* block = reinterpret_cast<FlareSequenceData*>(bytes.data());
  std::memset(block, 0xFF, sizeof *block);  // count -1 big-endian, name counts 255
  block->layout.count = 0x7FFFFFFF;
  FlareLayoutFromStored(block);
  FlareLayoutToStored(block);
  for (size_t i = sizeof *block; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xEE);
  std::memset(block, 0x7F, sizeof *block);  // 2139062143 records, name counts 127
  FlareLayoutFromStored(block);
  EXPECT_EQ(block->layout.elements[99].name[66], 0);  // the name ends at the record's end
  for (size_t i = sizeof *block; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xEE);
}

TEST(FlarekitRender, RefusesWithoutSequenceData) {
  FlareHarness h(8, 6);
  h.Build(4, 3);
  h.host.OutData().sequence_data = nullptr;
  EXPECT_EQ(h.Render(), 512);
  EXPECT_STREQ(h.host.OutData().return_msg, "Flare invoked without globals");
  EXPECT_TRUE(h.host.OutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

TEST(FlarekitRender, NoLightLeavesTheInput) {
  // Brightness 0, an opaque obscuration in Alpha mode, and a Flare Type outside the list.
  for (int which = 0; which < 3; ++which) {
    FlareHarness h(40, 30);
    h.Build(20, 15, which == 2 ? 4 : 1);
    if (which == 0) h.host.SetFixed(kParamBrightness, 0);
    TestWorld opaque(40, 30);
    opaque.Fill(PF_Pixel{255, 0, 0, 0});
    if (which == 1) h.host.SetLayerFrame(kParamObscurationLayer, 0, &opaque);
    ASSERT_EQ(h.Render(), PF_Err_NONE);
    EXPECT_EQ(h.output.Bytes(), h.input.Bytes()) << which;
    EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
  }
}

TEST(FlarekitRender, LightAtTheAlphaCentroidAndThePointOneFrameLater) {
  FlareHarness h(720, 40);
  h.Build(5, 6);
  TestWorld layer(720, 40);
  layer.Fill(PF_Pixel{0, 0, 0, 0});
  h.host.SetLayerFrame(kParamLocationLayer, 0, &layer);
  float x = 0, y = 0;
  // An empty layer is as no layer: the point in frame pixels.
  ASSERT_EQ(GetLightPosition(&h.host.InData(), h.host.Params(), false, x, y), PF_Err_NONE);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(y, 6.0f);
  layer.At(10, 20) = PF_Pixel{255, 1, 2, 3};
  ASSERT_EQ(GetLightPosition(&h.host.InData(), h.host.Params(), false, x, y), PF_Err_NONE);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(y, 20.0f);
  layer.At(20, 10) = PF_Pixel{85, 1, 2, 3};
  ASSERT_EQ(GetLightPosition(&h.host.InData(), h.host.Params(), false, x, y), PF_Err_NONE);
  EXPECT_EQ(x, 12.5f);
  EXPECT_EQ(y, 17.5f);
  EXPECT_EQ(h.host.OutstandingCheckouts(), 0);

  // One frame later the point is checked out as a fraction of the layer: x 0x8000 of 720.
  FlareHarness g(720, 40);
  g.Build(5, 6);
  g.host.SetParamTimeline(kParamLocation, [](int32_t, PF_ParamDef& def) {
    def.u.td.x_value = 0x8000;
    def.u.td.y_value = 0x4000;
  });
  ASSERT_EQ(GetLightPosition(&g.host.InData(), g.host.Params(), true, x, y), PF_Err_NONE);
  EXPECT_EQ(x, 360.0f);
  EXPECT_EQ(y, 10.0f);
  g.host.SetDownsample(1, 2, 1, 2);
  ASSERT_EQ(GetLightPosition(&g.host.InData(), g.host.Params(), true, x, y), PF_Err_NONE);
  EXPECT_EQ(x, 180.0f);
  EXPECT_EQ(y, 5.0f);
}

TEST(FlarekitRender, ObscurationSampleAndColour) {
  FlareHarness h(20, 20);
  h.Build(5, 5);
  TestWorld layer(20, 20);
  layer.Generate([](int x, int y) { return PF_Pixel{uint8_t(x * 10), uint8_t(y), 0, 0}; });
  h.host.SetLayerFrame(kParamObscurationLayer, 0, &layer);
  h.host.SetSlider(kParamSourceSize, 1);
  PF_Pixel s;
  int16_t type = 0;
  ASSERT_EQ(SampleObscuration(&h.host.InData(), h.host.Params(), 5.0f, 7.0f, s, type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(s.alpha, 50);  // exactly the pixel under the light
  EXPECT_EQ(s.red, 7);
  // Size 3 at the corner: the square is clipped to the layer (rows and columns 0..2).
  h.host.SetSlider(kParamSourceSize, 3);
  ASSERT_EQ(SampleObscuration(&h.host.InData(), h.host.Params(), 0.0f, 0.0f, s, type), 0);
  EXPECT_EQ(s.alpha, 10);  // (0 + 10 + 20) / 3 per row
  EXPECT_EQ(s.red, 1);

  FlareDrawContext ctx{};
  PF_Pixel black{50, 0, 0, 0};
  SetFlareColour(black, PF_Pixel{255, 255, 255, 255}, ctx, 0, 1.0f);
  EXPECT_EQ(ctx.hueRed, 1.0f);
  EXPECT_EQ(ctx.hueBlue, 1.0f);
  PF_Pixel c{0, 200, 100, 50};
  SetFlareColour(c, PF_Pixel{51, 128, 255, 0}, ctx, 3, 2.0f);
  EXPECT_EQ(c.red, 100);   // (200 * 128) >> 8
  EXPECT_EQ(c.green, 99);  // (100 * 255) >> 8
  EXPECT_EQ(c.blue, 0);
  EXPECT_EQ(ctx.brightness, float(204) * (1.0f / 255.0f) * 2.0f);
  EXPECT_EQ(ctx.hueGreen, 0.99f);
  PF_Pixel d{0, 10, 20, 40};
  SetFlareColour(d, PF_Pixel{51, 0, 0, 0}, ctx, 4, 1.0f);
  EXPECT_EQ(ctx.brightness, 51.0f * (1.0f / 255.0f));
  EXPECT_EQ(ctx.litRed, ctx.brightness * 0.25f);
}

TEST(FlarekitRender, CancelStopsAndFreesEverything) {
  FlareHarness h(64, 48);
  h.Build(50, 10, 2);
  h.host.CancelAtProgressCall(3);
  EXPECT_EQ(h.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(h.host.ProgressCalls(), 3);
  EXPECT_EQ(h.host.OutstandingCheckouts(), 0);
  EXPECT_EQ(h.host.LockedHandles(), 0);
}

TEST(FlarekitMotionBlur, TileLayoutAndSampleCounts) {
  const MotionTiles big = PlanMotionTiles(400, 300);
  EXPECT_EQ(big.tileW, 256);
  EXPECT_EQ(big.tileH, 256);
  EXPECT_EQ(big.cols, 2);
  EXPECT_EQ(big.rows, 2);
  EXPECT_EQ(400 - 256, 144);
  const MotionTiles small = PlanMotionTiles(320, 240);
  EXPECT_EQ(small.tileW, 320);
  EXPECT_EQ(small.tileH, 240);
  EXPECT_EQ(small.cols * small.rows, 1);
  const MotionTiles hd = PlanMotionTiles(1920, 1080);
  EXPECT_EQ(hd.cols, 8);
  EXPECT_EQ(hd.rows, 5);
  EXPECT_EQ(MotionSampleCount(0.0f, false), 3);
  EXPECT_EQ(MotionSampleCount(0.0f, true), 4);
  EXPECT_EQ(MotionSampleCount(50.0f, false), 6);
  EXPECT_EQ(MotionSampleCount(50.0f, true), 16);
  EXPECT_EQ(MotionSampleCount(1000.0f, false), 8);
}

TEST(FlarekitMotionBlur, StillLightGivesTheStillFlareAveragedAndTilesAgree) {
  // A light that does not move: every sample is the same, so the average is the flare drawn once
  // into black, and that screened onto the input is the result, in one tile or in four.
  std::vector<uint8_t> screen(65536);
  BuildScreenTable(screen.data());
  for (int w : {320, 400}) {
    FlareHarness blurred(w, 300), black(w, 300);
    const float x = float(w) * 0.25f, y = 75.0f;
    blurred.Build(x, y, 2);
    blurred.host.SetParamTimeline(kParamLocation, [](int32_t, PF_ParamDef& def) {
      def.u.td.x_value = def.u.td.y_value = 0x4000;
    });
    blurred.host.InData().shutter_angle = 0x8000;
    blurred.host.SetQuality(PF_Quality_LO);
    ASSERT_EQ(blurred.Render(), PF_Err_NONE);
    const MotionTiles plan = PlanMotionTiles(w, 300);
    EXPECT_EQ(blurred.host.ProgressCalls(), plan.cols * plan.rows * 3 * 12);
    black.input.Fill(PF_Pixel{0, 0, 0, 0});
    black.Build(x, y, 2);
    ASSERT_EQ(black.Render(), PF_Err_NONE);
    for (int yy = 0; yy < 300; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        const PF_Pixel in = blurred.input.At(xx, yy), s = black.output.At(xx, yy);
        const PF_Pixel expected{in.alpha, screen[s.red * 256 + in.red],
                                screen[s.green * 256 + in.green], screen[s.blue * 256 + in.blue]};
        ASSERT_EQ(blurred.output.At(xx, yy), expected) << w << ": " << xx << "," << yy;
      }
  }
}

TEST(FlarekitMotionBlur, MovingLightSpreadsAndCancelInTheSecondTileKeepsTheFirst) {
  FlareHarness h(400, 300);
  h.Build(60, 50, 1);
  h.host.InData().shutter_angle = 0x8000;
  h.host.InData().local_time_step = 1;
  h.host.InData().total_time = 10;
  h.host.SetParamTimeline(kParamLocation, [](int32_t, PF_ParamDef& def) {
    def.u.td.x_value = PF_Fixed(160.0 / 400 * 65536);  // 100 pixels right of 60
    def.u.td.y_value = PF_Fixed(50.0 / 300 * 65536);
  });
  h.host.SetQuality(PF_Quality_HI);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  // L = 50: 16 samples in high quality, four tiles, 7 elements.
  EXPECT_EQ(h.host.ProgressCalls(), 4 * 16 * 7);
  const std::vector<uint8_t> full = h.output.Bytes();

  FlareHarness c(400, 300);
  c.Build(60, 50, 1);
  c.host.InData().shutter_angle = 0x8000;
  c.host.InData().local_time_step = 1;
  c.host.InData().total_time = 10;
  c.host.SetParamTimeline(kParamLocation, [](int32_t, PF_ParamDef& def) {
    def.u.td.x_value = PF_Fixed(160.0 / 400 * 65536);
    def.u.td.y_value = PF_Fixed(50.0 / 300 * 65536);
  });
  c.host.SetQuality(PF_Quality_HI);
  c.host.CancelAtProgressCall(16 * 7 + 5);
  EXPECT_EQ(c.Render(), PF_Interrupt_CANCEL);
  EXPECT_EQ(c.host.LiveHandles(), 2);  // only the global and sequence data
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(c.output.At(x, y), h.output.At(x, y));
  for (int y = 0; y < 256; ++y)
    for (int x = 256; x < 400; ++x) ASSERT_EQ(c.output.At(x, y), c.input.At(x, y));
  (void)full;
}

// ---- Golden frames ------------------------------------------------------------------------

namespace {

std::string GoldenPath(int preset) {
  return std::string(VISTREL_FLAREKIT_DATA) + "/preset" + std::to_string(preset) + ".png";
}

// The frame as RGBA rows for the PNG (alpha first in the world).
std::vector<uint8_t> Rgba(const TestWorld& w) {
  std::vector<uint8_t> out;
  for (int y = 0; y < w.Height(); ++y)
    for (int x = 0; x < w.Width(); ++x) {
      const PF_Pixel& p = w.At(x, y);
      out.insert(out.end(), {p.red, p.green, p.blue, p.alpha});
    }
  return out;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  w = int(image.width);
  h = int(image.height);
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

void WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(w);
  image.height = uint32_t(h);
  image.format = PNG_FORMAT_RGBA;
  png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
}

}  // namespace

class FlarekitGolden : public ::testing::TestWithParam<int> {};

// Each preset at 320 x 240 over a fixed input, light up and to the right of the centre; the
// same bytes on every build (the Windows builds compare with the same files).
TEST_P(FlarekitGolden, MatchesTheStoredFrame) {
  const int preset = GetParam();
  FlareHarness h(320, 240);
  h.Build(236.0f, 70.0f, preset);
  h.host.SetAngle(kParamAngle, 30.0);
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  const std::vector<uint8_t> rgba = Rgba(h.output);
  if (std::getenv("FLAREKIT_WRITE_GOLDEN")) WritePng(GoldenPath(preset), rgba, 320, 240);
  std::vector<uint8_t> golden;
  int w = 0, ht = 0;
  ASSERT_TRUE(ReadPng(GoldenPath(preset), golden, w, ht)) << GoldenPath(preset);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(ht, 240);
  size_t first = rgba.size();
  for (size_t i = 0; i < rgba.size() && first == rgba.size(); ++i)
    if (rgba[i] != golden[i]) first = i;
  EXPECT_EQ(first, rgba.size()) << "first difference at pixel " << first / 4 << " channel "
                                << first % 4 << ": " << int(rgba[first]) << " against "
                                << int(golden[first]);
}

INSTANTIATE_TEST_SUITE_P(Presets, FlarekitGolden, ::testing::Values(1, 2, 3));

// Render time per preset at 1920 x 1080, printed when FLAREKIT_TIMING is set.
TEST(FlarekitTiming, FullHdPerPreset) {
  if (!std::getenv("FLAREKIT_TIMING")) GTEST_SKIP() << "set FLAREKIT_TIMING to measure";
  for (int preset = 1; preset <= 3; ++preset)
    for (int blur = 0; blur < 2; ++blur) {
      FlareHarness h(1920, 1080);
      h.Build(1400.0f, 300.0f, preset);
      if (blur) {
        h.host.InData().shutter_angle = 0x8000;
        h.host.SetQuality(PF_Quality_LO);
      }
      const auto t0 = std::chrono::steady_clock::now();
      ASSERT_EQ(h.Render(), PF_Err_NONE);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::printf("preset %d%s: %.1f ms\n", preset, blur ? " (motion blur, still light)" : "", ms);
    }
}
