/*
 * Fills a packed 8-bit image from one channel of a pixel world, alters it byte by byte, blurs it
 * or turns it into an edge ramp, and writes it back as alpha. The bytes sit in a host handle that
 * must be taken before use, with row y starting at y * mWidth. For a blur, TentKernel turns the
 * radius into fixed-point constants and TentColumns slides running sums down many lines at once,
 * with Transpose between the two directions. ChannelRows() and the kernel's size decide whether
 * those sums step in scalar, 32-bit or 16-bit vector form.
 */
#include "plugins/AELib/ChannelBuffer.h"

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelRows.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace aelib {

// Upper limit on the row set that ChannelRows() may return. It is read on each call, so a change
// takes effect at the next TentColumns::Run; kReference forces the scalar loops even where vectors
// are compiled in.
ChannelRowSet gChannelRowCap = ChannelRowSet::kAvx2;

// The CPU is asked once, through the static, while the cap is applied on each call. AVX2 needs
// build support, CPU support and a cap of exactly kAvx2.
ChannelRowSet ChannelRows() {
#if defined(__SSE2__)
#if defined(VISTREL_CHANNEL_AVX2)
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  if (avx2 && gChannelRowCap == ChannelRowSet::kAvx2) return ChannelRowSet::kAvx2;
#endif
  return gChannelRowCap == ChannelRowSet::kReference ? ChannelRowSet::kReference
                                                     : ChannelRowSet::kSse2;
#else
  return ChannelRowSet::kReference;
#endif
}

namespace {
constexpr const char* kUnit = "AELib/ChannelBuffer";

inline const PF_Pixel* WorldRow(const PF_EffectWorld* w, int32_t y) { return PixelIn(w, 0, y); }
inline uint32_t Mul(uint32_t x, uint32_t a) { return pixel::Mul255(x, a); }

// Places the colour on a circle of 1530 steps, 255 per sixth, then divides by 6: pure green is 510
// / 6 = 85, pure blue 1020 / 6 = 170. Greys have no hue and give 0, which also keeps d from being
// a zero divisor. With red largest and blue above green q is negative and the cast wraps it to the
// top of the range: red and blue both 255 give -255 / 6 = -42, stored as 214.
uint8_t HueByte(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx == mn) return 0;
  const int32_t d = mx - mn;
  int32_t q;
  if (r == mx)
    q = (g - b) * 255 / d;
  else if (g == mx)
    q = (b - r) * 255 / d + 510;
  else
    q = (r - g) * 255 / d + 1020;
  return uint8_t(q / 6);
}
}  // namespace

// ---- The tent kernel ----------------------------------------------------------------------------

TentKernel TentKernel::For(PF_Fixed radius, double ceilRho) {
  // A tap at distance d weighs rho + 1 - d, kept as the whole number n + 1 - d less frac, the
  // amount by which rho was rounded up. Radius 1.5 gives n = 2 and frac = 0.5, so weights 0.5,
  // 1.5, 2.5, 1.5, 0.5, with S = 10, A = 512, i = 1 and T = 10.
  TentKernel k;
  const double rho = radius / 65536.0;
  k.n = (radius + 65535) >> 16;
  const double frac = ceilRho - rho;
  k.S = radius >= 32768 ? 10 : 14;
  k.A = int32_t(frac * double(1 << k.S));
  k.i = 0;
  while (k.i < 20 && (int64_t(1) << (k.i + 1)) <= k.n) ++k.i;
  k.T = k.n <= 2 ? 10 : k.n <= 10 ? 8 : 4;
  const double n1 = k.n + 1.0;
  // (n + 1)^2 is the sum of the whole-number triangle, and frac comes off each of its 2n + 1 taps.
  // At radius 1.5 that is 9 - 5 * 0.5 = 6.5, so N = 6.5 / 2 * 1024 = 3328.
  const double sum = n1 * n1 - (2.0 * k.n + 1.0) * frac;
  k.N = int32_t(sum / double(int64_t(1) << k.i) * double(1 << k.T));
  return k;
}

