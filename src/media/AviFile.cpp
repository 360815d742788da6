/*
 * Reads and writes AVI files and connects the reading side to clips. AviReader walks the chunk
 * tree once in its constructor, checks it against the file's real size and keeps a list of frame
 * positions, from which ReadFrame later fetches single pictures. AviWriter puts down a header with
 * gaps, appends frames while noting their offsets, and fills the gaps in Finish, without which the
 * file has no index and no valid sizes. AviImporter holds a frame source between calls and copies
 * its blue, green, red, alpha rows into a port. Picture rows are top-down in memory and normally
 * bottom-up in the file.
 */
#include "media/AviFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/Files.h"

namespace {

// Wide enough that a height read from a file can be compared and negated without overflow. The
// limit itself also lets a side fit the 16-bit fields of Rect and of the stream header.
constexpr SInt64 kMaxSide = 32767;
constexpr UInt32 kMaxFrames = 1u << 24;
// Bounds the recursion of ParseList and WalkMovi, whose depth is otherwise set by the file.
constexpr int kMaxListDepth = 8;
constexpr UInt32 kKeyFrameFlag = 0x10;  // AVIIF_KEYFRAME
constexpr UInt32 kHasIndexFlag = 0x10;  // AVIF_HASINDEX
constexpr size_t kMaxFormatBytes = 1 << 20;

UInt32 LE32(const UInt8* p) {
  return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}
UInt16 LE16(const UInt8* p) { return UInt16(p[0] | p[1] << 8); }
void SetLE32(UInt8* p, UInt32 v) {
  for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (8 * i));
}
void SetLE16(UInt8* p, UInt16 v) {
  p[0] = UInt8(v);
  p[1] = UInt8(v >> 8);
}
// For messages only: bytes outside printable ASCII become question marks.
std::string FourCC(UInt32 id) {
  std::string s;
  for (int i = 3; i >= 0; --i) {
    const char c = char(id >> (8 * i));
    s += c >= 32 && c < 127 ? c : '?';
  }
  return s;
}
// Chunks are padded to even sizes.
UInt64 Padded(UInt64 size) { return size + (size & 1); }

}  // namespace

// Turns a time base in microseconds into a rounder one; other rates pass unchanged. The general
// case rounds to hundredths of a frame per second: scale 33333 gives 3000 / 100, or 30. Scale
// 100000 becomes 10 / 1 first and leaves as 1000 / 100. A scale of 0 is handed back before the
// division, and one above 200000000 rounds to rate 0; ParseStreamList rejects both.
AviTimeBase AdjustAviTimeBase(UInt32 rate, UInt32 scale) {
  if (rate != 1000000) return {rate, scale};
  if (scale == 66666) return {15, 1};
  if (scale == 100000) {
    rate = 10;
    scale = 1;
  }
  if (scale == 0) return {rate, scale};
  return {UInt32((UInt64(rate) * 100 * 2 + scale) / (UInt64(scale) * 2)), 100};
}

AviReader::AviReader(const std::string& path, const std::string& name, bool anyCompression)
    : mName(name), mAnyCompression(anyCompression) {
  // Opening at the end lets tellg give the file size, against which later offsets are checked.
  mIn.open(path, std::ios::binary | std::ios::ate);
  if (!mIn) ThrowLException(fnfErr, "AVI \"{}\": the file cannot be opened", mName);
  mSize = UInt64(mIn.tellg());
  UInt8 head[12];
  ReadAt(0, head, sizeof head, "RIFF header");
  if (ReadBE32(head) != 'RIFF' || ReadBE32(head + 8) != 'AVI ')
    ThrowLException(paramErr, "AVI \"{}\": file type '{}' '{}', 'RIFF' 'AVI ' expected", mName,
                    FourCC(ReadBE32(head)), FourCC(ReadBE32(head + 8)));
  // The RIFF size counts from byte 8, so the list ends at 8 + riffSize. The 12 bytes already read
  // guarantee that mSize - 8 does not wrap.
  UInt64 riffSize = LE32(head + 4);
  if (riffSize < 4)
    ThrowLException(eofErr, "AVI \"{}\": RIFF size {}, the file holds {} after the header", mName,
                    riffSize, mSize - 8);
  if (riffSize > mSize - 8) {
    // Cut short: what is there is read; only the frames may end early.
    mInfo.cutShort = true;
    riffSize = mSize - 8;
  }
  ParseList(12, 8 + riffSize, 0);
  if (mVideoStream < 0) ThrowLException(paramErr, "AVI \"{}\": no video stream", mName);
  if (!mHaveMovi) ThrowLException(paramErr, "AVI \"{}\": no 'movi' list", mName);
  // Without a usable index the frames are found by walking the chunks. The 4 skips the 'movi' tag,
  // at which mMoviBegin points.
  if (!mHaveIndex) WalkMovi(mMoviBegin + 4, mMoviEnd, 0);
  if (mInfo.frames.empty() && mInfo.cutShort)
    ThrowLException(eofErr, "AVI \"{}\": the file ends inside frame 1", mName);
  if (mInfo.frames.empty()) ThrowLException(paramErr, "AVI \"{}\": no video frames", mName);
  const UInt64 frameBytes = UInt64(mInfo.RowBytes()) * UInt64(mInfo.height);
  const UInt64 pixelBytes = UInt64(mInfo.width) * UInt64(mInfo.height) * 4;
  if (pixelBytes > UInt64(SIZE_MAX / 2))
    ThrowLException(memFullErr, "AVI \"{}\": picture of {} x {} pixels needs {} bytes, above {}",
                    mName, mInfo.width, mInfo.height, pixelBytes, UInt64(SIZE_MAX / 2));
  // Checking all frames here lets ReadFrame step back over empty ones without a bounds test and
  // read a full picture from the one it finds.
  bool haveData = false;
  for (size_t i = 0; i < mInfo.frames.size(); ++i) {
    const AviFrameRef& f = mInfo.frames[i];
    // An empty chunk repeats the frame before it.
    if (f.size == 0) {
      if (!haveData)
        ThrowLException(paramErr, "AVI \"{}\": frame {} is empty with no frame before it", mName,
                        i);
      continue;
    }
    haveData = true;
    if (mInfo.compression == 0 && f.size < frameBytes)
      ThrowLException(paramErr, "AVI \"{}\": frame {} of {} bytes, {} x {} at {} bits need {}",
                      mName, i, f.size, mInfo.width, mInfo.height, mInfo.bitCount, frameBytes);
    // Written as a subtraction after the offset test, so that the sum of offset and size is never
    // formed.
    if (f.offset > mSize || f.size > mSize - f.offset)
      ThrowLException(eofErr, "AVI \"{}\": frame {} of {} bytes at offset {}, the file holds {}",
                      mName, i, f.size, f.offset, mSize);
  }
}

