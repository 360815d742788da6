/*
 * Finds where a reference pattern best matches a frame, by normalised cross-correlation over pixel
 * windows. CorrelationSearchSetup lays out an arena in the caller's buffer and stores the
 * normalised pattern in a first grid. CorrelationSearchRun then reads the search rectangle into a
 * second grid, scores the windows, refines the best one to fractions of a pixel when the step is
 * below 1, and gives the second grid's space back. Setup has to succeed before a run. A search
 * rectangle too small for the pattern sets an error state shared by all correlators, which stops
 * later setups and runs until it is cleared.
 */
#include "track/CorrelationSearch.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "pixel/common/ColourModels.h"
#include "platform/classlib/LException.h"
#include "track/CorrelationWindows.h"

namespace {

constexpr const char* kSearchTooSmall = "search window must be larger than pattern";
// 2048 x 2048 elements: 16 MB per array. A larger search rectangle only comes from damage.
constexpr int64_t kMaxGridCount = int64_t(1) << 22;

struct CorrelationErrorState {
  SInt32 flag = 0;
  const char* message = nullptr;
};
// One state for all correlators: while flag is set, setup returns without doing anything and a run
// returns the failure match.
CorrelationErrorState gCorrelationError;

bool Avx2Runs() {
#if defined(VISTREL_TRACK_AVX2)
  // A local static, so the processor is asked once and later calls reuse the answer.
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
#else
  return false;
#endif
}

CorrelationRowSet WidestRowSet() {
#if defined(__SSE2__)
  return Avx2Runs() ? CorrelationRowSet::kAvx2 : CorrelationRowSet::kSse2;
#else
  return CorrelationRowSet::kReference;
#endif
}

CorrelationRowSet gRowSet = WidestRowSet();

constexpr UInt32 kBlockHead = 1;
constexpr UInt32 kBlockTail = 2;
constexpr SInt32 kGridHeaderBytes = 32;

// Copied with memcpy because a cast to UInt32* would break the aliasing rules on a byte arena.
UInt32 LoadWord(const uint8_t* p) {
  UInt32 v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreWord(uint8_t* p, UInt32 v) { std::memcpy(p, &v, 4); }

// The smallest power of two not below n (1 when n is below 2), and its log2.
SInt32 GridSide(SInt32 n, SInt32* log2) {
  // For n = 100 the side doubles from 1 to 128 and k ends at 7; n = 128 gives the same pair.
  SInt32 side = 1, k = 0;
  while (side < n) {
    side <<= 1;
    ++k;
  }
  *log2 = k;
  return side;
}

// Sides are capped at 65,536 before rounding, so the doubling in GridSide can't overflow and the
// product, at most 2^32, fits 64 bits.
int64_t GridCount(const CorrelationRect& search) {
  SInt32 lw, lh;
  const int64_t w = GridSide(search.Width() > (1 << 16) ? (1 << 16) : search.Width(), &lw);
  const int64_t h = GridSide(search.Height() > (1 << 16) ? (1 << 16) : search.Height(), &lh);
  return w * h;
}

// A block is a head word, a size word, the data and a tail word followed by 4 spare bytes. The
// checks go from the pointer outwards: each word is read after the tests before it have shown that
// it lies inside the arena.
void ArenaCheckBlock(const TrackerCorrelator& c, const uint8_t* data) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(data);
  if (!IsAligned16(p))
    ThrowLException(kNilPointerError, "correlation arena: block data not 16-byte aligned");
  const int64_t offset = int64_t(data - c.arenaBase);
  // 8 bytes before the data hold head and size; the 12 at the end are the tail's 8 and the end
  // marker's 4.
  if (offset < 8 || offset > int64_t(c.arenaSize) - 12)
    ThrowLException(kNilPointerError, "correlation arena: block at offset {} outside {} bytes",
                    offset, c.arenaSize);
  const UInt32 head = LoadWord(data - 8);
  if (head != kBlockHead)
    ThrowLException(kNilPointerError, "correlation arena: block head word {}, 1 expected", head);
  const UInt32 size = LoadWord(data - 4);
  // The block ends 8 bytes past its tail word's start, before the end marker.
  if (offset + int64_t(size) + 8 > int64_t(c.arenaSize) - 4)
    ThrowLException(kNilPointerError, "correlation arena: block size {} past the arena's end",
                    size);
  const UInt32 tail = LoadWord(data + size);
  if (tail != kBlockTail)
    ThrowLException(kNilPointerError, "correlation arena: block tail word {}, 2 expected", tail);
}

// The label names the block for a reader of the code only.
uint8_t* ArenaAlloc(TrackerCorrelator& c, SInt32 bytes, const char* /*label*/) {
  // With the base 8 past a 16-byte boundary, the 8 bytes of head and size put the data exactly on
  // one. Blocks take a multiple of 16 bytes, so this holds for the next block too.
  if (!IsAligned16Plus8(reinterpret_cast<uintptr_t>(c.arenaBase)))
    ThrowLException(kNilPointerError, "correlation arena: base not 8 past a 16-byte boundary");
  // A request for 100 bytes gets 112 of data and takes 128 of the arena.
  const SInt32 rounded = RoundUp16(bytes);
  // The end marker's 4 bytes stay out of reach of every block.
  if (bytes < 0 || int64_t(c.arenaUsed) + rounded + 16 > int64_t(c.arenaSize) - 4)
    ThrowLException(kNilPointerError, "correlation arena: {} bytes more than the {} of {} left",
                    bytes, c.arenaSize - 4 - c.arenaUsed, c.arenaSize);
  uint8_t* block = c.arenaBase + c.arenaUsed;
  StoreWord(block, kBlockHead);
  StoreWord(block + 4, UInt32(rounded));
  uint8_t* data = block + 8;
  StoreWord(data + rounded, kBlockTail);
  c.arenaUsed += rounded + 16;
  ArenaCheckBlock(c, data);
  return data;
}

void GridCheck(const TrackerCorrelator& c, const GridBuffer& g) {
  ArenaCheckBlock(c, g.header);
  ArenaCheckBlock(c, reinterpret_cast<const uint8_t*>(g.real));
  ArenaCheckBlock(c, reinterpret_cast<const uint8_t*>(g.imaginary));
  // The size word holds the rounded size, which may exceed the array's bytes, so the test asks for
  // at least that many and not for equality.
  const SInt32 arrayBytes = 4 * g.count;
  if (SInt32(LoadWord(reinterpret_cast<const uint8_t*>(g.real) - 4)) < arrayBytes ||
      SInt32(LoadWord(reinterpret_cast<const uint8_t*>(g.imaginary) - 4)) < arrayBytes)
    ThrowLException(kNilPointerError, "correlation grid: arrays shorter than {} elements", g.count);
}

// Takes three blocks from the arena: header, real and imaginary. There is no matching free;
// callers release a grid by setting arenaUsed back to its value from before the call.
GridBuffer GridAlloc(TrackerCorrelator& c, const CorrelationRect& pattern,
                     const CorrelationRect& search) {
  if (pattern.Width() > search.Width() || pattern.Height() > search.Height())
    ThrowLException(kNilPointerError,
                    "correlation grid: pattern {} x {} larger than the search rectangle {} x {}",
                    pattern.Width(), pattern.Height(), search.Width(), search.Height());
  uint8_t* header = ArenaAlloc(c, kGridHeaderBytes, "fft2hdr");
  SInt32 lw, lh;
  const SInt32 w = GridSide(search.Width(), &lw);
  const SInt32 h = GridSide(search.Height(), &lh);
  const SInt32 count = w * h;
  uint8_t* real = ArenaAlloc(c, 4 * count, "fft2_R");
  uint8_t* imaginary = ArenaAlloc(c, 4 * count, "fft2_I");
  // The arrays are stored as offsets from the arena's base. GridView reads these eight words back
  // by position, so the order here and there must agree.
  const UInt32 words[8] = {UInt32(kGridBufferTag),
                           UInt32(real - c.arenaBase),
                           UInt32(imaginary - c.arenaBase),
                           UInt32(lw),
                           UInt32(lh),
                           UInt32(w),
                           UInt32(h),
                           UInt32(count)};
  for (int i = 0; i < 8; ++i) StoreWord(header + 4 * i, words[i]);
  GridBuffer g = GridView(c, header);
  GridCheck(c, g);
  return g;
}

void GridClear(const GridBuffer& g) {
  std::memset(g.real, 0, size_t(g.count) * 4);
  std::memset(g.imaginary, 0, size_t(g.count) * 4);
}

// The rectangle's right and bottom are inclusive, while the port's are exclusive. Values go to the
// grid's upper left corner with g.width as stride; pixels outside the port become 0.
void ReadChannelValues(const CorrelationSurface& s, const CorrelationRect& rect,
                       const GridBuffer& g, SInt32 channel) {
  if (rect.Width() > g.width || rect.Height() > g.height || rect.Width() < 1 || rect.Height() < 1)
    ThrowLException(kNilPointerError, "correlation grid: {} x {} values do not fit {} x {}",
                    rect.Width(), rect.Height(), g.width, g.height);
  // Inside means inside the port's bounds: for frame ports (origin 0, 0) that is 0 .. width - 1
  // and 0 .. height - 1; a port with another origin is never read outside its own pixels.
  const SInt32 left = s.bounds.left, right = s.bounds.right;
  const SInt32 top = s.bounds.top, bottom = s.bounds.bottom;
  for (SInt32 y = rect.top; y <= rect.bottom; ++y) {
    float* out = g.real + size_t(y - rect.top) * size_t(g.width);
    const bool rowInside = y >= top && y < bottom;
    const uint8_t* row = rowInside ? s.base + ptrdiff_t(y - top) * ptrdiff_t(s.rowBytes) : nullptr;
    for (SInt32 x = rect.left; x <= rect.right; ++x, ++out) {
      if (!rowInside || x < left || x >= right) {
        *out = 0.0f;
        continue;
      }
      const uint8_t* p = row + ptrdiff_t(4) * (x - left);
      const UInt32 blue = p[s.blue], green = p[s.green], red = p[s.red];
      // 382.5 is half of 3 * 255, so black gives -382.5 and white 382.5, and the 0 used outside
      // the port is mid grey.
      if (channel == kTrackLuminance) {
        *out = float(red + green + blue) - 382.5f;
      } else {
        float intensity = 0, hue = 0, saturation = 0;
        pixel::RGBToIHS(SInt32(red), SInt32(green), SInt32(blue), intensity, hue, saturation);
        *out = saturation - 0.5f;
      }
    }
  }
}

// Mean 0 and, unless flat, energy 1 over the w x h corner.
void NormalizeUnitEnergy(float* values, SInt32 w, SInt32 h, SInt32 stride) {
  double sum = 0.0;
  for (SInt32 r = 0; r < h; ++r)
    for (SInt32 col = 0; col < w; ++col) sum += values[r * stride + col];
  // The values 1 and 3 have mean 2 and become -1 and 1; their energy is 2, so scaling by 1 /
  // sqrt(2) gives about -0.707 and 0.707.
  const float mean = float(sum / double(w * h));
  double energy = 0.0;
  for (SInt32 r = 0; r < h; ++r)
    for (SInt32 col = 0; col < w; ++col) {
      float& v = values[r * stride + col];
      v = v - mean;
      energy += double(v) * double(v);
    }
  // A flat area has no energy to divide by and stays at all zeros. The negated test also stops on
  // NaN.
  if (!(energy > 0.0)) return;
  const double scale = 1.0 / std::sqrt(energy);
  for (SInt32 r = 0; r < h; ++r)
    for (SInt32 col = 0; col < w; ++col) {
      float& v = values[r * stride + col];
      v = float(double(v) * scale);
    }
}

// Reads the w + 3 by h + 3 corner around integer position (x, y) and normalises it.
void ReadRefinementCorner(const TrackerCorrelator& c, const CorrelationSurface& frame,
                          const GridBuffer& g, SInt32 x, SInt32 y) {
  // One pixel more on the left and two on the right than the pattern, so that bilinear samples up
  // to half a pixel off still find both neighbours. For width 16 at x = 50 the columns are 49 to
  // 67, 19 in all.
  CorrelationRect around;
  around.left = x - 1;
  around.right = x + c.patternWidth + 1;
  around.top = y - 1;
  around.bottom = y + c.patternHeight + 1;
  ReadChannelValues(frame, around, g, c.channel);
  NormalizeUnitEnergy(g.real, c.patternWidth + 3, c.patternHeight + 3, g.width);
}

// Every offset of the refinement in scan order (sy outer, sx inner), each as (num, en, sx, sy)
// to `consider`. The sample of pattern pixel (col, r) at (sx, sy) is bilinear over the corner,
// which starts one pixel up and left of the integer position.
//
// With a power-of-two step, u = col + sx + 1 is exact, so neighbouring offsets whose sx + 1 has
// the same whole part read the same four corner values and differ only in the fraction: the SSE2
// path evaluates two such offsets in the two lanes with the scalar path's operations.
template <class Consider>
void ScanOffsets(const TrackerCorrelator& c, const GridBuffer& g, Consider consider) {
  const SInt32 w = c.patternWidth, h = c.patternHeight;
  const float* ref = GridView(c, c.referenceGrid).real;
  const SInt32 refStride = c.rowStride;
  const SInt32 stride = g.width;
  const double n = double(c.patternArea);

  float offsets[260];
  int count = 0;
  // A step of 0.25 gives five offsets: -0.5, -0.25, 0, 0.25 and 0.5. The count test keeps the
  // writes inside the array.
  for (float sx = -0.5f; sx <= 0.5f && count < 260; sx += c.step) offsets[count++] = sx;
  int exponent;
  // frexp returns a fraction of exactly 0.5 for powers of two: 0.25 is 0.5 * 2^-1, while 0.1 gives
  // 0.8.
  const bool powerOfTwo = std::frexp(double(c.step), &exponent) == 0.5;
  const bool wide = powerOfTwo && gRowSet != CorrelationRowSet::kReference;

  // The added 1 skips the corner's extra first column and row. For col = 0 and sx = -0.25, u is
  // 0.75, so corner columns 0 and 1 (frame x - 1 and x) are mixed with weights 0.25 and 0.75. As u
  // and v are at least 0.5, the cast rounds down.
  auto sample = [&](SInt32 col, SInt32 r, float sx, float sy) {
    const float u = float(col) + sx + 1.0f;
    const float v = float(r) + sy + 1.0f;
    const SInt32 iu = SInt32(u), iv = SInt32(v);
    const double fu = double(u - float(iu)), fv = double(v - float(iv));
    const float* p = g.real + size_t(iv) * size_t(stride) + size_t(iu);
    const double a = p[0], b = p[1], d = p[stride], e = p[stride + 1];
    const double top = a + (b - a) * fu;
    const double bottom = d + (e - d) * fu;
    return float(top + (bottom - top) * fv);
  };

  for (float sy = -0.5f; sy <= 0.5f; sy += c.step) {
    for (int i = 0; i < count;) {
#if defined(__SSE2__)
      const float sx0 = offsets[i];
      // With step 0.25, -0.5 and -0.25 share whole part 0, and 0 and 0.25 share 1. The last
      // offset, 0.5, has no partner and takes the scalar path.
      if (wide && i + 1 < count && SInt32(sx0 + 1.0f) == SInt32(offsets[i + 1] + 1.0f)) {
        const float sx1 = offsets[i + 1];
        const SInt32 whole = SInt32(sx0 + 1.0f);
        // _mm_set_pd takes the high lane first, so sx0 ends up in the low lane, which is nums[0]
        // and ens[0] below.
        const __m128d fu =
            _mm_set_pd(double((sx1 + 1.0f) - float(whole)), double((sx0 + 1.0f) - float(whole)));
        auto samples = [&](SInt32 col, SInt32 r) {
          const float v = float(r) + sy + 1.0f;
          const SInt32 iv = SInt32(v);
          const __m128d fv = _mm_set1_pd(double(v - float(iv)));
          const float* p = g.real + size_t(iv) * size_t(stride) + size_t(col + whole);
          const __m128d a = _mm_set1_pd(p[0]), b = _mm_set1_pd(p[1]);
          const __m128d d = _mm_set1_pd(p[stride]), e = _mm_set1_pd(p[stride + 1]);
          const __m128d top = _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(b, a), fu));
          const __m128d bottom = _mm_add_pd(d, _mm_mul_pd(_mm_sub_pd(e, d), fu));
          const __m128d value = _mm_add_pd(top, _mm_mul_pd(_mm_sub_pd(bottom, top), fv));
          return _mm_cvtps_pd(_mm_cvtpd_ps(value));  // rounded to float, as the scalar
        };
        __m128d sum = _mm_setzero_pd();
        for (SInt32 r = 0; r < h; ++r)
          for (SInt32 col = 0; col < w; ++col) sum = _mm_add_pd(sum, samples(col, r));
        // The mean goes through float because the scalar path keeps it in one; in double the two
        // paths could give different scores.
        const __m128d m = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_div_pd(sum, _mm_set1_pd(n))));
        __m128d num = _mm_setzero_pd(), en = _mm_setzero_pd();
        for (SInt32 r = 0; r < h; ++r)
          for (SInt32 col = 0; col < w; ++col) {
            const __m128d d = _mm_sub_pd(samples(col, r), m);
            num = _mm_add_pd(num, _mm_mul_pd(_mm_set1_pd(double(ref[r * refStride + col])), d));
            en = _mm_add_pd(en, _mm_mul_pd(d, d));
          }
        double nums[2], ens[2];
        _mm_storeu_pd(nums, num);
        _mm_storeu_pd(ens, en);
        // The left offset is reported first, which keeps the scalar scan order and with it the
        // choice between equal scores.
        consider(nums[0], ens[0], sx0, sy);
        consider(nums[1], ens[1], sx1, sy);
        i += 2;
        continue;
      }