// U holds samples j to j + n and D the ones before j. Moving the centre one step right raises the
// weight of what U covers by one and lowers that of what D covers by one, so the cost per sample
// does not depend on n. L must be at least 1, because p[0] is read first.
void TentKernel::Line(const int32_t* p, int32_t L, int32_t* out) const {
  auto at = [&](int32_t j) { return p[j < 0 ? 0 : j > L - 1 ? L - 1 : j]; };
  const int32_t f = p[0];
  // The state for a centre at -n - 1, whose whole window lies left of the line and therefore
  // clamps to p[0]. The n steps with j below 0 then bring in the real samples before the first
  // output.
  int32_t U = f * (n + 1), D = f * n, t = int32_t((int64_t(f) * N) >> T);
  for (int32_t j = -n; j < L; ++j) {
    const int32_t a = at(j - 1);
    U -= a;
    D += a;
    const int32_t b = at(j + n);
    U += b;
    // The entering tap loses its share of A here, and the leaving tap gets the same share back
    // below. Between the two, each tap in the window is short by frac.
    t += (U >> i) - ((b * A) >> (i + S)) - (D >> i);
    const int32_t c = at(j - n - 1);
    t += (c * A) >> (i + S);
    D -= c;
    // The shifts truncate separately, so t can drift below 0 where the samples drop to 0.
    if (t < 0) t = 0;
    if (j >= 0) out[j] = t;
  }
}

// ---- Construction and lifetime ------------------------------------------------------------------

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world, int32_t mode, bool premultiply) {
  // The buffer takes the world's exact size, which ExtractChannel relies on for its loop bounds.
  Allocate(world->width, world->height);
  ExtractChannel(world, mode, premultiply);
}

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world) {
  Allocate(world->width, world->height);
  CopyFromAlpha(world);
}

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world, int32_t level) {
  Allocate(world->width, world->height);
  ThresholdFromAlpha(world, level);
}

ChannelBuffer::ChannelBuffer(const ChannelBuffer& other) {
  Allocate(other.mWidth, other.mHeight);
  std::memcpy(mData, other.mData, size_t(mWidth) * size_t(mHeight));
}

// Keeps the present handle when the byte counts match, even if the shape differs (4 x 6 into 6 x
// 4); pointers from Data() then stay valid. Otherwise the storage is replaced and such pointers
// dangle.
ChannelBuffer& ChannelBuffer::operator=(const ChannelBuffer& other) {
  // memcpy must not be given overlapping ranges, so self-assignment leaves before it.
  if (this == &other) return *this;
  const int64_t bytes = int64_t(other.mWidth) * other.mHeight;
  // The handle is tested too because Dispose leaves the width and height as they were: a matching
  // size does not prove that there is storage.
  if (bytes != int64_t(mWidth) * mHeight || !mHandle) {
    Dispose();
    mHandle = AllocLockedHandle(PF_HandleSize(bytes));
    mData = static_cast<uint8_t*>(*mHandle);
  }
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  std::memcpy(mData, other.mData, size_t(bytes));
  return *this;
}

// Expects an empty buffer: call Dispose first to change the size of one that holds data. The
// contents are not set here.
void ChannelBuffer::Allocate(int32_t width, int32_t height) {
  FrameworkAssert(!mData && !mHandle, __LINE__, kUnit);
  FrameworkAssert(width >= 0 && height >= 0, __LINE__, kUnit);
  mWidth = width;
  mHeight = height;
  // The product is taken in 64 bits since two valid 32-bit sides can exceed 32 bits, as 50000 x
  // 50000 does.
  mHandle = AllocLockedHandle(PF_HandleSize(int64_t(width) * height));
  mData = static_cast<uint8_t*>(*mHandle);
}

void ChannelBuffer::Dispose() {
  // The host's disposal is called only while InData() is set; the pointers are cleared either way,
  // so a second call, such as the destructor's after an explicit one, does nothing.
  if (mHandle && InData()) Utils()->host_dispose_handle(mHandle);
  mHandle = nullptr;
  mData = nullptr;
}

// ---- Transfers ----------------------------------------------------------------------------------

