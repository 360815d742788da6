// Pixel locks. Code that touches a port's pixels, directly or through a Toolbox call, first locks
// them with a StLockPxls: the pixels are then in memory, the port is not paged out while the lock
// lives, and a write lock (mode 1) marks them changed once, so paging knows the disk copy is stale.
// An eager lock (flag kLockWait) pages in and waits at once; a lazy one starts the page-in and the
// first accessor waits, which lets playback read frames ahead.
#pragma once

#include "graphics/GraphicPort.h"

enum : SInt32 { kLockRead = 0, kLockWrite = 1 };
enum : SInt32 {
  kLockWait = 1,       // page in now and take the pixels
  kLockReadAhead = 8,  // memory for the page-in comes from the most recently used ports
};

class StLockPxls {
 public:
  StLockPxls() = default;
  StLockPxls(const GrPortPtr& port, SInt32 mode, SInt32 flags);
  virtual ~StLockPxls();
  StLockPxls(const StLockPxls&) = delete;
  StLockPxls& operator=(const StLockPxls&) = delete;

  // Binds the object to a port, ending any previous binding first.
  void Lock(const GrPortPtr& port, SInt32 mode, SInt32 flags);
  void Unlock();
  // Takes the pixels if this object has not yet (waiting for a pending read).
  void EnsureLocked();

  // Each accessor throws 'asrt' on an empty object and takes the pixels first.
  Ptr GetBaseAddr();
  CGrafPtr GetColorPort();
  const BitMap* GetBitMap();
  PixMapHandle GetPixMap();

  bool IsLocked() const { return mLocked != 0; }
  const GrPortPtr& GetPort() const { return mPort; }
  SInt32 GetMode() const { return mMode; }

 private:
  void UnlockNoThrow() noexcept;

  UInt8 mLocked = 0;
  GrPortPtr mPort;
  SInt32 mSavedPixelsState = 0;
  SInt32 mMode = 0;
};

// Row and pixel access over a locked port. T is the pixel type (UInt32 for 32-bit, UInt8 for grey).
// The clamped kinds clamp coordinates into the bounds, as edge-repeating readers want.
template <typename T, bool kClamped>
class StPxlAccessT : public StLockPxls {
 public:
  StPxlAccessT(const GrPortPtr& port, SInt32 mode) : StLockPxls(port, mode, kLockWait) {
    mBase = GetBaseAddr();
    mRowBytes = port->GetRowBytes();
    mBounds = port->Bounds();
  }
  T* Row(SInt32 v) {
    if (kClamped) v = Clamp(v, mBounds.top, mBounds.bottom);
    return reinterpret_cast<T*>(mBase + ptrdiff_t(v - mBounds.top) * mRowBytes);
  }
  T& Pixel(SInt32 h, SInt32 v) {
    if (kClamped) h = Clamp(h, mBounds.left, mBounds.right);
    return Row(v)[h - mBounds.left];
  }

 private:
  static SInt32 Clamp(SInt32 x, SInt32 lo, SInt32 end) {
    return x < lo ? lo : (x >= end ? end - 1 : x);
  }
  Ptr mBase = nullptr;
  SInt32 mRowBytes = 0;
  Rect mBounds = {0, 0, 0, 0};
};

template <typename T>
using StPxlAccess = StPxlAccessT<T, false>;
template <typename T>
using StPxlAccessClamped = StPxlAccessT<T, true>;

template <typename T>
class StPxlReader : public StPxlAccessT<T, false> {
 public:
  explicit StPxlReader(const GrPortPtr& port) : StPxlAccessT<T, false>(port, kLockRead) {}
};
template <typename T>
class StPxlReaderClamped : public StPxlAccessT<T, true> {
 public:
  explicit StPxlReaderClamped(const GrPortPtr& port) : StPxlAccessT<T, true>(port, kLockRead) {}
};