#else
      (void)wide;
#endif
      const float sx = offsets[i++];
      double sum = 0.0;
      for (SInt32 r = 0; r < h; ++r)
        for (SInt32 col = 0; col < w; ++col) sum += sample(col, r, sx, sy);
      const float m = float(sum / n);
      // num is the correlation of the reference with the mean-free samples and en the energy of
      // those samples, so the caller gets its score as num / sqrt(en).
      double num = 0.0, en = 0.0;
      for (SInt32 r = 0; r < h; ++r)
        for (SInt32 col = 0; col < w; ++col) {
          const double d = double(sample(col, r, sx, sy)) - double(m);
          num += double(ref[r * refStride + col]) * d;
          en += d * d;
        }
      consider(num, en, sx, sy);
    }
  }
}

// Overwrites g, so the integer search must be finished with its values. If no offset scores above
// 0, the integer position comes back with score 0.
CorrelationMatch CorrelationRefineSubpixel(const TrackerCorrelator& c,
                                           const CorrelationSurface& frame, const GridBuffer& g,
                                           SInt32 x, SInt32 y) {
  ReadRefinementCorner(c, frame, g, x, y);
  CorrelationMatch best;
  best.x = float(x);
  best.y = float(y);
  double bestScore = 0.0;
  ScanOffsets(c, g, [&](double num, double en, float sx, float sy) {
    if (!(en > 0.0)) return;
    // The reference pattern was scaled to energy 1 in setup, so its energy is left out here. The
    // corner's own scaling cancels, since num grows with the factor and en with its square.
    const double score = num / std::sqrt(en);
    // Strictly greater, so the first of equal offsets in scan order wins.
    if (score > bestScore) {
      bestScore = score;
      best.x = float(x) + sx;
      best.y = float(y) + sy;
    }
  });
  best.score = float(bestScore);
  return best;
}

