// The graph view of several curves at once. Each curve is a key list (frame, value, slope and
// handle height per key) drawn as a smooth line through its per-frame values, in the colour of
// its position; a curve whose position is switched off, or that has fewer than two keys, is not
// drawn. The current curve also shows its key boxes and tangent handles, and it is the one the
// mouse edits. The view owns its three lists, not the curves they point to.
#pragma once

#include "ui/curves/CurveView3.h"

// The frames and values all shown curves cover.
struct CurveDataRange {
  float minFrame = 0.0f, minValue = 0.0f, maxFrame = 0.0f, maxValue = 0.0f;
};

class MultiCurveView : public CurveView3 {
 public:
  // The first curve is the current one.
  explicit MultiCurveView(const SPaneInfo& info);
  ~MultiCurveView() override;

  void DrawSelf() override;
  // The current curve's handles, in mid grey; the pen and colours are as they were afterwards.
  void DrawHandles() override;
  // A key list given to the view is one more curve.
  void SetKeys(HermiteKeyList* keys) override { AddCurve(keys); }
  void SetFrameSpan(SInt32 frames) override { SetFrameCount(frames); }
  void AutoScale() override { FitToData(); }

  // Appends the pointer; the caller keeps the list.
  virtual void AddCurve(HermiteKeyList* samples);
  // Called when the curves' data changed; nothing here.
  virtual void UpdateCurves() {}
  // The frames across the view's width: stored, the view refreshed and the width fitted to them.
  void SetFrameCount(SInt32 frames);
  // The value range to the height, the frames across to the width.
  void FitToData();
  // Over every curve of two keys or more; without a curve list frames and values 0 to 100.
  // Without a curve to count the minima stay 1000000 and the maxima -1000000.
  CurveDataRange GetDataRange() const;

  // A position with no entry of its own is drawn, in black.
  void SetCurveColor(SInt32 position, const RGBColor& colour);
  void SetCurveVisible(SInt32 position, bool visible);
  RGBColor GetCurveColor(SInt32 position) const;
  bool IsCurveVisible(SInt32 position) const;

  SInt32 GetCurveCount() const { return mCurves == nullptr ? 0 : mCurves->GetCount(); }
  HermiteKeyList* GetCurve(ArrayIndexT index) const;
  SInt32 GetFrameCount() const { return mFrameRange; }
  float GetHorizontalOffset() const { return mHorizontalOffset; }

 protected:
  // The current curve's list becomes the one the mouse edits and the key boxes show.
  void EditCurrentCurve();

  // Refreshed from the curve list whenever the view walks it.
  SInt32 mCurveCount = 0;
  TArray<HermiteKeyList*>* mCurves = nullptr;  // made on the first AddCurve
  TArray<RGBColor>* mColors;
  TArray<UInt8>* mVisible;
};
