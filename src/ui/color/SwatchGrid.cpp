#include "ui/color/SwatchGrid.h"

#include <algorithm>
#include <utility>

#include "base/CursorIDs.h"
#include "ui/color/SwatchData.h"

SInt16 SwatchGridCursor(bool shift, bool ctrl) {
  if (shift) return kCursorBucket;
  return ctrl ? kCursorSwatchDelete : kCursorEyedropper;
}

void SwatchGrid::FinishLayout(SInt32 frameWidth, SInt32 frameHeight) {
  mColumns = (frameWidth + 1) / swatch::kCellStep;
  mVisibleRows = (frameHeight + 1) / swatch::kCellStep;
  mMinImageHeight = swatch::kCellStep * mVisibleRows - 1;
  mFrameHeight = frameHeight;
  ClampScroll();
}

void SwatchGrid::Append(const RGBColor& color) {
  mSwatches.push_back(color);
  GrowIfRowFilled();
}

void SwatchGrid::Replace(std::vector<RGBColor> swatches) {
  mSwatches = std::move(swatches);
  ClampScroll();
}

void SwatchGrid::Store(SInt32 index, const RGBColor& color) {
  if (index >= 0 && size_t(index) < mSwatches.size()) {
    mSwatches[size_t(index)] = color;
  } else {
    Append(color);
  }
}

bool SwatchGrid::DeleteAt(SInt32 index) {
  if (mSwatches.empty()) return false;
  size_t at = index < 0 ? 0 : size_t(index);
  if (at >= mSwatches.size()) at = mSwatches.size() - 1;
  mSwatches.erase(mSwatches.begin() + std::ptrdiff_t(at));
  ShrinkIfRowEmptied();
  return true;
}

RGBColor SwatchGrid::ColorAt(size_t index) const {
  if (mSwatches.empty()) return RGBColor{0, 0, 0};
  return mSwatches[index % mSwatches.size()];
}

void SwatchGrid::FitImage() {
  if (mColumns == 0) return;
  mImageHeight = SwatchImageHeight(mSwatches.size(), mColumns);
  ClampScroll();
}

void SwatchGrid::GrowIfRowFilled() {
  if (mColumns == 0) return;
  const size_t n = mSwatches.size();
  const size_t cols = size_t(mColumns);
  const SInt32 filled = SInt32((n + cols - 1) / cols) * swatch::kCellStep - 1;
  if (mImageHeight == filled && n % cols == 0) mImageHeight += swatch::kCellStep;
}

void SwatchGrid::ShrinkIfRowEmptied() {
  if (mColumns == 0) return;
  if (mImageHeight > mMinImageHeight && (mSwatches.size() + 1) % size_t(mColumns) == 0)
    mImageHeight -= swatch::kCellStep;
  ClampScroll();
}

SInt32 SwatchGrid::MaxTopRow() const {
  // Before the layout the frame's height is unknown: nothing scrolls.
  if (mColumns == 0 || mImageHeight <= mFrameHeight) return 0;
  return (mImageHeight - mFrameHeight + swatch::kCellStep - 1) / swatch::kCellStep;
}

bool SwatchGrid::ScrollToRow(SInt32 row) {
  const SInt32 clamped = std::clamp<SInt32>(row, 0, MaxTopRow());
  if (clamped == mTopRow) return false;
  mTopRow = clamped;
  return true;
}

SInt32 SwatchGrid::ImageV(SInt32 localV) const { return localV + mTopRow * swatch::kCellStep; }

void SwatchGrid::ClampScroll() { ScrollToRow(mTopRow); }
