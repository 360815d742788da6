// The convolution and rank-filter entries on ports, and the film commands that run them over a
// clip's in/out range. The pixel work is pixel/convolve and pixel/rank on the ports' planes.
#pragma once

#include <string>

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "pixel/convolve/ConvolutionKernel.h"
#include "pixel/rank/RankFilter.h"

namespace imageops {

using convolve::ConvolutionKernel;

// A port of the source's format and colour table with the given bounds (the source's when null),
// grown by dh left and right and dv top and bottom when grow is set, erased to white. 'nilP' when
// it cannot be made.
GrPortPtr NewPaddedPort(const GrPortPtr& source, SInt32 dh, SInt32 dv, const Rect* bounds,
                        bool grow);
// The source's area (the padded port's bounds less the margins) into the middle of padded, the
// margins filled from the edges.
void FillPaddedPort(const GrPortPtr& source, const GrPortPtr& padded, SInt32 dh, SInt32 dv);
// True when there is no rect, the kernel is custom, or the kernel is no larger than the rect.
bool KernelFitsRect(const ConvolutionKernel& kernel, const Rect* rect);

// Convolves the port in place within the area (whole port when null) with a scratch port the
// caller may pass (kept as it is) or that is made for the call. True when the work was not done:
// a kind outside 0..3. Gaussian on a depth other than 8 or 32 throws LException -1; the other
// loops then do nothing.
bool ConvolveGWorld(const GrPortPtr& port, const ConvolutionKernel& kernel, SInt32 channel,
                    const Rect* area, GrPortPtr scratch);

// Minimum, maximum or median of a (2 rx + 1) x (2 ry + 1) window in place, through a padded
// copy (made for the call when padded is empty). A mode outside 0..2 throws LException -1.
bool RankFilter(const GrPortPtr& port, SInt32 rx, SInt32 ry, SInt32 channel, SInt32 mode,
                const Rect* area, GrPortPtr padded);

// Each frame copied to a work port, convolved, and written back through the selection matte.
class ConvolveFilmIter : public ApplyChangeIter {
 public:
  ConvolveFilmIter(FilmCanvas* canvas, const ConvolutionKernel& kernel, const std::string& title,
                   SInt32 channel);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) override;

 private:
  ConvolutionKernel mKernel;
  SInt32 mChannel;
  GrPortPtr mScratch, mWork;  // made on the first frame, kept for the run
};

// Each frame filtered in place; the padded port is made once for the run.
class RankFilterIter : public ApplyChangeIter {
 public:
  RankFilterIter(FilmCanvas* canvas, SInt32 rx, SInt32 ry, SInt32 channel, SInt32 mode,
                 const std::string& title);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;

 private:
  SInt32 mRx, mRy, mChannel, mMode;
  GrPortPtr mPadded;
};

// The commands, after their dialogs: each posts its film undo step over the in/out range and
// runs. Radii 0..50 (the dialogs' range), strength 1..10, channel as ChannelSelector.
SInt16 BlurFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt16 level, SInt32 channel);
SInt16 GaussianFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt32 channel);
SInt16 SharpenFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt16 level, SInt32 channel);
// The 5 x 5 kernel as entered, with its scale (divisor) and offset.
SInt16 CustomKernelFilmCommand(FilmCanvas& canvas, const SInt16 (&weights)[25], SInt16 scale,
                               SInt16 offset);
SInt16 RankFilterFilmCommand(FilmCanvas& canvas, SInt32 rx, SInt32 ry, SInt32 channel, SInt32 mode);

}  // namespace imageops
