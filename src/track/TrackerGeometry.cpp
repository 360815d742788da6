/*
 * Keeps a tracker's pattern and search rectangles with a magnified copy of the pattern, and reads
 * and writes their record. The magnified rectangle is derived: setting the pattern or reading a
 * record computes it again, while moving or growing carries it along with the pattern.
 */
#include "track/TrackerGeometry.h"

#include <cmath>

#include "platform/classlib/LException.h"

namespace {

// Rounds the magnitude and puts the sign back, so -2.5 gives -3. The limits are tested before the
// cast because converting an out-of-range double to an integer is undefined; a NaN fails both
// comparisons and becomes 0.
SInt32 RoundHalfAway(float v) {
  const double r = v < 0 ? -std::floor(-double(v) + 0.5) : std::floor(double(v) + 0.5);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return SInt32(-2147483647 - 1);
  return std::isnan(r) ? 0 : SInt32(r);
}

}  // namespace

SInt16 RoundHalfAway16(float v) {
  const SInt32 r = RoundHalfAway(v);
  return SInt16(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
}

TrackerRect::TrackerRect(SInt32 h, SInt32 v) : mOriginH(h), mOriginV(v) {
  mPattern.right = 40.0f;
  mPattern.bottom = 40.0f;
  mPattern.Offset(float(h - mPattern.Width() / 2), float(v - mPattern.Height() / 2));
  mSearch = mPattern;
  mSearch.Inset(-15.0f, -15.0f);
  mMagnified = mPattern;
}

RoundedFloatRect TrackerRect::Magnify(const RoundedFloatRect& r, float s) {
  RoundedFloatRect m = r;
  const double grow = double(s) - 1.0;
  // Half the growth goes to each side, cut to a whole number: a width of 41 at 1.5 gives 10.25, so
  // 10 a side and 61 in all.
  m.Inset(-float(std::trunc(double(r.Width()) * grow * 0.5)),
          -float(std::trunc(double(r.Height()) * grow * 0.5)));
  return m;
}

void TrackerRect::SetPatternRect(const RoundedFloatRect& r, float magnification) {
  mPattern = r;
  UpdateMagnifiedRect(magnification);
}

void TrackerRect::UpdateMagnifiedRect(float magnification) {
  mMagnified = Magnify(mPattern, magnification);
}

void TrackerRect::RectsAroundPoint(float x, float y, RoundedFloatRect& pattern,
                                   RoundedFloatRect& search) const {
  const float px = x - float(mPattern.Width() / 2);
  const float py = y - float(mPattern.Height() / 2);
  // Placed rather than offset, so that the top-left corner is exactly (px, py).
  auto place = [](const RoundedFloatRect& r, float left, float top) {
    RoundedFloatRect out = r;
    out.left = left;
    out.top = top;
    out.right = left + (r.right - r.left);
    out.bottom = top + (r.bottom - r.top);
    return out;
  };
  pattern = place(mPattern, px, py);
  search = place(mSearch, px + (mSearch.left - mPattern.left), py + (mSearch.top - mPattern.top));
}

void TrackerRect::Move(float dh, float dv) {
  mPattern.Offset(dh, dv);
  mMagnified.Offset(dh, dv);
  mSearch.Offset(dh, dv);
}

void TrackerRect::GrowPattern(float d) {
  mPattern.Inset(-d, -d);
  mMagnified.Inset(-d, -d);
}

void TrackerRect::Write(LStream& stream) const {
  stream.WriteInt32(1);
  mPattern.Write(stream);
  mSearch.Write(stream);
  stream.WriteInt32(mOriginH);
  stream.WriteInt32(mOriginV);
  for (UInt8 f : mFlags) stream.WriteUInt8(f);
}

void TrackerRect::Read(LStream& stream, float magnification) {
  // The leading number is read only to step past it; the fields must follow in the order Write
  // puts them.
  stream.ReadInt32();
  mPattern.Read(stream);
  mSearch.Read(stream);
  mOriginH = stream.ReadInt32();
  mOriginV = stream.ReadInt32();
  for (UInt8& f : mFlags) f = stream.ReadUInt8();
  UpdateMagnifiedRect(magnification);
}
