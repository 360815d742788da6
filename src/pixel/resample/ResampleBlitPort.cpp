#include "pixel/resample/ResampleBlitPort.h"

#include <algorithm>

#include "graphics/StLockPxls.h"
#include "pixel/resample/ResampleTable.h"
#include "platform/classlib/LException.h"

namespace {

bool Drawable(const GraphicPort& port, bool bothLayouts) {
  if (port.GetPixelSize() != 32) return false;
  const PixelFormat f = port.GetPixelFormat();
  return !bothLayouts || f == PixelFormat(kResampleFormatARGB) ||
         f == PixelFormat(kResampleFormatBGRA);
}

bool Empty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

// Row bytes are read after the base address: taking the pixels may page the port in onto a
// world of its own.
ResampleSurface Describe(StLockPxls& lock, const GraphicPort& port) {
  ResampleSurface s;
  s.mBaseAddr = lock.GetBaseAddr();
  s.mRowBytes = port.GetRowBytes();
  s.mPixelFormat = uint32_t(port.GetPixelFormat());
  s.mDepth = int16_t(port.GetPixelSize());
  s.mBounds = port.Bounds();
  return s;
}

}  // namespace

void ResampleBlit(const GrPortPtr& srcPort, const GrPortPtr& dstPort, int32_t samplerKind,
                  const Matrix3x3d* matrices, uint32_t matrixCount, const Rect* clipRect,
                  uint32_t opacity, uint32_t reserved1, uint32_t outsidePixel, uint32_t reserved2,
                  ResampleInterrupt* interruptContext, int32_t blurMode, double blurQuality,
                  CompositeOp op) {
  // Codes without a rule are drawn as the copy, which takes both layouts.
  const resample::ResampleOpEntry* entry = resample::FindResampleOp(op);
  const bool bothLayouts = entry == nullptr || entry->mAllPairs;
  GraphicPort& src = *srcPort;
  if (!Drawable(src, bothLayouts)) return;
  GraphicPort& dst = *dstPort;
  if (!Drawable(dst, bothLayouts)) return;
  if (src.IsWindowPort() || dst.IsWindowPort())
    ThrowLException(kGenericError, "resample blit: the {} is a window port",
                    src.IsWindowPort() ? "source" : "destination");

  if (clipRect == nullptr || Empty(*clipRect)) ThrowLException(kSingularMatrixError);
  if (matrices == nullptr && matrixCount != 0) ThrowLException(kNilPointerError);
  const Rect& dstBounds = dst.Bounds();
  const Rect draw = {
      std::max(clipRect->top, dstBounds.top), std::max(clipRect->left, dstBounds.left),
      std::min(clipRect->bottom, dstBounds.bottom), std::min(clipRect->right, dstBounds.right)};
  if (Empty(draw)) return;
  // The set-up's matrix refusals, before anything is locked; the surface form asks again, which
  // costs one inversion per matrix.
  (void)ResampleDestBounds(src.Bounds(), matrices, matrixCount);

  // Released destination first; the base addresses are taken destination first.
  StLockPxls srcLock(srcPort, kLockRead, 0);
  StLockPxls dstLock(dstPort, kLockWrite, 0);
  const ResampleSurface d = Describe(dstLock, dst);
  const ResampleSurface s = Describe(srcLock, src);
  ResampleBlit(s, d, samplerKind, matrices, matrixCount, clipRect, opacity, reserved1, outsidePixel,
               reserved2, interruptContext, blurMode, blurQuality, op);
}
