/*
 * Rebuilds the pixels under a stroke by walking the line in half-pixel steps and repainting a
 * short section across it at each step. SeamLine works out the section's direction and length,
 * backs up the area and calls SeamCrossSection, which turns the port's depth and the channel into
 * a pixel kind and picks one of two fills. The fill is instantiated per kind and run through
 * WithMask, which holds an optional mask open meanwhile. Sections are read from and written to the
 * same port, so a later one sees what earlier ones left, and the backup has to come first.
 */
#include "paint/tools/WireRemoval.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graphics/StLockPxls.h"
#include "pixel/common/PixelMath.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"

namespace wire {

// The one instance is built on the first call and handed out by reference, so a change made
// through it is seen by later callers.
WireRemovalSettings& Settings() {
  static WireRemovalSettings settings;
  return settings;
}

// The position in the record is a field's only key: this order and the indices in
// ApplyWireRemovalPrefs have to change together.
WireRemovalPrefs GatherWireRemovalPrefs(const WireRemovalSettings& s) {
  return {s.mode, s.frame, s.frameMode, s.opacity, s.brushMode, s.width, s.noise};
}

// Settings that are not in the record, such as degrees, sampling and noiseOn, keep the values s
// already had.
void ApplyWireRemovalPrefs(const WireRemovalPrefs& p, WireRemovalSettings& s) {
  s.mode = p[0];
  s.frame = p[1];
  s.frameMode = p[2];
  s.opacity = p[3];
  s.brushMode = p[4];
  s.width = p[5];
  s.noise = p[6];
}

namespace {

// The bytes a kind rebuilds, in the order the channels are processed (R, G, B, A).
struct Layout {
  SInt32 pixelBytes;
  int count;
  // Only the first count entries mean anything; the zeros after them are filler.
  int offsets[4];
};

// Has to stay constexpr, as the templates below evaluate it at compile time for their kind. The
// bytes lie as B, G, R, A in memory, so red is at offset 2, and the count of 3 for kRGB is what
// leaves alpha at byte 3 alone.
constexpr Layout LayoutOf(SeamPixels kind) {
  switch (kind) {
    case SeamPixels::kGrey:
      return {1, 1, {0, 0, 0, 0}};
    case SeamPixels::kRGB:
      return {4, 3, {2, 1, 0, 0}};
    case SeamPixels::kByte:
      return {4, 1, {0, 0, 0, 0}};  // the byte offset moves the origin
    case SeamPixels::kBGRA:
      return {4, 4, {2, 1, 0, 3}};
  }
  return {1, 1, {0, 0, 0, 0}};
}

// Runs inside the constructor's initialiser list, so a null port throws before the lock is tried.
const GrPortPtr& Checked(const GrPortPtr& port) {
  ThrowIfNil(port.Get());
  return port;
}

// A port's pixels locked and addressed with every coordinate clamped into its bounds: outside the
// port reads and writes land on the nearest border pixel.
class ClampedPixels {
 public:
  // The address is taken in the body, after mLock has been constructed, and mLock lives as long as
  // the object. Bounds exclude right and bottom, hence the 1 taken off: bounds of 0 to 640 clamp x
  // to 0..639.
  ClampedPixels(const GrPortPtr& port, SInt32 mode, SInt32 pixelBytes, SInt32 byteOffset)
      : mLock(Checked(port), mode, kLockWait) {
    const Rect& b = port->Bounds();
    mBase = reinterpret_cast<UInt8*>(mLock.GetBaseAddr()) + byteOffset;
    mRowBytes = port->GetRowBytes();
    mPixelBytes = pixelBytes;
    mLeft = b.left, mTop = b.top, mRight = b.right - 1, mBottom = b.bottom - 1;
  }
  // Coordinates are the port's own, so left and top are subtracted after clamping; mBase already
  // points at the wanted byte of the top left pixel.
  UInt8* At(SInt32 x, SInt32 y) const {
    x = x < mLeft ? mLeft : x > mRight ? mRight : x;
    y = y < mTop ? mTop : y > mBottom ? mBottom : y;
    return mBase + ptrdiff_t(y - mTop) * mRowBytes + ptrdiff_t(x - mLeft) * mPixelBytes;
  }