// Every window of the integer search in row-major order, each as (num, e, dx, dy) to `consider`.
template <class Consider>
void ScanWindows(const GridBuffer& g, const float* ref, SInt32 refStride, SInt32 w, SInt32 h,
                 SInt32 W, SInt32 H, double n, Consider consider) {
  // The row sets hand over to each other through dx: four windows at a time, then pairs, then
  // single ones. With W - w = 6 there are seven windows a row: 0 to 3 go to the first loop, 4 and
  // 5 to the second and 6 to the last. A narrower row set skips the loops above it.
  const SInt32 stride = g.width;
  const bool wide = gRowSet != CorrelationRowSet::kReference;
  const bool wider = gRowSet == CorrelationRowSet::kAvx2;
  for (SInt32 dy = 0; dy <= H - h; ++dy) {
    SInt32 dx = 0;
#if defined(VISTREL_TRACK_AVX2)
    for (; wider && dx + 3 <= W - w; dx += 4) {
      double nums[4], es[4];
      track_detail::WindowSums4(g.real + size_t(dy) * size_t(stride) + size_t(dx), stride, ref,
                                refStride, w, h, n, nums, es);
      for (int i = 0; i < 4; ++i) consider(nums[i], es[i], dx + i, dy);
    }
#else
    (void)wider;
#endif
#if defined(__SSE2__)
    // Windows dx and dx + 1 in the two lanes; in order, so ties still go to the left one.
    for (; wide && dx + 1 <= W - w; dx += 2) {
      const float* f = g.real + size_t(dy) * size_t(stride) + size_t(dx);
      __m128d sum = _mm_setzero_pd();
      for (SInt32 r = 0; r < h; ++r) {
        const float* row = f + r * stride;
        // The same pattern column lies one pixel further right in window dx + 1, so loading the
        // two neighbouring floats at row + col fills both lanes at once.
        for (SInt32 col = 0; col < w; ++col) {
          const __m128 pair =
              _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + col)));
          sum = _mm_add_pd(sum, _mm_cvtps_pd(pair));
        }
      }
      // The means rounded to float, as the reference rounds them.
      const __m128d m = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_div_pd(sum, _mm_set1_pd(n))));
      __m128d num = _mm_setzero_pd(), e = _mm_setzero_pd();
      for (SInt32 r = 0; r < h; ++r) {
        const float* row = f + r * stride;
        const float* p = ref + r * refStride;
        for (SInt32 col = 0; col < w; ++col) {
          const __m128 pair =
              _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + col)));
          const __m128d d = _mm_sub_pd(_mm_cvtps_pd(pair), m);
          num = _mm_add_pd(num, _mm_mul_pd(d, _mm_set1_pd(double(p[col]))));
          e = _mm_add_pd(e, _mm_mul_pd(d, d));
        }
      }
      double nums[2], es[2];
      _mm_storeu_pd(nums, num);
      _mm_storeu_pd(es, e);
      // Low lane first, as it belongs to the left window.
      consider(nums[0], es[0], dx, dy);
      consider(nums[1], es[1], dx + 1, dy);
    }
