// The Animation codec ('rle '): per-line run lengths of whole pixels.
//
//   frame  := size32 header16 [startLine16 0 lineCount16 0]  line*  0
//   line   := skip8 code*  0xFF          skip8 - 1 pixels are left as they were
//   code   := 0 skip8                    skip8 - 1 more pixels left as they were
//           | n (1 .. 127) pixel*n       n literal pixels
//           | -n (-2 .. -128) pixel      one pixel repeated n times
//
// Header bit 0x0008 says that the line range follows; without it every line is there. A frame of
// fewer than 8 bytes changes nothing. A key frame covers every line without skips; a difference
// frame covers the changed lines only and skips the pixels equal to the previous frame's.
#include <cstring>

#include "platform/movie/Codecs.h"
#include "platform/toolbox/Endian.h"

namespace {

constexpr UInt16 kHasLineRange = 0x0008;
constexpr size_t kHeaderBytes = 14;   // size, header, start line, 0, line count, 0
constexpr size_t kNoChangeBytes = 6;  // size and a header without lines
constexpr SInt32 kMaxSkip = 254;      // a skip byte of 255 skips 254 pixels
constexpr SInt32 kMaxLiteral = 127;
constexpr SInt32 kMaxRepeat = 128;

bool DepthOK(SInt16 depth) { return depth == 24 || depth == 32; }

// Worst case per line: the skip byte, a literal code per 127 pixels, the pixels, the end-of-line
// code; per frame: the header with its line range and the final zero. Skips never cost more than
// the pixels they leave out (two bytes against at least three).
SInt64 MaxBytes(SInt64 width, SInt64 height, SInt16 depth) {
  SInt64 line = 1 + (width + kMaxLiteral - 1) / kMaxLiteral + width * (depth / 8) + 1;
  return SInt64(kHeaderBytes) + line * height + 1;
}

// Pixels compare and go out by their stored bytes: R, G, B at 24 bits, A, R, G, B at 32.
struct PixelRow {
  const UInt8* argb;
  SInt32 bpp;
  const UInt8* At(SInt32 x) const { return argb + 4 * x + (4 - bpp); }
  bool Same(SInt32 a, SInt32 b) const { return std::memcmp(At(a), At(b), size_t(bpp)) == 0; }
};

class Out {
 public:
  explicit Out(UInt8* p) : mStart(p), mP(p) {}
  void Byte(UInt8 b) { *mP++ = b; }
  void Be16(UInt16 v) {
    WriteBE16(mP, v);
    mP += 2;
  }
  void Bytes(const UInt8* p, SInt32 n) {
    std::memcpy(mP, p, size_t(n));
    mP += n;
  }
  SInt64 Size() const { return mP - mStart; }
  UInt8* Start() const { return mStart; }

