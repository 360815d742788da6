// "Edge Guard": an outline along the edge of the layer's alpha, at a distance outside (or inside)
// it. The opaque area (or the transparent one) is grown by the distance on the pixel grid, the
// boundary of the result traced into closed contours, each smoothed by a moving average, and an
// anti-aliased disc stamped at every smoothed point; the stamped matte is blurred and composited
// in one colour. The output can grow so an outside outline is not cut off.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace aelib;

enum {
  kSmoothing = 1,
  kDistance,
  kWidthParam,
  kColor,
  kBlur,
  kMode,
  kAvoidClipping,
  kBlend,
  kParamCount
};

// The edge map's bits.
enum : uint8_t {
  // BuildMap sets kRegion and kNextTo, Grow adds kGrown and kVisited, MarkContours adds kContour
  // and TraceAndStamp adds kTraced. A region pixel can carry kNextTo as well, so a test for an
  // outer neighbour has to mask both bits.
  kRegion = 0x80,
  kNextTo = 0x40,
  kGrown = 0x20,
  kVisited = 0x10,
  kTraced = 0x02,
  kContour = 0x01,
};

// Eight headings, clockwise on screen from east because y grows downwards. Even ones are axis
// steps and odd ones diagonals, so adding 2 turns right and adding 6 turns left, modulo 8.
constexpr int32_t kDirX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int32_t kDirY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// An offset on the growing disc's rim in one quadrant, g in rows and m in columns; Grow mirrors it
// into the other three.
struct Ring {
  int32_t g, m;
};

