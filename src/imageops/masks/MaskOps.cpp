/*
 * Builds and merges selection mattes, and uses mattes or a weight to decide how much of one port
 * reaches another. The two write-backs choose an operation and fill in plane pointers, then leave
 * the pixel work to RunImageOpRows, while GetMaskBounds, MixPortsByWeight and CombineMasks loop
 * over the pixels themselves. The write-backs and the mix first call FindArea, which turns
 * optional rectangles into one common size and a start pixel for each port. LockedPlane then maps
 * those starts to addresses and holds the lock while the rows run.
 */
#include "imageops/masks/MaskOps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/StLockPxls.h"
#include "pixel/imageops/ImageOpRows.h"
#include "platform/classlib/LException.h"

using imageops::ImageOp;
using imageops::ImageOpParams;

namespace {

// A locked port's first pixel, row bytes and bytes per pixel.
struct LockedPlane {
  LockedPlane(const GrPortPtr& port, SInt32 mode) : lock(port, mode, kLockWait) {
    base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
    rowBytes = port->GetRowBytes();
    pixelBytes = port->GetPixelDepth() / 8;
  }
  // Counts from the port's first pixel, not from the origin of its bounds. With 400 row bytes and
  // 4 bytes a pixel, x 3, y 2 lies at byte 812.
  uint8_t* At(SInt32 x, SInt32 y) const {
    return base + ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * pixelBytes;
  }
  // The base address belongs to this lock, so the plane must outlive every pointer taken from At.
  StLockPxls lock;
  uint8_t* base = nullptr;
  SInt32 rowBytes = 0;
  SInt32 pixelBytes = 0;
};

// The common area of two or three rectangles, each trimmed against its own port's bounds.
struct Area {
  SInt32 width = 0, height = 0;
  SInt32 left[3] = {0, 0, 0}, top[3] = {0, 0, 0};  // first pixel in each port
};

// Entry 0 gives the size, so the order of the ports matters to the callers. Returns false when
// nothing is left to do, and then the start pixels are not set.
bool FindArea(const GrPortPtr* ports, const Rect* const* rects, int n, Area& area) {
  Rect r[3];
  SInt32 trimL = 0, trimT = 0, trimR = 0, trimB = 0;
  for (int i = 0; i < n; ++i) {
    const Rect b = ports[i]->Bounds();
    r[i] = rects[i] ? *rects[i] : b;
    // A rectangle that just touches an edge gets past this test; its trim then brings the size to
    // 0 and the check below rejects it.
    if (r[i].right < 0 || r[i].left > b.right || r[i].bottom < 0 || r[i].top > b.bottom)
      return false;
    // The largest trim on each side moves all rectangles together, which keeps their pixels
    // paired. A source of 10 to 60 and a destination of -20 to 30, in ports 100 wide, give a left
    // trim of 20: the source starts at 30, the destination at 0, and the width is 30. Near sides
    // are trimmed against 0, so bounds are expected to begin there.
    trimL = std::max(trimL, SInt32(0) - r[i].left);
    trimT = std::max(trimT, SInt32(0) - r[i].top);
    trimR = std::max(trimR, SInt32(r[i].right) - b.right);
    trimB = std::max(trimB, SInt32(r[i].bottom) - b.bottom);
  }
  // Taken from the first rectangle alone, so the others should be at least as large for the trims
  // to keep them within their ports.
  area.width = SInt32(r[0].right) - r[0].left - trimL - trimR;
  area.height = SInt32(r[0].bottom) - r[0].top - trimT - trimB;
  if (area.width < 1 || area.height < 1) return false;
  for (int i = 0; i < n; ++i) {
    area.left[i] = r[i].left + trimL;
    area.top[i] = r[i].top + trimT;
  }
  return true;
}

// Below 8 bits LockedPlane would compute 0 bytes a pixel, and each x of a row would land on the
// same byte.
void RequireDepth(const GrPortPtr& port, const char* what) {
  if (port->GetPixelDepth() < 8)
    ThrowLException(kGenericError, "masked write-back: {} of {} bits, 8 or more needed", what,
                    port->GetPixelDepth());
}

}  // namespace

