// Radial profiles: the builders that write a brightness curve per channel (four samples per pixel
// of radius) and the sweepers that add it round a centre. Every sample index a sweeper reads is
// checked against the profile's length: a pixel beyond it gets no light.
#include "plugins/Flarekit/Flare.h"

namespace flare {

namespace {

inline float Clamp255(float v) { return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v; }

// The screen table has a row of 256 entries for each present byte, and the new value picks the
// column. The value must therefore be within 0 to 255 on entry; callers pass it through Clamp255.
inline void Write(uint8_t* a, int32_t i, float v, uint8_t add, const FlareDrawContext& c) {
  const int32_t t = T(v);
  if (add)
    a[i] = c.screenTable[a[i] * 256 + t];
  else
    a[i] = uint8_t(t);
}

inline void WriteRGB(const FlareDrawContext& c, int32_t i, float s, int16_t r, int16_t g, int16_t b,
                     uint8_t add) {
  // 0.00390625 is 1/256, so a full strength of 255 gives a little less than the level: 255 * 255 /
  // 256 is about 254. Levels above 255 are allowed and saturate.
  Write(c.profileRed, i, Clamp255(float(r) * s * 0.00390625f), add, c);
  Write(c.profileGreen, i, Clamp255(float(g) * s * 0.00390625f), add, c);
  Write(c.profileBlue, i, Clamp255(float(b) * s * 0.00390625f), add, c);
}

// Used when a builder overwrites, so samples left by an earlier, longer profile don't light pixels
// outside the new one. When adding, the builders skip it and the old tail stays.
void ClearFrom(const FlareDrawContext& c, int32_t from) {
  if (from < 0) from = 0;
  for (int32_t i = from; i < c.profileLength; ++i)
    c.profileRed[i] = c.profileGreen[i] = c.profileBlue[i] = 0;
}

}  // namespace

void ProfileSoftDisc(float x, int16_t r, int16_t g, int16_t b, uint8_t add,
                     const FlareDrawContext& c) {
  // The floor of 2 pixels gives 8 samples, the length of the soft edge below.
  if (x < 2.0f) x = 2.0f;
  int32_t n = T(4.0f * x);
  if (n > c.profileLength) n = c.profileLength;
  if (!add) ClearFrom(c, n);
  for (int32_t i = 0; i < n; ++i) {
    // Full strength up to the last 8 samples (2 pixels), then down by 32 a sample. With n = 40,
    // sample 32 gets 255, sample 33 gets 223 and sample 39 gets 31.
    float t = float(i) - (float(n) - 8.0f);
    if (t < 0.0f) t = 0.0f;
    if (t > 8.0f) t = 8.0f;
    float s = 255.0f - 32.0f * t;
    if (s < 0.0f) s = 0.0f;
    WriteRGB(c, i, s, r, g, b, add);
  }
}

namespace {
// A profile of 4 x (at least `least`, at most the profile's length) samples falling off over a run
// of `width` (at least 4) samples: full at t 0, none at t width, t from distance(i, L, m).
template <typename Distance>
void ProfileFalloff(float x, float least, int16_t r, int16_t g, int16_t b, uint8_t add,
                    int16_t width, const FlareDrawContext& c, Distance distance) {
  if (x < least) x = least;
  float L = 4.0f * x;
  if (L > float(c.profileLength)) L = float(c.profileLength);
  const int32_t m = width < 4 ? 4 : width;
  // 256 rather than 255 takes the strength to -1 at t = width, which the clamp turns into 0. The
  // minimum width of 4 also keeps a zero or negative width from reaching this division.
  const float slope = 256.0f / float(m);
  // Clearing comes before writing, so a sample that both touch keeps the written value; L may be
  // fractional.
  if (!add) ClearFrom(c, T(L));
  for (int32_t i = 0; float(i) < L; ++i)
    WriteRGB(c, i, Clamp255(255.0f - distance(float(i), L, float(m)) * slope), r, g, b, add);
}
}  // namespace

void ProfileFadedDisc(float x, int16_t r, int16_t g, int16_t b, uint8_t add, int16_t fall,
                      const FlareDrawContext& c) {
  ProfileFalloff(x, 2.0f, r, g, b, add, fall, c, [](float i, float L, float m) {
    // Negative t is the flat inner part. With L = 40 and m = 8, samples up to 32 are full and
    // sample 36 gets 255 - 4 * 32 = 127.
    float t = i - (L - m);
    if (t < 0.0f) t = 0.0f;
    return t;
  });
}

void ProfileRing(float x, int16_t r, int16_t g, int16_t b, uint8_t add, int16_t halfWidth,
                 const FlareDrawContext& c) {
  ProfileFalloff(x, 4.0f, r, g, b, add, halfWidth, c, [](float i, float L, float m) {
    // The peak is m samples inside L and the fall is the same on both sides. With L = 40 and m = 8
    // it is brightest at 32 and dark from 24 inward, so the visible ring is narrower than x
    // suggests.
    float t = FloatAbs(i - (L - m));
    if (t > m) t = m;
    return t;
  });
}

void ProfileRimDisc(float x, int16_t r, int16_t g, int16_t b, const FlareDrawContext& c) {
  if (x < 2.0f) x = 2.0f;
  float e = 4.0f * x - 8.0f;
  if (e > float(c.profileLength)) e = float(c.profileLength);
  if (e < 4.0f) e = 4.0f;
  // The soft disc supplies the two-pixel outer edge and clears the tail. The loop then replaces
  // the flat part before that edge with a rise from dark centre to bright rim, so this call must
  // come first.
  ProfileSoftDisc(x, r, g, b, 0, c);
  const int16_t level[3] = {r, g, b};
  uint8_t* arrays[3] = {c.profileRed, c.profileGreen, c.profileBlue};
  for (int32_t i = 0; float(i) < e; ++i) {
    // q / e is the square of (i + 1) / e: with e = 32, sample 15 gets a quarter of the level and
    // sample 31 all of it.
    float q = float(i + 1) * float(i + 1) / e;
    if (q < 0.0f) q = 0.0f;
    if (q > e) q = e;
    for (int ch = 0; ch < 3; ++ch) {
      float v = float(level[ch]) * q / e;
      // A channel with level 0 still gets 1 here, so the interior is never fully black, unlike in
      // ProfileGlow.
      if (v <= 0.0f) v = 1.0f;
      if (v > 255.0f) v = 255.0f;
      arrays[ch][i] = uint8_t(T(v));
    }
  }
}

void ProfileGlow(float x, int16_t r, int16_t g, int16_t b, uint8_t add, const FlareDrawContext& c) {
  if (x < 2.0f) x = 2.0f;
  float gl = 4.0f * x;
  if (gl > float(c.profileLength)) gl = float(c.profileLength);
  if (gl < 4.0f) gl = 4.0f;
  if (!add) ClearFrom(c, T(gl));
  const int16_t level[3] = {r, g, b};
  uint8_t* arrays[3] = {c.profileRed, c.profileGreen, c.profileBlue};
  const float k = 1.0f / 255.0f;
  for (int32_t i = 0; float(i) < gl; ++i) {
    // The level is scaled by the square of d / gl, the share of the radius still ahead. With gl =
    // 40, sample 19 has d = 20 and a quarter of the level, and the last sample has none.
    const float d = gl - float(i + 1);
    float q = d * d / gl;
    if (q < 0.0f) q = 0.0f;
    if (q > gl) q = gl;
    for (int ch = 0; ch < 3; ++ch) {
      float v = float(level[ch]) * q / gl;
      if (v <= 0.0f) v = 0.0f;
      if (v > 255.0f) v = 255.0f;
      if (add) {
        const float s = float(arrays[ch][i]);
        // The screen blend is computed directly instead of through screenTable, so v keeps its
        // fraction until the end. 100 over 100 gives 255 - 155 * 155 / 255, about 160.8.
        arrays[ch][i] = uint8_t(T(255.0f - (255.0f - s) * (255.0f - v) * k));
      } else {
        arrays[ch][i] = uint8_t(T(v));
      }
    }
  }
}

// FindCurveIndex asks for k from 0 to 4096, and its search relies on entries that fall as k rises.
uint16_t CurveTableEntry(int k);

// Bends a position on the 0 to 4096 scale: it looks up the entry, multiplies it by p / q and
// searches for the index whose entry is closest. A ratio above 1 raises the entry and so lowers
// the index, which darkens. A p or q of zero or less leaves the index as it is, which also keeps
// zero out of the division.
int32_t FindCurveIndex(int32_t idx, int16_t p, int16_t q) {
  if (idx <= 0) return 0;
  if (idx > 4096) idx = 4096;
  if (q <= 0 || p <= 0) return idx;
  // q / 2 rounds to nearest. The sum fits 32 bits even at the extremes: 65535 * 32767 + 16383 is
  // 2147401728.
  const int32_t d = (q / 2 + int32_t(CurveTableEntry(idx)) * p) / q;
  if (d >= 65536) return 0;
  const int32_t du = uint16_t(uint32_t(d));
  if (du >= 60495) return 1;
  if (du <= 1) return 4096;
  // Entries before lo are too large and those after hi too small, so the target stays between them
  // until they are neighbours.
  int32_t lo = 0, hi = 4096;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t v = CurveTableEntry(mid);
    if (du > v)
      hi = mid;
    else if (du < v)
      lo = mid;
    else
      return mid;
  }
  // A tie goes to hi: between entries 1000 and 900, a target of 950 takes the 900.
  return int32_t(CurveTableEntry(lo)) - du < du - int32_t(CurveTableEntry(hi)) ? lo : hi;
}

