#include "imageops/frameops/CombineOps.h"

#include <algorithm>
#include <cstring>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/masks/MaskOps.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

SInt32 ByteOfChannel(const GrPortPtr& port, int channel) {
  const ChannelOffsets* offsets = port->GetChannelOffsets();
  return offsets ? (*offsets)[channel] : channel;
}

}  // namespace

UInt32 ProtectMaskForPaintChannel(SInt16 paintChannel, const GrPortPtr& port) {
  const auto byteMask = [&](int channel) { return 0xFFu << (8 * ByteOfChannel(port, channel)); };
  switch (paintChannel) {
    case 0:
      return byteMask(0);
    case 2:
    case 6:
      return ~byteMask(0);
    case 3:
      return ~byteMask(1);
    case 4:
      return ~byteMask(2);
    case 5:
      return ~byteMask(3);
    default:
      return 0;
  }
}

void FillNoise(const GrPortPtr& port) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  uint8_t* base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  const auto draw = [] { return uint8_t(UInt32(SInt32(Random()) / 128) & 0xFF); };
  const bool wide = port->GetPixelDepth() == 32;
  for (SInt32 y = 0; y < port->GetHeight(); ++y) {
    uint8_t* row = base + ptrdiff_t(y) * port->GetRowBytes();
    for (SInt32 x = 0; x < port->GetWidth(); ++x) {
      if (wide) {
        for (int k = 3; k >= 0; --k) row[4 * x + k] = draw();
      } else {
        row[x] = draw();
      }
    }
  }
}

AddBandgrainIter::AddBandgrainIter(FilmCanvas* canvas, SInt32 weight, UInt32 protectMask)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(139) /* "Add Noise" */,
                      canvas && canvas->HasSelectionOutline()),
      mWeight(weight),
      mProtectMask(protectMask),
      mUseMask(canvas && canvas->HasSelectionOutline()) {}

SInt16 AddBandgrainIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) {
  if (!mNoise) {
    mNoise = GetClip().NewFramePort(0);
    mWork = GetClip().NewFramePort(0);
    if (!mNoise || !mWork) ThrowLException(kNilPointerError, "noise: no work ports");
  }
  if (!mUseMask) {
    FillNoise(mNoise);
    MixPortsByWeight(mNoise, frame, frame, nullptr, nullptr, nullptr, mProtectMask, mWeight);
    return 0;
  }
  const Rect r = mask ? GetMaskBounds(mask, 254) : frame->Bounds();
  CopyGrPortRect(frame, mWork, r, r);
  FillNoise(mNoise);
  MixPortsByWeight(mNoise, mWork, mWork, &r, &r, &r, mProtectMask, mWeight);
  ApplyFilterThroughMask(mWork, mask, frame, &r, &r, &r);
  return 0;
}

SInt16 AddNoiseCommand(FilmCanvas& canvas, SInt32 percent) {
  PostUndoFilmAction(canvas, kFilmUndoNoise);
  const SInt32 weight = SInt32(SInt64(percent) * 65535 / 100);
  const GrPortPtr model = canvas.GetClip()->GetFrame(canvas.GetClip()->GetInOutRange().first);
  AddBandgrainIter iter(&canvas, weight,
                        ProtectMaskForPaintChannel(canvas.GetPaintChannel(), model));
  return iter.Run();
}

AverageAllFilmToFrameIter::AverageAllFilmToFrameIter(FilmCanvas* canvas, FilmCanvas* result)
    : ApplyChangeIter(canvas, kDisplayEachFrame, AppStringText(121) /* "Averaging" */, true),
      mResultView(result) {
  if (!result || !result->GetClip())
    ThrowLException(kNilPointerError, "average frames: no clip for the result");
  mResultPort = result->GetClip()->GetFrame(result->GetCurrentFrame());
  const ClipFrameRange range = GetClip().GetInOutRange();
  const SInt64 count = range.empty ? 0 : SInt64(range.last) - range.first + 1;
  mScale = float(count > 0 ? 1.0 / double(count) : 0.0);
  const Rect& b = GetClip().GetFrameBounds();
  const size_t pixels = size_t(SInt32(b.right) - b.left) * size_t(SInt32(b.bottom) - b.top);
  mSums.assign(pixels * 4, 0);
}

AverageAllFilmToFrameIter::~AverageAllFilmToFrameIter() {
  try {
    Finish();
  } catch (...) {
    // A destructor that runs while an exception passes must not throw again.
  }
}

SInt16 AverageAllFilmToFrameIter::ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) {
  AccumulateFrame(frame, mSums);
  return 0;
}

void AverageAllFilmToFrameIter::Finish() {
  if (!mPending) return;
  mPending = false;
  if (!mSums.empty()) WriteAverage(mResultPort, mSums, mScale);
  mSums.clear();
  mResultView->InvalidateAll();
  mResultPort.Release();
}

