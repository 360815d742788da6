#include "viewers/clip/IconWindowPane.h"

#include <algorithm>

#include "graphics/GraphicPort.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "viewers/clip/ClipView.h"

SInt32 IconWindowPane::sInstanceCount = 0;

IconWindowPane::IconWindowPane(const SPaneInfo& info) : LPane(info) { ++sInstanceCount; }

IconWindowPane::~IconWindowPane() { --sInstanceCount; }

void IconWindowPane::DrawSelf() {
  const GrPortPtr port(kCurrentPortPtr);
  const Rect frame = GetFrameRect();
  const GrPortPtr source = mSourceView != nullptr ? mSourceView->GetFramePort() : GrPortPtr();
  if (!source.IsEmpty()) {
    // Through a rectangular mask, the window layer's stretching copy. Dithering changes nothing
    // on the true-colour screens the program needs, so the copy is plain.
    RgnHandle mask = NewRgn();
    ThrowIfNil(mask);
    RectRgn(mask, &frame);
    try {
      source->CopyTo(port, source->Bounds(), frame, kCopyModeCopy, mask, TransformBlitEngine);
    } catch (...) {
      DisposeRgn(mask);
      throw;
    }
    DisposeRgn(mask);
  } else {
    port->MoveTo(frame.left, frame.top);
    port->LineTo(SInt16(frame.right - 1), SInt16(frame.bottom - 1));
    port->MoveTo(SInt16(frame.right - 1), frame.top);
    port->LineTo(frame.left, SInt16(frame.bottom - 1));
  }
  port->StrokeRect(frame);
}

void IconWindowPane::ClickSelf(const SMouseDownEvent&) { BroadcastMessage(msg_IconWindowExpand); }

Point IconWindowTile(SInt32 n, SInt16 width, SInt16 height, SInt16 screenWidth, SInt16 screenHeight,
                     SInt16 menuBarHeight) {
  // A screen narrower or shorter than one tile still has one column and one row.
  const SInt32 columns = std::max<SInt32>(1, (screenWidth - 75) / std::max<SInt16>(width, 1));
  const SInt32 rows = std::max<SInt32>(1, screenHeight / std::max<SInt16>(height, 1));
  n = std::max<SInt32>(n, 0);
  const SInt32 left = (n % columns) * (width + 5) + 75;
  const SInt32 top = ((n / columns) % rows) * (height + 5) + menuBarHeight + 15;
  return Point{SInt16(top), SInt16(left)};
}

namespace {

LPane* MakeIconWindowPane(const SViewRecord& record, const SViewContext& context) {
  return new IconWindowPane(record.PaneInfo(context.superView));
}

}  // namespace

void RegisterIconWindowPaneClass() {
  URegistrar::RegisterPaneClass(IconWindowPane::class_ID, MakeIconWindowPane);
}
