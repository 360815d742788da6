#include "ui/text/Captions.h"

#include <cstdio>
#include <cstring>

#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"
#include "ui/text/OptionTitleView.h"

void DrawCaptionText(const LPane& pane, ConstStr255Param text, bool invert) {
  StColorPenState saved;
  // A section title's caption lies on its white strip.
  if (dynamic_cast<const OptionTitleView*>(pane.GetSuperView()) != nullptr)
    BackColor(whiteColor);
  else
    RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  ForeColor(blackColor);
  const Rect frame = pane.GetFrameRect();
  EraseRect(&frame);
  DrawTextInBox(text, frame, 0);
  if (invert) MacInvertRect(&frame);
}

// ---- ClickCaption

ClickCaption::ClickCaption(const SPaneInfo& info, ConstStr255Param text)
    : LCaption(info, text, SelfDrawn{}) {}

void ClickCaption::ClickSelf(const SMouseDownEvent& event) {
  if (UMouseTracking::GetClickCount() == 2 && (event.macEvent.modifiers & shiftKey) == 0) {
    if (mDoubleClickMessage != 0) BroadcastMessage(mDoubleClickMessage, this);
    return;
  }
  BroadcastMessage(mSingleClickMessage, this);
}

void ClickCaption::DrawSelf() {
  StDrawOffscreen offscreen(GetFrameRect());
  Str255 text;
  GetDescriptor(text);
  DrawCaptionText(*this, text, mHilite);
}

// ---- FastCaption

FastCaption::FastCaption(const SPaneInfo& info, ConstStr255Param text)
    : LCaption(info, text, SelfDrawn{}) {}

void FastCaption::SetValue(SInt32 value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", int(value));
  Str255 text;
  text[0] = UInt8(length);
  std::memcpy(text + 1, digits, size_t(length));
  SetDescriptor(text);
}

void FastCaption::SetDescriptor(ConstStr255Param text) {
  std::memcpy(mDescriptor, text, size_t(text[0]) + 1);
  StFocusPane focus(*this);
  if (mEraseFirst) {
    StDrawOffscreen offscreen(GetFrameRect());
    StColorPenState saved;
    RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
    const Rect frame = GetFrameRect();
    EraseRect(&frame);
  }
  if (IsVisible()) Draw(nullptr);
}

void FastCaption::ClickSelf(const SMouseDownEvent&) {
  if (mClickMessage != 0) BroadcastMessage(mClickMessage, nullptr);
}

void FastCaption::DrawSelf() {
  StDrawOffscreen offscreen(GetFrameRect());
  DrawCaptionText(*this, mDescriptor, false);
}

// ---- MovingCaption

void MovingCaption::MoveToX(SInt32 x, bool refresh) {
  {
    StFocusPane focus(*this);
    StDrawOffscreen offscreen(GetFrameRect());
    StColorPenState saved;
    RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
    const Rect frame = GetFrameRect();
    EraseRect(&frame);
  }
  MoveBy(x - GetFrameRect().left, 0);
  if (refresh) Refresh();
}
