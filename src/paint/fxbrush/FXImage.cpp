#include "paint/fxbrush/FXImage.h"

#include <cstddef>
#include <new>

#include "paint/fxbrush/FXTypes.h"

void FXImage::ReleasePixels() {
  mPixels.clear();
  mPixels.shrink_to_fit();
  mWidth = 0;
  mHeight = 0;
}

void FXImage::Resize(int32_t width, int32_t height) {
  if (width == mWidth && height == mHeight && !mPixels.empty()) return;
  ReleasePixels();
  if (width <= 0 || height <= 0) return;
  // Offsets into a pattern are i32 (its row bytes are): 2^31 bytes or more cannot be addressed.
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
  if (bytes > uint64_t(INT32_MAX)) throw CxMemoryException{};
  try {
    mPixels.resize(size_t(bytes));
  } catch (const std::bad_alloc&) {
    throw CxMemoryException{};
  }
  mWidth = width;
  mHeight = height;
}
