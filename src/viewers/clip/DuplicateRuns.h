// The frame ranges of Duplicate: a run of frames of a source film copied into a run of the same
// length of a destination film (frame k of one into frame k of the other). The rules keep the two
// runs the same length and inside their films, whichever side the user edits; the length is
// held to the shorter film, so neither run passes its film's last frame.
#pragma once

#include "clip/Clip.h"

struct DuplicateRun {
  SInt32 first = 0;
  SInt32 last = 0;
  SInt32 Span() const { return last - first; }
  bool operator==(const DuplicateRun& o) const { return first == o.first && last == o.last; }
};

// The longest span (last minus first) a run may have: the frame count of the shorter film, less
// one. Without a destination film (a new one is made) the source film alone counts.
SInt32 DuplicateSpanLimit(const ClipFrameRange& source, const ClipFrameRange* destination);

// Where a run of the span goes in a film after the film is chosen: from the loaded range's first
// frame when it fits, else ending on the film's last frame, else from the film's first frame.
DuplicateRun PlaceDuplicateRun(const ClipFrameRange& frames, const ClipFrameRange& loaded,
                               SInt32 span);

// A new first (EditDuplicateRunFirst) or last frame typed for one run: it is held to the edited
// film's frames and the span limit, and the paired run, unless it is null (a new film), takes
// the new span, keeping its last frame (after a first) or its first frame (after a last) while
// that stays inside its film.
void EditDuplicateRunFirst(SInt32 first, DuplicateRun& edited, const ClipFrameRange& editedFrames,
                           DuplicateRun* paired, const ClipFrameRange& pairedFrames,
                           SInt32 spanLimit);
void EditDuplicateRunLast(SInt32 last, DuplicateRun& edited, const ClipFrameRange& editedFrames,
                          DuplicateRun* paired, const ClipFrameRange& pairedFrames,
                          SInt32 spanLimit);

// The span that is copied: the asked one, cut so that neither run passes its film's last frame
// (a destination of null is a new film, made as long as the copy: span + 1 frames). -1 when a
// run starts outside its film.
SInt32 DuplicateCopySpan(SInt32 sourceStart, const ClipFrameRange& sourceFrames,
                         SInt32 destinationStart, const ClipFrameRange* destinationFrames,
                         SInt32 span);
