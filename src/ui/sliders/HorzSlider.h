// The program's picture sliders. They draw themselves instead of using native scroll bars:
//
//   SliderPPob      a track picture, a thumb picture and an optional pressed-thumb picture,
//                   composed offscreen; the value, its range and the two broadcast messages
//     HorzSlider    ('Hsdr') the horizontal slider: click, drag and the position-value mapping
//       CXHorzSlider    ('HSdr') the dialogs' and palettes' slider: a baseline with ticks on the
//                       face colour, or a picture strip above the baseline (the colour ramps)
//       SelectionSlider ('SHsr') a plain framed bar
//
// Every broadcast passes a pointer to an SInt32 holding the value. The live message goes out while
// the value changes under the mouse (only when it is not 0); the release message when a click or
// drag ends and on every programmatic change, whatever its value. A click that tracked therefore
// sends the release message twice, once when the drag ends and once when the click does.
//
// The geometry (thumb inside the track, travel = track width less thumb width, both mappings in
// double truncated toward zero, the drag's end pinning) is SliderGeometry's. The pictures are kept
// as copies and composed into one offscreen per draw, so a drag never flickers.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "platform/toolbox/Pictures.h"
#include "ui/sliders/SliderGeometry.h"

struct SViewRecord;

// The slider data of a view record.
struct SSliderInfo {
  static constexpr SInt16 kNoPicture = 32767;
  SInt16 trackPictID = kNoPicture;
  SInt16 thumbPictID = kNoPicture;
  SInt16 pressedThumbPictID = kNoPicture;  // 32767 or 0: none
  SInt32 minimum = 0;
  SInt32 maximum = 100;
  SInt32 value = 0;
  SInt32 thumbOffsetH = 0;
  SInt32 thumbOffsetV = 0;
  MessageT liveMessage = 0;
  bool showCursor = true;
  bool noTrackJump = false;

  // Record: value, minimum, maximum; the message is the live message; user constant the track
  // picture, extra1 the thumb's, extra2 the pressed thumb's (0: none); flags bit 8 keeps a click on
  // the track from moving the thumb, bit 9 hides the cursor while dragging.
  static SSliderInfo FromRecord(const SViewRecord& record);
};

class SliderPPob : public LView, public LBroadcaster {
 public:
  SliderPPob(const SPaneInfo& info, const SSliderInfo& slider);
  ~SliderPPob() override;
  SliderPPob(const SliderPPob&) = delete;
  SliderPPob& operator=(const SliderPPob&) = delete;

  // Reads the pictures and sets the track, thumb and travel from them; true when the track and
  // the thumb have pictures. A missing picture is not an error: its part is not drawn (a missing
  // thumb keeps the default 25 x 25 rectangle, which still takes clicks).
  virtual bool LoadPictures();
  virtual void TrackThumb(Point start) { (void)start; }
  SInt32 GetValue() const override { return 0; }
  // In the base: draws and broadcasts the release message with the stored value.
  void SetValue(SInt32 value) override;
  // Value plus or minus 1 through SetValue, only when the result stays in the range.
  virtual void IncrementValue();
  virtual void DecrementValue();

  // Stores both bounds; the value and thumb stay as they are (callers follow with SetValue).
  void SetValueRange(SInt32 minimum, SInt32 maximum);
  SInt32 GetMinValue() const { return mGeometry.minimum; }
  SInt32 GetMaxValue() const { return mGeometry.maximum; }
  void SetLiveMessage(MessageT message) { mLiveMessage = message; }
  void SetReleaseMessage(MessageT message) { mReleaseMessage = message; }
  MessageT GetLiveMessage() const { return mLiveMessage; }
  MessageT GetReleaseMessage() const { return mReleaseMessage; }
  // Moves the thumb and records the offsets.
  void OffsetThumb(SInt32 dh, SInt32 dv);
  bool IsPressed() const { return mPressed; }
  const SliderGeometry& GetGeometry() const { return mGeometry; }

  void DrawSelf() override;
  void FinishCreateSelf() override;

 protected:
  // Draws the track, then the thumb (pressed while held), into the current port at the frame.
  virtual void DrawTrack(const Rect& frame);
  virtual void DrawThumb(const Rect& thumb, bool pressed);
  // Draws and focuses first when the pane is in a window and visible.
  void DrawNow();
  void Broadcast(MessageT message);
  static PicHandle CopyPicture(SInt16 id);

