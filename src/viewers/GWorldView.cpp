#include "viewers/GWorldView.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"

GWorldView::GWorldView(const SPaneInfo& info) : LView(info) {}

void GWorldView::SetSecondImageShown(bool shown) {
  const UInt8 flag = shown ? 1 : 0;
  if (flag == mShowSecond) return;
  mShowSecond = flag;
  Refresh();
}

void GWorldView::BeginImageDrag() {
  if (HasSecondImage()) SetSecondImageShown(true);
}

void GWorldView::EndImageDrag() { SetSecondImageShown(false); }

void GWorldView::DrawSelf() {
  const GrPortPtr& image = GetShownImage();
  if (image.IsEmpty()) return;
  const Rect frame = GetFrameRect();
  const Rect& bounds = image->Bounds();
  const SInt32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  const SInt32 fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return;
  // Whole numbers: the larger side fills the pane, never enlarged past 100 %.
  SInt32 dw = w, dh = h;
  if (dw > fw) dh = SInt32(SInt64(dh) * fw / dw), dw = fw;
  if (dh > fh) dw = SInt32(SInt64(dw) * fh / dh), dh = fh;
  const Rect to{frame.top, frame.left, SInt16(frame.top + dh), SInt16(frame.left + dw)};
  // Through a rectangular mask: the Windows layer's BitBlt path.
  RgnHandle mask = NewRgn();
  ThrowIfNil(mask);
  RectRgn(mask, &to);
  try {
    image->CopyTo(GrPortPtr(kCurrentPortPtr), bounds, to, kCopyModeCopy, mask);
  } catch (...) {
    DisposeRgn(mask);
    throw;
  }
  DisposeRgn(mask);
}

namespace {

LPane* MakeGWorldView(const SViewRecord& record, const SViewContext& context) {
  return new GWorldView(record.PaneInfo(context.superView));
}

}  // namespace

void RegisterGWorldViewClass() {
  URegistrar::RegisterPaneClass(GWorldView::class_ID, MakeGWorldView);
}