void ChannelBuffer::ExtractChannel(const PF_EffectWorld* world, int32_t mode, bool pm) {
  // The bounds are the buffer's own, not the overlap used by the alpha transfers below, so the
  // world must be at least as large as the buffer.
  for (int32_t y = 0; y < mHeight; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    uint8_t* out = mData + intptr_t(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x) {
      const PF_Pixel& p = row[x];
      const uint32_t a = p.alpha;
      const int32_t r = p.red, g = p.green, b = p.blue;
      switch (mode) {
        case kChannelRed:
          out[x] = uint8_t(pm ? Mul(r, a) : r);
          break;
        case kChannelGreen:
          out[x] = uint8_t(pm ? Mul(g, a) : g);
          break;
        case kChannelBlue:
          out[x] = uint8_t(pm ? Mul(b, a) : b);
          break;
        case kChannelAlpha:
          out[x] = uint8_t(a);
          break;
        case kChannelLuminance:
          // 765 is 3 * 255: the premultiplied form divides once for both the average and the
          // alpha, and so truncates once.
          out[x] = uint8_t(pm ? int32_t(a) * (r + g + b) / 765 : (r + g + b) / 3);
          break;
        case kChannelHue:
          out[x] = pm ? HueByte(Mul(r, a), Mul(g, a), Mul(b, a)) : HueByte(r, g, b);
          break;
        case kChannelSaturation: {
          int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
          if (pm) mx = Mul(mx, a), mn = Mul(mn, a);
          // The equality test also covers black, where mx is 0 and could not be divided by.
          // Premultiplying can make the two extremes equal at low alpha, which then reads as
          // saturation 0. Example without it: 200 and 50 give 150 * 255 / 200 = 191.
          out[x] = uint8_t(mx == mn ? 0 : (mx - mn) * 255 / mx);
          break;
        }
        case kChannelBrightness: {
          const int32_t mx = std::max({r, g, b});
          out[x] = uint8_t(pm ? Mul(mx, a) : mx);
          break;
        }
        // A mode outside the list leaves the bytes as they were.
        default:
          break;
      }
    }
  }
}

void ChannelBuffer::CopyFromAlpha(const PF_EffectWorld* world) {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  // Only the overlap of the two images is copied; buffer bytes outside it keep their values.
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    for (int32_t x = 0; x < w; ++x) mData[intptr_t(y) * mWidth + x] = row[x].alpha;
  }
}

// The test is strict, unlike Threshold's: alpha 128 at level 128 gives 0 here, while a byte of 128
// gives 255 there.
void ChannelBuffer::ThresholdFromAlpha(const PF_EffectWorld* world, int32_t level) {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    for (int32_t x = 0; x < w; ++x)
      mData[intptr_t(y) * mWidth + x] = int32_t(row[x].alpha) > level ? 255 : 0;
  }
}

// Writes alpha alone, within the overlap; the colour bytes are not rescaled to the new alpha.
void ChannelBuffer::CopyToAlpha(PF_EffectWorld* world) const {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    PF_Pixel* row = const_cast<PF_Pixel*>(WorldRow(world, y));
    for (int32_t x = 0; x < w; ++x) row[x].alpha = mData[intptr_t(y) * mWidth + x];
  }
}

// ---- Per-value operations -----------------------------------------------------------------------

void ChannelBuffer::Clear() { Fill(0); }

void ChannelBuffer::Fill(int32_t value) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  // The cast keeps the low eight bits rather than clamping: 256 fills with 0 and -1 with 255.
  std::memset(mData, uint8_t(value), size_t(mWidth) * size_t(mHeight));
}

void ChannelBuffer::Invert() {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k)
    mData[k] = uint8_t(255 - mData[k]);
}

void ChannelBuffer::Threshold(int32_t level) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  // Without the limit a level above 255 would turn even full bytes off; with it, 255 still passes.
  // Levels of 0 or less turn every byte to 255.
  const int32_t l = std::min(level, 255);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k)
    mData[k] = mData[k] >= l ? 255 : 0;
}

// The scale is 16.16: level 128, byte 100 and scale 2.0 give 28 * 131072 >> 16 = 56.
void ChannelBuffer::DistanceFromLevel(int32_t level, PF_Fixed scale) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k) {
    const int32_t d = std::abs(level - int32_t(mData[k]));
    // Multiplied unsigned, where wrapping is defined, then read as signed so that a negative scale
    // stays negative: 28 at -1.0 becomes -28 and clamps to 0.
    const int32_t v = int32_t(uint32_t(d) * uint32_t(scale)) >> 16;
    mData[k] = uint8_t(std::clamp(v, 0, 255));
  }
}

// ---- Blur and edge ramp -------------------------------------------------------------------------