  SInt16 mTrackPictID, mThumbPictID, mPressedThumbPictID;
  PicHandle mTrackPict = nullptr;
  PicHandle mThumbPict = nullptr;
  PicHandle mPressedThumbPict = nullptr;
  SliderGeometry mGeometry;
  SInt32 mTravelV = 0;
  MessageT mLiveMessage;
  MessageT mReleaseMessage = 0;
  SInt32 mValue;
  SInt32 mThumbOffsetH = 0, mThumbOffsetV = 0;
  SInt32 mStreamOffsetH, mStreamOffsetV;
  bool mPressed = false;
  bool mShowCursor;
  bool mNoTrackJump;
};

class HorzSlider : public SliderPPob {
 public:
  static constexpr ClassIDT class_ID = 'Hsdr';
  HorzSlider(const SPaneInfo& info, const SSliderInfo& slider) : SliderPPob(info, slider) {}
  ClassIDT GetClassID() const override { return class_ID; }

  SInt32 GetValue() const override { return mValue; }
  // Nothing for the current value; else clamped, stored, the thumb placed, drawn and the release
  // message broadcast. The live message is never sent from here.
  void SetValue(SInt32 value) override;
  // Follows the mouse's relative motion until the button is released (the real button, polled
  // through MouseSource); the live message for each change of value.
  void TrackThumb(Point start) override;
  // On the thumb: tracks. On the track (unless the track jump is off): centres the thumb under
  // the click, then tracks. Every click ends with the release message.
  void ClickSelf(const SMouseDownEvent& event) override;

 protected:
  // The value the thumb stands at, stored when it changed; true then.
  bool TakeValueFromThumb();
};

class CXHorzSlider : public HorzSlider {
 public:
  static constexpr ClassIDT class_ID = 'HSdr';
  static constexpr SInt16 kThumbWidth = 11;
  static constexpr SInt16 kThumbHeight = 6;

  CXHorzSlider(const SPaneInfo& info, const SSliderInfo& slider);
  // Range minimum..maximum, live message `message`, the drawn pointer thumb.
  CXHorzSlider(const SPaneInfo& info, MessageT message, SInt32 minimum, SInt32 maximum);
  ClassIDT GetClassID() const override { return class_ID; }

  // The track is the frame, drawn (the track picture id is ignored); the thumb from its picture or
  // the drawn pointer, its bottom one pixel above the track's.
  bool LoadPictures() override;
  // Reads the picture resource and hands it to DrawTrackPicture; the resource manager's error when
  // it is missing (nothing changes then).
  OSErr SetTrackPicture(SInt16 pictID);
  // The picture goes into the strip above the baseline (the caller keeps and disposes of it); the
  // baseline and ticks are gone until the slider is built again. Null changes nothing.
  void DrawTrackPicture(PicHandle picture);
  bool HasTrackPicture() const { return mStrip != nullptr; }
  // The strip's rectangle, local: left + 5 to right - 5, top to top + the baseline.
  Rect RampRect() const;
  // Bit 0: three tall ticks (both thumb-centre ends and the middle); else one short middle tick.
  SInt32 GetTickStyle() const { return mTickStyle; }
  void SetTickStyle(SInt32 style);
  const RGBColor& GetBackColor() const { return mBackColor; }
  void SetBackColor(const RGBColor& color);
  SInt32 GetBaseline() const { return mBaseline; }
  void SetBaseline(SInt32 baseline);

  void DrawSelf() override;
  ~CXHorzSlider() override;

 protected:
  void DrawTrack(const Rect& frame) override;
  void DrawThumb(const Rect& thumb, bool pressed) override;

 private:
  PicHandle mStrip = nullptr;
  bool mBuilt = false;
  SInt32 mTickStyle = 0;
  RGBColor mBackColor;
  SInt32 mBaseline = 8;
  SInt16 mTickHeight = 6;
};

class SelectionSlider : public HorzSlider {
 public:
  static constexpr ClassIDT class_ID = 'SHsr';
  SelectionSlider(const SPaneInfo& info, const SSliderInfo& slider) : HorzSlider(info, slider) {}
  ClassIDT GetClassID() const override { return class_ID; }

  bool LoadPictures() override;
  SInt32 GetBarHeight() const { return mBarHeight; }

 protected:
  void DrawTrack(const Rect& frame) override;

 private:
  SInt32 mBarHeight = 10;
};

// Registers 'Hsdr', 'HSdr' and 'SHsr' with the view reader.
void RegisterSliderClasses();
