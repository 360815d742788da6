// A segment is covered by cross lines from edge 1 to edge 2; each line is a quadratic B-spline
// through the three edge points at its place across the ribbon, walked in grains about half a
// pixel apart. Per grain everything is integer and table-driven so that the three builds deposit
// the same bytes; only the path's forward differences are doubles.
#include "paint/fxbrush/FXGrain.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Works in 64 bits and caps the result, so wildly distant points give a large count instead of an
// overflow.
int32_t Abs64Max(int64_t a, int64_t b) {
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  const int64_t m = a > b ? a : b;
  return m > INT32_MAX ? INT32_MAX : int32_t(m);
}

// b over a as a 0..255 fraction, a and b in 1..256.
uint8_t Ratio(const uint8_t* division, int32_t a, int32_t b) {
  // Both arguments must be at least 1, because a zero would index before the row or the table;
  // callers test for that first.
  return division[(a - 1) * 256 + (b - 1)];
}

int32_t Wrap(int64_t u, int64_t period) {
  if (period <= 0) return 0;
  // The remainder takes the sign of u, so a negative one is lifted by one period: -100 with period
  // 65536 gives 65436.
  u %= period;
  return int32_t(u < 0 ? u + period : u);
}

const uint8_t* Texel(const FXImage& image, int32_t x, int32_t y) {
  return image.Pixels() + ptrdiff_t(y) * image.RowBytes() + ptrdiff_t(x) * 4;
}

// Pixels are stored blue, green, red, alpha, hence the swapped order.
FXGrainColor Load(const uint8_t* p) { return {p[2], p[1], p[0], p[3]}; }

// f runs 0..255, so b is approached but not quite reached. From 0 to 255 at f = 128, round 128
// gives 128 and round 0 gives 127.
FXGrainColor Lerp(const FXGrainColor& a, const FXGrainColor& b, int32_t f, int32_t round) {
  return {a.r + (((b.r - a.r) * f + round) >> 8), a.g + (((b.g - a.g) * f + round) >> 8),
          a.b + (((b.b - a.b) * f + round) >> 8), a.a + (((b.a - a.a) * f + round) >> 8)};
}

void Grow(FXRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // An empty rectangle is replaced, not joined, or its old corner would stretch the result.
  if (r.IsEmpty()) {
    r = FXRect{left, top, right, bottom};
    return;
  }
  if (left < r.left) r.left = left;
  if (top < r.top) r.top = top;
  if (right > r.right) r.right = right;
  if (bottom > r.bottom) r.bottom = bottom;
}

// Linear along a line: value and truncated per-grain step.
struct Ramp {
  int32_t value;
  int32_t step;
  // Truncation can leave the last value slightly short: 0 to 65536 over three steps moves 21845
  // each time and ends at 65535.
  Ramp(int32_t from, int32_t to, double h)
      : value(from), step(int32_t((double(to) - double(from)) * h)) {}
  void Advance() { value += step; }
};

struct LineSetup {
  double p[3][2];  // control points, 24.8
  int32_t startOpacity, endOpacity;
  // DrawGrainLine advances uA and uB in place, and the caller reads them back to learn where the
  // pattern stopped.
  int32_t uA, uB, vA, vB;
  bool inBand;
};

