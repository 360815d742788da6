// A pattern image of the FX brush: 4 bytes a pixel (blue, green, red, alpha), rows packed.
#pragma once

#include <cstdint>
#include <vector>

class FXImage {
 public:
  virtual ~FXImage() = default;
  virtual void ReleasePixels();

  // The same size keeps the buffer; a zero or negative dimension leaves the image empty.
  // Throws CxMemoryException when the buffer cannot be had.
  void Resize(int32_t width, int32_t height);

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  int32_t BytesPerPixel() const { return 4; }
  int32_t RowBytes() const { return mWidth * 4; }
  uint8_t* Pixels() { return mPixels.empty() ? nullptr : mPixels.data(); }
  const uint8_t* Pixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }

 private:
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::vector<uint8_t> mPixels;
};
