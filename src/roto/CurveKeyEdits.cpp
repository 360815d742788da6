/*
 * Edits a curve's keys in place and carries them to and from a flat byte block. Flattening and
 * pasting mirror each other field by field through a small writer and reader, so a change to the
 * order or width of a field has to be made on both sides and in the byte sizes that bound the
 * counts. Pasting first reads the whole block into temporaries and then inserts; moving first
 * marks keys and removes them afterwards. The Bezier control is tested in full before it is
 * stored.
 */
#include "roto/CurveKeyEdits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classlib/LException.h"

namespace {

// Three pairs of floats, two flag bytes and the weight: 24 + 2 + 4.
constexpr size_t kPointBytes = 30;
// frame, two tangents, easing, shown, three Bezier values, point count.
constexpr size_t kKeyBytes = 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4;

// Collects the block in memory. Take moves the bytes out, so it comes last.
class BlockWriter {
 public:
  void U8(UInt8 v) { mBytes.push_back(v); }
  void I32(SInt32 v) {
    // Shifting the unsigned value puts the high byte first whatever the machine's own byte order;
    // 4 is written as 0, 0, 0, 4.
    const UInt32 u = UInt32(v);
    for (int shift = 24; shift >= 0; shift -= 8) mBytes.push_back(UInt8(u >> shift));
  }
  void F32(float v) {
    UInt32 u;
    std::memcpy(&u, &v, 4);
    I32(SInt32(u));
  }
  std::vector<UInt8> Take() { return std::move(mBytes); }

 private:
  std::vector<UInt8> mBytes;
};

// Reads from memory it does not own, which has to outlive it. Each read calls Need before it
// touches the data, which keeps mAt at or below mSize and so keeps the subtraction in Left from
// wrapping round.
class BlockReader {
 public:
  BlockReader(const UInt8* data, size_t size) : mData(data), mSize(size) {}
  size_t Left() const { return mSize - mAt; }
  UInt8 U8() {
    Need(1);
    return mData[mAt++];
  }
  SInt32 I32() {
    Need(4);
    UInt32 u = 0;
    for (int i = 0; i < 4; ++i) u = (u << 8) | mData[mAt++];
    return SInt32(u);
  }
  float F32() {
    const UInt32 u = UInt32(I32());
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }

 private:
  void Need(size_t n) const {
    if (Left() < n)
      ThrowLException(kGenericError, "rotospline keys: block ends at byte {}, {} more needed",
                      SInt32(mSize), SInt32(n - Left()));
  }
  const UInt8* mData;
  size_t mSize;
  size_t mAt = 0;
};

// ReadPoint takes the fields in this same order, and kPointBytes is their sum.
void WritePoint(BlockWriter& out, const CurvePoint& p) {
  for (const CurveFloatPoint& f : {p.anchor, p.inHandle, p.outHandle}) {
    out.F32(f.x);
    out.F32(f.y);
  }
  out.U8(p.smooth);
  out.U8(p.selected);
  out.F32(p.weight);
}

CurvePoint ReadPoint(BlockReader& in) {
  CurvePoint p{};
  for (CurveFloatPoint* f : {&p.anchor, &p.inHandle, &p.outHandle}) {
    f->x = in.F32();
    f->y = in.F32();
  }
  p.smooth = in.U8();
  p.selected = in.U8();
  p.weight = in.F32();
  return p;
}

// The exponent and factor of one of the two power curves through the control point.
bool PowerCurveFits(double p, double q, double slope) {
  // The curve f * x^k passes through (p, q) with the given slope when k = p * slope / q and f = q
  // / p^k. The limit is on f: for p = q = 0.05, a slope of 20 gives about 5e24 and fits, one of 25
  // gives about 1.7e31 and does not.
  const double k = std::clamp(p * slope / q, 1.0 / 500.0, 500.0);
  return q / std::pow(p, k) <= 1.0e30;
}

}  // namespace

bool MoveSelectedKeys(CurveClass& curve, SInt32 delta, SInt32 firstFrame) {
  if (delta == 0 || curve.IsLocked()) return false;
  const SInt32 n = curve.CountKeys();
  // Flags go by the index a key has before the move, so nothing may be removed or sorted until the
  // loop is done.
  std::vector<UInt8> remove(size_t(n), 0), moved(size_t(n), 0);
  // Destinations are looked up among the keys before the move, so that keys moved onto each
  // other's old frames do not remove one another.
  std::vector<SInt32> before;
  for (const CurveKeyFrame& k : curve.GetKeys()) before.push_back(k.frame);
  for (SInt32 i = 0; i < n; ++i) {
    CurveKeyFrame& key = *curve.GetKey(i + 1);
    if (!key.selected) continue;
    moved[size_t(i)] = 1;
    // A frame read from a file may sit at the end of the range: the move stops there.
    const SInt32 to = SInt32(std::clamp<SInt64>(SInt64(key.frame) + delta, INT32_MIN, INT32_MAX));
    // With keys selected at 5 and 10 and a delta of 5, the first lands on 10, but the key there is
    // selected and moves on to 15, so it stays.
    for (SInt32 j = 0; j < n; ++j)
      if (before[size_t(j)] == to && !curve.GetKey(j + 1)->selected) remove[size_t(j)] = 1;
    key.frame = to;
    if (to < firstFrame) remove[size_t(i)] = 1;
  }
  // From the end backward, so that a removal does not shift the indices still to be visited.
  for (SInt32 i = n; i >= 1; --i)
    if (remove[size_t(i - 1)]) curve.RemoveKey(i);
  curve.SortKeys();
  curve.BumpChangeCount();
  return true;
}

