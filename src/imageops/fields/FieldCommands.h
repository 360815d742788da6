// The field commands over a clip's in/out range: Field Blending (one field rebuilt into the whole
// frame by doubling or interpolation), Reverse Field Order (the frame moved down one row), and the
// split of each frame into two frames of a new clip or the merge of each two frames into one.
//
// They walk the frames themselves, not through ApplyChangeIter, and post no undo step. Each frame
// is rebuilt in a temporary 'BGRA' port of the frame size and copied back, so a frame of another
// depth would be replaced by a port the row primitives never wrote: such clips are refused with
// LException -1 before any frame changes. The progress (FrameRangeProgress) is shown for more than
// 3 frames; a stop ends the run after the current frame, the frames done staying changed.
#pragma once

#include <functional>

#include "imageops/driver/ApplyChangeIter.h"

// Each: LException -1 for an empty in/out range or a clip that is not 32-bit, 'nilP' without a
// clip. Return 0.
SInt16 DuplicateFieldOverRange(FilmCanvas& canvas, bool lowerField);
SInt16 InterpolateFieldOverRange(FilmCanvas& canvas, bool lowerField);
SInt16 ReverseFieldOrder(FilmCanvas& canvas);
// Frame k of the source range gives frames 2k - 1 (start field) and 2k (the other field) of the
// new clip, counted from its first frame, which must hold twice the range.
SInt16 SplitFieldsToNewClip(FilmCanvas& source, FilmCanvas& target, bool lowerField,
                            bool interpolate);
// Frame k of the new clip interleaves the start field of source frame 2k - 1 with the other field
// of source frame 2k; an odd last source frame is not used.
SInt16 MergeFieldsToNewClip(FilmCanvas& source, FilmCanvas& target, bool lowerField);

// Interlace/Deinterlace after its dialog: n frames of the range split into 2n frames or merged
// into n / 2 frames of a new clip that makeClip(frame count) makes and answers the canvas of (null
// ends the command). Merging fewer than two frames shows "It is not possible to interlace with
// one frame." and makes nothing.
SInt16 InterlaceCommand(FilmCanvas& canvas, bool merge, bool lowerField, bool interpolate,
                        const std::function<FilmCanvas*(SInt32 frameCount)>& makeClip);
