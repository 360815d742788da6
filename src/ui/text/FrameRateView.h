// The frame-rate control: a popup of preset rates, an edit field with the rate as text and a
// "Frame Rate:" caption that changes the rate when dragged, kept in agreement. The view loads its
// three controls from its own view hierarchy when it is made; owners read the rate with GetRate.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class LPopupButton;
class BroadcastEditField;
class PointRubText;

constexpr ResID kFrameRateViewPPob = 24073;
constexpr PaneIDT kFrameRatePopupID = 'FpsP';
constexpr PaneIDT kFrameRateFieldID = 'FpsE';
constexpr PaneIDT kFrameRateCaptionID = 'RFPS';
constexpr SInt32 kFrameRateOtherItem = 5;

class CFrameRateView : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'CFRV';
  explicit CFrameRateView(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  // Loads view hierarchy 24073 inside the view ('nilP' when it cannot) and finds its three panes
  // (-1 for one missing or of another class).
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // The rate in thousandths: time scale 1000, value = rate × 1000 rounded.
  void GetRate(SInt32& outScale, SInt32& outValue) const;
  void SetRateFromScale(SInt32 scale, SInt32 value);
  // Rounds to thousandths and shows it in the controls other than `source`, none of which
  // broadcasts meanwhile.
  virtual void SetRate(double rate, LPane* source = nullptr);
  // The user has set the rate (typed, chosen or dragged) since the view was made: a rate the
  // owner would only suggest (from a frame size) leaves it alone.
  bool IsRateChosen() const { return mRateChosen; }

  LPopupButton* GetPopup() const { return mPopup; }
  BroadcastEditField* GetField() const { return mField; }
  PointRubText* GetCaption() const { return mCaption; }

  // The preset of popup item `item` (1 to 4), or 0.
  static double PresetRate(SInt32 item);
  // The item showing `rate`: the first preset equal to it, else "Other".
  static SInt32 ItemForRate(double rate);

 private:
  LPopupButton* mPopup = nullptr;
  BroadcastEditField* mField = nullptr;
  PointRubText* mCaption = nullptr;
  bool mRateChosen = false;
};
