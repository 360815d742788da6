// TIFF, uncompressed: a header ("II" or "MM", 42, offset of the first directory), a directory of
// 12-byte entries (tag, type, count, value or offset), and the image in strips. Read: 8 bits a
// sample, grey (photometric 0 or 1), RGB, and RGB with one extra (alpha) sample, chunky, any strip
// layout. Written: one strip, little-endian, grey for depth 40, RGB, or RGB and alpha for 32.
#include <algorithm>
#include <cstring>

#include "platform/movie/StillFormats.h"

namespace {

enum : UInt16 {
  kTagWidth = 256,
  kTagHeight = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagStripOffsets = 273,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagPlanarConfig = 284,
  kTagExtraSamples = 338,
};
enum : UInt16 { kTypeShort = 3, kTypeLong = 4 };
constexpr UInt32 kEntrySize = 12;
constexpr UInt32 kMaxEntries = 4096;

class Bytes {
 public:
  Bytes(const UInt8* p, size_t n, bool big) : mP(p), mN(n), mBig(big) {}
  bool Has(UInt64 at, UInt64 n) const { return at <= mN && n <= mN - at; }
  UInt16 U16(size_t at) const {
    return mBig ? UInt16((mP[at] << 8) | mP[at + 1]) : UInt16(mP[at] | (mP[at + 1] << 8));
  }
  UInt32 U32(size_t at) const {
    return mBig ? (UInt32(U16(at)) << 16) | U16(at + 2) : U16(at) | (UInt32(U16(at + 2)) << 16);
  }
  const UInt8* At(size_t at) const { return mP + at; }
  size_t Size() const { return mN; }

 private:
  const UInt8* mP;
  size_t mN;
  bool mBig;
};

bool Sniff(const UInt8* p, size_t n) {
  return n >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                    (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42));
}

struct Entry {
  UInt16 type = 0;
  UInt32 count = 0;
  size_t valueAt = 0;  // where the values are: in the entry or at its offset
};

// Value i of an entry of shorts or longs.
bool Value(const Bytes& b, const Entry& e, UInt32 i, UInt32& v) {
  if (i >= e.count) return false;
  if (e.type == kTypeShort) {
    v = b.U16(e.valueAt + 2 * i);
    return true;
  }
  if (e.type == kTypeLong) {
    v = b.U32(e.valueAt + 4 * i);
    return true;
  }
  return false;
}

bool Read(const UInt8* p, size_t size, StillImage& out, ErrorText& why) {
  if (!Sniff(p, size) || size < 8) {
    why = ErrorText("TIFF: {} bytes, no TIFF header", size);
    return false;
  }
  Bytes b(p, size, p[0] == 'M');
  UInt32 ifd = b.U32(4);
  if (!b.Has(ifd, 2)) {
    why = ErrorText("TIFF: directory at offset {}, past the end of {} bytes", ifd, size);
    return false;
  }
  UInt32 count = b.U16(ifd);
  if (count > kMaxEntries || !b.Has(UInt64(ifd) + 2, UInt64(count) * kEntrySize)) {
    why = ErrorText("TIFF: directory of {} entries at offset {}, past the end of {} bytes", count,
                    ifd, size);
    return false;
  }
  Entry tags[kTagExtraSamples + 1 - kTagWidth];
  for (UInt32 i = 0; i < count; ++i) {
    size_t at = ifd + 2 + i * kEntrySize;
    UInt16 tag = b.U16(at);
    if (tag < kTagWidth || tag > kTagExtraSamples) continue;
    Entry e;
    e.type = b.U16(at + 2);
    e.count = b.U32(at + 4);
    UInt64 bytes = UInt64(e.count) * (e.type == kTypeShort ? 2 : e.type == kTypeLong ? 4 : 1);
    e.valueAt = at + 8;
    if (bytes > 4) {
      e.valueAt = b.U32(at + 8);
      if (!b.Has(e.valueAt, bytes)) {
        why = ErrorText("TIFF: tag {} has {} values at offset {}, past the end of {} bytes", tag,
                        e.count, e.valueAt, size);
        return false;
      }
    }
    tags[tag - kTagWidth] = e;
  }
  auto get = [&](UInt16 tag, UInt32 fallback, UInt32 i = 0) {
    UInt32 v = fallback;
    Value(b, tags[tag - kTagWidth], i, v);
    return v;
  };
  UInt32 width = get(kTagWidth, 0), height = get(kTagHeight, 0);
  UInt32 spp = get(kTagSamplesPerPixel, 1), compression = get(kTagCompression, 1);
  UInt32 photometric = get(kTagPhotometric, 1), planar = get(kTagPlanarConfig, 1);
  if (compression != 1) {
    why = ErrorText("TIFF: compression {}, only uncompressed (1) read", compression);
    return false;
  }
  if (spp != 1 && spp != 3 && spp != 4) {
    why = ErrorText("TIFF: {} samples a pixel, 1, 3 or 4 allowed", spp);
    return false;
  }
  for (UInt32 i = 0; i < spp; ++i)
    if (get(kTagBitsPerSample, 1, i) != 8) {
      why = ErrorText("TIFF: {} bits a sample, only 8 read", get(kTagBitsPerSample, 1, i));
      return false;
    }
  if (planar != 1) {
    why = ErrorText("TIFF: planar configuration {}, only chunky (1) read", planar);
    return false;
  }
  if ((spp == 1 && photometric > 1) || (spp > 1 && photometric != 2)) {
    why = ErrorText("TIFF: photometric interpretation {} with {} samples, not read", photometric,
                    spp);
    return false;
  }
  if (width > UInt32(kMaxStillSide) || height > UInt32(kMaxStillSide)) width = 0;
  if (!out.Allocate(SInt32(width), SInt32(height),
                    SInt16(spp == 1   ? 40
                           : spp == 4 ? 32
                                      : 24),
                    "TIFF", why))
    return false;
  const Entry& offsets = tags[kTagStripOffsets - kTagWidth];
  const Entry& counts = tags[kTagStripByteCounts - kTagWidth];
  UInt32 rowsPerStrip = std::min(get(kTagRowsPerStrip, height), height);
  if (rowsPerStrip == 0) rowsPerStrip = height;
  UInt32 strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  if (offsets.count < strips) {
    why = ErrorText("TIFF: {} strip offsets, {} strips needed", offsets.count, strips);
    return false;
  }
  const size_t rowBytes = size_t(width) * spp;
  for (UInt32 s = 0; s < strips; ++s) {
    UInt32 at = 0, n = UInt32(rowBytes * rowsPerStrip);
    Value(b, offsets, s, at);
    if (counts.count > s) Value(b, counts, s, n);
    UInt32 rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
    if (UInt64(n) < UInt64(rowBytes) * rows || !b.Has(at, UInt64(rowBytes) * rows)) {
      why = ErrorText("TIFF: strip {} of {} bytes at offset {}, {} rows of {} bytes needed in {}",
                      s + 1, n, at, rows, rowBytes, size);
      return false;
    }
    for (UInt32 r = 0; r < rows; ++r) {
      const UInt8* src = b.At(at + r * rowBytes);
      UInt8* dst = out.Row(SInt32(s * rowsPerStrip + r));
      for (UInt32 x = 0; x < width; ++x) {
        const UInt8* px = src + x * spp;
        if (spp == 1) {
          dst[x] = photometric == 0 ? px[0] : UInt8(255 - px[0]);
        } else {
          dst[4 * x] = spp == 4 ? px[3] : 0xFF;
          std::memcpy(dst + 4 * x + 1, px, 3);
        }
      }
    }
  }
  return true;
}

