#include "effects/EffectWorlds.h"

#include <cstring>
#include <new>

#include "graphics/ImageMemoryBudget.h"
#include "pixel/common/RowBands.h"
#include "platform/classlib/LException.h"

namespace {
// A band's fewest rows: below this the hand-over costs more than the clearing.
constexpr int32_t kMinClearRows = 64;
}  // namespace

void MakeWorldFromPort(PF_EffectWorld& world, const GrPortPtr& port, const PF_Rect& rect,
                       bool writable) {
  WorldLockList* list = LockListOf(world);
  if (!list) ThrowLException(kAssertFailedError, "effect world: made without a lock list");
  world.reserved0 = nullptr;
  world.reserved1 = nullptr;
  world.world_flags = writable ? PF_WorldFlag_WRITEABLE : 0;
  if (port) {
    auto lock = std::make_unique<StLockPxls>(port, writable ? kLockWrite : kLockRead, kLockWait);
    world.data = reinterpret_cast<PF_Pixel*>(lock->GetBaseAddr());
    world.rowbytes = port->GetRowBytes();
    world.width = port->GetWidth();
    world.height = port->GetHeight();
    const Rect& b = port->Bounds();
    world.extent_hint = PF_Rect{b.top, b.left, b.bottom, b.right};
    list->locks.push_back(std::move(lock));
  } else {
    world.data = nullptr;
    world.rowbytes = 0;
    world.width = int32_t(rect.right) - rect.left;
    world.height = int32_t(rect.bottom) - rect.top;
    world.extent_hint = rect;
    list->locks.push_back(nullptr);
  }
  world.reserved_long1 = 0;
  world.dephault = PF_LayerDefault_MYSELF;
}

void MakeOutputWorld(PF_OutData& out, PF_EffectWorld& world, const GrPortPtr& port, bool writable) {
  const Rect& b = port->Bounds();
  MakeWorldFromPort(world, port, PF_Rect{b.top, b.left, b.bottom, b.right}, writable);
  out.width = port->GetWidth();
  out.height = port->GetHeight();
}

void ReleaseLastLock(PF_EffectWorld& world) {
  WorldLockList* list = LockListOf(world);
  if (list && !list->locks.empty()) list->locks.pop_back();
}

GrPortPtr WorldPort(const PF_EffectWorld& world) {
  const WorldLockList* list = LockListOf(world);
  if (!list || list->locks.empty() || !list->locks.back()) return GrPortPtr();
  return list->locks.back()->GetPort();
}

GrPortPtr NewWorldPort(int32_t width, int32_t height, bool cleared) {
  GrPortPtr port;
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  // A world larger than all the image memory can never be had: refused before a 64-bit process
  // pages for gigabytes (an effect that enlarges its output by a large amount).
  if (const UInt32 budget = GetGWorldBudget(); budget > 0 && GWorldChargeForBounds(bounds) > budget)
    return port;
  try {
    GraphicPort::NewOffscreen(port, bounds, kPixelFormatARGB, 0, 1);
    if (cleared) {
      // Bytes A, R, G, B all 0: the whole pixel map, padding included, in bands on the row
      // workers (the plug-in waits on its new_world call; an effect's output world too).
      StLockPxls lock(port, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      const size_t rowBytes = size_t(port->GetRowBytes());
      pixel::RowBands::Get().Run(height, kMinClearRows, [&](int32_t first, int32_t last) {
        std::memset(base + size_t(first) * rowBytes, 0, size_t(last - first) * rowBytes);
      });
    }
  } catch (const LException&) {
    return GrPortPtr();
  } catch (const std::bad_alloc&) {
    return GrPortPtr();
  }
  return port;
}
