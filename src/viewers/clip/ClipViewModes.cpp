#include "viewers/clip/ClipViewModes.h"

namespace {

// Channel c is shown by the view-mode button as mode kModeOfChannel[c].
constexpr SInt32 kModeOfChannel[kDisplayChannelCount] = {0, 4, 1, 2, 3, 5, 6};
// Paint channel p (RGB, RGBA, alpha, red, green, blue, alpha) is shown as mode kModeOfPaint[p];
// the alpha mode paints the second alpha, which the display turns into the first where it shows
// RGB (AlphaPaintChannelForDisplay).
constexpr SInt32 kModeOfPaint[7] = {0, 5, 4, 1, 2, 3, 6};
constexpr SInt32 kPaintOfMode[7] = {0, 3, 4, 5, 6, 1, 6};

}  // namespace

SInt32 DisplayChannelForCommand(SInt32 command) {
  switch (command) {
    case 25000:
      return kDisplayRGB;
    case 25004:
      return kDisplayMatte;
    case 25001:
      return kDisplayRed;
    case 25002:
      return kDisplayGreen;
    case 25003:
      return kDisplayBlue;
    case 13115:
      return kDisplayMatteOverlay;
    case 25005:
      return kDisplayBackdrop;
    default:
      return -1;
  }
}

SInt32 ViewModeForChannel(SInt32 channel) {
  return channel >= 0 && channel < kDisplayChannelCount ? kModeOfChannel[channel] : -1;
}

SInt32 ChannelForViewMode(SInt32 mode) {
  for (SInt32 c = 0; c < kDisplayChannelCount; ++c)
    if (kModeOfChannel[c] == mode) return c;
  return -1;
}

SInt32 AlphaPaintChannelForDisplay(SInt32 paintChannel, SInt32 displayChannel) {
  const bool composite = displayChannel == kDisplayRGB || displayChannel == kDisplayMatteOverlay;
  if (composite && paintChannel == 6) return 2;
  if (!composite && paintChannel == 2) return 6;
  return paintChannel;
}

SInt32 PaintButtonModeForChannel(SInt32 paintChannel) {
  return paintChannel >= 0 && paintChannel < 7 ? kModeOfPaint[paintChannel] : -1;
}

SInt32 PaintChannelForButtonMode(SInt32 mode) {
  return mode >= 0 && mode < 7 ? kPaintOfMode[mode] : -1;
}

SInt32 FieldIndicatorValue(SInt32 fieldMode, SInt32 dominance) {
  const bool lower = dominance == kDominanceLower;
  switch (fieldMode) {
    case kFieldFirst:
      return lower ? 2 : 1;
    case kFieldSecond:
      return lower ? 1 : 2;
    default:
      return 0;
  }
}

SInt32 FieldModeForIndicator(SInt32 value, SInt32 dominance) {
  const bool lower = dominance == kDominanceLower;
  switch (value) {
    case 1:
      return lower ? kFieldSecond : kFieldFirst;
    case 2:
      return lower ? kFieldFirst : kFieldSecond;
    default:
      return kFieldFrames;
  }
}

SInt32 PaintTargetKind(SInt32 fieldMode, SInt32 dominance) {
  // The rows the field view shows: the first field is the odd rows (1) only when the lower field
  // comes first, else the even rows (2); the second field the other.
  const bool lower = dominance == kDominanceLower;
  switch (fieldMode) {
    case kFieldFirst:
      return lower ? 1 : 2;
    case kFieldSecond:
      return lower ? 2 : 1;
    default:
      return 0;
  }
}

SInt32 ChannelIndexForDisplay(SInt32 channel) {
  switch (channel) {
    case kDisplayRed:
      return 1;
    case kDisplayGreen:
      return 2;
    case kDisplayBlue:
      return 3;
    default:
      return 0;
  }
}

bool FieldModeDoublesRows(SInt32 fieldMode, SInt32 dominance) {
  const bool lower = dominance == kDominanceLower;
  return fieldMode == kFieldFirst ? lower : !lower;
}

SInt32 WrapIntoLoadedRange(SInt32 frame, SInt32 first, SInt32 last) {
  const SInt64 length = SInt64(last) - first + 1;
  if (length <= 0) return frame;
  // C++ division truncates, so the remainder takes the sign of frame - first.
  return SInt32(first + (SInt64(frame) - first) % length);
}

FrameStep NextFrameStep(SInt32 current, SInt32 fieldMode, bool backward, SInt32 inPoint,
                        SInt32 outPoint) {
  const SInt32 targetField = backward ? kFieldSecond : kFieldFirst;
  FrameStep step;
  if (fieldMode == targetField) {
    // The next field lies in the same frame.
    step.sameFrame = true;
    step.frame = current;
    step.fieldMode = fieldMode == kFieldFirst ? kFieldSecond : kFieldFirst;
    return step;
  }
  SInt32 frame = backward ? current - 1 : current + 1;
  if (frame < inPoint) frame = outPoint;
  if (frame > outPoint) frame = inPoint;
  step.frame = frame;
  step.fieldMode = fieldMode == kFieldFrames ? kFieldFrames : targetField;
  return step;
}

SInt32 FramePaneValue(SInt32 frame) { return frame > 9999 ? frame % 10000 : frame; }
