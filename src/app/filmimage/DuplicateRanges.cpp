/*
 * Keeps the source and destination ranges of a copy inside their films and equally long. A change
 * to one side, by film, typed frame or dragged bar, is carried over to the other, and whichever
 * film is shorter limits both. While the destination is new there is nothing to match, so the
 * source moves freely. Lengths are last minus first throughout.
 */
#include "app/filmimage/DuplicateRanges.h"

#include <algorithm>

namespace {

// A range `span` long in a film: at the film's end when it would run past it from the loaded
// first frame, from the loaded first frame when it fits, else from the film's first frame.
FrameSpan Place(const FrameSpan& frames, const FrameSpan& loaded, SInt32 span) {
  // With frames 0 to 99, loaded from 90 and a span of 20, 110 would pass the end, so the result is
  // 79 to 99. The span must already fit the film; both callers cut it down first.
  if (loaded.first + span > frames.last) return {frames.last - span, frames.last};
  if (loaded.last - span >= frames.first) return {loaded.first, loaded.first + span};
  return {frames.first, frames.first + span};
}

}  // namespace

void DuplicateRanges::ChooseSource(FrameSpan frames, FrameSpan loaded) {
  mSourceFrames = frames;
  mSourceLoaded = loaded;
  // No existing film to match yet, so the source takes its whole loaded range.
  if (mNewDestination || !mDestinationChosen) {
    mSource = loaded;
    return;
  }
  SInt32 span = mDestination.Length();
  // The destination's length is kept if the new source can hold it. If not, both shrink: a
  // destination of 10 to 30 with a source film of 0 to 12 becomes 10 to 22.
  if (frames.Length() < span) {
    span = frames.Length();
    mDestination.last = mDestination.first + span;
  }
  mSource = Place(frames, loaded, span);
}

void DuplicateRanges::ChooseDestination(FrameSpan frames, FrameSpan loaded) {
  mDestinationFrames = frames;
  mNewDestination = false;
  mDestinationChosen = true;
  SInt32 span = mSource.Length();
  if (frames.Length() < span) {
    span = frames.Length();
    mSource.last = mSource.first + span;
  }
  mDestination = Place(frames, loaded, span);
}

// The old destination range is left as it was but no longer counts; ChooseDestination places it
// afresh from the source's length.
void DuplicateRanges::ChooseNewDestination() { mNewDestination = true; }

SInt32 DuplicateRanges::Edit(Field field, SInt32 frame) {
  SInt32 shown = frame;
  switch (field) {
    case kSourceFirst:
    case kSourceLast:
      EditRange(mSource, mSourceFrames, mDestination, mDestinationFrames, field == kSourceFirst,
                frame, shown);
      break;
    case kDestinationFirst:
    case kDestinationLast:
      if (mNewDestination) break;
      EditRange(mDestination, mDestinationFrames, mSource, mSourceFrames,
                field == kDestinationFirst, frame, shown);
      break;
  }
  return shown;
}

void DuplicateRanges::EditRange(FrameSpan& range, const FrameSpan& film, FrameSpan& paired,
                                const FrameSpan& pairedFilm, bool first, SInt32 frame,
                                SInt32& shown) {
  // At most as many frames as the shorter film holds, so the other range fits its film too.
  SInt32 maxSpan = mSourceFrames.Length();
  if (!mNewDestination) maxSpan = std::min(maxSpan, mDestinationFrames.Length());
  if (first) {
    // A frame past the film's end is also corrected in the field through shown. One before its
    // start is clamped in the range alone, so the typed number stays.
    SInt32 s = frame;
    if (s > film.last)
      shown = s = film.last;
    else if (s < film.first)
      s = film.first;
    SInt32 e = range.last;
    if (e < s)
      e = s;
    else if (e - s > maxSpan)
      e = s + maxSpan;
    e = std::min(e, film.last);
    range = {s, e};
  } else {
    SInt32 e = frame;
    if (e < film.first)
      shown = e = film.first;
    else if (e > film.last)
      e = film.last;
    // The end not typed gives way when the range grows too long. With a limit of 20, typing 50 as
    // the last frame of 0 to 10 gives 30 to 50.
    SInt32 s = range.first;
    if (s > e)
      s = e;
    else if (e - s > maxSpan)
      s = e - maxSpan;
    s = std::max(s, film.first);
    range = {s, e};
  }
  if (mNewDestination || paired.Length() == range.Length()) return;
  // The other range takes the new length, keeping the end opposite the one typed.
  const SInt32 span = range.Length();
  if (first) {
    paired.first = paired.last - span;
    if (paired.first < pairedFilm.first) paired = {pairedFilm.first, pairedFilm.first + span};
  } else {
    // Slid back whole when it would pass the film's end: 5 to 15 stretched to a span of 20 in a
    // film of 0 to 20 becomes 0 to 20.
    paired.last = paired.first + span;
    if (paired.last > pairedFilm.last) paired = {pairedFilm.last - span, pairedFilm.last};
  }
}

void DuplicateRanges::Drag(bool sourceBar, BarPart part, FrameSpan dragged) {
  if (!sourceBar && mNewDestination) return;
  FrameSpan& range = sourceBar ? mSource : mDestination;
  range = dragged;
  // Moving a whole bar keeps its length, so the other range stays where it is.
  if (part == kBarRange || mNewDestination) return;
  FrameSpan& other = sourceBar ? mDestination : mSource;
  const FrameSpan& otherFilm = sourceBar ? mDestinationFrames : mSourceFrames;
  const SInt32 span = dragged.Length();
  if (part == kBarEnd) {
    if (other.first + span <= otherFilm.last) {
      other.last = other.first + span;
    } else {
      // The other film has too little room, so the dragged range is cut to match. If the other
      // starts at 40 in a film ending at 50, a drag to a span of 20 is held to 10.
      range = {dragged.first, dragged.first + (otherFilm.last - other.first)};
      other.last = otherFilm.last;
    }
  } else {
    // The same for the start, with both last frames fixed and the first frames moving.
    if (other.last - span >= otherFilm.first) {
      other.first = other.last - span;
    } else {
      range = {dragged.last - (other.last - otherFilm.first), dragged.last};
      other.first = otherFilm.first;
    }
  }
}
