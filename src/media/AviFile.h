// AVI 1.0 files ('RIFF' 'AVI ') of uncompressed device-independent bitmaps, read (8 bits with a
// palette, 16 bits 555, 24 and 32 bits) and written (24 and 32 bits) without Video for Windows.
// Only the first video stream is used; other streams are skipped. All numbers are little-endian.
#pragma once

#include <fstream>
#include <memory>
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

// Rows of a device-independent bitmap are padded to 4 bytes.
inline UInt32 AviRowBytes(SInt32 width, SInt32 bitCount) {
  return (UInt32(width) * UInt32(bitCount) + 31) / 32 * 4;
}

struct AviFrameRef {
  UInt64 offset = 0;  // of the frame's pixels in the file
  UInt32 size = 0;
};

struct AviInfo {
  SInt32 width = 0;
  SInt32 height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  SInt32 bitCount = 0;     // 8, 16, 24 or 32; 1 to 32 when compressed
  OSType compression = 0;  // the format's code in file order ('cvid'), 0 for uncompressed
  AviTimeBase timeBase;
  std::vector<AviFrameRef> frames;
  // At 8 bits: 256 entries of blue, green, red, unused; those the file leaves out are black.
  std::vector<UInt8> palette;
  bool cutShort = false;  // the file ends before its RIFF size says: the frames whole before it
  UInt32 RowBytes() const { return AviRowBytes(width, bitCount); }
};

// A device-independent bitmap of `bitCount` bits (8 through `palette`, 16 as 555, 24, 32) turned
// into top-down rows of blue, green, red, alpha; alpha is 255 unless `keepAlpha` (32 bits only).
// `dib` must hold AviRowBytes(width, bitCount) x height bytes.
void AviBitmapToBgra(const UInt8* dib, SInt32 width, SInt32 height, SInt32 bitCount, bool topDown,
                     const UInt8* palette, bool keepAlpha, std::vector<UInt8>& bgra);

// The first video stream as the importer sees it, whoever decodes it.
struct AviStreamSummary {
  SInt32 width = 0, height = 0;
  SInt32 bitCount = 0;  // the stream's own: 8, 16, 24, 32, or what a codec's format says
  bool hasAlpha = false;
  AviTimeBase timeBase;
  UInt32 frameCount = 0;
  // A file that ends inside a frame: the whole frames before it, which are all it offers.
  UInt32 cutShortAfter = 0;
};

// What the importer reads an AVI through: on Windows Video for Windows (every installed codec),
// elsewhere the reader below; compressed video that neither decodes goes through the movie layer
// (FFmpeg).
class AviFrameSource {
 public:
  virtual ~AviFrameSource() = default;
  virtual AviStreamSummary Summary() const = 0;
  // Frame n (0-based, clamped to the last) as top-down rows of 4 bytes: blue, green, red, alpha.
  virtual void ReadFrame(UInt32 n, std::vector<UInt8>& bgra) = 0;
};
// Throws naming the file and what failed.
std::unique_ptr<AviFrameSource> OpenAviFrameSource(const std::string& path,
                                                   const std::string& name);
// Through the movie layer only; `cutShort` when our own reader found the file cut short. Throws
// naming the file and what failed.
std::unique_ptr<AviFrameSource> OpenAviThroughMovies(const std::string& path,
                                                     const std::string& name,
                                                     bool cutShort = false);

// Reads the headers and the frame index (idx1, or a walk of 'movi' when it has none), every size
// and offset checked against the file; throws naming the file, the field and its value. A file
// cut short inside 'movi' (its index at the end gone) is the frames whole before the cut. With
// `anyCompression` compressed video passes too (its frames are not read): the check of a file's
// structure before a system library that trusts it opens the file.
class AviReader : public AviFrameSource {
 public:
  AviReader(const std::string& path, const std::string& name, bool anyCompression = false);
  const AviInfo& Info() const { return mInfo; }
  AviStreamSummary Summary() const override;
  // Alpha is 255 but for 32-bit files.
  void ReadFrame(UInt32 n, std::vector<UInt8>& bgra) override;

