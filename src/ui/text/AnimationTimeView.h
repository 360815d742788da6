// The timing strip: a row of marks over a frame range, each dragged sideways between its
// neighbours (never onto them), with two moving captions that follow the mouse and show the frame
// under it and the dragged mark's value. Nothing fills the marks yet: an empty strip ignores
// clicks.
#pragma once

#include <vector>

#include "platform/classlib/LView.h"

class MovingCaption;

struct STimingMark {
  SInt32 frame;
  float value;
};

class AnimationTimeView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'ANIv';
  explicit AnimationTimeView(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

  void SetMarks(std::vector<STimingMark> marks) {
    mMarks = std::move(marks);
    mHasMarks = true;
  }
  const std::vector<STimingMark>& GetMarks() const { return mMarks; }
  void SetFrameRange(SInt32 first, SInt32 last) {
    mFirst = first;
    mLast = last;
  }
  void SetCaptions(MovingCaption* frameCaption, MovingCaption* valueCaption) {
    mFrameCaption = frameCaption;
    mValueCaption = valueCaption;
  }

  // The x of a mark's line (the first frame is not subtracted), and the frame under an x.
  SInt32 MarkX(SInt32 frame) const;
  SInt32 FrameAt(SInt32 h) const;
  // The mark whose line is within two pixels left and three right of h (0 based), or -1.
  SInt32 HitMark(SInt32 h) const;

 private:
  void ShowCaptions(SInt32 h, SInt32 frame, float value);

  std::vector<STimingMark> mMarks;
  bool mHasMarks = false;
  SInt32 mFirst = 1;
  SInt32 mLast = 100;
  MovingCaption* mFrameCaption = nullptr;
  MovingCaption* mValueCaption = nullptr;
};
