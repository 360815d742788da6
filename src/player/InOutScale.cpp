#include "player/InOutScale.h"

#include <algorithm>

float InOutScale::PixelsPerFrame() const {
  const float usable = float(mRight - 2 * mHalfWidth - mLeft);
  const SInt64 frames = SInt64(mLast) - mFirst + 1;
  return frames > 0 ? usable / float(frames) : 0.0f;
}

SInt32 InOutScale::MarkerLeft(SInt32 frame) const {
  // The frame number itself times the step, whatever the first frame.
  return SInt32(float(mLeft) + float(frame) * PixelsPerFrame());
}

bool InOutScale::FrameAt(SInt32 h, SInt32& frame) const {
  const float p = PixelsPerFrame();
  if (!(p > 0)) return false;
  frame = SInt32(float(h - mLeft - mHalfWidth) / p);
  return true;
}

bool InOutScale::SetIn(SInt32 frame) {
  const SInt32 v = std::max(mFirst, std::min(frame, mOut - 1));
  if (v == mIn) return false;
  mIn = v;
  return true;
}

bool InOutScale::SetOut(SInt32 frame) {
  const SInt32 v = std::min(mLast, std::max(frame, mIn + 1));
  if (v == mOut) return false;
  mOut = v;
  return true;
}

void InOutScale::SetInOut(SInt32 in, SInt32 out) {
  mOut = std::max(std::min(out, mLast), mFirst + 1);
  mIn = std::max(mFirst, std::min(in, mOut - 1));
}
