/*
 * Copies channels between two runs of frames, pair by pair and row by row. DuplicateFrames checks
 * a pair, locks its pixels, hands the rows to DuplicateCopyRow and then announces the written
 * frame. Nothing is rolled back on failure: frames written before a throw stay changed and
 * announced.
 */
#include "viewers/clip/DuplicateCopy.h"

#include "graphics/StLockPxls.h"
#include "pixel/common/PixelFormats.h"
#include "platform/classlib/LException.h"

namespace {

using pixel::Bgra32;
using pixel::Px;

// Returns a reference into p, so it serves reading and writing alike. RGB would fall through to
// alpha here, so callers must handle that item first.
uint32_t& Channel(Px& p, SInt32 item) {
  switch (item) {
    case kDuplicateRed:
      return p.r;
    case kDuplicateGreen:
      return p.g;
    case kDuplicateBlue:
      return p.b;
    default:
      return p.a;
  }
}

}  // namespace

void DuplicateCopyRow(const uint8_t* source, uint8_t* destination, size_t pixels, SInt32 sourceItem,
                      SInt32 destinationItem) {
  for (size_t i = 0; i < pixels; ++i, source += Bgra32::kSize, destination += Bgra32::kSize) {
    Px s = pixel::LoadPx<Bgra32>(source);
    Px d = pixel::LoadPx<Bgra32>(destination);
    if (sourceItem == kDuplicateRGB && destinationItem == kDuplicateRGB) {
      d.r = s.r;
      d.g = s.g;
      d.b = s.b;
    } else if (sourceItem == kDuplicateRGB) {
      // Integer division drops the remainder: 10, 20 and 25 give 55 / 3 = 18.
      Channel(d, destinationItem) = (s.r + s.g + s.b) / 3;
    } else if (destinationItem == kDuplicateRGB) {
      d.r = d.g = d.b = Channel(s, sourceItem);
    } else {
      Channel(d, destinationItem) = Channel(s, sourceItem);
    }
    pixel::StorePx<Bgra32>(destination, d);
  }
}

SInt32 DuplicateFrames(Clip& source, SInt32 sourceStart, Clip& destination, SInt32 destinationStart,
                       SInt32 span, SInt32 sourceItem, SInt32 destinationItem) {
  SInt32 copied = 0;
  // The bound is inclusive: span 0 copies one frame, a negative span none. Within one film, RGB to
  // RGB from 0 to 1 with span 2 leaves frame 0's colours in frames 1, 2 and 3.
  for (SInt32 k = 0; k <= span; ++k) {
    GrPortPtr from = source.GetFrame(sourceStart + k);
    GrPortPtr to = destination.GetFrame(destinationStart + k);
    ThrowIfNil(from.Get());
    ThrowIfNil(to.Get());
    if (from->GetWidth() != to->GetWidth() || from->GetHeight() != to->GetHeight())
      ThrowLException(kGenericError, "duplicate: frame {} is {} x {}, frame {} {} x {}",
                      sourceStart + k, from->GetWidth(), from->GetHeight(), destinationStart + k,
                      to->GetWidth(), to->GetHeight());
    {
      StLockPxls read(from, kLockRead, kLockWait);
      StLockPxls write(to, kLockWrite, kLockWait);
      const auto* s = reinterpret_cast<const uint8_t*>(read.GetBaseAddr());
      auto* d = reinterpret_cast<uint8_t*>(write.GetBaseAddr());
      for (SInt32 v = 0; v < to->GetHeight(); ++v)
        DuplicateCopyRow(s + ptrdiff_t(v) * from->GetRowBytes(),
                         d + ptrdiff_t(v) * to->GetRowBytes(), size_t(to->GetWidth()), sourceItem,
                         destinationItem);
    }
    // The block above has released both locks, and the count rises before the broadcast, so
    // listeners meet finished pixels and a new count.
    to->SetChangeCount(to->GetChangeCount() + 1);
    Rect b;
    destination.ProxyToFullRect(to->Bounds(), b);
    ClipChangedArea area{
        b.left, b.top, b.right, b.bottom, destinationStart + k, destinationStart + k};
    destination.BroadcastMessage(msg_ClipFramesChanged, &area);
    ++copied;
  }
  return copied;
}
