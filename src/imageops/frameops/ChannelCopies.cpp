#include "imageops/frameops/ChannelCopies.h"

#include <algorithm>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "graphics/PortUtilities.h"
#include "imageops/driver/UndoFilmAction.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"

namespace {

constexpr SInt16 kFilmUndoDuplicate = 9;
constexpr CompositeOp kOpZeroAlphaCopy = 216;
constexpr CompositeOp kOpMeanGreyToAlpha = 219;

Clip& ClipOf(FilmCanvas& canvas) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "duplicate channels: the canvas has no clip");
  return *clip;
}

Rect CommonRect(const GrPortPtr& a, const GrPortPtr& b) {
  const Rect ra = a->Bounds(), rb = b->Bounds();
  Rect r{std::max(ra.top, rb.top), std::max(ra.left, rb.left), std::min(ra.bottom, rb.bottom),
         std::min(ra.right, rb.right)};
  if (r.top >= r.bottom || r.left >= r.right) r = Rect{0, 0, 0, 0};
  return r;
}

// Menu item to logical channel: Red 1, Green 2, Blue 3, Alpha 0.
UInt16 ChannelOfItem(SInt16 item) { return UInt16(item == 5 ? 0 : item - 1); }

}  // namespace

TwoFilmApplyChangeIter::TwoFilmApplyChangeIter(FilmCanvas* source, FilmCanvas* destination,
                                               SInt32 sourceStart, SInt32 destinationStart,
                                               SInt32 lastOffset, const std::string& title)
    : mSource(source),
      mDestination(destination),
      mSourceStart(sourceStart),
      mDestinationStart(destinationStart),
      mLastOffset(lastOffset),
      mTitle(title.substr(0, 255)) {
  if (!source || !destination) ThrowLException(kNilPointerError, "duplicate channels: no canvas");
}

SInt16 TwoFilmApplyChangeIter::Run() {
  const SInt32 remembered = mDestination->GetCurrentFrame();
  if (mLastOffset < 0) {
    Str255 text;
    PStrFromCStr(text,
                 "The selection range in the source clip does not exist in the destination clip.");
    ShowAlertOnce(text);
    return 0;
  }
  mDestination->BringToFront();
  Clip& destinationClip = ClipOf(*mDestination);
  if (destinationClip.GetLoadRange().empty)
    ThrowLException(kGenericError, "duplicate channels: the destination's load range is empty");
  mDestination->ShowFrame(mDestinationStart);
  FrameRangeProgress& progress = mDestination->GetProgress();
  const SInt64 last = SInt64(mSourceStart) + mLastOffset;
  progress.Begin(mLastOffset + 1 >= 4, mTitle, mSourceStart, SInt32(last));
  struct End {
    FrameRangeProgress& p;
    ~End() { p.End(); }
  } end{progress};
  SInt16 result = 0;
  for (SInt64 s = mSourceStart; s <= last; ++s) {
    const SInt32 d = SInt32(s - mSourceStart + mDestinationStart);
    GrPortPtr sourcePort = ClipOf(*mSource).GetFrame(SInt32(s));
    GrPortPtr destinationPort = ClipOf(*mDestination).GetFrame(d);
    result = CopyFrame(sourcePort, destinationPort, SInt32(s), d);
    if (result != 0) {
      ReportOSErr(result);
      break;
    }
    destinationPort = ClipOf(*mDestination).GetFrame(d);
    mDestination->GoToFrame(d, true, true, false);
    sourcePort.Release();
    destinationPort.Release();
    if (progress.Update()) break;
  }
  mDestination->GoToFrame(remembered, true, true, false);
  return result;
}

CopySingleChannelIterator::CopySingleChannelIterator(FilmCanvas* source, FilmCanvas* destination,
                                                     SInt32 sourceStart, SInt32 destinationStart,
                                                     SInt32 lastOffset, UInt16 sourceChannel,
                                                     UInt16 destinationChannel)
    : TwoFilmApplyChangeIter(source, destination, sourceStart, destinationStart, lastOffset,
                             AppStringText(607)),
      mSourceChannel(sourceChannel),
      mDestinationChannel(destinationChannel) {}