 private:
  StLockPxls mLock;
  UInt8* mBase = nullptr;
  ptrdiff_t mRowBytes = 0;
  SInt32 mPixelBytes = 1, mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
};

// A coordinate's pixel: halves go up, also below 0.
SInt32 PixelOf(float c) { return SInt32(std::floor(c + 0.5f)); }

// A value's stored byte: rounded by adding a half and truncating, then held to 0..255.
UInt8 ByteOf(float v) {
  const SInt32 b = SInt32(v + 0.5f);
  return UInt8(b < 0 ? 0 : b > 255 ? 255 : b);
}

// The new bytes stored at a pixel, straight or through the mask's byte there (255 keeps).
template <SeamPixels kKind>
void Store(UInt8* p, const UInt8 b[4], const ClampedPixels* mask, SInt32 x, SInt32 y) {
  constexpr Layout l = LayoutOf(kKind);
  if (mask == nullptr) {
    for (int i = 0; i < l.count; ++i) p[l.offsets[i]] = b[i];
    return;
  }
  // The mask is read at the work port's coordinates, clamped into the mask's own bounds, so both
  // ports must share one coordinate system.
  const uint32_t m = *mask->At(x, y);
  // The new alpha is scaled by what the mask lets through and the mask itself is added. Alpha 128
  // with mask 51 gives 128 * 204 / 255 = 102, plus 51 = 153. The sum cannot pass 255, because the
  // scaled part is at most 255 - m.
  if (kKind == SeamPixels::kBGRA) {
    const uint32_t alpha = b[3];
    // Mask 0 stores the new bytes exactly, even an alpha of 0, so this test has to precede the one
    // for alpha.
    if (m == 0) {
      for (int i = 0; i < 4; ++i) p[l.offsets[i]] = b[i];
    } else if (m == 255 || alpha == 0) {
      p[3] = UInt8(m);  // the destination's own alpha counts as opaque
    } else {
      for (int i = 0; i < 3; ++i) p[l.offsets[i]] = UInt8(pixel::Mix(p[l.offsets[i]], b[i], m));
      p[3] = UInt8(pixel::Div255(alpha * (255 - m)) + m);
    }
    return;
  }
  for (int i = 0; i < l.count; ++i) p[l.offsets[i]] = UInt8(pixel::Mix(p[l.offsets[i]], b[i], m));
}

// The grain beside the wire: per channel the smaller deviation of the two probe blocks, at least 1.
template <SeamPixels kKind>
void NoiseWidths(SInt32 widths[4], Point a, Point b, const GrPortPtr& work, SInt32 k) {
  float sa[4], sb[4];
  BlockStdDev(sa, a.h, a.v, 5, work, kKind, k);
  BlockStdDev(sb, b.h, b.v, 5, work, kKind, k);
  // BlockStdDev has filled only the entries of this kind, so the loop must not go past its count.
  for (int i = 0; i < LayoutOf(kKind).count; ++i) {
    float s = sa[i] <= sb[i] ? sa[i] : sb[i];
    // Noised divides by the width, so it must not truncate to 0. A width of 1 leaves a remainder
    // of 0 and adds no noise; a deviation of 3.7 becomes 3.
    if (std::fabs(s) < 1.0f) s = 1.0f;
    widths[i] = SInt32(s);
  }
}

// A value plus the noise of one draw: the remainder keeps the draw's sign.
float Noised(float v, SInt32 width, float scale) {
  // With width 3 the remainder is -2 to 2; a noise setting of 10 makes the scale 1, so the value
  // moves by at most 2 levels.
  const SInt32 r = SInt32(Random()) % width;
  return v + float(r) * scale;
}

// Works in a along the longer axis and b across it, so one loop serves both orientations; a tie
// goes to y. A section of no length has a zero step and writes its single pixel once.
template <SeamPixels kKind>
void EdgeBlend(float x0, float y0, float x1, float y1, const GrPortPtr& work,
               const ClampedPixels* mask, SInt32 noise, SInt32 k) {
  constexpr Layout l = LayoutOf(kKind);
  const float dx = x1 - x0, dy = y1 - y0, adx = std::fabs(dx), ady = std::fabs(dy);
  // Two steps are taken per pixel, hence the 2: this is the share of the ramp covered by one step.
  // A zero extent gives 0 instead of a division by zero.
  const float fx = adx == 0.0f ? 0.0f : 1.0f / (2.0f * adx);
  const float fy = ady == 0.0f ? 0.0f : 1.0f / (2.0f * ady);
  const float slope = dx == 0.0f ? 0.0f : dy / dx, inverse = dy == 0.0f ? 0.0f : dx / dy;
  const float scale = float(noise) * 0.1f;
  ClampedPixels dst(work, kLockWrite, l.pixelBytes, k);
  // The y-major walk is the x-major one with the axes exchanged.
  const bool xMajor = adx > ady;
  float a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0, a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  const float step = xMajor ? slope : inverse, f = xMajor ? fx : fy;
  // The walk only goes upwards, so the ends are put in order; step is a ratio of differences and
  // holds for either direction.
  if (a1 < a0) std::swap(a0, a1), std::swap(b0, b1);
  const auto at = [&](float a, float b) {
    return xMajor ? dst.At(PixelOf(a), PixelOf(b)) : dst.At(PixelOf(b), PixelOf(a));
  };
  SInt32 widths[4] = {1, 1, 1, 1};
  if (noise != 0) {
    // The blocks stretch 5 pixels right and down from their corners, so along the walk they cover
    // a0 - 6 to a0 - 2 and a1 + 1 to a1 + 5, outside the section. Point takes the vertical
    // coordinate first.
    float pa = a0, pb = b0;
    for (int i = 0; i < 6; ++i) pa -= 1.0f, pb -= step;
    const float qa = a1 + 1.0f, qb = b1 + step;
    const Point start = xMajor ? Point{SInt16(PixelOf(pb)), SInt16(PixelOf(pa))}
                               : Point{SInt16(PixelOf(pa)), SInt16(PixelOf(pb))};
    const Point end = xMajor ? Point{SInt16(PixelOf(qb)), SInt16(PixelOf(qa))}
                             : Point{SInt16(PixelOf(qa)), SInt16(PixelOf(qb))};
    NoiseWidths<kKind>(widths, start, end, work, k);
  }
  float v[4], dv[4];
  // Both ends have to be read before the loop, which overwrites them.
  const UInt8* s = at(a0, b0);
  const UInt8* e = at(a1, b1);
  for (int i = 0; i < l.count; ++i) {
    v[i] = float(s[l.offsets[i]]);
    dv[i] = (float(e[l.offsets[i]]) - v[i]) * f;
  }
  const float half = step * 0.5f;
  // The value advances before it is stored: from 0 to 100 over 5 pixels each step adds 10, and the
  // first store is 10. Two steps can round to the same pixel, where the later store goes on top.
  for (float a = a0, b = b0; a <= a1; b += half, a += 0.5f) {
    UInt8 q[4] = {0, 0, 0, 255};
    for (int i = 0; i < l.count; ++i) {
      v[i] += dv[i];
      q[i] = ByteOf(noise != 0 ? Noised(v[i], widths[i], scale) : v[i]);
    }
    const SInt32 px = PixelOf(xMajor ? a : b), py = PixelOf(xMajor ? b : a);
    Store<kKind>(dst.At(px, py), q, mask, px, py);
  }
}

template <SeamPixels kKind>
void Crossfade(float x1, float y1, float x2, float y2, const GrPortPtr& work,
               const ClampedPixels* mask, SInt32 noise, SInt32 k) {
  constexpr Layout l = LayoutOf(kKind);
  const float dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  const double s = dx == 0.0f ? 0.0 : double(dy) / double(dx);
  const double r = dy == 0.0f ? 0.0 : double(dx) / double(dy);
  // One pixel along the longer axis, positive there, with the matching share of the other axis;
  // the ends are ordered below to agree with it.
  const float ux = xMajor ? 1.0f : float(r), uy = xMajor ? float(s) : 1.0f;
  const float hx = ux * 0.5f, hy = uy * 0.5f;
  if (xMajor ? x2 < x1 : y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
  const SInt32 n = SInt32(xMajor ? std::fabs(dx) : std::fabs(dy));
  // The section's n whole pixels make m half-pixel positions, and the sample line is about three
  // times as long. For n = 2, m is 5, size 17 and centre 8: the section is samples 6 to 10, while
  // 1 to 5 before it and 12 to 16 beyond it feed the blend.
  const SInt32 m = 2 * n + 1, size = 3 * m + 2, centre = 3 * n + 2;
  const float mx = (x1 + x2) * 0.5f, my = (y1 + y2) * 0.5f;
  ClampedPixels dst(work, kLockWrite, l.pixelBytes, k);

  SInt32 widths[4] = {1, 1, 1, 1};
  if (noise != 0) {
    // These probes lie further out than those of EdgeBlend: for an x-major section the blocks
    // cover x1 - 11 to x1 - 7 and x2 + 6 to x2 + 10.
    float ax = x1, ay = y1, bx = x2, by = y2;
    for (int i = 0; i < 11; ++i) ax -= ux, ay -= uy;
    for (int i = 0; i < 6; ++i) bx += ux, by += uy;
    NoiseWidths<kKind>(widths, Point{SInt16(PixelOf(ay)), SInt16(PixelOf(ax))},
                       Point{SInt16(PixelOf(by)), SInt16(PixelOf(bx))}, work, k);
  }

  // The sample line: the picture along the cross-section's direction, truncated positions.
  std::vector<float> line(size_t(size) * 4, 0.0f), fade(size_t(size) * 4, 0.0f);
  const auto sample = [&](SInt32 i, float x, float y) {
    const UInt8* p = dst.At(SInt32(x), SInt32(y));
    for (int c = 0; c < l.count; ++c) line[size_t(i) * 4 + size_t(c)] = float(p[l.offsets[c]]);
  };
  // All samples are taken before the first put, so the blend never picks up a pixel this section
  // has already rewritten. Going out from the middle keeps the accumulated step error even on both
  // sides.
  sample(centre, mx, my);
  {
    float x = mx, y = my;
    for (SInt32 i = centre + 1; i < size; ++i) x += hx, y += hy, sample(i, x, y);
  }
  {
    float x = mx, y = my;
    for (SInt32 i = centre - 1; i >= 0; --i) x -= hx, y -= hy, sample(i, x, y);
  }
  // The crossfade of the two mirror images, the Q2 side rising from 1/m to 1.
  const float wStep = 1.0f / float(m);
  float w = wStep;
  // With n = 2, position 0 blends 1/5 of sample 16 with 4/5 of sample 5, and position 4 takes
  // sample 12 at full weight, up to rounding.
  for (SInt32 j = 0; j < m; ++j, w += wStep)
    for (int c = 0; c < l.count; ++c) {
      const float far = line[size_t(size - 1 - j) * 4 + size_t(c)];
      const float nearSide = line[size_t(m - j) * 4 + size_t(c)];
      fade[size_t(j) * 4 + size_t(c)] = w * far + (1.0f - w) * nearSide;
    }
  const auto put = [&](SInt32 j, float x, float y) {
    UInt8 q[4] = {0, 0, 0, 255};
    for (int c = 0; c < l.count; ++c) {
      const float v = fade[size_t(j) * 4 + size_t(c)];
      q[c] = ByteOf(noise != 0 ? Noised(v, widths[c], float(noise) * 0.1f) : v);
    }
    const SInt32 px = PixelOf(x), py = PixelOf(y);
    Store<kKind>(dst.At(px, py), q, mask, px, py);
  };
  // Position n is the section's middle, the counterpart of centre in the sample line. Writing
  // retraces the same half steps but rounds positions where sampling truncated them.
  put(n, mx, my);
  {
    float x = mx, y = my;
    for (SInt32 j = n + 1; j <= 2 * n; ++j) x += hx, y += hy, put(j, x, y);
  }
  {
    float x = mx, y = my;
    for (SInt32 j = n - 1; j >= 0; --j) x -= hx, y -= hy, put(j, x, y);
  }
}

template <void (*kRun)(float, float, float, float, const GrPortPtr&, const ClampedPixels*, SInt32,
                       SInt32)>
void WithMask(float x1, float y1, float x2, float y2, const GrPortPtr& work, const GrPortPtr& mask,
              SInt32 noise, SInt32 k) {
  // A null reader is what Store takes as no mask, so the new bytes go in unmixed.
  if (!mask) return kRun(x1, y1, x2, y2, work, nullptr, noise, k);
  // The reader steps one byte per pixel, so another depth would be addressed wrongly.
  if (mask->GetPixelDepth() != 8)
    ThrowLException(kGenericError, "wire removal: selection mask of {} bits, 8 expected",
                    mask->GetPixelDepth());
  // Must outlive the call, because the fill only holds a pointer to it.
  const ClampedPixels reader(mask, kLockRead, 1, 0);
  kRun(x1, y1, x2, y2, work, &reader, noise, k);
}

}  // namespace

// The first pass turns sum into the mean, the second adds up squared distances from it. n must be
// at least 1, since the block's area is a divisor; entries of result past the answered count stay
// as they were. A 2 x 2 block of 10, 10, 14 and 14 has mean 12 and deviation 2.
int BlockStdDev(float result[4], SInt32 x, SInt32 y, SInt32 n, const GrPortPtr& port,
                SeamPixels kind, SInt32 byteOffset) {
  const Layout l = LayoutOf(kind);
  const ClampedPixels src(port, kLockRead, l.pixelBytes,
                          kind == SeamPixels::kByte ? byteOffset : 0);
  const float inv = 1.0f / float(n * n);
  float sum[4] = {0, 0, 0, 0}, squares[4] = {0, 0, 0, 0};
  for (SInt32 j = y; j < y + n; ++j)
    for (SInt32 i = x; i < x + n; ++i)
      for (int c = 0; c < l.count; ++c) sum[c] += float(src.At(i, j)[l.offsets[c]]);
  for (int c = 0; c < l.count; ++c) sum[c] *= inv;
  for (SInt32 j = y; j < y + n; ++j)
    for (SInt32 i = x; i < x + n; ++i)
      for (int c = 0; c < l.count; ++c) {
        const float d = float(src.At(i, j)[l.offsets[c]]) - sum[c];
        squares[c] += d * d;
      }
  for (int c = 0; c < l.count; ++c) result[c] = std::sqrt(squares[c] * inv);
  return l.count;
}

// Turns the run-time kind into a template instance. It returns from the enclosing function and
// uses that function's parameter names, so both users have to keep them as spelled; only the
// one-byte kind receives the offset.
#define WIRE_BY_KIND(fn)                                                                     \
  switch (kind) {                                                                            \
    case SeamPixels::kGrey:                                                                  \
      return WithMask<fn<SeamPixels::kGrey>>(x1, y1, x2, y2, work, mask, noise, 0);          \
    case SeamPixels::kRGB:                                                                   \
      return WithMask<fn<SeamPixels::kRGB>>(x1, y1, x2, y2, work, mask, noise, 0);           \
    case SeamPixels::kByte:                                                                  \
      return WithMask<fn<SeamPixels::kByte>>(x1, y1, x2, y2, work, mask, noise, byteOffset); \
    case SeamPixels::kBGRA:                                                                  \
      return WithMask<fn<SeamPixels::kBGRA>>(x1, y1, x2, y2, work, mask, noise, 0);          \
  }

void SeamEdgeBlend(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                   const GrPortPtr& mask, SInt32 noise, SeamPixels kind, SInt32 byteOffset) {
  WIRE_BY_KIND(EdgeBlend)
}

void SeamCrossfade(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                   const GrPortPtr& mask, SInt32 noise, SeamPixels kind, SInt32 byteOffset) {
  WIRE_BY_KIND(Crossfade)
}

#undef WIRE_BY_KIND

void SeamCrossSection(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                      const GrPortPtr& mask, SInt32 noise, SInt32 channel,
                      const WireRemovalSettings& settings) {
  ThrowIfNil(work.Get());
  // These defaults are the 8-bit case, where channel is not looked at.
  SeamPixels kind = SeamPixels::kGrey;
  SInt32 k = 0;
  const SInt32 depth = work->GetPixelDepth();
  if (depth == 32) {
    switch (channel) {
      case 0:
        kind = SeamPixels::kRGB;
        break;
      case 1:
        kind = SeamPixels::kBGRA;
        break;
      case 3:
      case 4:
      case 5:
      case 6:
        kind = SeamPixels::kByte;
        // Channels 3, 4, 5 and 6 are red, green, blue and alpha, at bytes 2, 1, 0 and 3 of a B, G,
        // R, A pixel.
        k = channel == 3 ? 2 : channel == 4 ? 1 : channel == 5 ? 0 : 3;
        break;
      default:
        return;
    }
  } else if (depth != 8) {
    ThrowLException(kGenericError, "wire removal: frame of {} bits, 8 or 32 allowed", depth);
  }
  if (settings.sampling == 2)
    SeamEdgeBlend(x1, y1, x2, y2, work, mask, noise, kind, k);
  else
    SeamCrossfade(x1, y1, x2, y2, work, mask, noise, kind, k);
}

Rect SeamLine(float x1, float y1, float x2, float y2, const GrPortPtr& work, const GrPortPtr& mask,
              UInt32 protectMask, const WireRemovalSettings& settings, dab::DabUndo* undo) {
  // Past this point dx and dy are not both 0, which the angle cases below rely on.
  if (SInt16(x1) == SInt16(x2) && SInt16(y1) == SInt16(y2)) return Rect{0, 0, 0, 0};
  ThrowIfNil(work.Get());
  const float dx = x2 - x1, dy = y2 - y1;
  const float m = dx == 0.0f ? 0.0f : dy / dx, n = dy == 0.0f ? 0.0f : dx / dy;
  const float w = float(settings.width);
  const float pi = 3.14159265358979f;
  const float theta = float(settings.degrees) * 2.0f * pi / 360.0f;
  // The fills take 0 as no noise, so the switch and the amount travel as one number.
  const SInt32 noise = settings.noiseOn == 1 ? settings.noise : 0;
  const float alpha = std::atan(std::fabs(m));
  // A section runs both ways from its centre, so turning it by pi gives the same section: 135
  // degrees becomes -45.
  const float canvas = theta < pi / 2.0f ? theta : theta - pi;
  float psi;
  // A horizontal stroke has angle 0, so both references agree there. Otherwise the stroke's own
  // angle is worked in: going down to the right at 45 degrees with 90 set, psi is 45 + 90 - 180 =
  // -45, at right angles to the stroke.
  if (settings.relativeTo == 2 || (m == 0.0f && dx != 0.0f))
    psi = canvas;
  else if (dx == 0.0f)
    psi = theta - pi / 2.0f;
  else if (m > 0.0f)
    psi = alpha + theta - pi;
  else
    psi = theta <= pi / 2.0f ? theta - alpha : theta - alpha - pi;
  // The width is the reach to each side, so a width of 3 makes sections 6 pixels long.
  const float ux = std::cos(psi) * w, uy = std::sin(psi) * w;

  // The area the cross-sections reach: the pixels their rounded positions land on, the last
  // column and row included (right and bottom exclusive).
  float left = x1 - ux, right = left, top = y1 - uy, bottom = top;
  // Every section lies between the first and the last, so the ends of those two bound them all.
  for (const auto& [cx, cy] :
       {std::pair<float, float>{x1 + ux, y1 + uy}, {x2 - ux, y2 - uy}, {x2 + ux, y2 + uy}}) {
    left = std::fmin(left, cx), right = std::fmax(right, cx);
    top = std::fmin(top, cy), bottom = std::fmax(bottom, cy);
  }
  // Rounding can carry a position to floor + 1 and the rectangle excludes its end, hence the 2: a
  // reach of 10.6 lands on pixel 11 and gives 12.
  const Rect area{SInt16(std::floor(top)), SInt16(std::floor(left)), SInt16(std::floor(bottom) + 2),
                  SInt16(std::floor(right) + 2)};
  if (undo != nullptr) undo->BackupDabRect(area);

  const SInt32 channel = dab::PaintChannelIndex(protectMask);
  const auto cross = [&](float px, float py) {
    SeamCrossSection(px - ux, py - uy, px + ux, py + uy, work, mask, noise, channel, settings);
  };
  // The walk climbs the longer axis from its lower end and takes the other coordinate from that
  // same end. From (10, 4) to (6, 2) it starts at (6, 2) and moves by (0.5, 0.25), 9 sections in
  // all.
  if (std::fabs(dx) > std::fabs(dy)) {
    float x = x2 < x1 ? x2 : x1, y = x2 < x1 ? y2 : y1;
    const float stop = x2 < x1 ? x1 : x2;
    for (; x <= stop; y += m * 0.5f, x += 0.5f) cross(x, y);
  } else {
    float x = y2 < y1 ? x2 : x1, y = y2 < y1 ? y2 : y1;
    const float stop = y2 < y1 ? y1 : y2;
    for (; y <= stop; x += n * 0.5f, y += 0.5f) cross(x, y);
  }
  return area;
}

}  // namespace wire
