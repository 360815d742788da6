/*
 * Filters ports in place and runs the same filters over a clip's frames. A command prepares its
 * kernel or checks its mode, posts the undo step and runs an iterator, whose ApplyToFrame hands
 * the pixels to ConvolveGWorld or RankFilter. Both work on locked planes with a second port beside
 * the target: the rank filter and the custom kernel read a padded copy filled beforehand, while
 * the other convolutions get the scratch port unfilled. The iterators keep these ports between
 * frames, so their size follows the first frame.
 */
#include "imageops/filters/Filters.h"

#include <algorithm>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/masks/MaskOps.h"
#include "pixel/convolve/Convolve.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {

constexpr SInt32 kTitleCustomKernel = 256;  // "Custom Kernel"
constexpr SInt32 kTitleBlur = 332;          // "Blur Filter"
constexpr SInt32 kTitleSharpen = 333;       // "Sharpen Filter"
constexpr SInt32 kTitleGaussian = 334;      // "Gaussian Filter"

const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// A port's pixels as a plane for as long as the lock lives; a rect picks its part (port
// coordinates, the bounds' origin subtracted).
struct LockedPlane {
  // The plane points into the pixels this lock holds, so neither it nor a Part taken from it may
  // be used once the LockedPlane is gone.
  LockedPlane(const GrPortPtr& port, SInt32 mode) : lock(port, mode, kLockWait) {
    plane.pixels = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
    plane.stride = port->GetRowBytes();
    plane.width = port->GetWidth();
    plane.height = port->GetHeight();
    plane.depth = port->GetPixelDepth() == 8 ? 8 : 32;
    origin = port->Bounds();
  }
  // Only the start and size change; the stride stays that of the whole port. The rect is not
  // clipped here and must lie inside the port.
  convolve::Plane Part(const Rect& r) const {
    convolve::Plane p = plane;
    p.pixels = plane.PixelAt(r.left - origin.left, r.top - origin.top);
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    return p;
  }
  StLockPxls lock;
  convolve::Plane plane;
  Rect origin;
};

// A port without a channel table gets the identity order 0, 1, 2, 3. False means that depth and
// channel give no pick, and the callers then leave the port's pixels alone.
bool Pick(const GrPortPtr& port, SInt32 channel, convolve::ChannelPick& pick) {
  const ChannelOffsets* table = port->GetChannelOffsets();
  uint8_t offsets[4] = {0, 1, 2, 3};
  if (table)
    for (int i = 0; i < 4; ++i) offsets[i] = uint8_t((*table)[i]);
  return convolve::PickChannels(port->GetPixelDepth(), channel, offsets, pick);
}

Rect Grown(const Rect& r, SInt32 dh, SInt32 dv) {
  return Rect{SInt16(r.top - dv), SInt16(r.left - dh), SInt16(r.bottom + dv), SInt16(r.right + dh)};
}

}  // namespace

// The grown port keeps the source's coordinates: bounds of 0 to 100 with dh 2 become -2 to 102.
// FillPaddedPort depends on this, as it takes the margins off again to find which part of the
// source to copy.
GrPortPtr NewPaddedPort(const GrPortPtr& source, SInt32 dh, SInt32 dv, const Rect* bounds,
                        bool grow) {
  if (!source) ThrowLException(kNilPointerError, "padded port: no source port");
  Rect rect = bounds ? *bounds : source->Bounds();
  if (grow) rect = Grown(rect, dh, dv);
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, rect, source->GetPixelFormat(), source->GetColorTableID(), 1);
  port->RGBForeColor(kBlack);
  port->RGBBackColor(kWhite);
  port->EraseRect(port->Bounds());
  return port;
}

void FillPaddedPort(const GrPortPtr& source, const GrPortPtr& padded, SInt32 dh, SInt32 dv) {
  const Rect outer = padded->Bounds();
  const Rect inner{SInt16(outer.top + dv), SInt16(outer.left + dh), SInt16(outer.bottom - dv),
                   SInt16(outer.right - dh)};
  if (inner.right <= inner.left || inner.bottom <= inner.top) return;
  LockedPlane from(source, kLockRead), to(padded, kLockWrite);
  convolve::FillPadded(from.Part(inner), to.plane, dh, dv);
}

// Equal sizes fit: a kernel 11 wide passes on a rect 11 wide (difference 0) and fails on one of 10
// (difference 1). A custom kernel passes at any size; ConvolveGWorld runs it from a padded copy.
bool KernelFitsRect(const ConvolutionKernel& kernel, const Rect* rect) {
  if (!rect || kernel.kind == convolve::kCustomKernel) return true;
  return SInt16(kernel.width - (rect->right - rect->left)) <= 0 &&
         SInt16(kernel.height - (rect->bottom - rect->top)) <= 0;
}

