// The title strip of a collapsible section of an options palette: a triangle that points right
// while the section is closed and down while it is open, then the title. A click turns the open
// flag over, redraws, and broadcasts 'Drop' with the strip itself; the owner shows or hides the
// section.
#pragma once

#include "platform/classlib/LControl.h"

struct SViewRecord;

class OptionTitleView : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'OTtl';
  static constexpr MessageT kDropMessage = 'Drop';
  // Record: the title (text) and the open flag (value).
  OptionTitleView(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  bool IsOpen() const { return mOpen; }
  // Redraws; broadcasts nothing.
  void SetOpen(bool open);
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  bool mOpen;
};
