/*
 * Builds selection masks, lifts the pixels under them, and lays those pixels down again by working
 * on the bytes of locked ports. Floating pixels reach a frame along one of two paths chosen by
 * mByAlpha: row operations weighted by the mask, or a blit weighted by the pixels' own alpha. Both
 * paths cut their rectangles to the ports, so a floating selection may hang partly or wholly off
 * the frame. While it floats, its mask stays where it was lifted and lookups allow for the offset;
 * Drop shifts the mask once, after the pixels are written.
 */
#include "paint/select/CanvasSelection.h"

#include <algorithm>
#include <cstring>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "pixel/imageops/ImageOpRows.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"

using imageops::ImageOp;

namespace {

// Keeps a port locked for as long as it lives, so pointers taken from At must not outlast it. At
// subtracts the origin of the bounds: in a 32-bit port whose left is 10, h 15 lies 20 bytes into
// its row.
struct Plane {
  Plane(const GrPortPtr& port, SInt32 mode) : lock(port, mode, kLockWait) {
    base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    rowBytes = port->GetRowBytes();
    bounds = port->Bounds();
    pixelBytes = port->GetPixelDepth() / 8;
  }
  // A point of the port's coordinates.
  UInt8* At(SInt32 h, SInt32 v) const {
    return base + ptrdiff_t(v - bounds.top) * rowBytes + ptrdiff_t(h - bounds.left) * pixelBytes;
  }
  StLockPxls lock;
  UInt8* base = nullptr;
  SInt32 rowBytes = 0;
  Rect bounds{};
  SInt32 pixelBytes = 0;
};

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Intersection(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  // Rectangles that do not meet would give inverted edges; they become all zero, so a caller can
  // pass the answer on as an empty rectangle.
  return IsEmpty(r) ? Rect{0, 0, 0, 0} : r;
}

Rect Grown(const Rect& r, SInt16 by) {
  return Rect{SInt16(r.top - by), SInt16(r.left - by), SInt16(r.bottom + by), SInt16(r.right + by)};
}

Rect Moved(const Rect& r, SInt32 dh, SInt32 dv) {
  return Rect{SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom + dv), SInt16(r.right + dh)};
}

// One row operation over rectangles of one size in a source, a mask and a destination (the mask
// and source may be the same rectangle of other ports): the area is cut so that every rectangle
// lies within its own port, the cut on each side the largest any of them needs.
void RunThroughMask(ImageOp op, const GrPortPtr& source, const Rect& sourceRect,
                    const GrPortPtr& mask, const Rect& maskRect, const GrPortPtr& destination,
                    const Rect& destinationRect, const imageops::ImageOpParams& params) {
  const GrPortPtr* ports[3] = {&source, &mask, &destination};
  const Rect* rects[3] = {&sourceRect, &maskRect, &destinationRect};
  // The cuts start at 0 so that a rectangle well inside its port cannot give a negative one and
  // widen the area. A destination starting 5 pixels left of its port gives cutL 5, and source and
  // mask then also start 5 pixels in, which keeps the three aligned.
  SInt32 cutL = 0, cutT = 0, cutR = 0, cutB = 0;
  for (int i = 0; i < 3; ++i) {
    const Rect b = (*ports[i])->Bounds();
    cutL = std::max(cutL, SInt32(b.left) - rects[i]->left);
    cutT = std::max(cutT, SInt32(b.top) - rects[i]->top);
    // The right and bottom edges are reckoned from the destination's size, so only the top-left
    // corners of the source and mask rectangles count.
    cutR = std::max(
        cutR, SInt32(rects[i]->left) + destinationRect.right - destinationRect.left - b.right);
    cutB = std::max(
        cutB, SInt32(rects[i]->top) + destinationRect.bottom - destinationRect.top - b.bottom);
  }
  const SInt32 width = SInt32(destinationRect.right) - destinationRect.left - cutL - cutR;
  const SInt32 height = SInt32(destinationRect.bottom) - destinationRect.top - cutT - cutB;
  if (width < 1 || height < 1) return;
  // FillThroughMask and Float pass the frame as both source and destination. It is then locked
  // once, for writing, and the source pointer comes from that same lock.
  const bool inPlace = source.Get() == destination.Get();
  Plane d(destination, kLockWrite), m(mask, kLockRead);
  std::unique_ptr<Plane> s;
  if (!inPlace) s = std::make_unique<Plane>(source, kLockRead);
  const Plane& sp = inPlace ? d : *s;
  imageops::ImageOpPlanes planes;
  planes.source = sp.At(sourceRect.left + cutL, sourceRect.top + cutT);
  planes.sourceStride = sp.rowBytes;
  planes.destination = d.At(destinationRect.left + cutL, destinationRect.top + cutT);
  planes.destinationStride = d.rowBytes;
  planes.matte = m.At(maskRect.left + cutL, maskRect.top + cutT);
  planes.matteStride = m.rowBytes;
  planes.width = width;
  imageops::RunImageOpRows(op, planes, 0, height, params);
}

