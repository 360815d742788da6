// Movies written and read the way the media code does it: a compression sequence whose frames
// become samples of a new video track, and frame N found by stepping N interesting times from 0.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/movie/ImageCompression.h"
#include "platform/movie/Movies.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"

// A frame as 'BGRA' bytes, rows packed.
struct TestFrame {
  SInt16 width = 0, height = 0;
  std::vector<UInt8> bgra;
  UInt8* At(int x, int y) { return &bgra[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const UInt8* At(int x, int y) const { return &bgra[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// An offscreen world holding a copy of a frame (or blank), freed at scope end.
class FrameWorld {
 public:
  FrameWorld(SInt16 width, SInt16 height, OSType format = k32BGRAPixelFormat) {
    Rect r{0, 0, height, width};
    EXPECT_EQ(QTNewGWorld(&mWorld, format, &r, nullptr, nullptr, 0), noErr);
  }
  explicit FrameWorld(const TestFrame& f) : FrameWorld(f.width, f.height) {
    for (int y = 0; y < f.height; ++y) std::memcpy(Row(y), f.At(0, y), size_t(f.width) * 4);
  }
  ~FrameWorld() {
    if (mWorld) DisposeGWorld(mWorld);
  }
  FrameWorld(const FrameWorld&) = delete;
  FrameWorld& operator=(const FrameWorld&) = delete;
  GWorldPtr world() const { return mWorld; }
  PixMapHandle pm() const { return GetGWorldPixMap(mWorld); }
  Rect Bounds() const { return (**pm()).bounds; }
  UInt8* Row(int y) const {
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm())) +
           size_t(y) * QTGetPixMapHandleRowBytes(pm());
  }
  TestFrame Frame() const {
    TestFrame f;
    Rect b = Bounds();
    f.width = SInt16(b.right - b.left);
    f.height = SInt16(b.bottom - b.top);
    f.bgra.resize(size_t(f.width) * f.height * 4);
    for (int y = 0; y < f.height; ++y) std::memcpy(f.At(0, y), Row(y), size_t(f.width) * 4);
    return f;
  }

 private:
  GWorldPtr mWorld = nullptr;
};

struct MovieSettings {
  CodecType codec = kAnimationCodecType;
  SInt16 depth = 32;
  CodecQ quality = codecLosslessQuality;
  double framesPerSecond = 30;
};

// Writes frames as a new movie file; every step's error fails the test. Returns the number of
// difference frames the sequence made.
inline int WriteTestMovie(const FSSpec& spec, const std::vector<TestFrame>& frames,
                          const MovieSettings& s) {
  SInt16 ref = 0;
  Movie movie = nullptr;
  EXPECT_EQ(CreateMovieFile(&spec, 0x5A545250 /* 'ZTRP' */, 0,
                            createMovieFileDontCreateResFile | createMovieFileDeleteCurFile, &ref,
                            &movie),
            noErr);
  if (movie == nullptr) return 0;
  const SInt16 w = frames[0].width, h = frames[0].height;
  TimeScale scale = TimeScale((s.framesPerSecond + 0.005) * 100);
  Track track = NewMovieTrack(movie, Fixed(w) << 16, Fixed(h) << 16, 0);
  Media media = NewTrackMedia(track, VideoMediaType, scale, nullptr, 0);
  EXPECT_EQ(BeginMediaEdits(media), noErr);
  FrameWorld port(w, h);
  Rect bounds = port.Bounds();
  SInt32 max = 0;
  EXPECT_EQ(GetMaxCompressionSize(port.pm(), &bounds, s.depth, s.quality, s.codec, anyCodec, &max),
            noErr);
  Handle data = NewHandle(max);
  auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
  ImageSequence seq = 0;
  EXPECT_EQ(CompressSequenceBegin(&seq, port.pm(), nullptr, &bounds, nullptr, s.depth, s.codec,
                                  anyCodec, s.quality, s.quality, SInt32(s.framesPerSecond),
                                  nullptr, codecFlagUpdatePrevious, desc),
            noErr);
  int differences = 0;
  for (const TestFrame& f : frames) {
    FrameWorld src(f);
    SInt32 size = 0;
    UInt8 similarity = 0;
    EXPECT_EQ(CompressSequenceFrame(seq, src.pm(), &bounds, codecFlagUpdatePrevious, *data, &size,
                                    &similarity, nullptr),
              noErr);
    differences += similarity != 0;
    TimeValue at = 0;
    EXPECT_EQ(AddMediaSample(media, data, 0, UInt32(size), 100, reinterpret_cast<Handle>(desc), 1,
                             similarity ? mediaSampleNotSync : 0, &at),
              noErr);
  }
  EXPECT_EQ(CDSequenceEnd(seq), noErr);
  EXPECT_EQ(EndMediaEdits(media), noErr);
  EXPECT_EQ(InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), 0x10000), noErr);
  SInt16 resId = 0;
  EXPECT_EQ(AddMovieResource(movie, ref, &resId, nullptr), noErr);
  DisposeMovie(movie);
  EXPECT_EQ(CloseMovieFile(ref), noErr);
  DisposeHandle(data);
  DisposeHandle(reinterpret_cast<Handle>(desc));
  return differences;
}

// An open movie, read frame by frame as the movie importer does.
class TestMovieReader {
 public:
  explicit TestMovieReader(const FSSpec& spec, SInt8 permission = fsRdPerm) {
    mErr = OpenMovieFile(&spec, &mRef, permission);
    if (mErr != noErr) return;
    mErr = NewMovieFromFile(&mMovie, mRef, nullptr, nullptr, newMovieActive, nullptr);
    mText = GetMoviesErrorText();
  }
  ~TestMovieReader() {
    if (mMovie) DisposeMovie(mMovie);
    if (mRef) CloseMovieFile(mRef);
  }
  OSErr Error() const { return mErr; }
  const std::string& ErrorText() const { return mText; }
  Movie movie() const { return mMovie; }
  SInt16 ref() const { return mRef; }

  // The movie time of frame n (1-based; 0 gives the first frame too), -1 past the end.
  TimeValue FrameTime(SInt32 n) const {
    TimeValue t = 0;
    const OSType vide = VideoMediaType;
    for (SInt32 i = 0; i < n && t >= 0; ++i)
      GetMovieNextInterestingTime(
          mMovie,
          i == 0 ? SInt16(nextTimeMediaSample | nextTimeEdgeOK) : SInt16(nextTimeMediaSample), 1,
          &vide, t, 0, &t, nullptr);
    return t;
  }
  SInt32 CountFrames() const {
    SInt32 n = 0;
    while (FrameTime(n + 1) >= 0) ++n;
    return n;
  }
  TestFrame ReadFrame(SInt32 n) {
    Rect box;
    GetMovieBox(mMovie, &box);
    FrameWorld port(SInt16(box.right - box.left), SInt16(box.bottom - box.top));
    SetMovieGWorld(mMovie, port.world(), nullptr);
    SetMovieTimeValue(mMovie, FrameTime(n));
    MoviesTask(mMovie, 0);
    EXPECT_EQ(GetMoviesError(), noErr) << GetMoviesErrorText();
    SetMovieGWorld(mMovie, nullptr, nullptr);
    return port.Frame();
  }

 private:
  SInt16 mRef = 0;
  Movie mMovie = nullptr;
  OSErr mErr = noErr;
  std::string mText;
};