// Reads exactly count bytes or throws. The range test comes before the seek, so a damaged size is
// reported as the end of the file and a real read failure as ioErr.
void AviReader::ReadAt(UInt64 offset, void* to, size_t count, const char* what) {
  if (offset > mSize || count > mSize - offset)
    ThrowLException(eofErr, "AVI \"{}\": {} of {} bytes at offset {}, the file holds {}", mName,
                    what, count, offset, mSize);
  // A stream left in a failed state by an earlier read would refuse the seek.
  mIn.clear();
  mIn.seekg(std::streamoff(offset));
  mIn.read(reinterpret_cast<char*>(to), std::streamsize(count));
  if (size_t(mIn.gcount()) != count)
    ThrowLException(ioErr, "AVI \"{}\": {} at offset {} cannot be read", mName, what, offset);
}

// Handles the chunks between pos and end, which must satisfy pos <= end because both are unsigned.
// It descends into 'hdrl', notes where the first 'movi' lies and reads the index; unknown chunks
// are stepped over.
void AviReader::ParseList(UInt64 pos, UInt64 end, int depth) {
  if (depth > kMaxListDepth)
    ThrowLException(paramErr, "AVI \"{}\": lists nested deeper than {}", mName, kMaxListDepth);
  while (end - pos >= 8) {
    UInt8 h[12];
    ReadAt(pos, h, 8, "chunk header");
    const UInt32 id = ReadBE32(h);
    const UInt64 body = pos + 8;
    UInt64 size = LE32(h + 4);
    if (size > end - body) {
      // In a file cut short the frames' list (or the index after it) runs past the end.
      const bool frames = id == 'LIST' && end - body >= 4 &&
                          (ReadAt(body, h + 8, 4, "list type"), ReadBE32(h + 8) == 'movi');
      // An overlong chunk is tolerated only at the top level of a file cut short, and only if it
      // is the 'movi' list or follows one. Anywhere else the header itself would be incomplete.
      if (!mInfo.cutShort || depth != 0 || (!frames && !mHaveMovi))
        ThrowLException(eofErr, "AVI \"{}\": chunk '{}' at offset {} of {} bytes, {} left", mName,
                        FourCC(id), pos, size, end - body);
      // A chunk after the frames, such as a partial index, is dropped. mHaveIndex then stays false
      // and the constructor walks 'movi' instead.
      if (!frames) break;
      size = end - body;
    }
    if (id == 'LIST' && size >= 4) {
      ReadAt(body, h + 8, 4, "list type");
      const UInt32 type = ReadBE32(h + 8);
      if (type == 'hdrl')
        ParseList(body + 4, body + size, depth + 1);
      else if (type == 'strl')
        ParseStreamList(body + 4, body + size);
      else if (type == 'movi' && !mHaveMovi) {
        mHaveMovi = true;
        mMoviBegin = body;
        mMoviEnd = body + size;
      }
    } else if (id == 'idx1' && mHaveMovi && !mHaveIndex && mVideoStream >= 0) {
      ReadIndex(body, UInt32(size));
    }
    pos = body + size;
    // The pad byte is added only while something is left. With an odd chunk ending exactly at end,
    // adding 1 would make end - pos wrap to a huge number and the loop would run on.
    if (pos < end) pos += size & 1;
  }
}