int32_t CurveLevel(int32_t v, int16_t p, int16_t q) {
  // Maps 0 to 255 onto 0 to 4096, rounded: 128 becomes 2056 and 255 becomes 4096. The return line
  // scales back, with 2048 as the rounding half.
  const int32_t idx = (v * 4096 + 127) / 255;
  const int32_t k = FindCurveIndex(idx, p, q);
  return (MulShort(int16_t(k), 255) + 2048) >> 12;
}

void ProfileBand(float a, float b, float cf, float d, int16_t r, int16_t g, int16_t bl, uint8_t add,
                 const FlareDrawContext& c, int16_t p, int16_t q) {
  // The widths come in pixels and become sample runs from the centre outward: hole d, rise a, flat
  // b, fall cf. Runs of 20, 8, 12 and 16 samples put the borders p0 to p3 at 20, 28, 40 and 56.
  int32_t inner = T16(4.0f * d);
  if (inner < 0) inner = 0;
  int32_t fall = T16(4.0f * cf);
  if (fall < 4) fall = 4;
  int32_t flat = T16(4.0f * b);
  if (flat < 0) flat = 0;
  int32_t rise = T16(4.0f * a);
  if (rise < 0) rise = 0;
  // A band around a hole needs some inner edge; without a hole the rise may be 0 and the centre
  // starts at full level.
  if (rise < 4 && inner > 0) rise = 4;
  const int32_t p0 = inner, p1 = p0 + rise, p2 = p1 + flat, p3 = p2 + fall;
  const int32_t P = c.profileLength;
  // Clears from 0, not from p3, because nothing below writes the samples inside the hole.
  if (!add) ClearFrom(c, 0);
  const int16_t level[3] = {r, g, bl};
  uint8_t* arrays[3] = {c.profileRed, c.profileGreen, c.profileBlue};
  auto curve = [&](int32_t i, float t) {
    if (i < 0 || i >= P) return;
    const float f = float(FindCurveIndex(T(4096.0f * t), p, q)) * (1.0f / 4096.0f);
    for (int ch = 0; ch < 3; ++ch)
      Write(arrays[ch], i, Clamp255(float(T(float(level[ch]) * f))), add, c);
  };
  if (rise > 0) {
    const float step = 1.0f / float(rise);
    for (int32_t i = p0; i < p1 && i < P; ++i) {
      float t = float(i - p0) * step;
      if (t > 1.0f) t = 1.0f;
      curve(i, t);
    }
  }
  if (flat > 0) {
    for (int32_t i = p1; i < p2 && i < P; ++i)
      for (int ch = 0; ch < 3; ++ch) Write(arrays[ch], i, Clamp255(float(level[ch])), add, c);
  }
  const float step = 1.0f / float(fall);
  // The fall starts at exactly 1 and ends one step above 0: with fall = 16 the last sample has t =
  // 1/16. The rise is the mirror case, starting at 0 and leaving 1 to the sample at p1.
  for (int32_t i = p2; i < p3 && i < P; ++i) {
    float t = 1.0f - float(i - p2) * step;
    if (t > 1.0f) t = 1.0f;
    curve(i, t);
  }
}

