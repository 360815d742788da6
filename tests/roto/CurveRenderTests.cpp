/*
 * Checks the coverage rasteriser and its feathering against bytes worked out independently.
 * RenderOne shows the call order CurveRender needs: Begin, BeginCurve, RenderShape (once per
 * sample when blurring), EndCurve. Coverage is judged on 8 x 8 samples per pixel, which
 * ReferenceBytes counts by brute force. An outline is first a hole, clear where covered and opaque
 * elsewhere; opaqueInside inverts that before it is combined with the old matte. Grey mattes hold
 * 255 for clear and 0 for opaque, the four-byte formats the reverse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/classlib/LException.h"
#include "roto/CurveRender.h"

namespace {

// A matte port's pixels: the matte byte of each pixel at its format's place.
struct Matte {
  SInt32 format;
  Rect bounds;
  SInt32 bpp;
  SInt32 offset;
  // Declared after bpp on purpose: members are initialised in declaration order, and the size of
  // this vector is computed from bpp.
  std::vector<UInt8> bytes;
  // The bytes start at 0x5A and only the matte byte of each pixel is then set to fill, so in the
  // four-byte formats a write to a neighbouring channel can be told from a fill.
  Matte(SInt32 f, SInt16 left, SInt16 top, SInt16 w, SInt16 h, UInt8 fill)
      : format(f),
        bounds{top, left, SInt16(top + h), SInt16(left + w)},
        bpp(f == kMatteFormatGrey ? 1 : 4),
        offset(f == kMatteFormatBgra ? 3 : 0),
        bytes(size_t(w * h * bpp), 0x5A) {
    for (SInt32 y = 0; y < h; ++y)
      for (SInt32 x = 0; x < w; ++x) At(x, y) = fill;
  }
  SInt32 W() const { return bounds.right - bounds.left; }
  SInt32 H() const { return bounds.bottom - bounds.top; }
  // Takes coordinates relative to the matte's corner, whereas outlines are given in the space of
  // bounds.
  UInt8& At(SInt32 x, SInt32 y) { return bytes[size_t((y * W() + x) * bpp + offset)]; }
  // Hands over a pointer into the vector, so bytes must not be resized or destroyed until the
  // curve has ended.
  void Begin(CurveRender& r) { r.Begin(format, bounds, bytes.data(), W() * bpp); }
  bool Grey() const { return format == kMatteFormatGrey; }
};

// A polygon of straight segments (handles on the anchors), corners in pixels.
std::vector<MattePoint> Polygon(const std::vector<std::pair<double, double>>& corners) {
  std::vector<MattePoint> out;
  for (const auto& [x, y] : corners) {
    MattePoint p{};
    // 16.16 fixed point: 11.5 becomes 753664. An eighth of a pixel is 8192, so the sub-pixel
    // corners used by the sweeps convert exactly.
    p.anchor = {SInt32(x * 65536), SInt32(y * 65536)};
    p.inHandle = p.outHandle = p.anchor;
    p.weight = 65536;
    out.push_back(p);
  }
  return out;
}

void RenderOne(Matte& m, const std::vector<MattePoint>& points, SInt32 combine, bool opaqueInside,
               FeatherKernel* kernel = nullptr, SInt32 ramp = NoRamp, bool closed = true,
               SInt32 kind = kMatteBezier) {
  CurveRender r;
  m.Begin(r);
  // A failed ASSERT returns from this helper alone; the calling test carries on and then compares
  // an unrendered matte.
  ASSERT_TRUE(r.BeginCurve(false, kind, combine, ramp, opaqueInside, kernel, closed));
  r.RenderShape(points.empty() ? nullptr : points.data(), SInt32(points.size()));
  r.EndCurve();
}

TEST(MatteRasterTest, HalfCoveredPixel) {
  for (SInt32 format : {kMatteFormatArgb, kMatteFormatBgra, kMatteFormatGrey}) {
    SCOPED_TRACE(format);
    Matte m(format, 10, 20, 4, 3, 77);
    // In matte coordinates the rectangle covers the left half of pixel (1, 1), 32 of 64 samples.
    // 32 * 255 / 64 truncates to 127, which the four-byte formats end up with; in grey 127 is the
    // hole's byte, and inverting it gives 128.
    RenderOne(m, Polygon({{11, 21}, {11.5, 21}, {11.5, 22}, {11, 22}}), Replace, true);
    const UInt8 clear = m.Grey() ? 255 : 0;
    for (SInt32 y = 0; y < 3; ++y)
      for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(m.At(x, y), (x == 1 && y == 1) ? (m.Grey() ? 128 : 127) : clear) << x << "," << y;
  }
}

TEST(MatteRasterTest, EmptyShapeByCombineAndInside) {
  struct Row {
    SInt32 combine;
    bool opaqueInside;
    int expect;  // -1 unchanged, 0 clear, 1 opaque
  };
  // With no coverage the curve is one flat byte: clear if opaqueInside, opaque otherwise. Union
  // with clear and Cut with opaque leave the matte alone; the other rows set it to that byte.
  const Row rows[] = {{Replace, true, 0}, {Replace, false, 1}, {Union, true, -1},
                      {Cut, false, -1},   {Union, false, 1},   {Cut, true, 0}};
  for (SInt32 format : {kMatteFormatArgb, kMatteFormatGrey})
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message()
                   << format << " combine " << r.combine << " inside " << r.opaqueInside);
      Matte m(format, 0, 0, 5, 4, 100);
      // Too few points for a path: no edge at all.
      RenderOne(m, Polygon({{1, 1}}), r.combine, r.opaqueInside);
      const UInt8 clear = m.Grey() ? 255 : 0, opaque = UInt8(255 - clear);
      const UInt8 want = r.expect < 0 ? 100 : r.expect == 0 ? clear : opaque;
      for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(m.At(x, y), want);
    }
}

TEST(MatteRasterTest, MotionBlurAverageTruncatesBeforeTheInversion) {
  for (bool inside : {false, true}) {
    Matte m(kMatteFormatArgb, 0, 0, 3, 3, 9);
    CurveRender r;
    m.Begin(r);
    ASSERT_TRUE(r.BeginCurve(true, kMatteBezier, Replace, NoRamp, inside, nullptr, true));
    const std::vector<MattePoint> square = Polygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    r.RenderShape(square.data(), 4);
    r.RenderShape(square.data(), 4);
    // An empty shape still counts as a sample, and the sum is divided by 3. If it were skipped,
    // the centre would average 0 instead of 85.
    r.RenderShape(nullptr, 0);
    r.EndCurve();
    // Hole bytes 0, 0 and 255: 85, inverted 170; around it the zero-coverage byte.
    EXPECT_EQ(m.At(1, 1), inside ? 170 : 85);
    EXPECT_EQ(m.At(0, 0), inside ? 0 : 255);
    EXPECT_EQ(m.At(2, 2), inside ? 0 : 255);
  }
}

TEST(MatteRasterTest, UnknownCombineThrows) {
  Matte m(kMatteFormatArgb, 0, 0, 2, 2, 0);
  CurveRender r;
  m.Begin(r);
  // The sweeps draw combine from 0 to 2, so 3 is the first value past the known ones.
  EXPECT_THROW(r.BeginCurve(false, kMatteBezier, 3, NoRamp, true, nullptr, true), LException);
  // Bounds 5000 rows high would describe far more than the 16 bytes this matte holds, so Begin has
  // to refuse them.
  EXPECT_THROW(r.Begin(kMatteFormatArgb, Rect{0, 0, 5000, 10}, m.bytes.data(), 8), LException);
}

TEST(MatteRasterTest, ZeroWeightBSplineIsItsControlPolygon) {
  const std::vector<MattePoint> corners = Polygon({{1, 1}, {7.25, 2}, {6, 6.5}, {2, 5}});
  std::vector<MattePoint> bspline = corners;
  // With weight 0 the spline has no rounding at its corners, so it must match the Bezier polygon
  // byte for byte, partly covered edge pixels included.
  for (MattePoint& p : bspline) p.weight = 0;
  Matte a(kMatteFormatGrey, 0, 0, 9, 8, 0), b(kMatteFormatGrey, 0, 0, 9, 8, 0);
  RenderOne(a, corners, Replace, true);
  RenderOne(b, bspline, Replace, true, nullptr, NoRamp, true, kMatteBSpline);
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(MatteFlattenTest, RetractedHandlesAreOneEdgeOthersAtLeastFour) {
  std::vector<MatteFixedPoint> out;
  const MatteFixedPoint p0{0, 0}, p3{8 << 16, 0};
  // With both handles on their anchors the curve is a straight line, and its two end points are
  // enough.
  CurveRender::FlattenBezier(p0, p0, p3, p3, out);
  EXPECT_EQ(out.size(), 2u);
  // Handles at the thirds of a straight line: the points at t = 1/4, 1/2 and 3/4 are a quarter,
  // half and three quarters along.
  CurveRender::FlattenBezier(p0, {4 << 16, 0}, {8 << 16, 0}, {12 << 16, 0}, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1].x, 3 << 16);
  EXPECT_EQ(out[2].x, 6 << 16);
  EXPECT_EQ(out[3].x, 9 << 16);
  // A tight loop splits down to the depth limit: 2^7 pieces, two points each, and P0.
  CurveRender::FlattenBezier(p0, {0, 400 << 16}, {400 << 16, 400 << 16}, {0, 1}, out);
  // 128 pieces of two points plus the start give 257. The lower bound makes sure that the loop is
  // split further than the minimum of four pieces.
  EXPECT_LE(out.size(), 257u);
  EXPECT_GT(out.size(), 5u);
}

// ---- A plain reference: a rectilinear path on the sub-pixel grid covers exactly the samples
// (j, s) with an odd number of its vertical edges at or left of j spanning s. ----

struct Rectilinear {
  std::vector<std::pair<SInt32, SInt32>> corners;  // sub-pixels from the matte's corner
  std::vector<MattePoint> Points(const Matte& m) const {
    std::vector<std::pair<double, double>> px;
    for (const auto& [x, y] : corners)
      px.push_back({m.bounds.left + x / 8.0, m.bounds.top + y / 8.0});
    return Polygon(px);
  }
  // Even-odd test along a row: each vertical edge at or left of j that spans s flips the answer,
  // and horizontal edges are skipped. For a rectangle from x 4 to 12, j = 4 is inside and j = 12
  // is outside, because the second edge has flipped it back. The half-open test on s keeps a
  // sample row from being counted twice where two edges meet.
  bool Inside(SInt32 j, SInt32 s) const {
    bool in = false;
    for (size_t i = 0; i < corners.size(); ++i) {
      const auto& a = corners[i];
      const auto& b = corners[(i + 1) % corners.size()];
      if (a.first != b.first) continue;
      if (a.first <= j && std::min(a.second, b.second) <= s && s < std::max(a.second, b.second))
        in = !in;
    }
    return in;
  }
  Rect Bounds(const Matte& m) const {
    SInt32 x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (const auto& [x, y] : corners)
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    // Floor division, since plain integer division would round towards zero: -12 gives -2, not -1.
    // The ceiling is the floor of the negated value, so 12 gives 2. The bounds thus take in every
    // pixel the path touches.
    auto fl = [](SInt32 v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); };
    auto ce = [&](SInt32 v) { return -fl(-v); };
    return Rect{SInt16(m.bounds.top + fl(y0)), SInt16(m.bounds.left + fl(x0)),
                SInt16(m.bounds.top + ce(y1)), SInt16(m.bounds.left + ce(x1))};
  }
};

// Builds a closed path of alternating horizontal and vertical edges. Coordinates run up to 12
// sub-pixels, one and a half pixels, past the matte on each side, so clipping is exercised as
// well. With n = 2 the path is a rectangle; larger n may cross itself, which tests the even-odd
// rule.
Rectilinear RandomPath(std::mt19937& rng, SInt32 w, SInt32 h) {
  std::uniform_int_distribution<SInt32> xs(-12, 8 * w + 12), ys(-12, 8 * h + 12), k(2, 5);
  std::vector<std::pair<SInt32, SInt32>> v;
  const int n = k(rng);
  // Braces fix the order of the two draws, x before y. The distributions themselves may differ
  // between standard libraries, so a seed repeats a path only with the same library.
  for (int i = 0; i < n; ++i) v.push_back({xs(rng), ys(rng)});
  Rectilinear path;
  for (int i = 0; i < n; ++i) {
    path.corners.push_back({v[size_t(i)].first, v[size_t(i)].second});
    // Moves to the next x at the old y. The wrap at i = n - 1 returns to the first x, so the
    // closing edge is vertical too.
    path.corners.push_back({v[size_t((i + 1) % n)].first, v[size_t(i)].second});
  }
  return path;
}

// The final byte of each pixel from the reference coverage (after the inversion).
std::vector<UInt8> ReferenceBytes(const Rectilinear& path, const Matte& m, bool opaqueInside) {
  const UInt8 clear = m.Grey() ? 255 : 0, opaque = UInt8(255 - clear);
  std::vector<UInt8> out;
  for (SInt32 y = 0; y < m.H(); ++y)
    for (SInt32 x = 0; x < m.W(); ++x) {
      UInt32 c = 0;
      for (SInt32 s = 8 * y; s < 8 * y + 8; ++s)
        for (SInt32 j = 8 * x; j < 8 * x + 8; ++j) c += path.Inside(j, s);
      // c runs from 0 to 64. The division truncates before any inversion, and the order matters:
      // for c = 32 the four-byte hole is 255 - 127 = 128, and inverting it gives 127.
      UInt8 hole = c == 0    ? opaque
                   : c >= 64 ? clear
                             : UInt8(clear == 255 ? (c * 255) / 64 : 255 - (c * 255) / 64);
      out.push_back(opaqueInside ? UInt8(255 - hole) : hole);
    }
  return out;
}

// In grey the smaller byte is the more opaque one, so Union and Cut swap min and max. Any other
// combine value acts as Replace.
UInt8 CombineRef(SInt32 combine, bool grey, UInt8 d, UInt8 b) {
  if (combine == Union) return grey ? std::min(d, b) : std::max(d, b);
  if (combine == Cut) return grey ? std::max(d, b) : std::min(d, b);
  return b;
}

TEST(MatteRasterSweepTest, MatchesTheSampleCount) {
  // Seed and round are printed on failure. The rounds share one generator, so adding or removing a
  // draw changes every later round.
  const unsigned seed = 20261217;
  std::mt19937 rng(seed);
  for (int round = 0; round < 300; ++round) {
    const SInt32 format = round % 3 == 0   ? kMatteFormatGrey
                          : round % 3 == 1 ? kMatteFormatArgb
                                           : kMatteFormatBgra;
    const SInt32 w = 1 + SInt32(rng() % 12), h = 1 + SInt32(rng() % 12);
    const SInt32 combine = SInt32(rng() % 3);
    const bool inside = rng() & 1;
    Matte m(format, SInt16(SInt32(rng() % 40) - 20), SInt16(SInt32(rng() % 40) - 20), SInt16(w),
            SInt16(h), 0);
    // Random old contents let Union and Cut show whether they really read the destination.
    for (UInt8& b : m.bytes) b = UInt8(rng());
    const Matte before = m;
    const Rectilinear path = RandomPath(rng, w, h);
    RenderOne(m, path.Points(m), combine, inside);
    const std::vector<UInt8> ref = ReferenceBytes(path, m, inside);
    // At is not const, so reading through it needs this unlocked copy of the const snapshot.
    Matte copy = before;
    for (SInt32 y = 0; y < h; ++y)
      for (SInt32 x = 0; x < w; ++x) {
        const UInt8 want = CombineRef(combine, m.Grey(), copy.At(x, y), ref[size_t(y * w + x)]);
        ASSERT_EQ(m.At(x, y), want)
            << "seed " << seed << " round " << round << " pixel " << x << "," << y;
      }
    // Bytes beside the matte byte are never touched.
    for (size_t i = 0; i < m.bytes.size(); ++i) {
      // In grey a pixel is one byte at offset 0, so this check has work to do only in the
      // four-byte formats.
      if (SInt32(i % size_t(m.bpp)) != m.offset) {
        ASSERT_EQ(m.bytes[i], before.bytes[i]) << round;
      }
    }
  }
}

TEST(FeatherTest, RampTables) {
  const UInt8* up = FeatherRaiseTable();
  const UInt8* down = FeatherLowerTable();
  struct Row {
    int b, raise, lower;
  };
  // The rows fit a slope of 1.7, truncated and clamped to 0..255: raise is 1.7 * b and lower is
  // 1.7 * b - 178.5. For b = 127 these are 215.9 and 37.4, stored as 215 and 37.
  const Row rows[] = {{0, 0, 0},      {10, 17, 0},     {104, 176, 0},
                      {115, 195, 17}, {127, 215, 37},  {149, 253, 74},
                      {150, 255, 76}, {254, 255, 253}, {255, 255, 255}};
  for (const Row& r : rows) {
    EXPECT_EQ(up[r.b], r.raise) << r.b;
    EXPECT_EQ(down[r.b], r.lower) << r.b;
  }
}

TEST(FeatherTest, SpanForARowAlreadyOutThrows) {
  Matte m(kMatteFormatGrey, 0, 0, 6, 6, 0);
  FeatherKernel kernel(FeatherKernel::kBox, 1);
  FeatherWindow win;
  win.Init(m.bytes.data(), m.bounds, 6, kMatteFormatGrey, 1, 0, 255, 0);
  win.BeginCurve(&kernel, Replace, NoRamp, true);
  // Spans must arrive from top to bottom: once row 3 has been started, row 2 is refused.
  win.PutSpan(0, 3, 6, 9);
  EXPECT_THROW(win.PutSpan(0, 2, 6, 9), LException);
  EXPECT_THROW(FeatherKernel(FeatherKernel::kBox, 0), LException);
  EXPECT_THROW(FeatherKernel(2, 1), LException);
}

// Mirrored box means of the unfeathered bytes inside the grown shape bounds, through the ramp.
TEST(FeatherSweepTest, MatchesAMirroredBoxMean) {
  const unsigned seed = 4242;
  std::mt19937 rng(seed);
  for (int round = 0; round < 200; ++round) {
    const SInt32 format = round & 1 ? kMatteFormatGrey : kMatteFormatBgra;
    // Sides of at least 5 with a radius of at most 4 mean that a single reflection always lands
    // inside the matte, which the mirror function below relies on.
    const SInt32 w = 5 + SInt32(rng() % 10), h = 5 + SInt32(rng() % 10);
    const SInt32 radius = 1 + SInt32(rng() % 4);
    const SInt32 combine = SInt32(rng() % 3);
    const SInt32 ramp = SInt32(rng() % 3);
    const bool inside = rng() & 1;
    Matte m(format, SInt16(SInt32(rng() % 20) - 10), SInt16(SInt32(rng() % 20) - 10), SInt16(w),
            SInt16(h), 0);
    for (SInt32 y = 0; y < h; ++y)
      for (SInt32 x = 0; x < w; ++x) m.At(x, y) = UInt8(rng());
    const Matte before = m;
    const Rectilinear path = RandomPath(rng, w, h);
    FeatherKernel kernel(FeatherKernel::kBox, radius);
    RenderOne(m, path.Points(m), combine, inside, &kernel, ramp);

    const std::vector<UInt8> u = ReferenceBytes(path, m, inside);
    const bool grey = m.Grey();
    const UInt8 clear = grey ? 255 : 0, opaque = UInt8(255 - clear);
    // The byte of a pixel with no coverage, after the inversion.
    const UInt8 z = inside ? clear : opaque;
    // Outside the feathered area the curve is flat z, so the matte changes only under Replace, Cut
    // with clear or Union with opaque. In the remaining cases combining with z returns the old
    // byte.
    const bool fill =
        combine == Replace || (combine == Cut && z == clear) || (combine == Union && z == opaque);
    // Toward clear means lower bytes in the four-byte formats but higher ones in grey, so grey
    // swaps the two tables.
    const UInt8* table = ramp == NoRamp                  ? nullptr
                         : (ramp == TowardClear) != grey ? FeatherLowerTable()
                                                         : FeatherRaiseTable();
    Rect s = path.Bounds(m);
    auto sect = [](Rect a, const Rect& b) {
      a = Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
               std::min(a.right, b.right)};
      // An empty result becomes zeros, which then grow into a block around the origin. Coverage is
      // uniform in that case, so the mean is z, both ramps keep 0 and 255, and the two branches
      // below agree.
      if (a.left >= a.right || a.top >= a.bottom) a = Rect{0, 0, 0, 0};
      return a;
    };
    s = sect(s, m.bounds);
    // Grown after clipping to the matte, so parts of the path outside do not widen the feathered
    // area.
    const Rect grown{SInt16(s.top - radius), SInt16(s.left - radius), SInt16(s.bottom + radius),
                     SInt16(s.right + radius)};
    const Rect clip = sect(grown, m.bounds);
    // Reflects with the edge pixel repeated: -1 maps to 0 and n to n - 1. For n = 5, index 8 maps
    // to 1.
    auto mirror = [](SInt32 i, SInt32 n) { return i < 0 ? -1 - i : i >= n ? 2 * n - 1 - i : i; };
    Matte copy = before;
    for (SInt32 y = 0; y < h; ++y)
      for (SInt32 x = 0; x < w; ++x) {
        const SInt32 ax = m.bounds.left + x, ay = m.bounds.top + y;
        UInt8 want;
        if (ax >= clip.left && ax < clip.right && ay >= clip.top && ay < clip.bottom) {
          UInt32 sum = 0;
          for (SInt32 dy = -radius; dy <= radius; ++dy)
            for (SInt32 dx = -radius; dx <= radius; ++dx)
              sum += u[size_t(mirror(y + dy, h) * w + mirror(x + dx, w))];
          // The sum is divided once, over the whole square, and truncated; averaging rows and then
          // columns with a truncation each time could come out lower.
          const UInt32 v = sum / UInt32((2 * radius + 1) * (2 * radius + 1));
          want = CombineRef(combine, grey, copy.At(x, y), table ? table[v] : UInt8(v));
        } else {
          want = fill ? z : copy.At(x, y);
        }
        ASSERT_EQ(m.At(x, y), want) << "seed " << seed << " round " << round << " r " << radius
                                    << " pixel " << x << "," << y;
      }
  }
}

}  // namespace
