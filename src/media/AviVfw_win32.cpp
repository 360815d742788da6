// AVI files read through Video for Windows: the AVIFile library for the first video stream and
// whichever installed codec ICLocate finds for it, so every format the system plays imports; a
// stream no installed codec decodes goes to the movie layer (FFmpeg) instead.
// Each source opens the file, the stream and the codec, and releases them all when it goes.
#include <windows.h>
// After windows.h, whose types it uses.
#include <vfw.h>

#include <algorithm>
#include <cstring>

#include "media/AviFile.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/ErrorText.h"

namespace {

constexpr LONG kMaxSide = 32767;
constexpr DWORD kMaxFrames = 1u << 24;
constexpr LONG kMaxFormatBytes = 1 << 20;
constexpr LONG kFindKeyBefore = FIND_PREV | FIND_KEY;

// A format's compression code, stored as its characters in file order, as a tag ('cvid').
FourCharCode CodecTag(DWORD compression) {
  return TagText(OSType(compression >> 24 | (compression >> 8 & 0xFF00) |
                        (compression << 8 & 0xFF0000) | compression << 24));
}

// Thrown when no installed codec takes the stream.
struct NoInstalledDecompressor {};

class VfwAviSource : public AviFrameSource {
 public:
  VfwAviSource(const std::string& path, const std::string& name) : mName(name) {
    // Our own reader checks every count and offset first: the library trusts them (a scale of 0
    // stops Wine's at an assertion).
    AviReader(path, name, true);
    AVIFileInit();
    try {
      Open(path);
    } catch (...) {
      Release();
      throw;
    }
  }
  ~VfwAviSource() override { Release(); }

  AviStreamSummary Summary() const override { return mSummary; }

  void ReadFrame(UInt32 n, std::vector<UInt8>& bgra) override {
    if (n >= mSummary.frameCount) n = mSummary.frameCount - 1;
    const LONG target = mStart + LONG(n);
    // Decoding starts at the key frame at or before the one asked for.
    LONG first = AVIStreamFindSample(mStream, target, kFindKeyBefore);
    if (first < mStart || first > target) first = target;
    BITMAPINFOHEADER* source = SourceHeader();
    const SInt32 width = mSummary.width, height = mSummary.height;
    const size_t decodedBytes = size_t(AviRowBytes(width, mOutBits)) * size_t(height);
    mDecoded.resize(decodedBytes);
    bool ready = false;
    LONG decodeError = ICERR_OK;
    for (LONG f = first; f <= target; ++f) {
      LONG bytes = 0, samples = 0;
      HRESULT hr = AVIStreamRead(mStream, f, 1, nullptr, 0, &bytes, &samples);
      if (hr != 0)
        ThrowLException(ioErr, "AVI \"{}\": frame {} cannot be read (Video for Windows error {})",
                        mName, f - mStart, HexText(UInt32(hr), 8));
      if (bytes < 0 || UInt64(bytes) > mMaxSampleBytes)
        ThrowLException(paramErr, "AVI \"{}\": frame {} of {} bytes, at most {} allowed", mName,
                        f - mStart, bytes, mMaxSampleBytes);
      // An empty sample repeats the picture before it.
      if (bytes == 0) continue;
      mRead.resize(size_t(bytes));
      hr = AVIStreamRead(mStream, f, 1, mRead.data(), bytes, &bytes, &samples);
      if (hr != 0)
        ThrowLException(ioErr, "AVI \"{}\": frame {} cannot be read (Video for Windows error {})",
                        mName, f - mStart, HexText(UInt32(hr), 8));
      if (mCodec == nullptr) {
        if (size_t(bytes) < decodedBytes)
          ThrowLException(paramErr, "AVI \"{}\": frame {} of {} bytes, {} x {} at {} bits need {}",
                          mName, f - mStart, bytes, width, height, mOutBits, decodedBytes);
        std::memcpy(mDecoded.data(), mRead.data(), decodedBytes);
        ready = true;
        continue;
      }
      source->biSizeImage = DWORD(bytes);
      const bool key = AVIStreamFindSample(mStream, f, kFindKeyBefore) == f;
      const DWORD flags = key ? 0 : ICDECOMPRESS_NOTKEYFRAME;
      decodeError =
          LONG(ICDecompress(mCodec, flags, source, mRead.data(), OutHeader(), mDecoded.data()));
      // A frame before the target that fails leaves the picture as it was; the codec goes on.
      if (decodeError == ICERR_OK) ready = true;
    }
    if (decodeError != ICERR_OK)
      ThrowLException(paramErr, "AVI \"{}\": the {} decompressor fails on frame {} (error {})",
                      mName, CodecTag(source->biCompression), n, decodeError);
    if (!ready)
      ThrowLException(paramErr, "AVI \"{}\": frame {} holds no picture, nor any frame before it",
                      mName, n);
    AviBitmapToBgra(mDecoded.data(), width, height, mOutBits, mTopDown,
                    mPalette.empty() ? nullptr : mPalette.data(), mSummary.hasAlpha, bgra);
  }