void BlurProfile(int16_t r, float x, const FlareDrawContext& c) {
  // r counts samples in the averaging window but pixels in the length below, so the blurred
  // stretch reaches 4 * r samples past x.
  if (r < 1) return;
  const int32_t P = c.profileLength;
  int32_t n = T((float(r) + x) * 4.0f);
  if (n > P) n = P;
  if (n <= 0) return;
  uint8_t* arrays[3] = {c.profileRed, c.profileGreen, c.profileBlue};
  for (int ch = 0; ch < 3; ++ch) {
    const uint8_t* a = arrays[ch];
    // The window i - r .. i + r - 1 within 0 .. P - 1, slid along: its sum of bytes is exact.
    int32_t sum = 0, lo = 0, hi = 0;  // the window is [lo, hi)
    for (int32_t i = 0; i < n; ++i) {
      // Near the ends the window is cut and the sum is divided by what remains, so the centre
      // isn't darkened. With r = 4, sample 0 averages 0 to 3 and sample 10 averages 6 to 13.
      int32_t wlo = i - r, whi = i + r;
      if (wlo < 0) wlo = 0;
      if (whi > P) whi = P;
      while (hi < whi) sum += a[hi++];
      while (lo < wlo) sum -= a[lo++];
      const int32_t count = hi - lo;
      c.profileScratch[i] = uint8_t(count > 0 ? T(float(sum) / float(count)) : 0);
    }
    // Copied back only when the channel is done: the running sum must subtract the same bytes it
    // added, which writing in place would have changed.
    MemCopy(c.profileScratch, arrays[ch], size_t(n));
  }
}