bool ConvolveGWorld(const GrPortPtr& port, const ConvolutionKernel& kernel, SInt32 channel,
                    const Rect* area, GrPortPtr scratch) {
  if (kernel.kind < convolve::kCustomKernel || kernel.kind > convolve::kSharpen) return true;
  const SInt32 dh = kernel.width / 2, dv = kernel.height / 2;
  const Rect r = area ? *area : port->Bounds();
  // An empty area counts as done, so this returns false, not the true of an unknown kind.
  if (r.bottom <= r.top || r.right <= r.left) return false;
  convolve::ChannelPick pick;
  if (!Pick(port, channel, pick)) {
    const SInt32 depth = port->GetPixelDepth();
    if (kernel.kind == convolve::kGaussian && depth != 8 && depth != 32)
      ThrowLException(kGenericError, "gaussian: a port of {} bits, 8 or 32 allowed", depth);
    return false;
  }
  // A scratch port passed in should match the one made here: grown by dh and dv for a custom
  // kernel, since its bounds decide what is copied, and ungrown for the other kinds.
  if (!scratch) scratch = NewPaddedPort(port, dh, dv, area, kernel.kind == convolve::kCustomKernel);
  if (kernel.kind == convolve::kCustomKernel) FillPaddedPort(port, scratch, dh, dv);
  LockedPlane target(port, kLockWrite), work(scratch, kLockWrite);
  const convolve::Plane part = target.Part(r);
  switch (kernel.kind) {
    case convolve::kCustomKernel:
      convolve::ConvolveCustomKernel(work.plane, part, kernel, pick);
      break;
    case convolve::kBoxBlur:
      // The box blur takes the whole plane, with the area as left, top, width and height counted
      // from the plane's corner, where the other kinds take the part itself.
      convolve::ConvolveBox(target.plane, work.plane, kernel, pick,
                            {r.left - target.origin.left, r.top - target.origin.top,
                             r.right - r.left, r.bottom - r.top});
      break;
    case convolve::kGaussian:
      convolve::ConvolveGaussian(part, work.plane, kernel, pick);
      break;
    default:
      convolve::ConvolveSharpen(part, work.plane, kernel, pick);
      break;
  }
  return false;
}

bool RankFilter(const GrPortPtr& port, SInt32 rx, SInt32 ry, SInt32 channel, SInt32 mode,
                const Rect* area, GrPortPtr padded) {
  if (rx < 0 || ry < 0 || rx > 100 || ry > 100)
    ThrowLException(kGenericError, "rank filter: radii {} and {}, 0 to 100 allowed", rx, ry);
  const Rect r = area ? *area : port->Bounds();
  // A padded port passed in needs margins of exactly rx and ry around the area, because
  // FillPaddedPort works out what to copy from its bounds and these radii.
  if (!padded) padded = NewPaddedPort(port, rx, ry, &r, true);
  FillPaddedPort(port, padded, rx, ry);
  // Checked before the port is written, so a bad mode throws with the picture unchanged.
  if (mode < rank::kMinimum || mode > rank::kMedian)
    ThrowLException(kGenericError, "rank filter: mode {}, 0 to 2 allowed", mode);
  convolve::ChannelPick pick;
  if (!Pick(port, channel, pick)) return false;
  LockedPlane target(port, kLockWrite), from(padded, kLockRead);
  // Window sides are odd: radii 2 and 0 give 5 x 1.
  rank::RankFilterPlane(from.plane, target.Part(r), 2 * rx + 1, 2 * ry + 1, pick,
                        rank::RankFilterMode(mode));
  return false;
}

ConvolveFilmIter::ConvolveFilmIter(FilmCanvas* canvas, const ConvolutionKernel& kernel,
                                   const std::string& title, SInt32 channel)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, title, true),
      mKernel(kernel),
      mChannel(channel) {}

