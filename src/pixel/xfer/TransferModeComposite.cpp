// The compositor's entry, its loop frame and the dispatch table. Every row the compositor runs is
// instantiated here, from CompositeOps.inc, so its compile time and code size stay in one place.
#include "pixel/xfer/TransferModeComposite.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pixel/common/RowBands.h"
#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/ComparisonModes.h"
#include "pixel/xfer/ComponentModes.h"
#include "pixel/xfer/DodgeBurnModes.h"
#include "pixel/xfer/InternalOps.h"
#include "pixel/xfer/LightModes.h"
#include "pixel/xfer/MatteOps.h"
#include "pixel/xfer/StencilModes.h"
#include "pixel/xfer/XferLoop.h"
#include "platform/classlib/LException.h"

namespace {

XferRowSet gRowSetCap = XferRowSet::kAvx512;

}  // namespace

#if defined(VISTREL_XFER_AVX2)
bool xfer::XferAvx2RowsRun() {
  static const bool runs = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return runs;
}
#endif

#if defined(VISTREL_XFER_AVX512)
// The AVX-512 rows leave a row's head and tail to the AVX2 rows, so they need both.
bool xfer::XferAvx512RowsRun() {
  static const bool runs =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") &&
                                 __builtin_cpu_supports("avx512bw") && XferAvx2RowsRun());
  return runs;
}
#endif

XferRowSet XferWidestRowSet() {
#if defined(VISTREL_XFER_AVX512)
  if (xfer::XferAvx512RowsRun()) return XferRowSet::kAvx512;
#endif
#if defined(VISTREL_XFER_AVX2)
  if (xfer::XferAvx2RowsRun()) return XferRowSet::kAvx2;
#endif
#if PIXEL_LANES_SSE2
  return XferRowSet::kSse2;
#else
  return XferRowSet::kReference;
#endif
}

void SetXferRowSet(XferRowSet widest) { gRowSetCap = widest; }

XferRowSet XferRowSetInUse() {
  const XferRowSet widest = XferWidestRowSet();
  return int(gRowSetCap) < int(widest) ? gRowSetCap : widest;
}

void SetXferReferenceRowsOnly(bool referenceOnly) {
  gRowSetCap = referenceOnly ? XferRowSet::kReference : XferRowSet::kAvx512;
}
bool XferReferenceRowsOnly() { return gRowSetCap == XferRowSet::kReference; }

namespace xfer {

namespace {

constexpr int32_t kMinBandRows = 16;  // fewer rows a thread are not worth the hand-over

struct XferOpEntry {
  CompositeOp code;
  const char* name;
  XferLoopFn
      loops[4];  // source, destination: Argb32 Argb32, Argb32 Bgra32, Bgra32 Argb32, Bgra32 Bgra32
};

#define XFER_OP(code, name, rule)                                                                 \
  {code,                                                                                          \
   #name,                                                                                         \
   {&TransferModeLoop<code, rule, Argb32, Argb32>, &TransferModeLoop<code, rule, Argb32, Bgra32>, \
    &TransferModeLoop<code, rule, Bgra32, Argb32>,                                                \
    &TransferModeLoop<code, rule, Bgra32, Bgra32>}},
const XferOpEntry kOps[] = {
#include "pixel/xfer/CompositeOps.inc"
};

constexpr CompositeOp kLastCode = 224;

constexpr std::array<int8_t, kLastCode + 1> MakeOpIndex() {
  constexpr CompositeOp codes[] = {
#define XFER_OP(code, name, rule) code,
#include "pixel/xfer/CompositeOps.inc"
  };
  std::array<int8_t, kLastCode + 1> index{};
  for (auto& i : index) i = -1;
  int8_t n = 0;
  for (CompositeOp c : codes) index[size_t(c)] = n++;
  return index;
}
constexpr std::array<int8_t, kLastCode + 1> kOpIndex = MakeOpIndex();
static_assert(sizeof(kOps) / sizeof(kOps[0]) < 128, "op index fits a byte");

const XferOpEntry* FindOp(CompositeOp op) {
  if (op < 1 || op > kLastCode) return nullptr;
  const int8_t i = kOpIndex[size_t(op)];
  return i < 0 ? nullptr : &kOps[i];
}

// Intersection of two Toolbox rectangles; all zeros when empty.
Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect r;
  r.top = a.top > b.top ? a.top : b.top;
  r.left = a.left > b.left ? a.left : b.left;
  r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  r.right = a.right < b.right ? a.right : b.right;
  if (r.top >= r.bottom || r.left >= r.right) r = {0, 0, 0, 0};
  return r;
}

// A surface the frame can walk: pixels behind a non-null base and rows at least a row apart.
bool IsWalkable(const XferSurface& s) {
  const int32_t width = int32_t(s.mBounds.right) - int32_t(s.mBounds.left);
  const int32_t height = int32_t(s.mBounds.bottom) - int32_t(s.mBounds.top);
  if (width <= 0 || height <= 0) return true;  // nothing of it can be addressed
  return s.mBaseAddr != nullptr && s.mRowBytes >= 4 * width;
}

}  // namespace

