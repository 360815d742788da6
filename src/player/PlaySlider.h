// The player's frame slider: a horizontal slider whose value is the frame shown, counted from the
// clip's first frame. It draws itself (a flat face with a one-pixel groove and a 7 x 13 thumb,
// darker while pressed) and tracks the mouse as every horizontal slider does (SliderGeometry):
// while the thumb is dragged it broadcasts the tracking message on every change of value, and the
// value message when the button is released.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "ui/sliders/SliderGeometry.h"

struct SViewRecord;

class CPlaySlider : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'Psdr';
  static constexpr SInt16 kThumbWidth = 7;
  static constexpr SInt16 kThumbHeight = 13;

  explicit CPlaySlider(const SPaneInfo& info);
  // Record: minimum, maximum and the tracking message (the record's value message).
  CPlaySlider(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  SInt32 GetValue() const override { return mValue; }
  // Clamped into the range; the thumb moves, the slider redraws and the value message goes out.
  // Nothing happens when the value is the current one.
  void SetValue(SInt32 value) override;
  // The range; the current value is placed again (clamped) without a broadcast.
  void SetMinMax(SInt32 minimum, SInt32 maximum);
  SInt32 GetMinimum() const { return mGeometry.minimum; }
  SInt32 GetMaximum() const { return mGeometry.maximum; }
  void SetTrackingMessage(MessageT message) { mTrackingMessage = message; }
  void SetValueMessage(MessageT message) { mValueMessage = message; }
  bool IsPressed() const { return mPressed; }
  const SliderGeometry& GetGeometry() const { return mGeometry; }

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  void BuildGeometry();
  void DrawNow();

  SliderGeometry mGeometry;
  SInt32 mValue = 0;
  MessageT mTrackingMessage = 0;
  MessageT mValueMessage = 0;
  bool mPressed = false;
};

// The slider's geometry for a frame of that size: the track is the frame from 0, 0, the thumb
// 7 x 13 with its bottom edge one pixel above the frame's bottom, travel the width less the thumb.
SliderGeometry PlaySliderGeometry(SInt16 width, SInt16 height);
