#include "imageops/adjust/LookupFiles.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

namespace imageops {

namespace {

int16_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
void PutInt16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(uint8_t(uint16_t(v)));
  out.push_back(uint8_t(uint16_t(v) >> 8));
}

}  // namespace

size_t ReadArbitraryMap(const uint8_t* bytes, size_t size, uint8_t (&store)[kLookupStoreSize]) {
  const size_t count = std::min(size, kSettingsReadLimit);
  if (count > 0) std::memcpy(store, bytes, count);
  return count;
}

std::vector<uint8_t> WriteArbitraryMap(const uint8_t (&store)[kLookupStoreSize]) {
  return std::vector<uint8_t>(store, store + 256);
}

std::vector<CurvePoint> ReadCurveFile(const uint8_t* bytes, size_t size) {
  if (size == 0) return {};
  size = std::min(size, kSettingsReadLimit);
  if (size < 6) ThrowLException(eofErr, "curve file: {} bytes, at least 6 needed", size);
  const int16_t version = Int16At(bytes), curves = Int16At(bytes + 2), n = Int16At(bytes + 4);
  if (version != 1) ThrowLException(kGenericError, "curve file: version {}, 1 allowed", version);
  if (curves != 1) ThrowLException(kGenericError, "curve file: {} curves, 1 allowed", curves);
  const size_t room = (size - 6) / 4;
  if (n < 0 || size_t(n) > room)
    ThrowLException(kGenericError, "curve file: {} points, 0 to {} allowed", n, room);
  std::vector<CurvePoint> points(static_cast<size_t>(n));
  for (size_t k = 0; k < points.size(); ++k) {
    points[k].x = Int16At(bytes + 6 + 4 * k);
    points[k].y = Int16At(bytes + 8 + 4 * k);
    if (points[k].x < 0 || points[k].x > 255 || points[k].y < 0 || points[k].y > 255)
      ThrowLException(kGenericError, "curve file: point {} at ({}, {}), levels 0 to 255 allowed", k,
                      points[k].x, points[k].y);
  }
  return points;
}

std::vector<uint8_t> WriteCurveFile(const std::vector<CurvePoint>& points) {
  std::vector<uint8_t> out;
  PutInt16(out, 1);
  PutInt16(out, 1);
  PutInt16(out, int16_t(points.size()));
  for (const CurvePoint& p : points) {
    PutInt16(out, p.x);
    PutInt16(out, p.y);
  }
  return out;
}

}  // namespace imageops
