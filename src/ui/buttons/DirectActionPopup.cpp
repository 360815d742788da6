#include "ui/buttons/DirectActionPopup.h"

#include <algorithm>

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"

void DirectActionPopup::SetValue(SInt32 value) {
  if (std::clamp(value, GetMinValue(), GetMaxValue()) != GetValue()) {
    LPopupButton::SetValue(value);  // stores, shows and broadcasts
    return;
  }
  BroadcastValueMessage();
}

namespace {

LPane* MakeDirectActionPopup(const SViewRecord& r, const SViewContext& c) {
  return new DirectActionPopup(r.PaneInfo(c.superView), r.message, r.text, r.value);
}

}  // namespace

void RegisterDirectActionPopupClass() {
  URegistrar::RegisterPaneClass(DirectActionPopup::class_ID, MakeDirectActionPopup);
}
