// The compositor: one row template owns reading the canvas, mask, opacity, the layers and the
// write-back; a blend mode is a small rule giving the blended colour r of s onto d. The blend
// frame around every rule (straight colours, the engine's division table for the "over" ratio):
//   d transparent:      d = (s, a);
//   r faded back to s by d's transparency: r += (s - r) (255 - dA) >> 8;
//   a = 255:            d = (r, 255);
//   otherwise:          A' = ((256 - a) dA >> 8) + a when dA < 255, a := D[A', a] (a / A'),
//                       d += (r - d) a >> 8.
#include "paint/fxbrush/FXComposite.h"

#include <cstddef>

#include "paint/fxbrush/FXBrushEngine.h"

namespace {

using Px = FXGrainColor;

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// a / A' as 0..255, both 1..255.
int32_t OverRatio(int32_t total, int32_t a) {
  // Each total has a row of 256 entries and both indexes start at 1, so a zero would read outside
  // its row. Total 200 with a = 100 reads entry 199 * 256 + 99, a ratio of about one half.
  return FXEngine().divisionTable[size_t(total - 1) * 256 + size_t(a - 1)];
}

// Applies a rule's Channel to red, green and blue alone and clamps afterwards, so a Channel may
// overshoot 0..255. The returned alpha of 0 is a filler that Blended never reads.
template <class Rule>
struct Separable {
  static Px Result(const Px& s, const Px& d, int32_t&) {
    return {Clamp255(Rule::Channel(s.r, d.r)), Clamp255(Rule::Channel(s.g, d.g)),
            Clamp255(Rule::Channel(s.b, d.b)), 0};
  }
};

struct Plain {
  static Px Result(const Px& s, const Px&, int32_t&) { return s; }
};

// Paints only where d is transparent.
struct Behind {
  static Px Result(const Px& s, const Px& d, int32_t& a) {
    // Changes the caller's alpha through the reference. With d.a = 100 and a = 200 it becomes (155
    // * 200) >> 8 = 121; over an opaque pixel it becomes 0 and Blended leaves the pixel alone.
    a = d.a == 255 ? 0 : ((255 - d.a) * a) >> 8;
    return s;
  }
};

struct Dissolve {
  static Px Result(const Px& s, const Px& d, int32_t& a) {
    // Takes one number from the engine's shared generator for each pixel, so the pattern depends
    // on how many were drawn before. With a = 128, s wins for 128 of the 256 possible values.
    return a > int32_t(FXEngine().random.Next() & 0xFF) ? s : d;
  }
};

struct Multiply : Separable<Multiply> {
  static int32_t Channel(int32_t s, int32_t d) { return (s * d) >> 8; }
};
struct Screen : Separable<Screen> {
  static int32_t Channel(int32_t s, int32_t d) { return 255 - (((255 - s) * (255 - d)) >> 8); }
};
struct Overlay : Separable<Overlay> {
  static int32_t Channel(int32_t s, int32_t d) {
    // The weight is 0 at black and largest at mid-tones, so extremes of d hardly move. For d = 64
    // and s = 200, k is 128 and the result 64 + 68 = 132.
    const int32_t k = d < 128 ? 2 * d : 2 * (255 - d);
    return d + (((s - d) * k) >> 8);
  }
};
struct Difference : Separable<Difference> {
  static int32_t Channel(int32_t s, int32_t d) { return d > s ? d - s : s - d; }
};
struct Exclusion : Separable<Exclusion> {
  static int32_t Channel(int32_t s, int32_t d) { return d + ((s * (255 - 2 * d)) >> 8); }
};
struct Darken : Separable<Darken> {
  static int32_t Channel(int32_t s, int32_t d) { return s < d ? s : d; }
};
struct Lighten : Separable<Lighten> {
  static int32_t Channel(int32_t s, int32_t d) { return s > d ? s : d; }
};
struct ColorDodge : Separable<ColorDodge> {
  // The divisor stays at 1 or more because s is at most 255. s = 192 with d = 100 gives 400, which
  // the clamp brings to 255.
  static int32_t Channel(int32_t s, int32_t d) { return d * 256 / (256 - s); }
};
struct ColorBurn : Separable<ColorBurn> {
  // Adding 1 to s avoids division by zero. s = 63 with d = 200 gives 255 - 220 = 35; a dark s can
  // go far below 0 and relies on the clamp.
  static int32_t Channel(int32_t s, int32_t d) { return 255 + (d - 255) * 256 / (s + 1); }
};
struct SoftLight : Separable<SoftLight> {
  static int32_t Channel(int32_t s, int32_t d) {
    // A dark s pulls d toward its square: s = 64 on d = 128 gives 96. The other half mirrors this,
    // and s = 192 gives 160.
    if (s < 128) return d + (((255 - 2 * s) * (((d * d) >> 8) - d)) >> 8);
    return d + ((2 * (s - 128) * (255 - (((255 - d) * (255 - d)) >> 8) - d)) >> 8);
  }
};
struct HardLight : Separable<HardLight> {
  static int32_t Channel(int32_t s, int32_t d) {
    return s < 128 ? (d * s) >> 7 : 255 - (((255 - d) * (255 - s)) >> 7);
  }
};

// Hue in sixths of a turn, lightness and saturation 0..1.
struct Hls {
  double h, l, s;
};

Hls ToHls(const Px& p) {
  const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
  const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  Hls out{0, (mx + mn) / 2, 0};
  // Grey has no hue, and leaving here with hue and saturation 0 also avoids dividing by a zero
  // delta.
  if (mx == mn) return out;
  const double delta = mx - mn;
  out.s = out.l < 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
  if (r == mx)
    out.h = (g - b) / delta;
  else if (g == mx)
    out.h = 2 + (b - r) / delta;
  else
    out.h = 4 + (r - g) / delta;
  // Only the red branch can go negative, when blue exceeds green; adding a full turn brings hue
  // into 0..6.
  if (out.h < 0) out.h += 6;
  return out;
}

// One channel's level at a given hue: it rises from n1 to n2 over the first sixth, holds for two,
// falls over the fourth and then stays at n1. A single wrap is enough because callers pass a hue
// at most 2 outside 0..6.
double HlsValue(double n1, double n2, double hue) {
  if (hue >= 6) hue -= 6;
  if (hue < 0) hue += 6;
  if (hue < 1) return n1 + (n2 - n1) * hue;
  if (hue < 3) return n2;
  if (hue < 4) return n1 + (n2 - n1) * (4 - hue);
  return n1;
}

int32_t ToByte(double v) { return Clamp255(int32_t(v * 255 + 0.5)); }

Px FromHls(const Hls& c) {
  if (c.s == 0) return {ToByte(c.l), ToByte(c.l), ToByte(c.l), 0};
  // m2 and m1 are the highest and lowest channel levels. Pure red (h 0, l 0.5, s 1) gives 1 and 0;
  // the three channels then sample the same curve two sixths apart, yielding 255, 0, 0.
  const double m2 = c.l <= 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double m1 = 2 * c.l - m2;
  return {ToByte(HlsValue(m1, m2, c.h + 2)), ToByte(HlsValue(m1, m2, c.h)),
          ToByte(HlsValue(m1, m2, c.h - 2)), 0};
}

// s supplies only the hue, so a grey d, whose saturation is 0, stays grey.
struct Hue {
  static Px Result(const Px& s, const Px& d, int32_t&) {
    const Hls a = ToHls(s), b = ToHls(d);
    return FromHls({a.h, b.l, b.s});
  }
};
struct Saturation {
  static Px Result(const Px& s, const Px& d, int32_t&) {
    const Hls a = ToHls(s), b = ToHls(d);
    return FromHls({b.h, b.l, a.s});
  }
};
struct Color {
  static Px Result(const Px& s, const Px& d, int32_t&) {
    const Hls a = ToHls(s), b = ToHls(d);
    return FromHls({a.h, b.l, a.s});
  }
};
struct Luminosity {
  static Px Result(const Px& s, const Px& d, int32_t&) {
    const Hls a = ToHls(s), b = ToHls(d);
    return FromHls({b.h, a.l, b.s});
  }
};

template <class Rule>
struct Blended {
  // The alpha is a by-value copy, so a rule such as Behind may change it for this pixel without
  // affecting the caller.
  static void Composite(const Px& s, int32_t a, Px& d) {
    if (d.a == 0) {
      d = {s.r, s.g, s.b, a};
      return;
    }
    Px r = Rule::Result(s, d, a);
    if (d.a != 255) {
      // For d.a = 155, s = 200 and r = 100, t is 100 and r moves up by 39 to 139.
      const int32_t t = 255 - d.a;
      r.r += ((s.r - r.r) * t) >> 8;
      r.g += ((s.g - r.g) * t) >> 8;
      r.b += ((s.b - r.b) * t) >> 8;
    }
    if (a > 254) {
      d = {r.r, r.g, r.b, 255};
      return;
    }
    // Must come before the ratio lookup, which needs an alpha of at least 1; Behind can bring it
    // to 0.
    if (a <= 0) return;
    if (d.a < 255) {
      // With a = 128 on d.a = 128 the total is 64 + 128 = 192, so the colour then moves two thirds
      // of the way to r. The total has to be taken before a is replaced by the ratio.
      const int32_t total = (((256 - a) * d.a) >> 8) + a;
      d.a = total;
      a = OverRatio(total, a);
    }
    d.r += ((r.r - d.r) * a) >> 8;
    d.g += ((r.g - d.g) * a) >> 8;
    d.b += ((r.b - d.b) * a) >> 8;
  }
};

// Gives FXOverPixel the shape of a row rule, so ordinary painting skips the blend steps.
struct Normal {
  static void Composite(const Px& c, int32_t a, Px& d) { FXOverPixel(c, a, d); }
};

// Filled once per rectangle; only y and out change from row to row. A null base, under, over or
// mask leaves that input out.
struct RowArgs {
  const FXCanvas* canvas;
  const FXPixelMap* base;
  const FXPixelMap* under;
  const FXPixelMap* over;
  const FXPixelMap* mask;
  uint8_t* out;  // the destination pixel of the row's first canvas pixel
  int32_t destAlphaMode;
  int32_t left, right, y;
  Px backdrop;
  bool maskInverted, colorOnly;
  int32_t opacity, writeMask, channelMask;
};

const uint8_t* PixelAt(const FXPixelMap& m, int32_t x, int32_t y) {
  return m.pixels + ptrdiff_t(y) * m.rowBytes + ptrdiff_t(x) * 4;
}

// Bytes lie blue, green, red, alpha. Mode 0 ignores the alpha byte, 2 inverts it, and 3 and 4 show
// it as opaque grey, direct or inverted; any other mode takes the pixel as stored.
Px ReadBase(const FXPixelMap& m, int32_t x, int32_t y) {
  const uint8_t* p = PixelAt(m, x, y);
  switch (m.alphaMode) {
    case 0:
      return {p[2], p[1], p[0], 255};
    case 2:
      return {p[2], p[1], p[0], 255 - p[3]};
    case 3:
      return {p[3], p[3], p[3], 255};
    case 4:
      return {255 - p[3], 255 - p[3], 255 - p[3], 255};
    default:
      return {p[2], p[1], p[0], p[3]};
  }
}

// Layers know the opaque and inverted modes only; the grey modes are the base's.
Px ReadLayer(const FXPixelMap& m, int32_t x, int32_t y, bool opaqueMode) {
  const uint8_t* p = PixelAt(m, x, y);
  // Mode 0 makes a layer opaque only if the caller asks: the under layer does, while the over
  // layer still uses its alpha byte.
  const int32_t a = m.alphaMode == 0 && opaqueMode ? 255 : m.alphaMode == 2 ? 255 - p[3] : p[3];
  return {p[2], p[1], p[0], a};
}

// The weights add up to 256, so white stays 255 after the shift.
int32_t Luminance(const Px& p) { return (79 * p.r + 149 * p.g + 28 * p.b) >> 8; }

// For each pixel the cell's alpha is cut by mask and opacity, blended onto the base and limited by
// the channel mask. The over layer, the under layer and the backdrop follow in that order, so the
// channel mask restricts the brush alone and not the layers.
template <class Rule>
void CompositeRow(const RowArgs& g) {
  uint8_t* d = g.out;
  for (int32_t x = g.left; x < g.right; ++x, d += 4) {
    Px b = g.base ? ReadBase(*g.base, x, g.y) : Px{};
    const Px basePixel = b;
    int32_t a = 0;
    Px c;
    if (const FXCell* cell = g.canvas->CellForReading(x, g.y)) {
      // 32 of 64 sub-pixels give 128; a full cell would give 256 and is held at 255. A cell alpha
      // of 128 then halves the 128 to 64.
      a = cell->count < 64 ? cell->count * 4 : 255;
      if (a > 0 && cell->alpha < 255) a = (a * cell->alpha) >> 8;
      // Cell colours are stored times 64, and the shift returns them to 0..255.
      c = {cell->red >> 6, cell->green >> 6, cell->blue >> 6, 0};
    }
    // The mask has one byte per pixel, addressed in canvas coordinates. Its two end values are
    // handled apart, because multiplying by 255 and shifting by 8 would lose a little alpha where
    // the mask passes everything.
    if (a > 0 && g.mask) {
      const int32_t m = g.mask->pixels[ptrdiff_t(g.y) * g.mask->rowBytes + x];
      if (!g.maskInverted)
        a = m == 0 ? 0 : m < 255 ? (m * a) >> 8 : a;
      else
        a = m > 254 ? 0 : m > 0 ? ((255 - m) * a) >> 8 : a;
    }
    // Opacity runs to 256, not 255: 128 turns an alpha of 200 into 100, and 256 or more changes
    // nothing.
    if (g.opacity < 256) a = (g.opacity * a) >> 8;
    if (a > 0) {
      if (g.colorOnly) {
        const int32_t kept = b.a;
        // Posing as opaque makes the rule mix colour at full weight; the real alpha is put back
        // afterwards, so transparency is preserved.
        b.a = 255;
        Rule::Composite(c, a, b);
        b.a = kept;
      } else {
        Rule::Composite(c, a, b);
      }
    }
    // Bits 1, 2 and 4 let red, green and blue change; a clear bit restores the base's value. Zero
    // means no restriction, and alpha is not limited here.
    if (g.channelMask) {
      if (!(g.channelMask & 1)) b.r = basePixel.r;
      if (!(g.channelMask & 2)) b.g = basePixel.g;
      if (!(g.channelMask & 4)) b.b = basePixel.b;
    }
    if (g.over) {
      const Px o = ReadLayer(*g.over, x, g.y, false);
      FXOverPixel(o, o.a, b);
    }
    if (g.under) {
      // The layer is the lower pixel here, so it is the one painted on and then becomes the
      // result.
      Px u = ReadLayer(*g.under, x, g.y, true);
      FXOverPixel(b, b.a, u);
      b = u;
    }
    // Bits 1, 2, 4 and 8 select red, green, blue and alpha, and unselected bytes keep their old
    // contents. Zero takes the other branch, which writes all four.
    if (g.writeMask) {
      Px w = g.backdrop;
      if (w.a == 0)
        w = b;
      else
        FXOverPixel(b, b.a, w);
      if (g.writeMask & 1) d[2] = uint8_t(Clamp255(w.r));
      if (g.writeMask & 2) d[1] = uint8_t(Clamp255(w.g));
      if (g.writeMask & 4) d[0] = uint8_t(Clamp255(w.b));
      if (g.writeMask & 8) {
        // Modes 3 and 4 keep a grey picture in the alpha byte, so the result's brightness is
        // stored there instead of its transparency.
        const int32_t alpha = g.destAlphaMode == 3   ? Luminance(w)
                              : g.destAlphaMode == 4 ? 255 - Luminance(w)
                              : g.destAlphaMode == 2 ? 255 - w.a
                                                     : w.a;
        d[3] = uint8_t(Clamp255(alpha));
      }
    } else {
      Px w = b;
      if (b.a != 255) {
        w = g.backdrop;
        FXOverPixel(b, b.a, w);
        if (g.destAlphaMode == 2) w.a = 255 - w.a;
      }
      d[0] = uint8_t(Clamp255(w.b));
      d[1] = uint8_t(Clamp255(w.g));
      d[2] = uint8_t(Clamp255(w.r));
      d[3] = uint8_t(Clamp255(w.a));
    }
  }
}

using RowFn = void (*)(const RowArgs&);

// Index: the blend mode; the last row serves every value outside 0..17.
const RowFn kRows[] = {
    CompositeRow<Normal>,
#define FX_BLEND_MODE(number, Rule, name) CompositeRow<Blended<Rule>>,
#include "paint/fxbrush/FXBlendModes.inc"
#undef FX_BLEND_MODE
    CompositeRow<Blended<Plain>>,
};
// The table is indexed by the order of the include's entries, whereas FXBlendPixel switches on
// their numbers, so the two agree only while the entries are listed in number order.
constexpr int32_t kRowCount = int32_t(sizeof(kRows) / sizeof(kRows[0]));

}  // namespace

