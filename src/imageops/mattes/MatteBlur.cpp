/*
 * Blurs a matte in place by working from a padded copy of the port, and runs that over a clip's
 * frames as an undoable command. The command picks the protect mask and posts the undo, then
 * BlurMatteIter passes each frame it is given to the white or black entry point, and both end in
 * BlurMatte.
 */
#include "imageops/mattes/MatteBlur.h"

#include <vector>

#include "clip/Clip.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/CombineOps.h"
#include "pixel/convolve/Convolve.h"
#include "pixel/convolve/MatteSpread.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {

constexpr SInt32 kTitleBlurWhite = 123;  // "Blur White"
constexpr SInt32 kTitleBlurBlack = 125;  // "Blur Black"

void BlurMatte(const GrPortPtr& port, SInt32 radius, UInt32 mask, convolve::MatteBlur kind) {
  const SInt32 depth = port->GetPixelDepth();
  if (depth != 8 && depth != 32)
    ThrowLException(kGenericError, "matte blur: a port of {} bits, 8 or 32 allowed", depth);
  // Tested before the sizes are worked out, as a negative radius would make the padded copy
  // smaller than the port.
  if (radius < 0 || radius > 100)
    ThrowLException(kGenericError, "matte blur: radius {}, 0 to 100 allowed", radius);
  const SInt32 size = depth == 8 ? 1 : 4, w = port->GetWidth(), h = port->GetHeight();
  // The margin goes on all four sides: 100 x 50 with radius 5 needs 110 x 60.
  const SInt32 pw = w + 2 * radius, ph = h + 2 * radius;
  std::vector<uint8_t> padded(size_t(pw) * size_t(ph) * size_t(size));
  StLockPxls lock(port, kLockWrite, kLockWait);
  convolve::Plane plane{reinterpret_cast<uint8_t*>(lock.GetBaseAddr()), port->GetRowBytes(), w, h,
                        depth};
  const convolve::Plane pad{padded.data(), pw * size, pw, ph, depth};
  // The copy must be filled first: the kernel reads it and writes the port, so no blurred pixel
  // feeds a later one.
  convolve::FillPadded(plane, pad, radius, radius);
  convolve::BlurMattePlane(pad, plane, radius, kind, mask);
}

}  // namespace

void BlurMatteWhite(const GrPortPtr& port, SInt32 radius, UInt32 protectMask) {
  BlurMatte(port, radius, protectMask, convolve::MatteBlur::kWhite);
}
void BlurMatteBlack(const GrPortPtr& port, SInt32 radius, UInt32 protectMask) {
  BlurMatte(port, radius, protectMask, convolve::MatteBlur::kBlack);
}

BlurMatteIter::BlurMatteIter(FilmCanvas* canvas, bool white, SInt32 radius, UInt32 protectMask)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid,
                      AppStringText(white ? kTitleBlurWhite : kTitleBlurBlack), false),
      mWhite(white),
      mRadius(radius),
      mProtectMask(protectMask) {}

SInt16 BlurMatteIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  if (mWhite)
    BlurMatteWhite(frame, mRadius, mProtectMask);
  else
    BlurMatteBlack(frame, mRadius, mProtectMask);
  return 0;
}

namespace {

SInt16 BlurMatteCommand(FilmCanvas& canvas, bool white, SInt32 radius) {
  if (radius == 0) return 0;
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "matte blur: no clip");
  // Posted before Run, while the frames still hold their old pixels.
  PostUndoFilmAction(canvas, white ? kFilmUndoBlurWhite : kFilmUndoBlurBlack);
  // One mask serves the whole run, taken from the current frame and not from each frame as it
  // comes.
  const UInt32 mask =
      ProtectMaskForPaintChannel(canvas.GetPaintChannel(), clip->GetFrame(clip->GetCurrentFrame()));
  BlurMatteIter iter(&canvas, white, radius, mask);
  return iter.Run();
}

}  // namespace

SInt16 BlurWhiteCommand(FilmCanvas& canvas, SInt32 radius) {
  return BlurMatteCommand(canvas, true, radius);
}
SInt16 BlurBlackCommand(FilmCanvas& canvas, SInt32 radius) {
  return BlurMatteCommand(canvas, false, radius);
}

}  // namespace imageops