// Takes the first video stream and ignores later ones. The stream header must come before the
// format, because 'strf' is interpreted only once 'strh' has said 'vids'.
void AviReader::ParseStreamList(UInt64 pos, UInt64 end) {
  // Counted for each list, video or not, since the number becomes part of the frame chunks' names.
  const int stream = mStreams++;
  if (mVideoStream >= 0) return;
  bool video = false;
  AviTimeBase base;
  UInt32 length = 0;
  while (end - pos >= 8) {
    UInt8 h[8];
    ReadAt(pos, h, 8, "stream chunk header");
    const UInt32 id = ReadBE32(h);
    const UInt64 size = LE32(h + 4);
    const UInt64 body = pos + 8;
    if (size > end - body)
      ThrowLException(eofErr, "AVI \"{}\": stream {} chunk '{}' of {} bytes, {} left", mName,
                      stream, FourCC(id), size, end - body);
    if (id == 'strh') {
      if (size < 48)
        ThrowLException(paramErr, "AVI \"{}\": stream {} header of {} bytes, 48 at least", mName,
                        stream, size);
      UInt8 s[48];
      ReadAt(body, s, sizeof s, "stream header");
      if (ReadBE32(s) != 'vids') return;
      video = true;
      // The header stores scale at byte 20 and rate at byte 24, so the arguments are in the
      // reverse of file order.
      base = AdjustAviTimeBase(LE32(s + 24), LE32(s + 20));
      length = LE32(s + 32);
      if (base.rate == 0 || base.scale == 0)
        ThrowLException(paramErr, "AVI \"{}\": stream {} rate {} / scale {}, both above 0 allowed",
                        mName, stream, LE32(s + 24), LE32(s + 20));
    } else if (id == 'strf' && video) {
      if (size < 40)
        ThrowLException(paramErr, "AVI \"{}\": stream {} format of {} bytes, 40 at least", mName,
                        stream, size);
      UInt8 b[40];
      ReadAt(body, b, sizeof b, "stream format");
      // Both are signed in the file: a negative height marks rows stored from top to bottom. Going
      // through SInt32 keeps the sign.
      const SInt64 width = SInt32(LE32(b + 4)), height = SInt32(LE32(b + 8));
      const UInt16 bits = LE16(b + 14);
      const UInt32 compression = LE32(b + 16);
      if (width < 1 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide)
        ThrowLException(paramErr,
                        "AVI \"{}\": picture of {} x {} pixels, 1 to 32767 a side allowed", mName,
                        width, height);
      if (compression != 0 && !mAnyCompression)
        ThrowLException(paramErr, "AVI \"{}\": compression '{}', only uncompressed frames read",
                        mName, FourCC(ReadBE32(b + 16)));
      // Kept with the first character in the highest byte, as the other codes here are, so that it
      // prints readably. Zero, meaning uncompressed, is the same in either order.
      mInfo.compression = ReadBE32(b + 16);
      if (compression != 0) {
        if (bits == 0 || bits > 32)
          ThrowLException(paramErr, "AVI \"{}\": {} bits a pixel, 1 to 32 allowed", mName, bits);
      } else if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        ThrowLException(paramErr, "AVI \"{}\": {} bits a pixel, 8, 16, 24 or 32 allowed", mName,
                        bits);
      if (bits == 8 && compression == 0) {
        // The palette follows the header, whose own size field says where it ends.
        const UInt64 headerSize = LE32(b), colours = LE32(b + 32) == 0 ? 256 : LE32(b + 32);
        // Must precede the palette size test, where size - headerSize would wrap for a header
        // larger than its chunk.
        if (headerSize < 40 || headerSize > size)
          ThrowLException(paramErr, "AVI \"{}\": stream {} format header of {} bytes, 40 to {}",
                          mName, stream, headerSize, size);
        if (colours > 256)
          ThrowLException(paramErr, "AVI \"{}\": palette of {} colours, 1 to 256 allowed", mName,
                          colours);
        if (colours * 4 > size - headerSize)
          ThrowLException(eofErr, "AVI \"{}\": palette of {} colours needs {} bytes, {} follow",
                          mName, colours, colours * 4, size - headerSize);
        // Room for all 256 entries whatever the file supplies, so any pixel byte is a valid index.
        // A palette of 16 colours fills 64 of the 1024 bytes and the rest stay zero.
        mInfo.palette.assign(256 * 4, 0);
        ReadAt(body + headerSize, mInfo.palette.data(), size_t(colours) * 4, "palette");
      }
      mInfo.width = SInt32(width);
      mInfo.height = SInt32(height < 0 ? -height : height);
      mInfo.topDown = height < 0;
      mInfo.bitCount = bits;
      mInfo.timeBase = base;
      // Set last, once the format has passed its checks. The test after the loop relies on it to
      // notice a video stream without a format.
      mVideoStream = stream;
    }
    pos = body + Padded(size);
    if (pos > end) break;
  }
  (void)length;
  if (video && mVideoStream != stream)
    ThrowLException(paramErr, "AVI \"{}\": video stream {} has no format", mName, stream);
}

