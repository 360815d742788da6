// The FX brush's pane of the "Tool Options" palette (pane 320). The brush's settings live in its
// options dialog and the brushes palette, so the pane holds only the folder pop-up and the brush
// name (the options bar's to drive); what sets it apart from pane 300 is that it hears the paint
// colours change while the FX brush is the tool.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class ColorSettings;

class FXOptionView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'FXOp';

  // Becomes the current FX options view.
  explicit FXOptionView(const SPaneInfo& info);
  // Leaves a later view's registration alone.
  ~FXOptionView() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Listens to the colours (nothing without them).
  void AttachColorSettings(ColorSettings* colors);
  void ListenToMessage(MessageT message, void* param) override;

 protected:
  void FinishCreateSelf() override;
  // The FX engine takes its end colours at each stroke's start, so nothing is due here yet.
  virtual void ColorsChanged() {}
};

// Null while no FX options view exists.
FXOptionView* CurrentFXOptionView();

void RegisterFXOptionViewClass();