std::vector<UInt8> FlattenSelectedKeys(const CurveClass& curve) {
  BlockWriter out;
  out.I32(kKeyBlockVersion);
  // The count stands ahead of the keys, so they are counted in a pass of their own. With nothing
  // selected the block is just version and count, 8 bytes.
  SInt32 count = 0;
  for (const CurveKeyFrame& k : curve.GetKeys()) count += k.selected ? 1 : 0;
  out.I32(count);
  for (const CurveKeyFrame& k : curve.GetKeys()) {
    if (!k.selected) continue;
    out.I32(k.frame);
    out.F32(k.easeIn);
    out.F32(k.easeOut);
    out.I32(k.interpolation);
    out.U8(k.shown);
    out.F32(k.bezierX);
    out.F32(k.bezierY);
    out.F32(k.bezierSlope);
    const SInt32 points = k.points != nullptr ? SInt32(k.points->size()) : 0;
    out.I32(points);
    for (SInt32 p = 0; p < points; ++p) WritePoint(out, (*k.points)[size_t(p)]);
  }
  return out.Take();
}

SInt32 PasteKeyBlock(CurveClass& curve, const UInt8* data, size_t size, SInt32 at) {
  if (curve.IsLocked() || curve.CountKeys() == 0) return 0;
  BlockReader in(data, size);
  const SInt32 version = in.I32();
  if (version > kKeyBlockVersion) return 0;
  if (version < 1)
    ThrowLException(kGenericError, "rotospline keys: version {}, 1 to {} read", version,
                    kKeyBlockVersion);
  const SInt32 count = in.I32();
  // Each key takes at least kKeyBytes, so this bounds the count by the bytes that are there before
  // the loop relies on it. Points take more, which the check on each key's point count covers.
  if (count < 0 || size_t(count) > in.Left() / kKeyBytes)
    ThrowLException(kGenericError, "rotospline keys: count {}, at most {} fit in {} bytes", count,
                    SInt32(in.Left() / kKeyBytes), SInt32(in.Left()));
  struct Pasted {
    CurveKeyFrame key;
    CurvePointList points;
  };
  // Everything is read into this list first; an exception up to the end of the loop leaves the
  // curve as it was.
  std::vector<Pasted> keys;
  SInt32 delta = 0;
  for (SInt32 k = 0; k < count; ++k) {
    Pasted p{CurveKeyFrame::At(0), {}};
    const SInt32 frame = in.I32();
    p.key.easeIn = in.F32();
    p.key.easeOut = in.F32();
    p.key.interpolation = in.I32();
    in.U8();  // a pasted key is shown whatever it was
    p.key.shown = 1;
    p.key.bezierX = in.F32();
    p.key.bezierY = in.F32();
    p.key.bezierSlope = in.F32();
    const SInt32 points = in.I32();
    if (points < 0 || size_t(points) > in.Left() / kPointBytes)
      ThrowLException(kGenericError,
                      "rotospline keys: key {} point count {}, at most {} fit in {} bytes", k + 1,
                      points, SInt32(in.Left() / kPointBytes), SInt32(in.Left()));
    for (SInt32 i = 0; i < points; ++i) p.points.push_back(ReadPoint(in));
    // The first key sets the shift for the rest: frames 10 and 15 pasted at 100 give a delta of 90
    // and land on 100 and 105.
    if (k == 0) delta = SInt32(SInt64(at) - frame);
    const SInt64 to = SInt64(frame) + delta;
    if (to < INT32_MIN || to > INT32_MAX)
      ThrowLException(kGenericError, "rotospline keys: key {} frame {}, lands outside the frames",
                      k + 1, frame);
    p.key.frame = SInt32(to);
    keys.push_back(std::move(p));
  }
  for (Pasted& p : keys) {
    // The point list is allocated now that the whole block has been read, and its pointer goes to
    // the curve with the key.
    p.key.points = new CurvePointList(std::move(p.points));
    curve.InsertKey(p.key);  // replaces a key at that frame, pasted just before or not
  }
  return count;
}

bool SetBezierControl(CurveKeyFrame& key, float x, float y, float slope) {
  const float p = std::clamp(x, 0.05f, 0.95f), q = std::clamp(y, 0.05f, 0.95f);
  // The second curve is measured from the far end of the segment, so it uses the distances to 1,
  // held to the same limits. They come from the raw x and y: an x of 0.3 gives 0.3 and 0.7, an x
  // of 1.2 gives 0.95 and 0.05.
  const float u = std::clamp(1.0f - x, 0.05f, 0.95f), v = std::clamp(1.0f - y, 0.05f, 0.95f);
  if (!PowerCurveFits(p, q, slope) || !PowerCurveFits(u, v, slope)) return false;
  key.bezierX = p;
  key.bezierY = q;
  key.bezierSlope = slope;
  return true;
}
