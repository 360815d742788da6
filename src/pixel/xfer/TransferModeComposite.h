// The transfer-mode compositor: composites a rectangle of one 32-bit surface onto the same
// rectangle of another, in place, under a CompositeOp.
//
// Design. The entry only selects: it looks the operation up in a table generated from
// CompositeOps.inc, reads the two surfaces' formats ('BGRA' or, for any other value, A R G B) and
// runs the operation's row for that format pair inside one loop frame shared by every operation
// (checks, clipping against both surfaces, row walk, interrupt check every ten rows). A row is
// XferRow<Rule, Src, Dst>, the scalar reference, or a vector row built from the same rule at SSE2
// and, where built and run, AVX2 and AVX-512 width (one text over the lane types of pixel/common;
// Normal and Add have rows of their own); all give the same bytes. Rules are small
// structs in one header per family (BasicModes.h, LightModes.h, DodgeBurnModes.h,
// ComparisonModes.h, ComponentModes.h, StencilModes.h, MatteOps.h, InternalOps.h); the blend modes
// name their alpha frame (XferFrames.h) by their base.
//
// The surface form is what the pixel engine needs of a graphics port. TransferModeComposite(source,
// extraPort, destination, opacity, area, weights, extraValue, invertSourceAlpha, interrupt, op),
// which takes port handles (TransferModeCompositePort.h), is a thin adapter over
// TransferModeCompositeSurfaces: it locks both ports (source for reading, destination for writing),
// describes them as XferSurface values (an empty handle as a null surface), ignores extraPort and
// passes the rest through.
#pragma once

#include <cstdint>

#include "platform/toolbox/MacTypes.h"

using CompositeOp = int32_t;

enum : CompositeOp {
#define XFER_OP(code, name, rule) kCompositeOp##name = code,
#include "pixel/xfer/CompositeOps.inc"
};

// The two layouts told apart: 'BGRA' (bytes B, G, R, A); everything else is read as 32 (A, R, G,
// B).
constexpr OSType kPixelFormatArgb32 = 32;
constexpr OSType kPixelFormatBgra32 = 0x42475241;  // 'BGRA'

// One locked 32-bit pixel buffer as the compositor sees it.
struct XferSurface {
  uint8_t* mBaseAddr = nullptr;  // the pixel at (mBounds.left, mBounds.top)
  int32_t mRowBytes = 0;         // distance between the starts of two rows, at least 4 x width
  OSType mPixelFormat = kPixelFormatBgra32;
  int32_t mPixelSize = 32;      // bits per pixel
  Rect mBounds = {0, 0, 0, 0};  // where the buffer lies in the plane the area is given in
};

// Receives the interrupt check of a long composite; throws (EvalInterrupted) to stop it.
class EvalInterruptContext {
 public:
  virtual ~EvalInterruptContext() = default;
  // Called after rows 0, 10, 20 ... of the clipped area, with that row and the area's row count.
  virtual void Check(int32_t row, int32_t rowCount) = 0;
};

// Composites source onto destination within area (clipped to both bounds) under op.
// - op without an operation (0, separators, unlisted codes, anything outside 1 to 224): returns at
//   once, touching nothing, null surfaces included.
// - null source or destination: LException 'nilP', before any pixel is touched.
// - depths that differ or are not 32 bits, or a surface whose base address is null or whose row
//   bytes are below 4 x its width: LException -1, nothing touched.
// - opacity: 0 to 1, taken as the byte trunc(opacity x 255) mod 256 by the operations that read it.
// - weights: four bytes paired with the source's bytes as stored (a null pointer reads as zeros):
//   channel weights for the matte operations, a tint colour for 205 and 209.
// - extraValue: passed along by callers; no operation reads it.
// - interrupt may be null; what its Check throws passes through, rows already written stay.
// Only destination pixels inside the clipped area are written; bytes past each row's last pixel
// and the source are never touched.
void TransferModeCompositeSurfaces(const XferSurface* source, XferSurface* destination,
                                   float opacity, const Rect& area, const uint8_t weights[4],
                                   int32_t extraValue, bool invertSourceAlpha,
                                   EvalInterruptContext* interrupt, CompositeOp op);

// Whether op has an operation, and its name ("Multiply", "ChannelsToMatte"); nullptr when none.
bool IsCompositeOp(CompositeOp op);
const char* CompositeOpName(CompositeOp op);

// Each colour byte of a premultiplied pixel divided back by its alpha (factor 256, truncated,
// clamped to 255; alpha 0 gives 255 for every non-zero byte). The pixel is the 32-bit value whose
// byte i, counted from the low end, is byte i of the pixel in memory.
uint32_t UnpremultiplyARGB(uint32_t pixel);
uint32_t UnpremultiplyBGRA(uint32_t pixel);

// Test switch: true makes every call run the scalar reference rows.
void SetXferReferenceRowsOnly(bool referenceOnly);
bool XferReferenceRowsOnly();

// Test switch, finer: the widest rows a call may run. The rows in use are the narrower of this
// and what the build and processor give (AVX2 and AVX-512 rows exist in the 64-bit Linux build
// only). SetXferReferenceRowsOnly(true) sets kReference, false the widest there is.
enum class XferRowSet { kReference, kSse2, kAvx2, kAvx512 };
void SetXferRowSet(XferRowSet widest);
XferRowSet XferRowSetInUse();
// The widest rows this build runs on this processor.
XferRowSet XferWidestRowSet();
