#include "paint/select/SelectionShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/StLockPxls.h"
#include "paint/select/CanvasSelection.h"

namespace {

// floor(n / d) for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// The mask's row v from column left to right (exclusive), cut to the bounds, set to 0.
void SelectRun(UInt8* base, SInt32 rowBytes, const Rect& b, SInt32 v, int64_t left, int64_t right) {
  left = std::max<int64_t>(left, b.left);
  right = std::min<int64_t>(right, b.right);
  if (right <= left) return;
  std::memset(base + ptrdiff_t(v - b.top) * rowBytes + (left - b.left), 0, size_t(right - left));
}

}  // namespace

void FillPolygonInMask(const GrPortPtr& mask, const std::vector<Point>& points) {
  if (points.size() < 3) return;
  const Rect b = mask->Bounds();
  StLockPxls lock(mask, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = mask->GetRowBytes();
  SInt32 top = points[0].v, bottom = points[0].v;
  for (const Point& p : points)
    top = std::min<SInt32>(top, p.v), bottom = std::max<SInt32>(bottom, p.v);
  top = std::max<SInt32>(top, b.top);
  bottom = std::min<SInt32>(bottom, b.bottom);
  std::vector<int64_t> starts;
  for (SInt32 v = top; v < bottom; ++v) {
    starts.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      Point a = points[i], c = points[(i + 1) % points.size()];
      if (a.v == c.v) continue;
      if (a.v > c.v) std::swap(a, c);
      // The row's centre line 2v + 1 (in half pixels) crosses the edge strictly between its ends.
      if (2 * v + 1 < 2 * a.v || 2 * v + 1 > 2 * c.v) continue;
      const int64_t dv = c.v - a.v, dh = c.h - a.h;
      // The crossing in half pixels is n / dv; the first column whose centre 2h + 1 lies at or
      // right of it starts the run: h >= (n - dv) / (2 dv), rounded up.
      const int64_t n = 2 * int64_t(a.h) * dv + (2 * int64_t(v) + 1 - 2 * int64_t(a.v)) * dh;
      starts.push_back(-FloorDiv(-(n - dv), 2 * dv));
    }
    std::sort(starts.begin(), starts.end());
    for (size_t k = 0; k + 1 < starts.size(); k += 2)
      SelectRun(base, rowBytes, b, v, starts[k], starts[k + 1]);
  }
}

void FillOvalInMask(const GrPortPtr& mask, const Rect& r) {
  const int64_t w = std::min<int64_t>(int64_t(r.right) - r.left, 32767);
  const int64_t h = std::min<int64_t>(int64_t(r.bottom) - r.top, 32767);
  if (w <= 0 || h <= 0) return;
  const Rect b = mask->Bounds();
  StLockPxls lock(mask, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = mask->GetRowBytes();
  const int64_t l = r.left, t = r.top, right = l + w, bottom = t + h;
  const int64_t w2 = w * w, h2 = h * h;
  for (int64_t v = std::max<int64_t>(t, b.top); v < std::min<int64_t>(bottom, b.bottom); ++v) {
    const int64_t y = 2 * v + 1 - t - bottom;
    // Columns with x^2 h^2 <= w^2 (h^2 - y^2), x = 2h + 1 - l - right: the widest |x| of the
    // row, found from the square root and corrected to the exact bound.
    const int64_t room = w2 * (h2 - y * y);
    if (room < 0) continue;
    int64_t x = int64_t(std::sqrt(double(room) / double(h2)));
    while (x > 0 && x * x * h2 > room) --x;
    while ((x + 1) * (x + 1) * h2 <= room) ++x;
    // |2h + 1 - l - right| <= x, h whole: from ceil((l + right - 1 - x) / 2) to
    // floor((l + right - 1 + x) / 2).
    const int64_t sum = l + right - 1;
    const int64_t first = -FloorDiv(-(sum - x), 2), last = FloorDiv(sum + x, 2);
    SelectRun(base, rowBytes, b, SInt32(v), first, last + 1);
  }
}

GrPortPtr PolygonSelectionMask(const Rect& bounds, const std::vector<Point>& points) {
  GrPortPtr mask = NewSelectionMask(bounds, 255);
  FillPolygonInMask(mask, points);
  return mask;
}

GrPortPtr OvalSelectionMask(const Rect& bounds, const Rect& r) {
  GrPortPtr mask = NewSelectionMask(bounds, 255);
  FillOvalInMask(mask, r);
  return mask;
}
