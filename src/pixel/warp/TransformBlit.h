// The transform blit: copies a source rectangle of one surface into a
// destination rectangle of another, scaled on each axis by the ratio of the two
// rectangles, under an operation code and a copy mode, between any two of
// 32-bit ARGB, 32-bit 'BGRA' and 8-bit grey.
//
// Road of one call:
//   TransformBlit              format check: a format outside the three on
//   either side goes to
//                              the Toolbox copy; otherwise one instance per
//                              (operation, format pair) from the table that
//                              TransformOps.inc generates, and every code
//                              without a row of its own to the default
//                              operation
//   TransformBlitInstance      the one frame (TransformFrame.h), with the
//   operation's per-pixel
//                              rule (TransformRules.h) as its parameter. It
//                              chooses a path:
//     Toolbox path             CopyBits between worlds over the two buffers,
//     for copy modes other
//                              than 0 and 9 and for scaled copies onto the
//                              screen
//     resample path            a ratio that is neither whole nor the reciprocal
//     of a whole number:
//                              the inverse placement matrix goes to
//                              ResampleBlit, nearest neighbour
//     integral path            clipping and the step-and-repeat loops, with the
//     rule compiled in
//
// This is the surface form. The program calls the port form
// (TransformBlitPort.h, library vistrel_warp_ports), which checks both handles
// ('nilP', source first), locks the ports, describes them as TransformSurface
// values and calls this one; the Toolbox copies for other formats and for copy
// modes other than 0 and 9 it makes itself, with the ports' own worlds and
// colour state.
//
// Failures (LException), all before any pixel is touched: 'nilP' for a null
// surface or rectangle (the source is looked at first) or a surface without
// pixels; -1 for an engine-format surface whose depth or row bytes do not fit
// its format, and for a copy mode outside 0 to 10 on the Toolbox path; -2 when
// the placement matrix of the resample path cannot be inverted (a destination
// rectangle of zero width or height, or a source one of zero width or height
// under a non-empty destination); a Toolbox error code when a world cannot be
// made over a surface.
#pragma once

#include <cstdint>

#include "platform/toolbox/MacTypes.h"

// The operation code shared with the transfer-mode compositor and the
// resampling engine.
using CompositeOp = int32_t;
// The program's port-copy mode: 0 copy, 1 xor, 2 dither copy, 3 and 6 add-max,
// 4 and 5 add-min, 7 subtract-pin, 8 blend, 9 transparent, 10 add-pin.
using TransformCopyMode = int32_t;

// The three formats of the pixel engines; any other code is a Toolbox pixel
// format.
enum : uint32_t {
  kTransformFormatARGB = 32,          // bytes A, R, G, B
  kTransformFormatBGRA = 0x42475241,  // 'BGRA': bytes B, G, R, A
  kTransformFormatGrey = 40,          // one byte: 255 minus the grey level
};

struct TransformSurface {
  void* mBaseAddr;        // the pixel at the bounds' top-left corner
  int32_t mRowBytes;      // signed distance from one row to the next
  uint32_t mPixelFormat;  // kTransformFormat... or any Toolbox pixel format
  int16_t mDepth;         // bits per pixel
  Rect mBounds;           // the pixels' place in the plane; also the area drawing is
                          // limited to
};

// No result; the rectangles are read, never changed.
void TransformBlit(const TransformSurface* srcPort, const TransformSurface* dstPort,
                   const Rect* srcRect, const Rect* dstRect, TransformCopyMode copyMode,
                   CompositeOp op);

// The ways an instance can draw, and the one it takes for these rectangles and
// this copy mode.
enum class TransformPath { kToolbox, kResample, kIntegral };
TransformPath TransformChoosePath(const TransformSurface& dstPort, const Rect& srcRect,
                                  const Rect& dstRect, TransformCopyMode copyMode);

// What the resample path hands ResampleBlit: the inverse of the placement
// matrix (destination to source). Throws -2 when the placement cannot be
// inverted.
struct Matrix3x3d;
void TransformPlacementInverse(const Rect& srcRect, const Rect& dstRect, Matrix3x3d& inverse);

// The resample path of every instance, whatever the ratio (tests compare it
// with the loops).
void TransformResample(const TransformSurface& srcPort, const TransformSurface& dstPort,
                       const Rect& srcRect, const Rect& dstRect, CompositeOp op);

// Test switches. Reference only: the generic loops everywhere (no block row
// copy for 201, no loops with a fixed repeat). Screen base: the address the
// screen test compares a destination's base address with; null goes back to the
// main device's pixel map.
void SetTransformReferenceOnly(bool referenceOnly);
void SetTransformScreenBase(const void* base);
