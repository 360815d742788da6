#include "ui/buttons/PatternButton.h"

#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

PatternButton::PatternButton(const SPaneInfo& info, MessageT valueMessage)
    : LControl(info, valueMessage, 0, 0, 1) {}

PatternButton::PatternButton(const SViewRecord& r, LView* superView)
    : PatternButton(r.PaneInfo(superView),
                    r.message != 0 ? MessageT(r.message) : MessageT(r.paneID)) {}

void PatternButton::DrawSelf() {
  Rect frame = GetFrameRect();
  if (!mPattern.IsEmpty()) CopyToCurrentPort(mPattern, mPattern->Bounds(), frame);
  ForeColor(blackColor);
  MacFrameRect(&frame);
}