 private:
  BITMAPINFOHEADER* SourceHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(mFormat.data()); }
  BITMAPINFOHEADER* OutHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(mOut.data()); }

  void Open(const std::string& path) {
    HRESULT hr = AVIFileOpenA(&mFile, path.c_str(), OF_SHARE_DENY_WRITE, nullptr);
    if (hr != 0) {
      mFile = nullptr;
      ThrowLException(fnfErr, "AVI \"{}\": Video for Windows cannot open the file (error {})",
                      mName, HexText(UInt32(hr), 8));
    }
    AVIFILEINFOA fileInfo{};
    hr = AVIFileInfoA(mFile, &fileInfo, sizeof fileInfo);
    if (hr != 0)
      ThrowLException(paramErr, "AVI \"{}\": the file's header cannot be read (error {})", mName,
                      HexText(UInt32(hr), 8));
    AVISTREAMINFOA info{};
    for (DWORD i = 0; i < fileInfo.dwStreams && mStream == nullptr; ++i) {
      PAVISTREAM stream = nullptr;
      if (AVIFileGetStream(mFile, &stream, 0, LONG(i)) != 0 || stream == nullptr) continue;
      if (AVIStreamInfoA(stream, &info, sizeof info) == 0 && info.fccType == streamtypeVIDEO)
        mStream = stream;
      else
        AVIStreamRelease(stream);
    }
    if (mStream == nullptr) ThrowLException(paramErr, "AVI \"{}\": no video stream", mName);
    mStart = AVIStreamStart(mStream);
    if (mStart < 0)
      ThrowLException(paramErr, "AVI \"{}\": video starts at frame {}", mName, mStart);

    const AviTimeBase base = AdjustAviTimeBase(info.dwRate, info.dwScale);
    if (base.rate == 0 || base.scale == 0)
      ThrowLException(paramErr, "AVI \"{}\": rate {} / scale {}, both above 0 allowed", mName,
                      UInt32(info.dwRate), UInt32(info.dwScale));
    if (info.dwLength == 0) ThrowLException(paramErr, "AVI \"{}\": no video frames", mName);
    if (info.dwLength > kMaxFrames || LONG(info.dwLength) > LONG_MAX - mStart)
      ThrowLException(paramErr, "AVI \"{}\": {} frames, at most {} allowed", mName,
                      UInt32(info.dwLength), kMaxFrames);

    LONG formatBytes = 0;
    hr = AVIStreamReadFormat(mStream, mStart, nullptr, &formatBytes);
    if (hr != 0 || formatBytes < LONG(sizeof(BITMAPINFOHEADER)) || formatBytes > kMaxFormatBytes)
      ThrowLException(paramErr, "AVI \"{}\": video format of {} bytes, 40 to {} allowed", mName,
                      formatBytes, kMaxFormatBytes);
    mFormat.assign(size_t(formatBytes), 0);
    hr = AVIStreamReadFormat(mStream, mStart, mFormat.data(), &formatBytes);
    if (hr != 0)
      ThrowLException(paramErr, "AVI \"{}\": the video format cannot be read (error {})", mName,
                      HexText(UInt32(hr), 8));
    const BITMAPINFOHEADER source = *SourceHeader();
    if (source.biWidth < 1 || source.biWidth > kMaxSide || source.biHeight == 0 ||
        source.biHeight > kMaxSide || source.biHeight < -kMaxSide)
      ThrowLException(paramErr, "AVI \"{}\": picture of {} x {} pixels, 1 to 32767 a side allowed",
                      mName, source.biWidth, source.biHeight);
    const SInt32 width = source.biWidth,
                 height = source.biHeight < 0 ? -source.biHeight : source.biHeight;
    if (UInt64(width) * UInt64(height) * 4 > UInt64(SIZE_MAX / 2))
      ThrowLException(memFullErr, "AVI \"{}\": picture of {} x {} pixels is too large here", mName,
                      width, height);
    mSummary.width = width;
    mSummary.height = height;
    mSummary.bitCount = source.biBitCount;
    mSummary.timeBase = base;
    mSummary.frameCount = UInt32(info.dwLength);
    // A compressed frame is rarely larger than the full picture; twice that and a megabyte more
    // bounds what one sample may claim.
    mMaxSampleBytes = UInt64(width) * UInt64(height) * 8 + (1u << 20);

    if (source.biCompression == BI_RGB) {
      if (source.biBitCount != 8 && source.biBitCount != 16 && source.biBitCount != 24 &&
          source.biBitCount != 32)
        ThrowLException(paramErr, "AVI \"{}\": {} bits a pixel, 8, 16, 24 or 32 allowed", mName,
                        source.biBitCount);
      mOutBits = source.biBitCount;
      mTopDown = source.biHeight < 0;
      mSummary.hasAlpha = mOutBits == 32;
      if (mOutBits == 8) ReadPalette(source, mPalette);
      return;
    }
    // Codecs decode into bottom-up rows of positive height.
    mCodec = ICLocate(ICTYPE_VIDEO, 0, SourceHeader(), nullptr, ICMODE_DECOMPRESS);
    if (mCodec == nullptr) throw NoInstalledDecompressor{};
    std::vector<UInt8> sourcePalette;
    if (source.biBitCount == 8) ReadPalette(source, sourcePalette);
    mOut.assign(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    // The stream's own depth first, then 32, 24, 16 and 8 bits: Wine's MS Video 1 decoder swaps
    // red and blue when it widens its 16-bit pictures.
    std::vector<WORD> depths = {32, 24, 16, 8};
    const auto own = std::find(depths.begin(), depths.end(), source.biBitCount);
    if (own != depths.end()) std::rotate(depths.begin(), own, own + 1);
    for (WORD bits : depths) {
      if (bits == 8 && sourcePalette.empty()) continue;  // an 8-bit picture needs a palette
      BITMAPINFOHEADER* out = OutHeader();
      *out = BITMAPINFOHEADER{};
      out->biSize = sizeof(BITMAPINFOHEADER);
      out->biWidth = width;
      out->biHeight = height;
      out->biPlanes = 1;
      out->biBitCount = bits;
      out->biCompression = BI_RGB;
      out->biSizeImage = AviRowBytes(width, bits) * UInt32(height);
      if (bits == 8) {
        out->biClrUsed = 256;
        std::memcpy(mOut.data() + sizeof(BITMAPINFOHEADER), sourcePalette.data(), 256 * 4);
      }
      if (ICDecompressQuery(mCodec, SourceHeader(), out) == ICERR_OK) {
        mOutBits = bits;
        break;
      }
    }
    if (mOutBits == 0)
      ThrowLException(paramErr,
                      "AVI \"{}\": the {} decompressor gives none of 32, 24, 16 or 8 bits a pixel",
                      mName, CodecTag(source.biCompression));
    if (mOutBits == 8) mPalette = sourcePalette;
    const LRESULT begun = ICDecompressBegin(mCodec, SourceHeader(), OutHeader());
    if (begun != ICERR_OK)
      ThrowLException(paramErr, "AVI \"{}\": the {} decompressor does not start (error {})", mName,
                      CodecTag(source.biCompression), LONG(begun));
    mBegun = true;
  }

  // 256 entries of blue, green, red, unused; those the format leaves out are black.
  void ReadPalette(const BITMAPINFOHEADER& header, std::vector<UInt8>& palette) {
    const UInt64 colours = header.biClrUsed == 0 ? 256 : header.biClrUsed;
    if (colours > 256)
      ThrowLException(paramErr, "AVI \"{}\": palette of {} colours, 1 to 256 allowed", mName,
                      colours);
    if (header.biSize < sizeof header || header.biSize > mFormat.size() ||
        colours * 4 > mFormat.size() - header.biSize)
      ThrowLException(eofErr,
                      "AVI \"{}\": palette of {} colours after a header of {} bytes, the "
                      "format holds {}",
                      mName, colours, UInt32(header.biSize), mFormat.size());
    palette.assign(256 * 4, 0);
    std::memcpy(palette.data(), mFormat.data() + header.biSize, size_t(colours) * 4);
  }

  void Release() {
    if (mBegun) ICDecompressEnd(mCodec);
    if (mCodec != nullptr) ICClose(mCodec);
    if (mStream != nullptr) AVIStreamRelease(mStream);
    if (mFile != nullptr) AVIFileRelease(mFile);
    mBegun = false;
    mCodec = nullptr;
    mStream = nullptr;
    mFile = nullptr;
    if (!mExited) AVIFileExit();  // one for the AVIFileInit of the constructor
    mExited = true;
  }

  std::string mName;
  PAVIFILE mFile = nullptr;
  PAVISTREAM mStream = nullptr;
  HIC mCodec = nullptr;
  bool mBegun = false, mExited = false;
  LONG mStart = 0;
  AviStreamSummary mSummary;
  std::vector<UInt8> mFormat;   // the stream's BITMAPINFOHEADER and what follows it
  std::vector<UInt8> mOut;      // the decoded picture's header, and its palette at 8 bits
  std::vector<UInt8> mPalette;  // of the decoded picture, at 8 bits
  WORD mOutBits = 0;
  bool mTopDown = false;
  UInt64 mMaxSampleBytes = 0;
  std::vector<UInt8> mRead, mDecoded;
};

}  // namespace

std::unique_ptr<AviFrameSource> OpenAviFrameSource(const std::string& path,
                                                   const std::string& name) {
  // A file cut short is read by our own reader or the movie layer, which keep to the frames it
  // holds; the system library trusts the sizes the file no longer has.
  {
    auto reader = std::make_unique<AviReader>(path, name, true);
    if (reader->Info().cutShort) {
      if (reader->Info().compression == 0) return reader;
      return OpenAviThroughMovies(path, name, true);
    }
  }
  try {
    return std::make_unique<VfwAviSource>(path, name);
  } catch (const NoInstalledDecompressor&) {
    return OpenAviThroughMovies(path, name);
  }
}