namespace {

// The bytes of a w x h image into an h x w one: dst row x is src column x.
#if defined(__SSE2__)
// Eight rows of sixteen bytes into sixteen rows of eight: three rounds of interleaving, every
// vector named so the compiler keeps them in registers (arrays of them went through memory).
inline void Transpose8x16(const uint8_t* src, intptr_t ss, uint8_t* dst, intptr_t ds) {
  auto load = [&](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k * ss));
  };
  // After the byte and word rounds, b0 to b3 hold columns 0-3, 4-7, 8-11 and 12-15 of the upper
  // four rows, and b4 to b7 the same columns of the lower four. Joining b0 with b4 in 32-bit units
  // completes columns 0 to 3, and so on.
  const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
  const __m128i a0 = _mm_unpacklo_epi8(r0, r1), a1 = _mm_unpackhi_epi8(r0, r1);
  const __m128i a2 = _mm_unpacklo_epi8(r2, r3), a3 = _mm_unpackhi_epi8(r2, r3);
  const __m128i b0 = _mm_unpacklo_epi16(a0, a2), b1 = _mm_unpackhi_epi16(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi16(a1, a3), b3 = _mm_unpackhi_epi16(a1, a3);
  const __m128i r4 = load(4), r5 = load(5), r6 = load(6), r7 = load(7);
  const __m128i a4 = _mm_unpacklo_epi8(r4, r5), a5 = _mm_unpackhi_epi8(r4, r5);
  const __m128i a6 = _mm_unpacklo_epi8(r6, r7), a7 = _mm_unpackhi_epi8(r6, r7);
  const __m128i b4 = _mm_unpacklo_epi16(a4, a6), b5 = _mm_unpackhi_epi16(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi16(a5, a7), b7 = _mm_unpackhi_epi16(a5, a7);
  // Each c holds two destination rows.
  auto store = [&](int k, __m128i c) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k * ds), c);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (k + 1) * ds), _mm_unpackhi_epi64(c, c));
  };
  store(0, _mm_unpacklo_epi32(b0, b4));
  store(2, _mm_unpackhi_epi32(b0, b4));
  store(4, _mm_unpacklo_epi32(b1, b5));
  store(6, _mm_unpackhi_epi32(b1, b5));
  store(8, _mm_unpacklo_epi32(b2, b6));
  store(10, _mm_unpackhi_epi32(b2, b6));
  store(12, _mm_unpacklo_epi32(b3, b7));
  store(14, _mm_unpackhi_epi32(b3, b7));
}
#endif

// In bands of 64 rows, so each destination row takes 64 bytes in a row while the band's source
// lines stay cached (row by row of blocks, a destination line was written in four visits far
// apart).
void Transpose(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst) {
  // src and dst must not overlap. Blocks of 8 x 16 cover what they can; leftover columns are
  // copied inside each band and the last h & 7 rows at the end.
  int32_t y0 = 0;
#if defined(__SSE2__)
  const int32_t full = h & ~7;
  for (; y0 < full; y0 += 64) {
    const int32_t y1 = std::min(y0 + 64, full);
    int32_t x0 = 0;
    for (; x0 + 16 <= w; x0 += 16)
      for (int32_t y = y0; y < y1; y += 8)
        Transpose8x16(src + intptr_t(y) * w + x0, w, dst + intptr_t(x0) * h + y, h);
    for (; x0 < w; ++x0)
      for (int32_t y = y0; y < y1; ++y) dst[intptr_t(x0) * h + y] = src[intptr_t(y) * w + x0];
  }
  // The band loop steps by 64 and can overshoot. For h = 100, full is 96 and y0 ends at 128;
  // without the reset, rows 96 to 99 would be skipped.
  y0 = full;
#endif
  for (; y0 < h; ++y0)
    for (int32_t x = 0; x < w; ++x) dst[intptr_t(x) * h + y0] = src[intptr_t(y0) * w + x];
}

