// The graph view of several curves at once: a list of curves with a colour and a visible flag
// at each position. It owns its three lists, not the curves they point to. So far it keeps the
// lists and the curve-update hook that variants fill in; it draws as the one-curve view does.
#pragma once

#include "ui/curves/CurveView3.h"

class MultiCurveView : public CurveView3 {
 public:
  // The first curve is the active one.
  explicit MultiCurveView(const SPaneInfo& info);
  ~MultiCurveView() override;

  // Appends the pointer; the caller keeps the list.
  virtual void AddCurve(LArray* samples);
  // Called when the curves' data changed; nothing here.
  virtual void UpdateCurves() {}

  SInt32 GetCurveCount() const { return mCurves == nullptr ? 0 : mCurves->GetCount(); }
  LArray* GetCurve(ArrayIndexT index) const;

 protected:
  // Refreshed from the curve list whenever the view walks it.
  SInt32 mCurveCount = 0;
  TArray<LArray*>* mCurves = nullptr;  // made on the first AddCurve
  TArray<RGBColor>* mColors;
  TArray<UInt8>* mVisible;
};