// Builds the two-digit stream number into the top half of the code: stream 0 matches '00db' and
// '00dc', stream 12 matches '12db' and '12dc'.
bool AviReader::IsVideoChunk(UInt32 id) const {
  const UInt32 tens = '0' + UInt32(mVideoStream / 10 % 10), ones = '0' + UInt32(mVideoStream % 10);
  const UInt32 number = tens << 24 | ones << 16;
  return id == (number | UInt32('db')) || id == (number | UInt32('dc'));
}

// Each entry has 16 bytes: chunk name, flags, offset and size. The flags are not used here, and a
// remainder shorter than an entry is ignored.
void AviReader::ReadIndex(UInt64 begin, UInt32 size) {
  const UInt32 count = size / 16;
  std::vector<UInt8> entries(size_t(count) * 16);
  if (count > 0) ReadAt(begin, entries.data(), entries.size(), "index");
  // Entry offsets count from the 'movi' tag or, in some writers, from the file's start: the first
  // video entry tells which, by naming the chunk found there.
  bool relative = true, decided = false;
  std::vector<AviFrameRef> frames;
  for (UInt32 i = 0; i < count; ++i) {
    const UInt8* e = entries.data() + size_t(i) * 16;
    const UInt32 id = ReadBE32(e);
    if (!IsVideoChunk(id)) continue;
    const UInt64 offset = LE32(e + 8), chunkSize = LE32(e + 12);
    if (!decided) {
      decided = true;
      UInt8 h[4];
      // Example: a first offset of 4 points into the RIFF size field if counted from the file's
      // start. Normally no chunk name is found there, so offsets are taken from the 'movi' tag.
      relative =
          !(offset + 4 <= mSize && (ReadAt(offset, h, 4, "indexed chunk"), ReadBE32(h) == id));
    }
    // The position of the chunk's header; the data starts 8 bytes later. The header is proved to
    // lie inside 'movi' first, which keeps the subtraction in the next test from wrapping.
    const UInt64 at = (relative ? mMoviBegin : 0) + offset;
    if (at < mMoviBegin + 4 || at + 8 > mMoviEnd)
      ThrowLException(eofErr, "AVI \"{}\": index entry {} offset {} outside 'movi' ({} to {})",
                      mName, i, offset, mMoviBegin + 4, mMoviEnd);
    if (chunkSize > mMoviEnd - (at + 8))
      ThrowLException(eofErr, "AVI \"{}\": index entry {} of {} bytes, {} left in 'movi'", mName, i,
                      chunkSize, mMoviEnd - (at + 8));
    if (frames.size() >= kMaxFrames)
      ThrowLException(paramErr, "AVI \"{}\": more than {} frames", mName, kMaxFrames);
    frames.push_back({at + 8, UInt32(chunkSize)});
  }
  mInfo.frames = std::move(frames);
  // Set even if no entry named the video stream; the constructor then reports that there are no
  // frames rather than walking 'movi'.
  mHaveIndex = true;
}

// Collects video chunks in file order, descending into nested lists. Empty chunks are kept too,
// because they stand for a repeated frame and count towards the length.
void AviReader::WalkMovi(UInt64 pos, UInt64 end, int depth) {
  if (depth > kMaxListDepth)
    ThrowLException(paramErr, "AVI \"{}\": lists nested deeper than {}", mName, kMaxListDepth);
  while (end - pos >= 8) {
    UInt8 h[12];
    ReadAt(pos, h, 8, "frame chunk header");
    const UInt32 id = ReadBE32(h);
    const UInt64 size = LE32(h + 4);
    const UInt64 body = pos + 8;
    if (size > end - body) {
      if (mInfo.cutShort) return;  // the frame the file ends inside, and all after it
      ThrowLException(eofErr, "AVI \"{}\": chunk '{}' at offset {} of {} bytes, {} left", mName,
                      FourCC(id), pos, size, end - body);
    }
    if (id == 'LIST' && size >= 4)
      WalkMovi(body + 4, body + size, depth + 1);
    else if (IsVideoChunk(id)) {
      if (mInfo.frames.size() >= kMaxFrames)
        ThrowLException(paramErr, "AVI \"{}\": more than {} frames", mName, kMaxFrames);
      mInfo.frames.push_back({body, UInt32(size)});
    }
    pos = body + size;
    if (pos < end) pos += size & 1;
  }
}

AviStreamSummary AviReader::Summary() const {
  AviStreamSummary s;
  s.width = mInfo.width;
  s.height = mInfo.height;
  s.bitCount = mInfo.bitCount;
  s.hasAlpha = mInfo.bitCount == 32;
  s.timeBase = mInfo.timeBase;
  s.frameCount = UInt32(mInfo.frames.size());
  // Above 0 whenever it is set, because the constructor refuses a file without frames; callers can
  // take 0 as a complete file.
  if (mInfo.cutShort) s.cutShortAfter = s.frameCount;
  return s;
}

