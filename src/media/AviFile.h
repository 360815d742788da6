// AVI 1.0 files ('RIFF' 'AVI ') of uncompressed 24- or 32-bit device-independent bitmaps, read
// and written without Video for Windows. Only the first video stream is used; other streams are
// skipped. All numbers are little-endian.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "clip/Clip.h"
#include "platform/toolbox/MacTypes.h"

constexpr OSType kAviFileType = 'VfW ';

// A stream time base as rate / scale frames a second. Microsecond time bases (rate 1000000) are
// brought to whole hundredths (33367 gives 2997 / 100) and 66666 to 15 / 1.
struct AviTimeBase {
  UInt32 rate = 0;
  UInt32 scale = 0;
};
AviTimeBase AdjustAviTimeBase(UInt32 rate, UInt32 scale);

struct AviFrameRef {
  UInt64 offset = 0;  // of the frame's pixels in the file
  UInt32 size = 0;
};

struct AviInfo {
  SInt32 width = 0;
  SInt32 height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  SInt32 bitCount = 0;  // 24 or 32
  AviTimeBase timeBase;
  std::vector<AviFrameRef> frames;
  UInt32 RowBytes() const { return (UInt32(width) * UInt32(bitCount) + 31) / 32 * 4; }
};

// Reads the headers and the frame index (idx1, or a walk of 'movi' when it has none), every size
// and offset checked against the file; throws naming the file, the field and its value.
class AviReader {
 public:
  AviReader(const std::string& path, const std::string& name);
  const AviInfo& Info() const { return mInfo; }
  // Frame n (0-based, clamped to the last) as top-down rows of 4 bytes: blue, green, red, alpha
  // (255 for 24-bit files).
  void ReadFrame(UInt32 n, std::vector<UInt8>& bgra);

 private:
  void ReadAt(UInt64 offset, void* to, size_t count, const char* what);
  void ParseList(UInt64 begin, UInt64 end, int depth);
  void ParseStreamList(UInt64 begin, UInt64 end);
  void ReadIndex(UInt64 begin, UInt32 size);
  void WalkMovi(UInt64 begin, UInt64 end, int depth);
  bool IsVideoChunk(UInt32 id) const;

  std::string mName;
  std::ifstream mIn;
  UInt64 mSize = 0;
  AviInfo mInfo;
  int mStreams = 0;                     // stream lists seen
  int mVideoStream = -1;                // index of the first video stream
  UInt64 mMoviBegin = 0, mMoviEnd = 0;  // 'movi' tag position and list end
  bool mHaveMovi = false, mHaveIndex = false;
};

// Writes frames as '00db' chunks of bottom-up rows of 24 or 32 bits, with an 'idx1' index; the
// header sizes are filled in by Finish. Throws naming the file on a failed write.
class AviWriter {
 public:
  AviWriter(const std::string& path, const std::string& name, SInt32 width, SInt32 height,
            SInt32 bitCount, UInt32 rate, UInt32 scale);
  // One frame as top-down rows of 4 bytes: blue, green, red, alpha.
  void WriteFrame(const UInt8* bgra, size_t rowBytes);
  void Finish();
  UInt32 FramesWritten() const { return UInt32(mIndex.size()); }

 private:
  void Put(const void* data, size_t count);
  void PutLE32(UInt32 v);
  void PatchLE32(UInt64 at, UInt32 v);

  std::string mName;
  std::ofstream mOut;
  SInt32 mWidth, mHeight, mBitCount;
  UInt32 mRowBytes;
  UInt64 mPos = 0;
  UInt64 mMoviTag = 0;
  std::vector<UInt8> mRow;
  std::vector<AviFrameRef> mIndex;  // offsets relative to the 'movi' tag
  bool mFinished = false;
};

// The importer of 'VfW ' footage: frames 1 to the frame count, size, depth (24, or 32 with alpha)
// and time base from the file. Each frame read opens the file afresh.
std::unique_ptr<InputClass> MakeAviImporter(Clip& clip, const FSSpec& fileSpec);

class IOClass;
class IOType;
// The exporter of 'VfW ' rows: full uncompressed 32-bit frames at the clip's rate, written into a
// temporary file that replaces the target at Finish. The channel mode has no effect on AVI output.
std::unique_ptr<IOClass> MakeAviExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                         SInt32 channelMode, const ClipRef& clip,
                                         const Rect& outputRect);
