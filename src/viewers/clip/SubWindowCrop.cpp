#include "viewers/clip/SubWindowCrop.h"

#include <algorithm>

namespace {

SInt32 RoundField(float v) { return SInt32(v + 0.5f); }

}  // namespace

void ClampCropToMinimums(CropRect& r) {
  r.left = std::max(r.left, 0.0f);
  r.top = std::max(r.top, 0.0f);
  r.right = std::max(r.right, 1.0f);
  r.bottom = std::max(r.bottom, 1.0f);
}

void ClampCropToImage(CropRect& r, const Rect& image) {
  r.right = std::min(r.right, float(image.right));
  r.bottom = std::min(r.bottom, float(image.bottom));
  ClampCropToMinimums(r);
}

void ClampCropAfterDrag(CropRect& r, const Rect& image) {
  r.right = std::min(r.right, float(image.right));
  r.bottom = std::min(r.bottom, float(image.bottom));
  r.left = std::max(r.left, 0.0f);
  r.top = std::max(r.top, 0.0f);
  if (r.right - r.left < kCropMinimumSize) r.right = r.left + kCropMinimumSize;
  if (r.bottom - r.top < kCropMinimumSize) r.bottom = r.top + kCropMinimumSize;
  ClampCropToMinimums(r);
}

Rect CropHandle(const CropRect& r) {
  const SInt16 left = SInt16(r.right - float(kCropHandleSize));
  const SInt16 top = SInt16(r.bottom - float(kCropHandleSize));
  return Rect{top, left, SInt16(top + kCropHandleSize), SInt16(left + kCropHandleSize)};
}

CropRect MoveCrop(const CropRect& r, float dh, float dv, const Rect& image) {
  CropRect moved{r.left + dh, r.top + dv, r.right + dh, r.bottom + dv};
  ClampCropAfterDrag(moved, image);
  return moved;
}

CropFields CropFieldsFor(const CropRect& r, float scale) {
  CropFields f;
  f.x = RoundField(r.left * scale);
  f.y = RoundField(r.top * scale);
  f.width = r.right < r.left ? 0 : RoundField((r.right - r.left) * scale);
  f.height = r.bottom < r.top ? 0 : RoundField((r.bottom - r.top) * scale);
  return f;
}