// Reads one byte a pixel, so the matte must be an 8-bit port.
Rect GetMaskBounds(const GrPortPtr& matte, SInt32 threshold) {
  if (!matte) ThrowLException(kNilPointerError, "mask bounds: no matte");
  const Rect bounds = matte->Bounds();
  // Start values that the first selected pixel replaces on all four sides; if there is none they
  // reach the result and mark it as empty.
  SInt32 left = 32767, top = 32767, right = -32767, bottom = -32767;
  {
    LockedPlane m(matte, kLockRead);
    const SInt32 width = SInt32(bounds.right) - bounds.left;
    const SInt32 height = SInt32(bounds.bottom) - bounds.top;
    for (SInt32 y = 0; y < height; ++y) {
      const uint8_t* row = m.base + ptrdiff_t(y) * m.rowBytes;
      // The first and last selected pixel of the row bound it; rows without any are skipped.
      SInt32 first = 0;
      while (first < width && SInt32(row[first]) > threshold) ++first;
      if (first == width) continue;
      // Needs no lower limit: the pixel at first is selected, so the scan stops there at the
      // latest.
      SInt32 last = width - 1;
      while (SInt32(row[last]) > threshold) --last;
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // The Toolbox's 16-bit offset, then the exclusive ends.
  Rect r;
  // Sums are cut to 16 bits and wrap rather than saturate. Selected columns 3 to 7 in bounds that
  // start at 10 give left 13 and right 18.
  r.left = SInt16(UInt16(left) + UInt16(bounds.left));
  r.right = SInt16(UInt16(right) + UInt16(bounds.left) + 1);
  r.top = SInt16(UInt16(top) + UInt16(bounds.top));
  r.bottom = SInt16(UInt16(bottom) + UInt16(bounds.top) + 1);
  return r;
}

void ApplyFilterThroughMask(const GrPortPtr& source, const GrPortPtr& matte,
                            const GrPortPtr& destination, const Rect* sourceRect,
                            const Rect* matteRect, const Rect* destinationRect) {
  const bool hasMatte = bool(matte);
  const GrPortPtr ports[3] = {source, destination, matte};
  const Rect* rects[3] = {sourceRect, destinationRect, matteRect};
  Area area;
  // Without a matte the count is 2, so the empty third handle is not touched.
  if (!FindArea(ports, rects, hasMatte ? 3 : 2, area)) return;
  if (hasMatte) RequireDepth(matte, "matte");
  RequireDepth(source, "source");
  RequireDepth(destination, "destination");

  // The operation follows from the two depths. Others of 8 bits or more, such as 16, pass
  // RequireDepth but match no case, and the destination stays as it was.
  const SInt32 sd = source->GetPixelDepth(), dd = destination->GetPixelDepth();
  ImageOp op;
  if (sd == 32 && dd == 32)
    op = hasMatte ? ImageOp::kMatteWrite32 : ImageOp::kAlphaWrite32;
  else if (sd == 8 && dd == 8)
    op = ImageOp::kMatteWrite8;
  else if (sd == 8 && dd == 32)
    op = ImageOp::kMatteWrite8To32;
  else if (sd == 32 && dd == 8)
    op = ImageOp::kMatteWrite32To8;
  else
    return;

  LockedPlane s(source, kLockRead), d(destination, kLockWrite);
  // Without a matte an 8-bit source is taken whole: a row of zero weights stands in.
  std::vector<uint8_t> zeros;
  imageops::ImageOpPlanes planes;
  planes.source = s.At(area.left[0], area.top[0]);
  planes.sourceStride = s.rowBytes;
  planes.destination = d.At(area.left[1], area.top[1]);
  planes.destinationStride = d.rowBytes;
  planes.width = area.width;
  ImageOpParams params;
  // Declared outside the branch so that the matte stays locked until the rows have run.
  std::unique_ptr<LockedPlane> m;
  if (hasMatte) {
    m = std::make_unique<LockedPlane>(matte, kLockRead);
    planes.matte = m->At(area.left[2], area.top[2]);
    planes.matteStride = m->rowBytes;
    // Distance in bytes from one weight to the next: 1 for an 8-bit matte, 4 for a 32-bit one,
    // whose byte 0 is then the weight.
    params.matteStep = m->pixelBytes;
  } else if (op == ImageOp::kMatteWrite32To8) {
    // The 32-bit source's own alpha weighs it: its byte 3 read as the matte.
    planes.matte = planes.source + 3;
    // The weights share the source's rows and spacing, so that of pixel 2 is at byte 3 + 2 * 4 =
    // 11 of the row.
    planes.matteStride = planes.sourceStride;
    params.matteStep = 4;
  } else if (op != ImageOp::kAlphaWrite32) {
    // Stride 0 makes this single row serve the whole height. The vector lives at function level
    // because the plane keeps a pointer into it. kAlphaWrite32 is left without a matte plane.
    zeros.assign(size_t(area.width), 0);
    planes.matte = zeros.data();
    planes.matteStride = 0;
  }
  imageops::RunImageOpRows(op, planes, 0, area.height, params);
}

void BlendThroughMask(const GrPortPtr& source, const GrPortPtr& matte, const GrPortPtr& destination,
                      const Rect* sourceRect, const Rect* matteRect, const Rect* destinationRect,
                      SInt32 byteOffset) {
  if (!matte) ThrowLException(kNilPointerError, "channel write-back: no matte");
  const SInt32 sd = source->GetPixelDepth(), md = matte->GetPixelDepth(),
               dd = destination->GetPixelDepth();
  if (sd != 32 || md != 8 || (dd != 8 && dd != 32))
    ThrowLException(kGenericError,
                    "channel write-back: source {} bits, matte {} bits, destination {} bits; "
                    "32, 8 and 8 or 32 needed",
                    sd, md, dd);
  // Depths and offset are checked before the area, so a bad argument throws even when the
  // rectangles leave nothing to write.
  if (byteOffset < 0 || byteOffset > 3)
    ThrowLException(kGenericError, "channel write-back: byte offset {}, 0 to 3 allowed",
                    byteOffset);
  const GrPortPtr ports[3] = {source, destination, matte};
  const Rect* rects[3] = {sourceRect, destinationRect, matteRect};
  Area area;
  if (!FindArea(ports, rects, 3, area)) return;
  LockedPlane s(source, kLockRead), d(destination, kLockWrite), m(matte, kLockRead);
  imageops::ImageOpPlanes planes;
  planes.source = s.At(area.left[0], area.top[0]);
  planes.sourceStride = s.rowBytes;
  planes.destination = d.At(area.left[1], area.top[1]);
  planes.destinationStride = d.rowBytes;
  planes.matte = m.At(area.left[2], area.top[2]);
  planes.matteStride = m.rowBytes;
  planes.width = area.width;
  ImageOpParams params;
  params.byteOffset = UInt32(byteOffset);
  imageops::RunImageOpRows(dd == 32 ? ImageOp::kChannelWrite32 : ImageOp::kChannelWrite8, planes, 0,
                           area.height, params);
}

void MixPortsByWeight(const GrPortPtr& under, const GrPortPtr& over, const GrPortPtr& destination,
                      const Rect* underRect, const Rect* overRect, const Rect* destinationRect,
                      UInt32 protectMask, SInt32 weight) {
  const SInt32 depth = under->GetPixelDepth();
  if ((depth != 8 && depth != 32) || over->GetPixelDepth() != depth ||
      destination->GetPixelDepth() != depth)
    return;
  const GrPortPtr ports[3] = {under, over, destination};
  const Rect* rects[3] = {underRect, overRect, destinationRect};
  Area area;
  if (!FindArea(ports, rects, 3, area)) return;
  // Bits 8 to 15 of the weight: 32768 gives 128 and 65535 gives 255, but 65536 gives 0, which
  // selects the over port alone.
  const UInt32 p = UInt32(weight >> 8) & 0xFF;
  LockedPlane u(under, kLockRead), d(destination, kLockWrite);
  // The over port may be the destination: one write lock serves both.
  std::unique_ptr<LockedPlane> ownOver;
  if (over != destination) ownOver = std::make_unique<LockedPlane>(over, kLockRead);
  const LockedPlane& o = ownOver ? *ownOver : d;
  for (SInt32 y = 0; y < area.height; ++y) {
    const uint8_t* ur = u.At(area.left[0], area.top[0] + y);
    const uint8_t* orow = o.At(area.left[1], area.top[1] + y);
    uint8_t* dr = d.At(area.left[2], area.top[2] + y);
    if (depth == 32) {
      for (SInt32 x = 0; x < area.width; ++x, ur += 4, orow += 4, dr += 4) {
        // The shift by 8 loses a little, so 200 under p 255 comes out as 199; p 0 is a separate
        // case to keep the over byte exact. The bytes are gathered here first because the over row
        // may be the destination row.
        uint8_t n[4];
        for (int k = 0; k < 4; ++k)
          n[k] = p == 0 ? orow[k] : uint8_t((ur[k] * p + orow[k] * (255 - p)) >> 8);
        UInt32 nw, dw;
        std::memcpy(&nw, n, 4);
        std::memcpy(&dw, dr, 4);
        // The mask applies to the pixel as a word in the machine's byte order: on a little-endian
        // machine 0xFF000000 keeps byte 3.
        nw = (nw & ~protectMask) | (dw & protectMask);
        std::memcpy(dr, &nw, 4);
      }
    } else {
      for (SInt32 x = 0; x < area.width; ++x) {
        // Adding 255 makes p 0 exact without a special case: intensity 200 gives (200 * 255 + 255)
        // >> 8 = 200. The protect mask plays no part at this depth.
        const UInt32 U = 255u - ur[x], O = 255u - orow[x];
        const UInt32 v = std::min<UInt32>((U * p + O * (255 - p) + 255) >> 8, 255);
        dr[x] = uint8_t(255 - v);
      }
    }
  }
}

// The result goes into the new matte; the previous one is read and left unchanged.
void CombineMasks(const GrPortPtr& previous, const GrPortPtr& fresh, SInt16 mode) {
  if (!previous) ThrowLException(kNilPointerError, "combine mattes: no previous matte");
  if (!fresh) ThrowLException(kNilPointerError, "combine mattes: no new matte");
  LockedPlane p(previous, kLockRead), n(fresh, kLockWrite);
  if (previous->GetWidth() != fresh->GetWidth() || previous->GetHeight() != fresh->GetHeight() ||
      p.rowBytes != n.rowBytes)
    ThrowLException(kGenericError,
                    "combine mattes: previous {} x {} ({} row bytes), new {} x {} ({} row bytes)",
                    previous->GetWidth(), previous->GetHeight(), p.rowBytes, fresh->GetWidth(),
                    fresh->GetHeight(), n.rowBytes);
  // Only Add and Subtract are reachable from the selection tools; every other mode is refused.
  if (mode != 4 && mode != 5)
    ThrowLException(kGenericError, "combine mattes: mode {}, 4 (add) or 5 (subtract) allowed",
                    mode);
  for (SInt32 y = 0; y < fresh->GetHeight(); ++y) {
    const uint8_t* pr = p.base + ptrdiff_t(y) * p.rowBytes;
    uint8_t* nr = n.base + ptrdiff_t(y) * n.rowBytes;
    for (SInt32 x = 0; x < fresh->GetWidth(); ++x) {
      // Previous 55 and new 155 are strengths 200 and 100. Adding caps 300 at 255 and stores 0,
      // fully selected; subtracting takes the new from the previous, leaves 100 and stores 155.
      const SInt32 ps = 255 - pr[x], ns = 255 - nr[x];
      const SInt32 r = mode == 4 ? std::min(ps + ns, 255) : std::max(ps - ns, 0);
      nr[x] = uint8_t(255 - r);
    }
  }
}
