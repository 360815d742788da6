// A straight strip of given width along a wire: an origin corner on its first long side, a unit
// direction u, a length along u and a width along the normal n = (dy, -dx). Points of the
// interface are packed 16-bit vertical (low half) and horizontal (high half).
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/Point2D.h"

#include <cstdint>

namespace aelib {

class WireStrip {
 public:
  void Reset();
  // From 16.16 ends and a 16.16 half-width: the strip is 2w + 1 wide, centred on the segment.
  void BuildFixed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t halfWidth);
  void Build(double x1, double y1, double x2, double y2, double halfWidth);

  // Grows or shrinks symmetrically about the middle; below 0 is 0.
  void SetLength(double v);
  void Move(double a, double b) { mStrip.ox += a, mStrip.oy += b; }
  Segment2D OffsetCopy(double a, double b) const;
  PF_Rect Bounds() const;
  void Corners(int32_t out[4]) const;
  Point2D Centre() const;
  bool Inside(double x, double y) const;
  bool NearEdge(double x, double y, double tolerance) const;
  double DistanceFromAxis(double x, double y) const;
  // 1 inside, fading to 0 over max(feather, 1) pixels at each edge.
  double Weight(double x, double y, double feather) const;
  // The points on the two long sides across from (x, y), and the weight of the first.
  double Project(double x, double y, int32_t& a, int32_t& b) const;

  double Length() const { return mLength; }
  double Width() const { return mWidth; }
  const Segment2D& Axis() const { return mStrip; }

 private:
  void FromSegment(const Segment2D& s, double halfWidth);
  double S(double x, double y) const {
    return (x - mStrip.ox) * mStrip.dx + (y - mStrip.oy) * mStrip.dy;
  }
  double T(double x, double y) const {
    return (x - mStrip.ox) * mStrip.dy - (y - mStrip.oy) * mStrip.dx;
  }

  Segment2D mStrip;  // origin, unit direction; tag 1 when unit
  double mWidth = 0, mLength = 0;
};

// A coordinate as the interface packs it: wrapped to 16 bits, saturated beyond int's range, a
// non-number at 0.
inline int16_t PackedCoordinate(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 32767 : v < 0 ? -32768 : 0;
  return int16_t(int32_t(v));
}

// A point packed as the interface packs it.
inline int32_t PackPoint(double x, double y) {
  return int32_t(uint32_t(uint16_t(PackedCoordinate(x))) << 16 | uint16_t(PackedCoordinate(y)));
}

}  // namespace aelib
