// The resampling engine: draws a source surface into a destination surface through one matrix, or
// through a series of matrices for motion blur, sampling by nearest neighbour or bilinearly, and
// combines each sample with the destination pixel under one operation code.
//
// Road of one call:
//   ResampleBlit            checks the pixel formats (copy and 204), refuses bad geometry, picks
//                           the instance for (operation, sampler, format pair) from the table that
//                           ResampleOps.inc generates
//   ResampleLoop<...>       clips to the destination, asks ResampleDestBounds for the reachable
//                           area, walks the rows: one matrix steps the source position in 16.16
//                           fixed point, several go through SampleMultiMatrix per pixel
//   rule::Combine           the operation's per-pixel step (ResampleRules.h)
//
// The port-taking ResampleBlit (ResampleBlitPort.h) locks both ports (source for reading, then
// destination for writing), describes them as ResampleSurface and calls this one; 'nilP' for an
// empty handle comes from the handle itself.
//
// Refusals (LException kSingularMatrixError, -2), all before any pixel is touched: a degenerate
// source bounds, destination bounds or clip rectangle, a matrix that cannot be inverted (zero or
// NaN pivot), and a matrix entry or inverse entry that is not finite or too large for 16.16
// positions
// (|linear part| >= 32768, |translation| >= 2^30). A clip rectangle that merely misses the
// destination draws nothing and raises nothing, even for a singular matrix. A NaN blur quality
// counts as 0 and a huge one is capped, so Flow Blur's sample count stays bounded.
#pragma once

#include <cstdint>

#include "pixel/common/PixelMatrix.h"
#include "platform/toolbox/MacTypes.h"

// The operation code shared with the transfer-mode compositor and the transform blit.
using CompositeOp = int32_t;

// The empty-handle error of the port system, for a surface or matrix pointer that is null.
enum : ExceptionCode { kResampleNilPointerError = 'nilP' };

// Pixel format codes a port records; the engine draws 32-bit surfaces only.
enum : uint32_t {
  kResampleFormatARGB = 32,          // bytes A, R, G, B
  kResampleFormatBGRA = 0x42475241,  // 'BGRA': bytes B, G, R, A
  kResampleFormatGrey = 40,          // 8-bit grey
};

struct ResampleSurface {
  void* mBaseAddr;        // the pixel at the bounds' top-left corner
  int32_t mRowBytes;      // signed distance from one row to the next
  uint32_t mPixelFormat;  // kResampleFormat... or any other code
  int16_t mDepth;         // bits per pixel
  Rect mBounds;           // right and bottom exclusive
};

// What a caller passes as interruptContext: called after each destination row whose number,
// counted from the destination's top edge, is a multiple of 10. It may throw (EvalInterrupted);
// the rows already drawn stay drawn.
class ResampleInterrupt {
 public:
  virtual void CheckEvalInterrupt(int32_t row, int32_t rowCount) = 0;

 protected:
  ~ResampleInterrupt() = default;
};

// samplerKind 1 is bilinear, anything else nearest neighbour. matrices map destination positions to
// source positions; matrixCount 1 takes the fixed-point affine path, 2 or more the motion-blur path
// (blurMode 0 "Normal Blur (Faster)", 1 "Flow Blur (Better)" with blurQuality), 0 draws nothing.
// Only the low byte of opacity counts. outsidePixel is four pixel bytes in memory order (a word as
// it lies in a port, see ResamplePixelWord), in the source's byte order. reserved1 and reserved2
// are not read. Operation codes without a rule of their own are drawn as the copy 201. Dissolve
// draws once per visited pixel from the program's generator (ProgramRandom), which its caller
// seeds.
void ResampleBlit(const ResampleSurface& srcPort, const ResampleSurface& dstPort,
                  int32_t samplerKind, const Matrix3x3d* matrices, uint32_t matrixCount,
                  const Rect* clipRect, uint32_t opacity, uint32_t reserved1, uint32_t outsidePixel,
                  uint32_t reserved2, ResampleInterrupt* interruptContext, int32_t blurMode,
                  double blurQuality, CompositeOp op);

// The destination area that the source bounds reach under the matrices: each inverse maps the four
// corners, rounded outwards to whole pixels, united over the matrices and limited to 16 bits. An
// empty area (matrixCount 0) is (0, 0, -1, -1). Throws -2 for a matrix that cannot be inverted.
Rect ResampleDestBounds(const Rect& srcBounds, const Matrix3x3d* matrices, uint32_t matrixCount);

// The destination rectangle that ResampleBlit with these arguments combines at every pixel (the
// reachable box within the clip and the destination): under a rule that does not read the
// destination, the copy, each of its pixels is written whatever it held, so a caller need not clear
// it first. Empty (0, 0, 0, 0) when the call would draw nothing, end silently or refuse.
Rect ResampleWrittenWhole(const ResampleSurface& srcPort, const ResampleSurface& dstPort,
                          const Matrix3x3d* matrices, uint32_t matrixCount, const Rect* clipRect);

// The word whose memory bytes are b0, b1, b2, b3, whatever the host's byte order.
uint32_t ResamplePixelWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

// Test switch: true makes every call run the scalar reference instances.
void SetResampleReferenceOnly(bool referenceOnly);
