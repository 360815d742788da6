// Ray fans (sheaves, bursts, random rays) and the scan polygons: the convex fillers, flat and
// shaded, and the soft-rimmed regular polygon built on them. A polygon never holds more than
// kMaxScanVertices vertices.
#include "plugins/Flarekit/Flare.h"

namespace flare {

namespace {

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// 1 at the middle ray of n, falling linearly to about 0 at both ends.
inline float MiddleWeight(int32_t n, int32_t i) {
  // With n = 10, ray 5 weighs 1, ray 9 weighs 0.2 and ray 0 weighs 0.
  return 1.0f - FloatAbs(float(n / 2 - i) / (float(n) * 0.5f));
}

}  // namespace

// Draws n streaks that start side by side on a short line through (x, y) and fan out around dir,
// which is in degrees. Noise varies angle and brightness from ray to ray. The rays near the middle
// are the longest and brightest.
void DrawRaySheaf(float len, int16_t n, float strength, float x, float y, float dir,
                  const FlareDrawContext& ctx, float wr, float wg, float wb, float jitter, float k,
                  float q) {
  if (n <= 0) return;
  const float half = float(n) * 0.5f;
  const int32_t hn = T(half);
  const float step = k * (q / float(n));
  // Ties the noise to the light's position relative to the frame width, so the rays shimmer as the
  // light moves.
  const float phase = ((x + y) / float(ctx.width)) * 600.0f;
  const float base = float(T(len * strength + 10.0f * len));
  const float b = float(double(dir) * 0.01745329237161969);
  // (cb, sb) is the unit vector at right angles to the rays. For dir 0 the starts lie along x and
  // the rays run towards positive y.
  const float cb = CosF(-b), sb = -SinF(-b);
  for (int32_t i = 0; i < n; ++i) {
    const float F = SmoothNoise((float(i - hn + 801) + dir) + phase) * jitter + 1.0f;
    const float w = MiddleWeight(n, i);
    // Neighbouring rays are 0.003 radians apart when F is 1, so 30 rays span roughly 5 degrees.
    const float a = float(double(dir) * 0.01745329237161969) + (float(i) - half) * (F * 0.003f);
    // Length falls from the full base at the middle to a quarter of it at weight 0.
    const float L = base * (w * 0.75f + 0.25f);
    // The sign puts a ray's start on the side it leans to, so the rays spread apart and don't
    // cross.
    const float p = -(float(i) - half) * step * 0.5f;
    const float sx = x + p * cb, sy = y + p * sb;
    const float ex = sx - L * SinF(a), ey = sy + L * CosF(a);
    // The weight is squared, so a ray halfway to the edge has a quarter of the middle's light.
    const float w2 = strength * w * w;
    Streak(ctx, sx, sy, ex, ey, Clamp01(w2 * wr * wr * F), Clamp01(w2 * wg * wg * F),
           Clamp01(w2 * wb * wb * F), 1);
  }
}

// Rays from one point, 1/255 radian apart. The fan begins at the angle given by turns, a fraction
// of a full circle, and is not centred on it: 255 rays cover one radian from there, brightest
// about halfway. Zero or fewer rays draw nothing.
void DrawRayBurst(float len, int16_t n, float strength, float x, float y, float turns,
                  const FlareDrawContext& ctx, float wr, float wg, float wb) {
  const float H = float(T(len * strength + 10.0f * len) / 2);
  for (int32_t j = 0; j < n; ++j) {
    const float a = float(j) * (1.0f / 255.0f) + float(double(turns) * 6.2831853);
    const float w = MiddleWeight(n, j);
    const float w2 = strength * w * w;
    Streak(ctx, x, y, x + H * SinF(a), y + H * CosF(a), Clamp01(w2 * wr * wr),
           Clamp01(w2 * wg * wg), Clamp01(w2 * wb * wb), 1);
  }
}

void DrawRandomRays(const FlareDrawContext& ctx, float len, int16_t density, float strength,
                    float x, float y, float dir, float phase) {
  int32_t n = density < 1 ? 1 : density;
  // Four rays per unit of density, each about a quarter of a degree from the next, so density 90
  // makes 360 rays over nearly 90 degrees.
  n = int16_t(uint16_t(uint32_t(n * 4)));
  const int32_t half = n / 2;
  const float H = float(T(len * strength + 10.0f * len) / 2);
  for (int32_t j = 0; j < n; ++j) {
    const float a = float(j - half) * 0.0043487549f + dir * 0.0174407959f;
    const float w = FloatAbs(MiddleWeight(n, j));
    // The ray index gives a ray its own place on the wave, and the angle control moves them along
    // it together, so rays brighten and fade as the angle turns.
    const float t = TriangleWave(HashNoise(j + 100) + 2.0f * ctx.angleValue) + 0.1f;
    const float s = HashNoiseAbs(T(100.0f * phase + float(j + 800) + dir)) * strength * w * w * t;
    Streak(ctx, x, y, x + H * SinF(a), y + H * CosF(a), s * ctx.hueRed, s * ctx.hueGreen,
           s * ctx.hueBlue, 1);
  }
}

// ---- Scan polygons -----------------------------------------------------------------------

void SetRingEdges(ScanPolygon& p, int16_t count) {
  if (count > kMaxScanVertices) count = kMaxScanVertices;
  p.count = count;
  for (int16_t i = 0; i < count; ++i) {
    p.edgeFrom[i] = i;
    p.edgeTo[i] = int16_t(i + 1 < count ? i + 1 : 0);
  }
}

// Must run after vertices and edges are set and before a fill. It finds the bounds and turns the
// edges so that edgeFrom has the smaller y, which the crossing test depends on.
void PrepareScanPolygon(ScanPolygon& p) {
  if (p.count < 1 || p.count > kMaxScanVertices) {
    // A count outside the limits becomes an empty polygon whose yMax lies below its yMin, so the
    // fillers draw nothing.
    p.count = 0;
    p.xMin = p.yMin = 0;
    p.xMax = p.yMax = -1;
    return;
  }
  float x0 = p.vertices[0].x, x1 = x0, y0 = p.vertices[0].y, y1 = y0;
  for (int i = 1; i < p.count; ++i) {
    const ScanVertex& v = p.vertices[i];
    if (v.x < x0) x0 = v.x;
    if (v.x > x1) x1 = v.x;
    if (v.y < y0) y0 = v.y;
    if (v.y > y1) y1 = v.y;
  }
  p.xMin = T16(x0);
  p.xMax = T16(x1);
  p.yMin = T16(y0);
  p.yMax = T16(y1);
  for (int e = 0; e < p.count; ++e) {
    int16_t& a = p.edgeFrom[e];
    int16_t& b = p.edgeTo[e];
    // An index outside the polygon is pointed at vertex 0, which keeps the vertex reads inside the
    // array.
    if (a < 0 || a >= p.count) a = 0;
    if (b < 0 || b >= p.count) b = 0;
    if (p.vertices[a].y > p.vertices[b].y) {
      const int16_t t = a;
      a = b;
      b = t;
    }
  }
}

namespace {

// The first two edges crossing row y: their indices and parameters.
bool TwoCrossings(const ScanPolygon& p, float y, int* e, float* t) {
  int found = 0;
  for (int i = 0; i < p.count && found < 2; ++i) {
    const ScanVertex& a = p.vertices[p.edgeFrom[i]];
    const ScanVertex& b = p.vertices[p.edgeTo[i]];
    // The upper end is left out and the lower end counts. A row through a vertex shared by edges 0
    // to 5 and 5 to 10 thus meets just the first of them. Level edges never match, so the division
    // below can't be by zero.
    if (a.y < y && y <= b.y) {
      e[found] = i;
      t[found] = (y - a.y) / (b.y - a.y);
      ++found;
    }
  }
  // A convex outline is crossed twice. A row with fewer crossings, such as the one through the
  // topmost vertex, is skipped by the fillers.
  return found == 2;
}

inline float EdgeX(const ScanPolygon& p, int e, float t) {
  const ScanVertex& a = p.vertices[p.edgeFrom[e]];
  const ScanVertex& b = p.vertices[p.edgeTo[e]];
  return (b.x - a.x) * t + a.x;
}

}  // namespace

bool ScanPolygonSpan(const ScanPolygon& p, float y, float& xLeft, float& xRight) {
  int e[2];
  float t[2];
  if (!TwoCrossings(p, y, e, t)) return false;
  const float a = EdgeX(p, e[0], t[0]), b = EdgeX(p, e[1], t[1]);
  if (a < b) {
    xLeft = a;
    xRight = b;
  } else {
    xLeft = b;
    xRight = a;
  }
  return true;
}

// As ScanPolygonSpan, with the vertex colours blended along the two edges by the same parameter as
// x. An edge from 200 to 0 crossed at 0.25 gives 150.
bool ScanPolygonShadedSpan(const ScanPolygon& p, float y, float& xLeft, float& xRight,
                           uint8_t* colourLeft, uint8_t* colourRight) {
  int e[2];
  float t[2];
  if (!TwoCrossings(p, y, e, t)) return false;
  uint8_t col[2][4];
  for (int k = 0; k < 2; ++k) {
    const ScanVertex& a = p.vertices[p.edgeFrom[e[k]]];
    const ScanVertex& b = p.vertices[p.edgeTo[e[k]]];
    for (int ch = 0; ch < 4; ++ch)
      col[k][ch] =
          uint8_t(T(float(a.color[ch]) + float(int32_t(b.color[ch]) - a.color[ch]) * t[k]));
  }
  const float a = EdgeX(p, e[0], t[0]), b = EdgeX(p, e[1], t[1]);
  const int left = a < b ? 0 : 1;
  xLeft = left == 0 ? a : b;
  xRight = left == 0 ? b : a;
  // The colours follow the left and right order of the crossings, not the order of the edges.
  for (int ch = 0; ch < 4; ++ch) {
    colourLeft[ch] = col[left][ch];
    colourRight[ch] = col[1 - left][ch];
  }
  return true;
}

// The first vertex gives the colour for the whole polygon. Rows and columns are cut to the clip,
// whose bottom and right limits are exclusive.
void FillScanPolygonFlat(const ScanPolygon& p, const FlareDrawContext& c) {
  if (p.count < 1) return;
  const uint8_t* colour = p.vertices[0].color;
  const int32_t yFrom = p.yMin > c.clipTop ? p.yMin : c.clipTop;
  const int32_t yTo = p.yMax < c.clipBottom - 1 ? p.yMax : c.clipBottom - 1;
  for (int32_t y = yFrom; y <= yTo; ++y) {
    float xl, xr;
    if (!ScanPolygonSpan(p, float(y), xl, xr)) continue;
    int32_t x0 = T(1.0f + xl), x1 = T(xr);
    if (x0 < c.clipLeft) x0 = c.clipLeft;
    if (x1 > c.clipRight - 1) x1 = c.clipRight - 1;
    for (int32_t x = x0; x <= x1; ++x) AddLight(c, x, y, colour[0], colour[1], colour[2]);
  }
}

void FillScanPolygonShaded(const ScanPolygon& p, const FlareDrawContext& c) {
  if (p.count < 1) return;
  const int32_t yFrom = p.yMin > c.clipTop ? p.yMin : c.clipTop;
  const int32_t yTo = p.yMax < c.clipBottom - 1 ? p.yMax : c.clipBottom - 1;
  for (int32_t y = yFrom; y <= yTo; ++y) {
    float xl, xr;
    uint8_t cl[4], cr[4];
    if (!ScanPolygonShadedSpan(p, float(y), xl, xr, cl, cr)) continue;
    const int32_t xs = xl < 0.0f ? T(xl - 1.0f) : T(xl);
    const int32_t xe = xr < 0.0f ? T(xr - 1.0f) : T(xr);
    float width = xr - xl;
    // Both crossings may fall on the same x, and the colour step divides by this.
    if (width == 0.0f) width = 1.0f;
    const float frac = float(xs + 1) - xl;
    int16_t step[3];
    uint16_t acc[3];
    for (int ch = 0; ch < 3; ++ch) {
      // Colours run in 8.8 fixed point. From 200 to 0 over 100 pixels the step is -512, or 2
      // levels less per pixel. A negative step works on the unsigned accumulator because both wrap
      // at 16 bits.
      step[ch] = T16(256.0f * float(int32_t(cr[ch]) - cl[ch]) / width);
      // Starts the colour at the first pixel and not at the edge itself: half a pixel in, the
      // example above begins at 199.
      acc[ch] = uint16_t(T16(float(cl[ch] * 256) + float(step[ch]) * frac));
    }
    int32_t x = xs + 1;
    if (x < c.clipLeft) {
      // Jumps over the columns left of the clip in one go, with the same result as stepping
      // through them, so the gradient does not shift between blur tiles.
      const int32_t skip = c.clipLeft - x;
      for (int ch = 0; ch < 3; ++ch)
        acc[ch] = uint16_t(uint32_t(acc[ch]) + uint32_t(step[ch] * skip));
      x = c.clipLeft;
    }
    const int32_t last = xe < c.clipRight - 1 ? xe : c.clipRight - 1;
    for (; x <= last; ++x) {
      AddLight(c, x, y, acc[0] >> 8, acc[1] >> 8, acc[2] >> 8);
      for (int ch = 0; ch < 3; ++ch) acc[ch] = uint16_t(acc[ch] + step[ch]);
    }
  }
}

// Draws a polygon with rounded corners: a flat core, then a rim of quads that fade to black
// outside. Softness is a percentage of the radius, and anamorphic doubles the horizontal extent.
void DrawSoftPolygon(float softness, int16_t sides, float radius, float angle, float x, float y,
                     const uint8_t* colour, const FlareDrawContext& c, uint8_t anamorphic) {
  const float W = float(c.width), H = float(c.height);
  if (anamorphic) {
    if (x - 2.0f * radius > W || 2.0f * radius + x < 0.0f || y - radius > H || y + radius < 0.0f)
      return;
  } else if (x - radius > W || x + radius < 0.0f || y - radius > H || y + radius < 0.0f) {
    return;
  }
  // From 36 sides on no arc step is left, and 0 or fewer sides make no polygon.
  if (sides < 1 || sides > 35) return;
  if (radius < 3.0f) radius = 3.0f;
  float s = radius * softness * 0.01f;
  if (s < 2.0f) s = 2.0f;
  // Arc steps per corner, fewer for small arcs. With 6 sides, radius 100 and softness 20, s is 20,
  // and 20 / 12 is below 2, so k drops from 12 to 10. That makes 11 * 6 + 1 = 67 points, before
  // the vertex limit is applied.
  int32_t k = 72 / sides;
  if (k > 12) k = 12;
  if (s / float(k) < 2.0f) k = T(s * 0.5f);
  int32_t n = (k + 1) * sides + 1;
  while (n > kMaxScanVertices) {
    --k;
    n = (k + 1) * sides + 1;
  }
  if (k < 1) return;
  const float a = float(6.2831853) / float(sides);
  const float b = a / float(k);
  float* block = static_cast<float*>(MemAllocZeroed(size_t(4 * n) * sizeof(float)));
  if (!block) return;
  float *ix = block, *iy = block + n, *ox = block + 2 * n, *oy = block + 3 * n;
  const float g = anamorphic ? 2.0f : 1.0f;
  int32_t w = 0;
  for (int32_t j = 0; j < sides; ++j) {
    const float theta = float(double(angle) * 0.01745329237161969 + double(float(j) * a));
    // The corner arcs have radius s inside and 2s outside around one centre. With radius 100 and s
    // = 20 the centre lies at 70, the core ends at 90 and the rim at 110.
    const float d = radius - s * 1.5f;
    const float cx = d * SinF(theta) * g + x;
    const float cy = y - d * CosF(theta);
    for (int32_t m = 0; m <= k; ++m) {
      // A corner's arc covers half a step to either side of its direction. The next arc begins at
      // the angle where this one ends, so the line between them is the polygon's straight side.
      const float phi = (theta - a * 0.5f) + float(m) * b;
      const float sp = SinF(phi), cp = CosF(phi);
      ix[w] = sp * s * g + cx;
      iy[w] = cy - cp * s;
      ox[w] = sp * (2.0f * s) * g + cx;
      oy[w] = cy - (2.0f * s) * cp;
      ++w;
    }
  }
  // Repeats the first point, so the rim loop can use i + 1 without wrapping. In the core this adds
  // an edge of no length, which no row crosses.
  ix[n - 1] = ix[0];
  iy[n - 1] = iy[0];
  ox[n - 1] = ox[0];
  oy[n - 1] = oy[0];

  ScanPolygon poly;
  for (int32_t i = 0; i < n; ++i) {
    poly.vertices[i].x = ix[i];
    poly.vertices[i].y = iy[i];
    for (int ch = 0; ch < 4; ++ch) poly.vertices[i].color[ch] = colour[ch];
  }
  SetRingEdges(poly, int16_t(n));
  PrepareScanPolygon(poly);
  FillScanPolygonFlat(poly, c);

  for (int32_t i = 0; i + 1 < n; ++i) {
    const float px[4] = {ix[i], ox[i], ox[i + 1], ix[i + 1]};
    const float py[4] = {iy[i], oy[i], oy[i + 1], iy[i + 1]};
    for (int v = 0; v < 4; ++v) {
      poly.vertices[v].x = px[v];
      poly.vertices[v].y = py[v];
      // Vertices 0 and 3 lie on the core and carry the colour. The two outer ones are black, which
      // makes the fade.
      const bool lit = v == 0 || v == 3;
      for (int ch = 0; ch < 4; ++ch) poly.vertices[v].color[ch] = lit ? colour[ch] : 0;
    }
    // Needed for every quad, since preparing the previous one may have swapped its edge ends.
    SetRingEdges(poly, 4);
    PrepareScanPolygon(poly);
    FillScanPolygonShaded(poly, c);
  }
  MemFree(block);
}

}  // namespace flare
