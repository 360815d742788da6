// A host with the lens-flare plug-in set up (global data and sequence data made), its parameters
// built over an input frame with every popup and the light placed, and a drawing context over a
// small owned target for the primitive tests.
#pragma once

#include "plugins/Flarekit/Flare.h"
#include "plugins/Flarekit/FlareRender.h"
#include "tests/plugins/host/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

inline bool operator==(const PF_Pixel& p, const PF_Pixel& q) {
  return p.alpha == q.alpha && p.red == q.red && p.green == q.green && p.blue == q.blue;
}

namespace flaretest {

using pftest::TestHost;
using pftest::TestWorld;

struct FlareHarness {
  FlareHarness(int width, int height)
      : host(width, height), input(width, height), output(width, height) {
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Call(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    host.InData().global_data = host.OutData().global_data;
    host.InData().sequence_data = host.OutData().sequence_data;
    input.Generate([](int x, int y) {
      return PF_Pixel{uint8_t(200 + (x + y) % 50), uint8_t((x / 8) & 31), uint8_t((y / 8) & 31),
                      uint8_t((x ^ y) & 15)};
    });
  }

  // Parameters at their defaults, popups at their defaults, the light at (x, y) pixels.
  void Build(float lightX, float lightY, int flareType = 1) {
    host.BuildParams(input);
    host.SetPopup(flare::kParamFlareType, flareType);
    host.SetPopup(flare::kParamObscurationType, 2);
    host.Param(flare::kParamLocation).u.td.x_value = PF_Fixed(lightX * 65536.0f);
    host.Param(flare::kParamLocation).u.td.y_value = PF_Fixed(lightY * 65536.0f);
  }

  PF_Err Render() { return host.Call(EffectMain, PF_Cmd_RENDER, output.World()); }

  TestHost host;
  TestWorld input, output;
};

// A target of w x h pixels (4 bytes a pixel, or 3) inside a guard border of `guard` pixels that
// no drawing may touch, with a screen table and a profile of `profile` samples.
struct Target {
  Target(int w, int h, int bpp = 4, int guard = 2, int profile = 2000)
      : width(w),
        height(h),
        guardPx(guard),
        bytesPerPixel(bpp),
        bytes(size_t((w + 2 * guard) * (h + 2 * guard) * bpp), 0x10),
        screen(65536),
        profileBlock(size_t(4 * (profile + 10)), 0) {
    flare::BuildScreenTable(screen.data());
    std::memset(&ctx, 0, sizeof ctx);
    ctx.width = int16_t(w);
    ctx.height = int16_t(h);
    ctx.bytesPerPixel = int16_t(bpp);
    ctx.rowBytes = (w + 2 * guard) * bpp;
    ctx.pixels = bytes.data() + guard * ctx.rowBytes + guard * bpp;
    ctx.clipTop = 0;
    ctx.clipBottom = int16_t(h);
    ctx.clipLeft = 0;
    ctx.clipRight = int16_t(w);
    ctx.screenTable = screen.data();
    const size_t n = size_t(profile + 10);
    ctx.profileRed = profileBlock.data();
    ctx.profileGreen = profileBlock.data() + n;
    ctx.profileBlue = profileBlock.data() + 2 * n;
    ctx.profileScratch = profileBlock.data() + 3 * n;
    ctx.profileLength = profile;
    ctx.scale = 1.0f;
    ctx.brightness = 1.0f;
    ctx.hueRed = ctx.hueGreen = ctx.hueBlue = 1.0f;
    ctx.litRed = ctx.litGreen = ctx.litBlue = 1.0f;
    ctx.lightX = float(w) * 0.8f;
    ctx.lightY = float(h) * 0.3f;
  }
  void Clear(uint8_t v = 0) { std::fill(bytes.begin(), bytes.end(), v); }
  // The channel byte (0 red, 1 green, 2 blue) of pixel (x, y), -guard <= x < w + guard.
  uint8_t& At(int x, int y, int ch) {
    return bytes[size_t((y + guardPx) * ctx.rowBytes + (x + guardPx) * bytesPerPixel +
                        (bytesPerPixel == 4 ? 1 : 0) + ch)];
  }
  bool GuardUntouched(uint8_t v) {
    for (int y = -guardPx; y < height + guardPx; ++y)
      for (int x = -guardPx; x < width + guardPx; ++x) {
        if (x >= 0 && x < width && y >= 0 && y < height) continue;
        for (int b = 0; b < bytesPerPixel; ++b)
          if (bytes[size_t((y + guardPx) * ctx.rowBytes + (x + guardPx) * bytesPerPixel + b)] != v)
            return false;
      }
    return true;
  }
  // The number of channel bytes inside the frame that differ from v.
  int Lit(uint8_t v) {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int ch = 0; ch < 3; ++ch) n += At(x, y, ch) != v;
    return n;
  }

  int width, height, guardPx, bytesPerPixel;
  std::vector<uint8_t> bytes, screen, profileBlock;
  flare::FlareDrawContext ctx;
};

}  // namespace flaretest
