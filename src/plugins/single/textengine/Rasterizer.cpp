#include "plugins/single/textengine/Rasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace text {

namespace {

constexpr int kMaxCrossings = 256;
constexpr int64_t kFlatness = 8192;  // 1/8 pixel in 16.16
constexpr int kMaxDepth = 7;
constexpr int64_t kFar = int64_t(1) << 20;  // pixels: the passes' bounds are clamped to this

struct FixedPoint {
  int64_t x, y;  // 16.16 pixels
};

struct Edge {
  int64_t x;       // crossing of the current subrow, 16.16 subcolumns
  int64_t dx;      // per subrow, 16.16
  int64_t bottom;  // 16.16 subrows; active while the subrow lies above
};

// A double as a 64-bit integer, truncated, held within +-limit (NaN gives -limit).
int64_t Clamp(double d, double limit) {
  if (!(d > -limit)) return int64_t(-limit);
  if (d > limit) return int64_t(limit);
  return int64_t(d);
}

// Points far beyond any world (2^24 pixels) are held there: never drawn, and the subpixel
// arithmetic below stays inside 64 bits.
int64_t ToFixed(float v) { return Clamp(double(v) * 65536.0, 1099511627776.0); }

class ShapeRasterizer {
 public:
  ShapeRasterizer(uint8_t* base, int32_t width, int32_t height, int32_t rowBytes)
      : mBase(base),
        mW(width),
        mH(height),
        mRowBytes(rowBytes),
        mBuckets(size_t(height) * 8),
        mCoverage(size_t(width), 0) {}

  void Draw(const std::vector<PathVertex>& vertices, uint32_t first, uint32_t count, int mode,
            bool invert) {
    Setup(mode, invert);
    mAccumulate = false;
    Pass(vertices, first, count);
    if (mOutsideFill) FillTo(0, mH);
  }