void FXOverPixel(const Px& c, int32_t a, Px& d) {
  if (a <= 0) return;
  if (a >= 255) {
    d = {c.r, c.g, c.b, 255};
    return;
  }
  if (d.a == 0) {
    d = {c.r, c.g, c.b, a};
    return;
  }
  // Over an opaque pixel the total stays 255, so the source alpha serves directly as the mixing
  // weight.
  int32_t f = a;
  if (d.a != 255) {
    // a = 128 on d.a = 64 gives 32 + 128 = 160, and the weight becomes 128/160, about 204 of 255.
    const int32_t total = (((256 - a) * d.a) >> 8) + a;
    f = OverRatio(total, a);
    d.a = total;
  }
  d.r += ((c.r - d.r) * f) >> 8;
  d.g += ((c.g - d.g) * f) >> 8;
  d.b += ((c.b - d.b) * f) >> 8;
}

// Blends a single pixel by the same rules as the rows; a number the include does not list is
// treated as Plain.
void FXBlendPixel(int32_t mode, const Px& s, int32_t a, Px& d) {
  switch (mode) {
#define FX_BLEND_MODE(number, Rule, name) \
  case number:                            \
    Blended<Rule>::Composite(s, a, d);    \
    return;
#include "paint/fxbrush/FXBlendModes.inc"
#undef FX_BLEND_MODE
    default:
      Blended<Plain>::Composite(s, a, d);
  }
}

