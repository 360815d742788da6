// Effect worlds over offscreen ports: what new_world, dispose_world and get_world_port make of a
// port, the lock list behind platform_ref, and worlds made without a port.
#include "effects/EffectWorlds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "effects/EffectHost.h"
#include "graphics/ImageMemoryBudget.h"
#include "pixel/common/RowBands.h"

namespace {

class EffectWorlds : public ::testing::Test {
 protected:
  void SetUp() override { SetGWorldBudgetForTesting(64u << 20); }
  EffectHost host;
  PF_UtilCallbacks& u = host.Utils();
  PF_EffectRef ref = host.InData().effect_ref;
};

// A world large enough to be cleared in bands on the row workers, its last band short: every
// byte 0, padding included, after a dirty one of the same size went, at any count of workers.
TEST_F(EffectWorlds, ALargeNewWorldIsClearedWholeOnTheRowWorkers) {
  constexpr int32_t kW = 701, kH = 389;
  for (int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    pixel::SetRowThreads(threads);
    PF_EffectWorld dirty{};
    ASSERT_EQ(u.new_world(ref, kW, kH, 0, &dirty), PF_Err_NONE);
    std::memset(dirty.data, 0xA5, size_t(dirty.rowbytes) * kH);
    ASSERT_EQ(u.dispose_world(ref, &dirty), PF_Err_NONE);
    PF_EffectWorld w{};
    ASSERT_EQ(u.new_world(ref, kW, kH, 0, &w), PF_Err_NONE);
    const auto* bytes = reinterpret_cast<const uint8_t*>(w.data);
    const size_t total = size_t(w.rowbytes) * kH;
    size_t nonzero = 0;
    for (size_t k = 0; k < total; ++k) nonzero += bytes[k] != 0;
    EXPECT_EQ(nonzero, 0u);
    ASSERT_EQ(u.dispose_world(ref, &w), PF_Err_NONE);
  }
  pixel::SetRowThreads(1);
}

TEST_F(EffectWorlds, NewWorldLiesOverATransparentBlackPortOfItsSize) {
  // With or without CLEAR_PIXELS the world starts the same.
  for (const int32_t flags : {0, int32_t(PF_NewWorldFlag_CLEAR_PIXELS)}) {
    // A world a plug-in left dirty before: the new one must not show it.
    PF_EffectWorld dirty{};
    ASSERT_EQ(u.new_world(ref, 13, 7, flags, &dirty), PF_Err_NONE);
    std::memset(dirty.data, 0xA5, size_t(dirty.rowbytes) * 7);
    ASSERT_EQ(u.dispose_world(ref, &dirty), PF_Err_NONE);

    PF_EffectWorld w{};
    ASSERT_EQ(u.new_world(ref, 13, 7, flags, &w), PF_Err_NONE) << flags;
    EXPECT_EQ(w.world_flags, PF_WorldFlag_WRITEABLE);
    EXPECT_EQ(w.width, 13);
    EXPECT_EQ(w.height, 7);
    EXPECT_GE(w.rowbytes, 13 * 4);
    EXPECT_EQ(w.extent_hint.bottom, 7);
    EXPECT_EQ(w.extent_hint.right, 13);
    EXPECT_EQ(w.dephault, PF_LayerDefault_MYSELF);
    EXPECT_EQ(w.reserved_long1, 0);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13 * 4; ++x)
        ASSERT_EQ(reinterpret_cast<uint8_t*>(w.data)[y * w.rowbytes + x], 0) << x << "," << y;

    // The world's pixels are the port's: what the plug-in writes, the port holds.
    GrPortPtr port = WorldPort(w);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->GetPixelFormat(), kPixelFormatARGB);
    EXPECT_EQ(port->GetRowBytes(), w.rowbytes);
    reinterpret_cast<uint8_t*>(w.data)[3 * w.rowbytes + 5 * 4 + 1] = 200;  // red of (5, 3)
    UInt32 pixel = 0;
    port->GetPixel32(5, 3, &pixel);
    EXPECT_NE(pixel, 0u);

    void* colorPort = nullptr;
    void* device = nullptr;
    EXPECT_EQ(u.get_world_port(ref, &w, &colorPort, &device), PF_Err_NONE);
    EXPECT_EQ(colorPort, port->GetColorPort());
    EXPECT_EQ(device, GetGWorldDevice(port->GetColorPort()));
    EXPECT_EQ(host.LiveWorlds(), 1);
    EXPECT_EQ(u.dispose_world(ref, &w), PF_Err_NONE);
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(w.platform_ref, nullptr);
    EXPECT_EQ(host.LiveWorlds(), 0);
  }
}

// A world the plug-in writes before it reads is not cleared: it is the pooled world of its size,
// holding what the one disposed before held.
TEST_F(EffectWorlds, AWorldWrittenBeforeReadComesUnclearedFromThePoolOfItsSize) {
  PurgePorts(kPurgeAllBytes);
  PF_EffectWorld dirty{};
  ASSERT_EQ(u.new_world(ref, 13, 7, 0, &dirty), PF_Err_NONE);
  std::memset(dirty.data, 0xA5, size_t(dirty.rowbytes) * 7);
  const void* memory = dirty.data;
  ASSERT_EQ(u.dispose_world(ref, &dirty), PF_Err_NONE);
  PF_EffectWorld w{};
  ASSERT_EQ(u.new_world(ref, 13, 7, PF_NewWorldFlag_WRITTEN_BEFORE_READ, &w), PF_Err_NONE);
  EXPECT_EQ(w.data, memory);
  EXPECT_EQ(w.world_flags, PF_WorldFlag_WRITEABLE);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(w.data)[6 * w.rowbytes + 12 * 4 + 3], 0xA5);
  ASSERT_EQ(u.dispose_world(ref, &w), PF_Err_NONE);
}

