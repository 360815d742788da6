// Effect worlds laid over the pixels of offscreen ports. A world copies no pixels: its data is the
// port's own memory, kept in place by a pixel lock on a list that platform_ref points to. The last
// lock of the list is the world's current port; a list may be shared by the input world and later
// checkouts of it, each checkout appending its own lock.
#pragma once

#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "platform/pfsdk/PFInterface.h"

#include <memory>
#include <vector>

struct WorldLockList {
  // Null entries stand for worlds made without a port.
  std::vector<std::unique_ptr<StLockPxls>> locks;
};

// The list a world's platform_ref points to, or null.
inline WorldLockList* LockListOf(const PF_EffectWorld& world) {
  return static_cast<WorldLockList*>(world.platform_ref);
}

// Fills the world over the port (locked for writing when writable), or, for an empty handle, as a
// pixel-less world of the rectangle's size; appends the lock (or a null entry) to the world's list,
// which the caller gave it first ('asrt' without one). The rectangle is read only without a port.
void MakeWorldFromPort(PF_EffectWorld& world, const GrPortPtr& port, const PF_Rect& rect,
                       bool writable);
// The world over the whole port, and the out-data block's size that of the port.
void MakeOutputWorld(PF_OutData& out, PF_EffectWorld& world, const GrPortPtr& port, bool writable);
// Removes and deletes the world's last lock; the list stays.
void ReleaseLastLock(PF_EffectWorld& world);
// The port behind the world's last lock; empty without a list, a lock or a port.
GrPortPtr WorldPort(const PF_EffectWorld& world);

// An own 32-bit port of width x height, transparent black, as new worlds start; empty when no
// port of that size can be made. Not cleared, for a caller that writes every byte of every row
// (the padding too) before anything reads it.
GrPortPtr NewWorldPort(int32_t width, int32_t height, bool cleared = true);