// The 16-bit lanes' constants of a kernel. The quotient (t << T) / N is t M >> 23 with
// M = ceil(2^(T + 23) / N): that exceeds t 2^T / N by t (M N - 2^(T + 23)) / (N 2^23), which is
// below the 1 / N between a quotient that is not whole and the next whole number while
// t (M N - 2^(T + 23)) < 2^23; and t M >> 16 fits 16 bits while t M < 2^32.
NarrowTent NarrowFor(const TentKernel& k) {
  NarrowTent t;
  // Moves A to the top of 16 bits so that a high-half multiply does the shift by S. A = 512 with S
  // = 10 becomes 32768, kept as a bit pattern and multiplied as unsigned: for b = 200 and i = 1,
  // the high half is 100 and the shift gives 50, as (200 * 512) >> 11 does.
  t.weight = int16_t(uint16_t(k.A << (16 - k.S)));
  t.i = k.i;
  // The smallest t whose quotient reaches 256, rounded up. N = 3328 with T = 10 gives 832, and 832
  // * 1024 / 3328 is exactly 256.
  const int32_t reach = int32_t((int64_t(256) * k.N + (1 << k.T) - 1) >> k.T);
  t.cap = int16_t(std::min(reach, 32767));
  t.fraction = k.A != 0;
  t.inverse = float(1 << k.T) / float(k.N);
  t.bias = 1.0f / 16384.0f;
  const int64_t whole = int64_t(1) << (k.T + 23);
  const int64_t M = k.N > 0 ? (whole + k.N - 1) / k.N : 0;
  // Both bounds grow with t, so testing them at the cap covers the smaller values. For N = 3328
  // and T = 10, M is 2581111 and both hold; otherwise the float reciprocal is used.
  t.integer = k.N > 0 && int64_t(t.cap) * (M * k.N - whole) < (int64_t(1) << 23) &&
              int64_t(t.cap) * M < (int64_t(1) << 32);
  // M is split because lanes are 16 bits wide: t * mh + (t * ml >> 16) is t M >> 16, and 7 more
  // bits of shift make 23. With M = 2581111 the halves are 39 and 25207; t = 100 gives 3900 + 38 =
  // 3938, and 3938 >> 7 = 30, as 102400 / 3328 does.
  t.mh = t.integer ? uint16_t(M >> 16) : 0;
  t.ml = t.integer ? uint16_t(M & 0xFFFF) : 0;
  return t;
}

// The tent down every column of src (length rows of `lanes` bytes) into dst, all columns at
// once so rows are read in order; each column's arithmetic is TentKernel::Line's, and its result
// min(255, (t << T) / N). U, D and t hold 3 x lanes ints.
class TentColumns {
 public:
  TentColumns(const TentKernel& k, int32_t lanes)
      : mK(k), mLanes(lanes), mState(size_t(lanes) * 3) {}

  // src and dst must be separate, since rows up to n + 1 back are read after their outputs are
  // written. length must be at least 1. The state is rebuilt from row 0 on each call.
  void Run(const uint8_t* src, uint8_t* dst, int32_t length) {
    const int32_t n = mK.n, L = length;
    int32_t* U = mState.data();
    int32_t* D = U + mLanes;
    int32_t* t = D + mLanes;
    for (int32_t l = 0; l < mLanes; ++l) {
      const int32_t f = src[l];
      U[l] = f * (n + 1);
      D[l] = f * n;
      t[l] = int32_t((int64_t(f) * mK.N) >> mK.T);
    }
#if defined(__SSE2__)
    // Short kernels on lines of common lengths keep every value in 16 bits: the sums stay below
    // 255 (n + 1), t below 255 (n + 1)^2 / 2^i plus the truncations' drift of under 2 a step.
    const ChannelRowSet rows = ChannelRows();
    const bool vectors = rows != ChannelRowSet::kReference;
    const bool narrow = vectors && n <= 31 && L <= 4096 && mK.N <= 8192;
    if (narrow) {
      mNarrow.resize(size_t(mLanes) * 3);
      // From here the lanes that Narrow handles live in mNarrow, and their copies in mState go
      // stale. This works because Narrow stops at the same lane for each row, so the scalar loop
      // meets only lanes whose state is in mState.
      for (size_t k = 0; k < mNarrow.size(); ++k) mNarrow[k] = int16_t(mState[k]);
      mTent = NarrowFor(mK);
      mAvx2 = rows == ChannelRowSet::kAvx2;
    }
#endif
    auto row = [&](int32_t j) {
      return src + intptr_t(j < 0 ? 0 : j > L - 1 ? L - 1 : j) * mLanes;
    };
    for (int32_t j = -n; j < L; ++j) {
      const uint8_t *a = row(j - 1), *b = row(j + n), *c = row(j - n - 1);
      // Null during the n lead-in rows: the state must still advance, but nothing is written.
      uint8_t* out = j >= 0 ? dst + intptr_t(j) * mLanes : nullptr;
      int32_t l = 0;
#if defined(__SSE2__)
      if (narrow)
        l = Narrow(a, b, c, out);
      else if (vectors)
        l = Vectors(a, b, c, out, U, D, t);
#endif
      for (; l < mLanes; ++l) {
        // Finishes the lanes left over by the vector steps, or does all of them when there are
        // none.
        const int32_t u = U[l] - a[l] + b[l], d = D[l] + a[l];
        const int32_t v = t[l] + (u >> mK.i) - ((b[l] * mK.A) >> (mK.i + mK.S)) - (d >> mK.i) +
                          ((c[l] * mK.A) >> (mK.i + mK.S));
        U[l] = u;
        D[l] = d - c[l];
        t[l] = v < 0 ? 0 : v;
        // The division undoes N's scale: with N = 3328 and T = 10, t = 100 gives 102400 / 3328 =
        // 30. Drift in t can push the quotient past 255, hence the limit.
        if (out) out[l] = uint8_t(std::min<int32_t>(255, (t[l] << mK.T) / mK.N));
      }
    }
  }

