// The levels dialog's slider: up to three thumbs dragged one at a time along one track, each with
// its own message, which it broadcasts with a pointer to its integer value (SInt32) whenever that
// value changes, while dragging and after SetThumbValue. Thumbs may pass each other: keeping them
// in order is the listener's business. The track is a line with three ticks, or a black-to-white
// ramp strip along the top; the thumbs are small triangles under it pointing up at their values.
//
// The values and the drag rule are DualThumbs'; this class adds the drawing and the mouse loop,
// which polls the real button (MouseSource) until it is released.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "ui/sliders/DualThumbs.h"

class DualHorzSlider : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'DHSl';
  static constexpr SInt16 kThumbWidth = 11;
  static constexpr SInt16 kThumbHeight = 8;

  // Thumbs 0 and 1 shown, thumb 2 hidden; all three send `message`. Range minimum..maximum;
  // thumb 0 starts at the minimum, thumb 1 at the maximum, thumb 2 in the middle.
  DualHorzSlider(const SPaneInfo& info, MessageT message, SInt32 minimum, SInt32 maximum);
  ClassIDT GetClassID() const override { return class_ID; }

  // The exact value is kept as given (not clamped) and its truncation is the thumb's value; the
  // thumb is put at it held to the range. Broadcasts when the value changed, except during the
  // slider's own drag, where the caller is its listener keeping the thumbs in order.
  void SetThumbValue(double value, int which);
  SInt32 GetThumbValue(int which) const { return mThumbs.GetThumbValue(which); }
  void SetValueRange(SInt32 minimum, SInt32 maximum);
  void SetThumbMessage(MessageT message, int which) { mMessages[which] = message; }
  MessageT GetThumbMessage(int which) const { return mMessages[which]; }
  void SetThumbVisible(bool visible, int which);
  bool IsThumbVisible(int which) const { return mVisible[which]; }
  // The ramp strip along the top instead of the line with ticks.
  void SetRampTrack(bool ramp);
  bool IsPressed() const { return mPressed; }
  // The thumb's tip (where its value points), local horizontal.
  SInt16 TipOf(int which) const { return SInt16(mThumbs.thumb[which].left + kThumbWidth / 2); }
  // The visible thumb under a local point (0, 1, 2 tried in order), or -1.
  int HitThumb(Point local) const;
  const DualThumbs& Thumbs() const { return mThumbs; }

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  void Broadcast(int which);

  DualThumbs mThumbs;
  MessageT mMessages[DualThumbs::kThumbs];
  bool mVisible[DualThumbs::kThumbs] = {true, true, false};
  bool mRamp = false;
  bool mPressed = false;
  bool mInClick = false;
};

// Registers 'DHSl' with the view reader: the record's minimum, maximum and message.
void RegisterDualHorzSliderClass();
