// The "Blur Black" and "Blur White" matte operations over whole ports, and mask regions made from
// ports. A blur kernel reads a window of its radius around each pixel, so the port is first copied
// into a port padded by the radius whose border repeats the image's edges, and the result is
// cropped back: the frame's edges are treated like its inside and the kernels need no edge tests.
#pragma once

#include "graphics/GraphicPort.h"

// The square-window matte kernels of the image operations: from the padded source into the padded
// destination, over the whole ports.
struct BlurMatteKernels {
  void (*black32)(const GrPortPtr& src, const GrPortPtr& dst, SInt32 radius,
                  SInt32 option) = nullptr;
  void (*black8)(const GrPortPtr& src, const GrPortPtr& dst, SInt32 radius) = nullptr;
  void (*white32)(const GrPortPtr& src, const GrPortPtr& dst, SInt32 radius,
                  SInt32 option) = nullptr;
  void (*white8)(const GrPortPtr& src, const GrPortPtr& dst, SInt32 radius) = nullptr;
};

GrPortPtr NewPaddedGrPort(const GrPortPtr& port, SInt32 dh, SInt32 dv);
// The caller hands the image operations' kernels; a blur without its kernel throws LException -1.
OSErr BlurMatteBlack(const GrPortPtr& port, SInt32 radius, SInt32 option,
                     const BlurMatteKernels& kernels);
OSErr BlurMatteWhite(const GrPortPtr& port, SInt32 radius, SInt32 option,
                     const BlurMatteKernels& kernels);

// A 1-bit port of the port scaled by s, set where the grey copy's byte is at least t.
GrPortPtr NewThresholdMask(const GrPortPtr& port, SInt32 threshold, float scale);
GrPortPtr NewScaledBitmapPort(const GrPortPtr& port, float scale);
// -1 without a mask port, else 0 or the code of the failed conversion. The threshold region is
// moved so that its bounding box starts at (0, 0).
OSErr MakeThresholdMaskRegion(const GrPortPtr& port, RgnHandle rgn, SInt32 threshold, float scale);
OSErr MakeBitmapRegion(const GrPortPtr& port, RgnHandle rgn, float scale);