 private:
#if defined(__SSE2__)
  // Sixteen columns a step; returns the first lane left to the scalar loop. The quotient comes
  // from a double reciprocal: t 2^T / N, when not whole, lies at least 1 / N below the next whole
  // number, far more than the product's rounding (the quotient is below 2^9) plus the 2^-30 that
  // lifts whole quotients computed just under themselves; needs N < 2^29. The byte packs clamp
  // to 255.
  int32_t Vectors(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int32_t* U,
                  int32_t* D, int32_t* t) const {
    const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(int16_t(mK.A));
    const __m128i byI = _mm_cvtsi32_si128(mK.i), byIS = _mm_cvtsi32_si128(mK.i + mK.S);
    const __m128d inverse = _mm_set1_pd(double(1 << mK.T) / double(mK.N));
    const __m128d bias = _mm_set1_pd(1.0 / 1073741824.0);
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    auto store = [](void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); };
    // Bytes as four vectors of 32-bit lanes, and their products with A.
    auto widen = [&](__m128i v, __m128i* w) {
      const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
      w[0] = _mm_unpacklo_epi16(lo, zero);
      w[1] = _mm_unpackhi_epi16(lo, zero);
      w[2] = _mm_unpacklo_epi16(hi, zero);
      w[3] = _mm_unpackhi_epi16(hi, zero);
    };
    auto times = [&](__m128i v, __m128i* w) {
      const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
      // SSE2 has no 32-bit low multiply, so the low and high halves of each 16-bit product are
      // computed apart and interleaved into 32-bit lanes.
      const __m128i lo0 = _mm_mullo_epi16(lo, weight), lo1 = _mm_mulhi_epu16(lo, weight);
      const __m128i hi0 = _mm_mullo_epi16(hi, weight), hi1 = _mm_mulhi_epu16(hi, weight);
      w[0] = _mm_unpacklo_epi16(lo0, lo1);
      w[1] = _mm_unpackhi_epi16(lo0, lo1);
      w[2] = _mm_unpacklo_epi16(hi0, hi1);
      w[3] = _mm_unpackhi_epi16(hi0, hi1);
    };
    auto quotient = [&](__m128i v) {
      const __m128d lo = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(v), inverse), bias);
      const __m128d hi =
          _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)), inverse), bias);
      return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    };
    int32_t l = 0;
    if (mK.N >= (1 << 29)) return l;
    for (; l + 16 <= mLanes; l += 16) {
      __m128i av[4], bv[4], cv[4], bA[4], cA[4], q[4] = {zero, zero, zero, zero};
      const __m128i ab = load(a + l), bb = load(b + l), cb = load(c + l);
      widen(ab, av);
      widen(bb, bv);
      widen(cb, cv);
      times(bb, bA);
      times(cb, cA);
      for (int g = 0; g < 4; ++g) {
        int32_t* Ug = U + l + 4 * g;
        int32_t* Dg = D + l + 4 * g;
        int32_t* tg = t + l + 4 * g;
        const __m128i u = _mm_add_epi32(_mm_sub_epi32(load(Ug), av[g]), bv[g]);
        const __m128i d = _mm_add_epi32(load(Dg), av[g]);
        __m128i v = _mm_add_epi32(load(tg), _mm_sra_epi32(u, byI));
        v = _mm_sub_epi32(v, _mm_sra_epi32(bA[g], byIS));
        v = _mm_sub_epi32(v, _mm_sra_epi32(d, byI));
        v = _mm_add_epi32(v, _mm_sra_epi32(cA[g], byIS));
        // Zeroes negative lanes: the arithmetic shift makes a mask of all ones from the sign, as
        // SSE2 has no 32-bit maximum.
        v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);
        store(Ug, u);
        store(Dg, _mm_sub_epi32(d, cv[g]));
        store(tg, v);
        if (out) q[g] = quotient(v);
      }
      if (out)
        store(out + l, _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])));
    }
    return l;
  }

  // The same in 16-bit lanes, t first limited to where the quotient reaches 256 (the pack gives
  // 255 from there on). (b A) >> (i + S) is the high half of b (A << (16 - S)) shifted by i; a
  // whole radius has no outer taps' fraction (A = 0). The quotient as NarrowTent says.
  template <bool kFraction, bool kInteger>
  int32_t NarrowVectors(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out) {
    // U, D and t lie one after another, mLanes apart, in the same layout as mState.
    int16_t* U = mNarrow.data();
    int16_t* D = U + mLanes;
    int16_t* t = D + mLanes;
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(mTent.weight);
    const __m128i byI = _mm_cvtsi32_si128(mTent.i);
    const __m128i cap = _mm_set1_epi16(mTent.cap);
    const __m128i mh = _mm_set1_epi16(int16_t(mTent.mh)), ml = _mm_set1_epi16(int16_t(mTent.ml));
    const __m128 inverse = _mm_set1_ps(mTent.inverse);
    const __m128 bias = _mm_set1_ps(mTent.bias);
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    auto store = [](void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); };
    auto quotient = [&](__m128i v32) {
      return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(v32), inverse), bias));
    };
    // Eight lanes from l: the state stepped, and their quotients when there is an output row.
    auto step = [&](int32_t l, __m128i av, __m128i bv, __m128i cv) {
      // Additions wrap at 16 bits, which does no harm to intermediate values as long as the
      // finished sums fit; the limits on n, L and N in Run provide for that.
      const __m128i u = _mm_add_epi16(_mm_sub_epi16(load(U + l), av), bv);
      const __m128i d = _mm_add_epi16(load(D + l), av);
      __m128i v = _mm_add_epi16(load(t + l), _mm_sra_epi16(u, byI));
      v = _mm_sub_epi16(v, _mm_sra_epi16(d, byI));
      if (kFraction) {
        v = _mm_sub_epi16(v, _mm_srl_epi16(_mm_mulhi_epu16(bv, weight), byI));
        v = _mm_add_epi16(v, _mm_srl_epi16(_mm_mulhi_epu16(cv, weight), byI));
      }
      v = _mm_max_epi16(v, zero);
      store(U + l, u);
      store(D + l, _mm_sub_epi16(d, cv));
      store(t + l, v);
      if (!out) return zero;
      // The cap goes on a copy after t is stored. Limiting the stored state would spoil the later
      // steps, which subtract from the full sum.
      const __m128i capped = _mm_min_epi16(v, cap);
      if (kInteger)
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(capped, mh), _mm_mulhi_epu16(capped, ml)), 7);
      return _mm_packs_epi32(quotient(_mm_unpacklo_epi16(capped, zero)),
                             quotient(_mm_unpackhi_epi16(capped, zero)));
    };
    int32_t l = 0;
    for (; l + 16 <= mLanes; l += 16) {
      const __m128i ab = load(a + l), bb = load(b + l), cb = load(c + l);
      const __m128i q0 = step(l, _mm_unpacklo_epi8(ab, zero), _mm_unpacklo_epi8(bb, zero),
                              _mm_unpacklo_epi8(cb, zero));
      const __m128i q1 = step(l + 8, _mm_unpackhi_epi8(ab, zero), _mm_unpackhi_epi8(bb, zero),
                              _mm_unpackhi_epi8(cb, zero));
      if (out) store(out + l, _mm_packus_epi16(q0, q1));
    }
    return l;
  }

  int32_t Narrow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out) {
    // The AVX2 routine works on the same three state arrays, and its return value is taken as the
    // first lane left for the scalar loop. Kernels too large for 16 bits go to Vectors even when
    // AVX2 is chosen.
    if (mAvx2)
      return NarrowTentAvx2(mTent, a, b, c, out, mNarrow.data(), mNarrow.data() + mLanes,
                            mNarrow.data() + 2 * mLanes, mLanes);
    if (mTent.fraction)
      return mTent.integer ? NarrowVectors<true, true>(a, b, c, out)
                           : NarrowVectors<true, false>(a, b, c, out);
    return mTent.integer ? NarrowVectors<false, true>(a, b, c, out)
                         : NarrowVectors<false, false>(a, b, c, out);
  }
