// Entry and dispatch. Every loop instance of the engine is instantiated here, from the one list in
// ResampleOps.inc, so code size and compile time stay visible in one place.

#include "pixel/resample/ResampleBlit.h"

#include <atomic>
#include <cstring>

#include "pixel/resample/ResampleLoop.h"
#include "pixel/resample/ResampleTable.h"
#include "pixel/xfer/ProgramRandom.h"

namespace resample {
namespace {

std::atomic<bool> gReferenceOnly{false};

template <class Rule, template <class> class S, class Src, class Dst>
constexpr ResamplePairInstances MakePair() {
  return ResamplePairInstances{&ResampleLoop<Rule, S<Src>, Dst, true>,
                               &ResampleLoop<Rule, S<Src>, Dst, false>};
}

// Pair slots: source BGRA * 2 + destination BGRA. A rule that reads every surface as ARGB has one
// instance per sampler, in every slot.
template <class Rule, bool kAllPairs, template <class> class S>
constexpr ResampleSamplerInstances MakeSampler() {
  if constexpr (kAllPairs) {
    return ResampleSamplerInstances{{MakePair<Rule, S, Pixel32<Argb32>, Pixel32<Argb32>>(),
                                     MakePair<Rule, S, Pixel32<Argb32>, Pixel32<Bgra32>>(),
                                     MakePair<Rule, S, Pixel32<Bgra32>, Pixel32<Argb32>>(),
                                     MakePair<Rule, S, Pixel32<Bgra32>, Pixel32<Bgra32>>()}};
  } else {
    constexpr ResamplePairInstances argb = MakePair<Rule, S, Pixel32<Argb32>, Pixel32<Argb32>>();
    return ResampleSamplerInstances{{argb, argb, argb, argb}};
  }
}

template <class Rule, bool kAllPairs>
constexpr ResampleOpEntry MakeEntry(int32_t op) {
  return ResampleOpEntry{op,
                         Rule::kName,
                         kAllPairs,
                         {MakeSampler<Rule, kAllPairs, SampleNearestNeighbor>(),
                          MakeSampler<Rule, kAllPairs, SampleBilinear>()}};
}

constexpr bool kAllPairs = true;
constexpr bool kArgbOnly = false;

constexpr ResampleOpEntry kEntries[] = {
#define VISTREL_RESAMPLE_OP(code, Rule, Pairs) MakeEntry<rule::Rule, k##Pairs>(code),
#include "pixel/resample/ResampleOps.inc"
#undef VISTREL_RESAMPLE_OP
};

bool Is32BitFormat(const ResampleSurface& s) {
  return s.mDepth == 32 &&
         (s.mPixelFormat == kResampleFormatARGB || s.mPixelFormat == kResampleFormatBGRA);
}

bool Degenerate(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

void CheckSurface(const ResampleSurface& s) {
  if (Degenerate(s.mBounds)) throw LException(kSingularMatrixError);
  if (s.mBaseAddr == nullptr) throw LException(kNilPointerError);
  const int64_t need = (int64_t(s.mBounds.right) - s.mBounds.left) * 4;
  const int64_t have = s.mRowBytes < 0 ? -int64_t(s.mRowBytes) : int64_t(s.mRowBytes);
  if (have < need) throw LException(kSingularMatrixError);
}

}  // namespace

uint32_t rule::DrawDissolve() { return uint32_t(NextProgramRandom(ProgramRandomState())); }

const ResampleOpEntry* FindResampleOp(int32_t op) {
  for (const ResampleOpEntry& e : kEntries) {
    if (e.mOp == op) return &e;
  }
  return nullptr;
}

const ResampleOpEntry* ResampleOpEntries(size_t& count) {
  count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

}  // namespace resample

void ResampleBlit(const ResampleSurface& srcPort, const ResampleSurface& dstPort,
                  int32_t samplerKind, const Matrix3x3d* matrices, uint32_t matrixCount,
                  const Rect* clipRect, uint32_t opacity, uint32_t reserved1, uint32_t outsidePixel,
                  uint32_t reserved2, ResampleInterrupt* interruptContext, int32_t blurMode,
                  double blurQuality, CompositeOp op) {
  using namespace resample;
  const ResampleOpEntry* entry = FindResampleOp(op);
  if (entry == nullptr) entry = FindResampleOp(201);

  // The copy and 204 take either 32-bit layout on either side; anything else ends the call
  // silently. The other rules read any 32-bit surface as ARGB and leave other depths alone too.
  int pair = 0;
  if (entry->mAllPairs) {
    if (!Is32BitFormat(srcPort) || !Is32BitFormat(dstPort)) return;
    pair = (srcPort.mPixelFormat == kResampleFormatBGRA ? 2 : 0) +
           (dstPort.mPixelFormat == kResampleFormatBGRA ? 1 : 0);
  } else if (srcPort.mDepth != 32 || dstPort.mDepth != 32) {
    return;
  }

  CheckSurface(srcPort);
  CheckSurface(dstPort);
  if (clipRect == nullptr || Degenerate(*clipRect)) throw LException(kSingularMatrixError);
  if (matrices == nullptr && matrixCount != 0) throw LException(kNilPointerError);

  const ResampleCall call{&srcPort, &dstPort,     matrices,         matrixCount, *clipRect,
                          opacity,  outsidePixel, interruptContext, blurMode,    blurQuality};
  const ResamplePairInstances& instances = entry->mSamplers[samplerKind == 1 ? 1 : 0].mPairs[pair];
  (gReferenceOnly.load(std::memory_order_relaxed) ? instances.mReference : instances.mFast)(call);
}

Rect ResampleWrittenWhole(const ResampleSurface& srcPort, const ResampleSurface& dstPort,
                          const Matrix3x3d* matrices, uint32_t matrixCount, const Rect* clipRect) {
  using namespace resample;
  const Rect none{0, 0, 0, 0};
  // The checks ResampleBlit makes before it draws: where it would end or refuse, nothing is
  // written.
  auto usable = [](const ResampleSurface& s) {
    if (!Is32BitFormat(s) || Degenerate(s.mBounds) || s.mBaseAddr == nullptr) return false;
    const int64_t need = (int64_t(s.mBounds.right) - s.mBounds.left) * 4;
    return (s.mRowBytes < 0 ? -int64_t(s.mRowBytes) : int64_t(s.mRowBytes)) >= need;
  };
  if (!usable(srcPort) || !usable(dstPort) || clipRect == nullptr || Degenerate(*clipRect) ||
      matrices == nullptr || matrixCount == 0)
    return none;
  const ResampleCall call{&srcPort, &dstPort, matrices, matrixCount, *clipRect,
                          255,      0,        nullptr,  0,           0.0};
  LoopFrame f;
  try {
    if (!MakeLoopFrame(call, f)) return none;
  } catch (const LException&) {
    return none;
  }
  // Every row of the box is visited, and in each every column of the box is combined (with the
  // outside pixel where the source does not reach); the visited rectangle holds the box.
  const Rect& b = f.mBoxRect;
  const Rect& d = f.mDrawRect;
  const Rect r{b.top > d.top ? b.top : d.top, b.left > d.left ? b.left : d.left,
               b.bottom < d.bottom ? b.bottom : d.bottom, b.right < d.right ? b.right : d.right};
  return Degenerate(r) ? none : r;
}

uint32_t ResamplePixelWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  uint32_t w;
  std::memcpy(&w, bytes, 4);
  return w;
}

void SetResampleReferenceOnly(bool referenceOnly) { resample::gReferenceOnly.store(referenceOnly); }
