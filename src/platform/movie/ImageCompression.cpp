#include "platform/movie/ImageCompression.h"

#include <cstring>
#include <vector>

#include "platform/toolbox/MacMemory.h"

namespace {

constexpr OSType kOurVendor = 0x7673746C;  // 'vstl'
constexpr SInt64 kMaxDataBytes = 0x7FFFFFFF;

struct Codec {
  CodecType type;
  const char* name;
};
constexpr Codec kCodecs[] = {{kRawCodecType, "None"}, {kAnimationCodecType, "Animation"}};

const Codec* FindCodec(CodecType type) {
  for (const Codec& c : kCodecs)
    if (c.type == type) return &c;
  return nullptr;
}

bool DepthSupported(SInt16 depth) { return depth == 24 || depth == 32; }
SInt16 EffectiveDepth(SInt16 depth) { return depth == 0 ? 32 : depth; }

// Worst case per line of the Animation codec: the skip byte, a literal code per 127 pixels, the
// pixels, the end-of-line code; per frame: the chunk size, the header with its line range and the
// final zero skip byte.
SInt64 MaxBytes(CodecType type, SInt64 width, SInt64 height, SInt64 bytesPerPixel) {
  if (type == kRawCodecType) return width * height * bytesPerPixel;
  SInt64 line = 1 + (width + 126) / 127 + width * bytesPerPixel + 1;
  return 4 + 2 + 8 + line * height + 1;
}

// The pixels of r (inside src's bounds) as 32-bit ARGB, read through CopyBits so that every source
// format converts by the Toolbox's own rules. The scratch world is made current for the copy: its
// colours are black on white, so the copy does not colourise.
OSErr ReadARGB(PixMapHandle src, const Rect& r, std::vector<UInt8>& out, SInt32& rowBytes) {
  GWorldPtr world = nullptr;
  OSErr err = QTNewGWorld(&world, k32ARGBPixelFormat, &r, nullptr, nullptr, 0);
  if (err != noErr || world == nullptr) return err != noErr ? err : OSErr(memFullErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  CopyBits(reinterpret_cast<const BitMap*>(*src), reinterpret_cast<const BitMap*>(*pm), &r, &r,
           srcCopy, nullptr);
  err = QDError();
  SetGWorld(savedPort, savedDevice);
  if (err == noErr) {
    rowBytes = SInt32(QTGetPixMapHandleRowBytes(pm));
    size_t bytes = size_t(rowBytes) * size_t(r.bottom - r.top);
    out.assign(reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)),
               reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + bytes);
  }
  DisposeGWorld(world);
  return err;
}

class Writer {
 public:
  explicit Writer(UInt8* p) : mStart(p), mP(p) {}
  void Byte(UInt8 b) { *mP++ = b; }
  void Be16(UInt16 v) {
    Byte(UInt8(v >> 8));
    Byte(UInt8(v));
  }
  void Be32(UInt32 v) {
    Be16(UInt16(v >> 16));
    Be16(UInt16(v));
  }
  // An ARGB pixel at 32 bits, its RGB at 24.
  void Pixel(const UInt8* argb, SInt32 bytesPerPixel) {
    std::memcpy(mP, argb + (4 - bytesPerPixel), size_t(bytesPerPixel));
    mP += bytesPerPixel;
  }
  UInt8* At() const { return mP; }
  SInt64 Size() const { return mP - mStart; }

 private:
  UInt8* mStart;
  UInt8* mP;
};

bool SamePixel(const UInt8* a, const UInt8* b, SInt32 bytesPerPixel) {
  return std::memcmp(a + (4 - bytesPerPixel), b + (4 - bytesPerPixel), size_t(bytesPerPixel)) == 0;
}

// Animation codec, key frame: every line from line 0, no skips. A run of two or more equal pixels
// is a repeat code (-2 .. -128; -1 ends the line), anything else goes out literally in groups of at
// most 127 pixels.
SInt64 EncodeAnimation(const std::vector<UInt8>& argb, SInt32 rowBytes, SInt32 width, SInt32 height,
                       SInt32 bytesPerPixel, UInt8* data) {
  Writer w(data);
  w.Be32(0);  // chunk size, patched below
  w.Be16(0x0008);
  w.Be16(0);
  w.Be16(0);
  w.Be16(UInt16(height));
  w.Be16(0);
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* row = argb.data() + size_t(y) * size_t(rowBytes);
    w.Byte(1);  // skip code: no pixels skipped
    SInt32 x = 0;
    while (x < width) {
      SInt32 run = 1;
      while (x + run < width && run < 128 &&
             SamePixel(row + 4 * x, row + 4 * (x + run), bytesPerPixel))
        ++run;
      if (run >= 2) {
        w.Byte(UInt8(-run));
        w.Pixel(row + 4 * x, bytesPerPixel);
        x += run;
        continue;
      }
      // Literal pixels until the next pair of equal ones.
      SInt32 n = 1;
      while (x + n < width && n < 127 &&
             !(x + n + 1 < width &&
               SamePixel(row + 4 * (x + n), row + 4 * (x + n + 1), bytesPerPixel)))
        ++n;
      w.Byte(UInt8(n));
      for (SInt32 i = 0; i < n; ++i) w.Pixel(row + 4 * (x + i), bytesPerPixel);
      x += n;
    }
    w.Byte(0xFF);  // end of line
  }
  w.Byte(0);  // end of frame
  SInt64 size = w.Size();
  data[0] = UInt8(size >> 24);
  data[1] = UInt8(size >> 16);
  data[2] = UInt8(size >> 8);
  data[3] = UInt8(size);
  return size;
}

