/*
 * Works out where the two equal-length frame runs of a copy lie, and how one run follows an edit
 * of the other. The functions keep no state: a caller gets the limit from DuplicateSpanLimit,
 * passes it to the two edit functions, and these rewrite its runs in place. Lengths travel as
 * spans (last minus first), so a single frame has span 0.
 */
#include "viewers/clip/DuplicateRuns.h"

#include <algorithm>

namespace {

SInt32 FrameCount(const ClipFrameRange& frames) {
  return frames.empty ? 0 : frames.last - frames.first + 1;
}

}  // namespace

SInt32 DuplicateSpanLimit(const ClipFrameRange& source, const ClipFrameRange* destination) {
  // Source frames 0 to 99 with a destination of 10 to 29 give min(100, 20) - 1 = 19. An empty film
  // counts 0, and the max below then answers 0 instead of -1.
  SInt32 count = FrameCount(source);
  if (destination != nullptr) count = std::min(count, FrameCount(*destination));
  return std::max<SInt32>(count - 1, 0);
}

DuplicateRun PlaceDuplicateRun(const ClipFrameRange& frames, const ClipFrameRange& loaded,
                               SInt32 span) {
  // In frames 0 to 99, a loaded range starting at 90 with span 19 would reach 109, so the run
  // becomes 80 to 99.
  if (loaded.first + span > frames.last) return {frames.last - span, frames.last};
  if (loaded.last - span >= frames.first) return {loaded.first, loaded.first + span};
  return {frames.first, frames.first + span};
}

void EditDuplicateRunFirst(SInt32 first, DuplicateRun& edited, const ClipFrameRange& editedFrames,
                           DuplicateRun* paired, const ClipFrameRange& pairedFrames,
                           SInt32 spanLimit) {
  SInt32 s = std::clamp(first, editedFrames.first, editedFrames.last);
  SInt32 e = edited.last;
  // With a run of 10 to 20 and a limit of 15, a new first of 25 pulls the last frame up to 25,
  // while a new first of 2 (span 18) cuts it back to 17.
  if (e < s)
    e = s;
  else if (e - s > spanLimit)
    e = s + spanLimit;
  e = std::min(e, editedFrames.last);
  edited = {s, e};
  if (paired == nullptr || paired->Span() == e - s) return;
  // The paired run 5 to 9 given span 12 would start at -3, so in a film starting at 0 it becomes 0
  // to 12.
  paired->first = paired->last - (e - s);
  if (paired->first < pairedFrames.first)
    *paired = {pairedFrames.first, pairedFrames.first + e - s};
}

void EditDuplicateRunLast(SInt32 last, DuplicateRun& edited, const ClipFrameRange& editedFrames,
                          DuplicateRun* paired, const ClipFrameRange& pairedFrames,
                          SInt32 spanLimit) {
  SInt32 e = std::clamp(last, editedFrames.first, editedFrames.last);
  SInt32 s = edited.first;
  if (s > e)
    s = e;
  else if (e - s > spanLimit)
    s = e - spanLimit;
  s = std::max(s, editedFrames.first);
  edited = {s, e};
  if (paired == nullptr || paired->Span() == e - s) return;
  paired->last = paired->first + (e - s);
  if (paired->last > pairedFrames.last) *paired = {pairedFrames.last - (e - s), pairedFrames.last};
}

SInt32 DuplicateCopySpan(SInt32 sourceStart, const ClipFrameRange& sourceFrames,
                         SInt32 destinationStart, const ClipFrameRange* destinationFrames,
                         SInt32 span) {
  if (!sourceFrames.Contains(sourceStart) || span < 0) return -1;
  // Starting at 95 in a source of 0 to 99, a span of 10 is cut to 4, which is five frames.
  span = std::min(span, sourceFrames.last - sourceStart);
  if (destinationFrames != nullptr) {
    if (!destinationFrames->Contains(destinationStart)) return -1;
    span = std::min(span, destinationFrames->last - destinationStart);
  }
  return span;
}
