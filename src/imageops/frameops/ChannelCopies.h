// Duplicate Channel(s): frames, or one channel of frames, copied from a source film into a
// destination film frame by frame, source frames from a source start and destination frames from
// a destination start, for last offset + 1 frames. A small driver of its own walks the two
// sequences in step with progress and stop; it broadcasts nothing and uses no selection.
//
// Channels are logical: 0 alpha, 1 red, 2 green, 3 blue.
#pragma once

#include <string>

#include "imageops/driver/ApplyChangeIter.h"

class TwoFilmApplyChangeIter {
 public:
  // 'nilP' for a null canvas.
  TwoFilmApplyChangeIter(FilmCanvas* source, FilmCanvas* destination, SInt32 sourceStart,
                         SInt32 destinationStart, SInt32 lastOffset, const std::string& title);
  virtual ~TwoFilmApplyChangeIter() = default;
  TwoFilmApplyChangeIter(const TwoFilmApplyChangeIter&) = delete;
  TwoFilmApplyChangeIter& operator=(const TwoFilmApplyChangeIter&) = delete;

  // The copy of one frame pair; 0 for success.
  virtual SInt16 CopyFrame(const GrPortPtr& source, const GrPortPtr& destination,
                           SInt32 sourceFrame, SInt32 destinationFrame) = 0;
  // 0, or the first non-zero result of a copy (shown by ReportOSErr). A negative last offset shows
  // the alert of a source range that does not fit and copies nothing.
  SInt16 Run();

 private:
  FilmCanvas* mSource;
  FilmCanvas* mDestination;
  SInt32 mSourceStart, mDestinationStart, mLastOffset;
  std::string mTitle;
};

class CopySingleChannelIterator : public TwoFilmApplyChangeIter {
 public:
  CopySingleChannelIterator(FilmCanvas* source, FilmCanvas* destination, SInt32 sourceStart,
                            SInt32 destinationStart, SInt32 lastOffset, UInt16 sourceChannel,
                            UInt16 destinationChannel);
  SInt16 CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32, SInt32) override;

 private:
  UInt16 mSourceChannel, mDestinationChannel;
};

// The common rectangle at the top left, whole pixels.
class CopyTwoFilmRGBToRGBIterator : public TwoFilmApplyChangeIter {
 public:
  CopyTwoFilmRGBToRGBIterator(FilmCanvas* source, FilmCanvas* destination, SInt32 sourceStart,
                              SInt32 destinationStart, SInt32 lastOffset);
  SInt16 CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32, SInt32) override;
};

// The source's grey into one channel of the destination (the transform blit's 219 + channel); a
// channel outside 0 to 3 copies nothing.
class CopyTwoFilmRGBToOneChannelIterator : public TwoFilmApplyChangeIter {
 public:
  CopyTwoFilmRGBToOneChannelIterator(FilmCanvas* source, FilmCanvas* destination,
                                     SInt32 sourceStart, SInt32 destinationStart, SInt32 lastOffset,
                                     UInt16 destinationChannel);
  SInt16 CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32, SInt32) override;

 private:
  UInt16 mDestinationChannel;
};

// One source channel into red, green and blue; the destination's alpha stays.
class CopyTwoFilmOneChannelToRGBIterator : public TwoFilmApplyChangeIter {
 public:
  CopyTwoFilmOneChannelToRGBIterator(FilmCanvas* source, FilmCanvas* destination,
                                     SInt32 sourceStart, SInt32 destinationStart, SInt32 lastOffset,
                                     UInt16 sourceChannel);
  SInt16 CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32, SInt32) override;

 private:
  UInt16 mSourceChannel;
};

// Duplicate Channel(s) with the dialog's choices: menu items 1 RGB, 2 Red, 3 Green, 4 Blue,
// 5 Alpha for each side. Posts the destination's undo step over the frames it changes first.
SInt16 DuplicateChannelsCommand(FilmCanvas& source, FilmCanvas& destination, SInt16 sourceItem,
                                SInt16 destinationItem, SInt32 sourceStart, SInt32 destinationStart,
                                SInt32 lastOffset);