// Draws one line across the pattern's rows as a run of grains. Position follows forward
// differences, the other values follow ramps, and each grain may be scattered, recoloured as
// border or turned into a streak before it reaches FXDepositGrain. The order and number of random
// draws shape the result, so adding or skipping one changes all later grains.
void DrawGrainLine(const FXBrush& brush, const FXSegment& s, int32_t size, FXCanvas& canvas,
                   LineSetup& line) {
  FXEngineState& e = FXEngine();
  const FXBrushEnd& A = brush.ends[0];
  const FXBrushEnd& B = brush.ends[1];
  const int32_t count = [&] {
    // The count follows the longer axis between the outer control points: 2560 units give 20
    // grains, and short lines still get 4.
    const int32_t m = Abs64Max(int64_t(line.p[2][0]) - int64_t(line.p[0][0]),
                               int64_t(line.p[2][1]) - int64_t(line.p[0][1])) >>
                      7;
    return m < 4 ? 4 : m;
  }();
  const double h = count <= 1 ? 0 : 1.0 / (count - 1);

  // P(t) = a t^2 + b t + c from the basis (1 - t)^2 / 2, 1/2 + t - t^2, t^2 / 2.
  double f[2], d1[2], d2[2];
  // The curve runs from the midpoint of the first two points to the midpoint of the last two, so
  // segments sharing two points join without a gap. Points 0, 256, 512 give a = 0, b = 256, c =
  // 128, a run from 128 to 384. The first difference is a h^2 + b h and the second is 2 a h^2.
  for (int c = 0; c < 2; ++c) {
    const double p0 = line.p[0][c], p1 = line.p[1][c], p2 = line.p[2][c];
    const double qa = (p0 - 2 * p1 + p2) / 2, qb = p1 - p0, qc = (p0 + p1) / 2;
    f[c] = qc;
    d1[c] = qa * h * h + qb * h;
    d2[c] = 2 * qa * h * h;
  }

  Ramp opacity(line.startOpacity, line.endOpacity, h);
  Ramp patternF(s.patternFactor[0], s.patternFactor[1], h);
  Ramp colorF(s.colorFactor[0], s.colorFactor[1], h);
  Ramp effect1(s.effect1[0], s.effect1[1], h);
  Ramp effect2(s.effect2[0], s.effect2[1], h);
  // Progress along the segment in 16.16, used only to place the border at capped ends.
  int32_t tb = 0;
  const int32_t tbStep = int32_t(h * 65536);
  int32_t du = int32_t(s.spacing[0] * h);
  const int32_t duTarget = int32_t(s.spacing[1] * h);
  const int64_t periodA = int64_t(A.pattern.Width()) * 256;
  const int64_t periodB = int64_t(B.pattern.Width()) * 256;
  const bool tinted = A.tint || B.tint;
  const bool alongU = s.interpolate && s.interpolateU;
  const bool acrossV = s.interpolate && s.interpolateV;
  const FXGrainColor colorA = FXColorFromArgb(A.color), colorB = FXColorFromArgb(B.color);

  for (int32_t i = 0; i < count; ++i) {
    int64_t x = int64_t(f[0]), y = int64_t(f[1]);
    const int32_t* amounts[2] = {&effect1.value, &effect2.value};
    const uint8_t diffuse[2] = {s.diffuse1, s.diffuse2};
    for (int fx = 0; fx < 2; ++fx) {
      const int64_t amount = *amounts[fx];
      // An idle effect draws no random number. An active one draws one and uses its low byte for x
      // and the next for y. With size 2560, amount 32768 and a byte of 0, the shift is -1280
      // halved to -640, or 2.5 pixels.
      if (!diffuse[fx] || amount == 0) continue;
      const uint32_t rnd = e.random.Next();
      x += ((((int64_t(rnd % 256) - 128) * size) >> 8) * amount) >> 16;
      y += ((((int64_t((rnd >> 8) % 256) - 128) * size) >> 8) * amount) >> 16;
    }
    // Saturated ribbons stay in i32 once in eighths of a pixel.
    int32_t gx = int32_t(x >> 5), gy = int32_t(y >> 5);

    uint32_t g;
    if (line.inBand || (s.startCap && tb < s.borderFraction) ||
        (s.endCap && tb >= 65536 - s.borderFraction)) {
      // Border grains take this colour as it is, skipping pattern, tint, opacity and feathering.
      g = s.borderColor;
    } else {
      FXGrainColor c = colorA;
      // Both patterns are tinted with this one mixed colour, which moves from end A's to end B's
      // as the factor goes from 0 to 65536.
      if (tinted && colorF.value != 0) {
        c.r += ((colorB.r - c.r) * colorF.value) >> 16;
        c.g += ((colorB.g - c.g) * colorF.value) >> 16;
        c.b += ((colorB.b - c.b) * colorF.value) >> 16;
      }
      FXGrainColor t = FXSamplePattern(A.pattern, line.uA, line.vA, alongU, acrossV);
      if (A.tint) t = FXTint(t, c);
      // The second pattern is sampled only once it has some share in the mix.
      if (patternF.value != 0) {
        FXGrainColor tB = FXSamplePattern(B.pattern, line.uB, line.vB, alongU, acrossV);
        if (B.tint) tB = FXTint(tB, c);
        const int32_t p = patternF.value;
        t.r += ((tB.r - t.r) * p) >> 16;
        t.g += ((tB.g - t.g) * p) >> 16;
        t.b += ((tB.b - t.b) * p) >> 16;
        t.a += ((tB.a - t.a) * p) >> 16;
      }
      // From 65280 up the opacity counts as full, because the shift would turn an alpha of 255
      // into 254. At 32768 an alpha of 255 becomes 127.
      if (opacity.value < 65280) t.a = int32_t((int64_t(opacity.value) * t.a) >> 16);
      g = FXArgbFromColor(t);
    }

    bool bleed = false;
    // The second effect's bleed is considered only when the first is not a bleed. The draw lies in
    // 0..65535, so an amount of 0 never bleeds and 65536 always does.
    if (s.bleed1)
      bleed = int32_t(e.random.Next() & 0xFFFF) < effect1.value;
    else if (s.bleed2)
      bleed = int32_t(e.random.Next() & 0xFFFF) < effect2.value;
    if (bleed) {
      // A short straight streak of fading grains, one random number for all of it.
      const uint32_t rnd = e.random.Next();
      uint32_t alpha = g >> 24;
      // The streak has 4 to 7 grains. Each step is -4, -2, 0 or 2 eighths of a pixel per axis, the
      // same for the whole streak, and is taken before depositing. Alpha keeps 220 to 235 parts in
      // 256 each time, so 200 can drop to 171.
      for (uint32_t k = 0; k < (rnd % 4) + 4 && alpha != 0; ++k) {
        gy += int32_t((rnd >> 5) & 6) - 4;
        gx += int32_t((rnd >> 2) & 6) - 4;
        FXDepositGrain(canvas, gx, gy, (g & 0xFFFFFF) | (alpha << 24));
        alpha = ((((rnd >> 8) % 16) + 220) * alpha) >> 8;
      }
    } else {
      FXDepositGrain(canvas, gx, gy, g);
    }

    // The position moves before its difference does; the other order would apply the second
    // difference one grain early and bend the curve.
    f[0] += d1[0];
    f[1] += d1[1];
    d1[0] += d2[0];
    d1[1] += d2[1];
    opacity.Advance();
    patternF.Advance();
    colorF.Advance();
    effect1.Advance();
    effect2.Advance();
    tb += tbStep;
    // Wrapping at every grain keeps u inside the pattern and within 32 bits, however long the
    // stroke gets.
    line.uA = Wrap(int64_t(line.uA) + du, periodA);
    line.uB = Wrap(int64_t(line.uB) + du, periodB);
    // The step closes a fraction h of the remaining gap, so it eases toward the target without
    // reaching it in general. With h = 0.25 and a gap of 100 it moves 25, then 18.
    du += int32_t((duTarget - du) * h);
  }
}

}  // namespace