TEST_F(EffectWorlds, SizesOutsideAWorldsRectangleAndRefusalsFail) {
  PF_EffectWorld w{};
  for (const auto& [width, height] : {std::pair{-1, 4}, {4, -1}, {32768, 4}, {4, 32768}})
    EXPECT_EQ(u.new_world(ref, width, height, 0, &w), PF_Err_INVALID_CALLBACK)
        << width << " x " << height;
  EXPECT_EQ(u.new_world(ref, 4, 4, 0, nullptr), PF_Err_INVALID_CALLBACK);
  // Larger than all the image memory: refused at once, though a smaller one is had.
  SetGWorldBudgetForTesting(1u << 20);
  EXPECT_EQ(u.new_world(ref, 1024, 1024, 0, &w), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.LiveWorlds(), 0);
  ASSERT_EQ(u.new_world(ref, 256, 256, 0, &w), PF_Err_NONE);
  EXPECT_EQ(u.dispose_world(ref, &w), PF_Err_NONE);
  // No memory for the port: out of memory, and no world is kept.
  SetGWorldBudgetForTesting(0);
  EXPECT_EQ(u.new_world(ref, 64, 64, 0, &w), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(host.LiveWorlds(), 0);
}

TEST_F(EffectWorlds, WorldWithoutAPortIsAPixellessRectangle) {
  WorldLockList list;
  PF_EffectWorld w{};
  w.platform_ref = &list;
  MakeWorldFromPort(w, GrPortPtr(), PF_Rect{2, 3, 12, 23}, true);
  EXPECT_EQ(w.data, nullptr);
  EXPECT_EQ(w.rowbytes, 0);
  EXPECT_EQ(w.width, 20);
  EXPECT_EQ(w.height, 10);
  EXPECT_EQ(w.extent_hint.top, 2);
  EXPECT_EQ(w.extent_hint.left, 3);
  EXPECT_EQ(w.world_flags, PF_WorldFlag_WRITEABLE);
  ASSERT_EQ(list.locks.size(), 1u);
  EXPECT_EQ(list.locks.back(), nullptr);
  void* colorPort = nullptr;
  void* device = nullptr;
  EXPECT_EQ(u.get_world_port(ref, &w, &colorPort, &device), PF_Err_INVALID_CALLBACK);

  // Made without a list: an internal fault, not a world.
  PF_EffectWorld orphan{};
  EXPECT_THROW(MakeWorldFromPort(orphan, GrPortPtr(), PF_Rect{0, 0, 1, 1}, false), LException);
}

TEST_F(EffectWorlds, DisposingAWorldWithoutAListOnlyClearsItsData) {
  uint8_t pixels[16] = {};
  PF_EffectWorld w{};
  w.data = reinterpret_cast<PF_Pixel*>(pixels);
  w.width = w.height = 2;
  EXPECT_EQ(u.dispose_world(ref, &w), PF_Err_NONE);
  EXPECT_EQ(w.data, nullptr);
  EXPECT_EQ(w.width, 2);
  // A list the host did not make is refused and left alone.
  WorldLockList foreign;
  w.platform_ref = &foreign;
  EXPECT_EQ(u.dispose_world(ref, &w), PF_Err_INVALID_CALLBACK);
  EXPECT_EQ(w.platform_ref, &foreign);
  EXPECT_EQ(u.dispose_world(ref, nullptr), PF_Err_INVALID_CALLBACK);
}

TEST_F(EffectWorlds, SharedListTakesTheLastLocksPortAndEachLockHoldsItsPort) {
  GrPortPtr first = NewWorldPort(8, 6), second = NewWorldPort(5, 4);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  const SInt32 unlocked = first->GetLockCount();

  // The input world's list; a checkout of it appends to the same list.
  WorldLockList list;
  PF_EffectWorld input{}, checkout{};
  input.platform_ref = checkout.platform_ref = &list;
  MakeWorldFromPort(input, first, PF_Rect{}, false);
  EXPECT_EQ(input.world_flags, 0);
  MakeWorldFromPort(checkout, first, PF_Rect{}, false);
  EXPECT_EQ(checkout.data, input.data);
  EXPECT_EQ(first->GetLockCount(), unlocked + 2);
  EXPECT_EQ(WorldPort(input), first);

  // Another port appended last becomes both worlds' current one.
  PF_EffectWorld other{};
  other.platform_ref = &list;
  PF_OutData out{};
  MakeOutputWorld(out, other, second, true);
  EXPECT_EQ(out.width, 5);
  EXPECT_EQ(out.height, 4);
  EXPECT_EQ(WorldPort(input), second);

  // Releasing the last lock goes back to the one before; two locks on one port keep it locked
  // until both are gone.
  ReleaseLastLock(other);
  EXPECT_EQ(WorldPort(input), first);
  ReleaseLastLock(checkout);
  EXPECT_EQ(first->GetLockCount(), unlocked + 1);
  ReleaseLastLock(input);
  EXPECT_EQ(first->GetLockCount(), unlocked);
  EXPECT_TRUE(list.locks.empty());
  ReleaseLastLock(input);  // nothing left: nothing happens
  EXPECT_FALSE(WorldPort(input));
}

}  // namespace