// Counts from 0. A number past the end gives the last frame, and an empty frame gives the nearest
// earlier one with data: if frame 5 has data and 6 and 7 are empty, asking for 7 reads 5.
void AviReader::ReadFrame(UInt32 n, std::vector<UInt8>& bgra) {
  if (mInfo.compression != 0)
    ThrowLException(paramErr, "AVI \"{}\": compression '{}', only uncompressed frames read", mName,
                    TagText(mInfo.compression));
  if (n >= mInfo.frames.size()) n = UInt32(mInfo.frames.size() - 1);
  while (mInfo.frames[n].size == 0) --n;  // the constructor made sure a frame with data precedes
  const AviFrameRef& f = mInfo.frames[n];
  // Sized for the picture and not for the chunk, which may be longer; the surplus is not read.
  std::vector<UInt8> data(size_t(mInfo.RowBytes()) * size_t(mInfo.height));
  ReadAt(f.offset, data.data(), data.size(), "frame");
  AviBitmapToBgra(data.data(), mInfo.width, mInfo.height, mInfo.bitCount, mInfo.topDown,
                  mInfo.palette.empty() ? nullptr : mInfo.palette.data(), mInfo.bitCount == 32,
                  bgra);
}

// Produces tightly packed rows from top to bottom, whichever way the bitmap is stored. The caller
// must supply height full padded rows, and a palette, if given, of 256 four-byte entries.
void AviBitmapToBgra(const UInt8* dib, SInt32 width, SInt32 height, SInt32 bitCount, bool topDown,
                     const UInt8* palette, bool keepAlpha, std::vector<UInt8>& bgra) {
  static const UInt8 kGrey[256 * 4] = {};
  if (palette == nullptr) palette = kGrey;
  const size_t rowBytes = AviRowBytes(width, bitCount);
  const size_t w = size_t(width), hgt = size_t(height);
  bgra.assign(w * hgt * 4, 0);
  // 5 bits to 8 by repeating the top bits below, so 31 gives 255.
  auto five = [](UInt32 v) { return UInt8((v & 31) << 3 | (v & 31) >> 2); };
  for (size_t v = 0; v < hgt; ++v) {
    // For a bottom-up bitmap of 3 rows, output row 0 comes from source row 2.
    const UInt8* src = dib + (topDown ? v : hgt - 1 - v) * rowBytes;
    UInt8* dst = bgra.data() + v * w * 4;
    for (size_t x = 0; x < w; ++x, dst += 4) {
      switch (bitCount) {
        case 8: {
          const UInt8* c = palette + size_t(src[x]) * 4;
          dst[0] = c[0], dst[1] = c[1], dst[2] = c[2], dst[3] = 255;
          break;
        }
        case 16: {
          // Five bits per channel with blue lowest and the top bit unused: 0x7C00 gives red 255
          // and blue and green 0.
          const UInt32 p = LE16(src + 2 * x);
          dst[0] = five(p), dst[1] = five(p >> 5), dst[2] = five(p >> 10), dst[3] = 255;
          break;
        }
        case 24:
          dst[0] = src[3 * x], dst[1] = src[3 * x + 1], dst[2] = src[3 * x + 2], dst[3] = 255;
          break;
        case 32:
          std::memcpy(dst, src + 4 * x, 4);
          if (!keepAlpha) dst[3] = 255;
          break;
        default:
          ThrowLException(paramErr, "AVI picture: {} bits a pixel, 8, 16, 24 or 32 allowed",
                          bitCount);
      }
    }
  }
}

AviWriter::AviWriter(const std::string& path, const std::string& name, SInt32 width, SInt32 height,
                     SInt32 bitCount, UInt32 rate, UInt32 scale)
    : mName(name), mWidth(width), mHeight(height), mBitCount(bitCount) {
  CheckSize(width, height);
  if (bitCount != 24 && bitCount != 32)
    ThrowLException(paramErr, "AVI \"{}\": {} bits a pixel, 24 or 32 allowed", mName, bitCount);
  // Must be set before Start, which derives the frame size in the headers from it.
  mRowBytes = AviRowBytes(width, bitCount);
  // A plain 40-byte bitmap header. The compression field at byte 16 stays 0, and the positive
  // height declares bottom-up rows, which is the order WriteFrame uses.
  std::vector<UInt8> format(40, 0);
  SetLE32(&format[0], 40);
  SetLE32(&format[4], UInt32(width));
  SetLE32(&format[8], UInt32(height));
  SetLE16(&format[12], 1);
  SetLE16(&format[14], UInt16(bitCount));
  SetLE32(&format[20], mRowBytes * UInt32(height));
  Start(path, format, 'DIB ', rate, scale);
  mRow.resize(mRowBytes);
}

AviWriter::AviWriter(const std::string& path, const std::string& name, SInt32 width, SInt32 height,
                     const std::vector<UInt8>& format, OSType handler, UInt32 rate, UInt32 scale)
    : mName(name), mWidth(width), mHeight(height), mBitCount(0), mCompressed(true) {
  CheckSize(width, height);
  // The lower bound also covers the width and height read from the format just below.
  if (format.size() < 40 || format.size() > kMaxFormatBytes)
    ThrowLException(paramErr, "AVI \"{}\": video format of {} bytes, 40 to {} allowed", mName,
                    format.size(), kMaxFormatBytes);
  if (SInt32(LE32(&format[4])) != width || SInt32(LE32(&format[8])) != height)
    ThrowLException(paramErr, "AVI \"{}\": the compressor's format is {} x {}, the frames {} x {}",
                    mName, SInt32(LE32(&format[4])), SInt32(LE32(&format[8])), width, height);
  // Leaves the frame sizes in the headers at 0 until Finish knows the real ones.
  mRowBytes = 0;
  Start(path, format, handler, rate, scale);
}

