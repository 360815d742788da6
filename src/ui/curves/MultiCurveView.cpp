#include "ui/curves/MultiCurveView.h"

MultiCurveView::MultiCurveView(const SPaneInfo& info)
    : CurveView3(info), mColors(new TArray<RGBColor>), mVisible(new TArray<UInt8>) {
  mActiveCurve = 1;
}

MultiCurveView::~MultiCurveView() {
  delete mCurves;
  delete mColors;
  delete mVisible;
}

void MultiCurveView::AddCurve(LArray* samples) {
  if (mCurves == nullptr) mCurves = new TArray<LArray*>;
  mCurves->AddItem(samples);
  mCurveCount = mCurves->GetCount();
}

LArray* MultiCurveView::GetCurve(ArrayIndexT index) const {
  LArray* curve = nullptr;
  if (mCurves != nullptr) mCurves->FetchItemAt(index, curve);
  return curve;
}
