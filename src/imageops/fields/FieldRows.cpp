/*
 * Copies, doubles, averages and shifts rows of pixels between two ports, to work on one field of
 * an interlaced frame. The interpolating and transferring functions just choose a parity for the
 * shared Interpolate and Transfer, while doubling and shifting have loops of their own. Each
 * operation first tests that the ports agree and then locks them through a RowPair, whose row
 * addresses hold for as long as it lives. Row parity counts from the port's top, except in
 * Transfer, where it counts from the tops of the rectangles.
 */
#include "imageops/fields/FieldRows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "graphics/StLockPxls.h"

namespace {

// The two ports locked, source for reading and destination for writing; one lock when they are
// the same port.
struct RowPair {
  RowPair(const GrPortPtr& s, const GrPortPtr& d) {
    dLock.Lock(d, kLockWrite, kLockWait);
    dBase = reinterpret_cast<uint8_t*>(dLock.GetBaseAddr());
    if (s == d) {
      sBase = dBase;
    } else {
      sLock.Lock(s, kLockRead, kLockWait);
      sBase = reinterpret_cast<uint8_t*>(sLock.GetBaseAddr());
    }
    sRowBytes = s->GetRowBytes();
    dRowBytes = d->GetRowBytes();
  }
  // The row number is widened before the multiplication, so the offset is computed at pointer
  // width.
  const uint8_t* Src(SInt32 y) const { return sBase + ptrdiff_t(y) * sRowBytes; }
  uint8_t* Dst(SInt32 y) const { return dBase + ptrdiff_t(y) * dRowBytes; }
  StLockPxls sLock, dLock;
  uint8_t* sBase = nullptr;
  uint8_t* dBase = nullptr;
  SInt32 sRowBytes = 0, dRowBytes = 0;
};

bool Inside(const Rect& a, const Rect& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

// The area of the line-doubling operations, or false when their preconditions fail.
bool DoublingArea(const GrPortPtr& s, const GrPortPtr& d, const Rect* sourceRect, Rect& area) {
  if (s->GetPixelDepth() != d->GetPixelDepth() || s->Bounds().bottom != d->Bounds().bottom)
    return false;
  const Rect sb = s->Bounds();
  area = sourceRect ? *sourceRect : sb;
  area.left = std::max(area.left, sb.left), area.top = std::max(area.top, sb.top);
  area.right = std::min(area.right, sb.right), area.bottom = std::min(area.bottom, sb.bottom);
  // Clipping can leave nothing of a rectangle that lies beyond the source; the edge comparisons
  // then refuse it before a port is locked.
  return area.left < area.right && area.top < area.bottom && Inside(area, d->Bounds());
}

// Segment of row `from` of the source into row `to` of the destination, over the area's columns
// (rows and columns from the ports' tops and lefts, which start at 0).
void MoveSegment(const RowPair& p, const Rect& area, SInt32 bytesPerPixel, SInt32 from, SInt32 to) {
  const size_t offset = size_t(area.left) * size_t(bytesPerPixel);
  const size_t bytes = size_t(SInt32(area.right) - area.left) * size_t(bytesPerPixel);
  // memmove, because doubling within one port moves a row onto itself, which memcpy does not
  // allow.
  std::memmove(p.Dst(to) + offset, p.Src(from) + offset, bytes);
}

// A depth of 32 gives 4 and 16 gives 2; depths below 8 count as 1, so a segment's length does not
// come out as zero.
SInt32 BytesPerPixel(const GrPortPtr& port) {
  const SInt32 depth = port->GetPixelDepth();
  return depth >= 8 ? depth / 8 : 1;
}

// Equal row bytes let Transfer and ShiftRowsDown copy whole rows, padding included, without
// running past the end of a destination row.
bool SameRows(const GrPortPtr& s, const GrPortPtr& d) {
  return s->GetRowBytes() == d->GetRowBytes() && s->Bounds().bottom == d->Bounds().bottom;
}

// keptParity is 0 to keep the even rows and 1 to keep the odd ones. Rebuilt rows are computed from
// source rows, not from rows already written, which is why the two ports must differ.
void Interpolate(const GrPortPtr& s, const GrPortPtr& d, SInt32 keptParity) {
  if (!SameRows(s, d)) return;
  const SInt32 height = s->GetHeight();
  const size_t bytes = size_t(s->GetWidth()) * size_t(BytesPerPixel(s));
  RowPair p(s, d);
  for (SInt32 y = 0; y < height; ++y) {
    uint8_t* out = p.Dst(y);
    if ((y & 1) == keptParity) {
      std::memcpy(out, p.Src(y), bytes);
    } else if (y == 0) {
      // Reached when the odd rows are kept: row 0 has nothing above it and repeats row 1, or
      // itself in a port of one row.
      std::memcpy(out, p.Src(1 < height ? 1 : 0), bytes);
    } else if (y + 1 >= height) {
      std::memcpy(out, p.Src(y - 1), bytes);
    } else {
      const uint8_t* a = p.Src(y - 1);
      const uint8_t* b = p.Src(y + 1);
      // The sum is wider than a byte: 200 and 101 give 301 >> 1 = 150.
      for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((unsigned(a[i]) + b[i]) >> 1);
    }
  }
}

void Transfer(const GrPortPtr& s, const GrPortPtr& d, const Rect* sourceRect,
              const Rect* destinationRect, SInt32 parity) {
  if (!SameRows(s, d)) return;
  const Rect sb = s->Bounds(), db = d->Bounds();
  Rect sr = sourceRect ? *sourceRect : sb, dr = destinationRect ? *destinationRect : db;
  sr.top = std::max(sr.top, sb.top), sr.bottom = std::min(sr.bottom, sb.bottom);
  dr.top = std::max(dr.top, db.top), dr.bottom = std::min(dr.bottom, db.bottom);
  RowPair p(s, d);
  const size_t bytes = size_t(s->GetRowBytes());
  // k counts from both tops, so with parity 1, tops 10 and 20 pair source row 11 with row 21, then
  // 13 with 23. The shorter rectangle ends the copy, and left and right play no part.
  for (SInt32 k = parity; SInt32(dr.top) + k < dr.bottom; k += 2) {
    if (SInt32(sr.top) + k >= sr.bottom) break;
    std::memcpy(p.Dst(dr.top + k), p.Src(sr.top + k), bytes);
  }
}

}  // namespace

void CopyFieldRows(const GrPortPtr& source, const GrPortPtr& destination, const Rect* sourceRect) {
  Rect area;
  if (!DoublingArea(source, destination, sourceRect, area)) return;
  const SInt32 bpp = BytesPerPixel(source);
  RowPair p(source, destination);
  // For an area of rows 3 to 6, row 3 comes from 2, row 4 goes to 4 and 5, and row 6 to itself.
  // Even rows receive nothing but their own pixels, so this also works within one port.
  for (SInt32 r = area.top; r < area.bottom; ++r) {
    if (r & 1) {
      // An odd first row takes the even row above it, outside the area but inside the port.
      if (r == area.top) MoveSegment(p, area, bpp, r - 1, r);
      continue;
    }
    MoveSegment(p, area, bpp, r, r);
    if (r + 1 < area.bottom) MoveSegment(p, area, bpp, r, r + 1);
  }
}

void DoubleFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                     const Rect* sourceRect) {
  Rect area;
  if (!DoublingArea(source, destination, sourceRect, area)) return;
  const SInt32 bpp = BytesPerPixel(source);
  const SInt32 portRows = source->GetHeight();
  RowPair p(source, destination);
  // In a port of 5 rows, row 1 goes to 1 and 0, row 3 to 3 and 2, and row 4, with no odd row
  // below, takes row 3. An even row that is not the last waits for the odd row after it to fill
  // it.
  for (SInt32 r = area.top; r < area.bottom; ++r) {
    if (r & 1) {
      MoveSegment(p, area, bpp, r, r);
      if (r - 1 >= area.top) MoveSegment(p, area, bpp, r, r - 1);
    } else if (r + 1 >= area.bottom) {
      // An even last row: the odd row below it when the port has an even number of rows, else the
      // one above.
      const SInt32 from = (portRows % 2 == 0 && r + 1 < portRows) ? r + 1 : r - 1;
      // from is -1 for a port of one row, whose destination row is then left alone.
      if (from >= 0) MoveSegment(p, area, bpp, from, r);
    }
  }
}

void InterpolateUpperFieldRows(const GrPortPtr& source, const GrPortPtr& destination) {
  Interpolate(source, destination, 0);
}
void InterpolateLowerFieldRows(const GrPortPtr& source, const GrPortPtr& destination) {
  Interpolate(source, destination, 1);
}

void TransferUpperFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                            const Rect* sourceRect, const Rect* destinationRect) {
  Transfer(source, destination, sourceRect, destinationRect, 0);
}
void TransferLowerFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                            const Rect* sourceRect, const Rect* destinationRect) {
  Transfer(source, destination, sourceRect, destinationRect, 1);
}

void ShiftRowsDown(const GrPortPtr& source, const GrPortPtr& destination) {
  if (!SameRows(source, destination)) return;
  const SInt32 height = source->GetHeight();
  if (height < 1) return;
  RowPair p(source, destination);
  const size_t bytes = size_t(source->GetRowBytes());
  // Works from the bottom up: with 4 rows, 2 goes to 3, 1 to 2, then 0 to 1. A height of 1 skips
  // the loop, leaving just the cleared row.
  for (SInt32 i = height - 2; i >= 0; --i) std::memmove(p.Dst(i + 1), p.Src(i), bytes);
  std::memset(p.Dst(0), 0, bytes);
}
