/*
 * Repairs pixels that match a box of colours around a chosen dirt colour, giving them the mean of
 * the clean pixels in a square window around them. RunDirtRemovalCommand checks the clip, posts
 * the undo action and runs one of two iterators, whose ApplyToFrame copies the frame and has a
 * repair routine read that copy. The blend variant repairs each dirty pixel it examines; the
 * previous-frame variant skips those that are also dirty in the frame before. ComputeDirtPreview
 * applies the same repairs to a single frame without an iterator.
 */
#include "imageops/filters/DirtRemoval.h"

#include <algorithm>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/masks/MaskOps.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {

constexpr SInt32 kTitleBlend = 131, kTitlePrevious = 133;  // "Remove Dirt"

// The repair loops use one (x, y) for all three ports and step 4 bytes per pixel, so depth and
// size must match the test port's. The origins of the bounds may differ, as the coordinates are
// port-relative.
void CheckLayout(const GrPortPtr& a, const GrPortPtr& b, const char* which) {
  if (a->GetPixelDepth() != 32 || b->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "dirt removal: {} port of {} bits, 32 needed", which,
                    b->GetPixelDepth());
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
    ThrowLException(kGenericError, "dirt removal: {} port of {} x {}, {} x {} needed", which,
                    b->GetWidth(), b->GetHeight(), a->GetWidth(), a->GetHeight());
}

// The examined rectangle in port-relative pixels: the area less the border of the radius.
struct Span {
  SInt32 left, top, right, bottom;  // right and bottom exclusive
  // A radius of half the width or height, or more, leaves nothing: width 5 with radius 3 gives
  // left 3 and right 2.
  bool Empty() const { return left >= right || top >= bottom; }
};
// The border keeps each window inside the port: at 720 x 486 with r = 2, x runs from 2 to 717 and
// y from 2 to 483. An area limits the window centres, not the windows, which may still read pixels
// around it.
Span ExaminedSpan(const GrPortPtr& port, SInt32 r, const Rect* area) {
  const Rect& b = port->Bounds();
  Span s{r, r, port->GetWidth() - r, port->GetHeight() - r};
  if (area != nullptr) {
    s.left = std::max<SInt32>(s.left, area->left - b.left);
    s.top = std::max<SInt32>(s.top, area->top - b.top);
    s.right = std::min<SInt32>(s.right, area->right - b.left);
    s.bottom = std::min<SInt32>(s.bottom, area->bottom - b.top);
  }
  return s;
}

// A locked 32-bit port: its pixel (x, y).
struct Pixels {
  UInt8* base;
  SInt32 rowBytes;
  UInt8* At(SInt32 x, SInt32 y) const { return base + ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4; }
};
// The address is good while the lock is held, so the lock must outlive the returned Pixels.
Pixels PixelsOf(StLockPxls& lock, const GrPortPtr& port) {
  return Pixels{reinterpret_cast<UInt8*>(lock.GetBaseAddr()), port->GetRowBytes()};
}

// Sums red, green and blue of `from` over the window's places where `test` is clean.
struct WindowMean {
  UInt32 sum[3] = {0, 0, 0};
  UInt32 count = 0;
};
// The window is 2r + 1 pixels square, 25 places for r = 2. The two ports are stepped together, so
// one can decide which places are clean while the other supplies the colours. A count of 0 means
// that no place was clean.
WindowMean CleanMean(const Pixels& test, const Pixels& from, SInt32 x, SInt32 y, SInt32 r,
                     const DirtBox& box) {
  WindowMean m;
  for (SInt32 wy = y - r; wy <= y + r; ++wy) {
    const UInt8* t = test.At(x - r, wy);
    const UInt8* f = from.At(x - r, wy);
    for (SInt32 wx = -r; wx <= r; ++wx, t += 4, f += 4) {
      if (IsDirt(t, box)) continue;
      // The pixel bytes run blue, green, red, while the sums and the box run red, green, blue.
      m.sum[0] += f[2];
      m.sum[1] += f[1];
      m.sum[2] += f[0];
      ++m.count;
    }
  }
  return m;
}

// The count must be above 0, as it is the divisor. The division truncates, so 34 / 3 gives 11, and
// the pixel's fourth byte keeps its value.
void WriteMean(UInt8* pixel, const WindowMean& m) {
  pixel[2] = UInt8(m.sum[0] / m.count);
  pixel[1] = UInt8(m.sum[1] / m.count);
  pixel[0] = UInt8(m.sum[2] / m.count);
}

}  // namespace