 private:
  UInt8* mStart;
  UInt8* mP;
};

// Pixels [x, end) of a row as repeat and literal codes.
void EncodeSpan(Out& o, const PixelRow& row, SInt32 x, SInt32 end) {
  while (x < end) {
    SInt32 run = 1;
    while (x + run < end && run < kMaxRepeat && row.Same(x, x + run)) ++run;
    if (run >= 2) {
      o.Byte(UInt8(-run));
      o.Bytes(row.At(x), row.bpp);
      x += run;
      continue;
    }
    // Literal pixels until the next pair of equal ones.
    SInt32 n = 1;
    while (x + n < end && n < kMaxLiteral && !(x + n + 1 < end && row.Same(x + n, x + n + 1))) ++n;
    o.Byte(UInt8(n));
    for (SInt32 i = 0; i < n; ++i) o.Bytes(row.At(x + i), row.bpp);
    x += n;
  }
}

// Pixels of row equal to prev's from x on (0 without a previous frame).
SInt32 UnchangedRun(const PixelRow& row, const PixelRow* prev, SInt32 x, SInt32 width) {
  if (prev == nullptr) return 0;
  SInt32 n = 0;
  while (x + n < width && std::memcmp(row.At(x + n), prev->At(x + n), size_t(row.bpp)) == 0) ++n;
  return n;
}

void EncodeLine(Out& o, const PixelRow& row, const PixelRow* prev, SInt32 width) {
  SInt32 x = 0;
  SInt32 skip = UnchangedRun(row, prev, 0, width);
  SInt32 first = skip < kMaxSkip ? skip : kMaxSkip;
  o.Byte(UInt8(first + 1));
  x = first;
  while (x < width) {
    SInt32 same = UnchangedRun(row, prev, x, width);
    if (same > 0) {
      if (x + same == width) break;  // the rest of the line stays
      SInt32 s = same < kMaxSkip ? same : kMaxSkip;
      o.Byte(0);
      o.Byte(UInt8(s + 1));
      x += s;
      continue;
    }
    SInt32 end = x + 1;
    while (end < width && UnchangedRun(row, prev, end, end + 1) == 0) ++end;
    EncodeSpan(o, row, x, end);
    x = end;
  }
  o.Byte(0xFF);
}

bool SameLine(const PixelRow& a, const PixelRow& b, SInt32 width) {
  if (a.bpp == 4) return std::memcmp(a.argb, b.argb, size_t(width) * 4) == 0;
  for (SInt32 x = 0; x < width; ++x)
    if (std::memcmp(a.At(x), b.At(x), 3) != 0) return false;
  return true;
}

SInt64 Encode(const ConstCodecFrame& f, const ConstCodecFrame* previous, CodecQ, UInt8* data,
              bool* difference) {
  const SInt32 bpp = f.depth / 8;
  auto row = [&](const ConstCodecFrame& fr, SInt32 y) {
    return PixelRow{fr.pixels + size_t(y) * fr.rowBytes, bpp};
  };
  SInt32 top = 0, bottom = f.height;
  if (previous != nullptr) {
    while (top < bottom && SameLine(row(f, top), row(*previous, top), f.width)) ++top;
    while (bottom > top && SameLine(row(f, bottom - 1), row(*previous, bottom - 1), f.width))
      --bottom;
  }
  if (difference) *difference = previous != nullptr;
  Out o(data);
  if (top == bottom) {  // nothing changed
    o.Be16(0);
    o.Be16(UInt16(kNoChangeBytes));
    o.Be16(0);
    return o.Size();
  }
  o.Be16(0);  // size, patched below
  o.Be16(0);
  o.Be16(kHasLineRange);
  o.Be16(UInt16(top));
  o.Be16(0);
  o.Be16(UInt16(bottom - top));
  o.Be16(0);
  for (SInt32 y = top; y < bottom; ++y) {
    PixelRow r = row(f, y);
    if (previous != nullptr) {
      PixelRow p = row(*previous, y);
      EncodeLine(o, r, &p, f.width);
    } else {
      EncodeLine(o, r, nullptr, f.width);
    }
  }
  o.Byte(0);  // end of frame
  WriteBE32(o.Start(), UInt32(o.Size()));
  return o.Size();
}

bool Decode(const UInt8* data, size_t size, const CodecFrame& f, ErrorText& why) {
  const SInt32 bpp = f.depth / 8;
  if (size < 8) return true;                   // no change
  UInt32 chunk = ReadBE32(data) & 0x3FFFFFFF;  // the top bits are flags for some writers
  if (chunk > size) {
    why = ErrorText("Animation: chunk of {} bytes, {} there", chunk, size);
    return false;
  }
  if (chunk >= 8) size = chunk;
  UInt16 header = ReadBE16(data + 4);
  size_t at = 6;
  SInt32 start = 0, lines = f.height;
  if (header & kHasLineRange) {
    if (size < kHeaderBytes) {
      why = ErrorText("Animation: header of {} bytes, {} needed", size, kHeaderBytes);
      return false;
    }
    start = ReadBE16(data + 6);
    lines = ReadBE16(data + 10);
    at = kHeaderBytes;
    if (start + lines > f.height) {
      why =
          ErrorText("Animation: lines {} to {}, the frame has {}", start, start + lines, f.height);
      return false;
    }
  }
  for (SInt32 n = 0; n < lines; ++n) {
    const SInt32 y = start + n;
    if (at >= size) {
      why = ErrorText("Animation: data ends before line {}", y);
      return false;
    }
    SInt32 skip = data[at++];
    if (skip == 0) return true;  // end of frame before the last line
    UInt8* row = f.pixels + size_t(y) * f.rowBytes;
    SInt32 x = skip - 1;
    for (;;) {
      if (x > f.width) {
        why = ErrorText("Animation: line {} skips to pixel {}, {} wide", y, x, f.width);
        return false;
      }
      if (at >= size) {
        why = ErrorText("Animation: data ends inside line {}", y);
        return false;
      }
      SInt8 code = SInt8(data[at++]);
      if (code == -1) break;
      if (code == 0) {
        if (at >= size) {
          why = ErrorText("Animation: data ends inside line {}", y);
          return false;
        }
        x += SInt32(data[at++]) - 1;
        if (x < 0) {
          why = ErrorText("Animation: line {} has a skip of 0", y);
          return false;
        }
        continue;
      }
      SInt32 count = code < 0 ? -code : code;
      size_t need = size_t(code < 0 ? bpp : bpp * count);
      if (x + count > f.width) {
        why = ErrorText("Animation: line {} runs to pixel {}, {} wide", y, x + count, f.width);
        return false;
      }
      if (size - at < need) {
        why = ErrorText("Animation: line {} needs {} pixel bytes, {} left", y, need, size - at);
        return false;
      }
      for (SInt32 i = 0; i < count; ++i, ++x) {
        const UInt8* p = data + at + (code < 0 ? 0 : size_t(i) * size_t(bpp));
        UInt8* q = row + 4 * x;
        if (bpp == 4) {
          std::memcpy(q, p, 4);
        } else {
          q[0] = 0xFF;
          std::memcpy(q + 1, p, 3);
        }
      }
      at += need;
    }
  }
  return true;
}

}  // namespace

const CodecInfo kAnimationCodec = {
    kAnimationCodecType, "Animation", DepthOK, MaxBytes, Encode, Decode};
