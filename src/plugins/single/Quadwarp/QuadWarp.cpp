/*
 * Warps a rectangle of pixels onto a four-cornered shape, or pulls such a shape back into a
 * rectangle. The forward warp works in passes over shared buffers: it repairs the corners, derives
 * a weight for each, records where the edges cross eight sub-scanlines per output row, turns those
 * crossings into spans of source points, samples each row, and finally sets edge alpha from
 * coverage. The crossings must be complete before a span is filled, and the coverage pass needs
 * the sampled colours. The inverse warp needs no buffers, since it interpolates a source position
 * directly for each output pixel. A separate setup step sizes the output frame around the corners.
 */
#include "plugins/single/Quadwarp/QuadWarp.h"

#include <cstring>
#include <vector>

namespace quadwarp {

namespace {

struct Vec {
  double x, y;
};
Vec operator-(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y}; }
Vec operator*(double s, Vec a) { return Vec{s * a.x, s * a.y}; }
// Positive when b lies clockwise from a on screen, as y grows downward: right (1, 0) then down (0,
// 1) gives 1.
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The index is that of the corner's x; its y is the next element.
Vec Get(const Corners& c, int i) { return Vec{c.v[i], c.v[i + 1]}; }
void Put(Corners& c, int i, Vec p) { c.v[i] = p.x, c.v[i + 1] = p.y; }
Vec Mid(Vec a, Vec b) { return Vec{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }

// One edge crossing of a sub-scanline: x and the homogeneous source coordinates there.
struct Crossing {
  // The products uw and vw and the w itself change linearly across the output while the source
  // coordinates do not, so these are interpolated and divided by w at each pixel.
  double x, uw, vw, w;
};
struct SubScanline {
  // Entries are kept in ascending x, so 0 and 1 bound the first span and 2 and 3 the second.
  int32_t count;
  Crossing c[4];
};

// A span entry: the source point of an output pixel; x -1 marks no source.
struct SourcePoint {
  double x, y;
};

const PF_Pixel& Pixel(const PF_EffectWorld& w, int32_t x, int32_t y) {
  return *reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(w.data) +
                                            intptr_t(y) * w.rowbytes + intptr_t(x) * 4);
}
PF_Pixel& OutPixel(PF_EffectWorld& w, int32_t x, int32_t y) {
  return *reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(w.data) +
                                      intptr_t(y) * w.rowbytes + intptr_t(x) * 4);
}

// The source rectangle, kept inside the input world so no sample can fall outside its pixels.
struct Source {
  const PF_EffectWorld* world;
  // R and B are exclusive, so the last usable pixel is R - 1, B - 1.
  int32_t L, T, R, B;
};

Source SourceOf(const PF_EffectWorld* input) {
  const PF_Rect& e = input->extent_hint;
  // An inverted extent becomes an empty one before limiting. An extent of -10 to 200 in a world
  // 100 wide becomes 0 to 100.
  Source s{input, e.left, e.top, e.right > e.left ? e.right : e.left,
           e.bottom > e.top ? e.bottom : e.top};
  auto limit = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  s.L = limit(s.L, input->width), s.R = limit(s.R, input->width);
  s.T = limit(s.T, input->height), s.B = limit(s.B, input->height);
  return s;
}

int32_t Channel(const PF_Pixel& p, int c) {
  switch (c) {
    case 0:
      return p.alpha;
    case 1:
      return p.red;
    case 2:
      return p.green;
    default:
      return p.blue;
  }
}
void SetChannel(PF_Pixel& p, int c, int32_t v) {
  // Clamping is needed because the cubic's negative weights can push a result below 0 or above 255
  // near sharp edges.
  const uint8_t b = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  switch (c) {
    case 0:
      p.alpha = b;
      break;
    case 1:
      p.red = b;
      break;
    case 2:
      p.green = b;
      break;
    default:
      p.blue = b;
      break;
  }
}

