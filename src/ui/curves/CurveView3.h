// The key-curve graph views: `CurveView3` shows one float curve over frames, given as a list of
// Hermite keys, with each key's box, its tangent handle and a red current-frame line, and lets the
// user add, delete and drag keys and handles. `FrameTimeView` ('FTvw', the frame-time dialog's
// graph) draws the curve smooth or as steps of whole values.
//
// View coordinates are local to the view's frame (0, 0 at its top-left, bottom = its height):
//   h = (frame - 1) x horizontal scale
//   v = (bottom - 3) - (value + vertical offset) x vertical scale
// The view never rescales itself during an edit: its owner calls AutoScale after SetKeys, after
// SetFrameSpan and when the view's size changes, so a dragged key may leave the visible area.
#pragma once

#include "anim/HermiteKeys.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

enum : SInt32 { kCurveEditMove = 0, kCurveEditAdd = 1, kCurveEditDelete = 2 };

// The cursors of the view: moving, adding and deleting keys.
enum : SInt16 { kCursorCurveMove = 175, kCursorCurveAdd = 183, kCursorCurveDelete = 184 };

struct CurveViewPoint {
  float h = 0.0f, v = 0.0f;
};

struct CurveViewPosition {
  float frame = 0.0f, value = 0.0f;
};

// Owns nothing it is handed: the key list and the two fields belong to the owner and must outlive
// the view's use of them. A curve needs two keys to be drawn or edited.
class CurveView3 : public LView, public LBroadcaster {
 public:
  explicit CurveView3(const SPaneInfo& info);

  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void DrawSelf() override;

  // The first key in list order whose point lies strictly within 5 pixels on both axes.
  virtual bool HitTestKey(SInt32 h, SInt32 v, ArrayIndexT& outIndex);
  virtual void DrawKeys();
  virtual void DrawHandles();
  // Each key's outgoing end, then its incoming end, with the same box as HitTestKey.
  virtual bool HitTestHandle(SInt32 h, SInt32 v, ArrayIndexT& outIndex);
  // Stores the list (null for none) and re-evaluates.
  virtual void SetKeys(HermiteKeyList* keys);
  virtual void SetFrameSpan(SInt32 frames) { mFrameRange = frames; }
  // Fits the keys' values to the height and the frame range to the width.
  virtual void AutoScale();
  // Stores the frame and redraws at once.
  virtual void SetCurrentFrame(SInt32 frame);
  virtual void DrawCurrentFrame();
  // The samples rebuilt from the keys (nothing without a list).
  virtual void Reevaluate();

  SInt32 GetFrameSpan() const { return mFrameRange; }
  void SetFrameField(LPane* field) { mFrameField = field; }
  void SetValueField(LPane* field) { mValueField = field; }
  // Both fields print whole numbers (the number + 0.5 truncated), or fixed with two decimals.
  void SetIntegerDisplay(bool whole) { mWholeFrames = mWholeValues = whole; }
  void SetEditMode(SInt32 mode) { mEditMode = mode; }
  SInt32 GetEditMode() const { return mEditMode; }
  SInt32 GetCurrentFrame() const { return mCurrentFrame; }
  // Of the views of several curves: the 1-based position of the one edited, 0 for none.
  SInt32 GetActiveCurve() const { return mActiveCurve; }
  void SetActiveCurve(SInt32 curve) { mActiveCurve = curve; }
  HermiteKeyList* GetKeys() const { return mKeys; }
  const TArray<float>& GetSamples() const { return mSamples; }
  float GetHorizontalScale() const { return mHorizontalScale; }
  float GetVerticalScale() const { return mVerticalScale; }
  float GetVerticalOffset() const { return mVerticalOffset; }

  CurveViewPosition GetMousePosition() const { return {mMouseFrame, mMouseValue}; }
  // The point as a frame and a value, kept as the mouse position and shown in the fields.
  void ShowPosition(SInt32 h, SInt32 v);
  CurveViewPoint MapToView(float frame, float value) const;
  CurveViewPosition MapFromView(float h, float v) const;
  // Draws the view now (not through an update).
  void DrawNow();

  // How a number reads in a field: "13" for 12.5 whole, "12.49" otherwise.
  static void FormatFieldNumber(float number, bool whole, Str255 outText);

 protected:
  // The whole drawing, offscreen; steps draws the curve as one dash of whole value per frame.
  void DrawGraph(bool steps);
  void StoreKey(ArrayIndexT index, const HermiteKey& key);
  float Bottom() const { return float(GetHeight()); }
  // The white field framed in black, the pen normal.
  void DrawBackdrop(const Rect& frame);
  // From the left edge at frame 1's height through the samples of frames 1 to last.
  void DrawSampleLine(SInt32 last);
  // Drawn relative to the view's frame: the port point of a view point.
  Point PortPoint(float h, float v) const;

  SInt32 mKeyCount = 0;
  SInt32 mLastFrame = 200;
  SInt32 mFrameRange = 200;
  HermiteKeyList* mKeys = nullptr;
  TArray<float> mSamples;
  float mHorizontalScale = 1.0f;
  float mVerticalScale = 1.0f;
  float mHorizontalOffset = -1.0f;
  float mVerticalOffset = 0.0f;
  SInt32 mCurrentFrame = 0;
  LPane* mFrameField = nullptr;
  LPane* mValueField = nullptr;
  float mMouseFrame = 0.0f;
  float mMouseValue = 0.0f;
  bool mWholeFrames = false;
  bool mWholeValues = false;
  SInt32 mEditMode = kCurveEditMove;
  SInt32 mActiveCurve = 0;

 private:
  // Follows the mouse while the button is down, calling step(local point) on each move.
  template <class Step>
  void TrackMouse(Point start, Step step);
  void DragKey(ArrayIndexT index, Point start);
  void DragTangent(ArrayIndexT index, Point start, bool withHeight);
  void AddKeyAt(Point local);
  void DeleteKey(ArrayIndexT index);
};

class FrameTimeView : public CurveView3 {
 public:
  static constexpr ClassIDT class_ID = 'FTvw';
  explicit FrameTimeView(const SPaneInfo& info) : CurveView3(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Stores the flag and redraws at once.
  void SetSmooth(bool smooth);
  bool IsSmooth() const { return mSmooth; }

  // Smooth off: one horizontal dash per frame at its sample truncated to a whole number.
  void DrawSelf() override { DrawGraph(!mSmooth); }

 private:
  bool mSmooth = true;
};

// Registers 'FTvw' and 'TieC' with the view reader.
void RegisterCurveViewClasses();
