// A control that shows a pattern port (an FX brush's tip) scaled into its frame and, like every
// control, broadcasts its value message when clicked. The port is shared, not copied.
#pragma once

#include "graphics/GraphicPort.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/UReanimator.h"

class PatternButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = 'patB';
  PatternButton(const SPaneInfo& info, MessageT valueMessage);
  // Record: the value message (0: the pane id).
  PatternButton(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  void GetPattern(GrPortPtr& out) const { out = mPattern; }
  void SetPattern(const GrPortPtr& pattern) { mPattern = pattern; }
  void DrawSelf() override;

 private:
  GrPortPtr mPattern;
};
