/*
 * Runs a caller-supplied blur kernel over a port in place, and turns ports into 1-bit masks and
 * regions. BlurMatte works on two padded scratch ports: the first takes the image with its edges
 * repeated, the second receives the kernel's output, and its inner rectangle goes back over the
 * original. The mask functions scale by copying into a port of the scaled size, and RegionFrom
 * turns the 1-bit result into a region. Handles own the scratch ports, so these are also released
 * when an exception passes through.
 */
#include "graphics/BlurMattes.h"

#include <cstring>

#include "graphics/PortUtilities.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"

namespace {

// Integer division, so the depth must be at least 8: a 1-bit port would give 0 bytes.
SInt32 PixelBytes(const GraphicPort& p) { return p.GetPixelDepth() / 8; }

// Copies the pixels of srcRect into dstRect of the same size, byte for byte (same format).
void CopyPixels(const GrPortPtr& src, const Rect& s, const GrPortPtr& dst, const Rect& d) {
  StPxlReader<UInt8> reader(src);
  StPxlAccess<UInt8> writer(dst, kLockWrite);
  const SInt32 bytes = PixelBytes(*src);
  const SInt32 w = s.right - s.left;
  // Row takes a vertical port coordinate, but the byte offset within the row counts from the left
  // of the port's bounds. A source rectangle with left 10 in a port whose bounds start at 10 gives
  // offset 0.
  for (SInt32 y = 0; y < s.bottom - s.top; ++y)
    std::memcpy(writer.Row(d.top + y) + (d.left - dst->Bounds().left) * bytes,
                reader.Row(s.top + y) + (s.left - src->Bounds().left) * bytes,
                size_t(w) * size_t(bytes));
}

// Fills the border of width r around the inner rectangle with the nearest inner edge pixels.
void ReplicateBorder(const GrPortPtr& port, SInt32 r) {
  if (r <= 0) return;
  StPxlAccess<UInt8> access(port, kLockWrite);
  const Rect& b = port->Bounds();
  const SInt32 bytes = PixelBytes(*port);
  const SInt32 innerLeft = b.left + r, innerRight = b.right - r, innerTop = b.top + r,
               innerBottom = b.bottom - r;
  // The side columns come first. With bounds 0 to 10 and r = 2, columns 0 and 1 take column 2, and
  // columns 8 and 9 take column 7.
  for (SInt32 v = innerTop; v < innerBottom; ++v) {
    UInt8* row = access.Row(v);
    for (SInt32 h = b.left; h < innerLeft; ++h)
      std::memcpy(row + (h - b.left) * bytes, row + (innerLeft - b.left) * bytes, size_t(bytes));
    for (SInt32 h = innerRight; h < b.right; ++h)
      std::memcpy(row + (h - b.left) * bytes, row + (innerRight - 1 - b.left) * bytes,
                  size_t(bytes));
  }
  const size_t rowBytes = size_t(b.right - b.left) * size_t(bytes);
  // Whole rows are copied, including the side columns filled above, which is what fills the
  // corners. Doing this before the sides would leave the corners without image pixels.
  for (SInt32 v = b.top; v < innerTop; ++v)
    std::memcpy(access.Row(v), access.Row(innerTop), rowBytes);
  for (SInt32 v = innerBottom; v < b.bottom; ++v)
    std::memcpy(access.Row(v), access.Row(innerBottom - 1), rowBytes);
}

// Failures leave as exceptions, so the return value is noErr whenever it returns. The port is
// written only by the last copy, so a missing kernel leaves its pixels unchanged.
OSErr BlurMatte(const GrPortPtr& port, SInt32 r, SInt32 option, bool black,
                const BlurMatteKernels& kernels) {
  GrPortPtr a = NewPaddedGrPort(port, r, r), b = NewPaddedGrPort(port, r, r);
  Rect inner = port->Bounds();
  // Moves the port's rectangle to start at (r, r) in the padded ports, whatever its own origin:
  // left 5 with r = 3 is shifted by -2 to 3.
  MacOffsetRect(&inner, SInt16(r - inner.left), SInt16(r - inner.top));
  CopyPixels(port, port->Bounds(), a, inner);
  ReplicateBorder(a, r);
  // QuickDraw copies tint by the destination's foreground and background colours; black on white
  // keeps the image's colours.
  b->RGBForeColor(kBlackColor);
  b->RGBBackColor(kWhiteColor);
  // The destination starts as a copy of the padded source, so a pixel the kernel does not write
  // keeps its image value.
  a->CopyTo(b, a->Bounds(), b->Bounds(), kCopyModeDither, nullptr);
  if (port->GetPixelDepth() != 8) {
    auto kernel = black ? kernels.black32 : kernels.white32;
    if (kernel == nullptr)
      ThrowLException(kGenericError, "blur mattes: no 32-bit {} kernel installed",
                      black ? "black" : "white");
    kernel(a, b, r, option);
  } else {
    auto kernel = black ? kernels.black8 : kernels.white8;
    if (kernel == nullptr)
      ThrowLException(kGenericError, "blur mattes: no 8-bit {} kernel installed",
                      black ? "black" : "white");
    kernel(a, b, r);
  }
  CopyPixels(b, inner, port, port->Bounds());
  return noErr;
}

// The result starts at (0, 0) and its sides are cut, not rounded: 101 pixels at scale 0.5 give 50.
Rect ScaledBounds(const GrPortPtr& port, float s) {
  Rect r = port->Bounds();
  MacOffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
  r.bottom = SInt16(float(r.bottom) * s);
  r.right = SInt16(float(r.right) * s);
  return r;
}

}  // namespace