void AviWriter::CheckSize(SInt32 width, SInt32 height) const {
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
    ThrowLException(paramErr, "AVI \"{}\": picture of {} x {} pixels, 1 to 32767 a side allowed",
                    mName, width, height);
}

// Writes everything up to the first frame in one piece. With a 40-byte format that is 224 bytes,
// and the 'movi' tag lies at 220. Finish patches fields at fixed offsets, so a change to this
// layout must be matched there.
void AviWriter::Start(const std::string& path, const std::vector<UInt8>& format, OSType handler,
                      UInt32 rate, UInt32 scale) {
  if (rate == 0 || scale == 0)
    ThrowLException(paramErr, "AVI \"{}\": rate {} / scale {}, both above 0 allowed", mName, rate,
                    scale);
  mRate = rate;
  mScale = scale;
  mOut.open(path, std::ios::binary | std::ios::trunc);
  if (!mOut) ThrowLException(ioErr, "AVI \"{}\": the file cannot be created", mName);
  // Full frames are all of one size; compressed ones are measured as they come (at Finish).
  const UInt32 frameBytes = mRowBytes * UInt32(mHeight);
  const UInt32 formatBytes = UInt32(format.size());
  const UInt32 strfBytes = UInt32(Padded(formatBytes));
  // In order: RIFF, 'hdrl' list, 'avih', 'strl' list, 'strh', the 'strf' header, the padded
  // format, and the 'movi' list. Starting from zeros lets the reserved fields and the format's pad
  // byte be skipped.
  std::vector<UInt8> h(12 + 12 + 64 + 12 + 64 + 8 + strfBytes + 12, 0);
  UInt8* p = h.data();
  auto tag = [&p](OSType t) {
    WriteBE32(p, t);
    p += 4;
  };
  auto le = [&p](UInt32 v) {
    SetLE32(p, v);
    p += 4;
  };
  tag('RIFF'), le(0), tag('AVI ');
  tag('LIST'), le(4 + 64 + 12 + 64 + 8 + strfBytes), tag('hdrl');
  tag('avih'), le(56);
  // Microseconds per frame, then bytes per second: 30 / 1 gives 33333, and 30000 / 1001 gives
  // 33366.
  le(UInt32(UInt64(scale) * 1000000 / rate)), le(UInt32(UInt64(frameBytes) * rate / scale)), le(0);
  le(kHasIndexFlag), le(0 /*frames, at Finish*/), le(0), le(1), le(frameBytes);
  le(UInt32(mWidth)), le(UInt32(mHeight)), p += 16;
  tag('LIST'), le(4 + 64 + 8 + strfBytes), tag('strl');
  tag('strh'), le(56), tag('vids'), tag(handler), le(0), le(0), le(0);
  le(scale), le(rate), le(0), le(0 /*length, at Finish*/), le(frameBytes), le(0xFFFFFFFF), le(0);
  // The frame rectangle as four 16-bit values; left and top stay 0.
  SetLE16(p + 4, UInt16(mWidth)), SetLE16(p + 6, UInt16(mHeight)), p += 8;
  tag('strf'), le(formatBytes);
  std::memcpy(p, format.data(), formatBytes);
  p += strfBytes;
  tag('LIST'), le(4), tag('movi');
  Put(h.data(), size_t(p - h.data()));
  // The last four bytes written are the 'movi' tag, from which index offsets are counted.
  mMoviTag = mPos - 4;
}

// Appends at mPos, which moves on only after a successful write. The limit keeps positions and
// sizes within the format's 32-bit fields.
void AviWriter::Put(const void* data, size_t count) {
  if (mPos + count > 0xFFFFFFF0u)
    ThrowLException(dskFulErr, "AVI \"{}\": above 4 GB, the most an AVI 1.0 file holds", mName);
  mOut.write(reinterpret_cast<const char*>(data), std::streamsize(count));
  if (!mOut) ThrowLException(dskFulErr, "AVI \"{}\": writing at offset {} failed", mName, mPos);
  mPos += count;
}

void AviWriter::PutLE32(UInt32 v) {
  UInt8 b[4];
  SetLE32(b, v);
  Put(b, 4);
}

// Overwrites a header field and then returns to mPos, so that a following Put still appends. mPos
// itself does not change.
void AviWriter::PatchLE32(UInt64 at, UInt32 v) {
  UInt8 b[4];
  SetLE32(b, v);
  mOut.seekp(std::streamoff(at));
  mOut.write(reinterpret_cast<const char*>(b), 4);
  mOut.seekp(std::streamoff(mPos));
  if (!mOut) ThrowLException(ioErr, "AVI \"{}\": updating offset {} failed", mName, at);
}