void FXEngineCompositeRect(const FXRect* area, FXPixelMap* destination, int32_t destX,
                           int32_t destY, uint32_t backdrop, const FXPixelMap* base,
                           const FXPixelMap* under, const FXPixelMap* over, const FXPixelMap* mask,
                           uint8_t maskInverted, uint8_t colorOnly, int32_t opacity, int32_t fields,
                           int32_t blendMode, int32_t writeMask, int32_t channelMask) {
  const FXEngineState& e = FXEngine();
  FXRect r = *area;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > e.canvasWidth) r.right = e.canvasWidth;
  if (r.bottom > e.canvasHeight) r.bottom = e.canvasHeight;
  if (r.IsEmpty()) return;
  RowArgs g;
  g.canvas = &e.canvas;
  g.base = base;
  g.under = under;
  g.over = over;
  g.mask = mask;
  g.destAlphaMode = destination->alphaMode;
  g.left = r.left;
  g.right = r.right;
  g.backdrop = FXColorFromArgb(backdrop);
  g.maskInverted = maskInverted != 0;
  g.colorOnly = colorOnly != 0;
  // No upper cap is needed, since the row code treats 256 and above as full opacity.
  g.opacity = opacity < 0 ? 0 : opacity;
  g.writeMask = writeMask;
  g.channelMask = channelMask;
  // The last entry is kept for values out of range, so its own index also counts as out of range.
  const RowFn row = kRows[blendMode >= 0 && blendMode < kRowCount - 1 ? blendMode : kRowCount - 1];
  for (int32_t y = r.top; y < r.bottom; ++y) {
    // Field 1 draws the even rows and field 2 the odd ones, judged by canvas y and not by position
    // in the rectangle. Skipped rows keep their contents.
    if ((fields == 1 && (y & 1)) || (fields == 2 && !(y & 1))) continue;
    g.y = y;
    // destX and destY place the corner of the clipped rectangle: if the area starts at row -10 and
    // destY is 5, canvas row 0 lands on destination row 5.
    g.out = destination->pixels + (ptrdiff_t(y) - r.top + destY) * destination->rowBytes +
            (ptrdiff_t(destX)) * 4;
    row(g);
  }
}
