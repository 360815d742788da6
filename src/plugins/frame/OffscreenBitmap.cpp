/*
 * Holds a 32-bit pixel block, draws into it with clipping and hands it to a device context or a
 * sink. Create stores the size and lets the platform functions allocate the bits; pixel writes and
 * copies do nothing while there are no bits. Release returns the object to its empty state, so it
 * can be created again at another size.
 */
#include "plugins/frame/OffscreenBitmap.h"

#include <cstdlib>

namespace frame {

namespace {
constexpr int32_t kMaxSide = 4096;
}  // namespace

OffscreenBitmap::~OffscreenBitmap() { OffscreenBitmap::Release(); }

bool OffscreenBitmap::Create(int32_t width, int32_t height) {
  Release();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  mWidth = width;
  mHeight = height;
  mRowBytes = width * 4;
  // The size is stored before this call because the platform allocates from it. A failure goes
  // through Release, leaving size 0 and no bits.
  if (!PlatformCreate() || !mBits) {
    Release();
    return false;
  }
  return true;
}

void OffscreenBitmap::Release() {
  // Has to run before the pointers are cleared, since it frees through them. Zeroing mDraws
  // afterwards drops open draws, so a late EndDraw returns at once.
  PlatformRelease();
  mBitmap = nullptr;
  mPrevious = nullptr;
  mDC = nullptr;
  mDraws = 0;
  mWidth = mHeight = mRowBytes = 0;
  mBits = nullptr;
}

void OffscreenBitmap::BeginDraw() {
  if (mDraws == 0) PlatformBeginDraw();
  ++mDraws;
}

void OffscreenBitmap::EndDraw() {
  if (mDraws <= 0) return;
  if (--mDraws == 0) PlatformEndDraw();
}

void OffscreenBitmap::CopyToDevice(int32_t x, int32_t y, void* device_context) const {
  if (!mBits) return;
  if (mSink) {
    mSink->Copy(*this, x, y, device_context);
    return;
  }
  PlatformCopy(x, y, device_context);
}

BitmapHeaderFields OffscreenBitmap::Header() const {
  // A 200 x 100 image gives height -100 and 80000 bytes. With sides capped at 4096 the largest
  // product, 67108864, still fits int32_t.
  return BitmapHeaderFields{40, mWidth, -mHeight, 1, 32, 0, mWidth * mHeight * 4, 3780, 3780, 0, 0};
}

uint32_t OffscreenBitmap::PixelAt(int32_t x, int32_t y) const {
  if (!mBits || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
  return mBits[intptr_t(y) * mWidth + x] & 0xFFFFFF;
}

void OffscreenBitmap::SetPixel(int32_t x, int32_t y, uint32_t rgb) {
  if (!mBits || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  mBits[intptr_t(y) * mWidth + x] = rgb & 0xFFFFFF;
}

void OffscreenBitmap::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               uint32_t rgb) {
  if (!mBits) return;
  // An inverted or fully outside rectangle needs no test of its own: after clamping, the loops
  // make no pass.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > mWidth) right = mWidth;
  if (bottom > mHeight) bottom = mHeight;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) mBits[intptr_t(y) * mWidth + x] = rgb & 0xFFFFFF;
}

void OffscreenBitmap::HLine(int32_t x0, int32_t x1, int32_t y, uint32_t rgb) {
  // The inclusive end becomes half-open: x0 = 2, x1 = 5 fills columns 2 to 5, four pixels.
  FillRect(x0, y, x1 + 1, y + 1, rgb);
}

void OffscreenBitmap::VLine(int32_t x, int32_t y0, int32_t y1, uint32_t rgb) {
  FillRect(x, y0, x + 1, y1 + 1, rgb);
}

#if !defined(_WIN32)
// Memory only: the bits are a block of our own and there is no device to copy to.
bool OffscreenBitmap::PlatformCreate() {
  mBits = static_cast<uint32_t*>(std::calloc(size_t(mWidth) * size_t(mHeight), 4));
  mBitmap = mBits;
  return mBits != nullptr;
}
void OffscreenBitmap::PlatformRelease() { std::free(mBitmap); }
void OffscreenBitmap::PlatformBeginDraw() {}
void OffscreenBitmap::PlatformEndDraw() {}
void OffscreenBitmap::PlatformCopy(int32_t, int32_t, void*) const {}
#endif

}  // namespace frame
