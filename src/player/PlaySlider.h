// The player's frame slider: a horizontal slider whose value is the frame shown, counted from the
// clip's first frame. The value, the click and the drag are HorzSlider's: while the thumb is
// dragged it broadcasts the tracking (live) message on every change of value, and the value
// (release) message when the button is released and again as the click ends. What it adds is its
// look: a flat face with a one-pixel groove and a 7 x 13 thumb, darker while pressed.
#pragma once

#include "ui/sliders/HorzSlider.h"

struct SViewRecord;

class CPlaySlider : public HorzSlider {
 public:
  static constexpr ClassIDT class_ID = 'Psdr';
  static constexpr SInt16 kThumbWidth = 7;
  static constexpr SInt16 kThumbHeight = 13;

  explicit CPlaySlider(const SPaneInfo& info);
  // Record: minimum, maximum and the tracking message (the record's value message).
  CPlaySlider(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  // The track is the frame from 0, 0; the thumb 7 x 13 one pixel above the frame's bottom.
  bool LoadPictures() override;
  // The range; the current value is held to it and placed again, without a broadcast.
  void SetMinMax(SInt32 minimum, SInt32 maximum);
  SInt32 GetMinimum() const { return GetMinValue(); }
  SInt32 GetMaximum() const { return GetMaxValue(); }
  void SetTrackingMessage(MessageT message) { SetLiveMessage(message); }
  void SetValueMessage(MessageT message) { SetReleaseMessage(message); }

  void DrawSelf() override;

  // The slider operations it shares with CXHorzSlider. On the play slider they keep their values
  // only: its face is drawn afresh on every paint, so none of them shows.
  OSErr LoadLabelPicture(SInt16 pictID);  // the resource error when the picture is missing
  void SetLabelPicture(PicHandle picture) {}
  SInt32 GetTickStyle() const { return mTickStyle; }
  void SetTickStyle(SInt32 style) { mTickStyle = style; }
  const RGBColor& GetTrackColor() const { return mTrackColor; }
  void SetTrackColor(const RGBColor& color) { mTrackColor = color; }
  // The vertical tick offset in the high 16 bits, the value after it in the low 16.
  UInt32 GetTickOffset() const { return mTickOffset; }
  void SetTickOffset(UInt32 offset) { mTickOffset = offset; }

 private:
  SInt32 mTickStyle = 0;
  RGBColor mTrackColor{};
  UInt32 mTickOffset = 0;
};

// The slider's geometry for a frame of that size: the track is the frame from 0, 0, the thumb
// 7 x 13 with its bottom edge one pixel above the frame's bottom, travel the width less the thumb.
SliderGeometry PlaySliderGeometry(SInt16 width, SInt16 height);