// The frame stays unfiltered until the last step, so the mask can lay the result over the original
// pixels. When ConvolveGWorld reports the work as not done, this returns 1 with the frame
// untouched.
SInt16 ConvolveFilmIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  const Rect r = frame->Bounds();
  if (!mScratch)
    mScratch = NewPaddedPort(frame, mKernel.width / 2, mKernel.height / 2, &r,
                             mKernel.kind == convolve::kCustomKernel);
  if (!mWork) mWork = GetClip().NewFramePort(0);
  if (!mWork) ThrowLException(kNilPointerError, "convolve: no work port");
  // The work port still holds the last frame's result, so it is refilled each time.
  CopyGrPort(frame, mWork);
  if (ConvolveGWorld(mWork, mKernel, mChannel, &r, mScratch)) return 1;
  ApplyFilterThroughMask(mWork, mask, frame, &r, &r, &r);
  return 0;
}

RankFilterIter::RankFilterIter(FilmCanvas* canvas, SInt32 rx, SInt32 ry, SInt32 channel,
                               SInt32 mode, const std::string& title)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, title, false),
      mRx(rx),
      mRy(ry),
      mChannel(channel),
      mMode(mode) {}

SInt16 RankFilterIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  if (!mPadded) mPadded = NewPaddedPort(frame, mRx, mRy, nullptr, true);
  return RankFilter(frame, mRx, mRy, mChannel, mMode, nullptr, mPadded) ? 1 : 0;
}

namespace {

// The undo step is posted before the run, while the frames still hold their old pixels.
SInt16 ConvolveFilm(FilmCanvas& canvas, SInt16 undoIndex, const ConvolutionKernel& kernel,
                    const std::string& title, SInt32 channel) {
  PostUndoFilmAction(canvas, undoIndex);
  ConvolveFilmIter iter(&canvas, kernel, title, channel);
  return iter.Run();
}

// Values beyond the ranges are clamped, not refused: a radius of 60 becomes 50 and a level of 0
// becomes 1.
SInt16 SeparableCommand(FilmCanvas& canvas, SInt16 undoIndex, SInt32 title, SInt16 rx, SInt16 ry,
                        SInt16 level, SInt32 kind, SInt32 channel) {
  ConvolutionKernel kernel;
  convolve::BuildGaussianKernel(kernel, SInt16(std::clamp<SInt16>(rx, 0, 50)),
                                SInt16(std::clamp<SInt16>(ry, 0, 50)),
                                SInt16(std::clamp<SInt16>(level, 1, 10)), 0, 0, kind);
  return ConvolveFilm(canvas, undoIndex, kernel, AppStringText(title), channel);
}

}  // namespace

SInt16 BlurFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt16 level, SInt32 channel) {
  return SeparableCommand(canvas, kFilmUndoBlur, kTitleBlur, rx, ry, level, convolve::kBoxBlur,
                          channel);
}
SInt16 GaussianFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt32 channel) {
  return SeparableCommand(canvas, kFilmUndoGauss, kTitleGaussian, rx, ry, 5, convolve::kGaussian,
                          channel);
}
SInt16 SharpenFilmCommand(FilmCanvas& canvas, SInt16 rx, SInt16 ry, SInt16 level, SInt32 channel) {
  return SeparableCommand(canvas, kFilmUndoSharpen, kTitleSharpen, rx, ry, level,
                          convolve::kSharpen, channel);
}

SInt16 CustomKernelFilmCommand(FilmCanvas& canvas, const SInt16 (&weights)[25], SInt16 scale,
                               SInt16 offset) {
  ConvolutionKernel kernel;
  kernel.custom = {};
  std::copy(weights, weights + 25, kernel.custom.weights);
  // Radii of 2 fit the 5 x 5 weights, as 2 * 2 + 1 = 5. Scale and offset go in as entered.
  convolve::BuildGaussianKernel(kernel, 2, 2, 0, scale, offset, convolve::kCustomKernel);
  return ConvolveFilm(canvas, kFilmUndoCustomKernel, kernel, AppStringText(kTitleCustomKernel),
                      convolve::kChannelRgb);
}

SInt16 RankFilterFilmCommand(FilmCanvas& canvas, SInt32 rx, SInt32 ry, SInt32 channel,
                             SInt32 mode) {
  static const SInt16 kUndo[3] = {kFilmUndoMin, kFilmUndoMax, kFilmUndoMedian};
  static const char* const kTitles[3] = {"Minimum Filter", "Maximum Filter", "Median Filter"};
  // Tested before the mode indexes the tables and before the undo step is posted, so a bad mode
  // leaves no step behind.
  if (mode < 0 || mode > 2)
    ThrowLException(kGenericError, "rank filter: mode {}, 0 to 2 allowed", mode);
  PostUndoFilmAction(canvas, kUndo[mode]);
  RankFilterIter iter(&canvas, rx, ry, channel, mode, kTitles[mode]);
  return iter.Run();
}

}  // namespace imageops
