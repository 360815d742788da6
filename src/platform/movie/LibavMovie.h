// Movie files of other programs read through FFmpeg's libavformat and libavcodec: QuickTime and
// MPEG-4 movies, AVI and MXF, in the codecs footage arrives in (H.264, HEVC, ProRes, DNxHD and
// DNxHR, Motion and Photo JPEG, PNG, Animation, uncompressed YUV and RGB, DV).
//
// The first video stream is seen as frames in presentation order, each with its duration in one
// time scale, as the movie layer's samples are: opening reads every packet's header once to count
// and time the frames (and to find a file cut short), then frames decode on demand, in order from
// the key frame before the one asked for, or straight on when frames are asked for one after the
// other. A frame reaches the caller as 32-bit ARGB rows, alpha from the codec where it has one.
//
// Every byte FFmpeg reads comes through the caller's reader, clipped to the file's size; the
// containers and decoders are limited to the list above on every build, so the host reads what the
// Windows builds can.
#pragma once

#include <memory>
#include <vector>

#include "platform/movie/Codecs.h"
#include "platform/movie/MovieFile.h"
#include "platform/movie/YuvToArgb.h"
#include "platform/toolbox/ErrorText.h"

class LibavMovie {
 public:
  // Null with why set ("FFmpeg: moov atom not found") when the file does not open as a movie
  // with a video stream that decodes; *otherContainer then says whether FFmpeg took it for a
  // container other than the movie file format (AVI, MXF).
  static std::unique_ptr<LibavMovie> Open(SInt64 fileSize, MovieByteReader read, ErrorText& why,
                                          bool* otherContainer = nullptr);
  ~LibavMovie();
  LibavMovie(const LibavMovie&) = delete;
  LibavMovie& operator=(const LibavMovie&) = delete;

  SInt32 Width() const { return mWidth; }
  SInt32 Height() const { return mHeight; }
  bool HasAlpha() const { return mHasAlpha; }
  // The codec's four-character code: the container's, or a common one for the codec.
  OSType CodecType() const { return mCodecType; }
  // The codec's name ("Apple ProRes 4444"), at most 31 characters.
  const char* CodecName() const { return mCodecName; }
  SInt32 TimeScale() const { return mTimeScale; }
  // One entry a frame, in presentation order, in TimeScale.
  const std::vector<UInt32>& Durations() const { return mDurations; }
  // The frames a file that ends inside a frame holds (the frames up to that one); 0 when the
  // file holds all its frames.
  SInt32 CutShortAfter() const { return mCutShortAfter; }

  // Frame `index` (0-based) into `frame`, which is 32-bit at Width x Height, its pixels in `order`
  // (ARGB, or BGRA for a caller's frame in that order, written in the same one pass). False with
  // why set when it does not decode.
  bool Decode(size_t index, const CodecFrame& frame, ErrorText& why,
              PixelOrder order = PixelOrder::kARGB);
  // Whether the picture Decode last wrote had no alpha of its own: every pixel's alpha is 255.
  bool LastOpaque() const { return mLastOpaque; }

 private:
  struct State;
  LibavMovie();
  bool Start(SInt64 fileSize, MovieByteReader read, ErrorText& why, bool& container);
  bool Scan(ErrorText& why);
  bool Seek(size_t index, ErrorText& why);
  int NextFrame(ErrorText& why);
  bool Convert(const CodecFrame& frame, PixelOrder order, ErrorText& why);

  std::unique_ptr<State> mState;
  SInt32 mWidth = 0, mHeight = 0;
  bool mHasAlpha = false;
  OSType mCodecType = 0;
  char mCodecName[32] = {};
  SInt32 mTimeScale = 0;
  std::vector<UInt32> mDurations;
  std::vector<SInt64> mPts;  // each frame's presentation time in the stream's time base, sorted
  SInt32 mCutShortAfter = 0;
  bool mLastOpaque = false;
};