SInt64 EncodeRaw(const std::vector<UInt8>& argb, SInt32 rowBytes, SInt32 width, SInt32 height,
                 SInt32 bytesPerPixel, UInt8* data) {
  Writer w(data);
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* row = argb.data() + size_t(y) * size_t(rowBytes);
    for (SInt32 x = 0; x < width; ++x) w.Pixel(row + 4 * x, bytesPerPixel);
  }
  return w.Size();
}

bool ClipToBounds(PixMapHandle src, const Rect& in, Rect& out) {
  const Rect& b = (**src).bounds;
  out.top = in.top > b.top ? in.top : b.top;
  out.left = in.left > b.left ? in.left : b.left;
  out.bottom = in.bottom < b.bottom ? in.bottom : b.bottom;
  out.right = in.right < b.right ? in.right : b.right;
  return out.right > out.left && out.bottom > out.top;
}

void SetName(unsigned char* dst, size_t capacity, const char* name) {
  size_t n = std::strlen(name);
  if (n > capacity - 1) n = capacity - 1;
  dst[0] = UInt8(n);
  std::memcpy(dst + 1, name, n);
}

}  // namespace

OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth,
                            CodecQ quality, CodecType cType, CompressorComponent codec,
                            SInt32* size) {
  (void)quality;
  (void)codec;
  if (size) *size = 0;
  if (src == nullptr || *src == nullptr || srcRect == nullptr || size == nullptr) return paramErr;
  if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return paramErr;
  SInt16 depth = EffectiveDepth(colorDepth);
  if (FindCodec(cType) == nullptr || !DepthSupported(depth)) return noCodecErr;
  SInt64 bytes = MaxBytes(cType, SInt64(srcRect->right) - srcRect->left,
                          SInt64(srcRect->bottom) - srcRect->top, depth / 8);
  if (bytes > kMaxDataBytes) return paramErr;
  *size = SInt32(bytes);
  return noErr;
}

OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data) {
  return CompressImageAtDepth(src, srcRect, 32, quality, cType, desc, data);
}

OSErr CompressImageAtDepth(PixMapHandle src, const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                           CodecType cType, ImageDescriptionHandle desc, Ptr data) {
  if (src == nullptr || *src == nullptr || srcRect == nullptr || desc == nullptr || data == nullptr)
    return paramErr;
  const Codec* codec = FindCodec(cType);
  SInt16 depth = EffectiveDepth(colorDepth);
  if (codec == nullptr || !DepthSupported(depth)) return noCodecErr;
  if ((**src).baseAddr == nullptr || (**src).baseAddr == Ptr(-1))
    return paramErr;  // released or a window
  Rect r;
  if (!ClipToBounds(src, *srcRect, r)) return paramErr;
  SInt32 width = SInt32(r.right) - r.left, height = SInt32(r.bottom) - r.top;
  if (MaxBytes(cType, width, height, depth / 8) > kMaxDataBytes) return paramErr;

  std::vector<UInt8> argb;
  SInt32 rowBytes = 0;
  OSErr err = ReadARGB(src, r, argb, rowBytes);
  if (err != noErr) return err;

  UInt8* out = reinterpret_cast<UInt8*>(data);
  SInt64 size = cType == kAnimationCodecType
                    ? EncodeAnimation(argb, rowBytes, width, height, depth / 8, out)
                    : EncodeRaw(argb, rowBytes, width, height, depth / 8, out);

  SetHandleSize(reinterpret_cast<Handle>(desc), sizeof(ImageDescription));
  if (MemError() != noErr) return memFullErr;
  ImageDescription& d = **desc;
  std::memset(&d, 0, sizeof d);
  d.idSize = SInt32(sizeof(ImageDescription));
  d.cType = cType;
  d.vendor = SInt32(kOurVendor);
  d.spatialQuality = quality;
  d.width = SInt16(width);
  d.height = SInt16(height);
  d.hRes = (**src).hRes;
  d.vRes = (**src).vRes;
  d.dataSize = SInt32(size);
  d.frameCount = 1;
  SetName(d.name, sizeof d.name, codec->name);
  d.depth = depth;
  d.clutID = -1;
  return noErr;
}

bool GetCodecName(CodecType cType, Str255 name) {
  const Codec* codec = FindCodec(cType);
  if (codec == nullptr) return false;
  SetName(name, 256, codec->name);
  return true;
}
