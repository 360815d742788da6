// The test host's own rulings, which the program's host will follow: sprintf's "%#s", iterate's
// x, row-only errors and clipping, counted handle locks, allocation failure, checkout timelines.
#include "tests/plugins/host/TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pftest;

namespace {

TEST(TestHost, SprintfKnowsLengthPrefixedStrings) {
  char buffer[256];
  const unsigned char name[] = "\x05Hello";
  EXPECT_EQ(TestHost::Sprintf(buffer, "[%#s] %d%% %s %.2f %x", name, 42, "ok", 1.5, 255u), 22);
  EXPECT_STREQ(buffer, "[Hello] 42% ok 1.50 ff");
}

struct Visit {
  int32_t x, y;
};

PF_Err PF_CALL Record(void* refcon, int32_t x, int32_t y, PF_Pixel*, PF_Pixel* out) {
  static_cast<std::vector<Visit>*>(refcon)->push_back({x, y});
  out->red = 1;
  return x == 1 ? PF_Err_OUT_OF_MEMORY : PF_Err_NONE;  // ends the row after its second pixel
}

TEST(TestHost, IterateCountsXFromTheAreaLeftEndsOnlyTheRowAndClips) {
  TestHost host(6, 5);
  TestWorld src(6, 5), dst(6, 5);
  std::vector<Visit> visits;
  const PF_Rect area{3, 2, 9, 20};  // reaches past both worlds
  EXPECT_EQ(
      host.Utils().iterate(&host.InData(), 0, 0, src.World(), &area, &visits, Record, dst.World()),
      PF_Err_NONE);
  ASSERT_EQ(visits.size(), 4u);
  EXPECT_EQ(visits[0].x, 0);
  EXPECT_EQ(visits[0].y, 3);
  EXPECT_EQ(visits[1].x, 1);
  EXPECT_EQ(visits[2].y, 4);
  EXPECT_EQ(host.ProgressCalls(), 2);
  EXPECT_EQ(dst.At(4, 3).red, 0) << "the row ended at the error";
}

TEST(TestHost, IterateStopsOnACancelledProgress) {
  TestHost host(4, 4);
  TestWorld src(4, 4), dst(4, 4);
  std::vector<Visit> visits;
  host.CancelAtProgressCall(2);
  EXPECT_EQ(host.Utils().iterate(&host.InData(), 0, 0, src.World(), nullptr, &visits, Record,
                                 dst.World()),
            PF_Interrupt_CANCEL);
  EXPECT_EQ(visits.size(), 4u);  // two rows, two pixels each
  TestWorld empty;
  EXPECT_EQ(host.Utils().iterate(&host.InData(), 0, 0, empty.World(), nullptr, &visits, Record,
                                 dst.World()),
            PF_Err_INVALID_CALLBACK);
}

TEST(TestHost, HandlesAreZeroFilledWithCountedLocksAndMayBeDisposedLocked) {
  TestHost host;
  PF_UtilCallbacks& u = host.Utils();
  PF_Handle h = u.host_new_handle(16);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<uint8_t*>(u.host_lock_handle(h));
  EXPECT_EQ(u.host_lock_handle(h), p) << "blocks never move";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(u.host_get_handle_size(h), 16u);
  u.host_unlock_handle(h);
  EXPECT_EQ(host.LockedHandles(), 1) << "one lock left";
  u.host_dispose_handle(h);
  u.host_dispose_handle(nullptr);
  EXPECT_EQ(host.LiveHandles(), 0);
}

TEST(TestHost, TheNthAllocationFails) {
  TestHost host;
  host.FailAllocation(2);
  PF_EffectWorld world;
  EXPECT_EQ(host.Utils().new_world(host.InData().effect_ref, 4, 4, 0, &world), PF_Err_NONE);
  EXPECT_EQ(host.Utils().host_new_handle(8), nullptr);
  PF_Handle later = host.Utils().host_new_handle(8);
  EXPECT_NE(later, nullptr);
  EXPECT_EQ(world.extent_hint.top, 0);
  EXPECT_EQ(world.data[15].alpha, 0) << "new worlds are transparent black";
  host.Utils().dispose_world(host.InData().effect_ref, &world);
  host.Utils().host_dispose_handle(later);
  EXPECT_EQ(host.LiveWorlds(), 0);
  EXPECT_EQ(host.LiveHandles(), 0);
}

TEST(TestHost, AWorldMadeInTheMemoryOfADisposedOneIsTransparentBlackAgain) {
  TestHost host;
  PF_UtilCallbacks& u = host.Utils();
  PF_EffectWorld first, second;
  ASSERT_EQ(u.new_world(host.InData().effect_ref, 8, 8, 0, &first), PF_Err_NONE);
  first.data[5] = PF_Pixel{255, 1, 2, 3};
  PF_Pixel* const block = first.data;
  u.dispose_world(host.InData().effect_ref, &first);
  // A world of the same size takes the disposed port's memory from the ports' reuse pool.
  ASSERT_EQ(u.new_world(host.InData().effect_ref, 8, 8, 0, &second), PF_Err_NONE);
  EXPECT_EQ(second.data, block) << "the block is reused";
  EXPECT_TRUE(second.data[5].alpha == 0 && second.data[5].red == 0);
  u.dispose_world(host.InData().effect_ref, &second);
  EXPECT_EQ(host.LiveWorlds(), 0);
}

TEST(TestHost, BlendFillAndPremultiply) {
  TestHost host(2, 1);
  TestWorld a(2, 1), b(2, 1), d(2, 1);
  a.Fill(PF_Pixel{255, 200, 0, 0});
  b.Fill(PF_Pixel{255, 0, 100, 0});
  EXPECT_EQ(host.Utils().blend(nullptr, a.World(), b.World(), 0x8000, d.World()), PF_Err_NONE);
  EXPECT_EQ(d.At(0, 0).alpha, 255);
  EXPECT_EQ(d.At(0, 0).red, 100);
  EXPECT_EQ(d.At(0, 0).green, 50);
  const PF_Pixel colour{128, 255, 64, 2};
  const PF_Rect one{0, 1, 1, 2};
  EXPECT_EQ(host.Utils().fill(nullptr, &colour, &one, d.World()), PF_Err_NONE);
  EXPECT_EQ(d.At(1, 0).green, 64);
  EXPECT_EQ(d.At(0, 0).green, 50);
  EXPECT_EQ(host.Utils().premultiply(nullptr, 1, d.World()), PF_Err_NONE);
  EXPECT_EQ(d.At(1, 0).red, 128);
  EXPECT_EQ(d.At(1, 0).green, 32);
}

TEST(TestHost, PremultiplyColorScalesByTheColourAndWritesNeitherTheSourceNorAlpha) {
  TestHost host(2, 1);
  TestWorld src(2, 1), dst(3, 1);
  src.At(0, 0) = PF_Pixel{77, 200, 100, 255};
  src.At(1, 0) = PF_Pixel{78, 100, 7, 50};
  dst.Fill(PF_Pixel{33, 1, 2, 3});
  const std::vector<uint8_t> source = src.Bytes();
  PF_Pixel colour{9, 128, 0, 255};
  ASSERT_EQ(host.Utils().premultiply_color(nullptr, src.World(), &colour, 1, dst.World()),
            PF_Err_NONE);
  // t = s k + 128, (t + (t >> 8)) >> 8: 200 x 128 gives 100, a colour of 0 gives 0, 255 x 255 stays
  // 255.
  EXPECT_EQ(dst.Bytes(), (std::vector<uint8_t>{33, 100, 0, 255, 33, 50, 0, 50, 33, 1, 2, 3}))
      << "alpha untouched; the column the source lacks is left as it was";

  colour = PF_Pixel{9, 100, 0, 200};
  ASSERT_EQ(host.Utils().premultiply_color(nullptr, src.World(), &colour, 0, dst.World()),
            PF_Err_NONE);
  // s x 255 / k truncated: a source equal to its colour comes back as 255 (100 x 255 / 100), not as
  // 254 from 100 x (255 / 100); 50 x 255 / 200 = 63.75 gives 63; a colour of 0 gives 0; quotients
  // past 255 (510, 325) keep their low 8 bits.
  EXPECT_EQ(dst.Bytes(),
            (std::vector<uint8_t>{33, 510 & 0xFF, 0, 325 & 0xFF, 33, 255, 0, 63, 33, 1, 2, 3}));
  EXPECT_EQ(src.Bytes(), source) << "the source is only read";

  EXPECT_EQ(host.Utils().premultiply_color(nullptr, nullptr, &colour, 1, dst.World()),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(host.Utils().premultiply_color(nullptr, src.World(), &colour, 1, nullptr),
            PF_Err_INVALID_CALLBACK);
}

TEST(TestHost, CheckoutFollowsTheFixtureTimeline) {
  TestHost host;
  PF_ParamDef slider;
  std::memset(&slider, 0, sizeof slider);
  slider.param_type = PF_Param_FIX_SLIDER;
  ASSERT_EQ(host.InData().inter.add_param(host.InData().effect_ref, -1, &slider), PF_Err_NONE);
  host.SetParamTimeline(1, [](int32_t time, PF_ParamDef& def) { def.u.fd.value = time * 2; });
  TestWorld input(4, 4), later(4, 4);
  host.BuildParams(input);
  host.SetLayerFrame(0, 256, &later);
  PF_ParamDef def;
  ASSERT_EQ(host.InData().inter.checkout_param(host.InData().effect_ref, 1, 100, 128, 3072, &def),
            PF_Err_NONE);
  EXPECT_EQ(def.u.fd.value, 200);
  ASSERT_EQ(host.InData().inter.checkout_param(host.InData().effect_ref, 0, 256, 128, 3072, &def),
            PF_Err_NONE);
  EXPECT_EQ(def.u.ld.data, later.World()->data);
  EXPECT_EQ(host.OutstandingCheckouts(), 2);
  host.InData().inter.checkin_param(host.InData().effect_ref, &def);
  host.InData().inter.checkin_param(host.InData().effect_ref, &def);
  EXPECT_EQ(host.OutstandingCheckouts(), 0);
  EXPECT_EQ(host.InData().inter.checkout_param(host.InData().effect_ref, 5, 0, 0, 0, &def),
            PF_Err_INVALID_CALLBACK);
}

TEST(TestHost, CallsWithoutWorldsAndUnknownPlatformDataAnswerInvalidCallback) {
  TestHost host;
  EXPECT_EQ(host.Utils().transfer_rect(nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                       nullptr),
            PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(host.Utils().get_platform_data(nullptr, 1, nullptr), PF_Err_INVALID_CALLBACK);
}

}  // namespace

TEST(TestHost, EventPlatformDataGivesTheDrawingReferenceAndTheEventsMouse) {
  TestHost host;
  PF_UtilCallbacks& u = host.Utils();
  int marker = 0;
  void* dc = nullptr;
  EXPECT_EQ(
      u.get_event_platform_data(host.InData().effect_ref, &marker, PF_EventPlatData_CONTEXT, &dc),
      PF_Err_NONE);
  EXPECT_EQ(dc, &marker);
  host.SetEventMouse(PF_Point{-3, 260});
  uint32_t packed = 0;
  EXPECT_EQ(
      u.get_event_platform_data(host.InData().effect_ref, nullptr, PF_EventPlatData_MOUSE, &packed),
      PF_Err_NONE);
  EXPECT_EQ(packed, 0x0104FFFDu);  // vertical low, horizontal high
  EXPECT_EQ(u.get_event_platform_data(host.InData().effect_ref, nullptr, 2, &packed),
            PF_Err_INVALID_CALLBACK);
}
