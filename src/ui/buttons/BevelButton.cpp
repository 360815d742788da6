#include "ui/buttons/BevelButton.h"

#include <cstring>

#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/IconFamilies.h"
#include "ui/UIControls.h"

namespace {

constexpr MessageT kControlClicked = 203;

void Grey(UInt16 level) {
  const RGBColor c{level, level, level};
  RGBForeColor(&c);
}

void Redraw(CBevelButton& button, bool pressed, bool inverted) {
  StFocusPane focus(button);
  button.DrawButton(pressed, inverted);
}

}  // namespace

// ---- behaviours

void CPushBehavior::HotSpotAction(bool inside, bool prevInside, CBevelButton& button) {
  if (inside != prevInside) Redraw(button, inside, true);
}

void CPushBehavior::DoneTracking(bool goodTrack, CBevelButton& button) {
  if (goodTrack) button.BroadcastValueMessage();
  button.Refresh();
}

void CStickyBehavior::HotSpotAction(bool inside, bool prevInside, CBevelButton& button) {
  if (button.GetValue() == 0 && inside != prevInside) Redraw(button, inside, true);
}

void CStickyBehavior::DoneTracking(bool goodTrack, CBevelButton& button) {
  if (button.GetValue() == 0) button.SetValue(goodTrack ? 1 : 0);
}

void CToggleBehavior::DoneTracking(bool goodTrack, CBevelButton& button) {
  if (goodTrack) button.SetValue(button.GetValue() == 0 ? 1 : 0);
  button.Refresh();
}

// ---- CBevelButton

CBevelButton::CBevelButton(const SPaneInfo& info, MessageT valueMessage, SInt32 value)
    : LControl(info, valueMessage, value, 0, 1) {}

void CBevelButton::SetValue(SInt32 value) {
  if (value != GetValue()) Refresh();
  LControl::SetValue(value);
  if (value == 1) BroadcastMessage(kControlClicked, this);
}

void CBevelButton::SetTitle(ConstStr255Param title) {
  std::memcpy(mTitle, title, size_t(title[0]) + 1);
}

void CBevelButton::SetIcon(SInt16 iconID) {
  mIcon.Release();
  mIconID = iconID;
}

void CBevelButton::DrawSelf() { DrawButton(GetValue() == 1, false); }

void CBevelButton::DrawButton(bool pressed, bool inverted) {
  Rect r = GetFrameRect();
  StDrawOffscreen offscreen(r);
  StColorPenState saved;
  PenNormal();
  if (mDrawOutline) {
    ForeColor(blackColor);
    MacFrameRect(&r);
    MacInsetRect(&r, 1, 1);
  }
  const RGBColor face =
      pressed ? RGBColor{0x8888, 0x8888, 0x8888} : RGBColor{0xCCCC, 0xCCCC, 0xCCCC};
  RGBBackColor(&face);
  EraseRect(&r);
  if (pressed)
    Grey(0x5555);
  else
    ForeColor(whiteColor);
  MoveTo(r.left, SInt16(r.bottom - 2));
  MacLineTo(r.left, r.top);
  MacLineTo(SInt16(r.right - 2), r.top);
  Grey(pressed ? 0xAAAA : 0x8888);
  MoveTo(SInt16(r.right - 1), SInt16(r.top + 1));
  MacLineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
  MacLineTo(SInt16(r.left + 1), SInt16(r.bottom - 1));
  MacInsetRect(&r, 1, 1);
  if (CIconHandle icon = mIcon.Get(mIconID); icon != nullptr && *icon != nullptr) {
    const Rect where = CColorIconButton::IconRect(r, (*icon)->width, (*icon)->height, 0, 0);
    PlotColorIcon(where, kAlignNone, 0, icon);
  }
  if (mTitle[0] != 0) {
    if (mJustification == 0 || mJustification == -2) r.left = SInt16(r.left + mTitleMargin);
    if (mJustification == -1) r.right = SInt16(r.right - mTitleMargin);
    if (inverted && pressed)
      ForeColor(whiteColor);
    else
      ForeColor(blackColor);
    TextFont(3);
    TextFace(0);
    TextSize(8);
    r.top = SInt16(r.top - 1);
    DrawTextInBox(mTitle, r, mJustification == 1 ? 1 : mJustification == -1 ? -1 : 0);
  }
}

void CBevelButton::ClickSelf(const SMouseDownEvent&) {
  MouseSource& mouse = GetMouseSource();
  bool inside = true;
  if (mBehavior != nullptr) mBehavior->HotSpotAction(true, false, *this);
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(GetWindow());
    const bool now = PointIsInFrame(at.h, at.v);
    if (now != inside && mBehavior != nullptr) mBehavior->HotSpotAction(now, inside, *this);
    inside = now;
    mouse.Pause();
  }
  if (mBehavior != nullptr) mBehavior->DoneTracking(inside, *this);
}
