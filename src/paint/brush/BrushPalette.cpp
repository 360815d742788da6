#include "paint/brush/BrushPalette.h"

#include <algorithm>

#include "graphics/PortUtilities.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"

BrushPalette::BrushPalette(SInt32 frameWidth, SInt32 frameHeight)
    : mColumns((frameWidth + 1) / kBrushCellSize), mRows((frameHeight + 1) / kBrushCellSize) {
  if (mColumns < 1)
    ThrowLException(paramErr, "brushes palette: frame width {}, at least {} needed", frameWidth,
                    kBrushCellSize - 1);
}

SInt32 BrushPalette::ImageHeightFor(SInt32 count) const {
  return ((count + mColumns) / mColumns) * kBrushCellSize - 1;
}

SInt32 BrushPalette::CellAt(Point image) const {
  return (image.v / kBrushCellSize) * mColumns + image.h / kBrushCellSize;
}

Rect BrushPalette::CellDrawingArea(SInt32 index) const {
  const SInt16 left = SInt16((index % mColumns) * kBrushCellSize);
  const SInt16 top = SInt16((index / mColumns) * kBrushCellSize);
  return Rect{top, left, SInt16(top + kBrushCellSize - 1), SInt16(left + kBrushCellSize - 1)};
}

void BrushPalette::SetToolSet(SInt32 toolId) {
  if (toolId == mToolSet) return;
  if (mToolSet == kFXBrushToolSet || toolId == kFXBrushToolSet) {
    (mToolSet == kFXBrushToolSet ? mSavedFXSelection : mSavedPresetSelection) = mSelected;
    mSelected = toolId == kFXBrushToolSet ? mSavedFXSelection : mSavedPresetSelection;
  }
  mToolSet = toolId;
}

SInt32 BrushPalette::GetBrushCount() const {
  if (mToolSet == kNoBrushToolSet) return 0;
  if (mToolSet == kFXBrushToolSet) return mFXCount;
  return SInt32(mPresets.size());
}

void BrushPalette::SelectBrush(SInt32 index) {
  mSelected = std::max<SInt32>(0, std::min(index, GetBrushCount() - 1));
}

void BrushPalette::AppendBrush(const GrPortPtr& tip, const BrushRecord& record) {
  BrushRecord copy = record;
  copy.tip = nullptr;
  const Rect bounds = tip ? tip->Bounds() : Rect{0, 0, 35, 35};
  GraphicPort::NewOffscreen(copy.tip, bounds, kTipPixelFormat, 0, 1);
  if (tip) {
    CopyGrPort(tip, copy.tip);
  } else {
    FillGrPort(copy.tip, RGBColor{65535, 0, 0});
  }
  copy.bounds = bounds;
  copy.size =
      SInt16(std::max(SInt32(bounds.right) - bounds.left, SInt32(bounds.bottom) - bounds.top));
  mPresets.push_back(copy);
}

const BrushRecord& BrushPalette::PresetAt(SInt32 index) const {
  if (UInt32(index) >= UInt32(mPresets.size()))
    ThrowLException(-1, "brushes palette: brush {}, {} brushes there", index, mPresets.size());
  return mPresets[size_t(index)];
}

void BrushPalette::RemoveBrush(SInt32 index) {
  PresetAt(index);
  mPresets.erase(mPresets.begin() + index);
}

SInt32 BrushPalette::GetSelectedSize() const {
  return ShowsPresets() ? PresetAt(mSelected).size : 1;
}

SInt32 BrushPalette::GetSelectedFeather() const {
  return ShowsPresets() ? 100 - PresetAt(mSelected).hardness : 0;
}

SInt32 BrushPalette::GetSelectedSpacing() const {
  return ShowsPresets() ? PresetAt(mSelected).spacing : 0;
}

SInt32 BrushPalette::GetSpacingPixels() const {
  if (!ShowsPresets()) return 1;
  const BrushRecord& r = PresetAt(mSelected);
  const SInt32 smaller =
      std::min(SInt32(r.bounds.right) - r.bounds.left, SInt32(r.bounds.bottom) - r.bounds.top);
  return BrushSpacingPixels(smaller, r.spacing);
}