// The transform blit's operation that lays floating pixels on by their alpha.
constexpr CompositeOp kFloatingByAlpha = 200;

// Pixels from a rectangle of one port laid on a rectangle of the same size of another by their
// alpha, both cut by the same amount on each side so that each lies within its port.
void LayByAlpha(const GrPortPtr& source, const Rect& from, const GrPortPtr& destination,
                const Rect& to) {
  const Rect s = source->Bounds(), d = destination->Bounds();
  // With a destination 100 wide, a rectangle running from 90 to 110 gives cutR 10, and the source
  // loses its last ten columns too. Cutting one side alone would shift the picture or leave the
  // two sizes unequal.
  const SInt32 cutL = std::max({0, s.left - from.left, d.left - to.left});
  const SInt32 cutT = std::max({0, s.top - from.top, d.top - to.top});
  const SInt32 cutR = std::max({0, from.right - s.right, to.right - d.right});
  const SInt32 cutB = std::max({0, from.bottom - s.bottom, to.bottom - d.bottom});
  const Rect a{SInt16(from.top + cutT), SInt16(from.left + cutL), SInt16(from.bottom - cutB),
               SInt16(from.right - cutR)};
  const Rect b{SInt16(to.top + cutT), SInt16(to.left + cutL), SInt16(to.bottom - cutB),
               SInt16(to.right - cutR)};
  // Both rectangles start at one size and lose the same cuts, so testing one covers the other. One
  // pushed wholly off its port comes out inverted here and nothing is drawn.
  if (a.right <= a.left || a.bottom <= a.top) return;
  TransformBlit(source, destination, &a, &b, 0, kFloatingByAlpha);
}

void RequireFrame(const GrPortPtr& frame, const GrPortPtr& mask) {
  if (!frame) ThrowLException(kNilPointerError, "canvas selection: no frame");
  if (frame->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "canvas selection: frame of {} bits, 32 needed",
                    frame->GetPixelDepth());
  // Only the sizes are compared, not the origins. The loops that walk frame and mask together with
  // one row and column index depend on this match. Compose passes its work port here for the same
  // test.
  if (mask && (frame->GetWidth() != mask->GetWidth() || frame->GetHeight() != mask->GetHeight()))
    ThrowLException(kGenericError, "canvas selection: frame {} x {}, mask {} x {}",
                    frame->GetWidth(), frame->GetHeight(), mask->GetWidth(), mask->GetHeight());
}

}  // namespace

GrPortPtr NewSelectionMask(const Rect& bounds, UInt8 fill) {
  GrPortPtr mask;
  GraphicPort::NewOffscreen(mask, bounds, kPixelFormatGrey, 0, 0);
  // This test has to come before the fill, which asks the port for its bounds.
  ThrowIfNil(mask.Get());
  FillMaskRect(mask, bounds, fill);
  return mask;
}

void FillMaskRect(const GrPortPtr& mask, const Rect& r, UInt8 value) {
  const Rect cut = Intersection(r, mask->Bounds());
  if (IsEmpty(cut)) return;
  Plane m(mask, kLockWrite);
  for (SInt32 v = cut.top; v < cut.bottom; ++v)
    std::memset(m.At(cut.left, v), value, size_t(cut.right - cut.left));
}