void AccumulateFrame(const GrPortPtr& port, std::vector<UInt16>& sums) {
  if (port->GetPixelDepth() != 32) return;
  StLockPxls lock(port, kLockRead, kLockWait);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(lock.GetBaseAddr());
  const size_t pixels = size_t(port->GetWidth()) * size_t(port->GetHeight());
  if (sums.size() < pixels * 4)
    ThrowLException(kGenericError, "average frames: sums for {} pixels, a frame of {}",
                    sums.size() / 4, pixels);
  UInt16* s = sums.data();
  for (SInt32 y = 0; y < port->GetHeight(); ++y) {
    const uint8_t* p = base + ptrdiff_t(y) * port->GetRowBytes();
    for (SInt32 x = 0; x < port->GetWidth(); ++x, p += 4, s += 4) {
      s[0] = UInt16(s[0] + p[2]);
      s[1] = UInt16(s[1] + p[1]);
      s[2] = UInt16(s[2] + p[0]);
      s[3] = UInt16(s[3] + p[3]);
    }
  }
}

void WriteAverage(const GrPortPtr& port, const std::vector<UInt16>& sums, float scale) {
  if (port->GetPixelDepth() != 32) return;
  StLockPxls lock(port, kLockWrite, kLockWait);
  uint8_t* base = reinterpret_cast<uint8_t*>(lock.GetBaseAddr());
  const size_t pixels = size_t(port->GetWidth()) * size_t(port->GetHeight());
  if (sums.size() < pixels * 4)
    ThrowLException(kGenericError, "average frames: sums for {} pixels, a frame of {}",
                    sums.size() / 4, pixels);
  // The product in single precision, as the scale is kept; a 16-bit sum that wrapped can exceed
  // a byte's worth, so the result is held to 255.
  const auto mean = [scale](UInt16 sum) {
    const float v = float(sum) * scale;
    return uint8_t(v >= 255.0f ? 255 : UInt32(v));
  };
  const UInt16* s = sums.data();
  for (SInt32 y = 0; y < port->GetHeight(); ++y) {
    uint8_t* p = base + ptrdiff_t(y) * port->GetRowBytes();
    for (SInt32 x = 0; x < port->GetWidth(); ++x, p += 4, s += 4) {
      p[2] = mean(s[0]);
      p[1] = mean(s[1]);
      p[0] = mean(s[2]);
      p[3] = mean(s[3]);
    }
  }
}

SInt16 AverageFramesCommand(FilmCanvas& canvas, FilmCanvas& result) {
  AverageAllFilmToFrameIter iter(&canvas, &result);
  const SInt16 code = iter.Run();
  iter.Finish();
  return code;
}

BuildMinIter::BuildMinIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(164) /* "BuildMin" */, false) {
}

SInt16 BuildMinIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) {
  Clip& clip = GetClip();
  const SInt32 nextNumber =
      clip.GetFrameRange().Clamp(frameNumber == 0x7FFFFFFF ? frameNumber : frameNumber + 1);
  if (nextNumber == frameNumber) return 0;
  MinPortOnto(frame, clip.GetFrame(nextNumber));
  return 0;
}

// Per byte over the common rectangle at the top left: 32-bit channels the smaller value; 8-bit
// grey the smaller intensity, so the larger stored value.
void MinPortOnto(const GrPortPtr& source, const GrPortPtr& destination) {
  const SInt32 depth = source->GetPixelDepth();
  if ((depth != 8 && depth != 32) || destination->GetPixelDepth() != depth)
    ThrowLException(kGenericError, "build min: ports of {} and {} bits, both 8 or 32 needed", depth,
                    destination->GetPixelDepth());
  StLockPxls s(source, kLockRead, kLockWait), d(destination, kLockWrite, kLockWait);
  const uint8_t* sb = reinterpret_cast<const uint8_t*>(s.GetBaseAddr());
  uint8_t* db = reinterpret_cast<uint8_t*>(d.GetBaseAddr());
  const SInt32 height = std::min(source->GetHeight(), destination->GetHeight());
  const size_t bytes =
      size_t(std::min(source->GetWidth(), destination->GetWidth())) * size_t(depth / 8);
  for (SInt32 y = 0; y < height; ++y) {
    const uint8_t* sr = sb + ptrdiff_t(y) * source->GetRowBytes();
    uint8_t* dr = db + ptrdiff_t(y) * destination->GetRowBytes();
    for (size_t i = 0; i < bytes; ++i)
      dr[i] = depth == 32 ? std::min(sr[i], dr[i]) : std::max(sr[i], dr[i]);
  }
}

SInt16 BuildMinCommand(FilmCanvas& canvas) {
  Clip* clip = canvas.GetClip();
  if (clip == nullptr) ThrowLException(kNilPointerError, "build min: no clip");
  const ClipFrameRange range = clip->GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "build min: the in/out range is empty");
  // The out point's frame is folded into the frame after it, so the step keeps that frame too:
  // its Undo then restores every frame the run changed.
  const SInt32 last =
      clip->GetFrameRange().Clamp(range.last == 0x7FFFFFFF ? range.last : range.last + 1);
  PostPreparedUndoFilmAction(
      new UndoFilmAction(*clip, range.first, std::max(last, range.last), kFilmUndoBuildMin, false));
  BuildMinIter iter(&canvas);
  return iter.Run();
}
