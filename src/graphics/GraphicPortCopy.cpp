// Copies between ports. GraphicPort::CopyTo picks one of three ways:
//   - the window path, for a window destination with a mask region: GDI through the Windows
//     layer's bridge (BitBlt / MaskBlt with cached scaling and mask worlds), falling back to
//     CopyBits whenever no device context or cache can be had;
//   - CopyBits, whenever the Toolbox must clip, mask, record a picture or reach the screen;
//   - the transform-blit engine the caller hands, for plain offscreen-to-offscreen copies.
// Every path leaves the destination's colours as it found them: they are black on white around
// CopyBits so that pixel values move unchanged.
#include "graphics/GraphicPort.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Pictures.h"

namespace {

NativePortBridge* gBridge = nullptr;
bool gUseNativeDrawing = false;

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IsEngineFormat(PixelFormat f) {
  return f == kPixelFormatARGB || f == kPixelFormatBGRA || f == kPixelFormatGrey;
}

Ptr BaseAddrOf(GraphicPort& port) {
  if (port.GetColorPort()) return (**GetPortPixMap(port.GetColorPort())).baseAddr;
  return port.GetBitMapForCopyBits()->baseAddr;
}

bool IsMainDevicePixels(Ptr base) {
  GDHandle main = GetMainDevice();
  if (main == nullptr) return false;
  PixMapHandle pm = GetGDevPixMap(main);
  return pm != nullptr && (**pm).baseAddr == base;
}

}  // namespace

void SetUseNativeDrawingMethods(bool on) { gUseNativeDrawing = on; }
bool UseNativeDrawingMethods() { return gUseNativeDrawing; }
void SetNativePortBridge(NativePortBridge* bridge) { gBridge = bridge; }

NativePortBridge& GetNativePortBridge() {
  static NativePortBridge none;
  return gBridge ? *gBridge : none;
}

void ToolboxCopy(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                 const Rect& dstRect, SInt16 qdMode, RgnHandle maskRgn) {
  StLockPxls srcLock(src, kLockRead, kLockWait);
  StGrColorState colors(dst);  // makes dst current and locks it
  StLockPxls dstLock(dst, kLockWrite, kLockWait);
  colors.SetNormalColors();
  CopyBits(srcLock.GetBitMap(), dstLock.GetBitMap(), &srcRect, &dstRect, qdMode, maskRgn);
}

namespace {

// What stands in for the engine where none is handed: only its plain copies can be.
void CopyWithoutEngine(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                       const Rect& dstRect, CopyMode mode, SInt32 operation) {
  SInt16 qdMode;
  if (IsEngineFormat(src->GetPixelFormat()) && IsEngineFormat(dst->GetPixelFormat()))
    qdMode = operation == 200 ? transparent : srcCopy;
  else
    qdMode = CopyModeToQDMode(mode);
  ToolboxCopy(src, dst, srcRect, dstRect, qdMode, nullptr);
}

}  // namespace