void ApplyProfileCurve(int16_t p, int16_t q, const FlareDrawContext& c) {
  // Each byte value goes through the curve search once, instead of three searches per sample.
  uint8_t table[256];
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t l = CurveLevel(v, p, q);
    table[v] = uint8_t(l < 0 ? 0 : l > 255 ? 255 : l);
  }
  for (int32_t i = 0; i < c.profileLength; ++i) {
    c.profileRed[i] = table[c.profileRed[i]];
    c.profileGreen[i] = table[c.profileGreen[i]];
    c.profileBlue[i] = table[c.profileBlue[i]];
  }
}

// ---- Sweepers -------------------------------------------------------------------------------

namespace {

inline void AddProfile(const FlareDrawContext& c, int32_t col, int32_t row, int32_t d) {
  if (d < 0 || d >= c.profileLength) return;
  AddLight(c, col, row, c.profileRed[d], c.profileGreen[d], c.profileBlue[d]);
}

inline void AddProfileScaled(const FlareDrawContext& c, int32_t col, int32_t row, int32_t d,
                             int32_t w) {
  if (d < 0 || d >= c.profileLength) return;
  auto s = [w](int32_t v) {
    // The weight is in 256ths: a sample of 200 at weight 128 adds 100.
    const int32_t a = (w * v) / 256;
    return a < 0 ? 0 : a > 255 ? 255 : a;
  };
  AddLight(c, col, row, s(c.profileRed[d]), s(c.profileGreen[d]), s(c.profileBlue[d]));
}

void SweepDisc(float x, float y, float r, float wide, const FlareDrawContext& c) {
  int32_t x0 = T(x - wide * r), x1 = T(wide * r + x), y0 = T(y - r), y1 = T(y + r);
  if (x0 < c.clipLeft) x0 = c.clipLeft;
  if (y0 < c.clipTop) y0 = c.clipTop;
  if (x1 > c.clipRight) x1 = c.clipRight;
  if (y1 > c.clipBottom) y1 = c.clipBottom;
  if (x1 <= x0 || y1 <= y0) return;
  const float unit = 4.0f / wide;
  // Samples per column, which must equal unit. That holds for a wide of 1 or 2, the values the two
  // callers pass.
  const int32_t stepI = wide == 2.0f ? 2 : 4;
  // Measured from the box corner after clipping, so cutting the box doesn't move the centre.
  const float fx = (x - float(x0)) * unit, fy = (y - float(y0)) * 4.0f;
  for (int32_t j = 0; y0 + j < y1; ++j) {
    const int32_t dy = T(fy - float(4 * j));
    for (int32_t i = 0; x0 + i < x1; ++i) {
      const int32_t dx = T(fx - float(stepI * i));
      AddProfile(c, x0 + i, y0 + j, ApproxDistance(dx, dy));
    }
  }
}

// The clipped offset range lo .. hi - 1 of a centre at `at` visiting -reach .. reach - 1.
void ClipRange(int32_t at, int32_t reach, int32_t clipLo, int32_t clipHi, int32_t& lo,
               int32_t& hi) {
  // Offsets are relative to the centre. For at = 10, reach = 20 and a clip of 0 to 100 they run
  // from -10 to 19. A centre far outside gives lo >= hi, which SetUpEllipse tests for.
  lo = -reach;
  hi = reach;
  if (at + lo < clipLo) lo = clipLo - at;
  if (at + hi > clipHi) hi = clipHi - at;
}

// Largest radius a sweeper takes: offsets stay within what 32-bit indices and a 16-bit frame
// can use.
constexpr float kMaxSweepRadius = 60000.0f;

struct EllipseSetup {
  // R is the reach in pixels before any anamorphic doubling, ix and iy the whole-pixel centre, and
  // fx and fy the correction back to the exact one. The Lo and Hi offsets are half-open.
  int32_t R, ix, iy;
  float fx, fy, sa, ca;
  int32_t iLo, iHi, jLo, jHi;
};

bool SetUpEllipse(const FlareDrawContext& c, float x, float y, float radius, float angle,
                  uint8_t anamorphic, EllipseSetup& s) {
  // Written as a negated test so that a NaN radius is refused as well.
  if (!(radius <= kMaxSweepRadius)) return false;
  s.R = T(1.5f * radius);
  s.ix = T(x);
  s.iy = T(y);
  s.fx = float(s.ix) - x;
  s.fy = float(s.iy) - y;
  // The factor is -1 / 57.2, close to degrees to radians with the turn reversed: 90 gives about
  // -1.573.
  const float a = float(double(angle) * -0.01748251748251748);
  s.sa = SinF(a);
  s.ca = CosF(a);
  ClipRange(s.ix, anamorphic ? 2 * s.R : s.R, c.clipLeft, c.clipRight, s.iLo, s.iHi);
  ClipRange(s.iy, s.R, c.clipTop, c.clipBottom, s.jLo, s.jHi);
  // False means no pixel is visible. Past this point both ranges hold at least one offset, so the
  // callers' array sizes are positive.
  return s.iLo < s.iHi && s.jLo < s.jHi;
}

// The ellipse's column terms (sine and cosine parts, columns half as wide when anamorphic) and
// row terms (sine part), in the block laid out as CS, CC, RS.
void EllipseTerms(const EllipseSetup& s, uint8_t anamorphic, float* CS, float* CC, float* RS) {
  const int32_t ni = s.iHi - s.iLo, nj = s.jHi - s.jLo;
  const float h = anamorphic ? 2.0f : 4.0f;
  for (int32_t k = 0; k < ni; ++k) {
    CS[k] = (float(k + s.iLo) + s.fx) * h * s.sa;
    CC[k] = (float(k + s.iLo) + s.fx) * h * s.ca;
  }
  for (int32_t k = 0; k < nj; ++k) RS[k] = (float(k + s.jLo) + s.fy) * 4.0f * s.sa;
}

}  // namespace

