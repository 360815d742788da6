/*
 * Builds another view hierarchy inside this view while the enclosing one is being finished, then
 * resizes its root to this view's size; the hierarchy's number comes from the view record.
 */
#include "viewers/ViewInstance.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"

ViewInstance::ViewInstance(const SPaneInfo& info, ResID included)
    : LView(info), mIncluded(included) {}

void ViewInstance::FinishCreateSelf() {
  LView::FinishCreateSelf();
  LPane* made = UReanimator::ReadObjects(mIncluded, this, GetWindow());
  if (made == nullptr)
    ThrowLException(kNilPointerError, "view instance: view hierarchy {} made nothing", mIncluded);
  // The resize takes differences, not sizes: a root 200 wide in a view 300 wide grows by 100.
  made->ResizeFrameBy(SInt16(GetWidth() - made->GetWidth()),
                      SInt16(GetHeight() - made->GetHeight()));
}

namespace {

LPane* MakeViewInstance(const SViewRecord& record, const SViewContext& context) {
  // Checked before the cast, since in 16 bits 70000 would become 4464 and name a different
  // hierarchy.
  if (record.extra1 < -32768 || record.extra1 > 32767)
    ThrowLException(kViewFormatError, "view instance: view hierarchy {}, -32768 to 32767 allowed",
                    record.extra1);
  return new ViewInstance(record.PaneInfo(context.superView), ResID(record.extra1));
}

}  // namespace

void RegisterViewInstanceClass() {
  URegistrar::RegisterPaneClass(ViewInstance::class_ID, MakeViewInstance);
}