// Floor division by 256 of a possibly negative product.
int32_t FloorDiv256(int32_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// Samples a 4x4 neighbourhood around a point that must already lie inside the source rectangle.
// Each row is weighted and rounded to a whole value first, then the four rows are combined the
// same way.
PF_Pixel Cubic(const Source& s, const CubicWeights& cw, double x, double y) {
  // Positions keep 8 fractional bits, which index the weight table: x = 10.75 gives X = 2752,
  // pixel 10 and fraction 192.
  const int32_t X = int32_t(x * 256.0), Y = int32_t(y * 256.0);
  const int32_t ix = X >> 8, iy = Y >> 8, px = X & 255, py = Y & 255;
  int32_t rows[4], cols[4];
  // Neighbours beyond the rectangle repeat the nearest pixel inside it.
  rows[0] = iy > s.T ? iy - 1 : iy;
  rows[1] = iy;
  rows[2] = iy < s.B - 1 ? iy + 1 : iy;
  rows[3] = iy < s.B - 2 ? iy + 2 : rows[2];
  cols[0] = ix > s.L ? ix - 1 : ix;
  cols[1] = ix;
  cols[2] = ix < s.R - 1 ? ix + 1 : ix;
  cols[3] = ix < s.R - 2 ? ix + 2 : cols[2];
  PF_Pixel out{};
  for (int c = 0; c < 4; ++c) {
    int64_t column = 0;
    for (int r = 0; r < 4; ++r) {
      int64_t row = 0;
      for (int k = 0; k < 4; ++k)
        row += int64_t(Channel(Pixel(*s.world, cols[k], rows[r]), c)) * cw.w[k][px];
      column += ((row + 32768) >> 16) * cw.w[r][py];
    }
    // The truncated weights sum to within 2 of 65536, an error of at most 510 for a value of 255,
    // so rounding by 32768 returns a flat colour unchanged.
    SetChannel(out, c, int32_t((column + 32768) >> 16));
  }
  return out;
}

// Averages four bilinear samples over the patch between a pixel's source point a, its right
// neighbour b, the one below c and the diagonal d. Steps of 0 and 0.5 stop short of the far side,
// where the next pixel's patch begins: with a.x = 10 and b.x = 13 they fall at 10 and 11.5.
PF_Pixel Bilinear2x2(const Source& s, SourcePoint a, SourcePoint b, SourcePoint c, SourcePoint d) {
  int32_t sum[4] = {0, 0, 0, 0};
  for (double r : {0.0, 0.5}) {
    const double sx = a.x + r * (c.x - a.x), sy = a.y + r * (c.y - a.y);
    const double ex = b.x + r * (d.x - b.x), ey = b.y + r * (d.y - b.y);
    for (double q : {0.0, 0.5}) {
      const double x = sx + q * (ex - sx), y = sy + q * (ey - sy);
      const int32_t X = int32_t(x * 256.0), Y = int32_t(y * 256.0);
      const int32_t ix = X >> 8, iy = Y >> 8, fx = X & 255, fy = Y & 255;
      // At the last column or row the pixel is paired with itself.
      const int32_t rx = ix >= s.R - 1 ? ix : ix + 1, by = iy >= s.B - 1 ? iy : iy + 1;
      const PF_Pixel &p00 = Pixel(*s.world, ix, iy), &p10 = Pixel(*s.world, rx, iy);
      const PF_Pixel &p01 = Pixel(*s.world, ix, by), &p11 = Pixel(*s.world, rx, by);
      for (int ch = 0; ch < 4; ++ch) {
        const int32_t top =
            Channel(p00, ch) + FloorDiv256(fx * (Channel(p10, ch) - Channel(p00, ch)));
        const int32_t bottom =
            Channel(p01, ch) + FloorDiv256(fx * (Channel(p11, ch) - Channel(p01, ch)));
        sum[ch] += top + FloorDiv256(fy * (bottom - top));
      }
    }
  }
  PF_Pixel out{};
  for (int ch = 0; ch < 4; ++ch) SetChannel(out, ch, sum[ch] >> 2);
  return out;
}

// Takes sixteen samples over the same kind of patch, each the pixel under the point without
// interpolation, since a large patch is smoothed by the averaging itself.
PF_Pixel Box4x4(const Source& s, SourcePoint a, SourcePoint b, SourcePoint c, SourcePoint d) {
  int32_t sum[4] = {0, 0, 0, 0};
  for (double r : {0.0, 0.25, 0.5, 0.75}) {
    const double sx = a.x + r * (c.x - a.x), sy = a.y + r * (c.y - a.y);
    const double ex = b.x + r * (d.x - b.x), ey = b.y + r * (d.y - b.y);
    for (double q : {0.0, 0.25, 0.5, 0.75}) {
      const PF_Pixel& p = Pixel(*s.world, int32_t(sx + q * (ex - sx)), int32_t(sy + q * (ey - sy)));
      for (int ch = 0; ch < 4; ++ch) sum[ch] += Channel(p, ch);
    }
  }
  PF_Pixel out{};
  for (int ch = 0; ch < 4; ++ch) SetChannel(out, ch, sum[ch] >> 4);
  return out;
}

// The forward warp's working state for one render.
class Warper {
 public:
  Warper(PF_InData* in_data, const Source& src, PF_EffectWorld* output, const Corners& c,
         double perspective, bool draft)
      : mIn(in_data),
        mSrc(src),
        mOut(output),
        mC(c),
        mP(perspective),
        mDraft(draft),
        mW(output->width),
        mH(output->height) {}
  // Every early return from Run relies on this to give both blocks back.
  ~Warper() {
    Release(mCrossingHandle);
    Release(mSpanHandle);
  }

  PF_Err Run();

 private:
  void Release(PF_Handle& h) {
    if (!h) return;
    mIn->utils->host_unlock_handle(h);
    mIn->utils->host_dispose_handle(h);
    h = nullptr;
  }
  // The data pointer is null if either the allocation or the lock fails, so callers test that
  // pointer; the handle is still returned for the destructor to dispose of.
  PF_Handle Allocate(size_t bytes, void** data) {
    PF_Handle h = mIn->utils->host_new_handle(PF_HandleSize(bytes));
    *data = h ? mIn->utils->host_lock_handle(h) : nullptr;
    return h;
  }
  void AddCrossing(int32_t index, const Crossing& x);
  void WalkEdge(Vec a, Vec b, double ua, double ub, double va, double vb, double wa, double wb);
  void FillSpans(int32_t sub, SourcePoint* span);
  void FillSpan(const Crossing& a, const Crossing& b, int32_t sub, SourcePoint* span);
  SourcePoint BilinearPoint(double x, double y) const;
  void SampleSpanRow(const SourcePoint* A, const SourcePoint* B, int32_t row);
  void AddCoverage(int32_t* coverage, double xa, double xb) const;

  PF_InData* mIn;
  Source mSrc;
  PF_EffectWorld* mOut;
  // A private copy, because Run clamps and reshapes the corners.
  Corners mC;
  double mP;
  bool mDraft;
  // The winding reported by MakeQuadConvex; it selects the corner BilinearPoint starts from.
  bool mFlag = true;
  int32_t mW, mH;
  CubicWeights mCubic;
  PF_Handle mCrossingHandle = nullptr, mSpanHandle = nullptr;
  SubScanline* mSubs = nullptr;
  // These two and mCoverage point into the single block behind mSpanHandle and are not released
  // separately.
  SourcePoint *mSpanA = nullptr, *mSpanB = nullptr;
  int32_t* mCoverage = nullptr;
  // Kept as a member so its storage is reused from span to span.
  std::vector<SourcePoint> mTable;
};

// Inserts by ascending x. An index outside the table and a fifth crossing are dropped, which keeps
// writes within bounds.
void Warper::AddCrossing(int32_t index, const Crossing& x) {
  if (index < 0 || index >= mH * 8) return;
  SubScanline& s = mSubs[index];
  if (s.count >= 4) return;
  int32_t at = 0;
  while (at < s.count && s.c[at].x < x.x) ++at;
  for (int32_t i = s.count; i > at; --i) s.c[i] = s.c[i - 1];
  s.c[at] = x;
  ++s.count;
}

// Steps along an edge and records one crossing per sub-scanline. The lower end is excluded in both
// directions, so edges meeting at a corner do not both claim its line: y from 2.5 to 4 fills
// sub-scanlines 20 to 31.
void Warper::WalkEdge(Vec a, Vec b, double ua, double ub, double va, double vb, double wa,
                      double wb) {
  const int32_t sa = int32_t(8.0 * a.y), sb = int32_t(8.0 * b.y);
  // An edge within one sub-scanline adds nothing, and skipping it also avoids dividing by zero
  // below.
  if (sa == sb) return;
  const int32_t n = sb > sa ? sb - sa : sa - sb;
  const int32_t dir = sb > sa ? 1 : -1;
  int32_t sub = sb > sa ? sa : sa - 1;
  Crossing x{a.x, ua * wa, va * wa, wa};
  const Crossing step{(b.x - a.x) / n, (ub * wb - ua * wa) / n, (vb * wb - va * wa) / n,
                      (wb - wa) / n};
  for (int32_t i = 0; i < n; ++i, sub += dir) {
    AddCrossing(sub, x);
    x.x += step.x, x.uw += step.uw, x.vw += step.vw, x.w += step.w;
  }
}

// Inverts the bilinear map O + s*E1 + t*E2 + s*t*X. Eliminating s leaves a quadratic a*t*t + b*t +
// c = 0, with dy measured upward, and s follows from the x equation.
SourcePoint Warper::BilinearPoint(double x, double y) const {
  const Vec TL = Get(mC, kTLx), TR = Get(mC, kTRx), BL = Get(mC, kBLx), BR = Get(mC, kBRx);
  Vec O, E1, E2, X;
  // The root taken below is the right one only if turning from E1 to E2 is positive. For the other
  // winding the shape is described from its right side instead, and s is mirrored back at the end.
  if (mFlag) {
    O = TL, E1 = TR - TL, E2 = BL - TL, X = BR - BL - TR + TL;
  } else {
    O = TR, E1 = TL - TR, E2 = BR - TR, X = BL - BR - TL + TR;
  }
  const double dx = x - O.x, dy = O.y - y;
  const double a = E2.y * X.x - X.y * E2.x;
  const double b = dx * X.y + E2.y * E1.x + dy * X.x - E1.y * E2.x;
  const double c = dx * E1.y + dy * E1.x;
  double t;
  // With parallel left and right sides, as in a rectangle, the equation is linear.
  if (a == 0) {
    t = b == 0 ? 0 : -c / b;
  } else {
    const double D = b * b - 4 * a * c;
    t = D < 0 ? 0 : (mIn->utils->ansi.sqrt(D) - b) / (2 * a);
  }
  const double den = t * X.x + E1.x;
  const double s = den == 0 ? 0 : (dx - t * E2.x) / den;
  const double s2 = mFlag ? s : 1 - s;
  return SourcePoint{mSrc.L + s2 * Max(mSrc.R - mSrc.L, 0), mSrc.T + t * Max(mSrc.B - mSrc.T, 0)};
}

// Writes a source point for each pixel between two crossings, mixing the perspective and bilinear
// mappings by mP. The values of a and b must come from the same sub-scanline.
void Warper::FillSpan(const Crossing& a, const Crossing& b, int32_t sub, SourcePoint* span) {
  int32_t first = int32_t(a.x), last = int32_t(b.x);
  if (first < 0) first = 0;
  if (last > mW - 1) last = mW - 1;
  if (last < first) return;
  const double k = b.x > a.x ? 1.0 / (b.x - a.x) : 0.0;
  const double sw = k * (b.w - a.w), suw = k * (b.uw - a.uw), svw = k * (b.vw - a.vw);
  const double f = a.x - first;
  // Moves the start values back from the crossing to the left edge of its pixel.
  double w = a.w - f * sw, uw = a.uw - f * suw, vw = a.vw - f * svw;
  // Stepping back can take w to zero or below, where the division would fail or flip sign.
  if (w <= 0) w = a.w;
  const int32_t length = last - first + 1;
  const double y = sub / 8.0;
  int32_t n = 0;
  // Solving the quadratic at every pixel is avoided by solving it at n nodes and interpolating
  // linearly. A span of 100 pixels has 12 nodes, and index 50 falls at 50 * 11 / 99 = 5.56,
  // between nodes 5 and 6.
  if (mP < 1.0) {
    n = length / 8;
    if (n < 4) n = 4;
    mTable.resize(size_t(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
      const double x = first + (n > 1 ? double(i) * double(last - first) / double(n - 1) : 0.0);
      mTable[size_t(i)] = BilinearPoint(x, y);
    }
    // The duplicate lets the last pixel read node i + 1 without leaving the table.
    mTable[size_t(n)] = mTable[size_t(n - 1)];
  }
  for (int32_t px = first; px <= last; ++px) {
    SourcePoint persp{uw / w, vw / w};
    w += sw, uw += suw, vw += svw;
    SourcePoint p = persp;
    if (mP < 1.0) {
      const int32_t index = px - first;
      const double t = length > 1 ? double(index) * double(n - 1) / double(length - 1) : 0.0;
      int32_t i = int32_t(t);
      if (i > n - 1) i = n - 1;
      const double frac = t - i;
      const SourcePoint& e0 = mTable[size_t(i)];
      const SourcePoint& e1 = mTable[size_t(i) + 1];
      const SourcePoint bil{e0.x + frac * (e1.x - e0.x), e0.y + frac * (e1.y - e0.y)};
      if (mP <= 0.0)
        p = bil;
      else
        p = SourcePoint{bil.x + mP * (persp.x - bil.x), bil.y + mP * (persp.y - bil.y)};
    }
    // Holding points to the last pixel keeps later truncation inside the source, and for a
    // non-empty source it also keeps x from looking like the -1 marker.
    p.x = p.x < mSrc.L ? mSrc.L : p.x > mSrc.R - 1 ? mSrc.R - 1 : p.x;
    p.y = p.y < mSrc.T ? mSrc.T : p.y > mSrc.B - 1 ? mSrc.B - 1 : p.y;
    span[px] = p;
  }
}

void Warper::FillSpans(int32_t sub, SourcePoint* span) {
  // The buffers are swapped between rows, so old points must be erased first.
  for (int32_t x = 0; x < mW; ++x) span[x] = SourcePoint{-1.0, 0.0};
  if (sub < 0 || sub >= mH * 8) return;
  const SubScanline& s = mSubs[sub];
  if (s.count >= 2) FillSpan(s.c[0], s.c[1], sub, span);
  if (s.count == 4) FillSpan(s.c[2], s.c[3], sub, span);
}

// Chooses a filter from how far apart the source points of neighbouring pixels lie. A is the row
// being drawn and B the one below it; a missing neighbour is replaced by a nearer point.
void Warper::SampleSpanRow(const SourcePoint* A, const SourcePoint* B, int32_t row) {
  for (int32_t x = 0; x < mW; ++x) {
    const SourcePoint a = A[x];
    PF_Pixel& out = OutPixel(*mOut, x, row);
    if (a.x < 0) {
      out = PF_Pixel{0, 0, 0, 0};
      continue;
    }
    if (mDraft) {
      out = Pixel(*mSrc.world, int32_t(a.x), int32_t(a.y));
      continue;
    }
    const bool right = x + 1 < mW;
    const SourcePoint b = right && A[x + 1].x >= 0 ? A[x + 1] : a;
    const bool cFromB = B[x].x >= 0;
    const SourcePoint c = cFromB ? B[x] : a;
    const SourcePoint* cArray = cFromB ? B : A;
    const SourcePoint d = right && cArray[x + 1].x >= 0 ? cArray[x + 1] : c;
    const double ex = Max(Max(a.x, b.x), Max(c.x, d.x)) - Min(Min(a.x, b.x), Min(c.x, d.x));
    const double ey = Max(Max(a.y, b.y), Max(c.y, d.y)) - Min(Min(a.y, b.y), Min(c.y, d.y));
    // Neighbours under 2 source pixels apart mean little or no shrinking, so one cubic sample is
    // enough; a shrink to a third gives a spread of about 3 and uses the 2x2 average.
    if (ex < 2 && ey < 2)
      out = Cubic(mSrc, mCubic, a.x, a.y);
    else if (ex < 5 && ey < 5)
      out = Bilinear2x2(mSrc, a, b, c, d);
    else
      out = Box4x4(mSrc, a, b, c, d);
  }
}

// Adds 32 for a pixel fully crossed by one sub-scanline, so eight of them make 256. A span from
// 2.25 to 4.5 adds 24, 32 and 16 to pixels 2, 3 and 4.
void Warper::AddCoverage(int32_t* coverage, double xa, double xb) const {
  const double start = Max(xa, 0.0), end = Min(xb, double(mW));
  if (!(end > start)) return;
  int32_t i = int32_t(start);
  if (end <= i + 1) {
    coverage[i] = int32_t((end - start) * 32 + coverage[i]);
    return;
  }
  coverage[i] = int32_t((i + 1 - start) * 32 + coverage[i]);
  for (++i; i + 1 <= end; ++i) coverage[i] += 32;
  // The bound matters when the span ends exactly at the right border, where i has reached mW.
  if (i < mW && end > i) coverage[i] = int32_t((end - i) * 32 + coverage[i]);
}

PF_Err Warper::Run() {
  if (mW <= 0 || mH <= 0) return PF_Err_NONE;
  const size_t spanEntries = size_t(mW > 8 ? mW : 8);
  void* crossings = nullptr;
  void* spans = nullptr;
  mCrossingHandle = Allocate(sizeof(SubScanline) * size_t(mH) * 8, &crossings);
  if (!crossings) return PF_Err_OUT_OF_MEMORY;
  // The arrays of doubles come before the integers so that both stay aligned within the one block.
  mSpanHandle = Allocate(spanEntries * (2 * sizeof(SourcePoint) + sizeof(int32_t)), &spans);
  if (!spans) return PF_Err_OUT_OF_MEMORY;
  mSubs = static_cast<SubScanline*>(crossings);
  // AddCrossing counts up from what it finds, so the counts have to start at zero.
  std::memset(mSubs, 0, sizeof(SubScanline) * size_t(mH) * 8);
  mSpanA = static_cast<SourcePoint*>(spans);
  mSpanB = mSpanA + spanEntries;
  mCoverage = reinterpret_cast<int32_t*>(mSpanB + spanEntries);
  BuildCubicWeights(mCubic);

  // Limiting y to mH keeps the edge walk within the mH * 8 sub-scanlines. It comes before the
  // convexity repair because moving corners can dent the shape.
  for (int i = 0; i < 8; i += 2) {
    mC.v[i] = mC.v[i] < 0 ? 0 : mC.v[i] > mW ? mW : mC.v[i];
    mC.v[i + 1] = mC.v[i + 1] < 0 ? 0 : mC.v[i + 1] > mH ? mH : mC.v[i + 1];
  }
  mFlag = MakeQuadConvex(mC);
  // Must follow the repair, as the weights depend on the final corner positions.
  const CornerWeights w = PerspectiveWeights(mIn, mC);
  const Vec TL = Get(mC, kTLx), TR = Get(mC, kTRx), BL = Get(mC, kBLx), BR = Get(mC, kBRx);
  const double L = mSrc.L, T = mSrc.T, R = mSrc.R, B = mSrc.B;
  WalkEdge(TL, TR, L, R, T, T, w.tl, w.tr);
  WalkEdge(BL, BR, L, R, B, B, w.bl, w.br);
  WalkEdge(TL, BL, L, L, T, B, w.tl, w.bl);
  WalkEdge(TR, BR, R, R, T, B, w.tr, w.br);

  SourcePoint* spanA = mSpanA;
  SourcePoint* spanB = mSpanB;
  FillSpans(0, spanA);
  for (int32_t i = 0; i < mH; ++i) {
    // Each row is sampled at its top sub-scanline, 8 * i. The last row has none below and is
    // paired with itself; swapping the buffers means each line is filled once.
    const SourcePoint* below = spanA;
    if (i < mH - 1) {
      FillSpans(8 * (i + 1), spanB);
      below = spanB;
    }
    SampleSpanRow(spanA, below, i);
    // A nonzero result from the host ends the render at once.
    if (const PF_Err err = mIn->inter.progress(mIn->effect_ref, i, mH)) return err;
    if (i < mH - 1) {
      SourcePoint* t = spanA;
      spanA = spanB;
      spanB = t;
    }
  }

  // A separate pass, because an edge pixel may borrow the row below, which must be sampled but not
  // yet have its alpha scaled. Draft output keeps hard edges.
  if (!mDraft) {
    for (int32_t i = 0; i < mH; ++i) {
      std::memset(mCoverage, 0, sizeof(int32_t) * size_t(mW));
      for (int32_t k = 0; k < 8; ++k) {
        const SubScanline& s = mSubs[8 * i + k];
        if (s.count >= 2) AddCoverage(mCoverage, s.c[0].x, s.c[1].x);
        if (s.count == 4) AddCoverage(mCoverage, s.c[2].x, s.c[3].x);
      }
      for (int32_t x = 0; x < mW; ++x) {
        const int32_t c = mCoverage[x];
        PF_Pixel& p = OutPixel(*mOut, x, i);
        if (c == 0) {
          p.alpha = 0;
          continue;
        }
        // An edge pixel whose own sample missed takes its colour from below.
        if (p.alpha == 0) p = OutPixel(*mOut, x, i + 1 < mH ? i + 1 : i);
        // An opaque pixel takes the coverage itself, so 128 gives 128; otherwise alpha is scaled,
        // 100 at half coverage giving 50.
        if (c < 256) p.alpha = uint8_t(p.alpha == 255 ? c : p.alpha * c / 256);
      }
    }
  }
  return PF_Err_NONE;
}

}  // namespace

// Each cross product is the turn at the corner after the one it is named for, going TL, TR, BR,
// BL; a convex shape has four of equal sign. A corner turning the other way moves to the midpoint
// of its neighbours, flattening the shape to a triangle. With TL (0, 0), TR (100, 0), BL (0, 100)
// and BR (20, 20), only cTR is negative and BR moves to (50, 50). The result is true for clockwise
// winding on screen.
bool MakeQuadConvex(Corners& c) {
  const Vec TL = Get(c, kTLx), TR = Get(c, kTRx), BL = Get(c, kBLx), BR = Get(c, kBRx);
  const double cTL = Cross(TR - TL, BR - TL), cTR = Cross(BR - TR, BL - TR);
  const double cBR = Cross(BL - BR, TL - BR), cBL = Cross(TL - BL, TR - BL);
  bool flag = cTL >= 0;
  if (cTL >= 0 && cTR < 0) {
    if (cBR < 0 || cBL < 0)
      Put(c, kTRx, Mid(TL, BR)), flag = false;
    else
      Put(c, kBRx, Mid(TR, BL));
  } else if (cTL >= 0) {
    if (cBR < 0)
      Put(c, kBLx, Mid(TL, BR));
    else if (cBL < 0)
      Put(c, kTLx, Mid(BL, TR));
  } else if (cTR >= 0) {
    if (cBR >= 0 || cBL >= 0)
      Put(c, kTRx, Mid(TL, BR)), flag = true;
    else
      Put(c, kBRx, Mid(TR, BL));
  } else {
    if (cBR >= 0)
      Put(c, kBLx, Mid(TL, BR));
    else if (cBL >= 0)
      Put(c, kTLx, Mid(BL, TR));
  }
  return flag;
}

// Derives the corner weights from where the diagonals cross: the more unequally a diagonal is
// divided, the stronger the perspective along it. A rectangle gives four weights of 1.
CornerWeights PerspectiveWeights(PF_InData* in_data, const Corners& c) {
  const Vec TL = Get(c, kTLx), TR = Get(c, kTRx), BL = Get(c, kBLx), BR = Get(c, kBRx);
  const double den = Cross(BR - TL, TR - BL);
  // Parallel diagonals have no crossing, so TL stands in for it.
  const Vec C = den == 0 ? TL : TL + (Cross(BL - TL, TR - BL) / den) * (BR - TL);
  auto dist = [&](Vec p) {
    const Vec d = p - C;
    return in_data->utils->ansi.sqrt(d.x * d.x + d.y * d.y);
  };
  const double dTL = dist(TL), dTR = dist(TR), dBL = dist(BL), dBR = dist(BR);
  auto factor = [](double far, double near) {
    // The cap bounds the ratio when the crossing falls on or very near a corner.
    return near == 0 ? 1000.0 : Min(far / near, 1000.0);
  };
  double qTL = 1, qBR = 1, qTR = 1, qBL = 1;
  if (dBR >= dTL)
    qBR = factor(dBR, dTL);
  else
    qTL = factor(dTL, dBR);
  if (dBL >= dTR)
    qBL = factor(dBL, dTR);
  else
    qTR = factor(dTR, dBL);
  const double m1 = (qTL + qBR) / 2, m2 = (qTR + qBL) / 2;
  // Both diagonals must give the same w at their shared crossing, which holds when their mean
  // factors agree. Distances of 30 and 60 give factors 1 and 2 with mean 1.5, so an evenly divided
  // other diagonal is raised from 1 to 1.5.
  if (m1 > m2)
    qTR *= m1 / m2, qBL *= m1 / m2;
  else if (m1 < m2)
    qTL *= m2 / m1, qBR *= m2 / m1;
  return CornerWeights{1 / qBR, 1 / qBL, 1 / qTR, 1 / qTL};
}

// Tabulates the Catmull-Rom kernel for 256 fractions in 16.16. Fraction 0 gives 0, 65536, 0, 0,
// the pixel itself; fraction 128 gives -4096, 36864, 36864, -4096.
void BuildCubicWeights(CubicWeights& weights) {
  auto k = [](double d) {
    d = d < 0 ? -d : d;
    if (d <= 1) return 1.5 * d * d * d - 2.5 * d * d + 1;
    if (d < 2) return -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2;
    return 0.0;
  };
  for (int p = 0; p < 256; ++p) {
    const double f = p / 256.0;
    weights.w[0][p] = int32_t(65536 * k(1 + f));
    weights.w[1][p] = int32_t(65536 * k(f));
    weights.w[2][p] = int32_t(65536 * k(1 - f));
    weights.w[3][p] = int32_t(65536 * k(2 - f));
  }
}

// Rounds the corners' bounding box outward: x from -20.5 to 100.2 gives width 101 + 21 = 122 and
// origin 21. The convexity repair moves corners only to midpoints, so the shape still fits.
void QuadFrameSetup(PF_InData* in_data, PF_OutData* out_data, const Corners& c) {
  const PF_ANSICallbacks& m = in_data->utils->ansi;
  double minX = c.v[0], maxX = c.v[0], minY = c.v[1], maxY = c.v[1];
  for (int i = 2; i < 8; i += 2) {
    minX = Min(minX, c.v[i]), maxX = Max(maxX, c.v[i]);
    minY = Min(minY, c.v[i + 1]), maxY = Max(maxY, c.v[i + 1]);
  }
  out_data->width = int32_t(m.ceil(maxX) - m.floor(minX));
  out_data->height = int32_t(m.ceil(maxY) - m.floor(minY));
  out_data->origin.h = int16_t(-int32_t(m.floor(minX)));
  out_data->origin.v = int16_t(-int32_t(m.floor(minY)));
}

PF_Err WarpRectToQuad(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                      Corners corners, double perspective, bool draft) {
  Warper warper(in_data, SourceOf(input), output, corners, perspective, draft);
  return warper.Run();
}

PF_Err WarpQuadToRect(PF_InData* in_data, const PF_EffectWorld* input, PF_EffectWorld* output,
                      const Corners& c, bool best) {
  const Source s = SourceOf(input);
  const int32_t h = s.B - s.T, w = s.R - s.L;
  // Dividing by size - 1 puts the first and last pixels exactly on the shape's sides; a size of 1
  // uses step 0 to avoid dividing by zero.
  const double rowStep = h < 2 ? 0 : 1.0 / (h - 1), colStep = w < 2 ? 0 : 1.0 / (w - 1);
  const Vec TL = Get(c, kTLx), TR = Get(c, kTRx), BL = Get(c, kBLx), BR = Get(c, kBRx);
  CubicWeights cubic;
  if (best) BuildCubicWeights(cubic);
  for (int32_t i = s.T; i < s.B; ++i) {
    const double r = (i - s.T) * rowStep;
    const Vec left = TL + r * (BL - TL), right = TR + r * (BR - TR);
    if (i < output->height) {
      for (int32_t j = s.L; j < s.R && j < output->width; ++j) {
        const Vec p = left + ((j - s.L) * colStep) * (right - left);
        PF_Pixel& out = OutPixel(*output, j, i);
        // Positions outside the source become transparent. Written as a negated test so that a NaN
        // also counts as outside.
        if (!(p.x >= s.L && p.x < s.R && p.y >= s.T && p.y < s.B))
          out = PF_Pixel{0, 0, 0, 0};
        else if (best)
          out = Cubic(s, cubic, p.x, p.y);
        else
          out = Pixel(*s.world, int32_t(p.x), int32_t(p.y));
      }
    }
    if (const PF_Err err = in_data->inter.progress(in_data->effect_ref, i - s.T, h)) return err;
  }
  return PF_Err_NONE;
}

}  // namespace quadwarp
