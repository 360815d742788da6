// The previews the filter, matte blur and dirt dialogs have their preview pane compute: each
// starts from a fresh copy of its source in the pane's main image, so a preview never builds on
// the last one, and leaves the second image (the clip's frame) alone.
#pragma once

#include "graphics/GraphicPort.h"

class FilmCanvas;
class GWorldView;

namespace imageops {

struct DirtColour;
struct FilterDialogRecord;

// The record's filter on the unfiltered picture, within the part the pane shows (the whole image
// when asked for); a convolution kernel larger than that part runs on the whole image. With a
// selection (a mask of the picture's size) the filtered pixels are laid on through it, as the
// command that keeps to the selection writes them.
void PreviewFilter(GWorldView& pane, const FilterDialogRecord& record, const GrPortPtr& unfiltered,
                   bool wholeImage, const GrPortPtr& selection = GrPortPtr());

// The canvas's current frame, then Blur White (mode 7) or Blur Black (mode 5) through the mask of
// its paint channel; another mode leaves the copy as it is.
constexpr SInt32 kPreviewBlurBlack = 5, kPreviewBlurWhite = 7;
void PreviewMatteBlur(GWorldView& pane, FilmCanvas& canvas, SInt32 mode, SInt32 radius);

// The frame given, repaired: Blend from itself, or Previous against the canvas's frame before its
// current one (on the first frame of the clip nothing is new, so nothing changes). Previous needs
// a clip ('nilP') with frames (-1).
void PreviewDirtRemoval(GWorldView& pane, FilmCanvas& canvas, const GrPortPtr& frame, SInt32 radius,
                        SInt32 tolerance, const DirtColour& colour, bool previous);

}  // namespace imageops
