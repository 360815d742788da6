// A pane that shows one colour ('Swch'): the preferences' overlay colours, a new clip's
// background, a clip's premultiply colour. Its owner sets the colour; nothing edits it by hand yet.
#pragma once

#include "platform/classlib/LPane.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

class ColorSwatch : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'Swch';
  explicit ColorSwatch(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void SetColor(const RGBColor& color) {
    mColor = color;
    Refresh();
  }
  const RGBColor& GetColor() const { return mColor; }
  void DrawSelf() override {
    Rect frame = GetFrameRect();
    // Made offscreen and copied in one step: drawn straight into a window it is not seen.
    StDrawOffscreen offscreen(frame);
    PenNormal();
    static const RGBColor kBlack{0, 0, 0};
    static const RGBColor kGrey{32768, 32768, 32768};
    // Disabled: a grey frame and the colour halfway to white, as greyed controls look.
    const bool enabled = IsEnabled();
    RGBForeColor(enabled ? &kBlack : &kGrey);
    MacFrameRect(&frame);
    Rect inside{SInt16(frame.top + 1), SInt16(frame.left + 1), SInt16(frame.bottom - 1),
                SInt16(frame.right - 1)};
    auto faded = [enabled](UInt16 c) { return enabled ? c : UInt16((UInt32(c) + 65535) / 2); };
    const RGBColor shown{faded(mColor.red), faded(mColor.green), faded(mColor.blue)};
    RGBForeColor(&shown);
    PaintRect(&inside);
    RGBForeColor(&kBlack);
  }

 private:
  RGBColor mColor{0, 0, 0};
};
