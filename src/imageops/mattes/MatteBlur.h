// Blur White and Blur Black on ports and their film commands: the matte spread and choke kernels
// over a copy padded by the radius, the result back into the port.
#pragma once

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"

namespace imageops {

// 8- or 32-bit ports (else LException -1); the protect mask keeps bits of 32-bit pixels.
void BlurMatteWhite(const GrPortPtr& port, SInt32 radius, UInt32 protectMask);
void BlurMatteBlack(const GrPortPtr& port, SInt32 radius, UInt32 protectMask);

class BlurMatteIter : public ApplyChangeIter {
 public:
  BlurMatteIter(FilmCanvas* canvas, bool white, SInt32 radius, UInt32 protectMask);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;

 private:
  bool mWhite;
  SInt32 mRadius;
  UInt32 mProtectMask;
};

// After the dialog (radius 0..50): a radius of 0 changes nothing and posts nothing. The protect
// mask comes from the canvas's paint channel.
SInt16 BlurWhiteCommand(FilmCanvas& canvas, SInt32 radius);
SInt16 BlurBlackCommand(FilmCanvas& canvas, SInt32 radius);

}  // namespace imageops