#else
    (void)wide;
#endif
    // Takes what the wider loops leave over, or the whole row when the reference set is in use.
    for (; dx <= W - w; ++dx) {
      const float* f = g.real + size_t(dy) * size_t(stride) + size_t(dx);
      double sum = 0.0;
      for (SInt32 r = 0; r < h; ++r)
        for (SInt32 col = 0; col < w; ++col) sum += f[r * stride + col];
      const float m = float(sum / n);
      double num = 0.0, e = 0.0;
      for (SInt32 r = 0; r < h; ++r)
        for (SInt32 col = 0; col < w; ++col) {
          const double d = double(f[r * stride + col]) - double(m);
          num += d * double(ref[r * refStride + col]);
          e += d * d;
        }
      consider(num, e, dx, dy);
    }
  }
}

// Returns the window's upper left corner; CorrelationSearchRun turns it into the centre and
// releases the grid allocated here.
CorrelationMatch CorrelationSearchDirect(TrackerCorrelator& c, const CorrelationRect& search,
                                         const CorrelationSurface& frame) {
  const GridBuffer g = GridAlloc(c, c.pattern, search);
  // The sides are rounded up to powers of two, so a rectangle 100 wide sits in rows of 128.
  // Clearing sets the cells beyond it to 0.
  GridClear(g);
  ReadChannelValues(frame, search, g, c.channel);
  const SInt32 W = search.Width(), H = search.Height();
  const SInt32 w = c.patternWidth, h = c.patternHeight;
  const float* ref = GridView(c, c.referenceGrid).real;
  const SInt32 refStride = c.rowStride;
  const double n = double(c.patternArea);

  // The reference's energy, 1 up to rounding for a normal pattern. A flat pattern was left at
  // zeros, so pp is 0 and no window is scored.
  double pp = 0.0;
  for (SInt32 r = 0; r < h; ++r)
    for (SInt32 col = 0; col < w; ++col) {
      const double p = ref[r * refStride + col];
      pp += p * p;
    }

  double bestScore = 0.0;
  // Stays at -999 when no window scores above 0. The position then lies outside the rectangle and
  // the score is 0, so the score has to be looked at before the position.
  SInt32 bestColumn = -999, bestRow = -999;
  auto consider = [&](double num, double e, SInt32 dx, SInt32 dy) {
    if (!(e > 0.0)) return;
    // Dividing by both energies makes the score independent of brightness offset and contrast; 1,
    // up to rounding, is a perfect match.
    const double score = num / std::sqrt(pp * e);
    if (score > bestScore) {
      bestScore = score;
      bestColumn = dx;
      bestRow = dy;
    }
  };
  if (pp > 0.0) ScanWindows(g, ref, refStride, w, h, W, H, n, consider);
  CorrelationMatch m;
  m.x = float(search.left + bestColumn);
  m.y = float(search.top + bestRow);
  m.score = float(bestScore);
  // The test on bestScore also keeps the -999 placeholders from being used as a position to
  // refine.
  if (c.step < 1.0f && bestScore > 0.0)
    return CorrelationRefineSubpixel(c, frame, g, search.left + bestColumn, search.top + bestRow);
  return m;
}