 private:
  void ReadAt(UInt64 offset, void* to, size_t count, const char* what);
  void ParseList(UInt64 begin, UInt64 end, int depth);
  void ParseStreamList(UInt64 begin, UInt64 end);
  void ReadIndex(UInt64 begin, UInt32 size);
  void WalkMovi(UInt64 begin, UInt64 end, int depth);
  bool IsVideoChunk(UInt32 id) const;

  std::string mName;
  bool mAnyCompression;
  std::ifstream mIn;
  UInt64 mSize = 0;
  AviInfo mInfo;
  int mStreams = 0;                     // stream lists seen
  int mVideoStream = -1;                // index of the first video stream
  UInt64 mMoviBegin = 0, mMoviEnd = 0;  // 'movi' tag position and list end
  bool mHaveMovi = false, mHaveIndex = false;
};

// Writes frames as '00db' chunks of bottom-up rows of 24 or 32 bits, or as '00dc' chunks a
// compressor made, with an 'idx1' index that marks the key frames; the header sizes are filled in
// by Finish. Throws naming the file on a failed write.
class AviWriter {
 public:
  // Full frames.
  AviWriter(const std::string& path, const std::string& name, SInt32 width, SInt32 height,
            SInt32 bitCount, UInt32 rate, UInt32 scale);
  // Compressed frames: `format` is the stream's BITMAPINFOHEADER (little-endian) with whatever the
  // codec puts after it, `handler` the codec's code in file order ('msvc').
  AviWriter(const std::string& path, const std::string& name, SInt32 width, SInt32 height,
            const std::vector<UInt8>& format, OSType handler, UInt32 rate, UInt32 scale);
  // One full frame as top-down rows of 4 bytes: blue, green, red, alpha.
  void WriteFrame(const UInt8* bgra, size_t rowBytes);
  // One compressed frame; the first must be a key frame.
  void WriteCompressed(const UInt8* data, UInt32 size, bool key);
  void Finish();
  UInt32 FramesWritten() const { return UInt32(mIndex.size()); }

 private:
  void CheckSize(SInt32 width, SInt32 height) const;
  void Start(const std::string& path, const std::vector<UInt8>& format, OSType handler, UInt32 rate,
             UInt32 scale);
  void Put(const void* data, size_t count);
  void PutLE32(UInt32 v);
  void PatchLE32(UInt64 at, UInt32 v);

  std::string mName;
  std::ofstream mOut;
  SInt32 mWidth, mHeight, mBitCount;
  bool mCompressed = false;
  UInt32 mRowBytes = 0;
  UInt32 mRate = 0, mScale = 0;
  UInt64 mPos = 0;
  UInt64 mMoviTag = 0;
  std::vector<UInt8> mRow;
  std::vector<AviFrameRef> mIndex;  // offsets relative to the 'movi' tag
  std::vector<bool> mKeys;
  UInt32 mLargest = 0;  // bytes of the largest frame
  UInt64 mTotal = 0;    // bytes of all compressed frames
  bool mFinished = false;
};

// The importer of 'VfW ' footage: frames 1 to the frame count, size, depth (32 with alpha) and
// time base from the file. The file stays open with its frame index while the clip reads it.
std::unique_ptr<InputClass> MakeAviImporter(Clip& clip, const FSSpec& fileSpec);

class IOClass;
class IOType;
struct AviCompressorQuestion;
// The exporter of 'VfW ' rows: frames at the clip's rate, compressed by the codec chosen in the
// compressor dialog (AviCompressor.h) or full uncompressed 32-bit ones, written into a temporary
// file that replaces the target at Finish. The channel mode has no effect on AVI output. Begin
// gives -8961 when the dialog was cancelled and -8960 when the codec cannot be used (after a
// message saying why).
std::unique_ptr<IOClass> MakeAviExporter(const IOType& row, SInt32 saveKind, const FSSpec& target,
                                         SInt32 channelMode, const ClipRef& clip,
                                         const Rect& outputRect,
                                         const AviCompressorQuestion& question);
