// BMP: a 14-byte file header ("BM", file size, data offset), an information header of 12 (core),
// 40, 52, 56, 108 or 124 bytes, a palette for 1, 4 and 8 bits, then rows of 4-byte multiples,
// bottom-up unless the height is negative. All fields little-endian. Read: 1, 4, 8 (palette), 24
// and 32 bits, uncompressed or 32-bit bit fields. Written: 8-bit grey palette (depth 40), 24 bits,
// and 32 bits with an alpha mask (a 108-byte header) for depth 32.
#include <cstring>

#include "platform/movie/StillFormats.h"

namespace {

constexpr UInt32 kFileHeaderSize = 14;
constexpr UInt32 kFileDataOffset = 10;  // 32-bit offset of the pixel rows
constexpr UInt32 kCoreHeaderSize = 12;
constexpr UInt32 kInfoHeaderSize = 40;
constexpr UInt32 kV4HeaderSize = 108;
constexpr UInt32 kInfoWidth = 4;         // 32-bit signed (16-bit in a core header)
constexpr UInt32 kInfoHeight = 8;        // 32-bit signed; negative: rows top-down
constexpr UInt32 kInfoBitCount = 14;     // 16-bit
constexpr UInt32 kInfoCompression = 16;  // 0 none, 3 bit fields
constexpr UInt32 kInfoColorsUsed = 32;
constexpr UInt32 kInfoMasks = 40;  // red, green, blue, alpha masks (bit fields or a v4+ header)
constexpr UInt32 kBiRGB = 0, kBiBitfields = 3;

UInt16 Le16(const UInt8* p) { return UInt16(p[0] | (p[1] << 8)); }
UInt32 Le32(const UInt8* p) {
  return UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24);
}
void Put16(std::vector<UInt8>& o, UInt16 v) {
  o.push_back(UInt8(v));
  o.push_back(UInt8(v >> 8));
}
void Put32(std::vector<UInt8>& o, UInt32 v) {
  Put16(o, UInt16(v));
  Put16(o, UInt16(v >> 16));
}

bool Sniff(const UInt8* p, size_t n) { return n >= 2 && p[0] == 'B' && p[1] == 'M'; }