// The new port starts at (0, 0): a source 100 wide and 50 high with dh = 3 and dv = 2 gives 106 by
// 54.
GrPortPtr NewPaddedGrPort(const GrPortPtr& port, SInt32 dh, SInt32 dv) {
  if (port.IsEmpty()) ThrowLException(kNilPointerError);
  Rect r = port->Bounds();
  Rect padded = {0, 0, SInt16(r.bottom - r.top + 2 * dv), SInt16(r.right - r.left + 2 * dh)};
  GrPortPtr p;
  SInt32 depth = port->GetPixelDepth();
  GraphicPort::NewOffscreen(p, padded, PixelFormatForDepth(depth, depth != 8), 0, 1);
  EraseGrPort(p);
  return p;
}

OSErr BlurMatteBlack(const GrPortPtr& port, SInt32 radius, SInt32 option,
                     const BlurMatteKernels& kernels) {
  return BlurMatte(port, radius, option, true, kernels);
}
OSErr BlurMatteWhite(const GrPortPtr& port, SInt32 radius, SInt32 option,
                     const BlurMatteKernels& kernels) {
  return BlurMatte(port, radius, option, false, kernels);
}

GrPortPtr NewThresholdMask(const GrPortPtr& port, SInt32 threshold, float scale) {
  Rect r = ScaledBounds(port, scale);
  GrPortPtr g;
  GraphicPort::NewOffscreen(g, r, kPixelFormatGrey, 0, 1);
  UInt8 table[256];
  // With threshold 128, byte 127 maps to 0 and 128 to 255. A threshold of 0 or less sets every
  // pixel, one above 255 none.
  for (int i = 0; i < 256; ++i) table[i] = i < threshold ? 0 : 255;
  g->RGBForeColor(kBlackColor);
  g->RGBBackColor(kWhiteColor);
  port->CopyTo(g, port->Bounds(), g->Bounds(), kCopyModeDither, nullptr);
  {
    // The access must end with this block, because ChangePixelFormat takes its own lock and throws
    // when the lock count is above 1.
    StPxlAccess<UInt8> access(g, kLockWrite);
    for (SInt32 v = r.top; v < r.bottom; ++v) {
      UInt8* row = access.Row(v);
      for (SInt32 h = 0; h < r.right - r.left; ++h) row[h] = table[row[h]];
    }
  }
  g->ChangePixelFormat(kPixelFormat1);
  return g;
}

GrPortPtr NewScaledBitmapPort(const GrPortPtr& port, float scale) {
  GrPortPtr m;
  GraphicPort::NewOffscreen(m, ScaledBounds(port, scale), kPixelFormat1, 0, 1);
  m->RGBForeColor(kBlackColor);
  m->RGBBackColor(kWhiteColor);
  port->CopyTo(m, port->Bounds(), m->Bounds(), kCopyModeCopy, nullptr);
  return m;
}

namespace {

// Only the conversion's LException becomes an error code. The mask is built by the caller before
// this runs, so a failure there still leaves as an exception.
OSErr RegionFrom(const GrPortPtr& mask, RgnHandle rgn, bool toOrigin) {
  if (mask.IsEmpty()) return -1;
  OSErr result = noErr;
  try {
    mask->BitMapToRegion(rgn);
  } catch (const LException& e) {
    result = OSErr(e.GetErrorCode());
  }
  if (result == noErr && toOrigin) {
    Rect box;
    GetRegionBounds(rgn, &box);
    MacOffsetRgn(rgn, SInt16(-box.left), SInt16(-box.top));
  }
  return result;
}

}  // namespace

OSErr MakeThresholdMaskRegion(const GrPortPtr& port, RgnHandle rgn, SInt32 threshold, float scale) {
  return RegionFrom(NewThresholdMask(port, threshold, scale), rgn, true);
}

OSErr MakeBitmapRegion(const GrPortPtr& port, RgnHandle rgn, float scale) {
  return RegionFrom(NewScaledBitmapPort(port, scale), rgn, false);
}