UInt8 MaskValueAt(const GrPortPtr& mask, SInt32 h, SInt32 v) {
  const Rect b = mask->Bounds();
  if (h < b.left || h >= b.right || v < b.top || v >= b.bottom) return 255;
  // The lock is taken for this one pixel; code that reads many should hold a Plane across its
  // loop, as SelectedBounds does.
  Plane m(mask, kLockRead);
  return *m.At(h, v);
}

Rect SelectedBounds(const GrPortPtr& mask) {
  Plane m(mask, kLockRead);
  const Rect b = mask->Bounds();
  // The edges start inverted, left at the far right and so on, so the first selected pixel sets
  // all four, and a mask without one still has right <= left at the end.
  SInt32 left = b.right, right = b.left, top = b.bottom, bottom = b.top;
  for (SInt32 v = b.top; v < b.bottom; ++v) {
    const UInt8* row = m.At(b.left, v);
    const SInt32 width = SInt32(b.right) - b.left;
    SInt32 first = 0;
    while (first < width && row[first] == 255) ++first;
    // Skipping rows without a selected pixel is also what lets the scan from the right go without
    // a bounds test: it stops at first at the latest. A row of 255, 255, 10, 0, 255 gives first 2
    // and last 3, so left 2 and an exclusive right of 4 when the bounds start at 0.
    if (first == width) continue;
    SInt32 last = width - 1;
    while (row[last] == 255) --last;
    left = std::min(left, b.left + first);
    right = std::max(right, b.left + last + 1);
    top = std::min(top, v);
    bottom = std::max(bottom, v + 1);
  }
  if (right <= left) return Rect{0, 0, 0, 0};
  return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

void ShiftMask(const GrPortPtr& mask, SInt32 dh, SInt32 dv) {
  if (dh == 0 && dv == 0) return;
  Plane m(mask, kLockWrite);
  const Rect b = mask->Bounds();
  const SInt32 width = SInt32(b.right) - b.left, height = SInt32(b.bottom) - b.top;
  // Rows in the order that reads each one before it is overwritten.
  for (SInt32 i = 0; i < height; ++i) {
    // With dv 2 and ten rows, row 9 takes row 7 first, then row 8 takes row 6, so a source row is
    // still unshifted when it is read. A negative dv needs the opposite order.
    const SInt32 y = dv > 0 ? height - 1 - i : i;
    UInt8* row = m.base + ptrdiff_t(y) * m.rowBytes;
    const SInt32 from = y - dv;
    // Rows whose source lies off the mask read as outside. The test on dh also keeps n above zero
    // below, where a negative count would turn into a huge size_t.
    if (from < 0 || from >= height || dh <= -width || dh >= width) {
      std::memset(row, 255, size_t(width));
      continue;
    }
    const UInt8* src = m.base + ptrdiff_t(from) * m.rowBytes;
    const SInt32 n = width - std::abs(dh);
    // When dv is 0, source and destination are the same row, hence memmove, and hence the fill
    // after the move: filling first would overwrite bytes still to be read.
    if (dh >= 0) {
      std::memmove(row + dh, src, size_t(n));
      std::memset(row, 255, size_t(dh));
    } else {
      std::memmove(row, src - dh, size_t(n));
      std::memset(row + n, 255, size_t(-dh));
    }
  }
}

void FillThroughMask(const GrPortPtr& frame, const GrPortPtr& mask, const UInt8 colour[4]) {
  RequireFrame(frame, mask);
  // No mask means the whole frame at full strength, so a temporary mask of zeros lets both cases
  // take the same path.
  const GrPortPtr shape = mask ? mask : NewSelectionMask(frame->Bounds(), 0);
  imageops::ImageOpParams params;
  std::copy(colour, colour + 4, params.colour);
  RunThroughMask(ImageOp::kClearMatte32, frame, frame->Bounds(), shape, shape->Bounds(), frame,
                 frame->Bounds(), params);
}

GrPortPtr CopyOfPort(const GrPortPtr& port) {
  GrPortPtr copy;
  GraphicPort::NewOffscreen(copy, port->Bounds(), port->GetPixelFormat(), port->GetColorTableID(),
                            0);
  ThrowIfNil(copy.Get());
  Plane s(port, kLockRead), d(copy, kLockWrite);
  // Only the bytes of the pixels are copied, and each port is stepped by its own row length,
  // because the two may pad their rows differently.
  const size_t rowBytes = size_t(port->GetWidth()) * size_t(s.pixelBytes);
  for (SInt32 v = 0; v < port->GetHeight(); ++v)
    std::memcpy(d.base + ptrdiff_t(v) * d.rowBytes, s.base + ptrdiff_t(v) * s.rowBytes, rowBytes);
  return copy;
}

bool CanvasSelection::PointInSelection(SInt32 h, SInt32 v) const {
  if (mMask) return MaskValueAt(mMask, h, v) != 255;
  // The floating mask still lies at the place of the lift, so the point is taken back there: after
  // a move of 30 to the right, a point at h 50 is looked up at 20.
  if (mFloatingMask) return MaskValueAt(mFloatingMask, h - mOffsetH, v - mOffsetV) != 255;
  return false;
}

void CanvasSelection::SelectRect(const Rect& frameBounds, const Rect& r) {
  const Rect cut = Intersection(r, frameBounds);
  if (IsEmpty(cut)) {
    Clear();
    return;
  }
  // The new mask is finished before Clear runs, so if making it throws, the present selection is
  // still in place. LoadFromAlpha keeps the same order.
  GrPortPtr mask = NewSelectionMask(frameBounds, 255);
  FillMaskRect(mask, cut, 0);
  Clear();
  mMask = mask;
}

namespace {

// The byte of a frame pixel that holds alpha: 3 in 'BGRA', 0 in 32-bit ARGB.
int AlphaByte(const GrPortPtr& frame) {
  return frame->GetPixelFormat() == kPixelFormatBGRA ? 3 : 0;
}

}  // namespace

void CanvasSelection::LoadFromAlpha(const GrPortPtr& frame) {
  RequireFrame(frame, GrPortPtr());
  GrPortPtr mask = NewSelectionMask(frame->Bounds(), 255);
  {
    Plane f(frame, kLockRead), m(mask, kLockWrite);
    const int a = AlphaByte(frame);
    for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
      // The pointer starts on the alpha byte of the row's first pixel, so steps of 4 stay on
      // alpha.
      const UInt8* src = f.base + ptrdiff_t(v) * f.rowBytes + a;
      UInt8* dst = m.base + ptrdiff_t(v) * m.rowBytes;
      for (SInt32 h = 0; h < frame->GetWidth(); ++h) dst[h] = src[ptrdiff_t(h) * 4];
    }
  }
  Clear();
  mMask = mask;
}

