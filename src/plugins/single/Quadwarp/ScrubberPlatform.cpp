/*
 * Decodes bitmap resource bytes into an OffscreenBitmap and routes the scrubbers' three platform
 * requests. LoadBitmapResource, ReadScrubberKeys and DrawReadoutText go to the supplied source
 * when there is one and otherwise to the matching Platform function, which is a stub here when
 * _WIN32 is not defined. The decoder makes no system calls, so it works on plain bytes anywhere.
 */
#include "plugins/single/Quadwarp/ScrubberPlatform.h"

namespace quadwarp {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// The platform's own answers (ScrubberPlatform_win32.cpp, or the stubs below).
bool PlatformLoadBitmap(frame::OffscreenBitmap& bitmap, int32_t id);
ScrubberKeys PlatformKeys();
void PlatformText(frame::OffscreenBitmap& readout, const char* line1, const char* line2);

bool DecodeBitmapResource(const uint8_t* bytes, size_t size, frame::OffscreenBitmap& bitmap) {
  constexpr size_t kHeader = 40, kPalette = 1024;
  if (!bytes || size < kHeader) return false;
  const int32_t width = int32_t(Le32(bytes + 4)), height = int32_t(Le32(bytes + 8));
  const uint16_t depth = Le16(bytes + 14);
  if (width < 1 || width > 1000 || height < 1 || height > 1000) return false;
  size_t start, row;
  if (depth == 8) {
    start = kHeader + kPalette;
    // Width 5 takes 8 bytes per row here; at 24 bits its 15 bytes become 16.
    row = (size_t(width) + 3) & ~size_t(3);
  } else if (depth == 24) {
    start = kHeader;
    row = (size_t(width) * 3 + 3) & ~size_t(3);
  } else {
    return false;
  }
  // Testing start first keeps size - start from wrapping below zero; row is at least 4, so the
  // division is defined.
  if (start > size || (size - start) / row < size_t(height)) return false;
  if ((bitmap.Width() != width || bitmap.Height() != height) && !bitmap.Create(width, height))
    return false;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* src = bytes + start + size_t(r) * row;
    // The first stored row is the bottom one: with height 40, r = 0 lands on y = 39.
    const int32_t y = height - 1 - r;
    for (int32_t x = 0; x < width; ++x) {
      // Both depths end as 0xRRGGBB: index 0x40 becomes 0x404040, and 24-bit pixels are stored
      // blue first.
      uint32_t rgb;
      if (depth == 8)
        rgb = uint32_t(src[x]) * 0x010101u;
      else
        rgb = uint32_t(src[3 * x]) | uint32_t(src[3 * x + 1]) << 8 | uint32_t(src[3 * x + 2]) << 16;
      bitmap.SetPixel(x, y, rgb);
    }
  }
  return true;
}

bool LoadBitmapResource(ScrubberPlatformSource* source, frame::OffscreenBitmap& bitmap,
                        int32_t id) {
  return source ? source->LoadBitmap(bitmap, id) : PlatformLoadBitmap(bitmap, id);
}

ScrubberKeys ReadScrubberKeys(ScrubberPlatformSource* source) {
  return source ? source->Keys() : PlatformKeys();
}

void DrawReadoutText(ScrubberPlatformSource* source, frame::OffscreenBitmap& readout,
                     const char* line1, const char* line2) {
  if (source)
    source->Text(readout, line1, line2);
  else
    PlatformText(readout, line1, line2);
}

#if !defined(_WIN32)
bool PlatformLoadBitmap(frame::OffscreenBitmap&, int32_t) { return false; }
ScrubberKeys PlatformKeys() { return ScrubberKeys{false, false, false}; }
void PlatformText(frame::OffscreenBitmap&, const char*, const char*) {}
#endif

}  // namespace quadwarp
