// A pane that shows one colour ('Swch'): the preferences' overlay colours, a new clip's
// background, a clip's premultiply colour, the Remove Dirt dialog's dirt colour. Its owner sets the
// colour. With the user constant -1 (as the palette's swatches) it is also picked by hand: a click
// opens the colour picker with the record's text as prompt, and a confirmed colour becomes the
// swatch's and broadcasts the record's message with the swatch.
#pragma once

#include <cstring>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/UReanimator.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

class ColorSwatch : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'Swch';
  explicit ColorSwatch(const SPaneInfo& info) : LPane(info) {}
  ColorSwatch(const SViewRecord& r, LView* superView)
      : LPane(r.PaneInfo(superView)), mPicked(r.userCon == -1), mMessage(MessageT(r.message)) {
    std::memcpy(mPrompt, r.text, size_t(r.text[0]) + 1);
  }
  ClassIDT GetClassID() const override { return class_ID; }
  void SetColor(const RGBColor& color) {
    mColor = color;
    Refresh();
  }
  const RGBColor& GetColor() const { return mColor; }
  void ClickSelf(const SMouseDownEvent&) override {
    if (!mPicked || !IsEnabled()) return;
    RGBColor chosen = mColor;
    if (!::GetColor(Point{-1, -1}, mPrompt, &mColor, &chosen)) return;
    SetColor(chosen);
    BroadcastMessage(mMessage, this);
  }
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
  bool mPicked = false;
  MessageT mMessage = 0;
  Str255 mPrompt = {0};
};
