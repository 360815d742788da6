/*
 * Ties a lock object to one graphic port at a time and raises the port's lock count while the tie
 * lasts. The pixels are taken either at once in Lock or later by EnsureLocked, and mLocked records
 * that this happened, so Unlock gives back only what was taken. Wrapped ports skip paging
 * altogether and at most lock their Toolbox pixel map.
 */
#include "graphics/StLockPxls.h"

#include "graphics/PageFile.h"
#include "platform/classlib/LException.h"

StLockPxls::StLockPxls(const GrPortPtr& port, SInt32 mode, SInt32 flags) {
  Lock(port, mode, flags);
}

StLockPxls::~StLockPxls() { UnlockNoThrow(); }

void StLockPxls::Lock(const GrPortPtr& port, SInt32 mode, SInt32 flags) {
  Unlock();
  mLocked = 0;
  mMode = mode;
  mPort = port;
  if (mPort.IsEmpty()) return;
  GraphicPort& p = *mPort;
  ++p.mLockCount;
  if (p.mWrapped) {
    if (p.mColorPort) {
      PixMapHandle pm = GetPortPixMap(p.mColorPort);
      // The earlier state is kept so that nested locks pair up: the first finds the pixels
      // unlocked and locks them, a second finds them locked and leaves them so, and only the first
      // unlocks them at its end.
      mSavedPixelsState = SInt32(GetPixelsState(pm));
      if (!(mSavedPixelsState & pixelsLocked)) LockPixels(pm);
    }
    mLocked = 1;
    return;
  }
  const PurgeOrder order =
      (flags & kLockReadAhead) != 0 ? PurgeOrder::kMostRecentFirst : PurgeOrder::kLeastRecentFirst;
  try {
    p.StartPageIn(order);
    if (flags & kLockWait) {
      p.PageInAndWait(order);
      p.LockWorld(mode);
      mLocked = 1;
    }
  } catch (...) {
    // A page-in that failed takes no lock: a throwing constructor runs no destructor to give it
    // back.
    --p.mLockCount;
    mPort.Release();
    throw;
  }
}

void StLockPxls::EnsureLocked() {
  if (mLocked) return;
  if (mPort.IsEmpty()) ThrowLException(kNilPointerError);
  GraphicPort& p = *mPort;
  if (p.mWrapped) return;
  p.StartPageIn();
  while (p.mReadPending) GetPortPageStore().WaitStep();
  if (p.mReadError != noErr) ThrowLException(p.mReadError);
  p.mResident = 1;
  // mLocked turns later calls away at the top, so a lazy write lock counts one change however many
  // accessors run.
  if (mMode == kLockWrite) ++p.mChangeCount;
  if (p.mWorldRecord == nullptr) ThrowLException(kNilPointerError);
  p.mWorldRecord->Lock();
  mLocked = 1;
}

void StLockPxls::Unlock() {
  if (mPort.IsEmpty()) return;
  GraphicPort& p = *mPort;
  --p.mLockCount;
  if (p.mWrapped) {
    if (p.mColorPort && !(mSavedPixelsState & pixelsLocked))
      UnlockPixels(GetPortPixMap(p.mColorPort));
    mLocked = 0;
    mPort.Release();
    return;
  }
  // A lazy lock whose pixels were never taken gives back only its count: there is no world lock to
  // end, and the port does not move up in the order of use.
  if (mLocked) {
    mLocked = 0;
    if (p.mLockCount < 0) {
      // The port is released before the throw, so the object is already empty and its destructor
      // cannot lower the count a second time.
      mPort.Release();
      ThrowLException(kGenericError, "pixel lock: unlocked {} times more than locked",
                      -p.mLockCount);
    }
    if (p.mWorldRecord == nullptr) {
      mPort.Release();
      ThrowLException(kNilPointerError);
    }
    p.mWorldRecord->Unlock();
    // The last lock to end makes the port the most recently used.
    if (p.mLockCount == 0) p.Touch();
  }
  mPort.Release();
}

void StLockPxls::UnlockNoThrow() noexcept {
  try {
    Unlock();
  } catch (...) {
    mPort.Release();
  }
}

Ptr StLockPxls::GetBaseAddr() {
  if (mPort.IsEmpty()) ThrowLException(kAssertFailedError);
  EnsureLocked();
  GraphicPort& p = *mPort;
  if (p.mLockCount == 0) ThrowLException(kGenericError, "pixel lock: the pixels are not locked");
  if (p.mWrapped)
    return p.mColorPort ? (**GetPortPixMap(p.mColorPort)).baseAddr
                        : GetPortBitMapForCopyBits(p.mOneBitPort)->baseAddr;
  return GetPixBaseAddr(GetGWorldPixMap(p.mWorldRecord->mWorld));
}

// Gives null for a port without a colour port, where GetPixMap throws.
CGrafPtr StLockPxls::GetColorPort() {
  if (mPort.IsEmpty()) ThrowLException(kAssertFailedError);
  EnsureLocked();
  return mPort->mColorPort;
}

const BitMap* StLockPxls::GetBitMap() {
  if (mPort.IsEmpty()) ThrowLException(kAssertFailedError);
  GraphicPort& p = *mPort;
  if (p.mOneBitPort) return GetPortBitMapForCopyBits(p.mOneBitPort);
  EnsureLocked();
  return p.GetBitMapForCopyBits();
}

PixMapHandle StLockPxls::GetPixMap() {
  if (mPort.IsEmpty()) ThrowLException(kAssertFailedError);
  EnsureLocked();
  if (mPort->mColorPort == nullptr) ThrowLException(kNilPointerError);
  return GetGWorldPixMap(mPort->mColorPort);
}
