#include "paint/tools/MaskFill.h"

#include <cstring>

#include "paint/brush/DabPort.h"
#include "platform/classlib/LException.h"

namespace {

bool Covers(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

class SameSize : public dab::DabProxyMap {
 public:
  Rect RectToProxy(const Rect& r) override { return r; }
};

}  // namespace

Rect ApplyFrameFill(const FrameFill& fill) {
  if (!fill.frame) ThrowLException('nilP', "frame fill: no frame");
  if (!fill.coverage) ThrowLException('nilP', "frame fill: no coverage mask");
  if (!fill.buffer) ThrowLException('nilP', "frame fill: no stroke buffer");
  const Rect& bounds = fill.frame->Bounds();
  if (fill.frame->GetPixelDepth() != 32)
    ThrowLException(paramErr, "frame fill: {}-bit frame, 32 needed", fill.frame->GetPixelDepth());
  const Rect& cb = fill.coverage->Bounds();
  if (fill.coverage->GetPixelDepth() != 8 || cb.left != bounds.left || cb.top != bounds.top ||
      cb.right != bounds.right || cb.bottom != bounds.bottom)
    ThrowLException(paramErr, "frame fill: coverage mask of {} bits not of the frame's bounds",
                    fill.coverage->GetPixelDepth());
  if (fill.buffer->GetPixelDepth() != 32 || !Covers(fill.buffer->Bounds(), bounds))
    ThrowLException(paramErr, "frame fill: stroke buffer of {} bits not covering the frame",
                    fill.buffer->GetPixelDepth());
  if (fill.source && (fill.source->GetPixelDepth() != 32 || !Covers(fill.source->Bounds(), bounds)))
    ThrowLException(paramErr, "frame fill: source of {} bits not covering the frame",
                    fill.source->GetPixelDepth());
  if (fill.selection &&
      (fill.selection->GetPixelDepth() != 8 || !Covers(fill.selection->Bounds(), bounds)))
    ThrowLException(paramErr, "frame fill: selection of {} bits not covering the frame",
                    fill.selection->GetPixelDepth());

  LockedDabSurface frame(fill.frame, kLockWrite), coverage(fill.coverage, kLockRead),
      selection(fill.selection, kLockRead), buffer(fill.buffer, kLockWrite),
      source(fill.source, kLockRead);
  // The buffer carries a stroke's paint between dabs; this pass is a stroke of one dab.
  const dab::DabSurface& b = buffer.Surface();
  for (SInt32 y = b.mBounds.top; y < b.mBounds.bottom; ++y)
    std::memset(b.mPixels + ptrdiff_t(y - b.mBounds.top) * b.mRowBytes, 0,
                size_t(b.mBounds.right - b.mBounds.left) * 4);

  const RGBColor colour = fill.colour;
  dab::DabRecord r;
  r.basePort = frame.Surface();
  r.destPort = frame.Surface();
  r.tipPort = coverage.Surface();
  r.maskPort = selection.Surface();
  r.bufferPort = buffer.Surface();
  r.samplePort = source.Surface();
  r.blendMode = fill.blendMode;
  r.opacity = fill.opacity;
  r.paintColor = &colour;
  r.eraseColor = &colour;
  r.preserveTransparency = fill.preserveTransparency;
  r.eraseMode = fill.erase ? 1 : 0;
  r.fieldMode = fill.fieldMode;
  r.protectMask = fill.protectMask;
  r.alphaCompositing = fill.alphaFlag;
  r.undoAction = fill.undo;
  SameSize sameSize;
  r.viewClip = fill.proxy != nullptr ? fill.proxy : &sameSize;
  r.sampleMatrix.SetIdentity();
  r.dabMatrix.SetIdentity();
  // The mask's pixel (x, y) lies under the frame's pixel (x, y): no shift.
  r.tipOffset[0] = 0.0;
  r.tipOffset[1] = 0.0;
  if (fill.source)
    dab::SourceDabDispatch(r);
  else
    dab::ColorDabDispatch(r);
  return r.changedRect;
}