void Put16(std::vector<UInt8>& o, UInt16 v) {
  o.push_back(UInt8(v));
  o.push_back(UInt8(v >> 8));
}
void Put32(std::vector<UInt8>& o, UInt32 v) {
  Put16(o, UInt16(v));
  Put16(o, UInt16(v >> 16));
}

bool Write(const StillImage& im, std::vector<UInt8>& o, ErrorText&) {
  const UInt32 spp = im.depth == 40 ? 1 : im.depth == 32 ? 4 : 3;
  const UInt32 rowBytes = UInt32(im.width) * spp, dataBytes = rowBytes * UInt32(im.height);
  struct Tag {
    UInt16 tag, type;
    UInt32 count, value;
  };
  std::vector<Tag> tags = {{kTagWidth, kTypeLong, 1, UInt32(im.width)},
                           {kTagHeight, kTypeLong, 1, UInt32(im.height)},
                           {kTagBitsPerSample, kTypeShort, spp, 8},
                           {kTagCompression, kTypeShort, 1, 1},
                           {kTagPhotometric, kTypeShort, 1, spp == 1 ? 1u : 2u},
                           {kTagStripOffsets, kTypeLong, 1, 0},
                           {kTagSamplesPerPixel, kTypeShort, 1, spp},
                           {kTagRowsPerStrip, kTypeLong, 1, UInt32(im.height)},
                           {kTagStripByteCounts, kTypeLong, 1, dataBytes},
                           {kTagPlanarConfig, kTypeShort, 1, 1}};
  if (spp == 4) tags.push_back({kTagExtraSamples, kTypeShort, 1, 2});  // unassociated alpha
  // Header, the bits-per-sample values (when they do not fit the entry), the directory, the data.
  const UInt32 bitsAt = 8, ifdAt = bitsAt + (spp > 2 ? 2 * spp : 0);
  const UInt32 dataAt = ifdAt + 2 + UInt32(tags.size()) * kEntrySize + 4;
  o.clear();
  o.push_back('I');
  o.push_back('I');
  Put16(o, 42);
  Put32(o, ifdAt);
  if (spp > 2)
    for (UInt32 i = 0; i < spp; ++i) Put16(o, 8);
  Put16(o, UInt16(tags.size()));
  for (const Tag& t : tags) {
    Put16(o, t.tag);
    Put16(o, t.type);
    Put32(o, t.count);
    UInt32 v = t.tag == kTagStripOffsets ? dataAt : t.value;
    if (t.tag == kTagBitsPerSample && spp > 2) {
      Put32(o, bitsAt);
    } else if (t.type == kTypeShort) {
      Put16(o, UInt16(v));
      Put16(o, spp == 2 && t.tag == kTagBitsPerSample ? 8 : 0);
    } else {
      Put32(o, v);
    }
  }
  Put32(o, 0);  // no next directory
  for (SInt32 y = 0; y < im.height; ++y) {
    const UInt8* s = im.Row(y);
    for (SInt32 x = 0; x < im.width; ++x) {
      if (spp == 1) {
        o.push_back(UInt8(255 - s[x]));
      } else {
        o.insert(o.end(), s + 4 * x + 1, s + 4 * x + 4);
        if (spp == 4) o.push_back(s[4 * x]);
      }
    }
  }
  return true;
}

}  // namespace

const StillFormat kTiffStill = {
    0x54494646 /* 'TIFF' */, "TIFF", 0x74696666 /* 'tiff' */, "image/tiff", Sniff, Read, Write};