DirtBox MakeDirtBox(const DirtColour& colour, SInt32 tolerance) {
  DirtBox box;
  const SInt32 c[3] = {colour.red, colour.green, colour.blue};
  for (int k = 0; k < 3; ++k) {
    // Clamped before the cast: red 250 with tolerance 20 gives 230 to 255, where a bare cast would
    // turn 270 into 14.
    box.lo[k] = UInt8(std::clamp<SInt32>(c[k] - tolerance, 0, 255));
    box.hi[k] = UInt8(std::clamp<SInt32>(c[k] + tolerance, 0, 255));
  }
  return box;
}

// test decides which pixels are dirt and second supplies their new colours. Clean pixels and the
// border are not written, so destination must already hold the picture. It must not be the port
// that is read, or repaired pixels would count in later windows.
void RepairDirtBlend32(const GrPortPtr& test, const GrPortPtr& second, const GrPortPtr& destination,
                       SInt32 radius, SInt32 tolerance, const DirtColour& colour,
                       const Rect* area) {
  CheckLayout(test, second, "second");
  CheckLayout(test, destination, "destination");
  const Span s = ExaminedSpan(test, std::max<SInt32>(radius, 0), area);
  if (s.Empty()) return;
  const DirtBox box = MakeDirtBox(colour, tolerance);
  StLockPxls a(test, kLockRead, kLockWait), c(second, kLockRead, kLockWait);
  StLockPxls d(destination, kLockWrite, kLockWait);
  const Pixels pa = PixelsOf(a, test), pc = PixelsOf(c, second), pd = PixelsOf(d, destination);
  for (SInt32 y = s.top; y < s.bottom; ++y)
    for (SInt32 x = s.left; x < s.right; ++x) {
      if (!IsDirt(pa.At(x, y), box)) continue;
      const WindowMean m = CleanMean(pa, pc, x, y, radius, box);
      UInt8* out = pd.At(x, y);
      if (m.count > 0) {
        WriteMean(out, m);
      } else {
        // No clean place in the window, so the pixel of second at the same position is taken. With
        // radius 0 this happens for each dirty pixel, the window being that pixel alone.
        const UInt8* own = pc.At(x, y);
        out[0] = own[0], out[1] = own[1], out[2] = own[2];
      }
    }
}

void RepairDirtPrevious32(const GrPortPtr& test, const GrPortPtr& second,
                          const GrPortPtr& destination, SInt32 radius, SInt32 tolerance,
                          const DirtColour& colour) {
  CheckLayout(test, second, "previous frame's");
  CheckLayout(test, destination, "destination");
  const Span s = ExaminedSpan(test, std::max<SInt32>(radius, 0), nullptr);
  if (s.Empty()) return;
  const DirtBox box = MakeDirtBox(colour, tolerance);
  StLockPxls a(test, kLockRead, kLockWait), c(second, kLockRead, kLockWait);
  StLockPxls d(destination, kLockWrite, kLockWait);
  const Pixels pa = PixelsOf(a, test), pc = PixelsOf(c, second), pd = PixelsOf(d, destination);
  for (SInt32 y = s.top; y < s.bottom; ++y)
    for (SInt32 x = s.left; x < s.right; ++x) {
      // Dirt at the same place in the previous frame is taken as part of the picture and kept. If
      // both ports are the same, the two tests agree and nothing is repaired.
      if (!IsDirt(pa.At(x, y), box) || IsDirt(pc.At(x, y), box)) continue;
      // The colours come from the current frame; the previous one serves just for the test above.
      // A window without clean pixels leaves the pixel as it is.
      const WindowMean m = CleanMean(pa, pa, x, y, radius, box);
      if (m.count > 0) WriteMean(pd.At(x, y), m);
    }
}

Specklelift2Iter::Specklelift2Iter(FilmCanvas* canvas, SInt32 radius, SInt32 tolerance,
                                   const DirtColour& colour)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleBlend), true),
      mRadius(radius),
      mTolerance(tolerance),
      mColour(colour) {
  GetClip();  // 'nilP' without one
}

