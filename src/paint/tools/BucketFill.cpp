/*
 * Paints a region through its mask and, on request, paints a band around it a second time.
 * ApplyBucketFill runs the frame fill with the mask as coverage, then again with the band from
 * CartoonBand. CartoonBand grows the mask by way of a padded copy, inverts the mask into another
 * port and has BlendMaskMin keep the smaller of the two values at each pixel.
 */
#include "paint/tools/BucketFill.h"

#include <algorithm>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "pixel/convolve/Convolve.h"
#include "pixel/rank/RankFilter.h"
#include "platform/classlib/LException.h"

namespace {

// The nil test must come first, since the depth test reads through the port.
void CheckMask(const GrPortPtr& port, const char* what) {
  if (!port) ThrowLException('nilP', "bucket fill: no {} port", what);
  if (port->GetPixelDepth() != 8)
    ThrowLException(paramErr, "bucket fill: {} port of {} bits, 8 needed", what,
                    port->GetPixelDepth());
}

// Clips r to bounds; what is cut at the top-left also comes off the other rectangle's top-left.
void ClipPair(Rect& r, const Rect& bounds, Rect& other) {
  // A rectangle starting 3 columns left of its bounds loses those 3, and the other one's left edge
  // moves 3 to the right, so both corners still name the same pixel pair. Cuts at the right and
  // bottom are not passed on; the caller settles them by taking the smaller size.
  if (r.left < bounds.left) {
    other.left = SInt16(other.left + (bounds.left - r.left));
    r.left = bounds.left;
  }
  if (r.top < bounds.top) {
    other.top = SInt16(other.top + (bounds.top - r.top));
    r.top = bounds.top;
  }
  r.right = std::min(r.right, bounds.right);
  r.bottom = std::min(r.bottom, bounds.bottom);
}

convolve::Plane PlaneOf(StLockPxls& lock, const GrPortPtr& port) {
  convolve::Plane p;
  p.pixels = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  p.stride = port->GetRowBytes();
  p.width = port->GetWidth();
  p.height = port->GetHeight();
  p.depth = 8;
  return p;
}

Rect Union(const Rect& a, const Rect& b) {
  // An empty rectangle must stay out of the min and max: {0, 0, 0, 0} joined with a change
  // starting at column 40 would stretch the result back to column 0.
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
              std::max(a.right, b.right)};
}

}  // namespace

void BlendMaskMin(const GrPortPtr& source, const GrPortPtr& destination, const Rect* sourceRect,
                  const Rect* destinationRect, SInt32 weight) {
  CheckMask(source, "source mask");
  CheckMask(destination, "destination mask");
  if (weight < 0 || weight > 255)
    ThrowLException(paramErr, "bucket fill: mask weight {}, 0 to 255 allowed", weight);
  Rect s = sourceRect != nullptr ? *sourceRect : source->Bounds();
  Rect d = destinationRect != nullptr ? *destinationRect : destination->Bounds();
  ClipPair(s, source->Bounds(), d);
  ClipPair(d, destination->Bounds(), s);
  // Measured only after both clips, because the second one can move s again. Rectangles that miss
  // their port give a size of zero or less here.
  const SInt32 w = std::min(s.right - s.left, d.right - d.left);
  const SInt32 h = std::min(s.bottom - s.top, d.bottom - d.top);
  if (w <= 0 || h <= 0) return;
  StLockPxls from(source, kLockRead, kLockWait), to(destination, kLockWrite, kLockWait);
  const UInt8* sb = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  UInt8* db = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  const Rect& sBounds = source->Bounds();
  const Rect& dBounds = destination->Bounds();
  for (SInt32 y = 0; y < h; ++y) {
    const UInt8* sr =
        sb + ptrdiff_t(s.top - sBounds.top + y) * source->GetRowBytes() + (s.left - sBounds.left);
    UInt8* dr = db + ptrdiff_t(d.top - dBounds.top + y) * destination->GetRowBytes() +
                (d.left - dBounds.left);
    for (SInt32 x = 0; x < w; ++x) {
      const SInt32 m = std::min(dr[x], sr[x]);
      // The weights add up to 255 but the divisor is 256, so at weight 255 every non-zero minimum
      // drops by one: 128 gives 32640 / 256 = 127.
      dr[x] = UInt8((m * weight + sr[x] * (255 - weight)) / 256);
    }
  }
}

GrPortPtr CartoonBand(const GrPortPtr& mask, SInt32 radius) {
  CheckMask(mask, "mask");
  if (radius < 0 || radius > 100)
    ThrowLException(paramErr, "bucket fill: cartoon radius {}, 0 to 100 allowed", radius);
  GrPortPtr grown = NewGrPortLike(mask, kPixelFormatGrey);
  GrPortPtr outside = NewGrPortLike(mask, kPixelFormatGrey);
  const Rect& b = mask->Bounds();
  // Room for the filter window at the borders: a mask 10 wide with radius 2 is padded to 14, where
  // a window of 5 has exactly 10 positions, one per mask column.
  const Rect padBounds{0, 0, SInt16(b.bottom - b.top + 2 * radius),
                       SInt16(b.right - b.left + 2 * radius)};
  GrPortPtr padded;
  GraphicPort::NewOffscreen(padded, padBounds, kPixelFormatGrey, 0, 1);
  ThrowIfNil(grown.Get());
  ThrowIfNil(outside.Get());
  ThrowIfNil(padded.Get());
  {
    // The locks live only in this block, so they end before BlendMaskMin locks grown and outside
    // itself.
    StLockPxls m(mask, kLockRead, kLockWait), g(grown, kLockWrite, kLockWait),
        o(outside, kLockWrite, kLockWait), p(padded, kLockWrite, kLockWait);
    const convolve::Plane maskPlane = PlaneOf(m, mask), outsidePlane = PlaneOf(o, outside);
    convolve::FillPadded(maskPlane, PlaneOf(p, padded), radius, radius);
    convolve::ChannelPick pick;
    convolve::PickChannels(8, 0, nullptr, pick);
    rank::RankFilterPlane(PlaneOf(p, padded), PlaneOf(g, grown), 2 * radius + 1, 2 * radius + 1,
                          pick, rank::kMaximum);
    for (SInt32 y = 0; y < maskPlane.height; ++y) {
      const UInt8* from = maskPlane.PixelAt(0, y);
      UInt8* to = outsidePlane.PixelAt(0, y);
      for (SInt32 x = 0; x < maskPlane.width; ++x) to[x] = UInt8(255 - from[x]);
    }
  }
  BlendMaskMin(outside, grown, nullptr, nullptr, 255);
  return grown;
}

Rect ApplyBucketFill(FrameFill fill, const GrPortPtr& mask, bool cartoon, SInt32 radius) {
  fill.coverage = mask;
  Rect changed = ApplyFrameFill(fill);
  if (!cartoon) return changed;
  // The fill is the function's own copy, so the new coverage and blend mode do not reach the
  // caller.
  fill.coverage = CartoonBand(mask, radius);
  fill.blendMode = fill.alphaFlag ? dab::kBrushLighter : dab::kBrushDarker;
  return Union(changed, ApplyFrameFill(fill));
}