// The surface points straight at the locked pixels, so the lock must outlive it.
CorrelationSurface SurfaceOf(StLockPxls& lock, const GrPortPtr& port) {
  GraphicPort& p = *port;
  if (p.GetPixelSize() != 32)
    ThrowLException(kGenericError, "correlation search: {}-bit frame port, 32-bit required",
                    p.GetPixelSize());
  CorrelationSurface s;
  s.base = reinterpret_cast<const uint8_t*>(lock.GetBaseAddr());
  s.rowBytes = p.GetRowBytes();
  s.bounds = p.Bounds();
  // In ARGB order alpha is byte 0 and the colours follow it; other formats keep the surface's
  // default offsets.
  if (p.GetPixelFormat() == kPixelFormatARGB) {
    s.blue = 3;
    s.green = 2;
    s.red = 1;
  }
  return s;
}

}  // namespace

// 100 becomes 112, and 112 stays as it is.
SInt32 RoundUp16(SInt32 n) { return SInt32((UInt32(n) + 15u) & ~15u); }
// The first address not below p that is 8 past a 16-byte boundary: 8 stays 8 and 9 becomes 24. The
// shift can be up to 15 bytes, which the caller's buffer has to hold on top of the arena's size.
uintptr_t AlignUp16Plus8(uintptr_t p) { return ((p + 7) & ~uintptr_t(15)) + 8; }
bool IsAligned16(uintptr_t p) { return (p & 15) == 0; }
bool IsAligned16Plus8(uintptr_t p) { return ((p - 8) & 15) == 0; }

