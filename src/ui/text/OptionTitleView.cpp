/*
 * Draws a section's title strip and runs the click on its disclosure triangle. ClickSelf tracks
 * the button and paints each look at once through ShowTriangle, which also records it in mShown;
 * DrawSelf repaints from mShown, so an ordinary update shows the same look. mOpen holds the
 * settled state and changes only in SetOpen, which is silent, and at the end of a completed click,
 * just before the broadcast.
 */
#include "ui/text/OptionTitleView.h"

#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

namespace {

// The pressed looks are filled in a dark grey instead of black.
constexpr RGBColor kPressedFill = {0x4444, 0x4444, 0x4444};

OptionTitleView::Triangle NormalLook(bool open) {
  return open ? OptionTitleView::kOpen : OptionTitleView::kClosed;
}

OptionTitleView::Triangle PressedLook(bool open) {
  return open ? OptionTitleView::kOpenPressed : OptionTitleView::kClosedPressed;
}

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFE to 2 is 4 ticks.
void WaitTicks(UInt32 ticks) {
  const UInt32 start = TickCount();
  while (TickCount() - start < ticks) GetMouseSource().Pause();
}

}  // namespace

// mShown can be worked out from mOpen here because mOpen is declared before it and so is
// initialised first.
OptionTitleView::OptionTitleView(const SViewRecord& record, LView* superView)
    : LView(record.PaneInfo(superView)), mShown(NormalLook(mOpen)) {}

void OptionTitleView::SetOpen(bool open) {
  if (open == mOpen) return;
  mOpen = open;
  mShown = NormalLook(mOpen);
  Refresh();
}

// Takes port coordinates and makes them relative to the strip. Left and top edges count as inside,
// right and bottom do not: with the default rectangle, h runs from 2 to 17 and v from 2 to 13.
bool OptionTitleView::InTriangle(Point port) const {
  const Rect frame = GetFrameRect();
  const SInt32 h = port.h - frame.left, v = port.v - frame.top;
  return h >= mTriangleRect.left && h < mTriangleRect.right && v >= mTriangleRect.top &&
         v < mTriangleRect.bottom;
}

void OptionTitleView::ShowTriangle(Triangle look) {
  // Recorded even when nothing can be painted now, so that a strip shown later draws the right
  // look.
  mShown = look;
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  StColorPenState saved;
  DrawTriangle(look);
}

void OptionTitleView::ClickSelf(const SMouseDownEvent& event) {
  if (!IsEnabled()) return;
  const Rect frame = GetFrameRect();
  // The event's point is relative to the strip, so the frame's origin is added to suit InTriangle.
  // Point takes v before h.
  if (!InTriangle(
          Point{SInt16(frame.top + event.whereLocal.v), SInt16(frame.left + event.whereLocal.h)}))
    return;
  MouseSource& mouse = GetMouseSource();
  bool inside = true;
  ShowTriangle(PressedLook(mOpen));
  while (mouse.StillDown()) {
    const bool now = InTriangle(mouse.GetMouse(GetWindow()));
    if (now != inside) {
      inside = now;
      ShowTriangle(inside ? PressedLook(mOpen) : NormalLook(mOpen));
    }
    mouse.Pause();
  }
  if (!inside) {
    ShowTriangle(NormalLook(mOpen));
    return;
  }
  // mOpen still has the old state here, so !mOpen is the one being turned to. The two looks stay 4
  // ticks each, with a blank after each, before the normal look is painted.
  for (const Triangle look : {kHalfTurned, PressedLook(!mOpen)}) {
    ShowTriangle(look);
    WaitTicks(kTurnTicks);
    ShowTriangle(kBlank);
  }
  ShowTriangle(NormalLook(!mOpen));
  // The flag turns before the message goes out, so a listener that calls IsOpen sees the new
  // state.
  mOpen = !mOpen;
  BroadcastMessage(kDropMessage, this);
}

// The looks drawn as rows of pixels in a 16 by 16 square: right-pointing closed, down-pointing
// open, and the half-turned one pointing down to the right between them.
void OptionTitleView::DrawTriangle(Triangle look) const {
  const Rect frame = GetFrameRect();
  const SInt16 left = SInt16(frame.left + mTriangleRect.left);
  const SInt16 top = SInt16(frame.top + mTriangleRect.top - 2);
  const Rect square{top, left, SInt16(top + 16), SInt16(left + 16)};
  BackColor(whiteColor);
  if (look == kBlank) {
    ForeColor(whiteColor);
    PaintRect(&square);
    return;
  }
  EraseRect(&square);
  if (look == kClosedPressed || look == kOpenPressed)
    RGBForeColor(&kPressedFill);
  else
    ForeColor(blackColor);
  PenNormal();
  const auto row = [&](SInt16 v, SInt16 from, SInt16 to) {
    MoveTo(SInt16(left + from), SInt16(top + v));
    MacLineTo(SInt16(left + to), SInt16(top + v));
  };
  const auto column = [&](SInt16 h, SInt16 from, SInt16 to) {
    MoveTo(SInt16(left + h), SInt16(top + from));
    MacLineTo(SInt16(left + h), SInt16(top + to));
  };
  // Six lines, each a pixel shorter at both ends, make the triangle. When closed, column 5 runs
  // from 3 to 13 and column 10 is the single pixel at 8; when open, the same numbers are used for
  // rows.
  for (SInt16 i = 0; i < 6; ++i) {
    switch (look) {
      case kClosed:
      case kClosedPressed:
        column(SInt16(5 + i), SInt16(3 + i), SInt16(13 - i));
        break;
      case kOpen:
      case kOpenPressed:
        row(SInt16(5 + i), SInt16(3 + i), SInt16(13 - i));
        break;
      default:
        break;
    }
  }
  // Row 4 is one pixel at 12, and each row below starts a pixel further left, until row 12 runs
  // from 4 to 12.
  if (look == kHalfTurned)  // the corner at bottom right, the long side across the square
    for (SInt16 v = 4; v <= 12; ++v) row(v, SInt16(16 - v < 4 ? 4 : 16 - v), 12);
}

void OptionTitleView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  BackColor(whiteColor);
  ForeColor(blackColor);
  EraseRect(&frame);
  DrawTriangle(mShown);
  ForeColor(blackColor);
  PenNormal();
  // The outline goes last because the triangle's square reaches the strip's top row, and erasing
  // it would cut the line.
  MacFrameRect(&frame);
}
