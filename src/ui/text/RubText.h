// Captions that change a number when the mouse is dragged across them ("rubbing" the label).
// RubText changes one integer, its own or that of a linked pane beside it (an edit field, updated
// and drawn on every step); PointRubText changes a pair of 16.16 fixed-point numbers. Both
// broadcast the drag message after every movement and the release message once when the button
// comes up, each with a pointer to the value.
//
// RubText: half a unit per pixel times the scale, a whole unit with Shift; PointRubText: the
// scale per pixel in each axis, ten times that with Shift. Pressing or releasing Shift mid-drag
// re-anchors at the last point so the value never jumps.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"

struct SViewRecord;

class RubText : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'RubT';
  RubText(const SPaneInfo& info, ConstStr255Param text);
  // Record: minimum (min), maximum (max), drag scale (extra1, an integer).
  explicit RubText(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  // Stored only when minimum <= value <= maximum; redraws nothing (the label is what shows).
  void SetValue(SInt32 value) override;
  SInt32 GetValue() const override { return mValue; }
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void DrawSelf() override;

  virtual LPane* GetLinkedPane() const { return mLinkedPane; }
  // Not owned; null: the value is the caption's own.
  virtual void SetLinkedPane(LPane* pane) { mLinkedPane = pane; }
  virtual float GetScale() const { return mScale; }
  virtual void SetScale(float scale) { mScale = scale; }
  virtual bool GetShowTrack() const { return mShowTrack; }
  virtual void SetShowTrack(bool show) { mShowTrack = show; }
  virtual SInt32 GetMin() const { return mMin; }
  virtual SInt32 GetMax() const { return mMax; }
  virtual void SetLimits(SInt32 minimum, SInt32 maximum) {
    mMin = minimum;
    mMax = maximum;
  }
  virtual void SetDragMessage(MessageT message) { mDragMessage = message; }
  virtual void SetReleaseMessage(MessageT message) { mReleaseMessage = message; }
  // The label in the frame on the current port; with `background`, on the caption's back colour.
  virtual void DrawIntoPort(bool background);
  // The back colour: the system's button face unless set (a label on a panel of its own grey).
  void SetBackColor(const RGBColor& color) {
    mBackColor = color;
    mOwnBackColor = true;
  }
  virtual void Reset();

  // The value after a drag of `dh` pixels from an anchor value (before clamping).
  static SInt32 StepValue(SInt32 anchorValue, SInt32 dh, float scale, bool shift);

 private:
  void DrawTrack(SInt32 value);

  LPane* mLinkedPane = nullptr;
  float mScale = 1.0f;
  SInt32 mValue = 0;
  SInt32 mMin = 0;
  SInt32 mMax = 100;
  MessageT mDragMessage = 0;
  SInt16 mCursorID = 0;
  MessageT mReleaseMessage = 0;
  bool mShowTrack = false;
  bool mOwnBackColor = false;
  RGBColor mBackColor{0, 0, 0};
};

// A pair of 16.16 fixed values, x then y.
struct SFixedPoint {
  SInt32 x;
  SInt32 y;
};

class PointRubText : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'Rub2';
  PointRubText(const SPaneInfo& info, ConstStr255Param text);
  // Record: drag scale (value), drag message (extra1), release message (extra2).
  explicit PointRubText(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void DrawSelf() override;

  virtual float GetScale() const { return mScale; }
  virtual void SetScale(float scale) { mScale = scale; }
  virtual void SetPoint(const SFixedPoint* point) { mPoint = *point; }
  const SFixedPoint& GetPoint() const { return mPoint; }
  virtual bool GetLimitsOn() const { return mLimitsOn; }
  virtual void SetLimitsOn(bool on) { mLimitsOn = on; }
  virtual void GetLimits(SInt32& xMin, SInt32& xMax, SInt32& yMin, SInt32& yMax) const;
  virtual void SetLimits(SInt32 xMin, SInt32 xMax, SInt32 yMin, SInt32 yMax);
  virtual void SetDragMessage(MessageT message) { mDragMessage = message; }
  virtual void SetReleaseMessage(MessageT message) { mReleaseMessage = message; }
  virtual void Reset();

  // One coordinate after a drag of `delta` pixels from the anchor (16.16, before the limits).
  static SInt32 StepCoordinate(SInt32 anchor, SInt32 delta, float scale, bool shift);

 private:
  SInt16 CursorForLimits() const;

  float mScale = 1.0f;
  SFixedPoint mPoint{0, 0};
  bool mLimitsOn = false;
  SInt32 mXMin = 0, mXMax = 0, mYMin = 0, mYMax = 0;
  MessageT mDragMessage = 0;
  MessageT mReleaseMessage = 0;
};