#endif

  // Held by reference, so the kernel must outlive this object.
  const TentKernel& mK;
  int32_t mLanes;
  std::vector<int32_t> mState;
#if defined(__SSE2__)
  std::vector<int16_t> mNarrow;
  NarrowTent mTent = {};
  bool mAvx2 = false;
#endif
};

}  // namespace

// Along the rows, then down the columns: the rows are turned into columns and back so both
// passes read their lines side by side.
void ChannelBuffer::Blur(PF_Fixed radius) {
  if (radius == 0) return;
  // Radii under about 0.1, negative ones included, are raised to it. At that size n = 1 and the
  // weights are close to 0.1, 1.1, 0.1.
  if (radius < 6553) radius = 6553;
  const TentKernel k = TentKernel::For(radius, std::ceil(radius / 65536.0));
  if (mWidth <= 0 || mHeight <= 0) return;
  ProportionalValue& progress = CurrentProgress();
  {
    // Width and height are swapped: each row of these holds one column of the image, so the first
    // Run's lanes are image rows and its length is the image width.
    ChannelBuffer turned(mHeight, mWidth), across(mHeight, mWidth);
    Transpose(mData, mWidth, mHeight, turned.mData);
    TentColumns(k, mHeight).Run(turned.mData, across.mData, mWidth);
    // Reuses turned in the image's own orientation; the byte count is the same and its earlier
    // contents are no longer needed. The second Run can then write straight into mData without
    // reading what it writes.
    Transpose(across.mData, mHeight, mWidth, turned.mData);
    for (int32_t y = 0; y < mHeight; ++y) progress.Advance(1);
    TentColumns(k, mWidth).Run(turned.mData, mData, mHeight);
  }
  // The columns were run together; each still counts.
  for (int32_t x = 0; x < mWidth; ++x) progress.Advance(1);
}