// The radius only sizes the box, with two pixels of margin; the brightness and the visible edge
// come from the profile.
void DrawProfileDisc(float x, float y, float radius, const FlareDrawContext& c) {
  SweepDisc(x, y, radius + 2.0f, 1.0f, c);
}

void DrawProfileDiscWide(float x, float y, float radius, const FlareDrawContext& c) {
  SweepDisc(x, y, radius + 2.0f, 2.0f, c);
}

void DrawProfileEllipse(const FlareDrawContext& c, float x, float y, float radius, float aspect,
                        float angle, uint8_t anamorphic) {
  if (radius < 4.0f) radius = 4.0f;
  EllipseSetup s;
  if (!SetUpEllipse(c, x, y, radius, angle, anamorphic, s)) return;
  const int32_t ni = s.iHi - s.iLo, nj = s.jHi - s.jLo;
  // One block holds three arrays in the order EllipseTerms fills them: ni, ni and nj floats.
  float* block = static_cast<float*>(MemAllocZeroed(size_t(2 * ni + nj) * sizeof(float)));
  if (!block) return;
  float *CS = block, *CC = block + ni, *RS = block + 2 * ni;
  EllipseTerms(s, anamorphic, CS, CC, RS);
  for (int32_t j = 0; j < nj; ++j) {
    const float rowv = (float(j + s.jLo) + s.fy) * 4.0f * s.ca;
    for (int32_t i = 0; i < ni; ++i) {
      // u and v are the pixel's offset turned by the angle, in samples. Dividing v by the aspect
      // stretches the shape along that axis: at 2 a sample is met twice as far out. The aspect
      // must not be 0.
      const float u = CC[i] - RS[j];
      const float v = (rowv + CS[i]) / aspect;
      AddProfile(c, s.ix + s.iLo + i, s.iy + s.jLo + j, ApproxDistance(T(u), T(v)));
    }
  }
  MemFree(block);
}