SInt32 CorrelationArenaSize(const CorrelationRect& search, SInt32 /*spectrumFlag*/) {
  // Checked before 4 * count is narrowed to 32 bits below; at the limit that product is 16 MB and
  // the total still fits SInt32.
  const int64_t count = GridCount(search);
  if (count > kMaxGridCount || search.Width() > (1 << 16) || search.Height() > (1 << 16))
    ThrowLException(kNilPointerError,
                    "correlation search: search rectangle {} x {} pixels, at most 2,048 x 2,048",
                    search.Width(), search.Height());
  // Header block plus two array blocks, each with 16 bytes of framing. A 64 x 64 grid needs 48 + 2
  // * 16,400 = 32,848 bytes; two grids and the end marker make 65,700.
  const int64_t grid = (RoundUp16(32) + 16) + 2 * (RoundUp16(SInt32(4 * count)) + 16);
  return SInt32(2 * grid + 4);
}

// Rebuilds the view from the header's words on each call. It checks the header block and the range
// of the array offsets; the arrays' own blocks are checked by GridCheck.
GridBuffer GridView(const TrackerCorrelator& c, uint8_t* header) {
  if (header == nullptr) ThrowLException(kNilPointerError, "correlation grid: none set up");
  ArenaCheckBlock(c, header);
  if (LoadWord(header) != UInt32(kGridBufferTag))
    ThrowLException(kNilPointerError, "correlation grid: header tag {}, 201 expected",
                    LoadWord(header));
  GridBuffer g;
  g.header = header;
  const UInt32 realOffset = LoadWord(header + 4), imaginaryOffset = LoadWord(header + 8);
  if (realOffset >= UInt32(c.arenaSize) || imaginaryOffset >= UInt32(c.arenaSize))
    ThrowLException(kNilPointerError, "correlation grid: array offset outside the arena");
  g.real = reinterpret_cast<float*>(c.arenaBase + realOffset);
  g.imaginary = reinterpret_cast<float*>(c.arenaBase + imaginaryOffset);
  g.log2Width = SInt32(LoadWord(header + 12));
  g.log2Height = SInt32(LoadWord(header + 16));
  g.width = SInt32(LoadWord(header + 20));
  g.height = SInt32(LoadWord(header + 24));
  g.count = SInt32(LoadWord(header + 28));
  return g;
}

