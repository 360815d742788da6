#include "pixel/xfer/TransferModeCompositePort.h"

#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

// Everything but the pixels: readable from a paged-out port without paging it in.
void CheckPorts(const GraphicPort& source, const GraphicPort& destination) {
  if (source.GetPixelSize() != destination.GetPixelSize() || source.GetBytesPerPixel() != 4)
    ThrowLException(kGenericError,
                    "transfer mode: {}-bit source over {}-bit destination, 32 over 32 allowed",
                    source.GetPixelSize(), destination.GetPixelSize());
  if (source.IsWindowPort() || destination.IsWindowPort())
    ThrowLException(kGenericError, "transfer mode: the {} is a window port",
                    source.IsWindowPort() ? "source" : "destination");
}

// Row bytes are read after the base address: taking the pixels may page the port in onto a
// world of its own.
XferSurface Describe(StLockPxls& lock, const GraphicPort& port, PixelFormat format) {
  XferSurface s;
  s.mBaseAddr = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  s.mRowBytes = port.GetRowBytes();
  s.mPixelFormat = OSType(format);
  s.mPixelSize = port.GetPixelSize();
  s.mBounds = port.Bounds();
  return s;
}

}  // namespace

void TransferModeComposite(const GrPortPtr& source, const GrPortPtr& /*extraPort*/,
                           const GrPortPtr& destination, float opacity, const Rect& area,
                           CompositeWeights weights, int32_t extraValue, uint8_t invertSourceAlpha,
                           EvalInterruptContext* interrupt, CompositeOp op) {
  if (!IsCompositeOp(op)) return;
  // Each format read dereferences its handle, so an empty one throws 'nilP' here, source first.
  GraphicPort& src = *source;
  const PixelFormat srcFormat = src.GetPixelFormat();
  GraphicPort& dst = *destination;
  const PixelFormat dstFormat = dst.GetPixelFormat();
  CheckPorts(src, dst);

  // Released destination first. Both locks are lazy: the two page-ins run together and each
  // base address waits for its own.
  StLockPxls srcLock(source, kLockRead, 0);
  StLockPxls dstLock(destination, kLockWrite, 0);
  const XferSurface s = Describe(srcLock, src, srcFormat);
  XferSurface d = Describe(dstLock, dst, dstFormat);
  TransferModeCompositeSurfaces(&s, &d, opacity, area, weights.mBytes, extraValue,
                                invertSourceAlpha != 0, interrupt, op);
}
