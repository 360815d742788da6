// Drop Shadow: the expanded output, the shadow's placement and opacity, the tent blur, and the
// layer composited over the shadow.
#include "plugins/single/Castshade/ShadowRender.h"
#include "tests/plugins/single/SingleTestSupport.h"

using namespace pftest;

namespace {

enum { kColor = 1, kOpacity, kDirection, kDistance, kSoftness };

struct Shadowed {
  PF_OutData frame;
  TestWorld output;
};

// FRAME_SETUP then RENDER, as the host sends them, with the output made at the reported size.
Shadowed RenderShadow(TestHost& host, TestWorld& input,
                      const std::function<void(TestHost&)>& settings) {
  if (host.Definitions().empty()) {
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  }
  host.BuildParams(input);
  settings(host);
  host.OutData().width = input.Width(), host.OutData().height = input.Height();
  host.OutData().origin = PF_Point{0, 0};
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_FRAME_SETUP), PF_Err_NONE);
  Shadowed s{host.OutData(), TestWorld(host.OutData().width, host.OutData().height)};
  host.InData().output_origin_x = s.frame.origin.h;
  host.InData().output_origin_y = s.frame.origin.v;
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, s.output.World()), PF_Err_NONE);
  EXPECT_EQ(host.LiveWorlds(), 0);
  return s;
}

TEST(DropShadow, GlobalSetupReplacesTheFlags) {
  TestHost host;
  host.OutData().out_flags = 0x7;
  host.Call(EffectMain, PF_Cmd_GLOBAL_SETUP);
  EXPECT_EQ(host.OutData().out_flags, PF_OutFlag_I_EXPAND_BUFFER);
}

TEST(DropShadow, NoDistanceNoSoftnessLiesUnderTheLayer) {
  TestHost host(3, 1);
  TestWorld input(3, 1);
  input.At(0, 0) = Px(255, 10, 20, 30);
  input.At(1, 0) = Px(0, 90, 90, 90);
  input.At(2, 0) = Px(128, 200, 100, 0);
  const Shadowed s = RenderShadow(host, input, [](TestHost& h) {
    h.SetFixed(kOpacity, 1), h.SetFixed(kDistance, 0), h.SetFixed(kSoftness, 0);
  });
  EXPECT_EQ(s.frame.width, 3);
  EXPECT_EQ(s.frame.height, 1);
  EXPECT_EQ(s.output.At(0, 0), Px(255, 10, 20, 30));
  EXPECT_EQ(s.output.At(1, 0), Px(0, 0, 0, 0));
  // 128 over a shadow of 128: 128 + ((128 * 128) >> 8) = 192; M = 128 * 256 / 192 = 170.
  EXPECT_EQ(s.output.At(2, 0), Px(192, 200 * 170 >> 8, 100 * 170 >> 8, 0));
}

TEST(DropShadow, DirectionGrowsTheOutputOnItsSide) {
  TestHost host(4, 3);
  TestWorld input(4, 3);
  input.Fill(Px(255, 1, 2, 3));
  const Shadowed right = RenderShadow(host, input, [](TestHost& h) {
    h.SetAngle(kDirection, 90), h.SetFixed(kDistance, 10), h.SetFixed(kSoftness, 0),
        h.SetFixed(kOpacity, 1);
  });
  EXPECT_EQ(right.frame.width, 14);
  EXPECT_EQ(right.frame.height, 3);
  EXPECT_EQ(right.frame.origin.h, 0);
  EXPECT_EQ(right.output.At(9, 1), Px(0, 0, 0, 0));
  EXPECT_EQ(right.output.At(10, 1), Px(255, 0, 0, 0)) << "the shadow starts 10 pixels right";
  EXPECT_EQ(right.output.At(13, 1), Px(255, 0, 0, 0));

  const Shadowed left = RenderShadow(host, input, [](TestHost& h) {
    h.SetAngle(kDirection, 270), h.SetFixed(kDistance, 10), h.SetFixed(kSoftness, 0);
  });
  EXPECT_EQ(left.frame.origin.h, 10);
  EXPECT_EQ(left.frame.width, 14);
  EXPECT_EQ(left.output.At(10, 0), Px(255, 1, 2, 3)) << "the layer at the origin";
  EXPECT_EQ(left.output.At(0, 0).alpha, 127) << "opacity 50 percent: (255 * 128) >> 8";
}

TEST(DropShadow, HalfResolutionHalvesDistance) {
  TestHost host(4, 2);
  TestWorld input(4, 2);
  input.Fill(Px(255, 1, 2, 3));
  host.SetDownsample(1, 2, 1, 2);
  const Shadowed s = RenderShadow(host, input, [](TestHost& h) {
    h.SetAngle(kDirection, 90), h.SetFixed(kDistance, 10), h.SetFixed(kSoftness, 0);
  });
  EXPECT_EQ(s.frame.width, 9);
}

TEST(DropShadow, TentWeightsForSoftnessTwo) {
  // One opaque pixel in a row of nine: weights 1, 2, 3, 2, 1 over 9 in each direction.
  TestHost host(9, 9);
  TestWorld world(9, 9), temp(9, 9);
  world.At(4, 4) = Px(255, 0, 0, 0);
  ASSERT_EQ(shadow::SoftenShadowAlpha(&host.InData(), world.World(), temp.World(), 2 << 16),
            PF_Err_NONE);
  // Separable: the weight at (dx, dy) is w(dx) * w(dy) / 81.
  EXPECT_NEAR(world.At(4, 4).alpha, 9 * 255 / 81, 1);
  EXPECT_NEAR(world.At(2, 4).alpha, 3 * 255 / 81, 1);
  EXPECT_NEAR(world.At(3, 3).alpha, 4 * 255 / 81, 1);
  EXPECT_NEAR(world.At(2, 2).alpha, 1 * 255 / 81, 1);
  EXPECT_EQ(world.At(1, 4).alpha, 0);
}

TEST(DropShadow, SoftnessBelowATenthCopies) {
  TestHost host(5, 1);
  TestWorld world(5, 1), temp(5, 1);
  world.Generate([](int x, int) { return Px(uint8_t(x * 60), 0, 0, 0); });
  const std::vector<uint8_t> before = world.Bytes();
  ASSERT_EQ(shadow::SoftenShadowAlpha(&host.InData(), world.World(), temp.World(), 0x1998),
            PF_Err_NONE);
  EXPECT_EQ(world.Bytes(), before);
}

TEST(DropShadow, AbortEndsTheRender) {
  TestHost host(4, 4);
  TestWorld input(4, 4);
  input.Fill(Px(255, 1, 2, 3));
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(input);
  TestWorld output(20, 20);
  host.CancelAtAbortCall(2);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Interrupt_CANCEL);
  EXPECT_EQ(host.LiveWorlds(), 0);
}

TEST(DropShadow, FailedTemporaryWorldLeavesTheShadowSharp) {
  TestHost host(3, 1);
  TestWorld input(3, 1);
  input.At(1, 0) = Px(255, 0, 0, 0);
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(input);
  host.SetFixed(kDistance, 0);
  host.SetFixed(kOpacity, 1);
  TestWorld output(3, 1);
  host.FailAllocation(1);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
  EXPECT_EQ(output.At(0, 0).alpha, 0);
}

}  // namespace