void DrawProfileEllipseFaded(const FlareDrawContext& c, float x, float y, float radius,
                             float aspect, float angle, float fade, float fadeStart,
                             uint8_t anamorphic) {
  if (radius < 4.0f) radius = 4.0f;
  EllipseSetup s;
  if (!SetUpEllipse(c, x, y, radius, angle, anamorphic, s)) return;
  const int32_t ni = s.iHi - s.iLo, nj = s.jHi - s.jLo, R = s.R;
  float* block = static_cast<float*>(MemAllocZeroed(size_t(2 * ni + nj) * sizeof(float)));
  int16_t* weights = static_cast<int16_t*>(MemAllocZeroed(size_t(4 * R + 1) * sizeof(int16_t)));
  if (!block || !weights) {
    MemFree(block);
    MemFree(weights);
    return;
  }
  float *CS = block, *CC = block + ni, *RS = block + 2 * ni;
  EllipseTerms(s, anamorphic, CS, CC, RS);
  bool reversed = false;
  if (fade < 0.0f) {
    fade = -fade;
    reversed = true;
  }
  // A start of 1 would make the divisor 1 - fadeStart zero.
  if (fadeStart == 1.0f) fadeStart = 0.0f;
  int16_t* W = weights + 2 * R;  // W[k] for k = -2R .. 2R - 1
  for (int32_t k = -2 * R; k < 2 * R; ++k) {
    float t = float(2 * R + k) / (float(R) * 4.0f);
    if (reversed) t = 1.0f - t;
    // No fade until t passes fadeStart, then a straight climb to `fade` at t = 1. With fadeStart =
    // 0.5 and fade = 1, t = 0.75 gives w = 0.5, about half the light. Before the start w is
    // negative and the clamp holds the weight at 255.
    const float w = (t - fadeStart) * (1.0f / (1.0f - fadeStart)) * fade;
    const int32_t v = T(255.0f - 255.0f * w);
    W[k] = int16_t(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  for (int32_t j = 0; j < nj; ++j) {
    const float rowv = (float(j + s.jLo) + s.fy) * 4.0f * s.ca;
    for (int32_t i = 0; i < ni; ++i) {
      const float va = rowv + CS[i];
      // The weight follows the offset before the aspect division, so the fade doesn't stretch with
      // the ellipse. Offsets beyond the table use the weights at its ends.
      int32_t n = T(va);
      if (n < -2 * R) n = -2 * R;
      if (n >= 2 * R) n = 2 * R - 2;
      if (n < -2 * R) n = -2 * R;  // R = 0 leaves a single entry
      const float u = CC[i] - RS[j];
      AddProfileScaled(c, s.ix + s.iLo + i, s.iy + s.jLo + j, ApproxDistance(T(u), T(va / aspect)),
                       W[n]);
    }
  }
  MemFree(block);
  MemFree(weights);
}

void DrawProfileCaustic(const FlareDrawContext& c, float x, float y, float radius, float bend,
                        float bow, float angle, float modulation, float pinch, uint8_t anamorphic) {
  if (radius < 4.0f) radius = 4.0f;
  EllipseSetup s;
  if (!SetUpEllipse(c, x, y, radius, angle, anamorphic, s)) return;
  // The tables cover k from -495 to 499 in steps of 0.004, so about -2 to 2 radii.
  constexpr int32_t kLo = -495, kN = 995;
  const int32_t ni = s.iHi - s.iLo, nj = s.jHi - s.jLo;
  int16_t* G = static_cast<int16_t*>(MemAllocZeroed(size_t(kN) * sizeof(int16_t)));
  float* block =
      static_cast<float*>(MemAllocZeroed(size_t(3 * kN + 2 * ni + 2 * nj) * sizeof(float)));
  if (!G || !block) {
    MemFree(G);
    MemFree(block);
    return;
  }
  float *BOW = block, *BEND = block + kN, *PINCH = block + 2 * kN;
  float *CS = block + 3 * kN, *CC = CS + ni, *RS = CC + ni, *RC = RS + nj;
  for (int32_t i = 0; i < kN; ++i) {
    const int32_t k = i + kLo;
    // phi runs from 0 at one radius before the centre, through a quarter turn at the centre, to a
    // half turn one radius after it. So BOW is strongest in the middle, while BEND is 0 there and
    // at both ends.
    const float phi = (float(k) * 0.004f + 1.0f) * 0.5f * 3.141592f;
    const float sn = SinF(phi);
    BOW[i] = sn * bow;
    BEND[i] = -bend * sn * sn * CosF(phi);
    const float q = float(k) * 0.004f;
    // A pinch of 0 gives 1 and leaves v alone; a pinch of 1 gives 1.44 at the centre and 4.84 at
    // one radius.
    PINCH[i] = (q * q + 1.2f) * (q * q + 1.2f) * pinch + (1.0f - pinch);
    const float s2 = SinF(2.0f * phi);
    const float m = modulation * s2 * s2;
    // Modulation dims the middle and the ends: at 0.4 the centre weight is 153, while half a
    // radius away it is back at 255.
    G[i] = int16_t(T((1.0f - modulation) * 255.0f + 255.0f * FloatAbs(m)));
  }
  const float h = anamorphic ? 0.5f : 1.0f;
  for (int32_t k = 0; k < ni; ++k) {
    // Dividing by the radius makes 1 the rim, so the tables and the profile index don't depend on
    // the size drawn.
    const float f = (float(k + s.iLo) + s.fx) / radius;
    CS[k] = f * s.sa * h;
    CC[k] = f * s.ca * h;
  }
  for (int32_t k = 0; k < nj; ++k) {
    const float f = (float(k + s.jLo) + s.fy) / radius;
    RS[k] = f * s.sa;
    RC[k] = f * s.ca;
  }
  auto index = [](float v) {
    // 250 steps per radius matches the tables' 0.004; subtracting kLo turns -495 into array index
    // 0.
    int32_t n = T(250.0f * v);
    return (n < -495 ? -495 : n > 499 ? 499 : n) - kLo;
  };
  for (int32_t j = 0; j < nj; ++j) {
    for (int32_t i = 0; i < ni; ++i) {
      float u = CC[i] + RS[j];
      float v = RC[j] - CS[i];
      v = v - BOW[index(v)];
      // Taken before u is bent, so pinch, bend and weight all belong to the same undistorted
      // position.
      const int32_t nu = index(u);
      v = v * PINCH[nu];
      u = u + BEND[nu];
      // The profile is read at 255 samples per radius here, not four per pixel, so it has to be
      // built for a radius of about 64 pixels whatever size is drawn. Distances past 512 all share
      // that sample, if the profile reaches so far.
      int32_t d = ApproxDistance(T(255.0f * u), T(255.0f * v));
      if (d > 512) d = 512;
      AddProfileScaled(c, s.ix + s.iLo + i, s.iy + s.jLo + j, d, G[nu]);
    }
  }
  MemFree(G);
  MemFree(block);
}

}  // namespace flare
