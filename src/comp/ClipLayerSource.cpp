#include "comp/ClipLayerSource.h"

#include <cstddef>
#include <cstring>

#include "graphics/StLockPxls.h"

// Input nodes hear the clip's own message.
static_assert(MessageT(msg_SourceFrameShown) == MessageT(msg_ClipFollowFrame));
static_assert(MessageT(msg_SourceFramesChanged) == MessageT(msg_ClipFramesChanged));
static_assert(sizeof(SourceFramesChanged) == sizeof(ClipChangedArea) &&
              offsetof(SourceFramesChanged, lastFrame) == offsetof(ClipChangedArea, lastFrame));

SInt32 ClipLayerSource::GetFrameCount() const {
  const ClipFrameRange& range = mClip.GetFrameRange();
  return range.empty || range.last < range.first ? 0 : range.last - range.first + 1;
}

void ClipLayerSource::GetFrameSize(SInt32* width, SInt32* height) const {
  const Rect& r = mClip.GetFrameBounds();
  *width = r.right > r.left ? r.right - r.left : 0;
  *height = r.bottom > r.top ? r.bottom - r.top : 0;
}

CompFramePtr ClipLayerSource::GetClipFrame(SInt32 frame) {
  if (frame < 0 || frame >= GetFrameCount()) return nullptr;
  const PixelFormat format = mClip.GetPixelFormat();
  if (format != kPixelFormatBGRA && format != kPixelFormatARGB) return nullptr;
  GrPortPtr port = mClip.GetFrame(mClip.GetFrameRange().first + frame);
  if (!port) return nullptr;
  SInt32 width = 0, height = 0;
  GetFrameSize(&width, &height);
  const Rect& bounds = port->Bounds();
  width = std::min<SInt32>(width, bounds.right - bounds.left);
  height = std::min<SInt32>(height, bounds.bottom - bounds.top);
  auto out = std::make_shared<CompFrame>(Rect{0, 0, SInt16(height), SInt16(width)});
  StPxlAccess<UInt32> pixels(port, kLockRead);
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* row = reinterpret_cast<const UInt8*>(pixels.Row(bounds.top + y));
    UInt8* to = out->Pixel(0, y);
    if (format == kPixelFormatBGRA) {
      std::memcpy(to, row, size_t(width) * 4);
    } else {
      for (SInt32 x = 0; x < width; ++x, row += 4, to += 4) {
        to[0] = row[3];
        to[1] = row[2];
        to[2] = row[1];
        to[3] = row[0];
      }
    }
  }
  return out;
}