SInt16 CopySingleChannelIterator::CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32,
                                            SInt32) {
  CopyChannel(s, d, mSourceChannel, mDestinationChannel);
  return 0;
}

CopyTwoFilmRGBToRGBIterator::CopyTwoFilmRGBToRGBIterator(FilmCanvas* source,
                                                         FilmCanvas* destination,
                                                         SInt32 sourceStart,
                                                         SInt32 destinationStart, SInt32 lastOffset)
    : TwoFilmApplyChangeIter(source, destination, sourceStart, destinationStart, lastOffset,
                             AppStringText(608)) {}

SInt16 CopyTwoFilmRGBToRGBIterator::CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32,
                                              SInt32) {
  const Rect r = CommonRect(s, d);
  TransformBlit(s, d, &r, &r, 0, kOpZeroAlphaCopy);
  return 0;
}

CopyTwoFilmRGBToOneChannelIterator::CopyTwoFilmRGBToOneChannelIterator(
    FilmCanvas* source, FilmCanvas* destination, SInt32 sourceStart, SInt32 destinationStart,
    SInt32 lastOffset, UInt16 destinationChannel)
    : TwoFilmApplyChangeIter(source, destination, sourceStart, destinationStart, lastOffset,
                             AppStringText(609)),
      mDestinationChannel(destinationChannel) {}

SInt16 CopyTwoFilmRGBToOneChannelIterator::CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32,
                                                     SInt32) {
  if (mDestinationChannel > 3) return 0;
  const Rect r = CommonRect(s, d);
  TransformBlit(s, d, &r, &r, 0, kOpMeanGreyToAlpha + mDestinationChannel);
  return 0;
}

CopyTwoFilmOneChannelToRGBIterator::CopyTwoFilmOneChannelToRGBIterator(
    FilmCanvas* source, FilmCanvas* destination, SInt32 sourceStart, SInt32 destinationStart,
    SInt32 lastOffset, UInt16 sourceChannel)
    : TwoFilmApplyChangeIter(source, destination, sourceStart, destinationStart, lastOffset,
                             AppStringText(610)),
      mSourceChannel(sourceChannel) {}

SInt16 CopyTwoFilmOneChannelToRGBIterator::CopyFrame(const GrPortPtr& s, const GrPortPtr& d, SInt32,
                                                     SInt32) {
  for (SInt32 channel = 1; channel <= 3; ++channel) CopyChannel(s, d, mSourceChannel, channel);
  return 0;
}

SInt16 DuplicateChannelsCommand(FilmCanvas& source, FilmCanvas& destination, SInt16 sourceItem,
                                SInt16 destinationItem, SInt32 sourceStart, SInt32 destinationStart,
                                SInt32 lastOffset) {
  if (lastOffset >= 0) {
    // The step covers the destination frames the copy writes, not the destination's in/out range.
    Clip& clip = ClipOf(destination);
    auto* action =
        new UndoFilmAction(clip, destinationStart, SInt32(SInt64(destinationStart) + lastOffset),
                           kFilmUndoDuplicate, false);
    PostPreparedUndoFilmAction(action);
  }
  const bool sourceRgb = sourceItem == 1, destinationRgb = destinationItem == 1;
  if (!sourceRgb && !destinationRgb) {
    CopySingleChannelIterator iter(&source, &destination, sourceStart, destinationStart, lastOffset,
                                   ChannelOfItem(sourceItem), ChannelOfItem(destinationItem));
    return iter.Run();
  }
  if (sourceRgb && destinationRgb) {
    CopyTwoFilmRGBToRGBIterator iter(&source, &destination, sourceStart, destinationStart,
                                     lastOffset);
    return iter.Run();
  }
  if (destinationRgb) {
    CopyTwoFilmOneChannelToRGBIterator iter(&source, &destination, sourceStart, destinationStart,
                                            lastOffset, ChannelOfItem(sourceItem));
    return iter.Run();
  }
  CopyTwoFilmRGBToOneChannelIterator iter(&source, &destination, sourceStart, destinationStart,
                                          lastOffset, ChannelOfItem(destinationItem));
  return iter.Run();
}