void RunTransferLoop(const XferSurface* source, XferSurface* destination, float opacity,
                     const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                     EvalInterruptContext* interrupt, bool srcIsBgra, XferRowFn row,
                     bool rowsInOrder) {
  if (source == nullptr || destination == nullptr)
    ThrowLException(kGenericError, "transfer mode: no {} surface",
                    source == nullptr ? "source" : "destination");
  const int32_t depth = source->mPixelSize;
  if (destination->mPixelSize != depth || depth != 32)
    ThrowLException(kGenericError,
                    "transfer mode: {}-bit source over {}-bit destination, 32 over 32 allowed",
                    depth, destination->mPixelSize);
  if (!IsWalkable(*source) || !IsWalkable(*destination))
    ThrowLException(kGenericError, "transfer mode: the {} surface has no rows to walk",
                    !IsWalkable(*source) ? "source" : "destination");

  const Rect r = IntersectRects(IntersectRects(area, source->mBounds), destination->mBounds);
  const int32_t rows = int32_t(r.bottom) - int32_t(r.top);
  const int32_t width = int32_t(r.right) - int32_t(r.left);
  if (rows <= 0 || width <= 0) return;

  const ptrdiff_t srcRowBytes = source->mRowBytes, dstRowBytes = destination->mRowBytes;
  const uint8_t* s = source->mBaseAddr + ptrdiff_t(r.top - source->mBounds.top) * srcRowBytes +
                     ptrdiff_t(r.left - source->mBounds.left) * 4;
  uint8_t* d = destination->mBaseAddr + ptrdiff_t(r.top - destination->mBounds.top) * dstRowBytes +
               ptrdiff_t(r.left - destination->mBounds.left) * 4;

  PrepareExtremesLevels();
  XferParams params;
  params.k = OpacityByte(opacity);
  params.invert = invertSourceAlpha;
  params.random = &ProgramRandomState();
  // Weight byte i belongs to source byte i; pairing it by channel name once gives the same sums.
  if (srcIsBgra) {
    params.weights = {weights[3], weights[2], weights[1], weights[0]};
  } else {
    params.weights = {weights[0], weights[1], weights[2], weights[3]};
  }

  // A source that shares memory with the destination on other rows must be read in order.
  auto span = [&](const uint8_t* first, ptrdiff_t rowBytes, const uint8_t** lo,
                  const uint8_t** hi) {
    const uint8_t* last = first + ptrdiff_t(rows - 1) * rowBytes;
    *lo = std::min(first, last);
    *hi = std::max(first, last) + ptrdiff_t(width) * 4;
  };
  const uint8_t *srcLo, *srcHi, *dstLo, *dstHi;
  span(s, srcRowBytes, &srcLo, &srcHi);
  span(d, dstRowBytes, &dstLo, &dstHi);
  const bool crossRows = srcLo < dstHi && dstLo < srcHi && (s != d || srcRowBytes != dstRowBytes);
  if (rowsInOrder || crossRows || pixel::RowThreads() == 1) {
    for (int32_t y = 0; y < rows; ++y, s += srcRowBytes, d += dstRowBytes) {
      row(s, d, width, params);
      if (interrupt != nullptr && y % 10 == 0) interrupt->Check(y, rows);
    }
    return;
  }
  // The interrupt is the caller's: it is checked in the calling thread's bands alone.
  pixel::RowBands::Get().Run(rows, kMinBandRows, [&](int32_t first, int32_t last) {
    const bool caller = interrupt != nullptr && !pixel::RowBands::OnWorker();
    for (int32_t y = first; y < last; ++y) {
      row(s + y * srcRowBytes, d + y * dstRowBytes, width, params);
      if (caller && y % 10 == 0) interrupt->Check(y, rows);
    }
  });
}

}  // namespace xfer

void TransferModeCompositeSurfaces(const XferSurface* source, XferSurface* destination,
                                   float opacity, const Rect& area, const uint8_t weights[4],
                                   int32_t extraValue, bool invertSourceAlpha,
                                   EvalInterruptContext* interrupt, CompositeOp op) {
  const xfer::XferOpEntry* entry = xfer::FindOp(op);
  if (entry == nullptr) return;
  // The formats are read source first, so an empty source is reported before an empty destination.
  if (source == nullptr) ThrowLException(kNilPointerError);
  const bool srcIsBgra = source->mPixelFormat == kPixelFormatBgra32;
  if (destination == nullptr) ThrowLException(kNilPointerError);
  const bool dstIsBgra = destination->mPixelFormat == kPixelFormatBgra32;

  uint8_t w[4] = {0, 0, 0, 0};  // the call's own copy
  if (weights != nullptr) std::memcpy(w, weights, sizeof w);
  entry->loops[(srcIsBgra ? 2 : 0) + (dstIsBgra ? 1 : 0)](source, destination, opacity, area, w,
                                                          invertSourceAlpha, interrupt);
}

bool IsCompositeOp(CompositeOp op) { return xfer::FindOp(op) != nullptr; }

const char* CompositeOpName(CompositeOp op) {
  const xfer::XferOpEntry* entry = xfer::FindOp(op);
  return entry != nullptr ? entry->name : nullptr;
}

namespace {

template <class F>
uint32_t UnpremultiplyWord(uint32_t pixel) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(pixel >> (8 * i));
  const uint32_t a = bytes[F::kA];
  bytes[F::kR] = uint8_t(xfer::Unpremultiply(bytes[F::kR], a));
  bytes[F::kG] = uint8_t(xfer::Unpremultiply(bytes[F::kG], a));
  bytes[F::kB] = uint8_t(xfer::Unpremultiply(bytes[F::kB], a));
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= uint32_t(bytes[i]) << (8 * i);
  return out;
}

}  // namespace

uint32_t UnpremultiplyARGB(uint32_t pixel) { return UnpremultiplyWord<xfer::Argb32>(pixel); }
uint32_t UnpremultiplyBGRA(uint32_t pixel) { return UnpremultiplyWord<xfer::Bgra32>(pixel); }
