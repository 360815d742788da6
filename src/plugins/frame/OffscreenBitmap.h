// The small off-screen bitmap every drawn control of Levels and Corner Pin paints through: a
// 32-bit top-down image (bytes blue, green, red, 0; a pixel read as a little-endian 32-bit number
// is 0x00RRGGBB) that the control fills pixel by pixel and then copies to the window's device
// context at one point.
//
// The pixels live in memory on every build, so every drawing routine is portable and testable. On
// Windows the bits are those of a DIB section and BeginDraw selects it into a memory context (for
// the GDI calls a control may add); CopyToDevice copies with SetDIBitsToDevice and the header of
// Header(). A copy sink handed to the bitmap receives every CopyToDevice instead (tests on every
// build).
#pragma once

#include <cstdint>

namespace frame {

class OffscreenBitmap;

struct BitmapCopySink {
  virtual ~BitmapCopySink() = default;
  virtual void Copy(const OffscreenBitmap& bitmap, int32_t x, int32_t y, void* device_context) = 0;
};

// The header the bitmap is created and copied with, field by field.
struct BitmapHeaderFields {
  int32_t size, width, height;  // height negated: rows top-down
  int16_t planes, bitCount;
  int32_t compression, sizeImage, xPelsPerMeter, yPelsPerMeter, clrUsed, clrImportant;
};

class OffscreenBitmap {
 public:
  // Without a sink the platform copies.
  explicit OffscreenBitmap(BitmapCopySink* sink = nullptr) : mSink(sink) {}
  virtual ~OffscreenBitmap();
  OffscreenBitmap(const OffscreenBitmap&) = delete;
  OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;

  // Releases any previous image; true when both the image and its bits exist. A size below 1 or
  // beyond 4096 fails.
  bool Create(int32_t width, int32_t height);
  // Frees the image and the memory context (without reselecting) and zeroes the size and bits.
  virtual void Release();

  // Counted: the first BeginDraw makes the memory context, the last EndDraw deletes it.
  void BeginDraw();
  void EndDraw();
  void* GetDC() const { return mDC; }
  void CopyToDevice(int32_t x, int32_t y, void* device_context) const;
  BitmapHeaderFields Header() const;

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  int32_t RowBytes() const { return mRowBytes; }
  const uint32_t* Bits() const { return mBits; }
  // 0x00RRGGBB, or 0 outside the image.
  uint32_t PixelAt(int32_t x, int32_t y) const;

  // Drawing, clipped to the image. Colours are 0x00RRGGBB.
  void SetPixel(int32_t x, int32_t y, uint32_t rgb);
  // Half-open rectangle.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb);
  // x0 to x1 inclusive on row y; y0 to y1 inclusive on column x.
  void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t rgb);
  void VLine(int32_t x, int32_t y0, int32_t y1, uint32_t rgb);

 private:
  // The platform's part (OffscreenBitmap_win32.cpp on Windows, memory elsewhere).
  bool PlatformCreate();
  void PlatformRelease();
  void PlatformBeginDraw();
  void PlatformEndDraw();
  void PlatformCopy(int32_t x, int32_t y, void* device_context) const;

  BitmapCopySink* mSink;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mRowBytes = 0;
  uint32_t* mBits = nullptr;
  void* mBitmap = nullptr;    // the DIB section (Windows) or the allocated block
  void* mPrevious = nullptr;  // what the memory context held before the bitmap
  void* mDC = nullptr;        // the memory context while a draw is open
  int32_t mDraws = 0;
};

}  // namespace frame