void ChannelBuffer::EdgeRamp(PF_Fixed radius) {
  // Rounds up to whole pixels, in 64 bits so that the addition cannot overflow. A radius of 0 or
  // less gives r = 0 and a step of 65280, which no candidate can undercut, so the image stays as
  // it is.
  const int32_t r = radius <= 0 ? 0 : int32_t((int64_t(radius) + 65535) >> 16);
  // Values here are in 1/256 units, 65280 being 255. r = 3 gives 16320, or 63.75 per pixel.
  const int32_t step = 65280 / (r + 1);
  std::vector<int32_t> previous(static_cast<size_t>(mWidth)), current(static_cast<size_t>(mWidth));
  ProportionalValue& progress = CurrentProgress();
  // Row order, column order per pass.
  const bool downwards[4] = {true, false, true, false};
  // Together with the row orders this starts the passes from all four corners, so a zero pixel's
  // influence spreads in each diagonal direction.
  const bool rightwards[4] = {true, false, false, true};
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t yi = 0; yi < mHeight; ++yi) {
      const int32_t y = downwards[pass] ? yi : mHeight - 1 - yi;
      uint8_t* row = mData + intptr_t(y) * mWidth;
      for (int32_t xi = 0; xi < mWidth; ++xi) {
        const int32_t x = rightwards[pass] ? xi : mWidth - 1 - xi;
        const int32_t v = row[x];
        int32_t cur = v << 8;
        if (v > 0) {
          // Neighbours outside the image count as full, so the border itself does not start a
          // ramp. This also keeps the index in range and hides the rows left over from the pass
          // before.
          const int32_t beside =
              xi == 0 ? 65280 : current[size_t(rightwards[pass] ? x - 1 : x + 1)];
          const int32_t before = yi == 0 ? 65280 : previous[size_t(x)];
          // With r = 3, zeros on both sides give 16320, stored as 63; a zero on one side and a
          // full value on the other give 16320 + 32640 = 48960, stored as 191.
          const int32_t candidate = step + (beside + before) / 2;
          // Values can only fall, so the passes combine as a minimum. The fraction in cur carries
          // on to the neighbours within a pass, while the next pass starts again from the stored
          // byte.
          if (candidate < cur) {
            cur = candidate;
            row[x] = uint8_t(candidate / 256);
          }
        }
        current[size_t(x)] = v > 0 ? cur : 0;
      }
      std::swap(previous, current);
      progress.Advance(1);
    }
  }
}

}  // namespace aelib