void CanvasSelection::SaveToAlpha(const GrPortPtr& frame) {
  if (IsFloating()) return;
  RequireFrame(frame, mMask);
  // The new mask is kept in the member, so a call made without a selection also leaves the whole
  // frame selected.
  if (!mMask) mMask = NewSelectionMask(frame->Bounds(), 0);
  Plane f(frame, kLockWrite), m(mMask, kLockRead);
  const int a = AlphaByte(frame);
  for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
    UInt8* dst = f.base + ptrdiff_t(v) * f.rowBytes + a;
    const UInt8* src = m.base + ptrdiff_t(v) * m.rowBytes;
    for (SInt32 h = 0; h < frame->GetWidth(); ++h) dst[ptrdiff_t(h) * 4] = src[h];
  }
}

void CanvasSelection::SetMask(const GrPortPtr& mask) {
  Clear();
  mMask = mask;
}

void CanvasSelection::Clear() {
  mMask = GrPortPtr();
  mFloatingMask = GrPortPtr();
  mFloatingPixels = GrPortPtr();
  mFloatingRect = mFloatingSourceRect = Rect{0, 0, 0, 0};
  mOffsetH = mOffsetV = 0;
  mByAlpha = false;
}

void CanvasSelection::Invert() {
  if (!IsCommitted()) return;
  GrPortPtr inverted = CopyOfPort(mMask);
  Plane plane(inverted, kLockWrite);
  const SInt32 width = SInt32(plane.bounds.right) - plane.bounds.left;
  for (SInt32 v = plane.bounds.top; v < plane.bounds.bottom; ++v) {
    UInt8* row = plane.At(plane.bounds.left, v);
    // Soft edges keep their complement, 64 becoming 191, so inverting twice restores the mask
    // exactly.
    for (SInt32 x = 0; x < width; ++x) row[x] = UInt8(255 - row[x]);
  }
  mMask = inverted;
}

