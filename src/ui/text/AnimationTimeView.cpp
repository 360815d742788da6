#include "ui/text/AnimationTimeView.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/text/Captions.h"

AnimationTimeView::AnimationTimeView(const SPaneInfo& info) : LView(info) {}

SInt32 AnimationTimeView::MarkX(SInt32 frame) const {
  const double step = double(GetWidth() - 2) / double(mLast - mFirst + 1);
  return GetFrameRect().left + SInt32(std::trunc(step * frame + 0.5));
}

SInt32 AnimationTimeView::FrameAt(SInt32 h) const {
  if (GetWidth() <= 2) return mFirst;
  return SInt32(std::trunc(
      double(h - GetFrameRect().left) * double(mLast - mFirst + 1) / double(GetWidth() - 2) + 0.5));
}

SInt32 AnimationTimeView::HitMark(SInt32 h) const {
  for (size_t i = 0; i < mMarks.size(); ++i) {
    const SInt32 x = MarkX(mMarks[i].frame);
    if (x - 2 < h && h < x + 3) return SInt32(i);
  }
  return -1;
}

void AnimationTimeView::DrawSelf() {
  if (!mHasMarks) return;
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenSize(2, 2);
  ForeColor(blackColor);
  EraseRect(&frame);
  const SInt16 middle = SInt16(frame.top + (frame.bottom - frame.top) / 2);
  for (const STimingMark& mark : mMarks) {
    const SInt16 x = SInt16(MarkX(mark.frame));
    MoveTo(x, frame.top);
    MacLineTo(x, middle);
  }
  PenSize(1, 1);
}

void AnimationTimeView::ShowCaptions(SInt32 h, SInt32 frame, float value) {
  for (MovingCaption* caption : {mFrameCaption, mValueCaption}) {
    if (caption == nullptr) continue;
    caption->Show();
    caption->MoveToX(h - caption->GetWidth() / 2, true);
  }
  if (mFrameCaption != nullptr) mFrameCaption->SetValue(frame);
  if (mValueCaption != nullptr) mValueCaption->SetValue(SInt32(std::trunc(value)));
}

void AnimationTimeView::ClickSelf(const SMouseDownEvent& event) {
  if (!mHasMarks) return;
  const SInt32 index = HitMark(event.whereWindow.h);
  if (index < 0) return;
  STimingMark& mark = mMarks[size_t(index)];
  const SInt32 lower = index == 0 ? mFirst - 1 : mMarks[size_t(index - 1)].frame;
  const SInt32 upper =
      size_t(index) + 1 == mMarks.size() ? mLast + 1 : mMarks[size_t(index + 1)].frame;
  ShowCaptions(event.whereWindow.h, FrameAt(event.whereWindow.h), mark.value);
  MouseSource& mouse = GetMouseSource();
  SInt32 lastH = event.whereWindow.h;
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    if (now.h != lastH) {
      lastH = now.h;
      const SInt32 frame = FrameAt(now.h);
      const bool pinnedLow = frame <= lower && mark.frame == lower + 1;
      const bool pinnedHigh = frame >= upper && mark.frame == upper - 1;
      if (!pinnedLow && !pinnedHigh && frame != mark.frame) {
        mark.frame = std::clamp(frame, lower + 1, std::max(lower + 1, upper - 1));
        {
          StFocusPane focus(*this);
          Draw(nullptr);
        }
        ShowCaptions(now.h, mark.frame, mark.value);
      }
    }
    mouse.Pause();
  }
}
