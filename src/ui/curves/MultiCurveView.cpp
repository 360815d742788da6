/*
 * Draws several borrowed key lists over one shared scale, with a colour and a visible flag kept
 * for each 1-based position. The single-curve members inherited from CurveView3 (mKeys, mKeyCount,
 * mSamples, mLastFrame) act as a slot for the curve being worked on: drawing loads each curve into
 * them in turn, and EditCurrentCurve then puts the active one back for the mouse to edit. Fitting
 * takes its extremes from the keys and sets the scales and offset used for mapping.
 */
#include "ui/curves/MultiCurveView.h"

#include <algorithm>

#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

MultiCurveView::MultiCurveView(const SPaneInfo& info)
    : CurveView3(info), mColors(new TArray<RGBColor>), mVisible(new TArray<UInt8>) {
  mActiveCurve = 1;
}

MultiCurveView::~MultiCurveView() {
  delete mCurves;
  delete mColors;
  delete mVisible;
}

void MultiCurveView::AddCurve(HermiteKeyList* samples) {
  if (mCurves == nullptr) mCurves = new TArray<HermiteKeyList*>;
  mCurves->AddItem(samples);
  mCurveCount = mCurves->GetCount();
  // The new curve may be the one at the active position: mActiveCurve starts at 1, so the first
  // curve added becomes editable here.
  EditCurrentCurve();
}

HermiteKeyList* MultiCurveView::GetCurve(ArrayIndexT index) const {
  HermiteKeyList* curve = nullptr;
  if (mCurves != nullptr) mCurves->FetchItemAt(index, curve);
  return curve;
}

void MultiCurveView::SetCurveColor(SInt32 position, const RGBColor& colour) {
  if (position < 1) return;
  // Entries up to the position must exist before one can be replaced. Setting position 3 in an
  // empty list appends three black entries, then overwrites the third.
  const RGBColor black{0, 0, 0};
  while (mColors->GetCount() < position) mColors->AddItem(black);
  mColors->AssignItemsAt(1, position, &colour);
}

void MultiCurveView::SetCurveVisible(SInt32 position, bool visible) {
  // The padding is 1, so positions filled in on the way stay visible, just as they were without an
  // entry.
  if (position < 1) return;
  while (mVisible->GetCount() < position) mVisible->AddItem(UInt8(1));
  const UInt8 flag = visible ? 1 : 0;
  mVisible->AssignItemsAt(1, position, &flag);
}

RGBColor MultiCurveView::GetCurveColor(SInt32 position) const {
  RGBColor colour{0, 0, 0};
  mColors->FetchItemAt(position, colour);
  return colour;
}

bool MultiCurveView::IsCurveVisible(SInt32 position) const {
  UInt8 flag = 1;
  mVisible->FetchItemAt(position, flag);
  return flag != 0;
}

void MultiCurveView::EditCurrentCurve() {
  mKeys = GetCurve(mActiveCurve);
  mKeyCount = mKeys != nullptr ? mKeys->GetCount() : 0;
}

CurveDataRange MultiCurveView::GetDataRange() const {
  CurveDataRange range{1000000.0f, 1000000.0f, -1000000.0f, -1000000.0f};
  if (mCurves == nullptr) return CurveDataRange{0.0f, 0.0f, 100.0f, 100.0f};
  for (ArrayIndexT j = 1; j <= mCurves->GetCount(); ++j) {
    const HermiteKeyList* curve = GetCurve(j);
    if (curve == nullptr || curve->GetCount() < 2) continue;
    for (ArrayIndexT i = 1; i <= curve->GetCount(); ++i) {
      const HermiteKey key = (*curve)[i];
      const float frame = float(key.frame);
      if (frame < range.minFrame) range.minFrame = frame;
      if (frame > range.maxFrame) range.maxFrame = frame;
      if (key.value < range.minValue) range.minValue = key.value;
      if (key.value > range.maxValue) range.maxValue = key.value;
    }
  }
  return range;
}

void MultiCurveView::FitToData() {
  CurveDataRange range = GetDataRange();
  // No curve to count fits as a view without curves; a flat range gets one unit of height, so
  // the scale stays finite and the curve lies on the bottom line.
  if (range.minValue > range.maxValue) range = CurveDataRange{0.0f, 0.0f, 100.0f, 100.0f};
  const float span = range.maxValue > range.minValue ? range.maxValue - range.minValue : 1.0f;
  // The 5 pixels are a margin, 3 below and 2 above. With height 105 and values 10 to 60 the scale
  // is 100 / 50 = 2 and the offset -10, so 10 maps to v = 102 and 60 to v = 2.
  mVerticalScale = float(GetHeight() - 5) / span;
  mVerticalOffset = -range.minValue;
  mHorizontalScale = float(GetWidth()) / float(std::max<SInt32>(mFrameRange, 1));
}

void MultiCurveView::SetFrameCount(SInt32 frames) {
  mFrameRange = frames;
  Refresh();
  mHorizontalScale = float(GetWidth()) / float(std::max<SInt32>(frames, 1));
}

void MultiCurveView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  DrawBackdrop(frame);
  mCurveCount = GetCurveCount();
  for (SInt32 j = 1; j <= mCurveCount; ++j) {
    HermiteKeyList* curve = GetCurve(j);
    mKeys = curve;
    mKeyCount = curve != nullptr ? curve->GetCount() : 0;
    const RGBColor colour = GetCurveColor(j);
    if (!IsCurveVisible(j) || mKeyCount < 2) continue;
    EvaluateHermiteKeys(*curve, mSamples);
    // Before its first key a curve holds the first key's value (the evaluation leaves 0 there).
    const HermiteKey first = (*curve)[1];
    // With the first key at frame 5, samples 1 to 4 are overwritten. The second test stops the
    // loop at the end of a shorter sample list.
    for (SInt32 f = 1; f < first.frame && f <= mSamples.GetCount(); ++f)
      mSamples.AssignItemsAt(1, f, &first.value);
    mLastFrame = (*curve)[mKeyCount].frame;
    const SInt32 last = std::min<SInt32>(mLastFrame, mSamples.GetCount());
    if (mLastFrame == 0 || last < 1) continue;
    RGBForeColor(&colour);
    DrawSampleLine(last);
    // Reset so that the curve's colour does not carry over into what is drawn next.
    ForeColor(blackColor);
    if (j == mActiveCurve) {
      DrawKeys();
      DrawHandles();
    }
  }
  // The loop leaves mKeys on the last curve walked. Without this call an edit after a redraw would
  // go to that list instead of the active one.
  EditCurrentCurve();
  DrawCurrentFrame();
}

void MultiCurveView::DrawHandles() {
  StColorPenState keep;
  CurveView3::DrawHandles();
}
