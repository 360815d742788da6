// The scale of the in and out markers: frame numbers along a strip, each marker a picture whose
// left edge sits at its frame's place. Dragging a marker or typing its frame clamps the two so
// the in point stays at least one frame before the out point, within the strip's frames.
#pragma once

#include "platform/toolbox/MacTypes.h"

class InOutScale {
 public:
  // The strip's left and right edges and the marker picture's width.
  InOutScale(SInt32 left, SInt32 right, SInt32 markerWidth)
      : mLeft(left), mRight(right), mHalfWidth(markerWidth / 2) {}

  void SetFrames(SInt32 first, SInt32 last) {
    mFirst = first;
    mLast = last;
  }
  // Both points at once, held to the same rule (the out point first bounds the in point).
  void SetInOut(SInt32 in, SInt32 out);
  SInt32 First() const { return mFirst; }
  SInt32 Last() const { return mLast; }
  SInt32 In() const { return mIn; }
  SInt32 Out() const { return mOut; }

  // Pixels per frame over the usable width (the strip less a marker's width).
  float PixelsPerFrame() const;
  // The left edge of a marker for frame v: v frame widths from the strip's left (so with the
  // first frame 1, frame 1 sits one frame width in; a scale from 1001 puts its markers past the
  // strip's right edge).
  SInt32 MarkerLeft(SInt32 frame) const;
  // The frame a drag to horizontal position h asks for; false on a strip with no width.
  bool FrameAt(SInt32 h, SInt32& frame) const;

  // Clamped as the markers must stay: first <= in <= out - 1, in + 1 <= out <= last. Answer
  // whether the value changed.
  bool SetIn(SInt32 frame);
  bool SetOut(SInt32 frame);

 private:
  SInt32 mLeft, mRight, mHalfWidth;
  SInt32 mFirst = 1, mLast = 100;
  SInt32 mIn = 1, mOut = 100;
};
