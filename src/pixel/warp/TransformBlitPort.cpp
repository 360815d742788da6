#include "pixel/warp/TransformBlitPort.h"

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StPortChange.h"
#include "pixel/warp/TransformTable.h"
#include "platform/classlib/LException.h"

namespace {

// CopyBits between the ports' own bit maps, so that an indexed port brings its colour table and a
// window its place on the screen. Taken in this order and undone in reverse on every exit.
void ToolboxCopyPorts(const GrPortPtr& srcPort, const GrPortPtr& dstPort, const Rect& srcRect,
                      const Rect& dstRect, TransformCopyMode copyMode) {
  StPortChange change(dstPort, kLockRead);
  StLockPxls srcLock(srcPort, kLockRead, 0);
  StLockPxls dstLock(dstPort, kLockWrite, 0);
  StGrColorState colours(dstPort);
  colours.SetNormalColors();
  const SInt16 mode = CopyModeToQDMode(copyMode);
  CopyBits(srcLock.GetBitMap(), dstLock.GetBitMap(), &srcRect, &dstRect, mode, nullptr);
}

// Row bytes are read after the base address: taking the pixels may page the port in onto a
// world of its own.
TransformSurface Describe(StLockPxls& lock, const GraphicPort& port) {
  TransformSurface s;
  s.mBaseAddr = lock.GetBaseAddr();
  s.mRowBytes = port.GetRowBytes();
  s.mPixelFormat = uint32_t(port.GetPixelFormat());
  s.mDepth = int16_t(port.GetPixelSize());
  s.mBounds = port.Bounds();
  return s;
}

}  // namespace

void TransformBlit(const GrPortPtr& srcPort, const GrPortPtr& dstPort, const Rect* srcRect,
                   const Rect* dstRect, TransformCopyMode copyMode, CompositeOp op) {
  using namespace warp;
  // Each format read dereferences its handle, so an empty one throws 'nilP' here, source first.
  GraphicPort& src = *srcPort;
  const int srcIndex = TransformFormatIndex(uint32_t(src.GetPixelFormat()));
  GraphicPort& dst = *dstPort;
  const int dstIndex = TransformFormatIndex(uint32_t(dst.GetPixelFormat()));
  if (srcRect == nullptr || dstRect == nullptr) ThrowLException(kNilPointerError);
  if (srcIndex < 0 || dstIndex < 0) {
    ToolboxCopyPorts(srcPort, dstPort, *srcRect, *dstRect, copyMode);
    return;
  }
  // A pair without an instance draws nothing under any copy mode.
  if (FindTransformOp(op).mPairs[srcIndex * 3 + dstIndex] == nullptr) return;
  // The first test of every instance's path choice, made here so that the Toolbox copy gets the
  // ports rather than worlds over their buffers. The other Toolbox case, a scaled copy onto the
  // screen, needs a window port, which the pixel paths refuse below.
  if (copyMode != 0 && copyMode != 9) {
    ToolboxCopyPorts(srcPort, dstPort, *srcRect, *dstRect, copyMode);
    return;
  }
  if (src.IsWindowPort() || dst.IsWindowPort())
    ThrowLException(kGenericError, "transform blit: the {} is a window port",
                    src.IsWindowPort() ? "source" : "destination");

  // Released destination first. Both locks are lazy: the two page-ins run together and each
  // base address waits for its own.
  StLockPxls srcLock(srcPort, kLockRead, 0);
  StLockPxls dstLock(dstPort, kLockWrite, 0);
  const TransformSurface s = Describe(srcLock, src);
  const TransformSurface d = Describe(dstLock, dst);
  TransformBlit(&s, &d, srcRect, dstRect, copyMode, op);
}

void TransformBlitEngine(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                         const Rect& dstRect, CopyMode mode, SInt32 operation) {
  TransformBlit(src, dst, &srcRect, &dstRect, mode, operation);
}

void CompositeWithColor(const GrPortPtr& port, const RGBColor& color) {
  if (port.IsEmpty()) ThrowLException(kNilPointerError);
  if (port->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "composite with colour: a {}-bit port, 32 allowed",
                    port->GetPixelDepth());
  GrPortPtr colored = NewGrPortLike(port);
  FillGrPort(colored, color);
  TransformBlit(colored, port, &colored->Bounds(), &port->Bounds(), kCopyModeCopy, 223);
}
