#include "ui/text/OptionTitleView.h"

#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

OptionTitleView::OptionTitleView(const SViewRecord& record, LView* superView)
    : LCaption(record.PaneInfo(superView), record.text, SelfDrawn{}), mOpen(record.value != 0) {}

void OptionTitleView::SetOpen(bool open) {
  if (open == mOpen) return;
  mOpen = open;
  Refresh();
}

void OptionTitleView::ClickSelf(const SMouseDownEvent&) {
  if (!IsEnabled()) return;
  mOpen = !mOpen;
  Refresh();
  BroadcastMessage(kDropMessage, this);
}

void OptionTitleView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  RGBColor back;
  GetUIColor(kUIColorButtonFace, back);
  RGBBackColor(&back);
  EraseRect(&frame);
  ForeColor(blackColor);
  // The triangle, 7 pixels across, in a square at the left that is the strip's height.
  const SInt16 h = SInt16(frame.bottom - frame.top);
  const SInt16 cx = SInt16(frame.left + h / 2), cy = SInt16(frame.top + h / 2);
  for (SInt16 i = 0; i < 4; ++i) {
    if (mOpen) {  // down: rows shrinking toward the tip
      MoveTo(SInt16(cx - 3 + i), SInt16(cy - 2 + i));
      MacLineTo(SInt16(cx + 3 - i), SInt16(cy - 2 + i));
    } else {  // right: columns shrinking toward the tip
      MoveTo(SInt16(cx - 2 + i), SInt16(cy - 3 + i));
      MacLineTo(SInt16(cx - 2 + i), SInt16(cy + 3 - i));
    }
  }
  Str255 text;
  GetDescriptor(text);
  Rect box = frame;
  box.left = SInt16(frame.left + h);
  DrawTextInBox(text, box, 0);
}