class Edgeguard : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }
  void BlendOriginal(PF_Fixed ratio) override { BlendOriginalAtOrigin(ratio); }

  void ParamsSetup() override {
    DeclareParams({
        Slider(kSmoothing, "Edge Smoothing").Range(0, 32).Default(5),
        FixedSlider(kDistance, "Outline Distance").Range(-50, 50).Valid(-10000, 10000).Precision(1),
        FixedSlider(kWidthParam, "Outline Width")
            .Range(0, 100)
            .Valid(0, 1000)
            .Default(10)
            .Precision(1),
        Color(kColor, "Outline Color", PF_Pixel{255, 255, 255, 255}),
        FixedSlider(kBlur, "Outline Blur").Range(0, 20).Valid(0, 100).Default(1).Precision(1),
        Popup(kMode, "Combination Mode", 6, "Replace|Over|Under|On|Mask|Stencil").Default(2),
        Checkbox(kAvoidClipping, "Avoid Clipping", "Clipping Avoided"),
        BlendWithOriginal(kBlend, "Blend with Original").Precision(1),
    });
  }

  void FrameSetup() override {
    // Without parameters (a host that sends none here) the output keeps the layer's size.
    if (!mParams || Fixed(kBlend) >= 0x10000 || !mParams[kAvoidClipping]->u.bd.value) return;
    PF_OutData* out = OutData();
    const PF_EffectWorld& layer = mParams[0]->u.ld;
    const double ds = Downsample();
    // Only an outward distance needs room, so a negative one counts as 0. A 1000 x 500 layer at
    // full resolution with width 10, blur 1 and distance 0 needs 11 pixels, plus a tenth of the
    // longer side, 100: the border is 111 and the output 1222 x 722.
    const double grow = ds * Fixed(kWidthParam) / 65536.0 + ds * Fixed(kBlur) / 65536.0 +
                        ds * std::max(Fixed(kDistance), 0) / 65536.0;
    // Held to what 16-bit rectangles carry.
    const int32_t e = std::min(
        int32_t(std::ceil(grow)) + int32_t(std::floor(std::max(layer.width, layer.height) * 0.1)),
        (30000 - std::max(layer.width, layer.height)) / 2);
    out->width = layer.width + 2 * e;
    out->height = layer.height + 2 * e;
    out->origin = PF_Point{int16_t(e), int16_t(e)};
  }

  void Render() override {
    PF_EffectWorld* input = mInputBuffer.World();
    // BuildMap reads alpha from the output, not the input, so this copy has to come before it; it
    // is also the picture the outline is composited onto.
    mOutputBuffer.CopyFrom(input);
    const int32_t W = mWidth, H = mHeight;
    const bool inside = Fixed(kDistance) < 0;
    PF_Fixed distance = std::abs(Fixed(kDistance));
    // Takes one 65536th off an inside distance, so at full resolution a pixel exactly 5 away falls
    // just outside a disc of distance 5. The value cannot go negative, as an inside distance is at
    // least one such unit.
    if (inside) distance -= 1;
    distance = Scale(distance);
    const PF_Fixed width = Scale(Fixed(kWidthParam)), blur = Scale(Fixed(kBlur));
    const int32_t smoothing = Scale(mParams[kSmoothing]->u.sd.value);
    // BuildMap takes H steps, Grow at most 2H and MarkContours at most H. The remaining W + H are
    // a nominal share for the contour points, whose number is not known yet.
    mProgress.Init(W + 5 * H);

    ChannelBuffer map(W, H);
    Search rect = BuildMap(map, inside);
    Grow(map, rect, distance / 65536.0, inside);
    const int64_t contourPixels = MarkContours(map, rect);
    ChannelBuffer coverage(W, H);
    coverage.Clear();
    // Caps the points of a single contour. It exceeds the number of contour pixels because a trace
    // may pass the same pixel more than once, as along a one-pixel line; 400 contour pixels in a
    // 100 x 100 buffer allow 800 x 3 / 2 + 1000 = 2200.
    const int64_t limit = (contourPixels + 2 * (int64_t(W) + H)) * 3 / 2 + 1000;
    if (!TraceAndStamp(map, rect, coverage, limit, width, smoothing)) return SkipBlend();
    coverage.Blur(blur);
    mOutputBuffer.CompositeChannel(coverage, mParams[kColor]->u.cd.value, 0, 0,
                                   mParams[kMode]->u.pd.value);
  }

 private:
  struct Search {
    // Starts inside out, so the first region pixel sets both ends. If there is no region the
    // ranges stay reversed and the loops in Grow do nothing.
    int32_t xMin = 1000000, yMin = 1000000, xMax = -1000000, yMax = -1000000;
  };

  PF_Fixed Fixed(int32_t index) const { return mParams[index]->u.fd.value; }
  static double Downsample() {
    return double(InData()->downsample_x.num) / double(InData()->downsample_x.den);
  }
  // The product is taken in 64 bits since a 16.16 value times the numerator can overflow 32. At
  // half resolution 655360 (10 pixels) becomes 327680; a zero denominator leaves the value as it
  // is.
  static int32_t Scale(int32_t v) {
    const PF_RationalScale& s = InData()->downsample_x;
    return s.den ? int32_t(int64_t(s.num) * v / int64_t(s.den)) : v;
  }
  // Anything beyond the buffer counts as empty, so a shape cut by the frame still has a closed
  // contour, running along the frame's edge.
  bool Solid(const ChannelBuffer& map, int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < mWidth && y < mHeight && (map.At(x, y) & (kRegion | kGrown));
  }

  // The region (opaque pixels, or transparent ones for an inside outline) and its 4-neighbours.
  Search BuildMap(ChannelBuffer& map, bool inside) {
    map.Clear();
    Search s;
    for (int32_t y = 0; y < mHeight; ++y) {
      const PF_Pixel* row = mOutputBuffer.Row(y);
      for (int32_t x = 0; x < mWidth; ++x) {
        // Any nonzero alpha counts as opaque, even 1. The comparison skips transparent pixels for
        // an outside outline and opaque ones for an inside outline.
        if ((row[x].alpha != 0) == inside) continue;
        map.At(x, y) |= kRegion;
        if (x > 0) map.At(x - 1, y) |= kNextTo;
        if (x + 1 < mWidth) map.At(x + 1, y) |= kNextTo;
        if (y > 0) map.At(x, y - 1) |= kNextTo;
        if (y + 1 < mHeight) map.At(x, y + 1) |= kNextTo;
        s.xMin = std::min(s.xMin, x), s.xMax = std::max(s.xMax, x);
        s.yMin = std::min(s.yMin, y), s.yMax = std::max(s.yMax, y);
      }
      mProgress.Advance(1);
    }
    return s;
  }

  // Every band of edge neighbours grows a disc of radius R, and every edge neighbour the disc's
  // rim.
  void Grow(ChannelBuffer& map, Search& s, double R, bool inside) {
    const int32_t W = mWidth, H = mHeight;
    // A disc wider than the buffer covers it as one of the buffer's size does.
    R = std::min(R, double(W) + H);
    const double R2 = R * R;
    std::vector<Ring> ring;
    for (int32_t g = 0; g <= R; ++g)
      for (int32_t m = 0; m <= R; ++m) {
        const double g0 = g, m0 = m;
        if (g0 * g0 + m0 * m0 > R2) continue;
        // An offset belongs to the rim if it lies in the disc but its neighbour one further in g,
        // in m or in both does not. R = 2 gives (0,1), (0,2), (1,0), (1,1) and (2,0); R = 0 gives
        // just (0,0), so the edge neighbours themselves are still marked.
        if ((g0 + 1) * (g0 + 1) + m0 * m0 > R2 || g0 * g0 + (m0 + 1) * (m0 + 1) > R2 ||
            (g0 + 1) * (g0 + 1) + (m0 + 1) * (m0 + 1) > R2)
          ring.push_back({g, m});
      }
    // One pixel wider than the region's bounds, because the edge neighbours lie just outside them.
    const int32_t top = std::max(s.yMin - 1, 0), bottom = std::min(s.yMax + 1, H - 1);
    const int32_t left = std::max(s.xMin - 1, 0), right = std::min(s.xMax + 1, W - 1);
    auto mark = [&](int32_t x, int32_t y) {
      if (x >= 0 && y >= 0 && x < W && y < H) map.At(x, y) |= kGrown;
    };
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = left; x <= right; ++x) {
        if ((map.At(x, y) & (kRegion | kNextTo)) != kNextTo) continue;
        for (const Ring& r : ring) {
          mark(x + r.m, y + r.g), mark(x - r.m, y + r.g);
          mark(x + r.m, y - r.g), mark(x - r.m, y - r.g);
        }
      }
      mProgress.Advance(1);
    }
    std::vector<int32_t> stack;
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = left; x <= right; ++x) {
        // One filled disc per connected band is enough. Moving a disc by one pixel, even
        // diagonally, uncovers only pixels on its rim, and the pass above has already drawn the
        // rim at every pixel of the band.
        if ((map.At(x, y) & (kRegion | kNextTo | kVisited)) != kNextTo) continue;
        for (const Ring& r : ring) {
          const int32_t a = std::max(x - r.m, 0), b = std::min(x + r.m, W - 1);
          for (int32_t row : {y + r.g, y - r.g}) {
            if (row < 0 || row >= H) continue;
            uint8_t* p = map.Data() + intptr_t(row) * W;
            for (int32_t c = a; c <= b; ++c) p[c] |= kGrown;
          }
        }
        // The band this pixel belongs to is done: an iterative 8-connected fill marks it.
        map.At(x, y) |= kVisited;
        stack.assign(1, y * W + x);
        while (!stack.empty()) {
          const int32_t at = stack.back();
          stack.pop_back();
          const int32_t cx = at % W, cy = at / W;
          for (int32_t k = 0; k < 8; ++k) {
            const int32_t nx = cx + kDirX[k], ny = cy + kDirY[k];
            if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
            uint8_t& v = map.At(nx, ny);
            if ((v & (kRegion | kNextTo | kVisited)) != kNextTo) continue;
            // Marked when pushed rather than when popped, so no pixel enters the stack twice.
            v |= kVisited;
            stack.push_back(ny * W + nx);
          }
        }
      }
      mProgress.Advance(1);
    }
    // For an outside outline the shape reaches at most one neighbour pixel plus R past the region:
    // with R = 5.5 the bounds widen by 7. Clamping keeps the later scans, which index the map
    // unchecked, inside the buffer.
    const int32_t T = int32_t(std::floor(R + 2)) * (inside ? -1 : 1);
    s.xMin = std::clamp(s.xMin - T, 0, W - 1), s.xMax = std::clamp(s.xMax + T, 0, W - 1);
    s.yMin = std::clamp(s.yMin - T, 0, H - 1), s.yMax = std::clamp(s.yMax + T, 0, H - 1);
  }

  int64_t MarkContours(ChannelBuffer& map, const Search& s) {
    int64_t count = 0;
    for (int32_t y = s.yMin; y <= s.yMax; ++y) {
      for (int32_t x = s.xMin; x <= s.xMax; ++x) {
        if (!(map.At(x, y) & (kRegion | kGrown))) continue;
        // A solid pixel is on the contour if one of its four axis neighbours is empty; on the
        // frame's edge that holds without looking, since Solid is false outside.
        const bool border = x == 0 || y == 0 || x == mWidth - 1 || y == mHeight - 1;
        if (border || !Solid(map, x - 1, y) || !Solid(map, x + 1, y) || !Solid(map, x, y - 1) ||
            !Solid(map, x, y + 1)) {
          map.At(x, y) |= kContour;
          ++count;
        }
      }
      mProgress.Advance(1);
    }
    return count;
  }

  // False when the width is too small to draw: the render then ends with the input copied.
  bool TraceAndStamp(ChannelBuffer& map, const Search& s, ChannelBuffer& coverage, int64_t limit,
                     PF_Fixed width, int32_t smoothing) {
    std::vector<int16_t> xs, ys;
    bool full = false;
    for (int32_t y = s.yMin; y <= s.yMax && !full; ++y)
      for (int32_t x = s.xMin; x <= s.xMax && !full; ++x) {
        if ((map.At(x, y) & (kTraced | kContour)) != kContour) continue;
        int32_t o = 0;
        // Turns right until the cell to the left of the heading is empty. The walk below keeps the
        // empty side on its left, so it needs this as its starting state.
        for (int32_t k = 0; k < 4 && Solid(map, x + kDirX[(o + 6) & 7], y + kDirY[(o + 6) & 7]);
             ++k)
          o = (o + 2) & 7;
        const int32_t startO = o;
        int32_t cx = x, cy = y;
        xs.clear(), ys.clear();
        for (;;) {
          // A contour that reaches the limit is dropped unstamped and the search ends, but the
          // contours stamped before it are kept and still composited.
          if (int64_t(xs.size()) >= limit) {
            WarningBeep();
            full = true;
            break;
          }
          xs.push_back(int16_t(cx)), ys.push_back(int16_t(cy));
          map.At(cx, cy) |= kTraced;
          bool moved = false, closed = false;
          // Tries the diagonal ahead on the left, which also turns the heading left, then straight
          // ahead, and otherwise turns right and tries again. A lone pixel turns four times, is
          // back at its first heading and closes with a single point.
          for (int32_t k = 0; k < 4; ++k) {
            const int32_t d = (o + 7) & 7;
            if (Solid(map, cx + kDirX[d], cy + kDirY[d])) {
              cx += kDirX[d], cy += kDirY[d];
              o = (o + 6) & 7;
              moved = true;
              break;
            }
            if (Solid(map, cx + kDirX[o], cy + kDirY[o])) {
              cx += kDirX[o], cy += kDirY[o];
              moved = true;
              break;
            }
            o = (o + 2) & 7;
            if (cx == x && cy == y && o == startO) {
              closed = true;
              break;
            }
          }
          // Being back at the start pixel is not enough: a thin shape passes through it in the
          // other direction too, so the heading has to match as well.
          if (closed || !moved || (cx == x && cy == y && o == startO)) break;
        }
        if (full) break;
        if (width < 16384) return false;  // a quarter of a pixel
        Stamp(coverage, xs, ys, width, smoothing);
      }
    return true;
  }

  // The contour's moving average in quarter pixels, a disc of the outline's width at each point.
  void Stamp(ChannelBuffer& coverage, const std::vector<int16_t>& xs,
             const std::vector<int16_t>& ys, PF_Fixed width, int32_t s) {
    const int64_t n = int64_t(xs.size());
    // Contours with no more points than the smoothing value are left out: at 5, a speck needs at
    // least 6 points to be drawn.
    if (n < int64_t(s) + 1) return;
    const int32_t W = mWidth, H = mHeight;
    // The radius in quarter pixels: a width of 10 (655360) gives 20, which is 5 pixels. Widths
    // under half a pixel give 0, and no disc is drawn.
    const int32_t r = int32_t(int64_t(width) * 4 / 131072);
    const int64_t span = 2 * int64_t(s) + 1;
    auto wrap = [n](int64_t k) { return ((k % n) + n) % n; };
    int64_t sx = 0, sy = 0;
    for (int64_t k = -s; k <= s; ++k) sx += xs[size_t(wrap(k))], sy += ys[size_t(wrap(k))];
    for (int64_t k = 0; k < n; ++k) {
      if (k > 0) {
        // Slides the window by one point, adding the one that enters and taking off the one that
        // leaves, so the cost per point does not depend on the smoothing.
        sx += xs[size_t(wrap(k + s))] - xs[size_t(wrap(k - s - 1))];
        sy += ys[size_t(wrap(k + s))] - ys[size_t(wrap(k - s - 1))];
      }
      mProgress.Advance(1);
      // With smoothing 1 and x values 10, 11 and 11, the sum 32 gives 4 x 32 / 3 = 42 quarter
      // pixels, or 10.5 pixels.
      const int64_t X = 4 * sx / span, Y = 4 * sy / span;
      // Centres on or beyond the outermost pixels are skipped, so the stretches of contour that
      // merely follow the frame are not drawn.
      if (r == 0 || !(X > 0 && X < 4 * int64_t(W) - 4 && Y > 0 && Y < 4 * int64_t(H) - 4)) continue;
      const int32_t reach = (r + 3) / 4;
      const int32_t px = int32_t(X / 4), py = int32_t(Y / 4);
      const int64_t outer = int64_t(r + 4) * (r + 4), inner = int64_t(r - 4) * (r - 4);
      const int64_t r2 = int64_t(r) * r;
      for (int32_t row = std::max(py - reach, 0); row <= std::min(py + reach, H - 1); ++row)
        for (int32_t col = std::max(px - reach, 0); col <= std::min(px + reach, W - 1); ++col) {
          const int64_t t = 4 * int64_t(row) - Y - 2, u = 4 * int64_t(col) - X - 2;
          uint8_t& c = coverage.At(col, row);
          if (t * t + u * u >= outer || c == 255) continue;
          int32_t value;
          // The r > 4 test matters because the inner radius is squared: for r = 1 it would be 9
          // and a tiny disc would come out as solid pixels.
          if (r > 4 && t * t + u * u < inner) {
            value = 255;
          } else {
            int32_t hits = 0;
            for (int32_t i = 0; i < 4; ++i)
              for (int32_t j = 0; j < 4; ++j) hits += (t + i) * (t + i) + (u + j) * (u + j) <= r2;
            // Sixteen samples per pixel: 8 hits give 127.
            value = 255 * hits / 16;
          }
          // Takes the larger value instead of adding, as neighbouring discs overlap heavily and
          // their soft edges would otherwise pile up to solid.
          c = uint8_t(std::max<int32_t>(c, value));
        }
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Edgeguard>, cmd, in_data, out_data, params, output, extra);
}
