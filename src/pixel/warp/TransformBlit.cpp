// The entry, the routing table, the frame's shared paths and every instance of
// the engine. All instances are instantiated here, from the one list in
// TransformOps.inc, so code size and compile time stay visible in one place.

#include "pixel/warp/TransformBlit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/Geometry.h"
#include "pixel/common/PixelMatrix.h"
#include "pixel/resample/ResampleBlit.h"
#include "pixel/resample/ResampleTable.h"
#include "pixel/warp/TransformFrame.h"
#include "pixel/warp/TransformTable.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"

namespace warp {

std::atomic<bool> gReferenceOnly{false};

namespace {

std::atomic<const void*> gScreenBase{nullptr};

// A double to 32 bits toward zero. NaN gives 0 and values beyond the range
// saturate, so a stray infinity or huge ratio can never be undefined behaviour.
int32_t Trunc32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// A value stored into a Rect field keeps its low 16 bits.
int16_t Low16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }
int16_t Neg16(int16_t v) { return Low16(-int64_t(v)); }
int16_t TruncEdge(double v) { return Low16(Trunc32(v)); }

// Whole, or the reciprocal of a whole number, in double precision: 1/49 is not
// (1.0 / (1.0 / 49) is 49.00000000000001). A NaN ratio (both extents 0) counts
// as equal to whatever it meets, so it passes; -inf passes too (its reciprocal
// is -0), +inf and 0 do not.
bool IsWholeRatio(double r) {
  if (std::isnan(r)) return true;
  if (r > 1.0) return double(Trunc32(r)) == r;
  const double q = 1.0 / r;
  return std::isnan(q) || double(Trunc32(q)) == q;
}

bool IsUnitRatio(double r) { return std::isnan(r) || r == 1.0; }

const void* ScreenBase() {
  if (const void* base = gScreenBase.load(std::memory_order_relaxed)) return base;
  PixMapHandle pm = GetGDevPixMap(GetMainDevice());
  return pm != nullptr && *pm != nullptr ? (*pm)->baseAddr : nullptr;
}

bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

intptr_t StrideBytes(const TransformSurface& s, int pixelSize) {
  return pixelSize == 4 ? intptr_t(s.mRowBytes / 4) * 4 : intptr_t(s.mRowBytes);
}

const uint8_t* PixelAt(const TransformSurface& s, int pixelSize, int32_t h, int32_t v) {
  return static_cast<const uint8_t*>(s.mBaseAddr) +
         intptr_t(v - s.mBounds.top) * StrideBytes(s, pixelSize) +
         intptr_t(h - s.mBounds.left) * pixelSize;
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// ------------------------------------------------------------------------------------------
// Toolbox path: CopyBits between two worlds made over the surfaces' own pixels,
// with the destination current and drawing black on white. Each step is a scope
// object, undone in reverse order on every exit.

class WorldOver {
 public:
  explicit WorldOver(const TransformSurface& s) {
    const OSErr err = NewGWorldFromPtr(&mWorld, s.mPixelFormat, &s.mBounds, nullptr, nullptr, 0,
                                       static_cast<Ptr>(s.mBaseAddr), s.mRowBytes);
    if (err != noErr) ThrowLException(err);
  }
  ~WorldOver() { DisposeGWorld(mWorld); }
  WorldOver(const WorldOver&) = delete;
  WorldOver& operator=(const WorldOver&) = delete;
  GWorldPtr Get() const { return mWorld; }

 private:
  GWorldPtr mWorld = nullptr;
};

class CurrentPortChange {
 public:
  explicit CurrentPortChange(GWorldPtr world) {
    GetGWorld(&mPort, &mDevice);
    SetGWorld(world, nullptr);
  }
  ~CurrentPortChange() { SetGWorld(mPort, mDevice); }
  CurrentPortChange(const CurrentPortChange&) = delete;
  CurrentPortChange& operator=(const CurrentPortChange&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
};

class BlackOnWhite {
 public:
  BlackOnWhite() {
    GetForeColor(&mFore);
    GetBackColor(&mBack);
    const RGBColor black = {0, 0, 0};
    const RGBColor white = {65535, 65535, 65535};
    RGBForeColor(&black);
    RGBBackColor(&white);
  }
  ~BlackOnWhite() {
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
  }
  BlackOnWhite(const BlackOnWhite&) = delete;
  BlackOnWhite& operator=(const BlackOnWhite&) = delete;

 private:
  RGBColor mFore{};
  RGBColor mBack{};
};

// The port layer's copy-mode mapping (CopyModeToQDMode), repeated here because the surface form
// does not link the port layer; the port form uses the port layer's own.
SInt16 ToolboxTransferMode(TransformCopyMode mode) {
  static constexpr SInt16 kModes[11] = {srcCopy, srcXor, ditherCopy, addMax,      adMin, adMin,
                                        addMax,  subPin, blend,      transparent, addPin};
  if (mode < 0 || mode > 10)
    ThrowLException(kGenericError, "transform blit: copy mode {}, 0 to 10 allowed", int(mode));
  return kModes[mode];
}

// ------------------------------------------------------------------------------------------
// Resample path helpers.

ResampleSurface AsResample(const TransformSurface& s) {
  return ResampleSurface{s.mBaseAddr, s.mRowBytes, s.mPixelFormat, s.mDepth, s.mBounds};
}

void ReverseRow(uint8_t* p, int32_t count) {
  for (int32_t i = 0; i < count; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

// The resampler reads its other rules' surfaces as A, R, G, B. A 'BGRA'
// destination is turned into ARGB in place over the area that can be drawn, and
// back afterwards, also on an exception.
class ArgbInPlace {
 public:
  ArgbInPlace(const TransformSurface& s, const Rect& area) : mSurface(s) {
    RectIntersect(area, s.mBounds, mArea);
    Flip();
  }
  ~ArgbInPlace() { Flip(); }
  ArgbInPlace(const ArgbInPlace&) = delete;
  ArgbInPlace& operator=(const ArgbInPlace&) = delete;

 private:
  void Flip() {
    const int32_t count = int32_t(mArea.right) - mArea.left;
    for (int32_t v = mArea.top; v < mArea.bottom; ++v) {
      ReverseRow(const_cast<uint8_t*>(PixelAt(mSurface, 4, mArea.left, v)), count);
    }
  }
  const TransformSurface& mSurface;
  Rect mArea{};
};

// A 'BGRA' source as an ARGB copy of the source rectangle and one pixel around
// it (every pixel a nearest-neighbour sample of the destination rectangle can
// reach), inside the source bounds. False when no source pixel lies there.
bool StageArgbSource(const TransformSurface& src, const Rect& srcRect, std::vector<uint8_t>& pixels,
                     ResampleSurface& staged) {
  const int32_t left =
      std::max<int32_t>(std::min(srcRect.left, srcRect.right) - 1, src.mBounds.left);
  const int32_t right =
      std::min<int32_t>(std::max(srcRect.left, srcRect.right) + 1, src.mBounds.right);
  const int32_t top = std::max<int32_t>(std::min(srcRect.top, srcRect.bottom) - 1, src.mBounds.top);
  const int32_t bottom =
      std::min<int32_t>(std::max(srcRect.top, srcRect.bottom) + 1, src.mBounds.bottom);
  if (right <= left || bottom <= top) return false;
  const int32_t width = right - left;
  pixels.resize(size_t(width) * 4 * size_t(bottom - top));
  for (int32_t v = top; v < bottom; ++v) {
    uint8_t* row = pixels.data() + size_t(v - top) * size_t(width) * 4;
    std::memcpy(row, PixelAt(src, 4, left, v), size_t(width) * 4);
    ReverseRow(row, width);
  }
  staged = ResampleSurface{pixels.data(), width * 4, kResampleFormatARGB, 32,
                           Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)}};
  return true;
}

void PlacementInverse(const Rect& srcRect, const Rect& dstRect, double sx, double sy,
                      Matrix3x3d& inverse) {
  Matrix3x3d m;
  m.SetIdentity();
  m.PreTranslate(-double(srcRect.left), -double(srcRect.top));
  m.PreScale(sx, sy);
  m.PreTranslate(double(dstRect.left), double(dstRect.top));
  m.Invert(inverse);
}

// ------------------------------------------------------------------------------------------
// The table.

template <class Rule, class S, class D>
constexpr TransformInstance PairInstance() {
  if constexpr (!Rule::kGreyInstances && (S::kGrey || D::kGrey)) {
    return nullptr;
  } else {
    return &TransformBlitInstance<Rule, S, D>;
  }
}

template <class Rule>
constexpr TransformOpEntry MakeEntry(CompositeOp op) {
  return TransformOpEntry{
      op,
      Rule::kName,
      {PairInstance<Rule, Argb32, Argb32>(), PairInstance<Rule, Argb32, Bgra32>(),
       PairInstance<Rule, Argb32, Grey8>(), PairInstance<Rule, Bgra32, Argb32>(),
       PairInstance<Rule, Bgra32, Bgra32>(), PairInstance<Rule, Bgra32, Grey8>(),
       PairInstance<Rule, Grey8, Argb32>(), PairInstance<Rule, Grey8, Bgra32>(),
       PairInstance<Rule, Grey8, Grey8>()}};
}

constexpr TransformOpEntry kEntries[] = {
#define VISTREL_TRANSFORM_OP(code, Rule) MakeEntry<Rule>(code),
#include "pixel/warp/TransformOps.inc"
#undef VISTREL_TRANSFORM_OP
};

constexpr TransformOpEntry kDefaultEntry = MakeEntry<DefaultOp>(0);

// An engine-format surface must hold what its format says; the pixel loops
// trust it.
void CheckEngineSurface(const TransformSurface& s, int index) {
  const int size = index == kPairGrey ? 1 : 4;
  if (s.mDepth != size * 8)
    ThrowLException(kGenericError, "transform blit: surface of depth {} where {} belongs", s.mDepth,
                    size * 8);
  if (IsEmpty(s.mBounds)) return;
  if (s.mBaseAddr == nullptr) ThrowLException(kNilPointerError);
  const int64_t width = int64_t(s.mBounds.right) - s.mBounds.left;
  const int64_t rowBytes = std::llabs(int64_t(StrideBytes(s, size)));
  if (rowBytes < width * size)
    ThrowLException(kGenericError, "transform blit: row bytes {} too few for {} pixels of {} bytes",
                    rowBytes, width, size);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The frame's shared parts.

double TransformRatio(int16_t dstLow, int16_t dstHigh, int16_t srcLow, int16_t srcHigh) {
  return double(int32_t(dstHigh) - dstLow) / double(int32_t(srcHigh) - srcLow);
}

TransformPath ChoosePath(const TransformSurface& dst, double sx, double sy,
                         TransformCopyMode copyMode) {
  if (copyMode != 0 && copyMode != 9) return TransformPath::kToolbox;
  const bool screen = dst.mBaseAddr != nullptr && dst.mBaseAddr == ScreenBase();
  if (screen && !(IsUnitRatio(sx) && IsUnitRatio(sy))) return TransformPath::kToolbox;
  return IsWholeRatio(sx) && IsWholeRatio(sy) ? TransformPath::kIntegral : TransformPath::kResample;
}

void ToolboxCopy(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                 const Rect& dstRect, TransformCopyMode copyMode) {
  WorldOver dstWorld(dst);
  WorldOver srcWorld(src);
  CurrentPortChange change(dstWorld.Get());
  BlackOnWhite colours;
  const SInt16 mode = ToolboxTransferMode(copyMode);
  CopyBits(GetPortBitMapForCopyBits(srcWorld.Get()), GetPortBitMapForCopyBits(dstWorld.Get()),
           &srcRect, &dstRect, mode, nullptr);
}

void ResamplePath(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                  const Rect& dstRect, double sx, double sy, CompositeOp op) {
  Matrix3x3d inverse;
  PlacementInverse(srcRect, dstRect, sx, sy,
                   inverse);  // -2 before anything else
  // Nothing to fill, or nothing to sample (the resampler would refuse these as
  // bad geometry).
  if (IsEmpty(dstRect) || IsEmpty(src.mBounds) || IsEmpty(dst.mBounds)) return;
  // The resampler has no rule for grey: such a pair keeps its destination at
  // these ratios.
  if (src.mPixelFormat == kTransformFormatGrey || dst.mPixelFormat == kTransformFormatGrey) return;

  ResampleSurface s = AsResample(src);
  ResampleSurface d = AsResample(dst);
  const resample::ResampleOpEntry* rule = resample::FindResampleOp(op);
  const bool argbOnly = rule != nullptr && !rule->mAllPairs;
  std::vector<uint8_t> staged;
  if (argbOnly && src.mPixelFormat == kTransformFormatBGRA) {
    if (!StageArgbSource(src, srcRect, staged, s)) return;
  }
  if (argbOnly && dst.mPixelFormat == kTransformFormatBGRA) {
    ArgbInPlace flipped(dst, dstRect);
    d.mPixelFormat = kResampleFormatARGB;
    ResampleBlit(s, d, 0, &inverse, 1, &dstRect, 255, 0, 0, 1, nullptr, 0, 0.0, op);
    return;
  }
  ResampleBlit(s, d, 0, &inverse, 1, &dstRect, 255, 0, 0, 1, nullptr, 0, 0.0, op);
}

bool PlanIntegral(const TransformSurface& src, const TransformSurface& dst, const Rect& srcRect,
                  const Rect& dstRect, double sx, double sy, int srcSize, int dstSize,
                  IntegralPlan& plan) {
  // An axis with both extents 0 has nothing on it; inverted rectangles
  // (negative ratios) and infinite ones give no whole step and draw nothing
  // either.
  if (std::isnan(sx) || std::isnan(sy)) return false;
  const int32_t stepX = sx < 1.0 ? Trunc32(1.0 / sx) : 1;
  const int32_t repeatX = sx > 1.0 ? Trunc32(sx) : 1;
  const int32_t stepY = sy < 1.0 ? Trunc32(1.0 / sy) : 1;
  const int32_t repeatY = sy > 1.0 ? Trunc32(sy) : 1;
  if (stepX < 1 || repeatX < 1 || stepY < 1 || repeatY < 1) return false;

  // Each side clipped to its surface and measured from its rectangle's corner.
  Rect limit;
  RectIntersect(dstRect, dst.mBounds, limit);
  Rect srcClip;
  RectIntersect(srcRect, src.mBounds, srcClip);
  Rect d = limit;
  Rect s = srcClip;
  RectOffset(d, Neg16(dstRect.left), Neg16(dstRect.top));
  RectOffset(s, Neg16(srcRect.left), Neg16(srcRect.top));

  // To the finer grid of each axis, intersected, and back.
  if (sx >= 1.0) {
    s.left = TruncEdge(s.left * sx);
    s.right = TruncEdge(s.right * sx);
  } else {
    d.left = TruncEdge(d.left / sx);
    d.right = TruncEdge(d.right / sx);
  }
  if (sy >= 1.0) {
    s.top = TruncEdge(s.top * sy);
    s.bottom = TruncEdge(s.bottom * sy);
  } else {
    d.top = TruncEdge(d.top / sy);
    d.bottom = TruncEdge(d.bottom / sy);
  }
  Rect c;
  RectIntersect(s, d, c);
  s = c;
  d = c;
  if (sx >= 1.0) {
    s.left = TruncEdge(c.left / sx);
    s.right = TruncEdge(c.right / sx);
  } else {
    d.left = TruncEdge(c.left * sx);
    d.right = TruncEdge(c.right * sx);
  }
  if (sy >= 1.0) {
    s.top = TruncEdge(c.top / sy);
    s.bottom = TruncEdge(c.bottom / sy);
  } else {
    d.top = TruncEdge(c.top * sy);
    d.bottom = TruncEdge(c.bottom * sy);
  }
  RectOffset(d, dstRect.left, dstRect.top);
  RectOffset(s, srcRect.left, srcRect.top);

  const int64_t w = int64_t(s.right) - s.left;
  const int64_t h = int64_t(s.bottom) - s.top;
  if (w <= 0 || h <= 0) return false;
  int64_t srcX = s.left, srcY = s.top, dstX = d.left, dstY = d.top;
  int64_t samples = CeilDiv(w, stepX);
  int64_t rows = CeilDiv(h, stepY);

  // A large reduction carried back through doubles can start a pixel before the
  // clip: those samples are skipped. A repeated axis starts inside it by
  // construction; if 16-bit wrap of huge scaled coordinates broke that, nothing
  // is drawn.
  if (dstX < limit.left) {
    if (repeatX != 1) return false;
    const int64_t k = limit.left - dstX;
    srcX += k * stepX;
    samples -= k;
    dstX = limit.left;
  }
  if (dstY < limit.top) {
    if (repeatY != 1) return false;
    const int64_t k = limit.top - dstY;
    srcY += k * stepY;
    rows -= k;
    dstY = limit.top;
  }
  // Runs and groups end at the far edges of the clipped destination rectangle.
  const int64_t spanX = std::min<int64_t>(samples * repeatX, int64_t(limit.right) - dstX);
  const int64_t spanY = std::min<int64_t>(rows * repeatY, int64_t(limit.bottom) - dstY);
  if (spanX <= 0 || spanY <= 0) return false;
  samples = CeilDiv(spanX, repeatX);
  rows = CeilDiv(spanY, repeatY);
  // Every kept source pixel lies in the source rectangle clipped to its
  // surface.
  if (srcX < srcClip.left || srcY < srcClip.top || srcX + (samples - 1) * stepX >= srcClip.right ||
      srcY + (rows - 1) * stepY >= srcClip.bottom) {
    return false;
  }

  plan.mSrc = PixelAt(src, srcSize, int32_t(srcX), int32_t(srcY));
  plan.mSrcRowStep = intptr_t(stepY) * StrideBytes(src, srcSize);
  plan.mSrcPixStep = intptr_t(stepX) * srcSize;
  plan.mDst = const_cast<uint8_t*>(PixelAt(dst, dstSize, int32_t(dstX), int32_t(dstY)));
  plan.mDstStride = StrideBytes(dst, dstSize);
  plan.mSamples = int32_t(samples);
  plan.mRepeatX = repeatX;
  plan.mLastRunX = int32_t(spanX - (samples - 1) * repeatX);
  plan.mRows = int32_t(rows);
  plan.mRepeatY = repeatY;
  plan.mLastRunY = int32_t(spanY - (rows - 1) * repeatY);
  plan.mNarrowing = sx < 1.0;
  plan.mUnitX = sx == 1.0;
  return true;
}

int TransformFormatIndex(uint32_t pixelFormat) {
  if (pixelFormat == kTransformFormatBGRA) return kPairBgra;
  if (pixelFormat == kTransformFormatARGB) return kPairArgb;
  if (pixelFormat == kTransformFormatGrey) return kPairGrey;
  return -1;
}

const TransformOpEntry& FindTransformOp(CompositeOp op) {
  for (const TransformOpEntry& e : kEntries) {
    if (e.mOp == op) return e;
  }
  return kDefaultEntry;
}

const TransformOpEntry* TransformOpEntries(size_t& count) {
  count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

const TransformOpEntry& TransformDefaultOp() { return kDefaultEntry; }

}  // namespace warp

void TransformBlit(const TransformSurface* srcPort, const TransformSurface* dstPort,
                   const Rect* srcRect, const Rect* dstRect, TransformCopyMode copyMode,
                   CompositeOp op) {
  using namespace warp;
  if (srcPort == nullptr) ThrowLException(kNilPointerError);
  if (dstPort == nullptr) ThrowLException(kNilPointerError);
  if (srcRect == nullptr || dstRect == nullptr) ThrowLException(kNilPointerError);
  const int srcIndex = TransformFormatIndex(srcPort->mPixelFormat);
  const int dstIndex = srcIndex < 0 ? -1 : TransformFormatIndex(dstPort->mPixelFormat);
  if (srcIndex < 0 || dstIndex < 0) {
    ToolboxCopy(*srcPort, *dstPort, *srcRect, *dstRect, copyMode);
    return;
  }
  CheckEngineSurface(*srcPort, srcIndex);
  CheckEngineSurface(*dstPort, dstIndex);
  const TransformInstance instance = FindTransformOp(op).mPairs[srcIndex * 3 + dstIndex];
  if (instance != nullptr) instance(*srcPort, *dstPort, *srcRect, *dstRect, copyMode, op);
}

TransformPath TransformChoosePath(const TransformSurface& dstPort, const Rect& srcRect,
                                  const Rect& dstRect, TransformCopyMode copyMode) {
  const double sx = warp::TransformRatio(dstRect.left, dstRect.right, srcRect.left, srcRect.right);
  const double sy = warp::TransformRatio(dstRect.top, dstRect.bottom, srcRect.top, srcRect.bottom);
  return warp::ChoosePath(dstPort, sx, sy, copyMode);
}

void TransformPlacementInverse(const Rect& srcRect, const Rect& dstRect, Matrix3x3d& inverse) {
  const double sx = warp::TransformRatio(dstRect.left, dstRect.right, srcRect.left, srcRect.right);
  const double sy = warp::TransformRatio(dstRect.top, dstRect.bottom, srcRect.top, srcRect.bottom);
  warp::PlacementInverse(srcRect, dstRect, sx, sy, inverse);
}

void TransformResample(const TransformSurface& srcPort, const TransformSurface& dstPort,
                       const Rect& srcRect, const Rect& dstRect, CompositeOp op) {
  const double sx = warp::TransformRatio(dstRect.left, dstRect.right, srcRect.left, srcRect.right);
  const double sy = warp::TransformRatio(dstRect.top, dstRect.bottom, srcRect.top, srcRect.bottom);
  warp::ResamplePath(srcPort, dstPort, srcRect, dstRect, sx, sy, op);
}

void SetTransformReferenceOnly(bool referenceOnly) { warp::gReferenceOnly.store(referenceOnly); }

void SetTransformScreenBase(const void* base) { warp::gScreenBase.store(base); }
