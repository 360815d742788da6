// The store choice, the paint channel, the bounding boxes, the HLS model and the row-set switch.
#include <cmath>

#include "pixel/dab/BrushBlendModes.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRowsWide.h"

namespace dab {

namespace {

DabRowSet gRowSetCap = DabRowSet::kAvx512;

constexpr PixelStoreFn kStoreFunctions[kPixelStoreCount] = {
#define DAB_STORE(name) &name,
#include "pixel/dab/PixelStores.inc"
};
constexpr const char* kStoreNames[kPixelStoreCount] = {
#define DAB_STORE(name) #name,
#include "pixel/dab/PixelStores.inc"
};

}  // namespace

PixelStoreFn PixelStoreFunction(PixelStore kind) { return kStoreFunctions[int(kind)]; }
const char* PixelStoreName(PixelStore kind) { return kStoreNames[int(kind)]; }

int32_t PaintChannelIndex(uint32_t protectMask) {
  switch (protectMask) {
    case 0x00000000u:
      return 1;
    case 0xFFFF00FFu:
      return 3;
    case 0xFF00FFFFu:
      return 4;
    case 0x00FFFFFFu:
      return 5;
    case 0xFFFFFF00u:
      return 6;
    default:
      return 0;
  }
}

void ChoosePixelStore(DabRecord& record, bool colourDab) {
  const int32_t ch = PaintChannelIndex(record.protectMask);
  const bool over = record.alphaCompositing, preserve = record.preserveTransparency;
  const bool erase = colourDab && record.eraseMode == 1;
  // The colour dab keeps a one-channel paint's transparency whatever the option says.
  const bool preserveOne = preserve || colourDab;
  PixelStore kind;
  switch (ch) {
    case 1:
      kind = !over      ? (erase ? PixelStore::kMixRgbaErase : PixelStore::kMixRgba)
             : preserve ? PixelStore::kOverRgbPreserve
             : erase    ? PixelStore::kOverRgbErase
                        : PixelStore::kOverRgb;
      break;
    case 2:
    case 6:
      kind = over ? PixelStore::kOverAlpha : PixelStore::kMixAlpha;
      break;
    case 3:
      kind = !over         ? PixelStore::kMixRed
             : preserveOne ? PixelStore::kOverRedPreserve
                           : PixelStore::kOverRed;
      break;
    case 4:
      kind = !over         ? PixelStore::kMixGreen
             : preserveOne ? PixelStore::kOverGreenPreserve
                           : PixelStore::kOverGreen;
      break;
    case 5:
      kind = !over         ? PixelStore::kMixBlue
             : preserveOne ? PixelStore::kOverBluePreserve
                           : PixelStore::kOverBlue;
      break;
    default:
      kind = !over      ? PixelStore::kMixRgb
             : preserve ? PixelStore::kOverRgbPreserve
             : erase    ? PixelStore::kOverRgbErase
                        : PixelStore::kOverRgb;
      break;
  }
  record.storeKind = kind;
  record.storePixel = PixelStoreFunction(kind);
}

namespace {

struct Corner {
  double x, y;
};

template <class Fn>
void ForCorners(const DabBounds& rect, const Matrix3x3d& m, Fn f) {
  const double x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
  const Corner corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const Corner& c : corners)
    f(m[0].x * c.x + m[0].y * c.y + m[0].z, m[1].x * c.x + m[1].y * c.y + m[1].z);
}

// A double to 32 bits, saturating: a matrix that throws the corners past the 32-bit plane gives
// bounds at its edge instead of undefined behaviour.
int32_t ToInt32(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

// floor and ceil in line (without SSE4.1 they are library calls, eight a dab), for the bounds
// only: a value of 2^31 or more in size, or a NaN, is kept as it is, which ToInt32 saturates (or
// the comparisons pass over) as it would the whole value.
double Floor(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return v;
  const double t = double(int32_t(v));
  return t > v ? t - 1.0 : t;
}
double Ceil(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return v;
  const double t = double(int32_t(v));
  return t < v ? t + 1.0 : t;
}

}  // namespace

void DabFrameBounds(DabBounds& out, const DabBounds& rect, const Matrix3x3d& matrix) {
  double l = 2147483647.0, t = 2147483647.0, r = -2147483648.0, b = -2147483648.0;
  // As fmin and fmax would: a NaN corner leaves a bound as it was.
  ForCorners(rect, matrix, [&](double x, double y) {
    const double fx = Floor(x), cx = Ceil(x), fy = Floor(y), cy = Ceil(y);
    if (fx < l) l = fx;
    if (cx > r) r = cx;
    if (cy < t) t = cy;
    if (fy > b) b = fy;
  });
  out = {ToInt32(l), ToInt32(t), ToInt32(r), ToInt32(b)};
}

void DabFrameBoundsTruncated(DabBounds& out, const DabBounds& rect, const Matrix3x3d& matrix) {
  double l = 2147483647.0, t = 2147483647.0, r = -2147483648.0, b = -2147483648.0;
  ForCorners(rect, matrix, [&](double x, double y) {
    if (x <= l) l = x;
    if (x >= r) r = x;
    if (y <= t) t = y;
    if (y >= b) b = y;
  });
  out = {ToInt32(l), ToInt32(t), ToInt32(r), ToInt32(b)};
}

// The HLS model. Bytes are scaled by the float nearest 1/255 (slightly above it) and rounded to
// float, so that the truncating * 255 on the way back gives a channel that passed through its own
// byte; the rest runs in double.
Hls RgbToHls(PixelBGRA8 x) {
  constexpr float kScale = 1.0f / 255.0f;
  const double r = float(x.r) * kScale, g = float(x.g) * kScale, b = float(x.b) * kScale;
  // Plain comparisons: the values are never NaN, and fmax and fmin would be library calls.
  const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  Hls c{0.0, (mx + mn) / 2.0, 0.0};
  const double d = mx - mn;
  if (d == 0.0) return c;
  c.s = c.l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
  if (r >= g) {
    c.h = g >= b ? 1.0 - (r - g) / d : b >= r ? 5.0 - (b - r) / d : 5.0 + (r - b) / d;
  } else {
    c.h = r >= b ? 1.0 + (g - r) / d : b >= g ? 3.0 + (b - g) / d : 3.0 - (g - b) / d;
  }
  return c;
}

PixelBGRA8 HlsToRgb(Hls c, uint8_t alpha) {
  const double m2 = float(c.s == 0.0  ? c.l
                          : c.l < 0.5 ? c.l * (1.0 + c.s)
                                      : (c.l + c.s) - c.l * c.s);
  const double m1 = float(2.0 * c.l - m2);
  const double h = c.h, e = m2 - m1;
  double r, g, b;
  HueSextantChannels(h, m1, m2, e, r, g, b);
  // Truncated, neither rounded nor clamped: the values lie within 0 to 1.
  return {uint8_t(int32_t(b * 255.0)), uint8_t(int32_t(g * 255.0)), uint8_t(int32_t(r * 255.0)),
          alpha};
}

#if defined(VISTREL_DAB_AVX2)
bool DabAvx2RowsRun() {
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
}
#endif
#if defined(VISTREL_DAB_AVX512)
// The AVX-512 rows leave a row's rest to the AVX2 rows, so they need both.
bool DabAvx512RowsRun() {
  static const bool runs =
      (__builtin_cpu_init(),
       __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && DabAvx2RowsRun());
  return runs;
}
#endif

DabRowSet DabWidestRowSet() {
#if defined(VISTREL_DAB_AVX512)
  if (DabAvx512RowsRun()) return DabRowSet::kAvx512;
#endif
#if defined(VISTREL_DAB_AVX2)
  if (DabAvx2RowsRun()) return DabRowSet::kAvx2;
#endif
#if PIXEL_LANES_SSE2
  return DabRowSet::kSse2;
#else
  return DabRowSet::kReference;
#endif
}

void SetDabRowSet(DabRowSet widest) { gRowSetCap = widest; }

DabRowSet DabRowSetInUse() {
  const DabRowSet widest = DabWidestRowSet();
  return int(gRowSetCap) < int(widest) ? gRowSetCap : widest;
}

}  // namespace dab