void GraphicPort::CopyTo(const GrPortPtr& dest, const Rect& srcRect, const Rect& dstRect,
                         CopyMode mode, RgnHandle maskRgn, PortCopyEngine engine) {
  if (IsEmptyRect(srcRect) || IsEmptyRect(dstRect)) return;
  GrPortPtr self(this);
  StGrColorState destColors(dest);
  if (dest.IsEmpty()) ThrowLException(kNilPointerError);
  destColors.SetNormalColors();
  GraphicPort& d = *dest;

  if (d.IsWindowPort() && maskRgn != nullptr) {
    // The window is current (black on white) for the whole path: the bridge's scaling CopyBits
    // colourises with the current port's colours, which must not be some other port's.
    StLockPxls srcLock(self, kLockRead, kLockWait);
    StPortChange dstChange(dest, kLockWrite);
    if (GetNativePortBridge().CopyToWindow(*this, d, srcRect, dstRect, mode, maskRgn)) return;
    ToolboxCopy(self, dest, srcRect, dstRect, CopyModeToQDMode(mode), maskRgn);
    return;
  }

  bool toolbox;
  {
    StLockPxls srcLock(self, kLockRead, kLockWait);
    StLockPxls dstLock(dest, kLockRead, kLockWait);
    Ptr destBase = BaseAddrOf(d);
    toolbox = (IsMainDevicePixels(destBase) && UseNativeDrawingMethods()) || d.IsWindowPort() ||
              mRecordingPicture || maskRgn != nullptr || IsMainDevicePixels(BaseAddrOf(*this));
    if (!toolbox && d.GetColorPort()) {
      // A clipped destination: CopyBits clips, the engine does not.
      RgnHandle vis = d.GetColorPort()->visRgn;
      Rect visBox, inside;
      GetRegionBounds(vis, &visBox);
      if (!IsRegionRectangular(vis) || !SectRect(&dstRect, &visBox, &inside) ||
          !MacEqualRect(&inside, &dstRect))
        toolbox = true;
    }
  }
  if (toolbox) {
    ToolboxCopy(self, dest, srcRect, dstRect, CopyModeToQDMode(mode), maskRgn);
    return;
  }
  if (engine == nullptr) engine = CopyWithoutEngine;
  engine(self, dest, srcRect, dstRect, mode, mode == kCopyModeTransparent ? 200 : 201);
}

void GraphicPort::CopyBitsTo(const GrPortPtr& dest, const Rect& dstRect, CopyMode mode,
                             RgnHandle maskRgn) {
  if (IsEmptyRect(dstRect)) return;
  GrPortPtr self(this);
  if (dest.IsEmpty()) ThrowLException(kNilPointerError);
  ToolboxCopy(self, dest, mBounds, dstRect, CopyModeToQDMode(mode), maskRgn);
}

void GraphicPort::CopyMaskTo(const GrPortPtr& mask, const GrPortPtr& dest, const Rect& srcRect,
                             const Rect& maskRect, const Rect& dstRect) {
  if (IsEmptyRect(srcRect) || IsEmptyRect(dstRect)) return;
  GrPortPtr self(this);
  if (dest.IsEmpty() || mask.IsEmpty()) ThrowLException(kNilPointerError);
  StLockPxls srcLock(self, kLockRead, kLockWait);
  StLockPxls maskLock(mask, kLockRead, kLockWait);
  StPortChange change(dest, kLockWrite);
  ::CopyMask(srcLock.GetBitMap(), maskLock.GetBitMap(), change.GetBitMap(), &srcRect, &maskRect,
             &dstRect);
}

void GraphicPort::InvertRegionOnScreen(RgnHandle rgn) {
  GrPortPtr self(this);
  StPortChange change(self, kLockWrite);
  void* window = mColorPort ? GetPortNativeWindow(mColorPort) : nullptr;
  if (mXorFlag == 1 && window != nullptr &&
      GetNativePortBridge().InvertOutlineOnWindow(window, *this, rgn))
    return;
  MacFrameRgn(rgn);
}

PicHandle GraphicPort::MakePicture(const Rect* rect) {
  Rect r = rect ? *rect : mBounds;
  GrPortPtr self(this);
  StPortChange change(self, kLockRead);
  UInt32 changeCount = mChangeCount;
  PicHandle picture = OpenPicture(&r);
  if (picture == nullptr) ThrowLException(memFullErr);
  mRecordingPicture = 1;
  try {
    CopyTo(self, r, r, kCopyModeCopy, nullptr);
  } catch (...) {
    mRecordingPicture = 0;
    ClosePicture();
    KillPicture(picture);
    mChangeCount = changeCount;
    throw;
  }
  mRecordingPicture = 0;
  ClosePicture();
  // Recording reads the pixels; it is not a change of them.
  mChangeCount = changeCount;
  return picture;
}
