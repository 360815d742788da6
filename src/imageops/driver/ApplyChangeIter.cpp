#include "imageops/driver/ApplyChangeIter.h"

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "graphics/PortUtilities.h"
#include "platform/classlib/LException.h"

namespace {

// Ends the progress on every path out of Run, exceptions included.
class StRangeProgress {
 public:
  StRangeProgress(FrameRangeProgress& progress, bool show, const std::string& title, SInt32 first,
                  SInt32 last)
      : mProgress(progress) {
    mProgress.Begin(show, title, first, last);
  }
  ~StRangeProgress() { mProgress.End(); }
  StRangeProgress(const StRangeProgress&) = delete;
  StRangeProgress& operator=(const StRangeProgress&) = delete;

 private:
  FrameRangeProgress& mProgress;
};

SInt32 CountFrames(const ClipFrameRange& range) {
  return range.empty ? 0 : SInt32(SInt64(range.last) - range.first + 1);
}

}  // namespace

std::string AppStringText(SInt32 index) { return PStrToStdString(GetAppString(index)); }

ApplyChangeIter::ApplyChangeIter(FilmCanvas* canvas, SInt32 displayMode, const std::string& title,
                                 bool useSelection)
    : mCanvas(canvas),
      mDisplayMode(displayMode),
      mTitle(title.substr(0, 255)),
      mUseSelection(useSelection) {
  if (!canvas) ThrowLException(kNilPointerError, "frame range: no canvas");
}

Clip& ApplyChangeIter::GetClip() const {
  Clip* clip = mCanvas->GetClip();
  if (!clip) ThrowLException(kNilPointerError, "frame range: the canvas has no clip");
  return *clip;
}

void ApplyChangeIter::GetRange(SInt32& first, SInt32& last) {
  const ClipFrameRange& range = GetClip().GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "frame range: the clip's in/out range is empty");
  first = range.first;
  last = range.last;
}

bool ApplyChangeIter::ForEachRowBand(SInt32 height, const std::function<void(SInt32, SInt32)>& fn) {
  FrameRangeProgress& progress = mCanvas->GetProgress();
  for (SInt32 y = 0; y < height; y += kInterruptRowInterval) {
    if (y > 0 && progress.CheckInterrupt()) {
      mInterrupted = true;
      return false;
    }
    fn(y, height - y < kInterruptRowInterval ? height - y : kInterruptRowInterval);
  }
  return true;
}

SInt16 ApplyChangeIter::Run() {
  FilmCanvas& canvas = *mCanvas;
  const SInt32 remembered = canvas.GetCurrentFrame();
  SInt32 first = 0, last = 0;
  GetRange(first, last);
  Clip& clip = GetClip();
  if (mDisplayMode != kDisplayNothing) {
    if (clip.GetLoadRange().empty)
      ThrowLException(kGenericError, "frame range: the clip's load range is empty");
    canvas.ShowFrame(first);
  }
  const ClipFrameRange inOut = clip.GetInOutRange();
  const SInt32 count = CountFrames(inOut);
  StRangeProgress progress(mCanvas->GetProgress(), count > 3, mTitle, inOut.first, inOut.last);
  if (first > last)
    ThrowLException(kGenericError, "frame range: first frame {} after last frame {}", first, last);

  mInterrupted = false;
  SInt16 result = 0;
  for (SInt32 frame = first; frame <= last; ++frame) {
    GrPortPtr port = GetClip().GetFrame(frame);
    GrPortPtr mask;
    bool ownMask = false;
    if (mUseSelection) {
      if (frame == canvas.GetCurrentFrame() || !canvas.IsAutoLoadSelection()) {
        mask = canvas.GetSelectionPort();
      } else {
        GraphicPort::NewOffscreen(mask, clip.GetFrameBounds(), kPixelFormatGrey, 0, 1);
        CopyChannelFrom(port, mask, 0);
        ownMask = true;
      }
    }
    if (!port) ThrowLException(kNilPointerError, "frame range: frame {} has no port", frame);
    result = ApplyToFrame(port, frame, mask);

    Rect area;
    clip.FullToProxyRect(clip.GetFrameBounds(), area);
    FramesChangedRecord record{area.left, area.top, area.right, area.bottom, frame, frame};
    clip.BroadcastMessage(msg_ClipFramesChanged, &record);
    if (ownMask) mask.Release();
    mask = GrPortPtr();
    if (result != 0) {
      ReportOSErr(result);
      break;
    }

    port = GetClip().GetFrame(frame);
    if (!port) ThrowLException(kNilPointerError, "frame range: frame {} has no port", frame);
    const SInt32 next = clip.GetFrameRange().Clamp(frame == 0x7FFFFFFF ? frame : frame + 1);
    switch (mDisplayMode) {
      case kDisplayEachFrame:
      case kDisplayDrawThenInvalid:
      case kDisplayDrawThenDraw:
        if (mDisplayMode != kDisplayEachFrame) canvas.DrawNow();
        if (next <= last)
          canvas.GoToFrame(next, true, mDisplayMode != kDisplayDrawThenInvalid, false);
        break;
      case kDisplayNothing:
        break;
      default:
        ThrowLException(kGenericError, "frame range: display mode {}, 0 to 3 allowed",
                        mDisplayMode);
    }
    port.Release();
    if (mCanvas->GetProgress().Update() || mInterrupted) break;
    if (frame == last) break;  // last may be the largest frame number
  }

  canvas.GoToFrame(remembered, true, true, false);
  if (count > 3) canvas.InvalidateAll();
  return result;
}
