/*
 * Computes the dialogs' previews inside callbacks given to the pane's RunPreview. Each callback
 * checks its source and copies it over the image before filtering, blurring or repairing that copy
 * in place. A missing port or clip therefore throws from within the callback, not on entry to the
 * preview function.
 */
#include "imageops/filters/PanePreviews.h"

#include "clip/Clip.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "imageops/filters/DirtRemoval.h"
#include "imageops/filters/FilterDialogModel.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/masks/MaskOps.h"
#include "imageops/mattes/MatteBlur.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "viewers/GWorldView.h"

namespace imageops {

namespace {

void CopyWhole(const GrPortPtr& from, const GrPortPtr& to) {
  from->CopyTo(to, from->Bounds(), to->Bounds(), kCopyModeCopy, nullptr, TransformBlitEngine);
}

}  // namespace

void PreviewFilter(GWorldView& pane, const FilterDialogRecord& record, const GrPortPtr& unfiltered,
                   bool wholeImage, const GrPortPtr& selection) {
  pane.RunPreview([&](const GrPortPtr& image, const Rect& shown) {
    if (!unfiltered) ThrowLException(kNilPointerError, "filter preview: no unfiltered image");
    CopyWhole(unfiltered, image);
    ComputeFilterPreview(record, image, wholeImage ? nullptr : &shown);
    if (!selection) return;
    // As the command writes it: the filtered pixels through the selection, the rest as it was.
    GrPortPtr kept;
    // A second port is needed because image already holds filtered pixels: kept starts as the
    // unfiltered picture, takes the filtered pixels through the selection and is then copied back.
    GraphicPort::NewOffscreen(kept, unfiltered->Bounds(), unfiltered->GetPixelFormat(), 0, 0);
    if (!kept) ThrowLException(kNilPointerError, "filter preview: no port for the selection");
    CopyWhole(unfiltered, kept);
    ApplyFilterThroughMask(image, selection, kept, nullptr, nullptr, nullptr);
    CopyWhole(kept, image);
  });
}

void PreviewMatteBlur(GWorldView& pane, FilmCanvas& canvas, SInt32 mode, SInt32 radius) {
  pane.RunPreview([&](const GrPortPtr& image, const Rect&) {
    Clip* clip = canvas.GetClip();
    if (clip == nullptr) ThrowLException(kNilPointerError, "matte blur preview: no clip");
    const SInt32 current = canvas.GetCurrentFrame();
    const GrPortPtr frame = clip->GetFrame(current);
    if (!frame)
      ThrowLException(kNilPointerError, "matte blur preview: frame {} has no port", current);
    CopyWhole(frame, image);
    // The protect mask depends on the canvas's paint channel and on the image, so it is made after
    // the copy and handed to whichever blur runs.
    const UInt32 protect = ProtectMaskForPaintChannel(canvas.GetPaintChannel(), image);
    if (mode == kPreviewBlurWhite)
      BlurMatteWhite(image, radius, protect);
    else if (mode == kPreviewBlurBlack)
      BlurMatteBlack(image, radius, protect);
  });
}

void PreviewDirtRemoval(GWorldView& pane, FilmCanvas& canvas, const GrPortPtr& frame, SInt32 radius,
                        SInt32 tolerance, const DirtColour& colour, bool previous) {
  pane.RunPreview([&](const GrPortPtr& image, const Rect&) {
    if (!frame) ThrowLException(kNilPointerError, "dirt preview: no frame to repair");
    CopyWhole(frame, image);
    if (!previous) {
      // Blend looks at no other frame, so the image also fills the previous-frame argument.
      ComputeDirtPreview(image, image, radius, tolerance, colour, false);
      return;
    }
    Clip* clip = canvas.GetClip();
    if (clip == nullptr) ThrowLException(kNilPointerError, "dirt preview: Previous without a clip");
    const ClipFrameRange& span = clip->GetFrameRange();
    // An empty range is refused before its first frame number is used below.
    if (span.empty)
      ThrowLException(kGenericError, "dirt preview: Previous on a clip without frames");
    const SInt32 current = canvas.GetCurrentFrame();
    // With a range starting at 10, current frame 10 stops here with the plain copy, while frame 11
    // goes on with frame 10 as its previous one. This also keeps current - 1 from falling before
    // the range.
    if (current <= span.first) return;
    const GrPortPtr before = clip->GetFrame(current - 1);
    if (!before)
      ThrowLException(kNilPointerError, "dirt preview: frame {} has no port", current - 1);
    ComputeDirtPreview(image, before, radius, tolerance, colour, true);
  });
}

}  // namespace imageops
