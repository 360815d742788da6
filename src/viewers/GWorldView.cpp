#include "viewers/GWorldView.h"

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"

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

namespace {

LPane* MakeGWorldView(const SViewRecord& record, const SViewContext& context) {
  return new GWorldView(record.PaneInfo(context.superView));
}

}  // namespace

void RegisterGWorldViewClass() {
  URegistrar::RegisterPaneClass(GWorldView::class_ID, MakeGWorldView);
}