// Looks for writes past a block's end: the reference grid's framing words first, then the two
// marker bytes that setup puts behind the last usable byte.
void CorrelationCheckArena(const TrackerCorrelator& c) {
  if (c.referenceGrid != nullptr) GridCheck(c, GridView(c, c.referenceGrid));
  if (c.arenaBase == nullptr || c.arenaSize < 4 || c.arenaBase[c.arenaSize - 4] != 'r' ||
      c.arenaBase[c.arenaSize - 3] != 's')
    ThrowLException(kNilPointerError, "correlation arena: end marker overwritten");
}

void CorrelationSearchSetup(TrackerCorrelator& c, const CorrelationSurface& reference,
                            const CorrelationSetupParams& params) {
  if (gCorrelationError.flag != 0) return;
  if (params.arena == nullptr) ThrowLException(kNilPointerError, "correlation search: no arena");
  // Throws for an oversized rectangle before anything is written to the arena or the correlator.
  const SInt32 size = CorrelationArenaSize(params.search, params.spectrumFlag);
  const CorrelationRect& pattern = params.pattern;
  if (pattern.Width() < 1 || pattern.Height() < 1)
    ThrowLException(kGenericError, "correlation search: pattern {} x {} pixels, 1 x 1 or more",
                    pattern.Width(), pattern.Height());
  if (params.channel != kTrackLuminance && params.channel != kTrackSaturation)
    ThrowLException(kGenericError, "correlation search: channel {}, 0 or 1 allowed",
                    params.channel);

  c.arenaBase =
      reinterpret_cast<uint8_t*>(AlignUp16Plus8(reinterpret_cast<uintptr_t>(params.arena)));
  c.arenaSize = size;
  c.arenaBase[size - 4] = 'r';
  c.arenaBase[size - 3] = 's';
  // Starting again at 0 gives up the blocks of an earlier setup, so the pointer to its grid is
  // cleared with it.
  c.arenaUsed = 0;
  c.referenceGrid = nullptr;
  gCorrelationError = CorrelationErrorState{};
  c.tag = kTrackerCorrelatorTag;

  c.pattern = pattern;
  c.patternWidth = pattern.Width();
  c.patternHeight = pattern.Height();
  c.patternArea = c.patternWidth * c.patternHeight;
  c.step = params.step;
  c.channel = TrackChannel(params.channel);

  // The 3 extra pixels are what the refinement's corner needs: a pattern 16 wide asks for a search
  // rectangle of at least 19. This case is reported through the error state and does not throw.
  if (params.search.Width() < c.patternWidth + 3 || params.search.Height() < c.patternHeight + 3) {
    gCorrelationError.flag = 1;
    gCorrelationError.message = kSearchTooSmall;
    return;
  }
  // Sized by the search rectangle although just the pattern's corner is filled, so the first of
  // the arena's two grids is now used and the second is free for a run.
  GridBuffer g = GridAlloc(c, pattern, params.search);
  GridCheck(c, g);
  GridClear(g);
  ReadChannelValues(reference, pattern, g, c.channel);
  NormalizeUnitEnergy(g.real, c.patternWidth, c.patternHeight, g.width);
  GridCheck(c, g);
  // Set after the last check, so if anything above throws, referenceGrid stays null and a run
  // refuses to start.
  c.referenceGrid = g.header;
  c.rowStride = g.width;
}

