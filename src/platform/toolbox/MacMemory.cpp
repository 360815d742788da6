// Handles are master-pointer blocks: the handle is the address of the block's first field, the
// master pointer, so resizing moves only the data. Pointers carry a hidden header with their size.

#include "platform/toolbox/MacMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/toolbox/MemoryInternal.h"

namespace {

struct MasterBlock {
  Ptr master;  // must stay first: a Handle is the address of this field
  Size size;
  SInt8 state;
};
static_assert(offsetof(MasterBlock, master) == 0, "a handle points at the master pointer");

// Header before each NewPtr block; 16 bytes keep the caller's data as aligned as malloc's.
struct PtrHeader {
  Size size;
  UInt32 reserved[3];
};
static_assert(sizeof(PtrHeader) == 16, "pointer header keeps alignment");

thread_local OSErr gMemError = noErr;
Size gFailureLimit = -1;

MasterBlock* BlockOf(Handle h) { return reinterpret_cast<MasterBlock*>(h); }

bool AllocationRefused(Size byteCount) { return gFailureLimit >= 0 && byteCount > gFailureLimit; }

// Data blocks are never zero bytes long, so a valid handle's master pointer is never null.
Ptr AllocData(Size byteCount) {
  if (AllocationRefused(byteCount)) return nullptr;
  return static_cast<Ptr>(std::malloc(byteCount > 0 ? size_t(byteCount) : 1));
}

Handle NewHandleImpl(Size byteCount, bool clear) {
  if (byteCount < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  MasterBlock* block = nullptr;
  try {
    block = new MasterBlock{nullptr, 0, 0};
  } catch (const std::bad_alloc&) {
    gMemError = memFullErr;
    return nullptr;
  }
  block->master = AllocData(byteCount);
  if (!block->master) {
    delete block;
    gMemError = memFullErr;
    return nullptr;
  }
  if (clear) std::memset(block->master, 0, size_t(byteCount));
  block->size = byteCount;
  gMemError = noErr;
  return &block->master;
}

Ptr NewPtrImpl(Size byteCount, bool clear) {
  if (byteCount < 0) {
    gMemError = paramErr;
    return nullptr;
  }
  if (AllocationRefused(byteCount)) {
    gMemError = memFullErr;
    return nullptr;
  }
  void* raw = std::malloc(sizeof(PtrHeader) + size_t(byteCount));
  if (!raw) {
    gMemError = memFullErr;
    return nullptr;
  }
  PtrHeader* header = new (raw) PtrHeader{byteCount, {0, 0, 0}};
  Ptr p = reinterpret_cast<Ptr>(header + 1);
  if (clear) std::memset(p, 0, size_t(byteCount));
  gMemError = noErr;
  return p;
}

PtrHeader* HeaderOf(Ptr p) { return reinterpret_cast<PtrHeader*>(p) - 1; }

}  // namespace

Handle NewHandle(Size byteCount) { return NewHandleImpl(byteCount, false); }
Handle NewHandleClear(Size byteCount) { return NewHandleImpl(byteCount, true); }

void DisposeHandle(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  MasterBlock* block = BlockOf(h);
  if (block->state & kHandleResourceBit) ForgetDisposedResource(h);
  std::free(block->master);
  delete block;
  gMemError = noErr;
}

Size GetHandleSize(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return 0;
  }
  gMemError = noErr;
  return BlockOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  if (newSize < 0) {
    gMemError = paramErr;
    return;
  }
  MasterBlock* block = BlockOf(h);
  if (newSize == block->size) {
    gMemError = noErr;
    return;
  }
  // A locked block may not move; growing it in place is not something realloc promises.
  if ((block->state & kHandleLockedBit) && newSize > block->size) {
    gMemError = memFullErr;
    return;
  }
  if (AllocationRefused(newSize)) {
    gMemError = memFullErr;
    return;
  }
  Ptr moved = static_cast<Ptr>(std::realloc(block->master, newSize > 0 ? size_t(newSize) : 1));
  if (!moved) {
    gMemError = memFullErr;  // the old block is untouched
    return;
  }
  block->master = moved;
  block->size = newSize;
  gMemError = noErr;
}

void HLock(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  BlockOf(h)->state = SInt8(BlockOf(h)->state | kHandleLockedBit);
  gMemError = noErr;
}

void HUnlock(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  BlockOf(h)->state = SInt8(BlockOf(h)->state & ~kHandleLockedBit);
  gMemError = noErr;
}

SInt8 HGetState(Handle h) {
  if (!h) {
    gMemError = nilHandleErr;
    return 0;
  }
  gMemError = noErr;
  return BlockOf(h)->state;
}

void HSetState(Handle h, SInt8 flags) {
  if (!h) {
    gMemError = nilHandleErr;
    return;
  }
  BlockOf(h)->state = flags;
  gMemError = noErr;
}

OSErr MemError() { return gMemError; }

OSErr PtrToHand(const void* src, Handle* dst, Size size) {
  if (!dst || size < 0 || (size > 0 && !src)) {
    if (dst) *dst = nullptr;
    return gMemError = paramErr;
  }
  Handle h = NewHandle(size);
  *dst = h;
  if (!h) return gMemError;
  if (size > 0) std::memcpy(*h, src, size_t(size));
  return noErr;
}

OSErr HandToHand(Handle* h) {
  if (!h || !*h) return gMemError = nilHandleErr;
  Handle src = *h;
  Size size = BlockOf(src)->size;
  Handle copy = NewHandle(size);
  if (!copy) return gMemError;  // *h keeps the original
  if (size > 0) std::memcpy(*copy, *src, size_t(size));
  *h = copy;
  return noErr;
}

Ptr NewPtr(Size byteCount) { return NewPtrImpl(byteCount, false); }
Ptr NewPtrClear(Size byteCount) { return NewPtrImpl(byteCount, true); }

void DisposePtr(Ptr p) {
  if (!p) {
    gMemError = paramErr;
    return;
  }
  PtrHeader* header = HeaderOf(p);
  header->~PtrHeader();
  std::free(header);
  gMemError = noErr;
}

Size GetPtrSize(Ptr p) {
  if (!p) {
    gMemError = paramErr;
    return 0;
  }
  gMemError = noErr;
  return HeaderOf(p)->size;
}

void BlockMove(const void* src, void* dst, Size byteCount) {
  if (byteCount > 0) std::memmove(dst, src, size_t(byteCount));
}

void BlockMoveData(const void* src, void* dst, Size byteCount) { BlockMove(src, dst, byteCount); }

void SetMemoryFailureLimitForTesting(Size limit) { gFailureLimit = limit; }

void SetHandleResourceBit(Handle h, bool isResource) {
  if (!h) return;
  MasterBlock* block = BlockOf(h);
  block->state = SInt8(isResource ? (block->state | kHandleResourceBit)
                                  : (block->state & ~kHandleResourceBit));
}