// Takes top-down rows of four-byte pixels, rowBytes apart, and stores them bottom-up. At 24 bits
// only the first three bytes of each pixel are copied, which drops alpha.
void AviWriter::WriteFrame(const UInt8* bgra, size_t rowBytes) {
  if (mCompressed)
    ThrowLException(paramErr, "AVI \"{}\": a full frame handed to a compressed stream", mName);
  const UInt32 frameBytes = mRowBytes * UInt32(mHeight);
  const UInt64 at = mPos;
  UInt8 h[8];
  WriteBE32(h, '00db');
  SetLE32(h + 4, frameBytes);
  Put(h, 8);
  const size_t pixelBytes = size_t(mBitCount / 8);
  for (SInt32 v = mHeight - 1; v >= 0; --v) {
    const UInt8* src = bgra + size_t(v) * rowBytes;
    UInt8* dst = mRow.data();
    for (SInt32 x = 0; x < mWidth; ++x, src += 4, dst += pixelBytes)
      std::memcpy(dst, src, pixelBytes);
    // Bytes after the last pixel are still zero from the constructor and serve as row padding.
    // Rows are multiples of 4 bytes, so the chunk needs no pad byte.
    Put(mRow.data(), mRow.size());
  }
  // The offset is that of the chunk header, counted from the 'movi' tag: the first frame gets 4.
  mIndex.push_back({at - mMoviTag, frameBytes});
  mKeys.push_back(true);
  mLargest = std::max(mLargest, frameBytes);
}

// The size may be 0, which writes a bare chunk header; AviReader takes that as a repeat of the
// frame before. The first frame must be a key frame, since nothing earlier exists to build on.
void AviWriter::WriteCompressed(const UInt8* data, UInt32 size, bool key) {
  if (!mCompressed)
    ThrowLException(paramErr, "AVI \"{}\": compressed data handed to a stream of full frames",
                    mName);
  if (mIndex.empty() && !key)
    ThrowLException(paramErr, "AVI \"{}\": the first frame is not a key frame", mName);
  const UInt64 at = mPos;
  UInt8 h[8];
  WriteBE32(h, '00dc');
  SetLE32(h + 4, size);
  Put(h, 8);
  if (size > 0) Put(data, size);
  static const UInt8 kPad = 0;
  if (size & 1) Put(&kPad, 1);  // chunks are padded to even sizes
  // The size goes in without the pad byte, just as in the chunk header.
  mIndex.push_back({at - mMoviTag, size});
  mKeys.push_back(key);
  mLargest = std::max(mLargest, size);
  mTotal += size;
}

// Appends the index, then fills in the sizes and counts left open by Start. A second call after
// success does nothing.
void AviWriter::Finish() {
  if (mFinished) return;
  // Taken before the index is written, because the 'movi' list ends here. One frame of 2 x 2 at 32
  // bits takes 24 bytes, so with a 224-byte header this is 248 and the list size becomes 248 - 220
  // = 28.
  const UInt64 indexAt = mPos;
  std::vector<UInt8> index(8 + mIndex.size() * 16);
  WriteBE32(index.data(), 'idx1');
  SetLE32(index.data() + 4, UInt32(mIndex.size() * 16));
  for (size_t i = 0; i < mIndex.size(); ++i) {
    UInt8* e = index.data() + 8 + i * 16;
    WriteBE32(e, mCompressed ? '00dc' : '00db');
    SetLE32(e + 4, mKeys[i] ? kKeyFrameFlag : 0);
    SetLE32(e + 8, UInt32(mIndex[i].offset));
    SetLE32(e + 12, mIndex[i].size);
  }
  Put(index.data(), index.size());
  const UInt32 frames = UInt32(mIndex.size());
  PatchLE32(4, UInt32(mPos - 8));
  PatchLE32(mMoviTag - 4, UInt32(indexAt - mMoviTag));
  PatchLE32(12 + 12 + 8 + 16, frames);            // avih dwTotalFrames
  PatchLE32(12 + 12 + 64 + 12 + 8 + 32, frames);  // strh dwLength
  if (mCompressed) {
    // The rate the compressed frames average, and a buffer for the largest of them.
    const UInt64 perSecond = frames == 0 ? 0 : mTotal * mRate / (UInt64(mScale) * frames);
    PatchLE32(12 + 12 + 8 + 4, UInt32(std::min<UInt64>(perSecond, 0xFFFFFFFFu)));
    PatchLE32(12 + 12 + 8 + 28, mLargest);            // avih dwSuggestedBufferSize
    PatchLE32(12 + 12 + 64 + 12 + 8 + 36, mLargest);  // strh dwSuggestedBufferSize
  }
  // Buffered data may reach the disk only now, so the stream is tested after closing.
  mOut.flush();
  mOut.close();
  if (!mOut) ThrowLException(ioErr, "AVI \"{}\": closing the file failed", mName);
  mFinished = true;
}

namespace {

std::string PathOf(const FSSpec& spec) {
  char path[1024];
  FSSpecToPath(&spec, path, sizeof path);
  return path;
}

// Keeps the file's frame source, and with it the frame index (and FFmpeg's of the packets), from
// one frame to the next; a read that fails lets it go, and the next opens the file afresh.
class AviImporter : public InputClass {
 public:
  // Members are initialised in the order of their declaration, so mInfo must stay declared before
  // mSource: the summary is read from source before it is moved away.
  AviImporter(const FSSpec& spec, std::unique_ptr<AviFrameSource> source)
      : mPath(PathOf(spec)),
        mName(PStrToStdString(spec.name)),
        mInfo(source->Summary()),
        mSource(std::move(source)) {}

