/*
 * Keeps an area as rectangles in order and builds the QuickDraw region from them when asked. The
 * records are the truth and mRgn is a cache: the methods that change the records drop it, and
 * GetRgn and GetBounds have Rebuild make it again. A handle from GetRgn is therefore disposed of
 * at the next change.
 */
#include "roto/XRegion.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {
constexpr SInt32 kRecordBytes = 9;

SInt16 Clamp16(double v) { return SInt16(std::clamp(v, -32768.0, 32767.0)); }
}  // namespace

XRegion::~XRegion() { DropRegion(); }

void XRegion::DropRegion() {
  if (mRgn) DisposeRgn(mRgn);
  mRgn = nullptr;
}

// Copies the records alone, so two objects never dispose of one handle.
void XRegion::Assign(const XRegion& other) {
  DropRegion();
  mRecords = other.mRecords;
}

void XRegion::AddRect(const Rect& rect) {
  DropRegion();
  mRecords.push_back({rect, 1});
}

void XRegion::SubtractRect(const Rect& rect) {
  DropRegion();
  mRecords.push_back({rect, 0});
}

void XRegion::Offset(SInt16 dh, SInt16 dv) {
  DropRegion();
  for (Record& r : mRecords) {
    r.rect.left = SInt16(r.rect.left + dh), r.rect.right = SInt16(r.rect.right + dh);
    r.rect.top = SInt16(r.rect.top + dv), r.rect.bottom = SInt16(r.rect.bottom + dv);
  }
}

void XRegion::Scale(float f, SInt16 h, SInt16 v) {
  Rect box;
  GetBounds(&box);
  const SInt32 left = box.left, top = box.top;
  const SInt32 newLeft = SInt32(Clamp16(std::trunc(double((left - h) * f)))) + h;
  const SInt32 newTop = SInt32(Clamp16(std::trunc(double((top - v) * f)))) + v;
  DropRegion();
  // Equal edges give equal results, so touching rectangles still touch. With h = 0, f = 0.5 and a
  // bounding left of 10, newLeft is 5 and the edges 10, 15 and 21 become 5, 7 and 10.
  auto scale = [&](SInt16 c, SInt32 from, SInt32 to) {
    return Clamp16(std::trunc(double(float(c - from) * f)) + to);
  };
  for (Record& r : mRecords) {
    r.rect.left = scale(r.rect.left, left, newLeft);
    r.rect.right = scale(r.rect.right, left, newLeft);
    r.rect.top = scale(r.rect.top, top, newTop);
    r.rect.bottom = scale(r.rect.bottom, top, newTop);
  }
}

// The last rectangle holding the point decides, which matches the order Rebuild applies them in;
// right and bottom edges are outside.
bool XRegion::Contains(Point p) const {
  bool in = false;
  for (const Record& r : mRecords)
    if (r.rect.left <= p.h && p.h < r.rect.right && r.rect.top <= p.v && p.v < r.rect.bottom)
      in = r.add != 0;
  return in;
}

void XRegion::Rebuild() {
  if (mRgn) return;
  RgnHandle result = NewRgn();
  RgnHandle scratch = NewRgn();
  if (!result || !scratch) {
    if (result) DisposeRgn(result);
    if (scratch) DisposeRgn(scratch);
    ThrowLException(kNilPointerError);
  }
  // Order matters: an added rectangle restores what an earlier one took away.
  for (const Record& r : mRecords) {
    RectRgn(scratch, &r.rect);
    if (r.add)
      MacUnionRgn(result, scratch, result);
    else
      DiffRgn(result, scratch, result);
  }
  DisposeRgn(scratch);
  mRgn = result;
}

RgnHandle XRegion::GetRgn() {
  Rebuild();
  return mRgn;
}

void XRegion::GetBounds(Rect* bounds) {
  Rebuild();
  GetRegionBounds(mRgn, bounds);
}

void XRegion::Write(LStream& s, StreamWriter& w) const {
  s.WriteInt32(kVersion);
  WriteData(s, w);
}

void XRegion::WriteData(LStream& s, StreamWriter&) const {
  s.WriteInt32(SInt32(mRecords.size()));
  for (const Record& r : mRecords) {
    s.WriteRect(r.rect);
    s.WriteUInt8(r.add);
  }
}

void XRegion::ReadData(LStream& s, UInt32, StreamReader&) {
  const SInt32 count = s.ReadInt32();
  // Checked before anything changes, so a bad count leaves the area as it was. The product is
  // taken in 64 bits because a large count times 9 can overflow 32.
  if (count < 0 || SInt64(count) * kRecordBytes > s.GetBytesRemaining())
    ThrowLException(kGenericError, "viewer region: {} rectangles, {} bytes left", count,
                    s.GetBytesRemaining());
  DropRegion();
  for (SInt32 i = 0; i < count; ++i) {
    Record r;
    r.rect = s.ReadRect();
    r.add = s.ReadUInt8() != 0 ? 1 : 0;
    mRecords.push_back(r);
  }
}
