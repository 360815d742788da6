/*
 * Keeps the latest FX options view in a file-wide pointer and passes paint colour messages to its
 * virtual hook while the FX brush is the tool.
 */
#include "app/brushes/FXOptionView.h"

#include "app/shell/ColorSettings.h"
#include "app/tools/ToolRegistry.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"

namespace {
// Not owned: the constructor sets it and the destructor clears it, so it never points at a
// destroyed view.
FXOptionView* gCurrentFXOptionView = nullptr;
}

FXOptionView::FXOptionView(const SPaneInfo& info) : LView(info) { gCurrentFXOptionView = this; }

FXOptionView::~FXOptionView() {
  // With A built before B, destroying A leaves B current.
  if (gCurrentFXOptionView == this) gCurrentFXOptionView = nullptr;
}

FXOptionView* CurrentFXOptionView() { return gCurrentFXOptionView; }

void FXOptionView::FinishCreateSelf() {
  // The program's paint colours, lent up the palette's commander chain.
  LWindow* window = GetWindow();
  AttachColorSettings(window != nullptr ? window->FindService<ColorSettings>() : nullptr);
}

void FXOptionView::AttachColorSettings(ColorSettings* colors) {
  if (colors != nullptr) colors->AddListener(this);
}

void FXOptionView::ListenToMessage(MessageT message, void*) {
  // Checked per message: changes made under another tool are dropped, not replayed later.
  if (ToolRegistry::Get().GetCurrentTool() != kToolFXBrush) return;
  if (message == msg_ColorsChanged || message == msg_ForeColorChanged ||
      message == msg_BackColorChanged)
    ColorsChanged();
}

// RegisterOptionBarClasses calls this, so 'FXOp' panes can be built by class ID.
void RegisterFXOptionViewClass() {
  URegistrar::RegisterPaneClass(FXOptionView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new FXOptionView(r.PaneInfo(c.superView));
                                });
}