CorrelationMatch CorrelationSearchRun(TrackerCorrelator& c, const CorrelationRect& search,
                                      const CorrelationSurface& frame) {
  if (gCorrelationError.flag != 0) return CorrelationFailureMatch();
  if (c.tag != kTrackerCorrelatorTag || c.referenceGrid == nullptr)
    ThrowLException(kNilPointerError, "correlation search: not set up");
  // Everything above this mark belongs to the run. Going back to it on success and on failure lets
  // the next run reuse the space while the reference grid stays below it. A rectangle needing a
  // larger grid than the one setup planned for makes ArenaAlloc throw.
  const SInt32 used = c.arenaUsed;
  CorrelationMatch m;
  try {
    m = CorrelationSearchDirect(c, search, frame);
  } catch (...) {
    c.arenaUsed = used;
    throw;
  }
  c.arenaUsed = used;
  CorrelationCheckArena(c);
  // From the upper left pixel to the pattern's centre: width 15 adds 7, width 16 adds 7.5.
  m.x += float(c.patternWidth - 1) * 0.5f;
  m.y += float(c.patternHeight - 1) * 0.5f;
  return m;
}

void CorrelationSearchSetup(TrackerCorrelator& c, const GrPortPtr& referencePort,
                            const CorrelationSetupParams& params) {
  // Tested before the port is locked, so a pending error costs no lock.
  if (gCorrelationError.flag != 0) return;
  StLockPxls lock(referencePort, kLockRead, kLockWait);
  CorrelationSearchSetup(c, SurfaceOf(lock, referencePort), params);
}

CorrelationMatch CorrelationSearchRun(TrackerCorrelator& c, const CorrelationRect& search,
                                      const GrPortPtr& framePort) {
  if (gCorrelationError.flag != 0) return CorrelationFailureMatch();
  StLockPxls lock(framePort, kLockRead, kLockWait);
  return CorrelationSearchRun(c, search, SurfaceOf(lock, framePort));
}

// Gives the score of each integer window, row by row with W - w + 1 entries a row. Flat windows,
// and all windows of a flat pattern, hold -2, which no real score reaches because those lie
// between -1 and 1.
std::vector<double> CorrelationWindowScores(TrackerCorrelator& c, const CorrelationRect& search,
                                            const CorrelationSurface& frame) {
  if (c.tag != kTrackerCorrelatorTag || c.referenceGrid == nullptr)
    ThrowLException(kNilPointerError, "correlation search: not set up");
  const SInt32 used = c.arenaUsed;
  const SInt32 W = search.Width(), H = search.Height();
  const SInt32 w = c.patternWidth, h = c.patternHeight;
  std::vector<double> scores(size_t(W - w + 1) * size_t(H - h + 1), -2.0);
  try {
    const GridBuffer g = GridAlloc(c, c.pattern, search);
    GridClear(g);
    ReadChannelValues(frame, search, g, c.channel);
    const float* ref = GridView(c, c.referenceGrid).real;
    double pp = 0.0;
    for (SInt32 r = 0; r < h; ++r)
      for (SInt32 col = 0; col < w; ++col) {
        const double p = ref[r * c.rowStride + col];
        pp += p * p;
      }
    if (pp > 0.0)
      ScanWindows(g, ref, c.rowStride, w, h, W, H, double(c.patternArea),
                  [&](double num, double e, SInt32 dx, SInt32 dy) {
                    scores[size_t(dy) * size_t(W - w + 1) + size_t(dx)] =
                        e > 0.0 ? num / std::sqrt(pp * e) : -2.0;
                  });
  } catch (...) {
    c.arenaUsed = used;
    throw;
  }
  c.arenaUsed = used;
  return scores;
}

std::vector<double> CorrelationRefinementScores(TrackerCorrelator& c, const CorrelationRect& search,
                                                const CorrelationSurface& frame, SInt32 x,
                                                SInt32 y) {
  if (c.tag != kTrackerCorrelatorTag || c.referenceGrid == nullptr)
    ThrowLException(kNilPointerError, "correlation search: not set up");
  const SInt32 used = c.arenaUsed;
  std::vector<double> scores;
  try {
    const GridBuffer g = GridAlloc(c, c.pattern, search);
    GridClear(g);
    ReadRefinementCorner(c, frame, g, x, y);
    ScanOffsets(c, g, [&](double num, double en, float, float) {
      scores.push_back(en > 0.0 ? num / std::sqrt(en) : -2.0);
    });
  } catch (...) {
    c.arenaUsed = used;
    throw;
  }
  c.arenaUsed = used;
  return scores;
}

void SetCorrelationRowSet(CorrelationRowSet set) {
  // Never wider than the processor runs.
  const CorrelationRowSet widest = WidestRowSet();
  // Compares the enumerators as numbers, so they have to stay ordered from narrowest to widest.
  gRowSet = int(set) > int(widest) ? widest : set;
}
CorrelationRowSet CorrelationWidestRowSet() { return WidestRowSet(); }
CorrelationRowSet CorrelationRowSetInUse() { return gRowSet; }

bool CorrelationErrorPending() { return gCorrelationError.flag != 0; }
const char* CorrelationErrorMessage() { return gCorrelationError.message; }
// Clearing doesn't bring back a reference: after a setup that failed on size, referenceGrid is
// null and a run throws until a new setup succeeds.
void ClearCorrelationError() { gCorrelationError = CorrelationErrorState{}; }