int Shift(UInt32 mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

bool Read(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  if (size < kFileHeaderSize + kCoreHeaderSize || !Sniff(p, size)) {
    why = ErrorText("BMP: {} bytes, no BMP header", size);
    return false;
  }
  const UInt8* info = p + kFileHeaderSize;
  UInt32 infoSize = Le32(info);
  if (infoSize != kCoreHeaderSize && (infoSize < kInfoHeaderSize || infoSize > 124)) {
    why = ErrorText("BMP: information header of {} bytes, 12 or 40 to 124 allowed", infoSize);
    return false;
  }
  if (kFileHeaderSize + infoSize > size) {
    why = ErrorText("BMP: information header of {} bytes, {} there", infoSize,
                    size - kFileHeaderSize);
    return false;
  }
  const bool core = infoSize == kCoreHeaderSize;
  SInt64 width = core ? Le16(info + 4) : SInt32(Le32(info + kInfoWidth));
  SInt64 height = core ? Le16(info + 6) : SInt32(Le32(info + kInfoHeight));
  UInt16 bits = core ? Le16(info + 10) : Le16(info + kInfoBitCount);
  UInt32 compression = core ? kBiRGB : Le32(info + kInfoCompression);
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    why = ErrorText("BMP: {} bits a pixel, 1, 4, 8, 24 or 32 allowed", bits);
    return false;
  }
  if (!(compression == kBiRGB || (compression == kBiBitfields && bits == 32))) {
    why = ErrorText("BMP: compression {} at {} bits, only uncompressed read", compression, bits);
    return false;
  }
  UInt32 masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  bool haveAlphaMask = false;
  if (compression == kBiBitfields || infoSize >= kV4HeaderSize) {
    size_t at = kFileHeaderSize + kInfoHeaderSize;
    size_t count = infoSize >= 56 ? 4 : 3;
    if (infoSize == kInfoHeaderSize) at = kFileHeaderSize + kInfoHeaderSize;  // masks follow
    if (at + 4 * count > size) {
      why = ErrorText("BMP: bit field masks past the end of {} bytes", size);
      return false;
    }
    if (compression == kBiBitfields)
      for (size_t i = 0; i < count; ++i) masks[i] = Le32(p + at + 4 * i);
    if (infoSize >= 56) {
      masks[3] = Le32(p + at + 12);
      haveAlphaMask = masks[3] != 0;
    }
    for (size_t i = 0; i < 3; ++i)
      if (masks[i] == 0 || (masks[i] >> Shift(masks[i])) != 0xFF) {
        why = ErrorText("BMP: colour mask {}, only 8-bit channels read", HexText(masks[i], 8));
        return false;
      }
  }
  // Palette: 4 bytes an entry (3 in a core header), right after the information header.
  UInt32 entries = 0;
  size_t paletteAt = kFileHeaderSize + infoSize +
                     (compression == kBiBitfields && infoSize == kInfoHeaderSize ? 12 : 0);
  size_t entrySize = core ? 3 : 4;
  if (bits <= 8) {
    entries = core ? 0 : Le32(info + kInfoColorsUsed);
    if (entries == 0 || entries > (1u << bits)) entries = 1u << bits;
    if (paletteAt + entries * entrySize > size) {
      why = ErrorText("BMP: palette of {} entries past the end of {} bytes", entries, size);
      return false;
    }
  }
  bool grey = bits <= 8;
  for (UInt32 i = 0; i < entries && grey; ++i) {
    const UInt8* e = p + paletteAt + i * entrySize;
    grey = e[0] == e[1] && e[1] == e[2];
  }
  if (!out.Allocate(SInt32(width > 0x7FFFFFFF ? 0 : width),
                    SInt32(height > 0x7FFFFFFF ? 0 : height),
                    SInt16(grey ? 40 : (bits == 32 ? 32 : 24)), "BMP", why))
    return false;
  UInt64 stride = (UInt64(width) * bits + 31) / 32 * 4;
  UInt32 dataAt = Le32(p + kFileDataOffset);
  if (dataAt > size || stride * UInt64(height) > size - dataAt) {
    why = ErrorText("BMP: {} rows of {} bytes at offset {}, {} bytes in the file", height, stride,
                    dataAt, size);
    return false;
  }
  bool anyAlpha = false;
  for (SInt32 y = 0; y < out.height; ++y) {
    const UInt8* row = p + dataAt + stride * UInt64(topDown ? y : out.height - 1 - y);
    UInt8* dst = out.Row(y);
    for (SInt32 x = 0; x < out.width; ++x) {
      if (bits <= 8) {
        UInt32 index =
            bits == 8 ? row[x]
                      : (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
        const UInt8* e = p + paletteAt + (index < entries ? index : 0) * entrySize;
        if (grey) {
          dst[x] = UInt8(255 - e[0]);
        } else {
          dst[4 * x] = 0xFF;
          dst[4 * x + 1] = e[2];
          dst[4 * x + 2] = e[1];
          dst[4 * x + 3] = e[0];
        }
      } else if (bits == 24) {
        const UInt8* s = row + 3 * x;
        dst[4 * x] = 0xFF;
        dst[4 * x + 1] = s[2];
        dst[4 * x + 2] = s[1];
        dst[4 * x + 3] = s[0];
      } else {
        UInt32 v = Le32(row + 4 * x);
        dst[4 * x + 1] = UInt8(v >> Shift(masks[0]));
        dst[4 * x + 2] = UInt8(v >> Shift(masks[1]));
        dst[4 * x + 3] = UInt8(v >> Shift(masks[2]));
        dst[4 * x] = haveAlphaMask ? UInt8((v & masks[3]) >> Shift(masks[3])) : UInt8(v >> 24);
        anyAlpha = anyAlpha || dst[4 * x] != 0;
      }
    }
  }
  if (bits == 32 && !haveAlphaMask && !anyAlpha) {  // a fourth byte of zeros is padding
    out.depth = 24;
    for (SInt32 y = 0; y < out.height; ++y)
      for (SInt32 x = 0; x < out.width; ++x) out.Row(y)[4 * x] = 0xFF;
  } else if (bits == 32 && !haveAlphaMask) {
    out.depth = 32;
  } else if (bits == 32) {
    out.depth = 32;
  }
  return true;
}

bool Write(const StillImage& im, std::vector<UInt8>& o, ErrorText&) {
  const bool grey = im.depth == 40, alpha = im.depth == 32;
  const UInt32 bits = grey ? 8 : alpha ? 32 : 24;
  const UInt32 header = alpha ? kV4HeaderSize : kInfoHeaderSize;
  const UInt32 palette = grey ? 256 * 4 : 0;
  const UInt32 stride = (UInt32(im.width) * bits + 31) / 32 * 4;
  const UInt32 dataAt = kFileHeaderSize + header + palette;
  o.clear();
  o.push_back('B');
  o.push_back('M');
  Put32(o, dataAt + stride * UInt32(im.height));
  Put32(o, 0);
  Put32(o, dataAt);
  Put32(o, header);
  Put32(o, UInt32(im.width));
  Put32(o, UInt32(im.height));  // bottom-up
  Put16(o, 1);
  Put16(o, UInt16(bits));
  Put32(o, alpha ? kBiBitfields : kBiRGB);
  Put32(o, stride * UInt32(im.height));
  Put32(o, 2835);  // 72 dpi in pixels a metre
  Put32(o, 2835);
  Put32(o, grey ? 256 : 0);
  Put32(o, 0);
  if (alpha) {
    Put32(o, 0x00FF0000);
    Put32(o, 0x0000FF00);
    Put32(o, 0x000000FF);
    Put32(o, 0xFF000000);
    Put32(o, 0x73524742);           // 'sRGB'
    o.insert(o.end(), 36 + 12, 0);  // end points and gammas
  }
  for (UInt32 i = 0; i < palette / 4; ++i) {
    o.push_back(UInt8(i));
    o.push_back(UInt8(i));
    o.push_back(UInt8(i));
    o.push_back(0);
  }
  std::vector<UInt8> row(stride, 0);
  for (SInt32 y = im.height - 1; y >= 0; --y) {
    const UInt8* s = im.Row(y);
    for (SInt32 x = 0; x < im.width; ++x) {
      if (grey) {
        row[size_t(x)] = UInt8(255 - s[x]);
      } else {
        UInt8* d = &row[size_t(x) * (bits / 8)];
        d[0] = s[4 * x + 3];
        d[1] = s[4 * x + 2];
        d[2] = s[4 * x + 1];
        if (alpha) d[3] = s[4 * x];
      }
    }
    o.insert(o.end(), row.begin(), row.end());
  }
  return true;
}

}  // namespace

const StillFormat kBmpStill = {
    0x424D5066 /* 'BMPf' */, "BMP", 0x626D7020 /* 'bmp ' */, "image/bmp", Sniff, Read, Write};