bool CanvasSelection::Float(const GrPortPtr& frame, bool keepSource, const UInt8 background[4],
                            bool byAlpha) {
  if (IsFloating()) return true;
  if (!IsCommitted()) return false;
  RequireFrame(frame, mMask);
  // The copy has to be taken before the frame is filled with the background below, or the lifted
  // pixels would already be blended with it.
  GrPortPtr pixels = CopyOfPort(frame);
  if (byAlpha) {
    // Each pixel's strength, 255 - mask value, as its alpha.
    Plane p(pixels, kLockWrite), m(mMask, kLockRead);
    const int a = AlphaByte(frame);
    for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
      UInt8* dst = p.base + ptrdiff_t(v) * p.rowBytes + a;
      const UInt8* src = m.base + ptrdiff_t(v) * m.rowBytes;
      for (SInt32 h = 0; h < frame->GetWidth(); ++h) dst[ptrdiff_t(h) * 4] = UInt8(255 - src[h]);
    }
  }
  // Selected columns 10 to 20 give a source from 7 to 23. It may reach past the frame, since the
  // operations that use it cut it. A mask with nothing selected gives a 6 x 6 rectangle about the
  // origin, not an empty one.
  const Rect source = Grown(SelectedBounds(mMask), kFloatMargin);
  if (!keepSource) {
    imageops::ImageOpParams params;
    std::copy(background, background + 4, params.colour);
    RunThroughMask(ImageOp::kClearMatte32, frame, source, mMask, source, frame, source, params);
  }
  // The members change only after the copying and filling are done, so a throw before this leaves
  // the selection committed. The mask then passes from one member to the other, which keeps
  // committed and floating exclusive.
  mFloatingPixels = pixels;
  mFloatingMask = mMask;
  mMask = GrPortPtr();
  mFloatingRect = mFloatingSourceRect = source;
  mOffsetH = mOffsetV = 0;
  mByAlpha = byAlpha;
  return true;
}

void CanvasSelection::MoveFloating(SInt32 dh, SInt32 dv) {
  if (!IsFloating()) return;
  // Rectangle and offset must change together: pixels are placed by the rectangle, while the hit
  // test, the outline and the dropped mask go by the offset. A lift at left 7 moved by 30 has its
  // rectangle at 37 and an offset of 30.
  mFloatingRect = Moved(mFloatingRect, dh, dv);
  mOffsetH += dh;
  mOffsetV += dv;
}

void CanvasSelection::MoveFloatingTo(SInt32 h, SInt32 v) {
  // The step is measured from where the rectangle is now, so repeating a call with the same point
  // moves nothing.
  MoveFloating(h - mFloatingRect.left, v - mFloatingRect.top);
}

Rect CanvasSelection::Drop(const GrPortPtr& frame) {
  if (!IsFloating()) return Rect{0, 0, 0, 0};
  // The pixels are written first because the write reads the mask at the source rectangle; with
  // the mask already shifted, the wrong part of it would shape them.
  const Rect changed = WriteFloatingInto(frame);
  ShiftMask(mFloatingMask, mOffsetH, mOffsetV);
  // This local pointer carries the mask across Clear, which empties the member.
  GrPortPtr mask = mFloatingMask;
  Clear();
  mMask = mask;
  return changed;
}

