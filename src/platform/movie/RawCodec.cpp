// The uncompressed codec ('raw '): rows of stored pixels, top to bottom, each padded to an even
// number of bytes. Readers also take rows without the padding, as some writers store them.
#include <cstring>

#include "platform/movie/Codecs.h"

namespace {

bool DepthOK(SInt16 depth) { return depth == 24 || depth == 32 || depth == 40; }
SInt64 StoredBytesPerPixel(SInt16 depth) { return depth == 40 ? 1 : depth / 8; }
SInt64 RowBytes(SInt64 width, SInt16 depth) {
  return (width * StoredBytesPerPixel(depth) + 1) & ~SInt64(1);
}

SInt64 MaxBytes(SInt64 width, SInt64 height, SInt16 depth) {
  return RowBytes(width, depth) * height;
}

SInt64 Encode(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ, UInt8* out,
              bool* difference) {
  if (difference) *difference = false;
  const SInt64 stored = StoredBytesPerPixel(f.depth), row = RowBytes(f.width, f.depth);
  for (SInt32 y = 0; y < f.height; ++y) {
    const UInt8* src = f.pixels + size_t(y) * f.rowBytes;
    UInt8* dst = out + size_t(y) * size_t(row);
    if (f.depth == 40) {
      std::memcpy(dst, src, size_t(f.width));
    } else {
      for (SInt32 x = 0; x < f.width; ++x)
        std::memcpy(dst + x * stored, src + 4 * x + (4 - stored), size_t(stored));
    }
    if (row > f.width * stored) dst[row - 1] = 0;
  }
  return row * f.height;
}

bool Decode(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  const SInt64 stored = StoredBytesPerPixel(f.depth);
  SInt64 row = RowBytes(f.width, f.depth);
  const SInt64 tight = f.width * stored;
  if (SInt64(size) < row * f.height && SInt64(size) >= tight * f.height) row = tight;
  if (SInt64(size) < row * f.height) {
    why = ErrorText("None: {} bytes of pixels, {} needed for {} x {} at depth {}", size,
                    row * f.height, f.width, f.height, f.depth);
    return false;
  }
  for (SInt32 y = 0; y < f.height; ++y) {
    const UInt8* src = data + size_t(y) * size_t(row);
    UInt8* dst = f.pixels + size_t(y) * f.rowBytes;
    if (f.depth == 40) {
      std::memcpy(dst, src, size_t(f.width));
    } else if (f.depth == 32) {
      std::memcpy(dst, src, size_t(f.width) * 4);
    } else {
      for (SInt32 x = 0; x < f.width; ++x) {
        dst[4 * x] = 0xFF;
        std::memcpy(dst + 4 * x + 1, src + 3 * x, 3);
      }
    }
  }
  return true;
}

}  // namespace

const CodecInfo kRawCodec = {kRawCodecType, "None", DepthOK, MaxBytes, Encode, Decode};

// 'BGRA': the pixels of a 'BGRA' pixel map as they lie in memory, rows of width x 4 bytes.
namespace {

bool BgraDepthOK(SInt16 depth) { return depth == 32; }
SInt64 BgraMaxBytes(SInt64 width, SInt64 height, SInt16) { return width * 4 * height; }

// B, G, R, A and A, R, G, B are each other's byte reversal.
void ReverseRow(const UInt8* src, UInt8* dst, SInt32 width) {
  for (SInt32 x = 0; x < width; ++x) {
    const UInt8* s = src + 4 * x;
    UInt8* d = dst + 4 * x;
    const UInt8 b0 = s[0], b1 = s[1], b2 = s[2], b3 = s[3];
    d[0] = b3;
    d[1] = b2;
    d[2] = b1;
    d[3] = b0;
  }
}

SInt64 BgraEncode(const ConstCodecFrame& f, const ConstCodecFrame*, CodecQ, UInt8* out,
                  bool* difference) {
  if (difference) *difference = false;
  for (SInt32 y = 0; y < f.height; ++y)
    ReverseRow(f.pixels + size_t(y) * f.rowBytes, out + size_t(y) * size_t(f.width) * 4, f.width);
  return SInt64(f.width) * 4 * f.height;
}

bool BgraDecode(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  const SInt64 row = SInt64(f.width) * 4;
  if (SInt64(size) < row * f.height) {
    why = ErrorText("BGRA: {} bytes of pixels, {} needed for {} x {}", size, row * f.height,
                    f.width, f.height);
    return false;
  }
  for (SInt32 y = 0; y < f.height; ++y)
    ReverseRow(data + size_t(y) * size_t(row), f.pixels + size_t(y) * f.rowBytes, f.width);
  return true;
}

}  // namespace

const CodecInfo kBgraPixelCodec = {k32BGRAPixelFormat, "BGRA",     BgraDepthOK,
                                   BgraMaxBytes,       BgraEncode, BgraDecode};
