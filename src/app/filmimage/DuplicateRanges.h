// The two frame ranges of the Duplicate dialog, kept the same length and inside their films while
// the user picks films and types frame numbers. The source range is the frames copied; the
// destination range the frames they land on (none while the destination is a new film).
//
// A film chosen places its side's range over its loaded frames where the other side's length
// fits, cutting both ranges to the shorter film. A frame typed moves that end of its range inside
// the film (the range at most as long as the shorter film) and resizes the other range to match,
// keeping the opposite end where it can. A range bar's end dragged does the same through the bar;
// the whole range moved changes only its own range.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct FrameSpan {
  SInt32 first = 0, last = 0;
  SInt32 Length() const { return last - first; }  // span: frames copied less one
  bool operator==(const FrameSpan& o) const { return first == o.first && last == o.last; }
};

class DuplicateRanges {
 public:
  enum Field { kSourceFirst, kSourceLast, kDestinationFirst, kDestinationLast };

  // The source film: its frames and loaded frames.
  void ChooseSource(FrameSpan frames, FrameSpan loaded);
  // An existing destination film, or a new one (no destination range).
  void ChooseDestination(FrameSpan frames, FrameSpan loaded);
  void ChooseNewDestination();

  // A frame typed into one of the four fields; returns the value that field is to show (the
  // typed one, or the film's end it was held to when past the film).
  SInt32 Edit(Field field, SInt32 frame);

  enum BarPart { kBarStart, kBarRange, kBarEnd };
  // A range bar dragged to `dragged` (what the bar shows); the other range follows its length,
  // both cut where the other range would leave its film.
  void Drag(bool sourceBar, BarPart part, FrameSpan dragged);

  const FrameSpan& Source() const { return mSource; }
  const FrameSpan& Destination() const { return mDestination; }
  bool IsNewDestination() const { return mNewDestination; }

 private:
  void EditRange(FrameSpan& range, const FrameSpan& film, FrameSpan& paired,
                 const FrameSpan& pairedFilm, bool first, SInt32 frame, SInt32& shown);

  FrameSpan mSourceFrames, mSourceLoaded, mDestinationFrames;
  FrameSpan mSource, mDestination;
  bool mNewDestination = true;
  bool mDestinationChosen = false;
};