  // The contour's samples between its two keys, averaged.
  void DrawBlurred(const std::vector<PathVertex>& vertices, const Contour& c, float samples,
                   int mode, bool invert) {
    Setup(mode, invert);
    try {
      mSums.assign(size_t(mW) * size_t(mH), 0);
    } catch (const std::bad_alloc&) {
      return;  // the contour is skipped
    }
    mAccumulate = true;
    mPasses = 0;
    mAccTop = mAccLeft = INT32_MAX;
    mAccBottom = mAccRight = INT32_MIN;
    std::vector<PathVertex> at(c.count);
    for (float t : MotionSampleTimes(samples)) {
      const float f = t - 1.0f;  // keys at times 1 and 2
      for (uint32_t k = 0; k < c.count; ++k) {
        const PathVertex& a = vertices[c.first + k];
        const PathVertex& b = vertices[c.second + k];
        auto mix = [f](float p, float q) { return p == q ? p : p * (1 - f) + q * f; };
        at[k] = PathVertex{mix(a.x, b.x),     mix(a.y, b.y),       mix(a.inX, b.inX),
                           mix(a.inY, b.inY), mix(a.outX, b.outX), mix(a.outY, b.outY)};
      }
      Pass(at, 0, c.count);
      ++mPasses;
    }
    mAccumulate = false;
    if (mPasses > 0) {
      const int32_t top = mAccTop < 0 ? 0 : mAccTop, left = mAccLeft < 0 ? 0 : mAccLeft;
      const int32_t bottom = mAccBottom > mH ? mH : mAccBottom,
                    right = mAccRight > mW ? mW : mAccRight;
      const int64_t full = int64_t(255) * mPasses;
      for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right;) {
          const int64_t sum = mSums[size_t(y) * size_t(mW) + size_t(x)];
          if (sum == full) {
            int32_t end = x + 1;
            while (end < right && mSums[size_t(y) * size_t(mW) + size_t(end)] == full) ++end;
            Write(255, x, y, end - x);
            x = end;
          } else {
            Write(uint8_t(sum / mPasses), x, y, 1);
            ++x;
          }
        }
      }
    }
    if (mOutsideFill) FillTo(0, mH);
  }

 private:
  void Setup(int mode, bool invert) {
    mMode = mode;
    mInvert = invert;
    // Outside fill: replacing always fills; a maximum fills (with 255) only inverted, a minimum
    // (with 0) only when not inverted.
    mOutsideFill = mode == 0 || (mode == 1 && invert) || (mode == 2 && !invert);
    mOutsideValue = mode == 0 ? (invert ? 255 : 0) : mode == 1 ? 255 : 0;
    mWriteX = 0;
    mWriteRow = 0;
  }

  // One scan conversion of a vertex list.
  void Pass(const std::vector<PathVertex>& vertices, uint32_t first, uint32_t count) {
    for (auto& b : mBuckets) b.clear();
    mEdges.clear();
    BuildEdges(vertices, first, count);
    Scan();
  }

  // ---- edges
  // -------------------------------------------------------------------------------------
  void BuildEdges(const std::vector<PathVertex>& v, uint32_t first, uint32_t count) {
    if (count < 2) return;
    for (uint32_t k = 0; k < count; ++k) {
      const PathVertex& a = v[first + k];
      const PathVertex& b = v[first + (k + 1) % count];
      const FixedPoint p[4] = {{ToFixed(a.x), ToFixed(a.y)},
                               {ToFixed(a.outX), ToFixed(a.outY)},
                               {ToFixed(b.inX), ToFixed(b.inY)},
                               {ToFixed(b.x), ToFixed(b.y)}};
      int64_t top = p[0].y, bottom = p[0].y, left = p[0].x, right = p[0].x;
      for (const FixedPoint& q : p) {
        if (q.y < top) top = q.y;
        if (q.y > bottom) bottom = q.y;
        if (q.x < left) left = q.x;
        if (q.x > right) right = q.x;
      }
      if (mAccumulate) {
        // The shape's bounds in whole pixels, joined into the passes' bounds.
        auto floorPx = [](int64_t v) {
          return int32_t(std::max<int64_t>(-kFar, std::min<int64_t>(kFar, v >> 16)));
        };
        auto ceilPx = [](int64_t v) {
          return int32_t(std::max<int64_t>(-kFar, std::min<int64_t>(kFar, (v + 0xFFFF) >> 16)));
        };
        mAccTop = std::min(mAccTop, floorPx(top));
        mAccLeft = std::min(mAccLeft, floorPx(left));
        mAccBottom = std::max(mAccBottom, ceilPx(bottom));
        mAccRight = std::max(mAccRight, ceilPx(right));
      }
      if (!(top < int64_t(mH) * 65536 && 0 < bottom)) continue;
      MoveTo(p[0]);
      if (p[1].x == p[0].x && p[1].y == p[0].y && p[2].x == p[3].x && p[2].y == p[3].y) {
        LineTo(p[3]);
      } else {
        Flatten(p, 0);
      }
    }
  }

  void MoveTo(FixedPoint p) { mCurrent = FixedPoint{p.x * 8, p.y * 8}; }

  void LineTo(FixedPoint q) {
    const FixedPoint to{q.x * 8, q.y * 8};
    const FixedPoint from = mCurrent;
    mCurrent = to;
    const FixedPoint& u = to.y < from.y ? to : from;
    const FixedPoint& l = to.y < from.y ? from : to;
    if (u.y == l.y) return;
    int64_t f = (u.y + 0xFFFF) >> 16;
    if (u.y < 0) {
      f = 0;
      if (l.y < 0) return;
    } else if (f >= int64_t(mH) * 8) {
      return;
    }
    // Slopes and starts are held within 2^48 subcolumns: far beyond the mask, yet x + dx per
    // subrow never leaves 64 bits.
    const int64_t dx = Clamp(double(l.x - u.x) / double(l.y - u.y) * 65536.0, 281474976710656.0);
    const int64_t x =
        Clamp(double(u.x) + double(f * 65536 - u.y) * double(dx) / 65536.0, 281474976710656.0);
    mEdges.push_back(Edge{x, dx, l.y});
    mBuckets[size_t(f)].push_back(uint32_t(mEdges.size() - 1));
  }

  // Depth-first halving of the cubic; every piece is split at least once, and one 7 levels deep
  // is taken as flat.
  void Flatten(const FixedPoint p[4], int depth) {
    if (depth > 0 && (depth >= kMaxDepth || IsFlat(p))) {
      LineTo(p[3]);
      return;
    }
    auto mid = [](FixedPoint a, FixedPoint b) {
      return FixedPoint{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
    };
    const FixedPoint p01 = mid(p[0], p[1]), p12 = mid(p[1], p[2]), p23 = mid(p[2], p[3]);
    const FixedPoint p012 = mid(p01, p12), p123 = mid(p12, p23);
    const FixedPoint m = mid(p012, p123);
    const FixedPoint left[4] = {p[0], p01, p012, m};
    const FixedPoint right[4] = {m, p123, p23, p[3]};
    Flatten(left, depth + 1);
    Flatten(right, depth + 1);
  }

  static bool IsFlat(const FixedPoint p[4]) {
    const double dx = double(p[3].x - p[0].x), dy = double(p[3].y - p[0].y);
    const int64_t len = int64_t(std::sqrt(dx * dx + dy * dy));
    if (len == 0) return true;  // a closed piece: its chord gives no direction to measure against
    const int64_t ux = int64_t(dx / double(len) * 65536.0),
                  uy = int64_t(dy / double(len) * 65536.0);
    // The piece's own midpoint, as the next halving would find it.
    const int64_t mx =
        (((p[0].x + p[1].x) >> 1) + 2 * ((p[1].x + p[2].x) >> 1) + ((p[2].x + p[3].x) >> 1)) >> 2;
    const int64_t my =
        (((p[0].y + p[1].y) >> 1) + 2 * ((p[1].y + p[2].y) >> 1) + ((p[2].y + p[3].y) >> 1)) >> 2;
    const int64_t d = int64_t(double(my - p[0].y) * double(ux) / 65536.0) -
                      int64_t(double(mx - p[0].x) * double(uy) / 65536.0);
    return std::llabs(d) < kFlatness;
  }

  // ---- scan
  // --------------------------------------------------------------------------------------
  void Scan() {
    std::vector<uint32_t> active, next;
    int64_t crossings[kMaxCrossings];
    const int64_t subrows = int64_t(mH) * 8;
    for (int64_t c = 0; c < subrows; ++c) {
      const int64_t y = c * 65536;
      next.clear();
      // The bucket's edges go in front, in the bucket's order (newest first).
      const std::vector<uint32_t>& bucket = mBuckets[size_t(c)];
      for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) next.push_back(*it);
      for (uint32_t e : active) next.push_back(e);
      active.clear();
      for (uint32_t e : next)
        if (mEdges[e].bottom > y) active.push_back(e);
      int n = 0;
      for (uint32_t e : active) {
        if (n == kMaxCrossings) break;
        crossings[n++] = (mEdges[e].x + 0xFFFF) >> 16;
      }
      n &= ~1;
      for (int i = 1; i < n; ++i) {  // stable insertion sort
        const int64_t v = crossings[i];
        int j = i;
        while (j > 0 && v < crossings[j - 1]) {
          crossings[j] = crossings[j - 1];
          --j;
        }
        crossings[j] = v;
      }
      for (int i = 0; i < n; i += 2) AddSpan(crossings[i], crossings[i + 1]);
      if ((c & 7) == 7) FlushRow(int32_t(c >> 3));
      for (uint32_t e : active) mEdges[e].x += mEdges[e].dx;
    }
  }

  void AddSpan(int64_t a, int64_t b) {
    const int64_t limit = int64_t(mW) * 8;
    if (b <= 0 || a >= limit) return;
    if (a < 0) a = 0;
    if (b > limit) b = limit;
    if (a >= b) return;
    if (a >= (b & ~int64_t(7))) {
      mCoverage[size_t(a >> 3)] = uint16_t(mCoverage[size_t(a >> 3)] + (b - a));
      return;
    }
    mCoverage[size_t(a >> 3)] = uint16_t(mCoverage[size_t(a >> 3)] + (8 - (a & 7)));
    for (int64_t p = (a >> 3) + 1; p < (b >> 3); ++p)
      mCoverage[size_t(p)] = uint16_t(mCoverage[size_t(p)] + 8);
    if (b & 7) mCoverage[size_t(b >> 3)] = uint16_t(mCoverage[size_t(b >> 3)] + (b & 7));
  }

  void FlushRow(int32_t row) {
    for (int32_t x = 0; x < mW;) {
      const uint16_t d = mCoverage[size_t(x)];
      if (d == 0) {
        ++x;
      } else if (d >= 64) {
        int32_t end = x + 1;
        while (end < mW && mCoverage[size_t(end)] >= 64) ++end;
        Write(255, x, row, end - x);
        x = end;
      } else {
        Write(uint8_t((d * 255) >> 6), x, row, 1);
        ++x;
      }
    }
    for (uint16_t& c : mCoverage) c = 0;
  }

  // ---- combining write
  // ---------------------------------------------------------------------------
  void Write(uint8_t v, int32_t x, int32_t row, int32_t len) {
    if (row < 0 || row >= mH) return;
    if (mAccumulate) {
      for (int32_t i = x; i < x + len && i < mW; ++i)
        mSums[size_t(row) * size_t(mW) + size_t(i)] += v;
      return;
    }
    if (mInvert) v = uint8_t(255 - v);
    if (mOutsideFill) FillTo(x, row);
    uint8_t* p = mBase + intptr_t(row) * mRowBytes;
    for (int32_t i = x; i < x + len && i < mW; ++i) {
      switch (mMode) {
        case 0:
          p[i] = v;
          break;
        case 1:
          if (v > p[i]) p[i] = v;
          break;
        default:
          if (v < p[i]) p[i] = v;
          break;
      }
    }
    mWriteX = x + len;
    mWriteRow = row;
  }

  // The outside value from the write position up to (x, row) in raster order.
  void FillTo(int32_t x, int32_t row) {
    while (mWriteRow < row || (mWriteRow == row && mWriteX < x)) {
      const int32_t end = mWriteRow < row ? mW : x;
      uint8_t* p = mBase + intptr_t(mWriteRow) * mRowBytes;
      for (int32_t i = mWriteX; i < end; ++i) p[i] = mOutsideValue;
      if (mWriteRow < row) {
        ++mWriteRow;
        mWriteX = 0;
      } else {
        mWriteX = x;
      }
      if (mWriteRow >= mH) break;
    }
  }

  uint8_t* mBase;
  int32_t mW, mH, mRowBytes;
  std::vector<std::vector<uint32_t>> mBuckets;
  std::vector<uint16_t> mCoverage;
  std::vector<Edge> mEdges;
  FixedPoint mCurrent{0, 0};
  int mMode = 0;
  bool mInvert = false, mOutsideFill = false;
  uint8_t mOutsideValue = 0;
  int32_t mWriteX = 0, mWriteRow = 0;
  bool mAccumulate = false;
  std::vector<uint32_t> mSums;
  int32_t mPasses = 0;
  int32_t mAccTop = 0, mAccLeft = 0, mAccBottom = 0, mAccRight = 0;
};

}  // namespace

