/*
 * Moves brush tip pixels between 'BGRA' ports and the FX engine, and turns PICT file bytes into
 * such ports. Loading goes from file bytes to a picture handle, then to a port, then to the
 * engine's tip; the caller joins these steps and holds the handle between them. Bad picture data
 * comes back as a null or empty result with words in why, while a port of the wrong format or one
 * that cannot be made throws.
 */
#include "paint/fxbrush/FXPatternPorts.h"

#include <cstring>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

// The map borrows the lock's base address, so it must not be used once the lock is gone.
FXPixelMap FXPixelMapOfPort(StLockPxls& lock, const GrPortPtr& port, int32_t alphaMode) {
  FXPixelMap map;
  map.rowBytes = port->GetRowBytes();
  map.pixels = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  map.alphaMode = alphaMode;
  return map;
}

void SetFXBrushTipFromPort(int32_t end, const GrPortPtr& port, bool useAlpha) {
  if (port->GetPixelFormat() != kPixelFormatBGRA)
    ThrowLException(kGenericError, "FX brush tip: port format {}, only 'BGRA' taken",
                    SInt32(port->GetPixelFormat()));
  StLockPxls lock(port, kLockRead, kLockWait);
  const FXPixelMap map = FXPixelMapOfPort(lock, port, useAlpha ? 1 : 0);
  const FXRect area{0, 0, port->GetWidth(), port->GetHeight()};
  if (FXEngineSetPattern(&map, &area, end) != kFXResultOk) ThrowLException(kNilPointerError);
}

void GetFXBrushTipPort(int32_t end, GrPortPtr& out) {
  if (!out.IsEmpty()) ThrowLException(kGenericError, "FX brush tip: the port to fill is not empty");
  int32_t width = 0, height = 0;
  FXEngineGetPatternSize(&width, &height, end);
  // Rect is top, left, bottom, right: a tip 30 wide and 20 high gives {0, 0, 20, 30}.
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  GraphicPort::NewOffscreen(out, bounds, kPixelFormatBGRA, 0, 1);
  if (out.IsEmpty()) ThrowLException(kNilPointerError);
  StLockPxls lock(out, kLockWrite, kLockWait);
  Ptr base = lock.GetBaseAddr();
  // Cleared row by row at the port's own stride, which need not equal width * 4.
  for (int32_t v = 0; v < height; ++v)
    std::memset(base + ptrdiff_t(v) * out->GetRowBytes(), 0, size_t(width) * 4);
  FXPixelMap map = FXPixelMapOfPort(lock, out, 1);
  const FXRect area{0, 0, width, height};
  FXEngineCopyPattern(&map, &area, end);
}

PicHandle FXPatternPictureFromFileBytes(const UInt8* bytes, size_t size, ErrorText& why,
                                        bool& tooShort) {
  // Set on both outcomes, so the caller can tell a damaged file from a failed allocation, which
  // also returns null.
  tooShort = size < kFXPatternLeastFileSize;
  if (tooShort) {
    why = ErrorText("PICT file: {} bytes, at least {} allowed", size, kFXPatternLeastFileSize);
    return nullptr;
  }
  // Cannot wrap, since shorter files have returned: 522 bytes leave a picture of 10, just the size
  // word and frame.
  const size_t count = size - kPictFileHeaderSize;
  if (count > size_t(INT32_MAX)) {
    why = ErrorText("PICT file: picture of {} bytes, at most {} allowed", count, INT32_MAX);
    return nullptr;
  }
  Handle h = NewHandle(Size(count));
  if (h == nullptr) {
    why = ErrorText("PICT file: no memory for a picture of {} bytes", count);
    return nullptr;
  }
  std::memcpy(*h, bytes + kPictFileHeaderSize, count);
  return reinterpret_cast<PicHandle>(h);
}

// The picture is only read here; disposing of it stays with the caller.
GrPortPtr FXPatternPortFromPicture(PicHandle picture, ErrorText& why) {
  Rect frame{0, 0, 0, 0};
  if (picture == nullptr || GetPictureFrame(picture, &frame) != noErr) {
    why = ErrorText("FX pattern: picture of fewer than 10 bytes");
    return GrPortPtr();
  }
  // Widened before subtracting: a frame from -30000 to 30000 is 60000 wide, which 16 bits cannot
  // hold.
  const SInt32 width = SInt32(frame.right) - frame.left, height = SInt32(frame.bottom) - frame.top;
  if (width < 1 || height < 1 || width > kFXPatternMaxSide || height > kFXPatternMaxSide) {
    why = ErrorText("FX pattern: picture frame {} x {}, 1 to {} pixels a side allowed", width,
                    height, kFXPatternMaxSide);
    return GrPortPtr();
  }
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, frame, kPixelFormatBGRA, 0, 1);
  if (port.IsEmpty()) ThrowLException(kNilPointerError);
  {
    // A world from the reuse pool holds someone else's pixels; the picture's alpha must be its own.
    StLockPxls lock(port, kLockWrite, kLockWait);
    Ptr base = lock.GetBaseAddr();
    for (SInt32 v = 0; v < height; ++v)
      std::memset(base + ptrdiff_t(v) * port->GetRowBytes(), 0, size_t(width) * 4);
  }
  port->DrawPicture(picture, frame);
  // DrawPicture returns nothing, so a malformed drawing shows only in QDError, and the partly
  // drawn port is dropped.
  if (QDError() != noErr) {
    why = ErrorText("FX pattern: {}", PictErrorText());
    return GrPortPtr();
  }
  return port;
}