FXGrainColor FXColorFromArgb(uint32_t argb) {
  return {int32_t((argb >> 16) & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t(argb & 0xFF),
          int32_t(argb >> 24)};
}

uint32_t FXArgbFromColor(const FXGrainColor& c) {
  // Clamping keeps an out-of-range channel from spilling into its neighbour's bits.
  auto byte = [](int32_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

FXGrainColor FXSamplePattern(const FXImage& image, int32_t u, int32_t v, bool alongU,
                             bool acrossV) {
  if (!image.Pixels()) return {};
  int32_t x = u >> 8, y = v >> 8;
  // u wraps and v stays within the rows, but a wild coordinate must not read outside.
  x = x < 0 ? 0 : x >= image.Width() ? image.Width() - 1 : x;
  y = y < 0 ? 0 : y >= image.Height() ? image.Height() - 1 : y;
  const int32_t fu = u & 255, fv = v & 255;
  // The last column and row serve as their own neighbours, so interpolation there returns the
  // texel unchanged.
  const int32_t x1 = x + 1 < image.Width() ? x + 1 : x;
  const int32_t y1 = y + 1 < image.Height() ? y + 1 : y;
  const FXGrainColor t = Load(Texel(image, x, y));
  // Blending both ways rounds to nearest at each stage, while blending along one axis rounds down.
  if (alongU && acrossV) {
    const FXGrainColor top = Lerp(t, Load(Texel(image, x1, y)), fu, 128);
    const FXGrainColor bottom =
        Lerp(Load(Texel(image, x, y1)), Load(Texel(image, x1, y1)), fu, 128);
    return Lerp(top, bottom, fv, 128);
  }
  if (alongU) return Lerp(t, Load(Texel(image, x1, y)), fu, 0);
  if (acrossV) return Lerp(t, Load(Texel(image, x, y1)), fv, 0);
  return t;
}

FXGrainColor FXTint(const FXGrainColor& texel, const FXGrainColor& c) {
  // The weights add up to 256, so a grey texel keeps its value as brightness. Below 128 the colour
  // is scaled toward black, above it toward white, and at 128 it is c exactly. For c.r = 100,
  // brightness 64 gives 50 and 192 gives 177. The texel's alpha is kept.
  const int32_t l = (77 * texel.r + 151 * texel.g + 28 * texel.b) >> 8;
  if (l < 128) return {l * c.r >> 7, l * c.g >> 7, l * c.b >> 7, texel.a};
  const int32_t k = l - 128;
  return {c.r + ((255 - c.r) * k >> 7), c.g + ((255 - c.g) * k >> 7), c.b + ((255 - c.b) * k >> 7),
          texel.a};
}

// Adds one grain to the two by two block of cells it can touch, merging its mask into each cell's
// 64 coverage bits and then moving the cell's alpha and colour toward its own. Position is in
// eighths of a pixel.
void FXDepositGrain(FXCanvas& canvas, int32_t x, int32_t y, uint32_t argb) {
  const int32_t alpha = int32_t(argb >> 24);
  if (alpha == 0) return;
  // The cell comes from the high bits of x - 3 and the mask from its low three, so both must use
  // the same offset: x = 20 gives cell 2 and mask column 1.
  const int32_t px = (x - 3) >> 3, py = (y - 3) >> 3;
  // The block also needs the next cell to the right and below, so a grain too near an edge is
  // dropped whole.
  if (px < 0 || py < 0 || px >= canvas.WidthCells() - 1 || py >= canvas.HeightCells() - 1) return;
  FXEngineState& e = FXEngine();
  const uint8_t* division = e.divisionTable.get();
  const FXGrainMask& mask = e.grainMasks[((y - 3) & 7) * 8 + ((x - 3) & 7)];
  // Channels carry six fraction bits so that small blends are not lost; the largest, 255 * 64 =
  // 16320, fits the cell's 16-bit fields.
  const int32_t grain[3] = {int32_t((argb >> 16) & 0xFF) * 64, int32_t((argb >> 8) & 0xFF) * 64,
                            int32_t(argb & 0xFF) * 64};
  for (int32_t q = 0; q < 4; ++q) {
    const FXGrainCellMask& cm = mask.cells[q];
    const int32_t m = int32_t(cm.count);
    // Skipped before CellForWriting, so a cell the grain misses is never requested.
    if (m == 0) continue;
    FXCell* cell = canvas.CellForWriting(px + (q & 1), py + (q >> 1));
    int32_t bits = 0;
    for (int32_t row = 0; row < 8; ++row) {
      cell->coverage[row] = uint8_t(cell->coverage[row] | cm.rows[row]);
      bits += e.bitCounts[cell->coverage[row]];
    }
    const int32_t c0 = cell->count;
    int16_t* channels[3] = {&cell->red, &cell->green, &cell->blue};
    // The first grain in a cell sets colour and alpha outright, as there is nothing to mix with.
    if (c0 == 0) {
      for (int ch = 0; ch < 3; ++ch) *channels[ch] = int16_t(grain[ch]);
      cell->alpha = uint8_t(alpha);
      cell->count = uint8_t(m);
      continue;
    }
    // A stronger grain raises alpha by all its bits' share, but a weaker one lowers it only by the
    // share of newly covered bits. Repeating a faint grain over the same spot therefore does not
    // wear alpha down.
    const int32_t c1 = bits;
    int32_t a0 = cell->alpha;
    // The new bits' share of the cell decides how far alpha and colour move toward the grain.
    if (alpha > a0)
      a0 += (Ratio(division, c1, m) * (alpha - a0)) >> 8;
    else if (alpha < a0 && c1 - c0 != 0)
      a0 += (Ratio(division, c1, c1 - c0) * (alpha - a0)) >> 8;
    cell->alpha = uint8_t(a0);
    cell->count = uint8_t(c1);
    // Colour moves by the ratio of the grain's bits to the cell's, both weighted by alpha. Alpha
    // 128 with 16 bits weighs 8; against a full-alpha cell of 32 bits that is a quarter.
    const int32_t w = alpha < 255 ? (alpha * m) >> 8 : m;
    const int32_t k = a0 < 255 ? (c1 * a0) >> 8 : c1;
    // The ratio table has no entry for zero, so a grain that weighs nothing, such as alpha 15 with
    // 16 bits, adds coverage but leaves the colour alone.
    if (k >= 1 && w >= 1) {
      const int32_t f = Ratio(division, k, w);
      for (int ch = 0; ch < 3; ++ch) {
        const int32_t v = *channels[ch];
        *channels[ch] = int16_t(f < 255 ? v + (((grain[ch] - v) * f) >> 8) : grain[ch]);
      }
    }
  }
  Grow(canvas.UpdateRect(), px, py, px + 2, py + 2);
}

// Spreads lineCount lines evenly between the two edges and draws each with DrawGrainLine. The
// renderer's pattern position is read for every line but written once at the end, so all lines
// start in step and the next segment continues the pattern.
void RenderFXSegment(FXStrokeRenderer& r, const FXBrush& brush, const FXSegment& s, int32_t size,
                     FXCanvas& canvas) {
  const FXEngineState& e = FXEngine();
  const FXImage& patternA = brush.ends[0].pattern;
  const FXImage& patternB = brush.ends[1].pattern;
  const int32_t n = s.lineCount < 1 ? 1 : s.lineCount;
  // A single line lies on edge 1, and the zero also avoids dividing by n - 1 = 0.
  const double h = n == 1 ? 0 : 1.0 / (n - 1);
  // The steps span the height less one row, so the last line lands on the last row: height 32 with
  // 5 lines steps 1984 and ends at 7936, row 31.
  const int32_t vStepA = int32_t((int64_t(patternA.Height()) * 256 - 256) * h);
  const int32_t vStepB = int32_t((int64_t(patternB.Height()) * 256 - 256) * h);
  const int32_t columnStep = int32_t(65280 * h);
  // Mirrors the band at the far edge. With height 32 and a band of 1024, lines below 1024 or above
  // 6912 are border.
  const int64_t bandEnd = int64_t(patternA.Height()) * 256 - s.borderBand - 256;
  const bool feathered = s.featherRow[0] != 0 || s.featherRow[1] != 0;
  int32_t vA = 0, vB = 0, column = 0;
  int32_t endU[2] = {r.patternU[0], r.patternU[1]};
  for (int32_t k = 0; k < n; ++k) {
    LineSetup line;
    const double t = k * h;
    for (int j = 0; j < 3; ++j) {
      line.p[j][0] = double(int64_t(s.edge1[j][0]) +
                            int64_t((double(s.edge2[j][0]) - double(s.edge1[j][0])) * t));
      line.p[j][1] = double(int64_t(s.edge1[j][1]) +
                            int64_t((double(s.edge2[j][1]) - double(s.edge1[j][1])) * t));
    }
    line.startOpacity = s.opacity[0];
    line.endOpacity = s.opacity[1];
    if (feathered) {
      // Each feather row holds 256 columns, so the row offset plus the column picks the entry, and
      // the mask keeps the index below 65536.
      const int32_t c = column >> 8;
      int32_t a = e.featherTable[size_t(s.featherRow[0] + c) & 0xFFFF];
      int32_t b = e.featherTable[size_t(s.featherRow[1] + c) & 0xFFFF];
      // At a capped end the fade deepens with the feather width.
      if (s.featherStart)
        a -= (a * s.featherRow[0]) >> 16;
      else if (s.featherEnd)
        b -= (b * s.featherRow[1]) >> 16;
      // A table value of 255 means no fade, so it is skipped to keep the opacity from losing
      // 1/256.
      if (a < 255) line.startOpacity = int32_t((int64_t(a) * s.opacity[0]) >> 8);
      if (b < 255) line.endOpacity = int32_t((int64_t(b) * s.opacity[1]) >> 8);
    }
    // The band is measured on end A's pattern, whatever share end B's has.
    line.inBand = s.borderBand != 0 && (vA < s.borderBand || vA > bandEnd);
    line.uA = r.patternU[0];
    line.uB = r.patternU[1];
    line.vA = vA;
    line.vB = vB;
    DrawGrainLine(brush, s, size, canvas, line);
    endU[0] = line.uA;
    endU[1] = line.uB;
    vA += vStepA;
    vB += vStepB;
    column += columnStep;
  }
  r.patternU[0] = endU[0];
  r.patternU[1] = endU[1];
}

namespace {

// The two formulas meet at 512, where both give 128. Above that the ribbon stays half a pixel
// inside the nominal size on each side: 2560 gives 1152.
int32_t SampleHalfWidth(int32_t size) { return size < 512 ? size / 4 : size / 2 - 128; }

void SetSampleEdges(FXSegment& s, int j, int32_t x, int32_t y, int32_t half) {
  // A stroke along +x has its first edge above the centre line.
  s.edge1[j][0] = s.edge2[j][0] = x;
  s.edge1[j][1] = y - half;
  s.edge2[j][1] = y + half;
}

}  // namespace

// Paints a horizontal sample stroke of the current brush and composites it over the background. It
// uses its own canvas and renderer, leaving the painting canvas alone, but scattering and bleeding
// still draw from the engine's shared random numbers. The brush and sample canvas must exist, and
// the area must lie inside the destination, as it is limited here only in size.
void FXEngineDrawBrushSample(FXPixelMap* destination, const FXRect* area, uint32_t background) {
  FXEngineState& e = FXEngine();
  const FXBrush& brush = *e.brush;
  FXRect a = *area;
  if (int64_t(a.right) - a.left > FXCanvas::kTileCells) a.right = a.left + FXCanvas::kTileCells;
  if (int64_t(a.bottom) - a.top > FXCanvas::kTileCells) a.bottom = a.top + FXCanvas::kTileCells;
  if (a.IsEmpty()) return;
  const int32_t w = a.right - a.left, h = a.bottom - a.top;
  FXCanvas& canvas = *e.sampleCanvas;
  try {
    // The canvas only grows and is then reused, so it must be cleared of the last sample each
    // time.
    if (w > canvas.WidthCells() || h > canvas.HeightCells())
      canvas.Create(w > canvas.WidthCells() ? w : canvas.WidthCells(),
                    h > canvas.HeightCells() ? h : canvas.HeightCells());
    canvas.Clear();

    const FXBrushEnd& A = brush.ends[0];
    const FXBrushEnd& B = brush.ends[1];
    // Keeps the stroke at least one pixel smaller than the sample's height.
    auto capped = [h](double size) {
      const int32_t s = int32_t(size);
      return s > h - 1 ? h - 1 : s;
    };
    const int32_t sA = capped(A.size);
    const int32_t sB = brush.dynamics[kFXParamSize] != kFXSourceConstant ? capped(B.size) : sA;
    const int32_t sizes[3] = {sA * 256, (sA * 256 + sB * 256) / 2, sB * 256};
    const int32_t half[3] = {SampleHalfWidth(sizes[0]), SampleHalfWidth(sizes[1]),
                             SampleHalfWidth(sizes[2])};
    // Places lines half a pixel apart at the wider end: a half width of 1152 gives 19 lines, 18
    // gaps across 2304 units.
    const int32_t lineCount = ((half[0] > half[2] ? half[0] : half[2]) >> 6) + 1;
    const int32_t yc = h * 128;
    const int32_t xs[3] = {0, (w * 256 - 256) / 2, w * 256 - 256};

    // Values at the two ends: a parameter with a constant source keeps end A's.
    auto varies = [&](int32_t param) { return brush.dynamics[param] != kFXSourceConstant; };
    auto percent = [](double v) { return int32_t(v * 655.36); };
    // Rounds down to the start of a 256-entry table row, so 50 percent gives 32512, row 127. Zero
    // turns feathering off in RenderFXSegment.
    auto featherRow = [&](double v) {
      return brush.featherType == kFXFeatherNone ? 0 : int32_t(v * 652.8) & ~0xFF;
    };
    // At 100 percent a 64-pixel sample gets 8192, or 32 texels per segment, which is about one per
    // pixel in the middle segment.
    const int32_t spacing[2] = {int32_t(A.spacing * w * 128 * 0.01),
                                varies(kFXParamSpacing) ? int32_t(B.spacing * w * 128 * 0.01)
                                                        : int32_t(A.spacing * w * 128 * 0.01)};
    const int32_t opacity[2] = {percent(A.opacity),
                                percent(varies(kFXParamOpacity) ? B.opacity : A.opacity)};
    const int32_t feather[2] = {featherRow(A.feather),
                                featherRow(varies(kFXParamFeather) ? B.feather : A.feather)};
    const int32_t effect1[2] = {
        percent(A.effectAmount[0]),
        percent(varies(kFXParamEffect1) ? B.effectAmount[0] : A.effectAmount[0])};
    const int32_t effect2[2] = {
        percent(A.effectAmount[1]),
        percent(varies(kFXParamEffect2) ? B.effectAmount[1] : A.effectAmount[1])};
    const int32_t patternF[2] = {0, varies(kFXParamPattern) ? 65536 : 0};
    const int32_t colorF[2] = {0, varies(kFXParamColor) ? 65536 : 0};
    const bool border = brush.borderOn && brush.borderWidth != 0;

    // Three segments over the centre points start, middle, end: (start, start, middle),
    // (start, middle, end) and the closing (middle, end, end); each names its three edge points
    // and which end's values hold at its previous and current point.
    static const int kPoints[3][3] = {{0, 0, 1}, {0, 1, 2}, {1, 2, 2}};
    static const int kValues[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    // Starts with the pattern at 0 and lives through all three segments, so the pattern runs on
    // between them.
    FXStrokeRenderer renderer;
    // Repeating an end point makes the curve reach it, since the midpoint of two equal points is
    // the point itself.
    for (int seg = 0; seg < 3; ++seg) {
      FXSegment s = {};
      for (int j = 0; j < 3; ++j) {
        const int p = kPoints[seg][j];
        SetSampleEdges(s, j, xs[p], yc, half[p]);
      }
      s.lineCount = lineCount;
      for (int k = 0; k < 2; ++k) {
        const int v = kValues[seg][k];
        s.spacing[k] = spacing[v];
        s.opacity[k] = opacity[v];
        s.featherRow[k] = feather[v];
        s.effect1[k] = effect1[v];
        s.effect2[k] = effect2[v];
        s.patternFactor[k] = patternF[v];
        s.colorFactor[k] = colorF[v];
      }
      // Below 100 percent spacing the pattern is stretched along the stroke, so neighbouring
      // texels are blended; blending across it stays off.
      s.interpolateU = (spacing[0] < spacing[1] ? spacing[0] : spacing[1]) < w * 128;
      s.interpolate = s.interpolateU;
      if (border) {
        // The band is a share of half the height: 25 percent of a 32-row pattern gives 1024, four
        // rows on each side.
        s.borderBand = int32_t(A.pattern.Height() * 128 * brush.borderWidth * 0.01);
        // At the caps 50 percent already fills the segment's length, so larger widths are held at
        // 65536.
        const double fraction = brush.borderWidth * 0.01 * 131072;
        s.borderFraction = fraction >= 65536 ? 65536 : int32_t(fraction);
        s.startCap = seg == 0;
        s.endCap = seg == 2;
      }
      s.borderColor = brush.borderColor;
      if (brush.featherType != kFXFeatherNone) {
        s.featherStart = seg == 0;
        s.featherEnd = seg == 2;
      }
      s.diffuse1 = brush.effectType[0] == kFXEffectDiffuse;
      s.bleed1 = brush.effectType[0] == kFXEffectBleed;
      s.diffuse2 = brush.effectType[1] == kFXEffectDiffuse;
      s.bleed2 = brush.effectType[1] == kFXEffectBleed;
      RenderFXSegment(renderer, brush, s, sizes[kPoints[seg][2]], canvas);
    }
  } catch (...) {
    // A tile that could not be had leaves fewer grains; the sample still shows what landed.
  }

  const FXGrainColor bg = FXColorFromArgb(background);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = destination->pixels + (ptrdiff_t(a.top) + y) * ptrdiff_t(destination->rowBytes) +
                 ptrdiff_t(a.left) * 4;
    for (int32_t x = 0; x < w; ++x, d += 4) {
      const FXCell* cell = canvas.CellForReading(x, y);
      int32_t alpha = 0;
      if (cell) {
        // Full coverage must give exactly 255, which 64 * 4 would overshoot. Half coverage with a
        // cell alpha of 128 gives 128 * 128 >> 8 = 64.
        alpha = cell->count >= 64 ? 255 : cell->count * 4;
        if (cell->alpha < 255) alpha = (alpha * cell->alpha) >> 8;
      }
      if (alpha == 0) {
        d[0] = uint8_t(bg.b);
        d[1] = uint8_t(bg.g);
        d[2] = uint8_t(bg.r);
        d[3] = uint8_t(bg.a);
      } else if (alpha == 255) {
        // Dividing by 64 drops the fraction bits. The cell is present here, because without one
        // alpha stays 0.
        d[0] = uint8_t(cell->blue / 64);
        d[1] = uint8_t(cell->green / 64);
        d[2] = uint8_t(cell->red / 64);
        d[3] = 255;
      } else {
        d[0] = uint8_t(bg.b + (((cell->blue / 64 - bg.b) * alpha) >> 8));
        d[1] = uint8_t(bg.g + (((cell->green / 64 - bg.g) * alpha) >> 8));
        d[2] = uint8_t(bg.r + (((cell->red / 64 - bg.r) * alpha) >> 8));
        // A partly covered pixel keeps the background's alpha, while a fully covered one becomes
        // opaque.
        d[3] = uint8_t(bg.a);
      }
    }
  }
}