std::vector<float> MotionSampleTimes(float n) {
  // Shutter 360, phase 0: from the first key (time 1) to the second (time 2).
  const float start = 1.0f, end = start + 360.0f / 360.0f;
  std::vector<float> times;
  if (!(n >= 1.0f)) return times;
  if (n == 1.0f) return {start};
  const float step = (end - start) / (n - 1.0f);
  if (step == 0.0f) return times;
  float t = start;
  for (int i = int(start); i <= int(end); ++i) {
    while (t < float(i + 1) && t <= end) {
      times.push_back(t);
      t += step;
    }
  }
  return times;
}

void RasterizeShapes(const std::vector<Contour>& contours, const std::vector<PathVertex>& vertices,
                     uint8_t* base, int32_t width, int32_t height, int32_t rowBytes,
                     const MotionBlur* blur) {
  if (contours.empty() || width <= 0 || height <= 0) return;
  // A contour's samples; automatic: the largest displacement of one of its points between the
  // keys, at least 2.
  auto samplesFor = [&](const Contour& c) {
    float n = float(blur->samples);
    if (blur->samples == 0) {
      n = 0.0f;
      for (uint32_t k = 0; k < c.count; ++k) {
        const PathVertex& a = vertices[c.first + k];
        const PathVertex& b = vertices[c.second + k];
        const float d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        if (d > n) n = d;
      }
      n *= 1.0f;  // the sample factor
    }
    if (blur->samples == 0 && !(n >= 2.0f)) n = 2.0f;
    return n > 1000.0f ? 1000.0f : n;  // beyond any visible difference; keeps a render bounded
  };
  ShapeRasterizer r(base, width, height, rowBytes);
  for (size_t i = contours.size(); i-- > 0;) {
    const Contour& c = contours[i];
    const int mode = i == contours.size() - 1 ? 0 : c.role == 0 ? 1 : 2;
    if (blur && c.motion) {
      r.DrawBlurred(vertices, c, samplesFor(c), mode, c.role != 0);
    } else {
      r.Draw(vertices, c.first, c.count, mode, c.role != 0);
    }
  }
}

}  // namespace text
