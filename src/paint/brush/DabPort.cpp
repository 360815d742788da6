#include "paint/brush/DabPort.h"

LockedDabSurface::LockedDabSurface(const GrPortPtr& port, SInt32 lockMode) {
  if (!port) return;
  mLock.Lock(port, lockMode, kLockWait);
  mSurface.mPixels = reinterpret_cast<uint8_t*>(mLock.GetBaseAddr());
  // The port has already decoded its row bytes (flag bits and long row bytes alike).
  mSurface.mRowBytes = port->GetRowBytes();
  mSurface.mBounds = port->Bounds();
  mSurface.mPixelSize = port->GetPixelDepth();
  mSurface.mPixelFormat = uint32_t(port->GetPixelFormat());
}