SInt16 Specklelift2Iter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  // Made on the first frame and reused for the later ones.
  if (!mCopy) mCopy = GetClip().NewFramePort(0);
  if (!mCopy) ThrowLException(kNilPointerError, "dirt removal: no copy of the frame");
  // The repair reads an unchanged copy, so no repaired pixel counts for its neighbours.
  CopyGrPort(frame, mCopy);
  if (!mask) {
    RepairDirtBlend32(mCopy, mCopy, frame, mRadius, mTolerance, mColour);
    return 0;
  }
  if (!mRepaired) mRepaired = GetClip().NewFramePort(0);
  if (!mRepaired) ThrowLException(kNilPointerError, "dirt removal: no work port");
  // Limits the examined pixels to the mask's bounds; the mask itself is applied further down.
  const Rect area = GetMaskBounds(mask, 254);
  // The repair writes dirty pixels alone, so the work port has to start as the whole frame, or the
  // masked step would bring in pixels left from an earlier frame.
  CopyGrPort(frame, mRepaired);
  RepairDirtBlend32(mCopy, mCopy, mRepaired, mRadius, mTolerance, mColour, &area);
  ApplyFilterThroughMask(mRepaired, mask, frame, &area, &area, &area);
  return 0;
}

Specklelift3Iter::Specklelift3Iter(FilmCanvas* canvas, SInt32 radius, SInt32 tolerance,
                                   const DirtColour& colour)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitlePrevious), false),
      mRadius(radius),
      mTolerance(tolerance),
      mColour(colour) {}

SInt16 Specklelift3Iter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                      const GrPortPtr&) {
  if (!mCopy) mCopy = GetClip().NewFramePort(0);
  if (!mCopy) ThrowLException(kNilPointerError, "dirt removal: no copy of the frame");
  Clip& clip = GetClip();
  // Clamped to the clip's frames, not to the in/out range, so the first frame of a range can still
  // be compared with the one before it. The clip's own first frame gets itself, and so stays
  // unchanged.
  const GrPortPtr previous = clip.GetFrame(clip.GetFrameRange().Clamp(frameNumber - 1));
  if (!previous) ThrowLException(kNilPointerError, "dirt removal: no frame {}", frameNumber - 1);
  CopyGrPort(frame, mCopy);
  // When the previous frame is the frame itself, the copy stands in, so one port is not locked for
  // reading and writing at once.
  RepairDirtPrevious32(mCopy, previous.Get() == frame.Get() ? mCopy : previous, frame, mRadius,
                       mTolerance, mColour);
  return 0;
}

SInt16 RunDirtRemovalCommand(FilmCanvas& canvas, SInt32 radius, SInt32 tolerance,
                             const DirtColour& colour, bool previous) {
  // A radius of 0 or less ends the command before the clip is looked at, with no undo action
  // posted.
  if (radius <= 0) return 0;
  Clip* clip = canvas.GetClip();
  if (clip == nullptr) ThrowLException(kNilPointerError, "dirt removal: no clip");
  if (PixelFormatDepth(clip->GetPixelFormat()) != 32)
    ThrowLException(kGenericError, "dirt removal: a clip of {} bits, 32 needed",
                    PixelFormatDepth(clip->GetPixelFormat()));
  // Posted after the checks, so a refused clip leaves no undo action, and before the iterator
  // changes a frame.
  PostUndoFilmAction(canvas, kFilmUndoRemoveDirt);
  if (previous) {
    Specklelift3Iter iter(&canvas, radius, tolerance, colour);
    return iter.Run();
  }
  Specklelift2Iter iter(&canvas, radius, tolerance, colour);
  return iter.Run();
}

// Changes frame in place, reading from a copy with the same bounds and pixel format. previousFrame
// is read just when previous is set; if it is the frame itself, the copy is compared with itself
// and nothing changes.
void ComputeDirtPreview(const GrPortPtr& frame, const GrPortPtr& previousFrame, SInt32 radius,
                        SInt32 tolerance, const DirtColour& colour, bool previous) {
  if (radius <= 0) return;
  GrPortPtr copy;
  GraphicPort::NewOffscreen(copy, frame->Bounds(), frame->GetPixelFormat(), 0, 0);
  if (!copy) ThrowLException(kNilPointerError, "dirt preview: no copy of the frame");
  CopyGrPort(frame, copy);
  if (previous)
    RepairDirtPrevious32(copy, previousFrame.Get() == frame.Get() ? copy : previousFrame, frame,
                         radius, tolerance, colour);
  else
    RepairDirtBlend32(copy, copy, frame, radius, tolerance, colour);
}

}  // namespace imageops