Rect CanvasSelection::WriteFloatingInto(const GrPortPtr& frame) const {
  if (!IsFloating()) return Rect{0, 0, 0, 0};
  RequireFrame(frame, mFloatingMask);
  if (mByAlpha)
    LayByAlpha(mFloatingPixels, mFloatingSourceRect, frame, mFloatingRect);
  else
    RunThroughMask(ImageOp::kMatteWriteWhole32, mFloatingPixels, mFloatingSourceRect, mFloatingMask,
                   mFloatingSourceRect, frame, mFloatingRect, imageops::ImageOpParams{});
  // The answer includes the margin around the selected pixels, so it can be a little larger than
  // what was really altered.
  return Intersection(mFloatingRect, frame->Bounds());
}

void CanvasSelection::PasteFloating(const GrPortPtr& pixels, const GrPortPtr& mask,
                                    const Rect& placed) {
  GrPortPtr shape = mask;
  if (!shape) {
    shape = NewSelectionMask(pixels->Bounds(), 255);
    FillMaskRect(shape, placed, 0);
  }
  // The sizes are checked before Clear, so a rejected paste leaves the present selection as it
  // was.
  RequireFrame(pixels, shape);
  Clear();
  mFloatingPixels = pixels;
  mFloatingMask = shape;
  // Clear has already zeroed the offset and mByAlpha, so the paste starts unmoved and is laid on
  // through its mask.
  mFloatingRect = mFloatingSourceRect = Grown(placed, kFloatMargin);
}

void CanvasSelection::Compose(const GrPortPtr& frame, const GrPortPtr& work,
                              const Rect& area) const {
  RequireFrame(frame, work);
  const Rect cut = Intersection(area, frame->Bounds());
  if (IsEmpty(cut)) return;
  {
    Plane s(frame, kLockRead), d(work, kLockWrite);
    // The plain frame goes in first, which wipes whatever an earlier call left in this area of
    // work, such as the floating pixels at their former place.
    for (SInt32 v = cut.top; v < cut.bottom; ++v)
      std::memcpy(d.At(cut.left, v), s.At(cut.left, v), size_t(cut.right - cut.left) * 4);
  }
  if (!IsFloating()) return;
  // The part of the floating rectangle inside the area, and the same part of the source.
  const Rect to = Intersection(mFloatingRect, cut);
  if (IsEmpty(to)) return;
  // With the source at left 10 and the floating rectangle at 40, a visible part starting at 60 is
  // read from 60 + 10 - 40 = 30.
  const Rect from = Moved(to, mFloatingSourceRect.left - mFloatingRect.left,
                          mFloatingSourceRect.top - mFloatingRect.top);
  if (mByAlpha)
    LayByAlpha(mFloatingPixels, from, work, to);
  else
    RunThroughMask(ImageOp::kMatteWriteWhole32, mFloatingPixels, from, mFloatingMask, from, work,
                   to, imageops::ImageOpParams{});
}

CanvasSelection CanvasSelection::Clone() const {
  CanvasSelection copy;
  // Drop shifts its mask in place, so a clone sharing that port would change along with the
  // original; copying the ports prevents this.
  if (mMask) copy.mMask = CopyOfPort(mMask);
  if (mFloatingMask) copy.mFloatingMask = CopyOfPort(mFloatingMask);
  if (mFloatingPixels) copy.mFloatingPixels = CopyOfPort(mFloatingPixels);
  copy.mFloatingRect = mFloatingRect;
  copy.mFloatingSourceRect = mFloatingSourceRect;
  copy.mOffsetH = mOffsetH;
  copy.mOffsetV = mOffsetV;
  copy.mByAlpha = mByAlpha;
  return copy;
}

Rect CanvasSelection::GetOutlineRect() const {
  if (mMask) return SelectedBounds(mMask);
  // The moved bounds are not cut to the frame and may lie partly outside it. With nothing
  // selected, the result has no width or height but sits at the offset.
  if (mFloatingMask) return Moved(SelectedBounds(mFloatingMask), mOffsetH, mOffsetV);
  return Rect{0, 0, 0, 0};
}