  // Frames count from 1 here and from 0 in the source; anything below 1 gives the first.
  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    if (port->GetWidth() != mInfo.width || port->GetHeight() != mInfo.height ||
        port->GetPixelDepth() != 32 || port->GetChannelOffsets() == nullptr)
      return paramErr;
    if (!mSource) {
      std::unique_ptr<AviFrameSource> source = OpenAviFrameSource(mPath, mName);
      const AviStreamSummary now = source->Summary();
      // The file may have been replaced since the import. The port and the copy loop go by the
      // size noted then, so a different size is refused.
      if (now.width != mInfo.width || now.height != mInfo.height)
        ThrowLException(paramErr, "AVI \"{}\": now {} x {} pixels, {} x {} when imported", mName,
                        now.width, now.height, mInfo.width, mInfo.height);
      mSource = std::move(source);
    }
    try {
      mSource->ReadFrame(frame < 1 ? 0 : UInt32(frame - 1), mFrame);
    } catch (...) {
      mSource.reset();
      throw;
    }
    const std::vector<UInt8>& bgra = mFrame;
    // Locked only after the frame has been read, so a failed read leaves the port's pixels
    // untouched.
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const ChannelOffsets* o = port->GetChannelOffsets();
    for (SInt32 v = 0; v < mInfo.height; ++v) {
      const UInt8* src = bgra.data() + size_t(v) * size_t(mInfo.width) * 4;
      UInt8* dst = base + ptrdiff_t(v) * port->GetRowBytes();
      for (SInt32 h = 0; h < mInfo.width; ++h, src += 4) {
        UInt8* d = dst + ptrdiff_t(h) * 4;
        d[o->blue] = src[0];
        d[o->green] = src[1];
        d[o->red] = src[2];
        d[o->alpha] = src[3];
      }
    }
    return 0;
  }

 private:
  std::string mPath, mName;
  AviStreamSummary mInfo;
  std::unique_ptr<AviFrameSource> mSource;
  std::vector<UInt8> mFrame;  // the last frame read, rows of blue, green, red, alpha
};

}  // namespace

std::unique_ptr<InputClass> MakeAviImporter(Clip& clip, const FSSpec& fileSpec) {
  const std::string name = PStrToStdString(fileSpec.name);
  std::unique_ptr<AviFrameSource> source = OpenAviFrameSource(PathOf(fileSpec), name);
  const AviStreamSummary info = source->Summary();
  // Both values are stored as signed 32-bit numbers in the clip, where larger ones would turn
  // negative.
  if (info.timeBase.rate > UInt32(INT32_MAX) || info.timeBase.scale > UInt32(INT32_MAX))
    ThrowLException(paramErr, "AVI \"{}\": rate {} / scale {}, at most {} each allowed", name,
                    info.timeBase.rate, info.timeBase.scale, INT32_MAX);
  ClipImportInfo in;
  in.firstFrame = in.loadFirst = 1;
  in.lastFrame = in.loadLast = SInt32(info.frameCount);
  // Rect lists top, left, bottom, right, hence height before width.
  in.frameRect = Rect{0, 0, SInt16(info.height), SInt16(info.width)};
  // The file's own depth, for the clip's information; a codec's odd count is shown as 24 bits.
  const SInt32 b = info.bitCount;
  // A codec that reports 12 bits is shown as 24, or as 32 if the source has alpha.
  in.footageDepth = b == 8 || b == 16 || b == 24 || b == 32 ? b : info.hasAlpha ? 32 : 24;
  in.hasAlpha = info.hasAlpha;
  in.channelCount = in.hasAlpha ? 4 : 3;
  in.timeScale = SInt32(info.timeBase.rate);
  in.frameDuration = SInt32(info.timeBase.scale);
  clip.SetupFromImporter(in);
  // As a movie cut short says it: the frames it holds are imported, and the user is told so.
  if (const UInt32 held = info.cutShortAfter; held > 0) {
    // If there is no separator, find_last_of returns npos, and adding 1 wraps to 0, which keeps
    // the whole name.
    const std::string leaf = name.substr(name.find_last_of("\\/") + 1);
    const ErrorText says =
        held == 1 ? ErrorText(
                        "The movie is cut short after frame 1: the frame it holds is "
                        "imported.\r\rAVI \"{}\": the file ends inside frame 2",
                        leaf)
                  : ErrorText(
                        "The movie is cut short after frame {}: the {} frames it holds "
                        "are imported.\r\rAVI \"{}\": the file ends inside frame {}",
                        held, held, leaf, held + 1);
    Str255 text;
    StdStringToPStr(says.c_str(), text);
    ShowWarningBox(text);
  }
  // The source opened for the summary is passed on, so the first ReadFrame does not have to parse
  // the file again.
  return std::make_unique<AviImporter>(fileSpec, std::move(source));
}
